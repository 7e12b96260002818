// The four demo pages whose linked field lets the user change a link (the
// album's artist, the customer's sales representative, the invoice's
// customer, the employee's superior), on the sample in SQLite and on a
// music store in PostgreSQL. Whatever way the user links a record (a
// single match taken on leaving the field, a choice in its menu, a record
// created through "Create new…"), the page's own key column takes that
// record's key and OK stores it, the linked record is never written from
// the page, and Cancel stores nothing. A key typed into the key column
// shows its record's name once the field is left. Amounts show as the
// lists show them and a typed amount is stored as typed.
#include "DemoTestSupport.h"

#include "db/engine/RecordSet.h"
#include "demo/DesignedPageWindows.h"
#include "fields/QRXTextField.h"
#include "records/PageWindowFunctions.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <algorithm>
#include <optional>

namespace {

using demotest::q;

struct PageCase {
  const char* table;
  qint64 id;
  const char* linkField;  // the linked field the user picks in
  const char* keyField;   // the page's own column the join names
  const char* keyColumn;
  const char* linkedTable;
  const char* linkedKey;
  const char* linkedColumn;
  // The fields filled on the page of a record created from the field.
  std::vector<std::pair<const char*, const char*>> newRecord;
};

const std::vector<PageCase>& pageCases() {
  static const std::vector<PageCase> cases = {
      {"album",
       4,
       "QRXTFArtist_Name",
       "QRXTFAlbum_ArtistId",
       "ArtistId",
       "artist",
       "ArtistId",
       "Name",
       {{"QRXTFArtist_Name", "Les \"Nouveaux\"; l'Artiste"}}},
      {"customer",
       5,
       "QRXTFEmployee_LastName",
       "QRXTFCustomer_SupportRepId",
       "SupportRepId",
       "employee",
       "EmployeeId",
       "LastName",
       {{"QRXTFEmployee_LastName", "Zappa; 'Z'"}, {"QRXTFEmployee_FirstName", "Moon"}}},
      {"invoice",
       8,
       "QRXTFCustomer_LastName",
       "QRXTFInvoice_CustomerId",
       "CustomerId",
       "customer",
       "CustomerId",
       "LastName",
       {{"QRXTFCustomer_FirstName", "Ana"},
        {"QRXTFCustomer_LastName", "D'Ávila; Neto"},
        {"QRXTFCustomer_Email", "ana@example.org"}}},
      {"employee",
       4,
       "QRXTFEmployee_LastName1",
       "QRXTFEmployee_ReportsTo",
       "ReportsTo",
       "employee",
       "EmployeeId",
       "LastName",
       {{"QRXTFEmployee_LastName", "Boss"}, {"QRXTFEmployee_FirstName", "Big"}}},
  };
  return cases;
}

// A record to link and the text the field's contains-search finds it by:
// alone, or among 2 to 100 records (so the menu holds it whatever the
// engine's order).
struct Target {
  qint64 id = 0;
  QString name;
  QString typed;
};

class LinkedPages : public demotest::EngineDemoTest {
protected:
  qint64 scalar(const QString& sql) {
    RecordSetPtr rows = db->SQLSelect(sql);
    return rows && !rows->IsEOF() && !rows->IdxField(1).IsNull() ? rows->IdxField(1).IntegerValue() : -1;
  }
  QString storedKey(const PageCase& c, qint64 id) {
    return QString::number(scalar(q("select %1 from %2 where %3 = %4")
                                      .arg(q(c.keyColumn), q(c.table), db->GetPrimaryKeyForTable(q(c.table)))
                                      .arg(id)));
  }
  // The linked table as stored: every row's key and shown column.
  QStringList linkedRows(const PageCase& c) {
    QStringList rows;
    RecordSetPtr set = db->SQLSelect(
        q("select %1, %2 from %3 order by %1").arg(q(c.linkedKey), q(c.linkedColumn), q(c.linkedTable)));
    for (; set && !set->IsEOF(); set->MoveNext())
      rows << set->IdxField(1).StringValue() + u'|' + set->IdxField(2).StringValue();
    return rows;
  }

  std::optional<Target> target(const PageCase& c, const QStringList& except, bool alone) {
    QList<std::pair<qint64, QString>> rows;
    for (const QString& row : linkedRows(c)) rows.append({row.section(u'|', 0, 0).toLongLong(), row.section(u'|', 1)});
    const auto matches = [&rows](const QString& typed) {
      int count = 0;
      for (const auto& row : rows) count += row.second.toUpper().contains(typed.toUpper()) ? 1 : 0;
      return count;
    };
    for (const auto& [id, name] : rows) {
      if (except.contains(QString::number(id)) || name.size() < 3) continue;
      bool plain = true;
      for (QChar ch : name) plain = plain && (ch.isLetter() || ch == u' ') && ch.unicode() < 128;
      // The menu tells records apart by their names only.
      const auto sameName = [&name](const auto& row) { return row.second.compare(name, Qt::CaseInsensitive) == 0; };
      if (!plain || std::count_if(rows.begin(), rows.end(), sameName) != 1) continue;
      if (alone && matches(name) == 1) return Target{id, name, name};
      for (qsizetype length = 2; !alone && length < name.size(); ++length) {
        const int count = matches(name.left(length));
        if (count >= 2 && count <= 100) return Target{id, name, name.left(length)};
      }
    }
    return std::nullopt;
  }

  DesignedPageWindow* openPage(const char* table, qint64 id) {
    return dynamic_cast<DesignedPageWindow*>(QRXDatabaseModule::QRXOpenPageWindow(db, q(table), id, false, QString()));
  }
  static void press(QRXTextField* field, int afterMs) {
    qrxtest::doubles().clock->advanceMs(afterMs);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(field, &down);
  }
  // Unlocks the linked field by a double click, as the user does; the
  // field then has the keyboard focus and its text selected.
  static void unlock(DesignedPageWindow& page, QRXTextField* field) {
    press(field, 1000);
    press(field, 100);
    EXPECT_FALSE(field->IsLocked());
    EXPECT_EQ(page.focusWidget(), field);
    EXPECT_EQ(field->selectedText(), field->text());
  }
  // "Create new…" from the field's contextual menu, the new record's page
  // filled and stored with OK; its key.
  qint64 createFrom(DesignedPageWindow& page, QRXTextField* field, const PageCase& c) {
    qrxtest::doubles().popupMenus->choices = {q("CreateNew")};
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(30, 30));
    QCoreApplication::sendEvent(field, &event);
    DesignedPageWindow* created = nullptr;
    for (DesignedPageWindow* window : windowsOf<DesignedPageWindow>())
      if (window != &page && window->pageRowID() == 0 &&
          window->pageTableName().compare(q(c.linkedTable), Qt::CaseInsensitive) == 0)
        created = window;
    EXPECT_TRUE(created);
    if (created == nullptr) return -1;
    for (const auto& [name, value] : c.newRecord) created->Control<QRXTextField>(q(name))->setText(q(value));
    created->okAndClose();
    return scalar(q("select max(%1) from %2").arg(q(c.linkedKey), q(c.linkedTable)));
  }
};

}  // namespace

TEST_P(LinkedPages, ThePickedOrCreatedRecordIsTheStoredLink) {
  enum class Way { SingleMatch, MenuChoice, Created };
  const struct {
    Way way;
    const char* name;
  } ways[] = {{Way::SingleMatch, "single match"}, {Way::MenuChoice, "menu choice"}, {Way::Created, "created"}};
  for (const PageCase& c : pageCases()) {
    for (const auto& way : ways) {
      for (const bool ok : {true, false}) {
        SCOPED_TRACE(std::string(c.table) + ", " + way.name + (ok ? ", OK" : ", Cancel"));
        closeAllWindows();
        const QString before = storedKey(c, c.id);
        const QStringList linkedBefore = linkedRows(c);
        DesignedPageWindow* page = openPage(c.table, c.id);
        ASSERT_TRUE(page);
        auto* link = page->Control<QRXTextField>(q(c.linkField));
        auto* key = page->Control<QRXTextField>(q(c.keyField));
        ASSERT_EQ(key->text(), before);
        ASSERT_TRUE(link->IsLocked());
        qint64 linked = -1;
        if (way.way == Way::Created) {
          linked = createFrom(*page, link, c);
        } else {
          const std::optional<Target> pick = target(c, {before, QString::number(c.id)}, way.way == Way::SingleMatch);
          ASSERT_TRUE(pick);
          unlock(*page, link);
          if (way.way == Way::MenuChoice) qrxtest::doubles().popupMenus->choices = {pick->name};
          link->insert(pick->typed);
          leave(link);
          EXPECT_EQ(link->text(), pick->name);
          linked = pick->id;
        }
        ASSERT_GT(linked, 0);
        EXPECT_EQ(key->text(), QString::number(linked));
        EXPECT_TRUE(page->ContentsChanged());
        if (ok)
          page->okAndClose();
        else
          page->cancelAndClose();
        EXPECT_EQ(storedKey(c, c.id), ok ? QString::number(linked) : before);
        // The page wrote none of the linked records; a created one is new.
        const QStringList linkedAfter = linkedRows(c);
        EXPECT_EQ(linkedAfter.mid(0, linkedBefore.size()), linkedBefore);
        EXPECT_EQ(linkedAfter.size(), linkedBefore.size() + (way.way == Way::Created ? 1 : 0));
        EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
            << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
      }
    }
  }
}

TEST_P(LinkedPages, AKeyTypedIntoTheKeyColumnShowsItsRecordOnceLeft) {
  for (const PageCase& c : pageCases()) {
    SCOPED_TRACE(c.table);
    closeAllWindows();
    DesignedPageWindow* page = openPage(c.table, c.id);
    ASSERT_TRUE(page);
    auto* link = page->Control<QRXTextField>(q(c.linkField));
    auto* key = page->Control<QRXTextField>(q(c.keyField));
    const std::optional<Target> other = target(c, {key->text(), QString::number(c.id)}, false);
    ASSERT_TRUE(other);
    key->setText(QString::number(other->id));
    leave(key);
    EXPECT_EQ(link->text(), other->name);
    EXPECT_TRUE(link->IsLocked());
    page->okAndClose();
    EXPECT_EQ(storedKey(c, c.id), QString::number(other->id));
  }
}

// An invoice made from scratch, its customer created from the page: the
// invoice stores that customer and the amount typed.
TEST_P(LinkedPages, ANewInvoiceStoresTheCustomerCreatedForItAndTheAmountTyped) {
  const PageCase& c = pageCases()[2];
  DesignedPageWindow* invoice = openPage("invoice", 0);
  ASSERT_TRUE(invoice);
  auto* total = invoice->Control<QRXTextField>(q("QRXTFInvoice_Total"));
  total->setText(q("1,234.50"));
  const qint64 customer = createFrom(*invoice, invoice->Control<QRXTextField>(q(c.linkField)), c);
  ASSERT_GT(customer, 0);
  EXPECT_EQ(invoice->Control<QRXTextField>(q("QRXTFInvoice_CustomerId"))->text(), QString::number(customer));
  EXPECT_EQ(invoice->Control<QRXTextField>(q("QRXTFCustomer_FirstName"))->text(), q("Ana"));
  invoice->okAndClose();
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
  const qint64 stored = scalar(q("select max(InvoiceId) from invoice"));
  EXPECT_EQ(scalar(q("select CustomerId from invoice where InvoiceId = %1").arg(stored)), customer);
  EXPECT_EQ(scalar(q("select count(*) from invoice where InvoiceId = %1 and Total = 1234.5").arg(stored)), 1);

  // The stored invoice shows its amount as the lists do.
  closeAllWindows();
  DesignedPageWindow* again = openPage("invoice", stored);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Control<QRXTextField>(q("QRXTFInvoice_Total"))->text(), q("1,234.50"));
}

INSTANTIATE_TEST_SUITE_P(Engines, LinkedPages, testing::Values(false, true), LinkedPages::engineName);
