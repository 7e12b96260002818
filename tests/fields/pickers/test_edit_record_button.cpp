// The edit-record button on a product page linked to its supplier, on
// SQLite and PostgreSQL: names resolved at open, the SELECT it sends and
// what each row count does to the controls, the one-second throttle with
// its coalesced reload (fake clock), a window that is no page, and the
// supplier page opened by a click handing its row id back when it closes.
#include "appbase/NamedPictures.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "fields/QRXTextField.h"
#include "fields/pickers/QRXEditRecordButton.h"
#include "support/Doubles.h"
#include "util/WindowsAndControls.h"
#include "windows/WindowsTestSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// Both engines number the rows from 1, so the suppliers get ids 1 and 2 and the product links to
// 1. One arg() call is enough, because it replaces every %1 in the text. The rows carry the
// awkward cases: a name with a quote, a semicolon and an ampersand, a column name with a space
// that has to be quoted, and a NULL post code, which the controls show as empty text.
QString schema(Engine engine) {
  const QString key = engine == Engine::SQLite ? q("INTEGER PRIMARY KEY AUTOINCREMENT") : q("serial PRIMARY KEY");
  return q(R"(CREATE TABLE supplier (
  id_supplier %1,
  name VARCHAR(60) NOT NULL,
  city TEXT,
  "post code" VARCHAR(10)
);
CREATE TABLE product (
  id %1,
  label TEXT NOT NULL,
  id_supplier INTEGER REFERENCES supplier (id_supplier)
);
INSERT INTO supplier (name, city, "post code") VALUES ('O''Brien; & Co', 'Lyon', '69001');
INSERT INTO supplier (name, city, "post code") VALUES ('Acme', 'Porto', NULL);
INSERT INTO product (label, id_supplier) VALUES ('Bolt', 1);)")
      .arg(key);
}

// Serves as both arguments of SetHolder, once as the QObject and once as the holder. The events
// stay in one list, so a test can check their order as well as their presence.
class Hooks : public QObject, public QRXEditRecordButtonHolder {
public:
  QStringList events;
  void Open(QRXEditRecordButton*) override { events << q("Open"); }
  void Action(QRXEditRecordButton*) override { events << q("Action"); }
  void AfterReloadFields(QRXEditRecordButton*) override { events << q("AfterReloadFields"); }
};

// Every test runs once per engine on a page showing product 1. The page and the button read
// through the recording connection, so tests can count and compare the SELECTs that were sent.
class EditRecordButton : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), schema(GetParam()), &error)) << error.toStdString();
    // A second client of the same scratch database, which keeps the text of its SELECTs in
    // selects. The schema is already in place through the first one.
    recording = scratch.otherClient<RecordingDatabase>();
    ASSERT_NE(recording, nullptr);
    QRXDatabaseModule::QRXAppendDatabase(recording);
    // An hour is far more than the one-second throttle, so nothing timed earlier on this clock can
    // hold back a reload of the new button.
    clock().advanceMs(3600 * 1000);
    // The controls are built inside make, through the callback, so they are children of the page's
    // area and die with the page.
    page.reset(QRXPageWindow::make<TestPage>(recording, q("product"), 1, [this](TestPage& p) { build(p.area); }));
  }
  // Also has to work after a SetUp that stopped early: deleting a null pointer and resetting an
  // empty page both do nothing.
  void TearDown() override {
    // Goes before the page, because the opened window refers back to a button that the page's area
    // owns. The QPointer reads null if the window has already been destroyed, so nothing is
    // deleted twice.
    delete opened.data();
    page.reset();
    // The services can hold lambdas that capture this fixture, so they are emptied before it goes
    // away.
    QRXDatabaseModule::pageWindowServices() = QRXDatabaseModule::PageWindowServices{};
    recordstest::resetModule();
  }

  // The key field, the supplier's name (the main control), its city and
  // post code, and the button naming them as a layout does.
  void build(QWidget* area, const QString& associated = q(" city , nosuch,,post ")) {
    key = new TestField(area, q("QRXTFProduct_Supplier"), q("product"), q("id_supplier"));
    key->SetValue(q("1"));
    // The main control is a real QRXTextField because the tests read its mForeignRowID and a click
    // opens a page from it. The other controls are plain test fields.
    name = new QRXTextField(area);
    name->setObjectName(q("QRXTFSupplier_Name"));
    name->mTableName = q("supplier");
    name->mFieldName = q("name");
    city = new TestField(area, q("city"), q("supplier"), q("city"));
    // The object name and the column differ here on purpose: associatedControls finds the control
    // as "post", while the SELECT names the column "post code".
    post = new TestField(area, q("post"), q("supplier"), q("post code"));
    button = new QRXEditRecordButton(area);
    button->setObjectName(q("editSupplier"));
    button->mainControl = q("QRXTFSupplier_Name");
    button->foreignRowidControl = q("QRXTFProduct_Supplier");
    // The default list has stray spaces, a name that matches no control and an empty entry. Only
    // city and post should come out of it.
    button->associatedControls = associated;
    button->SetHolder(&hooks, &hooks);
  }

  static qrxtest::FakeClock& clock() { return *qrxtest::doubles().clock; }
  // City and post code come first and the name last, the same order as the columns in
  // expectedSelect.
  QStringList shown() const { return {city->text(), post->text(), name->text()}; }
  // Leaves out the other statements on this connection, so the counts cover only what the button
  // sends for the supplier.
  QStringList supplierSelects() const { return recording->selects.filter(q("from supplier where")); }
  // The key column comes first, then the associated fields in the order of their list, then the
  // main field. Only the column with a space is quoted. The text is compared whole, so a change of
  // order or spacing in the button's SELECT fails these tests.
  QString expectedSelect(qint64 id) const {
    return q("select supplier.id_supplier,supplier.city,supplier.\"post code\",supplier.name from supplier where "
             "supplier.id_supplier=") +
           QString::number(id);
  }

  recordstest::ScratchDatabase scratch;
  std::shared_ptr<RecordingDatabase> recording;
  std::unique_ptr<TestPage> page;
  QPointer<QRXPageWindow> opened;
  Hooks hooks;
  // These pointers own nothing: the controls belong to the widget given to build, and a second
  // call of build points them at the new set.
  TestField* key = nullptr;
  QRXTextField* name = nullptr;
  TestField* city = nullptr;
  TestField* post = nullptr;
  QRXEditRecordButton* button = nullptr;
};

}  // namespace

TEST_P(EditRecordButton, OpenResolvesTheNamesOnceOwnsThemAndReloads) {
  button->Event_Open();
  EXPECT_EQ(button->resolvedMainControl(), name);
  EXPECT_EQ(button->resolvedForeignRowidControl(), key);
  const std::vector<QRXPageControlInterface*> associated = button->resolvedAssociatedControls();
  // The unknown name and the empty entry are dropped without a word, as the check for no alerts at
  // the end confirms.
  EXPECT_EQ(associated, (std::vector<QRXPageControlInterface*>{city, post}));
  for (QRXPageControlInterface* control : {static_cast<QRXPageControlInterface*>(name),
                                           static_cast<QRXPageControlInterface*>(key), associated[0], associated[1]})
    EXPECT_EQ(control->GetOwner(), button);
  EXPECT_EQ(supplierSelects(), QStringList{expectedSelect(1)});
  EXPECT_EQ(shown(), (QStringList{q("Lyon"), q("69001"), q("O'Brien; & Co")}));
  EXPECT_EQ(name->mForeignRowID, 1);
  // The first reload runs inside Event_Open, before the Open hook, so a holder's Open already
  // finds the controls filled.
  EXPECT_EQ(hooks.events, (QStringList{q("AfterReloadFields"), q("Open")}));
  EXPECT_FALSE(button->icon().isNull());

  // A second open changes nothing: the names were resolved once.
  button->associatedControls = q("city");
  // The list now names one control, yet the two resolved at the first open remain.
  button->Event_Open();
  EXPECT_EQ(button->resolvedAssociatedControls().size(), 2u);
  EXPECT_TRUE(recordstest::alerts().isEmpty()) << recordstest::alerts().join(u'|').toStdString();
}

TEST_P(EditRecordButton, AButtonWithoutAMainControlSaysSoAndReadsNothing) {
  button->mainControl.clear();
  button->Event_Open();
  // The message starts with the button's object name, which tells the user which button of the
  // layout is at fault.
  EXPECT_EQ(recordstest::alerts(),
            QStringList{q("editSupplier\nThis QRXEditRecordButton does not have a main associated control !")});
  // A missing main control does not stop the associated names from being resolved.
  EXPECT_EQ(button->resolvedAssociatedControls().size(), 2u);
  // Even a forced reload sends nothing here, and AfterReloadFields is not raised either.
  button->ReloadAssociatedFields(true);
  EXPECT_TRUE(supplierSelects().isEmpty());
  EXPECT_EQ(hooks.events, QStringList{q("Open")});
}

TEST_P(EditRecordButton, EachKeyValueFillsEmptiesOrLeavesTheControls) {
  button->Event_Open();
  const QStringList lyon{q("Lyon"), q("69001"), q("O'Brien; & Co")};
  // The steps depend on their order, since a key that reads as 0 must leave whatever the step
  // before it showed. That is why "1" comes back before "no digits". A key with no matching row
  // differs from 0: it does send a SELECT and empties the controls.
  const struct {
    const char* key;
    QStringList shown;
    int selects;  // supplier SELECTs sent
    bool hook;    // AfterReloadFields raised
  } steps[] = {
      {"2", {q("Porto"), q(""), q("Acme")}, 1, true},
      {"1", lyon, 1, true},
      {"no digits", lyon, 0, false},  // reads as 0
      {"0", lyon, 0, false},
      {"99", {q(""), q(""), q("")}, 1, true},  // no such supplier
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.key);
    // Cleared at each step, so the counts belong to this key alone and not to the open or an
    // earlier step.
    recording->selects.clear();
    hooks.events.clear();
    key->SetValue(q(s.key));
    button->ReloadAssociatedFields(true);
    EXPECT_EQ(supplierSelects().size(), s.selects);
    EXPECT_EQ(shown(), s.shown);
    EXPECT_EQ(hooks.events.contains(q("AfterReloadFields")), s.hook);
  }
  // An unlock drops the link for the time of a pick; the key keeps the
  // stored record until one is picked.
  key->SetValue(q("1"));
  button->SetForeignRowID(0);
  EXPECT_EQ(key->text(), q("1"));
  // A non-zero id is written into the key field, while the 0 above left its text at "1".
  button->SetForeignRowID(2);
  EXPECT_EQ(key->text(), q("2"));
  EXPECT_TRUE(page->ContentsChanged());
}

// The main field unlocked for a pick: what the user types there is not
// overwritten by the record the key still names, until another key comes.
TEST_P(EditRecordButton, ReloadsLeaveTheTypingInTheUnlockedMainFieldAlone) {
  button->Event_Open();
  ASSERT_EQ(name->text(), q("O'Brien; & Co"));
  button->SetForeignRowID(0);
  name->setText(q("Acm"));
  // The key still names record 1, which the field already showed, so even a forced reload leaves
  // "Acm" in place.
  button->ReloadAssociatedFields(true);
  EXPECT_EQ(name->text(), q("Acm"));
  EXPECT_EQ(key->text(), q("1"));
  // A different key ends the protection: the typed text gives way to the name of supplier 2.
  key->SetValue(q("2"));
  button->ReloadAssociatedFields(true);
  EXPECT_EQ(shown(), (QStringList{q("Porto"), q(""), q("Acme")}));
}

TEST_P(EditRecordButton, AFailedSelectIsReportedAndTheControlsKeepTheirValues) {
  button->Event_Open();
  hooks.events.clear();
  // The SELECT takes its table from the main field, so renaming it there is enough to make the
  // statement fail on both engines.
  name->mTableName = q("gone");
  button->ReloadAssociatedFields(true);
  const QStringList alerts = recordstest::alerts();
  ASSERT_EQ(alerts.size(), 2) << alerts.join(u'|').toStdString();
  EXPECT_EQ(alerts[0], q("Table gone does not exist !"));
  // Only the prefix is compared, because the rest of the message comes from the engine and differs
  // between the two.
  EXPECT_TRUE(alerts[1].startsWith(q("Database Error: "))) << alerts[1].toStdString();
  EXPECT_EQ(shown(), (QStringList{q("Lyon"), q("69001"), q("O'Brien; & Co")}));
  EXPECT_TRUE(hooks.events.isEmpty());
}

TEST_P(EditRecordButton, ReloadsWithinASecondAreThrottledAndTheLastOneRunsWhenItEnds) {
  button->Event_Open();  // the first reload is never held back
  ASSERT_EQ(supplierSelects().size(), 1);

  // 300 ms and then 500 ms after the first reload, both calls fall inside the second. They leave
  // one waiting reload between them and send nothing.
  clock().advanceMs(300);
  key->SetValue(q("2"));
  button->ReloadAssociatedFields(false);
  clock().advanceMs(200);
  button->ReloadAssociatedFields(false);
  EXPECT_EQ(supplierSelects().size(), 1);
  EXPECT_TRUE(button->hasPendingReload());

  // A forced reload runs at once, stands for the waiting one and restarts the second.
  button->ReloadAssociatedFields(true);
  EXPECT_EQ(supplierSelects().size(), 2);
  EXPECT_FALSE(button->hasPendingReload());
  EXPECT_EQ(name->text(), q("Acme"));

  // This is 1000 ms after the first reload but only 500 ms after the forced one, so the call is
  // still held back. It shows that the forced reload restarted the second.
  clock().advanceMs(500);
  key->SetValue(q("1"));
  button->ReloadAssociatedFields(false);
  EXPECT_EQ(supplierSelects().size(), 2);
  ASSERT_TRUE(button->hasPendingReload());
  // The second ends: the waiting reload shows the last key, with one SELECT.
  clock().advanceMs(600);
  // The throttle reads the fake clock, now 1100 ms past the forced reload, but the waiting reload
  // needs the event loop to run. The 3000 ms here are real time.
  QTRY_VERIFY_WITH_TIMEOUT(!button->hasPendingReload(), 3000);
  EXPECT_EQ(supplierSelects(), (QStringList{expectedSelect(1), expectedSelect(2), expectedSelect(1)}));
  EXPECT_EQ(name->text(), q("O'Brien; & Co"));
  EXPECT_EQ(button->lastTickReload(), clock().ticks());
}

TEST_P(EditRecordButton, OnAWindowThatIsNoPageItOnlyRecordsTheTick) {
  // A bare QWidget as the window. build points the fixture's members at this window's controls,
  // which are destroyed at the end of the test, so nothing may use them afterwards.
  QWidget window;
  build(&window);
  button->Event_Open();
  recording->selects.clear();
  // Two seconds take the call past the throttle, so the missing SELECT is due to the window and
  // not to a reload being held back.
  clock().advanceMs(2000);
  button->ReloadAssociatedFields(false);
  EXPECT_TRUE(recording->selects.isEmpty());
  EXPECT_EQ(button->lastTickReload(), clock().ticks());
  EXPECT_EQ(hooks.events, QStringList{q("Open")});
}

TEST_P(EditRecordButton, AClickOpensTheSupplierWhoseCloseHandsItsRowIdBack) {
  // No page window is reported as open, so the click cannot find the supplier's page already there
  // and has to ask for a new one.
  QRXDatabaseModule::pageWindowServices().openPageWindows = [] { return std::vector<QRXPageWindowInterface*>{}; };
  QRXDatabaseModule::pageWindowServices().newPageWindow = [this](const QRXDatabasePtr& database, const QString& table,
                                                                 qint64 rowID, bool,
                                                                 const QString&) -> QRXPageWindowInterface* {
    // Kept in the fixture so that the test can close the window and TearDown can delete it. The
    // cast to TestPage is needed to reach the interface, which the QRXPageWindow pointer is not
    // converted to directly.
    opened = QRXPageWindow::make<TestPage>(database, table, rowID);
    return static_cast<TestPage*>(opened.data());
  };
  name->SetDatabase(recording);
  button->Event_Open();
  key->SetValue(q("2"));
  button->ReloadAssociatedFields(true);
  ASSERT_EQ(name->mForeignRowID, 2);
  hooks.events.clear();

  button->click();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->mTableName, q("supplier"));
  // The row id comes from the link of the main field, set to 2 by the reload above.
  EXPECT_EQ(opened->mRowID, 2);
  EXPECT_EQ(opened->fromEditButton(), button);
  EXPECT_EQ(hooks.events, QStringList{q("Action")});

  // The user typed another key meanwhile; closing the supplier's page puts its id back.
  key->SetValue(q("1"));
  // Moves past the throttle, so the reload caused by the close runs at once instead of waiting.
  clock().advanceMs(2000);
  recording->selects.clear();
  opened->close();
  QApplication::processEvents();
  EXPECT_EQ(key->text(), q("2"));
  // Exactly one SELECT, and for supplier 2: the id handed back replaces the typed 1 before the
  // controls are read again.
  EXPECT_EQ(supplierSelects(), QStringList{expectedSelect(2)});
  EXPECT_EQ(name->text(), q("Acme"));
}

TEST_P(EditRecordButton, AMainControlThatIsNoTextFieldIsFilledButOpensNothing) {
  QRXDatabaseModule::pageWindowServices().newPageWindow = [](const QRXDatabasePtr&, const QString&, qint64, bool,
                                                             const QString&) -> QRXPageWindowInterface* {
    ADD_FAILURE() << "a page was asked for";
    return nullptr;
  };
  // Shows the same column as the name field but is not a QRXTextField. The reload fills it all the
  // same, while the click stops after the Action hook.
  auto* label = new TestField(page->area, q("supplierLabel"), q("supplier"), q("name"));
  button->mainControl = q("supplierLabel");
  button->Event_Open();
  EXPECT_EQ(label->text(), q("O'Brien; & Co"));
  hooks.events.clear();
  button->click();
  EXPECT_EQ(hooks.events, QStringList{q("Action")});
}

TEST_P(EditRecordButton, TheIconFollowsTheAppearancePreference) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Redirected before any preferences are made, so the test's files go into the temporary folder
  // and not into the user's own settings.
  Preference::overrideConfigFolder(folder.path());
  const std::shared_ptr<Preference> saved = Utilitaires::mLocalPreferences;
  const struct {
    const char* editButton;  // nullptr: the preferences lack the key
    NamedPictures::Picture picture;
  } cases[] = {{nullptr, NamedPictures::pencilIcon()},
               {"0", NamedPictures::pencilIcon()},
               {"1", NamedPictures::crayonvert20x20()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.editButton ? c.editButton : "none");
    ASSERT_NE(c.picture, nullptr);
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(
        q("button-%1.prefs").arg(c.editButton ? c.editButton : "none"), QString(), QString());
    Utilitaires::SetPreferenceExistsFunction([](const QString& name) { return Utilitaires::PreferenceExists(name); });
    // Set to "1" in every case. The pencil is still expected in the first two, so the icon must
    // not follow this key.
    Utilitaires::SetPrefValue(q("AppearenceAddRemoveButton"), q("1"), true);
    if (c.editButton) Utilitaires::SetPrefValue(q("AppearenceEditButton"), q(c.editButton), true);
    // A new button for each case, opened after the preferences are in place, since the icon is
    // looked at after Event_Open. The page's area owns it.
    auto* fresh = new QRXEditRecordButton(page->area);
    fresh->mainControl = q("QRXTFSupplier_Name");
    fresh->Event_Open();
    // The pixmap is asked for at the picture's own size, so no scaling changes the pixels, and
    // both sides are converted to one format before they are compared.
    const QImage shown = fresh->icon().pixmap(c.picture->size()).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, c.picture->convertToFormat(QImage::Format_ARGB32));
  }
  // The preferences are global, so they are put back for the tests that follow.
  Utilitaires::mLocalPreferences = saved;
  Utilitaires::SetPreferenceExistsFunction(nullptr);
  Preference::overrideConfigFolder(QString());
}

// engineName gives each run a name after its engine, which tells in the results which of the two
// failed.
INSTANTIATE_TEST_SUITE_P(Engines, EditRecordButton, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);
