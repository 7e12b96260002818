// The import run's field work through the import window: each destination
// of a mapping row converted by its own kind, pieces that name no field
// passed over, calculated rows, option texts, plug-in options, the
// primary-key guard, the rights checked before the run, and values the
// database refuses.
#include "ImportFieldsSupport.h"

#include "import/ImportRun.h"
#include "records/Session.h"

namespace {

using namespace importtest;
using qrximport::MappingRow;

const QString kReport = q("The import went all OK.");

// A plug-in option that answers what its function gives and counts its calls.
class FakeOption : public QRXImportOption {
public:
  FakeOption(QString tag, std::function<QVariant(const QString&)> answer)
      : mTag(std::move(tag)), mAnswer(std::move(answer)) {}
  int calls = 0;

protected:
  QString TagOfOption() override { return mTag; }
  QString DisplayName() override { return mTag; }
  QVariant ExecuteOption(const QString& source) override {
    ++calls;
    return mAnswer(source);
  }

private:
  QString mTag;
  std::function<QVariant(const QString&)> mAnswer;
};

class ImportRunFields : public ImportFieldsFixture {
protected:
  // The report of the run, or an empty text when none was asked.
  QString report() const {
    for (const platform::MessageRequest& m : qrxtest::doubles().dialogs->messages)
      if (isReport(m)) return m.explanation;
    return QString();
  }
  // The report's heading: all OK, or the number of rows skipped.
  QString reportHeading() const {
    for (const platform::MessageRequest& m : qrxtest::doubles().dialogs->messages)
      if (isReport(m)) return m.message;
    return QString();
  }
  // The messages other than the report, as "message|explanation".
  QStringList alerts() const {
    QStringList texts;
    for (const platform::MessageRequest& m : qrxtest::doubles().dialogs->messages)
      if (!isReport(m)) texts << m.message + u'|' + m.explanation;
    return texts;
  }
  // The report's part naming the skipped rows, each line ended by a CR.
  static QString skipped(const QStringList& lines) { return q("\rRecords skipped:\r") + lines.join(u'\r') + u'\r'; }
  static QString counts(qint64 added, qint64 modified, qint64 skipped, qint64 unchanged = 0) {
    return q("[stock item]\r %1  record(s) has been added.\r %2  record(s) has been modified.\r"
             " %4  record(s) found and left as they were.\r"
             " %3  record(s) has been skipped because of an error.\r")
        .arg(added)
        .arg(modified)
        .arg(skipped)
        .arg(unchanged);
  }
  // Users and groups with one user who is no administrator and holds the
  // rights given.
  void loginWithRights(const std::vector<QRXDatabaseModule::QRXGroupRights>& rights) {
    using namespace QRXDatabaseModule;
    ASSERT_EQ(db->StructureInstallUsersAndGroups(false), 0);
    ASSERT_TRUE(scratch.exec(q("insert into __users (user_name,user_password) values ('ann','secret')")));
    db->Refresh(true);
    const RecordSetPtr ann = scratch.query(q("select id_user from __users where user_name='ann'"));
    ASSERT_TRUE(ann && ann->RecordCount() == 1);
    QRXCurrentUserID = ann->IdxField(1).IntegerValue();
    QRXCurrentUserRights = {};
    QRXCurrentGroupRights = rights;
  }
};

TEST_P(ImportRunFields, EachDestinationOfARowTakesItsOwnKind) {
  prepare(
      kStock, 3,
      {{q("12"), q("Y"), q("2024-06-30 10:20:30")}, {q("7,4"), q(" o "), q("2023-12-31")}, {q("xyz"), q("oui"), q("")}},
      {
          // a blank after a comma, a piece naming no field, an empty piece
          {q("stock item.qty, stock item.label; text,nowhere.x,,stock item.ratio,stock item."), {}, {}},
          {q("stock item.flag"), q("Create if not Exists"), {}},
          {q("stock item.stamp"), {}, {}},
          // calculated rows: a zero under the option in other letter
          // case, then with a trailing blank (no option), and a literal
          {q("stock item.big"), q("set to null if zero or empty"), {}},
          {q("stock item.price"), q("Set to NULL if zero or empty "), {}},
          {q("stock item.note"), {}, {}},
      });
  CommonListBox* grid = window->ListMappings();
  grid->setCell(3, 0, q("0"));
  grid->setCell(4, 0, q("0"));
  grid->setCell(5, 0, q("N/A; \"as is\""));
  pressImport();
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  // (The report also lists " stock item" and "nowhere", as the mapping
  // names them.)
  // "7,4" and "xyz" are no whole numbers: their rows are skipped and named,
  // never stored as 7 or 0.
  EXPECT_TRUE(report().startsWith(counts(1, 0, 2))) << report().toStdString();
  EXPECT_TRUE(report().endsWith(
      skipped({q("Line 2, stock item.qty, \"7,4\": The value of \"stock item.qty\" is not a whole number: \"7,4\""),
               q("Line 3, stock item.qty, \"xyz\": The value of \"stock item.qty\" is not a number: \"xyz\"")})))
      << report().toStdString();
  struct Expected {
    const char* column;
    QString values[3];
  };
  const Expected expected[] = {
      {"qty", {q("12"), q("no row"), q("no row")}},
      {"label; text", {q("12"), q("no row"), q("no row")}},
      {"ratio", {q("12"), q("no row"), q("no row")}},
      {"flag", {q("true"), q("no row"), q("no row")}},
      {"stamp", {q("2024-06-30 10:20:30"), q("no row"), q("no row")}},
      {"big", {q("NULL"), q("no row"), q("no row")}},
      {"price", {q("0"), q("no row"), q("no row")}},
      {"note", {q("N/A; \"as is\""), q("no row"), q("no row")}},
  };
  for (const Expected& e : expected)
    for (int row = 0; row < 3; ++row) EXPECT_EQ(stored(4 + row, q(e.column)), e.values[row]) << e.column << " " << row;
}

TEST_P(ImportRunFields, APlugInOptionGivesTheValueOfEveryDestination) {
  auto upper = std::make_shared<FakeOption>(q("Upper"), [](const QString& s) { return QVariant(s.toUpper()); });
  auto length = std::make_shared<FakeOption>(q("length"), [](const QString& s) { return QVariant(qint64(s.size())); });
  auto when = std::make_shared<FakeOption>(
      q("when"), [](const QString&) { return QVariant::fromValue(platform::DateTime(2024, 2, 29, 23, 59, 58)); });
  auto none = std::make_shared<FakeOption>(q("none"), [](const QString&) { return QVariant(); });
  auto three = std::make_shared<FakeOption>(q("3"), [](const QString&) { return QVariant(q("99")); });
  for (const auto& option : {upper, length, when, none, three}) app->AddImportOption(option);

  prepare(kStock, 2, {{q("hello"), q("four")}, {q("a b"), q("")}},
          {
              // an option text and a tag on one row; the tag in other case
              {q("stock item.note,stock item.label; text"), q("Append the data to the end of field after a tabulation"),
               q("UPPER")},
              {q("stock item.qty"), {}, q("length")},
              {q("stock item.stamp"), {}, q("when")},
              {q("stock item.ratio"), {}, q("none")},
              {q("stock item.big"), {}, q("no such option")},
              {q("stock item.price"), {}, {}},
          });
  CommonListBox* grid = window->ListMappings();
  for (qint64 r : {2, 3, 4, 5}) grid->setCell(r, 0, q("4,5"));
  grid->setCellTag(5, 2, QVariant(qint64(3)));  // a numeric tag runs nothing
  pressImport();
  EXPECT_EQ(report(), counts(2, 0, 0));
  EXPECT_EQ(stored(4, q("note")), q("\tHELLO"));
  EXPECT_EQ(stored(4, q("label; text")), q("\tHELLO"));
  EXPECT_EQ(stored(5, q("note")), q("\tA B"));
  EXPECT_EQ(stored(4, q("qty")), q("4"));
  EXPECT_EQ(stored(5, q("qty")), q("0"));  // "" has length 0, and an answer "0" is written
  EXPECT_EQ(stored(4, q("stamp")), q("2024-02-29 23:59:58"));
  EXPECT_EQ(stored(4, q("ratio")), q("NULL"));
  EXPECT_EQ(stored(4, q("big")), q("NULL"));
  EXPECT_EQ(stored(4, q("price")), q("4.5"));
  EXPECT_EQ(upper->calls, 4);  // every destination of every row
  EXPECT_EQ(length->calls, 2);
  EXPECT_EQ(three->calls, 0);
}

// Each value is read in the user's locale by the reader of typed values: a
// text that is no value of its column skips its row, named in the report
// with the reader's reason; the same text reads in a locale whose marks it
// uses; blanks alone are no value.
TEST_P(ImportRunFields, EachValueIsReadInTheUsersLocaleOrItsRowIsNamedSkipped) {
  struct Case {
    QLocale locale;
    const char* column;
    const char* text;
    const char* stored;  // nullptr: the row is skipped
  };
  const QLocale us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany);
  const Case cases[] = {
      {us, "qty", "1.234", nullptr},      {de, "qty", "1.234", "1234"},         {us, "qty", "1,234", "1234"},
      {us, "price", "1.234,56", nullptr}, {de, "price", "1.234,56", "1234.56"}, {us, "price", "12.345", "12.35"},
      {us, "day", "abc", nullptr},        {us, "day", "31/02/2016", nullptr},   {de, "day", "15.03.16", "2016-03-15"},
      {us, "flag", "maybe", nullptr},     {us, "flag", "yes", "true"},          {us, "qty", "   ", "NULL"},
      {us, "opens", "9:05", "09:05:00"},  {de, "opens", "25:99", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.text + " " + c.locale.name().toStdString());
    qrxtest::doubles().desktop->pinnedLocale = c.locale;
    qrxtest::doubles().dialogs->messages.clear();
    ASSERT_TRUE(scratch.exec(q("DELETE FROM \"stock item\" WHERE itemid > 3")));
    prepare(kStock, 2, {{q("50"), q(c.text)}, {q("51"), q("kept")}},
            {{q("stock item.itemid"), {}, {}}, {q("stock item.") + q(c.column), {}, {}}});
    if (std::string(c.column) != "note") {
      // the second row's text is no value of most columns: give it none
      ASSERT_TRUE(window->mSourceDB->SQLExecute(q("UPDATE source SET field2 = '' WHERE field1 = '51'")));
    }
    pressImport();
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
    EXPECT_EQ(stored(51, q("itemid")), q("51"));
    if (c.stored) {
      EXPECT_EQ(reportHeading(), kReport);
      EXPECT_EQ(stored(50, q(c.column)), q(c.stored));
    } else {
      EXPECT_EQ(reportHeading(), q("1") + WindowImportTabuledText::kImportRowsSkipped());
      EXPECT_TRUE(report().contains(q("\rLine 1, stock item.%1, \"%2\": ").arg(q(c.column), q(c.text))))
          << report().toStdString();
      EXPECT_EQ(stored(50, q("itemid")), q("no row"));
    }
  }
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::English, QLocale::UnitedStates);
}

TEST_P(ImportRunFields, TheKeyGuardKeepsOutACreatingRowAndNamesItSkipped) {
  prepare(kStock, 2, {{q("0"), q("a")}, {q("abc"), q("b")}, {q("100"), q("c")}, {q("12abc"), q("d")}},
          {{q("stock item.itemid"), {}, {}}, {q("stock item.note"), {}, {}}});
  pressImport();
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  EXPECT_EQ(reportHeading(), q("3") + WindowImportTabuledText::kImportRowsSkipped());
  // "12abc" is no number: skipped and named, never the key 12.
  EXPECT_TRUE(report().startsWith(counts(1, 0, 3) +
                                  skipped({q("Line 1, stock item.itemid, \"0\": a primary key is a number other "
                                             "than 0."),
                                           q("Line 2, stock item.itemid, \"abc\": a primary key is a number "
                                             "other than 0."),
                                           q("Line 4, stock item.itemid, \"12abc\": ")})
                                      .chopped(1)))
      << report().toStdString();
  EXPECT_EQ(scratch.count(q("\"stock item\"")), 4);
  EXPECT_EQ(stored(100, q("note")), q("c"));
  EXPECT_EQ(stored(12, q("itemid")), q("no row"));
  EXPECT_EQ(scratch.count(q("\"stock item\""), q("note IN ('a','b','d')")), 0);
}

TEST_P(ImportRunFields, AFoundRecordIsUpdatedWithoutItsRefusedKey) {
  WindowImportTabuledText& w = prepare(kStock, 0, {},
                                       {{q("stock item.itemid"), {}, {}}, {q("stock item.note"), {}, {}}}, false);
  w.ListMappings()->setCell(0, 0, q("0.0"));
  w.ListMappings()->setCell(1, 0, q("kept"));
  w.tablesInvolved = {kStock};
  w.tablesStats.insert(kStock, qrximport::zeroStatistics());
  ImportRun run(w);
  run.linkedOutcomes = {ImportRun::LinkedOutcome::None};
  run.prepareFields();
  run.modifyDestinationRecord = true;
  run.destinationRS = db->SQLSelect(q("select * from \"stock item\" where itemid = 1"));
  ASSERT_TRUE(run.destinationRS && run.destinationRS->Edit());
  run.fieldWork();
  EXPECT_TRUE(run.badPrimaryKey);
  EXPECT_TRUE(run.writeRow());
  EXPECT_EQ(stored(1, q("note")), q("kept"));
  EXPECT_EQ(scratch.count(q("\"stock item\"")), 3);
  EXPECT_EQ(w.tablesStats.value(kStock), q("0,1,0,0,0"));
  EXPECT_EQ(alerts(), QStringList{q("Bad value for primary key:|0.0")});
}

TEST_P(ImportRunFields, ADestinationTheUserMayNotWriteIsRefusedBeforeAnythingIsSent) {
  using QRXDatabaseModule::QRXGroupRights;
  loginWithRights({{kStock, q("*"), true, true, true, true, true}, {kStock, q("qty"), true, true, true, false, true}});
  WindowImportTabuledText& w = prepare(kStock, 2, lines(2),
                                       {{q("stock item.note"), {}, {}}, {q("stock item.qty"), {}, {}}});
  pressImport();
  EXPECT_EQ(alerts(), QStringList{q("You may not write into the field stock item.qty|")});
  EXPECT_TRUE(report().isEmpty());
  EXPECT_FALSE(windowClosed());
  EXPECT_EQ(scratch.count(q("\"stock item\"")), 3);
  // An administrator writes every field, but no one a password column.
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = true;
  EXPECT_TRUE(w.VerifyMappings());
  w.ListMappings()->setCell(1, 1, q("stock item.qty,__users.user_password"));
  EXPECT_FALSE(w.VerifyMappings());
  EXPECT_EQ(alerts().back(), q("You may not write into the field __users.user_password|"));
}

// A value in the hex form of a binary column whose digits are not hex is
// never stored as the bytes of its text: its row writes nothing, found or
// new, and is skipped and named in the report; the other rows import, a
// text without the form as its own bytes. A plug-in option's answer is held
// to the same rule.
TEST_P(ImportRunFields, AnInvalidHexValueRefusesItsRowAndCountsIt) {
  const auto cover = [this](int id) {
    const RecordSetPtr rs = scratch.query(q("select cover, title from album where albumid = %1").arg(id));
    if (!rs || rs->IsEOF()) return QByteArray("no row");
    return rs->IdxField(1).IsNull() ? QByteArray("NULL") : rs->IdxField(1).NativeValue();
  };
  const auto albumCounts = [](qint64 added, qint64 modified, qint64 skipped, qint64 unchanged = 0) {
    return q("[album]\r %1  record(s) has been added.\r %2  record(s) has been modified.\r"
             " %4  record(s) found and left as they were.\r"
             " %3  record(s) has been skipped because of an error.\r")
        .arg(added)
        .arg(modified)
        .arg(skipped)
        .arg(unchanged);
  };
  prepare(q("album"), 3,
          {{q("10"), q("hex"), q("\\x0aFF")},
           {q("11"), q("letters"), q("\\xZZ")},
           {q("12"), q("odd digits"), q("\\X0")},
           {q("13"), q("plain"), q("plain bytes")},
           {q("1"), q("found, refused"), q("\\x0g")},
           {q("2"), q("found, written"), q("\\x01")}},
          {{q("album.albumid"), q("Key Field"), {}}, {q("album.title"), {}, {}}, {q("album.cover"), {}, {}}});
  pressImport();
  const QString notHex = q(": not bytes in the hex form: \\x must be followed by pairs of hex digits.");
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  EXPECT_EQ(report(), albumCounts(2, 1, 3) + skipped({q("Line 2, album.cover, \"\\xZZ\"") + notHex,
                                                      q("Line 3, album.cover, \"\\X0\"") + notHex,
                                                      q("Line 5, album.cover, \"\\x0g\"") + notHex}));
  EXPECT_EQ(cover(10), QByteArray("\x0a\xff"));
  EXPECT_EQ(cover(13), QByteArray("plain bytes"));
  EXPECT_EQ(cover(1), QByteArray("NULL"));
  EXPECT_EQ(cover(2), QByteArray("\x01"));
  EXPECT_EQ(scratch.count(q("album"), q("albumid IN (11, 12)")), 0);
  EXPECT_EQ(scratch.count(q("album"), q("title = 'found, refused'")), 0);

  // An option whose answer is no hex refuses its row likewise.
  qrxtest::doubles().dialogs->messages.clear();
  auto broken = std::make_shared<FakeOption>(
      q("broken"), [](const QString& text) { return QVariant(text == q("21") ? q("\\xQ1") : q("\\x02")); });
  app->AddImportOption(broken);
  prepare(q("album"), 2, {{q("20"), q("20")}, {q("21"), q("21")}},
          {{q("album.albumid"), {}, {}}, {q("album.title,album.cover"), {}, q("broken")}});
  pressImport();
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  EXPECT_EQ(report(), albumCounts(1, 0, 1) + skipped({q("Line 2, album.cover, \"\\xQ1\"") + notHex}));
  EXPECT_EQ(cover(20), QByteArray("\x02"));
  EXPECT_EQ(cover(21), QByteArray("no row"));
}

// A value the database refuses skips its row, named in the report with the
// database's reason; the other rows import.
TEST_P(ImportRunFields, AValueTheDatabaseRefusesSkipsItsRowNamedWithTheReason) {
  struct Case {
    std::vector<QStringList> rows;
    MappingRow mapping;
    qint64 line;
    const char* reason;  // a piece of the database's reason
    qint64 added;
  };
  std::vector<Case> cases = {
      // a duplicate for the unique label
      {{{q("x")}, {q("x")}}, {q("stock item.label; text"), {}, {}}, 2, "label; text", 1},
  };
  if (isPostgres()) {
    cases.push_back({{{q("far too long for twelve")}}, {q("stock item.label; text"), {}, {}}, 1, "22001", 0});
    cases.push_back({{{q("5 units")}},
                     {q("stock item.qty"), q("Append the data to the end of field after a tabulation"), {}},
                     1,
                     "22P02",
                     0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapping.destination.toStdString());
    qrxtest::doubles().dialogs->messages.clear();
    ASSERT_TRUE(scratch.exec(q("DELETE FROM \"stock item\" WHERE itemid > 3")));
    prepare(kStock, 1, c.rows, {c.mapping});
    pressImport();
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
    EXPECT_EQ(reportHeading(), q("1") + WindowImportTabuledText::kImportRowsSkipped());
    const QStringList lines = report().split(u'\r');
    ASSERT_GE(lines.size(), 8);
    EXPECT_TRUE(lines[7].startsWith(q("Line %1: ").arg(c.line)) && lines[7].contains(q(c.reason)))
        << lines[7].toStdString();
    EXPECT_EQ(scratch.count(q("\"stock item\"")), 3 + c.added);
    EXPECT_TRUE(windowClosed());
    EXPECT_FALSE(db->mDatabase->InTransaction());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportRunFields, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
