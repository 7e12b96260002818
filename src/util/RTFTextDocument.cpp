// Loading goes through one QTextCursor inside one edit block with undo off,
// the way QTextDocument::setHtml fills a document; capturing walks the
// blocks and their fragments once, converting each distinct format once.
#include "util/RTFTextDocument.h"

#include "util/RTFWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace Utilitaires {

namespace {

// A left-aligned paragraph gets a format with no alignment set at all, and alignment() reads that
// back as Left, so the round trip still holds.
QTextBlockFormat blockFormat(RTFAlignment alignment) {
  QTextBlockFormat format;
  if (alignment != RTFAlignment::Left) format.setAlignment(RTFTextDocument::qtAlignment(alignment));
  return format;
}

}  // namespace

void RTFTextDocument::load(const RTFDocument& document, QTextDocument& target) {
  const bool undo = target.isUndoRedoEnabled();
  target.setUndoRedoEnabled(false);
  target.clear();
  QTextCursor cursor(&target);
  cursor.beginEditBlock();
  qsizetype paragraph = 0;
  // A cleared document still has one empty block, and the loop only opens blocks after a "\n", so
  // paragraph 0 must get its alignment here.
  cursor.setBlockFormat(blockFormat(document.alignment(0)));
  for (const RTFRun& run : document.runs) {
    const QTextCharFormat format = charFormat(run.style);
    qsizetype from = 0;
    // Each "\n" closes the current block and opens the next. For "a\nb", end is 1: "a" goes in, a
    // block opens with the alignment of paragraph 1, from becomes 2, and "b" is left for the
    // insert after the loop.
    for (qsizetype end = run.text.indexOf(u'\n'); end >= 0; end = run.text.indexOf(u'\n', from)) {
      if (end > from) cursor.insertText(run.text.mid(from, end - from), format);
      // The character format passed here stays with the new block as its separator's style, which
      // capture() reads back for the "\n".
      cursor.insertBlock(blockFormat(document.alignment(++paragraph)), format);
      from = end + 1;
    }
    if (from < run.text.size()) cursor.insertText(from == 0 ? run.text : run.text.mid(from), format);
  }
  cursor.endEditBlock();
  target.setUndoRedoEnabled(undo);
}

RTFDocument RTFTextDocument::capture(const QTextDocument& source) {
  RTFDocument document;
  const QFont defaultFont = source.defaultFont();
  int cachedIndex = -1;
  RTFCharacterStyle cachedStyle;
  // Returns a reference to the one cached style, so a result must be used before the next call
  // with another index overwrites it. Comparing indices is enough because equal indices in one
  // document mean the same format.
  auto styleOf = [&](int index, const QTextCharFormat& format) -> const RTFCharacterStyle& {
    if (index != cachedIndex) {
      cachedIndex = index;
      cachedStyle = characterStyle(format, defaultFont);
    }
    return cachedStyle;
  };
  for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
    // The first block has no paragraph end before it: three blocks give two "\n".
    if (block != source.begin())
      document.append(QStringLiteral("\n"), styleOf(block.charFormatIndex(), block.charFormat()));
    // Pushed for empty blocks too, so that entry n belongs to line n of the text.
    document.alignments.push_back(alignment(block.blockFormat().alignment()));
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid())
        document.append(fragment.text(), styleOf(fragment.charFormatIndex(), fragment.charFormat()));
    }
  }
  return document;
}

void RTFTextDocument::loadRTF(const QByteArray& rtf, QTextDocument& target) { load(RTFReader::read(rtf), target); }

QByteArray RTFTextDocument::toRTF(const QTextDocument& source) { return RTFWriter::write(capture(source)); }

QTextCharFormat RTFTextDocument::charFormat(const RTFCharacterStyle& style) {
  QTextCharFormat format;
  if (!style.fontName.isEmpty()) format.setFontFamilies({style.fontName});
  format.setFontPointSize(style.fontSize);
  if (style.bold) format.setFontWeight(QFont::Bold);
  if (style.italic) format.setFontItalic(true);
  if (style.underline) format.setFontUnderline(true);
  if (style.color.isValid()) format.setForeground(style.color);
  return format;
}

RTFCharacterStyle RTFTextDocument::characterStyle(const QTextCharFormat& format, const QFont& defaultFont) {
  RTFCharacterStyle style;
  const QStringList families = format.fontFamilies().toStringList();
  // Only the first family is kept. Without one the name stays empty, even though defaultFont has a
  // family; only the size falls back to it.
  if (!families.isEmpty()) style.fontName = families.first();
  // A default font sized in pixels reports a point size of -1, in which case the style keeps its
  // initial 12 points.
  if (format.fontPointSize() > 0)
    style.fontSize = format.fontPointSize();
  else if (defaultFont.pointSizeF() > 0)
    style.fontSize = defaultFont.pointSizeF();
  // charFormat() only ever sets Bold, but text from elsewhere may have other weights: DemiBold and
  // heavier count as bold, Medium does not.
  style.bold = format.fontWeight() >= QFont::DemiBold;
  style.italic = format.fontItalic();
  style.underline = format.fontUnderline();
  // A missing brush would still report black, so it is tested first to keep the colour invalid,
  // meaning automatic.
  if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
    const QColor color = format.foreground().color();
    // Rebuilt from its three channels, which drops alpha and the colour model; otherwise QColor's
    // comparison could keep apart runs that look alike.
    style.color = QColor(color.red(), color.green(), color.blue());
  }
  return style;
}

Qt::Alignment RTFTextDocument::qtAlignment(RTFAlignment alignment) {
  switch (alignment) {
    case RTFAlignment::Left: return Qt::AlignLeft;
    case RTFAlignment::Right: return Qt::AlignRight;
    case RTFAlignment::Center: return Qt::AlignHCenter;
    case RTFAlignment::Justify: return Qt::AlignJustify;
  }
  return Qt::AlignLeft;
}

RTFAlignment RTFTextDocument::alignment(Qt::Alignment alignment) {
  // Bits are tested rather than whole values, since the flags may also hold vertical alignment;
  // whatever matches none of these is Left.
  if (alignment & Qt::AlignHCenter) return RTFAlignment::Center;
  if (alignment & Qt::AlignJustify) return RTFAlignment::Justify;
  if (alignment & Qt::AlignRight) return RTFAlignment::Right;
  return RTFAlignment::Left;
}

}  // namespace Utilitaires
