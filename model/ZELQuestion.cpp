/*
 * Reads and writes question records for the exam file. The low seven bits of a type byte select
 * one of five question classes. Each record holds a common part (section, complexity, exhibit
 * count, then the question, answer and optional exhibit blobs) followed by a part specific to the
 * kind, all encoded through a codec chosen by file generation. On read, TSharedRecordBlobs first
 * skips ahead to measure the blobs, then decrypts them into one buffer, taken from the thread's
 * current TQuestionBlobArena when one is set. The question keeps a tagged reference to that buffer
 * until its streams are first made. Text-block edits, format conversions and Check each decode or
 * rebuild the content in a separate stream and swap the result in only at the end.
 */
#include "model/ZELQuestion.h"

#include <QImage>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <climits>
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/DropAndConnectKind.h"
#include "model/ExamEncryption.h"
#include "model/FillInTheBlankKind.h"
#include "model/HotAreaKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/PointAndShootKind.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ReplaceStyleStorage.h"
#include "model/RichTextRoutines.h"
#include "model/ZELClipboardFormats.h"
#include "model/ZELTextRoutines.h"
#include "model/ZELExceptions.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

namespace zel {

namespace {

// Keys are literals: a string over their static characters costs no
// allocation, and a load makes thousands of questions, each asking for its
// caption and default titles.
template <qsizetype N>
QString Text(const char16_t (&AKey)[N]) {
    // N - 1 drops the literal's terminating zero. fromRawData points into the static array itself,
    // so only string literals, which live for the whole program, can be passed here.
    return LocalizedText(QString::fromRawData(reinterpret_cast<const QChar*>(AKey), N - 1));
}

// The blobs of one record in one buffer: a file holds thousands of small
// questions, and a buffer of their own for each of their blobs costs more
// than decrypting them. The room comes from the blobs' stored lengths, read
// ahead; a blob too large for the form that decrypts into the buffer (a
// picture) is read into a buffer of its own, as are the blobs of a form that
// cannot. Each stream gets its part of the buffer as its bytes: the parts
// share it until one of them is changed, which then copies its own part.
// Under a TQuestionBlobArena the buffer is the arena's, shared with the
// records read before.
class TSharedRecordBlobs {
public:
    // Measuring pass: it skips ACount blobs to add up the lengths that will go into the shared
    // buffer, then rewinds. Codecs that cannot decrypt into a given buffer skip this pass and make
    // no buffer.
    TSharedRecordBlobs(TStream& ASource, const TZELCodec& ACodec, int ACount) : FCodec(ACodec) {
        if (!FCodec.ReadsBlobsInto())
            return;
        const qint64 start = ASource.Position();
        qint64 room = 0;
        try {
            for (int i = 0; i < ACount; ++i) {
                const qint64 length = FCodec.SkipBlob(ASource);
                // Example: stored lengths 40, 0 and 20000 give a room of 40. The empty blob needs
                // no room, and the blob over the limit is later read into a buffer of its own by
                // Read.
                if (length > 0 && length <= kSharedBlobLimit)
                    room += length;
            }
        } catch (...) {
            room = 0;  // damaged: the reads that follow raise what they find
        }
        // Rewinds so that the real reads start again at the first blob.
        ASource.SetPosition(start);
        if (room <= 0)
            return;
        // With an arena, the record gets a slice of the arena's buffer starting at FUsed. Without
        // one, it gets a new buffer of exactly room bytes, starting at 0.
        FArena = TQuestionBlobArena::Current();
        if (FArena) {
            FArena->Reserve(room, FBytes, FUsed);
        } else {
            FBytes = QByteArray(room, Qt::Uninitialized);
        }
        // FEnd limits both ReadInPlace and Read, so no blob is written past the room reserved for
        // this record.
        FEnd = FUsed + room;
    }

    // The arena takes the unused tail back only if no other record has reserved space after this
    // one; see GiveBack.
    ~TSharedRecordBlobs() {
        // Stored lengths count the padding: what the blobs did not fill is
        // the next record's.
        if (FArena)
            FArena->GiveBack(FBytes, FEnd, FUsed);
    }

    TSharedRecordBlobs(const TSharedRecordBlobs&) = delete;
    TSharedRecordBlobs& operator=(const TSharedRecordBlobs&) = delete;

    // Decrypts the next blobs into the buffer one after the other, while
    // they fit, up to ACount of them; their lengths go to ALengths. Result:
    // how many went in. They stand from Begin() on.
    int ReadInPlace(TStream& ASource, int ACount, qint64* ALengths) {
        int done = 0;
        // Stops at the first blob that ReadBlobInto refuses with a negative length, for example
        // one that does not fit. Only the first done entries of ALengths are set, and the caller
        // reads the remaining blobs with Read.
        for (; done < ACount && FUsed < FEnd; ++done) {
            const qint64 length = FCodec.ReadBlobInto(ASource, FBytes.data_ptr().data() + FUsed, FEnd - FUsed);
            if (length < 0)
                break;
            ALengths[done] = length;
            FUsed += length;
        }
        return done;
    }
    // AFrom bytes into the buffer, ALength long, sharing the buffer.
    QByteArray::DataPointer Part(qint64 AFrom, qint64 ALength) {
        // Copying the data pointer adds a reference to the buffer, so the returned part shares the
        // buffer's bytes and keeps it alive after this object is gone.
        QByteArray::DataPointer part(FBytes.data_ptr());
        part.setBegin(part.data() + AFrom);
        part.size = ALength;
        return part;
    }
    qint64 Used() const { return FUsed; }

    // Replaces ADest's content with the next blob; ADest ends at 0.
    void Read(TStream& ASource, TMemoryStream& ADest) {
        ADest.Clear();
        const qint64 room = FEnd - FUsed;
        // Written where no part handed out reaches: the raw pointer, as the
        // buffer is shared once a part is out.
        const qint64 length = room > 0 ? FCodec.ReadBlobInto(ASource, FBytes.data_ptr().data() + FUsed, room) : -1;
        if (length < 0) {
            FCodec.ReadBlob(ASource, ADest);
        } else if (length > 0) {
            ADest.SetBytes(QByteArray(Part(FUsed, length)));
            FUsed += length;
        }
        ADest.SetPosition(0);
    }

private:
    // The largest blob that shares the buffer; longer blobs never count toward the room.
    static constexpr qint64 kSharedBlobLimit = 16 * 1024 + 16;

    const TZELCodec& FCodec;
    TQuestionBlobArena* FArena = nullptr;
    QByteArray FBytes;
    qint64 FUsed = 0;  // where the next blob goes
    qint64 FEnd = 0;   // end of the room reserved
};

// Per thread: each arena's constructor makes itself current and remembers the previous one, so
// arenas nest on the thread that made them.
thread_local TQuestionBlobArena* GCurrentBlobArena = nullptr;

// Asks for huge pages under whole huge pages of a buffer; a hint only, the
// bytes stay what they are.
void AdviseHugePages(quintptr ABegin, quintptr AEnd) {
#ifdef MADV_HUGEPAGE
    // Only the whole huge pages inside the buffer are passed in. The result is ignored because the
    // call is only a hint.
    madvise(reinterpret_cast<void*>(ABegin), AEnd - ABegin, MADV_HUGEPAGE);
#else
    Q_UNUSED(ABegin);
    Q_UNUSED(AEnd);
#endif
}

// Position of a const stream is scratch state: readers move it and put it
// back, the content never changes.
TMemoryStream& Mutable(const TMemoryStream& AStream) { return const_cast<TMemoryStream&>(AStream); }

// Sets a stream's position to 0 on every exit path.
class TRewindGuard {
public:
    // Rewinds once on entry and once on every exit, so a reader of a const question always starts
    // at 0 and leaves the stream at 0.
    explicit TRewindGuard(const TMemoryStream& AStream) : FStream(Mutable(AStream)) { FStream.SetPosition(0); }
    ~TRewindGuard() { FStream.SetPosition(0); }
    TRewindGuard(const TRewindGuard&) = delete;
    TRewindGuard& operator=(const TRewindGuard&) = delete;

private:
    TMemoryStream& FStream;
};

[[noreturn]] void RaiseBadData() { throw EZELIncorrectFileFormat(); }

// First int32 of a stream's content; 0 when fewer than four bytes are held.
qint32 FirstInteger(const TMemoryStream& AStream) {
    // The AnwerIsEmpty overrides treat a stream shorter than four bytes like a stored zero, that
    // is, as an empty answer.
    if (AStream.Size() < 4)
        return 0;
    return qFromLittleEndian<qint32>(AStream.Memory());
}

QByteArray EncodeAnsi(const QString& AText) { return AText.toLatin1(); }

}  // namespace

// ---- class lookup ----

TQuestionClass GetQuestionClassForType(quint8 AType) {
    // Bit 7 is masked off, so 0x80 combined with qtHotArea still maps to TImageQuestion. Any other
    // value throws EZELUnknownQuestionType, which a load reports as its own error.
    switch (AType & 0x7F) {
    case qtSingleChoice:
    case qtMultipleChoice:
        return &TMultipleChoiceQuestion::StaticClass;
    case qtCreateATree:
    case qtBuildListAndReorder:
        return &TTreeQuestion::StaticClass;
    case qtDropAndConnect:
        return &TDropAndConnectQuestion::StaticClass;
    case qtFillInTheBlank:
        return &TFillInTheBlankQuestion::StaticClass;
    case qtSelectAndPlace:
    case qtPointAndShoot:
    case qtHotArea:
        return &TImageQuestion::StaticClass;
    default:
        throw EZELUnknownQuestionType();
    }
}

TQuestionClass TQuestion::GetQuestionClass(quint8 AType) { return GetQuestionClassForType(AType); }

std::unique_ptr<TQuestion> CreateQuestionOfType(quint8 AType) {
    // The object is created first and typed afterwards; TTreeQuestion overrides AssignQuestionType
    // to choose its target title for the kind.
    auto question = GetQuestionClassForType(AType)->Create();
    question->AssignQuestionType(AType);
    return question;
}

QString QuestionTypeNameKey(quint8 AType) {
    // Unlike the class lookup, an unknown type gives an empty key here instead of throwing.
    switch (AType & 0x7F) {
    case qtSingleChoice:
    case qtMultipleChoice:
        return QStringLiteral("MULTIPLE_CHOICE");
    case qtSelectAndPlace:
        return QStringLiteral("SELECT_AND_PLACE");
    case qtPointAndShoot:
        return QStringLiteral("POINT_AND_SHOT");
    case qtCreateATree:
        return QStringLiteral("CREATE_A_TREE");
    case qtBuildListAndReorder:
        return QStringLiteral("BUILD_LIST_AND_REORDER");
    case qtDropAndConnect:
        return QStringLiteral("DROP_AND_CONNECT");
    case qtFillInTheBlank:
        return QStringLiteral("FILL_IN_THE_BLANK");
    case qtHotArea:
        return QStringLiteral("HOT_AREA");
    default:
        return QString();
    }
}

// ---- TQuestionBlobArena ----

TQuestionBlobArena::TQuestionBlobArena() : FPrevious(GCurrentBlobArena) { GCurrentBlobArena = this; }

// Makes the previous arena current again, so arenas on one thread must be destroyed in the reverse
// order of their creation.
TQuestionBlobArena::~TQuestionBlobArena() { GCurrentBlobArena = FPrevious; }

TQuestionBlobArena* TQuestionBlobArena::Current() { return GCurrentBlobArena; }

// Example: FUsed 37 rounds up to 48. If the buffer has at least ACount bytes from 48 on, the
// record gets 48 and FUsed moves to 48 + ACount. Otherwise a new buffer is made, and the old one
// lives on through the parts already handed out.
void TQuestionBlobArena::Reserve(qint64 ACount, QByteArray& ABuffer, qint64& AAt) {
    // Each record starts aligned, as a buffer of its own would.
    const qint64 at = (FUsed + 15) & ~qint64(15);
    if (FBuffer.isNull() || FEnd - at < ACount) {
        // The last buffer stays with the parts already in it.
        if (FBuffered >= kLargeAfter && ACount <= 2 * kHugePage) {
            FBuffer = QByteArray(kLargeBufferSize, Qt::Uninitialized);
            const quintptr data = reinterpret_cast<quintptr>(FBuffer.constData());
            constexpr quintptr kHuge = kHugePage;
            // Example with huge page size H: if the data starts at k*H + 100, then first is
            // (k+1)*H and FUsed becomes H - 100, so the room starts on a huge-page boundary.
            const quintptr first = (data + kHuge - 1) & ~(kHuge - 1);
            const quintptr last = (data + static_cast<quintptr>(FBuffer.size())) & ~(kHuge - 1);
            AdviseHugePages(first, last);
            FUsed = static_cast<qint64>(first - data);
            FEnd = static_cast<qint64>(last - data);
        } else {
            // The buffer is at least kBufferSize, or the request itself when that is larger.
            FBuffer = QByteArray(std::max(kBufferSize, ACount), Qt::Uninitialized);
            FUsed = 0;
            FEnd = FBuffer.size();
        }
        // FBuffered counts room that was made available, not bytes that were used; it is what
        // makes the switch to large buffers.
        FBuffered += FEnd - FUsed;
        AAt = FUsed;
    } else {
        AAt = at;
    }
    // The caller gets a shared handle to the buffer, and the arena's own handle keeps the buffer
    // alive for the records that follow.
    ABuffer = FBuffer;
    FUsed = AAt + ACount;
}

void TQuestionBlobArena::GiveBack(const QByteArray& ABuffer, qint64 AEnd, qint64 AUsed) {
    // Only the latest reservation in the current buffer can be given back. Example: reserved 48 to
    // 148, blobs used up to 120, so FUsed returns to 120. If another record reserved space in
    // between, or a new buffer was made, nothing changes.
    if (ABuffer.constData() == FBuffer.constData() && FUsed == AEnd)
        FUsed = AUsed;
}

// A load makes thousands of these: one byte more than these sizes costs the
// allocator a size class per question (allocations take 8 bytes beside them
// and come in steps of 16).
static_assert(sizeof(void*) != 8 || sizeof(TMultipleChoiceQuestion) <= 152, "a choice question outgrew its size class");
static_assert(sizeof(void*) != 8 || sizeof(TFillInTheBlankQuestion) <= 136, "a blank question outgrew its size class");

const QString& TQuestionSectionTitle::Default() {
    static const QString text = QStringLiteral("[none]");
    return text;
}

// ---- TQuestion: life ----

TQuestion::TQuestion() = default;

// The handler runs before the data is dropped and sees the section ID the question still holds;
// anything it throws is swallowed.
TQuestion::~TQuestion() {
    if (OnBeforeQuestionDeletedLink) {
        try {
            OnBeforeQuestionDeletedLink(this, FSectionID);
        } catch (...) {
            // A destructor cannot report; the section count is the handler's.
        }
    }
    DropData();
}

void TQuestion::SetSectionID(int AValue) {
    // The handler gets the old and the new ID before the field changes; setting the same ID fires
    // nothing.
    if (AValue != FSectionID && OnQuestionSectionChangedLink)
        OnQuestionSectionChangedLink(this, FSectionID, AValue);
    FSectionID = AValue;
}

QString TQuestion::Caption() const { return Text(u"QUESTION"); }

QString TQuestion::TypeAsString() const { return QuestionTypeName(FQuestionType); }

int TQuestion::ImageIndex() const {
    try {
        // AnwerIsEmpty may decode the stored answer; a decoding error gets the same index as an
        // empty answer.
        return AnwerIsEmpty() ? 52 : 45;
    } catch (const EZELException&) {
        return 52;  // damaged answer data looks unanswered; the tree must still draw
    }
}

QString TQuestion::PromptForDelete() const { return Text(u"DELETE_QUESTION_PROMPT"); }
QString TQuestion::TitleForDelete() const { return Text(u"DELETE_QUESTION_TITLE"); }
QString TQuestion::ClipboardFormat() const { return ClipboardFormatQuestion; }

void TQuestion::SaveForClipboard(TStream& ADestStream) {
    // The clipboard form is the ZEL2-codec record (with its size unless DontWriteQuestionSize is
    // set), followed by the section title, or the localized null-section name when no section
    // collection is linked.
    WriteToStream(ADestStream);
    const QString title = FSectionCollectionLink ? FSectionCollectionLink->GetSectionTitle(FSectionID)
                                                 : Text(u"NULL_SECTION_NAME");
    WriteStreamString(title, ADestStream);
}

void TQuestion::ReplaceStyle(TReplaceStyleStorage& AStorage) {
    // Every text block is decoded, has its styles replaced and is encoded again; the content is
    // swapped in only after all blocks are done.
    ReplaceTextBlocks([&AStorage](TMemoryStream& ABlock) { ReplaceRVFStyle(ABlock, AStorage); });
}

// ---- in-memory data ----

const TZELCodec& TQuestion::ScrambledDataCodec() const { return InMemoryScrambledCodec(FormatVersion, ScramblePair); }

const TZELCodec& TQuestion::DataCodec() const { return InMemoryCodec(FormatVersion, ScramblePair); }

qint32 TQuestion::ReadDataBlock(TStream& ASource, TMemoryStream& ADest) const {
    return DataCodec().ReadBlob(ASource, ADest);
}

qint32 TQuestion::SkipDataBlock(TStream& ASource) const { return DataCodec().SkipBlob(ASource); }

void TQuestion::WriteDataBlock(TStream& ASource, TStream& ADest) const { DataCodec().WriteBlob(ASource, ADest); }

QString TQuestion::ReadDataString(TStream& ASource) const { return DataCodec().ReadString(ASource); }

void TQuestion::SkipDataString(TStream& ASource) const { DataCodec().SkipString(ASource); }

void TQuestion::WriteDataString(const QString& AText, TStream& ADest) const { DataCodec().WriteString(AText, ADest); }

qint32 TQuestion::ReadDataCount(TStream& ASource, qint64 AMinItemSize) {
    // Example: a count of 1000 with a minimum item size of 8 needs 8000 bytes, so with 4000 bytes
    // remaining it raises bad data. A negative count is refused the same way.
    const qint32 count = ReadStreamInteger(ASource);
    if (count < 0 || static_cast<qint64>(count) * AMinItemSize > ASource.Remaining())
        RaiseBadData();
    return count;
}

void TQuestion::CheckRecordCount(qint64 ACount, qint64 ADataSize, qint64 AMinItemSize) {
    // A zero count or an empty stream skips the check. Example: 3 exhibits with a minimum of 2*m+1
    // bytes each need at least 6*m+3 bytes of exhibit data.
    if (ACount > 0 && ADataSize > 0 && ACount * AMinItemSize > ADataSize)
        RaiseBadData();
}

void TQuestion::ReplaceContent(TMemoryStream& AStream, TMemoryStream& AContent) { AStream.LoadFromStream(AContent); }

// ---- records ----

void TQuestion::WriteRecordBlob(const TMemoryStream& ASource, TStream& ADest, const TZELCodec& ARecordCodec) {
    TMemoryStream& source = Mutable(ASource);
    // The position is saved and restored, so writing a record does not move the position that
    // readers of the stream depend on.
    const qint64 position = source.Position();
    ARecordCodec.WriteBlob(source, ADest);
    source.SetPosition(position);
}

void TQuestion::ReadRecordBlob(TStream& ASource, TMemoryStream& ADest, const TZELCodec& ARecordCodec) {
    ADest.Clear();
    ARecordCodec.ReadBlob(ASource, ADest);
    ADest.SetPosition(0);
}

// Follows the same layout as ReadRecord's common part but keeps nothing except the section ID. The
// exhibit count is needed to know whether a third blob follows.
qint32 TQuestion::PassCommonPart(TStream& ASource, const TZELCodec& ARecordCodec) {
    const qint32 sectionID = ReadStreamInteger(ASource);
    SkipStreamInteger(ASource);
    const qint32 exhibitCount = ReadStreamInteger(ASource);
    ARecordCodec.SkipBlob(ASource);
    ARecordCodec.SkipBlob(ASource);
    if (exhibitCount > 0)
        ARecordCodec.SkipBlob(ASource);
    return sectionID;
}

qint64 TQuestion::RecordSize(const TZELCodec& ARecordCodec) const {
    // 13 bytes are the type byte and three int32 fields (1 + 4 + 4 + 4), matching what WriteRecord
    // writes before the blobs.
    qint64 size = 13 + ARecordCodec.BlobSize(QuestionData()) + ARecordCodec.BlobSize(CorrectAnswerData());
    if (ExhibitCount > 0)
        size += ARecordCodec.BlobSize(ExhibitData());
    return size + KindPartSize(ARecordCodec);
}

void TQuestion::WriteRecord(TStream& ADest, const TZELCodec& ARecordCodec) const {
    WriteStreamByte(FQuestionType, ADest);
    WriteStreamInteger(FSectionID, ADest);
    WriteStreamInteger(ComplexityLevel, ADest);
    WriteStreamInteger(ExhibitCount, ADest);
    WriteRecordBlob(QuestionData(), ADest, ARecordCodec);
    WriteRecordBlob(CorrectAnswerData(), ADest, ARecordCodec);
    if (ExhibitCount > 0)
        WriteRecordBlob(ExhibitData(), ADest, ARecordCodec);
    WriteKindPart(ADest, ARecordCodec);
}

QByteArray::DataPointer TQuestion::LoadedPart(qint64 AFrom, qint64 ALength) const {
    TBlobBuffer* buffer = LoadedBuffer();
    buffer->ref();
    // Each part takes a reference of its own, and the pointer is measured from the buffer header:
    // FBlobOffset locates the first blob and AFrom the blob inside the run.
    return QByteArray::DataPointer(buffer, reinterpret_cast<char*>(buffer) + FBlobOffset + AFrom, ALength);
}

void TQuestion::DropData() const {
    // FData is tagged: with the low bit set it points to made streams, otherwise when nonzero it
    // points to the loaded buffer.
    if (TDataStreams* streams = MadeStreams())
        delete streams;
    else if (TBlobBuffer* buffer = LoadedBuffer()) {
        // Wrapping the buffer in a DataPointer that is destroyed at the end of the scope releases
        // the reference the question took in ReadRecord; parts handed out keep the buffer alive.
        const QByteArray::DataPointer reference(buffer, nullptr, 0);  // the question's, given back here
    }
    FData = 0;
    FBlobOffset = 0;
    // Cleared in both forms, so DataSize reports 0 until the next read or until streams are made.
    FBlobSizes[0] = FBlobSizes[1] = FBlobSizes[2] = 0;
}

void TQuestion::MakeDataStreams() const {
    auto streams = std::make_unique<TDataStreams>();
    // Cuts the loaded run in order: question, then correct answer, then exhibit. Example: sizes
    // 100, 20 and 0 give the question bytes 0 to 100 and the answer bytes 100 to 120, and leave
    // the exhibit empty.
    if (LoadedBuffer()) {
        TMemoryStream* parts[] = {&streams->Question, &streams->CorrectAnswer, &streams->Exhibit};
        qint64 at = 0;
        for (int i = 0; i < 3; ++i) {
            if (FBlobSizes[i] > 0)
                parts[i]->SetBytes(QByteArray(LoadedPart(at, FBlobSizes[i])));
            at += FBlobSizes[i];
        }
    }
    DropData();
    // The parts already hold their own references, so dropping the buffer reference first does not
    // free their bytes. Bit 1 then marks FData as streams.
    FData = reinterpret_cast<quintptr>(streams.release()) | 1;
}

qint64 TQuestion::DataSize(TDataStream AStream) const {
    if (const TDataStreams* streams = MadeStreams()) {
        switch (AStream) {
        case dsQuestion: return streams->Question.Size();
        case dsCorrectAnswer: return streams->CorrectAnswer.Size();
        case dsExhibit: return streams->Exhibit.Size();
        }
    }
    // Before streams are made, sizes come from the lengths recorded at load time.
    return FBlobSizes[AStream];
}

void TQuestion::ReadRecord(TStream& ASource, const TZELCodec& ARecordCodec) {
    FSectionID = ReadStreamInteger(ASource);
    ComplexityLevel = ReadStreamInteger(ASource);
    ExhibitCount = ReadStreamInteger(ASource);
    // The type byte is read by the caller before this method runs; an exhibit blob is present only
    // when the exhibit count is positive.
    const int count = ExhibitCount > 0 ? 3 : 2;
    if (!MadeStreams())
        DropData();
    TSharedRecordBlobs blobs(ASource, ARecordCodec, count);
    // Streams already made stay the objects they are (someone may hold
    // them); otherwise the blobs stay in the buffer until first asked for.
    qint64 lengths[3] = {0, 0, 0};
    // Under an arena the record's room does not start at 0, so the start is taken before any blob
    // goes in.
    const qint64 begin = blobs.Used();
    const int inPlace = MadeStreams() ? 0 : blobs.ReadInPlace(ASource, count, lengths);
    if (inPlace == count) {
        // When every blob went into the buffer, one part covers them all; the question adds its
        // own reference, and the part's reference is released when it goes out of scope.
        const QByteArray::DataPointer part = blobs.Part(begin, blobs.Used() - begin);
        if (part.d) {
            part.d->ref();  // the question's own reference
            FData = reinterpret_cast<quintptr>(part.d);
            // The offset from the buffer header to the first blob, plus the three sizes, is all
            // MakeDataStreams needs to cut each blob later.
            FBlobOffset = static_cast<quint32>(part.data() - reinterpret_cast<const char*>(part.d));
            for (int i = 0; i < 3; ++i)
                FBlobSizes[i] = static_cast<quint32>(lengths[i]);
        }
    } else {
        // Mixed case. Example: count 3 with a picture over the limit as the exhibit gives inPlace
        // 2, so the first two blobs become parts of the buffer and the third goes through Read
        // into its own bytes.
        TMemoryStream* streams[] = {&QuestionData(), &CorrectAnswerData(), &ExhibitData()};
        qint64 at = begin;
        for (int i = 0; i < 3; ++i) {
            TMemoryStream& stream = *streams[i];
            if (i < inPlace) {
                stream.Clear();
                if (lengths[i] > 0)
                    stream.SetBytes(QByteArray(blobs.Part(at, lengths[i])));
                at += lengths[i];
            } else if (i < count) {
                blobs.Read(ASource, stream);
            } else {
                stream.Clear();
            }
        }
    }
    // Scrambled data came in the pair the file was read with; from now on
    // they are read in that pair, whatever mode a later file leaves. A
    // file's own codec names its pair; the others read in the read mode.
    if (IsScrambledForm() && !IsFixedPairForm())
        ScramblePair = ARecordCodec.ScramblePair() >= 0 ? ARecordCodec.ScramblePair() : ReadScrambleMode();
    ReadKindPart(ASource, ARecordCodec);
    // Each exhibit holds at least a name, a kind byte and a picture block.
    CheckRecordCount(ExhibitCount, DataSize(dsExhibit), 2 * DataItemMinSize() + 1);
}

void TQuestion::WriteToStream(TStream& ADestStream) {
    // ZEL2 writes the size as a plain int32, ZEL30 as a padded scrambled int, and ZEL40 adds an
    // encrypted header before the record.
    if (!DontWriteQuestionSize)
        WriteStreamInteger(static_cast<qint32>(GetStreamSize()), ADestStream);
    WriteRecord(ADestStream, ZEL2Codec());
}

void TQuestion::WriteToStreamZEL30Format(TStream& ADestStream) {
    if (!DontWriteQuestionSize)
        WritePaddedScrambledInteger(static_cast<qint32>(GetStreamSizeZEL30Format()), ADestStream);
    WriteRecord(ADestStream, ZEL30Codec());
}

void TQuestion::WriteToStreamZEL40Format(int ARealIndex, TStream& ADestStream) {
    if (!DontWriteQuestionSize) {
        TMemoryStream header;
        WriteStreamInteger(ARealIndex, header);
        TMemoryStream& filler = FillerBlock();
        // The filler block is shared, so its position is saved before and restored after it is
        // copied into the header.
        const qint64 fillerPosition = filler.Position();
        WriteStreamBlob(filler, header);
        filler.SetPosition(fillerPosition);
        // The size covers both the record and the encrypted header blob that comes before it.
        WriteScrambledInt40(static_cast<qint32>(GetStreamSizeZEL40Format() + GetAesBlobSize(header)), ADestStream);
        WriteAesBlob(header, ADestStream);
    }
    // Written with the current file version's codec, whatever FormatVersion the question was read
    // with.
    WriteRecord(ADestStream, ZEL40Codec(CurrentFileVersion));
}

void TQuestion::ReadFromStream(TStream& ASourceStream) { ReadRecord(ASourceStream, ZEL2Codec()); }
void TQuestion::ReadFromStreamZEL30Format(TStream& ASourceStream) { ReadRecord(ASourceStream, ZEL30Codec()); }
void TQuestion::ReadFromStreamZEL40Format(TStream& ASourceStream) {
    ReadRecord(ASourceStream, ZEL40Codec(FormatVersion));
}

void TQuestion::ReadFromStreamWithCodec(TStream& ASourceStream, const TZELCodec& AFileCodec) {
    ReadRecord(ASourceStream, AFileCodec);
}

void TQuestion::ReadFromStreamOfVersion(TStream& ASourceStream) {
    // Any generation other than ZEL2 or ZEL30 is read as ZEL40, using the question's own
    // FormatVersion.
    switch (GenerationOfVersion(FormatVersion)) {
    case TZELGeneration::ZEL2: ReadFromStream(ASourceStream); break;
    case TZELGeneration::ZEL30: ReadFromStreamZEL30Format(ASourceStream); break;
    default: ReadFromStreamZEL40Format(ASourceStream); break;
    }
}

// ---- text blocks ----

void TQuestion::WriteQuestionText(TStream& ADestStream) const {
    // The text stream holds the question text block followed by the explanation block; an empty
    // stream writes nothing.
    const TMemoryStream& texts = StreamWithQuestionText();
    if (texts.Size() == 0)
        return;
    TRewindGuard rewind(texts);
    TMemoryStream block;
    ReadDataBlock(Mutable(texts), block);
    // The block is appended at the end of ADest, and ADest is then rewound so that it can be read
    // from the start.
    ADestStream.Seek(0, TSeekOrigin::soEnd);
    ADestStream.CopyFrom(block, 0);
    ADestStream.SetPosition(0);
}

void TQuestion::WriteExplanationText(TStream& ADestStream) const {
    const TMemoryStream& texts = StreamWithQuestionText();
    if (texts.Size() == 0)
        return;
    TRewindGuard rewind(texts);
    // The explanation is the second block, so the first block is skipped.
    SkipDataBlock(Mutable(texts));
    TMemoryStream block;
    ReadDataBlock(Mutable(texts), block);
    ADestStream.Seek(0, TSeekOrigin::soEnd);
    ADestStream.CopyFrom(block, 0);
    ADestStream.SetPosition(0);
}

void TQuestion::InsertQuestionTextAndExplanation(TStream& AQuestionText, TStream& AExplanationStream) {
    TMemoryStream& texts = StreamWithQuestionText();
    // Both blocks are appended after any existing content; nothing is cleared first.
    texts.Seek(0, TSeekOrigin::soEnd);
    WriteDataBlock(AQuestionText, texts);
    WriteDataBlock(AExplanationStream, texts);
    texts.SetPosition(0);
}

bool TQuestion::FindTextInBlocks(const QString& ATextToFind, TRVESearchOptions ASearchOptions) const {
    // Searches a copy of the bytes. The loop stops after TextBlockCount blocks or when the bytes
    // run out, and a block that does not load as a document is passed over instead of raising an
    // error.
    TMemoryStream texts(StreamWithQuestionText().Bytes());
    for (int i = 0; i < TextBlockCount() && texts.Remaining() > 0; ++i) {
        TMemoryStream block;
        ReadDataBlock(texts, block);
        TRichDocument document;
        if (block.Size() > 0 && document.TryLoadFromStream(block) && document.ContainsText(ATextToFind, ASearchOptions))
            return true;
    }
    return false;
}

void TQuestion::ReplaceTextBlocks(const std::function<void(TMemoryStream&)>& AReplace) {
    TMemoryStream& texts = StreamWithQuestionText();
    if (texts.Size() == 0)
        return;
    texts.SetPosition(0);
    TMemoryStream result;
    // Exactly TextBlockCount blocks are rewritten; any bytes after them are dropped when the
    // result is swapped in.
    for (int i = 0; i < TextBlockCount(); ++i) {
        TMemoryStream block;
        ReadDataBlock(texts, block);
        AReplace(block);
        WriteDataBlock(block, result);
    }
    ReplaceContent(texts, result);
}

// The base has nothing to check; each kind adds its own decoding.
void TQuestion::Check() const {}

// ---- conversion ----

TQuestion::TConversion TQuestion::ConversionOf(TConvertDirection ADirection) const {
    // The scrambled forms are written in the write mode's pair, as the
    // designer holds its questions.
    switch (ADirection) {
    // ZEL2 data is plain and ZEL3 data uses the question's own scrambled pair; both go into the
    // write mode's pair. ToStandard goes from the question's pair to plain.
    case TConvertDirection::ZEL2ToZEL4: return {&PlainCodec(), &ModeScrambledCodec()};
    case TConvertDirection::ZEL3ToZEL4: return {&ScrambledDataCodec(), &ModeScrambledCodec()};
    case TConvertDirection::ToStandard: return {&ScrambledDataCodec(), &PlainCodec()};
    }
    // A direction outside the three cases copies plain to plain.
    return {&PlainCodec(), &PlainCodec()};
}

void TQuestion::ConvertBlock(const TConversion& AConversion, TStream& ASource, TStream& ADest) {
    TMemoryStream block;
    // A block that fails to decode throws before anything is written, and the destination is
    // always a separate stream, so the question stays as it was.
    AConversion.From->ReadBlob(ASource, block);
    AConversion.To->WriteBlob(block, ADest);
}

void TQuestion::ConvertString(const TConversion& AConversion, TStream& ASource, TStream& ADest) {
    AConversion.To->WriteString(AConversion.From->ReadString(ASource), ADest);
}

// Every conversion builds the new content aside and swaps it in at the end,
// so a damaged stream leaves the question as it was read.
void TQuestion::ConvertTextBlocks(TConvertDirection ADirection) {
    TMemoryStream& texts = StreamWithQuestionText();
    if (texts.Size() == 0)
        return;  // nothing was ever written: stays empty in every form
    const TConversion conversion = ConversionOf(ADirection);
    texts.SetPosition(0);
    TMemoryStream result;
    // The text stream holds exactly two blocks: the question text and the explanation.
    ConvertBlock(conversion, texts, result);
    ConvertBlock(conversion, texts, result);
    ReplaceContent(texts, result);
}

void TQuestion::ConvertExhibitList(const TZELCodec& AFrom, const TZELCodec& ATo, TMemoryStream& AData, int ACount) {
    if (ACount <= 0 || AData.Size() == 0)
        return;
    const TConversion conversion{&AFrom, &ATo};
    AData.SetPosition(0);
    TMemoryStream result;
    for (int i = 0; i < ACount; ++i) {
        // Each exhibit is a name string, a kind byte copied unchanged, and a picture block.
        ConvertString(conversion, AData, result);
        WriteStreamByte(ReadStreamByte(AData), result);
        ConvertBlock(conversion, AData, result);
    }
    ReplaceContent(AData, result);
}

void TQuestion::ConvertExhibits(TConvertDirection ADirection) {
    const TConversion conversion = ConversionOf(ADirection);
    ConvertExhibitList(*conversion.From, *conversion.To, ExhibitData(), ExhibitCount);
}

void TQuestion::Convert_ZEL2_to_ZEL4() {
    ConvertAnswerData_ZEL2_to_ZEL4();
    ConvertQuestionData_ZEL2_to_ZEL4();
    ConvertExhibits_ZEL2_to_ZEL4();
    // The pair changes last, because the ZEL3 conversions read through ScrambledDataCodec, which
    // uses ScramblePair; changing it earlier would make the later parts decode with the wrong
    // pair.
    ScramblePair = WriteScrambleMode();
}

void TQuestion::Convert_ZEL3_to_ZEL4() {
    ConvertAnswerData_ZEL3_to_ZEL4();
    ConvertQuestionData_ZEL3_to_ZEL4();
    ConvertExhibits_ZEL3_to_ZEL4();
    ScramblePair = WriteScrambleMode();
}

// ScramblePair is left as it is here.
void TQuestion::ConvertToStandardVersion() {
    ConvertAnswerDataToStandardVersion();
    ConvertQuestionDataToStandardVersion();
    ConvertExhibitsToStandardVersion();
}

// ---- multiple choice ----

const TQuestionClassInfo TMultipleChoiceQuestion::StaticClass = {
    "TMultipleChoiceQuestion", &TMultipleChoiceQuestion::Create, &TMultipleChoiceQuestion::PassDataReading,
    &TMultipleChoiceQuestion::PassDataReadingZEL30Format, &TMultipleChoiceQuestion::PassData};

TMultipleChoiceQuestion::TMultipleChoiceQuestion() : CaseStudyTitle(Text(u"CASE_STUDY_TITLE")) {}

int TMultipleChoiceQuestion::TextBlockCount() const {
    // Blocks: question text, an optional case study, ChoiceCount choices, then the explanation.
    // Example: 4 choices with a case study give 7. A very large count is capped at INT_MAX.
    return static_cast<int>(std::min<qint64>(qint64(ChoiceCount) + 2 + (HasCaseStudy ? 1 : 0), INT_MAX));
}

qint32 TMultipleChoiceQuestion::PassData(TStream& ASourceStream, const TZELCodec& ARecordCodec) {
    // Skips the same fields that ReadKindPart reads, in the same order.
    const qint32 sectionID = PassCommonPart(ASourceStream, ARecordCodec);
    SkipStreamInteger(ASourceStream);
    SkipStreamBoolean(ASourceStream);
    SkipStreamBoolean(ASourceStream);
    SkipStreamBoolean(ASourceStream);
    ARecordCodec.SkipString(ASourceStream);
    return sectionID;
}

void TMultipleChoiceQuestion::WriteKindPart(TStream& ADest, const TZELCodec& ARecordCodec) const {
    WriteStreamInteger(ChoiceCount, ADest);
    WriteStreamBoolean(AllowReorderChoice, ADest);
    WriteStreamBoolean(LimitRightChoiceCount, ADest);
    WriteStreamBoolean(HasCaseStudy, ADest);
    ARecordCodec.WriteString(CaseStudyTitle, ADest);
}

void TMultipleChoiceQuestion::ReadKindPart(TStream& ASource, const TZELCodec& ARecordCodec) {
    ChoiceCount = ReadStreamInteger(ASource);
    AllowReorderChoice = ReadStreamBoolean(ASource);
    LimitRightChoiceCount = ReadStreamBoolean(ASource);
    HasCaseStudy = ReadStreamBoolean(ASource);
    CaseStudyTitle = ARecordCodec.ReadString(ASource);
    // Checked once the choice count is known: each text block needs at least the minimum item size
    // in the question data.
    CheckRecordCount(TextBlockCount(), DataSize(dsQuestion), DataItemMinSize());
}

qint64 TMultipleChoiceQuestion::KindPartSize(const TZELCodec& ARecordCodec) const {
    // 7 bytes are the int32 choice count and three one-byte flags.
    return 7 + ARecordCodec.StringSize(CaseStudyTitle);
}

QString TMultipleChoiceQuestion::CorrectAnswerString() const {
    // The answer is stored as single-byte letters, one per correct choice; for example "AC" marks
    // choices 1 and 3.
    TMemoryStream bytes(CorrectAnswerData().Bytes());
    return ReadAnsiText(static_cast<qint32>(bytes.Size()), bytes);
}

void TMultipleChoiceQuestion::SetCorrectAnswerString(const QString& AText) {
    CorrectAnswerData().Clear();
    if (!AText.isEmpty()) {
        const QByteArray bytes = EncodeAnsi(AText);
        CorrectAnswerData().WriteBuffer(bytes.constData(), bytes.size());
        CorrectAnswerData().SetPosition(0);
    }
}

QString TMultipleChoiceQuestion::TypeAsString() const {
    switch (QuestionKindType()) {
    case qtSingleChoice:
        return HasCaseStudy ? Text(u"SingleSelectWithCaseRadioButton") : Text(u"SingleSelectRadioButton");
    case qtMultipleChoice:
        return HasCaseStudy ? Text(u"MultipleSelectWithCaseStudy") : Text(u"MultipleSelectRadioButton");
    default:
        return TQuestion::TypeAsString();
    }
}

int TMultipleChoiceQuestion::ImageIndex() const {
    int result = TQuestion::ImageIndex();
    if (QuestionKindType() != qtSingleChoice && QuestionKindType() != qtMultipleChoice)
        return result;
    // Only the two choice kinds are checked here; empty question data gets the unfinished index.
    if (QuestionData().Size() == 0)
        return 53;
    // A choice block shorter than any real document marks an unfinished question.
    TRewindGuard rewind(QuestionData());
    TMemoryStream& data = Mutable(QuestionData());
    try {
        // The leading blocks are passed over so that only the choice blocks are measured; a block
        // that cannot be read also counts as unfinished.
        for (int i = 0; i < LeadingBlockCount(); ++i)
            SkipDataBlock(data);
        for (int i = 0; i < ChoiceCount; ++i)
            if (SkipDataBlock(data) < 24)
                return 53;
    } catch (const EZELException&) {
        return 53;
    }
    return result;
}

void TMultipleChoiceQuestion::CopyBlock(TStream& ASource, TStream& ADest) const {
    TMemoryStream block;
    ReadDataBlock(ASource, block);
    WriteDataBlock(block, ADest);
}

void TMultipleChoiceQuestion::ChangeChoiceCount(int AChoiceCount) {
    // The blocks are rebuilt only when the count changes and data exists; otherwise only the count
    // and the answer letters change.
    if (AChoiceCount != ChoiceCount && QuestionData().Size() > 0) {
        QuestionData().SetPosition(0);
        TMemoryStream result;
        for (int i = 0; i < LeadingBlockCount(); ++i)
            CopyBlock(QuestionData(), result);
        if (AChoiceCount < ChoiceCount) {
            // Example: going from 5 to 3 copies choices 1 to 3, skips 4 and 5, and then the last
            // block (the explanation) is copied at 1277.
            for (qint64 i = 1; i <= ChoiceCount; ++i) {
                if (i <= AChoiceCount)
                    CopyBlock(QuestionData(), result);
                else
                    SkipDataBlock(QuestionData());
            }
        } else {
            for (int i = 0; i < ChoiceCount; ++i)
                CopyBlock(QuestionData(), result);
            // A negative stored count holds no choice blocks: every new
            // choice is a new block.
            TMemoryStream empty;
            // Example: going from 2 to 4 copies both choices and adds two empty blocks before the
            // explanation.
            for (int i = std::max(ChoiceCount, 0); i < AChoiceCount; ++i)
                WriteDataBlock(empty, result);
        }
        CopyBlock(QuestionData(), result);
        ReplaceContent(QuestionData(), result);
    }
    ChoiceCount = AChoiceCount;

    const QString answer = CorrectAnswerString();
    QString kept;
    for (QChar letter : answer)
        if (letter.unicode() - 64 <= ChoiceCount)
            kept += letter;
    if (kept != answer)
        SetCorrectAnswerString(kept);
}

void TMultipleChoiceQuestion::ChangeQuestionType(quint8 AType) {
    if (AType == FQuestionType)
        return;
    FQuestionType = AType;
    QString answer = CorrectAnswerString();
    // Any change of type keeps at most the first letter. Example: "BD" becomes "B".
    if (answer.size() > 1)
        answer.truncate(1);
    SetCorrectAnswerString(answer);
}

void TMultipleChoiceQuestion::InsertCaseStudy() {
    if (QuestionData().Size() == 0)
        return;
    // The case study goes in as an empty block right after the question text, followed by the
    // choices and the explanation; ChoiceCount is not changed.
    QuestionData().SetPosition(0);
    TMemoryStream result;
    CopyBlock(QuestionData(), result);
    TMemoryStream empty;
    WriteDataBlock(empty, result);
    for (int i = 0; i < ChoiceCount; ++i)
        CopyBlock(QuestionData(), result);
    CopyBlock(QuestionData(), result);
    ReplaceContent(QuestionData(), result);
}

void TMultipleChoiceQuestion::DeleteCaseStudy() {
    if (QuestionData().Size() == 0)
        return;
    // Removes the second block, the case study, and keeps the question text, the choices and the
    // explanation.
    QuestionData().SetPosition(0);
    TMemoryStream result;
    CopyBlock(QuestionData(), result);
    SkipDataBlock(QuestionData());
    for (int i = 0; i < ChoiceCount; ++i)
        CopyBlock(QuestionData(), result);
    CopyBlock(QuestionData(), result);
    ReplaceContent(QuestionData(), result);
}

void TMultipleChoiceQuestion::WriteExplanationText(TStream& ADestStream) const {
    if (QuestionData().Size() == 0)
        return;
    TRewindGuard rewind(QuestionData());
    TMemoryStream& data = Mutable(QuestionData());
    // Skips every block before the explanation, then appends the explanation to ADest.
    for (qint64 i = 0; i < BlocksBeforeExplanation(); ++i)
        SkipDataBlock(data);
    TMemoryStream block;
    ReadDataBlock(data, block);
    ADestStream.Seek(0, TSeekOrigin::soEnd);
    ADestStream.CopyFrom(block, 0);
    ADestStream.SetPosition(0);
}

void TMultipleChoiceQuestion::InsertQuestionTextAndExplanation(TStream& AQuestionText, TStream& AExplanationStream) {
    // A filler choice holds a bare empty-block prefix instead of a document:
    // it reads as an empty choice and marks the question unfinished.
    TMemoryStream empty;
    TMemoryStream filler;
    WriteDataBlock(empty, filler);
    QuestionData().Seek(0, TSeekOrigin::soEnd);
    WriteDataBlock(AQuestionText, QuestionData());
    // Fillers take the places between the question text and the explanation. Example: with 5
    // blocks before the explanation, the question text and 4 fillers come before it.
    const qint64 fillers = BlocksBeforeExplanation() - 1;
    for (qint64 i = 0; i < fillers; ++i)
        WriteDataBlock(filler, QuestionData());
    WriteDataBlock(AExplanationStream, QuestionData());
    QuestionData().SetPosition(0);
}

void TMultipleChoiceQuestion::Check() const {
    // Every block must be there and every letter must name one of the choices.
    TMultipleChoiceData::Decode(*this);
    if (CorrectAnswerData().Size() > 0)
        TMultipleChoiceCorrectAnswer::Decode(*this);
}

void TMultipleChoiceQuestion::ConvertChoiceBlocks(TConvertDirection ADirection) {
    if (QuestionData().Size() == 0)
        return;
    const TConversion conversion = ConversionOf(ADirection);
    // A negative stored count holds no choice blocks.
    const TMultipleChoiceData data = TMultipleChoiceData::Decode(QuestionData().Bytes(), *conversion.From,
                                                                 std::max(ChoiceCount, 0), HasCaseStudy);
    // The whole question data is decoded before anything is encoded, so a failed decode leaves
    // QuestionData untouched.
    TMemoryStream result(data.Encode(*conversion.To));
    ReplaceContent(QuestionData(), result);
}

// ---- fill in the blank ----

const TQuestionClassInfo TFillInTheBlankQuestion::StaticClass = {
    "TFillInTheBlankQuestion", &TFillInTheBlankQuestion::Create, &TFillInTheBlankQuestion::PassDataReading,
    &TFillInTheBlankQuestion::PassDataReadingZEL30Format, &TFillInTheBlankQuestion::PassData};

TFillInTheBlankQuestion::TFillInTheBlankQuestion() = default;

qint32 TFillInTheBlankQuestion::PassData(TStream& ASourceStream, const TZELCodec& ARecordCodec) {
    // Skips the same fields that ReadKindPart reads, in the same order.
    const qint32 sectionID = PassCommonPart(ASourceStream, ARecordCodec);
    SkipStreamInteger(ASourceStream);
    SkipStreamBoolean(ASourceStream);
    SkipStreamBoolean(ASourceStream);
    SkipStreamBoolean(ASourceStream);
    return sectionID;
}

void TFillInTheBlankQuestion::WriteKindPart(TStream& ADest, const TZELCodec&) const {
    WriteStreamInteger(CorrectAnswerCount, ADest);
    WriteStreamBoolean(CaseSensitive, ADest);
    WriteStreamBoolean(IgnoreMultipleSpaces, ADest);
    WriteStreamBoolean(TrimUserResponse, ADest);
}

void TFillInTheBlankQuestion::ReadKindPart(TStream& ASource, const TZELCodec&) {
    CorrectAnswerCount = ReadStreamInteger(ASource);
    CaseSensitive = ReadStreamBoolean(ASource);
    IgnoreMultipleSpaces = ReadStreamBoolean(ASource);
    TrimUserResponse = ReadStreamBoolean(ASource);
    CheckRecordCount(CorrectAnswerCount, DataSize(dsCorrectAnswer), DataItemMinSize());
}

// 7 bytes are the int32 answer count and three one-byte flags.
qint64 TFillInTheBlankQuestion::KindPartSize(const TZELCodec&) const { return 7; }

void TFillInTheBlankQuestion::SetRightAnswerCount(int ACorrectAnswerCount) {
    if (ACorrectAnswerCount == CorrectAnswerCount)
        return;
    // Without stored answers there is nothing to keep: the count alone says
    // how many the editor shows.
    if (CorrectAnswerData().Size() > 0) {
        CorrectAnswerData().SetPosition(0);
        TMemoryStream result;
        // Shrinking keeps the first answers. Example: going from 3 to 1 keeps the first answer
        // only. Growing copies the existing answers and then adds empty strings.
        if (ACorrectAnswerCount <= CorrectAnswerCount) {
            for (int i = 0; i < ACorrectAnswerCount; ++i)
                WriteDataString(ReadDataString(CorrectAnswerData()), result);
        } else {
            for (int i = 0; i < CorrectAnswerCount; ++i)
                WriteDataString(ReadDataString(CorrectAnswerData()), result);
            for (int i = std::max(CorrectAnswerCount, 0); i < ACorrectAnswerCount; ++i)
                WriteDataString(QString(), result);
        }
        ReplaceContent(CorrectAnswerData(), result);
    }
    CorrectAnswerCount = ACorrectAnswerCount;
}

QStringList TFillInTheBlankQuestion::CorrectAnswers() const {
    return TFillInTheBlankCorrectAnswer::Decode(*this).Answers;
}

QString TFillInTheBlankQuestion::GetCorrectAnswerText() const {
    const QString separator = QLatin1Char(' ') + Text(u"FILL_IN_THE_BLANK_ANSWER_UNION_OR") + QLatin1Char(' ');
    return CorrectAnswers().join(separator);
}

bool TFillInTheBlankQuestion::AnwerIsEmpty() const {
    // Whether GetCorrectAnswerText is empty, without joining the answers (the
    // tree asks for every question it loads): a second answer brings the
    // separator, which is never empty.
    const QStringList answers = CorrectAnswers();
    // Example: ["", ""] is not empty, because joining them gives the separator.
    return answers.isEmpty() || (answers.size() == 1 && answers.first().isEmpty());
}

bool TFillInTheBlankQuestion::FindTextInAnswers(const QString& ATextToFind, TRVESearchOptions ASearchOptions) const {
    const bool matchCase = ASearchOptions & rvseoMatchCase;
    // Without match-case, both sides are uppercased in the default locale. Whole-word mode counts
    // a match only when FindWholeWord returns more than 0.
    const QLocale locale;
    const QString text = matchCase ? ATextToFind : locale.toUpper(ATextToFind);
    for (const QString& answer : CorrectAnswers()) {
        const QString candidate = matchCase ? answer : locale.toUpper(answer);
        const bool found = (ASearchOptions & rvseoWholeWord) ? FindWholeWord(text, candidate) > 0
                                                             : candidate.contains(text);
        if (found)
            return true;
    }
    return false;
}

void TFillInTheBlankQuestion::Check() const {
    TQuestion::Check();
    TFillInTheBlankData::Decode(*this);
    TFillInTheBlankCorrectAnswer::Decode(*this);
}

void TFillInTheBlankQuestion::ConvertAnswers(TConvertDirection ADirection) {
    if (CorrectAnswerCount <= 0 || CorrectAnswerData().Size() == 0)
        return;
    const TConversion conversion = ConversionOf(ADirection);
    const TFillInTheBlankCorrectAnswer answers =
        TFillInTheBlankCorrectAnswer::Decode(CorrectAnswerData().Bytes(), *conversion.From, CorrectAnswerCount);
    TMemoryStream result(answers.Encode(*conversion.To));
    ReplaceContent(CorrectAnswerData(), result);
}

// ---- kinds with a text stream of their own ----

void TTextStreamQuestion::Check() const {
    TQuestion::Check();
    if (FQuestionTextStream.Size() > 0) {
        TMemoryStream texts(FQuestionTextStream.Bytes());
        // Both blocks, the question text and the explanation, must decode; a short or damaged
        // stream raises an error.
        for (int i = 0; i < 2; ++i) {
            TMemoryStream block;
            ReadDataBlock(texts, block);
        }
    }
}

// ---- picture questions ----

const TQuestionClassInfo TImageQuestion::StaticClass = {
    "TImageQuestion", &TImageQuestion::Create, &TImageQuestion::PassDataReading,
    &TImageQuestion::PassDataReadingZEL30Format, &TImageQuestion::PassData};

TImageQuestion::TImageQuestion() = default;

qint32 TImageQuestion::PassData(TStream& ASourceStream, const TZELCodec& ARecordCodec) {
    // Skips the same fields that ReadKindPart reads, in the same order.
    const qint32 sectionID = PassCommonPart(ASourceStream, ARecordCodec);
    ARecordCodec.SkipBlob(ASourceStream);
    SkipStreamByte(ASourceStream);
    SkipStreamByte(ASourceStream);
    ARecordCodec.SkipBlob(ASourceStream);
    return sectionID;
}

void TImageQuestion::WriteKindPart(TStream& ADest, const TZELCodec& ARecordCodec) const {
    WriteRecordBlob(FQuestionTextStream, ADest, ARecordCodec);
    WriteStreamByte(ImageType, ADest);
    WriteStreamByte(FDragDropType, ADest);
    WriteRecordBlob(FBackgroundImageStream, ADest, ARecordCodec);
}

void TImageQuestion::ReadKindPart(TStream& ASource, const TZELCodec& ARecordCodec) {
    ReadRecordBlob(ASource, FQuestionTextStream, ARecordCodec);
    ImageType = ReadStreamByte(ASource);
    FDragDropType = static_cast<TDragDropType>(ReadStreamByte(ASource));
    ReadRecordBlob(ASource, FBackgroundImageStream, ARecordCodec);
}

qint64 TImageQuestion::KindPartSize(const TZELCodec& ARecordCodec) const {
    // 2 bytes are the image type byte and the drag-drop type byte.
    return 2 + ARecordCodec.BlobSize(FQuestionTextStream) + ARecordCodec.BlobSize(FBackgroundImageStream);
}

void TImageQuestion::SetDragDropType(TDragDropType AValue) {
    if (AValue == FDragDropType)
        return;
    FDragDropType = AValue;
    // Only a select-and-place question resets its answer when the drag-drop type changes.
    if (QuestionKindType() == qtSelectAndPlace)
        WriteDefaultSelectAndPlaceAnswer();
}

// Every source object sits on its own place, every target place is empty.
void TImageQuestion::WriteDefaultSelectAndPlaceAnswer() {
    // With no question data there is nothing to place, so the answer is cleared.
    if (QuestionData().Size() == 0) {
        CorrectAnswerData().Clear();
        return;
    }
    const TSelectAndPlaceData data = TSelectAndPlaceData::Decode(QuestionData().Bytes());
    TMemoryStream result(TSelectAndPlaceCorrectAnswer::Default(data).Encode());
    ReplaceContent(CorrectAnswerData(), result);
}

bool TImageQuestion::AnwerIsEmpty() const {
    if (CorrectAnswerData().Size() == 0)
        return true;
    switch (QuestionKindType()) {
    case qtSelectAndPlace:
    case qtHotArea:
        // A stored count of 0 in the first int32 means nothing has been placed or marked.
        return FirstInteger(CorrectAnswerData()) == 0;
    default:
        return false;
    }
}

void TImageQuestion::Check() const {
    TTextStreamQuestion::Check();
    if (FBackgroundImageStream.Size() > 0) {
        const char* format = nullptr;
        // Values other than 1, 2 and 3 leave format null, and the picture is not checked.
        switch (ImageType) {
        case 1:
            format = "GIF";
            break;
        case 2:
            format = "JPEG";
            break;
        case 3:
            format = "PNG";
            break;
        default:
            break;
        }
        QImage picture;
        // The decoded picture is thrown away; only a failure to load it counts, as bad data.
        if (format && !picture.loadFromData(FBackgroundImageStream.Bytes(), format))
            RaiseBadData();
    }

    // The answer lists the places or areas of the question data and may
    // only name places that exist.
    switch (QuestionKindType()) {
    case qtSelectAndPlace:
        TSelectAndPlaceQuestionForm::Decode(*this);
        break;
    case qtHotArea:
        THotAreaQuestionForm::Decode(*this);
        break;
    case qtPointAndShoot:
        TPointAndShootCorrectAnswer::Decode(*this);
        break;
    default:
        break;
    }
}

// ---- drop and connect ----

const TQuestionClassInfo TDropAndConnectQuestion::StaticClass = {
    "TDropAndConnectQuestion", &TDropAndConnectQuestion::Create, &TDropAndConnectQuestion::PassDataReading,
    &TDropAndConnectQuestion::PassDataReadingZEL30Format, &TDropAndConnectQuestion::PassData};

TDropAndConnectQuestion::TDropAndConnectQuestion() : ConnectorWindowCaption(Text(u"CONNECTORS")) {}

qint32 TDropAndConnectQuestion::PassData(TStream& ASourceStream, const TZELCodec& ARecordCodec) {
    const qint32 sectionID = PassCommonPart(ASourceStream, ARecordCodec);
    ARecordCodec.SkipBlob(ASourceStream);
    ARecordCodec.SkipBlob(ASourceStream);
    ARecordCodec.SkipString(ASourceStream);
    SkipStreamInteger(ASourceStream);
    SkipStreamInteger(ASourceStream);
    return sectionID;
}

void TDropAndConnectQuestion::WriteKindPart(TStream& ADest, const TZELCodec& ARecordCodec) const {
    WriteRecordBlob(FQuestionTextStream, ADest, ARecordCodec);
    WriteRecordBlob(FAnswerStateDataStream, ADest, ARecordCodec);
    ARecordCodec.WriteString(ConnectorWindowCaption, ADest);
    WriteStreamInteger(BoxHeight, ADest);
    WriteStreamInteger(BoxWidth, ADest);
}

void TDropAndConnectQuestion::ReadKindPart(TStream& ASource, const TZELCodec& ARecordCodec) {
    ReadRecordBlob(ASource, FQuestionTextStream, ARecordCodec);
    ReadRecordBlob(ASource, FAnswerStateDataStream, ARecordCodec);
    ConnectorWindowCaption = ARecordCodec.ReadString(ASource);
    BoxHeight = ReadStreamInteger(ASource);
    BoxWidth = ReadStreamInteger(ASource);
}

qint64 TDropAndConnectQuestion::KindPartSize(const TZELCodec& ARecordCodec) const {
    // 8 bytes are the two int32 box sizes.
    return 8 + ARecordCodec.BlobSize(FQuestionTextStream) + ARecordCodec.BlobSize(FAnswerStateDataStream) +
           ARecordCodec.StringSize(ConnectorWindowCaption);
}

bool TDropAndConnectQuestion::AnwerIsEmpty() const {
    return CorrectAnswerData().Size() == 0 || FirstInteger(CorrectAnswerData()) == 0;
}

void TDropAndConnectQuestion::Check() const {
    TTextStreamQuestion::Check();
    // The data is decoded first, because the answer is validated against it.
    const TDropAndConnectData data = TDropAndConnectData::Of(*this);
    TDropAndConnectAnswer::Of(*this, data);
}

void TDropAndConnectQuestion::ConvertConnectorData(TConvertDirection ADirection) {
    if (QuestionData().Size() == 0)
        return;
    const TConversion conversion = ConversionOf(ADirection);
    // Decoded with the source codec and encoded with the target codec before the swap, so a
    // failure leaves the question data as it was.
    TMemoryStream result(TDropAndConnectData::Decode(QuestionData().Bytes(), *conversion.From).Encode(*conversion.To));
    ReplaceContent(QuestionData(), result);
}

void TDropAndConnectQuestion::Convert_ZEL2_to_ZEL4() {
    // Before the base, which records the new pair once all is converted.
    ConvertConnectorData(TConvertDirection::ZEL2ToZEL4);
    TQuestion::Convert_ZEL2_to_ZEL4();
}

void TDropAndConnectQuestion::Convert_ZEL3_to_ZEL4() {
    // Before the base, which records the new pair once all is converted.
    ConvertConnectorData(TConvertDirection::ZEL3ToZEL4);
    TQuestion::Convert_ZEL3_to_ZEL4();
}

void TDropAndConnectQuestion::ConvertToStandardVersion() {
    // Before the base, which records the new pair once all is converted.
    ConvertConnectorData(TConvertDirection::ToStandard);
    TQuestion::ConvertToStandardVersion();
}

// ---- tree questions ----

const TQuestionClassInfo TTreeQuestion::StaticClass = {
    "TTreeQuestion", &TTreeQuestion::Create, &TTreeQuestion::PassDataReading,
    &TTreeQuestion::PassDataReadingZEL30Format, &TTreeQuestion::PassData};

TTreeQuestion::TTreeQuestion() : SourceTitle(Text(u"ANSWER_CHOICES_TITLE_PROPERTY")) {}

void TTreeQuestion::AssignQuestionType(quint8 AType) {
    TQuestion::AssignQuestionType(AType);
    // The target title depends on the kind; other kinds keep the default-constructed title.
    if (QuestionKindType() == qtCreateATree)
        TargetTitle = Text(u"TREE_STRUCTURE_TITLE_PROPERTY");
    else if (QuestionKindType() == qtBuildListAndReorder)
        TargetTitle = Text(u"ORDERED_LIST_TITLE_PROPERTY");
}

qint32 TTreeQuestion::PassData(TStream& ASourceStream, const TZELCodec& ARecordCodec) {
    // Skips the same fields that ReadKindPart reads, in the same order.
    const qint32 sectionID = PassCommonPart(ASourceStream, ARecordCodec);
    SkipStreamByte(ASourceStream);
    ARecordCodec.SkipString(ASourceStream);
    ARecordCodec.SkipString(ASourceStream);
    ARecordCodec.SkipBlob(ASourceStream);
    SkipStreamBoolean(ASourceStream);
    SkipStreamBoolean(ASourceStream);
    return sectionID;
}

void TTreeQuestion::WriteKindPart(TStream& ADest, const TZELCodec& ARecordCodec) const {
    WriteStreamByte(FDragDropType, ADest);
    ARecordCodec.WriteString(SourceTitle, ADest);
    ARecordCodec.WriteString(TargetTitle, ADest);
    WriteRecordBlob(FQuestionTextStream, ADest, ARecordCodec);
    WriteStreamBoolean(OrderIsImportant, ADest);
    WriteStreamBoolean(FReorderOnly, ADest);
}

void TTreeQuestion::ReadKindPart(TStream& ASource, const TZELCodec& ARecordCodec) {
    FDragDropType = static_cast<TDragDropType>(ReadStreamByte(ASource));
    SourceTitle = ARecordCodec.ReadString(ASource);
    TargetTitle = ARecordCodec.ReadString(ASource);
    ReadRecordBlob(ASource, FQuestionTextStream, ARecordCodec);
    OrderIsImportant = ReadStreamBoolean(ASource);
    FReorderOnly = ReadStreamBoolean(ASource);
}

qint64 TTreeQuestion::KindPartSize(const TZELCodec& ARecordCodec) const {
    // 3 bytes are the drag-drop byte and two one-byte flags.
    return 3 + ARecordCodec.StringSize(SourceTitle) + ARecordCodec.StringSize(TargetTitle) +
           ARecordCodec.BlobSize(FQuestionTextStream);
}

void TTreeQuestion::SetDragDropType(TDragDropType AValue) {
    if (AValue == FDragDropType)
        return;
    FDragDropType = AValue;
    ResetCorrectAnswer();
}

void TTreeQuestion::SetReorderOnly(bool AValue) {
    if (AValue == FReorderOnly)
        return;
    FReorderOnly = AValue;
    ResetCorrectAnswer();
}

void TTreeQuestion::ResetCorrectAnswer() {
    // Question data not written yet counts as no nodes and no choices.
    QByteArray answer;
    switch (QuestionKindType()) {
    case qtCreateATree: {
        const TCreateATreeData data = TCreateATreeData::Of(*this);
        answer = TCreateATreeAnswer{TCreateATreePlacement::Empty(FDragDropType, data)}.Encode();
        break;
    }
    case qtBuildListAndReorder: {
        // The question data is read only for a reorder-only list; otherwise the correct order
        // starts from empty data.
        const TBuildListData data = FReorderOnly ? TBuildListData::Of(*this) : TBuildListData();
        answer = TBuildListAnswer{TBuildListAnswer::CorrectOrder(std::nullopt, FReorderOnly, data)}.Encode();
        break;
    }
    // Other kinds get an empty answer.
    default:
        break;
    }
    TMemoryStream result(answer);
    ReplaceContent(CorrectAnswerData(), result);
}

bool TTreeQuestion::AnwerIsEmpty() const {
    if (CorrectAnswerData().Size() == 0)
        return true;
    switch (QuestionKindType()) {
    case qtCreateATree:
    case qtBuildListAndReorder:
        // A first int32 of 0 means the answer places no nodes.
        return FirstInteger(CorrectAnswerData()) == 0;
    default:
        return false;
    }
}

void TTreeQuestion::Check() const {
    TTextStreamQuestion::Check();
    switch (QuestionKindType()) {
    case qtCreateATree:
        // Each answer is validated against the data of its own kind; the results are thrown away.
        TCreateATreeAnswer::Of(*this, TCreateATreeData::Of(*this));
        break;
    case qtBuildListAndReorder:
        TBuildListAnswer::Of(*this, TBuildListData::Of(*this));
        break;
    default:
        break;
    }
}

void TTreeQuestion::ConvertTreeData(TConvertDirection ADirection) {
    if (QuestionData().Size() == 0)
        return;
    const TConversion conversion = ConversionOf(ADirection);
    QByteArray converted;
    switch (QuestionKindType()) {
    case qtCreateATree:
        converted = TCreateATreeData::Decode(QuestionData().Bytes(), *conversion.From).Encode(*conversion.To);
        break;
    case qtBuildListAndReorder:
        converted = TBuildListData::Decode(QuestionData().Bytes(), *conversion.From).Encode(*conversion.To);
        break;
    // Other kinds are left unchanged.
    default:
        return;
    }
    TMemoryStream result(converted);
    ReplaceContent(QuestionData(), result);
}

void TTreeQuestion::Convert_ZEL2_to_ZEL4() {
    // Before the base, which records the new pair once all is converted.
    ConvertTreeData(TConvertDirection::ZEL2ToZEL4);
    TQuestion::Convert_ZEL2_to_ZEL4();
}

void TTreeQuestion::Convert_ZEL3_to_ZEL4() {
    // Before the base, which records the new pair once all is converted.
    ConvertTreeData(TConvertDirection::ZEL3ToZEL4);
    TQuestion::Convert_ZEL3_to_ZEL4();
}

void TTreeQuestion::ConvertToStandardVersion() {
    // Before the base, which records the new pair once all is converted.
    ConvertTreeData(TConvertDirection::ToStandard);
    TQuestion::ConvertToStandardVersion();
}

}  // namespace zel
