// A database whose SQLite file cannot be written (the file, or its folder
// where no journal can be made): it connects for reading, knows itself
// read-only, and a record write refused by it is told once in the words
// that name the file and what keeps it from being written, never as the
// engine's code; the file stays exactly as it was.
#include "test_database_support.h"

#include "support/ImmutableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ReadOnlyDatabase, ARefusedWriteIsToldInWordsOnceAndTheFileStaysAsItWas) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case {
    const char* name;
    bool folderFrozen;  // else the file itself
    QString reason;
  };
  const std::vector<Case> cases = {
      {"file", false, QRXDatabase::kFileIsReadOnly()},
      {"folder", true, QRXDatabase::kFolderIsReadOnly()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qrxtest::installFreshDoubles();
    ASSERT_TRUE(QDir(folder.path()).mkdir(q(c.name)));
    const QString path = folder.filePath(q(c.name) + q("/shop.sqlite"));
    {
      auto create = SQLiteDatabase::create(path);
      ASSERT_TRUE(create->CreateDatabaseFile());
      ASSERT_TRUE(create->SQLExecute(q("CREATE TABLE item (\n  id INTEGER PRIMARY KEY,\n  label TEXT\n);"
                                       "INSERT INTO item (label) VALUES ('pen')")));
    }
    const QByteArray before = bytesOf(path);
    qrxtest::ImmutableFlag frozen(c.folderFrozen ? QFileInfo(path).path() : path);
    if (!frozen.isSet()) GTEST_SKIP() << frozen.refused().toStdString();

    auto db = dbtest::sqliteDatabase(path);
    ASSERT_TRUE(db->Connect());
    EXPECT_TRUE(db->mDatabaseIsReadOnly);
    EXPECT_TRUE(db->TableExists(q("item")));

    DatabaseRecord record;
    record.Column(q("label"), q("ink"));
    EXPECT_EQ(db->InsertRecord(q("item"), record), -1);
    EXPECT_TRUE(db->IsReadOnlyRefusal(db->ErrorCode())) << db->ErrorMessage().toStdString();
    // The caller shows the refusal, as every caller of the record writes does.
    db->ShowLastError();
    const auto& messages = qrxtest::doubles().dialogs->messages;
    ASSERT_EQ(messages.size(), 1u) << qrxtest::doubles().dialogs->shownTexts().join(u'|').toStdString();
    EXPECT_EQ(messages[0].message, QRXDatabase::ReadOnlyFileText(path));
    EXPECT_EQ(messages[0].message,
              q("The database file \u201c%1\u201d cannot be written (read-only): you can look at its records, but no "
                "change can be saved.")
                  .arg(QDir::toNativeSeparators(path)));
    EXPECT_TRUE(messages[0].explanation.startsWith(c.reason + u'\n')) << messages[0].explanation.toStdString();
    EXPECT_TRUE(messages[0].explanation.endsWith(db->ErrorMessage()));

    // A delete the list makes with its own statement, told as the list
    // tells a refused delete.
    EXPECT_FALSE(db->SQLExecute(q("DELETE FROM item WHERE id = 1")));
    db->ShowDeleteError(q("item"), {1});
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].message, QRXDatabase::ReadOnlyFileText(path));

    // The records layer's delete sends nothing, answers the refusal as its
    // last error and tells it itself, once, in the same words.
    db->DeleteRecord(q("item"), 1);
    EXPECT_TRUE(db->IsReadOnlyRefusal(db->ErrorCode())) << db->ErrorMessage().toStdString();
    ASSERT_EQ(messages.size(), 3u) << qrxtest::doubles().dialogs->shownTexts().join(u'|').toStdString();
    EXPECT_EQ(messages[2].message, QRXDatabase::ReadOnlyFileText(path));
    EXPECT_TRUE(messages[2].explanation.startsWith(c.reason + u'\n')) << messages[2].explanation.toStdString();

    // A connection no database object holds (an import's own file) is told
    // in the same words.
    auto bare = SQLiteDatabase::create(path);
    ASSERT_TRUE(bare->Connect());
    EXPECT_FALSE(bare->SQLExecute(q("DELETE FROM item")));
    QRXDatabase::ShowConnectionError(bare);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[3].message, QRXDatabase::ReadOnlyFileText(path));
    EXPECT_TRUE(messages[3].explanation.startsWith(c.reason + u'\n')) << messages[3].explanation.toStdString();
    bare->Close();

    const RecordSetPtr rows = db->SQLSelect(q("SELECT label FROM item"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->RecordCount(), 1);
    db->Close();
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + q("-journal")));
  }
}

// A file that may be written connects for writing, and its refusals keep
// their own words.
TEST(ReadOnlyDatabase, AWritableFileIsNotReadOnly) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(q("shop.sqlite"));
  ASSERT_TRUE(SQLiteDatabase::create(path)->CreateDatabaseFile());
  auto db = dbtest::sqliteDatabase(path);
  ASSERT_TRUE(db->Connect());
  EXPECT_FALSE(db->mDatabaseIsReadOnly);
  EXPECT_TRUE(db->SQLExecute(q("CREATE TABLE item (id INTEGER PRIMARY KEY)")));
  EXPECT_FALSE(db->SQLExecute(q("INSERT INTO item (id) VALUES (1), (1)")));
  EXPECT_FALSE(db->IsReadOnlyRefusal(db->ErrorCode()));
}

}  // namespace
