#pragma once

#include <QString>

namespace zel {

// Always false here: no Windows version to ask.
bool IsWindowsVistaOr7();

// Creates the folder when it does not exist, with any missing parents (a
// fresh account may not even have its data folder yet).
bool EnsureFolder(const QString& APath);

// The data folder both programs share, with a trailing delimiter: the
// user's generic data location, or ZEL_DATA_DIR when that is set.
QString GetCommonAppDataFolder();

// The path trimmed of blanks with the platform's delimiter ("/") appended
// unless it ends with one; a path of blanks only gives an empty result.
QString IncludeTrailingBackslash(const QString& APath);

// A private temporary folder of this process (removed when it ends); empty
// when it cannot be made.
QString GetTempFolder();

// Empties a folder recursively: files are deleted (read-only ones too),
// sub-folders emptied and kept, links removed without following them.
// Folders whose name begins with "." are left alone. An empty path or the
// root is refused (returns false).
bool ClearFolder(const QString& APath);

// A sub-folder of the private temporary folder, emptied when it exists and
// created otherwise, returned with a trailing delimiter. AName is reduced
// to a plain file name. Empty when there is no temporary folder.
QString PrepareTempSubFolder(const QString& AName);

}  // namespace zel
