// Fuzz target: .search and .sort files (the find and sort dialogs' saved
// rows). A model file comes from disk, from another user or another
// version: UTF-8 text, line 1 a table text, line 2 a row count, then one
// tab-separated line per row, with LF, CR or CR LF line ends.
//
// Invariants, for any bytes, read as rows of 4 cells (.search) and of 2
// (.sort):
//  - bytes that are not UTF-8 are refused as no text, and nothing else is;
//  - a count (line 2, decimal digits only) beyond the cap is refused as
//    too many rows; a file read holds such a count and exactly that many
//    rows, each with exactly the cells asked, none holding a tab or a line
//    end; any other text is refused as no model, never read as one;
//  - what was read, written and read again gives the same table text (its
//    tabs made blanks) and the same rows, and writing that a second time
//    gives the same bytes;
//  - the same holds for the sort dialog's form of 2 cells, whose row lines
//    end with a tab (it writes a third, empty cell).
#include "support/FuzzSupport.h"

#include "search/SearchFiles.h"

#include <optional>

namespace {

using qrxsearch::ModelFileStatus;

// Line 2 as a count of decimal digits, as the reader takes it; none for
// any other text.
std::optional<double> announced(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  const QString line = text.split(u'\n').value(1).trimmed();
  if (line.isEmpty() || line.size() > 18) return std::nullopt;
  for (const QChar c : line)
    if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
  return line.toDouble();
}

bool holdsLineBreak(const QString& text, bool tabsToo) {
  return text.contains(u'\n') || text.contains(u'\r') || (tabsToo && text.contains(u'\t'));
}

void check(const QByteArray& bytes, int cells) {
  const qrxsearch::ModelFileReading reading = qrxsearch::readModelFile(bytes, cells);
  const bool text = fuzz::isUtf8(bytes);
  FUZZ_CHECK(
      (reading.status == ModelFileStatus::NotText) == !text,
      QStringLiteral("UTF-8 %1, refused as no text %2").arg(text).arg(reading.status == ModelFileStatus::NotText));
  if (!text) return;
  const std::optional<double> count = announced(bytes);
  const bool beyondCap = count && *count > double(qrxsearch::kMaxModelFileRows);
  FUZZ_CHECK((reading.status == ModelFileStatus::TooManyRows) == beyondCap,
             QStringLiteral("count %1, refused as too many %2")
                 .arg(count.value_or(-1))
                 .arg(reading.status == ModelFileStatus::TooManyRows));
  FUZZ_CHECK(count || reading.status == ModelFileStatus::NotAModel,
             QStringLiteral("no count, yet not refused as no model"));
  if (reading.status != ModelFileStatus::Read) return;
  const qrxsearch::ModelFile& file = reading.file;
  FUZZ_CHECK(qint64(file.rows.size()) == qint64(*count),
             QStringLiteral("count %1, %2 rows").arg(*count).arg(file.rows.size()));
  FUZZ_CHECK(!holdsLineBreak(file.table, false), QStringLiteral("table %1").arg(fuzz::shown(file.table)));
  for (const QStringList& row : file.rows) {
    FUZZ_CHECK(row.size() == cells, QStringLiteral("a row of %1 cells").arg(row.size()));
    for (const QString& cell : row)
      FUZZ_CHECK(!holdsLineBreak(cell, true), QStringLiteral("cell %1").arg(fuzz::shown(cell)));
  }

  const QByteArray written = qrxsearch::writeModelFile(file);
  const qrxsearch::ModelFileReading again = qrxsearch::readModelFile(written, cells);
  QString flatTable = file.table;
  flatTable.replace(u'\t', u' ');
  FUZZ_CHECK(again.status == ModelFileStatus::Read && again.file.table == flatTable && again.file.rows == file.rows,
             QStringLiteral("written %1 reads back otherwise").arg(fuzz::shown(written.left(200))));
  FUZZ_CHECK(qrxsearch::writeModelFile(again.file) == written,
             QStringLiteral("a second save of %1 differs").arg(fuzz::shown(written.left(200))));
  if (cells != 2) return;

  qrxsearch::ModelFile sorted = file;
  for (QStringList& row : sorted.rows) row << QString();
  const QByteArray sortBytes = qrxsearch::writeModelFile(sorted);
  const qrxsearch::ModelFileReading sortAgain = qrxsearch::readModelFile(sortBytes, cells);
  FUZZ_CHECK(sortAgain.status == ModelFileStatus::Read && sortAgain.file.rows == file.rows,
             QStringLiteral("sort rows %1 read back otherwise").arg(fuzz::shown(sortBytes.left(200))));
  qrxsearch::ModelFile sortedAgain = sortAgain.file;
  for (QStringList& row : sortedAgain.rows) row << QString();
  FUZZ_CHECK(qrxsearch::writeModelFile(sortedAgain) == sortBytes,
             QStringLiteral("a second save of sort rows %1 differs").arg(fuzz::shown(sortBytes.left(200))));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  check(bytes, 4);
  check(bytes, 2);
  return 0;
}
