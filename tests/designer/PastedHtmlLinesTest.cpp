// Web pages pasted with Ctrl+V into the question cell start their lines
// where a browser starts them: text that follows a block (a division, a
// paragraph, a heading, a list, a table, a block Qt's reader does not know)
// on a line of its own, also when the page marks its fragment; the cell
// shows the same lines again after another node was shown.

#include "DesignerWindowTestSupport.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"

#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

namespace zel::pasted_html_lines_test {

struct TLinesCase {
    const char* Name;
    const char* Html;
    QStringList Lines;
};

const TLinesCase kCases[] = {
    {"DivisionThenText", "<div>divone</div>baretwo", {"divone", "baretwo"}},
    {"MarkedFragment",
     "<html><body><!--StartFragment--><div>divone</div>baretwo<!--EndFragment--></body></html>",
     {"divone", "baretwo"}},
    {"TwoDivisionsThenText", "<div>divone</div><div>divtwo</div>barethree", {"divone", "divtwo", "barethree"}},
    {"DivisionThenBoldAndTextThenParagraph", "<div>divone</div><b>boldtwo</b> baretwo<p>parthree</p>",
     {"divone", "boldtwo baretwo", "parthree"}},
    {"DivisionThenBreak", "<div>divone</div><br>baretwo", {"divone", "baretwo"}},
    {"SectionThenText", "<section>secone</section><article>artone</article>baretwo",
     {"secone", "artone", "baretwo"}},
    {"ParagraphThenText", "<p>parone</p>baretwo", {"parone", "baretwo"}},
    {"HeadingThenText", "<h1>headone</h1>baretwo", {"headone", "baretwo"}},
    {"ListThenText", "<ul><li>itemone</li></ul>baretwo", {"itemone", "baretwo"}},
    {"TableThenText", "<table><tr><td>cellone</td></tr></table>baretwo", {"cellone", "baretwo"}},
    {"TextThenDivision", "bareone<div>divtwo</div>", {"bareone", "divtwo"}},
    {"TextInsideADivision", "<div><div>innerone</div>baretwo</div>barethree", {"innerone", "baretwo", "barethree"}},
};

// The lines of the cell that hold text, in order.
QStringList Lines(const QTextDocument& ADocument) {
    QStringList lines;
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
        if (!block.text().trimmed().isEmpty())
            lines << block.text();
    return lines;
}

class PastedHtmlLinesTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("lines.zel"));
    }
    void TearDown() override {
        QApplication::clipboard()->clear();
        test::NewExamWindowTest::TearDown();
    }

    TZELdit* QuestionCell() {
        Window->ExamTreeView()->expandAll();
        QApplication::processEvents();
        test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(0));
        QTest::qWait(50);
        auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
        return page ? page->Wrapper()->QuestionTextTable()->Cell(1) : nullptr;
    }
};

TEST_F(PastedHtmlLinesTest, TextAfterABlockStartsALine) {
    for (const TLinesCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        TZELdit* cell = QuestionCell();
        ASSERT_NE(cell, nullptr);
        auto data = std::make_unique<QMimeData>();
        data->setHtml(QString::fromUtf8(c.Html));
        data->setText(c.Lines.join(QLatin1Char('\n')));
        ASSERT_NO_FATAL_FAILURE(test::PasteIntoCell(cell, std::move(data)));
        EXPECT_EQ(Lines(*cell->document()), c.Lines);
        test::ClickTreeNode(Window->ExamTreeView(), Exam());
        QTest::qWait(50);
        cell = QuestionCell();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(Lines(*cell->document()), c.Lines) << "shown again";
    }
}

}  // namespace zel::pasted_html_lines_test
