#include "PlayerTestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "services/base/MessageBoxes.h"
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
