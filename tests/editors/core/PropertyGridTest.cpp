/*
 * Tests integer parsing, row ordering and visibility, and the accept-then-announce flow of the
 * property grid, then the design frame rows that bind one question or question set to grid rows.
 * Names flattens what the grid currently shows into display names, so each check compares the rows
 * a user would see, in order. The DesignFrameRowsTest fixture holds English texts, a scripted
 * prompter, a grid and a section collection. Each test wires TDesignFrameRows to that grid and
 * prompter and sets Question or QuestionSet, plus SectionCollection, before calling Load. Refusals
 * are observed through Prompter.Warnings, the row's Value and a count of OnContentChanged calls.
 */
#include "support/ZelTest.h"

#include "editors/core/EditorsCoreTestSupport.h"
#include "editors/core/DesignFrameRows.h"
#include "editors/core/PropertyGrid.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELSectionCollection.h"

#include <memory>

using namespace zel;

namespace {

// Collects the DisplayName of each row VisibleRows returns, category rows included; rows under a
// collapsed category are absent, as the check after Expanded = false shows.
QStringList Names(const TPropertyGrid& AGrid) {
    QStringList names;
    for (const TPropertyRow* row : AGrid.VisibleRows())
        names.append(row->DisplayName);
    return names;
}

}  // namespace

// Surrounding spaces are trimmed and a minus sign is allowed, but decimal points, exponents,
// non-ASCII digits and anything outside the int range are refused; 2147483648 is one past the
// largest int, so it fails like the eleven-digit case.
TEST(PropertyGrid, IntegerTextIsPlainAsciiDigitsInRange) {
    struct TCase {
        QString Text;
        bool Ok;
        int Value;
    } cases[] = {
        {QStringLiteral("10"), true, 10},
        {QStringLiteral(" 7 "), true, 7},
        {QStringLiteral("-3"), true, -3},
        {QStringLiteral(""), false, 0},
        {QStringLiteral("abc"), false, 0},
        {QStringLiteral("5.0"), false, 0},
        {QStringLiteral("1e3"), false, 0},
        {QStringLiteral("99999999999"), false, 0},
        {QStringLiteral("2147483648"), false, 0},
        {QString::fromUtf8("\xd9\xa5"), false, 0},          // Arabic-Indic five
        {QString::fromUtf8("\xef\xbc\x95"), false, 0},      // full-width five
    };
    for (const TCase& c : cases) {
        // The parsed value is only asserted when parsing succeeds; after a refusal its content is
        // left unchecked.
        int value = 0;
        EXPECT_EQ(ParseGridInteger(c.Text, value), c.Ok) << c.Text.toStdString();
        if (c.Ok) {
            EXPECT_EQ(value, c.Value);
        }
    }
}

// Rows under a category keep their insertion order until SortByName is set, then sort by
// DisplayName, with the category row itself still first; collapsing the category hides its rows
// but keeps the category.
TEST(PropertyGrid, GroupedRowsKeepTheirOrderAlphabeticalRowsSortByName) {
    TPropertyGrid grid;
    TPropertyRow* category = grid.AddCategory(nullptr, QStringLiteral("Question"));
    grid.AddRow(category, prkText, QStringLiteral("Section"));
    grid.AddRow(category, prkText, QStringLiteral("Complexity"));
    EXPECT_EQ(Names(grid), (QStringList{QStringLiteral("Question"), QStringLiteral("Section"),
                                        QStringLiteral("Complexity")}));
    category->SortByName = true;
    EXPECT_EQ(Names(grid), (QStringList{QStringLiteral("Question"), QStringLiteral("Complexity"),
                                        QStringLiteral("Section")}));
    category->Expanded = false;
    EXPECT_EQ(Names(grid), QStringList{QStringLiteral("Question")});

    // SetCategoryType announces only a real change: the second call with the same iktAlpha mode
    // leaves the count at one.
    int modeChanges = 0;
    grid.OnCategoryTypeChanged = [&] { ++modeChanges; };
    grid.SetCategoryType(iktAlpha);
    grid.SetCategoryType(iktAlpha);
    EXPECT_EQ(modeChanges, 1);
}

// EnterText consults OnAccept first; a false keeps the old Value "4" and skips OnChanged, a true
// stores the text and fires OnChanged exactly once.
TEST(PropertyGrid, ARefusedValueKeepsTheRowAndAnAcceptedOneIsAnnounced) {
    TPropertyGrid grid;
    TPropertyRow* row = grid.AddRow(nullptr, prkInteger, QStringLiteral("Count"), QStringLiteral("4"));
    int changes = 0;
    row->OnAccept = [](const QString& AText) { return AText != QStringLiteral("0"); };
    row->OnChanged = [&] { ++changes; };
    EXPECT_FALSE(grid.EnterText(row, QStringLiteral("0")));
    EXPECT_EQ(row->Value, QStringLiteral("4"));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(grid.EnterText(row, QStringLiteral("6")));
    EXPECT_EQ(row->Value, QStringLiteral("6"));
    EXPECT_EQ(changes, 1);

    // A list row created with index -1 starts Blank; text that is none of its items is refused,
    // and EnterChoice(1) stores the second item "True" and clears Blank.
    TPropertyRow* list = grid.AddListRow(nullptr, QStringLiteral("Flag"), {QStringLiteral("False"), QStringLiteral("True")}, -1);
    EXPECT_TRUE(list->Blank);
    EXPECT_FALSE(grid.EnterText(list, QStringLiteral("Maybe")));
    EXPECT_TRUE(grid.EnterChoice(list, 1));
    EXPECT_EQ(list->Value, QStringLiteral("True"));
    EXPECT_FALSE(list->Blank);
}

class DesignFrameRowsTest : public ::testing::Test {
protected:
    test::TEnglishTexts Texts;
    test::TScriptedPrompter Prompter;
    TPropertyGrid Grid;
    TZELSectionCollection Sections;
};

// Complexity takes 1 to 10 and the time limit 1 to 180; text the integer parser refuses gets the
// same range warning as an out-of-range number, and a refusal changes neither the model nor the
// row.
TEST_F(DesignFrameRowsTest, RangeChecksRefuseWithTheFilledWarningAndChangeNothing) {
    TMultipleChoiceQuestion question;
    question.ComplexityLevel = 3;
    TZELQuestionSet set;
    set.TimeLimit = 30;
    const QString complexityWarning = QStringLiteral("Please enter an integer value from 1 to 10.");
    const QString timeWarning = QStringLiteral("Please enter an integer value from 1 to 180.");
    struct TCase {
        bool OnQuestion;
        QString Text;
        QString Warning;  // empty: taken
    } cases[] = {
        {true, QStringLiteral("0"), complexityWarning},
        {true, QStringLiteral("11"), complexityWarning},
        {true, QStringLiteral("abc"), complexityWarning},
        {true, QStringLiteral(""), complexityWarning},
        {true, QStringLiteral("99999999999"), complexityWarning},
        {true, QStringLiteral("5.0"), complexityWarning},
        {true, QString::fromUtf8("\xd9\xa5"), complexityWarning},
        {true, QStringLiteral("10"), {}},
        {false, QStringLiteral("181"), timeWarning},
        {false, QStringLiteral("0"), timeWarning},
        {false, QStringLiteral("180"), {}},
    };
    for (const TCase& c : cases) {
        // Grid and Prompter are fixture members shared by every case, so both are emptied before
        // new rows are built, keeping one case's rows and warnings out of the next.
        Grid.Clear();
        Prompter.Reset();
        TDesignFrameRows rows(Grid, &Prompter);
        rows.SectionCollection = &Sections;
        int changes = 0;
        rows.OnContentChanged = [&] { ++changes; };
        if (c.OnQuestion)
            rows.Question = &question;
        else
            rows.QuestionSet = &set;
        rows.Load();
        TPropertyRow* row = c.OnQuestion ? rows.ComplexityRow() : rows.TimeLimitRow();
        ASSERT_NE(row, nullptr);
        // Read before the edit so a refusal can be checked to leave both the model field and the
        // row's shown text at this value.
        const int before = c.OnQuestion ? question.ComplexityLevel : set.TimeLimit;
        const bool taken = Grid.EnterText(row, c.Text);
        SCOPED_TRACE(c.Text.toStdString());
        if (c.Warning.isEmpty()) {
            EXPECT_TRUE(taken);
            EXPECT_TRUE(Prompter.Warnings.isEmpty());
            // Accepted cases are plain digits, so toInt yields exactly the value that should now
            // be stored.
            EXPECT_EQ(c.OnQuestion ? question.ComplexityLevel : set.TimeLimit, c.Text.toInt());
            EXPECT_EQ(changes, 1);
        } else {
            EXPECT_FALSE(taken);
            EXPECT_EQ(Prompter.Warnings, QStringList{c.Warning});
            EXPECT_EQ(c.OnQuestion ? question.ComplexityLevel : set.TimeLimit, before);
            EXPECT_EQ(row->Value, QString::number(before));
            EXPECT_EQ(changes, 0);
        }
    }
}

// The section row offers "(none)" as choice 0 and then the sections in collection order, so choice
// 1 is "Networks", the first one added; the exhibits row reads "(empty)" at zero exhibits and
// "(collection)" from one on.
TEST_F(DesignFrameRowsTest, QuestionRowsShowSectionExhibitsAndComplexityWithTheirDescriptions) {
    Sections.AddNewSection(QStringLiteral("Networks"));
    TZELSection* storage = Sections.AddNewSection(QStringLiteral("Storage"));
    TMultipleChoiceQuestion question;
    question.SetSectionID(storage->SectionID);
    TDesignFrameRows rows(Grid, &Prompter);
    rows.Question = &question;
    rows.SectionCollection = &Sections;
    QString shown;
    rows.OnSectionShown = [&](const QString& AText) { shown = AText; };
    rows.Load();

    EXPECT_EQ(Names(Grid), (QStringList{QStringLiteral("Question"), QStringLiteral("Complexity"),
                                        QStringLiteral("Exhibits"), QStringLiteral("Section")}));
    EXPECT_EQ(rows.SectionRow()->Value, QStringLiteral("Storage"));
    EXPECT_EQ(rows.ExhibitsRow()->Value, QStringLiteral("(empty)"));
    EXPECT_EQ(rows.DescriptionOf(rows.SectionRow()), QStringLiteral("Defines the section of the question."));
    EXPECT_EQ(rows.DescriptionOf(rows.ExhibitsRow()),
              QStringLiteral("The collection of exhibits associated with the question."));
    rows.SetExhibitCount(1);
    EXPECT_EQ(rows.ExhibitsRow()->Value, QStringLiteral("(collection)"));

    EXPECT_TRUE(Grid.EnterChoice(rows.SectionRow(), 0));
    EXPECT_EQ(question.SectionID(), NoSectionID);
    EXPECT_EQ(shown, QStringLiteral("(none)"));
    EXPECT_TRUE(Grid.EnterChoice(rows.SectionRow(), 1));
    EXPECT_EQ(question.SectionID(), Sections.GetSection(0)->SectionID);
}

// In alphabetical mode Load returns the grid root as the parent, and the testlet's rows hang there
// with no category row; an ExhibitCount of 2 shows "(collection)", and both descriptions are the
// testlet wording rather than the question wording.
TEST_F(DesignFrameRowsTest, TestletRowsInAlphabeticalModeHangFromTheRoot) {
    TZELTestlet testlet;
    testlet.ExhibitCount = 2;
    Grid.SetCategoryType(iktAlpha);
    TDesignFrameRows rows(Grid, &Prompter);
    rows.QuestionSet = &testlet;
    EXPECT_EQ(rows.Load(), &Grid.Root());
    EXPECT_EQ(Names(Grid), (QStringList{QStringLiteral("Exhibits"), QStringLiteral("Time Limit (min.)")}));
    EXPECT_EQ(rows.ExhibitsRow()->Value, QStringLiteral("(collection)"));
    EXPECT_EQ(rows.DescriptionOf(rows.TimeLimitRow()),
              QStringLiteral("Defines the time limit for answering the testlet questions."));
    EXPECT_EQ(rows.DescriptionOf(rows.ExhibitsRow()),
              QStringLiteral("The collection of exhibits associated with the case study."));
}
