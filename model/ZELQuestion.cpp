#include "model/ZELQuestion.h"

#include "model/ExamEncryption.h"
#include "model/ReplaceStyleStorage.h"
#include "model/RichTextRoutines.h"
#include "model/ZELClipboardFormats.h"
#include "model/ZELExceptions.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

namespace zel {

namespace {

bool IsKnownType(quint8 AType) { return AType <= 9 && AType != 6; }

// The common part behind the type byte: three int32 and two blocks.
constexpr qint64 kCommonFixedSize = 13;

}  // namespace

TQuestionClass TQuestion::GetQuestionClass(quint8 AType) {
    if (!IsKnownType(AType))
        throw EZELUnknownQuestionType();
    return &TQuestionStandIn::Create;
}

TQuestionClass GetQuestionClassForType(quint8 AType) { return TQuestion::GetQuestionClass(AType & 0x7F); }

TQuestion::TQuestion() = default;

TQuestion::~TQuestion() {
    if (OnBeforeQuestionDeletedLink) {
        try {
            OnBeforeQuestionDeletedLink(this, FSectionID);
        } catch (...) {
        }
    }
}

void TQuestion::SetSectionID(int AID) {
    if (AID != FSectionID && OnQuestionSectionChangedLink)
        OnQuestionSectionChangedLink(this, FSectionID, AID);
    FSectionID = AID;
}

QString TQuestion::Caption() const { return LocalizedText(QStringLiteral("QUESTION")); }

QString TQuestion::TypeAsString() const {
    static const char* const kNames[] = {"MULTIPLE_CHOICE", "MULTIPLE_CHOICE", "SELECT_AND_PLACE",
                                         "POINT_AND_SHOT",  "CREATE_A_TREE",   "BUILD_LIST_AND_REORDER",
                                         nullptr,           "DROP_AND_CONNECT", "FILL_IN_THE_BLANK",
                                         "HOT_AREA"};
    const int type = FQuestionType & 0x7F;
    if (type > 9 || !kNames[type])
        return QString();
    return LocalizedText(QLatin1String(kNames[type]));
}

int TQuestion::ImageIndex() const { return AnwerIsEmpty() ? QuestionNoAnswerImageIndex : QuestionImageIndex; }

QString TQuestion::PromptForDelete() const { return LocalizedText(QStringLiteral("DELETE_QUESTION_PROMPT")); }
QString TQuestion::TitleForDelete() const { return LocalizedText(QStringLiteral("DELETE_QUESTION_TITLE")); }
QString TQuestion::ClipboardFormat() const { return ClipboardFormatQuestion; }

// ---- record ----

void TQuestion::ReadBlock(TStream& ASource, TMemoryStream& ADest, TBlockForm AForm) {
    ADest.Clear();
    switch (AForm) {
    case TBlockForm::ZEL2: ReadStreamBlobXor(ASource, ADest); break;
    case TBlockForm::ZEL30: ReadCipherBlob(ASource, ADest); break;
    case TBlockForm::ZEL40:
        if (FormatVersion > 60)
            ReadAesBlob(ASource, ADest);
        else if (FormatVersion == 60)
            ReadAesBlob60(ASource, ADest);
        else
            ReadKeyXorBlob40(ASource, ADest);
        break;
    }
    ADest.SetPosition(0);
}

void TQuestion::ReadCommon(TStream& ASource, TBlockForm AForm) {
    FSectionID = ReadStreamInteger(ASource);
    ComplexityLevel = ReadStreamInteger(ASource);
    ExhibitCount = ReadStreamInteger(ASource);
    ReadBlock(ASource, FQuestionData, AForm);
    ReadBlock(ASource, FCorrectAnswerData, AForm);
    FExhibitData.Clear();
    if (ExhibitCount > 0)
        ReadBlock(ASource, FExhibitData, AForm);
}

void TQuestion::WriteCommon(TStream& ADest, TBlockForm AForm) {
    WriteStreamByte(FQuestionType, ADest);
    WriteStreamInteger(FSectionID, ADest);
    WriteStreamInteger(ComplexityLevel, ADest);
    WriteStreamInteger(ExhibitCount, ADest);
    auto block = [&](TMemoryStream& AStream) {
        switch (AForm) {
        case TBlockForm::ZEL2: WriteStreamBlobXor(AStream, ADest); break;
        case TBlockForm::ZEL30: WriteCipherBlob(AStream, ADest); break;
        case TBlockForm::ZEL40: WriteAesBlob(AStream, ADest); break;
        }
    };
    block(FQuestionData);
    block(FCorrectAnswerData);
    if (ExhibitCount > 0)
        block(FExhibitData);
}

void TQuestion::ReadFromStream(TStream& ASource) { ReadCommon(ASource, TBlockForm::ZEL2); }
void TQuestion::ReadFromStreamZEL30Format(TStream& ASource) { ReadCommon(ASource, TBlockForm::ZEL30); }
void TQuestion::ReadFromStreamZEL40Format(TStream& ASource) { ReadCommon(ASource, TBlockForm::ZEL40); }

qint64 TQuestion::GetStreamSize() {
    qint64 size = kCommonFixedSize + GetStreamBlobSize(FQuestionData) + GetStreamBlobSize(FCorrectAnswerData);
    if (ExhibitCount > 0)
        size += GetStreamBlobSize(FExhibitData);
    return size;
}

qint64 TQuestion::GetStreamSizeZEL30Format() {
    qint64 size = kCommonFixedSize + GetScrambledBlobSize(FQuestionData) + GetScrambledBlobSize(FCorrectAnswerData);
    if (ExhibitCount > 0)
        size += GetScrambledBlobSize(FExhibitData);
    return size;
}

qint64 TQuestion::GetStreamSizeZEL40Format() {
    qint64 size = kCommonFixedSize + GetAesBlobSize(FQuestionData) + GetAesBlobSize(FCorrectAnswerData);
    if (ExhibitCount > 0)
        size += GetAesBlobSize(FExhibitData);
    return size;
}

void TQuestion::WriteToStream(TStream& ADest) {
    if (!DontWriteQuestionSize)
        WriteStreamInteger(static_cast<qint32>(GetStreamSize()), ADest);
    WriteCommon(ADest, TBlockForm::ZEL2);
}

void TQuestion::WriteToStreamZEL30Format(TStream& ADest) {
    if (!DontWriteQuestionSize)
        WritePaddedScrambledInteger(static_cast<qint32>(GetStreamSizeZEL30Format()), ADest);
    WriteCommon(ADest, TBlockForm::ZEL30);
}

void TQuestion::WriteToStreamZEL40Format(int ARealIndex, TStream& ADest) {
    if (!DontWriteQuestionSize) {
        // Header item: the index as written, then the run's filler block.
        TMemoryStream header;
        WriteStreamInteger(ARealIndex, header);
        WriteStreamBlob(FillerBlock(), header);
        TMemoryStream item;
        WriteAesBlob(header, item);
        WriteScrambledInt40(static_cast<qint32>(GetStreamSizeZEL40Format() + item.Size()), ADest);
        item.SetPosition(0);
        ADest.CopyFrom(item, 0);
    }
    WriteCommon(ADest, TBlockForm::ZEL40);
}

int TQuestion::PassCommon(TStream& ASource, bool AScrambled) {
    const int sectionID = ReadStreamInteger(ASource);
    SkipStreamInteger(ASource);
    const qint32 exhibitCount = ReadStreamInteger(ASource);
    const int blocks = exhibitCount > 0 ? 3 : 2;
    for (int i = 0; i < blocks; ++i) {
        if (AScrambled)
            SkipScrambledItem(ASource);
        else
            SkipStreamBlob(ASource);
    }
    return sectionID;
}

int TQuestion::PassDataReading(TStream& ASource) { return PassCommon(ASource, false); }
int TQuestion::PassDataReadingZEL30Format(TStream& ASource) { return PassCommon(ASource, true); }

// ---- conversion ----

void TQuestion::ConvertTextBlocks(qint32 (*AConvert)(TStream&, TStream&)) {
    TMemoryStream& text = StreamWithQuestionText();
    if (text.Size() == 0)
        return;
    text.SetPosition(0);
    TMemoryStream converted;
    for (int i = 0; i < TextBlockCount() && text.Remaining() > 0; ++i)
        AConvert(text, converted);
    text.SetBytes(converted.Bytes());
}

void TQuestion::ConvertExhibits(bool AFromPlain) {
    if (ExhibitCount <= 0 || FExhibitData.Size() == 0)
        return;
    TMemoryStream source(FExhibitData.Bytes());
    TMemoryStream converted;
    for (int i = 0; i < ExhibitCount; ++i) {
        WriteScrambledString(AFromPlain ? ReadStreamString(source) : ReadScrambledString(source), converted);
        WriteStreamByte(ReadStreamByte(source), converted);
        if (AFromPlain)
            PlainToScrambledBlob(source, converted);
        else
            RescrambleBlob(source, converted);
    }
    FExhibitData.SetBytes(converted.Bytes());
}

void TQuestion::Convert_ZEL2_to_ZEL4() {
    ConvertTextBlocks(&PlainToScrambledBlob);
    ConvertExhibits(true);
}

void TQuestion::Convert_ZEL3_to_ZEL4() {
    ConvertTextBlocks(&RescrambleBlob);
    ConvertExhibits(false);
}

// ---- clipboard, search, styles, print ----

void TQuestion::SaveForClipboard(TStream& ADest) {
    WriteToStream(ADest);
    const QString title = FSectionCollectionLink ? FSectionCollectionLink->GetSectionTitle(FSectionID)
                                                 : LocalizedText(QStringLiteral("NULL_SECTION_NAME"));
    WriteStreamString(title, ADest);
}

bool TQuestion::FindText(const QString& ATextToFind, TRVESearchOptions AOptions) {
    TMemoryStream& text = StreamWithQuestionText();
    text.SetPosition(0);
    bool found = false;
    for (int i = 0; i < TextBlockCount() && !found && text.Remaining() > 0; ++i)
        found = FindTextInScrambledRVF(ATextToFind, text, AOptions);
    text.SetPosition(0);
    return found;
}

void TQuestion::ReplaceStyle(TReplaceStyleStorage& AStorage) {
    TMemoryStream& text = StreamWithQuestionText();
    text.SetPosition(0);
    TMemoryStream result;
    for (int i = 0; i < TextBlockCount(); ++i) {
        TMemoryStream block;
        ReadScrambledBlob(text, block);
        ReplaceRVFStyle(block, AStorage);
        WriteScrambledBlob(block, result);
    }
    text.SetBytes(result.Bytes());
}

void TQuestion::GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions, int AOrderNumber,
                                bool /*AIsCorrect*/, TStream* /*AResponseStream*/, const QString& ASectionTitle) {
    // The kinds print their own parts; the base prints the question text
    // under its number and the section line.
    if (APrintOptions & vpoQuestion) {
        AddPreviewLine(ARichView,
                       LocalizedText(QStringLiteral("QUESTION_UPPER")) + QLatin1Char(' ') + QString::number(AOrderNumber),
                       PreviewHeadingStyle);
        TMemoryStream& text = StreamWithQuestionText();
        if (text.Size() > 0) {
            text.SetPosition(0);
            TMemoryStream block;
            ReadScrambledBlob(text, block);
            AddRVFToPreview(ARichView, block);
            text.SetPosition(0);
        }
    }
    if (APrintOptions & vpoQuestionSection) {
        AddPreviewLine(ARichView, LocalizedText(QStringLiteral("SECTION")) + QStringLiteral(": "), PreviewHeadingStyle);
        ARichView.AddText(ASectionTitle, PreviewBodyStyle, -1, PreviewTag);
    }
}

}  // namespace zel
