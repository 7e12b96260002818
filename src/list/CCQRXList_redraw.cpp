// CCQRXList: counting, paging and redraw. The grid never holds more than
// the page that fits on screen: the list counts the records of its filter,
// reads the page at the vertical scroll value with LIMIT and OFFSET, fills
// the grid, re-marks the held selection and sets its scroll ranges and its
// information line. Everything that changes what a list shows ends here.
//
// A redraw asked for while one runs only refreshes the information line and
// the buttons. Both guards (mLockRedrawlistbox, mLockChangeSelection) are
// scope guards, so a failure in the middle of a redraw never leaves the
// list unable to redraw again. A count or page query the database refuses
// goes to noteRefusedQuery (CCQRXList_refusals.cpp), which tells the user
// or the change being tried.
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "list/FoundRowsTable.h"
#include "list/ListReading.h"
#include "platform/Services.h"
#include "records/PageWindowFunctions.h"
#include "records/SQLText.h"
#include "util/Strings.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

// Sets a flag for the life of the scope and gives it back its earlier value.
class FlagScope {
public:
  explicit FlagScope(bool& flag) : mFlag(flag), mBefore(flag) { mFlag = true; }
  ~FlagScope() { mFlag = mBefore; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

private:
  bool& mFlag;
  bool mBefore;
};

// Keeps a negative maximum and value of a bar out.
void correctNegative(QScrollBar& bar) {
  if (bar.maximum() < 0) bar.setMaximum(0);
  if (bar.value() < 0) bar.setValue(0);
}

// The first column of the first row, 0 without a row.
qint64 firstValue(RecordSet& rows, int column = 1) {
  return rows.RecordCount() > 0 && !rows.IsEOF() ? rows.IdxField(column).IntegerValue() : 0;
}

}  // namespace

bool CCQRXList::HasOpenedQRXPages() const { return openedQRXPagesCount() > 0; }

qint64 CCQRXList::openedQRXPagesCount() const {
  qint64 count = 0;
  for (const QPointer<QWidget>& page : pOpenedQRXPages)
    if (page) ++count;
  return count;
}

// ------------------------------------------------------------ redraw

void CCQRXList::RedrawListbox(bool recount, bool announceRecords) {
  if (mDatabase)
    mHasLineColorChangeField = mDatabase->FieldExists(modelTableName(), QStringLiteral("__list_line_color"));
  if (!mLockRedrawlistbox && mDatabase) redrawPage(recount);
  RedrawInfos();
  ActivateBtnPlusBtnMoins();
  if (announceRecords || firstTimeOpened) {
    firstTimeOpened = false;
    owner().changeRecords(*this, QStringLiteral("RECORDS"));
  }
}

void CCQRXList::redrawPage(bool recount) {
  FlagScope redrawing(mLockRedrawlistbox);
  const bool recounted = recount || pRecalcRecordsAtNextRedraw;
  if (recounted) {
    RecalcTheRecords();
    pRecalcRecordsAtNextRedraw = false;
    RedrawScrollBars();  // so that a typed-search jump below lands within the new range
  }
  const bool inPlace = !recounted && mRecountInPlace;
  if (inPlace) recountInPlace();
  mRecountInPlace = false;
  if (!mSonFieldName.isEmpty() && mSonRowtagTableAndField.isEmpty())
    Utilitaires::Alerte(QStringLiteral("CCQRXList : ") + windowTitle(),
                        QStringLiteral("mSonFieldName est défini mais pas mSonRowtagTableAndField !"), false);
  // Before a search's held ids are keyed, a page of them alone in the key's
  // order reads their lowest ones; a page that comes short (a record found
  // has gone since) is read again through the key.
  const std::optional<QString> firstFound = firstFoundRowsWhere();
  const QString head = pageQueryHead() + (firstFound ? *firstFound : SQLBuildJoinAndWhereClause());
  if (!mTypedSearch.isEmpty()) typedSearchJump(head);
  mLastSQLSearchString = head + SQLBuildSortClause(false) + SQLBuildLimitClause();
  const qint64 started = platform::clock().microseconds();
  RecordSetPtr page = mDatabase->SQLSelect(mLastSQLSearchString);
  if (firstFound && page != nullptr && page->RecordCount() < mNumberOfVisibleRows()) {
    mLastSQLSearchString = pageQueryHead() + SQLBuildJoinAndWhereClause() + SQLBuildSortClause(false) +
                           SQLBuildLimitClause();
    page = mDatabase->SQLSelect(mLastSQLSearchString);
  }
  if (page != nullptr) mRecordNames.nameRows(*page, 1);
  mLastSearchDuration = static_cast<double>(platform::clock().microseconds() - started);
  {
    FlagScope refilling(mLockChangeSelection);
    CommonListBox* grid = inListbox();
    const bool overwrite = page != nullptr && refillsInPlace(*page);
    if (page == nullptr) {
      noteRefusedQuery(mLastSQLSearchString);
      // Out of reach, the rows shown stay where they were: they are what the
      // database held.
      if (mRefusedByOutage) {
        const QSignalBlocker still(inVScrollBar());
        inVScrollBar()->setValue(mShownFromRow);
      } else {
        grid->DeleteAllRows();
      }
    } else {
      if (!overwrite) grid->DeleteAllRows();
      mShownFromRow = inVScrollBar()->value();
      mShownRefusals.clear();
      // Counted a moment ago when recounted.
      if (IsIncludedList() && !recounted && !inPlace) countIncludedList();
      fillRows(page.get(), overwrite);
      if (!recounted && !inPlace && !pageAgreesWithCount(*page)) {
        if (const std::shared_ptr<QRXTable> table = mDatabase->GetTable(modelTableName()))
          table->MarkRecordCountStale();
        recountInPlace();
      }
    }
    RecalcAggregateColumns();
  }
  RedrawSelection();
  RedrawScrollBars();
}

// "Select [distinct ]alias.key as rowid,<columns>[,__list_line_color]
// [,__list_order] from <table>": the records' ids as the table names them
// (the key's literals where its values name the records, which the page's
// reading makes ids), NULL for a table whose records nothing names, then
// every column under its own heading.
QString CCQRXList::pageQueryHead() const {
  QString head = QStringLiteral("Select ");
  if (mSelectDistinct) head += QStringLiteral("distinct ");
  const QString id = mRecordNames.idExpression(mAliasTableName());
  head += (id.isEmpty() ? QStringLiteral("NULL") : id) + QStringLiteral(" as rowid,") +
          columnReading().selectedColumns();
  if (mHasLineColorChangeField && mAllowLineColorChange) head += QStringLiteral(",__list_line_color");
  if (HasListOrders()) head += QStringLiteral(",__list_order");
  return head + QStringLiteral(" from ") + mTableName;
}

// A page of more or fewer rows than the count leaves at its offset was read
// after another connection (or a window that announced nothing) added or
// deleted records: the count is read again, so that the information line,
// the scroll range and Show All agree with the rows shown.
bool CCQRXList::pageAgreesWithCount(RecordSet& page) const {
  if (HasOpenedQRXPages()) return true;
  const qint64 offset = inVScrollBar()->value();
  const qint64 expected = std::clamp<qint64>(mActualRecordCount - offset, 0, mNumberOfVisibleRows());
  return static_cast<qint64>(page.RecordCount()) == expected;
}

// The first record, in the list's order, whose first sort term begins
// with the typed letters becomes the only selected row and the first shown.
void CCQRXList::typedSearchJump(const QString& head) {
  // The sort the user may read: no jump by a value the list does not show.
  const QString word = Utilitaires::NthWord(columnReading().sortItems(mSortClause), QStringLiteral(" "), 1);
  if (word.isEmpty() || word.startsWith(QStringLiteral("cast("), Qt::CaseInsensitive)) return;
  if (!mRecordNames.namesRows()) return;  // no row id to jump to
  const bool hasWhere = head.contains(QStringLiteral("where "), Qt::CaseInsensitive);
  // The key handler collects letters, digits and + - * / only; the text
  // still becomes a pattern the way every typed text does.
  const QString typed = QRXDatabaseModule::SQLFriendlyLikeString(mTypedSearch, QRXDatabaseModule::LikeWildcards::Kept,
                                                                 mDatabase->Engine());
  const QString sql = head + (hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ")) + typedSearchTerm(word) +
                      QStringLiteral(" like upper('") + typed + QStringLiteral("%')") + SQLBuildSortClause(false) +
                      QStringLiteral(" limit 1");
  const RecordSetPtr hit = mDatabase->SQLSelect(sql);
  mDatabase->ShowLastError();
  if (hit == nullptr || hit->RecordCount() != 1) return;
  mRecordNames.nameRows(*hit, 1);
  const qint64 rowID = QRXDatabaseModule::RowIDValue(*hit, QStringLiteral("rowid"));
  if (rowID < 0) return;
  mSelectedRowIDs->RemoveAllElements();
  mSelectedRowIDs->AddElement(rowID);
  MoveToRowID(rowID);
}

// The sort term in capitals, compared with the typed text in capitals: the
// letters the user types find the same record whatever their case, on
// every engine (SQLite's LIKE ignores the case of ASCII letters, the
// servers' LIKE does not). A term already in capitals, as a heading sort
// writes a text column's, is taken as it is, so that an index on it still
// serves; PostgreSQL's upper() takes only a text, so any other term is read
// as its text there.
QString CCQRXList::typedSearchTerm(const QString& sortTerm) const {
  if (sortTerm.startsWith(QStringLiteral("upper("), Qt::CaseInsensitive)) return sortTerm;
  if (mDatabase != nullptr && mDatabase->isPostgreSql())
    return QStringLiteral("upper(CAST(") + sortTerm + QStringLiteral(" AS text))");
  return QStringLiteral("upper(") + sortTerm + u')';
}

// The rows a redraw shows: one per unsaved son page window, else the page's.
qint64 CCQRXList::rowsToShow(const RecordSet& page) const {
  return HasOpenedQRXPages() ? openedQRXPagesCount() : page.RecordCount();
}

// A page of as many rows as the grid shows is written over the rows shown,
// so that the grid keeps its current row and the view is not reset: the
// usual redraw after an edit or a move within the records. While a cell is
// being edited (the redraw that follows the write of the edit), only when
// every row keeps its record, so that the editor stays on the record it
// edits; otherwise the grid is filled anew, which closes the editor.
bool CCQRXList::refillsInPlace(RecordSet& page) {
  CommonListBox* grid = inListbox();
  const bool pages = HasOpenedQRXPages();
  const qint64 rows = rowsToShow(page);
  if (rows <= 0 || rows != grid->RowCount()) return false;
  if (!grid->isEditingCell()) return true;
  if (pages) return false;
  bool sameRecords = true;
  for (qint64 row = 0; row < rows && sameRecords && !page.IsEOF(); ++row, page.MoveNext())
    sameRecords = QRXDatabaseModule::RowIDValue(page, QString()) == grid->RowTag(row).toLongLong();
  page.MoveFirst();
  return sameRecords;
}

// One grid row per record of the page (or per unsaved son page window):
// the display texts, the raw values as cell tags, the row id as row tag;
// written over the grid's rows when `overwrite`, appended otherwise.
void CCQRXList::fillRows(RecordSet* page, bool overwrite) {
  CommonListBox* grid = inListbox();
  GridModel& model = grid->gridModel();
  std::optional<GridModel::BatchScope> batch;
  std::optional<GridModel::RefillScope> refill;
  if (overwrite)
    refill.emplace(model);
  else
    batch.emplace(model);
  const bool pages = HasOpenedQRXPages();
  const qint64 rows = rowsToShow(*page);
  const int fields = page->FieldCount();
  const bool lineColours = mHasLineColorChangeField && mAllowLineColorChange;
  QStringList texts;
  QVariantList values;
  const FormattingRun run(*this);
  for (qint64 i = 1; i <= rows; ++i) {
    texts.clear();
    values.clear();
    FormatLine(*page, i, 2, fields, texts, values);
    if (lineColours && !pages) {
      const QString colour = page->Field(QStringLiteral("__list_line_color")).StringValue();
      texts << colour;
      values << colour;
    }
    const qint64 row = i - 1;
    if (overwrite)
      model.refillRow(row, texts);
    else
      grid->AddRow(texts);
    const qint64 tags = std::min<qint64>(grid->ColumnCount(), values.size());
    for (qint64 j = 0; j < tags; ++j) grid->setCellTag(row, j, values[j]);
    // Rows that no id names are told apart by their place in the list,
    // for the grid's selection alone (nothing writes a read-only table).
    grid->setRowTag(row, mRecordNames.namesRows() ? QRXDatabaseModule::RowIDValue(*page, QString())
                                                  : inVScrollBar()->value() + row + 1);
    if (!page->IsEOF()) page->MoveNext();
  }
}

// ------------------------------------------------------------ counts

// count(distinct alias.key) for a distinct list; count(*) otherwise, which
// counts the same rows (a key is never NULL) and which the engines answer
// without reading every row.
QString CCQRXList::countExpression() const {
  if (!mRecordNames.namesRows() || !mSelectDistinct) return QStringLiteral("count(*)");
  return QStringLiteral("count(distinct ") + mRecordNames.idExpression(mAliasTableName()) + u')';
}

// An included list recounts its filter at every redraw; a failed count
// keeps the count it had.
void CCQRXList::countIncludedList() {
  noteCounted();
  if (HasOpenedQRXPages()) {
    mActualRecordCount = openedQRXPagesCount();
    return;
  }
  const RecordSetPtr rows = mDatabase->SQLSelect(includedCountQuery());
  if (rows) mActualRecordCount = firstValue(*rows);
}

QString CCQRXList::includedCountQuery() {
  return QStringLiteral("Select ") + countExpression() + QStringLiteral(" from ") + mTableName +
         SQLBuildJoinAndWhereClause();
}

void CCQRXList::RecalcTheRecords() {
  countRecords();
  if (mRefusedByOutage) return;  // the list stays where it was, with its counts
  inListbox()->verticalScrollBar()->setValue(0);
  inVScrollBar()->setValue(0);
}

// The records changed elsewhere: both counts read again, the list kept
// where the user had it (as far as the new count reaches). Runs within a
// redraw, so that moving the scroll bar reads no page of its own.
void CCQRXList::recountInPlace() {
  const int first = inVScrollBar()->value();
  countRecords();
  RedrawScrollBars();
  inVScrollBar()->setValue(std::min(first, inVScrollBar()->maximum()));
}

void CCQRXList::countRecords() {
  noteCounted();
  const qint64 actual = mActualRecordCount;
  const qint64 table = mDBRecordCount;
  mRefusedByOutage = false;
  mActualRecordCount = 0;
  if (HasOpenedQRXPages()) {
    mActualRecordCount = openedQRXPagesCount();
    mDBRecordCount = heldTableCount();
  } else if (mDatabase && IsIncludedList() && mPermanentWHereClause.isEmpty()) {
    countIncludedRecords();
  } else if (mDatabase && !countsWithHeldTableCount()) {
    countWithOneStatement();
  }
  // A database out of reach counted nothing: the counts shown stay.
  if (mRefusedByOutage) {
    mActualRecordCount = actual;
    mDBRecordCount = table;
  }
}

// The table's count as the schema model holds it (counted once).
qint64 CCQRXList::heldTableCount() {
  const std::shared_ptr<QRXTable> table = mDatabase ? mDatabase->GetTable(modelTableName()) : nullptr;
  return table ? std::max<qint64>(table->CountRecords(false), 0) : 0;
}

// A list that neither searches nor is included and whose pages apply no
// condition and no join takes the table's held count (no query once it is
// known); one with a condition counts what its pages show.
bool CCQRXList::countsWithHeldTableCount() {
  if (mCanFind || IsIncludedList()) return false;
  if (!SQLBuildJoinClause().isEmpty() || !whereClauseText().isEmpty()) return false;
  mDBRecordCount = heldTableCount();
  mActualRecordCount = mDBRecordCount;
  return true;
}

// An included list shows its own count alone, so only its records are
// counted; the table's count is the held one (asked once, and again only
// after a write made it stale). Counting the whole table at every recount
// of an included list would read all of a large table to show a few of its
// rows. One under a permanent condition counts both in one statement. A
// failed count is shown and leaves no count.
void CCQRXList::countIncludedRecords() {
  mDBRecordCount = heldTableCount();
  const QString counted = includedCountQuery();
  const RecordSetPtr rows = mDatabase->SQLSelect(counted);
  if (rows == nullptr) {
    noteRefusedQuery(counted);
    return;
  }
  mActualRecordCount = firstValue(*rows);
}

// Both counts in one statement: the table under its permanent condition,
// and the current filter.
void CCQRXList::countWithOneStatement() {
  const QString base = QStringLiteral("select ") + countExpression() + QStringLiteral(" from ") + mTableName;
  const QString filtered = base + SQLBuildJoinClause() + whereClauseText();
  QString all = base;
  if (!mPermanentWHereClause.isEmpty()) {
    const QString replaced = owner().ReplacePermanentWhereClause(*this, mPermanentWHereClause);
    all += QStringLiteral(" where ") + (replaced.isEmpty() ? mPermanentWHereClause : replaced);
  }
  // A search's found table, just filled and filtering alone, is not
  // counted again (over a million ids that count costs a tenth of the
  // search once more); without a filter the two counts are one.
  const auto* found = findChild<FoundRowsTables*>(QString(), Qt::FindDirectChildrenOnly);
  const std::optional<qint64> known = found && filtered == base + QStringLiteral(" where ") + mWhereRowIDClause
                                          ? found->freshCount(mWhereRowIDClause)
                                          : std::nullopt;
  // Counted, the filter reads the held ids through their key.
  if (!known) keyFoundRows();
  const bool same = all == filtered || known;
  // The table's count read last still holds while nothing was written
  // since: then only the filter is counted (a search does not read the
  // whole table again to show the same total).
  const QString state = databaseStateFor(all);
  const bool tableHeld = !state.isEmpty() && state == mTableCountedAt;
  if (tableHeld && same) {
    mActualRecordCount = known ? *known : mDBRecordCount;
    return;
  }
  const QString counts = tableHeld ? QStringLiteral("select (") + filtered + u')'
                                   : QStringLiteral("select (") + all +
                                         (same ? QStringLiteral(")") : QStringLiteral("),(") + filtered + u')');
  const RecordSetPtr rows = mDatabase->SQLSelect(counts);
  if (rows == nullptr) {
    noteRefusedQuery(counts);
    return;
  }
  if (!tableHeld) {
    mDBRecordCount = firstValue(*rows, 1);
    mTableCountedAt = state;
  }
  mActualRecordCount = known ? *known : firstValue(*rows, tableHeld || same ? 1 : 2);
}

// What tells whether a table's count read now still holds later: the
// count's statement with SQLite's data version (changed by every commit of
// another connection or program) and its connection's total of changed
// rows (its own writes, committed or not). Empty where the engine cannot
// tell, or the question failed: the table is then counted every time.
QString CCQRXList::databaseStateFor(const QString& tableCount) {
  if (!mDatabase || mDatabase->Engine() != QRXDatabaseModule::dbSQLite) return QString();
  const RecordSetPtr rows = mDatabase->SQLSelect(
      QStringLiteral("select data_version, total_changes() from pragma_data_version"));
  if (rows == nullptr || rows->IsEOF()) return QString();
  return QString::number(reinterpret_cast<quintptr>(mDatabase.get())) + u' ' +
         QString::number(rows->IdxField(1).IntegerValue()) + u' ' + QString::number(rows->IdxField(2).IntegerValue()) +
         u' ' + tableCount;
}

// ------------------------------------------------------------ scroll bars and infos

void CCQRXList::RedrawScrollBars() {
  QScrollBar* horizontal = inHScrollBar();
  const qint64 widthMax = mTotalColumnWidth() - inListbox()->width();
  if (widthMax < 0) {
    horizontal->setMaximum(0);
    horizontal->setValue(0);
  } else {
    horizontal->setMaximum(static_cast<int>(std::min<qint64>(widthMax, INT_MAX)));
  }
  QScrollBar* vertical = inVScrollBar();
  const qint64 rowsMax = mActualRecordCount - mNumberOfVisibleRows() + 3;
  if (rowsMax < 0) {
    vertical->setMaximum(0);
    vertical->setValue(0);
  } else {
    vertical->setMaximum(static_cast<int>(std::min<qint64>(rowsMax, INT_MAX)));
  }
}

QString CCQRXList::infosText(qint64 actualCount, qint64 tableCount, bool included, bool editable) {
  QString text = QString::number(actualCount);
  if (!included) text += u'/' + QString::number(tableCount);
  text += u' ' + (actualCount > 1 ? kRecords() : kRecord());
  return editable ? QStringLiteral("✏️ ") + text : text;
}

void CCQRXList::RedrawInfos() {
  InfosText()->setText(
      infosText(mActualRecordCount, mDBRecordCount, !IsNotIncludedList(), inListbox()->isColumnEditable(-1)));
}

// ------------------------------------------------------------ scrolling

void CCQRXList::inVScrollBar_ValueChanged(QScrollBar& bar) {
  correctNegative(bar);
  mScrollPosition = bar.y() - bar.value();
  if (!mLockRedrawlistbox) RedrawListbox(false, false);
}

void CCQRXList::inHScrollBar_ValueChanged(QScrollBar& bar) {
  correctNegative(bar);
  inListbox()->horizontalScrollBar()->setValue(bar.value());
  if (!mLockRedrawlistbox) RedrawListbox(false, false);
}

// One record per vertical unit, one pixel per horizontal unit. The list
// answers that it scrolled: the grid holds only the page, and its own
// scrolling would hide the first record of it.
bool CCQRXList::inListbox_MouseWheel(CommonListBox&, qint64, qint64, qint64 deltaX, qint64 deltaY) {
  if (deltaY != 0) inVScrollBar()->setValue(static_cast<int>(inVScrollBar()->value() + deltaY));
  if (deltaX != 0) inHScrollBar()->setValue(static_cast<int>(inHScrollBar()->value() + deltaX));
  return true;
}
