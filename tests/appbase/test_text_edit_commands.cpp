// The Edit menu's text commands on Qt's own editors: which commands each
// editor offers in each state (a password field, a read-only editor, an
// empty one, a disabled one, an editable combo box), what running them does
// to the text and the clipboard, and the menu items the enabling pass gets.
#include "appbase/MenuModel.h"
#include "appbase/TextEditCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

const QStringList kCommands{q("EditUndo"),  q("EditCut"),   q("EditCopy"),
                            q("EditPaste"), q("EditClear"), q("EditSelectAll")};

// The commands the editor offers now, in menu order.
QStringList offered(const QWidget* editor) {
  QStringList names;
  for (const QString& name : kCommands)
    if (TextEditCommands::offers(editor, name)) names << name;
  return names;
}

class TextEditCommandsTest : public ::testing::Test {
protected:
  void SetUp() override { QGuiApplication::clipboard()->setText(q("on the clipboard")); }
  void TearDown() override { QGuiApplication::clipboard()->clear(); }

  // A line edit holding "Blue Train" with "Train" selected.
  static std::unique_ptr<QLineEdit> lineWithSelection() {
    auto edit = std::make_unique<QLineEdit>(q("Blue Train"));
    edit->setSelection(5, 5);
    return edit;
  }
};

TEST_F(TextEditCommandsTest, EachEditorOffersWhatItsStateAllows) {
  const QStringList all = kCommands.mid(1);  // every command but Undo
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> make;
    QStringList expected;
  };
  const Case cases[] = {
      {"a line edit with a selection", [] { return lineWithSelection(); }, all},
      {"the same, nothing selected",
       [] {
         auto edit = lineWithSelection();
         edit->deselect();
         return edit;
       },
       {q("EditPaste"), q("EditSelectAll")}},
      {"a password field",
       [] {
         auto edit = lineWithSelection();
         edit->setEchoMode(QLineEdit::Password);
         return edit;
       },
       {q("EditPaste"), q("EditClear"), q("EditSelectAll")}},
      {"a read-only line edit",
       [] {
         auto edit = lineWithSelection();
         edit->setReadOnly(true);
         return edit;
       },
       {q("EditCopy"), q("EditSelectAll")}},
      {"an empty line edit", [] { return std::make_unique<QLineEdit>(); }, {q("EditPaste")}},
      {"a disabled line edit",
       [] {
         auto edit = lineWithSelection();
         edit->setEnabled(false);
         return edit;
       },
       {}},
      {"an editable combo box",
       [] {
         auto combo = std::make_unique<QComboBox>();
         combo->setEditable(true);
         combo->lineEdit()->setText(q("Jazz"));
         combo->lineEdit()->selectAll();
         return combo;
       },
       all},
      {"a combo box that only chooses",
       [] {
         auto combo = std::make_unique<QComboBox>();
         combo->addItem(q("Jazz"));
         return combo;
       },
       {}},
      {"a text edit with a selection",
       [] {
         auto edit = std::make_unique<QTextEdit>();
         edit->setPlainText(q("first line\nsecond line"));
         edit->selectAll();
         return edit;
       },
       all},
      {"a read-only plain text edit",
       [] {
         auto edit = std::make_unique<QPlainTextEdit>(q("a note"));
         edit->setReadOnly(true);
         edit->selectAll();
         return edit;
       },
       {q("EditCopy"), q("EditSelectAll")}},
      {"a button", [] { return std::make_unique<QPushButton>(q("OK")); }, {}},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<QWidget> editor = c.make();
    EXPECT_EQ(offered(editor.get()), c.expected) << c.what;
  }
  EXPECT_TRUE(offered(nullptr).isEmpty());
  // A control that is no text editor is left to its own bindings.
  QPushButton button(q("OK"));
  QComboBox chooser;
  EXPECT_FALSE(TextEditCommands::isTextEditor(&button));
  EXPECT_FALSE(TextEditCommands::isTextEditor(&chooser));
  EXPECT_FALSE(TextEditCommands::run(&button, q("EditCopy")));
  // Item names are read in any letter case; other commands are not theirs.
  const std::unique_ptr<QLineEdit> edit = lineWithSelection();
  EXPECT_TRUE(TextEditCommands::offers(edit.get(), q("editcopy")));
  EXPECT_FALSE(TextEditCommands::offers(edit.get(), q("EditFind")));
}

TEST_F(TextEditCommandsTest, RunningACommandActsOnTheTextAndTheClipboard) {
  const std::unique_ptr<QLineEdit> edit = lineWithSelection();
  ASSERT_TRUE(TextEditCommands::run(edit.get(), q("EditCut")));
  EXPECT_EQ(edit->text(), q("Blue "));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), q("Train"));
  EXPECT_TRUE(TextEditCommands::offers(edit.get(), q("EditUndo")));
  ASSERT_TRUE(TextEditCommands::run(edit.get(), q("EditPaste")));
  ASSERT_TRUE(TextEditCommands::run(edit.get(), q("EditPaste")));
  EXPECT_EQ(edit->text(), q("Blue TrainTrain"));
  ASSERT_TRUE(TextEditCommands::run(edit.get(), q("EditUndo")));
  EXPECT_EQ(edit->text(), q("Blue Train"));
  ASSERT_TRUE(TextEditCommands::run(edit.get(), q("EditSelectAll")));
  ASSERT_TRUE(TextEditCommands::run(edit.get(), q("EditClear")));
  EXPECT_TRUE(edit->text().isEmpty());
  // Clear leaves the clipboard as it was.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), q("Train"));

  // A command the editor cannot do now does nothing and says so.
  const std::unique_ptr<QLineEdit> fixed = lineWithSelection();
  fixed->setReadOnly(true);
  EXPECT_FALSE(TextEditCommands::run(fixed.get(), q("EditCut")));
  EXPECT_EQ(fixed->text(), q("Blue Train"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), q("Train"));

  QPlainTextEdit note(q("first line\nsecond line"));
  QTextCursor cursor = note.textCursor();
  cursor.setPosition(0);
  cursor.setPosition(6, QTextCursor::KeepAnchor);
  note.setTextCursor(cursor);
  ASSERT_TRUE(TextEditCommands::run(&note, q("EditClear")));
  EXPECT_EQ(note.toPlainText(), q("line\nsecond line"));
  ASSERT_TRUE(TextEditCommands::run(&note, q("EditUndo")));
  EXPECT_EQ(note.toPlainText(), q("first line\nsecond line"));
}

// The enabling pass disables every item first; the editor enables only the
// commands it offers, and any other control leaves the bar as it is.
TEST_F(TextEditCommandsTest, TheEnablingPassEnablesWhatTheEditorOffers) {
  MenuBar bar;
  auto edit = MenuItem::create(q("EditMenu"), q("Edit"));
  for (const QString& name : kCommands) edit->append(MenuItem::create(name, name));
  edit->append(MenuItem::create(q("EditFind"), q("Find…")));
  bar.append(edit);
  const auto enabled = [&bar] {
    QStringList names;
    for (const QString& name : kCommands + QStringList{q("EditFind")})
      if (bar.child(name)->isEnabled()) names << name;
    return names;
  };
  const auto disableAll = [&] {
    for (const QString& name : kCommands) bar.child(name)->setEnabled(false);
    bar.child(q("EditFind"))->setEnabled(false);
  };

  disableAll();
  const std::unique_ptr<QLineEdit> line = lineWithSelection();
  line->setReadOnly(true);
  TextEditCommands::enable(line.get(), bar);
  EXPECT_EQ(enabled(), (QStringList{q("EditCopy"), q("EditSelectAll")}));

  disableAll();
  QPushButton button(q("OK"));
  TextEditCommands::enable(&button, bar);
  EXPECT_TRUE(enabled().isEmpty());
}

}  // namespace
