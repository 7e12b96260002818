// QRXTextField: the single-line field a page window binds to one column.
// It shows the column's value by type, reads the edited text back into the
// column's type when the record is saved, and marks its page window changed
// when the user edits it. Loading a value marks nothing: the value shown
// last by code is the reference of the change test.
#pragma once

#include "fields/FieldOwners.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "records/QRXPageControlInterface.h"

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <optional>

class ListReading;
class QRXPageWindow;
class QRXEditRecordButtonInterface;
class QMimeData;

class QRXTextField : public QLineEdit, public QRXPageControlInterface {
  Q_OBJECT

public:
  explicit QRXTextField(QWidget* parent = nullptr);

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
  std::optional<RefusedText> refusedText() override;
  // The linked fields of the page that follow this column show the record
  // the preset key names.
  void ValuePreset() override;
  // A linked field without a key control on its page shows the record of
  // the preset column it links through.
  void ColumnPreset(const QString& table, const QString& column, const QString& value) override;

  QRXPageWindow* GetPageWindow() const;
  bool IsForeignTable() const;
  QString GetPreviousValue() const { return mPreviousValue; }
  void SetHolder(QRXTextFieldHolder* holder, QObject* holderObject);

  // Remote search: the choice menu of the last search that found records
  // (items with the caption and, as tag, the row id); empty when none.
  const std::vector<platform::MenuItem>& SearchResults() const { return mSearchResults; }
  // Links a foreign field to the record of mTableName of that row id and
  // shows its column (empty when no single record has it); nothing for a
  // row id below 1 or a field of the page's own table. The search the
  // shown name runs leaves no results to offer at the next focus loss.
  void SetForeignRowID(qint64 rowID);
  // The page window of the linked record, brought forward or opened; none
  // without a database or a linked row id.
  QRXPageWindow* EditRemoteRecord();
  // Opens a page window for a new record of mTableName, whose row id, once
  // stored, links this field (or reaches the edit-record button that owns
  // it); none when remote creation is off or no window came.
  QRXPageWindow* CreateRemoteRecord();
  // Reads the field's column of the page's record again.
  void ReloadFromDatabase();
  // Shows the value as if the user had typed it (a key column taking the
  // record a linked field picked): the page is marked changed when the
  // text differs from what the field showed, and the save reads it as
  // typed text.
  void TypeValue(const QString& value);
  // The open step, run once (at the first show when nobody ran it):
  // drops, the unlocked state and background of a remote-search field. A
  // record loaded before the first show has locked or unlocked the field
  // already, as every later load does: the open keeps that state, so the
  // field looks the same on the first record as on the next.
  void Event_Open();
  // Locked: a linked value of a remote-search field (disabled, read-only).
  bool IsLocked() const { return !isEnabled() && isReadOnly(); }
  bool IsInStartEditionPhase() const { return mPhaseStartEdition; }

  // The masked entry (the layout's Password setting): every character is
  // shown as a bullet, and nothing can be copied or dragged out.
  void SetPassword(bool masked);
  bool Password() const { return echoMode() == QLineEdit::Password; }
  // A password column (TextFieldRules::isPasswordColumn): masked; a value
  // given to it is never shown nor kept, so the field stays empty and reads
  // back as empty. At a save it writes nothing until the user has typed in
  // it since it was last given a value; then it writes the argon2id hash of
  // the typed text (TextFieldRules::savePassword).
  void SetPasswordColumn(bool on);
  bool IsPasswordColumn() const { return mPasswordColumn; }
  bool PasswordTyped() const { return mPasswordTyped; }

  QRX_TEXT(QRXTextField, kCreateNew, "Create new\u2026");
  QRX_TEXT(QRXTextField, kChangeValue, "Change Value");
  QRX_TEXT(QRXTextField, kReloadError, ":ReloadFromDatabase error");
  QRX_TEXT(QRXTextField, kOwnerIsNil, "mOwner is nil !");

  QString mTableName;
  QString mFieldName;
  QString mJoinClause;
  qint64 mForeignRowID = 0;
  bool mNoDataDrop = false;
  QString mFormattage;
  bool mAllowRemoteSearch = false;
  int mStartOrContainsRemoteSearch = 0;  // 0 starts with, 1 contains
  QString mRemoteSearchFields;
  QString mRemoteSearchDisplay;
  bool mAllowRemoteCreation = true;
  qint64 mDatabaseIndex = 1;

protected:
  bool event(QEvent* event) override;
  // A field that refuses typing (a stored key, a generated column, bytes)
  // looks so: its ground is the window's while it is read-only. A linked
  // field keeps the ground its link gives it (Event_Open).
  void changeEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  QRXTextFieldHolder* holder() const { return mHolderObject ? mHolder : nullptr; }

private:
  friend class QRXTextFieldCreatedRecord;

  std::optional<QColor> mGroundBeforeReadOnly;  // the ground the read-only look replaced

  void showReadOnlyGround();

  void RemoteSearch();
  // The read rule of the current user over the searched table, made again
  // when the database, the table or the user changes.
  const ListReading& searchReading();
  // The text change's first steps: the end of an unlock phase and the
  // reload of the edit-record button served by this field.
  void beforeTextChange();
  // The edit-record button that owns the field, none otherwise.
  QRXEditRecordButtonInterface* ownerButton() const;
  void tellOwnerButtonOfLink();
  // Mouse and contextual menu (QRXTextField_mouse.cpp); they also reach a
  // locked field, which Qt leaves without mouse events.
  // True when it unlocked the field.
  bool MouseDown();
  void ShowContextualMenu(const QPoint& globalPos);
  std::vector<platform::MenuItem> contextualItems() const;
  void Unlock();
  bool takesDrag(const QMimeData* data) const;
  // A record created from this field was stored with that row id.
  void LinkCreatedRecord(qint64 rowID);
  void setBackground(const QColor& colour);
  void refuseLinksWithoutRecordNumber();
  // Takes the single result, or offers the results under the field.
  void ChooseSearchResult();
  void takeResult(const platform::MenuItem& item);
  // Links the dropped record of that row id.
  void linkDroppedRecord(qint64 rowID);
  void onTextChanged(const QString& text);
  bool differsFromPrevious(const QString& text) const;
  std::shared_ptr<QRXField> boundField() const;

  QString mPreviousValue;
  QString mGivenValue;  // the value last given to SetValue, before display
  QRXDatabasePtr mDatabase;
  QPointer<QObject> mOwner;
  QPointer<QObject> mHolderObject;
  QRXTextFieldHolder* mHolder = nullptr;
  std::vector<platform::MenuItem> mSearchResults;
  std::shared_ptr<const ListReading> mSearchReading;
  qint64 mSearchReadingUser = 0;
  qint64 mLastMouseDown = 0;
  bool mPhaseStartEdition = false;
  bool mOpened = false;
  bool mLockSetByLoad = false;  // a load has locked or unlocked the remote-search field
  int mLoadedType = 0;          // the type the database gave the last value loaded (FieldTypes)
  // In a column of no declared type: the value last loaded, in its own
  // kind, and whether it is bytes, shown as their size and never written.
  QVariant mLoadedValue;
  bool mShowsBytes = false;
  bool mPasswordColumn = false;
  bool mPasswordTyped = false;  // the user edited the password column since its last value
  // Receives the row id of a record created from the field.
  QObject* mCreatedRecordReturn = nullptr;
};
