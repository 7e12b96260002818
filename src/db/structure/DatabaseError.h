// The result codes of the older schema operations of QRXDatabase and of the
// trigger and index existence tests, held in a 64-bit integer.
#pragma once

#include <QtGlobal>

namespace QRXDatabaseModule {

enum QRXDatabaseError : qint64 {
  NoError = 0,                // sent; or the tested object exists
  UnknownEngine = 1,          // the engine is neither SQLite nor PostgreSQL (alert shown)
  NoDatabase = 2,             // trigger test: no connection of the engine's kind
  TriggerNotFound = 4,        // no trigger of that name (on that table), or the query failed
  TriggerOnOtherTable = 5,    // a trigger of that name exists on another table
  IndexNotFound = 6,          // no index of that name, no connection, or the query failed
  IndexNotFoundAnywhere = 7,  // no index of that name on that table nor anywhere
  MissingTableName = 8,
  MissingFieldName = 9,
};

}  // namespace QRXDatabaseModule
