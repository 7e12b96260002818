// Reaching outside the process: the reply time of a ping, this machine's
// private address, TCP probes of a port and of the Internet, comparing two
// IPv4 addresses by subnet, unzipping archives, printing a file, the list of
// running applications, the application bundle and its identifier.
//
// Programs run through platform::shell() with an argument vector: no host
// name, page range or path is ever read by a shell. TCP probes go through
// platform::network() and never wait longer than their time-out.
#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>

namespace Utilitaires {

// The reply time of the first echo reply: whole milliseconds × 1000 plus the
// digits after the decimal point (round(ms × 1000) for the three decimals
// ping prints), or -1 without an answer or for a host that is neither a host
// name nor an IP address.
qint64 PingTimeToHost(const QString& host, qint64 count = 1);
// The reply-time code read from ping's output; -1 when there is none.
qint64 PingReplyTimeCode(const QString& pingOutput);
// Whether the text is a host name (letters, digits, "-", "." labels) or an
// IPv4/IPv6 address, and so safe to hand to a network tool.
bool IsValidHostName(const QString& host);

// This machine's private IPv4 address: the address of the interface that
// carries the default route. "0.0.0.0" when there is no default route or
// no address on it; empty when the routing table cannot be read.
QString NetworkGetMyPrivateIPAddress();
// The same from a routing table in the form of /proc/net/route and a map
// from interface name to its IPv4 address.
QString PrivateIPAddressFromRoutes(const QString& routeTable,
                                   const std::function<QString(const QString&)>& addressOfInterface);

// Same network when both addresses have four fields and agree on the first
// three (as texts, letter case ignored).
bool SameIPSubnet(const QString& first, const QString& second);

// Whether a TCP connection to the port is made within the time-out.
inline constexpr int kPortProbeTimeoutMs = 3000;
bool isPortOpenOnHost(const QString& host, qint64 port, int timeoutMs = kPortProbeTimeoutMs);

// True when a connection to port 80 of one of the probe hosts is actually
// made (each probe within its time-out). The hosts are public web servers
// unless SetInternetProbeHosts replaced them (tests probe loopback only).
bool IsInternetConnected();
void SetInternetProbeHosts(const QStringList& hostPorts);  // "host:port"; empty restores the defaults
QStringList InternetProbeHosts();

// Extracts a zip archive (or every file of a folder whose name ends with the
// extension, letter case ignored) with unzip into destination (beside the
// archive when empty). 0 on success, unzip's exit status on failure (after
// an alert), -1 when nothing matched, kUnsafeArchive when the archive holds
// an entry that would land outside the destination (absolute or ".." paths,
// a symbolic link, a path through a link of the destination that leads out
// of it), kCannotExtract when the destination or the private folder the
// archive is first extracted into cannot be made, or a file not moved into
// place. A refused archive leaves the destination unchanged.
inline constexpr qint64 kUnsafeArchive = -2;
inline constexpr qint64 kCannotExtract = -3;
qint64 ExtractZipFolderItem(const QFileInfo& item, const QString& destination, const QString& extension);

// The text enclosed in single quotes for a POSIX shell, each "'" written '\''.
QString tovuShellQuote(const QString& text);

// Prints the file with lp: copies, a page range (empty: all) and two-sided
// printing. A failure is reported through the alert function.
void Print(const QFileInfo& file, const QString& pages, qint64 copies, bool duplex);

// The names of the running processes of this user, from /proc (empty when
// ask is false), and whether one of them is named name (letter case ignored).
QStringList ListOfRunningApps(bool ask);
bool isAppRunning(const QString& name);

// The application bundle: the folder above the nearest folder named
// "Contents" above the executable, or the executable's folder when it is not
// inside a bundle.
QFileInfo TrueAppExecutable();
QFileInfo BundleFolderOf(const QString& executablePath);
// The build's bundle identifier.
QString bundleIdentifier();

// How this part reports a failure to the user (the application base installs
// its Alerte; without one a note dialog is shown through platform::dialogs()).
using AlertFunction = std::function<void(const QString& message, const QString& explanation, bool forceDialog)>;
void SetAlertFunction(AlertFunction function);

}  // namespace Utilitaires
