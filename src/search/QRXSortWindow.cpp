// The sort dialog: its layout table, its rows and menus, OK and Cancel,
// and .sort files (see QRXSortWindow.h).
#include "search/QRXSortWindow.h"

#include "appbase/Alerts.h"
#include "appbase/NamedPictures.h"
#include "appbase/SimpleApplication.h"
#include "appbase/WindowPlacement.h"
#include "grid/CommonListBox.h"
#include "list/ListQueries.h"
#include "records/QRXDatabaseModule.h"
#include "search/SearchComposition.h"
#include "search/SearchFiles.h"
#include "search/SearchSheets.h"
#include "util/Strings.h"

#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace qrxwindows;

namespace {

// The fixed texts of the design: the headings and the help tags are not
// translated.
const char kFieldHeading[] = "Champ";
const char kDirectionHeading[] = "Sens du Tri";

ControlRecord rowButton(const char* name, int top, const char* help) {
  ControlRecord button = control(classes::BevelButton, name, QString(), 20, top, 22, 22);
  button.flags = NoFocus;
  button.helpTag = QString::fromUtf8(help);
  return button;
}

platform::MenuItem menuItem(const QString& text, const QVariant& tag = QVariant()) {
  platform::MenuItem item;
  item.text = text;
  item.tag = tag;
  if (tag.isValid()) item.name = tag.toString();
  return item;
}

}  // namespace

std::vector<ControlRecord> QRXSortWindow::sortDesign() {
  ControlRecord ok = control(classes::PushButton, "OKButton", kSort(), 426, 228, 100, 20);
  ok.flags = DefaultButton;
  const QStringList headings{QString::fromUtf8(kFieldHeading), QString::fromUtf8(kDirectionHeading)};
  return {
      control(classes::PushButton, "CancelButton", Utilitaires::kCancel(), 314, 228, 100, 20),
      ok,
      control(classes::ListBox, "ListboxAdvancedSort", headings.join(u'\t'), 45, 46, 481, 170),
      rowButton("PlusBtn", 46, "Ajoute une nouvelle ligne dans le tri avancé"),
      rowButton("MoinsBtn", 71, "Supprime la ligne selectionnée du tri avancé."),
      rowButton("SaveBtn", 128, "Enregistre le tri avancé dans un fichier sur le disque."),
      rowButton("OpenBtn", 103, "Charge un tri avancé précédemment enregistré sur le disque."),
      control(classes::Label, "Label1", kSortTitle(), 45, 14, 481, 20),
  };
}

QRXSortWindow::QRXSortWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QRXSortWindow"));
  // Titled by its command where it is a window of its own (Linux has no
  // sheets).
  setWindowTitle(kSort());
  setMaximumSize(32000, 32000);
  setSizeGripEnabled(true);
  QWidget* area = scrolledContentArea(*this, QSize(kWidth, kHeight), QStringLiteral("ContentArea"));
  // Never smaller than the design where the screen holds it, whose controls
  // would overlap; on a smaller screen the content scrolls.
  WindowPlacement::setScrollingDesign(*this, QSize(kWidth, kHeight));
  resize(kWidth, kHeight);
  buildControls(area, sortDesign(), nullptr);
  qrxsearch::makeDefaultButton(*this, OKButton());
  configureGrid();
  connectHandlers();
  openControls();
}

QRXSortWindow::~QRXSortWindow() = default;

// Every cell is filled from a menu, and only a drag changes the order of
// the rows.
void QRXSortWindow::configureGrid() { qrxsearch::setUpRowsGrid(*ListboxAdvancedSort(), QStringLiteral(",120"), this); }

void QRXSortWindow::connectHandlers() {
  const auto bind = [this](QAbstractButton* button, void (QRXSortWindow::*action)()) {
    connect(button, &QAbstractButton::clicked, this,
            [this, action] { SimpleApplication::guard([this, action] { (this->*action)(); }); });
  };
  bind(OKButton(), &QRXSortWindow::OKButton_Action);
  bind(CancelButton(), &QRXSortWindow::CancelButton_Action);
  bind(PlusBtn(), &QRXSortWindow::PlusBtn_Action);
  bind(MoinsBtn(), &QRXSortWindow::MoinsBtn_Action);
  bind(SaveBtn(), &QRXSortWindow::SaveBtn_Action);
  bind(OpenBtn(), &QRXSortWindow::OpenBtn_Action);
}

// The controls' opening handlers, once every control exists. The grid's
// own runs when it is first shown.
void QRXSortWindow::openControls() {
  PlusBtn_Open();
  MoinsBtn_Open();
  OpenBtn_Open();
  SaveBtn_Open();
  ListboxAdvancedSort_Change();
}

// ---------------------------------------------------------------- running

void QRXSortWindow::attach(CCQRXList& parentList) { mParentCCQRXList = &parentList; }

void QRXSortWindow::show(CCQRXList& parentList, QWidget* window) {
  attach(parentList);
  qrxsearch::runAsSheet(*this, window);
}

QString QRXSortWindow::ComposeSQLSort() {
  const CCQRXList* list = mParentCCQRXList;
  if (list == nullptr) return QString();
  mRealStartTable = list->GetRealTableName();
  mAliasStartTable = list->GetAliasTableName();
  const CommonListBox* grid = ListboxAdvancedSort();
  std::vector<qrxsearch::SortRow> rows;
  for (qint64 r = 0; r < grid->RowCount(); ++r) rows.push_back({grid->Cell(r, 0), grid->Cell(r, 1)});
  return qrxsearch::ComposeSQLSort(rows,
                                   {list->modelTableName(), mAliasStartTable, list->mDatabase, list->mJoinClause});
}

void QRXSortWindow::OKButton_Action() {
  mSQLSortString = ComposeSQLSort();
  mResult = true;
  // Hidden, not closed: the caller reads the results afterwards.
  QDialog::accept();
}

void QRXSortWindow::CancelButton_Action() {
  mResult = false;
  QDialog::reject();
}

void QRXSortWindow::reject() { CancelButton_Action(); }

// ------------------------------------------------------------ the grid

void QRXSortWindow::ListboxAdvancedSort_Open() { ListboxAdvancedSort_Change(); }

void QRXSortWindow::ListboxAdvancedSort_Change() { MoinsBtn()->setEnabled(ListboxAdvancedSort()->ListIndex() >= 0); }

// A click on a cell of the selected row opens the menu of its column; a
// click on any other row is the grid's (it selects the row). A menu closed
// without a choice leaves the cell as it was.
bool QRXSortWindow::ListboxAdvancedSort_CellClick(qint64 row, qint64 column, qint64, qint64) {
  CommonListBox* grid = ListboxAdvancedSort();
  if (row != grid->ListIndex() || column < 0 || column >= kCells) return false;
  const std::vector<platform::MenuItem> items = column == 0 ? fieldMenu() : directionMenu();
  if (items.empty()) return true;
  const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(items, QCursor::pos(), this);
  if (!chosen) return true;
  grid->setCell(row, column, chosen->tag.isValid() ? chosen->tag.toString() : chosen->text);
  return true;
}

std::vector<platform::MenuItem> QRXSortWindow::fieldMenu() const {
  std::vector<platform::MenuItem> items;
  const CCQRXList* list = mParentCCQRXList;
  if (list == nullptr) return items;
  const qint64 index = list->mListDatabaseIndex;
  // Only the tables the list's query names can order it: its own (also an
  // administration table the list of tables leaves out), then those its
  // join brings in by name. Any other table's field would be refused.
  QStringList tables;
  for (const QString& table : QStringList{list->modelTableName()} + ListQueries::tablesJoinedByName(list->mJoinClause))
    if (!table.isEmpty() && !Utilitaires::IsNameInList(table, tables) &&
        QRXDatabaseModule::QRXTableExists(index, table))
      tables << table;
  for (const QString& table : tables) {
    platform::MenuItem item = menuItem(table);
    for (const QString& field : QRXDatabaseModule::QRXGetListOfFieldsNames(index, table))
      item.children.push_back(menuItem(field, table + u'.' + field));
    items.push_back(std::move(item));
  }
  return qrxsearch::readableFieldItems(std::move(items), *list);
}

std::vector<platform::MenuItem> QRXSortWindow::directionMenu() const {
  return {menuItem(kSortAscending()), menuItem(kSortDescending())};
}

// ------------------------------------------------------------ the buttons

void QRXSortWindow::PlusBtn_Open() { qrxsearch::setButtonPicture(PlusBtn(), NamedPictures::plus()); }
void QRXSortWindow::MoinsBtn_Open() { qrxsearch::setButtonPicture(MoinsBtn(), NamedPictures::moins()); }
void QRXSortWindow::SaveBtn_Open() { qrxsearch::setButtonPicture(SaveBtn(), NamedPictures::saveas()); }
void QRXSortWindow::OpenBtn_Open() { qrxsearch::setButtonPicture(OpenBtn(), NamedPictures::Open()); }

// A new row is selected, its cells bordered with a dotted line: still to
// fill.
void QRXSortWindow::PlusBtn_Action() {
  CommonListBox* grid = ListboxAdvancedSort();
  grid->AddRow({QString(), QString()});
  const qint64 row = grid->RowCount() - 1;
  grid->setListIndex(row);
  for (qint64 column = 0; column < kCells; ++column)
    grid->setCellBorderBottom(row, column, GridCodes::BorderThinDotted);
  ListboxAdvancedSort_Change();
}

// The row that followed takes the selection; after the last row, none.
void QRXSortWindow::MoinsBtn_Action() {
  qrxsearch::removeSelectedRow(*ListboxAdvancedSort());
  ListboxAdvancedSort_Change();
}

// ------------------------------------------------------------ .sort files

QString QRXSortWindow::defaultSortFileName() const {
  const CCQRXList* list = mParentCCQRXList;
  return qrxsearch::defaultModelFileName(list != nullptr ? list->mTableName : QString(), kSort(),
                                         QStringLiteral(".sort"));
}

qrxsearch::ModelFileTexts QRXSortWindow::fileTexts() {
  return {kTheSortCouldNotBeSaved(), kThisFileCannotBeReadAsText(),     kThisFileIsNotASavedSort(),
          kTheTableDoesNotExist(),   kThisSortHasBeenMadeForTheTable(), kThisSortHasTooManyRows()};
}

void QRXSortWindow::SaveBtn_Action() {
  const CCQRXList* list = mParentCCQRXList;
  if (list == nullptr) return;
  qrxsearch::ModelFile file{list->mTableName, {}};
  const CommonListBox* grid = ListboxAdvancedSort();
  // The empty third cell ends each row line with its tab.
  for (qint64 r = 0; r < grid->RowCount(); ++r) file.rows.push_back({grid->Cell(r, 0), grid->Cell(r, 1), QString()});
  qrxsearch::saveModelFileAsked(this, defaultSortFileName(), file, fileTexts());
}

// A file's rows are appended to the grid's, without selection or border.
void QRXSortWindow::OpenBtn_Action() {
  const CCQRXList* list = mParentCCQRXList;
  if (list == nullptr) return;
  const std::optional<qrxsearch::ModelFile> file = qrxsearch::openModelFileAsked(this, *list, kCells, fileTexts(),
                                                                                 false);
  if (!file) return;
  CommonListBox* grid = ListboxAdvancedSort();
  for (const QStringList& row : file->rows) grid->AddRow(row);
  ListboxAdvancedSort_Change();
}

// ---------------------------------------------------------------- controls

template <class T>
T* QRXSortWindow::controlNamed(const char* name) const {
  return findChild<T*>(QLatin1String(name));
}

CommonListBox* QRXSortWindow::ListboxAdvancedSort() const { return controlNamed<CommonListBox>("ListboxAdvancedSort"); }
QPushButton* QRXSortWindow::OKButton() const { return controlNamed<QPushButton>("OKButton"); }
QPushButton* QRXSortWindow::CancelButton() const { return controlNamed<QPushButton>("CancelButton"); }
QLabel* QRXSortWindow::Label1() const { return controlNamed<QLabel>("Label1"); }
QToolButton* QRXSortWindow::PlusBtn() const { return controlNamed<QToolButton>("PlusBtn"); }
QToolButton* QRXSortWindow::MoinsBtn() const { return controlNamed<QToolButton>("MoinsBtn"); }
QToolButton* QRXSortWindow::SaveBtn() const { return controlNamed<QToolButton>("SaveBtn"); }
QToolButton* QRXSortWindow::OpenBtn() const { return controlNamed<QToolButton>("OpenBtn"); }
