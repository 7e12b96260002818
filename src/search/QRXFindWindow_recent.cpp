// The find dialog's recent searches and .search files.
//
// Recent searches: two parallel lists, titles and contents, oldest first,
// at most kMaxRecentSearches, titles unique without regard to case. They
// are read from the local preference store when the dialog is built, kept
// in the dialog while the user picks among them, and stored again only when
// a search confirmed with OK was applied by the list (searchApplied: a
// search the database refused is never kept; what is kept is the search
// applied, the typed text when the advanced rows give no condition; the
// lists are written deferred, then the file once) or when "Clear List"
// removes them. The store keys end with the list's real table name. The newest search is shown again when the dialog
// opens, once the calling list is known, so that its rows are tagged in the
// list's database.
//
// .search files: the grid's rows in the model-file layout (SearchFiles.h),
// line 1 the list's table text as configured (alias included). Reading
// looks the first word of line 1 up in the list's own database and takes
// only a file made for the list's own table. A file is
// outside input: it only gives texts, and a row is tagged only with a field
// or an extension its field cell resolves to.
#include "search/QRXFindWindow.h"

#include "appbase/Alerts.h"
#include "appbase/NamedPictures.h"
#include "appbase/PreferenceFunctions.h"
#include "grid/CommonListBox.h"
#include "list/ListNaming.h"
#include "records/DatabasePreferences.h"
#include "records/QRXDatabaseModule.h"
#include "search/SearchComposition.h"
#include "search/SearchFiles.h"
#include "search/SearchSheets.h"
#include "util/Strings.h"

#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace {

const QString kTitlesKey = QStringLiteral("_prefRecentSearchesTitles");
const QString kContentsKey = QStringLiteral("_prefRecentSearchesContents");
const QString kSimple = QStringLiteral("SIMPLE");
const QString kAdvanced = QStringLiteral("ADVANCED");
constexpr int kCells = 4;

// Without a local store (a program that has not opened one) nothing is
// kept and nothing is read.
bool hasStore() { return Utilitaires::mLocalPreferences != nullptr; }

// The text after a leading word and the CR that ends it.
QString afterHead(const QString& content, const QString& head) {
  QString rest = content.mid(head.size());
  if (rest.startsWith(u'\r')) rest.remove(0, 1);
  return rest;
}

std::vector<QStringList> gridRows(const CommonListBox& grid) {
  std::vector<QStringList> rows;
  for (qint64 r = 0; r < grid.RowCount(); ++r)
    rows.push_back({grid.Cell(r, 0), grid.Cell(r, 1), grid.Cell(r, 2), grid.Cell(r, 3)});
  return rows;
}

}  // namespace

// ------------------------------------------------------------ title and content

// A search is kept as the list applies it: the advanced rows when they
// compose a condition, else the typed text, also while the grid is open
// (empty, or with rows that give no condition).
bool QRXFindWindow::appliesAdvancedRows() { return mAdvancedMode && !ComposeSQLSearch().isEmpty(); }

QString QRXFindWindow::ComposeSearchTitle() {
  if (!appliesAdvancedRows()) return FindField()->text();
  const CommonListBox* grid = committedGrid();
  const qint64 n = grid->RowCount();
  QString title;
  for (qint64 i = 0; i < n; ++i) {
    if (i > 0) title += u' ' + grid->Cell(i, 0) + u' ';
    if (n > 1) title += u'(';
    title += grid->Cell(i, 1) + u' ' + grid->Cell(i, 2) + u' ' + grid->Cell(i, 3);
    if (n > 1) title += u')';
  }
  return title;
}

// The row count, then each row on a line of its own after an LF.
QString QRXFindWindow::ComposeSearchContent() {
  if (!appliesAdvancedRows()) return kSimple + u'\r' + FindField()->text();
  const CommonListBox* grid = committedGrid();
  QString content = kAdvanced + u'\r' + QString::number(grid->RowCount());
  for (const QStringList& row : gridRows(*grid)) content += u'\n' + qrxsearch::rowLine(row);
  return content;
}

// ------------------------------------------------------------ the lists

void QRXFindWindow::BevelButtonRecentSearches_Open() {
  qrxsearch::setButtonPicture(BevelButtonRecentSearches(), NamedPictures::magnifyingglass());
  if (!mHasRecentSearches || !hasStore()) return;
  QStringList titles = QRXDatabaseModule::QRXGetPreferenceStringArrayValue(kTitlesKey + mRealTable, true);
  QStringList contents = QRXDatabaseModule::QRXGetPreferenceStringArrayValue(kContentsKey + mRealTable, true);
  if (titles.isEmpty()) return;
  // The two lists are always stored together; a store damaged elsewhere
  // is read as far as both go.
  const qsizetype n = std::min(titles.size(), contents.size());
  mRecentSearchesTitles = titles.mid(0, n);
  mRecentSearchesContents = contents.mid(0, n);
}

std::vector<platform::MenuItem> QRXFindWindow::recentSearchesMenu() const {
  std::vector<platform::MenuItem> items;
  if (!mHasRecentSearches || mRecentSearchesTitles.isEmpty()) return items;
  const qsizetype n = mRecentSearchesTitles.size();
  for (qsizetype row = 0; row < n; ++row) {
    platform::MenuItem item;
    item.text = mRecentSearchesTitles.at(n - 1 - row);
    item.name = QString::number(row);
    items.push_back(item);
  }
  platform::MenuItem separator;
  separator.text = QStringLiteral("-");
  items.push_back(separator);
  platform::MenuItem clear;
  clear.text = kRecentSearchesClearList();
  clear.name = QString::number(n + 1);
  items.push_back(clear);
  return items;
}

// The chosen search becomes the newest, in the dialog only: OK stores the
// order, Cancel forgets it.
void QRXFindWindow::BevelButtonRecentSearches_Action(qint64 menuRow) {
  DisplaySelectedSearch(menuRow);
  const qint64 n = mRecentSearchesTitles.size();
  if (menuRow < 0 || menuRow > n - 1) return;
  const qint64 k = n - 1 - menuRow;
  mRecentSearchesTitles.append(mRecentSearchesTitles.takeAt(k));
  mRecentSearchesContents.append(mRecentSearchesContents.takeAt(k));
}

void QRXFindWindow::DisplaySelectedSearch(qint64 menuRow) {
  const qint64 n = mRecentSearchesTitles.size();
  if (menuRow < 0) return;
  if (menuRow == n + 1) {
    // "Clear List": the table's two stored lists go now, and only they.
    mRecentSearchesTitles.clear();
    mRecentSearchesContents.clear();
    if (!hasStore()) return;
    QRXDatabaseModule::QRXRemovePreferenceStringArray(kTitlesKey + mRealTable, true, false, true);
    QRXDatabaseModule::QRXRemovePreferenceStringArray(kContentsKey + mRealTable, true, false, true);
    Utilitaires::WriteAllPreferences();
    return;
  }
  if (menuRow >= n) return;
  showRestoredSearch(mRecentSearchesContents.at(n - 1 - menuRow));
}

void QRXFindWindow::showRestoredSearch(const QString& content) {
  if (content.startsWith(kSimple)) {
    Shrink();
    FindField()->setText(afterHead(content, kSimple));
    FindField()->selectAll();
    return;
  }
  if (!content.startsWith(kAdvanced)) return;
  Expand();
  FindField()->clear();
  CommonListBox* grid = ListboxAdvancedSearch();
  grid->DeleteAllRows();
  QString rest = afterHead(content, kAdvanced);
  if (rest.endsWith(u'\n')) rest.chop(1);
  // The first line is the row count; a grid never held more rows than a
  // model file may.
  const QStringList lines = rest.split(u'\n');
  for (qsizetype i = 1; i < lines.size() && i <= qrxsearch::kMaxModelFileRows; ++i)
    AddOneLineToAdvancedSearch(lines.at(i));
  ListboxAdvancedSearch_Change();
}

void QRXFindWindow::AddOneLineToAdvancedSearch(const QString& line) {
  const QStringList cells = qrxsearch::cellsOfLine(line, kCells);
  CommonListBox* grid = ListboxAdvancedSearch();
  grid->AddRow(cells);
  const qint64 row = grid->RowCount() - 1;
  const QRXDatabasePtr database = rowsDatabase();
  if (const std::shared_ptr<QRXField> field = database ? database->GetField(cells.at(1)) : nullptr) {
    grid->setRowTag(row, qrxsearch::rowTag(field));
    return;
  }
  QRXSearchExtensionPtr named;
  for (const QRXSearchExtensionPtr& extension : extensionsFor(mRealTable))
    if (extension->mDisplayName.compare(cells.at(1), Qt::CaseInsensitive) == 0) named = extension;
  if (named) grid->setRowTag(row, qrxsearch::rowTag(named));
}

QRXDatabasePtr QRXFindWindow::rowsDatabase() const {
  const CCQRXList* list = mParentCCQRXList;
  return list != nullptr ? list->mDatabase : QRXDatabaseModule::QRXGetDatabase(1);
}

// Shows the newest recent search, once the list is known.
void QRXFindWindow::openingStepsWithList() {
  if (mHasRecentSearches && !mRecentSearchesTitles.isEmpty()) DisplaySelectedSearch(0);
}

void QRXFindWindow::recordRecentSearch() {
  if (!hasStore()) return;
  const QString title = ComposeSearchTitle();
  if (!Utilitaires::IsNameInList(title, mRecentSearchesTitles)) {
    mRecentSearchesTitles.append(title);
    mRecentSearchesContents.append(ComposeSearchContent());
    if (mRecentSearchesTitles.size() > kMaxRecentSearches) {
      mRecentSearchesTitles.removeFirst();
      mRecentSearchesContents.removeFirst();
    }
  }
  QRXDatabaseModule::QRXSetPreferenceValue(kTitlesKey + mRealTable, mRecentSearchesTitles, true, false, true);
  QRXDatabaseModule::QRXSetPreferenceValue(kContentsKey + mRealTable, mRecentSearchesContents, true, false, true);
  Utilitaires::WriteAllPreferences();
}

// ------------------------------------------------------------ .search files

void QRXFindWindow::SaveBtn_Open() { qrxsearch::setButtonPicture(SaveBtn(), NamedPictures::saveas()); }
void QRXFindWindow::OpenBtn_Open() { qrxsearch::setButtonPicture(OpenBtn(), NamedPictures::Open()); }

QString QRXFindWindow::defaultSearchFileName() const {
  const CCQRXList* list = mParentCCQRXList;
  return qrxsearch::defaultModelFileName(list != nullptr ? list->mTableName : mRealTable, kSearch(),
                                         QStringLiteral(".search"));
}

qrxsearch::ModelFileTexts QRXFindWindow::fileTexts() {
  return {kTheSearchCouldNotBeSaved(), kThisFileCannotBeReadAsText(),       kThisFileIsNotASavedSearch(),
          kTheTableDoesNotExist(),     kThisSearchHasBeenMadeForTheTable(), kThisSearchHasTooManyRows()};
}

void QRXFindWindow::SaveBtn_Action() {
  const CCQRXList* list = mParentCCQRXList;
  if (list == nullptr) return;
  qrxsearch::saveModelFileAsked(this, defaultSearchFileName(), {list->mTableName, gridRows(*committedGrid())},
                                fileTexts());
}

// A file's rows replace the grid's.
void QRXFindWindow::OpenBtn_Action() {
  const CCQRXList* list = mParentCCQRXList;
  if (list == nullptr) return;
  const std::optional<qrxsearch::ModelFile> file = qrxsearch::openModelFileAsked(this, *list, kCells, fileTexts(),
                                                                                 true);
  if (!file) return;
  ListboxAdvancedSearch()->DeleteAllRows();
  for (const QStringList& row : file->rows) AddOneLineToAdvancedSearch(qrxsearch::rowLine(row));
  ListboxAdvancedSearch_Change();
}
