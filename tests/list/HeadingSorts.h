// Every heading of a shown record list clicked twice (ascending, then
// descending), each time checked against the database itself: the click
// raises no alert, and the page the list shows holds the column's smallest
// (or largest) values in order, compared as the list's sort text says the
// engine compares them (numbers as numbers, texts without regard to ASCII
// case, other values as they read).
#pragma once

#include "support/Doubles.h"

#include "db/QRXDatabase.h"
#include "db/engine/RecordSet.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "list/ListQueries.h"

#include <QHeaderView>
#include <algorithm>
#include <gtest/gtest.h>

namespace listtest {

// How the engine compares the values of a column under its sort text.
enum class SortKind { Number, Text, AsRead };

inline SortKind sortKindOf(const QString& sortText) {
  if (sortText.startsWith(QLatin1String("CAST("), Qt::CaseInsensitive)) return SortKind::Number;
  if (sortText.startsWith(QLatin1String("UPPER("), Qt::CaseInsensitive)) return SortKind::Text;
  return SortKind::AsRead;
}

// SQLite's upper() folds ASCII letters only; the fixtures' texts are ASCII.
inline QString asciiUpper(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return out;
}

// Whether a comes before b in ascending order of that kind.
inline bool sortsBefore(const QString& a, const QString& b, SortKind kind) {
  switch (kind) {
    case SortKind::Number: return a.toDouble() < b.toDouble();
    case SortKind::Text: return asciiUpper(a) < asciiUpper(b);
    case SortKind::AsRead: return a < b;
  }
  return false;
}

// The form two values must share to stand at the same place of the order.
inline QString sortKey(const QString& value, SortKind kind) {
  switch (kind) {
    case SortKind::Number: return QString::number(value.toDouble());
    case SortKind::Text: return asciiUpper(value);
    case SortKind::AsRead: return value;
  }
  return value;
}

// What a click on the heading sends, whether or not the heading is within
// the window's width.
inline void clickHeading(CommonListBox& grid, qint64 column) {
  emit grid.horizontalHeader()->sectionClicked(int(column));
}

// Every value of the column's expression over the list's rows, NULLs left
// out, read straight from the database.
inline QStringList columnValues(CCQRXList& list, const QString& expression) {
  QStringList values;
  const RecordSetPtr rows = list.mDatabase->SQLSelect(QStringLiteral("select ") + expression +
                                                      QStringLiteral(" from ") + list.mTableName +
                                                      list.SQLBuildJoinAndWhereClause());
  EXPECT_TRUE(rows) << list.mDatabase->ErrorMessage().toStdString();
  if (!rows) return values;
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
    if (!rows->IdxField(1).IsNull()) values << rows->IdxField(1).Value().toString();  // as the grid's cell tags
  return values;
}

inline void expectEveryHeadingSorts(CCQRXList& list) {
  CommonListBox& grid = *list.inListbox();
  // A column with an output alias ("(select …) as n") reads as well as
  // any other in a select list of its own.
  const QStringList expressions = ListQueries::columnFieldsWithPipes(list.mColumnFields).split(u'|');
  for (qint64 column = 0; column < grid.ColumnCount(); ++column) {
    const QString expression = expressions.value(column).trimmed();
    for (const char* direction : {"asc", "desc"}) {
      SCOPED_TRACE(QStringLiteral("column %1 (%2) %3").arg(column).arg(expression, direction).toStdString());
      qrxtest::doubles().dialogs->messages.clear();
      clickHeading(grid, column);
      EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
          << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString() << " for "
          << list.mLastSQLSearchString.toStdString();
      ASSERT_TRUE(list.mSortClause.endsWith(QLatin1Char(' ') + QLatin1String(direction)))
          << list.mSortClause.toStdString();
      ASSERT_GT(grid.RowCount(), 0) << list.mLastSQLSearchString.toStdString();
      const SortKind kind = sortKindOf(list.mSortClause);
      QStringList expected = columnValues(list, expression);
      const bool ascending = QLatin1String(direction) == QLatin1String("asc");
      std::stable_sort(expected.begin(), expected.end(), [kind, ascending](const QString& a, const QString& b) {
        return ascending ? sortsBefore(a, b, kind) : sortsBefore(b, a, kind);
      });
      // NULLs come first or last by engine; the other values of the page
      // are the first of the whole order.
      QStringList shown;
      for (qint64 row = 0; row < grid.RowCount(); ++row) {
        const QVariant value = grid.CellTag(row, column);
        if (!value.isNull()) shown << sortKey(value.toString(), kind);
      }
      QStringList first;
      for (qsizetype i = 0; i < shown.size() && i < expected.size(); ++i) first << sortKey(expected.at(i), kind);
      EXPECT_EQ(shown, first) << list.mLastSQLSearchString.toStdString();
    }
  }
}

}  // namespace listtest
