/*
 * Checks for program updates and fetches them. TSoftwareUpdater downloads a description, then its
 * signature from the same URL plus ".sig", and verifies the raw bytes against a public key before
 * parsing them. The result can be narrowed to one component's files. Each file node then becomes a
 * TUpdateFile, which downloads its container, decodes it into a working folder, checks its size
 * and MD5, and later copies itself into the program folder or the product's data folder.
 * TUpdateLogger records each copied file as new or updated, so that a later run can delete the
 * files an update added. File contents are written through QSaveFile, and names taken from the
 * description are checked before any path is built from them.
 */
#include "services/SoftwareUpdater.h"

#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "services/HEFContainer.h"
#include "services/Routines.h"
#include "services/base/TextFormat.h"
#include "services/UpdateSignature.h"
#include "services/ZELRoutineCore.h"
#include "services/md5.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

namespace zel {

// ---- helpers ----

namespace {

// Major, minor and patch as digit strings, so that numbers of any length can be compared without
// overflow.
struct TVersion {
    QString Part[3];
};

// Digits without leading zeros, so that numbers compare by length first.
QString Significant(const QString& ADigits) {
    // The loop stops one character short of the end, so an all-zero string keeps one digit: "007"
    // gives "7", and "000" gives "0".
    qsizetype start = 0;
    while (start < ADigits.size() - 1 && ADigits[start] == QLatin1Char('0'))
        ++start;
    return ADigits.mid(start);
}

// Takes the first three-part version in the text, otherwise the first two-part one with patch "0";
// text without either reads as 0.0.0. Example: "v1.10" fails the three-part pattern and yields
// {"1","10","0"}.
TVersion ReadVersion(const QString& AText) {
    static const QRegularExpression three(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)"));
    static const QRegularExpression two(QStringLiteral("(\\d+)\\.(\\d+)"));
    TVersion version{{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}};
    QRegularExpressionMatch match = three.match(AText);
    // The part count is fixed here, before match is replaced by the two-part attempt.
    const int parts = match.hasMatch() ? 3 : 2;
    if (!match.hasMatch())
        match = two.match(AText);
    if (!match.hasMatch())
        return version;
    for (int i = 0; i < parts; ++i)
        version.Part[i] = Significant(match.captured(i + 1));
    return version;
}

// Both strings have no leading zeros, so the longer one is the larger number ("10" beats "9");
// equal lengths compare digit by digit.
int CompareNumbers(const QString& A, const QString& B) {
    if (A.size() != B.size())
        return A.size() < B.size() ? -1 : 1;
    return A.compare(B);
}

// Looks up a translated message by key and fills in its arguments.
QString LocalizedFormat(const char* AKey, const QStringList& AArguments) {
    return FormatText(LocalizedText(QString::fromLatin1(AKey)), AArguments);
}

// What each download may bring: the description, its component list and
// its signature are small texts; a file's container holds the file and its
// name, Huffman coded (at most 9 bits a byte), behind a header and a table.
constexpr qint64 kDescriptionLimit = 1024 * 1024;
constexpr qint64 kSignatureLimit = 64 * 1024;
// Example of the container bound in ContainerLimit: a file of 800,000 bytes allows 800,000 +
// 100,000 + 131,072 = 1,031,072 bytes.
constexpr qint64 kContainerAllowance = 128 * 1024;

QString DataFolderOf(const QString& AProductName) {
    return AddTrailingBackslash(GetCommonAppDataFolder() + AProductName);
}

// Treats leading slashes, leading backslashes and drive-letter forms such as "C:" as absolute,
// whatever the running platform says.
bool IsAbsoluteName(const QString& AName) {
    if (AName.startsWith(QLatin1Char('/')) || AName.startsWith(QLatin1Char('\\')))
        return true;
    return AName.size() >= 2 && AName[1] == QLatin1Char(':') && AName[0].isLetter();
}

// The path cleaned of "." and doubled delimiters, for comparing folders.
QString Cleaned(const QString& APath) { return QDir::cleanPath(APath); }

// The delimiter is appended after cleaning, so "/data/ProdX/f" is not inside "/data/Prod". The
// folder itself does not count as inside it.
bool IsInside(const QString& APath, const QString& AFolder) {
    if (AFolder.isEmpty())
        return false;
    const QString folder = Cleaned(AFolder) + QLatin1Char('/');
    return Cleaned(APath).startsWith(folder);
}

}  // namespace

// True only when A is strictly newer, comparing major, minor and patch in turn. Example: "1.10"
// against "1.9" is newer at the minor part, while "1.2" against "1.2.0" is equal and gives false.
bool IsNewer(const QString& A, const QString& B) {
    const TVersion a = ReadVersion(A);
    const TVersion b = ReadVersion(B);
    for (int i = 0; i < 3; ++i) {
        const int order = CompareNumbers(a.Part[i], b.Part[i]);
        if (order != 0)
            return order > 0;
    }
    return false;
}

bool IsSafeUpdateName(const QString& AName) {
    // Rejects any name containing "..", even inside a word such as "a..b", so no name from the
    // description can climb out of its folder.
    return !AName.isEmpty() && !IsAbsoluteName(AName) && !AName.contains(QLatin1String(".."));
}

// Appends a forward slash despite the name; an empty path stays empty, so no root folder is made
// from nothing.
QString AddTrailingBackslash(const QString& APath) {
    if (APath.isEmpty() || APath.endsWith(QLatin1Char('/')))
        return APath;
    return APath + QLatin1Char('/');
}

// Keeps everything up to and including the last slash ("a/b/info.xml" gives "a/b/"); text without
// a slash gives an empty string.
QString URLFolderOf(const QString& AURL) {
    const qsizetype slash = AURL.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : AURL.left(slash + 1);
}

// Reports the byte count and the MD5 hex text of a regular file. It returns false if the file is
// missing, is a folder, cannot be opened, or fails partway through reading, and the outputs are
// then not to be relied on.
bool FileSizeAndMD5(const QString& APath, qint64& ASize, QString& AMD5) {
    QFile file(APath);
    if (!QFileInfo(APath).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    ASize = file.size();
    TMD5Context context;
    MD5Init(context);
    char buffer[4096];
    for (;;) {
        const qint64 count = file.read(buffer, sizeof buffer);
        if (count < 0)
            return false;
        if (count == 0)
            break;
        MD5Update(context, buffer, size_t(count));
    }
    TMD5Digest digest;
    MD5Final(context, digest);
    AMD5 = MD5DigestToHex(digest);
    return true;
}

// ---- logger ----

bool TUpdateLogger::IsNewFileLine(const QString& ALine, QString* AFileName) {
    // Matching is case-insensitive after trimming, so "NEW:  a.txt " yields the name "a.txt".
    const QString line = ALine.trimmed();
    if (!line.startsWith(QLatin1String("new:"), Qt::CaseInsensitive))
        return false;
    if (AFileName)
        *AFileName = line.mid(4).trimmed();
    return true;
}

// Turns a logged name into the path to delete, or an empty string when it must not be touched.
// Absolute names are accepted only inside the data folder, and relative names are joined to the
// application path. Names containing "..", drive-letter forms and relative names without an
// application path are all refused.
QString TUpdateLogger::ResolveLoggedName(const QString& AFileName) const {
    if (AFileName.isEmpty() || AFileName.contains(QLatin1String("..")))
        return QString();
    if (QFileInfo(AFileName).isAbsolute())
        return IsInside(AFileName, FDataPath) ? AFileName : QString();
    if (IsAbsoluteName(AFileName) || FApplicationPath.isEmpty())
        return QString();
    return AddTrailingBackslash(FApplicationPath) + AFileName;
}

// Runs before the file is written, so the existence check sees the state before the copy. A
// missing file is logged as "new:". An existing one that an earlier line already marks as new
// (from this run or a loaded log) keeps that mark, so a repeated update cannot turn an added file
// into an "updated" one.
void TUpdateLogger::AddFile(const QString& AFileName) {
    const QString path = QFileInfo(AFileName).isAbsolute() ? AFileName : AddTrailingBackslash(FApplicationPath) + AFileName;
    if (!QFileInfo::exists(path)) {
        FLines << QStringLiteral("new: ") + AFileName;
        return;
    }
    for (const QString& line : FLines) {
        QString name;
        if (IsNewFileLine(line, &name) && name == AFileName)
            return;
    }
    FLines << QStringLiteral("updated: ") + AFileName;
}

// Keeps only the "new:" lines of an earlier log, so files added by an older update stay listed for
// DeleteFiles. An unreadable log adds nothing, and any mix of line endings is accepted.
void TUpdateLogger::LoadNewFilesFromUpdateLog(const QString& AUpdateLogFileName) {
    QFile file(AUpdateLogFileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& line : lines)
        if (IsNewFileLine(line))
            FLines << line;
}

// Deletes only regular files whose logged names pass ResolveLoggedName; "updated:" lines and
// refused names are skipped.
void TUpdateLogger::DeleteFiles() {
    for (const QString& line : FLines) {
        QString name;
        if (!IsNewFileLine(line, &name))
            continue;
        const QString path = ResolveLoggedName(name);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            QFile::remove(path);
    }
}

// Writes one line per entry with CRLF endings. Because of QSaveFile, a failed open or commit
// throws and leaves any earlier log in place.
void TUpdateLogger::SaveToFile(const QString& AFileName) const {
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(LocalizedFormat("UPDATE_WRITE_ERROR", {AFileName}));
    for (const QString& line : FLines)
        file.write(line.toUtf8() + "\r\n");
    if (!file.commit())
        throw EFCreateError(LocalizedFormat("UPDATE_WRITE_ERROR", {AFileName}));
}

// ---- one file ----

TUpdateFile::TUpdateFile(const TXmlNode& ANode, const QString& AURL, const QString& AProductName,
                         TUpdateLogger* ALogger)
    : FURL(AURL),
      FMD5(ANode.AttributeByName(QStringLiteral("md5"))),
      FName(ANode.AttributeByName(QStringLiteral("name"))),
      FArchName(ANode.AttributeByName(QStringLiteral("arch_name"))),
      FProductName(AProductName),
      FFileLoggerLink(ALogger),
      FProgramFolder(AddTrailingBackslash(QCoreApplication::applicationDirPath())),
      FHTTPDownloader(std::make_unique<THTTPDownloader>()) {
    // A missing, unparsable or negative size becomes 0, which later makes the size check fail for
    // any non-empty file.
    bool ok = false;
    FSize = ANode.AttributeByName(QStringLiteral("size")).toLongLong(&ok);
    if (!ok || FSize < 0)
        FSize = 0;
    int depth = 0;
    // Walks up the enclosing nodes, nearest first, and stops after MaxXmlDepth levels, so a deep
    // or cyclic parent chain cannot run forever.
    for (const TXmlNode* node = ANode.Parent; node && depth < MaxXmlDepth; node = node->Parent, ++depth)
        if (node->Name == QLatin1String("folder"))
            FFolders << node->AttributeByName(QStringLiteral("name"));
    for (const QString& name : std::as_const(FFolders))
        if (!IsSafeUpdateName(name))
            throw EUpdateError(LocalizedFormat("UPDATE_UNSAFE_FILE_NAME", {name}));
    if (!IsSafeUpdateName(FName))
        throw EUpdateError(LocalizedFormat("UPDATE_UNSAFE_FILE_NAME", {FName}));
    if (!IsSafeUpdateName(FArchName))
        throw EUpdateError(LocalizedFormat("UPDATE_UNSAFE_FILE_NAME", {FArchName}));
    // Builds the relative path from the outermost folder inward and leaves out "files" folders.
    // Example: a file x.dll inside folder "plugins" inside folder "files" gives "plugins/x.dll".
    for (qsizetype i = FFolders.size() - 1; i >= 0; --i)
        if (FFolders[i] != QLatin1String("files"))
            FPath += FFolders[i] + QLatin1Char('/');
    FPath += FName;
    // A substring match on the upper-cased path, so any folder or file name containing
    // "dictionaries" in any case sends the file to the data folder.
    FDictionarieFile = FPath.toUpper().contains(QLatin1String("DICTIONARIES"));
}

TUpdateFile::~TUpdateFile() = default;

// Unlike the path, the URL keeps the "files" folders: the example above fetches "files/plugins/"
// plus the archive name from the update folder.
QString TUpdateFile::ContainerURL() const {
    QString url = FURL;
    for (qsizetype i = FFolders.size() - 1; i >= 0; --i)
        url += FFolders[i] + QLatin1Char('/');
    return url + FArchName;
}

// The body limit for a container: the file's size plus one eighth (at most 9 bits per byte) plus a
// fixed allowance for header, table and name.
qint64 TUpdateFile::ContainerLimit() const { return FSize + FSize / 8 + kContainerAllowance; }

// Downloads go to the downloading directory when one is set, otherwise straight into the program
// folder.
QString TUpdateFile::TargetFolder() const {
    return FDownloadingDirectory.isEmpty() ? FProgramFolder : FDownloadingDirectory;
}

QString TUpdateFile::UpdaterPath() const { return TargetFolder() + FPath; }

bool TUpdateFile::CompareFile() const {
    qint64 size = 0;
    QString md5;
    return FileSizeAndMD5(UpdaterPath(), size, md5) && size == FSize && md5 == FMD5;
}

// Also sets FDictionariePath as a side effect. It returns true when the copy in the data folder is
// missing, unreadable or differs in size or MD5.
bool TUpdateFile::IsNeedDictionarieFileUpdate() {
    FDictionariePath = DataFolderOf(FProductName);
    qint64 size = 0;
    QString md5;
    return !FileSizeAndMD5(FDictionariePath + FPath, size, md5) || size != FSize || md5 != FMD5;
}

// The handlers look up the file's own callbacks each time they fire, so callbacks assigned after
// this call are still reached. The lambdas capture this, so the file must outlive its running
// download.
void TUpdateFile::DownloadFile() {
    THTTPDownloader& downloader = *FHTTPDownloader;
    downloader.Client().SetHTTPSOnly(!FAllowPlainHTTP);
    downloader.Client().SetMaxBodySize(ContainerLimit());
    downloader.SetURL(ContainerURL());
    downloader.OnWorkLink = [this](THTTPDownloader* ASender, TWorkMode AMode, qint64 ACount) {
        if (OnWorkLink)
            OnWorkLink(ASender, AMode, ACount);
    };
    downloader.OnWorkBeginLink = [this](THTTPDownloader* ASender, TWorkMode AMode, qint64 ACount) {
        if (OnWorkBeginLink)
            OnWorkBeginLink(ASender, AMode, ACount);
    };
    downloader.OnHTTPDownloadedLink = [this](THTTPDownloader* ASender, bool ASuccess, TMemoryStream& AStream) {
        Downloaded(ASender, ASuccess, AStream);
    };
    downloader.Start();
}

void TUpdateFile::StopDownloading() { FHTTPDownloader->Stop(); }

// Replaces the downloader with a fresh one; the old one and its handlers are destroyed with the
// old pointer.
void TUpdateFile::RefreshDownloader() { FHTTPDownloader = std::make_unique<THTTPDownloader>(); }

void TUpdateFile::Downloaded(THTTPDownloader* ASender, bool ASuccess, TMemoryStream& AStream) {
    // The downloader's error text is read first and is kept unless decoding or saving throws, in
    // which case the exception's text replaces it.
    QString errorText = ASender->ErrorString();
    bool compared = false;
    const QString target = UpdaterPath();
    if (ASuccess) {
        try {
            DecodeAndSave(AStream, target);
            // The check runs on the saved copy, so compared is true only when the written bytes
            // match the expected size and MD5.
            compared = CompareFile();
        } catch (const std::exception& e) {
            ASuccess = false;
            compared = false;
            errorText = UserErrorText(e);
        }
    }
    FErrorString = errorText;
    if (OnFileDownloadEvent)
        OnFileDownloadEvent(ASuccess, compared, target, errorText);
}

void TUpdateFile::DecodeAndSave(TStream& AStream, const QString& ATarget) {
    TMemoryStream decoded;
    // The content is the name string and the file: allow the file's size
    // and a generous name, nothing more.
    constexpr qint64 kNameAllowance = 64 * 1024;
    // The decoded output is bounded by the file's size plus a name allowance, so a damaged or
    // hostile container cannot grow without limit.
    if (!DecodeHEF(AStream, decoded, FSize + kNameAllowance))
        throw EUpdateError(LocalizedFormat("UPDATE_CONTAINER_DAMAGED", {FName}));
    decoded.SetPosition(0);
    // Reads past the stored name and discards it; the target path always comes from the
    // description, never from the container.
    ReadStreamString(decoded);
    const qint64 start = decoded.Position();
    // Creates the missing folders first, because QSaveFile cannot create them.
    QDir().mkpath(QFileInfo(ATarget).absolutePath());
    QSaveFile file(ATarget);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(decoded.Memory() + start, decoded.Size() - start) != decoded.Size() - start || !file.commit())
        throw EFCreateError(LocalizedFormat("UPDATE_WRITE_ERROR", {ATarget}));
}

// Copies the downloaded copy from UpdaterPath to its final place and returns false with
// FErrorString set on any failure. Dictionary files go under the product's data folder and are
// logged by absolute path. Other files go under the program folder and are logged relative to it,
// which matches what ResolveLoggedName accepts.
bool TUpdateFile::CopyFileToProgramDir() {
    try {
        TMemoryStream content;
        content.LoadFromFile(UpdaterPath());
        QString target;
        QString logged;
        if (FDictionarieFile) {
            FDictionariePath = DataFolderOf(FProductName);
            target = FDictionariePath + FPath;
            logged = target;
        } else {
            target = FProgramFolder + FPath;
            logged = FPath;
        }
        // Logged before the write so that AddFile sees whether the target existed beforehand.
        if (FFileLoggerLink)
            FFileLoggerLink->AddFile(logged);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(content.Bytes()) != content.Size() || !file.commit())
            throw EFCreateError(LocalizedFormat("UPDATE_WRITE_ERROR", {target}));
        return true;
    } catch (const std::exception& e) {
        FErrorString = UserErrorText(e);
        return false;
    }
}

// A missing target counts as writable. Otherwise the file is opened for exclusive read-write
// access and closed again at once when the stream leaves scope; a failure records its text.
bool TUpdateFile::TestForWriting() {
    const QString target = FProgramFolder + FPath;
    if (!QFileInfo::exists(target))
        return true;
    try {
        TFileStream stream(target, fmOpenReadWrite | fmShareExclusive);
        return true;
    } catch (const std::exception& e) {
        FErrorString = UserErrorText(e);
        return false;
    }
}

// ---- updater ----

TSoftwareUpdater::TSoftwareUpdater()
    : FProgramFolder(AddTrailingBackslash(QCoreApplication::applicationDirPath())),
      FPublicKey(BuiltInUpdatePublicKey()) {
    // The logger needs the program folder to resolve relative names when deleting files.
    FUpdateLogger.SetApplicationPath(FProgramFolder);
}

TSoftwareUpdater::~TSoftwareUpdater() = default;

void TSoftwareUpdater::SetProductName(const QString& AValue) {
    FProductName = AValue;
    FUpdateInfoXML.SetProductName(AValue);
    // The logger's data folder follows the product name, so absolute log entries are accepted only
    // under that product's data folder.
    FUpdateLogger.SetDataPath(DataFolderOf(AValue));
}

void TSoftwareUpdater::SetProductVersion(const QString& AValue) { FProductVersion = NormalizeVersionText(AValue); }

void TSoftwareUpdater::SetUpdateInfoURL(const QString& AValue) {
    FUpdateInfoURL = AValue;
    FURLToUpdateFolder = URLFolderOf(AValue);
}

void TSoftwareUpdater::SetProgramFolder(const QString& AValue) {
    FProgramFolder = AddTrailingBackslash(AValue);
    FUpdateLogger.SetApplicationPath(FProgramFolder);
}

void TSoftwareUpdater::LoadUpdateInfoFromURL() { StartLoading(false); }
void TSoftwareUpdater::LoadUpdateInfoFromURL1() { StartLoading(true); }

void TSoftwareUpdater::StopLoadingUpdateInfo() {
    if (FHTTPDownloader)
        FHTTPDownloader->Stop();
    if (FSignatureDownloader)
        FSignatureDownloader->Stop();
}

// Stops any earlier load and clears the previous description. The description body is limited to 1
// MiB, and plain HTTP is refused unless allowed. AVariant1 is carried through every step and
// decides which loaded event ends the chain.
void TSoftwareUpdater::StartLoading(bool AVariant1) {
    StopLoadingUpdateInfo();
    FDescription.clear();
    FHTTPDownloader = std::make_unique<THTTPDownloader>();
    FHTTPDownloader->Client().SetHTTPSOnly(!FAllowPlainHTTP);
    FHTTPDownloader->Client().SetMaxBodySize(kDescriptionLimit);
    FHTTPDownloader->SetURL(FUpdateInfoURL);
    FHTTPDownloader->OnHTTPDownloadedLink = [this, AVariant1](THTTPDownloader*, bool ASuccess, TMemoryStream& AStream) {
        DescriptionDownloaded(AVariant1, ASuccess, AStream);
    };
    InfoDownloaderStarted(FHTTPDownloader.get());
    FHTTPDownloader->Start();
}

// Keeps the raw description bytes and fetches the signature from the same URL plus ".sig", limited
// to 64 KiB.
void TSoftwareUpdater::DescriptionDownloaded(bool AVariant1, bool ASuccess, TMemoryStream& AStream) {
    if (!ASuccess) {
        FinishLoading(AVariant1, false, LocalizedFormat("UPDATE_INFO_FAILED", {FHTTPDownloader->ErrorString()}));
        return;
    }
    FDescription = AStream.Bytes();
    FSignatureDownloader = std::make_unique<THTTPDownloader>();
    FSignatureDownloader->Client().SetHTTPSOnly(!FAllowPlainHTTP);
    FSignatureDownloader->Client().SetMaxBodySize(kSignatureLimit);
    FSignatureDownloader->SetURL(FUpdateInfoURL + QStringLiteral(".sig"));
    FSignatureDownloader->OnHTTPDownloadedLink = [this, AVariant1](THTTPDownloader*, bool ASuccess,
                                                                   TMemoryStream& ASignature) {
        SignatureDownloaded(AVariant1, ASuccess, ASignature);
    };
    InfoDownloaderStarted(FSignatureDownloader.get());
    FSignatureDownloader->Start();
}

void TSoftwareUpdater::SignatureDownloaded(bool AVariant1, bool ASuccess, TMemoryStream& AStream) {
    try {
        if (!ASuccess)
            throw EUpdateError(LocalizedFormat("UPDATE_SIGNATURE_MISSING", {FSignatureDownloader->ErrorString()}));
        // Verification covers the exact bytes that were downloaded, before any parsing, so an
        // unsigned or altered description is never read.
        if (!VerifyUpdateSignature(FDescription, DecodeSignatureText(AStream.Bytes()), FPublicKey))
            throw EUpdateError(LocalizedText(QStringLiteral("UPDATE_SIGNATURE_INVALID")));
        FUpdateInfoXML.LoadFromBytes(FDescription);
        // The component list is rebuilt on every load and fetched only when a component is set.
        FComponentFiles.clear();
        if (!FComponent.isEmpty())
            LoadComponentFiles();
    } catch (const std::exception& e) {
        // Any failure in this chain, including a bad signature or a parse error, clears the parsed
        // description before reporting.
        FUpdateInfoXML.Clear();
        FinishLoading(AVariant1, false, UserErrorText(e));
        return;
    }
    FinishLoading(AVariant1, true, QString());
}

void TSoftwareUpdater::FinishLoading(bool AVariant1, bool ASuccess, const QString& AErrorString) {
    if (AVariant1)
        UpdateInfoLoaded1(ASuccess, AErrorString);
    else
        UpdateInfoLoaded(ASuccess, AErrorString);
}

void TSoftwareUpdater::UpdateInfoLoaded(bool ASuccess, const QString& AErrorString) {
    if (OnUpdateInfoLoaded)
        OnUpdateInfoLoaded(ASuccess, AErrorString);
}

void TSoftwareUpdater::UpdateInfoLoaded1(bool ASuccess, const QString& AErrorString) {
    if (OnUpdateInfoLoaded)
        OnUpdateInfoLoaded(ASuccess, AErrorString);
}

// True only when a description is loaded and its version is strictly newer than the product's own;
// an equal version gives false.
bool TSoftwareUpdater::IsNewVersionAvailable() const {
    return FUpdateInfoXML.UpdateSection() && IsNewer(ProgramVersion(), FProductVersion);
}

QString TSoftwareUpdater::ProgramVersion() const {
    const TXmlNode* section = FUpdateInfoXML.UpdateSection();
    return section ? section->AttributeByName(QStringLiteral("version")) : QString();
}

void TSoftwareUpdater::GetFilesNeedForUpdate() {
    FFiles.clear();
    if (const TXmlNode* files = FUpdateInfoXML.FilesSection())
        CollectUpdateFiles(*files);
}

std::unique_ptr<TUpdateFile> TSoftwareUpdater::MakeUpdateFile(const TXmlNode& ANode) {
    auto file = std::make_unique<TUpdateFile>(ANode, FURLToUpdateFolder, FProductName, &FUpdateLogger);
    file->SetProgramFolder(FProgramFolder);
    file->SetAllowPlainHTTP(FAllowPlainHTTP);
    return file;
}

void TSoftwareUpdater::CollectUpdateFiles(const TXmlNode& ANode) { CollectFiles(ANode, 0); }

// Recurses through the whole files section down to MaxXmlDepth, keeping only file nodes whose
// local copy differs. With a component set, a file must also appear in the component list.
void TSoftwareUpdater::CollectFiles(const TXmlNode& ANode, int ADepth) {
    if (ADepth > MaxXmlDepth)
        return;
    if (ANode.Name == QLatin1String("file")) {
        std::unique_ptr<TUpdateFile> file = MakeUpdateFile(ANode);
        const bool differs = file->DictionarieFile() ? file->IsNeedDictionarieFileUpdate() : file->IsNeedUpdate();
        // The list names files under "files/", which FPath leaves out, so it is added back:
        // "plugins/x.dll" is looked up as "files/plugins/x.dll".
        if (differs && (FComponent.isEmpty() || FComponentFiles.contains(QStringLiteral("files/") + file->Path())))
            FFiles.push_back(std::move(file));
    }
    for (const auto& child : ANode.Children)
        CollectFiles(*child, ADepth + 1);
}

void TSoftwareUpdater::LoadComponentFiles() {
    // A list that cannot be fetched or read names no file: with a component
    // set nothing qualifies, and the check itself goes on.
    try {
        THTTPClient client;
        client.SetHTTPSOnly(!FAllowPlainHTTP);
        client.SetMaxBodySize(kDescriptionLimit);
        const QByteArray answer = client.Get(FURLToUpdateFolder + QStringLiteral("components.xml"));
        if (!answer.isEmpty())
            FComponentFiles += ReadComponentFiles(answer, FComponent);
    } catch (const std::exception&) {
    }
}

// Sums the declared sizes of the pending files, not their container sizes; a file with an
// unreadable size adds 0.
qint64 TSoftwareUpdater::TotalUpDateSize() const {
    qint64 total = 0;
    for (const auto& file : FFiles)
        total += file->Size();
    return total;
}

// Recreates the folder tree of the files section under ADirectory, skipping the "files" level.
// Returning at a dictionaries folder also skips everything under it. An unsafe folder name throws
// and leaves the folders already made.
void TSoftwareUpdater::CreateDirectorys(const QString& ADirectory, bool ADontCreateDictionariesFolder) {
    const TXmlNode* root = FUpdateInfoXML.FilesSection();
    if (!root)
        return;
    const std::function<void(const TXmlNode&, const QString&, int)> walk = [&](const TXmlNode& ANode,
                                                                                 const QString& APath, int ADepth) {
        if (ADepth > MaxXmlDepth)
            return;
        QString path = APath;
        if (ANode.Name == QLatin1String("folder")) {
            const QString name = ANode.AttributeByName(QStringLiteral("name"));
            if (name != QLatin1String("files")) {
                if (ADontCreateDictionariesFolder && name.toUpper() == QLatin1String("DICTIONARIES"))
                    return;
                if (!IsSafeUpdateName(name))
                    throw EUpdateError(LocalizedFormat("UPDATE_UNSAFE_FILE_NAME", {name}));
                path = AddTrailingBackslash(path) + name;
                QDir().mkpath(path);
            }
        }
        for (const auto& child : ANode.Children)
            walk(*child, path, ADepth + 1);
    };
    walk(*root, ADirectory, 0);
}

// Writes the description data in full through QSaveFile, and throws if any byte or the commit
// fails.
void TSoftwareUpdater::SaveXMLFile(const QString& AFileName) const {
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(FUpdateInfoXML.Data()) != FUpdateInfoXML.Data().size() ||
        !file.commit())
        throw EFCreateError(LocalizedFormat("UPDATE_WRITE_ERROR", {AFileName}));
}

// A missing log is not an error; there is simply nothing to carry over.
void TSoftwareUpdater::LoadUpdateLog(const QString& AFileName) {
    if (QFileInfo(AFileName).isFile())
        FUpdateLogger.LoadNewFilesFromUpdateLog(AFileName);
}

void TSoftwareUpdater::SaveUpdateLog() const {
    // Written to the work folder under the fixed name update.log; write errors propagate as
    // EFCreateError.
    FUpdateLogger.SaveToFile(AddTrailingBackslash(FWorkDir) + QStringLiteral("update.log"));
}

bool TSoftwareUpdater::RunUpdateProgram() {
    // The updater beside the program, never one from the current folder.
    const QString updater = FProgramFolder + QStringLiteral("updater");
    if (!QFileInfo(updater).isFile())
        return false;
    // Started detached, so it keeps running after this program exits; false means it could not be
    // started.
    return QProcess::startDetached(updater, {EncodeSpaces(FProductName), QString::number(FProductBuild), FUpdateInfoURL});
}

}  // namespace zel
