// The picture field's exchanges: copy and paste through the clipboard,
// drops of pictures and of JPEG and PDF files, drags out of the field, and
// the files written for a drag or for the desktop's application (always in
// the process's private folder, under one safe name).
#include "fields/QRXPicture.h"

#include "fields/FieldWindows.h"
#include "platform/PrivateTemp.h"
#include "records/PageWindowFunctions.h"
#include "util/Encodings.h"
#include "util/Files.h"
#include "util/Strings.h"

#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QUrl>

namespace {

QString pdfMimeType() { return Utilitaires::MimeTypeForClipboardType(QStringLiteral("com.adobe.pdf")); }

// The dropped files the field takes: local JPEG and PDF files, by content
// and name as the desktop's own type database sees them.
QStringList acceptedFiles(const QMimeData& data) {
  QStringList files;
  if (!data.hasUrls()) return files;
  const QMimeDatabase types;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    const QMimeType type = types.mimeTypeForFile(url.toLocalFile());
    if (type.inherits(QStringLiteral("image/jpeg")) || type.inherits(QStringLiteral("application/pdf")))
      files << url.toLocalFile();
  }
  return files;
}

QClipboard* clipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

// -------------------------------------------------------------- clipboard

bool QRXPicture::DoCopy() {
  QClipboard* board = clipboard();
  if (mPicture.isNull() || board == nullptr) return false;
  auto* data = new QMimeData;
  data->setImageData(mPicture);
  if (!mPDF.isEmpty()) data->setData(pdfMimeType(), mPDF);
  board->setMimeData(data);
  return true;
}

bool QRXPicture::DoPaste() {
  if (mNoPaste) return false;
  if (Utilitaires::ItemDataAvailable(QStringLiteral("public.tiff"))) {
    mPDF.clear();
    mPicture = Utilitaires::ToPicture(Utilitaires::ItemData(QStringLiteral("public.tiff")));
    contentEdited();
    update();
    raiseJustAfterSetValue();
  }
  QClipboard* board = clipboard();
  const QMimeData* data = board ? board->mimeData() : nullptr;
  if (data == nullptr || !data->hasImage()) return false;
  // With PDF data beside it, the picture is that PDF's picture as the
  // copying application drew it: the two go together.
  mPicture = qvariant_cast<QImage>(data->imageData());
  mPDF = data->hasFormat(pdfMimeType()) ? data->data(pdfMimeType()) : QByteArray();
  contentEdited();
  FieldWindows::markChanged(this);
  update();
  raiseJustAfterSetValue();
  return true;
}

// ------------------------------------------------------------------ drops

bool QRXPicture::DragEnter(const QMimeData& data) {
  if (mNoDrop) return false;
  if (!mCursorPushed) {
    QGuiApplication::setOverrideCursor(Qt::DragCopyCursor);
    mCursorPushed = true;
  }
  return data.hasImage() || !acceptedFiles(data).isEmpty() || data.hasFormat(pdfMimeType());
}

void QRXPicture::DragExit() {
  // Only a cursor this field pushed is taken off: never another's.
  if (!mCursorPushed) return;
  QGuiApplication::restoreOverrideCursor();
  mCursorPushed = false;
}

void QRXPicture::DropObject(const QMimeData& data) {
  if (mNoDrop) return;
  const QStringList files = acceptedFiles(data);
  if (data.hasImage()) {
    mPicture = qvariant_cast<QImage>(data.imageData());
    mPDF = data.hasFormat(pdfMimeType()) ? data.data(pdfMimeType()) : QByteArray();
    contentEdited();
    FieldWindows::markChanged(this);
    update();
  } else if (!files.isEmpty()) {
    QFile file(files.first());
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    mPicture = Utilitaires::ToPicture(bytes);
    mPDF = !mPicture.isNull() && Utilitaires::canBePDF(bytes) ? bytes : QByteArray();
    contentEdited();
    FieldWindows::markChanged(this);
    update();
  }
  raiseJustAfterSetValue();
}

void QRXPicture::dragEnterEvent(QDragEnterEvent* event) {
  if (DragEnter(*event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void QRXPicture::dragLeaveEvent(QDragLeaveEvent* event) {
  DragExit();
  QWidget::dragLeaveEvent(event);
}

void QRXPicture::dropEvent(QDropEvent* event) {
  // No leave event follows a drop.
  DragExit();
  DropObject(*event->mimeData());
  event->acceptProposedAction();
}

// ------------------------------------------------------------------ drags

QMimeData* QRXPicture::DragData() {
  auto* data = new QMimeData;
  if (!mPDF.isEmpty()) {
    QString name = window()->windowTitle();
    if (!Utilitaires::EndsWith(name, QStringLiteral(".pdf"))) name += QStringLiteral(".pdf");
    const QString path = platform::writePrivateTempFile(name, mPDF);
    if (!mDragFile.isEmpty() && mDragFile != path) QFile::remove(mDragFile);
    mDragFile = path;
    // A file that could not be written is not offered.
    if (!path.isEmpty()) data->setUrls({QUrl::fromLocalFile(path)});
  } else if (!mPicture.isNull()) {
    data->setImageData(mPicture);
  }
  return data;
}

void QRXPicture::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  mPressTaken = false;
  if (mCanDrag && event->button() == Qt::LeftButton) {
    mPressTaken = true;
    event->accept();
    return;
  }
  QRXPictureHolder* h = holder();
  if (h != nullptr && h->MouseDown(*this, event->position().toPoint().x(), event->position().toPoint().y()))
    event->accept();
  else
    event->ignore();
}

void QRXPicture::mouseMoveEvent(QMouseEvent* event) {
  if (!mPressTaken || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  // The drag runs its own loop until the drop: one drag per press.
  mPressTaken = false;
  auto* drag = new QDrag(this);
  drag->setMimeData(DragData());
  if (!mPicture.isNull())
    drag->setPixmap(
        QPixmap::fromImage(mPicture.scaled(QSize(128, 128), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  drag->exec(Qt::CopyAction);
}

void QRXPicture::mouseReleaseEvent(QMouseEvent* event) {
  mPressTaken = false;
  QWidget::mouseReleaseEvent(event);
}

// ------------------------------------------------- the desktop's application

QString QRXPicture::SystemApplicationFileName() {
  QString name = QStringLiteral("[") + mTableName + QStringLiteral("]") + mFieldName +
                 QString::number(QRXDatabaseModule::GetCurrentRowID(window()));
  Utilitaires::AppendText(name, ContainsPDF() ? QStringLiteral(".pdf") : QStringLiteral(".jpg"));
  return name;
}

void QRXPicture::OpenWithSystemApplication() {
  const QByteArray bytes = ContainsPDF() ? mPDF : JpegBytes(mPicture);
  // An empty field writes nothing, so there is nothing to open.
  if (bytes.isEmpty()) return;
  const QString path = platform::writePrivateTempFile(SystemApplicationFileName(), bytes);
  if (!mTempFolderItem.isEmpty() && mTempFolderItem != path) QFile::remove(mTempFolderItem);
  mTempFolderItem = path;
  if (!path.isEmpty()) platform::desktop().openFile(path);
}
