#include "model/ZELLoader.h"

#include <QScopeGuard>

#include <utility>
#include <vector>

#include "model/ExamEncryption.h"
#include "model/ZELClipboard.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExceptions.h"
#include "model/ZELFileProperties.h"
#include "model/ZELLabCollection.h"
#include "model/ZELQuestion.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/tree/NodeTree.h"

namespace zel {

namespace {

// Puts the designer's read mode back however the load ends.
class TRestoreReadMode {
public:
    TRestoreReadMode() = default;
    ~TRestoreReadMode() { SetReadScrambleMode(4); }
    TRestoreReadMode(const TRestoreReadMode&) = delete;
    TRestoreReadMode& operator=(const TRestoreReadMode&) = delete;
};

// The question-loaded events of a load wait for the hand-over: their handler
// counts each question in its section, and the sections reach the linked
// list only then. While the file is read the collection hands a recorder to
// the exams and sets it reads; once the file has checked, they get the
// handler back and it runs for every question, in the order read. A load
// that fails fires nothing.
class THeldQuestionEvents {
public:
    explicit THeldQuestionEvents(TZELExamCollection* ACollection) : FCollection(ACollection) {
        if (!FCollection || !FCollection->OnQuestionLoadedLink)
            return;
        FHandler = std::move(FCollection->OnQuestionLoadedLink);
        FCollection->OnQuestionLoadedLink = [this](TTreeNodeHolder* ASender, TQuestion* AQuestion) {
            FLoaded.emplace_back(ASender, AQuestion);
        };
    }
    ~THeldQuestionEvents() {
        if (FHandler)
            FCollection->OnQuestionLoadedLink = std::move(FHandler);
    }
    THeldQuestionEvents(const THeldQuestionEvents&) = delete;
    THeldQuestionEvents& operator=(const THeldQuestionEvents&) = delete;

    // Gives the exams from AFirstExam on, and their sets, the handler in
    // place of the recorder, then fires it.
    void Release(int AFirstExam) {
        if (!FHandler)
            return;
        FCollection->OnQuestionLoadedLink = std::move(FHandler);
        FHandler = nullptr;
        for (int i = AFirstExam; i < FCollection->ItemCount(); ++i) {
            TZELExam* exam = FCollection->GetExam(i);
            if (!exam)
                continue;
            FCollection->CopyQuestionLinksTo(*exam);
            if (auto* caseStudy = dynamic_cast<TZELCaseStudyExam*>(exam))
                for (int j = 0; j < caseStudy->ItemCount(); ++j)
                    if (TZELQuestionSet* set = caseStudy->GetQuestionSet(j))
                        caseStudy->CopyQuestionLinksTo(*set);
        }
        const std::vector<std::pair<TTreeNodeHolder*, TQuestion*>> loaded = std::move(FLoaded);
        for (const auto& [sender, question] : loaded)
            FCollection->OnQuestionLoadedLink(sender, question);
    }

private:
    TZELExamCollection* FCollection;
    TOnQuestionLoadedEvent FHandler;
    std::vector<std::pair<TTreeNodeHolder*, TQuestion*>> FLoaded;
};

}  // namespace

// The header parts as read in the pass; they reach the links only once the
// whole file has checked.
struct TZELLoader::THeldParts {
    TZELFileProperties Properties;
    TRVStyle Style;
    TRichDocument Description;
    TZELSectionCollection Sections;
    TZELLabCollection Labs;
};

TZELLoader::TZELLoader(TStream* AContentStream) : TZELStreamProcessor(AContentStream) {}

TZELLoader::TZELLoader(std::unique_ptr<TStream> AContentStream) : TZELStreamProcessor(std::move(AContentStream)) {}

TZELLoader::~TZELLoader() = default;

bool TZELLoader::Load() {
    TRestoreReadMode restoreMode;
    TStream& stream = ReadStream();
    TZELHeaderPartsReader parts(stream);
    FFileFormatVersion = parts.ReadVersion();
    if (IsPrevFileVersion(FFileFormatVersion)) {
        ShowFileFormatPrevVersionWarning();
        return false;
    }
    // The exams are read into the linked collection as the file is checked;
    // a load that fails takes them out again, and the other parts wait.
    const QByteArray keyBlockBefore = CurrentKeyBlock().Bytes();
    const int examsBefore = ExamCollectionLink ? ExamCollectionLink->ItemCount() : 0;
    const int versionBefore = ExamCollectionLink ? ExamCollectionLink->FileFormatVersion : 0;
    THeldParts held;
    THeldQuestionEvents heldEvents(ExamCollectionLink);
    try {
        ParseChecked(
            FFileFormatVersion,
            [&] {
                try {
                    ReadParts(parts, held);
                } catch (const EStreamError&) {
                    // A length running past the end of the file or a record
                    // that does not hold together: the file is damaged.
                    throw EZELIncorrectFileFormat();
                }
            },
            [&] { CurrentKeyBlock().SetBytes(keyBlockBefore); });
    } catch (...) {
        if (ExamCollectionLink) {
            TNodeTree* tree = ExamCollectionLink->ExamVirtualTreeView();
            for (int i = ExamCollectionLink->ItemCount() - 1; tree && i >= examsBefore; --i)
                tree->DeleteNode(ExamCollectionLink->GetItem(i)->VirtualNode());
            ExamCollectionLink->FileFormatVersion = versionBefore;
        }
        throw;
    }
    HandOver(held);
    heldEvents.Release(examsBefore);
    return true;
}

void TZELLoader::ReadParts(TZELHeaderPartsReader& AParts, THeldParts& AHeld) {
    TStream& stream = ReadStream();
    const int version = FFileFormatVersion;

    // Everything behind the key block reads with the parts reader's codec,
    // which carries the file's own pair and key block; the current key block
    // only follows the file, as the last one loaded.
    TMemoryStream keyBlock;
    FKeyVersion = AParts.ReadKeyBlock(keyBlock);
    if (FileVersionHasKeyBlock(version))
        AssignMemoryStream(CurrentKeyBlock(), keyBlock);

    if (ZELFilePropertiesLink)
        AHeld.Properties = *ZELFilePropertiesLink;
    AParts.ReadProperties(ZELFilePropertiesLink ? &AHeld.Properties : nullptr, FileName);
    DoStreamProcessing();

    TMemoryStream styles;
    AParts.ReadStyles(MainStyleLink ? &styles : nullptr);
    if (MainStyleLink) {
        AHeld.Style = *MainStyleLink;
        LoadRVStylesFromStream(AHeld.Style, styles);
    }
    DoStreamProcessing();

    TMemoryStream description;
    AParts.ReadDescription(DescriptionEditControlLink ? &description : nullptr);
    if (DescriptionEditControlLink && description.Size() > 0)
        AHeld.Description.LoadFromStream(description, MainStyleLink ? &AHeld.Style : nullptr);
    DoStreamProcessing();

    AParts.ReadSections(SectionCollectionLink ? &AHeld.Sections : nullptr);
    if (FileVersionHasLabs(version)) {
        // Decrypted even without a lab list: a damaged item must not pass.
        TMemoryStream labs;
        AParts.ReadLabs(&labs);
        if (LabCollectionLink && labs.Size() > 0)
            AHeld.Labs.ReadFromStreamZEL40Format(labs);
        DoStreamProcessing();
    }

    if (!ExamCollectionLink)
        throw EZELException(QStringLiteral("The exam file has no document to load into."));
    ExamCollectionLink->FileFormatVersion = version;
    ExamCollectionLink->FileCodecLink = &AParts.Codec();
    const auto forgetCodec = qScopeGuard([this] { ExamCollectionLink->FileCodecLink = nullptr; });
    // The questions of a file share buffers for their small blobs.
    TQuestionBlobArena blobArena;
    WithProgressHook(*ExamCollectionLink, [&] { ExamCollectionLink->ReadFromStream(stream); });

    CheckExamFileTrailerPosition(stream, version);
    DoStreamProcessing();
}

void TZELLoader::HandOver(THeldParts& AHeld) {
    if (ZELFilePropertiesLink)
        *ZELFilePropertiesLink = std::move(AHeld.Properties);
    if (MainStyleLink)
        *MainStyleLink = std::move(AHeld.Style);
    if (DescriptionEditControlLink)
        *DescriptionEditControlLink = std::move(AHeld.Description);
    if (SectionCollectionLink)
        SectionCollectionLink->AppendSectionsFrom(AHeld.Sections);
    if (LabCollectionLink)
        LabCollectionLink->AppendLabsFrom(AHeld.Labs);
}

}  // namespace zel
