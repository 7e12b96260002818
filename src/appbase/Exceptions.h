// The framework's argument-guard errors. An operation that is handed no
// object where it needs one, an index outside its range, or a request it
// cannot serve throws one of these; nothing catches them on purpose, so an
// unexpected one ends in SimpleApplication's Quit/Continue dialog, which
// shows the class name, the message and the reason.
#pragma once

#include <QString>
#include <stdexcept>

class QRXException : public std::runtime_error {
public:
  explicit QRXException(const QString& message, const QString& reason = QString())
      : std::runtime_error(message.toStdString()), mMessage(message), mReason(reason) {}
  QString message() const { return mMessage; }
  QString reason() const { return mReason; }

private:
  QString mMessage;
  QString mReason;
};

class NilObjectException : public QRXException {
public:
  using QRXException::QRXException;
};

class OutOfBoundsException : public QRXException {
public:
  using QRXException::QRXException;
};

class UnsupportedOperationException : public QRXException {
public:
  using QRXException::QRXException;
};
