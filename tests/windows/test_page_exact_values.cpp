// Decimals, amounts and moments typed into a page's bound text fields, on
// an SQLite file and a PostgreSQL database, read back as the engine holds
// them: a column without a declared scale keeps the digits typed, an amount
// column its four decimals, numeric(10,2) rounds to two and refuses a
// ninth digit before the mark in words, and a moment typed with an offset
// is the user's wall clock in a column without a zone, the moment in one
// with a zone (support/ExactValues.h).
#include "WindowsTestSupport.h"

#include "fields/QRXTextField.h"
#include "support/Doubles.h"
#include "support/ExactValues.h"

#include <QLabel>
#include <QTest>
#include <memory>

using namespace windowstest;
namespace exact = qrxtest::exactvalues;

namespace {

class LedgerPage : public TestPage {
public:
  LedgerPage(const QRXDatabasePtr& database, qint64 rowID)
      : TestPage(database, q("ledger"), rowID, [](TestPage& p) {
          int row = 0;
          for (const char* column : {"memo", "amount", "rate", "fee", "cash", "price", "seen", "taken"}) {
            auto* caption = new QLabel(q(column), p.area);
            caption->setGeometry(20, 20 + 32 * row, 100, 20);
            auto* field = new QRXTextField(p.area);
            field->setObjectName(q("QRXTFledger_") + q(column));
            field->SetTableName(q("ledger"));
            field->SetFieldName(q(column));
            field->setGeometry(132, 19 + 32 * row, 200, 22);
            at(++row, field);
          }
        }) {}
  QRXTextField* field(const char* column) const { return findChild<QRXTextField*>(q("QRXTFledger_") + q(column)); }
};

class PageExactValues : public PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(scratch.exec(exact::ledgerSchema(isPostgres())));
    db->Refresh(true);
    ASSERT_NE(db->GetTable(q("ledger")), nullptr);
    qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::English, QLocale::UnitedStates);
  }

  QString stored(const char* column) {
    return exact::shown(scratch.query(exact::readBack(isPostgres(), q(column), 1)));
  }
  static void type(QRXTextField* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  }
};

TEST_P(PageExactValues, EachColumnKeepsWhatItCanHoldOrRefusesInWords) {
  const qrxtest::LocalZone zone(exact::kZone);
  for (const exact::Case& c : exact::cases()) {
    SCOPED_TRACE(std::string(c.column) + " <- " + c.typed);
    qrxtest::doubles().dialogs->messages.clear();
    const char* expected = isPostgres() ? c.postgres : c.sqlite;
    const QString before = stored(c.column);
    std::unique_ptr<LedgerPage> p(QRXPageWindow::make<LedgerPage>(db, 1));
    p->BeforeEditing();
    p->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
    type(p->field(c.column), q(c.typed));
    p->field("memo")->setFocus();

    const bool saved = p->SaveChanges(QString(), QString());

    if (expected == nullptr) {
      EXPECT_FALSE(saved);
      EXPECT_EQ(alerts(), QStringList{q("The value of \"%1\" ").arg(q(c.column)) + q(exact::kPriceRefusal) + u'\n' +
                                      QRXPageWindow::kRecordNotSaved()});
      EXPECT_EQ(stored(c.column), before);
      EXPECT_EQ(p->field(c.column)->text(), q(c.typed));
    } else {
      EXPECT_TRUE(saved) << alerts().join(u'|').toStdString();
      EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
      EXPECT_EQ(stored(c.column), q(expected));
    }
    p->ReleaseRecordLock();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, PageExactValues,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
