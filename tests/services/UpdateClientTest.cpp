/*
 * Tests the software updater, from version text through the signed update description to
 * downloading and installing files and keeping the update log. A TSoftwareUpdater is set up with a
 * product name, a version, a description URL, a public key and a program folder.
 * LoadUpdateInfoFromURL fetches the description and its signature, and also the component list
 * when a component is set, then reports once through OnUpdateInfoLoaded. GetFilesNeedForUpdate
 * turns the description into TUpdateFile entries for files that differ locally; each entry
 * downloads its container, checks it and copies the result into the program or data folder, while
 * TUpdateLogger records what was new and what was updated. A local HTTP server, a test signing key
 * and temporary folders serve as the surroundings.
 */
#include "support/TestHttpServer.h"
#include "support/ZelTest.h"
#include "support/services/HEFEncoder.h"

#include "ServicesTestSupport.h"
#include "UpdateTestSupport.h"
#include "platform/Streams.h"
#include "services/Routines.h"
#include "services/SoftwareUpdater.h"
#include "services/UpdateSignature.h"
#include "services/ZELRoutineCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace zel;
using namespace zel::test;

namespace {

using zel::test::L;

// Must equal the productname attribute exactly, since a shorter prefix finds nothing; it also
// names the product's subfolder in the data folder.
const QString kProduct = QStringLiteral("ZEL Rida Zizerediz");

void WriteFile(const QString& APath, const QByteArray& ABytes) {
    // The parent folder is made first so nested paths such as sub/made2.txt can be written;
    // Truncate replaces any earlier content.
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ABytes);
}

QByteArray ReadFile(const QString& APath) {
    QFile file(APath);
    // A missing file reads as a marker text rather than as empty bytes, so a comparison fails with
    // a readable value even when the expected content is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An updater configured for the test server and the test key.
void Configure(TSoftwareUpdater& AUpdater, const TTestHttpServer& AServer, const TTestSigningKey& AKey,
               const QString& AProgramFolder) {
    AUpdater.SetProductName(kProduct);
    AUpdater.SetProductBuild(1030);
    AUpdater.SetProductVersion(L("2.9.3"));
    // The description sits on the test server, and its signature is fetched beside it as
    // update.xml.sig, as the request checks below show.
    AUpdater.SetUpdateInfoURL(AServer.Url(L("update/update.xml")));
    AUpdater.SetPublicKey(AKey.PublicKeyPem());
    // The test server speaks plain HTTP, so it has to be allowed; the PlainHttp failure case turns
    // it off again.
    AUpdater.SetAllowPlainHTTP(true);
    AUpdater.SetProgramFolder(AProgramFolder);
}

struct TLoadResult {
    int Calls = 0;
    bool Success = false;
    QString Error;
};

TLoadResult Load(TSoftwareUpdater& AUpdater) {
    TLoadResult result;
    // The callback counts its calls so tests can check it fired exactly once.
    AUpdater.OnUpdateInfoLoaded = [&result](bool ASuccess, const QString& AError) {
        ++result.Calls;
        result.Success = ASuccess;
        result.Error = AError;
    };
    AUpdater.LoadUpdateInfoFromURL();
    // The load finishes asynchronously; qWaitFor runs the event loop for up to 10 seconds until
    // the callback has run.
    EXPECT_TRUE(QTest::qWaitFor([&result] { return result.Calls > 0; }, 10000));
    // The callback holds the local result by reference, so it is removed before result goes out of
    // scope.
    AUpdater.OnUpdateInfoLoaded = nullptr;
    return result;
}

}  // namespace

TEST(UpdateVersions, IsNewerReadsThreeOrTwoNumbers) {
    const struct {
        const char* A;
        const char* B;
        bool Newer;
    } cases[] = {
        {"2.10.0", "2.9.3", true},   {"2.9.3", "2.9.3", false},  {"3.0", "2.9.3", true},
        {"2.9.3", "3.0", false},     {"2.9.10", "2.9.9", true},  {"2.9", "2.9.0", false},
        {"v2.9.4 beta", "2.9.3", true}, {"none", "0.0.1", false}, {"02.9.3", "2.9.3", false},
        {"123456789012345678901.0.0", "99999999999999999999.9.9", true},
    };
    // Parts compare as numbers, so 2.10.0 beats 2.9.3; 3.0 beats 2.9.3 but 2.9 is not newer than
    // 2.9.0; a version inside text is found; text with no version is never newer; 02.9.3 is not
    // newer than 2.9.3; and first parts too long for a 64-bit integer still compare.
    for (const auto& c : cases)
        EXPECT_EQ(IsNewer(L(c.A), L(c.B)), c.Newer) << c.A << " against " << c.B;
}

TEST(UpdateVersions, NormalizeVersionText) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"2.9.3", "2.9.3"},   {"2.10.0", "2.10"}, {"2.9.0", "2.9"},         {"Version 2.9.3 (build 1030)", "2.9.3"},
        {"2-9-3", "2.9.3"},   {"2.9", "2.9"},     {"text", "text"},         {"1.2.00", "1.2.00"},
        {"12.3.4.5", "12.3.4"}, {"", ""},
    };
    // Normalising drops a third part that is exactly 0 but keeps 00, takes the version out of
    // longer text, reads hyphens as separators and cuts a fourth part. Text with no version,
    // including the empty string, is returned as it is.
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeVersionText(L(c.In)), L(c.Out)) << c.In;
    TSoftwareUpdater updater;
    updater.SetProductVersion(L("2.10.0"));
    // SetProductVersion stores the normalised form.
    EXPECT_EQ(updater.ProductVersion(), L("2.10"));
}

TEST(UpdateDescription, PicksTheNamedProductOnly) {
    // An update for another product comes first and the wanted one sits inside a group, so
    // productname must match exactly and the search must go below the top level. Under the wanted
    // update the folder named files is chosen over the one named other, and the updater entry is
    // found in its sub folder.
    const QByteArray document =
        "<root><update productname=\"Other\" version=\"9.0.0\"><folder name=\"files\">"
        "<updater name=\"wrong\" arch_name=\"w.hef\" size=\"1\" md5=\"X\"/></folder></update>"
        "<group><update productname=\"ZEL Rida Zizerediz\" version=\"3.0\"><folder name=\"other\"/>"
        "<folder name=\"files\"><folder name=\"sub\"><updater name=\"updater\" arch_name=\"u.hef\"/></folder>"
        "</folder></update></group></root>";
    TSoftwareUpdater updater;
    updater.SetProductName(kProduct);
    updater.SetProductVersion(L("2.9.3"));
    updater.UpdateInfoXML().LoadFromBytes(document);
    ASSERT_NE(updater.UpdateInfoXML().UpdateSection(), nullptr);
    EXPECT_EQ(updater.ProgramVersion(), L("3.0"));
    // 3.0 is newer than the product's 2.9.3.
    EXPECT_TRUE(updater.IsNewVersionAvailable());
    ASSERT_NE(updater.UpdateInfoXML().FilesSection(), nullptr);
    EXPECT_EQ(updater.UpdateInfoXML().FilesSection()->AttributeByName(L("name")), L("files"));
    ASSERT_NE(updater.UpdateInfoXML().UpdaterSection(), nullptr);
    EXPECT_EQ(updater.UpdateInfoXML().UpdaterSection()->AttributeByName(L("name")), L("updater"));

    // No element for the product: no update, nothing to collect.
    updater.SetProductName(L("ZEL Rida"));
    // With a name that is only a prefix of the document's, no update section is found: the updater
    // reports no new version, and GetFilesNeedForUpdate collects nothing rather than throwing.
    updater.UpdateInfoXML().LoadFromBytes(document);
    EXPECT_EQ(updater.UpdateInfoXML().UpdateSection(), nullptr);
    EXPECT_EQ(updater.UpdateInfoXML().FilesSection(), nullptr);
    EXPECT_FALSE(updater.IsNewVersionAvailable());
    updater.GetFilesNeedForUpdate();
    EXPECT_EQ(updater.FilesCount(), 0);
}

TEST(UpdateDescription, UnreadableDocumentsAreRefused) {
    // TEnglishTexts keeps error messages in English for the literal comparisons.
    TEnglishTexts texts;
    QByteArray deep;
    // Nesting one level past MaxXmlDepth must be refused like any other malformed input.
    for (int i = 0; i < MaxXmlDepth + 1; ++i)
        deep += "<a>";
    for (int i = 0; i < MaxXmlDepth + 1; ++i)
        deep += "</a>";
    // Empty input, non-XML, an unclosed and a mismatched element, the over-deep document and a
    // bare declaration each throw EUpdateError and leave no root or update section behind.
    const QByteArray cases[] = {"", "not xml", "<update productname=\"x\">", "<a></b>", deep, "<?xml version=\"1.0\"?>"};
    for (const QByteArray& data : cases) {
        TUpdateInfoXML info;
        try {
            info.LoadFromBytes(data);
            ADD_FAILURE() << "accepted: " << data.left(40).constData();
        } catch (const EUpdateError& e) {
            EXPECT_EQ(e.Message(), L("The update description could not be read."));
        }
        EXPECT_EQ(info.Root(), nullptr);
        EXPECT_EQ(info.UpdateSection(), nullptr);
    }
}

TEST(UpdateDescription, ComponentListGivesTheNamedComponentsFiles) {
    const QByteArray list =
        "<components><component name=\"dict\"><file name=\"files\\DICTIONARIES\\en.dic\"/>"
        "<file name=\"files\\a.txt\"/></component><component name=\"dict\"><file name=\"second\"/></component>"
        "</components>";
    // Backslashes become forward slashes; only the first component named dict contributes, so the
    // second one's file is not listed.
    EXPECT_EQ(ReadComponentFiles(list, L("dict")), (QStringList{L("files/DICTIONARIES/en.dic"), L("files/a.txt")}));
    EXPECT_TRUE(ReadComponentFiles(list, L("none")).isEmpty());
    // Called directly, an unclosed list throws; during a load the same failure gives an empty list
    // instead.
    EXPECT_THROW(ReadComponentFiles("<components>", L("dict")), EUpdateError);
}

TEST(UpdateFiles, CollectsFilesThatDifferAndPlacesDictionaries) {
    TFreshFolders folders;
    QTemporaryDir program;
    const QByteArray same = "same content";
    const QByteArray local = "local bytes!";
    const QByteArray served = "server bytes";
    // Equal sizes mean only the contents can tell changed.txt from the served version.
    ASSERT_EQ(local.size(), served.size());
    WriteFile(program.filePath(L("same.txt")), same);
    WriteFile(program.filePath(L("changed.txt")), local);
    WriteFile(program.filePath(L("lower.txt")), local);
    QString lowerEntry = FileEntry(L("lower.txt"), L("lower.hef"), served);
    // The entry's digest is given in lowercase; the entry must still be read and the file still
    // collected.
    lowerEntry.replace(MD5Hex(served), MD5Hex(served).toLower());
    const QByteArray dictionary = "dictionary words";
    const QString files = FileEntry(L("same.txt"), L("same.hef"), same) +
                          FileEntry(L("changed.txt"), L("changed.hef"), served) + lowerEntry +
                          FileEntry(L("missing.txt"), L("missing.hef"), served) +
                          L("<folder name=\"DICTIONARIES\"><folder name=\"en\">") +
                          FileEntry(L("en_US.dic"), L("en_US.hef"), dictionary) + L("</folder></folder>");
    TSoftwareUpdater updater;
    updater.SetProductName(kProduct);
    updater.SetUpdateInfoURL(L("https://update.example/ridezedid/update.xml"));
    updater.SetProgramFolder(program.path());
    updater.UpdateInfoXML().LoadFromBytes(Description(kProduct, L("3.0.0"), files));
    updater.GetFilesNeedForUpdate();

    QStringList names;
    for (int i = 0; i < updater.FilesCount(); ++i)
        names << updater.Files(i)->Name();
    EXPECT_EQ(names, (QStringList{L("changed.txt"), L("lower.txt"), L("missing.txt"), L("en_US.dic")}));
    // Three served files of 12 bytes plus the 16-byte dictionary make 52; same.txt matches its
    // digest and adds nothing.
    EXPECT_EQ(updater.TotalUpDateSize(), 3 * served.size() + dictionary.size());

    const TUpdateFile& dic = *updater.Files(3);
    EXPECT_TRUE(dic.DictionarieFile());
    EXPECT_EQ(dic.Path(), L("DICTIONARIES/en/en_US.dic"));
    // A container URL is the description URL's folder plus files/, the entry's folder path and its
    // arch_name. A dictionary keeps its DICTIONARIES path but is installed under the product's
    // subfolder of the data folder.
    EXPECT_EQ(dic.ContainerURL(), L("https://update.example/ridezedid/files/DICTIONARIES/en/en_US.hef"));
    EXPECT_EQ(dic.DictionariePath(), folders.DataDir() + L("/ZEL Rida Zizerediz/"));
    EXPECT_FALSE(updater.Files(0)->DictionarieFile());
    EXPECT_EQ(updater.Files(0)->ContainerURL(), L("https://update.example/ridezedid/files/changed.hef"));

    // Once the dictionary is in place it is no longer collected.
    WriteFile(dic.DictionariePath() + dic.Path(), dictionary);
    updater.GetFilesNeedForUpdate();
    EXPECT_EQ(updater.FilesCount(), 3);
}

TEST(UpdateFiles, NamesReachingOutsideAreRefused) {
    TEnglishTexts texts;
    const QByteArray data = "x";
    // Each entry would reach outside the program folders or has no usable name: a parent step, an
    // absolute path with either slash, a drive-relative name, a name with two dots, an empty name,
    // a container name that steps up, and folders that step up or are absolute. A fresh updater
    // per entry keeps the cases apart.
    const QString entries[] = {
        FileEntry(L("../evil"), L("a.hef"), data),
        FileEntry(L("/etc/passwd"), L("a.hef"), data),
        FileEntry(L("\\windows"), L("a.hef"), data),
        FileEntry(L("C:evil"), L("a.hef"), data),
        FileEntry(L("a..b"), L("a.hef"), data),
        FileEntry(L(""), L("a.hef"), data),
        FileEntry(L("ok.txt"), L("../../x.hef"), data),
        L("<folder name=\"..\">") + FileEntry(L("ok.txt"), L("a.hef"), data) + L("</folder>"),
        L("<folder name=\"/tmp\">") + FileEntry(L("ok.txt"), L("a.hef"), data) + L("</folder>"),
    };
    for (const QString& entry : entries) {
        TSoftwareUpdater updater;
        updater.SetProductName(kProduct);
        updater.UpdateInfoXML().LoadFromBytes(Description(kProduct, L("3.0"), entry));
        try {
            updater.GetFilesNeedForUpdate();
            ADD_FAILURE() << "accepted: " << entry.toStdString();
        } catch (const EUpdateError& e) {
            EXPECT_TRUE(e.Message().startsWith(L("The update names a file outside the program's folders")))
                << e.Message().toStdString();
        }
    }
}

TEST(UpdateFiles, UpdaterFoldersAndWriteChecks) {
    TEnglishTexts texts;
    QTemporaryDir root;
    const QString files = L("<folder name=\"docs\"><folder name=\"en\">") + FileEntry(L("a.txt"), L("a.hef"), "a") +
                          L("</folder></folder><folder name=\"DICTIONARIES\"><folder name=\"ru\">") +
                          FileEntry(L("ru.dic"), L("ru.hef"), "d") + L("</folder></folder>");
    TSoftwareUpdater updater;
    updater.SetProductName(kProduct);
    updater.UpdateInfoXML().LoadFromBytes(Description(kProduct, L("3.0"), files));
    // The program's folders, without the dictionaries that go to the data folder.
    const QString program = root.filePath(L("program"));
    // With true, folders under DICTIONARIES are left out, since dictionaries go to the data
    // folder; false makes every folder.
    updater.CreateDirectorys(program, true);
    EXPECT_TRUE(QFileInfo(program + L("/docs/en")).isDir());
    EXPECT_FALSE(QFileInfo::exists(program + L("/DICTIONARIES")));
    const QString all = root.filePath(L("all"));
    updater.CreateDirectorys(all, false);
    EXPECT_TRUE(QFileInfo(all + L("/DICTIONARIES/ru")).isDir());
    // A folder reaching outside is refused before anything is made.
    updater.UpdateInfoXML().LoadFromBytes(
        Description(kProduct, L("3.0"), L("<folder name=\"..\"><folder name=\"escaped\"/></folder>")));
    // The stepping-up folder is refused before any folder is made, so nothing named escaped
    // appears beside root.
    EXPECT_THROW(updater.CreateDirectorys(root.filePath(L("bad")), false), EUpdateError);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(L("escaped"))));

    // A target held by another program cannot be replaced.
    TXmlNode folder;
    folder.Name = L("folder");
    folder.Attributes = {{L("name"), L("files")}};
    auto entry = std::make_unique<TXmlNode>();
    entry->Name = L("file");
    entry->Attributes = {{L("name"), L("target.txt")}, {L("arch_name"), L("target.hef")}};
    entry->Parent = &folder;
    TUpdateFile file(*entry, L("https://update.example/"), kProduct, nullptr);
    file.SetProgramFolder(program);
    // TestForWriting passes whether the target is absent or present and fails only while another
    // handle holds it exclusively. The error text must be a readable message, not the exception's
    // class name. Once the holder is closed at the end of the block, the check passes again.
    EXPECT_TRUE(file.TestForWriting());
    WriteFile(program + L("/target.txt"), "in use");
    EXPECT_TRUE(file.TestForWriting());
    {
        TFileStream holder(program + L("/target.txt"), fmOpenReadWrite | fmShareExclusive);
        EXPECT_FALSE(file.TestForWriting());
        EXPECT_FALSE(file.ErrorString().isEmpty());
        EXPECT_FALSE(file.ErrorString().contains(L("EFOpenError"))) << file.ErrorString().toStdString();
    }
    EXPECT_TRUE(file.TestForWriting());
}

TEST(UpdateLog, AddFileKeepsOneLinePerFile) {
    QTemporaryDir program;
    WriteFile(program.filePath(L("old.txt")), "old");
    TUpdateLogger logger;
    logger.SetApplicationPath(program.path());
    // AddFile classifies a file the first time it is added: new.txt does not exist yet, so it is
    // logged as new, and adding it again after it was written keeps that one line. old.txt exists
    // and is logged as updated.
    logger.AddFile(L("new.txt"));
    WriteFile(program.filePath(L("new.txt")), "created by this update");
    logger.AddFile(L("new.txt"));
    logger.AddFile(L("old.txt"));
    EXPECT_EQ(logger.Lines(), (QStringList{L("new: new.txt"), L("updated: old.txt")}));

    QString name;
    // IsNewFileLine ignores case and surrounding spaces and hands back the name; a word that
    // merely ends in "new" does not count.
    EXPECT_TRUE(TUpdateLogger::IsNewFileLine(L("  NEW:   some file.txt "), &name));
    EXPECT_EQ(name, L("some file.txt"));
    EXPECT_FALSE(TUpdateLogger::IsNewFileLine(L("updated: x")));
    EXPECT_FALSE(TUpdateLogger::IsNewFileLine(L("renew: x")));
}

TEST(UpdateLog, DeleteFilesStaysInsideTheTwoFolders) {
    QTemporaryDir root;
    const QString program = root.filePath(L("program"));
    const QString data = root.filePath(L("data/ZEL Rida Zizerediz"));
    const QString outside = root.filePath(L("outside.txt"));
    for (const QString& path : {program + L("/made.txt"), program + L("/sub/made2.txt"), data + L("/dict.dic"),
                                outside, program + L("/kept.txt")})
        WriteFile(path, "x");
    // The log uses CRLF line ends. It mixes names relative to the program folder, an absolute path
    // under the data folder, an updated entry, and entries that leave both folders by a relative
    // step, by an absolute path, or by a data path that climbs out.
    WriteFile(root.filePath(L("update.log")),
              (L("new: made.txt\r\nnew: sub/made2.txt\r\n  New: ") + data + L("/dict.dic\r\nupdated: kept.txt\r\n") +
               L("new: ../outside.txt\r\nnew: ") + outside + L("\r\nnew: ") + data + L("/../../outside.txt\r\n"))
                  .toUtf8());
    TSoftwareUpdater updater;
    updater.SetProgramFolder(program);
    updater.UpdateLogger().SetDataPath(data + L("/"));
    updater.LoadUpdateLog(root.filePath(L("update.log")));
    EXPECT_EQ(updater.UpdateLogger().Lines().size(), 6);
    // DeleteFiles removes only files logged as new inside the program or data folder: the three
    // made files go, while the updated kept.txt and the outside file stay.
    updater.UpdateLogger().DeleteFiles();
    EXPECT_FALSE(QFileInfo::exists(program + L("/made.txt")));
    EXPECT_FALSE(QFileInfo::exists(program + L("/sub/made2.txt")));
    EXPECT_FALSE(QFileInfo::exists(data + L("/dict.dic")));
    EXPECT_TRUE(QFileInfo::exists(program + L("/kept.txt")));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST(UpdateSignature, OnlyTheKeysOwnSignatureVerifies) {
    TTestSigningKey key;
    TTestSigningKey other;
    const QByteArray data = "<update/>";
    // The key's signature text decodes to 64 raw bytes.
    const QByteArray signature = DecodeSignatureText(key.Sign(data));
    EXPECT_EQ(signature.size(), 64);
    // Verification fails after a one-byte change to the data, with another key, with an empty
    // signature and with text that is no PEM key; text that cannot be decoded gives an empty
    // array.
    EXPECT_TRUE(VerifyUpdateSignature(data, signature, key.PublicKeyPem()));
    EXPECT_FALSE(VerifyUpdateSignature(data + " ", signature, key.PublicKeyPem()));
    EXPECT_FALSE(VerifyUpdateSignature(data, signature, other.PublicKeyPem()));
    EXPECT_FALSE(VerifyUpdateSignature(data, QByteArray(), key.PublicKeyPem()));
    EXPECT_FALSE(VerifyUpdateSignature(data, signature, "not a key"));
    EXPECT_TRUE(DecodeSignatureText("%%%").isEmpty());
    // The programs' own key is an Ed25519 public key that our test
    // signature does not satisfy.
    const QByteArray builtIn = BuiltInUpdatePublicKey();
    EXPECT_TRUE(builtIn.startsWith("-----BEGIN PUBLIC KEY-----"));
    EXPECT_FALSE(VerifyUpdateSignature(data, signature, builtIn));
}

TEST(UpdateRound, DescriptionComponentsContainersAndLog) {
    TEnglishTexts texts;
    TFreshFolders folders;
    TTestHttpServer server;
    TTestSigningKey key;
    QTemporaryDir program;
    QTemporaryDir downloads;
    QTemporaryDir work;

    const QByteArray readme = "Read me: version 3 of the program.\n";
    // Same length as readme but different bytes, so the file is collected because of its content.
    const QByteArray oldReadme = QByteArray(readme.size(), '-');
    const QByteArray dictionary = QByteArray("word\n").repeated(300);
    const QByteArray skipped = "not in the component";
    WriteFile(program.filePath(L("readme.txt")), oldReadme);
    // Four files are listed, but the full component names only readme.txt and the dictionary, so
    // other.txt and the updater entry are not collected and two files remain.
    const QString files = FileEntry(L("readme.txt"), L("readme.hef"), readme) +
                          FileEntry(L("other.txt"), L("other.hef"), skipped) +
                          L("<folder name=\"DICTIONARIES\"><folder name=\"en\">") +
                          FileEntry(L("en_US.dic"), L("en_US.hef"), dictionary) + L("</folder></folder>") +
                          FileEntry(L("updater"), L("updater.hef"), "#!/bin/sh\n", L("updater"));
    // PublishDescription puts the description and the test key's signature of it on the server.
    PublishDescription(server, key, Description(kProduct, L("3.0.0"), files));
    server.PutFile(L("update/components.xml"),
                   "<components><component name=\"full\"><file name=\"files\\readme.txt\"/>"
                   "<file name=\"files\\DICTIONARIES\\en\\en_US.dic\"/></component></components>");
    server.PutFile(L("update/files/readme.hef"), MakeUpdateContainer(L("readme.txt"), readme, 0));
    server.PutFile(L("update/files/DICTIONARIES/en/en_US.hef"), MakeUpdateContainer(L("en_US.dic"), dictionary, 1));

    TSoftwareUpdater updater;
    Configure(updater, server, key, program.path());
    // A set component makes the load also fetch components.xml, whose list limits what is
    // collected.
    updater.SetComponent(L("full"));
    updater.SetWorkDir(work.path());
    const TLoadResult loaded = Load(updater);
    ASSERT_TRUE(loaded.Success) << loaded.Error.toStdString();
    EXPECT_EQ(loaded.Calls, 1);
    EXPECT_TRUE(updater.IsNewVersionAvailable());
    EXPECT_EQ(updater.ComponentFiles().size(), 2);
    updater.GetFilesNeedForUpdate();
    ASSERT_EQ(updater.FilesCount(), 2);

    for (int i = 0; i < updater.FilesCount(); ++i) {
        TUpdateFile& file = *updater.Files(i);
        file.SetDownloadingDirectory(downloads.path());
        int events = 0;
        bool success = false;
        bool compared = false;
        QString target;
        // The event passes success, whether the content matched the expected digest, the saved
        // file's path and an error text.
        file.OnFileDownloadEvent = [&](bool ASuccess, bool ACompared, const QString& AFileName, const QString&) {
            ++events;
            success = ASuccess;
            compared = ACompared;
            target = AFileName;
        };
        file.DownloadFile();
        ASSERT_TRUE(QTest::qWaitFor([&events] { return events > 0; }, 10000)) << file.Name().toStdString();
        EXPECT_TRUE(success && compared) << file.ErrorString().toStdString();
        // A download is saved in the downloading folder under the file's path,
        // DICTIONARIES/en/en_US.dic for the dictionary.
        EXPECT_EQ(target, downloads.path() + L("/") + file.Path());
        EXPECT_TRUE(file.CopyFileToProgramDir()) << file.ErrorString().toStdString();
    }
    const QString dictionaryPath = folders.DataDir() + L("/ZEL Rida Zizerediz/DICTIONARIES/en/en_US.dic");
    EXPECT_EQ(ReadFile(program.filePath(L("readme.txt"))), readme);
    EXPECT_EQ(ReadFile(dictionaryPath), dictionary);
    // The dictionary goes only to the data folder, and nothing is created under DICTIONARIES in
    // the program folder.
    EXPECT_FALSE(QFileInfo::exists(program.filePath(L("DICTIONARIES"))));

    updater.SaveUpdateLog();
    // The log names the program file relative to the program folder and the dictionary by its
    // absolute data path, one CRLF-ended line each.
    EXPECT_EQ(ReadFile(work.filePath(L("update.log"))),
              (L("updated: readme.txt\r\nnew: ") + dictionaryPath + L("\r\n")).toUtf8());
    EXPECT_TRUE(server.Requests().contains(L("/update/components.xml")));
    EXPECT_TRUE(server.Requests().contains(L("/update/files/DICTIONARIES/en/en_US.hef")));
    EXPECT_TRUE(server.Requests().contains(L("/update/update.xml.sig")));
}

TEST(UpdateRound, FailuresOfTheDescriptionAreErrors) {
    TEnglishTexts texts;
    TTestSigningKey key;
    TTestSigningKey stranger;
    QTemporaryDir program;
    const QByteArray good = Description(kProduct, L("3.0.0"), QString());
    // Past the limits by one byte: a description of 1 MB, a signature of 64 KB.
    QByteArray huge = good;
    // Spaces pad the valid description to one byte past 1 MB, so only its size can make it fail.
    huge.append(QByteArray(1024 * 1024 + 1 - good.size(), ' '));
    enum class TSetup { Missing, NoSignature, ForeignSignature, Unparsable, PlainHttp, Redirect, HugeDescription,
                        HugeSignature };
    const struct {
        const char* Name;
        TSetup Setup;
        QString ErrorStart;
    } cases[] = {
        {"description missing", TSetup::Missing,
         L("The update information could not be downloaded. The server refused the request (HTTP/1.1 404 Not "
           "Found). Check the address or try again later.")},
        {"signature missing", TSetup::NoSignature,
         L("The signature of the update information could not be downloaded. The server refused the request "
           "(HTTP/1.1 404 Not Found).")},
        {"signed by another key", TSetup::ForeignSignature,
         L("The update description is not signed by the maker of the program")},
        {"not XML", TSetup::Unparsable, L("The update description could not be read.")},
        {"plain http", TSetup::PlainHttp,
         L("The update information could not be downloaded. Only secure (https) addresses may be used here.")},
        {"redirected", TSetup::Redirect,
         L("The update information could not be downloaded. The server sent the request on to another address "
           "(HTTP/1.1 302 Found), which is not followed.")},
        {"description past 1 MB", TSetup::HugeDescription,
         L("The update information could not be downloaded. The server sent more data than expected")},
        {"signature past 64 KB", TSetup::HugeSignature,
         L("The signature of the update information could not be downloaded. The server sent more data than "
           "expected")},
    };
    for (const auto& c : cases) {
        TTestHttpServer server;
        TSoftwareUpdater updater;
        Configure(updater, server, key, program.path());
        // Each case gets a fresh server and updater: nothing published, a description without a
        // signature, a signature from another key, a signed but broken document, plain HTTP
        // refused, a redirected description, and a description or signature one byte past its
        // limit.
        switch (c.Setup) {
            case TSetup::Missing:
                break;
            case TSetup::NoSignature:
                server.PutFile(L("update/update.xml"), good);
                break;
            case TSetup::ForeignSignature:
                PublishDescription(server, stranger, good);
                break;
            case TSetup::Unparsable:
                PublishDescription(server, key, "<update productname=");
                break;
            case TSetup::PlainHttp:
                PublishDescription(server, key, good);
                updater.SetAllowPlainHTTP(false);
                break;
            case TSetup::Redirect:
                PublishDescription(server, key, good);
                server.SetRule(L("update/update.xml"), TTestHttpServer::TRule::Redirect);
                break;
            case TSetup::HugeDescription:
                PublishDescription(server, key, huge);
                break;
            case TSetup::HugeSignature:
                PublishDescription(server, key, good);
                server.PutFile(L("update/update.xml.sig"), QByteArray(64 * 1024 + 1, 'A'));
                break;
        }
        const TLoadResult result = Load(updater);
        EXPECT_EQ(result.Calls, 1) << c.Name;
        EXPECT_FALSE(result.Success) << c.Name;
        EXPECT_TRUE(result.Error.startsWith(c.ErrorStart)) << c.Name << ": " << result.Error.toStdString();
        // After any failure the updater holds no update section, so a failed load leaves no
        // description behind.
        EXPECT_EQ(updater.UpdateInfoXML().UpdateSection(), nullptr) << c.Name;
        if (c.Setup == TSetup::PlainHttp) {
            // With plain HTTP refused, the address is rejected before any connection, so the
            // server sees no request at all.
            EXPECT_TRUE(server.Requests().isEmpty());
        }
    }
}

TEST(UpdateRound, ComponentListThatFailsCountsAsEmpty) {
    TEnglishTexts texts;
    TTestSigningKey key;
    QTemporaryDir program;
    const QString files = FileEntry(L("readme.txt"), L("readme.hef"), "readme");
    const struct {
        const char* Name;
        QByteArray List;  // empty: not on the server
        TTestHttpServer::TRule Rule;
    } cases[] = {
        {"missing", QByteArray(), TTestHttpServer::TRule::NotFound},
        {"redirected", "<components/>", TTestHttpServer::TRule::Redirect},
        {"not XML", "<components><component name=", TTestHttpServer::TRule::Serve},
    };
    for (const auto& c : cases) {
        TTestHttpServer server;
        // Each case publishes a valid signed description and breaks only the component list:
        // absent, redirected or not XML.
        PublishDescription(server, key, Description(kProduct, L("3.0.0"), files));
        if (!c.List.isEmpty())
            server.PutFile(L("update/components.xml"), c.List);
        server.SetRule(L("update/components.xml"), c.Rule);
        TSoftwareUpdater updater;
        Configure(updater, server, key, program.path());
        updater.SetComponent(L("full"));
        const TLoadResult result = Load(updater);
        // The load still succeeds and the new version is still seen, but the component list is
        // empty, and with a component set nothing is collected rather than every file.
        EXPECT_TRUE(result.Success) << c.Name << ": " << result.Error.toStdString();
        EXPECT_TRUE(updater.IsNewVersionAvailable()) << c.Name;
        EXPECT_TRUE(updater.ComponentFiles().isEmpty()) << c.Name;
        updater.GetFilesNeedForUpdate();
        EXPECT_EQ(updater.FilesCount(), 0) << c.Name;
        // The list was requested in every case, so the empty result comes from the failure and not
        // from a skipped fetch.
        EXPECT_TRUE(server.Requests().contains(L("/update/components.xml"))) << c.Name;
    }
}

TEST(UpdateRound, BrokenContainersFailAndMismatchesAreNotCompared) {
    TEnglishTexts texts;
    TFreshFolders folders;
    TTestHttpServer server;
    QTemporaryDir program;
    // 8 bytes repeated 200 times make 1600 bytes, the size written into the entry below.
    const QByteArray content = QByteArray("payload ").repeated(200);
    const QByteArray container = MakeUpdateContainer(L("file.bin"), content);
    QByteArray badMagic = container;
    // One byte near the start of the container is overwritten, so the container no longer reads as
    // valid.
    badMagic[6] = 'Z';
    // A container holding other content of the same 1600 bytes unpacks, so that download succeeds
    // but counts as not compared, since its digest differs from the entry's md5. The other cases
    // fail on a damaged or cut container, a 404, a redirect or an oversized body.
    const struct {
        const char* Name;
        QByteArray Served;
        TTestHttpServer::TRule Rule;
        bool Success;
        QString ErrorStart;
    } cases[] = {
        {"magic", badMagic, TTestHttpServer::TRule::Serve, false, L("The downloaded file \"file.bin\" is damaged.")},
        {"truncated", container.left(container.size() - 20), TTestHttpServer::TRule::Serve, false,
         L("The downloaded file \"file.bin\" is damaged.")},
        {"other content", MakeUpdateContainer(L("file.bin"), QByteArray("payload!").repeated(200)),
         TTestHttpServer::TRule::Serve, true, QString()},
        {"cut transfer", container, TTestHttpServer::TRule::Cut, false,
         L("The connection was closed before the whole file was received. Try again later.")},
        {"not on the server", QByteArray(), TTestHttpServer::TRule::NotFound, false,
         L("The server refused the request (HTTP/1.1 404 Not Found).")},
        {"redirected", container, TTestHttpServer::TRule::Redirect, false,
         L("The server sent the request on to another address (HTTP/1.1 302 Found)")},
        // Far more than the signed size of 1600 bytes could ever need.
        {"past its signed size", QByteArray(1024 * 1024, 'x'), TTestHttpServer::TRule::Serve, false,
         L("The server sent more data than expected")},
    };
    for (const auto& c : cases) {
        server.PutFile(L("update/files/file.hef"), c.Served);
        server.SetRule(L("update/files/file.hef"), c.Rule);
        TXmlNode files;
        files.Name = L("folder");
        files.Attributes = {{L("name"), L("files")}};
        auto entry = std::make_unique<TXmlNode>();
        entry->Name = L("file");
        // size and md5 give the expected length and digest; the oversized case shows that the size
        // also caps how much a download accepts.
        entry->Attributes = {{L("name"), L("file.bin")},
                             {L("arch_name"), L("file.hef")},
                             {L("size"), QString::number(content.size())},
                             {L("md5"), MD5Hex(content)}};
        entry->Parent = &files;
        // The base URL plus the files folder and the arch_name gives update/files/file.hef, where
        // the server holds this case's data.
        TUpdateFile file(*entry, server.Url(L("update/")), kProduct, nullptr);
        file.SetAllowPlainHTTP(true);
        file.SetDownloadingDirectory(program.path());
        int events = 0;
        // success and compared start true, so the expected false values can only come from the
        // event itself.
        bool success = true;
        bool compared = true;
        QString error;
        file.OnFileDownloadEvent = [&](bool ASuccess, bool ACompared, const QString&, const QString& AError) {
            ++events;
            success = ASuccess;
            compared = ACompared;
            error = AError;
        };
        file.DownloadFile();
        ASSERT_TRUE(QTest::qWaitFor([&events] { return events > 0; }, 10000)) << c.Name;
        EXPECT_EQ(success, c.Success) << c.Name;
        // compared is false in every case: either the download failed, or its content did not
        // match the entry's digest.
        EXPECT_FALSE(compared) << c.Name;
        EXPECT_TRUE(error.startsWith(c.ErrorStart)) << c.Name << ": " << error.toStdString();
    }
}
