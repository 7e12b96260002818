// The text field's search in its foreign table on an SQLite file: query
// order and captions, typed SQL matched literally, the choice at focus loss
// (one row, several rows offered, dismissal), results dropped when the text
// empties, and SetForeignRowID.
#include "fields/QRXTextField.h"
#include "support/Doubles.h"
#include "windows/WindowsTestSupport.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

class RemoteSearch : public testing::Test {
protected:
  void SetUp() override {
    recordstest::resetModule();
    calls().clear();
    QString error;
    ASSERT_TRUE(scratch.open(Engine::SQLite, q(R"(CREATE TABLE artist (
  artistid INTEGER PRIMARY KEY,
  name VARCHAR(120),
  first TEXT
);
CREATE TABLE album (
  albumid INTEGER PRIMARY KEY,
  title TEXT NOT NULL,
  artistid INTEGER REFERENCES artist (artistid)
);
INSERT INTO artist VALUES (1, 'Smith', 'John');
INSERT INTO artist VALUES (2, 'Smithers', 'Ann');
INSERT INTO artist VALUES (3, 'O''Brien; x', 'Pat');
INSERT INTO artist VALUES (4, 'Jones', 'Ann');
INSERT INTO album VALUES (1, 'First', NULL);)"),
                             &error))
        << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    page.reset(new TestPage(db, q("album"), 1));
    name = new QRXTextField(page->area);
    name->setObjectName(q("QRXTFArtist_Name"));
    name->mTableName = q("artist");
    name->mFieldName = q("name");
    name->mJoinClause = q("JOIN artist USING (artistid)");
    name->mAllowRemoteSearch = true;
    name->SetDatabase(db);
  }
  void TearDown() override {
    page.reset();
    recordstest::resetModule();
  }
  QStringList captions() const {
    QStringList texts;
    for (const auto& item : name->SearchResults()) texts << item.text;
    return texts;
  }
  void loseFocus() {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(name, &out);
  }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  std::unique_ptr<TestPage> page;
  QRXTextField* name = nullptr;
};

}  // namespace

TEST_F(RemoteSearch, StartsWithAndContainsInColumnOrderWithDisplayColumns) {
  name->setText(q("smi"));
  EXPECT_EQ(captions(), (QStringList{q("Create new\u2026"), q("-"), q("Smith"), q("Smithers")}));
  name->mStartOrContainsRemoteSearch = 1;
  name->mRemoteSearchDisplay = q("first");
  name->setText(q("th"));
  EXPECT_EQ(captions(), (QStringList{q("Create new\u2026"), q("-"), q("Smith -John"), q("Smithers -Ann")}));
  EXPECT_EQ(name->SearchResults().at(3).tag.toLongLong(), 2);
  name->mRemoteSearchFields = q("first");
  name->setText(q("ann"));
  EXPECT_EQ(captions(), (QStringList{q("Create new\u2026"), q("-"), q("Jones -Ann"), q("Smithers -Ann")}));
}

TEST_F(RemoteSearch, TypedSqlIsMatchedLiterally) {
  name->setText(q("o'b"));
  EXPECT_EQ(captions(), QStringList{q("O'Brien; x")});
  name->setText(q("x' OR '1'='1"));
  EXPECT_TRUE(captions().isEmpty());
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty());
  name->setText(q("%s"));  // "%" stays a wildcard
  EXPECT_EQ(captions(), (QStringList{q("Create new\u2026"), q("-"), q("Jones"), q("Smith"), q("Smithers")}));
}

TEST_F(RemoteSearch, OneResultIsTakenAtFocusLossAndOnlyOnce) {
  struct Holder : QObject, QRXTextFieldHolder {
    QStringList chosen;
    void ChooseRemoteValue(QRXTextField*, const QString& t, qint64 id) override {
      chosen << t + q(" ") + QString::number(id);
    }
  } holder;
  name->SetHolder(&holder, &holder);
  name->setText(q("jo"));
  loseFocus();
  EXPECT_EQ(name->text(), q("Jones"));
  EXPECT_EQ(name->mForeignRowID, 4);
  EXPECT_EQ(holder.chosen, QStringList{q("artist 4")});
  EXPECT_TRUE(name->SearchResults().empty());
  EXPECT_TRUE(page->ContentsChanged());
  loseFocus();
  EXPECT_EQ(holder.chosen.size(), 1);
}

TEST_F(RemoteSearch, SeveralResultsAreOfferedAndADismissalLinksNothing) {
  auto& menus = *qrxtest::doubles().popupMenus;
  menus.choices = {q("Smithers"), QString()};
  name->setText(q("smi"));
  loseFocus();
  ASSERT_EQ(menus.shown.size(), 1u);
  EXPECT_EQ(name->mForeignRowID, 2);
  EXPECT_EQ(name->text(), q("Smithers"));
  name->mForeignRowID = 0;
  name->setText(q("smi"));
  loseFocus();
  EXPECT_EQ(name->mForeignRowID, 0);
  EXPECT_EQ(name->text(), q("smi"));
}

TEST_F(RemoteSearch, EmptiedOrFruitlessTextDropsTheResults) {
  name->setText(q("jo"));
  EXPECT_FALSE(name->SearchResults().empty());
  name->setText(QString());
  EXPECT_TRUE(name->SearchResults().empty());
  name->setText(q("jo"));
  name->setText(q("jozz"));
  loseFocus();
  EXPECT_EQ(name->mForeignRowID, 0);
}

TEST_F(RemoteSearch, SetForeignRowIDShowsTheLinkedValue) {
  name->SetForeignRowID(3);
  EXPECT_EQ(name->text(), q("O'Brien; x"));
  EXPECT_EQ(name->mForeignRowID, 3);
}
