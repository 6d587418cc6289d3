#pragma once

#include "platform/Texts.h"
#include "platform/ZELException.h"

namespace zel {

// Errors of the exam file and its object tree. Each carries the localized
// text of its key unless a message is given.
class EZELFileException : public EZELException {
public:
    using EZELException::EZELException;
};

// Damaged or foreign file: bad signature, failed trailer check, failed
// decryption, an impossible length or offset.
class EZELIncorrectFileFormat : public EZELFileException {
public:
    EZELIncorrectFileFormat() : EZELFileException(LocalizedText(QStringLiteral("INVALID_FILE_FORMAT"))) {}
    using EZELFileException::EZELFileException;
};

// Written by a newer program than this one.
class EZELFileFormatNextVersion : public EZELFileException {
public:
    EZELFileFormatNextVersion() : EZELFileException(LocalizedText(QStringLiteral("FILE_FORMAT_NEXT_VERSION"))) {}
    using EZELFileException::EZELFileException;
};

class EZELUnknownExamType : public EZELFileException {
public:
    EZELUnknownExamType() : EZELFileException(LocalizedText(QStringLiteral("UNKNOWN_EXAM_TYPE"))) {}
    using EZELFileException::EZELFileException;
};

class EZELUnknownQuestionType : public EZELFileException {
public:
    EZELUnknownQuestionType() : EZELFileException(LocalizedText(QStringLiteral("UNKNOWN_QUESTION_TYPE"))) {}
    using EZELFileException::EZELFileException;
};

class EZELUnknownQuestionSetType : public EZELFileException {
public:
    EZELUnknownQuestionSetType()
        : EZELFileException(LocalizedText(QStringLiteral("UNKNOWN_QUESTION_SET_TYPE"))) {}
    using EZELFileException::EZELFileException;
};

// The message for an exam file name that leads to no plain file (a named
// pipe, a device, a socket): such a file cannot be opened.
inline QString NotARegularFileMessage(const QString& AFileName) {
    return LocalizedText(QStringLiteral("FILE_NOT_REGULAR_MESSAGE")).replace(QStringLiteral("%s"), AFileName);
}

}  // namespace zel
