// The exceptions of the framework's argument guards. The historical platform
// raised a runtime error carrying an error number and a message; its
// nil-object, out-of-bounds and unsupported-operation errors are kinds of it,
// so a handler can catch one kind or all of them. These never cross the Qt
// event loop: the application's notify() catches them (see the application
// base).
#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

class RuntimeError : public std::runtime_error {
public:
  explicit RuntimeError(const QString& message, int number = 0)
      : std::runtime_error(message.toStdString()), message_(message), number_(number) {}
  const QString& message() const { return message_; }
  int errorNumber() const { return number_; }

private:
  QString message_;
  int number_;
};

// An object argument was absent.
class NilObjectError : public RuntimeError {
public:
  explicit NilObjectError(const QString& message = QStringLiteral("nil object")) : RuntimeError(message) {}
};

// An index outside an array or a list.
class OutOfBoundsError : public RuntimeError {
public:
  explicit OutOfBoundsError(const QString& message = QStringLiteral("out of bounds")) : RuntimeError(message) {}
};

// An operation the object or the text cannot do (an SQL date of the wrong
// form, a conversion it does not know).
class UnsupportedOperationError : public RuntimeError {
public:
  explicit UnsupportedOperationError(const QString& message = QStringLiteral("unsupported operation"))
      : RuntimeError(message) {}
};

}  // namespace platform
