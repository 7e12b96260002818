// A small, tolerant reader of RTF data. It turns an RTF document into styled
// runs (text with font, size, bold, italic, underline and colour), paragraph
// breaks and paragraph alignments, which is what the styled text fields
// store and show. It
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
  QString fontName;      // empty: the reader's default font
  double fontSize = 12;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color;  // invalid: the default (automatic) colour

  bool operator==(const RTFCharacterStyle& other) const = default;
};

// A stretch of text in one style. Paragraph ends inside the text are "\n",
// tabs "\t".
struct RTFRun {
  QString text;
  RTFCharacterStyle style;

  bool operator==(const RTFRun& other) const = default;
};

// RTF has no paragraph styles of its own beyond these four (\ql \qr \qc \qj).
enum class RTFAlignment { Left, Right, Center, Justify };

// The paragraphs of a document are the "\n"-separated lines of its text; a
// paragraph's alignment is the one in effect at its end (its \par, or for the
// last paragraph the last text or paragraph word read).
struct RTFDocument {
  std::vector<RTFRun> runs;              // adjacent runs of equal style are merged
  std::vector<RTFAlignment> alignments;  // per paragraph; missing entries are Left

  // Adds text in a style at the end, as part of the last run when it has
  // that style; empty text adds nothing. Paragraph alignments are the
  // caller's to keep.
  void append(const QString& text, const RTFCharacterStyle& style);

  QString plainText() const;
  qsizetype paragraphCount() const;  // the "\n" in the text plus one
  RTFAlignment alignment(qsizetype paragraph) const;

  // Same runs, and every paragraph aligned alike.
  bool operator==(const RTFDocument& other) const;
};

class RTFReader {
public:
  static RTFDocument read(const QByteArray& rtf);
};

}  // namespace Utilitaires
