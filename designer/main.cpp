#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZEL Designer"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ZEL Designer"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
