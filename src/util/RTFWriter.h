// Writes an RTFDocument as RTF that RTFReader reads back to the same
// document: the same runs with the same styles, the same paragraphs and
// alignments, the same text character for character. The output is plain
// ASCII: every other character is written as \uN (UTF-16 code units, signed,
// so characters beyond the BMP come as two of them) followed by a "?" for
// readers without Unicode.
//
// Font sizes are stored to the half point, as RTF counts them; a font name
// cannot hold ";" in RTF, so that character is left out of font names. Runs
// the reader would not make (empty ones, neighbours of one style) come back
// merged. A U+2028 line break is followed by \line for readers without
// Unicode.
#pragma once

#include "util/RTFReader.h"

#include <QByteArray>

namespace Utilitaires {

class RTFWriter {
public:
  static QByteArray write(const RTFDocument& document);
};

}  // namespace Utilitaires
