/*
 * Builds the property grid rows for a question or a question set and carries each edit back into
 * the model. Load forgets the rows it kept before, then adds them under a new category, or under
 * the grid's root when the grid sorts alphabetically. For Question these are the section, exhibits
 * and complexity rows; for QuestionSet, only when Question is null, the time limit row and, for a
 * testlet, an exhibits row. Each row's handlers write the model and call OnContentChanged, and
 * integer rows first pass AcceptRange. DescriptionOf and SetExhibitCount tell rows apart by the
 * pointers Load kept.
 */
#include "editors/core/DesignFrameRows.h"

#include "editors/core/EditorPrompter.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELSectionCollection.h"
#include "platform/Texts.h"

namespace zel {

namespace {

QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

}  // namespace

// Fills the translation's first two "%d" in order, min then max; starting the next search after
// the inserted value keeps it from being matched again. With fewer than two "%d" the extra values
// are dropped, and any beyond two stay as written.
QString IntegerPropertyWarning(int AMin, int AMax) {
    // The translation is outside input: its "%d"s are filled in order, never
    // handed to a printf.
    QString text = Text("INTEGER_PROPERTY_WARNING");
    const QString values[2] = {QString::number(AMin), QString::number(AMax)};
    int from = 0;
    for (const QString& value : values) {
        const int at = static_cast<int>(text.indexOf(QStringLiteral("%d"), from));
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + static_cast<int>(value.size());
    }
    return text;
}

TDesignFrameRows::TDesignFrameRows(TPropertyGrid& AGrid, TEditorPrompter* APrompter)
    : FGrid(AGrid), FPrompter(APrompter) {}

// The row shows a word for empty or not, never the count itself; zero and negative counts both
// read as empty.
QString TDesignFrameRows::ExhibitsText(int ACount) {
    return ACount < 1 ? Text("PROPERTY_EMPTY") : Text("PROPERTY_COLLECTION");
}

// Does nothing when the last Load made no exhibits row, as for a question set that is not a
// testlet.
void TDesignFrameRows::SetExhibitCount(int ACount) {
    if (FExhibitsRow) {
        FExhibitsRow->SetValue(ExhibitsText(ACount));
        if (FGrid.OnRowsChanged)
            FGrid.OnRowsChanged();
    }
}

// Inclusive range: for 1 to 10, "10" passes while "0", "11" and unparsable text are refused. The
// warning shows only when a prompter was given; refusal happens either way.
bool TDesignFrameRows::AcceptRange(const QString& AText, int AMin, int AMax) {
    int value = 0;
    if (ParseGridInteger(AText, value) && value >= AMin && value <= AMax)
        return true;
    if (FPrompter)
        FPrompter->ShowWarning(IntegerPropertyWarning(AMin, AMax));
    return false;
}

TPropertyRow* TDesignFrameRows::Load() {
    // Cleared first so rows of an earlier load are never matched by DescriptionOf or
    // SetExhibitCount.
    FParent = FSectionRow = FExhibitsRow = FComplexityRow = FTimeLimitRow = nullptr;
    const bool alpha = FGrid.CategoryType() == iktAlpha;
    FGrid.Root().SortByName = alpha;
    auto changed = [this] {
        if (OnContentChanged)
            OnContentChanged();
    };
    if (Question) {
        FParent = &FGrid.Root();
        if (!alpha) {
            FParent = FGrid.AddCategory(nullptr, Text("PROPERTY_CATEGORY_QUESTION"));
            FParent->SortByName = true;
        }
        QStringList sections;
        if (SectionCollection)
            SectionCollection->FillSectionList(sections);
        else
            sections.append(Text("NULL_SECTION_NAME"));
        // List position 0 stands for no section and position n for the collection's section n-1,
        // so a question with no section or no collection starts at 0.
        int entry = 0;
        if (Question->SectionID() != NoSectionID && SectionCollection)
            entry = SectionCollection->GetSectionIndex(Question->SectionID()) + 1;
        FSectionRow = FGrid.AddListRow(FParent, Text("SECTION_PROPERTY"), sections, entry);
        FSectionRow->OnChanged = [this, changed] {
            const int index = FSectionRow->ChoiceIndex;
            int id = NoSectionID;
            if (index > 0 && SectionCollection)
                if (TZELSection* section = SectionCollection->GetSection(index - 1))
                    id = section->SectionID;
            Question->SetSectionID(id);
            if (OnSectionShown)
                OnSectionShown(FSectionRow->Value);
            changed();
        };
        FExhibitsRow = FGrid.AddRow(FParent, prkButton, Text("EXHIBITS_PROPERTY"), ExhibitsText(Question->ExhibitCount));
        FExhibitsRow->OnEditButton = [this] {
            if (OnExhibitsButton)
                OnExhibitsButton();
        };
        FComplexityRow = FGrid.AddRow(FParent, prkInteger, Text("COMPLEXITY_PROPERTY"),
                                      QString::number(Question->ComplexityLevel));
        FComplexityRow->OnAccept = [this](const QString& AText) { return AcceptRange(AText, 1, 10); };
        // Unparsable or out-of-range text leaves ComplexityLevel as it was and reports no change.
        FComplexityRow->OnChanged = [this, changed] {
            int value = 0;
            if (ParseGridInteger(FComplexityRow->Value, value) && value >= 1 && value <= 10) {
                Question->ComplexityLevel = value;
                changed();
            }
        };
    } else if (QuestionSet) {
        const bool testlet = QuestionSet->GetQuestionSetType() == qstTestlet;
        FParent = &FGrid.Root();
        if (!alpha) {
            FParent = FGrid.AddCategory(nullptr, testlet ? Text("PROPERTY_CATEGORY_TESTLET")
                                                         : Text("PROPERTY_CATEGORY_QUESTION_SET"));
            FParent->SortByName = true;
        }
        FTimeLimitRow = FGrid.AddRow(FParent, prkInteger, Text("TIME_LIMIT_PROPERTY"),
                                     QString::number(QuestionSet->TimeLimit));
        FTimeLimitRow->OnAccept = [this](const QString& AText) { return AcceptRange(AText, 1, 180); };
        // Only parsing is checked here, so the 1 to 180 range rests on OnAccept alone.
        FTimeLimitRow->OnChanged = [this, changed] {
            int value = 0;
            if (ParseGridInteger(FTimeLimitRow->Value, value)) {
                QuestionSet->TimeLimit = value;
                changed();
            }
        };
        if (testlet) {
            // The cast holds only because testlet was read from the set's own type above.
            const int count = static_cast<TZELTestlet*>(QuestionSet)->ExhibitCount;
            FExhibitsRow = FGrid.AddRow(FParent, prkButton, Text("EXHIBITS_PROPERTY"), ExhibitsText(count));
            FExhibitsRow->OnEditButton = [this] {
                if (OnExhibitsButton)
                    OnExhibitsButton();
            };
        }
    }
    return FParent;
}

QString TDesignFrameRows::DescriptionOf(const TPropertyRow* ARow) const {
    if (!ARow)
        return {};
    if (ARow == FExhibitsRow)
        return Question ? Text("EXHIBITS_PROPERTY_DESC") : Text("CASE_STUDY_EXHIBIT_DESC");
    if (ARow == FComplexityRow)
        return Text("COMPLEXITY_PROPERTY_DESC");
    if (ARow == FSectionRow)
        return Text("SECTION_PROPERTY_DESC");
    if (ARow == FTimeLimitRow)
        return QuestionSet && QuestionSet->GetQuestionSetType() == qstTestlet
                   ? Text("TIME_LIMIT_TESTLET_PROPERTY_DESC")
                   : Text("TIME_LIMIT_QUESTION_SET_PROPERTY_DESC");
    return {};
}

}  // namespace zel
