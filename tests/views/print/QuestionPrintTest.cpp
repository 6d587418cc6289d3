/*
 * Tests that BuildQuestionPrint turns a question into a rich document. It takes the question, its
 * number, a correctness flag, an optional response stream and a section name, and emits only the
 * parts the print options select. It also checks that such documents print to PDF and to a
 * preview. Paragraphs flattens a document into one string per paragraph, so whole prints are
 * compared as string lists. ChoiceState and PlainString build response streams, and Print wraps
 * BuildQuestionPrint, passing no response when the state bytes are empty. The fixture keeps the
 * English text pack alive for each test, which makes the headings read in English.
 */
#include "support/ZelTest.h"

#include <QBuffer>
#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "model/AnswerPicturePainter.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "views/print/QuestionPrint.h"
#include "support/views/ViewsTestSupport.h"

using namespace zel;
using namespace zel::test;

namespace question_print_test {

// Every part the player can print; the shuffled-choice test expects all seven of them in order.
constexpr TZELPrintOptions kAll = PlayerQuestionPrintOptions;

// One line per paragraph: text items as they stand, a choice table as
// "[letter|choice]", a picture as "<width x height>".
QStringList Paragraphs(const TRichDocument& ADocument) {
    // A new line starts for any item that starts a paragraph, and also for the first item even if
    // it does not. This keeps lines.last() valid for every item.
    QStringList lines;
    for (const TRichItem& item : ADocument.Items) {
        if (item.StartsParagraph() || lines.isEmpty())
            lines << QString();
        QString& line = lines.last();
        if (item.IsText()) {
            line += item.Text;
        } else if (item.Kind == rikTable) {
            // Only the first row of a choice table is read, cell 0 holding the letter and cell 1
            // the choice text.
            const TRichTable& table = *item.Table();
            line += QStringLiteral("[%1|%2]").arg(DocumentText(table.Cell(0, 0).Document),
                                                  DocumentText(table.Cell(0, 1).Document));
        } else if (item.Kind == rikPicture) {
            // The display size is used, not the natural size, so pictures fitted to the page width
            // print at their fitted size.
            const QSize size = item.Picture->DisplaySize();
            line += QStringLiteral("<%1x%2>").arg(size.width()).arg(size.height());
        }
    }
    return lines;
}

// A choice state is the display order, one stored choice number per position, followed by the
// response letters. For example, {3, 1, 2} shows the third stored choice as A, the first as B and
// the second as C.
QByteArray ChoiceState(std::initializer_list<qint32> AOrder, const QString& AResponse) {
    TMemoryStream state;
    for (qint32 number : AOrder)
        WriteStreamInteger(number, state);
    WriteStreamString(AResponse, state);
    return state.Bytes();
}

// A fill-in-the-blank response is just the typed string.
QByteArray PlainString(const QString& AText) {
    TMemoryStream state;
    WriteStreamString(AText, state);
    return state.Bytes();
}

// Qt reads GIF but does not write it: a one-pixel GIF by hand. Header,
// a 1 x 1 screen with a two-colour table (white, black), an image
// descriptor, LZW data of minimum code size 2 (clear, index 0, end) and the
// trailer.
QByteArray OnePixelGif() {
    static const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                                          0xFF, 0xFF, 0xFF, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,
                                          2, 2, 0x44, 0x01, 0, ';'};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// The stream is always built, but it is passed only when there are state bytes; otherwise the
// print gets no response. The section name is always "Networking".
QStringList Print(TQuestion& AQuestion, TZELPrintOptions AOptions, const QByteArray& AState = {},
                  bool AIsCorrect = false, int ANumber = 1) {
    TMemoryStream state(AState);
    return Paragraphs(BuildQuestionPrint(AQuestion, ANumber, AIsCorrect, AState.isEmpty() ? nullptr : &state,
                                         QStringLiteral("Networking"), AOptions));
}

class QuestionPrint : public ::testing::Test {
protected:
    // Held by the fixture so every print in a test resolves its headings against the English pack.
    TEnglishPackTexts Texts;
};

}  // namespace question_print_test
using namespace question_print_test;

TEST_F(QuestionPrint, AllSevenPartsOfAShuffledChoiceResponseInOrder) {
    // Scrambled (63) and plain (22) questions print alike.
    for (int version : {63, 22}) {
        SCOPED_TRACE(version);
        auto question = MakeChoiceQuestion(version, qtSingleChoice, {"first", "second", "third"}, "A", 5, "What?");
        // With order {3, 1, 2} the stored correct answer A ("first") is shown at position B, so
        // the correct answer prints as B. An empty response prints "None (Incorrect)".
        const QStringList printed = Print(*question, kAll, ChoiceState({3, 1, 2}, QString()));
        EXPECT_EQ(printed, (QStringList{"QUESTION 1", "What?", "", "[A.|third]", "[B.|first]", "[C.|second]", "",
                                        "Correct Answer: B", "Candidate Response: None (Incorrect)",
                                        "Section: Networking", "", "Explanation/Reference:", "Because."}));
    }
}

TEST_F(QuestionPrint, ChoiceResponsesAndCorrectLettersFollowTheDisplayOrder) {
    auto question = MakeChoiceQuestion(63, qtMultipleChoice, {"w", "x", "y", "z"}, "AC");
    // The three options give the heading, the question text, a blank line, the four choice rows, a
    // blank line, the correct answer and the response. The choices sit at indexes 3 to 6, the
    // correct answer at 8 and the response at 9.
    const TZELPrintOptions options = vpoQuestion | vpoCorrectAnswer | vpoUserResponse;
    struct TCase {
        const char* Name;
        QByteArray State;
        bool IsCorrect;
        QStringList Choices;
        QString Correct;
        QString Response;
    } cases[] = {
        {"no response keeps the stored order", {}, false, {"[A.|w]", "[B.|x]", "[C.|y]", "[D.|z]"}, "AC", "None (Incorrect)"},
        {"shuffled", ChoiceState({4, 3, 2, 1}, "BD"), true, {"[A.|z]", "[B.|y]", "[C.|x]", "[D.|w]"}, "BD", "BD (Correct)"},
        // A damaged order (a choice twice) is no order: the stored one prints.
        {"damaged order", ChoiceState({1, 1, 2, 3}, "A"), false, {"[A.|w]", "[B.|x]", "[C.|y]", "[D.|z]"}, "AC", "A (Incorrect)"},
        {"short state", Int32s({2, 1}), false, {"[A.|w]", "[B.|x]", "[C.|y]", "[D.|z]"}, "AC", "None (Incorrect)"},
    };
    // Traced for "shuffled": order 4, 3, 2, 1 reverses the choices, so stored w and y (A and C)
    // now show at D and B, and the correct answer reads "BD". The response letters print as given,
    // with the verdict taken from IsCorrect. A repeated number or a state of only two integers
    // falls back to the stored order.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList printed = Print(*question, options, c.State, c.IsCorrect);
        EXPECT_EQ(printed.mid(3, 4), c.Choices);
        EXPECT_EQ(printed.value(8), QStringLiteral("Correct Answer: ") + c.Correct);
        EXPECT_EQ(printed.value(9), QStringLiteral("Candidate Response: ") + c.Response);
    }
}

TEST_F(QuestionPrint, EachPartPrintsAloneTheSameWay) {
    auto question = MakeChoiceQuestion(63, qtSingleChoice, {"first", "second", "third"}, "B", 5, "What?");
    // A case study sits between the question text and the choices.
    question->HasCaseStudy = true;
    question->CaseStudyTitle = QStringLiteral("Contoso");
    // The question data is rebuilt as six blocks: question text, case study text, three choices
    // and the explanation.
    question->QuestionData().Clear();
    AppendBlocks(*question, question->QuestionData(),
                 {TextBlock("What?"), TextBlock("Contoso runs two sites."), TextBlock("first"), TextBlock("second"),
                  TextBlock("third"), TextBlock("Because.")});
    EXPECT_EQ(Print(*question, vpoQuestion | vpoExplanation | vpoItemCaseStudy),
              (QStringList{"QUESTION 1", "What?", "", "Contoso (Case Study):", "Contoso runs two sites.", "",
                           "[A.|first]", "[B.|second]", "[C.|third]", "", "", "Explanation/Reference:", "Because."}));
    // The explanation printed alone still opens with an empty paragraph before its heading.
    EXPECT_EQ(Print(*question, vpoExplanation), (QStringList{"", "Explanation/Reference:", "Because."}));
    EXPECT_EQ(Print(*question, vpoQuestionSection), (QStringList{"Section: Networking"}));
    // Number 0 heads the text with the explanation heading.
    EXPECT_EQ(Print(*question, vpoQuestion, {}, false, 0).mid(0, 2),
              (QStringList{"Explanation/Reference:", "What?"}));
    // Every heading the print adds carries the tag "0".
    const TRichDocument document = BuildQuestionPrint(*question, 1, false, nullptr, QString(), kAll);
    // Items in style 1 are taken as the headings the print adds.
    for (const TRichItem& item : document.Items) {
        if (item.IsText() && item.StyleNo == 1) {
            EXPECT_EQ(item.Tag, QStringLiteral("0"));
        }
    }
}

TEST_F(QuestionPrint, FillInTheBlankPrintsJoinedAnswersAndTheResponse) {
    auto question = MakeBlankQuestion(63, {"router", "gateway"}, true, true, false);
    const TZELPrintOptions options = vpoCorrectAnswer | vpoUserResponse;
    // Several correct answers are joined with " -or- ", and an empty response prints as "None".
    EXPECT_EQ(Print(*question, options, PlainString("switch")),
              (QStringList{"Correct Answer: router -or- gateway", "Candidate Response: switch (Incorrect)"}));
    EXPECT_EQ(Print(*question, options, PlainString("router"), true).value(1),
              QStringLiteral("Candidate Response: router (Correct)"));
    EXPECT_EQ(Print(*question, options, PlainString(QString())).value(1),
              QStringLiteral("Candidate Response: None (Incorrect)"));
}

TEST_F(QuestionPrint, ExhibitHeadingsAndEveryPictureFormat) {
    auto question = MakeChoiceQuestion(63, qtSingleChoice, {"a", "b"}, "A");
    SetExhibits(*question, {{"Diagram", 2, PictureFile(30, 20, "PNG")}});
    // A single exhibit gets the plain "Exhibit:" heading, with its picture and a blank line after
    // it.
    EXPECT_EQ(Print(*question, vpoExhibits), (QStringList{"Exhibit:", "<30x20>", ""}));

    // GIF, JPEG and PNG exhibits all print their pictures.
    SetExhibits(*question, {{"One", 0, OnePixelGif()},
                            {"Two", 1, PictureFile(12, 10, "JPEG")},
                            {"Three", 2, PictureFile(14, 10, "PNG")},
                            {"Odd", 7, PictureFile(16, 10, "PNG")}});
    // With several exhibits each is headed "Name (exhibit):". The one whose kind number is 7
    // prints its heading only, with no picture and no blank line after it.
    EXPECT_EQ(Print(*question, vpoExhibits),
              (QStringList{"One (exhibit):", "<1x1>", "", "Two (exhibit):", "<12x10>", "", "Three (exhibit):",
                           "<14x10>", "", "Odd (exhibit):"}));
    // Without the option nothing of them prints.
    EXPECT_TRUE(Print(*question, vpoQuestionSection).filter(QStringLiteral("exhibit")).isEmpty());
}

TEST_F(QuestionPrint, WidePicturesShowAt600WithHalvesToEven) {
    // A picture wider than 600 is scaled so that its larger side becomes 600. For 700 by 900 the
    // scale is 600 / 900, giving a width of 466.67, which rounds to 467. Halves round to even:
    // 200.5 gives 200 and 201.5 gives 202.
    struct TCase {
        QSize Picture;
        QSize Shown;
    } cases[] = {
        {{1200, 400}, {600, 200}},
        {{700, 900}, {467, 600}},
        {{600, 800}, {600, 800}},  // not wider than 600: kept
        {{1200, 401}, {600, 200}}, // 200.5 rounds to the even 200
        {{1200, 403}, {600, 202}}, // 201.5 rounds to the even 202
        {{1000, 1000}, {600, 600}},
    };
    TRichDocument document;
    for (const TCase& c : cases)
        document.AddPicture(TRichPicture::FromData(PictureFile(c.Picture.width(), c.Picture.height())), 8);
    // Only the display size changes; the natural size stays the picture's own, as the next check
    // shows.
    TQuestion::FitPrintPictures(document);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(document.Items[i].Picture->DisplaySize(), cases[i].Shown);
        EXPECT_EQ(document.Items[i].Picture->NaturalSize(), cases[i].Picture);
    }
    // A question's print fits its own exhibits the same way.
    auto question = MakeChoiceQuestion(63, qtSingleChoice, {"a"}, "A");
    SetExhibits(*question, {{"Wide", 2, PictureFile(1200, 400)}});
    EXPECT_EQ(Print(*question, vpoExhibits).value(1), QStringLiteral("<600x200>"));
}

TEST_F(QuestionPrint, PictureKindsPrintHeadingsWithTheMarkInTheResponse) {
    // With no painter installed the picture kinds print only their texts. The hot-area print
    // therefore shows its heading and empty answer lines, with the verdict placed inside the
    // response heading.
    SetAnswerPicturePainter(nullptr);  // the texts alone
    auto question = MakeImageQuestion(63, qtHotArea, QImage(), Int32s({1, 0, 0, 5, 5}), QByteArray("\x01\0\0\0\x01", 5));
    EXPECT_EQ(Print(*question, vpoQuestion | vpoCorrectAnswer | vpoUserResponse, {}, true),
              (QStringList{"QUESTION 1", "Where?", "", "Hot Area:", "", "Correct Answer: ", "",
                           "Candidate Response (Correct): "}));
}

TEST_F(QuestionPrint, DamagedTextBlocksAbandonThePrint) {
    auto question = MakeChoiceQuestion(22, qtSingleChoice, {"a", "b"}, "A");
    // A block that announces more bytes than the stream holds.
    question->QuestionData().SetBytes(Int32s({500, 1, 2}));
    TRichDocument document;
    EXPECT_THROW(question->GetPrintPreview(document, vpoQuestion, 1, false, nullptr, QString()), EZELException);
}

// ---- printing to PDF ----

namespace {

// "/Type /Page" not followed by "s" counts page objects and skips the "/Pages" tree node. Latin-1
// keeps each byte as one character, so the binary parts of the file do not disturb the match.
int PdfPageCount(const QByteArray& APdf) {
    return static_cast<int>(
        QString::fromLatin1(APdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

}  // namespace

// One question of each kind is built, printed as number 3 in section "Unit", written to its own
// PDF, and required to fit on one page.
TEST_F(QuestionPrint, EveryKindPrintsToAPdfFileOffscreen) {
    QTemporaryDir dir;
    QImage background(300, 200, QImage::Format_RGB32);
    background.fill(Qt::white);
    std::vector<std::unique_ptr<TQuestion>> questions;
    questions.push_back(MakeChoiceQuestion(63, qtSingleChoice, {"Alpha", "Beta"}, "B", 5, "Choose one"));
    questions.push_back(MakeChoiceQuestion(63, qtMultipleChoice, {"Alpha", "Beta"}, "AB", 5, "Choose two"));
    questions.push_back(MakeBlankQuestion(63, {"Gamma"}, true, true, false));
    questions.push_back(MakeImageQuestion(63, qtSelectAndPlace, background,
                                          Int32s({0}), Int32s({0})));
    questions.push_back(MakeImageQuestion(63, qtPointAndShoot, background, {}, Int32s({10, 10, 50, 50})));
    questions.push_back(MakeImageQuestion(63, qtHotArea, background, Int32s({1, 0, 0, 20, 20}),
                                          QByteArray("\x01\0\0\0\x01", 5)));
    {
        // A drop-and-connect question is built by hand from a relationship count, the relationship
        // name, a byte, a box count and two box captions. It also gets a question text and an
        // explanation.
        auto connect = std::make_unique<TDropAndConnectQuestion>();
        connect->AssignQuestionType(qtDropAndConnect);
        TMemoryStream& data = connect->QuestionData();
        WriteStreamInteger(1, data);
        connect->WriteDataString(QStringLiteral("links"), data);
        WriteStreamByte(0, data);
        WriteStreamInteger(2, data);
        AppendStrings(*connect, data, {"Left", "Right"});
        AppendBlocks(*connect, connect->QuestionTextStream(), {TextBlock("Connect them"), TextBlock("Because.")});
        questions.push_back(std::move(connect));
    }
    for (quint8 type : {qtCreateATree, qtBuildListAndReorder}) {
        auto tree = std::make_unique<TTreeQuestion>();
        tree->AssignQuestionType(type);
        TMemoryStream& data = tree->QuestionData();
        if (type == qtCreateATree) {
            WriteStreamInteger(1, data);
            tree->WriteDataString(QStringLiteral("Root"), data);
            WriteStreamInteger(6, data);
            WriteStreamBoolean(true, data);
            WriteStreamInteger(-1, data);
        }
        WriteStreamInteger(2, data);
        AppendStrings(*tree, data, {"One", "Two"});
        tree->ResetCorrectAnswer();
        AppendBlocks(*tree, tree->QuestionTextStream(), {TextBlock("Build it"), TextBlock("Because.")});
        questions.push_back(std::move(tree));
    }
    const TRVStyle style = QuestionPrintStyle();
    for (auto& question : questions) {
        SCOPED_TRACE(int(question->QuestionKindType()));
        const TRichDocument document = BuildQuestionPrint(*question, 3, false, nullptr, QStringLiteral("Unit"));
        const QString text = DocumentText(document);
        EXPECT_TRUE(text.contains(QStringLiteral("QUESTION 3")));
        EXPECT_TRUE(text.contains(QStringLiteral("Because.")) || text.contains(QStringLiteral("There.")));
        EXPECT_TRUE(text.contains(QStringLiteral("Correct Answer:")));
        // Every kind except single choice, multiple choice and fill-in-the-blank prints pictures.
        const bool picture = question->QuestionKindType() != qtSingleChoice &&
                             question->QuestionKindType() != qtMultipleChoice &&
                             question->QuestionKindType() != qtFillInTheBlank;
        int pictures = 0;
        for (const TRichItem& item : document.Items)
            pictures += item.Kind == rikPicture;
        // Question and correct-answer pictures, and the response picture
        // where the kind draws one without a response.
        if (picture) {
            EXPECT_GE(pictures, 2);
        }
        const QString file = dir.filePath(QStringLiteral("q%1.pdf").arg(int(question->QuestionKindType())));
        // The count that PrintDocumentToPdf returns must agree with the page objects found in the
        // written file.
        const int pages = PrintDocumentToPdf(file, document, style, QuestionPrintTitle("A1", "Networks"));
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        EXPECT_EQ(pages, 1);
        EXPECT_EQ(PdfPageCount(bytes), pages);
    }
    // Choice, blank answers and response texts are in what was printed.
    TMemoryStream state(ChoiceState({2, 1}, "A"));
    const QString choice = DocumentText(BuildQuestionPrint(*questions[0], 1, true, &state, QString()));
    EXPECT_TRUE(choice.contains(QStringLiteral("Choose one")));
    EXPECT_TRUE(choice.contains(QStringLiteral("Beta")));
    EXPECT_TRUE(choice.contains(QStringLiteral("Correct Answer: A")));
    EXPECT_TRUE(DocumentText(BuildQuestionPrint(*questions[2], 1, true, nullptr, QString())).contains("Gamma"));
}

TEST_F(QuestionPrint, LongQuestionsRunOverPagesAndTheTitleNamesTheJob) {
    QStringList choices;
    // Twenty-six line-long choices plus a 600 by 900 exhibit are more than one page holds. Being
    // no wider than 600, the exhibit keeps its 900-pixel height.
    for (int i = 0; i < 26; ++i)
        choices << QStringLiteral("Choice %1 with a long enough text to take its own line").arg(i);
    auto question = MakeChoiceQuestion(63, qtSingleChoice, choices, "A");
    SetExhibits(*question, {{"Big", 2, PictureFile(600, 900)}});
    const TRichDocument document = BuildQuestionPrint(*question, 1, false, nullptr, QString());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    const int pages = PrintDocumentToPdf(file, document, QuestionPrintStyle(), QStringLiteral("A1 Networks"));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_GE(pages, 2);
    EXPECT_EQ(PdfPageCount(bytes), pages);
    // The title joins the two parts with a space, and an empty first part leaves just the second.
    EXPECT_EQ(QuestionPrintTitle("A1", "Networks"), QStringLiteral("A1 Networks"));
    EXPECT_EQ(QuestionPrintTitle(QString(), "Networks"), QStringLiteral("Networks"));
}

TEST_F(QuestionPrint, PreviewShowsThePagesUnderTheJobTitle) {
    auto question = MakeChoiceQuestion(63, qtSingleChoice, {"Alpha", "Beta"}, "B");
    const TRichDocument document = BuildQuestionPrint(*question, 1, false, nullptr, QString());
    int pages = -1;
    QString title;
    // PreviewDocument runs a modal dialog, so this zero-delay timer fires inside the dialog's
    // event loop. It reads the title and page count of the visible preview dialog, then rejects it
    // so PreviewDocument returns. updatePreview lays the pages out first, so pageCount is not read
    // before the pages exist.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            title = dialog->windowTitle();
            auto* preview = dialog->findChild<QPrintPreviewWidget*>();
            if (preview) {
                preview->updatePreview();
                pages = preview->pageCount();
            }
            dialog->reject();
        }
    });
    PreviewDocument(nullptr, document, QuestionPrintStyle(), QStringLiteral("A1 Networks"));
    EXPECT_EQ(title, QStringLiteral("A1 Networks"));
    EXPECT_EQ(pages, 1);
}
