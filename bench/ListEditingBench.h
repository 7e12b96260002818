// What the benchmarks of deleting and duplicating from a record list share:
// a shown list window whose list works on a database the benchmark gives
// it, and a preference store of the program's own.
#pragma once

#include "BenchServer.h"

#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "db/QRXDatabase.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "list/CCQRXList.h"
#include "platform/Services.h"
#include "util/WindowsAndControls.h"

#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <vector>

namespace listbench {

// The database the list is given, whatever the registry holds; every other
// event unhandled.
class GivenDatabase : public CCQRXListOwner {
public:
  explicit GivenDatabase(QRXDatabasePtr database) : mDatabase(std::move(database)) {}
  QRXDatabasePtr HandleSpecificQRXDatabase(CCQRXList&) override { return mDatabase; }

private:
  QRXDatabasePtr mDatabase;
};

// The framework's database on a SQLite file, or on the benchmark's own
// database of the PostgreSQL test server; none when it cannot be opened.
inline QRXDatabasePtr openSQLite(const QString& path) {
  auto database = std::make_shared<QRXDatabase>();
  database->mDatabase = SQLiteDatabase::create(path);
  database->IsLocale = true;
  return database->Connect() ? database : nullptr;
}
inline QRXDatabasePtr openPostgres(const benchserver::ScratchDatabase& scratch) {
  auto connection = PostgreSQLDatabase::create();
  connection->setConnectionString(scratch.conninfo());
  connection->setDatabaseName(scratch.name);
  auto database = std::make_shared<QRXDatabase>();
  database->mDatabase = connection;
  return database->Connect() ? database : nullptr;
}

// Boxes 1 and 2 and a table of items in manual order: `rows` items, the
// first `inFirstBox` of them in box 1, each __list_order its id, with the
// index the included list of a box reads through.
inline QString boxesOfItems(qint64 rows, qint64 inFirstBox, bool postgres = false) {
  const QString numbers = postgres ? QStringLiteral("SELECT i FROM generate_series(1, %1) AS i")
                                   : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                    "WHERE i < %1) SELECT i FROM n");
  return QStringLiteral("CREATE TABLE box (\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  name VARCHAR(40)\n"
                        ");\n"
                        "INSERT INTO box (id,name) VALUES (1,'first'),(2,'second');\n"
                        "CREATE TABLE item (\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  label VARCHAR(40),\n"
                        "  amount REAL,\n"
                        "  box INTEGER REFERENCES box (id),\n"
                        "  __list_order INTEGER\n"
                        ");\n"
                        "INSERT INTO item SELECT i, 'label ' || i, i * 0.5, CASE WHEN i <= %1 THEN 1 ELSE 2 END, i "
                        "FROM (%2) numbers;\n"
                        "CREATE INDEX item_box ON item (box);\n")
      .arg(QString::number(inFirstBox), numbers.arg(rows));
}

// A list window's list of a table, configured, set up, shown and drawn.
struct ListWindow {
  QWidget window;
  GivenDatabase owner;
  CCQRXList* list = nullptr;
  ListWindow(const QRXDatabasePtr& database, const QString& table, const QString& columns,
             const std::function<void(CCQRXList&)>& configure = {})
      : owner(database) {
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list = new CCQRXList(&window);
    list->setListOwner(&owner);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = table;
    list->mColumnFields = columns;
    list->mColumnsCount = columns.count(u',') + 1;
    if (configure) configure(*list);
    list->Event_Open();
    window.show();
    list->RedrawListbox(true, false);
  }
};

// A preference store in a folder of its own, open as the application opens
// it, for the program's life.
struct PreferenceStore {
  QTemporaryDir folder;
  PreferenceStore() {
    Preference::overrideConfigFolder(folder.path());
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(QStringLiteral("bench.prefs"), QString(), QString());
    Utilitaires::SetPreferenceExistsFunction([](const QString& key) { return Utilitaires::PreferenceExists(key); });
  }
  ~PreferenceStore() {
    Utilitaires::SetPreferenceExistsFunction(nullptr);
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
  }
};

// Dialogs that confirm every question (the caution's confirming button)
// and choose a list's first row, so that a command runs to its end.
class ConfirmingDialogs : public platform::Dialogs {
public:
  platform::MessageAnswer message(const platform::MessageRequest&) override { return 2; }
  std::optional<QString> askText(const platform::AskTextRequest&) override { return std::nullopt; }
  std::optional<QList<int>> chooseFromList(const platform::ChoiceRequest&) override { return QList<int>{0}; }
  QString openFile(const platform::FileRequest&) override { return QString(); }
  QString saveFile(const platform::FileRequest&) override { return QString(); }
  QString chooseFolder(const platform::FileRequest&) override { return QString(); }
  std::optional<QColor> chooseColor(QWidget*, const QString&, const QColor&) override { return std::nullopt; }
};

// The ids a benchmark selects: every nth of 1 ... rows.
inline std::vector<qint64> everyNthID(qint64 every, qint64 rows) {
  std::vector<qint64> ids;
  ids.reserve(static_cast<size_t>(rows / every));
  for (qint64 id = every; id <= rows; id += every) ids.push_back(id);
  return ids;
}

}  // namespace listbench
