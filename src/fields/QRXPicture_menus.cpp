// The picture field's menus: the Edit items it answers and enables, its
// contextual menu (built as data, shown through the popup-menu service),
// and opening its content in the viewer window.
#include "fields/QRXPicture.h"

#include "appbase/MenuModel.h"
#include "appbase/SimpleApplication.h"
#include "fields/pickers/QRXWindowPDFViewer.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// Names of the two open commands, shared by ConstructContextualMenu, which puts them on its items,
// and ContextualMenuAction, which compares against them; the text shown plays no part in the
// choice.
constexpr const char* kOpenInside = "OpenInsideApplication";
constexpr const char* kOpenWithSystem = "OpenWithSystemApplication";

platform::MenuItem item(const QString& text, const char* name) {
  platform::MenuItem entry;
  entry.text = text;
  entry.name = QLatin1String(name);
  return entry;
}

// False when no QGuiApplication is running, since the clipboard cannot be reached without one.
bool clipboardOffersPicture() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasImage();
}

// Can only turn an item on: a false condition leaves its state as it was, and a name the bar does
// not hold is passed over.
void enable(MenuBar& bar, const char* name, bool on) {
  if (!on) return;
  if (MenuItem::Ptr entry = bar.child(QLatin1String(name))) entry->setEnabled(true);
}

// A new viewer for each opening; it deletes itself when closed, and one
// that could not show its PDF goes at once.
void openInNewViewer(const QByteArray& pdf, const QImage& picture, const QString& title) {
  auto* viewer = new QRXWindowPDFViewer;
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  if (!pdf.isEmpty()) {
    if (!viewer->SetPDF(pdf, title)) delete viewer;
  } else {
    viewer->SetPicture(picture, title);
  }
}

}  // namespace

void QRXPicture::bindMenuCommands() {
  // Passing false lets mNoPaste refuse the clear, as it does from the contextual menu.
  MenuCommands::bind(this, QStringLiteral("EditClear"), [this] { return DoClear(false); });
  MenuCommands::bind(this, QStringLiteral("EditCopy"), [this] { return DoCopy(); });
  MenuCommands::bind(this, QStringLiteral("EditPaste"), [this] { return DoPaste(); });
  MenuCommands::addEnabler(this, [this](MenuBar& bar) { EnableMenuItems(bar); });
}

void QRXPicture::EnableMenuItems(MenuBar& bar) const {
  // DoCopy refuses without a picture, even when PDF bytes are held, so Copy follows the picture
  // alone.
  enable(bar, "EditCopy", ContainsPicture());
  // A field refusing pastes leaves Clear and Paste to the other rules.
  if (mNoPaste) return;
  enable(bar, "EditClear", ContainsPicture());
  enable(bar, "EditPaste", clipboardOffersPicture());
}

std::vector<platform::MenuItem> QRXPicture::ConstructContextualMenu() const {
  std::vector<platform::MenuItem> items;
  if (!mNoPaste) items.push_back(item(SimpleApplication::kEditClear(), "EditClear"));
  items.push_back(item(SimpleApplication::kEditCopy(), "EditCopy"));
  if (!mNoPaste) items.push_back(item(SimpleApplication::kEditPaste(), "EditPaste"));
  items.push_back(item(QStringLiteral("-"), ""));
  items.push_back(item(kOpenInsideApplication(), kOpenInside));
  items.push_back(item(kOpenWithSystemApplication(), kOpenWithSystem));
  return items;
}

// Dispatches on the item's name. The edit commands give back their own result; the two open
// commands run and still answer false, which contextMenuEvent does not look at.
bool QRXPicture::ContextualMenuAction(const platform::MenuItem& chosen) {
  const QString& name = chosen.name;
  if (name == QLatin1String("EditClear")) return DoClear(false);
  if (name == QLatin1String("EditCopy")) return DoCopy();
  if (name == QLatin1String("EditPaste")) return DoPaste();
  if (name == QLatin1String(kOpenInside)) OpenInWindow();
  if (name == QLatin1String(kOpenWithSystem)) OpenWithSystemApplication();
  return false;
}

void QRXPicture::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(ConstructContextualMenu(),
                                                                                 event->globalPos(), this);
  if (chosen) ContextualMenuAction(*chosen);
}

// ----------------------------------------------------------------- viewer

QRXPicture::ViewerOpener& QRXPicture::viewerOpener() {
  // One opener for the whole process, made at the first call and handed out by reference, so
  // assigning to it changes what later openings use, whichever field asks.
  static ViewerOpener opener = openInNewViewer;
  return opener;
}

void QRXPicture::OpenInWindow() {
  if (!ContainsPDF() && !ContainsPicture()) return;
  QRXPictureHolder* h = holder();
  const QString title = h != nullptr ? h->AssignTitle(*this) : QString();
  // The PDF wins when both are held, and the picture is then passed as a null image. An opener
  // emptied by assignment is skipped, where calling it would throw.
  if (ViewerOpener& open = viewerOpener()) open(mPDF, ContainsPDF() ? QImage() : mPicture, title);
}

void QRXPicture::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click arrives here; clearing the flag keeps a move with the
  // button still down from starting a drag.
  mPressTaken = false;
  event->accept();
  OpenInWindow();
}
