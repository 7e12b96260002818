// App: the music-store demonstration's application object. The framework's
// start-up, database definition, login, registries and commands do the
// work; App supplies what is particular to the sample: its designed list
// and page windows (by table name, through the factory's hooks), the links
// read from every database's FOREIGN KEY clauses, the name of its
// preference file, its application icon, the structure window's menu
// command and, at the end of the start-up, the About text and the "Tables"
// palette.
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
  void Hook_DefineApplicationLinks(QRXDatabase& database) override { DefineLinksFromForeignKeys(database); }
  // The store's compact disc: the login and update dialogs show it, and the
  // desktop shows it for every window.
  QPixmap DefineApplicationIcon() override;
};

// The running application object as App; IllegalCastException otherwise.
App* theApp();
