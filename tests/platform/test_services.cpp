// The service point hands out whatever was installed, and each scripted
// double answers and records the way the tests of the framework rely on.
#include "support/Doubles.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using qrxtest::doubles;

TEST(Services, DialogsAnswerInOrderAndRecordRequests) {
  auto& d = *doubles().dialogs;
  d.messageAnswers = {2, 3};
  platform::MessageRequest r;
  r.message = "Delete?";
  r.explanation = "It cannot be undone.";
  EXPECT_EQ(platform::dialogs().message(r), 2);
  EXPECT_EQ(platform::dialogs().message(r), 3);
  EXPECT_EQ(platform::dialogs().message(r), 1);  // unscripted: the action button
  EXPECT_EQ(d.shownTexts().value(0), "Delete?\nIt cannot be undone.");

  d.textAnswers = {QString("secret"), std::nullopt};
  EXPECT_EQ(platform::dialogs().askText({}), std::optional<QString>("secret"));
  EXPECT_FALSE(platform::dialogs().askText({}).has_value());
  EXPECT_FALSE(platform::dialogs().askText({}).has_value());

  d.choiceAnswers = {QList<int>{0, 2}};
  EXPECT_EQ(platform::dialogs().chooseFromList({}), std::optional<QList<int>>(QList<int>{0, 2}));
  EXPECT_FALSE(platform::dialogs().chooseFromList({}).has_value());

  d.fileAnswers = {"/tmp/a.txt"};
  EXPECT_EQ(platform::dialogs().saveFile({}), "/tmp/a.txt");
  EXPECT_EQ(platform::dialogs().openFile({}), QString());
  EXPECT_EQ(d.fileKinds, (QStringList{"save", "open"}));

  d.colorAnswers = {QColor(Qt::red)};
  EXPECT_EQ(platform::dialogs().chooseColor(nullptr, "", Qt::black), std::optional<QColor>(QColor(Qt::red)));
}

TEST(Services, PopupMenuChoosesByNameOrTextAndSkipsDisabledItems) {
  std::vector<platform::MenuItem> menu(3);
  menu[0].text = "Copy";
  menu[0].name = "EditCopy";
  menu[1].text = "-";
  menu[2].text = "More";
  menu[2].children.resize(2);
  menu[2].children[0].text = "Deep";
  menu[2].children[1].text = "Off";
  menu[2].children[1].enabled = false;
  doubles().popupMenus->choices = {"EditCopy", "Deep", "Off", ""};
  EXPECT_EQ(platform::popupMenus().choose(menu, {5, 6})->text, "Copy");
  EXPECT_EQ(platform::popupMenus().choose(menu, {})->text, "Deep");
  EXPECT_FALSE(platform::popupMenus().choose(menu, {}).has_value());
  EXPECT_FALSE(platform::popupMenus().choose(menu, {}).has_value());
  EXPECT_EQ(doubles().popupMenus->positions.front(), QPoint(5, 6));
}

TEST(Services, KeysClockDesktopShellAndNetworkDoubles) {
  doubles().keys->held = platform::Command | platform::Shift;
  EXPECT_TRUE(platform::keys().commandDown());
  EXPECT_TRUE(platform::keys().shiftDown());
  EXPECT_FALSE(platform::keys().optionDown());

  doubles().clock->advanceMs(1000);
  EXPECT_EQ(platform::clock().ticks(), 60);
  EXPECT_EQ(platform::clock().now(), QDateTime(QDate(2024, 3, 15), QTime(10, 30, 1)));

  EXPECT_TRUE(platform::desktop().openUrl(QUrl("https://example.invalid/")));
  EXPECT_EQ(doubles().desktop->openedUrls.size(), 1);
  EXPECT_EQ(platform::desktop().locale().language(), QLocale::English);

  platform::ShellResult r;
  r.exitCode = 3;
  r.output = "out";
  doubles().shell->results.push_back(r);
  auto got = platform::shell().run("lp", {"-n", "2", "file; rm -rf /"});
  EXPECT_EQ(got.exitCode, 3);
  EXPECT_EQ(doubles().shell->calls[0].arguments.last(), "file; rm -rf /");

  doubles().network->open.insert("127.0.0.1:80");
  EXPECT_TRUE(platform::network().tcpProbe("127.0.0.1", 80, 100));
  EXPECT_FALSE(platform::network().tcpProbe("127.0.0.1", 81, 100));
}

TEST(Services, QtServicesAreRealWhenInstalled) {
  platform::installQtServices();
  // A real probe against a loopback listener, and a refused port.
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  EXPECT_TRUE(platform::network().tcpProbe("127.0.0.1", server.serverPort(), 2000));
  quint16 closed = server.serverPort();
  server.close();
  EXPECT_FALSE(platform::network().tcpProbe("127.0.0.1", closed, 2000));
  // A real program through an argument vector: nothing is interpreted.
  auto r = platform::shell().run("/bin/echo", {"a;b", "$HOME"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "a;b $HOME\n");
  EXPECT_GT(platform::clock().doubleClickTicks(), 0);
}

// The Qt save dialog tells the name filter left chosen, and gives a name
// typed without an extension that filter's first one; a name with an
// extension is kept as typed.
TEST(Services, TheQtSaveDialogTellsItsFilterAndGivesItsExtension) {
  platform::installQtServices();
  QTemporaryDir folder;
  const QStringList filters = {QStringLiteral("Tab-separated text (*.tsv *.txt)"),
                               QStringLiteral("Semicolon-separated text (*.csv)")};
  const struct {
    int filter;
    const char* typed;
    const char* written;
  } cases[] = {{0, "albums", "albums.tsv"}, {1, "albums", "albums.csv"}, {1, "albums.txt", "albums.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    platform::FileRequest request;
    request.directory = folder.path();
    request.nameFilters = filters;
    // Answered once the dialog is up, as a user would: the name typed into
    // its name field (selectFile leaves a field that has the focus alone).
    // A dialog that will not take the answer is closed after a while, so
    // the test fails instead of waiting for ever.
    QTimer answer;
    answer.setInterval(10);
    int tries = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      if (++tries > 300) {
        dialog->reject();
        return;
      }
      dialog->selectNameFilter(filters[c.filter]);
      if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(QString::fromUtf8(c.typed));
      else
        dialog->selectFile(QString::fromUtf8(c.typed));
      static_cast<QDialog*>(dialog)->accept();  // as its Save button does
    });
    answer.start();
    const platform::SavedFile saved = platform::dialogs().saveFileOfType(request);
    answer.stop();
    EXPECT_EQ(saved.path.toStdString(), QDir(folder.path()).filePath(QString::fromUtf8(c.written)).toStdString());
    EXPECT_EQ(saved.nameFilter.toStdString(), filters[c.filter].toStdString());
  }
}

// Worker threads ask for services too: the first use after the Qt services
// are put back makes one service, however many threads come at it at once.
TEST(Services, ThreadsMeetingAtTheFirstUseShareOneService) {
  constexpr int kThreads = 8;
  for (int round = 0; round < 50; ++round) {
    platform::installQtServices();
    std::atomic<int> waiting{kThreads};
    std::array<platform::Processes*, kThreads> seen{};
    std::array<platform::Clock*, kThreads> clocks{};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        seen[size_t(t)] = &platform::processes();
        clocks[size_t(t)] = &platform::clock();
      });
    for (std::thread& thread : threads) thread.join();
    for (int t = 1; t < kThreads; ++t) {
      ASSERT_EQ(seen[size_t(t)], seen[0]) << "round " << round;
      ASSERT_EQ(clocks[size_t(t)], clocks[0]) << "round " << round;
    }
  }
  platform::installQtServices();
}
