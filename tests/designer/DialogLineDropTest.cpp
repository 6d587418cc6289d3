// The lines of the designer's windows and dialogs, and the node dialog's
// text box, take drops and pastes from another program as the plain answer
// cells do: they keep text alone, so a linked word, a bold word or a table
// moved in is copied and the other program keeps them, a picture is
// refused, a plain word moves, and a line takes line breaks as blanks.

#include "DesignerWindowTestSupport.h"
#include "designer/DesignerDialogs.h"
#include "designer/MainFormUnit.h"
#include "editors/CreateATreeFrameUnit.h"
#include "editors/PropertyGridView.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "support/LoadProofTime.h"
#include "support/PlainFieldData.h"
#include "support/TextDrags.h"
#include "support/ZelTest.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidgetItem>

namespace zel {
namespace dialog_line_drop_test {

class DialogLineDropTest : public test::DesignerWindowTest {};

TEST_F(DialogLineDropTest, TheFindLineCopiesALinkedWordRefusesAPictureAndTakesAPlainWord) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    const QString path = Dir.filePath(QStringLiteral("find.zel"));
    {
        TZELExamDocument document;
        TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
        document.ExamCollection().AddNewQuestion(exam, qtMultipleChoice);
        test::WriteExamFile(document, path);
    }
    Window = test::ShowWindowWithFile(path, QSize(1000, 700));
    ASSERT_TRUE(Window->ExamFile().IsOpened());
    ASSERT_NO_FATAL_FAILURE(test::ClickQuestionOfFirstExam(*Window));
    QTest::qWait(50);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTest::qWait(50);
    auto* find = Window->findChild<TFindDialogForm*>(QStringLiteral("FindDialogForm"));
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->isVisible());
    QLineEdit* line = find->FindTextEdit();
    ASSERT_EQ(QApplication::focusWidget(), line);

    auto* link = new QMimeData;
    link->setHtml(QStringLiteral("<a href=\"https://www.example.com/\">alpha</a>"));
    link->setText(QStringLiteral("alpha"));
    auto* picture = new QMimeData;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture->setImageData(image);
    auto* plain = new QMimeData;
    plain->setText(QStringLiteral(" beta"));
    struct TDrop {
        const char* Name;
        QMimeData* Data;
        Qt::DropAction Done;
        QString Text;
    };
    for (const TDrop& drop : {TDrop{"linked word", link, Qt::CopyAction, QStringLiteral("alpha")},
                              TDrop{"picture", picture, Qt::IgnoreAction, QStringLiteral("alpha")},
                              TDrop{"plain word", plain, Qt::MoveAction, QStringLiteral("alpha beta")}}) {
        SCOPED_TRACE(drop.Name);
        const QPoint end(line->width() - 6, line->height() / 2);
        EXPECT_EQ(test::DragInFromAnotherProgram(line, end, drop.Data, Qt::CopyAction | Qt::MoveAction), drop.Done);
        EXPECT_EQ(line->text(), drop.Text);
    }
    // The keys go on where the last word went.
    EXPECT_EQ(QApplication::focusWidget(), line);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
}

class DesignerPlainFields : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("fields.zel"));
    }
    static QPoint EndOf(QWidget* AField) { return QPoint(AField->width() - 6, AField->height() / 2); }
};

TEST_F(DesignerPlainFields, TheFindLineTakesTheTextOfEachKindOfData) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    TTreeNode* node = AddQuestion(qtMultipleChoice);
    test::ClickTreeNode(Window->ExamTreeView(), node);
    QTest::qWait(50);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTest::qWait(50);
    auto* find = Window->findChild<TFindDialogForm*>(QStringLiteral("FindDialogForm"));
    ASSERT_NE(find, nullptr);
    QLineEdit* line = find->FindTextEdit();
    test::CheckPlainField(
        line, line, [line] { return EndOf(line); }, [line] { return line->text(); }, true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
}

TEST_F(DesignerPlainFields, AGridEditorTakesTheTextOfEachKindOfData) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    TTreeNode* node = AddQuestion(qtCreateATree);
    test::ClickTreeNode(Window->ExamTreeView(), Exam());
    test::ClickTreeNode(Window->ExamTreeView(), node);
    QTest::qWait(50);
    TPropertyInspector* inspector = Window->PropertyInspector();
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(inspector); *it && !row; ++it)
        if ((*it)->text(0) == QStringLiteral("Tree Structure Title"))
            row = *it;
    ASSERT_NE(row, nullptr);
    const QRect rect = inspector->visualItemRect(row);
    QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {},
                      QPoint(inspector->columnWidth(0) + 20, rect.center().y()));
    test::WaitPastDoubleClick(100);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    test::CheckPlainField(
        edit, edit, [edit] { return EndOf(edit); }, [edit] { return edit->text(); }, true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// The dialog of Add Node, Add Answer Choice and the others: its Text box
// keeps the lines.
TEST_F(DesignerPlainFields, TheNodeDialogsTextBoxTakesTheTextOfEachKindOfData) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    TAddNodeForm form(Window.get());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QPlainTextEdit* box = form.TextEdit();
    test::ClickAt(box->viewport(), QPoint(10, 10));
    ASSERT_EQ(QApplication::focusWidget(), box);
    QWidget* surface = box->viewport();
    test::CheckPlainField(
        box, surface, [surface] { return QPoint(surface->width() - 6, 8); }, [box] { return box->toPlainText(); },
        false);
    // OK keeps the text taken.
    EXPECT_EQ(form.NodeText(), QStringLiteral("rtf words"));
    form.close();
}

}  // namespace dialog_line_drop_test
}  // namespace zel
