// QRXDatabase: streamed reads. The framework's whole-table readers (the
// exports first) take their rows block by block from the engine layer, so
// that a table of millions of rows never sits in memory at once; the error
// of a failed read stays on the connection, as SQLSelect leaves it, for the
// caller to show with ShowLastError.
#include "db/QRXDatabase.h"

bool QRXDatabase::SQLSelectInBlocks(const QString& sql, const Database::BlockReader& read, const QVariantList& values,
                                    int blockRows) {
  return mDatabase != nullptr && mDatabase->SQLSelectInBlocks(sql, read, values, blockRows);
}
