// The exploration of an import file (see SourceExploration.h).
#include "import/SourceExploration.h"

#include "db/engine/SQLiteDatabase.h"
#include "db/engine/Utf8Text.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <algorithm>
#include <cstring>

using Utilitaires::TextEncoding;

namespace qrximport {

namespace {

constexpr char kCR = '\r';

QString character(qint64 code) { return QString(QChar(char16_t(code))); }

// The first occurrence of the separator in [from, end), or end.
const char* findSeparator(const char* from, const char* end, const QByteArray& separator) {
  if (separator.size() == 1) {
    const void* hit = std::memchr(from, separator.at(0), size_t(end - from));
    return hit ? static_cast<const char*>(hit) : end;
  }
  return std::search(from, end, separator.cbegin(), separator.cend());
}

// Hands each piece of the text cut at the separator to take(piece, size);
// stops early when take answers false.
template <class Take>
void forEachPiece(const char* text, qsizetype size, const QByteArray& separator, Take take) {
  const char* end = text + size;
  const char* from = text;
  while (true) {
    const char* hit = separator.isEmpty() ? end : findSeparator(from, end, separator);
    if (!take(from, qsizetype(hit - from))) return;
    if (hit == end) return;
    from = hit + separator.size();
  }
}

// The most frequent control character below 30 other than those skipped,
// the lowest on a tie; -1 and a count of -1 when every one is skipped.
std::pair<int, qint64> mostFrequentControl(const SeparatorCounts& counts, int skipA, int skipB = -1) {
  int best = -1;
  qint64 bestCount = -1;
  for (int code = 0; code < SeparatorCounts::kControls; ++code) {
    if (code == skipA || code == skipB) continue;
    if (counts.control(code) > bestCount) {
      best = code;
      bestCount = counts.control(code);
    }
  }
  return {best, bestCount};
}

// The head the encoding is guessed on, less a UTF-8 character that the cut
// at its end left unfinished (the well-formedness test would fail on it).
QByteArray guessHead(const QByteArray& head, qsizetype limit) {
  if (head.size() < limit) return head;
  for (qsizetype back = 1; back <= 3 && back <= head.size(); ++back) {
    const uchar c = uchar(head.at(head.size() - back));
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? head.left(head.size() - back) : head;
  }
  return head;
}

// The order a plain UTF-16 or UTF-32 text is read in: its mark's, else the
// machine's.
QByteArray sourceName(const TextEncoding& encoding, const QByteArray& head) {
  if (encoding.isNull()) return QByteArrayLiteral("ISO-8859-1");
  const QByteArray name = encoding.name();
  const auto starts = [&](const char* mark, qsizetype n) { return head.startsWith(QByteArray(mark, n)); };
  if (name == "UTF-32") {
    if (starts("\x00\x00\xFE\xFF", 4)) return "UTF-32BE";
    if (starts("\xFF\xFE\x00\x00", 4)) return "UTF-32LE";
  } else if (name == "UTF-16") {
    if (starts("\xFE\xFF", 2)) return "UTF-16BE";
    if (starts("\xFF\xFE", 2)) return "UTF-16LE";
  }
  return encoding.iconvName();
}

}  // namespace

// ------------------------------------------------------------ separators

QByteArray Separators::fieldBytes() const { return character(field).toUtf8(); }

QByteArray Separators::recordBytes() const { return recordText.isEmpty() ? QByteArray(1, kCR) : recordText.toUtf8(); }

void SeparatorCounts::add(const char* utf8, qsizetype size) {
  for (qsizetype i = 0; i < size; ++i) {
    const uchar c = uchar(utf8[i]);
    if (c < kControls) {
      ++mControl[c];
      if (mLast >= 0 && mLast != c) ++mPairs[size_t(mLast)][c];
      mLast = c;
      continue;
    }
    if (c == ',')
      ++mCommas;
    else if (c == ';')
      ++mSemicolons;
    mLast = -1;
  }
}

Separators guessSeparators(const SeparatorCounts& counts) {
  Separators guess;
  const auto [control, controlCount] = mostFrequentControl(counts, -1);
  guess.field = control;
  if (counts.commas() > controlCount) guess.field = ',';
  if (counts.semicolons() > controlCount && counts.semicolons() > counts.commas()) guess.field = ';';

  const int fieldCode = guess.field < SeparatorCounts::kControls ? int(guess.field) : -1;
  const auto [record, recordCount] = mostFrequentControl(counts, fieldCode);
  guess.record = record;
  guess.recordText = character(record);

  // A third control character as frequent as the record separator makes a
  // two-character record separator with it (CR LF): the order that occurs.
  int third = -1;
  qint64 thirdCount = -1;
  for (int code = 0; code < SeparatorCounts::kControls; ++code) {
    if (code == fieldCode || code == record) continue;
    const qint64 n = counts.control(code);
    if (n >= 1 && n >= thirdCount) {
      third = code;
      thirdCount = n;
    }
  }
  if (third >= 0 && thirdCount == recordCount) {
    const qint64 fieldsAtP = counts.pair(record, third) + 1;
    const qint64 fieldsAtQ = counts.pair(third, record) + 1;
    const QString r = character(record), t = character(third);
    guess.recordText = fieldsAtQ < fieldsAtP ? r + t : t + r;
  }
  return guess;
}

Separators guessSeparators(const QByteArray& utf8) {
  SeparatorCounts counts;
  counts.add(utf8);
  return guessSeparators(counts);
}

std::optional<Separators> presetSeparators(int item) {
  const QString cr(QChar(u'\r'));
  switch (item) {
    case 0: return Separators{9, 13, cr};
    case 1: return Separators{',', 13, cr};
    case 2: return Separators{1, 2, character(2)};
    case 3: return Separators{9, 10, QStringLiteral("\n")};
    case 4: return Separators{';', 13, cr};
    case 5: return Separators{';', 13, QStringLiteral("\r\n")};
    case kManualPresetItem: return Separators{0, 0, QString()};
    default: return std::nullopt;
  }
}

int presetItemFor(const Separators& s) {
  if (s.field == 9 && s.record == 13) return 0;
  if (s.field == ',' && s.record == 13) return 1;
  if (s.field == 1 && s.record == 2) return 2;
  if (s.field == 9 && s.record == 10) return 3;
  if (s.field == ';' && s.recordText == QLatin1String("\r\n")) return 5;
  if (s.field == ';' && s.record == 13) return 4;
  return -1;
}

QString encodingLabel(const TextEncoding& encoding, const QString& unknown) {
  static const std::pair<TextEncoding, const char*> names[] = {
      {TextEncoding::utf8(), "UTF8"},
      {TextEncoding::utf16(), "UTF16"},
      {TextEncoding::utf16BE(), "UTF16 Big Endian"},
      {TextEncoding::utf16LE(), "UTF16 Little Endian"},
      {TextEncoding::utf32(), "UTF32"},
      {TextEncoding::utf32BE(), "UTF32 Big Endian"},
      {TextEncoding::utf32LE(), "UTF32 Little Endian"},
      {TextEncoding::macRoman(), "Mac OS Roman"},
      {TextEncoding::windowsANSI(), "Windows ANSI"},
      {TextEncoding::dosLatinUS(), "DOS (IBM437)"},
      {TextEncoding::ascii(), "ASCII"},
  };
  if (encoding.isNull()) return unknown;
  for (const auto& [known, name] : names)
    if (encoding == known) return QString::fromLatin1(name);
  return unknown;
}

QString countLabel(qint64 count, const QString& word) { return QString::number(count) + u' ' + word; }

QString createSourceStatement(qint64 fields) {
  QString sql = QStringLiteral("create table source ( id integer not null");
  for (qint64 j = 1; j <= fields; ++j) sql += QStringLiteral(", field") + QString::number(j) + QStringLiteral(" text ");
  return sql + QStringLiteral(", primary key(id));");
}

// ---------------------------------------------------------------- reading

ReadStatus readDecoded(const QString& path, const TextEncoding& encoding, const TextReader& read, qint64 blockSize) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {ReadStatus::CannotRead, file.errorString()};
  QByteArray block(qsizetype(std::max<qint64>(blockSize, 4)), Qt::Uninitialized);
  QByteArray text;
  std::optional<platform::IncrementalDecoder> decoder;
  bool first = true;
  while (true) {
    const qint64 got = file.read(block.data(), block.size());
    if (got < 0) return {ReadStatus::CannotRead, file.errorString()};
    if (got == 0) break;
    if (!decoder) decoder.emplace(sourceName(encoding, block.left(qsizetype(got))));
    text.resize(0);  // keeps its room for the next block
    if (!decoder->feed(block.constData(), qsizetype(got), text)) return {ReadStatus::CannotDecode, decoder->error()};
    qsizetype from = 0;
    // A byte-order mark opens the text; it is not part of it.
    if (first && !text.isEmpty()) {
      if (!encoding.isNull() && encoding.isUnicode() && text.startsWith("\xEF\xBB\xBF")) from = 3;
      first = false;
    }
    if (text.size() > from && !read(text.constData() + from, text.size() - from)) return {ReadStatus::Stopped, {}};
  }
  text.clear();
  if (decoder && !decoder->finish(text)) return {ReadStatus::CannotDecode, decoder->error()};
  return {};
}

bool RecordCutter::feed(const char* utf8, qsizetype size, const RecordReader& onRecord) {
  if (size <= 0) return true;
  mAnyText = true;
  const char* end = utf8 + size;
  const char* from = utf8;
  if (!mPending.isEmpty()) {
    // A separator may straddle the two pieces.
    const qsizetype sepSize = mSeparator.size();
    for (qsizetype split = std::min(sepSize - 1, mPending.size()); split >= 1; --split) {
      if (size < sepSize - split) continue;
      if (mPending.endsWith(mSeparator.left(split)) &&
          std::memcmp(utf8, mSeparator.constData() + split, size_t(sepSize - split)) == 0) {
        mPending.chop(split);
        const bool go = onRecord(mPending.constData(), mPending.size());
        mPending.clear();
        if (!go) return false;
        from = utf8 + (sepSize - split);
        break;
      }
    }
    if (!mPending.isEmpty()) {
      const char* hit = findSeparator(from, end, mSeparator);
      mPending.append(from, qsizetype(hit - from));
      if (hit == end) return true;
      const bool go = onRecord(mPending.constData(), mPending.size());
      mPending.clear();
      if (!go) return false;
      from = hit + mSeparator.size();
    }
  }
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

bool RecordCutter::finish(const RecordReader& onRecord) {
  if (!mAnyText) return true;
  const bool go = onRecord(mPending.constData(), mPending.size());
  mPending.clear();
  return go;
}

qint64 fieldCount(const char* utf8, qsizetype size, const QByteArray& separator) {
  qint64 n = 0;
  forEachPiece(utf8, size, separator, [&](const char*, qsizetype) {
    ++n;
    return true;
  });
  return n;
}

// ------------------------------------------------------------- the passes

FileSurvey surveyFile(const QString& path) {
  constexpr qsizetype kGuessBytes = 10000;
  FileSurvey survey;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    survey.status = {ReadStatus::CannotRead, file.errorString()};
    return survey;
  }
  const QByteArray head = file.read(kGuessBytes);
  const auto countIn = [&](const TextEncoding& encoding) {
    survey.encoding = encoding;
    survey.counts = SeparatorCounts();
    survey.status = readDecoded(path, encoding, [&](const char* text, qsizetype size) {
      survey.counts.add(text, size);
      return true;
    });
    return survey.status.code != ReadStatus::CannotDecode;
  };
  const TextEncoding first = Utilitaires::GuessEncoding(guessHead(head, kGuessBytes));
  if (countIn(first)) return survey;
  // The start did not tell (an ASCII start with a later accented letter,
  // a broken sequence further on): the guess again, on every byte.
  Utilitaires::EncodingGuesser guesser;
  if (!file.seek(0)) {
    survey.status = {ReadStatus::CannotRead, file.errorString()};
    return survey;
  }
  QByteArray block(1 << 20, Qt::Uninitialized);
  qint64 got;
  while ((got = file.read(block.data(), block.size())) > 0) guesser.add(block.constData(), qsizetype(got));
  if (got < 0) {
    survey.status = {ReadStatus::CannotRead, file.errorString()};
    return survey;
  }
  file.close();
  const TextEncoding second = guesser.result();
  if (second != first && countIn(second)) return survey;
  countIn(TextEncoding("ISO-8859-1"));
  return survey;
}

RecordTally tallyRecords(const QString& path, const TextEncoding& encoding, const Separators& separators) {
  RecordTally tally;
  const QByteArray fieldSeparator = separators.fieldBytes();
  RecordCutter cutter(separators.recordBytes());
  const auto count = [&](const char* record, qsizetype size) {
    ++tally.records;
    tally.fields = std::max(tally.fields, fieldCount(record, size, fieldSeparator));
    return true;
  };
  tally.status = readDecoded(path, encoding,
                             [&](const char* text, qsizetype size) { return cutter.feed(text, size, count); });
  if (tally.status.ok()) cutter.finish(count);
  return tally;
}

Exploration exploreIntoSource(const QString& path, const TextEncoding& encoding, const Separators& separators,
                              qint64 fields, qint64 limit, SQLiteDatabase& database,
                              const std::function<bool(qint64)>& step) {
  Exploration result;
  fields = std::max<qint64>(fields, 1);
  // A private scratch table that is never rolled back needs no journal.
  database.SQLExecute(QStringLiteral("pragma journal_mode=off"));
  if (!database.SQLExecute(createSourceStatement(fields))) {
    result.databaseError = database.ErrorMessage();
    return result;
  }
  if (limit <= 0) return result;
  QStringList columns, marks;
  for (qint64 k = 1; k <= fields; ++k) {
    columns << QStringLiteral("field") + QString::number(k);
    marks << QStringLiteral("?");
  }
  const PreparedStatementPtr insert = database.Prepare(
      QStringLiteral("insert into source (%1) values (%2)")
          .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
  if (!insert) {
    result.databaseError = database.ErrorMessage();
    return result;
  }
  const QByteArray fieldSeparator = separators.fieldBytes();
  bool stopped = false;
  bool failed = false;
  database.BeginTransaction();
  const auto take = [&](const char* record, qsizetype size) {
    if (result.explored >= limit) return false;
    ++result.explored;
    if (size > 0) {
      int k = 0;
      forEachPiece(record, size, fieldSeparator, [&](const char* piece, qsizetype length) {
        // The piece's bytes are read in place: the statement runs before
        // the block they lie in is read over.
        Utf8Text::Bind(*insert, k++, QByteArray::fromRawData(piece, length));
        return k < fields;
      });
      for (; k < fields; ++k) insert->Bind(k, QVariant());
      if (!insert->SQLExecute()) {
        result.databaseError = database.ErrorMessage();
        failed = true;
        return false;
      }
      ++result.inserted;
    }
    if (result.explored % 1000 == 0) {
      database.Commit();
      database.BeginTransaction();
    }
    if (!step(result.explored)) {
      stopped = true;
      return false;
    }
    return true;
  };
  RecordCutter cutter(separators.recordBytes());
  result.status = readDecoded(path, encoding,
                              [&](const char* text, qsizetype size) { return cutter.feed(text, size, take); });
  if (result.status.code == ReadStatus::Stopped && !stopped && !failed) result.status = {};  // the limit
  if (result.status.ok()) cutter.finish(take);
  if (stopped) result.status = {ReadStatus::Stopped, {}};
  database.Commit();
  return result;
}

}  // namespace qrximport
