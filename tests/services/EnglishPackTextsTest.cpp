/*
 * Checks that the English pack each program ships reads word for word as a fixed table of quoted
 * texts. Each row of the table pairs a key with its exact English text and a tag saying which
 * program's pack it belongs to. The single test builds a designer store and a manager store, takes
 * the language at index 0 of each and asserts it is titled English. It then walks the table once,
 * comparing each row against the pack or packs its tag selects, so a common row is checked in both
 * programs.
 */
#include "support/ZelTest.h"

#include "services/base/LocalizationStore.h"
#include "services/ProgramLocalizationStores.h"

using namespace zel;

namespace {

// Selects the store a row is checked against: Common rows in both, Designer rows only in the
// designer store, and Player rows only in the manager store.
enum class TPack { Common, Designer, Player };

// Key and text are narrow UTF-8 literals, turned into QString only when checked. A row given just
// two values defaults to Common.
struct TQuotedText {
    const char* Key;
    const char* Text;
    TPack Pack = TPack::Common;
};

// Texts whose English wording is fixed: messages users and help pages
// quote, names that appear in the exam tree and in printed exams. Each must
// read exactly so in the shipped English pack.
const TQuotedText kQuotedTexts[] = {
    {"DEFAULT_LANGUAGE", "Auto"},
    {"INVALID_FILE_FORMAT", "Invalid file format or corrupted file."},
    {"UNKNOWN_EXAM_TYPE", "Unknown exam type."},
    {"UNKNOWN_QUESTION_SET_TYPE", "Unknown question set type."},
    {"UNKNOWN_QUESTION_TYPE", "Unknown question type."},
    {"INCORRECT_PASSWORD_MESSAGE",
     "The password is incorrect. Please retype the password. Letters in passwords must be typed using correct case."},
    {"ADD_EXAM_ERROR",
     "File currently in use by another program (possibly by ZEL Designer). Close the file before adding it to the "
     "exam list",
     TPack::Player},
    // The designer adds nothing to an exam list: it says so in its own words.
    {"ADD_EXAM_ERROR",
     "The file is in use by another program (possibly by ZEL Player or another ZEL Designer window). Close the file "
     "there and try again.",
     TPack::Designer},
    {"EXAM_CAPTION", "Exam"},
    {"MULTIPLE_CHOICE", "Multiple Choice"},
    {"SELECT_AND_PLACE", "Select and Place"},
    {"POINT_AND_SHOT", "Point and Shoot"},
    {"CREATE_A_TREE", "Create a Tree"},
    {"BUILD_LIST_AND_REORDER", "Build List and Reorder"},
    {"DROP_AND_CONNECT", "Drop and Connect"},
    {"FILL_IN_THE_BLANK", "Fill in the Blank"},
    {"HOT_AREA", "Hot Area"},
    {"CASE_STUDY_TITLE", "Case Study Title"},
    {"CONNECTORS", "Connectors"},
    {"ANSWER_CHOICES_TITLE_PROPERTY", "Answer Choices Title"},
    {"TREE_STRUCTURE_TITLE_PROPERTY", "Tree Structure Title"},
    {"ORDERED_LIST_TITLE_PROPERTY", "Ordered List Title"},
    {"FILL_IN_THE_BLANK_ANSWER_UNION_OR", "-or-"},
    {"QUESTION_UPPER", "QUESTION"},
    {"EXPLANATION_REFERENCE_TITLE", "Explanation/Reference"},
    {"EXHIBIT_BEGIN", "Exhibit:"},
    {"EXHIBIT_AFTER", "(exhibit):"},
    {"CANT_OPEN_INTERNET_BROWSER", "Could not start your Internet Browser."},
    {"LANGUAGE_TITLE_NOT_FOUND", "Language title not found."},
    {"LANGUAGE_TITLE_EXIST", "This language is already exist."},
    {"DELETE_STANDART_LANGUAGE_MESSAGE",
     "You can not delete this language. It is the language that the program supports formally."},
    {"CHANGE_STANDART_LANGUAGE_MESSAGE",
     "You can not change this language. It is the language that the program supports formally."},
    {"DELETE_LANGUAGE_PROMPT", "Are you sure you want to remove this language?"},
    {"EXAM", "Exam"},
    {"QUESTION_SET", "Question Set"},
    {"TESTLET", "Testlet"},
    {"QUESTION", "Question"},
    {"SECTION", "Section"},
    {"NULL_SECTION_NAME", "(none)"},
    {"DEFAULT_TESTLET_TITLE", "Case Study"},
    {"DELETE_EXAM_PROMPT", "Are you sure you want to delete this exam?"},
    {"DELETE_EXAM_TITLE", "Confirm Exam Delete"},
    {"DELETE_QUESTION_PROMPT", "Are you sure you want to delete this question?"},
    {"DELETE_QUESTION_TITLE", "Confirm Question Delete"},
    {"SingleSelectRadioButton", "Multiple Choice (&Single Select)", TPack::Designer},
    {"SingleSelectWithCaseRadioButton", "Multiple Choice (Single Select) with &Case Study", TPack::Designer},
    {"MultipleSelectRadioButton", "Multiple Choice (&Multiple Select)", TPack::Designer},
    {"MultipleSelectWithCaseStudy", "M&ultiple Choice (Multiple Select) with Case Study", TPack::Designer},
    {"IncompleteTextLabel", "= Incomplete Items", TPack::Player},
};

}  // namespace

TEST(EnglishPack, QuotedTextsReadWordForWord) {
    SetGlobalLocalizationStore(nullptr);
    // Both stores are built without a database. Saving on destroy is switched off for each, so
    // going out of scope does not store a language choice.
    TDesignerLocalizationStore designer(nullptr);
    TManagerLocalizationStore player(nullptr);
    designer.SetSaveSettingsOnDestroy(false);
    player.SetSaveSettingsOnDestroy(false);
    // Index 0 is assumed to hold English in both stores. The title asserts stop the test before
    // any text is compared if it does not.
    TLanguage* designerEnglish = designer.GetLanguage(0);
    TLanguage* playerEnglish = player.GetLanguage(0);
    ASSERT_EQ(designerEnglish->Title(), QStringLiteral("English"));
    ASSERT_EQ(playerEnglish->Title(), QStringLiteral("English"));

    // ADD_EXAM_ERROR appears twice, once per program, so a key alone does not identify a row. Each
    // expectation streams the key so a failure names it, and a Common row that is wrong in both
    // packs reports two failures.
    for (const TQuotedText& quoted : kQuotedTexts) {
        const QString key = QString::fromUtf8(quoted.Key);
        const QString text = QString::fromUtf8(quoted.Text);
        // A common text reads the same in both programs.
        if (quoted.Pack != TPack::Player) {
            EXPECT_EQ(designerEnglish->GetString(key), text) << quoted.Key;
        }
        // Designer rows are skipped here just as Player rows are skipped above. The designer's own
        // ADD_EXAM_ERROR wording is therefore never compared with the player's.
        if (quoted.Pack != TPack::Designer) {
            EXPECT_EQ(playerEnglish->GetString(key), text) << quoted.Key;
        }
    }
}
