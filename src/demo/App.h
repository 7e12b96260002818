// App: the music-store demonstration's application object. The framework's
// start-up, database definition, login, registries and commands do the
// work; App supplies what is particular to the sample: its designed list
// and page windows (by table name, through the factory's hooks), the links
// read from every database's FOREIGN KEY clauses, the name of its
// preference file, its application icon, the structure window's menu
// command, the tables a store's database holds and the new sample offered
// when the chosen file cannot serve, and, at the end of the start-up, the
// About text and the "Tables" palette.
#pragma once

#include "app/QRXApplication.h"

#include <QString>
#include <functional>
#include <vector>

namespace musicstore {

// The window factory's maps: a table name (compared without regard to
// case, first equal row wins) and the window class made for it.
struct ListWindowChoice {
  QString table;
  QString windowClass;
  std::function<QWidget*()> make;
};
struct PageWindowChoice {
  QString table;
  QString windowClass;
  std::function<QRXPageWindowInterface*(const QRXDatabasePtr& database, const QString& table, qint64 rowID)> make;
};
const std::vector<ListWindowChoice>& listWindowChoices();
const std::vector<PageWindowChoice>& pageWindowChoices();

}  // namespace musicstore

class App : public QRXApplication {
  Q_OBJECT
public:
  App();

  QRX_TEXT(App, kNewSampleDatabase, "New Sample Database");
  QRX_TEXT(App, kNewSampleNotMade, "The new sample database could not be made.");

  QString NameOfLocalPreferenceFile() override { return QStringLiteral("QRXBrenlow application 2017 Prefs"); }

  // The "ShowBrenlowStructure" menu command: the one structure window,
  // brought forward. Always handled.
  virtual bool _ShowBrenlowStructure_Action();
  virtual void Constructor() {}

  // The factory's hooks are public: their answers are plain table look-ups.
  QWidget* Hook_DefineWindowListForTableName(const QRXDatabasePtr& database, const QString& table,
                                             qint64 databaseIndex) override;
  QRXPageWindowInterface* Hook_DefineWindowPageForTableName(const QRXDatabasePtr& database, const QString& table,
                                                            qint64 rowID, const QString& alternateTableName) override;

protected:
  void Hook_Open() override;
  // A database file of the store holds the store's tables; when the file
  // chosen cannot be used, a new sample is offered beside it.
  QStringList Hook_ApplicationTables() override;
  QString Hook_NewDatabaseOffer() override { return kNewSampleDatabase(); }
  bool Hook_MakeNewDatabase() override;
  void Hook_DefineApplicationLinks(QRXDatabase& database) override { DefineLinksFromForeignKeys(database); }
  // The store's compact disc: the login and update dialogs show it, and the
  // desktop shows it for every window.
  QPixmap DefineApplicationIcon() override;
};

// The running application object as App; IllegalCastException otherwise.
App* theApp();
