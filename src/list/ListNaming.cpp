// Naming rules of a record list's configuration (see ListNaming.h).
#include "list/ListNaming.h"

#include "records/SQLText.h"
#include "util/Strings.h"

namespace ListNaming {
namespace {

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The table part of the alias form of a configured field text.
QString aliasTablePart(const QString& configured) {
  return QRXDatabaseModule::ExtractTable(aliasFieldName(configured));
}

// Included, with both a son field and a row-tag field.
bool hasLinkFields(const LinkTexts& texts) {
  return isIncluded(texts) && !texts.son.isEmpty() && !texts.rowTag.isEmpty();
}

}  // namespace

QString word(const QString& text, qint64 n) { return Utilitaires::MotNumero(text, n); }

QString aliasTableName(const QString& tableText) { return QRXDatabaseModule::ExtractAliasTableName(tableText); }

QString realTableName(const QString& tableText) {
  const QString first = word(tableText, 1);
  // A first word whose table part is the alias itself would name the real
  // table through itself; it is kept as written.
  if (same(QRXDatabaseModule::ExtractTable(first), aliasTableName(tableText))) return first;
  return forceRealTable(tableText, first);
}

QString forceRealTable(const QString& tableText, const QString& reference) {
  const QString table = QRXDatabaseModule::ExtractTable(reference);
  const QString field = QRXDatabaseModule::ExtractField(reference);
  if (table.isEmpty() || field.isEmpty()) return reference;
  if (same(table, aliasTableName(tableText))) return realTableName(tableText) + QLatin1Char('.') + field;
  return table + QLatin1Char('.') + field;
}

QString realFieldName(const QString& tableText, const QString& configured) {
  return forceRealTable(tableText, word(configured, 1));
}

QString aliasFieldName(const QString& configured) {
  const QString second = word(configured, 2);
  return second.isEmpty() ? word(configured, 1) : second;
}

bool isIncluded(const LinkTexts& texts) { return !texts.father.isEmpty(); }

bool isLinked1N(const LinkTexts& texts) {
  return hasLinkFields(texts) && same(aliasTablePart(texts.son), aliasTablePart(texts.rowTag));
}

bool isLinkedNN(const LinkTexts& texts) {
  if (!hasLinkFields(texts)) return false;
  const QString sonTable = aliasTablePart(texts.son);
  return same(sonTable, aliasTableName(texts.tableText)) && !same(sonTable, aliasTablePart(texts.rowTag));
}

bool isLinkedN1N1(const LinkTexts& texts) {
  if (!hasLinkFields(texts)) return false;
  const QString rowTable = aliasTablePart(texts.rowTag);
  return same(rowTable, aliasTableName(texts.tableText)) && !same(rowTable, aliasTablePart(texts.son));
}

}  // namespace ListNaming
