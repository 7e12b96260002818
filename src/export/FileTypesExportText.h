// The file types the save dialogs of the text exports offer: tab-separated
// values, plain text and comma-separated values. They are built once, at
// process start (ExportLayerRegistration calls _Initialize), and never
// change afterwards.
//
// The exports use them twice: the types' name filters, by their display
// names, restrict their save dialogs, and the type the user chose there
// decides what is written: the separator (";", not a comma, for the
// comma-separated-values type, Tab for any other) and, when the name typed
// has no extension, the type's own. A dialog that does not tell its type
// leaves both to the file's extension: the type of a file is the first
// type whose extensions hold it.
#pragma once

#include "platform/Localization.h"
#include "platform/Services.h"

#include <QString>
#include <QStringList>
#include <vector>

// One kind of document, as the open and save dialogs describe it.
struct ExportFileType {
  QString name;         // "text/tab-separated-values"
  QString displayName;  // what the dialogs offer: "Tab-separated text"
  QString extensions;   // ".tsv,.txt": the separators are those of the original descriptions
  QString extension;    // the one given to a name typed without any: ".tsv"
  QString macType;      // four-letter type code
  QString macCreator;   // four-letter creator code
  QString mimeType;     // empty for these three
  bool imported = false;
  QString conformsTo;
  QString uniformTypeIdentifier;  // only the plain-text type has one

  // The extensions one by one, lower case, with their point (".tsv").
  QStringList extensionList() const;
  // The Qt dialog filter, by the type's display name, its own extension
  // first: "Tab-separated text (*.tsv *.txt)". A user reads the filter;
  // the name stays the type's key.
  QString nameFilter() const;
  bool isEmpty() const { return name.isEmpty(); }
};

namespace FileTypesExportText {

QRX_MODULE_TEXT(FileTypesExportText, kTabSeparatedText, "Tab-separated text");
QRX_MODULE_TEXT(FileTypesExportText, kPlainText, "Plain text");
QRX_MODULE_TEXT(FileTypesExportText, kSemicolonSeparatedText, "Semicolon-separated text");

// The shared types: the same object at every call. Empty until _Initialize.
const ExportFileType& TextTabSeparatedValues();
const ExportFileType& TextPlain();
const ExportFileType& TextCommaSeparatedValues();
// The types in the order _Initialize built them; nothing reads it but tests.
const std::vector<const ExportFileType*>& AllFileTypes();

// "text/tab-separated-values;text/plain;text/comma-separated-values;", the
// three names each followed by ";", written as a constant.
QString All();
// The three types' dialog filters, in the same order.
QStringList NameFilters();

// Builds the three types; later calls change nothing.
void _Initialize();

// The type of a chosen file (see above); none when no type holds its
// extension.
const ExportFileType* TypeOfFile(const QString& path);
// The type whose dialog filter this is; none for any other text.
const ExportFileType* TypeOfFilter(const QString& nameFilter);
// ";" for the comma-separated-values type, Tab for any other (or none).
QString SeparatorForType(const ExportFileType* type);
QString SeparatorForFile(const QString& path);
// Whether a file name ends with an extension: a point followed by letters
// and digits, one letter at least ("a.csv", not "Export 1.5").
bool HasExtension(const QString& path);

// What a save dialog's answer writes: the file, given the chosen type's
// extension when its name has none, and the separator of the chosen type
// (of the file's type when the dialog told none).
struct ExportTarget {
  QString path;
  QString separator;
};
ExportTarget TargetOf(const platform::SavedFile& saved);
// Asks for the file in a save dialog offering the three types; an empty
// path when cancelled.
ExportTarget ChooseExportFile(platform::FileRequest request);

}  // namespace FileTypesExportText
