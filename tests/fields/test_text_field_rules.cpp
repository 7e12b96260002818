// The text field's rules as tables: the shown text and the value read back
// per column type, the write of a value into the saved record for new and
// stored records, the bound search query and the dragged-record test.
#include "fields/TextFieldRules.h"

#include "db/QRXDatabase.h"
#include "db/engine/FieldTypes.h"
#include "platform/Services.h"
#include "records/ValueFormats.h"
#include "support/Doubles.h"

#include <gtest/gtest.h>

using namespace TextFieldRules;
using QRXDatabaseModule::dbMySQL;
using QRXDatabaseModule::dbPostgreSQL;
using QRXDatabaseModule::dbSQLite;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

QRXField typed(qint64 type) {
  QRXField field;
  field.FieldType = type;
  return field;
}

}  // namespace

TEST(TextFieldRules, DisplayAndReadBackPerColumnType) {
  struct Row {
    qint64 type;  // FieldTypes::kNone stands for a column the schema does not know
    const char* value;
    const char* format;
    const char* shown;
    bool right;
    const char* readBack;
  };
  const Row rows[] = {
      {FieldTypes::kTimestamp, "2024-03-05 14:30:00", "", "2024-03-05 14:30:00", false, "2024-03-05 14:30:00"},
      {FieldTypes::kTimestamp, "no date", "", "no date", false, "no date"},
      // Amounts show as the lists show them, in the user's locale (en_US
      // here), and read back as the same amount.
      {FieldTypes::kCurrency, "0", "", "0.00", true, "0"},
      {FieldTypes::kCurrency, "", "", "", true, ""},
      {FieldTypes::kCurrency, "12.5", "", "12.50", true, "12.5"},
      {FieldTypes::kCurrency, "-1234.5678", "", "-1,234.5678", true, "-1234.5678"},
      {FieldTypes::kCurrency, "$1,234.50", "", "1,234.50", true, "1234.5"},
      {FieldTypes::kCurrency, "12.5", "0.0", "12.5", true, "12.5"},
      {FieldTypes::kDecimal, "1234.5", "", "1,234.50", true, "1234.5"},
      {FieldTypes::kDecimal, "0.995", "", "0.995", true, "0.995"},
      {FieldTypes::kDecimal, "-0.50", "", "-0.50", true, "-0.5"},
      {FieldTypes::kDecimal, "", "", "", true, ""},
      // No digit of the stored value is hidden: more decimals than an
      // amount holds, or no amount at all, show as stored.
      {FieldTypes::kDecimal, "3.14159", "", "3.14159", true, "3.14159"},
      {FieldTypes::kDecimal, "1e-07", "", "1e-07", true, "1e-07"},
      {FieldTypes::kInteger, "", "#,##0.00", "", false, ""},
      {FieldTypes::kInteger, "42", "", "42", false, "42"},
      {FieldTypes::kDouble, "3.5", "", "3.5", false, "3.5"},
      {FieldTypes::kText, "  o'Brien; \"x\" ", "", "  o'Brien; \"x\" ", false, "  o'Brien; \"x\" "},
      {FieldTypes::kBoolean, "1", "", "1", false, "1"},
      {FieldTypes::kTime, "14:05:09", "", "14:05:09", false, "14:05:09"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    const QRXField field = typed(r.type);
    const Display d = displayText(&field, q(r.value), q(r.format));
    EXPECT_EQ(d.text, q(r.shown));
    EXPECT_EQ(d.rightAligned, r.right);
    // A number column reads the shown text back as if the user had typed
    // it: where its column declares no scale, an amount keeps the
    // framework's four decimals and a decimal every digit typed.
    if (field.IsaNumber() || field.IsaBoolean())
      EXPECT_EQ(typedToSave(field, d.text, q("\x01"), QString()).value, q(r.readBack));
  }
  EXPECT_EQ(displayText(nullptr, q("5,5"), q("0.00")).text, q("5,5"));
  // A decimal value of a column the model reads as a double (PostgreSQL's
  // numeric) is an amount too; a real double is not.
  const QRXField dbl = typed(FieldTypes::kDouble);
  EXPECT_EQ(displayText(&dbl, q("1234.5"), QString(), FieldTypes::kDecimal).text, q("1,234.50"));
  EXPECT_EQ(displayText(&dbl, q("1234.5"), QString(), FieldTypes::kDouble).text, q("1234.5"));
}

// A date shows in a form the user's date format reads back as the same
// day, whatever the locale writes short dates as (the C locale names the
// month: "31 Dec 2024").
TEST(TextFieldRules, ADateShownReadsBackTheSameDateInEveryLocale) {
  const QRXField date = typed(FieldTypes::kDate);
  const QRXField stamp = typed(FieldTypes::kTimestamp);
  const struct {
    QLocale locale;
    const char* shown;
  } locales[] = {
      {QLocale::c(), "31/12/2024"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "12/31/2024"},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), "31/12/2024"},
      {QLocale(QLocale::German, QLocale::Germany), "31.12.2024"},
  };
  const QLocale pinned = qrxtest::doubles().desktop->pinnedLocale;
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale.name().toStdString());
    qrxtest::doubles().desktop->pinnedLocale = l.locale;
    const Display d = displayText(&date, q("2024-12-31"), QString());
    EXPECT_EQ(d.text, q(l.shown));
    // Read back as if typed (the field did not display it).
    const NumberToSave back = typedToSave(date, d.text, q("\x01"), QString());
    EXPECT_EQ(back.outcome, NumberToSave::Outcome::Write);
    EXPECT_EQ(back.value, q("2024-12-31"));
    EXPECT_EQ(typedToSave(stamp, d.text, q("\x01"), QString()).value, q("2024-12-31 00:00:00"));
    // Early days and short years keep their digits.
    const Display early = displayText(&date, q("0987-01-05"), QString());
    EXPECT_EQ(typedToSave(date, early.text, q("\x01"), QString()).value, q("0987-01-05")) << early.text.toStdString();
  }
  qrxtest::doubles().desktop->pinnedLocale = pinned;
}

// A text typed for a date or time column is the date or time it reads as,
// in the column's one form, or refused; an empty text is none; a text left
// as shown is the value given.
TEST(TextFieldRules, DatesAndTimesTypedAreReadWholeOrRefused) {
  const QLocale pinned = qrxtest::doubles().desktop->pinnedLocale;
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::English, QLocale::UnitedKingdom);
  using Outcome = NumberToSave::Outcome;
  const struct {
    qint64 type;
    const char* typed;
    Outcome outcome;
    const char* value;
  } rows[] = {
      {FieldTypes::kDate, "31/12/2024", Outcome::Write, "2024-12-31"},
      {FieldTypes::kDate, " 5/3/24 ", Outcome::Write, "2024-03-05"},
      {FieldTypes::kDate, "2024-02-29", Outcome::Write, "2024-02-29"},
      {FieldTypes::kDate, "29/02/2024 10:30", Outcome::Refuse, ""},  // the time would be lost
      {FieldTypes::kDate, "29/02/2024 00:00", Outcome::Write, "2024-02-29"},
      {FieldTypes::kTimestamp, "29/02/2024 10:30", Outcome::Write, "2024-02-29 10:30:00"},
      {FieldTypes::kTimestamp, "2024-02-29 10:30:05", Outcome::Write, "2024-02-29 10:30:05"},
      {FieldTypes::kDate, "30/02/2024", Outcome::Refuse, ""},
      {FieldTypes::kDate, "31/04/2024", Outcome::Refuse, ""},
      {FieldTypes::kDate, "2023-02-29", Outcome::Refuse, ""},
      {FieldTypes::kDate, "12", Outcome::Refuse, ""},  // no spreadsheet day number
      {FieldTypes::kDate, "tomorrow", Outcome::Refuse, ""},
      {FieldTypes::kTimestamp, "31/04/2024 10:00", Outcome::Refuse, ""},
      {FieldTypes::kDate, "  ", Outcome::Write, ""},
      {FieldTypes::kTime, "7:05", Outcome::Write, "07:05:00"},
      {FieldTypes::kTime, "07:05:09", Outcome::Write, "07:05:09"},
      {FieldTypes::kTime, "23:59:59", Outcome::Write, "23:59:59"},
      {FieldTypes::kTime, "25:99", Outcome::Refuse, ""},
      {FieldTypes::kTime, "24:00", Outcome::Refuse, ""},
      {FieldTypes::kTime, "7", Outcome::Refuse, ""},
      {FieldTypes::kTime, "7:5", Outcome::Refuse, ""},
      {FieldTypes::kTime, "07:05:60", Outcome::Refuse, ""},
      {FieldTypes::kTime, "", Outcome::Write, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.typed) + " type " + std::to_string(r.type));
    const QRXField field = typed(r.type);
    ASSERT_TRUE(takesTypedValue(field));
    const NumberToSave got = typedToSave(field, q(r.typed), q("shown before"), q("2001-01-01"));
    EXPECT_EQ(got.outcome, r.outcome);
    if (r.outcome == Outcome::Write) EXPECT_EQ(got.value, q(r.value));
    // What a save writes: the value, NULL for an empty one, nothing for a refusal.
    DatabaseRecord record;
    saveTyped(record, field, q("col"), got, 4);
    ASSERT_EQ(record.Contains(q("col")), r.outcome == Outcome::Write);
    if (r.outcome != Outcome::Write) continue;
    EXPECT_EQ(record.IsNull(q("col")), qstrlen(r.value) == 0);
    if (qstrlen(r.value) > 0) EXPECT_EQ(record.StringValue(0), q(r.value));
  }
  // Untouched, the value given is written in its column's form, a value no
  // rule reads is left as it is; an empty one is none, and a new record
  // leaves an empty date out.
  const QRXField time = typed(FieldTypes::kTime);
  EXPECT_EQ(typedToSave(time, q("25:99"), q("25:99"), q("25:99")).outcome, Outcome::Keep);
  EXPECT_EQ(typedToSave(time, q("7:05"), q("7:05"), q("7:05")).value, q("07:05:00"));
  EXPECT_EQ(typedToSave(time, q(""), q(""), QString()).value, QString());
  DatabaseRecord fresh;
  saveTyped(fresh, typed(FieldTypes::kDate), q("d"), typedToSave(typed(FieldTypes::kDate), q(""), q("x"), q("")), 0);
  EXPECT_FALSE(fresh.Contains(q("d")));
  qrxtest::doubles().desktop->pinnedLocale = pinned;
}

TEST(TextFieldRules, SaveRulesForNewAndStoredRecords) {
  struct Row {
    qint64 type;
    const char* value;
    qint64 rowID;
    bool written;
    int writtenType;
    const char* stored;  // the record's text of the column
  };
  const Row rows[] = {
      {FieldTypes::kInteger, "", 0, false, 0, ""},
      {FieldTypes::kText, "", 0, false, 0, ""},
      {FieldTypes::kInteger, "", 5, true, FieldTypes::kText, ""},
      {FieldTypes::kDate, "", -1, true, FieldTypes::kText, ""},
      {FieldTypes::kText, "12", 0, true, FieldTypes::kText, "12"},
      {FieldTypes::kNone, "abc", 3, true, FieldTypes::kText, "abc"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.value) + " type " + std::to_string(r.type));
    const QRXField field = typed(r.type);
    DatabaseRecord record;
    saveValue(record, r.type == FieldTypes::kNone ? nullptr : &field, q("col"), q(r.value), r.rowID);
    ASSERT_EQ(record.Contains(q("col")), r.written);
    if (!r.written) continue;
    EXPECT_EQ(record.FieldTypeAt(0), r.writtenType);
    EXPECT_EQ(record.StringValue(0), q(r.stored));
  }
}

// A Boolean typed into a text field is read by the reader of typed values:
// its words for true and false in any letter case, any other text refused
// in words naming the field and the text; an empty text is none.
TEST(TextFieldRules, BooleansTypedAreReadOrRefused) {
  using Outcome = NumberToSave::Outcome;
  QRXField flag = typed(FieldTypes::kBoolean);
  flag.ColumnName = q("Discontinued");
  ASSERT_TRUE(takesTypedValue(flag));
  const struct {
    const char* typed;
    Outcome outcome;
    const char* value;
  } rows[] = {
      {"yes", Outcome::Write, "1"},      {"on", Outcome::Write, "1"},  {"TRUE", Outcome::Write, "1"},
      {"Oui", Outcome::Write, "1"},      {" 1 ", Outcome::Write, "1"}, {"no", Outcome::Write, "0"},
      {"Off", Outcome::Write, "0"},      {"0", Outcome::Write, "0"},   {"", Outcome::Write, ""},
      {"nonsense", Outcome::Refuse, ""}, {"2", Outcome::Refuse, ""},   {"yes!", Outcome::Refuse, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    const NumberToSave got = typedToSave(flag, q(r.typed), q("shown before"), q("0"));
    ASSERT_EQ(got.outcome, r.outcome);
    DatabaseRecord record;
    saveTyped(record, flag, q("col"), got, 4);
    if (r.outcome == Outcome::Refuse) {
      EXPECT_FALSE(record.Contains(q("col")));
      EXPECT_TRUE(got.refusal.message().contains(q("Discontinued"))) << got.refusal.message().toStdString();
      EXPECT_TRUE(got.refusal.message().contains(q(r.typed))) << got.refusal.message().toStdString();
      continue;
    }
    ASSERT_TRUE(record.Contains(q("col")));
    if (qstrlen(r.value) == 0) continue;  // none: the empty text of a stored record
    EXPECT_EQ(record.FieldTypeAt(0), FieldTypes::kBoolean);
    EXPECT_EQ(record.StringValue(0), q(r.value));
  }
  // Left as shown, the stored value stands: the database's own texts.
  EXPECT_EQ(typedToSave(flag, q("t"), q("t"), q("t")).value, q("1"));
  EXPECT_EQ(typedToSave(flag, q("0"), q("0"), q("0")).value, q("0"));
}

TEST(TextFieldRules, SearchQueryBindsTheTypedText) {
  const SearchQuery starts = searchQuery(q("Artist"), q("Name"), q("ArtistId"), QString(), QString(), false, q("o'b"),
                                         dbSQLite);
  EXPECT_EQ(starts.sql, q("select Artist.ArtistId,Artist.Name from Artist where upper(Artist.Name) LIKE ? "
                          "order by Artist.Name limit 100"));
  EXPECT_EQ(starts.parameters, QStringList{q("O'B%")});

  const SearchQuery contains = searchQuery(q("Person"), q("Last"), q("Id"), q("First"), q("First,Nick"), true,
                                           q("a%_'); drop table x;--"), dbPostgreSQL);
  EXPECT_EQ(contains.sql, q("select Person.Id,Person.Last,First from Person where upper(Person.Last) LIKE ? "
                            "or upper(First) LIKE ? or upper(Nick) LIKE ? order by Person.Last limit 100"));
  EXPECT_EQ(contains.parameters, QStringList(3, q("%A%_'); DROP TABLE X;--%")));
  // A backslash matches itself: PostgreSQL and MariaDB escape with it,
  // SQLite does not.
  const QString typed = q("c:\\_");
  EXPECT_EQ(searchQuery(q("A"), q("N"), q("I"), QString(), QString(), true, typed, dbPostgreSQL).parameters,
            QStringList{q("%C:\\\\_%")});
  EXPECT_EQ(searchQuery(q("A"), q("N"), q("I"), QString(), QString(), false, typed, dbMySQL).parameters,
            QStringList{q("C:\\\\_%")});
  EXPECT_EQ(searchQuery(q("A"), q("N"), q("I"), QString(), QString(), true, typed, dbSQLite).parameters,
            QStringList{q("%C:\\_%")});
  EXPECT_EQ(resultCaption({q("Smith"), q("John")}), q("Smith -John"));
  EXPECT_EQ(resultCaption({q("Smith")}), q("Smith"));
}

TEST(TextFieldRules, TheLinkColumnIsTheSideOfTheJoinThatIsNotTheLinkedKey) {
  struct Row {
    const char* join;
    const char* linkedTable;
    const char* linkedKey;
    const char* column;  // "" for none
  };
  const Row rows[] = {
      {"JOIN album USING (artistid)", "Artist", "ArtistId", "artistid"},
      {"JOIN Invoice USING (CustomerId)", "Customer", "CustomerId", "CustomerId"},
      {"JOIN customer ON Employee.EmployeeId=Customer.SupportRepId", "Employee", "EmployeeId", "SupportRepId"},
      {"left join employee on employee.EmployeeId = customer.SupportRepId", "employee", "EmployeeId", "SupportRepId"},
      {"JOIN Employee ON Employee.ReportsTo=Employee.EmployeeId", "Employee", "EmployeeId", "ReportsTo"},
      {"INNER JOIN \"Order Lines\" ON \"Order Lines\".\"Part No\" = \"Spare Parts\".\"Part No\"", "Spare Parts",
       "Part No", "Part No"},
      {"JOIN employee boss ON boss.EmployeeId = Customer.SupportRepId", "employee", "EmployeeId", "SupportRepId"},
      {"JOIN public.album USING (artistid)", "artist", "artistid", "artistid"},
      {"JOIN Track USING (AlbumId)\rJOIN Album USING (ArtistId)", "Artist", "ArtistId", ""},  // two joins
      {"JOIN album USING (artistid, label)", "artist", "artistid", ""},
      {"JOIN customer ON Employee.EmployeeId=Customer.SupportRepId AND Customer.Country='FR'", "Employee", "EmployeeId",
       ""},
      {"JOIN customer ON Employee.City=Customer.City", "Employee", "EmployeeId", ""},
      {"WHERE id = [id]", "artist", "id", ""},
      {"", "artist", "id", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.join);
    EXPECT_EQ(linkColumn(q(r.join), q(r.linkedTable), q(r.linkedKey)), q(r.column));
  }
}

// A linked field reached through other tables: the joins before the page's
// table, the page's column and the column it meets, as written.
TEST(TextFieldRules, TheChainOfALinkThroughOtherTables) {
  const struct Row {
    const char* join;
    const char* pageTable;
    bool chain;
    const char* joins;
    const char* pageColumn;
    const char* otherColumn;
  } rows[] = {
      {"JOIN Album USING (ArtistId)\rJOIN Track USING (AlbumId)", "track", true, "JOIN Album USING (ArtistId)\r",
       "AlbumId", "AlbumId"},
      {"JOIN album al ON al.ArtistId = Artist.ArtistId LEFT JOIN \"Track; list\" t ON t.AlbumId=al.AlbumId",
       "Track; list", true, "JOIN album al ON al.ArtistId = Artist.ArtistId ", "AlbumId", "al.AlbumId"},
      {"JOIN album ON album.ArtistId = artist.ArtistId JOIN track ON album.AlbumId = track.\"Album Id\"", "track", true,
       "JOIN album ON album.ArtistId = artist.ArtistId ", "Album Id", "album.AlbumId"},
      // One JOIN is linkColumn's; a last JOIN of another table, or on more
      // than one equality, names no chain.
      {"JOIN Track USING (AlbumId)", "track", false, "", "", ""},
      {"JOIN Album USING (ArtistId) JOIN Track USING (AlbumId)", "invoice", false, "", "", ""},
      {"JOIN Album USING (ArtistId) JOIN Track ON Track.AlbumId = Album.AlbumId AND Track.GenreId = 1", "track", false,
       "", "", ""},
      {"JOIN Album USING (ArtistId) JOIN Track ON Album.AlbumId = Album.AlbumId", "track", false, "", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.join);
    const std::optional<LinkChain> chain = linkChain(q(r.join), q(r.pageTable));
    ASSERT_EQ(chain.has_value(), r.chain);
    if (!chain) continue;
    EXPECT_EQ(chain->joins, q(r.joins));
    EXPECT_EQ(chain->pageColumn, q(r.pageColumn));
    EXPECT_EQ(chain->otherColumn, q(r.otherColumn));
  }
}

TEST(TextFieldRules, DraggedRecords) {
  const DragItem one{q("artist"), q("1"), q("12")};
  const DragItem two{q("artist"), q("2"), q("13")};
  const DragItem other{q("album"), q("1"), q("5")};
  EXPECT_TRUE(acceptsDrag({one}, q("Artist"), q("JOIN x"), false, false));
  EXPECT_FALSE(acceptsDrag({two}, q("Artist"), q("JOIN x"), false, false));
  EXPECT_FALSE(acceptsDrag({other}, q("Artist"), q("JOIN x"), false, false));
  EXPECT_TRUE(acceptsDrag({two, other}, q("Album"), q("JOIN x"), false, false));  // items examined together
  EXPECT_FALSE(acceptsDrag({one}, q("Artist"), QString(), false, false));
  EXPECT_FALSE(acceptsDrag({one}, q("Artist"), q("JOIN x"), true, false));
  EXPECT_FALSE(acceptsDrag({one}, q("Artist"), q("JOIN x"), false, true));
  EXPECT_EQ(droppedRowID({one, two}), 13);
  EXPECT_EQ(droppedRowID({DragItem{q("artist"), q("1"), QString()}}), -1);
  EXPECT_EQ(droppedRowID({DragItem{q("artist"), q("1"), q("7.9")}}), 7);
}
