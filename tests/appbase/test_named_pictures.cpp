// Named pictures: every accessor finds its file among the resources under
// its fixed name, answers the same picture each time, and a file that
// cannot be read gives none and is tried again.
#include "appbase/NamedPictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Named {
  const char* file;
  std::function<NamedPictures::Picture()> accessor;
};

const std::vector<Named>& allPictures() {
  using namespace NamedPictures;
  static const std::vector<Named> pictures = {
      {"cancel search.jpeg", cancelsearch},
      {"cd.png", cd},
      {"client.png", client},
      {"documents.png", documents},
      {"entreprise.png", entreprise},
      {"magnifying glass.png", magnifyingglass},
      {"noteicon.jpg", noteicon},
      {"notes.png", notes},
      {"playlist.png", playlist},
      {"CancelButtonPicture.png", CancelButtonPicture},
      {"DataIcon.png", DataIcon},
      {"first-record-active.png", firstrecordactive},
      {"last-record-active.png", lastrecordactive},
      {"moins.png", moins},
      {"moinsdisabled.png", moinsdisabled},
      {"next-record-active.png", nextrecordactive},
      {"OKButtonPicture.png", OKButtonPicture},
      {"Open.png", Open},
      {"pencilIcon.png", pencilIcon},
      {"plus.png", plus},
      {"plusdisabled.png", plusdisabled},
      {"previous-record-active.png", previousrecordactive},
      {"recent.png", recent},
      {"saveas.png", saveas},
      {"txticon.png", txticon},
      {"NULLlogo", NULLlogo},
      {"exitIcon.png", exitIcon},
      {"Brenlow structure.png", Brenlowstructure},
      {"moinsrouge.png", moinsrouge},
      {"moinsrougedisabled.png", moinsrougedisabled},
      {"plusvert.png", plusvert},
      {"plusvertdisabled.png", plusvertdisabled},
      {"crayonvert20x20", crayonvert20x20},
      {"OKNextButtonPicture.png", OKNextButtonPicture},
  };
  return pictures;
}

TEST(NamedPictures, EveryAccessorAnswersItsFileOnceLoaded) {
  ASSERT_EQ(allPictures().size(), 34u);
  for (const Named& named : allPictures()) {
    SCOPED_TRACE(named.file);
    const NamedPictures::Picture first = named.accessor();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isNull());
    // The same object, not a second reading of the file.
    EXPECT_EQ(named.accessor().get(), first.get());
    // The accessor reads the resource of exactly that name.
    const QImage file(NamedPictures::Slot::kResourceFolder() + QString::fromUtf8(named.file));
    EXPECT_EQ(file.size(), first->size());
  }
}

TEST(NamedPictures, TheListButtonsAreSixteenPixelsSquare) {
  for (auto accessor : {NamedPictures::plus, NamedPictures::plusdisabled, NamedPictures::plusvert,
                        NamedPictures::plusvertdisabled, NamedPictures::moins, NamedPictures::moinsdisabled,
                        NamedPictures::moinsrouge, NamedPictures::moinsrougedisabled})
    EXPECT_EQ(accessor()->size(), QSize(16, 16));
  // Distinct drawings for the enabled and disabled states.
  EXPECT_NE(*NamedPictures::plus(), *NamedPictures::plusdisabled());
  EXPECT_NE(*NamedPictures::plus(), *NamedPictures::plusvert());
}

TEST(NamedPictures, AMissingFileGivesNoneAndIsTriedAgain) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  NamedPictures::Slot slot(QStringLiteral("late picture.png"), folder.path() + QLatin1Char('/'));
  EXPECT_EQ(slot.get(), nullptr);
  EXPECT_EQ(slot.get(), nullptr);

  QImage drawn(4, 3, QImage::Format_ARGB32);
  drawn.fill(Qt::red);
  ASSERT_TRUE(drawn.save(folder.filePath(QStringLiteral("late picture.png"))));
  const NamedPictures::Picture loaded = slot.get();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->size(), QSize(4, 3));

  // Once loaded, the file is not read again.
  ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("late picture.png"))));
  EXPECT_EQ(slot.get().get(), loaded.get());

  // Bytes that are no picture give none as well.
  QFile junk(folder.filePath(QStringLiteral("junk.png")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();
  EXPECT_EQ(NamedPictures::Slot(QStringLiteral("junk.png"), folder.path() + QLatin1Char('/')).get(), nullptr);
}

}  // namespace
