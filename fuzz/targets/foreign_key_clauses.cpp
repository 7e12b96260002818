// Fuzz target: foreign-key clause texts, as the schema loaders keep them
// (cut out of an SQLite CREATE text, written from an engine's catalogue),
// read into the parts a link is declared from.
//
// Invariants, for any text:
//  - the reading ends and gives the parts the three patterns give: the
//    scanner that reads an ASCII clause and the patterns agree on whether
//    the clause is read and on every part;
//  - a clause that is read has an action for both events, "NO ACTION" when
//    it names none.
#include "support/FuzzSupport.h"

#include "app/ForeignKeyClauses.h"

#include <QStringList>

namespace {

QString described(const qrxlinks::ForeignKeyClause& parts) {
  if (!parts.matched) return QStringLiteral("(not read)");
  return QStringList{parts.column, parts.referencedTable, parts.referencedColumn, parts.updateAction,
                     parts.deleteAction}
      .join(QLatin1Char('|'));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString clause = fuzz::text(data, size);
  const qrxlinks::ForeignKeyClause read = qrxlinks::ParseForeignKeyClause(clause);
  const qrxlinks::ForeignKeyClause byPattern = qrxlinks::ParseForeignKeyClauseByPattern(clause);
  const QString what = QStringLiteral("%1: %2 against %3")
                           .arg(fuzz::shown(clause), fuzz::shown(described(read)), fuzz::shown(described(byPattern)));
  FUZZ_CHECK(described(read) == described(byPattern), what);
  if (read.matched) FUZZ_CHECK(!read.updateAction.isEmpty() && !read.deleteAction.isEmpty(), what);
  return 0;
}
