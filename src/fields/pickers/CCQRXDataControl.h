// CCQRXDataControl: the record navigator bar. Four buttons (first,
// previous, next, last) around a caption that shows the current record's
// number and the count ("3/12"); a double click on the caption asks for a
// record number and jumps there. After every move it redraws the caption,
// enables only the buttons that can still move and, when the selection
// carries its own in-memory database and the holder handles it, hands the
// holder the current record through RedrawRecordSet.
//
// The buttons stay disabled until SetSelection gives the bar something to
// walk; an empty selection reads "0/0".
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/RecordSet.h"
#include "platform/Localization.h"
#include "records/QRXSelection.h"

#include <QWidget>

class CCQRXDataControl;
class QToolButton;

// The holder's side. HandlesRedrawRecordSet answers whether the holder
// wants the records: only then is the current record fetched and handed to
// RedrawRecordSet.
class CCQRXDataControlOwner {
public:
  virtual ~CCQRXDataControlOwner() = default;
  virtual bool HandlesRedrawRecordSet(CCQRXDataControl&) { return false; }
  virtual void RedrawRecordSet(CCQRXDataControl&, const RecordSetPtr& /*rs*/) {}
};

// The caption canvas: a grey frame and the caption centred both ways.
class CCQRXDataControlCaption : public QWidget {
  Q_OBJECT
public:
  explicit CCQRXDataControlCaption(CCQRXDataControl& bar);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  CCQRXDataControl& mBar;
};

class CCQRXDataControl : public QWidget {
  Q_OBJECT
public:
  QRX_TEXT(CCQRXDataControl, kGoToRecord, "Go to the record # ?");

  explicit CCQRXDataControl(QWidget* parent = nullptr);

  void setOwner(CCQRXDataControlOwner* owner) { mOwner = owner; }

  virtual void SetSelection(const QRXSelectionPtr& selection);
  virtual void MoveNext();
  virtual void MovePrevious();
  virtual void MoveLast();
  virtual void MoveFirst();
  // Kept for the holder, handed to the inner bound controls (there are none).
  virtual void SetDatabase(const QRXDatabasePtr& database);

  // Asks for a record number and moves there (the caption's double click).
  void Jump();

  QString mTableName() const { return mSelection ? mSelection->GetTable() : QString(); }

  QRXSelectionPtr mSelection;
  QString mCaption;             // the layout's design text until the first redraw
  qint64 mCaptionTextSize = 9;  // points
  QRXDatabasePtr mDatabase;

  QToolButton* BtnFirst() const { return mBtnFirst; }
  QToolButton* BtnPrevious() const { return mBtnPrevious; }
  QToolButton* BtnNext() const { return mBtnNext; }
  QToolButton* BtnLast() const { return mBtnLast; }
  QWidget* CvsCaption() const { return mCvsCaption; }

private:
  void Redraw();

  CCQRXDataControlOwner* mOwner = nullptr;
  QToolButton* mBtnFirst = nullptr;
  QToolButton* mBtnPrevious = nullptr;
  QToolButton* mBtnNext = nullptr;
  QToolButton* mBtnLast = nullptr;
  CCQRXDataControlCaption* mCvsCaption = nullptr;
};
