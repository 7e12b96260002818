// CCQRXPage: the scrollable page host, a container control that shows
// content larger than itself. Its owner embeds controls into the canvas
// inCanvas at content coordinates (both bars at 0), declares the content's
// size in mContentWidth and mContentHeight and calls DoResizeScrollBars;
// from then on the scroll bars, the mouse wheel over the canvas and every
// resize of the host scroll the content, moving the embedded controls with
// it: each embedded control stands at its content position minus the bars'
// values, placed from the values whether or not the host is shown. The
// default page window builds its generated page in one host, and
// the page window's collection of bound controls looks into the host.
//
// The bars' maxima follow the content: content height (width) minus the
// bar's height (width), which is negative for content smaller than the
// view. A QScrollBar cannot hold a maximum below its minimum, so the host
// keeps these maxima itself (VerticalMaximum, HorizontalMaximum) and gives
// each bar 0 … max(0, maximum); a negative maximum becomes 0 at the bar's
// next value change. The host raises no events to its owner.
#pragma once

#include <QWidget>

class QScrollBar;

class CCQRXPage : public QWidget {
  Q_OBJECT

public:
  static constexpr int kDesignWidth = 650;
  static constexpr int kDesignHeight = 450;

  explicit CCQRXPage(QWidget* parent = nullptr);

  // Properties, in declaration order. The record the host shows, for its
  // owner's benefit (the host does not read them), and the content's size.
  QString mTableName;
  qint64 mRowID = 0;
  qint64 mContentWidth = 0;
  qint64 mContentHeight = 0;
  qint64 mDBIndex = 1;

  QScrollBar* inVScrollBar() const { return mVScrollBar; }
  QScrollBar* inHScrollBar() const { return mHScrollBar; }
  QWidget* inCanvas() const { return mCanvas; }

  // Places a control in the canvas at a content position (left, top): where
  // it stands with both bars at 0, wherever the bars stand now.
  void EmbedWithin(QWidget* control, int left, int top);

  // The bars' maxima recomputed from the content's size.
  virtual void DoResizeScrollBars();
  // The maxima as the host keeps them (negative for content that fits).
  qint64 VerticalMaximum() const { return mVerticalMaximum; }
  qint64 HorizontalMaximum() const { return mHorizontalMaximum; }

protected:
  virtual void inVScrollBar_ValueChanged(QScrollBar& bar);
  virtual void inHScrollBar_ValueChanged(QScrollBar& bar);
  // Adds the wheel's deltas (lines; positive down and right) to the bars'
  // values; never consumes the wheel event.
  virtual bool inCanvas_MouseWheel(QWidget& canvas, int x, int y, int deltaX, int deltaY);

  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateControls();
  // A bar's value change: its maximum kept at 0 or more, the content
  // placed at minus the bars' values.
  void scrollTo(qint64& maximum);
  void placeContent(const QPoint& offset);
  // The bars' values the content stands at now (horizontal, vertical).
  QPoint appliedOffset() const;

  QScrollBar* mVScrollBar = nullptr;
  QScrollBar* mHScrollBar = nullptr;
  QWidget* mCanvas = nullptr;
  QSize mSizedFor;  // the host's size when the bars were last sized
  qint64 mVerticalMaximum = 100;
  qint64 mHorizontalMaximum = 100;
  // The values the content stands at: xscroll belongs to the vertical bar
  // and yscroll to the horizontal one, as the historical names have it.
  qint64 xscroll = 0;
  qint64 yscroll = 0;
  // Wheel turns smaller than a notch, kept until they make a line.
  int mWheelRestX = 0;
  int mWheelRestY = 0;
};
