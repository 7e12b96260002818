// Why a write was refused, told from the refusal and the catalogue on each
// engine: the column left without a value, and the link whose key no record
// of the linked table has, on a linked table whose name needs quoting.
#include "test_database_support.h"

#include "db/QRXTable.h"
#include "db/WriteRefusals.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class WriteRefusalsTest : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    switch (GetParam()) {
      case QRXDatabaseModule::dbSQLite:
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(SQLiteDatabase::create(folder.filePath(QStringLiteral("refusals.sqlite")))->CreateDatabaseFile());
        db = dbtest::sqliteDatabase(folder.filePath(QStringLiteral("refusals.sqlite")));
        break;
      case QRXDatabaseModule::dbPostgreSQL:
        QRX_REQUIRE_PG();
        pg = std::make_unique<qrxtest::PgScratchDatabase>();
        ASSERT_TRUE(pg->ok());
        db = dbtest::postgresDatabase(*pg);
        break;
      default:
        QRX_REQUIRE_MYSQL();
        my = std::make_unique<qrxtest::MySQLScratchDatabase>();
        ASSERT_TRUE(my->ok());
        db = dbtest::mysqlDatabase(*my);
        break;
    }
    ASSERT_TRUE(db->Connect());
    ASSERT_TRUE(db->SQLExecute(schema())) << db->ErrorMessage().toStdString();
    db->Refresh(true);
    // SQLite checks its foreign keys only when told to, as the program does.
    if (db->isSQLite()) ASSERT_TRUE(db->SQLExecute(QStringLiteral("PRAGMA foreign_keys=ON")));
  }

  // A bin whose table's name needs quoting, and boxes that must have a
  // label and may lie in a bin.
  QString schema() const {
    if (GetParam() == QRXDatabaseModule::dbMySQL)
      return QStringLiteral(
          "CREATE TABLE `Bin; \"B\"` (\n  BinId INT PRIMARY KEY,\n  Place TEXT\n) ENGINE=InnoDB;\n"
          "INSERT INTO `Bin; \"B\"` (BinId, Place) VALUES (1, 'top');\n"
          "CREATE TABLE box (\n  BoxId INT PRIMARY KEY,\n  BinId INT,\n  Label VARCHAR(40) NOT NULL,\n"
          "  FOREIGN KEY (BinId) REFERENCES `Bin; \"B\"` (BinId)\n) ENGINE=InnoDB");
    return QStringLiteral(
        "CREATE TABLE \"Bin; \"\"B\"\"\" (\n  \"BinId\" INTEGER PRIMARY KEY,\n  Place TEXT\n);\n"
        "INSERT INTO \"Bin; \"\"B\"\"\" (\"BinId\", Place) VALUES (1, 'top');\n"
        "CREATE TABLE box (\n  BoxId INTEGER PRIMARY KEY,\n  BinId INTEGER\n"
        "    REFERENCES \"Bin; \"\"B\"\"\" (\"BinId\"),\n  Label VARCHAR(40) NOT NULL\n)");
  }

  // Runs a write that must be refused; the refusal as the engine gave it,
  // explained for the record the write stands for.
  WriteRefusals::Refusal refused(const QString& sql, const DatabaseRecord& record) {
    EXPECT_FALSE(db->SQLExecute(sql)) << sql.toStdString();
    const qint64 code = db->ErrorCode();
    const QString message = db->ErrorMessage();
    EXPECT_NE(code, 0);
    const WriteRefusals::Refusal why = WriteRefusals::explain(*db, QStringLiteral("box"), record, code, message);
    // The refusal stays the last error.
    EXPECT_EQ(db->ErrorCode(), code);
    EXPECT_EQ(db->ErrorMessage(), message);
    return why;
  }

  QTemporaryDir folder;
  std::unique_ptr<qrxtest::PgScratchDatabase> pg;
  std::unique_ptr<qrxtest::MySQLScratchDatabase> my;
  std::shared_ptr<dbtest::OpenDatabase> db;
};

TEST_P(WriteRefusalsTest, TheColumnWithoutValueAndTheLinkWithoutRecordAreNamed) {
  DatabaseRecord noLabel;
  noLabel.Int64Column(QStringLiteral("BoxId"), 5);
  noLabel.Int64Column(QStringLiteral("BinId"), 1);
  noLabel.NullColumn(QStringLiteral("Label"));
  const WriteRefusals::Refusal missing =
      refused(QStringLiteral("INSERT INTO box (BoxId, BinId, Label) VALUES (5, 1, NULL)"), noLabel);
  EXPECT_EQ(missing.missingValue, QStringLiteral("Label"));
  EXPECT_TRUE(missing.linkedTable.isEmpty());

  DatabaseRecord noBin;
  noBin.Int64Column(QStringLiteral("BoxId"), 6);
  noBin.Int64Column(QStringLiteral("BinId"), 77);
  noBin.Column(QStringLiteral("Label"), QStringLiteral("Reeds; 'soft'"));
  const WriteRefusals::Refusal link =
      refused(QStringLiteral("INSERT INTO box (BoxId, BinId, Label) VALUES (6, 77, 'Reeds')"), noBin);
  EXPECT_TRUE(link.missingValue.isEmpty());
  EXPECT_EQ(link.column, QStringLiteral("BinId"));
  const std::shared_ptr<QRXTable> bin = db->GetTable(QStringLiteral("Bin; \"B\""));
  ASSERT_TRUE(bin);
  EXPECT_EQ(link.linkedTable, bin->TableName);
  EXPECT_EQ(link.key, QStringLiteral("77"));

  // A refusal of another kind is not explained.
  ASSERT_TRUE(db->SQLExecute(QStringLiteral("INSERT INTO box (BoxId, BinId, Label) VALUES (7, 1, 'Picks')")));
  const WriteRefusals::Refusal twice =
      refused(QStringLiteral("INSERT INTO box (BoxId, BinId, Label) VALUES (7, 1, 'Picks')"), noLabel);
  EXPECT_TRUE(twice.missingValue.isEmpty());
  EXPECT_TRUE(twice.linkedTable.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, WriteRefusalsTest,
                         testing::Values(QRXDatabaseModule::dbSQLite, QRXDatabaseModule::dbPostgreSQL,
                                         QRXDatabaseModule::dbMySQL),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == QRXDatabaseModule::dbSQLite       ? std::string("SQLite")
                                  : info.param == QRXDatabaseModule::dbPostgreSQL ? std::string("PostgreSQL")
                                                                                  : std::string("MariaDB");
                         });

}  // namespace
