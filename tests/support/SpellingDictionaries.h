// Small Hunspell dictionaries written into a temporary folder, so that the
// spelling tests know every word of their dictionary whatever the machine
// has installed; and a guard that puts a spell checker in effect for one
// test and the previous one back after it.
#pragma once

#include "platform/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qrxtest {

// The words of the test dictionaries.
inline const QStringList& dictionaryWords() {
  static const QStringList words{QStringLiteral("the"),     QStringLiteral("quick"), QStringLiteral("brown"),
                                 QStringLiteral("fox"),     QStringLiteral("jumps"), QStringLiteral("over"),
                                 QStringLiteral("receive"), QStringLiteral("don't"), QStringLiteral("café")};
  return words;
}

// A folder holding one dictionary pair per name given ("en_US", "de_DE").
class DictionaryFolder {
public:
  explicit DictionaryFolder(const QStringList& names) {
    for (const QString& name : names) {
      write(name + QStringLiteral(".aff"), "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz'\n");
      QByteArray dic = QByteArray::number(dictionaryWords().size()) + '\n';
      for (const QString& word : dictionaryWords()) dic += word.toUtf8() + '\n';
      write(name + QStringLiteral(".dic"), dic);
    }
  }
  QString path() const { return mDir.path(); }

private:
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(QDir(mDir.path()).filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  }
  QTemporaryDir mDir;
};

// Puts a checker in effect for the guard's life.
class SpellCheckerInEffect {
public:
  explicit SpellCheckerInEffect(std::shared_ptr<platform::SpellChecker> checker)
      : mPrevious(platform::installSpellChecker(std::move(checker))) {}
  ~SpellCheckerInEffect() { platform::installSpellChecker(mPrevious); }
  SpellCheckerInEffect(const SpellCheckerInEffect&) = delete;
  SpellCheckerInEffect& operator=(const SpellCheckerInEffect&) = delete;

private:
  std::shared_ptr<platform::SpellChecker> mPrevious;
};

}  // namespace qrxtest
