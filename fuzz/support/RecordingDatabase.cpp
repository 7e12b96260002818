// The recording connection and the one-table database of the fuzz targets
// (see RecordingDatabase.h).
#include "support/RecordingDatabase.h"

#include "db/QRXField.h"
#include "db/QRXTable.h"

namespace fuzz {

namespace {

// A prepared statement that sends nothing: each execute or select appends its text and bound
// values to the connection's runs, so one statement run twice leaves two entries.
class RecordingStatement : public PreparedSQLStatement {
public:
  RecordingStatement(RecordingConnection& connection, const QString& sql) : mConnection(connection), mSql(sql) {
    mParameterCount = int(sql.count(QLatin1Char('?')));
  }
  bool SQLExecute() override {
    record();
    return true;
  }
  RecordSetPtr SQLSelect() override {
    record();
    return RecordingConnection::noRows();
  }

private:
  void record() {
    RecordingConnection::Run run{mSql, {}};
    for (size_t i = 0; i < mValues.size(); ++i) run.values << boundValue(i);
    mConnection.runs.push_back(run);
  }

  // Held by reference, not shared: the connection must outlive every statement it prepared.
  RecordingConnection& mConnection;
  QString mSql;
};

}  // namespace

bool RecordingConnection::SQLExecute(const QString& sql) {
  clearError();
  executed << sql;
  return true;
}

// Query texts land in executed beside the plain statements; only prepared ones go to runs, and
// only once they run.
RecordSetPtr RecordingConnection::SQLSelect(const QString& sql) {
  clearError();
  executed << sql;
  return noRows();
}

PreparedStatementPtr RecordingConnection::Prepare(const QString& sql) {
  clearError();
  return std::make_shared<RecordingStatement>(*this, sql);
}

RecordSetPtr RecordingConnection::noRows() {
  auto rows = std::make_shared<RecordSet>();
  rows->finish();
  return rows;
}

// why must point to a string: the reason is written through it on each call.
bool RecordingConnection::resolveEditTarget(RecordSet&, QString* why) {
  *why = QStringLiteral("a recording connection edits nothing");
  return false;
}

RecordingDatabase recordingDatabase(int engine, const std::vector<Column>& columns) {
  RecordingDatabase made;
  made.connection = std::make_shared<RecordingConnection>(engine);
  made.database = std::make_shared<QRXDatabase>();
  made.database->mDatabase = made.connection;
  made.database->IsLocale = engine == QRXDatabaseModule::dbSQLite;
  // The opened state is set by hand, since no connect step runs here.
  made.database->IsOpened = true;

  auto table = std::make_shared<QRXTable>();
  table->TableName = QStringLiteral("fuzzed");
  table->mCatalogueName = table->TableName;
  // A bare pointer: it stays valid when made is returned, because only the shared pointers move
  // and the database object stays in place.
  table->mParent = made.database.get();
  table->Fields.push_back(std::make_shared<QRXField>(table, QStringLiteral("id"), FieldTypes::kInt64, true, true, 0));
  for (const Column& column : columns)
    table->Fields.push_back(std::make_shared<QRXField>(table, column.name, column.type, false, false, 0));
  made.database->AddTable(table);
  return made;
}

}  // namespace fuzz
