// Edits on the demonstration's pages as a user makes them, on the SQLite
// sample and on a PostgreSQL copy, every row read back through a second
// connection: an edit given up (No to "Save changes ?", the toolbar's
// Cancel, Ctrl+Esc) is gone when the record is opened again, OK on a page
// nobody changed writes nothing, and two pages on one record keep each
// other's changes. Every update of the tables watched
// here is counted by a trigger, so "nothing written" is seen, not guessed
// from equal values.
#include "DemoTestSupport.h"

#include "app/QRXApplication.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/RecordSet.h"
#include "db/engine/SQLiteDatabase.h"
#include "demo/DesignedListWindows.h"
#include "demo/DesignedPageWindows.h"
#include "fields/QRXTextField.h"
#include "list/CCQRXList.h"
#include "windows/QRXToolbarNavigation.h"

#include <QPointer>
#include <QTest>

namespace {

using demotest::q;

class PageEditsTest : public demotest::ReadBackDemoTest {
protected:
  void SetUp() override {
    ReadBackDemoTest::SetUp();
    if (HasFatalFailure()) return;
    countUpdatesOf({q("album"), q("playlist")});
  }

  // Every UPDATE statement run on the tables adds a row to page_writes.
  void countUpdatesOf(const QStringList& tables) {
    const bool pg = GetParam();
    ASSERT_TRUE(reader->SQLExecute(q("CREATE TABLE page_writes (\n  tablename VARCHAR(40)\n)")));
    if (pg) {
      ASSERT_TRUE(reader->SQLExecute(q("CREATE FUNCTION note_page_write() RETURNS trigger LANGUAGE plpgsql AS\n"
                                       "$$BEGIN INSERT INTO page_writes VALUES (TG_TABLE_NAME); RETURN NULL; END$$")));
    }
    for (const QString& table : tables) {
      const QString sql =
          pg ? q("CREATE TRIGGER %1_writes AFTER UPDATE ON %1\n  FOR EACH STATEMENT EXECUTE FUNCTION note_page_write()")
             : q("CREATE TRIGGER %1_writes AFTER UPDATE ON %1\nBEGIN\n  INSERT INTO page_writes VALUES ('%1');\nEND");
      ASSERT_TRUE(reader->SQLExecute(sql.arg(table))) << reader->ErrorMessage().toStdString();
    }
  }

  qint64 writes(const QString& table) {
    RecordSetPtr rows = reader->SQLSelect(q("select count(*) from page_writes where tablename = '%1'").arg(table));
    return rows && !rows->IsEOF() ? rows->IdxField(1).IntegerValue() : -1;
  }

  QString stored(const QString& table, const QString& column, qint64 id) {
    RecordSetPtr rows = reader->SQLSelect(
        q("select %2 from %1 where %1id = %3").arg(table, column, QString::number(id)));
    return rows && !rows->IsEOF() ? rows->IdxField(1).StringValue() : q("<none>");
  }

  // The record's page opened from the table's list, as a double click opens it.
  DesignedPageWindow* openFromList(const QString& table, qint64 id) {
    auto* window = qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, table, false));
    if (window == nullptr) return nullptr;
    CCQRXList* list = window->CCQRXList1();
    return dynamic_cast<DesignedPageWindow*>(list->OpenPageWindow(list->mListDatabaseIndex, table, id));
  }

  static QString alertsText() { return qrxtest::doubles().dialogs->shownTexts().join(u'|'); }
};

// The ways a user gives an edit up.
enum class GiveUp { AnswerNo, ToolbarCancel, Revert };

void giveUp(QRXPageWindow& page, GiveUp way) {
  switch (way) {
    case GiveUp::AnswerNo:
      qrxtest::doubles().dialogs->messageAnswers.push_back(3);  // "No"
      page.close();
      return;
    case GiveUp::ToolbarCancel: page.navigationToolbar()->ToolItemCancel->trigger(); return;
    case GiveUp::Revert:
      qrxtest::doubles().keys->held = platform::Command;
      QTest::keyClick(&page, Qt::Key_Escape, Qt::ControlModifier);
      qrxtest::doubles().keys->held = platform::NoModifier;
      return;
  }
}

TEST_P(PageEditsTest, AnEditGivenUpIsGoneWhenTheRecordIsOpenedAgainAndOkWritesNothing) {
  struct Page {
    const char* table;
    const char* field;
    const char* column;
  };
  const Page pages[] = {{"album", "QRXTFAlbum_Title", "Title"}, {"playlist", "QRXTFPlaylist_Name", "Name"}};
  const GiveUp ways[] = {GiveUp::AnswerNo, GiveUp::ToolbarCancel, GiveUp::Revert};
  for (const Page& p : pages) {
    const QString table = q(p.table);
    const QString before = stored(table, q(p.column), 6);
    for (const GiveUp way : ways) {
      for (const bool anotherBetween : {false, true}) {
        SCOPED_TRACE(
            q("%1, way %2, another record between: %3").arg(table).arg(int(way)).arg(anotherBetween).toStdString());
        QPointer<DesignedPageWindow> page = openFromList(table, 6);
        ASSERT_TRUE(page);
        auto* field = page->Control<QRXTextField>(q(p.field));
        ASSERT_EQ(field->text(), before);
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, q(" NO"));
        ASSERT_EQ(field->text(), before + q(" NO"));
        ASSERT_TRUE(page->ContentsChanged());
        giveUp(*page, way);
        ASSERT_TRUE(page.isNull() || !page->isVisible());
        EXPECT_EQ(stored(table, q(p.column), 6), before);

        if (anotherBetween) {
          DesignedPageWindow* other = openFromList(table, 7);
          ASSERT_TRUE(other);
          other->close();
        }
        const qint64 writesBefore = writes(table);
        QPointer<DesignedPageWindow> again = openFromList(table, 6);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->isVisible());
        EXPECT_EQ(again->Control<QRXTextField>(q(p.field))->text(), before);
        EXPECT_FALSE(again->ContentsChanged());
        again->navigationToolbar()->ToolItemOk->trigger();
        EXPECT_TRUE(again.isNull() || !again->isVisible());
        EXPECT_EQ(stored(table, q(p.column), 6), before);
        EXPECT_EQ(writes(table), writesBefore);
      }
    }
  }
  EXPECT_TRUE(qrxtest::doubles().dialogs->messageAnswers.empty());
}

// A second page on a record, made as another program would make its own
// (the open-window look-up would bring the first one forward).
DesignedPageWindow* secondPage(const QString& table, qint64 id) {
  QRXPageWindowInterface* page = QRXApp()->GetWindowPageForTableName(QRXDatabaseModule::QRXGetDatabase(1), table, id,
                                                                     false, QString());
  if (page == nullptr) return nullptr;
  page->BeforeEditing();
  page->CallWindowbeforeediting();
  page->showPageWindow();
  return dynamic_cast<DesignedPageWindow*>(page);
}

// Two pages on album 4 opened before either saves: A changes the title, B
// the artist; both changes are kept. Both change the title: B's OK asks
// once, naming the field, and stores the title the user chose.
TEST_P(PageEditsTest, TwoPagesOnOneAlbumKeepEachOthersChanges) {
  const QString title = stored(q("album"), q("Title"), 4);
  const QString artist = stored(q("album"), q("ArtistId"), 4);
  const QString otherArtist = artist == q("1") ? q("2") : q("1");
  QPointer<DesignedPageWindow> a = openFromList(q("album"), 4);
  QPointer<DesignedPageWindow> b = secondPage(q("album"), 4);
  ASSERT_TRUE(a && b && a != b);
  a->Control<QRXTextField>(q("QRXTFAlbum_Title"))->setText(title + q(" (A)"));
  a->navigationToolbar()->ToolItemOk->trigger();
  ASSERT_EQ(stored(q("album"), q("Title"), 4), title + q(" (A)"));
  b->Control<QRXTextField>(q("QRXTFAlbum_ArtistId"))->setText(otherArtist);
  b->navigationToolbar()->ToolItemOk->trigger();
  EXPECT_TRUE(b.isNull() || !b->isVisible());
  EXPECT_EQ(stored(q("album"), q("Title"), 4), title + q(" (A)"));
  EXPECT_EQ(stored(q("album"), q("ArtistId"), 4), otherArtist);
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty()) << alertsText().toStdString();

  const struct {
    const char* name;
    int answer;
    const char* typedOnB;
    const char* stored;
  } cases[] = {{"keep mine", 1, " (B)", " (B)"}, {"take stored", 3, " (B2)", " (A2)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qrxtest::doubles().dialogs->messages.clear();
    a = openFromList(q("album"), 4);
    b = secondPage(q("album"), 4);
    ASSERT_TRUE(a && b);
    a->Control<QRXTextField>(q("QRXTFAlbum_Title"))->setText(title + q(" (A2)"));
    a->navigationToolbar()->ToolItemOk->trigger();
    b->Control<QRXTextField>(q("QRXTFAlbum_Title"))->setText(title + q(c.typedOnB));
    qrxtest::doubles().dialogs->messageAnswers.push_back(c.answer);
    b->navigationToolbar()->ToolItemOk->trigger();
    const auto& asked = qrxtest::doubles().dialogs->messages;
    ASSERT_EQ(asked.size(), 1u) << alertsText().toStdString();
    EXPECT_EQ(asked[0].message, q("\"Album Title\" was changed elsewhere since this record was opened."));
    EXPECT_EQ(stored(q("album"), q("Title"), 4), title + q(c.stored));
    EXPECT_EQ(stored(q("album"), q("ArtistId"), 4), otherArtist);
    EXPECT_TRUE(b.isNull() || !b->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, PageEditsTest, testing::Bool(), demotest::EngineDemoTest::engineName);

}  // namespace
