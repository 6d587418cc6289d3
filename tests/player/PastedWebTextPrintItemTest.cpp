// A question whose text came from a web page (paragraphs and lists of every
// kind and two levels), ended and reviewed in the exam window, printed by
// Print Item into a PDF: the page places its lines, indents and list
// markers as the question's view shows them. Centred and right-aligned
// lines and tables of a width, in the question and in a choice, print where
// the designer's editor puts them in its page; a table wider than the
// column prints whole inside it.

#include "PlayerTestSupport.h"

#include <QPrinter>
#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextEdit>

#include "platform/richtext/RVStyle.h"
#include "platform/widgets/richtext/RichTextConvert.h"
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

class PrintItemLayoutTest : public ExamWindowTest, public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(PrintItemLayoutTest, TheQuestionAndAChoicePrintTheirLinesAndTablesAsTheEditorLaysThemOut) {
    if (!HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString marks[] = {QStringLiteral("q"), QStringLiteral("c")};
    TWindowExamPlan plan;
    plan.Questions.push_back({qtSingleChoice, 5, -1});
    plan.Questions.back().Html = QString::fromUtf8(GetParam().Html).arg(marks[0]);
    plan.Questions.back().ChoiceHtml = QString::fromUtf8(GetParam().Html).arg(marks[1]);
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    ChooseAnswer(0);
    ViewBoxes().Answers = {IDYES};
    Click("EndButton");
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    FForm->Action(QStringLiteral("acViewAnswers"))->trigger();
    ASSERT_EQ(FForm->ViewState(), vsQuestion);

    // The editor: Qt's own layout of the text in a page of a cell's width.
    test::TShownSpans edited[2];
    QStringList words[2];
    TRVStyle style = MakeStyleMain();
    for (int i = 0; i < 2; ++i) {
        QTextEdit editor;
        editor.resize(i == 0 ? 700 : 560, 600);
        editor.show();
        QTextDocument page;
        page.setHtml(i == 0 ? plan.Questions.back().Html : plan.Questions.back().ChoiceHtml);
        RichDocumentToQt(RichDocumentFromQt(page, style), style, *editor.document());
        editor.document()->documentLayout()->documentSize();
        words[i] = LayoutWords(GetParam(), marks[i]);
        edited[i] = ShownSpans(*editor.document(), words[i], editor.logicalDpiY());
    }

    const QString pdf = FDir.filePath(QStringLiteral("layout.pdf"));
    FForm->OnSetupPrinter = [pdf](QPrinter& APrinter) {
        APrinter.setOutputFormat(QPrinter::PdfFormat);
        APrinter.setOutputFileName(pdf);
        return true;
    };
    Click("PrintItemButton");
    const QList<TPdfWord> printed = PdfWords(pdf);
    const auto rooms = PrintRooms(pdf, printed, QStringLiteral("QUESTION"));
    ASSERT_TRUE(rooms.has_value());
    EXPECT_TRUE(PrintedAsEdited(printed, words[0], GetParam().Checks, marks[0], edited[0], rooms->first))
        << "the question";
    EXPECT_TRUE(PrintedAsEdited(printed, words[1], GetParam().Checks, marks[1], edited[1], rooms->second))
        << "the choice";
}

INSTANTIATE_TEST_SUITE_P(Pages, PrintItemLayoutTest, ::testing::ValuesIn(LayoutCases()),
                         [](const ::testing::TestParamInfo<TLayoutCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

}  // namespace zel::pasted_web_text_print_item_test
