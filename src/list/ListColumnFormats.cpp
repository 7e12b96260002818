// ListColumnFormats: the prepared columns of a list row's formatting.
//
// A column is formatted by its format code and by the type of its field in
// the schema model; a column the model does not know (an SQL expression)
// keeps its text but for the codes that need no type.
#include "list/ListColumnFormats.h"

#include "db/QRXField.h"
#include "db/engine/RecordSet.h"
#include "db/engine/ValueText.h"
#include "list/ListNaming.h"
#include "list/ListQueries.h"
#include "records/ValueFormats.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace {

using Kind = ListColumnFormats::Kind;

bool is(const QString& code, const char* name) { return code.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

bool isOwnerCode(const QString& code) {
  return is(code, "RAW") || (code.startsWith(u'[') && code.endsWith(u']') && code.size() >= 2);
}

// The code without a surrounding "[" and "]".
QString bareCode(const QString& code) {
  return code.startsWith(u'[') && code.endsWith(u']') && code.size() >= 2 ? code.mid(1, code.size() - 2) : code;
}

bool zeroValue(const QString& text) { return Utilitaires::readNumber(text) == 0; }

// An amount is read as the engines write amounts (PostgreSQL's money as
// "$1,234.50", with its currency sign and groups), by the same reader that
// shows it; a text that is no amount is zero as any number is.
bool zeroAmount(const QString& text) {
  const std::optional<qint64> amount = ValueText::parseCurrency(text);
  return amount ? *amount == 0 : zeroValue(text);
}

// "CURRENCY" names the amount format itself, never a number pattern (as a
// pattern it holds no digit position and would be written as it stands).
bool isAmountCode(const QString& code) { return is(code, "CURRENCY"); }

// A column the schema model does not know.
Kind unknownFieldKind(const QString& code) {
  if (isAmountCode(code)) return Kind::LocaleAmount;
  if (is(code, "NOZERO")) return Kind::NoZero;
  if (is(code, "MONEY")) return Kind::MoneyNoZero;
  return Kind::Text;
}

// A column of a known field (owner codes are apart).
Kind knownFieldKind(const QRXField& field, const QString& code) {
  if (is(code, "COLOR") || is(code, "GRAW") || is(code, "PICT") || is(code, "SMALLPICT")) return Kind::Text;
  if (is(code, "MOVE")) return Kind::Move;
  if (isAmountCode(code) && field.IsaNumber()) return Kind::LocaleAmount;
  // Amounts without a code are shown as every window shows them.
  if (code.isEmpty() && QRXDatabaseModule::QRXHoldsAmounts(field)) return Kind::LocaleAmount;
  if (field.IsaCurrency()) return is(code, "NOZERO") || is(code, "MONEY") ? Kind::MoneyNoZero : Kind::CurrencyMask;
  if (field.IsaNumber()) {
    if (is(code, "CHECK")) return Kind::Text;
    if (is(code, "NOZERO")) return Kind::NoZero;
    if (is(code, "MONEY")) return Kind::MoneyNoZero;
    // An empty mask leaves the text as it stands.
    return code.isEmpty() ? Kind::Text : Kind::NumberMask;
  }
  if (field.IsaDate()) return Kind::Date;
  if (field.IsaTime()) return Kind::Time;
  if (field.IsaBlob()) return Kind::Blob;
  return Kind::Text;
}

}  // namespace

ListColumnFormats::ListColumnFormats(const QString& columnFields, const QString& formatCodes, const QString& tableName,
                                     const QString& modelTable, const QRXDatabasePtr& database, RecordSet& recordSet,
                                     qint64 first, qint64 last)
    : mColumnFields(columnFields),
      mFormatCodes(formatCodes),
      mTableName(tableName),
      mDatabase(database.get()),
      mFirst(first),
      mLast(last) {
  const QStringList columns = ListQueries::columnExpressions(columnFields);
  const QString comma = QStringLiteral(",");
  for (qint64 i = first; i <= last; ++i) {
    const qint64 col = i - first;
    Column column;
    // The column's field as the schema model names it: "table.field", the
    // table being the real one when the column names it by its alias.
    column.ref = columns.value(col);
    std::shared_ptr<QRXField> field;
    if (database && column.ref.contains(u'.')) {
      QString table = ListNaming::modelName(ListNaming::tablePart(column.ref));
      if (!database->TableExists(table)) table = modelTable;
      const QString name = ListNaming::modelName(ListNaming::fieldPart(column.ref));
      column.ref = table + u'.' + name;
      field = database->GetField(table, name);
    } else if (database) {
      field = database->GetField(modelTable, recordSet.IdxField(static_cast<int>(i)).Name());
      mRecordSet = &recordSet;
    }
    const QString code = Utilitaires::NthWord(formatCodes, comma, col + 1).trimmed();
    if (isOwnerCode(code)) {
      column.kind = Kind::Owner;
      column.code = bareCode(code);
    } else {
      column.kind = field ? knownFieldKind(*field, code) : unknownFieldKind(code);
      column.code = code;
    }
    mColumns.push_back(std::move(column));
  }
}

bool ListColumnFormats::preparedFor(const QString& columnFields, const QString& formatCodes, const QString& tableName,
                                    const QRXDatabase* database, const RecordSet& recordSet, qint64 first,
                                    qint64 last) const {
  return first == mFirst && last == mLast && database == mDatabase &&
         (mRecordSet == nullptr || mRecordSet == &recordSet) && columnFields == mColumnFields &&
         formatCodes == mFormatCodes && tableName == mTableName;
}

ListColumnFormats::Column ListColumnFormats::fieldShownAs(const QRXField& field, const QString& columnFields,
                                                          const QString& formatCodes, const QString& tableText) {
  const QStringList columns = ListQueries::columnExpressions(columnFields);
  QString code;
  for (qsizetype col = 0; col < columns.size(); ++col) {
    // "al.price" names the list's table by its alias.
    const QString ref = ListNaming::forceRealTable(tableText, ListNaming::word(columns.at(col), 1));
    const QString table = ListNaming::modelName(ListNaming::tablePart(ref));
    const QString name = ListNaming::modelName(ListNaming::fieldPart(ref));
    if (table.compare(field.TableName(), Qt::CaseInsensitive) != 0 ||
        name.compare(field.ColumnName, Qt::CaseInsensitive) != 0)
      continue;
    code = Utilitaires::NthWord(formatCodes, QStringLiteral(","), col + 1).trimmed();
    break;
  }
  if (isOwnerCode(code)) code.clear();
  return Column{field.TableFieldName(), code, knownFieldKind(field, code)};
}

QString ListColumnFormats::displayText(const Column& column, const QString& text) {
  switch (column.kind) {
    case Kind::Text:
    case Kind::Owner: return text;
    case Kind::Move: return QStringLiteral("≣");
    case Kind::NoZero: return zeroValue(text) ? QString() : text;
    // An amount as every other amount column shows it, nothing for zero.
    case Kind::MoneyNoZero: return zeroAmount(text) ? QString() : QRXDatabaseModule::QRXAmountText(text);
    case Kind::LocaleAmount: return QRXDatabaseModule::QRXAmountText(text);
    case Kind::CurrencyMask: return Utilitaires::formatNumber(Utilitaires::ToCurrency(text).toDouble(), column.code);
    case Kind::NumberMask: return QRXDatabaseModule::QRXFormatNumber(text, column.code);
    case Kind::Date: return QRXDatabaseModule::QRXFormatDate(text, column.code);
    case Kind::Time: return QRXDatabaseModule::QRXFormatTime(text, column.code);
    case Kind::Blob: return text.isEmpty() ? QString() : QStringLiteral("🎑");
  }
  return text;
}
