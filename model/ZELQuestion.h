#pragma once

// Questions of an exam: the shared base and the five concrete kinds that
// cover the nine question types. A question keeps its content in memory
// streams whose inner layout belongs to its kind; it writes itself in the
// three generations of the exam format, skips itself for the scanner,
// converts older inner forms into the one the designer edits, and offers the
// block surgery the editors need.
//
// In-memory form. Blocks and strings inside the data streams are either
// scrambled (5-byte scrambled lengths) or plain (int32 lengths), chosen by
// FormatVersion: 31 to 34 scrambled in the pair recorded in ScramblePair; 40,
// 42 to 45, 50 to 54, 60 to 63 scrambled in the fixed pair; anything else
// plain. Every routine that reads the data back goes through DataCodec (or
// the Data* helpers below), which apply that rule, so reading a question
// never depends on the scramble mode some file left in force.

#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/TreeNodeHolder.h"
#include "model/ZELPrintOptions.h"
#include "model/ZELVersionStreams.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"

namespace zel {

class TQuestion;
struct TDropAndConnectData;
struct TDropAndConnectState;
struct TTreePictureNode;

// Type codes of the stored type byte (bit 7 is ignored wherever a class or a
// behaviour is chosen).
enum TQuestionTypeCode : quint8 {
    qtSingleChoice = 0,
    qtMultipleChoice = 1,
    qtSelectAndPlace = 2,
    qtPointAndShoot = 3,
    qtCreateATree = 4,
    qtBuildListAndReorder = 5,
    qtDropAndConnect = 7,
    qtFillInTheBlank = 8,
    qtHotArea = 9,
};

enum TDragDropType : quint8 { dtSingleInstance = 0, dtMultiplyInstance = 1 };

// Which envelope a record is written in or read from.
enum class TQuestionGeneration { ZEL2, ZEL30, ZEL40 };

// What the class of a question offers before an object exists: creation and
// the skip routines of the scanner.
struct TQuestionClassInfo {
    const char* Name;
    std::unique_ptr<TQuestion> (*Create)();
    // The skippers of a record behind its type byte; result: the stored
    // section id. The generation-2 one, the scrambled-length one, and the
    // one over items in ARecordCodec's form that both call.
    qint32 (*PassDataReading)(TStream& ASourceStream);
    qint32 (*PassDataReadingZEL30Format)(TStream& ASourceStream);
    qint32 (*PassData)(TStream& ASourceStream, const TZELCodec& ARecordCodec);
};

// A question class: call it to make a question of the class.
class TQuestionClass {
public:
    constexpr TQuestionClass(const TQuestionClassInfo* AInfo = nullptr) : FInfo(AInfo) {}
    std::unique_ptr<TQuestion> operator()() const { return FInfo->Create(); }
    const TQuestionClassInfo* operator->() const { return FInfo; }
    const TQuestionClassInfo* Info() const { return FInfo; }
    explicit operator bool() const { return FInfo != nullptr; }
    friend bool operator==(TQuestionClass A, TQuestionClass B) { return A.FInfo == B.FInfo; }
    friend bool operator==(TQuestionClass A, std::nullptr_t) { return A.FInfo == nullptr; }

private:
    const TQuestionClassInfo* FInfo;
};

// The class for a type byte, bit 7 ignored. 6 and 10 to 127 raise
// EZELUnknownQuestionType.
TQuestionClass GetQuestionClassForType(quint8 AType);
// The class for the byte, created and typed with the byte unchanged.
std::unique_ptr<TQuestion> CreateQuestionOfType(quint8 AType);

// Localization key of a type's display name; empty for unknown types.
QString QuestionTypeNameKey(quint8 AType);

// An event handler shared by counting: every question of a container takes
// its container's handlers, so a question carries one pointer per event
// instead of a whole std::function, and copying one allocates nothing.
template <typename TSignature>
class TSharedEvent {
public:
    using TFunction = std::function<TSignature>;

    TSharedEvent() = default;
    TSharedEvent(std::nullptr_t) {}
    template <typename T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, TSharedEvent> && std::is_constructible_v<TFunction, T>)
    TSharedEvent(T&& AHandler) {
        TFunction handler(std::forward<T>(AHandler));
        if (handler)
            FBlock = new TBlock{{1}, std::move(handler)};
    }
    TSharedEvent(const TSharedEvent& AOther) noexcept : FBlock(AOther.FBlock) {
        if (FBlock)
            FBlock->Refs.fetch_add(1, std::memory_order_relaxed);
    }
    TSharedEvent(TSharedEvent&& AOther) noexcept : FBlock(std::exchange(AOther.FBlock, nullptr)) {}
    TSharedEvent& operator=(TSharedEvent AOther) noexcept {
        std::swap(FBlock, AOther.FBlock);
        return *this;
    }
    ~TSharedEvent() {
        if (FBlock && FBlock->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete FBlock;
    }

    explicit operator bool() const { return FBlock != nullptr; }
    friend bool operator==(const TSharedEvent& AEvent, std::nullptr_t) { return AEvent.FBlock == nullptr; }
    template <typename... TArgs>
    void operator()(TArgs&&... AArgs) const {
        FBlock->Function(std::forward<TArgs>(AArgs)...);
    }

private:
    struct TBlock {
        std::atomic<long> Refs;
        const TFunction Function;
    };
    TBlock* FBlock = nullptr;
};

using TOnQuestionSectionChangedEvent = TSharedEvent<void(TQuestion* ASender, int APrevSectionID, int ANewSectionID)>;
using TOnBeforeQuestionDeletedEvent = TSharedEvent<void(TQuestion* ASender, int ASectionID)>;

// While one is alive, the questions read on its thread put their small
// blobs into shared buffers of kBufferSize bytes: a file of thousands of
// small questions then makes one allocation per buffer instead of one per
// question, and its bytes lie together. A buffer lives as long as a part of
// it does; a part that is changed copies itself out first, as from a
// buffer of one record. A load keeps one alive while it reads the exams.
// Once kLargeAfter bytes have gone into buffers, the load is a large one:
// the next buffers hand out whole huge pages, asked for as such where the
// system offers them. A cold load pays for every page it touches first, and
// a huge page is touched once where 512 small ones are touched 512 times. A
// small file never gets one (a huge page is taken whole).
class TQuestionBlobArena {
public:
    static constexpr qint64 kBufferSize = 64 * 1024;
    static constexpr qint64 kLargeAfter = 1024 * 1024;
    static constexpr qint64 kHugePage = 2 * 1024 * 1024;
    // Holds two whole huge pages wherever it lands; only they are handed
    // out, so the allocation's headers at its ends never touch them (a huge
    // page backs only a range nothing has touched yet).
    static constexpr qint64 kLargeBufferSize = 3 * kHugePage + 4096;

    TQuestionBlobArena();
    ~TQuestionBlobArena();
    TQuestionBlobArena(const TQuestionBlobArena&) = delete;
    TQuestionBlobArena& operator=(const TQuestionBlobArena&) = delete;

    // The innermost arena of this thread; nullptr when none is alive.
    static TQuestionBlobArena* Current();
    // Room for ACount bytes: ABuffer shares the buffer that holds it, from
    // AAt on. Nothing has been handed out of it yet.
    void Reserve(qint64 ACount, QByteArray& ABuffer, qint64& AAt);
    // The room reserved in ABuffer up to AEnd is taken only up to AUsed:
    // the rest goes back when nothing was reserved behind it.
    void GiveBack(const QByteArray& ABuffer, qint64 AEnd, qint64 AUsed);

private:
    TQuestionBlobArena* FPrevious;
    QByteArray FBuffer;
    qint64 FUsed = 0;
    qint64 FEnd = 0;       // end of the room FBuffer hands out
    qint64 FBuffered = 0;  // bytes handed out of the buffers made so far
};

// The section title a question carries for printing: "[none]" unless one
// is put in. Nearly every question keeps the default, which costs a pointer
// here instead of a whole string.
class TQuestionSectionTitle {
public:
    TQuestionSectionTitle() = default;
    TQuestionSectionTitle(const TQuestionSectionTitle&) = delete;
    TQuestionSectionTitle& operator=(const TQuestionSectionTitle&) = delete;
    TQuestionSectionTitle& operator=(const QString& AText) {
        if (AText == Default())
            FText.reset();
        else
            FText = std::make_unique<QString>(AText);
        return *this;
    }
    const QString& Text() const { return FText ? *FText : Default(); }
    operator const QString&() const { return Text(); }
    friend bool operator==(const TQuestionSectionTitle& ATitle, const QString& AText) { return ATitle.Text() == AText; }

private:
    static const QString& Default();
    std::unique_ptr<QString> FText;
};

class TQuestion : public TTreeNodeHolder {
public:
    TQuestion();
    // Tells OnBeforeQuestionDeletedLink first, so the section list can count
    // the question out.
    ~TQuestion() override;

    // Same mapping as GetQuestionClassForType: the designer, the player and
    // pasting must agree on which bytes open.
    static TQuestionClass GetQuestionClass(quint8 AType);
    virtual TQuestionClass QuestionClass() const = 0;

    // ---- fields ----

    // The small fields lie together, ahead of the larger ones, so that no
    // padding comes between them: a load makes thousands of questions.

    // Order number in the container as stored by newer files.
    int Order = 0;
    // The version whose reading rules apply to the data now held.
    int FormatVersion = 63;
    // The scramble pair of the data of versions 31 to 34 (and of scrambled
    // data under any other version outside generation 4): recorded as the
    // read mode in force when a record is read, and as the write mode when
    // the data are converted. -1 until then: the modes stand in (the read
    // mode to read, the write mode to write).
    int ScramblePair = -1;
    // The points the question is worth.
    int ComplexityLevel = 5;
    int ExhibitCount = 0;
    // Kept for the player's exam window; the question never reads them.
    int RealExamNumber = 0;
    int RealQuestionNumber = 0;
    // Writers leave out the size prefix (and the ZEL40 header item).
    bool DontWriteQuestionSize = false;

protected:
    quint8 FQuestionType = 0;
    int FSectionID = -1;

public:
    // Title of the section, put here by the container before printing.
    TQuestionSectionTitle SectionTitle;
    TOnQuestionSectionChangedEvent OnQuestionSectionChangedLink;
    TOnBeforeQuestionDeletedEvent OnBeforeQuestionDeletedLink;

    int SectionID() const { return FSectionID; }
    // Fires OnQuestionSectionChangedLink first when the id changes.
    void SetSectionID(int AValue);
    // The data streams are made when first asked for (see FData).
    TMemoryStream& QuestionData() { return DataStreams().Question; }
    TMemoryStream& CorrectAnswerData() { return DataStreams().CorrectAnswer; }
    TMemoryStream& ExhibitData() { return DataStreams().Exhibit; }
    const TMemoryStream& QuestionData() const { return DataStreams().Question; }
    const TMemoryStream& CorrectAnswerData() const { return DataStreams().CorrectAnswer; }
    const TMemoryStream& ExhibitData() const { return DataStreams().Exhibit; }

    // The stored type byte, bit 7 included.
    quint8 ObjectTypeByte() const override { return FQuestionType; }
    // The type without bit 7.
    quint8 QuestionKindType() const { return FQuestionType & 0x7F; }
    virtual void AssignQuestionType(quint8 AType) { FQuestionType = AType; }

    // The stream that holds the rich-text blocks.
    virtual TMemoryStream& StreamWithQuestionText() { return QuestionData(); }
    const TMemoryStream& StreamWithQuestionText() const { return const_cast<TQuestion*>(this)->StreamWithQuestionText(); }
    virtual int TextBlockCount() const { return 2; }
    virtual bool AnwerIsEmpty() const = 0;

    // ---- tree presentation ----

    QString Caption() const override;
    QString TypeAsString() const override;
    // 45; 52 while the answer is empty; 53 for an unfinished choice question.
    int ImageIndex() const override;
    bool HasChild() const override { return false; }
    QString PromptForDelete() const override;
    QString TitleForDelete() const override;
    QString ClipboardFormat() const override;

    // ---- records ----

    // Whole record: size prefix (unless DontWriteQuestionSize), type byte,
    // common part, kind part.
    void WriteToStream(TStream& ADestStream) override;
    void WriteToStreamZEL30Format(TStream& ADestStream) override;
    void WriteToStreamZEL40Format(int ARealIndex, TStream& ADestStream) override;
    // The stream stands behind the type byte; FormatVersion is set already.
    void ReadFromStream(TStream& ASourceStream) override;
    void ReadFromStreamZEL30Format(TStream& ASourceStream) override;
    void ReadFromStreamZEL40Format(TStream& ASourceStream) override;
    // The one of the three that FormatVersion's generation was written in.
    void ReadFromStreamOfVersion(TStream& ASourceStream);
    // The same with the codec of the file the record stands in (the codec
    // of FormatVersion's generation, carrying the file's pair and key).
    void ReadFromStreamWithCodec(TStream& ASourceStream, const TZELCodec& AFileCodec);

    // Bytes from the type byte to the end of the record.
    qint64 GetStreamSize() const { return RecordSize(ZEL2Codec()); }
    qint64 GetStreamSizeZEL30Format() const { return RecordSize(ZEL30Codec()); }
    qint64 GetStreamSizeZEL40Format() const { return RecordSize(ZEL40Codec(CurrentFileVersion)); }

    // The skip routines of the scanner belong to the classes: call them
    // through QuestionClass() or GetQuestionClassForType().

    // ---- text blocks ----

    // Appends the content of the question text / explanation block.
    virtual void WriteQuestionText(TStream& ADestStream) const;
    virtual void WriteExplanationText(TStream& ADestStream) const;
    virtual void InsertQuestionTextAndExplanation(TStream& AQuestionText, TStream& AExplanationStream);

    // Whether one of the text blocks contains the text.
    bool FindTextInBlocks(const QString& ATextToFind, TRVESearchOptions ASearchOptions) const;
    bool FindText(const QString& ATextToFind, TRVESearchOptions ASearchOptions) override {
        return FindTextInBlocks(ATextToFind, ASearchOptions);
    }
    // Rewrites every text block through AReplace; blocks behind the counted
    // ones are dropped.
    void ReplaceTextBlocks(const std::function<void(TMemoryStream&)>& AReplace);
    // Remaps the styles of every text block.
    void ReplaceStyle(TReplaceStyleStorage& AStorage) override;
    void ReplaceStyleZEL30Format(TReplaceStyleStorage& AStorage) override { ReplaceStyle(AStorage); }

    // The ZEL2 record, then the title of the question's section.
    void SaveForClipboard(TStream& ADestStream) override;

    // ---- printing ----

    // Appends the parts that APrintOptions select to the caller's document,
    // always in the same order: question text, case study, exhibits,
    // choices, correct answer, the candidate's response, section,
    // explanation. Then every picture of the document wider than 600 pixels
    // is shown at 600 (the picture itself is kept). AResponseStream is the
    // candidate's answer state as the view of the kind saves it (nullptr:
    // none); a damaged one prints as no response. Each part finds its own
    // block, so a part prints the same whatever else is selected. Raises
    // the stream's read error on a damaged text block.
    virtual void GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions, int AOrderNumber,
                                 bool AIsCorrect, TStream* AResponseStream, const QString& ASectionTitle);

    // The parts. Headings are text style 1, body text style 0; every text
    // item carries the tag "0". AOrderNumber above 0 heads the text with
    // "QUESTION n", 0 with the explanation heading.
    virtual void PrintQuestionText(TRichDocument& ARichView, int AOrderNumber);
    virtual void PrintCaseStudy(TRichDocument& /*ARichView*/) {}
    virtual void PrintQuestionChoices(TRichDocument& /*ARichView*/, TStream* /*AResponseStream*/) {}
    virtual void PrintCorrectAnswer(TRichDocument& ARichView, TStream* AResponseStream);
    virtual void PrintCandidateResponse(TRichDocument& ARichView, bool AIsCorrect, TStream* AResponseStream);
    virtual void PrintExplanation(TRichDocument& ARichView);
    // Each exhibit under its heading: "Exhibit:" for a single one of a
    // question, "name (exhibit):" otherwise. GIF, JPEG and PNG pictures.
    void PrintExhibits(TRichDocument& ARichView, bool AIsCaseStudy);
    // Pictures of the document from AFirstItem on wider than APrintWidth
    // keep their aspect and are shown APrintWidth wide (or high, when
    // taller than wide).
    static void FitPrintPictures(TRichDocument& ARichView, int APrintWidth = 600, int AFirstItem = 0);

    // Walks the kind's data; damaged data raises EReadError or
    // EZELIncorrectFileFormat.
    virtual void Check() const;

    // ---- format conversion (the caller sets FormatVersion afterwards) ----

    virtual void Convert_ZEL2_to_ZEL4();
    virtual void Convert_ZEL3_to_ZEL4();
    virtual void ConvertToStandardVersion();

    // ---- in-memory data, read by this object's form ----

    bool IsScrambledForm() const { return IsScrambledGroupVersion(FormatVersion); }
    bool IsFixedPairForm() const { return IsGeneration4Version(FormatVersion); }
    // The form of the data streams' blocks and strings: plain, or scrambled
    // in the data's pair.
    const TZELCodec& DataCodec() const;
    // Appends the block's content to ADest and puts ADest at 0; result: the
    // stored length.
    qint32 ReadDataBlock(TStream& ASource, TMemoryStream& ADest) const;
    qint32 SkipDataBlock(TStream& ASource) const;
    void WriteDataBlock(TStream& ASource, TStream& ADest) const;
    QString ReadDataString(TStream& ASource) const;
    void SkipDataString(TStream& ASource) const;
    void WriteDataString(const QString& AText, TStream& ADest) const;
    // Smallest number of bytes a block or string takes in this form.
    int DataItemMinSize() const { return static_cast<int>(DataCodec().MinItemSize()); }
    // Reads an int32 count of items of at least AMinItemSize bytes each;
    // a negative count, or one the rest of ASource cannot hold, raises
    // EZELIncorrectFileFormat. Every walk over counted data starts here.
    static qint32 ReadDataCount(TStream& ASource, qint64 AMinItemSize);

    enum class TConvertDirection { ZEL2ToZEL4, ZEL3ToZEL4, ToStandard };
    // An exhibit list (name, kind byte, picture block per exhibit) from one
    // in-memory form into another; nothing for an empty list. Testlets keep
    // one too.
    static void ConvertExhibitList(const TZELCodec& AFrom, const TZELCodec& ATo, TMemoryStream& AData, int ACount);

protected:

    virtual void ConvertQuestionData_ZEL2_to_ZEL4() { ConvertTextBlocks(TConvertDirection::ZEL2ToZEL4); }
    virtual void ConvertAnswerData_ZEL2_to_ZEL4() {}
    virtual void ConvertQuestionData_ZEL3_to_ZEL4() { ConvertTextBlocks(TConvertDirection::ZEL3ToZEL4); }
    virtual void ConvertAnswerData_ZEL3_to_ZEL4() {}
    virtual void ConvertQuestionDataToStandardVersion() { ConvertTextBlocks(TConvertDirection::ToStandard); }
    virtual void ConvertAnswerDataToStandardVersion() {}
    void ConvertExhibits_ZEL2_to_ZEL4() { ConvertExhibits(TConvertDirection::ZEL2ToZEL4); }
    void ConvertExhibits_ZEL3_to_ZEL4() { ConvertExhibits(TConvertDirection::ZEL3ToZEL4); }
    void ConvertExhibitsToStandardVersion() { ConvertExhibits(TConvertDirection::ToStandard); }
    // The forms a conversion reads and writes.
    struct TConversion {
        const TZELCodec* From;
        const TZELCodec* To;
    };
    TConversion ConversionOf(TConvertDirection ADirection) const;
    // Question text and explanation of StreamWithQuestionText.
    void ConvertTextBlocks(TConvertDirection ADirection);
    void ConvertExhibits(TConvertDirection ADirection);
    static void ConvertBlock(const TConversion& AConversion, TStream& ASource, TStream& ADest);
    static void ConvertString(const TConversion& AConversion, TStream& ASource, TStream& ADest);

    // Kind part of the record, its items in ARecordCodec's form.
    virtual void WriteKindPart(TStream& ADest, const TZELCodec& ARecordCodec) const = 0;
    virtual void ReadKindPart(TStream& ASource, const TZELCodec& ARecordCodec) = 0;
    virtual qint64 KindPartSize(const TZELCodec& ARecordCodec) const = 0;

    // Items of a record. The source's position is kept; the reader replaces
    // ADest's content.
    static void WriteRecordBlob(const TMemoryStream& ASource, TStream& ADest, const TZELCodec& ARecordCodec);
    static void ReadRecordBlob(TStream& ASource, TMemoryStream& ADest, const TZELCodec& ARecordCodec);
    static qint32 PassCommonPart(TStream& ASource, const TZELCodec& ARecordCodec);

    // A count of the record that announces items of a data stream: refused
    // when a non-empty stream cannot hold that many.
    static void CheckRecordCount(qint64 ACount, qint64 ADataSize, qint64 AMinItemSize);
    static void CheckRecordCount(qint64 ACount, const TStream& AData, qint64 AMinItemSize) {
        CheckRecordCount(ACount, AData.Size(), AMinItemSize);
    }

    // Replaces AStream's content by AContent's, position 0.
    static void ReplaceContent(TMemoryStream& AStream, TMemoryStream& AContent);

    enum TDataStream { dsQuestion, dsCorrectAnswer, dsExhibit };
    // Bytes one data stream holds, without making the streams.
    qint64 DataSize(TDataStream AStream) const;

private:
    struct TDataStreams {
        TMemoryStream Question;
        TMemoryStream CorrectAnswer;
        TMemoryStream Exhibit;
    };
    using TBlobBuffer = QTypedArrayData<char>;
    TDataStreams* MadeStreams() const {
        return FData & 1 ? reinterpret_cast<TDataStreams*>(FData & ~quintptr(1)) : nullptr;
    }
    TBlobBuffer* LoadedBuffer() const { return FData & 1 ? nullptr : reinterpret_cast<TBlobBuffer*>(FData); }
    TDataStreams& DataStreams() const {
        if (!(FData & 1))
            MakeDataStreams();
        return *MadeStreams();
    }
    void MakeDataStreams() const;
    // Frees the streams or lets go of the loaded blobs' buffer.
    void DropData() const;
    // The part of the loaded blobs' buffer AFrom bytes into them, sharing it.
    QByteArray::DataPointer LoadedPart(qint64 AFrom, qint64 ALength) const;

    // A load makes thousands of questions that are never opened: until its
    // streams are first asked for, a loaded question keeps its blobs as one
    // part of the load's shared buffer (question data, correct answer data
    // and exhibit data, one after the other), and the streams then take
    // their parts of it. Three streams would cost 120 bytes per question.
    // FData holds either the streams once made (lowest bit set) or the
    // buffer (one reference to it; the blobs stand FBlobOffset bytes behind
    // its header, FBlobSizes long). A pointer and four sizes instead of the
    // streams' owner, a byte array and two sizes: 16 bytes less per question.
    mutable quintptr FData = 0;
    mutable quint32 FBlobOffset = 0;
    mutable quint32 FBlobSizes[3] = {0, 0, 0};

    // The scrambled form the data are in, whatever FormatVersion says.
    const TZELCodec& ScrambledDataCodec() const;
    void WriteRecord(TStream& ADest, const TZELCodec& ARecordCodec) const;
    void ReadRecord(TStream& ASource, const TZELCodec& ARecordCodec);
    qint64 RecordSize(const TZELCodec& ARecordCodec) const;
};

// Types 0 and 1.
class TMultipleChoiceQuestion : public TQuestion {
public:
    TMultipleChoiceQuestion();
    static const TQuestionClassInfo StaticClass;
    TQuestionClass QuestionClass() const override { return &StaticClass; }
    static std::unique_ptr<TQuestion> Create() { return std::make_unique<TMultipleChoiceQuestion>(); }
    static qint32 PassDataReading(TStream& ASourceStream) { return PassData(ASourceStream, ZEL2Codec()); }
    static qint32 PassDataReadingZEL30Format(TStream& ASourceStream) {
        return PassData(ASourceStream, ModeScrambledCodec());
    }
    // Both skippers: over the items in ARecordCodec's form.
    static qint32 PassData(TStream& ASourceStream, const TZELCodec& ARecordCodec);

    int ChoiceCount = 4;
    // The player may show the choices shuffled.
    bool AllowReorderChoice = true;
    // The player stops at as many checked choices as there are correct ones.
    bool LimitRightChoiceCount = false;
    bool HasCaseStudy = false;
    QString CaseStudyTitle;

    // The letters of the correct choices ('A' the first choice).
    QString CorrectAnswerString() const;
    void SetCorrectAnswerString(const QString& AText);

    int TextBlockCount() const override;
    bool AnwerIsEmpty() const override { return DataSize(dsCorrectAnswer) == 0; }
    QString TypeAsString() const override;
    int ImageIndex() const override;

    // Rebuilds the text blocks for a new number of choices and drops answer
    // letters beyond it.
    void ChangeChoiceCount(int AChoiceCount);
    // Between single and multiple answer; keeps only the first letter.
    void ChangeQuestionType(quint8 AType);
    // Both take the block layout as it is; HasCaseStudy is the caller's.
    void InsertCaseStudy();
    void DeleteCaseStudy();

    void WriteExplanationText(TStream& ADestStream) const override;
    void InsertQuestionTextAndExplanation(TStream& AQuestionText, TStream& AExplanationStream) override;
    void Check() const override;

    void PrintCaseStudy(TRichDocument& ARichView) override;
    void PrintQuestionChoices(TRichDocument& ARichView, TStream* AResponseStream) override;
    void PrintCorrectAnswer(TRichDocument& ARichView, TStream* AResponseStream) override;
    void PrintCandidateResponse(TRichDocument& ARichView, bool AIsCorrect, TStream* AResponseStream) override;
    // The 1-based choice shown at each display position, read from the
    // front of a response; empty for no response or one whose order is not
    // a permutation of the choices.
    std::vector<int> ResponseOrder(TStream* AResponseStream) const;

protected:
    void ConvertQuestionData_ZEL2_to_ZEL4() override { ConvertChoiceBlocks(TConvertDirection::ZEL2ToZEL4); }
    void ConvertQuestionData_ZEL3_to_ZEL4() override { ConvertChoiceBlocks(TConvertDirection::ZEL3ToZEL4); }
    void ConvertQuestionDataToStandardVersion() override { ConvertChoiceBlocks(TConvertDirection::ToStandard); }
    void ConvertChoiceBlocks(TConvertDirection ADirection);

    void WriteKindPart(TStream& ADest, const TZELCodec& ARecordCodec) const override;
    void ReadKindPart(TStream& ASource, const TZELCodec& ARecordCodec) override;
    qint64 KindPartSize(const TZELCodec& ARecordCodec) const override;

private:
    // Copies the block at ASource's position into ADest in this form.
    void CopyBlock(TStream& ASource, TStream& ADest) const;
    // Blocks in front of the choices: question text and the case study.
    int LeadingBlockCount() const { return HasCaseStudy ? 2 : 1; }
    // Blocks up to the explanation; a stored count can be anything.
    qint64 BlocksBeforeExplanation() const { return LeadingBlockCount() + std::max<qint64>(ChoiceCount, 0); }
};

// Type 8.
class TFillInTheBlankQuestion : public TQuestion {
public:
    TFillInTheBlankQuestion();
    static const TQuestionClassInfo StaticClass;
    TQuestionClass QuestionClass() const override { return &StaticClass; }
    static std::unique_ptr<TQuestion> Create() { return std::make_unique<TFillInTheBlankQuestion>(); }
    static qint32 PassDataReading(TStream& ASourceStream) { return PassData(ASourceStream, ZEL2Codec()); }
    static qint32 PassDataReadingZEL30Format(TStream& ASourceStream) {
        return PassData(ASourceStream, ModeScrambledCodec());
    }
    // Both skippers: over the items in ARecordCodec's form.
    static qint32 PassData(TStream& ASourceStream, const TZELCodec& ARecordCodec);

    int CorrectAnswerCount = 1;
    // How the view compares responses.
    bool CaseSensitive = false;
    bool IgnoreMultipleSpaces = true;
    bool TrimUserResponse = true;

    // Keeps the first answers, appends empty ones, stores the count.
    void SetRightAnswerCount(int ACorrectAnswerCount);
    // The accepted answers, in order.
    QStringList CorrectAnswers() const;
    // The answers joined by " -or- " (localized).
    QString GetCorrectAnswerText() const;
    bool AnwerIsEmpty() const override;
    bool FindTextInAnswers(const QString& ATextToFind, TRVESearchOptions ASearchOptions) const;
    // The text blocks first, then the accepted answers.
    bool FindText(const QString& ATextToFind, TRVESearchOptions ASearchOptions) override {
        return FindTextInBlocks(ATextToFind, ASearchOptions) || FindTextInAnswers(ATextToFind, ASearchOptions);
    }

    void Check() const override;

    void PrintCorrectAnswer(TRichDocument& ARichView, TStream* AResponseStream) override;
    void PrintCandidateResponse(TRichDocument& ARichView, bool AIsCorrect, TStream* AResponseStream) override;

protected:
    void ConvertAnswerData_ZEL2_to_ZEL4() override { ConvertAnswers(TConvertDirection::ZEL2ToZEL4); }
    void ConvertAnswerData_ZEL3_to_ZEL4() override { ConvertAnswers(TConvertDirection::ZEL3ToZEL4); }
    void ConvertAnswerDataToStandardVersion() override { ConvertAnswers(TConvertDirection::ToStandard); }
    void ConvertAnswers(TConvertDirection ADirection);

    void WriteKindPart(TStream& ADest, const TZELCodec& ARecordCodec) const override;
    void ReadKindPart(TStream& ASource, const TZELCodec& ARecordCodec) override;
    qint64 KindPartSize(const TZELCodec& ARecordCodec) const override;
};

// Base of the kinds that keep their text blocks in a stream of their own.
class TTextStreamQuestion : public TQuestion {
public:
    TMemoryStream& QuestionTextStream() { return FQuestionTextStream; }
    const TMemoryStream& QuestionTextStream() const { return FQuestionTextStream; }
    TMemoryStream& StreamWithQuestionText() override { return FQuestionTextStream; }
    using TQuestion::StreamWithQuestionText;

    void Check() const override;

    // These kinds print pictures of their answer areas: the question's type
    // name over the question picture, the correct answer's picture, and the
    // response picture under a heading that carries the mark.
    void PrintQuestionChoices(TRichDocument& ARichView, TStream* AResponseStream) override;
    void PrintCorrectAnswer(TRichDocument& ARichView, TStream* AResponseStream) override;
    void PrintCandidateResponse(TRichDocument& ARichView, bool AIsCorrect, TStream* AResponseStream) override;

    virtual QImage CreateQuestionPicture() const = 0;
    virtual QImage CreateCorrectAnswerPicture() const = 0;
    // AResponse is nullptr or the candidate's state.
    virtual QImage CreateResponsePicture(TStream* AResponse) const = 0;
    // The same pictures as the print holds them: by default the drawn
    // pixels (never encoded); an empty picture for none.
    virtual TRichPicture QuestionPictureToPrint() const;
    virtual TRichPicture CorrectAnswerPictureToPrint() const;
    virtual TRichPicture ResponsePictureToPrint(TStream* AResponse) const;

protected:
    TMemoryStream FQuestionTextStream;
};

// Types 2 (select and place), 3 (point and shoot) and 9 (hot area).
class TImageQuestion : public TTextStreamQuestion {
public:
    TImageQuestion();
    static const TQuestionClassInfo StaticClass;
    TQuestionClass QuestionClass() const override { return &StaticClass; }
    static std::unique_ptr<TQuestion> Create() { return std::make_unique<TImageQuestion>(); }
    static qint32 PassDataReading(TStream& ASourceStream) { return PassData(ASourceStream, ZEL2Codec()); }
    static qint32 PassDataReadingZEL30Format(TStream& ASourceStream) {
        return PassData(ASourceStream, ModeScrambledCodec());
    }
    // Both skippers: over the items in ARecordCodec's form.
    static qint32 PassData(TStream& ASourceStream, const TZELCodec& ARecordCodec);

    // 1 GIF, 2 JPEG, 3 PNG; anything else: no picture.
    quint8 ImageType = 0;
    TDragDropType DragDropType() const { return FDragDropType; }
    // A select-and-place question gets its default answer when the type changes.
    void SetDragDropType(TDragDropType AValue);
    TMemoryStream& BackgroundImage() { return FBackgroundImageStream; }
    const TMemoryStream& BackgroundImage() const { return FBackgroundImageStream; }

    bool AnwerIsEmpty() const override;
    void Check() const override;

    // Through the installed painter (AnswerPicturePainter.h).
    // AStream nullptr: the question as first seen; AIsCorrectAnswer: AStream
    // holds the correct answer (hot areas tint green, not black).
    QImage CreateImagePicture(TStream* AStream, bool AIsCorrectAnswer = false) const;
    QImage CreateQuestionPicture() const override { return CreateImagePicture(nullptr); }
    QImage CreateCorrectAnswerPicture() const override;
    QImage CreateResponsePicture(TStream* AResponse) const override { return CreateImagePicture(AResponse); }
    // Printed from the background's own bytes, the answer drawn over them
    // only while a page is drawn.
    TRichPicture ImagePictureToPrint(TStream* AStream, bool AIsCorrectAnswer = false) const;
    TRichPicture QuestionPictureToPrint() const override { return ImagePictureToPrint(nullptr); }
    TRichPicture CorrectAnswerPictureToPrint() const override;
    TRichPicture ResponsePictureToPrint(TStream* AResponse) const override { return ImagePictureToPrint(AResponse); }

protected:
    void WriteKindPart(TStream& ADest, const TZELCodec& ARecordCodec) const override;
    void ReadKindPart(TStream& ASource, const TZELCodec& ARecordCodec) override;
    qint64 KindPartSize(const TZELCodec& ARecordCodec) const override;

private:
    void WriteDefaultSelectAndPlaceAnswer();

    TDragDropType FDragDropType = dtSingleInstance;
    TMemoryStream FBackgroundImageStream;
};

// Type 7.
class TDropAndConnectQuestion : public TTextStreamQuestion {
public:
    TDropAndConnectQuestion();
    static const TQuestionClassInfo StaticClass;
    TQuestionClass QuestionClass() const override { return &StaticClass; }
    static std::unique_ptr<TQuestion> Create() { return std::make_unique<TDropAndConnectQuestion>(); }
    static qint32 PassDataReading(TStream& ASourceStream) { return PassData(ASourceStream, ZEL2Codec()); }
    static qint32 PassDataReadingZEL30Format(TStream& ASourceStream) {
        return PassData(ASourceStream, ModeScrambledCodec());
    }
    // Both skippers: over the items in ARecordCodec's form.
    static qint32 PassData(TStream& ASourceStream, const TZELCodec& ARecordCodec);

    QString ConnectorWindowCaption;
    // Size of every box in pixels.
    int BoxWidth = 90;
    int BoxHeight = 70;

    TMemoryStream& AnswerStateDataStream() { return FAnswerStateDataStream; }
    const TMemoryStream& AnswerStateDataStream() const { return FAnswerStateDataStream; }

    bool AnwerIsEmpty() const override;
    void Check() const override;

    // Through the installed painter (AnswerPicturePainter.h).
    QImage CreateBoxesPicture() const;
    // AData's boxes with ADrawing's positions and relationships; nullptr:
    // on their grid, unconnected. Null without question data.
    QImage CreateRelationshipPicture(const TDropAndConnectData& AData, const TDropAndConnectState* ADrawing) const;
    QImage CreateQuestionPicture() const override { return CreateBoxesPicture(); }
    QImage CreateCorrectAnswerPicture() const override;
    // A damaged response leaves the picture out.
    QImage CreateResponsePicture(TStream* AResponse) const override;

    void Convert_ZEL2_to_ZEL4() override;
    void Convert_ZEL3_to_ZEL4() override;
    void ConvertToStandardVersion() override;

protected:
    void ConvertConnectorData(TConvertDirection ADirection);
    void WriteKindPart(TStream& ADest, const TZELCodec& ARecordCodec) const override;
    void ReadKindPart(TStream& ASource, const TZELCodec& ARecordCodec) override;
    qint64 KindPartSize(const TZELCodec& ARecordCodec) const override;

private:
    TMemoryStream FAnswerStateDataStream;
};

// Types 4 (create a tree) and 5 (build list and reorder).
class TTreeQuestion : public TTextStreamQuestion {
public:
    TTreeQuestion();
    static const TQuestionClassInfo StaticClass;
    TQuestionClass QuestionClass() const override { return &StaticClass; }
    static std::unique_ptr<TQuestion> Create() { return std::make_unique<TTreeQuestion>(); }
    static qint32 PassDataReading(TStream& ASourceStream) { return PassData(ASourceStream, ZEL2Codec()); }
    static qint32 PassDataReadingZEL30Format(TStream& ASourceStream) {
        return PassData(ASourceStream, ModeScrambledCodec());
    }
    // Both skippers: over the items in ARecordCodec's form.
    static qint32 PassData(TStream& ASourceStream, const TZELCodec& ARecordCodec);

    // Also sets the target title of the type.
    void AssignQuestionType(quint8 AType) override;

    QString SourceTitle;
    QString TargetTitle;
    // Build list: the order of the built list counts, not only its members.
    bool OrderIsImportant = true;

    TDragDropType DragDropType() const { return FDragDropType; }
    void SetDragDropType(TDragDropType AValue);
    bool ReorderOnly() const { return FReorderOnly; }
    void SetReorderOnly(bool AValue);

    // The empty correct answer of the current settings.
    void ResetCorrectAnswer();
    bool AnwerIsEmpty() const override;
    void Check() const override;

    // Through the installed painter (AnswerPicturePainter.h).
    QImage CreateTreeChoicesPicture() const;
    QImage CreateTreeAnswerPicture(const std::vector<TTreePictureNode>& ANodes) const;
    QImage CreateQuestionPicture() const override { return CreateTreeChoicesPicture(); }
    QImage CreateCorrectAnswerPicture() const override;
    // The filled tree for a given response, for create a tree and for a
    // reorder-only list; a build list without a response shows its choices.
    QImage CreateResponsePicture(TStream* AResponse) const override;

    void Convert_ZEL2_to_ZEL4() override;
    void Convert_ZEL3_to_ZEL4() override;
    void ConvertToStandardVersion() override;

protected:
    void ConvertTreeData(TConvertDirection ADirection);
    void WriteKindPart(TStream& ADest, const TZELCodec& ARecordCodec) const override;
    void ReadKindPart(TStream& ASource, const TZELCodec& ARecordCodec) override;
    qint64 KindPartSize(const TZELCodec& ARecordCodec) const override;

private:
    TDragDropType FDragDropType = dtSingleInstance;
    bool FReorderOnly = false;
};

}  // namespace zel
