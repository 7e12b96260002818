// Links of the schema model declared by the application. After every load
// of a database's schema the database asks DefineLinks; the program answers
// through Hook_DefineApplicationLinks, naming links (DefineQRXLink with
// table.field texts) or turning every foreign-key clause of the model into
// a many-to-one link (DefineLinksFromForeignKeys).
//
// A large schema takes a while: the walk over the clauses lets the event
// loop run timers and repaints now and then (at most every 50 ms, never
// user input, which could change the model being walked).
#include "app/ForeignKeyClauses.h"
#include "app/QRXApplication.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "records/SQLText.h"
#include "util/Strings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringBuilder>

namespace {

struct FieldReference {
  QString table;
  QString field;
};

// "table.field": the first two pieces; a third is ignored.
FieldReference splitReference(const QString& reference) {
  const qsizetype dot = reference.indexOf(QLatin1Char('.'));
  if (dot < 0) return {reference, QString()};
  const qsizetype next = reference.indexOf(QLatin1Char('.'), dot + 1);
  return {reference.left(dot), reference.mid(dot + 1, next < 0 ? -1 : next - dot - 1)};
}

class YieldPoint {
public:
  YieldPoint() { mSince.start(); }
  void pass() {
    if (mSince.elapsed() < 50) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    mSince.restart();
  }

private:
  QElapsedTimer mSince;
};

}  // namespace

void QRXApplication::DefineLinks(QRXDatabase& database) { Hook_DefineApplicationLinks(database); }

void QRXApplication::DefineQRXLink(QRXDatabase* database, const QString& source, const QString& destination,
                                   QRXLinkTypes linkType, QRXLinkActions onUpdate, QRXLinkActions onDelete,
                                   const QString& linkName) {
  using qrxlinks::CleanLinkName;
  if (!database) return;
  const FieldReference from = splitReference(source);
  const FieldReference to = splitReference(destination);
  const QString sourceTable = CleanLinkName(from.table);
  const QString sourceField = CleanLinkName(from.field);
  const QString destinationTable = Utilitaires::SurroundingRemove(CleanLinkName(to.table), u'`', u'`');
  const QString destinationField = CleanLinkName(to.field);
  if (destinationTable.isEmpty() || destinationField.isEmpty()) return;
  const auto sourceModel = database->GetField(sourceTable, sourceField);
  if (!sourceModel) {
    Utilitaires::Alerte(kUnknownLinkField(), source, false);
    return;
  }
  const auto destinationModel = database->GetField(destinationTable, destinationField);
  if (!destinationModel) {
    Utilitaires::Alerte(kUnknownLinkField(), destination, false);
    return;
  }
  database->DefineQRXLink(sourceModel, destinationModel, linkType, onUpdate, onDelete, linkName);
}

void QRXApplication::DefineQRXLink(QRXDatabase* database, const QString& source, const QString& destination,
                                   QRXLinkTypes linkType, const QString& linkName) {
  if (!database) return;
  const FieldReference from = splitReference(source);
  const FieldReference to = splitReference(destination);
  const auto sourceModel = database->GetField(from.table, from.field);
  if (!sourceModel) {
    Utilitaires::Alerte(kUnknownLinkField(), source, false);
    return;
  }
  const auto destinationModel = database->GetField(to.table, to.field);
  if (!destinationModel) {
    Utilitaires::Alerte(kUnknownLinkField(), destination, false);
    return;
  }
  database->DefineQRXLink(sourceModel, destinationModel, linkType, linkName);
}

void QRXApplication::DefineLinksFromForeignKeys(QRXDatabase& database) {
  YieldPoint yield;
  for (const auto& table : database.GetListOfQRXTables()) {
    const QStringList& clauses = table->ForeignKeyDefinitionString;
    for (qsizetype j = 0; j < clauses.size(); ++j) {
      const qrxlinks::ForeignKeyClause clause = qrxlinks::ParseForeignKeyClause(clauses.at(j));
      // A key over several columns is valid schema, not an unknown name:
      // it gives no single-column link and nothing to report.
      if (qrxlinks::LinksOneColumn(clause)) {
        DefineQRXLink(&database, table->TableName % QLatin1Char('.') % clause.column,
                      clause.referencedTable % QLatin1Char('.') % clause.referencedColumn, NVersUn,
                      QRXDatabaseModule::ToQRXLinkAction(clause.updateAction),
                      QRXDatabaseModule::ToQRXLinkAction(clause.deleteAction), table->ForeignKeyNames.value(j));
      }
      yield.pass();
    }
    yield.pass();
  }
}
