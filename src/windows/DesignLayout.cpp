// The builder of designed windows: the record makers, the binding a name
// spells, and the placing of each control in its holder.
#include "windows/DesignLayout.h"

#include "appbase/ControlIndexes.h"
#include "windows/ControlClasses.h"

#include <QHash>
#include <QMainWindow>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace qrxwindows {

using namespace WksUITools;

ControlRecord control(const char* controlClass, const char* name, const QString& text, int left, int top, int width,
                      int height, Locks locks) {
  ControlRecord r;
  r.name = QLatin1String(name);
  r.controlClass = QLatin1String(controlClass);
  r.text = text;
  r.left = left, r.top = top, r.width = width, r.height = height;
  r.locks = locks;
  return r;
}

ControlRecord label(const char* name, const char* text, int left, int top, int width, int height) {
  return control(classes::Label, name, QLatin1String(text), left, top, width, height);
}

ControlRecord textField(const char* name, const char* table, const char* field, int left, int top, int width,
                        int height, unsigned flags, const char* join, Locks locks) {
  ControlRecord r = control("QRXTextField", name, QString(), left, top, width, height, locks);
  r.binding = {QLatin1String(table), QLatin1String(field), QString::fromUtf8(join), 1};
  r.flags = flags;
  return r;
}

ControlRecord recordList(const char* name, const ListConfiguration& list, int left, int top, int width, int height,
                         Locks locks) {
  ControlRecord r = control(classes::RecordList, name, QString(), left, top, width, height, locks);
  r.list = &list;
  return r;
}

ControlRecord pencilButton(const char* name, int left, int top, int width, int height) {
  ControlRecord r = control(classes::BevelButton, name, QString(), left, top, width, height);
  r.flags = PencilIcon;
  return r;
}

ControlRecord popupMenu(const char* name, const char* table, const char* field, const ForeignRows& foreign, int left,
                        int top, int width, int height) {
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

ControlRecord navigationToolbar(const char* name) {
  return control(classes::NavigationToolbar, name, QString(), 0, 0, 0, 0);
}

QPair<QString, QString> conventionalBinding(const QString& controlName) {
  static const QString prefix = QStringLiteral("QRXTF");
  if (!controlName.startsWith(prefix)) return {};
  const QString rest = controlName.mid(prefix.size());
  const qsizetype underscore = rest.indexOf(u'_');
  if (underscore <= 0) return {};
  const QString table = rest.left(underscore);
  QString field = rest.mid(underscore + 1);
  while (!field.isEmpty() && field.back().isDigit()) field.chop(1);
  const auto letters = [](const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
  };
  if (!letters(table) || !letters(field)) return {};
  return {table, field};
}

namespace {

// The record as its maker reads it: a record that names no binding takes
// the one its name spells.
ControlRecord withBinding(const ControlRecord& record) {
  ControlRecord bound = record;
  if (bound.binding.table.isEmpty() && bound.binding.field.isEmpty()) {
    const auto [table, field] = conventionalBinding(record.name);
    bound.binding.table = table;
    bound.binding.field = field;
  }
  return bound;
}

// The widget a record's controls go into: the area, a group box, or the
// page of a tab panel's tab; none when the record names a holder that was
// not built (or a tab the panel lacks).
QWidget* holderOf(const ControlRecord& record, QWidget* area, const QHash<QString, QWidget*>& built) {
  if (record.parent.isEmpty()) return area;
  QWidget* parent = built.value(record.parent);
  if (auto* panel = qobject_cast<QTabWidget*>(parent)) return panel->widget(record.page);
  return parent;
}

// Settings every class shares, applied after its maker.
void applyCommonSettings(QWidget* control, const ControlRecord& record) {
  if (!record.helpTag.isEmpty()) control->setToolTip(record.helpTag);
  if (record.flags & (ReadOnly | Disabled)) control->setEnabled(false);
  if (record.flags & NoFocus) control->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

QStringList buildControls(QWidget* area, const std::vector<ControlRecord>& records, CCQRXListOwner* owner) {
  QStringList missing;
  QHash<QString, QWidget*> built;
  int tabIndex = 0;
  for (const ControlRecord& record : records) {
    const ControlMaker make = controlMaker(record.controlClass);
    QWidget* holder = holderOf(record, area, built);
    if (!make || !holder) {
      missing << record.name;
      continue;
    }
    QWidget* control = make(holder, withBinding(record), owner);
    control->setObjectName(record.name);
    built.insert(record.name, control);
    applyCommonSettings(control, record);
    if (control->parentWidget() != holder) continue;
    // Designs give places in the area; a holder inside it has its own origin.
    const QPoint origin = holder == area ? QPoint() : holder->mapTo(area, QPoint());
    Place(control, record.left - origin.x(), record.top - origin.y(), record.width, record.height, record.locks);
    SetTabIndex(control, record.tabIndex >= 0 ? record.tabIndex : tabIndex);
    ++tabIndex;
    control->show();
  }
  return missing;
}

namespace {

const char* const kContentScroller = "ContentScroller";

}  // namespace

QWidget* scrolledContentArea(QWidget& window, QSize design, const QString& objectName) {
  auto* scroller = new QScrollArea(&window);
  scroller->setObjectName(QLatin1String(kContentScroller));
  scroller->setFrameShape(QFrame::NoFrame);
  // The viewport was made inside the frame, which is gone; until the
  // scroller lays it out at the first showing it is put at the origin, so
  // that the controls stand where the design puts them in the window from
  // the start.
  scroller->viewport()->move(scroller->contentsRect().topLeft());
  scroller->setWidgetResizable(true);
  auto* area = new QWidget;
  area->setObjectName(objectName);
  area->setMinimumSize(design);
  area->resize(design);
  scroller->setWidget(area);
  if (auto* main = qobject_cast<QMainWindow*>(&window)) {
    main->setCentralWidget(scroller);
  } else {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);
  }
  return area;
}

QWidget* scrolledContentOf(const QWidget& window) {
  const auto* scroller = window.findChild<const QScrollArea*>(QLatin1String(kContentScroller),
                                                              Qt::FindDirectChildrenOnly);
  return scroller != nullptr ? scroller->widget() : nullptr;
}

}  // namespace qrxwindows
