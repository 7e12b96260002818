// CCQRXList: drags and drops. The selected rows leave the list as a drag of
// records (the table, the number of rows, one row id per record); a drag of
// records dropped on an included list relinks its records to the page's
// record (one-to-many) or links them to it (many-to-many), or is handed to
// the window (accepted tables); picture and PDF files dropped on a list
// configured for them become records.
//
// A drop first saves the page of a father record not stored yet, so that
// the records have a key to point to. Its writes then run in one
// transaction, with each statement prepared once for the whole drop: the
// first statement that fails is shown, everything is rolled back and the
// drop stops; a long drop shows its progress, and the user's stop rolls it
// back as well; the list is redrawn once either way. Each dropped file is a
// transaction of its own (its record and its link row). The user's write
// right is asked when the drag enters and again when it drops.
//
// Names written into the statements come from the schema model, values
// from the drag are bound: the drag is outside input even when it comes
// from this process.
#include "db/ReadOnlyTables.h"
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "appbase/NamedPictures.h"
#include "appbase/Thermo.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "grid/CommonListBox.h"
#include "list/ListDrag.h"
#include "list/ListWriteProgress.h"
#include "platform/DateTime.h"
#include "platform/Services.h"
#include "records/PageWindowFunctions.h"
#include "records/Rights.h"
#include "records/SQLText.h"
#include "records/Session.h"
#include "records/ValueFormats.h"
#include "util/Files.h"
#include "util/Numbers.h"

#include <QCursor>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

using QRXDatabaseModule::ExtractField;
using QRXDatabaseModule::ExtractTable;

namespace {

using qrxschema::sameName;

bool firstItemIsFile(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  return !urls.isEmpty() && urls.first().isLocalFile();
}

bool canWrite(const QString& table, const QString& field = QStringLiteral("*")) {
  return QRXDatabaseModule::QRXcanUserWriteTableField(table, field);
}

// The last statement's error, shown once: a server insert shows its own
// error, which then stands as the database's last code. True when there
// was one.
bool failed(QRXDatabase& database) {
  const qint64 code = database.ErrorCode();
  if (code == 0) return false;
  if (database.mLastErrorCode != code) database.ShowLastError();
  return true;
}

// Before a statement that may show its own error.
void forgetShownError(QRXDatabase& database) { database.mLastErrorCode = 0; }

// A commit when everything went through (a commit that fails is shown and
// rolled back), else a rollback.
void endTransaction(QRXDatabase& database, bool wentThrough) {
  if (wentThrough) {
    database.Commit();
    if (!failed(database)) return;
  }
  database.Rollback();
}

void alertUnknownField(const QString& what, const QString& reference) {
  Utilitaires::Alerte(what + QStringLiteral(": unknown field - "), reference, false);
}

// The system columns an update of a user's record stamps, as a page save
// does, bound after the written column.
class UpdateStamps {
public:
  void find(QRXTable& table) {
    mDate = table.GetField(QStringLiteral("_modificationdate"));
    mUser = table.GetField(QStringLiteral("__last_user_id"));
  }
  QString assignments() const {
    QString text;
    if (mDate) text += u',' + mDate->SQLName() + QStringLiteral("=?");
    if (mUser) text += u',' + mUser->SQLName() + QStringLiteral("=?");
    return text;
  }
  // Binds from position index on; answers the next position.
  int bind(PreparedSQLStatement& statement, int index, const QRXDatabase& database) const {
    if (mDate) {
      const platform::DateTime now = platform::DateTime::now();
      // A server timestamp with a zone gets the client's offset, as the
      // records layer writes it.
      if (database.isPostgreSql() && mDate->IsaTimeStamp())
        statement.Bind(index++, QRXDatabaseModule::postgresTimestampText(now));
      else
        statement.Bind(index++, FieldTypes::kTimestamp, QVariant::fromValue(now));
    }
    if (mUser) statement.Bind(index++, QRXDatabaseModule::QRXCurrentUserID);
    return index;
  }

private:
  std::shared_ptr<QRXField> mDate;
  std::shared_ptr<QRXField> mUser;
};

// One-to-many: each dropped record's son field gets the father's key. The
// record is found by its id as its table names it: one statement of each
// kind prepared for the drop where the id is a column's value, a statement
// of the record's own key values for each record where they name it.
class Relink {
public:
  Relink(QRXDatabase& database, CCQRXList& list, CCQRXListOwner& events)
      : mDatabase(database), mList(list), mEvents(events) {}

  // False when the son table or field is unknown (alerted) or a statement
  // cannot be prepared (shown).
  bool prepare(const QString& sonReference) {
    mTable = mDatabase.GetTable(ExtractTable(sonReference));
    mSon = mTable ? mTable->GetField(ExtractField(sonReference)) : nullptr;
    if (!mSon || !mTable->Names().namesRows()) {
      alertUnknownField(QStringLiteral("mRealSonFieldName"), sonReference);
      return false;
    }
    mNames = mTable->Names();
    mStamps.find(*mTable);
    mTableSql = mTable->SQLName();
    mByValues = mNames.kind() == RecordNames::Kind::KeyValues;
    return mByValues || prepareFor(QStringLiteral("?"));
  }

  // False when a statement failed (shown). A record that is not found is
  // passed over.
  bool relink(qint64 rowID, const QString& fatherValue) {
    mRecordID = rowID;
    if (mByValues && !prepareFor(QString())) return false;
    mSelect->ClearBindings();
    if (!mByValues) mSelect->Bind(0, rowID);
    const RecordSetPtr row = mSelect->SQLSelect();
    if (failed(mDatabase) || !row) return false;
    if (row->RecordCount() < 1) return true;
    // The window may set the record further through the record set, which
    // names its own table and key.
    row->setEditTarget(mTableSql, mKeyColumns);
    if (!row->Edit()) return !failed(mDatabase);
    row->IdxField(1).StringValue(fatherValue);
    mEvents.BeforeUpdate1NLink(mList, mTable->TableName, *row);
    mUpdate->ClearBindings();
    mUpdate->Bind(0, static_cast<int>(mSon->FieldType), row->IdxField(1).Value());
    const int keyIndex = mStamps.bind(*mUpdate, 1, mDatabase);
    if (!mByValues) mUpdate->Bind(keyIndex, rowID);
    row->CancelEdit();
    mUpdate->SQLExecute();
    return !failed(mDatabase);
  }

private:
  // The statements for the record "?" stands for, or (an empty text) for
  // the record of the id relink is at.
  bool prepareFor(const QString& placeholder) {
    const QString& table = mTableSql;
    const QString where = QStringLiteral(" WHERE ") +
                          (placeholder.isEmpty() ? mNames.condition(mRecordID, table)
                                                 : mNames.idExpression(table) + QLatin1Char('=') + placeholder);
    const QString keys = mNames.keyColumns(table);
    const int keyCount = mByValues ? static_cast<int>(mNames.keyFields().size()) : 1;
    mKeyColumns.clear();
    for (int column = 1; column <= keyCount; ++column) mKeyColumns.push_back(column);
    mSelect = mDatabase.Prepare(QStringLiteral("SELECT ") + table + u'.' + mSon->SQLName() + u',' + keys +
                                QStringLiteral(" FROM ") + table + where);
    if (failed(mDatabase) || !mSelect) return false;
    mUpdate = mDatabase.Prepare(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + mSon->SQLName() +
                                QStringLiteral("=?") + mStamps.assignments() + where);
    return !failed(mDatabase) && mUpdate;
  }

  QRXDatabase& mDatabase;
  CCQRXList& mList;
  CCQRXListOwner& mEvents;
  std::shared_ptr<QRXTable> mTable;
  std::shared_ptr<QRXField> mSon;
  RecordNames mNames;
  bool mByValues = false;
  qint64 mRecordID = 0;
  std::vector<int> mKeyColumns;  // 0-based, in the select: after the son field
  QString mTableSql;             // quoted once for the drop, not per record
  UpdateStamps mStamps;
  PreparedStatementPtr mSelect;
  PreparedStatementPtr mUpdate;
};

// Many-to-many: a link row for each dropped record not linked yet.
class Link {
public:
  Link(QRXDatabase& database, CCQRXList& list, CCQRXListOwner& events)
      : mDatabase(database), mList(list), mEvents(events) {}

  bool prepare(const QString& sonReference, const QString& rowtagReference, bool copySameFields) {
    mLinkTable = mDatabase.GetTable(ExtractTable(sonReference));
    mRowTable = mDatabase.GetTable(ExtractTable(rowtagReference));
    const QString rowtagField = ExtractField(rowtagReference);
    mFather = mLinkTable ? mLinkTable->GetField(ExtractField(sonReference)) : nullptr;
    mRowtag = mLinkTable ? mLinkTable->GetField(rowtagField) : nullptr;
    mRowKey = mRowTable ? mRowTable->GetField(rowtagField) : nullptr;
    if (!mFather || !mRowtag) {
      alertUnknownField(QStringLiteral("mRealSonFieldName"), sonReference);
      return false;
    }
    if (!mRowKey) {
      alertUnknownField(QStringLiteral("mRealSonRowtagTableAndField"), rowtagReference);
      return false;
    }
    const QString link = mLinkTable->SQLName();
    mCount = mDatabase.Prepare(QStringLiteral("SELECT count(*) FROM ") + link + QStringLiteral(" WHERE ") + link +
                               u'.' + mFather->SQLName() + QStringLiteral("=? AND ") + link + u'.' +
                               mRowtag->SQLName() + QStringLiteral("=?"));
    if (failed(mDatabase) || !mCount) return false;
    if (copySameFields) return prepareCopy();
    return true;
  }

  bool link(qint64 rowID, const QString& fatherValue) {
    mCount->ClearBindings();
    mCount->Bind(0, static_cast<int>(mFather->FieldType), fatherValue);
    mCount->Bind(1, rowID);
    const RecordSetPtr count = mCount->SQLSelect();
    if (failed(mDatabase) || !count) return false;
    if (count->RecordCount() < 1 || count->IdxField(1).IntegerValue() != 0) return true;
    DatabaseRecord record;
    record.Column(mFather->ColumnName, fatherValue);
    record.Int64Column(mRowtag->ColumnName, rowID);
    if (mCopy && !copyInto(record, rowID)) return false;
    mEvents.AddRecordDefaultValues(mList, record);
    mEvents.BeforeCreateNNLink(mList, mLinkTable->TableName, mRowTable->TableName, rowID, record);
    forgetShownError(mDatabase);
    mDatabase.InsertRecord(mLinkTable->TableName, record);
    return !failed(mDatabase);
  }

private:
  // The link table's columns that the dropped record's table has too, in
  // the model's order. The dates are the link row's own, and so are its key
  // and its UUID, which a copy would duplicate.
  bool prepareCopy() {
    const std::shared_ptr<QRXField> linkKey = mLinkTable->GetPrimaryKey();
    QStringList columns;
    for (const std::shared_ptr<QRXField>& field : mLinkTable->Fields) {
      const QString& name = field->ColumnName;
      if (field == linkKey || sameName(name, QStringLiteral("_creationdate")) ||
          sameName(name, QStringLiteral("_modificationdate")) || sameName(name, QStringLiteral("_uuid")))
        continue;
      const std::shared_ptr<QRXField> source = mRowTable->GetField(name);
      if (!source) continue;
      mCopied.push_back(field);
      columns << mRowTable->SQLName() + u'.' + source->SQLName();
    }
    if (columns.isEmpty()) return true;
    mCopy = mDatabase.Prepare(QStringLiteral("SELECT ") + columns.join(u',') + QStringLiteral(" FROM ") +
                              mRowTable->SQLName() + QStringLiteral(" WHERE ") + mRowTable->SQLName() + u'.' +
                              mRowKey->SQLName() + QStringLiteral("=?"));
    return !failed(mDatabase) && mCopy;
  }

  // The dropped record's values, NULL kept; a record not found copies
  // nothing and is linked all the same.
  bool copyInto(DatabaseRecord& record, qint64 rowID) {
    mCopy->ClearBindings();
    mCopy->Bind(0, rowID);
    const RecordSetPtr source = mCopy->SQLSelect();
    if (failed(mDatabase) || !source) return false;
    if (source->RecordCount() != 1) return true;
    for (size_t i = 0; i < mCopied.size(); ++i) {
      const DatabaseField value = source->IdxField(static_cast<int>(i) + 1);
      record.setColumn(mCopied[i]->ColumnName, value.Type(), value.Value());
    }
    return true;
  }

  QRXDatabase& mDatabase;
  CCQRXList& mList;
  CCQRXListOwner& mEvents;
  std::shared_ptr<QRXTable> mLinkTable;
  std::shared_ptr<QRXTable> mRowTable;
  std::shared_ptr<QRXField> mFather;
  std::shared_ptr<QRXField> mRowtag;
  std::shared_ptr<QRXField> mRowKey;
  std::vector<std::shared_ptr<QRXField>> mCopied;
  PreparedStatementPtr mCount;
  PreparedStatementPtr mCopy;
};

// A drop's progress: list/ListWriteProgress.h.
class DropProgress : public ListWriteProgress {
public:
  DropProgress(size_t records, QWidget* window)
      : ListWriteProgress(ListDropTexts::kDropInProgress(), records, window) {}
};

}  // namespace

// ------------------------------------------------------------ set-up

// The drags the grid lets through to DragEnter: records of the tables the
// list takes, and the picture and PDF files it stores.
void CCQRXList::acceptDrops(CommonListBox& grid) {
  if (!mSonRowtagTableAndField.isEmpty() || !mAcceptedTableDrop.isEmpty())
    grid.AcceptRawDataDrop(QStringLiteral("TABL"));
  if (!mStoreDroppedPicturesInField.isEmpty()) {
    grid.AcceptFileDrop(QStringLiteral("image/jpeg"), QStringLiteral("jpg;jpeg"));
    grid.AcceptFileDrop(QStringLiteral("image/png"), QStringLiteral("png"));
    grid.AcceptFileDrop(QStringLiteral("application/pdf"), QStringLiteral("pdf"));
  }
}

// ------------------------------------------------------------ dragging out

bool CCQRXList::inListbox_DragRow(CommonListBox& grid, QDrag& drag, qint64 /*row*/) {
  if (!mCanDragRows || mSelectedRowIDs == nullptr) return false;
  const qint64 rows = mSelectedRowIDs->Count();
  if (rows <= 0) return false;
  const NamedPictures::Picture icon = NamedPictures::DataIcon();
  const ListDrag::DragPicture picture = ListDrag::dragPicture(rows, mapFromGlobal(QCursor::pos()), grid.width(),
                                                              static_cast<int>(grid.DefaultRowHeight()), icon.get());
  drag.setPixmap(QPixmap::fromImage(picture.image));
  drag.setHotSpot(picture.hotSpot);
  if (!owner().SpecifyDragItem(*this, *drag.mimeData()))
    platform::writeDragItems(*drag.mimeData(), draggedRecords(rows));
  holdSelectionDuring(drag);
  return true;
}

platform::DragItems CCQRXList::draggedRecords(qint64 selectedRows) {
  const std::vector<qint64>& selected = mSelectedRowIDs->ToListOfIntegers();
  if (!isLinkedNN()) return ListDrag::recordItems(mRealTableName(), selectedRows, selected);
  // The rows are link rows: the drag carries the records they link to, in
  // the join's order, read on the list's own database.
  const QString farTable = ExtractTable(mSonRowtagTableAndField);
  auto links = std::make_shared<QRXSelection>(mRealTableName(), selected, mListDatabaseIndex);
  const QRXSelectionPtr far = links->JoinToTable(
      farTable, ExtractTable(mRealSonFieldName()) + u'.' + ExtractField(mSonRowtagTableAndField),
      mSonRowtagTableAndField);
  return ListDrag::recordItems(farTable, selectedRows, far ? far->ToListOfIntegers() : std::vector<qint64>());
}

// The grid runs the drag once this handler answers and deletes it when the
// event loop runs again: the selection stays as it is until then.
void CCQRXList::holdSelectionDuring(QDrag& drag) {
  const bool before = mLockChangeSelection;
  mLockChangeSelection = true;
  connect(&drag, &QObject::destroyed, this, [this, before] { mLockChangeSelection = before; });
}

// ------------------------------------------------------------ accepting a drag

bool CCQRXList::inListbox_DragEnter(CommonListBox& grid, const QMimeData& data, Qt::DropAction /*action*/) {
  return !takesDrop(grid, data, platform::readDragItems(data));
}

ListDrag::DropSetup CCQRXList::dropSetup() const {
  return ListDrag::DropSetup{mStoreDroppedPicturesInField, mAcceptedTableDrop, mRealSonRowtagTableAndField(),
                             mRealSonFieldName()};
}

bool CCQRXList::takesDrop(const CommonListBox& grid, const QMimeData& data,
                          const std::optional<platform::DragItems>& items) const {
  bool taken = false;
  if (items && !mSonRowtagTableAndField.isEmpty())
    taken = ListDrag::carriesTable(*items, ExtractTable(mRealSonRowtagTableAndField()));
  if (!taken && items && !mAcceptedTableDrop.isEmpty())
    taken = ListDrag::carriesOneOfTables(*items, mAcceptedTableDrop);
  if (!taken && !mStoreDroppedPicturesInField.isEmpty())
    for (const QUrl& url : data.urls())
      if (url.isLocalFile() && grid.acceptedDrops().acceptsFile(url.toLocalFile())) taken = true;
  return taken && mayWriteDrop(ListDrag::dropKind(dropSetup(), firstItemIsFile(data)));
}

bool CCQRXList::mayWriteDrop(ListDrag::DropKind kind) const {
  const QString sonReference = mRealSonFieldName();
  const auto writable = [this](const QString& table, const QString& field = QStringLiteral("*")) {
    return ReadOnlyTables::isWritable(mDatabase.get(), table) && canWrite(table, field);
  };
  switch (kind) {
    case ListDrag::DropKind::Relink: return writable(ExtractTable(sonReference), ExtractField(sonReference));
    case ListDrag::DropKind::Link: return writable(ExtractTable(sonReference));
    case ListDrag::DropKind::Files:
      return writable(droppedFileTarget().table) && (!isLinkedNN() || writable(ExtractTable(mSonFieldName)));
    case ListDrag::DropKind::AcceptedTables:
    case ListDrag::DropKind::Nothing: return true;
  }
  return false;
}

// ------------------------------------------------------------ the drop

// A drag of many records is a long list of items: it is decoded once for
// the check and the drop.
void CCQRXList::inListbox_DropObject(CommonListBox& grid, const QMimeData& data, Qt::DropAction action) {
  const std::optional<platform::DragItems> items = platform::readDragItems(data);
  if (!takesDrop(grid, data, items) || !saveFatherPage()) return;
  const auto dropped = [&items] { return ListDrag::readRecords(items ? *items : platform::DragItems()); };
  switch (ListDrag::dropKind(dropSetup(), firstItemIsFile(data))) {
    case ListDrag::DropKind::Files: dropFiles(data); return;
    case ListDrag::DropKind::AcceptedTables: {
      const ListDrag::DroppedRecords records = dropped();
      owner().TableDropped(*this, records.table, records.rowIDs);
      return;
    }
    case ListDrag::DropKind::Relink:
    case ListDrag::DropKind::Link: dropRecords(data, dropped(), action); return;
    case ListDrag::DropKind::Nothing: return;
  }
}

qint64 CCQRXList::fatherRowID() const {
  const double value = Utilitaires::readNumber(mFatherValue);
  return value >= 1 && value < 9.0e18 ? static_cast<qint64>(value) : 0;
}

// A page whose record is not stored yet is saved first, so that the
// dropped records have a key to point to. False ends the drop: the save
// failed (the page said why) or stored no record.
bool CCQRXList::saveFatherPage() {
  if (Utilitaires::readNumber(mFatherValue) != 0) return true;
  QRXPageWindowInterface* page = GetParent();
  if (page == nullptr) page = dynamic_cast<QRXPageWindowInterface*>(window());
  if (page == nullptr) return true;
  if (!page->SaveChanges(QString(), QString())) return false;
  const qint64 rowID = page->pageRowID();
  if (rowID <= 0) return false;
  mFatherValue = QString::number(rowID);
  return true;
}

void CCQRXList::dropRecords(const QMimeData& data, const ListDrag::DroppedRecords& dropped, Qt::DropAction action) {
  if (owner().RejectDrop(*this, data, static_cast<qint64>(action), dropped.table, dropped.rowIDs)) return;
  // An empty father value reads as 0, which names no record either.
  if (fatherRowID() <= 0) return;
  if (static_cast<qint64>(dropped.rowIDs.size()) != dropped.count) return;
  if (mDatabase == nullptr) return;
  QRXDatabase& database = *mDatabase;
  database.BeginTransaction();
  bool wentThrough = !failed(database);
  // The progress window takes the activation from the list's window, whose
  // answer is a redraw: the drop's own redraw follows the commit.
  mDropWriting = true;
  if (wentThrough) wentThrough = writeDroppedRecords(dropped.rowIDs);
  mDropWriting = false;
  endTransaction(database, wentThrough);
  if (wentThrough) announceOwnWrite();
  RedrawListbox(false, false);
}

bool CCQRXList::writeDroppedRecords(const std::vector<qint64>& rowIDs) {
  const QString sonReference = mRealSonFieldName();
  if (ListDrag::dropKind(dropSetup(), false) == ListDrag::DropKind::Relink) {
    Relink relink(*mDatabase, *this, owner());
    if (!relink.prepare(sonReference)) return false;
    DropProgress progress(rowIDs.size(), window());
    for (const qint64 rowID : rowIDs)
      if (progress.stopped() || !relink.relink(rowID, mFatherValue)) return false;
    return true;
  }
  Link link(*mDatabase, *this, owner());
  if (!link.prepare(sonReference, mRealSonRowtagTableAndField(), mCopySameFieldsWhenDropped)) return false;
  // Each count runs after the inserts before it: a record dropped twice is
  // linked once.
  DropProgress progress(rowIDs.size(), window());
  for (const qint64 rowID : rowIDs)
    if (progress.stopped() || !link.link(rowID, mFatherValue)) return false;
  return true;
}

// ------------------------------------------------------------ dropped files

CCQRXList::DroppedFileTarget CCQRXList::droppedFileTarget() const {
  const QString table = ExtractTable(mStoreDroppedPicturesInField);
  if (!table.isEmpty())
    return {table, ExtractField(mStoreDroppedPicturesInField), ExtractField(mStoreDroppedPicturesTitleInField)};
  return {mRealTableName(), mStoreDroppedPicturesInField, mStoreDroppedPicturesTitleInField};
}

void CCQRXList::dropFiles(const QMimeData& data) {
  const DroppedFileTarget target = droppedFileTarget();
  if (mDatabase == nullptr) return;
  if (!mDatabase->TableExists(target.table)) {
    Utilitaires::Alerte(QString::fromLatin1(metaObject()->className()) + kTableInconnue(), target.table, false);
    return;
  }
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!owner().folderItemDroppedonList(*this, path)) storeDroppedFile(path, target);
    RedrawListbox(false, false);
  }
}

// One file: its record and, in a many-to-many list, its link row, in one
// transaction. A record is tied only to a father that exists.
void CCQRXList::storeDroppedFile(const QString& path, const DroppedFileTarget& target) {
  const QString name = QFileInfo(path).fileName();
  const ListDrag::StoredFile content = ListDrag::storedFileBytes(path);
  if (content.outcome == ListDrag::FileOutcome::Unreadable) {
    Utilitaires::Alerte(ListDropTexts::kDropFileNotStored() + name, QString());
    return;
  }
  DatabaseRecord record;
  if (!target.titleColumn.isEmpty()) record.Column(target.titleColumn, Utilitaires::NameWithoutExtension(name));
  if (isLinked1N() && fatherRowID() > 0) record.Column(ExtractField(mSonFieldName), mFatherValue);
  if (content.outcome == ListDrag::FileOutcome::UnknownFormat)
    Utilitaires::Alerte(ListDropTexts::kDropPictureUnknownFormat(), QString());
  else
    record.Column(target.pictureColumn, QString::fromLatin1(content.bytes.toBase64()));
  mDatabase->BeginTransaction();
  if (failed(*mDatabase)) return;
  const bool stored = insertDroppedFile(target, record);
  endTransaction(*mDatabase, stored);
}

bool CCQRXList::insertDroppedFile(const DroppedFileTarget& target, DatabaseRecord& record) {
  QRXDatabase& database = *mDatabase;
  forgetShownError(database);
  const qint64 rowID = database.InsertRecord(target.table, record);
  if (failed(database)) return false;
  // The link table is looked for on the list's own database.
  const QString linkTable = ExtractTable(mSonFieldName);
  const qint64 father = fatherRowID();
  if (rowID <= 0 || father <= 0 || !isLinkedNN() || !database.TableExists(linkTable)) return true;
  DatabaseRecord link;
  link.Int64Column(ExtractField(mSonFieldName), father);
  link.Int64Column(ExtractField(mSonRowtagTableAndField), rowID);
  forgetShownError(database);
  database.InsertRecord(linkTable, link);
  return !failed(database);
}
