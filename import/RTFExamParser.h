#pragma once

// The text and RTF question parser and the parsed question it makes. The
// source is read into a document of our rich-text model, cut into paragraphs,
// and every question block is cut again into its pieces, each kept as a
// stored document (our stream format), so formatting, pictures and links of
// the source survive into the exam.
//
// Every parser works on a private copy of the style sheet it is given: the
// styles a parse adds never reach the open document's sheet; the import
// processor maps them into the document's sheet question by question.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "import/ImportLineChecks.h"
#include "import/ImportParserRoutine.h"
#include "platform/Streams.h"
#include "platform/ZELException.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"


namespace zel {

class TImportFolder;

// An import source that cannot be read: too large, not text, not an archive.
class EZELImportError : public EZELException {
public:
    using EZELException::EZELException;
};

// A parse stopped because its caller asked it to (the wizard's Cancel).
class EZELImportCancelled : public EZELException {
public:
    using EZELException::EZELException;
};

// Largest source file a parse reads (text, RTF, ODT archive).
constexpr qint64 kMaxImportSourceBytes = 64LL * 1024 * 1024;
// Most lines of text, or pieces of formatted text, a parse reads: each is
// an item of a document in memory, so a source of countless tiny pieces is
// refused before it is held whole.
constexpr int kMaxImportItems = 2000000;
// Most questions a parse makes: each becomes a question of the document.
constexpr int kMaxImportQuestions = 100000;
// Most items of the text above the first question that become the exam's
// description, which its page shows whole; a longer one is left out.
constexpr int kMaxImportDescriptionItems = 50000;

// The patterns that tell the paragraphs of a block apart; case-insensitive.
const QRegularExpression& FirstChoiceRegEx();
const QRegularExpression& ChoiceStartRegEx();
const QRegularExpression& AnswerLineRegEx();
const QRegularExpression& SectionLineRegEx();

// What the question-number pattern found on a header line: the line and
// where group 1 (the number to delete) lies in it; Start is -1 when the
// group took no part.
struct THeaderMatch {
    QString Line;
    int Start = -1;
    int Length = 0;
};

class TRVFQuestion {
public:
    // ANumberRegEx is the parse's compiled question-number pattern.
    TRVFQuestion(const QRegularExpression& ANumberRegEx, const QString& ATempFilePath);
    virtual ~TRVFQuestion();
    TRVFQuestion(const TRVFQuestion&) = delete;
    TRVFQuestion& operator=(const TRVFQuestion&) = delete;

    // Cuts the block into its pieces, then cleans them. ABlock's styles
    // refer to AStyle. AHeader, when given, is the pattern's match on the
    // block's header line, so the number is deleted without matching again;
    // its line is let go once used.
    void Parse(TRichDocument ABlock, const TRVStyle& AStyle, THeaderMatch* AHeader = nullptr);

    int ChoiceCount() const { return static_cast<int>(FChoices.size()); }
    // The stored form of each piece (our stream format), made when first
    // asked for.
    TMemoryStream& GetChoiceTextStream(int AIndex) { return FChoices.at(static_cast<size_t>(AIndex)).Stream(); }
    TMemoryStream& QuestionTextStream() { return FQuestionText.Stream(); }
    TMemoryStream& ExplanationStream() { return FExplanation.Stream(); }
    // The pieces as documents on the parser's sheet.
    const TRichDocument& ChoiceTextDocument(int AIndex) const { return FChoices.at(static_cast<size_t>(AIndex)).Document(); }
    const TRichDocument& QuestionTextDocument() const { return FQuestionText.Document(); }
    const TRichDocument& ExplanationDocument() const { return FExplanation.Document(); }
    const QString& CorrectAnswer() const { return FCorrectAnswer; }
    const QString& SectionTitle() const { return FSectionTitle; }
    const QString& TempFilePath() const { return FTempFilePath; }
    QStringList& ExhibitList() { return FExhibitList; }

    // The preview: question, lettered choices, answer, section, explanation.
    void FillPreview(TRichDocument& ADest) const;

protected:
    // One cleaned piece: kept as its document, stored on demand.
    class TPart {
    public:
        const TRichDocument& Document() const { return FDocument; }
        TRichDocument& Edit() {
            FStored = false;
            return FDocument;
        }
        TMemoryStream& Stream();

    private:
        TRichDocument FDocument;
        TMemoryStream FStream;
        bool FStored = false;
    };

    virtual void ParseQuestionData(TRichDocument& ABlock, const TRVStyle& AStyle);
    // The multiple-choice and fill-in scan: first choice, answer and section
    // lines (-1 when absent).
    struct TBounds {
        int FirstChoice = -1;
        int Answer = -1;
        int Section = -1;
    };
    static TBounds ScanBounds(const TRichDocument& ABlock, const TParagraphIndex& AIndex);
    // The paragraphs of the question text, the choices (with AChoices) and
    // the explanation, in that order; reads the section title.
    std::vector<TParagraphRange> PieceRanges(const TRichDocument& ABlock, const TParagraphIndex& AIndex,
                                             const TBounds& ABounds, bool AChoices);
    // Cuts the pieces of ARanges (question text, choices, explanation) out
    // of ABlock.
    void TakePieces(TRichDocument& ABlock, const TParagraphIndex& AIndex, const std::vector<TParagraphRange>& ARanges);
    // Cleans every piece.
    void CleanBlocks(THeaderMatch* AHeader = nullptr);

    QStringList FExhibitList;
    std::vector<TPart> FChoices;
    TPart FQuestionText;
    TPart FExplanation;
    QRegularExpression FNumberRegEx;
    QString FCorrectAnswer;
    QString FSectionTitle;
    QString FTempFilePath;

private:
    // The choices of paragraphs AFirst..ALast.
    static void AddChoiceRanges(const TRichDocument& ABlock, const TParagraphIndex& AIndex, int AFirst, int ALast,
                                std::vector<TParagraphRange>& ARanges);
};

class TRVFFillBlankQuestion : public TRVFQuestion {
public:
    using TRVFQuestion::TRVFQuestion;

protected:
    void ParseQuestionData(TRichDocument& ABlock, const TRVStyle& AStyle) override;
};

// Hot spot and drag and drop: question text, background picture, answer map
// (an XML fragment) and explanation.
class TRVFHotSpotQuestion : public TRVFQuestion {
public:
    using TRVFQuestion::TRVFQuestion;
    const QString& AnswerMap() const { return FAnswerMap; }
    const QString& BackgroundImagePath() const { return FBackgroundImagePath; }

protected:
    void ParseQuestionData(TRichDocument& ABlock, const TRVStyle& AStyle) override;
    QString FAnswerMap;
    QString FBackgroundImagePath;
};

class TRVFDragandDropQuestion : public TRVFHotSpotQuestion {
public:
    using TRVFHotSpotQuestion::TRVFHotSpotQuestion;
};

// The parsed question of a type code (0 and 1 multiple choice, 2 drag and
// drop, 8 fill in the blank, 9 hot spot).
std::unique_ptr<TRVFQuestion> CreateParsedQuestion(int AType, TRichDocument ABlock, const TRVStyle& AStyle,
                                                   const QRegularExpression& ANumberRegEx,
                                                   const QString& ATempFilePath,
                                                   THeaderMatch* AHeader = nullptr);

// Font styles an ODT span asks for.
struct TImportFontStyle {
    unsigned FontStyles = 0;  // TRVFontStyle bits
    bool SuperScript = false;
    bool MonoSpacedFont = false;
};

class TExamParser {
public:
    using TProgressEvent = std::function<void(int APercent)>;
    using TCommentEvent = std::function<void(const QString& AText)>;
    using TBusyEvent = std::function<void(bool ABusy)>;

    // The parser keeps a private copy of ARVStyle.
    explicit TExamParser(const TRVStyle& ARVStyle);
    virtual ~TExamParser();
    TExamParser(const TExamParser&) = delete;
    TExamParser& operator=(const TExamParser&) = delete;

    // Reads AFileName and cuts it into the description and the questions;
    // ARTFFile chooses RTF over plain text. A failure raises and leaves no
    // questions and no temporary folder behind.
    virtual void Parse(const QString& AFileName, const QString& AQuestionNumberFormatRegExpr, bool ARTFFile) = 0;

    int QuestionCount() const { return static_cast<int>(FQuestions.size()); }
    TRVFQuestion* GetQuestion(int AIndex) const { return FQuestions.at(static_cast<size_t>(AIndex)).get(); }
    TMemoryStream& DescriptionStream() { return FDescriptionStream; }
    // The private sheet every parsed document refers to.
    const TRVStyle& RVStyle() const { return FStyle; }
    // This parse's temporary folder, with a trailing "/"; empty when none.
    QString TempFilePath() const;
    bool InProgress() const { return FInProgress; }
    // Things the last parse left out on the way (pictures too large to
    // read, and the like), as localized texts.
    const QStringList& Warnings() const { return FWarnings; }
    // Paragraphs of the last parse that the word processor numbered with
    // its own lists: such numbers are no question headers.
    int AutoNumberedParagraphs() const { return FAutoNumberedParagraphs; }
    // Removes the temporary folder of the last parse and its questions.
    void Clear();
    // Asks a parse running on another thread to stop: it raises
    // EZELImportCancelled within a few milliseconds, inside whatever step
    // it is in, and leaves nothing behind.
    // The request holds for every later parse of this parser.
    void Cancel() { FCancelled.store(true); }

    int GetQuestionType(const QString& AText) const;
    // The type code of a header line; -1 when the line is no header.
    int MatchHeader(const QString& AText) const;
    bool IsQuestionStart(const QString& AText) const;
    // A copy of text style 0 made a hyperlink, or given the font styles,
    // found in or added to the private sheet.
    int GetImportStyleNo(bool AHyperlink, const TImportFontStyle& AFontStyle = {});

    // Whether the text above the first question is to become the exam's
    // description: one past its bound is left out either way, and the
    // author hears of it only when a description was asked for.
    bool DescriptionWanted = true;

    TProgressEvent OnProgress;
    TCommentEvent OnComment;
    // Told true when a parse starts and false when it ends, however it ends
    // (the wizard disables its buttons meanwhile).
    TBusyEvent OnBusy;

protected:
    // Common preparation: a new temporary folder, the pattern, the four
    // emphasis styles; in progress.
    void Prepare(const QString& APattern);
    // Cuts ASource into the description and the question blocks. APrepare
    // runs on each block before it is kept (placeholders of the ODT parser),
    // ATakeExhibits collects a question block's exhibit files.
    void SplitIntoBlocks(const TRichDocument& ASource, const std::function<void(TRichDocument&)>& APrepare = {},
                         const std::function<QStringList(TRichDocument&)>& ATakeExhibits = {});
    // As above, moving the items out of ASource instead of copying them.
    void SplitIntoBlocks(TRichDocument&& ASource, const std::function<void(TRichDocument&)>& APrepare = {},
                         const std::function<QStringList(TRichDocument&)>& ATakeExhibits = {});
    void AddQuestion(TRichDocument& ABlock, int AType, const QStringList* AExhibits,
                     THeaderMatch* AHeader = nullptr);
    // MatchHeader, keeping the match in AMatch on a header.
    int MatchHeader(const QString& AText, THeaderMatch& AMatch) const;
    void SetComment(const QString& AText);
    // A warning about paragraph AParagraph of the source about to be split:
    // the split names the question it falls in, if any.
    void WarnAt(int AParagraph, const QString& AText);
    void DoProgress(int APercent);
    // Raises EZELImportCancelled once Cancel was asked for.
    void CheckCancelled() const;
    // Whether paragraph AParagraph of the source may start a question
    // (a parser knows lines that look like headers but are none).
    virtual bool MayStartQuestion(int /*AParagraph*/) const { return true; }

    // Runs AWork as one parse: busy on, in progress, and on any failure
    // the questions and the temporary folder go.
    void RunParse(const std::function<void()>& AWork);

    TRVStyle FStyle;
    QString FQuestionNumberFormatRegExpr;
    QRegularExpression FNumberRegEx;
    THeaderLead FHeaderLead = THeaderLead::Any;
    std::vector<std::unique_ptr<TRVFQuestion>> FQuestions;
    TMemoryStream FDescriptionStream;
    std::unique_ptr<TImportFolder> FTempDir;
    QStringList FWarnings;
    std::vector<std::pair<int, QString>> FPendingWarnings;  // paragraph, text
    bool FInProgress = false;
    int FLastProgress = -1;
    int FAutoNumberedParagraphs = 0;
    std::atomic<bool> FCancelled{false};
};

class TRTFExamParser : public TExamParser {
public:
    using TExamParser::TExamParser;
    void Parse(const QString& AFileName, const QString& AQuestionNumberFormatRegExpr, bool ARTFFile) override;

    // The reading steps, public for the tests and the fuzz target.
    // Plain text by its BOM, else UTF-8, else the locale's code page; a
    // file with NUL characters that no BOM explains is no text.
    static QString DecodePlainText(const QByteArray& AData);
    // AOnLines hears how far the lines are made, in percent.
    void LoadPlainText(const QString& AText, TRichDocument& ADest,
                       const std::function<void(int APercent)>& AOnLines = {}) const;
    void LoadRTF(const QByteArray& AData, TRichDocument& ADest);
    // Cuts a loaded document (the step after reading).
    void ParseDocument(const TRichDocument& ASource);
    // As above, taking the items of ASource over.
    void ParseDocument(TRichDocument&& ASource);
};

// Reads a whole source file, refusing one larger than kMaxImportSourceBytes.
// AWhileWaiting, which may raise to stop the reading, is called before each
// megabyte of a file is read, and every 50 ms while a source that is no
// regular file (a named pipe) is waited for.
QByteArray ReadImportSourceFile(const QString& AFileName, const std::function<void()>& AWhileWaiting = {});

}  // namespace zel
