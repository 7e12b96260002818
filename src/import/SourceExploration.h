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
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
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

  qint64 bytes() const { return mBytes; }  // of the text counted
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
  qint64 mBytes = 0;
  int mLast = -1;  // the previous character when it was a control below 30
};

// The separators a file's counts suggest: the most frequent control
// character (the lowest on a tie) cuts the fields unless commas, or more
// semicolons than commas, outnumber it; the most frequent other control
// character cuts the records, paired with a third one as frequent as it
// in the order that occurs. A file without a comma, a semicolon or a
// control character other than CR and LF is one column: Tab (which it
// does not hold) parts the fields and its line end the records, CR when
// it has none.
Separators guessSeparators(const SeparatorCounts& counts);
Separators guessSeparators(const QByteArray& utf8);

// The number of records the text the counts were made of gives when cut
// at the separators' record text (see RecordCutter); none when the counts
// cannot tell, the record text not being one control character below 30
// or two different ones.
std::optional<qint64> recordCount(const SeparatorCounts& counts, const Separators& separators);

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

// The first occurrence of the separator in [from, end), or end.
const char* findSeparator(const char* from, const char* end, const QByteArray& separator);

// Cuts a text fed in pieces into records at a separator of one or more
// bytes. A separator at the very end leaves a last, empty record; an empty
// text has no record at all. The reader is called as
// onRecord(const char* utf8, qsizetype size) and answers false to stop; a
// record lying whole in a piece is handed in place, without a copy.
class RecordCutter {
public:
  explicit RecordCutter(const QByteArray& separator) : mSeparator(separator) {}
  // False once the reader said stop.
  template <class OnRecord>
  bool feed(const char* utf8, qsizetype size, OnRecord&& onRecord);
  template <class OnRecord>
  bool finish(OnRecord&& onRecord);

private:
  // The record begun in an earlier piece, finished by this one: false when
  // the reader said stop; *from is moved past what was taken.
  template <class OnRecord>
  bool finishPending(const char*& from, const char* end, OnRecord& onRecord);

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
  QString path;
  qint64 size = -1;  // the file's size and time of change when surveyed
  QDateTime modified;
  // Whether the counts are still those of the file's text in the encoding:
  // a survey that read the file whole, which has not changed since.
  bool describes(const QString& path, const Utilitaires::TextEncoding& encoding) const;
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

// Fills the table "source" of the database, created here, with the first
// `limit` records of the file in one reading of it: one row per non-empty
// record, the pieces of the record in field1 to fieldN, NULL where the
// record has fewer pieces. N is the largest field count over every record
// of the file, those after the limit included: the table is created for
// the widest record of the first block read and given the columns a wider
// record brings when it comes. After each record taken, step(i) is told
// its number and answers false to stop: the rows inserted so far stay, and
// the file is read no further. The rows are committed every 1000 records.
struct Exploration {
  ReadStatus status;
  qint64 records = 0;   // records read: all of the file's unless stopped
  qint64 explored = 0;  // records taken, empty ones included
  qint64 inserted = 0;  // rows of "source"
  qint64 fields = 0;    // N, once the table exists
  QString databaseError;
};
Exploration exploreIntoSource(const QString& path, const Utilitaires::TextEncoding& encoding,
                              const Separators& separators, qint64 limit, SQLiteDatabase& database,
                              const std::function<bool(qint64)>& step);

// ------------------------------------------------------- RecordCutter's body

template <class OnRecord>
bool RecordCutter::feed(const char* utf8, qsizetype size, OnRecord&& onRecord) {
  if (size <= 0) return true;
  mAnyText = true;
  const char* end = utf8 + size;
  const char* from = utf8;
  if (!mPending.isEmpty() && !finishPending(from, end, onRecord)) return false;
  if (!mPending.isEmpty()) return true;  // the whole piece went into it
  while (true) {
    const char* hit = findSeparator(from, end, mSeparator);
    if (hit == end) {
      mPending.append(from, qsizetype(end - from));
      return true;
    }
    if (!onRecord(from, qsizetype(hit - from))) return false;
    from = hit + mSeparator.size();
  }
}

template <class OnRecord>
bool RecordCutter::finishPending(const char*& from, const char* end, OnRecord& onRecord) {
  const qsizetype size = qsizetype(end - from);
  // A separator may straddle the two pieces.
  const qsizetype sepSize = mSeparator.size();
  for (qsizetype split = std::min(sepSize - 1, mPending.size()); split >= 1; --split) {
    if (size < sepSize - split) continue;
    if (mPending.endsWith(mSeparator.left(split)) &&
        std::memcmp(from, mSeparator.constData() + split, size_t(sepSize - split)) == 0) {
      mPending.chop(split);
      const bool go = onRecord(mPending.constData(), mPending.size());
      mPending.clear();
      from += sepSize - split;
      return go;
    }
  }
  const char* hit = findSeparator(from, end, mSeparator);
  mPending.append(from, qsizetype(hit - from));
  if (hit == end) {
    from = end;
    return true;
  }
  const bool go = onRecord(mPending.constData(), mPending.size());
  mPending.clear();
  from = hit + mSeparator.size();
  return go;
}

template <class OnRecord>
bool RecordCutter::finish(OnRecord&& onRecord) {
  if (!mAnyText) return true;
  const bool go = onRecord(mPending.constData(), mPending.size());
  mPending.clear();
  return go;
}

}  // namespace qrximport
