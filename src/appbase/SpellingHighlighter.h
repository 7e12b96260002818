// SpellingHighlighter: spell checking as the user types, for a text area
// whose design asks for it. Words the spell checker (platform/
// SpellChecker.h) does not know are underlined with the platform's
// spell-check wave; a right click on one offers the checker's suggestions
// and "Ignore". The text itself is only ever changed by the user's choice
// of a suggestion: the marks are layout formats, not part of the document,
// and do not mark it modified.
//
// Only an area the user can type into is checked: a read-only or disabled
// one shows no marks, and gets them back when it becomes editable again.
// Without a dictionary the checker knows every word, so nothing is marked.
//
// The area either lets the highlighter show its contextual menu over a
// marked word (an area with no menu of its own: Qt's standard menu shows
// elsewhere) or builds its own menu and asks for the items (menuItems) and
// their action (act).
#pragma once

#include "platform/Localization.h"
#include "platform/Services.h"

#include <QPointer>
#include <QSyntaxHighlighter>
#include <optional>
#include <vector>

class QTextEdit;

class SpellingHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
public:
  QRX_TEXT(SpellingHighlighter, kIgnore, "Ignore");
  QRX_TEXT(SpellingHighlighter, kNoSuggestions, "No Suggestions");

  // Names of the contextual menu items it makes.
  static QString suggestionItemName() { return QStringLiteral("SpellingSuggestion"); }
  static QString ignoreItemName() { return QStringLiteral("SpellingIgnore"); }

  enum class Menu { Own, Area };  // who shows the contextual menu over a marked word

  // Checks the edit's spelling from now on (once: a second call answers the
  // highlighter already there); detach stops it and takes the marks away.
  static SpellingHighlighter* attach(QTextEdit& edit, Menu menu);
  static void detach(QTextEdit& edit);
  static SpellingHighlighter* of(const QTextEdit& edit);

  struct Word {
    int position = 0;  // in the document
    QString text;
    friend bool operator==(const Word&, const Word&) = default;
  };

  // Whether the edit is checked now: the user can type into it.
  bool checking() const;
  // The words marked now, in document order.
  std::vector<Word> markedWords() const;
  // The marked word at a document position (its ends included).
  std::optional<Word> markedWordAt(int position) const;
  // The contextual items for a marked word: the suggestions (or a disabled
  // "No Suggestions"), a separator, "Ignore".
  std::vector<platform::MenuItem> menuItems(const Word& word) const;
  // Carries out an item of menuItems: a suggestion replaces its word (one
  // step of undo), "Ignore" lets the word pass in every checked area. False
  // for an item that is not one of them.
  bool act(const platform::MenuItem& item);

  ~SpellingHighlighter() override;

protected:
  void highlightBlock(const QString& text) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  SpellingHighlighter(QTextEdit& edit, Menu menu);
  void refresh();
  bool showMenu(const QPoint& viewportPosition);

  QPointer<QTextEdit> mEdit;
  Menu mMenu;
};
