// CCQRXBinaryField: the labelled container of the generic record page for
// a binary column (a picture, a file's bytes). Bytes are no text: read as
// text and written back they would be lost, so the field shows only their
// size ("(276 bytes)", empty for NULL), cannot be edited, and a page save
// leaves the column as it is stored.
#pragma once

#include "fields/CCQRXTextField.h"

// The bound field inside the container: it loads the size and writes
// nothing.
class QRXBinarySizeField : public QRXTextField {
  Q_OBJECT

public:
  explicit QRXBinarySizeField(QWidget* parent = nullptr);

  void PopulateFromRecordSet(RecordSet* recordSet) override;
  void SaveToDatabaseRecord(DatabaseRecord&) override {}
  std::optional<RefusedText> refusedText() override { return std::nullopt; }

  // QRXDatabaseModule::QRXBinarySizeText.
  static QString sizeText(qint64 bytes);
};

class CCQRXBinaryField : public CCQRXTextField {
  Q_OBJECT

public:
  explicit CCQRXBinaryField(QWidget* parent = nullptr);

  void SaveToDatabaseRecord(DatabaseRecord&) override {}
  std::optional<RefusedText> refusedText() override { return std::nullopt; }
};
