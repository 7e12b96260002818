// The find dialog: its layout table, its two modes, OK and Cancel, and its
// side of the contract with the calling list (see QRXFindWindow.h).
#include "search/QRXFindWindow.h"

#include "app/QRXApplication.h"
#include "appbase/Alerts.h"
#include "appbase/SimpleApplication.h"
#include "appbase/WindowPlacement.h"
#include "grid/CommonListBox.h"
#include "search/SearchComposition.h"
#include "search/SearchControlClasses.h"
#include "search/SearchSheets.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

using namespace qrxwindows;
using WksUITools::LockBottom;
using WksUITools::LockLeft;
using WksUITools::LockRight;
using WksUITools::LockTop;

namespace {

ControlRecord rowButton(const char* name, int top, const char* help) {
  ControlRecord button = control(classes::BevelButton, name, QString(), 39, top, 22, 22);
  button.flags = NoFocus;
  button.helpTag = QString::fromUtf8(help);
  return button;
}

}  // namespace

std::vector<ControlRecord> QRXFindWindow::findDesign() {
  ControlRecord ok = control(classes::PushButton, "OKButton", kSearch(), 502, 47, 100, 20, LockRight | LockBottom);
  ok.flags = DefaultButton;
  ControlRecord triangle = control(qrxsearch::classes::DisclosureTriangle, "DisclosureAdvanced", QString(), 64, 47, 13,
                                   18);
  triangle.flags = NoFocus;
  const QStringList headings{kEtOu(), kChamp(), kTest(), kValeur()};
  ControlRecord recent = control(classes::BevelButton, "BevelButtonRecentSearches", QString(), 31, 14, 30, 22);
  recent.helpTag = kRecentSearchesHelp();
  return {
      control(classes::TextField, "FindField", QString(), 64, 14, 538, 21, LockLeft | LockTop | LockRight),
      control(classes::PushButton, "CancelButton", Utilitaires::kCancel(), 390, 47, 100, 20, LockRight | LockBottom),
      ok,
      triangle,
      control(classes::Label, "Label1", kAdvancedSearch(), 89, 45, 70, 20),
      control(classes::ListBox, "ListboxAdvancedSearch", headings.join(u'\t'), 64, 94, 538, 170,
              LockLeft | LockTop | LockRight),
      rowButton("PlusBtn", 94, "Ajoute une nouvelle ligne dans la recherche avancée"),
      rowButton("MoinsBtn", 119, "Supprime la ligne selectionnée de la recherche avancée."),
      rowButton("SaveBtn", 176, "Enregistre la recherche avancée dans un fichier sur le disque."),
      rowButton("OpenBtn", 151, "Charge une recherche avancée précédemment enregistrée sur le disque."),
      recent,
      control(classes::CheckBox, "cbSearchInSelection", kSearchSelected(), 171, 47, 207, 20, LockRight | LockBottom),
  };
}

QRXFindWindow::QRXFindWindow(const QString& realTable, bool hasRecentSearches, QWidget* parent)
    : QDialog(parent), mRealTable(realTable), mHasRecentSearches(hasRecentSearches) {
  setObjectName(QStringLiteral("QRXFindWindow"));
  setWindowTitle(kWindowTitle());
  setMaximumSize(32000, 32000);
  setSizeGripEnabled(true);
  QWidget* area = scrolledContentArea(*this, QSize(kWidth, kHeight), QStringLiteral("ContentArea"));
  // Never smaller than the design where the screen holds it, whose controls
  // would overlap; on a smaller screen the content scrolls.
  WindowPlacement::setScrollingDesign(*this, QSize(kWidth, kHeight));
  // Every use starts from the designed size: nothing remembers a geometry.
  resize(kWidth, kHeight);
  qrxsearch::registerSearchControlClasses();
  buildControls(area, findDesign(), nullptr);
  FindField()->setPlaceholderText(kSearch());
  FindField()->setClearButtonEnabled(false);
  QPalette grey = Label1()->palette();
  grey.setColor(QPalette::WindowText, QColor(0x84, 0x84, 0x84));
  Label1()->setPalette(grey);
  qrxsearch::makeDefaultButton(*this, OKButton());
  configureGrid();
  connectHandlers();
  openControls();
}

QRXFindWindow::~QRXFindWindow() = default;

// The grid's settings beyond what its layout record gives. The value
// column is made typed-in and the other cells are filled from menus by the
// rows' handlers; rows are removed with MoinsBtn, never with Delete.
void QRXFindWindow::configureGrid() {
  CommonListBox* grid = ListboxAdvancedSearch();
  qrxsearch::setUpRowsGrid(*grid, QStringLiteral("50,,120,120"), this);
  grid->mCanSortByHeaderClick = true;
}

void QRXFindWindow::connectHandlers() {
  connect(OKButton(), &QPushButton::clicked, this, [this] { SimpleApplication::guard([this] { OKButton_Action(); }); });
  connect(CancelButton(), &QPushButton::clicked, this,
          [this] { SimpleApplication::guard([this] { CancelButton_Action(); }); });
  // The triangle's action follows every change of its value, by a click or
  // by code (Expand, Shrink, the label).
  connect(DisclosureAdvanced(), &QToolButton::toggled, this,
          [this] { SimpleApplication::guard([this] { DisclosureAdvanced_Action(); }); });
  Label1()->installEventFilter(this);
  ListboxAdvancedSearch()->viewport()->installEventFilter(this);
  const auto bind = [this](QToolButton* button, void (QRXFindWindow::*action)()) {
    connect(button, &QToolButton::clicked, this,
            [this, action] { SimpleApplication::guard([this, action] { (this->*action)(); }); });
  };
  bind(PlusBtn(), &QRXFindWindow::PlusBtn_Action);
  bind(MoinsBtn(), &QRXFindWindow::MoinsBtn_Action);
  bind(SaveBtn(), &QRXFindWindow::SaveBtn_Action);
  bind(OpenBtn(), &QRXFindWindow::OpenBtn_Action);
  // The recent searches' menu drops down from the button.
  connect(BevelButtonRecentSearches(), &QToolButton::clicked, this, [this] {
    SimpleApplication::guard([this] {
      QToolButton* button = BevelButtonRecentSearches();
      if (const std::optional<platform::MenuItem> chosen = popUp(recentSearchesMenu(),
                                                                 button->mapToGlobal(QPoint(0, button->height()))))
        BevelButtonRecentSearches_Action(chosen->name.toLongLong());
    });
  });
}

// The controls' opening handlers, once every control exists. The grid's
// own runs when it is first shown.
void QRXFindWindow::openControls() {
  MoinsBtn_Open();
  SaveBtn_Open();
  OpenBtn_Open();
  PlusBtn_Open();
  BevelButtonRecentSearches_Open();
  ListboxAdvancedSearch_Change();
}

// ---------------------------------------------------------------- running

void QRXFindWindow::attach(CCQRXList& parentList) {
  mParentCCQRXList = &parentList;
  openingStepsWithList();
}

void QRXFindWindow::show(CCQRXList& parentList, QWidget* window) {
  attach(parentList);
  FindField()->selectAll();
  FindField()->setFocus();
  qrxsearch::runAsSheet(*this, window);
}

// ------------------------------------------------------------------ modes

void QRXFindWindow::Expand() {
  if (mAdvancedMode) return;
  // The height is taken before the new minimum, which may already make
  // the window taller.
  const int target = height() + kAdvancedExtra;
  setDesignHeight(kHeight + kAdvancedExtra);
  resize(width(), target);
  if (isVisible()) WindowPlacement::keepOnScreen(*this);
  // Set before the triangle changes, so that its action finds the mode
  // already matching.
  mAdvancedMode = true;
  DisclosureAdvanced()->setChecked(true);
}

void QRXFindWindow::Shrink() {
  if (!mAdvancedMode) return;
  setDesignHeight(kHeight);
  resize(width(), height() - kAdvancedExtra);
  mAdvancedMode = false;
  DisclosureAdvanced()->setChecked(false);
}

// The mode's design: the content area is never smaller, the window not
// where the screen holds it.
void QRXFindWindow::setDesignHeight(int height) {
  scrolledContentOf(*this)->setMinimumHeight(height);
  WindowPlacement::setScrollingDesign(*this, QSize(kWidth, height));
}

void QRXFindWindow::ExpandOrShrink() {
  if (DisclosureAdvanced()->isChecked())
    Expand();
  else
    Shrink();
}

// ------------------------------------------------------------ composition

QString QRXFindWindow::ComposeSQLSearch() { return composeAdvancedSearch().condition; }

qrxsearch::ComposedSearch QRXFindWindow::composeAdvancedSearch() {
  CCQRXList* list = mParentCCQRXList;
  if (list == nullptr) return {};
  mRealStartTable = list->GetRealTableName();
  mAliasStartTable = list->GetAliasTableName();
  CommonListBox* grid = committedGrid();
  if (!mAdvancedMode || grid->RowCount() == 0) return {};
  return qrxsearch::composeSearch(qrxsearch::searchRows(*grid),
                                  {list->modelTableName(), mAliasStartTable, list->mDatabase, list->mJoinClause});
}

// ---------------------------------------------------------------- handlers

// OK accepts any search, also an empty one; only a value that cannot be
// read (a number, an amount or a date compared) keeps the dialog open, its
// field, text and row named, and no query is sent. The search
// is kept among the recent ones once the list has applied it.
void QRXFindWindow::OKButton_Action() {
  const qrxsearch::ComposedSearch composed = composeAdvancedSearch();
  if (!composed.ok()) {
    Utilitaires::Alerte(composed.unreadable.message(),
                        kUnreadableValueInRow() + QString::number(composed.unreadableRow + 1) + u'.', false);
    return;
  }
  // The typed text, when the list's template takes it only as a number
  // or a date, is read for those columns first.
  const std::optional<TypedValues::Refusal> typed = composed.condition.isEmpty() && mParentCCQRXList
                                                        ? mParentCCQRXList->unreadableSearchText(FindField()->text())
                                                        : std::nullopt;
  if (typed) {
    Utilitaires::Alerte(typed->message(), kNothingWasSearched(), false);
    return;
  }
  mSQLSearchString = composed.condition;
  FindFieldText = FindField()->text();
  cbSearchInSelection = cbSearchInSelectionBox()->isChecked();
  mResult = true;
  // Hidden, not closed: the caller reads the results afterwards.
  QDialog::accept();
}

void QRXFindWindow::searchApplied() {
  if (mHasRecentSearches) recordRecentSearch();
}

void QRXFindWindow::CancelButton_Action() {
  mResult = false;
  QDialog::reject();
}

void QRXFindWindow::reject() { CancelButton_Action(); }

void QRXFindWindow::DisclosureAdvanced_Action() { ExpandOrShrink(); }

bool QRXFindWindow::Label1_MouseDown() {
  DisclosureAdvanced()->setChecked(!DisclosureAdvanced()->isChecked());
  return false;
}

bool QRXFindWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label1() && event->type() == QEvent::MouseButtonPress) {
    SimpleApplication::guard([this] { Label1_MouseDown(); });
    return true;
  }
  CommonListBox* grid = ListboxAdvancedSearch();
  if (watched == grid->viewport() && event->type() == QEvent::MouseButtonRelease && mValueCellPressed >= 0) {
    const qint64 row = std::exchange(mValueCellPressed, -1);
    const QModelIndex at = grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // The grid then ends its click as usual: a cell being edited stays so.
    if (at.row() == row && at.column() == 3 && !grid->isEditingCell())
      SimpleApplication::guard([grid, row] { grid->EditCell(row, 3); });
  }
  return QDialog::eventFilter(watched, event);
}

std::vector<QRXSearchExtensionPtr> QRXFindWindow::extensionsFor(const QString& table) {
  auto* application = dynamic_cast<QRXApplication*>(SimpleApplication::instance());
  return application != nullptr ? application->GetSearchExtensionsForTable(table)
                                : std::vector<QRXSearchExtensionPtr>();
}

// ---------------------------------------------------------------- controls

// Whatever ends the typing of a value (the save button, which takes no
// focus; Return, which the default button hears before the cell does; Tab
// in the last cell, which keeps the editor open), the grid is read with
// the text typed last.
CommonListBox* QRXFindWindow::committedGrid() const {
  CommonListBox* grid = ListboxAdvancedSearch();
  grid->CommitCellEditing();
  return grid;
}

template <class T>
T* QRXFindWindow::controlNamed(const char* name) const {
  return findChild<T*>(QLatin1String(name));
}

CommonListBox* QRXFindWindow::ListboxAdvancedSearch() const {
  return controlNamed<CommonListBox>("ListboxAdvancedSearch");
}
QPushButton* QRXFindWindow::OKButton() const { return controlNamed<QPushButton>("OKButton"); }
QPushButton* QRXFindWindow::CancelButton() const { return controlNamed<QPushButton>("CancelButton"); }
QLineEdit* QRXFindWindow::FindField() const { return controlNamed<QLineEdit>("FindField"); }
QToolButton* QRXFindWindow::DisclosureAdvanced() const { return controlNamed<QToolButton>("DisclosureAdvanced"); }
QLabel* QRXFindWindow::Label1() const { return controlNamed<QLabel>("Label1"); }
QToolButton* QRXFindWindow::MoinsBtn() const { return controlNamed<QToolButton>("MoinsBtn"); }
QToolButton* QRXFindWindow::SaveBtn() const { return controlNamed<QToolButton>("SaveBtn"); }
QToolButton* QRXFindWindow::OpenBtn() const { return controlNamed<QToolButton>("OpenBtn"); }
QToolButton* QRXFindWindow::PlusBtn() const { return controlNamed<QToolButton>("PlusBtn"); }
QToolButton* QRXFindWindow::BevelButtonRecentSearches() const {
  return controlNamed<QToolButton>("BevelButtonRecentSearches");
}
QCheckBox* QRXFindWindow::cbSearchInSelectionBox() const { return controlNamed<QCheckBox>("cbSearchInSelection"); }
