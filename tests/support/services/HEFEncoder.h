#pragma once

// Our own writer of update containers, for the tests and the fuzz seed tool:
// the same header, count table and tree rule the decoder follows.

#include <QByteArray>
#include <QString>

namespace zel::test {

// Encodes AContent; AFormat 0, 1 or 2 picks 8-, 16- or 32-bit counts (-1:
// the narrowest that holds every count). Counts too large for the format
// make an invalid call: the result is empty.
QByteArray EncodeHEF(const QByteArray& AContent, int AFormat = -1);

// A container of an update file: its name as a stream string, then its
// bytes.
QByteArray MakeUpdateContainer(const QString& AName, const QByteArray& AFile, int AFormat = -1);

}  // namespace zel::test
