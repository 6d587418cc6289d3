/*
 * Builds clipboard and drag data by loading small documents into the designer's editor, selecting
 * everything and copying it, and lists each kind with the text a one-line field and a multi-line
 * box should take from it and the drop action the dragging program should be told. CheckPlainField
 * runs each case through a drop from outside and a Ctrl+V paste. CheckMenuPaste pastes through the
 * field's context menu, and also checks that a picture is refused however it is pasted. Both
 * checks need the field to hold focus before they start, because every step sends its keys to the
 * focus widget.
 */
#include "support/PlainFieldData.h"
#include "support/LoadProofTime.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace zel::test {

namespace {

// The designer's editor, its copy in reach.
class TDesignerEditor : public TRichViewEdit {
public:
    using TRichViewEdit::createMimeDataFromSelection;
};

// Starts from a copy of the style's first text style, so the result differs from plain text only
// in what AMark sets; FindOrAddTextStyle then turns it into a style index.
TFontInfo Marked(const TRVStyle& AStyle, const std::function<void(TFontInfo&)>& AMark) {
    TFontInfo font = AStyle.TextStyles[0];
    AMark(font);
    return font;
}

// All of ADocument selected in the designer's editor and copied.
QMimeData* Copied(const std::function<void(TRichDocument&, TRVStyle&)>& AMake) {
    // The style, document and editor all end with this call; the caller takes the returned data,
    // as RtfAlone does by holding it in a unique_ptr.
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
        // One row of two cells, with a one-point border; the case expects the two cell texts
        // joined by a space in a line and set on lines of their own in a box.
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
        // Only the word is expected in the field, never the link's target.
        ADocument.AddText(QStringLiteral("LINKED"), link, 0, QStringLiteral("https://www.example.com/"));
    });
}

QMimeData* Picture() {
    return Copied([](TRichDocument& ADocument, TRVStyle&) {
        // A picture with no text: the case expects the field to stay empty and the drop to be
        // ignored.
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ADocument.AddPicture(TRichPicture::FromImage(image), 0);
    });
}

QMimeData* TwoLines() {
    return Copied([](TRichDocument& ADocument, TRVStyle&) {
        // The case expects "one" and "two" on two lines in a box, and joined by a space in a
        // one-line field.
        ADocument.AddText(QStringLiteral("one"), 0, 0);
        ADocument.AddText(QStringLiteral("two"), 0, 0);
    });
}

QMimeData* WebPageAlone() {
    // HTML alone, with no plain text format, so the field has to take its words from the markup.
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<p><b>web</b> page</p>"));
    return data;
}

// The RTF of plain words alone, as the designer writes it.
QMimeData* RtfAlone() {
    // Only the text/rtf format of a real copy is kept, so the field has to read RTF to get the
    // words.
    std::unique_ptr<QMimeData> copied(Copied([](TRichDocument& ADocument, TRVStyle&) {
        ADocument.AddText(QStringLiteral("rtf words"), 0, 0);
    }));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), copied->data(QStringLiteral("text/rtf")));
    return data;
}

}  // namespace

const std::vector<TPlainFieldCase>& PlainFieldCases() {
    // Each case gives its name, its maker, the text for a one-line field, the text for a box, and
    // the action the dragging program expects back; built once and kept for the process.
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

// Ctrl+A then Delete empties the focused field, whatever it holds.
void EmptyField(QWidget* AField) {
    QTest::keyClick(AField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(AField, Qt::Key_Delete);
}

void PasteWithKeys(QMimeData* AData) {
    // QClipboard::setMimeData takes ownership of the data, which is why each paste is given
    // freshly made data.
    QApplication::clipboard()->setMimeData(AData);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

void CheckPlainField(QWidget* AField, QWidget* ASurface, const std::function<QPoint()>& ADropAt,
                     const std::function<QString()>& AText, bool AOneLine) {
    // Each step below types into the focus widget, so it has to be the field under test.
    ASSERT_EQ(QApplication::focusWidget(), AField);
    for (const TPlainFieldCase& c : PlainFieldCases()) {
        SCOPED_TRACE(c.Name);
        // For example, the two_lines case expects "one two" in a one-line field and "one\ntwo" in
        // a box.
        const QString taken = AOneLine ? c.Line : c.Box;
        EmptyField(QApplication::focusWidget());
        ASSERT_EQ(AText(), QString());
        // The drag offers both copy and move; the field's answer has to match the case's expected
        // action.
        EXPECT_EQ(DragInFromAnotherProgram(ASurface, ADropAt(), c.Make(), Qt::CopyAction | Qt::MoveAction), c.Move)
            << "what the other program was told";
        EXPECT_EQ(AText(), taken) << "dropped";
        // Keys after the drop reach the field only if the drop left focus on it.
        ASSERT_EQ(QApplication::focusWidget(), AField) << "the keys after the drop";
        EmptyField(QApplication::focusWidget());
        PasteWithKeys(c.Make());
        EXPECT_EQ(AText(), taken) << "pasted";
    }
}

bool PasteByContextMenu(QWidget* ASurface, const QPoint& AAt) {
    bool chosen = false;
    bool opened = false;
    QTimer watch;
    watch.setInterval(20);
    // Polls every 20 ms for the popup, since the menu runs its own event loop once the right
    // button opens it; the poll stops at the first popup it finds.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        watch.stop();
        opened = true;
        // The entry that names the paste keys, whatever the language.
        const QString keys = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        QAction* paste = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().endsWith(keys))
                paste = action;
        // With no Paste entry, or a greyed one, the menu is closed and the call reports that
        // nothing was chosen.
        if (!paste || !paste->isEnabled()) {
            menu->close();
            return;
        }
        chosen = true;
        // Through the window system, as the right button came: its clock
        // tells a double click from two clicks.
        const QPoint at = menu->actionGeometry(paste).center();
        SendPointer(QEvent::MouseButtonPress, menu, at, Qt::LeftButton, Qt::LeftButton);
        SendPointer(QEvent::MouseButtonRelease, menu, at, Qt::NoButton, Qt::LeftButton);
    });
    watch.start();
    // A press right after the last one would be a double click.
    WaitPastDoubleClick();
    // The menu opens on the right button's press, as on a desktop.
    SendPointer(QEvent::MouseButtonPress, ASurface, AAt, Qt::RightButton, Qt::RightButton);
    SendPointer(QEvent::MouseButtonRelease, ASurface, AAt, Qt::NoButton, Qt::RightButton);
    QElapsedTimer clock;
    clock.start();
    // Waits up to ten seconds for the menu both to open and to close again, so the paste has
    // landed before the caller reads the text.
    while ((!opened || QApplication::activePopupWidget()) && clock.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_TRUE(opened) << "the field's menu";
    // A desktop leaves the window the menu closed over active; Qt's
    // offscreen platform may leave none.
    if (QWidget* window = ASurface->window(); !window->isActiveWindow()) {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Returns true only when an enabled Paste entry was found and clicked.
    return chosen;
}

void CheckMenuPaste(QWidget* AField, QWidget* ASurface, const QPoint& AAt, const std::function<QString()>& AText,
                    bool AOneLine) {
    ASSERT_EQ(QApplication::focusWidget(), AField);
    struct TCase {
        const char* Name;
        std::function<QMimeData*()> Make;
        QString Line;
        QString Box;
    };
    // The object replacement character has to be dropped and the line break kept: "Ann\nLee" in a
    // box, "Ann Lee" in one line.
    const auto standIn = [] {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("Ann\n") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("Lee"));
        return data;
    };
    for (const TCase& c : {TCase{"lines_with_a_stand_in", standIn, QStringLiteral("Ann Lee"), QStringLiteral("Ann\nLee")},
                           TCase{"web_page_without_plain_text", WebPageAlone, QStringLiteral("web page"),
                                 QStringLiteral("web page")}}) {
        SCOPED_TRACE(c.Name);
        EmptyField(QApplication::focusWidget());
        ASSERT_EQ(AText(), QString());
        // The clipboard owns the data; c.Make() builds fresh data on each pass.
        QApplication::clipboard()->setMimeData(c.Make());
        EXPECT_TRUE(PasteByContextMenu(ASurface, AAt)) << "the menu's Paste was greyed";
        EXPECT_EQ(AText(), AOneLine ? c.Line : c.Box) << "pasted by the menu";
        ASSERT_EQ(QApplication::focusWidget(), AField);
    }
    // Data the rule refuses changes nothing, however it is pasted.
    EmptyField(QApplication::focusWidget());
    // "keep" is typed and then selected, so any paste that got through would replace it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("keep"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // A picture must offer no enabled Paste entry, and neither Ctrl+V nor Shift+Insert may change
    // the selected text.
    QApplication::clipboard()->setMimeData(Picture());
    EXPECT_FALSE(PasteByContextMenu(ASurface, AAt)) << "the menu offered Paste for a picture";
    EXPECT_EQ(AText(), QStringLiteral("keep"));
    ASSERT_EQ(QApplication::focusWidget(), AField);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(AText(), QStringLiteral("keep")) << "Ctrl+V of a picture over the selection";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(AText(), QStringLiteral("keep")) << "Shift+Insert of a picture over the selection";
}

}  // namespace zel::test
