// The table-button palette: restacking and visibility, the see-in-palette
// right of the user's groups over a users fixture, the end-session button,
// the registry of palettes, and its close box, which never leaves the
// program without a window to quit from.
#include "AppTestSupport.h"

#include "app/QRXWindowFilePalette.h"
#include "appbase/PositionSavingWindow.h"
#include "appbase/QRXWindowMenu.h"
#include "db/QRXTable.h"
#include "windows/QRXBevelTableBtn.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWindow>

namespace {

using apptest::AppTest;
using namespace QRXDatabaseModule;

class PaletteTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    program = &makeApp();
    palette = std::make_unique<QRXWindowFilePalette>();
    palette->setCentralWidget(new QWidget);
  }
  QRXBevelTableBtn* button(const QString& table, int top, int height) {
    auto* b = new QRXBevelTableBtn(palette->centralWidget());
    b->mTableName = table;
    b->setGeometry(5, top, 80, height);
    return b;
  }
  // "table@top" of each button in control order, "-" before a hidden one.
  QStringList layout() const {
    QStringList out;
    for (QRXBevelTableBtn* b : palette->tableButtons())
      out << (b->isHidden() ? "-" : "") + b->mTableName + "@" + QString::number(b->y());
    return out;
  }

  // Windows an earlier test left shown would count as the user's.
  static void hideOtherWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
  }

  apptest::ScriptedApp* program = nullptr;
  std::unique_ptr<QRXWindowFilePalette> palette;
};

TEST_F(PaletteTest, VisibleButtonsArePackedFromTheTopInTheOrderOfTheirPlaces) {
  struct Case {
    std::vector<std::pair<int, int>> topsAndHeights;  // buttons a, b, c
    QString table;
    bool visible;
    QStringList expected;
  };
  const std::vector<Case> cases = {
      {{{40, 24}, {100, 24}, {70, 24}}, "nothing", true, {"a@1", "b@51", "c@26"}},
      {{{0, 24}, {30, 30}, {90, 24}}, "A", true, {"a@1", "b@26", "c@57"}},
      {{{1, 24}, {26, 24}, {51, 24}}, "b", false, {"a@1", "-b@26", "c@26"}},
      // Equal places keep the order they were in.
      {{{10, 24}, {10, 24}, {10, 24}}, "c", true, {"a@1", "b@26", "c@51"}},
  };
  for (const Case& c : cases) {
    qDeleteAll(palette->tableButtons());
    button("a", c.topsAndHeights[0].first, c.topsAndHeights[0].second);
    button("b", c.topsAndHeights[1].first, c.topsAndHeights[1].second);
    button("c", c.topsAndHeights[2].first, c.topsAndHeights[2].second);
    palette->ShowTableButton(c.table, c.visible);
    EXPECT_EQ(layout(), c.expected) << c.table.toStdString();
  }
  // Shown again, the hidden one ties with c at 26 and stays before it.
  palette->ShowTableButton("B", true);
  EXPECT_EQ(layout(), (QStringList{"a@1", "b@26", "c@51"}));
}

TEST_F(PaletteTest, ButtonsOfOneTableGoTogetherAndOtherControlsStay) {
  auto* other = new QWidget(palette->centralWidget());
  other->setGeometry(0, 300, 10, 10);
  button("artist", 0, 20);
  button("album", 21, 20);
  button("ARTIST", 42, 20);
  palette->ShowTableButton("Artist", false);
  EXPECT_EQ(layout(), (QStringList{"-artist@0", "album@1", "-ARTIST@42"}));
  palette->ShowTableButton("artist", true);
  EXPECT_EQ(layout(), (QStringList{"artist@1", "album@22", "ARTIST@43"}));
  EXPECT_EQ(other->y(), 300);
}

TEST_F(PaletteTest, TheEndSessionButtonIsShownOrHiddenWhenThereIsOne) {
  button("artist", 50, 20);
  palette->ShowOrHideEndSessionButton(false);  // none: nothing changes
  EXPECT_EQ(layout(), QStringList{"artist@50"});
  auto* end = new QWidget(palette->centralWidget());
  end->setObjectName(QStringLiteral("QRXBevelTableBtnFinSession"));
  palette->ShowOrHideEndSessionButton(false);
  EXPECT_TRUE(end->isHidden());
  palette->ShowOrHideEndSessionButton(true);
  EXPECT_FALSE(end->isHidden());
  EXPECT_EQ(layout(), QStringList{"artist@50"});
}

TEST_F(PaletteTest, TheRefreshAppliesTheGroupsPaletteRightsNotTheAdministratorFlag) {
  const QString path = sqliteFile("users.sqlite");
  apptest::createUsersDatabase(path);
  QRXAppendDatabase(SQLiteDatabase::create(path), QString(), false);
  ASSERT_TRUE(QRXConnect());
  // The button carries the table's name in the schema model (as the engine
  // spells it, blanks included), which is what the palette compares.
  const QString artists = QRXGetDatabase(1)->GetTable(QStringLiteral("the artists; all"))->TableName;
  ASSERT_EQ(artists, "the artists; all");
  button(artists, 0, 20);
  button("__users", 21, 20);
  button("not in any database", 42, 20)->hide();
  auto* end = new QWidget(palette->centralWidget());
  end->setObjectName(QStringLiteral("QRXBevelTableBtnFinSession"));

  apptest::logIn(1, true, false);  // an administrator whose group sees only __users in the palette
  QRXGroupRights users;
  users.tableName = QStringLiteral("__USERS");
  users.fieldName = QStringLiteral("*");
  users.allow_see_table_in_palette = true;
  QRXGroupRights seeArtists = users;
  seeArtists.tableName = QStringLiteral("The Artists; All");
  seeArtists.allow_see_table_in_palette = false;
  seeArtists.allow_see_table = true;
  QRXCurrentGroupRights = {users, seeArtists};
  QRXCurrentUserRights.show_disconnect_user = false;
  program->DefineNewWindowFilePalette(palette.get());
  program->DefineNewWindowFilePalette(palette.get());
  EXPECT_EQ(program->mPaletteWindow.size(), 2);
  program->RefreshPalettes();
  EXPECT_TRUE(palette->isVisible());
  EXPECT_EQ(layout(), (QStringList{"-the artists; all@1", "__users@1", "-not in any database@42"}))
      << layout().join('|').toStdString();
  EXPECT_TRUE(end->isHidden());

  QRXCurrentGroupRights = {seeArtists};
  QRXCurrentGroupRights.front().allow_see_table_in_palette = true;
  QRXCurrentUserRights.show_disconnect_user = true;
  program->RefreshPalettes();
  EXPECT_EQ(layout(), (QStringList{"the artists; all@1", "-__users@1", "-not in any database@42"}))
      << layout().join('|').toStdString();
  EXPECT_FALSE(end->isHidden());
}

TEST_F(PaletteTest, RegisteringNoPaletteIsAnErrorAndChangesNothing) {
  EXPECT_THROW(program->DefineNewWindowFilePalette(nullptr), NilObjectException);
  EXPECT_TRUE(program->mPaletteWindow.isEmpty());
  EXPECT_EQ(palette->windowType(), Qt::Tool);
}

// A tool window alone is stacked as any other: the palette stays above the
// document windows while the program is the active one, and lets another
// program's windows come over it, without hiding itself at either change.
TEST_F(PaletteTest, ThePaletteStaysAboveTheDocumentWindowsWhileTheProgramIsActive) {
  palette->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(palette.get()));
  const auto onTop = [this] { return palette->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); };
  EXPECT_TRUE(onTop());
  for (const auto& [state, above] : {std::pair{Qt::ApplicationInactive, false}, std::pair{Qt::ApplicationActive, true},
                                     std::pair{Qt::ApplicationHidden, false}, std::pair{Qt::ApplicationActive, true}}) {
    emit qApp->applicationStateChanged(state);
    EXPECT_EQ(onTop(), above) << state;
    EXPECT_TRUE(palette->isVisible()) << state;
    EXPECT_EQ(palette->windowType(), Qt::Tool) << state;
  }
}

// A dialog or a sheet comes above the palette: while one is in front the
// palette leaves its place above the other windows, and takes it again
// once the dialog is gone.
TEST_F(PaletteTest, DialogsAndSheetsComeAboveThePalette) {
  program->DefineNewWindowFilePalette(palette.get());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(palette.get()));
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  const auto onTop = [this] { return palette->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); };
  ASSERT_TRUE(onTop());
  PositionSavingWindow page;
  page.show();
  for (const Qt::WindowModality modality : {Qt::WindowModal, Qt::ApplicationModal}) {
    SCOPED_TRACE(modality);
    QDialog sheet(&page);
    sheet.setWindowModality(modality);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    QCoreApplication::processEvents();
    EXPECT_FALSE(onTop());
    EXPECT_TRUE(palette->isVisible());
    sheet.hide();
    QApplication::setActiveWindow(&page);
    QCoreApplication::processEvents();
    program->MenuTimerAction();  // the application's 100 ms pass
    EXPECT_TRUE(onTop());
  }
}

// The close box beside another window: the palette hides, stays in the
// Window menu, which shows it again, and comes back by itself once the
// last other window is gone. The program runs on, nothing asked.
TEST_F(PaletteTest, ItsCloseBoxHidesItWhileAnotherWindowIsShownAndLeavesAWayBack) {
  hideOtherWindows();
  auto windowMenu = std::make_shared<QRXWindowMenu>(QStringLiteral("Window"));
  bar->append(windowMenu);
  program->DefineNewWindowFilePalette(palette.get());
  PositionSavingWindow customers;
  customers.setWindowTitle(QStringLiteral("Customers List"));
  customers.show();
  const auto listed = [&windowMenu](QWidget* window) {
    for (int i = 0; i < windowMenu->count(); ++i)
      if (windowMenu->item(i)->windowTag() == window) return windowMenu->item(i);
    return MenuItem::Ptr();
  };
  ASSERT_TRUE(listed(palette.get()));

  EXPECT_FALSE(palette->close());
  EXPECT_FALSE(palette->isVisible());
  EXPECT_FALSE(palette->isClosed());
  EXPECT_TRUE(customers.isVisible());
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
  EXPECT_FALSE(program->pendingQuit());
  const MenuItem::Ptr entry = listed(palette.get());
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->action());
  EXPECT_TRUE(palette->isVisible());

  // Hidden again, then the last other window closed: the palette returns.
  EXPECT_FALSE(palette->close());
  program->MenuTimerAction();
  EXPECT_FALSE(palette->isVisible());
  customers.close();
  program->MenuTimerAction();
  EXPECT_TRUE(palette->isVisible());
  EXPECT_FALSE(program->pendingQuit());
}

// The close box with no other window asks whether to quit: Cancel keeps
// the palette; Quit quits as the Quit command does, closing the palette.
TEST_F(PaletteTest, ItsCloseBoxAloneAsksToQuit) {
  hideOtherWindows();
  program->DefineNewWindowFilePalette(palette.get());
  auto& dialogs = *qrxtest::doubles().dialogs;
  dialogs.messageAnswers.push_back(2);
  EXPECT_FALSE(palette->close());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages.front().message, QRXWindowFilePalette::kQuitWithoutPalette());
  EXPECT_EQ(dialogs.messages.front().actionCaption, QRXWindowFilePalette::kQuit());
  QCoreApplication::processEvents();
  EXPECT_TRUE(palette->isVisible());
  EXPECT_FALSE(program->pendingQuit());

  dialogs.messageAnswers.push_back(1);
  EXPECT_FALSE(palette->close());
  EXPECT_EQ(dialogs.messages.size(), 2u);
  for (int i = 0; i < 50 && !program->pendingQuit(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(program->pendingQuit(), std::optional<int>(0));
  EXPECT_TRUE(program->appQuitting());
  EXPECT_FALSE(palette->isVisible());
  EXPECT_TRUE(palette->isClosed());
}

}  // namespace
