// The condition a quick search field (CCQRXSearchField) adds to its record
// list's WHERE clause: the field's text, as one phrase, any of its words or
// all of its words, must appear, ignoring case, in at least one of the
// searched columns; a word written "-word" must appear in none of them.
//
// Each column gives one piece " upper(column) like upper('%text%') or"
// (" not like … and" for an excluded word); a group of pieces per word is
// put in parentheses and the groups are joined by " and (" (all words) or
// " or (" (any word). The list's find template leads the condition when a
// find is active; a template waiting for its value ("§§", "§i§", "§d§",
// "§dt§") is dropped while none is, and the list fills it afterwards
// (ListQueries).
//
// Trust: the searched columns and the holder's own condition are the
// program's SQL, set in the layout or by the window, and are written as
// they stand. The typed text is outside input: it reaches the SQL only
// inside the quoted LIKE literals, made safe for the list's engine
// (SQLFriendlyLikeString: quotes doubled, NUL dropped, a backslash matching
// a backslash). A "%" or "_" typed by the user stays a LIKE wildcard, on
// purpose: it lets the user search with patterns.
#pragma once

#include <QString>
#include <functional>

namespace QuickSearchClause {

// How the text is searched (CCQRXSearchField::searchMode).
enum SearchMode : qint64 {
  WholeText = 0,  // the whole text as one phrase
  AnyWord = 1,    // any of its words
  AllWords = 2,   // all of its words
};

// What one composition is made of.
struct Search {
  QString whereTemplate;  // the list's mWhereClause, possibly holding "§§"
  QString parameters;     // the list's mWhereParameters: the active find's value
  QString text;           // the field's text
  QString columns;        // searchColumns: expressions separated by commas
  qint64 mode = WholeText;
  int engine = 0;  // the list's QRXDatabaseModule::DatabaseEngine
};

// The holder's DoComposeSQLSearch; an unset one answers "".
using HolderCondition = std::function<QString()>;

// The condition, "" for none. Without columns only the holder can give
// one; an empty text gives none (the holder is not asked); a holder's
// non-empty answer replaces the composition. Blanks (character 32) cut the
// words; an unknown mode gives none.
QString ComposeSQLSearch(const Search& search, const HolderCondition& holder = {});

// The searched columns with "|" for every comma that separates two of them
// (a comma inside an expression's parentheses stays).
QString ReplaceSearchColumnsCommasWithPipes(const QString& columns);

}  // namespace QuickSearchClause
