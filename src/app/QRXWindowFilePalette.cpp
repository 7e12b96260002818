// The table-button palette: visibility by table and right, and the packing
// of the visible buttons into one column (each button one point below the
// one above it, the first at 1). Hidden buttons keep their place in the
// order through the Top they had when they were last moved.
#include "app/QRXWindowFilePalette.h"

#include "records/QRXDatabaseModule.h"
#include "records/Rights.h"
#include "util/WindowsAndControls.h"
#include "windows/QRXBevelTableBtn.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

// A tool window alone is stacked as any other by most window managers: the
// palette asks to stay above, while the program is the active one, so that
// no document window covers its buttons, and lets other programs' windows
// come over it.
QRXWindowFilePalette::QRXWindowFilePalette(QWidget* parent)
    : PositionSavingWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { keepAboveDocuments(state == Qt::ApplicationActive); });
}

void QRXWindowFilePalette::keepAboveDocuments(bool above) {
  // The native window takes the change as it stands: the widget's own
  // setWindowFlag would hide it.
  if (QWindow* handle = windowHandle())
    handle->setFlag(Qt::WindowStaysOnTopHint, above);
  else
    setWindowFlag(Qt::WindowStaysOnTopHint, above);
}

QList<QRXBevelTableBtn*> QRXWindowFilePalette::tableButtons() const { return findChildren<QRXBevelTableBtn*>(); }

void QRXWindowFilePalette::sortByTop(QList<QRXBevelTableBtn*>& buttons) {
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](const QRXBevelTableBtn* a, const QRXBevelTableBtn* b) { return a->y() < b->y(); });
}

void QRXWindowFilePalette::ShowTableButton(const QString& table, bool visible) {
  QList<QRXBevelTableBtn*> buttons = tableButtons();
  for (QRXBevelTableBtn* button : buttons)
    if (button->mTableName.compare(table, Qt::CaseInsensitive) == 0) button->setVisible(visible);
  sortByTop(buttons);
  int top = 1;
  for (QRXBevelTableBtn* button : buttons) {
    // isHidden: the button's own state, whether or not the palette shows.
    if (button->isHidden()) continue;
    button->move(button->x(), top);
    top += button->height() + 1;
  }
}

void QRXWindowFilePalette::UpdateVisibilityOfButtons() {
  for (const QRXDatabasePtr& database : QRXDatabaseModule::theQrxDatabases) {
    if (!database) continue;
    for (const QString& table : database->GetListOfAdminTablesNames())
      ShowTableButton(table, QRXDatabaseModule::QRXcanUserSeeInPaletteTableField(table, QStringLiteral("*")));
  }
}

void QRXWindowFilePalette::ShowOrHideEndSessionButton(bool visible) {
  if (QWidget* button = Utilitaires::GetControlByName(this, QStringLiteral("QRXBevelTableBtnFinSession")))
    button->setVisible(visible);
}
