// The import run's phases, from the mapping check to the window's close
// (see ImportRun.h for their order and the rules they share).
#include "import/ImportRun.h"

#include "appbase/Alerts.h"
#include "appbase/Thermo.h"
#include "db/QRXDatabase.h"
#include "db/TableChanges.h"
#include "db/engine/DatabaseRecords.h"
#include "db/engine/SQLiteDatabase.h"
#include "import/ImportStatistics.h"
#include "import/WindowImportTabuledText.h"
#include "list/CCQRXList.h"
#include "platform/Services.h"
#include "records/BulkInsert.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <exception>

ImportRun::ImportRun(WindowImportTabuledText& window)
    : mWindow(window),
      mWindowAlive(&window),
      mDestination(window.mDatabase),
      mUncaughtAtStart(std::uncaught_exceptions()),
      mReader(platform::desktop().locale()) {}

ImportRun::~ImportRun() {
  if (std::uncaught_exceptions() > mUncaughtAtStart) unwind();
}

void ImportRun::run() {
  mWindow.setImportRunning(true);
  if (!verify()) {
    mEnd = End::Refused;
    mWindow.setImportRunning(false);
    return;
  }
  prepareTables();
  prepareFields();
  prepareDestinationLinks();
  const bool keysReady = countSource() && prepareKeys();
  if (keysReady) prepareLinkedKeys();
  if (!keysReady || !startWrites()) {
    if (mProgress) mProgress->close();
    mEnd = End::Refused;
    mWindow.setImportRunning(false);
    return;
  }
  if (!mFailed && (!startKeyLookup() || !startLinkedLookups() || !prepareSequences())) mFailed = true;
  const bool read = readRows();
  endLoop();
  if (!mFailed && read && !mStopRequested && !finishKeys()) mFailed = true;
  if (mFailed || !read) {
    errorEnd();
  } else if (mStopRequested) {
    mDestination->Rollback();
    mTransactionOpen = false;
    mEnd = End::Stopped;
    mWindow.setImportRunning(false);
    // Stop, Escape or the progress window's close box: said, so that a
    // window closed by a slip is not taken for a finished import.
    if (mDestination->ShowLastError(false) == 0) Utilitaires::Alerte(kImportStopped(), QString(), false);
  } else {
    finish();
  }
}

// ------------------------------------------------------------ before the rows

bool ImportRun::verify() { return mWindow.VerifyMappings(); }

// The per-table arrays start empty at every run, so that element i of each
// belongs to tablesInvolved(i) whatever an earlier run left in them.
void ImportRun::prepareTables() {
  WindowImportTabuledText& w = mWindow;
  w.tablesInvolved = w.InvolvedTablesToImport();
  if (w.tablesInvolved.size() > 1) w.cbGroupInsert()->setChecked(false);
  w.tablesStats.clear();
  w.skippedRows.clear();
  w.linkedTablesDR.clear();
  w.linkedTablesRS.clear();
  w.linkedKeyFields.clear();
  w.linkedPrimaryKeyFields.clear();
  w.linkedKeyFieldsPositionOfListMapping.clear();
  w.linkedKeyFieldsRowIDForLink.clear();
  w.linkedKeyFieldsAllowCreate.clear();
  w.linkedKeyFieldsCreateRenumber.clear();
  w.linkedKeyFieldsCreateIfNotExists.clear();
  w.linkedTablesRSDoNotStore.clear();
  for (const QString& table : std::as_const(w.tablesInvolved)) {
    w.tablesStats.insert(table, qrximport::zeroStatistics());
    w.linkedTablesDR.push_back(nullptr);
    w.linkedTablesRS.push_back(nullptr);
    w.linkedKeyFields.append(QString());
    w.linkedPrimaryKeyFields.append(QString());
    w.linkedKeyFieldsPositionOfListMapping.append(-1);
    w.linkedKeyFieldsRowIDForLink.append(-1);
    w.linkedKeyFieldsAllowCreate.append(false);
    w.linkedKeyFieldsCreateRenumber.append(false);
    w.linkedKeyFieldsCreateIfNotExists.append(false);
    w.linkedTablesRSDoNotStore.append(false);
  }
  linkedOutcomes.assign(static_cast<size_t>(w.tablesInvolved.size()), LinkedOutcome::None);
}

// The rows are counted by the database, then read later in blocks: the
// progress window's maximum is known before the first row.
bool ImportRun::countSource() {
  if (!mWindow.mSourceDB) return false;
  const qint64 rows = Utilitaires::CountRecordsForTable(mWindow.mSourceDB.get(), QStringLiteral("source"), QString());
  if (rows < 0) return false;
  mIgnoreFirstLine = mWindow.cbIgnoreFirstLine()->isChecked();
  mRowsToHandle = mIgnoreFirstLine && rows > 0 ? rows - 1 : rows;
  auto* progress = new Thermo(WindowImportTabuledText::kImporting(), double(mRowsToHandle), true);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  progress->setWindowModality(Qt::ApplicationModal);
  QObject::connect(progress->BtnStop(), &QPushButton::clicked, progress, [this] { mStopRequested = true; });
  mProgress = progress;
  progress->show();
  mLastYield = platform::clock().microseconds();
  return true;
}

// Nothing is written before BEGIN succeeded: without a connection, inside
// a transaction someone else opened, or with a refused BEGIN the run ends
// here and the window stays open.
bool ImportRun::startWrites() {
  if (!mDestination) {
    Utilitaires::Alerte(QStringLiteral("BeginTransaction: mDatabase is nil!"), QString(), false);
    return false;
  }
  QRXDatabase& db = *mDestination;
  if (!db.mDatabase) {
    db.BeginTransaction();  // alerts that there is no connection
    return false;
  }
  if (db.mDatabase->InTransaction()) {
    Utilitaires::Alerte(kErrorInsideTransaction(), QString(), false);
    return false;
  }
  db.BeginTransaction();
  if (db.ShowLastError(false) != 0 || !db.mDatabase->InTransaction()) return false;
  mTransactionOpen = true;
  mRowSavepointSet = false;
  mRowSavepoints = false;
  startBulk();
  if (mBulk) return true;  // COPY takes the place of grouped inserts
  // Grouping would hold a linked creation back from its read-back: only
  // a run that writes the destination table alone groups.
  const bool destinationOnly = mWindow.tablesInvolved.size() == 1 &&
                               mWindow.tablesInvolved[0].compare(mWindow.mDestinationTable, Qt::CaseInsensitive) == 0;
  if (mWindow.cbGroupInsert()->isChecked() && destinationOnly && !db.InsertRecordStartGrouping()) {
    mFailed = true;
    return true;
  }
  // A grouped batch fails as a whole, later: no row can be skipped then.
  // PostgreSQL fails the transaction at a refused statement, and a row
  // that writes several tables would keep the writes before it.
  mRowSavepoints = !db.InsertRecordGroupingActive() && (db.isPostgreSql() || !destinationOnly);
  return true;
}

// ------------------------------------------------------------ the rows

// "source" in id order, a block at a time: the rows of the file are never
// all in memory. The read ends after the row that failed or was stopped.
bool ImportRun::readRows() {
  if (mFailed) return true;
  bool first = true;
  bool handledAll = true;
  const bool read = mWindow.mSourceDB->SQLSelectInBlocks(
      QStringLiteral("select * from source order by id"),
      [&](const RecordSetPtr& block) {
        mSourceBlock = block;
        // Let go of the block before the read gets it back, so that the
        // next block reuses it instead of being allocated anew.
        const auto release = qScopeGuard([this] { mSourceBlock.reset(); });
        for (; !block->IsEOF(); block->MoveNext()) {
          if (std::exchange(first, false) && mIgnoreFirstLine) continue;
          if (!handleRow()) {
            handledAll = false;
            return false;
          }
        }
        return true;
      },
      {}, kSourceBlockRows);
  if (!read && handledAll) {
    // The read of "source" itself failed: shown as a database error.
    QRXDatabase::ShowConnectionError(mWindow.mSourceDB);
    return false;
  }
  return true;
}

// One row: its holders renewed, the destination record decided, its
// fields filled, its records written; then the progress moves on. False
// ends the loop (a refused statement, or Stop).
bool ImportRun::handleRow() {
  renewRowHolders();
  mRowTallySteps.clear();
  mRowRefusal.reset();
  mRefusedWrite.reset();
  // The records the last row held are told to their key tables before this
  // row's savepoint: skipping this row must not undo that.
  if (!followLinkedKeys() || !beginRow()) return false;
  const auto written = [this] {
    // A source value its column cannot take refuses the row before
    // anything is looked up or made for it.
    if (sourceValueRefused() || !lookupDestination() || !lookupLinked()) return false;
    if (!createDestinationRecord && !modifyDestinationRecord) return true;
    badPrimaryKey = false;
    refusedValue = false;
    fieldWork();
    return !rowRefusal() && writeRow();
  };
  if (!written() && !(rowRefusal() && skipRefusedRow())) return false;
  ++mRowsDone;
  return yieldWhenDue() && !mStopRequested;
}

namespace {
const QString kRowSavepoint = QStringLiteral("qrx_import_row");
}  // namespace

bool ImportRun::beginRow() {
  if (!mRowSavepoints) return true;
  mStatsAtRowStart = mWindow.tablesStats;
  // The last row's savepoint let go in the same round trip.
  QString sql = QStringLiteral("SAVEPOINT ") + kRowSavepoint;
  if (mRowSavepointSet) sql = QStringLiteral("RELEASE SAVEPOINT ") + kRowSavepoint + QStringLiteral("; ") + sql;
  if (!mDestination->mDatabase->SQLExecute(sql)) return noted();
  mRowSavepointSet = true;
  return true;
}

bool ImportRun::skipRefusedRow() {
  WindowImportTabuledText& w = mWindow;
  if (mRowSavepoints) {
    if (!mDestination->mDatabase->SQLExecute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kRowSavepoint)) return noted();
    w.tablesStats = mStatsAtRowStart;
    undoRowTallies();
    // The records the row held are gone or as they were: nothing to tell.
    for (HeldLinked& held : mLinkedHeld) held.record.reset();
  }
  // Without a savepoint the row wrote nothing before its refused statement.
  if (mRefusedWrite) explainRefusal(*mRowRefusal, *mRefusedWrite);
  w.SkippedRowForReport(w.mDestinationTable, *rowRefusal());
  return true;
}

void ImportRun::renewRowHolders() {
  WindowImportTabuledText& w = mWindow;
  for (size_t i = 0; i < w.linkedTablesDR.size(); ++i) {
    w.linkedTablesDR[i] = std::make_shared<DatabaseRecord>();
    w.linkedTablesRS[i].reset();
    linkedOutcomes[i] = LinkedOutcome::None;
  }
}

bool ImportRun::yieldWhenDue() {
  const qint64 now = platform::clock().microseconds();
  if (now - mLastYield < kYieldMicroseconds) return true;
  // A timer of the event loop may send a statement: the copy ends first.
  // The progress window lets the loop run when its bar moves, so it is told
  // here too, not at every row.
  if (!flushBulk()) return false;
  if (mProgress) mProgress->SetValue(double(mRowsDone));
  yieldNow();
  mLastYield = platform::clock().microseconds();
  return true;
}

void ImportRun::yieldNow() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// ------------------------------------------------------------ after the rows

void ImportRun::endLoop() {
  // The last batch is sent, unless the run stops or failed: then the
  // rollback takes everything, and the copy is abandoned first.
  if (mBulk) {
    if (!mFailed && !mStopRequested && !flushBulk()) mFailed = true;
    if (mFailed || mStopRequested) mBulk.reset();
  }
  if (mProgress) mProgress->close();
  Utilitaires::globalAlerteEnBatchMode = false;
  QRXDatabase& db = *mDestination;
  if (db.InsertRecordGroupingActive() && !db.InsertRecordStopGrouping()) mFailed = true;
}

// A refused statement (already alerted): every write of the run dropped,
// no report, the list redrawn and the window closed.
void ImportRun::errorEnd() {
  mDestination->Rollback();
  mTransactionOpen = false;
  mEnd = End::Failed;
  tellCutShort();
  closeWindow();
}

void ImportRun::tellCutShort() {
  // A statement outside the row writes may have met it first, and shown it.
  const qint64 last = mDestination->mLastErrorCode;
  if (mOutageCode == 0 && (mDestination->IsOutage(last) || mDestination->IsDiskFull(last))) {
    mOutageCode = mDestination->mLastErrorCode;
    mOutageMessage = mDestination->ErrorMessage();
  }
  if (mOutageCode == 0) return;
  mDestination->TellOutage(mOutageCode, mOutageMessage, kImportCutShort());
  mOutageCode = 0;
}

void ImportRun::finish() {
  QRXDatabase& db = *mDestination;
  const bool keep = Utilitaires::Confirmer(mWindow.ImportReportTitle(), mWindow.ImportReport());
  if (!endKeyLookups(keep)) {
    db.Rollback();
    mEnd = End::Failed;
  } else if (keep) {
    db.Commit();
    // A commit the database refuses (a deferred constraint, the server
    // gone) keeps nothing.
    if (!noted()) {
      db.Rollback();
      mEnd = End::Failed;
      tellCutShort();
    } else {
      mEnd = End::Committed;
      TableChanges::announce(db, mWindow.mDestinationTable);  // the open lists of the table follow
    }
  } else {
    db.Rollback();
    mEnd = End::Cancelled;
  }
  mTransactionOpen = false;
  closeWindow();
}

// The window is deleted once closed: redraw the list first, close last.
void ImportRun::closeWindow() {
  if (!mWindowAlive) return;
  if (CCQRXList* parent = mWindow.mParent.data()) parent->RedrawListbox(true, false);
  if (!mWindowAlive) return;
  mWindow.setImportRunning(false);
  mWindow.close();
}

void ImportRun::unwind() {
  mBulk.reset();  // an open copy abandoned before the rollback
  if (mTransactionOpen) {
    QRXDatabase& db = *mDestination;
    {
      QRXDatabase::SilentErrors quiet(db);
      if (db.InsertRecordGroupingActive()) db.InsertRecordStopGrouping();
    }
    db.Rollback();
    mTransactionOpen = false;
  }
  if (mProgress) mProgress->close();
  Utilitaires::globalAlerteEnBatchMode = false;
  if (mWindowAlive) mWindow.setImportRunning(false);
  mEnd = End::Failed;
}
