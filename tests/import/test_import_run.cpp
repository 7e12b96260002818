// The import run on real databases (SQLite files, PostgreSQL): the mapping
// check and the window's other grid operations, a whole run to the report
// and its answer, and the ends that keep nothing: a refused row, a failed
// grouped batch, a refused BEGIN, Stop, an error raised inside the run.
#include "ImportRunSupport.h"

#include "import/ImportRun.h"
#include "platform/Errors.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QtTest/qtestspontaneevent.h>

namespace {

using namespace importtest;
using qrximport::MappingRow;
using qrximport::MappingRows;

const QString kReportQuestion = q("The import went all OK.");

class ImportRunTest : public ImportRunFixture {};

// ------------------------------------------------------------ verification

TEST_P(ImportRunTest, ARefusedMappingAlertsInOrderShowsNoProgressAndSendsNothing) {
  // Two key fields and no destination: both alerts, the key fields first.
  WindowImportTabuledText& w = prepare(q("sale"), 2, lines(3),
                                       {{q(""), q("Key Field"), {}}, {q(""), q("key field"), {}}});
  bool progressSeen = false;
  dialogs().onMessage = [&](const platform::MessageRequest&) { progressSeen = progressSeen || progressWindow(); };
  pressImport();
  EXPECT_EQ(shown(), (QStringList{q("You can have only one Key Field per import."),
                                  q("You must at least use one field for importing.")}));
  EXPECT_FALSE(progressSeen);
  EXPECT_FALSE(windowClosed());
  EXPECT_FALSE(w.importRunning());
  EXPECT_TRUE(w.tablesInvolved.isEmpty());
  EXPECT_EQ(scratch.count(q("sale")), 2);
}

TEST_P(ImportRunTest, ADestinationOnlyOnACalculatedRowPasses) {
  WindowImportTabuledText& w = prepare(q("sale"), 2, lines(2), {{}, {}, {q("sale.note"), QString(), {}}});
  EXPECT_TRUE(w.VerifyMappings());
  EXPECT_EQ(w.InvolvedTablesToImport(), QStringList{q("sale")});
  pressImport();
  EXPECT_EQ(shown().size(), 1) << shown().join(u'|').toStdString();  // the report only
  EXPECT_EQ(scratch.count(q("sale")), 4);
}

TEST_P(ImportRunTest, TheGridOperationsReadColumnsOneAndTwo) {
  struct Case {
    const char* name;
    MappingRows rows;
    QString keyField;
    qint64 keyPosition;
    QStringList tables;
    QStringList saleFields;
  };
  const std::vector<Case> cases = {
      {"no key field",
       {{q("sale.note"), {}, {}}, {q("ticket.code"), {}, {}}},
       {},
       -1,
       {q("sale"), q("ticket")},
       {q("sale.note")}},
      {"the last key field row",
       {{q("sale.note"), q("Key Field"), {}}, {}, {q("Sale.amount,Music Genre.Name; Label"), q("KEY FIELD"), {}}},
       q("Sale.amount,Music Genre.Name; Label"),
       2,
       {q("sale"), q("Music Genre")},
       {q("sale.note"), q("Sale.amount")}},
      {"an empty grid", {}, {}, -1, {}, {}},
  };
  for (const Case& c : cases) {
    WindowImportTabuledText& w = prepare(q("sale"), 2, {}, c.rows);
    EXPECT_EQ(w.KeyFieldOfListMapping(), c.keyField) << c.name;
    EXPECT_EQ(w.KeyFieldPositionOfListMapping(), c.keyPosition) << c.name;
    EXPECT_EQ(w.InvolvedTablesToImport(), c.tables) << c.name;
    EXPECT_EQ(w.InvolvedFieldsForTable(q("SALE")), c.saleFields) << c.name;
    delete window.data();
  }
}

// ------------------------------------------------------------ a whole run

TEST_P(ImportRunTest, OKCommitsEveryRowRedrawsTheListUnannouncedAndClosesTheWindow) {
  CCQRXList& list = sales();
  ASSERT_EQ(list.mDBRecordCount, 2);
  prepare(q("sale"), 2, lines(3), {{q("sale.note"), {}, {}}, {}});
  std::optional<qint64> keptDuringReport;
  dialogs().onMessage = [&](const platform::MessageRequest& request) {
    if (request.message == kReportQuestion) keptDuringReport = scratch.count(q("sale"));
  };
  pressImport();
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, kReportQuestion);
  EXPECT_EQ(dialogs().messages[0].explanation,
            q("[sale]\r 3  record(s) has been added.\r 0  record(s) has been modified.\r"
              " 0  record(s) found and left as they were.\r"
              " 0  record(s) has been skipped because of an error.\r"));
  EXPECT_EQ(keptDuringReport, 2);  // a second connection sees nothing before the answer
  EXPECT_EQ(scratch.count(q("sale")), 5);
  // Each new record holds its source text, the columns' defaults and the
  // system columns.
  EXPECT_EQ(scratch.count(q("sale"), q("note LIKE 'line %' AND amount = 0 AND _uuid IS NOT NULL AND "
                                       "_creationdate IS NOT NULL")),
            3);
  EXPECT_EQ(list.mDBRecordCount, 5);
  EXPECT_EQ(countingOwner.changes, 0);
  EXPECT_TRUE(windowClosed());
  EXPECT_FALSE(db->mDatabase->InTransaction());
}

// On a server, a run that only adds records to its table sends them by
// COPY, many rows to a statement: a statement-level trigger fires once for
// the whole file (the clock stands still: no yield ends a batch), where
// inserts would fire it once a row. Each record holds what an insert
// stores, and nothing is seen from outside before the report's OK.
TEST_P(ImportRunTest, OnAServerTheNewRecordsGoByCopyInOneTransaction) {
  if (!isPostgres()) GTEST_SKIP() << "COPY is a PostgreSQL statement";
  ASSERT_TRUE(scratch.exec(q(R"(
CREATE TABLE statements (fired INTEGER);
CREATE FUNCTION count_statement() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO statements VALUES (1);
  RETURN NULL;
END $$;
CREATE TRIGGER sale_statements AFTER INSERT ON sale FOR EACH STATEMENT EXECUTE FUNCTION count_statement();
)")));
  prepare(q("sale"), 2, lines(1500), {{q("sale.note"), {}, {}}, {q("sale.amount"), {}, {}}});
  std::optional<qint64> seenDuringReport;
  dialogs().onMessage = [&](const platform::MessageRequest& request) {
    if (request.message == kReportQuestion) seenDuringReport = scratch.count(q("sale"));
  };
  pressImport();
  ASSERT_EQ(dialogs().messages.size(), 1u) << shown().join(u'|').toStdString();
  EXPECT_EQ(reportedCounts()[q("sale")], (std::vector<int>{1500, 0, 0}));
  EXPECT_EQ(seenDuringReport, 2);
  EXPECT_EQ(scratch.count(q("statements")), 1);
  EXPECT_EQ(scratch.count(q("sale")), 1502);
  EXPECT_EQ(
      scratch.count(q("sale"), q("note = 'line ' || amount::integer AND genreid IS NULL AND _uuid IS NOT NULL AND "
                                 "_creationdate IS NOT NULL")),
      1500);
  EXPECT_FALSE(db->mDatabase->InTransaction());
}

TEST_P(ImportRunTest, CancelLeavesEveryTableAsItWas) {
  CCQRXList& list = sales();
  prepare(q("sale"), 2, lines(4), {{q("sale.note"), {}, {}}});
  dialogs().messageAnswers = {2};
  pressImport();
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(scratch.count(q("sale")), 2);
  EXPECT_EQ(list.mDBRecordCount, 2);
  EXPECT_TRUE(windowClosed());
  EXPECT_FALSE(db->mDatabase->InTransaction());
}

// A file of one value a line, opened from the list as the user opens it:
// one column, each line one record, whatever its line ends.
TEST_P(ImportRunTest, AOneColumnFileImportsOneRecordPerLine) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"LF", "Blue Train\nKind of Blue\nGiant Steps\n"},
      {"CR LF", "Blue Train\r\nKind of Blue\r\nGiant Steps"},
  };
  app->DefineImportModules();
  ASSERT_EQ(app->mImportModules.size(), 1u);
  const auto module = std::dynamic_pointer_cast<QRXImportTabuledText>(app->mImportModules.front());
  ASSERT_NE(module, nullptr);
  module->mCCQRXList = &sales();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(scratch.exec(q("DELETE FROM sale")));
    dialogs().messages.clear();
    module->RunImport(writeBytes(q("one column.txt"), c.bytes), q("sale"));
    ASSERT_EQ(importWindows().size(), 1u);
    window = importWindows().front();
    EXPECT_EQ(window->LabelNbFields()->text(), q("1  Fields"));
    EXPECT_EQ(window->mNumberOfSourceFields, 1);
    window->ListMappings()->setCell(0, 1, q("sale.note"));
    pressImport();
    ASSERT_EQ(dialogs().messages.size(), 1u) << shown().join(u'\n').toStdString();
    EXPECT_EQ(dialogs().messages[0].explanation.section(u'\r', 1, 1), q(" 3  record(s) has been added."));
    EXPECT_EQ(scratch.count(q("sale")), 3);
    for (const char* title : {"Blue Train", "Kind of Blue", "Giant Steps"})
      EXPECT_EQ(scratch.count(q("sale"), q("note = '%1'").arg(q(title))), 1) << title;
    EXPECT_TRUE(windowClosed());
  }
}

TEST_P(ImportRunTest, IgnoreSourceFirstLineSkipsTheFirstRecordAndLowersTheMaximum) {
  WindowImportTabuledText& w = prepare(q("sale"), 2, lines(10), {{q("sale.note"), {}, {}}});
  w.cbIgnoreFirstLine()->setChecked(true);
  platform::installClock(std::make_shared<SteppingClock>());  // the run yields after every row
  double maximum = -1;
  atEveryTurn([&] {
    if (Thermo* thermo = progressWindow()) maximum = thermo->longMax();
    return maximum >= 0;
  });
  pressImport();
  EXPECT_EQ(maximum, 9.0);
  EXPECT_EQ(scratch.count(q("sale")), 11);
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_TRUE(dialogs().messages[0].explanation.startsWith(q("[sale]\r 9  record(s) has been added.\r")));
}

TEST_P(ImportRunTest, ZeroRowsAsksTheReportWithZeroCounts) {
  for (bool ignoreFirst : {false, true}) {
    WindowImportTabuledText& w = prepare(q("sale"), 2, ignoreFirst ? lines(1) : lines(0), {{q("sale.note"), {}, {}}});
    w.cbIgnoreFirstLine()->setChecked(ignoreFirst);
    pressImport();
    ASSERT_EQ(dialogs().messages.size(), 1u) << ignoreFirst;
    EXPECT_EQ(dialogs().messages[0].explanation,
              q("[sale]\r 0  record(s) has been added.\r 0  record(s) has been modified.\r"
                " 0  record(s) found and left as they were.\r"
                " 0  record(s) has been skipped because of an error.\r"));
    EXPECT_TRUE(windowClosed());
    dialogs().messages.clear();
  }
  EXPECT_EQ(scratch.count(q("sale")), 2);
}

TEST_P(ImportRunTest, TheReportListsTablesInMappingOrderWithoutALinkedLineForTheDestination) {
  // The destination named in another letter case, after a linked table
  // whose name holds a blank and a semicolon: several tables clear the
  // group check box before anything is written.
  ASSERT_TRUE(
      scratch.exec(q("INSERT INTO \"Music Genre\" (genreid, \"Name; Label\") VALUES (3, 'line 1'), (4, 'LINE 2')")));
  WindowImportTabuledText& w = prepare(
      q("sale"), 2, lines(2),
      {{q("Music Genre.Name; Label"), q("Create if not Exists"), {}}, {q("SALE.note,SALE.amount"), {}, {}}});
  w.cbGroupInsert()->setChecked(true);
  bool groupClearedAtReport = false;
  dialogs().onMessage = [&](const platform::MessageRequest&) {
    groupClearedAtReport = window && !window->cbGroupInsert()->isChecked() && !db->InsertRecordGroupingActive();
  };
  pressImport();
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].explanation,
            q("[Music Genre]\r 0  record(s) has been added.\r 1  record(s) has been modified.\r"
              " 1  record(s) found and left as they were.\r"
              " 0  record(s) has been skipped because of an error.\r 2  row(s) linked to one of these records.\r"
              "[SALE]\r 2  record(s) has been added.\r 0  record(s) has been modified.\r"
              " 0  record(s) found and left as they were.\r"
              " 0  record(s) has been skipped because of an error.\r"));
  EXPECT_TRUE(groupClearedAtReport);
  EXPECT_EQ(scratch.count(q("sale")), 4);
  EXPECT_EQ(scratch.count(q("\"Music Genre\"")), 4);
}

TEST_P(ImportRunTest, WithoutAParentListTheWindowClosesAfterTheAnswer) {
  prepare(q("sale"), 2, lines(2), {{q("sale.note"), {}, {}}}, false);
  pressImport();
  EXPECT_EQ(dialogs().messages.size(), 1u);
  EXPECT_TRUE(windowClosed());
  EXPECT_EQ(scratch.count(q("sale")), 4);
}

TEST_P(ImportRunTest, ThePerTableArraysAreRebuiltAtEveryRun) {
  WindowImportTabuledText& w = prepare(q("sale"), 2, lines(1),
                                       {{q("sale.note"), {}, {}}, {q("ticket.code"), q("Create if not Exists"), {}}});
  w.linkedKeyFields = {q("left.over"), q("from"), q("before")};
  w.tablesStats.insert(q("old"), q("9,9,9,9"));
  dialogs().onMessage = [&](const platform::MessageRequest&) {
    ASSERT_TRUE(window);
    EXPECT_EQ(window->tablesInvolved, (QStringList{q("sale"), q("ticket")}));
    EXPECT_EQ(window->tablesStats.keys().size(), 2);
    EXPECT_EQ(window->linkedKeyFields, (QStringList{QString(), q("ticket.code")}));
    EXPECT_EQ(window->linkedKeyFieldsPositionOfListMapping, (QList<qint64>{-1, 1}));
    EXPECT_EQ(window->linkedTablesRS.size(), 2u);
  };
  dialogs().messageAnswers = {2};
  pressImport();
  EXPECT_EQ(dialogs().messages.size(), 1u);
}

// A plug-in option that hands its text back unchanged: with one, a run
// may not take the bulk path (the option may run statements of its own).
class SameTextOption : public QRXImportOption {
protected:
  QString TagOfOption() override { return q("same"); }
  QString DisplayName() override { return q("same"); }
  QVariant ExecuteOption(const QString& source) override { return source; }
};

// Grouped inserts: one table without a key field on a server database, the
// rows going through a plug-in option (without one the rows go by COPY).
TEST_P(ImportRunTest, GroupingRunsForOneTableAndStopsBeforeTheReport) {
  if (!isPostgres()) GTEST_SKIP() << "grouping acts on server databases only";
  app->AddImportOption(std::make_shared<SameTextOption>());
  WindowImportTabuledText& w = prepare(q("sale"), 2, lines(1500), {{q("sale.note"), {}, q("same")}});
  w.cbGroupInsert()->setChecked(true);
  bool groupingSeen = false;
  atEveryTurn([&] {
    groupingSeen = groupingSeen || db->InsertRecordGroupingActive();
    return false;
  });
  platform::installClock(std::make_shared<SteppingClock>());
  std::optional<bool> activeAtReport;
  dialogs().onMessage = [&](const platform::MessageRequest&) { activeAtReport = db->InsertRecordGroupingActive(); };
  pressImport();
  EXPECT_TRUE(groupingSeen);
  EXPECT_EQ(activeAtReport, false);
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_TRUE(dialogs().messages[0].explanation.startsWith(q("[sale]\r 1500  record(s) has been added.")));
  EXPECT_EQ(scratch.count(q("sale")), 1502);
}

// Rows refused by the database are named in words by their field, value
// and reason, a key no linked record has by its link, and every refused
// row in line order, whether the reader refused it at once or the
// database in its batch later, by the bulk path and row by row (a key
// field takes the run off it).
TEST_P(ImportRunTest, RefusedRowsAreNamedByFieldValueAndReasonInLineOrder) {
  if (!isPostgres()) db->EnableForeignKeys();
  for (const bool bulk : {true, false}) {
    SCOPED_TRACE(bulk ? "bulk" : "row by row");
    dialogs().messages.clear();
    ASSERT_TRUE(scratch.exec(q("DELETE FROM sale WHERE saleid > 2")));
    prepare(q("sale"), 2,
            {{q("a"), q("1")}, {q("b"), q("9999")}, {q("c"), q("x")}, {q("d"), q("8888")}, {q("e"), q("2")}},
            {{q("sale.note"), bulk ? QString() : q("Key Field"), {}}, {q("sale.genreid"), {}, {}}});
    pressImport();
    ASSERT_EQ(dialogs().messages.size(), 1u) << shown().join(u'|').toStdString();
    const QStringList skipped =
        dialogs().messages[0].explanation.section(q("Records skipped:\r"), 1).split(u'\r', Qt::SkipEmptyParts);
    EXPECT_EQ(skipped,
              (QStringList{q("Line 2, sale.genreid, \"9999\": No record of \"Music Genre\" has the key 9999"),
                           q("Line 3, sale.genreid, \"x\": The value of \"sale.genreid\" is not a number: \"x\""),
                           q("Line 4, sale.genreid, \"8888\": No record of \"Music Genre\" has the key 8888")}));
    EXPECT_EQ(scratch.count(q("sale"), q("note IN ('a', 'e')")), 2);
    EXPECT_EQ(scratch.count(q("sale")), 4);
    EXPECT_TRUE(windowClosed());
  }
}

// ------------------------------------------------------------ ends that keep nothing

// ------------------------------------------------------------ rows skipped

// Lines 2 and 4 repeat a unique code: each is skipped and named with the
// database's reason, the others are kept, and the report leads with the
// number skipped. On a server the rows go by COPY, then row by row.
TEST_P(ImportRunTest, RowsTheDatabaseRefusesAreSkippedAndNamedTheOthersKept) {
  prepare(q("ticket"), 2, {{q("a"), q("5")}, {q("b"), q("5")}, {q("c"), q("6")}, {q("d"), q("6")}, {q("e"), q("8")}},
          {{}, {q("ticket.code"), {}, {}}});
  pressImport();
  ASSERT_EQ(dialogs().messages.size(), 1u) << shown().join(u'|').toStdString();
  const platform::MessageRequest& report = dialogs().messages[0];
  EXPECT_EQ(report.message, q("2 record(s) of the file could not be imported and were skipped; the others are ready "
                              "to be kept."));
  EXPECT_TRUE(report.explanation.startsWith(q("[ticket]\r 3  record(s) has been added.\r 0  record(s) has been "
                                              "modified.\r 0  record(s) found and left as they were.\r"
                                              " 2  record(s) has been skipped because of an error.\r\r"
                                              "Records skipped:\rLine 2: ")))
      << report.explanation.toStdString();
  const QStringList lines = report.explanation.split(u'\r');
  ASSERT_GE(lines.size(), 9);
  EXPECT_TRUE(lines[7].startsWith(q("Line 2: ")) && lines[7].contains(q("code"))) << lines[7].toStdString();
  EXPECT_TRUE(lines[8].startsWith(q("Line 4: ")) && lines[8].contains(q("code"))) << lines[8].toStdString();
  EXPECT_EQ(scratch.count(q("ticket")), 3);
  EXPECT_EQ(scratch.count(q("ticket"), q("code IN (5, 6, 8)")), 3);
  EXPECT_TRUE(windowClosed());
  EXPECT_FALSE(db->mDatabase->InTransaction());
}

TEST_P(ImportRunTest, AFailedGroupedBatchEndsTheRun) {
  if (!isPostgres()) GTEST_SKIP() << "grouping acts on server databases only";
  app->AddImportOption(std::make_shared<SameTextOption>());
  // Values every reader takes, which the server refuses only once the
  // batch reaches it: the same code twice in a unique column.
  WindowImportTabuledText& w = prepare(q("ticket"), 2, {{q("a"), q("5")}, {q("b"), q("5")}, {q("c"), q("6")}},
                                       {{}, {q("ticket.code"), {}, q("same")}});
  w.cbGroupInsert()->setChecked(true);
  pressImport();
  const QStringList alerts = shown();
  ASSERT_GE(alerts.size(), 1);
  EXPECT_TRUE(alerts[0].startsWith(q("Database Error: "))) << alerts.join(u'|').toStdString();
  EXPECT_FALSE(alerts.join(u'|').contains(kReportQuestion));
  EXPECT_EQ(scratch.count(q("ticket")), 0);
  EXPECT_TRUE(windowClosed());
  EXPECT_FALSE(db->InsertRecordGroupingActive());
  EXPECT_FALSE(db->mDatabase->InTransaction());
  EXPECT_NE(db->SQLSelect(q("select 1")), nullptr);
}

TEST_P(ImportRunTest, WritingStartsOnlyAfterASuccessfulBegin) {
  WindowImportTabuledText& w = prepare(q("sale"), 2, lines(2), {{q("sale.note"), {}, {}}});
  const auto refusedBeforeTheFirstRow = [&](const char* why) {
    EXPECT_FALSE(windowClosed()) << why;
    EXPECT_FALSE(w.importRunning()) << why;
    EXPECT_EQ(progressWindow(), nullptr) << why;
    EXPECT_EQ(scratch.count(q("sale")), 2) << why;
    dialogs().messages.clear();
  };
  // A transaction someone else opened on the connection.
  db->BeginTransaction();
  ASSERT_TRUE(db->mDatabase->InTransaction());
  pressImport();
  EXPECT_EQ(shown(), QStringList{ImportRun::kErrorInsideTransaction()});
  db->Rollback();
  refusedBeforeTheFirstRow("inside a transaction");

  // A database object without a connection.
  const QRXDatabasePtr destination = w.mDatabase;
  w.mDatabase = std::make_shared<QRXDatabase>();
  pressImport();
  EXPECT_EQ(shown(), QStringList{q("BeginTransaction: mDatabase is nil!")});
  refusedBeforeTheFirstRow("no connection");

  // A BEGIN the closed connection refuses.
  w.mDatabase = destination;
  db->Close();
  pressImport();
  ASSERT_EQ(shown().size(), 1);
  EXPECT_TRUE(shown()[0].startsWith(q("Database Error: "))) << shown()[0].toStdString();
  refusedBeforeTheFirstRow("refused BEGIN");
}

// The file's rows, once counted, cannot be read: the source's error is
// shown once, as the database shows its own (its code and the engine's
// text), and nothing is kept.
TEST_P(ImportRunTest, ASourceThatCannotBeReadIsShownOnceAndKeepsNothing) {
  WindowImportTabuledText& w = prepare(q("sale"), 2, lines(3), {{q("sale.note"), {}, {}}});
  // Counting reads no column; the rows are read in the order of "id".
  ASSERT_TRUE(w.mSourceDB->SQLExecute(q("ALTER TABLE source RENAME COLUMN id TO line")));
  pressImport();
  ASSERT_EQ(shown(), QStringList{q("Database Error: 1\nno such column: id")}) << shown().join(u'|').toStdString();
  EXPECT_EQ(scratch.count(q("sale")), 2);
  EXPECT_FALSE(db->mDatabase->InTransaction());
}

TEST_P(ImportRunTest, StopEndsAfterTheCurrentRowRollsBackAndKeepsTheWindow) {
  WindowImportTabuledText& w = prepare(q("sale"), 2, lines(50), {{q("sale.note"), {}, {}}});
  platform::installClock(std::make_shared<SteppingClock>());
  std::optional<qint64> writtenAtStop;
  atEveryTurn([&] {
    Thermo* thermo = progressWindow();
    if (!thermo || thermo->longValue() < 3) return false;
    // The rows handled so far are on the server, inside the run's
    // transaction (on a server, each yield ends a COPY batch).
    if (const RecordSetPtr rows = db->SQLSelect(q("select count(*) from sale")))
      writtenAtStop = rows->IdxField(1).IntegerValue();
    thermo->BtnStop()->click();
    return true;
  });
  pressImport();
  ASSERT_TRUE(writtenAtStop);
  EXPECT_GE(*writtenAtStop, 2 + 3);
  EXPECT_EQ(shown(), QStringList{q("The import was stopped: nothing of it was written.")});  // no report
  EXPECT_EQ(scratch.count(q("sale")), 2);
  EXPECT_FALSE(windowClosed());
  EXPECT_FALSE(w.importRunning());
  EXPECT_EQ(progressWindow(), nullptr);
  EXPECT_FALSE(db->mDatabase->InTransaction());
  // The window can import again.
  dialogs().messages.clear();
  pressImport();
  EXPECT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(scratch.count(q("sale")), 52);
}

// Escape on the progress window in the middle of a long run is its Stop,
// and so is its close box: the run ends, writes nothing, says so, and no
// freed window is used afterwards.
TEST_P(ImportRunTest, EscapeOrClosingTheProgressWindowStopsTheRunAndSaysSo) {
  const std::vector<std::pair<const char*, std::function<void(Thermo*)>>> ways = {
      {"Escape",
       [](Thermo* thermo) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(thermo, &escape);
       }},
      // As the window manager's close box asks it: a close the program did
      // not make (sendEvent would take the mark away).
      {"close box",
       [](Thermo* thermo) {
         QCloseEvent close;
         QSpontaneKeyEvent::setSpontaneous(&close);
         static_cast<QObject*>(thermo)->event(&close);
       }},
  };
  for (const auto& [name, stop] : ways) {
    SCOPED_TRACE(name);
    dialogs().messages.clear();
    WindowImportTabuledText& w = prepare(q("sale"), 2, lines(3000), {{q("sale.note"), {}, {}}});
    platform::installClock(std::make_shared<SteppingClock>());
    bool stopped = false;
    atEveryTurn([&, stop = stop] {
      Thermo* thermo = progressWindow();
      if (!thermo || thermo->longValue() < 1500) return false;
      stop(thermo);
      stopped = true;
      return true;
    });
    pressImport();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(shown(), QStringList{q("The import was stopped: nothing of it was written.")});  // no report
    EXPECT_EQ(scratch.count(q("sale")), 2);
    EXPECT_FALSE(w.importRunning());
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_FALSE(db->mDatabase->InTransaction());
    w.close();
  }
}

TEST_P(ImportRunTest, ASecondPressDuringARunChangesNothing) {
  WindowImportTabuledText& w = prepare(q("sale"), 2, lines(20), {{q("sale.note"), {}, {}}});
  platform::installClock(std::make_shared<SteppingClock>());
  bool pressed = false;
  atEveryTurn([&] {
    Thermo* thermo = progressWindow();
    if (!thermo || thermo->longValue() < 2) return false;
    EXPECT_TRUE(thermo->isModal());
    EXPECT_FALSE(window->OKButton()->isEnabled());
    window->DoImport();
    window->OKButton_Action();
    pressed = true;
    return true;
  });
  pressImport();
  EXPECT_TRUE(pressed);
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_TRUE(dialogs().messages[0].explanation.startsWith(q("[sale]\r 20  record(s) has been added.")));
  EXPECT_EQ(scratch.count(q("sale")), 22);
  (void)w;
}

// A window whose statistics fail on the third added record, as a missing
// object would.
class FailingWindow : public WindowImportTabuledText {
public:
  int added = 0;
  void NewRecordForTableStat(const QString& table) override {
    if (++added == 3) throw platform::NilObjectError(q("no statistics"));
    WindowImportTabuledText::NewRecordForTableStat(table);
  }
};

TEST_P(ImportRunTest, AnErrorRaisedInsideTheRunRollsBackBeforeQuitOrContinue) {
  auto* failing = new FailingWindow;
  {
    // The prepared window's set-up, on the failing one.
    prepare(q("sale"), 2, lines(5), {{q("sale.note"), {}, {}}});
    failing->Constructor(false);
    failing->mDatabase = db;
    failing->mDestinationTable = q("sale");
    failing->mSourceDB = window->mSourceDB;
    failing->mNumberOfSourceFields = 2;
    failing->ListMappings()->AddRow(QStringList{QString()});
    failing->ListMappings()->setCell(0, 1, q("sale.note"));
    failing->cbGroupInsert()->setChecked(isPostgres());
    delete window.data();
    window = failing;
    failing->show();
  }
  std::optional<qint64> rowsAtDialog;
  bool cleanAtDialog = false;
  dialogs().onMessage = [&](const platform::MessageRequest&) {
    rowsAtDialog = scratch.count(q("sale"));
    cleanAtDialog = !db->mDatabase->InTransaction() && !db->InsertRecordGroupingActive() && !progressWindow() &&
                    window && !window->importRunning();
  };
  dialogs().messageAnswers = {2};  // Continue
  pressImport();
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].cancelCaption, q("Continue"));
  EXPECT_EQ(rowsAtDialog, 2);
  EXPECT_TRUE(cleanAtDialog);
  EXPECT_FALSE(windowClosed());
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportRunTest, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
