// The choice of the server address: the server has a private address (on
// the office network) and a public one (from outside), and the program picks
// the one that answers best from where it runs. The choice is a decision
// over three probes, kept apart from the application object so that every
// branch can be checked with probes that answer what a test says.
#pragma once

#include <QString>
#include <functional>

struct ServerAddressProbes {
  std::function<QString()> ownAddress;                             // this machine's private address
  std::function<qint64(const QString& host)> pingTime;             // reply time, negative: no reply
  std::function<bool(const QString& host, qint64 port)> portOpen;  // a TCP connection is accepted
};

// With one address missing, the other (possibly empty) without any probe.
// The own machine as server with the port open: "127.0.0.1". Same subnet:
// the private address unless it does not answer a ping or the port. Else the
// faster of the two pings, the private one only when its port is open; the
// public address when the private one does not answer at all.
QString ChooseServerAddress(const QString& privateAddress, const QString& publicAddress, qint64 port,
                            const ServerAddressProbes& probes);
