// Preferences in the local file or in the __preferences table. See
// DatabasePreferences.h.
#include "records/DatabasePreferences.h"

#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "platform/Errors.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"
#include "records/Session.h"
#include "util/Dates.h"
#include "util/Numbers.h"

#include <QHash>
#include <map>
#include <vector>

namespace QRXDatabaseModule {
namespace {

// The second text is both the alert shown and the error set on the connection by refusesNul. The
// first ends in a space because the preference's name is appended to it.
struct Texts {
  QRX_TEXT(QRXDatabaseModule, kMultiplePreferenceRecords, "QRXSetPreferenceValue: multiples records for Preference ");
  QRX_TEXT(QRXDatabaseModule, kNulInPreference,
           "The preference was not stored: its text holds a NUL character, which the database cannot store.");
};

const QString kTable = QStringLiteral("__preferences");

// An empty name gives the suffix alone, such as 001, which QRXGetPreferenceStringArrayValue uses
// as its lookup key.
QString elementName(const QString& name, qint64 index) { return Preference::ArrayElementName(name, index); }

// The names that begin with a pattern's text, the pattern bound: the text
// matches only itself, its "%", "_" and backslash escaped, and a NUL in it is
// kept (or refused by the engine), never dropped to match more rows.
const QString kNameLike = QStringLiteral("name LIKE ?") + SQLLikeEscapeClause();

// Only the name is escaped. The suffix is appended as it stands, so that its "%" and "_" keep
// working as wildcards: a_b with the suffix "%" finds a_bc but not axbc.
QString likePattern(const QString& name, const QString& wildcardSuffix) {
  return SQLLikePattern(name, LikeWildcards::Literal, dbNone) + wildcardSuffix;
}

// A list's elements: the name, then at least three characters (the digits
// are checked by the shared rule).
QString elementsPattern(const QString& name) { return likePattern(name, QStringLiteral("___%")); }

// The user_name a row is written with: "" for all users, else the writer.
QString ownerText(bool forAllUsers) { return forAllUsers ? QString() : QString::number(QRXCurrentUserID); }

// The statements to run in this order for one engine. An engine without a case gets an empty list,
// which QRXCreatePreferencesTable reports instead of running anything.
QStringList createStatements(int engine) {
  switch (engine) {
    case dbSQLite:
      // The unique index allows one row per name and owner. It treats NULLs as distinct, so it
      // holds for the all-users rows only because they are written with "" as user_name.
      return {QStringLiteral("CREATE TABLE __preferences (\n"
                             "  id_preference INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
                             "  name VARCHAR NOT NULL ,\n"
                             "  type_of_value VARCHAR ,\n"
                             "  the_value VARCHAR ,\n"
                             "  user_name VARCHAR \n"
                             ")"),
              QStringLiteral("CREATE UNIQUE INDEX name_user_idx ON __preferences (name, user_name)")};
    case dbPostgreSQL:
      // The sequence comes first: the table's default names it through regclass, which is resolved
      // when the table is created.
      return {QStringLiteral("CREATE SEQUENCE __preferences_id_preference_seq"),
              QStringLiteral("CREATE TABLE __preferences (\n"
                             "  id_preference INT4 PRIMARY KEY NOT NULL DEFAULT "
                             "nextval('__preferences_id_preference_seq'::regclass),\n"
                             "  name VARCHAR NOT NULL ,\n"
                             "  type_of_value VARCHAR ,\n"
                             "  the_value VARCHAR ,\n"
                             "  user_name VARCHAR \n"
                             ")"),
              QStringLiteral("CREATE UNIQUE INDEX name_user_idx ON __preferences USING btree (name, user_name)")};
    case dbMySQL:
      // MySQL wants a length for VARCHAR and cannot index a TEXT column without a prefix length.
      // The two indexed columns are therefore VARCHAR(255), while the value, in no index, can be
      // TEXT.
      return {QStringLiteral("CREATE TABLE __preferences (\n"
                             "  id_preference INT AUTO_INCREMENT PRIMARY KEY NOT NULL,\n"
                             "  name VARCHAR(255) NOT NULL ,\n"
                             "  type_of_value VARCHAR(255) ,\n"
                             "  the_value TEXT ,\n"
                             "  user_name VARCHAR(255) \n"
                             ")"),
              QStringLiteral("CREATE UNIQUE INDEX name_user_idx ON __preferences (name, user_name)")};
    default: return {};
  }
}

// The users-and-groups database with its __preferences table; none when
// there is no database or the table cannot be made.
QRXDatabasePtr preferencesDatabase() {
  const qint64 index = QRXGetDatabaseUserAndGroupIndex();
  QRXDatabasePtr database = QRXGetDatabase(index);
  if (database == nullptr) return nullptr;
  // The table is made on first use, and a read counts as one: the getters come through here too.
  if (!database->TableExists(kTable) && !QRXCreatePreferencesTable(index)) return nullptr;
  return database;
}

// Rows of the name pattern visible to the current user, as name -> value,
// the user's own row taking the place of the all-users row.
std::map<QString, QString> visibleValues(QRXDatabase& database, const QString& nameCondition,
                                         const QVariantList& nameValues) {
  // nameCondition is joined into the SQL as it is, so it must be fixed text with one "?" for each
  // entry of nameValues; the names themselves are only bound. A select that cannot be prepared or
  // run gives the same empty map as one that finds nothing.
  std::map<QString, QString> values;
  PreparedStatementPtr select = database.Prepare(
      QStringLiteral("select name, the_value, user_name from __preferences where ") + nameCondition +
      QStringLiteral(" and (coalesce(user_name,'')='' or user_name=?) order by name"));
  if (select == nullptr) return values;
  QVariantList bound = nameValues;
  // The user's id goes last because its placeholder follows those of nameCondition.
  bound.append(ownerText(false));
  select->BindAll(bound);
  RecordSetPtr rows = select->SQLSelect();
  if (rows == nullptr) return values;
  std::map<QString, bool> fromUser;
  for (; !rows->IsEOF(); rows->MoveNext()) {
    const QString name = rows->IdxField(1).StringValue();
    // IdxField counts columns from 1, so 3 is user_name, whereas Bind counts its parameters from
    // 0.
    const bool userRow = !rows->IdxField(3).StringValue().isEmpty();
    // The select orders by name only, so a name's two rows may come in either order. If the user's
    // "dark" is read first, the all-users "light" is skipped here; if "light" comes first, "dark"
    // overwrites it below.
    if (values.count(name) != 0 && fromUser[name] && !userRow) continue;
    values[name] = rows->IdxField(2).StringValue();
    fromUser[name] = userRow;
  }
  return values;
}

// Turns the text into the type named, whatever the case of typeName. Any other type name,
// STRINGARRAY among them, stores the text unchanged.
void setLocalValue(const QString& name, const QString& value, const QString& typeName, bool deferWrite) {
  if (typeName.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
    Utilitaires::SetPrefIntegerValue(name, Utilitaires::ToInteger(value), deferWrite);
  } else if (typeName.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0) {
    const std::optional<platform::DateTime> date = Utilitaires::ToDate(value, true);
    // Thrown before anything is stored, so the preference keeps its earlier value.
    if (!date) throw platform::NilObjectError(QStringLiteral("QRXSetPreferenceValue: no date in ") + value);
    Utilitaires::SetPrefValue(name, date->toQDateTime(), deferWrite);
  } else if (typeName.compare(QLatin1String("BOOLEAN"), Qt::CaseInsensitive) == 0) {
    Utilitaires::SetPrefValue(name, Utilitaires::ToBoolean(value), deferWrite);
  } else {
    Utilitaires::SetPrefValue(name, value, deferWrite);
  }
}

// Removes the list's own elements, and no row that merely begins with the
// list's name; only the current user's rows unless forAllUsers, as
// QRXRemoveSomePreference does.
void removeDatabaseElements(const QString& name, bool forAllUsers) {
  // Works in two passes, since LIKE cannot check for digits. For the list Cols the pattern finds
  // Cols000 and also ColsWidth; IsArrayElementOf then keeps only the former, and the delete goes
  // by id.
  QRXDatabasePtr database = preferencesDatabase();
  if (database == nullptr) return;
  QString sql = QStringLiteral("select id_preference, name from __preferences where ") + kNameLike;
  // With forAllUsers there is no owner condition at all: the elements of each user go, along with
  // the all-users ones.
  if (!forAllUsers) sql += QStringLiteral(" and user_name=?");
  PreparedStatementPtr select = database->Prepare(sql);
  if (select == nullptr) return;
  select->Bind(0, elementsPattern(name));
  if (!forAllUsers) select->Bind(1, ownerText(false));
  RecordSetPtr rows = select->SQLSelect();
  if (rows == nullptr) return;
  std::vector<qint64> ids;
  for (; !rows->IsEOF(); rows->MoveNext())
    if (Preference::IsArrayElementOf(rows->IdxField(2).StringValue(), name))
      ids.push_back(rows->IdxField(1).IntegerValue());
  // Without ids there is nothing to delete, and no condition is built from an empty list.
  if (ids.empty()) return;
  database->SQLExecute(QStringLiteral("delete from __preferences where ") +
                       SQLIdListCondition(QStringLiteral("id_preference"), ids));
  database->ShowLastError();
}

// PostgreSQL text cannot hold the NUL character: a name or value with one
// is refused with a message before anything is removed or written (the
// engine would refuse it half-way, or the lookup of the name would find
// nothing and say nothing).
bool refusesNul(QRXDatabase& database, const QString& name, const QStringList& values) {
  if (!database.isPostgreSql()) return false;
  // The name and all the values are checked together, so that a NUL in the last element of a list
  // is found before the old list is removed.
  bool nul = name.contains(QChar(u'\0'));
  for (const QString& value : values) nul = nul || value.contains(QChar(u'\0'));
  if (!nul) return false;
  Utilitaires::Alerte(Texts::kNulInPreference(), QString(), false);
  if (database.mDatabase) database.mDatabase->setError(Database::kBadParameter, Texts::kNulInPreference());
  return true;
}

// Updates the row of this name and owner, or inserts one when there is none. The result is true
// only once the write has succeeded and Commit has been called.
bool setDatabaseValue(const QString& name, const QString& value, const QString& typeName, bool forAllUsers) {
  QRXDatabasePtr database = preferencesDatabase();
  if (database == nullptr || refusesNul(*database, name, {value})) return false;
  const QString owner = ownerText(forAllUsers);
  // coalesce makes a row with a NULL user_name count as an all-users row, as visibleValues does.
  // The update below then stores "" in it.
  PreparedStatementPtr find = database->Prepare(
      QStringLiteral("select id_preference from __preferences where name=? and coalesce(user_name,'')=?"));
  if (find == nullptr) return false;
  find->BindAll({name, owner});
  RecordSetPtr rows = find->SQLSelect();
  if (rows == nullptr) return false;
  // Possible despite the unique index, for instance with one row holding NULL and another "" as
  // owner. Neither is changed, as there is no telling which one is meant.
  if (rows->RecordCount() > 1) {
    Utilitaires::Alerte(Texts::kMultiplePreferenceRecords() + name, QString(), false);
    return false;
  }
  PreparedStatementPtr write;
  if (rows->RecordCount() == 0) {
    write = database->Prepare(
        QStringLiteral("insert into __preferences (name,the_value,user_name,type_of_value) values (?,?,?,?)"));
    if (write != nullptr) write->BindAll({name, value, owner, typeName});
  } else {
    write = database->Prepare(
        QStringLiteral("update __preferences set the_value=?, user_name=?, type_of_value=? where id_preference=?"));
    // The values follow the order of the placeholders in the update, which differs from that of
    // the insert.
    if (write != nullptr) write->BindAll({value, owner, typeName, rows->IdxField(1).IntegerValue()});
  }
  if (write == nullptr) return false;
  // Read before the commit, which would clear the error state.
  const bool written = write->SQLExecute();
  database->ShowLastError();
  if (!written) return false;
  database->Commit();
  return true;
}

}  // namespace

bool QRXCreatePreferencesTable(qint64 databaseIndex) {
  QRXDatabasePtr database = QRXGetDatabase(databaseIndex);
  if (database == nullptr) return false;
  if (database->TableExists(kTable)) return true;
  // A table the engine has but the model lacks is only added to the model.
  const bool alreadyThere = database->SQLSelect(QStringLiteral("select count(*) from __preferences")) != nullptr;
  if (!alreadyThere) {
    const QStringList statements = createStatements(database->Engine());
    if (statements.isEmpty()) {
      Utilitaires::NotYet(QStringLiteral("QRXCreatePreferencesTable"));
      return false;
    }
    for (const QString& statement : statements) {
      database->SQLExecute(statement);
      // Stops at the first statement that fails, before the commit and before the model learns of
      // the table.
      if (database->ShowLastError(false) != 0) return false;
    }
    database->Commit();
  }
  // TableExists answers from the model, so without this step preferencesDatabase would come back
  // here at each call.
  database->AddTable(QRXTable::Create(database.get(), kTable, -1));
  return database->TableExists(kTable);
}

// forAllUsers matters only for the database and deferWrite only for the local preferences. The
// local branch returns true or throws.
bool QRXSetPreferenceValue(const QString& name, const QString& value, bool local, const QString& typeName,
                           bool forAllUsers, bool deferWrite) {
  if (local) {
    setLocalValue(name, value, typeName, deferWrite);
    return true;
  }
  return setDatabaseValue(name, value, typeName, forAllUsers);
}

bool QRXSetPreferenceValue(const QString& name, const QStringList& values, bool local, bool forAllUsers,
                           bool deferWrite) {
  // An empty list changes nothing: elements stored earlier stay. QRXRemovePreferenceStringArray is
  // the call that clears a list.
  if (values.isEmpty()) return true;
  if (local) {
    if (Utilitaires::mLocalPreferences == nullptr) throw platform::NilObjectError(QStringLiteral("no preferences"));
    // The old elements go first because readers stop only at the first missing index. Storing
    // three values over five would otherwise leave 003 and 004 in place, and five would be read
    // back.
    Utilitaires::mLocalPreferences->DeletePrefStringArrayValue(name);
  } else {
    QRXDatabasePtr database = preferencesDatabase();
    if (database == nullptr || refusesNul(*database, name, values)) return false;
    removeDatabaseElements(name, forAllUsers);
  }
  bool stored = true;
  for (qsizetype i = 0; i < values.size(); ++i) {
    // The call stands to the left of && so that it runs for each element even after one has
    // failed; a single failure still makes the result false.
    stored = QRXSetPreferenceValue(elementName(name, i), values.at(i), local, QStringLiteral("STRINGARRAY"),
                                   forAllUsers, deferWrite) &&
             stored;
  }
  return stored;
}

void QRXRemovePreferenceStringArray(const QString& name, bool local, bool forAllUsers, bool deferWrite) {
  if (!local) {
    removeDatabaseElements(name, forAllUsers);
    return;
  }
  if (Utilitaires::mLocalPreferences == nullptr) throw platform::NilObjectError(QStringLiteral("no preferences"));
  Utilitaires::mLocalPreferences->DeletePrefStringArrayValue(name);
  if (!deferWrite) Utilitaires::WriteAllPreferences();
}

QStringList QRXGetPreferenceStringArrayValue(const QString& name, bool local) {
  QStringList values;
  if (local) {
    // The count of elements is stored nowhere: the first index without a preference ends the list.
    for (qint64 n = 0; Utilitaires::PreferenceExists(elementName(name, n)); ++n) {
      values.append(Utilitaires::GetPrefValue(elementName(name, n)));
    }
    return values;
  }
  QRXDatabasePtr database = preferencesDatabase();
  if (database == nullptr) return values;
  // The elements by index, as the local file reads them: 000, 001 … up to
  // the first one missing.
  QHash<QString, QString> elements;
  // The user's row wins element by element, not list by list. The key is what follows the list's
  // name: Cols001 is kept under 001.
  for (const auto& [rowName, value] : visibleValues(*database, kNameLike, {elementsPattern(name)})) {
    if (Preference::IsArrayElementOf(rowName, name)) elements.insert(rowName.mid(name.size()), value);
  }
  for (qint64 n = 0;; ++n) {
    const auto found = elements.constFind(elementName(QString(), n));
    // Always reached, since the hash is finite. With 000, 001 and 003 stored, the list has two
    // values.
    if (found == elements.constEnd()) break;
    values.append(found.value());
  }
  return values;
}

QString QRXGetPreferenceValue(const QString& name, bool local) {
  if (local) return Utilitaires::GetPrefValue(name);
  QRXDatabasePtr database = preferencesDatabase();
  if (database == nullptr) return QString();
  const auto rows = visibleValues(*database, QStringLiteral("name=?"), {name});
  const auto found = rows.find(name);
  // A missing preference, an unavailable database and a failed select all give an empty string, so
  // a caller cannot tell them from an empty stored value.
  return found != rows.end() ? found->second : QString();
}

// Removes by prefix, unlike QRXRemovePreferenceStringArray: for Cols the database rows Cols,
// Cols000 and ColsWidth all go.
void QRXRemoveSomePreference(const QString& name, bool local, bool forAllUsers) {
  if (local) {
    if (Utilitaires::mLocalPreferences == nullptr) throw platform::NilObjectError(QStringLiteral("no preferences"));
    Utilitaires::mLocalPreferences->RemoveSomePrefs(name);
    return;
  }
  QRXDatabasePtr database = preferencesDatabase();
  if (database == nullptr) return;
  QString sql = QStringLiteral("delete from __preferences where ") + kNameLike;
  if (!forAllUsers) sql += QStringLiteral(" and user_name=?");
  if (PreparedStatementPtr remove = database->Prepare(sql)) {
    remove->Bind(0, likePattern(name, QStringLiteral("%")));
    // Bound only when the second placeholder was added above; with forAllUsers the statement has
    // just one.
    if (!forAllUsers) remove->Bind(1, ownerText(false));
    remove->SQLExecute();
  }
  // Outside the if, so that a statement that could not be prepared is reported as well.
  database->ShowLastError();
}

}  // namespace QRXDatabaseModule
