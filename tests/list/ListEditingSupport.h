// What the tests of deleting and duplicating from a list share: an owner
// that records the editing events in order and answers what a test sets,
// the users of a database with their rights, and the user log and lock rows
// read back from a connection of their own.
#pragma once

#include "ListDataFixture.h"

#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "records/Session.h"
#include "util/WindowsAndControls.h"

#include <QTemporaryDir>
#include <set>

namespace listtest {

// Notes the statements the list sends, as another program's connection to
// the same database would run them.
class StatementLog : public QRXDatabase {
public:
  QStringList executed;
  bool SQLExecute(const QString& sql) override {
    executed << sql;
    return QRXDatabase::SQLExecute(sql);
  }
  using QRXDatabase::SQLExecute;
};

class EditingOwner : public RecordingListOwner {
public:
  // Deleting.
  std::function<void(qint64)> onBeforeDelete;
  void BeforeDeleteRecord(CCQRXList&, qint64 rowID) override {
    events << q("BeforeDeleteRecord %1").arg(rowID);
    if (onBeforeDelete) onBeforeDelete(rowID);
  }
  void AfterDeleteRecord(CCQRXList&, qint64 rowID) override { events << q("AfterDeleteRecord %1").arg(rowID); }

  // Duplicating: the ids taken over; the ids refused, at which of their
  // questions (1: the first); the values given for "table.column".
  std::set<qint64> handled;
  QMap<qint64, QList<int>> refuseAt;
  QMap<QString, QVariant> givenValues;
  QMap<qint64, int> rejectQuestions;
  bool HandleDuplicateEvent(CCQRXList&, qint64 databaseIndex, const QString& table, qint64 rowID) override {
    events << q("HandleDuplicateEvent %1 %2 %3").arg(databaseIndex).arg(table).arg(rowID);
    return handled.count(rowID) > 0;
  }
  bool RejectDuplicateRecord(CCQRXList&, qint64 rowID) override {
    events << q("RejectDuplicateRecord %1").arg(rowID);
    const int asked = ++rejectQuestions[rowID];
    return refuseAt.value(rowID).contains(asked);
  }
  std::optional<QVariant> DuplicateFieldNewValue(CCQRXList&, const QString& table, const QString& field,
                                                 const QVariant&, qint64 rowID) override {
    events << q("DuplicateFieldNewValue %1.%2 %3").arg(table, field).arg(rowID);
    const auto given = givenValues.constFind(table + u'.' + field);
    if (given == givenValues.constEnd()) return std::nullopt;
    return *given;
  }
  void AfterDuplicateRecord(CCQRXList&, const QString& table, qint64 rowID, qint64 newRowID) override {
    events << q("AfterDuplicateRecord %1 %2 %3").arg(table).arg(rowID).arg(newRowID);
  }

  QStringList eventsStartingWith(const QString& head) const {
    QStringList found;
    for (const QString& event : events)
      if (event.startsWith(head)) found << event;
    return found;
  }
};

// A preference store of its own for the delete policy.
class PolicyStore {
public:
  PolicyStore() {
    Preference::overrideConfigFolder(folder.path());
    previous = Utilitaires::mLocalPreferences;
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(q("list-editing.prefs"), QString(), QString());
    // As the application does when it opens the store.
    Utilitaires::SetPreferenceExistsFunction([](const QString& key) { return Utilitaires::PreferenceExists(key); });
  }
  ~PolicyStore() {
    Utilitaires::SetPreferenceExistsFunction(nullptr);
    Utilitaires::mLocalPreferences = previous;
    Preference::overrideConfigFolder(QString());
  }
  void set(qint64 value) { Utilitaires::SetPrefIntegerValue(q("QRXDeleteRecordAction"), value, true); }

private:
  QTemporaryDir folder;
  std::shared_ptr<Preference> previous;
};

// The administration tables with two users, "ann" and "bob"; ann is logged
// in, her actions traced, with every right on the given tables.
inline void loginAnn(recordstest::ScratchDatabase& scratch, QRXDatabase& db, const QStringList& tables) {
  using namespace QRXDatabaseModule;
  ASSERT_EQ(db.StructureInstallUsersAndGroups(false), 0);
  const QString yes = scratch.engine() == Engine::PostgreSQL ? q("true") : q("1");
  for (const QString& name : {q("ann"), q("bob")})
    ASSERT_TRUE(scratch.exec(q("insert into __users (user_name,user_password,is_admin,trace_user) values ('%1',"
                               "'secret',%2,%2)")
                                 .arg(name, yes)));
  db.Refresh(true);
  const RecordSetPtr ann = scratch.query(q("select id_user from __users where user_name='ann'"));
  ASSERT_TRUE(ann && ann->RecordCount() == 1);
  QRXCurrentUserID = ann->IdxField(1).IntegerValue();
  QRXCurrentUserRights = {};
  QRXCurrentUserRights.trace_user = true;
  QRXCurrentGroupRights.clear();
  for (const QString& table : tables) QRXCurrentGroupRights.push_back({table, q("*"), true, true, true, true, true});
}

inline qint64 userNamed(recordstest::ScratchDatabase& scratch, const QString& name) {
  const RecordSetPtr rows = scratch.query(q("select id_user from __users where user_name='%1'").arg(name));
  return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
}

// "table|row id|action" of every user-log row, oldest first.
inline QStringList userLog(recordstest::ScratchDatabase& scratch) {
  QStringList lines;
  const RecordSetPtr rows = scratch.query(
      q("select table_involved,record_id_involved,action from __user_logs order by id_user_log"));
  if (!rows) return {q("<no log>")};
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
    lines << rows->IdxField(1).StringValue() + u'|' + rows->IdxField(2).StringValue() + u'|' +
                 rows->IdxField(3).StringValue();
  return lines;
}

// A lock row written by another program for that user.
inline bool lockAs(recordstest::ScratchDatabase& scratch, qint64 user, const QString& table, qint64 rowID) {
  return scratch.exec(
      q("insert into __qrxlocks (lock_table,lock_rowid,id_user) values ('%1',%2,%3)").arg(table).arg(rowID).arg(user));
}

}  // namespace listtest
