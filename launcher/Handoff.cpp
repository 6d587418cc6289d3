#include "launcher/Handoff.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace zel {

QString DecodeSpaces(const QString& AText) {
    QString result = AText;
    // A blank put in cannot form a new "%20", so one pass decodes them all.
    return result.replace(QStringLiteral("%20"), QStringLiteral(" "));
}

bool OpenPath(const QString& APath) {
    const QFileInfo info(APath);
    // The program starts in the working folder Handoff inherited from its
    // caller, so a restarted program finds relative paths as before.
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), {});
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
