#pragma once

// Writes the designer's document as an exam file of the current version
// (63) under a fresh key block.

#include <QString>

#include <memory>

#include "model/ZELStreamProcessor.h"

namespace zel {

class TRVStyle;
class TRichDocument;
class TZELExamCollection;
class TZELFileProperties;
class TZELLabCollection;
class TZELSectionCollection;

class TZELWriter : public TZELStreamProcessor {
public:
    explicit TZELWriter(TStream* AContentStream);
    explicit TZELWriter(std::unique_ptr<TStream> AContentStream);

    // The document's parts. Unset parts are written empty: no custom
    // styles, an empty description, no sections, no labs, no exams.
    const TRVStyle* MainStyleLink = nullptr;
    const TZELFileProperties* ZELFilePropertiesLink = nullptr;
    const TRichDocument* DescriptionEditControlLink = nullptr;
    const TZELSectionCollection* SectionCollectionLink = nullptr;
    const TZELLabCollection* LabCollectionLink = nullptr;
    TZELExamCollection* ExamCollectionLink = nullptr;

    // Writes the whole file from the start of the stream, which is emptied
    // first: the trailer takes the stream's length and CRC-32. Leaves the
    // new key block as the current one.
    void Write();
};

}  // namespace zel
