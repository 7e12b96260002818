// QRXTextArea: the multi-line field a window binds to one text column. A
// styled area stores RTF when its text carries more than one style run and
// plain text otherwise; an unstyled area shows and stores plain text. Beside
// the binding it marks its window changed when the text changes, puts the
// Format menu into the menu bar while a styled area has the focus, offers
// "Copy" in the contextual menu of a read-only or disabled area, takes one
// dragged record of its table, and prints itself as a template.
//
// The class is split by concern: QRXTextArea.cpp (binding, values, change,
// focus, spell checking), QRXTextArea_menus.cpp (Format menu, menu
// handlers, contextual menu), QRXTextArea_drag.cpp (dragged records), QRXTextArea_print.cpp.
//
// Loading a value marks nothing: the change test compares the plain text
// with the plain text shown by the last SetValue (the value itself, RTF or
// not, is kept in mPreviousValue). Menu commands reach the area by item
// name: the area binds its handlers ("TextBold" …) for itself when it is
// made, so they answer while it has the focus.
#pragma once

#include "appbase/MenuModel.h"
#include "fields/TextFieldRules.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "records/QRXPageControlInterface.h"

#include <QPointer>
#include <QTextEdit>
#include <functional>
#include <vector>

class QMimeData;
class QPainter;
class QRXRecordSet;
class QRXTextArea;

// The styled-text editor window as the area knows it: a window whose
// changed flag the area sets, as it sets a record page window's.
class QRXStyledTextEditorWindow {
public:
  virtual ~QRXStyledTextEditorWindow() = default;
  virtual bool ContentsChanged() const = 0;
  virtual void SetContentsChanged(bool changed) = 0;
};

// The events an area raises to the window or container that holds it (an
// area placed by a layout, not subclassed). A subclass overrides the Hook_
// methods instead; their defaults forward here.
class QRXTextAreaHolder {
public:
  virtual ~QRXTextAreaHolder() = default;
  virtual void TextChange(QRXTextArea* /*area*/) {}
  // True refuses the drag.
  virtual bool DragEnter(QRXTextArea* /*area*/, const QMimeData* /*drag*/, int /*action*/) { return false; }
  virtual void DropForeignRowID(QRXTextArea* /*area*/, qint64 /*rowID*/) {}
  // True shows the menu.
  virtual bool ConstructContextualMenu(QRXTextArea* /*area*/, std::vector<platform::MenuItem>& /*base*/, int /*x*/,
                                       int /*y*/) {
    return false;
  }
  virtual bool ContextualMenuAction(QRXTextArea* /*area*/, const platform::MenuItem& /*item*/) { return false; }
  virtual void DropObject(QRXTextArea* /*area*/, const QMimeData* /*drag*/, int /*action*/) {}
  virtual void Open(QRXTextArea* /*area*/) {}
  virtual void GotFocus(QRXTextArea* /*area*/) {}
  virtual void LostFocus(QRXTextArea* /*area*/) {}
  virtual QString ReturnPrintValue(QRXTextArea* /*area*/, int, int, const QString&, QRXRecordSet*, int) { return {}; }
};

// A font entry of the Format menu: choosing it sets the area's selection
// font to the item's caption; the Fonts submenu itself has no area.
class QRXFontMenu : public MenuItem {
public:
  using MenuItem::MenuItem;
  QPointer<QRXTextArea> myQRXTextArea;

  bool action() override;  // always false: not handled
  void enableMenu() override;
  MenuItem::Ptr clone() const override;
};

// A size entry of the Format menu ("TextSize"): sets the selection's size
// to the number of its caption.
class QRXFontSizeMenu : public MenuItem {
public:
  using MenuItem::MenuItem;
  QPointer<QRXTextArea> myQRXTextArea;

  bool action() override;
  void enableMenu() override;
  MenuItem::Ptr clone() const override;
};

class QRXTextArea : public QTextEdit, public QRXPageControlInterface {
  Q_OBJECT

public:
  QRX_TEXT(QRXTextArea, kPlain, "Plain");
  QRX_TEXT(QRXTextArea, kBold, "Bold");
  QRX_TEXT(QRXTextArea, kItalic, "Italic");
  QRX_TEXT(QRXTextArea, kUnderlined, "Underlined");
  QRX_TEXT(QRXTextArea, kFieldUnknown, "Field unknown: ");

  // Reads the dragged records of a drag's data (one entry per item).
  using DragItemReader = std::function<std::vector<TextFieldRules::DragItem>(const QMimeData&)>;

  explicit QRXTextArea(QWidget* parent = nullptr);
  ~QRXTextArea() override;

  // ----- settings of the platform's text area
  bool Styled() const { return mStyled; }
  void SetStyled(bool styled);
  // The number of character-style runs of the whole text.
  qsizetype StyleRunCount() const;

  // Spell checking as the user types (off unless the design asks for it):
  // unknown words are underlined while the area is editable, and the
  // contextual menu over one offers the suggestions and "Ignore" before the
  // area's own items.
  bool SpellChecking() const;
  void SetSpellChecking(bool on);

  // ----- binding
  void PopulateFromRecordSet(RecordSet* recordSet) override;
  void SaveToDatabaseRecord(DatabaseRecord& record) override;
  void SetValue(const QString& value) override;
  QString GetValue() override;
  QString GetTableName() override { return mTableName; }
  QString GetFieldName() override { return mFieldName; }
  QString GetJoinClause() override { return mJoinClause; }
  void SetTableName(const QString& table) override { mTableName = table; }
  void SetJoinClause(const QString& join) override { mJoinClause = join; }
  void SetFieldName(const QString& field) override { mFieldName = field; }
  void SetDatabase(const QRXDatabasePtr& database) override { mDatabase = database; }
  QObject* GetOwner() override { return mOwner; }
  void SetOwner(QObject* owner) override { mOwner = owner; }
  QRXDatabasePtr GetDatabase() override { return mDatabase; }

  QString GetPreviousValue() const { return mPreviousValue; }
  void SetHolder(QRXTextAreaHolder* holder, QObject* holderObject);

  // Sets the changed flag of a record page window or styled-text editor
  // holding the area; nothing in any other window.
  void MarkWindowChanged();

  // ----- opening step: takes dragged records when it has a join clause
  // and is editable, then raises Open. Runs once, when first shown.
  void Open();
  bool AcceptsRecordDrags() const { return mAcceptsRecordDrags; }

  // ----- dragged records (QRXTextArea_drag.cpp)
  // True refuses the drag.
  bool DragEnter(const std::vector<TextFieldRules::DragItem>& items, const QMimeData* drag, int action);
  void DropObject(const std::vector<TextFieldRules::DragItem>& items, const QMimeData* drag, int action);
  // How drags' data is read into records; the default reads this
  // program's item lists as the text field does.
  static void SetDragItemReader(DragItemReader reader);
  static std::vector<TextFieldRules::DragItem> ReadDragItems(const QMimeData& data);

  // ----- menus (QRXTextArea_menus.cpp)
  MenuItem::Ptr MakeNewFontFormatMenu();
  // Binds the eight style handlers by item name for an owner (a window
  // binds them for itself); the area binds them for itself when made.
  void BindMenuHandlers(QObject* owner);
  virtual bool TextBold();
  virtual bool TextItalic();
  virtual bool TextUnderline();
  virtual bool TextAlignLeft();
  virtual bool TextAlignCenter();
  virtual bool TextAlignRight();
  virtual bool TextBigger();
  virtual bool TextSmaller();
  // A size item of the Format menu: the selection takes that size.
  bool TextSize(double points);
  // A font item: the selection takes that font; the window is not marked.
  void SetSelectionFont(const QString& family);
  // The selection's size in points (the area's font size where none is set).
  double SelTextSize() const;
  // The Format menu this area put into the menu bar, or none.
  MenuItem::Ptr InsertedFormatMenu() const { return mFormatMenu; }

  // The contextual menu: true shows it. Read-only and disabled areas build
  // their own ("Copy"); editable ones ask their subclass.
  bool ConstructContextualMenu(std::vector<platform::MenuItem>& base, int x, int y);
  bool ContextualMenuAction(const platform::MenuItem& item);
  // Builds, shows (platform::popupMenus) and runs the contextual menu.
  void ShowContextualMenu(const QPoint& position);

  // ----- printing (QRXTextArea_print.cpp)
  QString GetPrintValue(int a, int b, const QString& text, QRXRecordSet* recordSet, int c);
  void DrawInPrinter(QPainter& graphics, int a, int b, const QString& text, QRXRecordSet* recordSet, int c, int top);
  // The printed height of the current content at the area's width, in the
  // area's own units (DrawInPrinter scales the graphics to them); at least 1.
  qint64 GetRealTextAreaHeight(QPainter& graphics);
  // The area's own base style, which plain print values take.
  bool mBaseBold = false;
  bool mBaseItalic = false;
  bool mBaseUnderline = false;
  Qt::Alignment mBaseAlignment = Qt::AlignLeft;

  // ----- design properties
  QString mTableName;
  QString mFieldName;
  QString mJoinClause;
  qint64 mForeignRowID = 0;
  bool mNoDataDrop = false;
  QString mInitialRTFData;
  bool mVariablePrintHeight = false;
  qint64 mDatabaseIndex = 1;

protected:
  // Events raised to a subclass; the defaults forward to the holder.
  virtual void Hook_TextChange();
  virtual bool Hook_DragEnter(const QMimeData* drag, int action);
  virtual void Hook_DropForeignRowID(qint64 rowID);
  virtual bool Hook_ConstructContextualMenu(std::vector<platform::MenuItem>& base, int x, int y);
  virtual bool Hook_ContextualMenuAction(const platform::MenuItem& item);
  virtual void Hook_DropObject(const QMimeData* drag, int action);
  virtual void Hook_Open();
  virtual void Hook_GotFocus();
  virtual void Hook_LostFocus();
  virtual QString Hook_ReturnPrintValue(int a, int b, const QString& text, QRXRecordSet* recordSet, int c);

  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

private:
  QRXTextAreaHolder* holder() const { return mHolderObject ? mHolder : nullptr; }
  bool editable() const { return !isReadOnly() && isEnabled(); }
  void onTextChanged();
  void showPlainText(const QString& text);
  void insertFormatMenu();
  void removeFormatMenu();
  void toggleSelection(const std::function<void(QTextCharFormat&, const QTextCharFormat&)>& toggle);
  bool alignInsertionParagraph(Qt::Alignment alignment);
  void setSelectionSize(double points);
  void restyleToBaseStyle();
  bool isRecordDrag(const QMimeData* data) const;

  bool mStyled = true;
  QString mPreviousValue;
  QString mLoadedPlainText;
  bool mLoading = false;
  bool mOpened = false;
  bool mAcceptsRecordDrags = false;
  QRXDatabasePtr mDatabase;
  QPointer<QObject> mOwner;
  QPointer<QObject> mHolderObject;
  QRXTextAreaHolder* mHolder = nullptr;
  MenuItem::Ptr mFormatMenu;
};
