// The styled-text editor window: its title, the close policy answered
// through scripted Yes/No/Cancel dialogs, the text handed back once (RTF
// or plain text) and its area following the window's size.
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SimpleApplication.h"
#include "fields/pickers/WindowQRXTextEditor.h"
#include "support/Doubles.h"
#include "util/RTFReader.h"
#include "util/RTFWriter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// "Dizzy" plain, then "Gillespie" bold.
QString severalStyles() {
  Utilitaires::RTFDocument doc;
  Utilitaires::RTFCharacterStyle bold;
  bold.bold = true;
  doc.append(q("Dizzy "), Utilitaires::RTFCharacterStyle());
  doc.append(q("Gillespie"), bold);
  // The writer's bytes are widened one to one into a QString through Latin-1; the test that reads
  // the text back undoes this with toLatin1.
  return QString::fromLatin1(Utilitaires::RTFWriter::write(doc));
}

// Answers to script are button numbers, and Cancel comes before No: swapping 2 and 3 would turn a
// refused close into a dropped text.
constexpr int kYes = 1;
constexpr int kCancel = 2;
constexpr int kNo = 3;

// Runs each test with its own application and preference folder. The editors made by open() hand
// their text to a delegate that appends to returned, so the length of that list counts the
// hand-backs and its entries show what was handed back.
class TextEditor : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Redirected before the application is built, so whatever it looks up in the configuration
    // folder from its construction on is found in the temporary one.
    Preference::overrideConfigFolder(dir.path());
    app = std::make_unique<SimpleApplication>();
    app->setMenuBar(std::make_shared<MenuBar>());
  }
  void TearDown() override {
    // The application, the menu bar's link to it, the preferences and the folder override are
    // reached through shared state that outlives the fixture, so each is undone here before the
    // next test.
    app.reset();
    MenuBar::setApplication(nullptr);
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
  }
  std::unique_ptr<WindowQRXTextEditor> open(const QString& text, const QString& title = QString()) {
    // The delegate captures the fixture, so an editor must not outlive it; the tests keep their
    // editors in local variables, which go before the fixture does.
    return std::make_unique<WindowQRXTextEditor>(
        text, [this](const QString& value) { returned << value; }, title);
  }
  // Types at the end of the text, as the user would.
  static void type(WindowQRXTextEditor& editor, const QString& text) {
    // Moving the cursor also drops any selection, which the inserted text would otherwise replace.
    editor.QRXtheText()->moveCursor(QTextCursor::End);
    editor.QRXtheText()->insertPlainText(text);
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }

  QTemporaryDir dir;
  std::unique_ptr<SimpleApplication> app;
  QStringList returned;
};

}  // namespace

TEST_F(TextEditor, TitleAndOpening) {
  auto untitled = open(q("A long text"));
  EXPECT_EQ(untitled->windowTitle(), q("Untitled"));
  EXPECT_TRUE(untitled->isVisible());
  EXPECT_EQ(untitled->size(), QSize(600, 400));
  EXPECT_EQ(untitled->QRXtheText()->objectName(), q("QRXtheText"));
  EXPECT_EQ(untitled->QRXtheText()->toPlainText(), q("A long text"));
  EXPECT_EQ(untitled->QRXtheText()->GetDatabase(), nullptr);
  // Filling in the opening text must not count as an edit, or an untouched window would ask its
  // question on closing.
  EXPECT_FALSE(untitled->ContentsChanged());
  auto titled = open(QString(), q("Liner notes"));
  EXPECT_EQ(titled->windowTitle(), q("Liner notes"));
}

TEST_F(TextEditor, AnUnchangedTextClosesWithoutAQuestion) {
  // The text with two styles takes the RTF path in, and that conversion must not count as an edit
  // either.
  auto editor = open(severalStyles());
  EXPECT_TRUE(editor->close());
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_TRUE(returned.isEmpty());
}

TEST_F(TextEditor, CancelKeepsTheWindowAndYesReturnsTheTextOfThatMoment) {
  auto editor = open(q("Take Five"));
  type(*editor, q(" (1959)"));
  ASSERT_TRUE(editor->ContentsChanged());
  // The answers are used up in order: the first close meets Cancel, the second Yes.
  dialogs().messageAnswers = {kCancel, kYes};
  EXPECT_FALSE(editor->close());
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->ContentsChanged());
  type(*editor, q("!"));
  // The window has to survive its own close: the unique_ptr still owns it, and the parent check
  // and the further close below use it.
  EXPECT_TRUE(editor->close());
  ASSERT_EQ(dialogs().messages.size(), 2u);
  EXPECT_EQ(dialogs().messages[0].message, q("Save changes ?"));
  EXPECT_EQ(dialogs().messages[0].explanation, QString());
  EXPECT_EQ(dialogs().messages[0].parent, editor.get());
  EXPECT_EQ(returned, QStringList{q("Take Five (1959)!")});
  editor->close();  // closed already: asks and returns nothing more
  EXPECT_EQ(dialogs().messages.size(), 2u);
  EXPECT_EQ(returned.size(), 1);
}

TEST_F(TextEditor, NoAndAMissingDelegateDropTheText) {
  auto editor = open(q("So What"));
  type(*editor, q("?"));
  dialogs().messageAnswers = {kNo};
  EXPECT_TRUE(editor->close());
  EXPECT_TRUE(returned.isEmpty());

  // An empty delegate leaves nobody to take the text, so Yes has to close without calling it. The
  // window is on the stack, so closing must not delete it either.
  WindowQRXTextEditor orphan(q("Freddie"), {}, QString());
  type(orphan, q(" Freeloader"));
  dialogs().messageAnswers = {kYes};
  EXPECT_TRUE(orphan.close());
  EXPECT_FALSE(orphan.isVisible());
}

TEST_F(TextEditor, TheTextComesBackAsRTFOnlyWhileItHoldsSeveralStyles) {
  struct Case {
    const char* what;
    std::function<void(QRXTextArea&)> edit;
    bool rtf;
    const char* text;
  };
  const Case cases[] = {
      {"several styles", [](QRXTextArea& a) { a.insertPlainText(q("!")); }, true, "Dizzy Gillespie!"},
      {"every style difference removed",
       [](QRXTextArea& a) {
         a.selectAll();  // the selection reports bold (its end): Bold makes all of it plain
         a.TextBold();
       },
       false, "Dizzy Gillespie"},
      {"emptied", [](QRXTextArea& a) { a.clear(); }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that a size of 1 means one hand-back by this editor and not one
    // left from the case before.
    returned.clear();
    auto editor = open(severalStyles());
    editor->QRXtheText()->moveCursor(QTextCursor::End);
    c.edit(*editor->QRXtheText());
    dialogs().messageAnswers = {kYes};
    ASSERT_TRUE(editor->close());
    ASSERT_EQ(returned.size(), 1);
    EXPECT_EQ(returned[0].startsWith(q("{\\rtf1")), c.rtf);
    // RTF is compared through the reader, which pins the text but not the exact markup. Plain text
    // is compared as it stands, so for the emptied case the delegate is still called once, with an
    // empty string.
    EXPECT_EQ(c.rtf ? Utilitaires::RTFReader::read(returned[0].toLatin1()).plainText() : returned[0], q(c.text));
  }
}

TEST_F(TextEditor, StyleCommandsMarkTheWindowChanged) {
  auto editor = open(q("Round Midnight"));
  editor->QRXtheText()->selectAll();
  // Italic changes no character, so the changed flag has to react to formatting as well as to
  // typing.
  EXPECT_TRUE(editor->QRXtheText()->TextItalic());
  EXPECT_TRUE(editor->ContentsChanged());
  dialogs().messageAnswers = {kYes};
  EXPECT_TRUE(editor->close());
  ASSERT_EQ(returned.size(), 1);
  EXPECT_EQ(returned[0], q("Round Midnight"));  // one style again: plain text
}

TEST_F(TextEditor, TheAreaFollowsTheWindowsSize) {
  auto editor = open(q("Resizable"));
  for (const QSize size : {QSize(900, 650), QSize(320, 200), QSize(64, 64)}) {
    editor->resize(size);
    QApplication::processEvents();
    const QRect area = editor->QRXtheText()->geometry();
    EXPECT_EQ(area.left(), 0);
    EXPECT_EQ(area.width(), size.width());
    // QRect::bottom() is top + height - 1, so an area filling a window 200 high ends at 199, while
    // width() is the full 320.
    EXPECT_EQ(area.bottom(), size.height() - 1);
  }
}
