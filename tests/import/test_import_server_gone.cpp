// An import into a PostgreSQL database whose server stops in the middle of
// the rows (the test's own server, support/PrivatePostgres.h): the run
// ends there with one alert saying that it was cut short and that nothing
// of it was written, the table holds what it held, and the list the import
// started from keeps its rows.
#include "ImportRunSupport.h"

#include "support/PrivatePostgres.h"

namespace {

using namespace importtest;

class ImportServerGone : public ImportRunFixture {
protected:
  void SetUp() override {
    recordstest::resetModule();
    QRX_REQUIRE_PRIVATE_PG();
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(scratch.openOnPrivateServer(storeSchema(Engine::PostgreSQL), &error)) << error.toStdString();
    for (const QString& sql : storeData()) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    ASSERT_TRUE(scratch.exec(runSchema(Engine::PostgreSQL)));
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    app = std::make_unique<apptest::ScriptedApp>();
    qrximport::registerImportLayer();
    ASSERT_NE(db->GetTable(q("sale")), nullptr);
  }
  void TearDown() override {
    ImportRunFixture::TearDown();
    qrxtest::privatePostgres().ensureRunning();
  }
};

TEST_P(ImportServerGone, TheRunCutShortSaysSoOnceAndWritesNothing) {
  CCQRXList& list = sales();
  ASSERT_EQ(list.inListbox()->RowCount(), 2);
  prepare(q("sale"), 2, lines(200), {{q("sale.note"), {}, {}}});
  platform::installClock(std::make_shared<SteppingClock>());
  bool stopped = false;
  atEveryTurn([&] {
    Thermo* thermo = progressWindow();
    if (stopped || thermo == nullptr || thermo->longValue() < 50) return false;
    stopped = qrxtest::privatePostgres().stop();
    return true;
  });

  pressImport();

  ASSERT_TRUE(stopped);
  const QStringList said = shown();
  ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
  EXPECT_TRUE(said.first().startsWith(q("The import was cut short: nothing of it was written. The server "
                                        "127.0.0.1:%1 cannot be reached.")
                                          .arg(qrxtest::privatePostgres().port())))
      << said.first().toStdString();
  EXPECT_TRUE(windowClosed());
  EXPECT_EQ(list.inListbox()->RowCount(), 2);

  ASSERT_TRUE(qrxtest::privatePostgres().start());
  EXPECT_EQ(scratch.count(q("sale")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportServerGone, testing::Values(Engine::PostgreSQL), engineName);

}  // namespace
