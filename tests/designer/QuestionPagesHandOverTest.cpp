// The editor pages as the main window hands them over: a grid edit of
// several selected questions while one of them is shown, the Exhibits row
// of every kind, and the file written afterwards read back by the designer
// and by the player's views.

#include "DesignerWindowTestSupport.h"
#include "PlayerSessionTestSupport.h"
#include "designer/DesignerPrintFeatures.h"
#include "designer/MainFormUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/CreateATreeFrameUnit.h"
#include "editors/BackgroundImageFormUnit.h"
#include "editors/DesignFrameUnit.h"
#include "editors/ImageQuestionFrameUnit.h"
#include "editors/ExhibitEditorFormUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/ZELRVFControlManager.h"
#include "editors/ZELdit.h"
#include "editors/PropertyGridView.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELQuestion.h"
#include "designer/document/DesignerPageMap.h"
#include "services/ProgramLocalizationStores.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "session/ExamSessionCore.h"
#include "session/ZELManagerOptions.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/PointAndShootViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QClipboard>
#include <QMimeData>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <algorithm>

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace zel {
namespace {

// The fixture builds on a new exam window saved as pages.zel in the test directory. Path, Dir,
// Boxes, Answers, AddQuestion, Exam and HolderOfNode all come from the base fixture.
class QuestionPagesHandOverTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("pages.zel"));
    }
    // The exhibit dialog runner is reset before the base tears down. The runner set by the
    // Exhibits test captures that test's locals by reference and must not outlive them.
    void TearDown() override {
        SetExhibitDialogRunner({});
        test::NewExamWindowTest::TearDown();
    }

    // Returns nullptr for nodes whose holder is not a question, such as the exam node.
    TQuestion* QuestionOf(TTreeNode* ANode) { return dynamic_cast<TQuestion*>(HolderOfNode(ANode)); }
    TDesignFrame* Visible() { return Window->FrameCollection().VisibleDesignFrame(); }
    TPropertyGrid& Grid() { return *Window->PropertyInspector()->Grid(); }
    // The property manager's row for a property. This is the row the grid shows while several
    // questions are selected.
    TPropertyRow* SharedRow(TProperty AProperty) { return Window->PropertyManager().RowOf(AProperty); }
    // Events are processed after selecting so that the page and the grid have followed the new
    // selection before the test reads them.
    void Select(const std::vector<TTreeNode*>& ANodes, TTreeNode* AFocus) {
        Window->SelectNodes(ANodes, AFocus);
        QApplication::processEvents();
    }
    void SaveAndClose() {
        Window->Action(QStringLiteral("acFileSave"))->trigger();
        // On failure, the messages collected in Boxes are printed, since one of them usually tells
        // why the save left the file unsaved.
        ASSERT_FALSE(Window->ExamFile().NeedSaving()) << Boxes.join(QLatin1Char('\n')).toStdString();
        Window->Action(QStringLiteral("acFileClose"))->trigger();
        ASSERT_FALSE(Window->ExamFile().IsOpened());
    }
    // The file opened again, every question shown once: nothing may say
    // that a question is damaged.
    void ReopenAndShowEach() {
        // Showing every child once lets each page load its question. Boxes must stay empty through
        // this, and every stored question must then pass its own Check without throwing.
        Window->OpenRecentFile(Path);
        ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < Exam()->ChildCount(); ++i)
            Select({Exam()->Child(i)}, Exam()->Child(i));
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < Exam()->ChildCount(); ++i)
            EXPECT_NO_THROW(QuestionOf(Exam()->Child(i))->Check()) << i;
    }

    // The "..." button of a button row, in the editor that a click on the
    // row's value opens.
    QToolButton* EditButtonOf(TPropertyRow* ARow) {
        // Focuses the inspector and opens the row's editor in the value column. It returns the
        // first visible tool button named "EditButton" in the viewport. Returns nullptr if the row
        // has no item in the tree or no such button is visible.
        TPropertyInspector* inspector = Window->PropertyInspector();
        QApplication::processEvents();
        QTreeWidgetItem* item = inspector->ItemOf(ARow);
        if (!item)
            return nullptr;
        inspector->setFocus();
        inspector->setCurrentItem(item, 1);
        inspector->editItem(item, 1);
        QApplication::processEvents();
        for (auto* candidate : inspector->viewport()->findChildren<QToolButton*>(QStringLiteral("EditButton")))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
};

// One row of several selected questions: a text or a list entry, and
// whether the author is asked first.
struct TSharedEdit {
    // The shared property whose row receives Text.
    TProperty Property;
    QString Text;
    // When true, an IDYES answer is queued before Text is entered, for the yes/no question the
    // change brings.
    bool Asks = false;
};

struct TKindCase {
    const char* Name;
    quint8 Type;
    std::vector<TSharedEdit> Edits;
    // What the file must hold for each of the two questions afterwards.
    std::function<void(TQuestion&)> Check;
};

// Looking through an opened file changes nothing: Down through every node
// of the tree (each kind of page shown), View > Spell Checking off and on,
// and Up back to the top leave it unchanged, so that closing it (as a
// language restart does) asks nothing. A real edit still marks it.
TEST_F(QuestionPagesHandOverTest, LookingThroughAnOpenedFileLeavesItUnchanged) {
    // One question of each of the nine types, saved as the standard file. The path is kept because
    // Path is reused for the case-study file.
    for (const quint8 type : {0, 1, 2, 3, 4, 5, 7, 8, 9})
        AddQuestion(type);
    SaveAndClose();
    const QString standard = Path;
    // A case-study file: a testlet with a question, a question set with one.
    Path = Dir.filePath(QStringLiteral("case.zel"));
    Window->Action(QStringLiteral("acFileNewCaseStudyExam"))->trigger();
    QApplication::processEvents();
    // A new case-study exam starts with a testlet as its first child. One question is added there,
    // and a second one goes into a new question set.
    TTreeNode* testlet = Exam()->Child(0);
    Select({testlet}, testlet);
    Window->NewQuestion(0, true);
    Select({Exam()}, Exam());
    Window->Action(QStringLiteral("acExamNewQuestionSet"))->trigger();
    QApplication::processEvents();
    Window->NewQuestion(1, false);
    QApplication::processEvents();
    SaveAndClose();

    TExamTreeView* tree = Window->ExamTreeView();
    // Presses the key up to 100 times and records the visible page after each press. It stops once
    // the focused node no longer moves, which means the walk has reached the end of the tree.
    // Running out of steps counts as a failure.
    auto walk = [&](Qt::Key AKey, std::set<TDesignFrame*>& AShown) {
        for (int steps = 0; steps < 100; ++steps) {
            TTreeNode* before = tree->FocusedNode();
            QTest::keyClick(tree, AKey);
            QApplication::processEvents();
            AShown.insert(Visible());
            if (tree->FocusedNode() == before)
                return;
        }
        ADD_FAILURE() << "the walk never ended";
    };
    for (const QString& path : {standard, Path}) {
        SCOPED_TRACE(path.toStdString());
        Window->OpenRecentFile(path);
        ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(QLatin1Char('\n')).toStdString();
        tree->expandAll();
        tree->setFocus();
        std::set<TDesignFrame*> shown;
        walk(Qt::Key_Down, shown);
        EXPECT_FALSE(Window->ExamFile().NeedSaving());
        QAction* spelling = Window->Action(QStringLiteral("acSpellChecking"));
        // Toggling twice leaves spell checking as it started, which the next assertion expects to
        // be on. Only the toggles themselves must not mark the file changed.
        for (int i = 0; i < 2; ++i) {
            spelling->trigger();
            QApplication::processEvents();
        }
        EXPECT_TRUE(spelling->isChecked());
        walk(Qt::Key_Up, shown);
        // The pages each file must have shown: the standard file shows one page per question kind,
        // and the case-study file shows its case-study page and a multiple-choice page. They are
        // compared by pointer with the pages the frame collection made.
        const std::vector<TPageKind> kinds =
            path == standard ? std::vector<TPageKind>{TPageKind::pkProperties, TPageKind::pkExam,
                                                      TPageKind::pkMultipleChoice, TPageKind::pkFillInTheBlank,
                                                      TPageKind::pkSelectAndPlace, TPageKind::pkPointAndShoot,
                                                      TPageKind::pkHotArea, TPageKind::pkCreateATree,
                                                      TPageKind::pkDropAndConnect}
                             : std::vector<TPageKind>{TPageKind::pkProperties, TPageKind::pkExam,
                                                      TPageKind::pkCaseStudy, TPageKind::pkMultipleChoice};
        for (const TPageKind kind : kinds)
            EXPECT_TRUE(shown.count(Window->FrameCollection().MadePage(kind))) << "page " << int(kind) << " shown";
        EXPECT_FALSE(Window->ExamFile().NeedSaving());
        EXPECT_FALSE(Window->windowTitle().contains(QLatin1Char('*'))) << Window->windowTitle().toStdString();
        // Cleared so that closing must add no message, not even a question about saving.
        Boxes.clear();
        Window->Action(QStringLiteral("acFileClose"))->trigger();
        EXPECT_FALSE(Window->ExamFile().IsOpened());
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
    }

    // A word typed into a question marks the file changed.
    Window->OpenRecentFile(standard);
    ASSERT_TRUE(Window->ExamFile().IsOpened());
    Select({Exam()->Child(0)}, Exam()->Child(0));
    TZELdit* editor = nullptr;
    // The first visible, writable text cell of the first question's page.
    for (TZELdit* cell : Visible()->findChildren<TZELdit*>())
        if (!editor && cell->isVisible() && !cell->isReadOnly())
            editor = cell;
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(editor, QStringLiteral("Why"));
    QApplication::processEvents();
    EXPECT_TRUE(Window->ExamFile().NeedSaving());
    EXPECT_TRUE(Window->windowTitle().contains(QLatin1Char('*'))) << Window->windowTitle().toStdString();
}

// For each case, two questions of a kind are selected and the second is shown. Every edit goes
// through the shared row, then the page makes an edit of its own. After a save and reopen, both
// questions must hold the grid's values.
TEST_F(QuestionPagesHandOverTest, SeveralSelectedQuestionsChangeThroughTheShownPage) {
    // The drag-type and Reorder Only rows ask a yes/no question first, so their entries have Asks
    // set.
    const std::vector<TKindCase> cases = {
        {"drop and connect",
         qtDropAndConnect,
         {{pConnectorsTitle, QStringLiteral("Links")},
          {pObjectWidth, QStringLiteral("150")},
          {pObjectHeight, QStringLiteral("60")}},
         [](TQuestion& AQuestion) {
             auto& q = dynamic_cast<TDropAndConnectQuestion&>(AQuestion);
             EXPECT_EQ(q.BoxWidth, 150);
             EXPECT_EQ(q.BoxHeight, 60);
             EXPECT_EQ(q.ConnectorWindowCaption, QStringLiteral("Links"));
         }},
        {"create a tree",
         qtCreateATree,
         {{pDragTypeCreateATree, QStringLiteral("Multiple Instance"), true},
          {pAnswerChoicesTitle, QStringLiteral("Parts")},
          {pTreeStructureTitle, QStringLiteral("Layout")}},
         [](TQuestion& AQuestion) {
             auto& q = dynamic_cast<TTreeQuestion&>(AQuestion);
             EXPECT_EQ(q.DragDropType(), dtMultiplyInstance);
             EXPECT_EQ(q.SourceTitle, QStringLiteral("Parts"));
             EXPECT_EQ(q.TargetTitle, QStringLiteral("Layout"));
         }},
        {"build list",
         qtBuildListAndReorder,
         {{pReorderOnly, QStringLiteral("True"), true},
          {pAnswerChoicesTitle, QStringLiteral("Steps")}},
         [](TQuestion& AQuestion) {
             auto& q = dynamic_cast<TTreeQuestion&>(AQuestion);
             EXPECT_TRUE(q.ReorderOnly());
             EXPECT_EQ(q.SourceTitle, QStringLiteral("Steps"));
         }},
        {"select and place",
         qtSelectAndPlace,
         {{pDragTypeSelectAndPlace, QStringLiteral("Multiple Instance"), true}},
         [](TQuestion& AQuestion) {
             EXPECT_EQ(dynamic_cast<TImageQuestion&>(AQuestion).DragDropType(), dtMultiplyInstance);
         }},
    };
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTreeNode* first = AddQuestion(c.Type);
        TTreeNode* shown = AddQuestion(c.Type);
        Select({first, shown}, shown);
        ASSERT_EQ(Visible()->Question(), QuestionOf(shown));
        // The shown page must be one that the property manager can set values through.
        ASSERT_NE(dynamic_cast<TPropertyPageSetters*>(Visible()), nullptr);
        for (const TSharedEdit& edit : c.Edits) {
            TPropertyRow* row = SharedRow(edit.Property);
            ASSERT_NE(row, nullptr) << edit.Text.toStdString();
            if (edit.Asks)
                Answers.push_back(IDYES);
            EXPECT_TRUE(Grid().EnterText(row, edit.Text)) << edit.Text.toStdString();
        }
        // The page goes on from what the grid set: a tree takes a choice
        // (its answer must follow the drag type), the others new text.
        if (auto* tree = dynamic_cast<TCreateATreeFrame*>(Visible()))
            tree->QuestionFrame()->AddSource();
        else if (TRichViewEditWrapper* wrapper = Visible()->GetRichViewEditWrapper())
            wrapper->QuestionTextTable()->Cell(1)->InsertText(QStringLiteral("Edited on the page"));
        Select({first}, first);
        Select({shown}, shown);
    }
    Boxes.clear();  // the questions the drag types asked
    SaveAndClose();
    ReopenAndShowEach();
    int question = 1;  // the first question of a new file is a multiple-choice one
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case's two questions follow the initial one in order, so case k holds children 1+2k
        // and 2+2k. The create-a-tree pair, for example, sits at 3 and 4.
        for (int i = 0; i < 2; ++i, ++question) {
            TQuestion* stored = QuestionOf(Exam()->Child(question));
            ASSERT_EQ(stored->QuestionKindType(), c.Type);
            c.Check(*stored);
        }
    }
}

// A row of the grid by its caption, whoever built it (the page for one
// selected question, the property manager for several).
TPropertyRow* RowNamed(TPropertyGrid& AGrid, const QString& AName) {
    for (TPropertyRow* row : AGrid.VisibleRows())
        if (row->DisplayName == AName && !row->IsCategory())
            return row;
    return nullptr;
}

// The ways a selection of drop-and-connect questions shrinks in the tree:
// afterwards the grid is the page's for one question and the shared one for
// several, and a width typed there reaches exactly the questions selected.
TEST_F(QuestionPagesHandOverTest, AGridEditReachesOnlyTheQuestionsSelectedAfterTheSelectionShrinks) {
    // Four drop-and-connect questions. q[i] is exam child i+1, because the new file's first
    // question comes before them.
    std::vector<TTreeNode*> q;
    for (int i = 0; i < 4; ++i)
        q.push_back(AddQuestion(qtDropAndConnect));
    TExamTreeView* tree = Window->ExamTreeView();
    const auto click = [&](int AIndex, Qt::KeyboardModifiers AModifiers = {}) {
        test::ClickTreeNode(tree, q[size_t(AIndex)], AModifiers);
    };
    const auto key = [&](Qt::Key AKey, Qt::KeyboardModifiers AModifiers = {}) {
        QTest::keyClick(tree, AKey, AModifiers);
        QApplication::processEvents();
    };
    // Each case holds the clicks and keys that shrink a selection, together with the indexes into
    // q expected to be selected afterwards.
    struct TCase {
        const char* Name;
        std::function<void()> Steps;
        std::vector<int> Selected;
    };
    const std::vector<TCase> cases = {
        {"a plain click on a member", [&] { click(0); click(1, Qt::ControlModifier); click(1); }, {1}},
        {"Ctrl+click off one of three",
         [&] { click(0); click(1, Qt::ControlModifier); click(2, Qt::ControlModifier); click(2, Qt::ControlModifier); },
         {0, 1}},
        {"Ctrl+click off one of two", [&] { click(0); click(1, Qt::ControlModifier); click(1, Qt::ControlModifier); },
         {0}},
        {"a key moving on", [&] { click(0); click(1, Qt::ControlModifier); key(Qt::Key_Down); }, {2}},
        {"Shift+Up shortening a range", [&] { click(0); click(2, Qt::ShiftModifier); key(Qt::Key_Up, Qt::ShiftModifier); },
         {0, 1}},
        {"a Shift+click range, then a plain click", [&] { click(0); click(2, Qt::ShiftModifier); click(1); }, {1}},
    };
    // The width each question should hold. Only the entries of the selected questions change in
    // each case.
    std::vector<int> widths;
    for (TTreeNode* node : q)
        widths.push_back(dynamic_cast<TDropAndConnectQuestion*>(QuestionOf(node))->BoxWidth);
    // Grows by 10 per case, so the six cases enter 110, 120 and so on up to 160. Every entered
    // value therefore differs from the earlier ones.
    int width = 100;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Steps();
        std::vector<TTreeNode*> expected;
        for (int index : c.Selected)
            expected.push_back(q[size_t(index)]);
        std::vector<TTreeNode*> selected = Window->ExamFile().ExamTree().SelectedNodes();
        // Sorted by tree index so that the comparison does not depend on the order in which nodes
        // were selected.
        std::sort(selected.begin(), selected.end(), [](TTreeNode* A, TTreeNode* B) { return A->Index() < B->Index(); });
        ASSERT_EQ(selected, expected);
        // The page shows a selected question, and the tree's focus is on it.
        ASSERT_NE(std::find(expected.begin(), expected.end(), Window->ExamFile().CurrentNode), expected.end());
        EXPECT_EQ(tree->FocusedNode(), Window->ExamFile().CurrentNode);
        EXPECT_EQ(Visible()->Question(), QuestionOf(Window->ExamFile().CurrentNode));
        // Several selected means the property manager is active, the grid shows a "Selected Items"
        // row, and the Width row is the shared one. With one selected, the page's own row is shown
        // instead.
        const bool several = expected.size() > 1;
        EXPECT_EQ(Window->PropertyManager().IsActive(), several);
        const std::vector<TPropertyRow*> rows = Grid().VisibleRows();
        ASSERT_EQ(Grid().CategoryType(), iktCategory);
        EXPECT_EQ(std::any_of(rows.begin(), rows.end(),
                              [](TPropertyRow* R) { return R->DisplayName == QStringLiteral("Selected Items"); }),
                  several);
        TPropertyRow* row = RowNamed(Grid(), QStringLiteral("Width"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row == SharedRow(pObjectWidth), several);
        width += 10;
        ASSERT_TRUE(Grid().EnterText(row, QString::number(width)));
        for (int index : c.Selected)
            widths[size_t(index)] = width;
        // Questions outside the selection must keep the width from earlier cases. For example,
        // after "a key moving on" sets {2} to 140, questions 0 and 1 still hold 130 from the case
        // before.
        for (size_t i = 0; i < q.size(); ++i)
            EXPECT_EQ(dynamic_cast<TDropAndConnectQuestion*>(QuestionOf(q[i]))->BoxWidth, widths[i]) << i;
    }
    SaveAndClose();
    ReopenAndShowEach();
    // i + 1 skips the multiple-choice question the new file starts with.
    for (size_t i = 0; i < q.size(); ++i)
        EXPECT_EQ(dynamic_cast<TDropAndConnectQuestion*>(QuestionOf(Exam()->Child(int(i) + 1)))->BoxWidth, widths[i])
            << i;
}

// Two questions of a kind selected, the second shown: every shared row that
// the shown page changes is set to another value and back. The page, the
// grid and the file then all hold the first value for both questions.
TEST_F(QuestionPagesHandOverTest, AValueChangedAndChangedBackReachesTheShownQuestion) {
    // Each case changes one shared row to Changed and then back to its first value, with both
    // questions of the type selected.
    struct TCase {
        quint8 Type;
        TProperty Property;
        QString Changed;
        // Yes/No questions asked on the way there and on the way back.
        int Asks;
        // The value as the grid writes it, read from a question.
        std::function<QString(TQuestion&)> Stored;
    };
    // These casts take references, so a question of another class throws std::bad_cast and fails
    // the test.
    const auto mc = [](TQuestion& A) -> TMultipleChoiceQuestion& { return dynamic_cast<TMultipleChoiceQuestion&>(A); };
    const auto fb = [](TQuestion& A) -> TFillInTheBlankQuestion& { return dynamic_cast<TFillInTheBlankQuestion&>(A); };
    const auto tree = [](TQuestion& A) -> TTreeQuestion& { return dynamic_cast<TTreeQuestion&>(A); };
    const auto dc = [](TQuestion& A) -> TDropAndConnectQuestion& { return dynamic_cast<TDropAndConnectQuestion&>(A); };
    // Any drag type other than dtSingleInstance reads as "Multiple Instance", matching the grid's
    // caption.
    const auto instance = [](int AType) {
        return AType == dtSingleInstance ? QStringLiteral("Single Instance") : QStringLiteral("Multiple Instance");
    };
    const std::vector<TCase> cases = {
        {qtSingleChoice, pChoiceCount, QStringLiteral("5"), 1,
         [&](TQuestion& A) { return QString::number(mc(A).ChoiceCount); }},
        {qtSingleChoice, pLastLetter, QStringLiteral("F"), 1,
         [&](TQuestion& A) { return QString(QChar(mc(A).ChoiceCount + 64)); }},
        {qtSingleChoice, pAnswerType, QStringLiteral("Multiple Select"), 0,
         [&](TQuestion& A) {
             return mc(A).QuestionKindType() == qtMultipleChoice ? QStringLiteral("Multiple Select")
                                                                 : QStringLiteral("Single Select");
         }},
        {qtFillInTheBlank, pNumberOfAnswers, QStringLiteral("3"), 1,
         [&](TQuestion& A) { return QString::number(fb(A).CorrectAnswerCount); }},
        {qtDropAndConnect, pConnectorsTitle, QStringLiteral("Links"), 0,
         [&](TQuestion& A) { return dc(A).ConnectorWindowCaption; }},
        {qtDropAndConnect, pObjectWidth, QStringLiteral("150"), 0,
         [&](TQuestion& A) { return QString::number(dc(A).BoxWidth); }},
        {qtDropAndConnect, pObjectHeight, QStringLiteral("60"), 0,
         [&](TQuestion& A) { return QString::number(dc(A).BoxHeight); }},
        {qtCreateATree, pDragTypeCreateATree, QStringLiteral("Multiple Instance"), 2,
         [&](TQuestion& A) { return instance(tree(A).DragDropType()); }},
        {qtCreateATree, pAnswerChoicesTitle, QStringLiteral("Parts"), 0,
         [&](TQuestion& A) { return tree(A).SourceTitle; }},
        {qtCreateATree, pTreeStructureTitle, QStringLiteral("Layout"), 0,
         [&](TQuestion& A) { return tree(A).TargetTitle; }},
        {qtBuildListAndReorder, pReorderOnly, QStringLiteral("True"), 2,
         [&](TQuestion& A) { return tree(A).ReorderOnly() ? QStringLiteral("True") : QStringLiteral("False"); }},
        {qtBuildListAndReorder, pAnswerChoicesTitle, QStringLiteral("Steps"), 0,
         [&](TQuestion& A) { return tree(A).SourceTitle; }},
        {qtBuildListAndReorder, pOrderedListTitle, QStringLiteral("Order"), 0,
         [&](TQuestion& A) { return tree(A).TargetTitle; }},
        {qtSelectAndPlace, pDragTypeSelectAndPlace, QStringLiteral("Multiple Instance"), 2,
         [&](TQuestion& A) { return instance(dynamic_cast<TImageQuestion&>(A).DragDropType()); }},
    };
    struct TDone {
        const TCase* Case;
        TTreeNode* Nodes[2];
        QString First;
    };
    // Records each case with its two nodes and its first value, so they can be checked after the
    // file is reopened. Each record points into cases, which is not changed afterwards.
    std::vector<TDone> done;
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Property));
        TTreeNode* other = AddQuestion(c.Type);
        TTreeNode* shown = AddQuestion(c.Type);
        Select({other, shown}, shown);
        ASSERT_EQ(Visible()->Question(), QuestionOf(shown));
        TPropertyRow* row = SharedRow(c.Property);
        ASSERT_NE(row, nullptr);
        // The row's first value must match what the shown question holds, so that "changed back"
        // means back to the stored value.
        const QString first = row->Value;
        ASSERT_EQ(first, c.Stored(*QuestionOf(shown)));
        // Queues one IDYES for each yes/no question expected over both edits. The queue must be
        // empty afterwards, so all of them were used, and it is cleared in case it is not.
        for (int i = 0; i < c.Asks; ++i)
            Answers.push_back(IDYES);
        ASSERT_TRUE(Grid().EnterText(row, c.Changed));
        ASSERT_TRUE(Grid().EnterText(row, first));
        EXPECT_TRUE(Answers.empty());
        Answers.clear();
        EXPECT_EQ(row->Value, first);
        // What the page would write is what the grid says.
        Visible()->SaveObject(QuestionOf(shown));
        for (TTreeNode* node : {other, shown})
            EXPECT_EQ(c.Stored(*QuestionOf(node)), first) << node->Text().toStdString();
        done.push_back({&c, {other, shown}, first});
    }
    Boxes.clear();
    SaveAndClose();
    ReopenAndShowEach();
    int index = 1;  // after the multiple-choice question of a new file
    for (const TDone& d : done) {
        SCOPED_TRACE(int(d.Case->Property));
        for (int i = 0; i < 2; ++i, ++index)
            EXPECT_EQ(d.Case->Stored(*QuestionOf(Exam()->Child(index))), d.First) << i;
    }
}

// The Background Image row of each picture kind, through its "..." button
// and the real dialog, then a picture dropped on the question's view: the
// grid on screen shows each new caption at once, before the question is
// shown again, and the file keeps the last picture.
TEST_F(QuestionPagesHandOverTest, TheBackgroundImageRowShowsTheChosenPictureAtOnce) {
    const QString picture = Dir.filePath(QStringLiteral("board.png"));
    const QString dropped = Dir.filePath(QStringLiteral("photo.jpg"));
    {
        // One 160 by 120 image saved as both PNG and JPEG, so that the two loads give different
        // captions.
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(picture, "PNG"));
        ASSERT_TRUE(image.save(dropped, "JPEG"));
    }
    TPropertyInspector* inspector = Window->PropertyInspector();
    for (quint8 type : {qtSelectAndPlace, qtPointAndShoot, qtHotArea}) {
        SCOPED_TRACE(int(type));
        AddQuestion(type);
        QApplication::processEvents();
        TPropertyRow* row = RowNamed(Grid(), QStringLiteral("Background Image"));
        ASSERT_NE(row, nullptr);
        // A new picture question starts with no background image.
        EXPECT_EQ(row->Value, QStringLiteral("(empty)"));
        QToolButton* button = EditButtonOf(row);
        ASSERT_NE(button, nullptr);
        // Held by QPointer because the button belongs to the row's editor, which may be deleted
        // when the editor closes.
        const QPointer<QToolButton> pressed(button);
        bool opened = false;
        // Runs once the Background Image dialog is modal. It closes the row's editor that the
        // dialog took the focus from, and flushes deferred deletions so that editor is really
        // gone. It then loads the PNG file and presses OK. If no such dialog is found, opened
        // stays false.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TBackgroundImageForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            opened = true;
            // The dialog takes the focus, and the row's editor that lost it
            // closes, as it does under a window manager.
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
            if (pressed)
                QMetaObject::invokeMethod(inspector, "closeEditor", Q_ARG(QWidget*, pressed->parentWidget()),
                                          Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            form->LoadImageFromFile(picture);
            QTest::mouseClick(form->OKButton(), Qt::LeftButton);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(opened);
        // The row and the grid on screen, once the view is back in the
        // event loop.
        const auto expectShown = [&](const QString& ACaption) {
            QApplication::processEvents();
            TPropertyRow* now = RowNamed(Grid(), QStringLiteral("Background Image"));
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(now->Value, ACaption);
            ASSERT_NE(inspector->ItemOf(now), nullptr);
            EXPECT_EQ(inspector->ItemOf(now)->text(1), ACaption);
        };
        // The new caption must show straight away, while the same question is still shown.
        expectShown(QStringLiteral("(PNG Image)"));
        auto* frame = Visible()->findChild<TImageQuestionFrame*>();
        ASSERT_NE(frame, nullptr);
        // Queued for the yes/no question about replacing the current picture.
        Answers.push_back(IDYES);  // the picture is replaced
        frame->LoadDroppedImage(dropped);
        expectShown(QStringLiteral("(JPEG Image)"));
    }
    Boxes.clear();  // the questions before each picture was replaced
    SaveAndClose();
    ReopenAndShowEach();
    // Starts at 1, skipping the new file's multiple-choice question. Each picture question must
    // keep a non-empty image, the last one loaded.
    for (int i = 1; i < Exam()->ChildCount(); ++i) {
        auto* question = dynamic_cast<TImageQuestion*>(QuestionOf(Exam()->Child(i)));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->ImageType, 2);
        EXPECT_FALSE(question->BackgroundImage().Bytes().isEmpty());
    }
}

// A question whose stored data do not decode: a grid change that would
// rewrite them is refused before any selected question changes.
TEST_F(QuestionPagesHandOverTest, AChangeADamagedQuestionCannotTakeChangesNoQuestion) {
    TTreeNode* sound = AddQuestion(qtCreateATree);
    TTreeNode* damaged = AddQuestion(qtCreateATree);
    Select({sound}, sound);
    // Adds an answer choice, so the sound question has answer data whose bytes can be compared
    // later.
    dynamic_cast<TCreateATreeFrame*>(Visible())->QuestionFrame()->AddSource();
    // Damaged while another question is shown, as a file may bring it.
    auto* bad = dynamic_cast<TTreeQuestion*>(QuestionOf(damaged));
    // Replaces the damaged question's stored data with these five bytes, written directly.
    const QByteArray badBytes("\x05\x00\x00\x00\x01", 5);
    bad->QuestionData().Clear();
    bad->QuestionData().WriteBuffer(badBytes.constData(), badBytes.size());
    Select({sound, damaged}, sound);
    // Snapshot of the sound question's answer bytes. It proves that the refused change leaves them
    // untouched.
    const QByteArray soundAnswer = dynamic_cast<TTreeQuestion*>(QuestionOf(sound))->CorrectAnswerData().Bytes();

    Boxes.clear();
    TPropertyRow* row = SharedRow(pDragTypeCreateATree);
    ASSERT_NE(row, nullptr);
    // The refused change returns false, shows one message, keeps the row's choice at index 0, and
    // leaves both questions' drag type and the sound question's answer as they were.
    EXPECT_FALSE(Grid().EnterText(row, QStringLiteral("Multiple Instance")));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Invalid file format or corrupted file.")});
    EXPECT_EQ(row->ChoiceIndex, 0);
    for (TTreeNode* node : {sound, damaged})
        EXPECT_EQ(dynamic_cast<TTreeQuestion*>(QuestionOf(node))->DragDropType(), dtSingleInstance);
    EXPECT_EQ(dynamic_cast<TTreeQuestion*>(QuestionOf(sound))->CorrectAnswerData().Bytes(), soundAnswer);

    // Shown alone, its own page refuses the change the same way, and the
    // question keeps its bytes through a save.
    Select({damaged}, damaged);
    auto* page = dynamic_cast<TCreateATreeFrame*>(Visible());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->DragTypeItem(), nullptr);
    Boxes.clear();
    EXPECT_FALSE(Grid().EnterText(page->DragTypeItem(), QStringLiteral("Multiple Instance")));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Invalid file format or corrupted file.")});
    EXPECT_EQ(bad->DragDropType(), dtSingleInstance);
    // The sound question is shown again before saving, so the damaged one is saved without its
    // page open.
    Select({sound}, sound);
    SaveAndClose();
    Window->OpenRecentFile(Path);
    ASSERT_TRUE(Window->ExamFile().IsOpened());
    // Child 2 is the damaged question: the new file's first question is child 0, and the sound one
    // is child 1.
    auto* reread = dynamic_cast<TTreeQuestion*>(QuestionOf(Exam()->Child(2)));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->QuestionData().Bytes(), badBytes);
}

// A window just started edits no text: its font boxes are off and empty.
TEST_F(QuestionPagesHandOverTest, TheFontBoxesStartOffAndEmpty) {
    // A separate main form with no file open, given the print features and shown at a fixed size,
    // apart from the fixture's window.
    TZELDesignerMainForm fresh(nullptr);
    InstallDesignerPrintFeatures(fresh);
    fresh.resize(1100, 760);
    fresh.show();
    QApplication::processEvents();
    for (const char* name : {"tbFormattingFontStyle", "tbFormattingFontSize"}) {
        auto* box = fresh.findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_FALSE(box->isEnabled()) << name;
        EXPECT_TRUE(box->currentText().isEmpty()) << name;
    }
}

// Check Number of Selected is for several answers: shown off in the grid
// for one answer, and on again once the answer type allows several.
TEST_F(QuestionPagesHandOverTest, TheGridShowsCheckNumberOfSelectedOffForOneAnswer) {
    // The question a new file starts with, which the next lines expect to be a single-choice one.
    TTreeNode* node = Exam()->Child(0);
    Select({node}, node);
    auto* page = dynamic_cast<TMultipleChoiceFrame*>(Visible());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(QuestionOf(node)->QuestionKindType(), qtSingleChoice);
    TPropertyInspector* inspector = Window->PropertyInspector();
    QApplication::processEvents();
    const auto shown = [&] { return inspector->ItemOf(page->LimitRightChoiceCountRow()); };
    ASSERT_NE(shown(), nullptr);
    // For a single answer, the row is not editable and is drawn in the palette's disabled text
    // colour.
    EXPECT_FALSE(shown()->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(shown()->foreground(0).color(), inspector->palette().color(QPalette::Disabled, QPalette::Text));
    // Asked to edit, the row opens nothing.
    inspector->setCurrentItem(shown(), 1);
    inspector->editItem(shown(), 1);
    QApplication::processEvents();
    // No combo box appears in the viewport, so asking to edit the row opened no editor.
    EXPECT_EQ(inspector->viewport()->findChild<QComboBox*>(), nullptr);

    // With Multiple Select, the row becomes editable again and accepts True, which then reaches
    // the question.
    ASSERT_TRUE(Grid().EnterText(page->AnswerTypeRow(), QStringLiteral("Multiple Select")));
    QApplication::processEvents();
    ASSERT_NE(shown(), nullptr);
    EXPECT_TRUE(shown()->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(Grid().EnterText(page->LimitRightChoiceCountRow(), QStringLiteral("True")));
    EXPECT_TRUE(dynamic_cast<TMultipleChoiceQuestion*>(QuestionOf(node))->LimitRightChoiceCount);
}

// Links pasted into a choice become plain text; the question text keeps them.
TEST_F(QuestionPagesHandOverTest, PasteDropsLinksInChoicesOnly) {
    TTreeNode* node = Exam()->Child(0);
    Select({node}, node);
    auto* page = dynamic_cast<TMultipleChoiceFrame*>(Visible());
    ASSERT_NE(page, nullptr);
    // Puts HTML holding a link, plus its plain text, on the clipboard, which takes ownership of
    // the data. It clicks into the cell so an edit is in progress, refreshes command states so
    // Paste can become enabled, and then pastes.
    const auto pasteInto = [&](TZELdit* ACell) {
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<p>See <a href=\"https://example.com/\">the guide</a></p>"));
        data->setText(QStringLiteral("See the guide"));
        QApplication::clipboard()->setMimeData(data);
        QTest::mouseClick(ACell->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
        ASSERT_TRUE(Window->RVFControlManager().EditInProgress());
        Window->UpdateCommandStates();  // as the idle timer does
        ASSERT_TRUE(Window->Action(QStringLiteral("acEditPaste"))->isEnabled());
        Window->Action(QStringLiteral("acEditPaste"))->trigger();
        QApplication::processEvents();
    };
    // Counts the text items whose style is marked as a jump, that is, the link items.
    const auto links = [](TZELdit* ACell) {
        int count = 0;
        const TRichDocument document = ACell->GetDocument();
        document.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
            const TRichItem& item = ADoc.Items[AItemNo];
            if (item.IsText() && ACell->Style()->TextStyleOrDefault(item.StyleNo).Jump)
                ++count;
            return true;
        });
        return count;
    };
    // A choice cell must keep the words but hold no link, while the question text must keep
    // exactly one.
    TZELdit* choice = page->Wrapper()->ChoiceCell(0);
    pasteInto(choice);
    EXPECT_TRUE(choice->GetDocument().PlainText().contains(QStringLiteral("the guide")));
    EXPECT_EQ(links(choice), 0);
    TZELdit* text = page->Wrapper()->QuestionTextTable()->Cell(1);
    pasteInto(text);
    EXPECT_TRUE(text->GetDocument().PlainText().contains(QStringLiteral("the guide")));
    EXPECT_EQ(links(text), 1);
    // Emptied so that the HTML does not stay on the clipboard after the test.
    QApplication::clipboard()->clear();
}

// The player's view of a stored question, as the player makes it.
std::unique_ptr<TViewFrame> PlayerView(quint8 AType) {
    // Both choice types share one view. Every type not listed, build-list included, gets the
    // create-a-tree view.
    switch (AType) {
    case qtSingleChoice:
    case qtMultipleChoice: return std::make_unique<TMultipleChoiceViewFrame>();
    case qtFillInTheBlank: return std::make_unique<TFillInTheBlankViewFrame>();
    case qtSelectAndPlace: return std::make_unique<TSelectAndPlaceViewFrame>();
    case qtPointAndShoot: return std::make_unique<TPointAndShootViewFrame>();
    case qtHotArea: return std::make_unique<THotAreaViewFrame>();
    case qtDropAndConnect: return std::make_unique<TDropAndConnectViewFrame>();
    default: return std::make_unique<TCreateATreeViewFrame>();
    }
}

TEST_F(QuestionPagesHandOverTest, TheExhibitsRowOfEveryKindOpensTheDialogAndThePlayerShowsTheExhibit) {
    const QString picture = Dir.filePath(QStringLiteral("diagram.png"));
    {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(picture, "PNG"));
    }
    // All nine types, in the order in which the player's question table is read back.
    const std::vector<quint8> types = {qtSingleChoice,   qtMultipleChoice,       qtSelectAndPlace,
                                       qtPointAndShoot,  qtCreateATree,          qtBuildListAndReorder,
                                       qtDropAndConnect, qtFillInTheBlank,       qtHotArea};
    int opened = 0;
    // Runs in place of the exhibit dialog: it counts the call, adds the picture and reports
    // Accepted. TearDown removes it.
    SetExhibitDialogRunner([&](TExhibitEditorForm& AForm) {
        ++opened;
        AForm.AddExhibitFile(picture);
        return int(QDialog::Accepted);
    });
    for (quint8 type : types) {
        SCOPED_TRACE(int(type));
        TTreeNode* node = AddQuestion(type);
        TDesignFrame* page = Visible();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->BaseRows(), nullptr);
        TPropertyRow* row = page->BaseRows()->ExhibitsRow();
        ASSERT_NE(row, nullptr);
        // The row's "..." button in the grid the main window shows.
        QToolButton* button = EditButtonOf(row);
        ASSERT_NE(button, nullptr);
        const int before = opened;
        QTest::mouseClick(button, Qt::LeftButton);
        // Each click opens the dialog exactly once, leaves the question with one exhibit, and
        // makes the row read "(collection)".
        EXPECT_EQ(opened, before + 1);
        EXPECT_EQ(QuestionOf(node)->ExhibitCount, 1);
        EXPECT_EQ(row->Value, QStringLiteral("(collection)"));
    }
    SaveAndClose();

    test::TInOrderSession session;
    ASSERT_TRUE(session.Start(Path));
    TExamSessionCore& core = session.Core;
    TQuestionTableItemCollection& table = core.QuestionTable();
    // One more entry than types, for the new file's first question. The loop starts at 1 and
    // compares entry i with types[i - 1].
    ASSERT_EQ(table.Count(), int(types.size()) + 1);
    for (int i = 1; i < table.Count(); ++i) {
        // Each question is read from its stream position, the same way the player loads it, and
        // given to that type's player view, which must show one exhibit with a non-null image.
        std::unique_ptr<TQuestion> question = core.Reader()->GetQuestion(table.GetQuestionTableItem(i)->StreamPos);
        ASSERT_NE(question, nullptr);
        SCOPED_TRACE(int(question->QuestionKindType()));
        EXPECT_EQ(question->QuestionKindType(), types[size_t(i - 1)]);
        std::unique_ptr<TViewFrame> view = PlayerView(question->QuestionKindType());
        view->LoadObject(question.get(), QString(), nullptr, false, false);
        ASSERT_EQ(view->ExhibitCount(), 1);
        EXPECT_FALSE(view->Exhibits().at(0).Image().isNull());
    }
}

}  // namespace
}  // namespace zel
