// QRXBasculerVersMenuItem: an entry of the Edit menu's switch-to submenu.
// Its text is a table related to a record list's table, its window tag the
// list (a closed list reads as none). Chosen, it opens the list window of
// that table, in the list's own database, restricted to the records related
// to the list's selected rows, or to every row of its current filter when
// none is selected. The list's menu enabling creates the entries.
//
// The related records are those the links of the schema model (the
// foreign keys) tie to the source rows: a destination record whose linked
// column equals the linked column of a source row, through any link
// between the two tables (customer.SupportRepId = employee.EmployeeId
// gives an employee's customers, and a customer's employee). Two tables no
// link ties (a table the program names in specificSwitchToTables and its
// window does not take over) are joined, as they always were, on a column
// both tables hold under the same name: the destination holding the
// source's key (query A), else the source holding the destination's key
// (query B); a pair with neither is refused with one alert in words, no
// query sent. The query is tried with "limit 1" first, so the database
// tells whether it takes it before anything large is read. Names come
// from the schema model; the source rows go in as their ids, or as the
// list's filter when nothing is selected, never read id by id.
#pragma once

#include "appbase/MenuModel.h"
#include "platform/Localization.h"
#include "records/QRXSelection.h"

#include <QString>
#include <optional>
#include <vector>

class CCQRXList;
class QRXDatabase;
class QRXTable;

class QRXBasculerVersMenuItem : public MenuItem {
public:
  QRX_TEXT(QRXBasculerVersMenuItem, kNoDestinationList, "QRXBasculerVersMenuItem: CCQRXList arrivée introuvable !");
  QRX_TEXT(QRXBasculerVersMenuItem, kNoRelation, "No link ties these two tables.");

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
    QString sourceJoinKey;  // the source's key column, or the application's alternate key; "": none
    QString destinationTable;
    QString destinationIds;      // the destination's record ids as a query selects them (D.key)
    QString destinationKeys;     // its key's columns, as a sub-select selects them (D.key)
    QString destinationJoinKey;  // its key column, or the application's alternate key; "": none
  };
  // "SELECT DISTINCT D.key,D.joinKey FROM D JOIN S USING (joinColumn) WHERE
  // restriction": query A with joinColumn the source's join key, query B
  // with the destination's.
  static QString relatedQuery(const JoinNames& names, const QString& joinColumn, const QString& sourceRestriction);
  // The same rows as a sub-select of the destination's key alone.
  static QString relatedKeys(const JoinNames& names, const QString& joinColumn, const QString& sourceRestriction);

  // A link between the two tables: a column of each that hold equal values.
  struct LinkedColumns {
    QString source;
    QString destination;
  };
  // The columns of every link of the schema model from the source table to
  // the destination, as SQL writes them; none when no link ties them. Links
  // of many records to many (through a table of their own) tie no columns.
  static std::vector<LinkedColumns> linkedColumns(const QRXTable& source, const QRXTable& destination);
  // "SELECT D.key FROM D WHERE D.d1 IN (SELECT S.s1 FROM S WHERE
  // restriction) OR …": each destination record once, whatever the number
  // of source rows it is tied to. The sub-selects name the source table in
  // a scope of their own, so a table linked to itself reads right too.
  // keysOnly selects the destination's key columns (a sub-select) rather
  // than its ids.
  static QString linkedQuery(const JoinNames& names, const std::vector<LinkedColumns>& links,
                             const QString& sourceRestriction, bool keysOnly = false);

  // The condition that restricts the destination's records, named as the
  // qualifier says, to the rows the answering query gives: its ids up to
  // kMaxWrittenRowIDs, else the query as a sub-select of its keys, "1=0"
  // for none. Reads at most that many ids.
  static QString destinationRestriction(QRXDatabase& database, const RecordNames& names, const QString& qualifier,
                                        const QString& query, const QString& keysSubSelect);

private:
  // The two queries of a switch: the related rows as read (their key
  // first) and as a sub-select of their key alone.
  struct RelatedRows {
    QString query;
    QString keys;
  };
  std::optional<JoinNames> joinNames(QRXDatabase& database, CCQRXList& source) const;
  // None when the tables cannot be related (said in words) or the database
  // refused the query (its answer shown).
  std::optional<RelatedRows> relatedRows(QRXDatabase& database, CCQRXList& source, const JoinNames& names,
                                         const QString& restriction) const;
};
