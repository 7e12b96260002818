// Header and record lines of the separated-text exports, byte for byte.
#include "export/SeparatedTextWriter.h"

#include "db/engine/FieldTypes.h"
#include "util/Numbers.h"
#include "util/Strings.h"

#include <cmath>
#include <cstring>

namespace qrxexport {

namespace {

constexpr char kLineEnd = '\r';

// CR and LF become blanks, in place; the common value holds neither.
void blankLineBreaks(QByteArray& bytes) {
  if (std::memchr(bytes.constData(), '\r', bytes.size()) == nullptr &&
      std::memchr(bytes.constData(), '\n', bytes.size()) == nullptr)
    return;
  for (char& c : bytes)
    if (c == '\r' || c == '\n') c = ' ';
}

enum class Kind { Currency, Float, Binary, Other };

Kind kindOf(const RecordSet& records, int column0) {
  switch (records.ColumnType(column0)) {
    case FieldTypes::kCurrency: return Kind::Currency;
    case FieldTypes::kFloat:
    case FieldTypes::kDouble: return Kind::Float;
    case FieldTypes::kBinary:
    case FieldTypes::kLongBinary: return Kind::Binary;
    default: return Kind::Other;
  }
}

QByteArray textOfKind(RecordSet& records, int column1, Kind kind, const QLocale& locale) {
  DatabaseField field = records.IdxField(column1);
  QByteArray bytes;
  switch (kind) {
    case Kind::Currency:
      bytes = field.IsNull() ? QByteArray() : SeparatedTextWriter::currencyText(field.StringValue(), locale).toUtf8();
      break;
    case Kind::Float:
      bytes = field.IsNull() ? QByteArray() : SeparatedTextWriter::floatText(field.DoubleValue(), locale).toUtf8();
      break;
    // Bytes are written as the record set's text of them (never raw, so
    // the file stays UTF-8).
    case Kind::Binary: bytes = field.StringValue().toUtf8(); break;
    // The stored UTF-8 of a text as it is; the text of any other value.
    case Kind::Other: bytes = field.NativeValue(); break;
  }
  blankLineBreaks(bytes);
  return bytes;
}

}  // namespace

SeparatedTextWriter::SeparatedTextWriter(QIODevice& device, const QString& separator, const QLocale& locale)
    : mDevice(device), mSeparator(separator.toUtf8()), mLocale(locale) {
  mLocale.setNumberOptions(QLocale::OmitGroupSeparator);
}

QString SeparatedTextWriter::floatText(double value, const QLocale& locale) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  return plain.toString(value, 'g', QLocale::FloatingPointShortest);
}

QString SeparatedTextWriter::currencyText(const QString& fieldText, const QLocale& locale) {
  const Utilitaires::Currency amount = Utilitaires::ToCurrency(fieldText);
  // Two decimals as currencies are shown, more when the amount has them:
  // no stored digit is lost.
  const qint64 fraction = amount.raw() % Utilitaires::Currency::kScale;
  const int decimals = fraction % 100 == 0 ? 2 : fraction % 10 == 0 ? 3 : 4;
  // The locale writes the amount as the user reads amounts, grouping
  // included. A locale may show a negative amount in parentheses, which the
  // cleaning below would drop: the minus sign is put back in front.
  QLocale asShown = locale;
  asShown.setNumberOptions(QLocale::DefaultNumberOptions);
  const double value = amount.toDouble();
  const QString digits = Utilitaires::RemoveNonNumericChars(
      asShown.toCurrencyString(std::abs(value), QString(), decimals));
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

QByteArray SeparatedTextWriter::valueText(RecordSet& records, int column1, const QLocale& locale) {
  return textOfKind(records, column1, kindOf(records, column1 - 1), locale);
}

bool SeparatedTextWriter::writeHeader(const QStringList& headers) {
  appendLine(headers);
  return flush();
}

void SeparatedTextWriter::appendLine(const QStringList& texts) {
  for (const QString& text : texts) {
    QByteArray bytes = text.toUtf8();
    blankLineBreaks(bytes);
    mBuffer += bytes;
    mBuffer += mSeparator;
  }
  mBuffer += kLineEnd;
}

bool SeparatedTextWriter::writeRecords(RecordSet& block) {
  if (!mOk) return false;
  const int columns = block.FieldCount();
  std::vector<Kind> kinds;
  kinds.reserve(columns);
  for (int c = 0; c < columns; ++c) kinds.push_back(kindOf(block, c));
  for (block.MoveFirst(); !block.IsEOF(); block.MoveNext()) {
    for (int c = 0; c < columns; ++c) {
      mBuffer += textOfKind(block, c + 1, kinds[c], mLocale);
      mBuffer += mSeparator;
    }
    mBuffer += kLineEnd;
  }
  return flush();
}

bool SeparatedTextWriter::flush() {
  if (!mOk) return false;
  if (!mBuffer.isEmpty() && mDevice.write(mBuffer) != mBuffer.size()) mOk = false;
  mBuffer.clear();
  return mOk;
}

}  // namespace qrxexport
