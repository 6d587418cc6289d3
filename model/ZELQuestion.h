#pragma once

// Question base as the containers see it: the type byte, section, points,
// the three data streams and the common record in the three generations.
// The question kinds build on it; until they exist every valid type byte
// makes a TQuestionStandIn, which holds its data opaquely.

#include <QString>

#include <functional>
#include <memory>

#include "model/TreeNodeHolder.h"
#include "model/ZELPrintOptions.h"
#include "platform/Streams.h"

namespace zel {

class TQuestion;

using TOnQuestionSectionChangedEvent = std::function<void(TQuestion* ASender, int APrevSectionID, int ANewSectionID)>;
using TOnBeforeQuestionDeletedEvent = std::function<void(TQuestion* ASender, int ASectionID)>;
using TQuestionClass = std::unique_ptr<TQuestion> (*)();

constexpr int QuestionImageIndex = 45;
constexpr int QuestionNoAnswerImageIndex = 52;
constexpr int QuestionIncompleteImageIndex = 53;

class TQuestion : public TTreeNodeHolder {
public:
    TQuestion();
    ~TQuestion() override;

    // Class of a type byte: the byte as it is (128 and above refused).
    static TQuestionClass GetQuestionClass(quint8 AType);

    int Order = 0;
    QString SectionTitle = QStringLiteral("[none]");
    int FormatVersion = 63;
    bool DontWriteQuestionSize = false;
    int ComplexityLevel = 5;
    int ExhibitCount = 0;
    int RealExamNumber = 0;
    int RealQuestionNumber = 0;
    TOnQuestionSectionChangedEvent OnQuestionSectionChangedLink;
    TOnBeforeQuestionDeletedEvent OnBeforeQuestionDeletedLink;

    TMemoryStream& QuestionData() { return FQuestionData; }
    TMemoryStream& CorrectAnswerData() { return FCorrectAnswerData; }
    TMemoryStream& ExhibitData() { return FExhibitData; }
    virtual TMemoryStream& StreamWithQuestionText() { return FQuestionData; }

    int SectionID() const { return FSectionID; }
    // Fires OnQuestionSectionChangedLink (old, new) before storing a
    // different id.
    void SetSectionID(int AID);
    virtual void AssignQuestionType(quint8 AType) { FQuestionType = AType; }
    virtual bool AnwerIsEmpty() const { return FCorrectAnswerData.Size() == 0; }
    virtual int TextBlockCount() const { return 2; }

    QString Caption() const override;
    quint8 ObjectTypeByte() const override { return FQuestionType; }
    int ImageIndex() const override;
    QString TypeAsString() const override;
    bool HasChild() const override { return false; }
    QString PromptForDelete() const override;
    QString TitleForDelete() const override;
    QString ClipboardFormat() const override;

    // Record readers: the stream is behind the prefix and the type byte.
    void ReadFromStream(TStream& ASource) override;
    void ReadFromStreamZEL30Format(TStream& ASource) override;
    void ReadFromStreamZEL40Format(TStream& ASource) override;
    // Writers: the whole record with prefix and type byte.
    void WriteToStream(TStream& ADest) override;
    void WriteToStreamZEL30Format(TStream& ADest) override;
    void WriteToStreamZEL40Format(int ARealIndex, TStream& ADest) override;
    // Skip the record behind the type byte; the result is its section id.
    static int PassDataReading(TStream& ASource);
    static int PassDataReadingZEL30Format(TStream& ASource);
    virtual qint64 GetStreamSize();
    virtual qint64 GetStreamSizeZEL30Format();
    virtual qint64 GetStreamSizeZEL40Format();

    // In-place conversion of older inner forms to the scrambled form.
    virtual void Convert_ZEL2_to_ZEL4();
    virtual void Convert_ZEL3_to_ZEL4();

    void SaveForClipboard(TStream& ADest) override;
    bool FindText(const QString& ATextToFind, TRVESearchOptions AOptions) override;
    void ReplaceStyle(TReplaceStyleStorage& AStorage) override;
    void ReplaceStyleZEL30Format(TReplaceStyleStorage& AStorage) override { ReplaceStyle(AStorage); }
    virtual void GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions, int AOrderNumber,
                                 bool AIsCorrect, TStream* AResponseStream, const QString& ASectionTitle);

protected:
    quint8 FQuestionType = 0;
    int FSectionID = -1;
    TMemoryStream FQuestionData;
    TMemoryStream FCorrectAnswerData;
    TMemoryStream FExhibitData;

private:
    enum class TBlockForm { ZEL2, ZEL30, ZEL40 };
    void ReadCommon(TStream& ASource, TBlockForm AForm);
    void WriteCommon(TStream& ADest, TBlockForm AForm);
    static int PassCommon(TStream& ASource, bool AScrambled);
    void ReadBlock(TStream& ASource, TMemoryStream& ADest, TBlockForm AForm);
    void ConvertTextBlocks(qint32 (*AConvert)(TStream&, TStream&));
    void ConvertExhibits(bool AFromPlain);
};

// Class of a type byte with bit 7 ignored, as the tree readers choose it.
TQuestionClass GetQuestionClassForType(quint8 AType);

// Holds any question kind's data as it was read, until the kinds are built.
class TQuestionStandIn final : public TQuestion {
public:
    static std::unique_ptr<TQuestion> Create() { return std::make_unique<TQuestionStandIn>(); }
};

}  // namespace zel
