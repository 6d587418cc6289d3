// The small dialogs and the properties page's section list, on the real
// widgets.

#include "support/RecordedMessageBoxes.h"
#include "designer/DesignerDialogs.h"
#include "designer/MainFormUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "model/ZELExamCollection.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELSectionCollection.h"
#include "platform/Texts.h"
#include "services/ProgramLocalizationStores.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "support/ZelTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <deque>

#include <gtest/gtest.h>

namespace zel {
namespace {

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store in place before the test, put back in TearDown.
        FPrevious = GlobalLocalizationStore();
        FStore = std::make_unique<TDesignerLocalizationStore>(nullptr);
        FStore->SetCurrentLanguage(QStringLiteral("English"));
        SetGlobalLocalizationStore(FStore.get());
        // Each box's text is appended to Boxes; a test queues its replies in Answers, as the
        // deletion check does with IDYES, and IDNO is the answerer's third argument.
        SetMessageBoxAnswerer(test::RecordingAnswerer(Boxes, Answers, IDNO));
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        // A new standard file gives the tests an exam collection, an exam tree and a section
        // collection to work on.
        Window->ExamFile().CreateNewFile(QStringLiteral("Exam1.zel"), vftStandard);
    }
    // Undoes SetUp in reverse: the file is closed while its window still exists, and the window is
    // destroyed before the answerer is cleared and the previous store is restored.
    void TearDown() override {
        Window->ExamFile().CloseFile();
        Window.reset();
        SetMessageBoxAnswerer({});
        SetGlobalLocalizationStore(FPrevious);
    }
    QStringList Boxes;
    std::deque<int> Answers;
    std::unique_ptr<TZELDesignerMainForm> Window;

private:
    TLocalizationStore* FPrevious = nullptr;
    std::unique_ptr<TDesignerLocalizationStore> FStore;
};

TEST_F(DialogsTest, GoToChecksTheNumber) {
    TZELExamCollection& collection = Window->ExamFile().ExamCollection();
    // The new file's first exam; it already holds one question.
    auto* exam = static_cast<TZELQuestionContainer*>(collection.GetItem(0));
    // With the ten added the exam has 11 questions, so " 11 " is the last one and "12" is past the
    // end.
    for (int i = 0; i < 10; ++i)
        collection.AddNewQuestion(exam, 0);
    TGoToForm form(Window.get());
    // Passing false leaves the question set list disabled, as the next check expects.
    form.Initialize(collection, false);
    EXPECT_FALSE(form.QuestionSetComboBox()->isEnabled());
    form.SetCurrentExamIndex(0);
    // Box is the one message expected, or empty for none; Question is the selected question index
    // expected, and -2 marks a case in which the form must stay open.
    struct TCase {
        QString Number;
        QString Box;
        int Question;
    };
    // Zero, a negative number and non-numeric text all give the same message; " 11 " is trimmed
    // and selects index 10; an empty field closes the form with no question, -1.
    const TCase cases[] = {
        {QStringLiteral("0"), LocalizedText(QStringLiteral("AFTER_ZERO_MESSAGE")), -2},
        {QStringLiteral("-3"), LocalizedText(QStringLiteral("AFTER_ZERO_MESSAGE")), -2},
        {QStringLiteral("abc"), LocalizedText(QStringLiteral("AFTER_ZERO_MESSAGE")), -2},
        {QStringLiteral("12"), LocalizedText(QStringLiteral("GO_TO_ITEM_NOT_FOUND")), -2},
        {QStringLiteral(" 11 "), QString(), 10},
        {QString(), QString(), -1},
    };
    for (const TCase& c : cases) {
        // Cleared so that each case is checked against its own boxes only.
        Boxes.clear();
        form.QuestionNumberEdit()->setText(c.Number);
        const bool closed = form.GoToButtonClick();
        // GoToButtonClick returns whether the form closes, which must happen exactly for the cases
        // not marked -2.
        EXPECT_EQ(closed, c.Question != -2) << c.Number.toStdString();
        EXPECT_EQ(Boxes, c.Box.isEmpty() ? QStringList() : QStringList{c.Box}) << c.Number.toStdString();
        if (closed) {
            EXPECT_EQ(form.SelectedExamIndex(), 0);
            EXPECT_EQ(form.SelectedQuestionIndex(), c.Question);
        }
    }
}

TEST_F(DialogsTest, NewQuestionGivesTheTypeAndTheCaseStudyFlag) {
    TNewQuestionForm form(Window.get());
    EXPECT_EQ(form.SelectedQuestionType(), 0);
    EXPECT_FALSE(form.HasCaseStudy());
    // Radio button index to question type code; the order is not the codes' order, e.g. button 2
    // gives type 0 and button 4 gives type 8.
    const std::pair<int, int> types[] = {{1, 1}, {2, 0}, {3, 1}, {4, 8}, {5, 2}, {6, 3}, {7, 9}, {8, 4}, {9, 5}, {10, 7}};
    for (const auto& [index, type] : types) {
        form.RadioButton(index)->setChecked(true);
        EXPECT_EQ(form.SelectedQuestionType(), type) << index;
        // Only buttons 2 and 3 carry the case study flag.
        EXPECT_EQ(form.HasCaseStudy(), index == 2 || index == 3) << index;
    }
}

TEST_F(DialogsTest, FindCutsTheTextTo127Characters) {
    TFindDialogForm& find = FindDialog(Window.get());
    find.FindTextEdit()->setText(QString(200, QLatin1Char('x')));
    // The root is selected so the search has a place to start from.
    Window->SelectNodes({Window->ExamFile().ExamTree().FirstTop()}, Window->ExamFile().ExamTree().FirstTop());
    // The 200-character text is cut to 127 before searching; nothing matches, so the call returns
    // false and one box reports the cut text.
    EXPECT_FALSE(find.acFindExecute());
    EXPECT_EQ(find.FindTextEdit()->text().size(), 127);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes.first().contains(QString(127, QLatin1Char('x'))));
}

TEST_F(DialogsTest, SectionNamesLimitsAndDeletes) {
    TPropertiesFrame* page = Window->PropertiesFrame();
    TZELSectionCollection& sections = Window->ExamFile().SectionCollection();
    // The first new section takes the plain name and the second gets " (2)", so the page then
    // proposes " (3)".
    page->acSectionNewExecute();
    page->acSectionNewExecute();
    EXPECT_EQ(sections.GetSection(0)->SectionTitle, QStringLiteral("New Section"));
    EXPECT_EQ(sections.GetSection(1)->SectionTitle, QStringLiteral("New Section (2)"));
    EXPECT_EQ(page->NewSectionName(), QStringLiteral("New Section (3)"));
    EXPECT_EQ(page->SectionListView()->topLevelItemCount(), 2);

    // The proposed name taken as it stands is no clash.
    EXPECT_TRUE(page->AcceptSectionName(sections.GetSection(1), QStringLiteral("New Section (2)")));
    EXPECT_TRUE(Boxes.isEmpty());
    // A name of blanks only is refused with MUST_TYPE_SECTION_NAME; the title of section 0 is
    // refused with CANNOT_RENAME_SECTION, in that order in Boxes.
    EXPECT_FALSE(page->AcceptSectionName(sections.GetSection(1), QStringLiteral("   ")));
    EXPECT_FALSE(page->AcceptSectionName(sections.GetSection(1), QStringLiteral("New Section")));
    EXPECT_EQ(Boxes, (QStringList{LocalizedText(QStringLiteral("MUST_TYPE_SECTION_NAME")),
                                  LocalizedText(QStringLiteral("CANNOT_RENAME_SECTION"))}));
    // An accepted name is trimmed, both in the collection and in the list's row.
    EXPECT_TRUE(page->AcceptSectionName(sections.GetSection(1), QStringLiteral(" Routing ")));
    EXPECT_EQ(sections.GetSection(1)->SectionTitle, QStringLiteral("Routing"));
    EXPECT_EQ(page->SectionListView()->topLevelItem(1)->text(0), QStringLiteral("Routing"));

    // Filled through the collection itself, not the page, up to MaxSectionCount, which is 50 here.
    while (sections.Count() < TPropertiesFrame::MaxSectionCount)
        sections.AddNewSection(page->NewSectionName());
    Boxes.clear();
    // One section past the limit is refused: the count stays 50 and the single box names the
    // limit.
    page->acSectionNewExecute();
    EXPECT_EQ(sections.Count(), 50);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes.first().contains(QStringLiteral("50")));

    // Deleting the last row selects the new last one.
    page->SectionListView()->setCurrentItem(page->SectionListView()->topLevelItem(49));
    // The Yes reply to the delete confirmation.
    Answers.push_back(IDYES);
    page->acSectionDeleteExecute();
    EXPECT_EQ(sections.Count(), 49);
    EXPECT_EQ(page->SectionListView()->currentItem(), page->SectionListView()->topLevelItem(48));
    // A deletion marks the file as needing to be saved.
    EXPECT_TRUE(Window->ExamFile().NeedSaving());
}

}  // namespace
}  // namespace zel
