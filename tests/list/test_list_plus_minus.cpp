// The plus and minus buttons under a record list and the list's answers
// about its columns, on SQLite and PostgreSQL: the editable-column codes,
// check-box, combo-box and popup-menu columns, the buttons' enabled state
// and pictures (a disabled list, the appearance preferences, the rights),
// the owner's take-overs and the timer that keeps hidden buttons in step.
#include "CellEditingSupport.h"

#include "appbase/NamedPictures.h"

#include <QTimer>
#include <QToolButton>

using namespace listtest;

namespace {

QImage iconOf(const QToolButton* button) {
  return button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}
QImage picture(const NamedPictures::Picture& named) { return named->convertToFormat(QImage::Format_ARGB32); }

class PlusMinus : public CellListFixture {
protected:
  CCQRXList& shownArtists(const std::function<void(CCQRXList&)>& configure = {}) {
    CCQRXList& l = makeList(q("artist"), q("artist.artistid,artist.name"), q("artist.artistid asc"), [&](CCQRXList& l) {
      l.iShowPlusMinusButton = true;
      if (configure) configure(l);
    });
    l.TimerPlusMoins()->stop();  // the test calls the refresh itself
    return drawn(l);
  }
  void select(qint64 row) {
    grid().setListIndex(row);
    list->RefreshSelectedRowIDsAndOffsets();
  }
};

TEST_P(PlusMinus, ColumnCodesAndFormats) {
  struct Case {
    const char* codes;
    qint64 column;
    bool editable;
    const char* kind;
  };
  const std::vector<Case> cases{{"F,T", 1, true, "T"},    {"F,T", 0, false, ""},    {"F,T", 5, false, ""},
                                {"t,ta", 0, true, "T"},   {"t,ta", 1, true, "TA"},  {"ALL", 7, true, "T"},
                                {"ALL", -1, true, "T"},   {"F,NM", 1, true, "NM"},  {"F,NM", -1, true, "NM"},
                                {"F,TA", -1, true, "TA"}, {"F,TRUE", 1, true, "T"}, {"", 0, false, ""},
                                {"F,1", 1, true, "T"}};
  shownArtists();
  for (const Case& c : cases) {
    grid().SetEditableColumns(q(c.codes));
    EXPECT_EQ(list->isColumnEditable(c.column), c.editable) << c.codes << " " << c.column;
    EXPECT_EQ(list->typeColumnEditable(c.column), q(c.kind)) << c.codes << " " << c.column;
  }
  grid().SetEditableColumns(q("F,NM"));
  EXPECT_FALSE(list->hasEditableColumns());
  grid().SetEditableColumns(q("F,ta"));
  EXPECT_TRUE(list->hasEditableColumns());

  list->mColumnFormat = q("RAW,check");
  EXPECT_TRUE(list->isCheckBoxColumn(1));
  EXPECT_FALSE(list->isCheckBoxColumn(0));
  EXPECT_FALSE(list->isCheckBoxColumn(-1));
  EXPECT_FALSE(list->isCheckBoxColumn(2));
}

TEST_P(PlusMinus, ComboAndPopupColumnsAreAskedForTheFirstRow) {
  cells.comboColumn = 1;
  cells.combo = ChoiceDictionary{{1, q("one")}};
  cells.popupColumn = 0;
  cells.popup = ChoiceDictionary();  // an empty dictionary is no popup menu
  shownArtists();
  EXPECT_TRUE(list->isComboBoxColumn(1));
  EXPECT_FALSE(list->isComboBoxColumn(0));
  EXPECT_FALSE(list->isPopupMenuColumn(0));
  EXPECT_EQ(cells.asked,
            QStringList({q("ValuesForCombobox 0,1,1"), q("ValuesForCombobox 0,0,1"), q("ValuesForPopupMenu 0,0,1")}));
  delete list;
  list = nullptr;
  cells.asked.clear();
  shownArtists([](CCQRXList& l) { l.mPermanentWHereClause = q("1=0"); });
  ASSERT_EQ(grid().RowCount(), 0);
  EXPECT_TRUE(list->isComboBoxColumn(1));
  EXPECT_EQ(cells.asked, QStringList({q("ValuesForCombobox 0,1,-1")}));
}

TEST_P(PlusMinus, ButtonStatesAndPictures) {
  struct Case {
    const char* name;
    std::optional<qint64> addRemove;  // "AppearenceAddRemoveButton"
    bool editKey;                     // "AppearenceEditButton" exists
    bool coloured;
  };
  const std::vector<Case> cases{{"no preferences", std::nullopt, false, false},
                                {"only the add-remove key", 1, false, false},
                                {"both keys", 1, true, true},
                                {"both keys, zero", 0, true, false}};
  for (const Case& c : cases) {
    PolicyStore store;
    if (c.addRemove) Utilitaires::SetPrefIntegerValue(q("AppearenceAddRemoveButton"), *c.addRemove, true);
    if (c.editKey) Utilitaires::SetPrefIntegerValue(q("AppearenceEditButton"), 1, true);
    delete list;
    list = nullptr;
    shownArtists();
    const auto pictureOf = [&](bool plus, bool enabled) {
      if (plus)
        return picture(c.coloured ? (enabled ? NamedPictures::plusvert() : NamedPictures::plusvertdisabled())
                                  : (enabled ? NamedPictures::plus() : NamedPictures::plusdisabled()));
      return picture(c.coloured ? (enabled ? NamedPictures::moinsrouge() : NamedPictures::moinsrougedisabled())
                                : (enabled ? NamedPictures::moins() : NamedPictures::moinsdisabled()));
    };
    EXPECT_EQ(iconOf(list->PlusBtn()), pictureOf(true, true)) << c.name;
    EXPECT_TRUE(list->PlusBtn()->isEnabled()) << c.name;
    EXPECT_FALSE(list->MoinsBtn()->isEnabled()) << c.name;  // nothing selected
    EXPECT_EQ(iconOf(list->MoinsBtn()), pictureOf(false, false)) << c.name;

    select(2);
    EXPECT_TRUE(list->MoinsBtn()->isEnabled()) << c.name;  // at once, through the selection change
    EXPECT_EQ(iconOf(list->MoinsBtn()), pictureOf(false, true)) << c.name;

    // A disabled list: both buttons off, the pictures as they were.
    list->setEnabled(false);
    list->ActivateBtnPlusBtnMoins();
    EXPECT_FALSE(list->PlusBtn()->isEnabled()) << c.name;
    EXPECT_FALSE(list->MoinsBtn()->isEnabled()) << c.name;
    EXPECT_EQ(iconOf(list->MoinsBtn()), pictureOf(false, true)) << c.name;
    list->setEnabled(true);

    // The flags: the plus button keeps its picture, the minus button's
    // follows its state.
    list->mCanAddRecord = false;
    list->mCanDeleteRecord = false;
    list->ActivateBtnPlusBtnMoins();
    EXPECT_FALSE(list->PlusBtn()->isEnabled()) << c.name;
    EXPECT_EQ(iconOf(list->PlusBtn()), pictureOf(true, true)) << c.name;
    EXPECT_FALSE(list->MoinsBtn()->isEnabled()) << c.name;
    EXPECT_EQ(iconOf(list->MoinsBtn()), pictureOf(false, false)) << c.name;
    delete list;
    list = nullptr;
  }
  // A list that may not add opens with the disabled plus picture.
  shownArtists([](CCQRXList& l) { l.mCanAddRecord = false; });
  EXPECT_EQ(iconOf(list->PlusBtn()), picture(NamedPictures::plusdisabled()));
}

TEST_P(PlusMinus, TheRightsDriveTheButtons) {
  loginAnn(scratch, *db, {});
  ASSERT_FALSE(HasFatalFailure());
  shownArtists();
  select(1);
  const std::vector<std::pair<QRXDatabaseModule::QRXGroupRights, std::pair<bool, bool>>> cases{
      {{q("artist"), q("*"), true, true, true, true, true}, {true, true}},
      {{q("artist"), q("*"), true, true, true, false, true}, {false, true}},
      {{q("artist"), q("*"), true, true, true, true, false}, {true, false}},
      {{q("album"), q("*"), true, true, true, true, true}, {false, false}}};
  for (const auto& [rights, expected] : cases) {
    QRXDatabaseModule::QRXCurrentGroupRights = {rights};
    list->ActivateBtnPlusBtnMoins();
    EXPECT_EQ(list->PlusBtn()->isEnabled(), expected.first) << rights.tableName.toStdString();
    EXPECT_EQ(list->MoinsBtn()->isEnabled(), expected.second) << rights.tableName.toStdString();
  }
}

TEST_P(PlusMinus, TheOwnerMayTakeEitherClickOver) {
  shownArtists([](CCQRXList& l) { l.mEditionMode = CCQRXList::PageWindowOnly; });
  select(0);
  cells.plusAnswer = true;
  cells.moinsAnswer = true;
  list->PlusBtn()->click();
  list->MoinsBtn()->click();
  EXPECT_EQ(cells.events.filter(q("Clic")), QStringList({q("ClicPlusButton"), q("ClicMoinsButton")}));
  EXPECT_TRUE(cells.opened.isEmpty());
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());

  cells.plusAnswer = false;
  cells.moinsAnswer = false;
  list->PlusBtn()->click();
  EXPECT_EQ(cells.opened, QStringList({q("1 artist 0")}));
  qrxtest::doubles().dialogs->messageAnswers.push_back(1);  // the default button keeps the records
  list->MoinsBtn()->click();
  ASSERT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
  EXPECT_EQ(qrxtest::doubles().dialogs->messages.front().message, CCQRXList::kDeleteRecordConfirmation());
  EXPECT_EQ(scratch.count(q("artist")), 60);
}

TEST_P(PlusMinus, HiddenButtonsStillFollowTheTimer) {
  CCQRXList& l = makeList(q("artist"), q("artist.artistid,artist.name"));
  l.RedrawListbox(true, false);
  window.show();
  EXPECT_TRUE(l.PlusBtn()->isHidden());
  EXPECT_TRUE(l.MoinsBtn()->isHidden());
  EXPECT_TRUE(l.TimerPlusMoins()->isActive());
  l.mCanAddRecord = false;
  EXPECT_TRUE(QTest::qWaitFor([&l] { return !l.PlusBtn()->isEnabled(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Engines, PlusMinus, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
