// The schema model's tables by name: keys compare without regard to case,
// entries keep the order in which they were first added, and a second entry
// under an equal key replaces the first in place. The keys are the tables'
// names as the engine spells them.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QRXTable;

class QRXTableDictionary {
public:
  QRXTableDictionary() { changed(); }
  void Clear();
  void Set(const QString& key, const std::shared_ptr<QRXTable>& table);
  bool Remove(const QString& key);

  bool HasKey(const QString& key) const { return indexOf(key) >= 0; }
  std::shared_ptr<QRXTable> Value(const QString& key) const;
  qsizetype Count() const { return static_cast<qsizetype>(mEntries.size()); }
  QStringList Keys() const;
  std::vector<std::shared_ptr<QRXTable>> Values() const;
  // Changes with every Set, Remove and Clear, and is never the same for two
  // dictionaries: a lookup remembered with it stays true while it is equal.
  quint64 Generation() const { return mGeneration; }

private:
  struct Entry {
    QString key;
    std::shared_ptr<QRXTable> table;
  };
  qsizetype indexOf(const QString& key) const;

  void changed();

  std::vector<Entry> mEntries;
  QHash<QString, qsizetype> mIndex;  // folded key -> position
  quint64 mGeneration = 0;
};
