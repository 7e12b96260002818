// The builder of designed windows: the record makers, the table of control
// classes and the placing of each control.
#include "demo/DesignLayout.h"

#include "appbase/ControlIndexes.h"
#include "appbase/NamedPictures.h"
#include "demo/ListConfiguration.h"
#include "fields/QRXTextField.h"
#include "fields/pickers/CCQRXDateControl.h"
#include "fields/pickers/QRXPopupMenu.h"
#include "list/CCQRXList.h"
#include "windows/QRXToolbarNavigation.h"

#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace musicstore {

using namespace WksUITools;

// Turns tables of control records into live controls. The record makers fill in plain
// ControlRecord values, and buildControls later takes each record, finds a maker function by the
// record's class name and lets it create and bind the control. Naming, placing and tab order are
// then done in one place for all classes except toolbars, which are only named. The class name is
// therefore the link between a record maker and the hash of control classes, and must be spelled
// alike in both.
ControlRecord label(const char* name, const char* text, int left, int top, int width, int height) {
  ControlRecord r;
  r.name = QLatin1String(name);
  r.controlClass = QStringLiteral("Label");
  r.text = QLatin1String(text);
  r.left = left, r.top = top, r.width = width, r.height = height;
  return r;
}

ControlRecord textField(const char* name, const char* table, const char* field, int left, int top, int width,
                        int height, unsigned flags, const char* join, Locks locks) {
  ControlRecord r;
  r.name = QLatin1String(name);
  r.controlClass = QStringLiteral("QRXTextField");
  r.left = left, r.top = top, r.width = width, r.height = height;
  r.locks = locks;
  // The join is decoded as UTF-8 but the names as Latin-1, so accented text in a UTF-8 source
  // survives only in the join. The last value is the database index.
  r.binding = {QLatin1String(table), QLatin1String(field), QString::fromUtf8(join), 1};
  r.flags = flags;
  return r;
}

ControlRecord recordList(const char* name, const ListConfiguration& list, int left, int top, int width, int height,
                         Locks locks) {
  ControlRecord r;
  r.name = QLatin1String(name);
  r.controlClass = QStringLiteral("CCQRXList");
  r.left = left, r.top = top, r.width = width, r.height = height;
  r.locks = locks;
  // The record keeps the address only, so the configuration must outlive it; a temporary passed as
  // list would be gone before buildControls reads it.
  r.list = &list;
  return r;
}

ControlRecord pencilButton(const char* name, int left, int top, int width, int height) {
  ControlRecord r;
  r.name = QLatin1String(name);
  r.controlClass = QStringLiteral("BevelButton");
  r.left = left, r.top = top, r.width = width, r.height = height;
  r.flags = PencilIcon;
  return r;
}

ControlRecord popupMenu(const char* name, const char* table, const char* field, const ForeignRows& foreign, int left,
                        int top, int width, int height) {
  // Starts from a text field's record with the default flags, join and locks, then replaces the
  // class; the binding is thus filled in the same way for both.
  ControlRecord r = textField(name, table, field, left, top, width, height);
  r.controlClass = QStringLiteral("QRXPopupMenu");
  r.foreign = foreign;
  return r;
}

ControlRecord dateControl(const char* name, const char* table, const char* field, int left, int top, int width,
                          int height) {
  ControlRecord r = textField(name, table, field, left, top, width, height);
  r.controlClass = QStringLiteral("CCQRXDateControl");
  return r;
}

// The geometry stays zero because buildControls does not place toolbars.
ControlRecord navigationToolbar(const char* name) {
  ControlRecord r;
  r.name = QLatin1String(name);
  r.controlClass = QStringLiteral("QRXToolbarNavigation");
  return r;
}

// Works by cutting the name: "QRXTFAlbum_Title2" loses its prefix, the underscore at position 5
// splits "Album" from "Title2", and the trailing digit goes, which gives Album and Title. The
// prefix is matched with regard to case.
QPair<QString, QString> conventionalBinding(const QString& controlName) {
  static const QString prefix = QStringLiteral("QRXTF");
  if (!controlName.startsWith(prefix)) return {};
  const QString rest = controlName.mid(prefix.size());
  const qsizetype underscore = rest.indexOf(u'_');
  // Covers both a missing underscore (-1) and an empty table part (0).
  if (underscore <= 0) return {};
  const QString table = rest.left(underscore);
  // Only digits at the end are dropped. A digit or a second underscore further in stays and fails
  // the letters test below, so "QRXTFTrack_Unit2Price" binds nothing.
  QString field = rest.mid(underscore + 1);
  while (!field.isEmpty() && field.back().isDigit()) field.chop(1);
  const auto letters = [](const QString& text) {
    // The emptiness test is needed because all_of is true for an empty range; a field made of
    // digits alone, as in "QRXTFTrack_12", is empty by now.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
  };
  if (!letters(table) || !letters(field)) return {};
  return {table, field};
}

namespace {

using Maker = std::function<QWidget*(QWidget* area, const ControlRecord& record, CCQRXListOwner* owner)>;

QWidget* makeLabel(QWidget* area, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QLabel(record.text, area);
  control->setWordWrap(false);
  control->setTextInteractionFlags(Qt::NoTextInteraction);
  control->setAttribute(Qt::WA_TranslucentBackground);
  return control;
}

QWidget* makeTextField(QWidget* area, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QRXTextField(area);
  control->mTableName = record.binding.table;
  control->mFieldName = record.binding.field;
  control->mJoinClause = record.binding.join;
  control->mDatabaseIndex = record.binding.databaseIndex;
  // Flags are separate bits and may be combined: 3 makes the field read-only and also turns on the
  // remote search.
  if (record.flags & ReadOnly) {
    control->setReadOnly(true);
    control->setEnabled(false);
  }
  if (record.flags & RemoteSearchContains) {
    control->mAllowRemoteSearch = true;
    control->mStartOrContainsRemoteSearch = 1;
  }
  return control;
}

QWidget* makeList(QWidget* area, const ControlRecord& record, CCQRXListOwner* owner) {
  auto* control = new CCQRXList(area);
  // A record without a configuration leaves the list with its class's defaults, but it still
  // reports to the owner.
  if (record.list) applyListConfiguration(*control, *record.list);
  control->setListOwner(owner);
  return control;
}

QWidget* makeBevelButton(QWidget* area, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QToolButton(area);
  // The two forms exclude each other: with the pencil flag the record's text is ignored, even when
  // the picture is not available.
  if (record.flags & PencilIcon) {
    if (NamedPictures::Picture icon = NamedPictures::pencilIcon()) control->setIcon(QPixmap::fromImage(*icon));
    control->setFocusPolicy(Qt::NoFocus);
  } else {
    control->setText(record.text);
  }
  return control;
}

QWidget* makePopupMenu(QWidget* area, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QRXPopupMenu(area);
  control->mTableName = record.binding.table;
  control->mFieldName = record.binding.field;
  control->mJoinClause = record.binding.join;
  control->mForeignTableName = record.foreign.table;
  control->mForeignCodeFieldName = record.foreign.codeField;
  control->mForeignValueFieldName = record.foreign.valueField;
  return control;
}

QWidget* makeDateControl(QWidget* area, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new CCQRXDateControl(area);
  control->mTableName = record.binding.table;
  control->mFieldName = record.binding.field;
  control->mJoinClause = record.binding.join;
  control->mDatabaseIndex = record.binding.databaseIndex;
  return control;
}

// Made on the window itself: the page moves it into its toolbar area.
QWidget* makeNavigationToolbar(QWidget* area, const ControlRecord&, CCQRXListOwner*) {
  return new QRXToolbarNavigation(area->window());
}

// Look-ups are exact and sensitive to case. A new control class needs a maker with the Maker
// signature and a row here; until then its records end up in buildControls' answer.
const QHash<QString, Maker>& controlClasses() {
  static const QHash<QString, Maker> classes = {
      {QStringLiteral("Label"), makeLabel},
      {QStringLiteral("QRXTextField"), makeTextField},
      {QStringLiteral("CCQRXList"), makeList},
      {QStringLiteral("BevelButton"), makeBevelButton},
      {QStringLiteral("QRXPopupMenu"), makePopupMenu},
      {QStringLiteral("CCQRXDateControl"), makeDateControl},
      {QStringLiteral("QRXToolbarNavigation"), makeNavigationToolbar},
  };
  return classes;
}

}  // namespace

QStringList availableControlClasses() {
  QStringList names = controlClasses().keys();
  // QHash gives its keys in no fixed order, so they are sorted to make the answer repeatable.
  names.sort();
  return names;
}

QStringList buildControls(QWidget* area, const std::vector<ControlRecord>& records, CCQRXListOwner* owner) {
  QStringList missing;
  int tabIndex = 0;
  for (const ControlRecord& record : records) {
    const auto maker = controlClasses().constFind(record.controlClass);
    if (maker == controlClasses().constEnd()) {
      // An unknown class does not stop the build and uses up no tab index: if the second of three
      // records is unknown, the other two get 0 and 1.
      missing << record.name;
      continue;
    }
    QWidget* control = (*maker)(area, record, owner);
    control->setObjectName(record.name);
    // A toolbar leaves here with its name set but without place, tab index or show, since the
    // window positions it. Placing it would apply the record's zero geometry.
    if (qobject_cast<QToolBar*>(control)) continue;
    Place(control, record.left, record.top, record.width, record.height, record.locks);
    SetTabIndex(control, tabIndex++);
    // Needed because a child widget added to a window that is already visible stays hidden until
    // it is shown.
    control->show();
  }
  return missing;
}

}  // namespace musicstore
