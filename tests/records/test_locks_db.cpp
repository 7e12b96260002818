// Record locks between users on the users-and-groups database: two users
// (one in this program, one through a second connection, as another
// program would be) taking, refusing and releasing the lock of a record.
#include "test_records_fixture.h"

#include "records/Locks.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

class DatabaseLocks : public BothEngines {
protected:
  void SetUp() override {
    BothEngines::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    installUsers({{QStringLiteral("alice"), false, false}, {QStringLiteral("bob"), false, false}});
    alice = userID(QStringLiteral("alice"));
    bob = userID(QStringLiteral("bob"));
    ASSERT_GT(alice, 0);
    ASSERT_GT(bob, 0);
    ASSERT_TRUE(QRXHasUsersAndGroups(1));
  }
  qint64 lockRows(const QString& where = QString()) { return scratch.count(QStringLiteral("__qrxlocks"), where); }

  qint64 alice = -1;
  qint64 bob = -1;
};

TEST_P(DatabaseLocks, TwoUsersTakeRefuseAndReleaseTheLockOfARecord) {
  QRXCurrentUserID = alice;
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), 5), 0);
  EXPECT_EQ(lockRows(QStringLiteral("lock_table='artist' and lock_rowid=5")), 1);
  // A second window of the same user sees its own lock.
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), 5), alice);

  auto other = scratch.otherClient();
  ASSERT_TRUE(other);
  QRXCurrentUserID = bob;
  EXPECT_EQ(other->LockRecordOfTable(QStringLiteral("artist"), 5), alice);
  EXPECT_TRUE(other->IsRecordOfTableLocked(QStringLiteral("artist"), 5));
  EXPECT_EQ(other->GetUserName(alice), QStringLiteral("alice"));
  other->UnLockRecordOfTable(QStringLiteral("artist"), 5);  // not bob's lock: stays
  EXPECT_EQ(lockRows(), 1);

  // The test takes a free record for the one who asks.
  EXPECT_FALSE(other->IsRecordOfTableLocked(QStringLiteral("artist"), 6));
  EXPECT_EQ(lockRows(QStringLiteral("lock_rowid=6 and id_user=") + QString::number(bob)), 1);

  QRXCurrentUserID = alice;
  db->UnLockRecordOfTable(QStringLiteral("artist"), 5);
  EXPECT_EQ(lockRows(QStringLiteral("lock_rowid=5")), 0);
  QRXCurrentUserID = bob;
  EXPECT_EQ(other->LockRecordOfTable(QStringLiteral("artist"), 5), 0);
  EXPECT_EQ(QRXLockRecordOfTable(QStringLiteral("artist"), 5), bob);
}

TEST_P(DatabaseLocks, CasesWithoutALock) {
  QRXCurrentUserID = alice;
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), 0), 0);
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), -3), 0);
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("nosuchtable"), 1), -2);
  db->mDatabaseIsReadOnly = true;
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), 1), 0);
  db->mDatabaseIsReadOnly = false;
  EXPECT_EQ(lockRows(), 0);

  db->LockRecordOfTable(QStringLiteral("artist"), 1);
  db->mDatabaseIsReadOnly = true;
  db->UnLockRecordOfTable(QStringLiteral("artist"), 1);
  db->mDatabaseIsReadOnly = false;
  EXPECT_EQ(lockRows(), 1);
  EXPECT_TRUE(db->HasQRXLocks());
}

// A deleted record takes its lock rows with it, so a row id used again
// does not come back locked.
TEST_P(DatabaseLocks, DeletingARecordRemovesItsLocks) {
  QRXCurrentUserID = alice;
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), QStringLiteral("locked"));
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), record);
  ASSERT_GT(id, 0);
  db->LockRecordOfTable(QStringLiteral("artist"), id);
  db->LockRecordOfTable(QStringLiteral("plain"), id);
  db->DeleteRecord(QStringLiteral("artist"), id);
  EXPECT_EQ(lockRows(QStringLiteral("lock_table='artist'")), 0);
  EXPECT_EQ(lockRows(QStringLiteral("lock_table='plain'")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseLocks, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// A process of this host started for the test: running until the object
// goes, or already ended (and reaped) when made dead.
class HostProcess {
public:
  explicit HostProcess(bool running) {
    const char* program = running ? "/bin/sleep" : "/bin/true";
    char* const arguments[] = {const_cast<char*>(program), const_cast<char*>("60"), nullptr};
    if (posix_spawn(&mPid, program, nullptr, nullptr, arguments, environ) != 0) mPid = 0;
    if (!running && mPid > 0) {
      waitpid(mPid, nullptr, 0);
      mEnded = true;
    }
  }
  ~HostProcess() {
    if (mPid > 0 && !mEnded) {
      ::kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }
  qint64 pid() const { return mPid; }

private:
  pid_t mPid = 0;
  bool mEnded = false;
};

// Whose each lock is, and since when it lives: a lock belongs to a live
// session, and one whose session is gone is taken over.
class LockHolders : public DatabaseLocks {
protected:
  QString q(const char* text) { return QString::fromUtf8(text); }
  QString host() { return QSysInfo::machineHostName(); }
  // bob's lock of artist 5 as another program wrote it.
  void bobsLock(const QString& computer, const QString& holder, const QString& signOfLife) {
    ASSERT_TRUE(scratch.exec(q("insert into __qrxlocks (lock_table,lock_rowid,id_user,start_datetime,computer_name,"
                               "holder_pid,alive_datetime) values ('artist',5,") +
                             QString::number(bob) + u',' + signOfLife + u',' + Database::QuoteString(computer) + u',' +
                             holder + u',' + signOfLife + u')'))
        << computer.toStdString();
  }
  // A moment as the lock table's column of the engine takes it, minutes
  // before now on the clock that judges it.
  QString minutesAgo(int minutes) {
    if (isPostgres()) return q("now() - interval '%1 minutes'").arg(minutes);
    platform::DateTime moment = platform::DateTime::now();
    moment.addSeconds(-60 * minutes);
    return Database::QuoteString(moment.sqlDateTime());
  }
  QString holderOfArtist5() {
    RecordSetPtr row = scratch.query(
        q("select id_user, computer_name, holder_pid from __qrxlocks where lock_table='artist' and "
          "lock_rowid=5"));
    if (!row || row->RecordCount() != 1) return q("<%1 rows>").arg(row ? row->RecordCount() : -1);
    return row->IdxField(1).StringValue() + u'@' + row->IdxField(2).StringValue() + u'#' +
           row->IdxField(3).StringValue();
  }
  QString mine() {
    if (isPostgres()) {
      RecordSetPtr backend = db->SQLSelect(q("select pg_backend_pid()"));
      return QString::number(alice) + u'@' + host() + u'#' + backend->IdxField(1).StringValue();
    }
    return QString::number(alice) + u'@' + host() + u'#' + QString::number(QCoreApplication::applicationPid());
  }
  void clearLocks() { ASSERT_TRUE(scratch.exec(q("delete from __qrxlocks"))); }
};

// On every engine: a row written without a holder (an older program's,
// its start standing for its sign of life) and one whose program runs on
// another host live while their sign of life is recent, and are taken
// over once it is older than a lock's lifetime.
TEST_P(LockHolders, ASignOfLifeOlderThanTheLifetimeGivesTheLockUp) {
  QRXCurrentUserID = alice;
  struct Case {
    const char* computer;
    const char* holder;
    int minutesAgo;
    bool takenOver;
  };
  // A live holder: a backend that is connected (the probe's), a process
  // of another host that no one here can judge.
  const char* live = isPostgres() ? "pg_backend_pid()" : "4242";
  for (const Case& c : {Case{"elsewhere", live, 1, false}, Case{"elsewhere", live, 6, true}, Case{"", "NULL", 2, false},
                        Case{"", "NULL", 30, true}}) {
    SCOPED_TRACE(QString::fromUtf8(c.holder).toStdString() + " " + std::to_string(c.minutesAgo));
    clearLocks();
    if (c.computer[0] == 0)
      ASSERT_TRUE(scratch.exec(q("insert into __qrxlocks (lock_table,lock_rowid,id_user,start_datetime) values "
                                 "('artist',5,") +
                               QString::number(bob) + u',' + minutesAgo(c.minutesAgo) + u')'));
    else
      bobsLock(q(c.computer), q(c.holder), minutesAgo(c.minutesAgo));
    EXPECT_EQ(db->LockRecordOfTable(q("artist"), 5), c.takenOver ? 0 : bob);
    EXPECT_EQ(holderOfArtist5().section(u'@', 0, 0), QString::number(c.takenOver ? alice : bob));
    if (c.takenOver) EXPECT_EQ(holderOfArtist5(), mine());
  }
}

// SQLite judges a holder by its process, PostgreSQL by its backend.
class ProcessHolders : public LockHolders {};
class BackendHolders : public LockHolders {};

// SQLite: a lock of a process no longer running on this host is taken
// over at once; a running one's holds, and so does this program's own.
TEST_P(ProcessHolders, AProcessGoneFromThisHostGivesItsLockUp) {
  QRXCurrentUserID = alice;
  const HostProcess gone(false);
  const HostProcess running(true);
  ASSERT_GT(gone.pid(), 0);
  ASSERT_GT(running.pid(), 0);

  bobsLock(host(), QString::number(running.pid()), minutesAgo(0));
  EXPECT_EQ(db->LockRecordOfTable(q("artist"), 5), bob);
  clearLocks();
  bobsLock(host(), QString::number(gone.pid()), minutesAgo(0));
  EXPECT_EQ(db->LockRecordOfTable(q("artist"), 5), 0);
  EXPECT_EQ(holderOfArtist5(), mine());
  // Taken, it is this program's: another window of it finds it held.
  EXPECT_EQ(db->LockRecordOfTable(q("artist"), 5), alice);
  // Released, only this program's own row goes.
  db->UnLockRecordOfTable(q("artist"), 5);
  EXPECT_EQ(lockRows(), 0);
  bobsLock(host(), QString::number(running.pid()), minutesAgo(0));
  ASSERT_TRUE(scratch.exec(q("update __qrxlocks set id_user=") + QString::number(alice)));
  db->UnLockRecordOfTable(q("artist"), 5);
  EXPECT_EQ(lockRows(), 1);
}

// PostgreSQL: a lock whose backend left pg_stat_activity is taken over; one
// whose backend is still connected holds, until its sign of life is too old.
TEST_P(BackendHolders, ABackendGoneFromTheServerGivesItsLockUp) {
  auto other = scratch.otherClient();
  ASSERT_TRUE(other);
  QRXCurrentUserID = bob;
  ASSERT_EQ(other->LockRecordOfTable(q("artist"), 5), 0);
  RecordSetPtr backend = other->SQLSelect(q("select pg_backend_pid()"));
  ASSERT_TRUE(backend);
  const QString bobsBackend = backend->IdxField(1).StringValue();
  EXPECT_EQ(holderOfArtist5(), QString::number(bob) + u'@' + host() + u'#' + bobsBackend);

  QRXCurrentUserID = alice;
  EXPECT_EQ(db->LockRecordOfTable(q("artist"), 5), bob);
  ASSERT_TRUE(scratch.exec(q("update __qrxlocks set alive_datetime = now() - interval '6 minutes'")));
  EXPECT_EQ(db->LockRecordOfTable(q("artist"), 5), 0);
  EXPECT_EQ(holderOfArtist5(), mine());

  // bob's program takes it back once alice's is gone from the server.
  auto third = scratch.otherClient();
  ASSERT_TRUE(third);
  RecordSetPtr aliceBackend = db->SQLSelect(q("select pg_backend_pid()"));
  ASSERT_TRUE(aliceBackend);
  db->Close();
  // The server drops a backend a moment after its client left.
  for (int i = 0; i < 500 && scratch.count(q("pg_stat_activity"), q("pid=") + aliceBackend->IdxField(1).StringValue());
       ++i)
    QThread::msleep(10);
  QRXCurrentUserID = bob;
  EXPECT_EQ(other->LockRecordOfTable(q("artist"), 5), 0);
  EXPECT_EQ(holderOfArtist5(), QString::number(bob) + u'@' + host() + u'#' + bobsBackend);
}

// A loopback port that takes connections and never answers (a hung host);
// it counts the connections made to it.
class SilentServer {
public:
  SilentServer() {
    mSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (mSocket < 0 || ::bind(mSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(mSocket, 16) != 0 || ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    mPort = ntohs(address.sin_port);
  }
  ~SilentServer() {
    for (const int taken : mTaken) ::close(taken);
    if (mSocket >= 0) ::close(mSocket);
  }
  int port() const { return mPort; }
  // The connections made so far, each kept open and never answered.
  int connections() {
    for (int taken; (taken = ::accept(mSocket, nullptr, nullptr)) >= 0;) mTaken.push_back(taken);
    return int(mTaken.size());
  }

private:
  int mSocket = -1;
  int mPort = 0;
  std::vector<int> mTaken;
};

// The server ended the session and its host stopped answering: the user's
// action tries once to connect, and the refresh timer never tries on its
// own, however many times it runs.
TEST_P(BackendHolders, TheRefreshNeverConnectsToASilentServerOnItsOwn) {
  QRXCurrentUserID = alice;
  ASSERT_EQ(db->LockRecordOfTable(q("artist"), 5), 0);
  SilentServer silent;
  ASSERT_GT(silent.port(), 0);
  db->mDatabase->setHost(q("127.0.0.1"));
  db->mDatabase->setPort(silent.port());
  RecordSetPtr backend = db->SQLSelect(q("select pg_backend_pid()"));
  ASSERT_TRUE(backend);
  const QString pid = backend->IdxField(1).StringValue();
  ASSERT_TRUE(scratch.exec(q("select pg_terminate_backend(") + pid + u')'));
  for (int i = 0; i < 500 && scratch.count(q("pg_stat_activity"), q("pid=") + pid); ++i) QThread::msleep(10);

  {
    QRXDatabase::SilentErrors quiet(*db);
    EXPECT_EQ(db->SQLSelect(q("select 1")), nullptr);  // the user's action
  }
  EXPECT_EQ(silent.connections(), 1);
  EXPECT_TRUE(db->mDatabase->ConnectionLost());
  for (int minute = 0; minute < 3; ++minute) {
    qrxtest::doubles().clock->advanceMs(60000);
    EXPECT_FALSE(QRXRefreshLockSignsOfLife());
  }
  EXPECT_EQ(silent.connections(), 1);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

// Every lock this session holds gets a fresh sign of life; others' keep theirs.
TEST_P(LockHolders, TheRefreshRenewsThisSessionsSignsOfLife) {
  QRXCurrentUserID = alice;
  ASSERT_EQ(db->LockRecordOfTable(q("artist"), 6), 0);
  bobsLock(q("elsewhere"), q("77"), minutesAgo(4));
  ASSERT_TRUE(scratch.exec(q("update __qrxlocks set alive_datetime=") + minutesAgo(4)));
  QRXRefreshLockSignsOfLife();
  // Four minutes after the refresh, alice's lock is still alive, bob's is not.
  const QString recent = isPostgres() ? q("now() - interval '1 minute'") : minutesAgo(1);
  EXPECT_EQ(scratch.count(q("__qrxlocks"), q("alive_datetime > ") + recent), 1);
  EXPECT_EQ(scratch.count(q("__qrxlocks"), q("lock_rowid=6 and alive_datetime > ") + recent), 1);
}

// A lock table made before its holder columns gets them at the first lock.
TEST_P(LockHolders, AnOlderLockTableGetsItsHolderColumns) {
  const QString type = isPostgres() ? q("VARCHAR") : q("text");
  ASSERT_TRUE(scratch.exec(q("DROP TABLE __qrxlocks")));
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE __qrxlocks (id_qrxlock %1, start_datetime %2, id_user integer,\n"
                             "  lock_type %3, lock_table %3, lock_rowid integer, computer_name %3,\n"
                             "  parent_id_qrxlock integer, CONSTRAINT uniqueLock UNIQUE (lock_table, lock_rowid))")
                               .arg(isPostgres() ? q("bigserial PRIMARY KEY") : q("integer primary key autoincrement"),
                                    isPostgres() ? q("TIMESTAMPTZ") : q("datetime"), type)));
  db->Refresh(true);
  db->mLocksKnowHolders.reset();
  QRXCurrentUserID = alice;
  EXPECT_EQ(db->LockRecordOfTable(q("artist"), 5), 0);
  EXPECT_EQ(holderOfArtist5(), mine());
}

// A lock table copied without its unique index: the first lock of a
// connection makes it again, a record held twice cut down to its earliest
// row; and should the index go again, one record still gets one lock row.
TEST_P(LockHolders, OneLockRowPerRecordWhateverIndexTheLockTableKept) {
  ASSERT_TRUE(scratch.exec(q("DROP TABLE __qrxlocks")));
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE __qrxlocks (\n  id_qrxlock %1,\n  start_datetime %2, id_user integer,\n"
                             "  lock_type %3, lock_table %3, lock_rowid %4, computer_name %3,\n"
                             "  parent_id_qrxlock %4, holder_pid %4, alive_datetime %2\n)")
                               .arg(isPostgres() ? q("bigserial PRIMARY KEY") : q("integer primary key autoincrement"),
                                    isPostgres() ? q("TIMESTAMPTZ") : q("datetime"),
                                    isPostgres() ? q("VARCHAR") : q("text"), isPostgres() ? q("INT8") : q("integer"))));
  // Two programs that both took artist 7 while nothing kept them apart.
  for (const qint64 user : {bob, alice})
    ASSERT_TRUE(scratch.exec(q("insert into __qrxlocks (lock_table,lock_rowid,id_user,start_datetime) values "
                               "('artist',7,%1,%2)")
                                 .arg(user)
                                 .arg(minutesAgo(1))));
  db->Refresh(true);
  db->mLocksKnowHolders.reset();

  QRXCurrentUserID = alice;
  ASSERT_EQ(db->LockRecordOfTable(q("artist"), 5), 0);
  EXPECT_EQ(lockRows(q("lock_table='artist' and lock_rowid=7")), 1);
  EXPECT_EQ(lockRows(q("lock_rowid=7 and id_user=") + QString::number(bob)), 1);
  EXPECT_FALSE(scratch.exec(q("insert into __qrxlocks (lock_table,lock_rowid,id_user) values ('artist',5,1)")));
  EXPECT_EQ(db->LockRecordOfTable(q("artist"), 7), bob);

  auto other = scratch.otherClient();
  ASSERT_TRUE(other);
  QRXCurrentUserID = bob;
  ASSERT_EQ(other->LockRecordOfTable(q("artist"), 6), 0);
  ASSERT_TRUE(scratch.exec(q("DROP INDEX __qrxlocks_one_per_record")));
  QRXCurrentUserID = alice;
  EXPECT_EQ(db->LockRecordOfTable(q("artist"), 9), 0);
  QRXCurrentUserID = bob;
  EXPECT_EQ(other->LockRecordOfTable(q("artist"), 9), alice);
  EXPECT_EQ(lockRows(q("lock_rowid=9")), 1);
}

// Another program's work holds the record's lock row in its open
// transaction: a request waits a bounded time and answers busy, writing
// nothing; once that work has ended the holder is found as usual.
TEST_P(LockHolders, ALockRowHeldByAnotherProgramsOpenWorkAnswersBusy) {
  auto other = scratch.otherClient();
  ASSERT_TRUE(other);
  QRXCurrentUserID = alice;
  ASSERT_EQ(db->LockRecordOfTable(q("artist"), 3), 0);  // the connection's first lock is behind it
  ASSERT_TRUE(other->mDatabase->BeginTransaction());
  ASSERT_TRUE(other->mDatabase->SQLExecute(q("insert into artist (name) values ('Importing')")));
  QRXCurrentUserID = bob;
  ASSERT_EQ(other->LockRecordOfTable(q("artist"), 5), 0);
  EXPECT_TRUE(other->mDatabase->InTransaction());

  QRXCurrentUserID = alice;
  EXPECT_EQ(db->LockRecordOfTable(q("artist"), 5), kLockBusy);
  EXPECT_TRUE(lockIsHeld(kLockBusy));
  EXPECT_FALSE(db->mDatabase->InTransaction());

  ASSERT_TRUE(other->mDatabase->Commit());
  EXPECT_EQ(db->LockRecordOfTable(q("artist"), 5), bob);
  EXPECT_EQ(lockRows(q("lock_rowid=5")), 1);
  EXPECT_EQ(scratch.count(q("artist"), q("name='Importing'")), 1);
}

// The refresh never runs inside another operation's transaction on the
// connection (an import): it leaves the lock rows free for other programs
// meanwhile, and what it writes afterwards is not lost with a rollback.
TEST_P(LockHolders, TheRefreshWaitsForAnotherWorksTransactionToEnd) {
  QRXCurrentUserID = alice;
  ASSERT_EQ(db->LockRecordOfTable(q("artist"), 6), 0);
  ASSERT_TRUE(scratch.exec(q("update __qrxlocks set alive_datetime=") + minutesAgo(4)));
  Database& connection = *db->mDatabase;
  ASSERT_TRUE(connection.BeginTransaction());
  ASSERT_TRUE(connection.SQLExecute(q("insert into artist (name) values ('Imported')")));
  EXPECT_FALSE(QRXRefreshLockSignsOfLife());
  if (isPostgres()) {
    // Another program reaches the lock row without waiting on the import.
    ASSERT_TRUE(scratch.exec(q("SET lock_timeout = '1s'")));
    EXPECT_TRUE(scratch.exec(q("update __qrxlocks set lock_type = lock_type")));
  }
  ASSERT_TRUE(connection.Rollback());  // the import stopped
  EXPECT_TRUE(QRXRefreshLockSignsOfLife());
  const QString recent = isPostgres() ? q("now() - interval '1 minute'") : minutesAgo(1);
  EXPECT_EQ(scratch.count(q("__qrxlocks"), q("lock_rowid=6 and alive_datetime > ") + recent), 1);
  EXPECT_EQ(scratch.count(q("artist"), q("name='Imported'")), 0);
}

// Before a save the holder confirms its lock: kept (and renewed) while it
// is its own; another's once taken over; none once released by someone else.
TEST_P(LockHolders, AHolderConfirmsItsLockBeforeItWrites) {
  QRXCurrentUserID = alice;
  ASSERT_EQ(db->LockRecordOfTable(q("artist"), 5), 0);
  ASSERT_TRUE(scratch.exec(q("update __qrxlocks set alive_datetime=") + minutesAgo(4)));
  EXPECT_EQ(QRXConfirmLockOfTable(q("artist"), 5), 0);
  const QString recent = isPostgres() ? q("now() - interval '1 minute'") : minutesAgo(1);
  EXPECT_EQ(scratch.count(q("__qrxlocks"), q("alive_datetime > ") + recent), 1);

  // An administrator releases it, and bob's program takes the record.
  ASSERT_TRUE(scratch.exec(q("delete from __qrxlocks")));
  EXPECT_EQ(QRXConfirmLockOfTable(q("artist"), 5), -1);
  auto other = scratch.otherClient();
  ASSERT_TRUE(other);
  QRXCurrentUserID = bob;
  ASSERT_EQ(other->LockRecordOfTable(q("artist"), 5), 0);
  QRXCurrentUserID = alice;
  EXPECT_EQ(QRXConfirmLockOfTable(q("artist"), 5), bob);
  // alice in a second program holds it: not this session's either (on
  // PostgreSQL, where the second connection is a backend of its own).
  if (isPostgres()) {
    ASSERT_TRUE(scratch.exec(q("update __qrxlocks set id_user=") + QString::number(alice)));
    EXPECT_EQ(QRXConfirmLockOfTable(q("artist"), 5), alice);
  }
}

// SQLite: signs of life written and judged on one clock, whatever the zone
// of each program and across a change of the clocks; the process of both
// is this one, running, so that the time alone decides.
TEST_P(ProcessHolders, SignsOfLifeAreJudgedOnOneClockWhateverTheZone) {
  qrxtest::FakeClock& clock = *qrxtest::doubles().clock;
  const QDateTime before = clock.current;
  struct Case {
    const char* writer;
    const char* judge;
    const char* writtenAtUtc;
    int minutesLater;
    bool takenOver;
  };
  const Case cases[] = {
      {"UTC", "Europe/Paris", "2024-03-15T10:30:00", 1, false},
      {"UTC", "America/New_York", "2024-03-15T10:30:00", 6, true},
      {"America/New_York", "UTC", "2024-03-15T10:30:00", 1, false},
      {"Europe/Paris", "UTC", "2024-03-15T10:30:00", 6, true},
      // Paris puts its clocks back from 03:00 to 02:00 at 01:00 UTC.
      {"Europe/Paris", "Europe/Paris", "2024-10-27T00:58:00", 6, true},
      {"Europe/Paris", "Europe/Paris", "2024-10-27T00:58:00", 3, false},
  };
  auto other = scratch.otherClient();
  ASSERT_TRUE(other);
  qrxtest::LocalZone zone("UTC");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.writer) + " -> " + c.judge + " +" + std::to_string(c.minutesLater));
    clearLocks();
    zone.set(c.writer);
    clock.current = QDateTime::fromString(q(c.writtenAtUtc), Qt::ISODate);
    clock.current.setTimeSpec(Qt::UTC);
    QRXCurrentUserID = bob;
    ASSERT_EQ(other->LockRecordOfTable(q("artist"), 5), 0);
    zone.set(c.judge);
    clock.current = clock.current.addSecs(60 * c.minutesLater);
    QRXCurrentUserID = alice;
    EXPECT_EQ(db->LockRecordOfTable(q("artist"), 5), c.takenOver ? 0 : bob);
  }
  clock.current = before;
}

INSTANTIATE_TEST_SUITE_P(Engines, LockHolders, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, ProcessHolders, testing::Values(Engine::SQLite), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, BackendHolders, testing::Values(Engine::PostgreSQL), engineName);

class LocksWithoutUsers : public BothEngines {};

TEST_P(LocksWithoutUsers, LockingIsOffWithoutUsersAndGroups) {
  ASSERT_EQ(db->StructureInstallUsersAndGroups(true), 0);  // tables, but no user yet
  QRXCurrentUserID = 3;
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), 1), -1);
  EXPECT_FALSE(db->IsRecordOfTableLocked(QStringLiteral("artist"), 1));
  EXPECT_EQ(scratch.count(QStringLiteral("__qrxlocks")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, LocksWithoutUsers, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
