// Shared set-up of the administration panels' tests: a database of its own
// on one engine registered as database 1 through a QRXDatabase that logs
// every statement and query it is asked to run, the scripted answers of
// the table choices by table name, and the messages shown.
#pragma once

#include "PrefsTestSupport.h"

#include "db/structure/test_structure_trace.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"

#include <algorithm>
#include <memory>

namespace admintest {

using structuretest::Bed;
using structuretest::Kind;

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

inline const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::SQLite: return "SQLite";
    case Kind::PostgreSQL: return "PostgreSQL";
    case Kind::MariaDB: return "MariaDB";
  }
  return "?";
}

class AdministrationTest : public prefstest::PrefsTest {
protected:
  // From a fixture's SetUp: the engine's database as database 1 (the test
  // is skipped when the engine's server is not configured), set up with
  // the statements given, its model loaded, the log empty.
  void openOn(Kind kind, const QString& setUpSql = QString()) {
    if (kind == Kind::PostgreSQL) QRX_REQUIRE_PG();
    if (kind == Kind::MariaDB) QRX_REQUIRE_MYSQL();
    bed = std::make_unique<Bed>(kind);
    ASSERT_TRUE(bed->open());
    if (!setUpSql.isEmpty()) bed->setUp(setUpSql);
    QRXDatabaseModule::QRXAppendDatabase(bed->db);
    bed->db->clearTrace();
  }
  structuretest::TracingDatabase& db() { return *bed->db; }

  // The table choice answered with these tables, found in the list the
  // commands offer (every table of database 1's model).
  void pickTables(const QStringList& names) {
    const QStringList offered = QRXDatabaseModule::QRXGetListOfAdminTablesNames(1);
    QList<int> rows;
    for (const QString& name : names) {
      const qsizetype row = offered.indexOf(name);
      ASSERT_GE(row, 0) << name.toStdString() << " is not offered";
      rows << int(row);
    }
    std::sort(rows.begin(), rows.end());
    dialogs().choiceAnswers.push_back(rows);
  }
  // The names in the order the commands offer (and so work) them.
  static QStringList offeredOrder(QStringList names) {
    const QStringList offered = QRXDatabaseModule::QRXGetListOfAdminTablesNames(1);
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return offered.indexOf(a) < offered.indexOf(b); });
    return names;
  }
  void cancelChoice() { dialogs().choiceAnswers.push_back(std::nullopt); }
  // The next message dialogs' answers: 1 OK, 2 Cancel.
  void answer(std::initializer_list<int> answers) {
    for (int a : answers) dialogs().messageAnswers.push_back(a);
  }

  static qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
  static QStringList shown() { return dialogs().shownTexts(); }
  // The shown texts with every database error reduced to its first words.
  static QStringList shownBriefly() {
    QStringList texts;
    for (const QString& text : shown()) texts << (text.startsWith(q("Database Error: ")) ? q("Database Error") : text);
    return texts;
  }
  void clearLog() { db().clearTrace(); }

  // Every statement and query sent, in order within each kind.
  QStringList sent() { return db().statements + db().queries; }

  std::unique_ptr<Bed> bed;
};

// A database 1 that holds users and groups, with an administrator (ann,
// id 1) and a user without that right (bob, id 2).
inline void installUsers(structuretest::TracingDatabase& database) {
  ASSERT_EQ(database.StructureInstallUsersAndGroups(true), 0);
  ASSERT_TRUE(
      database.mDatabase->SQLExecute(q("INSERT INTO __users (user_name, is_admin) VALUES ('ann', 1), ('bob', 0)")))
      << database.ErrorMessage().toStdString();
  database.Refresh(true);
  QRXDatabaseModule::QRXForgetUsersAndGroupsDatabase();
}

inline void logIn(qint64 userID, bool admin) {
  QRXDatabaseModule::QRXCurrentUserID = userID;
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = admin;
  QRXDatabaseModule::QRXCurrentGroupID = {1};
}

}  // namespace admintest
