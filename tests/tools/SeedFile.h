#pragma once

// Shared by the seed-corpus tools: writes one seed file, making its folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace zel::test {

// Writes ABytes to AFolder/AName (AName may hold sub-folders); says on
// stderr what could not be written and returns false then.
inline bool WriteSeed(const QString& AFolder, const QString& AName, const QByteArray& ABytes) {
    QFile out(AFolder + QLatin1Char('/') + AName);
    if (!QDir().mkpath(QFileInfo(out.fileName()).absolutePath()) || !out.open(QIODevice::WriteOnly) ||
        out.write(ABytes) != ABytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
        return false;
    }
    return true;
}

}  // namespace zel::test
