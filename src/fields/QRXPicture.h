// QRXPicture: the field a page window binds to a column holding a picture
// or a PDF document as text. It draws the picture (a PDF through the
// picture of its first page), takes pictures and PDF files by drop and
// paste, gives them out by copy and drag, and opens its content in the
// viewer window or in the desktop's own application.
//
// What the column holds: Base64 (one line) of the PDF bytes, or of the
// picture exported as JPEG; the empty text for an empty field. Readers also
// take PostgreSQL's bytea hex text, Base64 of any picture Qt reads, and the
// raw bytes of a PDF or a picture, in a text or a binary column.
//
// A PDF is shown once the PDF probe opened it (util/PdfProbe.h); one it
// refuses shows as no picture, the field's empty look, and stays the
// field's content as it was loaded.
//
// A record saved without its picture touched writes the value it loaded,
// as it loaded it: a picture is never re-encoded, nor a value this field
// cannot show lost, because another field of the record was edited.
#pragma once

#include "platform/Localization.h"
#include "platform/Services.h"
#include "records/QRXPageControlInterface.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class MenuBar;
class QMimeData;
class QPainter;
class QRXPicture;

// The events the field raises to the window holding it; each default is
// the answer of a window that does not handle it.
class QRXPictureHolder {
public:
  virtual ~QRXPictureHolder() = default;
  // The field has opened: drops are registered.
  virtual void Open(QRXPicture& /*field*/) {}
  // After the field drew itself, so that the window can draw on top.
  virtual void Paint(QRXPicture& /*field*/, QPainter& /*g*/, const QRect& /*areas*/) {}
  // A press that starts no drag; true takes the press.
  virtual bool MouseDown(QRXPicture& /*field*/, qint64 /*x*/, qint64 /*y*/) { return false; }
  // The title of the viewer window the content opens in; "" for its own.
  virtual QString AssignTitle(QRXPicture& /*field*/) { return QString(); }
  // After SetValue, a drop and a paste.
  virtual void JustAfterSetValue(QRXPicture& /*field*/) {}
};

class QRXPicture : public QWidget, public QRXPageControlInterface {
  Q_OBJECT

public:
  QRX_TEXT(QRXPicture, kHereYouCanPasteAnyPictureOrPdf, "Here you can paste any picture or pdf");
  QRX_TEXT(QRXPicture, kOpenInsideApplication, "Open inside Application");
  QRX_TEXT(QRXPicture, kOpenWithSystemApplication, "Open with System Application");

  explicit QRXPicture(QWidget* parent = nullptr);
  ~QRXPicture() override;

  // ---- binding (QRXPicture.cpp)
  void PopulateFromRecordSet(RecordSet* recordSet) override;
  void SaveToDatabaseRecord(DatabaseRecord& record) override;
  void SetValue(const QString& value) override;
  QString GetValue() override;
  QString GetTableName() override { return mTableName; }
  QString GetFieldName() override { return mFieldName; }
  QString GetJoinClause() override { return mJoinClause; }
  void SetTableName(const QString& table) override { mTableName = table; }
  void SetJoinClause(const QString& join) override { mJoinClause = join; }
  void SetFieldName(const QString& field) override { mFieldName = field; }
  void SetDatabase(const QRXDatabasePtr& database) override { mDatabase = database; }
  QObject* GetOwner() override { return mOwner; }
  void SetOwner(QObject* owner) override { mOwner = owner; }
  QRXDatabasePtr GetDatabase() override { return mDatabase; }

  // The content a stored value gives, and the value a content is stored as.
  struct StoredContent {
    QImage picture;
    QByteArray pdf;
  };
  static StoredContent DecodeStoredValue(const QByteArray& value);
  static QString EncodeStoredValue(const QByteArray& pdf, const QImage& picture);
  // The picture as a JPEG file's bytes, transparent parts on white.
  static QByteArray JpegBytes(const QImage& picture);

  // SetValue on the stored bytes themselves (a binary column's).
  void SetValueBytes(const QByteArray& bytes);
  bool ContainsPDF() const { return !mPDF.isEmpty(); }
  bool ContainsPicture() const { return !mPicture.isNull(); }
  // The PDF bytes; setting them changes nothing else (no redraw, no event,
  // no change mark, the picture kept), but new bytes are what a save writes.
  QByteArray PDF() const { return mPDF; }
  void SetPDF(const QByteArray& bytes);
  // Empties the field unless it refuses pastes and force is false.
  bool DoClear(bool force);

  void SetHolder(QRXPictureHolder* holder, QObject* holderObject);

  // ---- clipboard, drops and drags (QRXPicture_transfer.cpp)
  bool DoCopy();
  bool DoPaste();
  // What a drag entering the field is answered; false refuses it.
  bool DragEnter(const QMimeData& data);
  // What a drag leaving (or dropping) does: the cursor put back.
  void DragExit();
  void DropObject(const QMimeData& data);
  // The data a drag out of the field carries: the PDF as a file in the
  // private folder, else the picture; nothing for an empty field.
  QMimeData* DragData();
  // The file "Open with System Application" writes and opens.
  QString SystemApplicationFileName();
  void OpenWithSystemApplication();
  // The last file written for the desktop's application; "" for none.
  QString TempFolderItem() const { return mTempFolderItem; }

  // ---- menus and the viewer (QRXPicture_menus.cpp)
  std::vector<platform::MenuItem> ConstructContextualMenu() const;
  bool ContextualMenuAction(const platform::MenuItem& item);
  void EnableMenuItems(MenuBar& bar) const;
  void OpenInWindow();

  // How OpenInWindow shows the content: a new viewer window given either
  // the PDF bytes or the picture, with the title. Tests put a recorder here.
  using ViewerOpener = std::function<void(const QByteArray& pdf, const QImage& picture, const QString& title)>;
  static ViewerOpener& viewerOpener();

  // ---- wheel (QRXPicture_paint.cpp)
  // Moves the offsets by the deltas within the picture; answers false: the
  // wheel goes on to the parent.
  bool MouseWheel(qint64 deltaX, qint64 deltaY);

  QString mFieldName;
  QString mJoinClause;
  QString mTableName;
  bool mHasBorder = true;
  QImage mPicture;
  qint64 mScrollX = 0;
  qint64 mScrollY = 0;
  bool mZoomToFit = true;
  bool mNoDrop = false;
  bool mNoPaste = false;
  bool mCanDrag = true;
  QString cueText;

protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QRXPictureHolder* holder() const { return mHolderObject ? mHolder : nullptr; }
  void loadStored(const QByteArray& bytes, bool binary);
  void raiseJustAfterSetValue();
  // The content changed by the user: no longer the value loaded.
  void contentEdited();
  void bindMenuCommands();
  void removeTempFiles();

  QByteArray mPDF;
  QRXDatabasePtr mDatabase;
  QPointer<QObject> mOwner;
  QPointer<QObject> mHolderObject;
  QRXPictureHolder* mHolder = nullptr;
  // The value last loaded, kept to be written back while the content is
  // still the one it gave.
  QByteArray mLoadedBytes;
  bool mLoadedBinary = false;
  bool mLoadedNull = false;
  bool mContentIsLoaded = false;
  QString mTempFolderItem;
  QString mDragFile;
  bool mCursorPushed = false;
  bool mPressTaken = false;
  bool mOpened = false;
};
