// The lines of the designer's dialogs take drops from another program as
// the plain answer cells do: they keep text alone, so a linked word moved
// in is copied and the other program keeps word and link, a picture is
// refused, and a plain word moves.

#include "DesignerWindowTestSupport.h"
#include "designer/DesignerDialogs.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "support/TextDrags.h"
#include "support/ZelTest.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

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

}  // namespace dialog_line_drop_test
}  // namespace zel
