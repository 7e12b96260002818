// CCQRXList: the set-up when the list opens (Event_Open). It turns the
// configuration the layout set into a working list in one pass: the
// database, the owner's last word on the columns, the grid's behaviour, the
// drag-handle columns, the manual order, the saved filter and sort, the
// three row-id selections, the appearance preferences, the plus and minus
// buttons, the table and its key, the field list, the grid's columns, and
// the recount flag of a list window's list. It reads no records.
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "grid/GridDecisions.h"
#include "list/ListNaming.h"
#include "list/ListSetup.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"
#include "util/Numbers.h"
#include "util/Strings.h"
#include "util/WindowsAndControls.h"

#include <QScrollBar>
#include <QToolButton>

namespace {

// Both appearance keys exist in the local preference store.
bool hasAppearancePreferences() {
  return Utilitaires::mLocalPreferences != nullptr && Utilitaires::HasAppearencePrefs();
}

QString entry(const QString& text, qint64 index0) {
  return Utilitaires::NthWord(text, QStringLiteral(","), index0 + 1);
}

}  // namespace

void CCQRXList::Event_Open() {
  PlusBtn_Open();
  MoinsBtn_Open();
  settleDatabase();
  owner().AdaptColumns(*this);
  applyGridBehaviour();
  addDragHandleColumns();
  // Without any database nothing further can be set up.
  if (mDatabase == nullptr) {
    Utilitaires::ShowMsg(window(), kNoHostOrNoDatabaseFile(), QString());
    return;
  }
  decideManualOrder();
  mSavedWhereClause = mWhereClause;
  mSavedSortClause = mSortClause;
  createSelections();
  applyAppearance();
  applyPlusMinusButtons();
  if (!mDatabase->IsOpened) {
    Utilitaires::ShowMsg(window(), kNoHostOrNoDatabaseFile(), QString());
    return;
  }
  findPrimaryKey();
  CommonListBox* grid = inListbox();
  grid->setHasHeading(true);
  grid->setScrollBarHorizontal(false);
  grid->setScrollBarVertical(false);
  completeFieldList();
  layOutColumns();
  prepareColumnReading();
  applyAlignmentsAndCheckBoxes();
  markRecountInListWindow();
  owner().Open(*this);
}

// 1. The window's database for the list, else the registry's of the index.
void CCQRXList::settleDatabase() {
  if (QRXDatabasePtr chosen = owner().HandleSpecificQRXDatabase(*this)) {
    mDatabase = chosen;
    mListDatabaseIndex = QRXDatabaseModule::QRXGetDBIndex(chosen);
    return;
  }
  mDatabase = QRXDatabaseModule::QRXGetDatabase(mListDatabaseIndex);
}

// 3. What the list decides of the grid's editing and help tags.
void CCQRXList::applyGridBehaviour() {
  CommonListBox* grid = inListbox();
  grid->mReturnKeyAction = mReturnKeyAction;
  grid->mReturnKeyKeepColumn = mReturnKeyKeepColumn;
  grid->showContentOfCellInHelptag = showContentOfCellInHelptag;
  grid->showContentOfHeaderInHelptag = showContentOfHeaderInHelptag;
}

// 4. The drag-handle columns, added to every column text.
void CCQRXList::addDragHandleColumns() {
  ListSetup::ColumnTexts texts{mColumnsCount, mColumnNames,     mColumnFields,
                               mColumnWidths, mColumnAlignment, mColumnFormat};
  ListSetup::addDragHandleColumns(texts, mMoveRowsArrowsPlacement);
  mColumnsCount = texts.count;
  mColumnNames = texts.names;
  mColumnFields = texts.fields;
  mColumnWidths = texts.widths;
  mColumnAlignment = texts.alignment;
  mColumnFormat = texts.format;
}

// 5. An included list whose table (as configured, so never an aliased
// one) has a manual order lets its rows be reordered by dragging.
void CCQRXList::decideManualOrder() {
  if (!mDatabase->FieldExists(ListNaming::modelName(mTableName), QStringLiteral("__list_order")) || !IsIncludedList())
    return;
  mCanDragRows = true;
  CommonListBox* grid = inListbox();
  grid->setEnableDrag(true);
  grid->setEnableDragReorder(true);
  grid->mCanSortByHeaderClick = true;
}

// 7. The held selection, its positions and the current row ids, empty.
void CCQRXList::createSelections() {
  const QString table = mRealTableName();
  const auto empty = [&table] {
    return std::make_shared<QRXSelection>(static_cast<RecordSet*>(nullptr), table, QString(), 1);
  };
  mSelectedRowIDs = empty();
  mSelectedOffsets = empty();
  mCurrentRowIDs = empty();
}

// 8. Lines between rows and the alternate row colour: the user's appearance
// preferences, else the list's own colour.
void CCQRXList::applyAppearance() {
  CommonListBox* grid = inListbox();
  const bool preferences = hasAppearancePreferences();
  if (preferences && Utilitaires::GetPrefBoolValue(QStringLiteral("AppearenceSeparationLine")))
    grid->setGridLinesHorizontal(GridCodes::BorderThinDotted);
  if (preferences && Utilitaires::GetPrefBoolValue(QStringLiteral("AppearenceHasAlternateColor"))) {
    const QColor colour = Utilitaires::ToColor(Utilitaires::GetPrefValue(QStringLiteral("AppearenceAlternateColor")));
    grid->mHasAlternateRowBackColor = true;
    grid->mAlternateRowBackColor = static_cast<GridColor>(colour.rgb() & 0xFFFFFFu);
    return;
  }
  grid->mHasAlternateRowBackColor = mHasAlternateRowBackColor;
  grid->mAlternateRowBackColor = mAlternateRowBackColor;
}

// 9. The plus button's state and icon, or no buttons at all: the
// horizontal bar then takes their place.
void CCQRXList::applyPlusMinusButtons() {
  if (!iShowPlusMinusButton) {
    PlusBtn()->hide();
    MoinsBtn()->hide();
    QScrollBar* bar = inHScrollBar();
    bar->setGeometry(bar->x() - 32, bar->y(), bar->width() + 32, bar->height());
    return;
  }
  PlusBtn()->setEnabled(mCanAddRecord);
  setButtonIcon(PlusBtn(), true, mCanAddRecord, colouredButtonSet());
  PlusBtn()->update();
}

// 11. How the table's records are named (db/RecordNames.h): by its key
// column, its rowid or its key's values; mPrimaryKeyFieldForTable is the
// column the ids are read from where there is one, named as SQL writes it,
// since every query of the list writes it as it stands. A table the schema
// model lacks is reported. A table none of whose records can be named is
// shown read only: one notice says why, and nothing adds, deletes, opens or
// edits its records.
void CCQRXList::findPrimaryKey() {
  const QString table = modelTableName();
  const QString className = QString::fromLatin1(metaObject()->className());
  mPrimaryKeyFieldForTable.clear();
  mRecordNames = RecordNames();
  const std::shared_ptr<QRXTable> model = mDatabase->GetTable(table);
  if (model == nullptr) {
    Utilitaires::Alerte(className + kTableInconnue(), table, false);
    return;
  }
  mRecordNames = model->Names();
  mPrimaryKeyFieldForTable = mRecordNames.idColumn();
  if (mRecordNames.namesRows()) return;
  mCanAddRecord = mCanDeleteRecord = mCanEditRecord = mCanDuplicate = mCanMerge = false;
  mCanDragRows = mCanFindDuplicates = false;
  mEditableColumns.clear();
  PlusBtn()->setEnabled(false);
  MoinsBtn()->setEnabled(false);
  Utilitaires::Alerte(mRecordNames.whyReadOnly(), model->TableName, false);
}

// 13. No configured field list: every field of the table, or "*". The
// fields are named as SQL must write them (a name with a blank or a quote
// is quoted), since the list selects them as they stand.
void CCQRXList::completeFieldList() {
  if (!mColumnFields.isEmpty()) return;
  const std::shared_ptr<QRXTable> model = mDatabase->GetTable(modelTableName());
  if (model == nullptr) {
    mColumnFields = QStringLiteral("*");
    return;
  }
  QStringList names;
  for (const std::shared_ptr<QRXField>& field : model->Fields) names << field->SQLName();
  mColumnFields = names.join(QLatin1Char(','));
}

// 14. The grid's columns: the configured count with its widths, headings
// and editable codes; else the table's columns from the engine.
void CCQRXList::layOutColumns() {
  CommonListBox* grid = inListbox();
  const QString rowIDFields = mRealTableName() + QStringLiteral(".RowID,");
  if (mColumnsCount > 0) {
    grid->setColumnCount(mColumnsCount);
    grid->setColumnWidths(mColumnWidths);
    grid->SetEditableColumns(mEditableColumns);
    // Names made only of the Tabs of drag-handle columns hold no heading.
    if (!ListSetup::holdsHeadingText(mColumnNames)) {
      for (qint64 c = 0; c < grid->ColumnCount(); ++c) grid->setHeading(c, entry(mColumnFields, c));
      return;
    }
    QString headings = mColumnNames;
    if (mShowRowID) {
      grid->setColumnCount(grid->ColumnCount() + 1);
      headings = QStringLiteral("RowID\t") + headings;
      grid->setColumnWidths(ListSetup::withWidthEntry(grid->ColumnWidths(), 0, QStringLiteral("50")));
      mColumnFields = rowIDFields + mColumnFields;
    }
    grid->setHeadings(headings.split(QLatin1Char('\t')));
    return;
  }
  if (mColumnFields.isEmpty()) {
    grid->setColumnCount(0);  // a table without fields
    return;
  }
  setEngineColumns();
}

// Case C of the columns: one column per column of the engine's list, a
// name beginning with "..." left out, each 8 pixels a character wide; the
// row-id column in front when asked for.
void CCQRXList::setEngineColumns() {
  CommonListBox* grid = inListbox();
  const RecordSetPtr schema = mDatabase->FieldSchema(modelTableName());
  if (schema == nullptr) {
    grid->setColumnCount(1);
    return;
  }
  QStringList headings;
  QStringList widths;
  if (mShowRowID) {
    headings << QStringLiteral("RowID");
    widths << QStringLiteral("50");
    mColumnFields = mRealTableName() + QStringLiteral(".RowID,") + mColumnFields;
  }
  for (schema->MoveFirst(); !schema->IsEOF(); schema->MoveNext()) {
    const QString name = schema->IdxField(1).StringValue();
    if (name.startsWith(QStringLiteral("..."))) continue;
    headings << name;
    widths << QString::number(8 * name.size());
  }
  grid->setColumnCount(headings.size());
  grid->setHeadings(headings);
  grid->setColumnWidths(widths.join(QLatin1Char(',')));
}

// 15, 16. Alignment codes, and check-box cells for the "CHECK" format.
void CCQRXList::applyAlignmentsAndCheckBoxes() {
  CommonListBox* grid = inListbox();
  for (qint64 c = 0; c < grid->ColumnCount(); ++c) {
    if (const std::optional<int> alignment = GridDecisions::alignmentFromCode(entry(mColumnAlignment, c)))
      grid->setColumnAlignment(c, *alignment);
    if (entry(mColumnFormat, c).compare(QStringLiteral("CHECK"), Qt::CaseInsensitive) == 0)
      grid->setColumnType(c, GridCodes::TypeCheckbox);
  }
}

// 17. A list window's list recounts its records at its first redraw.
void CCQRXList::markRecountInListWindow() {
  if (window()->inherits("QRXListWindow")) pRecalcRecordsAtNextRedraw = true;
}
