// A word dragged out of every kind of text view of the shown main window (an
// editable cell, the file's description, a question's preview), with first
// moves out of the view on every side or a press held still first, paths
// that rest over the source, drops on the source, another cell, the tree and
// outside the window and drags given up with Escape, moved and copied: each press starts one drag, the
// drag's return ends the press, nothing runs on after the release, a drag
// that moves nothing leaves the selection as it was, and the next click only
// places the caret.

#include "DesignerWindowTestSupport.h"

#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/DesignFrameUnit.h"
#include "editors/FillInTheBlankFrameUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/CaseStudyPageData.h"
#include "model/FillInTheBlankKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/TreeNodeHolder.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/TabSet.h"
#include "support/TextDrags.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTextCursor>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace zel::text_drag_end_test {

using test::TFirstMove;

// Texts written into the test file. The words the cases drag ("colour", "like", "switches") are
// found in them with indexOf, and the expected texts after a drop are built from these same
// strings, so each word must occur in its text.
const QString kQuestion = QStringLiteral("What colour is the sky");
const QString kChoice = QStringLiteral("Blue like the sea");
const QString kExplanation = QStringLiteral("Explanation text.");
const QString kDescription = QStringLiteral("Routers and switches of a small office.");

// Wraps a text as a one-line rich document in its saved byte form. The question's text, each
// choice and the explanation are set from blocks like this.
QByteArray Block(const QString& AText) {
    TRichDocument document;
    document.AddTextNL(AText, 0, 0);
    return document.SaveToBytes();
}

// The file's description and a multiple-choice question of a new exam,
// each holding words to drag; the exam.
TZELExam* AddTextsToDrag(TZELExamDocument& ADocument) {
    // The description takes its line directly, while the question's texts go in through
    // TMultipleChoiceData encoded with the question's own codec.
    ADocument.Description().AddTextNL(kDescription, 0, 0);
    TZELExam* exam = ADocument.ExamCollection().AddNewExam(etStandard);
    auto* question = dynamic_cast<TMultipleChoiceQuestion*>(ADocument.ExamCollection().AddNewQuestion(exam, 0));
    TMultipleChoiceData data;
    data.QuestionText = Block(kQuestion);
    // Four choices, only the first holding text; ChoiceCount at 578 is set to the same four.
    data.Choices = {Block(kChoice), Block(QString()), Block(QString()), Block(QString())};
    data.Explanation = Block(kExplanation);
    question->ChoiceCount = 4;
    question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
    return exam;
}

// Where the dragged word comes from: an editable choice cell, the file's description on the
// properties page, or the question's preview tab.
enum class TSource { Cell, Description, Preview };
// Where the drag ends. Source drops back onto the same view, OtherCell onto the explanation cell,
// and Tree onto the exam tree. Outside sets no drop target at all. Escape aims at the tree but
// gives the drag up before it lands.
enum class TDrop { Source, OtherCell, Tree, Outside, Escape };

// One parameter of the drag test; its Name also becomes the test's name through the lambda of the
// instantiation below.
struct TDragCase {
    const char* Name;
    TSource Source;
    TDrop Drop;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const TDragCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class TextDragEndTest : public test::DesignerWindowTest, public ::testing::WithParamInterface<TDragCase> {
protected:
    // Where drags cannot run, SetUp returns before opening any window and every member stays null;
    // the test body then hands the run to a child process instead.
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        if (!test::OnDragPlatform())
            return;
        // The document is built and written inside its own block, so it is destroyed before the
        // window opens the written file.
        const QString path = Dir.filePath(QStringLiteral("drag.zel"));
        {
            TZELExamDocument document;
            AddTextsToDrag(document);
            test::WriteExamFile(document, path);
        }
        Window = test::ShowWindowWithFile(path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        TExamTreeView* tree = Window->ExamTreeView();
        // The tree is expanded and events are processed so the question nodes exist and are laid
        // out before they are clicked.
        tree->expandAll();
        QApplication::processEvents();
        TTreeNode* file = Window->ExamFile().ExamTree().FirstTop();
        switch (GetParam().Source) {
        case TSource::Cell:
        case TSource::Preview: {
            // The first question of the first exam, the multiple-choice one added by
            // AddTextsToDrag.
            test::ClickTreeNode(tree, file->Child(0)->Child(0));
            QTest::qWait(50);
            auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
            ASSERT_NE(page, nullptr);
            // The first choice cell is the drag source of the Cell cases; cell 1 of the
            // explanation table is the OtherCell drop target, and it is retyped to kExplanation
            // before each path.
            Choice = page->Wrapper()->ChoiceCell(0);
            Explanation = page->Wrapper()->ExplanationTextTable()->Cell(1);
            ASSERT_NE(Choice, nullptr);
            ASSERT_NE(Explanation, nullptr);
            // The Cell source drags "like" out of "Blue like the sea".
            if (GetParam().Source == TSource::Cell) {
                Source = Choice;
                Word = QStringLiteral("like");
                break;
            }
            // The Preview source is reached by clicking the tab whose title is the localized
            // preview caption; the drag word is then "colour" from the question text.
            ASSERT_NO_FATAL_FAILURE(
                test::ClickTabOf(page->TabSet(), LocalizedText(QStringLiteral("PREVIEW_TAB_TITLE"))));
            Source = test::ShownQuestionPreview(*page);
            Word = QStringLiteral("colour");
            // The page's cells are behind the preview.
            Choice = nullptr;
            Explanation = nullptr;
            break;
        }
        case TSource::Description: {
            // Clicking the file's own node shows the properties page, whose description editor
            // holds kDescription.
            test::ClickTreeNode(tree, file);
            QTest::qWait(50);
            auto* page = dynamic_cast<TPropertiesFrame*>(Window->FrameCollection().VisibleDesignFrame());
            ASSERT_NE(page, nullptr);
            Source = page->DescriptionRichViewEdit();
            Word = QStringLiteral("switches");
            break;
        }
        }
        ASSERT_NE(Source, nullptr);
        ASSERT_TRUE(Source->isVisible());
        ASSERT_TRUE(Source->toPlainText().contains(Word));
        // The text every path starts from; Retype puts it back before each one.
        Original = Source->toPlainText();
        // The event-loop depth before any drag. Each drag and click is checked to return to it, so
        // none leaves a nested loop running.
        Level = QThread::currentThread()->loopLevel();
    }

    // Only an editable view changes on a drop; the expected texts in the body keep Original for a
    // read-only view whatever the drop.
    bool Editable() const { return !Source->isReadOnly(); }

    // Aims at the middle of the word. For "like" in "Blue like the sea", indexOf gives 5 and size
    // 4, so position 7 lies between "li" and "ke", and the centre of the caret rect there falls
    // inside the word.
    QPoint WordAt() const {
        QTextCursor at(Source->document());
        at.setPosition(int(Source->toPlainText().indexOf(Word)) + int(Word.size()) / 2);
        return Source->cursorRect(at).center();
    }
    // The caret rect at the very end, moved 6 pixels right, so a click or drop lands past the last
    // character.
    static QPoint EndOf(QTextEdit* AEdit) {
        QTextCursor at(AEdit->document());
        at.movePosition(QTextCursor::End);
        return AEdit->cursorRect(at).center() + QPoint(6, 0);
    }

    // An editable cell gets its text back as the author would give it.
    void Retype(QTextEdit* AEdit, const QString& AText) {
        // Nothing is typed when the text already matches. Otherwise a click at the end, then
        // Ctrl+A and typing through the focus widget, replace the whole text; the fatal assert
        // stops the path if the result differs.
        if (AEdit->toPlainText() == AText)
            return;
        test::ClickAt(AEdit->viewport(), EndOf(AEdit));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), AText);
        ASSERT_EQ(AEdit->toPlainText(), AText);
    }

    QTextEdit* Source = nullptr;
    TZELdit* Choice = nullptr;
    TZELdit* Explanation = nullptr;
    QString Word;
    QString Original;
    // Loop depth recorded at the end of SetUp.
    int Level = 0;
};

TEST_P(TextDragEndTest, EachPressStartsOneDragThatEndsIt) {
    // Off a drag platform, SetUp opened nothing, so the whole test runs again in a child.
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    const test::TQuickDoubleClicks quick;
    const TDragCase& c = GetParam();
    // Five first moves, each with and without resting over the source and as a move or a copy: 20
    // paths for each case. moveNames must stay in the same order as moves.
    const TFirstMove moves[] = {TFirstMove::Up, TFirstMove::Down, TFirstMove::Left, TFirstMove::Right,
                                TFirstMove::Held};
    const char* moveNames[] = {"up", "down", "left", "right", "held still, then up"};
    for (int m = 0; m < 5; ++m)
        for (bool rest : {false, true})
            for (bool copy : {false, true}) {
                const std::string path = std::string(moveNames[m]) + (rest ? ", resting over the source" : "") +
                                         (copy ? ", copy" : ", move");
                SCOPED_TRACE(path);
                // Both texts are restored first, so the expected strings built from Original and
                // kExplanation hold for every path, whatever the earlier ones did.
                ASSERT_NO_FATAL_FAILURE(Retype(Source, Original));
                if (Explanation) {
                    ASSERT_NO_FATAL_FAILURE(Retype(Explanation, kExplanation));
                }
                // The double click selects the word; its cursor is kept so the anchor and position
                // can be compared after a drag that moved nothing.
                test::DoubleClickAt(Source->viewport(), WordAt());
                ASSERT_EQ(Source->textCursor().selectedText(), Word);
                const QTextCursor selected = Source->textCursor();

                test::TTextDrag drag;
                drag.Source = Source;
                drag.Press = WordAt();
                drag.First = moves[m];
                drag.RestOverSource = rest;
                drag.Modifiers = copy ? Qt::ControlModifier : Qt::NoModifier;
                // Outside leaves DropOn and DropAt at the TTextDrag defaults. Escape sets the same
                // tree target as Tree but also asks for the drag to be given up.
                switch (c.Drop) {
                case TDrop::Source:
                    drag.DropOn = Source->viewport();
                    drag.DropAt = EndOf(Source);
                    break;
                case TDrop::OtherCell:
                    drag.DropOn = Explanation->viewport();
                    drag.DropAt = EndOf(Explanation);
                    break;
                case TDrop::Tree:
                    drag.DropOn = Window->ExamTreeView()->viewport();
                    drag.DropAt = QPoint(30, 8);
                    break;
                case TDrop::Outside:
                    break;
                case TDrop::Escape:
                    drag.Escape = true;
                    drag.DropOn = Window->ExamTreeView()->viewport();
                    drag.DropAt = QPoint(30, 8);
                    break;
                }
                const test::TTextDragResult result = test::DragText(drag);
                EXPECT_EQ(result.Drags, 1) << "drags of the press";
                EXPECT_EQ(result.StrayDrags, 0) << "a drag ran on after the release";
                EXPECT_EQ(result.TicksAfter, 0) << "the view went on scrolling after the release";
                EXPECT_EQ(QThread::currentThread()->loopLevel(), Level);

                QString source = Original;
                QString explanation = kExplanation;
                // A move onto the source takes the word out and puts it at the end. "Blue like the
                // sea" becomes "Blue  the sealike"; a copy gives "Blue like the sealike".
                if (Editable() && c.Drop == TDrop::Source)
                    source = (copy ? Original : QString(Original).remove(Word)) + Word;
                // Onto the explanation cell, a move leaves "Blue  the sea" in the choice and
                // "Explanation text.like" in the explanation; a copy leaves the choice whole.
                if (Editable() && c.Drop == TDrop::OtherCell) {
                    if (!copy)
                        source.remove(Word);
                    explanation += Word;
                }
                EXPECT_EQ(Source->toPlainText(), source);
                if (Explanation) {
                    EXPECT_EQ(Explanation->toPlainText(), explanation);
                }
                // Nothing left the source: its selection is as it was.
                if (source == Original) {
                    // Anchor and position are checked as well as the text, so a selection that was
                    // rebuilt in another direction still fails.
                    EXPECT_EQ(Source->textCursor().selectedText(), Word) << "the drag lost the selection";
                    EXPECT_EQ(Source->textCursor().anchor(), selected.anchor());
                    EXPECT_EQ(Source->textCursor().position(), selected.position());
                }

                // The next click places the caret after the source's text and
                // moves nothing; a key types there.
                // A view's last choice spans its width, so its end may stand
                // at the right edge: the click stays inside the view.
                QPoint past = EndOf(Source) + QPoint(20, 0);
                // The click point is clamped 3 pixels inside the viewport. With the text ending at
                // x 500 in a 510-wide viewport, 520 becomes 507.
                past.setX(std::min(past.x(), Source->viewport()->width() - 3));
                test::ClickAt(Source->viewport(), past);
                EXPECT_EQ(QThread::currentThread()->loopLevel(), Level);
                // The click must only place the caret, leaving no selection and no dropped text
                // behind.
                EXPECT_FALSE(Source->textCursor().hasSelection());
                EXPECT_EQ(Source->toPlainText(), source);
                if (Explanation) {
                    EXPECT_EQ(Explanation->toPlainText(), explanation);
                }
                if (Editable()) {
                    ASSERT_EQ(QApplication::focusWidget(), Source);
                    // Shift+1 types "!"; finding it appended at the very end proves the click put
                    // the caret after the text.
                    QTest::keyClick(Source, Qt::Key_Exclam, Qt::ShiftModifier);
                    EXPECT_EQ(Source->toPlainText(), source + QStringLiteral("!"));
                }
                // The loop stops at the first failing path, so later paths do not pile up failures
                // on an already changed state.
                if (HasFailure())
                    return;
            }
}

// Thirteen cases. OtherCell appears only with the Cell source, the only one for which Explanation
// is set.
INSTANTIATE_TEST_SUITE_P(
    Views, TextDragEndTest,
    ::testing::Values(TDragCase{"cell_onto_itself", TSource::Cell, TDrop::Source},
                      TDragCase{"cell_onto_another_cell", TSource::Cell, TDrop::OtherCell},
                      TDragCase{"cell_onto_the_tree", TSource::Cell, TDrop::Tree},
                      TDragCase{"cell_outside_the_window", TSource::Cell, TDrop::Outside},
                      TDragCase{"cell_given_up_with_escape", TSource::Cell, TDrop::Escape},
                      TDragCase{"description_onto_itself", TSource::Description, TDrop::Source},
                      TDragCase{"description_onto_the_tree", TSource::Description, TDrop::Tree},
                      TDragCase{"description_outside_the_window", TSource::Description, TDrop::Outside},
                      TDragCase{"description_given_up_with_escape", TSource::Description, TDrop::Escape},
                      TDragCase{"preview_onto_itself", TSource::Preview, TDrop::Source},
                      TDragCase{"preview_onto_the_tree", TSource::Preview, TDrop::Tree},
                      TDragCase{"preview_outside_the_window", TSource::Preview, TDrop::Outside},
                      TDragCase{"preview_given_up_with_escape", TSource::Preview, TDrop::Escape}),
    [](const ::testing::TestParamInfo<TDragCase>& AInfo) { return std::string(AInfo.param.Name); });

// The selection dragged back onto itself in every editable text of the
// designer: moved inside it or to either edge, nothing changes (no "*" in
// the title, nothing to undo, the selection as it was, the file saved as it
// was); copied inside it, the copy goes in there, as Qt's own editor puts
// it, and is an edit like any other.
enum class TPlace { Question, Choice, Explanation, Answer, Description, Overview, CaseStudyPage };

// One place to drop back onto: Text is what its editor must hold at SetUp, and Word, which must
// occur in Text, is the part dragged.
struct TSelfDropCase {
    const char* Name;
    TPlace Place;
    QString Text;
    QString Word;
};

void PrintTo(const TSelfDropCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

const QString kAnswer = QStringLiteral("alpha beta gamma");
const QString kOverview = QStringLiteral("Overview of the branch office");
const QString kCaseStudyPage = QStringLiteral("Background of the branch network");

class SelfDropTest : public test::DesignerWindowTest, public ::testing::WithParamInterface<TSelfDropCase> {
protected:
    // The same file as the drag test, plus a fill-in-the-blank question (kind 8) as the exam's
    // second question. A case-study exam is added too, whose testlet holds an overview, one page
    // and one question.
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        if (!test::OnDragPlatform())
            return;
        Path = Dir.filePath(QStringLiteral("self.zel"));
        {
            TZELExamDocument document;
            TZELExam* exam = AddTextsToDrag(document);
            auto* blank = dynamic_cast<TFillInTheBlankQuestion*>(document.ExamCollection().AddNewQuestion(exam, 8));
            ASSERT_NE(blank, nullptr);
            TFillInTheBlankData blocks;
            blocks.QuestionText = Block(QStringLiteral("Which letters?"));
            blocks.Explanation = Block(QString());
            blank->QuestionData().SetBytes(blocks.Encode(blank->DataCodec()));
            TFillInTheBlankCorrectAnswer answers;
            answers.Answers = {kAnswer};
            blank->CorrectAnswerData().SetBytes(answers.Encode(blank->DataCodec()));
            // The count matches the single answer in the list.
            blank->CorrectAnswerCount = 1;
            TZELExam* caseStudy = document.ExamCollection().AddNewExam(etCaseStudyBased);
            auto* testlet =
                dynamic_cast<TZELTestlet*>(document.ExamCollection().AddNewQuestionSet(caseStudy, qstTestlet));
            ASSERT_NE(testlet, nullptr);
            testlet->OverviewTextStream.SetBytes(Block(kOverview));
            auto page = std::make_unique<TCaseStudyPageData>();
            page->Caption = QStringLiteral("Background");
            page->PageTextStream.SetBytes(Block(kCaseStudyPage));
            testlet->AddPageData(std::move(page));
            document.ExamCollection().AddNewQuestion(testlet, 0);
            test::WriteExamFile(document, Path);
        }
        Window = test::ShowWindowWithFile(Path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        TExamTreeView* tree = Window->ExamTreeView();
        tree->expandAll();
        QApplication::processEvents();
        TTreeNode* file = Window->ExamFile().ExamTree().FirstTop();
        const TPlace place = GetParam().Place;
        // Answer opens the second question of the first exam, Overview and the case-study page
        // open the testlet, and Description opens the file node; the remaining places open the
        // multiple-choice question.
        TTreeNode* node = file;
        if (place == TPlace::Answer)
            node = file->Child(0)->Child(1);
        else if (place == TPlace::Overview || place == TPlace::CaseStudyPage)
            node = file->Child(1)->Child(0);
        else if (place != TPlace::Description)
            node = file->Child(0)->Child(0);
        test::ClickTreeNode(tree, node);
        QTest::qWait(50);
        TDesignFrame* page = Window->FrameCollection().VisibleDesignFrame();
        ASSERT_NE(page, nullptr);
        if (place == TPlace::CaseStudyPage) {
            TCustomTabSet* tabs = page->TabSet();
            // The case-study page editor sits on the tab at index 1 of the testlet's page.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->ItemRect(1).center());
            QTest::qWait(50);
        }
        // Indexed by int(place), so its order must follow TPlace. The first four are empty because
        // those places are found through the page's wrapper instead.
        const char* const names[] = {"", "", "", "", "DescriptionRichViewEdit", "OverviewRichViewEdit", "PageEditor"};
        switch (place) {
        case TPlace::Question:
        case TPlace::Choice:
        case TPlace::Explanation: {
            auto* wrapper = dynamic_cast<TMultipleChoiceFrame*>(page)->Wrapper();
            Cell = place == TPlace::Question ? wrapper->QuestionTextTable()->Cell(1)
                   : place == TPlace::Choice ? wrapper->ChoiceCell(0)
                                             : wrapper->ExplanationTextTable()->Cell(1);
            break;
        }
        case TPlace::Answer:
            Cell = dynamic_cast<TFillInTheBlankFrame*>(page)->Wrapper()->CorrectAnswerTable()->Cell(1);
            break;
        default:
            // Editors are found by object name, and the last visible match is taken.
            for (TZELdit* editor : page->findChildren<TZELdit*>(QString::fromLatin1(names[int(place)])))
                if (editor->isVisible())
                    Cell = editor;
            break;
        }
        ASSERT_NE(Cell, nullptr);
        ASSERT_TRUE(Cell->isVisible());
        ASSERT_FALSE(Cell->isReadOnly());
        ASSERT_EQ(Cell->toPlainText(), GetParam().Text);
        // The file starts unmodified, so the later "*" and NeedSaving checks reflect only the
        // drags.
        ASSERT_FALSE(Window->ExamFile().NeedSaving());
    }

    // The text the file on disk holds for the place.
    QString Saved() {
        TZELExamDocument document;
        {
            TFileStream file(Path, fmOpenRead | fmShareDenyNone);
            if (!document.Load(file, Path))
                return QStringLiteral("(unreadable)");
        }
        TTreeNode* file = document.ExamTree().FirstTop();
        auto text = [](const QByteArray& ABlock) {
            TRichDocument saved;
            TMemoryStream stream(ABlock);
            return saved.TryLoadFromStream(stream) ? saved.PlainText() : QStringLiteral("(damaged)");
        };
        switch (GetParam().Place) {
        case TPlace::Question:
        case TPlace::Choice:
        case TPlace::Explanation: {
            const TMultipleChoiceData data = TMultipleChoiceData::Decode(
                *dynamic_cast<TMultipleChoiceQuestion*>(HolderOfNode(file->Child(0)->Child(0))));
            return text(GetParam().Place == TPlace::Question ? data.QuestionText
                        : GetParam().Place == TPlace::Choice ? (data.Choices.empty() ? QByteArray() : data.Choices[0])
                                                             : data.Explanation);
        }
        case TPlace::Answer:
            return TFillInTheBlankCorrectAnswer::Decode(
                       *dynamic_cast<TFillInTheBlankQuestion*>(HolderOfNode(file->Child(0)->Child(1))))
                .Answers.value(0);
        case TPlace::Description:
            return document.Description().PlainText();
        case TPlace::Overview:
        case TPlace::CaseStudyPage: {
            auto* testlet = dynamic_cast<TZELTestlet*>(HolderOfNode(file->Child(1)->Child(0)));
            return text(GetParam().Place == TPlace::Overview ? testlet->OverviewTextStream.Bytes()
                                                             : testlet->GetPageData(0)->PageTextStream.Bytes());
        }
        }
        return {};
    }

    // The centre of the caret rect at APosition, where a press or drop lands in front of that
    // character.
    QPoint At(int APosition) const {
        QTextCursor at(Cell->document());
        at.setPosition(APosition);
        return Cell->cursorRect(at).center();
    }

    // The Edit menu opened by a click: whether its Undo is on.
    void UndoInEditMenu(bool& AEnabled) {
        Window->activateWindow();
        QTest::qWait(50);
        QMenu* edit = nullptr;
        ASSERT_NO_FATAL_FAILURE(test::OpenMenuByClick(*Window, "mnuEdit", edit));
        AEnabled = Window->Action(QStringLiteral("acEditUndo"))->isEnabled();
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::qWait(50);
        Window->activateWindow();
        QTest::qWait(50);
    }

    void SaveByKeys() {
        // The cell takes focus first so Ctrl+S goes to the designer's window rather than
        // elsewhere.
        Cell->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTest::qWait(100);
    }

    QString Path;
    TZELdit* Cell = nullptr;
};

TEST_P(SelfDropTest, AMoveOntoItselfChangesNothingAndACopyIsAnEdit) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    const TSelfDropCase& c = GetParam();
    // For "What colour is the sky" and "colour", start is 5 and end is 11, so the drops go at 7, 5
    // and 11.
    const int start = int(c.Text.indexOf(c.Word));
    const int end = start + int(c.Word.size());
    // The word selected by a double click, dragged out of the cell and
    // back to APosition; then the Edit menu opened.
    QTextCursor selected;
    bool undo = false;
    auto dragBack = [&](int APosition, bool ACopy) {
        // The press lands one character into the word, inside the selection the double click made.
        test::DoubleClickAt(Cell->viewport(), At(start + 1));
        ASSERT_EQ(Cell->textCursor().selectedText(), c.Word);
        selected = Cell->textCursor();
        test::TTextDrag drag;
        drag.Source = Cell;
        drag.Press = At(start + 1);
        drag.First = TFirstMove::Down;
        drag.DropOn = Cell->viewport();
        drag.DropAt = At(APosition);
        drag.Modifiers = ACopy ? Qt::ControlModifier : Qt::NoModifier;
        const test::TTextDragResult result = test::DragText(drag);
        EXPECT_EQ(result.Drags, 1);
        EXPECT_EQ(result.StrayDrags, 0);
        QTest::qWait(100);
        ASSERT_NO_FATAL_FAILURE(UndoInEditMenu(undo));
    };

    // Every drop point lies inside the selection or at one of its edges, so none of them should
    // move anything.
    const struct {
        const char* Name;
        int At;
    } moves[] = {{"moved inside", start + 2}, {"moved to its start", start}, {"moved to its end", end}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.Name);
        ASSERT_NO_FATAL_FAILURE(dragBack(move.At, false));
        EXPECT_EQ(Cell->toPlainText(), c.Text);
        EXPECT_EQ(Cell->textCursor().anchor(), selected.anchor());
        EXPECT_EQ(Cell->textCursor().position(), selected.position());
        EXPECT_FALSE(Window->windowTitle().contains(QLatin1Char('*'))) << Window->windowTitle().toStdString();
        EXPECT_FALSE(undo) << "Undo is on after a drop that moved nothing";
        if (HasFailure())
            return;
    }
    // After the moves the file is saved by keys, and the disk must still hold the unchanged text.
    SaveByKeys();
    EXPECT_EQ(Saved(), c.Text);

    SCOPED_TRACE("copied inside");
    ASSERT_NO_FATAL_FAILURE(dragBack(start + 2, true));
    // A copy dropped at start+2 goes in there: "What colour is the sky" becomes "What cocolourlour
    // is the sky".
    const QString copied = QString(c.Text).insert(start + 2, c.Word);
    EXPECT_EQ(Cell->toPlainText(), copied);
    EXPECT_TRUE(Window->windowTitle().contains(QLatin1Char('*'))) << Window->windowTitle().toStdString();
    EXPECT_TRUE(undo);
    SaveByKeys();
    // Saving after the copy clears the need to save, and the disk now holds the copied text.
    EXPECT_FALSE(Window->ExamFile().NeedSaving());
    EXPECT_EQ(Saved(), copied);
}

// Seven places; each Text is what SetUp wrote there, and each Word occurs in its Text.
INSTANTIATE_TEST_SUITE_P(
    Places, SelfDropTest,
    ::testing::Values(TSelfDropCase{"question_cell", TPlace::Question, kQuestion, QStringLiteral("colour")},
                      TSelfDropCase{"choice_cell", TPlace::Choice, kChoice, QStringLiteral("like")},
                      TSelfDropCase{"explanation_cell", TPlace::Explanation, kExplanation, QStringLiteral("Explanation")},
                      TSelfDropCase{"fill_in_answer_cell", TPlace::Answer, kAnswer, QStringLiteral("beta")},
                      TSelfDropCase{"file_description", TPlace::Description, kDescription, QStringLiteral("switches")},
                      TSelfDropCase{"testlet_overview", TPlace::Overview, kOverview, QStringLiteral("branch")},
                      TSelfDropCase{"case_study_page", TPlace::CaseStudyPage, kCaseStudyPage, QStringLiteral("branch")}),
    [](const ::testing::TestParamInfo<TSelfDropCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace zel::text_drag_end_test
