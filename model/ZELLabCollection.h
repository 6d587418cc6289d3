#pragma once

// The labs of an exam file, in order. The collection owns them.

#include <functional>
#include <memory>
#include <vector>

#include "model/ZELLab.h"

namespace zel {

class TZELLabCollection {
public:
    using TContentChanged = std::function<void(TZELLabCollection* ASender)>;

    TZELLabCollection() = default;
    TZELLabCollection(const TZELLabCollection&) = delete;
    TZELLabCollection& operator=(const TZELLabCollection&) = delete;

    TContentChanged OnContentChangedLink;

    int Count() const { return static_cast<int>(FLabs.size()); }
    TZELLab* GetLab(int AIndex) const;
    // Appends a lab the collection then owns; returns it.
    TZELLab* AddLab(std::unique_ptr<TZELLab> ALab);
    void DeleteLab(TZELLab* ALab);
    void Clear();
    // Trades labs (not links) with AOther.
    void SwapLabs(TZELLabCollection& AOther) noexcept { FLabs.swap(AOther.FLabs); }
    // Moves AFrom's labs to the end of this list, as reading appends them.
    // AFrom is left empty.
    void AppendLabsFrom(TZELLabCollection& AFrom);

    // int32 count, then each lab record in order.
    void WriteToStreamZEL40Format(TStream& ADest) const;
    // Reads from the start of ASource (the decrypted lab item) and appends
    // the labs; the collection is not emptied first. A truncated payload
    // raises and keeps the labs read so far.
    void ReadFromStreamZEL40Format(TStream& ASource);

private:
    void FireContentChanged();

    std::vector<std::unique_ptr<TZELLab>> FLabs;
};

}  // namespace zel
