// Fuzz target: saved sets (.set files). A set file comes from disk, from
// another user or another version: a table name of one length byte and its
// UTF-8 bytes, an 8-byte count, then 4-byte big-endian ids to the end.
//
// Invariants, for any file content:
//  - loaded into a selection of the table the file names, it answers true
//    and holds exactly the file's whole ids, in order, each once, every one
//    in 0..4294967295;
//  - loaded into a selection of another table, it answers false with an
//    alert, and the selection keeps its ids;
//  - what was loaded, saved and loaded again is the same list of ids, and
//    the saved file has the layout above with the right count.
#include "support/FuzzSupport.h"

#include "records/QRXSelection.h"

#include <QFile>
#include <QSet>
#include <QtEndian>

namespace {

QString idsText(const std::vector<qint64>& ids) {
  QStringList parts;
  for (size_t i = 0; i < ids.size() && i < 20; ++i) parts << QString::number(ids[i]);
  if (ids.size() > 20) parts << QStringLiteral("… (%1 ids)").arg(ids.size());
  return parts.join(u',');
}

// The ids the layout says the file holds, first occurrences only.
std::vector<qint64> idsOfFile(const QByteArray& bytes) {
  std::vector<qint64> ids;
  QSet<qint64> seen;
  const qsizetype first = 1 + qsizetype(quint8(bytes.at(0))) + 8;
  for (qsizetype at = first; at + 4 <= bytes.size(); at += 4) {
    const qint64 id = qFromBigEndian<quint32>(bytes.constData() + at);
    if (!seen.contains(id)) {
      seen.insert(id);
      ids.push_back(id);
    }
  }
  return ids;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    fuzz::fail("the set file writes", path, __FILE__, __LINE__);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void checkSaved(QRXSelection& loaded) {
  const QString path = fuzz::workFolder() + QStringLiteral("/saved.set");
  QFile::remove(path);
  loaded.SaveToFolderItem(path);
  const QByteArray name = loaded.GetTable().toUtf8();
  const QByteArray saved = readFile(path);
  if (name.size() > 255) {
    FUZZ_CHECK(saved.isEmpty(), QStringLiteral("a set of a %1-byte table name was saved").arg(name.size()));
    return;
  }
  const std::vector<qint64>& ids = loaded.ToListOfIntegers();
  FUZZ_CHECK(saved.size() == 1 + name.size() + 8 + qsizetype(ids.size()) * 4 && quint8(saved.at(0)) == name.size() &&
                 saved.mid(1, name.size()) == name &&
                 qFromBigEndian<quint64>(saved.constData() + 1 + name.size()) == ids.size(),
             QStringLiteral("saved %1").arg(fuzz::shown(saved.left(64))));
  QRXSelection again(loaded.GetTable(), std::vector<qint64>{}, 0);
  FUZZ_CHECK(again.LoadFromFolderItem(path), QStringLiteral("a saved set does not load"));
  FUZZ_CHECK(again.ToListOfIntegers() == ids,
             QStringLiteral("saved %1, loaded %2").arg(idsText(ids), idsText(again.ToListOfIntegers())));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes = fuzz::bytes(data, size);
  const QString path = fuzz::workFolder() + QStringLiteral("/input.set");
  writeFile(path, bytes);
  const QString table = QString::fromUtf8(bytes.mid(1, quint8(bytes.at(0))));

  QRXSelection other(QStringLiteral("other ") + table, std::vector<qint64>{7, 8}, 0);
  fuzz::takeMessageCount();
  FUZZ_CHECK(!other.LoadFromFolderItem(path),
             QStringLiteral("a set of %1 loaded into another table").arg(fuzz::shown(table)));
  FUZZ_CHECK(fuzz::takeMessageCount() == 1 && other.ToListOfIntegers() == std::vector<qint64>({7, 8}),
             QStringLiteral("the refused set of %1 changed the selection or said nothing").arg(fuzz::shown(table)));

  QRXSelection loaded(table, std::vector<qint64>{7, 8}, 0);
  FUZZ_CHECK(loaded.LoadFromFolderItem(path), QStringLiteral("the set of %1 did not load").arg(fuzz::shown(table)));
  const std::vector<qint64> expected = idsOfFile(bytes);
  FUZZ_CHECK(
      loaded.ToListOfIntegers() == expected,
      QStringLiteral("the file holds %1, the selection %2").arg(idsText(expected), idsText(loaded.ToListOfIntegers())));
  checkSaved(loaded);
  return 0;
}
