// QRXDatabase: the database out of reach, a server gone away or a file
// another program keeps busy, told to the user in words and once for each
// time it happens (see QRXDatabase.h).
#include "db/QRXDatabase.h"

#include "appbase/Alerts.h"
#include "db/engine/PostgreSQLDatabase.h"

bool QRXDatabase::IsOutage(qint64 code) const {
  return mDatabase ? mDatabase->IsOutageCode(code) : code == Database::kConnectionLost;
}

bool QRXDatabase::IsDiskFull(qint64 code) const { return mDatabase && mDatabase->IsDiskFullCode(code); }

QString QRXDatabase::OutageText(qint64 code) const {
  if (IsDiskFull(code)) return kDiskIsFull();
  if (code == PostgreSQLDatabase::kStatementStopped && Engine() == QRXDatabaseModule::dbPostgreSQL)
    return kStatementStopped();
  if (code != Database::kConnectionLost) return kDatabaseIsBusy();
  QString server = mDatabase ? mDatabase->Host() : QString();
  if (server.isEmpty()) server = QStringLiteral("localhost");
  if (mDatabase && mDatabase->Port() > 0) server += u':' + QString::number(mDatabase->Port());
  return kServerCannotBeReached().replace(QLatin1String("[1]"), server);
}

bool QRXDatabase::MetOutageSince(quint64 failures) const {
  return mDatabase && mDatabase->OutageFailures() != failures;
}

quint64 QRXDatabase::OutageFailures() const { return mDatabase ? mDatabase->OutageFailures() : 0; }

void QRXDatabase::TellOutage(qint64 code, const QString& message, const QString& consequence) {
  if (mDatabase) mToldOutages = mDatabase->Outages();
  Utilitaires::Alerte(consequence.isEmpty() ? OutageText(code) : consequence + u' ' + OutageText(code), message);
}

void QRXDatabase::TellLastOutage(const QString& consequence) {
  if (mDatabase) TellOutage(mDatabase->LastOutageCode(), mDatabase->LastOutageMessage(), consequence);
}
