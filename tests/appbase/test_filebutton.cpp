// The file-choosing button: configuration checks when it opens, the dialog
// each configuration asks for, its caption and help tag, and drops.
#include "appbase/Alerts.h"
#include "appbase/FileChooserButton.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Drives the button with an owner that records calls and with scripted dialogs that hold their
// answers in advance and keep the requests and messages they got. Tests set the button's fields or
// the owner's answers before open(), because the configuration is checked when the button is
// shown; clicks, drags and drops come after. What the button asks for is read back from the
// dialogs, and what it chose from its caption, help tag, folder item and the owner's counter.
class RecordingOwner : public ChooseFileButtonOwner {
public:
  QString fileTypes;
  QString saveName;
  // Goes up once for a choice that is kept; a cancelled dialog, an empty item and a refused drop
  // must leave it as it was.
  int afterSetValue = 0;
  QString GetFileTypes(ChooseFileButton*) override { return fileTypes; }
  QString DefaultNameForSave(ChooseFileButton*) override { return saveName; }
  void JustAfterSetValue(ChooseFileButton*) override { ++afterSetValue; }
};

// Drops are delivered by the platform's drag manager; the test hands them
// to the button directly.
class DroppableButton : public ChooseFileButton {
public:
  using ChooseFileButton::ChooseFileButton;
  using ChooseFileButton::dropEvent;
};

class FileButtonTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT in SetUp makes googletest skip the test body, so no test runs without its
    // folder.
    ASSERT_TRUE(dir.isValid());
    database = dir.filePath("music.sqlite");
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The window is the parent and deletes the button, so the fixture needs only a plain pointer.
    button = new DroppableButton("Choose…", &window);
    button->setOwner(&owner);
  }
  void open() {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
  static QString native(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

  // Goes through sendEvent, so the result covers acceptDrops as well as the button's own check of
  // the path. The mime data must outlive the event, which only points to it.
  bool dragAccepted(const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &event);
    return event.isAccepted();
  }
  // Calls the handler with no drag enter before it, so the handler has to refuse a wrong file by
  // itself.
  void drop(const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    button->dropEvent(&event);
  }

  QTemporaryDir dir;
  QString database;
  QWidget window;
  RecordingOwner owner;
  DroppableButton* button = nullptr;
};

TEST_F(FileButtonTest, FolderChooserShowsTheFullPath) {
  button->mForFolder = true;
  open();
  EXPECT_TRUE(dialogs().messages.empty());  // configured: no message
  EXPECT_TRUE(button->acceptDrops());
  dialogs().fileAnswers = {dir.path()};
  button->click();
  // Must be fatal, since the next line reads fileRequests[0].
  ASSERT_EQ(dialogs().fileKinds, QStringList{"folder"});
  EXPECT_EQ(dialogs().fileRequests[0].parent, &window);
  EXPECT_EQ(button->text(), native(dir.path()));
  EXPECT_EQ(button->toolTip(), native(dir.path()));
  EXPECT_EQ(button->GetFolderItem().absoluteFilePath(), QDir(dir.path()).absolutePath());
  EXPECT_EQ(owner.afterSetValue, 1);

  EXPECT_TRUE(dragAccepted(dir.path()));
  EXPECT_FALSE(dragAccepted(database));  // a file, not a folder
}

TEST_F(FileButtonTest, ShortPathFileChooserShowsTheNameAndFilters) {
  button->mFileExtensions = "sqlite";
  button->mFileTypeName = "SQLite database";
  button->mShortPath = true;
  open();
  dialogs().fileAnswers = {database};
  button->click();
  ASSERT_EQ(dialogs().fileKinds, QStringList{"open"});
  // The type name and the extension are joined: "SQLite database" and "sqlite" give "SQLite
  // database (*.sqlite)".
  EXPECT_EQ(dialogs().fileRequests[0].nameFilters, QStringList{"SQLite database (*.sqlite)"});
  // The short path shortens the caption only; the help tag keeps the full path.
  EXPECT_EQ(button->text(), "music.sqlite");
  EXPECT_EQ(button->toolTip(), native(database));
  EXPECT_EQ(owner.afterSetValue, 1);

  // Cancelled: the item, caption and help tag stay; no event.
  dialogs().fileAnswers = {QString()};
  button->click();
  EXPECT_EQ(button->text(), "music.sqlite");
  EXPECT_EQ(button->GetFolderItem().fileName(), "music.sqlite");
  EXPECT_EQ(owner.afterSetValue, 1);
  EXPECT_EQ(dialogs().fileRequests[1].directory, dir.path());  // starts beside the current file
}

TEST_F(FileButtonTest, SaveChooserProposesTheOwnersName) {
  // One extension has a leading dot and the other has none; both must come out alike, as "*.sqlite
  // *.db".
  button->mFileExtensions = ".sqlite;db";
  button->mForSave = true;
  open();
  // One answer for each click: the first picks copy.sqlite, the empty second one cancels, so the
  // caption at the end is still copy.sqlite.
  dialogs().fileAnswers = {dir.filePath("copy.sqlite"), QString()};
  button->click();
  // Set between the clicks to show that the owner is asked each time: the first request carries
  // "", the second "backup.sqlite".
  owner.saveName = "backup.sqlite";
  button->click();
  EXPECT_EQ(dialogs().fileKinds, (QStringList{"save", "save"}));
  EXPECT_EQ(dialogs().fileRequests[0].suggestedName, "");
  EXPECT_EQ(dialogs().fileRequests[1].suggestedName, "backup.sqlite");
  // Without a name for the files, the patterns alone.
  EXPECT_EQ(dialogs().fileRequests[0].nameFilters, QStringList{"*.sqlite *.db"});
  EXPECT_EQ(button->text(), native(dir.filePath("copy.sqlite")));  // a place that need not exist yet
}

TEST_F(FileButtonTest, MissingConfigurationIsReported) {
  Utilitaires::globalAlerteEnBatchMode = true;  // the button's own message shows even in batch mode
  open();
  // The flag is global and would carry over into later tests. A failed ASSERT inside open()
  // returns from open() alone, so this line is still reached.
  Utilitaires::globalAlerteEnBatchMode = false;
  EXPECT_FALSE(button->acceptDrops());
  button->click();
  EXPECT_TRUE(dialogs().fileKinds.isEmpty());
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, "must define mFileTypes");
  EXPECT_EQ(button->text(), "Choose…");
  EXPECT_FALSE(button->hasFolderItem());

  ChooseFileButton second(&window);
  second.setOwner(&owner);
  // A child added to a window already on screen stays hidden until show(), and the check runs
  // within that call.
  second.show();
  ASSERT_EQ(dialogs().messages.size(), 2u);
  EXPECT_EQ(dialogs().messages[1].message, "<ChooseFileButton> must define mFileExtensions");
}

TEST_F(FileButtonTest, OwnerCanSupplyTheFileTypes) {
  owner.fileTypes = "sqlite";
  open();
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_EQ(button->mFileExtensions, "sqlite");
  EXPECT_TRUE(button->acceptDrops());
}

TEST_F(FileButtonTest, SetFolderItemAndNone) {
  button->mFileExtensions = "sqlite";
  open();
  // A default QFileInfo means no choice: the original caption stays and the owner is not told.
  button->SetFolderItem(QFileInfo());
  EXPECT_EQ(button->text(), "Choose…");
  EXPECT_EQ(owner.afterSetValue, 0);
  EXPECT_TRUE(button->GetFolderItem().filePath().isEmpty());
  button->SetFolderItem(QFileInfo(database));
  EXPECT_EQ(button->text(), native(database));
  EXPECT_EQ(owner.afterSetValue, 1);
}

TEST_F(FileButtonTest, DropsOfTheConfiguredKindAreChosen) {
  button->mFileExtensions = "sqlite";
  open();
  const QString text = dir.filePath("notes.txt");
  // The temporary QFile creates an empty file and closes it at the end of the statement, so
  // notes.txt exists and is refused for its extension.
  QFile(text).open(QIODevice::WriteOnly);
  EXPECT_TRUE(dragAccepted(database));
  EXPECT_FALSE(dragAccepted(text));
  EXPECT_FALSE(dragAccepted(dir.path()));
  drop(text);
  EXPECT_FALSE(button->hasFolderItem());
  drop(database);
  EXPECT_EQ(button->GetFolderItem().absoluteFilePath(), QFileInfo(database).absoluteFilePath());
  EXPECT_EQ(button->toolTip(), native(database));
  EXPECT_EQ(owner.afterSetValue, 1);
}

}  // namespace
