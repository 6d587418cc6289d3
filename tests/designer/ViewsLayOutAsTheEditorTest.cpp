// What the author pasted or typed into the question and choice A, shown in
// the designer's Preview, the player's question view of the saved file and
// its review (the answer shown): each line and each table stands where the
// editor puts it when it lays the same cell out at the same width. Centred
// and right-aligned lines (list lines too), tables of pixels one after the
// other, tables of a width inside others and tables nested twelve deep.

#include "DesignerWindowTestSupport.h"
#include "PlayerSessionTestSupport.h"
#include "designer/DesignerPrintFeatures.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/ZELReader.h"
#include "platform/Texts.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/TabSet.h"
#include "views/MultipleChoiceViewFrameUnit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <functional>
#include <ostream>

namespace zel::views_lay_out_as_the_editor_test {

// The first line of every paste: where it starts is the left edge of the
// page or cell the author's text stands in, its width the room there.
const QString kRoomline = QStringLiteral("Roomline");

// Builds one table per level from ALevel to ADepth, each holding its label cell "L<level>" and a
// cell with the next level, with "Innermost" in the deepest. Each level is 3 points of percent
// narrower: Nested(1, 12, 90) gives level 1 at 90% and level 12 at 90 - 11*3 = 57%.
QString Nested(int ALevel, int ADepth, int APercent) {
    const QString inner = ALevel < ADepth ? Nested(ALevel + 1, ADepth, APercent - 3) : QStringLiteral("Innermost");
    return QStringLiteral("<table border=\"1\" width=\"%1%\"><tr><td>L%2</td><td>%3</td></tr></table>")
        .arg(APercent)
        .arg(ALevel)
        .arg(inner);
}

// One parameter of the paste suite; Name also becomes the test's name through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct TPasteCase {
    const char* Name;
    QString Html;
    bool ChoiceOnly = false;  // into choice A alone, as the steps of a deep paste go
};

// Lets gtest print a case by its name rather than dumping the struct's bytes.
void PrintTo(const TPasteCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// Every Html starts with a Roomline paragraph, so LaidText can find where each pasted cell begins
// and measure from it.
const TPasteCase kPastes[] = {
    {"CentredAndRightLines",
     QStringLiteral("<p>Roomline</p><p align=\"center\">Centred words</p><p align=\"right\">Right words</p>"
                    "<ul><li style=\"text-align:center\">Centred item</li><li style=\"text-align:right\">Right "
                    "item</li></ul><ol><li style=\"text-align:center\">Centred number</li></ol>")},
    {"PixelTablesOneAfterTheOther",
     QStringLiteral("<p>Roomline</p><table border=\"1\" width=\"320\"><tr><td>Firstnarrow</td><td>Cell</td></tr>"
                    "</table><table border=\"1\" width=\"500\"><tr><td>Secondwider</td><td>Cell</td></tr></table>")},
    {"PixelTablesPastTheCell",
     QStringLiteral("<p>Roomline</p><table border=\"1\" width=\"320\"><tr><td>Firstnarrow</td><td>Cell</td></tr>"
                    "</table><table border=\"1\" width=\"900\"><tr><td>Secondwide</td><td>Cell</td></tr></table>")},
    {"WidthTablesInWidthTables",
     QStringLiteral("<p>Roomline</p><table border=\"1\" width=\"60%\"><tr><td>Outershare</td><td>"
                    "<table border=\"1\" width=\"80%\"><tr><td>Innershare</td><td>Inner words</td></tr></table>"
                    "</td></tr></table><table border=\"1\" width=\"500\"><tr><td>Outerpixels</td><td>"
                    "<table border=\"1\" width=\"200\"><tr><td>Innerpixels</td><td>Words</td></tr></table>"
                    "</td></tr></table>")},
    {"WidthTableInATableWithout",
     QStringLiteral("<p>Roomline</p><table border=\"1\"><tr><td>Outerplain</td><td>"
                    "<table border=\"1\" width=\"50%\"><tr><td>Innerhalf</td></tr></table></td></tr></table>"
                    "<p align=\"center\">Centred after</p>")},
    // Each label stands whole, as in the editor.
    {"TwelveLevels", QStringLiteral("<p>Roomline</p>") + Nested(1, 12, 90), true},
};

// A line of the author's text as laid out: where it starts, from the left
// edge of the author's page or cell, and how wide its text is.
struct TLaidLine {
    // Measured from the left edge of the Roomline block, so editor and view compare even where
    // their pages start at different offsets.
    qreal X = 0;
    // The natural width of the line's text, not the room the line has.
    qreal Width = 0;
};

// One non-empty, visible block after the Roomline, with its lines in layout order.
struct TLaidBlock {
    QString Text;
    std::vector<TLaidLine> Lines;
    // False when some wrapped line ends on a character that is not a space, i.e. a word was split.
    bool WordsWhole = true;
};

// A table within the author's cell, known by the text of its cell (0, 0). Left and Span run from
// the leftmost to the rightmost first block of its cells, not from border to border.
struct TLaidTable {
    QString FirstCell;
    qreal Left = 0;
    qreal Span = 0;
};

struct TLaidText {
    // The width of the Roomline block; it stays 0 when no Roomline is found, which
    // ExpectAsInEditor takes as the paste not being shown.
    qreal Room = 0;
    // Where the room ends, and where the page of the whole document does.
    qreal RoomRight = 0;
    qreal PageRight = 0;
    std::vector<TLaidBlock> Blocks;
    std::vector<TLaidTable> Tables;
};

bool WordsWhole(const QTextBlock& ABlock) {
    const QTextLayout* layout = ABlock.layout();
    const QString text = ABlock.text();
    for (int l = 0; layout && l + 1 < layout->lineCount(); ++l) {
        const QTextLine line = layout->lineAt(l);
        // For an empty line this is -1, which the range check skips.
        const int last = line.textStart() + line.textLength() - 1;
        if (last >= 0 && last < text.size() && !text.at(last).isSpace())
            return false;
    }
    return true;
}

// The author's text that starts with the ANth Roomline of ADocument: the
// page cell (or frame, or the editor's page) that holds it, laid out.
TLaidText LaidText(QTextDocument& ADocument, int AN) {
    TLaidText result;
    QAbstractTextDocumentLayout* layout = ADocument.documentLayout();
    // Its result is dropped; it is called so the layout is done before any rectangle below is
    // read.
    layout->documentSize();
    QTextBlock room;
    int found = 0;
    // found++ compares before it counts, so with AN = 1 the first match makes found 1 and the
    // second match (1 == 1) is taken.
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
        if (block.text() == kRoomline && found++ == AN) {
            room = block;
            break;
        }
    if (!room.isValid())
        return result;
    const QRectF roomRect = layout->blockBoundingRect(room);
    result.Room = roomRect.width();
    result.RoomRight = roomRect.right();
    // The right edge of the usable page: the text width less the root frame's right margin and the
    // document margin.
    result.PageRight = ADocument.textWidth() - ADocument.rootFrame()->frameFormat().rightMargin() -
                       ADocument.documentMargin();
    const qreal origin = roomRect.left();
    // The innermost frame holding the Roomline. When it is a table, the range shrinks to the
    // Roomline's cell, so the question's cell and choice A's cell in the same table are measured
    // apart.
    QTextFrame* holder = QTextCursor(room).currentFrame();
    int first = holder->firstPosition();
    int last = holder->lastPosition();
    if (auto* table = qobject_cast<QTextTable*>(holder)) {
        const QTextTableCell cell = table->cellAt(room.position());
        first = cell.firstPosition();
        last = cell.lastPosition();
    }
    // Walks in document order to the end of the cell, so the blocks of tables nested in the cell
    // are taken too. Empty and hidden blocks are skipped in both layouts alike, so the blocks
    // still pair by index.
    for (QTextBlock block = room; block.isValid() && block.position() <= last; block = block.next()) {
        if (block.text().isEmpty() || !block.isVisible())
            continue;
        const QRectF rect = layout->blockBoundingRect(block);
        TLaidBlock laid;
        laid.Text = block.text();
        for (int l = 0; block.layout() && l < block.layout()->lineCount(); ++l) {
            const QTextLine line = block.layout()->lineAt(l);
            // cursorToX at the line's start carries the alignment offset. A 100 px centred line in
            // a 400 px block starts near 150, plus the block's left, less the origin.
            laid.Lines.push_back({rect.left() + line.cursorToX(line.textStart()) - origin, line.naturalTextWidth()});
        }
        laid.WordsWhole = WordsWhole(block);
        result.Blocks.push_back(laid);
    }
    // Frames not wholly inside the cell, such as tables in other cells of the holder, are not
    // recorded but are still searched. Recorded tables are searched too, so nested tables follow
    // their outer table depth first.
    std::function<void(QTextFrame*)> collect = [&](QTextFrame* AFrame) {
        for (QTextFrame* child : AFrame->childFrames()) {
            if (child->firstPosition() < first || child->lastPosition() > last) {
                collect(child);
                continue;
            }
            if (auto* table = qobject_cast<QTextTable*>(child)) {
                TLaidTable laid;
                laid.FirstCell = table->cellAt(0, 0).firstCursorPosition().block().text();
                // Sentinels that any real rectangle replaces on the first cell.
                qreal left = 1e9;
                qreal right = -1e9;
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c) {
                        const QRectF rect = layout->blockBoundingRect(table->cellAt(r, c).firstCursorPosition().block());
                        left = std::min(left, rect.left());
                        right = std::max(right, rect.right());
                    }
                laid.Left = left - origin;
                laid.Span = right - left;
                result.Tables.push_back(laid);
            }
            collect(child);
        }
    };
    collect(holder);
    return result;
}

// The editor's layout of ADocument (the cell's document) with the room
// AView gives it.
TLaidText InEditor(const TRichDocument& ADocument, TRVStyle& AStyle, qreal ARoom) {
    // A fresh editor with the page's sheet. FixedPixelWidth makes the wrap width a pixel count
    // that the loop below sets.
    TRichViewEdit edit;
    edit.SetStyle(&AStyle);
    edit.setLineWrapMode(QTextEdit::FixedPixelWidth);
    edit.resize(1400, 900);
    edit.LoadDocument(ADocument);
    edit.FinishLoading();
    int width = int(std::lround(ARoom));
    // The wrap width and the Roomline's width differ by the editor's spacing, so up to three
    // rounds add the gap. With ARoom 600, width 600 giving Room 580 becomes 620 for the next
    // round. Each round's laid text is returned as soon as Room is within half a pixel.
    for (int round = 0; round < 3; ++round) {
        edit.setLineWrapColumnOrWidth(width);
        const TLaidText laid = LaidText(*edit.document(), 0);
        if (std::abs(laid.Room - ARoom) < 0.5)
            return laid;
        width += int(std::lround(ARoom - laid.Room));
    }
    // After three misses, the layout at the width applied in the last round.
    return LaidText(*edit.document(), 0);
}

void ExpectAsInEditor(const TLaidText& AView, const TLaidText& AEditor, const std::string& AWhere) {
    SCOPED_TRACE(AWhere);
    // Without this, an unfound paste would compare empty lists and pass.
    ASSERT_GT(AView.Room, 0) << "the paste is not shown";
    // The author's text has the view's width, as it has the editor's page,
    // less the view's own spacing (and choice letters) beside it.
    EXPECT_GE(AView.RoomRight, AView.PageRight - 12) << "a room of " << AView.Room;
    // Blocks pair by index, so the counts must match before any pairing.
    ASSERT_EQ(AView.Blocks.size(), AEditor.Blocks.size());
    for (size_t b = 0; b < AView.Blocks.size(); ++b) {
        const TLaidBlock& view = AView.Blocks[b];
        const TLaidBlock& editor = AEditor.Blocks[b];
        SCOPED_TRACE(view.Text.toStdString());
        ASSERT_EQ(view.Text, editor.Text);
        // Whole words are asked of the view only where the editor keeps them whole; a word too
        // long for the room may break in both.
        if (editor.WordsWhole) {
            EXPECT_TRUE(view.WordsWhole) << "a word broken over two lines";
        }
        ASSERT_EQ(view.Lines.size(), editor.Lines.size());
        for (size_t l = 0; l < view.Lines.size(); ++l) {
            // Positions and widths may differ by up to 2 px.
            EXPECT_NEAR(view.Lines[l].X, editor.Lines[l].X, 2) << "line " << l << " of a room of " << AView.Room;
            EXPECT_NEAR(view.Lines[l].Width, editor.Lines[l].Width, 2) << "line " << l;
        }
    }
    ASSERT_EQ(AView.Tables.size(), AEditor.Tables.size());
    for (size_t t = 0; t < AView.Tables.size(); ++t) {
        SCOPED_TRACE(AView.Tables[t].FirstCell.toStdString());
        EXPECT_EQ(AView.Tables[t].FirstCell, AEditor.Tables[t].FirstCell);
        EXPECT_NEAR(AView.Tables[t].Left, AEditor.Tables[t].Left, 2) << "a room of " << AView.Room;
        EXPECT_NEAR(AView.Tables[t].Span, AEditor.Tables[t].Span, 2) << "a room of " << AView.Room;
    }
}

class ViewsLayOutAsTheEditorTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        // Opens the window with a new exam saved under this name.
        StartWindow(QStringLiteral("layout.zel"));
        // The Formatting bar comes with the features the program installs.
        InstallDesignerPrintFeatures(*Window);
        // Key clicks later go to the focus widget, so the window must be active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
    void TearDown() override {
        // Keeps the pasted data from reaching the next test.
        QApplication::clipboard()->clear();
        test::NewExamWindowTest::TearDown();
    }

    // Expands the tree so the exam's first question is clickable. The result is nullptr when the
    // page on show is not a multiple choice page.
    TMultipleChoiceFrame* QuestionPage() {
        Window->ExamTreeView()->expandAll();
        QApplication::processEvents();
        test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(0));
        QTest::qWait(50);
        return dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
    }

    // The order matters: ExpectViewsAsTheEditor pairs the i-th cell with the i-th Roomline of a
    // shown document and names the last one "choice A".
    static std::vector<TZELdit*> Cells(TMultipleChoiceFrame& APage, bool AChoiceOnly = false) {
        if (AChoiceOnly)
            return {APage.Wrapper()->ChoiceCell(0)};
        return {APage.Wrapper()->QuestionTextTable()->Cell(1), APage.Wrapper()->ChoiceCell(0)};
    }

    void Paste(TZELdit* ACell, const QString& AHtml) {
        auto data = std::make_unique<QMimeData>();
        data->setHtml(AHtml);
        // The plain text alternative also starts with Roomline, so a paste that takes only the
        // text can still be found.
        data->setText(kRoomline);
        test::PasteIntoCell(ACell, std::move(data));
    }

    // ACells (the question and choice A, or choice A), shown in the
    // Preview, in the player's question view of the saved file at three
    // widths and in its review, each against the editor's layout of the
    // cell's document at the view's room.
    void ExpectViewsAsTheEditor(TMultipleChoiceFrame& APage, const std::vector<TZELdit*>& ACells) {
        // Taken before the file is saved and closed, as the editor's reference.
        std::vector<TRichDocument> documents;
        for (TZELdit* cell : ACells)
            documents.push_back(cell->GetDocument());
        // The page's sheet as it was: closing the file resets it.
        TRVStyle style = *ACells[0]->Style();
        auto expect = [&](QTextDocument& AShown, const std::string& AWhere) {
            for (size_t i = 0; i < documents.size(); ++i) {
                // The view's room is handed to InEditor, so the editor wraps the same document at
                // the same width.
                const TLaidText view = LaidText(AShown, int(i));
                ExpectAsInEditor(view, InEditor(documents[i], style, view.Room),
                                 AWhere + (i + 1 == documents.size() ? ", choice A" : ", the question"));
            }
        };

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        // On a failed save, the messages of the boxes shown are printed.
        ASSERT_FALSE(Window->ExamFile().NeedSaving()) << Boxes.join(QLatin1Char('\n')).toStdString();
        ASSERT_NO_FATAL_FAILURE(
            test::ClickTabOf(APage.TabSet(), LocalizedText(QStringLiteral("PREVIEW_TAB_TITLE"))));
        TRichView* preview = test::ShownQuestionPreview(APage);
        ASSERT_NE(preview, nullptr);
        expect(*preview->document(), "Preview");

        Window->Action(QStringLiteral("acFileClose"))->trigger();
        ASSERT_FALSE(Window->ExamFile().IsOpened());
        // Two sheets made here stand in for the page's sheet, which closing the file resets, while
        // the reader reads the file.
        TRVStyle screen = MakeStyleMain();
        TRVStyle print = MakeStyleMain();
        test::TInOrderSession session;
        // Gives the reader the sheets as it is created, before the question is read.
        session.Core.OnReaderCreated = [&](TZELReader& AReader) {
            AReader.Style = &screen;
            AReader.PrintStyle = &print;
        };
        ASSERT_TRUE(session.Start(Path));
        TQuestionTableItemCollection& questions = session.Core.QuestionTable();
        ASSERT_GE(questions.Count(), 1);
        // The first question is read from the file at the stream position its table item records.
        std::unique_ptr<TQuestion> question =
            session.Core.Reader()->GetQuestion(questions.GetQuestionTableItem(0)->StreamPos);
        ASSERT_NE(question, nullptr);
        TMultipleChoiceViewFrame view;
        view.SetStyle(&screen);
        view.resize(760, 700);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The last argument is false here and true at the review below, the only difference
        // between the two loads.
        view.LoadObject(question.get(), QString(), nullptr, true, false);
        QTest::qWait(30);
        expect(*view.QuestionRichView()->document(), "player");
        // Each resize rewraps the view; the waits let the new layout settle before it is measured.
        view.resize(600, 700);
        QTest::qWait(30);
        expect(*view.QuestionRichView()->document(), "player, narrower");
        view.resize(1000, 700);
        QTest::qWait(30);
        expect(*view.QuestionRichView()->document(), "player, wider");
        view.LoadObject(question.get(), QString(), nullptr, true, true);
        QTest::qWait(30);
        expect(*view.QuestionRichView()->document(), "review");
    }
};

class ViewsLayOutPastesAsTheEditorTest : public ViewsLayOutAsTheEditorTest,
                                         public ::testing::WithParamInterface<TPasteCase> {};

TEST_P(ViewsLayOutPastesAsTheEditorTest, PreviewPlayerAndReview) {
    TMultipleChoiceFrame* page = QuestionPage();
    ASSERT_NE(page, nullptr);
    const std::vector<TZELdit*> cells = Cells(*page, GetParam().ChoiceOnly);
    for (TZELdit* cell : cells) {
        ASSERT_NE(cell, nullptr);
        // The same HTML goes into every cell, so each cell's document starts with its own
        // Roomline.
        ASSERT_NO_FATAL_FAILURE(Paste(cell, GetParam().Html));
    }
    ExpectViewsAsTheEditor(*page, cells);
}

// Tests are named after each case's Name.
INSTANTIATE_TEST_SUITE_P(Pastes, ViewsLayOutPastesAsTheEditorTest, ::testing::ValuesIn(kPastes),
                         [](const ::testing::TestParamInfo<TPasteCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// Lines typed and aligned with the Formatting bar's Centre and Right, a
// list line among them.
TEST_F(ViewsLayOutAsTheEditorTest, LinesAlignedWithTheFormattingBar) {
    TMultipleChoiceFrame* page = QuestionPage();
    ASSERT_NE(page, nullptr);
    QAction* centre = Window->findChild<QAction*>(QStringLiteral("acFormattingAlignCenter"));
    QAction* right = Window->findChild<QAction*>(QStringLiteral("acFormattingAlignRight"));
    QAction* bullets = Window->findChild<QAction*>(QStringLiteral("acFormattingMarkedList"));
    ASSERT_TRUE(centre && right && bullets);
    for (TZELdit* cell : Cells(*page)) {
        ASSERT_NE(cell, nullptr);
        cell->ensureCursorVisible();
        // The click gives the cell focus, which the assertion below checks before typing.
        QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
        QTest::qWait(30);
        ASSERT_EQ(QApplication::focusWidget(), cell);
        // Selects all, so the typing replaces what the cell held.
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cell, kRoomline);
        QTest::keyClick(cell, Qt::Key_Return);
        QTest::keyClicks(cell, QStringLiteral("Typed centred words"));
        // Each button aligns the line just typed before Return starts the next. "Typed centred
        // words" is centred, "Typed right words" is right-aligned, and the last line is typed
        // after Right.
        for (auto [action, text] : {std::pair{centre, QStringLiteral("Typed right words")},
                                    std::pair{right, QStringLiteral("Centred list line")}}) {
            QToolButton* button = test::ToolButtonOf(*Window, action);
            ASSERT_NE(button, nullptr) << action->objectName().toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::qWait(20);
            QTest::keyClick(cell, Qt::Key_Return);
            QTest::keyClicks(cell, text);
        }
        // Centre and then the marked list apply to the last line, making it a centred list line.
        for (QAction* action : {centre, bullets}) {
            QToolButton* button = test::ToolButtonOf(*Window, action);
            ASSERT_NE(button, nullptr) << action->objectName().toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::qWait(20);
        }
        const TRichDocument document = cell->GetDocument();
        // At least the Roomline and the three typed lines.
        ASSERT_GE(document.ItemCount(), 4);
    }
    ExpectViewsAsTheEditor(*page, Cells(*page));
}

}  // namespace zel::views_lay_out_as_the_editor_test
