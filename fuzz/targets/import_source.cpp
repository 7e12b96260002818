// Fuzz target: the exploration of an import file. An import file is any
// file a user picks: any bytes, any encoding, any line ends.
//
// The first input byte picks the size of the blocks the file is read in
// (1 to 64 bytes, so that characters and two-character separators are cut
// across blocks); the rest is the file.
//
// Invariants:
//  - the survey always reads the file whole in the encoding it names:
//    a byte the first guess cannot read makes it guess again, never fail;
//  - the records cut from the decoded text, joined again with the record
//    separator, give back the decoded text, whatever the block size;
//  - the table "source" holds one row per non-empty record, in order, and
//    each row's fields joined again with the field separator give back its
//    record (the number of fields is the largest over all records, so no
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const qint64 blockSize = 1 + (data[0] & 63);
  const QByteArray file = fuzz::bytes(data + 1, size - 1);
  const QString path = QDir(fuzz::workFolder()).filePath(QStringLiteral("import.txt"));
  {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    out.write(file);
  }

  const FileSurvey survey = surveyFile(path);
  FUZZ_CHECK(survey.status.ok(), fuzz::shown(file) + QStringLiteral(": ") + survey.status.reason);
  const Separators separators = guessSeparators(survey.counts);

  QByteArray text;
  QList<QByteArray> records;
  RecordCutter cutter(separators.recordBytes());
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
  cutter.finish(take);
  FUZZ_CHECK(records.join(separators.recordBytes()) == text, fuzz::shown(text));
  FUZZ_CHECK(!text.isEmpty() || records.isEmpty(), fuzz::shown(file));

  const RecordTally tally = tallyRecords(path, survey.encoding, separators);
  const QByteArray fieldSeparator = separators.fieldBytes();
  qint64 widest = 1;
  for (const QByteArray& record : records)
    widest = std::max(widest, fieldCount(record.constData(), record.size(), fieldSeparator));
  FUZZ_CHECK(tally.records == records.size() && tally.fields == widest, fuzz::shown(text));
  const std::optional<qint64> counted = recordCount(survey.counts, separators);
  FUZZ_CHECK(!counted || *counted == records.size(), fuzz::shown(text));

  std::shared_ptr<SQLiteDatabase> database = SQLiteDatabase::create(QStringLiteral(":memory:"));
  FUZZ_CHECK(database->Connect(), database->ErrorMessage());
  const Exploration explored = exploreIntoSource(path, survey.encoding, separators, tally.records, *database,
                                                 [](qint64) { return true; });
  FUZZ_CHECK(explored.status.ok() && explored.databaseError.isEmpty(), explored.databaseError);
  FUZZ_CHECK(explored.records == tally.records && explored.fields == widest, fuzz::shown(text));
  const RecordSetPtr rows = database->SQLSelect(QStringLiteral("select * from source order by id"));
  FUZZ_CHECK(rows != nullptr, database->ErrorMessage());
  qint64 id = 0;
  for (const QByteArray& record : records) {
    if (record.isEmpty()) continue;
    ++id;
    FUZZ_CHECK(!rows->IsEOF(), fuzz::shown(record));
    FUZZ_CHECK(rows->IdxField(1).StringValue().toLongLong() == id, fuzz::shown(record));
    QList<QByteArray> fields;
    for (int c = 2; c <= rows->FieldCount() && !rows->IdxField(c).IsNull(); ++c)
      fields << rows->IdxField(c).StringValue().toUtf8();
    FUZZ_CHECK(fields.join(fieldSeparator) == record,
               fuzz::shown(record) + QStringLiteral(" <> ") + fuzz::shown(fields.join(fieldSeparator)));
    rows->MoveNext();
  }
  FUZZ_CHECK(rows->IsEOF() && explored.inserted == id, fuzz::shown(text));
  return 0;
}
