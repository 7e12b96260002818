// Lookup of the named, localisable texts (see Localization.h).
#include "platform/Localization.h"

#include <QCoreApplication>

namespace platform {

QString localized(const char* context, const char* name, const char* english) {
  return QCoreApplication::translate(context, english, name);
}

}  // namespace platform
