// The drops a grid takes, as its holder registers them when the grid opens:
// raw data types of the framework's drag item lists ("TABL", "FILD",
// "COLN", ...) and file types (a MIME type with its extensions). A drag
// reaches the holder's drag events only when it carries one of them, so a
// holder never sees another program's item list (its token is not this
// process's, and it decodes to nothing) nor data of a type it did not ask
// for.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class QMimeData;

class GridDropTypes {
public:
  // A four-letter raw type; any other length is refused (false), as the
  // item lists cannot carry it.
  bool acceptRawData(const QString& type);
  // Files of a MIME type ("image/jpeg") and of the extensions listed
  // ("jpg;jpeg"), separated by ";", "," or blanks, without dots, any case.
  void acceptFiles(const QString& mimeType, const QString& extensions);

  bool empty() const { return mRawTypes.isEmpty() && mFileTypes.empty(); }

  // An item list of this process with an item carrying an accepted raw
  // type, or a local file of an accepted type.
  bool accepts(const QMimeData& data) const;
  bool acceptsRawData(const QMimeData& data) const;
  bool acceptsFile(const QString& path) const;

private:
  struct FileType {
    QString mimeType;
    QStringList extensions;  // lower case
  };
  QList<QByteArray> mRawTypes;
  std::vector<FileType> mFileTypes;
};
