// The bound styled text area: binding, values, the change test, the
// opening step, spell checking and the Format menu's coming and going with
// the focus.
#include "fields/QRXTextArea.h"

#include "appbase/SimpleApplication.h"
#include "appbase/SpellingHighlighter.h"
#include "fields/FieldWindows.h"
#include "fields/LinkedFields.h"
#include "util/Encodings.h"
#include "util/RTFTextDocument.h"
#include "util/RTFWriter.h"

#include <QFocusEvent>

QRXTextArea::QRXTextArea(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(mStyled);
  viewport()->installEventFilter(this);
  connect(this, &QTextEdit::textChanged, this, &QRXTextArea::onTextChanged);
  BindMenuHandlers(this);
}

QRXTextArea::~QRXTextArea() {
  // A closing window takes the focused area without a focus-out: its
  // Format menu must not stay in the bar.
  removeFormatMenu();
}

void QRXTextArea::SetHolder(QRXTextAreaHolder* holder, QObject* holderObject) {
  mHolder = holder;
  mHolderObject = holderObject;
}

void QRXTextArea::SetStyled(bool styled) {
  mStyled = styled;
  setAcceptRichText(styled);
}

bool QRXTextArea::SpellChecking() const { return SpellingHighlighter::of(*this) != nullptr; }

void QRXTextArea::SetSpellChecking(bool on) {
  if (on)
    SpellingHighlighter::attach(*this, SpellingHighlighter::Menu::Area);
  else
    SpellingHighlighter::detach(*this);
}

qsizetype QRXTextArea::StyleRunCount() const {
  return qsizetype(Utilitaires::RTFTextDocument::capture(*document()).runs.size());
}

void QRXTextArea::MarkWindowChanged() {
  FieldWindows::markChanged(this);
  if (auto* editor = dynamic_cast<QRXStyledTextEditorWindow*>(window())) editor->SetContentsChanged(true);
}

// ------------------------------------------------------------------ values

// The engine layer hands decoded text, so the value is shown as given: no
// re-encoding that would garble non-ASCII text.
void QRXTextArea::SetValue(const QString& value) {
  mPreviousValue = value;
  if (mStyled && Utilitaires::IsRTFText(value)) {
    mLoading = true;
    Utilitaires::RTFTextDocument::loadRTF(value.toUtf8(), *document());
    mLoading = false;
    mLoadedPlainText = toPlainText();
    document()->setModified(false);
    onTextChanged();
    return;
  }
  showPlainText(Utilitaires::IsRTFText(value) ? Utilitaires::RTFtoText(value) : value);
}

void QRXTextArea::showPlainText(const QString& text) {
  mLoadedPlainText = text;
  mLoading = true;
  setPlainText(text);
  document()->setModified(false);
  mLoading = false;
  onTextChanged();
}

QString QRXTextArea::GetValue() {
  const QString plain = toPlainText();
  if (!mStyled || plain.isEmpty()) return plain;
  const Utilitaires::RTFDocument captured = Utilitaires::RTFTextDocument::capture(*document());
  if (captured.runs.size() < 2) return plain;
  return QString::fromLatin1(Utilitaires::RTFWriter::write(captured));
}

void QRXTextArea::PopulateFromRecordSet(RecordSet* recordSet) {
  if (recordSet == nullptr) return;
  const DatabaseField column = recordSet->Field(mFieldName);
  if (column.isValid()) SetValue(column.IsNull() ? QString() : column.StringValue());
  if (!mDatabase) return;
  // The link is the number the record is named by (LinkedFields.h).
  const QString key = LinkedFields::recordNumberColumn(mDatabase, mTableName);
  if (key.isEmpty()) return;
  const DatabaseField keyColumn = recordSet->Field(key);
  if (keyColumn.isValid()) mForeignRowID = keyColumn.IntegerValue();
}

// An area nobody touched since its value was set writes that value back
// as it came: our reader skips what it does not show (pictures, tables,
// another writer's groups), so writing the shown document again would
// lose them on every save of the record.
void QRXTextArea::SaveToDatabaseRecord(DatabaseRecord& record) {
  if (!isEnabled()) return;
  record.Column(mFieldName, document()->isModified() ? GetValue() : mPreviousValue);
}

// ------------------------------------------------------------ text change

void QRXTextArea::onTextChanged() {
  if (mLoading) return;
  if (editable()) Hook_TextChange();
  if (toPlainText().compare(mLoadedPlainText, Qt::CaseInsensitive) != 0) MarkWindowChanged();
}

// ------------------------------------------------------------ opening step

void QRXTextArea::Open() {
  if (mOpened) return;
  mOpened = true;
  if (!mJoinClause.isEmpty() && !isReadOnly()) {
    // A table whose records no one number names takes no link (LinkedFields.h).
    QString why;
    mAcceptsRecordDrags = !LinkedFields::recordNumberColumn(mDatabase, mTableName, &why).isEmpty() || why.isEmpty();
    if (!mAcceptsRecordDrags) setToolTip(why);
  }
  Hook_Open();
}

void QRXTextArea::showEvent(QShowEvent* event) {
  QTextEdit::showEvent(event);
  Open();
}

// ------------------------------------------------------------------- focus

void QRXTextArea::focusInEvent(QFocusEvent* event) {
  QTextEdit::focusInEvent(event);
  if (mStyled) insertFormatMenu();
  // A menu closing or the window coming back to the front returns the
  // focus the area never lost as far as its window is concerned.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  Hook_GotFocus();
}

void QRXTextArea::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  // Opening a menu of the bar (the Format menu itself) gives the popup the
  // focus: the menu stays.
  if (event->reason() == Qt::PopupFocusReason) return;
  removeFormatMenu();
  if (event->reason() == Qt::ActiveWindowFocusReason) return;
  Hook_LostFocus();
  FieldWindows::notifyLostFocus(this);
}

void QRXTextArea::insertFormatMenu() {
  if (mFormatMenu) return;  // still there: a popup gave the focus back
  SimpleApplication* app = SimpleApplication::instance();
  if (app == nullptr || !app->menuBar()) return;
  mFormatMenu = MakeNewFontFormatMenu();
  app->AppendMenuItemBeforeHelpMenu(mFormatMenu);
}

// The menu before Help (or the last one) is ours unless something put a
// menu there since; then ours is taken out by itself, never another.
void QRXTextArea::removeFormatMenu() {
  const MenuItem::Ptr menu = std::move(mFormatMenu);
  mFormatMenu.reset();
  SimpleApplication* app = SimpleApplication::instance();
  if (!menu || app == nullptr) return;
  const MenuBar::Ptr bar = app->menuBar();
  if (!bar) return;
  const int index = bar->indexOf(menu.get());
  if (index < 0) return;
  const qint64 help = app->HelpMenuPosition();
  const int expected = help >= 0 ? int(help) - 1 : bar->count() - 1;
  if (index == expected) {
    app->RemoveLastMenuItems(1);
  } else {
    bar->remove(menu);
    MenuBarView::syncAll();
  }
}

// --------------------------------------------------------- events raised

void QRXTextArea::Hook_TextChange() {
  if (holder()) holder()->TextChange(this);
}
bool QRXTextArea::Hook_DragEnter(const QMimeData* drag, int action) {
  return holder() ? holder()->DragEnter(this, drag, action) : false;
}
void QRXTextArea::Hook_DropForeignRowID(qint64 rowID) {
  if (holder()) holder()->DropForeignRowID(this, rowID);
}
bool QRXTextArea::Hook_ConstructContextualMenu(std::vector<platform::MenuItem>& base, int x, int y) {
  return holder() ? holder()->ConstructContextualMenu(this, base, x, y) : false;
}
bool QRXTextArea::Hook_ContextualMenuAction(const platform::MenuItem& item) {
  return holder() ? holder()->ContextualMenuAction(this, item) : false;
}
void QRXTextArea::Hook_DropObject(const QMimeData* drag, int action) {
  if (holder()) holder()->DropObject(this, drag, action);
}
void QRXTextArea::Hook_Open() {
  if (holder()) holder()->Open(this);
}
void QRXTextArea::Hook_GotFocus() {
  if (holder()) holder()->GotFocus(this);
}
void QRXTextArea::Hook_LostFocus() {
  if (holder()) holder()->LostFocus(this);
}
QString QRXTextArea::Hook_ReturnPrintValue(int a, int b, const QString& text, QRXRecordSet* recordSet, int c) {
  return holder() ? holder()->ReturnPrintValue(this, a, b, text, recordSet, c) : QString();
}
