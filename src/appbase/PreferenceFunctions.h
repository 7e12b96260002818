// Module-level access to the application's preference store. Every part of
// the framework reads and writes local preferences through these functions
// instead of holding the store; each checks that the store exists (raising
// NilObjectException before InitPreferences has run) and passes its
// arguments on to Preference.
//
// Also here: the text record of the preference file (WriteString and
// ReadString on a seekable device), shared with anything else that keeps
// texts in that form.
#pragma once

#include "appbase/Preference.h"

#include <QByteArray>
#include <QIODevice>
#include <memory>

class PositionSavingWindow;

namespace Utilitaires {

// The application's store; none until InitPreferences, never cleared.
extern std::shared_ptr<Preference> mLocalPreferences;

// Creates the store from the application object's file name, creator and
// type, makes it the global store and the application's Prefs.
void InitPreferences();
// Writes the whole file; reports it when there is no store.
void ExitPreferences();
void WriteAllPreferences();

void SetPrefValue(const QString& name, const QString& value, bool deferWrite = false);
void SetPrefValue(const QString& name, const char* value, bool deferWrite = false);
void SetPrefValue(const QString& name, bool value, bool deferWrite = false);
void SetPrefIntegerValue(const QString& name, qint64 value, bool deferWrite = false);
template <std::integral T>
requires(!std::same_as<T, bool>) void SetPrefValue(const QString& name, T value, bool deferWrite = false) {
  SetPrefIntegerValue(name, static_cast<qint64>(value), deferWrite);
}
template <std::floating_point T>
void SetPrefValue(const QString& name, T value, bool deferWrite = false) = delete;
// An empty QFileInfo (no item) does nothing at all, store or not.
void SetPrefValue(const QString& name, const QFileInfo& item, bool deferWrite = false);
void SetPrefValue(const QString& name, const QDateTime& date, bool deferWrite = false);

QString GetPrefValue(const QString& name);
qint64 GetPrefIntegerValue(const QString& name);
bool GetPrefBoolValue(const QString& name);
QFileInfo GetPrefFolderItemValue(const QString& name);
bool PreferenceExists(const QString& name);

bool GetPrefWindowPosition(PositionSavingWindow& window);
void SavePrefWindowPosition(PositionSavingWindow& window, bool sizeOnly);

// Appends the text record of `bytes`: 01, a width tag 01/02/04 chosen by
// the length (up to 255, up to 65535, more), the big-endian length in that
// many bytes, then the bytes. Returns false when the device refused a write.
bool WriteString(QIODevice& device, const QByteArray& bytes);
bool WriteString(QIODevice& device, const QString& text);  // as UTF-8

// Reads one text record at the device's position, as its bytes:
//   01 00        the empty text
//   01 01 n …    n bytes            01 02 nn …   01 04 nnnn …   likewise
//   01 x …       (x any other byte) the older one-byte form: the text of
//                the one byte x, starting again from the marker
//   n …          (n not 01) the older unmarked form: a length of `width`
//                bytes (1, 2 or 4) read from n on, then that many bytes
// ok (when given) is set false when the device ended inside the record;
// the bytes read so far are then returned.
QByteArray ReadStringBytes(QIODevice& device, int width = 1, bool* ok = nullptr);
// The same as text. The one-byte forms are decoded with `encoding` (a Qt
// encoding name such as "ISO-8859-1"; empty: UTF-8); the two- and four-byte
// forms are always UTF-8.
QString ReadString(QIODevice& device, const QString& encoding = QString(), int width = 1, bool* ok = nullptr);

}  // namespace Utilitaires
