// The preference store: placing its file, reading and writing it whole,
// and the typed and composite values kept as texts.
#include "appbase/Preference.h"

#include "appbase/Alerts.h"
#include "appbase/Exceptions.h"
#include "appbase/PositionSavingWindow.h"
#include "appbase/PreferenceFunctions.h"
#include "util/Dates.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QToolBar>
#include <QtEndian>

#ifndef QRX_BUNDLE_IDENTIFIER
#define QRX_BUNDLE_IDENTIFIER "com.example.qrx"
#endif

namespace {

QString gConfigFolderOverride;

constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPrivateFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner;

const char* const kLeftKey = "_windowpos_left_";
const char* const kTopKey = "_windowpos_top_";
const char* const kWidthKey = "_windowpos_width_";
const char* const kHeightKey = "_windowpos_height_";

// The top of a window whose toolbar is hidden is stored this much lower, so
// that it reopens at the same place once the toolbar shows again.
constexpr int kHiddenToolbarOffset = 56;

// The leading number of a text truncated toward zero: "12.9" 12, "-3.7" -3,
// "abc" 0. Leading blanks are skipped.
qint64 leadingInteger(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text.at(i).isSpace()) ++i;
  const qsizetype start = i;
  if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) ++i;
  const qsizetype digitsStart = i;
  while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) ++i;
  const qsizetype integerEnd = i;
  bool fraction = false;
  if (i < n && text.at(i) == QLatin1Char('.')) {
    ++i;
    while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) ++i;
    fraction = i > integerEnd + 1;
  }
  if (integerEnd == digitsStart && !fraction) return 0;
  // An exponent makes it a real number; otherwise stay exact in 64 bits.
  qsizetype end = i;
  if (end < n && (text.at(end) == QLatin1Char('e') || text.at(end) == QLatin1Char('E'))) {
    qsizetype j = end + 1;
    if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+'))) ++j;
    const qsizetype expDigits = j;
    while (j < n && text.at(j).isDigit()) ++j;
    if (j > expDigits) {
      const double value = text.mid(start, j - start).toDouble();
      if (value >= 9.2e18) return std::numeric_limits<qint64>::max();
      if (value <= -9.2e18) return std::numeric_limits<qint64>::min();
      return static_cast<qint64>(value);
    }
  }
  if (integerEnd == digitsStart) return 0;  // ".5"
  bool ok = false;
  const qint64 value = text.mid(start, integerEnd - start).toLongLong(&ok);
  if (ok) return value;
  return text.at(start) == QLatin1Char('-') ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

QDateTime parseSqlDateTime(const QString& text) {
  const QString t = text.trimmed();
  QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!d.isValid()) d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
  if (!d.isValid()) {
    const QDate day = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid()) d = QDateTime(day, QTime(0, 0));
  }
  return d;
}

}  // namespace

// ------------------------------------------------------------------ file

Preference::Preference(const QString& name, const QString& creator, const QString& type)
    : mCreator(creator), mType(type) {
  setUpFile(name);
  pageSetupSettings.clear();
}

Preference::~Preference() { WriteAll(); }

void Preference::overrideConfigFolder(const QString& folder) { gConfigFolderOverride = folder; }

QString Preference::configFolder() {
  if (!gConfigFolderOverride.isEmpty()) return gConfigFolderOverride;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void Preference::reportNoFile(const QString& folder) {
  // Every store of the process looks for the same folder: the user hears
  // of it once.
  static QSet<QString> told;
  if (told.contains(folder)) return;
  told.insert(folder);
  Utilitaires::Alerte(kImpossibleDeCréerLesPréférences(),
                      kFolderCannotBeWritten().arg(QDir::toNativeSeparators(folder)), false);
}

namespace {

// Writes bytes into a new file made with mode 0600 from the start (never
// made wider and narrowed after); false when the name is taken or the
// bytes could not all be written.
bool createPrivateFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile)) return false;
  return file.write(bytes) == bytes.size() && file.flush();
}

// The mode of a file or folder for its owner, its group and the others
// (Qt's "user" bits only repeat one of them).
QFileDevice::Permissions modeOf(const QFileInfo& info) {
  constexpr QFileDevice::Permissions kModeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                 QFileDevice::ExeOther;
  return info.permissions() & kModeBits;
}

// Gives an existing file or folder the mode when it has another one.
bool narrowTo(const QString& path, QFileDevice::Permissions mode) {
  return modeOf(QFileInfo(path)) == mode || QFile::setPermissions(path, mode);
}

// The folder made owner-only from the start, its parents as usual.
bool makePrivateFolder(const QString& folder) {
  const QString parent = QFileInfo(folder).absolutePath();
  if (!QDir().mkpath(parent)) return false;
  return QDir().mkdir(folder, kPrivateFolder) || QFileInfo(folder).isDir();
}

}  // namespace

void Preference::setUpFile(const QString& name) {
  const QString config = configFolder();
  if (config.isEmpty() || name.isEmpty()) {
    reportNoFile(config.isEmpty() ? QStringLiteral("~/.config") : config);
    return;
  }
  const QString folder = config + QLatin1Char('/') + QStringLiteral(QRX_BUNDLE_IDENTIFIER);
  const QFileInfo folderInfo(folder);
  if (!folderInfo.exists()) {
    if (!makePrivateFolder(folder) || !QFileInfo(folder).isDir()) {
      reportNoFile(folder);
      return;
    }
    // First run with the new folder: bring over a file left in the older
    // location. The old file stays; it is never read again.
    const QString old = config + QLatin1Char('/') + name;
    if (QFileInfo(old).isFile()) {
      QFile source(old);
      if (source.open(QIODevice::ReadOnly)) createPrivateFile(folder + QLatin1Char('/') + name, source.readAll());
    }
  } else if (!folderInfo.isDir()) {
    reportNoFile(folder);
    return;
  }
  // A folder made earlier, by an older version or by hand, may be open to
  // others: it is made owner-only whatever it was.
  narrowTo(folder, kPrivateFolder);
  mFile = folder + QLatin1Char('/') + name;
  if (QFileInfo::exists(mFile)) {
    ReadAll();
    if (!mReadWhole) keepUnreadableFileAside();
  } else if (createPrivateFile(mFile, serialize())) {
    rememberFile(serialize());
  }
}

// A file that does not read whole (cut short, written over) is never
// written over in turn: it is kept beside the new one under a dated name,
// the store starts from the defaults, and the user is told both. When it
// cannot be moved aside, the store keeps no file for this session, so the
// damaged one stays as it was.
void Preference::keepUnreadableFileAside() {
  mNames.clear();
  mValues.clear();
  pageSetupSettings.clear();
  const QFileInfo damaged(mFile);
  const QString stamp = Utilitaires::DateTimeForFileName();
  QString aside = damaged.absoluteDir().filePath(damaged.fileName() + QStringLiteral(" (unreadable %1)").arg(stamp));
  for (int n = 2; QFileInfo::exists(aside); ++n)
    aside = damaged.absoluteDir().filePath(damaged.fileName() +
                                           QStringLiteral(" (unreadable %1 %2)").arg(stamp).arg(n));
  if (QFile::rename(mFile, aside) && createPrivateFile(mFile, serialize())) {
    rememberFile(serialize());
    Utilitaires::Alerte(kUnreadablePreferences(), kUnreadableKeptAs() + QDir::toNativeSeparators(aside), false);
    return;
  }
  mFile.clear();
  Utilitaires::Alerte(kUnreadablePreferences(), kUnreadableNotMoved() + QDir::toNativeSeparators(damaged.filePath()),
                      false);
}

void Preference::Destructor() { WriteAll(); }

bool Preference::ReadAll() {
  if (mFile.isEmpty()) return false;
  QFile file(mFile);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  mReadWhole = deserialize(bytes);
  rememberFile(bytes);
  return true;
}

void Preference::rememberFile(const QByteArray& bytes) {
  const QFileInfo info(mFile);
  mFileBytes = bytes;
  mFileSize = info.size();
  mFileTime = info.lastModified();
}

bool Preference::fileHoldsRemembered(const QByteArray& bytes) const {
  if (bytes != mFileBytes) return false;
  const QFileInfo info(mFile);
  return info.isFile() && info.size() == mFileSize && info.lastModified() == mFileTime;
}

bool Preference::WriteAll() {
  if (mFile.isEmpty()) return false;
  // Every write replaces and syncs the whole file: a store whose entries say
  // what the file, untouched since, already holds has nothing to write.
  const QByteArray bytes = serialize();
  if (fileHoldsRemembered(bytes)) return true;
  // A file gone meanwhile is made again with its content, owner-only from
  // the start (never an empty file, which would read as a damaged one).
  const QFileInfo info(mFile);
  if (info.isDir()) return false;
  if (!info.exists()) {
    if (!createPrivateFile(mFile, bytes)) return false;
    rememberFile(bytes);
    return true;
  }
  // QSaveFile writes into a temporary file with the mode of the file it
  // replaces: the file is made owner-only first, so that the new content
  // is never readable by others, not even for a moment.
  if (!narrowTo(mFile, kPrivateFile)) return false;
  QSaveFile file(mFile);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) return false;
  rememberFile(bytes);
  return true;
}

QByteArray Preference::serialize() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  Utilitaires::WriteString(buffer, pageSetupSettings);
  // Readers only test the count for zero and then read every pair, so a
  // store too large for 16 bits writes 65535 rather than a count that could
  // wrap to 0 and lose every entry.
  const quint16 count = quint16(std::min<qsizetype>(mNames.size(), 0xFFFF));
  char raw[2];
  qToBigEndian(count, raw);
  buffer.write(raw, 2);
  for (qsizetype i = 0; i < mNames.size(); ++i) {
    Utilitaires::WriteString(buffer, mNames.at(i));
    Utilitaires::WriteString(buffer, mValues.at(i));
  }
  return bytes;
}

bool Preference::deserialize(const QByteArray& bytes) {
  mNames.clear();
  mValues.clear();
  pageSetupSettings.clear();
  // Even a store with nothing in it writes its page setup and its count: a
  // file of no bytes was cut short (a disk full, a copy that stopped).
  if (bytes.isEmpty()) return false;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  bool ok = true;
  pageSetupSettings = Utilitaires::ReadString(buffer, QString(), 1, &ok);
  if (!ok) return false;
  char raw[2];
  if (buffer.read(raw, 2) != 2) return false;
  const quint16 count = qFromBigEndian<quint16>(raw);
  if (count == 0) return buffer.atEnd();
  // A damaged file that ends inside a pair keeps the pairs before it.
  while (!buffer.atEnd()) {
    const QString name = Utilitaires::ReadString(buffer, QString(), 1, &ok);
    if (!ok) return false;
    const QString value = Utilitaires::ReadString(buffer, QString(), 1, &ok);
    if (!ok) return false;
    mNames.append(name);
    mValues.append(value);
  }
  // This store writes the count capped at 65535, older ones wrote it
  // modulo 65536: either way it tells how many entries follow.
  const qsizetype entries = mNames.size();
  return entries % 0x10000 == count || (count == 0xFFFF && entries >= 0xFFFF);
}

// ---------------------------------------------------------------- values

int Preference::indexOf(const QString& name) const {
  for (qsizetype i = 0; i < mNames.size(); ++i)
    if (mNames.at(i).compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

QString Preference::ArrayElementName(const QString& name, qint64 index) {
  return name + QString::number(index).rightJustified(3, QLatin1Char('0'));
}

bool Preference::IsArrayElementOf(const QString& entry, const QString& name) {
  if (entry.size() < name.size() + 3 || !entry.startsWith(name, Qt::CaseInsensitive)) return false;
  for (qsizetype i = name.size(); i < entry.size(); ++i)
    if (entry.at(i) < u'0' || entry.at(i) > u'9') return false;
  return true;
}

void Preference::SetPrefValue(const QString& name, const QString& value, bool deferWrite) {
  const int i = indexOf(name);
  if (i >= 0) {
    mValues[i] = value;
  } else {
    mNames.append(name);
    mValues.append(value);
  }
  if (!deferWrite) WriteAll();
}

void Preference::SetPrefValue(const QString& name, bool value, bool deferWrite) {
  SetPrefValue(name, value ? QStringLiteral("1") : QStringLiteral("0"), deferWrite);
}

void Preference::SetPrefIntegerValue(const QString& name, qint64 value, bool deferWrite) {
  SetPrefValue(name, QString::number(value), deferWrite);
}

void Preference::SetPrefValue(const QString& name, const QFileInfo& item, bool deferWrite) {
  if (item.filePath().isEmpty()) throw NilObjectException(QStringLiteral("Preference.SetPrefValue: no folder item"));
  SetPrefValue(name, QDir::toNativeSeparators(item.absoluteFilePath()), deferWrite);
}

void Preference::SetPrefValue(const QString& name, const QDateTime& date, bool deferWrite) {
  if (!date.isValid()) throw NilObjectException(QStringLiteral("Preference.SetPrefValue: no date"));
  SetPrefValue(name, date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), deferWrite);
}

void Preference::SetPrefValue(const QString& name, const QStringList& values, bool) {
  if (values.isEmpty()) return;
  // Only this array's own entries go: another key that merely begins with
  // the same text keeps its value.
  for (qsizetype i = mNames.size() - 1; i >= 0; --i) {
    if (IsArrayElementOf(mNames.at(i), name)) {
      mNames.removeAt(i);
      mValues.removeAt(i);
    }
  }
  for (int i = 0; i < values.size(); ++i) SetPrefValue(ArrayElementName(name, i), values.at(i), true);
  WriteAll();
}

QString Preference::GetPrefValue(const QString& name) const {
  const int i = indexOf(name);
  return i >= 0 ? mValues.at(i) : QString();
}

bool Preference::GetPrefBoolValue(const QString& name) const { return GetPrefValue(name) == QLatin1String("1"); }

qint64 Preference::GetPrefIntegerValue(const QString& name) const { return leadingInteger(GetPrefValue(name)); }

QFileInfo Preference::GetPrefFolderItemValue(const QString& name) const {
  const QString path = GetPrefValue(name);
  if (path.isEmpty()) return QFileInfo();
  return QFileInfo(QDir::fromNativeSeparators(path));
}

QDateTime Preference::GetPrefDateValue(const QString& name) const { return parseSqlDateTime(GetPrefValue(name)); }

QStringList Preference::GetPrefStringArrayValue(const QString& name) const {
  // One pass over the entries, then the elements in index order up to the
  // first missing one; the first entry of a name wins, as in every lookup.
  QHash<QString, QString> elements;
  for (qsizetype i = 0; i < mNames.size(); ++i) {
    if (!IsArrayElementOf(mNames.at(i), name)) continue;
    const QString key = mNames.at(i).mid(name.size());
    if (!elements.contains(key)) elements.insert(key, mValues.at(i));
  }
  QStringList values;
  for (int i = 0;; ++i) {
    auto it = elements.constFind(QString::number(i).rightJustified(3, QLatin1Char('0')));
    if (it == elements.constEnd()) break;
    values.append(it.value());
  }
  return values;
}

void Preference::DeletePrefStringArrayValue(const QString& name) {
  for (qsizetype i = mNames.size() - 1; i >= 0; --i) {
    if (IsArrayElementOf(mNames.at(i), name)) {
      mNames.removeAt(i);
      mValues.removeAt(i);
    }
  }
}

bool Preference::PrefExists(const QString& name) const { return indexOf(name) >= 0; }

void Preference::RemoveOnePref(const QString& name) {
  const int i = indexOf(name);
  if (i < 0) return;
  mNames.removeAt(i);
  mValues.removeAt(i);
}

void Preference::RemoveSomePrefs(const QString& prefix) {
  QStringList names;
  QStringList values;
  for (qsizetype i = 0; i < mNames.size(); ++i) {
    if (mNames.at(i).startsWith(prefix, Qt::CaseInsensitive)) continue;
    names.append(mNames.at(i));
    values.append(mValues.at(i));
  }
  mNames = std::move(names);
  mValues = std::move(values);
}

// ------------------------------------------------------- window geometry

bool Preference::GetPrefWindowPosition(PositionSavingWindow& window) const {
  const QString key = window.preferenceKeyName();
  QRect g = window.geometry();
  const qint64 left = GetPrefIntegerValue(QLatin1String(kLeftKey) + key);
  const qint64 top = GetPrefIntegerValue(QLatin1String(kTopKey) + key);
  if (left > 0) g.moveLeft(int(left));
  if (top > 0) g.moveTop(int(top));
  if (window.isResizable()) {
    const qint64 width = GetPrefIntegerValue(QLatin1String(kWidthKey) + key);
    const qint64 height = GetPrefIntegerValue(QLatin1String(kHeightKey) + key);
    if (width > 0) g.setWidth(int(width));
    if (height > 0) g.setHeight(int(height));
  }
  const bool placed = left > 0 || top > 0;
  if (placed)
    window.setGeometry(g);
  else
    window.resize(g.size());
  return placed;
}

void Preference::SavePrefWindowPosition(PositionSavingWindow& window, bool sizeOnly) {
  const QString key = window.preferenceKeyName();
  const QRect g = window.geometry();
  if (!sizeOnly) {
    int top = g.top();
    const QToolBar* toolbar = window.GetToolbar();
    if (toolbar && toolbar->isHidden()) top += kHiddenToolbarOffset;
    SetPrefIntegerValue(QLatin1String(kLeftKey) + key, g.left(), true);
    SetPrefIntegerValue(QLatin1String(kTopKey) + key, top, true);
  }
  SetPrefIntegerValue(QLatin1String(kWidthKey) + key, g.width(), true);
  SetPrefIntegerValue(QLatin1String(kHeightKey) + key, g.height(), true);
  WriteAll();
}
