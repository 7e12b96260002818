// SQLiteIdSet: dense ids (the usual case: a search over a table numbered
// from 1) take one bit each over their span, which needs no sort and
// answers by one shift; scattered ids are sorted and answered by binary
// search. The function reaches the connection's sets through its own data;
// fill and drop find them by the connection handle.
#include "db/engine/SQLiteIdSet.h"

#include "db/engine/SQLiteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The sets of one connection. The last set the function looked up is kept
// for the next row: a statement names one set for all its rows.
struct Registry {
  std::map<std::string, std::unique_ptr<SQLiteIdSet>, std::less<>> sets;
  std::string lastName;
  const SQLiteIdSet* last = nullptr;

  const SQLiteIdSet* find(std::string_view name) {
    if (last != nullptr && name == lastName) return last;
    const auto found = sets.find(name);
    if (found == sets.end()) return nullptr;
    lastName = std::string(name);
    last = found->second.get();
    return last;
  }
  void forgetLast() {
    last = nullptr;
    lastName.clear();
  }
};

// Connections may live on several threads; each is used by one at a time.
std::mutex gRegistriesLock;
std::unordered_map<sqlite3*, Registry*> gRegistries;

Registry* registryOf(sqlite3* db) {
  const std::lock_guard<std::mutex> lock(gRegistriesLock);
  const auto found = gRegistries.find(db);
  return found == gRegistries.end() ? nullptr : found->second;
}

void destroyRegistry(void* data) {
  auto* registry = static_cast<Registry*>(data);
  {
    const std::lock_guard<std::mutex> lock(gRegistriesLock);
    for (auto it = gRegistries.begin(); it != gRegistries.end(); ++it) {
      if (it->second == registry) {
        gRegistries.erase(it);
        break;
      }
    }
  }
  delete registry;
}

void has(sqlite3_context* context, int, sqlite3_value** values) {
  auto* registry = static_cast<Registry*>(sqlite3_user_data(context));
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
  const std::string_view name(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(values[0])));
  const SQLiteIdSet* set = registry->find(name);
  if (set == nullptr) {
    const std::string message = "no such id set: " + std::string(name);
    sqlite3_result_error(context, message.c_str(), -1);
    return;
  }
  sqlite3_result_int(context,
                     sqlite3_value_type(values[1]) == SQLITE_INTEGER && set->contains(sqlite3_value_int64(values[1])));
}

}  // namespace

SQLiteIdSet::SQLiteIdSet(const std::vector<qint64>& ids) {
  for (const qint64 id : ids) add(id);
  finish();
}

// The bits may take 8 MB more than the ids added so far would: ids come in
// the order of the search's index, so that the first few already span
// most of the table (the bits of 64 million rows).
constexpr quint64 kSpareWords = quint64{1} << 20;

void SQLiteIdSet::add(qint64 id) {
  ++mAdded;
  if (!mScattered) growTo(id);
  if (mScattered) {
    mSorted.push_back(id);
    return;
  }
  const auto offset = static_cast<quint64>(id) - static_cast<quint64>(mBase);
  mBits[offset / 64] |= std::uint64_t{1} << (offset % 64);
}

// Makes room for id in the bits, doubling them towards it, or gives the
// bits up for the ids when that room would be more than the ids take.
void SQLiteIdSet::growTo(qint64 id) {
  const quint64 room = static_cast<quint64>(mAdded) + kSpareWords;
  if (mBits.empty()) {
    // A multiple of 64, as every base after it: the bits never need to
    // start below the smallest integer.
    mBase = id & ~qint64{63};
    mBits.assign(1, 0);
    return;
  }
  const auto words = static_cast<quint64>(mBits.size());
  if (id < mBase) {
    const quint64 below = (static_cast<quint64>(mBase) - static_cast<quint64>(id) + 63) / 64;
    if (below + words > room) return scatter();
    const quint64 lowest = (static_cast<quint64>(mBase) - static_cast<quint64>(std::numeric_limits<qint64>::min())) /
                           64;
    const quint64 added = std::min({std::max(below, words), room - words, lowest});
    mBits.insert(mBits.begin(), added, 0);
    mBase = static_cast<qint64>(static_cast<quint64>(mBase) - added * 64);
    return;
  }
  const quint64 needed = (static_cast<quint64>(id) - static_cast<quint64>(mBase)) / 64 + 1;
  if (needed <= words) return;
  if (needed > room) return scatter();
  mBits.resize(std::min(std::max(needed, words * 2), room), 0);
}

void SQLiteIdSet::scatter() {
  mSorted = ids();
  mBits.clear();
  mBits.shrink_to_fit();
  mScattered = true;
}

void SQLiteIdSet::finish() {
  if (!mScattered) {
    mSize = 0;
    for (const std::uint64_t word : mBits) mSize += std::popcount(word);
    return;
  }
  std::sort(mSorted.begin(), mSorted.end());
  mSorted.erase(std::unique(mSorted.begin(), mSorted.end()), mSorted.end());
  mSize = static_cast<qint64>(mSorted.size());
}

bool SQLiteIdSet::contains(qint64 id) const {
  if (mScattered) return std::binary_search(mSorted.begin(), mSorted.end(), id);
  const auto offset = static_cast<quint64>(id) - static_cast<quint64>(mBase);
  return offset / 64 < mBits.size() && ((mBits[offset / 64] >> (offset % 64)) & 1) != 0;
}

std::vector<qint64> SQLiteIdSet::ids() const {
  if (mScattered) return mSorted;
  std::vector<qint64> found;
  found.reserve(static_cast<size_t>(mAdded));
  for (size_t index = 0; index < mBits.size(); ++index) {
    for (std::uint64_t word = mBits[index]; word != 0; word &= word - 1) {
      const auto offset = static_cast<quint64>(index) * 64 + static_cast<quint64>(std::countr_zero(word));
      found.push_back(static_cast<qint64>(static_cast<quint64>(mBase) + offset));
    }
  }
  return found;
}

int SQLiteIdSet::registerOn(sqlite3* db) {
  auto* registry = new Registry;
  {
    const std::lock_guard<std::mutex> lock(gRegistriesLock);
    gRegistries[db] = registry;
  }
  // SQLite frees the registry through destroyRegistry when the connection
  // closes, and at once when the function cannot be made. Direct only: no
  // trigger or view of the file may read the sets.
  return sqlite3_create_function_v2(db, "qrx_found_has", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, registry, has, nullptr,
                                    nullptr, destroyRegistry);
}

std::optional<qint64> SQLiteIdSet::fill(SQLiteDatabase& database, const QString& name, const QString& sql) {
  database.clearError();
  sqlite3* db = database.handle();
  Registry* registry = db ? registryOf(db) : nullptr;
  if (registry == nullptr) {
    database.setError(Database::kNotConnected, QStringLiteral("The database is not connected."));
    return std::nullopt;
  }
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &statement, nullptr);
  auto set = std::make_unique<SQLiteIdSet>();
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
      if (sqlite3_column_type(statement, 0) == SQLITE_INTEGER) set->add(sqlite3_column_int64(statement, 0));
  }
  if (rc != SQLITE_DONE) {
    database.setErrorFromHandle(rc);
    sqlite3_finalize(statement);
    return std::nullopt;
  }
  sqlite3_finalize(statement);
  set->finish();
  const qint64 size = set->size();
  registry->forgetLast();
  registry->sets[name.toStdString()] = std::move(set);
  return size;
}

const SQLiteIdSet* SQLiteIdSet::find(SQLiteDatabase& database, const QString& name) {
  Registry* registry = database.handle() ? registryOf(database.handle()) : nullptr;
  return registry ? registry->find(name.toStdString()) : nullptr;
}

void SQLiteIdSet::drop(SQLiteDatabase& database, const QString& name) {
  Registry* registry = database.handle() ? registryOf(database.handle()) : nullptr;
  if (registry == nullptr) return;
  registry->forgetLast();
  registry->sets.erase(name.toStdString());
}

std::vector<QString> SQLiteIdSet::names(SQLiteDatabase& database) {
  std::vector<QString> held;
  Registry* registry = database.handle() ? registryOf(database.handle()) : nullptr;
  if (registry == nullptr) return held;
  for (const auto& entry : registry->sets) held.push_back(QString::fromStdString(entry.first));
  return held;
}

QString SQLiteIdSet::condition(const QString& keyColumn, const QString& name) {
  QString quoted = name;
  quoted.replace(u'\'', QStringLiteral("''"));
  return QStringLiteral("qrx_found_has('") + quoted + QStringLiteral("', ") + keyColumn + u')';
}
