// Spell checking as the user types in the text areas a design asks it of:
// unknown words underlined, their suggestions and "Ignore" on a right
// click, the text never changed but by the user's choice; read-only areas,
// areas designed without it and a desktop without a dictionary mark
// nothing. The checker is Hunspell on a small dictionary of its own
// (support/SpellingDictionaries.h).
#include "appbase/SpellingHighlighter.h"
#include "fields/FieldControlClasses.h"
#include "fields/QRXTextArea.h"
#include "support/Doubles.h"
#include "support/SpellingDictionaries.h"
#include "windows/ControlClasses.h"
#include "windows/DesignLayout.h"
#include "windows/WindowsTestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <memory>

using namespace windowstest;
using Word = SpellingHighlighter::Word;

namespace {

// The holder's own item, offered after the spelling items.
class MenuHolder : public QObject, public QRXTextAreaHolder {
public:
  bool ConstructContextualMenu(QRXTextArea*, std::vector<platform::MenuItem>& base, int, int) override {
    platform::MenuItem item;
    item.text = q("Insert Date");
    base.push_back(item);
    return true;
  }
};

class Spelling : public testing::Test {
protected:
  void SetUp() override {
    recordstest::resetModule();
    QString error;
    ASSERT_TRUE(scratch.open(recordstest::Engine::SQLite, q(R"(CREATE TABLE "liner; notes" (
  noteid INTEGER PRIMARY KEY,
  "the text" TEXT
);)"),
                             &error))
        << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    page.reset(new TestPage(db, q("liner; notes"), 1));
    page->resize(600, 400);
    page->show();  // words stand where the user clicks only once laid out
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  }
  void TearDown() override {
    page.reset();
    recordstest::resetModule();
  }

  QRXTextArea* area(bool checking, const QString& text) {
    auto* a = new QRXTextArea(page->area);
    a->setGeometry(10, 10, 500, 200);
    a->SetStyled(false);
    a->SetSpellChecking(checking);
    a->SetValue(text);
    a->show();
    QApplication::processEvents();  // a highlighter set on a shown text marks it at the next turn
    return a;
  }

  // The words underlined in the area's layout, as the user sees them.
  static QStringList underlined(const QTextEdit& edit) {
    QStringList words;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
      for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
          words << block.text().mid(range.start, range.length);
    return words;
  }

  // A right click on the middle of the word at a document position; the
  // scripted menus choose `choice` (nothing when empty).
  static void rightClick(QTextEdit& edit, int position, const QString& choice = QString()) {
    QTextCursor cursor(edit.document());
    cursor.setPosition(position + 1);
    const QPoint at = edit.cursorRect(cursor).center();
    qrxtest::doubles().popupMenus->choices.push_back(choice);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, edit.viewport()->mapToGlobal(at));
    QApplication::sendEvent(edit.viewport(), &click);
  }
  static QStringList shownMenu() {
    QStringList texts;
    if (qrxtest::doubles().popupMenus->shown.empty()) return texts;
    for (const platform::MenuItem& item : qrxtest::doubles().popupMenus->shown.back()) texts << item.text;
    return texts;
  }

  qrxtest::DictionaryFolder dictionaries{{q("en_US")}};
  qrxtest::SpellCheckerInEffect checker{platform::makeHunspellChecker(QLocale(q("en_US")), {dictionaries.path()})};
  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  std::unique_ptr<TestPage> page;
};

}  // namespace

TEST_F(Spelling, AMisspelledWordIsMarkedAndASuggestionReplacesIt) {
  QRXTextArea* a = area(true, q("The quick brwn fox\njumps ovr the fox"));
  MenuHolder holder;
  a->SetHolder(&holder, &holder);
  EXPECT_EQ(underlined(*a), (QStringList{q("brwn"), q("ovr")}));
  EXPECT_EQ(SpellingHighlighter::of(*a)->markedWords(), (std::vector<Word>{{10, q("brwn")}, {25, q("ovr")}}));
  EXPECT_FALSE(page->ContentsChanged());  // marks are no change
  EXPECT_FALSE(a->document()->isModified());

  rightClick(*a, 10, SpellingHighlighter::suggestionItemName());
  const QStringList menu = shownMenu();
  ASSERT_GE(menu.size(), 4);
  EXPECT_EQ(menu.first(), q("brown"));
  EXPECT_TRUE(menu.contains(q("Ignore")));
  EXPECT_EQ(menu.last(), q("Insert Date"));  // the holder's items follow
  EXPECT_EQ(a->toPlainText(), q("The quick brown fox\njumps ovr the fox"));
  EXPECT_EQ(underlined(*a), QStringList{q("ovr")});
  EXPECT_TRUE(page->ContentsChanged());
  EXPECT_EQ(a->GetValue(), q("The quick brown fox\njumps ovr the fox"));
  a->undo();  // one step of undo brings the word back
  EXPECT_EQ(a->toPlainText(), q("The quick brwn fox\njumps ovr the fox"));
}

TEST_F(Spelling, CorrectWordsNumbersAndCodesAreNotMarked) {
  QRXTextArea* a = area(true, q("The quick brown fox, don't 1984 A4b x_y caf\u00e9."));
  EXPECT_EQ(underlined(*a), QStringList());
  MenuHolder holder;
  a->SetHolder(&holder, &holder);
  rightClick(*a, 4);
  EXPECT_EQ(shownMenu(), QStringList{q("Insert Date")});  // only the area's own menu
}

TEST_F(Spelling, IgnoreLetsTheWordPassInEveryArea) {
  QRXTextArea* a = area(true, q("brwn fox"));
  QRXTextArea* b = area(true, q("the brwn fox"));
  EXPECT_EQ(underlined(*b), QStringList{q("brwn")});
  rightClick(*a, 0, SpellingHighlighter::ignoreItemName());
  EXPECT_EQ(underlined(*a), QStringList());
  EXPECT_EQ(underlined(*b), QStringList());
  EXPECT_EQ(a->toPlainText(), q("brwn fox"));
  EXPECT_FALSE(page->ContentsChanged());
}

TEST_F(Spelling, AreasWithoutCheckingAndReadOnlyAreasMarkNothing) {
  QRXTextArea* plain = area(false, q("The quick brwn fox"));
  EXPECT_FALSE(plain->SpellChecking());
  EXPECT_EQ(underlined(*plain), QStringList());
  rightClick(*plain, 10);
  EXPECT_TRUE(qrxtest::doubles().popupMenus->shown.empty());

  QRXTextArea* locked = area(true, QString());
  locked->setReadOnly(true);
  locked->SetValue(q("The quick brwn fox"));
  EXPECT_EQ(underlined(*locked), QStringList());
  locked->setReadOnly(false);  // editable again: checked again
  EXPECT_EQ(underlined(*locked), QStringList{q("brwn")});
  locked->setEnabled(false);
  EXPECT_EQ(underlined(*locked), QStringList());

  // Taken off, the marks go with the checking.
  locked->setEnabled(true);
  locked->SetSpellChecking(false);
  EXPECT_EQ(underlined(*locked), QStringList());
}

TEST_F(Spelling, CheckingNeverTouchesTheText) {
  QRXTextArea* a = area(false, QString());
  QSignalSpy changes(a, &QTextEdit::textChanged);
  a->SetValue(q("brwn ovr"));
  // Turned on, marking, and marking again when the area's state changes,
  // raise no change of the text and mark nothing changed.
  a->SetSpellChecking(true);
  a->setReadOnly(true);
  a->setReadOnly(false);
  QApplication::processEvents();
  EXPECT_EQ(underlined(*a), (QStringList{q("brwn"), q("ovr")}));
  EXPECT_EQ(changes.count(), 1);  // the load
  EXPECT_EQ(a->GetValue(), q("brwn ovr"));
  EXPECT_FALSE(a->document()->isModified());
  EXPECT_FALSE(page->ContentsChanged());
  rightClick(*a, 0);  // the menu dismissed
  EXPECT_EQ(a->toPlainText(), q("brwn ovr"));

  // A word typed is one change, as without checking.
  QRXTextArea* plain = area(false, QString());
  QSignalSpy plainChanges(plain, &QTextEdit::textChanged);
  for (QRXTextArea* typed : {a, plain}) {
    typed->moveCursor(QTextCursor::End);
    typed->insertPlainText(q(" fx"));
  }
  EXPECT_EQ(underlined(*a), (QStringList{q("brwn"), q("ovr"), q("fx")}));
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(plainChanges.count(), 1);
}

TEST_F(Spelling, WithoutADictionaryNothingIsMarkedAndNothingFails) {
  const qrxtest::SpellCheckerInEffect none(platform::makeHunspellChecker(QLocale(q("en_US")), {}));
  QRXTextArea* a = area(true, q("The quick brwn fox"));
  EXPECT_EQ(underlined(*a), QStringList());
  rightClick(*a, 10);
  EXPECT_TRUE(qrxtest::doubles().popupMenus->shown.empty());
}

// A design's SpellCheck flag turns checking on, in the fields' text area
// and in a window's plain one, which shows the spelling menu itself.
TEST_F(Spelling, TheDesignSaysWhichAreasAreChecked) {
  const auto make = [&](const char* controlClass, unsigned flags) {
    qrxwindows::ControlRecord record = qrxwindows::control(controlClass, "TAText", QString(), 0, 0, 400, 80);
    record.flags = flags;
    auto* edit = qobject_cast<QTextEdit*>(qrxwindows::controlMaker(q(controlClass))(page->area, record, nullptr));
    edit->setPlainText(q("The quick brwn fox"));
    edit->show();
    QApplication::processEvents();
    return edit;
  };
  qrxwindows::registerControlClasses(qrxwindows::windowsControlClasses());
  qrxwindows::registerControlClasses(qrxfields::fieldControlClasses());
  EXPECT_EQ(underlined(*make("QRXTextArea", qrxwindows::SpellCheck)), QStringList{q("brwn")});
  EXPECT_EQ(underlined(*make("QRXTextArea", qrxwindows::NoFlags)), QStringList());
  EXPECT_EQ(underlined(*make("QRXTextArea", qrxwindows::SpellCheck | qrxwindows::ReadOnly)), QStringList());

  QTextEdit* replacement = make(qrxwindows::classes::TextArea, qrxwindows::SpellCheck);
  EXPECT_EQ(underlined(*replacement), QStringList{q("brwn")});
  rightClick(*replacement, 10, SpellingHighlighter::suggestionItemName());
  EXPECT_EQ(replacement->toPlainText(), q("The quick brown fox"));
  EXPECT_EQ(underlined(*make(qrxwindows::classes::TextArea, qrxwindows::NoFlags)), QStringList());
}
