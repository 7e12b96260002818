// CommonListBox: filling the grid from a query result, with group breaks
// and aggregates computed in the same single pass; automatic column widths
// and the print width of a column; the encoding repair of MySQL texts.
//
// A fill runs inside one model batch, so 100,000 records cost one view
// reset, not one notification per row; break detection and sums are
// constant work per record and column.
#include "grid/CommonListBox.h"

#include "appbase/Alerts.h"
#include "appbase/Exceptions.h"
#include "db/engine/RecordSet.h"
#include "grid/GridDecisions.h"
#include "platform/TextCodec.h"
#include "util/Dates.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <array>
#include <cmath>
#include <optional>

using Utilitaires::Currency;

namespace {

// Cap on the fields taken from each record; PopulateListbox warns once and shows the first ones.
constexpr qint64 kMaxShownColumns = 255;

// These three tests decide both how a field is shown and which running sum it goes to, so the
// display and the aggregates must keep using the same ones.
bool isIntegerType(qint64 type) { return type == 1 || type == 2 || type == 3 || type == 19; }
bool isDoubleType(qint64 type) { return type == 6 || type == 7; }
bool isCurrencyType(qint64 type) { return type == 11; }

// Codes are compared without regard to case. Counting codes are not included, because they need no
// sum, just the record counters.
bool isSumOrAverage(const QString& code) {
  const QString upper = code.toUpper();
  return upper == QLatin1String("SUM") || upper == QLatin1String("AVG");
}

// A code list split at ","; an empty list has no entries at all.
QStringList codeList(const QString& codes) { return codes.isEmpty() ? QStringList() : codes.split(QLatin1Char(',')); }

}  // namespace

// ------------------------------------------------------------ cell texts

QString CommonListBox::cellTextForType(RecordSet& rs, int column1, int type) {
  // column1 counts from 1, as the record set does, whereas cColTypes and the grid's columns count
  // from 0.
  DatabaseField field = rs.IdxField(column1);
  if (isIntegerType(type)) {
    const qint64 value = field.IntegerValue();
    // A zero shows as an empty cell, so the text alone does not tell it from a missing value.
    return value == 0 ? QString() : QString::number(value);
  }
  if (isDoubleType(type)) return Utilitaires::FormatMontantSansZero(field.DoubleValue());
  if (isCurrencyType(type)) return Utilitaires::FormatMontantSansZero(Utilitaires::ToCurrency(field.StringValue()));
  if (type == 8 || type == 10) {
    const std::optional<platform::DateTime> date = field.DateValue();
    return date ? Utilitaires::ShortDateWithLongYear(*date) : QString();
  }
  if (type == 9) {
    // A time column shows its time of day; it has no date to show.
    if (field.IsNull()) return QString();
    const std::optional<platform::DateTime> time = field.DateValue();
    // A time that does not read as one is shown as the field's own text rather than dropped.
    return time ? time->sqlTime() : field.StringValue();
  }
  return field.StringValue();
}

// ------------------------------------------------------------ the fill

void CommonListBox::PopulateListbox(RecordSet* rs, bool autoSize, bool storeCellTags, qint64 rowTagField) {
  // Without a record set the rows stay as they are, and just the automatic widths below can still
  // run.
  if (rs) {
    const bool quiet = mQuietSelection;
    mQuietSelection = true;  // the rows are replaced wholesale: not a change of the user's
    {
      // The inner block closes the batch before mQuietSelection gets its old value back, so what
      // the end of the batch sets off still counts as quiet.
      GridModel::BatchScope batch(*mModel);
      DeleteAllRows();
      // An empty result leaves an empty grid: no break row and no grand total.
      if (rs->RecordCount() > 0) {
        qint64 n = rs->FieldCount();
        if (n > kMaxShownColumns) {
          Utilitaires::Alerte(QString::number(n) + kColumnsToDisplayShowingOnlyTheFirst255(), QString(), false);
          n = kMaxShownColumns;
        }
        // Must come before the loop: it sets the column types that cellTextForType is called with,
        // and clears the keys, sums and counters of the previous fill.
        prepareBreaks(*rs, n);
        mModel->reserveRows(rs->RecordCount());
        bool first = true;
        while (!rs->IsEOF()) {
          QStringList texts;
          texts.reserve(n);
          // The texts are built before the row is added, because the break keys are made from them
          // and a break row has to go in above this record.
          for (qint64 c = 1; c <= n; ++c) texts.append(cellTextForType(*rs, static_cast<int>(c), cColTypes.at(c - 1)));

          // Break detection: one break row however many columns changed;
          // its text is the old key of the last column that changed.
          bool opensGroup = false;
          QString breakText;
          // The first record only sets the keys. With codes "CHG,YM", a change from North to South
          // within one month gives the text "North"; if the month changes as well, the text is the
          // old month, such as "2024-03".
          for (qint64 j = 0; j < crupts.size() && j < n; ++j) {
            const QString key = PopulateLBValueToRupture(texts.at(j), crupts.at(j));
            if (first) {
              coldruptValues[j] = key;
            } else if (key.compare(coldruptValues.at(j), Qt::CaseInsensitive) != 0) {
              breakText = coldruptValues.at(j);
              coldruptValues[j] = key;
              opensGroup = true;
            }
          }
          first = false;
          // The break row is written before this record is counted or summed, so its aggregates
          // cover just the group that ended.
          if (opensGroup) {
            PopulateListboxRupture(breakText);
            ++mBreakRows;
          }

          // iCount starts again at each break row, itCount runs through the whole fill.
          ++iCount;
          ++itCount;
          for (qint64 c = 1; c <= n; ++c) {
            const qint64 type = cColTypes.at(c - 1);
            if (isCurrencyType(type) || isDoubleType(type) || isIntegerType(type)) PopulateListboxRunningSums(c, *rs);
          }

          // texts is moved away here, so nothing after this line may read it.
          mModel->appendRow(std::move(texts));
          const qint64 row = LastIndex();
          // Tags take the field's value, not the shown text. They must be read before MoveNext,
          // while the record set still stands on this record.
          if (storeCellTags)
            for (qint64 c = 1; c <= n; ++c) setCellTag(row, c - 1, rs->IdxField(static_cast<int>(c)).Value());
          // rowTagField counts fields from 1; zero or less means no row tag.
          if (rowTagField > 0) setRowTag(row, rs->IdxField(static_cast<int>(rowTagField)).IntegerValue());
          rs->MoveNext();
        }
        // No later record closes the last group, so it is closed here, with the keys of all
        // columns joined by commas as its text.
        if (!aggregateColumns.isEmpty()) {
          PopulateListboxRupture(coldruptValues.join(QLatin1Char(',')));
          // mBreakRows counts the breaks between groups, not the closing one. A result with a
          // single group therefore gets no grand total, which would repeat its aggregates.
          if (showGrandTotal && mBreakRows >= 1) PopulateListboxGrandTotal();
        }
      }
    }
    mQuietSelection = quiet;
  }
  // Runs after the batch is closed and measures the break and total rows too.
  if (autoSize) AutoSizeColumns();
}

// Pads both code lists with "-" so that each column has an entry: "SUM,,CNT" over five columns
// becomes SUM, empty, CNT, -, -. An empty aggregate code asks the holder for a text, while "-"
// stands for no aggregate, so the two must stay distinct.
void CommonListBox::prepareBreaks(RecordSet& rs, qint64 columns) {
  mShownColumns = columns;
  caggrs = codeList(aggregateColumns);
  while (caggrs.size() < columns) caggrs.append(QStringLiteral("-"));
  crupts = codeList(rupturesColumns);
  while (crupts.size() < columns) crupts.append(QStringLiteral("-"));
  coldruptValues = QStringList(columns, QString());
  cColTypes.clear();
  for (int c = 0; c < rs.FieldCount(); ++c) cColTypes.append(rs.ColumnType(c));
  // Each kind of sum exists twice: for the current group, and with a t in its prefix for the whole
  // fill. Both sets are indexed by column from 0.
  cRunningSums.assign(columns, Currency());
  ctRunningSums.assign(columns, Currency());
  dRunningSums.assign(columns, 0.0);
  dtRunningSums.assign(columns, 0.0);
  iRunningSums.assign(columns, 0);
  itRunningSums.assign(columns, 0);
  iCount = 0;
  itCount = 0;
  mBreakRows = 0;
}

// Makes the key whose change opens a group. A column with another code, such as "-", has the empty
// key for every record and so causes no break. 15 March 2024 gives "2024" for Y and "2024-03" for
// YM, so a new day in the same month opens no YM group.
QString CommonListBox::PopulateLBValueToRupture(const QString& value, const QString& code) const {
  const QString upper = code.toUpper();
  if (upper == QLatin1String("CHG")) return value;
  if (upper != QLatin1String("YMD") && upper != QLatin1String("YM") && upper != QLatin1String("Y")) return QString();
  // A text that reads as no date has the empty key, so empty dates form
  // one group of their own.
  const std::optional<platform::DateTime> date = Utilitaires::ToDate(value, true);
  if (!date) return QString();
  // The year is padded to four digits, 987 to "0987"; the keys are compared as texts, so one date
  // must give one form.
  const QString year = QStringLiteral("%1").arg(date->year(), 4, 10, QLatin1Char('0'));
  if (upper == QLatin1String("Y")) return year;
  if (upper == QLatin1String("YM"))
    return year + QLatin1Char('-') + QStringLiteral("%1").arg(date->month(), 2, 10, QLatin1Char('0'));
  return date->sqlDate();
}

// column counts from 1. The amount goes to the group and the grand sum together, so the grand
// total does not depend on the group sums, which are cleared at each break.
void CommonListBox::PopulateListboxRunningSums(qint64 column, RecordSet& rs) {
  const qint64 i = column - 1;
  if (!isSumOrAverage(caggrs.at(i))) return;
  DatabaseField field = rs.IdxField(static_cast<int>(column));
  const qint64 type = cColTypes.at(i);
  if (isCurrencyType(type)) {
    // Read from the field's text with the same conversion as in cellTextForType, so the sum adds
    // the amounts the cells are made from.
    const Currency amount = Utilitaires::ToCurrency(field.StringValue());
    cRunningSums[i] = cRunningSums[i] + amount;
    ctRunningSums[i] = ctRunningSums[i] + amount;
  } else if (isDoubleType(type)) {
    dRunningSums[i] += field.DoubleValue();
    dtRunningSums[i] += field.DoubleValue();
  } else if (isIntegerType(type)) {
    // Integers add exactly; a double detour would lose digits past 2^53.
    iRunningSums[i] += field.IntegerValue();
    itRunningSums[i] += field.IntegerValue();
  }
}

// i counts from 0; total picks the sums and counter of the whole fill instead of the current
// group's. A code that is neither a count, a sum nor an average gives an empty text.
QString CommonListBox::aggregateText(qint64 i, bool total) const {
  const QString code = caggrs.at(i).toUpper();
  const qint64 count = total ? itCount : iCount;
  // Counts records, not filled cells: a record whose cell is blank in this column is counted too.
  if (code == QLatin1String("CNT") || code == QLatin1String("C")) return QString::number(count);
  const bool sum = code == QLatin1String("SUM");
  if (!sum && code != QLatin1String("AVG")) return QString();
  // Keeps the averages below from dividing by zero.
  if (!sum && count == 0) return QStringLiteral("-");
  const qint64 type = cColTypes.at(i);
  if (isCurrencyType(type)) {
    const Currency amount = total ? ctRunningSums.at(i) : cRunningSums.at(i);
    if (sum) return Utilitaires::FormatMontantSansZero(amount);
    // The average is rounded to the nearest raw unit, halves away from zero: a raw sum of 5 over 2
    // records is 2.5 and becomes 3.
    const double quotient = static_cast<double>(amount.raw()) / static_cast<double>(count);
    return Utilitaires::FormatMontantSansZero(Currency::fromRaw(static_cast<qint64>(std::llround(quotient))));
  }
  if (isDoubleType(type)) {
    const double amount = total ? dtRunningSums.at(i) : dRunningSums.at(i);
    return Utilitaires::FormatMontantSansZero(sum ? amount : amount / static_cast<double>(count));
  }
  if (isIntegerType(type)) {
    const qint64 amount = total ? itRunningSums.at(i) : iRunningSums.at(i);
    // The sum stays an integer. An average goes through double and shows at most six significant
    // digits: 7 over 2 gives "3.5", 10 over 3 gives "3.33333".
    return sum ? QString::number(amount) : QString::number(static_cast<double>(amount) / static_cast<double>(count));
  }
  return QString();
}

// Adds the aggregate row and an empty row beneath it. The loop goes by the codes as given, not the
// padded list, so columns past the end of aggregateColumns get neither text nor border.
void CommonListBox::PopulateListboxRupture(const QString& breakText) {
  AddRow();
  const qint64 row = LastIndex();
  const QStringList codes = codeList(aggregateColumns);
  for (qint64 i = 0; i < codes.size() && i < mShownColumns; ++i) {
    if (caggrs.at(i).isEmpty()) {
      // The last argument tells the holder which row it is asked about: true for a break row,
      // false for the grand total.
      const QString text = holder().TextForRupture(*this, i, breakText, true);
      if (!text.isEmpty()) setCell(row, i, text);
      continue;
    }
    setCellBorderTop(row, i, GridCodes::BorderThickSolid);
    setCell(row, i, aggregateText(i, false));
    // Cleared only after the text is made, and just for the group; the grand sums run on.
    cRunningSums[i] = Currency();
    dRunningSums[i] = 0.0;
    iRunningSums[i] = 0;
  }
  // Cleared after the loop, since several columns may still need the count for CNT or AVG.
  iCount = 0;
  AddRow();
}

// Fills its row as a break row does, but from the grand sums and with the last group's keys as the
// text. It clears nothing and adds no empty row after itself.
void CommonListBox::PopulateListboxGrandTotal() {
  AddRow();
  const qint64 row = LastIndex();
  const QStringList codes = codeList(aggregateColumns);
  const QString breakText = coldruptValues.join(QLatin1Char(','));
  for (qint64 i = 0; i < codes.size() && i < mShownColumns; ++i) {
    if (caggrs.at(i).isEmpty()) {
      const QString text = holder().TextForRupture(*this, i, breakText, false);
      if (!text.isEmpty()) setCell(row, i, text);
      continue;
    }
    setCellBorderTop(row, i, GridCodes::BorderThickSolid);
    setCell(row, i, aggregateText(i, true));
  }
}

// ------------------------------------------------------------ widths

namespace {

// The room a cell's shown text takes, with one set of metrics per style
// (bold, italic and underline make eight).
class CellMeasure {
public:
  explicit CellMeasure(const QFont& font) : mFont(font) {}
  // Headings are measured in the plain style, with 10 pixels added as room around the text.
  qint64 heading(const QString& text) { return metrics(false, false, false).horizontalAdvance(text) + 10; }
  // Measures just the part of the text the cell shows. The cap of 1000 applies before the margin,
  // so one long text asks for 1010 at most.
  qint64 cell(const GridCellProps& p, const QString& text) {
    return std::min<qint64>(
               metrics(p.bold, p.italic, p.underline).horizontalAdvance(GridDecisions::shownCellLine(text)), 1000) +
           10;
  }

private:
  const QFontMetrics& metrics(bool bold, bool italic, bool underline) {
    // Each style has its own bit: bold with underline gives 1 + 4 = 5. Metrics are built at the
    // first use of a style and then kept, so measuring many cells does not create fonts again.
    const int key = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0);
    if (!mMetrics[key]) {
      QFont f = mFont;
      f.setBold(bold);
      f.setItalic(italic);
      f.setUnderline(underline);
      mMetrics[key].emplace(f);
    }
    return *mMetrics[key];
  }
  QFont mFont;
  std::array<std::optional<QFontMetrics>, 8> mMetrics;
};

}  // namespace

// Writes a fixed number for each column, so shares and percentages in the earlier width list are
// replaced. Every cell is measured, so the cost grows with rows times columns.
void CommonListBox::AutoSizeColumns() {
  const qint64 columns = ColumnCount();
  std::vector<qint64> widths(columns, 0);
  CellMeasure measure(font());
  for (qint64 c = 0; c < columns; ++c) {
    // The heading counts even when headings are hidden.
    widths[c] = std::max<qint64>(widths[c], measure.heading(Heading(c)));
    for (qint64 row = 0; row < RowCount(); ++row)
      widths[c] = std::max(widths[c], measure.cell(mModel->props(row, c), Cell(row, c)));
  }
  QStringList entries;
  for (qint64 w : widths) entries.append(QString::number(w));
  setColumnWidths(entries.join(QLatin1Char(',')));
}

// Widens columns for a range of rows, leaving the others unmeasured, and makes no column narrower.
// The range is clamped to the rows there are; an empty one changes nothing.
void CommonListBox::WidenColumnsToRows(qint64 first, qint64 last, qint64 maxWidth) {
  const qint64 columns = ColumnCount();
  first = std::max<qint64>(first, 0);
  last = std::min(last, RowCount() - 1);
  if (columns == 0 || first > last) return;
  QStringList entries = ColumnWidths().split(QLatin1Char(','));
  CellMeasure measure(font());
  bool widened = false;
  for (qint64 c = 0; c < columns && c < entries.size(); ++c) {
    bool fixed = false;
    const qint64 width = entries.at(c).trimmed().toLongLong(&fixed);
    if (!fixed || width >= maxWidth) continue;  // a share or a percentage follows the grid, not its cells
    qint64 needed = width;
    // Stops as soon as the limit is reached. With width 80 and a limit of 200, cells needing 120
    // and then 230 end the loop, and 200 is stored.
    for (qint64 row = first; row <= last && needed < maxWidth; ++row)
      needed = std::max(needed, measure.cell(mModel->props(row, c), Cell(row, c)));
    if (needed <= width) continue;
    entries[c] = QString::number(std::min(needed, maxWidth));
    widened = true;
  }
  // The widths are set again only if a column grew, so a call that finds enough room leaves them
  // alone.
  if (widened) setColumnWidths(entries.join(QLatin1Char(',')));
}

// A width of 1 or more from the holder wins over the list and is asked for before the range check.
// A totalWidth of -1 means the current width of the widget.
qint64 CommonListBox::WidthOfColumn(qint64 column, qint64 totalWidth) {
  const QStringList entries = ColumnWidths().split(QLatin1Char(','));
  if (totalWidth == -1) totalWidth = width();
  const qint64 printWidth = holder().ColumnPrintWidth(*this, column);
  if (printWidth >= 1) return printWidth;
  if (column < 0 || column >= entries.size())
    throw OutOfBoundsException(QStringLiteral("CommonListBox.WidthOfColumn"), QString::number(column));
  bool numeric = false;
  const double own = entries.at(column).toDouble(&numeric);
  // A fixed width is cut to whole units: "80.5" gives 80.
  if (numeric) return static_cast<qint64>(own);
  // Shares of what the fixed widths leave.
  qint64 sum = 0;
  // An entry that is not a plain number counts as one share, unless the holder gives that column a
  // width. With a total of 600, two fixed widths of 100 and 50 and two shares, each share gets
  // (600 - 150) / 2 = 225.
  qint64 shares = 0;
  for (qint64 i = 0; i < entries.size(); ++i) {
    const qint64 held = holder().ColumnPrintWidth(*this, i);
    bool isNumber = held >= 1;
    double value = static_cast<double>(held);
    if (!isNumber) value = entries.at(i).toDouble(&isNumber);
    if (isNumber)
      sum = static_cast<qint64>(static_cast<double>(sum) + value);
    else
      ++shares;
  }
  return shares == 0 ? 0 : static_cast<qint64>(static_cast<double>(totalWidth - sum) / static_cast<double>(shares));
}

// ------------------------------------------------------------ encodings

void CommonListBox::ConvertEncodingsForMySQL(qint64 column) {
  // Plain ASCII text comes through unchanged, since both encodings give it the same bytes; an é,
  // two bytes in UTF-8, comes out as two characters.
  if (column < 0 || column >= ColumnCount()) return;
  // The cell's bytes are read again as Windows ANSI: text that a MySQL
  // server sent as Latin-1 but was taken for UTF-8 comes out right (and
  // text that was right comes out wrong: the repair is not idempotent).
  for (qint64 row = 0; row < RowCount(); ++row)
    setCell(row, column, platform::TextCodec::decode(Cell(row, column).toUtf8(), "CP1252"));
}
