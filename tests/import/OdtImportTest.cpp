// OpenDocument import: the body walk, pictures, exhibits, tables, formulas,
// and damaged or hostile archives.

#include "ImportTestSupport.h"
#include "OdtFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include "import/ImportPictureBudget.h"
#include "import/ImportWizardCommandLineParser.h"
#include "import/ODTExamParser.h"
#include "import/SilentImport.h"
#include "platform/Texts.h"

#include <QBuffer>

using namespace zel;
using namespace zel::test;

namespace {

// A picture of one colour, so a test can look for that colour after the picture is drawn.
QImage Filled(int AWidth, int AHeight, QColor AColor) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(AColor);
    return image;
}

// An import run whose parser is always the ODT parser. The fixture is zipped into the run's folder
// first, and a failed write ends the call at its assertion, before any parse.
struct TOdtRun : TImportRun {
    void ParseOdt(const TOdtFixture& AFixture, const QString& AName = QStringLiteral("exam.odt"),
                  TQuestionNumberType ANumberType = qntNumberWithDot) {
        const QString path = Dir.filePath(AName);
        ASSERT_TRUE(AFixture.Write(path));
        Parser = std::make_unique<TODTExamParser>(Document.Style());
        Options.ImportedType = itODT;
        Options.SetAllSourceFileNames(path);
        // False: the source is not read as RTF.
        Parser->Parse(path, GetQuestionNumberPattern(ANumberType), false);
    }
    // The question's text as the parser left it, before any import.
    TRichDocument QuestionText(int AIndex = 0) {
        TRichDocument document;
        document.LoadFromBytes(Parser->GetQuestion(AIndex)->QuestionTextStream().Bytes());
        return document;
    }
};

// The pointers point into ADocument's items, so they stay valid only while the document and its
// item list are unchanged.
std::vector<const TRichItem*> Pictures(const TRichDocument& ADocument) {
    std::vector<const TRichItem*> pictures;
    for (const TRichItem& item : ADocument.Items)
        if (item.Kind == rikPicture)
            pictures.push_back(&item);
    return pictures;
}

// True at the first pixel darker than mid-grey, that is with grey below 128. Light backgrounds
// count as empty.
bool HasInk(const QImage& AImage) {
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qGray(AImage.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST(OdtImport, StyledRunsLinkListTablePicturesExhibitAndFormula) {
    TOdtFixture odt;
    const QString cell = QStringLiteral("<table:table-cell><text:p>%1</text:p></table:table-cell>");
    const QString row = QStringLiteral("<table:table-row>") + cell.arg("a") + cell.arg("b") + cell.arg("c") +
                        QStringLiteral("</table:table-row>");
    odt.Entries["content.xml"] = OdtContent(QStringLiteral(
        "<text:p>Intro</text:p>"
        "<text:p>1. What is <text:span text:style-name=\"T1\">bold</text:span> and "
        "<text:span text:style-name=\"T2\">italic</text:span>? See <text:a xlink:href=\"http://example.com/x\">the docs</text:a>.</text:p>"
        "<text:list text:style-name=\"L1\"><text:list-item><text:p>first point</text:p></text:list-item>"
        "<text:list-item><text:p>second point</text:p></text:list-item></text:list>"
        "<table:table><table:table-column/><table:table-column/><table:table-column/>") + row + row + QStringLiteral(
        "</table:table>"
        "<text:p>Inline <draw:frame><draw:image xlink:href=\"Pictures/small.png\"/></draw:frame> picture</text:p>"
        "<text:p><draw:frame><draw:image xlink:href=\"Pictures/big.png\"/></draw:frame></text:p>"
        "<text:p><draw:frame><draw:object xlink:href=\"./Object 1\"/></draw:frame></text:p>"
        "<text:p>A. one</text:p><text:p>B. two</text:p><text:p>Answer: A</text:p><text:p>Because.</text:p>"));
    odt.Entries["Pictures/small.png"] = PngBytes(Filled(30, 20, Qt::green));
    // Noise keeps this picture above 2,000,000 bytes, so it becomes an exhibit and not a picture
    // in the text. That leaves the table, the small picture and the formula as the three pictures
    // expected.
    odt.Entries["Pictures/big.png"] = NoisePng(2500000);
    // The body's "./Object 1" names this folder, and its content.xml holds the MathML that is
    // drawn.
    odt.Entries["Object 1/content.xml"] = QByteArray(
        "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mrow><mfrac><mi>a</mi><mn>2</mn></mfrac>"
        "<mo>+</mo><msqrt><mi>x</mi></msqrt></mrow><annotation encoding=\"StarMath 5.0\">a over 2</annotation>"
        "</semantics></math>");
    TOdtRun run;
    run.ParseOdt(odt);
    ASSERT_EQ(run.Parser->QuestionCount(), 1);
    const TRichDocument text = run.QuestionText();

    const TRVStyle& sheet = run.Parser->RVStyle();
    QStringList lines = text.PlainText().split(u'\n');
    // "Intro" goes to the description, and the header's "1. " is not part of the question's text.
    EXPECT_EQ(lines.value(0), QStringLiteral("What is bold and italic? See the docs."));
    // A bulleted item reads as a blank, the bullet U+25CF and a blank, then its text.
    EXPECT_EQ(lines.value(1), QStringLiteral(" \u25CF first point"));
    EXPECT_EQ(lines.value(2), QStringLiteral(" \u25CF second point"));
    // The runs are found by their text. The bold run must not also be italic, and the link needs
    // both the jump flag and the href as its tag.
    bool bold = false, italic = false, link = false;
    for (const TRichItem& item : text.Items) {
        if (!item.IsText())
            continue;
        const TFontInfo& font = sheet.TextStyleOrDefault(item.StyleNo);
        bold |= item.Text == QStringLiteral("bold") && font.Bold() && !font.Italic();
        italic |= item.Text == QStringLiteral("italic") && font.Italic();
        link |= item.Text == QStringLiteral("the docs") && font.Jump && item.Tag == QStringLiteral("http://example.com/x");
    }
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);
    EXPECT_TRUE(link);

    const auto pictures = Pictures(text);
    ASSERT_EQ(pictures.size(), 3u);  // table, inline picture, formula
    // The table is drawn as a JPEG 800 pixels wide.
    EXPECT_EQ(pictures[0]->Picture->Format, rpfJPEG);
    EXPECT_EQ(pictures[0]->Picture->NaturalSize().width(), 800);
    EXPECT_EQ(pictures[1]->Picture->NaturalSize(), QSize(30, 20));
    const QImage formula = pictures[2]->Picture->Image();
    ASSERT_FALSE(formula.isNull());
    EXPECT_TRUE(HasInk(formula));
    EXPECT_EQ(run.Parser->GetQuestion(0)->ExhibitList().size(), 1);

    run.Import(true, true);
    EXPECT_TRUE(run.Errors.isEmpty());
    TQuestion* q = run.Question(0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->ExhibitCount, 1);
    // The exhibit keeps the picture's bytes, so its data passes 2,000,000.
    EXPECT_GT(q->ExhibitData().Size(), 2000000);
    EXPECT_EQ(Text(run.Document.Description()), QStringLiteral("Intro"));
    // The exhibit's marker left no trace in the text.
    EXPECT_FALSE(Text(Blocks(*q, q->QuestionData())[0]).contains(QChar(0xE000)));
}

TEST(OdtImport, BodyElementsBecomeLines) {
    TOdtFixture odt;
    odt.Entries["content.xml"] = OdtContent(QStringLiteral(
        "<text:h text:outline-level=\"1\">Heading <text:span text:style-name=\"T2\">here</text:span></text:h>"
        "<text:section text:name=\"S\"><text:p>hidden</text:p></text:section>"
        "<text:p>a<text:s text:c=\"5\"/>b<text:line-break/>c</text:p>"
        "<text:list text:style-name=\"L2\"><text:list-item><text:p>First</text:p></text:list-item>"
        "<text:list-item><text:p>Second</text:p><text:list text:style-name=\"L1\"><text:list-item><text:p>inner</text:p>"
        "</text:list-item></text:list></text:list-item></text:list>"
        "<text:p><text:a>anchor text</text:a> <text:span text:style-name=\"T3\">u</text:span>"
        "<text:span text:style-name=\"T4\">mono</text:span><text:span text:style-name=\"T5\">2</text:span></text:p>"
        "<text:p>  kept  blanks  </text:p>"
        "<text:p><draw:frame><draw:image xlink:href=\"Pictures/old.wmf\"/></draw:frame>no wmf</text:p>"
        "<text:p><draw:frame><draw:image xlink:href=\"Pictures/noext\"/></draw:frame>gif</text:p>"));
    odt.Entries["Pictures/old.wmf"] = QByteArray("\xD7\xCD\xC6\x9A", 4);
    QImage gif = Filled(4, 4, Qt::blue);
    QByteArray gifBytes;
    {
        QBuffer buffer(&gifBytes);
        buffer.open(QIODevice::WriteOnly);
        gif.save(&buffer, "GIF");
    }
    // A Qt build without a GIF writer leaves the bytes empty, and a PNG is used instead. The
    // extension expected at the end of the test follows the same choice.
    odt.Entries["Pictures/noext"] = gifBytes.isEmpty() ? PngBytes(gif) : gifBytes;
    TOdtRun run;
    // Q-prefixed headers, so that the numbered list items are no headers.
    run.ParseOdt(odt, QStringLiteral("exam.odt"), qntQPrefixWithDot);
    TRichDocument description;
    // With no header in the body, every line lands in the description.
    description.LoadFromBytes(run.Parser->DescriptionStream().Bytes());
    const QStringList lines = description.PlainText().split(u'\n');
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("Heading here"));
    // The heading's first run is drawn bold.
    EXPECT_TRUE(run.Parser->RVStyle().TextStyleOrDefault(description.Items[0].StyleNo).Bold());
    // text:s with c="5" gives five blanks, and text:line-break starts a new line.
    EXPECT_EQ(lines[1], QStringLiteral("a     b"));
    EXPECT_EQ(lines[2], QStringLiteral("c"));
    EXPECT_EQ(lines[3], QStringLiteral("1. First"));
    EXPECT_EQ(lines[4], QStringLiteral("2. Second"));
    // The inner bulleted list is indented by five blanks before its bullet.
    EXPECT_EQ(lines[5], QStringLiteral("     \u25CF inner"));
    EXPECT_EQ(lines[6], QStringLiteral("anchor text umono2"));
    EXPECT_EQ(lines[7], QStringLiteral("  kept  blanks  "));
    // The WMF picture is dropped, but the paragraph's text stays.
    EXPECT_EQ(lines[8], QStringLiteral("no wmf"));
    EXPECT_EQ(lines[9], QStringLiteral("gif"));
    EXPECT_EQ(Pictures(description).size(), 1u);  // the GIF without extension, not the WMF
    // The picture is written into the parser's temporary folder with an extension taken from its
    // format, since its name in the archive has none.
    EXPECT_TRUE(QFileInfo::exists(run.Parser->TempFilePath() + QStringLiteral("Pictures/noext") +
                                  (gifBytes.isEmpty() ? QStringLiteral(".png") : QStringLiteral(".gif"))));
}

// The rules a word processor's own document puts to the test: lists it
// numbers itself, spaces and tabs written as elements, equal columns and
// cells written once with a repeat count, addresses inside sentences, an
// answer named twice and an answer map left open.
TEST(OdtImport, WordProcessorDocumentsKeepListsBlanksTablesAddressesAndAnswers) {
    const QString cell = QStringLiteral("<table:table-cell><text:p>%1</text:p></table:table-cell>");
    TOdtFixture odt;
    odt.Entries["content.xml"] = OdtContent(
        QStringLiteral("<text:p>1. Steps:</text:p>"
                       "<text:list text:style-name=\"L2\"><text:list-item><text:p>First step</text:p></text:list-item>"
                       "<text:list-item><text:p>Second step</text:p></text:list-item></text:list>"
                       "<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:s/>d</text:p>"
                       "<text:p>See https://example.com/net for more.</text:p>"
                       "<table:table><table:table-column table:number-columns-repeated=\"3\"/>"
                       "<table:table-row>") + cell.arg("a1") + cell.arg("b1") + cell.arg("c1") +
        QStringLiteral("</table:table-row><table:table-row>") + cell.arg("a2") + cell.arg("b2") + cell.arg("c2") +
        QStringLiteral("</table:table-row></table:table>"
                       "<text:p>A. one</text:p><text:p>B. two</text:p><text:p>Answer: B, B</text:p>"
                       "<text:p>2. HOTSPOT Click it</text:p>"
                       "<text:p><draw:frame><draw:image xlink:href=\"Pictures/net.png\"/></draw:frame></text:p>"
                       "<text:p>Answer: &lt;map&gt;&lt;r&gt;&lt;x1&gt;1&lt;/x1&gt;&lt;y1&gt;1&lt;/y1&gt;"
                       "&lt;x2&gt;5&lt;/x2&gt;&lt;y2&gt;5&lt;/y2&gt;&lt;/r&gt;</text:p>"
                       "<text:p>Explanation: the router is on the left.</text:p>"));
    QImage net(40, 30, QImage::Format_RGB32);
    net.fill(Qt::yellow);
    odt.Entries["Pictures/net.png"] = PngBytes(net);
    TOdtRun run;
    run.ParseOdt(odt);
    ASSERT_EQ(run.Parser->QuestionCount(), 2) << "numbered list items are no headers";
    const TRichDocument text = run.QuestionText();
    const QStringList lines = text.PlainText().split(u'\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Steps:"));
    EXPECT_EQ(lines[1], QStringLiteral("1. First step"));
    EXPECT_EQ(lines[2], QStringLiteral("2. Second step"));
    // A bare text:s is one blank, and text:tab is a tab.
    EXPECT_EQ(lines[3], QStringLiteral("a   b\tc d"));
    EXPECT_EQ(lines[4], QStringLiteral("See https://example.com/net for more."));
    QStringList links;
    for (const TRichItem& item : text.Items)
        if (item.IsText() && !item.Tag.isEmpty())
            links << item.Text + u'=' + item.Tag;
    // A web address written as plain text becomes a link whose tag is the address itself.
    EXPECT_EQ(links, QStringList{QStringLiteral("https://example.com/net=https://example.com/net")});

    // Three columns of 266 pixels, and all six cells drawn in them.
    const auto pictures = Pictures(text);
    ASSERT_EQ(pictures.size(), 1u);
    const QImage table = pictures[0]->Picture->Image();
    // number-columns-repeated="3" counts as three columns, so 800 / 3 gives 266 pixels to each.
    ASSERT_EQ(table.width(), 800);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(QStringLiteral("cell %1%2").arg(QChar(u'a' + column)).arg(row + 1).toStdString());
            // Each rectangle keeps 6 pixels off the column's sides and 4 off the row's, so borders
            // do not count as ink. For the third column it spans x from 538 to 788, inside 532 to
            // 798.
            const QRect inside(column * 266 + 6, row * table.height() / 2 + 4, 250, table.height() / 2 - 8);
            EXPECT_TRUE(HasInk(table.copy(inside)));
        }

    // "B, B" gives one B.
    EXPECT_EQ(run.Parser->GetQuestion(0)->CorrectAnswer(), QStringLiteral("B"));
    auto* hotSpot = dynamic_cast<TRVFHotSpotQuestion*>(run.Parser->GetQuestion(1));
    ASSERT_NE(hotSpot, nullptr);
    // The map runs to the end of its paragraph although its closing tag is missing, so the
    // explanation after it is kept apart.
    EXPECT_FALSE(hotSpot->AnswerMap().contains(QStringLiteral("Explanation")));
    EXPECT_TRUE(hotSpot->AnswerMap().contains(QStringLiteral("<map>")));
    EXPECT_EQ(hotSpot->ExplanationDocument().PlainText(), QStringLiteral("Explanation: the router is on the left."));

    run.Import(true, true);
    TQuestion* single = run.Question(0);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->QuestionKindType(), 0) << "one answer named twice is one answer";
    EXPECT_EQ(single->CorrectAnswerData().Bytes(), QByteArray("B"));
}

TEST(OdtImport, LinkNumbersNeverMatchInsideLongerOnes) {
    QString body = QStringLiteral("<text:p>1. Links:");
    // The plain text "0 apples" follows the link L1, so the text reads "L10 apples" next to the
    // real link L10. Each tag must stay with its own run.
    for (int i = 0; i < 11; ++i)
        body += QStringLiteral(" <text:a xlink:href=\"http://example.com/%1\">L%1</text:a>").arg(i) +
                (i == 1 ? QStringLiteral("0 apples") : QString());
    body += QStringLiteral("</text:p>");
    TOdtFixture odt;
    odt.Entries["content.xml"] = OdtContent(body);
    TOdtRun run;
    run.ParseOdt(odt);
    const TRichDocument text = run.QuestionText();
    QStringList tags;
    for (const TRichItem& item : text.Items)
        if (item.IsText() && !item.Tag.isEmpty())
            tags << item.Text + u'=' + item.Tag;
    // Eleven links give eleven tagged runs; the following text "0 apples" gets no tag.
    ASSERT_EQ(tags.size(), 11);
    EXPECT_EQ(tags[1], QStringLiteral("L1=http://example.com/1"));
    EXPECT_EQ(tags[10], QStringLiteral("L10=http://example.com/10"));
    EXPECT_TRUE(text.PlainText().contains(QStringLiteral("L10 apples")));
}

TEST(OdtImport, TablesWithoutColumnsTallTablesAndCellsWithLinksAndPictures) {
    QString rows;
    // Two hundred rows in a table that has no column elements.
    for (int i = 0; i < 200; ++i)
        rows += QStringLiteral("<table:table-row><table:table-cell><text:p>row %1</text:p></table:table-cell>"
                               "</table:table-row>").arg(i);
    TOdtFixture odt;
    odt.Entries["content.xml"] = OdtContent(
        QStringLiteral("<text:p>1. Tables</text:p><table:table>") + rows +
        QStringLiteral("</table:table><table:table><table:table-column/><table:table-column/><table:table-row>"
                       "<table:table-cell><text:p><text:a xlink:href=\"http://example.com\">linkword</text:a>"
                       "</text:p></table:table-cell><table:table-cell><text:p><draw:frame>"
                       "<draw:image xlink:href=\"Pictures/red.png\"/></draw:frame></text:p></table:table-cell>"
                       "</table:table-row></table:table><table:table/>"));
    odt.Entries["Pictures/red.png"] = PngBytes(Filled(40, 40, Qt::red));
    TOdtRun run;
    run.ParseOdt(odt);
    const TRichDocument text = run.QuestionText();
    const auto pictures = Pictures(text);
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_GT(pictures[0]->Picture->NaturalSize().height(), 2000);  // measured, not cut
    const QImage cells = pictures[1]->Picture->Image();
    bool blue = false, red = false;
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x) {
            const QColor c = cells.pixelColor(x, y);
            // Strong blue here can only come from the link's text, and strong red from the
            // picture, so both must have been drawn into the cells.
            blue |= c.blue() > 180 && c.red() < 90 && c.green() < 90;
            red |= c.red() > 180 && c.blue() < 90 && c.green() < 90;
        }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(red);
    EXPECT_EQ(pictures[2]->Picture->NaturalSize().width(), 800);  // an empty table: a frame only
}

TEST(OdtImport, FormulaTreeShapes) {
    // The tree's root node is returned, and its first child, the math element, is what
    // MathMLToExpression receives.
    auto math = [](const char* AXml) { return ReadOdtXmlTree(QByteArray(AXml)); };
    const struct {
        const char* Xml;
        bool Drawn;
    } cases[] = {
        {"<math><mfrac><mi>a</mi><mn>2</mn></mfrac></math>", true},
        {"<math><mroot><mi>x</mi><mn>3</mn></mroot></math>", true},
        {"<math><msup><mi>x</mi><mn>2</mn></msup><msub><mi>y</mi><mi>i</mi></msub></math>", true},
        {"<math><mfenced open=\"[\" close=\"|\"><mi>a</mi><mo>=</mo><mi>b</mi></mfenced></math>", true},
        {"<math><mover><mi>v</mi><mo>\xE2\x86\x92</mo></mover><mover><mi>w</mi><mo>-</mo></mover></math>", true},
        {"<math><mstyle mathvariant=\"bold\"><mi>B</mi></mstyle><mi>\xE2\x88\xA0</mi><mo>\xE2\x89\x85</mo></math>", true},
        {"<mml:math><mml:mtable><mml:mtr><mml:mtd><mml:mn>1</mml:mn></mml:mtd><mml:mtd><mml:mn>2</mml:mn></mml:mtd>"
         "</mml:mtr></mml:mtable></mml:math>", true},
        {"<math><mtable/></math>", false},
        {"<math><mtable><mtr/><mtr/></mtable></math>", false},
        {"<math><mfrac><mi>a</mi></mfrac></math>", true},  // one child: its child alone
        {"<math/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xml);
        const std::unique_ptr<TOdtXmlNode> tree = math(c.Xml);
        TExpressionPtr expression = MathMLToExpression(*tree->Children.front());
        // An empty table, a table of empty rows and an empty math element give a null expression,
        // because nothing is left to draw.
        EXPECT_EQ(expression != nullptr, c.Drawn);
        if (expression) {
            const QImage image = DrawExpression(*expression);
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(HasInk(image));
        }
    }
    // A matrix of zero rows and zero columns draws a null image.
    TExpressionPtr empty = MakeMatrix({}, 0, 0);
    EXPECT_TRUE(DrawExpression(*empty).isNull());
}

TEST(OdtImport, HrefsAndEntriesNeverReachOutsideTheTemporaryFolder) {
    QTemporaryDir outside;
    const QString picture = outside.filePath(QStringLiteral("secret.png"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PngBytes(Filled(10, 10, Qt::red)));
    }
    // A fresh name for each run, so a file left by another run cannot make the checks pass or
    // fail.
    const QString escape = QStringLiteral("zel-escape-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    TOdtFixture odt;
    // The hrefs are: an absolute path to a real picture outside, the same path reached by climbing
    // with "..", a file URL, a web address, an object named "../", and a picture path that climbs
    // out of Pictures.
    odt.Entries["content.xml"] = OdtContent(
        QStringLiteral("<text:p>1. x<draw:frame><draw:image xlink:href=\"%1\"/></draw:frame>"
                       "<draw:frame><draw:image xlink:href=\"../../../../../../..%1\"/></draw:frame>"
                       "<draw:frame><draw:image xlink:href=\"file://%1\"/></draw:frame>"
                       "<draw:frame><draw:image xlink:href=\"http://example.com/a.png\"/></draw:frame>"
                       "<draw:frame><draw:object xlink:href=\"../\"/></draw:frame>"
                       "<draw:frame><draw:image xlink:href=\"Pictures/../../%2.png\"/></draw:frame></text:p>")
            .arg(picture, escape));
    // Entries whose own names climb out of the folder or are absolute. Unpacking must not write
    // them where those names point.
    odt.Entries["../" + escape + ".png"] = PngBytes(Filled(10, 10, Qt::red));
    odt.Entries["/tmp/" + escape + "-abs.png"] = PngBytes(Filled(10, 10, Qt::red));
    TOdtRun run;
    run.ParseOdt(odt);
    // No href yields a picture, not even the real file outside.
    EXPECT_TRUE(Pictures(run.QuestionText()).empty());
    const QString parent = QFileInfo(run.Parser->TempFilePath()).absoluteDir().absolutePath();
    EXPECT_FALSE(QFileInfo::exists(QDir(run.Parser->TempFilePath()).absoluteFilePath("../" + escape + ".png")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/") + escape + QStringLiteral("-abs.png")));
    // Taken from the temporary folder, "Pictures/../../name.png" would land in that folder's
    // parent.
    EXPECT_FALSE(QFileInfo::exists(parent + u'/' + escape + QStringLiteral(".png")));
}

TEST(OdtImport, BadArchivesGetAMessageAndLeaveNoFolder) {
    TOdtFixture good;
    good.Entries["content.xml"] = OdtContent(QStringLiteral("<text:p>1. x</text:p>"));
    TOdtRun run;
    ASSERT_TRUE(good.Write(run.Dir.filePath(QStringLiteral("good.odt"))));
    QFile goodFile(run.Dir.filePath(QStringLiteral("good.odt")));
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    // The bytes of a valid archive; the first half of them is the truncated case.
    const QByteArray goodBytes = goodFile.readAll();

    QString deep = QStringLiteral("<text:p>1. deep");
    // A hundred thousand spans, opened and never closed.
    for (int i = 0; i < 100000; ++i)
        deep += QStringLiteral("<text:span>");
    TOdtFixture nested;
    nested.Entries["content.xml"] = OdtContent(deep);

    TOdtFixture noContent;
    // An archive with a mimetype entry but no content.xml.
    noContent.Entries["mimetype"] = "application/vnd.oasis.opendocument.text";

    // Small, but of more packed files than are taken: the count is the
    // bound it passes, not the data.
    TOdtFixture manyEntries = good;
    for (int i = 0; i < 10000; ++i)
        manyEntries.Entries[QStringLiteral("Pictures/%1.png").arg(i)] = QByteArray("x");

    // Ten levels of ten: ten thousand million characters from one reference.
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE office:document-content [<!ENTITY e0 \"xxxxxxxxxx\">";
    for (int i = 1; i < 10; ++i)
        bomb += "<!ENTITY e" + QByteArray::number(i) + " \"" +
                QByteArray("&e" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    // mid(38) drops the 38 characters of the XML declaration that OdtContent starts with, so the
    // bomb's own declaration and DOCTYPE come first.
    bomb += "]>" + OdtContent(QStringLiteral("<text:p>1. &e9;</text:p>")).mid(38);
    TOdtFixture entities;
    entities.Entries["content.xml"] = bomb;

    const struct {
        const char* Name;
        QByteArray Bytes;
        const TOdtFixture* Fixture;
        const char* Message;
    } cases[] = {
        {"truncated", goodBytes.left(goodBytes.size() / 2), nullptr, nullptr},
        {"zip bomb", ZipClaimingSize(QStringLiteral("content.xml"), 0xFFFFFFF0u), nullptr, "IMPORT_ODT_TOO_LARGE"},
        {"nested 100000 deep", {}, &nested, "IMPORT_ODT_TOO_DEEP"},
        {"no content", {}, &noContent, "IMPORT_NOT_ODT_FILE"},
        {"too many packed files", {}, &manyEntries, "IMPORT_ODT_TOO_MANY_ENTRIES"},
        {"not a zip", QByteArray("1. plain text\nA. a\n"), nullptr, "IMPORT_NOT_ODT_FILE"},
        {"entity bomb", {}, &entities, "IMPORT_ODT_DAMAGED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = run.Dir.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".odt"));
        // Fixtures are zipped through libzip; raw bytes are written as they are.
        if (c.Fixture)
            ASSERT_TRUE(c.Fixture->Write(path));
        else
            WriteSourceFile(run.Dir, QString::fromLatin1(c.Name) + QStringLiteral(".odt"), c.Bytes);
        // A fresh parser for each case, so nothing left from one damaged archive carries into the
        // next.
        TODTExamParser parser(run.Document.Style());
        try {
            parser.Parse(path, GetQuestionNumberPattern(qntNumberWithDot), false);
            // Reaching this line means Parse returned instead of throwing.
            ADD_FAILURE() << "parsed";
        } catch (const EZELImportError& e) {
            // A null message means any import error is accepted, as for the truncated archive.
            if (c.Message) {
                EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
            }
        }
        // After a refusal the parser holds no temporary folder and no questions.
        EXPECT_TRUE(parser.TempFilePath().isEmpty());
        EXPECT_EQ(parser.QuestionCount(), 0);
    }
}

// Small archives that unpack to costly documents: each is imported with
// every picture decoded once, or refused with the message of the bound it
// passed, leaving no temporary folder. Every copy the document would hold
// counts against the picture bound, and tables count before they are drawn.
TEST(OdtImport, CostlyDocumentsAreImportedOnceOrRefusedByTheirBounds) {
    // Kept alive for the whole test, so every warning reads "Question #1: KEY".
    const TQuestionWarningText texts;
    // 5000 by 5000 is 25 million pixels, yet a picture of one grey packs small.
    QImage large(5000, 5000, QImage::Format_Grayscale8);
    large.fill(200);
    const QByteArray largePng = PngBytes(large);
    QImage medium(400, 400, QImage::Format_Grayscale8);
    medium.fill(120);
    QImage wide(1000, 700, QImage::Format_RGB888);
    wide.fill(Qt::darkCyan);
    const QByteArray exhibitPng = StoredPng(wide);  // above 2,000,000 bytes: an exhibit
    const QString frame = QStringLiteral("<draw:frame><draw:image xlink:href=\"Pictures/%1.png\"/></draw:frame>");

    TOdtFixture cell;  // one table cell showing one picture forty times
    cell.Entries["content.xml"] = OdtContent(
        QStringLiteral("<text:p>1. Cell</text:p><table:table><table:table-column/><table:table-row><table:table-cell>"
                       "<text:p>") + frame.arg("large").repeated(40) +
        QStringLiteral("</text:p></table:table-cell></table:table-row></table:table>"));
    cell.Entries["Pictures/large.png"] = largePng;

    TOdtFixture inlined;  // one picture shown three hundred times
    inlined.Entries["content.xml"] =
        OdtContent(QStringLiteral("<text:p>1. Inline</text:p>") + (QStringLiteral("<text:p>") + frame.arg("medium") +
                                                                  QStringLiteral("</text:p>")).repeated(300));
    inlined.Entries["Pictures/medium.png"] = PngBytes(medium);

    TOdtFixture copies;  // one picture of 25 million pixels shown eleven times
    copies.Entries["content.xml"] =
        OdtContent(QStringLiteral("<text:p>1. Copies</text:p>") + (QStringLiteral("<text:p>") + frame.arg("large") +
                                                                  QStringLiteral("</text:p>")).repeated(11));
    copies.Entries["Pictures/large.png"] = largePng;

    TOdtFixture exhibits;  // one exhibit file of 2 MB shown 130 times
    exhibits.Entries["content.xml"] =
        OdtContent(QStringLiteral("<text:p>1. Exhibits</text:p>") + (QStringLiteral("<text:p>") + frame.arg("wide") +
                                                                     QStringLiteral("</text:p>")).repeated(130));
    exhibits.Entries["Pictures/wide.png"] = exhibitPng;

    // Pictures (told by their headers, never decoded) up to 20 million
    // pixels below the bound, then tables as tall as a table may be (12.8
    // million pixels): the second passes the bound before it is drawn.
    TOdtFixture tall;
    tall.Entries["content.xml"] = OdtContent(
        QStringLiteral("<text:p>1. Tall</text:p>") +
        (QStringLiteral("<text:p>") + frame.arg("claimed") + QStringLiteral("</text:p>"))
            .repeated(int((kMaxImportTotalPixels - 20000000) / 25000000)) +
        QStringLiteral("<table:table><table:table-column/><table:table-row table:number-rows-repeated=\"5000\">"
                       "<table:table-cell><text:p>row</text:p></table:table-cell></table:table-row></table:table>")
            .repeated(3));
    // The header claims 5000 by 5000, 25 million pixels, with almost no pixel data behind it.
    tall.Entries["Pictures/claimed.png"] = PngHeaderOnly(5000, 5000);

    TOdtFixture tooLarge;  // a picture of 35 million pixels (its header says)
    tooLarge.Entries["content.xml"] =
        OdtContent(QStringLiteral("<text:p>1. Large</text:p><text:p>") + frame.arg("huge") + QStringLiteral("</text:p>"));
    // 7000 by 5000 is 35 million pixels.
    tooLarge.Entries["Pictures/huge.png"] = PngHeaderOnly(7000, 5000);

    TOdtFixture tables;  // 1,500 small tables
    tables.Entries["content.xml"] = OdtContent(
        QStringLiteral("<text:p>1. Tables</text:p>") +
        QStringLiteral("<table:table><table:table-column table:number-columns-repeated=\"2\"/><table:table-row>"
                       "<table:table-cell><text:p>a</text:p></table:table-cell><table:table-cell><text:p>b</text:p>"
                       "</table:table-cell></table:table-row></table:table>").repeated(1500));

    TOdtFixture distinct;  // twelve different pictures of 25 million pixels
    QString twelve = QStringLiteral("<text:p>1. Many</text:p>");
    for (int i = 0; i < 12; ++i) {
        twelve += QStringLiteral("<text:p>") + frame.arg(i) + QStringLiteral("</text:p>");
        distinct.Entries[QStringLiteral("Pictures/%1.png").arg(i)] = largePng;
    }
    distinct.Entries["content.xml"] = OdtContent(twelve);

    TOdtFixture elements;  // 60 MB of tiny elements in a small archive
    elements.Entries["content.xml"] =
        OdtContent(QStringLiteral("<text:p><text:span>x</text:span></text:p>").repeated(60 * 1024 * 1024 / 39));

    const struct {
        const char* Name;
        const TOdtFixture* Fixture;
        size_t Pictures;
        const char* Message;
        QStringList Warnings;
    } cases[] = {
        {"cell", &cell, 1, nullptr, {}},
        {"inlined", &inlined, 300, nullptr, {}},
        {"tables", &tables, 1500, nullptr, {}},
        {"too large", &tooLarge, 0, nullptr, {QStringLiteral("Question #1: IMPORT_PICTURE_TOO_LARGE")}},
        {"distinct", &distinct, 0, "IMPORT_TOO_MANY_PICTURES", {}},
        {"copies", &copies, 0, "IMPORT_TOO_MANY_PICTURES", {}},
        {"exhibits", &exhibits, 0, "IMPORT_TOO_MANY_PICTURES", {}},
        {"tall tables", &tall, 0, "IMPORT_TOO_MANY_PICTURES", {}},
        {"elements", &elements, 0, "IMPORT_ODT_TOO_MANY_NODES", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOdtRun run;
        const QString path = run.Dir.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".odt"));
        ASSERT_TRUE(c.Fixture->Write(path));
        // Every archive stays under 400,000 bytes, so the cost comes from what it unpacks to, not
        // from its size.
        EXPECT_LT(QFileInfo(path).size(), 400000);
        run.Parser = std::make_unique<TODTExamParser>(run.Document.Style());
        // A refused case must throw its own message and leave no temporary folder.
        if (c.Message) {
            try {
                run.Parser->Parse(path, GetQuestionNumberPattern(qntNumberWithDot), false);
                ADD_FAILURE() << "parsed";
            } catch (const EZELImportError& e) {
                EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
            }
            EXPECT_TRUE(run.Parser->TempFilePath().isEmpty());
            continue;
        }
        // The cases that pass must parse without throwing, into exactly one question.
        run.Parser->Parse(path, GetQuestionNumberPattern(qntNumberWithDot), false);
        ASSERT_EQ(run.Parser->QuestionCount(), 1);
        const TRichDocument text = run.QuestionText();
        const auto pictures = Pictures(text);
        // One picture for the cell, since its table is drawn once; 300 for the inline case; 1500
        // for the tables; none for the picture too large.
        ASSERT_EQ(pictures.size(), c.Pictures);
        for (const TRichItem* picture : pictures) {
            // Tables are as tall as their rows; a picture shown again is the
            // same picture.
            EXPECT_LE(picture->Picture->NaturalSize().height(), c.Pictures == 1500 ? 100 : 16000);
            EXPECT_EQ(picture->Picture->Data, pictures[0]->Picture->Data);
        }
        // Only the picture too large warns, and it names its question.
        EXPECT_EQ(run.Parser->Warnings(), c.Warnings);
    }
}

// Through the import of a parsed source: the exhibit left out is named with
// its question (it named none).
TEST(OdtImport, ExhibitsOfOtherKindsAreConvertedOrLeftOutWithAWarning) {
    const TQuestionWarningText texts;
    TImportRun run;
    const QString bmp = run.Dir.filePath(QStringLiteral("diagram.bmp"));
    // A BMP to convert, a file that is no picture, and a JPEG.
    ASSERT_TRUE(Filled(20, 10, Qt::blue).save(bmp, "BMP"));
    const QString junk = WriteSourceFile(run.Dir, QStringLiteral("notes.xyz"), QByteArray("not a picture"));
    const QString jpg = run.Dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(Filled(20, 10, Qt::blue).save(jpg, "JPEG"));
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("three.txt"),
                              TextLines({QStringLiteral("1. a"), QStringLiteral("2. b"), QStringLiteral("3. x")})));
    ASSERT_EQ(run.Parser->QuestionCount(), 3);
    // The exhibits are set on the parsed question directly, as a parse would leave them.
    run.Parser->GetQuestion(2)->ExhibitList() = {bmp, junk, jpg};
    // True takes the ODT import path, here for a source parsed as text.
    run.Import(true, true);
    EXPECT_EQ(run.Warnings, QStringList{QStringLiteral("Question #3: IMPORT_EXHIBIT_SKIPPED")});
    TQuestion* question = run.Question(2);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->ExhibitCount, 2);
    // Each exhibit is stored as its name without extension, a format byte, and a data block that
    // is skipped here.
    TMemoryStream data(question->ExhibitData().Bytes());
    EXPECT_EQ(question->ReadDataString(data), QStringLiteral("diagram"));
    EXPECT_EQ(ReadStreamByte(data), 2);  // shown as PNG
    question->SkipDataBlock(data);
    EXPECT_EQ(question->ReadDataString(data), QStringLiteral("photo"));
    EXPECT_EQ(ReadStreamByte(data), 1);
}

// A picture question whose picture is gone still arrives, and the author is
// told it lacks its picture (not a mismatch of types); the questions after
// it arrive too, by the ODT rules and by the RTF rules alike.
TEST(OdtImport, APictureQuestionWithoutItsPictureIsReportedAndTheImportGoesOn) {
    TOdtFixture odt;
    odt.Entries["content.xml"] = OdtContent(QStringLiteral(
        "<text:p>1. First</text:p><text:p>A. a</text:p><text:p>B. b</text:p><text:p>Answer: A</text:p>"
        "<text:p>2. HOTSPOT Click the router</text:p>"
        "<text:p><draw:frame><draw:image xlink:href=\"Pictures/net.png\"/></draw:frame></text:p>"
        // The map is text of the paragraph, as a word processor stores it.
        "<text:p>Answer: &lt;map&gt;&lt;r&gt;&lt;x1&gt;1&lt;/x1&gt;&lt;y1&gt;1&lt;/y1&gt;&lt;x2&gt;5&lt;/x2&gt;"
        "&lt;y2&gt;5&lt;/y2&gt;&lt;/r&gt;&lt;/map&gt;</text:p>"
        "<text:p>3. Third</text:p><text:p>A. a</text:p><text:p>B. b</text:p><text:p>Answer: B</text:p>"));
    odt.Entries["Pictures/net.png"] = PngBytes(Filled(40, 30, Qt::yellow));

    // The same parse is imported once through ImportODT and once through ImportRTF.
    for (const bool odtRules : {true, false}) {
        SCOPED_TRACE(odtRules ? "ODT" : "RTF rules");
        TOdtRun run;
        run.ParseOdt(odt);
        ASSERT_EQ(run.Parser->QuestionCount(), 3);
        auto* hotSpot = dynamic_cast<TRVFHotSpotQuestion*>(run.Parser->GetQuestion(1));
        ASSERT_NE(hotSpot, nullptr);
        // The background picture the parse wrote is gone before the import.
        ASSERT_TRUE(QFile::remove(hotSpot->BackgroundImagePath()));
        // The warnings can be asked of the parser before the import, and they already name the
        // missing picture.
        EXPECT_EQ(TImportProcessor::ImportWarnings(*run.Parser),
                  QStringList{QStringLiteral("IMPORT_QUESTION_NO_PICTURE")});
        run.Import(true, odtRules);
        EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.join(u'|').toStdString();
        EXPECT_EQ(run.Warnings, QStringList{QStringLiteral("IMPORT_QUESTION_NO_PICTURE")});
        ASSERT_EQ(run.QuestionCount(), 3);
        EXPECT_EQ(run.Question(0)->CorrectAnswerData().Bytes(), QByteArray("A"));
        EXPECT_EQ(run.Question(2)->CorrectAnswerData().Bytes(), QByteArray("B"));
        // The file-changed callback fires once for the whole import, not once per question.
        EXPECT_EQ(run.Changed, 1);
        auto* picture = dynamic_cast<TImageQuestion*>(run.Question(1));
        ASSERT_NE(picture, nullptr);
        // The map's corners 1,1 and 5,5 arrive as stored integers after a leading 1.
        EXPECT_EQ(Integers(picture->QuestionData().Bytes()), (QList<qint32>{1, 1, 1, 5, 5}));
        // The question keeps an empty background in place of the removed picture.
        EXPECT_EQ(picture->BackgroundImage().Size(), 0);
    }
}

// A formula as a word processor stores it: the object and, beside it, a
// stand-in picture in a format we cannot read. A drawn formula gives one
// picture and no warning; one that cannot be drawn is reported as a
// formula, not as a picture too large.
TEST(OdtImport, AFormulaGivesOnePictureAndAnUnreadableOneIsReportedAsAFormula) {
    const TQuestionWarningText texts;
    const QByteArray standIn("VCLMTF\x01\x00 not a picture Qt can read", 36);
    // MathML with an annotation beside the drawn tree; only the tree is drawn.
    const QByteArray math(
        "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow>"
        "<annotation encoding=\"StarMath 5.0\">a + b</annotation></semantics></math>");
    struct TCase {
        const char* Name;
        QByteArray Content;  // of the object's content.xml
        int Pictures;
        QStringList Warnings;
    } cases[] = {
        {"drawn", math, 1, {}},
        {"damaged", QByteArray("<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mrow><mi>a"), 0,
         {QStringLiteral("Question #1: IMPORT_FORMULA_UNREADABLE")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOdtFixture odt;
        odt.Entries["content.xml"] = OdtContent(QStringLiteral(
            "<text:p>1. Solve <draw:frame draw:name=\"Object1\"><draw:object xlink:href=\"./Object 1\"/>"
            "<draw:image xlink:href=\"./ObjectReplacements/Object 1\"/></draw:frame> now</text:p>"
            "<text:p>A. a</text:p><text:p>B. b</text:p><text:p>Answer: A</text:p>"));
        // The frame holds both the object and its replacement image, yet at most one picture may
        // come of them.
        odt.Entries["Object 1/content.xml"] = c.Content;
        odt.Entries["ObjectReplacements/Object 1"] = standIn;
        TOdtRun run;
        run.ParseOdt(odt);
        ASSERT_EQ(run.Parser->QuestionCount(), 1);
        EXPECT_EQ(static_cast<int>(Pictures(run.QuestionText()).size()), c.Pictures);
        EXPECT_EQ(run.Parser->Warnings(), c.Warnings);
        // ImportWarnings returns the same list as the parser.
        EXPECT_EQ(TImportProcessor::ImportWarnings(*run.Parser), c.Warnings);
    }
}

// Every picture the import leaves out is named in the question that
// held it, wherever it stood: a metafile, a file the archive lacks, one
// that does not decode, in the text, a list or a table cell, and a formula
// whose stand-in is a metafile. What the import takes says nothing.
TEST(OdtImport, EveryPictureLeftOutIsNamedInItsQuestion) {
    const TQuestionWarningText texts;
    // A frame whose image lies in the archive's Pictures folder.
    const auto picture = [](const char* AName) {
        return QStringLiteral("<draw:frame><draw:image xlink:href=\"Pictures/%1\"/></draw:frame>")
            .arg(QLatin1String(AName));
    };
    // A two-column table whose second cell holds the content, so a lost picture inside it is
    // tested in a cell.
    const auto inCell = [](const QString& AContent) {
        return QStringLiteral("<table:table><table:table-column/><table:table-column/><table:table-row>"
                              "<table:table-cell><text:p>cell</text:p></table:table-cell>"
                              "<table:table-cell><text:p>%1</text:p></table:table-cell>"
                              "</table:table-row></table:table>")
            .arg(AContent);
    };
    // A formula frame: the object, and beside it a replacement image ending in .wmf.
    const QString formula = QStringLiteral(
        "<draw:frame draw:name=\"Object1\"><draw:object xlink:href=\"./%1\"/>"
        "<draw:image xlink:href=\"./ObjectReplacements/%1.wmf\"/></draw:frame>");
    const QString choices = QStringLiteral("<text:p>A. a</text:p><text:p>Answer: A</text:p>");
    TOdtFixture odt;
    odt.Entries["content.xml"] = OdtContent(
        QStringLiteral("<text:p>Intro</text:p>") +
        QStringLiteral("<text:p>1. Metafile ") + picture("a.wmf") + QStringLiteral("</text:p>") + choices +
        QStringLiteral("<text:p>2. Enhanced ") + picture("b.emf") + QStringLiteral("</text:p>") + choices +
        QStringLiteral("<text:p>3. Missing ") + picture("none.png") + QStringLiteral("</text:p>") + choices +
        QStringLiteral("<text:p>4. Metafile in a cell</text:p>") + inCell(picture("c.wmf")) + choices +
        QStringLiteral("<text:p>5. Unreadable in a cell</text:p>") + inCell(picture("d.png")) + choices +
        QStringLiteral("<text:p>6. Read in a cell, a metafile in a list</text:p>") + inCell(picture("red.png")) +
        QStringLiteral("<text:list text:style-name=\"L1\"><text:list-item><text:p>item ") + picture("e.wmf") +
        QStringLiteral("</text:p></text:list-item></text:list>") + choices +
        QStringLiteral("<text:p>7. Formula ") + formula.arg(QStringLiteral("Damaged")) + QStringLiteral("</text:p>") +
        choices + QStringLiteral("<text:p>8. Taken ") + picture("red.png") + formula.arg(QStringLiteral("Drawn")) +
        QStringLiteral("</text:p>") + choices);
    // The same unreadable bytes for every metafile, for the unreadable PNG and for both formula
    // replacements.
    const QByteArray notAPicture("\xD7\xCD\xC6\x9A not a picture", 18);
    for (const char* name : {"Pictures/a.wmf", "Pictures/b.emf", "Pictures/c.wmf", "Pictures/d.png", "Pictures/e.wmf",
                             "ObjectReplacements/Damaged.wmf", "ObjectReplacements/Drawn.wmf"})
        odt.Entries[QString::fromLatin1(name)] = notAPicture;
    odt.Entries["Pictures/red.png"] = PngBytes(Filled(40, 40, Qt::red));
    // MathML left unclosed, which cannot be read; the formula of the last question is complete.
    odt.Entries["Damaged/content.xml"] = QByteArray("<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mrow><mi>a");
    odt.Entries["Drawn/content.xml"] = QByteArray(
        "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow></math>");
    TOdtRun run;
    run.ParseOdt(odt);
    // Eight questions; "Intro" goes to the description.
    ASSERT_EQ(run.Parser->QuestionCount(), 8);
    const QString unreadable = QStringLiteral("IMPORT_PICTURE_UNREADABLE");
    const QStringList expected = {
        QStringLiteral("Question #1: ") + unreadable, QStringLiteral("Question #2: ") + unreadable,
        QStringLiteral("Question #3: ") + unreadable, QStringLiteral("Question #4: ") + unreadable,
        QStringLiteral("Question #5: ") + unreadable, QStringLiteral("Question #6: ") + unreadable,
        QStringLiteral("Question #7: IMPORT_FORMULA_UNREADABLE"),
    };
    // One warning for each of questions 1 to 7, in order; question 8 takes everything and names
    // nothing.
    EXPECT_EQ(run.Parser->Warnings(), expected);
    // The tables are drawn whatever their cells lost; the picture and the
    // formula of the last question arrive.
    for (int q : {3, 4, 5})
        EXPECT_EQ(Pictures(run.QuestionText(q)).size(), 1u) << "question " << q + 1;
    EXPECT_EQ(Pictures(run.QuestionText(7)).size(), 2u);
    // The author is told them with what the import leaves out.
    EXPECT_EQ(TImportProcessor::ImportWarnings(*run.Parser), expected);
}

TEST(OdtImport, CommandLineOdtImportsAsOdt) {
    TOdtFixture odt;
    odt.Entries["content.xml"] = OdtContent(QStringLiteral("<text:p>1. x</text:p><text:p>A. a</text:p>"
                                                           "<text:p>Answer: A</text:p>"));
    TImportRun run;
    const QString path = run.Dir.filePath(QStringLiteral("exam.odt"));
    ASSERT_TRUE(odt.Write(path));
    TIWCommandLineParser parser;
    // "/i:" gives the source path, and the import type follows from the ".odt" name.
    parser.ParseCommandLine({QStringLiteral("/i:") + path});
    EXPECT_EQ(parser.ImportType(), itODT);
    TImportHooks hooks;
    QStringList errors;
    hooks.OnError = [&](const QString& AText) { errors << AText; };
    // A result of 0 and no errors, with the one question landing in the run's own document.
    EXPECT_EQ(RunSilentImport(parser, run.Document, true, hooks), 0);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(run.QuestionCount(), 1);
}

}  // namespace
