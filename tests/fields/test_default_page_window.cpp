// The generated page window on an SQLite file and a PostgreSQL database:
// one container per column by type with its label, binding and place, the
// content's size, pages that stay empty, Zoom, and a record opened, edited
// and saved through the page window base, read back from a second
// connection.
#include "fields/CCQRXBinaryField.h"
#include "fields/CCQRXCheckBoxField.h"
#include "fields/CCQRXTextField.h"
#include "fields/QRXWindowPageDefaut.h"
#include "platform/Errors.h"
#include "records/QRXSelection.h"
#include "support/Doubles.h"
#include "windows/CCQRXPage.h"
#include "windows/QRXToolbarNavigation.h"
#include "windows/WindowsTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// Tables beside the page schema: the Part's three-column case, integers
// only, Booleans only (a Boolean key) and twenty columns of which one text.
QString extraSchema(Engine engine) {
  QStringList wide;
  for (int i = 2; i <= 19; ++i) wide << q("  c%1 INTEGER").arg(i);
  return q(R"(
CREATE TABLE trio (
  id INTEGER PRIMARY KEY,
  title TEXT,
  live BOOLEAN
);
CREATE TABLE counters (
  id INTEGER PRIMARY KEY,
  plays INTEGER,
  skips BIGINT
);
CREATE TABLE switches (
  on_air BOOLEAN PRIMARY KEY,
  muted BOOLEAN
);
CREATE TABLE wide (
  c1 INTEGER PRIMARY KEY,
%1,
  note TEXT
);
CREATE TABLE "my purchases" (
  id %2 PRIMARY KEY,
  item VARCHAR(40) NOT NULL,
  bought DATE,
  "at time" TIME
);
INSERT INTO trio (id, title, live) VALUES (1, 'Highway', TRUE);
INSERT INTO "my purchases" (item, bought, "at time") VALUES ('Café; "noir"', '2024-12-31', '10:15:00');
)")
      .arg(wide.join(q(",\n")), engine == Engine::PostgreSQL ? q("SERIAL") : q("INTEGER"));
}

enum class Kind { Number, Check, Text, Binary };

Kind kindOf(const CCQRXControl* control) {
  if (qobject_cast<const CCQRXBinaryField*>(control)) return Kind::Binary;
  if (qobject_cast<const CCQRXNumberField*>(control)) return Kind::Number;
  if (qobject_cast<const CCQRXCheckBoxField*>(control)) return Kind::Check;
  return Kind::Text;
}

QString labelOf(CCQRXControl* control) {
  if (auto* box = qobject_cast<CCQRXCheckBoxField*>(control)) return box->inCheckBox->text();
  return static_cast<CCQRXTextField*>(control)->inLabel->text();
}

class DefaultPage : public PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(scratch.exec(extraSchema(GetParam())));
    db->Refresh();
  }
  void TearDown() override {
    pages.clear();
    PageTest::TearDown();
  }
  QRXWindowPageDefaut* open(const QString& table, qint64 rowID) {
    pages.emplace_back(qrxfields::newDefaultPageWindow(db, table, rowID));
    return pages.back().get();
  }
  // The container whose binding is the column (as the engine names it).
  static CCQRXControl* control(QRXWindowPageDefaut* page, const QString& column) {
    for (CCQRXControl* c : page->generatedControls())
      if (c->GetFieldName() == column) return c;
    return nullptr;
  }
  static CCQRXTextField* textOf(QRXWindowPageDefaut* page, const QString& column) {
    return qobject_cast<CCQRXTextField*>(control(page, column));
  }

  std::vector<std::unique_ptr<QRXWindowPageDefaut>> pages;
};

TEST_P(DefaultPage, DesignAndTheHostOfEachForm) {
  QRXWindowPageDefaut* page = open(q("trio"), 1);
  EXPECT_FALSE(page->isVisible());
  EXPECT_EQ(page->size(), QSize(650, 450));
  EXPECT_EQ(page->minimumSize(), QSize(64, 64));
  EXPECT_EQ(page->windowTitle(), q("Saisie"));
  EXPECT_TRUE(page->IsDefaultPageWindow());
  TestPage designed(db, q("trio"), 1);
  EXPECT_FALSE(designed.IsDefaultPageWindow());

  CCQRXPage* host = page->inCCQRXPage();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->objectName(), q("inCCQRXPage"));
  EXPECT_EQ(page->centralWidget(), host);
  EXPECT_EQ(host->mTableName, q("trio"));
  EXPECT_EQ(host->mRowID, 1);
  EXPECT_EQ(host->mDBIndex, 0);  // the database-object form names no registry entry
  EXPECT_EQ(host->inCanvas()->width(), 635);

  pages.emplace_back(QRXPageWindow::make<QRXWindowPageDefaut>(qint64(1), q("trio"), qint64(1)));
  EXPECT_EQ(pages.back()->inCCQRXPage()->mDBIndex, 1);
  EXPECT_EQ(pages.back()->mDatabase, db);
  EXPECT_EQ(pages.back()->generatedControls().size(), 3u);
}

TEST_P(DefaultPage, OneContainerPerColumnByTypeWithItsLabelBindingAndPlace) {
  struct Case {
    const char* table;
    std::vector<std::pair<const char*, Kind>> columns;
    qint64 contentWidth;
  };
  const std::vector<Case> cases = {
      {"trio", {{"id", Kind::Number}, {"title", Kind::Text}, {"live", Kind::Check}}, 347},
      {"counters", {{"id", Kind::Number}, {"plays", Kind::Number}, {"skips", Kind::Number}}, 347},
      // Key and system columns appear like any other, in the model's order;
      // numeric, date and time-stamp columns get text fields, a blob the
      // field that shows its size.
      {"customer",
       {{"CustomerId", Kind::Number},
        {"FirstName", Kind::Text},
        {"LastName", Kind::Text},
        {"Company", Kind::Text},
        {"SupportRepId", Kind::Number},
        {"Credit", Kind::Text},
        {"Active", Kind::Check},
        {"Born", Kind::Text},
        {"Photo", Kind::Binary},
        {"_creationdate", Kind::Text},
        {"_modificationdate", Kind::Text},
        {"__last_user_id", Kind::Number},
        {"_uuid", Kind::Text}},
       347},
      {"employee",
       {{"EmployeeId", Kind::Number}, {"LastName", Kind::Text}, {"FirstName", Kind::Text}, {"HireDate", Kind::Text}},
       347},
      {"invoice",
       {{"InvoiceId", Kind::Number},
        {"CustomerId", Kind::Number},
        {"Total", Kind::Text},
        {"bill to; city", Kind::Text}},
       347},
  };
  std::vector<Case> all = cases;
  // A row id against a Boolean key is refused by PostgreSQL: that page stays empty there.
  if (!isPostgres()) all.push_back({"switches", {{"on_air", Kind::Check}, {"muted", Kind::Check}}, 270});
  for (const Case& c : all) {
    SCOPED_TRACE(c.table);
    QRXWindowPageDefaut* page = open(q(c.table), 1);
    const std::vector<CCQRXControl*> controls = page->generatedControls();
    ASSERT_EQ(controls.size(), c.columns.size());
    for (size_t k = 0; k < controls.size(); ++k) {
      const QString column = col(c.columns[k].first);
      SCOPED_TRACE(column.toStdString());
      CCQRXControl* ctl = controls[k];
      EXPECT_EQ(kindOf(ctl), c.columns[k].second);
      EXPECT_EQ(labelOf(ctl), column);
      EXPECT_EQ(ctl->GetTableName(), q(c.table));
      EXPECT_EQ(ctl->GetFieldName(), column);
      EXPECT_EQ(ctl->mWindow.data(), page);
      EXPECT_EQ(ctl->parentWidget(), page->inCCQRXPage()->inCanvas());
      EXPECT_EQ(ctl->pos(), QPoint(10, int(10 + 30 * k)));
      EXPECT_EQ(ctl->width(), 585);
      EXPECT_EQ(ctl->height(), kindOf(ctl) == Kind::Check ? 20 : 22);  // the design height is kept
    }
    EXPECT_EQ(page->inCCQRXPage()->mContentHeight, qint64(30 * c.columns.size() + 10));
    EXPECT_EQ(page->inCCQRXPage()->mContentWidth, c.contentWidth);
    // The page base collected the fields inside the containers, one per column.
    EXPECT_EQ(page->qrxcontrols.size(), c.columns.size());
  }
}

TEST_P(DefaultPage, AColumnTheModelDoesNotKnowYetGetsNoContainer) {
  // Added behind the loaded model: the record set has four columns, the
  // model names three.
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE trio ADD COLUMN extra TEXT")));
  QRXWindowPageDefaut* page = open(q("trio"), 1);
  QStringList bound;
  for (CCQRXControl* c : page->generatedControls()) bound << c->GetFieldName();
  EXPECT_EQ(bound, (QStringList{q("id"), q("title"), q("live")}));
  EXPECT_EQ(page->inCCQRXPage()->mContentHeight, 100);
  page->BeforeEditing();
  EXPECT_EQ(textOf(page, q("title"))->inTextField->text(), q("Highway"));
}

TEST_P(DefaultPage, TheBarsAreSizedForTheContent) {
  QRXWindowPageDefaut* page = open(q("wide"), 0);
  CCQRXPage* host = page->inCCQRXPage();
  ASSERT_EQ(host->mContentHeight, 610);
  EXPECT_EQ(host->VerticalMaximum(), 610 - host->inVScrollBar()->height());
  EXPECT_EQ(host->inVScrollBar()->maximum(), 610 - host->inVScrollBar()->height());
  EXPECT_EQ(host->HorizontalMaximum(), 347 - host->inHScrollBar()->width());  // negative: it fits
  EXPECT_EQ(host->inHScrollBar()->maximum(), 0);
}

TEST_P(DefaultPage, ANewRecordGetsEveryColumnAndTwoWindowsTheirOwnControls) {
  QRXWindowPageDefaut* fresh = open(q("customer"), 0);
  EXPECT_EQ(fresh->generatedControls().size(), 13u);
  EXPECT_EQ(fresh->inCCQRXPage()->mRowID, 0);

  QRXWindowPageDefaut* first = open(q("customer"), 1);
  QRXWindowPageDefaut* second = open(q("customer"), 2);
  first->BeforeEditing();
  second->BeforeEditing();
  EXPECT_EQ(textOf(first, col("LastName"))->inTextField->text(), q("O'Hara"));
  EXPECT_EQ(textOf(second, col("LastName"))->inTextField->text(), q("Kohler"));
  EXPECT_NE(control(first, col("LastName")), control(second, col("LastName")));
  EXPECT_EQ(first->windowTitle(), q("Saisie (1)"));
  EXPECT_EQ(second->windowTitle(), q("Saisie (2)"));
}

TEST_P(DefaultPage, PagesThatStayEmpty) {
  // A table whose rows nothing names (no key on a server) and a table the
  // model does not know: no container, sizes left at 0; the unknown table
  // is alerted. SQLite names the rows of a table without a key by their
  // rowid: its page shows every column.
  if (!isPostgres()) {
    QRXWindowPageDefaut* page = open(q("nokey"), 1);
    QStringList bound;
    for (CCQRXControl* c : page->generatedControls()) bound << c->GetFieldName();
    EXPECT_EQ(bound, (QStringList{q("code"), q("label")}));
  }
  for (const char* table : {"nokey", "no_such_table"}) {
    if (!isPostgres() && qstrcmp(table, "nokey") == 0) continue;
    SCOPED_TRACE(table);
    QRXWindowPageDefaut* page = open(q(table), 1);
    EXPECT_TRUE(page->generatedControls().empty());
    EXPECT_TRUE(page->qrxcontrols.empty());
    EXPECT_EQ(page->inCCQRXPage()->mContentWidth, 0);
    EXPECT_EQ(page->inCCQRXPage()->mContentHeight, 0);
  }
  EXPECT_FALSE(alerts().isEmpty());
  // Without a database there is no page window at all.
  EXPECT_THROW(qrxfields::newDefaultPageWindow(nullptr, q("trio"), 1), platform::NilObjectError);
  EXPECT_THROW(QRXPageWindow::make<QRXWindowPageDefaut>(qint64(9), q("trio"), qint64(1)), platform::NilObjectError);
}

TEST_P(DefaultPage, ZoomSizesTheWindowToTheContent) {
  struct Case {
    const char* table;
    QSize content;
  };
  for (const Case& c : {Case{"wide", QSize(347, 610)}, Case{"trio", QSize(347, 100)}}) {
    SCOPED_TRACE(c.table);
    QRXWindowPageDefaut* page = open(q(c.table), 0);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    page->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->isMaximized());
    EXPECT_EQ(page->centralWidget()->size(), c.content);
  }
}

TEST_P(DefaultPage, ARecordIsEditedAndSavedThroughThePageBase) {
  QRXWindowPageDefaut* page = open(q("customer"), 1);
  page->BeforeEditing();
  EXPECT_EQ(textOf(page, col("FirstName"))->inTextField->text(), q("Luis"));
  EXPECT_EQ(textOf(page, col("SupportRepId"))->inTextField->text(), q("2"));
  EXPECT_FALSE(page->ContentsChanged());

  QRXTextField* first = textOf(page, col("FirstName"))->inTextField;
  first->setFocus();
  first->selectAll();
  QTest::keyClicks(first, q("Luisa; 'x'"));
  EXPECT_TRUE(page->ContentsChanged());  // typing marks the page
  textOf(page, col("LastName"))->inTextField->setText(q("Oñate"));
  textOf(page, col("SupportRepId"))->inTextField->setText(q("1"));
  auto* active = qobject_cast<CCQRXCheckBoxField*>(control(page, col("Active")));
  ASSERT_NE(active, nullptr);
  active->inCheckBox->setChecked(true);

  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();

  std::shared_ptr<QRXDatabase> other = scratch.otherClient();
  ASSERT_NE(other, nullptr);
  RecordSetPtr row = other->SQLSelect(q("select FirstName, LastName, SupportRepId, Active from customer where "
                                        "CustomerId=1"));
  ASSERT_TRUE(row && !row->IsEOF());
  EXPECT_EQ(row->IdxField(1).StringValue(), q("Luisa; 'x'"));
  EXPECT_EQ(row->IdxField(2).StringValue(), q("Oñate"));
  EXPECT_EQ(row->IdxField(3).IntegerValue(), 1);
  EXPECT_TRUE(row->IdxField(4).BooleanValue());
  EXPECT_EQ(scratch.count(q("customer")), 3);
}

// The generated fields read typed numbers by the rule of every page: a typo
// stops the save with one alert naming the field, a number typed in the
// user's locale is stored.
TEST_P(DefaultPage, NumberFieldsTakeNumbersOnly) {
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::German, QLocale::Germany);
  QRXWindowPageDefaut* page = open(q("customer"), 1);
  page->BeforeEditing();
  textOf(page, col("FirstName"))->inTextField->setText(q("Changed"));
  textOf(page, col("SupportRepId"))->inTextField->setText(q("2x"));
  page->SetContentsChanged(true);

  EXPECT_FALSE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(alerts(), QStringList{q("The value of \"") + col("SupportRepId") + q("\" is not a number: \"2x\"\n") +
                                  QRXPageWindow::kRecordNotSaved()});
  EXPECT_EQ(scratch.count(q("customer"), q("FirstName='Luis'")), 1);

  textOf(page, col("SupportRepId"))->inTextField->setText(q("1"));
  textOf(page, col("Credit"))->inTextField->setText(q("1.234,5"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  RecordSetPtr row = scratch.query(q("select FirstName, SupportRepId, Credit from customer where CustomerId=1"));
  ASSERT_TRUE(row && !row->IsEOF());
  EXPECT_EQ(row->IdxField(1).StringValue(), q("Changed"));
  EXPECT_EQ(row->IdxField(2).IntegerValue(), 1);
  EXPECT_EQ(row->IdxField(3).DoubleValue(), 1234.5);
}

TEST_P(DefaultPage, AColumnWhoseNameNeedsQuotesLoadsAndSaves) {
  QRXWindowPageDefaut* page = open(q("invoice"), 2);
  page->BeforeEditing();
  CCQRXTextField* city = textOf(page, q("bill to; city"));
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->inTextField->text(), q("Porto"));
  city->inTextField->setText(q("Nice; 'vieux port'"));
  page->SetContentsChanged(true);

  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();

  RecordSetPtr row = scratch.query(q(R"(select "bill to; city" from invoice where InvoiceId=2)"));
  ASSERT_TRUE(row && !row->IsEOF());
  EXPECT_EQ(row->IdxField(1).StringValue(), q("Nice; 'vieux port'"));
}

TEST_P(DefaultPage, ANewRecordIsInsertedThroughThePageBase) {
  QRXWindowPageDefaut* page = open(q("customer"), 0);
  page->BeforeEditing();
  textOf(page, col("FirstName"))->inTextField->setText(q("Night; \"drive\""));
  textOf(page, col("SupportRepId"))->inTextField->setText(q("2"));
  qobject_cast<CCQRXCheckBoxField*>(control(page, col("Active")))->inCheckBox->setChecked(true);
  page->SetContentsChanged(true);

  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();

  ASSERT_GT(page->mRowID, 3);
  RecordSetPtr row = scratch.query(
      q("select FirstName, SupportRepId, Active, Company from customer where CustomerId=") +
      QString::number(page->mRowID));
  ASSERT_TRUE(row && !row->IsEOF());
  EXPECT_EQ(row->IdxField(1).StringValue(), q("Night; \"drive\""));
  EXPECT_EQ(row->IdxField(2).IntegerValue(), 2);
  EXPECT_TRUE(row->IdxField(3).BooleanValue());
  EXPECT_TRUE(row->IdxField(4).IsNull());  // an empty field of a new record writes nothing
  EXPECT_EQ(textOf(page, col("CustomerId"))->inTextField->text(), QString::number(page->mRowID));
}

// A picture's bytes are no text to edit: the page shows their size, read
// only, and a save of the other fields leaves them byte for byte; a NULL
// shows nothing and stays NULL.
TEST_P(DefaultPage, ABinaryColumnShowsItsSizeAndASaveKeepsItsBytes) {
  QByteArray png = QByteArray::fromHex("89504e470d0a1a0a");
  for (int i = 0; png.size() < 276; ++i) png.append(char(i % 256));
  const QString hex = QString::fromLatin1(png.toHex());
  ASSERT_TRUE(scratch.exec(q("UPDATE customer SET Photo = %1 WHERE CustomerId = 1")
                               .arg(isPostgres() ? q("'\\x%1'::bytea").arg(hex) : q("X'%1'").arg(hex))));
  const auto photo = [&](qint64 id) {
    RecordSetPtr row = scratch.query(q("select Photo from customer where CustomerId=%1").arg(id));
    return row && !row->IsEOF() && !row->IdxField(1).IsNull() ? row->IdxField(1).NativeValue() : QByteArray("<null>");
  };
  for (const qint64 id : {qint64(1), qint64(2)}) {
    SCOPED_TRACE(id);
    QRXWindowPageDefaut* page = open(q("customer"), id);
    page->BeforeEditing();
    CCQRXTextField* field = textOf(page, col("Photo"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->inTextField->text(), id == 1 ? q("(276 bytes)") : QString());
    EXPECT_TRUE(field->inTextField->isReadOnly());
    field->inTextField->setFocus();
    QTest::keyClicks(field->inTextField, q("x"));
    EXPECT_EQ(field->inTextField->text(), id == 1 ? q("(276 bytes)") : QString());

    textOf(page, col("FirstName"))->inTextField->setText(q("Renamed"));
    page->SetContentsChanged(true);
    ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
    EXPECT_EQ(scratch.count(q("customer"), q("FirstName = 'Renamed' AND CustomerId = %1").arg(id)), 1);
    EXPECT_EQ(photo(id), id == 1 ? png : QByteArray("<null>"));
  }
  EXPECT_EQ(QRXBinarySizeField::sizeText(1), q("(1 byte)"));
}

// A text field on a date or time column stores the date or time typed in
// its column's one form, NULL for an empty text, or refuses the save with
// one alert naming the field and leaves the row as it was.
TEST_P(DefaultPage, DatesAndTimesTypedAreStoredAsTypedOrRefused) {
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::English, QLocale::UnitedKingdom);
  const QString table = q("my purchases");
  const auto stored = [&](const QString& condition) { return scratch.count(q("\"my purchases\""), condition); };
  const struct {
    qint64 row;  // 0: a new record
    const char* column;
    const char* typed;
    const char* condition;  // what the row holds afterwards; nullptr: refused
    const char* what;       // the refusal's word
  } cases[] = {
      {1, "bought", "30/02/2024", nullptr, "date"},
      {1, "bought", "31/04/2024", nullptr, "date"},
      {1, "bought", "12", nullptr, "date"},
      {1, "at time", "25:99", nullptr, "time"},
      {0, "bought", "30/02/2024", nullptr, "date"},
      {0, "at time", "7:5", nullptr, "time"},
      {1, "bought", "15/03/2016", "id=1 and bought='2016-03-15'", ""},
      {1, "at time", "7:05", "id=1 and \"at time\"='07:05:00'", ""},
      {1, "at time", "23:59:59", "id=1 and \"at time\"='23:59:59'", ""},
      {1, "bought", "", "id=1 and bought is null", ""},
      {1, "at time", "", "id=1 and \"at time\" is null", ""},
      {0, "bought", "29/02/2024", "id>1 and bought='2024-02-29'", ""},
      {0, "at time", "7:05", "id>1 and \"at time\"='07:05:00'", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.typed + (c.row == 0 ? " new" : " stored"));
    const qint64 rowsBefore = scratch.count(q("\"my purchases\""));
    const qint64 untouched = stored(q("id=1 and bought='2024-12-31' and \"at time\"='10:15:00'"));
    QRXWindowPageDefaut* page = open(table, c.row);
    page->BeforeEditing();
    if (c.row == 0) textOf(page, q("item"))->inTextField->setText(q("Thé; 'vert'"));
    CCQRXTextField* field = textOf(page, q(c.column));
    ASSERT_NE(field, nullptr);
    field->inTextField->setText(q(c.typed));
    page->SetContentsChanged(true);
    qrxtest::doubles().dialogs->messages.clear();
    const bool saved = page->SaveChanges(QString(), QString());
    if (c.condition != nullptr) {
      ASSERT_TRUE(saved) << alerts().join(u'|').toStdString();
      EXPECT_EQ(stored(q(c.condition)), 1);
      ASSERT_TRUE(
          scratch.exec(q("update \"my purchases\" set bought='2024-12-31', \"at time\"='10:15:00' where id=1")));
      continue;
    }
    EXPECT_FALSE(saved);
    // The reader's sentence, which goes on to show the form the field takes.
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts().first().startsWith(
        q("The value of \"%1\" is not a %2: \"%3\" (type a %2 such as ").arg(q(c.column), q(c.what), q(c.typed))))
        << alerts().first().toStdString();
    EXPECT_TRUE(alerts().first().endsWith(u'\n' + QRXPageWindow::kRecordNotSaved()));
    EXPECT_EQ(scratch.count(q("\"my purchases\"")), rowsBefore);
    EXPECT_EQ(stored(q("id=1 and bought='2024-12-31' and \"at time\"='10:15:00'")), untouched);
  }
}

// A date shows in a form the user's date format reads back, in every
// locale: under the C locale, whose short date names the month, as under
// a day-first or month-first one. Saving the shown text again stores the
// same day.
TEST_P(DefaultPage, ADateShowsAsTheDateFieldsReadItBackInEveryLocale) {
  const struct {
    QLocale locale;
    const char* shown;
  } locales[] = {
      {QLocale::c(), "31/12/2024"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "12/31/2024"},
  };
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale.name().toStdString());
    qrxtest::doubles().desktop->pinnedLocale = l.locale;
    QRXWindowPageDefaut* page = open(q("my purchases"), 1);
    page->BeforeEditing();
    QRXTextField* bought = textOf(page, q("bought"))->inTextField;
    EXPECT_EQ(bought->text(), q(l.shown));
    // Typed again as shown (a blank after it, so that it counts as typed).
    bought->setText(bought->text() + u' ');
    textOf(page, q("item"))->inTextField->setText(q("Shown; again"));
    page->SetContentsChanged(true);
    ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
    EXPECT_EQ(scratch.count(q("\"my purchases\""), q("id=1 and item='Shown; again' and bought='2024-12-31'")), 1);
  }
}

// The generated page carries the designed pages' toolbar at its top: the
// moves follow the selection it was opened with, and OK saves what the page
// shows and closes it.
TEST_P(DefaultPage, TheToolbarMovesAndOkSavesTheRecord) {
  QRXWindowPageDefaut* page = open(q("customer"), 1);
  QRXToolbarNavigation* bar = page->navigationToolbar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(page->toolBarArea(bar), Qt::TopToolBarArea);
  for (QAction* item : {bar->ToolItemFirst, bar->ToolItemPrec, bar->ToolItemNext, bar->ToolItemLast,
                        bar->ToolItemCancel, bar->ToolItemOk})
    EXPECT_TRUE(bar->actions().contains(item)) << item->objectName().toStdString();
  auto selection = std::make_shared<QRXSelection>(q("customer"), 1);
  selection->AddElements({1, 2, 3});
  page->SetSelection(selection, 1);
  page->BeforeEditing();
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  EXPECT_TRUE(bar->isVisible());
  // Every field of the content lies below the bar.
  EXPECT_GE(page->centralWidget()->geometry().top(), bar->geometry().bottom());

  EXPECT_FALSE(bar->ToolItemFirst->isEnabled());
  EXPECT_TRUE(bar->ToolItemNext->isEnabled());
  bar->ToolItemNext->trigger();
  ASSERT_EQ(page->mRowID, 2);
  EXPECT_EQ(textOf(page, col("CustomerId"))->inTextField->text(), q("2"));

  QRXTextField* first = textOf(page, col("FirstName"))->inTextField;
  first->setFocus();
  first->selectAll();
  QTest::keyClicks(first, q("Toolbar; 'ok'"));
  ASSERT_TRUE(page->ContentsChanged());
  bar->ToolItemOk->trigger();
  EXPECT_FALSE(page->isVisible()) << alerts().join(u'|').toStdString();

  std::shared_ptr<QRXDatabase> other = scratch.otherClient();
  ASSERT_NE(other, nullptr);
  RecordSetPtr row = other->SQLSelect(q("select FirstName from customer where CustomerId=2"));
  ASSERT_TRUE(row && !row->IsEOF());
  EXPECT_EQ(row->IdxField(1).StringValue(), q("Toolbar; 'ok'"));
}

TEST_P(DefaultPage, FileCloseClosesThePage) {
  QRXWindowPageDefaut* page = open(q("trio"), 1);
  page->BeforeEditing();
  page->show();
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page));
  EXPECT_TRUE(MenuCommands::dispatch(q("FichierClose")));
  EXPECT_FALSE(page->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, DefaultPage, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

// A column the engine gives its values (a generated column, and on
// PostgreSQL an identity key generated always) is shown and not typed
// into; no save, of a stored record or of a new one, writes it.
TEST_P(DefaultPage, GeneratedColumnsAreShownAndNeverWritten) {
  ASSERT_TRUE(scratch.exec(
      q(R"(CREATE TABLE "Generated Rows" (
  id %1,
  qty INTEGER,
  doubled INTEGER GENERATED ALWAYS AS (qty * 2) STORED,
  note TEXT
);
INSERT INTO "Generated Rows" (qty, note) VALUES (3, 'a');)")
          .arg(isPostgres() ? q("INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY") : q("INTEGER PRIMARY KEY"))));
  db->Refresh();
  const QString table = q("Generated Rows");
  QRXWindowPageDefaut* page = open(table, 1);
  page->BeforeEditing();
  CCQRXTextField* doubled = textOf(page, q("doubled"));
  ASSERT_NE(doubled, nullptr);
  EXPECT_EQ(doubled->inTextField->text(), q("6"));
  EXPECT_TRUE(doubled->inTextField->isReadOnly());
  // What refuses typing looks so: the generated column and the stored key
  // on a ground of their own, never an editable field's.
  const auto ground = [](CCQRXTextField* field) { return field->inTextField->palette().color(QPalette::Base); };
  const QColor editable = ground(textOf(page, q("qty")));
  const auto looksReadOnly = [&](CCQRXTextField* field) { return ground(field) != editable; };
  ASSERT_NE(textOf(page, q("id")), nullptr);
  EXPECT_TRUE(textOf(page, q("id"))->inTextField->isReadOnly());
  EXPECT_TRUE(looksReadOnly(doubled));
  EXPECT_TRUE(looksReadOnly(textOf(page, q("id"))));
  EXPECT_FALSE(looksReadOnly(textOf(page, q("qty"))));
  textOf(page, q("qty"))->inTextField->setText(q("4"));
  page->SetContentsChanged(true);
  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  EXPECT_EQ(scratch.count(q("\"Generated Rows\""), q("id = 1 AND qty = 4 AND doubled = 8")), 1);

  QRXWindowPageDefaut* fresh = open(table, 0);
  fresh->BeforeEditing();
  EXPECT_TRUE(looksReadOnly(textOf(fresh, q("doubled"))));
  EXPECT_EQ(looksReadOnly(textOf(fresh, q("id"))), textOf(fresh, q("id"))->inTextField->isReadOnly());
  textOf(fresh, q("qty"))->inTextField->setText(q("5"));
  textOf(fresh, q("note"))->inTextField->setText(q("new"));
  fresh->SetContentsChanged(true);
  ASSERT_TRUE(fresh->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  EXPECT_EQ(scratch.count(q("\"Generated Rows\""), q("id = %1 AND doubled = 10 AND note = 'new'").arg(fresh->mRowID)),
            1);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

// A column of no declared type (SQLite keeps each of its values in a kind
// of its own): bytes show their size and cannot be typed into; a save of
// another field keeps every value in its kind; a text typed is stored in
// the kind its form shows, and "007" stays a text.
class UntypedPage : public DefaultPage {};

TEST_P(UntypedPage, BytesShowTheirSizeAndEveryValueKeepsItsKind) {
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE loose (\n  id INTEGER PRIMARY KEY,\n  raw,\n  note TEXT\n);\n"
                             "INSERT INTO loose VALUES (1, X'00FF10', 'a'), (2, 'plain text', 'b'), (3, 42, 'c'), "
                             "(4, 2.0, 'd'), (5, '42', 'e'), (6, NULL, 'f');")));
  db->Refresh();
  const auto stored = [&](qint64 id) {
    RecordSetPtr row = scratch.query(q("SELECT typeof(raw) || ' ' || quote(raw) FROM loose WHERE id = %1").arg(id));
    return row && !row->IsEOF() ? row->IdxField(1).StringValue() : q("<none>");
  };
  const struct {
    qint64 id;
    const char* shown;
    const char* kept;
  } rows[] = {{1, "(3 bytes)", "blob X'00FF10'"},
              {2, "plain text", "text 'plain text'"},
              {3, "42", "integer 42"},
              {4, "2.0", "real 2.0"},
              {5, "42", "text '42'"},
              {6, "", "null NULL"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    QRXWindowPageDefaut* page = open(q("loose"), row.id);
    page->BeforeEditing();
    CCQRXTextField* raw = textOf(page, q("raw"));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->inTextField->text(), q(row.shown));
    EXPECT_EQ(raw->inTextField->isReadOnly(), row.id == 1);
    textOf(page, q("note"))->inTextField->setText(q("edited"));
    page->SetContentsChanged(true);
    ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
    EXPECT_EQ(scratch.count(q("loose"), q("note = 'edited' AND id = %1").arg(row.id)), 1);
    EXPECT_EQ(stored(row.id), q(row.kept));
  }
  const struct {
    qint64 id;
    const char* typed;
    const char* stored;
  } typed[] = {{2, "43", "integer 43"}, {3, "007", "text '007'"}, {4, "-0.5", "real -0.5"}, {5, "x y", "text 'x y'"}};
  for (const auto& t : typed) {
    SCOPED_TRACE(t.typed);
    QRXWindowPageDefaut* page = open(q("loose"), t.id);
    page->BeforeEditing();
    textOf(page, q("raw"))->inTextField->setText(q(t.typed));
    page->SetContentsChanged(true);
    ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
    EXPECT_EQ(stored(t.id), q(t.stored));
  }
}

INSTANTIATE_TEST_SUITE_P(SQLite, UntypedPage, testing::Values(Engine::SQLite), recordstest::engineName);

}  // namespace
