// The case-blind, ordered dictionary of the schema model's tables.
#include "db/structure/TableDictionary.h"

#include "db/QRXTable.h"

#include <atomic>

// Keeps the tables in a vector, which holds their order, and a hash from folded key to vector
// position, which finds them; a change to one must be matched in the other. Mutations also draw a
// number from one atomic counter shared by the whole process, so two draws, even by different
// dictionaries, do not give the same number. The counter is raised before it is read, so the first
// number is 1.
void QRXTableDictionary::changed() {
  static std::atomic<quint64> generations{0};
  mGeneration = ++generations;
}

void QRXTableDictionary::Clear() {
  mEntries.clear();
  mIndex.clear();
  changed();
}

void QRXTableDictionary::Set(const QString& key, const std::shared_ptr<QRXTable>& table) {
  changed();
  const QString folded = key.toCaseFolded();
  auto it = mIndex.constFind(folded);
  if (it != mIndex.constEnd()) {
    // Only the table changes: Set("Artist", a) and then Set("ARTIST", b) leave one entry, spelled
    // "Artist", holding b.
    mEntries[*it].table = table;
    return;
  }
  mIndex.insert(folded, static_cast<qsizetype>(mEntries.size()));
  mEntries.push_back({key, table});
}

bool QRXTableDictionary::Remove(const QString& key) {
  const qsizetype i = indexOf(key);
  if (i < 0) return false;
  changed();
  mEntries.erase(mEntries.begin() + i);
  // Erasing moves later entries down by one, so their stored positions are rebuilt: removing
  // position 1 of four turns 2 and 3 into 1 and 2.
  mIndex.clear();
  for (qsizetype j = 0; j < static_cast<qsizetype>(mEntries.size()); ++j)
    mIndex.insert(mEntries[j].key.toCaseFolded(), j);
  return true;
}

qsizetype QRXTableDictionary::indexOf(const QString& key) const {
  const QString folded = key.toCaseFolded();
  auto it = mIndex.constFind(folded);
  return it != mIndex.constEnd() ? *it : -1;
}

std::shared_ptr<QRXTable> QRXTableDictionary::Value(const QString& key) const {
  const qsizetype i = indexOf(key);
  // Null also answers a key stored with a null table; HasKey tells the two cases apart.
  return i < 0 ? nullptr : mEntries[i].table;
}

QStringList QRXTableDictionary::Keys() const {
  QStringList keys;
  keys.reserve(static_cast<qsizetype>(mEntries.size()));
  for (const auto& e : mEntries) keys << e.key;
  return keys;
}

std::vector<std::shared_ptr<QRXTable>> QRXTableDictionary::Values() const {
  std::vector<std::shared_ptr<QRXTable>> values;
  values.reserve(mEntries.size());
  for (const auto& e : mEntries) values.push_back(e.table);
  return values;
}
