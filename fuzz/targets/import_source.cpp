// Fuzz target: the exploration of an import file. An import file is any
// file a user picks: any bytes, any encoding, any line ends, quotes where
// a spreadsheet put them or not.
//
// The first input byte picks the size of the blocks the file is read in
// (its low six bits: 1 to 64 bytes, so that characters and two-character
// separators are cut across blocks) and the separators (its two high bits:
// those guessed, or "," with the guessed record separator, ";" with CR LF,
// "," with LF, so that quoted reading is met whatever the guess); the rest
// is the file.
//
// Invariants:
//  - the survey always reads the file whole in the encoding it names:
//    a byte the first guess cannot read makes it guess again, never fail;
//    only a text holding a NUL is refused (NotText), and then by every
//    pass, the tally's too; any text read holds none;
//  - the records cut from the decoded text, joined again with the record
//    separator, give back the decoded text, whatever the block size (a
//    quoted record separator stays inside its record);
//  - the table "source" holds one row per non-empty record, in order; with
//    an unquoted field separator each row's fields joined again with it give
//    back its record; with a quoted one the rows are those a reader taking
//    one character at a time makes of the whole text (quotes that open a
//    field, doubled quotes, separators and line ends inside quotes), and
//    those values written again as the exports quote them read back the
//    same (the number of fields is the largest over all records, so no
//    field is dropped);
//  - the record and field counts of the tally, of the exploration and,
//    when they tell, of the survey's counts are those of the cut.
#include "support/FuzzSupport.h"

#include "db/engine/SQLiteDatabase.h"
#include "import/SourceExploration.h"

#include <QDir>
#include <QFile>

using namespace qrximport;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

namespace {

using Record = QList<QByteArray>;  // its fields' values

// A record as the character-at-a-time reader makes it: its text as cut
// (empty records insert no row) and its values.
struct ReadRecord {
  QByteArray raw;
  Record fields;
};

// Reads the whole text one character at a time, as RFC 4180 describes the
// quoted fields, with the exploration's leniency: a quote that opens no
// field is a character, what follows a closing quote is kept, a quote
// never closed runs to the end.
std::vector<ReadRecord> readByCharacters(const QByteArray& text, char field, const QByteArray& record) {
  std::vector<ReadRecord> records;
  if (text.isEmpty()) return records;
  enum { Start, Plain, Quoted, Closed } state = Start;
  ReadRecord current;
  QByteArray value;
  qsizetype rawFrom = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text.at(i);
    if (state == Quoted) {
      if (c != '"') {
        value += c;
      } else if (i + 1 < text.size() && text.at(i + 1) == '"') {
        value += '"';
        ++i;
      } else {
        state = Closed;
      }
      continue;
    }
    if (QByteArrayView(text).sliced(i).startsWith(record)) {
      current.fields << value;
      current.raw = text.mid(rawFrom, i - rawFrom);
      records.push_back(current);
      current = {};
      value.clear();
      i += record.size() - 1;
      rawFrom = i + 1;
      state = Start;
    } else if (c == field) {
      current.fields << value;
      value.clear();
      state = Start;
    } else if (state == Start && c == '"') {
      state = Quoted;
    } else {
      value += c;
      state = state == Closed ? Closed : Plain;
    }
  }
  // A record separator at the very end ends the last record and starts none.
  if (rawFrom == text.size() && !records.empty()) return records;
  current.fields << value;
  current.raw = text.mid(rawFrom);
  records.push_back(current);
  return records;
}

// The records written as the exports write a semicolon file: a value that
// needs it quoted, the others as they are, the record separator after
// each record.
QByteArray writeQuoted(const std::vector<Record>& records, char field, const QByteArray& record) {
  std::string out;
  for (const Record& fields : records) {
    for (qsizetype k = 0; k < fields.size(); ++k) {
      if (k > 0) out += field;
      if (SeparatedValues::needsQuotes(fields.at(k), field))
        SeparatedValues::appendQuoted(out, fields.at(k));
      else
        out.append(fields.at(k).constData(), size_t(fields.at(k).size()));
    }
    out.append(record.constData(), size_t(record.size()));
  }
  return QByteArray::fromStdString(out);
}

// The text cut by the exploration's own cutters.
std::vector<Record> readByCutters(const QByteArray& text, const Separators& separators, qsizetype piece) {
  std::vector<Record> records;
  RecordCutter cutter(separators);
  FieldCutter fields(separators);
  const auto take = [&](const char* utf8, qsizetype n) {
    Record values;
    fields.cut(utf8, n, [&](QByteArrayView value) { values << value.toByteArray(); });
    records.push_back(values);
    return true;
  };
  for (qsizetype at = 0; at < text.size(); at += piece)
    cutter.feed(text.constData() + at, std::min(piece, text.size() - at), take);
  cutter.finish(take);
  return records;
}

QString shownRecords(const std::vector<Record>& records) {
  QStringList lines;
  for (const Record& fields : records) {
    QStringList values;
    for (const QByteArray& value : fields) values << fuzz::shown(value);
    lines << values.join(QStringLiteral(" | "));
  }
  return lines.join(QStringLiteral(" / "));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const qint64 blockSize = 1 + (data[0] & 63);
  const int separatorChoice = data[0] >> 6;
  const QByteArray file = fuzz::bytes(data + 1, size - 1);
  const QString path = QDir(fuzz::workFolder()).filePath(QStringLiteral("import.txt"));
  {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    out.write(file);
  }

  const FileSurvey survey = surveyFile(path);
  if (survey.status.code == ReadStatus::NotText) {
    FUZZ_CHECK(file.contains('\0'), fuzz::shown(file));
    const RecordTally refused = tallyRecords(path, survey.encoding, guessSeparators(survey.counts));
    FUZZ_CHECK(refused.status.code == ReadStatus::NotText,
               fuzz::shown(file) + QStringLiteral(": ") + refused.status.reason);
    return 0;
  }
  FUZZ_CHECK(survey.status.ok(), fuzz::shown(file) + QStringLiteral(": ") + survey.status.reason);
  Separators separators = guessSeparators(survey.counts);
  if (separatorChoice == 1) separators.field = ',';
  if (separatorChoice == 2) separators = {';', 13, QStringLiteral("\r\n")};
  if (separatorChoice == 3) separators = {',', 10, QStringLiteral("\n")};

  QByteArray text;
  QList<QByteArray> records;
  RecordCutter cutter(separators);
  const auto take = [&](const char* utf8, qsizetype n) {
    records << QByteArray(utf8, n);
    return true;
  };
  const ReadStatus read = readDecoded(
      path, survey.encoding,
      [&](const char* utf8, qsizetype n) {
        text.append(utf8, n);
        return cutter.feed(utf8, n, take);
      },
      blockSize);
  FUZZ_CHECK(read.ok(), fuzz::shown(file) + QStringLiteral(": ") + read.reason);
  FUZZ_CHECK(!text.contains('\0'), fuzz::shown(file));
  cutter.finish(take);
  // A final record separator ends the last record and starts none (one
  // inside a quote never closed belongs to its value).
  const QByteArray recordEnd = separators.recordBytes();
  const QByteArray joined = records.join(recordEnd);
  FUZZ_CHECK(joined == text || (text.endsWith(recordEnd) && joined + recordEnd == text), fuzz::shown(text));
  FUZZ_CHECK(!text.isEmpty() || records.isEmpty(), fuzz::shown(file));

  // The values of each record: cut at the field separator, or read with
  // their quotes, then checked against the character-at-a-time reading.
  const QByteArray fieldSeparator = separators.fieldBytes();
  std::vector<Record> values;
  FieldCutter fieldCutter(separators);
  for (const QByteArray& record : records) {
    Record fields;
    fieldCutter.cut(record.constData(), record.size(), [&](QByteArrayView value) { fields << value.toByteArray(); });
    FUZZ_CHECK(fields.size() == fieldCutter.count(record.constData(), record.size()), fuzz::shown(record));
    if (!separators.quoted()) FUZZ_CHECK(fields.join(fieldSeparator) == record, fuzz::shown(record));
    values.push_back(fields);
  }
  if (separators.quoted()) {
    const char field = char(separators.field);
    const std::vector<ReadRecord> expected = readByCharacters(text, field, separators.recordBytes());
    FUZZ_CHECK(qsizetype(expected.size()) == records.size(), fuzz::shown(text));
    for (size_t r = 0; r < expected.size(); ++r) {
      FUZZ_CHECK(expected[r].raw == records[qsizetype(r)], fuzz::shown(records[qsizetype(r)]));
      FUZZ_CHECK(expected[r].fields == values[r], fuzz::shown(records[qsizetype(r)]) + QStringLiteral(" read as ") +
                                                      shownRecords({values[r]}) + QStringLiteral(", not ") +
                                                      shownRecords({expected[r].fields}));
    }
    // Written again as the exports quote, read back the same: with line
    // ends as record separators, which a quoted value may hold.
    const QByteArray recordText = separators.recordBytes();
    if (!values.empty() && (recordText == "\r" || recordText == "\n" || recordText == "\r\n")) {
      std::vector<Record> again = readByCutters(writeQuoted(values, field, recordText), separators, blockSize);
      // The separator after the last record starts no empty one.
      FUZZ_CHECK(again == values, shownRecords(values) + QStringLiteral(" came back as ") + shownRecords(again));
    }
  }

  const RecordTally tally = tallyRecords(path, survey.encoding, separators);
  qint64 widest = 1;
  for (const Record& fields : values) widest = std::max(widest, qint64(fields.size()));
  FUZZ_CHECK(tally.records == records.size() && tally.fields == widest, fuzz::shown(text));
  const std::optional<qint64> counted = recordCount(survey.counts, separators);
  FUZZ_CHECK(!counted || *counted == records.size(), fuzz::shown(text));
  // The bound the window measures its progress by: never below the records,
  // the count itself wherever the count is known.
  const std::optional<qint64> atMost = recordCountAtMost(survey.counts, separators);
  FUZZ_CHECK(!atMost || *atMost >= records.size(), fuzz::shown(text));
  FUZZ_CHECK(!counted || atMost == counted, fuzz::shown(text));

  std::shared_ptr<SQLiteDatabase> database = SQLiteDatabase::create(QStringLiteral(":memory:"));
  FUZZ_CHECK(database->Connect(), database->ErrorMessage());
  const Exploration explored = exploreIntoSource(path, survey.encoding, separators, tally.records, *database,
                                                 [](qint64) { return true; });
  FUZZ_CHECK(explored.status.ok() && explored.databaseError.isEmpty(), explored.databaseError);
  FUZZ_CHECK(explored.records == tally.records && explored.fields == widest, fuzz::shown(text));
  const RecordSetPtr rows = database->SQLSelect(QStringLiteral("select * from source order by id"));
  FUZZ_CHECK(rows != nullptr, database->ErrorMessage());
  // Each stored record is named by the line it starts on: in the file's
  // order, one name each.
  qint64 id = 0;
  qint64 lastLine = 0;
  for (size_t r = 0; r < values.size(); ++r) {
    const QByteArray& record = records[qsizetype(r)];
    if (record.isEmpty()) continue;
    ++id;
    FUZZ_CHECK(!rows->IsEOF(), fuzz::shown(record));
    const qint64 line = rows->IdxField(1).StringValue().toLongLong();
    FUZZ_CHECK(line > lastLine, fuzz::shown(record));
    lastLine = line;
    Record fields;
    for (int c = 2; c <= rows->FieldCount() && !rows->IdxField(c).IsNull(); ++c)
      fields << rows->IdxField(c).StringValue().toUtf8();
    FUZZ_CHECK(fields == values[r], fuzz::shown(record) + QStringLiteral(" stored as ") + shownRecords({fields}));
    rows->MoveNext();
  }
  FUZZ_CHECK(rows->IsEOF() && explored.inserted == id, fuzz::shown(text));
  return 0;
}
