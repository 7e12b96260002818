// QRXWindowPDFViewer: the document window a picture field opens its
// content in. One page panel fills the window: page 0 shows a PDF document
// (a QPdfView over a private copy of the bytes: no scripts, no network),
// page 1 a picture on a canvas with two scroll bars and zoom buttons in the
// bottom-left corner. The window prints what it shows and has its own page
// setup.
//
// A caller makes a new window for each document and at once hands it the
// document with SetPDF or SetPicture, which show the window. The PDF's copy
// lives in the process's private folder under a random name and is removed
// when the window closes (whichever way) or is destroyed, and at the latest
// when the process ends.
//
// Layout, in the window's content area of 652 x 842 (minimum 64 x 64):
// the canvas leaves a 15-pixel strip at the right, filled by the vertical
// bar over the whole height, and one at the bottom, holding the zoom
// buttons (0 to 30, one pixel higher than the bar) and the horizontal bar
// (30 to 637). The controls follow the window's edges by their locks.
#pragma once

#include "appbase/PositionSavingWindow.h"
#include "platform/Localization.h"

#include <QImage>
#include <memory>

class QPainter;
class QPdfDocument;
class QPdfView;
class QPrinter;
class QScrollBar;
class QStackedWidget;
class QToolButton;

class QRXWindowPDFViewer : public PositionSavingWindow {
  Q_OBJECT
public:
  QRX_TEXT(QRXWindowPDFViewer, kPDFWindowTitle, "View PDF");
  QRX_TEXT(QRXWindowPDFViewer, kPictureWindowTitle, "View Picture");

  static constexpr int kDesignWidth = 652;
  static constexpr int kDesignHeight = 842;

  explicit QRXWindowPDFViewer(QWidget* parent = nullptr);
  ~QRXWindowPDFViewer() override;

  // Shows the PDF on page 0 and the window; false (nothing shown, the title
  // and page unchanged) when the PDF probe refused the bytes, or they could
  // not be written or loaded.
  virtual bool SetPDF(const QByteArray& data, const QString& title);
  // Shows the picture on page 1 and the window; nothing without a picture.
  virtual void SetPicture(const QImage& picture, const QString& title);
  // One rung up or down the zoom ladder, then a repaint.
  void ZoomAction(bool zoomIn);
  // Removes the PDF's copy; a second call does nothing.
  void DoClose();

  // The File menu's commands; each answers that it handled the command.
  bool _FichierImprimer_Action();
  bool _FichierMiseEnPage_Action();
  bool _FichierClose_Action();

  // The canvas's and the bars' events.
  void CanvasPicture_Paint(QPainter& g);
  bool CanvasPicture_MouseWheel(qint64 deltaX, qint64 deltaY);
  void VScrollBar_ValueChanged();
  void HScrollBar_ValueChanged();

  QStackedWidget* PDFPagePanel() const { return mPDFPagePanel; }
  QPdfView* PDFViewer() const { return mPDFViewer; }
  QWidget* CanvasPicture() const { return mCanvasPicture; }
  QScrollBar* VScrollBar() const { return mVScrollBar; }
  QScrollBar* HScrollBar() const { return mHScrollBar; }
  QToolButton* ZoomPlusButton() const { return mZoomPlusButton; }
  QToolButton* ZoomMinusButton() const { return mZoomMinusButton; }

  // The PDF's copy; "" when there is none.
  QString tempFile;
  QImage mPicture;
  qint64 zoomFactor = 1;
  qint64 XScroll = 0;
  qint64 YScroll = 0;
  std::shared_ptr<QPrinter> mPrinterSetup;
  QString mPrinterSetupString;
  // The printer's surface while a print runs; none otherwise.
  QPainter* mPrinterGraphics = nullptr;

  bool SavePositionOfWindow() override { return false; }

protected:
  void Close() override { DoClose(); }

private:
  void buildControls();
  void buildPicturePage(QWidget* page);
  void bindMenuCommands();
  void showPage(int index);
  // The picture at the zoom and scroll position, from the top left.
  void drawCanvas(QPainter& g) const;
  void applyScrollMaxima(QSize maxima);
  void scrollAxis(QScrollBar* bar, qint64& applied, bool vertical);
  void ensurePrinterSetup();
  void printPicture(QPrinter& printer);
  void printPDF(QPrinter& printer);

  QStackedWidget* mPDFPagePanel = nullptr;
  QPdfView* mPDFViewer = nullptr;
  QPdfDocument* mDocument = nullptr;
  QWidget* mCanvasPicture = nullptr;
  QScrollBar* mVScrollBar = nullptr;
  QScrollBar* mHScrollBar = nullptr;
  QToolButton* mZoomPlusButton = nullptr;
  QToolButton* mZoomMinusButton = nullptr;
};
