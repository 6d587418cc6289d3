#include "player/MainFormUnit.h"
#include "player/PlayerProgram.h"
#include "player/OnlyOnceInstance.h"
#include "platform/widgets/DragSelectionServer.h"
#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/FirstPaintProbe.h"
#include "services/ProgramImage.h"
#include "services/ProgramLocalizationStores.h"
#include "services/base/MessageBoxes.h"
#include "services/base/LocalizationStore.h"
#include "services/base/ProgramGlobals.h"
#include "services/StartupHeap.h"
#include "services/WindowBackingStore.h"
#include "services/ZELRoutine.h"
#include "views/casestudy/CaseStudyFormUnit.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/ZELFontManager.h"
#include "views/print/AnswerPictures.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    // What building and painting the main window takes from the heap, its
    // backing store included: set up before the heap grows.
    zel::ReserveStartupHeap(768 * 1024, std::size_t(4) * zel::player::kMainFormStartWidth * zel::player::kMainFormStartHeight);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZEL Player"));
    const QStringList parameters = QApplication::arguments().mid(1);
    // One player per user and data folder: a later start hands its
    // parameters to the running one and ends before any window exists.
    const QStringList handOver = zel::player::HandOverParameters(parameters, QDir::currentPath());
    if (zel::player::PassParametersToRunningInstance(handOver))
        return 0;
    // The program's own code and constants mapped at once, not fault by fault.
    zel::PrefaultProgramImage();
    zel::player::TSingleInstanceReceiver receiver;
    const bool listening = receiver.Listen();
    // The player's own fonts before its first window; they stay registered
    // until the player ends.
    zel::TZELFontManager fonts;
    // Every message of the player shows in its own skinned box, the start-up
    // failures too.
    zel::InstallPlayerMessageBoxes();
    // A player runs on this data folder but did not answer (it may have
    // just started): asked once more, then this start says so and ends
    // rather than run a second player on the same database.
    if (!listening && receiver.AnotherPlayerRuns()) {
        if (zel::player::PassParametersToRunningInstance(handOver))
            return 0;
        zel::SetProgramKind(zel::TProgramKind::pkPlayer);
        zel::TManagerLocalizationStore texts(nullptr);
        zel::SetGlobalLocalizationStore(&texts);
        const QString message = texts.GetString(QStringLiteral("PLAYER_NOT_ANSWERING"));
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        zel::ShowError(nullptr, message);
        zel::SetGlobalLocalizationStore(nullptr);
        return 1;
    }
    // A question's case study opens in the player's own window.
    zel::player::InstallCaseStudyWindow();
    // What a drag carries reaches another program whatever its size.
    zel::InstallDragSelectionServer();
    // Printed picture, drop-and-connect and tree questions show still
    // pictures of their answer areas.
    zel::InstallAnswerPictures();
    return zel::RunProgramMain(zel::TProgramKind::pkPlayer, [&](zel::TApplicationServices& AServices) {
        zel::player::TPlayerWindowHooks hooks;
        hooks.Restart = [] { zel::RunLauncher(QApplication::applicationFilePath()); };
        hooks.CheckForUpdatesAtStart = true;
        zel::player::TPlayerProgram program(AServices.Database(), parameters, hooks);
        zel::player::TZELManagerMainForm& window = program.MainForm();
        QObject::connect(&receiver, &zel::player::TSingleInstanceReceiver::OnParametersReceived, &window,
                         &zel::player::TZELManagerMainForm::ParametersReceived);
        zel::MainFormPixelsPerInch = window.logicalDpiX();
        window.Localize();
        zel::QuitAfterFirstPaintWhenAsked(&window);
        window.show();
        zel::PrepareFirstPaintBackingStore(&window);
        return app.exec();
    });
}
