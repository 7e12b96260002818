// The three text file types of the exports, built once at process start.
#include "export/FileTypesExportText.h"

#include <QFileInfo>

// Both separators become a comma before the cut, so one split serves either way of listing. The
// lower case is what lets TypeOfFile compare the entries with a lowered suffix.
QStringList ExportFileType::extensionList() const {
  // The plain-text type lists its extensions with ";", the others with ",".
  QStringList list;
  QString parts = extensions;
  parts.replace(QLatin1Char(';'), QLatin1Char(','));
  for (const QString& part : parts.split(QLatin1Char(','), Qt::SkipEmptyParts)) list << part.trimmed().toLower();
  return list;
}

// TypeOfFilter recognises the user's choice by rebuilding this text and comparing it whole, so it
// must come out the same at each call. The type's own extension is skipped in the loop and put in
// front, so it appears once; it has to be in lower case, as extensionList answers, or it would be
// listed twice.
QString ExportFileType::nameFilter() const {
  QStringList patterns;
  for (const QString& other : extensionList())
    if (other != extension) patterns << QLatin1Char('*') + other;
  if (!extension.isEmpty()) patterns.prepend(QLatin1Char('*') + extension);
  return (displayName.isEmpty() ? name : displayName) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
         QLatin1Char(')');
}

namespace FileTypesExportText {

namespace {

ExportFileType pTextTabSeparatedValues;
ExportFileType pTextPlain;
ExportFileType pTextCommaSeparatedValues;
// Points at the three objects above, which last as long as the process. The order matters: ".txt"
// belongs to both the tab-separated and the plain type, and TypeOfFile answers the earlier one.
std::vector<const ExportFileType*> pAllFileTypes;

void define(ExportFileType& type, const char* name, const QString& displayName, const char* extensions,
            const char* extension, const char* creator) {
  type.name = QString::fromLatin1(name);
  type.displayName = displayName;
  type.extensions = QString::fromLatin1(extensions);
  type.extension = QString::fromLatin1(extension);
  type.macType = QStringLiteral("TEXT");
  type.macCreator = QString::fromLatin1(creator);
  type.mimeType.clear();
  type.imported = true;
  type.conformsTo.clear();
}

}  // namespace

const ExportFileType& TextTabSeparatedValues() { return pTextTabSeparatedValues; }
const ExportFileType& TextPlain() { return pTextPlain; }
const ExportFileType& TextCommaSeparatedValues() { return pTextCommaSeparatedValues; }
const std::vector<const ExportFileType*>& AllFileTypes() { return pAllFileTypes; }

QString All() { return QStringLiteral("text/tab-separated-values;text/plain;text/comma-separated-values;"); }

QStringList NameFilters() {
  QStringList filters;
  for (const ExportFileType* type : pAllFileTypes) filters << type->nameFilter();
  return filters;
}

void _Initialize() {
  // A filled list marks the work as done; without this test a second call would append the same
  // pointers again.
  if (!pAllFileTypes.empty()) return;
  define(pTextTabSeparatedValues, "text/tab-separated-values", kTabSeparatedText(), ".tsv,.txt", ".tsv", "XCEL");
  pAllFileTypes.push_back(&pTextTabSeparatedValues);
  define(pTextPlain, "text/plain", kPlainText(),
         ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt", ".txt", "????");
  pTextPlain.uniformTypeIdentifier = QStringLiteral("public.text");
  pAllFileTypes.push_back(&pTextPlain);
  // The comma-separated-values type is written with ";".
  define(pTextCommaSeparatedValues, "text/comma-separated-values", kSemicolonSeparatedText(), ".csv", ".csv", "XCEL");
  pAllFileTypes.push_back(&pTextCommaSeparatedValues);
}

const ExportFileType* TypeOfFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix.isEmpty()) return nullptr;
  // suffix() answers without the point, while the lists keep theirs.
  const QString extension = QLatin1Char('.') + suffix;
  for (const ExportFileType* type : pAllFileTypes)
    if (type->extensionList().contains(extension)) return type;
  return nullptr;
}

const ExportFileType* TypeOfFilter(const QString& nameFilter) {
  for (const ExportFileType* type : pAllFileTypes)
    if (type->nameFilter() == nameFilter) return type;
  return nullptr;
}

QString SeparatorForType(const ExportFileType* type) {
  const bool csv = type != nullptr && type->name.compare(TextCommaSeparatedValues().name, Qt::CaseInsensitive) == 0;
  return csv ? QStringLiteral(";") : QStringLiteral("\t");
}

QString SeparatorForFile(const QString& path) { return SeparatorForType(TypeOfFile(path)); }

// "Notes. May 2" has the suffix " May 2", refused for its blanks; with no suffix the loop never
// runs and the answer is false.
bool HasExtension(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  bool letter = false;
  for (const QChar c : suffix) {
    if (c.unicode() >= 128 || !c.isLetterOrNumber()) return false;
    letter = letter || c.isLetter();
  }
  return letter;
}

ExportTarget TargetOf(const platform::SavedFile& saved) {
  const ExportFileType* chosen = TypeOfFilter(saved.nameFilter);
  // A cancelled dialog leaves here with its path still empty; the next line could otherwise turn
  // it into ".csv", which looks like a chosen file.
  if (chosen == nullptr || saved.path.isEmpty()) return {saved.path, SeparatorForFile(saved.path)};
  // With the semicolon type chosen, "Export 1.5" becomes "Export 1.5.csv", while "list.txt" keeps
  // its name and still gets ";", since the chosen type outranks the extension.
  const QString path = HasExtension(saved.path) ? saved.path : saved.path + chosen->extension;
  return {path, SeparatorForType(chosen)};
}

ExportTarget ChooseExportFile(platform::FileRequest request) {
  // Replaces any filters the caller set, because TargetOf can match only texts that nameFilter
  // builds.
  request.nameFilters = NameFilters();
  return TargetOf(platform::dialogs().saveFileOfType(request));
}

}  // namespace FileTypesExportText
