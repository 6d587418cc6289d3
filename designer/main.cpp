#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/ProxyFormUnit.h"
#include "services/UpdateChecker.h"
#include "views/print/AnswerPictures.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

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
        QMenu* editMenu = window.menuBar()->addMenu(QString());
        editMenu->setObjectName(QStringLiteral("mnuEdit"));
        QAction* proxySettings = editMenu->addAction(QString());
        proxySettings->setObjectName(QStringLiteral("acProxySettings"));
        zel::ConnectCommand(proxySettings, &QAction::triggered, &window, [&window] { zel::ProxySettingsCommand(&window); });
        zel::AddCheckForUpdateMenu(window);
        zel::ShowMainFormAfterStart(window);
        return app.exec();
    });
}
