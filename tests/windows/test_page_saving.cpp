// Storing a page's record on an SQLite file and a PostgreSQL database, rows
// read back from a second connection: the control pass, the update with its
// system columns, the insert paths, refused writes rolled back, the early
// insert and its deletion on cancel, a read-only page writing nothing, and
// a database file that cannot be written or a server that lets the session
// only read refusing every save in words.
#include "WindowsTestSupport.h"

#include "db/QRXTable.h"
#include "records/Session.h"
#include "support/ImmutableFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// A page whose save events are recorded; beforeSave may change the record.
class SavingPage : public TestPage {
public:
  using TestPage::TestPage;
  std::function<void(DatabaseRecord&)> beforeSave;
  std::vector<qint64> afterSave;

protected:
  void Hook_WindowSaveChanges(DatabaseRecord& record) override {
    calls() << q("page.WindowSaveChanges");
    if (beforeSave) beforeSave(record);
  }
  void Hook_WindowAfterSaveChanges(qint64 rowID) override { afterSave.push_back(rowID); }
};

class PageSaving : public PageTest {
protected:
  std::unique_ptr<SavingPage> customerPage(qint64 rowID, bool forceRowID = false, const TestPage::Build& more = {}) {
    return std::unique_ptr<SavingPage>(QRXPageWindow::make<SavingPage>(db, q("customer"), rowID, [&](TestPage& p) {
      if (more) more(p);
      p.forceRowID = forceRowID;
      at(1, new TestField(p.area, q("key"), q("customer"), q("CustomerId")));
      at(2, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
      at(3, new TestField(p.area, q("last"), q("customer"), q("LastName")));
      // Shows the representative's name through a join: writes nothing.
      at(4, new TestField(p.area, q("rep"), q("customer"), q("Company"),
                          q("left join employee on employee.EmployeeId = customer.SupportRepId")));
    }));
  }
  static QLineEdit* field(QWidget* page, const char* name) { return page->findChild<QLineEdit*>(q(name)); }

  // The customer row as a second connection reads it.
  QStringList customer(qint64 id) {
    RecordSetPtr rows = scratch.query(
        q("select FirstName, LastName, Company, _modificationdate, __last_user_id from customer where CustomerId=") +
        QString::number(id));
    if (!rows || rows->IsEOF()) return {};
    QStringList values;
    for (int i = 1; i <= 5; ++i) values << rows->IdxField(i).StringValue();
    return values;
  }
};

TEST_P(PageSaving, AnUpdateWritesTheOwnColumnsAndStampsTheRowInOneCommit) {
  QRXDatabaseModule::QRXCurrentUserID = 5;
  auto page = customerPage(1);
  page->BeforeEditing();
  field(page.get(), "first")->setText(q("Luísa; 'x'"));
  field(page.get(), "key")->setText(q("99"));    // a stored row keeps its key
  field(page.get(), "rep")->setText(q("Acme"));  // a joined value is not the row's
  page->SetContentsChanged(true);

  ASSERT_TRUE(page->SaveChanges(QString(), QString()));

  const QStringList row = customer(1);
  ASSERT_EQ(row.size(), 5);
  EXPECT_EQ(row[0], q("Luísa; 'x'"));
  EXPECT_EQ(row[1], q("O'Hara"));
  EXPECT_EQ(row[2], q("Embraer"));
  EXPECT_FALSE(row[3].startsWith(q("2024-02-03"))) << row[3].toStdString();
  EXPECT_EQ(row[4], q("5"));
  EXPECT_EQ(scratch.count(q("customer"), q("CustomerId=99")), 0);
  EXPECT_EQ(page->mRowID, 1);
  EXPECT_FALSE(page->ContentsChanged());
  EXPECT_EQ(page->afterSave, std::vector<qint64>{1});
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

TEST_P(PageSaving, ARefusedUpdateIsRolledBackAlertedAndLeavesThePageChanged) {
  auto page = customerPage(2);
  page->BeforeEditing();
  field(page.get(), "last")->setText(q("Changed"));
  page->SetContentsChanged(true);
  page->beforeSave = [](DatabaseRecord& record) { record.NullColumn(q("FirstName")); };

  EXPECT_FALSE(page->SaveChanges(QString(), QString()));

  EXPECT_EQ(customer(2).value(1), q("Kohler"));
  ASSERT_FALSE(alerts().isEmpty());
  // The refusal names the field that must have a value.
  EXPECT_TRUE(alerts().last().startsWith(q("FirstName must have a value\n"))) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(page->ContentsChanged());
  EXPECT_TRUE(page->afterSave.empty());
  // The connection is usable again: no transaction was left open.
  page->beforeSave = nullptr;
  EXPECT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(customer(2).value(1), q("Changed"));
}

// A required text emptied on the page is refused by its field, nothing
// written; an emptied text that may be NULL is NULL. A new record leaves a
// required text with a default, left empty, to the default.
TEST_P(PageSaving, AnEmptiedRequiredTextIsRefusedAndANewRecordTakesTheDefault) {
  auto page = customerPage(2);
  page->BeforeEditing();
  field(page.get(), "first")->setText(QString());
  field(page.get(), "last")->setText(QString());
  page->SetContentsChanged(true);
  EXPECT_FALSE(page->SaveChanges(QString(), QString()));
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(q("FirstName must have a value\n"))) << alerts()[0].toStdString();
  EXPECT_EQ(customer(2).mid(0, 2), (QStringList{q("Leonie"), q("Kohler")}));
  EXPECT_TRUE(page->ContentsChanged());
  field(page.get(), "first")->setText(q("Léonie"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  RecordSetPtr last = scratch.query(q("select LastName from customer where CustomerId=2"));
  ASSERT_TRUE(last && last->RecordCount() == 1);
  EXPECT_TRUE(last->IdxField(1).IsNull()) << last->IdxField(1).StringValue().toStdString();

  ASSERT_TRUE(scratch.exec(isPostgres() ? q("CREATE TABLE tag (TagId serial PRIMARY KEY, Name varchar NOT NULL, "
                                            "\"Shelf Code\" varchar NOT NULL DEFAULT 'unsorted')")
                                        : q("CREATE TABLE tag (TagId INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT "
                                            "NULL, \"Shelf Code\" TEXT NOT NULL DEFAULT 'unsorted')")));
  db->Refresh(true);
  auto tag = std::unique_ptr<SavingPage>(QRXPageWindow::make<SavingPage>(db, q("tag"), 0, [](TestPage& p) {
    at(1, new TestField(p.area, q("name"), q("tag"), q("Name")));
    at(2, new TestField(p.area, q("shelf"), q("tag"), q("Shelf Code")));
  }));
  tag->BeforeEditing();
  field(tag.get(), "name")->setText(q("Bebop"));
  ASSERT_TRUE(tag->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  RecordSetPtr stored = scratch.query(q("select \"Shelf Code\" from tag where TagId=") + QString::number(tag->mRowID));
  ASSERT_TRUE(stored && stored->RecordCount() == 1);
  EXPECT_EQ(stored->IdxField(1).StringValue(), q("unsorted"));
  // Emptied once stored, it is refused like any required text.
  field(tag.get(), "shelf")->setText(QString());
  tag->SetContentsChanged(true);
  EXPECT_FALSE(tag->SaveChanges(QString(), QString()));
  EXPECT_TRUE(alerts().last().startsWith(q("Shelf Code must have a value\n"))) << alerts().last().toStdString();
}

TEST_P(PageSaving, AnInsertStoresTheRecordAndShowsItsKey) {
  auto page = customerPage(0);
  page->BeforeEditing();
  auto* ret = new TestField(nullptr, q("return"), q("invoice"), q("CustomerId"));
  std::unique_ptr<TestField> owner(ret);
  page->setReturnRowIDControl(ret);
  field(page.get(), "first")->setText(q("Ana"));
  field(page.get(), "last")->setText(q("D'Souza"));

  ASSERT_TRUE(page->SaveChanges(QString(), QString()));

  ASSERT_GT(page->mRowID, 3);
  EXPECT_EQ(customer(page->mRowID).mid(0, 2), (QStringList{q("Ana"), q("D'Souza")}));
  EXPECT_EQ(field(page.get(), "key")->text(), QString::number(page->mRowID));
  EXPECT_EQ(ret->text(), QString::number(page->mRowID));
  EXPECT_EQ(page->afterSave, std::vector<qint64>{page->mRowID});
  // Titled with the key it now has, as it will be once loaded.
  EXPECT_TRUE(page->windowTitle().endsWith(q(" (%1)").arg(page->mRowID))) << page->windowTitle().toStdString();
  // The next save updates the same row.
  field(page.get(), "first")->setText(q("Anna"));
  const qint64 id = page->mRowID;
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(page->mRowID, id);
  EXPECT_EQ(customer(id).value(0), q("Anna"));
  EXPECT_EQ(scratch.count(q("customer")), 4);
}

// A text longer than its column holds: the server's refusal names the
// field and its length; SQLite keeps any length, and stores it.
TEST_P(PageSaving, AValueTooLongForItsColumnIsRefusedNamingTheFieldAndItsLength) {
  auto page = customerPage(2);
  page->BeforeEditing();
  const QString typed = q("Kohler-Schwarzenberg-Wittgenstein");  // LastName holds 20
  field(page.get(), "last")->setText(typed);
  page->SetContentsChanged(true);

  const bool saved = page->SaveChanges(QString(), QString());

  if (GetParam() == Engine::SQLite) {
    EXPECT_TRUE(saved);
    EXPECT_EQ(customer(2).value(1), typed);
    return;
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(customer(2).value(1), q("Kohler"));
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts().first().startsWith(q("The value of \"LastName\" is longer than the field holds (20 "
                                            "characters)\n")))
      << alerts().first().toStdString();
  EXPECT_EQ(field(page.get(), "last")->text(), typed);
  EXPECT_TRUE(page->ContentsChanged());
}

TEST_P(PageSaving, ATypedKeyOfANewRecordIsStored) {
  auto page = customerPage(0);
  page->BeforeEditing();
  field(page.get(), "key")->setText(q("77"));
  field(page.get(), "first")->setText(q("Typed"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(page->mRowID, 77);
  EXPECT_EQ(customer(77).value(0), q("Typed"));
}

TEST_P(PageSaving, ARefusedInsertLeavesNoRowAndANewRecordAgain) {
  auto page = customerPage(0);
  page->BeforeEditing();
  field(page.get(), "first")->setText(q("Ana"));
  page->beforeSave = [](DatabaseRecord& record) { record.NullColumn(q("FirstName")); };

  EXPECT_FALSE(page->SaveChanges(QString(), QString()));

  EXPECT_EQ(scratch.count(q("customer")), 3);
  EXPECT_EQ(page->mRowID, 0);
  EXPECT_EQ(field(page.get(), "key")->text(), QString());
  ASSERT_FALSE(alerts().isEmpty());
  EXPECT_TRUE(alerts().last().startsWith(q("FirstName must have a value\n"))) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(page->afterSave.empty());
  EXPECT_TRUE(page->windowTitle().endsWith(q(" (0)"))) << page->windowTitle().toStdString();
  // Mended, it inserts.
  page->beforeSave = nullptr;
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(customer(page->mRowID).value(0), q("Ana"));
}

TEST_P(PageSaving, TheEarlyInsertIsCommittedAtOnceAndDeletedOnCancelOnly) {
  const auto invoicePage = [this] {
    return std::unique_ptr<SavingPage>(QRXPageWindow::make<SavingPage>(db, q("invoice"), 0, [](TestPage& p) {
      p.forceRowID = true;
      at(1, new TestField(p.area, q("key"), q("invoice"), q("InvoiceId")));
      at(2, new TestField(p.area, q("customer"), q("invoice"), q("CustomerId")));
    }));
  };
  auto page = invoicePage();
  page->BeforeEditing();
  page->StoreForcedRowID(q("invoice.CustomerId"), q("2"));
  const qint64 early = page->mRowID;
  ASSERT_GT(early, 3);
  EXPECT_EQ(field(page.get(), "key")->text(), QString::number(early));
  // Seen from another connection: no transaction stays open while the user edits.
  EXPECT_EQ(scratch.count(q("invoice"), q("CustomerId=2 and InvoiceId=") + QString::number(early)), 1);
  page->DeleteRecordIfAddingAndCancel();
  EXPECT_EQ(scratch.count(q("invoice"), q("InvoiceId=") + QString::number(early)), 0);

  // A page moved to another record deletes nothing on cancel.
  auto moved = invoicePage();
  moved->BeforeEditing();
  moved->StoreForcedRowID(q("invoice.CustomerId"), q("1"));
  moved->mRowID = 2;
  moved->BeforeEditing();
  moved->DeleteRecordIfAddingAndCancel();
  EXPECT_EQ(scratch.count(q("invoice"), q("InvoiceId=2")), 1);

  // An early insert the database refuses (no customer: NOT NULL) leaves -1,
  // and the cancel never reads it as every row.
  auto failed = invoicePage();
  failed->BeforeEditing();
  failed->StoreForcedRowID(q("invoice.CustomerId"), q("0"));
  EXPECT_EQ(failed->mRowID, -1);
  failed->DeleteRecordIfAddingAndCancel();
  EXPECT_EQ(scratch.count(q("invoice")), 4);

  // On a database not to be written the cancel's delete is refused: said
  // once, in the read-only words, and the row stays.
  auto kept = invoicePage();
  kept->BeforeEditing();
  kept->StoreForcedRowID(q("invoice.CustomerId"), q("3"));
  const qint64 keptID = kept->mRowID;
  ASSERT_GT(keptID, 0);
  qrxtest::doubles().dialogs->messages.clear();
  db->mDatabaseIsReadOnly = true;
  kept->DeleteRecordIfAddingAndCancel();
  db->mDatabaseIsReadOnly = false;
  const QString said = isPostgres()
                           ? QRXDatabase::kServerDatabaseCannotBeWritten().replace(q("[1]"), db->DatabaseName())
                           : QRXDatabase::ReadOnlyFileText(scratch.path());
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(said + u'\n')) << alerts()[0].toStdString();
  EXPECT_EQ(scratch.count(q("invoice"), q("InvoiceId=") + QString::number(keptID)), 1);
}

// A table whose rows refuse what its constraints forbid, and one whose
// rows cannot be deleted.
QString refusingTables(bool postgres) {
  return postgres ? q(R"(
CREATE TABLE stock (
  StockId serial PRIMARY KEY,
  Label varchar(40) NOT NULL,
  Quantity int4 CHECK (Quantity >= 0)
);
INSERT INTO stock (Label, Quantity) VALUES ('Strings', 12);
CREATE TABLE shelf (
  ShelfId serial PRIMARY KEY,
  Note text
);
CREATE FUNCTION shelf_kept() RETURNS trigger LANGUAGE plpgsql AS $$
  BEGIN RAISE EXCEPTION 'shelves are kept'; END $$;
CREATE TRIGGER shelf_keep BEFORE DELETE ON shelf FOR EACH ROW EXECUTE FUNCTION shelf_kept();
)")
                  : q(R"(
CREATE TABLE stock (
  StockId INTEGER PRIMARY KEY AUTOINCREMENT,
  Label VARCHAR(40) NOT NULL,
  Quantity INTEGER CHECK (Quantity >= 0)
);
INSERT INTO stock (Label, Quantity) VALUES ('Strings', 12);
CREATE TABLE shelf (
  ShelfId INTEGER PRIMARY KEY AUTOINCREMENT,
  Note TEXT
);
CREATE TRIGGER shelf_keep BEFORE DELETE ON shelf BEGIN SELECT RAISE(ABORT, 'shelves are kept'); END;
)");
}

// One failure, one alert: the records layer stays silent for the page,
// which rolls back, alerts once with the database's message, logs, and
// saves again once the value is mended.
TEST_P(PageSaving, ARefusedWriteGivesOneAlertWithTheDatabasesMessage) {
  startTracedSession();
  ASSERT_TRUE(scratch.exec(refusingTables(isPostgres())));
  db->Refresh(true);
  const auto nullLabel = [](DatabaseRecord& record) { record.NullColumn(q("Label")); };
  const auto negative = [](DatabaseRecord& record) { record.Int64Column(q("Quantity"), -1); };
  const struct {
    const char* name;
    qint64 row;
    std::function<void(DatabaseRecord&)> refused;
    const char* alert;
    const char* inMessage;
    const char* logged;
  } cases[] = {
      // A column left without a value is named; another refusal gives its code.
      {"not null, update", 1, nullLabel, "Label must have a value\n", "null", "stock 1 Error with Modify record: "},
      {"check, update", 1, negative, "ModifyRecord Error ", "check", "stock 1 Error with Modify record: "},
      // The row id InsertRecord answered when it failed.
      {"not null, insert", 0, nullLabel, "Label must have a value\n", "null", "stock -1 Error with Add new record: "},
      {"check, insert", 0, negative, "AddRecord Error ", "check", "stock -1 Error with Add new record: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qrxtest::doubles().dialogs->messages.clear();
    const qint64 rows = scratch.count(q("stock"));
    auto page = std::unique_ptr<SavingPage>(QRXPageWindow::make<SavingPage>(db, q("stock"), c.row, [](TestPage& p) {
      at(1, new TestField(p.area, q("label"), q("stock"), q("Label")));
      at(2, new TestField(p.area, q("qty"), q("stock"), q("Quantity")));
    }));
    page->BeforeEditing();
    field(page.get(), "label")->setText(q("Bows"));
    field(page.get(), "qty")->setText(q("3"));
    page->beforeSave = c.refused;

    EXPECT_FALSE(page->SaveChanges(QString(), QString()));

    ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
    EXPECT_TRUE(alerts()[0].startsWith(q(c.alert))) << alerts()[0].toStdString();
    // PostgreSQL's code is its SQLSTATE, as the engine writes it.
    if (isPostgres() && QLatin1String(c.inMessage) == QLatin1String("check"))
      EXPECT_TRUE(alerts()[0].startsWith(q(c.alert) + q("23514\n"))) << alerts()[0].toStdString();
    EXPECT_TRUE(alerts()[0].section(u'\n', 1).contains(q(c.inMessage), Qt::CaseInsensitive))
        << alerts()[0].toStdString();
    EXPECT_EQ(scratch.count(q("stock")), rows);
    EXPECT_EQ(scratch.count(q("stock"), q("Label='Bows'")), 0);
    EXPECT_TRUE(userLog().last().startsWith(q(c.logged))) << userLog().last().toStdString();

    page->beforeSave = nullptr;
    ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
    EXPECT_EQ(scratch.count(q("stock"), q("Label='Bows' and Quantity=3")), 1);
    EXPECT_EQ(alerts().size(), 1);
    page->ReleaseRecordLock();
    ASSERT_TRUE(scratch.exec(q("update stock set Label='Strings', Quantity=12 where StockId=1")));
    ASSERT_TRUE(scratch.exec(q("delete from stock where StockId<>1")));
  }

  // A new record given up whose delete the database refuses: one alert
  // too, and the row stays (its deletion was the database's to refuse).
  qrxtest::doubles().dialogs->messages.clear();
  auto page = std::unique_ptr<SavingPage>(QRXPageWindow::make<SavingPage>(db, q("shelf"), 0, [](TestPage& p) {
    p.forceRowID = true;
    at(1, new TestField(p.area, q("note"), q("shelf"), q("Note")));
  }));
  page->BeforeEditing();
  page->StoreForcedRowID(q("shelf.Note"), q("0"));
  const qint64 early = page->mRowID;
  ASSERT_GT(early, 0);
  page->DeleteRecordIfAddingAndCancel();
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(q("DeleteRecord Error "))) << alerts()[0].toStdString();
  EXPECT_TRUE(alerts()[0].contains(q("shelves are kept"))) << alerts()[0].toStdString();
  EXPECT_EQ(scratch.count(q("shelf")), 1);
  EXPECT_TRUE(userLog().last().startsWith(q("shelf ") + QString::number(early) + q(" Error with Delete record: ")))
      << userLog().last().toStdString();
}

// A box stored on a bin whose table's name needs quoting, by a column-level
// reference: a save that links the box to no bin, inserted or updated, is
// refused in words naming that table and the key, the engine's text as the
// detail; with no bin at all the box is stored.
TEST_P(PageSaving, ALinkToNoRecordIsRefusedNamingTheLinkedTableAndTheKey) {
  const QString serial = isPostgres() ? q("serial") : q("INTEGER");
  const QString autoincrement = isPostgres() ? QString() : q(" AUTOINCREMENT");
  ASSERT_TRUE(scratch.exec(q(R"(
CREATE TABLE "Bin; ""B""" (
  "BinId" %1 PRIMARY KEY%2,
  Place TEXT
);
INSERT INTO "Bin; ""B""" (Place) VALUES ('top');
CREATE TABLE box (
  BoxId %1 PRIMARY KEY%2,
  BinId INTEGER
    REFERENCES "Bin; ""B""" ("BinId"),
  Label TEXT NOT NULL
);
INSERT INTO box (BinId, Label) VALUES (1, 'Picks');
)")
                               .arg(serial, autoincrement)));
  db->Refresh(true);
  const std::shared_ptr<QRXTable> bin = db->GetTable(q("Bin; \"B\""));
  ASSERT_TRUE(bin);
  for (const qint64 rowID : {qint64(1), qint64(0)}) {
    SCOPED_TRACE(rowID == 0 ? "insert" : "update");
    qrxtest::doubles().dialogs->messages.clear();
    auto page = std::unique_ptr<SavingPage>(QRXPageWindow::make<SavingPage>(db, q("box"), rowID, [](TestPage& p) {
      at(1, new TestField(p.area, q("bin"), q("box"), q("BinId")));
      at(2, new TestField(p.area, q("label"), q("box"), q("Label")));
    }));
    page->BeforeEditing();
    field(page.get(), "label")->setText(q("Reeds; \"soft\""));
    field(page.get(), "bin")->setText(q("77"));
    EXPECT_FALSE(page->SaveChanges(QString(), QString()));
    ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
    EXPECT_EQ(alerts()[0].section(u'\n', 0, 0), q("No record of \"%1\" has the key 77").arg(bin->TableName));
    EXPECT_FALSE(alerts()[0].section(u'\n', 1).isEmpty());
    EXPECT_EQ(scratch.count(q("box")), 1);
    EXPECT_EQ(scratch.count(q("box"), q("BinId=1 and Label='Picks'")), 1);

    field(page.get(), "bin")->setText(QString());
    ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
    EXPECT_EQ(scratch.count(q("box"), q("BinId is null and Label='Reeds; \"soft\"'")), 1);
    page->ReleaseRecordLock();
    ASSERT_TRUE(scratch.exec(q("delete from box where BoxId <> 1")));
    ASSERT_TRUE(scratch.exec(q("update box set BinId = 1, Label = 'Picks' where BoxId = 1")));
  }
}

TEST_P(PageSaving, ARecordThatCouldNotBeLoadedIsNeverWritten) {
  auto page = customerPage(1);
  page->mTableName = q("no_such_table");
  page->BeforeEditing();
  ASSERT_TRUE(page->IsReadOnly());
  page->mTableName = q("customer");
  field(page.get(), "first")->setText(q("Overwritten"));
  EXPECT_FALSE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(customer(1).value(0), q("Luis"));
}

// Two pages on one customer, as two programs would hold them: each save
// writes only the columns changed on its page, stamped; a page nobody
// changed writes nothing, stamps included.
TEST_P(PageSaving, EachSaveWritesOnlyTheColumnsChangedOnItsPage) {
  QRXDatabaseModule::QRXCurrentUserID = 5;
  auto a = customerPage(1);
  auto b = customerPage(1);
  a->BeforeEditing();
  b->BeforeEditing();
  field(a.get(), "first")->setText(q("Luisa"));
  ASSERT_TRUE(a->SaveChanges(QString(), QString()));
  field(b.get(), "last")->setText(q("O'Neill"));
  ASSERT_TRUE(b->SaveChanges(QString(), QString()));

  const QStringList row = customer(1);
  ASSERT_EQ(row.size(), 5);
  EXPECT_EQ(row.mid(0, 3), (QStringList{q("Luisa"), q("O'Neill"), q("Embraer")}));
  EXPECT_FALSE(row[3].startsWith(q("2024-02-03"))) << row[3].toStdString();
  EXPECT_EQ(row[4], q("5"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();

  auto untouched = customerPage(2);
  untouched->BeforeEditing();
  const QStringList before = customer(2);
  QRXDatabaseModule::QRXCurrentUserID = 9;
  ASSERT_TRUE(scratch.exec(q("update customer set _modificationdate='2024-02-03 04:05:06' where CustomerId=2")));
  ASSERT_TRUE(untouched->SaveChanges(QString(), QString()));
  EXPECT_EQ(customer(2).mid(0, 3), before.mid(0, 3));
  EXPECT_TRUE(customer(2).value(3).startsWith(q("2024-02-03"))) << customer(2).value(3).toStdString();
  EXPECT_NE(customer(2).value(4), q("9"));
}

// Without a record lock, a field changed on the page whose stored value
// changed since the page read it is asked about once, by its label: the
// user keeps the page's value, takes the stored one (the field shows it),
// or goes back to the page with nothing written.
TEST_P(PageSaving, AFieldChangedElsewhereIsAskedAboutOnceByItsLabel) {
  const struct {
    const char* name;
    int answer;  // 1 keep mine, 3 take stored, 2 cancel
    bool saved;
    const char* stored;
    const char* shown;
  } cases[] = {
      {"keep mine", 1, true, "Page B", "Page B"},
      {"take stored", 3, true, "Page A", "Page A"},
      {"back to the page", 2, false, "Page A", "Page B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qrxtest::doubles().dialogs->messages.clear();
    ASSERT_TRUE(scratch.exec(q("update customer set FirstName='Luis', LastName='O''Hara' where CustomerId=1")));
    const auto labelled = [](TestPage& p) {
      auto* label = new QLabel(q("First Name"), p.area);
      label->setBuddy(p.findChild<QLineEdit*>(q("first")));
    };
    auto a = customerPage(1);
    auto b = customerPage(1);
    labelled(*b);
    a->BeforeEditing();
    b->BeforeEditing();
    field(a.get(), "first")->setText(q("Page A"));
    ASSERT_TRUE(a->SaveChanges(QString(), QString()));
    field(b.get(), "first")->setText(q("Page B"));
    field(b.get(), "last")->setText(q("Vargas"));
    b->SetContentsChanged(true);
    qrxtest::doubles().dialogs->messageAnswers.push_back(c.answer);

    EXPECT_EQ(b->SaveChanges(QString(), QString()), c.saved);

    const auto& asked = qrxtest::doubles().dialogs->messages;
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, q("\"First Name\" was changed elsewhere since this record was opened."));
    EXPECT_EQ(asked[0].explanation, q("Stored now: \"Page A\"\nOn this page: \"Page B\""));
    EXPECT_EQ(customer(1).value(0), q(c.stored));
    EXPECT_EQ(customer(1).value(1), q(c.saved ? "Vargas" : "O'Hara"));
    EXPECT_EQ(field(b.get(), "first")->text(), q(c.shown));
    EXPECT_EQ(b->ContentsChanged(), !c.saved);
    // Settled once: saving again asks nothing more.
    if (c.saved) {
      field(b.get(), "last")->setText(q("Vargas Llosa"));
      ASSERT_TRUE(b->SaveChanges(QString(), QString()));
      EXPECT_EQ(asked.size(), 1u);
      EXPECT_EQ(customer(1).value(0), q(c.stored));
    }
  }
}

// A change made elsewhere between the question and the write (here while
// the subclass completes the record) is found inside the transaction and
// asked about before anything is written.
TEST_P(PageSaving, AChangeThatSlipsInBeforeTheWriteIsAskedAboutToo) {
  auto page = customerPage(1);
  page->BeforeEditing();
  field(page.get(), "first")->setText(q("Mine"));
  int saves = 0;
  page->beforeSave = [&](DatabaseRecord&) {
    if (++saves == 1) {
      ASSERT_TRUE(scratch.exec(q("update customer set FirstName='Theirs' where CustomerId=1")));
    }
  };
  qrxtest::doubles().dialogs->messageAnswers.push_back(1);
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(saves, 2);
  ASSERT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages[0].explanation.contains(q("Theirs")));
  EXPECT_EQ(customer(1).value(0), q("Mine"));
}

// With users and groups the page holds the record's lock: a save writes
// what changed on the page and asks nothing.
TEST_P(PageSaving, UnderARecordLockNothingIsAsked) {
  startTracedSession();
  auto page = customerPage(1);
  page->BeforeEditing();
  ASSERT_FALSE(page->IsReadOnly());
  ASSERT_TRUE(scratch.exec(q("update customer set FirstName='Elsewhere', Company='Other' where CustomerId=1")));
  field(page.get(), "first")->setText(q("Locked"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(customer(1).mid(0, 3), (QStringList{q("Locked"), q("O'Hara"), q("Other")}));
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty()) << alerts().join(u'|').toStdString();
  page->ReleaseRecordLock();
}

// The page's lock was let go behind its back (an administrator's release,
// a server restart) and bob took the record and saved it: the page's OK
// refuses in words naming him, writes nothing and keeps what was typed;
// once bob lets the record go, the next OK takes the lock again and asks
// about his change as a page without a lock would.
TEST_P(PageSaving, ALockTakenOverMeanwhileIsFoundBeforeTheSaveWrites) {
  startTracedSession();
  const qint64 root = QRXDatabaseModule::QRXCurrentUserID;
  ASSERT_TRUE(scratch.exec(q("insert into __users (user_name,user_password) values ('bob','secret')")));
  RecordSetPtr bobRow = scratch.query(q("select id_user from __users where user_name='bob'"));
  ASSERT_TRUE(bobRow && !bobRow->IsEOF());
  const qint64 bob = bobRow->IdxField(1).IntegerValue();
  auto page = customerPage(1);
  page->BeforeEditing();
  ASSERT_FALSE(page->IsReadOnly());

  ASSERT_TRUE(scratch.exec(q("delete from __qrxlocks")));
  auto bobsProgram = scratch.otherClient();
  ASSERT_NE(bobsProgram, nullptr);
  QRXDatabaseModule::QRXCurrentUserID = bob;
  ASSERT_EQ(bobsProgram->LockRecordOfTable(q("customer"), 1), 0);
  ASSERT_TRUE(scratch.exec(q("update customer set FirstName='Bobs' where CustomerId=1")));
  QRXDatabaseModule::QRXCurrentUserID = root;

  field(page.get(), "first")->setText(q("Mine"));
  EXPECT_FALSE(page->SaveChanges(QString(), QString()));
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().first().startsWith(q("This record is now held by 'bob'"))) << alerts().first().toStdString();
  EXPECT_EQ(customer(1).value(0), q("Bobs"));
  EXPECT_EQ(field(page.get(), "first")->text(), q("Mine"));

  QRXDatabaseModule::QRXCurrentUserID = bob;
  bobsProgram->UnLockRecordOfTable(q("customer"), 1);
  QRXDatabaseModule::QRXCurrentUserID = root;
  qrxtest::doubles().dialogs->messageAnswers.push_back(1);  // Keep Mine
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  ASSERT_EQ(qrxtest::doubles().dialogs->messages.size(), 2u);  // the refusal, then the question
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages[1].explanation.contains(q("Bobs")));
  EXPECT_EQ(customer(1).value(0), q("Mine"));
  EXPECT_EQ(scratch.count(q("__qrxlocks"), q("lock_table='customer' and id_user=") + QString::number(root)), 1);
  page->ReleaseRecordLock();
}

// A new customer page holding an included list of its invoices, and two
// invoice pages opened from that list while the customer is not stored.
class PendingSons : public PageSaving {
protected:
  void SetUp() override {
    PageSaving::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    father = customerPage(0, false, [this](TestPage& p) {
      list = new CCQRXList(p.area);
      list->setObjectName(q("invoices"));
      list->mTableName = q("invoice");
      list->mFatherFieldName = q("customer.CustomerId");
      list->mSonFieldName = q("invoice.CustomerId");
      list->mDatabase = db;
    });
    father->BeforeEditing();
    field(father.get(), "first")->setText(q("Nadia"));
    confirmed = son();
    unconfirmed = son();
  }
  std::unique_ptr<SavingPage> son() {
    auto page = std::unique_ptr<SavingPage>(QRXPageWindow::make<SavingPage>(db, q("invoice"), 0, [](TestPage& p) {
      at(1, new TestField(p.area, q("key"), q("invoice"), q("InvoiceId")));
      at(2, new TestField(p.area, q("customer"), q("invoice"), q("CustomerId")));
      at(3, new TestField(p.area, q("city"), q("invoice"), q("bill to; city")));
    }));
    page->setFatherList(list);
    page->BeforeEditing();
    list->pOpenedQRXPages.emplace_back(page.get());
    page->show();
    return page;
  }

  std::unique_ptr<SavingPage> father, confirmed, unconfirmed;
  CCQRXList* list = nullptr;
};

TEST_P(PendingSons, AConfirmedSonWaitsAndIsStoredWithItsFatherInOneSave) {
  field(confirmed.get(), "city")->setText(q("Bordeaux; 'quai'"));
  ASSERT_TRUE(confirmed->SaveChanges(QString(), QString()));
  EXPECT_FALSE(confirmed->isVisible());
  EXPECT_EQ(confirmed->mRowID, 0);
  EXPECT_TRUE(confirmed->afterSave.empty());  // confirming is no save
  EXPECT_EQ(scratch.count(q("invoice")), 3);

  ASSERT_TRUE(father->SaveChanges(QString(), QString()));
  const qint64 id = father->mRowID;
  ASSERT_GT(id, 3);
  ASSERT_GT(confirmed->mRowID, 3);
  EXPECT_EQ(scratch.count(q("invoice"), q("CustomerId=") + QString::number(id) + q(" and InvoiceId=") +
                                            QString::number(confirmed->mRowID)),
            1);
  EXPECT_EQ(confirmed->afterSave, std::vector<qint64>{confirmed->mRowID});
  // The page never confirmed stays open with the new key and nothing stored.
  EXPECT_TRUE(unconfirmed->isVisible());
  EXPECT_EQ(field(unconfirmed.get(), "customer")->text(), QString::number(id));
  EXPECT_EQ(unconfirmed->mRowID, 0);
  EXPECT_TRUE(list->pOpenedQRXPages.empty());
  EXPECT_EQ(list->mFatherValue, QString::number(id));
}

TEST_P(PendingSons, ASonRefusedByTheDatabaseRollsTheFatherBack) {
  // The key of an existing invoice: the son's insert is refused.
  field(confirmed.get(), "key")->setText(q("1"));
  ASSERT_TRUE(confirmed->SaveChanges(QString(), QString()));

  EXPECT_FALSE(father->SaveChanges(QString(), QString()));

  EXPECT_EQ(scratch.count(q("customer")), 3);
  EXPECT_EQ(scratch.count(q("invoice")), 3);
  EXPECT_EQ(father->mRowID, 0);
  EXPECT_EQ(confirmed->mRowID, 0);
  EXPECT_TRUE(father->afterSave.empty());
  EXPECT_EQ(list->pOpenedQRXPages.size(), 2u);
  ASSERT_FALSE(alerts().isEmpty());
  EXPECT_TRUE(alerts().last().startsWith(q("AddRecord Error "))) << alerts().join(u'|').toStdString();
  // Mended, the same save stores both.
  field(confirmed.get(), "key")->setText(QString());
  ASSERT_TRUE(confirmed->SaveChanges(QString(), QString()));
  ASSERT_TRUE(father->SaveChanges(QString(), QString()));
  EXPECT_EQ(scratch.count(q("invoice"), q("CustomerId=") + QString::number(father->mRowID)), 1);
}

// A database file that cannot be written, opened again for reading: the
// page shows its record, and a save, an update or an insert, is refused in
// the words the start-up says, once each, with nothing tried on the way (no
// lock, no row of the user log), the page's values kept and the file
// exactly as it was. Only a file can be made read-only this way.
class ReadOnlyFilePage : public PageSaving {};

TEST_P(ReadOnlyFilePage, ASaveIsRefusedInWordsAndTheFileStaysAsItWas) {
  startTracedSession();
  const QString path = scratch.path();
  const auto bytes = [&] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray before = bytes();
  qrxtest::ImmutableFlag frozen(path);
  if (!frozen.isSet()) GTEST_SKIP() << frozen.refused().toStdString();
  ASSERT_TRUE(db->Connect());
  ASSERT_TRUE(db->mDatabaseIsReadOnly);
  const QString said = QRXDatabase::ReadOnlyFileText(path) + u'\n' + QRXDatabase::kFileIsReadOnly() + u'\n';

  auto page = customerPage(2);
  page->BeforeEditing();
  EXPECT_EQ(field(page.get(), "last")->text(), q("Kohler"));
  field(page.get(), "last")->setText(q("Changed"));
  page->SetContentsChanged(true);
  EXPECT_FALSE(page->SaveChanges(QString(), QString()));
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(said)) << alerts()[0].toStdString();
  EXPECT_TRUE(page->ContentsChanged());
  EXPECT_EQ(field(page.get(), "last")->text(), q("Changed"));

  auto added = customerPage(0);
  added->BeforeEditing();
  field(added.get(), "first")->setText(q("Ana"));
  field(added.get(), "last")->setText(q("Lopes"));
  EXPECT_FALSE(added->SaveChanges(QString(), QString()));
  ASSERT_EQ(alerts().size(), 2) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[1].startsWith(said)) << alerts()[1].toStdString();

  EXPECT_EQ(customer(2).value(1), q("Kohler"));
  EXPECT_EQ(scratch.count(q("customer"), q("LastName='Lopes'")), 0);
  EXPECT_TRUE(userLog().isEmpty()) << userLog().join(u'|').toStdString();
  EXPECT_EQ(bytes(), before);
  EXPECT_FALSE(QFileInfo::exists(path + q("-journal")));
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadOnlyFilePage, testing::Values(Engine::SQLite), recordstest::engineName);

// A server that lets the session only read (the database's transactions
// read-only by default, as a standby's are) is found so at connection: the
// database is then not to be written, so a page takes no lock and adds no
// row to the user log. The page still shows its record; a save, of the
// stored record or of a new one, is refused once each in the read-only
// words naming the database, never as the server's code of a transaction
// already aborted; the page keeps its values and nothing is written.
class ReadOnlyServerPage : public PageSaving {
protected:
  QString said() const {
    return QRXDatabase::kServerDatabaseCannotBeWritten().replace(q("[1]"), db->DatabaseName()) + u'\n' +
           QRXDatabase::kServerRefusesWrites() + u'\n';
  }
};

TEST_P(ReadOnlyServerPage, ASaveOfAStoredOrANewRecordIsRefusedOnceInWords) {
  startTracedSession();
  ASSERT_TRUE(scratch.exec(q("ALTER DATABASE \"%1\" SET default_transaction_read_only = on").arg(db->DatabaseName())));
  db->Close();
  ASSERT_TRUE(db->Connect());
  EXPECT_TRUE(db->mDatabaseIsReadOnly);

  auto page = customerPage(2);
  page->BeforeEditing();
  EXPECT_EQ(field(page.get(), "last")->text(), q("Kohler"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
  field(page.get(), "last")->setText(q("Changed"));
  page->SetContentsChanged(true);
  EXPECT_FALSE(page->SaveChanges(QString(), QString()));
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(said())) << alerts()[0].toStdString();
  EXPECT_FALSE(alerts()[0].contains(q("25P02"))) << alerts()[0].toStdString();
  EXPECT_TRUE(page->ContentsChanged());
  EXPECT_EQ(field(page.get(), "last")->text(), q("Changed"));

  auto added = customerPage(0);
  added->BeforeEditing();
  field(added.get(), "first")->setText(q("Ana"));
  field(added.get(), "last")->setText(q("Lopes"));
  EXPECT_FALSE(added->SaveChanges(QString(), QString()));
  ASSERT_EQ(alerts().size(), 2) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[1].startsWith(said())) << alerts()[1].toStdString();
  EXPECT_EQ(field(added.get(), "last")->text(), q("Lopes"));

  EXPECT_EQ(customer(2).value(1), q("Kohler"));
  EXPECT_EQ(scratch.count(q("customer"), q("LastName='Lopes'")), 0);
  EXPECT_EQ(scratch.count(q("__qrxlocks")), 0);
  EXPECT_TRUE(userLog().isEmpty()) << userLog().join(u'|').toStdString();
}

// A session that the server lets only read after it connected is not
// known to be so: the server's refusal of an insert is told in the same
// words, its text (with its code) as the detail.
TEST_P(ReadOnlyServerPage, ASessionMadeReadOnlyAfterConnectingIsToldInTheSameWords) {
  ASSERT_TRUE(db->SQLExecute(q("SET default_transaction_read_only = on")));
  EXPECT_FALSE(db->mDatabaseIsReadOnly);  // the server refuses; the program did not know

  auto added = customerPage(0);
  added->BeforeEditing();
  field(added.get(), "first")->setText(q("Ana"));
  field(added.get(), "last")->setText(q("Lopes"));
  EXPECT_FALSE(added->SaveChanges(QString(), QString()));
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(said() + q("25006: "))) << alerts()[0].toStdString();
  EXPECT_EQ(field(added.get(), "last")->text(), q("Lopes"));
  EXPECT_EQ(scratch.count(q("customer"), q("LastName='Lopes'")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadOnlyServerPage, testing::Values(Engine::PostgreSQL), recordstest::engineName);

INSTANTIATE_TEST_SUITE_P(Engines, PendingSons, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

INSTANTIATE_TEST_SUITE_P(Engines, PageSaving, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
