#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZEL Player"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ZEL Player"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
