// Shared helpers of the record-window tests: small bound controls that keep
// the binding contract (a text field and a labelled container holding one),
// a page window whose subclass events are recorded, a database that records
// the queries it is sent, and a music-store schema with the system columns,
// in an SQLite file or a PostgreSQL database.
#pragma once

#include "records/test_records_fixture.h"

#include "appbase/ControlGeometry.h"
#include "appbase/ControlIndexes.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "list/CCQRXList.h"
#include "records/QRXDatabaseModule.h"
#include "records/QRXPageControlInterface.h"
#include "windows/IncludedListCalls.h"
#include "windows/QRXPageWindow.h"

#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join(", ").toStdString() << ']'; }

namespace windowstest {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Every test double below writes what is done to it here, in order.
inline QStringList& calls() {
  static QStringList log;
  return log;
}

// A bound text field with the text field's rules: shows the column of its
// field name when the record set has it and the value is not NULL, keeps
// its text otherwise; has no database until it is given one.
class TestField : public QLineEdit, public QRXPageControlInterface {
public:
  TestField(QWidget* parent, const QString& name, const QString& table, const QString& field,
            const QString& join = QString())
      : QLineEdit(parent), mTable(table), mField(field), mJoin(join) {
    setObjectName(name);
  }

  void PopulateFromRecordSet(RecordSet* rows) override {
    calls() << objectName() + q(".Populate");
    if (rows == nullptr || rows->IsEOF() || !rows->HasColumn(fieldColumn())) return;
    DatabaseField value = rows->Field(fieldColumn());
    if (!value.IsNull()) setText(value.StringValue());
  }
  void SaveToDatabaseRecord(DatabaseRecord& record) override { record.Column(mField, text()); }
  void SetValue(const QString& value) override { setText(value); }
  QString GetValue() override { return text(); }
  QString GetTableName() override { return mTable; }
  QString GetFieldName() override { return mField; }
  QString GetJoinClause() override { return mJoin; }
  void SetTableName(const QString& table) override { mTable = table; }
  void SetJoinClause(const QString& join) override { mJoin = join; }
  void SetFieldName(const QString& field) override { mField = field; }
  void SetDatabase(const QRXDatabasePtr& database) override {
    calls() << objectName() + q(".SetDatabase");
    mDatabase = database;
  }
  QObject* GetOwner() override { return mOwner; }
  void SetOwner(QObject* owner) override { mOwner = owner; }
  QRXDatabasePtr GetDatabase() override { return mDatabase; }

  QRXDatabasePtr mDatabase;

private:
  // "table.field" names the column field of the row.
  QString fieldColumn() const { return mField.contains(u'.') ? mField.section(u'.', 1) : mField; }
  QString mTable, mField, mJoin;
  QPointer<QObject> mOwner;
};

// A labelled field container: a container control bound as a whole, whose
// database is the registry's of its own index; it hands a database it is
// given to the field inside.
class TestContainer : public QWidget, public QRXPageControlInterface {
public:
  TestContainer(QWidget* parent, const QString& name, const QString& table, const QString& field,
                qint64 databaseIndex = 1)
      : QWidget(parent), mDatabaseIndex(databaseIndex) {
    setObjectName(name);
    WksUITools::SetContainerControl(this);
    resize(327, 22);
    inField = new TestField(this, name + q("_inner"), table, field);
  }

  void PopulateFromRecordSet(RecordSet* rows) override {
    calls() << objectName() + q(".Populate");
    inField->PopulateFromRecordSet(rows);
  }
  void SaveToDatabaseRecord(DatabaseRecord& record) override { record.Column(GetFieldName(), GetValue()); }
  void SetValue(const QString& value) override { inField->SetValue(value); }
  QString GetValue() override { return inField->GetValue(); }
  QString GetTableName() override { return inField->GetTableName(); }
  QString GetFieldName() override { return inField->GetFieldName(); }
  QString GetJoinClause() override { return inField->GetJoinClause(); }
  void SetTableName(const QString& table) override { inField->SetTableName(table); }
  void SetJoinClause(const QString& join) override { inField->SetJoinClause(join); }
  void SetFieldName(const QString& field) override { inField->SetFieldName(field); }
  void SetDatabase(const QRXDatabasePtr& database) override {
    calls() << objectName() + q(".SetDatabase");
    mGiven = database;
    QRXDatabaseModule::QRXPropagateDatabase(this, database);
  }
  QObject* GetOwner() override { return mOwner; }
  void SetOwner(QObject* owner) override { mOwner = owner; }
  QRXDatabasePtr GetDatabase() override { return QRXDatabaseModule::QRXGetDatabase(mDatabaseIndex); }

  TestField* inField = nullptr;
  QPointer<QObject> mOwner;
  QRXDatabasePtr mGiven;
  qint64 mDatabaseIndex;
};

// Places a control at a tab index.
template <class T>
T* at(int tabIndex, T* control) {
  WksUITools::SetTabIndex(control, tabIndex);
  return control;
}

// A page window whose subclass events are written to calls() and whose
// controls a test builds in its constructor, as a designed page builds its
// own.
class TestPage : public QRXPageWindow {
public:
  using Build = std::function<void(TestPage&)>;

  TestPage(const QRXDatabasePtr& database, const QString& table, qint64 rowID, const Build& build = {},
           const QString& title = QString())
      : QRXPageWindow(database, table, rowID, nullptr, false) {
    setup(build, title);
  }
  TestPage(qint64 databaseIndex, const QString& table, qint64 rowID, const Build& build = {})
      : QRXPageWindow(databaseIndex, table, rowID, nullptr, false) {
    setup(build, QString());
  }
  TestPage(const QRXDatabasePtr& database, const Build& build) : QRXPageWindow(database) { setup(build, QString()); }

  // The area the controls are placed on.
  QWidget* area = nullptr;
  QString suffix;           // answered to AppendToWindowTitle
  bool forceRowID = false;  // answered to ForceRowIDValue

  using QRXPageWindow::EnableMenuItems;
  using QRXPageWindow::KeepRecordForLater;
  using QRXPageWindow::PopulateQRXControls;

protected:
  void Hook_WindowBeforeEditing() override { calls() << q("page.WindowBeforeEditing"); }
  void Hook_Open() override { calls() << q("page.Open"); }
  void Hook_Close() override { calls() << q("page.Close"); }
  void Hook_ControlJustLostFocus(const QString& name) override { calls() << q("page.ControlJustLostFocus ") + name; }
  QString Hook_AppendToWindowTitle() override { return suffix; }
  bool Hook_ForceRowIDValue() override { return forceRowID; }
  NamedPictures::Picture Hook_GetToolbarIcon() override {
    calls() << q("page.GetToolbarIcon");
    return nullptr;
  }

private:
  void setup(const Build& build, const QString& title) {
    if (!title.isEmpty()) setWindowTitle(title);
    resize(800, 600);
    area = new QWidget(this);
    setCentralWidget(area);
    if (build) build(*this);
  }
};

// A database that records the queries it is sent.
class RecordingDatabase : public QRXDatabase {
public:
  QStringList selects;
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    selects << sql;
    return QRXDatabase::SQLSelect(sql, unused);
  }
};

// The music-store tables the page tests use, with the system columns on
// customer, a foreign key written at the column, a table and a column whose
// names need quotes, and a table without a primary key.
inline QString pageSchema(recordstest::Engine engine) {
  if (engine == recordstest::Engine::SQLite)
    return q(R"(
CREATE TABLE employee (
  EmployeeId INTEGER PRIMARY KEY AUTOINCREMENT,
  LastName VARCHAR(20) NOT NULL,
  FirstName VARCHAR(20),
  HireDate DATETIME
);
CREATE TABLE customer (
  CustomerId INTEGER PRIMARY KEY AUTOINCREMENT,
  FirstName VARCHAR(40) NOT NULL,
  LastName VARCHAR(20),
  Company TEXT,
  SupportRepId INTEGER REFERENCES employee (EmployeeId),
  Credit NUMERIC(10,2),
  Active BOOLEAN,
  Born DATE,
  Photo BLOB,
  _creationdate DATETIME,
  _modificationdate DATETIME,
  __last_user_id INTEGER,
  _uuid TEXT
);
CREATE TABLE invoice (
  InvoiceId INTEGER PRIMARY KEY AUTOINCREMENT,
  CustomerId INTEGER NOT NULL REFERENCES customer (CustomerId),
  Total REAL,
  "bill to; city" TEXT
);
CREATE TABLE "o'dd; name" (
  "the id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "a label" TEXT
);
CREATE TABLE nokey (
  code TEXT,
  label TEXT
);
)");
  return q(R"(
CREATE TABLE employee (
  EmployeeId serial PRIMARY KEY,
  LastName varchar(20) NOT NULL,
  FirstName varchar(20),
  HireDate timestamptz
);
CREATE TABLE customer (
  CustomerId serial PRIMARY KEY,
  FirstName varchar(40) NOT NULL,
  LastName varchar(20),
  Company text,
  SupportRepId int4 REFERENCES employee (EmployeeId),
  Credit numeric(10,2),
  Active bool,
  Born date,
  Photo bytea,
  _creationdate timestamptz,
  _modificationdate timestamptz,
  __last_user_id int4,
  _uuid varchar
);
CREATE TABLE invoice (
  InvoiceId serial PRIMARY KEY,
  CustomerId int4 NOT NULL REFERENCES customer (CustomerId),
  Total float8,
  "bill to; city" text
);
CREATE TABLE "o'dd; name" (
  "the id" serial PRIMARY KEY,
  "a label" text
);
CREATE TABLE nokey (
  code text,
  label text
);
)");
}

// Two employees, three customers (the third with no company and no
// representative), three invoices.
inline QString pageRows() {
  return q(R"(
INSERT INTO employee (LastName, FirstName) VALUES ('Peacock', 'Jane');
INSERT INTO employee (LastName, FirstName) VALUES ('O''Hara', 'Sean');
INSERT INTO customer (FirstName, LastName, Company, SupportRepId, _creationdate, _modificationdate, __last_user_id, _uuid)
  VALUES ('Luis', 'O''Hara', 'Embraer', 2, '2024-01-02 03:04:05', '2024-02-03 04:05:06', 7, 'b3a1-77');
INSERT INTO customer (FirstName, LastName, Company, SupportRepId) VALUES ('Leonie', 'Kohler', 'Peacock', 1);
INSERT INTO customer (FirstName, LastName) VALUES ('Fran', 'Wilson');
INSERT INTO invoice (CustomerId, Total, "bill to; city") VALUES (1, 3.96, 'Lyon');
INSERT INTO invoice (CustomerId, Total, "bill to; city") VALUES (1, 5.94, 'Porto');
INSERT INTO invoice (CustomerId, Total, "bill to; city") VALUES (2, 0.99, 'Ghent');
INSERT INTO "o'dd; name" ("a label") VALUES ('first');
)");
}

// The page tests' set-up: the schema and rows on the engine of the test's
// parameter, registered as database 1 and connected; the records' module,
// the recorded calls and the list watcher cleared around each test.
class PageTest : public testing::TestWithParam<recordstest::Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    calls().clear();
    QRXIncludedLists::setWatcher(nullptr);
    if (GetParam() == recordstest::Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), pageSchema(GetParam()), &error)) << error.toStdString();
    ASSERT_TRUE(scratch.exec(pageRows()));
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
  }
  void TearDown() override {
    QRXIncludedLists::setWatcher(nullptr);
    recordstest::resetModule();
  }

  bool isPostgres() const { return GetParam() == recordstest::Engine::PostgreSQL; }

  // A session whose every action is written to the user log: the
  // administration tables with one traced administrator, logged in.
  void startTracedSession() {
    ASSERT_EQ(db->StructureInstallUsersAndGroups(false), 0);
    ASSERT_TRUE(scratch.exec(q("insert into __users (user_name,user_password,is_admin,trace_user) values "
                               "('root','secret',") +
                             (isPostgres() ? q("true,true)") : q("1,1)"))));
    db->Refresh(true);
    ASSERT_TRUE(QRXDatabaseModule::QRXHasUsersAndGroups(1));
    RecordSetPtr user = scratch.query(q("select id_user from __users where user_name='root'"));
    ASSERT_TRUE(user && !user->IsEOF());
    QRXDatabaseModule::QRXCurrentUserID = user->IdxField(1).IntegerValue();
    QRXDatabaseModule::QRXCurrentUserRights.is_admin = true;
    QRXDatabaseModule::QRXCurrentUserRights.trace_user = true;
  }
  // The user log, "table row action" per line, in the order written.
  QStringList userLog() {
    QStringList lines;
    RecordSetPtr rows = scratch.query(
        q("select table_involved,record_id_involved,action from __user_logs order by id_user_log"));
    for (; rows && !rows->IsEOF(); rows->MoveNext())
      lines << rows->IdxField(1).StringValue() + u' ' + rows->IdxField(2).StringValue() + u' ' +
                   rows->IdxField(3).StringValue();
    return lines;
  }

  // A column name as the engine's catalogue holds it (PostgreSQL folds
  // unquoted names to lower case).
  QString col(const char* name) const { return isPostgres() ? q(name).toLower() : q(name); }
  QStringList alerts() const { return recordstest::alerts(); }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
};

// The page tests that read window preferences: a preference store of the
// test's own in a temporary folder, holding none of them at first.
class PageTestWithPreferences : public PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    ASSERT_TRUE(folder.isValid());
    Preference::overrideConfigFolder(folder.path());
    openPreferences(q("qrx page test"));
  }
  void TearDown() override {
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
    PageTest::TearDown();
  }
  // A store of another name: a new file, without the preferences written so far.
  void openPreferences(const QString& name) {
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(name, q("QRXT"), q("pref"));
  }

  QTemporaryDir folder;
};

}  // namespace windowstest
