// The designed windows of the demonstration are data: per window a table of
// control records in creation order, which is also the tab order. One
// builder reads a table and, for each record, creates the control through
// the table of control classes (by class name), names it, places it with
// its edge locks (WksUITools::Place), gives it its tab index and binding and
// applies its settings.
//
// Binding convention: a record carries its binding (mTableName, mFieldName,
// mJoinClause, mDatabaseIndex); a control named QRXTF<Table>_<Field>,
// digits allowed after the field, is bound to that table and field, which
// conventionalBinding() reads back from the name.
//
// A record whose class has no row in the class table creates nothing: the
// builder lists its name, so that a window says what it lacks instead of
// standing something else in for it.
#pragma once

#include "appbase/ControlGeometry.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;
class CCQRXList;
class CCQRXListOwner;

namespace musicstore {

struct ListConfiguration;

// Settings a record switches on beyond its class's defaults.
enum ControlFlag : unsigned {
  NoFlags = 0,
  ReadOnly = 1,              // read-only and disabled
  RemoteSearchContains = 2,  // mAllowRemoteSearch on, searching anywhere in the column
  PencilIcon = 4,            // the bevel button shows pencilIcon, has no caption, takes no focus
};

struct Binding {
  QString table;
  QString field;
  QString join;  // the layout's own SQL, carriage returns included
  qint64 databaseIndex = 1;
};

// The foreign table whose code and label columns fill a pop-up menu.
struct ForeignRows {
  QString table;
  QString codeField;
  QString valueField;
};

struct ControlRecord {
  QString name;
  QString controlClass;
  QString text;  // a label's caption
  int left = 0, top = 0, width = 0, height = 0;
  WksUITools::Locks locks = WksUITools::LockLeft | WksUITools::LockTop;
  Binding binding;
  unsigned flags = NoFlags;
  const ListConfiguration* list = nullptr;  // CCQRXList records
  ForeignRows foreign;                      // QRXPopupMenu records
};

// Record makers, so that the window tables read like the designs.
ControlRecord label(const char* name, const char* text, int left, int top, int width, int height);
ControlRecord textField(const char* name, const char* table, const char* field, int left, int top, int width,
                        int height, unsigned flags = NoFlags, const char* join = "",
                        WksUITools::Locks locks = WksUITools::LockLeft | WksUITools::LockTop);
ControlRecord recordList(const char* name, const ListConfiguration& list, int left, int top, int width, int height,
                         WksUITools::Locks locks = WksUITools::LockAll);
ControlRecord pencilButton(const char* name, int left, int top, int width, int height);
ControlRecord popupMenu(const char* name, const char* table, const char* field, const ForeignRows& foreign, int left,
                        int top, int width, int height);
ControlRecord dateControl(const char* name, const char* table, const char* field, int left, int top, int width,
                          int height);
ControlRecord navigationToolbar(const char* name);

// The table and field a QRXTF<Table>_<Field>[digits] name binds; empty
// texts for any other name.
QPair<QString, QString> conventionalBinding(const QString& controlName);

// The class names the builder can create.
QStringList availableControlClasses();

// Builds the records' controls on area (the window's content), in order,
// tab index by position in the table. Lists are configured and report to
// owner. The navigation toolbar is made on the window, which places it at
// the top when it finishes. Answers the names of the records whose class
// is not available.
QStringList buildControls(QWidget* area, const std::vector<ControlRecord>& records, CCQRXListOwner* owner);

}  // namespace musicstore
