// A record added from a list of one father's records, on the sample file as
// the program runs it: Artists ▸ Switch to ▸ album ▸ Add Record gives a new
// album of that artist, its key and name shown as from the artist's own
// page and stored with the album; switching from two artists presets none.
#include "DemoTestSupport.h"

#include "db/engine/RecordSet.h"
#include "demo/DesignedListWindows.h"
#include "demo/DesignedPageWindows.h"
#include "fields/QRXTextField.h"
#include "list/CCQRXList.h"
#include "list/QRXBasculerVersMenuItem.h"
#include "records/PageWindowFunctions.h"

#include <QApplication>

namespace {

using demotest::DemoTest;
using demotest::q;

class SwitchedLists : public DemoTest {
protected:
  void SetUp() override {
    DemoTest::SetUp();
    if (HasFatalFailure()) return;
    startApp();
    db = QRXDatabaseModule::QRXGetDatabase(1);
  }
  QString text(const QString& sql) {
    const RecordSetPtr rows = db->SQLSelect(sql);
    return rows && !rows->IsEOF() ? rows->IdxField(1).StringValue() : q("<none>");
  }
  // The album list the switch from the artists selected opens.
  CCQRXList* switchToAlbums(const std::vector<qint64>& artists) {
    auto* window = qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, q("artist"), false));
    if (window == nullptr) return nullptr;
    CCQRXList& list = *window->CCQRXList1();
    list.mSelectedRowIDs->RemoveAllElements();
    list.mSelectedRowIDs->AddElements(artists);
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    QRXBasculerVersMenuItem(q("album"), &list).action();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* opened = qobject_cast<DesignedListWindow*>(widget);
      if (opened != nullptr && !before.contains(widget) &&
          opened->CCQRXList1()->modelTableName().compare(q("album"), Qt::CaseInsensitive) == 0)
        return opened->CCQRXList1();
    }
    return nullptr;
  }
  // The page of a new album, opened by the list's Add.
  static DesignedPageWindow* addedAlbum(CCQRXList& albums) {
    albums.DoAddRecord();
    for (QRXPageWindowInterface* page : QRXDatabaseModule::QRXOpenPageWindows())
      if (page != nullptr && page->pageTableName().compare(q("album"), Qt::CaseInsensitive) == 0 &&
          page->pageRowID() == 0)
        return dynamic_cast<DesignedPageWindow*>(page);
    return nullptr;
  }

  QRXDatabasePtr db;
};

TEST_F(SwitchedLists, ARecordAddedFromTheAlbumsOfOneArtistIsThatArtists) {
  CCQRXList* albums = switchToAlbums({3});
  ASSERT_NE(albums, nullptr);
  ASSERT_EQ(albums->mActualRecordCount, text(q("select count(*) from album where ArtistId=3")).toLongLong());
  DesignedPageWindow* page = addedAlbum(*albums);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Control<QRXTextField>(q("QRXTFAlbum_ArtistId"))->text(), q("3"));
  EXPECT_EQ(page->Control<QRXTextField>(q("QRXTFArtist_Name"))->text(),
            text(q("select Name from artist where ArtistId=3")));
  page->Control<QRXTextField>(q("QRXTFAlbum_Title"))->setText(q("Live; \"at home\""));
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(text(q("select ArtistId from album where Title='Live; \"at home\"'")), q("3"));
  page->close();

  // Show All: the list is no longer one artist's.
  albums->_EditionShowAllMenu_Action();
  EXPECT_FALSE(albums->restrictedFather().has_value());
}

TEST_F(SwitchedLists, TheAlbumsOfTwoArtistsHaveNoFatherToGive) {
  CCQRXList* albums = switchToAlbums({3, 4});
  ASSERT_NE(albums, nullptr);
  EXPECT_FALSE(albums->restrictedFather().has_value());
  DesignedPageWindow* page = addedAlbum(*albums);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Control<QRXTextField>(q("QRXTFAlbum_ArtistId"))->text(), QString());
  EXPECT_EQ(page->Control<QRXTextField>(q("QRXTFArtist_Name"))->text(), QString());
  page->close();
}

}  // namespace
