// The find dialog offscreen: its designed controls and texts, the two
// modes and their sizes (also after the user resized it), the label's
// toggle, the anchors, and how OK, Cancel, Return and Escape end it.
#include "SearchTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace searchtest;

namespace {

// Exercises a find dialog built fresh for each test and shown before the test body runs. Tests of
// layout and mode act directly on the shown dialog, then compare geometry, minimum size and the
// triangle's state. Tests of how the dialog ends go through runWith, which plays a step inside the
// modal loop, and then read the result members the dialog leaves for its caller. Control
// coordinates are those of the 622 by 87 simple size unless a test expands or resizes first.
class FindWindow : public testing::Test {
protected:
  FindWindow() : w(q("album"), false) {}
  // The qualified name runs the base class's show, whatever QRXFindWindow may declare under that
  // name.
  void SetUp() override { w.QDialog::show(); }

  QSize size() const { return w.size(); }
  // Runs the dialog's own loop and does the step inside it.
  void runWith(const std::function<void()>& step) {
    // The zero timer must be queued before exec, which blocks; it fires once the loop runs. The
    // step has to end the dialog, or exec does not return and the test hangs.
    QTimer::singleShot(0, &w, step);
    w.exec();
  }

  QRXFindWindow w;
};

TEST_F(FindWindow, TheDesignedControlsStandWhereTheDesignPutsThem) {
  EXPECT_EQ(w.windowTitle(), q("Find"));  // no sheet on Linux: titled by its command
  EXPECT_EQ(size(), QSize(622, 87));
  EXPECT_FALSE(w.advancedMode());
  struct Place {
    QWidget* control;
    QRect geometry;
  };
  // The grid and the four buttons beside it start at y 94 or lower, beyond the simple height of
  // 87, so they keep their places while the window cuts them off.
  const Place places[] = {
      {w.ListboxAdvancedSearch(), {64, 94, 538, 170}},
      {w.OKButton(), {502, 47, 100, 20}},
      {w.CancelButton(), {390, 47, 100, 20}},
      {w.FindField(), {64, 14, 538, 21}},
      {w.DisclosureAdvanced(), {64, 47, 13, 18}},
      {w.Label1(), {89, 45, 70, 20}},
      {w.MoinsBtn(), {39, 119, 22, 22}},
      {w.SaveBtn(), {39, 176, 22, 22}},
      {w.OpenBtn(), {39, 151, 22, 22}},
      {w.PlusBtn(), {39, 94, 22, 22}},
      {w.BevelButtonRecentSearches(), {31, 14, 30, 22}},
      {w.cbSearchInSelectionBox(), {171, 47, 207, 20}},
  };
  for (const Place& place : places) {
    ASSERT_NE(place.control, nullptr);
    EXPECT_EQ(place.control->geometry(), place.geometry) << place.control->objectName().toStdString();
  }
  EXPECT_EQ(w.OKButton()->text(), q("Search"));
  EXPECT_TRUE(w.OKButton()->isDefault());
  EXPECT_EQ(w.CancelButton()->text(), q("Cancel"));
  EXPECT_EQ(w.FindField()->placeholderText(), q("Search"));
  EXPECT_TRUE(w.FindField()->text().isEmpty());
  EXPECT_EQ(w.Label1()->text(), q("Advanced…"));
  EXPECT_EQ(w.Label1()->palette().color(QPalette::WindowText), QColor(0x84, 0x84, 0x84));
  EXPECT_EQ(w.cbSearchInSelectionBox()->text(), q("Search in selected Records"));
  EXPECT_FALSE(w.cbSearchInSelectionBox()->isChecked());
  EXPECT_FALSE(w.DisclosureAdvanced()->isChecked());
  EXPECT_EQ(w.DisclosureAdvanced()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(w.PlusBtn()->toolTip(), q("Ajoute une nouvelle ligne dans la recherche avancée"));
  EXPECT_EQ(w.MoinsBtn()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(w.BevelButtonRecentSearches()->toolTip(), q("Shows recent searches and allows to recall them."));
  EXPECT_NE(w.BevelButtonRecentSearches()->focusPolicy(), Qt::NoFocus);
  CommonListBox& grid = *w.ListboxAdvancedSearch();
  EXPECT_EQ(grid.ColumnCount(), 4);
  EXPECT_EQ(QStringList({grid.Heading(0), grid.Heading(1), grid.Heading(2), grid.Heading(3)}),
            QStringList({q("And/or"), q("Field"), q("Test"), q("Value")}));
  EXPECT_EQ(grid.ColumnWidths(), q("50,,120,120"));
  EXPECT_EQ(grid.RowCount(), 0);
  EXPECT_TRUE(grid.EnableDragReorder());
  EXPECT_FALSE(grid.mCanDeleteLines);
}

TEST_F(FindWindow, TheTriangleAndItsLabelSwitchTheModesOnce) {
  w.DisclosureAdvanced()->click();
  EXPECT_TRUE(w.advancedMode());
  EXPECT_EQ(size(), QSize(622, 337));
  w.Expand();  // already advanced: no taller
  EXPECT_EQ(size(), QSize(622, 337));
  // Each mode is never smaller than its design: no control overlaps another.
  EXPECT_EQ(w.minimumSize(), QSize(622, 337));
  w.DisclosureAdvanced()->click();
  EXPECT_FALSE(w.advancedMode());
  EXPECT_EQ(size(), QSize(622, 87));
  // The minimum has to come down with the mode: Qt bounds a resize by the minimum size, so one
  // left at 337 would stop the window from returning to 87.
  EXPECT_EQ(w.minimumSize(), QSize(622, 87));
  w.Shrink();
  EXPECT_EQ(size(), QSize(622, 87));

  // The label toggles the triangle, which switches the mode.
  QTest::mouseClick(w.Label1(), Qt::LeftButton);
  EXPECT_TRUE(w.DisclosureAdvanced()->isChecked());
  EXPECT_TRUE(w.advancedMode());
  EXPECT_EQ(size().height(), 337);
  QTest::mouseClick(w.Label1(), Qt::LeftButton);
  EXPECT_FALSE(w.advancedMode());
  EXPECT_EQ(size().height(), 87);

  // Expand and Shrink move the triangle with them.
  w.Expand();
  // If the triangle stayed unchecked after a direct Expand, the next click would check it and ask
  // for advanced mode again instead of leaving it.
  EXPECT_TRUE(w.DisclosureAdvanced()->isChecked());
  w.Shrink();
  EXPECT_FALSE(w.DisclosureAdvanced()->isChecked());
}

TEST_F(FindWindow, ASizeTheUserGaveKeepsItsExtraInBothModes) {
  w.resize(700, 400);
  w.Expand();
  // Expand adds the 250 between the two designs (337 - 87) to the current height, 400 + 250 = 650,
  // rather than setting 337; Shrink takes the same 250 off.
  EXPECT_EQ(size(), QSize(700, 650));
  w.Shrink();
  EXPECT_EQ(size(), QSize(700, 400));
}

TEST_F(FindWindow, ControlsKeepTheirAnchoredEdgesWhenTheWindowChangesSize) {
  w.Expand();
  // Below the grid in advanced mode.
  EXPECT_EQ(w.OKButton()->geometry(), QRect(502, 297, 100, 20));
  EXPECT_EQ(w.CancelButton()->geometry(), QRect(390, 297, 100, 20));
  EXPECT_EQ(w.cbSearchInSelectionBox()->geometry(), QRect(171, 297, 207, 20));
  EXPECT_EQ(w.ListboxAdvancedSearch()->geometry(), QRect(64, 94, 538, 170));

  // This adds 100 to the width and 50 to the height. The bottom controls follow the lower right
  // corner, OK going from (502, 297) to (602, 347), while the field and grid only widen, 538 to
  // 638.
  w.resize(722, 387);
  EXPECT_EQ(w.FindField()->geometry(), QRect(64, 14, 638, 21));
  EXPECT_EQ(w.ListboxAdvancedSearch()->geometry(), QRect(64, 94, 638, 170));  // wider, same height
  EXPECT_EQ(w.OKButton()->geometry(), QRect(602, 347, 100, 20));
  EXPECT_EQ(w.CancelButton()->geometry(), QRect(490, 347, 100, 20));
  EXPECT_EQ(w.cbSearchInSelectionBox()->geometry(), QRect(271, 347, 207, 20));
  EXPECT_EQ(w.DisclosureAdvanced()->geometry(), QRect(64, 47, 13, 18));
  EXPECT_EQ(w.PlusBtn()->geometry(), QRect(39, 94, 22, 22));
}

TEST_F(FindWindow, ReturnIsOKAndAcceptsAnEmptySearch) {
  runWith([this] { QTest::keyClick(w.FindField(), Qt::Key_Return); });
  // An empty search still counts as confirmed, so a caller must tell OK from Cancel by mResult and
  // not by empty texts.
  EXPECT_TRUE(w.mResult);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.mSQLSearchString.isEmpty());
  EXPECT_TRUE(w.FindFieldText.isEmpty());
  EXPECT_FALSE(w.cbSearchInSelection);
}

TEST_F(FindWindow, OKHandsTheTypedTextAndTheBoxToTheCaller) {
  runWith([this] {
    QTest::keyClicks(w.FindField(), q("Rock 'n"));
    w.cbSearchInSelectionBox()->setChecked(true);
    w.OKButton()->click();
  });
  EXPECT_TRUE(w.mResult);
  // The apostrophe arrives as typed, not doubled for SQL.
  EXPECT_EQ(w.FindFieldText, q("Rock 'n"));
  EXPECT_TRUE(w.cbSearchInSelection);
}

TEST_F(FindWindow, CancelAndEscapeRecordNothing) {
  w.mResult = true;  // the caller's false is set by the list; Cancel sets it too
  runWith([this] {
    QTest::keyClicks(w.FindField(), q("x"));
    w.cbSearchInSelectionBox()->setChecked(true);
    w.CancelButton()->click();
  });
  EXPECT_FALSE(w.mResult);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.FindFieldText.isEmpty());
  EXPECT_FALSE(w.cbSearchInSelection);

  // Set to true again, so that the false below comes from Escape and is not left over from the
  // Cancel run on the same dialog.
  w.mResult = true;
  runWith([this] { QTest::keyClick(w.FindField(), Qt::Key_Escape); });
  EXPECT_FALSE(w.mResult);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.FindFieldText.isEmpty());
}

}  // namespace
