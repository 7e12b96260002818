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
  explicit RuntimeError(const QString& message, int number = 0, const QString& reason = QString())
      : std::runtime_error(message.toStdString()), message_(message), reason_(reason), number_(number) {}
  const QString& message() const { return message_; }
  // What the guard found wrong, shown under the message when nothing caught it.
  const QString& reason() const { return reason_; }
  int errorNumber() const { return number_; }

private:
  QString message_;
  QString reason_;
  int number_;
};

// An object argument was absent.
class NilObjectError : public RuntimeError {
public:
  explicit NilObjectError(const QString& message = QStringLiteral("nil object"), const QString& reason = QString())
      : RuntimeError(message, 0, reason) {}
};

// An index outside an array or a list.
class OutOfBoundsError : public RuntimeError {
public:
  explicit OutOfBoundsError(const QString& message = QStringLiteral("out of bounds"), const QString& reason = QString())
      : RuntimeError(message, 0, reason) {}
};

// An operation the object or the text cannot do (an SQL date of the wrong
// form, a conversion it does not know).
class UnsupportedOperationError : public RuntimeError {
public:
  explicit UnsupportedOperationError(const QString& message = QStringLiteral("unsupported operation"),
                                     const QString& reason = QString())
      : RuntimeError(message, 0, reason) {}
};

// An object is not of the class the caller needs (the application object
// asked for as a class it is not).
class IllegalCastError : public RuntimeError {
public:
  explicit IllegalCastError(const QString& message = QStringLiteral("illegal cast"), const QString& reason = QString())
      : RuntimeError(message, 0, reason) {}
};

}  // namespace platform
