// A trigger of the schema model: its table, its name and its definition
// text as the catalogue stores it. Triggers are read for SQLite tables only
// and are not parsed.
#pragma once

#include "platform/Localization.h"

#include <QString>
#include <memory>

class QRXTable;

class QRXTrigger {
public:
  QRX_TEXT(QRXTrigger, kParentIsNil, "QRXTrigger constructor : parent is nil !");

  QRXTrigger() = default;
  // Without a table: alerts and sets nothing.
  QRXTrigger(const std::shared_ptr<QRXTable>& table, const QString& name, const QString& definition);
  virtual ~QRXTrigger() = default;

  std::weak_ptr<QRXTable> Parent;
  QString triggerName;
  QString SQLDefinitionString;
  QString afterOrBefore;
  QString actionTable;
};
