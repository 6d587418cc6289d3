#pragma once

// One exam file's objects without a screen: the node tree with the exam
// collection bound to its root, the sections, the style sheet, the file
// properties, the description and the labs, loaded and saved through the
// loader and the writer. The designer's open document wraps one of these
// with the file lock, its signals and undo; tests, fuzz targets and
// benchmarks use it as it is.
//
// Ownership: the document owns every part it hands out by reference, for its
// whole life (Clear and Load empty the parts, they never replace them, so
// references and links taken once stay good). Exam objects are owned by
// their tree nodes, the exam collection by the document. Destruction empties
// the tree first, while the section list still lives: a question tells its
// section list when it goes.
//
// Nothing is bound to the collection's events (file changed, question
// loaded, section changed, before deleted): they belong to whoever wraps the
// document.

#include <QString>

#include <memory>

#include "model/ZELFileProperties.h"
#include "model/ZELLabCollection.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStreamProcessor.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/tree/NodeTree.h"

namespace zel {

class TZELExamCollection;
class TZELLoader;
class TZELWriter;

class TZELExamDocument {
public:
    // An empty document whose tree has the root node only, captioned
    // ADocumentName.
    explicit TZELExamDocument(const QString& ADocumentName = QStringLiteral("Exam1.zel"));
    ~TZELExamDocument();
    TZELExamDocument(const TZELExamDocument&) = delete;
    TZELExamDocument& operator=(const TZELExamDocument&) = delete;

    TNodeTree& ExamTree() { return FExamTree; }
    TZELExamCollection& ExamCollection() { return *FExamCollection; }
    const TZELExamCollection& ExamCollection() const { return *FExamCollection; }
    TZELSectionCollection& SectionCollection() { return FSectionCollection; }
    const TZELSectionCollection& SectionCollection() const { return FSectionCollection; }
    TRVStyle& Style() { return FStyle; }
    const TRVStyle& Style() const { return FStyle; }
    TZELFileProperties& FileProperties() { return FFileProperties; }
    const TZELFileProperties& FileProperties() const { return FFileProperties; }
    TRichDocument& Description() { return FDescription; }
    const TRichDocument& Description() const { return FDescription; }
    TZELLabCollection& LabCollection() { return FLabCollection; }
    const TZELLabCollection& LabCollection() const { return FLabCollection; }

    // The caption of the tree's root.
    QString DocumentName() const;
    // The version of the file last loaded or saved; 0 before either.
    int FileFormatVersion() const { return FFileFormatVersion; }
    // The key version of the file last loaded or saved (0 before version 50).
    int KeyVersion() const { return FKeyVersion; }

    // Empties every part: the tree keeps only its root, captioned
    // ADocumentName; no sections, labs, description or custom styles; the
    // file properties as a new record has them.
    void Clear(const QString& ADocumentName);

    // Reads a whole exam file from the start of AStream into this document,
    // which is emptied first (the root keeps its caption). AFileName goes
    // into the file properties. True when the file was read; false when its
    // version was refused with the older-version warning. Every failure
    // raises what the loader raises and leaves the document empty: a
    // half-read tree never stays. AProgress receives the loader's progress.
    bool Load(TStream& AStream, const QString& AFileName = QString(),
              const TOnStreamProcessingEvent& AProgress = {});
    // Writes the document as an exam file of the current version into
    // AStream, which is emptied first. AProgress receives the writer's
    // progress: (position, size) after each header part, (questions written
    // so far, -1) while the exams are written. A failure raises and leaves
    // AStream incomplete; the document is unchanged.
    void Save(TStream& AStream, const TOnStreamProcessingEvent& AProgress = {});

    // Points a loader or a writer at every part of this document, for
    // callers that drive it themselves.
    void Link(TZELLoader& ALoader);
    void Link(TZELWriter& AWriter);

private:
    template <typename TProcessor>
    void LinkParts(TProcessor& AProcessor);

    // Declared first, destroyed last: the nodes own the exam objects.
    TNodeTree FExamTree;
    TZELSectionCollection FSectionCollection;
    TRVStyle FStyle;
    TZELFileProperties FFileProperties;
    TRichDocument FDescription;
    TZELLabCollection FLabCollection;
    std::unique_ptr<TZELExamCollection> FExamCollection;
    int FFileFormatVersion = 0;
    int FKeyVersion = 0;
};

}  // namespace zel
