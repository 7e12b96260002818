// The ".import" mapping models: the file's text and its reading (line
// ends, counts, section words, keys, the order of the refusals), then the
// import window's Save and Open on SQLite and PostgreSQL: the exact lines
// saved from a grid, the default name from a pinned clock, a failed save,
// loading by position with its calculated rows, registered and unknown
// options, destinations the schema lacks, and every refusal leaving the
// grid and the check boxes as they were.
#include "test_import_mapping_fixture.h"

#include "grid/GridTypes.h"
#include "import/ImportModelFile.h"
#include "support/FileLimits.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

using namespace importtest;
using namespace qrximport;

// Checks the model format twice: as plain text through writeImportModel, readImportModel and
// refusalFor, with no window or database, then through the Save and Open actions of a window.
// sampleModel() and kSampleText are the same model as a structure and as bytes, so they change
// together, and the save test builds that model once more by hand in a grid. The refusal tests
// make their bad files by replacing pieces of kSampleText. A piece that is not found is replaced
// silently by nothing, so those pieces must follow any change of the text.
ImportModel sampleModel() {
  ImportModel model;
  model.table = q("track");
  model.sourceRows = {{q("track.name"), q("TRIM")}, {}, {q("track.recorded"), q("Key Field,Create if not Exists")}};
  model.calculatedRows = {{q("Étiquette"), q("track.albumid"), q("Key Field")}, {q(""), q(""), q("")}};
  model.ignoreFirstLine = true;
  model.firstLineIsColumnName = true;
  return model;
}

const char* const kSampleText = "track\n3\n2\n5\nmappings\n"
                                "track.name\tTRIM\n\t\ntrack.recorded\tKey Field,Create if not Exists\n"
                                "calculated\n\xC3\x89tiquette\ttrack.albumid\tKey Field\n\t\t\n"
                                "options\nignorefirstline\t1\ngroupinsert\t0\nFirstLineIsColumnName\t1\n";

TEST(ImportModelText, WritesItsLinesAndReadsThemBack) {
  EXPECT_EQ(writeImportModel(sampleModel()), QByteArray(kSampleText));
  ImportModel plain;
  plain.table = q("album");
  plain.sourceRows = {{q("album.title"), q("")}};
  plain.groupInsert = true;
  // With no calculated rows the section word stays, and "options" follows it directly.
  EXPECT_EQ(writeImportModel(plain), QByteArray("album\n1\n0\n1\nmappings\nalbum.title\t\ncalculated\noptions\n"
                                                "ignorefirstline\t0\ngroupinsert\t1\nFirstLineIsColumnName\t0\n"));
  for (const ImportModel& model : {sampleModel(), plain}) {
    const ModelReading reading = readImportModel(writeImportModel(model));
    // The model is optional and is dereferenced next, so a refused reading has to stop the test
    // here.
    ASSERT_TRUE(reading.model);
    EXPECT_EQ(*reading.model, model);
  }
  // A Tab or a line end inside a value cannot cut its line.
  ImportModel odd = plain;
  // Tab, CR and LF each become one space, so the CR LF pair leaves two spaces between "b" and "c".
  odd.sourceRows = {{q("album.title"), q("a\tb\r\nc")}};
  EXPECT_EQ(readImportModel(writeImportModel(odd)).model->sourceRows[0].option, q("a b  c"));
  // The table's line is one field, read as it is written: up to a Tab.
  const QByteArray tabbed("album\t1a\x1e\xff\n0\n0\n0\nmappings\ncalculated\noptions\n"
                          "ignorefirstline\t1\ngroupinsert\t0\nFirstLineIsColumnName\t0\n");
  const ModelReading reading = readImportModel(tabbed);
  ASSERT_TRUE(reading.model);
  EXPECT_EQ(reading.table, q("album"));
  // What followed the Tab on the table's line is not kept in the model, so writing it and reading
  // it again gives an equal model.
  EXPECT_EQ(readImportModel(writeImportModel(*reading.model)).model, reading.model);
}

TEST(ImportModelText, ReadsLfCrAndCrLfAlikeAndTakesWhatTheLinesHold) {
  const QByteArray lf(kSampleText);
  // All forms come from the same bytes. The list below also takes a UTF-8 byte order mark in
  // front, and a file whose last line has no line end.
  QByteArray cr = lf, crlf = lf;
  cr.replace('\n', '\r');
  crlf.replace("\n", "\r\n");
  for (const QByteArray& bytes : {lf, cr, crlf, QByteArray("\xEF\xBB\xBF") + crlf, lf.chopped(1)}) {
    const ModelReading reading = readImportModel(bytes);
    ASSERT_TRUE(reading.model) << bytes.toStdString();
    EXPECT_EQ(*reading.model, sampleModel());
  }
  // Section words and keys in any case; a line without Tab is all
  // destination; fields past those a line holds are ignored; line 3 is
  // not read.
  const ModelReading loose = readImportModel(
      "Track\n2\nx\n3\nMAPPINGS\ntrack.name\ntrack.albumid\tKey Field\textra\nCalculated\ns\td\to\tmore\nOptions\n"
      "IgnoreFirstLine\t1\tx\nGROUPINSERT\t1\nfirstlineiscolumnname\n");
  ASSERT_TRUE(loose.model);
  // The name keeps the file's capitals; ignoring case is left to the comparison with the window's
  // table.
  EXPECT_EQ(loose.model->table, q("Track"));
  EXPECT_EQ(loose.model->sourceRows,
            (std::vector<ModelSourceRow>{{q("track.name"), q("")}, {q("track.albumid"), q("Key Field")}}));
  EXPECT_EQ(loose.model->calculatedRows, (std::vector<ModelCalculatedRow>{{q("s"), q("d"), q("o")}}));
  EXPECT_TRUE(loose.model->ignoreFirstLine && loose.model->groupInsert);
  // This key stands without a Tab and so without a value, which reads as off and not as a bad
  // format.
  EXPECT_FALSE(loose.model->firstLineIsColumnName);
}

// A file that is no model is refused as such before its first line is
// read as a table name.
TEST(ImportModelText, RefusesEveryMisplacedPartInTheWindowsOrder) {
  // Besides single faults, the cases fix which refusal wins. Nine source rows with a misspelt
  // "mappings" is a wrong format, although nine is also too many for the window; only a
  // well-formed file with 4 rows against 3 gets NotEnoughLines.
  const QString sample = q(kSampleText);
  const auto replaced = [&](const char* from, const char* to) {
    // QString::replace edits in place, so each case works on its own copy and starts from the good
    // text.
    return QString(sample).replace(q(from), q(to)).toUtf8();
  };
  struct Case {
    const char* what;
    QByteArray bytes;
    ModelRefusal refusal;
  };
  // The binary case passes its length, 18, because the zero bytes inside would otherwise end the
  // string early. Where a case changes the source count but has to stay well formed, the total
  // changes too: 4 + 2 = 6, with one more empty row written.
  const std::vector<Case> cases = {
      {"another table", replaced("track\n3", "album\n3"), ModelRefusal::OtherTable},
      {"an empty file", QByteArray(), ModelRefusal::WrongFormat},
      {"a saved search", QByteArray("track\n1\n\ttrack.name\tcontains\ta\n"), ModelRefusal::WrongFormat},
      {"binary bytes", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18), ModelRefusal::WrongFormat},
      {"more source rows than the window has", replaced("\n3\n2\n5\nmappings\n", "\n4\n2\n6\nmappings\n\t\n"),
       ModelRefusal::NotEnoughLines},
      {"too many, before a bad word", replaced("\n3\n2\n5\nmappings", "\n9\n2\n11\nmapping"),
       ModelRefusal::WrongFormat},
      {"a source count that is no number", replaced("\n3\n2\n5\n", "\nthree\n2\n5\n"), ModelRefusal::WrongFormat},
      {"a row count below the source count", replaced("\n3\n2\n5\n", "\n3\n2\n2\n"), ModelRefusal::WrongFormat},
      {"more rows announced than written", replaced("\n3\n2\n5\n", "\n3\n2\n9\n"), ModelRefusal::WrongFormat},
      {"a count past any file", replaced("\n3\n2\n5\n", "\n3\n2\n9999999999999\n"), ModelRefusal::WrongFormat},
      {"mappings", replaced("mappings", "mapping"), ModelRefusal::WrongFormat},
      {"calculated", replaced("calculated", "calculate"), ModelRefusal::WrongFormat},
      {"options", replaced("options", "option"), ModelRefusal::WrongFormat},
      {"ignorefirstline", replaced("ignorefirstline", "ignorefirst"), ModelRefusal::WrongFormat},
      {"groupinsert", replaced("groupinsert", "group"), ModelRefusal::WrongFormat},
      {"FirstLineIsColumnName", replaced("FirstLineIsColumnName\t1\n", ""), ModelRefusal::WrongFormat},
      {"none", sample.toUtf8(), ModelRefusal::None},
  };
  for (const Case& c : cases) {
    const ModelReading reading = readImportModel(c.bytes);
    // The reader sees only bytes; the window's table and its 3 source rows come in here. "TRACK"
    // against the file's "track" shows that case does not matter.
    EXPECT_EQ(refusalFor(reading, q("TRACK"), 3), c.refusal) << c.what;
    // The other two refusals depend on the window and not on the text, so whether a model was read
    // is checked only for these two.
    if (c.refusal == ModelRefusal::WrongFormat || c.refusal == ModelRefusal::None)
      EXPECT_EQ(reading.model.has_value(), c.refusal == ModelRefusal::None) << c.what;
  }
  // The table's name is available from the reading itself, as the window's message about another
  // table needs it.
  EXPECT_EQ(readImportModel(replaced("track\n3", "album\n3")).table, q("album"));
}

TEST(ImportModelText, TheDefaultNameIsOneSafeFileName) {
  EXPECT_EQ(defaultModelFileName(q("album"), q("2024-03-15 103000")), q("[album]Import2024-03-15 103000.import"));
  // A slash kept from the table's name would make the suggestion a path into another directory.
  EXPECT_FALSE(defaultModelFileName(q("../etc/passwd"), q("2024")).contains(QLatin1Char('/')));
}

// ------------------------------------------------------------ the window

class ImportModels : public MappingFixture {
protected:
  // The test for a skip or failure is repeated here because a return in the base SetUp leaves only
  // that function; going on could use an app that was never made.
  void SetUp() override {
    MappingFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    app->AddImportOption(std::make_shared<TableOption>(q("track"), q("Trimmed"), q("TRIM")));
  }
  void TearDown() override {
    if (window) delete window.data();
    MappingFixture::TearDown();
  }

  // A window on the tracks over a file of three columns, or of those.
  WindowImportTabuledText& open(bool showFirstLineButton = false,
                                const QString& file = q("So What\t1\t2\rBlue\t2\t3\r")) {
    // The window is not shown, as these tests call its actions directly. Assigning here does not
    // delete an earlier window, so a test that opens a second one must first delete the one it
    // has.
    window = new WindowImportTabuledText;
    window->Constructor(showFirstLineButton);
    window->mDatabase = db;
    window->mDestinationTable = q("track");
    window->inputFile = importFile(q("tracks.txt"), file);
    window->SearchInputEncodings();
    EXPECT_TRUE(window->InputFileToSourceDB());
    return *window;
  }

  CommonListBox& grid() { return *window->ListMappings(); }

  // Every cell text and tag, the row tags and the check boxes.
  QStringList state() {
    // One flat list, so that two states compare with a single check and a failure prints the
    // difference. A row tag that holds no field is written as "-". Borders and help tags are not
    // part of it.
    QStringList cells;
    for (qint64 row = 0; row < grid().RowCount(); ++row) {
      for (qint64 column = 0; column < 3; ++column)
        cells << grid().Cell(row, column) << grid().CellTag(row, column).toString();
      cells << (taggedField(grid().RowTag(row)) ? taggedField(grid().RowTag(row))->TableFieldName() : q("-"));
    }
    cells << QString::number(window->cbIgnoreFirstLine()->isChecked())
          << QString::number(window->cbGroupInsert()->isChecked());
    return cells;
  }

  // Queues the path of the written file as the dialog's answer before Open asks for it. Each call
  // uses the same file name.
  void load(const QByteArray& bytes) {
    dialogs().fileAnswers.push_back(writeBytes(q("model.import"), bytes));
    window->OpenBtn_Action();
  }

  QPointer<WindowImportTabuledText> window;
};

TEST_P(ImportModels, SavesTheGridTheCheckBoxesAndTheButtonUnderADatedName) {
  // Must be set before Save, which takes the date and time of the suggested name from this clock.
  qrxtest::doubles().clock->current = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
  // Opening with the first-line button is what gives "FirstLineIsColumnName 1" in the saved text;
  // the window opened without it further down saves 0.
  open(true);
  grid().setCell(0, 1, q("track.name"));
  // The cell shows the option's name while its tag holds "TRIM", and the tag is what the file
  // receives. Row 2 has no tag, so there the text itself is saved. Row 1 is left untouched and
  // becomes the lone Tab line.
  grid().setCell(0, 2, q("Trimmed"));
  grid().setCellTag(0, 2, q("TRIM"));
  grid().setCell(2, 1, q("track.recorded"));
  grid().setCell(2, 2, q("Key Field,Create if not Exists"));
  window->PlusBtn_Action();
  grid().setCell(3, 0, q("Étiquette"));
  grid().setCell(3, 1, q("track.albumid"));
  grid().setCell(3, 2, q("Key Field"));
  // A second calculated row, left empty: it is still counted and saved, as a line of two Tabs.
  window->PlusBtn_Action();
  window->cbIgnoreFirstLine()->setChecked(true);
  window->cbGroupInsert()->setChecked(false);
  const QString path = dir.filePath(q("saved.import"));
  dialogs().fileAnswers.push_back(path);
  window->SaveBtn_Action();
  ASSERT_EQ(dialogs().fileKinds, QStringList{q("save")});
  EXPECT_EQ(dialogs().fileRequests[0].suggestedName, q("[track]Import2024-03-15 103000.import"));
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray(kSampleText));
  EXPECT_TRUE(dialogs().messages.empty());

  // Without calculated rows nor the button; a cancelled dialog writes
  // nothing.
  saved.close();
  // open() replaces the pointer without deleting, so the first window is deleted here.
  delete window.data();
  open(false);
  dialogs().fileAnswers.push_back(path);
  window->SaveBtn_Action();
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // The group insert box is read from the window, so the expected text does not depend on its
  // initial state.
  EXPECT_EQ(saved.readAll(), QByteArray("track\n3\n0\n3\nmappings\n\t\n\t\n\t\ncalculated\noptions\n"
                                        "ignorefirstline\t0\ngroupinsert\t") +
                                 (window->cbGroupInsert()->isChecked() ? "1" : "0") + "\nFirstLineIsColumnName\t0\n");
  // No answer is queued this time, so the dialog is cancelled. The third entry in fileKinds shows
  // that it was asked all the same.
  window->SaveBtn_Action();
  EXPECT_EQ(dialogs().fileKinds.size(), 3);
}

TEST_P(ImportModels, AFailedSaveAlertsWithThePathAndKeepsTheEarlierFile) {
  open();
  const QString path = writeBytes(q("earlier.import"), "earlier model");
  dialogs().fileAnswers.push_back(path);
  // Only the save runs inside withTinyFiles; the earlier file was written before it, and the
  // checks read it after.
  qrxtest::withTinyFiles([&] { window->SaveBtn_Action(); });
  QFile earlier(path);
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  // The old bytes must survive whole: a save that emptied the file before writing would fail here.
  EXPECT_EQ(earlier.readAll(), QByteArray("earlier model"));
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, WindowImportTabuledText::kCannotSaveModel() + path);
  // The explanation's wording is left open; only its presence is checked.
  EXPECT_FALSE(dialogs().messages[0].explanation.isEmpty());

  const QString missing = dir.filePath(q("missing.import"));
  dialogs().fileAnswers.push_back(missing);
  window->OpenBtn_Action();
  ASSERT_EQ(dialogs().messages.size(), 2u);
  EXPECT_EQ(dialogs().messages[1].message, WindowImportTabuledText::kCannotReadModel() + missing);
}

TEST_P(ImportModels, LoadsByPositionAppendsCalculatedRowsAndShowsTheSchemasNames) {
  open();
  // Rows 1 to 3 get contents first, to show what a load replaces and what it leaves. The model
  // names two source rows out of the window's three, so row 2 and the Plus row 3 must come through
  // unchanged.
  grid().setCell(1, 1, q("track.milliseconds"));
  grid().setCell(1, 2, q("Trimmed"));
  grid().setCellTag(1, 2, q("TRIM"));
  grid().setCell(2, 1, q("track.unitprice"));
  window->PlusBtn_Action();
  grid().setCell(3, 0, q("kept"));
  load("TRACK\n2\n1\n3\nmappings\nTRACK.NAME\ttrim\n\tKey Field,Create if not Exists\ncalculated\n"
       "=1\ttrack.albumid,track.bonusalbumid\tKey Field\noptions\nignorefirstline\t1\ngroupinsert\t1\n"
       "FirstLineIsColumnName\t1\n");
  // The streamed text is evaluated only when the check fails, so messages[0] is not touched while
  // the list is empty.
  EXPECT_TRUE(dialogs().messages.empty()) << dialogs().messages[0].message.toStdString();
  // Three source rows, one from Plus and one loaded: 5.
  ASSERT_EQ(grid().RowCount(), 5);
  // A registered tag is shown by its option's name; the schema's spelling
  // of the destination replaces the file's.
  EXPECT_EQ(grid().Cell(0, 1), q("track.name"));
  EXPECT_EQ(taggedField(grid().RowTag(0)), field("track.name"));
  EXPECT_EQ(grid().CellHelpTag(0, 1), field("track.name")->FieldStringType(0));
  EXPECT_EQ(grid().Cell(0, 2), q("Trimmed"));
  // "trim" finds the option registered as "TRIM", and the tag keeps the file's spelling.
  EXPECT_EQ(grid().CellTag(0, 2).toString(), q("trim"));
  // An empty destination leaves the row's; an unknown option text replaces
  // a registered one and removes its tag.
  EXPECT_EQ(grid().Cell(1, 1), q("track.milliseconds"));
  EXPECT_EQ(grid().Cell(1, 2), q("Key Field,Create if not Exists"));
  EXPECT_FALSE(grid().CellTag(1, 2).isValid());
  // Rows the model does not name stay as they were.
  EXPECT_EQ(grid().Cell(2, 1), q("track.unitprice"));
  EXPECT_EQ(grid().Cell(3, 0), q("kept"));
  // The calculated row comes after the last row, with the Plus rows' borders.
  EXPECT_EQ(grid().Cell(4, 0), q("=1"));
  // A destination may be a list of fields separated by commas, and it is loaded as one text.
  EXPECT_EQ(grid().Cell(4, 1), q("track.albumid,track.bonusalbumid"));
  EXPECT_EQ(grid().Cell(4, 2), q("Key Field"));
  EXPECT_FALSE(grid().CellTag(4, 2).isValid());
  for (qint64 column = 0; column < 3; ++column) {
    EXPECT_EQ(grid().CellBorderBottom(4, column), GridCodes::BorderThinDotted);
    EXPECT_EQ(grid().CellBorderRight(4, column), GridCodes::BorderThinDotted);
  }
  EXPECT_TRUE(window->cbIgnoreFirstLine()->isChecked());
  EXPECT_TRUE(window->cbGroupInsert()->isChecked());
  // The button's state in the model is not applied.
  EXPECT_TRUE(window->BtnFirstLineIsColumnName()->isHidden());

  // A second load into the same window, with no source rows: its calculated row goes below the one
  // loaded before, 5 + 1 = 6, and "ignorefirstline 0" clears a box the first load had checked.
  load("track\n0\n1\n1\nmappings\ncalculated\nagain\t\t\noptions\nignorefirstline\t0\ngroupinsert\t0\n"
       "FirstLineIsColumnName\t0\n");
  ASSERT_EQ(grid().RowCount(), 6);
  EXPECT_EQ(grid().Cell(5, 0), q("again"));
  EXPECT_EQ(grid().Cell(5, 1), q(""));
  EXPECT_FALSE(window->cbIgnoreFirstLine()->isChecked());
}

TEST_P(ImportModels, ARefusedModelChangesNothing) {
  open();
  // A field, an option with its tag and a checked box are set first, so that a model applied in
  // part before its refusal would show in state().
  grid().setCell(0, 1, q("track.name"));
  grid().setCell(0, 2, q("Trimmed"));
  grid().setCellTag(0, 2, q("TRIM"));
  window->cbIgnoreFirstLine()->setChecked(true);
  const QString good = q(kSampleText);
  const auto broken = [&](const char* from, const char* to) { return QString(good).replace(q(from), q(to)).toUtf8(); };
  using W = WindowImportTabuledText;
  struct Case {
    QByteArray bytes;
    QString message, explanation;
  };
  // Another table and too many rows each bring their own explanation; the remaining cases expect
  // an empty one. The saved search has 3 on its second line, the window's own row count, and is
  // still refused by its format.
  const std::vector<Case> cases = {
      {broken("track\n3", "album\n3"), W::kTheTableDoesNotExist(), W::kThisImportHasBeenMadeForTheTable() + q("album")},
      {QByteArray(), W::kWrongFileFormat(), q("")},
      {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18), W::kWrongFileFormat(), q("")},
      {QByteArray("track\n3\n\ttrack.name\tcontains\ta\n"), W::kWrongFileFormat(), q("")},
      {broken("\n3\n2\n5\nmappings\n", "\n4\n2\n6\nmappings\n\t\n"), W::kWrongFileFormat(),
       W::kNotEnoughtLinesInTheListToUseThatMapping()},
      {broken("mappings", "mapping"), W::kWrongFileFormat(), q("")},
      {broken("\ncalculated", "\ncalculate"), W::kWrongFileFormat(), q("")},
      {broken("options\n", "option\n"), W::kWrongFileFormat(), q("")},
      {broken("ignorefirstline", "ignore"), W::kWrongFileFormat(), q("")},
      {broken("groupinsert", "groupinserts"), W::kWrongFileFormat(), q("")},
      {broken("FirstLineIsColumnName\t1\n", ""), W::kWrongFileFormat(), q("")},
  };
  const QStringList before = state();
  for (const Case& c : cases) {
    // Cleared for each case, so the count of 1 below means exactly one alert for this file.
    dialogs().messages.clear();
    load(c.bytes);
    EXPECT_EQ(state(), before) << c.bytes.toStdString();
    ASSERT_EQ(dialogs().messages.size(), 1u) << c.bytes.toStdString();
    EXPECT_EQ(dialogs().messages[0].message, c.message);
    EXPECT_EQ(dialogs().messages[0].explanation, c.explanation);
  }
  // A window of four columns takes that model.
  delete window.data();
  open(false, q("a\tb\tc\td\r"));
  ASSERT_EQ(window->mNumberOfSourceFields, 4);
  dialogs().messages.clear();
  // The same bytes that were refused with three columns. Being taken with four shows that the row
  // count alone was at fault; 4 source rows and 2 calculated ones make 6.
  load(broken("\n3\n2\n5\nmappings\n", "\n4\n2\n6\nmappings\n\t\n"));
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_EQ(grid().RowCount(), 6);
}

TEST_P(ImportModels, DestinationsTheDatabaseLacksAreLeftEmptyAndNamedOnce) {
  open();
  // Unlike an empty destination in the file, which leaves the row's own, a destination that is not
  // found clears this one.
  grid().setCell(1, 1, q("track.milliseconds"));
  // Three ways to be missing: a column the table lacks, a list where only the second field is
  // unknown, which rejects the whole list, and the password column, which the schema does create
  // but which counts as not found.
  load("track\n3\n1\n4\nmappings\ntrack.gone\tKey Field\ntrack.name,nosuch.name\t\n__users.user_password\t\n"
       "calculated\nx\ttrack.albumid\t\noptions\nignorefirstline\t0\ngroupinsert\t0\nFirstLineIsColumnName\t0\n");
  EXPECT_EQ(grid().Cell(0, 1), q(""));
  // The option of a row is still loaded when its destination is not.
  EXPECT_EQ(grid().Cell(0, 2), q("Key Field"));
  EXPECT_EQ(grid().Cell(1, 1), q(""));
  EXPECT_EQ(grid().Cell(2, 1), q(""));
  EXPECT_EQ(taggedField(grid().RowTag(2)), nullptr);
  EXPECT_EQ(grid().Cell(3, 1), q("track.albumid"));
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, WindowImportTabuledText::kModelDestinationsNotFound());
  // The three are gathered in one message, one to a line, in the file's order and spelling.
  EXPECT_EQ(dialogs().messages[0].explanation, q("track.gone\ntrack.name,nosuch.name\n__users.user_password"));
}

TEST_P(ImportModels, SaveAndOpenDoNothingWithoutATable) {
  open();
  window->mDestinationTable.clear();
  window->SaveBtn_Action();
  window->OpenBtn_Action();
  // No dialog of either kind may have been asked for: both actions must return before the file
  // dialog when the table's name is empty.
  EXPECT_TRUE(dialogs().fileKinds.isEmpty());
}

// Only the window tests run once for each engine; the ImportModelText tests are plain and run a
// single time.
INSTANTIATE_TEST_SUITE_P(Engines, ImportModels, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
