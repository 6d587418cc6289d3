// Picture questions (answer maps of hot spots and drag and drop) and the
// RTF path: pictures, links, styles kept private until the import.

#include "ImportTestSupport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "model/CRC32Fast.h"
#include "platform/richtext/RichRTF.h"

using namespace zel;
using namespace zel::test;

namespace {

QString Rect(int AX1, int AY1, int AX2, int AY2) {
    return QStringLiteral("<r><x1>%1</x1><y1>%2</y1><x2>%3</x2><y2>%4</y2></r>").arg(AX1).arg(AY1).arg(AX2).arg(AY2);
}

QString Place(int ASs, int AX) {
    return QStringLiteral("<m><ss>%1</ss><x1>%2</x1><y1>0</y1><x2>%3</x2><y2>9</y2></m>").arg(ASs).arg(AX).arg(AX + 9);
}

QString Connection(int AStart, int AStop) {
    return QStringLiteral("<c><start>%1</start><stop>%2</stop></c>").arg(AStart).arg(AStop);
}

TEST(PictureMaps, HotSpotRectanglesBecomeTheQuestionData) {
    TImportRun run;
    run.ImportLines({"1. HOTSPOT Click the router", "Answer: <map>" + Rect(1, 2, 3, 4) + Rect(5, 6, 7, 8) + "</map>",
                     "Routers route."});
    auto* q = dynamic_cast<TImageQuestion*>(run.Question(0));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->ObjectTypeByte(), 9);
    EXPECT_EQ(q->QuestionData().Size(), 36);
    EXPECT_EQ(Integers(q->QuestionData().Bytes()), (QList<qint32>{2, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(q->CorrectAnswerData().Size(), 0);
    EXPECT_EQ(q->DragDropType(), dtMultiplyInstance);
    const std::vector<TRichDocument> blocks = Blocks(*q, q->QuestionTextStream());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(Text(blocks[0]), QStringLiteral(" Click the router"));
    EXPECT_EQ(Text(blocks[1]), QStringLiteral("Routers route."));
    EXPECT_EQ(q->ImageType, 0);  // no picture in plain text
    EXPECT_TRUE(run.Warnings.isEmpty());
}

TEST(PictureMaps, DragDropMapGivesPlacesAndTheSourceOfEachTarget) {
    TImportRun run;
    run.ImportLines({"1. DRAG DROP Put them", "Answer: <map>" + Place(0, 0) + Place(0, 10) + Place(0, 20) +
                                                   Place(1, 30) + Place(1, 40) + Connection(0, 1) + Connection(2, 0) +
                                                   "</map>"});
    auto* q = dynamic_cast<TImageQuestion*>(run.Question(0));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->ObjectTypeByte(), 2);
    EXPECT_EQ(Integers(q->CorrectAnswerData().Bytes()), (QList<qint32>{5, 0, 1, 2, 2, 0}));
    // Per place: kind byte (1 source, 2 target), 0, the rectangle.
    const QByteArray data = q->QuestionData().Bytes();
    ASSERT_EQ(data.size(), 4 + 5 * 21);
    EXPECT_EQ(data[4], char(1));
    EXPECT_EQ(data[4 + 3 * 21], char(2));
    EXPECT_EQ(Integers(data.mid(4 + 3 * 21 + 1, 20)), (QList<qint32>{0, 30, 0, 39, 9}));
}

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
    ASSERT_EQ(run.QuestionCount(), 2);
    auto* first = dynamic_cast<TImageQuestion*>(run.Question(0));
    EXPECT_EQ(Integers(first->QuestionData().Bytes()), (QList<qint32>{1, 1, 1, 2, 2}));
    EXPECT_EQ(Text(Blocks(*first, first->QuestionTextStream())[1]), QStringLiteral("The explanation"));
    auto* second = dynamic_cast<TImageQuestion*>(run.Question(1));
    EXPECT_EQ(Integers(second->QuestionData().Bytes()), (QList<qint32>{0}));
    EXPECT_EQ(run.Warnings, QStringList{QStringLiteral("IMPORT_FILE_SKIP")});
}

// ---- RTF ----

QImage Picture(int AWidth, int AHeight, QColor AColor = Qt::red) {
    QImage image(AWidth, AHeight, QImage::Format_ARGB32);
    image.fill(AColor);
    return image;
}

struct TRtfSource {
    TRVStyle Style = MakeStyleMain();
    TRichDocument Document;
    void Line(const QString& AText, int AStyle = 0) { Document.AddText(AText, AStyle, 0); }
    void PictureLine(const TRichPicture& APicture) { Document.AddPicture(APicture, 0); }
    QByteArray Rtf() const { return WriteRTF(Document, Style); }
};

// A PNG whose header claims the size; its pixels are a few bytes only.
QByteArray PngHeaderOnly(quint32 AWidth, quint32 AHeight) {
    auto chunk = [](const QByteArray& AType, const QByteArray& AData) {
        QByteArray out;
        const quint32 length = AData.size();
        out.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
        const QByteArray body = AType + AData;
        out += body;
        const quint32 crc = ~CRC32Update(0xFFFFFFFFu, body.constData(), body.size());
        out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
        return out;
    };
    QByteArray ihdr;
    for (quint32 v : {AWidth, AHeight})
        ihdr.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    QByteArray idat = qCompress(QByteArray(16, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", {});
}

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
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("pictures.rtf"), source.Rtf()), qntNumberWithDot, true);
    ASSERT_EQ(run.Parser->QuestionCount(), 2);

    TRichDocument text;
    text.LoadFromBytes(run.Parser->GetQuestion(0)->QuestionTextStream().Bytes());
    std::vector<QSize> sizes;
    text.ForEachItem([&](const TRichDocument& ADoc, int AItem) {
        const TRichItem& item = ADoc.Items[static_cast<size_t>(AItem)];
        if (item.Kind == rikPicture) {
            EXPECT_EQ(item.Picture.Format, rpfJPEG);
            sizes.push_back(item.Picture.NaturalSize());
        }
        return true;
    });
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(1000, 500), QSize(40, 20)}));

    auto* hotSpot = dynamic_cast<TRVFHotSpotQuestion*>(run.Parser->GetQuestion(1));
    ASSERT_NE(hotSpot, nullptr);
    ASSERT_FALSE(hotSpot->BackgroundImagePath().isEmpty());
    EXPECT_TRUE(hotSpot->BackgroundImagePath().startsWith(run.Parser->TempFilePath()));
    EXPECT_EQ(QFileInfo(hotSpot->BackgroundImagePath()).fileName(), QStringLiteral(".jpg"));
    EXPECT_EQ(QImage(hotSpot->BackgroundImagePath()).size(), QSize(1500, 1100));

    run.Import();
    auto* q = dynamic_cast<TImageQuestion*>(run.Question(1));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->ImageType, 2);
    EXPECT_EQ(QImage::fromData(q->BackgroundImage().Bytes()).size(), QSize(1500, 1100));
}

TEST(RtfImport, AHugePictureIsDroppedWithAWarningAndTheRestReads) {
    TRtfSource source;
    source.Line(QStringLiteral("1. Big"));
    TRichPicture huge;
    huge.Format = rpfPNG;
    huge.Data = PngHeaderOnly(30000, 30000);
    source.PictureLine(huge);
    source.Line(QStringLiteral("A. one"));
    source.Line(QStringLiteral("Answer: A"));
    TImportRun run;
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("huge.rtf"), source.Rtf()), qntNumberWithDot, true);
    ASSERT_EQ(run.Parser->QuestionCount(), 1);
    EXPECT_EQ(run.Parser->Warnings(), QStringList{QStringLiteral("IMPORT_PICTURE_TOO_LARGE")});
    TRichDocument text;
    text.LoadFromBytes(run.Parser->GetQuestion(0)->QuestionTextStream().Bytes());
    for (const TRichItem& item : text.Items)
        EXPECT_NE(item.Kind, rikPicture);
}

TEST(RtfImport, LinksStylesAndListsAreMappedIntoTheDocumentOnImport) {
    TRtfSource source;
    TFontInfo red = source.Style.TextStyles[0];
    red.Color = QColor(200, 0, 0);
    red.SetStyleBit(rvfsBold, true);
    red.FontName = QStringLiteral("Times New Roman");
    const int redNo = source.Style.AddTextStyle(red);
    TFontInfo symbol = source.Style.TextStyles[0];
    symbol.FontName = QStringLiteral("Symbol");
    symbol.Charset = kSymbolCharset;
    const int symbolNo = source.Style.AddTextStyle(symbol);
    source.Line(QStringLiteral("1. Which?"));
    source.Line(QStringLiteral("Stress "), 0);
    source.Document.AddText(QStringLiteral("this"), redNo);
    source.Line(QStringLiteral("x"), symbolNo);
    source.Document.AddText(QStringLiteral(" bullet"), 0);
    source.Line(QStringLiteral("see http://example.com/docs now"));
    source.Line(QStringLiteral("A. one"));
    source.Line(QStringLiteral("Answer: A"));

    TImportRun run;
    const TRVStyle before = run.Document.Style();
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("styled.rtf"), source.Rtf()), qntNumberWithDot, true);
    // A parse (a preview) leaves the document's sheet alone.
    EXPECT_TRUE(run.Document.Style() == before);
    run.Import();
    const TRVStyle& sheet = run.Document.Style();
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
        ASSERT_LT(item.StyleNo, sheet.TextStyleCount());
        const TFontInfo& font = sheet.TextStyles[static_cast<size_t>(item.StyleNo)];
        if (item.Text == QStringLiteral("this")) {
            sawBold = font.Bold() && font.Color == QColor(200, 0, 0);
        } else if (item.Text.contains(QStringLiteral("example.com"))) {
            sawLink = font.Jump && item.Tag.contains(QStringLiteral("example.com"));
        } else if (item.Text.startsWith(QChar(0x2022))) {
            sawBullet = item.Text == QStringLiteral("\u2022   ");
        }
    }
    EXPECT_TRUE(sawBold);
    EXPECT_TRUE(sawLink);
    EXPECT_TRUE(sawBullet);
}

}  // namespace
