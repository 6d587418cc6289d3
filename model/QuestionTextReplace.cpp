#include "model/QuestionTextReplace.h"

#include "model/FillInTheBlankKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichReplace.h"

#include <exception>
#include <vector>

namespace zel {

namespace {

// The ranges the pages keep choices and answers in.
constexpr int kMinChoiceCount = 1;
constexpr int kMaxChoiceCount = 26;
constexpr int kMinAnswerCount = 1;
constexpr int kMaxAnswerCount = 10;

// A question's texts as its page holds them.
struct TQuestionTexts {
    const TMultipleChoiceQuestion* Choice = nullptr;
    const TFillInTheBlankQuestion* Blank = nullptr;
    TMultipleChoiceData ChoiceData;  // choice questions
    TFillInTheBlankData Body;        // the others: question text and explanation
    QStringList Answers;             // a blank's, as many as its page shows
};

// False when the page would show the texts otherwise than stored: data of
// an older form, counts it clamps, damage it shows as empty texts.
bool ReadTexts(const TQuestion& AQuestion, TQuestionTexts& ATexts) {
    if (!AQuestion.IsFixedPairForm())
        return false;
    try {
        if (const auto* choice = dynamic_cast<const TMultipleChoiceQuestion*>(&AQuestion)) {
            if (choice->ChoiceCount < kMinChoiceCount || choice->ChoiceCount > kMaxChoiceCount)
                return false;
            ATexts.Choice = choice;
            ATexts.ChoiceData = TMultipleChoiceData::Decode(*choice);
            return true;
        }
        ATexts.Body = TFillInTheBlankData::Decode(AQuestion.StreamWithQuestionText().Bytes(), AQuestion.DataCodec());
        if (const auto* blank = dynamic_cast<const TFillInTheBlankQuestion*>(&AQuestion)) {
            const int count = blank->CorrectAnswerCount;
            if (count < kMinAnswerCount || count > kMaxAnswerCount)
                return false;
            ATexts.Blank = blank;
            ATexts.Answers =
                TFillInTheBlankCorrectAnswer::Decode(blank->CorrectAnswerData().Bytes(), blank->DataCodec(), count)
                    .Answers;
            while (ATexts.Answers.size() < count)
                ATexts.Answers << QString();
            // An answer cell shows its answer as one paragraph, and the page
            // writes back its first.
            for (const QString& answer : ATexts.Answers)
                if (answer.contains(u'\n') || answer.contains(u'\r') || answer.contains(QChar::ParagraphSeparator))
                    return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

struct TBlockDocument {
    QByteArray* Block;
    TRichDocument Document;
};

// The documents of the texts' blocks that hold anything. A choice page shows
// a block it cannot read as empty and keeps its bytes; the other pages then
// show nothing at all (false).
bool LoadDocuments(TQuestionTexts& ATexts, const TRVStyle& AStyle, std::vector<TBlockDocument>& ADocuments) {
    std::vector<QByteArray*> blocks;
    if (ATexts.Choice) {
        TMultipleChoiceData& data = ATexts.ChoiceData;
        if (!data.Written)
            return true;
        blocks.push_back(&data.QuestionText);
        if (data.HasCaseStudy)
            blocks.push_back(&data.CaseStudy);
        for (QByteArray& choice : data.Choices)
            blocks.push_back(&choice);
        blocks.push_back(&data.Explanation);
    } else {
        if (!ATexts.Body.Written)
            return true;
        blocks = {&ATexts.Body.QuestionText, &ATexts.Body.Explanation};
    }
    for (QByteArray* block : blocks) {
        if (block->isEmpty() || (ATexts.Choice && IsFillerChoiceBlock(*block)))
            continue;
        TMemoryStream stream(*block);
        TBlockDocument loaded{block, {}};
        if (!loaded.Document.TryLoadFromStream(stream, &AStyle)) {
            if (ATexts.Choice)
                continue;
            return false;
        }
        ADocuments.push_back(std::move(loaded));
    }
    return true;
}

// The correct letters as the choice page keeps them: in the choices' order,
// the first only for a single answer, none past the last choice.
QString PageLetters(const TMultipleChoiceQuestion& AQuestion) {
    const bool single = AQuestion.QuestionKindType() != qtMultipleChoice;
    std::vector<bool> checked(size_t(AQuestion.ChoiceCount), false);
    for (QChar letter : AQuestion.CorrectAnswerString().trimmed()) {
        const int index = letter.unicode() - u'A';
        if (index < 0 || index >= AQuestion.ChoiceCount)
            continue;
        checked[size_t(index)] = true;
        if (single)
            break;
    }
    QString letters;
    for (int i = 0; i < AQuestion.ChoiceCount; ++i)
        if (checked[size_t(i)]) {
            letters += QChar(u'A' + i);
            if (single)
                break;
        }
    return letters;
}

}  // namespace

TPageTextSearch FindQuestionText(const TQuestion& AQuestion, const QString& AText, TRVESearchOptions AOptions,
                                 const TRVStyle& AStyle) {
    if (AText.isEmpty() || !EditorSearchableText(AText))
        return ptsPageOnly;
    TQuestionTexts texts;
    std::vector<TBlockDocument> documents;
    if (!ReadTexts(AQuestion, texts) || !LoadDocuments(texts, AStyle, documents))
        return ptsPageOnly;
    for (const TBlockDocument& document : documents)
        if (EditorFindsText(document.Document, AText, AOptions))
            return ptsFound;
    for (const QString& answer : texts.Answers)
        if (EditorFindsInPlainText(answer, AText, AOptions))
            return ptsFound;
    return ptsNotFound;
}

int ReplaceQuestionText(TQuestion& AQuestion, const QString& AText, const QString& AReplacement,
                        TRVESearchOptions AOptions, const TRVStyle& AStyle) {
    if (AText.isEmpty() || !EditorSearchableText(AText) || !EditorSearchableText(AReplacement))
        return -1;
    TQuestionTexts texts;
    std::vector<TBlockDocument> documents;
    if (!ReadTexts(AQuestion, texts) || !LoadDocuments(texts, AStyle, documents))
        return -1;
    int count = 0;
    for (TBlockDocument& document : documents)
        if (const int replaced = EditorReplaceText(document.Document, AText, AReplacement, AOptions, &AStyle)) {
            *document.Block = document.Document.SaveToBytes();
            count += replaced;
        }
    for (QString& answer : texts.Answers)
        count += EditorReplaceInPlainText(answer, AText, AReplacement, AOptions);
    if (count == 0)
        return 0;
    // Written back as the page writes a question it changed.
    const TZELCodec& codec = AQuestion.DataCodec();
    if (texts.Choice) {
        auto& choice = static_cast<TMultipleChoiceQuestion&>(AQuestion);
        choice.QuestionData().SetBytes(texts.ChoiceData.Encode(codec));
        const QString letters = PageLetters(choice);
        choice.AssignQuestionType(choice.QuestionKindType() == qtMultipleChoice ? qtMultipleChoice : qtSingleChoice);
        choice.SetCorrectAnswerString(letters);
        return count;
    }
    AQuestion.StreamWithQuestionText().SetBytes(texts.Body.Encode(codec));
    if (texts.Blank) {
        TFillInTheBlankCorrectAnswer answers;
        for (const QString& answer : texts.Answers)
            answers.Answers << TrimControlAndSpaces(answer);
        static_cast<TFillInTheBlankQuestion&>(AQuestion).CorrectAnswerData().SetBytes(answers.Encode(codec));
    }
    return count;
}

}  // namespace zel
