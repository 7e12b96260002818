// The choice of the server address over the probes (at most two pings and
// two port tests per call).
#include "app/ServerAddress.h"

#include "util/ShellAndNetwork.h"

// Decides by early returns: a missing address needs no probe, then come the machine's own address
// and its subnet, and only a private address on another subnet has both pings compared.
QString ChooseServerAddress(const QString& privateAddress, const QString& publicAddress, qint64 port,
                            const ServerAddressProbes& probes) {
  if (privateAddress.isEmpty() || publicAddress.isEmpty())
    return privateAddress.isEmpty() ? publicAddress : privateAddress;

  const QString own = probes.ownAddress();
  // A closed port here does not end the choice; the subnet test below takes over.
  if (privateAddress == own && probes.portOpen(privateAddress, port)) return QStringLiteral("127.0.0.1");

  if (Utilitaires::SameIPSubnet(own, privateAddress)) {
    if (probes.pingTime(privateAddress) < 0) return publicAddress;
    return probes.portOpen(privateAddress, port) ? privateAddress : publicAddress;
  }

  const qint64 privateTime = probes.pingTime(privateAddress);
  const qint64 publicTime = probes.pingTime(publicAddress);
  if (privateTime < 0) return publicAddress;
  if (publicTime < 0) return privateAddress;
  // The comparison is strict, so 20 against 20 goes public, while 20 against 35 tries the private
  // port.
  if (privateTime < publicTime) return probes.portOpen(privateAddress, port) ? privateAddress : publicAddress;
  return publicAddress;
}
