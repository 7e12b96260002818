// CCQRXSearchField: its controls, attaching to its list, typing and keys,
// recent searches and menu commands (see CCQRXSearchField.h).
#include "list/CCQRXSearchField.h"

#include "appbase/Alerts.h"
#include "appbase/ControlGeometry.h"
#include "appbase/MenuModel.h"
#include "appbase/NamedPictures.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SimpleApplication.h"
#include "grid/CommonListBox.h"
#include "list/ListQueries.h"
#include "list/ListReading.h"
#include "records/DatabasePreferences.h"
#include "records/PageWindowFunctions.h"
#include "util/Strings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

using namespace WksUITools;

namespace {

// Prefix of each stored preference key (see RecentSearchesKey); a changed prefix would leave the
// searches users already stored unread.
const QString kRecentSearchesKey = QStringLiteral("_prefRecentSearchField");
const QString kSeparator = QStringLiteral("-");

// The white frame with its grey border and rounded corners.
class RoundRectangle : public QWidget {
public:
  using QWidget::QWidget;

protected:
  // The path is inset by half a pixel because a 1-pixel pen is centred on its path: at 279 by 26
  // it runs from 0.5 to 278.5 and from 0.5 to 25.5, so the border fills the outermost pixels
  // without being cut off.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(175, 175, 175), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
  }
};

// A canvas showing its backdrop picture; a click goes to the handler.
class PictureCanvas : public QWidget {
public:
  // The handler must be callable, as a press calls it without a check. It gets the position in the
  // canvas's own coordinates and answers true when it has dealt with the press.
  PictureCanvas(QWidget* parent, std::function<bool(qint64, qint64)> mouseDown)
      : QWidget(parent), mMouseDown(std::move(mouseDown)) {}
  void setBackdrop(const NamedPictures::Picture& picture) {
    mBackdrop = picture;
    update();
  }
  NamedPictures::Picture backdrop() const { return mBackdrop; }

protected:
  // Without a backdrop nothing is drawn. Otherwise the picture is scaled to the whole canvas,
  // whatever its own size.
  void paintEvent(QPaintEvent*) override {
    if (!mBackdrop) return;
    QPainter painter(this);
    painter.drawImage(rect(), *mBackdrop);
  }
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    bool handled = false;
    SimpleApplication::guard([&] { handled = mMouseDown(at.x(), at.y()); });
    // A press the handler did not take goes to the base class, which ignores it so that Qt offers
    // it to the parent widget.
    if (!handled) QWidget::mousePressEvent(event);
  }

private:
  std::function<bool(qint64, qint64)> mMouseDown;
  NamedPictures::Picture mBackdrop;
};

// Whether a store exists: a program that opened no local preferences keeps
// no recent searches.
bool hasStore() { return Utilitaires::mLocalPreferences != nullptr; }

}  // namespace

// ------------------------------------------------------------ construction

CCQRXSearchField::CCQRXSearchField(QWidget* parent) : QWidget(parent) {
  resize(kDesignWidth, kDesignHeight);
  SetContainerControl(this);
  setFocusPolicy(Qt::StrongFocus);
  // Created first, so that it lies at the bottom of the stacking order and the controls created
  // after it are painted over it.
  mFrame = new RoundRectangle(this);
  mFrame->setObjectName(QStringLiteral("RoundRectangle1"));
  mCancel = new PictureCanvas(this, [this](qint64 x, qint64 y) { return CanvasCancelSearch_MouseDown(x, y); });
  mCancel->setObjectName(QStringLiteral("CanvasCancelSearch"));
  // Neither this picture nor the button takes the focus on a click, so the text field keeps it and
  // focusIsInside() stays true for the menu commands.
  mCancel->setFocusPolicy(Qt::NoFocus);
  mCancel->setAttribute(Qt::WA_TranslucentBackground);
  // Hidden while there is no text; TFSearchText_TextChange shows and hides it from then on.
  mCancel->hide();
  mText = new QLineEdit(this);
  mText->setObjectName(QStringLiteral("TFSearchText"));
  mText->setFrame(false);
  mText->setAttribute(Qt::WA_MacShowFocusRect, false);
  mText->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; }"));
  mText->setPlaceholderText(kSearch());
  // Sends the key presses of the text field through eventFilter before the line edit sees them.
  mText->installEventFilter(this);
  mButton = new QToolButton(this);
  mButton->setObjectName(QStringLiteral("BevelButtonRecentSearches"));
  mButton->setFocusPolicy(Qt::NoFocus);
  mButton->setAutoRaise(true);
  mButton->setToolTip(kRecentSearchesHelp());
  // The text field takes the focus given to the field.
  setFocusProxy(mText);
  placeControls();
  // Both typing and SetText arrive here, so the change handling has a single entry.
  connect(mText, &QLineEdit::textChanged, this,
          [this] { SimpleApplication::guard([this] { TFSearchText_TextChange(); }); });
  connect(mButton, &QToolButton::clicked, this,
          [this] { SimpleApplication::guard([this] { showRecentSearchesMenu(); }); });
  // A virtual call from the constructor runs this class's version, not one from a derived class.
  AddMenuHandlers();
}

// The pointer to the list is a QPointer, so it is null when the list was destroyed first. The
// comparison leaves the list alone when another field has since been attached to it.
CCQRXSearchField::~CCQRXSearchField() {
  // A list that outlives the field must not ask it for its condition.
  if (mAssociatedCCQRXList && mAssociatedCCQRXList->mAssociatedSearchField == this)
    mAssociatedCCQRXList->SetAssociatedSearchField(nullptr);
}

// The frame and the text field widen with the field; the button keeps the
// left edge and the cancel picture the right one.
void CCQRXSearchField::placeControls() {
  // At the design width the button covers x 0 to 30, the text 33 to 253 and the cancel picture 259
  // to 275. The text and the picture must not overlap, and since both follow the right edge the
  // 6-pixel gap stays when the field widens.
  Place(mFrame, 0, 0, 279, 26, LockLeft | LockTop | LockRight);
  Place(mCancel, 259, 5, 16, 15, LockTop | LockRight);
  Place(mText, 33, 4, 220, 22, LockLeft | LockTop | LockRight);
  Place(mButton, 0, 0, 30, 26, LockLeft | LockTop);
  KeepLocks(this, QSize(kDesignWidth, kDesignHeight));
}

// The owner is held by a QPointer and not owned: once it is destroyed, fieldOwner() answers null
// and its events are skipped.
void CCQRXSearchField::setFieldOwner(QObject* owner) { mOwner = owner; }

// CCQRXSearchFieldOwner is not a QObject, so the cast crosses from one base of the holder to
// another. It gives null for a missing owner and for an object that does not implement the
// interface.
CCQRXSearchFieldOwner* CCQRXSearchField::fieldOwner() const {
  return dynamic_cast<CCQRXSearchFieldOwner*>(mOwner.data());
}

// ------------------------------------------------------------ opening

void CCQRXSearchField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!mOpened) SimpleApplication::guard([this] { Event_Open(); });
}

// Properties such as associatedCCQRXListName, hasRecentSearches, defaultToLastSearch and cueText
// must be set before this runs, because the opening reads them once. The owner is told last, when
// the list is attached and any last search is already in the text.
void CCQRXSearchField::Event_Open() {
  if (mOpened) return;
  // Set before the steps below, so that a show event arriving during one of them, for instance
  // while an alert is open, does not open the field a second time.
  mOpened = true;
  CanvasCancelSearch_Open();
  BevelButtonRecentSearches_Open();
  if (!cueText.isEmpty()) mText->setPlaceholderText(cueText);
  if (CCQRXSearchFieldOwner* owner = fieldOwner()) owner->Open(*this);
}

void CCQRXSearchField::CanvasCancelSearch_Open() {
  static_cast<PictureCanvas*>(mCancel)->setBackdrop(NamedPictures::cancelsearch());
}

void CCQRXSearchField::BevelButtonRecentSearches_Open() {
  if (const NamedPictures::Picture picture = NamedPictures::magnifyingglass())
    mButton->setIcon(QPixmap::fromImage(*picture));
  // The attaching comes before the stored searches are read, because their key contains the list's
  // real table name.
  FillAssociatedCcqrxList();
  mMenuEnabled = hasRecentSearches;
  // Attached (or alerted) just above: a failed attaching alerts once.
  if (!hasRecentSearches || !reloadStoredSearches()) return;
  // Reached only when stored searches were loaded. With none, a text set before the opening is
  // left as it is; with some, it gives way to the newest search or to an empty text.
  if (defaultToLastSearch) {
    mMenuListIndex = 0;
    DisplaySelectedSearch(0);
  } else {
    mMenuListIndex = -1;
    ClearText();
  }
}

// ------------------------------------------------------------ attaching

CCQRXList* CCQRXSearchField::findAssociatedList(QWidget* holder) const {
  // The search goes through all descendants, so lists that are windows themselves, and lists
  // inside a child window such as a dialog, are filtered out by comparing window() with the
  // holder.
  const auto listsOf = [holder] {
    std::vector<CCQRXList*> lists;
    for (CCQRXList* list : holder->findChildren<CCQRXList*>())
      if (!list->isWindow() && list->window() == holder) lists.push_back(list);
    return lists;
  };
  // A page window may hold several lists, so the name decides and a wrong name finds nothing. In
  // the other case the name is not looked at and the first list found is taken.
  if (dynamic_cast<QRXPageWindowInterface*>(holder) != nullptr) {
    for (CCQRXList* list : listsOf())
      if (list->objectName().compare(associatedCCQRXListName, Qt::CaseInsensitive) == 0) return list;
    return nullptr;
  }
  const std::vector<CCQRXList*> lists = listsOf();
  return lists.empty() ? nullptr : lists.front();
}

// A filled mRealTable marks the attaching as done, so later calls return at once. After a failure
// it stays empty, so the next call, for instance from ReloadFromPreferences, looks again and
// alerts again.
void CCQRXSearchField::FillAssociatedCcqrxList() {
  if (!mRealTable.isEmpty() || associatedCCQRXListName.isEmpty()) return;
  QWidget* holder = window();
  // The list window is recognised by its class name through Qt's meta-object, so its header is not
  // needed here; renaming that class requires changing this string.
  const bool listHolder = dynamic_cast<QRXPageWindowInterface*>(holder) != nullptr ||
                          (holder != nullptr && holder->inherits("QRXListWindow"));
  if (listHolder) {
    if (CCQRXList* list = findAssociatedList(holder)) {
      mAssociatedCCQRXList = list;
      list->SetAssociatedSearchField(this);
      ActivateAssociatedList();
    } else {
      Utilitaires::Alerte(
          kWarning() + associatedCCQRXListName + kIsNotACCQRXListOfThe() + holder->windowTitle() + kWindow(), QString(),
          false);
    }
  }
  // When a suitable window holds no matching list, this second alert follows the one above. In any
  // other kind of window it is the only one.
  if (mAssociatedCCQRXList)
    mRealTable = mAssociatedCCQRXList->GetRealTableName();
  else
    Utilitaires::Alerte(kErrorOnAssociatedCCQRXListName(), associatedCCQRXListName, false);
}

// The grid is given the focus last and so ends up with it: after a successful attaching, typing
// goes to the list until the user enters the search field.
void CCQRXSearchField::ActivateAssociatedList() {
  if (!mAssociatedCCQRXList) return;
  mAssociatedCCQRXList->setFocus();
  mAssociatedCCQRXList->inListbox()->setFocus();
}

// ------------------------------------------------------------ text

QString CCQRXSearchField::GetText() const { return mText->text(); }

// Returning early keeps the cursor, the selection and the undo history of an unchanged text, which
// QLineEdit::setText would reset.
void CCQRXSearchField::SetText(const QString& text) {
  if (text == mText->text()) return;
  mText->setText(text);
}

void CCQRXSearchField::ClearText() { SetText(QString()); }

// The list is redrawn before the owner hears of the change, so the owner's TextChange can rely on
// the list already reflecting the new text.
void CCQRXSearchField::TFSearchText_TextChange() {
  mCancel->setVisible(!GetText().isEmpty());
  if (mAssociatedCCQRXList) mAssociatedCCQRXList->RedrawListbox(true, false);
  if (CCQRXSearchFieldOwner* owner = fieldOwner()) owner->TextChange(*this);
}

// Answers false, so the press also goes on to the canvas's base class after the text has been
// cleared.
bool CCQRXSearchField::CanvasCancelSearch_MouseDown(qint64, qint64) {
  ClearText();
  return false;
}

bool CCQRXSearchField::TFSearchText_KeyDown(const QString& key) {
  // Return and Enter are consumed even when no searches are kept, so the line edit does not see
  // them and they do not travel on to the window. Confirming starts no search, as each change of
  // the text has already redrawn the list.
  if (key == QLatin1String("\r") || key == QLatin1String("\x03")) {
    if (hasRecentSearches) storeRecentSearches();
    return true;
  }
  // Escape is consumed even when the text is already empty. With escapeKeyClearsTest off it goes
  // on to the line edit and may then reach the window.
  if (key == QLatin1String("\x1b") && escapeKeyClearsTest) {
    ClearText();
    return true;
  }
  return false;
}

bool CCQRXSearchField::eventFilter(QObject* watched, QEvent* event) {
  if (watched != mText || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* press = static_cast<QKeyEvent*>(event);
  QString key = press->text();
  // These three keys are told apart by key code, because the text Qt reports for them can be the
  // same for Return and Enter or differ between platforms.
  if (press->key() == Qt::Key_Return) key = QStringLiteral("\r");
  if (press->key() == Qt::Key_Enter) key = QStringLiteral("\x03");
  if (press->key() == Qt::Key_Escape) key = QStringLiteral("\x1b");
  bool consumed = false;
  SimpleApplication::guard([&] { consumed = TFSearchText_KeyDown(key); });
  // Answering true stops the event here; false lets the line edit handle the key as usual.
  return consumed;
}

// ------------------------------------------------------------ the condition

void CCQRXSearchField::ReplaceSearchColumnsCommasWithPipes() {
  replacedColumnFields = QuickSearchClause::ReplaceSearchColumnsCommasWithPipes(searchColumns);
}

// Built afresh from the current text, mode and columns on each call, so nothing has to be
// invalidated when a property changes.
QString CCQRXSearchField::ComposeSQLSearch(const QString& whereTemplate, const QString& parameters) {
  // Done before the composing, so that an owner's DoComposeSQLSearch finds replacedColumnFields up
  // to date. Without a text or columns the property keeps its former value.
  if (!searchColumns.isEmpty() && !GetText().isEmpty()) ReplaceSearchColumnsCommasWithPipes();
  QuickSearchClause::Search search;
  search.whereTemplate = whereTemplate;
  search.parameters = parameters;
  search.text = GetText();
  search.mode = searchMode;
  const CCQRXList* list = mAssociatedCCQRXList.data();
  // The columns the user may not read are not searched; the others are
  // searched as their text where their type has no text functions.
  search.columns = searchColumns;
  // Without an attached list there is nothing to check the columns against, and searchColumns is
  // passed on as written.
  if (list != nullptr && !searchColumns.isEmpty()) {
    QStringList columns;
    for (const QString& column : ListQueries::columnExpressions(list->columnReading().searchableColumns(searchColumns)))
      columns << list->columnAsText(column);
    search.columns = columns.join(u',');
  }
  search.engine = list != nullptr && list->mDatabase != nullptr ? list->mDatabase->Engine() : 0;
  // The owner is asked through a callback that holds references to this call's arguments, so it
  // must not be kept beyond the call.
  return QuickSearchClause::ComposeSQLSearch(search, [this, &whereTemplate, &parameters] {
    CCQRXSearchFieldOwner* owner = fieldOwner();
    return owner != nullptr ? owner->DoComposeSQLSearch(*this, whereTemplate, parameters, searchMode) : QString();
  });
}

// ------------------------------------------------------------ recent searches

QString CCQRXSearchField::RecentSearchesKey() const { return kRecentSearchesKey + mButton->objectName() + mRealTable; }

// The text joins the searches unless one of them reads the same (letter
// case ignored), the oldest going beyond the limit; the list is stored
// whole, and the menu rebuilt from the store.
void CCQRXSearchField::storeRecentSearches() {
  const QString text = GetText();
  if (!Utilitaires::IsNameInList(text, mRecentSearchesTitles)) {
    mRecentSearchesTitles.append(text);
    // The list grows by one at a time, so one removal is enough: with 15 searches kept, a new one
    // makes 16 and the oldest goes. A text already present keeps its place.
    if (mRecentSearchesTitles.size() > kMaxRecentSearches) mRecentSearchesTitles.removeFirst();
  }
  // The whole list is written, so an order changed in memory by picking from the menu is stored
  // here too.
  if (hasStore()) {
    // The elements are written deferred and the file once.
    QRXDatabaseModule::QRXSetPreferenceValue(RecentSearchesKey(), mRecentSearchesTitles, true, false, true);
    Utilitaires::WriteAllPreferences();
  }
  ReloadFromPreferences();
}

bool CCQRXSearchField::ReloadFromPreferences() {
  FillAssociatedCcqrxList();
  return reloadStoredSearches();
}

bool CCQRXSearchField::reloadStoredSearches() {
  if (!hasStore()) return false;
  const QStringList stored = QRXDatabaseModule::QRXGetPreferenceStringArrayValue(RecentSearchesKey(), true);
  // Leaves before anything is cleared, so an empty store does not wipe the searches in memory;
  // this is why "Clear List" has to empty both lists itself.
  if (stored.isEmpty()) return false;
  mRecentSearchesTitles.clear();
  mMenuRows.clear();
  for (const QString& search : stored) {
    // The same searches are kept in opposite orders: stored A, B, C gives the titles A, B, C and
    // the rows C, B, A, then the separator and the clear command. With n searches, row r is title
    // n - 1 - r.
    mMenuRows.prepend(search);
    mRecentSearchesTitles.append(search);
  }
  mMenuRows << kSeparator << kRecentSearchesClearList();
  return true;
}

void CCQRXSearchField::DisplaySelectedSearch(qint64 row) {
  const qint64 n = mRecentSearchesTitles.size();
  if (row < 0) return;
  // With 3 searches, rows 0 to 2 are searches, row 3 is the separator, which falls through to the
  // range check below and does nothing, and row 4 clears the list.
  if (row == n + 1) {
    // "Clear List": writing an empty list would keep the stored one, so the
    // table's stored searches are removed, and only they.
    mMenuRows.clear();
    mRecentSearchesTitles.clear();
    if (hasStore()) QRXDatabaseModule::QRXRemovePreferenceStringArray(RecentSearchesKey(), true, false, false);
    return;
  }
  if (row >= n) return;
  // For 3 searches, row 0 gives title 2, the newest. Setting the text redraws the list through the
  // change handling, and selecting it lets the next key typed replace it.
  SetText(mRecentSearchesTitles.at(n - 1 - row));
  mText->selectAll();
}

void CCQRXSearchField::BevelButtonRecentSearches_Action() {
  const qint64 row = mMenuListIndex;
  DisplaySelectedSearch(row);
  // Counted again after the row was acted on: "Clear List" has emptied the titles, so n is 0 and
  // the check below stops before anything is moved.
  const qint64 n = mRecentSearchesTitles.size();
  if (row < 0 || row > n - 1) return;
  // The picked search becomes the newest, in memory only.
  mRecentSearchesTitles.append(mRecentSearchesTitles.takeAt(n - 1 - row));
  // Must mirror the move in the titles, or the rows would no longer match them. Picking row 2 of
  // C, B, A turns the titles A, B, C into B, C, A and the rows into A, C, B; the picked search is
  // then row 0.
  mMenuRows.prepend(mMenuRows.takeAt(row));
  mMenuListIndex = 0;
}

void CCQRXSearchField::showRecentSearchesMenu() {
  if (!mMenuEnabled || mMenuRows.isEmpty()) return;
  std::vector<platform::MenuItem> items;
  for (qsizetype row = 0; row < mMenuRows.size(); ++row) {
    platform::MenuItem item;
    item.text = mMenuRows.at(row);
    // The row number travels as the item's name, so the choice is identified by position and not
    // by its text.
    item.name = QString::number(row);
    items.push_back(item);
  }
  const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(
      items, mButton->mapToGlobal(QPoint(0, mButton->height())), this);
  // Closing the menu without a choice leaves the text and the selected row as they were.
  if (!chosen) return;
  mMenuListIndex = chosen->name.toLongLong();
  BevelButtonRecentSearches_Action();
}

// ------------------------------------------------------------ menus

bool CCQRXSearchField::focusIsInside() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == this || isAncestorOf(focus));
}

void CCQRXSearchField::AddMenuHandlers() {
  const auto bind = [this](const char* name, bool (CCQRXSearchField::*action)()) {
    // Bound in the window's scope, so that the item is not enabled for it;
    // a command reaches the field only while the user works in it.
    MenuCommands::bindInWindow(this, QLatin1String(name),
                               [this, action] { return focusIsInside() && (this->*action)(); });
  };
  bind("FichierExporter", &CCQRXSearchField::_FichierExporter_Action);
  bind("FichierImporter", &CCQRXSearchField::_FichierImporter_Action);
  bind("FichierImprimer", &CCQRXSearchField::_FichierImprimer_Action);
  bind("EditionAddRecord", &CCQRXSearchField::_EditionAddRecord_Action);
  MenuCommands::addWindowEnabler(this, [this](MenuBar& bar) { Event_EnableMenuItems(bar); });
}

// The list goes first, so that the owner can still adjust the items the list has just enabled.
void CCQRXSearchField::Event_EnableMenuItems(MenuBar& bar) {
  if (mAssociatedCCQRXList) mAssociatedCCQRXList->DoEnableMenuItems(bar);
  if (CCQRXSearchFieldOwner* owner = fieldOwner()) owner->EnableMenuItems(*this);
}

bool CCQRXSearchField::_FichierExporter_Action() {
  if (mAssociatedCCQRXList) mAssociatedCCQRXList->DoFileExport();
  return true;
}

bool CCQRXSearchField::_FichierImporter_Action() {
  if (mAssociatedCCQRXList) mAssociatedCCQRXList->DoFileImport();
  return true;
}

// Unlike the other three commands, which answer true even without a list, this one passes on the
// list's own answer, and false when there is no list.
bool CCQRXSearchField::_FichierImprimer_Action() { return mAssociatedCCQRXList && mAssociatedCCQRXList->DoFilePrint(); }

bool CCQRXSearchField::_EditionAddRecord_Action() {
  if (mAssociatedCCQRXList) mAssociatedCCQRXList->DoAddRecord();
  return true;
}
