/*
 * Checks two pure mappings: which editor page each explorer object and question type code opens,
 * and which commands ComputeCommandStates enables or checks for a given TCommandContext. Contexts
 * are built by copying a base context and changing a few fields. Single entries of the returned
 * state map, looked up by action name, are compared against tables of expected results. Unknown
 * objects and unknown type codes must throw.
 */
#include "designer/document/DesignerCommandRules.h"
#include "designer/document/DesignerPageMap.h"
#include "model/ZELClipboardFormats.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "support/ZelTest.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

// The collection opens the properties page, while exams, case study exams and question sets share
// the exam page. A testlet gets the case study page, and a null object throws instead of getting a
// default page.
TEST(PageMapTest, EveryObjectKindHasItsPage) {
    TZELExamCollection collection;
    TZELExam exam;
    TZELCaseStudyExam caseStudyExam;
    TZELQuestionSet set;
    TZELTestlet testlet;
    EXPECT_EQ(PageKindForObject(&collection), TPageKind::pkProperties);
    EXPECT_EQ(PageKindForObject(&exam), TPageKind::pkExam);
    EXPECT_EQ(PageKindForObject(&caseStudyExam), TPageKind::pkExam);
    EXPECT_EQ(PageKindForObject(&set), TPageKind::pkExam);
    EXPECT_EQ(PageKindForObject(&testlet), TPageKind::pkCaseStudy);
    EXPECT_THROW(PageKindForObject(nullptr), EZELUnknownExamExplorerItemType);

    // In these rows 0x81 maps like 1 and 0x89 like 9, so the expected page is checked on both
    // forms of those codes.
    const std::pair<int, TPageKind> types[] = {
        {0, TPageKind::pkMultipleChoice}, {1, TPageKind::pkMultipleChoice}, {0x81, TPageKind::pkMultipleChoice},
        {2, TPageKind::pkSelectAndPlace}, {3, TPageKind::pkPointAndShoot},  {4, TPageKind::pkCreateATree},
        {5, TPageKind::pkCreateATree},    {7, TPageKind::pkDropAndConnect}, {8, TPageKind::pkFillInTheBlank},
        {9, TPageKind::pkHotArea},        {0x89, TPageKind::pkHotArea},
    };
    for (const auto& [type, kind] : types)
        EXPECT_EQ(PageKindForQuestionType(quint8(type)), kind) << type;
    // Codes 6, 10, 0x7F and 0x86 have no page and must throw EZELUnknownQuestionType rather than
    // fall back to any page.
    for (int type : {6, 10, 0x7F, 0x86})
        EXPECT_THROW(PageKindForQuestionType(quint8(type)), EZELUnknownQuestionType) << type;

    // A question created as type 0 and then retyped to 0x81 is mapped by its assigned type, which
    // here still gives the multiple-choice page.
    std::unique_ptr<TQuestion> question = CreateQuestionOfType(0);
    question->AssignQuestionType(0x81);
    EXPECT_EQ(PageKindForObject(question.get()), TPageKind::pkMultipleChoice);
}

// Each case puts one clipboard format on an open document with the tree focused. Paste is on only
// when that format fits both the focused node and the file kind. For example, a question goes onto
// an exam or question in a normal file, and onto a set or testlet in a case study file, but never
// onto the collection. An unknown format such as plain text is always refused.
TEST(CommandRulesTest, PasteFollowsTheFirstClipboardFormatAndTheFocusedObject) {
    using F = TFocusedKind;
    struct TCase {
        QString Format;
        bool CaseStudyFile;
        F Focused;
        bool Enabled;
    };
    const TCase cases[] = {
        {ClipboardFormatQuestion, false, F::fkExam, true},
        {ClipboardFormatQuestion, false, F::fkQuestion, true},
        {ClipboardFormatQuestion, true, F::fkQuestionSet, true},
        {ClipboardFormatQuestion, true, F::fkTestlet, true},
        {ClipboardFormatQuestion, false, F::fkCollection, false},
        {ClipboardFormatQuestion, true, F::fkCaseStudyExam, false},
        {ClipboardFormatQuestion, false, F::fkNone, false},
        {ClipboardFormatExam, false, F::fkCollection, true},
        {ClipboardFormatExam, true, F::fkCollection, false},
        {ClipboardFormatCaseStudyExam, true, F::fkQuestion, true},
        {ClipboardFormatCaseStudyExam, false, F::fkExam, false},
        {ClipboardFormatQuestionSet, true, F::fkCaseStudyExam, true},
        {ClipboardFormatQuestionSet, true, F::fkQuestion, true},
        {ClipboardFormatQuestionSet, false, F::fkQuestion, false},
        {ClipboardFormatQuestionSet, true, F::fkCollection, false},
        {QStringLiteral("text/plain"), false, F::fkExam, false},
    };
    // A fresh context per case keeps fields set by one case from leaking into the next.
    for (const TCase& c : cases) {
        TCommandContext context;
        context.DocumentOpen = true;
        context.TreeFocused = true;
        context.CaseStudyFile = c.CaseStudyFile;
        context.Focused = c.Focused;
        context.ClipboardFormats = {c.Format};
        EXPECT_EQ(ComputeCommandStates(context)[QStringLiteral("acEditPaste")].Enabled, c.Enabled)
            << c.Format.toStdString() << " on " << int(c.Focused) << " case study " << c.CaseStudyFile;
    }
}

TEST(CommandRulesTest, TheEnablingTable) {
    using F = TFocusedKind;
    // The default context stands for no open document.
    TCommandContext closed;
    TCommandContext tree;
    tree.DocumentOpen = true;
    tree.TreeFocused = true;
    tree.Focused = F::fkQuestion;
    tree.SelectedCount = 1;
    tree.HasNodeBefore = true;
    // Preview is the tree context with DesignView off, which turns off save and new.
    TCommandContext preview = tree;
    preview.DesignView = false;
    // Text mode with the focus in an editor that has a selection and undo: copy and undo follow
    // the editor here, not the tree.
    TCommandContext text = tree;
    text.TreeFocused = false;
    text.TextMode = true;
    text.EditorHasSelection = true;
    text.EditorCanUndo = true;
    // With the find box focused, copy is off even though the editor behind it has a selection.
    TCommandContext findBox = text;
    findBox.FindBoxFocused = true;
    // The collection root with nothing before it: it can't be copied or moved.
    TCommandContext root = tree;
    root.Focused = F::fkCollection;
    root.HasNodeBefore = false;
    TCommandContext caseExam = tree;
    caseExam.CaseStudyFile = true;
    caseExam.Focused = F::fkCaseStudyExam;
    // Tree undo is on only when HasUndoQuestion is set; redo stays off.
    TCommandContext undoable = tree;
    undoable.HasUndoQuestion = true;

    struct TRow {
        const char* Action;
        const TCommandContext* Context;
        bool Enabled;
    };
    // The move and navigate rows follow the base context, which sets only HasNodeBefore: up and
    // previous are on, down and next are off. Select all is on even with no document open, while
    // go-to is not.
    const TRow rows[] = {
        {"acFileSave", &closed, false},         {"acFileSave", &tree, true},
        {"acFileSave", &preview, false},        {"acFileNew", &closed, true},
        {"acFileNew", &preview, false},         {"acEditCopy", &tree, true},
        {"acEditCopy", &root, false},           {"acEditCopy", &text, true},
        {"acEditCopy", &findBox, false},        {"acEditCutHotKey", &tree, true},
        {"acEditDelete", &preview, false},      {"acEditUndo", &tree, false},
        {"acEditUndo", &undoable, true},        {"acEditUndo", &text, true},
        {"acEditRedo", &undoable, false},       {"acExamNewQuestion", &tree, true},
        {"acExamNewQuestion", &caseExam, false}, {"acExamNewTestlet", &caseExam, true},
        {"acExamNewTestlet", &tree, false},     {"acExamMoveUp", &tree, true},
        {"acExamMoveDown", &tree, false},       {"acExamToPrevItem", &tree, true},
        {"acExamToNextItem", &tree, false},     {"acExamMoveTo", &tree, true},
        {"acExamMoveTo", &root, false},         {"acEditInsertPicture", &text, false},
        {"acExamGoTo", &closed, false},         {"acEditSelectAll", &closed, true},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(ComputeCommandStates(*row.Context)[QString::fromLatin1(row.Action)].Enabled, row.Enabled)
            << row.Action;

    // A nonzero auto-save period checks Enable auto save. The default context, with no period set,
    // checks Disable instead.
    TCommandContext saving;
    saving.AutoSavePeriod = 5;
    EXPECT_TRUE(ComputeCommandStates(saving)[QStringLiteral("acEnableAutoSave")].Checked);
    EXPECT_FALSE(ComputeCommandStates(saving)[QStringLiteral("acDisableAutoSave")].Checked);
    EXPECT_TRUE(ComputeCommandStates(closed)[QStringLiteral("acDisableAutoSave")].Checked);
}

}  // namespace
}  // namespace zel
