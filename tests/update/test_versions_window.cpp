// The versions history window with the loopback server as update server:
// the version order, the listing shown, the notes following the selection,
// the two commands of the contextual menu, and the empty window of an
// unconfigured or unreachable update.
#include "UpdateTestSupport.h"

#include "app/FrameworkRegistry.h"
#include "appbase/QRXWindowSplitter.h"
#include "grid/CommonListBox.h"
#include "update/UpdateLayerRegistration.h"
#include "update/WindowListeRevisions.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTcpServer>
#include <QTextEdit>

namespace {

using updatetest::LoopbackServer;

// The result is -1 when the first version is the newer one, 1 when the second is, and 0 for a tie.
// That sign puts the newest first when used for sorting.
TEST(VersionCompareTest, FourLeadingNumbersDecide) {
  struct Case {
    const char* first;
    const char* second;
    int expected;
  };
  const std::vector<Case> cases = {
      {"1.10", "1.9", -1},
      {"1.9", "1.10", 1},
      {"2.0", "1.99.99.99", -1},
      {"2.1", "2.1.0.0", 0},
      {"2.1.0.0.5", "2.1.0.0.7", 0},
      {"2.1b", "2.1", 0},
      {"3.0/", "3.0", 0},
      {"readme.txt", "0.0", 0},
      {"", "0", 0},
      {"1.2.3.4", "1.2.3.5", 1},
      {"10", "9.99", -1},
      {"99999999999999999999", "1", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowListeRevisions::VersionCompare(QLatin1String(c.first), QLatin1String(c.second)), c.expected)
        << c.first << " vs " << c.second;
}

// The trailing slashes of folders are removed and lastversion is left out in either spelling. The
// three forms of 2.1 compare equal and keep the order of the listing, which only a stable sort
// guarantees. The name notes.txt counts as 0 and so comes after 0.9.
TEST(VersionCompareTest, TheListingIsShownNewestFirstInAStableOrder) {
  const QStringList listed = {"1.9/",   "lastversion", "1.10/",    "LastVersion", "2.1/",
                              "2.1.0/", "notes.txt",   "2.1.0.0/", "0.9/"};
  EXPECT_EQ(WindowListeRevisions::listedVersions(listed),
            (QStringList{"2.1", "2.1.0", "2.1.0.0", "1.10", "1.9", "0.9", "notes.txt"}));
}

// Fixture for the history window, fed over real HTTP by a server in the same process. The
// application's base and project folders point at that server, the window fetches the listing and
// then the notes of the selected row, and the tests read back the rows, the notes and the requests
// the server saw. Downloads and opened addresses are recorded instead of carried out.
class VersionsWindowTest : public updatetest::UpdateTest {
protected:
  // The layer is registered and the files are in place before any window opens, because a window
  // asks for its listing as it opens.
  void SetUp() override {
    updatetest::UpdateTest::SetUp();
    qrxupdate::registerUpdateLayer();
    server.addFile(QStringLiteral("Demo/lastversion"), "2.0\n");
    server.addFile(QStringLiteral("Demo/1.9/App.zip"), "x");
    server.addFile(QStringLiteral("Demo/1.10/whatsnew"), "Notes of 1.10");
    server.addFile(QStringLiteral("Demo/2.0/whatsnew"), "{\\rtf1 Notes of 2.0}");
    updatetest::UpdateApp& app = makeUpdateApp();
    app.baseFolder = server.baseUrl();
    app.projectFolder = QStringLiteral("Demo");
    app.adminRights = true;
    // Joins version and folder with a bar, so one string shows both and an empty folder still
    // leaves the bar.
    app.downloadSpy = [this](const QString& version, const QString& folder) { downloads << version + u'|' + folder; };
  }
  void TearDown() override {
    // The windows go before the application and the doubles they rely on. The pointers are
    // guarded, so a window that was already deleted reads as null and is skipped.
    for (WindowListeRevisions* window : opened)
      if (window) delete window;
    updatetest::UpdateTest::TearDown();
  }

  // Opened as the menu command opens it.
  WindowListeRevisions* openWindow() {
    // The menu command does not hand back the window it makes. The top-level widgets are noted
    // first, so that the new window can be told from those already open.
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    EXPECT_TRUE(updateApp->_FichierShowWindowVersions_Action());
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<WindowListeRevisions*>(widget); window && !before.contains(widget)) {
        opened << window;
        return window;
      }
    // No new window was found. Callers assert on this before they use the result.
    return nullptr;
  }
  static QStringList rows(WindowListeRevisions& window) {
    QStringList texts;
    for (qint64 row = 0; row < window.ListboxVersions()->RowCount(); ++row)
      texts << window.ListboxVersions()->Cell(row, 0);
    return texts;
  }
  // A contextual click on the list choosing the item of that text.
  void chooseFromMenu(WindowListeRevisions& window, const QString& text) {
    // The choice must be set before the click, since the event is handled in full before sendEvent
    // returns.
    qrxtest::doubles().popupMenus->choices = {text};
    CommonListBox* list = window.ListboxVersions();
    // Near the bottom of the viewport, away from the few rows at the top, so the click is not
    // aimed at a row and the selection set by the test counts.
    const QPoint at(10, list->viewport()->height() - 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    // A scroll area receives its mouse and menu events through its viewport, so the event is sent
    // there and not to the list itself.
    QApplication::sendEvent(list->viewport(), &click);
  }

  LoopbackServer server;
  QStringList downloads;
  QList<QPointer<WindowListeRevisions>> opened;
};

TEST_F(VersionsWindowTest, OpeningListsTheVersionsAndShowsTheNewestNotes) {
  WindowListeRevisions* window = openWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Applications Versions History"));
  EXPECT_FALSE(window->SavePositionOfWindow());
  EXPECT_EQ(window->ListboxVersions()->geometry(), QRect(0, 0, 150, 400));
  // The splitter covers 150 to 160 while the notes begin at 159, an overlap of one pixel. The
  // notes end at 159 + 441 = 600.
  EXPECT_EQ(window->QRXWindowSplitter1()->geometry(), QRect(150, 0, 10, 400));
  EXPECT_EQ(window->TextAreaDetails()->geometry(), QRect(159, 0, 441, 400));
  EXPECT_TRUE(window->TextAreaDetails()->isReadOnly());
  EXPECT_EQ(window->ListboxVersions()->Heading(0), QStringLiteral("Versions"));

  // The file lastversion lies in the same folder on the server but is not shown as a version.
  EXPECT_EQ(rows(*window), (QStringList{"2.0", "1.10", "1.9"}));
  EXPECT_EQ(window->ListboxVersions()->ListIndex(), 0);
  // Plain text, as the server sent it.
  EXPECT_EQ(window->TextAreaDetails()->toPlainText(), QStringLiteral("{\\rtf1 Notes of 2.0}"));
  // The exact list shows that opening costs two requests: the listing, then the notes of the first
  // row. Notes of other versions are not fetched ahead.
  EXPECT_EQ(server.requests(), (QStringList{"GET /Demo/", "GET /Demo/2.0/whatsnew"}));

  // Each command opens a window of its own.
  WindowListeRevisions* second = openWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, window);
  EXPECT_EQ(rows(*second), rows(*window));
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
}

TEST_F(VersionsWindowTest, TheNotesFollowTheSelection) {
  WindowListeRevisions* window = openWindow();
  ASSERT_NE(window, nullptr);
  window->ListboxVersions()->setListIndex(1);
  EXPECT_EQ(window->TextAreaDetails()->toPlainText(), QStringLiteral("Notes of 1.10"));

  // Notes that cannot be fetched leave the notes shown.
  server.redirect(QStringLiteral("Demo/1.9/whatsnew"), QStringLiteral("http://updates.example.invalid/whatsnew"));
  window->ListboxVersions()->setListIndex(2);
  EXPECT_EQ(window->TextAreaDetails()->toPlainText(), QStringLiteral("Notes of 1.10"));

  // A missing notes file shows the server's error page.
  server.addFile(QStringLiteral("Demo/1.8/App.zip"), "x");
  // The file for 1.8 was added after the first window had loaded its list. A second window fetches
  // the listing again and has 1.8 as its fourth row.
  WindowListeRevisions* second = openWindow();
  ASSERT_NE(second, nullptr);
  second->ListboxVersions()->setListIndex(3);
  EXPECT_EQ(second->ListboxVersions()->Cell(3, 0), QStringLiteral("1.8"));
  // A reply with an error status still has a body, and that body is shown. Only a fetch without a
  // reply keeps the earlier notes.
  EXPECT_TRUE(second->TextAreaDetails()->toPlainText().contains(QStringLiteral("404")));

  // No selection: nothing is fetched.
  server.clearRequests();
  second->ListboxVersions()->setListIndex(-1);
  EXPECT_TRUE(server.requests().isEmpty());
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
}

TEST_F(VersionsWindowTest, TheContextualMenuDownloadsOrOpensTheSelectedVersion) {
  WindowListeRevisions* window = openWindow();
  ASSERT_NE(window, nullptr);
  window->ListboxVersions()->setListIndex(1);

  chooseFromMenu(*window, QStringLiteral("Download…"));
  ASSERT_EQ(qrxtest::doubles().popupMenus->shown.size(), 1u);
  const auto& items = qrxtest::doubles().popupMenus->shown[0];
  // Asserted, because the two items are read by index right after.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, QStringLiteral("Download…"));
  EXPECT_EQ(items[1].text, QStringLiteral("Download with current Browser"));
  // The version without its slash, and nothing after the bar, so no target folder was given.
  EXPECT_EQ(downloads, QStringList{QStringLiteral("1.10|")});

  chooseFromMenu(*window, QStringLiteral("Download with current Browser"));
  // The browser is sent to the version's folder, with its trailing slash, and not to a file inside
  // it.
  EXPECT_EQ(qrxtest::doubles().desktop->openedUrls, QList<QUrl>{QUrl(server.url(QStringLiteral("Demo/1.10/")))});

  // Without a selection neither command does anything.
  window->ListboxVersions()->setListIndex(-1);
  chooseFromMenu(*window, QStringLiteral("Download…"));
  chooseFromMenu(*window, QStringLiteral("Download with current Browser"));
  // The counts stay at one, from the commands given while a row was selected.
  EXPECT_EQ(downloads.size(), 1);
  EXPECT_EQ(qrxtest::doubles().desktop->openedUrls.size(), 1);
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
}

TEST_F(VersionsWindowTest, NoConfigurationOrNoServerGivesAnEmptyWindow) {
  // No project folder: nothing asked of the server.
  updateApp->projectFolder.reset();
  // Built directly instead of through the menu command, and added to opened by hand so that
  // TearDown deletes it.
  auto* unconfigured = new WindowListeRevisions;
  opened << unconfigured;
  unconfigured->show();
  EXPECT_EQ(unconfigured->ListboxVersions()->RowCount(), 0);
  EXPECT_TRUE(unconfigured->TextAreaDetails()->toPlainText().isEmpty());
  EXPECT_TRUE(server.requests().isEmpty());

  // An unreachable server.
  QTcpServer probe;
  // Port 0 lets the system pick a free port. Once the probe is closed nothing listens there, so a
  // connection is refused at once instead of running into a timeout.
  probe.listen(QHostAddress::LocalHost, 0);
  // Read before closing, because a closed server no longer reports its port.
  const quint16 closed = probe.serverPort();
  probe.close();
  updateApp->projectFolder = QStringLiteral("Demo");
  updateApp->baseFolder = QStringLiteral("http://127.0.0.1:%1/").arg(closed);
  WindowListeRevisions* unreachable = openWindow();
  ASSERT_NE(unreachable, nullptr);
  EXPECT_EQ(unreachable->ListboxVersions()->RowCount(), 0);
  // With no rows there is no first row to select, so no notes are requested either, and the
  // failure raises no alert.
  EXPECT_EQ(unreachable->ListboxVersions()->ListIndex(), -1);
  EXPECT_TRUE(unreachable->TextAreaDetails()->toPlainText().isEmpty());
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
}

}  // namespace
