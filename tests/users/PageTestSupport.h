// What the tests of the administration pages share: the users layer
// registered with the factory's requests noted, an administrator logged
// in, the pages opened as the factory makes and prepares them, the rights
// rows read back from another connection, and each test body run again
// with the users-and-groups database as database 2.
#pragma once

#include "UsersTestSupport.h"

#include "fields/QRXWindowPageDefaut.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "windows/QRXPageWindow.h"

#include <QApplication>

namespace userstest {

struct OpenedPage {
  QString kind;
  QString table;
  qint64 rowID;
};

// A "CHECK" cell is ticked by these texts.
inline bool isTicked(const QString& cell) {
  return cell == QLatin1String("1") || cell.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// A record list's rows, cells joined by "|", check cells as "x" or "-"
// (ticked by their text, or by the tick a painted cell carries).
inline QStringList listRows(CCQRXList& list, const QList<int>& checkColumns) {
  QStringList rows;
  CommonListBox* grid = list.inListbox();
  for (qint64 r = 0; r < grid->RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < grid->ColumnCount(); ++c)
      if (checkColumns.contains(c))
        cells << (isTicked(grid->Cell(r, c)) || grid->CellCheck(r, c) ? q("x") : q("-"));
      else
        cells << grid->Cell(r, c);
    rows << cells.join(u'|');
  }
  return rows;
}

class AdministrationPageTest : public UsersTest {
protected:
  void SetUp() override {
    UsersTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    qrxusers::registerUsersLayer();
    auto pages = framework().newAdministrationPage;
    framework().newAdministrationPage = [this, pages](const QString& kind, const QRXDatabasePtr& database,
                                                      const QString& table, qint64 rowID) {
      opened.push_back({kind, table, rowID});
      return pages(kind, database, table, rowID);
    };
    framework().newDefaultPageWindow = [](const QRXDatabasePtr& database, const QString& table, qint64 rowID) {
      return qrxfields::newDefaultPageWindow(database, table, rowID);
    };
    logInAdministrator(idOf("boss"));
  }
  void TearDown() override {
    qrxtest::doubles().keys->held = platform::NoModifier;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* page = qobject_cast<QRXPageWindow*>(w)) {
        page->ReleaseRecordLock();
        delete page;
      }
    UsersTest::TearDown();
  }

  // The page of the row, as the factory makes and prepares it, on the
  // users-and-groups database.
  template <class Page>
  Page* open(const char* table, qint64 rowID) {
    QRXPageWindowInterface* made = app->GetWindowPageForTableName(QRXDatabaseModule::QRXGetUserAndGroupDatabase(),
                                                                  q(table), rowID, false, QString());
    auto* page = dynamic_cast<Page*>(made);
    if (!page) return nullptr;
    page->BeforeEditing();
    page->show();
    return page;
  }
  // Gives the record back, as closing the window would, and ends the page.
  static void finish(QRXPageWindow* page) {
    page->ReleaseRecordLock();
    delete page;
  }
  // The top-level page window of the table, none when there is none.
  static QRXPageWindow* pageOf(const char* table) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<QRXPageWindow*>(w); p && p->mTableName == q(table)) return p;
    return nullptr;
  }

  // The group's rights rows as stored, in table and field order, each
  // "table|field|see|palette|read|write|delete|admin" with 1, 0 or N(ULL).
  QStringList storedRights(qint64 group) {
    QString sql = q("select table_name,field_name");
    for (const char* c :
         {"allow_see_table", "allow_see_table_in_palette", "allow_read", "allow_write", "allow_delete", "admin_rights"})
      sql += q(",case when %1 is null then 'N' when %1 then '1' else '0' end").arg(QLatin1String(c));
    RecordSetPtr rows = scratch.query(sql + q(" from __rights_of_groups where id_group=%1 order by 1,2").arg(group));
    QStringList out;
    for (; rows && !rows->IsEOF(); rows->MoveNext()) {
      QStringList cells;
      for (int i = 1; i <= 8; ++i) cells << rows->IdxField(i).StringValue();
      out << cells.join(u'|');
    }
    return out;
  }
  // A whole-table row of the group with only allow_read set, the other
  // five rights NULL, as a read-only insertion leaves them.
  qint64 insertNullRights(qint64 group, const char* table) {
    const bool yes = scratch.exec(
        q("insert into __rights_of_groups (id_group,table_name,field_name,allow_read) values (%1,'%2','*',%3)")
            .arg(group)
            .arg(QLatin1String(table), isPostgres() ? q("true") : q("1")));
    if (!yes) return -1;
    RecordSetPtr rows = scratch.query(
        q("select max(id_rights_of_group) from __rights_of_groups where id_group=%1 and table_name='%2'")
            .arg(group)
            .arg(QLatin1String(table)));
    return rows && !rows->IsEOF() ? rows->IdxField(1).IntegerValue() : -1;
  }

  // The body in each arrangement of the registry: the users-and-groups
  // database as database 1, then as database 2.
  void inBothRegistries(const std::function<void()>& body) {
    body();
    if (HasFailure()) return;
    SCOPED_TRACE("users and groups in database 2");
    ASSERT_TRUE(decoy.install({idOf("clerk"), idOf("boss")})) << decoy.why.toStdString();
    body();
  }

  std::vector<OpenedPage> opened;
  DecoyFirst decoy;
};

}  // namespace userstest
