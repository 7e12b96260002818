// The bound text field's display, read-back, save, search and drop rules.
#include "fields/TextFieldRules.h"

#include "db/FieldValueKinds.h"
#include "db/engine/FieldTypes.h"
#include "db/engine/ValueText.h"
#include "db/structure/SchemaSupport.h"
#include "list/ListQueries.h"
#include "platform/DragItems.h"
#include "platform/Services.h"
#include "records/Passwords.h"
#include "records/SQLText.h"
#include "records/ValueFormats.h"
#include "util/Dates.h"
#include "util/Numbers.h"

using qrxschema::sameName;

namespace TextFieldRules {

// Tests run from the narrowest kind to the widest: a time stamp is checked before a date, so a
// column that answers to both keeps its time of day. Only the amount branches ask for right
// alignment, and a decimal column with an explicit format skips them and ends at the last line.
Display displayText(const QRXField* field, const QString& value, const QString& format, int valueType) {
  if (field == nullptr) return {value};
  if (field->IsaTimeStamp())
    return {QRXDatabaseModule::QRXFormatDate(value, format.isEmpty() ? QStringLiteral("SQLTIME") : format)};
  if (field->IsaDate())
    return {QRXDatabaseModule::QRXFormatDate(value, format.isEmpty() ? QStringLiteral("DD/MM/YYYY") : format)};
  if (field->IsaCurrency()) {
    if (format.isEmpty()) return {QRXDatabaseModule::QRXAmountText(value), true};
    return {Utilitaires::ToFormat(Utilitaires::ToCurrency(value).toDouble(), format), true};
  }
  if (format.isEmpty() && QRXDatabaseModule::QRXHoldsAmounts(*field, valueType))
    return {QRXDatabaseModule::QRXAmountText(value), true};
  if (field->IsaNumber() && value.isEmpty()) return {value};
  if (format.isEmpty()) return {value};
  return {Utilitaires::ToFormat(Utilitaires::ToDouble(value), format)};
}

void saveValue(DatabaseRecord& record, const QRXField* field, const QString& fieldName, const QString& value,
               qint64 pageRowID) {
  // Only row id 0 skips the empty text. For a stored record, or for -1, it is written, which is
  // how a user clears a column.
  if (pageRowID == 0 && value.isEmpty()) return;
  // An empty text for a binary column takes the other branch and is written as text, not as a blob
  // of no bytes.
  if (field != nullptr && field->IsaBlob() && !field->IsaString() && !value.isEmpty())
    record.BlobColumn(fieldName, value.toUtf8());
  else
    record.Column(fieldName, value);
}

void saveUntyped(DatabaseRecord& record, const QString& fieldName, const QString& text, const QString& shown,
                 const QVariant& loaded, qint64 pageRowID) {
  if (text.isEmpty()) {
    saveValue(record, nullptr, fieldName, text, pageRowID);
    return;
  }
  // The comparison with shown protects the stored kind: a loaded text "42" left untouched is
  // written back as text, whereas fromUntypedText would turn it into an integer.
  const QVariant value = text == shown && !loaded.isNull() ? loaded : ValueText::fromUntypedText(text);
  // Kinds are matched exactly, so a loaded value keeps its kind only as qint64, double or
  // QByteArray; whatever else it holds is written as text.
  const QMetaType kind = value.metaType();
  if (kind == QMetaType::fromType<qint64>())
    record.Int64Column(fieldName, value.toLongLong());
  else if (kind == QMetaType::fromType<double>())
    record.DoubleColumn(fieldName, value.toDouble());
  else if (kind == QMetaType::fromType<QByteArray>())
    record.BlobColumn(fieldName, value.toByteArray());
  else
    record.Column(fieldName, value.toString());
}

bool takesTypedValue(const QRXField& field) {
  return field.IsaNumber() || field.IsaBoolean() || field.IsaDate() || field.IsaTime();
}

NumberToSave typedToSave(const QRXField& field, const QString& shown, const QString& displayed, const QString& given) {
  using Outcome = NumberToSave::Outcome;
  // Untouched text is not read back, since the display may have dropped digits: 1234.567 shown as
  // "1,234.57" must still save 1234.567, which only given holds.
  if (shown == displayed) {
    // The value given is the database's own text (or the program's): read
    // without the user's locale, an amount with its currency sign.
    if (given.trimmed().isEmpty()) return {Outcome::Write, QString()};
    QString stored = given;
    if (field.IsaCurrency())
      if (const std::optional<qint64> amount = ValueText::parseCurrency(given))
        stored = ValueText::fromCurrency(*amount);
    // This is a local copy, so lifting its limits below affects the untouched value alone; typed
    // text is read further down from the field itself.
    TypedValues::Column column = QRXDatabaseModule::QRXTypedColumn(field);
    // The stored value is written back as the database holds it.
    column.scale = -1;
    column.precision = 0;
    const TypedValues::Reading read = TypedValues::read(stored, column, QLocale::c());
    // An unreadable stored value gives Keep rather than Refuse, so a field nobody touched cannot
    // block the save of the whole page.
    return read.isValue() ? NumberToSave{Outcome::Write, read.value} : NumberToSave{Outcome::Keep, QString()};
  }
  const TypedValues::Reading read = QRXDatabaseModule::QRXReadTypedValue(field, shown);
  if (read.isRefused()) return {Outcome::Refuse, QString(), false, read.refusal};
  // An emptied field also leaves here as Write, with an empty value that saveTyped then handles
  // apart from real values.
  return {Outcome::Write, read.value, read.rounded};
}

void saveTyped(DatabaseRecord& record, const QRXField& field, const QString& fieldName, const NumberToSave& typed,
               qint64 pageRowID) {
  if (typed.outcome != NumberToSave::Outcome::Write) return;
  if (typed.value.isEmpty()) {
    // Leaving the column out of a new record lets the database apply its own default, which an
    // explicit NULL would override.
    if (pageRowID == 0) return;
    // The time stamp is tested before the date so that its NULL carries the right type. Numbers
    // and Booleans fall to kNone and go through saveValue as an empty text.
    const int type = field.IsaTime()        ? FieldTypes::kTime
                     : field.IsaTimeStamp() ? FieldTypes::kTimestamp
                     : field.IsaDate()      ? FieldTypes::kDate
                                            : FieldTypes::kNone;
    if (type == FieldTypes::kNone)
      saveValue(record, &field, fieldName, QString(), pageRowID);
    else
      record.NullColumn(fieldName, type);
  } else if (field.IsaBoolean()) {
    // Relies on the reader's form for true being exactly "1"; any other non-empty value is written
    // as false.
    record.BooleanColumn(fieldName, typed.value == QLatin1String("1"));
  } else if (field.IsaInteger()) {
    // Integers are taken before the general number branch because a double holds whole numbers
    // exactly only up to 2^53: 9007199254740993 would become 9007199254740992.
    record.Int64Column(fieldName, typed.value.toLongLong());
  } else if (field.IsaCurrency()) {
    record.CurrencyColumn(fieldName, ValueText::toCurrency(typed.value));
  } else if (qrxschema::holdsExactDecimals(field)) {
    // Digit for digit, never through a double: a wide decimal keeps them.
    record.setColumn(fieldName, FieldTypes::kDecimal, typed.value);
  } else if (field.IsaNumber()) {
    record.DoubleColumn(fieldName, typed.value.toDouble());
  } else if (field.IsaDate()) {
    // In the column's form, as the text the database layer writes.
    record.setColumn(fieldName, field.IsaTimeStamp() ? FieldTypes::kTimestamp : FieldTypes::kDate, typed.value);
  } else {
    // Times end up here, written as the text the reader produced.
    record.Column(fieldName, typed.value);
  }
}

SearchQuery searchQuery(const QString& table, const QString& field, const QString& primaryKey,
                        const QString& displayColumns, const QString& searchColumns, bool contains,
                        const QString& typed, int engine) {
  // Both sides of the match are upper-cased, here and by upper() in the statement. Typing "dup"
  // gives "DUP%", or "%DUP%" with contains; an empty text gives a pattern that matches every
  // non-null value.
  const QString pattern = (contains ? QStringLiteral("%") : QString()) +
                          QRXDatabaseModule::SQLLikePattern(typed.toUpper(), QRXDatabaseModule::LikeWildcards::Kept,
                                                            engine) +
                          QLatin1Char('%');
  const QString column = table + QLatin1Char('.') + field;
  SearchQuery query;
  query.sql = QStringLiteral("select ") + table + QLatin1Char('.') + primaryKey + QLatin1Char(',') + column;
  if (!displayColumns.isEmpty()) query.sql += QLatin1Char(',') + displayColumns;
  // Names cannot be bound as parameters, so table, key and column names are pasted in as given and
  // must already be in SQL form.
  query.sql += QStringLiteral(" from ") + table + QStringLiteral(" where upper(") + column + QStringLiteral(") LIKE ?");
  query.parameters << pattern;
  if (!searchColumns.isEmpty()) {
    // Each extra column adds one "?" and one copy of the pattern, and the two must stay in step.
    // The split keeps blank pieces, so the list must hold no empty name.
    for (const QString& extra : searchColumns.split(QLatin1Char(','))) {
      query.sql += QStringLiteral(" or upper(") + extra + QStringLiteral(") LIKE ?");
      query.parameters << pattern;
    }
  }
  query.sql += QStringLiteral(" order by ") + column + QStringLiteral(" limit 100");
  return query;
}

QString linkColumn(const QString& joinClause, const QString& linkedTable, const QString& linkedKey) {
  const ListQueries::Joins read = ListQueries::joins(joinClause);
  if (!read.begins || read.joins.size() != 1) return {};
  const ListQueries::Join& join = read.joins.front();
  if (join.usingColumn) return join.usingColumn->column;
  if (!join.equality) return {};
  // The condition may name the linked table by the alias it is joined under.
  const QString linkedName = !join.alias.isEmpty() && sameName(join.table, linkedTable) ? join.alias : linkedTable;
  // An unqualified column with the key's name counts as the key, whichever table it belongs to.
  const auto isKey = [&](const ListQueries::JoinColumn& side) {
    return sameName(side.column, linkedKey) && (side.table.isEmpty() || sameName(side.table, linkedName));
  };
  const auto& [left, right] = *join.equality;
  // Exactly one side may be the key. For "Employee.ReportsTo=Employee.EmployeeId" only the right
  // side is, so ReportsTo is returned; with "id=id" both sides match and no column can be chosen.
  if (isKey(left) && !isKey(right)) return right.column;
  if (isKey(right) && !isKey(left)) return left.column;
  return {};
}

std::optional<LinkChain> linkChain(const QString& joinClause, const QString& pageTable) {
  const std::vector<ListQueries::Join> joins = ListQueries::joins(joinClause).joins;
  if (joins.size() < 2) return std::nullopt;
  const ListQueries::Join& last = joins.back();
  if (!sameName(last.table, pageTable)) return std::nullopt;
  LinkChain chain;
  // Cutting at the start of the last join keeps the earlier ones as written, ready for reuse in a
  // query that does not join the page's table.
  chain.joins = joinClause.left(last.start);
  if (last.usingColumn) {
    chain.pageColumn = last.usingColumn->column;
    chain.otherColumn = last.usingColumn->written;
    return chain;
  }
  if (!last.equality) return std::nullopt;
  // One side on the page's table, the other elsewhere.
  const auto& [first, second] = *last.equality;
  const bool firstOnPage = sameName(first.table, last.name());
  const bool secondOnPage = sameName(second.table, last.name());
  // Both sides on the page's table, or neither, leave nothing to link through.
  if (firstOnPage == secondOnPage) return std::nullopt;
  // For "Album.AlbumId=Track.AlbumId" on the Track page, the second side is the page's: pageColumn
  // is "AlbumId" and otherColumn "Album.AlbumId", kept qualified because it is used among the
  // other joins.
  chain.pageColumn = firstOnPage ? first.column : second.column;
  chain.otherColumn = firstOnPage ? second.written : first.written;
  return chain;
}

QString resultCaption(const QStringList& columns) {
  if (columns.isEmpty()) return {};
  QString caption = columns.first();
  for (qsizetype i = 1; i < columns.size(); ++i) caption += QStringLiteral(" -") + columns.at(i);
  return caption;
}

std::vector<DragItem> readDragItems(const QMimeData& data) {
  std::vector<DragItem> records;
  const std::optional<platform::DragItems> items = platform::readDragItems(data);
  if (!items) return records;
  for (const platform::DragItem& item : *items) {
    DragItem record;
    // Absent parts must stay null rather than empty: acceptsDrag and droppedRowID both test isNull
    // to tell them apart.
    if (item.has("TABL")) record.table = QString::fromUtf8(item.value("TABL"));
    if (item.has("NBDR")) record.count = QString::fromUtf8(item.value("NBDR"));
    if (item.has("ROID")) record.rowID = QString::fromUtf8(item.value("ROID"));
    records.push_back(record);
  }
  return records;
}

bool acceptsDrag(const std::vector<DragItem>& items, const QString& fieldTable, const QString& joinClause,
                 bool noDataDrop, bool readOnly) {
  if (joinClause.isEmpty() || noDataDrop || readOnly) return false;
  bool single = false;
  bool sameTable = false;
  for (const DragItem& item : items) {
    // The two conditions gather over the whole drag, so one item may supply the count and another
    // the table. An empty list meets neither and is refused.
    single = single || item.count.trimmed() == QLatin1String("1");
    // Without the null test, an item with no table would match a field whose table name is empty,
    // as Qt compares null and empty texts as equal.
    sameTable = sameTable || (!item.table.isNull() && item.table.compare(fieldTable, Qt::CaseInsensitive) == 0);
  }
  return single && sameTable;
}

qint64 droppedRowID(const std::vector<DragItem>& items) {
  qint64 rowID = -1;
  for (const DragItem& item : items) {
    if (item.rowID.isNull()) continue;
    bool ok = false;
    const double number = item.rowID.trimmed().toDouble(&ok);
    // Reading through a double accepts "12.0" as 12. An unreadable id gives 0, not -1, and still
    // replaces the id of an earlier item.
    rowID = ok ? qint64(number) : 0;
  }
  return rowID;
}

bool isPasswordColumn(const QString& table, const QString& field) {
  const auto is = [](const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; };
  // Table and column must match as a pair; "user_password" in another table is an ordinary column.
  return (is(table, "__users") && is(field, "user_password")) || (is(table, "__groups") && is(field, "group_password"));
}

void savePassword(DatabaseRecord& record, const QString& fieldName, const QString& typed, bool typedSinceLoad) {
  // The text is not trimmed, so blanks alone count as a typed password and are hashed.
  if (!typedSinceLoad || typed.isEmpty()) return;
  const QString hash = Passwords::HashPassword(typed);
  // Writing an empty hash would overwrite the stored password, so the column is left out of the
  // record instead.
  if (!hash.isEmpty()) record.Column(fieldName, hash);
}

}  // namespace TextFieldRules
