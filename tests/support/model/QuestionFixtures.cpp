/*
 * Builds and inspects question records for the question tests. TEnglishTexts installs a fixed
 * key-to-English lookup for as long as it lives. FillQuestion gives a question non-default fields
 * and stream contents through AppendBlocks and AppendStrings, which use the question's own block
 * and string forms. WriteRecord, ReadPrefix and ReadQuestionBody write and read one record in a
 * chosen generation. Describe flattens the stored properties into strings so two questions can be
 * compared field by field, and PlainContents first converts the question to its standard form.
 */
#include "support/model/QuestionFixtures.h"

#include <QBuffer>
#include <QHash>
#include <QImage>

namespace zel::test {

TEnglishTexts::TEnglishTexts() {
    // A function-local static, so the lambda below uses it without a capture and the table
    // outlives this object.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("UNKNOWN_QUESTION_TYPE"), QStringLiteral("Unknown question type.")},
        {QStringLiteral("INVALID_FILE_FORMAT"), QStringLiteral("Invalid file format or corrupted file.")},
        {QStringLiteral("QUESTION"), QStringLiteral("Question")},
        {QStringLiteral("CASE_STUDY_TITLE"), QStringLiteral("Case Study Title")},
        {QStringLiteral("CONNECTORS"), QStringLiteral("Connectors")},
        {QStringLiteral("ANSWER_CHOICES_TITLE_PROPERTY"), QStringLiteral("Answer Choices Title")},
        {QStringLiteral("TREE_STRUCTURE_TITLE_PROPERTY"), QStringLiteral("Tree Structure Title")},
        {QStringLiteral("ORDERED_LIST_TITLE_PROPERTY"), QStringLiteral("Ordered List Title")},
        {QStringLiteral("FILL_IN_THE_BLANK_ANSWER_UNION_OR"), QStringLiteral("-or-")},
        {QStringLiteral("SingleSelectRadioButton"), QStringLiteral("Multiple Choice (&Single Select)")},
        {QStringLiteral("MultipleSelectWithCaseStudy"),
         QStringLiteral("M&ultiple Choice (Multiple Select) with Case Study")},
        {QStringLiteral("FILL_IN_THE_BLANK"), QStringLiteral("Fill in the Blank")},
    };
    // A key missing from the table maps to itself, so an unknown key shows up as its own name in
    // test output.
    SetTextProvider([](const QString& AKey) { return texts.value(AKey, AKey); });
}

// Passes nullptr to SetTextProvider, pairing with the install in the constructor.
TEnglishTexts::~TEnglishTexts() { SetTextProvider(nullptr); }

// A new block is made only when the current one is not KeyBlockSize long, so repeated calls across
// tests keep the same block.
void EnsureKeyBlock() {
    if (CurrentKeyBlock().Size() != KeyBlockSize)
        MakeKeyBlock(CurrentKeyBlock());
}

QByteArray RichBlock(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0);
    return document.SaveToBytes();
}

// Every pixel gets AColor, and the image is encoded through a QBuffer into the byte array. If Qt
// cannot write AFormat, save fails and the bytes may be empty.
QByteArray PictureFile(int AWidth, int AHeight, const char* AFormat, QColor AColor) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, AFormat);
    return bytes;
}

// A 3 by 2 picture in the default colour.
QByteArray PictureBytes(const char* AFormat) { return PictureFile(3, 2, AFormat); }

// ADest is first moved to its end, so the blocks follow any content already there. Each content is
// wrapped in its own memory stream because WriteDataBlock takes its source as a stream.
void AppendBlocks(const TQuestion& AQuestion, TMemoryStream& ADest, const QList<QByteArray>& ABlocks) {
    ADest.Seek(0, TSeekOrigin::soEnd);
    for (const QByteArray& content : ABlocks) {
        TMemoryStream block(content);
        AQuestion.WriteDataBlock(block, ADest);
    }
}

// Works on a copy built from ASource's bytes, so the const source keeps its position. Each pass
// reads one block with the question's own ReadDataBlock until no bytes remain.
QList<QByteArray> ReadAllBlocks(const TQuestion& AQuestion, const TMemoryStream& ASource) {
    TMemoryStream source(ASource.Bytes());
    QList<QByteArray> blocks;
    while (source.Remaining() > 0) {
        TMemoryStream block;
        AQuestion.ReadDataBlock(source, block);
        blocks << block.Bytes();
    }
    return blocks;
}

// Each block starts with a length read by ReadScrambledInt40. The loop records it and skips that
// many bytes. A length of zero or less skips nothing, so the next length is read straight after
// it. Example: two blocks of 5 and 3 bytes give {5, 3}.
QList<qint32> BlockLengths(const TMemoryStream& ASource) {
    TMemoryStream source(ASource.Bytes());
    QList<qint32> lengths;
    while (source.Remaining() > 0) {
        const qint32 n = ReadScrambledInt40(source);
        lengths << n;
        if (n > 0)
            source.Seek(n, TSeekOrigin::soCurrent);
    }
    return lengths;
}

// Like AppendBlocks, starts at ADest's end and writes each string in the question's own string
// form.
void AppendStrings(const TQuestion& AQuestion, TMemoryStream& ADest, const QStringList& AStrings) {
    ADest.Seek(0, TSeekOrigin::soEnd);
    for (const QString& text : AStrings)
        AQuestion.WriteDataString(text, ADest);
}

// ZEL2 uses the plain WriteToStream. Of the three generations, only the ZEL40 writer takes
// ARealIndex.
QByteArray WriteRecord(TQuestion& AQuestion, TQuestionGeneration AGeneration, int ARealIndex) {
    TMemoryStream stream;
    switch (AGeneration) {
    case TQuestionGeneration::ZEL2:
        AQuestion.WriteToStream(stream);
        break;
    case TQuestionGeneration::ZEL30:
        AQuestion.WriteToStreamZEL30Format(stream);
        break;
    case TQuestionGeneration::ZEL40:
        AQuestion.WriteToStreamZEL40Format(ARealIndex, stream);
        break;
    }
    return stream.Bytes();
}

// Fields that a generation does not store keep the struct defaults. For example, a ZEL2 prefix has
// only a stream-integer size, so Order stays -1 and Header stays empty.
TRecordPrefix ReadPrefix(TStream& ASource, TQuestionGeneration AGeneration) {
    TRecordPrefix prefix;
    switch (AGeneration) {
    case TQuestionGeneration::ZEL2:
        prefix.Size = ReadStreamInteger(ASource);
        break;
    case TQuestionGeneration::ZEL30:
    {
        SkipStreamByte(ASource);  // the pad byte
        quint8 state;
        // The size is read under the current read scramble mode, so a test must set that mode to
        // match the one the record was written with.
        prefix.Size = scramble::ReadInt(ReadScrambleMode(), ASource, state);
        break;
    }
    // ZEL40 puts an AES-encrypted header item after the scrambled size. It is decrypted into its
    // own stream, and the order number is the first stream integer inside that stream.
    case TQuestionGeneration::ZEL40: {
        prefix.Size = ReadScrambledInt40(ASource);
        TMemoryStream header;
        ReadAesBlob(ASource, header);
        prefix.Header = header.Bytes();
        prefix.Order = ReadStreamInteger(header);
        break;
    }
    }
    return prefix;
}

int VersionOf(TQuestionGeneration AGeneration) {
    switch (AGeneration) {
    case TQuestionGeneration::ZEL2:
        return 31;
    case TQuestionGeneration::ZEL30:
        return 34;
    case TQuestionGeneration::ZEL40:
        return 63;
    }
    return 63;
}

// The type byte picks the class through CreateQuestionOfType. FormatVersion is set before the
// generation's reader runs, so it is already in place while the body is read.
std::unique_ptr<TQuestion> ReadQuestionBody(TStream& ASource, TQuestionGeneration AGeneration, int AVersion) {
    const quint8 type = ReadStreamByte(ASource);
    auto question = CreateQuestionOfType(type);
    question->FormatVersion = AVersion;
    switch (AGeneration) {
    case TQuestionGeneration::ZEL2:
        question->ReadFromStream(ASource);
        break;
    case TQuestionGeneration::ZEL30:
        question->ReadFromStreamZEL30Format(ASource);
        break;
    case TQuestionGeneration::ZEL40:
        question->ReadFromStreamZEL40Format(ASource);
        break;
    }
    return question;
}

const char* GenerationName(TQuestionGeneration AGeneration) {
    switch (AGeneration) {
    case TQuestionGeneration::ZEL2:
        return "ZEL2";
    case TQuestionGeneration::ZEL30:
        return "ZEL30";
    case TQuestionGeneration::ZEL40:
        return "ZEL40";
    }
    // The fallback for a value outside the three enumerators.
    return "";
}

// Writes two exhibits, each as a data-string name, a kind byte, then a data block of 37 + kind
// bytes all equal to 0xA0 + kind. For example, kind 2 gives 39 bytes of 0xA2. The first name holds
// a non-ASCII letter.
void FillExhibits(TQuestion& AQuestion) {
    TMemoryStream& exhibits = AQuestion.ExhibitData();
    const QList<QPair<QString, quint8>> items = {{QStringLiteral("Netzplan ü"), 2}, {QStringLiteral("Rack"), 1}};
    for (const auto& [name, kind] : items) {
        AQuestion.WriteDataString(name, exhibits);
        WriteStreamByte(kind, exhibits);
        TMemoryStream picture(QByteArray(37 + kind, static_cast<char>(0xA0 + kind)));
        AQuestion.WriteDataBlock(picture, exhibits);
    }
    // Rewinds the stream after writing. ExhibitCount is set to 2, matching the entries just
    // written.
    exhibits.SetPosition(0);
    AQuestion.ExhibitCount = items.size();
}

// Sets the shared fields (section 3, complexity 7, two exhibits), then the branch for the
// question's class writes its streams. A question of none of the five classes gets only the shared
// fields.
void FillQuestion(TQuestion& AQuestion) {
    TQuestion& q = AQuestion;
    const quint8 type = q.QuestionKindType();
    q.SetSectionID(3);
    q.ComplexityLevel = 7;
    FillExhibits(q);
    const QList<QByteArray> texts = {RichBlock(QStringLiteral("Which one?")), RichBlock(QStringLiteral("Because."))};
    if (auto* mc = dynamic_cast<TMultipleChoiceQuestion*>(&q)) {
        mc->ChoiceCount = 3;
        mc->HasCaseStudy = true;
        mc->AllowReorderChoice = false;
        mc->LimitRightChoiceCount = true;
        mc->CaseStudyTitle = QStringLiteral("Fallstudie Ü");
        // Six blocks: the first text, the case-study text, three choices a, b and c to match
        // ChoiceCount 3, then the second text.
        AppendBlocks(q, q.QuestionData(),
                     {texts[0], RichBlock(QStringLiteral("Case")), RichBlock(QStringLiteral("a")),
                      RichBlock(QStringLiteral("b")), RichBlock(QStringLiteral("c")), texts[1]});
        // Type 0 gets the single answer B; any other multiple-choice type gets the two answers AC.
        mc->SetCorrectAnswerString(type == 0 ? QStringLiteral("B") : QStringLiteral("AC"));
    } else if (auto* fib = dynamic_cast<TFillInTheBlankQuestion*>(&q)) {
        AppendBlocks(q, q.QuestionData(), texts);
        // CorrectAnswerCount 2 matches the two strings appended next, the second of which holds a
        // non-ASCII letter.
        fib->CorrectAnswerCount = 2;
        AppendStrings(q, q.CorrectAnswerData(), {QStringLiteral("cat"), QStringLiteral("Kätzchen")});
        fib->CaseSensitive = true;
        fib->IgnoreMultipleSpaces = false;
        fib->TrimUserResponse = false;
    } else if (auto* image = dynamic_cast<TImageQuestion*>(&q)) {
        // Unlike multiple choice, the texts go to the separate QuestionTextStream. QuestionData
        // holds stream integers and bytes written directly rather than data blocks, so a reader
        // must consume them in exactly this order.
        AppendBlocks(q, image->QuestionTextStream(), texts);
        WriteStreamInteger(1, q.QuestionData());
        WriteStreamByte(1, q.QuestionData());
        for (int v : {0, 10, 20, 30, 40})
            WriteStreamInteger(v, q.QuestionData());
        for (int v : {1, 0, 0, 0})
            WriteStreamInteger(v, q.CorrectAnswerData());
        image->ImageType = 3;
        image->SetDragDropType(dtMultiplyInstance);
        // The background is a real 3 by 2 PNG, so code that decodes it gets a valid image.
        image->BackgroundImage().SetBytes(PictureBytes("PNG"));
    } else if (auto* dnc = dynamic_cast<TDropAndConnectQuestion*>(&q)) {
        // QuestionData mixes stream integers, a byte and data strings in a fixed order.
        // CorrectAnswerData ends with a byte after its four integers.
        AppendBlocks(q, dnc->QuestionTextStream(), texts);
        WriteStreamInteger(1, q.QuestionData());
        AppendStrings(q, q.QuestionData(), {QStringLiteral("uses")});
        WriteStreamByte(1, q.QuestionData());
        WriteStreamInteger(2, q.QuestionData());
        AppendStrings(q, q.QuestionData(), {QStringLiteral("Client"), QStringLiteral("Server")});
        for (int v : {1, 0, 1, 0})
            WriteStreamInteger(v, q.CorrectAnswerData());
        WriteStreamByte(1, q.CorrectAnswerData());
        for (int v : {5, 6, 50, 60, 30, 35})
            WriteStreamInteger(v, dnc->AnswerStateDataStream());
        dnc->ConnectorWindowCaption = QStringLiteral("Verbinder");
        dnc->BoxWidth = 120;
        dnc->BoxHeight = 44;
    } else if (auto* tree = dynamic_cast<TTreeQuestion*>(&q)) {
        AppendBlocks(q, tree->QuestionTextStream(), texts);
        // Only type 4 gets the extra leading group before the two-string list that every tree
        // question receives.
        if (type == 4) {
            WriteStreamInteger(1, q.QuestionData());
            AppendStrings(q, q.QuestionData(), {QStringLiteral("root")});
            WriteStreamInteger(0, q.QuestionData());
            WriteStreamByte(1, q.QuestionData());
            WriteStreamInteger(-1, q.QuestionData());
        }
        WriteStreamInteger(2, q.QuestionData());
        AppendStrings(q, q.QuestionData(), {QStringLiteral("first"), QStringLiteral("second")});
        tree->SourceTitle = QStringLiteral("Pick from");
        tree->TargetTitle = QStringLiteral("Build here");
        tree->OrderIsImportant = false;
        tree->SetReorderOnly(true);
        tree->SetDragDropType(dtMultiplyInstance);
    }
}

std::unique_ptr<TQuestion> MakeFilled(quint8 AType) {
    auto question = CreateQuestionOfType(AType);
    FillQuestion(*question);
    return question;
}

// The first seven fields are shared: type byte, section, complexity, exhibit count and three
// streams as lowercase hex. Then each class check that matches appends its own group, in the order
// below.
QStringList Describe(const TQuestion& AQuestion) {
    QStringList fields;
    const auto hex = [](const TMemoryStream& AStream) { return QString::fromLatin1(AStream.Bytes().toHex()); };
    fields << QString::number(AQuestion.ObjectTypeByte()) << QString::number(AQuestion.SectionID())
           << QString::number(AQuestion.ComplexityLevel) << QString::number(AQuestion.ExhibitCount)
           << hex(AQuestion.QuestionData()) << hex(AQuestion.CorrectAnswerData()) << hex(AQuestion.ExhibitData());
    if (auto* mc = dynamic_cast<const TMultipleChoiceQuestion*>(&AQuestion))
        fields << QString::number(mc->ChoiceCount) << QString::number(mc->AllowReorderChoice)
               << QString::number(mc->LimitRightChoiceCount) << QString::number(mc->HasCaseStudy)
               << mc->CaseStudyTitle;
    if (auto* fib = dynamic_cast<const TFillInTheBlankQuestion*>(&AQuestion))
        fields << QString::number(fib->CorrectAnswerCount) << QString::number(fib->CaseSensitive)
               << QString::number(fib->IgnoreMultipleSpaces) << QString::number(fib->TrimUserResponse);
    if (auto* image = dynamic_cast<const TImageQuestion*>(&AQuestion))
        fields << hex(image->QuestionTextStream()) << QString::number(image->ImageType)
               << QString::number(image->DragDropType()) << hex(image->BackgroundImage());
    if (auto* dnc = dynamic_cast<const TDropAndConnectQuestion*>(&AQuestion))
        fields << hex(dnc->QuestionTextStream()) << hex(dnc->AnswerStateDataStream()) << dnc->ConnectorWindowCaption
               << QString::number(dnc->BoxHeight) << QString::number(dnc->BoxWidth);
    if (auto* tree = dynamic_cast<const TTreeQuestion*>(&AQuestion))
        fields << QString::number(tree->DragDropType()) << tree->SourceTitle << tree->TargetTitle
               << hex(tree->QuestionTextStream()) << QString::number(tree->OrderIsImportant)
               << QString::number(tree->ReorderOnly());
    return fields;
}

// Changes AQuestion in place: it is converted to the standard version and left with FormatVersion
// 22 before being described.
QStringList PlainContents(TQuestion& AQuestion) {
    AQuestion.ConvertToStandardVersion();
    AQuestion.FormatVersion = 22;
    return Describe(AQuestion);
}

}  // namespace zel::test
