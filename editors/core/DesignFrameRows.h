#pragma once

// The grid rows every editor page shares: Section, Exhibits and Complexity
// for a question, Time Limit (and Exhibits) for a question set or testlet,
// with their checks, what a change does to the object, and the texts under
// the grid. Pages build them first and add their own rows after them.

#include "editors/core/PropertyGrid.h"

#include <QString>

#include <functional>

namespace zel {

class TEditorPrompter;
class TQuestion;
class TZELQuestionSet;
class TZELSectionCollection;

class TDesignFrameRows {
public:
    TDesignFrameRows(TPropertyGrid& AGrid, TEditorPrompter* APrompter);

    // What is shown (at most one of the two) and the document's sections.
    TQuestion* Question = nullptr;
    TZELQuestionSet* QuestionSet = nullptr;
    TZELSectionCollection* SectionCollection = nullptr;

    // After a change made through a row.
    std::function<void()> OnContentChanged;
    // The section chosen for the question, for the status bar.
    std::function<void(const QString&)> OnSectionShown;
    // The Exhibits row's button (the page opens its dialog).
    std::function<void()> OnExhibitsButton;

    // Adds the rows under a new category (grouped mode) or the root; answers
    // the row the page adds its own rows under (nullptr: none shown).
    TPropertyRow* Load();
    // "(empty)" below one exhibit, else "(collection)".
    void SetExhibitCount(int ACount);

    TPropertyRow* ParentRow() const { return FParent; }
    TPropertyRow* SectionRow() const { return FSectionRow; }
    TPropertyRow* ExhibitsRow() const { return FExhibitsRow; }
    TPropertyRow* ComplexityRow() const { return FComplexityRow; }
    TPropertyRow* TimeLimitRow() const { return FTimeLimitRow; }

    // The description under the grid; empty for rows that are not these.
    QString DescriptionOf(const TPropertyRow* ARow) const;

    static QString ExhibitsText(int ACount);

private:
    bool AcceptRange(const QString& AText, int AMin, int AMax);

    TPropertyGrid& FGrid;
    TEditorPrompter* FPrompter;
    TPropertyRow* FParent = nullptr;
    TPropertyRow* FSectionRow = nullptr;
    TPropertyRow* FExhibitsRow = nullptr;
    TPropertyRow* FComplexityRow = nullptr;
    TPropertyRow* FTimeLimitRow = nullptr;
};

}  // namespace zel
