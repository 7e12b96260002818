// The viewer window: its controls and their places, the menu commands,
// showing a PDF or a picture, and the PDF copy's life.
#include "fields/pickers/QRXWindowPDFViewer.h"

#include "appbase/ControlGeometry.h"
#include "appbase/MenuModel.h"
#include "fields/QRXPictureGeometry.h"
#include "platform/PrivateTemp.h"
#include "util/Files.h"
#include "util/PdfProbe.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// The canvas hands its paint and wheel events to the window.
class ViewerCanvas : public QWidget {
public:
  // The canvas takes no focus, so the keyboard stays with the bars and zoom buttons. It keeps only
  // a reference to the window and no picture state of its own.
  ViewerCanvas(QRXWindowPDFViewer& viewer, QWidget* parent) : QWidget(parent), mViewer(viewer) {
    setObjectName(QStringLiteral("CanvasPicture"));
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    mViewer.CanvasPicture_Paint(g);
  }
  void wheelEvent(QWheelEvent* event) override;

private:
  QRXWindowPDFViewer& mViewer;
};

// Values count steps of 8 pixels (kScrollStep), so an arrow click asks for 8 pixels and a page
// step of 20 for 160.
QScrollBar* makeBar(Qt::Orientation orientation, const QString& name, QWidget* parent) {
  auto* bar = new QScrollBar(orientation, parent);
  bar->setObjectName(name);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setSingleStep(1);
  bar->setPageStep(20);
  // Not live: a dragged thumb reports its value once released.
  bar->setTracking(false);
  bar->setFocusPolicy(Qt::StrongFocus);
  return bar;
}

// A tool button by default takes focus from the Tab key only; StrongFocus adds the click.
QToolButton* makeZoomButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

}  // namespace

void ViewerCanvas::wheelEvent(QWheelEvent* event) {
  const QPoint steps = QRXPictureGeometry::wheelSteps(event->angleDelta(), event->pixelDelta());
  // Ignoring the event lets Qt offer a wheel move that the window did not use to the parent
  // widget.
  if (!mViewer.CanvasPicture_MouseWheel(steps.x(), steps.y())) event->ignore();
}

// The Qt::Window flag makes this a top-level window even when it has a parent.
QRXWindowPDFViewer::QRXWindowPDFViewer(QWidget* parent) : PositionSavingWindow(parent, Qt::Window) {
  setObjectName(QStringLiteral("QRXWindowPDFViewer"));
  buildControls();
  bindMenuCommands();
}

// Covers a window destroyed without being closed. The document and the view are child objects,
// deleted only later by the base destructors, so DoClose can still use them here.
QRXWindowPDFViewer::~QRXWindowPDFViewer() { DoClose(); }

// --------------------------------------------------------------- controls

void QRXWindowPDFViewer::buildControls() {
  using namespace WksUITools;
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  mPDFPagePanel = new QStackedWidget(this);
  mPDFPagePanel->setObjectName(QStringLiteral("PDFPagePanel"));
  setCentralWidget(mPDFPagePanel);
  // The content area opens at the design size; the menu bar comes on top.
  mPDFPagePanel->resize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight);

  // One document object, owned by the window, is reused for each PDF: SetPDF loads into it and
  // DoClose empties it.
  mDocument = new QPdfDocument(this);
  mPDFViewer = new QPdfView(mPDFPagePanel);
  mPDFViewer->setObjectName(QStringLiteral("PDFViewer"));
  mPDFViewer->setPageMode(QPdfView::PageMode::MultiPage);
  mPDFViewer->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  mPDFPagePanel->addWidget(mPDFViewer);

  auto* page = new QWidget(mPDFPagePanel);
  page->setObjectName(QStringLiteral("PicturePage"));
  // The page gets the design size before its controls are placed, since their coordinates and
  // locks are given for that size.
  page->resize(kDesignWidth, kDesignHeight);
  buildPicturePage(page);
  // The order of the two addWidget calls fixes the page numbers that showPage is called with: 0
  // for the PDF view, 1 for the picture page.
  mPDFPagePanel->addWidget(page);
  mPDFPagePanel->setCurrentIndex(0);
}

void QRXWindowPDFViewer::buildPicturePage(QWidget* page) {
  using namespace WksUITools;
  mCanvasPicture = new ViewerCanvas(*this, page);
  mVScrollBar = makeBar(Qt::Vertical, QStringLiteral("VScrollBar"), page);
  mHScrollBar = makeBar(Qt::Horizontal, QStringLiteral("HScrollBar"), page);
  mZoomPlusButton = makeZoomButton(QStringLiteral("+"), QStringLiteral("ZoomPlusButton"), page);
  mZoomMinusButton = makeZoomButton(QStringLiteral("-"), QStringLiteral("ZoomMinusButton"), page);
  // At the design size the canvas ends at 637 x 827, leaving 15 pixels on the right and at the
  // bottom. The vertical bar starts at 636 and the zoom buttons at 826, one pixel inside the
  // canvas; as later siblings they are stacked above it.
  Place(mCanvasPicture, 0, 0, 637, 827, LockAll);
  Place(mVScrollBar, 636, 0, 15, 842, LockTop | LockRight | LockBottom);
  Place(mHScrollBar, 30, 827, 607, 15, LockLeft | LockRight | LockBottom);
  Place(mZoomPlusButton, 0, 826, 15, 15, LockLeft | LockBottom);
  Place(mZoomMinusButton, 15, 826, 15, 15, LockLeft | LockBottom);
  // Receives the design size that the coordinates above refer to, so it must change together with
  // them.
  KeepLocks(page, QSize(kDesignWidth, kDesignHeight));
  setTabOrder(mVScrollBar, mHScrollBar);
  setTabOrder(mHScrollBar, mZoomPlusButton);
  setTabOrder(mZoomPlusButton, mZoomMinusButton);
  connect(mVScrollBar, &QScrollBar::valueChanged, this, [this] { VScrollBar_ValueChanged(); });
  connect(mHScrollBar, &QScrollBar::valueChanged, this, [this] { HScrollBar_ValueChanged(); });
  connect(mZoomPlusButton, &QToolButton::clicked, this, [this] { ZoomAction(true); });
  connect(mZoomMinusButton, &QToolButton::clicked, this, [this] { ZoomAction(false); });
}

void QRXWindowPDFViewer::bindMenuCommands() {
  MenuCommands::bind(this, QStringLiteral("FichierImprimer"), [this] { return _FichierImprimer_Action(); });
  MenuCommands::bind(this, QStringLiteral("FichierMiseEnPage"), [this] { return _FichierMiseEnPage_Action(); });
  MenuCommands::bind(this, QStringLiteral("FichierClose"), [this] { return _FichierClose_Action(); });
}

void QRXWindowPDFViewer::showPage(int index) {
  mPDFPagePanel->setCurrentIndex(index);
  // The panel sizes only the page it shows: the page shown now follows it.
  mPDFPagePanel->currentWidget()->setGeometry(mPDFPagePanel->rect());
}

// ------------------------------------------------------------- documents

bool QRXWindowPDFViewer::SetPDF(const QByteArray& data, const QString& title) {
  // Must come before tempFile is assigned again: the path is the only record of the earlier copy,
  // and overwriting it would leave that file behind.
  DoClose();
  // Only bytes the PDF probe opened are loaded here (see util/PdfProbe.h);
  // others are not even written.
  if (!pdfprobe::examine(data).opened()) return false;
  // A random name, one path component, created exclusively.
  tempFile = platform::writePrivateTempFile(Utilitaires::NewBase64UUID(), data);
  // An empty path means that no copy was written, so there is nothing to undo.
  if (tempFile.isEmpty()) return false;
  // After a failed load the copy already exists on disk; DoClose deletes it and clears the path
  // before false is returned.
  if (mDocument->load(tempFile) != QPdfDocument::Error::None) {
    mDocument->close();
    DoClose();
    return false;
  }
  mPDFViewer->setDocument(mDocument);
  // Title, page and picture change only from here on, after the last step that can fail, so a
  // refused PDF leaves them as they were.
  setWindowTitle(title.isEmpty() ? kPDFWindowTitle() : title);
  showPage(0);
  mPicture = QImage();
  show();
  raise();
  return true;
}

void QRXWindowPDFViewer::SetPicture(const QImage& picture, const QString& title) {
  // Tested before DoClose, so a null picture leaves a PDF that is on show untouched.
  if (picture.isNull()) return;
  // A PDF shown before in this window leaves no copy behind.
  DoClose();
  setWindowTitle(title.isEmpty() ? kPictureWindowTitle() : title);
  showPage(1);
  mPicture = picture;
  // Only schedules a repaint; the canvas draws later, through CanvasPicture_Paint, when mPicture
  // is already set.
  mCanvasPicture->update();
  show();
  raise();
}

// A non-empty tempFile is the sign that a PDF is open, which makes repeated calls from the menu,
// the closing window and the destructor harmless.
void QRXWindowPDFViewer::DoClose() {
  if (tempFile.isEmpty()) return;
  if (mDocument != nullptr && mDocument->status() != QPdfDocument::Status::Null) {
    // The view lets go of the document first, then the document is closed, and only then is the
    // file removed: some platforms refuse to delete a file that is still open.
    if (mPDFViewer != nullptr) mPDFViewer->setDocument(nullptr);
    mDocument->close();
  }
  QFile::remove(tempFile);
  tempFile.clear();
}

// close() can lead to DoClose again through Close(); by then tempFile is empty and that call
// returns at once.
bool QRXWindowPDFViewer::_FichierClose_Action() {
  DoClose();
  close();
  return true;
}
