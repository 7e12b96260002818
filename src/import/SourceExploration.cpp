// The exploration of an import file (see SourceExploration.h).
#include "import/SourceExploration.h"

#include "db/engine/SQLiteDatabase.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using Utilitaires::TextEncoding;

namespace qrximport {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kTab = '\t';

QString character(qint64 code) { return QString(QChar(char16_t(code))); }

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

const char* findSeparator(const char* from, const char* end, const QByteArray& separator) {
  if (separator.size() == 1) {
    const void* hit = std::memchr(from, separator.at(0), size_t(end - from));
    return hit ? static_cast<const char*>(hit) : end;
  }
  return std::search(from, end, separator.cbegin(), separator.cend());
}

QByteArray Separators::fieldBytes() const { return character(field).toUtf8(); }

QByteArray Separators::recordBytes() const { return recordText.isEmpty() ? QByteArray(1, kCR) : recordText.toUtf8(); }

void SeparatorCounts::add(const char* utf8, qsizetype size) {
  if (size <= 0) return;
  if (mHead.size() < kHeadBytes) mHead.append(utf8, std::min(size, kHeadBytes - mHead.size()));
  mBytes += size;
  // The text's last two bytes, across pieces.
  if (size >= 2) {
    mTail[0] = utf8[size - 2];
    mTail[1] = utf8[size - 1];
  } else {
    mTail[0] = mTail[1];
    mTail[1] = utf8[0];
  }
  const auto* bytes = reinterpret_cast<const uchar*>(utf8);
  // The control characters are few (a handful a line): each is counted
  // where it is found, with the pair it makes with a control character
  // just before it. lastAt is where the previous one lies, -1 for the end
  // of the previous text.
  qsizetype lastAt = mLast >= 0 ? -1 : -2;
  int last = mLast;
  const auto control = [&](qsizetype at) {
    const int c = bytes[at];
    if (lastAt == at - 1 && last != c) ++mPairs[size_t(last)][size_t(c)];
    ++mControl[size_t(c)];
    lastAt = at;
    last = c;
  };
  qsizetype i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the commas and semicolons counted by
  // comparison, the control characters found by a mask.
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i semicolon = _mm_set1_epi8(';');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i highestControl = _mm_set1_epi8(char(kControls - 1));
  // Per-byte tallies of up to 255 rounds, added up when they could
  // overflow and at the end.
  __m128i commas = _mm_setzero_si128(), semicolons = _mm_setzero_si128(), quotes = _mm_setzero_si128();
  int rounds = 0;
  const auto addUp = [&] {
    const auto total = [](__m128i tally) {
      const __m128i sums = _mm_sad_epu8(tally, _mm_setzero_si128());
      return qint64(_mm_cvtsi128_si32(sums)) + qint64(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    mCommas += total(commas);
    mSemicolons += total(semicolons);
    mQuotes += total(quotes);
    commas = semicolons = quotes = _mm_setzero_si128();
    rounds = 0;
  };
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // A match compares as -1: subtracting it counts one.
    commas = _mm_sub_epi8(commas, _mm_cmpeq_epi8(v, comma));
    semicolons = _mm_sub_epi8(semicolons, _mm_cmpeq_epi8(v, semicolon));
    quotes = _mm_sub_epi8(quotes, _mm_cmpeq_epi8(v, quote));
    if (++rounds == 255) addUp();
    unsigned controls = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, highestControl), v)));
    for (; controls != 0; controls &= controls - 1) control(i + std::countr_zero(controls));
  }
  addUp();
#endif
  for (; i < size; ++i) {
    const uchar c = bytes[i];
    if (c < kControls)
      control(i);
    else if (c == ',')
      ++mCommas;
    else if (c == ';')
      ++mSemicolons;
    else if (c == '"')
      ++mQuotes;
  }
  mLast = size > 0 ? (lastAt == size - 1 ? last : -1) : mLast;
}

namespace {

// The line ends a file may have, in the order a tie goes.
enum LineEnd { kEndCRLF, kEndLF, kEndCR, kLineEndKinds };
using LineEndCounts = std::array<qint64, kLineEndKinds>;

Separators withLineEnd(qint64 field, LineEnd end) {
  switch (end) {
    case kEndLF: return {field, kLF, QStringLiteral("\n")};
    case kEndCRLF: return {field, kCR, QStringLiteral("\r\n")};
    default: return {field, kCR, QStringLiteral("\r")};
  }
}

// The line end that ends the most lines; CR when none does.
LineEnd mostFrequentLineEnd(const LineEndCounts& ends) {
  int best = kEndCR;
  qint64 bestCount = 0;
  for (int end = 0; end < kLineEndKinds; ++end)
    if (ends[size_t(end)] > bestCount) {
      best = end;
      bestCount = ends[size_t(end)];
    }
  return LineEnd(best);
}

// The line ends of the whole text, told apart by the pairs CR LF.
LineEndCounts lineEndsCounted(const SeparatorCounts& counts) {
  const qint64 pairs = counts.pair(kCR, kLF);
  return {pairs, counts.control(kLF) - pairs, counts.control(kCR) - pairs};
}

// How a candidate field separator parts the opening lines of a text.
struct CandidateReading {
  qint64 consistency = 0;  // the lines that show its most frequent count, none aside
  LineEndCounts ends{};    // the lines each line end ends
};

// Reads the opening lines with the candidate as their field separator,
// quoted when it quotes: a separator or line end inside quotes counts for
// nothing. The last line counts only when the head is the whole text, or
// is the only line.
CandidateReading readOpeningLines(const QByteArray& head, bool whole, char separator) {
  using SeparatedValues::FieldState;
  const bool quoted = SeparatedValues::quotes(separator);
  CandidateReading reading;
  std::map<qint64, qint64> linesBySeparators;
  FieldState state = FieldState::Start;
  qint64 inLine = 0;
  bool lineHasText = false;
  const char* const end = head.constData() + head.size();
  for (const char* at = head.constData(); at < end; ++at) {
    const char c = *at;
    const bool insideQuotes = quoted && state == FieldState::Quoted;
    if (!insideQuotes && (c == kCR || c == kLF)) {
      LineEnd kind = kEndLF;
      if (c == kCR) {
        kind = at + 1 < end && at[1] == kLF ? kEndCRLF : kEndCR;
        if (kind == kEndCRLF) ++at;
      }
      ++reading.ends[size_t(kind)];
      if (lineHasText) ++linesBySeparators[inLine];
      inLine = 0;
      lineHasText = false;
      state = FieldState::Start;
      continue;
    }
    lineHasText = true;
    if (c == separator && !insideQuotes) ++inLine;
    if (quoted) state = SeparatedValues::step(state, c, separator);
  }
  if (lineHasText && (whole || linesBySeparators.empty())) ++linesBySeparators[inLine];
  for (const auto& [separators, lines] : linesBySeparators)
    if (separators > 0) reading.consistency = std::max(reading.consistency, lines);
  return reading;
}

// The guess on the counts alone, for files parted by control characters:
// the most frequent one (the lowest on a tie) cuts the fields unless
// commas, or more semicolons than commas, outnumber it; the most frequent
// other one the records, paired with a third one as frequent as it in the
// order that occurs.
Separators guessOnControls(const SeparatorCounts& counts) {
  Separators guess;
  const auto [control, controlCount] = mostFrequentControl(counts, -1);
  guess.field = control;
  if (counts.commas() > controlCount) guess.field = ',';
  if (counts.semicolons() > controlCount && counts.semicolons() > counts.commas()) guess.field = ';';

  const int fieldCode = guess.field < SeparatorCounts::kControls ? int(guess.field) : -1;
  const auto [record, recordCount] = mostFrequentControl(counts, fieldCode);
  guess.record = record;
  guess.recordText = character(record);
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

constexpr char kCandidates[] = {kTab, ';', ','};  // in the order a tie goes

qint64 candidateCount(const SeparatorCounts& counts, char candidate) {
  return candidate == kTab ? counts.control(kTab) : candidate == ';' ? counts.semicolons() : counts.commas();
}

}  // namespace

Separators guessSeparators(const SeparatorCounts& counts) {
  const bool lineEnds = counts.control(kCR) > 0 || counts.control(kLF) > 0;
  bool otherControls = false;
  for (int code = 0; code < SeparatorCounts::kControls; ++code)
    if (code != kTab && code != kCR && code != kLF && counts.control(code) > 0) otherControls = true;
  // Records parted by a control character of their own (no line end).
  if (otherControls && !lineEnds) return guessOnControls(counts);

  const bool whole = counts.head().size() == counts.bytes();
  char best = 0;
  CandidateReading bestReading;
  for (const char candidate : kCandidates) {
    const CandidateReading reading = readOpeningLines(counts.head(), whole, candidate);
    if (reading.consistency > bestReading.consistency) {
      best = candidate;
      bestReading = reading;
    }
  }
  const LineEnd fileEnd = mostFrequentLineEnd(lineEndsCounted(counts));
  if (best != 0) {
    const bool endsSeen = std::any_of(bestReading.ends.begin(), bestReading.ends.end(), [](qint64 n) { return n > 0; });
    return withLineEnd(best, endsSeen ? mostFrequentLineEnd(bestReading.ends) : fileEnd);
  }
  // No candidate in the opening lines: the most frequent one further on.
  qint64 bestCount = 0;
  for (const char candidate : kCandidates)
    if (candidateCount(counts, candidate) > bestCount) {
      best = candidate;
      bestCount = candidateCount(counts, candidate);
    }
  if (best != 0) return withLineEnd(best, fileEnd);
  if (otherControls) return guessOnControls(counts);
  // One value a line: Tab, which the file does not hold, leaves every line
  // whole.
  return withLineEnd(kTab, fileEnd);
}

Separators guessSeparators(const QByteArray& utf8) {
  SeparatorCounts counts;
  counts.add(utf8);
  return guessSeparators(counts);
}

std::optional<qint64> recordCount(const SeparatorCounts& counts, const Separators& separators) {
  if (separators.quoted() && counts.quotes() > 0) return std::nullopt;
  return recordCountAtMost(counts, separators);
}

std::optional<qint64> recordCountAtMost(const SeparatorCounts& counts, const Separators& separators) {
  const QByteArray cut = separators.recordBytes();
  const auto control = [&](qsizetype i) { return uchar(cut.at(i)) < SeparatorCounts::kControls; };
  qint64 separatorsFound;
  if (cut.size() == 1 && control(0))
    separatorsFound = counts.control(cut.at(0));
  else if (cut.size() == 2 && control(0) && control(1) && cut.at(0) != cut.at(1))
    // Two different characters never overlap: every pair side by side is
    // one separator.
    separatorsFound = counts.pair(cut.at(0), cut.at(1));
  else
    return std::nullopt;
  if (counts.bytes() == 0) return 0;
  // A separator at the very end ends the last record and starts none.
  return counts.endsWith(cut) ? separatorsFound : separatorsFound + 1;
}

namespace {

// The presets by item: the six long offered keep their places (Tab, ","
// and the control characters 1 and 2, ";" with CR and CR LF), the other
// pairs of a field separator and a line end follow them.
const std::array<Separators, kManualPresetItem>& presets() {
  static const std::array<Separators, kManualPresetItem> all = {
      withLineEnd(kTab, kEndCR), withLineEnd(',', kEndCR),   Separators{1, 2, character(2)}, withLineEnd(kTab, kEndLF),
      withLineEnd(';', kEndCR),  withLineEnd(';', kEndCRLF), withLineEnd(kTab, kEndCRLF),    withLineEnd(';', kEndLF),
      withLineEnd(',', kEndLF),  withLineEnd(',', kEndCRLF),
  };
  return all;
}

}  // namespace

std::optional<Separators> presetSeparators(int item) {
  if (item == kManualPresetItem) return Separators{0, 0, QString()};
  if (item < 0 || item >= kManualPresetItem) return std::nullopt;
  return presets()[size_t(item)];
}

int presetItemFor(const Separators& s) {
  for (int item = 0; item < kManualPresetItem; ++item) {
    const Separators& preset = presets()[size_t(item)];
    if (preset.field == s.field && preset.recordBytes() == s.recordBytes()) return item;
  }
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
  bool nul = false;
  // Hands a piece of the text on; false when the reader said stop, or the
  // piece holds a NUL.
  const auto hand = [&](const char* piece, qsizetype size) {
    if (size <= 0) return true;
    if (std::memchr(piece, 0, size_t(size)) != nullptr) {
      nul = true;
      return false;
    }
    // A byte-order mark opens the text; it is not part of it.
    if (first) {
      first = false;
      if (!encoding.isNull() && encoding.isUnicode() && size >= 3 && std::memcmp(piece, "\xEF\xBB\xBF", 3) == 0) {
        piece += 3;
        size -= 3;
      }
    }
    return size <= 0 || read(piece, size);
  };
  const auto cannotDecode = [&] { return ReadStatus{ReadStatus::CannotDecode, decoder->error()}; };
  const auto notHanded = [&] {
    return nul ? ReadStatus{ReadStatus::NotText, kHoldsNul()} : ReadStatus{ReadStatus::Stopped, {}};
  };
  while (true) {
    const qint64 got = file.read(block.data(), block.size());
    if (got < 0) return {ReadStatus::CannotRead, file.errorString()};
    if (got == 0) break;
    if (!decoder) decoder.emplace(sourceName(encoding, block.left(qsizetype(got))));
    // Text that is UTF-8 already is handed where it lies; only what needs
    // converting, or finishing, goes through the copy.
    const char* data = block.constData();
    qsizetype size = qsizetype(got);
    text.resize(0);  // keeps its room for the next block
    const qsizetype carried = decoder->finishCarry(data, size, text);
    if (carried < 0) return cannotDecode();
    if (!hand(text.constData(), text.size())) return notHanded();
    data += carried;
    size -= carried;
    const qsizetype valid = decoder->takeValid(data, size);
    if (!hand(data, valid)) return notHanded();
    text.resize(0);
    if (!decoder->feed(data + valid, size - valid, text)) return cannotDecode();
    if (!hand(text.constData(), text.size())) return notHanded();
  }
  text.clear();
  if (decoder && !decoder->finish(text)) return {ReadStatus::CannotDecode, decoder->error()};
  return {};
}

RecordCutter::RecordCutter(const Separators& separators) : mSeparator(separators.recordBytes()) {
  mQuoted = separators.quoted();
  mFieldSeparator = char(separators.field);
}

bool RecordCutter::endsInPlace(const char* from, const char* to, const char* end) {
  if (!mNextQuoteKnown || mNextQuote < from) {
    const void* quote = std::memchr(from, '"', size_t(end - from));
    mNextQuote = quote != nullptr ? static_cast<const char*>(quote) : end;
    mNextQuoteKnown = true;
  }
  if (mNextQuote >= to) return true;  // no quote in the record
  mState = SeparatedValues::stateAfter(FieldState::Start, from, to, mFieldSeparator);
  if (mState != FieldState::Quoted) {
    mState = FieldState::Start;
    return true;
  }
  return false;
}

bool RecordCutter::endsPending(qsizetype size) {
  const char* from = mPending.constData() + mRead;
  const char* to = mPending.constData() + size;
  mRead = size;
  // Without a quote the bytes leave the quotes as they were.
  if (std::memchr(from, '"', size_t(to - from)) != nullptr)
    mState = SeparatedValues::stateAfter(mState, from, to, mFieldSeparator);
  return mState != FieldState::Quoted;
}

void RecordCutter::goOnPast() {
  mPending.append(mSeparator);
  mState = SeparatedValues::stateAfter(mState, mSeparator.constData(), mSeparator.constData() + mSeparator.size(),
                                       mFieldSeparator);
  mRead = mPending.size();
}

FieldCutter::FieldCutter(const Separators& separators) : mSeparator(separators.fieldBytes()) {
  if (separators.quoted()) mQuoted.emplace(char(separators.field));
}

qint64 FieldCutter::count(const char* utf8, qsizetype size) {
  return mQuoted ? mQuoted->count(utf8, size) : fieldCount(utf8, size, mSeparator);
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

bool FileSurvey::describes(const QString& file, const TextEncoding& textEncoding) const {
  if (!status.ok() || file != path || textEncoding != encoding) return false;
  const QFileInfo info(file);
  return info.exists() && info.size() == size && info.lastModified() == modified;
}

FileSurvey surveyFile(const QString& path) {
  constexpr qsizetype kGuessBytes = 10000;
  FileSurvey survey;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    survey.status = {ReadStatus::CannotRead, file.errorString()};
    return survey;
  }
  // Taken before the reading: a change made during it shows afterwards.
  const QFileInfo info(file);
  survey.path = path;
  survey.size = info.size();
  survey.modified = info.lastModified();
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
  FieldCutter fields(separators);
  RecordCutter cutter(separators);
  const auto count = [&](const char* record, qsizetype size) {
    ++tally.records;
    tally.fields = std::max(tally.fields, fields.count(record, size));
    return true;
  };
  tally.status = readDecoded(path, encoding,
                             [&](const char* text, qsizetype size) { return cutter.feed(text, size, count); });
  if (tally.status.ok()) cutter.finish(count);
  return tally;
}

namespace {

// The table "source" being filled: its columns, grown when a wider record
// comes, and the insert of one row of them.
class SourceTable {
public:
  SourceTable(SQLiteDatabase& database, const Separators& separators) : mDatabase(database), mCutter(separators) {}

  qint64 fields() const { return mFields; }
  bool exists() const { return mFields > 0; }
  const QString& error() const { return mError; }

  bool create(qint64 fields) {
    if (!mDatabase.SQLExecute(createSourceStatement(fields))) return fail();
    mFields = fields;
    return prepare();
  }

  // Adds the columns up to fieldN; a new column reads NULL in the rows
  // already there, as the narrower records left it.
  bool widen(qint64 fields) {
    for (qint64 k = mFields + 1; k <= fields; ++k)
      if (!mDatabase.SQLExecute(QStringLiteral("alter table source add column field%1 text ").arg(k))) return fail();
    if (fields <= mFields) return true;
    mFields = fields;
    return prepare();
  }

  // One row of the record's fields under the id of its line, NULL past the
  // last field; the bytes are read in place (or from the cutter, for a
  // quoted value), the statement running before the block they lie in is
  // read over.
  // A line that follows the last one inserted takes the id SQLite gives a
  // row without one, the largest so far plus one: the same number, without
  // the search of the key a given id costs.
  bool insert(qint64 line, const char* record, qsizetype size) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, line).ptr;
    mPieces.clear();  // its room stays
    mPieces.push_back(line == mLastLine + 1 ? QByteArrayView() : QByteArrayView(digits, end - digits));
    mLastLine = std::max(mLastLine, line);
    mCutter.cut(record, size, [this](QByteArrayView piece) { mPieces.push_back(piece); });
    // More fields than columns: the columns first.
    if (qint64(mPieces.size()) - 1 > mFields && !widen(qint64(mPieces.size()) - 1)) return false;
    return mInsert->ExecuteUtf8(mPieces.data(), int(mPieces.size())) || fail();
  }

private:
  bool prepare() {
    QStringList columns{QStringLiteral("id")}, marks{QStringLiteral("?")};
    for (qint64 k = 1; k <= mFields; ++k) {
      columns << QStringLiteral("field") + QString::number(k);
      marks << QStringLiteral("?");
    }
    mInsert = mDatabase.Prepare(QStringLiteral("insert into source (%1) values (%2)")
                                    .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    return mInsert || fail();
  }
  bool fail() {
    mError = mDatabase.ErrorMessage();
    return false;
  }

  SQLiteDatabase& mDatabase;
  FieldCutter mCutter;
  qint64 mFields = 0;
  qint64 mLastLine = 0;  // the largest id inserted
  PreparedStatementPtr mInsert;
  std::vector<QByteArrayView> mPieces;  // of the record being inserted
  QString mError;
};

// The most fields a record of the text has, the last one perhaps cut short
// by the text's end.
qint64 widestRecord(const char* text, qsizetype size, const Separators& separators) {
  qint64 widest = 1;
  FieldCutter fields(separators);
  RecordCutter records(separators);
  const auto widen = [&](const char* record, qsizetype length) {
    widest = std::max(widest, fields.count(record, length));
    return true;
  };
  records.feed(text, size, widen);
  records.finish(widen);
  return widest;
}

}  // namespace

Exploration exploreIntoSource(const QString& path, const TextEncoding& encoding, const Separators& separators,
                              qint64 limit, SQLiteDatabase& database, const std::function<bool(qint64)>& step) {
  Exploration result;
  // A private scratch table that is never rolled back needs no journal.
  database.SQLExecute(QStringLiteral("pragma journal_mode=off"));
  SourceTable table(database, separators);
  FieldCutter fields(separators);
  qint64 widestAfterLimit = 1;  // over the records read past the limit
  bool stopped = false;
  bool failed = false;
  // The line a record starts on: one more than the last record's for each
  // record separator, those inside a quoted field included.
  qint64 line = 1;
  const QByteArray separator = separators.recordBytes();
  const auto take = [&](const char* record, qsizetype size) {
    ++result.records;
    const qint64 recordLine = line;
    line += 1;
    if (separators.quoted())
      for (const char *at = record, *end = record + size; (at = findSeparator(at, end, separator)) != end;
           at += separator.size())
        ++line;
    if (result.explored >= limit) {
      widestAfterLimit = std::max(widestAfterLimit, fields.count(record, size));
      return true;
    }
    ++result.explored;
    if (size > 0) {
      if (!table.insert(recordLine, record, size)) {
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
  RecordCutter cutter(separators);
  database.BeginTransaction();
  result.status = readDecoded(path, encoding, [&](const char* text, qsizetype size) {
    // The first block tells the width of most files: a wider record later
    // adds its columns then.
    if (!table.exists() && !table.create(widestRecord(text, size, separators))) {
      failed = true;
      return false;
    }
    return cutter.feed(text, size, take);
  });
  if (result.status.ok()) cutter.finish(take);
  // A file without text, or none that could be read: the table all the same.
  if (!failed && !table.exists()) failed = !table.create(1);
  if (result.status.ok() && !failed && !stopped && widestAfterLimit > table.fields())
    failed = !table.widen(widestAfterLimit);
  if (stopped) result.status = {ReadStatus::Stopped, {}};
  if (failed) result.databaseError = table.error();
  database.Commit();
  result.fields = table.fields();
  return result;
}

}  // namespace qrximport
