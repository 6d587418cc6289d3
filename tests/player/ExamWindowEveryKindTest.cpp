#include "PlayerTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "model/ZELStream.h"
#include "model/QuestionKinds.h"
#include "model/ZELReader.h"
#include "services/TreeViewEx.h"
#include "session/SessionScoring.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectEngine.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/PointAndShootViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"
#include "services/FlatPanels.h"
#include "views/controls/RectButtons.h"

using namespace zel;
using namespace zel::test;

// A session answered through the views from start to record: the history
// record's score follows the scoring rule, and the stored session record
// gives every answer back when the finished session is viewed again.
TEST_F(ExamWindowTest, AnsweredThroughTheViewsEndedAndViewedAgain) {
    TWindowExamPlan plan;
    plan.Sections = {QStringLiteral("Routing")};
    plan.Questions = {{0, 5, 1}, {1, 4, 1}, {8, 3, -1}, {0, 2, 1}, {8, 6, -1}, {1, 1, -1}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    auto type = [this](const QString& AText) {
        auto* frame = dynamic_cast<TFillInTheBlankViewFrame*>(FForm->VisibleFrame());
        ASSERT_NE(frame, nullptr);
        frame->UserResponseEdit()->setFocus();
        QTest::keyClicks(frame->UserResponseEdit(), AText);
    };
    ChooseAnswer(0);                       // right: 5
    FForm->NextItem();
    ChooseAnswer(0);                       // right: 4
    FForm->NextItem();
    type(QStringLiteral("Paris"));         // right: 3
    FForm->NextItem();
    ChooseAnswer(3);                       // wrong
    FForm->NextItem();
    type(QStringLiteral("Rome"));          // wrong
    FForm->NextItem();                     // the last one left unanswered
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);

    TZELHistoryItem* record = FForm->Core().HistoryItem;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->CandidateScore, ExtendedRatioRound(5 + 4 + 3, 21, 1000));
    EXPECT_EQ(record->CandidateScore, 571);
    EXPECT_EQ(record->IncompleteCount, 1);
    EXPECT_EQ(record->IncorrectCount, 3);
    ASSERT_EQ(record->SectionHistoryItemCount(), 2);
    EXPECT_EQ(record->GetSectionHistoryItem(0)->PercentCorrect, ExtendedRatioRound(9, 11, 100));
    EXPECT_EQ(record->GetSectionHistoryItem(1)->QuestionCount, 3);

    // The stored record shows the same answers in a fresh window.
    const TQuestionTableItemCollection& table = FForm->Core().QuestionTable();
    std::unique_ptr<TMemoryStream> stored = record->FullExamInfo();
    ASSERT_NE(stored, nullptr);
    const QString fileName = ReadRecordFileName(*stored);
    TExamForm viewer;
    viewer.ManagerOptionsLink = FOptions.get();
    ASSERT_TRUE(viewer.ViewAnswers(record, fileName, *stored));
    const TQuestionTableItemCollection& viewed = viewer.Core().QuestionTable();
    ASSERT_EQ(viewed.Count(), table.Count());
    for (int i = 0; i < table.Count(); ++i) {
        const TQuestionTableItem& before = *table.GetQuestionTableUsingOrder(i);
        const TQuestionTableItem& after = *viewed.GetQuestionTableUsingOrder(i);
        EXPECT_EQ(after.ReviewString, before.ReviewString) << i;
        EXPECT_EQ(after.UserScore, before.UserScore) << i;
        EXPECT_EQ(after.Incomplete, before.Incomplete) << i;
        ASSERT_EQ(bool(after.State), bool(before.State)) << i;
        if (before.State) {
            EXPECT_EQ(after.State->Bytes(), before.State->Bytes()) << i;
        }
    }
    EXPECT_EQ(viewer.ViewState(), vsQuestion);
    viewer.ViewAnswersOfFinished();
    viewer.NextItem();
    viewer.NextItem();
    auto* blank = dynamic_cast<TFillInTheBlankViewFrame*>(viewer.VisibleFrame());
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->UserResponseEdit()->text(), QStringLiteral("Paris"));
    EXPECT_TRUE(blank->AnswerIsVisible());
}

namespace {

// Screen point of a picture pixel's centre in a picture view.
QPoint PixelOf(TPictureViewFrame& AFrame, int AX, int AY) {
    return AFrame.PictureView()->BitmapToControl(QPointF(AX + 0.25, AY + 0.25)).toPoint();
}

void ClickPixel(TPictureViewFrame& AFrame, int AX, int AY) {
    QTest::mouseClick(AFrame.PictureView(), Qt::LeftButton, {}, PixelOf(AFrame, AX, AY));
}

void DragPixel(TPictureViewFrame& AFrame, QPoint AFrom, QPoint ATo) {
    QWidget* view = AFrame.PictureView();
    QTest::mousePress(view, Qt::LeftButton, {}, PixelOf(AFrame, AFrom.x(), AFrom.y()));
    QTest::mouseMove(view, PixelOf(AFrame, (AFrom.x() + ATo.x()) / 2, (AFrom.y() + ATo.y()) / 2));
    QTest::mouseMove(view, PixelOf(AFrame, ATo.x(), ATo.y()));
    QTest::mouseRelease(view, Qt::LeftButton, {}, PixelOf(AFrame, ATo.x(), ATo.y()));
}

TTreeNode* NodeNamed(TCustomTreeViewEx& ATree, const QString& ACaption) {
    for (TTreeNode* node = ATree.Nodes().GetFirst(); node; node = ATree.Nodes().GetNext(node))
        if (TCustomTreeViewEx::GetNodeRecord(node)->Caption == ACaption)
            return node;
    return nullptr;
}

// Places a choice under a node with the tree frame's Move button.
void MoveChoice(TCreateATreeAnswerFrame& ATree, const QString& AChoice, const QString& ANode) {
    TTreeNode* choice = NodeNamed(*ATree.SourceTree(), AChoice);
    TTreeNode* node = NodeNamed(*ATree.TargetTree(), ANode);
    ASSERT_NE(choice, nullptr) << AChoice.toStdString();
    ASSERT_NE(node, nullptr) << ANode.toStdString();
    ATree.SourceTree()->SetFocusedNode(choice);
    ATree.TargetTree()->SetFocusedNode(node);
    // Off while the answer is only looked at; the click then does nothing.
    EXPECT_EQ(ATree.MoveButton()->isEnabled(), !ATree.ReadOnly());
    QTest::mouseClick(ATree.MoveButton(), Qt::LeftButton);
}

template <class TFrame>
TFrame* FrameInFront(TExamForm& AForm) {
    auto* frame = dynamic_cast<TFrame*>(AForm.VisibleFrame());
    EXPECT_NE(frame, nullptr) << typeid(TFrame).name() << " at place " << AForm.CurrentPlace();
    return frame;
}

// Answers the question in front the way a candidate does in its view (the
// points each kind earns are listed with the plan below).
void AnswerInItsView(TExamForm& AForm, quint8 AType) {
    switch (AType) {
    case qtSingleChoice:
    case qtMultipleChoice: {
        auto* frame = FrameInFront<TMultipleChoiceViewFrame>(AForm);
        ASSERT_NE(frame, nullptr);
        QAbstractButton* choice = frame->ChoiceControl(0);
        ASSERT_NE(choice, nullptr);
        QTest::mouseClick(choice, Qt::LeftButton, {}, choice->rect().center());
        break;
    }
    case qtSelectAndPlace: {
        // One of the two filled places right: half the points.
        auto* frame = FrameInFront<TSelectAndPlaceViewFrame>(AForm);
        ASSERT_NE(frame, nullptr);
        DragPixel(*frame, {10, 10}, {10, 60});
        break;
    }
    case qtPointAndShoot: {
        auto* frame = FrameInFront<TPointAndShootViewFrame>(AForm);
        ASSERT_NE(frame, nullptr);
        ClickPixel(*frame, 20, 20);
        break;
    }
    case qtCreateATree: {
        auto* frame = FrameInFront<TCreateATreeViewFrame>(AForm);
        ASSERT_NE(frame, nullptr);
        MoveChoice(*frame->TreeFrame(), QStringLiteral("Cat"), QStringLiteral("Animals"));
        MoveChoice(*frame->TreeFrame(), QStringLiteral("Rose"), QStringLiteral("Plants"));
        MoveChoice(*frame->TreeFrame(), QStringLiteral("Dog"), QStringLiteral("Animals"));
        break;
    }
    case qtBuildListAndReorder: {
        auto* frame = FrameInFront<TCreateATreeViewFrame>(AForm);
        ASSERT_NE(frame, nullptr);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(frame->TreeFrame()->MoveButton(), Qt::LeftButton);
        break;
    }
    case qtDropAndConnect: {
        // B calls A: the wrong way round.
        auto* frame = FrameInFront<TDropAndConnectViewFrame>(AForm);
        ASSERT_NE(frame, nullptr);
        TDropAndConnectEngine* engine = frame->Engine();
        QTest::mouseClick(engine->GetBox(1), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(engine->GetBox(0), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
        engine->ConnectorSelected(0);
        break;
    }
    case qtFillInTheBlank: {
        auto* frame = FrameInFront<TFillInTheBlankViewFrame>(AForm);
        ASSERT_NE(frame, nullptr);
        frame->UserResponseEdit()->setFocus();
        QTest::keyClicks(frame->UserResponseEdit(), QStringLiteral("Rome"));
        break;
    }
    case qtHotArea: {
        // Two of the three right areas: two thirds.
        auto* frame = FrameInFront<THotAreaViewFrame>(AForm);
        ASSERT_NE(frame, nullptr);
        ClickPixel(*frame, 10, 10);
        ClickPixel(*frame, 40, 10);
        break;
    }
    }
}

}  // namespace

// One question of every kind, each answered with the mouse or the keyboard
// in its own view: the record's score is the points earned over the points
// offered, and the session record gives back every answer state, each of
// which the model scores as the view did.
TEST_F(ExamWindowTest, EveryKindAnsweredInItsViewScoresByTheRuleAndKeepsItsState) {
    TWindowExamPlan plan;
    // Type, points; the points each answer below earns are in Earned.
    plan.Questions = {{qtSingleChoice, 5},  {qtMultipleChoice, 4}, {qtSelectAndPlace, 2},
                      {qtPointAndShoot, 5}, {qtCreateATree, 6},    {qtBuildListAndReorder, 3},
                      {qtDropAndConnect, 4}, {qtFillInTheBlank, 3}, {qtHotArea, 6}};
    const std::vector<int> earned = {5, 4, 1, 5, 6, 3, 0, 0, 4};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    ASSERT_EQ(FForm->PlaceCount(), 9);

    for (int place = 0; place < FForm->PlaceCount(); ++place) {
        ASSERT_EQ(FForm->CurrentPlace(), place);
        AnswerInItsView(*FForm, plan.Questions[static_cast<size_t>(place)].Type);
        EXPECT_EQ(FForm->VisibleFrame()->UserScore(), earned[static_cast<size_t>(place)]) << "place " << place;
        EXPECT_FALSE(FForm->VisibleFrame()->ReviewString().isEmpty()) << "place " << place;
        if (place + 1 < FForm->PlaceCount())
            FForm->NextItem();
    }
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);

    TZELHistoryItem* record = FForm->Core().HistoryItem;
    ASSERT_NE(record, nullptr);
    int offered = 0;
    int got = 0;
    for (size_t i = 0; i < earned.size(); ++i) {
        offered += plan.Questions[i].Points;
        got += earned[i];
    }
    EXPECT_EQ(record->CandidateScore, ExtendedRatioRound(got, offered, 1000));
    EXPECT_EQ(record->CandidateScore, 737);  // 28 of 38
    EXPECT_EQ(record->IncompleteCount, 0);
    EXPECT_EQ(record->IncorrectCount, 4);

    // The session record: every item's state, scored by the model alone.
    std::unique_ptr<TMemoryStream> stored = record->FullExamInfo();
    ASSERT_NE(stored, nullptr);
    const QString fileName = ReadRecordFileName(*stored);
    TExamForm viewer;
    viewer.ManagerOptionsLink = FOptions.get();
    ASSERT_TRUE(viewer.ViewAnswers(record, fileName, *stored));
    const TQuestionTableItemCollection& table = FForm->Core().QuestionTable();
    const TQuestionTableItemCollection& viewed = viewer.Core().QuestionTable();
    ASSERT_EQ(viewed.Count(), table.Count());
    for (int i = 0; i < viewed.Count(); ++i) {
        const TQuestionTableItem& before = *table.GetQuestionTableUsingOrder(i);
        const TQuestionTableItem& after = *viewed.GetQuestionTableUsingOrder(i);
        ASSERT_TRUE(after.State) << i;
        EXPECT_EQ(after.State->Bytes(), before.State->Bytes()) << i;
        EXPECT_EQ(after.UserScore, earned[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(after.ReviewString, before.ReviewString) << i;
        EXPECT_FALSE(after.Incomplete) << i;
        std::unique_ptr<TQuestion> question = viewer.Core().Reader()->GetQuestion(after.StreamPos);
        EXPECT_EQ(ScoreStoredAnswer(*question, after.State->Bytes()), earned[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(ReviewStoredAnswer(*question, after.State->Bytes()), after.ReviewString) << i;
    }
}

// A stored session looked at again is read-only for every kind: with the
// correct answer hidden, the same clicks, drags and keys that answer a
// question change nothing in its view.
TEST_F(ExamWindowTest, StoredAnswersOfEveryKindTakeNoInput) {
    TWindowExamPlan plan;
    plan.Questions = {{qtSingleChoice, 5},  {qtMultipleChoice, 4}, {qtSelectAndPlace, 2},
                      {qtPointAndShoot, 5}, {qtCreateATree, 6},    {qtBuildListAndReorder, 3},
                      {qtDropAndConnect, 4}, {qtFillInTheBlank, 3}, {qtHotArea, 6}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    ViewBoxes().Answers = {IDYES};
    FForm->End();  // nothing answered
    ASSERT_TRUE(ViewStoredAnswers());

    auto state = [](TViewFrame& AFrame) {
        TMemoryStream bytes;
        AFrame.SaveState(&bytes);
        return bytes.Bytes();
    };
    for (int place = 0; place < FForm->PlaceCount(); ++place) {
        SCOPED_TRACE(place);
        ASSERT_EQ(FForm->CurrentPlace(), place);
        TViewFrame* frame = FForm->VisibleFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->ReadOnly());
        frame->SetAnswerIsVisible(false);
        QCoreApplication::processEvents();
        const QByteArray before = state(*frame);
        const quint8 type = plan.Questions[static_cast<size_t>(place)].Type;
        AnswerInItsView(*FForm, type);
        QCoreApplication::processEvents();
        // The tree's state also keeps which nodes have the focus, which the
        // test sets without the mouse; its answer shows in the review text.
        if (type != qtCreateATree) {
            EXPECT_EQ(state(*frame), before);
        }
        EXPECT_TRUE(frame->ReviewString().isEmpty()) << frame->ReviewString().toStdString();
        EXPECT_EQ(frame->UserScore(), 0);
        if (place + 1 < FForm->PlaceCount())
            FForm->NextItem();
    }

    // A new session answers again.
    FForm->ClearState();
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    AnswerInItsView(*FForm, qtSingleChoice);
    EXPECT_FALSE(FForm->VisibleFrame()->ReadOnly());
    EXPECT_EQ(FForm->VisibleFrame()->UserScore(), 5);
}

// Answers looked at again take no command either: with the correct answer
// hidden, every kind's commands, buttons, mnemonics and shortcuts are off,
// and the keys that answer in an open session (Alt+M, Alt+R, Delete, the
// choice letters, typing) change nothing. A new session answers again.
TEST_F(ExamWindowTest, StoredAnswersOfEveryKindTakeNoCommandOrShortcut) {
    TWindowExamPlan plan;
    plan.Questions = {{qtSingleChoice, 5},  {qtMultipleChoice, 4}, {qtSelectAndPlace, 2},
                      {qtPointAndShoot, 5}, {qtCreateATree, 6},    {qtBuildListAndReorder, 3},
                      {qtDropAndConnect, 4}, {qtFillInTheBlank, 3}, {qtHotArea, 6}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    for (int place = 0; place < FForm->PlaceCount(); ++place) {
        AnswerInItsView(*FForm, plan.Questions[static_cast<size_t>(place)].Type);
        if (place + 1 < FForm->PlaceCount())
            FForm->NextItem();
    }
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_TRUE(ViewStoredAnswers());
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    auto* showAnswer = FForm->findChild<TRectButton*>(QStringLiteral("ShowAnswerCheckButton"));
    ASSERT_NE(showAnswer, nullptr);

    for (int place = 0; place < FForm->PlaceCount(); ++place) {
        SCOPED_TRACE(place);
        ASSERT_EQ(FForm->CurrentPlace(), place);
        TViewFrame* frame = FForm->VisibleFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->AnswerIsVisible());
        showAnswer->DoButtonClick();
        ASSERT_FALSE(frame->AnswerIsVisible());
        QCoreApplication::processEvents();

        // Where each kind's keys would land in an open session, and which.
        QWidget* target = frame;
        QList<QKeySequence> keys = {QKeySequence(Qt::Key_Delete)};
        if (auto* choice = dynamic_cast<TMultipleChoiceViewFrame*>(frame)) {
            for (int i = 0; i < choice->ChoiceCount(); ++i)
                EXPECT_FALSE(choice->ChoiceControl(i)->isEnabled()) << "choice " << i;
            target = choice->GetQuestionRichView();
            keys = {QKeySequence(Qt::ALT | Qt::Key_A), QKeySequence(Qt::ALT | Qt::Key_B),
                    QKeySequence(Qt::ALT | Qt::Key_C)};
        } else if (auto* tree = dynamic_cast<TCreateATreeViewFrame*>(frame)) {
            TCreateATreeAnswerFrame* answer = tree->TreeFrame();
            for (QAction* action : {answer->acMove(), answer->acRemove(), answer->acMoveUp(), answer->acMoveDown(),
                                    answer->acCollapseExpand()})
                EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
            for (QWidget* button : {static_cast<QWidget*>(answer->MoveButton()), static_cast<QWidget*>(answer->RemoveButton()),
                                    static_cast<QWidget*>(answer->UpButton()), static_cast<QWidget*>(answer->DownButton())})
                EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
            // A placed choice has the focus: Delete and Alt+R would take it
            // out, Alt+M would place the focused source item.
            TTreeViewEx* targetTree = answer->TargetTree();
            for (TTreeNode* node = targetTree->Nodes().GetFirst(); node; node = targetTree->Nodes().GetNext(node))
                if (!TCustomTreeViewEx::GetNodeRecord(node)->IsStructureNode)
                    targetTree->SetFocusedNode(node);
            target = tree->QuestionType() == qtCreateATree ? static_cast<QWidget*>(targetTree) : answer->SourceTree();
            keys = {QKeySequence(Qt::ALT | Qt::Key_M), QKeySequence(Qt::ALT | Qt::Key_R), QKeySequence(Qt::Key_Delete),
                    QKeySequence(Qt::ALT | Qt::Key_C)};
        } else if (auto* connect = dynamic_cast<TDropAndConnectViewFrame*>(frame)) {
            EXPECT_FALSE(connect->acRelationshipDelete()->isEnabled());
            EXPECT_FALSE(connect->mnuRelationshipReverse()->isEnabled());
            ASSERT_EQ(connect->Engine()->RelationshipCount(), 1);
            connect->Engine()->SetSelectedRelationship(connect->Engine()->GetRelationship(0));
            target = frame->findChild<QWidget*>(QStringLiteral("DragArea"));
        } else if (auto* blank = dynamic_cast<TFillInTheBlankViewFrame*>(frame)) {
            EXPECT_TRUE(blank->UserResponseEdit()->isReadOnly());
            target = blank->UserResponseEdit();
            keys = {QKeySequence(Qt::Key_X), QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Z)};
        }
        ASSERT_NE(target, nullptr);
        target->setFocus();
        QCoreApplication::processEvents();
        const QString before = frame->ReviewString();
        EXPECT_FALSE(before.isEmpty());
        for (const QKeySequence& key : keys) {
            QTest::keySequence(target, key);
            QCoreApplication::processEvents();
            EXPECT_EQ(frame->ReviewString(), before) << key.toString().toStdString();
        }
        if (auto* connect = dynamic_cast<TDropAndConnectViewFrame*>(frame)) {
            EXPECT_EQ(connect->Engine()->RelationshipCount(), 1);
        }
        if (place + 1 < FForm->PlaceCount())
            FForm->NextItem();
    }

    // A new session: the commands are on again.
    FForm->ClearState();
    TWindowExamPlan tree;
    tree.Questions = {{qtCreateATree, 6}};
    ASSERT_TRUE(Start(WindowExamFile(tree)));
    auto* frame = FrameInFront<TCreateATreeViewFrame>(*FForm);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->ReadOnly());
    MoveChoice(*frame->TreeFrame(), QStringLiteral("Cat"), QStringLiteral("Animals"));
    EXPECT_TRUE(frame->TreeFrame()->acRemove()->isEnabled());
    EXPECT_TRUE(frame->TreeFrame()->RemoveButton()->isEnabled());
    EXPECT_FALSE(frame->ReviewString().isEmpty());
}

// A blank's box takes the keyboard focus as its question comes to the
// front by the Next button: keys typed at once are its answer. A question
// whose answer shows keeps its box (off) out of the focus.
TEST_F(ExamWindowTest, TheBlanksBoxTakesTheKeysTypedAfterNext) {
    TWindowExamPlan plan;
    plan.Questions = {{qtSingleChoice, 5}, {qtFillInTheBlank, 3}, {qtSingleChoice, 5}, {qtFillInTheBlank, 3}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    auto* next = FForm->findChild<TRectButton*>(QStringLiteral("NextButton"));
    ASSERT_NE(next, nullptr);
    const QStringList typed = {QStringLiteral("Paris"), QStringLiteral("Rome")};
    for (int blank = 0; blank < 2; ++blank) {
        SCOPED_TRACE(blank);
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
        QCoreApplication::processEvents();
        auto* frame = FrameInFront<TFillInTheBlankViewFrame>(*FForm);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), frame->UserResponseEdit());
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : FForm.get();
        QTest::keyClicks(focus, typed[blank]);
        EXPECT_EQ(frame->ReviewString(), typed[blank]);
        if (blank == 0) {
            QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(FForm->CurrentPlace(), 3);
}

// Answer layouts the files may hold beside the usual ones: a correct letter
// past the choices ("AE" on four choices: E names no choice and never
// matches) and a single-instance tree answer with fewer entries than
// choices (the ones past it are distractors). Both load and score.
TEST_F(ExamWindowTest, CorrectAnswersPastTheChoicesOrShortOfThemLoadAndScore) {
    TWindowExamPlan plan;
    plan.Questions = {{qtMultipleChoice, 4, -1, QByteArray("AE")},
                      {qtCreateATree, 6, -1, Int32s({2, 1, 2})},
                      {qtMultipleChoice, 3, -1, QByteArray("AE")}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    ASSERT_EQ(FForm->PlaceCount(), 3);

    ChooseAnswer(0);
    EXPECT_EQ(FForm->VisibleFrame()->UserScore(), 4) << "A alone is the whole answer";
    FForm->NextItem();
    auto* tree = FrameInFront<TCreateATreeViewFrame>(*FForm);
    ASSERT_NE(tree, nullptr);
    MoveChoice(*tree->TreeFrame(), QStringLiteral("Cat"), QStringLiteral("Animals"));
    MoveChoice(*tree->TreeFrame(), QStringLiteral("Rose"), QStringLiteral("Plants"));
    EXPECT_EQ(tree->UserScore(), 6);
    MoveChoice(*tree->TreeFrame(), QStringLiteral("Dog"), QStringLiteral("Animals"));
    EXPECT_EQ(tree->UserScore(), 4) << "Dog is a distractor now: 2 of 3";
    FForm->NextItem();
    ChooseAnswer(0);
    ChooseAnswer(3);
    EXPECT_EQ(FForm->VisibleFrame()->UserScore(), 0) << "D is no right choice";

    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    TZELHistoryItem* record = FForm->Core().HistoryItem;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->CandidateScore, ExtendedRatioRound(4 + 4, 13, 1000));
    // The model scores the stored states as the views did.
    const TQuestionTableItemCollection& table = FForm->Core().QuestionTable();
    const std::vector<int> earned = {4, 4, 0};
    for (int i = 0; i < table.Count(); ++i) {
        const TQuestionTableItem& item = *table.GetQuestionTableUsingOrder(i);
        ASSERT_TRUE(item.State) << i;
        std::unique_ptr<TQuestion> question = FForm->Core().Reader()->GetQuestion(item.StreamPos);
        EXPECT_EQ(ScoreStoredAnswer(*question, item.State->Bytes()), earned[static_cast<size_t>(i)]) << i;
    }
}
