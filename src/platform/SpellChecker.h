// The spell checker that text areas ask while the user types: whether a
// word is known in the user's language, what it may have been meant to be,
// and a word to let pass for the rest of the session.
//
// Behind it is Hunspell with the dictionaries the desktop has installed
// (Debian's hunspell-* packages put them in /usr/share/hunspell): the
// dictionary of the user's locale, else one of the locale's language, else
// en_US. Without any dictionary every word is known and nothing is
// suggested, so nothing is marked and nothing fails.
//
// Like the platform services it is replaceable: the program uses the
// Hunspell checker of the desktop's locale, made on first use; a test
// installs a checker of its own (installSpellChecker) or a Hunspell checker
// on folders of its choosing.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

class SpellChecker {
public:
  virtual ~SpellChecker() = default;
  // The dictionary's name ("en_US"); empty without a dictionary.
  virtual QString language() const = 0;
  // True for a word the dictionary knows or the user let pass, and for
  // every word without a dictionary.
  virtual bool isKnown(const QString& word) = 0;
  // What the dictionary offers instead of the word, best first.
  virtual QStringList suggestions(const QString& word) = 0;
  // Lets the word pass from now on.
  virtual void ignore(const QString& word) = 0;
};

// The folders where the desktop keeps Hunspell dictionaries (".aff" and
// ".dic" pairs named after their locale), the user's own first.
QStringList dictionaryFolders();

// The Hunspell checker of a locale: its dictionary found in the folders,
// else a dictionary of its language, else en_US; one without a dictionary
// when none of them is there.
std::shared_ptr<SpellChecker> makeHunspellChecker(const QLocale& locale,
                                                  const QStringList& folders = dictionaryFolders());

// The checker in effect: made on first use for desktop().locale().
SpellChecker& spellChecker();
// Replaces it, answering the one installed before; null stands for the
// desktop's checker, made again on next use.
std::shared_ptr<SpellChecker> installSpellChecker(std::shared_ptr<SpellChecker> checker);

}  // namespace platform
