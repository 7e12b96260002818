// Line ends, lines and wrapping. Texts arrive with CR (old Mac files and the
// framework's own multi-line values), LF or CRLF line ends; these functions
// find which one a text uses, count and normalise them, cut texts and files
// into lines (guessing a file's encoding when none is given), and wrap lines
// to a width for help tags and plain-text output.
#pragma once

#include "util/Encodings.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace Utilitaires {

inline const QString kCR = QStringLiteral("\r");
inline const QString kLF = QStringLiteral("\n");
inline const QString kCRLF = QStringLiteral("\r\n");

// The line end of the platform the program runs on (LF here).
QString DefaultEndOfLine();

// The last line end the text uses (CRLF, CR or LF), or defaultEnd when it
// has none.
QString EndOfLineOf(const QString& text, const QString& defaultEnd);
// The same on bytes: the line end comes back in the text's own encoding (two
// or four bytes per character in UTF-16 or UTF-32).
QByteArray EndOfLineOf(const EncodedText& text, const QByteArray& defaultEnd);

// CRLF when the text holds one anywhere, else CR, else LF, else "".
QString DetectEndOfLine(const QString& text);

// Every line end (CRLF, CR or LF) made one CR, and trailing CRs removed.
QString NormalizeEndOfLines(const QString& text);

// 0 for an empty text; otherwise the most lines found by cutting at CR, at
// LF or at CRLF (a trailing line end adds an empty line).
qint64 CountLines(const QString& text);

// The stream's whole content (from its start, whatever its position) cut at
// lineEnd (CR when empty). Without encoding, the encoding is guessed from the
// content. A trailing line end gives an empty last line; an empty stream
// gives no line. A null stream raises platform::NilObjectError.
QStringList ReadLines(QIODevice* stream, const TextEncoding& encoding, const QString& lineEnd);
// The text cut at lineEnd (CR when empty), after one trailing lineEnd is
// dropped. An empty text gives no line.
QStringList ReadLines(const QString& text, const QString& lineEnd);

// Wraps the lines in place to width characters (at least 1): a long line is
// broken at the last space, control character or "-" that fits (a hyphen
// starts the next line; a space is dropped), or cut at the width when there
// is none. With rejoin, lines that continue a long line (the line before is
// at least width - 20 long, and this one starts with a visible character
// other than ">" or "|") are first joined to it with a space.
void WrapLines(QStringList& lines, qint64 width, bool rejoin);

// The text cut at lineEnd (when empty, the text's own line end, or the
// platform's), wrapped with WrapLines and joined again with the same end.
QString WrapText(const QString& text, qint64 width, bool rejoin, const QString& lineEnd = QString());

}  // namespace Utilitaires
