// The exploration of an import file into the window's table "source": the
// statement, the labels, values and NULLs, ids without gaps, the record-count
// question, Stop, the presets and "Manual…", an unreadable file, and the
// navigator filling the grid's source column.
#include "ImportTestSupport.h"

#include "appbase/Alerts.h"
#include "appbase/Thermo.h"
#include "db/engine/SQLiteDatabase.h"
#include "grid/GridTypes.h"
#include "import/SourceExploration.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace importtest;

class ImportExplore : public ImportFixture {
protected:
  void TearDown() override {
    qrxtest::doubles().keys->held = platform::NoModifier;
    if (window) delete window.data();
    ImportFixture::TearDown();
  }

  // A window on the file, explored as the import module opens it.
  WindowImportTabuledText& explore(const QString& path) {
    window = exploredWindow(path);
    return *window;
  }

  // Every row of "source", NULL written as "<null>", fields joined by "|".
  QStringList sourceRows() {
    QStringList rows;
    const RecordSetPtr rs = window->mSourceDB->SQLSelect(q("select * from source order by id"));
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
      QStringList values;
      for (int c = 1; c <= rs->FieldCount(); ++c)
        values << (rs->IdxField(c).IsNull() ? q("<null>") : rs->IdxField(c).StringValue());
      rows << values.join(u'|');
    }
    return rows;
  }

  QStringList sourceColumn() const {
    QStringList cells;
    for (qint64 row = 0; row < window->ListMappings()->RowCount(); ++row) cells << window->ListMappings()->Cell(row, 0);
    return cells;
  }

  QString statement() {
    const RecordSetPtr rs = window->mSourceDB->SQLSelect(q("select sql from sqlite_master where name='source'"));
    return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : QString();
  }

  // Presses Stop as soon as the progress window serves the event loop, for
  // at most a while: a progress window that never shows fails the test
  // (pressed() stays false) instead of leaving the presser queued.
  class StopPresser {
  public:
    StopPresser() {
      deadline.setRemainingTime(std::chrono::seconds(20));
      timer.setInterval(0);
      QObject::connect(&timer, &QTimer::timeout, [this] { tryPress(); });
      timer.start();
    }
    bool pressed() const { return mPressed; }

  private:
    void tryPress() {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* thermo = qobject_cast<Thermo*>(top); thermo && thermo->isVisible()) {
          thermo->BtnStop()->click();
          mPressed = true;
          timer.stop();
          return;
        }
      if (deadline.hasExpired()) timer.stop();
    }
    QTimer timer;
    QDeadlineTimer deadline;
    bool mPressed = false;
  };

  void holdCommandOptionControl() {
    qrxtest::doubles().keys->held = platform::Command | platform::Option | platform::Control;
  }

  QPointer<WindowImportTabuledText> window;
};

TEST_P(ImportExplore, EveryNonEmptyRecordBecomesARowWithItsFieldsAndNulls) {
  // 105 records: an empty one in the middle, and one after the 101st with
  // more fields than any before; the final separator ends the last one.
  QByteArray bytes = "name\tprice\r\"Blue\" Train\t 9.99 \r\r";
  for (int i = 4; i <= 103; ++i) bytes += "t" + QByteArray::number(i) + "\t" + QByteArray::number(i) + "\r";
  bytes += "wide\t1\t\tlast\rshort\r";
  WindowImportTabuledText& w = explore(writeBytes(q("albums.txt"), bytes));

  // SQLite keeps the statement less its ";", its first words in capitals.
  EXPECT_EQ(statement().compare(qrximport::createSourceStatement(4).chopped(1), Qt::CaseInsensitive), 0)
      << statement().toStdString();
  EXPECT_EQ(w.LabelNbFields()->text(), q("4  Fields"));
  EXPECT_EQ(w.LabelNbRecords()->text(), q("105  Records"));
  EXPECT_EQ(w.LabelEncodage()->text(), q("ASCII"));
  const QStringList rows = sourceRows();
  ASSERT_EQ(rows.size(), 104);
  // Values exactly as cut: quotes and blanks kept; each row's id is its
  // line, the empty line 3 leaving a gap.
  EXPECT_EQ(rows[0], q("1|name|price|<null>|<null>"));
  EXPECT_EQ(rows[1], q("2|\"Blue\" Train| 9.99 |<null>|<null>"));
  EXPECT_EQ(rows[2], q("4|t4|4|<null>|<null>"));
  EXPECT_EQ(rows[102], q("104|wide|1||last"));
  EXPECT_EQ(rows[103], q("105|short|<null>|<null>|<null>"));

  // The navigator stands on the first row; the grid has one row per field.
  EXPECT_EQ(w.mNumberOfSourceFields, 4);
  EXPECT_EQ(sourceColumn(), (QStringList{q("name"), q("price"), QString(), QString()}));
  EXPECT_EQ(w.DCSource()->mCaption, q("1/104"));
  for (qint64 column = 0; column < 3; ++column) {
    EXPECT_EQ(w.ListMappings()->CellBorderBottom(3, column), GridCodes::BorderThinDotted);
    EXPECT_EQ(w.ListMappings()->CellBorderRight(3, column), GridCodes::BorderThinDotted);
  }
  w.DCSource()->MoveNext();
  EXPECT_EQ(sourceColumn(), (QStringList{q("\"Blue\" Train"), q(" 9.99 "), QString(), QString()}));
  w.DCSource()->MoveLast();
  EXPECT_EQ(sourceColumn(), (QStringList{q("short"), QString(), QString(), QString()}));
  EXPECT_EQ(w.ListMappings()->RowCount(), 4);
}

TEST_P(ImportExplore, SemicolonsCutEmptyPiecesAndAFinalSeparatorAddsAnEmptyField) {
  WindowImportTabuledText& w = explore(writeBytes(q("semi.txt"), "a;;b;\r1;2;3;4;5\r"));
  EXPECT_EQ(w.PopupMenuSeparators()->currentIndex(), 4);
  EXPECT_EQ(sourceRows(), (QStringList{q("1|a||b||<null>"), q("2|1|2|3|4|5")}));
  EXPECT_EQ(sourceColumn(), (QStringList{q("a"), QString(), q("b"), QString(), QString()}));
}

TEST_P(ImportExplore, TheRecordCountQuestionTakesANumberCancelOrNothing) {
  const QByteArray bytes = "a\t1\rb\t2\rc\t3\rd\t4\r";  // 4 records, the last ended by its separator
  struct Row {
    std::optional<QString> answer;
    QString label;
    qint64 rows;
  };
  const std::vector<Row> rows = {
      {q("2"), q("2  Records"), 2},    {q("3.9 records"), q("3  Records"), 3}, {std::nullopt, q("4  Records"), 4},
      {q("many"), q("0  Records"), 0}, {q("0"), q("0  Records"), 0},           {q("-4"), q("0  Records"), 0},
      {q("1000"), q("4  Records"), 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer.value_or(q("<Cancel>")).toStdString());
    dialogs().textAnswers.push_back(row.answer);
    holdCommandOptionControl();
    WindowImportTabuledText& w = explore(writeBytes(q("count.txt"), bytes));
    ASSERT_FALSE(dialogs().textRequests.empty());
    EXPECT_EQ(dialogs().textRequests.back().prompt, q("How many records do you want to import ?"));
    EXPECT_EQ(dialogs().textRequests.back().defaultText, q("4"));
    EXPECT_EQ(w.LabelNbRecords()->text(), row.label);
    EXPECT_EQ(sourceRows().size(), row.rows);
    // An empty table still gives the grid its source rows, empty.
    EXPECT_EQ(sourceColumn().size(), 2);
    if (row.rows == 0) {
      EXPECT_EQ(sourceColumn(), (QStringList{QString(), QString()}));
    }
    delete window.data();
  }
}

TEST_P(ImportExplore, ARecordWiderThanTheFirstBlockReadAddsItsColumns) {
  // More two-field records than the first block read (a megabyte) holds,
  // then a wider record and a narrow one.
  QByteArray bytes;
  qint64 lines = 0;
  while (bytes.size() < (3 << 19)) bytes += "r" + QByteArray::number(++lines) + "\tv\r";
  bytes += "w\tx\t\ty;z\rlast";
  const QString path = writeBytes(q("wide.txt"), bytes);
  // Every record, then the first ten only: the records past those taken
  // still count for N.
  for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>(q("10"))}) {
    SCOPED_TRACE(answer.value_or(q("<all>")).toStdString());
    if (answer) {
      dialogs().textAnswers.push_back(answer);
      holdCommandOptionControl();
    }
    WindowImportTabuledText& w = explore(path);
    EXPECT_EQ(w.LabelNbFields()->text(), q("4  Fields"));
    EXPECT_EQ(w.mNumberOfSourceFields, 4);
    EXPECT_EQ(sourceColumn(), (QStringList{q("r1"), q("v"), QString(), QString()}));
    const QStringList rows = sourceRows();
    EXPECT_EQ(rows.first(), q("1|r1|v|<null>|<null>"));
    if (answer) {
      EXPECT_EQ(rows.size(), 10);
    } else {
      ASSERT_EQ(rows.size(), lines + 2);
      EXPECT_EQ(w.LabelNbRecords()->text(), q("%1  Records").arg(lines + 2));
      EXPECT_EQ(rows[lines], q("%1|w|x||y;z").arg(lines + 1));
      EXPECT_EQ(rows.last(), q("%1|last|<null>|<null>|<null>").arg(lines + 2));
    }
    delete window.data();
  }
}

TEST_P(ImportExplore, AFileChangedSinceItsGuessIsCountedAgain) {
  const QString path = writeBytes(q("grows.txt"), "a\tb\rc\td\r");
  WindowImportTabuledText& w = explore(path);
  EXPECT_EQ(w.LabelNbRecords()->text(), q("2  Records"));
  writeBytes(q("grows.txt"), "a\tb\nc\td\ne\tf\n");
  w.PopupMenuSeparators()->setCurrentIndex(3);  // Tab and LF
  EXPECT_EQ(w.LabelNbRecords()->text(), q("3  Records"));
  EXPECT_EQ(sourceRows(), (QStringList{q("1|a|b"), q("2|c|d"), q("3|e|f")}));
}

TEST_P(ImportExplore, WithoutTheThreeKeysNothingIsAsked) {
  qrxtest::doubles().keys->held = platform::Command | platform::Option;
  explore(writeBytes(q("count.txt"), "a\t1\rb\t2\r"));
  EXPECT_TRUE(dialogs().textRequests.empty());
  EXPECT_EQ(sourceRows().size(), 2);
}

TEST_P(ImportExplore, StopKeepsTheRowsInsertedSoFar) {
  QByteArray bytes;
  for (int i = 1; i <= 5000; ++i) bytes += "r" + QByteArray::number(i) + "\t" + QByteArray::number(i) + "\r";
  const StopPresser stop;
  WindowImportTabuledText& w = explore(writeBytes(q("long.txt"), bytes));
  ASSERT_TRUE(stop.pressed()) << "the progress window never showed while the file was explored";
  const QStringList rows = sourceRows();
  EXPECT_GT(rows.size(), 0);
  EXPECT_LT(rows.size(), 5000);
  EXPECT_EQ(rows.last(), q("%1|r%1|%1").arg(rows.size()));
  EXPECT_EQ(w.LabelNbRecords()->text(), q("5000  Records"));
  EXPECT_EQ(w.DCSource()->mCaption, q("1/%1").arg(rows.size()));
}

// Quoted values may hold line ends, which end no record: the label counts
// records, not lines, whether the exploration reads the whole file, is
// stopped, or starts with the record-count question.
TEST_P(ImportExplore, QuotedLineEndsCountNoRecord) {
  QByteArray bytes = "name;note\r";
  for (int i = 1; i <= 3000; ++i) bytes += "\"r" + QByteArray::number(i) + "\";\"first line\rsecond; line\"\r";
  const QString path = writeBytes(q("quoted.csv"), bytes);  // 3001 records, 6001 CRs
  const QString label = q("3001  Records");

  WindowImportTabuledText& whole = explore(path);
  EXPECT_EQ(whole.PopupMenuSeparators()->currentIndex(), 4);  // ";" and CR
  EXPECT_EQ(whole.LabelNbRecords()->text(), label);
  QStringList rows = sourceRows();
  ASSERT_EQ(rows.size(), 3001);
  // Each row's id is the line it starts on: record n on line 2n.
  EXPECT_EQ(rows.last(), q("6000|r3000|first line\rsecond; line"));
  delete window.data();

  const StopPresser stop;
  WindowImportTabuledText& stopped = explore(path);
  ASSERT_TRUE(stop.pressed()) << "the progress window never showed while the file was explored";
  rows = sourceRows();
  EXPECT_LT(rows.size(), 3001);
  EXPECT_EQ(stopped.LabelNbRecords()->text(), label);
  delete window.data();

  dialogs().textAnswers.push_back(std::nullopt);
  holdCommandOptionControl();
  WindowImportTabuledText& asked = explore(path);
  ASSERT_FALSE(dialogs().textRequests.empty());
  EXPECT_EQ(dialogs().textRequests.back().defaultText, q("3001"));
  EXPECT_EQ(asked.LabelNbRecords()->text(), label);
  EXPECT_EQ(sourceRows().size(), 3001);
}

TEST_P(ImportExplore, APresetEmptiesTheMappingAndExploresAgain) {
  WindowImportTabuledText& w = explore(writeBytes(q("lf.txt"), "a\tb\r\nc\td\r\n"));
  EXPECT_EQ(w.PopupMenuSeparators()->currentIndex(), 6);  // Tab and CR LF
  ASSERT_EQ(w.ListMappings()->RowCount(), 2);
  w.ListMappings()->setCell(0, 1, q("album.title"));
  w.ListMappings()->setCell(1, 2, q("Key Field"));
  w.ListMappings()->AddRow(QStringList{q("calculated")});
  const auto before = w.mSourceDB;

  w.PopupMenuSeparators()->setCurrentIndex(0);  // Tab and CR: LF stays in the values
  EXPECT_NE(w.mSourceDB, before);
  EXPECT_EQ(w.separators(), (qrximport::Separators{9, 13, q("\r")}));
  EXPECT_EQ(sourceRows(), (QStringList{q("1|a|b"), q("2|\nc|d"), q("3|\n|<null>")}));
  ASSERT_EQ(w.ListMappings()->RowCount(), 2);
  for (qint64 row = 0; row < 2; ++row) {
    EXPECT_EQ(w.ListMappings()->Cell(row, 1), QString());
    EXPECT_EQ(w.ListMappings()->Cell(row, 2), QString());
  }
  EXPECT_EQ(sourceColumn(), (QStringList{q("a"), q("b")}));
  // The popup keeps the chosen item; no guess runs again.
  EXPECT_EQ(w.PopupMenuSeparators()->currentIndex(), 0);
}

TEST_P(ImportExplore, ManualGivesTheNotYetNoteAndChangesNothingElse) {
  WindowImportTabuledText& w = explore(writeBytes(q("tab.txt"), "a\tb\rc\td\r"));
  const auto before = w.mSourceDB;
  w.ListMappings()->setCell(0, 1, q("album.title"));
  w.PopupMenuSeparators()->setCurrentIndex(qrximport::kManualPresetItem);
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, q("This function is not yet implemented."));
  EXPECT_EQ(w.separators(), (qrximport::Separators{0, 0, QString()}));
  EXPECT_EQ(w.mSourceDB, before);
  EXPECT_EQ(sourceRows(), (QStringList{q("1|a|b"), q("2|c|d")}));
  EXPECT_EQ(w.ListMappings()->Cell(0, 1), q("album.title"));
}

TEST_P(ImportExplore, WhileARunIsUnderWayAPresetExploresNothing) {
  WindowImportTabuledText& w = explore(writeBytes(q("tab.txt"), "a\tb\rc\td\r"));
  const auto before = w.mSourceDB;
  w.setImportRunning(true);
  w.PopupMenuSeparators()->setCurrentIndex(1);
  EXPECT_EQ(w.mSourceDB, before);
  w.setImportRunning(false);
}

TEST_P(ImportExplore, AFileGoneBeforeAPresetLeavesEverythingAsItWas) {
  const QString path = writeBytes(q("gone.txt"), "a\tb\rc\td\r");
  WindowImportTabuledText& w = explore(path);
  const auto before = w.mSourceDB;
  ASSERT_TRUE(QFile::remove(path));
  w.PopupMenuSeparators()->setCurrentIndex(1);
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, q("The import file cannot be read: ") + path);
  EXPECT_FALSE(dialogs().messages[0].explanation.isEmpty());  // the reason
  EXPECT_EQ(w.mSourceDB, before);
  EXPECT_EQ(w.LabelNbRecords()->text(), q("2  Records"));
}

// A file that holds a NUL once explored (written again since) leaves
// nothing that Import could write in part.
TEST_P(ImportExplore, AFileThatTurnedBinaryBeforeAPresetLeavesNothingToImport) {
  const QString path = writeBytes(q("turned.txt"), "a\tb\rc\td\r");
  WindowImportTabuledText& w = explore(path);
  writeBytes(q("turned.txt"), QByteArray("a\tb\rc\0\td\r", 9));
  w.PopupMenuSeparators()->setCurrentIndex(1);
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, q("The import file is not a text file: ") + path);
  EXPECT_EQ(dialogs().messages[0].explanation, q("It holds a NUL character, which no text file holds."));
  EXPECT_EQ(w.mSourceDB, nullptr);
  EXPECT_EQ(w.ListMappings()->RowCount(), 0);
}

TEST_P(ImportExplore, AUtf16FileExploresAsItsText) {
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : q("Caf\u00e9\t\u20ac\r\U0001F600\tx\r")) bytes.append(reinterpret_cast<const char*>(&c), 2);
  WindowImportTabuledText& w = explore(writeBytes(q("utf16.txt"), bytes));
  EXPECT_EQ(w.LabelEncodage()->text(), q("UTF16"));
  EXPECT_EQ(sourceRows(), (QStringList{q("1|Caf\u00e9|\u20ac"), q("2|\U0001F600|x")}));
}

INSTANTIATE_TEST_SUITE_P(Import, ImportExplore, testing::Values(Engine::SQLite), engineName);

}  // namespace
