/*
 * Keeps the exam file's sections as an owned, ordered list. Each section's Index matches its
 * position, and its SectionID is what questions refer to. Edits (add, rename, delete, swap) update
 * the designer's row through the section's list-view link and then fire the content-changed
 * callback. Delete and swap also fire their own callbacks with section ids, so question data can
 * follow. Question counts are not stored: loading counts each question with
 * CountSectionForLoadedQuestion, and later changes adjust counts and row text one question at a
 * time.
 */
#include "model/ZELSectionCollection.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "model/ExamEncryption.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/Texts.h"

namespace zel {

namespace {

// An id and the shortest stored string.
constexpr qint64 kMinSectionRecord = 8;

}  // namespace

// ---- TZELSection ----

TZELSection::~TZELSection() {
    // A section that got a row removes it as it is destroyed, so erasing it from the collection or
    // clearing the collection also clears the view.
    if (FListViewLink)
        FListViewLink->RemoveRow(this);
}

void TZELSection::CreateListItem(TSectionListView* AListView) {
    // The link is stored even when null; later count and caption updates then do nothing.
    FListViewLink = AListView;
    if (FListViewLink)
        FListViewLink->AddRow(this);
}

void TZELSection::UpdateCountString() {
    if (FListViewLink)
        FListViewLink->SetRowCount(this, QString::number(QuestionCount));
}

// ---- TZELSectionCollection ----

void TZELSectionCollection::FireContentChanged() {
    if (OnContentChangedLink)
        OnContentChangedLink(this);
}

// Restores Index equal to position after an erase: every section behind the removed one moves down
// by one.
void TZELSectionCollection::Renumber() {
    for (size_t i = 0; i < FSections.size(); ++i)
        FSections[i]->Index = static_cast<int>(i);
}

// A file can store the largest id there is; then the new section takes the
// lowest id nobody uses instead of overflowing.
int TZELSectionCollection::LowestFreeSectionID() const {
    std::vector<int> used;
    for (const auto& section : FSections)
        if (section->SectionID > 0)
            used.push_back(section->SectionID);
    std::sort(used.begin(), used.end());
    // Walks the sorted ids for the first gap: for ids {1, 2, 4}, id goes 1, 2, 3 and stops at 4,
    // giving 3. A repeated id is passed over because it is then below id. Ids of 0 or less are
    // never collected, so the search starts at 1.
    int id = 1;
    for (int value : used) {
        if (value > id)
            break;
        if (value == id)
            ++id;
    }
    return id;
}

TZELSection* TZELSectionCollection::AddNewSection(const QString& ASectionTitle) {
    // The new id is one above the highest: {3, 7} gives 8, and an empty list gives 1 because
    // highest starts at 0. Only when the highest is INT_MAX, where adding one would overflow, is
    // the lowest free id used.
    int highest = 0;
    for (const auto& section : FSections)
        highest = std::max(highest, section->SectionID);
    auto section = std::make_unique<TZELSection>();
    section->SectionID = highest < std::numeric_limits<int>::max() ? highest + 1 : LowestFreeSectionID();
    section->SectionTitle = ASectionTitle;
    // Index is set before the push, so it equals the new position.
    section->Index = Count();
    TZELSection* result = section.get();
    FSections.push_back(std::move(section));
    // The row is added once the list owns the section, and the change is fired last so listeners
    // see the section in place.
    result->CreateListItem(SectionListViewLink);
    FireContentChanged();
    return result;
}

void TZELSectionCollection::RenameSection(int ASectionIndex, const QString& ANewName) {
    // An index out of range does nothing and fires nothing.
    if (TZELSection* section = GetSection(ASectionIndex)) {
        section->SectionTitle = ANewName;
        FireContentChanged();
    }
}

void TZELSectionCollection::DeleteSection(TZELSection* ASection) {
    auto it = std::find_if(FSections.begin(), FSections.end(),
                           [ASection](const std::unique_ptr<TZELSection>& AItem) { return AItem.get() == ASection; });
    // A pointer that is not in this collection is ignored.
    if (it == FSections.end())
        return;
    // The replace callback runs while the section is still listed and alive, mapping its id to no
    // section. Only then is it erased, which destroys it and removes its row.
    if (OnSectionReplaceLink)
        OnSectionReplaceLink(this, ASection->SectionID, NoSectionID);
    FSections.erase(it);
    Renumber();
    FireContentChanged();
}

void TZELSectionCollection::SwapSection(TZELSection* ASection1, TZELSection* ASection2) {
    if (!ASection1 || !ASection2 || ASection1 == ASection2)
        return;
    // Titles and counts trade places but ids and indexes stay, so each id keeps its list position.
    // The swap callback gets both ids so that questions can be moved to match the swapped counts.
    std::swap(ASection1->SectionTitle, ASection2->SectionTitle);
    std::swap(ASection1->QuestionCount, ASection2->QuestionCount);
    for (TZELSection* section : {ASection1, ASection2})
        if (section->ListViewLink())
            section->ListViewLink()->SetRowCaption(section, section->SectionTitle);
    if (OnSectionSwapLink)
        OnSectionSwapLink(this, ASection1->SectionID, ASection2->SectionID);
    ASection1->UpdateCountString();
    ASection2->UpdateCountString();
    FireContentChanged();
}

TZELSection* TZELSectionCollection::GetSection(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return FSections[static_cast<size_t>(AIndex)].get();
}

TZELSection* TZELSectionCollection::GetSectionByID(int AID) const {
    const int index = GetSectionIndex(AID);
    return index < 0 ? nullptr : FSections[static_cast<size_t>(index)].get();
}

int TZELSectionCollection::GetSectionIndex(int AID) const {
    if (AID == NoSectionID)
        return -1;
    for (size_t i = 0; i < FSections.size(); ++i)
        if (FSections[i]->SectionID == AID)
            return static_cast<int>(i);
    return -1;
}

int TZELSectionCollection::GetSectionID(const QString& ATitle) const {
    // When titles repeat, the first match in list order wins.
    for (const auto& section : FSections)
        if (section->SectionTitle == ATitle)
            return section->SectionID;
    return NoSectionID;
}

QString TZELSectionCollection::GetSectionTitle(int AID) const {
    // Questions without a section get the localized placeholder; an id with no section gives an
    // empty string.
    if (AID == NoSectionID)
        return LocalizedText(QStringLiteral("NULL_SECTION_NAME"));
    const TZELSection* section = GetSectionByID(AID);
    return section ? section->SectionTitle : QString();
}

void TZELSectionCollection::FillSectionList(QStringList& AStrings) const {
    AStrings.clear();
    // The placeholder comes first, so entry i+1 of the list is the section at index i.
    AStrings.append(LocalizedText(QStringLiteral("NULL_SECTION_NAME")));
    for (const auto& section : FSections)
        AStrings.append(section->SectionTitle);
}

void TZELSectionCollection::CountSectionForLoadedQuestion(int AID) {
    if (TZELSection* section = GetSectionByID(AID))
        ++section->QuestionCount;
}

void TZELSectionCollection::ProcessSectionChange(int APrevID, int ANewID) {
    if (TZELSection* previous = GetSectionByID(APrevID)) {
        --previous->QuestionCount;
        previous->UpdateCountString();
    }
    if (TZELSection* next = GetSectionByID(ANewID)) {
        ++next->QuestionCount;
        next->UpdateCountString();
    }
}

void TZELSectionCollection::ProcessQuestionDelete(int AID) {
    if (TZELSection* section = GetSectionByID(AID)) {
        --section->QuestionCount;
        section->UpdateCountString();
    }
}

void TZELSectionCollection::UpdateQuestionStatisticsInSectionList() {
    for (const auto& section : FSections)
        section->UpdateCountString();
}

// Each destroyed section drops its own row; no callback fires.
void TZELSectionCollection::Clear() { FSections.clear(); }

void TZELSectionCollection::Read(TStream& ASource, const TZELCodec& ACodec) {
    const qint32 count = ReadStreamInteger(ASource);
    // The count is checked against what remains. With 40 bytes left, at most 5 records of 8 bytes
    // fit, so a count of 6 raises a read error before any section is made.
    scramble::CheckCount(ASource, count, kMinSectionRecord);
    for (qint32 i = 0; i < count; ++i) {
        auto section = std::make_unique<TZELSection>();
        section->SectionID = ReadStreamInteger(ASource);
        section->SectionTitle = ACodec.ReadString(ASource);
        // Append gives each section its index and a row but fires no change event.
        Append(std::move(section));
    }
}

void TZELSectionCollection::Append(std::unique_ptr<TZELSection> ASection) {
    ASection->Index = Count();
    TZELSection* added = ASection.get();
    FSections.push_back(std::move(ASection));
    added->CreateListItem(SectionListViewLink);
}

void TZELSectionCollection::AppendSectionsFrom(TZELSectionCollection& AFrom) {
    std::vector<std::unique_ptr<TZELSection>> taken;
    // The vector is taken out of AFrom before appending, so AFrom is left empty while its sections
    // now belong here.
    taken.swap(AFrom.FSections);
    for (auto& section : taken)
        Append(std::move(section));
}

void TZELSectionCollection::ReadFromStreamOfVersion(TStream& ASource, int AVersion) {
    Read(ASource, CodecOfVersion(AVersion));
}

void TZELSectionCollection::ReadFromStream(TStream& ASource) { Read(ASource, ZEL2Codec()); }
void TZELSectionCollection::ReadFromStreamZEL30Format(TStream& ASource) { Read(ASource, ZEL30Codec()); }
void TZELSectionCollection::ReadFromStreamZEL40Format(TStream& ASource, int AFormatVersion) {
    // A version outside generation 4 reads with the current version's codec.
    Read(ASource, ZEL40Codec(IsGeneration4Version(AFormatVersion) ? AFormatVersion : CurrentFileVersion));
}

void TZELSectionCollection::Write(TStream& ADest, const TZELCodec& ACodec) const {
    // This is the same layout Read and Pass expect: the count, then an id and a title per section.
    WriteStreamInteger(Count(), ADest);
    for (const auto& section : FSections) {
        WriteStreamInteger(section->SectionID, ADest);
        ACodec.WriteString(section->SectionTitle, ADest);
    }
}

void TZELSectionCollection::WriteToStream(TStream& ADest) const { Write(ADest, ZEL2Codec()); }
void TZELSectionCollection::WriteToStreamZEL30Format(TStream& ADest) const { Write(ADest, ZEL30Codec()); }
void TZELSectionCollection::WriteToStreamZEL40Format(TStream& ADest) const {
    Write(ADest, ZEL40Codec(CurrentFileVersion));
}

void TZELSectionCollection::Pass(TStream& ASource, const TZELCodec& ACodec) {
    // Steps over the block without building sections, using the same count check as Read.
    const qint32 count = ReadStreamInteger(ASource);
    scramble::CheckCount(ASource, count, kMinSectionRecord);
    for (qint32 i = 0; i < count; ++i) {
        SkipStreamInteger(ASource);
        ACodec.SkipString(ASource);
    }
}

void TZELSectionCollection::PassDataReadingOfVersion(TStream& ASource, int AVersion) {
    Pass(ASource, CodecOfVersion(AVersion));
}

void TZELSectionCollection::PassDataReading(TStream& ASource) { Pass(ASource, ZEL2Codec()); }
void TZELSectionCollection::PassDataReadingZEL30Format(TStream& ASource) { Pass(ASource, ZEL30Codec()); }
void TZELSectionCollection::PassDataReadingZEL40Format(TStream& ASource) {
    Pass(ASource, ZEL40Codec(CurrentFileVersion));
}

}  // namespace zel
