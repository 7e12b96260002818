// QRXDatabase: the database out of reach, a server gone away or a file
// another program keeps busy, told to the user in words and once for each
// time it happens (see QRXDatabase.h).
#include "db/QRXDatabase.h"

#include "appbase/Alerts.h"

namespace {

// SQLite's answer for a file whose lock another connection holds.
constexpr qint64 kSQLiteBusy = 5;

}  // namespace

bool QRXDatabase::IsOutage(qint64 code) const {
  if (code == Database::kConnectionLost) return true;
  return code == kSQLiteBusy && Engine() == QRXDatabaseModule::dbSQLite;
}

QString QRXDatabase::OutageText(qint64 code) const {
  if (code != Database::kConnectionLost) return kDatabaseIsBusy();
  QString server = mDatabase ? mDatabase->Host() : QString();
  if (server.isEmpty()) server = QStringLiteral("localhost");
  if (mDatabase && mDatabase->Port() > 0) server += u':' + QString::number(mDatabase->Port());
  return kServerCannotBeReached().replace(QLatin1String("[1]"), server);
}

void QRXDatabase::TellOutage(qint64 code, const QString& message, const QString& consequence) {
  if (mDatabase) mToldOutages = mDatabase->Outages();
  Utilitaires::Alerte(consequence.isEmpty() ? OutageText(code) : consequence + u' ' + OutageText(code), message);
}
