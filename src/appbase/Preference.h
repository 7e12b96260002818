// The application's local preference store: an ordered list of name/value
// texts kept in memory and mirrored, whole, in one binary file per
// application. Names compare without regard to letter case; values are
// UTF-8 texts. Typed values are stored as texts and composite values are
// spread over several entries (a string array as name000, name001 …, a
// window's geometry as four _windowpos_ entries).
//
// The file lives in <XDG config folder>/<bundle identifier>/<file name>.
// When that folder does not exist yet, a file of the same name directly in
// the config folder (the older location) is copied into it. The file is
// rewritten atomically (QSaveFile) with mode 0600 in a 0700 folder, since
// it may hold a server password when no keyring is available.
//
// File layout (every count and length is big-endian):
//   page-setup text record
//   entry count, unsigned 16 bits (65535 for a store of that many or more;
//   older versions wrote it modulo 65536, which reads as well)
//   for each entry: name record, value record
// A file that does not read whole (a record cut short, a count other than
// the entries that follow, no bytes at all: even an empty store writes its
// page setup and count) is kept aside under a dated name, never written
// over, and the user is told that the store starts from the defaults.
// A text record is 01, a width tag (01, 02 or 04), the byte length in that
// many bytes, then the UTF-8 bytes; WriteString and ReadString in
// PreferenceFunctions.h give the details and the older unmarked form.
#pragma once

#include "platform/Localization.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <concepts>

class PositionSavingWindow;

class Preference {
public:
  QRX_TEXT(Preference, kImpossibleDeCréerLesPréférences, "Unable to create Preferences file");
  // %1 the folder.
  QRX_TEXT(Preference, kFolderCannotBeWritten,
           "The folder %1 cannot be made or written: the settings of this session will not be kept.");
  QRX_TEXT(Preference, kUnreadablePreferences,
           "The preferences could not be read: every setting is back to its default.");
  QRX_TEXT(Preference, kUnreadableKeptAs, "The unreadable file was kept as ");
  QRX_TEXT(Preference, kUnreadableNotMoved,
           "The unreadable file could not be moved aside, and is left as it is; this session's settings will not "
           "be kept: ");

  // Places the file named `name` (see above) and reads it, or creates it
  // empty. When no file can be placed the user is told and the store works
  // in memory only. creator and type are kept for the record; Linux files
  // have no such codes.
  Preference(const QString& name, const QString& creator, const QString& type);
  // The store writes its file when it goes away.
  virtual ~Preference();
  Preference(const Preference&) = delete;
  Preference& operator=(const Preference&) = delete;

  // The entries of a string array are its name followed by the element's
  // index written with at least three ASCII digits (name000 … name999,
  // name1000), the name compared without regard to letter case; no other
  // entry belongs to it ("recentFolder" is not an element of "recent").
  // The one rule of the local file and of the database's preferences.
  static QString ArrayElementName(const QString& name, qint64 index);
  static bool IsArrayElementOf(const QString& entry, const QString& name);

  // Where the application-data folder is looked for: the XDG config folder
  // unless a test points it elsewhere (empty: back to the real one).
  static void overrideConfigFolder(const QString& folder);
  static QString configFolder();

  // The file, or empty when the store has none.
  QString filePath() const { return mFile; }

  // Writes the whole file (what the store does when it goes away).
  virtual void Destructor();
  // Replaces the entries with the file's; false when the file could not be
  // read (the entries are then unchanged). A file that does not read whole
  // keeps the entries read before the damage, and readWhole() says so.
  virtual bool ReadAll();
  bool readWhole() const { return mReadWhole; }
  // Rewrites the whole file; false when it could not be written.
  virtual bool WriteAll();

  virtual void SetPrefValue(const QString& name, const QString& value, bool deferWrite = false);
  void SetPrefValue(const QString& name, const char* value, bool deferWrite = false) {
    SetPrefValue(name, QString::fromUtf8(value), deferWrite);
  }
  virtual void SetPrefValue(const QString& name, bool value, bool deferWrite = false);
  // Any integer type, stored as decimal text (a template so that an int
  // argument is neither ambiguous nor taken for a boolean).
  template <std::integral T>
  requires(!std::same_as<T, bool>) void SetPrefValue(const QString& name, T value, bool deferWrite = false) {
    SetPrefIntegerValue(name, static_cast<qint64>(value), deferWrite);
  }
  // A real number has no stored form here: refuse it rather than let it
  // turn silently into a boolean.
  template <std::floating_point T>
  void SetPrefValue(const QString& name, T value, bool deferWrite = false) = delete;
  virtual void SetPrefIntegerValue(const QString& name, qint64 value, bool deferWrite = false);
  // A folder item: its native path. An empty QFileInfo is no item and
  // raises NilObjectException.
  virtual void SetPrefValue(const QString& name, const QFileInfo& item, bool deferWrite = false);
  // A date as SQL date-time text. An invalid date raises NilObjectException.
  virtual void SetPrefValue(const QString& name, const QDateTime& date, bool deferWrite = false);
  // A string array as name000, name001 …; an empty array changes nothing.
  // The file is always written at the end, whatever deferWrite says.
  virtual void SetPrefValue(const QString& name, const QStringList& values, bool deferWrite = false);

  virtual QString GetPrefValue(const QString& name) const;
  virtual bool GetPrefBoolValue(const QString& name) const;
  virtual qint64 GetPrefIntegerValue(const QString& name) const;
  // Empty QFileInfo when the entry is missing or empty.
  virtual QFileInfo GetPrefFolderItemValue(const QString& name) const;
  // Invalid QDateTime when the entry is missing or holds no date.
  virtual QDateTime GetPrefDateValue(const QString& name) const;
  virtual QStringList GetPrefStringArrayValue(const QString& name) const;
  virtual void DeletePrefStringArrayValue(const QString& name);

  virtual bool PrefExists(const QString& name) const;
  // Neither removal writes the file.
  virtual void RemoveOnePref(const QString& name);
  virtual void RemoveSomePrefs(const QString& prefix);

  // Window geometry under "_windowpos_left_" etc. + the window's preference
  // name (its class name when it gives none). Getting it answers whether a
  // left or top was restored; a window without either is not moved, so its
  // place is still free to choose.
  virtual bool GetPrefWindowPosition(PositionSavingWindow& window) const;
  virtual void SavePrefWindowPosition(PositionSavingWindow& window, bool sizeOnly);

  // The entries in order (for inspection and the preferences window).
  int count() const { return int(mNames.size()); }
  QString nameAt(int i) const { return mNames.at(i); }
  QString valueAt(int i) const { return mValues.at(i); }

  QString pageSetupSettings;

protected:
  // The index of the first entry named `name` (any case), -1 when none.
  int indexOf(const QString& name) const;
  // The file's bytes for the current entries.
  QByteArray serialize() const;
  // Replaces the entries from the bytes of a file; false when the bytes
  // are not a whole store (a record cut short, a count that is not the
  // number of entries, bytes after an empty store), the entries read
  // before the damage kept.
  bool deserialize(const QByteArray& bytes);

private:
  void setUpFile(const QString& name);
  void keepUnreadableFileAside();
  // Tells once per process that the folder cannot hold the file.
  void reportNoFile(const QString& folder);
  // Notes the bytes the file holds now (as read or written), with its size
  // and time, so that a store with nothing new to say leaves it alone.
  void rememberFile(const QByteArray& bytes);
  bool fileHoldsRemembered(const QByteArray& bytes) const;

  QStringList mNames;
  QStringList mValues;
  QString mFile;
  QString mCreator;
  QString mType;
  QByteArray mFileBytes;
  qint64 mFileSize = -1;
  QDateTime mFileTime;
  bool mReadWhole = true;
};
