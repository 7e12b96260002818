// Tables as users make them, exported from their list and imported back
// into the emptied table: every value comes back as it was, in its kind.
// On SQLite a column of no declared type keeps each value's own kind
// (integer, real, text, bytes) through the file.
#include "ImportTestSupport.h"

#include "export/FileTypesExportText.h"
#include "export/QRXExportTabuledText.h"
#include "import/ImportMapping.h"
#include "records/LinkedFieldMenus.h"

#include <QCheckBox>
#include <QDir>

namespace {

using namespace importtest;

class ImportOwnKinds : public ImportFixture {
protected:
  void TearDown() override {
    QRXDatabaseModule::linkedFieldServices().chooseFields = nullptr;
    delete tableList;
    ImportFixture::TearDown();
  }

  // A shown list of the table, sorted by its first column.
  CCQRXList& listOf(const QString& table, const QStringList& columns) {
    delete tableList;
    tableList = new CCQRXList(&listWindow);
    tableList->setListOwner(&owner);
    tableList->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    tableList->mTableName = table;
    QStringList references;
    for (const QString& column : columns) references << table + u'.' + column;
    tableList->mColumnFields = references.join(u',');
    tableList->mColumnsCount = columns.size();
    tableList->mSortClause = references.front() + q(" asc");
    tableList->Event_Open();
    listWindow.show();
    tableList->RedrawListbox(true, false);
    return *tableList;
  }

  // The list's table exported with the chosen fields ("a|b") in that type;
  // the file's path.
  QString exportList(CCQRXList& list, const QString& chosen, const ExportFileType& type, const QString& name) {
    FileTypesExportText::_Initialize();
    QRXDatabaseModule::linkedFieldServices().chooseFields = [chosen](qint64, const QString&, const QString&, bool) {
      return chosen;
    };
    dialogs().fileAnswers.push_back(dir.filePath(name));
    dialogs().filterAnswers.push_back(type.nameFilter());
    auto exporter = std::make_shared<QRXExportTabuledText>();
    exporter->Constructor();
    exporter->mCCQRXList = &list;
    exporter->RunExport(list.mTableName);
    const QStringList files = QDir(dir.path()).entryList({name + q(".*")}, QDir::Files);
    EXPECT_EQ(files.size(), 1);
    EXPECT_TRUE(dialogs().shownTexts().isEmpty()) << dialogs().shownTexts().join(u'\n').toStdString();
    return files.isEmpty() ? QString() : dir.filePath(files.front());
  }

  // The file imported into the table, its header line skipped, source
  // field i going to destinations[i] (empty: not imported).
  void importBack(CCQRXList& list, const QString& file, const QString& table, const QStringList& destinations) {
    app->DefineImportModules();
    auto importer = std::dynamic_pointer_cast<QRXImportTabuledText>(app->mImportModules.front());
    ASSERT_NE(importer, nullptr);
    importer->mCCQRXList = &list;
    importer->RunImport(file, table);
    ASSERT_EQ(importWindows().size(), 1u);
    WindowImportTabuledText& w = *importWindows().front();
    w.cbIgnoreFirstLine()->setChecked(true);
    for (int i = 0; i < destinations.size(); ++i)
      if (!destinations[i].isEmpty()) w.ListMappings()->setCell(i, 1, destinations[i]);
    w.OKButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The rows of a query, each its values joined by "|".
  QStringList rowsOf(const QString& sql) {
    QStringList rows;
    for (RecordSetPtr rs = scratch.query(sql); rs && !rs->IsEOF(); rs->MoveNext()) {
      QStringList values;
      for (int c = 1; c <= rs->FieldCount(); ++c)
        values << (rs->IdxField(c).IsNull() ? q("<null>") : rs->IdxField(c).StringValue());
      rows << values.join(u'|');
    }
    return rows;
  }

  CCQRXList* tableList = nullptr;
};

// A column of no declared type holding bytes, texts (some that look like a
// number, bytes or nothing), integers and reals (one whole) comes back with
// each value's kind and value, by Tab and by ";".
TEST_P(ImportOwnKinds, ValuesOfNoDeclaredTypeComeBackInTheirOwnKinds) {
  if (isPostgres()) GTEST_SKIP() << "PostgreSQL declares every column's type";
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE loose (\n  id INTEGER PRIMARY KEY,\n  raw,\n  note TEXT\n)")));
  ASSERT_TRUE(scratch.exec(q("INSERT INTO loose VALUES (1, X'00FF10', 'a'), (2, 'plain text', 'b'), (3, 42, 'c'), "
                             "(4, 2.5, 'd'), (5, 2.0, 'e'), (6, -7, 'f'), (7, NULL, 'g'), (8, '007', 'h'), "
                             "(9, 'semi; \"colon\"', 'i'), (10, X'', 'j'), (11, 1e300, 'k'), (12, '42', 'l'), "
                             "(13, '\\x41', 'm'), (14, '', 'n'), (15, '2.0', 'o'), (16, '''42', 'p'), "
                             "(17, '''twas', 'q'), (18, '-7', 'r'), (19, '''', 's'), (20, '\\x', 't')")));
  db->Refresh(true);
  const QString query = q("SELECT id, typeof(raw), quote(raw), note FROM loose ORDER BY id");
  const QStringList stored = rowsOf(query);
  ASSERT_EQ(stored.size(), 20);
  ASSERT_EQ(stored[12], q("13|text|'\\x41'|m"));
  CCQRXList& list = listOf(q("loose"), {q("id"), q("raw"), q("note")});
  for (const ExportFileType* type :
       {&FileTypesExportText::TextTabSeparatedValues(), &FileTypesExportText::TextCommaSeparatedValues()}) {
    SCOPED_TRACE(type->nameFilter().toStdString());
    const QString name = type == &FileTypesExportText::TextTabSeparatedValues() ? q("tab") : q("semicolon");
    const QString file = exportList(list, q("id|raw|note"), *type, name);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(scratch.exec(q("DELETE FROM loose")));
    importBack(list, file, q("loose"), {q("loose.id"), q("loose.raw"), q("loose.note")});
    EXPECT_EQ(rowsOf(query), stored) << dialogs().shownTexts().join(u'\n').toStdString();
    dialogs().messages.clear();
  }
}

// A table with times with their offsets, a generated column and, on
// PostgreSQL, an identity key generated always; its list names it as SQL
// writes it ("Stamped Rows" quoted). The export shows every column; the
// import's title and destinations name the table as it is spelt, offer
// neither the generated column nor the identity key, its automatic fill
// maps the others, and every row comes back with the same moments, the
// engine giving the generated values (and the identity keys) again.
TEST_P(ImportOwnKinds, TimesWithOffsetsComeBackAndGeneratedColumnsAreNeverWritten) {
  const bool lite = !isPostgres();
  ASSERT_TRUE(
      scratch.exec(q(R"(CREATE TABLE "Stamped Rows" (
  id %1,
  "Taken At" %2,
  qty INTEGER,
  doubled INTEGER GENERATED ALWAYS AS (qty * 2) STORED,
  note TEXT
))")
                       .arg(lite ? q("INTEGER PRIMARY KEY") : q("INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY"),
                            lite ? q("TIMESTAMP") : q("timestamptz"))));
  ASSERT_TRUE(scratch.exec(q("INSERT INTO \"Stamped Rows\" (\"Taken At\", qty, note) VALUES "
                             "('2024-05-01 10:00:00+02:00', 3, 'a'), ('2024-01-15 23:30:00-05:00', 4, 'b'), "
                             "(NULL, 5, 'c')")));
  db->Refresh(true);
  const QString moments =
      lite ? q("SELECT note, strftime('%s', \"Taken At\"), doubled FROM \"Stamped Rows\" ORDER BY note")
           : q("SELECT note, extract(epoch FROM \"Taken At\")::bigint, doubled FROM \"Stamped Rows\" "
               "ORDER BY note");
  const QStringList stored = rowsOf(moments);
  ASSERT_EQ(stored, (QStringList{q("a|1714550400|6"), q("b|1705379400|8"), q("c|<null>|10")}));

  CCQRXList& list = listOf(q("\"Stamped Rows\""), {q("id"), q("\"Taken At\""), q("qty"), q("doubled"), q("note")});
  const QString file = exportList(list, q("id|Taken At|qty|doubled|note"),
                                  FileTypesExportText::TextTabSeparatedValues(), q("stamped"));
  ASSERT_FALSE(file.isEmpty());
  ASSERT_TRUE(scratch.exec(q("DELETE FROM \"Stamped Rows\"")));

  app->DefineImportModules();
  auto importer = std::dynamic_pointer_cast<QRXImportTabuledText>(app->mImportModules.front());
  ASSERT_NE(importer, nullptr);
  importer->mCCQRXList = &list;
  // As the list's Import command names its table: as SQL writes it.
  ASSERT_EQ(list.mRealTableName(), q("\"Stamped Rows\""));
  importer->RunImport(file, list.mRealTableName());
  ASSERT_EQ(importWindows().size(), 1u);
  WindowImportTabuledText& w = *importWindows().front();
  EXPECT_TRUE(w.windowTitle().endsWith(q(" Stamped Rows"))) << w.windowTitle().toStdString();
  EXPECT_EQ(w.mDestinationTable, q("Stamped Rows"));
  QStringList offered;
  for (const platform::MenuItem& item : qrximport::destinationMenu(db, w.mDestinationTable))
    offered << qrximport::chosenText(item.text);
  // SQLite's INTEGER PRIMARY KEY takes the key a user gives it; an identity
  // generated always does not.
  const QString key = lite ? q("Stamped Rows.id") : QString();
  QStringList expected{q("Stamped Rows.Taken At"), q("Stamped Rows.qty"), q("Stamped Rows.note"), q("-"),
                       WindowImportTabuledText::kIgnore()};
  if (lite) expected.prepend(key);
  EXPECT_EQ(offered, expected);
  w.cbIgnoreFirstLine()->setChecked(true);
  w.BtnFillAuto_Action();
  QStringList filled;
  for (int r = 0; r < 5; ++r) filled << w.ListMappings()->Cell(r, 1);
  EXPECT_EQ(filled,
            (QStringList{key, q("Stamped Rows.Taken At"), q("Stamped Rows.qty"), QString(), q("Stamped Rows.note")}));
  w.OKButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(rowsOf(moments), stored) << dialogs().shownTexts().join(u'\n').toStdString();
  EXPECT_EQ(scratch.count(q("\"Stamped Rows\""), q("id IS NOT NULL")), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportOwnKinds, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
