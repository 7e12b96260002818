// A database of its own on SQLite, the PostgreSQL test server or the
// MariaDB test server, registered in the module's registry and connected,
// for the tests whose SQL must hold on all three engines alike. The set-up
// statements run through the framework's own connection, with its session
// settings (PostgreSQL's standard strings, MariaDB's NO_BACKSLASH_ESCAPES),
// so a literal means there what it means to the code under test.
#pragma once

#include "db/QRXDatabase.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace qrxtest {

enum class AnyEngine { SQLite, PostgreSQL, MariaDB };

const char* anyEngineName(const testing::TestParamInfo<AnyEngine>& info);

// Skips (or fails under CI) a test whose engine's server is missing.
#define QRX_REQUIRE_ENGINE(engine)                                      \
  do {                                                                  \
    if ((engine) == ::qrxtest::AnyEngine::PostgreSQL) QRX_REQUIRE_PG(); \
    if ((engine) == ::qrxtest::AnyEngine::MariaDB) QRX_REQUIRE_MYSQL(); \
  } while (0)

class EngineScratch {
public:
  EngineScratch();
  ~EngineScratch();
  // Makes the database, registers it (last in the registry), connects
  // every registered database, runs the statements one by one and reads
  // the schema model again; false with the reason in error.
  bool open(AnyEngine engine, const QStringList& statements, QString* error);
  QRXDatabasePtr database() const { return mDatabase; }

private:
  QTemporaryDir mFolder;
  std::unique_ptr<PgScratchDatabase> mPg;
  std::unique_ptr<MySQLScratchDatabase> mMy;
  QRXDatabasePtr mDatabase;
};

// Texts as users write them where a LIKE must take them right: backslashes
// ("AC\\DC", "C:\\temp", "O'Neil\\"), "%" and "_" beside their look-alikes
// ("100% Pure" and "100 Pure", "a_b" and "axb"), a quote, and "Stone",
// which holds the "t" of "\\t".
const QStringList& likeTestTexts();
// The statements that make the table (id INTEGER PRIMARY KEY, column
// VARCHAR(160)) and fill it with the texts, ids 1, 2, … in their order.
QStringList textTableStatements(const QString& table, const QString& column, const QStringList& texts);
// The texts of the first column of the rows the query selects, in order; a
// query that fails adds a failure to the running test and gives none.
QStringList firstColumnTexts(QRXDatabase& database, const QString& select);

}  // namespace qrxtest
