/*
 * The document owns the parts of one exam file and wires the exam collection to the tree and the
 * section list. Load empties the document, points a loader at every part, and on a refusal or an
 * exception empties it again under the same root caption. Save points a writer at the same parts.
 * Both record the file and key versions only after they succeed.
 */
#include "model/ZELExamDocument.h"

#include "model/ZELExamCollection.h"
#include "model/ZELLoader.h"
#include "model/ZELVersionStreams.h"
#include "model/ZELWriter.h"

namespace zel {

// The view and the section link must be set before InitializeExamTree, which makes the root node
// only when a view is present.
TZELExamDocument::TZELExamDocument(const QString& ADocumentName)
    : FStyle(MakeStyleMain()), FExamCollection(std::make_unique<TZELExamCollection>()) {
    FExamCollection->SetExamVirtualTreeView(&FExamTree);
    FExamCollection->SetSectionCollectionLink(&FSectionCollection);
    FExamCollection->InitializeExamTree(ADocumentName);
}

TZELExamDocument::~TZELExamDocument() {
    // The exam objects go while the section list they report to still lives.
    FExamCollection->Clear();
}

QString TZELExamDocument::DocumentName() const { return FExamCollection->Caption(); }

// The tree goes first, while the section list still lives. The root is made again last, after
// every other part is reset.
void TZELExamDocument::Clear(const QString& ADocumentName) {
    FExamCollection->Clear();
    FSectionCollection.Clear();
    FLabCollection.Clear();
    FDescription.Clear();
    FStyle = MakeStyleMain();
    FFileProperties = TZELFileProperties();
    FFileFormatVersion = 0;
    FKeyVersion = 0;
    FExamCollection->InitializeExamTree(ADocumentName);
}

// The loader and the writer name their links alike.
template <typename TProcessor>
void TZELExamDocument::LinkParts(TProcessor& AProcessor) {
    AProcessor.MainStyleLink = &FStyle;
    AProcessor.ZELFilePropertiesLink = &FFileProperties;
    AProcessor.DescriptionEditControlLink = &FDescription;
    AProcessor.SectionCollectionLink = &FSectionCollection;
    AProcessor.LabCollectionLink = &FLabCollection;
    AProcessor.ExamCollectionLink = FExamCollection.get();
}

void TZELExamDocument::Link(TZELLoader& ALoader) { LinkParts(ALoader); }

void TZELExamDocument::Link(TZELWriter& AWriter) { LinkParts(AWriter); }

bool TZELExamDocument::Load(TStream& AStream, const QString& AFileName, const TOnStreamProcessingEvent& AProgress) {
    // The name is taken once, before the first Clear, so every Clear on the failure paths brings
    // back the same caption.
    const QString name = DocumentName();
    Clear(name);
    TZELLoader loader(&AStream);
    loader.FileName = AFileName;
    loader.OnStreamProcessingLink = AProgress;
    Link(loader);
    try {
        if (!loader.Load()) {
            Clear(name);
            return false;
        }
    } catch (...) {
        Clear(name);
        throw;
    }
    // The versions are set only on success; on a failure Clear has already put them back to 0.
    FFileFormatVersion = loader.FileFormatVersion();
    FKeyVersion = loader.KeyVersion();
    return true;
}

void TZELExamDocument::Save(TStream& AStream, const TOnStreamProcessingEvent& AProgress) {
    TZELWriter writer(&AStream);
    writer.OnStreamProcessingLink = AProgress;
    Link(writer);
    writer.Write();
    // A throwing Write skips these lines, so the recorded versions stay as they were.
    FFileFormatVersion = CurrentFileVersion;
    FKeyVersion = ZELWrittenKeyVersion;
}

}  // namespace zel
