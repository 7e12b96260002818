// The grid's in-cell choice editors, its Edit-menu commands (copy, select
// all, deletion of lines with the preference and the confirmation), and
// what it paints: alternate and grey rows, cell colours, the selected cell,
// help tags of cut texts, scroll tracking.
#include "GridTestSupport.h"

#include "appbase/MenuModel.h"
#include "appbase/PreferenceFunctions.h"

#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

using E = RecordingOwner;

// ------------------------------------------------------------ in-cell editors

class EditorTest : public GridTest {
protected:
  // The row height of 18 is what the editor sizes in these tests are measured against. The genre
  // "Blues" and the empty genre are outside genres(), which gives the cases of a text that is not
  // offered.
  void SetUp() override {
    GridTest::SetUp();
    fill({"id", "genre", "media"}, {{"1", "Rock", "CD"}, {"2", "Blues", "LP"}, {"3", "", "CD"}});
    grid->setDefaultRowHeight(18);
    show();
  }
  static ChoiceDictionary genres() { return {{1, "Rock"}, {2, "Jazz"}}; }
};

TEST_F(EditorTest, ComboBoxOpensExactlyOverTheClickedCellAndReportsItsChoice) {
  owner.comboColumn = 1;
  owner.combo = genres();
  click(1, 1);
  ASSERT_TRUE(grid->insideCombobox);
  CCCombobox* combo = grid->insideCombobox;
  EXPECT_TRUE(combo->isVisible());
  EXPECT_EQ(combo->size(), QSize(98, 18));
  // The editor and the viewport need not share a parent, so both corners are mapped to the window
  // before they are compared.
  const QRect cell = grid->visualRect(grid->gridModel().index(1, 1));
  EXPECT_EQ(combo->mapTo(&window, QPoint(0, 0)), grid->viewport()->mapTo(&window, cell.topLeft()));
  EXPECT_EQ(combo->CB()->currentText(), "Blues");  // the cell's text, though not offered
  EXPECT_FALSE(owner.saw("CellClick"));
  EXPECT_FALSE(owner.saw("CellAction"));  // showing the text changes nothing
  // The popup question is not even put once the holder has answered with a combo box.
  EXPECT_EQ(owner.popupAsked, 0);

  // The editor takes the focus; that is no loss of focus of the grid.
  EXPECT_TRUE(combo->isAncestorOf(QApplication::focusWidget()));
  EXPECT_FALSE(owner.saw("LostFocus"));
  // Keyboard focus is inside the combo box, yet the grid still counts as focused: an editor opened
  // in a cell belongs to the grid for GotFocus and LostFocus.
  EXPECT_TRUE(grid->hasFocus());

  // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so the signal
  // is emitted by hand. Index 1 is the entry "Jazz", whose key is 2.
  combo->CB()->setCurrentIndex(1);
  emit combo->CB()->activated(1);
  EXPECT_EQ(grid->Cell(1, 1), "Jazz");
  EXPECT_TRUE(owner.events.contains(E::e("CellAction", {1, 1})));
  EXPECT_EQ(grid->GetComboBoxKey(), QVariant(2));
  EXPECT_EQ(grid->GetComboBoxValue(), QVariant("Jazz"));
}

TEST_F(EditorTest, TypedTextMatchesTheOfferedValuesIgnoringCase) {
  owner.comboColumn = 1;
  owner.combo = genres();
  click(2, 1);
  ASSERT_TRUE(grid->insideCombobox);
  QLineEdit* line = grid->insideCombobox->CB()->lineEdit();
  line->clear();
  QTest::keyClicks(line, "rock");
  // Compared in lower case because the cell may hold the text as typed or as offered. The number
  // of CellAction events is left open too, since the text changes with each keystroke.
  EXPECT_EQ(grid->Cell(2, 1).toLower(), "rock");
  EXPECT_GE(owner.count(E::e("CellAction", {2, 1})), 1);
  // The value comes back in the offered spelling, "Rock", with its key, although "rock" was typed.
  EXPECT_EQ(grid->GetComboBoxValue(), QVariant("Rock"));
  EXPECT_EQ(grid->GetComboBoxKey(), QVariant(1));

  line->setText("Swing");  // not offered: the cell takes it, no key
  EXPECT_EQ(grid->Cell(2, 1), "Swing");
  EXPECT_FALSE(grid->GetComboBoxKey().isValid());
}

TEST_F(EditorTest, PopupMenuOpensOnItsRowAndWritesTheChosenValue) {
  owner.popupColumn = 2;
  // "CD" and "cd" differ in case alone, so the lookup of a key has two candidates, 10 and 12.
  // Choosing "CD" must give 10.
  owner.popup = ChoiceDictionary{{10, "CD"}, {11, "LP"}, {12, "cd"}};
  click(1, 2);
  ASSERT_TRUE(grid->insidePopupMenu);
  EXPECT_FALSE(grid->insideCombobox);
  QComboBox* menu = grid->insidePopupMenu->PM();
  EXPECT_EQ(menu->currentText(), "LP");
  EXPECT_EQ(grid->insidePopupMenu->size(), QSize(98, 18));
  // The menu is inset by one pixel above and below: 1 + 16 + 1 fills the 18 pixels of the row.
  EXPECT_EQ(menu->geometry(), QRect(0, 1, 98, 16));

  menu->setCurrentIndex(0);
  emit menu->activated(0);
  EXPECT_EQ(grid->Cell(1, 2), "CD");
  EXPECT_EQ(grid->GetPopupMenuKey(), QVariant(10));  // the first key of an equal value
  // The two kinds of editor keep separate results, so a choice in the popup menu leaves the combo
  // box key invalid.
  EXPECT_FALSE(grid->GetComboBoxKey().isValid());

  // A text that is not offered opens with no row selected.
  grid->setCell(0, 2, "DVD");
  later();
  click(0, 2);
  ASSERT_TRUE(grid->insidePopupMenu);
  // Index -1 is Qt's "no current item". Had the menu opened on its first entry, it would show "CD"
  // for a cell that holds "DVD".
  EXPECT_EQ(grid->insidePopupMenu->PM()->currentIndex(), -1);
}

TEST_F(EditorTest, ComboBoxWinsAndAnEmptyDictionaryOpensNothing) {
  owner.comboColumn = 1;
  owner.popupColumn = 1;
  owner.combo = genres();
  owner.popup = genres();
  click(0, 1);
  EXPECT_TRUE(grid->insideCombobox);
  EXPECT_FALSE(grid->insidePopupMenu);
  EXPECT_EQ(owner.popupAsked, 0);

  // An empty dictionary is still an answer: it stops the popup question, yet has nothing to show,
  // so the click goes on to the holder as an ordinary CellClick.
  owner.combo = ChoiceDictionary{};
  later();
  click(0, 1);
  EXPECT_FALSE(grid->insideCombobox);
  EXPECT_FALSE(grid->insidePopupMenu);
  EXPECT_EQ(owner.popupAsked, 0);
  EXPECT_TRUE(owner.events.contains(E::e("CellClick", {0, 1})));
  EXPECT_TRUE(grid->isComboBox(0, 1));  // a dictionary, even empty, is a combo box
  EXPECT_FALSE(grid->isPopupMenu(0, 0));
}

TEST_F(EditorTest, EditorsCloseOnTheNextMouseDownAndOnLossOfFocus) {
  owner.comboColumn = 1;
  owner.combo = genres();
  QLineEdit other(&window);
  other.setGeometry(0, 300, 100, 20);
  // The window is already visible, and a child added to a visible window stays hidden until shown;
  // a hidden widget could not take the focus further down.
  other.show();
  click(0, 1);
  // Watches the editor object itself. The grid's own pointer is cleared as soon as the editor
  // closes, while the widget is deleted later.
  QPointer<CCCombobox> first = grid->insideCombobox;
  ASSERT_TRUE(first);
  later();
  click(0, 0);
  QApplication::processEvents();
  EXPECT_FALSE(grid->insideCombobox);
  // The deferred deletion is delivered explicitly, because processEvents() called outside a
  // running event loop does not carry it out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());

  later();
  click(2, 1);
  ASSERT_TRUE(grid->insideCombobox);
  // The focus now goes to a widget outside the grid, not into the grid's editor, so this is a real
  // loss: LostFocus is raised, the editor closes and its key is forgotten.
  other.setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(owner.saw("LostFocus"));
  EXPECT_FALSE(grid->insideCombobox);
  EXPECT_FALSE(grid->GetComboBoxKey().isValid());
}

// ------------------------------------------------------------ copy and select all

class MenuTest : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    fill({"A", "B"}, {{"1", "2"}, {"3", "4"}});
    show();
  }
  QString clipboard() const { return QGuiApplication::clipboard()->text(); }
};

TEST_F(MenuTest, CopyPutsHeadingsAndSelectedRowsAsTabAndCrText) {
  grid->setListIndex(1);
  EXPECT_TRUE(grid->EditCopy());
  EXPECT_EQ(clipboard(), "A\tB\r3\t4");

  // With no row selected, copying gives the headings alone. Holding Option then widens the same
  // command to every row, still without touching the selection.
  grid->setListIndex(-1);
  grid->EditCopy();
  EXPECT_EQ(clipboard(), "A\tB");
  hold(platform::Option);
  grid->EditCopy();
  EXPECT_EQ(clipboard(), "A\tB\r1\t2\r3\t4");

  hold(platform::NoModifier);
  // No heading, no selected row and no Option leaves nothing to copy, and the clipboard becomes
  // empty instead of keeping its former text.
  grid->setHasHeading(false);
  grid->EditCopy();
  EXPECT_EQ(clipboard(), "");

  grid->setCell(1, 1, "");
  grid->setListIndex(1);
  grid->EditCopy();
  EXPECT_EQ(clipboard(), "3\t");  // an empty last cell keeps its separator

  // A known text is put on the clipboard first, so that finding it again proves the grid wrote
  // nothing once the holder had answered. The command still returns true, as handled.
  QGuiApplication::clipboard()->setText("kept");
  owner.copyAnswer = true;
  EXPECT_TRUE(grid->EditCopy());
  EXPECT_EQ(clipboard(), "kept");
}

TEST_F(MenuTest, SelectAllSelectsEveryRowAndLeavesTheCellSelection) {
  grid->setSelectionType(GridCodes::SelectionMultiple);
  // The mode has to be on before the cell is appended, otherwise the entry is dropped. Selecting
  // all then works on rows and leaves this entry alone.
  grid->mSelectOneCell = true;
  grid->AppendSelectedCell(0, 1);
  EXPECT_TRUE(grid->EditSelectAll());
  EXPECT_EQ(grid->SelectedRows(), QList<qint64>({0, 1}));
  EXPECT_TRUE(grid->isCellSelected(0, 1));
}

TEST_F(MenuTest, MenuCommandsReachTheFocusedGrid) {
  auto bar = std::make_shared<MenuBar>();
  MenuItem::Ptr edit = MenuItem::create("EditMenu", "Edit");
  // The item names are the names of the grid's own methods, EditCopy and EditionDeleteRecord; the
  // captions play no part in finding the command.
  MenuItem::Ptr copy = MenuItem::create("EditCopy", "Copy");
  MenuItem::Ptr remove = MenuItem::create("EditionDeleteRecord", "Delete");
  edit->append(copy);
  edit->append(remove);
  bar->append(edit);
  MenuBar::setApplication(bar);
  grid->mCanDeleteLines = true;
  grid->setListIndex(0);
  grid->setFocus();
  QApplication::processEvents();

  // The pass asks the focused grid about the items, so the focus, the selected row and
  // mCanDeleteLines must be set before it. It rewrites the caption as well as the enabled state:
  // "Delete" becomes the text for one line.
  MenuCommands::runEnablingPass(bar.get());
  EXPECT_TRUE(copy->isEnabled());
  EXPECT_EQ(remove->text(), QString::fromUtf8("Delete line\u2026"));
  EXPECT_TRUE(remove->isEnabled());
  EXPECT_TRUE(MenuCommands::dispatch(*copy));
  EXPECT_EQ(clipboard(), "A\tB\r1\t2");
  // The application menu bar is global state, so it is cleared for the tests that follow.
  MenuBar::setApplication(nullptr);
}

// ------------------------------------------------------------ deletion of lines

class DeletionTest : public GridTest {
protected:
  // A member, so the folder exists through SetUp, the test and TearDown; QTemporaryDir removes it
  // when the fixture is destroyed.
  QTemporaryDir folder;
  std::shared_ptr<Preference> previous;

  void SetUp() override {
    GridTest::SetUp();
    // The folder is redirected before the Preference object is made, and the global preferences
    // are kept aside so that TearDown can put them back. Without that, the setting made by one
    // test would answer the question in another.
    Preference::overrideConfigFolder(folder.path());
    previous = Utilitaires::mLocalPreferences;
    Utilitaires::mLocalPreferences = std::make_shared<Preference>("grid-test.prefs", "", "");
    std::vector<QStringList> rows;
    // Every row's text is its original index, so remaining() tells which rows survived and not
    // just how many.
    for (int r = 0; r < 5; ++r) rows.push_back({QString::number(r)});
    fill({"n"}, rows);
    grid->setSelectionType(GridCodes::SelectionMultiple);
    grid->mCanDeleteLines = true;
    show();
  }
  void TearDown() override {
    Utilitaires::mLocalPreferences = previous;
    Preference::overrideConfigFolder(QString());
  }
  // Adds to the current selection instead of replacing it, which depends on the multiple selection
  // type set in SetUp.
  void selectRows(std::initializer_list<qint64> rows) {
    for (qint64 r : rows) grid->setSelected(r, true);
  }
  QStringList remaining() const {
    QStringList texts;
    for (qint64 r = 0; r < grid->RowCount(); ++r) texts << grid->Cell(r, 0);
    return texts;
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
};

TEST_F(DeletionTest, AsksAboutSeveralLinesAndDeletesOnlyOnDelete) {
  selectRows({1, 2, 4});
  dialogs().messageAnswers = {1};  // Return: the default button keeps the rows
  EXPECT_TRUE(grid->EditionDeleteRecord());
  ASSERT_EQ(dialogs().messages.size(), 1u);
  const platform::MessageRequest& asked = dialogs().messages.front();
  EXPECT_EQ(asked.message, "Delete the 3 Lines ?");
  EXPECT_EQ(asked.icon, platform::DialogIcon::Caution);
  // The harmless caption sits on the action button, the one Return presses, and "Delete" on the
  // cancel button. That is why answer 2 is the one that deletes; exchanging the captions would
  // make Return destroy rows.
  EXPECT_EQ(asked.actionCaption, "Do Not Delete");
  EXPECT_EQ(asked.cancelCaption, "Delete");
  EXPECT_EQ(remaining(), QStringList({"0", "1", "2", "3", "4"}));
  EXPECT_FALSE(owner.saw("SpecificDeleteLines"));

  // A refusal keeps the selection, so the command can be given again without selecting the rows
  // anew.
  dialogs().messageAnswers = {2};  // "Delete"
  EXPECT_TRUE(grid->EditionDeleteRecord());
  // Rows 1, 2 and 4 must go as numbered before the deletion. Removing them in ascending order
  // without allowing for the shift would take out "1" and "3" and leave "0", "2" and "4".
  EXPECT_EQ(remaining(), QStringList({"0", "3"}));
  EXPECT_TRUE(owner.saw("SpecificDeleteLines"));
}

TEST_F(DeletionTest, OneLineHasItsOwnQuestionAndTheHolderMayDeleteItself) {
  selectRows({3});
  owner.deleteAnswer = true;
  dialogs().messageAnswers = {2};
  grid->EditionDeleteRecord();
  EXPECT_EQ(dialogs().messages.front().message, "Delete the selected line ?");
  EXPECT_EQ(grid->RowCount(), 5);  // the holder said it deleted them
}

TEST_F(DeletionTest, ThePreferenceAnswersInAdvance) {
  struct Case {
    qint64 preference;
    bool deletes;
  };
  // 1 deletes and 2 keeps, both without a question. 5 stands for a value with no meaning of its
  // own: it keeps the rows and does not fall back to asking.
  for (const Case& c : {Case{1, true}, Case{2, false}, Case{5, false}}) {
    SCOPED_TRACE(c.preference);
    Utilitaires::SetPrefIntegerValue("QRXDeleteRecordAction", c.preference, true);
    // Each pass starts from three fresh rows, because the first one leaves a single row: 3 - 2 =
    // 1.
    grid->DeleteAllRows();
    for (int r = 0; r < 3; ++r) grid->AddRow({QString::number(r)});
    selectRows({0, 2});
    EXPECT_TRUE(grid->EditionDeleteRecord());
    EXPECT_EQ(grid->RowCount(), c.deletes ? 1 : 3);
  }
  EXPECT_TRUE(dialogs().messages.empty());

  // 0 asks as a missing preference does.
  Utilitaires::SetPrefIntegerValue("QRXDeleteRecordAction", 0, true);
  grid->setSelected(0, true);
  // One answer is scripted because a question is expected now. It is the first of the whole test,
  // so the count of 1 below also confirms that the three passes asked nothing.
  dialogs().messageAnswers = {1};
  grid->EditionDeleteRecord();
  EXPECT_EQ(dialogs().messages.size(), 1u);
}

TEST_F(DeletionTest, NothingSelectedAsksNothingAndTheGridMayLeaveTheCommand) {
  // An empty selection still returns true: the command counts as handled, though nothing is asked
  // or deleted.
  EXPECT_TRUE(grid->EditionDeleteRecord());
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_EQ(grid->RowCount(), 5);
  grid->mCommonListboxHandleDelete = false;
  selectRows({1});
  // False passes the command on to whoever else may handle it, even though a row is selected and
  // lines may be deleted.
  EXPECT_FALSE(grid->EditionDeleteRecord());
  EXPECT_EQ(grid->RowCount(), 5);
}

TEST_F(DeletionTest, TheDeleteItemFollowsTheSelection) {
  // The item starts with a caption and a state that differ from the expected ones, so both fields
  // must have been written by the grid.
  GridMenuItem item{"Something", true};
  grid->EnableMenuItems(item);
  EXPECT_EQ(item.text, "Delete Record");
  EXPECT_FALSE(item.enabled);
  selectRows({1});
  grid->EnableMenuItems(item);
  EXPECT_EQ(item.text, QString::fromUtf8("Delete line\u2026"));
  EXPECT_TRUE(item.enabled);
  // Row 2 joins row 1, and with two rows selected the caption turns to the plural.
  selectRows({2});
  grid->EnableMenuItems(item);
  EXPECT_EQ(item.text, QString::fromUtf8("Delete lines\u2026"));
  // The permission outweighs the selection: two rows are still selected, yet the item goes back to
  // its neutral caption and is disabled.
  grid->mCanDeleteLines = false;
  grid->EnableMenuItems(item);
  EXPECT_EQ(item.text, "Delete Record");
  EXPECT_FALSE(item.enabled);
}

// ------------------------------------------------------------ painting

class PaintTest : public GridTest {
protected:
  // The cells are empty so that sampled pixels show background and not text. Forty rows of 20
  // pixels make 800 pixels of content, which gives the vertical scroll bar room to move.
  void SetUp() override {
    GridTest::SetUp();
    std::vector<QStringList> rows(40, QStringList{"", "", ""});
    fill({"a", "b", "c"}, rows);
    grid->setDefaultRowHeight(20);
    show();
  }
  // The image is of the whole grid, headings included, and cellRect is used in those same
  // coordinates. The sample lies 10 pixels to the right of the centre.
  QColor pixelOf(const QImage& image, qint64 row, qint64 column) const {
    const QRect cell = grid->cellRect(row, column);
    return image.pixelColor(cell.center() + QPoint(10, 0));
  }
  // Painting can happen twice here, once for the update and once for the grab, so tests should not
  // count paint events exactly.
  QImage grab() {
    grid->viewport()->update();
    QApplication::processEvents();
    return grid->grab().toImage();
  }
};

TEST_F(PaintTest, BackgroundLayersAsPainted) {
  grid->mHasGreyRows = true;
  grid->tGreyRows = {1, 2};
  grid->setCellBackgroundColor(3, 1, 0xFF0000);
  grid->setCellBackgroundColor(0, 2, kGridWhite);  // white is no colour
  grid->setCellTextColor(5, 0, 0x00FF00);          // a text colour alone paints no background
  grid->mSelectOneCell = true;
  grid->AppendSelectedCell(4, 0);
  // Without a selected row or the focus, the cell selection at (4, 0) is the one highlight left,
  // and it is drawn in the palette's inactive colour, as the expectation below reads it.
  grid->setListIndex(-1);
  grid->clearFocus();
  owner.painted.clear();
  const QImage image = grab();

  EXPECT_EQ(pixelOf(image, 0, 0), QColor(0xC6, 0xFF, 0xFB));  // even row: alternate colour
  EXPECT_EQ(pixelOf(image, 0, 2), QColor(0xC6, 0xFF, 0xFB));
  EXPECT_EQ(pixelOf(image, 1, 0), QColor(0xF6, 0xF6, 0xF6));  // grey over nothing
  EXPECT_EQ(pixelOf(image, 2, 0), QColor(0xF6, 0xF6, 0xF6));  // grey over the alternate colour
  EXPECT_EQ(pixelOf(image, 3, 1), QColor(0xFF, 0x00, 0x00));  // cell colour
  EXPECT_EQ(pixelOf(image, 3, 0), grid->palette().color(QPalette::Base));
  EXPECT_EQ(pixelOf(image, 5, 0), grid->palette().color(QPalette::Base));
  // Rebuilt from its 8-bit RGB value because QColor compares the colour model and the full
  // component precision as well, and the pixel read from the image is plain RGB.
  const QColor selection = QColor::fromRgb(grid->palette().color(QPalette::Inactive, QPalette::Highlight).rgb());
  EXPECT_EQ(pixelOf(image, 4, 0), selection);

  // The holder paints every cell but the selected one.
  EXPECT_FALSE(owner.painted.contains(E::e("CellBackgroundPaint", {4, 0})));
  EXPECT_TRUE(owner.painted.contains(E::e("CellBackgroundPaint", {4, 1})));

  // Without the alternate colour and with drawing locked, nothing is layered.
  grid->mHasAlternateRowBackColor = false;
  EXPECT_EQ(pixelOf(grab(), 0, 0), grid->palette().color(QPalette::Base));
  grid->LockDrawings();
  owner.painted.clear();
  const QImage locked = grab();
  // Cell (3, 1) was red in the first image. With drawing locked, its own colour is skipped as well
  // as the alternate rows, and the holder is not asked to paint.
  EXPECT_EQ(pixelOf(locked, 3, 1), grid->palette().color(QPalette::Base));
  EXPECT_TRUE(owner.painted.isEmpty());
}

TEST_F(PaintTest, BordersAreDrawnOnTheirSides) {
  // The alternate colour is switched off so that a row without a border shows the base colour,
  // which the last check relies on.
  grid->mHasAlternateRowBackColor = false;
  grid->setCellBorderTop(1, 1, GridCodes::BorderThickSolid);
  grid->setCellBorderBottom(3, 1, GridCodes::BorderThinSolid);
  grid->setCellBorderLeft(3, 2, GridCodes::BorderNone);
  const QImage image = grab();
  const QRect thick = grid->cellRect(1, 1);
  const QPoint mid(thick.center().x(), thick.top());
  EXPECT_EQ(image.pixelColor(mid), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(mid + QPoint(0, 1)), QColor(Qt::black));  // two pixels thick
  EXPECT_NE(image.pixelColor(mid + QPoint(0, 2)), QColor(Qt::black));
  const QRect thin = grid->cellRect(3, 1);
  // QRect::bottom() is the last pixel row inside the cell, so the thin border lies within its own
  // cell; the pixel above it not being black proves a thickness of one.
  EXPECT_EQ(image.pixelColor(thin.center().x(), thin.bottom()), QColor(Qt::black));
  EXPECT_NE(image.pixelColor(thin.center().x(), thin.bottom() - 1), QColor(Qt::black));
  const QRect none = grid->cellRect(3, 2);
  EXPECT_EQ(image.pixelColor(none.left(), none.center().y()), grid->palette().color(QPalette::Base));
}

TEST_F(PaintTest, HolderPaintsLastAndScrollsAreReportedOnce) {
  // The graphics object works in cell coordinates, with (0, 0) at the cell's corner. Blue must
  // cover the red cell colour set below, which shows that the holder paints after the grid's own
  // layers.
  owner.onBackground = [](GridGraphics& g, qint64 row, qint64 column) {
    if (row != 1 || column != 1) return false;
    g.g.fillRect(0, 0, g.Width, g.Height, QColor(0, 0, 255));
    return true;
  };
  grid->setCellBackgroundColor(1, 1, 0xFF0000);
  EXPECT_EQ(pixelOf(grab(), 1, 1), QColor(0, 0, 255));

  owner.events.clear();
  grid->verticalScrollBar()->setValue(3);
  grab();
  // Exactly one event is expected although grab() may paint more than once: the grid remembers the
  // position it reported, here 3, and stays silent while it is unchanged.
  EXPECT_EQ(owner.events.filter("Scrolled"), QStringList({E::e("Scrolled", {0})}));
  EXPECT_EQ(grid->lastScrollPosition, 3);
}

TEST_F(PaintTest, CutTextsGetTheirWholeTextAsHelpTag) {
  grid->showContentOfCellInHelptag = true;
  grid->setCell(0, 0, "short");
  grid->setCell(1, 0, "first line\rsecond line");
  grid->setCell(2, 0, QString(60, QLatin1Char('w')));
  grid->setCellHelpTag(0, 0, "stale");
  // The tags are worked out while the cells are painted, so an image has to be taken before they
  // are read. "short" fits and loses its old tag; the second text is cut because a 20-pixel row
  // cannot show two lines, the third because it is too wide.
  grab();
  EXPECT_EQ(grid->CellHelpTag(0, 0), "");
  EXPECT_EQ(grid->CellHelpTag(1, 0), "first line\rsecond line");
  EXPECT_EQ(grid->CellHelpTag(2, 0), QString(60, QLatin1Char('w')));
  EXPECT_EQ(grid->gridModel().data(grid->gridModel().index(2, 0), Qt::ToolTipRole).toString(),
            QString(60, QLatin1Char('w')));
  // A megabyte of text is tagged with its beginning, not whole.
  grid->setCell(3, 0, QStringLiteral("begins here ") + QString(1 << 20, QLatin1Char('m')));
  grab();
  const QString tag = grid->CellHelpTag(3, 0);
  // Wrapped into lines of 80 characters: the blank became the first line end.
  ASSERT_TRUE(tag.startsWith(QStringLiteral("begins here"))) << tag.left(40).toStdString();
  // "begins here" fills positions 0 to 10, so position 11 is the blank that the wrapping turned
  // into a line end.
  EXPECT_TRUE(tag.at(11) == u'\r' || tag.at(11) == u'\n');
  EXPECT_TRUE(tag.endsWith(QChar(0x2026)));
  // A limit instead of an exact length, since line ends and the closing ellipsis add to the kept
  // text. The cell itself holds over a million characters.
  EXPECT_LT(tag.size(), 2100);

  // A tag already set is kept while the cell stays cut; while a cell is
  // being edited every painted cell loses its tag.
  grid->setCellHelpTag(1, 0, "kept");
  grab();
  EXPECT_EQ(grid->CellHelpTag(1, 0), "kept");
  // The edit is simulated by writing the two fields, with no editor opened. Cell (5, 0) is marked
  // as edited, and yet (1, 0) loses its tag, so the effect is not limited to the edited cell.
  grid->mRowEditCell = 5;
  grid->mColumnEditCell = 0;
  grab();
  EXPECT_EQ(grid->CellHelpTag(1, 0), "");
}

TEST_F(PaintTest, MouseMoveReachesTheHolderOnlyWhenHeadingTagsAreOn) {
  QTest::mouseMove(grid->viewport(), centre(2, 1));
  QApplication::processEvents();
  EXPECT_FALSE(owner.saw("MouseMove"));
  grid->showContentOfHeaderInHelptag = true;
  // The pointer goes to a different cell from the first move, so that there is a real change of
  // position to report.
  QTest::mouseMove(grid->viewport(), centre(3, 1));
  QApplication::processEvents();
  EXPECT_TRUE(owner.saw("MouseMove"));

  // Over a heading too long for its column, the heading shows instead.
  owner.events.clear();
  grid->setHeading(0, "A heading much wider than its column");
  // handleMouseMove takes coordinates of the grid, not of the header, hence the mapping. The point
  // lies 20 pixels into the first heading, whose text was just made too long.
  const QPoint inGrid = grid->horizontalHeader()->mapTo(grid, QPoint(20, 5));
  grid->handleMouseMove(inGrid.x(), inGrid.y());
  EXPECT_FALSE(owner.saw("MouseMove"));
}

// ------------------------------------------------------------ Paste Array

TEST(PasteArraySplit, LineEndsAndCells) {
  using Table = std::vector<QStringList>;
  EXPECT_EQ(CommonListBox::splitPastedText("a\tb\rc\td"), (Table{{"a", "b"}, {"c", "d"}}));
  // A line end that closes the last line does not start another one, so the result has two rows
  // and no empty third.
  EXPECT_EQ(CommonListBox::splitPastedText("a\tb\r\nc\td\r\n"), (Table{{"a", "b"}, {"c", "d"}}));
  // CR LF somewhere: lone CRs stay inside values.
  EXPECT_EQ(CommonListBox::splitPastedText("a\rx\r\nc"), (Table{{"a\rx"}, {"c"}}));
  // A leading tab means an empty first cell, and the rows may differ in length: one cell, two
  // cells, one cell.
  EXPECT_EQ(CommonListBox::splitPastedText("a\n\tb\nc"), (Table{{"a"}, {"", "b"}, {"c"}}));
  // A tab separates, so a lone tab gives two empty cells in one row, not an empty table.
  EXPECT_EQ(CommonListBox::splitPastedText("\t"), (Table{{"", ""}}));
}

class PasteTest : public GridTest {
protected:
  struct PasteOwner : RecordingOwner {
    bool pasteAnswer = false;
    // The answer says whether the holder has done the paste itself; true keeps the grid from
    // writing any cell.
    bool DoPasteArray(CommonListBox&, qint64 r, qint64 c, const QString&) override {
      events << e("DoPasteArray", {r, c});
      return pasteAnswer;
    }
    void AfterPasteArray(CommonListBox&, qint64 r, qint64 c, const QString& text) override {
      // The text is joined to the event so that a test can check that the holder gets the
      // clipboard's content unaltered.
      events << e("AfterPasteArray", {r, c}) + text;
    }
  } pasteOwner;

  void SetUp() override {
    GridTest::SetUp();
    // The owner is exchanged before the grid is filled and shown, so every event from then on is
    // recorded in pasteOwner and not in the base fixture's owner.
    grid->setOwner(&pasteOwner);
    fill({"a", "b", "c"}, {{"0", "", ""}, {"1", "", ""}, {"2", "", ""}});
    grid->SetEditableColumns("F,T,T");
    grid->mCanPasteMultipleRowColumns = true;
    show();
  }
  // pasteOwner belongs to the derived fixture and is destroyed before the base fixture's members.
  // Handing the grid back to the base owner keeps it from pointing at a destroyed object while it
  // is torn down.
  void TearDown() override { grid->setOwner(&owner); }
};

TEST_F(PasteTest, PastesFromTheEditedCellAndAppendsTheRowsTheLinesNeed) {
  grid->setFocus();
  grid->EnterEditCell(2, 1);
  ASSERT_TRUE(grid->hasFocusForPaste());
  ASSERT_EQ(grid->GetFocusedCell(), Utilitaires::CellCoordinates(2, 1));
  // Pasting starts at (2, 1), so "a" and "b" take columns 1 and 2 and "beyond" would need column
  // 3, which does not exist: it is dropped and no column is added. The second line needs row 3, so
  // the three rows become four.
  QGuiApplication::clipboard()->setText("a\tb\tbeyond\rc\td");
  grid->HandlePasteArray(grid->GetFocusedCell());
  EXPECT_EQ(grid->RowCount(), 4);  // exactly the rows the lines need
  EXPECT_EQ(grid->Cell(2, 1), "a");
  EXPECT_EQ(grid->Cell(2, 2), "b");
  EXPECT_EQ(grid->Cell(3, 1), "c");
  EXPECT_EQ(grid->Cell(3, 2), "d");
  EXPECT_EQ(grid->ColumnCount(), 3);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  // The open editor must be refreshed along with the cell. If it still held the old empty text,
  // the Return below would write that back over the pasted "a".
  EXPECT_EQ(editor->text(), "a");
  EXPECT_EQ(pasteOwner.events.filter("Paste"),
            QStringList({E::e("DoPasteArray", {2, 1}), E::e("AfterPasteArray", {2, 1}) + "a\tb\tbeyond\rc\td"}));
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(grid->Cell(2, 1), "a");
}

TEST_F(PasteTest, HolderMayPasteItselfAndEmptyClipboardDoesNothing) {
  pasteOwner.pasteAnswer = true;
  QGuiApplication::clipboard()->setText("x\ty");
  grid->HandlePasteArray({0, 1});
  EXPECT_EQ(grid->Cell(0, 1), "");
  // AfterPasteArray is raised even when the holder did the paste itself, so it can serve as the
  // one place for work that follows a paste.
  EXPECT_TRUE(pasteOwner.events.last().startsWith("AfterPasteArray(0,1)"));

  pasteOwner.events.clear();
  QGuiApplication::clipboard()->clear();
  grid->HandlePasteArray({0, 1});
  // With an empty clipboard the grid stops before the first question: neither event is raised,
  // although pasteAnswer is still true.
  EXPECT_TRUE(pasteOwner.events.isEmpty());
}
