// The record navigator bar on selections of an in-memory SQLite table (the
// import window's kind of source) and of plain id lists: its layout, the
// caption and button states, the moves, the records handed to the holder
// and the jump through a scripted question.
#include "appbase/ControlGeometry.h"
#include "db/engine/SQLiteDatabase.h"
#include "fields/pickers/CCQRXDataControl.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Counts the record sets it is asked for, to show when the bar fetches one.
class CountingSelection : public QRXSelection {
public:
  using QRXSelection::QRXSelection;
  // Counts calls, not successes: it rises before the base class runs its query.
  int fetched = 0;
  RecordSetPtr GetRecordSet(const QString& selectList) override {
    ++fetched;
    return QRXSelection::GetRecordSet(selectList);
  }
};

// Stands in for the bar's owner. The bar first asks whether records are wanted and hands one over
// only after a yes, so asked can grow while records stays as it is.
class Holder : public CCQRXDataControlOwner {
public:
  bool handles = true;
  int asked = 0;
  QStringList records;  // "line:text" of every record handed over

  bool HandlesRedrawRecordSet(CCQRXDataControl&) override {
    ++asked;
    return handles;
  }
  void RedrawRecordSet(CCQRXDataControl&, const RecordSetPtr& rs) override {
    records << (rs == nullptr || rs->IsEOF() ? QStringLiteral("none")
                                             : rs->Field(QStringLiteral("line")).StringValue() + QLatin1Char(':') +
                                                   rs->Field(QStringLiteral("text")).StringValue());
  }
};

class NavigatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    memory = SQLiteDatabase::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(memory->Connect());
    ASSERT_TRUE(memory->SQLExecute(QStringLiteral("CREATE TABLE source (\n"
                                                  "  line INTEGER PRIMARY KEY,\n"
                                                  "  text TEXT NOT NULL\n"
                                                  ");")));
    for (int line = 1; line <= 12; ++line)
      ASSERT_TRUE(memory->SQLExecute(QStringLiteral("INSERT INTO source VALUES (%1, 'line \"%1\"; ok')").arg(line)));
    bar.setOwner(&holder);
  }

  std::shared_ptr<CountingSelection> lines(int count) {
    RecordSetPtr rows = memory->SQLSelect(
        QStringLiteral("select line from source where line <= %1 order by line").arg(count));
    return std::make_shared<CountingSelection>(memory, rows.get(), QStringLiteral("source"), QStringLiteral("line"), 1);
  }

  // One sign for each button in the order first, previous, next, last: "--++" means that only next
  // and last can be pressed.
  QString enabled() const {
    QString states;
    for (QToolButton* b : {bar.BtnFirst(), bar.BtnPrevious(), bar.BtnNext(), bar.BtnLast()})
      states += b->isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
    return states;
  }

  std::shared_ptr<SQLiteDatabase> memory;
  // Declared before the bar, which is given its address in SetUp, so the holder is still alive
  // while the bar is destroyed.
  Holder holder;
  CCQRXDataControl bar;
};

}  // namespace

// Neighbours overlap by one pixel: the buttons are 25 wide but start at 0 and 24, and the caption
// covers 48 to 147, where next begins. Last starts at 171 and ends the strip at 196.
TEST_F(NavigatorTest, ButtonsAndCaptionFormOneStripThatStretchesInTheMiddle) {
  EXPECT_EQ(bar.size(), QSize(196, 25));
  EXPECT_EQ(bar.BtnFirst()->geometry(), QRect(0, 0, 25, 25));
  EXPECT_EQ(bar.BtnPrevious()->geometry(), QRect(24, 0, 25, 25));
  EXPECT_EQ(bar.BtnNext()->geometry(), QRect(147, 0, 25, 25));
  EXPECT_EQ(bar.BtnLast()->geometry(), QRect(171, 0, 25, 25));
  EXPECT_EQ(bar.CvsCaption()->geometry(), QRect(48, 0, 100, 25));
  for (QToolButton* b : {bar.BtnFirst(), bar.BtnPrevious(), bar.BtnNext(), bar.BtnLast()}) {
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  }
  EXPECT_EQ(bar.CvsCaption()->focusPolicy(), Qt::NoFocus);

  // The 35 extra pixels all go to the caption, 100 to 135, and push next from 147 to 182 and last
  // from 171 to 206.
  WksUITools::Resize(&bar, 231, 25);
  EXPECT_EQ(bar.CvsCaption()->geometry(), QRect(48, 0, 135, 25));
  EXPECT_EQ(bar.BtnNext()->x(), 182);
  EXPECT_EQ(bar.BtnLast()->x(), 206);
  EXPECT_EQ(bar.BtnFirst()->x(), 0);
}

// Before a selection is set, a move or a jump must neither change the caption, ask a question nor
// reach the holder. The first SetSelection then replaces the caption text.
TEST_F(NavigatorTest, UntilSetSelectionTheDesignCaptionStaysAndNothingActs) {
  bar.mCaption = QStringLiteral("-/-");
  EXPECT_EQ(enabled(), QStringLiteral("----"));
  bar.MoveNext();
  bar.Jump();
  EXPECT_EQ(bar.mCaption, QStringLiteral("-/-"));
  EXPECT_TRUE(qrxtest::doubles().dialogs->textRequests.empty());
  EXPECT_EQ(holder.asked, 0);
  EXPECT_EQ(bar.mTableName(), QString());

  bar.SetSelection(lines(12));
  EXPECT_EQ(bar.mCaption, QStringLiteral("1/12"));
  EXPECT_EQ(bar.mTableName(), QStringLiteral("source"));
}

TEST_F(NavigatorTest, CaptionAndButtonsFollowThePosition) {
  struct Case {
    int count;
    qint64 position;
    const char* caption;
    const char* buttons;  // first, previous, next, last
  };
  // Positions count from 0 and captions from 1, so position 2 of 12 reads 3/12. A single record
  // leaves no button enabled, and an empty selection reads 0/0 rather than 1/0.
  const Case cases[] = {
      {12, 2, "3/12", "++++"}, {12, 0, "1/12", "--++"}, {12, 11, "12/12", "++--"},
      {1, 0, "1/1", "----"},   {0, 0, "0/0", "----"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    auto selection = lines(c.count);
    selection->setPosition(c.position);
    bar.SetSelection(selection);
    EXPECT_EQ(bar.mCaption, QString::fromLatin1(c.caption));
    EXPECT_EQ(enabled(), QString::fromLatin1(c.buttons));
  }
  // A selection that is not in memory is walked the same way, by its ids.
  bar.SetSelection(std::make_shared<QRXSelection>(QStringLiteral("album"), std::vector<qint64>{7, 3, 9}, 1));
  // The caption gives the place in the list, not the id: the first record has id 7 but shows as 1.
  EXPECT_EQ(bar.mCaption, QStringLiteral("1/3"));
  EXPECT_EQ(enabled(), QStringLiteral("--++"));
}

TEST_F(NavigatorTest, TheButtonsMoveAndEachRedrawHandsTheCurrentRecord) {
  bar.SetSelection(lines(12));
  bar.BtnNext()->click();
  bar.BtnNext()->click();
  EXPECT_EQ(bar.mCaption, QStringLiteral("3/12"));
  bar.BtnPrevious()->click();
  EXPECT_EQ(bar.mCaption, QStringLiteral("2/12"));
  bar.BtnLast()->click();
  EXPECT_EQ(bar.mCaption, QStringLiteral("12/12"));
  EXPECT_EQ(enabled(), QStringLiteral("++--"));
  bar.BtnFirst()->click();
  EXPECT_EQ(bar.mCaption, QStringLiteral("1/12"));
  EXPECT_EQ(holder.records, (QStringList{"1:line \"1\"; ok", "2:line \"2\"; ok", "3:line \"3\"; ok", "2:line \"2\"; ok",
                                         "12:line \"12\"; ok", "1:line \"1\"; ok"}));
}

TEST_F(NavigatorTest, TheRecordIsFetchedOnlyForAHolderThatHandlesIt) {
  holder.handles = false;
  auto selection = lines(5);
  bar.SetSelection(selection);
  bar.MoveNext();
  // Asked once by SetSelection and once by MoveNext; the refusal stops the fetch, not the move.
  EXPECT_EQ(holder.asked, 2);
  EXPECT_EQ(selection->fetched, 0);
  EXPECT_TRUE(holder.records.isEmpty());

  holder.handles = true;
  bar.MoveNext();
  EXPECT_EQ(selection->fetched, 1);
  EXPECT_EQ(holder.records, QStringList{"3:line \"3\"; ok"});

  // Without an in-memory database nothing is raised.
  holder.asked = 0;
  bar.SetSelection(std::make_shared<QRXSelection>(QStringLiteral("album"), std::vector<qint64>{7, 3}, 1));
  EXPECT_EQ(holder.asked, 0);
  EXPECT_EQ(holder.records.size(), 1);
}

// An answer that is out of range or not a number keeps the position but still redraws, while an
// empty answer or Cancel does nothing at all.
TEST_F(NavigatorTest, TheJumpGoesToTheNumberAnsweredWhenItIsInRange) {
  struct Case {
    std::optional<QString> answer;  // none: Cancel
    const char* caption;            // afterwards
    bool redrawn;
  };
  // Each case starts at record 3 of 10. A fraction is cut, so 2.9 goes to 2, and a trailing blank
  // is ignored, so "10 " reaches the last record.
  const Case cases[] = {
      {QStringLiteral("4"), "4/10", true},    {QStringLiteral("2.9"), "2/10", true},
      {QStringLiteral("0"), "3/10", true},    {QStringLiteral("-3"), "3/10", true},
      {QStringLiteral("11"), "3/10", true},   {QStringLiteral("abc"), "3/10", true},
      {QStringLiteral("10 "), "10/10", true}, {QString(), "3/10", false},
      {std::nullopt, "3/10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.value_or(QStringLiteral("<cancel>")).toStdString());
    auto selection = lines(10);
    selection->setPosition(2);
    bar.SetSelection(selection);
    // SetSelection has just handed over record 3; without clearing it, the count below would
    // include that redraw as well as the jump's.
    holder.records.clear();
    auto& dialogs = *qrxtest::doubles().dialogs;
    dialogs.textRequests.clear();
    // The answer has to be queued before Jump, which takes it while it runs.
    dialogs.textAnswers.push_back(c.answer);
    bar.Jump();
    ASSERT_EQ(dialogs.textRequests.size(), 1u);
    EXPECT_EQ(dialogs.textRequests[0].prompt, QStringLiteral("Go to the record # ?"));
    EXPECT_EQ(dialogs.textRequests[0].defaultText, QStringLiteral("3"));  // the current row id
    EXPECT_FALSE(dialogs.textRequests[0].masked);
    EXPECT_EQ(bar.mCaption, QString::fromLatin1(c.caption));
    EXPECT_EQ(holder.records.size(), c.redrawn ? 1 : 0);
  }
}

// This bar is given no holder, so the moves and the jump are also shown to work without one.
TEST_F(NavigatorTest, ADoubleClickOnThePaintedCaptionAsks) {
  QWidget window;
  window.resize(300, 60);
  auto* shown = new CCQRXDataControl(&window);  // the window owns it
  shown->move(10, 10);
  shown->SetSelection(lines(12));
  shown->MoveNext();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const QImage image = shown->CvsCaption()->grab().toImage();
  // The two opposite corners of the 100 x 25 caption show the border colour.
  EXPECT_EQ(image.pixelColor(0, 0), QColor(0xBB, 0xBB, 0xBB));
  EXPECT_EQ(image.pixelColor(99, 24), QColor(0xBB, 0xBB, 0xBB));
  bool darkInTheMiddle = false;
  // Looks for text by its darkness, not its shape: one pixel of lightness below 100 in the middle
  // is enough, whatever the font.
  for (int x = 35; x < 65 && !darkInTheMiddle; ++x)
    for (int y = 5; y < 20; ++y)
      if (image.pixelColor(x, y).lightness() < 100) darkInTheMiddle = true;
  EXPECT_TRUE(darkInTheMiddle);

  qrxtest::doubles().dialogs->textAnswers.push_back(QStringLiteral("7"));
  QTest::mouseDClick(shown->CvsCaption(), Qt::LeftButton, {}, QPoint(50, 12));
  ASSERT_EQ(qrxtest::doubles().dialogs->textRequests.size(), 1u);
  // The single MoveNext above left the bar on record 2, which the question offers as its default.
  EXPECT_EQ(qrxtest::doubles().dialogs->textRequests[0].defaultText, QStringLiteral("2"));
  EXPECT_EQ(shown->mCaption, QStringLiteral("7/12"));
}
