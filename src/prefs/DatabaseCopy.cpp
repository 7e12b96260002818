// The copy of the local database to a PostgreSQL server (see
// DatabaseCopy.h): the target, the statements of a table, the two phases.
#include "prefs/DatabaseCopy.h"

#include "app/QRXApplication.h"
#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/Thermo.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXTable.h"
#include "db/SQLiteForeignKeys.h"
#include "db/engine/FieldTypes.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/structure/SchemaSupport.h"
#include "platform/Services.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"

#include <QRegularExpression>
#include <QSet>
#include <optional>
#include <unordered_map>

namespace DatabaseCopy {

namespace {

constexpr int kPostgreSQL = 6;

using TablePtr = std::shared_ptr<QRXTable>;
// Each table's plan, made once per copy.
using Plans = std::unordered_map<const QRXTable*, ColumnPlan>;
// Why each refused table was, in words.
using Reasons = std::unordered_map<const QRXTable*, QString>;

QString statementOf(const QString& verb, const QString& name) { return verb + ServerName(name); }

// The alert of a failure of the transaction itself; false. A server gone
// away is not alerted here: the end of the copy says it, once.
bool alertServerError(Database& server) {
  if (server.ErrorCode() != Database::kConnectionLost)
    Utilitaires::Alerte(kError() + server.ErrorCodeText(), server.ErrorMessage(), false);
  return false;
}

// A transaction that failed (already alerted): whatever it did is undone,
// on a server that still answers; false.
bool abandoned(Database& server) {
  server.Rollback();
  return false;
}

// Every table of the model (which holds none of SQLite's own bookkeeping).
std::vector<TablePtr> tablesToCopy(QRXDatabase& source) { return source.GetListOfQRXTables(); }

// The server went away: its transaction took every statement of the copy
// with it. False, for the caller to say so once.
bool cutShort(Database& server, Summary& done) {
  const qint64 code = server.ErrorCode();
  const QString message = server.ErrorMessage();
  server.Rollback();
  server.setError(code, message);
  done.cutShort = true;
  return false;
}

// The names the server keeps for the tables of the copy.
QSet<QString> storedNames(const std::vector<TablePtr>& tables) {
  QSet<QString> names;
  for (const TablePtr& table : tables) names.insert(StoredServerName(table->TableName));
  return names;
}

// The names of the source tables the server already has, in list order.
QStringList tablesOnServer(Database& server, const std::vector<TablePtr>& tables) {
  RecordSetPtr rows = server.SQLSelect(
      QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                     "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')"));
  QSet<QString> present;
  for (; rows && !rows->IsEOF(); rows->MoveNext()) present.insert(rows->IdxField(1).StringValue());
  QStringList names;
  for (const TablePtr& table : tables)
    if (present.contains(StoredServerName(table->TableName))) names << table->TableName;
  return names;
}

bool confirmed(const Target& target, const QStringList& replaced) {
  const QString message = Fill(kConfirmCopy(), {target.host, QString::number(target.port), target.database});
  const QString explanation = replaced.isEmpty() ? kNoTableReplaced() : Fill(kTablesReplaced(), {replaced.join(u'\n')});
  return Utilitaires::Confirmer(message, explanation);
}

// One statement inside the table's savepoint.
bool run(Database& server, const QString& sql) { return server.SQLExecute(sql); }

// How one table's structure, or one foreign key, went: taken, refused by
// the server (its savepoint rolled back, the rest goes on), or the
// transaction itself failed (a savepoint the server would not set, release
// or roll back to: nothing more can be done in it).
enum class StepOutcome { Taken, Refused, Broken };

// A statement of the transaction itself; its failure alerted as the
// transaction's.
bool transactionStep(Database& server, const QString& sql) { return run(server, sql) || alertServerError(server); }

// The statements of one step between its savepoint and its release, rolled
// back to the savepoint when the server refuses one: the refusal's code
// and message, read before the rollback, are handed to refusal().
template <class Statements, class Refusal>
StepOutcome inSavepoint(Database& server, const QString& savepoint, Statements statements, Refusal refusal) {
  if (!transactionStep(server, QStringLiteral("SAVEPOINT ") + savepoint)) return StepOutcome::Broken;
  if (statements())
    return transactionStep(server, QStringLiteral("RELEASE SAVEPOINT ") + savepoint) ? StepOutcome::Taken
                                                                                     : StepOutcome::Broken;
  const qint64 code = server.ErrorCode();
  const QString message = server.ErrorMessage();
  if (!transactionStep(server, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint) ||
      !transactionStep(server, QStringLiteral("RELEASE SAVEPOINT ") + savepoint))
    return StepOutcome::Broken;
  refusal(code, message);
  return StepOutcome::Refused;
}

// A constraint or index. An index goes through the one-statement path: a
// text holding a second statement runs not at all.
bool runConstraint(Database& server, const ConstraintStep& step) {
  if (step.indexName.isEmpty()) return run(server, step.statement);
  return run(server, statementOf(QStringLiteral("DROP INDEX IF EXISTS "), step.indexName)) &&
         server.SQLSelect(step.statement) != nullptr;
}

// The foreign keys by which other server tables of this copy refer to the
// table: they go before the table can (the copy makes the source's keys
// again after the rows). The key of a table outside the copy stays, and
// the server then keeps the table, as for a view on it.
bool dropReferringKeys(Database& server, const QRXTable& table, const QSet<QString>& copied) {
  const PreparedStatementPtr keys = server.Prepare(
      QStringLiteral("SELECT cl.relname, c.conname FROM pg_constraint c "
                     "JOIN pg_class cl ON cl.oid = c.conrelid JOIN pg_namespace cn ON cn.oid = cl.relnamespace "
                     "JOIN pg_class p ON p.oid = c.confrelid JOIN pg_namespace pn ON pn.oid = p.relnamespace "
                     "WHERE c.contype = 'f' AND c.conrelid <> c.confrelid AND cn.nspname = current_schema() "
                     "AND pn.nspname = current_schema() AND p.relname = ?"));
  if (!keys) return false;
  keys->BindAll({StoredServerName(table.TableName)});
  const RecordSetPtr rows = keys->SQLSelect();
  if (!rows) return false;
  QStringList drops;
  for (; !rows->IsEOF(); rows->MoveNext()) {
    const QString child = rows->IdxField(1).StringValue();
    if (copied.contains(child))
      drops << QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(child) + QStringLiteral(" DROP CONSTRAINT ") +
                   server.QuoteIdentifier(rows->IdxField(2).StringValue());
  }
  for (const QString& drop : drops)
    if (!run(server, drop)) return false;
  return true;
}

// The structure of one table, whole or not at all.
StepOutcome copyStructure(Database& server, const QRXTable& table, const ColumnPlan& plan, const QSet<QString>& copied,
                          QStringList* leftOut, Reasons* reasons) {
  QStringList defaultsLeftOut;
  const QString create = CreateTableStatement(table, plan, &defaultsLeftOut);
  const StepOutcome outcome = inSavepoint(
      server, QStringLiteral("qrx_table"),
      [&] {
        return dropReferringKeys(server, table, copied) &&
               run(server, statementOf(QStringLiteral("DROP TABLE IF EXISTS "), table.TableName)) &&
               run(server, create);
      },
      [&](qint64, const QString& message) { (*reasons)[&table] = Fill(kStructureRefused(), {message}); });
  if (outcome == StepOutcome::Taken) *leftOut << defaultsLeftOut;
  return outcome;
}

// The structure of every table but those refused in an earlier pass
// (added to when the server refuses one). None when the transaction
// itself failed (alerted).
std::optional<std::vector<TablePtr>> structurePhase(Database& server, const std::vector<TablePtr>& tables,
                                                    const Plans& plans, std::vector<TablePtr>* refused,
                                                    QStringList* defaultsLeftOut, Reasons* reasons) {
  Thermo thermo{QString()};
  thermo.show();
  thermo.SetMaximum(static_cast<double>(tables.size()));
  const QSet<QString> copied = storedNames(tables);
  std::vector<TablePtr> accepted;
  for (const TablePtr& table : tables) {
    if (server.ConnectionLost()) break;  // the copy is cut short
    thermo.Increment(1);
    thermo.SetMessage(kCopyTableStructureOf() + table->TableName);
    if (std::find(refused->begin(), refused->end(), table) != refused->end()) continue;
    switch (copyStructure(server, *table, plans.at(table.get()), copied, defaultsLeftOut, reasons)) {
      case StepOutcome::Taken: accepted.push_back(table); break;
      case StepOutcome::Refused: refused->push_back(table); break;
      case StepOutcome::Broken: thermo.close(); return std::nullopt;
    }
  }
  thermo.close();
  return accepted;
}

// After the rows: the serial key's sequence gives the next number after
// the highest copied.
bool followSequence(Database& server, const QRXTable& table) {
  const std::shared_ptr<QRXField> key = SerialKey(table);
  if (!key) return true;
  const QString tableSql = ServerName(table.TableName);
  const QString column = ServerName(key->ColumnName);
  return server.SQLSelect(QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), COALESCE(MAX(%3), 0) + 1, "
                                         "false) FROM %4")
                              .arg(Database::QuoteString(tableSql),
                                   Database::QuoteString(StoredServerName(key->ColumnName)), column, tableSql)) !=
         nullptr;
}

enum class RowsOutcome { Copied, Refused, Stopped, Lost };

// The rows of one table in one COPY, read from the source a block at a time.
RowsOutcome copyRows(QRXDatabase& source, PostgreSQLDatabase& server, const QRXTable& table, const ColumnPlan& plan,
                     Thermo& thermo, qint64* copiedRows, Reasons* reasons) {
  if (table.Fields.empty()) return RowsOutcome::Copied;  // a table without columns holds no values
  QStringList sourceColumns;
  QStringList serverColumns;
  for (qsizetype i = 0; i < qsizetype(table.Fields.size()); ++i) {
    const std::shared_ptr<QRXField>& field = table.Fields[size_t(i)];
    sourceColumns << plan.sourceColumns.value(i, field->SQLName());
    serverColumns << ServerName(field->ColumnName);
  }
  // Each column's values are written as its server type reads them.
  const std::vector<int>& types = plan.copyTypes;
  bool stopped = false;
  bool ok = server.BeginCopy(ServerName(table.TableName), serverColumns);
  if (ok) {
    const QString select = QStringLiteral("SELECT ") + sourceColumns.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM ") + table.SQLName();
    bool sent = true;
    const bool read = source.SQLSelectInBlocks(select, [&](const RecordSetPtr& block) {
      const qint64 rows = block->RecordCount();
      sent = server.CopyRows(*block, types);
      if (sent) *copiedRows += rows;
      thermo.Increment(rows);
      stopped = Utilitaires::gUserCanceled;
      return sent && !stopped;
    });
    if (!sent) {
      ok = false;
    } else if (!read && !stopped) {
      ok = false;
      server.setError(source.mDatabase ? source.mDatabase->ErrorCode() : Database::kNotConnected,
                      source.mDatabase ? source.mDatabase->ErrorMessage() : QString());
    }
    const qint64 code = server.ErrorCode();
    const QString message = server.ErrorMessage();
    // The end of a copy the server broke off tells the server's reason.
    const bool ended = server.EndCopy(ok && !stopped);
    if (!ok && ended) server.setError(code, message);
    ok = ok && ended && !stopped && followSequence(server, table);
  }
  if (stopped) return RowsOutcome::Stopped;
  if (ok) return RowsOutcome::Copied;
  if (server.ConnectionLost()) return RowsOutcome::Lost;
  (*reasons)[&table] = Fill(kRowsRefused(), {server.ErrorMessage()});
  return RowsOutcome::Refused;
}

// The rows of every accepted table. Stopped or the first table whose rows
// the server refused (then in *refused); Copied when all went in.
RowsOutcome rowPhase(QRXDatabase& source, PostgreSQLDatabase& server, const std::vector<TablePtr>& tables,
                     const Plans& plans, const std::vector<TablePtr>& accepted, TablePtr* refused, qint64* copiedRows,
                     Reasons* reasons) {
  double total = 0;
  for (const TablePtr& table : tables) total += static_cast<double>(std::max<qint64>(0, table->CountRecords(false)));
  Thermo thermo{QString()};
  thermo.show();
  thermo.SetMaximum(total);
  RowsOutcome outcome = RowsOutcome::Copied;
  for (const TablePtr& table : tables) {
    thermo.SetMessage(kCopyTableDatasOf() + table->TableName);
    if (std::find(accepted.begin(), accepted.end(), table) == accepted.end()) {
      thermo.Increment(std::max<qint64>(0, table->CountRecords(false)));
      continue;
    }
    outcome = copyRows(source, server, *table, plans.at(table.get()), thermo, copiedRows, reasons);
    if (outcome == RowsOutcome::Refused) *refused = table;
    if (outcome != RowsOutcome::Copied) break;
  }
  thermo.close();
  return outcome;
}

// Whether the source holds the referenced columns unique, as its primary
// key or a unique index over just those columns. SQLite takes a key to
// other columns in a CREATE text but refuses every write it would check
// ("foreign key mismatch"): no key of the source's, and none for the copy.
bool heldUnique(QRXDatabase& source, const QString& table, const QStringList& columns) {
  const auto folded = [](QStringList names) {
    for (QString& name : names) name = name.toCaseFolded();
    names.sort();
    return names;
  };
  const QStringList wanted = folded(columns);
  // One row per column of each unique column set, the sets in turn.
  const RecordSetPtr rows = qrxschema::selectBound(
      source,
      QStringLiteral("SELECT 0, '', name FROM pragma_table_info(?1) WHERE pk > 0 UNION ALL "
                     "SELECT 1, il.name, ii.name FROM pragma_index_list(?1) AS il, pragma_index_info(il.name) AS ii "
                     "WHERE il.\"unique\" ORDER BY 1, 2"),
      {table});
  QString set;
  QStringList names;
  bool first = true;
  for (; rows && !rows->IsEOF(); rows->MoveNext()) {
    const QString next = rows->IdxField(1).StringValue() + u'\n' + rows->IdxField(2).StringValue();
    if (!first && next != set) {
      if (folded(names) == wanted) return true;
      names.clear();
    }
    first = false;
    set = next;
    names << rows->IdxField(3).StringValue();
  }
  return !names.isEmpty() && folded(names) == wanted;
}

}  // namespace

// The source's foreign keys between tables of the copy whose structure the
// server took, as the server's statements write them. The source is the
// local SQLite file: the engine describes its keys, whatever form their
// CREATE texts give them.

std::vector<ConstraintStep> ForeignKeySteps(QRXDatabase& source, const std::vector<TablePtr>& accepted) {
  QHash<QString, std::vector<qrxschema::SQLiteForeignKey>> keys;
  if (!source.isSQLite() || !qrxschema::readSQLiteForeignKeys(source, &keys)) return {};
  const auto copiedTable = [&](const QString& name) -> TablePtr {
    const TablePtr table = source.GetTable(name);
    return std::find(accepted.begin(), accepted.end(), table) != accepted.end() ? table : nullptr;
  };
  // The model's spelling of each column: the server kept the names the
  // copy's CREATE statements gave.
  const auto columnsOf = [](const QRXTable& table, const QStringList& names, QStringList* out) {
    for (const QString& name : names) {
      const std::shared_ptr<QRXField> field = table.GetField(name);
      if (!field) return false;
      *out << ServerName(field->ColumnName);
    }
    return !out->isEmpty();
  };
  std::vector<ConstraintStep> steps;
  for (const TablePtr& table : accepted) {
    for (const qrxschema::SQLiteForeignKey& key : keys.value(table->TableName.toCaseFolded())) {
      const TablePtr referenced = copiedTable(key.referencedTable);
      QStringList columns, referencedColumns;
      if (!referenced || !heldUnique(source, referenced->TableName, key.referencedColumns) ||
          !columnsOf(*table, key.columns, &columns) ||
          !columnsOf(*referenced, key.referencedColumns, &referencedColumns) ||
          columns.size() != referencedColumns.size())
        continue;
      const QString statement = QStringLiteral("ALTER TABLE ") + ServerName(table->TableName) +
                                QStringLiteral(" ADD FOREIGN KEY (") + columns.join(QStringLiteral(", ")) +
                                QStringLiteral(") REFERENCES ") + ServerName(referenced->TableName) +
                                QStringLiteral(" (") + referencedColumns.join(QStringLiteral(", ")) +
                                QStringLiteral(") ON UPDATE ") + ForeignKeyAction(key.onUpdate) +
                                QStringLiteral(" ON DELETE ") + ForeignKeyAction(key.onDelete);
      steps.push_back({statement,
                       Fill(kForeignKeyOf(), {key.columns.join(QStringLiteral(", ")), table->TableName,
                                              referenced->TableName, key.referencedColumns.join(QStringLiteral(", "))}),
                       std::nullopt, QString()});
    }
  }
  return steps;
}

namespace {

// The UNIQUE and CHECK constraints and the indexes of the copied tables,
// once their rows are in: each the server refuses (rows of the source it
// would not hold to, a form it does not know) goes back to its savepoint
// and is named with the server's reason, as is each the copy cannot
// write; the rows and the others stay. False when the transaction itself
// failed (alerted).
bool constraintPhase(Database& server, const std::vector<TablePtr>& accepted, Summary* summary) {
  for (const TablePtr& table : accepted) {
    for (const ConstraintStep& step : ConstraintSteps(*table)) {
      if (step.refusal) {
        summary->refusedConstraints << Fill(kBecause(), {step.description, *step.refusal});
        continue;
      }
      const StepOutcome outcome = inSavepoint(
          server, QStringLiteral("qrx_constraint"), [&] { return runConstraint(server, step); },
          [&](qint64, const QString& message) {
            summary->refusedConstraints << Fill(kBecause(), {step.description, message});
          });
      if (outcome == StepOutcome::Broken) return false;
      if (outcome == StepOutcome::Taken) ++summary->constraints;
    }
  }
  return true;
}

// The foreign keys, made once every row is in, so that the order of the
// tables does not matter. A key the server refuses (rows of the source
// that break it, a referenced column that is no key) goes back to its
// savepoint and is alerted; the rows and the other keys stay. False when
// the transaction itself failed (alerted).
bool keyPhase(QRXDatabase& source, Database& server, const std::vector<TablePtr>& accepted, Summary* summary) {
  for (const ConstraintStep& step : ForeignKeySteps(source, accepted)) {
    const StepOutcome outcome = inSavepoint(
        server, QStringLiteral("qrx_key"), [&] { return run(server, step.statement); },
        [&](qint64, const QString& message) {
          summary->refusedKeys << Fill(kBecause(), {step.description, message});
        });
    if (outcome == StepOutcome::Broken) return false;
    if (outcome == StepOutcome::Taken) ++summary->foreignKeys;
  }
  return true;
}

// The views of an earlier copy under the names of the source's views:
// they stand on the tables the copy replaces. A name the server gives to
// something else than a view is left to the view phase to refuse.
bool dropEarlierViews(Database& server, const std::vector<ConstraintStep>& steps) {
  for (const ConstraintStep& step : steps) {
    if (step.indexName.isEmpty()) continue;
    const RecordSetPtr kind = server.SQLSelect(QStringLiteral("SELECT relkind FROM pg_class WHERE oid = to_regclass(") +
                                               Database::QuoteString(ServerName(step.indexName)) + QStringLiteral(")"));
    if (!kind) return alertServerError(server);
    if (kind->IsEOF() || kind->IdxField(1).StringValue() != QLatin1String("v")) continue;
    if (!transactionStep(
            server, statementOf(QStringLiteral("DROP VIEW IF EXISTS "), step.indexName) + QStringLiteral(" CASCADE")))
      return false;
  }
  return true;
}

// Each view, once its tables are whole, in a savepoint: one the server
// refuses is named with the server's reason, as is each trigger with why
// the copy does not make it. A view's text goes through the one-statement
// path. False when the transaction itself failed (alerted).
bool viewPhase(Database& server, const std::vector<ConstraintStep>& steps, Summary* summary) {
  for (const ConstraintStep& step : steps) {
    if (step.refusal) {
      summary->leftOutViewsAndTriggers << Fill(kBecause(), {step.description, *step.refusal});
      continue;
    }
    const StepOutcome outcome = inSavepoint(
        server, QStringLiteral("qrx_view"), [&] { return server.SQLSelect(step.statement) != nullptr; },
        [&](qint64, const QString& message) {
          summary->leftOutViewsAndTriggers << Fill(kBecause(), {step.description, message});
        });
    if (outcome == StepOutcome::Broken) return false;
    if (outcome == StepOutcome::Taken) summary->views << step.indexName;
  }
  return true;
}

}  // namespace

QString ForeignKeyAction(const QString& words) {
  static const QStringList actions = {QStringLiteral("NO ACTION"), QStringLiteral("RESTRICT"),
                                      QStringLiteral("CASCADE"), QStringLiteral("SET NULL"),
                                      QStringLiteral("SET DEFAULT")};
  const QString upper = words.simplified().toUpper();
  return actions.contains(upper) ? upper : actions.first();
}

Target StoredTarget() {
  using namespace Utilitaires;
  Target target;
  target.host = GetPrefValue(QStringLiteral("ipserveur"));
  const qint64 port = GetPrefIntegerValue(QStringLiteral("ipport"));
  target.port = port > 0 && port <= 65535 ? static_cast<int>(port) : kDefaultPort;
  target.database = GetPrefValue(QStringLiteral("ipschema"));
  target.user = GetPrefValue(QStringLiteral("remoteuser"));
  const QString key = QLatin1String(QRXApplication::kServerPasswordKey);
  const std::optional<QString> stored = platform::secrets().read(QRXApplication::keyringService(), key);
  target.password = stored && !stored->isEmpty() ? *stored
                    : PreferenceExists(key)      ? GetPrefValue(key)
                                                 : QLatin1String(kFormerServerPassword);
  target.sslMode = QRXApplication::ServerSSLMode(target.host);
  return target;
}

QString ServerName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  if (plain.match(name).hasMatch() && !qrxschema::isReservedWord(kPostgreSQL, name)) return name;
  QString quoted = name;
  return u'"' + quoted.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString StoredServerName(const QString& name) { return ServerName(name) == name ? name.toLower() : name; }

bool IsIndexCreation(const QString& definition) {
  static const QRegularExpression creation(QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
  return creation.match(definition).hasMatch();
}

Target ShownTarget(const QString& host, const QString& port, const QString& database, const QString& user,
                   const QString& password) {
  Target target = StoredTarget();
  if (!host.trimmed().isEmpty()) target.host = host.trimmed();
  if (!port.trimmed().isEmpty()) {
    bool ok = false;
    const int typed = port.trimmed().toInt(&ok);
    target.port = ok && typed > 0 && typed <= 65535 ? typed : 0;
  }
  if (!database.isEmpty()) target.database = database;
  if (!user.isEmpty()) target.user = user;
  if (!password.isEmpty()) target.password = password;
  target.sslMode = QRXApplication::ServerSSLMode(target.host);
  return target;
}

QString SummaryMessage(const Target& target, const Summary& summary) {
  return Fill(kCopyDone(), {target.host, QString::number(target.port), target.database, QString::number(summary.tables),
                            QString::number(summary.records), QString::number(summary.foreignKeys)});
}

QString SummaryExplanation(const Summary& summary) {
  QStringList lines;
  QStringList tables;
  for (qsizetype i = 0; i < summary.refusedTables.size(); ++i)
    tables << Fill(kBecause(), {summary.refusedTables.at(i), summary.tableRefusals.value(i)});
  lines << (tables.isEmpty() ? kNoTableRefused() : Fill(kTablesRefused(), {tables.join(u'\n')}));
  if (!summary.refusedConstraints.isEmpty())
    lines << Fill(kConstraintsRefused(), {summary.refusedConstraints.join(u'\n')});
  if (!summary.refusedKeys.isEmpty()) lines << Fill(kKeysRefused(), {summary.refusedKeys.join(u'\n')});
  if (!summary.defaultsLeftOut.isEmpty())
    lines << Fill(kDefaultsLeftOut(), {summary.defaultsLeftOut.join(QStringLiteral(", "))});
  if (!summary.views.isEmpty()) lines << Fill(kViewsMade(), {summary.views.join(QStringLiteral(", "))});
  if (!summary.leftOutViewsAndTriggers.isEmpty())
    lines << Fill(kViewsAndTriggersLeftOut(), {summary.leftOutViewsAndTriggers.join(u'\n')});
  return lines.join(u'\n');
}

void Run() { Run(StoredTarget()); }

void Run(const Target& target) {
  if (!QRXDatabaseModule::QRXIsCurrentUserAdmin()) return;
  if (!Utilitaires::GetPrefBoolValue(QStringLiteral("baselocalechoice0"))) {
    Utilitaires::NotYet(QString());
    return;
  }
  auto server = PostgreSQLDatabase::create();
  server->setHost(target.host);
  server->setPort(target.port);
  server->setDatabaseName(target.database);
  server->setUserName(target.user);
  server->setPassword(target.password);
  server->setSSLMode(target.sslMode);
  if (target.port <= 0 || !server->Connect()) {
    Utilitaires::ShowMsg(nullptr, kNoConnectionTo() + target.host + u':' + QString::number(target.port), QString());
    return;
  }
  const QRXDatabasePtr source = QRXDatabaseModule::QRXGetDatabase(1);
  if (!source) {
    Utilitaires::ShowMsg(nullptr, kNoLocaleDatabase(), QString());
    server->Close();
    return;
  }
  if (confirmed(target, tablesOnServer(*server, tablesToCopy(*source)))) {
    Summary summary;
    if (Copy(*source, *server, &summary))
      Utilitaires::ShowMsg(nullptr, SummaryMessage(target, summary), SummaryExplanation(summary));
    else if (summary.stopped)
      Utilitaires::ShowMsg(nullptr, kCopyStopped(), QString());
    else if (summary.cutShort)
      Utilitaires::ShowMsg(nullptr, Fill(kCopyCutShort(), {target.host, QString::number(target.port)}),
                           server->ErrorMessage());
  }
  server->Close();
}

bool Copy(QRXDatabase& source, PostgreSQLDatabase& server, Summary* summary) {
  Summary local;
  Summary& done = summary ? *summary : local;
  const std::vector<TablePtr> tables = tablesToCopy(source);
  // A table holding a value no server type would keep is refused before
  // anything of it is sent: its earlier server table stays whole.
  std::vector<TablePtr> refused;
  Reasons reasons;
  Plans plans;
  for (const TablePtr& table : tables) {
    ColumnPlan plan = PlanColumns(*table);
    if (plan.refusal) {
      reasons[table.get()] = *plan.refusal;
      refused.push_back(table);
    }
    plans.emplace(table.get(), std::move(plan));
  }
  // A table whose rows the server refuses was already dropped and created
  // again in this transaction: everything goes back and the copy runs once
  // more without that table, so its earlier server table stays whole. Each
  // pass leaves out one table more, so the passes end.
  const std::vector<ConstraintStep> views = ViewAndTriggerSteps(source, tables);
  for (;;) {
    done = Summary();
    if (!server.BeginTransaction()) return server.ConnectionLost() ? cutShort(server, done) : alertServerError(server);
    if (!dropEarlierViews(server, views)) return server.ConnectionLost() ? cutShort(server, done) : abandoned(server);
    const std::optional<std::vector<TablePtr>> accepted = structurePhase(server, tables, plans, &refused,
                                                                         &done.defaultsLeftOut, &reasons);
    if (server.ConnectionLost()) return cutShort(server, done);
    if (!accepted) return abandoned(server);
    TablePtr refusedRows;
    const RowsOutcome outcome = rowPhase(source, server, tables, plans, *accepted, &refusedRows, &done.records,
                                         &reasons);
    if (outcome == RowsOutcome::Copied) {
      const bool keys = constraintPhase(server, *accepted, &done) && keyPhase(source, server, *accepted, &done) &&
                        viewPhase(server, views, &done);
      if (server.ConnectionLost()) return cutShort(server, done);
      if (!keys) return abandoned(server);
      done.tables = static_cast<qint64>(accepted->size());
      break;
    }
    if (outcome == RowsOutcome::Lost) return cutShort(server, done);
    server.Rollback();
    if (outcome == RowsOutcome::Stopped) {
      done.stopped = true;
      return false;
    }
    refused.push_back(refusedRows);
  }
  for (const TablePtr& table : tables)
    if (std::find(refused.begin(), refused.end(), table) != refused.end()) {
      done.refusedTables << table->TableName;
      done.tableRefusals << reasons[table.get()];
    }
  if (server.Commit()) return true;
  return server.ErrorCode() == Database::kConnectionLost ? cutShort(server, done) : alertServerError(server);
}

}  // namespace DatabaseCopy
