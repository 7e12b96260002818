// Spell checking in text areas: marking the unknown words of each block,
// the contextual items over a marked word and what choosing one does.
#include "appbase/SpellingHighlighter.h"

#include "platform/SpellChecker.h"

#include <QContextMenuEvent>
#include <QSet>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// At most this many suggestions are offered: the best come first.
constexpr int kMostSuggestions = 8;

// Every live highlighter, so that a word ignored in one area passes in all.
QSet<SpellingHighlighter*>& liveHighlighters() {
  static QSet<SpellingHighlighter*> live;
  return live;
}

// A run of the text that reads as a word: letters (an apostrophe inside,
// as in "don't"), no digits. Numbers, codes and names with digits are not
// the dictionary's to judge.
bool isWord(QStringView text) {
  bool letter = false;
  for (const QChar c : text) {
    if (c.isDigit() || c == u'_') return false;
    letter = letter || c.isLetter();
  }
  return letter;
}

// The words of one block of text, with their offsets in it.
template <class Visit>
void forEachWord(const QString& text, Visit&& visit) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = finder.toNextBoundary();
    if (end < 0) end = text.size();
    const QStringView segment = QStringView(text).mid(start, end - start);
    if (isWord(segment)) visit(int(start), segment.toString());
    start = end;
  }
}

}  // namespace

// Made without a parent and given the edit after: made with the edit as
// parent, QSyntaxHighlighter takes the edit's document at once, and taking
// it again would be one more pass over the text.
SpellingHighlighter::SpellingHighlighter(QTextEdit& edit, Menu menu)
    : QSyntaxHighlighter(static_cast<QObject*>(nullptr)), mEdit(&edit), mMenu(menu) {
  setParent(&edit);
  liveHighlighters().insert(this);
  edit.installEventFilter(this);
  if (menu == Menu::Own) edit.viewport()->installEventFilter(this);
  setDocument(edit.document());
  refresh();
}

// Marking all again changes no text, yet the document reports it as a
// change of its contents: the edit's textChanged is held back meanwhile,
// so that nothing takes it for the user's.
void SpellingHighlighter::refresh() {
  if (!mEdit) return;
  const QSignalBlocker quiet(mEdit.data());
  rehighlight();
}

SpellingHighlighter::~SpellingHighlighter() { liveHighlighters().remove(this); }

SpellingHighlighter* SpellingHighlighter::attach(QTextEdit& edit, Menu menu) {
  if (SpellingHighlighter* there = of(edit)) return there;
  return new SpellingHighlighter(edit, menu);
}

void SpellingHighlighter::detach(QTextEdit& edit) {
  SpellingHighlighter* there = of(edit);
  if (there == nullptr) return;
  {
    const QSignalBlocker quiet(&edit);
    there->setDocument(nullptr);  // takes its marks away
  }
  delete there;
}

SpellingHighlighter* SpellingHighlighter::of(const QTextEdit& edit) {
  return edit.findChild<SpellingHighlighter*>(QString(), Qt::FindDirectChildrenOnly);
}

bool SpellingHighlighter::checking() const { return mEdit && !mEdit->isReadOnly() && mEdit->isEnabled(); }

// ----------------------------------------------------------------- marking

void SpellingHighlighter::highlightBlock(const QString& text) {
  if (!checking()) return;
  platform::SpellChecker& checker = platform::spellChecker();
  QTextCharFormat mark;
  mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
  mark.setUnderlineColor(Qt::red);
  forEachWord(text, [&](int offset, const QString& word) {
    if (!checker.isKnown(word)) setFormat(offset, int(word.size()), mark);
  });
}

std::vector<SpellingHighlighter::Word> SpellingHighlighter::markedWords() const {
  std::vector<Word> marked;
  if (!checking() || document() == nullptr) return marked;
  platform::SpellChecker& checker = platform::spellChecker();
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
    forEachWord(block.text(), [&](int offset, const QString& word) {
      if (!checker.isKnown(word)) marked.push_back({block.position() + offset, word});
    });
  return marked;
}

std::optional<SpellingHighlighter::Word> SpellingHighlighter::markedWordAt(int position) const {
  if (!checking() || document() == nullptr) return std::nullopt;
  const QTextBlock block = document()->findBlock(position);
  if (!block.isValid()) return std::nullopt;
  std::optional<Word> found;
  const int inBlock = position - block.position();
  forEachWord(block.text(), [&](int offset, const QString& word) {
    if (!found && inBlock >= offset && inBlock <= offset + word.size() && !platform::spellChecker().isKnown(word))
      found = Word{block.position() + offset, word};
  });
  return found;
}

// --------------------------------------------------------- contextual menu

std::vector<platform::MenuItem> SpellingHighlighter::menuItems(const Word& word) const {
  std::vector<platform::MenuItem> items;
  const QStringList suggestions = platform::spellChecker().suggestions(word.text);
  for (const QString& suggestion : suggestions.mid(0, kMostSuggestions)) {
    platform::MenuItem item;
    item.text = suggestion;
    item.name = suggestionItemName();
    item.tag = QVariantList{word.position, word.text, suggestion};
    items.push_back(item);
  }
  if (items.empty()) {
    platform::MenuItem none;
    none.text = kNoSuggestions();
    none.enabled = false;
    items.push_back(none);
  }
  platform::MenuItem separator;
  separator.text = QStringLiteral("-");
  items.push_back(separator);
  platform::MenuItem ignore;
  ignore.text = kIgnore();
  ignore.name = ignoreItemName();
  ignore.tag = QVariantList{word.position, word.text};
  items.push_back(ignore);
  return items;
}

bool SpellingHighlighter::act(const platform::MenuItem& item) {
  const QVariantList tag = item.tag.toList();
  if (item.name == ignoreItemName() && tag.size() == 2) {
    platform::spellChecker().ignore(tag.at(1).toString());
    for (SpellingHighlighter* highlighter : liveHighlighters()) highlighter->refresh();
    return true;
  }
  if (item.name != suggestionItemName() || tag.size() != 3 || !mEdit) return false;
  const int position = tag.at(0).toInt();
  const QString word = tag.at(1).toString();
  // The word is replaced only where it still stands as it was marked.
  QTextCursor cursor(mEdit->document());
  cursor.setPosition(position);
  cursor.setPosition(position + int(word.size()), QTextCursor::KeepAnchor);
  if (cursor.selectedText() != word) return true;
  cursor.insertText(tag.at(2).toString());
  mEdit->setTextCursor(cursor);
  return true;
}

bool SpellingHighlighter::showMenu(const QPoint& viewportPosition) {
  if (!mEdit || !checking()) return false;
  const std::optional<Word> word = markedWordAt(mEdit->cursorForPosition(viewportPosition).position());
  if (!word) return false;
  const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(
      menuItems(*word), mEdit->viewport()->mapToGlobal(viewportPosition), mEdit);
  if (chosen) act(*chosen);
  return true;
}

// ------------------------------------------------------------------ events

bool SpellingHighlighter::eventFilter(QObject* watched, QEvent* event) {
  // The edit is compared as the object it is (its parent): a filter sees
  // events while the edit is being destroyed, when it is a QTextEdit no more.
  switch (event->type()) {
    case QEvent::ReadOnlyChange:
    case QEvent::EnabledChange:
      // The marks follow whether the user can type into the area.
      if (watched == parent()) refresh();
      break;
    case QEvent::ContextMenu:
      // Over a marked word the spelling menu; elsewhere the area's own.
      if (mMenu == Menu::Own && mEdit && watched == mEdit->viewport() &&
          showMenu(static_cast<QContextMenuEvent*>(event)->pos()))
        return true;
      break;
    default: break;
  }
  return QSyntaxHighlighter::eventFilter(watched, event);
}
