// The import window offscreen: its controls as the design lists them (place,
// state, texts), the grid's settings, the states that depend on the
// constructor and on the main database, resizing, and Import, Cancel and
// Escape, also while a run is under way.
#include "ImportTestSupport.h"

#include "appbase/ControlIndexes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace importtest;

// Every test but the Cancel and Escape one gets its window from open(). That one lets RunImport
// create its windows and leaves the member null, so TearDown has nothing to delete for it.
class ImportWindow : public ImportFixture {
protected:
  // The pointer is null when the window has already deleted itself, as at the end of the test on a
  // run under way, so nothing is deleted twice. A window still there goes before the base fixture
  // takes down what it set up.
  void TearDown() override {
    if (window) {
      // Takes the running state off, whatever the test left, so that the window is not destroyed
      // while it counts as importing.
      window->setImportRunning(false);
      delete window.data();
    }
    ImportFixture::TearDown();
  }

  // Shows and activates the window because isVisible() is false for any child of a hidden window,
  // and the key tests need the focus. Call it once per test: a second call would overwrite the
  // pointer, and TearDown would delete only the later window.
  WindowImportTabuledText& open(bool showFirstLineButton = false) {
    window = new WindowImportTabuledText;
    window->Constructor(showFirstLineButton);
    window->show();
    QApplication::setActiveWindow(window);
    return *window;
  }

  // A control's place in the window's content area.
  QRect placeOf(const QWidget* control) const {
    // Maps through the parents, since a nested control's own position is relative to its parent.
    // LabelEncodage sits at (452, 9) in Placard1, itself at (20, 14), and so reads as (472, 23)
    // here.
    return QRect(control->mapTo(window->centralWidget(), QPoint()), control->size());
  }

  QStringList notes() const { return qrxtest::doubles().dialogs->shownTexts(); }

  // Becomes null when the window is destroyed, which lets a test tell a deleted window from one
  // merely closed or hidden.
  QPointer<WindowImportTabuledText> window;
};

TEST_P(ImportWindow, EveryControlHasItsPlaceStateAndTextAsDesigned) {
  WindowImportTabuledText& w = open();
  EXPECT_EQ(w.windowTitle(), q("Import a Tabuled Text File in "));
  EXPECT_EQ(w.centralWidget()->size(), QSize(761, 621));
  struct Row {
    QWidget* control;
    QRect place;
    bool visible, enabled;
    // Left empty when the text is not compared in the loop; the tool buttons' empty texts are
    // checked after it.
    QString text;
  };
  const std::vector<Row> rows = {
      {w.ListMappings(), {54, 64, 471, 520}, true, true, {}},
      {w.DCSource(), {54, 590, 231, 25}, true, true, {}},
      {w.OpenBtn(), {20, 146, 22, 22}, true, true, {}},
      {w.SaveBtn(), {20, 171, 22, 22}, true, true, {}},
      {w.PlusBtn(), {20, 87, 22, 22}, true, true, {}},
      {w.MoinsBtn(), {20, 112, 22, 22}, true, false, {}},
      {w.OKButton(), {641, 590, 100, 20}, true, true, q("Import")},
      {w.CancelButton(), {529, 590, 100, 20}, true, true, q("Cancel")},
      {w.cbIgnoreFirstLine(), {537, 114, 204, 25}, true, true, q("Ignore Source First Line")},
      {w.RecentBtn(), {20, 196, 22, 22}, false, false, {}},
      {w.BtnFillAuto(), {537, 189, 204, 20}, true, true, q("Fill destination auto.")},
      {w.BtnFirstLineIsColumnName(), {537, 221, 204, 20}, false, false, q("Create Dest. from First Line")},
      {w.PopupMenuSeparators(), {537, 87, 204, 20}, true, true, {}},
      {w.BtnCreateImportMethod(), {537, 253, 204, 20}, false, false, q("Create Import Method\u2026")},
      {w.Placard1(), {20, 14, 721, 38}, true, true, {}},
      {w.LabelNbRecords(), {40, 23, 204, 20}, true, false, q("Recs")},
      {w.LabelNbFields(), {256, 23, 204, 20}, true, false, q("Fields")},
      {w.LabelEncodage(), {472, 23, 204, 20}, true, false, q("Encoding")},
  };
  for (const Row& row : rows) {
    ASSERT_NE(row.control, nullptr);
    const std::string name = row.control->objectName().toStdString();
    EXPECT_EQ(placeOf(row.control), row.place) << name;
    EXPECT_EQ(row.control->isVisible(), row.visible) << name;
    // isEnabled() also takes in the parents' state. Placard1 is expected enabled, so the false
    // expected of LabelEncodage is the label's own.
    EXPECT_EQ(row.control->isEnabled(), row.enabled) << name;
    if (row.text.isEmpty()) continue;
    // A check box is a QAbstractButton too, so this branch also reads cbIgnoreFirstLine. A new row
    // with a text needs a button or a label: other kinds of control are not compared.
    if (auto* button = qobject_cast<QAbstractButton*>(row.control)) {
      EXPECT_EQ(button->text(), row.text) << name;
    } else if (auto* label = qobject_cast<QLabel*>(row.control)) {
      EXPECT_EQ(label->text(), row.text) << name;
    }
  }
  EXPECT_EQ(w.LabelEncodage()->parentWidget(), w.Placard1());
  EXPECT_FALSE(w.cbIgnoreFirstLine()->isChecked());
  EXPECT_EQ(w.DCSource()->mCaption, q("-/-"));
  EXPECT_EQ(w.DCSource()->mCaptionTextSize, 9);
  EXPECT_EQ(w.PlusBtn()->toolTip(), q("Ajoute une nouvelle ligne d'import"));
  EXPECT_EQ(w.MoinsBtn()->toolTip(), q("Supprime la ligne d'import s\u00e9lectionn\u00e9e"));
  for (QToolButton* bevel : {w.OpenBtn(), w.SaveBtn(), w.PlusBtn(), w.MoinsBtn(), w.RecentBtn()}) {
    EXPECT_FALSE(bevel->icon().isNull()) << bevel->objectName().toStdString();
    EXPECT_TRUE(bevel->text().isEmpty());
  }
  EXPECT_EQ(w.RecentBtn()->popupMode(), QToolButton::MenuButtonPopup);

  QStringList presets;
  for (int i = 0; i < w.PopupMenuSeparators()->count(); ++i) presets << w.PopupMenuSeparators()->itemText(i);
  // The order counts as much as the texts: the lists are compared item by item, and the index
  // checked next refers to the first entry.
  EXPECT_EQ(presets, (QStringList{q("Sep = 9, EOL = 13"), q("Sep = \",\" EOL = 13"), q("Sep = 1, EOL = 2"),
                                  q("Sep = 9, EOL = 10"), q("Sep = \";\" EOL = 13"), q("Sep = \";\" EOL = CR+LF"),
                                  q("Sep = 9, EOL = CR+LF"), q("Sep = \";\" EOL = 10"), q("Sep = \",\" EOL = 10"),
                                  q("Sep = \",\" EOL = CR+LF"), q("Manual\u2026")}));
  EXPECT_EQ(w.PopupMenuSeparators()->currentIndex(), 0);
  // The tab order is the design's order.
  QWidget* previous = nullptr;
  // Each control is compared with the one before it, so the six indexes must rise strictly; other
  // controls may lie between them.
  for (QWidget* control : std::initializer_list<QWidget*>{w.ListMappings(), w.DCSource(), w.OpenBtn(), w.CancelButton(),
                                                          w.PopupMenuSeparators(), w.Placard1()}) {
    if (previous) {
      EXPECT_LT(WksUITools::TabIndex(previous), WksUITools::TabIndex(control)) << control->objectName().toStdString();
    }
    previous = control;
  }
}

TEST_P(ImportWindow, TheGridHasThreeHeadedColumnsThatAHeadingClickNeverSorts) {
  WindowImportTabuledText& w = open();
  CommonListBox* grid = w.ListMappings();
  EXPECT_EQ(grid->ColumnCount(), 3);
  EXPECT_EQ(grid->Heading(0), q("Source Field"));
  EXPECT_EQ(grid->Heading(1), q("Destination Field"));
  EXPECT_EQ(grid->Heading(2), q("Options"));
  EXPECT_EQ(grid->ColumnActualWidth(0), grid->ColumnActualWidth(1));
  EXPECT_EQ(grid->ColumnActualWidth(1), grid->ColumnActualWidth(2));
  EXPECT_EQ(grid->SelectionType(), GridCodes::SelectionSingle);
  EXPECT_FALSE(grid->EnableDrag());
  EXPECT_FALSE(grid->EnableDragReorder());
  EXPECT_FALSE(grid->ScrollBarHorizontal());
  EXPECT_TRUE(grid->mCommonListboxHandleDelete);
  EXPECT_FALSE(grid->mCanDeleteLines);
  EXPECT_FALSE(grid->mSelectOneCell);
  EXPECT_TRUE(grid->mReturnKeyKeepColumn);
  EXPECT_EQ(grid->mReturnKeyAction, 0);
  EXPECT_TRUE(grid->mEditableColumns.isEmpty());
  EXPECT_TRUE(grid->mHasAlternateRowBackColor);
  EXPECT_FALSE(grid->mHasGreyRows);
  EXPECT_FALSE(grid->mCanPasteMultipleRowColumns);
  EXPECT_FALSE(grid->showContentOfCellInHelptag);
  EXPECT_FALSE(grid->showContentOfHeaderInHelptag);
  EXPECT_EQ(grid->owner(), &w);

  // The rows go in against alphabetical order, so that an ascending sort on the first column would
  // swap them.
  grid->AddRow({q("field2"), q("album.title"), QString()});
  grid->AddRow({q("field1"), q("album.albumid"), w.kKeyField()});
  // A point well inside the first heading, away from the border that a press would grab to resize
  // the column.
  const QPoint heading(grid->horizontalHeader()->sectionViewportPosition(0) + 20, 5);
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, heading);
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, heading);
  // The cells alone would not prove it: a sort that went ascending on the first click and
  // descending on the second would end with field2 on top again. The sorted column staying at -1
  // rules that out.
  EXPECT_EQ(grid->Cell(0, 0), q("field2"));
  EXPECT_EQ(grid->Cell(1, 0), q("field1"));
  EXPECT_EQ(grid->SortedColumn(), -1);
}

TEST_P(ImportWindow, TheGroupCheckBoxFollowsTheMainDatabase) {
  WindowImportTabuledText& w = open();
  // On a server it is offered and on before the user sees the window; on a
  // local file it stays out of sight, off.
  EXPECT_EQ(w.cbGroupInsert()->isVisible(), isPostgres());
  EXPECT_EQ(w.cbGroupInsert()->isEnabled(), isPostgres());
  EXPECT_EQ(w.cbGroupInsert()->isChecked(), isPostgres());
  EXPECT_EQ(w.cbGroupInsert()->text(), q("Group \"INSERT INTO\""));
}

TEST_P(ImportWindow, TheFirstLineButtonFollowsTheConstructorsArgument) {
  WindowImportTabuledText& w = open(true);
  EXPECT_TRUE(w.BtnFirstLineIsColumnName()->isVisible());
  EXPECT_TRUE(w.BtnFirstLineIsColumnName()->isEnabled());
  // These two are hidden with the argument false as well, so of the three buttons only the
  // first-line one follows it.
  EXPECT_FALSE(w.RecentBtn()->isVisible());
  EXPECT_FALSE(w.BtnCreateImportMethod()->isVisible());
}

TEST_P(ImportWindow, ResizingMovesAndStretchesTheControlsByTheirLocks) {
  WindowImportTabuledText& w = open();
  // The content area grows by 239 in width (761 to 1000) and 179 in height (621 to 800). The
  // expected places below add these to the designed ones: the grid goes from 471 x 520 to 710 x
  // 699, and Import moves from (641, 590) to (880, 769) at the same size.
  w.resize(1000, 800);
  // Delivers pending layout and resize events before any place is read.
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(w.centralWidget()->size(), QSize(1000, 800));
  EXPECT_EQ(placeOf(w.ListMappings()), QRect(54, 64, 710, 699));
  EXPECT_EQ(placeOf(w.Placard1()), QRect(20, 14, 960, 38));
  EXPECT_EQ(placeOf(w.DCSource()), QRect(54, 769, 231, 25));
  EXPECT_EQ(placeOf(w.OKButton()), QRect(880, 769, 100, 20));
  EXPECT_EQ(placeOf(w.CancelButton()), QRect(768, 769, 100, 20));
  for (QWidget* right : std::initializer_list<QWidget*>{w.cbIgnoreFirstLine(), w.BtnFillAuto(), w.PopupMenuSeparators(),
                                                        w.cbGroupInsert()})
    EXPECT_EQ(placeOf(right).left(), 537 + 239) << right->objectName().toStdString();
  EXPECT_EQ(placeOf(w.PopupMenuSeparators()).top(), 87);
  EXPECT_EQ(placeOf(w.OpenBtn()), QRect(20, 146, 22, 22));
  EXPECT_EQ(placeOf(w.MoinsBtn()), QRect(20, 112, 22, 22));
  // The placard stretches from 721 to 960, but the labels on it keep their place and size.
  EXPECT_EQ(placeOf(w.LabelNbRecords()), QRect(40, 23, 204, 20));
  EXPECT_EQ(placeOf(w.LabelEncodage()), QRect(472, 23, 204, 20));
}

TEST_P(ImportWindow, ImportIsNoDefaultButtonAndChecksTheMappingFirst) {
  WindowImportTabuledText& w = open();
  w.cbIgnoreFirstLine()->setFocus();
  QTest::keyClick(w.cbIgnoreFirstLine(), Qt::Key_Return);
  QTest::keyClick(w.ListMappings(), Qt::Key_Enter);
  // Had either key pressed Import, the empty mapping would have brought up the message expected
  // further down.
  EXPECT_TRUE(notes().isEmpty());
  EXPECT_FALSE(w.OKButton()->isDefault());
  w.OKButton()->click();
  // An empty mapping is refused; the window stays open.
  EXPECT_EQ(notes(), QStringList{q("You must at least use one field for importing.")});
  EXPECT_FALSE(importWindows().empty());
}

TEST_P(ImportWindow, CancelAndEscapeCloseTheWindowWithoutWritingOrRedrawingTheList) {
  CCQRXList& list = albums();
  QRXImportTabuledText module;
  module.Constructor(false, false);
  module.mCCQRXList = &list;
  for (bool byEscape : {false, true}) {
    // The file holds a row that could be imported, and the mapping added below is complete. An
    // import started by mistake would therefore leave a Kind of Blue album behind.
    module.RunImport(importFile(q("in.txt"), q("3\tKind of Blue\r")), q("album"));
    ASSERT_EQ(importWindows().size(), 1u);
    QPointer<WindowImportTabuledText> w = importWindows().front();
    w->ListMappings()->AddRow({q("field1"), q("album.albumid"), w->kKeyField()});
    w->ListMappings()->AddRow({q("field2"), q("album.title"), QString()});
    // A record added behind the list's back shows only once the list redraws.
    ASSERT_TRUE(scratch.exec(q("INSERT INTO album (albumid, title) VALUES (%1, 'Added')").arg(byEscape ? 11 : 10)));
    QApplication::setActiveWindow(w);
    if (byEscape)
      QTest::keyClick(w->ListMappings(), Qt::Key_Escape);
    else
      w->CancelButton()->click();
    // A deletion asked for with deleteLater() waits for the event loop, so it is carried out here
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << byEscape;
    EXPECT_TRUE(importWindows().empty());
    // The table holds three albums after the first pass and four after the second, while the list
    // still counts the two it loaded.
    EXPECT_EQ(list.mActualRecordCount, 2) << byEscape;
  }
  // The two albums from the start plus the two inserted by the loop, numbered 10 and 11.
  EXPECT_EQ(scratch.count(q("album")), 4);
  EXPECT_EQ(scratch.count(q("album"), q("title = 'Kind of Blue'")), 0);
}

TEST_P(ImportWindow, WhileARunIsUnderWayTheWindowRefusesImportCancelPresetsAndClosing) {
  WindowImportTabuledText& w = open();
  w.setImportRunning(true);
  EXPECT_TRUE(w.importRunning());
  // The actions are called directly because click() does nothing on a disabled button; this way
  // the refusal inside the methods is tested as well.
  w.OKButton_Action();
  w.CancelButton_Action();
  QTest::keyClick(w.ListMappings(), Qt::Key_Escape);
  EXPECT_FALSE(w.close());
  // Carries out any deletion the calls above might have scheduled, so that the check on the
  // pointer can see it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(w.isVisible());
  // The mapping is empty, so an Import that got past the running state would have shown its
  // message.
  EXPECT_TRUE(notes().isEmpty());
  EXPECT_FALSE(w.OKButton()->isEnabled());
  EXPECT_FALSE(w.CancelButton()->isEnabled());
  EXPECT_FALSE(w.PopupMenuSeparators()->isEnabled());

  w.setImportRunning(false);
  EXPECT_TRUE(w.PopupMenuSeparators()->isEnabled());
  EXPECT_TRUE(w.close());
  // From here on w refers to a deleted window; only the guarded pointer may be read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

// Only the group check box is expected to differ between the engines; the other tests expect the
// same window on both.
INSTANTIATE_TEST_SUITE_P(Import, ImportWindow, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
