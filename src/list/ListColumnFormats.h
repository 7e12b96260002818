// ListColumnFormats: what formatting a list row needs of its columns and
// does not change from row to row (the column's field in the schema model,
// its name for a page window, its format code read as one kind of
// formatting), prepared once for a grid fill or an export instead of once
// per row. CCQRXList::FormatLine is its user; it prepares a new one when
// the columns, the format codes, the table, the database or the record set
// it was prepared for change.
#pragma once

#include "db/QRXDatabase.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QRXField;
class RecordSet;

class ListColumnFormats {
public:
  // How a column's text becomes its display text.
  enum class Kind {
    Text,          // as it stands
    Owner,         // the owner's FormatRawCell, with the code without "[" "]"
    Move,          // the drag handle
    NoZero,        // "" for zero
    MoneyNoZero,   // an amount, "" for zero
    LocaleAmount,  // an amount as every window shows it (QRXAmountText), "" for none
    CurrencyMask,  // an amount by the number mask
    NumberMask,    // a number by the number mask
    Date,          // by the date format name
    Time,          // by the time format name
    Blob,          // a mark when not empty
  };
  struct Column {
    QString ref;   // the field as a page window names it ("table.field" for the model's fields)
    QString code;  // the format code, trimmed (the bare code for Owner)
    Kind kind = Kind::Text;
  };

  // The columns first to last (1-based) of the record set as the list
  // formats them: columnFields and formatCodes as the list's mColumnFields
  // and mColumnFormat, modelTable the table of the list's model.
  ListColumnFormats(const QString& columnFields, const QString& formatCodes, const QString& tableName,
                    const QString& modelTable, const QRXDatabasePtr& database, RecordSet& recordSet, qint64 first,
                    qint64 last);

  // Prepared from the same texts, database, record set and columns.
  bool preparedFor(const QString& columnFields, const QString& formatCodes, const QString& tableName,
                   const QRXDatabase* database, const RecordSet& recordSet, qint64 first, qint64 last) const;

  // The column at 0-based position col (first is 0).
  const Column& column(qint64 col) const { return mColumns[size_t(col)]; }

  // The display text of a column that is not the owner's.
  static QString displayText(const Column& column, const QString& text);
  // How a list of those columns and codes over its table text (mTableName,
  // "album al") shows a field of its table: as its first column of the
  // field does, else as a column of the field without a code does (so too
  // where the owner formats that column).
  static Column fieldShownAs(const QRXField& field, const QString& columnFields, const QString& formatCodes,
                             const QString& tableText);

private:
  QString mColumnFields;
  QString mFormatCodes;
  QString mTableName;
  const QRXDatabase* mDatabase = nullptr;
  const RecordSet* mRecordSet = nullptr;  // only when a column's field is found by the record set's names
  qint64 mFirst = 0;
  qint64 mLast = -1;
  std::vector<Column> mColumns;
};
