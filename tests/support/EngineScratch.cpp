// Scratch databases on every engine, behind the framework (see
// EngineScratch.h).
#include "support/EngineScratch.h"

#include "db/engine/MySQLCommunityServer.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"

namespace qrxtest {

// Gives a test a connected scratch database on the chosen engine, plus helpers to fill and read a
// text table. Only the making of the database differs by engine; each case ends by appending it to
// the module's registry, and from there connecting, running the statements and reading the schema
// follow one common path. The scratch objects are members of EngineScratch, so they last beyond
// open() for as long as the test keeps that object. A failing step returns at once with its
// reason.
const char* anyEngineName(const testing::TestParamInfo<AnyEngine>& info) {
  switch (info.param) {
    case AnyEngine::SQLite: return "SQLite";
    case AnyEngine::PostgreSQL: return "PostgreSQL";
    case AnyEngine::MariaDB: return "MariaDB";
  }
  // Reached only by a value outside the enumeration.
  return "unknown";
}

EngineScratch::EngineScratch() = default;
// Members are destroyed in reverse order of declaration, so the reference to the database is
// released before the scratch servers and the temporary folder.
EngineScratch::~EngineScratch() = default;

namespace {

bool fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool EngineScratch::open(AnyEngine engine, const QStringList& statements, QString* error) {
  switch (engine) {
    case AnyEngine::SQLite: {
      if (!mFolder.isValid()) return fail(error, QStringLiteral("no temporary folder"));
      auto file = SQLiteDatabase::create(
          mFolder.filePath(uniqueName(QStringLiteral("any")) + QStringLiteral(".sqlite")));
      if (!file->CreateDatabaseFile()) return fail(error, file->ErrorMessage());
      // This step only makes the file; the connection is opened by QRXConnect below, as it is for
      // the servers.
      file->Close();
      QRXDatabaseModule::QRXAppendDatabase(file, QString(), false);
      break;
    }
    case AnyEngine::PostgreSQL: {
      // Kept in a member because the database is still needed after this case ends.
      mPg = std::make_unique<PgScratchDatabase>();
      if (!mPg->ok()) return fail(error, QStringLiteral("no PostgreSQL scratch database"));
      auto server = PostgreSQLDatabase::create();
      server->setConnectionString(mPg->conninfo());
      server->setDatabaseName(mPg->name());
      QRXDatabaseModule::QRXAppendDatabase(server, QString(), false);
      break;
    }
    case AnyEngine::MariaDB: {
      mMy = std::make_unique<MySQLScratchDatabase>();
      if (!mMy->ok()) return fail(error, QStringLiteral("no MariaDB scratch database"));
      const MySQLParams p = mMy->params();
      auto server = MySQLCommunityServer::create();
      server->setHost(p.host);
      server->setPort(p.port);
      server->setUserName(p.user);
      server->setPassword(p.password);
      server->setDatabaseName(p.database);
      QRXDatabaseModule::QRXAppendDatabase(server, QString(), false);
      break;
    }
  }
  // Relies on the case above having appended its database last; nothing else may be registered in
  // between.
  mDatabase = QRXDatabaseModule::theQrxDatabases.back();
  if (!QRXDatabaseModule::QRXConnect()) return fail(error, QStringLiteral("cannot connect"));
  // Stops at the first statement that fails and reports its text; the effects of earlier ones are
  // not undone here.
  for (const QString& sql : statements)
    if (!mDatabase->SQLExecute(sql)) return fail(error, sql + QStringLiteral(": ") + mDatabase->ErrorMessage());
  // Tables made by plain SQL enter the schema model only when it is read again, so this comes
  // after the statements.
  mDatabase->Refresh(true);
  return true;
}

const QStringList& likeTestTexts() {
  // The doubled backslashes are C++ escapes: the first text is AC\DC, five characters with one
  // backslash. The name that ends in a backslash would swallow its closing quote on a connection
  // where backslash escapes.
  static const QStringList texts = {QStringLiteral("AC\\DC"),    QStringLiteral("ACDC"),     QStringLiteral("C:\\temp"),
                                    QStringLiteral("100% Pure"), QStringLiteral("100 Pure"), QStringLiteral("a_b"),
                                    QStringLiteral("axb"),       QStringLiteral("O'Neil\\"), QStringLiteral("Stone")};
  return texts;
}

QStringList textTableStatements(const QString& table, const QString& column, const QStringList& texts) {
  QStringList statements{
      QStringLiteral("CREATE TABLE %1 (\n  id INTEGER PRIMARY KEY,\n  %2 VARCHAR(160)\n)").arg(table, column)};
  // The text is filled in last on purpose: arg() replaces the lowest place marker left, so a text
  // containing something like "%1" would be altered by any later arg(). The id is i + 1, so the
  // first text gets 1.
  for (qsizetype i = 0; i < texts.size(); ++i)
    statements << QStringLiteral("INSERT INTO %1 (id, %2) VALUES (%3, %4)")
                      .arg(table, column)
                      .arg(i + 1)
                      .arg(QRXDatabaseModule::SQLQuotedString(texts.at(i)));
  return statements;
}

QStringList firstColumnTexts(QRXDatabase& database, const QString& select) {
  const RecordSetPtr rows = database.SQLSelect(select);
  if (rows == nullptr) {
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty list. A query that
    // succeeds without rows gives the same list but no failure.
    ADD_FAILURE() << select.toStdString() << ": " << database.ErrorMessage().toStdString();
    return {};
  }
  QStringList texts;
  for (; !rows->IsEOF(); rows->MoveNext()) texts << rows->IdxField(1).StringValue();
  return texts;
}

}  // namespace qrxtest
