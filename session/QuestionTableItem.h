#pragma once

// The question table of one exam session: which questions it asks, in which
// order it shows them, and the candidate's answer to each. A question itself
// is never kept here, only where its record lies in the exam file, so it is
// read again every time it is shown.

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

#include "model/ZELQuestionContainer.h"
#include "platform/Streams.h"

namespace zel {

class TQuestionRef;

class TQuestionTableItem {
public:
    TQuestionTableItem() = default;
    TQuestionTableItem(const TQuestionTableItem&) = delete;
    // Tables of tens of thousands of items are built and freed at every
    // session start: items come from a free list of their own instead of
    // one heap block each.
    static void* operator new(std::size_t ASize);
    static void operator delete(void* AItem, std::size_t ASize) noexcept;
    TQuestionTableItem& operator=(const TQuestionTableItem&) = delete;

    // The stored type byte (bit 7 kept).
    quint8 QuestionType = 0;
    int ExamIndex = 0;
    int BlockIndex = 0;
    int QuestionIndex = 0;
    int QuestionSetIndex = 0;
    int SectionID = 0;
    int Complexity = 0;
    int UserScore = 0;
    QString ReviewString;
    bool Incomplete = true;
    bool Marked = false;
    qint64 StreamPos = 0;
    int RealExamNumber = 0;
    int RealQuestionNumber = 0;
    // The question view's answer state; null while the question has none.
    std::unique_ptr<TMemoryStream> State;
    TQuestionRef* QuestionRef = nullptr;
    TQuestionSetType QuestionSetType = qstQuestionSet;

    bool IsCorrect() const { return UserScore == Complexity; }

    // Forgets the answer; the question's identity stays.
    void Clear();
    void CopyFrom(const TQuestionTableItem& AQuestionTableItem);
    // Type, section and complexity of the record at AStreamPos, behind the
    // size prefix its format version stores.
    void FetchInfo(qint64 AStreamPos, TStream& AContentStream, int AFormatVersion);

    // The answer record: score, review text, incomplete, marked, and the
    // state behind a has-state flag.
    void SaveToStream(TStream& ADest) const;
    void ReadFromStream(TStream& ASource);
    // The older record with marked stored before incomplete.
    void ReadFromStream2(TStream& ASource);

private:
    void ReadAnswer(TStream& ASource, bool AMarkedFirst);
};

// The answer state of a multiple-choice question shown once and never
// answered: its choices numbered 1 to n in a random order, and no answer.
std::unique_ptr<TMemoryStream> NewShuffledChoiceState(int AChoiceCount);

// Bytes of the shortest answer record: score, empty text, three flags.
constexpr qint64 MinItemRecordSize = 4 + 4 + 3;

class TQuestionTableItemCollection {
public:
    TQuestionTableItemCollection() = default;
    TQuestionTableItemCollection(const TQuestionTableItemCollection&) = delete;
    TQuestionTableItemCollection& operator=(const TQuestionTableItemCollection&) = delete;

    int QuestionSetIndex = 0;

    int Count() const { return static_cast<int>(FQuestionTable.size()); }
    const std::vector<int>& QuestionOrder() const { return FQuestionOrder; }

    // Appends the item; its order entry is its own storage index.
    TQuestionTableItem* Add(std::unique_ptr<TQuestionTableItem> AItem);
    TQuestionTableItem* NewQuestionTableItem();
    void Clear();
    // Trades items, order and question set with AOther: a table built aside
    // is taken whole.
    void Swap(TQuestionTableItemCollection& AOther) noexcept;
    // Moves the items shown at the first ACount places into ADest, in that
    // order, and empties this table.
    void MoveShownItemsTo(TQuestionTableItemCollection& ADest, int ACount);
    void Reserve(int ACount);
    void ClearQuestionStates();
    // The deletes leave the order as it was: callers rebuild it.
    void DeleteCorrectQuestions();
    void DeleteUnMarkedQuestions();
    void DeleteCompleteQuestions();
    // Null outside the table.
    TQuestionTableItem* GetQuestionTableItem(int AIndex) const;
    // The item shown at place AIndex; null when the order names no item.
    TQuestionTableItem* GetQuestionTableUsingOrder(int AIndex) const;
    void ResetQuestionOrder();
    void RandomizeOrder();
    // Takes the order only when it has one entry per item.
    void LoadQuestionOrder(const std::vector<int>& AQuestionOrderArray);
    int MarkedCount() const;
    int IncompleteCount() const;
    void GetMarkedIncompleteCount(int& AMarkedCount, int& AIncompleteCount) const;

private:
    template <class TCondition>
    void DeleteWhere(TCondition ACondition);

    std::vector<std::unique_ptr<TQuestionTableItem>> FQuestionTable;
    std::vector<int> FQuestionOrder;
};

}  // namespace zel
