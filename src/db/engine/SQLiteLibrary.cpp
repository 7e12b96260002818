/*
 * Sets SQLite's process-wide options and then initializes it, once however often configure() runs.
 */
#include "db/engine/SQLiteLibrary.h"

#include <sqlite3.h>

namespace sqlitelibrary {

void configure() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_initialize() == SQLITE_OK;
  }();
  (void)configured;
}

}  // namespace sqlitelibrary
