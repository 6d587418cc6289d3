/*
 * Builds the fixtures that the rich-text tests share: a save-and-load round trip through a memory
 * stream, a two-colour test image, a small GIF, a style sheet with custom styles, and a document
 * holding every item kind. Each function is inline and returns a value, so each caller gets its
 * own copy. MakeEveryKindDocument uses the custom numbers 17 and 18 described on MakeTestStyle, so
 * its styles survive a round trip only when that sheet is given.
 */
#pragma once

// Documents and pictures made by our own code for the rich-text tests.

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "platform/Streams.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

namespace zel::test {

// The document as our stream format gives it back, the whole stream read.
inline TRichDocument RoundTrip(const TRichDocument& ADoc, const TRVStyle* AStyle = nullptr) {
    TMemoryStream stream;
    ADoc.SaveToStream(stream);
    stream.SetPosition(0);
    TRichDocument back;
    // When a sheet is given, numbers it lacks are read as 0; with the default null they stay as
    // stored.
    back.LoadFromStream(stream, AStyle);
    // The load must consume the whole stream; a reader that stops short of the end fails here.
    EXPECT_EQ(stream.Remaining(), 0);
    return back;
}

inline QImage MakeTestImage(int AWidth, int AHeight, QColor AColor) {
    QImage image(AWidth, AHeight, QImage::Format_ARGB32);
    image.fill(AColor);
    QPainter painter(&image);
    // Blacks out the top-left quarter so the image is not one flat colour; for 40 by 30 that is 20
    // by 15 pixels.
    painter.fillRect(0, 0, AWidth / 2, AHeight / 2, Qt::black);
    return image;
}

// A 1x1 GIF written byte by byte.
inline QByteArray TinyGif() {
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                          0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                          0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    // sizeof gives the exact byte count of the table.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// The standard sheet plus two custom text styles (17: red italic, 18: a
// hyperlink style) and one custom paragraph style (17: centred, indented).
inline TRVStyle MakeTestStyle() {
    // Each custom style starts from a copy of the standard sheet's style 0, so only the fields set
    // below differ.
    TRVStyle sheet = MakeStyleMain();
    TFontInfo red = sheet.TextStyles[0];
    red.StyleName = QStringLiteral("Red");
    red.Color = QColor(200, 0, 0);
    red.Style = rvfsItalic;
    sheet.AddTextStyle(red);
    TFontInfo link = sheet.TextStyles[0];
    link.StyleName = QStringLiteral("Link");
    link.Jump = true;
    link.Color = QColor(0, 0, 255);
    link.Style = rvfsUnderline;
    sheet.AddTextStyle(link);
    TParaInfo centred = sheet.ParaStyles[0];
    centred.StyleName = QStringLiteral("Centred");
    centred.Alignment = rvaCenter;
    centred.LeftIndent = 12;
    centred.SpaceAfter = 4;
    sheet.AddParaStyle(centred);
    return sheet;
}

// A document with every item kind; its table holds pictures and links.
inline TRichDocument MakeEveryKindDocument() {
    TRichDocument doc;
    doc.AddText(QStringLiteral("Heading"), 1, 0, QStringLiteral("0"));
    doc.AddText(QStringLiteral(" and red text"), 17, -1);
    // Built as a bare item so that Start can be set to risNewLine before AddItem.
    TRichItem line(rikText);
    line.Text = QStringLiteral("second line");
    line.StyleNo = 0;
    line.Start = risNewLine;
    doc.AddItem(line, -1);
    doc.AddText(QStringLiteral("Centred paragraph with \u043a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430"), 0, 17);
    doc.AddBreak(2, QColor(255, 255, 255));
    doc.AddListMarker(0, 0, 0, 1, true);
    doc.AddText(QStringLiteral("first numbered"), 0, -1);
    doc.AddListMarker(1, 0, 0);
    doc.AddText(QStringLiteral("bulleted"), 2, -1);

    // Three pictures: one from an image, centred vertically; a JPEG given a Width and Height of 10
    // unlike its 20 by 20 pixels; and one made from raw GIF bytes.
    TRichPicture png = TRichPicture::FromImage(MakeTestImage(40, 30, Qt::green));
    png.VAlign = rvvaMiddle;
    doc.AddPicture(png, 0);
    TRichPicture jpeg = TRichPicture::FromImage(MakeTestImage(20, 20, Qt::blue), rpfJPEG, 90);
    jpeg.Width = 10;
    jpeg.Height = 10;
    doc.AddPicture(jpeg, -1, QStringLiteral("pic"));
    doc.AddPicture(TRichPicture::FromData(TinyGif()), -1);

    // A 2 by 3 table whose cells hold text, a picture, a tagged link, a nested table and a merged
    // cell.
    TRichTable table(2, 3);
    table.Color = QColor(250, 250, 240);
    table.BorderWidth = 2;
    table.CellBorderWidth = 1;
    table.CellBorderColor = QColor(128, 128, 128);
    table.SetCellSpacing(0);
    table.BorderHSpacing = 5;
    table.CellPadding = 4;
    table.BestWidth = 500;
    table.Options = rvtoHideGridLines;
    table.Cell(0, 0).Document.AddText(QStringLiteral("A."), 0, 0);
    table.Cell(0, 0).BestWidth = 22;
    table.Cell(0, 1).Document.AddPicture(TRichPicture::FromImage(MakeTestImage(16, 16, Qt::red)), 0);
    table.Cell(0, 2).Document.AddText(QStringLiteral("see "), 0, 0);
    table.Cell(0, 2).Document.AddText(QStringLiteral("example.org"), 18, -1, QStringLiteral("http://example.org/"));
    table.Cell(0, 2).Color = QColor(163, 254, 161);
    table.Cell(0, 2).VAlign = rvcvaMiddle;
    table.Cell(0, 2).VisibleBorders = rvsLeft | rvsBottom;
    TRichTable inner(1, 1);
    inner.Cell(0, 0).Document.AddText(QStringLiteral("nested"), 17, 0);
    table.Cell(1, 0).Document.AddTable(inner, 0);
    table.Cell(1, 1).Document.AddText(QStringLiteral("merged"), 0, 0);
    // Merges cells (1, 1) and (1, 2), giving (1, 1) a column span of 2 and leaving (1, 2) covered.
    table.MergeCells(1, 1, 2, 1);
    doc.AddTable(table, 0, QStringLiteral("1"));

    TRichControl radio;
    radio.Kind = rckRadioButton;
    radio.Name = QStringLiteral("choice");
    radio.Text = QStringLiteral("&A");
    radio.Width = 14;
    radio.Height = 16;
    doc.AddControl(radio, 0);
    TRichControl edit;
    edit.Kind = rckLineEdit;
    edit.Text = QStringLiteral("typed");
    doc.AddControl(edit, -1);
    doc.AddPageBreak();
    doc.AddText(QStringLiteral("After the page break"), 0, 0);
    // A text with a vertical shift of -35, the field stored last in a text item.
    TRichItem shifted(rikText);
    shifted.Text = QStringLiteral("raised");
    shifted.VShift = -35;
    doc.AddItem(shifted, -1);
    return doc;
}

}  // namespace zel::test
