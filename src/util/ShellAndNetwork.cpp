// Shell commands, network probes and processes. Every program is started
// with an argument vector through platform::shell(); the Linux stand-ins for
// the routing table and the list of running applications read /proc.
#include "util/ShellAndNetwork.h"

#include "platform/Localization.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Utilitaires {

// ----------------------------------------------------------------- alerts

namespace {

// The texts of this part's alerts; the status or the tool's output follows.
struct Texts {
  QRX_TEXT(Utilitaires, kExtractZipFolderItemError, "ExtractZipFolderItem: error ")
  QRX_TEXT(Utilitaires, kPrintError, "Print error: ")
  QRX_TEXT(Utilitaires, kUnsafeArchiveEntry, "The archive holds an entry that would be written outside its folder: ")
  QRX_TEXT(Utilitaires, kArchiveLinkEntry, "The archive holds a symbolic link, which is never extracted: ")
  QRX_TEXT(Utilitaires, kCannotPlaceExtracted, "The extracted files could not be put in their folder: ")
  QRX_TEXT(Utilitaires, kArchiveNameChanged,
           "The archive holds an entry whose name is no text, or that unzip would write under another name: ")
};

AlertFunction& alertFunction() {
  static AlertFunction function;
  return function;
}

void alert(const QString& message, const QString& explanation) {
  if (const AlertFunction& f = alertFunction()) {
    f(message, explanation, false);
    return;
  }
  platform::MessageRequest request;
  request.icon = platform::DialogIcon::Note;
  request.message = message;
  request.explanation = explanation;
  platform::dialogs().message(request);
}

QString outputOf(const platform::ShellResult& result) {
  return QString::fromLocal8Bit(result.output + result.errorOutput).trimmed();
}

// The exit status of a run, with "could not start" and "timed out" given the
// statuses shells use for them, so they are never taken for -1 "nothing".
int statusOf(const platform::ShellResult& result) {
  if (result.timedOut) return 124;
  if (result.exitCode < 0) return 127;
  return result.exitCode;
}

}  // namespace

void SetAlertFunction(AlertFunction function) { alertFunction() = std::move(function); }

// ------------------------------------------------------------------- ping

bool IsValidHostName(const QString& host) {
  if (host.isEmpty() || host.size() > 253) return false;
  QHostAddress address;
  if (address.setAddress(host)) return true;
  const QStringList labels = host.split(u'.');
  for (qsizetype i = 0; i < labels.size(); ++i) {
    const QString& label = labels.at(i);
    if (label.isEmpty()) return i == labels.size() - 1 && i > 0;  // one trailing dot: a rooted name
    if (label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-')) return false;
    for (QChar c : label) {
      const char16_t u = c.unicode();
      const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
      if (!ok) return false;
    }
  }
  return true;
}

qint64 PingReplyTimeCode(const QString& output) {
  const qsizetype p = output.indexOf(QLatin1String("time="), 0, Qt::CaseInsensitive);
  if (p < 0) return -1;
  const qsizetype start = p + 5;
  const qsizetype q = output.indexOf(QLatin1String(" ms"), start);
  if (q < 0) return -1;
  bool ok = false;
  const double ms = output.mid(start, q - start).trimmed().toDouble(&ok);
  if (!ok || ms < 0) return -1;
  return qint64(std::llround(ms * 1000.0));
}

qint64 PingTimeToHost(const QString& host, qint64 count) {
  if (!IsValidHostName(host)) return -1;
  count = qMax<qint64>(1, count);
  // -W is a time-out in seconds on Linux: one second per reply.
  const QStringList args = {QStringLiteral("-c"), QString::number(count), QStringLiteral("-W"), QStringLiteral("1"),
                            host};
  const platform::ShellResult result = platform::shell().run(QStringLiteral("ping"), args, int(count) * 1000 + 4000);
  // Let timers and clicks that arrived meanwhile run, as the wait did.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 25);
  if (result.exitCode != 0) return -1;
  return PingReplyTimeCode(QString::fromLocal8Bit(result.output));
}

// ---------------------------------------------------------- addresses

QString PrivateIPAddressFromRoutes(const QString& routeTable,
                                   const std::function<QString(const QString&)>& addressOfInterface) {
  const QStringList lines = routeTable.split(u'\n', Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size(); ++i) {  // line 0 holds the headings
    const QStringList fields = lines.at(i).simplified().split(u' ', Qt::SkipEmptyParts);
    if (fields.size() < 8) continue;
    bool flagsOk = false;
    const uint flags = fields.at(3).toUInt(&flagsOk, 16);
    const bool up = flagsOk && (flags & 0x1);
    if (fields.at(1) == QLatin1String("00000000") && fields.at(7) == QLatin1String("00000000") && up) {
      const QString address = addressOfInterface(fields.at(0));
      return address.isEmpty() ? QStringLiteral("0.0.0.0") : address;
    }
  }
  return QStringLiteral("0.0.0.0");
}

QString NetworkGetMyPrivateIPAddress() {
  QFile routes(QStringLiteral("/proc/net/route"));
  if (!routes.open(QIODevice::ReadOnly)) return QString();
  const QString table = QString::fromLatin1(routes.readAll());
  return PrivateIPAddressFromRoutes(table, [](const QString& name) {
    const QNetworkInterface interface = QNetworkInterface::interfaceFromName(name);
    for (const QNetworkAddressEntry& entry : interface.addressEntries())
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) return entry.ip().toString();
    return QString();
  });
}

bool SameIPSubnet(const QString& first, const QString& second) {
  const QStringList a = first.split(u'.');
  const QStringList b = second.split(u'.');
  if (a.size() != 4 || b.size() != 4) return false;
  const QString prefixA = first.left(first.size() - a.last().size());
  const QString prefixB = second.left(second.size() - b.last().size());
  return prefixA.compare(prefixB, Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------- TCP probes

bool isPortOpenOnHost(const QString& host, qint64 port, int timeoutMs) {
  if (host.isEmpty() || port <= 0 || port > 65535) return false;
  return platform::network().tcpProbe(host, int(port), qBound(1, timeoutMs, 10000));
}

namespace {

const QStringList& defaultProbeHosts() {
  static const QStringList hosts = {QStringLiteral("www.wikipedia.org:80"), QStringLiteral("one.one.one.one:80"),
                                    QStringLiteral("dns.google:80")};
  return hosts;
}

QStringList& probeHosts() {
  static QStringList hosts = defaultProbeHosts();
  return hosts;
}

constexpr int kInternetProbeTimeoutMs = 1500;

}  // namespace

void SetInternetProbeHosts(const QStringList& hostPorts) {
  probeHosts() = hostPorts.isEmpty() ? defaultProbeHosts() : hostPorts;
}

QStringList InternetProbeHosts() { return probeHosts(); }

bool IsInternetConnected() {
  for (const QString& hostPort : probeHosts()) {
    const qsizetype colon = hostPort.lastIndexOf(u':');
    const QString host = colon > 0 ? hostPort.left(colon) : hostPort;
    const qint64 port = colon > 0 ? hostPort.mid(colon + 1).toLongLong() : 80;
    if (isPortOpenOnHost(host, port, kInternetProbeTimeoutMs)) return true;
  }
  return false;
}

// ------------------------------------------------------------------ unzip
//
// An archive is extracted in four steps, so that nothing it holds can reach
// outside the destination, even with the help of an earlier archive:
//  1. its entries are listed: absolute or ".." names, names that are no
//     text (unzip leaves out some of their bytes: "\xFF.unzip-" would be
//     written ".unzip-", a name of its own), and symbolic links (which
//     unzip would recreate, and a later entry or archive could write
//     through) refuse the whole archive;
//  2. it is extracted into a new private folder inside the destination
//     (mode 0700, on the same file system so that files move by renaming);
//  3. what was extracted is walked: anything but plain files and folders,
//     or a name the listing did not give (unzip leaves control characters
//     out: "a\x01b" is written "ab"), refuses the archive, and every place
//     it would go in the destination must resolve, links and all, to a real
//     path inside the destination;
//  4. only then is each file moved into place, and the folders take the
//     modes the archive gave them once their contents are in.
// The private folder goes in the end, whatever it still holds: names that
// are no text and folders without write permission included.

namespace {

const QString kUnzip = QStringLiteral("/usr/bin/unzip");
constexpr int kUnzipTimeoutMs = 10 * 60 * 1000;

bool isUnsafeEntry(const QString& entry) {
  QString path = entry;
  path.replace(u'\\', u'/');
  if (path.startsWith(u'/') || (path.size() > 1 && path.at(1) == u':')) return true;
  const QStringList parts = path.split(u'/');
  return parts.contains(QStringLiteral(".."));
}

// The lines of zipinfo's short listing ("unzip -Z -s") that describe a
// symbolic link: they begin with the entry's Unix mode, whose type letter
// is "l". A name that merely looks like such a line only refuses more.
QStringList linkEntries(const QByteArray& listing) {
  QStringList links;
  for (const QByteArray& line : listing.split('\n')) {
    if (line.size() < 11 || line.at(0) != 'l' || line.at(10) != ' ') continue;
    bool mode = true;
    for (int i = 1; i <= 9; ++i) mode = mode && QByteArrayView("-rwxsStTlL").contains(line.at(i));
    if (mode) links << QString::fromUtf8(line).section(u' ', -1);
  }
  return links;
}

// The alert of a failed extraction; answers the status.
qint64 failed(qint64 status, const QString& explanation) {
  alert(Texts::kExtractZipFolderItemError() + QString::number(status), explanation);
  return status;
}

// A name of the listing is text when it reads back as the same bytes; the
// file system is given such names only, by QFile::encodeName.
bool isText(const QByteArray& bytes) { return QFile::encodeName(QFile::decodeName(bytes)) == bytes; }

// Every place the listed names name, as the walk of the extracted items
// gives them: "\\" taken as "/" too (unzip does so for archives made on
// some systems), empty and "." parts left out, and every folder above.
QSet<QString> placesOf(const QStringList& names) {
  QSet<QString> places;
  for (const QString& name : names) {
    for (const QString& form : {name, QString(name).replace(u'\\', u'/')}) {
      QString place;
      for (const QString& part : form.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u'.') continue;
        place = place.isEmpty() ? part : place + u'/' + part;
        places.insert(place);
      }
    }
  }
  return places;
}

// Step 1: the names and the kinds of the entries. 0 when the archive may be
// extracted, with the places its names name in places; otherwise what
// ExtractZipFolderItem answers, after the alert.
qint64 checkListing(const QString& archivePath, const QString& folder, QSet<QString>& places) {
  const platform::ShellResult names = platform::shell().run(kUnzip, {QStringLiteral("-Z1"), archivePath},
                                                            kUnzipTimeoutMs, folder);
  if (names.exitCode != 0 || names.timedOut) return failed(statusOf(names), outputOf(names));
  QStringList listed;
  for (const QByteArray& line : names.output.split('\n')) {
    if (line.isEmpty()) continue;
    const QString entry = QFile::decodeName(line);
    if (isUnsafeEntry(entry.trimmed())) return failed(kUnsafeArchive, Texts::kUnsafeArchiveEntry() + entry.trimmed());
    if (!isText(line)) return failed(kUnsafeArchive, Texts::kArchiveNameChanged() + entry);
    listed << entry;
  }
  const platform::ShellResult kinds = platform::shell().run(
      kUnzip, {QStringLiteral("-Z"), QStringLiteral("-s"), archivePath}, kUnzipTimeoutMs, folder);
  if (kinds.exitCode != 0 || kinds.timedOut) return failed(statusOf(kinds), outputOf(kinds));
  const QStringList links = linkEntries(kinds.output);
  if (!links.isEmpty()) return failed(kUnsafeArchive, Texts::kArchiveLinkEntry() + links.first());
  places = placesOf(listed);
  return 0;
}

// One extracted item, by its path relative to the private folder.
struct Extracted {
  QString path;
  bool folder = false;
};

// The names in a folder, read by their bytes, in order; false, with the
// first in refused, when one is no text (it could be neither checked nor
// placed by its name).
bool namesIn(const QString& folder, QStringList& names, QString& refused) {
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (dir == nullptr) return true;
  bool ok = true;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray bytes(entry->d_name);
    if (bytes == "." || bytes == "..") continue;
    const QString name = QFile::decodeName(bytes);
    if (QFile::encodeName(name) != bytes) {
      refused = name;
      ok = false;
      break;
    }
    names << name;
  }
  ::closedir(dir);
  names.sort();
  return ok;
}

// Step 3, first half: every item below root, parents before children; false
// when one is neither a plain file nor a folder (a link, a device, a pipe)
// or its name is no text, whose path is then in refused.
bool walkExtracted(const QString& root, const QString& relative, std::vector<Extracted>& items, QString& refused) {
  QStringList names;
  if (!namesIn(relative.isEmpty() ? root : root + u'/' + relative, names, refused)) {
    if (!relative.isEmpty()) refused = relative + u'/' + refused;
    return false;
  }
  for (const QString& name : names) {
    const QString path = relative.isEmpty() ? name : relative + u'/' + name;
    struct stat info {};
    const bool known = ::lstat(QFile::encodeName(root + u'/' + path).constData(), &info) == 0;
    if (known && S_ISDIR(info.st_mode)) {
      items.push_back({path, true});
      if (!walkExtracted(root, path, items, refused)) return false;
    } else if (known && S_ISREG(info.st_mode)) {
      items.push_back({path, false});
    } else {
      refused = path;
      return false;
    }
  }
  return true;
}

bool isInside(const QString& canonicalRoot, const QString& canonicalPath) {
  return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + u'/');
}

// Step 3, second half: every part of target/relative that already exists
// resolves inside target, and is of the kind the item needs (a folder for
// a folder and for every parent, a file or nothing for a file).
bool staysInside(const QString& target, const QString& canonicalTarget, const Extracted& item) {
  const QStringList parts = item.path.split(u'/');
  QString path = target;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    path += u'/' + parts.at(i);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return true;  // nothing below a missing part exists either
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !isInside(canonicalTarget, real)) return false;
    const bool last = i == parts.size() - 1;
    if ((!last || item.folder) ? !info.isDir() : info.isDir()) return false;
  }
  return true;
}

// Step 4: folders made, files renamed over what they replace, then each
// folder made here given the mode unzip gave it, the deepest first: a
// folder the archive makes read-only still receives its files.
bool placeExtracted(const QString& staging, const QString& target, const std::vector<Extracted>& items) {
  std::vector<const Extracted*> made;
  for (const Extracted& item : items) {
    const QString from = staging + u'/' + item.path;
    const QString to = target + u'/' + item.path;
    if (item.folder) {
      if (QFileInfo(to).isDir()) continue;
      if (!QDir().mkdir(to)) return false;
      made.push_back(&item);
    } else if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
      return false;
    }
  }
  // The mode itself: QFile's permissions mix in what this user may do.
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    struct stat info {};
    if (::stat(QFile::encodeName(staging + u'/' + (*it)->path).constData(), &info) != 0 ||
        ::chmod(QFile::encodeName(target + u'/' + (*it)->path).constData(), info.st_mode & 07777) != 0)
      return false;
  }
  return true;
}

// Removes a tree by the bytes of its entries' names, which an archive need
// not make text, after giving every folder of it write permission, which
// an archive may have taken away (a folder without it keeps its entries).
void removeTree(const QByteArray& root) {
  // A folder that cannot be read is walked again once it can.
  static thread_local bool unreadable;
  for (int pass = 0; pass < 64; ++pass) {
    unreadable = false;
    nftw(
        root.constData(),
        [](const char* entry, const struct stat* info, int kind, struct FTW*) {
          if (kind == FTW_D || kind == FTW_DNR) {
            if ((info->st_mode & S_IRWXU) != S_IRWXU) ::chmod(entry, (info->st_mode & 07777) | S_IRWXU);
            if (kind == FTW_DNR) unreadable = true;
          }
          return 0;
        },
        16, FTW_PHYS);
    if (!unreadable) break;
  }
  // What cannot be removed stays; the walk goes on.
  nftw(
      root.constData(),
      [](const char* entry, const struct stat*, int, struct FTW*) {
        std::remove(entry);
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

// The private folder of one extraction, removed by removeTree when the
// extraction ends.
class StagingFolder {
public:
  explicit StagingFolder(const QString& target) : mFolder(target + QStringLiteral("/.unzip-XXXXXX")) {
    mFolder.setAutoRemove(false);
  }
  ~StagingFolder() {
    if (mFolder.isValid()) removeTree(QFile::encodeName(mFolder.path()));
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  bool isValid() const { return mFolder.isValid(); }
  QString path() const { return mFolder.path(); }

private:
  QTemporaryDir mFolder;
};

// Step 3 whole: the extracted items in items, and the first one that may
// not be placed (empty when every one may), with why in reason.
QString refusedItem(const QString& staging, const QString& target, const QString& canonicalTarget,
                    const QSet<QString>& places, std::vector<Extracted>& items, QString& reason) {
  QString refused;
  reason = Texts::kUnsafeArchiveEntry();
  if (!walkExtracted(staging, QString(), items, refused)) return refused;
  reason = Texts::kArchiveNameChanged();
  for (const Extracted& item : items)
    if (!places.contains(item.path)) return item.path;
  reason = Texts::kUnsafeArchiveEntry();
  // The private folder itself is no place for an entry: it goes away.
  const QString stagingName = QFileInfo(staging).fileName();
  for (const Extracted& item : items)
    if (item.path.section(u'/', 0, 0) == stagingName || !staysInside(target, canonicalTarget, item)) return item.path;
  return QString();
}

qint64 extractArchive(const QFileInfo& archive, const QString& destination) {
  const QString archivePath = archive.absoluteFilePath();
  const QString folder = archive.absolutePath();
  const QString target = destination.isEmpty() ? folder : QFileInfo(destination).absoluteFilePath();

  QSet<QString> places;
  if (const qint64 refused = checkListing(archivePath, folder, places)) return refused;

  const QString cannotPlace = Texts::kCannotPlaceExtracted() + target;
  if (!QDir().mkpath(target)) return failed(kCannotExtract, cannotPlace);
  const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
  const StagingFolder staging(target);
  if (canonicalTarget.isEmpty() || !staging.isValid()) return failed(kCannotExtract, cannotPlace);

  const platform::ShellResult result = platform::shell().run(
      kUnzip, {QStringLiteral("-o"), archivePath, QStringLiteral("-d"), staging.path()}, kUnzipTimeoutMs, folder);
  if (const int status = statusOf(result)) return failed(status, outputOf(result));

  std::vector<Extracted> items;
  QString reason;
  if (const QString refused = refusedItem(staging.path(), target, canonicalTarget, places, items, reason);
      !refused.isEmpty())
    return failed(kUnsafeArchive, reason + refused);
  if (!placeExtracted(staging.path(), target, items)) return failed(kCannotExtract, cannotPlace);
  return 0;
}

}  // namespace

qint64 ExtractZipFolderItem(const QFileInfo& item, const QString& destination, const QString& extension) {
  if (item.isDir()) {
    qint64 result = -1;
    const QFileInfoList entries = QDir(item.absoluteFilePath())
                                      .entryInfoList(
                                          QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                          QDir::Name);
    for (const QFileInfo& entry : entries)
      if (entry.fileName().endsWith(extension, Qt::CaseInsensitive))
        result = ExtractZipFolderItem(entry, destination, extension);
    return result;
  }
  if (!item.exists() || !item.fileName().endsWith(extension, Qt::CaseInsensitive)) return -1;
  return extractArchive(item, destination);
}

// ---------------------------------------------------------------- quoting

QString tovuShellQuote(const QString& text) {
  QString quoted = text;
  quoted.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + quoted + u'\'';
}

// ---------------------------------------------------------------- printing

void Print(const QFileInfo& file, const QString& pages, qint64 copies, bool duplex) {
  QStringList args = {QStringLiteral("-n"), QString::number(copies)};
  if (!pages.isEmpty()) args << QStringLiteral("-P") << pages;
  if (duplex) args << QStringLiteral("-o") << QStringLiteral("sides=two-sided-long-edge");
  args << file.absoluteFilePath();
  const platform::ShellResult result = platform::shell().run(QStringLiteral("lp"), args, 60000);
  if (statusOf(result) != 0) alert(Texts::kPrintError(), outputOf(result));
}

// --------------------------------------------------------------- processes

QStringList ListOfRunningApps(bool ask) {
  QStringList names;
  if (!ask) return names;
  const uint me = uint(::getuid());
  const QFileInfoList processes =
      QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QFileInfo& process : processes) {
    bool numeric = false;
    process.fileName().toLongLong(&numeric);
    if (!numeric || process.ownerId() != me) continue;
    QFile comm(process.absoluteFilePath() + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly)) continue;  // the process ended meanwhile
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    if (!name.isEmpty() && !names.contains(name)) names << name;
  }
  return names;
}

bool isAppRunning(const QString& name) {
  const QStringList names = ListOfRunningApps(true);
  for (const QString& running : names)
    if (running.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// ------------------------------------------------------------------ bundle

QFileInfo TrueAppExecutable() { return BundleFolderOf(QCoreApplication::applicationFilePath()); }

QFileInfo BundleFolderOf(const QString& executablePath) {
  const QFileInfo executable(executablePath);
  // Walked as paths, not as folders on disk, so any path can be asked about.
  QString folder = executable.absolutePath();
  while (true) {
    const QFileInfo current(folder);
    if (current.fileName().compare(QStringLiteral("Contents"), Qt::CaseInsensitive) == 0)
      return QFileInfo(current.path());
    const QString parent = current.path();
    if (parent == folder || current.fileName().isEmpty()) break;
    folder = parent;
  }
  return QFileInfo(executable.absolutePath());
}

QString bundleIdentifier() { return QStringLiteral(QRX_BUNDLE_IDENTIFIER); }

}  // namespace Utilitaires
