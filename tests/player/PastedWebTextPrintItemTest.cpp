// A question whose text came from a web page (paragraphs and lists of every
// kind and two levels), ended and reviewed in the exam window, printed by
// Print Item into a PDF: the page places its lines, indents and list
// markers as the question's view shows them.

#include "PlayerTestSupport.h"

#include <QPrinter>
#include <QTest>

#include "platform/widgets/richtext/RichView.h"
#include "services/base/MessageBoxes.h"
#include "support/PastedWebTextPrint.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/RectButtons.h"

namespace zel::pasted_web_text_print_item_test {

using namespace zel::test;

class PastedWebTextPrintItemTest : public ExamWindowTest {};

TEST_F(PastedWebTextPrintItemTest, PrintItemPlacesThePastedLinesAndMarkersAsTheViewShowsThem) {
    if (!HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    TWindowExamPlan plan;
    plan.Questions.push_back({qtSingleChoice, 5, -1});
    plan.Questions.back().Html = PastedWebText();
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    ChooseAnswer(0);
    ViewBoxes().Answers = {IDYES};
    Click("EndButton");
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    FForm->Action(QStringLiteral("acViewAnswers"))->trigger();
    ASSERT_EQ(FForm->ViewState(), vsQuestion);
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    TRichView* view = frame->GetQuestionRichView();

    const QString pdf = FDir.filePath(QStringLiteral("item.pdf"));
    FForm->OnSetupPrinter = [pdf](QPrinter& APrinter) {
        APrinter.setOutputFormat(QPrinter::PdfFormat);
        APrinter.setOutputFileName(pdf);
        return true;
    };
    Click("PrintItemButton");
    EXPECT_TRUE(PrintedAsShown(pdf, *view->document(), view->logicalDpiY()));
}

}  // namespace zel::pasted_web_text_print_item_test
