// What the tests of the replace window share: a table of sales of every
// common kind, whose table and column names SQL must quote, added to the
// list fixture's database; a list of it; and a replace window over the
// list's records.
//
// The twelve rows: composer Bob (1, 7, 10), O'Hara (2, 5, 11), Ann (3, 6,
// 9) and NULL (4, 8, 12); milliseconds 1000 * (1 + id % 3); "Unit Price"
// 0.99 for odd ids, 1.29 for even ones, NULL for 5 and 10.
#pragma once

#include "ListEditingSupport.h"

#include "db/QRXField.h"
#include "grid/CommonListBox.h"
#include "list/ReplaceStatements.h"
#include "windows/QRXReplaceWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

namespace listtest {

inline QString replaceSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  return q(R"(
CREATE TABLE "Track; Sale" (
  "Track Id" %1,
  "Track Name" VARCHAR(200) NOT NULL,
  composer TEXT,
  milliseconds INTEGER,
  "Unit Price" NUMERIC(10,2),
  rating DOUBLE PRECISION,
  explicit BOOLEAN,
  released DATE,
  added TIMESTAMP,
  cover %2,
  artistid INTEGER REFERENCES artist (artistid),
  _modificationdate TIMESTAMP,
  __last_user_id INTEGER
))")
      .arg(lite ? q("INTEGER PRIMARY KEY AUTOINCREMENT") : q("serial PRIMARY KEY"), lite ? q("BLOB") : q("bytea"));
}

inline QString replaceData(Engine engine) {
  QStringList rows;
  const QStringList composers = {q("'Ann'"), q("'Bob'"), q("'O''Hara'")};
  for (int i = 1; i <= 12; ++i) {
    const QString name = i == 3   ? q("'O''Neil Blues'")
                         : i == 6 ? q("'Rock 100%'")
                                  : q("'Track %1'").arg(i, 2, 10, QLatin1Char('0'));
    const QString composer = i % 4 == 0 ? q("NULL") : composers[i % 3];
    const QString price = i % 5 == 0 ? q("NULL") : i % 2 ? q("0.99") : q("1.29");
    const QString yes = engine == Engine::SQLite ? q("%1").arg(i % 2) : (i % 2 ? q("true") : q("false"));
    rows << q("(%1,%2,%3,%4,%5,%6,'2020-01-%7','2020-01-%7 10:30:00',%8)")
                .arg(name, composer)
                .arg(1000 * (1 + i % 3))
                .arg(price)
                .arg(i * 0.5)
                .arg(yes)
                .arg(i, 2, 10, QLatin1Char('0'))
                .arg(1 + i % 3);
  }
  return q("INSERT INTO \"Track; Sale\" (\"Track Name\",composer,milliseconds,\"Unit Price\",rating,explicit,"
           "released,added,artistid)\nVALUES ") +
         rows.join(q(",\n"));
}

class ReplaceFixture : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(scratch.exec(replaceSchema(GetParam())));
    ASSERT_TRUE(scratch.exec(replaceData(GetParam())));
    db->Refresh(true);
  }
  void TearDown() override {
    window_.reset();
    CCQRXList::setReplaceDialogFactory({});
    ListFixture::TearDown();
  }

  // The sales by id, under an alias, drawn with a recount; permanent is
  // the list's fixed filter.
  CCQRXList& sales(const QString& permanent = QString()) {
    CCQRXList& l = makeList(q("\"Track; Sale\" t"), q("t.\"Track Id\",t.\"Track Name\",t.composer"),
                            q("t.\"Track Id\" asc"), [&](CCQRXList& list) {
                              list.mCanFind = true;
                              list.mPermanentWHereClause = permanent;
                            });
    l.RedrawListbox(true, false);
    return l;
  }

  // A replace window over every record of the list.
  QRXReplaceWindow& replaceWindow(CCQRXList& l) {
    window_ = std::make_unique<QRXReplaceWindow>(db, l.modelTableName(), l.GetActualSelection(), l);
    return *window_;
  }
  // A replace window over the given ids of the sales.
  QRXReplaceWindow& replaceWindow(CCQRXList& l, const std::vector<qint64>& ids) {
    auto selection = std::make_shared<QRXSelection>(q("Track; Sale"), ids, 1);
    window_ = std::make_unique<QRXReplaceWindow>(db, q("Track; Sale"), selection, l);
    return *window_;
  }

  // Chooses the field in the field list (as a click does: its Change runs).
  void chooseField(QRXReplaceWindow& w, const QString& name) {
    CommonListBox& fields = *w.ListFields();
    for (qint64 row = 0; row < fields.RowCount(); ++row)
      if (fields.Cell(row, 0) == name) return fields.setListIndex(row);
    ADD_FAILURE() << "no field " << name.toStdString();
  }
  // The value list's row showing the value; the NULL row for a null text.
  qint64 valueRow(QRXReplaceWindow& w, const QString& value) {
    CommonListBox& values = *w.ListValues();
    for (qint64 row = 0; row < values.RowCount(); ++row)
      if (value.isNull() ? w.isNullRow(row) : (!w.isNullRow(row) && values.Cell(row, 0) == value)) return row;
    return -1;
  }
  void chooseValues(QRXReplaceWindow& w, const QStringList& values) {
    CommonListBox& grid = *w.ListValues();
    grid.setListIndex(-1);
    for (const QString& value : values) {
      const qint64 row = valueRow(w, value);
      ASSERT_GE(row, 0) << value.toStdString();
      grid.setSelected(row, true);
    }
  }
  // The typed search on tab "Value", the whole field or the found text.
  void typeSearch(QRXReplaceWindow& w, const QString& text, bool foundValueOnly = false) {
    w.TabPanelValues()->setCurrentIndex(1);
    w.TextFieldValue()->setText(text);
    w.RBReplaceOnlyValue(foundValueOnly ? 0 : 1)->setChecked(true);
  }
  // Replace… with the replacement, confirmed or not.
  void replace(QRXReplaceWindow& w, const QString& replacement, bool confirm = true) {
    w.TextAreaReplacementValue()->setPlainText(replacement);
    // The confirming button of a caution stands in the cancel position.
    qrxtest::doubles().dialogs->messageAnswers.push_back(confirm ? 2 : 1);
    w.OKButton()->click();
  }

  // "id=value" of a column of every sale, in id order, read apart from the
  // framework; NULL as <NULL>.
  QStringList column(const QString& name, const QString& where = QString()) {
    QStringList texts;
    const RecordSetPtr rows = scratch.query(q("select \"Track Id\",%1 from \"Track; Sale\"%2 order by \"Track Id\"")
                                                .arg(name, where.isEmpty() ? QString() : q(" where ") + where));
    if (!rows) return {q("<no rows>")};
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
      const DatabaseField value = rows->IdxField(2);
      texts << rows->IdxField(1).StringValue() + u'=' + (value.IsNull() ? q("<NULL>") : value.StringValue());
    }
    return texts;
  }
  QStringList messages() {
    QStringList texts;
    for (const platform::MessageRequest& request : qrxtest::doubles().dialogs->messages) texts << request.message;
    return texts;
  }

  std::unique_ptr<QRXReplaceWindow> window_;
};

}  // namespace listtest
