#pragma once

// One lab of an exam file: a web page exported by a lab-authoring tool, the
// movie it embeds and the start parameter the movie is given.

#include <QString>

#include "platform/Streams.h"

namespace zel {

class TZELLab {
public:
    TZELLab() = default;
    TZELLab(const TZELLab&) = delete;
    TZELLab& operator=(const TZELLab&) = delete;

    QString Param1;
    QString LabName;
    QString LabTitle;
    TMemoryStream LabHtmlContent;
    TMemoryStream LabFlashContent;

    // One lab record: the three strings and the two streams, each behind a
    // ZEL40Format length. Reading replaces all five.
    void WriteToStreamZEL40Format(TStream& ADest) const;
    void ReadFromStreamZEL40Format(TStream& ASource);
};

}  // namespace zel
