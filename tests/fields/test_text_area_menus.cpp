// The styled text area's Format menu: its items, the style handlers they
// reach by name, and its presence in the application's menu bar exactly
// while a styled area has the focus.
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SimpleApplication.h"
#include "fields/QRXTextArea.h"
#include "fields/pickers/WindowQRXTextEditor.h"
#include "support/Doubles.h"
#include "windows/WindowsTestSupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

using namespace windowstest;

namespace {

// Checks the Format menu of the styled text area from its construction to its effect on the text.
// The fixture builds a bar of File, Edit and Help under a SimpleApplication and creates areas as
// children of one window. Focus events are sent to the areas by hand, and the bar's captions are
// read back to see whether the menu came or went. Other tests call the style handlers directly,
// through an item's action, or through the command dispatcher by name. The areas must be gone
// before the application and its bar are taken down, so the fixture releases the window first.
struct Expected {
  const char* caption;
  const char* name;
  const char* shortcut;
};

// sendEvent runs the widget's handler before it returns, so a test can read the bar on the next
// line. It does not move Qt's real focus, so going from one area to another needs both events, the
// loss and then the gain, sent in that order.
void focus(QWidget* widget, QEvent::Type type, Qt::FocusReason reason = Qt::TabFocusReason) {
  QFocusEvent event(type, reason);
  QApplication::sendEvent(widget, &event);
}

class FormatMenu : public testing::Test {
protected:
  // The configuration folder is redirected before the application is created, so preferences used
  // from then on belong to the temporary folder and not to the user's own.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    Preference::overrideConfigFolder(dir.path());
    app = std::make_unique<SimpleApplication>();
    bar = std::make_shared<MenuBar>();
    bar->append(MenuItem::create(q("FileMenu"), q("File")));
    bar->append(MenuItem::create(q("EditMenu"), q("Edit")));
    // Kept as a member because one test takes this very item out of the bar again.
    help = MenuItem::create(q("HelpMenu"), q("Help"));
    bar->append(help);
    app->setMenuBar(bar);
  }
  // The order matters: deleting the window deletes its areas while the application and the bar
  // still exist. After that the static state is cleared, namely the bar's application, the cached
  // preferences and the folder override, so that the next test does not inherit pointers or
  // settings from this one.
  void TearDown() override {
    window.reset();
    app.reset();
    MenuBar::setApplication(nullptr);
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
  }
  // Returns the top-level captions in bar order, so comparing the list checks the place of the
  // Format menu as well as its presence.
  QStringList captions() const {
    QStringList out;
    for (int i = 0; i < bar->count(); ++i) out << bar->item(i)->text();
    return out;
  }
  // The window owns the area. A test may still delete it earlier, since a destroyed QObject
  // removes itself from its parent.
  QRXTextArea* area(const QString& text = QString()) {
    auto* a = new QRXTextArea(window.get());
    a->SetValue(text);
    return a;
  }

  QTemporaryDir dir;
  std::unique_ptr<SimpleApplication> app;
  MenuBar::Ptr bar;
  MenuItem::Ptr help;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

}  // namespace

TEST_F(FormatMenu, ItemsNamesAndShortcuts) {
  QRXTextArea* a = area();
  // Builds the menu without any focus event, so this test looks at the items alone and the bar
  // plays no part.
  const MenuItem::Ptr format = a->MakeNewFontFormatMenu();
  EXPECT_EQ(format->text(), q("Format"));
  ASSERT_EQ(format->count(), 4);

  const MenuItem::Ptr fonts = format->item(0);
  EXPECT_EQ(fonts->text(), q("Fonts"));
  auto* fontsItem = dynamic_cast<QRXFontMenu*>(fonts.get());
  ASSERT_NE(fontsItem, nullptr);
  // The submenu has the same class as its entries but carries no area; only the entries for single
  // fonts point to the area they act on.
  EXPECT_EQ(fontsItem->myQRXTextArea, nullptr);
  const QStringList families = QFontDatabase::families();
  // The number of fonts depends on the machine, so it is taken from QFontDatabase. The assertion
  // also keeps the index into families within range in the loop below.
  ASSERT_EQ(fonts->count(), families.size());
  for (int i = 0; i < fonts->count(); ++i) {
    auto* font = dynamic_cast<QRXFontMenu*>(fonts->item(i).get());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->text(), families[i]);
    EXPECT_EQ(font->tag().toString(), families[i]);
    EXPECT_EQ(font->name(), q("QRXTextFont"));
    EXPECT_EQ(font->myQRXTextArea, a);
  }

  // The rows stand in menu order, because they are compared by index. The separator is the row
  // with caption "-" and neither name nor shortcut. All fixed sizes share the name TextSize, so
  // only their captions tell them apart here.
  const Expected size[] = {{"Bigger", "TextBigger", "cmd-+"},
                           {"Smaller", "TextSmaller", "cmd--"},
                           {"-", "", ""},
                           {"6", "TextSize", ""},
                           {"7", "TextSize", ""},
                           {"8", "TextSize", ""},
                           {"9", "TextSize", ""},
                           {"10", "TextSize", ""},
                           {"11", "TextSize", ""},
                           {"12", "TextSize", ""},
                           {"14", "TextSize", ""},
                           {"16", "TextSize", ""},
                           {"18", "TextSize", ""},
                           {"20", "TextSize", ""},
                           {"24", "TextSize", ""},
                           {"36", "TextSize", ""},
                           {"48", "TextSize", ""}};
  const Expected style[] = {
      {"Bold", "TextBold", "cmd-B"}, {"Italic", "TextItalic", "cmd-I"}, {"Underline", "TextUnderline", "cmd-U"}};
  const Expected align[] = {{"Align Left", "TextAlignLeft", "cmd-("},
                            {"Align Center", "TextAlignCenter", "cmd-="},
                            {"Align Right", "TextAlignRight", "cmd-)"}};
  const std::pair<const char*, std::vector<Expected>> submenus[] = {
      {"Font Size", {std::begin(size), std::end(size)}},
      {"Style", {std::begin(style), std::end(style)}},
      {"Align", {std::begin(align), std::end(align)}},
  };
  for (int s = 0; s < 3; ++s) {
    // Fonts is item 0 and was checked above, so the table is shifted by one: s = 0 is Font Size at
    // item 1, and s = 2 is Align at item 3.
    const MenuItem::Ptr menu = format->item(s + 1);
    SCOPED_TRACE(submenus[s].first);
    EXPECT_EQ(menu->text(), q(submenus[s].first));
    ASSERT_EQ(menu->count(), int(submenus[s].second.size()));
    for (int i = 0; i < menu->count(); ++i) {
      const Expected& e = submenus[s].second[size_t(i)];
      EXPECT_EQ(menu->item(i)->text(), q(e.caption));
      EXPECT_EQ(menu->item(i)->name(), q(e.name));
      EXPECT_EQ(menu->item(i)->shortcut(), q(e.shortcut));
      // A new menu has every item enabled except separators, before any enabling pass has run.
      EXPECT_EQ(menu->item(i)->isEnabled(), !menu->item(i)->isSeparator());
    }
  }
  // child finds items inside submenus too, as Bold sits in Style. The "cmd-" prefix becomes
  // Qt::CTRL and what follows is the key, so in "cmd--" the second dash is the minus key.
  EXPECT_EQ(format->child(q("TextBold"))->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_B));
  EXPECT_EQ(format->child(q("TextSmaller"))->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
}

TEST_F(FormatMenu, SizeHandlersKeepAtLeastFourPoints) {
  struct Case {
    double before;
    bool bigger;
    double after;
  };
  // Each step is one point, and going down stops at 4: 4.5 would become 3.5 and is raised to 4,
  // while 4 stays 4. Going up is not limited by the largest size in the menu, so 48 gives 49.
  const Case cases[] = {{5, false, 4}, {4, false, 4}, {4.5, false, 4}, {12, false, 11}, {48, true, 49}, {4, true, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << (c.bigger ? " bigger" : " smaller"));
    QRXTextArea* a = area(q("sized text"));
    // With a selection, the merged format applies to the existing characters, which gives the
    // handler a known size to start from.
    a->selectAll();
    QTextCharFormat format;
    format.setFontPointSize(c.before);
    a->mergeCurrentCharFormat(format);
    EXPECT_TRUE(c.bigger ? a->TextBigger() : a->TextSmaller());
    EXPECT_DOUBLE_EQ(a->SelTextSize(), c.after);
    delete a;
  }
}

TEST_F(FormatMenu, StyleToggleAndAlignmentOfTheInsertionParagraph) {
  QRXTextArea* a = area(q("first\nsecond\nthird"));
  a->selectAll();
  EXPECT_TRUE(a->TextBold());
  EXPECT_GE(a->textCursor().charFormat().fontWeight(), QFont::Bold);
  // The same handler run twice on an unchanged selection must take the bold off again. The two
  // weight limits leave a gap between them, so a half-bold result passes neither check.
  EXPECT_TRUE(a->TextBold());
  EXPECT_LT(a->textCursor().charFormat().fontWeight(), QFont::DemiBold);
  EXPECT_TRUE(a->TextItalic());
  EXPECT_TRUE(a->textCursor().charFormat().fontItalic());
  EXPECT_TRUE(a->TextUnderline());
  EXPECT_TRUE(a->textCursor().charFormat().fontUnderline());

  QTextCursor cursor(a->document()->findBlockByNumber(1));
  // The anchor goes two characters into "second" and the moving end lands in "third". Centring
  // must then change only the paragraph where this selection starts, which is why the expected
  // list has the centre at index 1 alone.
  cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
  cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);  // into the third
  a->setTextCursor(cursor);
  EXPECT_TRUE(a->TextAlignCenter());
  const Qt::Alignment expected[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignLeft};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(a->document()->findBlockByNumber(i).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              expected[i] & Qt::AlignHorizontal_Mask)
        << i;
  EXPECT_TRUE(a->TextAlignRight());
  EXPECT_EQ(a->document()->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

  // Empty area: the one empty paragraph takes the alignment.
  QRXTextArea* empty = area();
  EXPECT_TRUE(empty->TextAlignRight());
  EXPECT_EQ(empty->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(FormatMenu, FontAndSizeItemsActOnTheirArea) {
  recordstest::resetModule();
  TestPage page{QRXDatabasePtr(), TestPage::Build()};
  // The parent is the page's own area rather than the fixture's window, so that changes can be
  // reported to the page.
  auto* a = new QRXTextArea(page.area);
  a->SetValue(q("Blue in Green"));
  a->selectAll();
  const MenuItem::Ptr format = a->MakeNewFontFormatMenu();
  const QString family = QFontDatabase::families().value(0);
  ASSERT_FALSE(family.isEmpty());
  EXPECT_FALSE(format->item(0)->item(0)->action());  // never "handled"
  // The font was applied although action returned false, so that result cannot be read as "nothing
  // happened". The page also stays unmarked after it.
  EXPECT_EQ(a->textCursor().charFormat().fontFamilies().toStringList().value(0), family);
  EXPECT_FALSE(page.ContentsChanged());
  EXPECT_FALSE(format->item(0)->action());  // the Fonts submenu has no area

  // Counted from Bigger at 0, with the separator at 2 and size 6 at 3, index 10 is 14. The caption
  // is asserted so that a changed list fails here and not in the size check.
  const MenuItem::Ptr fourteen = format->item(1)->item(10);
  ASSERT_EQ(fourteen->text(), q("14"));
  EXPECT_TRUE(fourteen->action());
  EXPECT_DOUBLE_EQ(a->SelTextSize(), 14);
  // A size choice is reported as handled and marks the page as changed, unlike the font choice
  // above.
  EXPECT_TRUE(page.ContentsChanged());
  EXPECT_GE(a->StyleRunCount(), 1);

  delete a;  // the items outlive their area: they do nothing
  EXPECT_FALSE(format->item(0)->item(0)->action());
  EXPECT_FALSE(fourteen->action());
}

TEST_F(FormatMenu, HandlersMarkPageAndEditorButNoOtherWindow) {
  recordstest::resetModule();
  TestPage page{QRXDatabasePtr(), TestPage::Build()};
  WindowQRXTextEditor editor(q("text"), {}, QString());
  QRXTextArea* onPage = new QRXTextArea(page.area);
  // This area sits in the fixture's plain window, with neither a page nor an editor above it to
  // mark.
  QRXTextArea* loose = area(q("text"));
  const std::pair<QRXTextArea*, std::function<bool()>> holders[] = {
      {onPage, [&] { return page.ContentsChanged(); }},
      {editor.QRXtheText(), [&] { return editor.ContentsChanged(); }},
      {loose, [] { return false; }},
  };
  bool (QRXTextArea::*handlers[])() = {&QRXTextArea::TextBold,        &QRXTextArea::TextItalic,
                                       &QRXTextArea::TextUnderline,   &QRXTextArea::TextAlignLeft,
                                       &QRXTextArea::TextAlignCenter, &QRXTextArea::TextAlignRight,
                                       &QRXTextArea::TextBigger,      &QRXTextArea::TextSmaller};
  for (auto handler : handlers) {
    // Both flags are cleared before each handler, so every handler has to set them itself and
    // cannot pass on what an earlier one left.
    page.SetContentsChanged(false);
    editor.SetContentsChanged(false);
    for (const auto& [target, changed] : holders) {
      EXPECT_TRUE((target->*handler)());
      EXPECT_EQ(changed(), target != loose);
    }
  }
  // After all eight handlers the characters are the same; only their formats and the alignment
  // were touched.
  EXPECT_EQ(editor.QRXtheText()->toPlainText(), q("text"));
}

TEST_F(FormatMenu, CommandsReachTheFocusedAreaByName) {
  QRXTextArea* a = area(q("named command"));
  window->show();
  window->activateWindow();
  // Here the window must really be active and the area its focus widget, because the command is to
  // find its target by focus and name. The other tests manage with sent events alone.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  a->setFocus();
  ASSERT_EQ(window->focusWidget(), a);
  a->selectAll();
  focus(a, QEvent::FocusIn);
  const MenuItem::Ptr format = a->InsertedFormatMenu();
  ASSERT_TRUE(format);
  // New items are enabled already, so what counts is that the pass leaves the named ones enabled
  // and the separator disabled.
  MenuCommands::runEnablingPass();
  const MenuItem::Ptr bold = format->child(q("TextBold"));
  EXPECT_TRUE(bold->isEnabled());
  EXPECT_TRUE(format->item(1)->item(3)->isEnabled());   // a size item
  EXPECT_FALSE(format->item(1)->item(2)->isEnabled());  // the separator
  // Dispatch is given the item and no area. That the text of this area turns bold shows that the
  // name led to the focused one.
  EXPECT_TRUE(MenuCommands::dispatch(*bold));
  EXPECT_GE(a->textCursor().charFormat().fontWeight(), QFont::Bold);
}

TEST_F(FormatMenu, PresentExactlyWhileAStyledAreaHasTheFocus) {
  QRXTextArea* first = area();
  QRXTextArea* second = area();
  const QStringList without{q("File"), q("Edit"), q("Help")};
  // Format is expected directly before Help, not at the end of the bar.
  const QStringList with{q("File"), q("Edit"), q("Format"), q("Help")};

  focus(first, QEvent::FocusIn);
  EXPECT_EQ(captions(), with);
  // Opening a menu of the bar, and its closing, are no focus change.
  focus(first, QEvent::FocusOut, Qt::PopupFocusReason);
  EXPECT_EQ(captions(), with);
  focus(first, QEvent::FocusIn, Qt::PopupFocusReason);
  EXPECT_EQ(captions(), with);

  // From one area to the other: the loss first, then the gain.
  focus(first, QEvent::FocusOut);
  focus(second, QEvent::FocusIn);
  EXPECT_EQ(captions(), with);
  // The path is Format, Fonts, first font. The captions would be the same if the first area's menu
  // had stayed, so the area behind an entry is checked to show that the menu now serves the
  // second.
  auto* font = dynamic_cast<QRXFontMenu*>(bar->item(2)->item(0)->item(0).get());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->myQRXTextArea, second);

  focus(second, QEvent::FocusOut);
  EXPECT_EQ(captions(), without);

  // The window losing the front takes the menu; coming back brings it.
  focus(first, QEvent::FocusIn);
  focus(first, QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  EXPECT_EQ(captions(), without);
  focus(first, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  EXPECT_EQ(captions(), with);
  focus(first, QEvent::FocusOut);

  // A read-only styled area has the menu; an unstyled one none.
  first->setReadOnly(true);
  focus(first, QEvent::FocusIn);
  EXPECT_EQ(captions(), with);
  focus(first, QEvent::FocusOut);
  second->SetStyled(false);
  focus(second, QEvent::FocusIn);
  EXPECT_EQ(captions(), without);
  // An unstyled area brought no menu, so its loss of focus must not take any other item out of the
  // bar.
  focus(second, QEvent::FocusOut);
  EXPECT_EQ(captions(), without);
}

TEST_F(FormatMenu, WithoutHelpTheMenuIsLastAndOnlyItGoes) {
  // With no Help item to stand before, the Format menu goes to the end.
  bar->remove(help);
  QRXTextArea* a = area();
  focus(a, QEvent::FocusIn);
  EXPECT_EQ(captions(), (QStringList{q("File"), q("Edit"), q("Format")}));
  focus(a, QEvent::FocusOut);
  EXPECT_EQ(captions(), (QStringList{q("File"), q("Edit")}));

  // A menu placed after the Format menu meanwhile stays where it is.
  focus(a, QEvent::FocusIn);
  bar->append(MenuItem::create(q("WindowMenu"), q("Window")));
  // The bar is now File, Edit, Format, Window. Removal has to find the Format item itself, as
  // dropping the last item would take Window.
  focus(a, QEvent::FocusOut);
  EXPECT_EQ(captions(), (QStringList{q("File"), q("Edit"), q("Window")}));
}

TEST_F(FormatMenu, AnAreaClosedWithTheFocusTakesItsMenuAlong) {
  QRXTextArea* a = area();
  focus(a, QEvent::FocusIn);
  ASSERT_EQ(bar->count(), 4);
  // No focus loss is sent first, so destroying the area has to remove the menu by itself.
  delete a;
  EXPECT_EQ(captions(), (QStringList{q("File"), q("Edit"), q("Help")}));
}

TEST_F(FormatMenu, GotAndLostFocusEventsAndThePagesNotice) {
  // The holder is declared before the page and so is destroyed after it, which keeps it alive for
  // as long as the area that reports to it.
  struct Holder : QObject, QRXTextAreaHolder {
    QStringList events;
    void GotFocus(QRXTextArea*) override { events << q("GotFocus"); }
    void LostFocus(QRXTextArea*) override { events << q("LostFocus"); }
  } holder;
  recordstest::resetModule();
  calls().clear();
  TestPage page{QRXDatabasePtr(), TestPage::Build()};
  auto* a = new QRXTextArea(page.area);
  a->setObjectName(q("TANotes"));
  a->SetHolder(&holder, &holder);
  focus(a, QEvent::FocusIn);
  // A loss to a popup is not reported to the holder, so three events sent leave only two in its
  // list.
  focus(a, QEvent::FocusOut, Qt::PopupFocusReason);
  focus(a, QEvent::FocusOut);
  EXPECT_EQ(holder.events, (QStringList{q("GotFocus"), q("LostFocus")}));
  EXPECT_TRUE(calls().contains(q("page.ControlJustLostFocus TANotes")));
}
