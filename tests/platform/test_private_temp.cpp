// The process's private temporary folder: made once, owner-only, below the
// system's temporary folder, and the place file templates point into.
#include "platform/PrivateTemp.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(PrivateTemp, OneOwnerOnlyFolderPerProcess) {
  const QString folder = platform::privateTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_EQ(platform::privateTempFolder(), folder);
  EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  struct stat info {};
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, ::getuid());

  const QString pattern = platform::privateTempFileTemplate("x-XXXXXX.txt");
  EXPECT_EQ(pattern, folder + "/x-XXXXXX.txt");
  QTemporaryFile file(pattern);
  ASSERT_TRUE(file.open());
  EXPECT_EQ(QFileInfo(file.fileName()).absolutePath(), folder);
}
