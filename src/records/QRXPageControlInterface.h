// QRXPageControlInterface: the contract between a record page window and
// every control placed on it that shows or edits a field of the record (the
// field controls, the labelled field containers, the date control and the
// record list, whose included lists are bound controls too).
//
// The page window knows its controls only through these fourteen
// operations, in this order: it gives them the database, fills them from
// the loaded row, finds them by table and field to read or preset a value,
// and has them write into the record it saves. Values cross the interface
// as text; each control converts between the text and its display. One
// question of our own follows them: whether the text a control holds can
// be written at all, asked before a save writes anything.
//
// The implementers live in the layers above (list, fields); the module's
// page-window functions reach them through QRXBoundControlInterface, of
// which this is the full form.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/DatabaseRecord.h"
#include "db/engine/RecordSet.h"
#include "records/PageWindowFunctions.h"
#include "util/TypedValues.h"

#include <QString>
#include <optional>

class QObject;
class QWidget;

class QRXPageControlInterface : public QRXBoundControlInterface {
public:
  ~QRXPageControlInterface() override = default;

  // 1. Shows the value of the control's column in the record set's current
  //    row; nothing when the record set is none.
  virtual void PopulateFromRecordSet(RecordSet* recordSet) = 0;
  // 2. Writes the control's value into the record's column of its field
  //    name; a control may decline (see each implementer).
  virtual void SaveToDatabaseRecord(DatabaseRecord& record) = 0;
  // 3., 4. The value as text ("" is an empty value).
  virtual void SetValue(const QString& value) = 0;
  virtual QString GetValue() = 0;
  // 5.–7. The binding: table, field and the join that relates a foreign
  //    table's row to the page's row.
  virtual QString GetTableName() = 0;
  virtual QString GetFieldName() = 0;
  virtual QString GetJoinClause() = 0;
  // 8.–10. Changes of the binding, stored as given.
  virtual void SetTableName(const QString& table) = 0;
  virtual void SetJoinClause(const QString& join) = 0;
  virtual void SetFieldName(const QString& field) = 0;
  // 11. The database the control works in.
  void SetDatabase(const QRXDatabasePtr& database) override = 0;
  // 12., 13. Any object the control reports to; none until one registers.
  virtual QObject* GetOwner() = 0;
  virtual void SetOwner(QObject* owner) = 0;
  // 14. The control's database: a container answers the registry's
  //     database of its own index, which may differ from the one given.
  virtual QRXDatabasePtr GetDatabase() = 0;

  // Text typed into a control that its column cannot take: a number column
  // given a text that is not wholly a number of its kind, a date field
  // given a day its month does not have, a date or time column given a
  // text that is no date or time.
  struct RefusedText {
    QWidget* field = nullptr;      // the widget that holds the text, to take the focus
    TypedValues::Refusal refusal;  // the text as the user typed it, and why it is refused
  };
  // The refused text, or none when what the control would write can be
  // written; controls that write no typed text answer none.
  virtual std::optional<RefusedText> refusedText() { return std::nullopt; }
  // The page preset the control's value (the key an included list's father
  // record gives its new son): a control that others show a record of
  // lets them show the record the value names. Nothing by default.
  virtual void ValuePreset() {}
  // The page preset a column of its table that no control of it shows (the
  // rights page's group, which only its name stands for): a control that
  // shows the record the column names shows the record the value names.
  // Nothing by default.
  virtual void ColumnPreset(const QString& /*table*/, const QString& /*column*/, const QString& /*value*/) {}
};
