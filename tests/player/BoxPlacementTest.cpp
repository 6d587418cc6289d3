#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <ostream>

#include "player/PlayerProgram.h"
#include "services/base/MessageBoxes.h"
#include "session/ZELManagerExamList.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELLabels.h"

using namespace zel;
using namespace zel::test;

// The boxes the exam window raises through the player's own presenter open
// wholly on the screen, with their buttons in reach, wherever the window
// stands: here the window hangs off the bottom right of the screen and the
// End Exam button asks about incomplete items.
TEST_F(ExamWindowTest, EndExamQuestionOpensWhollyOnTheScreenFromAWindowHalfOffIt) {
    TWindowExamPlan plan;
    plan.Questions = {{0, 1, -1}, {0, 1, -1}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    FForm->move(area.right() - 400, area.bottom() - 200);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    SetMessageBoxAnswerer({});
    InstallPlayerMessageBoxes();
    QRect box;
    bool buttonsInReach = false;
    QString text;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TZELMessageBoxForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        box = form->frameGeometry();
        text = form->TextLabel()->Caption();
        buttonsInReach = !form->Buttons().isEmpty();
        for (TRectButton* button : form->Buttons())
            buttonsInReach = buttonsInReach && area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        QTest::mouseClick(form->Buttons().last(), Qt::LeftButton, {}, QPoint(70, 15));
    });
    auto* end = FForm->findChild<QWidget*>(QStringLiteral("EndButton"));
    ASSERT_NE(end, nullptr);
    QTest::mouseClick(end, Qt::LeftButton, {}, end->rect().center());
    SetMessageBoxPresenter({});
    ASSERT_FALSE(box.isNull()) << "the box was shown";
    EXPECT_TRUE(text.startsWith(English("END_EXAM_INCOMPLETE_MESSAGE").left(10))) << text.toStdString();
    EXPECT_TRUE(area.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    EXPECT_TRUE(buttonsInReach);
    EXPECT_EQ(FForm->ViewState(), vsQuestion) << "No keeps the exam running";
}

namespace zel::player::test {
namespace {

// A window the list window opens over itself, by the button that opens it.
struct TOverListCase {
    const char* Name;
    const char* Button;
    const char* ClassName;
};

void PrintTo(const TOverListCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class OverTheListWindow : public TPlayerShellTest, public ::testing::WithParamInterface<TOverListCase> {};

// The list window stands in the screen's bottom right corner: the windows
// centred over it are larger than it and would hang off the screen there,
// Close and OK out of reach. They open wholly within the work area.
TEST_P(OverTheListWindow, OpensWhollyWithinTheWorkAreaFromTheScreensCorner) {
    const TOverListCase& c = GetParam();
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    ASSERT_GT(main.ExamList().Count(), 0);
    main.ExamList().GetExam(0)->ListItem->SetSelected(true);
    main.UpdateActions();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize frame = main.frameGeometry().size();
    main.move(area.left() + area.width() - frame.width(), area.top() + area.height() - frame.height());
    QCoreApplication::processEvents();
    ASSERT_TRUE(area.contains(main.frameGeometry()));

    QRect shown;
    QString className;
    bool buttonsInReach = false;
    WhenModal([&](QWidget* AModal) {
        className = QString::fromLatin1(AModal->metaObject()->className());
        shown = AModal->frameGeometry();
        const QList<TRectButton*> buttons = AModal->findChildren<TRectButton*>();
        buttonsInReach = !buttons.isEmpty();
        for (TRectButton* button : buttons)
            if (button->isVisible())
                buttonsInReach =
                    buttonsInReach && area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        static_cast<QDialog*>(AModal)->reject();
    });
    auto* button = main.findChild<TRectButton*>(QLatin1String(c.Button));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(className, QLatin1String(c.ClassName));
    ASSERT_FALSE(shown.isNull()) << "the window was shown";
    // Larger than the list window both ways: centred over it, it would
    // cross the screen's right and bottom edges.
    EXPECT_TRUE(shown.width() > frame.width() || shown.height() > frame.height());
    EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                      << shown.height() << " in " << area.width() << "x" << area.height();
    EXPECT_TRUE(buttonsInReach);
}

INSTANTIATE_TEST_SUITE_P(Windows, OverTheListWindow,
                         ::testing::Values(TOverListCase{"history", "HistoryButton", "zel::THistoryForm"},
                                           TOverListCase{"properties", "PropertiesButton",
                                                         "zel::player::TFilePropertiesForm"}),
                         [](const ::testing::TestParamInfo<TOverListCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

}  // namespace
}  // namespace zel::player::test
