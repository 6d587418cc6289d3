#pragma once

// The update client: compares the running program with the update
// description published on the maker's server, works out which files
// differ, downloads and verifies them and records what it changed.
//
// Trust: a description counts only when its detached signature (the
// description's address + ".sig") verifies against the public key (the
// built-in one unless a caller sets another). Every file is then checked
// against the size and MD5 that the signed description gives. Names from the
// description and from update.log are refused when absolute or when they
// contain ".."; every write and delete stays inside the program folder or
// the product's data folder.
//
// Threading: everything here runs on the main thread; downloads run on
// their downloaders' threads and report back on the main thread.

#include "platform/Http.h"
#include "services/UpdateInfoXML.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zel {

// Whether version text A is newer than B. Each is read as its first
// "major.minor.build" (or "major.minor", build 0; or all 0) and compared
// part by part; numbers of any length compare by value.
bool IsNewer(const QString& A, const QString& B);

// A name from the description or the update log that may be used below a
// folder: not empty, not absolute (no leading "/" or "\", no drive
// letter) and without "..".
bool IsSafeUpdateName(const QString& AName);

// "<folder>/" unless the path is empty or ends with "/" already.
QString AddTrailingBackslash(const QString& APath);
// The address up to and including its last "/"; empty without one.
QString URLFolderOf(const QString& AURL);

// Size and upper-case hexadecimal MD5 of a file; false when it cannot be
// read.
bool FileSizeAndMD5(const QString& APath, qint64& ASize, QString& AMD5);

// The files an update creates ("new: ") and replaces ("updated: ").
class TUpdateLogger {
public:
    // Relative names are resolved against it.
    const QString& ApplicationPath() const { return FApplicationPath; }
    void SetApplicationPath(const QString& APath) { FApplicationPath = APath; }
    // The one folder outside ApplicationPath whose files may be logged by
    // full path (the product's data folder, where dictionaries go).
    const QString& DataPath() const { return FDataPath; }
    void SetDataPath(const QString& APath) { FDataPath = APath; }

    const QStringList& Lines() const { return FLines; }
    void Clear() { FLines.clear(); }

    // Before the file is written: "new: " for a file that does not exist
    // yet, "updated: " for one that does, unless it is logged as new.
    void AddFile(const QString& AFileName);
    // Takes over the new-file lines of a log file.
    void LoadNewFilesFromUpdateLog(const QString& AUpdateLogFileName);
    // Deletes the files of the new-file lines that exist, undoing what an
    // update created. Names that would reach outside the two folders are
    // skipped.
    void DeleteFiles();
    // Lines ended by CR LF, UTF-8.
    void SaveToFile(const QString& AFileName) const;

    // True for a line "new: <name>" (any case, blanks allowed before and
    // after "new:"); ANewFileName receives the name.
    static bool IsNewFileLine(const QString& ALine, QString* AFileName = nullptr);
    // The full path a logged name stands for; empty for a name that is
    // refused.
    QString ResolveLoggedName(const QString& AFileName) const;

private:
    QString FApplicationPath;
    QString FDataPath;
    QStringList FLines;
};

// One file entry of the description with its own download.
class TUpdateFile {
public:
    // (success, compared, target file, error text)
    using TFileDownloadEvent =
        std::function<void(bool ASuccess, bool ACompared, const QString& AFileName, const QString& AErrorString)>;

    // Reads the entry and its enclosing folders; raises EUpdateError when a
    // name is unsafe. AURL is the description's folder address.
    TUpdateFile(const TXmlNode& ANode, const QString& AURL, const QString& AProductName, TUpdateLogger* ALogger);
    ~TUpdateFile();
    TUpdateFile(const TUpdateFile&) = delete;
    TUpdateFile& operator=(const TUpdateFile&) = delete;

    const QString& Name() const { return FName; }
    const QString& ArchName() const { return FArchName; }
    const QString& MD5() const { return FMD5; }
    qint64 Size() const { return FSize; }
    const QString& URL() const { return FURL; }
    const QString& ProductName() const { return FProductName; }
    const QString& ErrorString() const { return FErrorString; }
    // Relative path below the program folder: the folders other than
    // "files", outermost first, and the name, joined by "/".
    const QString& Path() const { return FPath; }
    // Innermost first, as found from the entry upwards.
    const QStringList& Folders() const { return FFolders; }
    bool DictionarieFile() const { return FDictionarieFile; }
    const QString& DictionariePath() const { return FDictionariePath; }
    // The address of the entry's container on the server.
    QString ContainerURL() const;
    // The most its container may bring: the signed size and a margin.
    qint64 ContainerLimit() const;

    // The folder that downloads go to and that CompareFile looks in; the
    // program folder while none is set.
    const QString& DownloadingDirectory() const { return FDownloadingDirectory; }
    void SetDownloadingDirectory(const QString& APath) { FDownloadingDirectory = AddTrailingBackslash(APath); }
    const QString& ProgramFolder() const { return FProgramFolder; }
    void SetProgramFolder(const QString& APath) { FProgramFolder = AddTrailingBackslash(APath); }
    // Downloading folder (or program folder) + relative path.
    QString UpdaterPath() const;

    TUpdateLogger* FileLoggerLink() const { return FFileLoggerLink; }
    void SetFileLoggerLink(TUpdateLogger* ALogger) { FFileLoggerLink = ALogger; }

    // Tests only: plain http for the downloads.
    void SetAllowPlainHTTP(bool AValue) { FAllowPlainHTTP = AValue; }

    // The file at UpdaterPath has the entry's size, and its upper-case
    // hexadecimal MD5 equals the entry's exactly (as the description's
    // format writes it).
    bool CompareFile() const;
    bool IsNeedUpdate() const { return !CompareFile(); }
    // Sets DictionariePath (the product's data folder) and says whether the
    // file there is missing or differs.
    bool IsNeedDictionarieFileUpdate();

    // Start the download of the container; OnFileDownloadEvent follows on
    // the main thread unless the download is stopped.
    void DownloadFile();
    void DownloadUpdater() { DownloadFile(); }
    void StopDownloading();
    // A fresh downloader for a retry.
    void RefreshDownloader();
    THTTPDownloader* Downloader() const { return FHTTPDownloader.get(); }

    // Decodes a container and writes its file to ATarget (replacing it
    // whole, never half-written). Raises EUpdateError for a broken
    // container and EFCreateError when the file cannot be written.
    void DecodeAndSave(TStream& AStream, const QString& ATarget);

    // Copies the downloaded file into place (dictionaries below the data
    // folder, others below the program folder) and logs it. False with
    // ErrorString "<class>: <message>" on failure.
    bool CopyFileToProgramDir();
    // The target can be written: missing, or openable for reading and
    // writing by nobody else. False with ErrorString otherwise.
    bool TestForWriting();

    THTTPDownloader::TWorkEvent OnWorkLink;
    THTTPDownloader::TWorkEvent OnWorkBeginLink;
    TFileDownloadEvent OnFileDownloadEvent;

private:
    void Downloaded(THTTPDownloader* ASender, bool ASuccess, TMemoryStream& AStream);
    QString TargetFolder() const;

    QString FURL;
    QString FMD5;
    QString FName;
    QString FPath;
    qint64 FSize = 0;
    QString FArchName;
    QString FErrorString;
    QString FProductName;
    bool FDictionarieFile = false;
    QString FDictionariePath;
    TUpdateLogger* FFileLoggerLink = nullptr;
    QStringList FFolders;
    QString FDownloadingDirectory;
    QString FProgramFolder;
    bool FAllowPlainHTTP = false;
    std::unique_ptr<THTTPDownloader> FHTTPDownloader;
};

// One check for updates: configure, load the description, collect the
// files, then download them or hand over to the updater.
class TSoftwareUpdater {
public:
    using TXMLLoadedEvent = std::function<void(bool ASuccess, const QString& AErrorString)>;

    TSoftwareUpdater();
    virtual ~TSoftwareUpdater();
    TSoftwareUpdater(const TSoftwareUpdater&) = delete;
    TSoftwareUpdater& operator=(const TSoftwareUpdater&) = delete;

    // Configuration.
    const QString& ProductName() const { return FProductName; }
    void SetProductName(const QString& AValue);
    int ProductBuild() const { return FProductBuild; }
    void SetProductBuild(int AValue) { FProductBuild = AValue; }
    const QString& ProductVersion() const { return FProductVersion; }
    // Stored through NormalizeVersionText.
    void SetProductVersion(const QString& AValue);
    const QString& UpdateInfoURL() const { return FUpdateInfoURL; }
    // Also sets the folder address (up to its last "/").
    void SetUpdateInfoURL(const QString& AValue);
    const QString& URLToUpdateFolder() const { return FURLToUpdateFolder; }
    const QString& Component() const { return FComponent; }
    void SetComponent(const QString& AValue) { FComponent = AValue; }
    const QString& WorkDir() const { return FWorkDir; }
    void SetWorkDir(const QString& AValue) { FWorkDir = AValue; }
    // The folder the program's files live in (the running program's folder
    // unless set).
    const QString& ProgramFolder() const { return FProgramFolder; }
    void SetProgramFolder(const QString& AValue);
    // The key the description's signature must verify against (PEM).
    const QByteArray& PublicKey() const { return FPublicKey; }
    void SetPublicKey(const QByteArray& APem) { FPublicKey = APem; }
    // Tests only: plain http to a server on this machine; real updates
    // travel over https only.
    bool AllowPlainHTTP() const { return FAllowPlainHTTP; }
    void SetAllowPlainHTTP(bool AValue) { FAllowPlainHTTP = AValue; }

    // Start loading the description; the result arrives on the main thread
    // through UpdateInfoLoaded (or UpdateInfoLoaded1) and OnUpdateInfoLoaded.
    void LoadUpdateInfoFromURL();
    void LoadUpdateInfoFromURL1();
    // Stops a load in progress; nothing is reported for it.
    void StopLoadingUpdateInfo();

    bool IsNewVersionAvailable() const;
    // The version the description offers.
    QString ProgramVersion() const;
    // Collects the files from the file tree (Files starts empty).
    void GetFilesNeedForUpdate();
    virtual void CollectUpdateFiles(const TXmlNode& ANode);
    // Fetches components.xml from the description's folder and takes the
    // file names of Component. A list that cannot be fetched or read counts
    // as empty.
    void LoadComponentFiles();
    const QStringList& ComponentFiles() const { return FComponentFiles; }

    int FilesCount() const { return int(FFiles.size()); }
    TUpdateFile* Files(int AIndex) const { return FFiles.at(size_t(AIndex)).get(); }
    qint64 TotalUpDateSize() const;

    // Creates the description's folders below ADirectory.
    void CreateDirectorys(const QString& ADirectory, bool ADontCreateDictionariesFolder);
    void SaveXMLFile(const QString& AFileName) const;
    void LoadUpdateLog(const QString& AFileName);
    void SaveUpdateLog() const;
    // Starts the program folder's "updater" with the product name, build
    // and description address; false when there is none or it did not
    // start.
    virtual bool RunUpdateProgram();

    TUpdateInfoXML& UpdateInfoXML() { return FUpdateInfoXML; }
    TUpdateLogger& UpdateLogger() { return FUpdateLogger; }

    TXMLLoadedEvent OnUpdateInfoLoaded;

protected:
    virtual QString GetProductTitle() const { return FProductName; }
    virtual void UpdateInfoLoaded(bool ASuccess, const QString& AErrorString);
    virtual void UpdateInfoLoaded1(bool ASuccess, const QString& AErrorString);
    // A downloader of the description (or its signature) has started; the
    // dialog stops it when the user cancels.
    virtual void InfoDownloaderStarted(THTTPDownloader*) {}

    // A new file entry with this updater's folder address, product, logger
    // and program folder.
    std::unique_ptr<TUpdateFile> MakeUpdateFile(const TXmlNode& ANode);
    std::vector<std::unique_ptr<TUpdateFile>> FFiles;
    TUpdateInfoXML FUpdateInfoXML;
    TUpdateLogger FUpdateLogger;

private:
    void StartLoading(bool AVariant1);
    void DescriptionDownloaded(bool AVariant1, bool ASuccess, TMemoryStream& AStream);
    void SignatureDownloaded(bool AVariant1, bool ASuccess, TMemoryStream& AStream);
    void FinishLoading(bool AVariant1, bool ASuccess, const QString& AErrorString);
    void CollectFiles(const TXmlNode& ANode, int ADepth);

    QString FWorkDir;
    QString FComponent;
    QString FProductName;
    int FProductBuild = 0;
    QString FUpdateInfoURL;
    QString FProductVersion;
    QString FURLToUpdateFolder;
    QString FProgramFolder;
    QStringList FComponentFiles;
    QByteArray FPublicKey;
    bool FAllowPlainHTTP = false;
    QByteArray FDescription;
    std::unique_ptr<THTTPDownloader> FHTTPDownloader;
    std::unique_ptr<THTTPDownloader> FSignatureDownloader;
};

}  // namespace zel
