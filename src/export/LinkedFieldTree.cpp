// The rules of the tree of a table's fields and of its linked tables (see
// LinkedFieldTree.h).
#include "export/LinkedFieldTree.h"

#include "db/QRXField.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "fields/TextFieldRules.h"
#include "records/Rights.h"
#include "util/Strings.h"

#include <algorithm>

using qrxschema::sameName;

namespace qrxexport {
namespace {

// The parent is held weakly, so a field whose table is gone gives an empty name here instead of a
// dangling read; its entry then begins with "[]".
QString tableNameOf(const QRXField& field) {
  const auto table = field.mParent.lock();
  return table != nullptr ? table->TableName : QString();
}

// A link that starts at the field (the reverse of a declared link starts
// at the other end, and is held by this field too).
bool startsAt(const QRXLink& link, const QRXField& field) {
  // The ends are compared by address, not by name. A source that no longer exists locks to null,
  // which is no field's address, so such a link starts nowhere.
  const auto source = link.mSourceField.lock();
  return source.get() == &field;
}

bool leadsToOneRow(const QRXLink& link) { return link.mLinkType == NVersUn || link.mLinkType == UnVersUn; }

bool hasOwnLinkToOneRow(const QRXField& field) {
  for (const auto& link : field.Links)
    if (link != nullptr && leadsToOneRow(*link) && startsAt(*link, field)) return true;
  return false;
}

// The column "*" asks for the table as a whole; single columns are asked for later, in
// isListedField.
bool isVisibleTable(const QRXTable& table) {
  return QRXDatabaseModule::QRXcanUserSeeTableField(table.TableName, QStringLiteral("*"));
}

}  // namespace

// The column City of a table Clients gives "[Clients]City". The lists, the restoring calls and the
// deeper row texts all use this form, so a change here must be matched in fullEntry.
QString fieldEntry(const QRXField& field) { return u'[' + tableNameOf(field) + u']' + field.ColumnName; }

bool isListedField(const QRXField& field, const QRXDatabaseModule::QRXFieldReader& reader) {
  // The password test comes first and does not depend on the reader: a right to read the column
  // does not bring it into the tree.
  const QString table = tableNameOf(field);
  return !TextFieldRules::isPasswordColumn(table, field.ColumnName) && reader.canRead(table, field.ColumnName);
}

// ------------------------------------------------------------ building

bool LinkedFieldTree::Build(const QRXDatabasePtr& database, const QString& startTable) {
  mDatabase = database;
  mStartTable = startTable.trimmed();
  // Rows and lists are emptied before the table is looked up, so a failed Build leaves nothing of
  // the previous table. The listener is not told of this; whoever mirrors the rows has to rebuild
  // after the call.
  mRows.clear();
  CheckedTablesFieldsList.clear();
  ExpandableRows.clear();
  ExpandedRows.clear();
  const auto table = database != nullptr ? database->GetTable(mStartTable) : nullptr;
  if (table == nullptr || !isVisibleTable(*table)) return false;
  mReader.emplace(*database);
  // From here on the model's own spelling is used, so that entries completed by fullEntry carry
  // the same table name as those made by fieldEntry.
  mStartTable = table->TableName;
  for (const auto& field : table->Fields) {
    if (field == nullptr || !isListedField(*field, *mReader)) continue;
    LinkedFieldRow row;
    row.text = field->ColumnName;
    row.entry = fieldEntry(*field);
    row.field = field;
    // A key's links come from the tables that point to it.
    row.folder = !field->IsPrimary && hasOwnLinkToOneRow(*field);
    if (row.folder) Utilitaires::AppendUnique(ExpandableRows, row.entry);
    mRows.push_back(std::move(row));
  }
  return true;
}

// With the start table Clients, "City" becomes "[Clients]City", while "[Towns]Name" comes back
// unchanged.
QString fullEntry(const QString& text, const QString& startTable) {
  return text.contains(u'[') ? text : u'[' + startTable + u']' + text;
}

QString LinkedFieldTree::entryOf(const QString& text) const { return fullEntry(text, mStartTable); }

// For rows of depths 0, 1, 2, 1, 0 the answer is 4 for row 0 and 3 for row 1; for a row with
// nothing beneath it, it is index + 1. The index must be valid, since row() throws on one out of
// range.
int LinkedFieldTree::endOfRowsBeneath(int index) const {
  const int depth = row(index).depth;
  int end = index + 1;
  while (end < rowCount() && mRows[size_t(end)].depth > depth) ++end;
  return end;
}

// ------------------------------------------------------------ opening

std::vector<LinkedFieldRow> LinkedFieldTree::rowsOfLinkedTables(const LinkedFieldRow& folder, quint64 madeBy) {
  // The rows are gathered in a vector of their own because folder refers to an element of mRows,
  // which must not grow while it is being read. The caller has already made sure that folder.field
  // is set.
  std::vector<LinkedFieldRow> added;
  const QRXField& field = *folder.field;
  for (const auto& link : field.Links) {
    if (link == nullptr || !leadsToOneRow(*link) || !startsAt(*link, field)) continue;
    const auto destination = link->mDestinationField.lock();
    const auto table = destination != nullptr ? destination->mParent.lock() : nullptr;
    if (table == nullptr || !isVisibleTable(*table)) continue;
    for (const auto& linked : table->Fields) {
      // Two links that lead to the same table list its fields twice, with equal entries; only the
      // far field of the link being followed is left out.
      if (linked == nullptr || linked == destination || !mReader || !isListedField(*linked, *mReader)) continue;
      LinkedFieldRow row;
      row.entry = fieldEntry(*linked);
      row.text = row.entry;
      row.depth = folder.depth + 1;
      row.field = linked;
      // This test is wider than the one for the first level: a field that has links but none of
      // its own to one row is a folder too, and opening it adds no rows.
      row.folder = linked->HasLinks();
      row.madeBy = madeBy;
      if (row.folder) Utilitaires::AppendUnique(ExpandableRows, row.text);
      // The stored entries give the new row its check, so a field checked before its folder was
      // closed is checked again when the folder reopens.
      if (Utilitaires::IsNameInList(row.text, CheckedTablesFieldsList)) row.check = Qt::Checked;
      added.push_back(std::move(row));
    }
  }
  return added;
}

// The counter is raised before use, so openings are numbered from 1 and 0 stays reserved for the
// first level.
int LinkedFieldTree::OpenRow(int index) { return openRow(index, ++mOpenings); }

int LinkedFieldTree::openRow(int index, quint64 madeBy) {
  if (index < 0 || index >= rowCount()) return 0;
  LinkedFieldRow& folder = mRows[size_t(index)];
  if (!folder.folder || folder.open || folder.field == nullptr) return 0;
  folder.open = true;
  // This and the gathering of rows must come before the insertion, which may move the elements of
  // mRows and leave the folder reference dangling.
  Utilitaires::AppendUnique(ExpandedRows, folder.entry);
  std::vector<LinkedFieldRow> added = rowsOfLinkedTables(folder, madeBy);
  const int count = int(added.size());
  // The new rows go after whatever already lies deeper beneath the folder, which may be rows left
  // there by MoveRow. A listener therefore finds them as the last count rows before
  // endOfRowsBeneath.
  const int at = endOfRowsBeneath(index);
  mRows.insert(mRows.begin() + at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  if (mListener.opened) mListener.opened(index, count);
  return count;
}

int LinkedFieldTree::CloseRow(int index) {
  if (index < 0 || index >= rowCount() || !row(index).open) return 0;
  LinkedFieldRow& folder = mRows[size_t(index)];
  folder.open = false;
  Utilitaires::RemoveElements(ExpandedRows, folder.entry);
  // The whole subtree goes, opened folders within it included. With index 2 and end 7, rows 3 to 6
  // are erased and the count is 4.
  const int end = endOfRowsBeneath(index);
  mRows.erase(mRows.begin() + index + 1, mRows.begin() + end);
  const int count = end - index - 1;
  if (mListener.closed) mListener.closed(index, count);
  return count;
}

// ------------------------------------------------------------ checking

void LinkedFieldTree::SetCheck(int index, Qt::CheckState state) {
  // An unchanged state returns before the listener is called, so a mirror that reports a state it
  // was just given causes no further round.
  if (index < 0 || index >= rowCount() || row(index).check == state) return;
  mRows[size_t(index)].check = state;
  if (mListener.checkChanged) mListener.checkChanged(index);
}

void LinkedFieldTree::AddOrRemoveCell(const QString& text, Qt::CheckState state) {
  // First-level rows pass their bare column name, so the text is completed before it is compared
  // with the stored entries.
  const QString entry = entryOf(text);
  if (state == Qt::Checked)
    Utilitaires::AppendUnique(CheckedTablesFieldsList, entry);
  else if (state == Qt::Unchecked)
    Utilitaires::RemoveElements(CheckedTablesFieldsList, entry);
}

void LinkedFieldTree::UserCheck(int index, Qt::CheckState state) {
  if (index < 0 || index >= rowCount()) return;
  SetCheck(index, state);
  AddOrRemoveCell(row(index).text, state);
}

void LinkedFieldTree::SelectAll(bool checked) {
  for (int i = 0; i < rowCount(); ++i) UserCheck(i, checked ? Qt::Checked : Qt::Unchecked);
}

int LinkedFieldTree::numberOfCheckedRows() const {
  return int(std::count_if(mRows.begin(), mRows.end(), [](const LinkedFieldRow& r) { return r.check == Qt::Checked; }));
}

// The texts are used, not the entries, so a result can mix both forms: "City|[Towns]Name". Fields
// beneath a closed folder have no row and are not part of it, even when their entry is still in
// CheckedTablesFieldsList.
QString LinkedFieldTree::CheckedResult() const {
  QStringList texts;
  for (const LinkedFieldRow& r : mRows)
    if (r.check == Qt::Checked) texts << r.text;
  return texts.join(u'|');
}

// ------------------------------------------------------------ keys, moves

LinkedFieldTree::KeyAnswer LinkedFieldTree::keyRow(const QString& key) const {
  // Keys that produce no text, such as the arrows, end here and are left to the caller.
  if (key.isEmpty()) return {};
  const QString typed = key.left(1);
  if (typed.compare(QLatin1String("0"), Qt::CaseInsensitive) < 0 ||
      typed.compare(QLatin1String("z"), Qt::CaseInsensitive) > 0)
    return {};
  // The rows need not be sorted; the first that qualifies in row order wins. With Address, City,
  // Name, typing "d" finds Name. Case folded, "[" sorts before the letters, so a letter passes
  // over the deeper rows, while a digit stops at them.
  for (int i = 0; i < rowCount(); ++i) {
    const QString first = row(i).text.left(1);
    if (!first.isEmpty() && first.compare(typed, Qt::CaseInsensitive) >= 0) return {true, i};
  }
  return {true, -1};
}

void LinkedFieldTree::MoveRow(int from, int to) {
  // Positions from and from + 1 both mean the place the row already has; rowCount() means after
  // the last row.
  if (from < 0 || from >= rowCount() || to < 0 || to > rowCount() || to == from || to == from + 1) return;
  LinkedFieldRow moved = mRows[size_t(from)];
  moved.open = false;
  mRows.insert(mRows.begin() + to, std::move(moved));
  // Inserting in front of the row pushes the original one place down. Moving 3 to 1 erases index
  // 4; moving 1 to 4 erases index 1 and the row ends at 3. The listener is not called, so a mirror
  // must be rebuilt.
  mRows.erase(mRows.begin() + (to < from ? from + 1 : from));
}

// ------------------------------------------------------------ restoring

void LinkedFieldTree::ExpandTableField(const QString& entry) {
  const QString wanted = entryOf(entry);
  // One number marks all openings of this call. If a field links to its own table, opening it adds
  // a row with the same entry, and without the mark the walk would open that one too, and so on
  // without end. A second call has a new number and opens the next level.
  const quint64 call = ++mOpenings;
  // The count is read again at every step: rows an opening adds further
  // down are walked too, but never opened by the call that added them.
  for (int i = 0; i < rowCount(); ++i) {
    // This reference must not be used after openRow, which may move the rows.
    const LinkedFieldRow& r = row(i);
    if (r.field == nullptr || r.madeBy == call || !sameName(r.entry, wanted)) continue;
    openRow(i, call);
  }
}

void LinkedFieldTree::CheckTableField(const QString& entry) {
  const QString wanted = entryOf(entry);
  for (int i = 0; i < rowCount(); ++i)
    if (row(i).field != nullptr && sameName(row(i).entry, wanted)) SetCheck(i, Qt::Checked);
}

// The entry is compared as given: unlike the restoring calls, these three tests do not complete a
// bare column name.
bool LinkedFieldTree::isTableFieldChecked(const QString& entry) const {
  return Utilitaires::IsNameInList(entry, CheckedTablesFieldsList);
}
bool LinkedFieldTree::isTableFieldExpandable(const QString& entry) const {
  return Utilitaires::IsNameInList(entry, ExpandableRows);
}
bool LinkedFieldTree::isTableFieldExpanded(const QString& entry) const {
  return Utilitaires::IsNameInList(entry, ExpandedRows);
}

}  // namespace qrxexport
