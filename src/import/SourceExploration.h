// The exploration of an import file, without widgets: the guess of its
// encoding and of its two separators, the cut into records and fields, and
// the in-memory table "source" that the import window walks and the import
// run reads.
//
// A file of any size is read in blocks and decoded block by block (a
// character cut at a block's end is finished by the next one), so that no
// copy of the whole file is ever held: the only thing that grows with the
// file is the table. Every pass works on the decoded UTF-8 text, so a
// UTF-16 or UTF-32 file splits exactly as the same text in UTF-8 would.
// The separators are ASCII characters, which never occur inside a
// multi-byte UTF-8 sequence: cutting the bytes is cutting the characters.
//
// There is no quoting: a field ends at the next field separator whatever
// surrounds it, and values are kept exactly as cut.
#pragma once

#include "util/Encodings.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class SQLiteDatabase;

namespace qrximport {

// The two separators: the field separator's character code, the record
// separator's code as guessed or preset, and the text that really cuts the
// records (one or two characters, empty meaning CR). A preset may keep code
// 13 while cutting at CR LF.
struct Separators {
  qint64 field = 9;
  qint64 record = 13;
  QString recordText;

  QByteArray fieldBytes() const;   // the field separator in UTF-8
  QByteArray recordBytes() const;  // the record separator text in UTF-8 (CR when empty)
  friend bool operator==(const Separators&, const Separators&) = default;
};

// What the separator guess counts in a text: each control character below
// 30, the commas and semicolons, and each pair of two different control
// characters side by side (for a two-character record separator). Fed
// block by block; a pair across two blocks is counted.
class SeparatorCounts {
public:
  static constexpr int kControls = 30;
  void add(const char* utf8, qsizetype size);
  void add(const QByteArray& utf8) { add(utf8.constData(), utf8.size()); }

  qint64 control(int code) const { return mControl[size_t(code)]; }
  qint64 commas() const { return mCommas; }
  qint64 semicolons() const { return mSemicolons; }
  // How many times the text holds a followed by b (a != b).
  qint64 pair(int a, int b) const { return mPairs[size_t(a)][size_t(b)]; }

private:
  std::array<qint64, kControls> mControl{};
  std::array<std::array<qint64, kControls>, kControls> mPairs{};
  qint64 mCommas = 0;
  qint64 mSemicolons = 0;
  int mLast = -1;  // the previous character when it was a control below 30
};

// The separators a file's counts suggest: the most frequent control
// character (the lowest on a tie) cuts the fields unless commas, or more
// semicolons than commas, outnumber it; the most frequent other control
// character cuts the records, paired with a third one as frequent as it
// in the order that occurs.
Separators guessSeparators(const SeparatorCounts& counts);
Separators guessSeparators(const QByteArray& utf8);

// The items of the separator popup: 0 to 5 the presets, 6 "Manual…".
constexpr int kManualPresetItem = 6;
// The separators of a preset item; none for any other position. "Manual…"
// gives 0, 0 and an empty record text.
std::optional<Separators> presetSeparators(int item);
// The item that shows these separators; -1 when none does.
int presetItemFor(const Separators& separators);

// The name of an encoding in the window's label; `unknown` for one the
// label table lacks, or none.
QString encodingLabel(const Utilitaires::TextEncoding& encoding, const QString& unknown);
// A count and its word, the word bringing its own leading space: "3  Fields".
QString countLabel(qint64 count, const QString& word);

// The CREATE TABLE statement of "source" for N fields.
QString createSourceStatement(qint64 fields);

// ---------------------------------------------------------------- reading

// How a read ended.
struct ReadStatus {
  enum Code { Done, CannotRead, CannotDecode, Stopped } code = Done;
  QString reason;  // for CannotRead and CannotDecode
  bool ok() const { return code == Done; }
};

// Reads the file in blocks and hands each piece of its text, decoded from
// the encoding to UTF-8, to the reader (false stops). A leading byte-order
// mark is not part of the text; plain UTF-16 and UTF-32 follow their mark.
// The decoding is strict: a byte the encoding cannot read ends the read
// with CannotDecode, nothing is replaced. No encoding: the bytes as
// Latin-1.
using TextReader = std::function<bool(const char* utf8, qsizetype size)>;
ReadStatus readDecoded(const QString& path, const Utilitaires::TextEncoding& encoding, const TextReader& read,
                       qint64 blockSize = 1 << 20);

// Cuts a text fed in pieces into records at a separator of one or more
// bytes. A separator at the very end leaves a last, empty record; an empty
// text has no record at all.
class RecordCutter {
public:
  using RecordReader = std::function<bool(const char* utf8, qsizetype size)>;  // false stops
  explicit RecordCutter(const QByteArray& separator) : mSeparator(separator) {}
  // False once the reader said stop.
  bool feed(const char* utf8, qsizetype size, const RecordReader& onRecord);
  bool finish(const RecordReader& onRecord);

private:
  QByteArray mSeparator;
  QByteArray mPending;  // the record begun in an earlier piece
  bool mAnyText = false;
};

// The number of fields of a record cut at the separator (1 without one).
qint64 fieldCount(const char* utf8, qsizetype size, const QByteArray& separator);

// ------------------------------------------------------------- the passes

// The encoding and separators of a file: the encoding guessed on its first
// 10000 bytes, then checked over the whole file in the pass that counts
// the separators. A file that encoding cannot read whole is guessed again
// on all its bytes (streamed, nothing kept), and when even that encoding
// cannot read it, it is read as ISO-8859-1, which reads every byte: no
// byte becomes U+FFFD.
struct FileSurvey {
  ReadStatus status;
  Utilitaires::TextEncoding encoding;  // the encoding the counts were read in
  SeparatorCounts counts;
};
FileSurvey surveyFile(const QString& path);

// The records of a file and the largest field count among them (at least
// 1): every record, so that no field is ever dropped.
struct RecordTally {
  ReadStatus status;
  qint64 records = 0;
  qint64 fields = 1;
};
RecordTally tallyRecords(const QString& path, const Utilitaires::TextEncoding& encoding, const Separators& separators);

// Fills the table "source" of the database (created here for N fields) with
// the first `limit` records of the file, one row per non-empty record, the
// pieces of the record in field1 to fieldN (NULL where the record has fewer
// pieces). After each record, step(i) is told its number and answers false
// to stop: the rows inserted so far stay. The rows are committed every
// 1000 records.
struct Exploration {
  ReadStatus status;
  qint64 explored = 0;  // records taken, empty ones included
  qint64 inserted = 0;  // rows of "source"
  QString databaseError;
};
Exploration exploreIntoSource(const QString& path, const Utilitaires::TextEncoding& encoding,
                              const Separators& separators, qint64 fields, qint64 limit, SQLiteDatabase& database,
                              const std::function<bool(qint64)>& step);

}  // namespace qrximport
