// Menu items, the application menu bar, the name-bound command registry
// with its enabling pass, and the rendering of the model into QMenuBars.
#include "appbase/MenuModel.h"

#include "appbase/TextEditCommands.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>

// ================================================================ MenuItem

namespace {

quint64 gStructureRevision = 1;
quint64 gStateRevision = 1;

QString escapeAmpersands(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
  return escaped;
}

}  // namespace

MenuItem::MenuItem(const QString& text, const QVariant& tag) : mText(text), mTag(tag) {}

MenuItem::~MenuItem() {
  for (auto& child : mChildren) child->mParent = nullptr;
}

MenuItem::Ptr MenuItem::create(const QString& name, const QString& text, const QString& shortcut) {
  auto item = std::make_shared<MenuItem>(text);
  item->setName(name);
  item->setShortcut(shortcut);
  return item;
}

quint64 MenuItem::structureRevision() { return gStructureRevision; }
quint64 MenuItem::stateRevision() { return gStateRevision; }
void MenuItem::structureChanged() { ++gStructureRevision; }
void MenuItem::stateChanged() { ++gStateRevision; }

void MenuItem::setText(const QString& text) {
  if (text == mText) return;
  // A separator is drawn differently, so becoming or ceasing to be one is
  // a change of structure.
  const bool wasSeparator = isSeparator();
  mText = text;
  if (wasSeparator != isSeparator())
    structureChanged();
  else
    stateChanged();
}

void MenuItem::setShortcut(const QString& shortcut) {
  if (shortcut == mShortcut) return;
  mShortcut = shortcut;
  structureChanged();
}

void MenuItem::setEnabled(bool enabled) {
  if (enabled == mEnabled) return;
  mEnabled = enabled;
  stateChanged();
}

void MenuItem::setVisible(bool visible) {
  if (visible == mVisible) return;
  mVisible = visible;
  stateChanged();
  // The renderers list only the visible top-level menus.
  if (mParent && !mParent->mParent) structureChanged();
}

void MenuItem::setChecked(bool checked) {
  if (checked == mChecked) return;
  mChecked = checked;
  stateChanged();
}

// Every window's menus show the same items: each shortcut text is read once
// (menus are made on the GUI thread alone).
QKeySequence MenuItem::keySequence() const {
  static QHash<QString, QKeySequence> parsed;
  const auto found = parsed.constFind(mShortcut);
  if (found != parsed.constEnd()) return *found;
  return *parsed.insert(mShortcut, parseShortcut(mShortcut));
}

QKeySequence MenuItem::parseShortcut(const QString& shortcut) {
  QString rest = shortcut.trimmed();
  if (rest.isEmpty()) return QKeySequence();
  static const std::pair<const char*, Qt::KeyboardModifier> kModifiers[] = {
      {"command", Qt::ControlModifier}, {"cmd", Qt::ControlModifier}, {"option", Qt::AltModifier},
      {"opt", Qt::AltModifier},         {"alt", Qt::AltModifier},     {"control", Qt::MetaModifier},
      {"ctrl", Qt::MetaModifier},       {"shift", Qt::ShiftModifier},
  };
  Qt::KeyboardModifiers modifiers;
  for (bool found = true; found;) {
    found = false;
    for (const auto& [word, modifier] : kModifiers) {
      const qsizetype n = qsizetype(qstrlen(word));
      if (rest.size() > n + 1 && rest.startsWith(QLatin1String(word), Qt::CaseInsensitive) &&
          (rest.at(n) == QLatin1Char('-') || rest.at(n) == QLatin1Char('+'))) {
        modifiers |= modifier;
        rest = rest.mid(n + 1);
        found = true;
        break;
      }
    }
  }
  int key = 0;
  if (rest.size() == 1) {
    const QChar c = rest.at(0).toUpper();
    if (c.unicode() < 128) key = c.unicode();  // Qt's key codes are ASCII here
  } else {
    static const QHash<QString, int> kNamed = {
        {QStringLiteral("backspace"), Qt::Key_Backspace},
        {QStringLiteral("delete"), Qt::Key_Delete},
        {QStringLiteral("del"), Qt::Key_Delete},
        {QStringLiteral("return"), Qt::Key_Return},
        {QStringLiteral("enter"), Qt::Key_Enter},
        {QStringLiteral("tab"), Qt::Key_Tab},
        {QStringLiteral("escape"), Qt::Key_Escape},
        {QStringLiteral("esc"), Qt::Key_Escape},
        {QStringLiteral("space"), Qt::Key_Space},
        {QStringLiteral("up"), Qt::Key_Up},
        {QStringLiteral("down"), Qt::Key_Down},
        {QStringLiteral("left"), Qt::Key_Left},
        {QStringLiteral("right"), Qt::Key_Right},
        {QStringLiteral("home"), Qt::Key_Home},
        {QStringLiteral("end"), Qt::Key_End},
        {QStringLiteral("pageup"), Qt::Key_PageUp},
        {QStringLiteral("pagedown"), Qt::Key_PageDown},
    };
    const QString lower = rest.toLower();
    key = kNamed.value(lower, 0);
    if (!key && lower.size() >= 2 && lower.at(0) == QLatin1Char('f')) {
      bool ok = false;
      const int n = lower.mid(1).toInt(&ok);
      if (ok && n >= 1 && n <= 35) key = Qt::Key_F1 + n - 1;
    }
  }
  if (!key) return QKeySequence();
  return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

QList<QKeySequence> MenuItem::keySequences() const {
  const QKeySequence primary = keySequence();
  if (primary.isEmpty()) return {};
  return QList<QKeySequence>{primary} + alternativeSequences(primary);
}

// The "+" key shares its key with "=" on most layouts. A platform that
// reads Ctrl+Shift+= as Ctrl++ already matches the primary sequence; these
// catch the reports that name the key otherwise, and never two of them for
// one key press (the same action matched twice would be ambiguous to Qt).
QList<QKeySequence> MenuItem::alternativeSequences(const QKeySequence& sequence) {
  if (sequence.count() != 1) return {};
  const QKeyCombination only = sequence[0];
  if (only.key() != Qt::Key_Plus || (only.keyboardModifiers() & Qt::ShiftModifier)) return {};
  const Qt::KeyboardModifiers modifiers = only.keyboardModifiers();
  return {QKeySequence(QKeyCombination(modifiers, Qt::Key_Equal)),
          QKeySequence(QKeyCombination(modifiers | Qt::ShiftModifier, Qt::Key_Plus))};
}

MenuItem::Ptr MenuItem::item(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return mChildren[size_t(index)];
}

void MenuItem::append(const Ptr& item) { insert(count(), item); }

void MenuItem::insert(int index, const Ptr& item) {
  if (!item) return;
  if (item->mParent) item->mParent->remove(item);
  index = std::clamp(index, 0, count());
  mChildren.insert(mChildren.begin() + index, item);
  item->mParent = this;
  structureChanged();
}

void MenuItem::remove(int index) {
  if (index < 0 || index >= count()) return;
  mChildren[size_t(index)]->mParent = nullptr;
  mChildren.erase(mChildren.begin() + index);
  structureChanged();
}

bool MenuItem::remove(const Ptr& item) {
  const int i = indexOf(item.get());
  if (i < 0) return false;
  remove(i);
  return true;
}

int MenuItem::indexOf(const MenuItem* item) const {
  for (size_t i = 0; i < mChildren.size(); ++i)
    if (mChildren[i].get() == item) return int(i);
  return -1;
}

MenuItem::Ptr MenuItem::child(const QString& name) const {
  for (const auto& c : mChildren) {
    if (c->mName.compare(name, Qt::CaseInsensitive) == 0) return c;
    if (auto found = c->child(name)) return found;
  }
  return nullptr;
}

void MenuItem::forEach(const std::function<void(MenuItem&)>& visit) {
  visit(*this);
  // A copy: a visitor may change the children.
  const auto children = mChildren;
  for (const auto& c : children) c->forEach(visit);
}

void MenuItem::copyPropertiesTo(MenuItem& other) const {
  other.mName = mName;
  other.mText = mText;
  other.mShortcut = mShortcut;
  other.mEnabled = mEnabled;
  other.mVisible = mVisible;
  other.mChecked = mChecked;
  other.mAutoEnable = mAutoEnable;
  other.mTag = mTag;
  other.mWindowTag = mWindowTag;
  other.mHasWindowTag = mHasWindowTag;
  for (const auto& c : mChildren) other.append(c->clone());
}

MenuItem::Ptr MenuItem::clone() const {
  auto copy = std::make_shared<MenuItem>();
  copyPropertiesTo(*copy);
  return copy;
}

// ================================================================= MenuBar

namespace {
MenuBar::Ptr gApplicationBar;
}

MenuItem::Ptr MenuBar::clone() const {
  auto copy = std::make_shared<MenuBar>();
  copyPropertiesTo(*copy);
  return copy;
}

MenuBar::Ptr MenuBar::application() { return gApplicationBar; }

void MenuBar::setApplication(const Ptr& bar) {
  gApplicationBar = bar;
  structureChanged();
  MenuBarView::syncAll();
}

// ============================================================ MenuCommands

namespace {

struct Binding {
  QObject* owner;
  QString key;
  MenuCommands::Handler handler;
  bool windowScope = false;
};

struct EnablerEntry {
  QObject* owner;
  MenuCommands::Enabler enabler;
  bool windowScope = false;
};

struct Registry {
  std::vector<Binding> bindings;
  std::vector<EnablerEntry> enablers;
  QHash<QObject*, QMetaObject::Connection> watched;
  std::vector<QPointer<QWidget>> recentWindows;  // most recently activated first
  // By window: the control whose focus its menu bar took last.
  QHash<const QWidget*, QPointer<QWidget>> lentToMenuBar;
  bool watchingFocus = false;
  QObject* application = nullptr;
  quint64 passesRun = 0;
  bool inPass = false;
};

Registry& registry() {
  static Registry r;
  return r;
}

QString keyOf(const QString& name) { return name.toLower(); }

// One place a command is offered: the plain bindings of an owner, or the
// window-scope bindings of a control.
struct Step {
  QObject* owner;
  bool windowScope;
  // The text commands of the focused editor (TextEditCommands.h), asked
  // right after the focused control's own bindings.
  bool textEditor = false;
};

bool contains(const std::vector<QObject*>& owners, const QObject* owner) {
  return std::find(owners.begin(), owners.end(), owner) != owners.end();
}

// The controls of the front window with window-scope bindings or enablers
// (as enablers says), in binding order, each once, leaving out the chain's.
std::vector<QObject*> scopedOutsideChain(const std::vector<QObject*>& chain, bool enablers) {
  std::vector<QObject*> controls;
  if (chain.empty()) return controls;
  const QObject* front = chain.back();
  const auto consider = [&](QObject* owner) {
    auto* control = qobject_cast<QWidget*>(owner);
    if (!control || control->window() != front || contains(chain, owner) || contains(controls, owner)) return;
    controls.push_back(owner);
  };
  if (enablers) {
    for (const auto& e : registry().enablers)
      if (e.windowScope) consider(e.owner);
  } else {
    for (const auto& b : registry().bindings)
      if (b.windowScope) consider(b.owner);
  }
  return controls;
}

// The owners whose enablers run, in order: application level, the front
// window, then its focused control and that control's parents. Enablers only
// enable, so the order matters only where one changes an item's text.
std::vector<QObject*> enablingOrder() {
  std::vector<QObject*> order{nullptr};
  if (registry().application) order.push_back(registry().application);
  std::vector<QObject*> chain = MenuCommands::contextChain();
  if (chain.empty()) return order;
  order.push_back(chain.back());  // the front window
  order.insert(order.end(), chain.begin(), chain.end() - 1);
  return order;
}

// The window-scope enablers' owners, in order: the front window's controls
// outside the focus chain, then the chain's from the window inwards, so
// that the focused control's rules come last.
std::vector<QObject*> windowEnablingOrder() {
  const std::vector<QObject*> chain = MenuCommands::contextChain();
  std::vector<QObject*> order = scopedOutsideChain(chain, true);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) order.push_back(*it);
  return order;
}

// Where a chosen command is offered, nearest first: the focused control and
// its parents (each with its window-scope bindings after its own), the
// window-scope bindings of the window's other controls, the front window,
// then application level. A control that declines a command passes it on
// to what holds it.
std::vector<Step> handlingOrder() {
  const std::vector<QObject*> chain = MenuCommands::contextChain();
  std::vector<Step> order;
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    order.push_back({chain[i], false});
    if (i == 0) order.push_back({chain[i], false, true});
    order.push_back({chain[i], true});
  }
  for (QObject* control : scopedOutsideChain(chain, false)) order.push_back({control, true});
  if (!chain.empty()) order.push_back({chain.back(), false});
  order.push_back({nullptr, false});
  if (registry().application) order.push_back({registry().application, false});
  return order;
}

void watch(QObject* owner) {
  if (!owner || registry().watched.contains(owner)) return;
  registry().watched.insert(owner,
                            QObject::connect(owner, &QObject::destroyed, [owner] { MenuCommands::removeAll(owner); }));
}

bool qualifiesAsFront(QWidget* w) {
  if (!w || !w->isWindow() || !w->isVisible()) return false;
  const Qt::WindowType type = w->windowType();
  return type == Qt::Window || type == Qt::Dialog;
}

// The handler bound to key at that step, if any.
const MenuCommands::Handler* findHandler(const Step& step, const QString& key) {
  if (step.textEditor) return nullptr;
  for (const auto& b : registry().bindings)
    if (b.owner == step.owner && b.windowScope == step.windowScope && b.key == key) return &b.handler;
  return nullptr;
}

bool runHandler(const Step& step, const QString& key) {
  if (step.textEditor) return TextEditCommands::run(static_cast<QWidget*>(step.owner), key);
  const MenuCommands::Handler* h = findHandler(step, key);
  if (!h || !*h) return false;
  // A copy: the handler may close its window and so unbind itself.
  const MenuCommands::Handler handler = *h;
  return handler();
}

void addBinding(QObject* owner, const QString& name, MenuCommands::Handler handler, bool windowScope) {
  const QString key = keyOf(name);
  for (auto& b : registry().bindings) {
    if (b.owner == owner && b.key == key && b.windowScope == windowScope) {
      b.handler = std::move(handler);
      return;
    }
  }
  registry().bindings.push_back({owner, key, std::move(handler), windowScope});
  watch(owner);
}

// Runs the enablers of the owners in order, each owner's of that scope.
void runEnablers(MenuBar& bar, const std::vector<QObject*>& owners, bool windowScope) {
  // Copies: an enabler may add or remove enablers.
  const std::vector<EnablerEntry> enablers = registry().enablers;
  for (QObject* owner : owners) {
    for (const auto& e : enablers) {
      if (e.owner != owner || e.windowScope != windowScope || !e.enabler) continue;
      // An enabler of an owner destroyed meanwhile is gone from the registry.
      const auto& live = registry().enablers;
      if (owner && std::none_of(live.begin(), live.end(), [owner](const EnablerEntry& x) { return x.owner == owner; }))
        continue;
      e.enabler(bar);
    }
  }
}

}  // namespace

void MenuCommands::bind(QObject* owner, const QString& name, Handler handler) {
  addBinding(owner, name, std::move(handler), false);
}

void MenuCommands::bindInWindow(QWidget* control, const QString& name, Handler handler) {
  if (control) addBinding(control, name, std::move(handler), true);
}

void MenuCommands::addWindowEnabler(QWidget* control, Enabler enabler) {
  if (!control) return;
  registry().enablers.push_back({control, std::move(enabler), true});
  watch(control);
}

void MenuCommands::unbind(QObject* owner, const QString& name) {
  const QString key = keyOf(name);
  auto& v = registry().bindings;
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const Binding& b) { return b.owner == owner && b.key == key && !b.windowScope; }),
          v.end());
}

void MenuCommands::addEnabler(QObject* owner, Enabler enabler) {
  registry().enablers.push_back({owner, std::move(enabler)});
  watch(owner);
}

void MenuCommands::removeAll(QObject* owner) {
  Registry& r = registry();
  r.bindings.erase(
      std::remove_if(r.bindings.begin(), r.bindings.end(), [owner](const Binding& b) { return b.owner == owner; }),
      r.bindings.end());
  r.enablers.erase(
      std::remove_if(r.enablers.begin(), r.enablers.end(), [owner](const EnablerEntry& e) { return e.owner == owner; }),
      r.enablers.end());
  if (owner) {
    auto it = r.watched.find(owner);
    if (it != r.watched.end()) {
      QObject::disconnect(it.value());
      r.watched.erase(it);
    }
  }
}

QWidget* MenuCommands::frontWindow() {
  QWidget* active = QApplication::activeWindow();
  if (qualifiesAsFront(active)) return active;
  for (const auto& w : registry().recentWindows)
    if (qualifiesAsFront(w.data())) return w.data();
  return nullptr;
}

void MenuCommands::noteActivated(QWidget* window) {
  auto& v = registry().recentWindows;
  v.erase(std::remove_if(v.begin(), v.end(), [window](const QPointer<QWidget>& w) { return !w || w == window; }),
          v.end());
  if (window) v.insert(v.begin(), window);
}

std::vector<QObject*> MenuCommands::contextChain() {
  std::vector<QObject*> chain;
  QWidget* front = frontWindow();
  if (!front) return chain;
  for (QWidget* w = focusedControl(front); w && w != front; w = w->parentWidget()) chain.push_back(w);
  chain.push_back(front);
  return chain;
}

QWidget* MenuCommands::focusedControl(QWidget* window) {
  if (!window) return nullptr;
  QWidget* focused = window->focusWidget();
  if (!qobject_cast<QMenuBar*>(focused)) return focused;
  const QPointer<QWidget> lender = registry().lentToMenuBar.value(window);
  return lender && lender->window() == window && lender->isVisible() ? lender.data() : focused;
}

namespace {
// Notes which control a menu bar takes the keys from (Qt's bar gives them
// back to it, but does not tell).
void watchMenuBarFocus() {
  Registry& r = registry();
  if (r.watchingFocus || !qApp) return;
  r.watchingFocus = true;
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
    if (!qobject_cast<QMenuBar*>(now) || !old || qobject_cast<QMenuBar*>(old) || old->window() != now->window()) return;
    registry().lentToMenuBar.insert(now->window(), old);
  });
  QObject::connect(qApp, &QObject::destroyed, [] { registry().watchingFocus = false; });
}
}  // namespace

void MenuCommands::setApplicationObject(QObject* application) { registry().application = application; }

bool MenuCommands::hasHandler(const QString& name) {
  const QString key = keyOf(name);
  for (const Step& step : handlingOrder())
    if (step.textEditor ? TextEditCommands::offers(static_cast<QWidget*>(step.owner), key)
                        : findHandler(step, key) != nullptr)
      return true;
  return false;
}

namespace {
// Auto-enabling counts the plain bindings only: a window-scope binding
// leaves its item to the enablers.
bool autoEnables(const QString& name) {
  const QString key = keyOf(name);
  for (const Step& step : handlingOrder())
    if (!step.windowScope && findHandler(step, key)) return true;
  return false;
}
}  // namespace

bool MenuCommands::dispatch(const QString& name) {
  const QString key = keyOf(name);
  for (const Step& step : handlingOrder())
    if (runHandler(step, key)) return true;
  return false;
}

bool MenuCommands::dispatch(MenuItem& item) {
  // Keep the item alive while its command runs: a handler may remove it.
  std::shared_ptr<MenuItem> keep = item.weak_from_this().lock();
  if (item.action()) return true;
  if (item.name().isEmpty()) return false;
  return dispatch(item.name());
}

quint64 MenuCommands::enablingPass() { return registry().inPass ? registry().passesRun : 0; }

void MenuCommands::runEnablingPass(MenuBar* bar) {
  MenuBar::Ptr keep = MenuBar::application();
  if (!bar) bar = keep.get();
  if (bar) {
    // A pass started from within a pass (a rule opening a menu) is part of
    // it; the mark is taken down however the pass ends.
    struct PassMark {
      bool outer = !registry().inPass;
      PassMark() {
        if (outer) ++registry().passesRun;
        registry().inPass = true;
      }
      ~PassMark() {
        if (outer) registry().inPass = false;
      }
    } mark;
    // Leaves only: a top-level menu or a submenu stays open to the user.
    bar->forEach([bar](MenuItem& item) {
      if (&item != bar && item.count() == 0) item.setEnabled(false);
    });
    bar->forEach([bar](MenuItem& item) {
      if (&item == bar || item.count() != 0) return;
      item.enableMenu();
      if (item.autoEnable() && !item.name().isEmpty() && autoEnables(item.name())) item.setEnabled(true);
    });
    runEnablers(*bar, enablingOrder(), false);
    runEnablers(*bar, windowEnablingOrder(), true);
    if (const std::vector<QObject*> chain = contextChain(); chain.size() > 1)
      TextEditCommands::enable(static_cast<QWidget*>(chain.front()), *bar);
  }
  MenuBarView::syncAll();
}

// ============================================================= MenuBarView

namespace {
std::vector<MenuBarView*>& views() {
  static std::vector<MenuBarView*> v;
  return v;
}
}  // namespace

MenuBarView::MenuBarView(QMenuBar* target) : QObject(target), mTarget(target) {
  views().push_back(this);
  watchMenuBarFocus();
  // Every menu is the bar's child: the bar hears every item's trigger, made
  // through a menu, a shortcut or by code.
  connect(target, &QMenuBar::triggered, this, &MenuBarView::triggered);
  sync();
}

MenuBarView::~MenuBarView() {
  auto& v = views();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void MenuBarView::syncAll() {
  const auto copy = views();
  for (MenuBarView* view : copy) view->sync();
}

MenuBarView* MenuBarView::of(const QMenuBar* target) {
  for (MenuBarView* view : views())
    if (view->mTarget == target) return view;
  return nullptr;
}

void MenuBarView::sync() {
  if (!mTarget) return;
  MenuBar::Ptr bar = MenuBar::application();
  const bool barChanged = bar.get() != mBar.lock().get() || (bar == nullptr) != mBar.expired();
  if (barChanged || mStructureSeen != MenuItem::structureRevision()) {
    rebuild();
  } else if (mStateSeen != MenuItem::stateRevision()) {
    refreshStates();
  }
}

namespace {

bool sameItem(const std::weak_ptr<MenuItem>& a, const std::weak_ptr<MenuItem>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// What a menu's QActions are made from: its items, their shortcuts, which
// are separators and how submenus nest. Texts, states and visibility of
// items inside a menu are not part of it: refreshing the states shows them.
void shapeOf(const MenuItem& menu, std::vector<std::pair<std::weak_ptr<MenuItem>, QString>>& shape) {
  for (int i = 0; i < menu.count(); ++i) {
    const MenuItem::Ptr item = menu.item(i);
    shape.emplace_back(item, item->isSeparator() ? QStringLiteral("-") : item->shortcut());
    if (item->count() > 0) {
      shapeOf(*item, shape);
      shape.emplace_back(std::weak_ptr<MenuItem>(), QString());
    }
  }
}

bool sameShape(const std::vector<std::pair<std::weak_ptr<MenuItem>, QString>>& a,
               const std::vector<std::pair<std::weak_ptr<MenuItem>, QString>>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return sameItem(x.first, y.first) && x.second == y.second; });
}

}  // namespace

// Every window mirrors the application's bar, and each QAction with a
// shortcut costs a walk of the application's whole shortcut map when it is
// made, enabled or deleted: a change in one menu (a window joining the
// Window menu) refills that menu alone, in every window.
void MenuBarView::rebuild() {
  MenuBar::Ptr bar = MenuBar::application();
  std::vector<MenuItem::Ptr> topLevel;
  if (bar)
    for (int i = 0; i < bar->count(); ++i)
      if (bar->item(i)->isVisible()) topLevel.push_back(bar->item(i));

  bool sameTopLevel = bar.get() == mBar.lock().get() && topLevel.size() == mShown.size();
  for (size_t i = 0; sameTopLevel && i < topLevel.size(); ++i)
    sameTopLevel = sameItem(mShown[i].item, topLevel[i]) && mShown[i].menu;

  if (!sameTopLevel && mInAboutToShow) {
    // Never pull the menus from under a menu that is opening: refresh what
    // is shown now and rebuild the bar once the event is over.
    refreshStates();
    QTimer::singleShot(0, this, [this] { sync(); });
    return;
  }

  if (sameTopLevel) {
    // The same menus: refill in place those that changed (safe even while
    // one is open).
    for (size_t i = 0; i < topLevel.size(); ++i) refill(mShown[i], topLevel[i]);
  } else {
    // A menu still in the bar keeps its QMenu and, when unchanged, its
    // actions; the others are made anew.
    std::vector<ShownMenu> previous = std::move(mShown);
    mShown.clear();
    mTarget->clear();
    for (const auto& item : topLevel) {
      const auto kept = std::find_if(previous.begin(), previous.end(), [&item](const ShownMenu& shown) {
        return shown.menu && sameItem(shown.item, item);
      });
      ShownMenu shown;
      if (kept != previous.end()) {
        shown = std::move(*kept);
        previous.erase(kept);
      } else {
        shown.item = item;
        shown.menu = new QMenu(escapeAmpersands(item->text()), mTarget);
        connect(shown.menu.data(), &QMenu::aboutToShow, this, &MenuBarView::aboutToShow);
      }
      mTarget->addMenu(shown.menu.data());
      refill(shown, item);
      mShown.push_back(std::move(shown));
    }
    for (const ShownMenu& gone : previous)
      if (gone.menu) gone.menu->deleteLater();
  }
  mBar = bar;
  collectActions();
  mStructureSeen = MenuItem::structureRevision();
  refreshStates();
}

void MenuBarView::collectActions() {
  mActions.clear();
  for (const ShownMenu& shown : mShown) {
    mActions.emplace_back(shown.menu->menuAction(), shown.item);
    mActions.insert(mActions.end(), shown.actions.begin(), shown.actions.end());
  }
}

// A menu that changed is filled at once only while it is shown or opening;
// any other waits for its opening, with the actions of its shortcuts alone.
void MenuBarView::refill(ShownMenu& shown, const MenuItem::Ptr& model) {
  MenuShape shape;
  shapeOf(*model, shape);
  if (sameShape(shape, shown.shape)) return;
  shown.shape = std::move(shape);
  if (shown.menu == mOpening || shown.menu->isVisible())
    fill(shown, model);
  else
    keepShortcutsOnly(shown, model);
}

// Every item in its place; the actions already made for shortcuts are
// moved there rather than made again.
void MenuBarView::fill(ShownMenu& shown, const MenuItem::Ptr& model) {
  const ActionList made = std::move(shown.actions);
  shown.actions.clear();
  for (const auto& [action, item] : made)
    if (action) shown.menu->removeAction(action);
  clearMenu(shown.menu);
  for (int i = 0; i < model->count(); ++i) addItem(shown.menu, model->item(i), shown.actions, made);
  // What was shown and is no longer (separators, items gone); a submenu's
  // own action goes with its submenu.
  for (const auto& [action, item] : made)
    if (action && action->menu() == nullptr && action->associatedObjects().isEmpty()) delete action.data();
  shown.filled = true;
}

// Each QAction costs a walk of Qt's shortcut map and a notice to its menu:
// a window that opens makes, for a menu not yet opened, only the actions
// whose shortcuts must answer in it, and a menu still closed that changes
// (a window joining the Window menu) keeps those whose item and keys stay.
// They live in the top-level menu, whose parent is the bar, so that their
// triggers reach the bar; their order there matters not, the menu being
// filled in order when it opens.
void MenuBarView::keepShortcutsOnly(ShownMenu& shown, const MenuItem::Ptr& model) {
  ActionList before = std::move(shown.actions);
  shown.actions.clear();
  if (shown.filled) {
    clearMenu(shown.menu);
    before.clear();
  }
  shown.filled = false;
  const std::function<void(const MenuItem&)> add = [&](const MenuItem& menu) {
    for (int i = 0; i < menu.count(); ++i) {
      const MenuItem::Ptr item = menu.item(i);
      if (item->count() > 0) {
        add(*item);
        continue;
      }
      if (item->isSeparator() || item->keySequence().isEmpty()) continue;
      const QList<QKeySequence> keys = item->keySequences();
      QAction* action = nullptr;
      for (auto& [kept, weak] : before)
        if (kept && weak.lock() == item && kept->shortcuts() == keys) {
          action = kept.data();
          kept = nullptr;
          break;
        }
      if (action == nullptr) {
        action = newAction(shown.menu, *item);
        shown.menu->addAction(action);
      }
      shown.actions.emplace_back(action, item);
    }
  };
  add(*model);
  for (const auto& [gone, weak] : before) delete gone.data();
}

void MenuBarView::clearMenu(QMenu* menu) {
  menu->clear();
  for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
    sub->setParent(nullptr);
    sub->deleteLater();
  }
}

QAction* MenuBarView::addItem(QMenu* menu, const MenuItem::Ptr& item, ActionList& actions, const ActionList& made) {
  QAction* action = nullptr;
  if (item->isSeparator()) {
    action = menu->addSeparator();
  } else if (item->count() > 0) {
    QMenu* sub = menu->addMenu(escapeAmpersands(item->text()));
    for (int i = 0; i < item->count(); ++i) addItem(sub, item->item(i), actions, made);
    action = sub->menuAction();
  } else {
    for (const auto& [kept, weak] : made)
      if (kept && weak.lock() == item) action = kept.data();
    if (action != nullptr)
      action->setParent(menu);
    else
      action = newAction(menu, *item);
    menu->addAction(action);
  }
  actions.emplace_back(action, item);
  return action;
}

// The action is given its state before the menu takes it, so that the menu
// is told of it once rather than of every change; its trigger reaches the
// bar (triggered), one connection for all.
QAction* MenuBarView::newAction(QMenu* menu, const MenuItem& item) {
  auto* action = new QAction(escapeAmpersands(item.text()), menu);
  applyState(action, item);
  action->setShortcuts(item.keySequences());
  return action;
}

// The command runs once the menu has closed and the action has returned: a
// handler may rebuild the menus (a window opening joins the Window menu) or
// open a modal dialog. As when a menu opens, the enabling pass decides first
// whether the command is still available.
void MenuBarView::triggered(QAction* action) {
  std::weak_ptr<MenuItem> weak;
  for (const auto& [shown, item] : mActions)
    if (shown == action) weak = item;
  const MenuItem::Ptr item = weak.lock();
  if (!item || item->count() > 0 || item->isSeparator()) return;
  QTimer::singleShot(0, [weak] {
    MenuCommands::runEnablingPass();
    auto p = weak.lock();
    if (p && p->isEnabled()) MenuCommands::dispatch(*p);
  });
}

void MenuBarView::applyState(QAction* action, const MenuItem& item) {
  if (!item.isSeparator()) action->setText(escapeAmpersands(item.text()));
  action->setVisible(item.isVisible());
  const bool leaf = item.count() == 0;
  action->setEnabled(leaf ? item.isEnabled() : true);
  if (leaf && !item.isSeparator()) {
    action->setCheckable(item.isChecked());
    action->setChecked(item.isChecked());
  }
}

void MenuBarView::refreshStates() {
  for (const auto& [action, weak] : mActions) {
    auto item = weak.lock();
    if (action && item) applyState(action, *item);
  }
  mStateSeen = MenuItem::stateRevision();
}

// The enabling pass may change the opening menu (an item it offers): it
// runs first, then a menu never opened is filled.
void MenuBarView::aboutToShow() {
  auto* opening = qobject_cast<QMenu*>(sender());
  mInAboutToShow = true;
  mOpening = opening;
  MenuCommands::runEnablingPass();
  mInAboutToShow = false;
  mOpening = nullptr;
  for (ShownMenu& shown : mShown) {
    const MenuItem::Ptr model = shown.item.lock();
    if (shown.menu == opening && model && !shown.filled) {
      fill(shown, model);
      collectActions();
    }
  }
}
