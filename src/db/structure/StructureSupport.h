// Helpers of the structure operations of QRXDatabase (the Structure…
// family, the sequences and the older schema operations): how names, type
// texts and default values are written into DDL, and the steps every
// operation shares (send and read the error code, the "not yet" note, the
// unknown-engine alert, the final refresh).
//
// Names come from the caller and so from outside the program. A plain
// identifier is written as given, so ordinary statements read exactly as
// they always have; a reserved word or any other name is quoted for the
// engine with its quote characters doubled; a name that cannot be written
// safely at all (empty, blanks around it, control characters) refuses the
// whole statement before anything is sent, and so does a name longer than
// the engine keeps (PostgreSQL would cut it), with a message saying so.
// Type texts must be type names of the engine with an optional length, and
// PostgreSQL default expressions must be literals or one of a few known
// expressions.
#pragma once

#include "db/structure/SchemaSupport.h"

#include <QString>
#include <initializer_list>

class QRXDatabase;

namespace qrxstructure {

using qrxschema::kMaxNameLength;

// The name can be written into a statement (quoted when it must be): not
// empty, plain (qrxschema::hasPlainCharacters) and no longer than
// kMaxNameLength. Whether the engine keeps a name that long is
// StatementNames' question.
bool isSafeName(const QString& name);
// Every one of the names is safe: the operations test their name
// arguments with it right after their empty-name guard. A name refused
// for its length alone is refused with an alert saying so.
bool safeNames(std::initializer_list<QString> names);

// The type text is a type name of the engine (those offered for a new
// column and those the schema model writes), with an optional length
// "(n)" or "(n,m)", or for MySQL ENUM a list of string literals.
bool isAllowedType(int engine, const QString& type);

// The text is a default value PostgreSQL may be given unchanged: empty, a
// number, a string literal (with an optional ::type cast), NULL, TRUE,
// FALSE, a date/time keyword, nextval() of a string literal, or a call
// without argument of a few known functions. MySQL's catalogue writes its
// defaults in the same forms.
bool isSafeDefaultExpression(const QString& value);

// Writes names and literals of one statement for one engine, remembering
// whether a name had to be refused; the caller tests ok() before sending.
// A name too long for the engine is refused with an alert that says so
// (once per statement); other refusals are silent, as the operations'
// empty-name guards are.
class StatementNames {
public:
  explicit StatementNames(int engine) : mEngine(engine) {}

  // The name as it stands alone in a statement: unchanged when plain
  // (lower case only on PostgreSQL, which folds) and not a reserved word,
  // else quoted.
  QString id(const QString& name);
  // The name placed between quote characters the statement already
  // writes around it: the quote character doubled inside.
  QString inside(const QString& name, QChar quote);
  // 'text', single quotes doubled (a value, not a name: never refused).
  static QString literal(const QString& text);

  bool ok() const { return mOk; }
  void refuse() { mOk = false; }

private:
  // The name may be written: safe characters, and a length the engine keeps.
  bool accept(const QString& name);

  int mEngine;
  bool mOk = true;
};

// The alert "<operation>: Unknown database engine !".
void alertUnknownEngine(const QString& operation);
using qrxschema::notYet;
// What an operation answers on an engine it has no statement for: the
// engines that are never connected (1, 3, 4) get the "not yet" note, any
// other the unknown-engine alert.
void otherEngine(int engine, const QString& operation);

// Sends the statement through SQLExecute and answers ShowLastError(false):
// 0, or the engine's code after the "Database Error" alert.
qint64 send(QRXDatabase& db, const QString& sql);

// The end of every operation with a refresh argument: reloads the schema
// model when asked, and answers the result unchanged.
qint64 refreshed(QRXDatabase& db, bool refresh, qint64 result);

}  // namespace qrxstructure
