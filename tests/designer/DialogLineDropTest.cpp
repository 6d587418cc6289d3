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
#include "editors/ZELdit.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "support/LoadProofTime.h"
#include "support/PlainFieldData.h"
#include "support/TextDrags.h"
#include "support/ZelTest.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTest>
#include <QTreeWidgetItem>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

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

const char* const kOtherFieldVariable = "ZEL_TEST_OTHER_FIELD";
const char* const kOtherDropVariable = "ZEL_TEST_OTHER_DROP";
const char* const kOtherDataVariable = "ZEL_TEST_OTHER_DATA";

// About 1 MB of web page, a long table of words, beside its plain text or
// alone.
QMimeData* LongTable(bool APlainText = true) {
    QString html = QStringLiteral("<table border=\"1\">");
    QString text;
    for (int row = 0; html.size() < 1000 * 1000; ++row) {
        html += QStringLiteral("<tr><td>row%1 first</td><td>second %1</td></tr>").arg(row);
        text += QStringLiteral("row%1 first\nsecond %1\n").arg(row);
    }
    auto* data = new QMimeData;
    data->setHtml(html + QStringLiteral("</table>"));
    if (APlainText)
        data->setText(text);
    return data;
}

// 300 characters of plain words: "w000 w001 ...".
QString Words300() {
    QString words;
    for (int i = 0; words.size() < 300; ++i)
        words += QStringLiteral("w%1 ").arg(i, 3, 10, QLatin1Char('0'));
    return words.left(300);
}

// Another program's field whose selection the user drags: the long table
// ("table"), its web page alone ("page") or the 300 characters.
class TOtherProgramField : public QTextEdit {
public:
    QString Data;

protected:
    QMimeData* createMimeDataFromSelection() const override {
        if (Data != QLatin1String("words"))
            return LongTable(Data == QLatin1String("table"));
        auto* data = new QMimeData;
        data->setText(Words300());
        return data;
    }
};

// Another program moves what its field holds onto a plain field of the
// designer and lets go at once, the field answering through the window
// system: a long table (about 1 MB of web page, with its plain text or
// without) onto the Find line, which answers without holding its window,
// so the quick drop is taken as a held one is, as a copy: the line takes
// the words, the other program keeps its table; 300 characters onto the
// node dialog's Text box, which holds 250: it takes the first 250 as a
// copy, the other program keeps all 300.
TEST_F(DialogLineDropTest, AnotherProgramKeepsWhatItMovesOntoAFieldThatTakesLess) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "another program's drag needs an X server";
        return test::RunInDesktopChild();
    }
    const QString path = Dir.filePath(QStringLiteral("table.zel"));
    {
        TZELExamDocument document;
        TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
        document.ExamCollection().AddNewQuestion(exam, qtMultipleChoice);
        test::WriteExamFile(document, path);
    }
    Window = test::ShowWindowWithFile(path, QSize(700, 500));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    ASSERT_NO_FATAL_FAILURE(test::ClickQuestionOfFirstExam(*Window));
    QTest::qWait(50);
    // The other program: its field and the point where it lets go.
    const auto moveFromOtherProgram = [&](const QString& AData, QWidget* ATarget, QRect AClear) {
        const QPoint drop = ATarget->mapToGlobal(QPoint(ATarget->width() / 2, ATarget->height() / 2));
        const QRect otherWindow(AClear.left() + 20, AClear.bottom() + 30, 420, 160);
        EXPECT_TRUE(Window->screen()->geometry().contains(otherWindow)) << "no room for the other program's window";
        const QString output = test::RunAnotherProgram(
            QStringLiteral("DialogLineDropOtherProgram.MovesItsSelection"),
            {{QString::fromLatin1(kOtherFieldVariable), QStringLiteral("%1,%2,%3,%4")
                                                            .arg(otherWindow.x())
                                                            .arg(otherWindow.y())
                                                            .arg(otherWindow.width())
                                                            .arg(otherWindow.height())},
             {QString::fromLatin1(kOtherDropVariable), QStringLiteral("%1,%2").arg(drop.x()).arg(drop.y())},
             {QString::fromLatin1(kOtherDataVariable), AData}});
        for (const QString& line : output.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("FIELD KEPT ")))
                return line.mid(11);
        return output;
    };
    for (const QString& data : {QStringLiteral("table"), QStringLiteral("page")}) {
        SCOPED_TRACE(("long " + data + " onto the Find line").toStdString());
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QTest::qWait(50);
        auto* find = Window->findChild<TFindDialogForm*>(QStringLiteral("FindDialogForm"));
        ASSERT_NE(find, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(find));
        QLineEdit* line = find->FindTextEdit();
        test::EmptyField(line);
        EXPECT_EQ(moveFromOtherProgram(data, line, Window->frameGeometry().united(find->frameGeometry())),
                  QStringLiteral("whole"));
        EXPECT_TRUE(line->text().startsWith(QStringLiteral("row0 first second 0 row1 first")))
            << line->text().left(80).toStdString();
        find->close();
    }
    {
        SCOPED_TRACE("300 characters onto the node dialog's Text box");
        TAddNodeForm form(Window.get());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QPlainTextEdit* box = form.TextEdit();
        EXPECT_EQ(moveFromOtherProgram(QStringLiteral("words"), box->viewport(),
                                       Window->frameGeometry().united(form.frameGeometry())),
                  QStringLiteral("whole"));
        EXPECT_EQ(box->toPlainText(), Words300().left(TAddNodeForm::kMaxTextLength));
        form.close();
    }
}

// The other program of the test above.
TEST(DialogLineDropOtherProgram, MovesItsSelection) {
    const QStringList field = qEnvironmentVariable(kOtherFieldVariable).split(QLatin1Char(','));
    const QStringList drop = qEnvironmentVariable(kOtherDropVariable).split(QLatin1Char(','));
    if (field.size() != 4 || drop.size() != 2)
        GTEST_SKIP() << "run by AnotherProgramKeepsWhatItMovesOntoAFieldThatTakesLess";
    TOtherProgramField edit;
    edit.Data = qEnvironmentVariable(kOtherDataVariable);
    edit.setPlainText(QStringLiteral("What the field holds"));
    const QString before = edit.toPlainText();
    edit.setGeometry(field[0].toInt(), field[1].toInt(), field[2].toInt(), field[3].toInt());
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QTest::qWait(100);
    edit.selectAll();
    QTextCursor at(edit.document());
    at.setPosition(3);
    const QPoint press = edit.cursorRect(at).center();
    ASSERT_TRUE(test::DragSelectionToScreenPoint(&edit, press, QPoint(drop[0].toInt(), drop[1].toInt())));
    // The target reads the data and says it is done while this program
    // goes on.
    QTest::qWait(1500);
    std::printf("FIELD KEPT %s\n", edit.toPlainText() == before ? "whole" : "changed");
    std::fflush(stdout);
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

// The dialog of Add Node, Add Answer Choice and the others: a node holds
// one line, so its Text box takes line breaks (two lines, a table) as
// blanks.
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
        true);
    // OK keeps the text taken.
    EXPECT_EQ(form.NodeText(), QStringLiteral("rtf words"));
    form.close();
}

// Each plain field's own menu pastes by the rule, as Ctrl+V does: the Find
// line, a Properties grid editor and the node dialog's Text box.
TEST_F(DesignerPlainFields, EachPlainFieldsMenuPastesByTheRule) {
    TTreeNode* node = AddQuestion(qtCreateATree);
    test::ClickTreeNode(Window->ExamTreeView(), node);
    QTest::qWait(50);
    struct TField {
        const char* Name;
        // Opens the field and gives it the keys; the field, the surface
        // that takes the pointer, and whether the field holds one line.
        std::function<void(QWidget*&, QWidget*&)> Open;
        std::function<void()> Close;
    };
    std::unique_ptr<TAddNodeForm> nodeForm;
    const std::vector<TField> fields = {
        {"find_line",
         [&](QWidget*& AField, QWidget*& ASurface) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
             QTest::qWait(50);
             auto* find = Window->findChild<TFindDialogForm*>(QStringLiteral("FindDialogForm"));
             ASSERT_NE(find, nullptr);
             AField = ASurface = find->FindTextEdit();
         },
         [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"grid_editor",
         [&](QWidget*& AField, QWidget*& ASurface) {
             // A desktop gives the keys back to the window the dialog
             // closed over.
             Window->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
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
             AField = ASurface = qobject_cast<QLineEdit*>(QApplication::focusWidget());
             ASSERT_NE(AField, nullptr);
         },
         [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"node_text_box",
         [&](QWidget*& AField, QWidget*& ASurface) {
             nodeForm = std::make_unique<TAddNodeForm>(Window.get());
             nodeForm->show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(nodeForm.get()));
             AField = nodeForm->TextEdit();
             ASurface = nodeForm->TextEdit()->viewport();
             test::ClickAt(ASurface, QPoint(10, 10));
         },
         [&] { nodeForm->close(); }},
    };
    for (const TField& f : fields) {
        SCOPED_TRACE(f.Name);
        QWidget* field = nullptr;
        QWidget* surface = nullptr;
        ASSERT_NO_FATAL_FAILURE(f.Open(field, surface));
        ASSERT_EQ(QApplication::focusWidget(), field);
        const auto text = [field] {
            if (auto* line = qobject_cast<QLineEdit*>(field))
                return line->text();
            return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
        };
        test::CheckMenuPaste(field, surface, QPoint(surface->width() / 2, surface->height() / 2), text, true);
        f.Close();
        QTest::qWait(50);
    }
}

// The node dialog's Text box holds at most 250 characters. Input past the
// limit is cut, never what the box holds, and Undo takes each drop, paste
// and typing back; a move of 300 characters is a copy, so the source keeps
// them all, from another program or from a choice of this designer.
TEST_F(DesignerPlainFields, TheNodeTextKeepsWhatItHoldsAndAMoveItCutsIsACopy) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    TAddNodeForm form(Window.get());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QPlainTextEdit* box = form.TextEdit();
    QWidget* surface = box->viewport();
    test::ClickAt(surface, QPoint(10, 10));
    ASSERT_EQ(QApplication::focusWidget(), box);
    const int limit = TAddNodeForm::kMaxTextLength;
    const QString long300 = Words300();
    const auto endOf = [surface] { return QPoint(surface->width() - 6, 8); };
    const auto keys = [] { return QApplication::focusWidget(); };

    // 300 characters moved in from another program: the box takes the
    // first 250, the other program is told a copy and keeps them.
    auto* data = new QMimeData;
    data->setText(long300);
    EXPECT_EQ(test::DragInFromAnotherProgram(surface, endOf(), data, Qt::CopyAction | Qt::MoveAction),
              Qt::CopyAction);
    EXPECT_EQ(box->toPlainText(), long300.left(limit));
    ASSERT_EQ(keys(), box);
    // Typing at the head of a full box changes nothing.
    QTest::keyClick(keys(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(keys(), QStringLiteral("xyz"));
    EXPECT_EQ(box->toPlainText(), long300.left(limit)) << "typed past the limit";
    // Undo takes the drop back.
    QTest::keyClick(keys(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), QString()) << "undo after the drop";

    // A paste at the head of a box with room for five takes five.
    const QString held = QString(limit - 5, QLatin1Char('h'));
    QApplication::clipboard()->setText(held);
    QTest::keyClick(keys(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(box->toPlainText(), held);
    QTest::keyClick(keys(), Qt::Key_Home, Qt::ControlModifier);
    QApplication::clipboard()->setText(QStringLiteral("0123456789"));
    QTest::keyClick(keys(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("01234") + held) << "pasted past the limit";
    QTest::keyClick(keys(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), held) << "undo after the paste";
    // Typed: the first five letters go in.
    QTest::keyClicks(keys(), QStringLiteral("abcdefgh"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("abcde") + held) << "typed past the limit";
    QTest::keyClick(keys(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), held) << "undo after the typing";

    // 300 characters moved from a cell of another designer window: the
    // cell keeps them all.
    test::EmptyField(keys());
    ASSERT_EQ(box->toPlainText(), QString());
    TRVStyle style = MakeStyleMain();
    TZELdit cell;
    cell.SetStyle(&style);
    TRichDocument document;
    document.AddText(long300, 0, 0);
    cell.LoadDocument(document);
    cell.setGeometry(form.geometry().right() + 20, form.geometry().top(), 420, 160);
    cell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));
    cell.selectAll();
    test::TTextDrag drag;
    drag.Source = &cell;
    drag.Press = cell.cursorRect(QTextCursor(cell.document())).center() + QPoint(12, 0);
    drag.First = test::TFirstMove::Left;
    drag.DropOn = surface;
    drag.DropAt = endOf();
    test::DragText(drag);
    form.activateWindow();
    QTest::qWait(50);
    EXPECT_EQ(box->toPlainText(), long300.left(limit)) << "the box after the drag from the cell";
    EXPECT_EQ(cell.toPlainText(), long300) << "the cell the text came from";
    cell.close();
    form.activateWindow();
    test::ClickAt(surface, QPoint(10, 10));
    ASSERT_EQ(keys(), box);

    // A drop is an undo step of its own: the typing after it goes alone.
    test::EmptyField(keys());
    auto* word = new QMimeData;
    word->setText(QStringLiteral("alpha"));
    EXPECT_EQ(test::DragInFromAnotherProgram(surface, endOf(), word, Qt::CopyAction | Qt::MoveAction),
              Qt::MoveAction);
    QTest::keyClicks(keys(), QStringLiteral("xy"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("alphaxy"));
    QTest::keyClick(keys(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("alpha")) << "undo of the typing after the drop";
    form.close();
}

}  // namespace dialog_line_drop_test
}  // namespace zel
