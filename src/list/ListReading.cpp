// What the current user may read through a record list (see ListReading.h).
#include "list/ListReading.h"

#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "list/ListNaming.h"
#include "list/ListQueries.h"
#include "records/Rights.h"

namespace {

using ListQueries::SqlPiece;

// Marks "no such position" for the two searches over pieces below and for a piece in scopeOf where
// no chain begins. Being the largest size_t, it must be tested for before it is used as an index.
constexpr size_t kNone = size_t(-1);

// Alias names are stored and looked up in this form, the model's name in lower case, so that "TPL"
// and "tPL" meet.
QString folded(const QString& name) { return ListNaming::modelName(name).toLower(); }

// Testing the first character is enough, since a blank comes as a piece of its own.
bool isBlank(const SqlPiece& p) { return !p.name && !p.text.isEmpty() && p.text.at(0).isSpace(); }

// A quoted name keeps its quotes in the piece's text, so a column called "as" in double quotes
// does not match the keyword.
bool isWord(const SqlPiece& p, QLatin1String word) { return p.name && p.text.compare(word, Qt::CaseInsensitive) == 0; }

// Words that may follow a table in a FROM or a join and begin the next
// part of the statement rather than name an alias.
bool beginsClause(const SqlPiece& p) {
  // Without this list, "from Artist where …" would declare "where" as an alias of Artist.
  static const QStringList words{
      QStringLiteral("on"),        QStringLiteral("using"),        QStringLiteral("where"),   QStringLiteral("join"),
      QStringLiteral("left"),      QStringLiteral("right"),        QStringLiteral("inner"),   QStringLiteral("outer"),
      QStringLiteral("full"),      QStringLiteral("cross"),        QStringLiteral("natural"), QStringLiteral("group"),
      QStringLiteral("order"),     QStringLiteral("limit"),        QStringLiteral("offset"),  QStringLiteral("union"),
      QStringLiteral("having"),    QStringLiteral("and"),          QStringLiteral("or"),      QStringLiteral("except"),
      QStringLiteral("intersect"), QStringLiteral("window"),       QStringLiteral("fetch"),   QStringLiteral("for"),
      QStringLiteral("lateral"),   QStringLiteral("straight_join")};
  return p.name && words.contains(p.text, Qt::CaseInsensitive);
}

size_t nextSolid(const std::vector<SqlPiece>& pieces, size_t from) {
  for (size_t i = from; i < pieces.size(); ++i)
    if (!isBlank(pieces[i])) return i;
  return kNone;
}

size_t previousSolid(const std::vector<SqlPiece>& pieces, size_t before) {
  // The index is tested before it is decremented, so the unsigned count stops at 0 instead of
  // wrapping, and the piece at "before" itself is not looked at.
  for (size_t i = before; i-- > 0;)
    if (!isBlank(pieces[i])) return i;
  return kNone;
}

// Names joined by points ("name", "Artist.Name", "tPL.*"), as the model
// knows them ("*" for a star).
struct Chain {
  // Both ends are indexes into the pieces the chain was read from, and last is inclusive;
  // condition() replaces exactly this range.
  size_t first = 0;
  size_t last = 0;
  QStringList names;
  bool call = false;      // a function's name: "(" follows
  bool afterAs = false;   // an alias or a type: "as" comes before
  bool declares = false;  // an alias declared after a table
  QString table;          // the model's table the chain names whole
};

// One pass that joins name, point, name into a chain: "Artist.Name" gives first 0, last 2 and the
// names Artist and Name. Keywords such as "select" become chains too; they drop out later when the
// model knows no table or field of that name.
std::vector<Chain> chainsOf(const std::vector<SqlPiece>& pieces) {
  std::vector<Chain> chains;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].name) continue;
    Chain chain;
    chain.first = i;
    chain.names << ListNaming::modelName(pieces[i].text);
    size_t last = i;
    while (last + 2 < pieces.size() && pieces[last + 1].text == QLatin1String(".") &&
           (pieces[last + 2].name || pieces[last + 2].text == QLatin1String("*"))) {
      last += 2;
      chain.names << (pieces[last].name ? ListNaming::modelName(pieces[last].text) : QStringLiteral("*"));
    }
    chain.last = last;
    // Blanks are skipped on both sides, so "count (x)" is still a call, and "integer" in "cast(x
    // as integer)" is still seen to follow "as".
    const size_t next = nextSolid(pieces, last + 1);
    chain.call = next != kNone && pieces[next].text == QLatin1String("(");
    const size_t before = previousSolid(pieces, i);
    chain.afterAs = before != kNone && isWord(pieces[before], QLatin1String("as"));
    chains.push_back(std::move(chain));
    // Continues behind the chain; otherwise "Name" of "Artist.Name" would be read a second time as
    // a bare name.
    i = last;
  }
  return chains;
}

}  // namespace

// The names of one text: its chains (aliases declared and tables named
// whole marked) and the aliases it declares.
struct ListReading::Scope {
  std::vector<SqlPiece> pieces;
  std::vector<Chain> chains;
  // Runs parallel to aliasTables: the alias at one position stands for the table at the same
  // position, so both must grow together.
  QStringList aliasNames;   // folded
  QStringList aliasTables;  // the model's names
  QStringList tables;       // named whole, the model's names
};

// A field a text reads: a column of a table, or the whole table ("*") for
// a table it names whole.
struct ListReading::Read {
  // Index into the scope's chains, by which condition() gets back from a refused field to the
  // pieces that wrote it.
  size_t chain = 0;
  QString table;
  QString field;
};

ListReading::ListReading(QRXDatabase* model, Texts texts, CanRead canRead)
    : mModel(model), mTexts(std::move(texts)), mCanRead(std::move(canRead)) {
  // A table the model does not know keeps its name as written. The order from here on matters: the
  // list's own alias must be recorded before the join is scanned, and the join's aliases and
  // tables before a column is judged, because scopeOf and readsOf look names up in these members.
  const QString real = ListNaming::modelName(ListNaming::realTableName(mTexts.tableText));
  const std::shared_ptr<QRXTable> table = mModel ? mModel->GetTable(real) : nullptr;
  mTable = table ? table->TableName : real;
  mAliasNames << folded(ListNaming::aliasTableName(mTexts.tableText));
  mAliasTables << mTable;
  const Scope join = scopeOf(mTexts.joinClause);
  mAliasNames << join.aliasNames;
  mAliasTables << join.aliasTables;
  mJoinedTables = join.tables;

  QStringList selected;
  for (const QString& column : ListQueries::columnExpressions(mTexts.columnFields)) {
    const bool readable = columnReadableText(column);
    mReadable.push_back(readable);
    const QString alias = ListQueries::outputColumn(column).alias;
    // An output alias is usually no field of the model, so readable() would let a sort on it pass;
    // sortItems checks this list instead.
    if (!readable && !alias.isEmpty()) mUnreadableAliases << folded(alias);
    // A refused column keeps its place, so column numbers still match. With Title refused,
    // "Name,Title as t" becomes "Name,NULL as t".
    selected << (readable ? column : nullColumn(alias));
  }
  mSelectedColumns = readsEverything() ? mTexts.columnFields : selected.join(u',');
}

std::shared_ptr<const ListReading> ListReading::prepare(const QRXDatabasePtr& database, const Texts& texts) {
  // Left unset when there is no database or the reader refuses nothing; readsEverything() rests on
  // that. Otherwise the lambda holds its own copy of the reader, which outlives this function. The
  // database itself is kept only as a plain pointer in mModel.
  CanRead canRead;
  if (database != nullptr) {
    const QRXDatabaseModule::QRXFieldReader reader(*database);
    if (!reader.readsEverything())
      canRead = [reader](const QString& table, const QString& field) { return reader.canRead(table, field); };
  }
  return std::make_shared<const ListReading>(database.get(), texts, std::move(canRead));
}

bool ListReading::preparedFor(const QRXDatabase* database, const Texts& texts) const {
  // The texts are compared exactly, so even an added blank calls for a new reading.
  return database == mModel && texts.columnFields == mTexts.columnFields && texts.tableText == mTexts.tableText &&
         texts.joinClause == mTexts.joinClause;
}

// ------------------------------------------------------------ names

QString ListReading::qualifiedTable(const QString& name, const Scope& scope) const {
  const QString key = name.toLower();
  // The text's own aliases come before those of the list and its join, as an inner query's alias
  // hides an outer one; a table's real name is tried last. An empty result means the name stands
  // for no known table.
  if (const qsizetype at = scope.aliasNames.indexOf(key); at >= 0) return scope.aliasTables.at(at);
  if (const qsizetype at = mAliasNames.indexOf(key); at >= 0) return mAliasTables.at(at);
  const std::shared_ptr<QRXTable> table = mModel ? mModel->GetTable(name) : nullptr;
  return table ? table->TableName : QString();
}

// Walks the chains in text order and marks each that names a table whole, then looks at what
// follows it for an alias. In "from Artist a where a.Name = 'x'", Artist is the table, "a" is
// marked as declared and recorded for Artist, and "a.Name" is left for readsOf to resolve.
ListReading::Scope ListReading::scopeOf(const QString& text) const {
  Scope scope;
  scope.pieces = ListQueries::sqlPieces(text);
  scope.chains = chainsOf(scope.pieces);
  // For each piece, the chain that starts there, so that the piece after a table can be turned
  // into its chain directly.
  std::vector<size_t> chainAt(scope.pieces.size(), kNone);
  for (size_t i = 0; i < scope.chains.size(); ++i) chainAt[scope.chains[i].first] = i;
  for (Chain& chain : scope.chains) {
    // The alias lies further on than its table, so its declares mark is already set when the loop
    // reaches it and it is not taken for a table.
    if (chain.call || chain.declares || chain.afterAs || chain.names.size() > 2) continue;
    // A table named whole: "artist", or "public.artist" whose qualifier
    // names no table.
    if (chain.names.size() == 2 && !qualifiedTable(chain.names.first(), scope).isEmpty()) continue;
    const std::shared_ptr<QRXTable> table = mModel ? mModel->GetTable(chain.names.last()) : nullptr;
    if (table == nullptr) continue;
    chain.table = table->TableName;
    scope.tables << table->TableName;
    // "table alias" or "table as alias" declares the alias.
    size_t next = nextSolid(scope.pieces, chain.last + 1);
    if (next != kNone && isWord(scope.pieces[next], QLatin1String("as"))) next = nextSolid(scope.pieces, next + 1);
    // The table has no alias when the text ends, when a comma, parenthesis or literal follows, or
    // when the next word opens another clause.
    if (next == kNone || chainAt[next] == kNone || beginsClause(scope.pieces[next])) continue;
    Chain& alias = scope.chains[chainAt[next]];
    if (alias.names.size() != 1 || alias.call) continue;
    alias.declares = true;
    scope.aliasNames << alias.names.first().toLower();
    scope.aliasTables << table->TableName;
  }
  return scope;
}

// Turns the marked chains into table and field pairs for the read test. One chain can yield
// several pairs, and the callers treat it as unreadable as soon as one of them is refused.
std::vector<ListReading::Read> ListReading::readsOf(const Scope& scope) const {
  std::vector<Read> reads;
  QStringList inScope{mTable};
  inScope << mJoinedTables << scope.tables;
  for (size_t i = 0; i < scope.chains.size(); ++i) {
    const Chain& chain = scope.chains[i];
    if (chain.declares || chain.call || chain.afterAs) continue;
    if (!chain.table.isEmpty()) {
      reads.push_back({i, chain.table, QStringLiteral("*")});
      continue;
    }
    if (chain.names.size() >= 2) {
      // The qualifier is the last name but one, so a schema in front does no harm:
      // "public.artist.name" is looked up as artist.
      const QString table = qualifiedTable(chain.names.at(chain.names.size() - 2), scope);
      if (!table.isEmpty()) reads.push_back({i, table, chain.names.last()});
      continue;
    }
    const QString& name = chain.names.first();
    // A bare name is not resolved to one table: if both Track and Artist have a Name, both fields
    // must be readable.
    for (const QString& table : inScope)
      if (mModel && mModel->GetField(table, name)) reads.push_back({i, table, name});
  }
  return reads;
}

bool ListReading::canReadField(const QString& table, const QString& field) const {
  return !mCanRead || mCanRead(table, field);
}

bool ListReading::readable(const QString& expression) const {
  if (readsEverything()) return true;
  // A text that names no field, such as "1+1", yields no reads and is readable.
  for (const Read& read : readsOf(scopeOf(expression)))
    if (!canReadField(read.table, read.field)) return false;
  return true;
}

// ------------------------------------------------------------ columns

QString ListReading::nullColumn(const QString& alias) {
  return alias.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("NULL as ") + alias;
}

bool ListReading::columnReadableText(const QString& column) const {
  // A star standing alone is not a name, so chainsOf finds nothing in it and readable() would let
  // it pass; it is tested here as the whole table.
  if (column.trimmed() == QLatin1String("*")) return canReadField(mTable, QStringLiteral("*"));
  return readable(ListQueries::outputColumn(column).expression);
}

bool ListReading::columnReadable(qint64 column) const {
  // The range tests must come first, as they keep the index into mReadable valid.
  return column < 0 || column >= qint64(mReadable.size()) || mReadable[size_t(column)];
}

QString ListReading::selectedColumnsOf(const QString& columns) const {
  if (readsEverything()) return columns;
  // The list's own columns were already worked out in the constructor; only other column lists are
  // split and judged again.
  if (columns == mTexts.columnFields) return mSelectedColumns;
  QStringList selected;
  for (const QString& column : ListQueries::columnExpressions(columns))
    selected << (columnReadableText(column) ? column : nullColumn(ListQueries::outputColumn(column).alias));
  return selected.join(u',');
}

QString ListReading::searchableColumns(const QString& columns) const {
  if (readsEverything() || columns.isEmpty()) return columns;
  // Refused columns are dropped here, not replaced, so positions in the result need not match
  // those in the given text.
  QStringList kept;
  for (const QString& column : ListQueries::columnExpressions(columns))
    if (columnReadableText(column)) kept << column;
  return kept.isEmpty() ? QStringLiteral("NULL") : kept.join(u',');
}

// ------------------------------------------------------------ searches and sorts

QString ListReading::condition(const QString& condition) const {
  if (readsEverything() || condition.isEmpty()) return condition;
  const Scope scope = scopeOf(condition);
  std::vector<bool> unreadable(scope.chains.size(), false);
  // Chains naming a table whole are passed over: NULL in place of a table after FROM would not be
  // valid SQL.
  for (const Read& read : readsOf(scope))
    if (scope.chains[read.chain].table.isEmpty() && !canReadField(read.table, read.field))
      unreadable[read.chain] = true;
  QString out;
  // The first piece not yet written out. Chains are in text order and do not overlap, so it only
  // moves forward, and pieces outside the replaced chains are copied unchanged, blanks and
  // literals included.
  size_t next = 0;
  for (size_t i = 0; i < scope.chains.size(); ++i) {
    if (!unreadable[i]) continue;
    const Chain& chain = scope.chains[i];
    for (; next < chain.first; ++next) out += scope.pieces[next].text;
    out += QStringLiteral("NULL");
    next = chain.last + 1;
  }
  for (; next < scope.pieces.size(); ++next) out += scope.pieces[next].text;
  return out;
}

// Works on whole items, so an expression goes with the refused name inside it. With t the alias of
// a refused column, "t desc,Name" becomes "Name"; the result is empty when no item is left.
QString ListReading::sortItems(const QString& sortClause) const {
  if (readsEverything() || sortClause.isEmpty()) return sortClause;
  QStringList kept;
  for (const QString& item : ListQueries::topLevelItems(sortClause)) {
    bool namesHiddenColumn = false;
    for (const Chain& chain : chainsOf(ListQueries::sqlPieces(item)))
      if (chain.names.size() == 1 && !chain.call && mUnreadableAliases.contains(chain.names.first().toLower()))
        namesHiddenColumn = true;
    if (!namesHiddenColumn && readable(item)) kept << item;
  }
  return kept.join(u',');
}
