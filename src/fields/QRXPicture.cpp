// The picture field's stored text and binding: reading every stored form,
// writing Base64, loading from the record set, saving (the loaded value back
// when untouched), clearing, and the events raised to the holder.
#include "fields/QRXPicture.h"

#include "db/engine/FieldTypes.h"
#include "fields/FieldWindows.h"
#include "util/Encodings.h"
#include "util/Files.h"

#include <QBuffer>
#include <QFile>
#include <QFocusEvent>
#include <QPainter>

QRXPicture::QRXPicture(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  bindMenuCommands();
}

QRXPicture::~QRXPicture() {
  if (mCursorPushed) DragExit();
  removeTempFiles();
}

void QRXPicture::SetHolder(QRXPictureHolder* holder, QObject* holderObject) {
  mHolder = holder;
  mHolderObject = holderObject;
}

void QRXPicture::raiseJustAfterSetValue() {
  if (QRXPictureHolder* h = holder()) h->JustAfterSetValue(*this);
}

void QRXPicture::contentEdited() { mContentIsLoaded = false; }

// ------------------------------------------------------------ stored text

QRXPicture::StoredContent QRXPicture::DecodeStoredValue(const QByteArray& value) {
  if (value.isEmpty()) return {};
  const QByteArray bytes = Utilitaires::canBePostgresByteaHex(value) ? QByteArray::fromHex(value.mid(2)) : value;
  // Base64 never holds "%", so bytes opening as a PDF are the PDF itself.
  // A text that looks like Base64 but does not decode to a picture or a PDF
  // is tried as raw bytes: a GIF or TIFF header is all low bytes too.
  if (!Utilitaires::canBePDF(bytes) && Utilitaires::canBeBase64(bytes)) {
    const QByteArray decoded = QByteArray::fromBase64(bytes);
    StoredContent content{Utilitaires::ToPicture(decoded), Utilitaires::canBePDF(decoded) ? decoded : QByteArray()};
    if (!content.picture.isNull() || !content.pdf.isEmpty()) return content;
  }
  return {Utilitaires::ToPicture(bytes), Utilitaires::canBePDF(bytes) ? bytes : QByteArray()};
}

QString QRXPicture::EncodeStoredValue(const QByteArray& pdf, const QImage& picture) {
  if (!pdf.isEmpty()) return QString::fromLatin1(pdf.toBase64());
  return QString::fromLatin1(JpegBytes(picture).toBase64());
}

QByteArray QRXPicture::JpegBytes(const QImage& picture) {
  if (picture.isNull()) return QByteArray();
  // JPEG has no transparency: transparent parts go on white, as the field
  // shows them, rather than on the black their empty pixels hold.
  QImage opaque = picture;
  if (picture.hasAlphaChannel()) {
    opaque = QImage(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter g(&opaque);
    g.drawImage(0, 0, picture);
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // Qt's default quality (75).
  if (!opaque.save(&buffer, "JPEG")) return QByteArray();
  return jpeg;
}

// ---------------------------------------------------------------- binding

void QRXPicture::SetValue(const QString& value) { loadStored(value.toUtf8(), false); }

void QRXPicture::SetValueBytes(const QByteArray& bytes) { loadStored(bytes, true); }

// Loading is no edit: the page window is not marked.
void QRXPicture::loadStored(const QByteArray& bytes, bool binary) {
  StoredContent content = DecodeStoredValue(bytes);
  mPicture = std::move(content.picture);
  mPDF = std::move(content.pdf);
  mLoadedBytes = bytes;
  mLoadedBinary = binary;
  mLoadedNull = false;
  mContentIsLoaded = true;
  raiseJustAfterSetValue();
  update();
}

void QRXPicture::SetPDF(const QByteArray& bytes) {
  if (bytes == mPDF) return;
  mPDF = bytes;
  contentEdited();
}

QString QRXPicture::GetValue() { return EncodeStoredValue(mPDF, mPicture); }

void QRXPicture::PopulateFromRecordSet(RecordSet* recordSet) {
  if (recordSet == nullptr) return;
  const DatabaseField column = recordSet->Field(mFieldName);
  if (!column.isValid()) return;
  // The bytes themselves: a binary column's raw picture does not survive
  // a reading as UTF-8 text.
  const QVariant value = column.Value();
  const bool binary = value.metaType() == QMetaType::fromType<QByteArray>();
  if (binary)
    SetValueBytes(value.toByteArray());
  else
    SetValue(column.StringValue());
  mLoadedNull = column.IsNull();
}

void QRXPicture::SaveToDatabaseRecord(DatabaseRecord& record) {
  if (!isEnabled()) return;
  if (mContentIsLoaded) {
    if (mLoadedNull)
      record.NullColumn(mFieldName, mLoadedBinary ? FieldTypes::kBinary : FieldTypes::kText);
    else if (mLoadedBinary)
      record.BlobColumn(mFieldName, mLoadedBytes);
    else
      record.Column(mFieldName, QString::fromUtf8(mLoadedBytes));
    return;
  }
  const QString value = ContainsPicture() || ContainsPDF() ? GetValue() : QString();
  // Base64 is plain ASCII: a binary column gets it as bytes, as it stores them.
  if (mLoadedBinary)
    record.BlobColumn(mFieldName, value.toLatin1());
  else
    record.Column(mFieldName, value);
}

bool QRXPicture::DoClear(bool force) {
  if (!force && mNoPaste) return false;
  if (ContainsPicture() || ContainsPDF()) {
    mPicture = QImage();
    mPDF.clear();
    contentEdited();
    update();
    FieldWindows::markChanged(this);
  }
  return true;
}

// ----------------------------------------------------------------- events

void QRXPicture::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  setAcceptDrops(true);
  if (QRXPictureHolder* h = holder()) h->Open(*this);
}

void QRXPicture::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // A menu or popup taking the focus for a moment is no loss of focus.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  FieldWindows::notifyLostFocus(this);
}

void QRXPicture::removeTempFiles() {
  for (QString* path : {&mTempFolderItem, &mDragFile}) {
    if (!path->isEmpty()) QFile::remove(*path);
    path->clear();
  }
}
