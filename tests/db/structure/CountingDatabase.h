// A QRXDatabase that records every statement it is asked to run, so that a
// test can count the catalogue queries of a schema load. Every query of the
// schema model goes through these virtual operations, so nothing escapes
// the count. It also opens the catalogue loaders to the tests.
#pragma once

#include "db/QRXDatabase.h"

#include <QStringList>

class CountingDatabase : public QRXDatabase {
public:
  QStringList statements;

  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    statements << sql;
    return QRXDatabase::SQLSelect(sql, unused);
  }
  bool SQLExecute(const QString& sql) override {
    statements << sql;
    return QRXDatabase::SQLExecute(sql);
  }
  qint64 SQLExecute(const QString& sql, const QString& table) override {
    statements << sql;
    return QRXDatabase::SQLExecute(sql, table);
  }
  PreparedStatementPtr Prepare(const QString& sql) override {
    statements << sql;
    return QRXDatabase::Prepare(sql);
  }
  RecordSetPtr FieldSchema(const QString& table) override {
    statements << QStringLiteral("FieldSchema ") + table;
    return QRXDatabase::FieldSchema(table);
  }
  RecordSetPtr TableSchema() override {
    statements << QStringLiteral("TableSchema");
    return QRXDatabase::TableSchema();
  }
  RecordSetPtr IndexSchema(const QString& table) override {
    statements << QStringLiteral("IndexSchema ") + table;
    return QRXDatabase::IndexSchema(table);
  }

  // The catalogue loaders, for the tests of the force flag.
  using QRXDatabase::mySqlLoadFieldSchema;
  using QRXDatabase::mySqlLoadIDX;
  using QRXDatabase::mySqlLoadPKFK;
  using QRXDatabase::mySqlLoadTableRowCounts;
  using QRXDatabase::mySqlLoadTriggers;
  using QRXDatabase::postgresLoadFieldSchema;
  using QRXDatabase::postgresLoadIndexes;
  using QRXDatabase::postgresLoadPK;
};
