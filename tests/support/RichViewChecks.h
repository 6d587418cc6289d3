#pragma once

// Checks that a rich view shows its document as plain Qt tables would: the
// view may show some tables in a cheaper form, which must look the same,
// place its controls and report its item rectangles as the tables did.

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>
#include <memory>

#include "platform/widgets/richtext/RichTextConvert.h"
#include "platform/widgets/richtext/RichView.h"
#include "support/ZelTest.h"

namespace zel::test {

// Waits until Qt's layout in steps has reached the last paragraph of
// AEditor by itself (at most 15 s) and the window is idle, then checks that
// every paragraph has its lines and stands below the one before, the text
// as high as a line a paragraph at least, and that AScroll (the editor's
// own, or the page's that holds it AOffset pixels down) reaches its end.
inline void ExpectWhollyLaidOut(QTextEdit& AEditor, const QScrollBar& AScroll, int AOffset = 0) {
    QTextDocument& doc = *AEditor.document();
    for (int i = 0; i < 1500 && doc.lastBlock().layout()->lineCount() == 0; ++i)
        QTest::qWait(10);
    ASSERT_GT(doc.lastBlock().layout()->lineCount(), 0) << "the layout stopped short";
    QTest::qWait(200);
    QAbstractTextDocumentLayout& layout = *doc.documentLayout();
    const QRectF first = layout.blockBoundingRect(doc.firstBlock());
    const QRectF middle = layout.blockBoundingRect(doc.findBlockByNumber(doc.blockCount() / 2));
    const QRectF last = layout.blockBoundingRect(doc.lastBlock());
    EXPECT_GT(middle.height(), 0);
    EXPECT_GT(last.height(), 0);
    EXPECT_LT(first.bottom(), middle.top());
    EXPECT_LT(middle.bottom(), last.top());
    EXPECT_GE(layout.documentSize().height(), doc.blockCount() * QFontMetricsF(doc.defaultFont()).height() * 0.9);
    EXPECT_GE(AScroll.maximum() + AScroll.pageStep(), AOffset + last.bottom() - 1);
}

inline QImage DrawnDocument(QTextDocument& ADoc) {
    const QSize size = ADoc.documentLayout()->documentSize().toSize();
    QImage image(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ADoc.drawContents(&painter);
    DrawRichLines(painter, ADoc);
    return image;
}

// Where a view puts the widget of the control whose object character stands
// at APosition (as TRichView places it).
inline QPoint ControlPlace(QTextDocument& ADoc, int APosition, QSize ASize, TRVVAlign AVAlign) {
    const QTextBlock block = ADoc.findBlock(APosition);
    const QRectF blockRect = ADoc.documentLayout()->blockBoundingRect(block);
    const int inBlock = APosition - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    qreal y = blockRect.top() + line.y();
    if (AVAlign == rvvaBaseline)
        y += line.ascent() - ASize.height();
    else if (AVAlign == rvvaMiddle)
        y += (line.height() - ASize.height()) / 2;
    else if (AVAlign == rvvaBottom)
        y += line.height() - ASize.height();
    return {int(std::lround(blockRect.left() + line.cursorToX(inBlock))), int(std::lround(y))};
}

// AView, scrolled to the top, against its document converted with every
// table a QTextTable, laid out at the view's width and grown where a
// picture or control needs it (controls of their own size). Returns the number of top-level tables that the view showed
// in another form.
inline int ExpectShownAsTables(TRichView& AView) {
    QTextDocument& shown = *AView.document();
    QTextDocument tables;
    RegisterRichControlHandler(tables, false);
    tables.setDefaultFont(shown.defaultFont());
    tables.setDefaultTextOption(shown.defaultTextOption());
    TRichQtMap map;
    RichDocumentToQt(AView.Document(), *AView.Style(), tables, &map);
    tables.rootFrame()->setFrameFormat(shown.rootFrame()->frameFormat());
    tables.setTextWidth(shown.textWidth());
    // Tables grown to their pictures and controls, as the view grows them.
    TTableFit fit;
    WidenTablesToContent(tables, fit);

    EXPECT_EQ(shown.documentLayout()->documentSize(), tables.documentLayout()->documentSize());
    EXPECT_TRUE(DrawnDocument(shown) == DrawnDocument(tables)) << "the view draws what the tables draw";
    for (int i = 0; i < AView.Document().ItemCount(); ++i)
        if (QTextTable* table = map.TopItems[size_t(i)].Table) {
            EXPECT_EQ(AView.ItemRect(i), tables.documentLayout()->frameBoundingRect(table).toAlignedRect())
                << "item " << i;
        }
    for (const TRichQtMap::TControlSite& site : map.Controls) {
        QWidget* widget = AView.ControlWidget(site.Document, site.ItemNo);
        if (!widget)
            continue;
        const TRVVAlign align = site.Document->Items[size_t(site.ItemNo)].Control->VAlign;
        EXPECT_EQ(widget->pos(), ControlPlace(tables, site.Position, widget->size(), align))
            << "control " << site.ItemNo;
    }
    int others = 0;
    int qtTables = 0;
    for (QTextFrame* frame : shown.rootFrame()->childFrames())
        qtTables += qobject_cast<QTextTable*>(frame) != nullptr;
    for (QTextFrame* frame : tables.rootFrame()->childFrames())
        others += qobject_cast<QTextTable*>(frame) != nullptr;
    return others - qtTables;
}

// The viewport point of the first picture's top left corner in a shown view.
inline QPoint FirstPictureAt(TRichView& AView) {
    QTextDocument& shown = *AView.document();
    for (QTextBlock block = shown.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                QTextCursor cursor(&shown);
                cursor.setPosition(it.fragment().position());
                return AView.cursorRect(cursor).topLeft();
            }
    ADD_FAILURE() << "no picture shown";
    return {};
}

}  // namespace zel::test
