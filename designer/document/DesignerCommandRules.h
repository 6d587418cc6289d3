#pragma once

// When each command of the designer's main window is enabled or checked:
// one pure function of what the window sees on an idle pass, so the whole
// table is tested without a screen.

#include <QString>
#include <QStringList>

#include <map>

namespace zel {

class TTreeNodeHolder;

// The focused object of the exam tree, by class.
enum class TFocusedKind { fkNone, fkCollection, fkExam, fkCaseStudyExam, fkQuestionSet, fkTestlet, fkQuestion };

TFocusedKind FocusedKindOf(const TTreeNodeHolder* AObject);

struct TCommandContext {
    bool DesignView = true;
    bool DocumentOpen = false;
    bool CaseStudyFile = false;
    // A text cell of a page has the focus (rich text: one that takes
    // pictures).
    bool TextMode = false;
    bool RichTextMode = false;
    bool EditorHasSelection = false;
    bool EditorCanPaste = false;
    bool EditorCanUndo = false;
    bool EditorCanRedo = false;
    bool FindBoxFocused = false;
    bool TreeFocused = false;
    TFocusedKind Focused = TFocusedKind::fkNone;
    int SelectedCount = 0;
    bool HasNodeBefore = false;
    bool HasNodeAfter = false;
    // Formats on the clipboard, in the order the paste rule tests them.
    QStringList ClipboardFormats;
    bool HasUndoQuestion = false;
    bool HasRedoQuestion = false;
    int AutoSavePeriod = 0;
};

struct TCommandState {
    bool Enabled = false;
    bool Checked = false;
    bool operator==(const TCommandState&) const = default;
};

// Every command by action name (acFileSave, acEditPaste, ...).
std::map<QString, TCommandState> ComputeCommandStates(const TCommandContext& AContext);

// The paste rule of the tree alone.
bool TreePasteEnabled(const TCommandContext& AContext);

}  // namespace zel
