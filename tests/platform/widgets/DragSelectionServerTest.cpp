// A drag of Qt's own text editor whose text is larger than the largest
// request of an X display, dropped in another program: the text arrives
// whole and this program goes on. The other program is a child process
// with an editor of its own on the same X server; it asks for the text as
// Qt's programs do, in the display's text formats.

#include "support/TextDrags.h"
#include "support/ZelTest.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardPaths>
#include <QTextDocumentFragment>
#include <QTest>

#include <cstdio>
#include <optional>

namespace {

const char* const kWindowVariable = "ZEL_TEST_TEXT_TARGET_WINDOW";

QString Fingerprint(const QString& AText) {
    const QByteArray bytes = AText.toUtf8();
    return QStringLiteral("%1 %2").arg(bytes.size()).arg(
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
}

// An editor that says when it first takes a drag that is over it: by then
// it has read what the drag carries and answered the drag.
class TTellingEditor : public QPlainTextEdit {
protected:
    void dragMoveEvent(QDragMoveEvent* AEvent) override {
        QPlainTextEdit::dragMoveEvent(AEvent);
        if (AEvent->isAccepted() && !FTold) {
            FTold = true;
            std::printf("ACCEPTS drag\n");
            std::fflush(stdout);
        }
    }

private:
    bool FTold = false;
};

// The other program of the test below: an editor at the place given that
// says where it stands on the screen, waits for a drop (at most 60 s) and
// says what arrived.
TEST(DragSelectionServerOtherProgram, TakesADrop) {
    const QStringList area = qEnvironmentVariable(kWindowVariable).split(QLatin1Char(','));
    if (area.size() != 4)
        GTEST_SKIP() << "run by QtsOwnEditorDragsATextLargerThanAnXRequestToAnotherProgram";
    TTellingEditor target;
    target.setGeometry(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt());
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    const QPoint at = target.viewport()->mapToGlobal(QPoint(40, 20));
    std::printf("AT %d,%d\n", at.x(), at.y());
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    while (target.document()->isEmpty() && clock.elapsed() < 60000)
        QTest::qWait(50);
    QTest::qWait(300);
    std::printf("ARRIVED %s\n", qPrintable(Fingerprint(target.toPlainText())));
    std::fflush(stdout);
}

// Qt's editor whose drag carries the text alone. Its own data also makes
// a web page and an office document of the whole selection when first
// asked, which takes longer on a loaded machine than the other program's
// reader waits: the transfer measured here is of the text.
class TTextOnlyEditor : public QPlainTextEdit {
protected:
    QMimeData* createMimeDataFromSelection() const override {
        auto* data = new QMimeData;
        data->setText(QTextDocumentFragment(textCursor()).toPlainText());
        return data;
    }
};

TEST(DragSelectionServerTest, QtsOwnEditorDragsATextLargerThanAnXRequestToAnotherProgram) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "another program's drag needs an X server";
        return zel::test::RunInDesktopChild();
    }
    // 180,000 lines of 100 bytes: more than the 16,777,212 bytes an X
    // display takes in one request, as common servers do.
    QString text;
    text.reserve(180000 * 100);
    for (int i = 0; i < 180000; ++i)
        text += QStringLiteral("line %1 ").arg(i, 6, 10, QLatin1Char('0')) + QString(87, QLatin1Char('x')) +
                QLatin1Char('\n');
    TTextOnlyEditor source;
    source.setPlainText(text);
    source.setGeometry(0, 0, 600, 400);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
    QApplication::setActiveWindow(&source);

    const QRect otherWindow(700, 0, 600, 400);
    ASSERT_TRUE(source.screen()->geometry().contains(otherWindow));
    zel::test::TAnotherProgram other(
        QStringLiteral("DragSelectionServerOtherProgram.TakesADrop"),
        {{QString::fromLatin1(kWindowVariable), QStringLiteral("%1,%2,%3,%4")
                                                     .arg(otherWindow.x())
                                                     .arg(otherWindow.y())
                                                     .arg(otherWindow.width())
                                                     .arg(otherWindow.height())}});
    const std::optional<QString> at = other.WaitForLine(QStringLiteral("AT"), 60000);
    ASSERT_TRUE(at);
    const QStringList xy = at->split(QLatin1Char(','));
    ASSERT_EQ(xy.size(), 2);

    zel::test::ClickAt(source.viewport(), QPoint(20, 10));
    QTest::keyClick(&source, Qt::Key_A, Qt::ControlModifier);
    const QString selected = QTextDocumentFragment(source.textCursor()).toPlainText();
    ASSERT_GT(selected.toUtf8().size(), 16777212);
    const QString sent = Fingerprint(selected);
    zel::test::TTextDrag drag;
    drag.Source = &source;
    drag.Press = source.cursorRect(QTextCursor(source.document())).center() + QPoint(12, 0);
    drag.First = zel::test::TFirstMove::Right;
    drag.DropOnScreen = QPoint(xy[0].toInt(), xy[1].toInt());
    // The other program reads the whole text before it answers the drag's
    // first move (Qt's editors do): the hand waits for its answer, however
    // long a loaded machine makes that.
    drag.HoldAtDropMs = 500;
    drag.HoldUntil = [&other] { return other.HasLine(QStringLiteral("ACCEPTS")); };
    EXPECT_EQ(zel::test::DragText(drag).Drags, 1);

    const QString output = other.Finish(60000);
    const qsizetype arrived = output.indexOf(QStringLiteral("ARRIVED "));
    ASSERT_GE(arrived, 0) << output.toStdString();
    EXPECT_EQ(output.mid(arrived + 8).section(QLatin1Char('\n'), 0, 0).trimmed(), sent) << output.toStdString();
}

}  // namespace
