// The database structure window: its design, its diagram and its zones.
#include "demo/WindowStructure.h"

#include "app/QRXApplication.h"
#include "appbase/CloseCommand.h"
#include "appbase/ControlIndexes.h"
#include "appbase/Exceptions.h"
#include "appbase/MenuModel.h"
#include "appbase/WindowPlacement.h"
#include "demo/MusicStore.h"
#include "demo/QRXTransparentButton.h"
#include "windows/DesignLayout.h"

#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace musicstore {

// One table of rectangles drives both the painted diagram and the clicks on it:
// drawStructurePicture paints a box for each entry, CreateControls lays a transparent button over
// the same coordinates, and ZoneAction looks the clicked button's name up again to find the table
// to open. Changing an entry therefore moves picture and click area together. The window builds
// and shows itself in its constructor, called through instance(), and is deleted on closing. The
// shared pointer is a QPointer, which turns null by itself then, so the next call makes a new
// window.
const std::vector<StructureZone>& structureZones() {
  // The names after the second zone are numbered after its name and do not
  // name their tables.
  static const std::vector<StructureZone> zones = {
      {"QRXTransparentButtonArtists", "artist", 18, 23, 121, 83},
      {"QRXTransparentButtonAlbums", "album", 182, 54, 136, 91},
      {"QRXTransparentButtonAlbums1", "track", 381, 73, 162, 213},
      {"QRXTransparentButtonAlbums2", "mediatype", 588, 114, 155, 71},
      {"QRXTransparentButtonAlbums3", "genre", 588, 204, 123, 82},
      {"QRXTransparentButtonAlbums4", "playlisttrack", 789, 124, 149, 122},
      {"QRXTransparentButtonAlbums5", "playlist", 983, 163, 126, 82},
      {"QRXTransparentButtonAlbums6", "employee", 149, 264, 168, 331},
      {"QRXTransparentButtonAlbums7", "invoiceline", 367, 314, 195, 132},
      {"QRXTransparentButtonAlbums8", "invoice", 610, 314, 167, 211},
      {"QRXTransparentButtonAlbums9", "customer", 837, 314, 193, 292},
  };
  return zones;
}

namespace {

// The comparison is case-sensitive. A table without a zone gives a null rectangle, which is not
// valid, and the caller then leaves out the link.
QRect boxOf(const QString& table) {
  for (const StructureZone& zone : structureZones())
    if (table == QLatin1String(zone.table)) return QRect(zone.left, zone.top, zone.width, zone.height);
  return QRect();
}

void drawBox(QPainter& p, const StructureZone& zone) {
  const QRect box(zone.left, zone.top, zone.width, zone.height);
  p.setPen(QPen(QColor(0x33, 0x55, 0x88), 1));
  p.setBrush(QColor(0xF4, 0xF8, 0xFF));
  // A one-pixel outline is painted one pixel wider and taller than its rectangle. For the artist
  // box (left 18, width 121) the shrunken rectangle puts the right border on pixel 138, the last
  // one of the zone.
  p.drawRect(box.adjusted(0, 0, -1, -1));
  const QRect title(box.left(), box.top(), box.width(), 20);
  // Starts one pixel in at the left, top and right, so that the outline just drawn stays visible
  // around the title.
  p.fillRect(title.adjusted(1, 1, -1, 0), QColor(0x33, 0x55, 0x88));
  QFont bold = p.font();
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(Qt::white);
  p.drawText(title.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, QLatin1String(zone.table));
  // Back to the plain face before the row height is measured, since fontMetrics() reads the
  // painter's current font.
  QFont plain = bold;
  plain.setBold(false);
  p.setFont(plain);
  p.setPen(QColor(0x22, 0x22, 0x22));
  int y = box.top() + 22;
  const int step = std::max(12, p.fontMetrics().height());
  for (const QString& column : musicStoreColumns(QLatin1String(zone.table))) {
    // Columns that would pass the bottom edge are left out. The artist box has its first row at 45
    // and its bottom at 105: rows of 12 pixels give room for five columns, rows of 16 for three.
    if (y + step > box.bottom()) break;
    p.drawText(QRect(box.left() + 6, y, box.width() - 10, step), Qt::AlignVCenter | Qt::AlignLeft, column);
    y += step;
  }
}

}  // namespace

QImage drawStructurePicture() {
  QImage picture(1129, 626, QImage::Format_RGB32);
  // A new QImage holds undefined pixels until it is filled.
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The links first, from box centre to box centre, so the boxes cover their ends.
  p.setPen(QPen(QColor(0x99, 0x99, 0x99), 2));
  for (const auto& [child, parent] : musicStoreReferences()) {
    // A table that refers to itself would give a line from its centre to the same point, hidden
    // under its own box.
    if (child == parent) continue;
    const QRect from = boxOf(child), to = boxOf(parent);
    if (from.isValid() && to.isValid()) p.drawLine(from.center(), to.center());
  }
  for (const StructureZone& zone : structureZones()) drawBox(p, zone);
  return picture;
}

}  // namespace musicstore

// ------------------------------------------------------------- the window

namespace {

QPointer<WindowStructure>& shared() {
  static QPointer<WindowStructure> window;
  return window;
}

}  // namespace

WindowStructure* WindowStructure::instance() {
  if (!shared()) shared() = new WindowStructure;
  return shared();
}

WindowStructure::WindowStructure() {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("WindowStructure"));
  new MenuBarView(menuBar());
  bindCloseCommand(this);
  Layout();
  CreateControls();
  // Exactly its content and its menu bar where the screen holds them; on a
  // smaller screen as large as the screen, its content scrolling.
  const QSize design(kWidth, kHeight + menuBar()->sizeHint().height());
  WindowPlacement::setScrollingDesign(*this, design, true);
  resize(design);
  // Wholly on the palette's screen, beside the palette where there is room.
  WindowPlacement::placeAtOpening(*this, false);
  show();
}

// Runs before show(), because changing the flags of a visible window hides it.
void WindowStructure::Layout() {
  setWindowTitle(QStringLiteral("Brenlow Database Structure"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  setWindowFlag(Qt::WindowCloseButtonHint, true);
}

// The zones are children of the picture's label, not of the area, so their coordinates are the
// picture's own and they scroll with it.
void WindowStructure::CreateControls() {
  QWidget* area = qrxwindows::scrolledContentArea(*this, QSize(kWidth, kHeight), QStringLiteral("StructureArea"));
  auto* well = new QLabel(area);
  well->setObjectName(QStringLiteral("ImageWellStructure"));
  well->setPixmap(QPixmap::fromImage(musicstore::drawStructurePicture()));
  well->setGeometry(0, 0, 1129, 626);
  WksUITools::SetTabIndex(well, 0);
  int tabIndex = 0;
  for (const musicstore::StructureZone& zone : musicstore::structureZones()) {
    auto* button = new QRXTransparentButton(well);
    button->setObjectName(QLatin1String(zone.name));
    button->setGeometry(zone.left, zone.top, zone.width, zone.height);
    WksUITools::SetTabIndex(button, tabIndex++);
    // The handler keeps its own copy of the name, since it runs long after this loop has ended.
    const QString name = button->objectName();
    connect(button, &QRXTransparentButton::Action, this, [this, name] { ZoneAction(name); });
  }
}

QLabel* WindowStructure::ImageWellStructure() const { return findChild<QLabel*>(QStringLiteral("ImageWellStructure")); }

// Throws for an unknown name instead of returning null, so a caller can use the result directly.
// ImageWellStructure, by contrast, passes on whatever findChild gives.
QRXTransparentButton* WindowStructure::Zone(const QString& name) const {
  auto* zone = findChild<QRXTransparentButton*>(name);
  if (!zone) throw NilObjectException(QStringLiteral("NilObjectException"), QStringLiteral("no zone named ") + name);
  return zone;
}

// The name "QRXTransparentButtonAlbums3", for example, leads to "genre": only the zone table links
// the two. A name found in no entry opens nothing.
void WindowStructure::ZoneAction(const QString& zoneName) {
  for (const musicstore::StructureZone& zone : musicstore::structureZones())
    if (zoneName == QLatin1String(zone.name)) QRXApp()->GetWindowListForTableName(1, QLatin1String(zone.table), false);
}
