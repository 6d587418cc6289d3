#include "model/ZELQuestionContainer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include "model/ExamEncryption.h"
#include "model/ReplaceStyleStorage.h"
#include "model/RichTextRoutines.h"
#include "model/ZELClipboardFormats.h"
#include "model/ZELExceptions.h"
#include "model/ZELReferenceObjects.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/Texts.h"

namespace zel {

namespace {

// The in-memory form every question takes once a file has been read.
constexpr int kDesignerQuestionVersion = 40;

// Re-pointing questions is bookkeeping of the section list itself: no event.
void SetSectionIDSilently(TQuestion& AQuestion, int AID) {
    TOnQuestionSectionChangedEvent handler = std::move(AQuestion.OnQuestionSectionChangedLink);
    AQuestion.OnQuestionSectionChangedLink = nullptr;
    AQuestion.SetSectionID(AID);
    AQuestion.OnQuestionSectionChangedLink = std::move(handler);
}

std::unique_ptr<TZELQuestionSet> NewQuestionSet() { return std::make_unique<TZELQuestionSet>(); }
std::unique_ptr<TZELQuestionSet> NewTestlet() { return std::make_unique<TZELTestlet>(); }

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
// What an allocation keeps before the bytes it hands out, at most.
constexpr std::uintptr_t kHeader = 64;

// Room for at least AItems items in whole huge pages less an allocation's
// header: a fresh mapping of whole huge pages starts on a boundary, so none
// of it is left to small pages.
size_t RoomInHugePages(size_t AItems) {
    const size_t bytes = AItems * sizeof(TRichItem);
    if (bytes < kHugePage)
        return AItems;
    return ((bytes + kHeader + kHugePage - 1) / kHugePage * kHugePage - kHeader) / sizeof(TRichItem);
}

// Asks for huge pages under the huge pages of fresh room, before anything
// is written there: a long exam's print data is megabytes, often a fresh
// mapping each print, and a huge page costs what a few small ones do. The
// first one is asked for too, though the allocation's header written there
// may already have made it small pages. A hint only.
void AdviseHugePages(const void* ABegin, const void* AEnd) {
#ifdef MADV_HUGEPAGE
    const auto begin = reinterpret_cast<std::uintptr_t>(ABegin);
    const std::uintptr_t first =
        (begin & (kHugePage - 1)) <= kHeader ? begin & ~(kHugePage - 1) : (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(AEnd) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)ABegin;
    (void)AEnd;
#endif
}

// Questions printed before the room for the rest is guessed from them.
constexpr int kQuestionsToMeasure = 8;

// Room in the print data for the questions still to come, at the rate of
// those printed so far: grown by doubling, the items of a long exam were
// moved again and again into fresh memory, whose every first write to a page
// is dear. Untouched room costs no pages. Each new room is at least half as
// large again as the last, so a wrong guess costs no more than doubling.
void ReserveForQuestions(std::vector<TRichItem>& AItems, size_t AFirst, int APrinted, int ARemaining) {
    if (APrinted < kQuestionsToMeasure || ARemaining <= 0)
        return;
    const size_t perQuestion = (AItems.size() - AFirst) / size_t(APrinted) + 1;
    if (AItems.capacity() - AItems.size() >= 2 * perQuestion)
        return;
    const size_t rest = perQuestion * size_t(ARemaining);
    const size_t wanted = AItems.size() + rest + rest / 8;
    std::vector<TRichItem> room;
    try {
        room.reserve(RoomInHugePages(std::max(wanted, AItems.capacity() + AItems.capacity() / 2)));
    } catch (const std::bad_alloc&) {
        // A guess too large for the memory: the list grows as it must.
        return;
    }
    AdviseHugePages(room.data(), room.data() + room.capacity());
    room.insert(room.end(), std::make_move_iterator(AItems.begin()), std::make_move_iterator(AItems.end()));
    AItems.swap(room);
}

}  // namespace

TQuestionSetClass GetQuestionSetClass(quint8 ASetType) {
    switch (ASetType) {
    case qstQuestionSet: return &NewQuestionSet;
    case qstTestlet: return &NewTestlet;
    default: throw EZELUnknownQuestionSetType();
    }
}

// ---- TZELQuestionContainer ----

TZELQuestionContainer::TZELQuestionContainer() = default;
TZELQuestionContainer::~TZELQuestionContainer() = default;

TQuestion* TZELQuestionContainer::GetQuestion(int AIndex) { return dynamic_cast<TQuestion*>(GetItem(AIndex)); }

int TZELQuestionContainer::GetTotalQuestionCount() { return ItemCount(); }

void TZELQuestionContainer::SortQuestions() {
    const auto byOrder = [](const THiddenQuestion& A, const THiddenQuestion& B) { return A.Order < B.Order; };
    // Files are written in order: most need no sorting at all.
    if (!std::is_sorted(FHiddenQuestions.begin(), FHiddenQuestions.end(), byOrder))
        std::stable_sort(FHiddenQuestions.begin(), FHiddenQuestions.end(), byOrder);
}

void TZELQuestionContainer::AddQuestions() {
    std::vector<THiddenQuestion> questions = std::move(FHiddenQuestions);
    FHiddenQuestions.clear();
    if (FExamVirtualTreeView && FVirtualNode)
        FExamVirtualTreeView->ReserveChildren(FVirtualNode, ItemCount() + static_cast<int>(questions.size()));
    for (size_t i = 0; i < questions.size(); ++i) {
        // The questions were read and sorted before: a file's worth of them
        // has left the cache, so the next ones are fetched while this one
        // is added.
        if (i + 4 < questions.size())
            __builtin_prefetch(questions[i + 4].Question.get());
        AddNumberedItem(questions[i].Question.get());
        questions[i].Question.release();  // the node owns it now
    }
}

void TZELQuestionContainer::HandOverLinks(TQuestion* AQuestion) {
    AQuestion->OnQuestionSectionChangedLink = OnQuestionSectionChangedLink;
    AQuestion->OnBeforeQuestionDeletedLink = OnBeforeQuestionDeletedLink;
}

void TZELQuestionContainer::CopyQuestionLinksTo(TZELQuestionContainer& AOther) const {
    AOther.OnQuestionLoadedLink = OnQuestionLoadedLink;
    AOther.OnQuestionSectionChangedLink = OnQuestionSectionChangedLink;
    AOther.OnBeforeQuestionDeletedLink = OnBeforeQuestionDeletedLink;
}

void TZELQuestionContainer::QuestionRead(TQuestion* AQuestion, TStream& ASource) {
    HandOverLinks(AQuestion);
    if (OnQuestionLoadedLink)
        OnQuestionLoadedLink(this, AQuestion);
    DoOnProgressNotify(this, &ASource, true);
}

void TZELQuestionContainer::ReadFromStream(TStream& ASource) {
    // Files are written in order, so questions go straight into the tree;
    // it gets room for all of them at once (a list grown step by step
    // touches twice its memory). A question record takes at least 13 bytes,
    // so a damaged count asks for no more room than the rest of the file
    // could fill.
    if (FileVersionHasStoredOrder(FormatVersion) && ASource.Remaining() >= 4 && FExamVirtualTreeView &&
        FVirtualNode) {
        const qint64 at = ASource.Position();
        const qint64 count = ReadStreamInteger(ASource);
        ASource.SetPosition(at);
        if (count > 0)
            FExamVirtualTreeView->ReserveChildren(
                FVirtualNode, ItemCount() + static_cast<int>(std::min(count, ASource.Remaining() / 13)));
    }
    const int first = ItemCount();
    FLastPlacedOrder = std::numeric_limits<int>::min();
    const size_t waitingBefore = FHiddenQuestions.size();
    TZELProgressNotifier::ReadFromStream(ASource);
    if (FHiddenQuestions.size() == waitingBefore || ItemCount() == first)
        return;
    // A question came out of order: those put in the tree before it wait
    // too, ahead of the ones read after them, so sorting keeps file order
    // among equal orders.
    std::vector<THiddenQuestion> placed;
    placed.reserve(static_cast<size_t>(ItemCount() - first));
    for (int i = first; i < ItemCount(); ++i) {
        TTreeNode* node = FVirtualNode->Child(i);
        std::unique_ptr<TTreeNodeData> holder = node->ReleaseHolder();
        auto* question = static_cast<TQuestion*>(holder.release());
        placed.push_back({question->Order, std::unique_ptr<TQuestion>(question)});
    }
    for (int i = ItemCount() - 1; i >= first; --i)
        FExamVirtualTreeView->DeleteNode(FVirtualNode->Child(i));
    FHiddenQuestions.insert(FHiddenQuestions.begin() + static_cast<std::ptrdiff_t>(waitingBefore),
                            std::make_move_iterator(placed.begin()), std::make_move_iterator(placed.end()));
}

void TZELQuestionContainer::ReadItem(int /*AIndex*/, TStream& ASource) {
    const int version = FormatVersion;
    const TZELCodec& codec = ReadCodec();
    const int order = SkipQuestionPrefix(ASource, version, codec);
    const quint8 type = ReadStreamByte(ASource);
    std::unique_ptr<TQuestion> owned = GetQuestionClassForType(type)();
    TQuestion* question = owned.get();
    question->AssignQuestionType(type);
    question->Order = order;
    question->FormatVersion = version;

    const bool storedOrder = FileVersionHasStoredOrder(version);
    if (!storedOrder) {
        AddNumberedItem(question);
        owned.release();  // the node owns it
    }

    question->ReadFromStreamWithCodec(ASource, codec);
    switch (GenerationOfVersion(version)) {
    case TZELGeneration::ZEL2: question->Convert_ZEL2_to_ZEL4(); break;
    case TZELGeneration::ZEL30: question->Convert_ZEL3_to_ZEL4(); break;
    default: break;
    }

    question->FormatVersion = kDesignerQuestionVersion;
    if (storedOrder) {
        // While the stored orders ascend the question takes its place at
        // once; from the first one out of order on, the rest wait for the
        // sort.
        if (FHiddenQuestions.empty() && FLastPlacedOrder <= order) {
            AddNumberedItem(question);
            owned.release();  // the node owns it
            FLastPlacedOrder = order;
        } else {
            FHiddenQuestions.push_back({order, std::move(owned)});
        }
    } else if (question->VirtualNode()) {
        // Conversion may change what the node shows.
        question->VirtualNode()->DeferImages();
    }
    QuestionRead(question, ASource);
}

void TZELQuestionContainer::ReadItemWithoutConvert(int /*AIndex*/, TStream& ASource) {
    const int version = FormatVersion;
    const TZELCodec& codec = ReadCodec();
    SkipQuestionPrefix(ASource, version, codec);
    const quint8 type = ReadStreamByte(ASource);
    std::unique_ptr<TQuestion> question = GetQuestionClassForType(type)();
    question->AssignQuestionType(type);
    question->FormatVersion = version;
    question->ReadFromStreamWithCodec(ASource, codec);
    TQuestion* added = question.get();
    AddItem(added);
    question.release();
    if (version < 34) {
        // Pasted data are in the form the designer holds its questions in.
        added->FormatVersion = 34;
        added->ScramblePair = WriteScrambleMode();
    }
    QuestionRead(added, ASource);
}

void TZELQuestionContainer::WriteItemZEL40Format(int AIndex, int ARealIndex, TStream& ADest) {
    TTreeNodeHolder::WriteItemZEL40Format(AIndex, ARealIndex, ADest);
    // Only questions count: the designer's bar measures a save in questions.
    if (dynamic_cast<TQuestion*>(GetItem(AIndex)))
        DoOnProgressNotify(this, &ADest, false);
}

void TZELQuestionContainer::ReplaceSectionID(int AFromSectionID, int AToSectionID) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        TQuestion* question = GetQuestion(i);
        if (question && question->SectionID() == AFromSectionID)
            SetSectionIDSilently(*question, AToSectionID);
    }
}

void TZELQuestionContainer::SwapSections(int ASectionID1, int ASectionID2) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        TQuestion* question = GetQuestion(i);
        if (!question)
            continue;
        int target = question->SectionID();
        if (target == ASectionID1)
            target = ASectionID2;
        else if (target == ASectionID2)
            target = ASectionID1;
        else
            continue;
        SetSectionIDSilently(*question, target);
    }
}

void TZELQuestionContainer::SaveForClipboard(TStream& ADest) {
    WriteToStream(ADest);
    SaveItemSectionsForClipboard(ADest);
}

void TZELQuestionContainer::SaveItemSectionsForClipboard(TStream& ADest) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        TQuestion* question = GetQuestion(i);
        if (!question)
            continue;
        const QString title = FSectionCollectionLink ? FSectionCollectionLink->GetSectionTitle(question->SectionID())
                                                     : LocalizedText(QStringLiteral("NULL_SECTION_NAME"));
        WriteStreamString(title, ADest);
    }
}

void TZELQuestionContainer::ReadItemSectionsForClipboard(TStream& ASource) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        TQuestion* question = GetQuestion(i);
        if (!question)
            continue;
        const QString title = ReadStreamString(ASource);
        question->SetSectionID(FSectionCollectionLink ? FSectionCollectionLink->GetSectionID(title) : NoSectionID);
    }
}

void TZELQuestionContainer::GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions) {
    const int count = ItemCount();
    const size_t first = ARichView.Items.size();
    for (int i = 0; i < count; ++i) {
        ReserveForQuestions(ARichView.Items, first, i, count - i);
        TQuestion* question = GetQuestion(i);
        if (!question)
            continue;
        if (i > 0)
            AddPreviewEmptyLine(ARichView);
        if (SectionCollectionLink1)
            question->SectionTitle = SectionCollectionLink1->GetSectionTitle(question->SectionID());
        question->GetPrintPreview(ARichView, APrintOptions, i + 1, false, nullptr, question->SectionTitle);
        DoOnProgressNotify(this, nullptr, false);
    }
}

// ---- TZELQuestionSet ----

QString TZELQuestionSet::Caption() const { return LocalizedText(QStringLiteral("QUESTION_SET")); }
QString TZELQuestionSet::TypeAsString() const { return LocalizedText(QStringLiteral("QUESTION_SET")); }
QString TZELQuestionSet::PromptForDelete() const { return LocalizedText(QStringLiteral("DELETE_QUESTION_SET_PROMPT")); }
QString TZELQuestionSet::TitleForDelete() const { return LocalizedText(QStringLiteral("DELETE_QUESTION_SET_TITLE")); }
QString TZELQuestionSet::ClipboardFormat() const { return ClipboardFormatQuestionSet; }

void TZELQuestionSet::ReadHeader(TStream& ASource) { TimeLimit = ReadStreamInteger(ASource); }
void TZELQuestionSet::ReadHeaderWithOutConvert(TStream& ASource) { TimeLimit = ReadStreamInteger(ASource); }
void TZELQuestionSet::WriteHeader(TStream& ADest) { WriteStreamInteger(TimeLimit, ADest); }
void TZELQuestionSet::WriteHeaderZEL30Format(TStream& ADest) { WriteStreamInteger(TimeLimit, ADest); }
void TZELQuestionSet::WriteHeaderZEL40Format(TStream& ADest) { WriteStreamInteger(TimeLimit, ADest); }

void TZELQuestionSet::ReadFromStream(TStream& ASource) {
    ReadHeader(ASource);
    TZELQuestionContainer::ReadFromStream(ASource);
}

void TZELQuestionSet::ReadFromStreamWithOutConvert(TStream& ASource) {
    ReadHeaderWithOutConvert(ASource);
    TZELQuestionContainer::ReadFromStreamWithOutConvert(ASource);
}

void TZELQuestionSet::WriteToStream(TStream& ADest) {
    WriteStreamByte(GetQuestionSetType(), ADest);
    WriteHeader(ADest);
    TZELQuestionContainer::WriteToStream(ADest);
}

void TZELQuestionSet::WriteToStreamZEL30Format(TStream& ADest) {
    WriteStreamByte(GetQuestionSetType(), ADest);
    WriteHeaderZEL30Format(ADest);
    TZELQuestionContainer::WriteToStreamZEL30Format(ADest);
}

void TZELQuestionSet::WriteToStreamZEL40Format(int ARealIndex, TStream& ADest) {
    WriteStreamByte(GetQuestionSetType(), ADest);
    WriteHeaderZEL40Format(ADest);
    TZELQuestionContainer::WriteToStreamZEL40Format(ARealIndex, ADest);
}

void TZELQuestionSet::PrintAdditionalInfo(TRichDocument& ARichView, TZELPrintOptions /*APrintOptions*/) {
    AddPreviewHeadingOnNewPage(ARichView, SubExamName);
    AddPreviewEmptyLine(ARichView);
    AddPreviewLine(ARichView, Caption() + QLatin1Char(' ') + QString::number(Index() + 1), PreviewHeadingStyle);
    AddPreviewEmptyLine(ARichView);
}

void TZELQuestionSet::GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions) {
    PrintAdditionalInfo(ARichView, APrintOptions);
    TZELQuestionContainer::GetPrintPreview(ARichView, APrintOptions);
}

// ---- TZELTestlet ----

TZELTestlet::TZELTestlet() : Title(LocalizedText(QStringLiteral("DEFAULT_TESTLET_TITLE"))) {}

QString TZELTestlet::Caption() const { return LocalizedText(QStringLiteral("TESTLET")); }
QString TZELTestlet::TypeAsString() const { return LocalizedText(QStringLiteral("TESTLET")); }
QString TZELTestlet::PromptForDelete() const { return LocalizedText(QStringLiteral("DELETE_TESTLET_PROMPT")); }
QString TZELTestlet::TitleForDelete() const { return LocalizedText(QStringLiteral("DELETE_TESTLET_TITLE")); }

void TZELTestlet::AddPageData(std::unique_ptr<TCaseStudyPageData> APage) {
    if (APage)
        FPageDataList.push_back(std::move(APage));
}

void TZELTestlet::ClearPages() {
    FPageDataList.clear();
    ActivePageIndex = 0;
}

void TZELTestlet::DeletePage(int AIndex) {
    if (AIndex >= 0 && AIndex < PageCount())
        FPageDataList.erase(FPageDataList.begin() + AIndex);
}

void TZELTestlet::SwapPages(int AIndex1, int AIndex2) {
    if (GetPageData(AIndex1) && GetPageData(AIndex2))
        std::swap(FPageDataList[static_cast<size_t>(AIndex1)], FPageDataList[static_cast<size_t>(AIndex2)]);
}

TCaseStudyPageData* TZELTestlet::GetPageData(int AIndex) const {
    if (AIndex < 0 || AIndex >= PageCount())
        return nullptr;
    return FPageDataList[static_cast<size_t>(AIndex)].get();
}

const TZELCodec& TZELTestlet::ExhibitCodec() const { return InMemoryCodec(FormatVersion, ScramblePair); }

void TZELTestlet::ReadCaseStudy(TStream& ASource, int AVersion, const TZELCodec& ACodec) {
    Title = ACodec.ReadString(ASource);
    ExhibitCount = ReadStreamInteger(ASource);
    ReadCodecBlob(ASource, ExhibitDataStream, ACodec);
    ReadCodecBlob(ASource, OverviewTextStream, ACodec);
    // The exhibit list came in the pair the file was read with.
    if (IsScrambledGroupVersion(AVersion) && !IsGeneration4Version(AVersion))
        ScramblePair = ACodec.ScramblePair() >= 0 ? ACodec.ScramblePair() : ReadScrambleMode();
    const qint32 pageCount = ReadStreamInteger(ASource);
    scramble::CheckCount(ASource, pageCount, MinStoredPageSize);
    for (qint32 i = 0; i < pageCount; ++i) {
        auto page = std::make_unique<TCaseStudyPageData>();
        page->ReadWithCodec(ASource, ACodec);
        FPageDataList.push_back(std::move(page));
    }
}

void TZELTestlet::ReadHeader(TStream& ASource) {
    TZELQuestionSet::ReadHeader(ASource);
    const int version = FormatVersion;
    ReadCaseStudy(ASource, version, ReadCodec());
    const TZELGeneration generation = GenerationOfVersion(version);
    if (generation == TZELGeneration::ZEL2)
        ConvertExhibit_ZEL2_to_ZEL4();
    else if (generation == TZELGeneration::ZEL30)
        ConvertExhibit_ZEL3_to_ZEL4();
    ExhibitDataStream.SetPosition(0);
}

void TZELTestlet::LoadOnlyCaseStudy(TStream& ASource) { LoadOnlyCaseStudy(ASource, ReadCodec()); }

void TZELTestlet::LoadOnlyCaseStudy(TStream& ASource, const TZELCodec& AFileCodec) {
    TZELQuestionSet::ReadHeader(ASource);
    ReadCaseStudy(ASource, FormatVersion, AFileCodec);
    ExhibitDataStream.SetPosition(0);
}

void TZELTestlet::ReadHeaderWithOutConvert(TStream& ASource) {
    TZELQuestionSet::ReadHeaderWithOutConvert(ASource);
    ReadCaseStudy(ASource, 22, ZEL2Codec());
}

void TZELTestlet::WriteCaseStudy(TStream& ADest, const TZELCodec& ACodec) {
    // The blob writers read their sources from the start; copies keep the
    // editor's positions.
    TMemoryStream exhibits(ExhibitDataStream.Bytes());
    TMemoryStream overview(OverviewTextStream.Bytes());
    ACodec.WriteString(Title, ADest);
    WriteStreamInteger(ExhibitCount, ADest);
    ACodec.WriteBlob(exhibits, ADest);
    ACodec.WriteBlob(overview, ADest);
    WriteStreamInteger(PageCount(), ADest);
    for (const auto& page : FPageDataList)
        page->WriteWithCodec(ADest, ACodec);
}

void TZELTestlet::WriteHeader(TStream& ADest) {
    TZELQuestionSet::WriteHeader(ADest);
    WriteCaseStudy(ADest, ZEL2Codec());
}

void TZELTestlet::WriteHeaderZEL30Format(TStream& ADest) {
    TZELQuestionSet::WriteHeaderZEL30Format(ADest);
    WriteCaseStudy(ADest, ZEL30Codec());
}

void TZELTestlet::WriteHeaderZEL40Format(TStream& ADest) {
    TZELQuestionSet::WriteHeaderZEL40Format(ADest);
    WriteCaseStudy(ADest, ZEL40Codec(CurrentFileVersion));
}

void TZELTestlet::ConvertExhibit_ZEL2_to_ZEL4() {
    TQuestion::ConvertExhibitList(PlainCodec(), ModeScrambledCodec(), ExhibitDataStream, ExhibitCount);
    ScramblePair = WriteScrambleMode();
}

void TZELTestlet::ConvertExhibit_ZEL3_to_ZEL4() {
    TQuestion::ConvertExhibitList(InMemoryScrambledCodec(FormatVersion, ScramblePair), ModeScrambledCodec(),
                                  ExhibitDataStream, ExhibitCount);
    ScramblePair = WriteScrambleMode();
}

bool TZELTestlet::FindText(const QString& ATextToFind, TRVESearchOptions AOptions) {
    const bool inOverview = SearchTextInRVF(ATextToFind, OverviewTextStream, AOptions);
    OverviewTextStream.SetPosition(0);
    if (inOverview)
        return true;
    for (const auto& page : FPageDataList)
        if (page->FindText(ATextToFind, AOptions))
            return true;
    return false;
}

void TZELTestlet::ReplaceStyle(TReplaceStyleStorage& AStorage) {
    if (OverviewTextStream.Size() > 0)
        ReplaceRVFStyle(OverviewTextStream, AStorage);
    for (const auto& page : FPageDataList)
        page->ReplaceStyle(AStorage);
    TZELQuestionSet::ReplaceStyle(AStorage);
}

void TZELTestlet::PrintAdditionalInfo(TRichDocument& ARichView, TZELPrintOptions APrintOptions) {
    TZELQuestionSet::PrintAdditionalInfo(ARichView, APrintOptions);
    // The author chooses in the print dialog whether the overview and the
    // case-study pages are printed.
    if ((APrintOptions & vpoCaseStudyOverview) && OverviewTextStream.Size() > 0) {
        AddRVFToPreview(ARichView, OverviewTextStream);
        OverviewTextStream.SetPosition(0);
    }
    if (APrintOptions & vpoCaseStudy)
        for (const auto& page : FPageDataList)
            page->GetPrintPreview(ARichView, APrintOptions);
    if (ExhibitCount > 0) {
        AddPreviewEmptyLine(ARichView);
        AddExhibitsToPreview(ARichView, ExhibitDataStream, ExhibitCount, true);
    } else if (ItemCount() > 0) {
        AddPreviewEmptyLine(ARichView);
    }
}

}  // namespace zel
