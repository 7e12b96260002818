// Naming rules of a record list's configuration (see ListNaming.h).
#include "list/ListNaming.h"

#include "db/structure/SchemaSupport.h"
#include "records/SQLText.h"
#include "util/Strings.h"

using qrxschema::sameName;

namespace ListNaming {
namespace {

using qrxschema::holdsQuotedName;
using qrxschema::splitOutsideQuotedNames;

// The table part of the alias form of a configured field text.
QString aliasTablePart(const QString& configured) { return tablePart(aliasFieldName(configured)); }

// Included, with both a son field and a row-tag field.
bool hasLinkFields(const LinkTexts& texts) {
  return isIncluded(texts) && !texts.son.isEmpty() && !texts.rowTag.isEmpty();
}

}  // namespace

// In "Order Details" od, with the quotes written, word 2 is od, because the blank inside the
// quotes splits nothing.
QString word(const QString& text, qint64 n) {
  if (!holdsQuotedName(text)) return Utilitaires::MotNumero(text, n);
  const QStringList words = splitOutsideQuotedNames(text, QLatin1Char(' '));
  // A number below 1 or past the last word gives the empty text, which the callers here read as
  // "no such word".
  return n >= 1 && n <= words.size() ? words.at(n - 1) : QString();
}

QString tablePart(const QString& reference) {
  if (!holdsQuotedName(reference)) return QRXDatabaseModule::ExtractTable(reference);
  const QStringList parts = splitOutsideQuotedNames(reference, QLatin1Char('.'));
  // A single part means there was no point, so the text names no table.
  return parts.size() > 1 ? parts.at(0) : QString();
}

QString fieldPart(const QString& reference) {
  if (!holdsQuotedName(reference)) return QRXDatabaseModule::ExtractField(reference);
  const QStringList parts = splitOutsideQuotedNames(reference, QLatin1Char('.'));
  // Parts after the second are dropped, in keeping with a field that ends at a second point.
  return parts.size() > 1 ? parts.at(1) : QString();
}

QString modelName(const QString& sqlName) { return qrxschema::unquoteIdentifier(sqlName); }

QString aliasTableName(const QString& tableText) {
  if (!holdsQuotedName(tableText)) return QRXDatabaseModule::ExtractAliasTableName(tableText);
  QString alias = word(tableText, 2);
  // For "Order Details" as od this moves from "as" to od; with nothing after "as", the next line
  // falls back to word 1.
  if (sameName(alias, QStringLiteral("as"))) alias = word(tableText, 3);
  return alias.isEmpty() ? word(tableText, 1) : alias;
}

QString realTableName(const QString& tableText) {
  const QString first = word(tableText, 1);
  // A first word whose table part is the alias itself would name the real
  // table through itself; it is kept as written.
  if (sameName(tablePart(first), aliasTableName(tableText))) return first;
  // Reached only when word 1's table part is not the alias, so forceRealTable cannot call back
  // into this function. Without the check above, the two would call each other with the same text
  // without end.
  return forceRealTable(tableText, first);
}

QString forceRealTable(const QString& tableText, const QString& reference) {
  const QString table = tablePart(reference);
  const QString field = fieldPart(reference);
  // This also ends the usual path from realTableName: a plain "Playlist" has no table part and
  // comes back as it is.
  if (table.isEmpty() || field.isEmpty()) return reference;
  // With "Playlist tPL", "tPL.Name" gives "Playlist.Name".
  if (sameName(table, aliasTableName(tableText))) return realTableName(tableText) + QLatin1Char('.') + field;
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
  // The alias forms are compared, not the real tables, so two aliases of one table count as two
  // tables.
  return hasLinkFields(texts) && sameName(aliasTablePart(texts.son), aliasTablePart(texts.rowTag));
}

bool isLinkedNN(const LinkTexts& texts) {
  if (!hasLinkFields(texts)) return false;
  const QString sonTable = aliasTablePart(texts.son);
  // A list on PlaylistTrack with son PlaylistTrack.PlaylistId and row tag Track.TrackId passes:
  // the son's table is the list's, the row tag's is not. The second test keeps this kind apart
  // from isLinked1N.
  return sameName(sonTable, aliasTableName(texts.tableText)) && !sameName(sonTable, aliasTablePart(texts.rowTag));
}

bool isLinkedN1N1(const LinkTexts& texts) {
  if (!hasLinkFields(texts)) return false;
  const QString rowTable = aliasTablePart(texts.rowTag);
  // The mirror of isLinkedNN, with son and row tag exchanged: a list on Track with row tag
  // Track.TrackId and son PlaylistTrack.PlaylistId. As the two tables must differ, at most one of
  // the three kinds holds, and none does when neither table is the list's.
  return sameName(rowTable, aliasTableName(texts.tableText)) && !sameName(rowTable, aliasTablePart(texts.son));
}

}  // namespace ListNaming
