// Numbers typed into a page's bound text fields, on an SQLite file and a
// PostgreSQL database: a text that is not wholly a number of its column's
// kind stops the save before anything is written (one alert naming the
// field's label and the text, the field focused, the window open, a user
// log line), a typed number is read in the user's locale, and a field the
// user did not touch writes back exactly what it was given, whatever the
// locale reads in its display.
#include "WindowsTestSupport.h"

#include "fields/CCQRXTextField.h"
#include "fields/QRXTextField.h"
#include "support/Doubles.h"

#include <QLabel>
#include <QTest>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

QString trackTable(bool postgres) {
  return postgres ? q(R"(
CREATE TABLE album (AlbumId serial PRIMARY KEY, Title varchar(160) NOT NULL);
INSERT INTO album (Title) VALUES ('Let There Be Rock');
CREATE TABLE track (
  TrackId serial PRIMARY KEY,
  Name varchar(200) NOT NULL,
  AlbumId int4 REFERENCES album (AlbumId),
  Milliseconds int4 NOT NULL DEFAULT 0,
  UnitPrice money,
  Rating float8,
  _modificationdate timestamptz
);
INSERT INTO track (Name, Milliseconds, UnitPrice, Rating, _modificationdate)
  VALUES ('For Those About To Rock', 343719, 0.99, 1.125, '2024-01-02 03:04:05+00');
INSERT INTO track (Name, Milliseconds, UnitPrice, Rating) VALUES ('Free', 0, 0, 0.5);
)")
                  : q(R"(
CREATE TABLE album (AlbumId INTEGER PRIMARY KEY AUTOINCREMENT, Title NVARCHAR(160) NOT NULL);
INSERT INTO album (Title) VALUES ('Let There Be Rock');
CREATE TABLE track (
  TrackId INTEGER PRIMARY KEY AUTOINCREMENT,
  Name NVARCHAR(200) NOT NULL,
  AlbumId INTEGER REFERENCES album (AlbumId),
  Milliseconds INTEGER NOT NULL DEFAULT 0,
  UnitPrice CURRENCY,
  Rating DOUBLE,
  _modificationdate DATETIME
);
INSERT INTO track (Name, Milliseconds, UnitPrice, Rating, _modificationdate)
  VALUES ('For Those About To Rock', 343719, 1.2345, 1.125, '2024-01-02 03:04:05');
INSERT INTO track (Name, Milliseconds, UnitPrice, Rating) VALUES ('Free', 0, 0, 0.5);
)");
}

// A field with its label on its left, as the designed pages place them.
QRXTextField* labelled(TestPage& p, int row, const char* label, const char* column) {
  auto* caption = new QLabel(q(label), p.area);
  caption->setGeometry(20, 20 + 32 * row, 100, 20);
  auto* field = new QRXTextField(p.area);
  field->setObjectName(q("QRXTFtrack_") + q(column));
  field->SetTableName(q("track"));
  field->SetFieldName(q(column));
  field->setGeometry(132, 19 + 32 * row, 100, 22);
  return at(row + 1, field);
}

class TrackPage : public TestPage {
public:
  TrackPage(const QRXDatabasePtr& database, qint64 rowID)
      : TestPage(database, q("track"), rowID, [](TestPage& p) {
          labelled(p, 0, "Name", "Name");
          labelled(p, 1, "Milliseconds", "Milliseconds");
          labelled(p, 2, "Unit Price:", "UnitPrice");
          labelled(p, 3, "Rating", "Rating");
          labelled(p, 4, "Album Id", "AlbumId");
        }) {}
  QRXTextField* field(const char* column) const { return findChild<QRXTextField*>(q("QRXTFtrack_") + q(column)); }
};

class PageTypedNumbers : public PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(scratch.exec(trackTable(isPostgres())));
    db->Refresh(true);
    ASSERT_NE(db->GetTable(q("track")), nullptr);
  }

  std::unique_ptr<TrackPage> page(qint64 rowID) {
    std::unique_ptr<TrackPage> p(QRXPageWindow::make<TrackPage>(db, rowID));
    p->BeforeEditing();
    p->show();
    return p;
  }
  // Name, milliseconds, price and rating as numbers, and the stamp.
  QStringList stored(qint64 id) {
    RecordSetPtr row = scratch.query(q("select Name, Milliseconds, ") +
                                     (isPostgres() ? q("UnitPrice::numeric") : q("UnitPrice")) +
                                     q(", Rating, _modificationdate from track where TrackId=") + QString::number(id));
    if (!row || row->IsEOF()) return {};
    QStringList cells;
    for (int i = 1; i <= 5; ++i) cells << (row->IdxField(i).IsNull() ? q("NULL") : row->IdxField(i).StringValue());
    return cells;
  }
  static void type(QRXTextField* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
      QTest::keyClick(field, Qt::Key_Delete);
    else
      QTest::keyClicks(field, text);
  }
};

TEST_P(PageTypedNumbers, ATextThatIsNoNumberStopsTheSaveBeforeAnyWrite) {
  startTracedSession();
  const struct {
    const char* column;
    const char* typed;
    const char* alert;  // [1]: the field, named by its label or its column
  } cases[] = {
      {"UnitPrice", "abc", "The value of \"[1]\" is not an amount: \"abc\""},
      {"Milliseconds", "12x", "The value of \"[1]\" is not a number: \"12x\""},
      {"Milliseconds", "12.5", "The value of \"[1]\" is not a whole number: \"12.5\""},
      {"Rating", "1.2.3", "The value of \"[1]\" is not a number: \"1.2.3\""},
  };
  const auto label = [](const char* column) {
    return QString::fromLatin1(column).replace(q("UnitPrice"), q("Unit Price"));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " <- " + c.typed);
    qrxtest::doubles().dialogs->messages.clear();
    const QStringList before = stored(1);
    auto p = page(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
    type(p->field("Name"), q("Changed"));
    type(p->field(c.column), q(c.typed));
    p->field("Name")->setFocus();
    const qsizetype logged = userLog().size();

    p->okAndClose();

    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(alerts(),
              QStringList{q(c.alert).replace(q("[1]"), label(c.column)) + u'\n' + QRXPageWindow::kRecordNotSaved()});
    EXPECT_EQ(QApplication::focusWidget(), p->field(c.column));
    EXPECT_EQ(p->field(c.column)->text(), q(c.typed));
    EXPECT_EQ(stored(1), before);
    EXPECT_TRUE(p->ContentsChanged());
    EXPECT_EQ(userLog().mid(logged),
              QStringList{q("track 1 Record not saved: ") + q(c.alert).replace(q("[1]"), q(c.column))});
    // Mended, the same window saves.
    type(p->field(c.column), q("7"));
    EXPECT_TRUE(p->SaveChanges(QString(), QString()));
    EXPECT_EQ(stored(1).value(0), q("Changed"));
    p->ReleaseRecordLock();
  }
}

// A number beyond its column's integer type: on PostgreSQL (int4) one
// alert naming the field and its range, nothing sent, the window open; a
// foreign key so typed named by its link, as the engine's refusal of a key
// no record has is, the range below. SQLite stores any integer as typed.
TEST_P(PageTypedNumbers, ANumberBeyondItsColumnIsRefusedWithItsRange) {
  startTracedSession();
  const struct {
    const char* column;
    const char* alert;  // on PostgreSQL
  } cases[] = {
      {"Milliseconds",
       "The value of \"Milliseconds\" is beyond the numbers the field holds (-2147483648 to 2147483647): "
       "\"2147483648\"\n"},
      {"AlbumId",
       "No record of \"album\" has the key 2147483648\nThe value of \"Album Id\" is beyond the numbers the field "
       "holds (-2147483648 to 2147483647): \"2147483648\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    qrxtest::doubles().dialogs->messages.clear();
    const QStringList before = stored(1);
    const qsizetype logged = userLog().size();
    auto p = page(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
    type(p->field(c.column), q("2147483648"));
    p->field("Name")->setFocus();

    p->okAndClose();

    if (!isPostgres()) {
      // The number is stored as typed (the key is the engine's to refuse,
      // where its foreign keys are on).
      if (q(c.column) != q("Milliseconds")) continue;
      EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
      RecordSetPtr row = scratch.query(q("select ") + q(c.column) + q(" from track where TrackId=1"));
      ASSERT_TRUE(row && !row->IsEOF());
      EXPECT_EQ(row->IdxField(1).StringValue(), q("2147483648"));
      continue;
    }
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(alerts(), QStringList{q(c.alert) + QRXPageWindow::kRecordNotSaved()});
    EXPECT_EQ(QApplication::focusWidget(), p->field(c.column));
    EXPECT_EQ(stored(1), before);
    // Nothing was sent: no refusal of the engine reached the user log.
    for (const QString& line : userLog().mid(logged)) EXPECT_FALSE(line.contains(q("22003"))) << line.toStdString();
    p->ReleaseRecordLock();
  }
}

TEST_P(PageTypedNumbers, ANewRecordWithATypoIsNotInserted) {
  auto p = page(0);
  type(p->field("Name"), q("New"));
  type(p->field("UnitPrice"), q("12,5x"));
  EXPECT_FALSE(p->SaveChanges(QString(), QString()));
  EXPECT_EQ(alerts().size(), 1);
  EXPECT_EQ(scratch.count(q("track")), 2);
  EXPECT_EQ(p->mRowID, 0);
}

// Typed numbers are read in the user's locale, its group separator
// included; an empty text is written as none.
TEST_P(PageTypedNumbers, TypedNumbersAreReadInTheUsersLocale) {
  const struct {
    QLocale locale;
    const char* milliseconds;
    const char* price;
    const char* rating;
    QStringList stored;  // milliseconds, price, rating
  } cases[] = {
      {QLocale(QLocale::German, QLocale::Germany), "1.000", "1.234,5", "0,25", {q("1000"), q("1234.5"), q("0.25")}},
      {QLocale(QLocale::English, QLocale::UnitedStates), "2,000", "2,50", "1e-3", {q("2000"), q("2.5"), q("0.001")}},
      {QLocale(QLocale::French, QLocale::France), "3 000", " 4,75 ", "", {q("3000"), q("4.75"), q("NULL")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    qrxtest::doubles().desktop->pinnedLocale = c.locale;
    auto p = page(1);
    type(p->field("Milliseconds"), q(c.milliseconds));
    type(p->field("UnitPrice"), q(c.price));
    type(p->field("Rating"), q(c.rating));
    ASSERT_TRUE(p->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
    QStringList numbers = stored(1).mid(1, 3);
    // The engines write an amount with its decimals.
    numbers[1] = QString::number(numbers[1].toDouble());
    if (numbers[2] != q("NULL")) numbers[2] = QString::number(numbers[2].toDouble());
    EXPECT_EQ(numbers, c.stored);
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

// The displays are "1,23" for an amount of 1.2345, nothing for an amount
// of 0 and "1.125" for a rating; read in a locale that groups with ".",
// or as the shown text, they would change the row. Untouched, they never
// refuse and never change.
TEST_P(PageTypedNumbers, FieldsTheUserDidNotTouchKeepTheirValues) {
  for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
                                QLocale(QLocale::English, QLocale::UnitedStates)}) {
    SCOPED_TRACE(locale.name().toStdString());
    qrxtest::doubles().desktop->pinnedLocale = locale;
    for (qint64 id : {1, 2}) {
      const QStringList before = stored(id);
      auto p = page(id);
      type(p->field("Name"), before.value(0) + q("!"));
      ASSERT_TRUE(p->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
      const QStringList after = stored(id);
      EXPECT_EQ(after.mid(1, 3), before.mid(1, 3));
      EXPECT_EQ(after.value(0), before.value(0) + q("!"));
    }
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, PageTypedNumbers, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
