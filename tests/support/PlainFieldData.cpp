#include "support/PlainFieldData.h"
#include "support/TextDrags.h"

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zel::test {

namespace {

// The designer's editor, its copy in reach.
class TDesignerEditor : public TRichViewEdit {
public:
    using TRichViewEdit::createMimeDataFromSelection;
};

TFontInfo Marked(const TRVStyle& AStyle, const std::function<void(TFontInfo&)>& AMark) {
    TFontInfo font = AStyle.TextStyles[0];
    AMark(font);
    return font;
}

// All of ADocument selected in the designer's editor and copied.
QMimeData* Copied(const std::function<void(TRichDocument&, TRVStyle&)>& AMake) {
    TRVStyle style = MakeStyleMain();
    TRichDocument document;
    AMake(document, style);
    TDesignerEditor editor;
    editor.SetStyle(&style);
    editor.LoadDocument(document);
    editor.selectAll();
    return editor.createMimeDataFromSelection();
}

QMimeData* BoldWord() {
    return Copied([](TRichDocument& ADocument, TRVStyle& AStyle) {
        ADocument.AddText(QStringLiteral("BOLD"),
                          AStyle.FindOrAddTextStyle(Marked(AStyle, [](TFontInfo& AFont) { AFont.Style = rvfsBold; })),
                          0);
    });
}

QMimeData* BorderedTable() {
    return Copied([](TRichDocument& ADocument, TRVStyle&) {
        TRichTable table(1, 2);
        table.BorderWidth = 1;
        table.CellBorderWidth = 1;
        table.Cell(0, 0).Document.AddText(QStringLiteral("cell"), 0, 0);
        table.Cell(0, 1).Document.AddText(QStringLiteral("two"), 0, 0);
        ADocument.AddTable(table, 0);
    });
}

QMimeData* LinkedWord() {
    return Copied([](TRichDocument& ADocument, TRVStyle& AStyle) {
        const int link = AStyle.FindOrAddTextStyle(Marked(AStyle, [](TFontInfo& AFont) {
            AFont.Jump = true;
            AFont.Color = QColor(0, 0, 255);
            AFont.Style = rvfsUnderline;
        }));
        ADocument.AddText(QStringLiteral("LINKED"), link, 0, QStringLiteral("https://www.example.com/"));
    });
}

QMimeData* Picture() {
    return Copied([](TRichDocument& ADocument, TRVStyle&) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ADocument.AddPicture(TRichPicture::FromImage(image), 0);
    });
}

QMimeData* TwoLines() {
    return Copied([](TRichDocument& ADocument, TRVStyle&) {
        ADocument.AddText(QStringLiteral("one"), 0, 0);
        ADocument.AddText(QStringLiteral("two"), 0, 0);
    });
}

QMimeData* WebPageAlone() {
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<p><b>web</b> page</p>"));
    return data;
}

// The RTF of plain words alone, as the designer writes it.
QMimeData* RtfAlone() {
    std::unique_ptr<QMimeData> copied(Copied([](TRichDocument& ADocument, TRVStyle&) {
        ADocument.AddText(QStringLiteral("rtf words"), 0, 0);
    }));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), copied->data(QStringLiteral("text/rtf")));
    return data;
}

}  // namespace

const std::vector<TPlainFieldCase>& PlainFieldCases() {
    static const std::vector<TPlainFieldCase> cases = {
        {"bold_word", BoldWord, QStringLiteral("BOLD"), QStringLiteral("BOLD"), Qt::CopyAction},
        // The table stands on lines of its own.
        {"bordered_table", BorderedTable, QStringLiteral("cell two"), QStringLiteral("\ncell\ntwo\n"),
         Qt::CopyAction},
        {"linked_word", LinkedWord, QStringLiteral("LINKED"), QStringLiteral("LINKED"), Qt::CopyAction},
        {"picture", Picture, QString(), QString(), Qt::IgnoreAction},
        {"two_lines", TwoLines, QStringLiteral("one two"), QStringLiteral("one\ntwo"), Qt::MoveAction},
        {"web_page_without_plain_text", WebPageAlone, QStringLiteral("web page"), QStringLiteral("web page"),
         Qt::CopyAction},
        {"rtf_without_plain_text", RtfAlone, QStringLiteral("rtf words"), QStringLiteral("rtf words"),
         Qt::MoveAction},
    };
    return cases;
}

void EmptyField(QWidget* AField) {
    QTest::keyClick(AField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(AField, Qt::Key_Delete);
}

void PasteWithKeys(QMimeData* AData) {
    QApplication::clipboard()->setMimeData(AData);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

void CheckPlainField(QWidget* AField, QWidget* ASurface, const std::function<QPoint()>& ADropAt,
                     const std::function<QString()>& AText, bool AOneLine) {
    ASSERT_EQ(QApplication::focusWidget(), AField);
    for (const TPlainFieldCase& c : PlainFieldCases()) {
        SCOPED_TRACE(c.Name);
        const QString taken = AOneLine ? c.Line : c.Box;
        EmptyField(QApplication::focusWidget());
        ASSERT_EQ(AText(), QString());
        EXPECT_EQ(DragInFromAnotherProgram(ASurface, ADropAt(), c.Make(), Qt::CopyAction | Qt::MoveAction), c.Move)
            << "what the other program was told";
        EXPECT_EQ(AText(), taken) << "dropped";
        ASSERT_EQ(QApplication::focusWidget(), AField) << "the keys after the drop";
        EmptyField(QApplication::focusWidget());
        PasteWithKeys(c.Make());
        EXPECT_EQ(AText(), taken) << "pasted";
    }
}

}  // namespace zel::test
