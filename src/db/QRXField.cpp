// The field of the schema model: naming rules, type predicates, the SQL
// type text per engine, row counts by value, and the field's lists of links
// and indexes.
#include "db/QRXField.h"

#include "db/QRXDatabase.h"
#include "db/QRXIndex.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"

QRXField::QRXField(const std::shared_ptr<QRXTable>& table, const QString& name) {
  if (!table) return;
  // The parent is held weakly, so a field does not keep its table alive. That is why the methods
  // below lock mParent and test the result.
  mParent = table;
  ColumnName = name;
  mCatalogueName = name;
}

QRXField::QRXField(const std::shared_ptr<QRXTable>& table, const QString& name, qint64 type, bool isPrimary,
                   bool notNull, qint64 length)
    : QRXField(table, name) {
  // The test is needed again: a return in the delegated constructor ends only that constructor,
  // and this body still runs.
  if (!table) return;
  FieldType = type;
  IsPrimary = isPrimary;
  NotNull = notNull;
  Length = length;
}

// ------------------------------------------------------------ type predicates

bool QRXField::IsaDate() const { return FieldType == 8 || FieldType == 10; }
bool QRXField::IsaTime() const { return FieldType == 9; }
// Code 10 satisfies IsaDate as well, so a caller that must tell a timestamp from a plain date has
// to ask this one too.
bool QRXField::IsaTimeStamp() const { return FieldType == 10; }
bool QRXField::IsaBoolean() const { return FieldType == 12; }
bool QRXField::IsaCurrency() const { return FieldType == 11; }
bool QRXField::IsaInteger() const { return FieldType == 1 || FieldType == 2 || FieldType == 3 || FieldType == 19; }
bool QRXField::IsaFloat() const { return FieldType == 6 || FieldType == 7 || FieldType == 13; }
// Currency is neither a float nor an integer by the predicates above, so it is added here by name.
bool QRXField::IsaNumber() const { return IsaFloat() || IsaInteger() || IsaCurrency(); }
bool QRXField::IsaString() const { return FieldType == 4 || FieldType == 5 || FieldType == 15 || FieldType == 18; }
// Code 15 is both a string and a blob, so the order in which a caller asks the two predicates
// decides how it is treated.
bool QRXField::IsaBlob() const { return FieldType == 14 || FieldType == 15 || FieldType == 16 || FieldType == 17; }

// ------------------------------------------------------------ names

QString QRXField::TableName() const {
  auto table = mParent.lock();
  return table ? table->TableName : QString();
}

QString QRXField::TableFieldName() const {
  // The result is empty both when no table was ever set and when the table has since been
  // destroyed.
  auto table = mParent.lock();
  if (!table) return QString();
  return table->TableName + QLatin1Char('.') + ColumnName;
}

QString QRXField::SQLName() const {
  auto table = mParent.lock();
  QRXDatabase* db = table ? table->mParent : nullptr;
  // A default-constructed field has no catalogue name until one is set, so ColumnName stands in
  // for it. Engine code 0 is passed when no database can be reached.
  return mQuotedName.of(db ? db->Engine() : 0, mCatalogueName.isEmpty() ? ColumnName : mCatalogueName);
}

// ------------------------------------------------------------ SQL type text

QString QRXField::FieldStringType(qint64 engine) const {
  // Only engine code 0 needs the parent chain. With any other code a field without a table can
  // still give its type text.
  if (engine == 0) {
    auto table = mParent.lock();
    if (!table || !table->mParent) qrxschema::throwNilObject("QRXField.FieldStringType: field without database");
    engine = table->mParent->Engine();
  }
  return StringTypeFor(engine, FieldType, Length, IsPrimary);
}

// The same code gives different text by engine, length and key: type 5 with length 40 is
// VARCHAR(40) on SQLite, with length 0 it is TEXT; type 2 on PostgreSQL is SERIAL for a primary
// key and INT4 otherwise.
QString QRXField::StringTypeFor(qint64 engine, qint64 type, qint64 length, bool isPrimary) {
  const QString n = QString::number(length);
  if (engine == 5) {  // SQLite
    switch (type) {
      case 0: return QStringLiteral("NULL");
      case 1:
      case 2:
      case 3:
      case 19: return QStringLiteral("INTEGER");
      case 4: return QStringLiteral("CHAR(") + n + QLatin1Char(')');
      case 5: return length > 0 ? QStringLiteral("VARCHAR(") + n + QLatin1Char(')') : QStringLiteral("TEXT");
      case 6:
      case 7:
      case 13: return QStringLiteral("REAL");
      // Dates and timestamps share one text here, so the two codes cannot be told apart again from
      // the SQLite type.
      case 8:
      case 10: return QStringLiteral("DATE");
      case 9: return QStringLiteral("TIME");
      case 11: return QStringLiteral("CURRENCY");
      case 12: return QStringLiteral("BOOLEAN");
      case 14:
      case 15:
      case 16:
      case 17:
      case 18: return QStringLiteral("BLOB");
      default: return QString();
    }
  }
  if (engine == 6 || engine == 2) {  // PostgreSQL, MySQL
    const bool pg = engine == 6;
    switch (type) {
      case 0: return QStringLiteral("VOID");
      case 1: return pg ? QStringLiteral("BYTE") : QStringLiteral("TINYINT");
      // The serial types make PostgreSQL number the rows itself, which is why only a primary key
      // gets them. MySQL's text ignores isPrimary.
      case 2: return pg ? (isPrimary ? QStringLiteral("SERIAL") : QStringLiteral("INT4")) : QStringLiteral("INT");
      case 3:
      case 19:
        return pg ? (isPrimary ? QStringLiteral("BIGSERIAL") : QStringLiteral("INT8")) : QStringLiteral("BIGINT");
      case 4: return QStringLiteral("CHAR(") + n + QLatin1Char(')');
      // Without a positive length the brackets must go, as VARCHAR(0) would not mean an unlimited
      // text.
      case 5: return length > 0 ? QStringLiteral("VARCHAR(") + n + QLatin1Char(')') : QStringLiteral("VARCHAR");
      case 6: return pg ? QStringLiteral("FLOAT4") : QStringLiteral("FLOAT");
      case 7: return pg ? QStringLiteral("FLOAT8") : QStringLiteral("DOUBLE");
      case 8: return QStringLiteral("DATE");
      case 9: return QStringLiteral("TIME");
      case 10: return QStringLiteral("TIMESTAMP");
      case 11: return QStringLiteral("MONEY");
      case 12: return QStringLiteral("BOOLEAN");
      case 13: return QStringLiteral("DECIMAL");
      case 14:
      case 16:
      case 17: return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
      // Codes 15 and 18 are text on these two engines but BLOB on SQLite.
      case 15:
      case 18: return QStringLiteral("TEXT");
      default: return QStringLiteral("???");
    }
  }
  // Engines without a vocabulary of their own get short codes.
  switch (type) {
    case 0: return QString(QChar(0x00D8));  // Ø
    case 1: return QStringLiteral("By");
    case 2: return QStringLiteral("sI");
    case 3: return QStringLiteral("I");
    // Only code 4 carries its length here: a length of 20 gives "C20", while code 5 is "T"
    // whatever its length.
    case 4: return QStringLiteral("C") + n;
    case 5: return QStringLiteral("T");
    case 6: return QStringLiteral("Fl");
    case 7: return QStringLiteral("Do");
    case 8: return QStringLiteral("Dt");
    case 9: return QStringLiteral("Ti");
    case 11: return QStringLiteral("Mo");
    case 12: return QStringLiteral("Bo");
    case 19: return QStringLiteral("I64");
    // Codes without letters of their own come out as digits, so a timestamp reads "10".
    default: return QString::number(type);
  }
}

// ------------------------------------------------------------ rows by value

qint64 QRXField::CountRecords(const QString& value) {
  auto table = mParent.lock();
  if (!table || !table->mParent) qrxschema::throwNilObject("QRXField.CountRecords: field without database");
  const QString t = table->SQLName();
  // Both names go through SQLName and the value through sqlLiteral, so names that need quoting and
  // values with quotes in them still form one valid condition. The column is qualified with its
  // table.
  const QString sql = QStringLiteral("select count(*) from ") + t + QStringLiteral(" where ") + t + QLatin1Char('.') +
                      SQLName() + QStringLiteral("=") + qrxschema::sqlLiteral(value);
  // The last argument is the answer when the query yields no number, so a count of 0 does not
  // prove that the query ran.
  return qrxschema::selectInteger(*table->mParent, sql, 0);
}

RecordSetPtr QRXField::RecordSetOfRecords(const QString& value, const QString& columns) {
  auto table = mParent.lock();
  // A field without table or database raises the error before any SQL is built; a failed query, in
  // contrast, comes back as a null record set.
  if (!table || !table->mParent) qrxschema::throwNilObject("QRXField.RecordSetOfRecords: field without database");
  const QString t = table->SQLName();
  // The select list is the program's own text, never a user's.
  const QString sql = QStringLiteral("select ") + (columns.isEmpty() ? QStringLiteral("*") : columns) +
                      QStringLiteral(" from ") + t + QStringLiteral(" where ") + t + QLatin1Char('.') + SQLName() +
                      QStringLiteral("=") + qrxschema::sqlLiteral(value);
  return table->mParent->SQLSelect(sql, false);
}

// ------------------------------------------------------------ links

void QRXField::AddLink(const std::shared_ptr<QRXLink>& link) {
  if (!link) return;
  // Links are compared as objects, not by their ends, so a link and its reverse both enter. The
  // test matters when a link joins a field to itself: the database then adds each object twice to
  // the same field.
  for (const auto& l : Links)
    if (l == link) return;
  Links.push_back(link);
}

// Reverses count too. After a UnVersN link is declared, both of its fields hold that link and its
// NVersUn reverse, so both kinds answer true on either field. The direction shows only in the
// destination lists.
bool QRXField::hasLinkOfKind(qint64 kind) const {
  for (const auto& l : Links)
    if (l->mLinkType == kind) return true;
  return false;
}

bool QRXField::HasUnVersUnLinks() const { return hasLinkOfKind(UnVersUn); }
bool QRXField::HasUnVersNLinks() const { return hasLinkOfKind(UnVersN); }
bool QRXField::HasNVersUnLinks() const { return hasLinkOfKind(NVersUn); }
bool QRXField::HasNVersNLinks() const { return hasLinkOfKind(NVersN); }

// The far ends of this field's own links: a link that ends at this field
// (its destination is this table.field) is a reverse and is left out.
std::vector<std::shared_ptr<QRXField>> QRXField::destinationFieldsOfKind(qint64 kind) const {
  std::vector<std::shared_ptr<QRXField>> result;
  // Take an NVersUn link from Orders.CustomerId to Customers.Id. On Orders.CustomerId the NVersUn
  // list gives Customers.Id, and the UnVersN list is empty, because the reverse ends at the field
  // itself. On Customers.Id it is the other way round.
  const QString self = TableFieldName();
  for (const auto& l : Links) {
    if (l->mLinkType != kind || qrxschema::sameName(l->mDestinationTableField, self)) continue;
    // Links hold their fields weakly; an end that no longer exists is left out instead of returned
    // as null.
    if (auto dest = l->mDestinationField.lock()) result.push_back(dest);
  }
  return result;
}

std::vector<std::shared_ptr<QRXField>> QRXField::GetUnVersUnDestinationFields() const {
  return destinationFieldsOfKind(UnVersUn);
}
std::vector<std::shared_ptr<QRXField>> QRXField::GetUnVersNDestinationFields() const {
  return destinationFieldsOfKind(UnVersN);
}
std::vector<std::shared_ptr<QRXField>> QRXField::GetNVersUnDestinationFields() const {
  return destinationFieldsOfKind(NVersUn);
}
std::vector<std::shared_ptr<QRXField>> QRXField::GetNVersNDestinationFields() const {
  return destinationFieldsOfKind(NVersN);
}

// ------------------------------------------------------------ indexes

void QRXField::AddIndex(const std::shared_ptr<QRXIndex>& index) {
  // The first index of a name stays; a later one whose name differs only in case is ignored.
  if (!index || IndexExists(index->IndexName)) return;
  Indexes.push_back(index);
}

// True only when the column's sole index is unique. A unique index beside a second index gives
// false.
bool QRXField::HasUniqueIndex() const { return Indexes.size() == 1 && Indexes.front()->UniqueIndex; }

bool QRXField::IndexExists(const QString& name) const {
  for (const auto& i : Indexes)
    if (qrxschema::sameName(i->IndexName, name)) return true;
  return false;
}

void QRXField::RemoveIndex(const QString& name) {
  for (auto it = Indexes.rbegin(); it != Indexes.rend(); ++it) {
    if (qrxschema::sameName((*it)->IndexName, name)) {
      // The base of a reverse iterator points one element further on, so it is advanced first to
      // make erase hit the matched index. The erase invalidates the iterators, hence the return at
      // once; AddIndex admits a name only once, so no other match is left behind.
      Indexes.erase(std::next(it).base());
      return;
    }
  }
}
