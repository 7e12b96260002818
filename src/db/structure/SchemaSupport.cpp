// Helpers of the schema model and the catalogue caches.
#include "db/structure/SchemaSupport.h"

#include "appbase/Alerts.h"
#include "appbase/Exceptions.h"
#include "db/QRXDatabase.h"

#include <QSet>

namespace qrxschema {

void alert(const QString& message) { Utilitaires::Alerte(message, QString()); }

void notYet(const QString& name) { Utilitaires::NotYet(name); }

// Leaves by exception and never returns to its caller, so nothing placed after a call to it runs.
// The text is read as UTF-8, so a literal with accented letters must be stored in that encoding.
void throwNilObject(const char* what) { throw NilObjectException(QString::fromUtf8(what)); }

// An underscore anywhere in the name is enough to rule it out, as is a leading "sql" in any case.
// So "clients" passes, while "order_items", "SQLNotes" and "sqlite_sequence" do not. The empty
// name passes, so a caller that cannot use one has to test for it first.
bool isUserName(const QString& name) {
  return !name.contains(QLatin1Char('_')) && !name.startsWith(QLatin1String("sql"), Qt::CaseInsensitive);
}

// SQLite keeps the prefix "sqlite_" for its own tables, and its names ignore case, hence the
// comparison without regard to case. The underscore is part of the test: "SQLITE_stat1" is
// internal, "sqlitedata" is not. This is narrower than isUserName, which turns away any name with
// an underscore.
bool isSQLiteInternalTable(const QString& name) {
  return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

namespace {

// Decides for quoteIdentifier whether a name can be written bare: ASCII letters, digits and
// underscores, with no digit in front. "a1" and "_tmp" pass, "1a" and "first name" do not. With
// lowerCaseOnly a single capital is enough to fail, so "Client" is plain for one engine and not
// for another. Keywords are not looked at here; isReservedWord covers them.
bool isPlainIdentifier(const QString& name, bool lowerCaseOnly) {
  // An empty name is not plain, so quoteIdentifier writes it as a pair of quotes and not as
  // nothing at all, which would shift the meaning of the statement around it.
  if (name.isEmpty()) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name.at(i).unicode();
    // Explicit ASCII ranges and not QChar::isLetter, which would also accept accented and
    // non-Latin letters. A name such as "été" therefore counts as not plain and gets quoted.
    const bool letter = (c >= u'a' && c <= u'z') || (!lowerCaseOnly && c >= u'A' && c <= u'Z');
    const bool digit = c >= u'0' && c <= u'9';
    // A digit is accepted from the second character on, because an unquoted SQL name cannot begin
    // with one. The first character that fits none of the three kinds settles the answer.
    if (!(letter || c == u'_' || (digit && i > 0))) return false;
  }
  return true;
}

// Where the column definitions end and the table constraints begin.
bool isTableConstraint(const QString& item) {
  // The words that can open a table constraint in a CREATE TABLE text. A quoted column name such
  // as "check" does not match, since its first character is the quote; quoting is the way such a
  // name can be used for a column.
  static const char* const kWords[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"};
  // Takes the text up to the first space; SectionSkipEmpty makes leading or repeated spaces
  // harmless. For "PRIMARY KEY (a, b)" this gives "PRIMARY", for "UNIQUE(id)" it gives
  // "UNIQUE(id)" with the parenthesis still attached.
  const QString first = item.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
  // Two forms are tested because the parenthesis may follow the word directly: "CHECK (a > 0)"
  // matches by equality, "CHECK(a > 0)" by the prefix "CHECK(". A bare prefix test would be wrong
  // here, as it would take a column called "checked" or "unique_id" for a constraint and end the
  // column list too early.
  for (const char* w : kWords)
    if (first.compare(QLatin1String(w), Qt::CaseInsensitive) == 0 ||
        first.startsWith(QLatin1String(w) + QLatin1Char('('), Qt::CaseInsensitive))
      return true;
  return false;
}

// The characters that open a quoted stretch in a SQLite statement: three ways to quote a name, and
// the apostrophe of a string. The scanners below jump over such stretches, so that a comma, a
// parenthesis or a keyword inside one does not count as syntax. Pair it with closerOf to find the
// end.
bool isQuote(QChar c) {
  return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[') || c == QLatin1Char('\'');
}
// Only the square bracket closes with a different character; the other quotes close with
// themselves. Meant for characters that isQuote accepts.
QChar closerOf(QChar c) { return c == QLatin1Char('[') ? QLatin1Char(']') : c; }

// The first name of a definition, unquoted.
QString leadingName(const QString& item) {
  const QString text = item.trimmed();
  // Needed before at(0) below, which requires at least one character. An empty result tells
  // sqliteColumnDefinitions to store nothing for this item.
  if (text.isEmpty()) return QString();
  if (isQuote(text.at(0))) {
    // The search starts at 1 to step over the opening quote. For "first name" TEXT, written with
    // its quotes, the closer is found at 11, and the 10 characters from position 1 are the name,
    // its space included. If no closer follows, the rest of the text is taken as the name.
    const qsizetype close = text.indexOf(closerOf(text.at(0)), 1);
    return close < 0 ? text.mid(1) : text.mid(1, close - 1);
  }
  // A bare name ends at white space of any kind or at an opening parenthesis, or else with the
  // text. "id INTEGER" gives "id", and a name alone, without a type, is returned whole.
  qsizetype end = 0;
  while (end < text.size() && !text.at(end).isSpace() && text.at(end) != QLatin1Char('(')) ++end;
  return text.left(end);
}

}  // namespace

namespace {

// Builds a lookup set from a word list. The words go in exactly as written, and isReservedWord
// looks them up in lower case, so an entry with a capital in one of the lists below would never be
// found.
QSet<QString> wordSet(std::initializer_list<const char*> words) {
  QSet<QString> set;
  for (const char* w : words) set.insert(QString::fromLatin1(w));
  return set;
}

// PostgreSQL's reserved keywords, those that may be a function or type name
// included: none of them is accepted as a table or column name unquoted
// (system_user is one from PostgreSQL 16 on).
const QSet<QString>& postgresReserved() {
  // Built on the first call and kept for the life of the program; C++ makes the initialisation of
  // a local static run once even when threads meet here. Callers get a reference to the shared
  // set, so later lookups copy nothing. The two other lists work the same way.
  static const QSet<QString> words = wordSet({"all",
                                              "analyse",
                                              "analyze",
                                              "and",
                                              "any",
                                              "array",
                                              "as",
                                              "asc",
                                              "asymmetric",
                                              "authorization",
                                              "binary",
                                              "both",
                                              "case",
                                              "cast",
                                              "check",
                                              "collate",
                                              "collation",
                                              "column",
                                              "concurrently",
                                              "constraint",
                                              "create",
                                              "cross",
                                              "current_catalog",
                                              "current_date",
                                              "current_role",
                                              "current_schema",
                                              "current_time",
                                              "current_timestamp",
                                              "current_user",
                                              "default",
                                              "deferrable",
                                              "desc",
                                              "distinct",
                                              "do",
                                              "else",
                                              "end",
                                              "except",
                                              "false",
                                              "fetch",
                                              "for",
                                              "foreign",
                                              "freeze",
                                              "from",
                                              "full",
                                              "grant",
                                              "group",
                                              "having",
                                              "ilike",
                                              "in",
                                              "initially",
                                              "inner",
                                              "intersect",
                                              "into",
                                              "is",
                                              "isnull",
                                              "join",
                                              "lateral",
                                              "leading",
                                              "left",
                                              "like",
                                              "limit",
                                              "localtime",
                                              "localtimestamp",
                                              "natural",
                                              "not",
                                              "notnull",
                                              "null",
                                              "offset",
                                              "on",
                                              "only",
                                              "or",
                                              "order",
                                              "outer",
                                              "overlaps",
                                              "placing",
                                              "primary",
                                              "references",
                                              "returning",
                                              "right",
                                              "select",
                                              "session_user",
                                              "similar",
                                              "some",
                                              "symmetric",
                                              "system_user",
                                              "table",
                                              "tablesample",
                                              "then",
                                              "to",
                                              "trailing",
                                              "true",
                                              "union",
                                              "unique",
                                              "user",
                                              "using",
                                              "variadic",
                                              "verbose",
                                              "when",
                                              "where",
                                              "window",
                                              "with"});
  return words;
}

// MySQL's and MariaDB's reserved words (MySQL 8 adds some that MariaDB
// takes as names; quoting them there does no harm).
const QSet<QString>& mysqlReserved() {
  // The three lists differ, so one name can need quotes on one engine and not on another: "rank"
  // is in this list alone, "user" in the PostgreSQL list alone, and "index" here and in the SQLite
  // list, while "limit" is in all three.
  static const QSet<QString> words = wordSet({"accessible",
                                              "add",
                                              "all",
                                              "alter",
                                              "analyze",
                                              "and",
                                              "as",
                                              "asc",
                                              "asensitive",
                                              "before",
                                              "between",
                                              "bigint",
                                              "binary",
                                              "blob",
                                              "both",
                                              "by",
                                              "call",
                                              "cascade",
                                              "case",
                                              "change",
                                              "char",
                                              "character",
                                              "check",
                                              "collate",
                                              "column",
                                              "condition",
                                              "constraint",
                                              "continue",
                                              "convert",
                                              "create",
                                              "cross",
                                              "cube",
                                              "cume_dist",
                                              "current_date",
                                              "current_role",
                                              "current_time",
                                              "current_timestamp",
                                              "current_user",
                                              "cursor",
                                              "database",
                                              "databases",
                                              "day_hour",
                                              "day_microsecond",
                                              "day_minute",
                                              "day_second",
                                              "dec",
                                              "decimal",
                                              "declare",
                                              "default",
                                              "delayed",
                                              "delete",
                                              "delete_domain_id",
                                              "dense_rank",
                                              "desc",
                                              "describe",
                                              "deterministic",
                                              "distinct",
                                              "distinctrow",
                                              "div",
                                              "do_domain_ids",
                                              "double",
                                              "drop",
                                              "dual",
                                              "each",
                                              "else",
                                              "elseif",
                                              "empty",
                                              "enclosed",
                                              "escaped",
                                              "except",
                                              "exists",
                                              "exit",
                                              "explain",
                                              "false",
                                              "fetch",
                                              "first_value",
                                              "float",
                                              "float4",
                                              "float8",
                                              "for",
                                              "force",
                                              "foreign",
                                              "from",
                                              "fulltext",
                                              "function",
                                              "general",
                                              "generated",
                                              "get",
                                              "grant",
                                              "group",
                                              "grouping",
                                              "groups",
                                              "having",
                                              "high_priority",
                                              "hour_microsecond",
                                              "hour_minute",
                                              "hour_second",
                                              "if",
                                              "ignore",
                                              "ignore_domain_ids",
                                              "ignore_server_ids",
                                              "in",
                                              "index",
                                              "infile",
                                              "inner",
                                              "inout",
                                              "insensitive",
                                              "insert",
                                              "int",
                                              "int1",
                                              "int2",
                                              "int3",
                                              "int4",
                                              "int8",
                                              "integer",
                                              "intersect",
                                              "interval",
                                              "into",
                                              "io_after_gtids",
                                              "io_before_gtids",
                                              "is",
                                              "iterate",
                                              "join",
                                              "json_table",
                                              "key",
                                              "keys",
                                              "kill",
                                              "lag",
                                              "last_value",
                                              "lateral",
                                              "lead",
                                              "leading",
                                              "leave",
                                              "left",
                                              "like",
                                              "limit",
                                              "linear",
                                              "lines",
                                              "load",
                                              "localtime",
                                              "localtimestamp",
                                              "lock",
                                              "long",
                                              "longblob",
                                              "longtext",
                                              "loop",
                                              "low_priority",
                                              "master_bind",
                                              "master_demote_to_replica",
                                              "master_demote_to_slave",
                                              "master_heartbeat_period",
                                              "master_ssl_verify_server_cert",
                                              "match",
                                              "maxvalue",
                                              "mediumblob",
                                              "mediumint",
                                              "mediumtext",
                                              "middleint",
                                              "minute_microsecond",
                                              "minute_second",
                                              "mod",
                                              "modifies",
                                              "natural",
                                              "no_write_to_binlog",
                                              "not",
                                              "nth_value",
                                              "ntile",
                                              "null",
                                              "numeric",
                                              "of",
                                              "offset",
                                              "on",
                                              "optimize",
                                              "optimizer_costs",
                                              "option",
                                              "optionally",
                                              "or",
                                              "order",
                                              "out",
                                              "outer",
                                              "outfile",
                                              "over",
                                              "page_checksum",
                                              "parse_vcol_expr",
                                              "partition",
                                              "percent_rank",
                                              "portion",
                                              "position",
                                              "precision",
                                              "primary",
                                              "procedure",
                                              "purge",
                                              "range",
                                              "rank",
                                              "read",
                                              "read_write",
                                              "reads",
                                              "real",
                                              "recursive",
                                              "ref_system_id",
                                              "references",
                                              "regexp",
                                              "release",
                                              "rename",
                                              "repeat",
                                              "replace",
                                              "require",
                                              "resignal",
                                              "restrict",
                                              "return",
                                              "returning",
                                              "revoke",
                                              "right",
                                              "rlike",
                                              "row",
                                              "row_number",
                                              "rows",
                                              "schema",
                                              "schemas",
                                              "second_microsecond",
                                              "select",
                                              "sensitive",
                                              "separator",
                                              "set",
                                              "show",
                                              "signal",
                                              "slow",
                                              "smallint",
                                              "spatial",
                                              "specific",
                                              "sql",
                                              "sql_big_result",
                                              "sql_calc_found_rows",
                                              "sql_small_result",
                                              "sqlexception",
                                              "sqlstate",
                                              "sqlwarning",
                                              "ssl",
                                              "starting",
                                              "stats_auto_recalc",
                                              "stats_persistent",
                                              "stats_sample_pages",
                                              "stored",
                                              "straight_join",
                                              "system",
                                              "table",
                                              "terminated",
                                              "then",
                                              "tinyblob",
                                              "tinyint",
                                              "tinytext",
                                              "to",
                                              "trailing",
                                              "trigger",
                                              "true",
                                              "undo",
                                              "union",
                                              "unique",
                                              "unlock",
                                              "unsigned",
                                              "update",
                                              "usage",
                                              "use",
                                              "using",
                                              "utc_date",
                                              "utc_time",
                                              "utc_timestamp",
                                              "values",
                                              "varbinary",
                                              "varchar",
                                              "varcharacter",
                                              "varying",
                                              "virtual",
                                              "when",
                                              "where",
                                              "while",
                                              "window",
                                              "with",
                                              "write",
                                              "xor",
                                              "year_month",
                                              "zerofill"});
  return words;
}

// SQLite's keywords that its parser does not take as a name where a table
// or column name stands (it takes the others, "key" or "action", as names).
const QSet<QString>& sqliteReserved() {
  // This list also serves every engine code that isReservedWord does not name, so a change here
  // reaches further than SQLite's own code 5.
  static const QSet<QString> words = wordSet({"add",
                                              "all",
                                              "alter",
                                              "and",
                                              "as",
                                              "autoincrement",
                                              "between",
                                              "case",
                                              "cast",
                                              "check",
                                              "collate",
                                              "commit",
                                              "constraint",
                                              "create",
                                              "current_date",
                                              "current_time",
                                              "current_timestamp",
                                              "default",
                                              "deferrable",
                                              "delete",
                                              "distinct",
                                              "drop",
                                              "else",
                                              "escape",
                                              "except",
                                              "exists",
                                              "foreign",
                                              "from",
                                              "group",
                                              "having",
                                              "if",
                                              "in",
                                              "index",
                                              "insert",
                                              "intersect",
                                              "into",
                                              "is",
                                              "isnull",
                                              "join",
                                              "limit",
                                              "not",
                                              "nothing",
                                              "notnull",
                                              "null",
                                              "on",
                                              "or",
                                              "order",
                                              "primary",
                                              "raise",
                                              "references",
                                              "returning",
                                              "select",
                                              "set",
                                              "table",
                                              "then",
                                              "to",
                                              "transaction",
                                              "union",
                                              "unique",
                                              "update",
                                              "using",
                                              "values",
                                              "when",
                                              "where"});
  return words;
}

}  // namespace

// Tells quoteIdentifier that a name made of plain characters still needs quotes. The answer
// depends on the engine, so the code passed must be that of the connection the statement is
// written for.
bool isReservedWord(int engine, const QString& word) {
  // The sets hold lower-case words and keywords ignore case in SQL, so "Order", "ORDER" and
  // "order" must all give the same answer.
  const QString folded = word.toLower();
  switch (engine) {
    case 6: return postgresReserved().contains(folded);
    case 2: return mysqlReserved().contains(folded);
    // Any code other than 6 and 2 is treated as SQLite. fitsEngine and nameTooLongMessage fall
    // back in the same manner.
    default: return sqliteReserved().contains(folded);
  }
}

// Rejects names whose text would be hard to see or to tell apart: outer white space, control
// characters, invisible format characters and line breaks. Spaces inside are accepted, so "first
// name" passes while " name" and a name holding a tab do not. It says nothing about quoting,
// keywords or length; those belong to quoteIdentifier and fitsEngine.
bool hasPlainCharacters(const QString& name) {
  // The empty text passes, so a caller that requires a name must test for emptiness itself. The
  // return also has to come first, because front() and back() below need at least one character.
  if (name.isEmpty()) return true;
  // isValidUtf16 finds a surrogate without its partner, which has no proper UTF-8 form and would
  // not reach a database unchanged.
  if (name.front().isSpace() || name.back().isSpace() || !name.isValidUtf16()) return false;
  for (QChar c : name) {
    const QChar::Category category = c.category();
    // The category tests reach beyond ASCII: Other_Control adds U+0080 to U+009F, Other_Format
    // covers signs without a visible shape such as the zero-width space U+200B, and the two
    // separators are U+2028 and U+2029. The loop sees UTF-16 units, so a character outside the
    // basic plane appears as two surrogates, which belong to none of these categories.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || category == QChar::Other_Control ||
        category == QChar::Other_Format || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
      return false;
  }
  return true;
}

// Each engine measures a name in its own unit, which is why there are three different counts and
// not one limit. Only the length is judged, and an empty name has none to exceed on the two
// servers. When the answer is false, nameTooLongMessage gives the matching text.
bool fitsEngine(int engine, const QString& name) {
  switch (engine) {
    // PostgreSQL counts bytes and would cut a longer name short, so that it could end up meaning
    // another object. The count is taken in UTF-8: 63 ASCII letters fit, but 32 times "é" makes 64
    // bytes and does not.
    case 6: return name.toUtf8().size() <= 63;
    // toUcs4 gives one element for each code point. A name of 64 emoji is 128 units long in a
    // QString and still fits, whereas size() alone would turn it down.
    case 2: return name.toUcs4().size() <= 64;  // characters, not UTF-16 units
    // Here the length is in UTF-16 units, so a character outside the basic plane counts twice
    // against kMaxNameLength.
    default: return name.size() <= kMaxNameLength;
  }
}

// Picks the text by the same engine codes as fitsEngine, and the two switches have to stay in
// step, or the user is told the limit of another engine. It does not test the length itself; call
// it once fitsEngine has answered false.
QString nameTooLongMessage(int engine, const QString& name) {
  // Double quotes for every engine, because this is for reading and not for SQL: quotes within the
  // name are not doubled. Use quoteIdentifier for a name that goes into a statement.
  const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
  switch (engine) {
    case 6: return QRXSchemaTexts::with(QRXSchemaTexts::kNameTooLongPostgreSQL(), quoted);
    case 2: return QRXSchemaTexts::with(QRXSchemaTexts::kNameTooLongMySQL(), quoted);
    default: return QRXSchemaTexts::with(QRXSchemaTexts::kNameTooLong(), quoted);
  }
}

// Returns a name in the form in which it can stand in a statement for the given engine, with
// quotes only where they are needed. On PostgreSQL "client" stays bare, while "Client" is quoted
// for its capital and "order" as a keyword; on MySQL "Client" stays bare too. Pass the raw name:
// one that already carries quotes would have them doubled and wrapped again. It takes a single
// name, so a schema and its table are quoted separately.
QString quoteIdentifier(int engine, const QString& name) {
  // PostgreSQL folds unquoted names to lower case, so a name with capitals
  // is written quoted there.
  if (isPlainIdentifier(name, engine == 6) && !isReservedWord(engine, name)) return name;
  // MySQL in its default mode reads double quotes as a string, so names take the backtick there.
  // The double quote is the standard form that PostgreSQL and SQLite read as a name.
  const QChar q = engine == 2 ? QLatin1Char('`') : QLatin1Char('"');
  QString body = name;
  // A quote inside the name is written twice, otherwise it would end the name early. With the
  // double quote, a"b becomes "a""b", and unquoteIdentifier turns that back into a"b. This has to
  // happen before the outer quotes are added, or they would be doubled as well.
  body.replace(q, QString(q) + q);
  return q + body + q;
}

// The reverse of quoteIdentifier for both of its quote characters. A text that is not one complete
// quoted name comes back unchanged, so bare names can be passed without a test beforehand. The
// result alone does not tell whether quotes were removed. Square brackets are not treated as
// quotes here.
QString unquoteIdentifier(const QString& text) {
  // Fewer than two characters cannot hold an opening and a closing quote. This also keeps front()
  // and back() away from an empty text, and stops a lone quote from serving as both ends.
  if (text.size() < 2) return text;
  const QChar q = text.front();
  if ((q != QLatin1Char('"') && q != QLatin1Char('`')) || text.back() != q) return text;
  QString name;
  name.reserve(text.size() - 2);
  // Walks the characters strictly between the outer quotes. For "" the range is empty and the
  // result is the empty name.
  for (qsizetype i = 1; i < text.size() - 1; ++i) {
    if (text.at(i) == q) {
      // Inside the quotes a quote stands only doubled; a single one means
      // the text is not one quoted name ("a"."b", "a" "b").
      if (i + 1 >= text.size() - 1 || text.at(i + 1) != q) return text;
      // Steps onto the second quote of the pair, so that the append below adds it once. In "a""b"
      // the pair stands at 2 and 3: position 2 is recognised, 3 is appended, and the result is
      // a"b. A quote directly before the closing one has no partner inside the range, so "a"" is
      // returned as it came.
      ++i;
    }
    name += text.at(i);
  }
  return name;
}

// A quick test for the presence of either quote character at any position. It does not check that
// the quotes pair up or enclose a name; unquoteIdentifier does that.
bool holdsQuotedName(const QString& text) { return text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('`')); }

QStringList splitOutsideQuotedNames(const QString& text, QChar separator) {
  QStringList parts;
  QString part;
  // The quote character that is open at this point, or the null QChar outside quotes. Keeping the
  // character and not just a flag lets a backtick stand inside double quotes, and the other way
  // round, without ending the name.
  QChar quote;
  // A doubled quote inside a name closes and reopens it: it cuts nothing.
  for (const QChar c : text) {
    // Tested before the quote handling and only outside quotes. The separator itself is dropped,
    // and two in a row give an empty part between them.
    if (quote.isNull() && c == separator) {
      parts << part;
      part.clear();
      continue;
    }
    if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('`')))
      quote = c;
    else if (c == quote)
      quote = QChar();
    // Quotes are added to the part like any other character, because unquoteIdentifier needs them
    // to recognise the name.
    part += c;
  }
  // The last part has no separator after it and is added here, even when it is empty. The list
  // therefore has at least one element: an empty text gives one empty part, and "a," split at the
  // comma gives "a" and an empty part. After an unclosed quote the whole remainder ends up in this
  // part.
  parts << part;
  return parts;
}

// Wraps a text as an SQL string, with each apostrophe written twice so that it does not end the
// string: it's becomes 'it''s'. This is for values; names go through quoteIdentifier. The result
// brings its own apostrophes, so the surrounding statement must not add any.
QString sqlLiteral(const QString& text) {
  QString body = text;
  body.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + body + QLatin1Char('\'');
}

// Runs a catalogue query with bound values. Every QString among them is held to the rules for
// names, so this is not a general query helper: on PostgreSQL a string of 64 ASCII letters gives
// nullptr before anything is prepared. Values of other types are not examined. A refused value and
// a failed preparation both come back as nullptr, so callers must test the result before using it.
RecordSetPtr selectBound(QRXDatabase& db, const QString& sql, const QVariantList& values) {
  for (const QVariant& value : values)
    if (value.typeId() == QMetaType::QString &&
        (!hasPlainCharacters(value.toString()) || !fitsEngine(db.Engine(), value.toString())))
      return nullptr;
  // SQLite's schema statements are fixed texts asked once per table: each is
  // compiled once per connection (a schema reload forgets them). The server
  // engines read their catalogues a few statements per load.
  PreparedStatementPtr statement = db.Engine() == 5 ? db.PrepareKept(sql) : db.Prepare(sql);
  if (!statement) return nullptr;
  // A statement kept from an earlier call may still carry that call's values, so they are cleared
  // before the new ones are bound.
  statement->ClearBindings();
  statement->BindAll(values);
  return statement->SQLSelect();
}

// Reads one number from a query that takes no bound values. The fallback stands for a missing
// record set as well as for one without rows, so a caller that has to tell the two apart needs
// another way. Once there is a row, its field value is returned as it reads, and the fallback no
// longer plays a part.
qint64 selectInteger(QRXDatabase& db, const QString& sql, qint64 fallback) {
  RecordSetPtr rs = db.SQLSelect(sql, false);
  if (!rs || rs->RecordCount() <= 0) return fallback;
  rs->MoveFirst();
  return rs->IdxField(1).IntegerValue();
}

// Cuts a CREATE TABLE text into its column definitions. "CREATE TABLE t (id INTEGER, price
// DECIMAL(10,2), UNIQUE(id))" gives id with "id INTEGER" and price with "price DECIMAL(10,2)"; the
// constraint ends the scan. Keys are case-folded names without quotes, so look them up with
// toCaseFolded(). Each value is the whole trimmed definition, name included, in the form
// hasAutoIncrement takes.
QHash<QString, QString> sqliteColumnDefinitions(const QString& createText) {
  QHash<QString, QString> definitions;
  const qsizetype open = createText.indexOf(QLatin1Char('('));
  // Without a parenthesis there is no column list, as in CREATE TABLE ... AS SELECT without one or
  // an empty text. The result is then an empty map, not an error.
  if (open < 0) return definitions;
  // The scan starts on the opening parenthesis itself, which raises the depth to 1. Depth 1 thus
  // means directly inside the column list, and anything deeper belongs to a type, a default or a
  // check.
  int depth = 0;
  qsizetype start = open + 1;
  for (qsizetype i = open; i < createText.size(); ++i) {
    const QChar c = createText.at(i);
    // Jumps from the opening quote to its closer, and the loop's own increment then moves past it.
    // A doubled quote reads as two quoted stretches side by side: 'it''s' is skipped as 'it' and
    // then 's', which comes to the same. If the closer is missing, the scan stops and the
    // definitions found so far are kept.
    if (isQuote(c)) {
      const qsizetype close = createText.indexOf(closerOf(c), i + 1);
      if (close < 0) break;
      i = close;
      continue;
    }
    if (c == QLatin1Char('(')) {
      ++depth;
      continue;
    }
    // The order of the two tests matters: the depth goes down only when the character is a closing
    // parenthesis. In DECIMAL(10,2) it goes from 2 back to 1 and end stays false; the parenthesis
    // that closes the column list brings it to 0.
    const bool end = c == QLatin1Char(')') && --depth == 0;
    // A definition ends at a comma of the outer level or at the end of the list. The comma in
    // DECIMAL(10,2) is met at depth 2 and cuts nothing.
    if (end || (c == QLatin1Char(',') && depth == 1)) {
      const QString item = createText.mid(start, i - start).trimmed();
      if (isTableConstraint(item)) break;  // the column definitions come first
      const QString name = leadingName(item);
      // SQLite compares column names without regard to case, hence the folded key. The first
      // definition under a name is kept and a later one does not replace it.
      if (!name.isEmpty() && !definitions.contains(name.toCaseFolded())) definitions.insert(name.toCaseFolded(), item);
      start = i + 1;
      // Whatever follows the closing parenthesis, such as WITHOUT ROWID, is not part of a column
      // and is left unread.
      if (end) break;
    }
  }
  return definitions;
}

// Expects one definition as sqliteColumnDefinitions returns it. The text is reduced to upper-case
// words separated by spaces, and AUTOINCREMENT must then be one of them. An unquoted column name
// stays among the words, but it cannot be that keyword, which SQLite does not accept as a bare
// name.
bool hasAutoIncrement(const QString& columnDefinition) {
  // Skip the name and any quoted text so that a default such as
  // 'autoincrement' does not count.
  QString words;
  for (qsizetype i = 0; i < columnDefinition.size(); ++i) {
    const QChar c = columnDefinition.at(i);
    if (isQuote(c)) {
      const qsizetype close = columnDefinition.indexOf(closerOf(c), i + 1);
      // With no closing quote the rest cannot be told from quoted text, so only the words
      // collected up to here are examined.
      if (close < 0) break;
      i = close;
      // A space takes the place of the quoted stretch, so that the words on either side of it do
      // not run together into one.
      words += QLatin1Char(' ');
      continue;
    }
    // Any character other than a letter, a digit or an underscore separates words, so line breaks,
    // tabs and parentheses work like spaces. The underscore has to stay part of the word, or
    // "my_autoincrement" would fall apart and yield the keyword.
    words += c.isLetterOrNumber() || c == QLatin1Char('_') ? c.toUpper() : QLatin1Char(' ');
  }
  // Compares whole words and not parts of the text: "id INTEGER PRIMARY KEY AUTOINCREMENT" gives
  // five words, the last of which matches, while a longer word that merely contains the keyword
  // does not.
  return words.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QLatin1String("AUTOINCREMENT"));
}

}  // namespace qrxschema
