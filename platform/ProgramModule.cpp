#include "platform/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QtDebug>

#include <dlfcn.h>

namespace zel {

bool OpenProgramModule(const char* AFileName) {
    const QByteArray path = QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath(
        QString::fromLatin1(AFileName)));
    // Bound at once: a module that does not fit the program fails here, not
    // in the middle of its work. Its own libraries stay out of the
    // program's lookups. It stays loaded to the end of the process.
    if (dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL))
        return true;
    qWarning("%s cannot be loaded: %s", path.constData(), dlerror());
    return false;
}

}  // namespace zel
