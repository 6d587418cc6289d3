#include "launcher/Handoff.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace zel {

QString DecodeSpaces(const QString& AText) {
    QString result = AText;
    qsizetype at = result.indexOf(QStringLiteral("%20"));
    while (at >= 0) {
        result.replace(at, 3, QLatin1Char(' '));
        at = result.indexOf(QStringLiteral("%20"));
    }
    return result;
}

bool OpenPath(const QString& APath) {
    const QFileInfo info(APath);
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
    return QProcess::startDetached(QStringLiteral("xdg-open"), {APath});
}

bool RunHandoff(const QStringList& AArguments, int ADelayMs) {
    if (AArguments.size() < 2)
        return false;
    // Give the calling program time to finish closing.
    QThread::msleep(static_cast<unsigned long>(ADelayMs));
    return OpenPath(DecodeSpaces(AArguments.at(1)));
}

}  // namespace zel
