// The module-level preference functions and the text record of the
// preference file.
#include "appbase/PreferenceFunctions.h"

#include "appbase/Exceptions.h"
#include "appbase/SimpleApplication.h"
#include "platform/Localization.h"
#include "platform/Services.h"

#include <QStringDecoder>
#include <QtEndian>

namespace Utilitaires {

// Keeps one preference store for the whole program and offers plain functions that pass their
// calls on to it; it also writes and reads the length-prefixed text records of the preference
// file. InitPreferences must run first, since it fills this shared pointer, and the forwarding
// functions reach the store through store(), which throws while the pointer is null. The record
// half is independent of that state: it works on the device it is given, writing the marked form
// only but reading the older unmarked one too.
std::shared_ptr<Preference> mLocalPreferences;

namespace {

// Turns a call made before InitPreferences into a NilObjectException whose text carries the
// caller's name, instead of a null dereference.
Preference& store(const char* function) {
  if (!mLocalPreferences)
    throw NilObjectException(QStringLiteral("%1: the preference store is not open").arg(QLatin1String(function)));
  return *mLocalPreferences;
}

QString kErreurFermeturePreferences() {
  return platform::localized("Utilitaires", "kErreurFermeturePreferences",
                             "Erreur: fermeture du fichier de Préférences !");
}

}  // namespace

// ------------------------------------------------------------ life cycle

void InitPreferences() {
  // The application object must exist by now, because it supplies the file name, creator and type
  // the store is built from.
  SimpleApplication* app = SimpleApplication::instance();
  if (!app) throw NilObjectException(QStringLiteral("InitPreferences: no application object"));
  const QString name = app->NameOfLocalPreferenceFile();
  const QString creator = app->CreatorOfLocalPreferenceFile();
  const QString type = app->TypeOfLocalPreferenceFile();
  mLocalPreferences = std::make_shared<Preference>(name, creator, type);
  app->Prefs = mLocalPreferences;
}

// Without a store this shows a message rather than throwing. The pointer is not reset after the
// file is written, so the forwarding functions still work afterwards.
void ExitPreferences() {
  if (!mLocalPreferences) {
    platform::MessageRequest request;
    request.message = kErreurFermeturePreferences();
    platform::dialogs().message(request);
    return;
  }
  mLocalPreferences->Destructor();
}

void WriteAllPreferences() { store("WriteAllPreferences").WriteAll(); }

// ------------------------------------------------------------ forwarders

void SetPrefValue(const QString& name, const QString& value, bool deferWrite) {
  store("SetPrefValue").SetPrefValue(name, value, deferWrite);
}

// Without this overload a string literal would pick the bool one, as the language prefers
// pointer-to-bool over a conversion to QString.
void SetPrefValue(const QString& name, const char* value, bool deferWrite) {
  store("SetPrefValue").SetPrefValue(name, QString::fromUtf8(value), deferWrite);
}

void SetPrefValue(const QString& name, bool value, bool deferWrite) {
  store("SetPrefValue").SetPrefValue(name, value, deferWrite);
}

void SetPrefIntegerValue(const QString& name, qint64 value, bool deferWrite) {
  store("SetPrefValue").SetPrefIntegerValue(name, value, deferWrite);
}

void SetPrefValue(const QString& name, const QFileInfo& item, bool deferWrite) {
  // An empty item is dropped here and the old entry stays, whereas the store's own method raises
  // NilObjectException. The test comes first, so this case does not even need an open store.
  if (item.filePath().isEmpty()) return;
  store("SetPrefValue").SetPrefValue(name, item, deferWrite);
}

void SetPrefValue(const QString& name, const QDateTime& date, bool deferWrite) {
  store("SetPrefValue").SetPrefValue(name, date, deferWrite);
}

QString GetPrefValue(const QString& name) { return store("GetPrefValue").GetPrefValue(name); }
qint64 GetPrefIntegerValue(const QString& name) { return store("GetPrefIntegerValue").GetPrefIntegerValue(name); }
bool GetPrefBoolValue(const QString& name) { return store("GetPrefBoolValue").GetPrefBoolValue(name); }
QFileInfo GetPrefFolderItemValue(const QString& name) {
  return store("GetPrefFolderItemValue").GetPrefFolderItemValue(name);
}
bool PreferenceExists(const QString& name) { return store("PreferenceExists").PrefExists(name); }

bool GetPrefWindowPosition(PositionSavingWindow& window) {
  return store("GetPrefWindowPosition").GetPrefWindowPosition(window);
}

void SavePrefWindowPosition(PositionSavingWindow& window, bool sizeOnly) {
  store("SavePrefWindowPosition").SavePrefWindowPosition(window, sizeOnly);
}

// ----------------------------------------------------------- text record

bool WriteString(QIODevice& device, const QByteArray& bytes) {
  // Picks the narrowest length field that fits: 3 bytes of text give 01 01 03 and the text, 300
  // bytes give 01 02 01 2C and the text. An empty text is still a record, 01 01 00.
  const qsizetype length = bytes.size();
  char head[6] = {0x01, 0, 0, 0, 0, 0};
  qsizetype headSize = 0;
  if (length <= 0xFF) {
    head[1] = 0x01;
    head[2] = char(length);
    headSize = 3;
  } else if (length <= 0xFFFF) {
    head[1] = 0x02;
    qToBigEndian(quint16(length), head + 2);
    headSize = 4;
  } else {
    head[1] = 0x04;
    qToBigEndian(quint32(length), head + 2);
    headSize = 6;
  }
  // False may leave part of a record on the device, since nothing is rolled back.
  if (device.write(head, headSize) != headSize) return false;
  return device.write(bytes) == length;
}

bool WriteString(QIODevice& device, const QString& text) { return WriteString(device, text.toUtf8()); }

namespace {

// Reads a big-endian unsigned length of `width` bytes (1, 2 or 4).
bool readLength(QIODevice& device, int width, quint32* length) {
  char raw[4];
  if (device.read(raw, width) != width) return false;
  switch (width) {
    case 2: *length = qFromBigEndian<quint16>(raw); break;
    case 4: *length = qFromBigEndian<quint32>(raw); break;
    // The cast keeps a length byte above 127 from turning negative where char is signed: C8 must
    // read as 200.
    default: *length = quint8(raw[0]); break;
  }
  return true;
}

// The body of `length` bytes. A length longer than what remains reads what
// remains and reports the record as damaged.
QByteArray readBody(QIODevice& device, quint32 length, bool* ok) {
  if (length == 0) return QByteArray();
  const qint64 remaining = device.bytesAvailable();
  if (remaining < qint64(length)) {
    // On success the flag is left untouched, so the caller has to set it to true beforehand, as
    // Record does.
    if (ok) *ok = false;
    return device.read(std::max<qint64>(remaining, 0));
  }
  return device.read(length);
}

}  // namespace

namespace {

struct Record {
  QByteArray bytes;
  bool ok = true;
  bool utf8 = false;  // the two- and four-byte marked forms are UTF-8 whatever the caller says
};

// Decides between the marked and older forms from the first byte; width matters only for the
// unmarked one. Leaves the device just after the record, or at its end when the body is cut short.
Record readRecord(QIODevice& device, int width) {
  Record r;
  if (width != 2 && width != 4) width = 1;
  char first = 0;
  if (!device.getChar(&first)) {
    r.ok = false;
    return r;
  }
  quint32 length = 0;
  if (first == 0x01) {
    char tag = 0;
    if (!device.getChar(&tag)) {
      r.ok = false;
      return r;
    }
    switch (tag) {
      // 01 00 is a complete, empty text, not damage.
      case 0x00: return r;
      case 0x01:
      case 0x02:
      case 0x04:
        r.utf8 = tag != 0x01;
        // The tag's value is itself the number of length bytes, so it serves directly as the
        // width.
        if (!readLength(device, tag, &length)) {
          r.ok = false;
          return r;
        }
        r.bytes = readBody(device, length, &r.ok);
        return r;
      default:
        // The older one-byte form of a one-character text: 01 is its
        // length and the tag its only byte.
        r.bytes = QByteArray(1, tag);
        return r;
    }
  }
  // The older unmarked form: the length starts at the byte just read.
  device.seek(device.pos() - 1);
  if (!readLength(device, width, &length)) {
    r.ok = false;
    return r;
  }
  r.bytes = readBody(device, length, &r.ok);
  r.utf8 = width != 1;  // read with no encoding: the bytes as they are
  return r;
}

}  // namespace

// Gives the bytes undecoded; when ok is false they may be the readable start of a cut record.
QByteArray ReadStringBytes(QIODevice& device, int width, bool* ok) {
  Record r = readRecord(device, width);
  if (ok) *ok = r.ok;
  return r.bytes;
}

QString ReadString(QIODevice& device, const QString& encoding, int width, bool* ok) {
  Record r = readRecord(device, width);
  if (ok) *ok = r.ok;
  // The caller's encoding therefore counts only for one-byte lengths, marked or not, and for the
  // older one-character form.
  if (encoding.isEmpty() || r.utf8) return QString::fromUtf8(r.bytes);
  QStringDecoder decoder(encoding.toUtf8().constData());
  // An encoding name Qt does not know falls back to UTF-8 and leaves ok as it was, since the
  // record itself was read.
  if (!decoder.isValid()) return QString::fromUtf8(r.bytes);
  return decoder.decode(r.bytes);
}

}  // namespace Utilitaires
