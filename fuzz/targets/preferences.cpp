// Fuzz target: the preference file. The store reads the whole file at
// start-up (a file another version wrote, or one damaged on disk) and
// writes it whole again when it goes away.
//
// Invariants, for any file content:
//  - reading it never fails badly (ASan and UBSan watch the record reader);
//  - a file the store wrote always reads whole (so only a damaged one is
//    ever kept aside), and an empty file is a whole, empty store;
//  - what was read, written and read again is the same store: the same
//    page-setup text and the same entries, in the same order;
//  - writing that store again gives the same bytes (one form per store);
//  - the typed readers answer every entry (integers without overflow).
#include "support/FuzzSupport.h"

#include "appbase/Preference.h"

#include <QFile>

namespace {

struct Snapshot {
  QString pageSetup;
  QStringList names;
  QStringList values;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const Preference& prefs) {
  Snapshot s{prefs.pageSetupSettings, {}, {}};
  for (int i = 0; i < prefs.count(); ++i) {
    s.names << prefs.nameAt(i);
    s.values << prefs.valueAt(i);
  }
  return s;
}

QString describe(const Snapshot& s) {
  QStringList pairs;
  for (qsizetype i = 0; i < s.names.size(); ++i) pairs << fuzz::shown(s.names[i]) + u'=' + fuzz::shown(s.values[i]);
  return QStringLiteral("[%1] %2").arg(fuzz::shown(s.pageSetup), pairs.join(QLatin1String(", ")));
}

Preference& store() {
  static Preference* prefs = [] {
    Preference::overrideConfigFolder(fuzz::workFolder());
    return new Preference(QStringLiteral("Fuzz Preferences"), QString(), QString());
  }();
  return *prefs;
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) fuzz::fail("the preference file reads", path, __FILE__, __LINE__);
  return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    fuzz::fail("the preference file writes", path, __FILE__, __LINE__);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  store();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Preference& prefs = store();
  const QString path = prefs.filePath();
  writeFile(path, fuzz::bytes(data, size));
  FUZZ_CHECK(prefs.ReadAll(), path);
  const Snapshot read = snapshot(prefs);
  for (const QString& name : read.names) {
    prefs.GetPrefIntegerValue(name);
    prefs.GetPrefDateValue(name);
    prefs.GetPrefStringArrayValue(name);
  }

  FUZZ_CHECK(size != 0 || !prefs.readWhole(), QStringLiteral("an empty file reads as damaged"));

  FUZZ_CHECK(prefs.WriteAll(), path);
  const QByteArray written = fileBytes(path);
  FUZZ_CHECK(prefs.ReadAll(), path);
  FUZZ_CHECK(prefs.readWhole(), QStringLiteral("the store %1 wrote a file it does not read whole").arg(describe(read)));
  const Snapshot reread = snapshot(prefs);
  FUZZ_CHECK(reread == read, QStringLiteral("read %1, then %2").arg(describe(read), describe(reread)));

  FUZZ_CHECK(prefs.WriteAll(), path);
  FUZZ_CHECK(fileBytes(path) == written, QStringLiteral("the store %1 was written two ways").arg(describe(read)));
  return 0;
}
