#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZEL Player"));
    return zel::RunProgramMain(zel::TProgramKind::pkPlayer, [&app](zel::TApplicationServices&) {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("ZEL Player"));
        window.resize(800, 600);
        zel::MainFormPixelsPerInch = window.logicalDpiX();
        window.show();
        return app.exec();
    });
}
