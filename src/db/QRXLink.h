// A link of the schema model: a relation between two fields, with its kind
// (read from the source to the destination), its referential actions and
// its name. The database, the two tables and the two fields all hold the
// same link object; every declared link comes with its reverse.
//
// A link refers to its two fields without owning them (the fields own the
// link), so a model that a reload replaces is released as a whole; the name
// copies stay readable on a link kept after its fields are gone.
#pragma once

#include "platform/Localization.h"

#include <QString>
#include <memory>

class QRXField;

// The kind of a link, read from source to destination.
enum QRXLinkTypes : qint64 {
  UnVersUn = 0,  // 1-1
  UnVersN = 1,   // 1-N
  NVersUn = 2,   // N-1: a foreign-key column towards the referenced key
  NVersN = 3,    // N-N
};

// Referential actions on update and on delete.
enum QRXLinkActions : qint64 {
  NoAction = 0,
  Cascade = 1,
  Restrict = 2,
  SetNull = 3,
  SetDefault = 4,
};

class QRXLink {
public:
  QRX_TEXT(QRXLink, kBadUpdateAction, "QRXLink constructor: bad update action");
  QRX_TEXT(QRXLink, kBadDeleteAction, "QRXLink constructor: bad delete action");

  QRXLink(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination, QRXLinkTypes kind,
          const QString& name);
  QRXLink(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination, QRXLinkTypes kind,
          QRXLinkActions updateAction, QRXLinkActions deleteAction, const QString& name);
  // Actions given as SQL words ("ON UPDATE CASCADE", "on delete set null" ...).
  QRXLink(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination, QRXLinkTypes kind,
          const QString& updateWords, const QString& deleteWords, const QString& name);
  QRXLink(const QRXLink&) = default;
  QRXLink& operator=(const QRXLink&) = default;
  virtual ~QRXLink() = default;

  virtual QRXLinkActions GetUpdateAction() const { return mOnUpdateAction; }
  virtual QRXLinkActions GetDeleteAction() const { return mOnDeleteAction; }
  // Position of the action among the SQL words sorted alphabetically
  // (CASCADE 0, NO ACTION 1, RESTRICT 2, SET DEFAULT 3, SET NULL 4); -1 when unknown.
  virtual qint64 GetDeleteActionAsInteger() const { return ActionAsInteger(mOnDeleteAction); }
  virtual qint64 GetUpdateActionAsInteger() const { return ActionAsInteger(mOnUpdateAction); }
  virtual void ExchangeSourceAndDestination();
  // Lower-case SQL words ("set null"); empty when unknown.
  virtual QString GetUpdateActionAsString() const { return ActionAsString(mOnUpdateAction); }
  virtual QString GetDeleteActionAsString() const { return ActionAsString(mOnDeleteAction); }

  static qint64 ActionAsInteger(QRXLinkActions action);
  static QString ActionAsString(QRXLinkActions action);
  // The SQL words of an action ("NO ACTION", "SET NULL" ...); empty when unknown.
  static QString ActionAsSQL(QRXLinkActions action);

  std::weak_ptr<QRXField> mSourceField;
  std::weak_ptr<QRXField> mDestinationField;
  QRXLinkTypes mLinkType = UnVersUn;
  QString mSourceTableField;
  QString mDestinationTableField;
  QString mDestinationTableName;
  QString mDestinationFieldName;
  QString mSourceTableName;
  QString mSourceFieldName;
  QRXLinkActions mOnDeleteAction = NoAction;
  QRXLinkActions mOnUpdateAction = NoAction;
  QString mLinkName;

private:
  void setEnds(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination, QRXLinkTypes kind,
               const QString& name);
};
