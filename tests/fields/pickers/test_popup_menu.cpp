// The bound pop-up menu on the music-store database (SQLite and PostgreSQL):
// the track page's media type and genre, designed codes, the default row,
// duplicate and quoted labels, the change notice, the write rule, the
// search mode and the menu on a window that is no page window.
#include "fields/ChoiceFixture.h"
#include "fields/pickers/QRXPopupMenu.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMainWindow>

using namespace choicetest;
using windowstest::calls;

namespace {

// Records its events; answers the all-values text it is given.
class Menu : public QRXPopupMenu {
public:
  using QRXPopupMenu::QRXPopupMenu;
  QString allValues;
  QStringList rowsAtOpen;

protected:
  void GotFocus() override { calls() << q("GotFocus"); }
  void LostFocus() override { calls() << q("LostFocus"); }
  void Open() override {
    calls() << q("Open");
    for (const QString& row : rowsAtOpen) addItem(row);
  }
  void UserChangedPopupMenuValue() override { calls() << q("UserChanged"); }
  QString LineTextForAllValues() override { return allValues; }
  void Change() override { calls() << q("Change ") + currentText(); }
};

class PopupMenu : public ChoiceTest {
protected:
  Menu* mediaType(QWidget* parent = nullptr) {
    auto* menu = new Menu(parent != nullptr ? parent : page->area);
    menu->setObjectName(q("QRXTFTrack_MediaTypeId"));
    menu->mTableName = q("Track");
    menu->mFieldName = q("MediaTypeId");
    menu->mForeignTableName = q("MediaType");
    menu->mForeignCodeFieldName = q("MediaTypeId");
    menu->mForeignValueFieldName = q("Name");
    menu->SetDatabase(db);
    return menu;
  }
  QString saved(QRXPopupMenu& menu) {
    DatabaseRecord record;
    menu.SaveToDatabaseRecord(record);
    return record.Contains(menu.mFieldName) ? record.Column(menu.mFieldName) : q("<nothing>");
  }
};

}  // namespace

TEST_P(PopupMenu, TheTrackPagesMediaTypeShowsLabelsAndStoresCodes) {
  Menu* menu = mediaType();
  menu->Event_Open();
  EXPECT_EQ(rowsOf(*menu), (QStringList{q("Compressed audio file"), q("Lossless audio file"), q("Lossless audio file"),
                                        q("O'Neil; \"live\""), q("Protected audio file"), q("Purchased video file"),
                                        q("Streamed audio file")}));
  EXPECT_EQ(menu->mListedesCodesAEnregistrer.value(0), q("1"));
  EXPECT_EQ(menu->mListedesCodesAEnregistrer.value(4), q("2"));
  RecordSetPtr rows = track(1);
  menu->PopulateFromRecordSet(rows.get());
  EXPECT_EQ(menu->currentText(), q("Lossless audio file"));
  EXPECT_EQ(menu->GetValue(), q("3"));
  EXPECT_EQ(saved(*menu), q("3"));
  EXPECT_FALSE(page->ContentsChanged());
  // Two rows of one label: the first one's code, whichever was picked.
  menu->SetValue(q("7"));
  EXPECT_EQ(menu->ListIndex(), 2);
  EXPECT_EQ(menu->GetValue(), q("3"));
  // A code the menu does not hold selects nothing and shows nothing.
  menu->SetValue(q("99"));
  EXPECT_EQ(menu->ListIndex(), -1);
  EXPECT_EQ(menu->GetValue(), QString());
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_P(PopupMenu, ModesAndCodesOfTheDesignedRows) {
  struct Case {
    const char* codes;
    bool storeText;
    const char* value;
    const char* shown;
    const char* got;
  };
  const Case cases[] = {
      {"", false, "Blue", "Blue", "Blue"}, {"a\rB\rc", false, "b", "Green", "B"},
      {"a\rB\rc", false, "Green", "", ""}, {"a\rB\rc", true, "green", "Green", "Green"},
      {"a\rB", false, "Blue", "", ""},  // the row without a code answers no code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codes) + "|" + c.value);
    auto* menu = new Menu(page->area);
    menu->mTableName = q("track");
    menu->mFieldName = q("Composer");
    menu->addItems({q("Red"), q("Green"), q("Blue")});
    menu->mCodesAEnregistrer = q(c.codes);
    menu->mStoreForeignValuesInsteadOfCode = c.storeText;
    menu->Event_Open();
    menu->SetValue(q(c.value));
    EXPECT_EQ(menu->currentText(), q(c.shown));
    EXPECT_EQ(menu->GetValue(), q(c.got));
    delete menu;
  }
}

TEST_P(PopupMenu, NullLoadsTheDefaultRowAndOnlyAPickOrTheDefaultMarks) {
  Menu* genre = mediaType();
  genre->mFieldName = q("GenreId");
  genre->mForeignTableName = q("Genre");
  genre->mForeignCodeFieldName = q("GenreId");
  genre->Event_Open();
  RecordSetPtr rows = track(1);  // no genre
  // Without a default the NULL stays empty, though a genre has no label.
  genre->PopulateFromRecordSet(rows.get());
  EXPECT_EQ(genre->GetValue(), QString());
  EXPECT_EQ(saved(*genre), QString());
  EXPECT_FALSE(page->ContentsChanged());

  const int first = genre->itemText(0).isEmpty() ? 1 : 0;  // SQLite sorts the NULL label first
  genre->mDefaultValueIndex = first;
  genre->PopulateFromRecordSet(rows.get());
  EXPECT_EQ(genre->ListIndex(), first);
  EXPECT_EQ(genre->currentText(), q("Alternative"));
  EXPECT_EQ(genre->GetValue(), q("4"));
  EXPECT_TRUE(page->ContentsChanged());

  page->SetContentsChanged(false);
  rows = track(2);
  genre->PopulateFromRecordSet(rows.get());
  EXPECT_EQ(genre->currentText(), q("Jazz"));
  EXPECT_FALSE(page->ContentsChanged());
  genre->setCurrentIndex(genre->findText(q("Rock")));  // as the list does for a pick
  EXPECT_TRUE(page->ContentsChanged());
  EXPECT_EQ(genre->GetValue(), q("1"));
}

TEST_P(PopupMenu, ADisabledMenuRaisesChangeButMarksNothing) {
  Menu* menu = mediaType();
  menu->Event_Open();
  menu->setEnabled(false);
  calls().clear();
  menu->setCurrentIndex(1);
  EXPECT_EQ(calls(), QStringList{q("Change Lossless audio file")});
  EXPECT_FALSE(page->ContentsChanged());
}

TEST_P(PopupMenu, AnotherTablesMenuWritesNothing) {
  Menu* menu = mediaType();
  menu->mTableName = q("Album");
  menu->Event_Open();
  menu->setCurrentIndex(3);
  EXPECT_EQ(saved(*menu), q("<nothing>"));
  menu->mTableName = q("TRACK");  // table names compare ignoring case
  EXPECT_EQ(saved(*menu), q("6"));
}

TEST_P(PopupMenu, FocusNoticesFollowTheValue) {
  Menu* menu = mediaType();
  menu->Event_Open();
  menu->SetValue(q("1"));
  calls().clear();
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QFocusEvent toList(QEvent::FocusOut, Qt::PopupFocusReason);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(menu, &in);
  menu->setCurrentIndex(4);
  QCoreApplication::sendEvent(menu, &toList);
  QCoreApplication::sendEvent(menu, &out);
  QCoreApplication::sendEvent(menu, &in);
  QCoreApplication::sendEvent(menu, &out);
  EXPECT_EQ(calls(), (QStringList{q("GotFocus"), q("Change Protected audio file"), q("UserChanged"), q("LostFocus"),
                                  q("page.ControlJustLostFocus QRXTFTrack_MediaTypeId"), q("GotFocus"), q("LostFocus"),
                                  q("page.ControlJustLostFocus QRXTFTrack_MediaTypeId")}));
}

TEST_P(PopupMenu, SearchModeTagsRowsAndComposesTheCondition) {
  Menu* menu = mediaType();
  menu->allValues = q("All media types");
  menu->Event_Open();
  ASSERT_TRUE(menu->HasFirstLineSearchAll());
  ASSERT_EQ(menu->count(), 9);
  EXPECT_EQ(menu->itemText(0), q("All media types"));
  EXPECT_EQ(menu->ListIndex(), 0);
  EXPECT_EQ(calls().last(), q("Open"));
  EXPECT_EQ(menu->ComposeSQLSearch(q("x=1"), q("ignored")), QString());
  EXPECT_EQ(menu->GetValue(), QString());
  menu->SetValue(q("6"));
  EXPECT_EQ(menu->currentText(), q("O'Neil; \"live\""));
  EXPECT_EQ(menu->GetValue(), q("6"));
  EXPECT_EQ(menu->ComposeSQLSearch(q("x=1"), QString()), q("(Track.MediaTypeId=6) and (x=1)"));
  // Texts stored: the label as a literal, which runs as composed.
  menu->mStoreForeignValuesInsteadOfCode = true;
  menu->mTableName = q("mediatype");
  menu->mFieldName = q("Name");
  const QString condition = menu->ComposeSQLSearch(q("1=1"), QString());
  EXPECT_EQ(condition, q("(mediatype.Name='O''Neil; \"live\"') and (1=1)"));
  RecordSetPtr found = db->SQLSelect(q("select MediaTypeId from mediatype where ") + condition);
  ASSERT_TRUE(found);
  ASSERT_FALSE(found->IsEOF());
  EXPECT_EQ(found->IdxField(1).IntegerValue(), 6);
  EXPECT_TRUE(menu->mListedesCodesAEnregistrer.isEmpty());
}

TEST_P(PopupMenu, FormerCrashPathsEndQuietly) {
  // A menu on a window that is no page window fills nothing and writes nothing.
  QMainWindow plain;
  Menu* alone = mediaType(&plain);
  alone->Event_Open();
  EXPECT_EQ(alone->count(), 0);
  EXPECT_EQ(saved(*alone), q("<nothing>"));
  // The search mode without a database keeps its all-values row only.
  Menu* search = mediaType();
  search->SetDatabase(nullptr);
  search->allValues = q("All");
  search->Event_Open();
  EXPECT_EQ(search->count(), 2);
  search->SetValue(q("3"));
  EXPECT_EQ(search->ListIndex(), -1);
  // A failed foreign query shows the error and keeps the rows.
  Menu* failing = mediaType();
  failing->rowsAtOpen = {q("kept")};
  failing->mForeignValueFieldName = q("NoSuchColumn");
  failing->Event_Open();
  EXPECT_EQ(rowsOf(*failing), QStringList{q("kept")});
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().first().startsWith(q("Database Error: ")));
}

INSTANTIATE_TEST_SUITE_P(Engines, PopupMenu, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);
