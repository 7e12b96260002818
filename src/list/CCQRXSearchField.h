// CCQRXSearchField: the quick search field a window places beside one of its
// record lists. Every change of its text redraws the list at once, with a
// recount; the list asks the field for its condition while it builds its
// WHERE clause (QuickSearchClause). A field with recent searches keeps the
// searches confirmed with Return or Enter, at most 15 per table, in the
// local preference store, and offers them, newest first, in its button's
// menu.
//
// Attaching. When it opens, the field finds its list in its window: in a
// page window, the list whose object name is associatedCCQRXListName
// (letter case ignored); in a list window, the window's first list (the
// name only has to be set). It attaches once, for good.
//
// Menu commands. The field binds Export, Import, Print and Add Record in
// its window's scope (MenuCommands::bindInWindow) and takes them only while
// the focus is in it: they reach its list (Print goes on when there is no
// list to print). The list's other commands reach the list through the
// list's own window scope, and the field's enabler lets the list enable
// them, so they stay available while the user types.
//
// Trust: searchColumns and the holder's DoComposeSQLSearch answer are the
// program's own SQL (QuickSearchClause.h); the typed text only ever reaches
// SQL inside quoted LIKE literals.
#pragma once

#include "list/CCQRXList.h"
#include "list/QuickSearchClause.h"
#include "platform/Localization.h"
#include "platform/Services.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <vector>

class CCQRXSearchField;
class QLineEdit;
class QToolButton;

// The events the field raises to the window that holds it. The defaults are
// the answers of a window that does not handle them.
class CCQRXSearchFieldOwner {
public:
  virtual ~CCQRXSearchFieldOwner() = default;
  // After each change of the text, once the list has been redrawn.
  virtual void TextChange(CCQRXSearchField&) {}
  // The whole search condition instead of the field's own; "" lets the
  // field compose it.
  virtual QString DoComposeSQLSearch(CCQRXSearchField&, const QString& whereTemplate, const QString& parameters,
                                     qint64 searchMode) {
    (void)whereTemplate, (void)parameters, (void)searchMode;
    return QString();
  }
  // After the list has enabled its menu items.
  virtual void EnableMenuItems(CCQRXSearchField&) {}
  // When the field has opened.
  virtual void Open(CCQRXSearchField&) {}
};

class CCQRXSearchField : public QWidget, public CCQRXListSearchField {
  Q_OBJECT

public:
  QRX_TEXT(CCQRXSearchField, kSearch, "Search…");
  QRX_TEXT(CCQRXSearchField, kRecentSearchesClearList, "Clear List");
  QRX_TEXT(CCQRXSearchField, kRecentSearchesHelp, "Shows recent searches and allows to recall them.");
  // The two alerts of a list that cannot be found.
  QRX_TEXT(CCQRXSearchField, kWarning, "Warning: '");
  QRX_TEXT(CCQRXSearchField, kIsNotACCQRXListOfThe, "' is not a CCQRXList of the '");
  QRX_TEXT(CCQRXSearchField, kWindow, "' window.");
  QRX_TEXT(CCQRXSearchField, kErrorOnAssociatedCCQRXListName, "Error on associatedCCQRXListName");

  using searchModes = QuickSearchClause::SearchMode;

  static constexpr int kDesignWidth = 279;
  static constexpr int kDesignHeight = 26;
  // A list keeps at most this many recent searches.
  static constexpr qsizetype kMaxRecentSearches = 15;

  explicit CCQRXSearchField(QWidget* parent = nullptr);
  ~CCQRXSearchField() override;

  // The holding window: a QObject that implements CCQRXSearchFieldOwner;
  // none, or any other object, handles no event.
  void setFieldOwner(QObject* owner);

  // ================================================================ properties
  qint64 searchMode = QuickSearchClause::WholeText;  // a searchModes
  QString associatedCCQRXListName;                   // empty: never attaches
  QString searchColumns;                             // expressions separated by commas
  QString replacedColumnFields;                      // searchColumns with "|" between columns
  QPointer<CCQRXList> mAssociatedCCQRXList;
  bool hasRecentSearches = false;
  QStringList mRecentSearchesTitles;  // oldest first
  QString mRealTable;                 // the list's real table, set once on attaching
  bool defaultToLastSearch = false;
  bool escapeKeyClearsTest = true;
  QString cueText;  // the placeholder; empty keeps kSearch
  bool hasAssociatedCCQRXList() const { return !mAssociatedCCQRXList.isNull(); }

  // ============================================================ child controls
  QWidget* RoundRectangle1() const { return mFrame; }
  QWidget* CanvasCancelSearch() const { return mCancel; }
  QLineEdit* TFSearchText() const { return mText; }
  QToolButton* BevelButtonRecentSearches() const { return mButton; }

  // The recent-searches menu as the button shows it: the searches newest
  // first, then "-" and kRecentSearchesClearList; empty until searches were
  // loaded or stored. Its selected row; -1 for none.
  QStringList RecentSearchesMenuRows() const { return mMenuRows; }
  qint64 RecentSearchesMenuListIndex() const { return mMenuListIndex; }
  // Whether the button offers its menu (hasRecentSearches when it opened).
  bool RecentSearchesMenuEnabled() const { return mMenuEnabled; }
  // The preference key of this field's recent searches.
  QString RecentSearchesKey() const;

  // =============================================================== operations
  virtual QString GetText() const;
  // Runs the change handling as typing does; an unchanged text runs nothing.
  virtual void SetText(const QString& text);
  virtual void ClearText();
  // CCQRXListSearchField: the condition for the attached list.
  QString ComposeSQLSearch(const QString& whereTemplate, const QString& parameters) override;

  // Opens the field once: its controls, the attaching, the recent searches
  // and the Open event. The first show opens it when no one did before.
  void Event_Open();
  // Attaches the field to its list (once); alerts when it cannot be found.
  void FillAssociatedCcqrxList();
  // The focus to the attached list, then to its grid.
  void ActivateAssociatedList();
  // The recent searches as stored; false, and nothing changed, when the
  // store holds none.
  bool ReloadFromPreferences();
  // Acts on a row of the recent-searches menu.
  void DisplaySelectedSearch(qint64 row);
  void ReplaceSearchColumnsCommasWithPipes();

  // The controls' handlers; the key handler answers true when it consumed
  // the key (Return "\r", Enter "\x03", Escape "\x1b", else the typed text).
  virtual bool CanvasCancelSearch_MouseDown(qint64 x, qint64 y);
  virtual void CanvasCancelSearch_Open();
  virtual void TFSearchText_TextChange();
  virtual bool TFSearchText_KeyDown(const QString& key);
  virtual void BevelButtonRecentSearches_Open();
  // The button's menu row chosen (RecentSearchesMenuListIndex).
  virtual void BevelButtonRecentSearches_Action();
  // Shows the menu through the popup seam and acts on the chosen row.
  void showRecentSearchesMenu();

  // The four menu commands; true when handled.
  virtual void AddMenuHandlers();
  virtual void Event_EnableMenuItems(MenuBar& bar);
  virtual bool _FichierExporter_Action();
  virtual bool _FichierImporter_Action();
  virtual bool _FichierImprimer_Action();
  virtual bool _EditionAddRecord_Action();

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  CCQRXSearchFieldOwner* fieldOwner() const;
  CCQRXList* findAssociatedList(QWidget* window) const;
  void storeRecentSearches();
  bool reloadStoredSearches();
  bool focusIsInside() const;
  void placeControls();

  QPointer<QObject> mOwner;
  QWidget* mFrame = nullptr;
  QWidget* mCancel = nullptr;
  QLineEdit* mText = nullptr;
  QToolButton* mButton = nullptr;
  QStringList mMenuRows;
  qint64 mMenuListIndex = -1;
  bool mMenuEnabled = true;
  bool mOpened = false;
};
