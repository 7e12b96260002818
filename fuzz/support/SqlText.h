// Reading back the SQL texts the framework writes, for the fuzz targets'
// invariants: how many statements a text holds once its quoted parts are set
// aside, and the value a quoted literal or identifier stands for.
#pragma once

#include <QString>
#include <optional>

namespace fuzz {

// A text cut by the lexical rules PostgreSQL, SQLite and MariaDB (with
// NO_BACKSLASH_ESCAPES) share: '…' literals and "…" or `…` identifiers with
// their quote doubled inside, -- and /* */ comments.
struct SqlShape {
  bool balanced = true;   // every quoted part is closed
  int semicolons = 0;     // outside quoted parts and comments
  bool comments = false;  // a comment outside quoted parts
  bool nul = false;       // a NUL character anywhere
};
SqlShape shapeOf(const QString& sql);

// The text a literal 'a''b' stands for; none when it is not one literal.
std::optional<QString> unquoted(const QString& literal, QChar quote = u'\'');

// The name an identifier stands for on an engine (2 MySQL, 5 SQLite,
// 6 PostgreSQL): a quoted one with its quotes undoubled, or a plain one
// (ASCII letters, digits and "_", not starting with a digit) as written,
// folded to lower case on PostgreSQL. None when it is neither.
std::optional<QString> identifierName(int engine, const QString& identifier);

}  // namespace fuzz
