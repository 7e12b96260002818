// CCQRXList: pasting lines down an editable column, as spreadsheets do.
// Edit > Paste with a row current, or a text of several lines pasted into
// an open cell editor (the grid hands it over: DoPasteArray), fills the
// column from that row down, one line per row.
//
// Each line is a value typed into the cell: read by the cell's reader
// (ListEditing::cellLiteral) and written by the cell's own UPDATE, which
// stamps the system columns. Every line is read before anything is
// written; a line that is no value of the column, or that has no row left
// below (the list adds no records for them), writes nothing, and one alert
// lists every such line. The rows are written in one transaction, a long
// paste with its progress and Stop: all of them, or none when the database
// refuses one or the user stops.
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/WriteRefusals.h"
#include "grid/CommonListBox.h"
#include "list/ListQueries.h"
#include "list/ListWriteProgress.h"
#include "records/SQLText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

namespace {

// The lines of a pasted text (a final line end ends the last line), each
// whole: a Tab inside a line is part of its value.
QStringList pastedLines(const QString& text) {
  QStringList lines;
  for (const QStringList& cells : CommonListBox::splitPastedText(text)) lines << cells.join(u'\t');
  return lines;
}

}  // namespace

bool CCQRXList::inListbox_DoPasteArray(CommonListBox&, qint64 row, qint64 column, const QString& text) {
  pasteIntoColumn(row, column, text);
  return true;
}

std::optional<Utilitaires::CellCoordinates> CCQRXList::pasteCell() {
  CommonListBox* grid = inListbox();
  if (grid == nullptr || mDatabase == nullptr || HasOpenedQRXPages()) return std::nullopt;
  const qint64 row = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
  const qint64 column = grid->currentIndex().isValid() ? grid->currentIndex().column() : -1;
  if (row < 0 || !grid->Selected(row) || rowIDOfGridRow(row) < 1) return std::nullopt;
  // Text columns only: a check box, a combo box or a popup menu is chosen,
  // not typed, and a column editable only while empty is not overwritten.
  const QString kind = typeColumnEditable(column);
  if (kind != QLatin1String("T") && kind != QLatin1String("TA")) return std::nullopt;
  if (cellKind(column) != CellKind::Text || !canWriteCell(column)) return std::nullopt;
  return Utilitaires::CellCoordinates{row, column};
}

bool CCQRXList::_EditPaste_Action() {
  if (!gridHoldsFocus() || inListbox()->isEditingCell()) return false;
  const std::optional<Utilitaires::CellCoordinates> cell = pasteCell();
  const QString text = QGuiApplication::clipboard()->text();
  if (!cell || text.isEmpty()) return false;
  pasteIntoColumn(cell->Row, cell->Column, text);
  return true;
}

// One query for the ids: the page's own statement, so that the rows are
// those the list shows in the order it shows them.
std::optional<std::vector<qint64>> CCQRXList::rowIDsFrom(qint64 position, qint64 count) {
  const QString sql = pageQueryHead() + SQLBuildJoinAndWhereClause() + SQLBuildSortClause(false) +
                      ListQueries::limitClause(count, position);
  const RecordSetPtr rows = mDatabase->SQLSelect(sql);
  if (rows == nullptr) {
    mDatabase->ShowLastError();
    return std::nullopt;
  }
  mRecordNames.nameRows(*rows, 1);
  std::vector<qint64> ids;
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
    ids.push_back(QRXDatabaseModule::RowIDValue(*rows, QStringLiteral("rowid")));
  return ids;
}

bool CCQRXList::pasteIntoColumn(qint64 row, qint64 column, const QString& text) {
  if (mDatabase == nullptr || text.isEmpty() || HasOpenedQRXPages() || !canWriteCell(column)) return false;
  const std::optional<CellTarget> target = cellTarget(column);
  if (!target) return false;
  const QStringList lines = pastedLines(text);

  // Every line read before anything is written.
  const ListEditing::EngineLiterals engine = engineLiterals();
  std::vector<QString> literals;
  QStringList refused;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    TypedValues::Refusal refusal;
    const std::optional<QString> literal = ListEditing::cellLiteral(*target->field, lines.at(i), engine, &refusal);
    if (literal)
      literals.push_back(*literal);
    else
      refused << kPasteLine().arg(i + 1).arg(refusal.message());
  }
  const std::optional<std::vector<qint64>> ids = rowIDsFrom(inVScrollBar()->value() + row, lines.size());
  if (!ids) return false;
  const qint64 withoutRow = lines.size() - qint64(ids->size());
  if (withoutRow > 0) refused << kPasteLinesWithoutRow().arg(withoutRow).arg(lines.size());
  for (const qint64 id : *ids)
    if (id < 1) {
      refused << kAddingRecordNotHandledYet();
      break;
    }
  if (!refused.isEmpty()) {
    Utilitaires::Alerte(kPasteWroteNothing(), refused.join(u'\n'), false);
    return false;
  }

  QRXDatabase& database = *mDatabase;
  database.BeginTransaction();
  bool written = database.ErrorCode() == 0;
  bool stopped = false;
  qsizetype last = -1;  // the line written last
  {
    ListWriteProgress progress(kPasteInProgress(), literals.size(), window());
    for (size_t i = 0; written && i < literals.size(); ++i) {
      stopped = progress.stopped();
      written = !stopped && executeCellWrite(*target, (*ids)[i], literals[i]);
      last = qsizetype(i);
    }
  }
  if (written) {
    database.Commit();
    written = database.ErrorCode() == 0;
  }
  if (!written) {
    // The failure is told once the transaction has ended (a server runs
    // nothing more in a failed one, and the telling may ask it why), the
    // refused line's value named; a stop is the user's and shows nothing.
    const qint64 code = database.ErrorCode();
    const QString message = database.ErrorMessage();
    {
      QRXDatabase::SilentErrors quiet(database);
      database.Rollback();
    }
    if (!stopped && code != 0) {
      if (database.mDatabase) database.mDatabase->setError(code, message);
      WriteRefusals::tell(database, target->table->TableName,
                          ListEditing::writtenRecord(*target->field, lines.value(last)));
    }
  } else {
    announceTableChange(target->table->TableName, true);
  }
  RedrawListbox(false, false);
  return written;
}
