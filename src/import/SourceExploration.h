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
// Comma- and semicolon-separated files are read as spreadsheets write them
// (RFC 4180, util/SeparatedValues.h): a quoted field may hold the
// separators and line ends, and its doubled quotes are one. Any other field
// separator (Tab above all) is not quoted: a field ends at the next field
// separator whatever surrounds it, and values are kept exactly as cut.
#pragma once

#include "platform/Localization.h"
#include "util/Encodings.h"
#include "util/SeparatedValues.h"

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
  // Whether fields are read with their quotes: "," and ";" files.
  bool quoted() const { return SeparatedValues::quotes(field); }
  friend bool operator==(const Separators&, const Separators&) = default;
};

// What the separator guess reads of a text: over all of it, each control
// character below 30, the commas, semicolons and double quotes, and each
// pair of two different control characters side by side (for a
// two-character record separator); and its opening lines, the first
// kHeadBytes of it. Fed block by block; a pair across two blocks is
// counted.
class SeparatorCounts {
public:
  static constexpr int kControls = 30;
  static constexpr qsizetype kHeadBytes = 64 * 1024;
  void add(const char* utf8, qsizetype size);
  void add(const QByteArray& utf8) { add(utf8.constData(), utf8.size()); }

  qint64 bytes() const { return mBytes; }  // of the text counted
  qint64 control(int code) const { return mControl[size_t(code)]; }
  qint64 commas() const { return mCommas; }
  qint64 semicolons() const { return mSemicolons; }
  qint64 quotes() const { return mQuotes; }
  // How many times the text holds a followed by b (a != b).
  qint64 pair(int a, int b) const { return mPairs[size_t(a)][size_t(b)]; }
  // The start of the text, kHeadBytes at most.
  const QByteArray& head() const { return mHead; }
  // Whether the text ends with these one or two bytes.
  bool endsWith(const QByteArray& end) const {
    const qsizetype n = end.size();
    if (n < 1 || n > 2 || mBytes < n) return false;
    return n == 1 ? mTail[1] == end.at(0) : mTail[0] == end.at(0) && mTail[1] == end.at(1);
  }

private:
  std::array<qint64, kControls> mControl{};
  std::array<std::array<qint64, kControls>, kControls> mPairs{};
  qint64 mCommas = 0;
  qint64 mSemicolons = 0;
  qint64 mQuotes = 0;
  qint64 mBytes = 0;
  int mLast = -1;  // the previous character when it was a control below 30
  QByteArray mHead;
  char mTail[2] = {0, 0};  // the text's last two bytes
};

// The separators a file suggests. A file with line ends (CR LF, LF or CR)
// is cut into records at them, and its fields at the candidate (Tab, ";"
// or ",") that parts the opening lines most consistently: the one whose
// most frequent count per line (other than none) is met on the most lines,
// Tab before ";" before "," on a tie; each candidate read as it would be
// read (";" and "," with their quotes, so a quoted separator or line end
// counts for nothing), and the line end the one that ends most of the
// lines so read. Where the opening lines hold no candidate but the rest of
// the file does, the most frequent candidate parts the fields.
//
// A file of one value a line (no candidate, no other control character)
// is one column: Tab, which it does not hold, parts the fields and its
// line end the records, CR when it has none. A file parted by other
// control characters is guessed on the counts alone: the most frequent
// control character (the lowest on a tie) cuts the fields unless commas,
// or more semicolons than commas, outnumber it; the most frequent other
// one cuts the records, paired with a third one as frequent as it in the
// order that occurs.
Separators guessSeparators(const SeparatorCounts& counts);
Separators guessSeparators(const QByteArray& utf8);

// The number of records the text the counts were made of gives when cut
// at the separators' record text (see RecordCutter); none when the counts
// cannot tell: the record text is not one control character below 30 or
// two different ones, or the fields are read with quotes and the text
// holds one (a quoted line end is no record's end).
std::optional<qint64> recordCount(const SeparatorCounts& counts, const Separators& separators);
// The same read as if no quote hid a record text: at least the number of
// records (quotes can only join lines), exact when recordCount is.
std::optional<qint64> recordCountAtMost(const SeparatorCounts& counts, const Separators& separators);

// The items of the separator popup: 0 to 9 the presets (0 to 5 the six
// offered from the start, then Tab with CR LF, ";" with LF, "," with LF
// and with CR LF: every field separator with every line end), 10
// "Manual…".
constexpr int kManualPresetItem = 10;
// The separators of a preset item; none for any other position. "Manual…"
// gives 0, 0 and an empty record text.
std::optional<Separators> presetSeparators(int item);
// The preset item that cuts as these separators do (the same field
// separator and record text); -1 when none does.
int presetItemFor(const Separators& separators);

// The name of an encoding in the window's label; `unknown` for one the
// label table lacks, or none.
QString encodingLabel(const Utilitaires::TextEncoding& encoding, const QString& unknown);
// A count and its word, the word bringing its own leading space: "3  Fields".
QString countLabel(qint64 count, const QString& word);

// The CREATE TABLE statement of "source" for N fields.
QString createSourceStatement(qint64 fields);

// ---------------------------------------------------------------- reading

// How a read ended. NotText: the decoded text holds a NUL character, which
// no text file holds (a binary file, or one a program wrote wrongly): every
// value after it would be cut short by whatever reads it as text, so the
// file is refused rather than imported in part.
QRX_MODULE_TEXT(qrximport, kHoldsNul, "It holds a NUL character, which no text file holds.");

struct ReadStatus {
  enum Code { Done, CannotRead, CannotDecode, NotText, Stopped } code = Done;
  QString reason;  // for CannotRead, CannotDecode and NotText
  bool ok() const { return code == Done; }
};

// Reads the file in blocks and hands each piece of its text, decoded from
// the encoding to UTF-8, to the reader (false stops). A leading byte-order
// mark is not part of the text; plain UTF-16 and UTF-32 follow their mark.
// The decoding is strict: a byte the encoding cannot read ends the read
// with CannotDecode, nothing is replaced; a NUL character ends it with
// NotText before the piece that holds it is handed on. No encoding: the
// bytes as Latin-1.
using TextReader = std::function<bool(const char* utf8, qsizetype size)>;
ReadStatus readDecoded(const QString& path, const Utilitaires::TextEncoding& encoding, const TextReader& read,
                       qint64 blockSize = 1 << 20);

// The first occurrence of the separator in [from, end), or end.
const char* findSeparator(const char* from, const char* end, const QByteArray& separator);

// Cuts a text fed in pieces into records at a separator of one or more
// bytes. A separator ends the record before it: one at the very end of the
// text starts no record after it, and an empty text has no record at all. The reader is called as
// onRecord(const char* utf8, qsizetype size) and answers false to stop; a
// record lying whole in a piece is handed in place, without a copy.
//
// Cut for separators whose fields are quoted, a record separator inside a
// quoted field is part of the record; a quote never closed runs to the end
// of the text.
class RecordCutter {
public:
  explicit RecordCutter(const QByteArray& separator) : mSeparator(separator) {}
  explicit RecordCutter(const Separators& separators);
  // False once the reader said stop.
  template <class OnRecord>
  bool feed(const char* utf8, qsizetype size, OnRecord&& onRecord);
  template <class OnRecord>
  bool finish(OnRecord&& onRecord);

private:
  using FieldState = SeparatedValues::FieldState;

  // The record begun in an earlier piece, finished by this one: false when
  // the reader said stop; *from is moved past what was taken.
  template <class OnRecord>
  bool finishPending(const char*& from, const char* end, OnRecord& onRecord);
  // Whether a record lying whole in the piece, [from, to), ends at the
  // separator found at `to`: its quotes are closed. Otherwise the state
  // inside it is kept.
  bool endsInPlace(const char* from, const char* to, const char* end);
  // The same for the record begun earlier, its first `size` bytes read.
  bool endsPending(qsizetype size);
  // The record goes on past its separator, which lies inside its quotes.
  void goOnPast();
  void recordHanded() {
    mPending.clear();
    mRead = 0;
    mState = FieldState::Start;
  }

  QByteArray mSeparator;
  QByteArray mPending;  // the record begun in an earlier piece
  bool mAnyText = false;
  // Quoted fields: their separator, the state at the end of the bytes of
  // the record read so far (mRead of mPending), and the piece's next quote
  // once looked for (its end when it has none further).
  bool mQuoted = false;
  char mFieldSeparator = 0;
  FieldState mState = FieldState::Start;
  qsizetype mRead = 0;
  bool mNextQuoteKnown = false;
  const char* mNextQuote = nullptr;
};

// The number of fields of a record cut at the separator (1 without one).
qint64 fieldCount(const char* utf8, qsizetype size, const QByteArray& separator);

// Cuts records into fields as the separators read them: with their quotes
// for ";" and ",", else at every field separator. The values handed out
// are views into the record, or into the cutter for a quoted value; they
// stay good until the next record is cut.
class FieldCutter {
public:
  explicit FieldCutter(const Separators& separators);
  // Hands each field's value to take(QByteArrayView); answers how many
  // there were (at least 1).
  template <class Take>
  qint64 cut(const char* utf8, qsizetype size, Take&& take);
  qint64 count(const char* utf8, qsizetype size);

private:
  QByteArray mSeparator;
  std::optional<SeparatedValues::FieldReader> mQuoted;
};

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
// record, its id the line of the file the record starts on (so a report
// can name it), the pieces of the record in field1 to fieldN, NULL where
// the record has fewer pieces. N is the largest field count over every record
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
  mNextQuoteKnown = false;  // the quote found was in another piece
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
    if (mQuoted && !endsInPlace(from, hit, end)) {
      // A quoted line end: the record goes on, and is gathered.
      mPending.append(from, qsizetype(hit - from));
      mRead = mPending.size();  // read by endsInPlace
      goOnPast();
      from = hit + mSeparator.size();
      if (!finishPending(from, end, onRecord)) return false;
      if (!mPending.isEmpty()) return true;
      continue;
    }
    if (!onRecord(from, qsizetype(hit - from))) return false;
    from = hit + mSeparator.size();
  }
}

template <class OnRecord>
bool RecordCutter::finishPending(const char*& from, const char* end, OnRecord& onRecord) {
  const qsizetype sepSize = mSeparator.size();
  while (true) {
    const qsizetype size = qsizetype(end - from);
    // A separator may straddle the two pieces; the bytes of the record
    // already read (a quoted separator among them) are no part of it.
    bool quotedSeparator = false;
    for (qsizetype split = std::min(sepSize - 1, mPending.size() - mRead); split >= 1; --split) {
      if (size < sepSize - split) continue;
      if (mPending.endsWith(mSeparator.left(split)) &&
          std::memcmp(from, mSeparator.constData() + split, size_t(sepSize - split)) == 0) {
        if (mQuoted && !endsPending(mPending.size() - split)) {
          mPending.chop(split);
          goOnPast();
          from += sepSize - split;
          quotedSeparator = true;
          break;
        }
        mPending.chop(split);
        const bool go = onRecord(mPending.constData(), mPending.size());
        recordHanded();
        from += sepSize - split;
        return go;
      }
    }
    if (quotedSeparator) continue;
    const char* hit = findSeparator(from, end, mSeparator);
    mPending.append(from, qsizetype(hit - from));
    if (hit == end) {
      from = end;
      return true;
    }
    from = hit + sepSize;
    if (mQuoted && !endsPending(mPending.size())) {
      goOnPast();
      continue;
    }
    const bool go = onRecord(mPending.constData(), mPending.size());
    recordHanded();
    return go;
  }
}

template <class OnRecord>
bool RecordCutter::finish(OnRecord&& onRecord) {
  // Nothing after the last separator: the text ended a record there.
  if (!mAnyText || mPending.isEmpty()) return true;
  const bool go = onRecord(mPending.constData(), mPending.size());
  recordHanded();
  return go;
}

// -------------------------------------------------------- FieldCutter's body

template <class Take>
qint64 FieldCutter::cut(const char* utf8, qsizetype size, Take&& take) {
  if (mQuoted) return mQuoted->read(utf8, size, take);
  qint64 n = 0;
  const char* end = utf8 + size;
  for (const char* from = utf8;;) {
    const char* hit = findSeparator(from, end, mSeparator);
    ++n;
    take(QByteArrayView(from, qsizetype(hit - from)));
    if (hit == end) return n;
    from = hit + mSeparator.size();
  }
}

}  // namespace qrximport
