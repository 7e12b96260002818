// Texts already in UTF-8 bound to a prepared statement: a file's decoded
// bytes go into a table without a round trip through QString. SQLite binds
// the bytes as they are; the other engines bind the QString they make.
// The bytes must stay alive until the statement has run. A write of many
// rows of such texts binds them in place, without a QVariant per value,
// through PreparedSQLStatement::ExecuteUtf8.
#pragma once

#include "db/engine/Database.h"

namespace Utf8Text {

// The pseudo field type code of such a value.
constexpr int kType = -2;

inline void Bind(PreparedSQLStatement& statement, int index, const QByteArray& utf8) {
  statement.Bind(index, kType, utf8);
}

}  // namespace Utf8Text
