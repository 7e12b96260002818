// Whether a database file can serve the program (see DatabaseFiles.h).
#include "app/DatabaseFiles.h"

#include "db/QRXDatabase.h"
#include "db/engine/SQLiteFileCheck.h"

#include <QDir>
#include <algorithm>

namespace DatabaseFiles {

namespace {

// The missing tables, named as the program names them; at most a few, so
// that a file of another program is told in one line.
QString missingTables(const QStringList& wanted, const QStringList& present) {
  constexpr qsizetype kNamed = 5;
  QStringList missing;
  for (const QString& table : wanted) {
    const bool there = std::any_of(present.begin(), present.end(),
                                   [&](const QString& name) { return name.compare(table, Qt::CaseInsensitive) == 0; });
    if (!there) missing << table;
  }
  if (missing.isEmpty()) return QString();
  QString named = missing.mid(0, kNamed).join(QStringLiteral(", "));
  if (missing.size() > kNamed) named += QStringLiteral(", \u2026");
  return named;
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

}  // namespace

std::optional<Problem> problemOf(const QString& path, const QStringList& applicationTables) {
  if (path.isEmpty()) return Problem{kNoFileChosen(), QString()};
  const QString shown = QDir::toNativeSeparators(path);
  const SQLiteFileCheck check = SQLiteFileCheck::of(path);
  switch (check.state) {
    case SQLiteFileCheck::State::Missing: return Problem{kMissing().arg(shown), kMissingWhy()};
    case SQLiteFileCheck::State::Folder: return Problem{kFolder().arg(shown), QString()};
    case SQLiteFileCheck::State::NoPermission: return there(kNoPermission().arg(shown), check.detail);
    case SQLiteFileCheck::State::Empty: return there(kEmpty().arg(shown), QString());
    case SQLiteFileCheck::State::NotADatabase:
      return there(kNotADatabase().arg(shown), kNotADatabaseWhy(), check.detail);
    case SQLiteFileCheck::State::Damaged: return there(kDamaged().arg(shown), kDamagedWhy(), check.detail);
    case SQLiteFileCheck::State::Usable: break;
  }
  if (!applicationTables.isEmpty() && check.tablesRead) {
    const QString missing = missingTables(applicationTables, check.tables);
    if (!missing.isEmpty()) return there(kNotThisApplication().arg(shown), kMissingTables().arg(missing));
  }
  if (check.writing == SQLiteFileCheck::Writing::Allowed) return std::nullopt;
  return Problem{QRXDatabase::ReadOnlyFileText(path), QRXDatabase::ReadOnlyReasonText(check.writing), true};
}

}  // namespace DatabaseFiles
