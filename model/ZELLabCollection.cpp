/*
 * Keeps the labs of an exam file in order as owned pointers, tells the linked listener when one is
 * added or deleted, and writes or reads them as a count followed by each lab's record. Reading,
 * appending from another collection and clearing fire no notice.
 */
#include "model/ZELLabCollection.h"

#include <algorithm>

#include "model/ZELStream.h"

namespace zel {

namespace {

// Five empty ZEL40Format lengths.
constexpr qint64 kMinLabRecord = 25;

}  // namespace

TZELLab* TZELLabCollection::GetLab(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return FLabs[static_cast<size_t>(AIndex)].get();
}

TZELLab* TZELLabCollection::AddLab(std::unique_ptr<TZELLab> ALab) {
    TZELLab* result = ALab.get();
    FLabs.push_back(std::move(ALab));
    FireContentChanged();
    return result;
}

void TZELLabCollection::AppendLabsFrom(TZELLabCollection& AFrom) {
    for (auto& lab : AFrom.FLabs)
        FLabs.push_back(std::move(lab));
    AFrom.FLabs.clear();
}

// A null pointer or a lab held elsewhere is ignored without notice; a found lab is destroyed with
// its entry.
void TZELLabCollection::DeleteLab(TZELLab* ALab) {
    auto it = std::find_if(FLabs.begin(), FLabs.end(),
                           [ALab](const std::unique_ptr<TZELLab>& AItem) { return AItem.get() == ALab; });
    if (it == FLabs.end())
        return;
    FLabs.erase(it);
    FireContentChanged();
}

void TZELLabCollection::Clear() { FLabs.clear(); }

void TZELLabCollection::FireContentChanged() {
    if (OnContentChangedLink)
        OnContentChangedLink(this);
}

void TZELLabCollection::WriteToStreamZEL40Format(TStream& ADest) const {
    WriteStreamInteger(Count(), ADest);
    for (const auto& lab : FLabs)
        lab->WriteToStreamZEL40Format(ADest);
}

void TZELLabCollection::ReadFromStreamZEL40Format(TStream& ASource) {
    // Reading starts at offset 0 whatever the position, since the source holds only the lab item.
    ASource.SetPosition(0);
    const qint32 count = ReadStreamInteger(ASource);
    if (count <= 0)
        return;
    // The count is checked against the smallest lab record, 25 bytes for five empty lengths,
    // before any lab is made.
    scramble::CheckCount(ASource, count, kMinLabRecord);
    for (qint32 i = 0; i < count; ++i) {
        auto lab = std::make_unique<TZELLab>();
        lab->ReadFromStreamZEL40Format(ASource);
        FLabs.push_back(std::move(lab));
    }
}

}  // namespace zel
