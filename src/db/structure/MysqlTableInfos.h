// One column of a MySQL catalogue, with the statistics of its table, as the
// column query of the MySQL catalogue cache reads it. Text fields keep a
// fixed width in bytes (UTF-8): a longer value keeps its first bytes, and a
// record that was never filled reads as an empty table name, which the
// lookups answer for "not found".
#pragma once

#include <QString>
#include <algorithm>
#include <cstring>

struct mysqlTableInfosStructure {
  QString tableName() const { return read(mTableName, sizeof mTableName); }
  void setTableName(const QString& v) { write(mTableName, sizeof mTableName, v); }
  QString columnName() const { return read(mColumnName, sizeof mColumnName); }
  void setColumnName(const QString& v) { write(mColumnName, sizeof mColumnName, v); }
  void setTable_collation(const QString& v) { write(mTableCollation, sizeof mTableCollation, v); }
  QString fieldDataType() const { return read(mFieldDataType, sizeof mFieldDataType); }
  void setFieldDataType(const QString& v) { write(mFieldDataType, sizeof mFieldDataType, v); }

  bool isNullable = false;
  bool isPrimaryKey = false;
  qint64 ordinalPosition = 0;
  qint64 tableRows = 0;
  qint64 dataLength = 0;
  qint64 indexLength = 0;
  qint64 autoIncrement = 0;
  qint64 characterMaximumLength = 0;

private:
  static QString read(const char* field, size_t width) {
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, width)));
  }
  static void write(char* field, size_t width, const QString& value) {
    std::memset(field, 0, width);
    const QByteArray bytes = value.toUtf8();
    std::memcpy(field, bytes.constData(), std::min(width, static_cast<size_t>(bytes.size())));
  }

  char mTableName[64] = {};
  char mColumnName[64] = {};
  char mTableCollation[64] = {};
  char mFieldDataType[32] = {};
};
