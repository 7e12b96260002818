// One column of one table of the schema model. The table's field loader
// fills it (name, column-type code, key and null flags, length, default,
// auto-increment); links and indexes that involve the column register
// themselves on it. The rest of the framework asks the field instead of the
// engine's catalogue: type predicates, the SQL type text per engine, the
// table.field reference, and counts of rows holding a value.
#pragma once

#include "db/engine/RecordSet.h"
#include "db/structure/SchemaSupport.h"

#include <QString>
#include <memory>
#include <vector>

class QRXTable;
class QRXLink;
class QRXIndex;

class QRXField : public std::enable_shared_from_this<QRXField> {
public:
  QRXField() = default;
  // Both forms do nothing without a table: the field keeps its defaults.
  // The name is kept as the engine spells it, blanks, quotes and leading
  // digits included (ColumnName and mCatalogueName alike); SQL writes it
  // through SQLName.
  QRXField(const std::shared_ptr<QRXTable>& table, const QString& name);
  QRXField(const std::shared_ptr<QRXTable>& table, const QString& name, qint64 type, bool isPrimary, bool notNull,
           qint64 length);
  virtual ~QRXField() = default;

  // Type predicates, from FieldType only.
  virtual bool IsaDate() const;
  virtual bool IsaBoolean() const;
  virtual bool IsaBlob() const;
  virtual bool IsaInteger() const;
  virtual bool IsaFloat() const;
  virtual bool IsaNumber() const;
  virtual bool IsaString() const;
  // Rows of the field's table whose column equals value (-1 is never
  // returned: 0 when the query gives nothing).
  virtual qint64 CountRecords(const QString& value);
  // Those rows with the given select list (all columns when empty); null
  // when the query fails.
  virtual RecordSetPtr RecordSetOfRecords(const QString& value, const QString& columns);
  virtual bool IsaCurrency() const;

  // Links (both a declared link and its reverse are listed).
  virtual void AddLink(const std::shared_ptr<QRXLink>& link);
  virtual bool HasLinks() const { return !Links.empty(); }
  virtual bool HasNVersUnLinks() const;
  virtual bool HasUnVersUnLinks() const;
  virtual bool HasNVersNLinks() const;
  virtual bool HasUnVersNLinks() const;
  virtual std::vector<std::shared_ptr<QRXField>> GetNVersUnDestinationFields() const;
  virtual std::vector<std::shared_ptr<QRXField>> GetUnVersUnDestinationFields() const;
  virtual std::vector<std::shared_ptr<QRXField>> GetNVersNDestinationFields() const;
  virtual std::vector<std::shared_ptr<QRXField>> GetUnVersNDestinationFields() const;

  // The column's SQL type for an engine code; 0 means the engine of the
  // field's own database (a field without table or database then raises
  // the nil-object error).
  virtual QString FieldStringType(qint64 engine) const;
  virtual bool IsaTime() const;
  virtual bool IsaTimeStamp() const;

  // Indexes that cover the column; names are unique without regard to case.
  virtual void AddIndex(const std::shared_ptr<QRXIndex>& index);
  virtual bool HasIndexes() const { return !Indexes.empty(); }
  virtual bool HasMultipleIndexes() const { return Indexes.size() >= 2; }
  virtual bool HasUniqueIndex() const;
  virtual bool IndexExists(const QString& name) const;
  virtual void RemoveIndex(const QString& name);

  // The parent table's TableName; empty without parent.
  QString TableName() const;
  // TableName, ".", ColumnName; empty without parent.
  QString TableFieldName() const;
  // The column's name as SQL must write it on its engine (quoted when the
  // catalogue name is not a plain identifier).
  QString SQLName() const;

  // The type text of a column-type code for an engine code (5, 6, 2, or any
  // other for the short codes); isPrimary matters on PostgreSQL only.
  static QString StringTypeFor(qint64 engine, qint64 type, qint64 length, bool isPrimary);

  QString ColumnName;
  qint64 FieldType = 0;
  bool IsPrimary = false;
  bool NotNull = false;
  qint64 Length = 0;
  // The decimals a decimal column keeps (NUMERIC(10,2): 2), as its type
  // declares them; -1 when it declares none.
  qint64 Scale = -1;
  // The column's type as its engine declares it: SQLite's declared type
  // ("NUMERIC(10,2)", "" for none), PostgreSQL's type name ("int4",
  // "numeric", "timestamptz"); empty where the loader does not read it.
  QString DeclaredType;
  // The digits a decimal column holds in all (NUMERIC(10,2): 10), as its
  // type declares them; 0 when it declares none.
  qint64 Precision = 0;
  // A timestamp column that holds moments with their UTC offset
  // (PostgreSQL's timestamptz).
  bool WithTimeZone = false;
  std::weak_ptr<QRXTable> mParent;
  std::vector<std::shared_ptr<QRXLink>> Links;
  std::vector<std::shared_ptr<QRXIndex>> Indexes;
  // The column's default as its catalogue reads: a null text when it has
  // none, an empty one for a MySQL default of the empty text.
  QString DefaultValue;
  bool AutoIncrement = false;
  // The column declares no type (SQLite): each value keeps a kind of its
  // own (DatabaseField::ValueType), whatever the others are.
  bool Untyped = false;
  // The engine gives the column its values (a generated column, an
  // identity column generated always): shown, never written.
  bool Generated = false;
  QString postgres_sequence_name;
  // The column's name as the catalogue gives it.
  QString mCatalogueName;

private:
  qrxschema::QuotedName mQuotedName;
  bool hasLinkOfKind(qint64 kind) const;
  std::vector<std::shared_ptr<QRXField>> destinationFieldsOfKind(qint64 kind) const;
};
