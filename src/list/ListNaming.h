// The naming rules of a record list's configuration: the list's table text
// ("Playlist", "Playlist tPL", "Playlist as tPL") gives a real table name
// and an alias; a field reference ("tPL.Name", or "Playlist.PlaylistId
// tPL.PlaylistId" with the alias form as second word) gives a real form and
// an alias form; and the father, son and row-tag fields of an included list
// give its link kind.
//
// They are plain functions of the configured texts so that they can be
// asked (and tested) without a list; CCQRXList answers its accessors with
// them. None of them fails: a missing word or table part is the empty text,
// and names compare without regard to letter case.
//
// The texts are SQL, so a name that SQL must quote is written quoted
// ("Order Details" od, "Order Details"."Unit Price"): a quoted name is one
// word, and its blanks and points split nothing. modelName gives the name
// the schema model knows such a word by.
#pragma once

#include <QString>

namespace ListNaming {

// Word n (from 1) of the text split at single blanks outside quoted names;
// two blanks in a row make an empty word.
QString word(const QString& text, qint64 n);

// The table and field parts of a reference table.field (or [table]field),
// split at points outside quoted names; the field ends at a second point.
// Empty when the reference has no such part.
QString tablePart(const QString& reference);
QString fieldPart(const QString& reference);

// The schema model's name of a table or column written as SQL writes it:
// a quoted name without its quotes, any other text as it is.
QString modelName(const QString& sqlName);

// The alias: word 2, or word 3 after "as"; word 1 when that is empty.
QString aliasTableName(const QString& tableText);
// Word 1 with an alias table part replaced (see forceRealTable). Word 1 of a
// table text is normally a plain table name and comes back unchanged.
QString realTableName(const QString& tableText);

// A reference table.field whose table part is the list's alias gets the
// real table name instead; another table part is kept (the text is
// rewritten as table "." field, the field being the text up to a second
// point); a text without both parts comes back unchanged.
QString forceRealTable(const QString& tableText, const QString& reference);

// The two forms of a configured field text: forceRealTable of word 1, and
// word 2 when it is not empty, else word 1.
QString realFieldName(const QString& tableText, const QString& configured);
QString aliasFieldName(const QString& configured);

// The configuration an included list's link kind is read from.
struct LinkTexts {
  QString tableText;  // mTableName
  QString father;     // mFatherFieldName
  QString son;        // mSonFieldName
  QString rowTag;     // mSonRowtagTableAndField
};

// A list is included when it has a father field.
bool isIncluded(const LinkTexts& texts);
// The listed rows carry the father's key themselves (an artist's albums).
bool isLinked1N(const LinkTexts& texts);
// The listed rows are link rows pointing at another table (a playlist's
// tracks listed from PlaylistTrack).
bool isLinkedNN(const LinkTexts& texts);
// The rows are the list's own records while the father's key sits in
// another table.
bool isLinkedN1N1(const LinkTexts& texts);

}  // namespace ListNaming
