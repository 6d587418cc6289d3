// Web text pasted with Ctrl+V into each text cell of a question and into
// the file's description, then printed by Ctrl+P into a PDF: its paragraphs
// stand as far apart as the cell shows them, and its lists keep their kinds,
// levels and indents, each marker as large as its text and on its line. A
// table pasted into a new, empty list item stands out of the list in the
// editor, shown again, in the Preview and in print. Centred and
// right-aligned lines, typed or pasted, and tables of a width print where
// the editor's page puts them, in the question and in a choice, whose text
// takes the column right of its letter as the editor's page; a table wider
// than the column prints whole inside it.

#include "DesignerWindowTestSupport.h"

#include "designer/DesignerPrintFeatures.h"
#include "designer/ExamPrinting.h"
#include "designer/MainFormUnit.h"
#include "designer/PrintFormUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/ZELPrintOptions.h"
#include "platform/Texts.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/TabSet.h"
#include "support/PastedWebTextPrint.h"
#include "support/ZelTest.h"
#include "views/print/AnswerPictures.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QScrollBar>
#include <QTextFrame>
#include <QTextTable>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <bit>

namespace zel::pasted_web_text_print_test {

using test::L;

class PastedWebTextPrintTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        NewExamWindowTest::SetUp();
        InstallAnswerPictures();
        FSavedSource = TPrintForm::PrinterSource;
        TPrintForm::PrinterSource = [] { return QList<TPrintForm::TPrinterEntry>{}; };
        StartWindow(QStringLiteral("web.zel"));
        InstallDesignerPrintFeatures(*Window);
    }
    void TearDown() override {
        QApplication::clipboard()->clear();
        TPrintForm::PrinterSource = FSavedSource;
        NewExamWindowTest::TearDown();
    }

    TMultipleChoiceFrame* QuestionPage() {
        Window->ExamTreeView()->expandAll();
        QApplication::processEvents();
        test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(0));
        QTest::qWait(50);
        return dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
    }
    TZELdit* Cell(int AIndex) {
        if (AIndex == 3) {
            test::ClickTreeNode(Window->ExamTreeView(), Window->ExamFile().ExamTree().FirstTop());
            QTest::qWait(50);
            auto* page = dynamic_cast<TPropertiesFrame*>(Window->FrameCollection().VisibleDesignFrame());
            return page ? page->DescriptionRichViewEdit() : nullptr;
        }
        TMultipleChoiceFrame* page = QuestionPage();
        if (!page)
            return nullptr;
        switch (AIndex) {
        case 0: return page->Wrapper()->QuestionTextTable()->Cell(1);
        case 1: return page->Wrapper()->ChoiceCell(0);
        default: return page->Wrapper()->ExplanationTextTable()->Cell(1);
        }
    }

    // The web text pasted over all the cell held, put on the clipboard as a
    // browser does.
    void PasteInto(TZELdit* ACell, const QString& AHtml = test::PastedWebText(),
                   const QString& AText = test::PastedWebWords().join(QLatin1Char('\n'))) {
        auto data = std::make_unique<QMimeData>();
        data->setHtml(AHtml);
        data->setText(AText);
        test::PasteIntoCell(ACell, std::move(data));
    }

    // Ctrl+P; the print dialog shows, the description and the explanation
    // are checked where they are not, and OK is clicked; the file asked for
    // is APdf.
    void PrintByKeys(const QString& APdf) {
        TDesignerPrinting* printing = Window->findChild<TDesignerPrinting*>();
        ASSERT_NE(printing, nullptr);
        bool shown = false;
        printing->RunPrintDialog = [&shown](TPrintForm& AForm) {
            QTimer::singleShot(150, &AForm, [&AForm, &shown] {
                shown = true;
                for (const TZELPrintOptions bit : {vpoDescription, vpoQuestion, vpoExplanation}) {
                    QCheckBox* box = AForm.CheckBoxOfBit(std::countr_zero(unsigned(bit)));
                    if (box && !box->isChecked())
                        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
                }
                if (auto* ok = AForm.findChild<QPushButton*>(L("OKButton")))
                    QTest::mouseClick(ok, Qt::LeftButton);
            });
            return AForm.exec();
        };
        printing->ChoosePrintFile = [APdf](QWidget*, const QString&) { return APdf; };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        QTest::qWait(50);
        EXPECT_TRUE(shown);
    }

private:
    std::function<QList<TPrintForm::TPrinterEntry>()> FSavedSource;
};

TEST_F(PastedWebTextPrintTest, EachCellPrintsItsPastedParagraphsAndListsAsItShowsThem) {
    if (!test::HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    const char* names[] = {"question", "choice", "explanation", "description"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        TZELdit* cell = Cell(i);
        ASSERT_NE(cell, nullptr);
        ASSERT_NO_FATAL_FAILURE(PasteInto(cell));
        const qreal dpi = cell->logicalDpiY();
        const QString pdf = Dir.filePath(QStringLiteral("web%1.pdf").arg(i));
        ASSERT_NO_FATAL_FAILURE(PrintByKeys(pdf));
        EXPECT_TRUE(test::PrintedAsShown(pdf, *cell->document(), dpi));
        // The print's dialogs are gone: the author goes on in the window.
        QApplication::setActiveWindow(Window.get());
        QTest::qWait(30);
        // Emptied again, so that the next cell's words are the only ones.
        cell = Cell(i);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(cell, Qt::Key_Delete);
        QTest::qWait(30);
    }
}

// The dark pixels a view draws over the first cell of each table whose
// first cell reads AText, in order.
std::vector<int> FirstCellInk(QTextEdit& AView, const QString& AText) {
    std::vector<int> inks;
    const QImage image = AView.viewport()->grab().toImage();
    QTextDocument* document = AView.document();
    QList<QTextFrame*> frames = document->rootFrame()->childFrames();
    for (qsizetype i = 0; i < frames.size(); ++i) {
        QTextFrame* frame = frames[i];
        frames.append(frame->childFrames());
        auto* table = qobject_cast<QTextTable*>(frame);
        const QTextBlock block = table ? table->cellAt(0, 0).firstCursorPosition().block() : QTextBlock();
        if (!block.isValid() || block.text() != AText)
            continue;
        const QRect box = document->documentLayout()
                              ->blockBoundingRect(block)
                              .translated(-AView.horizontalScrollBar()->value(), -AView.verticalScrollBar()->value())
                              .toAlignedRect()
                              .adjusted(-2, -2, 2, 2);
        int ink = 0;
        for (int y = std::max(0, box.top()); y <= std::min(image.height() - 1, box.bottom()); ++y)
            for (int x = std::max(0, box.left()); x <= std::min(image.width() - 1, box.right()); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        inks.push_back(ink);
    }
    return inks;
}

// The table after the list and the same table further down are drawn
// alike: no marker over the first one's cell.
void ExpectNoMarkerOverTheTable(QTextEdit& AView) {
    const std::vector<int> inks = FirstCellInk(AView, QStringLiteral("Router"));
    ASSERT_EQ(inks.size(), 2u);
    EXPECT_GT(inks[1], 0);
    EXPECT_NEAR(inks[0], inks[1], std::max(3, inks[1] / 25));
}

TEST_F(PastedWebTextPrintTest, ATablePastedIntoANewListItemStandsOutOfTheList) {
    if (!test::HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString table = QStringLiteral("<table border=\"1\"><tr><td>Router</td><td>Switch</td></tr></table>");
    TZELdit* cell = Cell(0);
    ASSERT_NE(cell, nullptr);
    auto list = std::make_unique<QMimeData>();
    list->setHtml(QStringLiteral("<ol><li>Firstitem</li></ol>"));
    ASSERT_NO_FATAL_FAILURE(test::PasteIntoCell(cell, std::move(list)));
    // A new item, the table pasted into it; under the table a line and the
    // same table again.
    QTest::keyClick(cell, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(cell, Qt::Key_Return);
    auto data = std::make_unique<QMimeData>();
    data->setHtml(table);
    QApplication::clipboard()->setMimeData(data.release());
    QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(cell, Qt::Key_End, Qt::ControlModifier);
    data = std::make_unique<QMimeData>();
    data->setHtml(QStringLiteral("<p>Between</p>") + table);
    QApplication::clipboard()->setMimeData(data.release());
    QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(30);
    {
        SCOPED_TRACE("editor");
        ExpectNoMarkerOverTheTable(*cell);
    }
    cell = Cell(3);
    cell = Cell(0);
    ASSERT_NE(cell, nullptr);
    {
        SCOPED_TRACE("shown again");
        ExpectNoMarkerOverTheTable(*cell);
    }

    TMultipleChoiceFrame* page = QuestionPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(test::ClickTabOf(page->TabSet(), LocalizedText(QStringLiteral("PREVIEW_TAB_TITLE"))));
    TRichView* preview = test::ShownQuestionPreview(*page);
    ASSERT_NE(preview, nullptr);
    {
        SCOPED_TRACE("Preview");
        ExpectNoMarkerOverTheTable(*preview);
    }

    // Print: the list's one item is numbered, no other number stands on
    // the page, and both tables print their cells whole.
    const QString pdf = Dir.filePath(QStringLiteral("table.pdf"));
    ASSERT_NO_FATAL_FAILURE(PrintByKeys(pdf));
    QStringList words;
    for (const test::TPdfWord& word : test::PdfWords(pdf))
        words << word.Text;
    EXPECT_EQ(words.count(QStringLiteral("1.")), 1) << words.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(words.join(QLatin1Char(' ')).contains(QStringLiteral("2."))) << words.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(words.count(QStringLiteral("Router")), 2) << words.join(QLatin1Char(' ')).toStdString();
}

// The question's number heads the print at the column's left.
const QString kHeading = QStringLiteral("QUESTION");

class PastedLayoutPrintTest : public PastedWebTextPrintTest,
                              public ::testing::WithParamInterface<test::TLayoutCase> {};

TEST_P(PastedLayoutPrintTest, TheQuestionAndAChoicePrintTheirLinesAndTablesAsTheEditorLaysThemOut) {
    if (!test::HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString marks[] = {QStringLiteral("q"), QStringLiteral("c")};
    test::TShownSpans edited[2];
    QStringList words[2];
    for (int i = 0; i < 2; ++i) {
        TZELdit* cell = Cell(i);
        ASSERT_NE(cell, nullptr);
        const QString html = QString::fromUtf8(GetParam().Html).arg(marks[i]);
        words[i] = test::LayoutWords(GetParam(), marks[i]);
        ASSERT_NO_FATAL_FAILURE(PasteInto(cell, html, words[i].join(QLatin1Char(' '))));
        edited[i] = test::ShownSpans(*cell->document(), words[i], cell->logicalDpiY());
    }
    const QString pdf = Dir.filePath(QStringLiteral("layout.pdf"));
    ASSERT_NO_FATAL_FAILURE(PrintByKeys(pdf));
    const QList<test::TPdfWord> printed = test::PdfWords(pdf);
    const auto rooms = test::PrintRooms(pdf, printed, kHeading);
    ASSERT_TRUE(rooms.has_value());
    EXPECT_TRUE(test::PrintedAsEdited(printed, words[0], GetParam().Checks, marks[0], edited[0], rooms->first))
        << "the question";
    EXPECT_TRUE(test::PrintedAsEdited(printed, words[1], GetParam().Checks, marks[1], edited[1], rooms->second))
        << "the choice";
}

INSTANTIATE_TEST_SUITE_P(Pastes, PastedLayoutPrintTest, ::testing::ValuesIn(test::LayoutCases()),
                         [](const ::testing::TestParamInfo<test::TLayoutCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// Lines typed into the question and a choice and aligned with the
// Formatting bar's buttons, a list line among them, print where the editor
// puts them.
TEST_F(PastedWebTextPrintTest, TypedCentredAndRightLinesPrintWhereTheEditorPutsThem) {
    if (!test::HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    const auto click = [this](const char* ACommand) {
        QAction* action = Window->findChild<QAction*>(QString::fromLatin1(ACommand));
        ASSERT_NE(action, nullptr) << ACommand;
        QToolButton* button = test::ToolButtonOf(*Window, action);
        ASSERT_NE(button, nullptr) << ACommand;
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(30);
    };
    const QString marks[] = {QStringLiteral("q"), QStringLiteral("c")};
    const std::vector<test::TLayoutCheck> checks = {
        {test::lcCentred, "Typedcentre"}, {test::lcRight, "Typedright"}, {test::lcCentred, "Typedlist"}};
    test::TShownSpans edited[2];
    QStringList words[2];
    for (int i = 0; i < 2; ++i) {
        TZELdit* cell = Cell(i);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(cell, Qt::Key_Delete);
        words[i] = QStringList{QStringLiteral("Typedcentre"), QStringLiteral("Typedright"), QStringLiteral("Typedlist")};
        for (QString& word : words[i])
            word += marks[i];
        QTest::keyClicks(cell, words[i][0]);
        ASSERT_NO_FATAL_FAILURE(click("acFormattingAlignCenter"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), words[i][1]);
        ASSERT_NO_FATAL_FAILURE(click("acFormattingAlignRight"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_NO_FATAL_FAILURE(click("acFormattingMarkedList"));
        QTest::keyClicks(QApplication::focusWidget(), words[i][2]);
        ASSERT_NO_FATAL_FAILURE(click("acFormattingAlignCenter"));
        ASSERT_EQ(QApplication::focusWidget(), cell);
        edited[i] = test::ShownSpans(*cell->document(), words[i], cell->logicalDpiY());
    }
    const QString pdf = Dir.filePath(QStringLiteral("typed.pdf"));
    ASSERT_NO_FATAL_FAILURE(PrintByKeys(pdf));
    const QList<test::TPdfWord> printed = test::PdfWords(pdf);
    const auto rooms = test::PrintRooms(pdf, printed, kHeading);
    ASSERT_TRUE(rooms.has_value());
    EXPECT_TRUE(test::PrintedAsEdited(printed, words[0], checks, marks[0], edited[0], rooms->first)) << "the question";
    EXPECT_TRUE(test::PrintedAsEdited(printed, words[1], checks, marks[1], edited[1], rooms->second)) << "the choice";
}

}  // namespace zel::pasted_web_text_print_test
