// One table of the in-memory schema model. The schema load of the database
// creates one QRXTable per table each time the database connects or is
// refreshed; the table then loads its own columns (for SQLite from the
// engine, for PostgreSQL and MySQL from the catalogue caches the database
// loaded once for the whole schema), its indexes and triggers, keeps the
// links registered on it, and stores a generated definition text of itself.
//
// The rest of the framework asks the table instead of the engine's
// catalogue: fields by name, the primary key, field lists, the cached
// record count, and the name predicates.
//
// The table belongs to its database (mParent), which must outlive it; the
// fields, indexes and triggers belong to the table and refer back to it
// without owning it.
#pragma once

#include "db/RecordNames.h"
#include "db/structure/SchemaSupport.h"
#include "platform/Localization.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QRXDatabase;
class QRXField;
class QRXIndex;
class QRXLink;
class QRXTrigger;
class RecordSet;
class DatabaseRecord;

class QRXTable : public std::enable_shared_from_this<QRXTable> {
public:
  QRX_TEXT(QRXTable, kPopulateFieldsNoParent, "QRXTable.PopulateFields: no parent");
  QRX_TEXT(QRXTable, kPopulateIndexesNoParent, "PopulateIndexes: no parent");
  QRX_TEXT(QRXTable, kPopulateTriggersNoParent, "PopulateTriggers: no parent");

  // Builds the table and loads it (Refresh). Without a database, or with an
  // empty name, the table stays empty and is not loaded. The name is kept
  // as the engine spells it (TableName and mCatalogueName alike), so that
  // what the user is shown, what the model is asked and what the engine
  // holds are one name; SQL writes it through SQLName. A known count of 0
  // or more is cached as the
  // record count. engineDefinition is the engine's CREATE text (SQLite),
  // from which defaults and auto-increment are read.
  static std::shared_ptr<QRXTable> Create(QRXDatabase* database, const QString& name, qint64 knownCount,
                                          const QString& engineDefinition = QString());

  QRXTable() = default;
  virtual ~QRXTable() = default;

  virtual bool FieldExists(const QString& name) const;
  // The first field flagged primary; else the field "id"; else none.
  virtual std::shared_ptr<QRXField> GetPrimaryKey() const;
  // The number of fields minus one (-1 for a table without fields).
  virtual qint64 CountFields() const;
  // The cached count unless force; else "select count(*)" (-1 when that
  // gives nothing, leaving the cache as it was).
  virtual qint64 CountRecords(bool force);
  // The held count no longer holds (a record was added or deleted): the
  // next CountRecords asks the database again.
  void MarkRecordCountStale() { recordCount = -1; }
  // Rows the program itself deleted: a held count follows them without
  // asking the database again.
  void RecordsRemoved(qint64 count) {
    if (recordCount >= 0) recordCount = recordCount > count ? recordCount - count : 0;
  }
  // Hands the record to the engine's own insert; answers the error code
  // (0 on success), -1 without database.
  virtual qint64 InsertRecord(const DatabaseRecord& record);
  virtual QStringList GetListOfFieldsNames() const;
  virtual std::shared_ptr<QRXField> GetField(const QString& name) const;
  virtual bool IsAdminTable() const;
  virtual bool IsNotUserTable() const;
  virtual QStringList GetListOfUserFieldsNames() const;

  // Links.
  virtual void AddLink(const std::shared_ptr<QRXLink>& link);
  virtual bool HasLinks() const { return !Links.empty(); }
  virtual std::vector<std::shared_ptr<QRXTable>> GetLinkedTables() const;
  virtual QStringList GetLinkedTablesNames() const;

  // Indexes and triggers.
  virtual bool HasTriggers() const;
  virtual bool HasIndexes() const;
  virtual bool IndexExists(const QString& name) const;

  virtual QString GetLinkedTableDestField(const QString& tableName) const;
  virtual std::shared_ptr<QRXLink> GetLinkedTableLink(const QString& tableName) const;

  // Empties the fields, indexes, links and triggers and loads them again,
  // then replaces SQLDefinitionString by the generated text.
  virtual void Refresh();
  virtual void AddIndex(const std::shared_ptr<QRXIndex>& index);
  // CREATE TABLE text written from the model (lines end with CR).
  virtual QString GetSQLDefinitionString() const;
  virtual void AddTrigger(const std::shared_ptr<QRXTrigger>& trigger);
  virtual bool TriggerExists(const QString& name) const;
  virtual void RemoveIndex(const QString& name);
  virtual bool HasListOrder() const;
  // ---- record locks between users: rows of __qrxlocks in this table's
  // database (defined with the records layer, records/Locks.cpp, which
  // documents the result codes).
  qint64 LockRecord(qint64 rowID);
  void UnLockRecord(qint64 rowID);
  bool IsRecordLocked(qint64 rowID);
  virtual QString GetPrimaryKeyAsString() const;
  // How the table's records are named by one id (db/RecordNames.h), worked
  // out at the first asking after each Refresh.
  const RecordNames& Names() const;
  // The field whose integer value is the id each record of the table is
  // named by (a key, or a unique filled column, of one integer column);
  // none where another naming holds (a key of several columns or of a
  // text, an SQLite rowid): one number stored elsewhere cannot name such a
  // record.
  std::shared_ptr<QRXField> RecordNumberField() const;

  // The table's name as SQL must write it on its engine.
  QString SQLName() const;
  // The engine's CREATE text the fields were read from (SQLite).
  QString EngineDefinition() const { return mEngineDefinition; }
  void SetEngineDefinition(const QString& text) { mEngineDefinition = text; }

  QString TableName;
  std::vector<std::shared_ptr<QRXField>> Fields;
  QRXDatabase* mParent = nullptr;
  std::vector<std::shared_ptr<QRXIndex>> Indexes;
  std::vector<std::shared_ptr<QRXLink>> Links;
  QStringList ForeignKeyDefinitionString;
  std::vector<std::shared_ptr<QRXTrigger>> Triggers;
  QString SQLDefinitionString;
  QStringList ForeignKeyNames;
  // The table's name as the catalogue gives it.
  QString mCatalogueName;

private:
  qrxschema::QuotedName mQuotedName;
  void PopulateFields();
  void PopulateIndexes();
  void PopulateTriggers();
  // Name and definition text of this table's SQLite indexes or triggers.
  std::shared_ptr<RecordSet> sqliteMasterEntries(const QString& type) const;
  void populateSQLiteFields();
  void populatePostgresFields();
  void populateMySQLFields();

  qint64 recordCount = -1;
  QString mEngineDefinition;
  mutable std::optional<RecordNames> mNames;
};
