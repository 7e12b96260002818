// The choice of the server address as a decision table over fake probes,
// and the port the application object probes with.
#include "AppTestSupport.h"

#include "app/ServerAddress.h"

namespace {

using apptest::AppTest;

// Checks how the program picks between a private and a public server address, first as a pure
// function and then through the application object. A table of situations runs ChooseServerAddress
// with fake probes that log each call, so both the answer and the exact order of pings and port
// tries are compared. The next test opens one port at a time to show which port number the
// application uses. The last replaces the shell and the network service with doubles and leaves
// the base class's own probing in place.
struct AddressCase {
  const char* what;
  QString privateAddress, publicAddress, own;
  QHash<QString, qint64> pings;  // missing: no reply
  QSet<QString> open;            // "host:port"
  QString expected;
  QStringList expectedProbes;
};

TEST(ServerAddressChoice, FollowsTheProbes) {
  const QString priv = QStringLiteral("192.168.1.10"), pub = QStringLiteral("203.0.113.7");
  // The loop below passes 5432, so this entry has to carry the same number to count as open.
  const QString privPort = priv + QStringLiteral(":5432");
  const std::vector<AddressCase> cases = {
      {"only the private address", priv, QString(), "10.0.0.1", {}, {}, priv, {}},
      {"only the public address", QString(), pub, "10.0.0.1", {}, {}, pub, {}},
      {"neither address", QString(), QString(), "10.0.0.1", {}, {}, QString(), {}},
      {"this machine is the server", priv, pub, priv, {}, {privPort}, "127.0.0.1", {"port " + privPort}},
      {"this machine, port closed: same subnet, public",
       priv,
       pub,
       priv,
       {{priv, 300}},
       {},
       pub,
       {"port " + privPort, "ping " + priv, "port " + privPort}},
      {"same subnet, answering",
       priv,
       pub,
       "192.168.1.20",
       {{priv, 300}},
       {privPort},
       priv,
       {"ping " + priv, "port " + privPort}},
      {"same subnet, no ping reply", priv, pub, "192.168.1.20", {}, {privPort}, pub, {"ping " + priv}},
      {"other subnet, private faster with port open",
       priv,
       pub,
       "10.0.0.1",
       {{priv, 100}, {pub, 900}},
       {privPort},
       priv,
       {"ping " + priv, "ping " + pub, "port " + privPort}},
      {"other subnet, private faster, port closed",
       priv,
       pub,
       "10.0.0.1",
       {{priv, 100}, {pub, 900}},
       {},
       pub,
       {"ping " + priv, "ping " + pub, "port " + privPort}},
      {"other subnet, equal times",
       priv,
       pub,
       "10.0.0.1",
       {{priv, 500}, {pub, 500}},
       {privPort},
       pub,
       {"ping " + priv, "ping " + pub}},
      {"other subnet, only private replies",
       priv,
       pub,
       "10.0.0.1",
       {{priv, 500}},
       {},
       priv,
       {"ping " + priv, "ping " + pub}},
      {"other subnet, nothing replies", priv, pub, "10.0.0.1", {}, {}, pub, {"ping " + priv, "ping " + pub}},
  };
  // Probes and log are rebuilt for each row, so no row sees the calls of another.
  for (const AddressCase& c : cases) {
    QStringList probes;
    ServerAddressProbes p;
    p.ownAddress = [&c] { return c.own; };
    // A host missing from the table answers -1, which stands for no reply. With 500 for both hosts
    // the public address wins, so the private one must be strictly faster.
    p.pingTime = [&](const QString& host) {
      probes << QStringLiteral("ping ") + host;
      return c.pings.value(host, -1);
    };
    p.portOpen = [&](const QString& host, qint64 port) {
      const QString name = host + QLatin1Char(':') + QString::number(port);
      probes << QStringLiteral("port ") + name;
      return c.open.contains(name);
    };
    // This call fills the log that the next line compares, so the two checks must stay in this
    // order.
    EXPECT_EQ(ChooseServerAddress(c.privateAddress, c.publicAddress, 5432, p), c.expected) << c.what;
    EXPECT_EQ(probes, c.expectedProbes) << c.what;
  }
}

TEST_F(AppTest, TheAddressChoiceProbesTheHookPortThenThePreferenceThen5432) {
  storePrefs({{"ipport", "6543"}});
  // makeApp destroys the application that storePrefs created, so the reference has to be taken
  // after storing.
  apptest::ScriptedApp& program = makeApp(false);
  program.privateAddress = QStringLiteral("10.0.0.5");  // this machine
  program.publicAddress = QStringLiteral("203.0.113.7");
  // The own address equals the private one, so an open port gives 127.0.0.1. Probing another port
  // would find it closed and, with no ping reply set, end at the public address.
  program.openPorts = {QStringLiteral("10.0.0.5:6543")};
  EXPECT_EQ(program.ChooseBestIPforQRXServer(), "127.0.0.1");
  // The preference still says 6543, but now just 7000 is open, so the hook's port must win.
  program.serverPort = 7000;
  program.openPorts = {QStringLiteral("10.0.0.5:7000")};
  EXPECT_EQ(program.ChooseBestIPforQRXServer(), "127.0.0.1");
  // An unset hook answers 0 and the preference is set to 0 as well; zero counts as no port in both
  // places, which leaves 5432.
  program.serverPort.reset();
  Utilitaires::SetPrefValue(QStringLiteral("ipport"), QStringLiteral("0"), false);
  program.openPorts = {QStringLiteral("10.0.0.5:5432")};
  EXPECT_EQ(program.ChooseBestIPforQRXServer(), "127.0.0.1");
}

TEST_F(AppTest, RealProbesGoThroughThePlatformSeams) {
  // The base class's probes: ping through the shell, the port through the
  // network service (own address from the routing table).
  class RealProbes : public QRXApplication {
  protected:
    QString Hook_QRXServerPrivateIPAddress() override { return QStringLiteral("198.51.100.1"); }
    QString Hook_QRXServerPublicIPAddress() override { return QStringLiteral("203.0.113.7"); }
  } program;
  qrxtest::doubles().shell->responder = [](const qrxtest::RecordingShell::Call& call) {
    platform::ShellResult r;
    const bool near = call.arguments.contains(QStringLiteral("198.51.100.1"));
    r.exitCode = 0;
    // The private host replies in 0.5 ms and the other in 9.0 ms, so the private address is
    // preferred once its port proves open.
    r.output = near ? "64 bytes: icmp_seq=1 ttl=64 time=0.5 ms\n" : "64 bytes: icmp_seq=1 ttl=64 time=9.0 ms\n";
    return r;
  };
  qrxtest::doubles().network->open = {QStringLiteral("198.51.100.1:5432")};
  EXPECT_EQ(program.ChooseBestIPforQRXServer(), "198.51.100.1");
  // Both hosts are pinged before the port is tried. The assertion stops the test before the list
  // is indexed if the calls are missing.
  ASSERT_EQ(qrxtest::doubles().shell->calls.size(), 2u);
  EXPECT_EQ(qrxtest::doubles().shell->calls[0].program, "ping");
  EXPECT_EQ(qrxtest::doubles().network->probes, QStringList{"198.51.100.1:5432"});
}

}  // namespace
