// The automatic report's page surfaces (see ReportPage.h).
#include "print/ReportPage.h"

#include <QApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace qrxprint {

// ------------------------------------------------------------- printer

PainterReportPage::PainterReportPage(QPrinter& printer)
    : mPrinter(printer), mPainter(std::make_unique<QPainter>()), mFont(QApplication::font()), mMetrics(mFont) {
  // The painter works in points; a pixel size in points keeps the text at
  // 12 page units whatever the printer's resolution.
  mFont.setPixelSize(kReportTextSize);
  // QFontMetricsF is a snapshot of the font it was built from. The initializer list built mMetrics
  // before the pixel size was set, so it is taken again here; otherwise text() would elide against
  // the wrong size.
  mMetrics = QFontMetricsF(mFont);
  // On failure the painter stays inactive and the object still exists, so the caller has to ask
  // active() before drawing.
  if (!mPainter->begin(&mPrinter)) return;
  applyScale();
}

PainterReportPage::~PainterReportPage() {
  // After a successful finish() the painter is no longer active, and the job is not ended a second
  // time.
  if (mPainter->isActive()) mPainter->end();
}

bool PainterReportPage::active() const { return mPainter->isActive(); }

// A second call returns false, because the first one left the painter inactive.
bool PainterReportPage::finish() { return mPainter->isActive() && mPainter->end(); }

void PainterReportPage::applyScale() {
  // There are 72 points to an inch: at 600 dots per inch the factor is about 8.33, so a 12 unit
  // text covers 100 dots.
  const double scale = mPrinter.resolution() / 72.0;
  // scale() multiplies the current transform. Without the reset, each nextPage() would enlarge the
  // drawing again.
  mPainter->resetTransform();
  mPainter->scale(scale, scale);
  mPainter->setFont(mFont);
  mPainter->setPen(Qt::black);
}

double PainterReportPage::width() const { return mPrinter.pageLayout().paintRect(QPageLayout::Point).width(); }
double PainterReportPage::height() const { return mPrinter.pageLayout().paintRect(QPageLayout::Point).height(); }

void PainterReportPage::fillRect(const QRectF& rect, const QColor& colour) { mPainter->fillRect(rect, colour); }

void PainterReportPage::frameRect(const QRectF& rect) {
  mPainter->save();
  mPainter->setPen(Qt::black);
  mPainter->setBrush(Qt::NoBrush);
  mPainter->drawRect(rect);
  mPainter->restore();
}

void PainterReportPage::line(double x1, double y1, double x2, double y2) {
  mPainter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void PainterReportPage::setBold(bool bold) {
  mFont.setBold(bold);
  // The metrics follow the weight, since bold text is usually wider and text() must cut it by its
  // own width.
  mMetrics = QFontMetricsF(mFont);
  mPainter->setFont(mFont);
}

void PainterReportPage::text(const QString& text, double x, double baseline, double width) {
  if (width <= 0) return;
  mPainter->drawText(QPointF(x, baseline), mMetrics.elidedText(text, Qt::ElideRight, width));
}

bool PainterReportPage::nextPage() {
  if (!mPrinter.newPage()) return false;
  applyScale();
  return true;
}

// ------------------------------------------------------------- recording

void RecordingReportPage::fillRect(const QRectF& rect, const QColor& colour) {
  marks.push_back({Kind::Fill, mPage, rect, colour, QString(), 0, mBold});
}

void RecordingReportPage::frameRect(const QRectF& rect) {
  marks.push_back({Kind::Frame, mPage, rect, QColor(Qt::black), QString(), 0, mBold});
}

void RecordingReportPage::line(double x1, double y1, double x2, double y2) {
  marks.push_back(
      {Kind::Line, mPage, QRectF(QPointF(x1, y1), QPointF(x2, y2)), QColor(Qt::black), QString(), 0, mBold});
}

void RecordingReportPage::text(const QString& text, double x, double baseline, double width) {
  // The mark's rectangle has no size: its top left corner holds the start of the baseline, and the
  // cutting width is kept apart.
  marks.push_back({Kind::Text, mPage, QRectF(x, baseline, 0, 0), QColor(Qt::black), text, width, mBold});
}

bool RecordingReportPage::nextPage() {
  ++mPage;
  return true;
}

}  // namespace qrxprint
