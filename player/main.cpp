#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/UpdateChecker.h"
#include "views/casestudy/CaseStudyFormUnit.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/ZELFontManager.h"
#include "views/print/AnswerPictures.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZEL Player"));
    // The player's own fonts before its first window; they stay registered
    // until the player ends.
    zel::TZELFontManager fonts;
    // Every message of the player shows in its own skinned box, the start-up
    // failures too.
    zel::InstallPlayerMessageBoxes();
    // A question's case study opens in the player's own window.
    zel::player::InstallCaseStudyWindow();
    // Printed picture, drop-and-connect and tree questions show still
    // pictures of their answer areas.
    zel::InstallAnswerPictures();
    return zel::RunProgramMain(zel::TProgramKind::pkPlayer, [&app](zel::TApplicationServices&) {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("ZEL Player"));
        window.resize(800, 600);
        zel::MainFormPixelsPerInch = window.logicalDpiX();
        zel::AddCheckForUpdateMenu(window);
        zel::ShowMainFormAfterStart(window);
        return app.exec();
    });
}
