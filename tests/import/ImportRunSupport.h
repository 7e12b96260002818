// Shared set-up of the import run's tests: the music store of the import
// tests plus a sales table with the system columns and a ticket table whose
// unique default fails a second row, an import window on a source table
// filled in memory and a mapping grid filled cell by cell, as the grid's
// handlers would leave them, and the list of sales the import started from.
#pragma once

#include "ImportTestSupport.h"

#include "appbase/Thermo.h"
#include "db/engine/SQLiteDatabase.h"
#include "import/ImportMappingRows.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QTimer>
#include <functional>
#include <map>

namespace importtest {

inline QString runSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  const QString key = lite ? q("INTEGER PRIMARY KEY") : q("SERIAL PRIMARY KEY");
  return q(R"(
CREATE TABLE sale (
  saleid %1,
  note VARCHAR(40) DEFAULT 'imported; "as is"',
  amount NUMERIC(10,2) DEFAULT 0,
  genreid INTEGER REFERENCES "Music Genre" (genreid),
  _creationdate TIMESTAMP,
  _modificationdate TIMESTAMP,
  _uuid VARCHAR(36),
  __last_user_id INTEGER
);
CREATE TABLE ticket (
  ticketid %1,
  code INTEGER UNIQUE DEFAULT 7,
  sold BOOLEAN DEFAULT FALSE
);
INSERT INTO sale (note, amount, genreid) VALUES ('first', 1.50, 1);
INSERT INTO sale (note, amount, genreid) VALUES ('second', 2.25, 2);
)")
      .arg(key);
}

// A clock whose every reading is 60 ms after the last: the run yields
// after every row, so a test's timer acts between rows.
class SteppingClock : public qrxtest::FakeClock {
public:
  qint64 microseconds() const override {
    const_cast<SteppingClock*>(this)->advanceMs(60);
    return micros;
  }
};

// Records each change event the list raises to its window.
class CountingOwner : public CCQRXListOwner {
public:
  int changes = 0;
  void changeRecords(CCQRXList&, const QString&) override { ++changes; }
};

// An import window into the table of that database, shown, on source rows
// of `fields` columns (the texts of each row) and a grid of these rows: the
// first `fields` rows are the source rows, later ones calculated. No parent
// list; grouping off.
inline WindowImportTabuledText* makeImportWindow(const QRXDatabasePtr& database, const QString& table, int fields,
                                                 const std::vector<QStringList>& sourceRows,
                                                 const qrximport::MappingRows& mapping) {
  auto* window = new WindowImportTabuledText;
  window->Constructor(false);
  window->mDatabase = database;
  window->mDestinationTable = table;
  std::shared_ptr<SQLiteDatabase> source = SQLiteDatabase::create(q(":memory:"));
  EXPECT_TRUE(source->Connect());
  QStringList definitions{q("id INTEGER PRIMARY KEY")};
  QStringList names;
  for (int k = 1; k <= fields; ++k) {
    names << q("field%1").arg(k);
    definitions << names.back() + q(" TEXT");
  }
  EXPECT_TRUE(source->SQLExecute(q("CREATE TABLE source (%1)").arg(definitions.join(u','))));
  source->BeginTransaction();
  for (const QStringList& row : sourceRows) {
    QStringList values;
    for (const QString& value : row) values << Database::QuoteString(value);
    EXPECT_TRUE(source->SQLExecute(
        q("INSERT INTO source (%1) VALUES (%2)").arg(names.mid(0, values.size()).join(u','), values.join(u','))));
  }
  source->Commit();
  window->mSourceDB = source;
  window->mNumberOfSourceFields = fields;
  CommonListBox* grid = window->ListMappings();
  for (const qrximport::MappingRow& row : mapping) {
    grid->AddRow(QStringList{QString()});
    const qint64 r = grid->RowCount() - 1;
    grid->setCell(r, 1, row.destination);
    grid->setCell(r, 2, row.options);
    if (!row.optionTag.isEmpty()) grid->setCellTag(r, 2, row.optionTag);
  }
  window->cbGroupInsert()->setChecked(false);
  window->show();
  return window;
}

// Rows of n source lines of two fields.
inline std::vector<QStringList> lines(int n) {
  std::vector<QStringList> rows;
  for (int i = 1; i <= n; ++i) rows.push_back({q("line %1").arg(i), QString::number(i)});
  return rows;
}

// The run's progress window while it is on screen.
inline Thermo* progressWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* thermo = qobject_cast<Thermo*>(widget); thermo && thermo->isVisible()) return thermo;
  return nullptr;
}

// Runs the action at every turn of the event loop until it answers true;
// the timer belongs to the caller.
inline QTimer* atEveryTurn(std::function<bool()> action) {
  auto* timer = new QTimer;
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
    if (action()) timer->stop();
  });
  timer->start();
  return timer;
}

// The run's report: the message heads it whether every row was written or
// some were skipped.
inline bool isReport(const platform::MessageRequest& m) {
  return m.message == WindowImportTabuledText::kImportOK() ||
         m.message.endsWith(WindowImportTabuledText::kImportRowsSkipped());
}

// The counts per table of the run's report (the last one asked): added,
// modified, skipped (and linked, for a linked table); the records left as
// they were by reportedUnchanged.
inline QString lastReport() {
  QString report;
  for (const platform::MessageRequest& m : qrxtest::doubles().dialogs->messages)
    if (isReport(m)) report = m.explanation;
  return report;
}

inline std::map<QString, std::vector<int>> reportedCounts(bool unchangedOnly = false) {
  std::map<QString, std::vector<int>> counts;
  static const QRegularExpression line(q("^ (-?\\d+) "));
  const QString unchanged = WindowImportTabuledText::kImportRecordUnchanged();
  QString table;
  for (const QString& text : lastReport().split(u'\r')) {
    if (text.startsWith(u'[')) {
      table = text.mid(1, text.size() - 2);
      continue;
    }
    const QRegularExpressionMatch m = line.match(text);
    if (m.hasMatch() && text.endsWith(unchanged) == unchangedOnly) counts[table].push_back(m.captured(1).toInt());
  }
  return counts;
}

// The records of each table found and left as they were.
inline std::map<QString, int> reportedUnchanged() {
  std::map<QString, int> counts;
  for (const auto& [table, values] : reportedCounts(true)) counts[table] = values.empty() ? -1 : values.front();
  return counts;
}

class ImportRunFixture : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(scratch.exec(runSchema(GetParam())));
    db->Refresh(true);
    ASSERT_NE(db->GetTable(q("sale")), nullptr);
  }
  void TearDown() override {
    for (QTimer* timer : timers) delete timer;
    if (window) {
      window->setImportRunning(false);
      delete window.data();
    }
    delete salesList;
    ImportFixture::TearDown();
  }

  // The sales, shown in a window of their own, as the import's parent.
  CCQRXList& sales() {
    salesList = new CCQRXList(&listWindow);
    salesList->setListOwner(&countingOwner);
    salesList->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    salesList->mTableName = q("sale");
    salesList->mColumnFields = q("sale.saleid,sale.note");
    salesList->mColumnsCount = 2;
    salesList->mSortClause = q("sale.saleid asc");
    salesList->Event_Open();
    listWindow.show();
    salesList->RedrawListbox(true, false);
    countingOwner.changes = 0;
    return *salesList;
  }

  // An import window on the test's database (see makeImportWindow), into
  // the list of sales unless told otherwise.
  WindowImportTabuledText& prepare(const QString& table, int fields, const std::vector<QStringList>& sourceRows,
                                   const qrximport::MappingRows& mapping, bool withParent = true) {
    window = makeImportWindow(db, table, fields, sourceRows, mapping);
    if (withParent) window->mParent = salesList ? salesList : &sales();
    return *window;
  }

  // Presses Import as the user would (through the button's guarded handler).
  void pressImport() { window->OKButton()->click(); }

  void atEveryTurn(std::function<bool()> action) { timers.push_back(importtest::atEveryTurn(std::move(action))); }

  bool windowClosed() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
  }

  QStringList shown() const { return qrxtest::doubles().dialogs->shownTexts(); }

  QPointer<WindowImportTabuledText> window;
  CCQRXList* salesList = nullptr;
  CountingOwner countingOwner;
  std::vector<QTimer*> timers;
};

}  // namespace importtest
