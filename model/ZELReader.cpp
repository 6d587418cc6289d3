/*
 * Builds a read-only index of an exam file and turns single records into objects on demand. Scan
 * reads the version, then the key block, codec and properties through a header parts reader, and
 * on a full scan the styles, description, sections, labs and one reference per exam, checking the
 * trailer last. The references keep stream positions that GetQuestion and GetTestlet seek back to
 * later, using the codec saved in FCodec. A full scan saves the reader's state first, so a damaged
 * file can put it back.
 */
#include "model/ZELReader.h"

#include <QScopeGuard>

#include <optional>

#include "model/ExamEncryption.h"
#include "model/ZELClipboard.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/Texts.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

namespace zel {

namespace {

// Type byte, count (and, from 63, the size prefix).
constexpr qint64 kMinExamRecord = 5;

// A non-regular path is caught here with a null stream and then refused by the check below with
// its own message; any other open failure becomes the localized "ADD_EXAM_ERROR".
std::unique_ptr<TStream> OpenForReading(const QString& AFileName) {
    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(AFileName, fmOpenRead | fmShareDenyWrite);
    } catch (const EFNotRegularFile&) {
    } catch (const EStreamError&) {
        throw EFOpenError(LocalizedText(QStringLiteral("ADD_EXAM_ERROR")));
    }
    // A pipe or a device named like an exam would hang or feed the reader
    // without end.
    if (!stream || !stream->IsRegularFile())
        throw EFOpenError(NotARegularFileMessage(AFileName));
    return stream;
}

}  // namespace

TZELReader::TZELReader(TStream* AContentStream) : TZELStreamProcessor(AContentStream) { TakeStreamFacts(); }

TZELReader::TZELReader(std::unique_ptr<TStream> AContentStream) : TZELStreamProcessor(std::move(AContentStream)) {
    TakeStreamFacts();
}

// FileName is only filled when the stream is a file stream; a null stream gives a size of 0.
void TZELReader::TakeStreamFacts() {
    if (auto* file = dynamic_cast<TFileStream*>(FContentStream))
        FileName = file->FileName();
    FFileSize = FContentStream ? FContentStream->Size() : 0;
}

// The given name replaces whatever TakeStreamFacts recorded.
TZELReader::TZELReader(const QString& AFileName) : TZELReader(OpenForReading(AFileName)) {
    FileName = AFileName;
}

TZELReader::~TZELReader() = default;

// Case-study exams count the questions of all their sets, so this is the total over every set of
// every exam.
int TZELReader::TotalQuestionCount() const {
    int total = 0;
    for (const auto& exam : FExamRefs)
        total += exam->GetQuestionCount();
    return total;
}

// Everything a full scan may overwrite. The optional members are only filled when the matching
// sheet or view is linked.
struct TZELReader::TSaved {
    TZELFileCodec Codec;
    QByteArray CurrentKeyBlock;
    int ReadMode = 4;
    int KeyVersion = 0;
    QByteArray KeyBlock;
    TZELFileProperties Properties;
    TMemoryStream StyleData;
    TMemoryStream Description;
    TZELSectionCollection Sections;
    TZELLabCollection Labs;
    std::optional<TRVStyle> Style;
    std::optional<TRVStyle> PrintStyle;
    std::optional<TRichDocument> DescriptionView;
};

// FExamRefs and FScanned are reset first, so a refused or failed scan leaves GetQuestion throwing.
// A properties-only scan returns before FScanned is set, so GetQuestion still refuses afterwards
// and no exams are listed. The guard clears FHeaderParts on every exit, because it points at the
// local parts reader.
bool TZELReader::Scan(bool AOnlyProperties) {
    TStream& stream = ReadStream();
    stream.SetPosition(0);
    FExamRefs.clear();
    FScanned = false;
    TZELHeaderPartsReader parts(stream);
    FFileFormatVersion = parts.ReadVersion();
    if (IsPrevFileVersion(FFileFormatVersion)) {
        ShowFileFormatPrevVersionWarning();
        return false;
    }
    FHeaderParts = &parts;
    const auto forgetParts = qScopeGuard([this] { FHeaderParts = nullptr; });
    auto readAll = [&] {
        FKeyVersion = parts.ReadKeyBlock(FKeyBlock);
        FCodec = *parts.FileCodec();
        InstallFileState();
        ReadFileProperties();
        if (!AOnlyProperties)
            ReadParts();
    };
    try {
        if (AOnlyProperties) {
            readAll();
            return true;
        }
        TSaved saved;
        Save(saved);
        // Only the full scan saves state, and the restore step puts it back if the checked parse
        // fails.
        ParseChecked(FFileFormatVersion, readAll, [&] { Restore(saved); });
    } catch (const EStreamError&) {
        throw EZELIncorrectFileFormat();
    }
    FScanned = true;
    return true;
}

// The section and lab lists are moved by swapping, not copied. The reader is left with the fresh,
// empty lists from ASaved.
void TZELReader::Save(TSaved& ASaved) {
    ASaved.CurrentKeyBlock = CurrentKeyBlock().Bytes();
    ASaved.ReadMode = ReadScrambleMode();
    ASaved.KeyVersion = FKeyVersion;
    ASaved.KeyBlock = FKeyBlock.Bytes();
    ASaved.Codec = FCodec;
    ASaved.Properties = FZELFileProperties;
    ASaved.StyleData = FStyleDataStream;
    ASaved.Description = FDescriptionStream;
    // The scan empties both lists before it fills them.
    ASaved.Sections.SwapSections(FSectionCollection);
    ASaved.Labs.SwapLabs(FLabCollection);
    if (Style)
        ASaved.Style = *Style;
    if (PrintStyle)
        ASaved.PrintStyle = *PrintStyle;
    if (DescriptionControlLink)
        ASaved.DescriptionView = *DescriptionControlLink;
}

// Clearing before the swap means the partial lists of the failed scan end up in ASaved and are
// discarded with it. Style sheets and the description view are only restored when they are still
// linked and were saved.
void TZELReader::Restore(TSaved& ASaved) {
    CurrentKeyBlock().SetBytes(ASaved.CurrentKeyBlock);
    SetReadScrambleMode(ASaved.ReadMode);
    FKeyVersion = ASaved.KeyVersion;
    FKeyBlock.SetBytes(ASaved.KeyBlock);
    FCodec = ASaved.Codec;
    FZELFileProperties = std::move(ASaved.Properties);
    FStyleDataStream = std::move(ASaved.StyleData);
    FDescriptionStream = std::move(ASaved.Description);
    FSectionCollection.Clear();
    FSectionCollection.SwapSections(ASaved.Sections);
    FLabCollection.Clear();
    FLabCollection.SwapLabs(ASaved.Labs);
    if (Style && ASaved.Style)
        *Style = std::move(*ASaved.Style);
    if (PrintStyle && ASaved.PrintStyle)
        *PrintStyle = std::move(*ASaved.PrintStyle);
    if (DescriptionControlLink && ASaved.DescriptionView)
        *DescriptionControlLink = std::move(*ASaved.DescriptionView);
}

void TZELReader::ReadFileProperties() { FHeaderParts->ReadProperties(&FZELFileProperties, FileName); }

// The view is cleared before loading, so a file with an empty description leaves the view empty
// instead of showing the previous one.
void TZELReader::ReadDescription() {
    if (DescriptionControlLink) {
        TMemoryStream description;
        FHeaderParts->ReadDescription(&description);
        DescriptionControlLink->Clear();
        if (description.Size() > 0)
            DescriptionControlLink->LoadFromStream(description, Style);
    } else {
        // The content whatever its flag says; the caller decides.
        FHeaderParts->ReadDescription(&FDescriptionStream, true);
    }
}

// The parts are read in stream order: styles, description, sections, labs, then exams.
// DoStreamProcessing runs after each step. Without a screen sheet, the raw style block is kept in
// FStyleDataStream; with both sheets, the print sheet is loaded as well.
void TZELReader::ReadParts() {
    TStream& stream = ReadStream();
    const int version = FFileFormatVersion;
    DoStreamProcessing();

    TMemoryStream styles;
    FHeaderParts->ReadStyles(&styles);
    if (Style) {
        if (PrintStyle)
            LoadRVStylesFromStream(*Style, *PrintStyle, styles);
        else
            LoadRVStylesFromStream(*Style, styles);
    } else {
        FStyleDataStream.SetBytes(styles.Bytes());
    }
    DoStreamProcessing();

    ReadDescription();
    DoStreamProcessing();

    FSectionCollection.Clear();
    FHeaderParts->ReadSections(&FSectionCollection);

    FLabCollection.Clear();
    TMemoryStream labs;
    FHeaderParts->ReadLabs(&labs);
    if (labs.Size() > 0)
        FLabCollection.ReadFromStreamZEL40Format(labs);
    DoStreamProcessing();

    ScanExams();
    // The trailer is checked only after the exam index has used up the records, so its position
    // confirms that every exam was read to its end.
    CheckExamFileTrailerPosition(stream, version);
    DoStreamProcessing();
}

// A count of zero or below leaves the reader with no exams.
void TZELReader::ScanExams() {
    TStream& stream = ReadStream();
    const int version = FFileFormatVersion;
    const qint32 count = ReadStreamInteger(stream);
    if (count <= 0)
        return;
    scramble::CheckCount(stream, count, kMinExamRecord);
    for (qint32 i = 0; i < count; ++i) {
        if (FileVersionHasSizePrefix(version))
            ReadScrambledInt40(stream);  // the exam's size
        // The position is taken after the size prefix, so StreamPos points at the type byte.
        const qint64 position = stream.Position();
        const quint8 type = ReadStreamByte(stream);
        const QString title = FileVersionHasExamTitles(version) ? FCodec.ReadString(stream) : QString();
        std::unique_ptr<TExamRef> exam;
        // Any type byte other than standard or case-study aborts the whole scan.
        if (type == etStandard)
            exam = std::make_unique<TExamRef>();
        else if (type == etCaseStudyBased)
            exam = std::make_unique<TCaseStudyExamRef>();
        else
            throw EZELUnknownExamType();
        exam->ExamIndex = i;
        exam->StreamPos = position;
        exam->ExamTitle = title;
        exam->FormatVersion = version;
        exam->Scan(stream, FCodec);
        FExamRefs.push_back(std::move(exam));
    }
}

// Versions without a key block keep the current block. A negative pair leaves the current read
// mode as it is.
void TZELReader::InstallFileState() {
    if (FileVersionHasKeyBlock(FFileFormatVersion))
        CurrentKeyBlock().SetBytes(FKeyBlock.Bytes());
    const int pair = ReadScrambleModeOfVersion(FFileFormatVersion);
    if (pair >= 0)
        SetReadScrambleMode(pair);
}

TExamRef* TZELReader::GetExamRef(int AIndex) const {
    if (AIndex < 0 || AIndex >= ExamCount())
        return nullptr;
    return FExamRefs[static_cast<size_t>(AIndex)].get();
}

// Gives nullptr for a standard exam as well as for an index out of range.
TCaseStudyExamRef* TZELReader::GetCaseStudyExamRef(int AIndex) const {
    return dynamic_cast<TCaseStudyExamRef*>(GetExamRef(AIndex));
}

// For example, GetQuestionCount(0) gives the first exam's total, and GetQuestionCount(0, 2) gives
// its third set's count, or 0 if exam 0 is not a case-study exam.
int TZELReader::GetQuestionCount(int AExamIndex, int AQuestionSetIndex) const {
    if (AQuestionSetIndex == -1) {
        const TExamRef* exam = GetExamRef(AExamIndex);
        return exam ? exam->GetQuestionCount() : 0;
    }
    const TCaseStudyExamRef* exam = GetCaseStudyExamRef(AExamIndex);
    const TQuestionSetRef* set = exam ? exam->GetQuestionSetRef(AQuestionSetIndex) : nullptr;
    return set ? set->GetQuestionCount() : 0;
}

int TZELReader::GetQuestionSetCount(int AExamIndex) const {
    const TCaseStudyExamRef* exam = GetCaseStudyExamRef(AExamIndex);
    return exam ? exam->QuestionSetCount() : 0;
}

int TZELReader::GetQuestionCountForSection(int ASectionID) const {
    int count = 0;
    for (const auto& exam : FExamRefs)
        count += exam->GetQuestionCountForSection(ASectionID);
    return count;
}

int TZELReader::GetQuestionCountForSelectedSections(const QList<int>& ASelectedSections) const {
    int count = 0;
    for (int section : ASelectedSections)
        count += GetQuestionCountForSection(section);
    return count;
}

// AStreamPos is where a question reference started its scan, before the prefix, so the prefix is
// skipped again here before the type byte. Positions outside the stream, or any call before a full
// scan, raise the format error.
std::unique_ptr<TQuestion> TZELReader::GetQuestion(qint64 AStreamPos) {
    TStream& stream = ReadStream();
    if (!FScanned || AStreamPos < 0 || AStreamPos >= stream.Size())
        throw EZELIncorrectFileFormat();
    InstallFileState();
    const int version = FFileFormatVersion;
    try {
        stream.SetPosition(AStreamPos);
        SkipQuestionPrefix(stream, version, FCodec);
        const quint8 type = ReadStreamByte(stream);
        std::unique_ptr<TQuestion> question = TQuestion::GetQuestionClass(type)();
        question->AssignQuestionType(type);
        question->FormatVersion = version;
        question->ReadFromStreamWithCodec(stream, FCodec);
        return question;
    } catch (const EStreamError&) {
        throw EZELIncorrectFileFormat();
    }
}

// StreamPos of a set points at its type byte, which is passed here. LoadOnlyCaseStudy then reads
// only the time limit and case study, using this file's codec. Without a full scan there are no
// exam references, so the result is nullptr.
std::unique_ptr<TZELTestlet> TZELReader::GetTestlet(int AExamIndex, int AQuestionSetIndex) {
    const TCaseStudyExamRef* exam = GetCaseStudyExamRef(AExamIndex);
    const TQuestionSetRef* set = exam ? exam->GetQuestionSetRef(AQuestionSetIndex) : nullptr;
    if (!set || set->GetQuestionSetType() != qstTestlet)
        return nullptr;
    InstallFileState();
    TStream& stream = ReadStream();
    try {
        stream.SetPosition(set->StreamPos);
        SkipStreamByte(stream);
        auto testlet = std::make_unique<TZELTestlet>();
        testlet->FormatVersion = FFileFormatVersion;
        testlet->LoadOnlyCaseStudy(stream, FCodec);
        return testlet;
    } catch (const EStreamError&) {
        throw EZELIncorrectFileFormat();
    }
}

}  // namespace zel
