// Picture questions (answer maps of hot spots and drag and drop) and the
// RTF path: pictures, links, styles kept private until the import.

#include "ImportTestSupport.h"
#include "OdtFixture.h"

#include <algorithm>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "import/ODTExamParser.h"
#include "platform/richtext/RichRTF.h"

using namespace zel;
using namespace zel::test;

namespace {

// Builds one hot-spot rectangle as the map XML expects it, with corners in the order x1, y1, x2,
// y2; Rect(1, 2, 3, 4) yields the four integers 1, 2, 3, 4 once imported.
QString Rect(int AX1, int AY1, int AX2, int AY2) {
    return QStringLiteral("<r><x1>%1</x1><y1>%2</y1><x2>%3</x2><y2>%4</y2></r>").arg(AX1).arg(AY1).arg(AX2).arg(AY2);
}

// Builds one drag-and-drop place 10 units wide and high: the ss value picks source (0) or target
// (1), and Place(1, 30) spans x 30 to 39 and y 0 to 9.
QString Place(int ASs, int AX) {
    return QStringLiteral("<m><ss>%1</ss><x1>%2</x1><y1>0</y1><x2>%3</x2><y2>9</y2></m>").arg(ASs).arg(AX).arg(AX + 9);
}

// A connection links a source to a target by their indices into the map's list of places, counted
// from 0 in the order the places were written.
QString Connection(int AStart, int AStop) {
    return QStringLiteral("<c><start>%1</start><stop>%2</stop></c>").arg(AStart).arg(AStop);
}

// The answer line holds the map and the following line becomes the explanation; the import turns
// each rectangle into four 32-bit integers after a count.
TEST(PictureMaps, HotSpotRectanglesBecomeTheQuestionData) {
    TImportRun run;
    run.ImportLines({"1. HOTSPOT Click the router", "Answer: <map>" + Rect(1, 2, 3, 4) + Rect(5, 6, 7, 8) + "</map>",
                     "Routers route."});
    auto* q = dynamic_cast<TImageQuestion*>(run.Question(0));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->ObjectTypeByte(), 9);
    // 36 bytes is a 4-byte count plus two rectangles of 16 bytes each; the correct-answer stream
    // stays empty because the rectangles are the answer.
    EXPECT_EQ(q->QuestionData().Size(), 36);
    EXPECT_EQ(Integers(q->QuestionData().Bytes()), (QList<qint32>{2, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(q->CorrectAnswerData().Size(), 0);
    EXPECT_EQ(q->DragDropType(), dtMultiplyInstance);
    const std::vector<TRichDocument> blocks = Blocks(*q, q->QuestionTextStream());
    ASSERT_EQ(blocks.size(), 2u);
    // The text after the HOTSPOT word keeps its leading space, so the first block starts with "
    // Click".
    EXPECT_EQ(Text(blocks[0]), QStringLiteral(" Click the router"));
    EXPECT_EQ(Text(blocks[1]), QStringLiteral("Routers route."));
    EXPECT_EQ(q->ImageType, 0);  // no picture in plain text
    // The author is told the picture is still to be added.
    EXPECT_EQ(run.Warnings, QStringList{QStringLiteral("IMPORT_QUESTION_NO_PICTURE")});
}

// Three sources (ss 0 at x 0, 10, 20) and two targets (ss 1 at x 30, 40), joined by the
// connections 0 to 1 and 2 to 0.
TEST(PictureMaps, DragDropMapGivesPlacesAndTheSourceOfEachTarget) {
    TImportRun run;
    run.ImportLines({"1. DRAG DROP Put them", "Answer: <map>" + Place(0, 0) + Place(0, 10) + Place(0, 20) +
                                                   Place(1, 30) + Place(1, 40) + Connection(0, 1) + Connection(2, 0) +
                                                   "</map>"});
    auto* q = dynamic_cast<TImageQuestion*>(run.Question(0));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->ObjectTypeByte(), 2);
    // The answer stream starts with 5, which matches the five places, then gives each connection's
    // start and stop in order: (0, 1) and then (2, 0).
    EXPECT_EQ(Integers(q->CorrectAnswerData().Bytes()), (QList<qint32>{5, 0, 1, 2, 2, 0}));
    // Per place: kind byte (1 source, 2 target), 0, the rectangle.
    const QByteArray data = q->QuestionData().Bytes();
    // 109 bytes: a 4-byte count, then 21 bytes for each of the five places, namely the kind byte,
    // a zero integer and four rectangle integers.
    ASSERT_EQ(data.size(), 4 + 5 * 21);
    // The first place written is a source, so its kind byte is 1; the fourth place, at offset 4 +
    // 3 × 21, is the first target and gets 2.
    EXPECT_EQ(data[4], char(1));
    EXPECT_EQ(data[4 + 3 * 21], char(2));
    // Skipping that target's kind byte leaves the zero integer and then Place(1, 30)'s rectangle:
    // x1 30, y1 0, x2 39, y2 9.
    EXPECT_EQ(Integers(data.mid(4 + 3 * 21 + 1, 20)), (QList<qint32>{0, 30, 0, 39, 9}));
}

// Five questions go in. The map of the first spans several paragraphs, the second has no XML at
// all, and the last three have maps that name missing places or lack a corner.
TEST(PictureMaps, MapOverSeveralParagraphsAndBadMaps) {
    TImportRun run;
    run.ImportLines({"1. HOTSPOT a", "Answer: <map>", Rect(1, 1, 2, 2), "</map>", "The explanation",
                     // no XML: kept, empty, counted
                     "2. HOTSPOT b", "Answer: not a map", "",
                     // a connection to a target that does not exist: left out
                     "3. DRAG DROP c", "Answer: <map>" + Place(0, 0) + Place(1, 10) + Connection(0, 5) + "</map>",
                     // a source that does not exist: left out
                     "4. DRAG DROP d", "Answer: <map>" + Place(0, 0) + Place(1, 10) + Connection(3, 0) + "</map>",
                     // a rectangle without its corner: left out
                     "5. HOTSPOT e", "Answer: <map><r><x1>1</x1></r></map>"});
    // Questions 3 to 5 are dropped entirely, not kept with empty data, so only the first two
    // questions reach the document.
    ASSERT_EQ(run.QuestionCount(), 2);
    auto* first = dynamic_cast<TImageQuestion*>(run.Question(0));
    // The map split over three paragraphs still reads as one rectangle: count 1, then 1, 1, 2, 2.
    // The line after the closing tag is still taken as the explanation.
    EXPECT_EQ(Integers(first->QuestionData().Bytes()), (QList<qint32>{1, 1, 1, 2, 2}));
    EXPECT_EQ(Text(Blocks(*first, first->QuestionTextStream())[1]), QStringLiteral("The explanation"));
    auto* second = dynamic_cast<TImageQuestion*>(run.Question(1));
    // A count of zero and no rectangles: the question survives, but its map is empty.
    EXPECT_EQ(Integers(second->QuestionData().Bytes()), (QList<qint32>{0}));
    // Each question tells its own: no picture (plain text has none), a map
    // that cannot be read, places that do not exist.
    const QString noPicture = QStringLiteral("IMPORT_QUESTION_NO_PICTURE");
    const QString badMap = QStringLiteral("IMPORT_QUESTION_BAD_MAP");
    // Warnings come out in question order: both kept questions lack a picture, the second also has
    // an empty map, and each of the three dropped questions gives one bad-map warning.
    EXPECT_EQ(run.Warnings, (QStringList{noPicture, noPicture, QStringLiteral("IMPORT_QUESTION_EMPTY_MAP"), badMap,
                                         badMap, badMap}));
}

// ---- RTF ----

QImage Picture(int AWidth, int AHeight, QColor AColor = Qt::red) {
    // A solid image in one colour, red unless told otherwise; its size is what the assertions
    // below trace through the import.
    QImage image(AWidth, AHeight, QImage::Format_ARGB32);
    image.fill(AColor);
    return image;
}

// Builds a rich document on the main style sheet and writes it out as RTF, so a test can write an
// RTF source without spelling out its control words.
struct TRtfSource {
    TRVStyle Style = MakeStyleMain();
    TRichDocument Document;
    void Line(const QString& AText, int AStyle = 0) { Document.AddText(AText, AStyle, 0); }
    void PictureLine(const TRichPicture& APicture) { Document.AddPicture(APicture, 0); }
    // The RTF bytes come from the current Document and Style, so styles added to Style before this
    // call appear in the output.
    QByteArray Rtf() const { return WriteRTF(Document, Style); }
};

// Question pictures come out as JPEG, reduced where they are large. The hot-spot background is
// kept at full size as a separate file for the later import.
TEST(RtfImport, PicturesAreReducedToJpegExceptHotSpotBackgrounds) {
    TRtfSource source;
    source.Line(QStringLiteral("1. Look"));
    source.PictureLine(TRichPicture::FromImage(Picture(1200, 600)));
    source.PictureLine(TRichPicture::FromImage(Picture(40, 20), rpfPNG));
    source.Line(QStringLiteral("A. one"));
    source.Line(QStringLiteral("Answer: A"));
    source.Line(QStringLiteral("2. HOTSPOT"));
    source.Line(QStringLiteral("Find it"));
    source.PictureLine(TRichPicture::FromImage(Picture(1500, 1100)));
    source.Line(QStringLiteral("Answer: <map>") + Rect(0, 0, 5, 5) + QStringLiteral("</map>"));
    TImportRun run;
    // Parse alone (a preview) leaves the questions in the parser, so the parsed streams can be
    // checked before Import moves them into the document.
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("pictures.rtf"), source.Rtf()), qntNumberWithDot, true);
    ASSERT_EQ(run.Parser->QuestionCount(), 2);

    TRichDocument text;
    text.LoadFromBytes(run.Parser->GetQuestion(0)->QuestionTextStream().Bytes());
    std::vector<QSize> sizes;
    text.ForEachItem([&](const TRichDocument& ADoc, int AItem) {
        const TRichItem& item = ADoc.Items[static_cast<size_t>(AItem)];
        if (item.Kind == rikPicture) {
            EXPECT_EQ(item.Picture->Format, rpfJPEG);
            sizes.push_back(item.Picture->NaturalSize());
        }
        return true;
    });
    // 1200 × 600 arrives as 1000 × 500, reduced to 1000 wide at the same aspect ratio; the 40 × 20
    // PNG keeps its size but is still turned into JPEG.
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(1000, 500), QSize(40, 20)}));

    auto* hotSpot = dynamic_cast<TRVFHotSpotQuestion*>(run.Parser->GetQuestion(1));
    ASSERT_NE(hotSpot, nullptr);
    ASSERT_FALSE(hotSpot->BackgroundImagePath().isEmpty());
    // The background is written under the parser's temporary path rather than left in the question
    // text.
    EXPECT_TRUE(hotSpot->BackgroundImagePath().startsWith(run.Parser->TempFilePath()));
    // The file's whole name is ".jpg", with nothing before the extension.
    EXPECT_EQ(QFileInfo(hotSpot->BackgroundImagePath()).fileName(), QStringLiteral(".jpg"));
    // The background keeps its 1500 × 1100 pixels even though that is wider than the 1000 that
    // question pictures are reduced to.
    EXPECT_EQ(QImage(hotSpot->BackgroundImagePath()).size(), QSize(1500, 1100));

    run.Import();
    auto* q = dynamic_cast<TImageQuestion*>(run.Question(1));
    ASSERT_NE(q, nullptr);
    // After import the question records a picture kind of 2, where a question from plain text has
    // 0.
    EXPECT_EQ(q->ImageType, 2);
    // The background bytes that reach the document still decode to the full 1500 × 1100 size.
    EXPECT_EQ(QImage::fromData(q->BackgroundImage().Bytes()).size(), QSize(1500, 1100));
}

// Converting the pictures of an RTF after the read takes a while: the
// comment counts them and the bar runs again, between the read and the
// address scan.
TEST(RtfImport, TheCommentCountsThePicturesWhileTheyAreConverted) {
    // Only the conversion message gets a format with two %d places; every other key comes back
    // unchanged, so the comments below are compared by their keys.
    SetTextProvider([](const QString& AKey) {
        return AKey == QStringLiteral("IMPORT_CONVERTING_PICTURES") ? QStringLiteral("Converting pictures: %d of %d")
                                                                    : AKey;
    });
    // Its destructor restores the default text provider when the test ends, even when a fatal
    // assertion returns early, so later tests see the plain keys again.
    struct TReset {
        ~TReset() { SetTextProvider({}); }
    } reset;
    TRtfSource source;
    source.Line(QStringLiteral("1. Look"));
    source.PictureLine(TRichPicture::FromImage(Picture(1200, 600)));
    source.PictureLine(TRichPicture::FromImage(Picture(40, 20), rpfPNG));
    source.Line(QStringLiteral("A. one"));
    source.Line(QStringLiteral("Answer: A"));
    source.Line(QStringLiteral("2. And this"));
    source.PictureLine(TRichPicture::FromImage(Picture(30, 30, Qt::blue), rpfPNG));
    source.Line(QStringLiteral("A. one"));
    source.Line(QStringLiteral("Answer: A"));
    TImportRun run;
    // The parser is made before Parse runs so that the comment and progress callbacks are attached
    // from the start of the read.
    run.Parser = std::make_unique<TRTFExamParser>(run.Document.Style());
    QStringList comments;
    std::vector<int> converting;
    run.Parser->OnComment = [&](const QString& AText) { comments << AText; };
    // Progress is recorded only while the latest comment is a conversion comment, which keeps the
    // read's own progress values out of the list.
    run.Parser->OnProgress = [&](int APercent) {
        if (!comments.isEmpty() && comments.last().startsWith(QStringLiteral("Converting")))
            converting.push_back(APercent);
    };
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("pictures.rtf"), source.Rtf()), qntNumberWithDot, true);
    ASSERT_EQ(run.Parser->QuestionCount(), 2);
    // Three pictures across the two questions: 1200 × 600 and 40 × 20 in the first, and 30 × 30 in
    // the second.
    const qsizetype first = comments.indexOf(QStringLiteral("Converting pictures: 1 of 3"));
    ASSERT_GE(first, 0) << comments.join(u'|').toStdString();
    // The three conversion comments come one after another and are followed at once by the address
    // scan, so no other step runs between them.
    EXPECT_EQ(comments.mid(first, 4), (QStringList{QStringLiteral("Converting pictures: 1 of 3"),
                                                   QStringLiteral("Converting pictures: 2 of 3"),
                                                   QStringLiteral("Converting pictures: 3 of 3"),
                                                   QStringLiteral("IMPORT_SCAN_URLS")}));
    // The read's comment comes before the conversion begins.
    EXPECT_LT(comments.indexOf(QStringLiteral("ProgressCommentLabel")), first);
    // From 0 (where the read may have left the bar already) by picture.
    converting.erase(std::remove(converting.begin(), converting.end(), 0), converting.end());
    // Progress goes up by picture before each conversion: 1 of 3 of 100 rounds to 33 and 2 of 3
    // rounds to 67. The zeros at the first picture, and any left over from the read, are removed
    // above.
    EXPECT_EQ(converting, (std::vector<int>{33, 67}));
}

TEST(RtfImport, AHugePictureIsDroppedWithAWarningAndTheRestReads) {
    // Held for the whole test, while the expected warnings take the form "Question #n: KEY".
    const TQuestionWarningText texts;
    TRtfSource source;
    source.Line(QStringLiteral("1. Big"));
    TRichPicture huge;
    huge.Format = rpfPNG;
    // Only a header claiming 30000 × 30000, which is 900 million pixels, with no pixel data behind
    // it.
    huge.Data = PngHeaderOnly(30000, 30000);
    source.PictureLine(huge);
    source.Line(QStringLiteral("A. one"));
    source.Line(QStringLiteral("Answer: A"));
    TImportRun run;
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("huge.rtf"), source.Rtf()), qntNumberWithDot, true);
    ASSERT_EQ(run.Parser->QuestionCount(), 1);
    // The question itself survives; only its picture is left out, with a warning that names
    // question 1.
    EXPECT_EQ(run.Parser->Warnings(), QStringList{QStringLiteral("Question #1: IMPORT_PICTURE_TOO_LARGE")});
    TRichDocument text;
    text.LoadFromBytes(run.Parser->GetQuestion(0)->QuestionTextStream().Bytes());
    // No picture item of any kind is left in the question text.
    for (const TRichItem& item : text.Items)
        EXPECT_NE(item.Kind, rikPicture);
}

// Pictures are told by their headers while the source is read: a source
// whose pictures (every copy counted) pass the bound is refused before one
// is decoded, one picture past the single limit is left out, and a picture
// shown many times is converted once.
TEST(RtfImport, PicturesCountAgainstTheBoundBeforeAnyIsDecoded) {
    const TQuestionWarningText texts;
    // 5000 × 5000 is 25 million pixels, and 7000 × 5000 below is 35 million. Only the headers
    // claim these sizes, so they could never be decoded.
    TRichPicture claims25M;  // a header of 5000 x 5000, no real pixels
    claims25M.Format = rpfPNG;
    claims25M.Data = PngHeaderOnly(5000, 5000);
    TRichPicture claims35M;
    claims35M.Format = rpfPNG;
    claims35M.Data = PngHeaderOnly(7000, 5000);
    // 300 × 200 is 60 thousand pixels, so even 80 copies stay far below the bound.
    const TRichPicture small = TRichPicture::FromImage(Picture(300, 200, Qt::blue), rpfPNG);
    // Builds AQuestions questions, each showing the same picture ACopies times, so the total
    // counted is copies × questions × pixels.
    auto source = [](const TRichPicture& APicture, int ACopies, int AQuestions) {
        TRtfSource rtf;
        for (int q = 1; q <= AQuestions; ++q) {
            rtf.Line(QStringLiteral("%1. Look").arg(q));
            for (int i = 0; i < ACopies; ++i)
                rtf.PictureLine(APicture);
            rtf.Line(QStringLiteral("A. one"));
            rtf.Line(QStringLiteral("Answer: A"));
        }
        return rtf.Rtf();
    };
    // The case table: refused sources expect an error key and no questions, while imported ones
    // expect the warnings and pictures listed.
    const struct {
        const char* Name;
        QByteArray Rtf;
        const char* Message;  // the refusal; none when it is imported
        int PicturesEach;     // pictures of each of the two questions
        QStringList Warnings;
    } cases[] = {
        // 11 x 25 million pixels: nothing decoded (these would not decode)
        {"copies past the bound", source(claims25M, 11, 1), "IMPORT_TOO_MANY_PICTURES", 0, {}},
        {"spread over questions", source(claims25M, 6, 2), "IMPORT_TOO_MANY_PICTURES", 0, {}},
        {"one too large", source(claims35M, 1, 2), nullptr, 0,
         {QStringLiteral("Question #1: IMPORT_PICTURE_TOO_LARGE"),
          QStringLiteral("Question #2: IMPORT_PICTURE_TOO_LARGE")}},
        {"many copies within", source(small, 40, 2), nullptr, 40, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImportRun run;
        const QString path = WriteSourceFile(run.Dir, QStringLiteral("pictures.rtf"), c.Rtf);
        // A refused source must throw EZELImportError carrying the key. 11 × 25 million in one
        // question and 6 × 2 × 25 million spread over two questions are both refused, so the bound
        // counts every copy across questions.
        if (c.Message) {
            // The parser is made up front so its temporary path and question count can still be
            // checked after Parse throws.
            run.Parser = std::make_unique<TRTFExamParser>(run.Document.Style());
            try {
                run.Parse(path, qntNumberWithDot, true);
                // Reaching this line means Parse returned where the case expects a refusal.
                ADD_FAILURE() << "parsed";
            } catch (const EZELImportError& e) {
                EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
            }
            // A refusal leaves no temporary path and no questions behind, so nothing was written
            // or kept.
            EXPECT_TRUE(run.Parser->TempFilePath().isEmpty());
            EXPECT_EQ(run.Parser->QuestionCount(), 0);
            continue;
        }
        // In the 35-million case each question loses its one picture with its own warning, yet the
        // source as a whole is not refused.
        run.Parse(path, qntNumberWithDot, true);
        EXPECT_EQ(run.Parser->Warnings(), c.Warnings);
        ASSERT_EQ(run.Parser->QuestionCount(), 2);
        run.Import();
        ASSERT_EQ(run.QuestionCount(), 2);
        std::vector<const TRichItem*> pictures;
        std::vector<TRichDocument> texts;
        for (int q = 0; q < 2; ++q) {
            // Each imported question is a multiple-choice question whose first block in
            // QuestionData holds the question text.
            auto* question = dynamic_cast<TMultipleChoiceQuestion*>(run.Question(q));
            ASSERT_NE(question, nullptr);
            texts.push_back(Blocks(*question, question->QuestionData())[0]);
        }
        for (const TRichDocument& text : texts)
            for (const TRichItem& item : text.Items)
                if (item.Kind == rikPicture)
                    pictures.push_back(&item);
        // Two questions times PicturesEach: 80 for the small picture and 0 where the large one was
        // left out.
        ASSERT_EQ(pictures.size(), size_t(2 * c.PicturesEach));
        for (const TRichItem* picture : pictures) {
            EXPECT_EQ(picture->Picture->Format, rpfJPEG);
            // Every copy ends up with the same JPEG bytes as the first, as the conversion of a
            // picture shown many times would give.
            EXPECT_EQ(picture->Picture->Data, pictures[0]->Picture->Data);
        }
    }
}

// 200 questions, each with its own picture, give a long read that a cancel can interrupt part-way
// through.
TEST(RtfImport, CancelEndsTheParseWhileTheSourceIsReadAndLeavesNothing) {
    TRtfSource source;
    for (int q = 1; q <= 200; ++q) {
        source.Line(QStringLiteral("%1. Look").arg(q));
        // Distinct pictures, each of which would be converted.
        source.PictureLine(TRichPicture::FromImage(Picture(400, 300, QColor(q, 0, 0)), rpfPNG));
        source.Line(QStringLiteral("A. one"));
        source.Line(QStringLiteral("Answer: A"));
    }
    TImportRun run;
    const QString path = WriteSourceFile(run.Dir, QStringLiteral("cancel.rtf"), source.Rtf());
    run.Parser = std::make_unique<TRTFExamParser>(run.Document.Style());
    TExamParser* parser = run.Parser.get();
    // -1 stays if progress is never reported at all.
    int reported = -1;
    // The wizard's Cancel, pressed half-way through the reading.
    parser->OnProgress = [&](int APercent) {
        reported = APercent;
        // Cancel is called from inside the progress callback, so it must take effect during the
        // read itself.
        if (APercent >= 50)
            parser->Cancel();
    };
    // A cancelled parse throws EZELImportCancelled rather than returning part of the questions.
    EXPECT_THROW(run.Parse(path, qntNumberWithDot, true), EZELImportCancelled);
    // The last value reported stays below 100, so the read stopped before its end.
    EXPECT_LT(reported, 100);
    // A cancel leaves no temporary path, no questions and no warnings, just as a refusal does.
    EXPECT_TRUE(parser->TempFilePath().isEmpty());
    EXPECT_EQ(parser->QuestionCount(), 0);
    EXPECT_TRUE(parser->Warnings().isEmpty());
}

// Styles from the source are added to the document's sheet only on import, never on a parse, and
// the standard styles are never overwritten.
TEST(RtfImport, LinksStylesAndListsAreMappedIntoTheDocumentOnImport) {
    TRtfSource source;
    // Both new styles start as copies of style 0 and differ only in what is set below.
    // AddTextStyle returns the index each one gets.
    TFontInfo red = source.Style.TextStyles[0];
    red.Color = QColor(200, 0, 0);
    red.SetStyleBit(rvfsBold, true);
    red.FontName = QStringLiteral("Times New Roman");
    const int redNo = source.Style.AddTextStyle(red);
    TFontInfo symbol = source.Style.TextStyles[0];
    symbol.FontName = QStringLiteral("Symbol");
    // The symbol character set, not the font name alone, is what makes this run come out as a
    // bullet.
    symbol.Charset = kSymbolCharset;
    const int symbolNo = source.Style.AddTextStyle(symbol);
    source.Line(QStringLiteral("1. Which?"));
    source.Line(QStringLiteral("Stress "), 0);
    source.Document.AddText(QStringLiteral("this"), redNo);
    source.Line(QStringLiteral("x"), symbolNo);
    source.Document.AddText(QStringLiteral(" bullet"), 0);
    // Plain address text, with no link in the source, is expected to come out as a link.
    source.Line(QStringLiteral("see http://example.com/docs now"));
    source.Line(QStringLiteral("A. one"));
    source.Line(QStringLiteral("Answer: A"));

    TImportRun run;
    // A copy taken before the parse, so that both the preview and the import can be compared with
    // it.
    const TRVStyle before = run.Document.Style();
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("styled.rtf"), source.Rtf()), qntNumberWithDot, true);
    // A parse (a preview) leaves the document's sheet alone.
    EXPECT_TRUE(run.Document.Style() == before);
    run.Import();
    const TRVStyle& sheet = run.Document.Style();
    // The first kStandardStyleCount text and paragraph styles must come through the import
    // unchanged, so styles from the source can only be added after them.
    for (int i = 0; i < kStandardStyleCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(sheet.TextStyles[static_cast<size_t>(i)] == before.TextStyles[static_cast<size_t>(i)]);
        EXPECT_TRUE(sheet.ParaStyles[static_cast<size_t>(i)] == before.ParaStyles[static_cast<size_t>(i)]);
    }
    auto* q = dynamic_cast<TMultipleChoiceQuestion*>(run.Question(0));
    ASSERT_NE(q, nullptr);
    const TRichDocument text = Blocks(*q, q->QuestionData())[0];
    bool sawBold = false;
    bool sawLink = false;
    bool sawBullet = false;
    for (const TRichItem& item : text.Items) {
        if (!item.IsText())
            continue;
        // Every text item's style number must exist in the document's sheet, so each one was
        // mapped into that sheet and not left pointing into the source's styles.
        ASSERT_LT(item.StyleNo, sheet.TextStyleCount());
        const TFontInfo& font = sheet.TextStyles[static_cast<size_t>(item.StyleNo)];
        if (item.Text == QStringLiteral("this")) {
            // "this" keeps the bold and the colour of its source style.
            sawBold = font.Bold() && font.Color == QColor(200, 0, 0);
        } else if (item.Text.contains(QStringLiteral("example.com"))) {
            // The address text gets a jump style, and its Tag carries the address.
            sawLink = font.Jump && item.Tag.contains(QStringLiteral("example.com"));
        } else if (item.Text.startsWith(QChar(0x2022))) {
            // The symbol run is expected as exactly a bullet, U+2022, followed by three spaces.
            sawBullet = item.Text == QStringLiteral("\u2022   ");
        }
    }
    EXPECT_TRUE(sawBold);
    EXPECT_TRUE(sawLink);
    EXPECT_TRUE(sawBullet);
}

// ---- pictures as word processors write them ----

QByteArray PngHex(int AWidth, int AHeight, QColor AColor) {
    // Hex text of a PNG, the form picture data takes inside an RTF \pict group.
    return TRichPicture::FromImage(Picture(AWidth, AHeight, AColor), rpfPNG).Data.toHex();
}

// An inline picture: the PNG in \shppict and a metafile copy for older
// readers in \nonshppict.
QByteArray InlinePicture(const QByteArray& AHex) {
    // Both groups describe the same picture. The reader has to take the PNG from \shppict and skip
    // the \nonshppict copy, or a second, unreadable picture would appear.
    return "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv }}{\\sp{\\sn wzName}{\\sv }}}"
           "\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\picw1058\\pich529"
           "\\picwgoal600\\pichgoal300\\pngblip\n" +
           AHex +
           "}}{\\nonshppict{\\pict\\picscalex100\\picscaley100\\picw1058\\pich529\\picwgoal600\\pichgoal300"
           "\\wmetafile8\n010009000003b600000000008d00000000000400000003010800}}";
}

// Three questions: an inline picture, a hot spot whose background is a
// floating picture shape (with a fill of another colour and a fallback
// copy in its result), and a table with a picture in a cell.
QByteArray WordProcessorRtf() {
    // Question 2's shape carries three pictures: its own (pib, red, 300 × 150), a fill (fillBlip,
    // green, 30 × 30) and a fallback copy in \shprslt (blue, 300 × 150). Only the red one should
    // be taken.
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;}\n"
        "{\\*\\generator LibreOffice/7.4;}{\\info{\\creatim\\yr2024\\mo1\\dy1}}\n"
        "\\pard\\plain\\s0\\f0\\fs24 1. Which colour is shown?\\par\n"
        "\\pard\\plain " + InlinePicture(PngHex(120, 60, Qt::red)) + "\\par\n"
        "\\pard\\plain A. Red\\par\n\\pard\\plain B. Blue\\par\n\\pard\\plain Answer: A\\par\n"
        "\\pard\\plain 2. HOTSPOT\\par\n\\pard\\plain Click the red square.\\par\n"
        "\\pard\\plain {\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright4500\\shpbottom2250\\shpfhdr0\\shpbxcolumn"
        "\\shpbxignore\\shpbypara\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz0\\shplid1025"
        "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}"
        "{\\sp{\\sn pib}{\\sv {\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0"
        "\\picw7938\\pich3969\\picwgoal4500\\pichgoal2250\\pngblip\n" + PngHex(300, 150, Qt::red) + "}}}"
        "{\\sp{\\sn fillBlip}{\\sv {\\pict\\pngblip\n" + PngHex(30, 30, Qt::green) + "}}}"
        "{\\sp{\\sn wzName}{\\sv hotspot}}{\\sp{\\sn posrelh}{\\sv 3}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}}"
        "{\\shprslt{\\*\\shppict{\\pict\\picwgoal4500\\pichgoal2250\\pngblip\n" + PngHex(300, 150, Qt::blue) +
        "}}{\\nonshppict{\\pict\\wmetafile8\n0100090000}}}}\\par\n"
        "\\pard\\plain Answer: <map><r><x1>0</x1><y1>0</y1><x2>9</x2><y2>9</y2></r></map>\\par\n"
        "\\pard\\plain 3. Which cell holds the picture?\\par\n"
        "\\trowd\\trgaph108\\trleft0\\cellx2000\\cellx4000\n"
        "\\pard\\plain\\intbl Left\\cell\\pard\\plain\\intbl " + InlinePicture(PngHex(50, 40, Qt::yellow)) +
        "\\cell\\row\n"
        "\\pard\\plain A. Left\\par\n\\pard\\plain B. Right\\par\n\\pard\\plain Answer: B\\par\n}";
    return rtf;
}

// Collects the natural size of each picture item met by ForEachItem, in the order visited; tests
// compare this list, or only its length, with what they expect.
std::vector<QSize> PictureSizes(const TRichDocument& ADocument) {
    std::vector<QSize> sizes;
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItem) {
        const TRichItem& item = ADoc.Items[static_cast<size_t>(AItem)];
        if (item.Kind == rikPicture)
            sizes.push_back(item.Picture->NaturalSize());
        return true;
    });
    return sizes;
}

TEST(RtfImport, WordProcessorShapesGiveOnePictureEachAndNoText) {
    const QByteArray rtf = WordProcessorRtf();
    // The reader alone: three pictures, no shape property as text.
    TRVStyle style = MakeStyleMain();
    TRichDocument read;
    // ReadRTF is used on its own first, with no parser, so a shape property leaking into the text
    // is caught at the reader.
    ReadRTF(rtf, read, style);
    // Three pictures: the inline one, the shape's own picture and the one in the table cell.
    // Neither the fill nor either fallback copy is counted.
    EXPECT_EQ(PictureSizes(read).size(), 3u);
    // Property names and values of the shape must not show up as text.
    for (const char* word : {"shapeType", "pib", "fillBlip", "wzName", "hotspot", "posrelh", "fLayoutInCell"})
        EXPECT_FALSE(read.PlainText().contains(QLatin1String(word))) << word;

    TImportRun run;
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("processor.rtf"), rtf), qntNumberWithDot, true);
    ASSERT_EQ(run.Parser->QuestionCount(), 3);
    // The metafile copies and the shape's extra pictures raise no warning.
    EXPECT_TRUE(run.Parser->Warnings().isEmpty());
    TRVFQuestion* inlineQuestion = run.Parser->GetQuestion(0);
    EXPECT_EQ(PictureSizes(inlineQuestion->QuestionTextDocument()), (std::vector<QSize>{QSize(120, 60)}));
    // B. Blue counts as the second choice, and the picture line does not break the choice list.
    EXPECT_EQ(inlineQuestion->ChoiceCount(), 2);

    auto* hotSpot = dynamic_cast<TRVFHotSpotQuestion*>(run.Parser->GetQuestion(1));
    ASSERT_NE(hotSpot, nullptr);
    // The hot spot's picture is moved out of its text into the background file, so only the prompt
    // is left in the text.
    EXPECT_TRUE(PictureSizes(hotSpot->QuestionTextDocument()).empty());
    EXPECT_EQ(hotSpot->QuestionTextDocument().PlainText().trimmed(), QStringLiteral("Click the red square."));
    // The shape's own picture, not its fill nor its fallback copy.
    const QImage background(hotSpot->BackgroundImagePath());
    ASSERT_EQ(background.size(), QSize(300, 150));
    // The centre pixel tells the pictures apart: red is the shape's pib, while the blue fallback
    // and the green fill would fail the test.
    const QColor middle = background.pixelColor(150, 75);
    EXPECT_TRUE(middle.red() > 200 && middle.green() < 60 && middle.blue() < 60) << middle.name().toStdString();

    const TRichDocument& table = run.Parser->GetQuestion(2)->QuestionTextDocument();
    // The picture inside the table cell is still found, alongside the text of the other cell.
    EXPECT_EQ(PictureSizes(table), (std::vector<QSize>{QSize(50, 40)}));
    EXPECT_TRUE(table.PlainText().contains(QStringLiteral("Left")));

    run.Import();
    EXPECT_TRUE(run.Warnings.isEmpty());
    EXPECT_TRUE(run.Errors.isEmpty());
    ASSERT_EQ(run.QuestionCount(), 3);
    auto* picture = dynamic_cast<TImageQuestion*>(run.Question(1));
    ASSERT_NE(picture, nullptr);
    // The background reaches the imported question at its full 300 × 150.
    EXPECT_EQ(QImage::fromData(picture->BackgroundImage().Bytes()).size(), QSize(300, 150));
}

}  // namespace

// A warning of a picture or formula left out names the question it arose
// in, numbered as the parse numbers the questions, even when it sits in the
// header line; one above the first question stays as it is.
// A JPEG whose header tells its size but whose quantization tables are
// gone: no decoder can read its pixels.
QByteArray DamagedJpeg() {
    // Copies a 40 × 20 JPEG segment by segment, starting after the two-byte start marker and
    // leaving out every DQT (0xDB) segment, so the header still gives the size but the
    // quantization tables are gone.
    const QByteArray good = TRichPicture::FromImage(Picture(40, 20), rpfJPEG, 90).Data;
    QByteArray damaged = good.left(2);
    // The loop needs four bytes at each position: the 0xFF prefix, the marker and the two length
    // bytes.
    for (qsizetype at = 2; at + 4 <= good.size();) {
        const uchar marker = uchar(good[at + 1]);
        // The length field is big-endian and counts its own two bytes, so 2 is added for the 0xFF
        // and marker bytes; a field of 0x0043 gives a 69-byte segment.
        const qsizetype length = (uchar(good[at + 2]) << 8 | uchar(good[at + 3])) + 2;
        if (marker == 0xDA) {  // the scan runs to the end
            damaged += good.mid(at);
            break;
        }
        // Every segment other than DQT is copied whole, so the header that QImageReader sizes from
        // stays intact.
        if (marker != 0xDB)
            damaged += good.mid(at, length);
        // Advances to the next marker. Segments are assumed to follow one another directly, which
        // holds for the output of QImage.
        at += length;
    }
    return damaged;
}

// Pictures the import cannot show are left out, each with a word: one line
// per question however many it holds, saying how many, in question order
// whichever step found them (kinds while the source is read, damaged data as
// pictures are converted). A word processor's metafile copy beside a
// picture is none.
TEST(RtfImport, PicturesThatCannotBeReadAreLeftOutWithOneWarningPerQuestion) {
    const TQuestionWarningText texts;
    const QByteArray damaged = DamagedJpeg();
    {
        // Confirms the test data first: the header still reports 40 × 20, but reading the pixels
        // fails.
        QBuffer buffer;
        buffer.setData(damaged);
        QImageReader reader(&buffer);
        ASSERT_EQ(reader.size(), QSize(40, 20));
        ASSERT_TRUE(reader.read().isNull());
    }
    const QByteArray png = TRichPicture::FromImage(Picture(30, 20), rpfPNG).Data.toHex();
    // Metafile kinds in RTF picture groups; the import leaves both out, not counting them as
    // pictures.
    const QByteArray emf = "{\\pict\\emfblip\\picw10\\pich10 0100000058000000}";
    const QByteArray wmf = "{\\pict\\wmetafile8\\picw10\\pich10 0100090000036f00}";
    // PNG bytes in a \pict group with no word naming its kind: left out, even though the data is
    // readable.
    const QByteArray noKind = "{\\pict\\picw30\\pich20 " + png + "}";
    const QByteArray jpeg = "{\\pict\\jpegblip " + damaged.toHex() + "}";
    // A PNG with a metafile copy beside it, as word processors write them: it is one kept picture
    // with no warning.
    const QByteArray withFallback =
        "{\\*\\shppict{\\pict\\pngblip " + png + "}}{\\nonshppict{\\pict\\wmetafile8 0100090000036f00}}";
    const QString unreadable = QStringLiteral("IMPORT_PICTURE_UNREADABLE");
    // The expected line for one question: a single picture uses the singular key, and more use the
    // plural key followed by the localized count, so in(2, 3000) gives "Question #2:
    // IMPORT_PICTURES_UNREADABLE " plus 3000.
    auto in = [&](int AQuestion, int ACount = 1) {
        return QStringLiteral("Question #%1: ").arg(AQuestion) +
               (ACount > 1 ? QStringLiteral("IMPORT_PICTURES_UNREADABLE ") + LocalizedNumber(ACount) : unreadable);
    };
    // The last case mixes the steps that find the faults: the damaged JPEG of question 1 is found
    // during conversion, while the 3000 metafiles of question 2 are found during the read. The
    // warnings still come out in question order, and question 3 keeps its one picture.
    const struct {
        const char* Name;
        std::vector<QByteArray> Questions;  // the picture groups of each question
        QStringList Warnings;
        int Kept;  // pictures that arrive
    } cases[] = {
        {"an enhanced metafile", {emf}, {in(1)}, 0},
        {"a Windows metafile", {wmf}, {in(1)}, 0},
        {"a picture without its kind", {noKind}, {in(1)}, 0},
        {"a JPEG of damaged data", {jpeg}, {in(1)}, 0},
        {"a picture with a metafile copy", {withFallback}, {}, 1},
        {"two in one question, told as two", {jpeg + emf}, {in(1, 2)}, 0},
        {"thousands in one question, and question order",
         {jpeg, emf.repeated(3000), withFallback, wmf + jpeg + noKind},
         {in(1), in(2, 3000), in(4, 3)},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // An Intro paragraph sits ahead of question 1, so the questions do not begin at the very
        // start of the source.
        QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Intro\\par\n";
        // Each question is its number line, a paragraph holding its picture groups, one choice and
        // an answer.
        for (size_t i = 0; i < c.Questions.size(); ++i)
            rtf += "\\pard " + QByteArray::number(int(i) + 1) + ". Look\\par\n\\pard " + c.Questions[i] +
                   " here\\par\n\\pard A. a\\par\n\\pard Answer: A\\par\n";
        TImportRun run;
        run.Parse(WriteSourceFile(run.Dir, QStringLiteral("pictures.rtf"), rtf + "}"), qntNumberWithDot, true);
        ASSERT_EQ(run.Parser->QuestionCount(), int(c.Questions.size()));
        EXPECT_EQ(run.Parser->Warnings(), c.Warnings);
        // The import's warning list matches the parser's list exactly, with no second line for the
        // same pictures.
        EXPECT_EQ(TImportProcessor::ImportWarnings(*run.Parser), c.Warnings);
        int kept = 0;
        for (int i = 0; i < run.Parser->QuestionCount(); ++i)
            run.Parser->GetQuestion(i)->QuestionTextDocument().ForEachItem([&](const TRichDocument& ADoc, int AItem) {
                // The comparison adds 1 for each picture item found, across all questions.
                kept += ADoc.Items[static_cast<size_t>(AItem)].Kind == rikPicture;
                return true;
            });
        EXPECT_EQ(kept, c.Kept);
    }
}

TEST(ImportWarnings, NameTheQuestionTheyAriseIn) {
    const TQuestionWarningText texts;
    // The header claims 35 million pixels: past the single-picture limit.
    TRichPicture huge;  // 35 million pixels, its header says
    huge.Format = rpfPNG;
    huge.Data = PngHeaderOnly(7000, 5000);
    // Pictures that cannot be read: a PNG signature followed by zeros, bytes
    // of no picture under a PNG mark, a PNG header without pixels.
    TRichPicture zeros;
    zeros.Format = rpfPNG;
    // The eight-byte PNG signature followed by 64 zero bytes: marked as PNG but not readable.
    zeros.Data = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0');
    TRichPicture noPicture;
    noPicture.Format = rpfPNG;
    noPicture.Data = QByteArray("not a picture");
    TRichPicture noPixels;
    noPixels.Format = rpfPNG;
    noPixels.Data = PngHeaderOnly(40, 20);
    // AInDescription places a picture before question 1. AInHeader adds question 2's picture with
    // -1 rather than 0, the form these cases use for a picture in the header line. A null APicture
    // falls back to the huge one.
    auto rtf = [&](bool AInDescription, bool AInHeader, const TRichPicture* APicture = nullptr) {
        const TRichPicture& picture = APicture ? *APicture : huge;
        TRtfSource source;
        if (AInDescription) {
            source.Line(QStringLiteral("Read this"));
            source.PictureLine(picture);
        }
        for (const char* line : {"1. First", "A. a", "Answer: A", "2. Second"})
            source.Line(QString::fromLatin1(line));
        source.Document.AddPicture(picture, AInHeader ? -1 : 0);
        source.Line(QStringLiteral("A. a"));
        source.Line(QStringLiteral("Answer: A"));
        return source.Rtf();
    };
    // An ODT frame whose image points into the Pictures folder of the archive; odt() below puts
    // huge.png and bad.png there.
    auto frame = [](const char* AName) {
        return QStringLiteral("<draw:frame><draw:image xlink:href=\"Pictures/%1.png\"/></draw:frame>")
            .arg(QString::fromLatin1(AName));
    };
    // A formula frame with both an object and its replacement picture; odt() stores object content
    // and replacement bytes that the import cannot use.
    const QString formula = QStringLiteral(
        "<draw:frame draw:name=\"Object1\"><draw:object xlink:href=\"./Object 1\"/>"
        "<draw:image xlink:href=\"./ObjectReplacements/Object 1\"/></draw:frame>");
    // Without its stand-in picture a formula is found unreadable as the
    // body is read, before the document is made.
    const QString bareFormula =
        QStringLiteral("<draw:frame draw:name=\"Object1\"><draw:object xlink:href=\"./Object 1\"/></draw:frame>");
    // AInHeader is appended to the number line, and AInText becomes a paragraph of its own between
    // the header and the choice.
    auto question = [](int ANumber, const QString& AInHeader, const QString& AInText) {
        return QStringLiteral("<text:p>%1. Look %2</text:p><text:p>%3</text:p><text:p>A. a</text:p>"
                              "<text:p>Answer: A</text:p>")
            .arg(ANumber)
            .arg(AInHeader, AInText);
    };
    // Every ODT case gets the same archive entries, and the body decides which of them a question
    // points at.
    auto odt = [&](const QString& ABody) {
        TOdtFixture fixture;
        fixture.Entries["content.xml"] = OdtContent(ABody);
        fixture.Entries["Pictures/huge.png"] = huge.Data;
        fixture.Entries["Pictures/bad.png"] = QByteArray("not a picture");
        fixture.Entries["Object 1/content.xml"] =
            QByteArray("<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mrow><mi>a");
        // The explicit length keeps the embedded zero byte in the data.
        fixture.Entries["ObjectReplacements/Object 1"] = QByteArray("VCLMTF\x01\x00 not a picture Qt can read", 36);
        return fixture;
    };
    const struct {
        const char* Name;
        // An empty Rtf selects the ODT source of the case.
        QByteArray Rtf;  // the source when not empty, else Odt
        TOdtFixture Odt;
        QStringList Warnings;
    } cases[] = {
        {"rtf, in the text", rtf(false, false), {}, {QStringLiteral("Question #2: IMPORT_PICTURE_TOO_LARGE")}},
        {"rtf, in the header and the description",
         rtf(true, true),
         {},
         {QStringLiteral("IMPORT_PICTURE_TOO_LARGE"), QStringLiteral("Question #2: IMPORT_PICTURE_TOO_LARGE")}},
        {"rtf, a PNG signature followed by zeros",
         rtf(false, false, &zeros),
         {},
         {QStringLiteral("Question #2: IMPORT_PICTURE_UNREADABLE")}},
        {"rtf, bytes of no picture marked PNG",
         rtf(false, false, &noPicture),
         {},
         {QStringLiteral("Question #2: IMPORT_PICTURE_UNREADABLE")}},
        {"rtf, a PNG header without pixels",
         rtf(false, false, &noPixels),
         {},
         {QStringLiteral("Question #2: IMPORT_PICTURE_UNREADABLE")}},
        {"rtf, unreadable in the header and the description",
         rtf(true, true, &zeros),
         {},
         {QStringLiteral("IMPORT_PICTURE_UNREADABLE"), QStringLiteral("Question #2: IMPORT_PICTURE_UNREADABLE")}},
        {"odt, too large in the text",
         {},
         odt(question(1, {}, {}) + question(2, {}, frame("huge"))),
         {QStringLiteral("Question #2: IMPORT_PICTURE_TOO_LARGE")}},
        {"odt, unreadable in the header and the description",
         {},
         odt(QStringLiteral("<text:p>Intro ") + frame("huge") + QStringLiteral("</text:p>") + question(1, {}, {}) +
             question(2, frame("bad"), {})),
         {QStringLiteral("IMPORT_PICTURE_TOO_LARGE"), QStringLiteral("Question #2: IMPORT_PICTURE_UNREADABLE")}},
        {"odt, formula in the header",
         {},
         odt(question(1, {}, {}) + question(2, formula, {})),
         {QStringLiteral("Question #2: IMPORT_FORMULA_UNREADABLE")}},
        {"odt, formula in the text",
         {},
         odt(question(1, {}, {}) + question(2, {}, formula)),
         {QStringLiteral("Question #2: IMPORT_FORMULA_UNREADABLE")}},
        {"odt, formula without its stand-in in the text",
         {},
         odt(question(1, {}, {}) + question(2, {}, bareFormula)),
         {QStringLiteral("Question #2: IMPORT_FORMULA_UNREADABLE")}},
        {"odt, formula without its stand-in in the header and the description",
         {},
         odt(QStringLiteral("<text:p>") + bareFormula + QStringLiteral("</text:p>") + question(1, {}, {}) +
             question(2, bareFormula, {})),
         {QStringLiteral("IMPORT_FORMULA_UNREADABLE"), QStringLiteral("Question #2: IMPORT_FORMULA_UNREADABLE")}},
        {"odt, two unreadable and two too large in one question, told with their numbers",
         {},
         odt(question(1, {}, {}) + question(2, frame("bad"), frame("huge") + frame("bad") + frame("huge"))),
         {QStringLiteral("Question #2: IMPORT_PICTURES_UNREADABLE 2"),
          QStringLiteral("Question #2: IMPORT_PICTURES_TOO_LARGE 2")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImportRun run;
        // RTF sources go through run.Parse, while ODT sources need an explicit ODT parser and the
        // question-number pattern.
        if (!c.Rtf.isEmpty()) {
            run.Parse(WriteSourceFile(run.Dir, QStringLiteral("exam.rtf"), c.Rtf), qntNumberWithDot, true);
        } else {
            const QString path = run.Dir.filePath(QStringLiteral("exam.odt"));
            ASSERT_TRUE(c.Odt.Write(path));
            run.Parser = std::make_unique<TODTExamParser>(run.Document.Style());
            // The ODT parse is called with false where the RTF parse passes true.
            run.Parser->Parse(path, GetQuestionNumberPattern(qntNumberWithDot), false);
        }
        ASSERT_EQ(run.Parser->QuestionCount(), 2);
        // The warnings are compared with c.Warnings exactly, in order, and without duplicates.
        EXPECT_EQ(run.Parser->Warnings(), c.Warnings);
        // What is left out leaves no broken picture behind.
        if (!c.Rtf.isEmpty()) {
            // Only the RTF cases check that no picture item is left after its picture was dropped.
            for (int q = 0; q < 2; ++q) {
                EXPECT_TRUE(PictureSizes(run.Parser->GetQuestion(q)->QuestionTextDocument()).empty()) << q;
            }
        }
    }
}
