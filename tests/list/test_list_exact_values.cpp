// Decimals, amounts and moments typed into a list's cell and into Replace,
// on SQLite and PostgreSQL, read back as the engine holds them: the same
// values a page stores (support/ExactValues.h), the same refusal in words.
#include "ReplaceFixture.h"

#include "support/ExactValues.h"

using namespace listtest;
namespace exact = qrxtest::exactvalues;

namespace {

// Types each shared ledger case into a list, once through a cell and once through the Replace
// window, then reads the column back through the scratch connection. The names below give the
// order of the list's columns, so they also give the grid column for a name. A case whose expected
// text is null for the engine must be refused with one alert and leave the stored value alone.
// Each case builds its own list and destroys it before the next.
const char* const kLedgerColumns[] = {"ledgerid", "memo", "amount", "rate", "fee", "cash", "price", "seen", "taken"};

class ListExactValues : public ReplaceFixture {
protected:
  void SetUp() override {
    ReplaceFixture::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here before scratch is used.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(scratch.exec(exact::ledgerSchema(isPostgres())));
    // The table was created through scratch, so the schema model has to be read again before a
    // list can be built on it.
    db->Refresh(true);
    ASSERT_NE(db->GetTable(q("ledger")), nullptr);
  }
  // The ledger in id order, every column but the key editable, drawn.
  CCQRXList& ledger() {
    QStringList columns;
    for (const char* column : kLedgerColumns) columns << q("ledger.") + q(column);
    CCQRXList& l = makeList(q("ledger"), columns.join(u','), q("ledger.ledgerid asc"), [&](CCQRXList& list) {
      // The flags go by position and must stay in step with kLedgerColumns: nine names, nine
      // flags.
      list.mEditableColumns = q("F,T,T,T,T,T,T,T,T");
      list.mCanFind = true;
    });
    l.RedrawListbox(true, false);
    return l;
  }
  static qint64 columnOf(const char* name) {
    for (qint64 i = 0; i < qint64(std::size(kLedgerColumns)); ++i)
      if (qstrcmp(kLedgerColumns[i], name) == 0) return i;
    return -1;
  }
  // Reads from the database and not from the grid, which could still show the typed text after a
  // refusal.
  QString stored(const char* column) {
    return exact::shown(scratch.query(exact::readBack(isPostgres(), q(column), 1)));
  }
  QString refusal(const char* column) const {
    return q("The value of \"%1\" ").arg(q(column)) + q(exact::kPriceRefusal);
  }
};

TEST_P(ListExactValues, ACellKeepsWhatItsColumnCanHoldOrRefusesInWords) {
  const qrxtest::LocalZone zone(exact::kZone);
  for (const exact::Case& c : exact::cases()) {
    SCOPED_TRACE(std::string(c.column) + " <- " + c.typed);
    CCQRXList& l = ledger();
    const char* expected = isPostgres() ? c.postgres : c.sqlite;
    const QString before = stored(c.column);
    const qsizetype alertsBefore = alerts().size();
    grid().setCell(0, columnOf(c.column), q(c.typed));
    // Setting the cell's text writes nothing by itself here; the action is called by hand to play
    // the end of an edit.
    l.inListbox_CellAction(grid(), 0, columnOf(c.column));
    if (expected == nullptr) {
      ASSERT_EQ(alerts().size(), alertsBefore + 1);
      EXPECT_EQ(alerts().last(), refusal(c.column));
      EXPECT_EQ(stored(c.column), before);
    } else {
      EXPECT_EQ(alerts().size(), alertsBefore) << alerts().join(u'|').toStdString();
      EXPECT_EQ(stored(c.column), q(expected));
    }
    // The reference l dies with the list, and the pointer is cleared so that the fixture does not
    // keep a freed list.
    delete list;
    list = nullptr;
  }
}

TEST_P(ListExactValues, ReplaceKeepsWhatItsColumnCanHoldOrRefusesInWords) {
  const qrxtest::LocalZone zone(exact::kZone);
  for (const exact::Case& c : exact::cases()) {
    SCOPED_TRACE(std::string(c.column) + " <- " + c.typed);
    qrxtest::doubles().dialogs->messageAnswers.clear();
    const char* expected = isPostgres() ? c.postgres : c.sqlite;
    const QString before = stored(c.column);
    const qsizetype alertsBefore = alerts().size();
    QRXReplaceWindow& w = replaceWindow(ledger());
    // The qualified call runs QDialog's own show, bypassing virtual dispatch. The window has to be
    // visible for the later check that a refusal leaves it open.
    w.QDialog::show();
    chooseField(w, q(c.column));
    replace(w, q(c.typed));
    if (expected == nullptr) {
      // One alert in all, and it is the refusal, so the user is not asked to confirm a value that
      // cannot be stored.
      ASSERT_EQ(alerts().size(), alertsBefore + 1);
      EXPECT_EQ(alerts().last(), refusal(c.column));
      EXPECT_TRUE(w.isVisible());
      EXPECT_EQ(stored(c.column), before);
    } else {
      // The confirmation alone was shown.
      ASSERT_EQ(alerts().size(), alertsBefore + 1);
      EXPECT_TRUE(alerts().last().startsWith(q("*** WARNING"))) << alerts().last().toStdString();
      EXPECT_EQ(stored(c.column), q(expected));
    }
    // The window was made for this list, so it goes first.
    window_.reset();
    delete list;
    list = nullptr;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ListExactValues, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
