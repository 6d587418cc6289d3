// Tables of a width of their own (a share of the width, or pixels) pasted
// from a web page into the question, a choice and the explanation: the
// designer's Preview and the player's question view of the saved file lay
// the question's and the choice's tables out as the editor's cell does, at
// their share of the room or their pixels, and no word of a cell is broken
// over two lines where the editor keeps it whole.

#include "DesignerWindowTestSupport.h"
#include "PlayerSessionTestSupport.h"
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

#include <algorithm>
#include <ostream>

namespace zel::pasted_table_width_test {

// A pasted table, known by the text of its first cell, and the width the
// page gives it: a share of the room (percent) or pixels.
struct TTableCase {
    const char* FirstCell;
    int Percent;  // 0 for a table of pixels
    int Pixels;
};

struct TPasteCase {
    const char* Name;
    const char* Html;
    std::vector<TTableCase> Tables;
};

void PrintTo(const TPasteCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

const TPasteCase kPastes[] = {
    {"ShareOfWidth",
     "<p>Roomline</p><table border=\"1\" width=\"60%\"><tr><td>Configuration</td><td>Authentication</td></tr>"
     "<tr><td>Troubleshooting</td><td>Interconnection</td></tr></table>",
     {{"Configuration", 60, 0}}},
    {"Pixels",
     "<p>Roomline</p><table border=\"1\" width=\"320\"><tr><td>Fixedwords</td><td>Shortcell</td></tr></table>",
     {{"Fixedwords", 0, 320}}},
    // A sentence in a cell wraps inside the table, and a table of pixels
    // beside a share of the width keeps its pixels.
    {"Sentences",
     "<p>Roomline</p><table border=\"1\" width=\"60%\"><tr><td>Sharesentence</td><td>A sentence in a cell runs "
     "on for longer than the cell is wide, so it wraps at its words</td></tr></table><p>Between</p>"
     "<table border=\"1\" width=\"320\"><tr><td>Fixedsentence</td><td>Another sentence in a cell of a table "
     "of pixels wraps at its words too</td></tr></table>",
     {{"Sharesentence", 60, 0}, {"Fixedsentence", 0, 320}}},
};

// A shown table as the page lays it out: from the left edge of its first
// cell to the right edge of its last, the room of the paragraph before it
// (the width its cell or page gives), and whether every word of its cells
// stands on one line.
struct TShownTable {
    qreal Span = 0;
    qreal Room = 0;
    bool WordsWhole = true;
};

bool WordsWhole(const QTextBlock& ABlock) {
    const QTextLayout* layout = ABlock.layout();
    const QString text = ABlock.text();
    for (int l = 0; layout && l + 1 < layout->lineCount(); ++l) {
        const QTextLine line = layout->lineAt(l);
        const int last = line.textStart() + line.textLength() - 1;
        if (last >= 0 && last < text.size() && !text.at(last).isSpace())
            return false;
    }
    return true;
}

void CollectTables(QTextFrame* AFrame, std::vector<QTextTable*>& ATables) {
    for (QTextFrame* child : AFrame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            ATables.push_back(table);
        CollectTables(child, ATables);
    }
}

// Every table of the document whose first cell says AFirstCell, in order.
std::vector<TShownTable> ShownTables(QTextDocument& ADocument, const QString& AFirstCell) {
    std::vector<QTextTable*> tables;
    CollectTables(ADocument.rootFrame(), tables);
    QAbstractTextDocumentLayout* layout = ADocument.documentLayout();
    std::vector<TShownTable> shown;
    for (QTextTable* table : tables) {
        if (table->cellAt(0, 0).firstCursorPosition().block().text() != AFirstCell)
            continue;
        TShownTable result;
        qreal left = 1e9;
        qreal right = -1e9;
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextBlock block = table->cellAt(r, c).firstCursorPosition().block();
                const QRectF rect = layout->blockBoundingRect(block);
                left = std::min(left, rect.left());
                right = std::max(right, rect.right());
                result.WordsWhole = result.WordsWhole && WordsWhole(block);
            }
        result.Span = right - left;
        // The paragraph before the table stands in the same cell or page.
        for (QTextBlock block = ADocument.findBlock(table->firstPosition() - 1); block.isValid();
             block = block.previous())
            if (!block.text().isEmpty()) {
                result.Room = layout->blockBoundingRect(block).width();
                break;
            }
        shown.push_back(result);
    }
    return shown;
}

class PastedTableWidthTest : public test::NewExamWindowTest, public ::testing::WithParamInterface<TPasteCase> {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("tables.zel"));
    }
    void TearDown() override {
        QApplication::clipboard()->clear();
        test::NewExamWindowTest::TearDown();
    }

    TMultipleChoiceFrame* QuestionPage() {
        Window->ExamTreeView()->expandAll();
        QApplication::processEvents();
        test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(0));
        QTest::qWait(50);
        return dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
    }

    // The page pasted over all the cell held, put on the clipboard as a
    // browser does.
    void PasteInto(TZELdit* ACell) {
        auto data = std::make_unique<QMimeData>();
        data->setHtml(QString::fromUtf8(GetParam().Html));
        data->setText(QStringLiteral("Roomline"));
        test::PasteIntoCell(ACell, std::move(data));
    }

    void ClickPreviewTab(TMultipleChoiceFrame& APage) {
        test::ClickTabOf(APage.TabSet(), LocalizedText(QStringLiteral("PREVIEW_TAB_TITLE")));
    }

    // Each table of the paste, shown in the views' documents once per cell
    // it was pasted into (question, choice, explanation in that order), laid
    // out as the editor laid it out in that cell.
    void ExpectAsInEditor(const std::vector<QTextDocument*>& AViews, size_t ACells, const std::string& AWhere) {
        for (const TTableCase& table : GetParam().Tables) {
            std::vector<TShownTable> shown;
            for (QTextDocument* document : AViews) {
                const std::vector<TShownTable> more = ShownTables(*document, QString::fromUtf8(table.FirstCell));
                shown.insert(shown.end(), more.begin(), more.end());
            }
            ASSERT_EQ(shown.size(), ACells) << AWhere << " " << table.FirstCell;
            const std::vector<TShownTable>& edited = InEditor.at(table.FirstCell);
            for (size_t i = 0; i < ACells; ++i) {
                SCOPED_TRACE(AWhere + " " + table.FirstCell + " in cell " + std::to_string(i));
                const TShownTable& view = shown[i];
                const TShownTable& editor = edited[i];
                if (table.Percent > 0) {
                    // What the table's borders and padding take beside its
                    // cells is the same in both.
                    const qreal frame = editor.Room * table.Percent / 100 - editor.Span;
                    EXPECT_NEAR(view.Span, view.Room * table.Percent / 100 - frame, 3)
                        << "room " << view.Room << ", in the editor " << editor.Span << " of " << editor.Room;
                } else {
                    EXPECT_NEAR(view.Span, editor.Span, 2) << "room " << view.Room;
                }
                if (editor.WordsWhole) {
                    EXPECT_TRUE(view.WordsWhole) << "a word broken over two lines";
                }
            }
        }
    }

    std::map<std::string, std::vector<TShownTable>> InEditor;
};

TEST_P(PastedTableWidthTest, PreviewAndPlayerLayTablesOutAsTheEditor) {
    TMultipleChoiceFrame* page = QuestionPage();
    ASSERT_NE(page, nullptr);
    const std::vector<TZELdit*> cells = {page->Wrapper()->QuestionTextTable()->Cell(1),
                                         page->Wrapper()->ChoiceCell(0),
                                         page->Wrapper()->ExplanationTextTable()->Cell(1)};
    for (TZELdit* cell : cells) {
        ASSERT_NE(cell, nullptr);
        ASSERT_NO_FATAL_FAILURE(PasteInto(cell));
        for (const TTableCase& table : GetParam().Tables) {
            const std::vector<TShownTable> shown = ShownTables(*cell->document(), QString::fromUtf8(table.FirstCell));
            ASSERT_EQ(shown.size(), 1u) << table.FirstCell;
            // The editor itself shows the table at its width.
            if (table.Pixels > 0)
                EXPECT_NEAR(shown[0].Span, table.Pixels, 20) << table.FirstCell;
            else
                EXPECT_NEAR(shown[0].Span, shown[0].Room * table.Percent / 100, 20) << table.FirstCell;
            InEditor[table.FirstCell].push_back(shown[0]);
        }
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Window->ExamFile().NeedSaving()) << Boxes.join(QLatin1Char('\n')).toStdString();

    // The Preview shows the question and its choices.
    ASSERT_NO_FATAL_FAILURE(ClickPreviewTab(*page));
    TRichView* preview = test::ShownQuestionPreview(*page);
    ASSERT_NE(preview, nullptr);
    ExpectAsInEditor({preview->document()}, 2, "Preview");

    // The player: the saved file's question in its view.
    Window->Action(QStringLiteral("acFileClose"))->trigger();
    ASSERT_FALSE(Window->ExamFile().IsOpened());
    TRVStyle screen = MakeStyleMain();
    TRVStyle print = MakeStyleMain();
    test::TInOrderSession session;
    session.Core.OnReaderCreated = [&](TZELReader& AReader) {
        AReader.Style = &screen;
        AReader.PrintStyle = &print;
    };
    ASSERT_TRUE(session.Start(Path));
    TQuestionTableItemCollection& questions = session.Core.QuestionTable();
    ASSERT_GE(questions.Count(), 1);
    std::unique_ptr<TQuestion> question =
        session.Core.Reader()->GetQuestion(questions.GetQuestionTableItem(0)->StreamPos);
    ASSERT_NE(question, nullptr);
    TMultipleChoiceViewFrame view;
    view.SetStyle(&screen);
    view.resize(760, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.LoadObject(question.get(), QString(), nullptr, true, true);
    QTest::qWait(30);
    ExpectAsInEditor({view.QuestionRichView()->document()}, 2, "player");

    // At another width the shares follow the room and the pixels stay.
    view.resize(600, 700);
    QTest::qWait(30);
    ExpectAsInEditor({view.QuestionRichView()->document()}, 2, "player, narrower");
}

INSTANTIATE_TEST_SUITE_P(Pastes, PastedTableWidthTest, ::testing::ValuesIn(kPastes),
                         [](const ::testing::TestParamInfo<TPasteCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

}  // namespace zel::pasted_table_width_test
