// Header and record lines of the separated-text exports, byte for byte.
#include "export/SeparatedTextWriter.h"

#include "db/engine/FieldTypes.h"
#include "db/engine/ValueText.h"
#include "export/FileValueText.h"
#include "util/Numbers.h"
#include "util/SeparatedValues.h"
#include "util/Strings.h"

#include <cmath>
#include <vector>

namespace qrxexport {

namespace {

constexpr char kLineEnd = '\r';

// CR and LF become blanks, in place, from the given position on.
void blankLineBreaks(std::string& bytes, size_t from) {
  for (auto c = bytes.begin() + static_cast<std::ptrdiff_t>(from); c != bytes.end(); ++c)
    if (*c == '\r' || *c == '\n') *c = ' ';
}

void append(std::string& out, QByteArrayView bytes) { out.append(bytes.data(), static_cast<size_t>(bytes.size())); }

QLocale withGrouping(const QLocale& locale) {
  QLocale asShown = locale;
  asShown.setNumberOptions(QLocale::DefaultNumberOptions);
  return asShown;
}

// The locale (its grouping on) writes the amount as the user reads
// amounts.
QString amountText(const QString& fieldText, const QLocale& asShown) {
  const Utilitaires::Currency amount = Utilitaires::ToCurrency(fieldText);
  // Two decimals as currencies are shown, more when the amount has them:
  // no stored digit is lost.
  const qint64 fraction = amount.raw() % Utilitaires::Currency::kScale;
  const int decimals = fraction % 100 == 0 ? 2 : fraction % 10 == 0 ? 3 : 4;
  // A locale may show a negative amount in parentheses, which the cleaning
  // below would drop: the minus sign is put back in front.
  const double value = amount.toDouble();
  const QString digits = Utilitaires::RemoveNonNumericChars(
      asShown.toCurrencyString(std::abs(value), QString(), decimals));
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace

SeparatedTextWriter::SeparatedTextWriter(QIODevice& device, const QString& separator, const QLocale& locale)
    : mDevice(device),
      mSeparator(separator.toStdString()),
      mQuotes(separator.size() == 1 && SeparatedValues::quotes(separator.at(0).unicode())),
      mFloats(locale),
      mAmounts(withGrouping(locale)) {}

QString SeparatedTextWriter::floatText(double value, const QLocale& locale) {
  return LocaleFloatText(locale).text(value);
}

QString SeparatedTextWriter::currencyText(const QString& fieldText, const QLocale& locale) {
  return amountText(fieldText, withGrouping(locale));
}

SeparatedTextWriter::Kind SeparatedTextWriter::kindOf(const RecordSet& records, int column0) {
  if (records.columnInfo(column0).untyped) return Kind::OwnKind;
  const int type = records.ColumnType(column0);
  if (FieldTypes::isBinary(type)) return Kind::Binary;
  switch (type) {
    case FieldTypes::kCurrency: return Kind::Currency;
    case FieldTypes::kFloat:
    case FieldTypes::kDouble: return Kind::Float;
    default: return Kind::Other;
  }
}

void SeparatedTextWriter::appendValue(const DatabaseField& field, Kind kind) {
  const size_t start = mBuffer.size();
  switch (kind) {
    case Kind::Currency:
      if (!field.IsNull()) mBuffer += amountText(field.StringValue(), mAmounts).toStdString();
      break;
    case Kind::Float:
      if (!field.IsNull()) mFloats.append(field.DoubleValue(), mBuffer);
      break;
    // Bytes in their hex form, and each value of a column of no declared
    // type by its own kind: the file stays UTF-8 and the import reads the
    // same values back.
    case Kind::Binary:
    case Kind::OwnKind:
      if (const std::optional<QByteArray> text = fileValueText(field)) {
        append(mBuffer, *text);
        break;
      }
      [[fallthrough]];
    // The stored UTF-8 of a text as it is; the text of any other value.
    case Kind::Other: {
      DatabaseField::NativeScratch scratch;
      append(mBuffer, field.NativeBytes(scratch));
      break;
    }
  }
  finishValue(start);
}

void SeparatedTextWriter::finishValue(size_t start) {
  if (!mQuotes) {
    blankLineBreaks(mBuffer, start);
    return;
  }
  const QByteArrayView value(mBuffer.data() + start, qsizetype(mBuffer.size() - start));
  if (!SeparatedValues::needsQuotes(value, mSeparator.front())) return;
  const std::string plain(value.data(), size_t(value.size()));
  mBuffer.resize(start);
  SeparatedValues::appendQuoted(mBuffer, plain);
}

bool SeparatedTextWriter::writeHeader(const QStringList& headers) {
  appendLine(headers);
  return flush();
}

void SeparatedTextWriter::appendLine(const QStringList& texts) {
  for (const QString& text : texts) {
    const size_t start = mBuffer.size();
    append(mBuffer, text.toUtf8());
    finishValue(start);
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
      appendValue(block.IdxField(c + 1), kinds[c]);
      mBuffer += mSeparator;
    }
    mBuffer += kLineEnd;
  }
  return flush();
}

bool SeparatedTextWriter::flush() {
  if (!mOk) return false;
  const auto size = static_cast<qint64>(mBuffer.size());
  if (size > 0 && mDevice.write(mBuffer.data(), size) != size) mOk = false;
  mBuffer.clear();  // the memory stays for the next block
  return mOk;
}

}  // namespace qrxexport
