// The question table builders of the session core: a new session's table
// by the question-set mode, and the tables of stored session records.

#include <algorithm>
#include <limits>

#include "model/ZELStream.h"
#include "services/ZELRoutineCore.h"
#include "platform/Texts.h"
#include "session/ExamSessionCore.h"
#include "session/IncorrectQuestionsSQLiteTable.h"
#include "session/ZELHistory.h"

namespace zel {

namespace {

// A count of a stored record: never negative, at most AMaxCount, and no
// more records of at least AMinRecord bytes than the bytes left can hold.
// Anything else is damage (EReadError), found before anything is built.
qint32 ReadCount(TStream& AStream, qint64 AMinRecord, qint64 AMaxCount = std::numeric_limits<qint32>::max()) {
    const qint32 count = ReadStreamInteger(AStream);
    if (count < 0 || count > AMaxCount)
        scramble::RaiseShortRead();
    scramble::CheckCount(AStream, count, AMinRecord);
    return count;
}

// Position and answer record of an item of the current bodies.
constexpr qint64 PositionedItemSize = 8 + MinItemRecordSize;
// Type byte, four int32 and the answer record of an older number-of-
// questions body.
constexpr qint64 NumberedItemSize = 1 + 16 + MinItemRecordSize;
// Question-set index, item count and the testlet byte of a block.
constexpr qint64 BlockHeaderSize = 9;

bool Keeps(const TQuestionTableItem& AItem, TRetakeKind AKind) {
    switch (AKind) {
    case TRetakeKind::rkIncorrect:
        return !AItem.IsCorrect();
    case TRetakeKind::rkMarked:
        return AItem.Marked;
    case TRetakeKind::rkIncomplete:
        return AItem.Incomplete;
    }
    return false;
}

}  // namespace

std::unique_ptr<TQuestionTableItem> TExamSessionCore::NewItemAt(const TQuestionPlace& APlace) {
    auto item = std::make_unique<TQuestionTableItem>();
    item->QuestionRef = APlace.QuestionRef;
    item->StreamPos = APlace.QuestionRef->StreamPos();
    if (!FInfoStream)
        FInfoStream = std::make_unique<TBufferedReadStream>(*FReader->ContentStream());
    item->FetchInfo(item->StreamPos, *FInfoStream, FReader->FileFormatVersion());
    item->ExamIndex = APlace.ExamIndex;
    item->RealExamNumber = APlace.ExamIndex;
    item->QuestionIndex = APlace.QuestionIndex;
    item->RealQuestionNumber = APlace.QuestionIndex;
    if (APlace.QuestionSetRef) {
        item->QuestionSetIndex = APlace.QuestionSetIndex;
        item->QuestionSetType = static_cast<TQuestionSetType>(APlace.QuestionSetRef->QuestionSetType());
    }
    return item;
}

std::unique_ptr<TQuestionTableItem> TExamSessionCore::ItemFromPosition(qint64 AStreamPos) {
    const auto& places = PlacesByPosition();
    const auto found = places.find(AStreamPos);
    // A position where no question of the file starts comes from damage
    // (or from another file, which the CRC-32 of the record tells).
    if (found == places.end())
        scramble::RaiseShortRead();
    return NewItemAt(found->second);
}

std::vector<qint32> TExamSessionCore::ReadIncorrectCounters() {
    TIncorrectQuestionsSQLiteTable* counters = IncorrectQuestionsSQLiteTableLink;
    if (!counters && HistoryManagerLink)
        counters = HistoryManagerLink->IncorrectQuestionsSQLiteTable();
    std::vector<qint32> result;
    if (!counters)
        return result;
    TMemoryStream stream;
    counters->GetIncorrectQuestionTable(FExamLaunchOptions.CandidateName, ExamMD5Hex(), stream);
    stream.SetPosition(0);
    result.reserve(static_cast<size_t>(stream.Size() / 4));
    while (stream.Remaining() >= 4)
        result.push_back(ReadStreamInteger(stream));
    return result;
}

void TExamSessionCore::BuildFromFile(TQuestionTableItemCollection& ATable, bool ACaseStudy) {
    const TZELExamLaunchOptions& options = FExamLaunchOptions;
    int taken = 0;
    const auto take = [&](const TQuestionPlace& APlace, int AQuestionIndex) {
        std::unique_ptr<TQuestionTableItem> item = NewItemAt(APlace);
        item->QuestionIndex = AQuestionIndex;
        ATable.Add(std::move(item));
        ++taken;
    };
    // A standard item keeps its index in its exam; a case-study item counts
    // the items taken before it.
    const auto ownIndex = [&](const TQuestionPlace& APlace) { return ACaseStudy ? taken : APlace.QuestionIndex; };
    bool shuffle = OptionRandomQuestions();
    switch (options.QuestionSetMode) {
    case TQuestionSetMode::emSelectedExam:
        ForEachQuestion(*FReader, [&](const TQuestionPlace& APlace) {
            if (APlace.ExamIndex == options.ExamIndex)
                take(APlace, ownIndex(APlace));
        });
        break;
    case TQuestionSetMode::emSelectedSection:
        ForEachQuestion(*FReader, [&](const TQuestionPlace& APlace) {
            if (options.SelectedSections.contains(APlace.QuestionRef->SectionID()))
                take(APlace, ownIndex(APlace));
        });
        break;
    case TQuestionSetMode::emNumberOfQuestions: {
        // Every question in file order, shuffled, the first places taken in
        // that order: the random pick is the order, no shuffle after it.
        // Only the questions taken become items.
        std::vector<TQuestionPlace> places;
        places.reserve(static_cast<size_t>(FReader->TotalQuestionCount()));
        ForEachQuestion(*FReader, [&](const TQuestionPlace& APlace) { places.push_back(APlace); });
        std::vector<int> order(places.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        ShuffleIntArray(order);
        const int limit = std::clamp(options.QuestionNumberLimit, 0, static_cast<int>(places.size()));
        // The headers are read in file order, which keeps the reads of a
        // large file sequential; the items then go in in the picked order.
        std::vector<std::unique_ptr<TQuestionTableItem>> picked(places.size());
        std::vector<char> taken(places.size(), 0);
        for (int place = 0; place < limit; ++place)
            taken[static_cast<size_t>(order[static_cast<size_t>(place)])] = 1;
        for (size_t index = 0; index < places.size(); ++index) {
            if (!taken[index])
                continue;
            picked[index] = NewItemAt(places[index]);
            if (ACaseStudy)
                picked[index]->QuestionIndex = static_cast<int>(index);
        }
        ATable.Reserve(limit);
        for (int place = 0; place < limit; ++place)
            ATable.Add(std::move(picked[static_cast<size_t>(order[static_cast<size_t>(place)])]));
        shuffle = false;
        break;
    }
    case TQuestionSetMode::emQuestionRange: {
        int number = 0;
        ForEachQuestion(*FReader, [&](const TQuestionPlace& APlace) {
            ++number;
            if (number >= options.QuestionRangeFrom && number <= options.QuestionRangeTo)
                take(APlace, ACaseStudy ? number : taken);
        });
        break;
    }
    case TQuestionSetMode::emIncorrectOnly: {
        // One counter per question of the file in file order; a question
        // beyond the stored counters has none and counts 0, surplus
        // counters name no question. An exam without counters gives none.
        // A case-study file takes its counters only when there is exactly
        // one per question: others were written for another file.
        const std::vector<qint32> counters = ReadIncorrectCounters();
        if (counters.empty())
            break;
        if (ACaseStudy && counters.size() != static_cast<size_t>(FReader->TotalQuestionCount()))
            break;
        size_t index = 0;
        ForEachQuestion(*FReader, [&](const TQuestionPlace& APlace) {
            const qint32 counter = index < counters.size() ? counters[index] : 0;
            ++index;
            if (counter >= options.IncorrectCount)
                take(APlace, taken);
        });
        break;
    }
    case TQuestionSetMode::emSelectedQuestions:
    default:
        break;
    }
    if (shuffle)
        ATable.RandomizeOrder();
}

void TExamSessionCore::ApplyStoredOrder(TQuestionTableItemCollection& ATable, TStream& AStream, qint32 AEntries) {
    if (RandomizeQuestions) {
        scramble::CheckCount(AStream, AEntries, 4);
        std::vector<int> order(static_cast<size_t>(AEntries));
        for (int& entry : order)
            entry = ReadStreamInteger(AStream);
        ATable.LoadQuestionOrder(order);
    } else if (OptionRandomQuestions()) {
        ATable.RandomizeOrder();
    }
}

void TExamSessionCore::BuildStandardTable(TQuestionTableItemCollection& ATable, TStream* AStream) {
    ATable.Clear();
    if (!AStream) {
        BuildFromFile(ATable, false);
        return;
    }
    switch (FExamLaunchOptions.QuestionSetMode) {
    case TQuestionSetMode::emSelectedQuestions:
        ReadSelectedQuestionsBody(ATable, *AStream);
        break;
    case TQuestionSetMode::emSelectedExam:
    case TQuestionSetMode::emSelectedSection:
    case TQuestionSetMode::emNumberOfQuestions:
        ReadOlderStandardBody(ATable, *AStream);
        break;
    case TQuestionSetMode::emQuestionRange:
    case TQuestionSetMode::emIncorrectOnly:
        // These bodies hold nothing: the table is built as it was then.
        BuildFromFile(ATable, false);
        break;
    default:
        break;
    }
}

void TExamSessionCore::ReadSelectedQuestionsBody(TQuestionTableItemCollection& ATable, TStream& AStream) {
    const qint32 count = ReadCount(AStream, PositionedItemSize);
    for (qint32 i = 0; i < count; ++i) {
        std::unique_ptr<TQuestionTableItem> item = ItemFromPosition(ReadStreamInt64(AStream));
        item->ExamIndex = FExamLaunchOptions.ExamIndex;
        item->QuestionIndex = i;
        item->ReadFromStream(AStream);
        ATable.Add(std::move(item));
    }
    ApplyStoredOrder(ATable, AStream, count);
}

void TExamSessionCore::ReadOlderStandardBody(TQuestionTableItemCollection& ATable, TStream& AStream) {
    const TZELExamLaunchOptions& options = FExamLaunchOptions;
    switch (options.QuestionSetMode) {
    case TQuestionSetMode::emSelectedExam: {
        // The first N questions of the chosen exam.
        const TExamRef* exam = FReader->GetExamRef(options.ExamIndex);
        if (!exam)
            scramble::RaiseShortRead();
        const qint32 count = ReadCount(AStream, MinItemRecordSize, exam->GetQuestionCount());
        TQuestionPlace place;
        place.ExamIndex = options.ExamIndex;
        for (qint32 i = 0; i < count; ++i) {
            place.QuestionIndex = i;
            place.QuestionRef = exam->GetQuestionRef(i);
            std::unique_ptr<TQuestionTableItem> item = NewItemAt(place);
            item->ReadFromStream2(AStream);
            ATable.Add(std::move(item));
        }
        ApplyStoredOrder(ATable, AStream, count);
        break;
    }
    case TQuestionSetMode::emSelectedSection: {
        ForEachQuestion(*FReader, [&](const TQuestionPlace& APlace) {
            if (options.SelectedSections.contains(APlace.QuestionRef->SectionID()))
                ATable.Add(NewItemAt(APlace));
        });
        // The answers belong to these questions only when there are as many.
        const qint32 count = ReadCount(AStream, MinItemRecordSize);
        const bool apply = count == ATable.Count();
        TQuestionTableItem scratch;
        for (qint32 i = 0; i < count; ++i) {
            TQuestionTableItem& target = apply ? *ATable.GetQuestionTableItem(i) : scratch;
            target.ReadFromStream2(AStream);
        }
        ApplyStoredOrder(ATable, AStream, count);
        break;
    }
    case TQuestionSetMode::emNumberOfQuestions: {
        const qint32 count = ReadCount(AStream, NumberedItemSize);
        for (qint32 i = 0; i < count; ++i) {
            SkipStreamByte(AStream);
            const qint32 examIndex = ReadStreamInteger(AStream);
            const qint32 questionIndex = ReadStreamInteger(AStream);
            SkipStreamInteger(AStream);
            SkipStreamInteger(AStream);
            const TExamRef* exam = FReader->GetExamRef(examIndex);
            TQuestionRef* question = exam ? exam->GetQuestionRef(questionIndex) : nullptr;
            if (!question)
                scramble::RaiseShortRead();
            TQuestionPlace place;
            place.ExamIndex = examIndex;
            place.QuestionIndex = questionIndex;
            place.QuestionRef = question;
            std::unique_ptr<TQuestionTableItem> item = NewItemAt(place);
            item->ReadFromStream(AStream);
            ATable.Add(std::move(item));
        }
        break;
    }
    default:
        break;
    }
}

bool TExamSessionCore::BuildCaseStudyTable(TStream* AStream, int AKind) {
    if (FExamLaunchOptions.QuestionSetMode == TQuestionSetMode::emSelectedQuestions) {
        if (AStream)
            return ReadCaseStudySelection(*AStream, AKind);
        FQuestionTable.Clear();
    } else {
        FQuestionTable.Clear();
        BuildFromFile(FQuestionTable, true);
    }
    if (FQuestionTable.Count() == 0) {
        ShowError(LocalizedText(QStringLiteral("SELECTED_PARAM_NOT_INCLUDE_QUESTIONS")));
        return false;
    }
    SelectQuestionSet(0);
    FirstScreen = !FReader->ZELFileProperties().ShowDescription || ExamFinishedFlag ? TFirstScreen::fsQuestions
                                                                                      : TFirstScreen::fsDescription;
    if (AStream)
        ReadOlderCaseStudyBody(*AStream);
    return true;
}

void TExamSessionCore::ReadOlderCaseStudyBody(TStream& AStream) {
    // BuildFromFile shuffled already when the options ask for it; a stored
    // order, when there is one, replaces the storage order instead.
    if (RandomizeQuestions)
        FQuestionTable.ResetQuestionOrder();
    SkipStreamInteger(AStream);
    const qint32 count =
        ReadCount(AStream, MinItemRecordSize + (RandomizeQuestions ? 4 : 0), FQuestionTable.Count());
    std::vector<int> order = FQuestionTable.QuestionOrder();
    for (qint32 i = 0; i < count; ++i) {
        if (RandomizeQuestions)
            order[static_cast<size_t>(i)] = ReadStreamInteger(AStream);
        FQuestionTable.GetQuestionTableItem(i)->ReadFromStream(AStream);
    }
    if (RandomizeQuestions)
        FQuestionTable.LoadQuestionOrder(order);
}

void TExamSessionCore::WalkCaseStudySelection(TStream& AStream, const TSelectionItemVisitor& AOnItem,
                                              const std::function<void()>& AOnBlockEnd) {
    const qint64 itemSize = PositionedItemSize + (RandomizeQuestions ? 4 : 0);
    const qint32 blocks = ReadCount(AStream, BlockHeaderSize);
    for (qint32 block = 0; block < blocks; ++block) {
        const qint32 setIndex = ReadStreamInteger(AStream);
        const qint32 count = ReadCount(AStream, itemSize);
        const bool testlet = ReadStreamByte(AStream) == 1;
        if (count == 0 && !testlet)
            continue;
        FQuestionTable.QuestionSetIndex = setIndex;
        for (qint32 i = 0; i < count; ++i) {
            const qint32 orderEntry = RandomizeQuestions ? ReadStreamInteger(AStream) : 0;
            // The item keeps the exam its question lives in: a session may
            // span case-study exams, and each testlet is found by it.
            std::unique_ptr<TQuestionTableItem> item = ItemFromPosition(ReadStreamInt64(AStream));
            item->BlockIndex = block;
            item->QuestionIndex = i;
            item->ReadFromStream(AStream);
            AOnItem(std::move(item), i, orderEntry);
        }
        if (AOnBlockEnd)
            AOnBlockEnd();
    }
}

bool TExamSessionCore::ReadCaseStudySelection(TStream& AStream, int /*AKind*/) {
    FQuestionTable.Clear();
    std::vector<std::pair<int, int>> storedOrder;
    WalkCaseStudySelection(
        AStream,
        [&](std::unique_ptr<TQuestionTableItem> AItem, int APlace, qint32 AOrderEntry) {
            FQuestionTable.Add(std::move(AItem));
            if (RandomizeQuestions)
                storedOrder.emplace_back(APlace, AOrderEntry);
        },
        nullptr);
    if (FQuestionTable.Count() == 0) {
        ShowError(LocalizedText(QStringLiteral("SELECTED_EXAM_DONT_CONTAIN_QUESTION_SETS")));
        return false;
    }
    if (RandomizeQuestions) {
        std::vector<int> order = FQuestionTable.QuestionOrder();
        for (const auto& [place, entry] : storedOrder)
            if (place < static_cast<int>(order.size()))
                order[static_cast<size_t>(place)] = entry;
        FQuestionTable.LoadQuestionOrder(order);
    } else if (OptionRandomQuestions()) {
        FQuestionTable.RandomizeOrder();
    }
    SelectQuestionSet(0);
    FirstScreen = !FReader->ZELFileProperties().ShowDescription || ExamFinishedFlag ? TFirstScreen::fsQuestions
                                                                                      : TFirstScreen::fsDescription;
    return true;
}

bool TExamSessionCore::ReadCaseStudyRetake(TStream& AStream, TRetakeKind AKind) {
    FQuestionTable.Clear();
    // Only the records written now hold the selection body a retake reads.
    if (FExamLaunchOptions.QuestionSetMode == TQuestionSetMode::emSelectedQuestions) {
        WalkCaseStudySelection(
            AStream,
            [&](std::unique_ptr<TQuestionTableItem> AItem, int, qint32) {
                if (FExamLaunchOptions.ExamMode != TExamMode::emStandard)
                    AItem->QuestionSetType = qstQuestionSet;
                if (Keeps(*AItem, AKind)) {
                    AItem->Clear();
                    FQuestionTable.Add(std::move(AItem));
                }
            },
            [&] {
                if (OptionRandomQuestions())
                    FQuestionTable.RandomizeOrder();
            });
    }
    if (FQuestionTable.Count() == 0) {
        ShowError(LocalizedText(QStringLiteral("SELECTED_EXAM_DONT_CONTAIN_QUESTION_SETS")));
        return false;
    }
    SelectQuestionSet(0);
    FirstScreen = TFirstScreen::fsQuestions;
    return true;
}

}  // namespace zel
