/*
 * Holds a session's question table, where each item keeps the identity of its question and the
 * candidate's answer state. Items are allocated from a per-thread free list of 1024-slot blocks.
 * Each item reads its type, section and complexity from the exam content stream at a position that
 * depends on the format version. It writes and reads its answer in a fixed field order. The
 * collection keeps the items in table order plus a separate order array that maps each shown place
 * to a table index, and the shown order is read through that array. Deleting, moving and clearing
 * work on the table, while the order array is rebuilt, shuffled or loaded separately.
 */
#include "session/QuestionTableItem.h"

#include <algorithm>
#include <utility>

#include "model/ExamEncryption.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELStream.h"
#include "services/ZELRoutineCore.h"

namespace zel {

// A negative choice count is treated as 0. The unanswered answer's choice order is shuffled, and
// its encoding becomes the new state stream.
std::unique_ptr<TMemoryStream> NewShuffledChoiceState(int AChoiceCount) {
    TMultipleChoiceAnswer answer = TMultipleChoiceAnswer::Unanswered(std::max(AChoiceCount, 0));
    ShuffleIntArray(answer.Order);
    return std::make_unique<TMemoryStream>(answer.Encode());
}

// ---- TQuestionTableItem ----

namespace {

// Freed items of this thread, linked through their first bytes, and the
// blocks they were carved from. The pool is never destroyed: items held by
// static objects may be freed after the thread's own objects are gone.
union TItemSlot {
    // While a slot is free, its first bytes hold the link to the next free slot.
    TItemSlot* Next;
    // While a slot is in use, its bytes are the storage for one whole item, aligned as the item
    // type requires.
    alignas(TQuestionTableItem) unsigned char Bytes[sizeof(TQuestionTableItem)];
};

struct TItemPool {
    TItemSlot* Free = nullptr;
    std::vector<std::unique_ptr<TItemSlot[]>> Blocks;

    void* Take() {
        if (!Free) {
            constexpr size_t BlockItems = 1024;
            // Only the newest block is linked. The vector keeps every block alive, so slots handed
            // out earlier stay valid.
            Blocks.push_back(std::make_unique<TItemSlot[]>(BlockItems));
            TItemSlot* block = Blocks.back().get();
            for (size_t i = 0; i < BlockItems; ++i)
                block[i].Next = i + 1 < BlockItems ? &block[i + 1] : nullptr;
            Free = block;
        }
        TItemSlot* slot = Free;
        Free = slot->Next;
        // Slots come back in whatever order a table was freed, which after
        // a shuffle is all over the blocks: fetch the next one early.
        if (Free)
            __builtin_prefetch(Free, 1);
        return slot;
    }
    void Give(void* AItem) {
        auto* slot = static_cast<TItemSlot*>(AItem);
        slot->Next = Free;
        Free = slot;
    }
};

TItemPool& ItemPool() {
    // Each thread has its own pool, so Take and Give use no locking.
    thread_local TItemPool* pool = new TItemPool;
    return *pool;
}

}  // namespace

void* TQuestionTableItem::operator new(std::size_t ASize) {
    // A derived type of a different size falls back to the global allocator. Slots fit exactly one
    // TQuestionTableItem.
    if (ASize != sizeof(TQuestionTableItem))
        return ::operator new(ASize);
    return ItemPool().Take();
}

void TQuestionTableItem::operator delete(void* AItem, std::size_t ASize) noexcept {
    if (!AItem)
        return;
    // The sized delete routes a block to the same allocator that operator new chose for that size.
    if (ASize != sizeof(TQuestionTableItem)) {
        ::operator delete(AItem);
        return;
    }
    ItemPool().Give(AItem);
}

// Only the candidate's answer is reset. The question's identity and position fields are kept, so
// the item can be answered again.
void TQuestionTableItem::Clear() {
    UserScore = 0;
    ReviewString.clear();
    Incomplete = true;
    Marked = false;
    State.reset();
}

void TQuestionTableItem::CopyFrom(const TQuestionTableItem& AQuestionTableItem) {
    const TQuestionTableItem& source = AQuestionTableItem;
    QuestionType = source.QuestionType;
    ExamIndex = source.ExamIndex;
    BlockIndex = source.BlockIndex;
    QuestionIndex = source.QuestionIndex;
    QuestionSetIndex = source.QuestionSetIndex;
    SectionID = source.SectionID;
    Complexity = source.Complexity;
    UserScore = source.UserScore;
    ReviewString = source.ReviewString;
    Incomplete = source.Incomplete;
    Marked = source.Marked;
    QuestionRef = source.QuestionRef;
    StreamPos = source.StreamPos;
    RealExamNumber = source.RealExamNumber;
    RealQuestionNumber = source.RealQuestionNumber;
    QuestionSetType = source.QuestionSetType;
    // The state bytes are copied into a new stream, so the two items never share a state stream.
    if (source.State)
        State = std::make_unique<TMemoryStream>(source.State->Bytes());
}

void TQuestionTableItem::FetchInfo(qint64 AStreamPos, TStream& AContentStream, int AFormatVersion) {
    AContentStream.SetPosition(AStreamPos);
    // Each content format version stores different data before the question type, and that data is
    // read or skipped here. A version not listed has the type byte right at AStreamPos.
    switch (AFormatVersion) {
    case 21:
    case 22:
        SkipStreamInteger(AContentStream);
        break;
    case 31:
    case 32:
    case 33:
    case 34:
        SkipPaddedScrambledInteger(AContentStream);
        break;
    case 40:
    case 42:
    case 43:
    case 44:
    case 45:
    case 50:
    case 51:
    case 52:
    case 53:
        ReadScrambledInt40(AContentStream);
        break;
    case 54:
    case 60:
        SkipItem40(AContentStream);
        break;
    case 61:
    case 62:
    case 63:
        ReadScrambledInt40(AContentStream);
        SkipItem40(AContentStream);
        break;
    default:
        break;
    }
    // Type, section ID and complexity are read in this order for every version.
    QuestionType = ReadStreamByte(AContentStream);
    SectionID = ReadStreamInteger(AContentStream);
    Complexity = ReadStreamInteger(AContentStream);
}

// The layout is score, review text, incomplete, marked, a flag for whether a state follows, and
// then the state blob. ReadFromStream reads back this same order.
void TQuestionTableItem::SaveToStream(TStream& ADest) const {
    WriteStreamInteger(UserScore, ADest);
    WriteStreamString(ReviewString, ADest);
    WriteStreamBoolean(Incomplete, ADest);
    WriteStreamBoolean(Marked, ADest);
    WriteStreamBoolean(State != nullptr, ADest);
    if (State)
        WriteStreamBlob(*State, ADest);
}

void TQuestionTableItem::ReadAnswer(TStream& ASource, bool AMarkedFirst) {
    UserScore = ReadStreamInteger(ASource);
    ReviewString = ReadStreamString(ASource);
    if (AMarkedFirst) {
        Marked = ReadStreamBoolean(ASource);
        Incomplete = ReadStreamBoolean(ASource);
    } else {
        Incomplete = ReadStreamBoolean(ASource);
        Marked = ReadStreamBoolean(ASource);
    }
    // State is replaced only after the blob has been read whole. If the read throws, the item
    // keeps its earlier State.
    if (ReadStreamBoolean(ASource)) {
        // The blob reader checks its length against the bytes left before it
        // allocates anything.
        auto state = std::make_unique<TMemoryStream>();
        ReadStreamBlob(ASource, *state);
        State = std::move(state);
    }
}

void TQuestionTableItem::ReadFromStream(TStream& ASource) { ReadAnswer(ASource, false); }

// This reads the layout that stores the marked flag before the incomplete flag.
void TQuestionTableItem::ReadFromStream2(TStream& ASource) { ReadAnswer(ASource, true); }

// ---- TQuestionTableItemCollection ----

TQuestionTableItem* TQuestionTableItemCollection::Add(std::unique_ptr<TQuestionTableItem> AItem) {
    // The new item's order entry is its own table index, taken before the push. For example, the
    // third item added gets entry 2, so adding alone keeps the order in table order.
    FQuestionOrder.push_back(Count());
    FQuestionTable.push_back(std::move(AItem));
    return FQuestionTable.back().get();
}

TQuestionTableItem* TQuestionTableItemCollection::NewQuestionTableItem() {
    return Add(std::make_unique<TQuestionTableItem>());
}

void TQuestionTableItemCollection::Clear() {
    FQuestionTable.clear();
    FQuestionOrder.clear();
}

void TQuestionTableItemCollection::Swap(TQuestionTableItemCollection& AOther) noexcept {
    FQuestionTable.swap(AOther.FQuestionTable);
    FQuestionOrder.swap(AOther.FQuestionOrder);
    std::swap(QuestionSetIndex, AOther.QuestionSetIndex);
}

void TQuestionTableItemCollection::MoveShownItemsTo(TQuestionTableItemCollection& ADest, int ACount) {
    // The count is limited to the number of shown places. For example, ACount 10 with 4 places
    // moves at most 4 items.
    const int count = std::clamp(ACount, 0, static_cast<int>(FQuestionOrder.size()));
    ADest.Reserve(ADest.Count() + count);
    for (int place = 0; place < count; ++place) {
        const int index = FQuestionOrder[static_cast<size_t>(place)];
        // Entries outside the table, or slots already moved out by an earlier place, are skipped.
        if (index >= 0 && index < Count() && FQuestionTable[static_cast<size_t>(index)])
            ADest.Add(std::move(FQuestionTable[static_cast<size_t>(index)]));
    }
    // Items not shown in the first count places are destroyed here. For example, with order
    // [2,0,1] and ACount 2, the destination gets items 2 and 0, and item 1 is freed.
    Clear();
}

void TQuestionTableItemCollection::Reserve(int ACount) {
    // A negative count reserves nothing.
    FQuestionTable.reserve(static_cast<size_t>(std::max(ACount, 0)));
    FQuestionOrder.reserve(static_cast<size_t>(std::max(ACount, 0)));
}

void TQuestionTableItemCollection::ClearQuestionStates() {
    for (auto& item : FQuestionTable)
        item->Clear();
}

template <class TCondition>
void TQuestionTableItemCollection::DeleteWhere(TCondition ACondition) {
    // One pass keeps the survivors in their order, as rescanning from the
    // first item after each removal would.
    FQuestionTable.erase(std::remove_if(FQuestionTable.begin(), FQuestionTable.end(),
                                        [&](const std::unique_ptr<TQuestionTableItem>& AItem) {
                                            // The condition sees each item once, in table order.
                                            return ACondition(*AItem);
                                        }),
                         FQuestionTable.end());
}

void TQuestionTableItemCollection::DeleteCorrectQuestions() {
    DeleteWhere([](const TQuestionTableItem& AItem) { return AItem.IsCorrect(); });
}

void TQuestionTableItemCollection::DeleteUnMarkedQuestions() {
    DeleteWhere([](const TQuestionTableItem& AItem) { return !AItem.Marked; });
}

void TQuestionTableItemCollection::DeleteCompleteQuestions() {
    DeleteWhere([](const TQuestionTableItem& AItem) { return !AItem.Incomplete; });
}

TQuestionTableItem* TQuestionTableItemCollection::GetQuestionTableItem(int AIndex) const {
    // An index outside the table gives nullptr rather than an error.
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return FQuestionTable[static_cast<size_t>(AIndex)].get();
}

TQuestionTableItem* TQuestionTableItemCollection::GetQuestionTableUsingOrder(int AIndex) const {
    if (AIndex < 0 || AIndex >= static_cast<int>(FQuestionOrder.size()))
        return nullptr;
    // The place is mapped through the order array first. For example, with order [2,0,1], place 0
    // gives table item 2.
    return GetQuestionTableItem(FQuestionOrder[static_cast<size_t>(AIndex)]);
}

void TQuestionTableItemCollection::ResetQuestionOrder() {
    // The result is the identity order over the current table, so 3 items give [0,1,2].
    FQuestionOrder.resize(FQuestionTable.size());
    for (size_t i = 0; i < FQuestionOrder.size(); ++i)
        FQuestionOrder[i] = static_cast<int>(i);
}

void TQuestionTableItemCollection::RandomizeOrder() { ShuffleIntArray(FQuestionOrder); }

void TQuestionTableItemCollection::LoadQuestionOrder(const std::vector<int>& AQuestionOrderArray) {
    // A stored order of another length is ignored, and the current order stays.
    if (AQuestionOrderArray.size() != FQuestionOrder.size())
        return;
    // A stored order comes from outside: it is taken only when it shows
    // every item exactly once.
    std::vector<bool> seen(AQuestionOrderArray.size(), false);
    for (int entry : AQuestionOrderArray) {
        // An order with a repeat or an out-of-range entry, such as [1,1,0] or [0,3,1], is rejected
        // whole.
        if (entry < 0 || entry >= static_cast<int>(seen.size()) || seen[static_cast<size_t>(entry)])
            return;
        seen[static_cast<size_t>(entry)] = true;
    }
    FQuestionOrder = AQuestionOrderArray;
}

int TQuestionTableItemCollection::MarkedCount() const {
    int marked = 0;
    int incomplete = 0;
    // This count walks the whole table. A caller that needs both counts does less work by calling
    // GetMarkedIncompleteCount once.
    GetMarkedIncompleteCount(marked, incomplete);
    return marked;
}

int TQuestionTableItemCollection::IncompleteCount() const {
    int marked = 0;
    int incomplete = 0;
    GetMarkedIncompleteCount(marked, incomplete);
    return incomplete;
}

void TQuestionTableItemCollection::GetMarkedIncompleteCount(int& AMarkedCount, int& AIncompleteCount) const {
    AMarkedCount = 0;
    AIncompleteCount = 0;
    for (const auto& item : FQuestionTable) {
        // Each flag adds 1 when it is set and 0 when it is not.
        AMarkedCount += item->Marked;
        AIncompleteCount += item->Incomplete;
    }
}

}  // namespace zel
