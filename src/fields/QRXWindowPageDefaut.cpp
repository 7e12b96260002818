// The default page window: its design, the generated field containers and
// its sizing to the content on Zoom.
#include "fields/QRXWindowPageDefaut.h"

#include "appbase/CloseCommand.h"
#include "appbase/MenuModel.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/FieldTypes.h"
#include "fields/CCQRXBinaryField.h"
#include "fields/CCQRXCheckBoxField.h"
#include "fields/CCQRXTextField.h"
#include "fields/TextFieldRules.h"
#include "records/QRXDatabaseModule.h"
#include "windows/CCQRXPage.h"
#include "windows/QRXToolbarNavigation.h"

#include <QEvent>
#include <QPalette>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <utility>

// ------------------------------------------------------------ construction

QRXWindowPageDefaut::QRXWindowPageDefaut(const QRXDatabasePtr& database, const QString& tableName, qint64 rowID)
    : QRXPageWindow(database, tableName, rowID, nullptr, false) {
  // The host of the object form names no registry entry.
  construct(0);
}

QRXWindowPageDefaut::QRXWindowPageDefaut(qint64 databaseIndex, const QString& tableName, qint64 rowID)
    : QRXPageWindow(databaseIndex, tableName, rowID, nullptr, false) {
  construct(databaseIndex);
}

void QRXWindowPageDefaut::construct(qint64 hostDatabaseIndex) {
  Layout();
  CreateControls();
  AddMenuHandlers();
  mPage->mRowID = mRowID;
  mPage->mTableName = mTableName;
  mPage->mDBIndex = hostDatabaseIndex;
  PopulateCCQRXPage();
}

void QRXWindowPageDefaut::Layout() {
  setDocumentDesign(QStringLiteral("Saisie"), QSize(kDesignWidth, kDesignHeight));
  QPalette background = palette();
  background.setColor(QPalette::Window, Qt::white);
  setPalette(background);
}

void QRXWindowPageDefaut::CreateControls() { _CreateControls0(); }

void QRXWindowPageDefaut::_CreateControls0() {
  // The host is the central widget: it follows the window on all four sides.
  mPage = new CCQRXPage(this);
  mPage->setObjectName(QStringLiteral("inCCQRXPage"));
  setCentralWidget(mPage);
  mPage->mDBIndex = 1;
  mPage->mContentWidth = 0;
  mPage->mContentHeight = 0;
  mPage->mRowID = 0;
  mPage->mTableName.clear();
  // OK, Cancel and the moves, as on every designed page: a Linux title bar
  // has no button that stands in for them. The finishing step puts the bar
  // at the top.
  new QRXToolbarNavigation(this);
}

void QRXWindowPageDefaut::AddMenuHandlers() {
  // Closing goes through the page's close policy (closeEvent); the command
  // is always taken. Paste Array is bound by the window base, Print and
  // Page Setup by the page window base.
  bindCloseCommand(this);
}

// ------------------------------------------------------------ the generated page

bool QRXWindowPageDefaut::recordIsQueryable() {
  // A table whose records nothing names has no record to show: the page
  // stays empty, as it would after the database refused a condition.
  const std::shared_ptr<QRXTable> table = mDatabase->GetTable(mTableName);
  if (table == nullptr || !table->Names().namesRows()) return false;
  const QString sql = QStringLiteral("select * from ") + table->SQLName() + QStringLiteral(" where ") +
                      table->Names().condition(mRowID, table->SQLName());
  const RecordSetPtr rows = mDatabase->SQLSelect(sql, false);
  if (rows == nullptr) return false;
  rows->Close();
  return true;
}

// A binary column's bytes are never offered as text to edit: its field
// shows their size and a save leaves them as stored.
CCQRXControl* QRXWindowPageDefaut::newControlFor(const std::shared_ptr<QRXField>& field) {
  if (FieldTypes::isBinary(field->FieldType)) return new CCQRXBinaryField();
  if (field->IsaInteger()) return new CCQRXNumberField();
  if (field->IsaBoolean()) return new CCQRXCheckBoxField();
  return new CCQRXTextField();
}

void QRXWindowPageDefaut::PopulateCCQRXPage() {
  if (mDatabase == nullptr) return;
  // The model's columns, kept only where the model resolves a name into a
  // field: a model out of step with the table never gives a control
  // without a column type. Each container shows and binds its column under
  // the name the engine gives it, the name the page's record set carries:
  // the model's name drops blanks ("bill to; city" is "billto;city" there)
  // and would find no value to load.
  std::vector<std::pair<QString, std::shared_ptr<QRXField>>> columns;
  for (const QString& name : mDatabase->GetListOfFieldsNames(mTableName))
    if (std::shared_ptr<QRXField> field = mDatabase->GetField(mTableName, name))
      columns.emplace_back(field->mCatalogueName.isEmpty() ? name : field->mCatalogueName, field);
  if (!recordIsQueryable()) return;

  const qint64 count = qint64(columns.size());
  mPage->mContentHeight = kRowStep * count + kRowTop;
  qint64 contentWidth = 0;
  const int controlWidth = mPage->inCanvas()->width() - 50;
  // Top to bottom, so that the keyboard's Tab moves down the page.
  for (qint64 i = 0; i < count; ++i) {
    const auto& [name, field] = columns[size_t(i)];
    CCQRXControl* control = newControlFor(field);
    contentWidth = std::max<qint64>(contentWidth, control->width() + 20);
    control->SetLabel(name);
    control->SetTableName(mTableName);
    control->SetFieldName(name);
    control->mWindow = this;
    // No page shows a stored password: a password column's field stays
    // empty and writes a hash only when typed in.
    if (auto* text = qobject_cast<CCQRXTextField*>(control); text && TextFieldRules::isPasswordColumn(mTableName, name))
      text->inTextField->SetPasswordColumn(true);
    // A column the engine gives its values is shown, not typed into.
    if (field->Generated) {
      if (auto* text = qobject_cast<CCQRXTextField*>(control))
        text->inTextField->setReadOnly(true);
      else
        control->setEnabled(false);
    }
    // The container keeps its designed height.
    control->resize(controlWidth, control->height());
    mPage->EmbedWithin(control, kControlLeft, int(kRowTop + kRowStep * i));
  }
  PopulateQRXControls(nullptr);
  mPage->mContentWidth = contentWidth;
  mPage->DoResizeScrollBars();
}

std::vector<CCQRXControl*> QRXWindowPageDefaut::generatedControls() const {
  std::vector<CCQRXControl*> controls;
  for (QObject* child : mPage->inCanvas()->children())
    if (auto* control = qobject_cast<CCQRXControl*>(child)) controls.push_back(control);
  std::stable_sort(controls.begin(), controls.end(),
                   [](const CCQRXControl* a, const CCQRXControl* b) { return a->y() < b->y(); });
  return controls;
}

// ------------------------------------------------------------ Zoom

void QRXWindowPageDefaut::changeEvent(QEvent* event) {
  QRXPageWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  if ((windowState() & Qt::WindowMaximized) && !(change->oldState() & Qt::WindowMaximized)) Event_Maximize();
}

void QRXWindowPageDefaut::Event_Maximize() {
  // Leave the maximised state first, or the window manager keeps the
  // screen's size over the one set here.
  setWindowState(windowState() & ~Qt::WindowMaximized);
  // The window's content area, below its menu bar and toolbar, takes the
  // content's size.
  const int width = int(mPage->mContentWidth);
  resize(width, int(mPage->mContentHeight) + chromeHeight(width));
}

// ------------------------------------------------------------ factory

namespace qrxfields {

QRXWindowPageDefaut* newDefaultPageWindow(const QRXDatabasePtr& database, const QString& tableName, qint64 rowID) {
  return QRXPageWindow::make<QRXWindowPageDefaut>(database, tableName, rowID);
}

}  // namespace qrxfields
