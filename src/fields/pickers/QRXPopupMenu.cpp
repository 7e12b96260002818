// The bound pop-up menu: its two fillings, the search condition, the change
// notice and the focus notices.
#include "fields/pickers/QRXPopupMenu.h"

#include "fields/FieldWindows.h"
#include "records/SQLText.h"
#include "windows/QRXPageWindow.h"

#include <QFocusEvent>

// A single handler receives each change of the current row, whether picked by the user, set by
// code or caused by filling. onCurrentIndexChanged sorts these cases out through IsInserting and
// IsQuiet.
QRXPopupMenu::QRXPopupMenu(QWidget* parent) : BoundChoiceBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::currentIndexChanged, this, &QRXPopupMenu::onCurrentIndexChanged);
}

// A non-empty LineTextForAllValues picks search mode and skips the designed codes. The two modes
// raise Open at different moments: before any row is loaded here, but after the rows are in and
// row 0 is selected in fillSearchRows.
void QRXPopupMenu::OpenRows() {
  const QString allValues = LineTextForAllValues();
  if (!allValues.isEmpty()) {
    fillSearchRows(allValues);
    return;
  }
  // Cleared on each ordinary filling, because ValueOfRow and RowOfValue choose between tags and
  // the base class's mapping by this flag alone.
  mHasFirstLineSearchAll = false;
  Open();
  LoadDesignedCodes();
  if (!mForeignTableName.isEmpty()) AppendForeignRows();
}

// The search rows come from mDatabase: the menu may stand on a search
// window, which is no page window.
void QRXPopupMenu::fillSearchRows(const QString& allValuesText) {
  // In an empty menu the text becomes row 0 and the separator row 1, so the first foreign record
  // stands at row 2.
  addItem(allValuesText);
  insertSeparator(count());
  mHasFirstLineSearchAll = true;
  if (mDatabase) {
    RecordSetPtr rows = mDatabase->SQLSelect(QStringLiteral("select * from ") + mForeignTableName +
                                             QStringLiteral(" order by ") + mForeignValueFieldName);
    if (!rows) {
      mDatabase->ShowLastError();
    } else {
      for (; !rows->IsEOF(); rows->MoveNext())
        addItem(rows->Field(mForeignValueFieldName).StringValue(), rows->Field(mForeignCodeFieldName).IntegerValue());
    }
  }
  SelectQuietly(0);
  Open();
}

// Row -1 (no selection) and row 0 are turned away by the range check; the separator passes it but
// carries no item data, so its invalid variant gives none.
std::optional<qint64> QRXPopupMenu::tagOfRow(int row) const {
  if (row <= 0 || row >= count()) return std::nullopt;
  const QVariant tag = itemData(row);
  if (!tag.isValid()) return std::nullopt;
  return tag.toLongLong();
}

QString QRXPopupMenu::ValueOfRow(int row) const {
  if (!mHasFirstLineSearchAll) return BoundChoiceBox::ValueOfRow(row);
  const std::optional<qint64> tag = tagOfRow(row);
  return tag ? QString::number(*tag) : QString();
}

// Tags are compared as decimal text after trimming the value: " 7 " finds tag 7, "07" finds
// nothing and gives -1. With duplicate tags the first row wins.
int QRXPopupMenu::RowOfValue(const QString& value) const {
  if (!mHasFirstLineSearchAll) return BoundChoiceBox::RowOfValue(value);
  if (value.isEmpty()) return 0;
  for (int row = 1; row < count(); ++row) {
    const std::optional<qint64> tag = tagOfRow(row);
    if (tag && QString::number(*tag) == value.trimmed()) return row;
  }
  return -1;
}

QString QRXPopupMenu::ComposeSQLSearch(const QString& condition, const QString& /*searchText*/) {
  const int row = ListIndex();
  if (row <= 0) return {};
  const QString column = mTableName + QLatin1Char('.') + mFieldName;
  if (mStoreForeignValuesInsteadOfCode) {
    const QRXPageWindow* page = PageWindow();
    // The page's database comes first; the menu's own serves a search window, where there is no
    // page.
    const QRXDatabasePtr database = page != nullptr && page->mDatabase ? page->mDatabase : mDatabase;
    const int engine = database ? database->Engine() : 0;
    // Both halves are bracketed so that an "or" inside the condition cannot escape the "and". With
    // tag 7 the code form below reads "(Table.Field=7) and (condition)".
    return QLatin1Char('(') + column + QStringLiteral("='") +
           QRXDatabaseModule::SQLFriendlyString(currentText(), engine) + QStringLiteral("') and (") + condition +
           QLatin1Char(')');
  }
  return QLatin1Char('(') + column + QLatin1Char('=') + QString::number(tagOfRow(row).value_or(0)) +
         QStringLiteral(") and (") + condition + QLatin1Char(')');
}

// Every change of the selection raises Change, a disabled menu's too; only
// a pick (or the default row of a load) can mark the page.
void QRXPopupMenu::onCurrentIndexChanged(int row) {
  if (IsInserting()) return;  // adding rows selects nothing
  // A quiet selection skips the marking of the page but still reaches Change.
  if (!IsQuiet()) {
    TakeUserSelection(row);
    MarkIfChangedByUser();
  }
  Change();
}

void QRXPopupMenu::focusInEvent(QFocusEvent* event) {
  BoundChoiceBox::focusInEvent(event);
  if (!IsFocusLoss(event)) return;
  NoteFocusIn();
  GotFocus();
}

void QRXPopupMenu::focusOutEvent(QFocusEvent* event) {
  BoundChoiceBox::focusOutEvent(event);
  if (!IsFocusLoss(event)) return;
  // Change follows each selection, while this event comes at most once per focus loss, and before
  // LostFocus.
  if (ChangedSinceFocusIn()) UserChangedPopupMenuValue();
  LostFocus();
  FieldWindows::notifyLostFocus(this);
}
