/*
 * Tests TZELPropertyManager, which builds in a TPropertyGrid the property rows shared by every
 * selected question or question set and writes accepted edits back to all of them. The fixture
 * connects the manager to the grid and a scripted prompter and supplies the selection and the
 * focused object through callbacks that read the Selection and Focused fields, so a test changes
 * those fields and calls Select to rebuild. Owned keeps every created object alive for the whole
 * test while Selection holds raw pointers into it. Changes counts OnContentChanged so refused
 * edits can be shown to change nothing.
 */
#include "support/ZelTest.h"

#include "editors/core/EditorsCoreTestSupport.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELSectionCollection.h"

#include <memory>
#include <vector>

using namespace zel;

namespace property_manager_test {

class PropertyManagerTest : public ::testing::Test {
protected:
    // The lambdas capture this and read Selection and Focused when called, so assignments made
    // later in a test take effect at the next Activate.
    PropertyManagerTest() : Manager(Grid, &Prompter) {
        Manager.SelectedObjects = [this] { return Selection; };
        Manager.FocusedObject = [this] { return Focused; };
        Manager.SectionCollection = &Sections;
        Manager.OnContentChanged = [this] { ++Changes; };
    }

    // The type byte is assigned before the choice count is set; the returned pointer stays valid
    // because only the unique_ptr moves into Owned, not the object.
    TMultipleChoiceQuestion* AddChoiceQuestion(int AChoices, quint8 AType = qtSingleChoice) {
        auto question = std::make_unique<TMultipleChoiceQuestion>();
        question->AssignQuestionType(AType);
        question->ChangeChoiceCount(AChoices);
        auto* result = question.get();
        Owned.push_back(std::move(question));
        return result;
    }
    // Only TQuestion descendants get a type byte; for question sets and testlets AType is ignored,
    // which is why callers pass 0.
    template <class T>
    T* Add(quint8 AType) {
        auto object = std::make_unique<T>();
        if constexpr (std::is_base_of_v<TQuestion, T>)
            object->AssignQuestionType(AType);
        auto* result = object.get();
        Owned.push_back(std::move(object));
        return result;
    }
    // The inspector is cleared and the manager deactivated before Selection is swapped, so
    // Activate builds rows from the new selection only.
    void Select(std::vector<TTreeNodeHolder*> AObjects) {
        Manager.ClearInspector();
        Manager.Deactivate();
        Selection = std::move(AObjects);
        Manager.Activate();
    }
    // Category rows are skipped, so the lists compared in tests do not depend on how rows are
    // grouped.
    QStringList RowNames() const {
        QStringList names;
        for (const TPropertyRow* row : Grid.VisibleRows())
            if (!row->IsCategory())
                names.append(row->DisplayName);
        return names;
    }

    test::TEnglishTexts Texts;
    test::TScriptedPrompter Prompter;
    TPropertyGrid Grid;
    TZELSectionCollection Sections;
    TZELPropertyManager Manager;
    std::vector<std::unique_ptr<TTreeNodeHolder>> Owned;
    std::vector<TTreeNodeHolder*> Selection;
    TTreeNodeHolder* Focused = nullptr;
    int Changes = 0;
};

}  // namespace property_manager_test
using namespace property_manager_test;

// The property set follows the type byte, not the class: the same TMultipleChoiceQuestion gains
// pLimitRightChoiceCount only with qtMultipleChoice.
TEST_F(PropertyManagerTest, TheTableGivesEachTypeByteItsProperties) {
    auto* single = AddChoiceQuestion(4);
    auto* multi = AddChoiceQuestion(4, qtMultipleChoice);
    EXPECT_TRUE(Manager.PropertiesOf(multi).Contains(pLimitRightChoiceCount));
    EXPECT_FALSE(Manager.PropertiesOf(single).Contains(pLimitRightChoiceCount));
    EXPECT_EQ(Manager.PropertiesOf(Add<TImageQuestion>(qtHotArea)), (TPropertySet{pSection, pComplexity}));
    EXPECT_EQ(Manager.PropertiesOf(Add<TZELTestlet>(0)), (TPropertySet{pTimeLimit, pTitle}));
    // A type byte the table lacks (bit 7 set) shares nothing.
    EXPECT_TRUE(Manager.PropertiesOf(AddChoiceQuestion(4, 0x80)).IsEmpty());
}

// A choice question and a fill-in question share only Complexity and Section; a question with a
// question set, or with a type byte the table lacks, shares nothing, leaving the grid without
// rows.
TEST_F(PropertyManagerTest, SharedRowsAreTheIntersectionOfTheSelection) {
    auto* choice = AddChoiceQuestion(4);
    auto* blank = Add<TFillInTheBlankQuestion>(qtFillInTheBlank);
    Select({choice, blank});
    EXPECT_TRUE(Manager.IsActive());
    EXPECT_EQ(RowNames(), (QStringList{QStringLiteral("Complexity"), QStringLiteral("Section")}));

    auto* set = Add<TZELQuestionSet>(0);
    Select({choice, set});
    EXPECT_FALSE(Grid.HasRows());

    Select({choice, AddChoiceQuestion(4, 0x80)});
    EXPECT_FALSE(Grid.HasRows());
}

// The case study title row needs HasCaseStudy on every selected question; one question without it
// hides the row whichever order the selection has.
TEST_F(PropertyManagerTest, CaseStudyTitleOnlyWhenEverySelectedQuestionHasOne) {
    auto* with = AddChoiceQuestion(4);
    with->HasCaseStudy = true;
    auto* without = AddChoiceQuestion(4);
    for (auto order : {std::vector<TTreeNodeHolder*>{with, without}, std::vector<TTreeNodeHolder*>{without, with}}) {
        Select(order);
        EXPECT_EQ(Manager.RowOf(pCaseStudyTitle), nullptr);
    }
    without->HasCaseStudy = true;
    Select({with, without});
    ASSERT_NE(Manager.RowOf(pCaseStudyTitle), nullptr);
}

// With 4 and 6 choices selected, the count and last-letter rows start Blank. Entering 5 would cut
// the six-choice question, so the prompter asks; No keeps both counts and Changes at 0, Yes sets
// both to 5 and the last letter to "E", the fifth letter.
TEST_F(PropertyManagerTest, FewerChoicesAskFirstAndYesSetsCountAndLetterEverywhere) {
    auto* four = AddChoiceQuestion(4);
    auto* six = AddChoiceQuestion(6);
    Select({four, six});
    TPropertyRow* count = Manager.RowOf(pChoiceCount);
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->Blank);
    EXPECT_TRUE(count->Value.isEmpty());
    EXPECT_TRUE(Manager.RowOf(pLastLetter)->Blank);

    Prompter.Answers = {false};
    EXPECT_FALSE(Grid.EnterText(count, QStringLiteral("5")));
    EXPECT_EQ(Prompter.Questions,
              QStringList{QStringLiteral("Choices in some questions will be removed. Do you want to proceed?")});
    EXPECT_EQ(four->ChoiceCount, 4);
    EXPECT_EQ(six->ChoiceCount, 6);
    EXPECT_EQ(Changes, 0);

    Prompter.Answers = {true};
    EXPECT_TRUE(Grid.EnterText(count, QStringLiteral("5")));
    EXPECT_EQ(four->ChoiceCount, 5);
    EXPECT_EQ(six->ChoiceCount, 5);
    EXPECT_EQ(Manager.RowOf(pLastLetter)->Value, QStringLiteral("E"));
    EXPECT_EQ(Changes, 1);

    // Now 5 is the largest: more choices need no question.
    Prompter.Reset();
    // Lowercase "g" is taken as the seventh letter G, so the count becomes 7; since no question
    // has more than 5 choices, nothing is asked.
    EXPECT_TRUE(Grid.EnterText(Manager.RowOf(pLastLetter), QStringLiteral("g")));
    EXPECT_TRUE(Prompter.Questions.isEmpty());
    EXPECT_EQ(four->ChoiceCount, 7);
    EXPECT_EQ(Manager.RowOf(pLastLetter)->Value, QStringLiteral("G"));
}

// Each case is refused; an empty Warning means the refusal happens without any prompt, as for a
// two-letter or digit last letter. The checks after the loop expect the values the objects held
// before, 5, 1, 90 and 70, and no content change at all.
TEST_F(PropertyManagerTest, OutOfRangeValuesAreRefusedWithTheirRangeAndChangeNothing) {
    auto* a = AddChoiceQuestion(4);
    auto* b = AddChoiceQuestion(4);
    auto* c = Add<TFillInTheBlankQuestion>(qtFillInTheBlank);
    auto* d = Add<TFillInTheBlankQuestion>(qtFillInTheBlank);
    auto* e = Add<TDropAndConnectQuestion>(qtDropAndConnect);
    auto* f = Add<TDropAndConnectQuestion>(qtDropAndConnect);
    struct TCase {
        std::vector<TTreeNodeHolder*> Selection;
        TProperty Property;
        QString Text;
        QString Warning;  // empty: refused silently
    } cases[] = {
        {{a, b}, pChoiceCount, QStringLiteral("0"), QStringLiteral("Please enter an integer value from 1 to 26.")},
        {{a, b}, pChoiceCount, QStringLiteral("27"), QStringLiteral("Please enter an integer value from 1 to 26.")},
        {{a, b}, pComplexity, QStringLiteral("11"), QStringLiteral("Please enter an integer value from 1 to 10.")},
        {{a, b}, pLastLetter, QStringLiteral("ab"), {}},
        {{a, b}, pLastLetter, QStringLiteral("5"), {}},
        {{c, d}, pNumberOfAnswers, QStringLiteral("11"), QStringLiteral("Please enter an integer value from 1 to 10.")},
        {{e, f}, pObjectWidth, QStringLiteral("19"), QStringLiteral("Please enter an integer value from 20 to 200.")},
        {{e, f}, pObjectHeight, QStringLiteral("201"), QStringLiteral("Please enter an integer value from 20 to 200.")},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Text.toStdString());
        Select(t.Selection);
        Prompter.Reset();
        TPropertyRow* row = Manager.RowOf(t.Property);
        ASSERT_NE(row, nullptr);
        // Read before the edit so the row can be checked to keep its shown text after the refusal.
        const QString before = row->Value;
        EXPECT_FALSE(Grid.EnterText(row, t.Text));
        EXPECT_EQ(Prompter.Warnings, t.Warning.isEmpty() ? QStringList{} : QStringList{t.Warning});
        EXPECT_EQ(row->Value, before);
    }
    EXPECT_EQ(a->ChoiceCount, 4);
    EXPECT_EQ(a->ComplexityLevel, 5);
    EXPECT_EQ(c->CorrectAnswerCount, 1);
    EXPECT_EQ(e->BoxWidth, 90);
    EXPECT_EQ(f->BoxHeight, 70);
    EXPECT_EQ(Changes, 0);
}

// Differing TrimUserResponse values leave that row Blank while equal CaseSensitive values show
// "False"; choosing index 1 sets both questions to true and the row stops being Blank.
TEST_F(PropertyManagerTest, DifferingValuesShowBlankAndAChoiceAppliesToAll) {
    auto* c = Add<TFillInTheBlankQuestion>(qtFillInTheBlank);
    auto* d = Add<TFillInTheBlankQuestion>(qtFillInTheBlank);
    c->TrimUserResponse = false;
    Select({c, d});
    TPropertyRow* trim = Manager.RowOf(pTrimUsersResponse);
    EXPECT_TRUE(trim->Blank);
    EXPECT_EQ(Manager.RowOf(pCaseSensitive)->Value, QStringLiteral("False"));
    EXPECT_TRUE(Grid.EnterChoice(trim, 1));
    EXPECT_TRUE(c->TrimUserResponse);
    EXPECT_TRUE(d->TrimUserResponse);
    EXPECT_FALSE(trim->Blank);
}

// Changing the drag type asks first; No refuses and puts the list back at index 0 with both
// questions still single instance, Yes applies multiple instance to both.
TEST_F(PropertyManagerTest, DragTypeChangesOnlyOnYesAndOtherwiseTheListGoesBack) {
    auto* a = Add<TImageQuestion>(qtSelectAndPlace);
    auto* b = Add<TImageQuestion>(qtSelectAndPlace);
    Select({a, b});
    TPropertyRow* drag = Manager.RowOf(pDragTypeSelectAndPlace);
    ASSERT_NE(drag, nullptr);
    Prompter.Answers = {false};
    EXPECT_FALSE(Grid.EnterChoice(drag, 1));
    EXPECT_EQ(drag->ChoiceIndex, 0);
    EXPECT_EQ(a->DragDropType(), dtSingleInstance);
    Prompter.Answers = {true};
    EXPECT_TRUE(Grid.EnterChoice(drag, 1));
    EXPECT_EQ(a->DragDropType(), dtMultiplyInstance);
    EXPECT_EQ(b->DragDropType(), dtMultiplyInstance);
}

// With PageSetters set, the focused question b is changed through the page's SetChoiceCount,
// called exactly once; the unfocused a still reaches 6 choices without a page call.
TEST_F(PropertyManagerTest, TheFocusedQuestionChangesThroughItsPage) {
    struct TRecordingPage : TPropertyPageSetters {
        std::vector<std::pair<TQuestion*, int>> Calls;
        bool SetChoiceCount(TQuestion* AQuestion, int ACount) override {
            Calls.emplace_back(AQuestion, ACount);
            static_cast<TMultipleChoiceQuestion*>(AQuestion)->ChangeChoiceCount(ACount);
            return true;
        }
    } page;
    auto* a = AddChoiceQuestion(4);
    auto* b = AddChoiceQuestion(4);
    Manager.PageSetters = &page;
    Focused = b;
    Select({a, b});
    EXPECT_TRUE(Grid.EnterText(Manager.RowOf(pChoiceCount), QStringLiteral("6")));
    ASSERT_EQ(page.Calls.size(), 1u);
    EXPECT_EQ(page.Calls[0].first, b);
    EXPECT_EQ(a->ChoiceCount, 6);
    EXPECT_EQ(b->ChoiceCount, 6);
}

// With nothing remembered the first non-category row is selected; a remembered Section row is
// found again by name in the next selection, and when the new rows lack it, as for two testlets,
// the selection falls back to the last visible row here.
TEST_F(PropertyManagerTest, ARememberedRowIsSelectedAgain) {
    auto* a = AddChoiceQuestion(4);
    auto* b = AddChoiceQuestion(4);
    auto* c = Add<TFillInTheBlankQuestion>(qtFillInTheBlank);
    Select({a, b});
    // Nothing remembered: the first row that is no category.
    ASSERT_NE(Grid.Selected(), nullptr);
    EXPECT_FALSE(Grid.Selected()->IsCategory());
    Grid.Select(Manager.RowOf(pSection));
    Select({a, c});
    ASSERT_NE(Grid.Selected(), nullptr);
    EXPECT_EQ(Grid.Selected()->DisplayName, QStringLiteral("Section"));

    // A remembered row the new rows lack: the row at its index, or the last.
    Grid.Select(Manager.RowOf(pSection));
    auto* set1 = Add<TZELTestlet>(0);
    auto* set2 = Add<TZELTestlet>(0);
    Select({set1, set2});
    ASSERT_NE(Grid.Selected(), nullptr);
    EXPECT_EQ(Grid.Selected(), Grid.VisibleRows().back());
}
