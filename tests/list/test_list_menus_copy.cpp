// Copy of a record list as text (the selection across pages, the whole
// filter in the list's order, the cells as the list shows them), and File >
// Print, Import and Export from a list with fake modules.
#include "ListDataFixture.h"

#include "records/PageWindowFunctions.h"
#include "util/Numbers.h"
#include "util/WindowsAndControls.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace listtest;

namespace {

QString clipboard() { return QGuiApplication::clipboard()->text(); }

// Builds on the shared list fixture: a test makes its list, sets the selection or filter on it,
// calls copy() and then reads the real clipboard, so what an earlier step left there counts.
class ListCopy : public ListFixture {
protected:
  // The base set-up has to come first, since scratch, db and the engine choice used here come from
  // it. The id column and the truth literals are the parts written differently for the two
  // engines.
  void SetUp() override {
    ListFixture::SetUp();
    const bool lite = !isPostgres();
    // A table of truth values, texts with line breaks and a title reading "True".
    ASSERT_TRUE(scratch.exec(q(R"(
CREATE TABLE "flag" (
  id %1,
  title VARCHAR(40),
  done BOOLEAN,
  checked INTEGER,
  note TEXT
))")
                                 .arg(lite ? q("INTEGER PRIMARY KEY AUTOINCREMENT") : q("serial PRIMARY KEY"))));
    // The arguments are filled in before the replace, which turns char( into chr( for PostgreSQL
    // and changes nothing on SQLite. The second note is a, CR, LF, b, LF, c, so both kinds of line
    // break get copied.
    ASSERT_TRUE(scratch.exec(q("INSERT INTO flag (title,done,checked,note) VALUES "
                               "('True',%1,1,'one'),('false',%2,0,'a' || char(13) || char(10) || 'b' || char(10) || "
                               "'c')")
                                 .arg(lite ? q("1") : q("true"), lite ? q("0") : q("false"))
                                 .replace(q("char("), lite ? q("char(") : q("chr("))));
    // The table was made by plain SQL after the base set-up, so the database object is refreshed
    // before a list is built on it.
    db->Refresh(true);
  }
  // Titles carry a zero-padded number, so the descending text order is also the descending number
  // order: "Title 88" comes before "Title 03". The alias "al" differs from the table name, which
  // the row-id clause has to respect.
  CCQRXList& albumsByTitleDescending() {
    CCQRXList& l = makeList(q("album al"), q("al.albumid,al.title,artist.name"), q("al.title desc"), [](CCQRXList& c) {
      c.mJoinClause = q("left join artist on artist.artistid=al.artistid");
      c.mColumnNames = q("ID\tTitle\tArtist Name");
      c.mCanFind = true;
    });
    l.RedrawListbox(true, false);
    return l;
  }
  // Each copied row ends with a CR, so the split leaves an empty last element; the expected lists
  // close with an empty string for that reason.
  QStringList lines() { return clipboard().split(u'\r'); }
  // The answer is true even when the query fails or the table name is empty, so it proves nothing
  // about the rows: check the clipboard as well.
  bool copy() { return list->inListbox_DoCopyTheList(grid()); }
};

TEST_P(ListCopy, TheSelectionAcrossPagesWithItsHeading) {
  CCQRXList& l = albumsByTitleDescending();
  // Without more records than visible rows the selection could not reach beyond the page, and the
  // test would pass without trying that.
  ASSERT_GT(l.mActualRecordCount, l.mNumberOfVisibleRows());
  // Far from the page shown, and one on it.
  l.mSelectedRowIDs->AddElement(3);
  // Added after 3 but expected before it: the copy follows the list's order by title, not the
  // order of selection.
  l.mSelectedRowIDs->AddElement(88);
  const QString before = l.mWhereRowIDClause;
  EXPECT_TRUE(copy());
  // Every cell is followed by a tab, the last one included, and every row by a CR. The heading row
  // is built the same way.
  EXPECT_EQ(clipboard(), q("ID\tTitle\tArtist Name\t\r88\tTitle 88\tArtist 00\t\r3\tTitle 03\tArtist 02\t\r"));
  // The copy must leave the row-id clause as it found it, or a later redraw would show other rows
  // than the user had.
  EXPECT_EQ(l.mWhereRowIDClause, before);
  EXPECT_EQ(grid().RowCount(), l.mNumberOfVisibleRows());  // the grid is left as it was

  // A list that cannot search leaves its row-id restriction out of its own
  // condition; the copy still holds the selection alone.
  l.mCanFind = false;
  EXPECT_TRUE(copy());
  EXPECT_EQ(clipboard(), q("ID\tTitle\tArtist Name\t\r88\tTitle 88\tArtist 00\t\r3\tTitle 03\tArtist 02\t\r"));
}

TEST_P(ListCopy, WithoutASelectionTheWholeFilterInTheListsOrder) {
  CCQRXList& l = albumsByTitleDescending();
  // This narrows the list to the four ids, as the clause checked below shows; it does not mark
  // rows as selected. The copy therefore takes the whole filter.
  l.SetSelection(std::vector<qint64>{5, 80, 33, 61});
  l.mColumnNames = q("ID\tTitle");  // a missing title is an empty one
  EXPECT_TRUE(copy());
  // The ids were given as 5, 80, 33, 61 and come out as 80, 61, 33, 5, by descending title. The
  // heading has two names for three columns, hence its two closing tabs.
  EXPECT_EQ(lines(), (QStringList{q("ID\tTitle\t\t"), q("80\tTitle 80\tArtist 00\t"), q("61\tTitle 61\tArtist 00\t"),
                                  q("33\tTitle 33\tArtist 32\t"), q("5\tTitle 05\tArtist 04\t"), q("")}));
  EXPECT_EQ(l.mWhereRowIDClause, q("al.albumid IN (5,80,33,61)"));

  // With no row left the heading is still written, unlike the case of an empty table name, where
  // the clipboard ends up empty.
  l.RestrictRows(q("1=0"));
  EXPECT_TRUE(copy());
  EXPECT_EQ(clipboard(), q("ID\tTitle\t\t\r"));  // the heading alone
}

TEST_P(ListCopy, TruthValuesOnlyInBooleanAndCheckColumnsAndLineBreaksAsBlanks) {
  // The title twice: as text, and shown as a check box.
  CCQRXList& l = makeList(q("flag"), q("flag.title,flag.done,flag.checked,flag.note,flag.title"), q("flag.id asc"),
                          [](CCQRXList& c) {
                            c.mColumnNames = q("Title\tDone\tChecked\tNote\tTitle");
                            // Formats go by position, and an empty entry means no format: here the
                            // third and fifth columns are check boxes, so the title is plain in
                            // the first and a check box in the fifth.
                            c.mColumnFormat = q(",,CHECK,,CHECK");
                          });
  l.RedrawListbox(true, false);
  EXPECT_TRUE(copy());
  const QString yes = Utilitaires::kTrue(), no = Utilitaires::kFalse();
  // The list shows the Boolean column as 1 and 0, which stay; the words
  // "True" and "false" become the user's words only in the check-box column.
  EXPECT_EQ(lines(), (QStringList{q("Title\tDone\tChecked\tNote\tTitle\t"), q("True\t1\t1\tone\t") + yes + u'\t',
                                  q("false\t0\t0\ta  b c\t") + no + u'\t', q("")}));
}

TEST_P(ListCopy, AnEmptyTableNameOrAQueryErrorLeavesTheClipboardEmpty) {
  CCQRXList& l = albumsByTitleDescending();
  // Text put there beforehand shows that the copy really empties the clipboard, rather than
  // finding it empty.
  QGuiApplication::clipboard()->setText(q("before"));
  const QString table = l.mTableName;
  l.mTableName.clear();
  EXPECT_TRUE(copy());
  EXPECT_EQ(clipboard(), q(""));
  EXPECT_TRUE(alerts().isEmpty());

  l.mTableName = table;
  QGuiApplication::clipboard()->setText(q("before"));
  // A selected row makes the failing copy take the selection path, so the last check covers the
  // row-id clause after an error too.
  l.mSelectedRowIDs->AddElement(4);
  const QString kept = l.mWhereRowIDClause;
  // The unknown column makes the query fail, which must raise exactly one alert.
  l.mColumnFields = q("al.albumid,al.nosuchcolumn");
  EXPECT_TRUE(copy());
  EXPECT_EQ(clipboard(), q(""));
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_EQ(l.mWhereRowIDClause, kept);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListCopy, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// ------------------------------------------------------------ modules

// Fakes that record what they were asked and what they were given.
struct Calls {
  // One log is shared by the fakes of a test, so it also keeps the order of questions and runs
  // across modules.
  QStringList log;
};

// Holds the log by reference, so it must not be used after the fixture that owns the log is gone.
// The run also notes whether a list had been handed over by then.
class FakeImport : public QRXImportClass {
public:
  FakeImport(Calls& calls, const char* name, bool accepts) : mCalls(calls), mAccepts(accepts) {
    mDisplayName = q(name);
  }
  bool CanImportToTable(const QString& table) override {
    mCalls.log << q("can import ") + table;
    return mAccepts;
  }
  void RunImport(const QString& path, const QString& table) override {
    mCalls.log
        << q("import %1 [%2] [%3] list %4").arg(mDisplayName, path, table).arg(mCCQRXList ? q("set") : q("none"));
  }

private:
  Calls& mCalls;
  bool mAccepts;
};

class FakeExport : public QRXExportClass {
public:
  FakeExport(Calls& calls, const char* name, bool accepts) : mCalls(calls), mAccepts(accepts) {
    mDisplayName = q(name);
  }
  bool CanExportFromTable(const QString& table) override {
    mCalls.log << q("can export ") + table;
    return mAccepts;
  }
  void RunExport(const QString& table) override { mCalls.log << q("export %1 [%2]").arg(mDisplayName, table); }

private:
  Calls& mCalls;
  bool mAccepts;
};

// Accepts every table; whether it is offered for a list depends on the page window flag alone.
class FakePrint : public QRXPrintClass {
public:
  FakePrint(Calls& calls, const char* name, bool pageWindow) : mCalls(calls), mPageWindow(pageWindow) {
    mDisplayName = q(name);
  }
  bool CanPrintFromTable(const QString& table) override {
    mCalls.log << q("can print ") + table;
    return true;
  }
  // Not logged, so the logs compared below hold only table questions and runs.
  bool CanPrintFromPageWindow(const QString&) override { return mPageWindow; }
  void DoPrint(const QString& table) override { mCalls.log << q("print %1 [%2]").arg(mDisplayName, table); }

private:
  Calls& mCalls;
  bool mPageWindow;
};

class ListModules : public ListFixture {
protected:
  // The services outlive a test, and their lambdas own fakes that refer to this fixture's log, so
  // they are reset before the fixture goes.
  void TearDown() override {
    QRXDatabaseModule::pageWindowServices() = {};
    ListFixture::TearDown();
  }
  CCQRXList& albums(const QString& table = q("album al"), bool included = false) {
    // The last word is the alias, or the table itself when there is none: "album al" gives "al",
    // "album" gives "album".
    const QString alias = table.section(u' ', -1);
    CCQRXList& l = makeList(table, alias + q(".albumid,") + alias + q(".title"), QString(), [&](CCQRXList& c) {
      if (!included) return;
      c.mFatherFieldName = q("artist.artistid");
      c.mSonFieldName = alias + q(".artistid");
      c.mFatherValue = q("1");
    });
    l.RedrawListbox(true, false);
    return l;
  }
  void useImports(std::vector<QRXImportClassPtr> modules) {
    QRXDatabaseModule::pageWindowServices().importModules = [modules] { return modules; };
  }
  void useExports(std::vector<QRXExportClassPtr> modules) {
    QRXDatabaseModule::pageWindowServices().exportModules = [modules] { return modules; };
  }
  void usePrints(std::vector<QRXPrintClassPtr> modules) {
    QRXDatabaseModule::pageWindowServices().printModules = [modules] { return modules; };
  }
  // The choices offered, one list per chooser shown.
  std::vector<QStringList> chooserItems() {
    std::vector<QStringList> shown;
    // Requests pile up over a test, newest last, so a later step looks at back().
    for (const auto& request : dialogs().choiceRequests) {
      QStringList items;
      for (const QStringList& row : request.rows) items << row.value(0);
      shown.push_back(items);
    }
    return shown;
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }

  Calls calls;
};

TEST_P(ListModules, OneModuleRunsWithoutADialogNoneOrSeveralGoThroughTheChooser) {
  CCQRXList& l = albums();
  auto a = std::make_shared<FakeExport>(calls, "Text", true);
  auto b = std::make_shared<FakeExport>(calls, "Records", false);
  useExports({a, b});
  l.DoFileExport();
  EXPECT_EQ(calls.log, (QStringList{q("can export album"), q("can export album"), q("export Text [album al]")}));
  EXPECT_TRUE(dialogs().choiceRequests.empty());
  EXPECT_EQ(a->mCCQRXList, &l);

  // None accepts: the chooser opens empty, and nothing runs.
  calls.log.clear();
  useExports({b});
  l.DoFileExport();
  ASSERT_EQ(chooserItems().size(), 1u);
  EXPECT_TRUE(chooserItems()[0].isEmpty());
  EXPECT_EQ(dialogs().choiceRequests[0].prompt, CCQRXList::kChooseModelToExport());
  EXPECT_EQ(calls.log, QStringList{q("can export album")});

  // Several: chosen by name, and every module of that name runs, in order.
  calls.log.clear();
  auto c = std::make_shared<FakeExport>(calls, "TEXT", true);
  auto d = std::make_shared<FakeExport>(calls, "Other", true);
  useExports({a, d, c});
  // Row 0 is "Text". Names are compared without regard to case, so "TEXT" runs as well, while
  // "Other" between them does not.
  dialogs().choiceAnswers.push_back(QList<int>{0});
  l.DoFileExport();
  EXPECT_EQ(chooserItems().back(), (QStringList{q("Text"), q("Other"), q("TEXT")}));
  EXPECT_EQ(calls.log.mid(3), (QStringList{q("export Text [album al]"), q("export TEXT [album al]")}));
  // Cancelled: nothing.
  calls.log.clear();
  // No answer is queued this time, which counts as a cancel; the three entries are the modules'
  // table questions.
  l.DoFileExport();
  EXPECT_EQ(calls.log.size(), 3);
}

TEST_P(ListModules, ImportByFileFolderOrNothingAndItsCancels) {
  CCQRXList& l = albums();
  auto byFile = std::make_shared<FakeImport>(calls, "File", true);
  auto byFolder = std::make_shared<FakeImport>(calls, "Folder", true);
  byFolder->mOpenFileAtImport = false;
  byFolder->mOpenFolderAtImport = true;
  auto plain = std::make_shared<FakeImport>(calls, "Plain", true);
  plain->mOpenFileAtImport = false;
  useImports({byFile, byFolder, plain});
  // A null answer queues nothing for a file dialog, while an empty one stands for a cancelled
  // dialog. The first three log entries, one question per module, are cut off.
  const auto runAs = [&](int choice, const char* answer) {
    calls.log.clear();
    dialogs().choiceAnswers.push_back(QList<int>{choice});
    if (answer) dialogs().fileAnswers.push_back(q(answer));
    l.DoFileImport();
    return calls.log.mid(3);
  };
  EXPECT_EQ(runAs(0, "/tmp/albums.txt"), QStringList{q("import File [/tmp/albums.txt] [album] list set")});
  EXPECT_EQ(byFile->mCCQRXList, &l);
  // Only the import by file receives the table and the list; a folder import gets just its path.
  EXPECT_EQ(runAs(1, "/tmp/folder"), QStringList{q("import Folder [/tmp/folder] [] list none")});
  EXPECT_EQ(runAs(2, nullptr), QStringList{q("import Plain [] [] list none")});
  // The dialogs cancelled: nothing runs, and the list is redrawn all the same.
  EXPECT_TRUE(runAs(0, "").isEmpty());
  EXPECT_TRUE(runAs(1, "").isEmpty());
  // Five runs but four dialogs: the plain module opens none.
  EXPECT_EQ(dialogs().fileKinds, (QStringList{q("open"), q("folder"), q("open"), q("folder")}));
  EXPECT_TRUE(dialogs().fileRequests[0].nameFilters.isEmpty());
  calls.log.clear();
  // An impossible count, so that 90 afterwards proves a recount took place.
  l.mDBRecordCount = -1;
  l.DoFileImport();  // the chooser cancelled: redrawn with a recount
  EXPECT_EQ(calls.log.size(), 3);
  EXPECT_EQ(l.mDBRecordCount, 90);
}

TEST_P(ListModules, PrintTheAliasToTheModuleTheBareTableToItsQuestions) {
  CCQRXList& l = albums();
  auto report = std::make_shared<FakePrint>(calls, "Automatic Report…", false);
  auto page = std::make_shared<FakePrint>(calls, "Print window…", true);
  // What an earlier caller left stays.
  report->mPrinterSetupString = q("kept");
  report->mRowID = 42;
  usePrints({report, page});
  EXPECT_TRUE(l.DoFilePrint());
  // Both modules are asked about the bare table, but the one that prints from a page window drops
  // out. One remains, so no chooser opens.
  EXPECT_EQ(calls.log,
            (QStringList{q("can print album"), q("can print album"), q("print Automatic Report… [album al]")}));
  EXPECT_TRUE(dialogs().choiceRequests.empty());
  EXPECT_EQ(report->mCCQRXList, &l);
  EXPECT_EQ(report->mStartTable, q("album al"));
  EXPECT_EQ(report->mParent, Utilitaires::FrontWindow(0));
  EXPECT_EQ(report->mDBIndex, 1);
  EXPECT_EQ(report->mDatabase, l.mDatabase);
  EXPECT_EQ(report->mPrinterSetupString, q("kept"));
  EXPECT_EQ(report->mRowID, 42);
  EXPECT_EQ(page->mCCQRXList, nullptr);

  // A closed list reads as none.
  delete list;
  // Cleared so that the fixture keeps no pointer to the deleted list; the reference l must not be
  // used from here on either.
  list = nullptr;
  EXPECT_EQ(report->mCCQRXList, nullptr);
}

TEST_P(ListModules, AnIncludedListPrintsAndImportsNothingButExports) {
  CCQRXList& l = albums(q("album"), true);
  usePrints({std::make_shared<FakePrint>(calls, "Report", false)});
  useImports({std::make_shared<FakeImport>(calls, "File", true)});
  auto exporter = std::make_shared<FakeExport>(calls, "Text", true);
  useExports({exporter});
  l.mDBRecordCount = -1;
  // False leaves the Print command to the next handler, the window's own; the modules are not even
  // asked.
  EXPECT_FALSE(l.DoFilePrint());
  l.DoFileImport();
  EXPECT_TRUE(calls.log.isEmpty()) << calls.log.join(q(" | ")).toStdString();
  EXPECT_EQ(l.mDBRecordCount, -1);  // not even redrawn
  l.DoFileExport();
  EXPECT_EQ(calls.log, (QStringList{q("can export album"), q("export Text [album]")}));
  EXPECT_TRUE(dialogs().choiceRequests.empty());
  EXPECT_TRUE(dialogs().fileRequests.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ListModules, testing::Values(Engine::SQLite), engineName);

}  // namespace
