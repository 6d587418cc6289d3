/*
 * Checks that multiple-choice, fill-in-the-blank and case-study questions, and labs, written
 * through the designer reach the player unchanged. Each test builds items in the fixture's fresh
 * TZELExamDocument and fills question pages through an editor frame set up by Prepare. It then
 * calls SaveObject to write the page back into the model, turns the document into bytes and
 * reopens them through TZELReader, as PlayerReader does. The read question goes into the matching
 * view frame, where a click or typed answer checks the score. Each test shares the fixture's
 * Document and Grid between its editing and its reading steps.
 */
#include "editors/EditorsTestSupport.h"

#include "editors/CaseStudyFrameUnit.h"
#include "editors/CaseStudyPagesFormUnit.h"
#include "editors/FillInTheBlankFrameUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/ZELdit.h"
#include "editors/core/ExhibitList.h"
#include "editors/core/PropertyGrid.h"
#include "model/CaseStudyPageData.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELLabFile.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELReader.h"
#include "model/ZELReferenceObjects.h"
#include "support/model/ExamFileFixture.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/casestudy/CaseStudyViewFrameUnit.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>

using namespace zel;

namespace text_editors_round_trip_test {

// Encodes a small 8x6 yellow image as PNG in memory, so the exhibit has real image data that the
// view can decode back into a non-null image.
QByteArray Png() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The saved document as the player opens it: through the reader.
std::unique_ptr<TZELReader> PlayerReader(TZELExamDocument& ADocument) {
    // The reader works on a memory stream over the saved bytes, and Scan must succeed before any
    // exam or question reference is looked up. A failed scan is only recorded as a test failure,
    // and the reader is still returned.
    auto reader = std::make_unique<TZELReader>(std::make_unique<TMemoryStream>(test::SaveToBytes(ADocument)));
    EXPECT_TRUE(reader->Scan());
    return reader;
}

class TextEditorsRoundTrip : public test::EditorsTest {
protected:
    // Points the page at the document's style, the fixture's grid and the prompter, then builds
    // its controls and gives it a fixed size. Each editor test here calls it before LoadObject.
    template <class TPage>
    void Prepare(TPage& APage) {
        APage.StyleLink = &Document.Style();
        APage.PropertyInspectorLink = &Grid;
        APage.PrompterLink = &Prompter;
        APage.InitializeControls();
        APage.resize(600, 700);
    }

    // Google Test builds a new fixture for each test, so every test starts from an empty document
    // with no exams.
    TZELExamDocument Document;
    TPropertyGrid Grid;
};

}  // namespace text_editors_round_trip_test
using namespace text_editors_round_trip_test;

TEST_F(TextEditorsRoundTrip, AMultipleChoiceQuestionScoresFullWhenAAndCAreClicked) {
    TZELExam* exam = Document.ExamCollection().AddNewExam(etStandard);
    auto* question =
        dynamic_cast<TMultipleChoiceQuestion*>(Document.ExamCollection().AddNewQuestion(exam, qtMultipleChoice));
    ASSERT_NE(question, nullptr);
    question->HasCaseStudy = true;
    question->CaseStudyTitle = QStringLiteral("Scenario");
    StoreQuestionExhibits(*question, {{QStringLiteral("Diagram"), ekPng, Png()}});

    TMultipleChoiceFrame page;
    Prepare(page);
    page.LoadObject(question);
    auto& wrapper = *page.Wrapper();
    // A new multiple-choice question opens in the editor with four choices, which the loop below
    // fills as "Option 1" to "Option 4".
    ASSERT_EQ(wrapper.ChoiceCount(), 4);
    wrapper.QuestionTextTable()->Cell(1)->InsertText(QStringLiteral("Which two?"));
    wrapper.CaseStudyTextTable()->Cell(1)->InsertText(QStringLiteral("The office network."));
    for (int i = 0; i < 4; ++i)
        wrapper.ChoiceCell(i)->InsertText(QStringLiteral("Option %1").arg(i + 1));
    // Clicking choices 0 and 2 marks them correct, and SaveObject writes that selection, which the
    // question reports as the letters "AC".
    wrapper.ChoiceControl(0)->click();
    wrapper.ChoiceControl(2)->click();
    page.SaveObject(question);
    EXPECT_EQ(question->CorrectAnswerString(), QStringLiteral("AC"));

    std::unique_ptr<TZELReader> reader = PlayerReader(Document);
    // Reads back the first question of the first exam by the stream position that its reference
    // records.
    std::unique_ptr<TQuestion> read = reader->GetQuestion(reader->GetExamRef(0)->GetQuestionRef(0)->StreamPos());
    ASSERT_NE(read, nullptr);
    TMultipleChoiceViewFrame view;
    view.SetStyle(&Document.Style());
    view.LoadObject(read.get(), QString(), nullptr, false, false);
    ASSERT_EQ(view.ChoiceCount(), 4);
    EXPECT_TRUE(view.HasCaseStudy());
    EXPECT_EQ(view.CaseStudyTitle(), QStringLiteral("Scenario"));
    ASSERT_EQ(view.ExhibitCount(), 1);
    EXPECT_FALSE(view.Exhibits().at(0).Image().isNull());
    EXPECT_TRUE(view.QuestionRichView()->Document().PlainText().contains(QStringLiteral("Option 3")));
    // With only A chosen the score is 0, so half of a two-choice answer earns nothing. Adding C
    // completes the pair, and the full score equals the question's ComplexityLevel.
    view.ChoiceControl(0)->click();
    EXPECT_EQ(view.UserScore(), 0);
    view.ChoiceControl(2)->click();
    EXPECT_EQ(view.UserScore(), read->ComplexityLevel);
}

TEST_F(TextEditorsRoundTrip, AFillInTheBlankQuestionAcceptsParis) {
    TZELExam* exam = Document.ExamCollection().AddNewExam(etStandard);
    auto* question =
        dynamic_cast<TFillInTheBlankQuestion*>(Document.ExamCollection().AddNewQuestion(exam, qtFillInTheBlank));
    ASSERT_NE(question, nullptr);
    TFillInTheBlankFrame page;
    Prepare(page);
    page.LoadObject(question);
    page.LoadInspectorProperties();
    page.Wrapper()->QuestionTextTable()->Cell(1)->InsertText(QStringLiteral("Capital of France?"));
    // Entering 2 in the grid's right-answer-count row gives the page two answer cells, which the
    // next lines fill.
    ASSERT_TRUE(Grid.EnterText(page.RightAnswerCountRow(), QStringLiteral("2")));
    // The surrounding spaces are deliberate: the player is expected to list this answer as plain
    // "Paris".
    page.Wrapper()->AnswerCell(0)->InsertText(QStringLiteral("  Paris "));
    page.Wrapper()->AnswerCell(1)->InsertText(QStringLiteral("Париж"));
    page.SaveObject(question);

    std::unique_ptr<TZELReader> reader = PlayerReader(Document);
    std::unique_ptr<TQuestion> read = reader->GetQuestion(reader->GetExamRef(0)->GetQuestionRef(0)->StreamPos());
    TFillInTheBlankViewFrame view;
    view.SetStyle(&Document.Style());
    view.LoadObject(read.get(), QString(), nullptr, false, false);
    EXPECT_EQ(view.CorrectAnswers(), (QStringList{QStringLiteral("Paris"), QStringLiteral("Париж")}));
    // Lower-case "paris" still scores full, so the test expects the comparison to ignore letter
    // case. "Lyon" matches neither stored answer and scores 0.
    view.UserResponseEdit()->setText(QStringLiteral("paris"));
    EXPECT_EQ(view.UserScore(), read->ComplexityLevel);
    view.UserResponseEdit()->setText(QStringLiteral("Lyon"));
    EXPECT_EQ(view.UserScore(), 0);
}

TEST_F(TextEditorsRoundTrip, ATestletsPagesAndItemsShowInTheCaseStudyViewer) {
    TZELExam* exam = Document.ExamCollection().AddNewExam(etCaseStudyBased);
    auto* testlet = dynamic_cast<TZELTestlet*>(Document.ExamCollection().AddNewQuestionSet(exam, qstTestlet));
    ASSERT_NE(testlet, nullptr);
    testlet->Title = QStringLiteral("Migration");
    designer::TCaseStudyFrame page;
    Prepare(page);
    page.LoadObject(testlet);
    page.LoadInspectorProperties();
    // Replaces the pages dialog with a lambda that drives the form without showing it. It creates
    // two tabs and renames each one, then adds two items to the last tab, "Business" and
    // "Technical".
    page.CaseStudyEditFrame()->RunPagesDialog = [](designer::TCaseStudyPagesForm& AForm) {
        AForm.AddTab();
        AForm.FinishRename(QStringLiteral("Background"));
        AForm.AddTab();
        AForm.FinishRename(QStringLiteral("Requirements"));
        AForm.AddItem();
        AForm.FinishRename(QStringLiteral("Business"));
        AForm.AddItem();
        AForm.FinishRename(QStringLiteral("Technical"));
    };
    // Pressing the pages row's edit button in the grid runs the lambda above, which leaves the
    // testlet with two pages.
    page.PagesRow()->OnEditButton();
    designer::TCaseStudyEditFrame& edit = *page.CaseStudyEditFrame();
    ASSERT_EQ(edit.PageCount(), 2);
    // The test expects this first text under the second item, "Technical". After sub-item 0 is
    // selected, the next text is expected under "Business", as the viewer checks further down.
    edit.Page(1)->PageEditor()->InsertText(QStringLiteral("Fast links."));
    edit.Page(1)->SetSelectedRadioSubItemIndex(0);
    edit.Page(1)->PageEditor()->InsertText(QStringLiteral("Low cost."));
    // Page 0 is made active before its editor is typed into.
    edit.SetActivePage(0);
    edit.Page(0)->PageEditor()->InsertText(QStringLiteral("An old office."));
    page.SaveObject(testlet);

    std::unique_ptr<TZELReader> reader = PlayerReader(Document);
    // Reads the first testlet of the first exam; the test expects its two pages to arrive in the
    // order they were made.
    std::unique_ptr<TZELTestlet> read = reader->GetTestlet(0, 0);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->PageCount(), 2);
    TCaseStudyViewFrame viewer;
    viewer.SetStyle(&Document.Style());
    viewer.LoadObject(read.get());
    ASSERT_EQ(viewer.PageCount(), 2);
    EXPECT_EQ(viewer.GetPage(0)->Caption(), QStringLiteral("Background"));
    EXPECT_TRUE(viewer.GetPage(0)->PageEditor()->Document().PlainText().contains(QStringLiteral("An old office.")));
    zel::TCaseStudyPage* requirements = viewer.GetPage(1);
    ASSERT_EQ(requirements->ItemCount(), 2);
    EXPECT_EQ(requirements->GetItemCaption(0), QStringLiteral("Business"));
    EXPECT_EQ(requirements->GetItemCaption(1), QStringLiteral("Technical"));
    // ShowItem swaps the page editor's content to the chosen item, so each item's text is checked
    // right after it is shown.
    requirements->ShowItem(0);
    EXPECT_TRUE(requirements->PageEditor()->Document().PlainText().contains(QStringLiteral("Low cost.")));
    requirements->ShowItem(1);
    EXPECT_TRUE(requirements->PageEditor()->Document().PlainText().contains(QStringLiteral("Fast links.")));
    // The default overview was written at the first save.
    EXPECT_GT(read->OverviewTextStream.Size(), 0);
}

// Needs an exam in the document even though only labs are compared.
TEST_F(TextEditorsRoundTrip, LabsComeBackEqual) {
    Document.ExamCollection().AddNewExam(etStandard);
    for (int i = 0; i < 2; ++i) {
        auto lab = std::make_unique<TZELLab>();
        // Each lab differs by index. Lab 0 has Param1 "4711" and 1000 bytes of 'a', and lab 1 has
        // "4712" and 1001 bytes of 'b', so a swapped or truncated lab fails the byte comparison.
        lab->Param1 = QString::number(4711 + i);
        lab->LabName = QStringLiteral("Lab_%1.swf").arg(i);
        lab->LabTitle = lab->LabName;
        lab->LabHtmlContent.SetBytes(QByteArray("<html>page</html>"));
        lab->LabFlashContent.SetBytes(QByteArray(1000 + i, char('a' + i)));
        Document.LabCollection().AddLab(std::move(lab));
    }
    std::unique_ptr<TZELReader> reader = PlayerReader(Document);
    TZELLabCollection& labs = reader->LabCollection();
    ASSERT_EQ(labs.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        // Labs are matched by index, so the reader must keep the order in which they were added.
        EXPECT_EQ(labs.GetLab(i)->Param1, Document.LabCollection().GetLab(i)->Param1);
        EXPECT_EQ(labs.GetLab(i)->LabName, Document.LabCollection().GetLab(i)->LabName);
        EXPECT_EQ(labs.GetLab(i)->LabHtmlContent.Bytes(), Document.LabCollection().GetLab(i)->LabHtmlContent.Bytes());
        EXPECT_EQ(labs.GetLab(i)->LabFlashContent.Bytes(), Document.LabCollection().GetLab(i)->LabFlashContent.Bytes());
    }
}
