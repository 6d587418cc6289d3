// The Preview tab of every kind of question, and of a testlet's question,
// opened in the shown main window on a question of long texts: the preview
// shows the question from its first line on its first show and on later
// ones.

#include "DesignerWindowTestSupport.h"

#include "designer/ZELDesignerFrameCollection.h"
#include "editors/DesignFrameUnit.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/TabSet.h"
#include "support/ZelTest.h"
#include "support/model/QuestionFixtures.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zel::long_text_preview_test {

using zel::test::ClickTreeNode;

QByteArray Lines(const QString& AWhat, int ACount) {
    TRichDocument document;
    for (int i = 1; i <= ACount; ++i)
        document.AddTextNL(QStringLiteral("%1 line %2").arg(AWhat).arg(i), 0, 0);
    return document.SaveToBytes();
}

// Both texts get 61 lines so that the preview can scroll; ExpectPreviewAtTop fails fatally if it
// cannot, so a short text never passes by default.
void AddLongTexts(TQuestion& AQuestion) {
    TMemoryStream text(Lines(QStringLiteral("Question"), 61));
    TMemoryStream explanation(Lines(QStringLiteral("Explanation"), 61));
    AQuestion.InsertQuestionTextAndExplanation(text, explanation);
}

// The kinds as the exam holds them, and a testlet's question.
struct TPreviewPlace {
    const char* Name;
    // For a question of the exam, this is its position in kKinds and not its kind: DropAndConnect
    // has 6, the question made with kind 7.
    int Node;  // the index of the question in the exam, or -1 for the testlet's
};

// Prints only the name, so a failing case is reported by its kind rather than by its bytes.
void PrintTo(const TPreviewPlace& APlace, std::ostream* AOut) { *AOut << APlace.Name; }

// Questions are added in this order, and the tree's children follow it; 6 is absent, so positions
// and kinds part from index 6 on.
const quint8 kKinds[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};

const TPreviewPlace kPreviews[] = {
    {"SingleSelect", 0}, {"MultipleSelect", 1}, {"SelectAndPlace", 2}, {"PointAndShoot", 3},
    {"CreateATree", 4},  {"BuildList", 5},      {"DropAndConnect", 6},  {"FillInTheBlank", 7},
    {"HotArea", 8},      {"TestletQuestion", -1},
};

// SetUp writes an exam file holding every kind of question and a testlet, then opens it in the
// shown window; the helpers below walk the window's tree and tabs.
class LongTextPreviewTest : public test::DesignerWindowTest, public ::testing::WithParamInterface<TPreviewPlace> {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        Path = Dir.filePath(QStringLiteral("long.zel"));
        {
            TZELExamDocument document;
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            for (quint8 type : kKinds) {
                TQuestion* question = document.ExamCollection().AddNewQuestion(exam, type);
                AddLongTexts(*question);
                // Image questions also get image type 3 and a 300 by 200 background picture.
                if (auto* image = dynamic_cast<TImageQuestion*>(question)) {
                    image->ImageType = 3;
                    image->BackgroundImage().SetBytes(test::PictureFile(300, 200));
                }
            }
            // A second exam holding one testlet, with a 10-line overview and one question;
            // NodeOf(-1) reaches that question through the file node's second child and that
            // child's first child.
            TZELExam* caseStudy = document.ExamCollection().AddNewExam(etCaseStudyBased);
            auto* testlet =
                dynamic_cast<TZELTestlet*>(document.ExamCollection().AddNewQuestionSet(caseStudy, qstTestlet));
            testlet->OverviewTextStream.SetBytes(Lines(QStringLiteral("Overview"), 10));
            AddLongTexts(*document.ExamCollection().AddNewQuestion(testlet, 0));
            test::WriteExamFile(document, Path);
        }
        Window = test::ShowWindowWithFile(Path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        // Expanding the tree shows every node, including the testlet's question, before any is
        // clicked.
        Window->ExamTreeView()->expandAll();
        QApplication::processEvents();
    }
    TTreeNode* FileNode() { return Window->ExamFile().ExamTree().FirstTop(); }
    TTreeNode* NodeOf(int ANode) {
        if (ANode < 0)
            return FileNode()->Child(1)->Child(0)->Child(0);
        return FileNode()->Child(0)->Child(ANode);
    }
    // Scrolls the node into view and processes events, so that the click lands on its row; the 50
    // ms wait lets the page switch.
    void Show(TTreeNode* ANode) {
        TExamTreeView* tree = Window->ExamTreeView();
        tree->scrollTo(tree->Model()->IndexOf(ANode));
        QApplication::processEvents();
        ClickTreeNode(tree, ANode);
        QTest::qWait(50);
    }
    TDesignFrame* Page() { return Window->FrameCollection().VisibleDesignFrame(); }
    // A click on the page's tab of that caption.
    void ClickTab(const QString& ACaption) {
        test::ClickTabOf(Page()->TabSet(), ACaption);
    }
    TRichView* ShownPreview() { return test::ShownQuestionPreview(*Page()); }
    // Passes only if a preview is shown, it can scroll, and its scroll bar stands at its minimum;
    // AWhen names the show in each message.
    void ExpectPreviewAtTop(const std::string& AWhen) {
        TRichView* view = ShownPreview();
        ASSERT_NE(view, nullptr) << AWhen << ": no preview shown";
        const QScrollBar* bar = view->verticalScrollBar();
        ASSERT_GT(bar->maximum(), bar->minimum()) << AWhen << ": too short to scroll";
        EXPECT_EQ(bar->value(), bar->minimum())
            << AWhen << ": the preview stands at " << bar->value() << " of " << bar->maximum();
    }

    QString Path;
};

// The question's node, then its Preview tab: the first show of the preview;
// back to the question's tab, another node and back again: a later one.
TEST_P(LongTextPreviewTest, OpensAtTheQuestionsFirstLine) {
    const QString preview = LocalizedText(QStringLiteral("PREVIEW_TAB_TITLE"));
    Show(NodeOf(GetParam().Node));
    ASSERT_NO_FATAL_FAILURE(ClickTab(preview));
    ExpectPreviewAtTop("first show");

    // Leaves for another question: node 1 if this one is 0, otherwise node 0, which the testlet's
    // question (-1) also uses.
    Show(NodeOf(GetParam().Node == 0 ? 1 : 0));
    Show(NodeOf(GetParam().Node));
    // If the page comes back on a tab other than its first, clicking the first makes the Preview
    // click below a fresh switch to the preview.
    if (Page()->TabSet()->TabIndex() != 0) {
        ASSERT_NO_FATAL_FAILURE(ClickTab(Page()->TabSet()->Tabs().Strings(0)));
    }
    ASSERT_NO_FATAL_FAILURE(ClickTab(preview));
    ExpectPreviewAtTop("a later show");
}

// Each case is named after its Name, such as EveryKind/LongTextPreviewTest.HotArea.
INSTANTIATE_TEST_SUITE_P(EveryKind, LongTextPreviewTest, ::testing::ValuesIn(kPreviews),
                         [](const ::testing::TestParamInfo<TPreviewPlace>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

}  // namespace zel::long_text_preview_test
