// Links between two fields of the schema model: construction from field
// objects (taking copies of their names), actions given as values or as SQL
// words, and the exchange of the two ends.
#include "db/QRXLink.h"

#include "db/QRXField.h"
#include "db/structure/SchemaSupport.h"

#include <QStringBuilder>

namespace {

// "ON UPDATE SET NULL" and its variants in any case and spacing, reduced to
// the words after the verb ("SETNULL").
bool parseActionWords(const QString& words, const QString& verb, QRXLinkActions& action) {
  QString packed = words.toUpper();
  packed.remove(QLatin1Char(' '));
  static const struct {
    const char* word;
    QRXLinkActions action;
  } kWords[] = {{"CASCADE", Cascade},
                {"NOACTION", NoAction},
                {"RESTRICT", Restrict},
                {"SETDEFAULT", SetDefault},
                {"SETNULL", SetNull}};
  for (const auto& w : kWords) {
    if (packed == verb + QLatin1String(w.word)) {
      action = w.action;
      return true;
    }
  }
  return false;
}

}  // namespace

QRXLink::QRXLink(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination,
                 QRXLinkTypes kind, const QString& name) {
  setEnds(source, destination, kind, name);
}

QRXLink::QRXLink(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination,
                 QRXLinkTypes kind, QRXLinkActions updateAction, QRXLinkActions deleteAction, const QString& name) {
  setEnds(source, destination, kind, name);
  mOnUpdateAction = updateAction;
  mOnDeleteAction = deleteAction;
}

QRXLink::QRXLink(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination,
                 QRXLinkTypes kind, const QString& updateWords, const QString& deleteWords, const QString& name) {
  setEnds(source, destination, kind, name);
  // A bad update text does not stop the reading of the delete text.
  if (!parseActionWords(updateWords, QStringLiteral("ONUPDATE"), mOnUpdateAction)) qrxschema::alert(kBadUpdateAction());
  if (!parseActionWords(deleteWords, QStringLiteral("ONDELETE"), mOnDeleteAction)) qrxschema::alert(kBadDeleteAction());
}

void QRXLink::setEnds(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination,
                      QRXLinkTypes kind, const QString& name) {
  // Both ends must belong to a table: the name copies are taken from it.
  if (!source || !destination) qrxschema::throwNilObject("QRXLink: missing field");
  if (!source->mParent.lock() || !destination->mParent.lock())
    qrxschema::throwNilObject("QRXLink: field without table");
  mDestinationField = destination;
  mSourceField = source;
  mLinkType = kind;
  mSourceTableName = source->TableName();
  mSourceFieldName = source->ColumnName;
  mSourceTableField = mSourceTableName % QLatin1Char('.') % mSourceFieldName;
  mDestinationTableName = destination->TableName();
  mDestinationFieldName = destination->ColumnName;
  mDestinationTableField = mDestinationTableName % QLatin1Char('.') % mDestinationFieldName;
  mLinkName = name;
}

void QRXLink::ExchangeSourceAndDestination() {
  std::swap(mSourceField, mDestinationField);
  std::swap(mSourceTableField, mDestinationTableField);
  std::swap(mSourceTableName, mDestinationTableName);
  std::swap(mSourceFieldName, mDestinationFieldName);
}

qint64 QRXLink::ActionAsInteger(QRXLinkActions action) {
  switch (action) {
    case NoAction: return 1;
    case Cascade: return 0;
    case Restrict: return 2;
    case SetNull: return 4;
    case SetDefault: return 3;
  }
  return -1;
}

QString QRXLink::ActionAsString(QRXLinkActions action) { return ActionAsSQL(action).toLower(); }

QString QRXLink::ActionAsSQL(QRXLinkActions action) {
  switch (action) {
    case NoAction: return QStringLiteral("NO ACTION");
    case Cascade: return QStringLiteral("CASCADE");
    case Restrict: return QStringLiteral("RESTRICT");
    case SetNull: return QStringLiteral("SET NULL");
    case SetDefault: return QStringLiteral("SET DEFAULT");
  }
  return QString();
}
