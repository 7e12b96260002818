// The system columns of user tables and the operations of QRXDatabase that
// add them: creation and modification dates, a UUID, the last user, a
// manual list order and a line colour. Their names and per-engine types are
// fixed here for the whole system; the record writes fill them, the record
// lists read them.
//
// A column is added only when the schema model does not list it, so the
// installers can be called on every start; the model as it stood before
// the call decides, even between the two date columns.
#include "db/QRXDatabase.h"
#include "db/structure/StructureSupport.h"

using namespace qrxstructure;

namespace {

struct SystemColumn {
  const char* name;
  const char* sqlite;
  const char* postgres;
  const char* mysql;  // after the column name's opening backquote
};

// __list_order is INT on MySQL: a TINYINT stops at 127 rows.
constexpr SystemColumn kCreationDate{"_creationdate", " DATE", " timestamptz", "` timestamp"};
constexpr SystemColumn kModificationDate{"_modificationdate", " DATE", " timestamptz", "` timestamp"};
constexpr SystemColumn kUUID{"_uuid", " TEXT", " text", "` TEXT"};
constexpr SystemColumn kLastUserID{"__last_user_id", " INTEGER", " INT4", "` INT"};
constexpr SystemColumn kListOrder{"__list_order", " INTEGER", " SMALLINT", "` INT"};
constexpr SystemColumn kListLineColor{"__list_line_color", " TEXT", " TEXT", "` TEXT"};

// Adds the columns the model lacks and answers ShowLastError once at the
// end (also when nothing was sent).
qint64 install(QRXDatabase& db, const QString& operation, const QString& table, bool reload,
               std::initializer_list<SystemColumn> columns) {
  if (table.isEmpty()) return refreshed(db, reload, 0);
  if (!isSafeName(table)) return -1;
  const int engine = db.Engine();
  qint64 result = 0;
  switch (engine) {
    case 5:
    case 6:
    case 2: {
      StatementNames n(engine);
      QStringList texts;
      for (const SystemColumn& column : columns) {
        const QString name = QString::fromLatin1(column.name);
        if (db.FieldExists(table, name)) continue;
        if (engine == 2)
          texts << QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') + QStringLiteral("` ADD COLUMN `") + name +
                       QString::fromLatin1(column.mysql);
        else
          texts << QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" ADD COLUMN ") + name +
                       QString::fromLatin1(engine == 5 ? column.sqlite : column.postgres);
      }
      if (!n.ok()) return -1;
      for (const QString& sql : texts) db.SQLExecute(sql);
      result = db.ShowLastError(false);
      break;
    }
    case 1:
    case 3:
    case 4: notYet(); break;
    default: alertUnknownEngine(operation); result = -1;
  }
  return refreshed(db, reload, result);
}

}  // namespace

qint64 QRXDatabase::StructureInstallCreationModificationDate(const QString& table, bool refresh) {
  return install(*this, QStringLiteral("StructureInstallCreationModificationDate"), table, refresh,
                 {kCreationDate, kModificationDate});
}

qint64 QRXDatabase::StructureInstallUUIDField(const QString& table) {
  return install(*this, QStringLiteral("StructureInstallUUIDField"), table, false, {kUUID});
}

qint64 QRXDatabase::StructureInstallLastUserID(const QString& table, bool refresh) {
  return install(*this, QStringLiteral("StructureInstallLastUserID"), table, refresh, {kLastUserID});
}

qint64 QRXDatabase::StructureInstallListOrder(const QString& table, bool refresh) {
  return install(*this, QStringLiteral("StructureInstallListOrder"), table, refresh, {kListOrder});
}

qint64 QRXDatabase::StructureInstallListLineColor(const QString& table, bool refresh) {
  return install(*this, QStringLiteral("StructureInstallListLineColor"), table, refresh, {kListLineColor});
}
