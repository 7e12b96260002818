// WindowStructure: the diagram of the sample database's eleven tables.
// Each table's box in the picture lies under a transparent zone; clicking a
// zone opens the list window of its table from database 1 (the designed
// one when the application has one). Only one structure window exists at a
// time: WindowStructure::instance() gives the open one or makes a new one.
//
// The diagram is drawn from the zone table itself (drawStructurePicture),
// so every box is exactly under its zone.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <vector>

class QLabel;
class QRXTransparentButton;

namespace musicstore {

struct StructureZone {
  const char* name;
  const char* table;  // lower case, as the factory receives it
  int left, top, width, height;
};

// The eleven zones, in creation order.
const std::vector<StructureZone>& structureZones();

// The diagram: 1129 × 626, one box per zone (the table's name and
// columns) and a line for each reference between two tables.
QImage drawStructurePicture();

}  // namespace musicstore

class WindowStructure : public QMainWindow {
  Q_OBJECT
public:
  static constexpr int kWidth = 1128;
  static constexpr int kHeight = 626;

  // The open structure window, or a new one (visible from its creation).
  static WindowStructure* instance();

  QLabel* ImageWellStructure() const;
  QRXTransparentButton* Zone(const QString& name) const;

  // Every zone's handler: opens the list of its table (from the zone table).
  void ZoneAction(const QString& zoneName);

private:
  WindowStructure();
  void Layout();
  void CreateControls();
};
