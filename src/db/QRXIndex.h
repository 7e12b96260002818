// An index of the schema model, built from its name and its definition text
// (SQLite's CREATE INDEX, PostgreSQL's pg_get_indexdef, or MySQL's KEY form
// written by the catalogue cache). The definition is parsed once into the
// index's fields, the word that follows each key item (its order), a unique
// flag and a primary flag.
#pragma once

#include "platform/Localization.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QRXTable;
class QRXField;

class QRXIndex : public std::enable_shared_from_this<QRXIndex> {
public:
  QRX_TEXT(QRXIndex, kParentIsNil, "QRXIndex constructor : parent is nil !");
  QRX_TEXT(QRXIndex, kFieldUnknown, "QRXIndex constructor : field [1] is unknown !");

  // Builds the index and parses its definition, then registers it on the
  // table and on each field its key list names when it names at least one.
  // Without a table: alerts and answers an index with nothing set.
  static std::shared_ptr<QRXIndex> Create(const std::shared_ptr<QRXTable>& table, const QString& name,
                                          const QString& definition);

  QRXIndex() = default;
  virtual ~QRXIndex() = default;

  QString IndexName;
  QString SQLDefinitionString;
  std::weak_ptr<QRXTable> parent;
  std::vector<std::weak_ptr<QRXField>> Fields;
  bool UniqueIndex = false;
  QStringList Orders;
  bool PrimaryIndex = false;

  // The live fields of the index, in key order.
  std::vector<std::shared_ptr<QRXField>> fields() const;

private:
  void parseDefinition(const std::shared_ptr<QRXTable>& table);
};
