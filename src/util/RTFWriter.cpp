// The RTF writer: the font and colour tables first, then one pass over the
// runs. Each run starts with \plain and the words of its style, so no group
// state has to be followed; paragraph alignment changes with \pard right
// after the \par that ends a paragraph. The output buffer is reserved once
// and only appended to, so writing stays linear in the size of the text.
#include "util/RTFWriter.h"

#include <QHash>
#include <charconv>

namespace Utilitaires {

namespace {

class Writer {
public:
  explicit Writer(const RTFDocument& document) : mDocument(document) {}

  QByteArray run() {
    collectTables();
    qsizetype textSize = 0;
    for (const RTFRun& run : mDocument.runs) textSize += run.text.size();
    mOut.reserve(textSize + textSize / 4 + qsizetype(mDocument.runs.size()) * 32 + 256);
    mOut += "{\\rtf1\\ansi\\ansicpg1252\\uc1";
    writeFontTable();
    writeColorTable();
    mOut += "\n\\pard";
    mAlignment = mDocument.alignment(0);
    appendAlignmentWord(mAlignment);
    for (const RTFRun& run : mDocument.runs) {
      if (run.text.isEmpty()) continue;
      appendStyle(run.style);
      appendText(run.text);
    }
    mOut += "}";
    return std::move(mOut);
  }

private:
  // Fonts are numbered from 1: the reader gives text in font 0 (the default
  // font) that font's name, and a run without a font name must come back
  // without one.
  void collectTables() {
    for (const RTFRun& run : mDocument.runs) {
      if (!run.style.fontName.isEmpty() && !mFonts.contains(run.style.fontName)) {
        mFonts.insert(run.style.fontName, int(mFontOrder.size()) + 1);
        mFontOrder.push_back(run.style.fontName);
      }
      if (run.style.color.isValid() && !mColors.contains(rgbOf(run.style.color))) {
        mColors.insert(rgbOf(run.style.color), int(mColorOrder.size()) + 1);
        mColorOrder.push_back(run.style.color.toRgb());
      }
    }
  }

  static QRgb rgbOf(const QColor& color) { return color.rgb() | 0xFF000000u; }

  void writeFontTable() {
    if (mFontOrder.empty()) return;
    mOut += "{\\fonttbl";
    for (size_t i = 0; i < mFontOrder.size(); ++i) {
      mOut += "{\\f";
      appendNumber(int(i) + 1);
      mOut += "\\fnil ";
      for (QChar c : mFontOrder[i])
        if (c != u';') appendChar(c.unicode());
      mOut += ";}";
    }
    mOut += "}";
  }

  void writeColorTable() {
    if (mColorOrder.empty()) return;
    mOut += "{\\colortbl;";
    for (const QColor& color : mColorOrder) {
      mOut += "\\red";
      appendNumber(color.red());
      mOut += "\\green";
      appendNumber(color.green());
      mOut += "\\blue";
      appendNumber(color.blue());
      mOut += ';';
    }
    mOut += "}";
  }

  void appendStyle(const RTFCharacterStyle& style) {
    mOut += "\\plain";
    if (!style.fontName.isEmpty()) {
      mOut += "\\f";
      appendNumber(mFonts.value(style.fontName));
    }
    mOut += "\\fs";
    appendNumber(qMax(1, int(qRound(style.fontSize * 2))));
    if (style.bold) mOut += "\\b";
    if (style.italic) mOut += "\\i";
    if (style.underline) mOut += "\\ul";
    if (style.color.isValid()) {
      mOut += "\\cf";
      appendNumber(mColors.value(rgbOf(style.color)));
    }
    mOut += ' ';
  }

  void appendText(const QString& text) {
    for (QChar c : text) {
      if (c == u'\n')
        endParagraph();
      else if (c == u'\t')
        mOut += "\\tab ";
      else if (c.unicode() == 0x2028)  // a line break inside a paragraph
        mOut += "\\u8232\\line ";
      else
        appendChar(c.unicode());
    }
  }

  void endParagraph() {
    mOut += "\\par\n";
    ++mParagraph;
    const RTFAlignment next = mDocument.alignment(mParagraph);
    if (next == mAlignment) return;
    mAlignment = next;
    mOut += "\\pard";
    appendAlignmentWord(next);
    mOut += ' ';
  }

  void appendAlignmentWord(RTFAlignment alignment) {
    switch (alignment) {
      case RTFAlignment::Left: break;
      case RTFAlignment::Right: mOut += "\\qr"; break;
      case RTFAlignment::Center: mOut += "\\qc"; break;
      case RTFAlignment::Justify: mOut += "\\qj"; break;
    }
  }

  // One UTF-16 code unit: printable ASCII as itself (RTF's three special
  // characters escaped), anything else as \uN with N signed 16-bit.
  void appendChar(char16_t unit) {
    if (unit == u'\\' || unit == u'{' || unit == u'}') {
      mOut += '\\';
      mOut += char(unit);
    } else if (unit >= 0x20 && unit < 0x7F) {
      mOut += char(unit);
    } else {
      mOut += "\\u";
      appendNumber(unit > 0x7FFF ? int(unit) - 0x10000 : int(unit));
      mOut += '?';
    }
  }

  void appendNumber(int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    mOut.append(buffer, result.ptr - buffer);
  }

  const RTFDocument& mDocument;
  QByteArray mOut;
  QHash<QString, int> mFonts;
  std::vector<QString> mFontOrder;
  QHash<QRgb, int> mColors;
  std::vector<QColor> mColorOrder;
  RTFAlignment mAlignment = RTFAlignment::Left;
  qsizetype mParagraph = 0;
};

}  // namespace

QByteArray RTFWriter::write(const RTFDocument& document) { return Writer(document).run(); }

}  // namespace Utilitaires
