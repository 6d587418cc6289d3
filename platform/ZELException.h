#pragma once

#include <QString>
#include <exception>

namespace zel {

// Base of every exception the suite raises. It carries a message that is
// already localized, ready for a message box.
class EZELException : public std::exception {
public:
    explicit EZELException(QString AMessage) : FMessage(std::move(AMessage)), FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Work stopped by its user (a Cancel) from inside a callback: it goes
// through the layers that would otherwise go on after a failing callback,
// and nothing is said of it.
class EAbort : public EZELException {
public:
    EAbort() : EZELException(QString()) {}
};

class EStreamError : public EZELException {
public:
    using EZELException::EZELException;
};

// A read that could not deliver every byte asked for.
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A file that could not be opened or created, including a file another
// program holds locked.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFCreateError : public EFOpenError {
public:
    using EFOpenError::EFOpenError;
};

// A name that leads to no file one can read at a position: a named pipe, a
// socket or a folder.
class EFNotRegularFile : public EFOpenError {
public:
    using EFOpenError::EFOpenError;
};

}  // namespace zel
