// What a page's save stores and what it tells, on the SQLite sample and on
// a PostgreSQL music store, every row read back through the program's
// connection: a stored record's key is shown, not edited, on the default
// page (a new record's key is typed and stored); an empty choice stores
// NULL; a linked name follows the key typed, through the tables between;
// and a save the database refuses says why in one alert, in words, leaving
// the row as it was and the page open.
#include "DemoTestSupport.h"

#include "db/engine/RecordSet.h"
#include "demo/DesignedPageWindows.h"
#include "fields/CCQRXTextField.h"
#include "fields/QRXTextField.h"
#include "fields/QRXWindowPageDefaut.h"
#include "fields/pickers/CCQRXDateControl.h"
#include "fields/pickers/QRXPopupMenu.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using demotest::q;

class PageSaves : public demotest::EngineDemoTest {
protected:
  QString text(const QString& sql) {
    RecordSetPtr rows = db->SQLSelect(sql);
    if (!rows || rows->IsEOF()) return q("<none>");
    return rows->IdxField(1).IsNull() ? q("<null>") : rows->IdxField(1).StringValue();
  }
  // The whole row as text, to see that a refused save left it as it was.
  QString row(const char* table, const char* key, qint64 id) {
    RecordSetPtr rows = db->SQLSelect(q("select * from %1 where %2 = %3").arg(q(table), q(key)).arg(id));
    QStringList values;
    for (int i = 1; rows && !rows->IsEOF() && i <= rows->FieldCount(); ++i)
      values << (rows->IdxField(i).IsNull() ? q("<null>") : rows->IdxField(i).StringValue());
    return values.join(u'|');
  }

  QRXPageWindow* openPage(const char* table, qint64 id) {
    return dynamic_cast<QRXPageWindow*>(QRXDatabaseModule::QRXOpenPageWindow(db, q(table), id, false, QString()));
  }
  static QLineEdit* defaultPageField(QRXWindowPageDefaut& page, const char* column) {
    for (CCQRXControl* control : page.generatedControls())
      if (auto* text = qobject_cast<CCQRXTextField*>(control);
          text != nullptr && text->GetFieldName().compare(q(column), Qt::CaseInsensitive) == 0)
        return text->inTextField;
    return nullptr;
  }
  static QStringList alerts() {
    QStringList shown;
    for (const platform::MessageRequest& m : qrxtest::doubles().dialogs->messages)
      shown << m.message + q(" / ") + m.explanation;
    return shown;
  }
};

}  // namespace

// Genre 2 on the default page, whose key the program itself locks: typing
// into its key changes nothing, so closing asks nothing and stores
// nothing. A new genre's key is typed and stored, and shown, not edited,
// from then on.
TEST_P(PageSaves, AStoredRecordsKeyIsShownNotEditedAndANewRecordsKeyIsStored) {
  const QString genre = row("genre", "GenreId", 2);
  auto* page = dynamic_cast<QRXWindowPageDefaut*>(openPage("genre", 2));
  ASSERT_TRUE(page);
  QLineEdit* key = defaultPageField(*page, "GenreId");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->text(), q("2"));
  EXPECT_TRUE(key->isReadOnly());
  QTest::keyClick(key, Qt::Key_End);
  QTest::keyClicks(key, q("99"));
  EXPECT_EQ(key->text(), q("2"));
  EXPECT_FALSE(page->ContentsChanged());
  QPointer<QRXWindowPageDefaut> closing = page;
  page->close();
  EXPECT_TRUE(closing.isNull() || !closing->isVisible());
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  EXPECT_EQ(row("genre", "GenreId", 2), genre);
  EXPECT_EQ(text(q("select count(*) from genre where GenreId = 299")), q("0"));

  auto* added = dynamic_cast<QRXWindowPageDefaut*>(openPage("genre", 0));
  ASSERT_TRUE(added);
  QLineEdit* newKey = defaultPageField(*added, "GenreId");
  ASSERT_TRUE(newKey);
  EXPECT_FALSE(newKey->isReadOnly());
  QTest::keyClicks(newKey, q("299"));
  defaultPageField(*added, "Name")->setText(q("Bossa; \"Nova\""));
  ASSERT_TRUE(added->SaveChanges(QString(), QString())) << alerts().join(u'\n').toStdString();
  EXPECT_EQ(text(q("select Name from genre where GenreId = 299")), q("Bossa; \"Nova\""));
  EXPECT_EQ(newKey->text(), q("299"));
  EXPECT_TRUE(newKey->isReadOnly());
  added->close();
}

// A new track with no genre stores NULL, not an empty text the genres'
// key check refuses; a stored track whose genre is emptied too. The album
// id typed shows the album's title and, through the album, its artist.
TEST_P(PageSaves, AnEmptyChoiceStoresNullAndTheLinkedNamesFollowTheAlbumTyped) {
  auto* track = dynamic_cast<DesignedPageWindow*>(openPage("track", 0));
  ASSERT_TRUE(track);
  track->Control<QRXTextField>(q("QRXTFTrack_Name"))->setText(q("Sans genre; \"live\""));
  auto* album = track->Control<QRXTextField>(q("QRXTFTrack_AlbumId"));
  album->setText(q("1"));
  leave(album);
  EXPECT_EQ(track->Control<QRXTextField>(q("QRXTFAlbum_Title"))->text(),
            text(q("select Title from album where AlbumId = 1")));
  EXPECT_EQ(track->Control<QRXTextField>(q("QRXTFArtist_Name"))->text(),
            text(q("select ar.Name from album al join artist ar on ar.ArtistId = al.ArtistId where al.AlbumId = 1")));
  // Another album: both names follow; no album: both are empty.
  const QString other = text(q("select min(AlbumId) from album al where al.ArtistId <> "
                               "(select ArtistId from album where AlbumId = 1)"));
  album->setText(other);
  leave(album);
  EXPECT_EQ(
      track->Control<QRXTextField>(q("QRXTFArtist_Name"))->text(),
      text(q("select ar.Name from album al join artist ar on ar.ArtistId = al.ArtistId where al.AlbumId = ") + other));
  album->setText(QString());
  leave(album);
  EXPECT_EQ(track->Control<QRXTextField>(q("QRXTFAlbum_Title"))->text(), QString());
  EXPECT_EQ(track->Control<QRXTextField>(q("QRXTFArtist_Name"))->text(), QString());
  album->setText(q("1"));
  leave(album);

  track->Control<QRXPopupMenu>(q("QRXTFTrack_MediaTypeId"))->SetListIndex(0);
  ASSERT_EQ(track->Control<QRXPopupMenu>(q("QRXTFTrack_GenreId"))->GetValue(), QString());
  track->Control<QRXTextField>(q("QRXTFTrack_Milliseconds"))->setText(q("180000"));
  track->Control<QRXTextField>(q("QRXTFTrack_UnitPrice"))->setText(q("0.99"));
  ASSERT_TRUE(track->SaveChanges(QString(), QString())) << alerts().join(u'\n').toStdString();
  const QString stored = text(q("select max(TrackId) from track"));
  EXPECT_EQ(text(q("select Name from track where TrackId = ") + stored), q("Sans genre; \"live\""));
  EXPECT_EQ(text(q("select GenreId from track where TrackId = ") + stored), q("<null>"));
  EXPECT_EQ(text(q("select AlbumId from track where TrackId = ") + stored), q("1"));
  track->close();

  auto* twelve = dynamic_cast<DesignedPageWindow*>(openPage("track", 12));
  ASSERT_TRUE(twelve);
  ASSERT_NE(text(q("select GenreId from track where TrackId = 12")), q("<null>"));
  twelve->Control<QRXPopupMenu>(q("QRXTFTrack_GenreId"))->SetListIndex(-1);
  ASSERT_TRUE(twelve->SaveChanges(QString(), QString())) << alerts().join(u'\n').toStdString();
  EXPECT_EQ(text(q("select GenreId from track where TrackId = 12")), q("<null>"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
}

// Invoice 7 without its date, album 4 with an artist that does not exist:
// one alert each, in words, the engine's text as the detail, however
// long the alert stays up (its event loop runs the program's timers);
// the row is as it was and the page stays open.
TEST_P(PageSaves, ARefusedSaveSaysWhyOnceInWords) {
  // The alert is modal: while it is up, the program goes on with its
  // timers and redraws; it stays up over two of the menu timer's passes.
  bool waiting = false;
  qrxtest::doubles().dialogs->onMessage = [this, &waiting](const platform::MessageRequest&) {
    if (waiting) return;
    waiting = true;
    QSignalSpy passes(app->theMenuTimer.get(), &QTimer::timeout);
    while (passes.size() < 2 && passes.wait(2000)) {
    }
    EXPECT_EQ(passes.size(), 2);
    waiting = false;
  };
  struct Case {
    const char* table;
    const char* key;
    qint64 id;
    const char* words;
    std::function<void(DesignedPageWindow&)> edit;
  };
  const Case cases[] = {
      {"invoice", "InvoiceId", 7, "Invoice Date must have a value",
       [](DesignedPageWindow& page) { page.Control<CCQRXDateControl>(q("CCQRXDateControl1"))->EditClear(); }},
      {"album", "AlbumId", 4, "No record of \"artist\" has the key 9999",
       [](DesignedPageWindow& page) {
         auto* artist = page.Control<QRXTextField>(q("QRXTFAlbum_ArtistId"));
         artist->setText(q("9999"));
         leave(artist);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    qrxtest::doubles().dialogs->messages.clear();
    const QString before = row(c.table, c.key, c.id);
    QPointer<DesignedPageWindow> page = dynamic_cast<DesignedPageWindow*>(openPage(c.table, c.id));
    ASSERT_TRUE(page);
    c.edit(*page);
    page->okAndClose();
    const QStringList shown = alerts();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    const platform::MessageRequest& alert = qrxtest::doubles().dialogs->messages.front();
    EXPECT_EQ(alert.message, q(c.words));
    EXPECT_FALSE(alert.explanation.isEmpty());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(row(c.table, c.key, c.id), before);
    // The connection is usable at once: no transaction was left open.
    EXPECT_EQ(text(q("select count(*) from %1 where %2 = %3").arg(q(c.table), q(c.key)).arg(c.id)), q("1"));
    page->cancelAndClose();
  }
  qrxtest::doubles().dialogs->onMessage = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Engines, PageSaves, testing::Values(false, true), PageSaves::engineName);
