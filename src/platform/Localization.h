// Every text the user sees is a named constant "Class.kName" with an English
// default. It is looked up through Qt's translation system with the class
// name as context, the English text as source and the constant's name as
// disambiguation, so a .ts/.qm translation can be added without code changes.
#pragma once

#include <QString>

namespace platform {

QString localized(const char* context, const char* name, const char* english);

}  // namespace platform

// Declares a static member function returning the localised constant:
//   class Foo { public: QRX_TEXT(Foo, kHello, "Hello"); };   Foo::kHello()
#define QRX_TEXT(Class, Name, English) \
  static QString Name() { return ::platform::localized(#Class, #Name, English); }

// The same for a module (a namespace of free functions):
//   namespace Utilitaires { QRX_MODULE_TEXT(Utilitaires, kOK, "OK"); }
#define QRX_MODULE_TEXT(Module, Name, English) \
  inline QString Name() { return ::platform::localized(#Module, #Name, English); }
