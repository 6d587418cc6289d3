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
    explicit TZELLoader(TStream* AContentStream);
    explicit TZELLoader(std::unique_ptr<TStream> AContentStream);
    ~TZELLoader() override;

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
    // the older-version warning (nothing is read then). A file read from
    // disk is checked as it is read, in one pass. A damaged file (trailer or
    // CRC-32 wrong) raises EZELIncorrectFileFormat, also where a part of it
    // could not be read or held an unknown type byte; an intact file that
    // does not parse raises the parse's error (unknown type bytes have
    // their own). Whatever the error, the links are as they were: the exams
    // read so far are taken out again and the other parts are handed over
    // only after the check, the collection's question-loaded events after
    // them (so a handler that counts questions per section finds the
    // sections). A damaged file leaves the current key block as it was. The
    // read scramble mode is 4 again on every way out.
    bool Load();

private:
    struct THeldParts;
    void ReadParts(TZELHeaderPartsReader& AParts, THeldParts& AHeld);
    void HandOver(THeldParts& AHeld);

    int FFileFormatVersion = 0;
    int FKeyVersion = 0;
};

}  // namespace zel
