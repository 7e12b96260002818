// The styled text area as a print template: it works out the text to print
// (its subclass's answer, else its column with "[1]" as placeholder in its
// own text, else its own text), loads it into itself and draws it at its
// own place on the page through QTextDocument::drawContents.
//
// Positions and sizes are the area's own, in the screen's units; a printer
// of another resolution is scaled to them, so a page prints as the window
// shows it. The height of the content is read from the document's layout
// at the area's width, which is what drawing at growing heights would find.
#include "fields/QRXTextArea.h"

#include "appbase/Alerts.h"
#include "records/QRXRecordSet.h"
#include "util/Encodings.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>
#include <memory>

namespace {

// The area's content laid out at the area's width, as printed.
std::unique_ptr<QTextDocument> printedCopy(const QTextDocument& source, int width) {
  std::unique_ptr<QTextDocument> copy(source.clone());
  copy->setTextWidth(width);
  return copy;
}

// Device units per unit of the area's own (screen) coordinates.
qreal deviceScale(const QPainter& graphics, const QWidget& area) {
  const QPaintDevice* device = graphics.device();
  if (device == nullptr || area.logicalDpiX() <= 0) return 1;
  return qreal(device->logicalDpiX()) / qreal(area.logicalDpiX());
}

}  // namespace

QString QRXTextArea::GetPrintValue(int a, int b, const QString& text, QRXRecordSet* recordSet, int c) {
  return Hook_ReturnPrintValue(a, b, text, recordSet, c);
}

void QRXTextArea::restyleToBaseStyle() {
  QTextCursor cursor(document());
  cursor.select(QTextCursor::Document);
  QTextCharFormat base;
  base.setFontWeight(mBaseBold ? QFont::Bold : QFont::Normal);
  base.setFontItalic(mBaseItalic);
  base.setFontUnderline(mBaseUnderline);
  cursor.setCharFormat(base);
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    QTextCursor at(block);
    QTextBlockFormat format = block.blockFormat();
    format.setAlignment(mBaseAlignment);
    at.setBlockFormat(format);
  }
}

void QRXTextArea::DrawInPrinter(QPainter& graphics, int a, int b, const QString& text, QRXRecordSet* recordSet, int c,
                                int top) {
  QString value = GetPrintValue(a, b, text, recordSet, c);
  if (value.isEmpty() && !mFieldName.isEmpty()) {
    // Without a record there is no column to print: the area prints what
    // it holds, as with no field name.
    if (recordSet == nullptr) {
      value = toPlainText();
    } else if (recordSet->HasField(mFieldName, true)) {
      value = recordSet->Field(mFieldName).toString();
      const QString own = toPlainText();
      if (own.contains(QLatin1String("[1]"))) value = QString(own).replace(QLatin1String("[1]"), value);
    } else {
      Utilitaires::Alerte(kFieldUnknown() + mFieldName, QString());
    }
  } else if (value.isEmpty()) {
    value = toPlainText();
  }
  if (Utilitaires::IsRTFText(value))
    mInitialRTFData = value;
  else
    showPlainText(value);
  if (!mInitialRTFData.isEmpty()) {
    mInitialRTFData = Utilitaires::RTFFriendlyString(mInitialRTFData);
    SetValue(mInitialRTFData);
  } else {
    restyleToBaseStyle();
  }

  const std::unique_ptr<QTextDocument> printed = printedCopy(*document(), width());
  const qreal scale = deviceScale(graphics, *this);
  graphics.save();
  graphics.scale(scale, scale);
  graphics.translate(x(), top != 0 ? top : y());
  printed->drawContents(&graphics, QRectF(0, 0, width(), height()));
  graphics.restore();
}

qint64 QRXTextArea::GetRealTextAreaHeight(QPainter& /*graphics*/) {
  const std::unique_ptr<QTextDocument> printed = printedCopy(*document(), width());
  return qMax<qint64>(1, qCeil(printed->documentLayout()->documentSize().height()));
}
