// Shared set-up of the field chooser's tests: the export tests' record store
// (albums pointing to artists and genres, a sleeve one-to-one with its
// album, employees reporting to employees, a table no link reaches) plus a
// link that leaves a non-key field with only a one-to-many link (an artist's
// name to the loose notes), on SQLite and PostgreSQL; and a chooser dialog
// made on database 1.
#pragma once

#include "ExportTestSupport.h"

#include "export/ChooserModelFiles.h"
#include "export/LinkedFieldTree.h"
#include "export/QRXChooseFieldDialog.h"
#include "support/FileLimits.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <memory>

namespace choosertest {

using exporttest::q;

// The first level of the album table, in column order.
inline QStringList albumColumns() {
  return {q("albumid"), q("title"),    q("artistid"), q("genreid"),         q("price"), q("rating"),
          q("tracks"),  q("released"), q("explicit"), q("Liner \"Notes\""), q("cover")};
}

class ChooserFixture : public exporttest::ExportFixture {
protected:
  void SetUp() override {
    exporttest::ExportFixture::SetUp();
    if (testing::Test::IsSkipped() || HasFatalFailure()) return;
    // artist.name -> loose.note, one-to-many: the name's only own link.
    db->DefineQRXLink(db->GetField(q("artist"), q("name")), db->GetField(q("loose"), q("note")), UnVersN,
                      q("artist_notes"));
  }
  void TearDown() override {
    d.reset();
    exporttest::ExportFixture::TearDown();
  }

  static QStringList texts(const qrxexport::LinkedFieldTree& tree) {
    QStringList all;
    for (const auto& row : tree.rows()) all << row.text;
    return all;
  }
  static int rowOf(const qrxexport::LinkedFieldTree& tree, const QString& text) {
    for (int i = 0; i < tree.rowCount(); ++i)
      if (tree.row(i).text == text) return i;
    return -1;
  }

  // A chooser of the table of database 1, not shown.
  QRXChooseFieldDialog& chooser(const QString& table, bool allowReorder = false) {
    d = std::make_unique<QRXChooseFieldDialog>();
    d->Constructor(1, table, allowReorder);
    return *d;
  }
  // The list's rows as shown, in order: text, and "+" for an expanded row.
  QStringList shownRows() const {
    QStringList all;
    for (QTreeWidgetItemIterator it(d->ListReponses()); *it; ++it) all << (*it)->text(0);
    return all;
  }
  QTreeWidgetItem* item(const QString& text) const {
    for (QTreeWidgetItemIterator it(d->ListReponses()); *it; ++it)
      if ((*it)->text(0) == text) return *it;
    return nullptr;
  }
  // The user's click on a row's check box.
  void userChecks(const QString& text, Qt::CheckState state = Qt::Checked) {
    QTreeWidgetItem* row = item(text);
    ASSERT_NE(row, nullptr) << text.toStdString();
    row->setCheckState(0, state);
  }
  void userOpens(const QString& text, bool open = true) {
    QTreeWidgetItem* row = item(text);
    ASSERT_NE(row, nullptr) << text.toStdString();
    row->setExpanded(open);
  }

  std::unique_ptr<QRXChooseFieldDialog> d;
};

}  // namespace choosertest
