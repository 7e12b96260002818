// Tests of the shell and network helpers. Programs are run through a
// recording shell double or, where the real shell matters, through stand-in
// scripts on PATH; TCP probes reach loopback listeners only.
#include "util/ShellAndNetwork.h"

#include "support/Doubles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Utilitaires;
using qrxtest::RecordingShell;

namespace {

// Leaves errorOutput at its default, so a test that needs text on the error channel sets that
// field on the returned value itself.
platform::ShellResult shellResult(int exitCode, const QByteArray& output) {
  platform::ShellResult r;
  r.exitCode = exitCode;
  r.output = output;
  return r;
}

// ASSERT_TRUE returns from this helper only, not from the calling test, so after a failed open the
// test carries on. The file is closed before it is run because Linux refuses to execute a file
// still open for writing, and the owner's execute bit is what lets the PATH lookup accept it.
void writeScript(const QString& path, const QByteArray& body) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n" + body);
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Puts a folder in front of PATH for the life of the object.
class PathPrefix {
public:
  explicit PathPrefix(const QString& folder) : mSaved(qgetenv("PATH")) {
    qputenv("PATH", QFile::encodeName(folder) + ":" + mSaved);
  }
  ~PathPrefix() { qputenv("PATH", mSaved); }

private:
  QByteArray mSaved;
};

}  // namespace

// ------------------------------------------------------------------ ping

TEST(Ping, ReplyTimeCode) {
  // The code is the round trip in whole microseconds: 12.345 ms gives 12345 and 0.05 ms gives 50.
  // The label is matched without regard to case, and a missing number or a missing unit gives -1,
  // which keeps a failure apart from a very short time.
  const std::pair<const char*, qint64> cases[] = {
      {"64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=12.345 ms", 12345},
      {"time=0.5 ms", 500},
      {"time=0.05 ms", 50},
      {"time=7 ms", 7000},
      {"TIME=1.25 ms", 1250},
      {"no reply here", -1},
      {"time=12.3", -1},
      {"time=abc ms", -1},
  };
  for (auto [output, code] : cases) EXPECT_EQ(PingReplyTimeCode(output), code) << output;
}

TEST(Ping, RunsPingWithAnArgumentVector) {
  auto& shell = *qrxtest::doubles().shell;
  // Queued results are handed out in call order. This one reports 0.045 ms, hence the 45 expected
  // below.
  shell.results.push_back(shellResult(0, "PING x\n64 bytes from x: icmp_seq=1 ttl=64 time=0.045 ms\n"));
  EXPECT_EQ(PingTimeToHost("db.example.org", 1), 45);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].program, "ping");
  // The host is one element of its own at the end of the list, so nothing has to split or quote
  // it.
  EXPECT_EQ(shell.calls[0].arguments, (QStringList{"-c", "1", "-W", "1", "db.example.org"}));

  // This text would parse to 1000, so the -1 can only come from the exit code.
  shell.results.push_back(shellResult(1, "time=1.0 ms"));
  EXPECT_EQ(PingTimeToHost("10.0.0.1", 1), -1);  // a failed ping, whatever it printed
}

TEST(Ping, RefusesWhatIsNotAHost) {
  auto& shell = *qrxtest::doubles().shell;
  // Besides shell syntax, the list holds names that ping itself would misread: "-f" would be taken
  // as an option. An empty label, as in "a..b", and a label starting with a hyphen are refused as
  // well.
  for (const char* host : {"", "a b", "x;rm -rf /", "$(touch pwned)", "`id`", "-f", "host|cat", "a..b", "-bad.com"})
    EXPECT_EQ(PingTimeToHost(host, 1), -1) << host;
  // The refusal has to come before the shell service is reached, not from a failed run of ping.
  EXPECT_TRUE(shell.calls.empty());
  // The check must not be so strict that it loses IPv6 literals, hyphens inside a label, or the
  // trailing dot of a fully qualified name.
  for (const char* host : {"localhost", "db-1.example.org", "192.168.1.20", "::1", "fe80::1", "example.org."})
    EXPECT_TRUE(IsValidHostName(host)) << host;
}

TEST(Ping, ShellSyntaxCreatesNothingWithTheRealShell) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A stand-in ping that records its arguments and answers like ping.
  writeScript(dir.filePath("ping"), "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                                    "echo '64 bytes from h: icmp_seq=1 ttl=64 time=0.123 ms'\n");
  // Declared after dir and so destroyed before it: PATH is restored while the folder still exists.
  PathPrefix path(dir.path());
  platform::installShell(nullptr);  // the real shell service
  // An absolute path, so the marker would turn up here whatever working directory a command ran
  // in.
  const QString marker = dir.filePath("pwned");
  EXPECT_EQ(PingTimeToHost("localhost;touch " + marker, 1), -1);
  EXPECT_EQ(PingTimeToHost("$(touch " + marker + ")", 1), -1);
  EXPECT_FALSE(QFile::exists(marker));
  EXPECT_EQ(PingTimeToHost("localhost", 1), 123);
  QFile args(dir.filePath("args"));
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  // The script writes one argument per line and truncates the file on each run, so this is exactly
  // what the last run received.
  EXPECT_EQ(args.readAll(), QByteArray("-c\n1\n-W\n1\nlocalhost\n"));
}

// ------------------------------------------------------------ addresses

TEST(Addresses, SameIPSubnet) {
  EXPECT_TRUE(SameIPSubnet("10.0.0.1", "10.0.0.254"));
  EXPECT_FALSE(SameIPSubnet("10.0.0.1", "10.0.1.1"));
  EXPECT_FALSE(SameIPSubnet("10.0.0", "10.0.0.1"));
  EXPECT_TRUE(SameIPSubnet("192.168.1.5", "192.168.1.5"));
  // A number with leading zeros does not match its plain form, and two empty strings are not the
  // same subnet although they are equal.
  EXPECT_FALSE(SameIPSubnet("192.168.001.5", "192.168.1.5"));
  EXPECT_FALSE(SameIPSubnet("", ""));
}

TEST(Addresses, PrivateAddressFromTheRoutingTable) {
  const QString header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  const QString table = header + "eth1\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                                 "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
  // The lookup from interface name to address is passed in, so the result does not depend on the
  // interfaces of the machine running the test. An unknown name gives an empty string.
  auto addresses = [](const QString& name) { return name == "eth0" ? QString("192.168.0.20") : QString(); };
  EXPECT_EQ(PrivateIPAddressFromRoutes(table, addresses), "192.168.0.20");
  EXPECT_EQ(PrivateIPAddressFromRoutes(header, addresses), "0.0.0.0");
  const QString down = header + "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
  EXPECT_EQ(PrivateIPAddressFromRoutes(down, addresses), "0.0.0.0");
  const QString noAddress = header + "wg0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";
  EXPECT_EQ(PrivateIPAddressFromRoutes(noAddress, addresses), "0.0.0.0");
  // On this machine: an IPv4 address, "0.0.0.0", or empty without /proc.
  const QString mine = NetworkGetMyPrivateIPAddress();
  EXPECT_TRUE(mine.isEmpty() || QHostAddress(mine).protocol() == QAbstractSocket::IPv4Protocol) << mine.toStdString();
}

TEST(Quoting, ShellQuote) {
  // A single quote cannot be escaped inside single quotes, so the quoted text is closed, an
  // escaped quote is added, and a new quoted text is opened: it's becomes 'it'\''s'.
  EXPECT_EQ(tovuShellQuote("it's"), "'it'\\''s'");
  // An empty argument must still produce a pair of quotes, or it would vanish from the command
  // line and shift the arguments after it.
  EXPECT_EQ(tovuShellQuote(""), "''");
  EXPECT_EQ(tovuShellQuote("a b$c"), "'a b$c'");
}

// ----------------------------------------------------------- TCP probes

namespace {

// A listener whose accept queue is full, so a new connection is never
// answered (the kernel drops its SYN).
class SilentListener {
public:
  SilentListener() {
    mFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    // A constructor cannot use ASSERT, so on failure the port stays 0 and the test checks for that
    // before it goes on.
    if (::bind(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(mFd, 0) != 0) return;
    socklen_t len = sizeof addr;
    ::getsockname(mFd, reinterpret_cast<sockaddr*>(&addr), &len);
    mPort = ntohs(addr.sin_port);
    // Nothing ever calls accept, so the first connections fill the queue and stay there. More
    // fillers are opened than a backlog of 0 can hold, which means some never connect; the 200 ms
    // limit keeps the four waits below about a second in total.
    for (int i = 0; i < 4; ++i) {
      auto* filler = new QTcpSocket;
      filler->connectToHost(QHostAddress::LocalHost, quint16(mPort));
      filler->waitForConnected(200);
      mFillers.push_back(filler);
    }
  }
  ~SilentListener() {
    qDeleteAll(mFillers);
    ::close(mFd);
  }
  int port() const { return mPort; }

private:
  int mFd = -1;
  int mPort = 0;
  // Owned here, and kept open until the destructor so that the listener stays full during the
  // probe.
  std::vector<QTcpSocket*> mFillers;
};

// The port number is read while the server still listens, and the server is destroyed on return. A
// connection to that port is then refused at once instead of timing out.
int closedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost);
  return server.serverPort();  // closed again when the server goes
}

}  // namespace

TEST(Probes, PortOpenOnLoopback) {
  platform::installNetwork(nullptr);  // the real network service, loopback only
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  // The server never accepts: the kernel completes the handshake from the listen queue, so the
  // probe succeeds without an event loop running here.
  EXPECT_TRUE(isPortOpenOnHost("127.0.0.1", server.serverPort()));
  EXPECT_FALSE(isPortOpenOnHost("127.0.0.1", closedPort()));
  EXPECT_FALSE(isPortOpenOnHost("127.0.0.1", 0));
  // Above the highest port, 65535. Cut down to 16 bits it would become 4464 and the probe would
  // ask about an unrelated port.
  EXPECT_FALSE(isPortOpenOnHost("127.0.0.1", 70000));
  EXPECT_FALSE(isPortOpenOnHost("", 80));
}

TEST(Probes, AListenerThatNeverAnswersTimesOut) {
  platform::installNetwork(nullptr);
  SilentListener silent;
  ASSERT_GT(silent.port(), 0);
  QElapsedTimer timer;
  timer.start();
  // The third argument is the time limit in milliseconds.
  EXPECT_FALSE(isPortOpenOnHost("127.0.0.1", silent.port(), 400));
  // A generous margin over 400 ms for a busy machine, yet far below the time the kernel would go
  // on retrying an unanswered connection.
  EXPECT_LT(timer.elapsed(), 5000);
}

TEST(Probes, InternetMeansAConnectionWasMade) {
  platform::installNetwork(nullptr);
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  const QString open = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
  const QString closed = QStringLiteral("127.0.0.1:%1").arg(closedPort());
  // The closed port comes first, so a true result shows that one failed probe does not end the
  // search.
  SetInternetProbeHosts({closed, open});
  EXPECT_TRUE(IsInternetConnected());
  SetInternetProbeHosts({closed});
  EXPECT_FALSE(IsInternetConnected());
  // An empty list brings back the built-in three hosts. The list outlives the test, so the
  // loopback entries must not be left in it.
  SetInternetProbeHosts({});
  EXPECT_EQ(InternetProbeHosts().size(), 3);
}

TEST(Probes, InternetProbeStopsAtTheFirstConnection) {
  auto& network = *qrxtest::doubles().network;
  network.open = {"b.test:80"};
  SetInternetProbeHosts({"a.test:80", "b.test:80", "c.test:80"});
  EXPECT_TRUE(IsInternetConnected());
  // The order of the list is the order of probing, and c.test is never tried once b.test has
  // answered.
  EXPECT_EQ(network.probes, (QStringList{"a.test:80", "b.test:80"}));
  network.open.clear();
  EXPECT_FALSE(IsInternetConnected());
  SetInternetProbeHosts({});
}

// ----------------------------------------------------------------- unzip

namespace {

class ZipFolder : public ::testing::Test {
protected:
  // Builds a tree with one entry for each decision of the search: a matching file, a file that
  // does not match, a plain folder holding an archive, and a folder that itself has the extension.
  // The folders are made before the files in them because opening a QFile does not create parents.
  // The upper-case f.ZIP tests that the extension is compared without regard to case.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    touch("a.zip");
    touch("b.txt");
    QDir(dir.path()).mkdir("c");
    touch("c/d.zip");
    QDir(dir.path()).mkdir("e.zip");
    touch("e.zip/f.ZIP");
  }
  void touch(const QString& name) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The archives unzip was asked to extract, in order.
  QStringList extracted(const RecordingShell& shell) const {
    // Listing calls start with "-Z1" or "-Z" and are skipped here, so only real extractions count.
    // value() gives an empty string when a call has too few arguments.
    QStringList archives;
    for (const auto& call : shell.calls)
      if (call.arguments.value(0) == "-o") archives << QDir(dir.path()).relativeFilePath(call.arguments.value(1));
    return archives;
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(ZipFolder, ExtractsMatchingEntriesOnly) {
  auto& shell = *qrxtest::doubles().shell;
  const QString destination = dir.filePath("out");
  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(dir.path()), destination, ".zip"), 0);
  // c is not entered; e.zip is a folder whose name matches, so it is.
  EXPECT_EQ(extracted(shell), (QStringList{"a.zip", "e.zip/f.ZIP"}));
  // Names, then kinds, are listed before anything is extracted.
  EXPECT_EQ(shell.calls[0].arguments, (QStringList{"-Z1", dir.filePath("a.zip")}));
  EXPECT_EQ(shell.calls[1].arguments, (QStringList{"-Z", "-s", dir.filePath("a.zip")}));
  // Calls 0 and 1 are the two listings of a.zip, which makes call 2 its extraction.
  const auto& call = shell.calls[2];
  EXPECT_EQ(call.program, "/usr/bin/unzip");
  // A fatal check, because at(3) below must not be reached with a shorter list.
  ASSERT_EQ(call.arguments.size(), 4);
  EXPECT_EQ(call.arguments.mid(0, 3), (QStringList{"-o", dir.filePath("a.zip"), "-d"}));
  // The archive goes first to a private folder inside the destination,
  // which is gone afterwards.
  const QFileInfo staging(call.arguments.at(3));
  EXPECT_EQ(staging.absolutePath(), destination);
  EXPECT_TRUE(staging.fileName().startsWith(".unzip-"));
  EXPECT_FALSE(staging.exists());
  EXPECT_EQ(call.workingDirectory, dir.path());
}

TEST_F(ZipFolder, EmptyExtensionMatchesEverything) {
  auto& shell = *qrxtest::doubles().shell;
  // With an empty extension the plain folder c matches too, so it is entered this time and c/d.zip
  // is found. Even b.txt is handed to unzip, since the name is the only filter.
  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(dir.path()), QString(), ""), 0);
  EXPECT_EQ(extracted(shell), (QStringList{"a.zip", "b.txt", "c/d.zip", "e.zip/f.ZIP"}));
  // Without a destination each archive is extracted beside itself.
  EXPECT_EQ(QFileInfo(shell.calls.back().arguments.value(3)).absolutePath(), dir.filePath("e.zip"));
}

TEST_F(ZipFolder, NothingMatchedAndFailures) {
  auto& shell = *qrxtest::doubles().shell;
  auto& dialogs = *qrxtest::doubles().dialogs;
  // -1 means that nothing matched, both for a single file with another extension and for a folder
  // without any match. It is distinct from a positive exit code of unzip.
  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(dir.filePath("b.txt")), QString(), ".zip"), -1);
  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(dir.path()), QString(), ".rar"), -1);
  EXPECT_TRUE(shell.calls.empty());

  // One result for each step: the names, the kinds, where the leading "-" marks a regular file,
  // and then the extraction, which fails with 9. That code must come back unchanged, with the
  // program's output as the explanation.
  shell.results = {shellResult(0, "x.txt\n"),
                   shellResult(0, "-rw-r--r--  3.0 unx        3 tx stor 24-Mar-15 10:30 x.txt\n"),
                   shellResult(9, "End-of-central-directory signature not found")};
  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(dir.filePath("a.zip")), QString(), ".zip"), 9);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].message, "ExtractZipFolderItem: error 9");
  EXPECT_EQ(dialogs.messages[0].explanation, "End-of-central-directory signature not found");
}

TEST_F(ZipFolder, UnsafeArchivesAreRefusedBeforeExtraction) {
  auto& shell = *qrxtest::doubles().shell;
  // The three forms refused are a path that climbs out with "..", an absolute path, and a climb
  // written with backslashes. The harmless ok.txt in the first listing does not rescue the
  // archive.
  for (const QByteArray& listing :
       {QByteArray("ok.txt\n../../etc/passwd\n"), QByteArray("/abs/file\n"), QByteArray("dir\\..\\..\\x\n")}) {
    shell.calls.clear();
    shell.results = {shellResult(0, listing)};
    EXPECT_EQ(ExtractZipFolderItem(QFileInfo(dir.filePath("a.zip")), QString(), ".zip"), kUnsafeArchive);
    // A single call means that the names alone decided; not even the kinds were listed.
    EXPECT_EQ(shell.calls.size(), 1u) << listing.constData();  // listed, never extracted
  }
}

namespace {

// Real archives made with zip and extracted with the real unzip.
class RealZips : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    platform::installShell(nullptr);
    // "outside" is a sibling of "destination" that the link tests point at and then expect to find
    // empty.
    for (const char* name : {"sources", "archives", "destination", "outside"}) QDir(work.path()).mkdir(name);
  }
  QString path(const QString& name) const { return work.filePath(name); }
  // Writes a file (and its folders) below sources/<set>.
  void put(const QString& set, const QString& file, const QByteArray& content) {
    const QString full = path("sources/" + set + "/" + file);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  // archives/<name>: every file of sources/<set>, links kept as links.
  void zip(const QString& set, const QString& name) {
    QProcess process;
    process.setWorkingDirectory(path("sources/" + set));
    // Run from inside the set with ".", so that entry names are relative to it. Without --symlinks
    // zip would store what a link points to, and the link tests would have no link to refuse.
    process.start("zip", {"-q", "-r", "--symlinks", path("archives/" + name), "."});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  }
  QStringList listing(const QString& folder) const {
    QStringList names;
    // Hidden entries are included so that a leftover private folder shows up, and System so that
    // broken links do. Links to folders are listed but not entered. The result is sorted because
    // the iterator promises no order.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
  }
  QByteArray read(const QString& file) const {
    QFile f(file);
    // The marker tells a missing file from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }
  QTemporaryDir work;
};

}  // namespace

TEST_F(RealZips, ExtractsFilesAndFoldersReplacingOlderFiles) {
  put("one", "top.txt", "top");
  put("one", "folder with blanks/inner file.txt", "inner");
  QDir(path("sources/one")).mkdir("empty");
  zip("one", "one.zip");
  // Both archives hold top.txt. They are taken in name order, one.zip before two.zip, so "newer"
  // must win.
  put("two", "top.txt", "newer");
  zip("two", "two.zip");
  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(path("archives")), path("destination"), ".zip"), 0);
  EXPECT_EQ(listing(path("destination")),
            (QStringList{"empty", "folder with blanks", "folder with blanks/inner file.txt", "top.txt"}));
  EXPECT_EQ(read(path("destination/top.txt")), "newer");
  EXPECT_EQ(read(path("destination/folder with blanks/inner file.txt")), "inner");
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
}

TEST_F(RealZips, ALinkFromOneArchiveIsNeverWrittenThroughByTheNext) {
  // The first archive holds a link to a folder outside the destination, the
  // second a file below a folder of the link's name.
  ASSERT_TRUE(QDir().mkpath(path("sources/link")));
  ASSERT_TRUE(QFile::link(path("outside"), path("sources/link/escape")));
  // The number at the front of the name puts the link archive first in the folder run below.
  zip("link", "1-link.zip");
  put("file", "escape/planted.txt", "planted");
  zip("file", "2-file.zip");

  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(path("archives/1-link.zip")), path("destination"), ".zip"), kUnsafeArchive);
  const auto& messages = qrxtest::doubles().dialogs->messages;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, "ExtractZipFolderItem: error -2");
  EXPECT_EQ(messages[0].explanation, "The archive holds a symbolic link, which is never extracted: escape");
  EXPECT_TRUE(listing(path("destination")).isEmpty());

  // Both from their folder: the link is refused, the file lands in a real
  // folder of the destination.
  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(path("archives")), path("destination"), ".zip"), 0);
  EXPECT_TRUE(listing(path("outside")).isEmpty());
  EXPECT_FALSE(QFileInfo(path("destination/escape")).isSymLink());
  EXPECT_EQ(read(path("destination/escape/planted.txt")), "planted");
}

TEST_F(RealZips, ALinkAlreadyInTheDestinationIsFollowedOnlyInside) {
  put("file", "escape/planted.txt", "planted");
  zip("file", "file.zip");
  // A link left in the destination that leads out of it refuses the archive
  // before anything is moved.
  ASSERT_TRUE(QFile::link(path("outside"), path("destination/escape")));
  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(path("archives/file.zip")), path("destination"), ".zip"), kUnsafeArchive);
  EXPECT_TRUE(listing(path("outside")).isEmpty());
  // Only the link itself remains: no planted file and no private folder beside it.
  EXPECT_EQ(listing(path("destination")), QStringList{"escape"});
  ASSERT_FALSE(qrxtest::doubles().dialogs->messages.empty());
  EXPECT_EQ(qrxtest::doubles().dialogs->messages.back().explanation,
            "The archive holds an entry that would be written outside its folder: escape");

  // One whose real path stays inside is a folder like any other.
  ASSERT_TRUE(QFile::remove(path("destination/escape")));
  // Removing a link leaves its target alone, so "outside" is untouched while the name "escape"
  // becomes free for a link that stays inside.
  QDir(path("destination")).mkdir("real");
  ASSERT_TRUE(QFile::link(path("destination/real"), path("destination/escape")));
  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(path("archives/file.zip")), path("destination"), ".zip"), 0);
  EXPECT_EQ(read(path("destination/real/planted.txt")), "planted");
}

TEST_F(RealZips, ADamagedArchiveLeavesTheDestinationAsItWas) {
  put("one", "a.txt", "a");
  zip("one", "one.zip");
  QFile archive(path("archives/one.zip"));
  ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
  // A zip file keeps its central directory at the end, so losing the second half leaves unzip
  // without an index to read.
  archive.resize(archive.size() / 2);
  archive.close();
  // A positive value is an exit code of unzip, unlike the negative codes for nothing matched and
  // for a refused archive.
  EXPECT_GT(ExtractZipFolderItem(QFileInfo(path("archives/one.zip")), path("destination"), ".zip"), 0);
  EXPECT_TRUE(listing(path("destination")).isEmpty());
}

// Names that are no text and folders without write permission are what an
// archive may hold: the private folder goes all the same, and a read-only
// folder still receives its files.
TEST_F(RealZips, ThePrivateFolderGoesWhateverTheArchiveHeld) {
  // The Hidden flag is needed because the names start with a dot; without it the list would be
  // empty whatever was left behind.
  const auto privateFolders = [this] {
    return QDir(path("destination")).entryList({".unzip-*"}, QDir::AllEntries | QDir::Hidden);
  };
  // A file whose name is no UTF-8: refused, and nothing stays behind.
  ASSERT_TRUE(QDir().mkpath(path("sources/bytes")));
  // The bytes FF and FE never occur in UTF-8, and a QString may not carry them unchanged, so the
  // path is built as raw bytes and the file is created with fopen.
  const QByteArray raw = QFile::encodeName(path("sources/bytes/")) + QByteArray("na\xFF\xFEme.bin");
  FILE* file = std::fopen(raw.constData(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  zip("bytes", "bytes.zip");
  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(path("archives/bytes.zip")), path("destination"), ".zip"), kUnsafeArchive);
  EXPECT_EQ(privateFolders(), QStringList());
  EXPECT_TRUE(listing(path("destination")).isEmpty()) << listing(path("destination")).join(' ').toStdString();

  // A folder without write permission, holding files and a folder.
  put("locked", "kept/inner/deep.txt", "deep");
  put("locked", "kept/file.txt", "file");
  // The permissions are taken away only after put() has written the files, since nothing can be
  // created in a folder without write permission.
  for (const char* folder : {"sources/locked/kept/inner", "sources/locked/kept"})
    ASSERT_EQ(::chmod(QFile::encodeName(path(folder)).constData(), 0555), 0);
  zip("locked", "locked.zip");
  EXPECT_EQ(ExtractZipFolderItem(QFileInfo(path("archives/locked.zip")), path("destination"), ".zip"), 0);
  EXPECT_EQ(privateFolders(), QStringList());
  EXPECT_EQ(read(path("destination/kept/file.txt")), "file");
  EXPECT_EQ(read(path("destination/kept/inner/deep.txt")), "deep");
  // The modes the archive gave.
  EXPECT_EQ(QFileInfo(path("destination/kept")).permissions() & QFile::WriteOwner, 0);
  EXPECT_EQ(QFileInfo(path("destination/kept/inner")).permissions() & QFile::WriteOwner, 0);
  EXPECT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);  // the refusal of the first archive
  // What the test folder cannot remove by itself.
  for (const char* folder :
       {"sources/locked/kept/inner", "sources/locked/kept", "destination/kept/inner", "destination/kept"})
    ::chmod(QFile::encodeName(path(folder)).constData(), 0755);
  std::remove(raw.constData());
}

// unzip writes some names otherwise than the archive gives them: it leaves
// out bytes that are no text and control characters. Such a name is no
// name the archive asked for (here one that looks like the private folder
// of an extraction), so the archive is refused whole.
TEST_F(RealZips, ANameUnzipWouldChangeRefusesTheArchive) {
  for (const QByteArray& name : {QByteArray("\xFF.unzip-\xFF"), QByteArray("con\x01trol.txt")}) {
    SCOPED_TRACE(name.toHex().toStdString());
    const QString set = "set" + name.toHex();
    // An ordinary file beside the odd one: the destination staying empty then shows that the whole
    // archive was refused, not just the one entry.
    put(set, "plain.txt", "plain");
    const QByteArray raw = QFile::encodeName(path("sources/" + set + "/")) + name;
    FILE* file = std::fopen(raw.constData(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    zip(set, set + ".zip");
    EXPECT_EQ(ExtractZipFolderItem(QFileInfo(path("archives/" + set + ".zip")), path("destination"), ".zip"),
              kUnsafeArchive);
    EXPECT_TRUE(listing(path("destination")).isEmpty()) << listing(path("destination")).join(' ').toStdString();
    ASSERT_FALSE(qrxtest::doubles().dialogs->messages.empty());
    EXPECT_TRUE(qrxtest::doubles().dialogs->messages.back().explanation.startsWith(
        "The archive holds an entry whose name is no text, or that unzip would write under another name: "));
    std::remove(raw.constData());
  }
}

// ------------------------------------------------------------ print

TEST(Printing, BuildsTheLpArgumentsAndReportsFailure) {
  auto& shell = *qrxtest::doubles().shell;
  Print(QFileInfo("/tmp/a.pdf"), "1-3", 2, true);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].program, "lp");
  EXPECT_EQ(shell.calls[0].arguments,
            (QStringList{"-n", "2", "-P", "1-3", "-o", "sides=two-sided-long-edge", "/tmp/a.pdf"}));
  // No page range and one-sided printing leave out their options altogether. The blank and the
  // semicolon in the file name stay within a single argument.
  Print(QFileInfo("/tmp/my file; rm x.pdf"), QString(), 1, false);
  EXPECT_EQ(shell.calls[1].arguments, (QStringList{"-n", "1", "/tmp/my file; rm x.pdf"}));
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());

  QStringList alerts;
  // The function holds a reference to the local list, so it has to be taken out again before the
  // test ends.
  SetAlertFunction([&](const QString& message, const QString& explanation, bool forceDialog) {
    alerts << message + "|" + explanation + "|" + (forceDialog ? "forced" : "not forced");
  });
  platform::ShellResult failed = shellResult(1, QByteArray());
  failed.errorOutput = "lp: No default destination.";
  shell.results.push_back(failed);
  Print(QFileInfo("/tmp/a.pdf"), QString(), 1, false);
  // The message ends with nothing after the colon because the standard output was empty; the
  // reason comes from the error output.
  EXPECT_EQ(alerts, (QStringList{"Print error: |lp: No default destination.|not forced"}));
  SetAlertFunction(nullptr);
}

TEST(Printing, StandInLpReceivesTheArgumentsVerbatim) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  writeScript(dir.filePath("lp"), "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n");
  PathPrefix path(dir.path());
  platform::installShell(nullptr);
  const QString odd = dir.filePath("$(touch pwned).pdf");
  Print(QFileInfo(odd), "1-2;touch pwned2", 1, false);
  EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
  EXPECT_FALSE(QFile::exists("pwned2"));
  QFile args(dir.filePath("args"));
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  // Both the page range and the file name arrive exactly as given, each on a line of its own.
  EXPECT_EQ(QString::fromUtf8(args.readAll()), "-n\n1\n-P\n1-2;touch pwned2\n" + odd + "\n");
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
}

// --------------------------------------------------------------- processes

TEST(Processes, RunningApplicationsFromProc) {
  EXPECT_TRUE(ListOfRunningApps(false).isEmpty());
  QFile comm("/proc/self/comm");
  ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
  // The kernel's name for the process ends in a newline and is cut to 15 characters, so it is read
  // from here and not derived from the program's file name.
  const QString me = QString::fromLocal8Bit(comm.readAll()).trimmed();
  EXPECT_TRUE(ListOfRunningApps(true).contains(me));
  EXPECT_TRUE(isAppRunning(me.toUpper()));
  EXPECT_FALSE(isAppRunning("no-such-application-qrx"));
  // The names come from /proc directly, without running a program to list them.
  EXPECT_TRUE(qrxtest::doubles().shell->calls.empty());
}

TEST(Bundle, FolderAboveContents) {
  EXPECT_EQ(BundleFolderOf("/Apps/Music.app/Contents/MacOS/music").absoluteFilePath(), "/Apps/Music.app");
  // The folder is matched without regard to case and at any depth above the executable. Where
  // there is no such folder, as in the next case, the executable's own folder is the answer.
  EXPECT_EQ(BundleFolderOf("/Apps/Music.app/contents/Helpers/bin/tool").absoluteFilePath(), "/Apps/Music.app");
  EXPECT_EQ(BundleFolderOf("/opt/qrx/bin/music").absoluteFilePath(), "/opt/qrx/bin");
  EXPECT_TRUE(TrueAppExecutable().isDir());
  EXPECT_EQ(bundleIdentifier(), QStringLiteral(QRX_BUNDLE_IDENTIFIER));
  EXPECT_FALSE(bundleIdentifier().isEmpty());
}
