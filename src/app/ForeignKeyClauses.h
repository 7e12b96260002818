// Reading a foreign-key clause of the schema model (the text kept in
// QRXTable::ForeignKeyDefinitionString) into the parts a link is declared
// from, and the cleaning of the names of a link's two ends. Plain functions,
// so that each rule can be checked on its own clause texts.
#pragma once

#include <QString>

namespace qrxlinks {

// The parts of one clause "FOREIGN KEY (col) REFERENCES table(col) ON …".
struct ForeignKeyClause {
  bool matched = false;
  QString column;           // the referencing column, unwrapped
  QString referencedTable;  // unwrapped, trailing blanks removed
  QString referencedColumn;
  QString updateAction;  // "CASCADE" … as written; "NO ACTION" when absent
  QString deleteAction;
};

// Only the line of the REFERENCES part is read: an action on a later line
// is not seen. A key of several columns keeps its whole column list.
ForeignKeyClause ParseForeignKeyClause(const QString& clause);
// The same reading by the patterns themselves, whatever the text: what
// ParseForeignKeyClause gives, by the slower road.
ForeignKeyClause ParseForeignKeyClauseByPattern(const QString& clause);

// The column list names more than one column: a comma outside double
// quotes, backquotes and square brackets. A key over several columns has
// no single-column link to give.
bool NamesSeveralColumns(const QString& columns);
// The clause was read and links one column to one column: a key over
// several columns is valid schema that gives no link.
bool LinksOneColumn(const ForeignKeyClause& clause);

// An enclosing pair of square brackets, then one of backquotes, removed.
QString UnwrapClauseName(const QString& name);
// An enclosing pair of double quotes, then one of square brackets, removed.
QString CleanLinkName(const QString& name);

}  // namespace qrxlinks
