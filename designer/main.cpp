#include "designer/DesignerPrintFeatures.h"
#include "designer/MainToolbarStyle.h"
#include "designer/MainFormUnit.h"
#include "import/ImportTempFolders.h"
#include "platform/widgets/DragSelectionServer.h"
#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/FirstPaintProbe.h"
#include "services/ProgramImage.h"
#include "services/StartupHeap.h"
#include "services/UpdateChecker.h"
#include "services/base/LocalizationStore.h"
#include "services/base/QtTranslations.h"
#include "services/ZELRoutine.h"
#include "views/print/AnswerPictures.h"

#include <QApplication>
#include <QStyleFactory>

#include <csignal>

namespace {

// The main window's size before a saved one replaces it.
constexpr int kStartWidth = 1024;
constexpr int kStartHeight = 720;

}  // namespace

int main(int argc, char** argv) {
    // The program's own code and constants mapped at once, not fault by fault.
    zel::PrefaultProgramImage();
    // What building and painting the main window takes from the heap, its
    // backing store included.
    zel::ReserveStartupHeap(1280 * 1024, std::size_t(4) * kStartWidth * kStartHeight);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZEL Designer"));
    // What a drag carries reaches another program whatever its size.
    zel::InstallDragSelectionServer();
    // The tool bars look as the platform's style draws them, without the
    // worker threads and image plugins that style would start for them.
    QApplication::setStyle(new zel::TMainToolbarStyle(QStyleFactory::create(QApplication::style()->name())));
    // Printed picture, drop-and-connect and tree questions show still
    // pictures of their answer areas.
    zel::InstallAnswerPictures();
    // Printing, preview, file properties, About and the Formatting bar join
    // the window as it is built.
    zel::RegisterDesignerPrintFeatures();
    return zel::RunProgramMain(zel::TProgramKind::pkDesigner, [&app](zel::TApplicationServices& AServices) {
        // What an import unpacks goes when the program is told to end, and
        // what a killed one left behind goes at the next start.
        zel::RemoveImportFoldersOnTerminate();
        zel::SweepStaleImportFolders();
        // A file that grows past the size the system allows fails its write,
        // which a save or print says, leaving its file as it was, rather than
        // ending the program with the temporary it was writing.
        std::signal(SIGXFSZ, SIG_IGN);
        // Qt's own dialogs speak the language the window does.
        const std::unique_ptr<QTranslator> qtTexts = zel::InstallQtTranslations();
        zel::TZELDesignerMainForm window(AServices.Database());
        window.resize(kStartWidth, kStartHeight);
        zel::MainFormPixelsPerInch = window.logicalDpiX();
        zel::AddCheckForUpdateMenu(window);
        zel::LoadDesignerWindowBounds(&window);
        zel::QuitAfterFirstPaintWhenAsked(&window);
        // The command-line step says itself when the file it names cannot
        // be read: one message, before it imports or opens anything.
        zel::ShowMainFormAfterStart(window, false);
        window.AfterLocalization();
        window.ProcessCommandLine(QCoreApplication::arguments().mid(1));
        return app.exec();
    });
}
