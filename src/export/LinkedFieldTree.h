// The rules of a tree of fields: the fields of a start table on the first
// level and, beneath a field that points to another table, the fields of
// that table, one level deeper, as deep as the rows are opened. The field
// chooser (QRXChooseFieldDialog) shows it with check boxes and mirrors it
// in its list; a tree of fields without check boxes uses it as well and
// simply never checks a row.
//
// The tree is a flat list of rows in the order they are shown, each with
// its depth: the rows beneath a row are the rows that follow it deeper
// than it. A row stands for one field, named by its entry, "[" + the
// field's table + "]" + its column. First-level rows show the bare column
// name, deeper rows their entry. Rows exist only once their folder is
// opened, so nothing walks the link graph beyond what is shown.
//
// Beside the rows the tree keeps three lists of entries, each holding an
// entry at most once (compared without regard to case): the checked fields,
// the folder rows that were shown and the folder rows that are open. They
// are what a model file stores, and they outlive the rows: closing a folder
// removes its rows but keeps their entries.
//
// Links. Every link of the schema model is held by both of its fields, the
// declared one and its reverse; a field's own links are those that start at
// it. A first-level field (not the key) with an own many-to-one or
// one-to-one link is a folder; a deeper field with any link is one. Opening
// a folder lists, for each own many-to-one or one-to-one link, the fields
// of the table at its far end except the far field itself.
//
// Rights: only tables the user may see and fields the user may read are
// listed, and never the password columns of the users and groups tables;
// the exports check again when they run.
#pragma once

#include "db/QRXDatabase.h"
#include "records/Rights.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QRXField;

namespace qrxexport {

struct LinkedFieldRow {
  QString text;   // the bare column name on the first level, else the entry
  QString entry;  // "[" + the field's table + "]" + its column
  int depth = 0;
  bool folder = false;
  std::shared_ptr<QRXField> field;  // none: a row that stands for no field
  Qt::CheckState check = Qt::Unchecked;
  bool open = false;
  quint64 madeBy = 0;  // the opening that added the row (0: the first level)
};

class LinkedFieldTree {
public:
  // What a mirror of the rows (a list box) has to follow.
  struct Listener {
    std::function<void(int row, int count)> opened;  // count rows added beneath row
    std::function<void(int row, int count)> closed;  // count rows removed beneath row
    std::function<void(int row)> checkChanged;
  };
  // What a typed character does (keyRow).
  struct KeyAnswer {
    bool handled = false;
    int row = -1;  // -1: no row qualifies, nothing moves
  };

  LinkedFieldTree() = default;

  // Empties the rows and the three lists, then lists the fields of the
  // start table (blanks trimmed) of the database as the first level. False,
  // with no rows, when there is no database, no such table, or a table the
  // user may not see.
  bool Build(const QRXDatabasePtr& database, const QString& startTable);

  const std::vector<LinkedFieldRow>& rows() const { return mRows; }
  int rowCount() const { return int(mRows.size()); }
  const LinkedFieldRow& row(int index) const { return mRows.at(size_t(index)); }
  // The start table as the model names it once found, else as given.
  const QString& startTable() const { return mStartTable; }
  void setListener(Listener listener) { mListener = std::move(listener); }

  // The entry a row text or a stored entry stands for: a text without "["
  // is a column of the start table.
  QString entryOf(const QString& text) const;
  // The row after the last row beneath index.
  int endOfRowsBeneath(int index) const;

  // Opens a closed folder row: adds its entry to ExpandedRows and the rows
  // of the tables its links reach beneath it, checked when their entry is
  // in CheckedTablesFieldsList. Answers the number of rows added. Nothing
  // for an open row, a plain row or a row without field.
  int OpenRow(int index);
  // Closes an open folder row: its entry leaves ExpandedRows and the rows
  // beneath it go; the lists keep their entries.
  int CloseRow(int index);

  // Sets a row's check box as code does: the lists do not change.
  void SetCheck(int index, Qt::CheckState state);
  // Keeps CheckedTablesFieldsList in step with one row, given its text and
  // its new state (mixed changes nothing).
  void AddOrRemoveCell(const QString& text, Qt::CheckState state);
  // The user's change of a row's check box: SetCheck, then AddOrRemoveCell.
  void UserCheck(int index, Qt::CheckState state);
  // Checks or unchecks every row shown and follows each in the list.
  void SelectAll(bool checked);
  // The rows shown whose box is checked.
  int numberOfCheckedRows() const;
  // The texts of the checked rows in row order, joined by "|"; "" when none.
  QString CheckedResult() const;

  // The row a typed character selects: not handled for a character that
  // sorts before "0" or after "z" (without regard to case); otherwise the
  // first row whose text begins with a character that does not sort before
  // the key, or -1.
  KeyAnswer keyRow(const QString& key) const;

  // Moves one row to position to (counted before the move), keeping its
  // text, depth, folder flag, field and check; it arrives closed, and the
  // rows that were beneath it stay where they are.
  void MoveRow(int from, int to);

  // Restoring from a model: opens (checks) every row whose entry is the
  // entry, walking the rows as they grow. An opening never reopens a row it
  // added itself, so a table linked to itself is restored once per stored
  // entry. CheckTableField does not touch CheckedTablesFieldsList.
  void ExpandTableField(const QString& entry);
  void CheckTableField(const QString& entry);

  bool isTableFieldChecked(const QString& entry) const;
  bool isTableFieldExpandable(const QString& entry) const;
  bool isTableFieldExpanded(const QString& entry) const;

  QStringList CheckedTablesFieldsList;
  QStringList ExpandableRows;
  QStringList ExpandedRows;

private:
  int openRow(int index, quint64 madeBy);
  std::vector<LinkedFieldRow> rowsOfLinkedTables(const LinkedFieldRow& folder, quint64 madeBy);

  QRXDatabasePtr mDatabase;
  std::optional<QRXDatabaseModule::QRXFieldReader> mReader;  // made by Build, for the database's fields
  QString mStartTable;
  std::vector<LinkedFieldRow> mRows;
  Listener mListener;
  quint64 mOpenings = 0;
};

// The entry of a field: "[" + its table + "]" + its column.
QString fieldEntry(const QRXField& field);
// The entry a row text or a stored entry stands for: a text without "["
// is a column of the start table.
QString fullEntry(const QString& text, const QString& startTable);
// Whether the current user may have the field listed (see above): the
// reader of the field's database allows it.
bool isListedField(const QRXField& field, const QRXDatabaseModule::QRXFieldReader& reader);

}  // namespace qrxexport
