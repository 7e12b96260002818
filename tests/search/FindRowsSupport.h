// Shared set-up of the tests of the find dialog's rows, recent searches and
// .search files: a music store in SQLite (tracks of albums of artists,
// linked by their foreign keys, and a "Play List" table whose names need
// quotes), a second database with a table of its own, a local preference
// store in a temporary folder, an application object whose find link level
// the test sets, and a dialog attached to a record list, shown offscreen.
#pragma once

#include "app/AppTestSupport.h"

#include "ScriptedExtension.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "db/QRXLink.h"
#include "grid/CommonListBox.h"
#include "list/ListNaming.h"
#include "records/test_records_fixture.h"
#include "search/QRXFindWindow.h"
#include "search/SearchComposition.h"
#include "support/Doubles.h"
#include "util/WindowsAndControls.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace findrows {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

inline const char* kStore = R"(
CREATE TABLE artist (
  artistid INTEGER PRIMARY KEY,
  name VARCHAR(120)
);
CREATE TABLE album (
  albumid INTEGER PRIMARY KEY,
  title VARCHAR(160),
  artistid INTEGER REFERENCES artist (artistid),
  released DATE,
  price NUMERIC(10,2),
  explicit BOOLEAN
);
CREATE TABLE track (
  trackid INTEGER PRIMARY KEY,
  name VARCHAR(200),
  albumid INTEGER REFERENCES album (albumid),
  milliseconds INTEGER
);
CREATE TABLE "Play List" (
  playlistid INTEGER PRIMARY KEY,
  "Name; Label" VARCHAR(120),
  trackid INTEGER REFERENCES track (trackid)
);
)";

inline const char* kOther = R"(
CREATE TABLE invoice (
  invoiceid INTEGER PRIMARY KEY,
  total NUMERIC(10,2),
  issued TIMESTAMP
);
)";

// An application whose find link level the test chooses, asked how often.
class LinkLevelApp : public apptest::ScriptedApp {
public:
  qint64 level = 0;
  int asked = 0;

protected:
  qint64 Hook_QRXFindMaxLinkLevel() override {
    ++asked;
    return level;
  }
};

class FindRows : public testing::Test {
protected:
  void SetUp() override {
    recordstest::resetModule();
    QString error;
    ASSERT_TRUE(scratch.open(recordstest::Engine::SQLite, q(kStore), &error)) << error.toStdString();
    ASSERT_TRUE(other.open(recordstest::Engine::SQLite, q(kOther), &error)) << error.toStdString();
    db = scratch.registerIn();
    db2 = other.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    link(q("track.albumid"), q("album.albumid"));
    link(q("album.artistid"), q("artist.artistid"));
    link(q("Play List.trackid"), q("track.trackid"));
    app = std::make_unique<LinkLevelApp>();
    ASSERT_TRUE(prefsFolder.isValid());
    Preference::overrideConfigFolder(prefsFolder.path());
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(q("search.prefs"), QString(), QString());
    Utilitaires::SetPreferenceExistsFunction([](const QString& key) { return Utilitaires::PreferenceExists(key); });
  }
  void TearDown() override {
    w.reset();
    delete list;
    app.reset();
    Utilitaires::SetPreferenceExistsFunction(nullptr);
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
    recordstest::resetModule();
  }

  void link(const QString& source, const QString& destination) {
    const std::shared_ptr<QRXField> from = db->GetField(source);
    const std::shared_ptr<QRXField> to = db->GetField(destination);
    ASSERT_TRUE(from && to) << source.toStdString();
    if (!from->HasNVersUnLinks()) db->DefineQRXLink(from, to, NVersUn, source + q("_fk"));
  }

  // A record list of the table text (alias allowed) on database i.
  CCQRXList& makeList(const QString& tableText, const QString& column, qint64 databaseIndex = 1) {
    delete list;
    list = new CCQRXList(&window);
    list->mTableName = tableText;
    list->mListDatabaseIndex = databaseIndex;
    list->mColumnFields = ListNaming::aliasTableName(tableText) + u'.' + column;
    list->mColumnsCount = 1;
    list->Event_Open();
    return *list;
  }

  // A new dialog for the list, as its Find command makes it, attached and
  // shown offscreen.
  QRXFindWindow& openDialog(bool recentSearches = true) {
    w.reset();
    w = std::make_unique<QRXFindWindow>(list->modelTableName(), recentSearches);
    w->attach(*list);
    w->QDialog::show();
    return *w;
  }

  CommonListBox& grid() const { return *w->ListboxAdvancedSearch(); }
  QStringList cells(qint64 row) const {
    return {grid().Cell(row, 0), grid().Cell(row, 1), grid().Cell(row, 2), grid().Cell(row, 3)};
  }
  std::shared_ptr<QRXField> tagField(qint64 row) const { return qrxsearch::searchRow(grid(), row).tagField; }
  QRXSearchExtensionPtr tagExtension(qint64 row) const { return qrxsearch::searchRow(grid(), row).tagExtension; }

  // A real click on a cell, long after the previous one (never the second
  // click of a double click).
  void click(qint64 row, qint64 column) {
    qrxtest::doubles().clock->advanceMs(2000);
    const QRect cell = grid().visualRect(grid().model()->index(int(row), int(column)));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }

  qrxtest::ScriptedPopupMenus& menus() { return *qrxtest::doubles().popupMenus; }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
  // The texts of the last menu shown, "-" for a separator, "[…]" for a
  // submenu.
  QStringList lastMenu() {
    QStringList texts;
    if (menus().shown.empty()) return texts;
    for (const platform::MenuItem& item : menus().shown.back()) texts << item.text;
    return texts;
  }

  recordstest::ScratchDatabase scratch;
  recordstest::ScratchDatabase other;
  QRXDatabasePtr db;
  QRXDatabasePtr db2;
  std::unique_ptr<LinkLevelApp> app;
  QTemporaryDir prefsFolder;
  QWidget window;
  CCQRXList* list = nullptr;
  std::unique_ptr<QRXFindWindow> w;
};

// The model files' tests: a file's bytes, written and read whole.
inline QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs the step while files may hold 4 bytes at most: a write fails
// whoever runs the test, root included.
inline void withTinyFiles(const std::function<void()>& step) {
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = previous;
  tiny.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  step();
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousSignal);
}

// A search extension registered with the application for a table.
inline std::shared_ptr<searchtest::ScriptedExtension> addExtension(QRXApplication& app, const QString& name,
                                                                   const QString& table,
                                                                   std::optional<QStringList> tests) {
  auto extension = std::make_shared<searchtest::ScriptedExtension>();
  extension->mDisplayName = name;
  extension->table = table;
  extension->tests = std::move(tests);
  app.AddSearchExtension(extension);
  return extension;
}

}  // namespace findrows
