// QRXWindowPageDefaut: the record page window generated for a table that
// has no designed one. Its only design control is a scrollable page host,
// inCCQRXPage; at construction it places in the host one labelled field
// container per column of the table, in the schema model's order: a number
// field for an integer column, a check box for a Boolean column, the size
// of its bytes, read only, for a binary column, a text field for any
// other. From then on the page window base locks, loads,
// saves and navigates the record through these containers.
//
// Built hidden, like every page window: the opener prepares the record and
// shows it. Use newDefaultPageWindow (or QRXPageWindow::make) so that the
// finishing step runs.
//
// It lives with the field containers rather than with the window bases
// because it builds them.
#pragma once

#include "windows/QRXPageWindow.h"

class CCQRXControl;
class CCQRXPage;

class QRXWindowPageDefaut : public QRXPageWindow {
  Q_OBJECT

public:
  static constexpr int kDesignWidth = 650;
  static constexpr int kDesignHeight = 450;
  // Rows of generated containers: the first at kRowTop, one every kRowStep.
  static constexpr int kRowTop = 10;
  static constexpr int kRowStep = 30;
  static constexpr int kControlLeft = 10;

  // Row id 0 opens the window for a new record. The index form takes the
  // registry's database of that index (1-based).
  QRXWindowPageDefaut(const QRXDatabasePtr& database, const QString& tableName, qint64 rowID);
  QRXWindowPageDefaut(qint64 databaseIndex, const QString& tableName, qint64 rowID);

  CCQRXPage* inCCQRXPage() const { return mPage; }
  bool IsDefaultPageWindow() override { return true; }

  // Builds the containers; each constructor calls it once. A window
  // without a database, or whose record query the database refuses, stays
  // empty.
  virtual void PopulateCCQRXPage();

  // The generated containers, top to bottom.
  std::vector<CCQRXControl*> generatedControls() const;

protected:
  // Zoom arrives here as the maximised state: the window leaves it and
  // takes the size of the generated content instead.
  void changeEvent(QEvent* event) override;
  virtual void Event_Maximize();

private:
  void Layout();
  void CreateControls();
  void _CreateControls0();
  void AddMenuHandlers();
  void construct(qint64 hostDatabaseIndex);
  // The page's record can be queried: the query the content is built for.
  bool recordIsQueryable();
  CCQRXControl* newControlFor(const std::shared_ptr<QRXField>& field);

  CCQRXPage* mPage = nullptr;
};

namespace qrxfields {

// The window factory's default page: a finished, hidden QRXWindowPageDefaut
// for the table and row id of the database (0: a new record).
QRXWindowPageDefaut* newDefaultPageWindow(const QRXDatabasePtr& database, const QString& tableName, qint64 rowID);

}  // namespace qrxfields
