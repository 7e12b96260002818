// Whether a database file can serve the program (see DatabaseFiles.h).
#include "app/DatabaseFiles.h"

#include "appbase/PreferenceFunctions.h"
#include "db/QRXDatabase.h"
#include "db/engine/SQLiteFileCheck.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace DatabaseFiles {

namespace {

// The missing tables, named as the program names them; at most a few, so
// that a file of another program is told in one line.
// The sentence naming the application's tables the file lacks (the first
// few of them when many are), or nothing.
QString missingTablesText(const QStringList& wanted, const QStringList& present) {
  constexpr qsizetype kNamed = 5;
  QStringList missing;
  for (const QString& table : wanted) {
    const bool there = std::any_of(present.begin(), present.end(),
                                   [&](const QString& name) { return name.compare(table, Qt::CaseInsensitive) == 0; });
    if (!there) missing << table;
  }
  if (missing.isEmpty()) return QString();
  if (missing.size() == 1) return kMissingTable().arg(missing.front());
  if (missing.size() <= kNamed) return kMissingTables().arg(missing.join(QStringLiteral(", ")));
  return kMissingTablesAndOthers().arg(missing.mid(0, kNamed).join(QStringLiteral(", "))).arg(missing.size() - kNamed);
}

// The explanation's lines, the empty ones left out.
QString lines(const QStringList& parts) {
  QStringList kept;
  for (const QString& part : parts)
    if (!part.isEmpty()) kept << part;
  return kept.join(u'\n');
}

// A file that is there is told to be untouched.
Problem there(const QString& message, const QString& why, const QString& detail = QString()) {
  return Problem{message, lines({why, detail, kLeftAsItWas()})};
}

// The stamps of the files last known sound, as pairs: path, stamp.
const QString kSoundFilesKey = QStringLiteral("soundsqlitefiles");
constexpr qsizetype kSoundFilesKept = 8;

QStringList soundFilePairs() {
  const auto& store = Utilitaires::mLocalPreferences;
  QStringList pairs = store ? store->GetPrefStringArrayValue(kSoundFilesKey) : QStringList();
  if (pairs.size() % 2 != 0) pairs.removeLast();
  return pairs;
}

QByteArray soundStampOf(const QString& path) {
  const QStringList pairs = soundFilePairs();
  for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
    if (pairs[i] == path) return pairs[i + 1].toUtf8();
  return QByteArray();
}

// The files found sound in this run, by their absolute paths.
QStringList& foundSound() {
  static QStringList paths;
  return paths;
}

}  // namespace

void rememberSoundFiles() {
  const auto& store = Utilitaires::mLocalPreferences;
  if (!store || foundSound().isEmpty()) return;
  QStringList pairs;
  for (const QString& path : std::as_const(foundSound())) {
    const QByteArray stamp = SQLiteFileCheck::stampOf(path);
    if (!stamp.isEmpty()) pairs << path << QString::fromUtf8(stamp);
  }
  const QStringList before = soundFilePairs();
  for (qsizetype i = 0; i + 1 < before.size() && pairs.size() < 2 * kSoundFilesKept; i += 2)
    if (!foundSound().contains(before[i])) pairs << before[i] << before[i + 1];
  foundSound().clear();
  store->DeletePrefStringArrayValue(kSoundFilesKey);
  if (!pairs.isEmpty()) store->SetPrefValue(kSoundFilesKey, pairs);
}

std::optional<Problem> problemOf(const QString& path, const QStringList& applicationTables) {
  if (path.isEmpty()) return Problem{kNoFileChosen(), QString()};
  const QString shown = QDir::toNativeSeparators(path);
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const SQLiteFileCheck check = SQLiteFileCheck::of(path, soundStampOf(absolute));
  if (check.state == SQLiteFileCheck::State::Usable && check.wholeChecked && !foundSound().contains(absolute))
    foundSound() << absolute;
  switch (check.state) {
    case SQLiteFileCheck::State::Missing: return Problem{kMissing().arg(shown), kMissingWhy()};
    case SQLiteFileCheck::State::Folder: return Problem{kFolder().arg(shown), QString()};
    case SQLiteFileCheck::State::NoPermission: return there(kNoPermission().arg(shown), check.detail);
    case SQLiteFileCheck::State::Empty: return there(kEmpty().arg(shown), QString());
    case SQLiteFileCheck::State::NotADatabase:
      return there(kNotADatabase().arg(shown), kNotADatabaseWhy(), check.detail);
    case SQLiteFileCheck::State::Damaged: return there(kDamaged().arg(shown), kDamagedWhy(), check.detail);
    case SQLiteFileCheck::State::LogOutOfReach:
      return there(kLogOutOfReach().arg(shown),
                   kLogOutOfReachWhy().arg(QFileInfo(path).fileName() + QStringLiteral("-wal")));
    case SQLiteFileCheck::State::Usable: break;
  }
  if (!applicationTables.isEmpty() && check.tablesRead) {
    const QString missing = missingTablesText(applicationTables, check.tables);
    if (!missing.isEmpty()) return there(kNotThisApplication().arg(shown), missing);
  }
  if (check.writing == SQLiteFileCheck::Writing::Allowed) return std::nullopt;
  return Problem{QRXDatabase::ReadOnlyFileText(path), QRXDatabase::ReadOnlyReasonText(check.writing), true};
}

}  // namespace DatabaseFiles
