#include "model/ZELReferenceObjects.h"

#include <QtEndian>

#include "model/CaseStudyPageData.h"
#include "model/ExamEncryption.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/Texts.h"

namespace zel {

namespace {

// The smallest stored question: a type byte and three int32 and two empty
// blocks (ZEL2: 4 bytes each).
constexpr qint64 kMinQuestionRecord = 1 + 12 + 8;
// A set: type byte and time limit and question count.
constexpr qint64 kMinSetRecord = 9;
// A page: an empty caption and a negative count.
constexpr qint64 kMinPage = 8;
// A question's prefix item as written: the order number and a blob of 64
// filler bytes, 80 bytes of ciphertext.
constexpr qint64 kPrefixItemRoom = 128;

// Skips the rest of a record of the type; the result is its section id.
int PassQuestionRecord(quint8 AType, TStream& ASource, const TZELCodec& ACodec) {
    const TQuestionClass questionClass = GetQuestionClassForType(AType);  // refuses unknown types
    return questionClass->PassData(ASource, ACodec);
}

// Order number from a prefix item: two int32 (54 and 60) or one leading
// int32 (61 to 63).
int OrderFromItem(TMemoryStream& AItem, bool ASecond) {
    AItem.SetPosition(0);
    if (ASecond)
        SkipStreamInteger(AItem);
    return ReadStreamInteger(AItem);
}

}  // namespace

int SkipQuestionPrefix(TStream& ASource, int AVersion) {
    return SkipQuestionPrefix(ASource, AVersion, CodecOfVersion(AVersion));
}

int SkipQuestionPrefix(TStream& ASource, int AVersion, const TZELCodec& ACodec) {
    switch (AVersion) {
    case 21:
    case 22:
        SkipStreamInteger(ASource);
        return 0;
    case 31:
    case 32:
    case 33:
    case 34:
        SkipPaddedScrambledInteger(ASource);
        return 0;
    case 54:
    case 60: {
        TMemoryStream item;
        ACodec.ReadBlob(ASource, item);
        return OrderFromItem(item, true);
    }
    case 61:
    case 62:
    case 63: {
        ReadScrambledInt40(ASource);
        // Every question has one: decrypted on the stack.
        char bytes[kPrefixItemRoom];
        const qint64 length = ACodec.ReadBlobInto(ASource, bytes, sizeof bytes);
        if (length >= 0) {
            if (length < 4)
                scramble::RaiseShortRead();
            return qFromLittleEndian<qint32>(bytes);
        }
        // A longer item, or a file whose items this way cannot read.
        thread_local TMemoryStream item;
        item.SetSize(0);
        ACodec.ReadBlob(ASource, item);
        return OrderFromItem(item, false);
    }
    default:
        // The other generation-4 versions store the record's size alone.
        if (IsGeneration4Version(AVersion))
            ReadScrambledInt40(ASource);
        return 0;
    }
}

// ---- TQuestionRef ----

void TQuestionRef::Scan(TStream& ASource, const TZELCodec& ACodec) {
    FStreamPos = ASource.Position();
    Order = SkipQuestionPrefix(ASource, FormatVersion, ACodec);
    FQuestionType = ReadStreamByte(ASource);
    FSectionID = PassQuestionRecord(FQuestionType, ASource, ACodec);
}

// ---- TQuestionContainerRef ----

int TQuestionContainerRef::GetQuestionCountForSection(int ASectionID) const {
    int count = 0;
    for (const TQuestionRef& question : FQuestionRefs)
        count += question.SectionID() == ASectionID;
    return count;
}

void TQuestionContainerRef::Scan(TStream& ASource, const TZELCodec& ACodec) {
    const qint32 count = ReadStreamInteger(ASource);
    if (count <= 0)
        return;
    scramble::CheckCount(ASource, count, kMinQuestionRecord);
    FQuestionRefs.reserve(static_cast<size_t>(count));
    for (qint32 i = 0; i < count; ++i) {
        TQuestionRef question;
        question.FormatVersion = FormatVersion;
        question.Scan(ASource, ACodec);
        FQuestionRefs.push_back(question);
    }
}

void TQuestionContainerRef::AddQuestionRef(std::unique_ptr<TQuestionRef> AQuestionRef) {
    FQuestionRefs.push_back(*AQuestionRef);
}

TQuestionRef* TQuestionContainerRef::GetQuestionRef(int AIndex) const {
    if (AIndex < 0 || AIndex >= static_cast<int>(FQuestionRefs.size()))
        return nullptr;
    // Writable: callers keep a question's reference in their own tables.
    return const_cast<TQuestionRef*>(&FQuestionRefs[static_cast<size_t>(AIndex)]);
}

// ---- sets ----

void TQuestionSetRef::ScanHeader(TStream& ASource, const TZELCodec& /*ACodec*/) {
    TimeLimitMin = ReadStreamInteger(ASource);
}

void TQuestionSetRef::Scan(TStream& ASource, const TZELCodec& ACodec) {
    ScanHeader(ASource, ACodec);
    TQuestionContainerRef::Scan(ASource, ACodec);
}

void TTestletRef::ScanHeader(TStream& ASource, const TZELCodec& ACodec) {
    TQuestionSetRef::ScanHeader(ASource, ACodec);
    FCaseStudyDataStreamPos = ASource.Position();
    FTitle = ACodec.ReadString(ASource);
    SkipStreamInteger(ASource);  // the exhibit count
    ACodec.SkipBlob(ASource);  // exhibits
    ACodec.SkipBlob(ASource);  // overview
    const qint32 pages = ReadStreamInteger(ASource);
    if (pages <= 0)
        return;
    scramble::CheckCount(ASource, pages, kMinPage);
    for (qint32 i = 0; i < pages; ++i)
        TCaseStudyPageData::PassWithCodec(ASource, ACodec);
}

// ---- exams ----

QString TExamRef::GetExamTitle() const {
    if (!ExamTitle.isEmpty())
        return ExamTitle;
    return LocalizedText(QStringLiteral("EXAM_CAPTION")) + QLatin1Char(' ') + QChar(QLatin1Char('A').unicode() + ExamIndex);
}

TQuestionSetRef* TCaseStudyExamRef::GetQuestionSetRef(int AIndex) const {
    if (AIndex < 0 || AIndex >= QuestionSetCount())
        return nullptr;
    return FQuestionSetRefs[static_cast<size_t>(AIndex)].get();
}

int TCaseStudyExamRef::GetQuestionCount() const {
    int count = 0;
    for (const auto& set : FQuestionSetRefs)
        count += set->GetQuestionCount();
    return count;
}

int TCaseStudyExamRef::GetQuestionCountForSection(int ASectionID) const {
    int count = 0;
    for (const auto& set : FQuestionSetRefs)
        count += set->GetQuestionCountForSection(ASectionID);
    return count;
}

void TCaseStudyExamRef::Scan(TStream& ASource, const TZELCodec& ACodec) {
    const qint32 count = ReadStreamInteger(ASource);
    if (count <= 0)
        return;
    scramble::CheckCount(ASource, count, kMinSetRecord);
    for (qint32 i = 0; i < count; ++i) {
        if (FileVersionHasSizePrefix(FormatVersion))
            ReadScrambledInt40(ASource);  // the set's size
        const qint64 position = ASource.Position();
        const quint8 type = ReadStreamByte(ASource);
        std::unique_ptr<TQuestionSetRef> set;
        if (type == qstQuestionSet)
            set = std::make_unique<TQuestionSetRef>();
        else if (type == qstTestlet)
            set = std::make_unique<TTestletRef>();
        else
            throw EZELUnknownQuestionSetType();
        set->FormatVersion = FormatVersion;
        set->StreamPos = position;
        set->Scan(ASource, ACodec);
        FQuestionSetRefs.push_back(std::move(set));
    }
}

}  // namespace zel
