/*
 * Writes and reads the launch options in two stream layouts: per-section flags tied to a section
 * collection, and the database form that holds the section ids themselves. Each reader clears
 * first and then reads the fields in exactly the order its writer writes them, so a change to one
 * side needs the same change to the other. Both readers check the stored count against the bytes
 * left before looping, reject an unknown mode byte through ReadMode, and pass the stored time
 * limit through SaturatedTimeLimitMin.
 */
#include "session/ZELExamLaunchOptions.h"

#include "model/ZELSectionCollection.h"
#include "model/ZELStream.h"

#include <algorithm>

namespace zel {

namespace {

TQuestionSetMode ReadMode(TStream& ASource) {
    // The byte is checked before the cast, so a damaged value never becomes an enumerator that
    // names no mode; it raises the same error as a short read.
    const quint8 mode = ReadStreamByte(ASource);
    if (mode >= QuestionSetModeCount)
        scramble::RaiseShortRead();
    return TQuestionSetMode(mode);
}

}  // namespace

int SaturatedTimeLimitMin(qint64 AStored) { return int(std::clamp<qint64>(AStored, 0, MaxTimeLimitMin)); }

void TZELExamLaunchOptions::Clear() {
    // Every other field keeps its value: a reader overwrites only the fields its form holds.
    CandidateName.clear();
    SelectedSections.clear();
}

std::vector<bool> TZELExamLaunchOptions::GetSectionSelectionFlags(const TZELSectionCollection& ACollection) const {
    // The flags follow the collection, so a selected id that no section of it has is dropped from
    // this form; -1 goes through its own flag.
    std::vector<bool> flags(size_t(ACollection.Count()));
    for (int i = 0; i < ACollection.Count(); ++i)
        flags[size_t(i)] = SelectedSections.contains(ACollection.GetSection(i)->SectionID);
    return flags;
}

void TZELExamLaunchOptions::SaveToStream(TStream& ADest, const TZELSectionCollection& ACollection) const {
    WriteStreamString(CandidateName, ADest);
    WriteStreamByte(quint8(QuestionSetMode), ADest);
    WriteStreamInteger(ExamIndex, ADest);
    // -1 needs a flag of its own because the per-section flags cover only real sections.
    WriteStreamBoolean(IncludesQuestionsWithoutSection(), ADest);
    const std::vector<bool> flags = GetSectionSelectionFlags(ACollection);
    // N is the collection's count, so the reader can pair flag i with section i.
    WriteStreamInteger(qint32(flags.size()), ADest);
    for (const bool flag : flags)
        WriteStreamBoolean(flag, ADest);
    WriteStreamInteger(QuestionNumberLimit, ADest);
    WriteStreamBoolean(TimerOn, ADest);
    WriteStreamInteger(TimeLimitMin, ADest);
}

void TZELExamLaunchOptions::ReadFromStream(TStream& ASource, const TZELSectionCollection& ACollection) {
    Clear();
    CandidateName = ReadStreamString(ASource);
    QuestionSetMode = ReadMode(ASource);
    ExamIndex = ReadStreamInteger(ASource);
    const bool withoutSection = ReadStreamBoolean(ASource);
    const qint32 count = ReadStreamInteger(ASource);
    // Every flag takes at least one byte, so a count larger than the bytes left raises before the
    // loop starts.
    scramble::CheckCount(ASource, count, 1);
    for (qint32 i = 0; i < count; ++i) {
        const bool selected = ReadStreamBoolean(ASource);
        // Every flag is read, even past the collection's end, so the fields after them are still
        // read from their own bytes when the file now has fewer sections.
        if (selected && i < ACollection.Count())
            SelectedSections.append(ACollection.GetSection(i)->SectionID);
    }
    // The list ends with the ids in section order, then -1.
    if (withoutSection)
        SelectedSections.append(NoSectionSelectionID);
    QuestionNumberLimit = ReadStreamInteger(ASource);
    TimerOn = ReadStreamBoolean(ASource);
    TimeLimitMin = SaturatedTimeLimitMin(ReadStreamInteger(ASource));
}

void TZELExamLaunchOptions::SaveToStreamForDB(TStream& ADest) const {
    WriteStreamString(CandidateName, ADest);
    WriteStreamByte(quint8(QuestionSetMode), ADest);
    WriteStreamInteger(ExamIndex, ADest);
    WriteStreamBoolean(IncludesQuestionsWithoutSection(), ADest);
    // N counts every id in the list, -1 included when present, so this form carries -1 both here
    // and in the flag.
    WriteStreamInteger(qint32(SelectedSections.size()), ADest);
    for (const int id : SelectedSections)
        WriteStreamInteger(id, ADest);
    WriteStreamInteger(QuestionNumberLimit, ADest);
    WriteStreamInteger(QuestionRangeFrom, ADest);
    WriteStreamInteger(QuestionRangeTo, ADest);
    WriteStreamInteger(IncorrectCount, ADest);
    WriteStreamBoolean(TimerOn, ADest);
    WriteStreamInteger(TimeLimitMin, ADest);
}

void TZELExamLaunchOptions::ReadFromStreamForDB(TStream& ASource) {
    Clear();
    CandidateName = ReadStreamString(ASource);
    QuestionSetMode = ReadMode(ASource);
    ExamIndex = ReadStreamInteger(ASource);
    const bool withoutSection = ReadStreamBoolean(ASource);
    const qint32 count = ReadStreamInteger(ASource);
    // Each id takes 4 bytes.
    scramble::CheckCount(ASource, count, 4);
    for (qint32 i = 0; i < count; ++i)
        SelectedSections.append(ReadStreamInteger(ASource));
    // Without the contains check, a record written with -1 in its list would get -1 twice, once
    // from the list and once from the flag.
    if (withoutSection && !SelectedSections.contains(NoSectionSelectionID))
        SelectedSections.append(NoSectionSelectionID);
    QuestionNumberLimit = ReadStreamInteger(ASource);
    // The range and the incorrect count exist only in this form.
    QuestionRangeFrom = ReadStreamInteger(ASource);
    QuestionRangeTo = ReadStreamInteger(ASource);
    IncorrectCount = ReadStreamInteger(ASource);
    TimerOn = ReadStreamBoolean(ASource);
    TimeLimitMin = SaturatedTimeLimitMin(ReadStreamInteger(ASource));
}

}  // namespace zel
