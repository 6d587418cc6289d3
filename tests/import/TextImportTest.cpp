// Plain-text import: the parser's cutting of blocks and questions, and the
// questions and file the processor makes of them.

#include "ImportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

#include "import/ImportParserRoutine.h"
#include "import/ImportProcessor.h"
#include "model/ZELQuestion.h"
#include "model/ZELWriter.h"

using namespace zel;
using namespace zel::test;

namespace {

TEST(TextImport, ImportsIntoANewFileWithDescriptionQuestionAndProperties) {
    TImportRun run;
    run.ImportLines({QStringLiteral("Intro"), QStringLiteral("1. What is it?"), QStringLiteral("A. one"),
                     QStringLiteral("B. two"), QStringLiteral("Answer: B"), QStringLiteral("Explanation text")},
                    qntNumberWithDot, QStringLiteral("Networking.txt"));

    EXPECT_EQ(Text(run.Document.Description()), QStringLiteral("Intro"));
    ASSERT_EQ(run.QuestionCount(), 1);
    auto* question = dynamic_cast<TMultipleChoiceQuestion*>(run.Question(0));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->ObjectTypeByte(), 0);
    EXPECT_EQ(question->ChoiceCount, 2);
    EXPECT_EQ(question->FormatVersion, 34);
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), QByteArray("B"));
    const std::vector<TRichDocument> blocks = Blocks(*question, question->QuestionData());
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(Text(blocks[0]), QStringLiteral("What is it?"));
    EXPECT_EQ(Text(blocks[1]), QStringLiteral("one"));
    EXPECT_EQ(Text(blocks[2]), QStringLiteral("two"));
    EXPECT_EQ(Text(blocks[3]), QStringLiteral("Explanation text"));

    const TZELFileProperties& properties = run.Document.FileProperties();
    EXPECT_EQ(properties.ExamTitle, QStringLiteral("Networking"));
    EXPECT_EQ(properties.ExamNumber, QStringLiteral("000-000"));
    EXPECT_EQ(properties.FileVersion, QStringLiteral("1.0"));
    EXPECT_EQ(properties.PassingScore, 800);
    EXPECT_EQ(properties.TimeLimit, 120);
    EXPECT_TRUE(properties.ShowDescription);
    EXPECT_GE(run.Changed, 1);
    EXPECT_TRUE(run.Warnings.isEmpty());
}

// What a single question block becomes, one line of source per row.
struct TTextCase {
    const char* Name;
    QStringList Lines;
    TQuestionNumberType NumberType;
    int Questions;     // questions imported
    int Type;          // type byte of the first
    QByteArray Answer;  // correct-answer bytes (fill in the blank: the text)
    int Choices;       // ChoiceCount of a multiple-choice question
};

TEST(TextImport, TableOfTextCases) {
    const QString question = QStringLiteral("1. Which?");
    const std::vector<TTextCase> cases = {
        {"two letters", {question, "A. a", "B. b", "C. c", "Answer: A, C"}, qntNumberWithDot, 1, 1, "AC", 3},
        {"letters joined by and", {question, "A. a", "B. b", "C. c", "D. d", "Answer: A and C and D"},
         qntNumberWithDot, 1, 1, "ACD", 4},
        {"trailing dot", {question, "A. a", "B. b", "C. c", "D. d", "ans: b, d."}, qntNumberWithDot, 1, 1, "BD", 4},
        {"letter past the choices", {question, "A. a", "B. b", "C. c", "D. d", "Answer: E"}, qntNumberWithDot, 1, 0,
         "", 4},
        {"no choices", {question, "Answer: A"}, qntNumberWithDot, 1, 0, "", 4},
        {"fill blank", {"2. FILL BLANK The capital of France is ___", "Answer: Paris"}, qntNumberWithDot, 1, 8,
         "Paris", 0},
        {"simulation", {"2. SIMULATION Type it", "Ans:   show run"}, qntNumberWithDot, 1, 8, "show run", 0},
        {"type word is case-sensitive", {"1. hotspot", "A. a", "B. b", "Answer: A"}, qntNumberWithDot, 1, 0, "A", 2},
        {"five digits are no header", {"12345. x", "A. a", "Answer: A"}, qntNumberWithDot, 0, 0, "", 0},
        {"Q1. is no number header", {"Q1. x", "A. a", "Answer: A"}, qntNumberWithDot, 0, 0, "", 0},
        {"number with a dot", {"7. x", "A. a", "B. b", "Answer: B"}, qntNumberWithDot, 1, 0, "B", 2},
        {"Q-prefixed number with a dot", {"q12. x", "A. a", "B. b", "Answer: B"}, qntQPrefixedNumberWithDot, 1, 0,
         "B", 2},
        {"Q-prefixed number on its own line", {"Q12 What is it", "A. a", "B. b", "Answer: B"},
         qntQPrefixedNumberOnSeparateLine, 1, 0, "B", 2},
        {"Q-prefix with a dot", {"Q. x", "A. a", "B. b", "Answer: B"}, qntQPrefixWithDot, 1, 0, "B", 2},
        {"user prefix", {"QUESTION NO: 3 x", "A. a", "B. b", "Answer: B"}, qntUserPrefix, 1, 0, "B", 2},
        {"A) then B. is one choice", {question, "A) x", "B. y", "Answer: A"}, qntNumberWithDot, 1, 0, "A", 1},
        {"choice after the answer", {question, "Answer: A", "A. late"}, qntNumberWithDot, 1, 0, "", 4},
    };
    for (const TTextCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TImportRun run;
        run.ImportLines(c.Lines, c.NumberType);
        ASSERT_EQ(run.QuestionCount(), c.Questions);
        if (c.Questions == 0)
            continue;
        TQuestion* q = run.Question(0);
        EXPECT_EQ(q->ObjectTypeByte(), c.Type);
        if (auto* fill = dynamic_cast<TFillInTheBlankQuestion*>(q)) {
            EXPECT_EQ(fill->CorrectAnswers(), QStringList{QString::fromUtf8(c.Answer)});
        } else if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(q)) {
            EXPECT_EQ(choice->CorrectAnswerData().Bytes(), c.Answer);
            EXPECT_EQ(choice->ChoiceCount, c.Choices);
            EXPECT_EQ(Blocks(*choice, choice->QuestionData()).size(), size_t(c.Choices + 2));
        } else {
            ADD_FAILURE() << "unexpected question class";
        }
    }
}

// A section line in each place the wizard's first page names, with what
// that page says it does there: the question is always put in the section;
// the line shows in the explanation after the answer line, is left out
// after the choices of a question without one, shows in the last choice
// between the choices and the answer line, and above the choices turns
// them into question text (or the explanation) so the answer finds none.
TEST(TextImport, ASectionLineDoesInEachPlaceWhatTheWizardSays) {
    const QString header = QStringLiteral("1. What is it?");
    const QString a = QStringLiteral("A. one");
    const QString b = QStringLiteral("B. two");
    const QString answer = QStringLiteral("Answer: B");
    const QString section = QStringLiteral("Section: Networking");
    const QString more = QStringLiteral("More");
    struct TCase {
        const char* Place;
        QStringList Lines;
        QString Question;
        QStringList Choices;  // four empty ones when none were read
        QByteArray Answer;
        QString Explanation;
    };
    const QStringList none = {QString(), QString(), QString(), QString()};
    const std::vector<TCase> cases = {
        {"after the answer line", {header, a, b, answer, section, more}, QStringLiteral("What is it?"),
         {QStringLiteral("one"), QStringLiteral("two")}, "B", section + u'\n' + more},
        {"after the choices, no answer line", {header, a, b, section, more}, QStringLiteral("What is it?"),
         {QStringLiteral("one"), QStringLiteral("two")}, "", more},
        {"between the choices and the answer line", {header, a, b, section, answer, more},
         QStringLiteral("What is it?"), {QStringLiteral("one"), QStringLiteral("two\n") + section}, "B", more},
        {"above the choices", {header, section, a, b, answer, more},
         QStringList{QStringLiteral("What is it?"), section, a, b}.join(u'\n'), none, "", more},
        {"above the choices, no answer line", {header, section, a, b, more}, QStringLiteral("What is it?"), none, "",
         QStringList{a, b, more}.join(u'\n')},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Place);
        TImportRun run;
        run.ImportLines(c.Lines);
        ASSERT_EQ(run.QuestionCount(), 1);
        TQuestion* question = run.Question(0);
        EXPECT_EQ(run.Document.SectionCollection().GetSectionTitle(question->SectionID()),
                  QStringLiteral("Networking"));
        EXPECT_EQ(question->CorrectAnswerData().Bytes(), c.Answer);
        const std::vector<TRichDocument> blocks = Blocks(*question, question->QuestionData());
        ASSERT_EQ(blocks.size(), static_cast<size_t>(c.Choices.size()) + 2);
        EXPECT_EQ(Text(blocks.front()), c.Question);
        for (qsizetype i = 0; i < c.Choices.size(); ++i)
            EXPECT_EQ(Text(blocks[static_cast<size_t>(i) + 1]), c.Choices[i]) << "choice " << i;
        EXPECT_EQ(Text(blocks.back()), c.Explanation);
    }
}

TEST(TextImport, QuestionTextLosesItsHeaderAndChoicesTheirMarks) {
    TImportRun run;
    run.ImportLines({"1. FILL BLANK  The capital is ___", "Answer: Paris", "Section: Geography", "", "Because."});
    auto* q = run.Question(0);
    ASSERT_NE(q, nullptr);
    const std::vector<TRichDocument> blocks = Blocks(*q, q->QuestionData());
    ASSERT_EQ(blocks.size(), 2u);
    // The header goes up to the type word; the blanks behind it stay.
    EXPECT_EQ(Text(blocks[0]), QStringLiteral("  The capital is ___"));
    // The section line after the answer stays in the explanation.
    EXPECT_EQ(Text(blocks[1]), QStringLiteral("Section: Geography\n\nBecause."));

    TImportRun sections;
    sections.ImportLines({"1. a?", "A. x", "B. y", "Section: Routing", "Answer: A", "2. b?", "A. x",
                          "Section:Routing", "3. c?", "Section: Switching"});
    ASSERT_EQ(sections.QuestionCount(), 3);
    const TZELSectionCollection& list = sections.Document.SectionCollection();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(sections.Question(0)->SectionID(), list.GetSectionID(QStringLiteral("Routing")));
    EXPECT_EQ(sections.Question(1)->SectionID(), list.GetSectionID(QStringLiteral("Routing")));
    EXPECT_EQ(sections.Question(2)->SectionID(), list.GetSectionID(QStringLiteral("Switching")));
    // With an answer line the section line before it ends the choice block.
    auto* first = dynamic_cast<TMultipleChoiceQuestion*>(sections.Question(0));
    EXPECT_EQ(Text(Blocks(*first, first->QuestionData())[2]), QStringLiteral("y\nSection: Routing"));
}

TEST(TextImport, AHeaderMatchIsTakenOnlyForTheLineItWasMadeOn) {
    // The parser hands each question the pattern's match on its header
    // line; a question whose first line is not that line (a block changed on
    // the way) matches again. A wrong match would cut "12. W".
    const QRegularExpression pattern(GetQuestionNumberPattern(qntNumberWithDot), QRegularExpression::CaseInsensitiveOption);
    const TRVStyle style;
    struct TCase {
        const char* Line;
        THeaderMatch Header;
        const char* Text;
    } cases[] = {
        {"12. What?", {QStringLiteral("12. What?"), 0, 4}, "What?"},
        {"12. What?", {QStringLiteral("1. Other"), 0, 5}, "What?"},
        // No group taken: the pattern runs (its group leaves the blanks).
        {"  12. What?", {QStringLiteral("  12. What?"), -1, 0}, "  What?"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        TRichDocument block;
        LinesToDocument(QString::fromUtf8(c.Line) + QStringLiteral("\nA. yes\nB. no\nAnswer: A"), block);
        THeaderMatch header = c.Header;
        auto parsed = CreateParsedQuestion(0, block, style, pattern, QString(), &header);
        EXPECT_EQ(Text(parsed->QuestionTextDocument()), QString::fromUtf8(c.Text));
        EXPECT_EQ(parsed->ChoiceCount(), 2);
        EXPECT_EQ(parsed->CorrectAnswer(), QStringLiteral("A"));
    }
}

TEST(TextImport, DescriptionIsEmptyWhenTheFirstLineIsAHeaderAndAllWithoutHeaders) {
    TImportRun headed;
    headed.ImportLines({"1. x", "A. a", "Answer: A"});
    EXPECT_TRUE(headed.Document.Description().IsEmpty() || Text(headed.Document.Description()).isEmpty());

    TImportRun plain;
    plain.ImportLines({"just text", "more text"});
    EXPECT_EQ(plain.QuestionCount(), 0);
    ASSERT_NE(plain.Exam(), nullptr);  // the empty exam is still made
    EXPECT_EQ(Text(plain.Document.Description()), QStringLiteral("just text\nmore text"));
}

TEST(TextImport, ReadsByBomThenUtf8ThenTheLocaleCodePage) {
    const QString text = QStringLiteral("1. Что это?\nA. да\nAnswer: A");
    QByteArray utf16 = QByteArray("\xFF\xFE");
    for (QChar c : text)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    EXPECT_EQ(TRTFExamParser::DecodePlainText(utf16), text);
    EXPECT_EQ(TRTFExamParser::DecodePlainText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
    EXPECT_EQ(TRTFExamParser::DecodePlainText(text.toUtf8()), text);
}

// A text saved in an 8-bit code page, as older editors save it: every
// letter arrives, none as the replacement character that a UTF-8 system
// page once gave them. Western text reads as Windows-1252, Cyrillic words
// as Windows-1251.
TEST(TextImport, AnEightBitSourceLosesNoLetter) {
    const struct {
        const char* Name;
        QByteArray Bytes;
        QString Text;
    } cases[] = {
        {"French", QByteArray("1. Qu\xE9""bec est o\xF9?"), QStringLiteral("1. Québec est où?")},
        {"German", QByteArray("Gr\xF6\xDF""e und F\xFC\xDF""e"), QStringLiteral("Größe und Füße")},
        {"quotes", QByteArray("\x93quoted\x94 \x80""5"), QStringLiteral("“quoted” €5")},
        {"Russian", QByteArray("1. \xD7\xF2\xEE \xFD\xF2\xEE?\nA. \xC4\xE0 \xB8\xEB\xEA\xE0"),
         QStringLiteral("1. Что это?\nA. Да ёлка")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TRTFExamParser::DecodePlainText(c.Bytes), c.Text);
    }
    // Through a whole import: the question and its choice keep their letters.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ansi.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1. Qu\xE9""bec est o\xF9?\nA. Canad\xE1\nB. France\nAnswer: A\n");
    file.close();
    TImportRun run;
    run.Parse(path);
    run.Import();
    ASSERT_EQ(run.QuestionCount(), 1);
    auto* question = dynamic_cast<TQuestion*>(run.Exam()->GetItem(0));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->FindTextInBlocks(QStringLiteral("Québec est où?"), {}));
    EXPECT_TRUE(question->FindTextInBlocks(QStringLiteral("Canadá"), {}));
}

// Half of a surrogate pair alone in a header (a damaged UTF-16 file, an RTF
// \u of one half) keeps its question: it reads as U+FFFD.
TEST(TextImport, ALoneSurrogateInAHeaderKeepsItsQuestion) {
    const QString text = QStringLiteral("1. First\nA. a\nAnswer: A\n2. Sec") + QChar(0xD800) +
                         QStringLiteral("ond\nA. b\nAnswer: A\n3. Th") + QChar(0xDC00) + QStringLiteral("ird\nA. c\nAnswer: A");
    QByteArray utf16 = QByteArray("\xFF\xFE");
    for (QChar c : text)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const QByteArray rtf = "{\\rtf1 1. First\\par A. a\\par Answer: A\\par 2. Sec\\u-10240?ond\\par A. b\\par "
                           "Answer: A\\par 3. Th\\u-9216?ird\\par A. c\\par Answer: A\\par}";
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Rtf;
    } cases[] = {{"utf16.txt", utf16, false}, {"halves.rtf", rtf, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImportRun run;
        run.Parse(WriteSourceFile(run.Dir, QString::fromLatin1(c.Name), c.Bytes), qntNumberWithDot, c.Rtf);
        ASSERT_EQ(run.Parser->QuestionCount(), 3);
        TRichDocument second;
        second.LoadFromBytes(run.Parser->GetQuestion(1)->QuestionTextStream().Bytes());
        EXPECT_EQ(second.PlainText(), QStringLiteral("Sec\uFFFDond"));
        EXPECT_EQ(run.Parser->GetQuestion(2)->CorrectAnswer(), QStringLiteral("A"));
    }
}

// Lines are cut at LF, CR and CR LF alone; a pair of surrogates stays, and
// only a half standing alone becomes U+FFFD, wherever it falls in a line.
TEST(TextImport, LinesSplitAtEveryBreakAndOnlyLoneSurrogateHalvesAreReplaced) {
    auto lines = [](const QString& AText) {
        TRichDocument document;
        LinesToDocument(AText, document);
        QStringList result;
        for (const TRichItem& item : document.Items) {
            EXPECT_TRUE(item.StartsParagraph());
            result << item.Text;
        }
        return result;
    };
    const QString pair = QString(QChar(0xD83D)) + QChar(0xDE00);
    const QString high(QChar(0xD800));
    const QString low(QChar(0xDC00));
    const QString bad(QChar::ReplacementCharacter);
    EXPECT_EQ(lines(QString()), QStringList{QString()});
    EXPECT_EQ(lines(QStringLiteral("a\r\nb\rc\nd\n")), (QStringList{"a", "b", "c", "d", ""}));
    EXPECT_EQ(lines(QStringLiteral("\n\r\n\r")), (QStringList{"", "", "", ""}));
    // Halves that do not pair: the wrong order, one at the very end, one
    // cut from its partner by a break.
    EXPECT_EQ(lines(low + high), QStringList{bad + bad});
    EXPECT_EQ(lines(QStringLiteral("ab") + high), QStringList{QStringLiteral("ab") + bad});
    EXPECT_EQ(lines(high + QStringLiteral("\n") + low), (QStringList{bad, bad}));
    // Each thing at every place of a long line, before, across and after
    // the blocks a scan may read at once.
    for (int at = 0; at < 40; ++at) {
        SCOPED_TRACE(at);
        const QString before(at, u'x');
        const QString after(40 - at, u'y');
        EXPECT_EQ(lines(before + pair + after), QStringList{before + pair + after});
        EXPECT_EQ(lines(before + high + after), QStringList{before + bad + after});
        EXPECT_EQ(lines(before + low + pair + after), QStringList{before + bad + pair + after});
        EXPECT_EQ(lines(before + QStringLiteral("\r\n") + after), (QStringList{before, after}));
        EXPECT_EQ(lines(before + QStringLiteral("\r") + pair + after), (QStringList{before, pair + after}));
        QString alone = before + high;
        ReplaceLoneSurrogates(alone);
        EXPECT_EQ(alone, before + bad);
    }
}

TEST(TextImport, LinesTakenOverGiveTheParagraphsOfTheirJoinedText) {
    const QString high(QChar(0xD800));
    const QString low(QChar(0xDC00));
    const QString pair = high + low;
    const QList<QStringList> cases = {
        {},
        {QString()},
        {QStringLiteral("one"), QString(), QStringLiteral("three")},
        {QStringLiteral("a\r\nb"), QStringLiteral("c\rd\n"), QStringLiteral("e")},
        {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("x")},
        {QStringLiteral("ab") + high, low + QStringLiteral("cd"), pair, QStringLiteral("z") + low},
        {QString(50, u'w') + pair + QString(50, u'w'), QStringLiteral("q")},
    };
    for (const QStringList& lines : cases) {
        SCOPED_TRACE(lines.join(u'|').toStdString());
        TRichDocument joined;
        LinesToDocument(lines.join(u'\n'), joined);
        QStringList given = lines;
        TRichDocument taken;
        taken.AddText(QStringLiteral("left over"), 0, 0);
        LinesToDocument(std::move(given), taken);
        EXPECT_TRUE(given.isEmpty());
        if (lines.isEmpty()) {
            // Nothing given is no paragraph; an empty joined text is one.
            EXPECT_TRUE(taken.IsEmpty());
            continue;
        }
        EXPECT_EQ(taken.SaveToBytes(), joined.SaveToBytes());
    }
}

TEST(TextImport, OneLetterLinesShareTheirTextUntilOneIsChanged) {
    TRichDocument document;
    LinesToDocument(QStringLiteral("a\na\n\u00e9\nab\na"), document);
    ASSERT_EQ(document.ItemCount(), 5);
    QStringList texts;
    for (const TRichItem& item : document.Items)
        texts << item.Text;
    EXPECT_EQ(texts, (QStringList{"a", "a", QStringLiteral("\u00e9"), "ab", "a"}));
    EXPECT_TRUE(document.Items[0].Text.isSharedWith(document.Items[4].Text));
    document.Items[0].Text += u'b';
    EXPECT_EQ(document.Items[0].Text, QStringLiteral("ab"));
    EXPECT_EQ(document.Items[4].Text, QStringLiteral("a"));
    EXPECT_EQ(AsciiCharText(u'a'), QStringLiteral("a"));
}

TEST(TextImport, ARenumberedPieceIsStoredAsItsRenumberedCopyWouldBe) {
    // A source sheet whose styles past the standard ones land elsewhere in
    // the target: a target that already has a style the source lacks.
    TRVStyle source = MakeStyleMain();
    TFontInfo bold = source.TextStyles[0];
    bold.Standard = false;
    bold.SetStyleBit(rvfsBold, true);
    bold.Color = QColor(10, 20, 30);
    TFontInfo italic = bold;
    italic.SetStyleBit(rvfsItalic, true);
    const int boldNo = source.AddTextStyle(bold);
    const int italicNo = source.AddTextStyle(italic);
    TRVStyle target = MakeStyleMain();
    TFontInfo other = bold;
    other.Color = QColor(200, 0, 0);
    target.AddTextStyle(other);

    TRichDocument piece;
    piece.AddText(QStringLiteral("plain "), 0, 0);
    piece.AddText(QStringLiteral("bold "), boldNo);
    piece.AddText(QStringLiteral("both"), italicNo, 1);
    piece.AddListMarker(0, 0, 0);
    piece.AddText(QStringLiteral("again"), boldNo);

    TRVStyle viaCopyTarget = target;
    TRichStyleMapper viaCopy(source, viaCopyTarget);
    TRichDocument copy = piece;
    ASSERT_TRUE(viaCopy.MapDocument(copy));
    TRichStyleMapper mapper(source, target);
    EXPECT_EQ(mapper.MapToBytes(piece), copy.SaveToBytes());
    EXPECT_EQ(target.TextStyleCount(), viaCopyTarget.TextStyleCount());
    EXPECT_TRUE(target == viaCopyTarget);
    // The piece itself keeps its numbers.
    EXPECT_EQ(piece.Items[1].StyleNo, boldNo);
}

TEST(TextImport, RefusesBinaryAndOversizedFilesWithAMessageAndNoLeftovers) {
    TImportRun run;
    const QString binary = WriteSourceFile(run.Dir, QStringLiteral("program.txt"), QByteArray("\x7F" "ELF\0\0\1\0", 8));
    try {
        run.Parse(binary);
        FAIL() << "a binary file was read as text";
    } catch (const EZELImportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("IMPORT_NOT_TEXT_FILE"));
    }
    EXPECT_EQ(run.Parser->QuestionCount(), 0);
    EXPECT_TRUE(run.Parser->TempFilePath().isEmpty());
    EXPECT_FALSE(run.Parser->InProgress());

    // 200 MB, sparse: refused by its size before a byte is read.
    const QString huge = run.Dir.filePath(QStringLiteral("huge.txt"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(200LL * 1024 * 1024));
    }
    EXPECT_THROW(run.Parse(huge), EZELImportError);
    EXPECT_THROW(run.Parse(run.Dir.filePath(QStringLiteral("missing.txt"))), EZELException);

    // RTF groups nested 100,000 deep: refused with a message, nothing kept.
    const QString deep = WriteSourceFile(run.Dir, QStringLiteral("deep.rtf"),
                                         "{\\rtf1 1. x" + QByteArray(100000, '{') + QByteArray(100000, '}') + "}");
    try {
        run.Parse(deep, qntNumberWithDot, true);
        ADD_FAILURE() << "a 100,000 deep RTF was read";
    } catch (const EZELException& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(run.Parser->QuestionCount(), 0);
    EXPECT_TRUE(run.Parser->TempFilePath().isEmpty());
}

// Within the byte bound a source can still hold more lines, or more
// questions, than a parse keeps in memory: refused by the count, before the
// lines are held, with the bound in the message.
TEST(TextImport, RefusesASourceOfTooManyLinesOrQuestionsByTheirCount) {
    SetTextProvider([](const QString& AKey) { return AKey + QStringLiteral(" %d"); });
    struct TCase {
        const char* Name;
        QByteArray Source;
        QString Message;
    };
    // The bounds with their digits grouped.
    ASSERT_EQ(kMaxImportItems, 2000000);
    ASSERT_EQ(kMaxImportQuestions, 100000);
    const std::vector<TCase> cases = {
        {"empty lines past the bound", QByteArray(kMaxImportItems + 1, '\n'), "IMPORT_FILE_TOO_MANY_ITEMS 2,000,000"},
        {"headers past the bound", QByteArray("1.\n").repeated(kMaxImportQuestions + 1),
         "IMPORT_FILE_TOO_MANY_QUESTIONS 100,000"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TImportRun run;
        try {
            run.Parse(WriteSourceFile(run.Dir, QStringLiteral("many.txt"), c.Source));
            ADD_FAILURE() << "read";
        } catch (const EZELImportError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(run.Parser->QuestionCount(), 0);
        EXPECT_TRUE(run.Parser->TempFilePath().isEmpty());
    }
    SetTextProvider({});
    // At the bounds both still read.
    TImportRun run;
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("most.txt"),
                              QByteArray("1.\n").repeated(kMaxImportQuestions - 1) + "1. last"));
    EXPECT_EQ(run.Parser->QuestionCount(), kMaxImportQuestions);
}

// Lines are counted as a reader counts them: a line break that ends the
// file ends its last line and starts none. At the bound a file is read
// whatever its last line ends with; one line more is refused.
TEST(TextImport, TheLineBoundCountsTheLinesAFileHoldsWithOrWithoutAFinalBreak) {
    struct TCase {
        int Lines;
        const char* Break;  // between the lines, and after the last when Final
        bool Final;
        bool Read;
    };
    // The count is the same whatever the bound: the edges with a bound of
    // three, every break; then the bound itself, where a file past it is
    // refused before anything is made, and one of exactly the bound's lines
    // is read with or without its final break.
    const int small = 3;
    const std::vector<std::pair<int, std::vector<TCase>>> tables = {
        {small,
         {{small - 1, "\n", true, true},
          {small - 1, "\n", false, true},
          {small, "\n", true, true},
          {small, "\r\n", true, true},
          {small, "\r", true, true},
          {small, "\n", false, true},
          {small + 1, "\n", true, false},
          {small + 1, "\r\n", false, false},
          {small + 1, "\r", true, false}}},
        {kMaxImportItems,
         {{kMaxImportItems, "\n", false, true},
          {kMaxImportItems + 1, "\n", true, false},
          {kMaxImportItems + 1, "\n", false, false}}},
    };
    for (const auto& [bound, cases] : tables) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Lines << " lines of bound " << bound << ", final break " << c.Final
                                            << ", break " << QByteArray(c.Break).toHex().toStdString());
            // Empty lines, so that the bound's millions cost little; without
            // a final break the last line holds a word.
            const QString lineBreak = QString::fromLatin1(c.Break);
            const QString text = c.Final ? lineBreak.repeated(c.Lines) : lineBreak.repeated(c.Lines - 1) + u'x';
            TRichDocument document;
            EXPECT_EQ(LinesToDocument(text, document, bound), c.Read);
            if (c.Read) {
                // A final break still leaves its empty last paragraph.
                ASSERT_EQ(document.ItemCount(), c.Lines + (c.Final ? 1 : 0));
                EXPECT_EQ(document.Items.back().Text, c.Final ? QString() : QStringLiteral("x"));
            } else {
                EXPECT_EQ(document.ItemCount(), 0);
            }
        }
    }
    // An empty text holds no line; a lone break holds one.
    TRichDocument document;
    EXPECT_TRUE(LinesToDocument(QString(), document, 0));
    EXPECT_FALSE(LinesToDocument(QStringLiteral("\n"), document, 0));
    EXPECT_TRUE(LinesToDocument(QStringLiteral("\n"), document, 1));

    // Through the parse a user runs: a file of exactly the bound's lines
    // ending in a line break is read, its question found after them; one
    // line more is refused with the bound.
    SetTextProvider([](const QString& AKey) { return AKey + QStringLiteral(" %d"); });
    const QByteArray lines = QByteArray("e\n").repeated(kMaxImportItems - 1) + "1. Last question\n";
    TImportRun run;
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("bound.txt"), lines));
    ASSERT_EQ(run.Parser->QuestionCount(), 1);
    EXPECT_EQ(Text(run.Parser->GetQuestion(0)->QuestionTextDocument()), QStringLiteral("Last question"));
    try {
        run.Parse(WriteSourceFile(run.Dir, QStringLiteral("past.txt"), lines + "e"));
        ADD_FAILURE() << "read";
    } catch (const EZELImportError& e) {
        EXPECT_EQ(e.Message(), "IMPORT_FILE_TOO_MANY_ITEMS " + LocalizedNumber(kMaxImportItems));
    }
    SetTextProvider({});
}

// The description is shown whole on its page: text above the first
// question past its bound is left out with a word, the questions arrive.
TEST(TextImport, ADescriptionPastItsBoundIsLeftOutWithAWarning) {
    SetTextProvider([](const QString& AKey) { return AKey + QStringLiteral(" %d"); });
    for (const int lines : {kMaxImportDescriptionItems, kMaxImportDescriptionItems + 1}) {
        SCOPED_TRACE(lines);
        const bool kept = lines <= kMaxImportDescriptionItems;
        TImportRun run;
        run.Parse(WriteSourceFile(run.Dir, QStringLiteral("long.txt"),
                                  QByteArray("About\n").repeated(lines) + "1. q\nA. a\nAnswer: A"));
        EXPECT_EQ(run.Parser->QuestionCount(), 1);
        TRichDocument description;
        description.LoadFromBytes(run.Parser->DescriptionStream().Bytes());
        EXPECT_EQ(description.ItemCount(), kept ? lines : 0);
        EXPECT_EQ(run.Parser->Warnings(),
                  kept ? QStringList()
                       : QStringList{"IMPORT_DESCRIPTION_TOO_LONG " + LocalizedNumber(kMaxImportDescriptionItems)});
    }
    SetTextProvider({});
}

// A source is cut into its pieces by moving its items: every paragraph
// lands in its piece in order, those outside every range go, and the
// source ends empty, whichever piece is the large one.
TEST(TextImport, CuttingParagraphRangesMovesEachParagraphIntoItsPiece) {
    TRichDocument source;
    for (int i = 0; i < 12; ++i) {
        source.AddText(QStringLiteral("p%1").arg(i), 0, 0);
        if (i % 3 == 0)
            source.AddText(QStringLiteral("+"), 0);  // a second item on the line
    }
    struct TCase {
        const char* Name;
        std::vector<TParagraphRange> Ranges;
        std::vector<QString> Pieces;
    };
    const std::vector<TCase> cases = {
        {"the large piece last", {{0, 0}, {1, 1}, {3, 11}}, {"p0+", "p1", "p3+\np4\np5\np6+\np7\np8\np9+\np10\np11"}},
        {"the large piece first", {{0, 9}, {11, 11}}, {"p0+\np1\np2\np3+\np4\np5\np6+\np7\np8\np9+", "p11"}},
        {"every line a piece, empty ranges kept in place",
         {{0, -1}, {0, 1}, {2, 2}, {5, 4}, {3, 3}},
         {"", "p0+\np1", "p2", "", "p3+"}},
        {"one piece in the middle", {{4, 6}}, {"p4\np5\np6+"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRichDocument block = source;
        const TParagraphIndex index(block);
        const std::vector<TRichDocument> pieces = CutParagraphRanges(block, index, c.Ranges);
        EXPECT_TRUE(block.IsEmpty());
        ASSERT_EQ(pieces.size(), c.Pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].PlainText(), c.Pieces[i]) << i;
            if (!pieces[i].IsEmpty()) {
                EXPECT_TRUE(pieces[i].Items.front().StartsParagraph()) << i;
            }
        }
    }
}

TEST(TextImport, TemporaryFolderGoesWithTheParserAndAfterAFailure) {
    TImportRun run;
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("a.txt"), TextLines({"1. x", "A. a", "Answer: A"})));
    const QString folder = run.Parser->TempFilePath();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    // A second parse that fails takes the first parse's folder with it too.
    EXPECT_THROW(run.Parse(run.Dir.filePath(QStringLiteral("missing.txt"))), EZELException);
    EXPECT_FALSE(QFileInfo::exists(folder));
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("b.txt"), TextLines({"1. x"})));
    const QString second = run.Parser->TempFilePath();
    run.Parser.reset();
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST(TextImport, UserPrefixIsTakenLiterally) {
    IW_FORMAT_REGEX_N5() = MakeUserPrefixPattern(QStringLiteral("Q(1+"));
    TImportRun run;
    run.ImportLines({"Intro", "Q(1+ 1. first", "A. a", "Answer: A", "Q11 not a header", "Q(1+ 2 second"},
                    qntUserPrefix);
    IW_FORMAT_REGEX_N5() = MakeUserPrefixPattern(QStringLiteral("QUESTION NO:"));
    EXPECT_EQ(run.QuestionCount(), 2);
}

TEST(TextImport, PatternsAndTypeWords) {
    TRTFExamParser parser(MakeStyleMain());
    TImportRun run;
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("a.txt"), QByteArray("x")));
    const struct {
        const char* Text;
        bool Header;
        int Type;
    } cases[] = {
        {"1. HOTSPOT", true, 9},     {"1.HOTSPOT", true, 9},        {"1. hotspot", true, 0},
        {"3. DRAG DROP", true, 2},   {"4. FILLBLANK x", true, 8},   {"5. FILL BLANK", true, 8},
        {"  12. x", true, 0},        {"12345. x", false, 0},        {"x 1. y", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(run.Parser->IsQuestionStart(QString::fromUtf8(c.Text)), c.Header);
        EXPECT_EQ(run.Parser->GetQuestionType(QString::fromUtf8(c.Text)), c.Type);
    }
    EXPECT_TRUE(GetQuestionNumberPattern(5).isEmpty());
    EXPECT_EQ(GetQuestionNumberPattern(128 + 1), GetQuestionNumberPattern(1));
}

TEST(TextImport, ImportIntoAnOpenFileAddsAnExamAndKeepsTheProperties) {
    TImportRun run;
    run.Document.FileProperties().ExamTitle = QStringLiteral("Mine");
    run.Document.ExamCollection().AddNewExam(etStandard);
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("a.txt"), TextLines({"Intro", "1. x", "A. a", "Answer: A"})));
    run.Import(false);
    EXPECT_EQ(run.Document.FileProperties().ExamTitle, QStringLiteral("Mine"));
    EXPECT_TRUE(run.Document.Description().IsEmpty());
    EXPECT_EQ(run.Document.ExamCollection().ItemCount(), 2);
    EXPECT_EQ(run.QuestionCount(1), 1);
    EXPECT_EQ(run.Changed, 1);
}

// A parser of questions the test makes, with exhibit files.
class TMadeParser : public TRTFExamParser {
public:
    using TRTFExamParser::TRTFExamParser;
    void Add(const QString& AHeader, const QStringList& AExhibits) {
        TRichDocument block;
        block.AddText(AHeader, 0, 0);
        block.AddText(QStringLiteral("A. a"), 0, 0);
        block.AddText(QStringLiteral("Answer: A"), 0, 0);
        AddQuestion(block, 0, &AExhibits);
    }
};

// Cancel asked for as a text source starts to be read is heard while the
// file is read, decoded and made into lines: the parse never gets to
// cutting it into questions, and leaves nothing behind.
TEST(TextImport, CancelIsHeardWhileATextSourceIsReadAndDecoded) {
    TImportRun run;
    const QString path =
        WriteSourceFile(run.Dir, QStringLiteral("long.txt"), QByteArray("1. q\nA. a\nAnswer: A\n").repeated(100000));
    run.Parser = std::make_unique<TRTFExamParser>(run.Document.Style());
    TExamParser* parser = run.Parser.get();
    QStringList told;
    parser->OnComment = [&](const QString& AText) { told << AText; };
    parser->OnProgress = [&](int) { parser->Cancel(); };
    EXPECT_THROW(run.Parse(path), EZELImportCancelled);
    EXPECT_FALSE(told.contains(LocalizedText(QStringLiteral("PARSING_DESCRIPTION")))) << told.join(u'|').toStdString();
    EXPECT_EQ(parser->QuestionCount(), 0);
    EXPECT_TRUE(parser->TempFilePath().isEmpty());
}

// A large text source moves the bar while it is read, decoded and made into
// lines, before it is cut into questions, as an RTF source moves it while
// it is read: the bar never sits still at 0 % through the reading.
TEST(TextImport, TheBarMovesWhileATextSourceIsReadAndMadeIntoLines) {
    TImportRun run;
    const QString path = WriteSourceFile(run.Dir, QStringLiteral("long.txt"),
                                         "1. q\nA. a\nAnswer: A\n" + QByteArray("A line of the explanation\n").repeated(300000));
    run.Parser = std::make_unique<TRTFExamParser>(run.Document.Style());
    TExamParser* parser = run.Parser.get();
    const QString cutting = LocalizedText(QStringLiteral("PARSING_DESCRIPTION"));
    bool cut = false;
    std::vector<int> reading;
    parser->OnComment = [&](const QString& AText) { cut = cut || AText == cutting; };
    parser->OnProgress = [&](int APercent) {
        if (!cut)
            reading.push_back(APercent);
    };
    run.Parse(path);
    EXPECT_EQ(parser->QuestionCount(), 1);
    ASSERT_FALSE(reading.empty());
    EXPECT_TRUE(std::is_sorted(reading.begin(), reading.end())) << ::testing::PrintToString(reading);
    EXPECT_GE(std::count_if(reading.begin(), reading.end(), [](int APercent) { return APercent > 0 && APercent < 100; }),
              50)
        << ::testing::PrintToString(reading);
    EXPECT_GE(reading.back(), 95);
}

// An import into an open file that is cancelled half-way, or whose pictures
// pass the bound half-way, leaves the file as it was: its exam, its
// questions, its sections and its style sheet.
TEST(TextImport, ACancelledOrRefusedImportTakesBackAllItAdded) {
    QTemporaryDir dir;
    QImage wide(1000, 700, QImage::Format_RGB888);
    wide.fill(Qt::darkCyan);
    const QString exhibit = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(exhibit, "PNG", 100));
    ASSERT_GT(QFileInfo(exhibit).size(), 2000000);

    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "refused");
        TImportRun run;
        run.ImportLines({"1. First", "A. a", "Answer: A", "Section: Kept", "2. Second", "A. a", "Answer: A"});
        ASSERT_EQ(run.Document.SectionCollection().Count(), 1);
        const TRVStyle styles = run.Document.Style();
        run.Progress.clear();
        if (cancel) {
            // Its questions bring styles of their own.
            run.Parse(WriteSourceFile(run.Dir, QStringLiteral("more.rtf"),
                                      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\n"
                                      "\\pard\\qc 1. {\\b a}\\par\n\\pard Section: New one\\par\n"
                                      "\\pard\\qr 2. {\\f1\\i b}\\par\n\\pard Section: New two\\par\n"
                                      "\\pard 3. {\\ul\\fs40 c}\\par\nSection: Kept\\par\n4. d\\par\n5. e\\par}"),
                      qntNumberWithDot, true);
            run.CancelAfter = 2;
            EXPECT_THROW(run.Import(false), EZELImportCancelled);
            // Told question by question up to where it stopped.
            EXPECT_EQ(run.Progress, (std::vector<int>{0, 0, 1, 2}));
        } else {
            // Forty questions showing one 2 MB exhibit four times each.
            auto parser = std::make_unique<TMadeParser>(run.Document.Style());
            for (int i = 1; i <= 40; ++i)
                parser->Add(QStringLiteral("%1. q").arg(i), QStringList(4, exhibit));
            run.Parser = std::move(parser);
            try {
                run.Import(false);
                ADD_FAILURE() << "imported";
            } catch (const EZELImportError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("IMPORT_TOO_MANY_PICTURES"));
            }
            EXPECT_GT(run.Progress.size(), 5u);
        }
        EXPECT_EQ(run.Document.ExamCollection().ItemCount(), 1);
        EXPECT_EQ(run.QuestionCount(0), 2);
        ASSERT_EQ(run.Document.SectionCollection().Count(), 1);
        EXPECT_EQ(run.Document.SectionCollection().GetSection(0)->SectionTitle, QStringLiteral("Kept"));
        EXPECT_EQ(run.Document.SectionCollection().GetSection(0)->SectionID,
                  dynamic_cast<TMultipleChoiceQuestion*>(run.Question(0))->SectionID());
        EXPECT_EQ(run.Document.Style().TextStyleCount(), styles.TextStyleCount());
        EXPECT_EQ(run.Document.Style().ParaStyleCount(), styles.ParaStyleCount());
        EXPECT_TRUE(run.Document.Style() == styles);
    }
}

TEST(TextImport, CaseStudyFileGetsACaseStudyExamWithOneQuestionSet) {
    TImportRun run;
    run.Document.FileProperties().FileType = vftCaseStudy;
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("a.txt"), TextLines({"1. x", "A. a", "Answer: A"})));
    run.Import(false);
    auto* exam = dynamic_cast<TZELCaseStudyExam*>(run.Exam());
    ASSERT_NE(exam, nullptr);
    ASSERT_EQ(exam->ItemCount(), 1);
    auto* set = dynamic_cast<TZELQuestionSet*>(exam->GetItem(0));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->ItemCount(), 1);
}

TEST(TextImport, ImportedFileSavesAndLoadsBackWithEveryQuestion) {
    TImportRun run;
    run.ImportLines({"Intro", "1. a?", "A. x", "B. y", "Answer: A, B", "Why.", "2. FILL BLANK b?", "Answer: yes",
                     "3. c?", "Section: S", "Explained"});
    TMemoryStream file;
    run.Document.Save(file);
    TZELExamDocument loaded;
    file.Seek(0, TSeekOrigin::soBeginning);
    ASSERT_TRUE(loaded.Load(file));
    TZELExam* exam = loaded.ExamCollection().GetExam(0);
    ASSERT_NE(exam, nullptr);
    ASSERT_EQ(exam->ItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NO_THROW(exam->GetQuestion(i)->Check());
    }
    auto* first = dynamic_cast<TMultipleChoiceQuestion*>(exam->GetQuestion(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CorrectAnswerString(), QStringLiteral("AB"));
    EXPECT_EQ(dynamic_cast<TFillInTheBlankQuestion*>(exam->GetQuestion(1))->CorrectAnswers(),
              QStringList{QStringLiteral("yes")});
    EXPECT_EQ(Text(loaded.Description()), QStringLiteral("Intro"));
}

TEST(TextImport, PreviewShowsLetteredChoicesAnswerSectionAndExplanation) {
    TImportRun run;
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("a.txt"),
                              TextLines({"1. What?", "A. one", "B. two", "Section: Net", "Answer: B", "Because"})));
    ASSERT_EQ(run.Parser->QuestionCount(), 1);
    TRichDocument preview;
    run.Parser->GetQuestion(0)->FillPreview(preview);
    EXPECT_EQ(Text(preview), QStringLiteral("What?\n\nA. one\nB. two\nSection: Net\n\nIMPORT_WIZARD_PREVIEW_ANSWER: B\n"
                                            "IMPORT_WIZARD_PREVIEW_SECTION: Net\n\nBecause"));
}

}  // namespace
