#pragma once

// The private folders an import unpacks its source into. Each lives as long
// as the parse that made it; the designer removes the ones still there when
// it is told to end (SIGTERM), and a later start sweeps away those a killed
// designer left behind. A folder's name carries the process id of its owner,
// so a sweep never takes the folder of a designer still running.

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace zel {

class TImportFolder {
public:
    TImportFolder();
    ~TImportFolder();
    TImportFolder(const TImportFolder&) = delete;
    TImportFolder& operator=(const TImportFolder&) = delete;

    bool isValid() const { return FDir->isValid(); }
    QString path() const { return FDir->path(); }

private:
    std::unique_ptr<QTemporaryDir> FDir;
};

// The name pattern of this process's folders, in AParent (the system's
// temporary folder when empty).
QString ImportFolderTemplate(const QString& AParent = QString());
// Removes every import folder of this process that is still there.
void RemoveImportFolders();
// Removes the import folders in AParent (the system's temporary folder when
// empty) whose owner is no longer running; the number removed.
int SweepStaleImportFolders(const QString& AParent = QString());
// On SIGTERM the folders, and the temporary of a save under way, go before
// the process ends as the signal asks.
void RemoveImportFoldersOnTerminate();

}  // namespace zel
