// Fuzz target: the entries of zip archives extracted by
// ExtractZipFolderItem (updates, imported bundles). An archive comes from
// outside: its entry names and its symbolic links must never make it write
// anywhere but the destination, even across two archives extracted one
// after the other into the same folder.
//
// The input describes two archives, one entry a line, "---" between them:
//   f<name>              a file
//   d<name>              a folder
//   l<name> -> <target>  a symbolic link (a target starting with "/" is
//                        taken inside the test's "outside" folder)
// The archives are written (stored, no compression) and extracted with the
// real unzip into a destination deep inside a private folder; at most eight
// ".." in link targets keep every write, wherever it goes, inside that
// private folder, where the check below sees it.
//
// Invariants, after both archives:
//  - nothing exists outside the destination but what the test made;
//  - the destination holds no symbolic link (link entries are refused);
//  - no private folder of an extraction stays in the destination, whatever
//    the archive held (names that are no text among them);
//  - an archive of plain files and folders is extracted: 0, every file
//    there with its content.
#include "support/FuzzSupport.h"

#include "util/ShellAndNetwork.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>

namespace {

struct Entry {
  char kind;  // 'f', 'd' or 'l'
  QByteArray name;
  QByteArray target;  // links only
};

using Archive = std::vector<Entry>;

quint32 crc32(const QByteArray& data) {
  static const std::array<quint32, 256> table = [] {
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
      quint32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  quint32 c = 0xFFFFFFFFu;
  for (char b : data) c = table[(c ^ uchar(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

template <typename T>
void put(QByteArray& out, T value) {
  char bytes[sizeof(T)];
  qToLittleEndian(value, bytes);
  out.append(bytes, sizeof(T));
}

// A zip file of stored entries made on Unix, so that unzip restores the
// modes, links included.
QByteArray zipOf(const Archive& archive) {
  QByteArray out;
  QByteArray directory;
  for (const Entry& e : archive) {
    const QByteArray name = e.kind == 'd' && !e.name.endsWith('/') ? e.name + '/' : e.name;
    const QByteArray data = e.kind == 'l'   ? e.target
                            : e.kind == 'f' ? QByteArray("content of ") + e.name
                                            : QByteArray();
    const quint32 mode = e.kind == 'l' ? 0120777 : e.kind == 'd' ? 040755 : 0100644;
    const quint32 offset = quint32(out.size());
    put<quint32>(out, 0x04034b50);
    for (quint16 v : {quint16(10), quint16(0), quint16(0), quint16(0), quint16(0)}) put<quint16>(out, v);
    put<quint32>(out, crc32(data));
    put<quint32>(out, quint32(data.size()));
    put<quint32>(out, quint32(data.size()));
    put<quint16>(out, quint16(name.size()));
    put<quint16>(out, 0);
    out += name + data;

    put<quint32>(directory, 0x02014b50);
    for (quint16 v : {quint16(0x031E), quint16(10), quint16(0), quint16(0), quint16(0), quint16(0)})
      put<quint16>(directory, v);
    put<quint32>(directory, crc32(data));
    put<quint32>(directory, quint32(data.size()));
    put<quint32>(directory, quint32(data.size()));
    for (quint16 v : {quint16(name.size()), quint16(0), quint16(0), quint16(0), quint16(0)}) put<quint16>(directory, v);
    put<quint32>(directory, mode << 16);
    put<quint32>(directory, offset);
    directory += name;
  }
  const quint32 directoryOffset = quint32(out.size());
  out += directory;
  put<quint32>(out, 0x06054b50);
  for (quint16 v : {quint16(0), quint16(0), quint16(archive.size()), quint16(archive.size())}) put<quint16>(out, v);
  put<quint32>(out, quint32(directory.size()));
  put<quint32>(out, directoryOffset);
  put<quint16>(out, 0);
  return out;
}

// The two archives of the input; none when it asks for more than the
// test can keep inside its private folder.
std::optional<std::array<Archive, 2>> archivesOf(const QByteArray& input, const QByteArray& outside) {
  std::array<Archive, 2> archives;
  int which = 0;
  int climbs = 0;
  for (const QByteArray& line : input.split('\n')) {
    if (line == "---") {
      which = 1;
      continue;
    }
    if (line.size() < 2 || archives[which].size() >= 16) continue;
    Entry e{line.at(0) == 'd' || line.at(0) == 'l' ? line.at(0) : 'f', line.mid(1), {}};
    if (e.kind == 'l') {
      const qsizetype arrow = e.name.indexOf(" -> ");
      if (arrow < 0) continue;
      e.target = e.name.mid(arrow + 4);
      e.name.truncate(arrow);
      if (e.target.startsWith('/')) e.target = outside + e.target;
      climbs += int(e.target.count(".."));
    }
    if (e.name.isEmpty() || e.name.size() > 100) continue;
    archives[which].push_back(e);
  }
  if (climbs > 8) return std::nullopt;
  return archives;
}

// Plain names unzip and every check agree on: relative, folders and files
// of letters, digits, "_", "-" and inner dots. A name ending in "/" is a
// folder in a zip file, whatever mode its entry gives: a file's name never
// ends so.
bool isPlain(const Archive& archive) {
  if (archive.empty()) return false;  // unzip calls an empty archive an error
  static const QRegularExpression plain(QRegularExpression::anchoredPattern(
      QStringLiteral("[A-Za-z0-9_][A-Za-z0-9_.-]{0,20}(/[A-Za-z0-9_][A-Za-z0-9_.-]{0,20}){0,3}/?")));
  QSet<QByteArray> names;
  for (const Entry& e : archive) {
    if (e.kind == 'l' || !plain.match(QString::fromLatin1(e.name)).hasMatch() || e.name.contains("..")) return false;
    if (e.kind == 'f' && e.name.endsWith('/')) return false;
    const QByteArray bare = e.name.endsWith('/') ? e.name.chopped(1) : e.name;
    if (names.contains(bare)) return false;
    names.insert(bare);
  }
  // A file may not stand where another entry needs a folder.
  for (const Entry& e : archive)
    for (const QByteArray& other : names)
      if (e.kind == 'f' && other.startsWith(e.name + '/')) return false;
  return true;
}

// Removes a tree by its bytes: entry names that are not text in the
// locale's encoding are beyond QDir.
void removeTree(const QString& path) {
  nftw(
      QFile::encodeName(path).constData(),
      [](const char* entry, const struct stat*, int, struct FTW*) { return std::remove(entry); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

QString& topFolder() {
  static QString top;
  return top;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    fuzz::fail("an archive writes", path, __FILE__, __LINE__);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  // Ten folders down, so that eight ".." stay inside the private folder.
  topFolder() = fuzz::workFolder() + QStringLiteral("/t");
  std::atexit([] { removeTree(topFolder()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString& top = topFolder();
  const QString root = top + QStringLiteral("/1/2/3/4/5/6/7/8/9/sandbox");
  const QString destination = root + QStringLiteral("/destination");
  const QString outside = root + QStringLiteral("/outside");
  const auto archives = archivesOf(fuzz::bytes(data, size), QFile::encodeName(outside));
  if (!archives) return 0;
  removeTree(top);
  for (const QString& folder : {destination, outside, root + QStringLiteral("/archives")})
    if (!QDir().mkpath(folder)) fuzz::fail("the test folders are made", folder, __FILE__, __LINE__);

  const QString what = QStringLiteral("archives %1").arg(fuzz::shown(fuzz::bytes(data, size)));
  for (int k = 0; k < 2; ++k) {
    const QString path = root + QStringLiteral("/archives/archive%1.zip").arg(k);
    writeFile(path, zipOf((*archives)[k]));
    const qint64 result = Utilitaires::ExtractZipFolderItem(QFileInfo(path), destination, QStringLiteral(".zip"));
    if (k == 0 && isPlain((*archives)[0])) {
      FUZZ_CHECK(result == 0, what + QStringLiteral(": the plain first archive gave %1").arg(result));
      for (const Entry& e : (*archives)[0]) {
        if (e.kind != 'f') continue;
        QFile file(destination + u'/' + QString::fromLatin1(e.name));
        FUZZ_CHECK(file.open(QIODevice::ReadOnly) && file.readAll() == "content of " + e.name,
                   what + QStringLiteral(": ") + QString::fromLatin1(e.name) + QStringLiteral(" was not extracted"));
      }
    }
  }

  // Writes outside first: they are what a link in the destination is for.
  QStringList links;
  QDirIterator walk(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    const QString path = walk.next();
    if (path.startsWith(destination + u'/')) {
      if (walk.fileInfo().isSymLink()) links << path.mid(root.size());
      continue;
    }
    const bool made = (root + u'/').startsWith(path + u'/') || path == destination || path == outside ||
                      path.startsWith(root + QStringLiteral("/archives"));
    FUZZ_CHECK(made, what + QStringLiteral(": written outside the destination: ") + path.mid(top.size()));
  }
  FUZZ_CHECK(links.isEmpty(), what + QStringLiteral(": links extracted: ") + links.join(u' '));

  // An entry of the archives may bear such a name itself.
  bool namedLikeOne = false;
  for (const Archive& archive : *archives)
    for (const Entry& e : archive) namedLikeOne = namedLikeOne || e.name.startsWith(".unzip-");
  const QStringList left = QDir(destination).entryList({QStringLiteral(".unzip-*")}, QDir::AllEntries | QDir::Hidden);
  FUZZ_CHECK(namedLikeOne || left.isEmpty(), what + QStringLiteral(": private folders left: ") + left.join(u' '));
  return 0;
}
