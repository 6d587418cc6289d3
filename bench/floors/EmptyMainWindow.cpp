// The floor of the start-up bench: a Qt Widgets program that shows an empty
// main window with a menu and ends once that window has been painted, the
// way the programs end under ZEL_QUIT_AFTER_FIRST_PAINT=1. Nothing of ours.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

namespace {

class TEmptyMainWindow : public QMainWindow {
protected:
    bool event(QEvent* AEvent) override {
        const bool result = QMainWindow::event(AEvent);
        if (AEvent->type() == QEvent::Paint && !FPainted) {
            FPainted = true;
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return result;
    }

private:
    bool FPainted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TEmptyMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), &window, &QWidget::close);
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
    window.resize(726, 388);
    window.show();
    return app.exec();
}
