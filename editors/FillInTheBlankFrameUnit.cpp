/*
 * Edits a fill-in-the-blank question as three stacked tables: question text, one plain-text row
 * per accepted answer, and explanation. The wrapper builds these tables and moves the caret
 * between them. It decodes the stored answers into the rows and writes the rows back as scrambled
 * strings. `FRequireSaving` decides whether a save writes anything at all. The frame creates the
 * wrapper and picks the plain or scrambled load from the question's form. It also builds the
 * answer-count row and the three yes/no comparison rows in the property grid.
 */
#include "editors/FillInTheBlankFrameUnit.h"

#include "editors/ZELRVFControlManager.h"
#include "editors/core/EditorPrompter.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/TextEditorRules.h"
#include "model/FillInTheBlankKind.h"
#include "model/QuestionKinds.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

#include <QTextBlock>
#include <QTextDocument>

namespace zel {

namespace {

// Looks up the localized string stored under a Latin-1 key.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// Answer cells hold one text item of these styles.
constexpr int kAnswerTextStyle = 2;
constexpr int kAnswerParaStyle = 9;

}  // namespace

namespace {

// One line per answer, each in a frame of the button-shadow colour.
void SetupAnswerCell(TZELdit* ACell) {
    // No wrapping keeps a long answer on one visual line, matching the one-line rule that
    // `Answers` applies when reading it back.
    ACell->setLineWrapMode(QTextEdit::NoWrap);
    ACell->setFrameStyle(QFrame::Box | QFrame::Plain);
    ACell->setLineWidth(1);
    QPalette palette = ACell->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Dark));
    ACell->setPalette(palette);
}

}  // namespace

// ---- TFillInTheBlankRichViewEditWrapper ----

TFillInTheBlankRichViewEditWrapper::TFillInTheBlankRichViewEditWrapper(TCellStack* ARichViewEdit,
                                                                       TEditorPrompter* APrompter)
    : TRichViewEditWrapper(ARichViewEdit, APrompter) {}

// Row 0 of the answer table is not an answer, so answer `i` lives in row `i + 1`; for example,
// answer 0 is row 1. Gives null once `Clear` has dropped the table.
TZELdit* TFillInTheBlankRichViewEditWrapper::AnswerCell(int AIndex) const {
    return FCorrectAnswerTable ? FCorrectAnswerTable->Cell(AIndex + 1) : nullptr;
}

// The answer table gets one row more than the answer count; with 3 answers it has 4 rows, and rows
// 1 to 3 hold the answers. While `AddTable` runs, `FCorrectAnswerTable` is not yet assigned, so
// `CellEditorCreated` cannot recognise those first cells; the loop below styles them afterwards.
void TFillInTheBlankRichViewEditWrapper::CreateTables() {
    FQuestionTextTable = FQuestionRichViewEdit->AddTable(Text("QUESTION_TEXT_EDIT_TABLE_CAPTION"), 2,
                                                         QStringLiteral("0"));
    // Tag -100: the answer cells take plain text only.
    FCorrectAnswerTable = FQuestionRichViewEdit->AddTable(Text("FILL_IN_THE_BLANK_TEXT_EDIT_TABLE_CAPTION"),
                                                          FCorrectAnswerCount + 1, QStringLiteral("-100"));
    // The table's first cells were made before it had its name here.
    for (int row = 1; row < FCorrectAnswerTable->RowCount(); ++row)
        SetupAnswerCell(FCorrectAnswerTable->Cell(row));
    FExplanationTextTable = FQuestionRichViewEdit->AddTable(Text("EXPLANATION_TEXT_EDIT_TABLE_CAPTION"), 2,
                                                            QStringLiteral("0"));
}


// Cells created later, such as rows added by `SetCorrectAnswerCount`, are styled here as they
// appear.
void TFillInTheBlankRichViewEditWrapper::CellEditorCreated(TEditTable* ATable, int ARow, TZELdit* ACell) {
    TRichViewEditWrapper::CellEditorCreated(ATable, ARow, ACell);
    if (ATable == FCorrectAnswerTable)
        SetupAnswerCell(ACell);
}

// For the answer table this overrides the base verdict either way: row 0 is always refused and
// every answer row is allowed.
void TFillInTheBlankRichViewEditWrapper::CellMayBeEdited(TEditTable* ATable, int ARow, bool& AAllowed) {
    TRichViewEditWrapper::CellMayBeEdited(ATable, ARow, AAllowed);
    if (ATable == FCorrectAnswerTable)
        AAllowed = ARow >= 1;
}

// Tab order runs question, first answer row, explanation. Going backward from the explanation
// lands on the last answer row, so with 4 rows that is row 3. Leaving past either end hands
// control to `OnFrameLeave`, with `true` for forward.
void TFillInTheBlankRichViewEditWrapper::TableLeft(TEditTable* ATable, bool AForwards) {
    TCellStack* editor = FQuestionRichViewEdit;
    if (ATable == FQuestionTextTable) {
        if (AForwards)
            editor->StartEditing(FCorrectAnswerTable, 1);
        else if (OnFrameLeave)
            OnFrameLeave(editor, false);
    } else if (ATable == FCorrectAnswerTable) {
        editor->StartEditing(AForwards ? FExplanationTextTable : FQuestionTextTable, 1);
    } else if (ATable == FExplanationTextTable) {
        if (AForwards) {
            if (OnFrameLeave)
                OnFrameLeave(editor, true);
        } else {
            editor->StartEditing(FCorrectAnswerTable, FCorrectAnswerTable->RowCount() - 1);
        }
    }
}

// If the base load leaves by an exception, the flag stays true. `LoadAnswers` then does not mark
// empty answer data for saving over a body that did not load.
void TFillInTheBlankRichViewEditWrapper::LoadBody(TStream& AStream, bool AScrambled) {
    FBodyFailed = true;
    TRichViewEditWrapper::LoadBody(AStream, AScrambled);
    FBodyFailed = false;
}

// Replaces the whole cell with a single text item in the answer styles, so the cell's first block
// is exactly this text.
void TFillInTheBlankRichViewEditWrapper::SetAnswerText(int AIndex, const QString& AText) {
    TRichDocument document;
    document.AddText(AText, kAnswerTextStyle, kAnswerParaStyle, QStringLiteral("0"));
    SetCellDocument(FCorrectAnswerTable, AIndex + 1, document);
}

// The codec choice has three cases: unscrambled data uses the plain codec; a scrambled question in
// scrambled form uses its own codec; any other scrambled load uses the mode codec. On a decode
// exception every row is filled empty, because `answers` stays empty. Empty answer data on a
// readable body marks the question for saving, so the empty rows get written.
void TFillInTheBlankRichViewEditWrapper::LoadAnswers(TFillInTheBlankQuestion& AQuestion, bool AScrambled) {
    const QByteArray bytes = StoredStateBytes(&AQuestion.CorrectAnswerData());
    const bool enabled = FOnTextEnterIsEnabled;
    FOnTextEnterIsEnabled = false;  // filling is no edit
    QStringList answers;
    bool damaged = false;
    if (!bytes.isEmpty()) {
        const TZELCodec& codec = !AScrambled                   ? PlainCodec()
                                 : AQuestion.IsScrambledForm() ? AQuestion.DataCodec()
                                                               : ModeScrambledCodec();
        try {
            // When fewer answers decode than there are rows, `value` gives an empty string for the
            // rest; for example, 2 decoded answers and a count of 4 leave rows 3 and 4 empty.
            answers = TFillInTheBlankCorrectAnswer::Decode(bytes, codec, FCorrectAnswerCount).Answers;
        } catch (const std::exception&) {
            damaged = true;
        }
    }
    for (int i = 0; i < FCorrectAnswerCount; ++i)
        SetAnswerText(i, answers.value(i));
    FOnTextEnterIsEnabled = enabled;
    if (damaged) {
        // The stored answers stay as they are unless the author edits.
        FRequireSaving = false;
        if (FPrompter)
            FPrompter->ShowWarning(Text("INVALID_FILE_FORMAT"));
    } else if (bytes.isEmpty() && !FBodyFailed) {
        FRequireSaving = true;
    }
}

// The count is clamped before any table work, because `CreateTables`, run during the text load,
// sizes the answer table from it.
void TFillInTheBlankRichViewEditWrapper::Load(TFillInTheBlankQuestion& AQuestion, bool AScrambled) {
    FCorrectAnswerCount = std::clamp(AQuestion.CorrectAnswerCount, kMinAnswerCount, kMaxAnswerCount);
    FBodyFailed = false;
    if (AScrambled)
        LoadQuestionTextZEL30Format(AQuestion.QuestionData());
    else
        LoadQuestionText(AQuestion.QuestionData());
    LoadAnswers(AQuestion, AScrambled);
}

void TFillInTheBlankRichViewEditWrapper::LoadQuestion(TFillInTheBlankQuestion& AQuestion) { Load(AQuestion, false); }

void TFillInTheBlankRichViewEditWrapper::LoadQuestionZEL30Format(TFillInTheBlankQuestion& AQuestion) {
    Load(AQuestion, true);
}

// Reads the live cells, so unsaved typing is included. A missing table yields one empty string per
// counted answer rather than a shorter list.
QStringList TFillInTheBlankRichViewEditWrapper::Answers() const {
    QStringList answers;
    for (int i = 0; i < FCorrectAnswerCount; ++i) {
        TZELdit* cell = AnswerCell(i);
        // The cell's first line as it stands, typed text included.
        const QString text = cell ? cell->document()->firstBlock().text() : QString();
        answers.append(TrimControlAndSpaces(text));
    }
    return answers;
}

// The stream is emptied first, so fewer answers than before leave no trailing strings. The count
// itself is not written here; `SaveQuesiton` stores it in `CorrectAnswerCount`.
void TFillInTheBlankRichViewEditWrapper::SaveCorrectAnswerData(TStream& ADestStream) const {
    ADestStream.SetSize(0);
    ADestStream.SetPosition(0);
    for (const QString& answer : Answers())
        WriteScrambledString(answer, ADestStream);
}

// Returns without writing when nothing changed or the tables are gone. A question whose answers
// failed to decode is therefore left as stored until the author edits it.
void TFillInTheBlankRichViewEditWrapper::SaveQuesiton(TFillInTheBlankQuestion& AQuestion) {
    if (!FRequireSaving || !FCorrectAnswerTable)
        return;
    PrepareForEditorWrite(AQuestion);
    AQuestion.CorrectAnswerCount = FCorrectAnswerCount;
    SaveCorrectAnswerData(AQuestion.CorrectAnswerData());
    SaveQuestionText(AQuestion.QuestionData());
    FRequireSaving = false;
}

// The clamped value is stored even without a table, so a later `Load` or `CreateTables` uses it.
// Growing from 3 to 5 adds rows for answers 3 and 4, which are cells 4 and 5, each set empty.
// Shrinking removes rows from the end, dropping their text.
void TFillInTheBlankRichViewEditWrapper::SetCorrectAnswerCount(int AValue) {
    AValue = std::clamp(AValue, kMinAnswerCount, kMaxAnswerCount);
    if (AValue == FCorrectAnswerCount || !FCorrectAnswerTable) {
        FCorrectAnswerCount = AValue;
        return;
    }
    // As for the choices: the question cell is the one being edited from
    // now on, and the page stays on the answers.
    if (FQuestionTextTable)
        FQuestionRichViewEdit->SetCurrentCell(FQuestionTextTable->Cell(1));
    if (RVFControlManager)
        RVFControlManager->DisconnectTextControl();
    const bool enabled = FOnTextEnterIsEnabled;
    FOnTextEnterIsEnabled = false;
    if (AValue > FCorrectAnswerCount) {
        for (int i = FCorrectAnswerCount; i < AValue; ++i) {
            FCorrectAnswerTable->AddRow();
            SetAnswerText(i, QString());
        }
    } else {
        for (int i = FCorrectAnswerCount; i > AValue; --i)
            FCorrectAnswerTable->RemoveLastRow();
    }
    FOnTextEnterIsEnabled = enabled;
    // Undo steps recorded against the old row set are dropped together with the row change.
    FQuestionRichViewEdit->UndoHistory()->ClearWithCells();
    FCorrectAnswerCount = AValue;
    FRequireSaving = true;
    if (OnContentChanged)
        OnContentChanged(this);
}

// With the table pointer gone, `AnswerCell`, `SaveQuesiton` and `SetCorrectAnswerCount` all treat
// the page as having no table.
void TFillInTheBlankRichViewEditWrapper::Clear() {
    TRichViewEditWrapper::Clear();
    FCorrectAnswerTable = nullptr;
}

// ---- TFillInTheBlankFrame ----

TFillInTheBlankFrame::TFillInTheBlankFrame(QWidget* AOwner) : TTextKindFrame(AOwner) {}

TFillInTheBlankFrame::~TFillInTheBlankFrame() = default;

// The links the page collection sets (prompter, control manager) must already be in place, because
// the wrapper is given them here.
void TFillInTheBlankFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    FRichViewEditWrapper = new TFillInTheBlankRichViewEditWrapper(FRichViewEdit, PrompterLink);
    FRichViewEditWrapper->RVFControlManager = RVFControlManagerLink;
    AttachWrapper(FRichViewEditWrapper);
    FQuestionPreviewFrame = new designer::TFillInTheBlankViewFrame(this);
    AttachPreview(FQuestionPreviewFrame);
}

// Chooses the scrambled or plain load from the question's own form flag. Other node types only get
// the base load.
void TFillInTheBlankFrame::LoadObject(TTreeNodeHolder* AObject) {
    TDesignFrame::LoadObject(AObject);
    auto* question = dynamic_cast<TFillInTheBlankQuestion*>(AObject);
    if (!question || !FRichViewEditWrapper)
        return;
    if (question->IsScrambledForm())
        FRichViewEditWrapper->LoadQuestionZEL30Format(*question);
    else
        FRichViewEditWrapper->LoadQuestion(*question);
    UpdatePreviewWhenActive();
}

void TFillInTheBlankFrame::SaveObject(TTreeNodeHolder* AObject) {
    if (auto* question = dynamic_cast<TFillInTheBlankQuestion*>(AObject); question && FRichViewEditWrapper)
        FRichViewEditWrapper->SaveQuesiton(*question);
}

void TFillInTheBlankFrame::SetRightAnswerCount(int AValue) {
    if (!FRichViewEditWrapper)
        return;
    FRichViewEditWrapper->SetCorrectAnswerCount(AValue);
    UpdatePreviewWhenActive();
}

// Only acts on the question the page currently shows; any other question is left to its own page
// and reported as not handled.
bool TFillInTheBlankFrame::SetRightAnswerCount(TQuestion* AQuestion, int AValue) {
    if (!FRichViewEditWrapper || !AQuestion || AQuestion != FQuestion)
        return false;
    SetRightAnswerCount(AValue);
    return true;
}

// Row pointers are nulled first, so an early return cannot leave `InspectorItemSelected` matching
// rows of an earlier grid. The answer category is added only when the grid is grouped by category;
// sorted alphabetically, the rows go under the root.
void TFillInTheBlankFrame::LoadInspectorProperties() {
    FCatAnswer = FIRightAnswerCountItem = FICaseSensitiveItem = nullptr;
    FIIgnoreMultipleSpacesItem = FITrimUserResponseItem = nullptr;
    TDesignFrame::LoadInspectorProperties();
    TPropertyGrid* grid = PropertyInspectorLink;
    auto* question = dynamic_cast<TFillInTheBlankQuestion*>(FQuestion);
    if (!grid || !question || !FRichViewEditWrapper)
        return;
    TPropertyRow* parent = &grid->Root();
    if (grid->CategoryType() != iktAlpha) {
        FCatAnswer = grid->AddCategory(nullptr, Text("PROPERTY_CATEGORY_ANSWER"));
        FCatAnswer->SortByName = true;
        parent = FCatAnswer;
    }
    const QStringList bools{Text("FALSE_CAPTION"), Text("TRUE_CAPTION")};
    auto changed = [this] { ContentChanged(); };

    FIRightAnswerCountItem = grid->AddRow(parent, prkInteger, Text("ANSWER_COUNT_PROPERTY"),
                                          QString::number(FRichViewEditWrapper->CorrectAnswerCount()));
    // Rejects non-integers and values outside the min..max range with a warning. Lowering the
    // count needs a yes from the prompter; with no prompter the change is refused.
    FIRightAnswerCountItem->OnAccept = [this](const QString& AText) {
        int value = 0;
        if (!ParseGridInteger(AText, value) || value < kMinAnswerCount || value > kMaxAnswerCount) {
            if (PrompterLink)
                PrompterLink->ShowWarning(IntegerPropertyWarning(kMinAnswerCount, kMaxAnswerCount));
            return false;
        }
        // Asked against the rows shown, so rows added and filled since the
        // last save are not dropped without a word.
        if (value < FRichViewEditWrapper->CorrectAnswerCount())
            return PrompterLink && PrompterLink->AskYesNo(Text("FILL_REMOVE_ANSWERS_ASK"));
        return true;
    };
    // Runs after `OnAccept` agreed, so the parsed value is applied and the preview refreshed.
    FIRightAnswerCountItem->OnChanged = [this] {
        int value = 0;
        if (ParseGridInteger(FIRightAnswerCountItem->Value, value))
            SetRightAnswerCount(value);
    };

    // The choice list is {false, true}, so index 1 means true. Each row writes straight into the
    // question field through the member pointer and reports the content change.
    auto boolRow = [&](const char* AKey, bool AValue, bool TFillInTheBlankQuestion::*AField) {
        TPropertyRow* row = grid->AddListRow(parent, Text(AKey), bools, AValue ? 1 : 0);
        row->OnChanged = [row, question, AField, changed] {
            question->*AField = row->ChoiceIndex == 1;
            changed();
        };
        return row;
    };
    FICaseSensitiveItem =
        boolRow("CASE_SENSITIVE_PROPERTY", question->CaseSensitive, &TFillInTheBlankQuestion::CaseSensitive);
    FIIgnoreMultipleSpacesItem = boolRow("IGNORE_MULTIPLE_SPACES_PROPERTY", question->IgnoreMultipleSpaces,
                                         &TFillInTheBlankQuestion::IgnoreMultipleSpaces);
    FITrimUserResponseItem = boolRow("TRIM_USER_RESPONSE_PROPERTY", question->TrimUserResponse,
                                     &TFillInTheBlankQuestion::TrimUserResponse);
}

// Shows the description text that belongs to the selected one of this page's four rows; other rows
// keep whatever the base showed.
void TFillInTheBlankFrame::InspectorItemSelected() {
    TDesignFrame::InspectorItemSelected();
    const TPropertyRow* row = PropertyInspectorLink ? PropertyInspectorLink->Selected() : nullptr;
    if (!row)
        return;
    if (row == FIRightAnswerCountItem)
        ShowDescription(row, QStringLiteral("ANSWER_COUNT_PROPERTY_DESC"));
    else if (row == FICaseSensitiveItem)
        ShowDescription(row, QStringLiteral("CASE_SENSITIVE_PROPERTY_DESC"));
    else if (row == FIIgnoreMultipleSpacesItem)
        ShowDescription(row, QStringLiteral("IGNORE_MULTIPLE_SPACES_PROPERTY_DESC"));
    else if (row == FITrimUserResponseItem)
        ShowDescription(row, QStringLiteral("TRIM_USER_RESPONSE_PROPERTY_DESC"));
}

}  // namespace zel
