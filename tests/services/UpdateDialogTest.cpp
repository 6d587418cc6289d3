/*
 * Drives the update dialog through its pages against a local test HTTP server, then checks the
 * program settings, the Help menu command and the message shown after a restart. Each dialog test
 * builds a TCheckerRig and queues TModalScript steps, each a condition and an action. It starts
 * the script before calling CheckForUpdate, because that call blocks in the modal dialog and only
 * the script can act there. A Stall rule holds a request open so a page can be read mid-transfer,
 * and ReleaseStalled lets it finish. After the call, Finished shows whether every step ran, and
 * FailedStep names the one whose condition never came true.
 */
#include "support/TestHttpServer.h"
#include "support/ZelTest.h"
#include "support/services/HEFEncoder.h"

#include "ServicesTestSupport.h"
#include "UpdateTestSupport.h"
#include "platform/Registry.h"
#include "services/CheckForUpdateFormUnit.h"
#include "services/base/LocalizationStore.h"
#include "services/RegistryManager.h"
#include "services/UpdateChecker.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace zel;
using namespace zel::test;

namespace {

using zel::test::L;

// The rig publishes its description under this name. ProgramSettings shows that
// ConfigureUpdateChecker gives the checker the same name, so the description is for the configured
// product.
const QString kDialogProduct = QStringLiteral("ZEL Rida Zizerediz");

// Writes its arguments, one a line, beside itself.
const QByteArray kUpdater = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n";

// A checker against the test server, with everything a test does not set
// as the programs set it.
class TCheckerRig {
public:
    // AVersion is the version the description offers, and ConfigureUpdateChecker sets 2.9.3 as the
    // installed one. The description always lists the readme, and it lists the updater, described
    // by kUpdater, unless AWithUpdater is false. AServed is what the server actually hands out as
    // updater.hef, so a different AServed gives a download that does not match its description.
    explicit TCheckerRig(const QString& AVersion, bool AWithUpdater = true, const QByteArray& AServed = kUpdater) {
        QString files = FileEntry(L("readme.txt"), L("readme.hef"), "readme");
        if (AWithUpdater)
            files += FileEntry(L("updater"), L("updater.hef"), kUpdater, L("updater"));
        // The description is published with Key, and the checker below gets Key's public key, so
        // the two belong together.
        PublishDescription(Server, Key, Description(kDialogProduct, AVersion, files));
        Server.PutFile(L("update/files/updater.hef"), MakeUpdateContainer(L("updater"), AServed));
        ConfigureUpdateChecker(Checker);
        Checker.SetUpdateInfoURL(Server.Url(L("update/update.xml")));
        Checker.SetPublicKey(Key.PublicKeyPem());
        // The test server speaks plain http, which the checker must be told to accept.
        Checker.SetAllowPlainHTTP(true);
        Checker.SetProgramName(L("zel designer"));
        // The folder name holds a blank, which the updater arguments must carry as %20.
        Checker.SetProgramFolder(Program.filePath(L("program folder")));
    }

    // Null until the checker has made its dialog, which is why On tests it first.
    TCheckForUpdateForm* Form() const { return Checker.CheckForUpdateForm(); }
    // True only while the dialog is shown with the named page active. The script conditions poll
    // this.
    bool On(const char* APage) const {
        return Form() && Form()->isVisible() && Form()->ActivePage()->objectName() == QLatin1String(APage);
    }
    // Where a downloaded updater is written: the product's folder under the rig's data directory.
    QString UpdaterFile() const { return Folders.DataDir() + L("/ZEL Rida Zizerediz/updater"); }

    // Members are built in this order and destroyed in reverse, so the checker goes first, before
    // the server, key, folders and texts it uses.
    TEnglishTexts Texts;
    TFreshFolders Folders;
    TTestHttpServer Server;
    TTestSigningKey Key;
    QTemporaryDir Program;
    TUpdateChecker Checker;
};

// A click on a hidden button would do nothing and leave the script stuck with no hint. So the
// button must be visible, and its object name goes into the failure. The ASSERT returns from Click
// at once.
void Click(QPushButton* AButton) {
    ASSERT_TRUE(AButton->isVisible()) << AButton->objectName().toStdString();
    QTest::mouseClick(AButton, Qt::LeftButton);
}

}  // namespace

// The description offers 2.9.3, the installed version, so the no-update page follows the checking
// page.
TEST(UpdateDialog, CheckingThenNoUpdate) {
    TCheckerRig rig(L("2.9.3"));
    // Holding the description request keeps the checking page up while it is read.
    rig.Server.SetRule(L("update/update.xml"), TTestHttpServer::TRule::Stall);
    TModalScript script;
    script
        // Released only once the request is held, or it would stall later.
        .Then([&] { return rig.On("CheckForUpdateTabSheet") && !rig.Server.Requests().isEmpty(); },
              [&] {
                  EXPECT_EQ(rig.Form()->windowTitle(), L("Software Updater"));
                  EXPECT_EQ(rig.Form()->StatusLabel->text(), L("Looking for newer versions of ZEL Rida Zizerediz..."));
                  EXPECT_NE(rig.Form()->HTTPDownloaderLink(), nullptr);
                  rig.Server.ReleaseStalled();
              })
        .Then([&] { return rig.On("NoUpdatesAvaibleTabSheet"); },
              [&] {
                  EXPECT_EQ(rig.Form()->NoUpdateLabel->text(),
                            L("You have the most recent version of ZEL Rida Zizerediz."));
                  EXPECT_EQ(rig.Form()->NoUpdatesAvaibleCloseButton->text(), L("Close"));
                  Click(rig.Form()->NoUpdatesAvaibleCloseButton);
              });
    script.Start();
    // Returns once the close button ends the dialog. It is false because nothing was updated.
    EXPECT_FALSE(rig.Checker.CheckForUpdate());
    EXPECT_TRUE(script.Finished()) << "stuck at step " << script.FailedStep();
}

// 2.10.0 counts as newer than 2.9.3, so versions are compared part by part as numbers: 10 is above
// 9, though "2.10" sorts before "2.9" as text.
TEST(UpdateDialog, AskDownloadAndStartTheUpdater) {
    TCheckerRig rig(L("2.10.0"));
    rig.Server.SetRule(L("update/files/updater.hef"), TTestHttpServer::TRule::Stall);
    // Built from the same content the rig serves, so this is the length of the transfer.
    const qint64 containerSize = MakeUpdateContainer(L("updater"), kUpdater).size();
    TModalScript script;
    script
        .Then([&] { return rig.On("AskForUpdateTabSheet"); },
              [&] {
                  EXPECT_EQ(rig.Form()->NewVersionLabel->text(), L("A new version of the ZEL Rida Zizerediz is available."));
                  EXPECT_EQ(rig.Form()->YourVersionLabel->text(), L("Your version: 2.9.3"));
                  // The label shows 2.10, not the 2.10.0 of the description.
                  EXPECT_EQ(rig.Form()->LatestVersionLabel->text(), L("Latest version: 2.10"));
                  EXPECT_EQ(rig.Form()->UpdateNowLabel->text(), L("Do you want to update now?"));
                  EXPECT_TRUE(rig.Form()->UpdateNowButton->isDefault());
                  Click(rig.Form()->UpdateNowButton);
              })
        .Then([&] { return rig.On("DownloadUpdaterTabSheet") && rig.Form()->ProgressBar->value() == containerSize / 2; },
              [&] {
                  EXPECT_EQ(rig.Form()->DownloadingProgressLabel->text(), L("Downloading updater program..."));
                  // The bar measures the transfer, so it can reach its end.
                  EXPECT_EQ(rig.Form()->ProgressBar->maximum(), containerSize);
                  EXPECT_EQ(rig.Form()->ProgressBar->value(), containerSize / 2);
                  rig.Server.ReleaseStalled();
              });
    script.Start();
    // True because the updater was downloaded and accepted.
    EXPECT_TRUE(rig.Checker.CheckForUpdate());
    EXPECT_TRUE(script.Finished()) << "stuck at step " << script.FailedStep();
    EXPECT_EQ(rig.Checker.UpdaterPath(), rig.UpdaterFile());
    QFile updater(rig.UpdaterFile());
    ASSERT_TRUE(updater.open(QIODevice::ReadOnly));
    EXPECT_EQ(updater.readAll(), kUpdater);

    // Started by its full path; the program folder's blanks travel as %20.
    const QStringList expected{rig.Program.path() + L("/program%20folder/"), L("ZEL%20Rida%20Zizerediz"), L("1030"),
                               rig.Server.Url(L("update/update.xml")), L("zel%20designer")};
    EXPECT_EQ(rig.Checker.UpdaterArguments(), expected);
    // The script runs as its own process and writes arguments.txt later, so the wait below allows
    // up to ten seconds.
    ASSERT_TRUE(rig.Checker.RunUpdateProgram());
    const QString written = QFileInfo(rig.UpdaterFile()).absolutePath() + L("/arguments.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(written).size() > 0; }, 10000));
    QFile arguments(written);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline.
    EXPECT_EQ(QString::fromUtf8(arguments.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);

    // A file changed after the check is not started.
    QFile tampered(rig.UpdaterFile());
    // Overwriting gives the file other content than was checked, so RunUpdateProgram must refuse
    // to start it.
    ASSERT_TRUE(tampered.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tampered.write("#!/bin/sh\necho other\n");
    tampered.close();
    EXPECT_FALSE(rig.Checker.RunUpdateProgram());
}

TEST(UpdateDialog, ErrorPages) {
    // The page says what failed and what to do, in the user's words.
    const struct {
        const char* Name;
        bool Unreachable;
        TTestHttpServer::TRule Rule;
        QString Text;
    } failures[] = {
        {"description not there", false, TTestHttpServer::TRule::NotFound,
         L("The update information could not be downloaded. The server refused the request "
           "(HTTP/1.1 404 Not Found). Check the address or try again later.")},
        {"server unreachable", true, TTestHttpServer::TRule::Serve,
         L("The update information could not be downloaded. The server could not be reached. "
           "Check the network or the proxy settings. (")},
    };
    // Each failure gets its own rig, server and script.
    for (const auto& f : failures) {
        TCheckerRig rig(L("3.0"));
        rig.Server.SetRule(L("update/update.xml"), f.Rule);
        // Listening on port 0 gets a free port, and closing it leaves nothing listening there. A
        // connection to that port is refused, and the request never reaches the test server.
        if (f.Unreachable) {
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            const quint16 port = closed.serverPort();
            closed.close();
            rig.Checker.SetUpdateInfoURL(QStringLiteral("http://127.0.0.1:%1/update/update.xml").arg(port));
        }
        TModalScript script;
        script.Then([&] { return rig.On("ErrorMsgTabSheet"); },
                    [&] {
                        // Only the start is compared, because the unreachable text goes on after
                        // "(" with a detail from the network layer.
                        EXPECT_TRUE(rig.Form()->ErrorMsgLabel->text().startsWith(f.Text))
                            << f.Name << ": " << rig.Form()->ErrorMsgLabel->text().toStdString();
                        Click(rig.Form()->CloseButton);
                    });
        script.Start();
        EXPECT_FALSE(rig.Checker.CheckForUpdate());
        EXPECT_TRUE(script.Finished()) << f.Name << " stuck at step " << script.FailedStep();
    }
    {
        // A newer version, but no updater on offer.
        TCheckerRig rig(L("3.0"), false);
        TModalScript script;
        script.Then([&] { return rig.On("AskForUpdateTabSheet"); }, [&] { Click(rig.Form()->UpdateNowButton); })
            .Then([&] { return rig.On("ErrorMsgTabSheet"); },
                  [&] {
                      EXPECT_EQ(rig.Form()->ErrorMsgLabel->text(),
                                L("Unable to start update. Files not found on server."));
                      Click(rig.Form()->CloseButton);
                  });
        script.Start();
        EXPECT_FALSE(rig.Checker.CheckForUpdate());
        EXPECT_TRUE(script.Finished()) << "stuck at step " << script.FailedStep();
    }
}

TEST(UpdateDialog, MismatchOffersRetry) {
    // The served updater differs from the kUpdater the description lists, so the first download
    // fails its check.
    TCheckerRig rig(L("3.0"), true, "#!/bin/sh\necho not the described file\n");
    TModalScript script;
    script.Then([&] { return rig.On("AskForUpdateTabSheet"); }, [&] { Click(rig.Form()->UpdateNowButton); })
        .Then([&] { return rig.On("ErrorDownloadingUpdaterTabSheet"); },
              [&] {
                  EXPECT_EQ(rig.Form()->ErrorDownloadingMsgLabel->text(),
                            L("Error while downloading \"updater\" file... try download it again?"));
                  EXPECT_EQ(rig.Form()->OKDownloadButton->text(), L("&Retry"));
                  // The server is mended before the second try.
                  rig.Server.PutFile(L("update/files/updater.hef"), MakeUpdateContainer(L("updater"), kUpdater));
                  Click(rig.Form()->OKDownloadButton);
              });
    script.Start();
    EXPECT_TRUE(rig.Checker.CheckForUpdate());
    EXPECT_TRUE(script.Finished()) << "stuck at step " << script.FailedStep();
    // The failed fetch and the retry, one each.
    EXPECT_EQ(rig.Server.Requests().count(L("/update/files/updater.hef")), 2);
}

// An updater whose content already matches the description is found in place and used without a
// download.
TEST(UpdateDialog, ReadyUpdaterNeedsNoDownload) {
    TCheckerRig rig(L("3.0"));
    // The fresh data directory has no product folder yet.
    QDir().mkpath(QFileInfo(rig.UpdaterFile()).absolutePath());
    QFile present(rig.UpdaterFile());
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.write(kUpdater);
    present.close();
    bool downloadPageSeen = false;
    TModalScript script;
    script.Then([&] { return rig.On("AskForUpdateTabSheet"); }, [&] { Click(rig.Form()->UpdateNowButton); })
        .Then([&] {
            downloadPageSeen = downloadPageSeen || rig.On("DownloadUpdaterTabSheet");
            return false;
        }, [] {});
    script.Start(2000);
    EXPECT_TRUE(rig.Checker.CheckForUpdate());
    EXPECT_FALSE(downloadPageSeen);
    EXPECT_EQ(rig.Checker.UpdaterPath(), rig.UpdaterFile());
    EXPECT_FALSE(rig.Server.Requests().contains(L("/update/files/updater.hef")));
}

TEST(UpdateDialog, CancellingStopsTheDownloads) {
    {
        TCheckerRig rig(L("3.0"));
        rig.Server.SetRule(L("update/update.xml"), TTestHttpServer::TRule::Stall);
        TModalScript script;
        script.Then([&] { return rig.On("CheckForUpdateTabSheet") && !rig.Server.Requests().isEmpty(); },
                    [&] {
                        // Taken before the click, so this downloader is the one checked
                        // afterwards.
                        THTTPDownloader* downloader = rig.Form()->HTTPDownloaderLink();
                        Click(rig.Form()->CancelButton);
                        EXPECT_EQ(rig.Form()->StatusLabel->text(), L("Canceling..."));
                        EXPECT_TRUE(downloader->Cancel());
                    });
        script.Start();
        EXPECT_FALSE(rig.Checker.CheckForUpdate());
        EXPECT_TRUE(script.Finished()) << "stuck at step " << script.FailedStep();
    }
    {
        // The window's close button on the download page cancels too.
        TCheckerRig rig(L("3.0"));
        rig.Server.SetRule(L("update/files/updater.hef"), TTestHttpServer::TRule::Stall);
        TModalScript script;
        script.Then([&] { return rig.On("AskForUpdateTabSheet"); }, [&] { Click(rig.Form()->UpdateNowButton); })
            .Then([&] { return rig.On("DownloadUpdaterTabSheet") && rig.Form()->ProgressBar->value() > 0; },
                  [&] {
                      // Closing the window while the updater downloads cancels the download and
                      // shows the canceling text.
                      rig.Form()->close();
                      EXPECT_EQ(rig.Form()->DownloadingProgressLabel->text(), L("Canceling Download..."));
                      EXPECT_TRUE(rig.Checker.UpdaterProgram()->Downloader()->Cancel());
                  });
        script.Start();
        EXPECT_FALSE(rig.Checker.CheckForUpdate());
        EXPECT_TRUE(script.Finished()) << "stuck at step " << script.FailedStep();
        // The held response is let go only after the cancel. The short wait gives a late body time
        // to land, and no updater file may come of it.
        rig.Server.ReleaseStalled();
        QTest::qWait(100);
        EXPECT_FALSE(QFileInfo::exists(rig.UpdaterFile()));
    }
}

// With no registry values, the built-in address and normal mode apply. Written values then take
// over.
TEST(UpdateDialog, ProgramSettings) {
    TFreshFolders folders;
    EXPECT_EQ(UpdateInfoURLSetting(), L("https://www.zelridazizerediz.com/update/ridezedid/update.xml"));
    EXPECT_FALSE(TUpdateChecker::DebugUpdateMode());
    {
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(ProductRegistryKey(), true));
        registry.WriteString(L("update_info_url"), L("https://mirror.example/update/ridezedid/update.xml"));
        // An empty value is enough: the name's presence alone turns the debug mode on.
        registry.WriteString(L("debug_update"), QString());
    }
    EXPECT_EQ(UpdateInfoURLSetting(), L("https://mirror.example/update/ridezedid/update.xml"));
    EXPECT_TRUE(TUpdateChecker::DebugUpdateMode());
    TUpdateChecker checker;
    ConfigureUpdateChecker(checker);
    EXPECT_EQ(checker.ProductName(), kDialogProduct);
    EXPECT_EQ(checker.ProductBuild(), 1030);
    EXPECT_EQ(checker.ProductVersion(), L("2.9.3"));
    EXPECT_EQ(checker.UpdateInfoURL(), L("https://mirror.example/update/ridezedid/update.xml"));
    // The folder is the description address cut after its last slash.
    EXPECT_EQ(checker.URLToUpdateFolder(), L("https://mirror.example/update/ridezedid/"));
    // Configured checkers accept only https. The rig turns this on itself.
    EXPECT_FALSE(checker.AllowPlainHTTP());
}

// The stored address points at the plain-http test server. The checker made by the menu command
// refuses it before sending anything, so the server sees no request.
TEST(UpdateDialog, MenuCommandRefusesAPlainAddressSetting) {
    TEnglishTexts texts;
    TFreshFolders folders;
    TTestHttpServer server;
    {
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(ProductRegistryKey(), true));
        registry.WriteString(L("update_info_url"), server.Url(L("update/update.xml")));
    }
    QMainWindow mainForm;
    AddCheckForUpdateMenu(mainForm);
    GlobalLocalizationStore()->LocalizeForm(&mainForm);
    auto* command = mainForm.findChild<QAction*>(L("mnuCheckForUpdate"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), L("Check for &Update..."));
    EXPECT_EQ(mainForm.findChild<QMenu*>(L("mnuHelp"))->title(), L("&Help"));
    mainForm.show();
    TModalScript script;
    script.Then(
        [] {
            // No rig is used here, so the dialog is found as the active modal widget.
            auto* form = qobject_cast<TCheckForUpdateForm*>(QApplication::activeModalWidget());
            return form && form->ActivePage()->objectName() == QLatin1String("ErrorMsgTabSheet");
        },
        [] {
            auto* form = qobject_cast<TCheckForUpdateForm*>(QApplication::activeModalWidget());
            EXPECT_EQ(form->ErrorMsgLabel->text(), L("The update information could not be downloaded. "
                                                     "Only secure (https) addresses may be used here."));
            Click(form->CloseButton);
        });
    script.Start();
    command->trigger();
    EXPECT_TRUE(script.Finished()) << "stuck at step " << script.FailedStep();
    // Closing the error dialog leaves the main window open.
    EXPECT_TRUE(mainForm.isVisible());
    EXPECT_TRUE(server.Requests().isEmpty());
}

// The message appears only when the sole argument is update_success, matched with its letter case.
TEST(UpdateDialog, RestartAfterTheUpdateShowsTheVersion) {
    TEnglishTexts texts;
    const struct {
        const char* Name;
        QStringList Arguments;
        bool Shown;
    } cases[] = {
        {"restarted by the updater", {L("update_success")}, true},
        {"no arguments", {}, false},
        {"an exam file", {L("exam.zel")}, false},
        {"other letter case", {L("UPDATE_SUCCESS")}, false},
        {"argument after a file", {L("exam.zel"), L("update_success")}, false},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count below belongs to this case alone.
        AnsweredBoxes() = TAnsweredBoxes();
        EXPECT_EQ(ShowUpdateSuccessMessage(nullptr, c.Arguments), c.Shown) << c.Name;
        ASSERT_EQ(AnsweredBoxes().Requests.size(), c.Shown ? 1u : 0u) << c.Name;
        if (c.Shown) {
            // The version is the installed product version that ConfigureUpdateChecker sets.
            EXPECT_EQ(AnsweredBoxes().Requests[0].Text, L("The program has been successfully updated to version 2.9.3."));
            // Only the icon bits of the type are compared.
            EXPECT_EQ(AnsweredBoxes().Requests[0].Type & MB_ICONMASK, MB_ICONINFORMATION);
        }
    }
}
