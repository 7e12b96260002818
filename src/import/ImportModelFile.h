// The ".import" mapping model as plain functions: a model value and its
// text, the checks a loaded model passes before the import window changes
// anything, and what applying it does to each row of the mapping grid.
// The window (WindowImportTabuledText_models.cpp) only shows the dialogs,
// reads the grid into a model and writes a plan back into it.
//
// The file is UTF-8 without a byte-order mark, one LF after each line,
// fields inside a line cut by one Tab:
//   table / source-row count n / calculated-row count c / n + c /
//   "mappings" / n lines "destination<Tab>option" / "calculated" /
//   c lines "source<Tab>destination<Tab>options" / "options" /
//   "ignorefirstline<Tab>0|1" / "groupinsert<Tab>0|1" /
//   "FirstLineIsColumnName<Tab>0|1"
// Source rows are known by their position only. The option of a source
// row is a registered option's tag, or the option texts the grid showed.
// Files made elsewhere may end their lines with CR or CR LF as well.
//
// A model is outside input: every destination it names is looked up in
// the schema model before it reaches the grid, and the grid then shows the
// schema's own spelling.
#pragma once

#include "db/QRXDatabase.h"
#include "records/QRXModules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QRXField;

namespace qrximport {

struct ModelSourceRow {
  QString destination;  // table.field texts joined by ","; empty when unmapped
  QString option;       // a registered option's tag, or option texts
  friend bool operator==(const ModelSourceRow&, const ModelSourceRow&) = default;
};

struct ModelCalculatedRow {
  QString source;
  QString destination;
  QString options;
  friend bool operator==(const ModelCalculatedRow&, const ModelCalculatedRow&) = default;
};

struct ImportModel {
  QString table;
  std::vector<ModelSourceRow> sourceRows;
  std::vector<ModelCalculatedRow> calculatedRows;
  bool ignoreFirstLine = false;
  bool groupInsert = false;
  bool firstLineIsColumnName = false;  // kept in the file, never applied
  friend bool operator==(const ImportModel&, const ImportModel&) = default;
};

// The model's file text. A Tab, CR or LF inside a value would cut its line
// in two: it is written as a blank.
QByteArray writeImportModel(const ImportModel& model);

// What reading a file found. table is the first line even when the rest is
// no model (the refusal names it); sourceRowCount is line 2 when it is a
// number, else -1; model is set only when every line, count, section word
// and key is where it belongs.
struct ModelReading {
  QString table;
  qint64 sourceRowCount = -1;
  std::optional<ImportModel> model;
};
ModelReading readImportModel(const QByteArray& bytes);

// Why a model cannot be loaded into a window, in the order the window
// tells it: a file that is no model (an empty one, a saved search, any
// other file), another table, more source rows than the window's file has
// columns.
enum class ModelRefusal { None, OtherTable, NotEnoughLines, WrongFormat };
ModelRefusal refusalFor(const ModelReading& reading, const QString& destinationTable, qint64 numberOfSourceFields);

// The default name the save dialog offers: "[table]Import<date-time>.import",
// reduced to one safe path component.
QString defaultModelFileName(const QString& table, const QString& dateTimeForFileName);

// A destination text checked against the schema model: every part of a
// "," list must name a field the grid's menu would offer (no password
// column of the users or groups tables).
struct CheckedDestination {
  QString text;                     // the schema's table.field texts joined by ","; empty when refused
  std::shared_ptr<QRXField> field;  // the field when the text names exactly one
  bool refused = false;
};
CheckedDestination checkDestination(QRXDatabase* database, const QString& destination);

// What loading a model does to one row; an unset value leaves the cell as
// it is.
struct RowPlan {
  std::optional<QString> source;
  std::optional<CheckedDestination> destination;
  std::optional<QString> optionText;
  std::optional<QVariant> optionTag;  // a tag text, or an invalid QVariant to remove the tag
};

struct ModelPlan {
  std::vector<RowPlan> sourceRows;      // rows 0 to n - 1
  std::vector<RowPlan> calculatedRows;  // appended after the last row
  bool ignoreFirstLine = false;
  bool groupInsert = false;
  QStringList refusedDestinations;  // as the file wrote them, in file order
};

// The plan of a checked model: destinations through the schema model, a
// source row's option through the registered options (found: its display
// name and its tag; not found: the stored text, without tag).
using OptionByTag = std::function<QRXImportOptionPtr(const QString& tag)>;
ModelPlan planModel(const ImportModel& model, QRXDatabase* database, const OptionByTag& optionByTag);

}  // namespace qrximport
