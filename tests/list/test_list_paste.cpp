// Lines pasted into a record list's editable column, on SQLite and
// PostgreSQL, the stored values read back on a connection of their own:
// Edit > Paste with a row current and a text of several lines pasted into
// an open cell editor fill the column from that row down, each line read
// as a typed cell value; a refused line, or one with no row left, writes
// nothing and is named in one alert; the engine refusing one row leaves
// every row as it was.
#include "CellEditingSupport.h"

#include "appbase/MenuModel.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTimer>

using namespace listtest;

namespace {

const char* kColumns = "g.\"Genre Id\",g.name,g.rating,g.score,g.price,g.active,g.flag,g.flagtext,g.released";

class ListPaste : public KindsListFixture {
protected:
  void SetUp() override {
    KindsListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    bar = std::make_shared<MenuBar>();
    auto edit = MenuItem::create(q("EditMenu"), q("Edit"));
    edit->append(MenuItem::create(q("EditPaste"), q("Paste")));
    bar->append(edit);
  }

  // The kinds table in id order, drawn, with the grid focused.
  CCQRXList& kinds(const QString& editable = q("F,T,T,T,T,F,F,F,T")) {
    CCQRXList& l = makeList(q("\"Genre; Mix\" g"), q(kColumns), q("g.\"Genre Id\" asc"),
                            [&](CCQRXList& l) { l.mEditableColumns = editable; });
    drawn(l);
    grid().setFocus();
    QApplication::processEvents();
    return l;
  }
  // The cell made current and its row selected, as a click leaves them.
  void current(qint64 row, qint64 column) {
    grid().selectionModel()->setCurrentIndex(grid().model()->index(int(row), int(column)),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  bool pasteOffered() {
    MenuCommands::runEnablingPass(bar.get());
    return bar->child(q("EditPaste"))->isEnabled();
  }
  QString value(const QString& column, qint64 id) { return kindValue(scratch, column, id); }
  QStringList values(const QString& column) { return {value(column, 1), value(column, 2), value(column, 3)}; }

  MenuBar::Ptr bar;
};

TEST_P(ListPaste, EditPasteFillsTheColumnDownOneTypedValuePerLine) {
  kinds();
  qrxtest::FakeClock& clock = *qrxtest::doubles().clock;
  clock.advanceMs(1000);
  QGuiApplication::clipboard()->setText(q("Soul\r\nPop 'n' Roll; --\r\n"));
  current(1, 1);
  ASSERT_TRUE(pasteOffered());
  EXPECT_TRUE(MenuCommands::dispatch(q("EditPaste")));
  EXPECT_EQ(values(q("name")), QStringList({q("Rock"), q("Soul"), q("Pop 'n' Roll; --")}));
  EXPECT_EQ(column(1), values(q("name")));  // the page read again
  EXPECT_EQ(value(q("_modificationdate"), 1), q("<NULL>"));
  EXPECT_TRUE(value(q("_modificationdate"), 3).startsWith(q("2024-03-15")));
  EXPECT_EQ(value(q("__last_user_id"), 2), q("-1"));

  // Each line as a typed value of the column's kind, in the user's locale.
  QGuiApplication::clipboard()->setText(q("1,234\nnull\n7"));
  current(0, 2);
  EXPECT_TRUE(MenuCommands::dispatch(q("EditPaste")));
  EXPECT_EQ(values(q("rating")), QStringList({q("1234"), q("<NULL>"), q("7")}));
  QGuiApplication::clipboard()->setText(q("5/3/16\n2016-12-31"));
  current(1, 8);
  EXPECT_TRUE(MenuCommands::dispatch(q("EditPaste")));
  EXPECT_TRUE(value(q("released"), 2).startsWith(q("2016-05-03")));
  EXPECT_TRUE(value(q("released"), 3).startsWith(q("2016-12-31")));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();

  // Not offered: a column that is not editable, a row not selected.
  current(0, 0);
  EXPECT_FALSE(pasteOffered());
  current(0, 1);
  grid().selectionModel()->clearSelection();
  EXPECT_FALSE(pasteOffered());
}

TEST_P(ListPaste, ARefusedLineOrALineWithoutARowWritesNothing) {
  kinds();
  const struct {
    const char* text;
    qint64 row;
    QStringList alertHolds;
  } cases[] = {
      {"9\nabc\n8\n1.5", 0, {q("Line 2: "), q("abc"), q("Line 4: "), q("1.5")}},
      {"9\n8\n7\n6", 0, {q("1 of the 4 lines would fall below")}},
      {"9\nx\n8", 2, {q("Line 2: "), q("2 of the 3 lines would fall below")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    qrxtest::doubles().dialogs->messages.clear();
    QGuiApplication::clipboard()->setText(q(c.text));
    current(c.row, 2);
    EXPECT_TRUE(MenuCommands::dispatch(q("EditPaste")));
    ASSERT_EQ(alerts().size(), 1);
    for (const QString& part : c.alertHolds)
      EXPECT_TRUE(alerts().first().contains(part)) << alerts().first().toStdString();
    EXPECT_EQ(values(q("rating")), QStringList({q("5"), q("3"), q("<NULL>")}));
    EXPECT_EQ(value(q("_modificationdate"), 1), q("<NULL>"));
  }

  // The engine refusing the second row leaves the first as it was.
  if (!isPostgres()) return;
  qrxtest::doubles().dialogs->messages.clear();
  QGuiApplication::clipboard()->setText(q("Soul\n") + QString(200, u'x'));
  current(0, 1);
  EXPECT_TRUE(MenuCommands::dispatch(q("EditPaste")));
  EXPECT_EQ(alerts().size(), 1);
  EXPECT_EQ(values(q("name")), QStringList({q("Rock"), q("Jazz"), q("Blues")}));
}

TEST_P(ListPaste, LinesPastedIntoAnOpenEditorGoDownTheColumnNeverJoined) {
  kinds();
  list->inListbox_CellClick(grid(), 0, 1, 40, 5);
  qrxtest::doubles().clock->advanceMs(600);
  list->inListbox_CellClick(grid(), 0, 1, 40, 5);
  QTest::qWaitFor([this] { return !list->TimerEditCell()->isActive(); });
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->setText(q("Alternative"));
  editor->setCursorPosition(6);

  // A single line is the editor's own paste.
  QGuiApplication::clipboard()->setText(q("X"));
  EXPECT_TRUE(MenuCommands::dispatch(q("EditPaste")));
  EXPECT_EQ(editor->text(), q("AlternXative"));

  // Several lines: from the menu, then from the keyboard.
  QGuiApplication::clipboard()->setText(q("Paste One\nPaste Two\nPaste Three\n"));
  EXPECT_TRUE(MenuCommands::dispatch(q("EditPaste")));
  EXPECT_FALSE(grid().isEditingCell());
  EXPECT_EQ(values(q("name")), QStringList({q("Paste One"), q("Paste Two"), q("Paste Three")}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();

  grid().EnterEditCell(1, 1);
  editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QGuiApplication::clipboard()->setText(q("Jazz\r\nBlues"));
  QTest::keySequence(editor, QKeySequence::Paste);
  QApplication::processEvents();
  EXPECT_EQ(values(q("name")), QStringList({q("Paste One"), q("Jazz"), q("Blues")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ListPaste, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
