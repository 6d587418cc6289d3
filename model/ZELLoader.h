#pragma once

// Reads a whole exam file of any readable version into the designer's
// document: header, styles, description, sections, labs and the exam tree.

#include <QString>

#include "model/ZELStreamProcessor.h"

namespace zel {

class TRVStyle;
class TRichDocument;
class TZELExamCollection;
class TZELFileProperties;
class TZELLabCollection;
class TZELSectionCollection;

class TZELLoader : public TZELStreamProcessor {
public:
    TZELLoader(TStream* AContentStream, bool AOwnStream);

    // Copied into the file properties before they are read.
    QString FileName;
    // The document's parts. Every link but the exam collection may be left
    // unset; that part of the file is then skipped.
    TRVStyle* MainStyleLink = nullptr;
    TZELLabCollection* LabCollectionLink = nullptr;
    TZELFileProperties* ZELFilePropertiesLink = nullptr;
    TRichDocument* DescriptionEditControlLink = nullptr;
    TZELSectionCollection* SectionCollectionLink = nullptr;
    TZELExamCollection* ExamCollectionLink = nullptr;

    int FileFormatVersion() const { return FFileFormatVersion; }
    int KeyVersion() const { return FKeyVersion; }

    // True when the file was read; false when its version was refused with
    // the older-version warning (nothing is read then). A damaged file
    // raises EZELIncorrectFileFormat before any linked part is touched
    // when its trailer fails; unknown type bytes raise their own errors.
    // The read scramble mode is 4 again on every way out.
    bool Load();

private:
    void ReadParts(TZELHeaderPartsReader& AParts);

    int FFileFormatVersion = 0;
    int FKeyVersion = 0;
};

}  // namespace zel
