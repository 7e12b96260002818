// iconv-based conversion. One iconv descriptor per call: conversions are
// rare and short-lived compared with opening a descriptor, and a descriptor
// shared between calls would carry shift state from one text to the next.
#include "platform/TextCodec.h"

#include "platform/Utf8Sequences.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform {

namespace {

class IconvHandle {
public:
  IconvHandle(const QByteArray& to, const QByteArray& from) : mHandle(iconv_open(to.constData(), from.constData())) {}
  ~IconvHandle() {
    if (valid()) iconv_close(mHandle);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return mHandle != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return mHandle; }

private:
  iconv_t mHandle;
};

// Runs iconv over in, appending to out; returns the errno of the stop (0 at
// the end of the input) and leaves inLeft at what is left.
int runIconv(iconv_t handle, char*& in, size_t& inLeft, QByteArray& out) {
  char buffer[4096];
  while (true) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(handle, inLeft ? &in : nullptr, inLeft ? &inLeft : nullptr, &outPtr, &outLeft);
    out.append(buffer, qsizetype(sizeof buffer - outLeft));
    if (rc != size_t(-1)) {
      if (inLeft == 0) {
        // Flush any shift state of the target encoding.
        outPtr = buffer;
        outLeft = sizeof buffer;
        iconv(handle, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, qsizetype(sizeof buffer - outLeft));
        return 0;
      }
      continue;
    }
    if (errno == E2BIG) continue;
    return errno;
  }
}

// The replacement for a bad byte written in the target encoding.
QByteArray replacementIn(const QByteArray& toEncoding) {
  IconvHandle handle(toEncoding, "UTF-8");
  if (handle.valid()) {
    QByteArray in("\xEF\xBF\xBD");
    char* p = in.data();
    size_t left = size_t(in.size());
    QByteArray out;
    if (runIconv(handle.get(), p, left, out) == 0 && !out.isEmpty()) return out;
  }
  IconvHandle ascii(toEncoding, "ASCII");
  if (ascii.valid()) {
    QByteArray in("?");
    char* p = in.data();
    size_t left = 1;
    QByteArray out;
    if (runIconv(ascii.get(), p, left, out) == 0) return out;
  }
  return QByteArray("?");
}

// How many input bytes one bad character takes: a whole code unit of
// UTF-16/32, a lead byte and its continuation bytes in UTF-8, else one byte.
size_t badInputStep(const QByteArray& fromEncoding, const char* in, size_t inLeft) {
  const QByteArray name = fromEncoding.toUpper();
  if (name.startsWith("UTF-16") || name.startsWith("UCS-2")) return 2;
  if (name.startsWith("UTF-32") || name.startsWith("UCS-4")) return 4;
  if (name == "UTF-8" || name == "UTF8") {
    size_t step = 1;
    while (step < inLeft && step < 4 && (uchar(in[step]) & 0xC0) == 0x80) ++step;
    return step;
  }
  return 1;
}

bool isUtf8Name(const QByteArray& name) {
  const QByteArray upper = name.toUpper();
  return upper == "UTF-8" || upper == "UTF8";
}

// The length of the longest start of the bytes made of whole, well-formed
// characters: ASCII only, or UTF-8 by the Unicode standard's table of
// well-formed sequences, utf8Lead (no overlong form, no surrogate, nothing
// above U+10FFFF, where glibc's iconv would take sequences up to U+1FFFFF).
// *cut tells whether what follows that start is a character the end cut
// short rather than a bad byte. Runs of ASCII are checked eight bytes at a time.
qsizetype wellFormedStart(const char* data, qsizetype size, bool asciiOnly, bool* cut) {
  const auto* p = reinterpret_cast<const uchar*>(data);
  qsizetype i = 0;
  *cut = false;
  while (i < size) {
    if (p[i] < 0x80) {
      while (i + 8 <= size) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL) break;
        i += 8;
      }
      while (i < size && p[i] < 0x80) ++i;
      continue;
    }
    if (asciiOnly) return i;
    const Utf8Lead lead = utf8Lead(p[i]);
    if (lead.length < 2) return i;
    for (int k = 1; k < lead.length; ++k) {
      if (i + k == size) {
        *cut = true;
        return i;
      }
      const uchar c = p[i + k];
      if (k == 1 ? c < lead.low || c > lead.high : (c & 0xC0) != 0x80) return i;
    }
    i += lead.length;
  }
  return i;
}

}  // namespace

bool TextCodec::isSupported(const QByteArray& encodingName) {
  if (encodingName.isEmpty()) return false;
  IconvHandle handle("UTF-8", encodingName);
  return handle.valid();
}

ConversionResult TextCodec::convert(const QByteArray& bytes, const QByteArray& fromEncoding,
                                    const QByteArray& toEncoding, Mode mode) {
  ConversionResult result;
  IconvHandle handle(toEncoding, fromEncoding);
  if (!handle.valid()) {
    result.error = QStringLiteral("unsupported conversion from %1 to %2")
                       .arg(QString::fromLatin1(fromEncoding), QString::fromLatin1(toEncoding));
    return result;
  }
  QByteArray input = bytes;  // iconv wants a non-const pointer
  char* in = input.data();
  size_t inLeft = size_t(input.size());
  result.bytes.reserve(input.size());
  QByteArray replacement;
  bool clean = true;
  // glibc's iconv takes UTF-8 sequences past U+10FFFF for characters; the
  // standard's table of well-formed sequences decides what UTF-8 input holds.
  const bool utf8In = isUtf8Name(fromEncoding);
  while (true) {
    int err;
    if (utf8In) {
      bool cut = false;
      const size_t wellFormed = size_t(wellFormedStart(in, qsizetype(inLeft), false, &cut));
      size_t wellFormedLeft = wellFormed;
      err = runIconv(handle.get(), in, wellFormedLeft, result.bytes);
      inLeft -= wellFormed - wellFormedLeft;
      if (err == 0 && inLeft > 0) err = cut ? EINVAL : EILSEQ;
    } else {
      err = runIconv(handle.get(), in, inLeft, result.bytes);
    }
    if (err == 0) break;
    const qsizetype offset = qsizetype(in - input.data());
    if (result.errorOffset < 0) result.errorOffset = offset;
    clean = false;
    if (err == EINVAL)
      result.error = QStringLiteral("incomplete character at the end of the input (byte %1)").arg(offset);
    else if (err == EILSEQ)
      result.error = QStringLiteral("invalid or unconvertible input at byte %1").arg(offset);
    else
      result.error = QStringLiteral("conversion failed at byte %1").arg(offset);
    if (mode == Strict) return result;
    if (replacement.isEmpty()) replacement = replacementIn(toEncoding);
    result.bytes.append(replacement);
    // Skip the bad byte; an incomplete sequence at the end is dropped whole.
    if (err == EINVAL) break;
    const size_t step = std::min(inLeft, badInputStep(fromEncoding, in, inLeft));
    in += step;
    inLeft -= step;
    iconv(handle.get(), nullptr, nullptr, nullptr, nullptr);
  }
  result.ok = clean;
  if (clean) result.error.clear();
  return result;
}

QString TextCodec::decode(const QByteArray& bytes, const QByteArray& encoding, bool* ok) {
  const ConversionResult r = convert(bytes, encoding, "UTF-8", Replace);
  if (ok) *ok = r.ok;
  if (r.errorOffset < 0 && !r.ok)  // the encoding itself is unknown
    return QString();
  // Every character iconv gave is kept, a U+FEFF at the start included:
  // whether it is a byte-order mark is for the caller to say (TextEncoding
  // drops one), and QString::fromUtf8 would drop it silently.
  QStringDecoder toUtf16(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return toUtf16.decode(r.bytes);
}

QByteArray TextCodec::encode(const QString& text, const QByteArray& encoding, bool* ok) {
  const ConversionResult r = convert(text.toUtf8(), "UTF-8", encoding, Replace);
  if (ok) *ok = r.ok;
  return r.bytes;
}

// ------------------------------------------------------ IncrementalDecoder

IncrementalDecoder::IncrementalDecoder(const QByteArray& fromEncoding, const QByteArray& toEncoding)
    : mHandle(iconv_open(toEncoding.constData(), fromEncoding.constData())),
      mAsciiToUtf8(fromEncoding.toUpper() == "ASCII" && isUtf8Name(toEncoding)),
      mUtf8In(isUtf8Name(fromEncoding)),
      mPassThrough(mAsciiToUtf8 || (mUtf8In && isUtf8Name(toEncoding))) {
  if (!isValid())
    mError = QStringLiteral("unsupported conversion from %1 to %2")
                 .arg(QString::fromLatin1(fromEncoding), QString::fromLatin1(toEncoding));
}

IncrementalDecoder::~IncrementalDecoder() {
  if (isValid()) iconv_close(static_cast<iconv_t>(mHandle));
}

bool IncrementalDecoder::isValid() const { return static_cast<iconv_t>(mHandle) != reinterpret_cast<iconv_t>(-1); }

void IncrementalDecoder::fail(qint64 offset, const QString& why) {
  mErrorOffset = offset;
  mError = why;
}

qsizetype IncrementalDecoder::finishCarry(const char* data, qsizetype size, QByteArray& out) {
  if (!isValid() || mErrorOffset >= 0) return -1;
  // A character left from the previous block is finished first, with as
  // few bytes of this block as it needs (at most a few: the carry is one
  // character's start).
  qsizetype used = 0;
  while (!mCarry.isEmpty() && used < size) {
    mCarry.append(data[used++]);
    bool cut = false;
    if (mUtf8In && wellFormedStart(mCarry.constData(), mCarry.size(), false, &cut) < mCarry.size() && !cut) {
      fail(mConsumed, QStringLiteral("invalid or unconvertible input at byte %1").arg(mConsumed));
      return -1;
    }
    char* in = mCarry.data();
    size_t left = size_t(mCarry.size());
    const int err = runIconv(static_cast<iconv_t>(mHandle), in, left, out);
    if (err == EINVAL) continue;  // still incomplete: take one more byte
    if (err != 0) {
      fail(mConsumed, QStringLiteral("invalid or unconvertible input at byte %1").arg(mConsumed));
      return -1;
    }
    mConsumed += mCarry.size();
    mCarry.clear();
  }
  return used;
}

qsizetype IncrementalDecoder::takeValid(const char* data, qsizetype size) {
  if (!mPassThrough || !isValid() || mErrorOffset >= 0 || !mCarry.isEmpty() || size <= 0) return 0;
  bool cut;
  const qsizetype valid = wellFormedStart(data, size, mAsciiToUtf8, &cut);
  mConsumed += valid;
  return valid;
}

bool IncrementalDecoder::feed(const char* data, qsizetype size, QByteArray& out) {
  if (size <= 0) return isValid() && mErrorOffset < 0;
  const qsizetype carried = finishCarry(data, size, out);
  if (carried < 0) return false;
  data += carried;
  size -= carried;
  if (size == 0) return true;
  if (mAsciiToUtf8) {
    // ASCII is UTF-8 already: only a byte above 127 needs telling.
    bool cut;
    const qsizetype valid = wellFormedStart(data, size, true, &cut);
    out.append(data, valid);
    mConsumed += valid;
    if (valid == size) return true;
    fail(mConsumed, QStringLiteral("invalid or unconvertible input at byte %1").arg(mConsumed));
    return false;
  }
  // UTF-8 goes to iconv only as far as it is well formed (see convert).
  bool cut = false;
  const qsizetype wellFormed = mUtf8In ? wellFormedStart(data, size, false, &cut) : size;
  char* in = const_cast<char*>(data);  // iconv does not write through it
  size_t left = size_t(wellFormed);
  int err = convertInto(in, left, out);
  if (err == 0 && wellFormed < size) {
    err = cut ? EINVAL : EILSEQ;
    left += size_t(size - wellFormed);
  }
  const qint64 taken = qint64(size) - qint64(left);
  if (err == EINVAL) {
    mCarry = QByteArray(in, qsizetype(left));
    mConsumed += taken;
    return true;
  }
  mConsumed += taken;
  if (err != 0) {
    fail(mConsumed, QStringLiteral("invalid or unconvertible input at byte %1").arg(mConsumed));
    return false;
  }
  return true;
}

// iconv straight into the end of out, made large enough first: a block
// converts without a copy through a small buffer.
int IncrementalDecoder::convertInto(char*& in, size_t& inLeft, QByteArray& out) {
  const auto handle = static_cast<iconv_t>(mHandle);
  qsizetype used = out.size();
  while (true) {
    out.resize(used + qsizetype(inLeft) * 4 + 16);
    char* outPtr = out.data() + used;
    size_t outLeft = size_t(out.size() - used);
    const size_t rc = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
    used = qsizetype(outPtr - out.data());
    if (rc != size_t(-1) || errno != E2BIG) {
      const int err = rc == size_t(-1) ? errno : 0;
      out.resize(used);
      return err;
    }
  }
}

bool IncrementalDecoder::finish(QByteArray& out) {
  (void)out;
  if (!isValid() || mErrorOffset >= 0) return false;
  if (!mCarry.isEmpty()) {
    fail(mConsumed, QStringLiteral("incomplete character at the end of the input (byte %1)").arg(mConsumed));
    return false;
  }
  return true;
}

}  // namespace platform
