// The bridge between RTFDocument and QTextDocument, by which a styled text
// area shows RTF in a QTextEdit and writes what the user made of it back as
// RTF. Runs become character formats (font family, point size, weight,
// italic, underline, foreground colour) and paragraph alignments block
// alignments; the other way, every fragment of every block becomes a run,
// adjacent fragments of one style one run, so the document's runs are the
// character-style runs of the whole text.
//
// The "\n" between two paragraphs carries the style of the separator that
// QTextDocument keeps before a block (the block's char format), so an RTF
// document survives the trip through a QTextDocument unchanged. Characters
// QTextCursor takes as paragraph ends ("\r", U+2029) are not kept as such.
#pragma once

#include "util/RTFReader.h"

#include <QByteArray>
#include <QFont>
#include <QTextCharFormat>

class QTextDocument;

namespace Utilitaires {

class RTFTextDocument {
public:
  // Replaces the content of `target`, with undo/redo off while loading
  // (its setting is restored afterwards) and an empty undo history.
  static void load(const RTFDocument& document, QTextDocument& target);
  static RTFDocument capture(const QTextDocument& source);

  static void loadRTF(const QByteArray& rtf, QTextDocument& target);
  static QByteArray toRTF(const QTextDocument& source);

  static QTextCharFormat charFormat(const RTFCharacterStyle& style);
  // A format without a point size has the size of `defaultFont`.
  static RTFCharacterStyle characterStyle(const QTextCharFormat& format, const QFont& defaultFont);
  static Qt::Alignment qtAlignment(RTFAlignment alignment);
  static RTFAlignment alignment(Qt::Alignment alignment);
};

}  // namespace Utilitaires
