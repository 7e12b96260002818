// The Hunspell spell checker and the slot of the checker in effect.
#include "platform/SpellChecker.h"

#include "platform/Services.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <hunspell.hxx>
#include <optional>

namespace platform {
namespace {

struct Dictionary {
  QString name;  // "en_US"
  QString aff;
  QString dic;
};

// Both files must lie in the same folder: a lone .aff or .dic is passed over. The first folder
// holding the pair wins, so the order of the folders is their priority.
std::optional<Dictionary> dictionaryNamed(const QString& name, const QStringList& folders) {
  for (const QString& folder : folders) {
    const QDir dir(folder);
    const QString aff = dir.filePath(name + QStringLiteral(".aff"));
    const QString dic = dir.filePath(name + QStringLiteral(".dic"));
    if (QFileInfo::exists(aff) && QFileInfo::exists(dic)) return Dictionary{name, aff, dic};
  }
  return std::nullopt;
}

// A dictionary of the language in any of its countries ("fr_BE" for a
// user in France who has only that one), the language's own name first.
std::optional<Dictionary> dictionaryOfLanguage(const QString& language, const QStringList& folders) {
  if (std::optional<Dictionary> plain = dictionaryNamed(language, folders)) return plain;
  for (const QString& folder : folders) {
    // Sorting by name makes the pick repeatable: with fr_BE and fr_CA in one folder, fr_BE is
    // tried first.
    QStringList names = QDir(folder).entryList({language + QStringLiteral("_*.dic")}, QDir::Files, QDir::Name);
    for (QString name : names) {
      // Cuts ".dic", so "fr_BE.dic" becomes "fr_BE"; the lookup that follows still rejects it when
      // its .aff is not there.
      name.chop(4);
      if (std::optional<Dictionary> found = dictionaryNamed(name, {folder})) return found;
    }
  }
  return std::nullopt;
}

// For fr_FR the search runs fr_FR, fr, fr_* and then en_US, each step through all the folders
// before the next.
std::optional<Dictionary> findDictionary(const QLocale& locale, const QStringList& folders) {
  const QString name = locale.name();  // "fr_FR"; "C" for the C locale
  if (std::optional<Dictionary> exact = dictionaryNamed(name, folders)) return exact;
  // "fr_FR" gives "fr"; "C" has no underscore and stays "C", which the next test turns away, so
  // that locale goes straight to en_US.
  const QString language = name.section(u'_', 0, 0);
  if (language.size() >= 2 && language != QLatin1String("C"))
    if (std::optional<Dictionary> same = dictionaryOfLanguage(language, folders)) return same;
  return dictionaryNamed(QStringLiteral("en_US"), folders);
}

class HunspellChecker final : public SpellChecker {
public:
  // Without a dictionary mHunspell stays null, and isKnown and suggestions test for that before
  // they use it.
  explicit HunspellChecker(const std::optional<Dictionary>& dictionary) {
    if (!dictionary) return;
    const QByteArray aff = QFile::encodeName(dictionary->aff);
    const QByteArray dic = QFile::encodeName(dictionary->dic);
    mHunspell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
    // Upper case, because utf8() compares the name exactly.
    mEncoding = QByteArray::fromStdString(mHunspell->get_dict_encoding()).toUpper();
    if (mEncoding.isEmpty()) mEncoding = "ISO8859-1";  // Hunspell's own default
    mLanguage = dictionary->name;
  }

  QString language() const override { return mLanguage; }

  bool isKnown(const QString& word) override {
    // Ignored words match exactly, case included: ignoring "Foo" does not let "foo" pass.
    if (!mHunspell || word.isEmpty() || mIgnored.contains(word)) return true;
    const std::optional<std::string> bytes = toDictionary(word);
    // A word the dictionary's encoding cannot write is of another script:
    // not this language's to judge.
    if (!bytes) return true;
    return mHunspell->spell(*bytes);
  }

  QStringList suggestions(const QString& word) override {
    QStringList offered;
    if (!mHunspell) return offered;
    const std::optional<std::string> bytes = toDictionary(word);
    if (!bytes) return offered;
    for (const std::string& s : mHunspell->suggest(*bytes)) offered << fromDictionary(s);
    return offered;
  }

  void ignore(const QString& word) override { mIgnored.insert(word); }

private:
  bool utf8() const { return mEncoding == "UTF-8" || mEncoding == "UTF8"; }

  // Encodes for Hunspell, which takes words in its dictionary's own encoding. TextCodec::encode
  // puts a replacement where a character cannot be written and still returns bytes, so ok must
  // decide; otherwise Hunspell would judge an altered word, such as a Cyrillic one under
  // ISO8859-1.
  std::optional<std::string> toDictionary(const QString& word) const {
    if (utf8()) return word.toStdString();
    bool ok = false;
    const QByteArray bytes = TextCodec::encode(word, mEncoding, &ok);
    if (!ok) return std::nullopt;
    return bytes.toStdString();
  }

  QString fromDictionary(const std::string& bytes) const {
    const QByteArray raw = QByteArray::fromStdString(bytes);
    return utf8() ? QString::fromUtf8(raw) : TextCodec::decode(raw, mEncoding);
  }

  std::unique_ptr<Hunspell> mHunspell;
  QByteArray mEncoding;
  QString mLanguage;
  // Kept in this object only: a newly made checker starts with no ignored words.
  QSet<QString> mIgnored;
};

// Text areas live on the user-interface thread, and so does their checker.
std::shared_ptr<SpellChecker>& slot() {
  // Null until first use, and again after a null is installed.
  static std::shared_ptr<SpellChecker> checker;
  return checker;
}

}  // namespace

QStringList dictionaryFolders() {
  QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("hunspell"),
                                                  QStandardPaths::LocateDirectory);
  for (const char* folder : {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts"})
    folders << QString::fromLatin1(folder);
  // The fixed folders may repeat one located above; the first occurrence stays, so the priority
  // does not change.
  folders.removeDuplicates();
  return folders;
}

std::shared_ptr<SpellChecker> makeHunspellChecker(const QLocale& locale, const QStringList& folders) {
  return std::make_shared<HunspellChecker>(findDictionary(locale, folders));
}

SpellChecker& spellChecker() {
  std::shared_ptr<SpellChecker>& checker = slot();
  // The locale is read only when the checker is made; a later change takes effect once the slot
  // has been emptied.
  if (!checker) checker = makeHunspellChecker(desktop().locale());
  return *checker;
}

std::shared_ptr<SpellChecker> installSpellChecker(std::shared_ptr<SpellChecker> checker) {
  // Moving out leaves the slot null until the next line fills it. The answer is null if no checker
  // was made yet, and installing that null again restores the same state.
  std::shared_ptr<SpellChecker> previous = std::move(slot());
  slot() = std::move(checker);
  return previous;
}

}  // namespace platform
