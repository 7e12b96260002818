// RecordCopy: the one routine that copies records inside a database, used by
// QRXDatabase's Duplicate… functions and by the record list's duplication.
//
// A copy is a new record: it gets a new _uuid and new creation and
// modification dates (unless the rules give a value for them), and the
// current user in __last_user_id; a key of one integer column is left to
// the engine, which gives the copy a new one; every other column keeps the
// source's value, NULL staying NULL, the columns of any other key too (the
// rules give the copy new values for them, else the engine refuses the
// repeated key in words and nothing is copied: never a copy without a
// key). The rows linked to the record one-to-many (one level) are copied
// with their link column already holding the new record's value of the
// column the link names, so no copy ever points at the source, not even
// for a moment.
//
// One copy is one transaction (a savepoint when the caller has one open):
// it is committed whole, or at its first error rolled back and the error
// shown once. The rows copied are listed in insert order for the caller to
// announce once they are committed. What differs between the callers (who
// may refuse a row, who changes a value, whether binary columns are copied)
// comes in the rules.
#pragma once

#include "db/RecordNames.h"
#include "db/engine/DatabaseRecord.h"
#include "platform/Localization.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DatabaseRecord;
class QRXDatabase;
class QRXField;
class QRXLink;
class QRXTable;
class RecordSet;

class RecordCopy {
public:
  // A copy refused because another record has its key's values: said so,
  // naming the table, the key's columns and the values.
  QRX_TEXT(RecordCopy, kSameKey, "The copy was not made: a record of \"[1]\" has the same [2] already ([3]).");

  struct Rules {
    // True: this row (of the record or a linked table) is not copied.
    std::function<bool(qint64 rowID)> refuseRow;
    // The value the copy's column takes instead of the source's; nullopt
    // keeps the source's, a null QVariant writes NULL and the text "NULL"
    // (any case) leaves the column out so that its default applies.
    std::function<std::optional<QVariant>(const QString& table, const QString& column, const QVariant& value,
                                          qint64 rowID)>
        newValue;
    bool copyBinaries = true;  // false: binary columns are left out
  };

  struct CopiedRow {
    QString table;  // the schema model's name
    qint64 sourceID = 0;
    qint64 newID = 0;
  };

  // The one-to-many links of a list of table names ("a,b", each name taken
  // as written, blanks included), and the alerts (message, explanation) of
  // the names that are no such link: no link at all (noLinkText + name) or
  // a many-to-one link. One-to-one and many-to-many links are passed over.
  struct LinkedTables {
    std::vector<std::shared_ptr<QRXLink>> oneToMany;
    std::vector<std::pair<QString, QString>> alerts;
    void showAlerts() const;
  };
  static LinkedTables linkedTablesOf(const QRXTable& table, const QString& names, const QString& noLinkText);

  RecordCopy(QRXDatabase& database, Rules rules);
  ~RecordCopy();  // a copy left unfinished is rolled back
  RecordCopy(const RecordCopy&) = delete;
  RecordCopy& operator=(const RecordCopy&) = delete;

  // The row and, once it is copied, its rows of each link, in one
  // transaction. The new id, or -1 when the row was refused, was not found
  // exactly once, or the copy failed (failed() then says so and nothing of
  // it stays).
  qint64 copyWithLinkedRows(const QString& table, qint64 rowID,
                            const std::vector<std::shared_ptr<QRXLink>>& links = {});

  bool failed() const { return mFailed; }
  // The database's error code of the failure; 0 when there was none to
  // read (an engine the insert does not serve has alerted by itself).
  qint64 failureCode() const { return mFailureCode; }
  // The rows copied and committed, in insert order.
  const std::vector<CopiedRow>& copies() const { return mCopies; }

private:
  struct Columns {
    std::shared_ptr<QRXTable> table;
    RecordNames names;
    std::vector<std::shared_ptr<QRXField>> fields;  // the columns copied, in model order
    QString selectList() const;
  };
  bool begin();
  bool finish();
  qint64 copyRow(const QString& table, qint64 rowID);
  bool copyLinkedRows(const QString& table, const QRXLink& link, qint64 sourceID, qint64 newID);
  // The value of the column a link names in the record of the id; none
  // when it cannot be read.
  std::optional<QVariant> linkValue(const QString& table, const QString& column, qint64 rowID);
  std::optional<Columns> columnsOf(const QString& table);
  // The copy's values from the current row of the result, the columns
  // starting at firstColumn (1-based).
  DatabaseRecord recordOf(const Columns& columns, RecordSet& rows, int firstColumn, qint64 rowID);
  qint64 insert(const QString& table, DatabaseRecord& record, qint64 sourceID);
  void fail(bool alreadyShown);
  bool selectFailed();
  // The failure, once, in words where the refusal tells which key of
  // which record it is, else as the database gives it.
  void tellFailure();
  void rollBack();

  QRXDatabase& mDatabase;
  Rules mRules;
  bool mBegun = false;
  bool mNested = false;  // inside the caller's transaction, under a savepoint
  bool mFailed = false;
  bool mFailureShown = false;
  qint64 mFailureCode = 0;
  QString mFailureMessage;
  QString mRefusedTable;          // the table of the insert refused, with
  DatabaseRecord mRefusedRecord;  // the values it would have written
  std::vector<CopiedRow> mCopies;
};
