// The five module registries: import, export and print modules, search
// extensions and import options. Each is an ordered list without empty
// entries and without the same object twice; the order of registration
// (built-ins first, then the program's modules from its hooks) is the order
// of every module chooser. The built-in modules are made by the layers that
// own them, through FrameworkRegistry; a layer not registered adds none.
#include "app/FrameworkRegistry.h"
#include "app/QRXApplication.h"

#include <algorithm>

namespace {

template <typename T>
void addOnce(std::vector<std::shared_ptr<T>>& registry, const std::shared_ptr<T>& element) {
  if (!element || std::find(registry.begin(), registry.end(), element) != registry.end()) return;
  registry.push_back(element);
}

// Every element of that class goes, not only the first; subclasses with
// other names stay.
template <typename T>
void removeClass(std::vector<std::shared_ptr<T>>& registry, const QString& className) {
  if (className.isEmpty()) return;
  for (auto i = registry.size(); i-- > 0;) {
    if (registry[i]->className().compare(className, Qt::CaseInsensitive) == 0)
      registry.erase(registry.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Every element is asked (a module may count on being asked); an empty
// registry answers false.
template <typename T, typename Ask>
bool anyAnswers(const std::vector<std::shared_ptr<T>>& registry, Ask ask) {
  bool result = false;
  for (const auto& element : registry) result = ask(*element) || result;
  return result;
}

const QStringList kBuiltInExports = {QStringLiteral("QRXExportTabuledText"), QStringLiteral("QRXExportRecords"),
                                     QStringLiteral("QRXExportTabuledTextColonnesListe")};
const QStringList kBuiltInPrints = {QStringLiteral("QRXPrintAutomaticReport"), QStringLiteral("QRXPrintPage")};

}  // namespace

// ------------------------------------------------------------- definition

void QRXApplication::DefineImportModules() {
  if (const auto& make = framework().newTabuledTextImport)
    AddImportModule(make(Hook_ShowCreateFieldsFromHeadersTextImport(), false));
  Hook_DefineApplicationImportModules();
}

void QRXApplication::DefineExportModules() {
  for (const QString& name : kBuiltInExports) AddExportModule(framework().newExportModule(name));
  Hook_DefineApplicationExportModules();
}

void QRXApplication::DefinePrintModules() {
  for (const QString& name : kBuiltInPrints) AddPrintModule(framework().newPrintModule(name));
  Hook_DefineApplicationPrintModules();
}

void QRXApplication::DefineSearchExtensionModules() { Hook_DefineApplicationSearchExtensions(); }

void QRXApplication::DefineImportOptions() { Hook_DefineApplicationImportOptions(); }

// ------------------------------------------------------ adding, removing

void QRXApplication::AddImportModule(const QRXImportClassPtr& module) { addOnce(mImportModules, module); }
void QRXApplication::AddExportModule(const QRXExportClassPtr& module) { addOnce(mExportModules, module); }
void QRXApplication::AddPrintModule(const QRXPrintClassPtr& module) { addOnce(mPrintModules, module); }
void QRXApplication::AddSearchExtension(const QRXSearchExtensionPtr& extension) {
  addOnce(mSearchExtensions, extension);
}
void QRXApplication::AddImportOption(const QRXImportOptionPtr& option) { addOnce(mImportOptions, option); }

void QRXApplication::RemoveImportModule(const QString& className) { removeClass(mImportModules, className); }
void QRXApplication::RemoveExportModule(const QString& className) { removeClass(mExportModules, className); }
void QRXApplication::RemovePrintModule(const QString& className) { removeClass(mPrintModules, className); }

// --------------------------------------------------------------- queries

bool QRXApplication::CanImportToApplication() {
  return anyAnswers(mImportModules, [](QRXImportClass& m) { return m.mCanImportToApplication; });
}

bool QRXApplication::CanExportFromApplication() {
  return anyAnswers(mExportModules, [](QRXExportClass& m) { return m.mCanExportFromApplication; });
}

bool QRXApplication::CanPrintFromApplication() {
  return anyAnswers(mPrintModules, [](QRXPrintClass& m) { return m.CanPrintFromApplication(); });
}

bool QRXApplication::CanImportToTable(const QString& table) {
  return anyAnswers(mImportModules, [&table](QRXImportClass& m) { return m.CanImportToTable(table); });
}

bool QRXApplication::CanExportFromTable(const QString& table) {
  return anyAnswers(mExportModules, [&table](QRXExportClass& m) { return m.CanExportFromTable(table); });
}

bool QRXApplication::CanPrintFromTable(const QString& table) {
  return anyAnswers(mPrintModules, [&table](QRXPrintClass& m) { return m.CanPrintFromTable(table); });
}

std::vector<QRXSearchExtensionPtr> QRXApplication::GetSearchExtensionsForTable(const QString& table) {
  std::vector<QRXSearchExtensionPtr> found;
  for (const auto& extension : mSearchExtensions)
    if (extension->CanSearchIntoTable(table)) found.push_back(extension);
  return found;
}

QRXImportOptionPtr QRXApplication::GetImportOptionByTag(const QString& tag) {
  if (tag.isEmpty()) return nullptr;
  for (const auto& option : mImportOptions)
    if (option->GetTagOfOption().compare(tag, Qt::CaseInsensitive) == 0) return option;
  return nullptr;
}

QVariant QRXApplication::ExecuteOptionImport(const QString& tag, const QString& value) {
  const QRXImportOptionPtr option = GetImportOptionByTag(tag);
  return option ? option->GetValueToImport(value) : QVariant();
}
