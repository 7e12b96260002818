// The membership chooser of the user and group pages (see MembershipChoice.h).
#include "users/MembershipChoice.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "list/CCQRXList.h"
#include "platform/Services.h"
#include "records/PageWindowFunctions.h"
#include "util/Numbers.h"

#include <QPointer>
#include <vector>

namespace {

// Links the record of a user or group page to records it is not linked to yet. addTo drives the
// work: storedFather gets the page's key, sideOf picks the columns and query for the direction,
// offered reads the candidates, and writeRows inserts the picked ids in one transaction. The key
// has to come first, because both the candidate query and the new rows carry it.
const QString kLinkTable = QStringLiteral("__users_of_groups");

struct Side {
  QString fatherColumn;  // the page's record, in the link table
  QString chosenColumn;  // the offered record, in the link table
  QString offerQuery;    // id and name of the records not linked yet, by name
};

// The "IS NOT NULL" in each subquery matters: a single NULL among its ids would keep NOT IN from
// being true for any row, and nothing would be offered. The id as second sort key gives equal
// names a fixed order.
Side sideOf(MembershipChoice::Father father) {
  if (father == MembershipChoice::Father::User)
    return {QStringLiteral("id_user"), QStringLiteral("id_group"),
            QStringLiteral("SELECT id_group, group_name FROM __groups WHERE id_group NOT IN "
                           "(SELECT id_group FROM __users_of_groups WHERE id_user=? AND id_group IS NOT NULL) "
                           "ORDER BY group_name, id_group")};
  return {QStringLiteral("id_group"), QStringLiteral("id_user"),
          QStringLiteral("SELECT id_user, user_name FROM __users WHERE id_user NOT IN "
                         "(SELECT id_user FROM __users_of_groups WHERE id_group=? AND id_user IS NOT NULL) "
                         "ORDER BY user_name, id_user")};
}

// The page's record key; a new record is stored first. 0: none.
qint64 storedFather(CCQRXList& list) {
  const qint64 stored = static_cast<qint64>(Utilitaires::readNumber(list.mFatherValue));
  if (stored > 0) return stored;
  auto* page = dynamic_cast<QRXPageWindowInterface*>(list.window());
  // A page that cannot be saved yields 0, on which addTo stops before asking anything.
  if (page == nullptr || !page->SaveChanges(QString(), QString())) return 0;
  const qint64 rowID = page->pageRowID();
  if (rowID > 0) list.SetFatherValue(QString::number(rowID));
  return rowID > 0 ? rowID : 0;
}

// The two vectors run in parallel: rows[i] is the text shown for ids[i], so a row index from the
// dialog leads back to its key.
struct Offer {
  std::vector<qint64> ids;
  std::vector<QStringList> rows;
};

// A query that fails also gives an empty offer; addTo tells the two cases apart by the database's
// error code.
Offer offered(QRXDatabase& database, const Side& side, qint64 father) {
  Offer offer;
  PreparedStatementPtr query = database.Prepare(side.offerQuery);
  if (!query) return offer;
  query->Bind(0, father);
  const RecordSetPtr rows = query->SQLSelect();
  if (!rows) return offer;
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
    offer.ids.push_back(rows->IdxField(1).IntegerValue());
    offer.rows.push_back({rows->IdxField(2).StringValue()});
  }
  return offer;
}

// The error of the statement just sent, if any: the transaction rolled
// back, then the error shown once.
bool refused(QRXDatabase& database) {
  // Code and message are read before the rollback, which is a database call of its own and could
  // replace them.
  const qint64 code = database.ErrorCode();
  if (code == 0) return false;
  const QString message = database.ErrorMessage();
  database.Rollback();
  database.ShowError(code, message);
  return true;
}

// Every chosen row or none: BEGIN, each insert and the COMMIT (a deferred
// constraint answers only there) are checked.
bool writeRows(QRXDatabase& database, const Side& side, qint64 father, const std::vector<qint64>& chosen) {
  database.BeginTransaction();
  if (refused(database)) return false;
  for (const qint64 id : chosen) {
    DatabaseRecord row;
    row.Int64Column(side.fatherColumn, father);
    row.Int64Column(side.chosenColumn, id);
    {
      // Silence covers the insert alone and ends before refused, which shows the error itself.
      QRXDatabase::SilentErrors quiet(database);
      database.InsertRecord(kLinkTable, row);
    }
    if (refused(database)) return false;
  }
  database.Commit();
  return !refused(database);
}

}  // namespace

void MembershipChoice::addTo(CCQRXList& list, Father father) {
  if (list.mDatabase == nullptr) return;
  if (!list.canAddRecordsIn(kLinkTable)) {
    Utilitaires::Alerte(CCQRXList::kEditionIsNotAllowedHere(), QString(), false);
    return;
  }
  // Saving the page or waiting in the dialog can outlast the list, so the pointer is tested after
  // each.
  const QPointer<CCQRXList> alive(&list);
  const qint64 fatherID = storedFather(list);
  if (!alive || fatherID <= 0 || list.mDatabase == nullptr) return;
  QRXDatabasePtr database = list.mDatabase;
  const Side side = sideOf(father);
  const Offer offer = offered(*database, side, fatherID);
  if (offer.ids.empty()) {
    database->ShowLastError();
    if (database->ErrorCode() == 0)
      Utilitaires::Alerte(father == Father::User ? kNoGroupLeft() : kNoUserLeft(), QString(), false);
    return;
  }
  platform::ChoiceRequest request;
  request.parent = list.window();
  request.prompt = father == Father::User ? kChooseGroups() : kChooseUsers();
  request.rows = offer.rows;
  request.multiple = true;
  const std::optional<QList<int>> answer = platform::dialogs().chooseFromList(request);
  if (!answer || answer->isEmpty() || !alive) return;
  // With ids 4, 9, 12 and the answer 0, 2, chosen becomes 4, 12; an index outside the offer is
  // dropped.
  std::vector<qint64> chosen;
  for (const int index : *answer)
    if (index >= 0 && size_t(index) < offer.ids.size()) chosen.push_back(offer.ids[size_t(index)]);
  if (writeRows(*database, side, fatherID, chosen) && alive) list.RedrawListbox(true, false);
}
