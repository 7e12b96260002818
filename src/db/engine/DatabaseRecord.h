// DatabaseRecord: the named values an insert or an update writes, in the
// order they were set. Each column keeps a field type code (FieldTypes.h)
// beside its value so that the engines bind it with the right type and the
// record copy of the utility module reads it back with the right accessor.
//
// Setting a name that is already there (spelled the same, letter case
// included) replaces its value and type in place; another spelling adds a
// field, as the historical record did. Reading by name takes the field
// spelled the same, else the first whose name differs only in letter case.
// A null QVariant is SQL NULL, distinct from the empty text.
#pragma once

#include "db/engine/FieldTypes.h"
#include "platform/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class DatabaseRecord {
public:
  struct Entry {
    QString name;
    int type = FieldTypes::kText;
    QVariant value;  // null: SQL NULL
  };

  // ---- setters by column name (the historical accessors)
  void Column(const QString& name, const QString& value);                     // text (5)
  void IntegerColumn(const QString& name, qint64 value);                      // integer (3)
  void Int64Column(const QString& name, qint64 value);                        // 64-bit integer (19)
  void DoubleColumn(const QString& name, double value);                       // double (7)
  void CurrencyColumn(const QString& name, qint64 tenThousandths);            // currency (11), 1/10000 units
  void BooleanColumn(const QString& name, bool value);                        // Boolean (12)
  void DateColumn(const QString& name, const platform::DateTime& value);      // timestamp (10)
  void DateOnlyColumn(const QString& name, const platform::DateTime& value);  // date (8)
  void BlobColumn(const QString& name, const QByteArray& value);              // binary (14)
  void NullColumn(const QString& name, int type = FieldTypes::kText);
  // Any value with an explicit code; the generic setter the others use.
  void setColumn(const QString& name, int type, const QVariant& value);
  // The value and code of the column at index (0 to FieldCount() - 1), for
  // a writer that fills the same columns record after record.
  void setColumnAt(int index, int type, QVariant value) {
    mColumns[size_t(index)].type = type;
    mColumns[size_t(index)].value = std::move(value);
  }

  // ---- getters by column name; an absent column reads as empty / 0 / false
  QString Column(const QString& name) const;
  qint64 IntegerColumn(const QString& name) const;
  qint64 Int64Column(const QString& name) const;
  double DoubleColumn(const QString& name) const;
  qint64 CurrencyColumn(const QString& name) const;
  bool BooleanColumn(const QString& name) const;
  std::optional<platform::DateTime> DateColumn(const QString& name) const;
  QByteArray BlobColumn(const QString& name) const;
  bool IsNull(const QString& name) const;  // absent or NULL
  bool Contains(const QString& name) const;

  // ---- by 0-based position, in the order the columns were first set
  int FieldCount() const { return static_cast<int>(mColumns.size()); }
  QString FieldName(int index) const;
  int FieldTypeAt(int index) const;
  QString StringValue(int index) const;  // the value as text ("" for NULL)
  QVariant Value(int index) const;
  const std::vector<Entry>& columns() const { return mColumns; }

  bool RemoveColumn(const QString& name);
  void Clear() { mColumns.clear(); }

  // The text form every engine writes for a value: integers and doubles in
  // C-locale decimal, Booleans as 1/0, dates as SQL date or date-time text,
  // currency as a decimal with four places.
  static QString textOf(int type, const QVariant& value);

private:
  int indexOf(const QString& name) const;  // spelled the same
  int indexForReading(const QString& name) const;
  const Entry* find(const QString& name) const;

  std::vector<Entry> mColumns;
};
