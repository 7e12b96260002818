// A connection that records what the framework sends instead of sending it,
// and a QRXDatabase over it holding one table of the schema model, so that a
// fuzz target can look at the SQL texts and bound values the records and
// structure layers write for a value or a name, on any engine, without a
// server. Every statement succeeds and every query answers no rows.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/Database.h"

#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

namespace fuzz {

class RecordingConnection : public Database {
public:
  // One prepared statement that ran, with the values bound to it in the
  // form the engine would bind them (null, qint64, double, QString or
  // QByteArray).
  struct Run {
    QString sql;
    QVariantList values;
  };

  explicit RecordingConnection(int engine) : mEngine(engine) {}

  QStringList executed;   // texts given to SQLExecute (a grouped batch is one)
  std::vector<Run> runs;  // prepared statements, each time it ran
  void forget() {
    executed.clear();
    runs.clear();
    clearError();
  }

  int Engine() const override { return mEngine; }
  bool Connect() override { return true; }
  void Close() override {}
  bool IsConnected() const override { return true; }
  bool SQLExecute(const QString& sql) override;
  RecordSetPtr SQLSelect(const QString& sql) override;
  PreparedStatementPtr Prepare(const QString& sql) override;
  qint64 LastRowID() override { return -1; }
  qint64 RowsAffected() const override { return 0; }
  bool InTransaction() const override { return false; }
  RecordSetPtr TableSchema() override { return noRows(); }
  RecordSetPtr FieldSchema(const QString&) override { return noRows(); }
  RecordSetPtr IndexSchema(const QString&) override { return noRows(); }
  QString EngineVersion() override { return QStringLiteral("15.0"); }
  QString EngineEncoding() override { return QStringLiteral("UTF8"); }

  static RecordSetPtr noRows();

protected:
  bool resolveEditTarget(RecordSet&, QString* why) override;

private:
  int mEngine;
};

// A column of the table the fuzz targets write into.
struct Column {
  QString name;
  int type;  // field type code (db/engine/FieldTypes.h)
};

// A QRXDatabase whose connection records, with one table "fuzzed" whose key
// is "id" and whose other columns are those given. The table is a model
// table only: nothing is asked of the connection to build it.
struct RecordingDatabase {
  std::shared_ptr<QRXDatabase> database;
  std::shared_ptr<RecordingConnection> connection;
};
RecordingDatabase recordingDatabase(int engine, const std::vector<Column>& columns);

}  // namespace fuzz
