// Fuzz target: tabular text pasted into a grid (Paste Array), and the same
// cells written out again as a CSV export. Pasted text comes from any
// program: spreadsheets (Tab and CR LF), old Mac programs (CR), others (LF).
//
// Invariants, for any input text:
//  - the pasted lines and cells put back together with the line end the
//    paste chose and Tabs give the text again (less one trailing line end);
//    no cell holds a Tab or that line end;
//  - a grid holding those cells (the first line as headings) exports a CSV
//    file that an RFC 4180 reader reads back as the same headings and cells.
#include "support/FuzzSupport.h"

#include "grid/CommonListBox.h"

#include <QFile>

namespace {

constexpr qsizetype kMaxColumns = 40;
constexpr qsizetype kMaxRows = 200;

QString lineEndOf(const QString& text) {
  if (text.contains(QLatin1String("\r\n"))) return QStringLiteral("\r\n");
  return text.contains(u'\r') ? QStringLiteral("\r") : QStringLiteral("\n");
}

void checkSplit(const QString& text, const std::vector<QStringList>& table) {
  const QString end = lineEndOf(text);
  QStringList lines;
  for (const QStringList& cells : table) {
    for (const QString& cell : cells)
      FUZZ_CHECK(!cell.contains(u'\t') && !cell.contains(end),
                 QStringLiteral("cell %1 of %2").arg(fuzz::shown(cell), fuzz::shown(text)));
    lines << cells.join(u'\t');
  }
  const QString joined = lines.join(end);
  FUZZ_CHECK(joined == text || joined + end == text,
             QStringLiteral("%1 pasted as %2").arg(fuzz::shown(text), fuzz::shown(joined)));
}

// RFC 4180 records: "," between fields, CR LF between records, a field in
// double quotes may hold anything with its quotes doubled.
std::optional<std::vector<QStringList>> readCsv(const QString& csv) {
  std::vector<QStringList> records;
  QStringList fields;
  QString field;
  qsizetype i = 0;
  while (i < csv.size()) {
    if (csv.at(i) == u'"' && field.isEmpty()) {
      for (++i;; ++i) {
        if (i >= csv.size()) return std::nullopt;
        if (csv.at(i) == u'"') {
          if (i + 1 < csv.size() && csv.at(i + 1) == u'"') {
            field += u'"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        field += csv.at(i);
      }
      if (i < csv.size() && csv.at(i) != u',' && csv.at(i) != u'\r') return std::nullopt;
      continue;
    }
    if (csv.at(i) == u',') {
      fields << field;
      field.clear();
      ++i;
    } else if (csv.mid(i, 2) == QLatin1String("\r\n")) {
      fields << field;
      field.clear();
      records.push_back(fields);
      fields.clear();
      i += 2;
    } else {
      field += csv.at(i++);
    }
  }
  if (!field.isEmpty() || !fields.isEmpty()) return std::nullopt;  // the last record lacks its CR LF
  return records;
}

CommonListBox& grid() {
  static CommonListBox* box = new CommonListBox;
  return *box;
}

void checkExport(const QString& text, const std::vector<QStringList>& table) {
  qsizetype columns = 1;
  for (const QStringList& cells : table) columns = std::max(columns, cells.size());
  if (columns > kMaxColumns || qsizetype(table.size()) > kMaxRows) return;

  std::vector<QStringList> expected;
  for (QStringList cells : table) {
    while (cells.size() < columns) cells << QString();
    expected.push_back(cells);
  }
  CommonListBox& box = grid();
  box.DeleteAllRows();
  box.setColumnCount(columns);
  box.setHeadings(expected.front());
  for (size_t r = 1; r < expected.size(); ++r) box.AddRow(expected[r]);

  const QString path = fuzz::workFolder() + QStringLiteral("/export.csv");
  QFile::remove(path);
  box.ExportFile(path, ExportTypeCSV, QStringLiteral("\r\n"), false, false);
  QFile file(path);
  FUZZ_CHECK(file.open(QIODevice::ReadOnly), QStringLiteral("no export of %1").arg(fuzz::shown(text)));
  const QString csv = QString::fromUtf8(file.readAll());
  const std::optional<std::vector<QStringList>> read = readCsv(csv);
  FUZZ_CHECK(read && *read == expected,
             QStringLiteral("the cells of %1 exported as %2").arg(fuzz::shown(text), fuzz::shown(csv)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Widgets);
  grid();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzz::text(data, size);
  const std::vector<QStringList> table = CommonListBox::splitPastedText(text);
  checkSplit(text, table);
  checkExport(text, table);
  return 0;
}
