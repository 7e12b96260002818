// The application's menus as data. Linux has no global menu bar, so the one
// application menu bar (a MenuBar of named MenuItems) is rendered into the
// QMenuBar of every top-level window that asks for it, and windows insert
// their own menus into it while they are active.
//
// Commands reach code by item name: MenuCommands binds a handler to a name
// at application level (owner nullptr), for a window, or for a control.
// Choosing an item first lets the item's own class act (the Window menu's
// items do), then offers the command to the nearest handler first: the
// focused control's, its parents' up to the window, the front window's, then
// the application's, until one answers "handled". So a control that declines
// a command (a grid not deleting its own lines) passes it on to its window
// and then to the application.
//
// The enabling pass (every 100 ms and whenever a menu opens) first disables
// every item, then applies the rules, which only ever enable: each item's
// class rule, auto-enabling of items whose name has a handler bound in the
// current context, then the enablers of the application, of the front
// window and of the focused control chain, in that order.
//
// A control may also bind in its window's scope (bindInWindow): such a
// binding serves the whole window, not only while the control has the
// focus. It is asked at the control's place in the focus chain when the
// control is there, otherwise after the chain and before the front window's
// own bindings. It never auto-enables its item; the control's window-scope
// enablers do the enabling, once per pass while the window is in front,
// after every other enabler, the focused control's last. A record list uses
// it so that its commands reach it while a field beside it has the focus.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include <QMenu>
#include <QMenuBar>
class QAction;
class QWidget;

class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
  using Ptr = std::shared_ptr<MenuItem>;

  explicit MenuItem(const QString& text = QString(), const QVariant& tag = QVariant());
  virtual ~MenuItem();
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  // A new plain item; "-" as text makes a separator.
  static Ptr create(const QString& name, const QString& text, const QString& shortcut = QString());

  QString name() const { return mName; }
  void setName(const QString& name) { mName = name; }
  QString text() const { return mText; }
  void setText(const QString& text);
  bool isSeparator() const { return mText == QLatin1String("-"); }

  // The shortcut as the framework writes it ("Cmd-Shift-M", "Cmd+Q",
  // "cmd-shift-V", "Cmd+backspace", "Cmd++"): Cmd is Ctrl, Option Alt,
  // Control Meta. keySequence() is the Qt form, empty when none or unknown.
  QString shortcut() const { return mShortcut; }
  void setShortcut(const QString& shortcut);
  QKeySequence keySequence() const;
  static QKeySequence parseShortcut(const QString& shortcut);
  // keySequence() first, then the key presses that mean it on a keyboard
  // where its key needs Shift: "Cmd++" is also Ctrl+= (the "+" key
  // without Shift) and Ctrl+Shift+"+" as a platform may report it. The
  // keypad's "+" matches keySequence() itself. A keyboard whose
  // layout gives the other sequences no other meaning loses nothing.
  QList<QKeySequence> keySequences() const;
  static QList<QKeySequence> alternativeSequences(const QKeySequence& sequence);

  bool isEnabled() const { return mEnabled; }
  void setEnabled(bool enabled);
  bool isVisible() const { return mVisible; }
  void setVisible(bool visible);
  bool isChecked() const { return mChecked; }
  void setChecked(bool checked);
  // Enabled by the enabling pass when a handler is bound to its name.
  bool autoEnable() const { return mAutoEnable; }
  void setAutoEnable(bool on) { mAutoEnable = on; }

  // A value the item's handler reads: a text, a number …
  QVariant tag() const { return mTag; }
  void setTag(const QVariant& tag) { mTag = tag; }
  // A window as tag; reads as none once the window is gone.
  QWidget* windowTag() const { return mWindowTag.data(); }
  void setWindowTag(QWidget* window) {
    mWindowTag = window;
    mHasWindowTag = window != nullptr;
  }
  bool hasWindowTag() const { return mHasWindowTag; }

  // Children: the items of a menu, or the menus of a bar.
  int count() const { return int(mChildren.size()); }
  Ptr item(int index) const;
  void append(const Ptr& item);
  void insert(int index, const Ptr& item);
  void remove(int index);
  // Removes this very item when it is a direct child; false otherwise.
  bool remove(const Ptr& item);
  int indexOf(const MenuItem* item) const;
  MenuItem* parent() const { return mParent; }
  // The first item of this name (any case) in the whole subtree, depth first.
  Ptr child(const QString& name) const;
  // Calls visit on this item and every item below it.
  void forEach(const std::function<void(MenuItem&)>& visit);

  // A deep copy (the copy of a window's menu that goes into the bar).
  virtual Ptr clone() const;

  // The item's own command, run before any handler bound by name; true
  // when it handled the command. Plain items have none.
  virtual bool action() { return false; }
  // The item's own enabling rule, run by the enabling pass after every
  // item was disabled. Plain items have none.
  virtual void enableMenu() {}

  // Process-wide change counters, read by the renderers: structure (items,
  // shortcuts) and state (text, enabled, visible, checked).
  static quint64 structureRevision();
  static quint64 stateRevision();

protected:
  void copyPropertiesTo(MenuItem& other) const;
  static void structureChanged();
  static void stateChanged();

private:
  QString mName;
  QString mText;
  QString mShortcut;
  bool mEnabled = true;
  bool mVisible = true;
  bool mChecked = false;
  bool mAutoEnable = false;
  QVariant mTag;
  QPointer<QWidget> mWindowTag;
  bool mHasWindowTag = false;
  MenuItem* mParent = nullptr;
  std::vector<Ptr> mChildren;
};

// A menu bar: its children are the top-level menus.
class MenuBar : public MenuItem {
public:
  using Ptr = std::shared_ptr<MenuBar>;
  MenuBar() = default;
  MenuItem::Ptr clone() const override;

  // The application's menu bar, rendered into every window; none at first.
  static Ptr application();
  static void setApplication(const Ptr& bar);
};

// Handlers and enabling rules by item name, and the enabling pass.
class MenuCommands {
public:
  using Handler = std::function<bool()>;  // true: handled
  using Enabler = std::function<void(MenuBar& bar)>;

  // The application object: its bindings count as application level, like
  // those bound with owner nullptr.
  static void setApplicationObject(QObject* application);

  // owner nullptr: application level; otherwise a window or a control.
  // Bindings go away with their owner. Binding a name twice for one owner
  // replaces the earlier handler.
  static void bind(QObject* owner, const QString& name, Handler handler);
  static void unbind(QObject* owner, const QString& name);
  static void addEnabler(QObject* owner, Enabler enabler);
  // The window scope of a control (see above). Bindings and enablers go
  // away with the control, like the others; removeAll removes them too.
  static void bindInWindow(QWidget* control, const QString& name, Handler handler);
  static void addWindowEnabler(QWidget* control, Enabler enabler);
  static void removeAll(QObject* owner);

  // Whether a handler for the name answers in the current context.
  static bool hasHandler(const QString& name);
  // Runs the item's command; true when something handled it.
  static bool dispatch(MenuItem& item);
  // Runs the handlers bound to a name (no item class involved).
  static bool dispatch(const QString& name);

  // The enabling pass over a bar (the application's when none is given),
  // then the windows show the result.
  static void runEnablingPass(MenuBar* bar = nullptr);
  // The number of the pass that is running (counted from 1); 0 outside a
  // pass. Lets a rule reached from several enablers run once per pass.
  static quint64 enablingPass();

  // The window commands and enabling address: the active top-level window,
  // or the most recently activated visible one. Palettes (tool windows)
  // never count.
  static QWidget* frontWindow();
  static void noteActivated(QWidget* window);

  // The window context, nearest first: the front window's focused control,
  // that control's parents, then the front window itself; empty when there
  // is no front window.
  static std::vector<QObject*> contextChain();
  // A window's focused control, which it keeps while another window is
  // active; while its menu bar holds the keys (walked with the keyboard,
  // as after Esc closed one of its menus), the control the bar took them
  // from, to which it gives them back.
  static QWidget* focusedControl(QWidget* window);
};

// Renders the application's menu bar into one window's QMenuBar and keeps
// it in step. Created by the window; destroyed with it.
class MenuBarView : public QObject {
  Q_OBJECT
public:
  explicit MenuBarView(QMenuBar* target);
  ~MenuBarView() override;

  // Brings the QMenuBar up to date with the model.
  void sync();
  // Every live view.
  static void syncAll();
  // The view rendering into a QMenuBar, or none.
  static MenuBarView* of(const QMenuBar* target);

  QMenuBar* target() const { return mTarget.data(); }

private:
  using ActionList = std::vector<std::pair<QPointer<QAction>, std::weak_ptr<MenuItem>>>;
  // One item of a menu's shape: the item, and its shortcut ("-" for a
  // separator); a null item closes a submenu's items.
  using MenuShape = std::vector<std::pair<std::weak_ptr<MenuItem>, QString>>;
  // A top-level menu as shown: the item, its QMenu, the shape it was
  // filled from and the actions of its items. Until it is first opened
  // (filled false) the QMenu holds only the actions of the items that
  // have a shortcut, so that the keys work at once.
  struct ShownMenu {
    std::weak_ptr<MenuItem> item;
    QPointer<QMenu> menu;
    MenuShape shape;
    ActionList actions;
    bool filled = false;
  };

  void rebuild();
  void collectActions();
  void refreshStates();
  void refill(ShownMenu& shown, const MenuItem::Ptr& model);
  void fill(ShownMenu& shown, const MenuItem::Ptr& model);
  void keepShortcutsOnly(ShownMenu& shown, const MenuItem::Ptr& model);
  static void clearMenu(QMenu* menu);
  QAction* addItem(QMenu* menu, const MenuItem::Ptr& item, ActionList& actions, const ActionList& made);
  static QAction* newAction(QMenu* menu, const MenuItem& item);
  static void applyState(QAction* action, const MenuItem& item);
  void triggered(QAction* action);
  void aboutToShow();

  QPointer<QMenuBar> mTarget;
  std::weak_ptr<MenuBar> mBar;
  std::vector<ShownMenu> mShown;  // the top-level menus, in the bar's order
  ActionList mActions;            // every action shown, the menus' own first
  quint64 mStructureSeen = 0;
  quint64 mStateSeen = 0;
  bool mInAboutToShow = false;
  QMenu* mOpening = nullptr;  // the menu whose aboutToShow is running
};
