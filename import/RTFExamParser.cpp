#include "import/RTFExamParser.h"

#include "import/ImportTempFolders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>
#include <QtMath>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "import/ImportLineChecks.h"
#include "import/ImportParserRoutine.h"
#include "import/ImportPictureBudget.h"
#include "import/ImportWizardOptions.h"
#include "platform/Texts.h"
#include "platform/WorkPoll.h"
#include "platform/richtext/RichRTF.h"
#include "services/base/TextFormat.h"
#include "services/ZELRoutineCore.h"

namespace zel {

namespace {

QRegularExpression CI(const QString& APattern) {
    return QRegularExpression(APattern, QRegularExpression::CaseInsensitiveOption);
}

const QRegularExpression& FillInAnswerRegEx() {
    static const QRegularExpression re = CI(QStringLiteral("(Answer:|Ans:)\\s*(.*)"));
    return re;
}

QByteArray SaveDocument(const TRichDocument& ADocument) { return ADocument.SaveToBytes(); }

void StoreDocument(const TRichDocument& ADocument, TMemoryStream& ADest) { ADest.SetBytes(SaveDocument(ADocument)); }

constexpr int kMaxPictureSide = 1000;

// What ACount pictures (or formulas) left out for the one reason AText
// gives are told as; a reason of another kind stays as it is.
QString LeftOutCountText(const QString& AText, int ACount) {
    static const char* const kCounted[][2] = {{"IMPORT_PICTURE_UNREADABLE", "IMPORT_PICTURES_UNREADABLE"},
                                              {"IMPORT_PICTURE_TOO_LARGE", "IMPORT_PICTURES_TOO_LARGE"},
                                              {"IMPORT_FORMULA_UNREADABLE", "IMPORT_FORMULAS_UNREADABLE"}};
    for (const auto& counted : kCounted)
        if (AText == LocalizedText(QString::fromLatin1(counted[0])))
            return FormatText(LocalizedText(QString::fromLatin1(counted[1])), {LocalizedNumber(ACount)});
    return AText;
}

QString PictureExtension(TRichPictureFormat AFormat) {
    switch (AFormat) {
    case rpfPNG:
        return QStringLiteral(".png");
    case rpfGIF:
        return QStringLiteral(".gif");
    case rpfJPEG:
        return QStringLiteral(".jpg");
    case rpfBMP:
        return QStringLiteral(".bmp");
    default:
        return QString();
    }
}

// Removes the mark (letter, "." or ")" and the blanks behind it) of the
// first line that starts a choice.
void DeleteChoiceMark(TRichDocument& ADocument) {
    for (int first = 0; first < ADocument.ItemCount();) {
        const int end = ParagraphEndItem(ADocument, first);
        TChoiceMark mark;
        if (IsChoiceStart(GetLineText(ADocument, first, end), mark)) {
            DeleteParagraphChars(ADocument, first, end, mark.Start, mark.Length);
            return;
        }
        first = end;
    }
}

}  // namespace

const QRegularExpression& FirstChoiceRegEx() {
    static const QRegularExpression re = CI(QStringLiteral("^[\\t ]*A[\\.\\)]([\\t ]+\\S+)?.*$"));
    return re;
}

const QRegularExpression& ChoiceStartRegEx() {
    static const QRegularExpression re = CI(QStringLiteral("^[\\t ]*([A-Z][\\.\\)]([\\t ]+)?)(.*)$"));
    return re;
}

const QRegularExpression& AnswerLineRegEx() {
    static const QRegularExpression re = CI(QStringLiteral("^[ \\t]*(answer:|ans:)"));
    return re;
}

const QRegularExpression& SectionLineRegEx() {
    static const QRegularExpression re = CI(QStringLiteral("^[ \\t]*section[ ]*:"));
    return re;
}

// ---- parsed question ----

TRVFQuestion::TRVFQuestion(const QRegularExpression& ANumberRegEx, const QString& ATempFilePath)
    : FNumberRegEx(ANumberRegEx), FTempFilePath(ATempFilePath) {}

TRVFQuestion::~TRVFQuestion() = default;

void TRVFQuestion::Parse(TRichDocument ABlock, const TRVStyle& AStyle, THeaderMatch* AHeader) {
    ParseQuestionData(ABlock, AStyle);
    CleanBlocks(AHeader);
}

TRVFQuestion::TBounds TRVFQuestion::ScanBounds(const TRichDocument& ABlock, const TParagraphIndex& AIndex) {
    TBounds bounds;
    for (int p = 0; p < AIndex.Count(); ++p) {
        PollWork();
        const QString text = GetParagraphText(ABlock, AIndex, p);
        if (bounds.FirstChoice < 0 && bounds.Answer < 0 && bounds.Section < 0 && IsFirstChoiceLine(text))
            bounds.FirstChoice = p;
        if (bounds.Answer < 0 && IsAnswerLine(text))
            bounds.Answer = p;
        if (bounds.Section < 0 && IsSectionLine(text))
            bounds.Section = p;
    }
    return bounds;
}

std::vector<TParagraphRange> TRVFQuestion::PieceRanges(const TRichDocument& ABlock, const TParagraphIndex& AIndex,
                                                       const TBounds& ABounds, bool AChoices) {
    const int count = AIndex.Count();
    // The section line may lie inside any piece: read before the items go.
    if (ABounds.Section >= 0)
        FSectionTitle = SectionTitleOf(GetParagraphText(ABlock, AIndex, ABounds.Section));
    int last = count - 1;
    if (ABounds.FirstChoice >= 0)
        last = ABounds.FirstChoice - 1;
    else if (ABounds.Answer >= 0)
        last = ABounds.Answer - 1;
    else if (ABounds.Section >= 0)
        last = ABounds.Section - 1;
    std::vector<TParagraphRange> ranges{{0, last}};
    if (AChoices && ABounds.FirstChoice >= 0) {
        int choicesLast = count - 1;
        if (ABounds.Answer >= 0)
            choicesLast = ABounds.Answer - 1;
        else if (ABounds.Section >= 0)
            choicesLast = ABounds.Section - 1;
        AddChoiceRanges(ABlock, AIndex, ABounds.FirstChoice, choicesLast, ranges);
    }
    const int tail = ABounds.Answer >= 0 ? ABounds.Answer : ABounds.Section;
    ranges.emplace_back(tail >= 0 ? TParagraphRange(tail + 1, count - 1) : TParagraphRange(0, -1));
    return ranges;
}

void TRVFQuestion::TakePieces(TRichDocument& ABlock, const TParagraphIndex& AIndex,
                              const std::vector<TParagraphRange>& ARanges) {
    // Question text, the choices, the explanation: the pieces do not
    // overlap (the question text ends before the first choice, the choices
    // before the answer or section line, the explanation starts after it).
    std::vector<TRichDocument> pieces = CutParagraphRanges(ABlock, AIndex, ARanges);
    FQuestionText.Edit() = std::move(pieces.front());
    for (size_t i = 1; i + 1 < pieces.size(); ++i)
        FChoices.emplace_back().Edit() = std::move(pieces[i]);
    FExplanation.Edit() = std::move(pieces.back());
}

void TRVFQuestion::ParseQuestionData(TRichDocument& ABlock, const TRVStyle&) {
    // Every line is read (the answer and section lines first) before the
    // pieces are cut out of the block, which is ours.
    const TParagraphIndex index(ABlock);
    const TBounds bounds = ScanBounds(ABlock, index);
    if (bounds.Answer >= 0)
        FCorrectAnswer = NormalizeAnswer(GetParagraphText(ABlock, index, bounds.Answer));
    TakePieces(ABlock, index, PieceRanges(ABlock, index, bounds, true));
}

void TRVFQuestion::AddChoiceRanges(const TRichDocument& ABlock, const TParagraphIndex& AIndex, int AFirst, int ALast,
                                   std::vector<TParagraphRange>& ARanges) {
    AFirst = std::max(AFirst, 0);
    ALast = std::min(ALast, AIndex.Count() - 1);
    if (ALast < AFirst)
        return;
    bool haveMark = false;
    bool markDot = false;
    int start = AFirst;
    for (int i = AFirst; i <= ALast; ++i) {
        PollWork();
        // A choice starts at a mark of the kind (dot or parenthesis) of
        // the first one.
        TChoiceMark mark;
        bool startsChoice = false;
        if (IsChoiceStart(GetParagraphText(ABlock, AIndex, i), mark)) {
            if (!haveMark) {
                haveMark = true;
                markDot = mark.Dot;
                startsChoice = true;
            } else {
                startsChoice = mark.Dot == markDot;
            }
        }
        if (startsChoice && i - 1 >= start) {
            ARanges.emplace_back(start, i - 1);
            start = i;
        }
    }
    ARanges.emplace_back(start, ALast);
}

void TRVFFillBlankQuestion::ParseQuestionData(TRichDocument& ABlock, const TRVStyle&) {
    const TParagraphIndex index(ABlock);
    const TBounds bounds = ScanBounds(ABlock, index);
    if (bounds.Answer >= 0) {
        FCorrectAnswer = GetParagraphText(ABlock, index, bounds.Answer);
        const QRegularExpressionMatch match = FillInAnswerRegEx().match(FCorrectAnswer);
        if (match.hasMatch() && FillInAnswerRegEx().captureCount() > 1)
            FCorrectAnswer = match.captured(2);
    }
    // No choices: the lines from a first choice to the answer line go.
    TakePieces(ABlock, index, PieceRanges(ABlock, index, bounds, false));
}

void TRVFHotSpotQuestion::ParseQuestionData(TRichDocument& ABlock, const TRVStyle&) {
    // The background: the last picture before the answer.
    int picture = -1;
    for (int i = 0; i < ABlock.ItemCount(); ++i) {
        const TRichItem& item = ABlock.Items[static_cast<size_t>(i)];
        if (item.IsText() && item.Text.toUpper().contains(QStringLiteral("ANSWER:")))
            break;
        if (item.Kind == rikPicture)
            picture = i;
    }
    if (picture >= 0) {
        TRichPicture pic = ABlock.Items[static_cast<size_t>(picture)].Picture;
        QString extension = PictureExtension(pic.Format);
        QByteArray bytes = pic.Data;
        if (extension.isEmpty()) {
            // A kind without a file rule (a metafile, say) becomes PNG when
            // it decodes at all.
            const QImage image = pic.Image();
            if (!image.isNull()) {
                bytes = TRichPicture::FromImage(image, rpfPNG).Data;
                extension = QStringLiteral(".png");
            }
        }
        if (!extension.isEmpty() && !FTempFilePath.isEmpty()) {
            const QString folder = FTempFilePath + QUuid::createUuid().toString() + u'/';
            if (QDir().mkpath(folder)) {
                QFile file(folder + extension);
                if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
                    FBackgroundImagePath = file.fileName();
            }
        }
        ABlock.DeleteItems(picture, 1);
    }
    const TParagraphIndex index(ABlock);
    const int count = index.Count();
    int k = count - 1;
    for (int p = 0; p < count; ++p)
        if (IsAnswerLine(GetParagraphText(ABlock, index, p))) {
            k = p;
            break;
        }
    std::vector<TParagraphRange> ranges;
    if (k >= 1) {
        int last = k;
        QString map;
        for (; last < count; ++last) {
            const QString text = GetParagraphText(ABlock, index, last);
            // A map left open ends before the paragraph that starts the
            // explanation, which stays the explanation.
            if (last > k && text.trimmed().startsWith(QStringLiteral("Explanation"), Qt::CaseInsensitive)) {
                --last;
                break;
            }
            map += text;
            if (map.contains(QStringLiteral("</map>")) || map.toUpper().contains(QStringLiteral("EXPLANATION")))
                break;
        }
        last = std::min(last, count - 1);
        const int at = map.indexOf(QStringLiteral("ANSWER:"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            map.remove(at, 7);
        FAnswerMap = map;
        ranges = {{0, k - 1}, {last + 1, count - 1}};
    } else {
        ranges = {{0, -1}, {k + 1, count - 1}};
    }
    TakePieces(ABlock, index, ranges);
}

TMemoryStream& TRVFQuestion::TPart::Stream() {
    if (!FStored) {
        StoreDocument(FDocument, FStream);
        FStored = true;
    }
    return FStream;
}

void TRVFQuestion::CleanBlocks(THeaderMatch* AHeader) {
    if (FNumberRegEx.isValid() && !FNumberRegEx.pattern().isEmpty()) {
        TRichDocument& text = FQuestionText.Edit();
        // The pattern already ran on the header line: when the first line
        // of the question text is that very line, its match is the one
        // the pattern would give again.
        const int end = text.IsEmpty() ? 0 : ParagraphEndItem(text, 0);
        if (AHeader && AHeader->Start >= 0 && end > 0 && GetLineText(text, 0, end) == AHeader->Line) {
            // The match's copy of the line may share the paragraph's text:
            // let go of it, so the deletion edits the text in place.
            AHeader->Line.clear();
            DeleteParagraphChars(text, 0, end, AHeader->Start, AHeader->Length);
        } else
            DeletePrefixMatch(text, FNumberRegEx, true);
    }
    TrimEmptyParagraphs(FQuestionText.Edit());
    for (TPart& choice : FChoices) {
        DeleteChoiceMark(choice.Edit());
        TrimEmptyParagraphs(choice.Edit());
    }
    TrimEmptyParagraphs(FExplanation.Edit());
}

void TRVFQuestion::FillPreview(TRichDocument& ADest) const {
    ADest = FQuestionText.Document();
    ADest.AddText(QString(), 0, 0);
    auto appendInline = [&ADest](const TPart& APart) {
        const TRichDocument& part = APart.Document();
        for (size_t i = 0; i < part.Items.size(); ++i) {
            TRichItem item = part.Items[i];
            if (i == 0)
                item.Start = risSameParagraph;
            ADest.Items.push_back(std::move(item));
        }
    };
    for (int k = 0; k < ChoiceCount(); ++k) {
        ADest.AddText(QString(QChar(u'A' + k)) + QStringLiteral(". "), 1, 0);
        appendInline(FChoices[static_cast<size_t>(k)]);
    }
    ADest.AddText(QString(), 0, 0);
    ADest.AddText(LocalizedText(QStringLiteral("IMPORT_WIZARD_PREVIEW_ANSWER")) + QStringLiteral(": "), 1, 0);
    ADest.AddText(FCorrectAnswer, 0);
    if (!FSectionTitle.isEmpty()) {
        ADest.AddText(LocalizedText(QStringLiteral("IMPORT_WIZARD_PREVIEW_SECTION")) + QStringLiteral(": "), 1, 0);
        ADest.AddText(FSectionTitle, 0);
    }
    ADest.AddText(QString(), 0, 0);
    const TRichDocument& explanation = FExplanation.Document();
    if (!explanation.IsEmpty())
        ADest.AppendDocument(explanation);
}

std::unique_ptr<TRVFQuestion> CreateParsedQuestion(int AType, TRichDocument ABlock, const TRVStyle& AStyle,
                                                   const QRegularExpression& APattern,
                                                   const QString& ATempFilePath, THeaderMatch* AHeader) {
    std::unique_ptr<TRVFQuestion> question;
    switch (AType) {
    case 2:
        question = std::make_unique<TRVFDragandDropQuestion>(APattern, ATempFilePath);
        break;
    case 8:
        question = std::make_unique<TRVFFillBlankQuestion>(APattern, ATempFilePath);
        break;
    case 9:
        question = std::make_unique<TRVFHotSpotQuestion>(APattern, ATempFilePath);
        break;
    default:
        question = std::make_unique<TRVFQuestion>(APattern, ATempFilePath);
        break;
    }
    question->Parse(std::move(ABlock), AStyle, AHeader);
    return question;
}

// ---- parser ----

TExamParser::TExamParser(const TRVStyle& ARVStyle) : FStyle(ARVStyle) {}

TExamParser::~TExamParser() = default;

QString TExamParser::TempFilePath() const {
    return FTempDir && FTempDir->isValid() ? FTempDir->path() + u'/' : QString();
}

void TExamParser::Clear() {
    FQuestions.clear();
    FDescriptionStream.Clear();
    FTempDir.reset();
}

int TExamParser::MatchHeader(const QString& AText) const {
    THeaderMatch match;
    return MatchHeader(AText, match);
}

int TExamParser::MatchHeader(const QString& AText, THeaderMatch& AMatch) const {
    if (FQuestionNumberFormatRegExpr.isEmpty() || QuickHeaderLead(AText, FHeaderLead) == TLineCheck::No)
        return -1;
    const QRegularExpressionMatch match = FNumberRegEx.match(AText);
    if (!match.hasMatch())
        return -1;
    AMatch.Line = AText;
    AMatch.Start = static_cast<int>(match.capturedStart(1));
    AMatch.Length = static_cast<int>(match.capturedLength(1));
    const QStringView word = match.capturedView(4);
    if (word == QStringLiteral("HOTSPOT"))
        return 9;
    if (word == QStringLiteral("DRAG DROP"))
        return 2;
    if (word == QStringLiteral("SIMULATION") || word == QStringLiteral("FILL BLANK") ||
        word == QStringLiteral("FILLBLANK"))
        return 8;
    return 0;
}

int TExamParser::GetQuestionType(const QString& AText) const { return std::max(MatchHeader(AText), 0); }

bool TExamParser::IsQuestionStart(const QString& AText) const { return MatchHeader(AText) >= 0; }

int TExamParser::GetImportStyleNo(bool AHyperlink, const TImportFontStyle& AFontStyle) {
    TFontInfo style = FStyle.TextStyleOrDefault(0);
    if (AHyperlink) {
        style.Jump = true;
        style.JumpCursor = crJump;
        style.Color = QColor(0, 0, 255);
        style.SetStyleBit(rvfsUnderline, true);
    } else {
        style.Style = AFontStyle.FontStyles;
        if (AFontStyle.SuperScript)
            style.VShift = 30;
        if (AFontStyle.MonoSpacedFont)
            style.FontName = QStringLiteral("Courier New");
    }
    return FStyle.FindOrAddTextStyle(style);
}

void TExamParser::Prepare(const QString& APattern) {
    SetComment(LocalizedText(QStringLiteral("ProgressCommentLabel")));
    FQuestions.clear();
    FDescriptionStream.Clear();
    FTempDir = std::make_unique<TImportFolder>();
    if (!FTempDir->isValid())
        throw EZELImportError(LocalizedText(QStringLiteral("IMPORT_TEMP_FOLDER_ERROR")));
    FQuestionNumberFormatRegExpr = APattern;
    FNumberRegEx = CI(APattern);
    if (!FNumberRegEx.isValid())
        throw EZELImportError(LocalizedText(QStringLiteral("IMPORT_INVALID_NUMBER_FORMAT")));
    FNumberRegEx.optimize();
    // The patterns offered for numbered and Q-prefixed headers tell from a
    // line's first character that it is none.
    FHeaderLead = THeaderLead::Any;
    if (APattern == GetQuestionNumberPattern(qntNumberWithDot))
        FHeaderLead = THeaderLead::Digit;
    else if (APattern == GetQuestionNumberPattern(qntQPrefixedNumberWithDot) ||
             APattern == GetQuestionNumberPattern(qntQPrefixedNumberOnSeparateLine) ||
             APattern == GetQuestionNumberPattern(qntQPrefixWithDot))
        FHeaderLead = THeaderLead::LetterQ;
    const TFontInfo base = FStyle.TextStyleOrDefault(0);
    TFontInfo italic = base;
    italic.SetStyleBit(rvfsItalic, true);
    TFontInfo strike = base;
    strike.SetStyleBit(rvfsStrikeOut, true);
    TFontInfo subscript = base;
    subscript.VShift = -30;
    TFontInfo superscript = base;
    superscript.VShift = 30;
    for (const TFontInfo& style : {italic, strike, subscript, superscript})
        FStyle.FindOrAddTextStyle(style);
    FLastProgress = -1;
    FAutoNumberedParagraphs = 0;
    FPendingWarnings.clear();
}

void TExamParser::RunParse(const std::function<void()>& AWork) {
    FInProgress = true;
    if (OnBusy)
        OnBusy(true);
    try {
        // Cancel is heard inside every step, however large one block or
        // one piece of the source is.
        TWorkPollScope poll([this] { CheckCancelled(); });
        AWork();
    } catch (...) {
        Clear();
        FInProgress = false;
        if (OnBusy)
            OnBusy(false);
        throw;
    }
    FInProgress = false;
    if (OnBusy)
        OnBusy(false);
}

void TExamParser::SetComment(const QString& AText) {
    if (OnComment)
        OnComment(AText);
}

void TExamParser::WarnAt(int AParagraph, const QString& AText) { FPendingWarnings.emplace_back(AParagraph, AText); }

void TExamParser::CheckCancelled() const {
    if (FCancelled.load(std::memory_order_relaxed))
        throw EZELImportCancelled(LocalizedText(QStringLiteral("IMPORT_CANCELLED")));
}

void TExamParser::DoProgress(int APercent) {
    CheckCancelled();
    if (APercent == FLastProgress)
        return;
    FLastProgress = APercent;
    if (OnProgress)
        OnProgress(APercent);
}

void TExamParser::AddQuestion(TRichDocument& ABlock, int AType, const QStringList* AExhibits,
                              THeaderMatch* AHeader) {
    if (ABlock.IsEmpty())
        return;
    std::unique_ptr<TRVFQuestion> question =
        CreateParsedQuestion(AType, std::move(ABlock), FStyle, FNumberRegEx, TempFilePath(), AHeader);
    if (AExhibits)
        question->ExhibitList() = *AExhibits;
    FQuestions.push_back(std::move(question));
    ABlock.Clear();
}

void TExamParser::SplitIntoBlocks(const TRichDocument& ASource, const std::function<void(TRichDocument&)>& APrepare,
                                  const std::function<QStringList(TRichDocument&)>& ATakeExhibits) {
    TRichDocument source = ASource;
    SplitIntoBlocks(std::move(source), APrepare, ATakeExhibits);
}

void TExamParser::SplitIntoBlocks(TRichDocument&& ASource, const std::function<void(TRichDocument&)>& APrepare,
                                  const std::function<QStringList(TRichDocument&)>& ATakeExhibits) {
    // The headers are found first; then the source is cut into its blocks
    // at once (never held twice), and each block becomes its question. The
    // bar runs to half-way over the lines, then on by question.
    const TParagraphIndex index(ASource);
    const int count = index.Count();
    SetComment(LocalizedText(QStringLiteral("PARSING_DESCRIPTION")));
    std::vector<int> headers;  // paragraph of each question's header
    std::vector<int> types;
    std::vector<THeaderMatch> matches;
    for (int p = 0; p < count; ++p) {
        THeaderMatch match;
        const int kind = MayStartQuestion(p) ? MatchHeader(GetParagraphText(ASource, index, p), match) : -1;
        if (kind >= 0) {
            // Refused once past the bound: a parse of millions of one-line
            // questions would hold each twice over.
            if (headers.size() > static_cast<size_t>(kMaxImportQuestions))
                break;
            headers.push_back(p);
            types.push_back(kind);
            matches.push_back(std::move(match));
        }
        DoProgress(count > 0 ? qRound(double(p + 1) / count * 50) : 50);
    }
    if (headers.size() > static_cast<size_t>(kMaxImportQuestions))
        throw EZELImportError(FormatText(LocalizedText(QStringLiteral("IMPORT_FILE_TOO_MANY_QUESTIONS")),
                                         {LocalizedNumber(kMaxImportQuestions)}));
    std::vector<TParagraphRange> ranges;
    ranges.reserve(headers.size() + 1);
    ranges.emplace_back(0, (headers.empty() ? count : headers.front()) - 1);
    for (size_t i = 0; i < headers.size(); ++i)
        ranges.emplace_back(headers[i], (i + 1 < headers.size() ? headers[i + 1] : count) - 1);
    std::vector<TRichDocument> blocks = CutParagraphRanges(ASource, index, ranges);

    TRichDocument& description = blocks.front();
    if (description.ItemCount() > kMaxImportDescriptionItems) {
        description.Clear();
        if (DescriptionWanted)
            WarnAt(0, FormatText(LocalizedText(QStringLiteral("IMPORT_DESCRIPTION_TOO_LONG")),
                                 {LocalizedNumber(kMaxImportDescriptionItems)}));
    }
    if (APrepare)
        APrepare(description);
    StoreDocument(description, FDescriptionStream);
    description.Clear();

    const QString questionTemplate = LocalizedText(QStringLiteral("PARSING_QUESTEION"));
    const int questions = static_cast<int>(headers.size());
    for (int i = 0; i < questions; ++i) {
        if (OnComment)
            SetComment(FormatText(questionTemplate, {QString::number(i + 1)}));
        TRichDocument& block = blocks[static_cast<size_t>(i) + 1];
        if (APrepare)
            APrepare(block);
        // A block changed on the way keeps its header line or not: the
        // question compares the line before it uses the match.
        if (ATakeExhibits) {
            const QStringList exhibits = ATakeExhibits(block);
            AddQuestion(block, types[static_cast<size_t>(i)], &exhibits, &matches[static_cast<size_t>(i)]);
        } else {
            AddQuestion(block, types[static_cast<size_t>(i)], nullptr, &matches[static_cast<size_t>(i)]);
        }
        block = TRichDocument();
        DoProgress(50 + qRound(double(i + 1) / questions * 50));
    }
    DoProgress(100);
    // Numbered as the progress comments number the questions; one above
    // the first question stays as it is.
    // In the order of the questions, whichever step found them, and each
    // reason once per question with the number of pictures it left out: a
    // question of a thousand bad pictures gets one line, and says so.
    std::stable_sort(FPendingWarnings.begin(), FPendingWarnings.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    struct TLine {
        qsizetype Question;
        QString Text;
        int Count;
    };
    std::vector<TLine> lines;
    QHash<QString, size_t> lineOf;
    for (const auto& [paragraph, text] : FPendingWarnings) {
        const qsizetype n = std::upper_bound(headers.cbegin(), headers.cend(), paragraph) - headers.cbegin();
        const QString key = QString::number(n) + u'\n' + text;
        if (const auto found = lineOf.constFind(key); found != lineOf.constEnd()) {
            ++lines[*found].Count;
        } else {
            lineOf.insert(key, lines.size());
            lines.push_back({n, text, 1});
        }
    }
    const QString inQuestion = LocalizedText(QStringLiteral("IMPORT_WARNING_IN_QUESTION"));
    for (const TLine& line : lines) {
        const QString text = line.Count > 1 ? LeftOutCountText(line.Text, line.Count) : line.Text;
        FWarnings << (line.Question > 0 ? FormatText(inQuestion, {QString::number(line.Question), text}) : text);
    }
    FPendingWarnings.clear();
}

// ---- reading sources ----

namespace {

// A source that is no regular file (a named pipe, a device): read without
// blocking, so that AWhileWaiting (a cancel check) runs while no writer
// has come or its bytes are slow to arrive. Ends when the writer closes.
QByteArray ReadWaitingSource(const QString& AFileName, const std::function<void()>& AWhileWaiting) {
    const int fd = ::open(QFile::encodeName(AFileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError(LocalizedText(QStringLiteral("IMPORT_FILE_OPEN_ERROR")));
    struct TCloser {
        int Fd;
        ~TCloser() { ::close(Fd); }
    } closer{fd};
    QByteArray data;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        if (AWhileWaiting)
            AWhileWaiting();
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, 50);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        if (ready < 0)
            throw EFOpenError(LocalizedText(QStringLiteral("IMPORT_FILE_OPEN_ERROR")));
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            data.append(buffer.data(), n);
            if (data.size() > kMaxImportSourceBytes)
                throw EZELImportError(LocalizedText(QStringLiteral("IMPORT_FILE_TOO_LARGE")));
        } else if (n == 0) {
            return data;
        } else if (errno != EAGAIN && errno != EINTR) {
            throw EFOpenError(LocalizedText(QStringLiteral("IMPORT_FILE_OPEN_ERROR")));
        }
    }
}

}  // namespace

QByteArray ReadImportSourceFile(const QString& AFileName, const std::function<void()>& AWhileWaiting) {
    if (const QFileInfo info(AFileName); info.exists() && !info.isFile())
        return ReadWaitingSource(AFileName, AWhileWaiting);
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(LocalizedText(QStringLiteral("IMPORT_FILE_OPEN_ERROR")));
    const qint64 size = file.size();
    if (size > kMaxImportSourceBytes)
        throw EZELImportError(LocalizedText(QStringLiteral("IMPORT_FILE_TOO_LARGE")));
    // Read in pieces up to the limit: a buffer of the file's own size (and
    // one byte to see it did not grow), never one of the limit's, and a file
    // that tells no size (a device, a pipe) still stops at the limit.
    // The pieces are small enough that AWhileWaiting (a cancel check) runs
    // every few milliseconds on a slow disk too.
    QByteArray data;
    data.reserve(std::min(size + 1, kMaxImportSourceBytes + 1));
    constexpr qint64 kPiece = 1024 * 1024;
    while (data.size() <= kMaxImportSourceBytes) {
        if (AWhileWaiting)
            AWhileWaiting();
        const qsizetype at = data.size();
        // Within the room the file's size gave (its last byte tells the end
        // without growing the buffer), then on by pieces for a file that grew.
        const qint64 room = data.capacity() - at;
        const qint64 want = std::min(room > 0 ? std::min(kPiece, room) : kPiece, kMaxImportSourceBytes + 1 - at);
        data.resize(at + want);
        const qint64 got = file.read(data.data() + at, want);
        data.resize(at + std::max<qint64>(got, 0));
        if (got <= 0)
            break;
    }
    if (data.size() > kMaxImportSourceBytes)
        throw EZELImportError(LocalizedText(QStringLiteral("IMPORT_FILE_TOO_LARGE")));
    return data;
}

namespace {

// AData decoded a megabyte at a time into one buffer, so that a Cancel is
// heard while a large source is decoded.
QString DecodeInPieces(QStringDecoder& ADecoder, const QByteArray& AData) {
    QString text(ADecoder.requiredSpace(AData.size()), Qt::Uninitialized);
    QChar* end = text.data();
    constexpr qsizetype kPiece = 1024 * 1024;
    for (qsizetype at = 0; at < AData.size(); at += kPiece) {
        PollWorkNow();
        end = ADecoder.appendToBuffer(end, QByteArrayView(AData).sliced(at, std::min(kPiece, AData.size() - at)));
    }
    text.truncate(end - text.constData());
    return text;
}

// Whether an 8-bit text reads as Windows-1251 Cyrillic: most of its
// upper-half bytes stand in runs of three or more letters (words), where
// Western text has an accented letter, or two, among plain ones.
bool LooksCyrillic(const QByteArray& AData) {
    const auto letter = [](unsigned char AByte) { return AByte >= 0xC0 || AByte == 0xA8 || AByte == 0xB8; };
    qsizetype upper = 0;
    qsizetype inWords = 0;
    qsizetype run = 0;
    for (qsizetype i = 0; i <= AData.size(); ++i) {
        const unsigned char byte = i < AData.size() ? static_cast<unsigned char>(AData[i]) : 0;
        if (byte >= 0x80)
            ++upper;
        if (i < AData.size() && letter(byte)) {
            ++run;
            continue;
        }
        if (run >= 3)
            inWords += run;
        run = 0;
    }
    return upper > 0 && inWords * 2 >= upper;
}

}  // namespace

QString TRTFExamParser::DecodePlainText(const QByteArray& AData) {
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(AData)) {
        QStringDecoder decoder(*bom);
        return DecodeInPieces(decoder, AData);
    }
    if (AData.contains('\0'))
        throw EZELImportError(LocalizedText(QStringLiteral("IMPORT_NOT_TEXT_FILE")));
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = DecodeInPieces(utf8, AData);
    if (!utf8.hasError())
        return text;
    text = QString();
    // Not UTF-8: a text saved in the 8-bit code page of an older editor.
    // The system's own page is UTF-8 as a rule and would turn each of its
    // letters into the replacement character, so the page is told from the
    // text: Cyrillic words are runs of upper-half bytes, Western accents
    // stand alone among plain letters.
    QStringDecoder eightBit(LooksCyrillic(AData) ? "windows-1251" : "windows-1252");
    if (!eightBit.isValid())
        eightBit = QStringDecoder(QStringConverter::Latin1);
    return DecodeInPieces(eightBit, AData);
}

namespace {

[[noreturn]] void RefuseTooManyItems() {
    throw EZELImportError(
        FormatText(LocalizedText(QStringLiteral("IMPORT_FILE_TOO_MANY_ITEMS")), {LocalizedNumber(kMaxImportItems)}));
}

}  // namespace

void TRTFExamParser::LoadPlainText(const QString& AText, TRichDocument& ADest,
                                   const std::function<void(int)>& AOnLines) const {
    if (!LinesToDocument(AText, ADest, kMaxImportItems, AOnLines))
        RefuseTooManyItems();
}

namespace {

// Reduces a picture read from RTF: PNG pictures, and pictures with a side
// above 1000 pixels, become JPEG; unless AKeepSize the larger ones are
// scaled so that their longer side is 1000. False when APicture stays as it
// is; one that does not decode is emptied.
bool ConvertImportPicture(TRichPicture& APicture, bool AKeepSize) {
    QBuffer buffer(&APicture.Data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    AllowImportPictureSize(reader);
    const QSize size = reader.size();
    if (!size.isValid()) {
        APicture.Data.clear();
        return true;
    }
    const bool large = size.width() > kMaxPictureSide || size.height() > kMaxPictureSide;
    if (APicture.Format != rpfPNG && !large) {
        // Kept as it is once it is seen to decode: one damaged behind a
        // good header would show as a broken picture wherever it is shown.
        if (!reader.read().isNull())
            return false;
        APicture.Data.clear();
        return true;
    }
    if (large && !AKeepSize)
        reader.setScaledSize(size.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) {
        APicture.Data.clear();
        return true;
    }
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(0, 0, image);
    }
    const TRVVAlign align = APicture.VAlign;
    APicture = TRichPicture::FromImage(flat, rpfJPEG, 90);
    APicture.VAlign = align;
    return true;
}

bool IsPaletteFont(const QString& AName) {
    return AName.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0 ||
           AName.compare(QStringLiteral("Courier New"), Qt::CaseInsensitive) == 0;
}

int ShiftKind(int AVShift) { return AVShift > 0 ? 1 : (AVShift < 0 ? -1 : 0); }

// The folding rule: emphasis, colour, sub/superscript kind and link; the
// font name only for the two fonts the palette tells apart.
bool FoldsOnto(const TFontInfo& AItem, const TFontInfo& AStyle) {
    if (AItem.Style != AStyle.Style || AItem.Color != AStyle.Color || ShiftKind(AItem.VShift) != ShiftKind(AStyle.VShift) ||
        AItem.Jump != AStyle.Jump)
        return false;
    if (IsPaletteFont(AItem.FontName))
        return AItem.FontName.compare(AStyle.FontName, Qt::CaseInsensitive) == 0;
    return true;
}

// The sheet's first text styles, the palette the folding maps onto.
constexpr int kPaletteStyles = 22;

// What the folding reads of a run's font and nothing more: runs that differ
// only in what it ignores (size, back colour, a font other than the two the
// palette tells apart) share one style from the start, so a source that
// changes its format run by run is held as few items and styles as one
// written in a single format.
TFontInfo FoldClass(const TFontInfo& AFont) {
    TFontInfo fold;
    fold.FontName = IsPaletteFont(AFont.FontName) ? AFont.FontName : QString();
    fold.Style = AFont.Style;
    fold.Color = AFont.Color;
    fold.VShift = AFont.VShift;
    fold.Jump = AFont.Jump;
    fold.JumpCursor = AFont.JumpCursor;
    return fold;
}

}  // namespace

void TRTFExamParser::LoadRTF(const QByteArray& AData, TRichDocument& ADest) {
    bool keepSize = false;
    const bool havePattern = !FQuestionNumberFormatRegExpr.isEmpty() && FNumberRegEx.isValid();
    TRTFReadOptions options;
    options.ParaStyleNo = 0;
    options.LineBreaksAsParagraphs = true;
    options.OnProgress = [this](int APercent) { DoProgress(APercent); };
    options.MaxItems = kMaxImportItems;
    options.OnTooManyItems = [] { RefuseTooManyItems(); };
    options.OnPoll = [this] { CheckCancelled(); };
    // The colours of the palette. A run in any other colour folds as a run
    // in any other colour does (onto no palette style, into an extra style
    // that takes the palette's colour): such runs share one colour from the
    // start, so a source of thousands of colours keeps few styles.
    QSet<QRgb> paletteColours;
    std::optional<QColor> otherColour;
    options.TextStyleOf = [&](const TFontInfo& AFont) {
        if (const int found = FStyle.FindTextStyle(AFont); found >= 0)
            return found;
        // The first styles read complete the palette and stay whole; a
        // symbol font keeps its own style, as each of its runs becomes one
        // bullet.
        if (FStyle.TextStyleCount() < kPaletteStyles || AFont.Charset == kSymbolCharset)
            return FStyle.AddTextStyle(AFont);
        TFontInfo fold = FoldClass(AFont);
        if (!fold.Jump) {
            if (paletteColours.isEmpty())
                for (int i = 0; i < kPaletteStyles; ++i)
                    paletteColours.insert(std::as_const(FStyle.TextStyles)[static_cast<size_t>(i)].Color.rgba());
            if (!paletteColours.contains(fold.Color.rgba())) {
                if (!otherColour)
                    otherColour = fold.Color;
                fold.Color = *otherColour;
            }
        }
        return FStyle.FindOrAddTextStyle(fold);
    };
    options.OnParagraphEnd = [&](const QString& AText) {
        if (!havePattern || AText.size() >= 16)
            return;
        const QRegularExpressionMatch match = FNumberRegEx.match(AText);
        if (match.hasMatch()) {
            const QString word = match.captured(4);
            keepSize = word == QStringLiteral("HOTSPOT") || word == QStringLiteral("DRAG DROP");
        }
    };
    // Reading only tells each picture's size by its header and counts it:
    // a source of too many pictures is refused before one is decoded. The
    // pictures are converted once the whole source is read, each distinct
    // one once however often it is placed.
    TPictureBudget budget;
    // Each picture read (by its bytes' address): its size mode and the
    // paragraph it falls in.
    struct TPictureRead {
        bool KeepSize = false;
        int Paragraph = 0;
    };
    QHash<const char*, TPictureRead> pictures;
    options.OnPicture = [&](TRichPicture& APicture, int AParagraph) {
        CheckCancelled();
        // Metafiles, device-independent bitmaps, a picture of no kind: the
        // reader leaves them out, and the author hears of it.
        if (APicture.Format == rpfUnknown) {
            APicture.Data.clear();
            WarnAt(AParagraph, LocalizedText(QStringLiteral("IMPORT_PICTURE_UNREADABLE")));
            return;
        }
        const QSize size = PictureHeaderSize(APicture.Data);
        if (!size.isValid() || PictureTooLarge(size)) {
            APicture.Data.clear();
            WarnAt(AParagraph, LocalizedText(size.isValid() ? QStringLiteral("IMPORT_PICTURE_TOO_LARGE")
                                                            : QStringLiteral("IMPORT_PICTURE_UNREADABLE")));
            return;
        }
        budget.Spend(size);
        pictures.insert(APicture.Data.constData(), {keepSize, AParagraph});
    };
    ReadRTF(AData, ADest, FStyle, options);
    // Converted pictures by their bytes and size mode; none when the
    // picture stays as it is.
    QHash<QPair<QByteArray, bool>, std::optional<TRichPicture>> converted;
    const int pictureCount = static_cast<int>(pictures.size());
    const QString convertingTemplate = LocalizedText(QStringLiteral("IMPORT_CONVERTING_PICTURES"));
    int pictureNo = 0;
    ADest.ForEachItem([&](TRichDocument& ADocument, int AItemNo) {
        TRichItem& item = ADocument.Items[static_cast<size_t>(AItemNo)];
        if (item.Kind != rikPicture || item.Picture->Data.isEmpty())
            return true;
        const auto read = pictures.constFind(item.Picture->Data.constData());
        const bool known = read != pictures.constEnd();
        // Told per picture: converting a large one takes a while.
        if (known && pictureCount > 0) {
            ++pictureNo;
            SetComment(FormatText(convertingTemplate, {QString::number(pictureNo), QString::number(pictureCount)}));
            DoProgress(qRound(double(pictureNo - 1) / pictureCount * 100));
        }
        const QPair<QByteArray, bool> key(item.Picture->Data, known && read->KeepSize);
        auto found = converted.constFind(key);
        if (found == converted.constEnd()) {
            CheckCancelled();
            TRichPicture picture = item.Picture;
            found = converted.insert(key, ConvertImportPicture(picture, key.second)
                                              ? std::optional<TRichPicture>(std::move(picture))
                                              : std::nullopt);
        }
        if (!found->has_value())
            return true;
        if ((*found)->Data.isEmpty()) {
            // A picture that does not decode is left out, as one whose
            // header says nothing; its paragraph stays.
            WarnAt(known ? read->Paragraph : 0, LocalizedText(QStringLiteral("IMPORT_PICTURE_UNREADABLE")));
            TRichItem empty;
            empty.ParaNo = item.ParaNo;
            empty.Start = item.Start;
            item = std::move(empty);
            return true;
        }
        const TRVVAlign align = item.Picture->VAlign;
        item.Picture = **found;
        item.Picture->VAlign = align;
        return true;
    });
    converted.clear();
    pictures.clear();

    // Folding onto the palette: the sheet's first 22 text styles.
    const int palette = std::min(kPaletteStyles, FStyle.TextStyleCount());
    // The extra styles, and beside them what the folding rule compares of
    // each, so that a source of many formats folds in linear time: with the
    // font name (items in a palette font) and without it (other fonts).
    TStyleList<TFontInfo> extra;
    TStyleList<TFontInfo> extraWithFont;
    TStyleList<TFontInfo> extraAnyFont;
    auto foldKey = [](const TFontInfo& AStyle, bool AWithFont) {
        TFontInfo key;
        key.FontName = AWithFont ? AStyle.FontName : QString();
        key.Style = AStyle.Style;
        key.Color = AStyle.Color;
        key.VShift = ShiftKind(AStyle.VShift);
        key.Jump = AStyle.Jump;
        return key;
    };
    // Per source style: its folded number (a style's items fold alike).
    QHash<int, int> folded;
    auto fold = [&](int AStyleNo) {
        if (const auto known = folded.constFind(AStyleNo); known != folded.constEnd())
            return *known;
        TFontInfo item = FStyle.TextStyleOrDefault(AStyleNo);
        if (item.Jump) {
            item.Color = QColor(0, 0, 255);
            item.SetStyleBit(rvfsUnderline, true);
        }
        int result = -1;
        for (int i = 0; i < palette && result < 0; ++i)
            if (FoldsOnto(item, std::as_const(FStyle.TextStyles)[static_cast<size_t>(i)]))
                result = i;
        const bool withFont = IsPaletteFont(item.FontName);
        if (result < 0) {
            const int k = (withFont ? extraWithFont : extraAnyFont).Find(foldKey(item, withFont));
            if (k >= 0)
                result = palette + k;
        }
        if (result < 0) {
            const bool courier = item.FontName.compare(QStringLiteral("Courier New"), Qt::CaseInsensitive) == 0;
            TFontInfo style = FStyle.TextStyleOrDefault(courier && palette > 2 ? 2 : 0);
            style.Standard = false;
            style.Style = item.Style;
            style.VShift = item.VShift;
            if (item.Jump) {
                style.Jump = true;
                style.JumpCursor = item.JumpCursor;
                style.Color = item.Color;
            }
            // An item whose colour no palette or extra style has would make
            // a new style each time; one equal to a palette style or to an
            // extra style already made is that style.
            for (int i = 0; i < palette && result < 0; ++i)
                if (std::as_const(FStyle.TextStyles)[static_cast<size_t>(i)].IsEqual(style))
                    result = i;
            if (result < 0) {
                int k = extra.Find(style);
                if (k < 0) {
                    extra.push_back(style);
                    extraWithFont.push_back(foldKey(style, true));
                    extraAnyFont.push_back(foldKey(style, false));
                    k = static_cast<int>(extra.size()) - 1;
                }
                result = palette + k;
            }
        }
        folded.insert(AStyleNo, result);
        return result;
    };
    bool first = true;
    bool previousNumbered = false;
    ADest.ForEachItem([&](TRichDocument& ADocument, int AItemNo) {
        CheckCancelled();
        TRichItem& item = ADocument.Items[static_cast<size_t>(AItemNo)];
        item.ParaNo = 0;
        if (item.Kind == rikListMarker) {
            if (item.Marker->ListNo >= 0 && item.Marker->ListNo < FStyle.ListStyleCount() &&
                std::as_const(FStyle.ListStyles)[static_cast<size_t>(item.Marker->ListNo)].HasNumbering())
                ++FAutoNumberedParagraphs;
            if (item.Marker->ListNo > 4) {
                const bool numbered = item.Marker->ListNo < FStyle.ListStyleCount() &&
                                      std::as_const(FStyle.ListStyles)[static_cast<size_t>(item.Marker->ListNo)].HasNumbering();
                item.Marker->Level = 0;
                if (numbered) {
                    item.Marker->ListNo = 0;
                    if (first || !previousNumbered) {
                        item.Marker->Reset = true;
                        item.Marker->StartFrom = 1;
                    }
                } else {
                    item.Marker->ListNo = 1;
                }
                previousNumbered = numbered;
            }
        } else if (item.IsText()) {
            const TFontInfo& font = FStyle.TextStyleOrDefault(item.StyleNo);
            if (font.Charset == kSymbolCharset)
                item.Text = QStringLiteral("\u2022   ");
            ReplaceLoneSurrogates(item.Text);
            item.StyleNo = fold(item.StyleNo);
        }
        first = false;
        return true;
    });
    FStyle.DeleteTextStylesFrom(palette);
    FStyle.DeleteParaStylesFrom(22);
    for (const TFontInfo& style : extra)
        FStyle.AddTextStyle(style);
    ADest.ConvertUnknownStylesToZero(FStyle);

    SetComment(LocalizedText(QStringLiteral("IMPORT_SCAN_URLS")));
    LinkUrlsInParagraphs(ADest, FStyle, [this](int APercent) { DoProgress(APercent); });
}

void TRTFExamParser::ParseDocument(const TRichDocument& ASource) { SplitIntoBlocks(ASource); }

void TRTFExamParser::ParseDocument(TRichDocument&& ASource) { SplitIntoBlocks(std::move(ASource)); }

void TRTFExamParser::Parse(const QString& AFileName, const QString& AQuestionNumberFormatRegExpr, bool ARTFFile) {
    RunParse([&]() {
        Prepare(AQuestionNumberFormatRegExpr);
        FWarnings.clear();
        DoProgress(0);
        // A text source moves the bar while it is read, decoded and made
        // into lines, as the RTF reader moves it while it reads.
        const qint64 size = ARTFFile ? 0 : QFileInfo(AFileName).size();
        qint64 pieces = 0;
        QByteArray data = ReadImportSourceFile(AFileName, [&] {
            CheckCancelled();
            if (size > 0)
                DoProgress(static_cast<int>(std::min<qint64>(pieces++ * 1024 * 1024, size) * 5 / size));
        });
        TRichDocument source;
        if (ARTFFile) {
            LoadRTF(data, source);
            data.clear();
        } else {
            DoProgress(5);
            QString text = DecodePlainText(std::exchange(data, QByteArray()));
            DoProgress(15);
            LoadPlainText(std::exchange(text, QString()), source,
                          [this](int APercent) { DoProgress(15 + APercent * 85 / 100); });
        }
        ParseDocument(std::move(source));
    });
}

}  // namespace zel
