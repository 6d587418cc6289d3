/*
 * Edits a question with one or several correct answers. The wrapper builds four kinds of table in
 * one cell stack: question text, an optional case study, choices and an explanation. It puts a
 * check box or radio button and a letter beside each choice cell, and it reads and writes both the
 * question's stored blocks and its correct-answer letters. A load either rebuilds the tables or,
 * when their layout already matches, refills them in place, and it keeps each block's loaded bytes
 * so that an unchanged cell is written back byte for byte. The frame attaches the wrapper and the
 * preview to the design page and adds the property rows. Those rows call the wrapper's type and
 * count changes and keep the count row, the letter row and the preview in step.
 */
#include "editors/MultipleChoiceFrameUnit.h"

#include "editors/CaseStudyFormUnit.h"
#include "editors/ZELRVFControlManager.h"
#include "editors/core/EditorPrompter.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/TextEditorRules.h"
#include "model/MultipleChoiceKind.h"
#include "model/QuestionKinds.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/TabSet.h"
#include "views/DesignerViewFrames.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>

#include <utility>

namespace zel {

namespace {

QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// The caption beside a choice: its letter followed by a full stop.
QString LetterCaption(int AIndex) { return QString(ChoiceLetter(AIndex)) + QLatin1Char('.'); }

}  // namespace

// ---- TMultipleChoiceRichViewEditWrapper ----

TMultipleChoiceRichViewEditWrapper::TMultipleChoiceRichViewEditWrapper(TCellStack* ARichViewEdit,
                                                                       TEditorPrompter* APrompter)
    : TRichViewEditWrapper(ARichViewEdit, APrompter) {}

// Bounds-checked, so an index outside the decorated rows gives null instead of reading past
// FControls.
QAbstractButton* TMultipleChoiceRichViewEditWrapper::ChoiceControl(int AIndex) const {
    return AIndex >= 0 && AIndex < int(FControls.size()) ? FControls[AIndex].Control : nullptr;
}

QLabel* TMultipleChoiceRichViewEditWrapper::ChoiceLetterLabel(int AIndex) const {
    return AIndex >= 0 && AIndex < int(FControls.size()) ? FControls[AIndex].Letter : nullptr;
}

// Choice AIndex lives in table row AIndex + 1, because row 0 is never editable (see
// CellMayBeEdited); with no table yet the result is null.
TZELdit* TMultipleChoiceRichViewEditWrapper::ChoiceCell(int AIndex) const {
    return FChoiceListTable ? FChoiceListTable->Cell(AIndex + 1) : nullptr;
}

QString TMultipleChoiceRichViewEditWrapper::ChoicesCaption() const {
    // One correct choice is chosen among radio buttons, several with check
    // boxes: the heading says which.
    return Text(FQuestionType == qtMultipleChoice ? "CHOICES_TEXT_EDIT_TABLE_CAPTION"
                                                  : "CHOICES_TEXT_EDIT_TABLE_CAPTION_SINGLE");
}

// Rebuilds every table from nothing. The old row entries are forgotten, and a fresh exclusive
// group replaces the old one so that no radio button of the last layout stays grouped.
void TMultipleChoiceRichViewEditWrapper::CreateTables() {
    FControls.clear();
    delete FRadioGroup;
    FRadioGroup = new QButtonGroup(this);
    FRadioGroup->setExclusive(true);
    FQuestionTextTable = FQuestionRichViewEdit->AddTable(Text("QUESTION_TEXT_EDIT_TABLE_CAPTION"), 2,
                                                         QStringLiteral("0"));
    FCaseStudyTextTable = nullptr;
    if (FHasCaseStudy)
        FCaseStudyTextTable = FQuestionRichViewEdit->AddTable(Text("CASE_STUDY_TEXT_EDIT_TABLE_CAPTION"), 2,
                                                              QStringLiteral("0"));
    // The caption of the choices heads their table: one frame around both.
    FChoiceListTable = FQuestionRichViewEdit->AddTable(ChoicesCaption(), FChoiceCount + 1,
                                                       QStringLiteral("0"), false);
    for (int i = 0; i < FChoiceCount; ++i) {
        // Made before the table had its name here: set up as later rows are.
        FChoiceListTable->Cell(i + 1)->ChoiceCellMark = 1;
        DecorateRow(i);
    }
    FExplanationTextTable = FQuestionRichViewEdit->AddTable(Text("EXPLANATION_TEXT_EDIT_TABLE_CAPTION"), 2,
                                                            QStringLiteral("0"));
}

// Uses a check box when several answers are allowed and a radio button otherwise. Auto-exclusivity
// is off, so only FRadioGroup makes the buttons exclusive, and ToggleControl and
// SetCorrectAnswerString can switch that group off to clear or set checks. Without focus, a click
// leaves the keyboard in the text cell.
QAbstractButton* TMultipleChoiceRichViewEditWrapper::MakeControl(int AIndex, QWidget* AParent) {
    QAbstractButton* control = nullptr;
    if (FQuestionType == qtMultipleChoice)
        control = new QCheckBox(AParent);
    else
        control = new QRadioButton(AParent);
    // The object name is the 1-based choice number, for example "3" for index 2.
    control->setObjectName(QString::number(AIndex + 1));
    control->setAccessibleName(QString(ChoiceLetter(AIndex)));
    control->setAutoExclusive(false);
    control->setFocusPolicy(Qt::NoFocus);
    if (FQuestionType != qtMultipleChoice)
        FRadioGroup->addButton(control);
    // Each click of a control marks the content as changed.
    ConnectCommand(control, &QAbstractButton::clicked, this, [this] { ControlClicked(); });
    return control;
}

// Wraps choice cell AIndex in a row widget that also holds its control and letter, and puts the
// row where the cell stood in the table's box layout. Returns doing nothing if the cell is missing
// or the table's layout is not a box layout.
void TMultipleChoiceRichViewEditWrapper::DecorateRow(int AIndex) {
    TZELdit* cell = FChoiceListTable->Cell(AIndex + 1);
    auto* box = qobject_cast<QBoxLayout*>(FChoiceListTable->layout());
    if (!cell || !box)
        return;
    TChoiceRow row;
    row.Row = new QWidget(FChoiceListTable);
    row.Row->setObjectName(QStringLiteral("ChoiceRow"));
    row.Row->setAutoFillBackground(true);
    // The table's frame colour is its WindowText; letters and controls
    // take the text colour of the cells.
    QPalette palette = cell->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Text));
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    row.Row->setPalette(palette);
    auto* line = new QHBoxLayout(row.Row);
    line->setContentsMargins(4, 0, 0, 0);
    line->setSpacing(2);
    row.Control = MakeControl(AIndex, row.Row);
    row.Letter = new QLabel(LetterCaption(AIndex), row.Row);
    row.Letter->setObjectName(QStringLiteral("ChoiceLetter"));
    // Wide enough for "W." plus 2 pixels, so the text cells of all rows start at the same x
    // whichever letter a row carries.
    row.Letter->setMinimumWidth(row.Letter->fontMetrics().horizontalAdvance(QStringLiteral("W.")) + 2);
    // This wrapper's eventFilter turns a press on the letter into a toggle of the row's control.
    row.Letter->installEventFilter(this);
    // The row takes the cell's index in the box before the cell moves into the row, which keeps
    // the choice in its place among the other rows.
    const int at = box->indexOf(cell);
    box->removeWidget(cell);
    box->insertWidget(at, row.Row);
    // Control and letter stand on the first line of the choice's text.
    auto* mark = new QHBoxLayout;
    mark->setContentsMargins(0, 4, 0, 0);
    mark->setSpacing(2);
    mark->addWidget(row.Control, 0, Qt::AlignTop);
    mark->addWidget(row.Letter, 0, Qt::AlignTop);
    line->addLayout(mark);
    line->setAlignment(mark, Qt::AlignTop);
    line->addWidget(cell, 1);
    // Re-parenting a widget hides it, so the cell is shown again inside its row.
    cell->show();
    // Redecorating an index replaces its entry. Otherwise the entry is appended, which lands at
    // AIndex because rows are decorated in ascending order.
    if (AIndex < int(FControls.size()))
        FControls[AIndex] = row;
    else
        FControls.push_back(row);
}

bool TMultipleChoiceRichViewEditWrapper::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // A click on the letter toggles the row's control, as on the control.
    if (AEvent->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        // Matches either a row's letter or its control. A press on any other object, or with
        // another button, goes on to the base filter.
        const int index = ChoiceIndexOf(AWatched);
        if (index >= 0 && mouse->button() == Qt::LeftButton) {
            ToggleControl(index);
            // The press is consumed, so the label itself does nothing more with it.
            return true;
        }
    }
    return TRichViewEditWrapper::eventFilter(AWatched, AEvent);
}

// Linear search over the rows; returns -1 when the object belongs to no row.
int TMultipleChoiceRichViewEditWrapper::ChoiceIndexOf(const QObject* AObject) const {
    for (size_t i = 0; i < FControls.size(); ++i)
        if (FControls[i].Letter == AObject || FControls[i].Control == AObject)
            return int(i);
    return -1;
}

void TMultipleChoiceRichViewEditWrapper::ToggleControl(int AIndex) {
    QAbstractButton* control = ChoiceControl(AIndex);
    if (!control)
        return;
    if (control->isChecked() && FRadioGroup && control->group() == FRadioGroup) {
        // An exclusive group never unchecks by a click: the row is cleared
        // by hand, as the author asked.
        FRadioGroup->setExclusive(false);
        control->setChecked(false);
        FRadioGroup->setExclusive(true);
        ControlClicked();
        return;
    }
    // click() flips a check box or checks an unchecked radio button, and it emits clicked, which
    // reaches ControlClicked through the connection made in MakeControl.
    control->click();
}

// Any change of the correct answers has to be saved and reported.
void TMultipleChoiceRichViewEditWrapper::ControlClicked() {
    FRequireSaving = true;
    if (OnContentChanged)
        OnContentChanged(this);
}

void TMultipleChoiceRichViewEditWrapper::CellEditorCreated(TEditTable* ATable, int ARow, TZELdit* ACell) {
    TRichViewEditWrapper::CellEditorCreated(ATable, ARow, ACell);
    if (ATable == FChoiceListTable)
        ACell->ChoiceCellMark = 1;  // links pasted into a choice are dropped
}

// Row 0 of the choice table is never editable, and in the case-study table only row 1 is.
void TMultipleChoiceRichViewEditWrapper::CellMayBeEdited(TEditTable* ATable, int ARow, bool& AAllowed) {
    TRichViewEditWrapper::CellMayBeEdited(ATable, ARow, AAllowed);
    if (ATable == FChoiceListTable)
        AAllowed = ARow >= 1;
    else if (ATable == FCaseStudyTextTable)
        AAllowed = ARow == 1;
}

// Moves editing when the author leaves a table by keyboard. The order is question, case study if
// present, choices, explanation; leaving the question backwards or the explanation forwards hands
// control to OnFrameLeave instead.
void TMultipleChoiceRichViewEditWrapper::TableLeft(TEditTable* ATable, bool AForwards) {
    TCellStack* editor = FQuestionRichViewEdit;
    // The fallback table is used when the choice table has no choice rows, that is, when RowCount
    // is 1 or less.
    auto firstChoiceOr = [&](TEditTable* AFallback) {
        if (FChoiceListTable && FChoiceListTable->RowCount() > 1)
            editor->StartEditing(FChoiceListTable, 1);
        else
            editor->StartEditing(AFallback, 1);
    };
    if (ATable == FQuestionTextTable) {
        if (!AForwards) {
            if (OnFrameLeave)
                OnFrameLeave(editor, false);
        } else if (FCaseStudyTextTable) {
            editor->StartEditing(FCaseStudyTextTable, 1);
        } else {
            firstChoiceOr(FExplanationTextTable);
        }
    } else if (ATable == FCaseStudyTextTable) {
        if (AForwards)
            firstChoiceOr(FExplanationTextTable);
        else
            editor->StartEditing(FQuestionTextTable, 1);
    } else if (ATable == FChoiceListTable) {
        if (AForwards)
            editor->StartEditing(FExplanationTextTable, 1);
        else
            editor->StartEditing(FCaseStudyTextTable ? FCaseStudyTextTable : FQuestionTextTable, 1);
    } else if (ATable == FExplanationTextTable) {
        if (AForwards) {
            if (OnFrameLeave)
                OnFrameLeave(editor, true);
        } else if (FChoiceListTable && FChoiceListTable->RowCount() > 1) {
            // Going back from the explanation lands on the last choice: with 4 choices, RowCount
            // is 5 and row 4 is edited.
            editor->StartEditing(FChoiceListTable, FChoiceListTable->RowCount() - 1);
        } else {
            editor->StartEditing(FCaseStudyTextTable ? FCaseStudyTextTable : FQuestionTextTable, 1);
        }
    }
}

// Puts the decoded blocks into tables that already exist. FStoredBlocks and FBlockDamaged start
// fresh for each load.
void TMultipleChoiceRichViewEditWrapper::LoadBody(TStream& AStream, bool AScrambled) {
    FStoredBlocks.clear();
    FBlockDamaged = false;
    if (AStream.Size() == 0) {
        // Tables kept from the question before must not show its texts.
        for (TZELdit* cell : FQuestionRichViewEdit->Cells())
            if (!cell->document()->isEmpty())
                cell->Clear();
        // An empty stream leaves the question marked for saving, so its empty blocks are written
        // on the next save.
        FRequireSaving = true;
        return;
    }
    // A codec set by Load wins; without one, the scrambled flag chooses between the mode's
    // scrambled codec and the plain one.
    const TZELCodec& codec = FCodec ? *FCodec : (AScrambled ? ModeScrambledCodec() : PlainCodec());
    const TMultipleChoiceData data =
        TMultipleChoiceData::Decode(StoredStateBytes(&AStream), codec, FChoiceCount, FHasCaseStudy);
    // Fills one cell. An empty block, a filler block or a block that fails to load becomes a
    // document holding a single empty text.
    auto put = [this](TEditTable* ATable, int ARow, const QByteArray& ABlock) {
        TRichDocument document;
        bool empty = ABlock.isEmpty() || IsFillerChoiceBlock(ABlock);
        if (!empty) {
            TMemoryStream block(ABlock);
            if (!document.TryLoadFromStream(block, FQuestionRichViewEdit->Style())) {
                // The other blocks still show; this one keeps its bytes
                // unless the author writes into its cell.
                FBlockDamaged = true;
                empty = true;
            }
        }
        if (empty) {
            document.Clear();
            document.AddText(QString(), 0, 0, QStringLiteral("0"));
        }
        SetCellDocument(ATable, ARow, document);
        // Only non-empty blocks are remembered, keyed by their cell, and that includes blocks that
        // failed to load. This is how WriteChoiceBlock keeps a damaged block's bytes.
        if (TZELdit* cell = ATable->Cell(ARow); cell && !ABlock.isEmpty())
            FStoredBlocks.insert(cell, ABlock);
    };
    put(FQuestionTextTable, 1, data.QuestionText);
    if (FHasCaseStudy)
        put(FCaseStudyTextTable, 1, data.CaseStudy);
    // Bounded by both the choice count and the number of decoded choices.
    for (int i = 0; i < FChoiceCount && i < int(data.Choices.size()); ++i)
        put(FChoiceListTable, i + 1, data.Choices[i]);
    put(FExplanationTextTable, 1, data.Explanation);
}

// Sets up the type, the clamped count, the case-study flag and the codec, loads the texts either
// in place or by a full rebuild, and then sets the answer checks.
void TMultipleChoiceRichViewEditWrapper::Load(TMultipleChoiceQuestion& AQuestion, bool AScrambled) {
    FQuestionType = AQuestion.QuestionKindType() == qtMultipleChoice ? qtMultipleChoice : qtSingleChoice;
    // A stored count outside the allowed range is clamped into it, so the table always has a valid
    // number of rows.
    FChoiceCount = std::clamp(AQuestion.ChoiceCount, kMinChoiceCount, kMaxChoiceCount);
    FHasCaseStudy = AQuestion.HasCaseStudy;
    FCodec = AScrambled ? &AQuestion.DataCodec() : &PlainCodec();
    // A scrambled question not in scrambled form is read with the mode's scrambled codec instead
    // of its own.
    if (AScrambled && !AQuestion.IsScrambledForm())
        FCodec = &ModeScrambledCodec();
    // In-place reload needs the same row count, the same presence of a case study, one row entry
    // per choice and the same kind of control. Example: a 4-choice single-answer question without
    // a case study following another just like it.
    const bool sameLayout = FChoiceListTable && FChoiceListTable->RowCount() == FChoiceCount + 1 &&
                            (FCaseStudyTextTable != nullptr) == FHasCaseStudy && int(FControls.size()) == FChoiceCount &&
                            FControls.front().Control &&
                            (qobject_cast<QCheckBox*>(FControls.front().Control) != nullptr) ==
                                (FQuestionType == qtMultipleChoice);
    // ReloadInPlace returns true on every path, so the full load runs only when the layout
    // differs.
    if (!sameLayout || !ReloadInPlace(AQuestion.QuestionData(), AScrambled)) {
        if (AScrambled)
            LoadQuestionTextZEL30Format(AQuestion.QuestionData());
        else
            LoadQuestionText(AQuestion.QuestionData());
    }
    // The codec applies to this load only.
    FCodec = nullptr;
    // The saving flag left by the load is restored around the check setup, so setting the checks
    // does not itself mark the question as changed.
    const bool requireSaving = FRequireSaving;
    SetCorrectAnswerString(AQuestion.CorrectAnswerString());
    FRequireSaving = requireSaving;
    // Warns once per load about blocks that failed to decode; exchange also resets the flag for
    // the next load.
    if (std::exchange(FBlockDamaged, false) && FPrompter)
        FPrompter->ShowWarning(LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
}

// Refills the existing tables. Text-entry handling and focus are suspended, painting is held back
// and the view is scrolled to the top while LoadBody runs, and all of them are restored
// afterwards.
bool TMultipleChoiceRichViewEditWrapper::ReloadInPlace(TStream& AStream, bool AScrambled) {
    FRequireSaving = false;
    FOnTextEnterIsEnabled = false;
    FQuestionRichViewEdit->SetAcceptFocus(false);
    FQuestionRichViewEdit->setUpdatesEnabled(false);
    FQuestionRichViewEdit->verticalScrollBar()->setValue(0);
    bool failed = false;
    try {
        LoadBody(AStream, AScrambled);
    } catch (const std::exception&) {
        failed = true;
        // Nothing of the damaged blocks is shown, and nothing is written
        // back over them unless the author types.
        for (TZELdit* cell : FQuestionRichViewEdit->Cells())
            cell->Clear();
        FStoredBlocks.clear();
        FRequireSaving = false;
    }
    FQuestionRichViewEdit->setUpdatesEnabled(true);
    // As a full load: the keyboard stays where it was.
    FQuestionRichViewEdit->StartEditing(FQuestionTextTable, 1);
    FQuestionRichViewEdit->SetAcceptFocus(true);
    FOnTextEnterIsEnabled = true;
    if (failed && FPrompter)
        FPrompter->ShowWarning(LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
    return true;
}

// Writes one cell's block to ADest.
void TMultipleChoiceRichViewEditWrapper::WriteChoiceBlock(TStream& ADest, TEditTable* ATable, int ARow) {
    TZELdit* cell = ATable ? ATable->Cell(ARow) : nullptr;
    const auto stored = cell ? FStoredBlocks.constFind(cell) : FStoredBlocks.constEnd();
    if (cell && stored != FStoredBlocks.constEnd() && !cell->document()->isModified()) {
        // An unchanged cell is written from the bytes it was loaded from.
        TMemoryStream block(*stored);
        WriteScrambledBlob(block, ADest);
        return;
    }
    // A cell without stored bytes, or one edited since loading, is written from its current
    // document.
    WriteBlock(ADest, ATable, ARow);
}

void TMultipleChoiceRichViewEditWrapper::LoadQuestion(TMultipleChoiceQuestion& AQuestion) { Load(AQuestion, false); }

void TMultipleChoiceRichViewEditWrapper::LoadQuestionZEL30Format(TMultipleChoiceQuestion& AQuestion) {
    Load(AQuestion, true);
}

// Writes the blocks in the order LoadBody decodes them: question, case study, each choice,
// explanation. Does nothing unless a change is pending and the three tables that are always built
// exist.
void TMultipleChoiceRichViewEditWrapper::SaveQuestionText(TStream& ADestStream) {
    if (!FRequireSaving || !FQuestionTextTable || !FChoiceListTable || !FExplanationTextTable)
        return;
    // The stream is emptied and rewound, so no tail of longer earlier data remains.
    ADestStream.SetSize(0);
    ADestStream.SetPosition(0);
    WriteChoiceBlock(ADestStream, FQuestionTextTable, 1);
    if (FCaseStudyTextTable)
        WriteChoiceBlock(ADestStream, FCaseStudyTextTable, 1);
    for (int i = 0; i < FChoiceCount; ++i)
        WriteChoiceBlock(ADestStream, FChoiceListTable, i + 1);
    WriteChoiceBlock(ADestStream, FExplanationTextTable, 1);
    FRequireSaving = false;
}

void TMultipleChoiceRichViewEditWrapper::SaveQuestion(TMultipleChoiceQuestion& AQuestion) {
    if (!FRequireSaving || !FChoiceListTable)
        return;
    PrepareForEditorWrite(AQuestion);
    AQuestion.AssignQuestionType(FQuestionType);
    AQuestion.ChoiceCount = FChoiceCount;
    // The letters come from the checked controls, as CorrectAnswerString builds them.
    const QString answer = CorrectAnswerString();
    SaveQuestionText(AQuestion.QuestionData());
    AQuestion.SetCorrectAnswerString(answer);
}

// Letters of the checked choices in index order, so with the first and third checked the result
// holds the letters of indices 0 and 2. A single-answer question stops at the first checked
// choice.
QString TMultipleChoiceRichViewEditWrapper::CorrectAnswerString() const {
    QString letters;
    for (int i = 0; i < int(FControls.size()); ++i) {
        if (!FControls[i].Control || !FControls[i].Control->isChecked())
            continue;
        letters += ChoiceLetter(i);
        if (FQuestionType == qtSingleChoice)
            break;
    }
    return letters;
}

void TMultipleChoiceRichViewEditWrapper::SetCorrectAnswerString(const QString& AText) {
    const QString letters = AText.trimmed();
    // Exclusivity is off while the checks are reset, because an exclusive group does not let its
    // checked button be unchecked.
    if (FRadioGroup)
        FRadioGroup->setExclusive(false);
    for (const TChoiceRow& row : FControls)
        if (row.Control)
            row.Control->setChecked(false);
    // Letter 'A' is index 0, so "BD" checks indices 1 and 3. A letter whose index falls outside
    // the rows is skipped, and a single-answer question takes only the first letter that is in
    // range.
    for (QChar letter : letters) {
        const int index = letter.unicode() - u'A';
        if (index < 0 || index >= int(FControls.size()))
            continue;  // no such choice
        FControls[index].Control->setChecked(true);
        if (FQuestionType == qtSingleChoice)
            break;
    }
    if (FRadioGroup)
        FRadioGroup->setExclusive(true);
}

void TMultipleChoiceRichViewEditWrapper::BeforeLayoutChange() {
    // The question cell becomes the one being edited, out of the way of the
    // rows that change, but the page stays where the author looks: at the
    // choices, most likely.
    if (FQuestionTextTable)
        FQuestionRichViewEdit->SetCurrentCell(FQuestionTextTable->Cell(1));
    // The control manager lets go of its text control before rows are added, removed or replaced.
    if (RVFControlManager)
        RVFControlManager->DisconnectTextControl();
}

// Changes the number of choices while keeping the correct answers that still exist.
void TMultipleChoiceRichViewEditWrapper::SetChoiceCount(int AValue) {
    AValue = std::clamp(AValue, kMinChoiceCount, kMaxChoiceCount);
    // With no tables yet, only the number is stored, ready for the next build.
    if (AValue == FChoiceCount || !FChoiceListTable) {
        FChoiceCount = AValue;
        return;
    }
    // The answer is read before rows change and applied again afterwards; letters of removed
    // choices drop out in SetCorrectAnswerString.
    const QString answer = CorrectAnswerString();
    BeforeLayoutChange();
    const bool enabled = FOnTextEnterIsEnabled;
    FOnTextEnterIsEnabled = false;  // new cells are no edits
    if (AValue > FChoiceCount) {
        for (int i = FChoiceCount; i < AValue; ++i) {
            FChoiceListTable->AddRow();
            DecorateRow(i);
        }
    } else {
        // Removes rows from the last one back, keeping FControls and the table rows in step. The
        // row widget is deleted after its table row is removed.
        for (int i = FChoiceCount - 1; i >= AValue; --i) {
            TChoiceRow row = FControls[i];
            FControls.pop_back();
            FChoiceListTable->RemoveLastRow();
            delete row.Row;
        }
    }
    FOnTextEnterIsEnabled = enabled;
    // The undo history is cleared once the table has changed shape.
    FQuestionRichViewEdit->UndoHistory()->ClearWithCells();
    FChoiceCount = AValue;
    SetCorrectAnswerString(answer);
    if (FChoiceListTable)
        FChoiceListTable->CaptionLabel()->setText(ChoicesCaption());
    FRequireSaving = true;
    if (OnContentChanged)
        OnContentChanged(this);
}

void TMultipleChoiceRichViewEditWrapper::ChangeQuestionType(quint8 AType) {
    // Any type other than multiple choice is treated as single choice.
    AType = AType == qtMultipleChoice ? qtMultipleChoice : qtSingleChoice;
    if (AType == FQuestionType)
        return;
    const QString answer = CorrectAnswerString();
    FQuestionType = AType;
    // Each row's control is replaced by one of the new kind in the same place in its layout, and
    // the old control is deleted.
    for (int i = 0; i < int(FControls.size()); ++i) {
        TChoiceRow& row = FControls[i];
        QAbstractButton* control = MakeControl(i, row.Row);
        if (QLayout* line = row.Row->layout())
            line->replaceWidget(row.Control, control, Qt::FindChildrenRecursively);
        delete row.Control;
        row.Control = control;
        control->show();
    }
    FQuestionRichViewEdit->UndoHistory()->ClearWithCells();
    // The checks carry over; going from several answers to one keeps only the first checked
    // letter.
    SetCorrectAnswerString(answer);
    if (FChoiceListTable)
        FChoiceListTable->CaptionLabel()->setText(ChoicesCaption());
    FRequireSaving = true;
    if (OnContentChanged)
        OnContentChanged(this);
}

void TMultipleChoiceRichViewEditWrapper::UpdateInnerControls() {
    for (const TChoiceRow& row : FControls)
        if (row.Control)
            row.Control->update();
}

// Clears the base state as well as this wrapper's rows and stored blocks. The choice and
// case-study pointers are nulled, so SetChoiceCount afterwards only stores a number.
void TMultipleChoiceRichViewEditWrapper::Clear() {
    TRichViewEditWrapper::Clear();
    FStoredBlocks.clear();
    FControls.clear();
    FCaseStudyTextTable = nullptr;
    FChoiceListTable = nullptr;
}

// ---- TMultipleChoiceFrame ----

TMultipleChoiceFrame::TMultipleChoiceFrame(QWidget* AOwner) : TTextKindFrame(AOwner) {
    // The preview's Case Study button opens the designer's window.
    designer::InstallCaseStudyWindow();
}

TMultipleChoiceFrame::~TMultipleChoiceFrame() = default;

// The wrapper and the preview exist only after this; the methods below check for a wrapper before
// using it.
void TMultipleChoiceFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    FRichViewEditWrapper = new TMultipleChoiceRichViewEditWrapper(FRichViewEdit, PrompterLink);
    FRichViewEditWrapper->RVFControlManager = RVFControlManagerLink;
    AttachWrapper(FRichViewEditWrapper);
    FQuestionPreviewFrame = new designer::TMultipleChoiceViewFrame(this);
    AttachPreview(FQuestionPreviewFrame);
}

void TMultipleChoiceFrame::LoadObject(TTreeNodeHolder* AObject) {
    auto* question = dynamic_cast<TMultipleChoiceQuestion*>(AObject);
    if (!question || !FRichViewEditWrapper) {
        TDesignFrame::LoadObject(AObject);
        return;
    }
    LoadKeepingTables(AObject);
    // A question in scrambled form takes the ZEL30 load path, any other question the plain one.
    if (question->IsScrambledForm())
        FRichViewEditWrapper->LoadQuestionZEL30Format(*question);
    else
        FRichViewEditWrapper->LoadQuestion(*question);
    UpdatePreviewWhenActive();
}

void TMultipleChoiceFrame::SaveObject(TTreeNodeHolder* AObject) {
    if (auto* question = dynamic_cast<TMultipleChoiceQuestion*>(AObject); question && FRichViewEditWrapper)
        FRichViewEditWrapper->SaveQuestion(*question);
}

void TMultipleChoiceFrame::UpdateInnerControls() {
    if (FRichViewEditWrapper)
        FRichViewEditWrapper->UpdateInnerControls();
}

// Acts only on the question shown; false tells the caller nothing was changed.
bool TMultipleChoiceFrame::SetQuestionType(TQuestion* AQuestion, quint8 AType) {
    if (!FRichViewEditWrapper || !AQuestion || AQuestion != FQuestion)
        return false;
    FRichViewEditWrapper->ChangeQuestionType(AType);
    return true;
}

bool TMultipleChoiceFrame::SetChoiceCount(TQuestion* AQuestion, int ANewChoiceCount) {
    if (!FRichViewEditWrapper || !AQuestion || AQuestion != FQuestion)
        return false;
    FRichViewEditWrapper->SetChoiceCount(ANewChoiceCount);
    return true;
}

// An empty text from RemoveChoicesQuestion means nothing needs confirming. Otherwise it takes both
// a prompter and a yes.
bool TMultipleChoiceFrame::AskRemoval(int ANewCount) {
    const QString question = RemoveChoicesQuestion(FRichViewEditWrapper->ChoiceCount(), ANewCount);
    if (question.isEmpty())
        return true;
    return PrompterLink && PrompterLink->AskYesNo(question);
}

// Brings the count and last-letter rows back in line with the wrapper: 5 choices shows 5 and the
// letter of index 4.
void TMultipleChoiceFrame::FollowCount() {
    const int count = FRichViewEditWrapper->ChoiceCount();
    if (FIChoiceCountItem)
        FIChoiceCountItem->SetValue(QString::number(count));
    if (FILastLetterItem)
        FILastLetterItem->SetValue(QString(ChoiceLetter(count - 1)));
    if (PropertyInspectorLink && PropertyInspectorLink->OnRowsChanged)
        PropertyInspectorLink->OnRowsChanged();
}

// The row pointers are nulled first, so callbacks and InspectorItemSelected never see rows of an
// earlier grid.
void TMultipleChoiceFrame::LoadInspectorProperties() {
    FCatChoice = FIAnswerTypeListItem = FIChoiceCountItem = FILastLetterItem = nullptr;
    FILimitRightChoiceCountItem = FIAllowReorderChoiceItem = FICaseStudyTitleItem = nullptr;
    TDesignFrame::LoadInspectorProperties();
    TPropertyGrid* grid = PropertyInspectorLink;
    auto* question = dynamic_cast<TMultipleChoiceQuestion*>(FQuestion);
    if (!grid || !question || !FRichViewEditWrapper || !FRows)
        return;
    // Alphabetic view puts every row under the root. Categorized view puts answer rows under
    // FRows's parent row and choice rows under a sorted Choice category.
    const bool alpha = grid->CategoryType() == iktAlpha;
    TPropertyRow* answerParent = alpha ? &grid->Root() : FRows->ParentRow();
    TPropertyRow* choiceParent = &grid->Root();
    if (!alpha) {
        FCatChoice = grid->AddCategory(nullptr, Text("PROPERTY_CATEGORY_CHOICE"));
        FCatChoice->SortByName = true;
        choiceParent = FCatChoice;
    }
    const quint8 type = FRichViewEditWrapper->QuestionType();
    // Question types other than these two get no choice rows.
    if (type != qtSingleChoice && type != qtMultipleChoice)
        return;
    const QStringList bools{Text("FALSE_CAPTION"), Text("TRUE_CAPTION")};
    auto changed = [this] { ContentChanged(); };

    FIAnswerTypeListItem = grid->AddListRow(answerParent, Text("ANSWER_TYPE_PROPERTY"),
                                            {Text("SINGLE_SELECT"), Text("MULTIPLE_SELECT")}, type);
    // Index 1 means several answers; the limit row is enabled only for that type.
    FIAnswerTypeListItem->OnChanged = [this] {
        const quint8 newType = FIAnswerTypeListItem->ChoiceIndex == 1 ? qtMultipleChoice : qtSingleChoice;
        if (newType == FRichViewEditWrapper->QuestionType())
            return;
        FRichViewEditWrapper->ChangeQuestionType(newType);
        if (PropertyInspectorLink)
            PropertyInspectorLink->SetRowEnabled(FILimitRightChoiceCountItem, newType == qtMultipleChoice);
        UpdatePreviewWhenActive();
    };

    if (question->HasCaseStudy) {
        FICaseStudyTitleItem =
            grid->AddRow(answerParent, prkText, Text("CASE_STUDY_TITLE_PROPERTY"), question->CaseStudyTitle);
        FICaseStudyTitleItem->OnChanged = [this, question, changed] {
            question->CaseStudyTitle = FICaseStudyTitleItem->Value;
            UpdatePreviewWhenActive();
            changed();
        };
    }

    FIChoiceCountItem = grid->AddRow(choiceParent, prkInteger, Text("CHOICE_COUNT_PROPERTY"),
                                     QString::number(FRichViewEditWrapper->ChoiceCount()));
    // Vets the text before it is taken: a value out of range warns and is refused, and a smaller
    // count first asks before choices are dropped.
    FIChoiceCountItem->OnAccept = [this](const QString& AText) {
        int value = 0;
        if (!ParseGridInteger(AText, value) || value < kMinChoiceCount || value > kMaxChoiceCount) {
            if (PrompterLink)
                PrompterLink->ShowWarning(IntegerPropertyWarning(kMinChoiceCount, kMaxChoiceCount));
            return false;
        }
        return AskRemoval(value);
    };
    // Applies an accepted count and then syncs both rows, so editing the count also updates the
    // last letter.
    FIChoiceCountItem->OnChanged = [this] {
        int value = 0;
        if (!ParseGridInteger(FIChoiceCountItem->Value, value))
            return;
        if (value != FRichViewEditWrapper->ChoiceCount()) {
            FRichViewEditWrapper->SetChoiceCount(value);
            UpdatePreviewWhenActive();
        }
        FollowCount();
    };

    FILastLetterItem = grid->AddRow(choiceParent, prkChar, Text("LAST_CHOICE_LETTER_PROPERTY"),
                                    QString(ChoiceLetter(FRichViewEditWrapper->ChoiceCount() - 1)));
    // The typed letter has to parse into a count, and any choices it drops are confirmed first.
    FILastLetterItem->OnAccept = [this](const QString& AText) {
        int count = 0;
        return ParseLastChoiceLetter(AText, count) && AskRemoval(count);
    };
    // Same as the count row: applies a changed count, then syncs both rows.
    FILastLetterItem->OnChanged = [this] {
        int count = 0;
        if (!ParseLastChoiceLetter(FILastLetterItem->Value, count))
            return;
        if (count != FRichViewEditWrapper->ChoiceCount()) {
            FRichViewEditWrapper->SetChoiceCount(count);
            UpdatePreviewWhenActive();
        }
        FollowCount();
    };

    FILimitRightChoiceCountItem = grid->AddListRow(choiceParent, Text("CHECKED_SELECTED_COUNT_PROPERTY"), bools,
                                                   question->LimitRightChoiceCount ? 1 : 0);
    // Only a question of several answers has a number of correct choices to
    // hold the candidate to: the row is off for one answer.
    FILimitRightChoiceCountItem->Enabled = type == qtMultipleChoice;
    FILimitRightChoiceCountItem->OnChanged = [this, question, changed] {
        question->LimitRightChoiceCount = FILimitRightChoiceCountItem->ChoiceIndex == 1;
        changed();
    };

    FIAllowReorderChoiceItem = grid->AddListRow(choiceParent, Text("ALLOW_REORDER_CHOICES_PROPERTY"), bools,
                                                question->AllowReorderChoice ? 1 : 0);
    FIAllowReorderChoiceItem->OnChanged = [this, question, changed] {
        question->AllowReorderChoice = FIAllowReorderChoiceItem->ChoiceIndex == 1;
        changed();
    };
}

// After the base handling, shows the description matching whichever of this frame's rows is
// selected.
void TMultipleChoiceFrame::InspectorItemSelected() {
    TDesignFrame::InspectorItemSelected();
    const TPropertyRow* row = PropertyInspectorLink ? PropertyInspectorLink->Selected() : nullptr;
    if (!row)
        return;
    if (row == FIAnswerTypeListItem)
        ShowDescription(row, QStringLiteral("ANSWER_TYPE_PROPERTY_DESC"));
    else if (row == FIChoiceCountItem)
        ShowDescription(row, QStringLiteral("CHOICE_COUNT_PROPERTY_DESC"));
    else if (row == FILastLetterItem)
        ShowDescription(row, QStringLiteral("LAST_CHOICE_LETTER_PROPERTY_DESC"));
    else if (row == FILimitRightChoiceCountItem)
        ShowDescription(row, QStringLiteral("CHECK_SELECTED_COUNT_PROPERTY_DESC"));
    else if (row == FIAllowReorderChoiceItem)
        ShowDescription(row, QStringLiteral("ALLOW_REORDER_CHOICES_PROPERTY_DESC"));
    else if (row == FICaseStudyTitleItem)
        ShowDescription(row, QStringLiteral("CASE_STUDY_TITLE_PROPERTY_DESC"));
}

}  // namespace zel
