// Decimals, amounts and moments imported from a file, on SQLite and
// PostgreSQL, into new records and into a record found by its key, read
// back as the engine holds them: the same values a page, a cell and
// Replace store (support/ExactValues.h), and a value the column cannot
// hold named skipped in the report with the same words.
#include "ImportRunSupport.h"

#include "support/ExactValues.h"

namespace {

using namespace importtest;
namespace exact = qrxtest::exactvalues;

class ImportExactValues : public ImportRunFixture {
protected:
  void SetUp() override {
    ImportRunFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(scratch.exec(exact::ledgerSchema(isPostgres())));
    db->Refresh(true);
    ASSERT_NE(db->GetTable(q("ledger")), nullptr);
  }

  QString stored(const char* column, qint64 id) {
    return exact::shown(scratch.query(exact::readBack(isPostgres(), q(column), id)));
  }
  qint64 idOf(const QString& memo) {
    const RecordSetPtr row = scratch.query(q("SELECT ledgerid FROM ledger WHERE memo = '%1'").arg(memo));
    return row && !row->IsEOF() ? row->IdxField(1).IntegerValue() : -1;
  }
  QString report() {
    for (const platform::MessageRequest& m : dialogs().messages)
      if (isReport(m)) return m.message + u'\n' + m.explanation;
    return q("no report");
  }

  // Each case imported one row at a time, as a new record (memo "new …")
  // or into the first record found by its memo; the id written.
  void importEach(bool intoFound) {
    const qrxtest::LocalZone zone(exact::kZone);
    int n = 0;
    for (const exact::Case& c : exact::cases()) {
      SCOPED_TRACE(std::string(c.column) + " <- " + c.typed);
      dialogs().messages.clear();
      const QString memo = intoFound ? q("first") : q("new %1").arg(++n);
      const qint64 found = idOf(q("first"));
      const QString before = stored(c.column, found);
      qrximport::MappingRows mapping{{q("ledger.memo"), intoFound ? q("Key Field") : QString(), {}},
                                     {q("ledger.") + q(c.column), {}, {}}};
      prepare(q("ledger"), 2, {{memo, q(c.typed)}}, mapping);
      pressImport();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      const char* expected = isPostgres() ? c.postgres : c.sqlite;
      if (expected == nullptr) {
        EXPECT_TRUE(report().contains(
            q("\rLine 1, ledger.%1, \"%2\": The value of \"ledger.%1\" ").arg(q(c.column), q(c.typed)) +
            q(exact::kPriceRefusal)))
            << report().toStdString();
        EXPECT_EQ(stored(c.column, found), before);
        if (!intoFound) EXPECT_EQ(idOf(memo), -1);
      } else {
        EXPECT_TRUE(report().startsWith(WindowImportTabuledText::kImportOK())) << report().toStdString();
        const qint64 id = idOf(memo);
        EXPECT_EQ(stored(c.column, id), q(expected));
        if (intoFound) EXPECT_EQ(id, found);
      }
      if (window) {
        window->setImportRunning(false);
        delete window.data();
      }
    }
  }
};

TEST_P(ImportExactValues, NewRecordsKeepWhatTheirColumnsCanHold) { importEach(false); }

TEST_P(ImportExactValues, ARecordFoundByItsKeyKeepsWhatItsColumnsCanHold) { importEach(true); }

INSTANTIATE_TEST_SUITE_P(Engines, ImportExactValues, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
