#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/MessageBoxes.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZEL Player"));
    // Whatever start-up raises (a settings file or database it cannot cope
    // with) is shown in a box; the program never aborts on it.
    return zel::RunProgramMain([&app] {
        zel::TApplicationServices services(zel::TProgramKind::pkPlayer);
        if (!services.Ready()) {
            zel::ShowErrorForHandleCaption(nullptr, zel::SQLiteExceptionCaption(), services.StartupError());
            return 1;
        }
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("ZEL Player"));
        window.resize(800, 600);
        zel::MainFormPixelsPerInch = window.logicalDpiX();
        window.show();
        return app.exec();
    });
}
