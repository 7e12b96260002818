// What the drop tests and the drop benchmark count: the statements a
// framework database prepares and the queries it runs, and a record list's
// redraws. No test framework here, so that the benchmark shares it.
#pragma once

#include "db/QRXDatabase.h"
#include "list/CCQRXList.h"

namespace listtest {

class CountingDatabase : public QRXDatabase {
public:
  qint64 prepares = 0;
  qint64 selects = 0;
  PreparedStatementPtr Prepare(const QString& sql) override {
    ++prepares;
    return QRXDatabase::Prepare(sql);
  }
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    ++selects;
    return QRXDatabase::SQLSelect(sql, unused);
  }
};

class CountingList : public CCQRXList {
public:
  using CCQRXList::CCQRXList;
  int redraws = 0;
  void RedrawListbox(bool recount, bool announceRecords) override {
    ++redraws;
    CCQRXList::RedrawListbox(recount, announceRecords);
  }
};

}  // namespace listtest
