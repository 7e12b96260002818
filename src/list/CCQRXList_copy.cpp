// CCQRXList: Copy. The grid would copy its visible page; the list copies
// from the database instead: the selected records (wherever they are in the
// list), or every record of the current filter when none is selected, in
// the list's sort order. A heading line of column titles, then one line per
// record with the cells as the list shows them; a Tab after every cell and
// a CR after every line.
//
// The records are read in blocks (SQLSelectInBlocks), so a list of
// millions of rows costs the text, not a copy of the result besides it.
#include "list/CCQRXList.h"

#include "db/engine/FieldTypes.h"
#include "grid/CommonListBox.h"
#include "list/ListReading.h"
#include "util/Numbers.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// A cell as the copy writes it: true and false in the words of the user's
// language where the column holds truth values (a Boolean column, or one
// the list shows as check boxes), and a line break as a blank, so that a
// cell never splits its line.
QString copiedCell(QString text, bool truthColumn) {
  if (truthColumn) {
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return Utilitaires::kTrue();
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return Utilitaires::kFalse();
  }
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text;
}

}  // namespace

bool CCQRXList::inListbox_DoCopyTheList(CommonListBox&) {
  QString text;
  if (!mTableName.isEmpty() && !listAsText(text)) text.clear();
  QGuiApplication::clipboard()->setText(text);
  return true;
}

// The selected records are those of the list's filter that are selected:
// their restriction is joined to the filter's condition, whether or not the
// list searches (a list that cannot search leaves its row-id restriction
// out of its own condition).
QString CCQRXList::copyStatement() {
  QString where = SQLBuildWhereClause(HasSelection());
  if (HasSelection())
    where += (where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) +
             RowIDRestriction(mSelectedRowIDs->ToListOfIntegers());
  return QStringLiteral("select ") + columnReading().selectedColumns() + QStringLiteral(" from ") + mTableName +
         SQLBuildJoinClause() + where + SQLBuildSortClause(false);
}

bool CCQRXList::listAsText(QString& text) {
  if (mDatabase == nullptr) return false;
  const QString sql = copyStatement();
  const FormattingRun run(*this);  // the columns' formats are worked out once, not per row

  const QStringList titles = mColumnNames.split(u'\t');
  const qint64 gridColumns = inListbox()->ColumnCount();
  qint64 record = 0;
  QStringList texts;
  QVariantList values;
  const bool read = mDatabase->SQLSelectInBlocks(sql, [&](const RecordSetPtr& block) {
    const int fields = block->FieldCount();
    if (record == 0) {
      for (int i = 0; i < fields; ++i) text += titles.value(i) + u'\t';
      text += u'\r';
    }
    const qint64 last = std::min<qint64>(gridColumns, fields);
    std::vector<bool> truthColumn(size_t(std::max<qint64>(last, 0)));
    for (qint64 c = 0; c < last; ++c)
      truthColumn[size_t(c)] = block->ColumnType(int(c)) == FieldTypes::kBoolean || isCheckBoxColumn(c);
    for (block->MoveFirst(); !block->IsEOF(); block->MoveNext()) {
      texts.clear();
      values.clear();
      FormatLine(*block, ++record, 1, last, texts, values);
      // Each cell's text goes straight to the end of the copy.
      for (qint64 c = 0; c < gridColumns; ++c) {
        text += copiedCell(texts.value(c), c < last && truthColumn[size_t(c)]);
        text += u'\t';
      }
      text += u'\r';
    }
    return true;
  });
  if (!read) {
    mDatabase->ShowLastError();
    return false;
  }
  return true;
}
