// Binary values in every export that writes text, on SQLite and PostgreSQL:
// the table export (Tab and ";"), the list-columns export and the record
// file all write a blob in the one hex form the import reads back (never
// the bytes read as text, which loses them), and NULL as nothing.
#include "ExportTestSupport.h"

#include "export/QRXExportRecords.h"
#include "export/QRXExportTabuledTextColonnesListe.h"

namespace {

using exporttest::ExportFixture;
using exporttest::fileBytes;
using exporttest::q;

// Album 1 gets a blob and album 2 keeps a NULL cover, so one list of two rows shows both cases to
// each export.
class ExportBinary : public ExportFixture {
protected:
  void SetUp() override {
    ExportFixture::SetUp();
    // A fatal failure or skip in the base SetUp only returns from that function, so without this
    // check the UPDATE would still run on a fixture that is not ready.
    if (HasFatalFailure() || IsSkipped()) return;
    const QString hex = QString::fromLatin1(kCover.toHex());
    // The same hex digits go into each engine's own literal: '\x8950…'::bytea for PostgreSQL,
    // X'8950…' for SQLite.
    ASSERT_TRUE(scratch.exec(q("UPDATE album SET cover = %1 WHERE albumid = 1")
                                 .arg(isPostgres() ? q("'\\x%1'::bytea").arg(hex) : q("X'%1'").arg(hex))));
  }
  // The ascending key fixes the row order that the expected bytes below rely on.
  CCQRXList& albums() {
    return makeList(q("album"), q("album.albumid,album.cover"), q("album.albumid asc"), QString(),
                    [](CCQRXList& l) { l.mPermanentWHereClause = q("album.albumid <= 2"); });
  }

  // NUL, the record file's separators, line ends, quotes, ";" and bytes
  // that are no UTF-8.
  const QByteArray kCover = QByteArray::fromHex("89504e470d0a1a0a0001023b2209ff");
  // A literal backslash, an x and two digits for each of the 15 bytes, 32 characters in all.
  const QByteArray kHex = "\\x89504e470d0a1a0a0001023b2209ff";
};

TEST_P(ExportBinary, EveryTextExportWritesBytesInTheirHexForm) {
  CCQRXList& list = albums();
  for (const ExportFileType* type :
       {&FileTypesExportText::TextTabSeparatedValues(), &FileTypesExportText::TextCommaSeparatedValues()}) {
    // Comparing addresses is enough, because the accessors return the same object at every call.
    const QString sep = type == &FileTypesExportText::TextTabSeparatedValues() ? q("\t") : q(";");
    SCOPED_TRACE(sep.toStdString());
    const QString file = path(q("table.txt"));
    chooser.answers = {q("albumid|cover")};
    dialogs().fileAnswers.push_back(file);
    dialogs().filterAnswers.push_back(type->nameFilter());
    moduleOf(&list)->RunExport(list.mTableName);
    const QByteArray s = sep.toLatin1();
    // NULL leaves two separators side by side after the 2. The blob's own ";" and quote are hex
    // digits here, so even the ";" pass expects no quoting.
    EXPECT_EQ(exporttest::readable(fileBytes(file)), exporttest::readable("album.albumid" + s + "album.cover" + s +
                                                                          "\r1" + s + kHex + s + "\r2" + s + s + "\r"));
    // Removed so that the next pass cannot read this one's output if it writes nothing.
    QFile::remove(file);

    dialogs().fileAnswers.push_back(path(q("columns.txt")));
    dialogs().filterAnswers.push_back(type->nameFilter());
    auto columns = std::make_shared<QRXExportTabuledTextColonnesListe>();
    columns->Constructor();
    columns->mCCQRXList = &list;
    columns->RunExport(list.mTableName);
    const QByteArray shown = fileBytes(path(q("columns.txt")));
    // Only the record lines are compared, not the headings; the leading CR ties the 1 to the start
    // of its line.
    EXPECT_TRUE(shown.contains("\r1" + s + kHex + s + "\r2" + s + s + "\r")) << exporttest::readable(shown);
    QFile::remove(path(q("columns.txt")));
  }

  const QString records = path(q("albums.qrxrecords"));
  chooser.answers = {q("albumid|cover")};
  dialogs().fileAnswers.push_back(records);
  auto module = std::make_shared<QRXExportRecords>();
  module->Constructor();
  module->mCCQRXList = &list;
  module->RunExport(list.mTableName);
  // Byte 02 ends the table name, the field list and each record; byte 01 ends each field. The raw
  // blob holds both bytes and would break this structure. The literals are split because a hex
  // escape swallows following hex digits: "\x02album" would take the "a" too.
  EXPECT_EQ(fileBytes(records), "album\x02"
                                "album.albumid\x01"
                                "album.cover\x01\x02"
                                "1\x01" +
                                    kHex +
                                    "\x01\x02"
                                    "2\x01\x01\x02");
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportBinary,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
