// Links of the schema model: the application declares them after every
// schema load (PopulateLinks), each with its reverse, and both are
// registered on the database, the two tables and the two fields. For
// SQLite the load also sets the engine's foreign-key enforcement from the
// local preference "SQLiteForeignKeys".
#include "appbase/PreferenceFunctions.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"

namespace {

QRXLinkTypes reverseKind(QRXLinkTypes kind) {
  switch (kind) {
    case UnVersN: return NVersUn;
    case NVersUn: return UnVersN;
    case NVersN: return NVersN;
    default: return UnVersUn;
  }
}

// The reverse of a declared link: a copy with its two ends exchanged, which
// shares the name texts the link has already written.
std::shared_ptr<QRXLink> reverseOf(const QRXLink& link) {
  auto reverse = std::make_shared<QRXLink>(link);
  reverse->ExchangeSourceAndDestination();
  reverse->mLinkType = reverseKind(link.mLinkType);
  return reverse;
}

}  // namespace

void QRXDatabase::PopulateLinks() {
  // A reload starts the list afresh: the earlier links refer to tables and
  // fields that are no longer in the model.
  Links.clear();
  if (const auto& define = applicationHooks().DefineLinks) define(*this);
  if (Engine() != 5) return;
  // Without a preference store (a database used outside the application)
  // the preference reads as absent.
  const QString name = QStringLiteral("SQLiteForeignKeys");
  const bool stored = Utilitaires::mLocalPreferences && Utilitaires::PreferenceExists(name);
  const bool on = !stored || Utilitaires::GetPrefBoolValue(name);
  SQLExecute(on ? QStringLiteral("PRAGMA foreign_keys=ON;") : QStringLiteral("PRAGMA foreign_keys=OFF;"));
  ShowLastError();
}

void QRXDatabase::DefineQRXLink(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination,
                                QRXLinkTypes kind, const QString& name) {
  if (!source || !destination) return;
  auto link = std::make_shared<QRXLink>(source, destination, kind, name);
  defineLink(link, reverseOf(*link));
}

void QRXDatabase::DefineQRXLink(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination,
                                QRXLinkTypes kind, QRXLinkActions updateAction, QRXLinkActions deleteAction,
                                const QString& name) {
  if (!source || !destination) return;
  auto link = std::make_shared<QRXLink>(source, destination, kind, updateAction, deleteAction, name);
  defineLink(link, reverseOf(*link));
}

// Both links are registered on the declared link's source table, source
// field, destination table and destination field, in this order.
void QRXDatabase::defineLink(const std::shared_ptr<QRXLink>& link, const std::shared_ptr<QRXLink>& reverse) {
  auto source = link->mSourceField.lock();
  auto destination = link->mDestinationField.lock();
  for (const auto& l : {link, reverse}) {
    Links.push_back(l);
    if (auto t = source->mParent.lock()) t->AddLink(l);
    source->AddLink(l);
    if (auto t = destination->mParent.lock()) t->AddLink(l);
    destination->AddLink(l);
  }
}

qint64 QRXDatabase::CountLinks() { return static_cast<qint64>(Links.size()) / 2; }
