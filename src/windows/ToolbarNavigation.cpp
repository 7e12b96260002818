// The ten items of the page windows' toolbar (see ToolbarNavigation.h).
#include "windows/ToolbarNavigation.h"

#include "appbase/Alerts.h"

#include <QAction>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

ToolbarNavigation::ToolbarNavigation(QWidget* parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("ToolbarNavigation"));
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ToolItemIcon = addButton(QStringLiteral("ToolItemIcon"), QString());
  ToolItem2 = addSeparator();
  ToolItem2->setObjectName(QStringLiteral("ToolItem2"));
  ToolItem2->setText(QStringLiteral("Untitled"));
  // The icon item and its separator show once a page gives an icon: an
  // item without one would stand as an empty button at the bar's left.
  showIconItem(false);
  ToolItemFirst = addButton(QStringLiteral("ToolItemFirst"), kFirstButton());
  ToolItemPrec = addButton(QStringLiteral("ToolItemPrec"), kPreviousButton());
  ToolItemNext = addButton(QStringLiteral("ToolItemNext"), kNextButton());
  ToolItemLast = addButton(QStringLiteral("ToolItemLast"), kLastButton());
  ToolItem1 = addFlexibleSpace(QStringLiteral("ToolItem1"));
  ToolItemCancel = addButton(QStringLiteral("ToolItemCancel"), Utilitaires::kCancel());
  ToolItemOk = addButton(QStringLiteral("ToolItemOk"), Utilitaires::kOK());
  ToolItemOkNext = addButton(QStringLiteral("ToolItemOkNext"), kOkNextButton());
}

ToolbarNavigation::~ToolbarNavigation() = default;

void ToolbarNavigation::showIconItem(bool shown) {
  ToolItemIcon->setVisible(shown);
  ToolItem2->setVisible(shown);
}

void ToolbarNavigation::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().window());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

QAction* ToolbarNavigation::addButton(const QString& name, const QString& caption) {
  QAction* item = addAction(caption);
  item->setObjectName(name);
  item->setEnabled(true);
  item->setToolTip(QString());
  return item;
}

QAction* ToolbarNavigation::addFlexibleSpace(const QString& name) {
  // An expanding spacer pushes Cancel, OK and "OK && Next" to the far end.
  auto* space = new QWidget(this);
  space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  QAction* item = addWidget(space);
  item->setObjectName(name);
  item->setText(QStringLiteral("Sans_titre"));
  return item;
}
