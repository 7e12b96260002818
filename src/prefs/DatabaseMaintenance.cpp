// The maintenance commands of the administration panel on database 1 (see
// DatabaseMaintenance.h).
#include "prefs/DatabaseMaintenance.h"

#include "appbase/Alerts.h"
#include "appbase/Thermo.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"
#include "util/Strings.h"

namespace DatabaseMaintenance {
namespace {

using QRXDatabaseModule::dbMySQL;
using QRXDatabaseModule::dbPostgreSQL;
using QRXDatabaseModule::dbSQLite;

constexpr qint64 kMainDatabase = 1;

// One statement on its own, then its error, if any, shown.
bool run(QRXDatabase& database, const QString& sql) {
  const bool sent = database.SQLExecute(sql);
  QRXDatabaseModule::QRXShowLastError(kMainDatabase);
  return sent;
}

// The tables the administrator picks among every table of database 1's
// model (administration tables included), in list order; empty after
// Cancel or an empty choice.
QStringList chooseTables(const QString& prompt) {
  const QString answer = Utilitaires::SelectFromList(
      prompt, QString(), QRXDatabaseModule::QRXGetListOfAdminTablesNames(kMainDatabase), true, false);
  if (answer.isEmpty()) return {};
  return Utilitaires::ToListOfStrings(answer, QStringLiteral("|"));
}

// The table of the model a chosen name stands for; none for a name the
// model does not hold, which then gets no statement.
std::shared_ptr<QRXTable> modelTable(const QString& name) {
  return QRXDatabaseModule::QRXGetTable(kMainDatabase, name);
}

void doneBox() { Utilitaires::ShowMsg(nullptr, kDone(), QString()); }
void alert(const QString& message) { Utilitaires::Alerte(message, QString(), false); }

QString catalogueName(const QRXTable& table) {
  return table.mCatalogueName.isEmpty() ? table.TableName : table.mCatalogueName;
}
QString catalogueName(const QRXField& field) {
  return field.mCatalogueName.isEmpty() ? field.ColumnName : field.mCatalogueName;
}

// A PostgreSQL name between double quotes whatever it holds.
QString alwaysQuoted(const QString& name) {
  QString inner = name;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Runs work on each chosen table behind a progress window; Stop ends the
// walk after the table at work.
template <class Work>
void walkTables(const QStringList& names, const QString& title, const QString& stepPrefix, Work work) {
  Thermo thermo(title, static_cast<double>(names.size()), false);
  for (const QString& name : names) {
    thermo.SetMessage(stepPrefix + name);
    thermo.Increment(1);
    if (std::shared_ptr<QRXTable> table = modelTable(name)) work(*table);
    if (Utilitaires::gUserCanceled) break;
  }
  thermo.close();
}

// ------------------------------------------------------------ clean-up

void cleanupTable(QRXDatabase& database, const QRXTable& table) {
  const QString t = table.SQLName();
  for (const std::shared_ptr<QRXField>& field : table.Fields) {
    if (!field || !(field->IsaInteger() || field->IsaFloat())) continue;
    const QString f = field->SQLName();
    run(database, QStringLiteral("UPDATE %1 SET %2=NULL WHERE %2=''").arg(t, f));
    if (field->IsaFloat()) {
      // Every comma of the value, in one statement for the whole column.
      run(database, QStringLiteral("UPDATE %1 SET %2=REPLACE(%2, ',', '.') WHERE %2 LIKE '%,%'").arg(t, f));
      continue;
    }
    RecordSetPtr rows = database.SQLSelect(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2 LIKE '%,%' OR %2 LIKE '%.%'").arg(t, f));
    if (!rows) {
      QRXDatabaseModule::QRXShowLastError(kMainDatabase);
      continue;
    }
    rows->MoveFirst();
    const qint64 count = rows->IsEOF() ? 0 : rows->IdxField(1).IntegerValue();
    if (count > 0) {
      QString message = kIntegerWithSeparators();
      message.replace(QStringLiteral("[1]"), table.TableName + QLatin1Char('.') + field->ColumnName);
      message.replace(QStringLiteral("[2]"), QString::number(count));
      alert(message);
    }
  }
}

// ---------------------------------------------------------- lower-casing

void lowercaseTable(QRXDatabase& database, const QRXTable& table) {
  const QString oldName = catalogueName(table);
  const QString newName = LowercaseName(oldName);
  // After a rename the columns are reached under the table's new name.
  QString tableRef = table.SQLName();
  if (newName != oldName) {
    const QString newRef = qrxschema::quoteIdentifier(dbPostgreSQL, newName);
    if (run(database, QStringLiteral("ALTER TABLE ") + alwaysQuoted(oldName) + QStringLiteral(" RENAME TO ") + newRef))
      tableRef = newRef;
  }
  for (const std::shared_ptr<QRXField>& field : table.Fields) {
    if (!field) continue;
    const QString oldColumn = catalogueName(*field);
    const QString newColumn = LowercaseName(oldColumn);
    if (newColumn == oldColumn) continue;
    run(database, QStringLiteral("ALTER TABLE ") + tableRef + QStringLiteral(" RENAME COLUMN ") +
                      alwaysQuoted(oldColumn) + QStringLiteral(" TO ") +
                      qrxschema::quoteIdentifier(dbPostgreSQL, newColumn));
  }
}

}  // namespace

QString LowercaseName(const QString& name) { return Utilitaires::ReplaceDiacritics(name.toLower()); }

void Vacuum() {
  if (!QRXDatabaseModule::QRXIsCurrentUserAdmin()) return;
  QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(kMainDatabase);
  switch (database ? database->Engine() : 0) {
    case dbSQLite: run(*database, QStringLiteral("VACUUM")); break;
    case dbPostgreSQL: {
      const QStringList names = chooseTables(kSelectTablesToVacuum());
      if (names.isEmpty()) break;
      const bool full = Utilitaires::Confirmer(kFullVacuum(), QString());
      const QString verb = full ? QStringLiteral("VACUUM FULL ANALYZE ") : QStringLiteral("VACUUM ANALYZE ");
      for (const QString& name : names)
        if (std::shared_ptr<QRXTable> table = modelTable(name)) run(*database, verb + table->SQLName());
      break;
    }
    case dbMySQL: alert(kVacuumNotNeededOnMySQL()); break;
    default: alert(kVacuumEngineNotSupported()); break;
  }
  alert(kDone());
}

void Reindex() {
  if (!QRXDatabaseModule::QRXIsCurrentUserAdmin()) return;
  const QStringList names = chooseTables(kSelectTablesToReindex());
  QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(kMainDatabase);
  if (database) {
    // PostgreSQL wants the object's kind; SQLite takes the bare name, and
    // other engines answer with their own error for each table.
    const QString verb = database->Engine() == dbPostgreSQL ? QStringLiteral("REINDEX TABLE ")
                                                            : QStringLiteral("REINDEX ");
    for (const QString& name : names)
      if (std::shared_ptr<QRXTable> table = modelTable(name)) run(*database, verb + table->SQLName());
  }
  doneBox();
}

void CleanupSQLite() {
  if (!QRXDatabaseModule::QRXIsCurrentUserAdmin()) return;
  if (!Utilitaires::Confirmer(kCleanupQuestion(), QString())) return;
  QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(kMainDatabase);
  if (!database || database->Engine() != dbSQLite) {
    alert(kCleanupOnlySQLite());
    return;
  }
  const QStringList names = chooseTables(kSelectTablesToCleanup());
  if (!names.isEmpty())
    walkTables(names, kCleaningUpTables(), kCleaningUp(),
               [&](const QRXTable& table) { cleanupTable(*database, table); });
  doneBox();
}

void LowercasePostgresqlSchema() {
  if (!QRXDatabaseModule::QRXIsCurrentUserAdmin()) return;
  QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(kMainDatabase);
  if (!database || database->Engine() != dbPostgreSQL) {
    alert(kLowercaseOnlyPostgres());
    return;
  }
  const QStringList names = chooseTables(kSelectTablesToLowercase());
  if (names.isEmpty()) return;
  walkTables(names, kLoweringCaseOfTablesAndFields(), kLoweringCaseOfTable(),
             [&](const QRXTable& table) { lowercaseTable(*database, table); });
  doneBox();
}

}  // namespace DatabaseMaintenance
