// The names the framework's classes use for the argument-guard errors. They
// are the platform errors of platform/Errors.h under their framework names, so
// one catch of platform::RuntimeError (as SimpleApplication's Quit/Continue
// handler does) sees every guard of every layer, and the dialog can name the
// class that was thrown.
#pragma once

#include "platform/Errors.h"

using QRXException = platform::RuntimeError;

class NilObjectException : public platform::NilObjectError {
public:
  explicit NilObjectException(const QString& message, const QString& reason = QString())
      : platform::NilObjectError(message, reason) {}
};

class OutOfBoundsException : public platform::OutOfBoundsError {
public:
  explicit OutOfBoundsException(const QString& message, const QString& reason = QString())
      : platform::OutOfBoundsError(message, reason) {}
};

class UnsupportedOperationException : public platform::UnsupportedOperationError {
public:
  explicit UnsupportedOperationException(const QString& message, const QString& reason = QString())
      : platform::UnsupportedOperationError(message, reason) {}
};

class IllegalCastException : public platform::IllegalCastError {
public:
  explicit IllegalCastException(const QString& message, const QString& reason = QString())
      : platform::IllegalCastError(message, reason) {}
};
