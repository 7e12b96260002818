// QRXBasculerVersMenuItem: an entry of the Edit menu's switch-to submenu.
// Its text is a table related to a record list's table, its window tag the
// list (a closed list reads as none). Chosen, it opens the list window of
// that table, in the list's own database, restricted to the records related
// to the list's selected rows, or to every row of its current filter when
// none is selected. The list's menu enabling creates the entries.
//
// The related records are found by one of two joins on a column that both
// tables name alike: the destination holding the source's key (query A:
// one source record, many destination records), else the source holding the
// destination's key (query B). Each is tried with "limit 1" first, so the
// database tells which one it takes before anything large is read. Names
// come from the schema model; the source rows go in as their ids, or as
// the list's filter when nothing is selected, never read id by id.
#pragma once

#include "appbase/MenuModel.h"
#include "platform/Localization.h"
#include "records/QRXSelection.h"

#include <QString>
#include <optional>

class CCQRXList;
class QRXDatabase;

class QRXBasculerVersMenuItem : public MenuItem {
public:
  QRX_TEXT(QRXBasculerVersMenuItem, kNoDestinationList, "QRXBasculerVersMenuItem: CCQRXList arrivée introuvable !");

  QRXBasculerVersMenuItem() = default;
  QRXBasculerVersMenuItem(const QString& destinationTable, CCQRXList* sourceList);

  // The source list; none once it has closed.
  CCQRXList* sourceList() const;

  // The switch (always false, as the historical item answered; an item of
  // this class has no name that a handler could be bound to).
  bool action() override;
  MenuItem::Ptr clone() const override;

  // ------------------------------------------------ the queries, widget-free
  // Names as SQL writes them (SQLName() of the schema model).
  struct JoinNames {
    QString sourceTable;
    QString sourceKey;      // the list's key: its row ids are values of it
    QString sourceJoinKey;  // the source's key, or the application's alternate key
    QString destinationTable;
    QString destinationKey;      // the destination's primary key
    QString destinationJoinKey;  // the same, or the application's alternate key
  };
  // "SELECT DISTINCT D.key,D.joinKey FROM D JOIN S USING (joinColumn) WHERE
  // restriction": query A with joinColumn the source's join key, query B
  // with the destination's.
  static QString relatedQuery(const JoinNames& names, const QString& joinColumn, const QString& sourceRestriction);
  // The same rows as a sub-select of the destination's key alone.
  static QString relatedKeys(const JoinNames& names, const QString& joinColumn, const QString& sourceRestriction);

  // The condition that restricts the destination's key column to the rows
  // the answering query gives: its ids up to kMaxWrittenRowIDs, else the
  // query as a sub-select, "1=0" for none. Reads at most that many ids.
  static QString destinationRestriction(QRXDatabase& database, const QString& keyColumn, const QString& query,
                                        const QString& keysSubSelect);

private:
  std::optional<JoinNames> joinNames(QRXDatabase& database, CCQRXList& source, const QString& destinationKey) const;
};
