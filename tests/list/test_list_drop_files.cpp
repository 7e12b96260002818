// Picture and PDF files dropped on a record list, through the grid's drag
// events, on SQLite and PostgreSQL, read back from a second connection:
// one record per file in the format its extension names, tied to the
// page's record, the files that cannot be stored, and the link row of a
// many-to-many list in the file's own transaction.
#include "ListDropFixture.h"

#include "fields/PictureFixtures.h"
#include "list/ListDrag.h"

#include <QTemporaryDir>

using namespace listtest;

namespace {

class ListDropFiles : public DropFixture {
protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = files.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QByteArray pictureAs(const char* format) { return picturetest::encoded(picture, format); }

  // The artworks of an artist's page, made of the files dropped on it.
  CountingList& artworksOf(const QString& fatherValue, QWidget* window = nullptr,
                           const QString& titleColumn = q("artwork.caption")) {
    return makeList(window ? *window : page, [&](CCQRXList& l) {
      l.mTableName = q("artwork");
      l.mColumnFields = q("artwork.artworkid,artwork.caption");
      l.mColumnsCount = 2;
      l.mFatherFieldName = q("artist.artistid");
      l.mSonFieldName = q("artwork.artistid");
      l.mSonRowtagTableAndField = q("artwork.artworkid");
      l.mStoreDroppedPicturesInField = q("artwork.image");
      l.mStoreDroppedPicturesTitleInField = titleColumn;
      l.mFatherValue = fatherValue;
    });
  }

  // The stored images, decoded, in the order the records were made; each
  // stored text is Base64 on one line.
  std::vector<QByteArray> images() {
    std::vector<QByteArray> decoded;
    for (const QString& text : column(q("select image from artwork order by artworkid"))) {
      EXPECT_FALSE(text.contains(u'\n') || text.contains(u'\r'));
      decoded.push_back(text == q("NULL") ? QByteArray() : QByteArray::fromBase64(text.toLatin1()));
    }
    return decoded;
  }

  QTemporaryDir files;
  const QImage picture = picturetest::twoColours(QSize(24, 16));
  // A GIF written by hand (Qt reads GIF and does not write it): 1 × 1.
  const QByteArray gif = QByteArray::fromHex(
      "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
};

}  // namespace

TEST_P(ListDropFiles, EachFileBecomesARecordOfThePagesRecordInItsOwnFormat) {
  const QByteArray pdf = picturetest::pdfPages({q("Liner notes")});
  CountingList& artworks = artworksOf(q("2"));
  ASSERT_TRUE(drop(filesDrag({write(q("Notes.pdf"), pdf), write(q("Front.PNG"), pictureAs("jpeg")),
                              write(q("Back.tiff"), pictureAs("png")), write(q("Dot.gif"), gif),
                              write(q("Inlay.jpg"), pictureAs("png"))})));

  EXPECT_EQ(column(q("select caption from artwork order by artworkid")),
            QStringList({q("Notes"), q("Front"), q("Back"), q("Dot"), q("Inlay")}));
  EXPECT_EQ(column(q("select distinct artistid from artwork")), QStringList{q("2")});
  const std::vector<QByteArray> stored = images();
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[0], pdf);  // the PDF byte for byte
  EXPECT_TRUE(stored[1].startsWith("\x89PNG"));
  EXPECT_TRUE(stored[2].startsWith(QByteArray("II*\0", 4)) || stored[2].startsWith(QByteArray("MM\0*", 4)));
  EXPECT_EQ(stored[3], gif);
  EXPECT_TRUE(stored[4].startsWith("\xFF\xD8\xFF"));
  EXPECT_EQ(QImage::fromData(stored[2]).size(), picture.size());
  EXPECT_EQ(column(q("select count(*) from artwork where _creationdate is not null")), QStringList{q("5")});
  EXPECT_EQ(artworks.redraws, 5);  // once per file
  EXPECT_EQ(owner.events.size(), 5);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(ListDropFiles, AnUnknownFormatKeepsItsTitleAndAFileThatDoesNotOpenIsLeftOut) {
  CountingList& artworks = artworksOf(q("3"));
  const QByteArray png = pictureAs("png");
  ASSERT_TRUE(drop(filesDrag({write(q("Broken.png"), png.left(30)), q("https://example.com/Far.png"),
                              write(q("Readme.txt"), "words"), write(q("Broken.pdf"), "%PDF-1.4\nno document"),
                              write(q("Cover.jpg"), pictureAs("jpeg"))})));
  EXPECT_EQ(alerts(), QStringList({ListDropTexts::kDropFileNotStored() + q("Broken.png"),
                                   ListDropTexts::kDropPictureUnknownFormat(),
                                   ListDropTexts::kDropFileNotStored() + q("Broken.pdf")}));
  EXPECT_EQ(column(q("select caption from artwork order by artworkid")), QStringList({q("Readme"), q("Cover")}));
  const std::vector<QByteArray> stored = images();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_TRUE(stored[0].isEmpty());
  EXPECT_TRUE(stored[1].startsWith("\xFF\xD8\xFF"));
  EXPECT_EQ(column(q("select distinct artistid from artwork")), QStringList{q("3")});
  EXPECT_EQ(artworks.redraws, 4);  // every local file, stored or not
}

TEST_P(ListDropFiles, TheWindowMayTakeAFileAndATitleColumnMayBeLeftOut) {
  owner.takenFiles = {q("Front.png")};
  CountingList& artworks = artworksOf(q("1"), nullptr, QString());
  ASSERT_TRUE(drop(filesDrag({write(q("Front.png"), pictureAs("png")), write(q("Inlay.jpg"), pictureAs("png"))})));
  EXPECT_EQ(owner.events,
            QStringList({q("folderItemDroppedonList Front.png"), q("folderItemDroppedonList Inlay.jpg")}));
  EXPECT_EQ(column(q("select caption from artwork")), QStringList{q("NULL")});
  EXPECT_EQ(images().size(), 1u);
  EXPECT_EQ(artworks.redraws, 2);
}

TEST_P(ListDropFiles, FilesWaitForTheirFatherAndAreTiedOnlyToOneThatExists) {
  // The page's record is stored first.
  CountingList& onPage = artworksOf(QString());
  ASSERT_TRUE(drop(filesDrag({write(q("Front.png"), pictureAs("png"))})));
  EXPECT_EQ(page.saves.size(), 1);
  EXPECT_EQ(column(q("select artistid from artwork")), QStringList{q("4")});
  EXPECT_EQ(onPage.redraws, 1);

  // A list without a father stores the record untied.
  delete list;
  list = nullptr;
  artworksOf(QString(), &plainWindow);
  ASSERT_TRUE(drop(filesDrag({write(q("Back.png"), pictureAs("png"))})));
  EXPECT_EQ(column(q("select artistid from artwork order by artworkid")), QStringList({q("4"), q("NULL")}));
  EXPECT_EQ(page.saves.size(), 1);
}

TEST_P(ListDropFiles, AManyToManyListLinksEachFileInTheFilesOwnTransaction) {
  auto tracksWithCovers = [this](const QString& playlist) -> CountingList& {
    return tracksOf(playlist, false, [](CCQRXList& l) {
      l.mStoreDroppedPicturesInField = q("track.cover");
      l.mStoreDroppedPicturesTitleInField = q("track.name");
    });
  };
  CountingList& road = tracksWithCovers(q("2"));
  ASSERT_TRUE(drop(filesDrag({write(q("Cover.png"), pictureAs("png")), write(q("Bad.png"), "no picture")})));
  EXPECT_EQ(column(q("select trackid from track where name='Cover'")), QStringList{q("7")});
  EXPECT_EQ(column(q("select trackid from playlisttrack where playlistid=2")), QStringList{q("7")});
  EXPECT_EQ(road.redraws, 2);
  EXPECT_EQ(alerts(), QStringList{ListDropTexts::kDropFileNotStored() + q("Bad.png")});

  // Playlist 3 takes no link row: the file's record goes with it.
  delete list;
  list = nullptr;
  CountingList& sealed = tracksWithCovers(q("3"));
  ASSERT_TRUE(drop(filesDrag({write(q("Sealed.png"), pictureAs("png"))})));
  ASSERT_EQ(alerts().size(), 2);
  EXPECT_TRUE(alerts()[1].startsWith(q("Database Error: "))) << alerts()[1].toStdString();
  EXPECT_EQ(column(q("select count(*) from track where name='Sealed'")), QStringList{q("0")});
  EXPECT_EQ(sealed.redraws, 1);
}

TEST_P(ListDropFiles, OtherTypesAndMissingRightsAreRefused) {
  artworksOf(q("2"));
  EXPECT_FALSE(drop(filesDrag({write(q("Back.tiff"), pictureAs("tiff"))})));  // converted, but not taken alone
  EXPECT_FALSE(drop(filesDrag({q("https://example.com/Far.png")})));
  restrictRights({rightsRow("artwork", "*", false)});
  EXPECT_FALSE(drop(filesDrag({write(q("Front.png"), pictureAs("png"))})));
  EXPECT_EQ(column(q("select count(*) from artwork")), QStringList{q("0")});
  EXPECT_TRUE(owner.events.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ListDropFiles, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
