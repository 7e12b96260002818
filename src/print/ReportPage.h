// The page surface an automatic report draws on: the few operations its
// print needs (page size, filled and framed rectangles, lines, bold, text at
// a baseline cut to a width, next page), in page units with y growing
// downward from the top of the printable area.
//
// PainterReportPage draws on a printer through QPainter in points, text in
// the application's font at 12 points; RecordingReportPage notes every
// operation with its page, so that tests check the layout at any page size
// without rendering.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace qrxprint {

class ReportPage {
public:
  virtual ~ReportPage() = default;
  virtual double width() const = 0;
  virtual double height() const = 0;
  virtual void fillRect(const QRectF& rect, const QColor& colour) = 0;
  virtual void frameRect(const QRectF& rect) = 0;  // in black
  virtual void line(double x1, double y1, double x2, double y2) = 0;
  virtual void setBold(bool bold) = 0;
  // One line of text with its baseline at y, cut with an ellipsis when it
  // is wider than width; never wrapped.
  virtual void text(const QString& text, double x, double baseline, double width) = 0;
  // Ends the page and starts the next; false when the device refused.
  virtual bool nextPage() = 0;
};

// The text size of every report.
inline constexpr int kReportTextSize = 12;

class PainterReportPage : public ReportPage {
public:
  // Begins painting on the printer (a new job); active() tells whether it
  // could. The job ends when the page object goes.
  explicit PainterReportPage(QPrinter& printer);
  ~PainterReportPage() override;
  bool active() const;
  // Ends the job now (a PDF gets its end); false when the device refused.
  bool finish();

  double width() const override;
  double height() const override;
  void fillRect(const QRectF& rect, const QColor& colour) override;
  void frameRect(const QRectF& rect) override;
  void line(double x1, double y1, double x2, double y2) override;
  void setBold(bool bold) override;
  void text(const QString& text, double x, double baseline, double width) override;
  bool nextPage() override;

private:
  void applyScale();

  QPrinter& mPrinter;
  std::unique_ptr<QPainter> mPainter;
  QFont mFont;
  QFontMetricsF mMetrics;
};

class RecordingReportPage : public ReportPage {
public:
  enum class Kind { Fill, Frame, Line, Text };
  struct Mark {
    Kind kind;
    int page;          // 0-based
    QRectF rect;       // Fill, Frame; a Line from topLeft to bottomRight
    QColor colour;     // Fill
    QString text;      // Text, as given
    double width = 0;  // Text: the width it is cut to
    bool bold = false;
  };

  RecordingReportPage(double width, double height) : mWidth(width), mHeight(height) {}

  double width() const override { return mWidth; }
  double height() const override { return mHeight; }
  void fillRect(const QRectF& rect, const QColor& colour) override;
  void frameRect(const QRectF& rect) override;
  void line(double x1, double y1, double x2, double y2) override;
  void setBold(bool bold) override { mBold = bold; }
  void text(const QString& text, double x, double baseline, double width) override;
  bool nextPage() override;

  int pageCount() const { return mPage + 1; }
  std::vector<Mark> marks;

private:
  double mWidth;
  double mHeight;
  int mPage = 0;
  bool mBold = false;
};

}  // namespace qrxprint
