// The player's own update checks against a local server: the one its main
// window starts when the schedule says one is due, and the one of the Help
// menu.

#include "PlayerShellTestSupport.h"

#include "player/AutomaticUpdate.h"
#include "services/CheckForUpdateFormUnit.h"
#include "services/UpdateChecker.h"
#include "session/UpdateSchedule.h"
#include "support/TestHttpServer.h"
#include "support/services/UpdateDescriptions.h"
#include "support/services/UpdateSigning.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

namespace zel::player::test {
namespace {

using zel::test::Description;
using zel::test::PublishDescription;
using zel::test::TTestHttpServer;
using zel::test::TTestSigningKey;

class PlayerUpdateCheck : public TPlayerShellTest {
protected:
    // A main window whose checks ask the test server, verified with the
    // test key, the download page caught.
    std::unique_ptr<TZELManagerMainForm> Window() {
        auto window = MakeWindow();
        window->Hooks().CheckForUpdatesAtStart = true;
        window->Hooks().PrepareUpdateCheck = [this](TPlayerUpdateCheck& ACheck) {
            ACheck.SetUpdateInfoURL(FServer.Url(QStringLiteral("update/update.xml")));
            ACheck.SetPublicKey(FKey.PublicKeyPem());
            ACheck.SetAllowPlainHTTP(true);
            ACheck.OpenDownloadPage = [this](const QString& AUrl) { FOpened << AUrl; };
        };
        return window;
    }
    void Publish(const QString& AVersion) {
        PublishDescription(FServer, FKey, Description(QStringLiteral("ZEL Rida Zizerediz"), AVersion, QString()));
    }
    // Once the check's dialog shows APage, clicks AButton on it.
    void WhenDialogShows(const char* APage, const char* AButton) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, APage, AButton] {
            auto* form = qobject_cast<TCheckForUpdateForm*>(QApplication::activeModalWidget());
            if (!form || !form->ActivePage() || form->ActivePage()->objectName() != QLatin1String(APage))
                return;
            timer->stop();
            timer->deleteLater();
            FPagesSeen << QLatin1String(APage);
            if (auto* button = form->findChild<QPushButton*>(QLatin1String(AButton)))
                button->click();
        });
        timer->start();
    }
    static bool Settle(const std::function<bool()>& ADone, int AMilliseconds = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!ADone() && timer.elapsed() < AMilliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return ADone();
    }

    TTestHttpServer FServer;
    TTestSigningKey FKey;
    QStringList FOpened;
    QStringList FPagesSeen;
};

// At start-up a due check that finds a newer version offers it, and Update
// Now opens the download page; the check is recorded, so the next start of
// the week asks nothing.
TEST_F(PlayerUpdateCheck, AtStartADueCheckOffersANewerVersionOnce) {
    Publish(QStringLiteral("99.0.0"));
    WhenDialogShows("AskForUpdateTabSheet", "UpdateNowButton");
    {
        auto window = Window();
        ShowAndSettle(*window);
        EXPECT_TRUE(Settle([&] { return !FOpened.isEmpty(); }));
    }
    EXPECT_EQ(FOpened, QStringList{DownloadPage});
    EXPECT_EQ(FServer.Requests().count(QStringLiteral("/update/update.xml")), 1);
    TUpdateSchedule schedule(FServices->Database());
    EXPECT_FALSE(schedule.IsDue(QDateTime::currentDateTime()));

    FPagesSeen.clear();
    auto again = Window();
    ShowAndSettle(*again);
    Settle([] { return false; }, 300);
    EXPECT_EQ(FServer.Requests().count(QStringLiteral("/update/update.xml")), 1) << "not due again this week";
    EXPECT_TRUE(FPagesSeen.isEmpty());
}

// A due check that finds nothing newer, or no server, shows nothing at
// start-up.
TEST_F(PlayerUpdateCheck, AtStartACurrentVersionOrNoAnswerShowsNothing) {
    for (const bool served : {true, false}) {
        SCOPED_TRACE(served ? "current version" : "no answer");
        if (served)
            Publish(ProgramVersionText());
        else
            FServer.SetRule(QStringLiteral("update/update.xml"), TTestHttpServer::TRule::NotFound);
        TUpdateSchedule(FServices->Database()).SetMode(TCheckingUpdateMode::evRun);
        const qsizetype asked = FServer.Requests().size();
        auto window = Window();
        ShowAndSettle(*window);
        EXPECT_TRUE(Settle([&] { return FServer.Requests().size() > asked; }));
        Settle([] { return false; }, 300);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(FOpened.isEmpty());
    }
}

// From the Help menu: the dialog searches, then says there is nothing
// newer, or offers the newer version.
TEST_F(PlayerUpdateCheck, TheHelpMenuCheckSaysWhatItFound) {
    TUpdateSchedule(FServices->Database()).SetMode(TCheckingUpdateMode::evDisable);
    auto window = Window();
    ShowAndSettle(*window);
    QAction* check = window->findChild<QAction*>(QStringLiteral("mnuCheckForUpdate"));
    ASSERT_NE(check, nullptr);

    Publish(ProgramVersionText());
    WhenDialogShows("NoUpdatesAvaibleTabSheet", "NoUpdatesAvaibleCloseButton");
    check->trigger();
    EXPECT_EQ(FPagesSeen, QStringList{QStringLiteral("NoUpdatesAvaibleTabSheet")});
    EXPECT_TRUE(FOpened.isEmpty());

    Publish(QStringLiteral("99.0.0"));
    WhenDialogShows("AskForUpdateTabSheet", "UpdateNowButton");
    check->trigger();
    EXPECT_EQ(FPagesSeen.last(), QStringLiteral("AskForUpdateTabSheet"));
    EXPECT_EQ(FOpened, QStringList{DownloadPage});
}

}  // namespace
}  // namespace zel::player::test
