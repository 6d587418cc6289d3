// Two lines pasted or dropped into the response field of a
// fill-in-the-blank question: the field shows them as one line, a blank
// where the break was, and the answer the session stores and scores is
// that line, whether the text came by Ctrl+V, by the field's context menu
// or by a drop from another program.

#include "PlayerTestSupport.h"

#include "model/FillInTheBlankKind.h"
#include "model/QuestionKinds.h"
#include "model/ZELReader.h"
#include "session/SessionScoring.h"
#include "support/PlainFieldData.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/controls/RectButtons.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zel::test {
namespace response_line_breaks_test {

const QString kTwoLines = QStringLiteral("New\nYork");
const QString kShown = QStringLiteral("New York");

enum class TWay { CtrlV, ContextMenu, Drop };

struct TWayCase {
    const char* Name;
    TWay Way;
};

void PrintTo(const TWayCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class ResponseLineBreaks : public ExamWindowTest, public ::testing::WithParamInterface<TWayCase> {
protected:
    // One fill-in-the-blank question that accepts "New York".
    void StartExam() {
        const auto accepted = MakeBlankQuestion(63, {kShown}, true, true, false, 5);
        Frame = StartBlankQuestion(accepted->CorrectAnswerData().Bytes());
        ASSERT_NE(Frame, nullptr);
        Field = Frame->UserResponseEdit();
    }
    QPoint Middle() const { return QPoint(Field->width() / 2, Field->height() / 2); }

    void PasteByKeys() {
        QApplication::clipboard()->setText(kTwoLines);
        ClickAt(Field, Middle());
        ASSERT_TRUE(Field->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    }
    void PasteByContextMenu() {
        QApplication::clipboard()->setText(kTwoLines);
        ClickAt(Field, Middle());
        ASSERT_TRUE(test::PasteByContextMenu(Field, Middle())) << "the field's menu offered Paste";
    }
    // Another program's drag of the two lines, dropped on the field.
    void DropFromAnotherProgram() {
        auto* data = new QMimeData;
        data->setText(kTwoLines);
        EXPECT_EQ(DragInFromAnotherProgram(Field, Middle(), data, Qt::CopyAction), Qt::CopyAction);
    }

    TFillInTheBlankViewFrame* Frame = nullptr;
    QLineEdit* Field = nullptr;
};

TEST_P(ResponseLineBreaks, TheAnswerIsTheLineTheFieldShows) {
    const TWayCase& c = GetParam();
    if (c.Way == TWay::Drop && !OnDragPlatform())
        return RunInDragChild();
    ASSERT_NO_FATAL_FAILURE(StartExam());
    switch (c.Way) {
    case TWay::CtrlV:
        ASSERT_NO_FATAL_FAILURE(PasteByKeys());
        break;
    case TWay::ContextMenu:
        ASSERT_NO_FATAL_FAILURE(PasteByContextMenu());
        break;
    case TWay::Drop:
        ASSERT_NO_FATAL_FAILURE(DropFromAnotherProgram());
        break;
    }
    EXPECT_EQ(Field->displayText(), kShown);
    EXPECT_EQ(Field->text(), Field->displayText());
    EXPECT_EQ(Frame->ReviewString(), kShown);
    EXPECT_EQ(Frame->UserScore(), 5);

    // The candidate ends the exam; the session keeps and scores the line.
    ViewBoxes().Answers = {IDYES};
    auto* end = FForm->findChild<TRectButton*>(QStringLiteral("EndButton"));
    ASSERT_NE(end, nullptr);
    ASSERT_TRUE(end->isVisible());
    ClickAt(end, end->rect().center());
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    const TQuestionTableItem& item = *FForm->Core().QuestionTable().GetQuestionTableUsingOrder(0);
    EXPECT_EQ(item.ReviewString, kShown);
    ASSERT_TRUE(item.State);
    const auto stored = TFillInTheBlankAnswer::Decode(item.State->Bytes());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Response, kShown);
    std::unique_ptr<TQuestion> question = FForm->Core().Reader()->GetQuestion(item.StreamPos);
    EXPECT_EQ(ScoreStoredAnswer(*question, item.State->Bytes()), 5);
    ASSERT_NE(FForm->Core().HistoryItem, nullptr);
    EXPECT_EQ(FForm->Core().HistoryItem->CandidateScore, 1000);
}

// A copied picture stands in the copy's plain text as one object character.
// Pasted into the response it brings nothing: alone it leaves the field as
// it was, beside words it is left out, as a drop leaves it out.
class ResponsePictureStandIn : public ExamWindowTest {};

TEST_F(ResponsePictureStandIn, APastedPictureBringsNothing) {
    const auto accepted = MakeBlankQuestion(63, {kShown}, true, true, false, 5);
    TFillInTheBlankViewFrame* frame = StartBlankQuestion(accepted->CorrectAnswerData().Bytes());
    ASSERT_NE(frame, nullptr);
    QLineEdit* field = frame->UserResponseEdit();
    ClickAt(field, QPoint(field->width() / 2, field->height() / 2));
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("New"));

    const QString standIn(QChar::ObjectReplacementCharacter);
    QApplication::clipboard()->setText(standIn);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("New"));
    EXPECT_EQ(field->cursorPosition(), 3);

    QApplication::clipboard()->setText(QStringLiteral(" ") + standIn + QStringLiteral("York"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), kShown);
    EXPECT_EQ(field->cursorPosition(), kShown.size());
    EXPECT_EQ(frame->ReviewString(), kShown);
    EXPECT_EQ(frame->UserScore(), 5);
}

INSTANTIATE_TEST_SUITE_P(Ways, ResponseLineBreaks,
                         ::testing::Values(TWayCase{"ctrl_v", TWay::CtrlV},
                                           TWayCase{"context_menu", TWay::ContextMenu},
                                           TWayCase{"drop_from_another_program", TWay::Drop}),
                         [](const ::testing::TestParamInfo<TWayCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

}  // namespace response_line_breaks_test
}  // namespace zel::test
