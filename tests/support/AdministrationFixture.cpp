// The administration fixture (see AdministrationFixture.h).
#include "support/AdministrationFixture.h"

#include "db/engine/Database.h"
#include "db/engine/RecordSet.h"
#include "records/Passwords.h"

#include <QHash>
#include <QVariant>

namespace qrxtest {

namespace {

// Builds the administration content by name: groups first, then each user with the memberships,
// then the rights, because memberships and rights look up the ids of rows stored before them.
// Values travel as bound parameters, and a first failure ends the installation with the name of
// the row concerned and the database's message. Rows stored before that failure are not removed
// here.
bool fail(QRXDatabase& database, QString* error, const QString& what) {
  if (error) *error = what + QStringLiteral(": ") + database.ErrorMessage();
  return false;
}

// The values are bound by position, so their order must be that of the question marks. A database
// without an engine object, or a statement that cannot be prepared, counts as a failure.
bool run(QRXDatabase& database, const QString& sql, const QVariantList& values) {
  PreparedStatementPtr statement = database.mDatabase ? database.mDatabase->Prepare(sql) : nullptr;
  if (!statement) return false;
  statement->BindAll(values);
  return statement->SQLExecute();
}

qint64 idOf(QRXDatabase& database, const QString& sql, const QString& name) {
  PreparedStatementPtr statement = database.mDatabase ? database.mDatabase->Prepare(sql) : nullptr;
  if (!statement) return -1;
  statement->Bind(0, name);
  RecordSetPtr rows = statement->SQLSelect();
  // Exactly one row must match: a name stored twice gives -1 just as an absent one does.
  // Parameters count from 0 here, but columns from 1.
  return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
}

// A missing password wins over the hashed flag and becomes a null value, which differs from an
// empty password that is stored as text.
QVariant storedPassword(const FixtureUser& user) {
  if (!user.password) return QVariant();
  return user.hashed ? cachedPasswordHash(*user.password) : *user.password;
}

}  // namespace

QString cachedPasswordHash(const QString& password) {
  // The table lives as long as the process and has no lock, so calls must not overlap between
  // threads. It pays off because argon2id is slow by design.
  static QHash<QString, QString> hashes;
  auto found = hashes.find(password);
  if (found == hashes.end()) found = hashes.insert(password, Passwords::HashPassword(password));
  return *found;
}

qint64 fixtureUserID(QRXDatabase& database, const QString& name) {
  return idOf(database, QStringLiteral("select id_user from __users where user_name=?"), name);
}

qint64 fixtureGroupID(QRXDatabase& database, const QString& name) {
  return idOf(database, QStringLiteral("select id_group from __groups where group_name=?"), name);
}

bool installAdministration(QRXDatabase& database, const Administration& content, QString* error) {
  // Zero means success here, unlike the bool results elsewhere in this function.
  if (database.StructureInstallUsersAndGroups(false) != 0) return fail(database, error, QStringLiteral("tables"));
  for (const FixtureGroup& group : content.groups)
    if (!run(database, QStringLiteral("insert into __groups (group_name,is_admin) values (?,?)"),
             {group.name, group.admin}))
      return fail(database, error, group.name);
  for (const FixtureUser& user : content.users) {
    const QVariant signature = user.signature.isEmpty() ? QVariant() : QVariant(user.signature);
    if (!run(database,
             QStringLiteral("insert into __users (user_name,user_password,is_admin,trace_user,show_disconnect_user,"
                            "user_oid,user_signature) values (?,?,?,?,?,?,?)"),
             {user.name, storedPassword(user), user.admin, user.trace, user.showDisconnect, user.oid, signature}))
      return fail(database, error, user.name);
    // The insert reports only success, so the new id is read back by name; user names must
    // therefore be unique.
    const qint64 id = fixtureUserID(database, user.name);
    // A group that is not stored would be bound as id -1, so content.groups has to hold each group
    // named here.
    for (const QString& group : user.groups)
      if (!run(database, QStringLiteral("insert into __users_of_groups (id_user,id_group) values (?,?)"),
               {id, fixtureGroupID(database, group)}))
        return fail(database, error, user.name + QStringLiteral(" in ") + group);
  }
  // The nine values follow the column list by position: remove fills allow_delete and admin fills
  // admin_rights. A new column has to take the same place in the column list, the question marks
  // and the values.
  for (const FixtureRight& r : content.rights)
    if (!run(database,
             QStringLiteral("insert into __rights_of_groups (id_group,table_name,field_name,allow_see_table,"
                            "allow_see_table_in_palette,allow_read,allow_write,allow_delete,admin_rights) "
                            "values (?,?,?,?,?,?,?,?,?)"),
             {fixtureGroupID(database, r.group), r.table, r.field, r.seeTable, r.seeInPalette, r.read, r.write,
              r.remove, r.admin}))
      return fail(database, error, r.table);
  database.Refresh(true);
  return true;
}

}  // namespace qrxtest
