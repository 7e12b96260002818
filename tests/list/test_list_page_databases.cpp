// A record list placed on a page of another database: which database its
// queries go to after the page hands it its own, and which one it reports;
// and held son pages shown again joining the application's Window menu.
#include "ListDataFixture.h"

#include "appbase/SimpleApplication.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXPageControlInterface.h"

using namespace listtest;

namespace {

// A bound control inside the list: records the database it is handed.
class HandedControl : public QWidget, public QRXPageControlInterface {
public:
  using QWidget::QWidget;
  QRXDatabasePtr given;
  bool called = false;
  void SetDatabase(const QRXDatabasePtr& database) override {
    called = true;
    given = database;
  }
  QRXDatabasePtr GetDatabase() override { return given; }
  void PopulateFromRecordSet(RecordSet*) override {}
  void SaveToDatabaseRecord(DatabaseRecord&) override {}
  void SetValue(const QString&) override {}
  QString GetValue() override { return {}; }
  QString GetTableName() override { return {}; }
  QString GetFieldName() override { return {}; }
  QString GetJoinClause() override { return {}; }
  void SetTableName(const QString&) override {}
  void SetJoinClause(const QString&) override {}
  void SetFieldName(const QString&) override {}
  QObject* GetOwner() override { return nullptr; }
  void SetOwner(QObject*) override {}
};

// Database 1 is the fixture's (60 artists); database 2 holds the same
// tables with three artists of its own.
class ListOnAPageOfDatabase2 : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    QString error;
    ASSERT_TRUE(second.open(GetParam(), listSchema(GetParam()), &error)) << error.toStdString();
    ASSERT_TRUE(second.exec(q("INSERT INTO artist (name) VALUES ('Second A'),('Second B'),('Second C')")));
    db2 = second.registerIn();
    ASSERT_TRUE(db2->Connect());
  }
  // A list of the artists at that database index, opened on its own database.
  CCQRXList& artistsAt(qint64 databaseIndex) {
    return makeList(q("artist"), q("artist.artistid,artist.name"), q("artist.artistid asc"),
                    [databaseIndex](CCQRXList& l) {
                      l.mListDatabaseIndex = databaseIndex;
                      l.mCanFind = true;  // counted by a query on the list's database
                    });
  }

  recordstest::ScratchDatabase second;
  QRXDatabasePtr db2;
};

TEST_P(ListOnAPageOfDatabase2, SetDatabaseDecidesTheQueriesOnlyAtIndex1) {
  struct Case {
    qint64 index;
    qint64 rowsAfterSetDatabase;  // the count the list's queries give
    const char* firstName;
  };
  for (const Case& c : {Case{1, 3, "Second A"}, Case{2, 3, "Second A"}}) {
    SCOPED_TRACE(c.index);
    CCQRXList& l = artistsAt(c.index);
    auto* inner = new HandedControl(&l);
    // The page of database 2 hands its database to the list; a list at
    // index 2 is handed database 1 to show that it keeps its own.
    l.SetDatabase(c.index == 1 ? db2 : db);
    l.RedrawListbox(true, false);
    EXPECT_EQ(l.mDatabase, db2);
    EXPECT_EQ(l.mActualRecordCount, c.rowsAfterSetDatabase);
    EXPECT_EQ(grid().Cell(0, 1), q(c.firstName));
    // GetDatabase reports the registry's database of the index, whatever
    // the list queries.
    EXPECT_EQ(l.GetDatabase(), c.index == 1 ? db : db2);
    // The list's own bound controls get the database it queries.
    EXPECT_TRUE(inner->called);
    EXPECT_EQ(inner->given, db2);
    delete list;
    list = nullptr;
  }
}

TEST_P(ListOnAPageOfDatabase2, AnIndexNamingNoDatabaseLeavesTheListWithout) {
  CCQRXList& l = artistsAt(1);
  l.mListDatabaseIndex = 7;
  l.SetDatabase(db2);
  EXPECT_EQ(l.mDatabase, nullptr);
  EXPECT_EQ(l.GetDatabase(), nullptr);
}

// The application object, recording the windows added to its Window menu.
class RecordingApplication : public SimpleApplication {
public:
  std::vector<QWidget*> added;
  void AddWindowToWindowMenu(QWidget* window) override { added.push_back(window); }
};

// A son page as the list holds it: a widget page that records its showing.
class HeldPage : public QWidget, public QRXPageWindowInterface {
public:
  explicit HeldPage(QStringList& log) : mLog(log) {}
  QString pageTableName() const override { return q("album"); }
  qint64 pageRowID() const override { return 0; }
  void setReturnRowIDControl(QRXBoundControlInterface*) override {}
  void BeforeEditing() override {}
  void CallWindowbeforeediting() override {}
  void showPageWindow() override { mLog << objectName() + q(" shown"); }
  void setPageDatabase(const QRXDatabasePtr&) override {}
  void setFatherList(QWidget*) override {}
  void SetSelection(const std::shared_ptr<QRXSelection>&, qint64) override {}
  void PreSetQRXControl(const QString&, const QString&) override {}
  void StoreForcedRowID(const QString&, const QString&) override {}
  bool HasOpenedQRXPageWindows() override { return false; }
  QString GetFieldValue(const QString&) override { return {}; }
  void QRXControlJustLostFocus(const QString&) override {}
  bool SaveChanges(const QString&, const QString&) override { return false; }

private:
  QStringList& mLog;
};

TEST_P(ListOnAPageOfDatabase2, HeldPagesShownAgainJoinTheWindowMenu) {
  RecordingApplication app;
  QStringList log;
  std::vector<std::unique_ptr<HeldPage>> held;
  for (const char* name : {"son 0", "son 1", "son 2"}) {
    held.push_back(std::make_unique<HeldPage>(log));
    held.back()->setObjectName(q(name));
  }
  CCQRXList& l = makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"), [](CCQRXList& list) {
    list.mFatherFieldName = q("artist.artistid");
    list.mSonFieldName = q("album.artistid");
    list.mSonRowtagTableAndField = q("album.albumid");
  });
  for (const auto& page : held) l.pOpenedQRXPages.emplace_back(page.get());
  ASSERT_TRUE(l.HasOpenedQRXPages());
  // The first and third held rows selected, by their offsets in the list.
  for (qint64 offset : {0, 2}) {
    l.mSelectedOffsets->AddElement(offset);
    l.mSelectedRowIDs->AddElement(0);
  }

  l.OpenSelectedRecordsPageWindow();

  EXPECT_EQ(log, QStringList({q("son 0 shown"), q("son 2 shown")}));
  EXPECT_EQ(app.added, (std::vector<QWidget*>{held[0].get(), held[2].get()}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ListOnAPageOfDatabase2, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

}  // namespace
