#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "views/AnswerPictures.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZEL Designer"));
    // Printed picture, drop-and-connect and tree questions show still
    // pictures of their answer areas.
    zel::InstallAnswerPictures();
    return zel::RunProgramMain(zel::TProgramKind::pkDesigner, [&app](zel::TApplicationServices&) {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("ZEL Designer"));
        window.resize(800, 600);
        zel::MainFormPixelsPerInch = window.logicalDpiX();
        window.show();
        return app.exec();
    });
}
