// The Hunspell spell checker: which dictionary a locale gets, what it
// knows and suggests, words let pass, and a checker without a dictionary.
#include "support/SpellingDictionaries.h"

#include <gtest/gtest.h>

using qrxtest::DictionaryFolder;

TEST(SpellChecker, ALocaleGetsItsDictionaryElseItsLanguagesElseAmericanEnglish) {
  DictionaryFolder folder({QStringLiteral("en_US"), QStringLiteral("de_DE"), QStringLiteral("fr_FR")});
  DictionaryFolder empty({});
  const struct {
    const char* locale;
    QStringList folders;
    const char* language;
  } cases[] = {
      {"fr_FR", {folder.path()}, "fr_FR"}, {"de_AT", {folder.path()}, "de_DE"},  // the language in another country
      {"it_IT", {folder.path()}, "en_US"},  // none of the language: American English
      {"C", {folder.path()}, "en_US"},     {"fr_FR", {empty.path(), folder.path()}, "fr_FR"},
      {"fr_FR", {empty.path()}, ""},       {"fr_FR", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const auto checker = platform::makeHunspellChecker(QLocale(QString::fromLatin1(c.locale)), c.folders);
    EXPECT_EQ(checker->language(), QString::fromLatin1(c.language));
  }
}

TEST(SpellChecker, KnowsItsWordsSuggestsOthersAndLetsIgnoredOnesPass) {
  DictionaryFolder folder({QStringLiteral("en_US")});
  const auto checker = platform::makeHunspellChecker(QLocale(QStringLiteral("en_US")), {folder.path()});
  for (const char* known : {"quick", "The", "BROWN", "don't", "café"})
    EXPECT_TRUE(checker->isKnown(QString::fromUtf8(known))) << known;
  for (const char* unknown : {"brwn", "recieve", "qick", "cafe"})
    EXPECT_FALSE(checker->isKnown(QString::fromUtf8(unknown))) << unknown;

  EXPECT_EQ(checker->suggestions(QStringLiteral("recieve")).value(0), QStringLiteral("receive"));
  EXPECT_TRUE(checker->suggestions(QStringLiteral("brwn")).contains(QStringLiteral("brown")));
  EXPECT_TRUE(checker->suggestions(QStringLiteral("cafe")).contains(QStringLiteral("café")));

  checker->ignore(QStringLiteral("brwn"));
  EXPECT_TRUE(checker->isKnown(QStringLiteral("brwn")));
  EXPECT_FALSE(checker->isKnown(QStringLiteral("recieve")));
}

TEST(SpellChecker, WithoutADictionaryEveryWordIsKnownAndNothingSuggested) {
  const auto checker = platform::makeHunspellChecker(QLocale(QStringLiteral("en_US")), {});
  EXPECT_TRUE(checker->isKnown(QStringLiteral("recieve")));
  EXPECT_TRUE(checker->suggestions(QStringLiteral("recieve")).isEmpty());
  checker->ignore(QStringLiteral("recieve"));  // nothing to fail
}

// The dictionary the installation brings (hunspell-en-us): a user whose
// language has no dictionary gets it.
TEST(SpellChecker, TheInstalledAmericanDictionaryIsFound) {
  const auto checker = platform::makeHunspellChecker(QLocale(QStringLiteral("sw_KE")));
  ASSERT_EQ(checker->language(), QStringLiteral("en_US")) << "scripts/install-deps installs hunspell-en-us";
  EXPECT_TRUE(checker->isKnown(QStringLiteral("receive")));
  EXPECT_FALSE(checker->isKnown(QStringLiteral("recieve")));
  EXPECT_TRUE(checker->suggestions(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
}

TEST(SpellChecker, TheCheckerInEffectIsTheDesktopLocalesUntilOneIsInstalled) {
  DictionaryFolder folder({QStringLiteral("en_US")});
  {
    const qrxtest::SpellCheckerInEffect mine(
        platform::makeHunspellChecker(QLocale(QStringLiteral("en_US")), {folder.path()}));
    EXPECT_FALSE(platform::spellChecker().isKnown(QStringLiteral("receiver")));  // not in the small one
  }
  // Back to the desktop's (the doubles' locale is American English).
  EXPECT_EQ(platform::spellChecker().language(), QStringLiteral("en_US"));
  EXPECT_TRUE(platform::spellChecker().isKnown(QStringLiteral("receiver")));
}
