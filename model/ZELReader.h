#pragma once

// Read-only access to an exam file without building the designer's tree:
// Scan indexes the file in one pass (header parts into ready objects, a
// small reference per exam, set and question), and single questions and
// testlets are built from their positions on demand.
//
// Each reader decodes its file with a codec of its own, which carries the
// file's scramble pair and key block: other files may be scanned, loaded or
// saved in between, and no process-wide mode or current key block changes
// how this one decodes. For those who still look at them, every Scan,
// GetQuestion and GetTestlet also puts the file's key block and read mode
// in force and leaves them so. The questions and testlets it builds record
// the pair their data is in: reading them later needs no mode in force.

#include <QList>
#include <QString>

#include <memory>
#include <vector>

#include "model/ZELFileProperties.h"
#include "model/ZELLabCollection.h"
#include "model/ZELReferenceObjects.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStreamProcessor.h"

namespace zel {

class TQuestion;
class TRVStyle;
class TRichDocument;
class TZELTestlet;

class TZELReader : public TZELStreamProcessor {
public:
    explicit TZELReader(TStream* AContentStream);
    explicit TZELReader(std::unique_ptr<TStream> AContentStream);
    // Opens the file for reading while others may read but not write it.
    // A file that cannot be opened raises the localized "ADD_EXAM_ERROR".
    explicit TZELReader(const QString& AFileName);
    ~TZELReader() override;

    // Optional style sheets that receive the file's custom styles: the
    // screen sheet, and the print sheet that gets a copy of every text
    // style. Without a screen sheet the block stays in StyleDataStream.
    TRVStyle* Style = nullptr;
    TRVStyle* PrintStyle = nullptr;
    // Optional document that receives the description; without one the
    // description's content goes to DescriptionStream.
    TRichDocument* DescriptionControlLink = nullptr;
    QString FileName;

    TZELFileProperties& ZELFileProperties() { return FZELFileProperties; }
    TZELLabCollection& LabCollection() { return FLabCollection; }
    TZELSectionCollection& SectionCollection() { return FSectionCollection; }
    TMemoryStream& StyleDataStream() { return FStyleDataStream; }
    TMemoryStream& DescriptionStream() { return FDescriptionStream; }
    int FileFormatVersion() const { return FFileFormatVersion; }
    qint64 FileSize() const { return FFileSize; }
    int KeyVersion() const { return FKeyVersion; }
    int ExamCount() const { return static_cast<int>(FExamRefs.size()); }
    int TotalQuestionCount() const;

    // Reads the file; with AOnlyProperties only up to the file properties
    // (the trailer is then not checked). False when the version was refused
    // with the older-version warning; a damaged file raises
    // EZELIncorrectFileFormat, unknown types their own errors. A file on
    // disk is checked as it is scanned, in one pass; a damaged one raises
    // EZELIncorrectFileFormat whatever else went wrong on the way, and
    // leaves the parts, the linked style sheets and description view, the
    // current key block and the read mode as they were.
    bool Scan(bool AOnlyProperties = false);

    TExamRef* GetExamRef(int AIndex) const;
    TCaseStudyExamRef* GetCaseStudyExamRef(int AIndex) const;
    // With AQuestionSetIndex -1 the exam's count, else that set's (case-study
    // exams only; 0 otherwise).
    int GetQuestionCount(int AExamIndex, int AQuestionSetIndex = -1) const;
    int GetQuestionSetCount(int AExamIndex) const;
    int GetQuestionCountForSection(int ASectionID) const;
    int GetQuestionCountForSelectedSections(const QList<int>& ASelectedSections) const;

    // Builds the question whose record starts at AStreamPos (a StreamPos of
    // one of the question references); the caller owns it.
    std::unique_ptr<TQuestion> GetQuestion(qint64 AStreamPos);
    // Builds only the case study of a testlet; nullptr when that set is no
    // testlet (or the exam is no case-study exam).
    std::unique_ptr<TZELTestlet> GetTestlet(int AExamIndex, int AQuestionSetIndex);

protected:
    virtual void ScanExams();
    virtual void ReadDescription();
    virtual void ReadFileProperties();

private:
    struct TSaved;
    void ReadParts();
    // What a scan changes, taken before it and put back when the file turns
    // out damaged.
    void Save(TSaved& ASaved);
    void Restore(TSaved& ASaved);
    // Puts this file's key block and read mode in force.
    void InstallFileState();
    void TakeStreamFacts();

    int FKeyVersion = 0;
    int FFileFormatVersion = 0;
    qint64 FFileSize = 0;
    TZELFileProperties FZELFileProperties;
    TZELLabCollection FLabCollection;
    TZELSectionCollection FSectionCollection;
    TMemoryStream FStyleDataStream;
    TMemoryStream FDescriptionStream;
    TMemoryStream FKeyBlock;
    // The file's items: its version, pair and key block.
    TZELFileCodec FCodec;
    // The parts reader of the Scan in progress.
    TZELHeaderPartsReader* FHeaderParts = nullptr;
    bool FScanned = false;
    std::vector<std::unique_ptr<TExamRef>> FExamRefs;
};

}  // namespace zel
