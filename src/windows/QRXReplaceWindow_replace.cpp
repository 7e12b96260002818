// The replace window's Replace… (see QRXReplaceWindow.h): the search and
// the replacement are checked first (rights, a number or date that is no
// value of the field), so that nothing is asked that cannot be written;
// then the confirmation with the count (the selection's own when nothing is
// searched) of the records the UPDATE changes, the UPDATE, and the list
// reads its page again (counting its records again when its filter names
// the field).
#include "windows/QRXReplaceWindow.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/TableChanges.h"
#include "db/WriteRefusals.h"
#include "grid/CommonListBox.h"
#include "list/ReplaceStatements.h"
#include "records/Rights.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

void QRXReplaceWindow::gatherSearch() {
  origValues.clear();
  possibleValues.clear();
  mNullChosen = false;
  if (TabPanelValues()->currentIndex() == 1) {
    possibleValues = TextFieldValue()->text();
    return;
  }
  const CommonListBox* values = ListValues();
  // Searched as stored, named as shown.
  QStringList shown;
  for (const qint64 row : values->SelectedRows()) {
    if (isNullRow(row)) {
      mNullChosen = true;
    } else {
      origValues << storedValue(row);
      shown << values->Cell(row, 0);
    }
  }
  possibleValues = ReplaceStatements::shownValues(shown, mNullChosen);
}

// Asked again here: the command may come without an enabling pass, and the
// rights may have changed since the window opened.
bool QRXReplaceWindow::mayReplace(const QRXField& field) {
  if (mDatabase->IsCurrentUserAdmin() &&
      QRXDatabaseModule::QRXcanUserWriteTableField(field.TableName(), field.ColumnName) && mayRead(field.ColumnName))
    return true;
  Utilitaires::Alerte(CCQRXList::kEditionIsNotAllowedHere(), field.TableFieldName(), false);
  return false;
}

// With nothing searched the records are the selection's own, counted when
// the window opened (its title shows that count): counting them again would
// cost as much as the replacement's own search. A count that fails only
// leaves its line out.
std::optional<qint64> QRXReplaceWindow::countOfRecords(const QRXTable& table, const QString& where) {
  if (mSelection && where == QStringLiteral("WHERE ") + rowRestriction()) return mSelection->Count();
  const RecordSetPtr counted = mDatabase->SQLSelect(ReplaceStatements::countQuery(table, where));
  if (!counted) return std::nullopt;
  counted->MoveFirst();
  if (counted->IsEOF()) return std::nullopt;
  return counted->IdxField(1).IntegerValue();
}

void QRXReplaceWindow::OKButton_Action() {
  // Without a field there is nothing to ask or write; the user may choose one.
  const QString fieldName = chosenField();
  if (fieldName.isEmpty() || !mDatabase) return;
  gatherSearch();
  const QString replacement = TextAreaReplacementValue()->toPlainText();

  const std::shared_ptr<QRXTable> table = mDatabase->GetTable(mTableName);
  const std::shared_ptr<QRXField> field = table ? table->GetField(fieldName) : nullptr;
  if (!field) {
    hide();
    return;
  }
  if (!mayReplace(*field)) return;
  const ListEditing::EngineLiterals engine = engineLiterals();
  // A typed value the field's kind cannot read is said in words, naming
  // the field and the text, and nothing is counted or written.
  TypedValues::Refusal refusal;
  const std::optional<QString> where = PopulateWhereClause(&refusal);
  if (!where) {
    Utilitaires::Alerte(
        refusal.field.isEmpty() ? CCQRXList::kNotAValueOfTheField() + field->TableFieldName() : refusal.message(),
        refusal.field.isEmpty() ? possibleValues : QString(), false);
    return;
  }
  refusal = TypedValues::Refusal();
  // A replacement of the found text within each value is a piece of text,
  // which may be empty even where a value may not: the value it leaves is
  // never empty unless the found text was all of it.
  const bool inText = ReplaceStatements::replacesFoundText(*field, search());
  const std::optional<QString> literal = inText ? std::optional<QString>(QString())
                                                : ReplaceStatements::replacementLiteral(*field, replacement, engine,
                                                                                        &refusal);
  if (!literal) {
    Utilitaires::Alerte(
        refusal.field.isEmpty() ? CCQRXList::kNotAValueOfTheField() + field->TableFieldName() : refusal.message(),
        refusal.field.isEmpty() ? replacement : QString(), false);
    return;
  }

  QString message = ReplaceStatements::confirmationMessage(
      {kWarningYoureAboutToReplaceTheValueOfTheField4For1Record2InTheTable3(), kWithTheValue5(),
       kAreYouSureYouWantToContinue()},
      mSelection ? mSelection->Count() : 0, possibleValues, mTableName, fieldName, replacement);
  if (const std::optional<qint64> count = countOfRecords(*table, *where))
    message += u'\n' + ReplaceStatements::countLine(kThisWillReplace7Record8(), *count);
  if (!Utilitaires::ConfirmerCaution(message, kReplace(), Utilitaires::kCancel())) {
    hide();
    return;
  }

  const QString newValue = inText ? ReplaceStatements::foundValueReplacement(*field, possibleValues, replacement,
                                                                             engine.engine)
                                  : *literal;
  mDatabase->SQLExecute(ReplaceStatements::updateStatement(*table, *field, newValue, *where, engine.engine));
  if (mDatabase->ErrorCode() == 0) TableChanges::announce(*mDatabase, table->TableName, mCCQRXList);
  WriteRefusals::tell(*mDatabase, table->TableName, ListEditing::writtenRecord(*field, replacement));
  // The list reads its page again. When its filter names the field, the
  // replacement may have taken records out of it (or into it): it counts
  // them again, so that its count and rows are the database's. A filter
  // that does not name the field selects the same records (a replacement
  // adds and removes none), and a count of a long table costs a good part
  // of the replacement again.
  if (mCCQRXList)
    mCCQRXList->RedrawListbox(mCCQRXList->SQLBuildJoinAndWhereClause().contains(field->ColumnName, Qt::CaseInsensitive),
                              false);
  hide();
}
