// The file types the save dialogs of the text exports offer: tab-separated
// values, plain text and comma-separated values. They are built once, at
// process start (ExportLayerRegistration calls _Initialize), and never
// change afterwards.
//
// The exports use them twice: the types' name filters, by their display
// names, restrict their save dialogs, and the type of the file the user
// chose decides the separator: ";" (not a comma) for the
// comma-separated-values type, Tab for any other.
// The type of a file is the first type whose extensions hold the file's
// extension, which is how a save dialog on this platform tells the type.
#pragma once

#include "platform/Localization.h"

#include <QString>
#include <QStringList>
#include <vector>

// One kind of document, as the open and save dialogs describe it.
struct ExportFileType {
  QString name;         // "text/tab-separated-values"
  QString displayName;  // what the dialogs offer: "Tab-separated text"
  QString extensions;   // ".tsv,.txt": the separators are those of the original descriptions
  QString macType;      // four-letter type code
  QString macCreator;   // four-letter creator code
  QString mimeType;     // empty for these three
  bool imported = false;
  QString conformsTo;
  QString uniformTypeIdentifier;  // only the plain-text type has one

  // The extensions one by one, lower case, with their point (".tsv").
  QStringList extensionList() const;
  // The Qt dialog filter, by the type's display name: "Tab-separated text
  // (*.tsv *.txt)". A user reads the filter; the name stays the type's key.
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
// ";" for a file of the comma-separated-values type, Tab for any other.
QString SeparatorForFile(const QString& path);

}  // namespace FileTypesExportText
