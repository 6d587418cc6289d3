/*
 * Turns a snapshot of the window's state into enabled and checked flags for each action name, so
 * the rules can be checked without the window. FocusedKindOf reduces the focused tree object to a
 * kind. ComputeCommandStates derives each command from the context and calls TreePasteEnabled for
 * paste while the tree, not a text editor, has the focus.
 */
#include "designer/document/DesignerCommandRules.h"

#include "model/ZELClipboardFormats.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"

namespace zel {

// The case-study exam is tested before the exam, and the testlet before the question set, so an
// object that passes both tests gets the first kind. An unknown object gives fkNone.
TFocusedKind FocusedKindOf(const TTreeNodeHolder* AObject) {
    if (!AObject)
        return TFocusedKind::fkNone;
    if (dynamic_cast<const TZELExamCollection*>(AObject))
        return TFocusedKind::fkCollection;
    if (dynamic_cast<const TZELCaseStudyExam*>(AObject))
        return TFocusedKind::fkCaseStudyExam;
    if (dynamic_cast<const TZELExam*>(AObject))
        return TFocusedKind::fkExam;
    if (dynamic_cast<const TZELTestlet*>(AObject))
        return TFocusedKind::fkTestlet;
    if (dynamic_cast<const TZELQuestionSet*>(AObject))
        return TFocusedKind::fkQuestionSet;
    if (dynamic_cast<const TQuestion*>(AObject))
        return TFocusedKind::fkQuestion;
    return TFocusedKind::fkNone;
}

namespace {

bool IsContainer(TFocusedKind AKind) {
    return AKind == TFocusedKind::fkExam || AKind == TFocusedKind::fkCaseStudyExam ||
           AKind == TFocusedKind::fkQuestionSet || AKind == TFocusedKind::fkTestlet;
}

bool IsSet(TFocusedKind AKind) { return AKind == TFocusedKind::fkQuestionSet || AKind == TFocusedKind::fkTestlet; }

}  // namespace

// Only the first listed format that is one of these four decides; later ones are never looked at,
// and a list with none of them gives false. For example, a question on the clipboard with a
// case-study exam focused gives false, since a question pastes only into an exam, into a set or
// beside a question.
bool TreePasteEnabled(const TCommandContext& c) {
    if (!c.TreeFocused || !c.DocumentOpen)
        return false;
    for (const QString& format : c.ClipboardFormats) {
        if (format == ClipboardFormatExam)
            return !c.CaseStudyFile;
        if (format == ClipboardFormatCaseStudyExam)
            return c.CaseStudyFile;
        if (format == ClipboardFormatQuestionSet)
            return c.Focused == TFocusedKind::fkCaseStudyExam || IsSet(c.Focused) ||
                   (c.Focused == TFocusedKind::fkQuestion && c.CaseStudyFile);
        if (format == ClipboardFormatQuestion)
            return c.Focused == TFocusedKind::fkExam || IsSet(c.Focused) || c.Focused == TFocusedKind::fkQuestion;
    }
    return false;
}

std::map<QString, TCommandState> ComputeCommandStates(const TCommandContext& c) {
    std::map<QString, TCommandState> s;
    // Writes or overwrites the entry of AName; checked defaults to false.
    auto on = [&s](const char* AName, bool AEnabled, bool AChecked = false) {
        s[QString::fromLatin1(AName)] = TCommandState{AEnabled, AChecked};
    };
    const bool design = c.DesignView;
    // Open, text and rich modes count only in design view, so every command gated by them is off
    // in any other view.
    const bool open = c.DocumentOpen && design;
    const bool text = c.TextMode && design;
    const bool rich = c.RichTextMode && design;
    const TFocusedKind f = c.Focused;
    const bool containerOrQuestion = IsContainer(f) || f == TFocusedKind::fkQuestion;

    on("acFileNew", design);
    on("acFileNewStandardExam", design);
    on("acFileNewCaseStudyExam", design);
    on("acFileOpen", design);
    on("acFileImport", design);
    on("acFileClose", open);
    on("acFileSave", open);
    on("acFileSaveAs", open);
    // The two act as a pair of choices: exactly one is checked, according to whether the period is
    // 0.
    on("acDisableAutoSave", true, c.AutoSavePeriod == 0);
    on("acEnableAutoSave", true, c.AutoSavePeriod != 0);
    on("acFilePageSetup", open);
    on("acFilePrintPreview", open);
    // Print is offered in design view and from the preview's own bar.
    on("acFilePrint", c.DocumentOpen);
    on("acFileProperties", open);
    on("acFileExit", true);

    bool copy = false;
    bool paste = false;
    bool undo = false;
    bool redo = false;
    if (text) {
        // The copy flag also drives Cut, Delete and the cut hot key below.
        copy = !c.FindBoxFocused && c.EditorHasSelection;
        paste = c.EditorCanPaste;
    } else {
        copy = c.TreeFocused && design && c.DocumentOpen && containerOrQuestion;
        paste = design && TreePasteEnabled(c);
    }
    // Tree focus is tested first, so the tree's question undo wins over an editor's undo.
    if (c.TreeFocused && design) {
        undo = c.HasUndoQuestion;
        redo = c.HasRedoQuestion;
    } else if (text) {
        undo = c.EditorCanUndo;
        redo = c.EditorCanRedo;
    }
    on("acEditUndo", undo);
    on("acEditRedo", redo);
    on("acEditCut", copy);
    on("acEditCopy", copy);
    on("acEditPaste", paste);
    on("acEditDelete", copy);
    on("acEditCutHotKey", copy);
    on("acEditSelectAll", true);
    on("acEditFind", open);
    on("acEditFindNext", open);
    on("acEditReplace", open);
    on("acEditInsertPicture", rich);
    on("acProxySettings", true);

    on("acViewExamExplorer", design);
    on("acViewPropertiesWindow", design);
    on("acViewPropertiesForPopUpMenu", design);
    on("acSpellChecking", true);
    on("acViewSetDefaultLayout", true);

    on("acExamNewQuestion", open && (f == TFocusedKind::fkQuestion || f == TFocusedKind::fkExam || IsSet(f)));
    on("acExamNewExam", open);
    const bool setParent = f == TFocusedKind::fkCaseStudyExam || IsSet(f) || f == TFocusedKind::fkQuestion;
    // Testlets and question sets are offered only in case-study files.
    on("acExamNewTestlet", open && c.CaseStudyFile && setParent);
    on("acExamNewQuestionSet", open && c.CaseStudyFile && setParent);
    const bool focused = f != TFocusedKind::fkNone;
    const bool many = c.SelectedCount > 1;
    // With several selected, moving is always offered; with one selected, it needs a neighbour on
    // that side; with none selected, it is off.
    on("acExamMoveUp", open && focused && (many || (c.SelectedCount == 1 && c.HasNodeBefore)));
    on("acExamMoveDown", open && focused && (many || (c.SelectedCount == 1 && c.HasNodeAfter)));
    on("acExamMoveTo", open && (f == TFocusedKind::fkQuestion || IsSet(f)));
    on("acExamToPrevItem", open && focused && c.HasNodeBefore);
    on("acExamToNextItem", open && focused && c.HasNodeAfter);
    on("acExamGoTo", open);
    on("acRenameExam", true);
    on("acChangeQuestionType", true);
    return s;
}

}  // namespace zel
