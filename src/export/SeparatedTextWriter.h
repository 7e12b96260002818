// The writer of separated-text exports: a header line and record lines, in
// the byte form existing readers of these files expect and which is kept
// byte for byte: every field followed by the separator (the last one of a
// line too), CR alone as line end, UTF-8 without a byte-order mark.
//
// A value is written by the type the record set reports for its column:
// a currency amount as the locale writes it with its currency sign and
// blanks removed (digits, ",", ".", "-" stay); a floating-point value with
// the shortest digits that read back the same, the locale's decimal mark
// and no grouping; a binary value in its hex form ("\x89504e47…",
// ValueText::binaryText), which the import reads back to the same bytes;
// any other value as the record set's text.
//
// With ";" or "," between the fields, a value holding the separator, a
// double quote, a CR or an LF is written in quotes as spreadsheets read it
// (util/SeparatedValues.h): its quotes doubled, its line ends kept, so it
// reads back whole; any other value is written as it is. With any other
// separator (Tab) nothing is quoted, and a CR or an LF in a value becomes a
// blank, so a value never breaks its line.
//
// Lines are gathered in memory and handed to the device a block of records
// at a time, so a write failure is known (and the export stopped) at the
// block that met it.
#pragma once

#include "db/engine/RecordSet.h"
#include "export/LocaleFloatText.h"

#include <QByteArray>
#include <QIODevice>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <string>

namespace qrxexport {

class SeparatedTextWriter {
public:
  SeparatedTextWriter(QIODevice& device, const QString& separator, const QLocale& locale);

  // False once a write failed; later calls then write nothing.
  bool writeHeader(const QStringList& headers);
  // Every record of the block, from its first.
  bool writeRecords(RecordSet& block);
  // A line of texts already made (a list's display texts), gathered with
  // the lines before it until flushLines hands them to the device.
  void appendLine(const QStringList& texts);
  bool flushLines() { return flush(); }

  // A float in the locale: shortest round-trip digits, no grouping.
  static QString floatText(double value, const QLocale& locale);
  // A currency amount's text (the field's text read as an amount) in the
  // locale, reduced to digits, ",", "." and "-".
  static QString currencyText(const QString& fieldText, const QLocale& locale);

  bool ok() const { return mOk; }

private:
  enum class Kind { Currency, Float, Binary, OwnKind, Other };
  static Kind kindOf(const RecordSet& records, int column0);
  // The column's value text at the end of the buffer.
  void appendValue(const DatabaseField& field, Kind kind);
  // The value written from `start` on made fit to stand between the
  // separators: quoted or its line ends blanked.
  void finishValue(size_t start);
  bool flush();

  QIODevice& mDevice;
  std::string mSeparator;
  bool mQuotes = false;  // values that need it are quoted
  LocaleFloatText mFloats;
  QLocale mAmounts;  // the locale with its grouping, as amounts are shown
  std::string mBuffer;
  bool mOk = true;
};

}  // namespace qrxexport
