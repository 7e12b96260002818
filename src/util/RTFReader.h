// A small, tolerant reader of RTF data. It turns an RTF document into styled
// runs (text with font, size, bold, italic, underline and colour) and
// paragraph breaks, which is what the styled text fields store and show. It
// understands groups, control words and symbols, \'hh escapes in the
// document's code page, \uN with its fallback characters, and the font and
// colour tables (read for the runs' styles, never shown as text); every
// other destination marked \* and the known non-text destinations (pictures,
// headers, document information, style sheets) are skipped.
//
// Malformed input never fails: unbalanced braces, unknown control words and a
// missing header are ignored and whatever text is there comes out.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <vector>

namespace Utilitaires {

struct RTFCharacterStyle {
  QString fontName;         // empty: the reader's default font
  double fontSize = 12;     // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color;             // invalid: the default (automatic) colour

  bool operator==(const RTFCharacterStyle& other) const = default;
};

// A stretch of text in one style. Paragraph ends inside the text are "\n",
// tabs "\t".
struct RTFRun {
  QString text;
  RTFCharacterStyle style;
};

struct RTFDocument {
  std::vector<RTFRun> runs;     // adjacent runs of equal style are merged
  QString plainText() const;
};

class RTFReader {
public:
  static RTFDocument read(const QByteArray& rtf);
};

}  // namespace Utilitaires
