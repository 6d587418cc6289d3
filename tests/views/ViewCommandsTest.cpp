/*
 * Checks that an exception thrown by the designer frame's OnShowAnswerEvent handler is caught at
 * the button click. The click shows one error box with the exception's message and error icon, and
 * the frame keeps working. A second click, with the handler now succeeding, runs it again and
 * shows no further box.
 */
#include "support/views/ViewsTestSupport.h"

#include <QPushButton>
#include <QTest>

#include "platform/ZELException.h"
#include "views/DesignerViewFrames.h"

namespace zel {
namespace {

// What the exam window does behind a view's button may fail: the failure
// shows in a box and the view goes on working.
TEST(ViewCommands, FailingShowAnswerIsReportedAndTheViewGoesOn) {
    test::TEnglishPackTexts texts;
    TRVStyle style = MakeStyleMain();
    designer::TMultipleChoiceViewFrame frame;
    frame.SetStyle(&style);
    frame.resize(800, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto question = test::MakeChoiceQuestion(63, qtSingleChoice, {QStringLiteral("A"), QStringLiteral("B")},
                                             QStringLiteral("A"));
    frame.LoadObject(question.get(), QString(), nullptr, false, false);
    ASSERT_NE(frame.ShowAnswerButton(), nullptr);

    // fail decides whether the handler throws; runs counts calls so the second click can be shown
    // to reach the handler.
    bool fail = true;
    int runs = 0;
    frame.OnShowAnswerEvent = [&] {
        ++runs;
        if (fail)
            throw EZELException(QStringLiteral("The answer could not be read."));
    };
    QTest::mouseClick(frame.ShowAnswerButton(), Qt::LeftButton);
    ASSERT_EQ(test::ViewBoxes().Requests.size(), 1u);
    EXPECT_EQ(test::ViewBoxes().Requests[0].Text, QStringLiteral("The answer could not be read."));
    // Only the icon bits of the box type are compared, masked with MB_ICONMASK.
    EXPECT_EQ(test::ViewBoxes().Requests[0].Type & MB_ICONMASK, MB_ICONERROR);

    fail = false;
    QTest::mouseClick(frame.ShowAnswerButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    // Still one request: the successful run added no box.
    EXPECT_EQ(test::ViewBoxes().Requests.size(), 1u);
}

}  // namespace
}  // namespace zel
