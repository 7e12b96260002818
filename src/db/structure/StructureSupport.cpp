// Names, type texts and default values of the structure statements, and the
// steps the structure operations share. See StructureSupport.h.
//
// The checks are small hand-written scanners rather than patterns: each
// one accepts a short, closed grammar and nothing else, which is easier to
// reason about for text that ends up inside DDL.
#include "db/structure/StructureSupport.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/structure/SQLTypes.h"
#include "db/structure/SchemaSupport.h"

#include <QHash>
#include <QSet>
#include <mutex>

namespace qrxstructure {

namespace {

// Plain ASCII only, unlike QChar::isLetter, which also accepts accented and non-Latin letters; the
// grammars below depend on this narrower set.
bool isAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}
bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// The type names of an engine, folded: those a structure editor offers
// (their "(M)" and "(M,D)" placeholders removed) and those the schema model
// writes for its column-type codes.
QSet<QString> typeVocabulary(int engine) {
  QSet<QString> names;
  for (const QString& offered : SQLTypes::dataTypesList(engine)) {
    const qsizetype open = offered.indexOf(QLatin1Char('('));
    names.insert((open < 0 ? offered : offered.left(open)).toCaseFolded());
  }
  // Each code is asked for twice because the written type may depend on the primary-key flag. The
  // length 1 passed here is of no consequence, since everything from "(" on is cut off before the
  // name is stored.
  for (qint64 code = 0; code <= 30; ++code) {
    for (bool primary : {false, true}) {
      QString written = QRXField::StringTypeFor(engine, code, 1, primary);
      const qsizetype open = written.indexOf(QLatin1Char('('));
      if (open >= 0) written = written.left(open);
      // Starts false for an empty text, so a code without a type name adds nothing. A text with
      // any character other than ASCII letters, digits and blanks is dropped whole.
      bool word = !written.isEmpty();
      for (QChar c : written) word = word && (isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char(' '));
      if (word) names.insert(written.toCaseFolded());
    }
  }
  return names;
}

const QSet<QString>& vocabulary(int engine) {
  // The set is built on the first request for an engine and kept for the rest of the run. The lock
  // is held through the build as well as the lookup, so a second thread waits instead of building
  // the same set again.
  static std::mutex lock;
  static QHash<int, QSet<QString>> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(engine);
  if (it == cache.end()) it = cache.insert(engine, typeVocabulary(engine));
  return *it;
}

// A tiny cursor over a text.
struct Scanner {
  // Held by reference: the scanned string must outlive the scanner.
  const QString& text;
  qsizetype pos = 0;

  bool atEnd() const { return pos >= text.size(); }
  // At the end this gives a null character, which equals none of the characters the grammars look
  // for, so callers can test peek() or take() without checking atEnd() first.
  QChar peek() const { return atEnd() ? QChar() : text.at(pos); }
  void skipBlanks() {
    while (!atEnd() && text.at(pos) == QLatin1Char(' ')) ++pos;
  }
  // Moves only on a match, which lets optional parts be tried and the answer ignored. The longer
  // take functions don't rewind when they fail halfway, so their callers refuse the whole text.
  bool take(QChar c) {
    if (peek() != c) return false;
    ++pos;
    return true;
  }
  bool takeDigits() {
    const qsizetype start = pos;
    while (!atEnd() && isAsciiDigit(text.at(pos))) ++pos;
    return pos > start;
  }
  // A word of letters, digits and "_", starting with a letter or "_".
  QString takeWord() {
    const qsizetype start = pos;
    if (!atEnd() && (isAsciiLetter(text.at(pos)) || text.at(pos) == QLatin1Char('_'))) {
      ++pos;
      while (!atEnd() &&
             (isAsciiLetter(text.at(pos)) || isAsciiDigit(text.at(pos)) || text.at(pos) == QLatin1Char('_')))
        ++pos;
    }
    return text.mid(start, pos - start);
  }
  // A string literal with its quotes doubled inside.
  bool takeLiteral() {
    // For 'it''s' the scan reaches the quote after "it", sees another one behind it and jumps over
    // both, then stops after the last quote. A backslash is an ordinary character here, so it does
    // not keep a following quote from closing the literal.
    if (!take(QLatin1Char('\''))) return false;
    while (!atEnd()) {
      if (text.at(pos) == QLatin1Char('\'')) {
        if (pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('\'')) {
          pos += 2;
          continue;
        }
        ++pos;
        return true;
      }
      // Control characters, line breaks and tabs included, refuse the literal.
      if (text.at(pos).unicode() < 0x20) return false;
      ++pos;
    }
    return false;
  }
  // "(n)" or "(n,m)", blanks allowed inside.
  bool takeLength() {
    if (!take(QLatin1Char('('))) return false;
    skipBlanks();
    if (!takeDigits()) return false;
    skipBlanks();
    if (take(QLatin1Char(','))) {
      skipBlanks();
      if (!takeDigits()) return false;
      skipBlanks();
    }
    return take(QLatin1Char(')'));
  }
  // "('a','b',…)" as MySQL writes the values of ENUM and SET.
  bool takeLiteralList() {
    // The loop body runs before any comma is looked for, so an empty list "()" is refused, as is a
    // trailing comma.
    if (!take(QLatin1Char('('))) return false;
    do {
      skipBlanks();
      if (!takeLiteral()) return false;
      skipBlanks();
    } while (take(QLatin1Char(',')));
    return take(QLatin1Char(')'));
  }
};

// Words PostgreSQL writes in the casts of its catalogue defaults, beside
// its type names ('x'::character varying, NULL::timestamp with time zone).
bool isCastWord(const QString& folded) {
  // Casts are checked one word at a time, while the vocabulary stores a type of several words as a
  // single entry; the separate words therefore have to be listed here.
  static const QSet<QString> kWords = {QStringLiteral("character"), QStringLiteral("varying"),  QStringLiteral("with"),
                                       QStringLiteral("without"),   QStringLiteral("time"),     QStringLiteral("zone"),
                                       QStringLiteral("precision"), QStringLiteral("regclass"), QStringLiteral("jsonb"),
                                       QStringLiteral("double")};
  return kWords.contains(folded) || vocabulary(6).contains(folded);
}

// An optional "::type" cast, repeated.
bool takeCasts(Scanner& s) {
  // Having no cast at all counts as success. In "::character varying(20)" the first pass takes
  // "character", finds a letter after the blank and goes round again; the second takes "varying"
  // and its length, then stops.
  while (s.pos + 1 < s.text.size() && s.text.at(s.pos) == QLatin1Char(':') &&
         s.text.at(s.pos + 1) == QLatin1Char(':')) {
    s.pos += 2;
    bool any = false;
    for (;;) {
      const QString word = s.takeWord();
      if (word.isEmpty()) break;
      if (!isCastWord(word.toCaseFolded())) return false;
      any = true;
      // The length is tried after each word, not just the last, because PostgreSQL puts it in the
      // middle of some types, as in "timestamp(3) with time zone".
      if (s.peek() == QLatin1Char('(') && !s.takeLength()) return false;
      const qsizetype before = s.pos;
      s.skipBlanks();
      if (!isAsciiLetter(s.peek())) {
        s.pos = before;
        break;
      }
    }
    if (!any) return false;
  }
  return true;
}

bool takeNumber(Scanner& s) {
  // The sign is optional, so the result is dropped; the short circuit lets through one sign at
  // most.
  s.take(QLatin1Char('-')) || s.take(QLatin1Char('+'));
  if (!s.takeDigits()) return false;
  // Digits are required on both sides of the point: "1.5" passes, "5." and ".5" do not.
  if (s.take(QLatin1Char('.')) && !s.takeDigits()) return false;
  if (s.take(QLatin1Char('e')) || s.take(QLatin1Char('E'))) {
    s.take(QLatin1Char('-')) || s.take(QLatin1Char('+'));
    if (!s.takeDigits()) return false;
  }
  return true;
}

bool takeKnownExpression(Scanner& s) {
  static const QSet<QString> kKeywords = {QStringLiteral("null"),         QStringLiteral("true"),
                                          QStringLiteral("false"),        QStringLiteral("current_date"),
                                          QStringLiteral("current_time"), QStringLiteral("current_timestamp"),
                                          QStringLiteral("localtime"),    QStringLiteral("localtimestamp")};
  static const QSet<QString> kFunctions = {QStringLiteral("now"),
                                           QStringLiteral("current_timestamp"),
                                           QStringLiteral("current_date"),
                                           QStringLiteral("current_time"),
                                           QStringLiteral("curdate"),
                                           QStringLiteral("curtime"),
                                           QStringLiteral("localtimestamp"),
                                           QStringLiteral("uuid"),
                                           QStringLiteral("gen_random_uuid"),
                                           QStringLiteral("clock_timestamp"),
                                           QStringLiteral("statement_timestamp"),
                                           QStringLiteral("transaction_timestamp"),
                                           QStringLiteral("random")};

  const QString word = s.takeWord().toCaseFolded();
  if (word.isEmpty()) return false;
  // Without a parenthesis directly behind it the word must be a keyword, with one it must be a
  // function: "null" passes and "now" does not, while "current_timestamp" is in both sets and
  // passes either way.
  if (s.peek() != QLatin1Char('(')) return kKeywords.contains(word);
  // Handled apart because it is the one call accepted with a text argument, as in
  // nextval('seq'::regclass).
  if (word == QLatin1String("nextval")) {
    s.take(QLatin1Char('('));
    s.skipBlanks();
    if (!s.takeLiteral() || !takeCasts(s)) return false;
    s.skipBlanks();
    return s.take(QLatin1Char(')'));
  }
  if (!kFunctions.contains(word)) return false;
  s.take(QLatin1Char('('));
  s.skipBlanks();
  s.takeDigits();  // a precision, as in current_timestamp(6)
  s.skipBlanks();
  return s.take(QLatin1Char(')'));
}

}  // namespace

bool isSafeName(const QString& name) {
  return !name.isEmpty() && name.size() <= kMaxNameLength && qrxschema::hasPlainCharacters(name);
}

bool safeNames(std::initializer_list<QString> names) {
  for (const QString& name : names) {
    if (isSafeName(name)) continue;
    // Only a name refused for its length alone is worth a word: the others
    // were never a name anyone typed.
    if (name.size() > kMaxNameLength && qrxschema::hasPlainCharacters(name))
      qrxschema::alert(qrxschema::nameTooLongMessage(0, name));
    // Stopping at the first refused name means one call shows at most one alert.
    return false;
  }
  return true;
}

bool isAllowedType(int engine, const QString& type) {
  Scanner s{type};
  s.skipBlanks();
  // The name: words separated by single blanks ("double precision").
  QString name;
  for (;;) {
    const QString word = s.takeWord();
    if (word.isEmpty()) break;
    // Words are joined again with one blank, so "double   precision" is looked up as "double
    // precision".
    name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    const qsizetype before = s.pos;
    s.skipBlanks();
    if (!isAsciiLetter(s.peek())) {
      s.pos = before;
      break;
    }
  }
  if (name.isEmpty() || !vocabulary(engine).contains(name.toCaseFolded())) return false;
  s.skipBlanks();
  if (s.peek() == QLatin1Char('(')) {
    const QString folded = name.toCaseFolded();
    // ENUM and SET of engine 2 take only quoted values between parentheses, so "enum(5)" is
    // refused; every other type takes only numbers.
    const bool valueList = engine == 2 && (folded == QLatin1String("enum") || folded == QLatin1String("set"));
    if (!(valueList ? s.takeLiteralList() : s.takeLength())) return false;
  }
  s.skipBlanks();
  // Nothing may remain after the optional parentheses. This is what keeps a valid type followed by
  // further SQL, such as "int, x int", out of the statement.
  return s.atEnd();
}

bool isSafeDefaultExpression(const QString& value) {
  Scanner s{value};
  s.skipBlanks();
  if (s.atEnd()) return true;
  // The first character alone picks the grammar, and there is no second try with another one if it
  // fails.
  const QChar first = s.peek();
  bool ok = false;
  if (first == QLatin1Char('\''))
    ok = s.takeLiteral();
  else if (isAsciiDigit(first) || first == QLatin1Char('-') || first == QLatin1Char('+'))
    ok = takeNumber(s);
  else
    ok = takeKnownExpression(s);
  // Casts are accepted after all three forms, so "-1::integer" is read as a number and then a
  // cast. An operator is not part of any form: "1 + 2" stops after the 1 and fails the end test
  // below.
  if (!ok || !takeCasts(s)) return false;
  s.skipBlanks();
  return s.atEnd();
}

bool StatementNames::accept(const QString& name) {
  if (!isSafeName(name)) {
    mOk = false;
    return false;
  }
  if (!qrxschema::fitsEngine(mEngine, name)) {
    // Tested before mOk is cleared, so the alert appears only if no earlier name of the statement
    // was refused. Nothing in the class sets mOk back to true, so each statement needs its own
    // object.
    if (mOk) qrxschema::alert(qrxschema::nameTooLongMessage(mEngine, name));
    mOk = false;
    return false;
  }
  return true;
}

QString StatementNames::id(const QString& name) {
  // A refused name becomes an empty string and the statement text around it is still built, which
  // is why ok() has to be tested before sending.
  return accept(name) ? qrxschema::quoteIdentifier(mEngine, name) : QString();
}

QString StatementNames::inside(const QString& name, QChar quote) {
  if (!accept(name)) return QString();
  QString body = name;
  // With a backtick as quote, a`b becomes a``b; the surrounding quotes are left to the caller.
  body.replace(quote, QString(quote) + quote);
  return body;
}

QString StatementNames::literal(const QString& text) { return qrxschema::sqlLiteral(text); }

void alertUnknownEngine(const QString& operation) {
  Utilitaires::Alerte(operation + QStringLiteral(": ") + QRXDatabase::kUnknownDatabaseEngine(), QString(), false);
}

void otherEngine(int engine, const QString& operation) {
  if (engine == 1 || engine == 3 || engine == 4)
    notYet();
  else
    alertUnknownEngine(operation);
}

qint64 send(QRXDatabase& db, const QString& sql) {
  db.SQLExecute(sql);
  // Has to follow the execution directly, since it reports the database's last error and another
  // statement in between could replace it.
  return db.ShowLastError(false);
}

qint64 refreshed(QRXDatabase& db, bool refresh, qint64 result) {
  // The reload happens whether or not the operation succeeded. The result was computed before this
  // call, so the reload cannot alter the code that is returned.
  if (refresh) db.Refresh(true);
  return result;
}

}  // namespace qrxstructure
