// What a paste reads from data that another run of a program put on the
// clipboard or in a drag: our own format with the styles it carries, taken
// into this run's sheet, so that tables, pictures and links arrive as this
// run's own copy brings them; styles carried damaged or not at all leave
// the RTF beside them to serve, and the sheet takes nothing of them.

#include "support/ZelTest.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QtEndian>

#include <algorithm>
#include <memory>

#include "platform/Streams.h"
#include "platform/richtext/RVBinaryIO.h"
#include "platform/richtext/RichFixtures.h"
#include "platform/richtext/RichRTF.h"
#include "platform/richtext/RichStyleMapper.h"
#include "platform/widgets/richtext/RichView.h"

namespace zel {
namespace {

const QString kStyles = QString::fromLatin1(kRichDocumentStylesMimeType);
const QString kWriter = QString::fromLatin1(kRichDocumentWriterMimeType);

// A sheet whose custom numbers mean other styles than the test sheet's.
TRVStyle MakeOtherSheet() {
    TRVStyle sheet = MakeStyleMain();
    for (const QColor colour : {QColor(Qt::darkGreen), QColor(Qt::magenta)}) {
        TFontInfo own = sheet.TextStyles[0];
        own.Color = colour;
        sheet.AddTextStyle(own);
    }
    return sheet;
}

// The copy of a whole document from an editor of this run, as another run
// would find it: the same formats, the mark of another writer.
std::unique_ptr<QMimeData> CopiedByAnotherRun(const TRichDocument& ADocument, const TRVStyle& AStyle) {
    TRVStyle style = AStyle;
    TRichViewEdit source;
    source.SetStyle(&style);
    source.LoadDocument(ADocument);
    source.selectAll();
    source.copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    auto data = std::make_unique<QMimeData>();
    for (const QString& format : copied->formats())
        data->setData(format, copied->data(format));
    data->setData(kWriter, QByteArray("another run"));
    return data;
}

void PutI32(QByteArray& AData, int AOffset, qint32 AValue) {
    qToLittleEndian(AValue, AData.data() + AOffset);
}

// A set written by hand: the header, then text entries as given.
template <typename TWriteEntries>
QByteArray HandWrittenSet(int ATextCount, TWriteEntries AEntries) {
    TMemoryStream stream;
    rvio::TWriter w(stream);
    w.Raw("ZRSS", 4);
    w.U8(1);
    w.U8(0);
    w.U16(0);
    w.I32(ATextCount);
    AEntries(w, stream);
    w.I32(0);
    w.I32(0);
    return stream.Bytes();
}

TEST(RichPasteData, AnotherRunsCopyArrivesWithItsTablesPicturesAndLinksAsThisRunsOwnDoes) {
    const TRVStyle sheet = test::MakeTestStyle();
    const TRichDocument document = test::MakeEveryKindDocument();
    const std::unique_ptr<QMimeData> data = CopiedByAnotherRun(document, sheet);
    ASSERT_TRUE(data->hasFormat(kStyles));

    TRVStyle other = MakeOtherSheet();
    TRichDocument got;
    ASSERT_TRUE(ReadPastedDocument(*data, other, got));
    // What the copy's sheet would give, style by style.
    TRVStyle wantedSheet = MakeOtherSheet();
    TRichDocument wanted = document;
    TRichStyleMapper(sheet, wantedSheet).MapDocument(wanted);
    EXPECT_EQ(got, wanted);
    EXPECT_TRUE(other == wantedSheet);
    // The GIF is the GIF, the table keeps its borders and spacing.
    const auto gif = std::find_if(got.Items.begin(), got.Items.end(), [](const TRichItem& AItem) {
        return AItem.Kind == rikPicture && AItem.Picture->Format == rpfGIF;
    });
    ASSERT_NE(gif, got.Items.end());
    EXPECT_EQ(gif->Picture->Data, test::TinyGif());
}

// The plain text other programs read of a copy holds no stand-in for a
// picture, from an editor or a view; the picture still comes in our own
// format.
TEST(RichPasteData, TheCopysPlainTextLeavesPicturesOut) {
    TRVStyle style = MakeStyleMain();
    TRichDocument document;
    document.AddText(QStringLiteral("beta "), 0, 0);
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    document.AddPicture(TRichPicture::FromImage(image));
    document.AddText(QStringLiteral(" gamma"), 0);
    document.AddPicture(TRichPicture::FromImage(image), 0);
    TRichViewEdit editor;
    editor.SetStyle(&style);
    editor.LoadDocument(document);
    TRichView view;
    view.SetStyle(&style);
    view.Document() = document;
    view.Format();
    for (QTextEdit* source : {static_cast<QTextEdit*>(&editor), static_cast<QTextEdit*>(&view)}) {
        SCOPED_TRACE(source == &editor ? "editor" : "view");
        source->selectAll();
        source->copy();
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->text(), QStringLiteral("beta  gamma\n"));
        if (source == &editor) {
            TRVStyle sheet = MakeStyleMain();
            TRichDocument got;
            ASSERT_TRUE(ReadPastedDocument(*copied, sheet, got));
            EXPECT_EQ(std::count_if(got.Items.begin(), got.Items.end(),
                                    [](const TRichItem& AItem) { return AItem.Kind == rikPicture; }),
                      2);
        }
    }
}

TEST(RichPasteData, DamagedCarriedStylesLeaveTheRtfToServeAndTheSheetUntouchedByThem) {
    const TRVStyle sheet = test::MakeTestStyle();
    const TRichDocument document = test::MakeEveryKindDocument();
    const std::unique_ptr<QMimeData> data = CopiedByAnotherRun(document, sheet);
    const QByteArray good = data->data(kStyles);
    TRichStyleSet set = TRichStyleSet::UsedBy(document, sheet);

    QByteArray wrongSignature = good;
    wrongSignature[0] = 'X';
    QByteArray laterMajor = good;
    laterMajor[4] = 2;
    QByteArray countBeyondTheBytes = good;
    PutI32(countBeyondTheBytes, 8, 0x7FFFFFFF);
    QByteArray negativeNumber = good;
    PutI32(negativeNumber, 12, -1);
    TRichStyleSet lacking = set;
    lacking.Text.erase(18);
    struct TCase {
        const char* Name;
        QByteArray Styles;
    };
    const std::vector<TCase> cases = {
        {"empty", QByteArray()},
        {"wrong signature", wrongSignature},
        {"later major version", laterMajor},
        {"cut inside a record", good.left(good.size() - 3)},
        {"cut inside the header", good.left(6)},
        {"count beyond the bytes", countBeyondTheBytes},
        {"negative number", negativeNumber},
        {"number given twice", HandWrittenSet(2,
                                              [&](rvio::TWriter& w, TMemoryStream& s) {
                                                  for (int i = 0; i < 2; ++i) {
                                                      w.I32(17);
                                                      WriteStyleRecord(sheet.TextStyles[17], s);
                                                  }
                                              })},
        {"paragraph record among text styles", HandWrittenSet(1,
                                                              [&](rvio::TWriter& w, TMemoryStream& s) {
                                                                  w.I32(0);
                                                                  WriteStyleRecord(sheet.ParaStyles[0], s);
                                                              })},
        {"a number of the document missing", lacking.SaveToBytes()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        data->setData(kStyles, c.Styles);
        TRVStyle other = MakeOtherSheet();
        TRichDocument got;
        ASSERT_TRUE(ReadPastedDocument(*data, other, got));

        TRVStyle rtfSheet = MakeOtherSheet();
        TRichDocument fromRtf;
        ASSERT_TRUE(TryReadRTF(data->data(QStringLiteral("text/rtf")), fromRtf, rtfSheet));
        EXPECT_EQ(got, fromRtf);
        EXPECT_TRUE(other == rtfSheet);
    }
}

TEST(RichPasteData, ThisRunsCopyKeepsItsLooksAfterTheSheetLostItsOwnStyles) {
    // Copied from one file, pasted after another file replaced the sheet's
    // own styles: the numbers now name other styles, the carried ones do not.
    TRVStyle sheet = MakeStyleMain();
    TFontInfo red = sheet.TextStyles[0];
    red.Color = QColor(Qt::red);
    red.SetStyleBit(rvfsBold, true);
    const int redNo = sheet.AddTextStyle(red);
    TRichDocument document;
    document.AddText(QStringLiteral("alpha"), redNo, 0);

    TRichViewEdit source;
    source.SetStyle(&sheet);
    source.LoadDocument(document);
    source.selectAll();
    source.copy();

    sheet.DeleteStylesFrom(kStandardStyleCount);
    TFontInfo green = sheet.TextStyles[0];
    green.Color = QColor(Qt::darkGreen);
    ASSERT_EQ(sheet.AddTextStyle(green), redNo);

    TRichDocument got;
    ASSERT_TRUE(ReadPastedDocument(*QApplication::clipboard()->mimeData(), sheet, got));
    int texts = 0;
    got.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Items[static_cast<size_t>(AItemNo)];
        if (item.IsText() && !item.Text.isEmpty()) {
            ++texts;
            EXPECT_TRUE(sheet.TextStyleOrDefault(item.StyleNo).IsEqual(red)) << item.StyleNo;
        }
        return true;
    });
    EXPECT_EQ(texts, 1);
}

}  // namespace
}  // namespace zel
