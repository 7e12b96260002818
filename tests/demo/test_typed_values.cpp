// What a user types into the demonstration's pages is what is stored, on
// the SQLite sample and on a PostgreSQL music store, every row read back
// through a second connection: a hire date typed with its slashes, or with
// its month or year missing, and an amount with more decimals than its
// column keeps.
#include "DemoTestSupport.h"

#include "app/QRXApplication.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/RecordSet.h"
#include "db/engine/SQLiteDatabase.h"
#include "demo/DesignedPageWindows.h"
#include "fields/QRXTextField.h"
#include "fields/pickers/CCQRXDateControl.h"

namespace {

using demotest::q;

class TypedValuesTest : public demotest::ReadBackDemoTest {
protected:
  // The column as the other connection reads it back, as text.
  QString stored(const QString& sql) {
    RecordSetPtr rows = reader->SQLSelect(sql);
    if (!rows || rows->IsEOF()) return q("<none>");
    return rows->IdxField(1).IsNull() ? q("<null>") : rows->IdxField(1).StringValue();
  }

  DesignedPageWindow* openPage(const char* table, qint64 id) {
    return dynamic_cast<DesignedPageWindow*>(
        QRXDatabaseModule::QRXOpenPageWindow(QRXDatabaseModule::QRXGetDatabase(1), q(table), id, false, QString()));
  }

  static QString alertsText() { return qrxtest::doubles().dialogs->shownTexts().join(u'|'); }
};

// Employee 3's hire date, cleared with Backspace and typed again: a whole
// date typed with or without its slashes is stored as typed; a date
// missing its month or year is refused with one alert naming the field,
// and the row keeps its date.
TEST_P(TypedValuesTest, AHireDateIsStoredWholeOrRefused) {
  const QString hireDate = q("select HireDate from employee where EmployeeId = 3");
  const struct {
    const char* keys;
    const char* stored;  // the stored date's day; nullptr: refused
    const char* shown;   // what the refusal names
  } cases[] = {
      {"15", nullptr, "15/00/0000"},         {"15/03", nullptr, "15/03/0000"},    {"15/03/", nullptr, "15/03/0000"},
      {"15/03/2016", "2016-03-15", nullptr}, {"15032016", "2016-03-15", nullptr}, {"5/3/2016", "2016-03-05", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    closeAllWindows();
    ASSERT_TRUE(reader->SQLExecute(q("update employee set HireDate = '2002-08-14 00:00:00' where EmployeeId = 3")));
    DesignedPageWindow* employee = openPage("employee", 3);
    ASSERT_TRUE(employee);
    auto* date = employee->Control<CCQRXDateControl>(q("CCQRXHireDateControl"));
    ASSERT_TRUE(date);
    ASSERT_TRUE(stored(hireDate).startsWith(q("2002-08-14")));
    // Backspace, the keys, then the field is left.
    date->Event_GotFocus(false);
    date->Event_KeyDown(DateFieldRules::kKeyBackspace);
    for (const QChar key : QString::fromLatin1(c.keys)) date->Event_KeyDown(key.unicode());
    date->Event_LostFocus();
    qrxtest::doubles().dialogs->messages.clear();
    const bool saved = employee->SaveChanges(QString(), QString());
    if (c.stored != nullptr) {
      EXPECT_TRUE(saved) << alertsText().toStdString();
      EXPECT_TRUE(stored(hireDate).startsWith(q(c.stored))) << stored(hireDate).toStdString();
      EXPECT_TRUE(stored(hireDate).endsWith(q("00:00:00"))) << stored(hireDate).toStdString();
      continue;
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(stored(hireDate).startsWith(q("2002-08-14"))) << stored(hireDate).toStdString();
    const QStringList alerts = qrxtest::doubles().dialogs->shownTexts();
    ASSERT_EQ(alerts.size(), 1) << alertsText().toStdString();
    EXPECT_TRUE(
        alerts.first().startsWith(q("The value of \"%1\" is not a date: \"%2\"").arg(q("Hire Date"), q(c.shown))))
        << alerts.first().toStdString();
  }
}

// An amount typed with more decimals than its NUMERIC(10,2) column keeps is
// stored rounded half away from zero, and the field shows what was stored.
TEST_P(TypedValuesTest, AnInvoiceTotalIsStoredToItsColumnsDecimals) {
  const struct {
    const char* typed;
    const char* stored;
    const char* shown;
  } cases[] = {
      {"-1,234.567", "-1234.57", "-1,234.57"},
      {"0.125", "0.13", "0.13"},
      {"7.25", "7.25", "7.25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    closeAllWindows();
    DesignedPageWindow* invoice = openPage("invoice", 9);
    ASSERT_TRUE(invoice);
    auto* total = invoice->Control<QRXTextField>(q("QRXTFInvoice_Total"));
    ASSERT_TRUE(total);
    total->setText(q(c.typed));
    ASSERT_TRUE(invoice->SaveChanges(QString(), QString())) << alertsText().toStdString();
    EXPECT_EQ(reader->SQLSelect(q("select Total from invoice where InvoiceId = 9"))->IdxField(1).DoubleValue(),
              QString::fromLatin1(c.stored).toDouble());
    EXPECT_EQ(stored(q("select cast(Total as text) from invoice where InvoiceId = 9")), q(c.stored));
    EXPECT_EQ(total->text(), q(c.shown));
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, TypedValuesTest, testing::Bool(), demotest::EngineDemoTest::engineName);

}  // namespace
