// Shared set-up of the import layer's tests: a small music store in an
// SQLite file or a PostgreSQL database registered as database 1, an
// application object (the registries of modules and options), a shown
// record list on the albums, import files in a temporary folder, and the
// import windows open at any moment.
#pragma once

#include "app/AppTestSupport.h"
#include "records/test_records_fixture.h"
#include "support/Doubles.h"

#include "grid/CommonListBox.h"
#include "import/ImportLayerRegistration.h"
#include "import/QRXImportTabuledText.h"
#include "import/WindowImportTabuledText.h"
#include "list/CCQRXList.h"
#include "list/CCQRXListOwner.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace importtest {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }
using recordstest::Engine;

inline QString storeSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  return q(R"(
CREATE TABLE "Music Genre" (
  genreid INTEGER PRIMARY KEY,
  "Name; Label" VARCHAR(120) NOT NULL
);
CREATE TABLE album (
  albumid INTEGER PRIMARY KEY,
  title VARCHAR(160) NOT NULL,
  genreid INTEGER REFERENCES "Music Genre" (genreid),
  price NUMERIC(10,2),
  released DATE,
  added TIMESTAMP,
  explicit BOOLEAN,
  cover %1
);
)")
      .arg(lite ? q("BLOB") : q("bytea"));
}

inline QStringList storeData() {
  return {q("INSERT INTO \"Music Genre\" (genreid, \"Name; Label\") VALUES (1,'Jazz'),(2,'Rock; Roll')"),
          q("INSERT INTO album (albumid,title,genreid,price,released,added,explicit) VALUES "
            "(1,'Blue Train',1,9.99,'1957-09-15','2009-12-31 10:00:00',FALSE),"
            "(2,'It''s Only Rock',2,12.50,'1974-10-18','2010-01-15 08:30:00',TRUE)")};
}

// Every import window open now (a closed one is gone once deletions ran).
inline std::vector<WindowImportTabuledText*> importWindows() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::vector<WindowImportTabuledText*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<WindowImportTabuledText*>(widget)) windows.push_back(window);
  return windows;
}

// A new window on the file, its encoding and separators guessed and the
// file explored, as the import module opens it.
inline WindowImportTabuledText* exploredWindow(const QString& path) {
  auto* window = new WindowImportTabuledText;
  window->Constructor(false);
  window->inputFile = path;
  window->SearchInputEncodings();
  EXPECT_TRUE(window->InputFileToSourceDB());
  return window;
}

inline void closeImportWindows() {
  for (WindowImportTabuledText* window : importWindows()) {
    window->setImportRunning(false);
    delete window;
  }
}

// A record store with its album list and an application object.
class ImportFixture : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), storeSchema(GetParam()), &error)) << error.toStdString();
    for (const QString& sql : storeData()) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    app = std::make_unique<apptest::ScriptedApp>();
    qrximport::registerImportLayer();
  }
  void TearDown() override {
    closeImportWindows();
    delete list;
    app.reset();
    framework() = FrameworkRegistry{};
    recordstest::resetModule();
  }

  bool isPostgres() const { return GetParam() == Engine::PostgreSQL; }

  // The albums, shown in a window of their own.
  CCQRXList& albums() {
    list = new CCQRXList(&listWindow);
    list->setListOwner(&owner);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = q("album");
    list->mColumnFields = q("album.albumid,album.title");
    list->mColumnsCount = 2;
    list->mSortClause = q("album.albumid asc");
    list->Event_Open();
    listWindow.show();
    list->RedrawListbox(true, false);
    return *list;
  }

  // A file of these bytes in the temporary folder.
  QString writeBytes(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // A text file in UTF-8.
  QString importFile(const QString& name, const QString& text) { return writeBytes(name, text.toUtf8()); }

  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }

  QTemporaryDir dir;
  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  std::unique_ptr<apptest::ScriptedApp> app;
  CCQRXListOwner owner;
  QWidget listWindow;
  CCQRXList* list = nullptr;
};

inline const char* engineName(const testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace importtest
