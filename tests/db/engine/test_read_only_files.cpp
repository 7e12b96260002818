// An SQLite file the program may not change: the file check says what
// keeps it from being written (the file itself, or its folder, where no
// journal can be made), the connection opens it for reading only, reads
// it as usual and refuses every write with SQLITE_READONLY before anything
// is made, and the file stays exactly as it was. A file that may be
// written is told so, and takes writes.
#include "support/ImmutableFiles.h"

#include "db/engine/SQLiteDatabase.h"
#include "db/engine/SQLiteFileCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

constexpr qint64 kSQLiteReadOnly = 8;

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ReadOnlyFiles : public testing::Test {
protected:
  // A database of two rows in a folder of its own; in write-ahead-log
  // mode when wal, closed cleanly so that no log or shared-memory file
  // stays beside it (as when such a file is copied elsewhere).
  QString storeFile(const QString& folderName, bool wal = false) {
    EXPECT_TRUE(QDir(folder.path()).mkdir(folderName));
    const QString path = folder.filePath(folderName + q("/store.sqlite"));
    auto create = SQLiteDatabase::create(path);
    EXPECT_TRUE(create->CreateDatabaseFile());
    if (wal) EXPECT_TRUE(create->SQLExecute(q("PRAGMA journal_mode = WAL")));
    EXPECT_TRUE(create->SQLExecute(q("CREATE TABLE t (\n  id INTEGER PRIMARY KEY,\n  name TEXT\n);"
                                     "INSERT INTO t (name) VALUES ('one'), ('two')")));
    create->Close();
    EXPECT_FALSE(QFileInfo::exists(path + q("-wal")));
    EXPECT_FALSE(QFileInfo::exists(path + q("-shm")));
    return path;
  }

  QTemporaryDir folder;
};

TEST_F(ReadOnlyFiles, AFileThatCannotBeWrittenIsSaidAndOpenedForReadingOnly) {
  using Writing = SQLiteFileCheck::Writing;
  ASSERT_TRUE(folder.isValid());
  enum class Frozen { Nothing, File, Folder };
  struct Case {
    const char* name;
    Frozen frozen;
    Writing writing;
    bool wal = false;
  };
  const std::vector<Case> cases = {
      {"writable", Frozen::Nothing, Writing::Allowed},
      {"immutable file", Frozen::File, Writing::FileReadOnly},
      {"immutable folder", Frozen::Folder, Writing::FolderReadOnly},
      // No shared-memory index can be made beside the file, which SQLite
      // otherwise needs to read a database in this mode.
      {"immutable folder, write-ahead log", Frozen::Folder, Writing::FolderReadOnly, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = storeFile(q(c.name), c.wal);
    const QByteArray before = bytesOf(path);
    const QDateTime changed = QFileInfo(path).lastModified();
    std::unique_ptr<qrxtest::ImmutableFlag> frozen;
    if (c.frozen != Frozen::Nothing) {
      frozen = std::make_unique<qrxtest::ImmutableFlag>(c.frozen == Frozen::File ? path : QFileInfo(path).path());
      if (!frozen->isSet()) GTEST_SKIP() << frozen->refused().toStdString();
    }

    const SQLiteFileCheck check = SQLiteFileCheck::of(path);
    EXPECT_EQ(check.state, SQLiteFileCheck::State::Usable);
    EXPECT_EQ(check.writing, c.writing);
    EXPECT_EQ(check.tables, QStringList{q("t")});
    EXPECT_EQ(SQLiteFileCheck::writingOf(path), c.writing);

    auto db = SQLiteDatabase::create(path);
    ASSERT_TRUE(db->Connect()) << db->ErrorMessage().toStdString();
    const bool readOnly = c.writing != Writing::Allowed;
    EXPECT_EQ(db->IsReadOnly(), readOnly);
    EXPECT_EQ(db->writing(), c.writing);
    const RecordSetPtr rows = db->SQLSelect(q("SELECT name FROM t ORDER BY id"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->RecordCount(), 2);

    // A plain statement, a bound one and a transaction's write.
    EXPECT_EQ(db->SQLExecute(q("INSERT INTO t (name) VALUES ('three')")), !readOnly);
    if (readOnly) {
      EXPECT_EQ(db->ErrorCode() & 0xff, kSQLiteReadOnly) << db->ErrorMessage().toStdString();
      EXPECT_NE(db->ErrorMessage(), q("unable to open database file"));
    }
    const PreparedStatementPtr update = db->Prepare(q("UPDATE t SET name = ? WHERE id = 1"));
    ASSERT_TRUE(update);
    update->BindAll({q("uno")});
    EXPECT_EQ(update->SQLExecute(), !readOnly);
    if (readOnly) {
      EXPECT_EQ(db->ErrorCode() & 0xff, kSQLiteReadOnly);
    }
    EXPECT_TRUE(db->BeginTransaction());
    EXPECT_EQ(db->SQLExecute(q("DELETE FROM t WHERE id = 2")), !readOnly);
    db->Rollback();
    db->Close();

    EXPECT_FALSE(QFileInfo::exists(path + q("-journal")));
    if (c.wal && readOnly) {
      EXPECT_FALSE(QFileInfo::exists(path + q("-wal")));
      EXPECT_FALSE(QFileInfo::exists(path + q("-shm")));
    }
    if (readOnly) {
      EXPECT_EQ(bytesOf(path), before);
      EXPECT_EQ(QFileInfo(path).lastModified(), changed);
    } else {
      EXPECT_NE(bytesOf(path), before);
    }
  }
}

// Nothing there, or no file: nothing to be kept from writing.
TEST_F(ReadOnlyFiles, OnlyAFileThatIsThereCanBeReadOnly) {
  ASSERT_TRUE(folder.isValid());
  EXPECT_EQ(SQLiteFileCheck::writingOf(QString()), SQLiteFileCheck::Writing::Allowed);
  EXPECT_EQ(SQLiteFileCheck::writingOf(folder.filePath(q("gone.sqlite"))), SQLiteFileCheck::Writing::Allowed);
  EXPECT_EQ(SQLiteFileCheck::writingOf(folder.path()), SQLiteFileCheck::Writing::Allowed);
  auto memory = SQLiteDatabase::create(q(":memory:"));
  ASSERT_TRUE(memory->Connect());
  EXPECT_FALSE(memory->IsReadOnly());
  EXPECT_TRUE(memory->SQLExecute(q("CREATE TABLE t (x)")));
}

}  // namespace
