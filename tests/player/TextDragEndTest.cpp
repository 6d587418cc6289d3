// A word dragged out of the exam window's text views (the description, a
// question's text, the answer shown below a question, a question in
// review, a question of the stored answers) with first moves out of the
// view on every side or a press held still first, paths that rest over the
// view, drops on it, elsewhere in the window and outside it and drags given
// up with Escape: each press starts one drag, the drag's return ends the
// press and leaves the selection as it was, nothing runs on after the
// release, the candidate's next clicks on the response field type
// nothing, and the box that ends the time takes its OK click.

#include "PlayerTestSupport.h"

#include "model/ZELQuestion.h"
#include "platform/SQLite.h"
#include "platform/widgets/richtext/RichView.h"
#include "player/ExamFormUnit.h"
#include "services/base/MessageBoxes.h"
#include "support/LoadProofTime.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/ViewFrameUnit.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SuperRichView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace zel::test {
namespace text_drag_end_test {

enum class TSource { Description, QuestionText, AnswerView, Review, StoredAnswers };

struct TSourceCase {
    const char* Name;
    TSource Source;
};

void PrintTo(const TSourceCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PlayerTextDragEnd : public ExamWindowTest {
protected:
    void SetUp() override {
        ExamWindowTest::SetUp();
        if (!OnDragPlatform())
            return;
        FOptions->EnableShowAnswerButton = true;
        FOptions->EnablePreviousAndReviewButtons = true;
    }

    // A fill-in-the-blank question and a create-a-tree one after the
    // description.
    void StartExam(const TZELExamLaunchOptions& ALaunch = {}) {
        TWindowExamPlan plan;
        plan.ShowDescription = true;
        plan.Questions = {{qtFillInTheBlank, 5}, {qtCreateATree, 5}};
        ASSERT_NO_FATAL_FAILURE(StartShown(WindowExamFile(plan), ALaunch));
    }
    // The exam window of AFile, shown and in front.
    void StartShown(const QByteArray& AFile, const TZELExamLaunchOptions& ALaunch = {}) {
        ASSERT_TRUE(Start(AFile, ALaunch));
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        QTest::qWait(30);
        Level = QThread::currentThread()->loopLevel();
    }
    void ClickButton(const char* AName) {
        auto* button = FForm->findChild<TRectButton*>(QLatin1String(AName));
        ASSERT_NE(button, nullptr) << AName;
        ASSERT_TRUE(button->isVisible()) << AName;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QTest::qWait(30);
    }
    static QString WordIn(QTextEdit* AView, QPoint& AAt) { return FirstLongWord(AView, AAt); }
    QLineEdit* ResponseField() const {
        auto* frame = dynamic_cast<TFillInTheBlankViewFrame*>(FForm->VisibleFrame());
        return frame ? frame->UserResponseEdit() : nullptr;
    }
    // The view the case drags from, shown.
    QTextEdit* ShowSource(TSource ASource) {
        switch (ASource) {
        case TSource::Description:
            EXPECT_EQ(FForm->ViewState(), vsDescription);
            return FForm->DescriptionView()->RichView();
        case TSource::QuestionText:
            ClickButton("PreviousButton");  // Begin
            return FForm->VisibleFrame() ? FForm->VisibleFrame()->QuestionRichView() : nullptr;
        case TSource::AnswerView:
            ClickButton("PreviousButton");
            ClickButton("NextButton");
            ClickButton("ShowAnswerCheckButton");
            if (!FForm->VisibleFrame() || !FForm->VisibleFrame()->AnswerIsVisible())
                return nullptr;
            return FForm->VisibleFrame()->GetExplanationRichView();
        case TSource::Review:
            ClickButton("PreviousButton");
            if (!ChooseFromMenu(PopupButton(*FForm, "ReviewPopupButton"), FForm->Action(QStringLiteral("acReviewAll"))))
                return nullptr;
            return FForm->VisibleFrame() ? FForm->VisibleFrame()->QuestionRichView() : nullptr;
        case TSource::StoredAnswers:
            ViewBoxes().Answers = {IDYES};
            FForm->End();
            if (!ViewStoredAnswers())
                return nullptr;
            FForm->activateWindow();
            QTest::qWait(30);
            return FForm->VisibleFrame() ? FForm->VisibleFrame()->QuestionRichView() : nullptr;
        }
        return nullptr;
    }

    int Level = 0;
};

class EveryExamView : public PlayerTextDragEnd, public ::testing::WithParamInterface<TSourceCase> {};

TEST_P(EveryExamView, EachPressStartsOneDragThatEndsIt) {
    if (!OnDragPlatform())
        return RunInDragChild();
    const TQuickDoubleClicks quick;
    ASSERT_NO_FATAL_FAILURE(StartExam());
    QTextEdit* source = ShowSource(GetParam().Source);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->isVisible());
    QPoint word;
    const QString text = WordIn(source, word);
    ASSERT_FALSE(text.isEmpty()) << source->toPlainText().toStdString();
    const QString shown = source->toPlainText();

    const TFirstMove moves[] = {TFirstMove::Up, TFirstMove::Down, TFirstMove::Left, TFirstMove::Right,
                                TFirstMove::Held};
    const char* moveNames[] = {"up", "down", "left", "right", "held still, then up"};
    const char* dropNames[] = {"onto the view", "elsewhere in the window", "outside the window",
                               "given up with Escape"};
    for (int m = 0; m < 5; ++m)
        for (bool rest : {false, true})
            for (int drop = 0; drop < 4; ++drop) {
                SCOPED_TRACE(std::string(moveNames[m]) + (rest ? ", resting over the view, " : ", ") +
                             dropNames[drop]);
                DoubleClickAt(source->viewport(), word);
                ASSERT_EQ(source->textCursor().selectedText(), text);
                const QTextCursor selected = source->textCursor();
                TTextDrag drag;
                drag.Source = source;
                drag.Press = word;
                drag.First = moves[m];
                drag.RestOverSource = rest;
                if (drop == 0) {
                    drag.DropOn = source->viewport();
                    drag.DropAt = source->viewport()->rect().center();
                } else if (drop == 1 || drop == 3) {
                    drag.DropOn = FForm.get();
                    drag.DropAt = QPoint(FForm->width() / 2, 8);
                    drag.Escape = drop == 3;
                }
                const TTextDragResult result = DragText(drag);
                EXPECT_EQ(result.Drags, 1) << "drags of the press";
                EXPECT_EQ(result.StrayDrags, 0) << "a drag ran on after the release";
                EXPECT_EQ(result.TicksAfter, 0) << "the view went on scrolling after the release";
                EXPECT_EQ(QThread::currentThread()->loopLevel(), Level);
                EXPECT_EQ(source->toPlainText(), shown);
                // Nothing moved: the selection is as it was.
                EXPECT_EQ(source->textCursor().selectedText(), text) << "the drag lost the selection";
                EXPECT_EQ(source->textCursor().anchor(), selected.anchor());
                EXPECT_EQ(source->textCursor().position(), selected.position());

                // The next click only places the caret: on the response
                // field it types nothing, on the view it ends the selection.
                if (QLineEdit* field = ResponseField(); field && field->isVisible() && !field->isReadOnly()) {
                    for (int click = 0; click < 2; ++click)
                        ClickAt(field, QPoint(field->width() / 2, field->height() / 2));
                    EXPECT_EQ(field->text(), QString());
                    EXPECT_EQ(QApplication::focusWidget(), field);
                } else {
                    ClickAt(source->viewport(), source->viewport()->rect().center() + QPoint(0, 4));
                    EXPECT_FALSE(source->textCursor().hasSelection());
                }
                EXPECT_EQ(QThread::currentThread()->loopLevel(), Level);
                if (HasFailure())
                    return;
            }
}

INSTANTIATE_TEST_SUITE_P(Views, EveryExamView,
                         ::testing::Values(TSourceCase{"description", TSource::Description},
                                           TSourceCase{"question_text", TSource::QuestionText},
                                           TSourceCase{"answer_view", TSource::AnswerView},
                                           TSourceCase{"review", TSource::Review},
                                           TSourceCase{"stored_answers", TSource::StoredAnswers}),
                         [](const ::testing::TestParamInfo<TSourceCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// Right after a drag from the question's text, as a candidate goes on: two
// clicks on the response field type nothing into it.
TEST_F(PlayerTextDragEnd, TheNextClicksOnTheResponseFieldTypeNothing) {
    if (!OnDragPlatform())
        return RunInDragChild();
    ASSERT_NO_FATAL_FAILURE(StartExam());
    QTextEdit* source = ShowSource(TSource::QuestionText);
    ASSERT_NE(source, nullptr);
    QLineEdit* field = ResponseField();
    ASSERT_NE(field, nullptr);
    QPoint word;
    const QString text = WordIn(source, word);
    ASSERT_FALSE(text.isEmpty());
    DoubleClickAt(source->viewport(), word);
    TTextDrag drag;
    drag.Source = source;
    drag.Press = word;
    drag.First = TFirstMove::Up;
    drag.EndStrayDrags = false;
    DragText(drag);
    // Drags that run on are ended only once the clicks are over.
    TStrayDragEnder ender(FForm.get(), Level, 1500);
    QTest::qWait(250);
    // The pointer goes to the field, and clicks there twice.
    const QPoint middle(field->width() / 2, field->height() / 2);
    for (int click = 0; click < 2; ++click) {
        SendPointer(QEvent::MouseMove, field, middle - QPoint(10, 0), Qt::NoButton);
        QTest::qWait(60);
        SendPointer(QEvent::MouseMove, field, middle, Qt::NoButton);
        QTest::qWait(60);
        ClickAt(field, middle);
    }
    EXPECT_EQ(field->text(), QString());
    QTest::qWait(1500);
    EXPECT_EQ(ender.Ended(), 0) << "a drag ran on after the release";
}

// The time runs out a moment after a drag from the question's text: the box
// that says so is a box of the window, not of a drag, and its OK closes it.
TEST_F(PlayerTextDragEnd, TheTimeOutBoxAfterADragTakesItsOkClick) {
    if (!OnDragPlatform())
        return RunInDragChild();
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 1;
    ASSERT_NO_FATAL_FAILURE(StartExam(launch));
    QTextEdit* source = ShowSource(TSource::QuestionText);
    ASSERT_NE(source, nullptr);
    // The first 59 seconds pass at once; the last one runs after the drag.
    FForm->Timer()->stop();
    for (int i = 0; i < 59; ++i)
        FForm->TimerTick();
    QPoint word;
    ASSERT_FALSE(WordIn(source, word).isEmpty());
    DoubleClickAt(source->viewport(), word);
    TTextDrag drag;
    drag.Source = source;
    drag.Press = word;
    drag.First = TFirstMove::Up;
    drag.EndStrayDrags = false;
    DragText(drag);

    // The box shows as the player shows it, and OK is clicked as a person
    // clicks it.
    SetMessageBoxAnswerer({});
    QPointer<QWidget> box;
    bool shown = false;
    int boxLevel = 0;
    OnNextModal([&box, &shown, &boxLevel](QWidget* ADialog) {
        box = ADialog;
        shown = true;
        boxLevel = QThread::currentThread()->loopLevel();
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* button : ADialog->findChildren<QAbstractButton*>())
            if (button->isVisible())
                ok = button;
        if (!ok)
            return;
        QTimer::singleShot(200, ok, [ok] {
            ClickAt(ok, ok->rect().center());
        });
    });
    FForm->Timer()->start();
    QElapsedTimer clock;
    clock.start();
    while ((!shown || (box && box->isVisible())) && clock.elapsed() < 4000)
        QTest::qWait(20);
    const bool answered = shown && !(box && box->isVisible());
    TStrayDragEnder ender(FForm.get(), Level);
    if (auto* dialog = qobject_cast<QDialog*>(box.data()); dialog && dialog->isVisible())
        dialog->reject();
    QTest::qWait(300);
    EXPECT_TRUE(answered) << (shown ? "the box took no click" : "no box showed");
    // The box's own loop runs right above the window's, not above a drag's.
    EXPECT_EQ(boxLevel, Level + 1);
    EXPECT_EQ(FForm->ViewState(), vsScoreReport);
}


enum class THeldSource { QuestionText, CaseStudyOverview };

struct THeldCase {
    const char* Name;
    THeldSource Source;
    // Another program holds the database when the time runs out: the box
    // that says so opens within the drag too, after the time-out's.
    bool HeldDatabase = false;
};

void PrintTo(const THeldCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class DragHeldAtTheEnd : public PlayerTextDragEnd, public ::testing::WithParamInterface<THeldCase> {};

// A word of a shown text is held in a drag at the window's top edge while
// the time runs out: the box that says so opens within the drag. The
// candidate lets go, then answers OK; the drag and the press are over by
// then (and Retry in the box of a held database), nothing starts from the
// hidden view afterwards, and the score report's next click does its job.
TEST_P(DragHeldAtTheEnd, NothingRunsOnAfterTheBoxAndTheNextClickWorks) {
    // An X server's drag deletes itself when it returns, unlike the
    // minimal platform's: the end of the press must not wait for it.
    if (!OnDragPlatform())
        return RunInDesktopChild();
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 1;
    QTextEdit* source = nullptr;
    if (GetParam().Source == THeldSource::QuestionText) {
        ASSERT_NO_FATAL_FAILURE(StartExam(launch));
        source = ShowSource(TSource::QuestionText);
    } else {
        ASSERT_NO_FATAL_FAILURE(StartShown(CaseStudyWindowFile(), launch));
        // The first testlet's question, then its overview.
        ClickButton("NextButton");
        ClickButton("OverviewButton");
        source = FForm->OverviewView() ? FForm->OverviewView()->RichView() : nullptr;
    }
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->isVisible());
    FForm->Timer()->stop();
    for (int i = 0; i < 59; ++i)
        FForm->TimerTick();
    QPoint word;
    ASSERT_FALSE(WordIn(source, word).isEmpty()) << source->toPlainText().toStdString();
    DoubleClickAt(source->viewport(), word);
    ASSERT_TRUE(source->textCursor().hasSelection());

    QPointer<QWidget> viewport = source->viewport();
    QPointer<QWidget> window = FForm.get();
    int drags = 0;
    TDragCounter made(viewport, drags);
    // The boxes the player shows, as it shows them.
    const TRealPlayerBoxes boxes;
    QPointer<QWidget> box;
    // Once the box shows, the candidate lets go where the pointer is, and
    // a moment later clicks OK.
    const QPoint edge = viewport->mapToGlobal(QPoint(word.x(), 0)) - QPoint(0, viewport->mapToGlobal(QPoint()).y() -
                                                                               window->geometry().top());
    std::unique_ptr<TSQLiteDatabase> held;
    bool busyShown = false;
    if (GetParam().HeldDatabase) {
        held = std::make_unique<TSQLiteDatabase>(FDatabase->FileName());
        held->ExecSQL(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    OnNextModal([&box, window, edge, &held, &busyShown](QWidget* ADialog) {
        box = ADialog;
        QTimer::singleShot(150, ADialog, [window, edge] {
            if (window)
                SendPointer(QEvent::MouseButtonRelease, window, window->mapFromGlobal(edge), Qt::NoButton,
                            Qt::LeftButton);
        });
        QTimer::singleShot(500, ADialog, [ADialog] {
            ClickBoxButton(ADialog, QStringLiteral("OkButton"));
        });
        if (!held)
            return;
        // The store's box: the other program lets go, and Retry is clicked.
        QTimer::singleShot(600, [window, &held, &busyShown] {
            if (!window)
                return;
            test::OnNextModal(window, [&held, &busyShown](QWidget* ABusy) {
                busyShown = true;
                QTimer::singleShot(300, ABusy, [ABusy, &held] {
                    held->ExecSQL(QStringLiteral("COMMIT"));
                    ClickBoxButton(ABusy, QStringLiteral("RetryButton"));
                });
            });
        });
    });
    SendPointer(QEvent::MouseButtonPress, viewport, word, Qt::LeftButton, Qt::LeftButton);
    // Up out of the view and on to the window's top edge, held there; the
    // last second runs out meanwhile.
    QTimer::singleShot(100, window, [window, edge] {
        if (window)
            SendPointer(QEvent::MouseMove, window, window->mapFromGlobal(edge), Qt::LeftButton);
    });
    QTimer::singleShot(50, window, [this] { FForm->Timer()->start(); });
    SendPointer(QEvent::MouseMove, viewport, QPoint(word.x(), -30), Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while ((!box || box->isVisible()) && clock.elapsed() < 5000)
        QTest::qWait(20);
    ASSERT_TRUE(box.isNull() || !box->isVisible()) << "the box is still open";
    EXPECT_EQ(FForm->ViewState(), vsScoreReport);
    EXPECT_EQ(busyShown, GetParam().HeldDatabase);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "a box is still open";

    // Whatever runs on from the view shows within the next seconds.
    TStrayDragEnder ender(FForm.get(), Level);
    TTickCounter ticks;
    if (source)
        source->installEventFilter(&ticks);
    QTest::qWait(1500);
    EXPECT_EQ(ender.Ended(), 0) << "a drag ran on after OK";
    EXPECT_EQ(drags, 1) << "drags of the press";
    EXPECT_EQ(ticks.Ticks, 0) << "the hidden view went on scrolling";
    EXPECT_EQ(QThread::currentThread()->loopLevel(), Level);

    // The score report's next click does its job.
    FForm->activateWindow();
    QTest::qWait(30);
    ASSERT_TRUE(ChooseFromMenu(PopupButton(*FForm, "ReviewPopupButton"), FForm->Action(QStringLiteral("acReviewAll"))));
    EXPECT_NE(FForm->ViewState(), vsScoreReport);
    EXPECT_EQ(QThread::currentThread()->loopLevel(), Level);
}

INSTANTIATE_TEST_SUITE_P(Views, DragHeldAtTheEnd,
                         ::testing::Values(THeldCase{"question_text", THeldSource::QuestionText},
                                           THeldCase{"case_study_overview", THeldSource::CaseStudyOverview},
                                           THeldCase{"question_text_held_database", THeldSource::QuestionText, true}),
                         [](const ::testing::TestParamInfo<THeldCase>& AInfo) { return std::string(AInfo.param.Name); });


enum class TBeforeDrag { SelectAll, SelectionPastTheEdgeThenWheelBack, PartlyShownLine };

struct TStayCase {
    const char* Name;
    TBeforeDrag Before;
};

void PrintTo(const TStayCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PressEndKeepsTheView : public PlayerTextDragEnd, public ::testing::WithParamInterface<TStayCase> {};

// The end of a drag's press leaves the view where the drag left it, as a
// click does, wherever the caret or the selection's end stands: a long
// description all selected, a selection made past the bottom and the wheel
// turned back up, a word of a line the view shows only in part.
TEST_P(PressEndKeepsTheView, TheViewStaysWhereTheDragLeftIt) {
    if (!OnDragPlatform())
        return RunInDragChild();
    TWindowExamPlan plan;
    plan.ShowDescription = true;
    plan.DescriptionLines = 320;
    plan.Questions = {{qtFillInTheBlank, 5}};
    ASSERT_NO_FATAL_FAILURE(StartShown(WindowExamFile(plan)));
    ASSERT_EQ(FForm->ViewState(), vsDescription);
    QTextEdit* view = FForm->DescriptionView()->RichView();
    QWidget* surface = view->viewport();
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    auto placeOf = [view](int ALine, int AInLine) {
        const QTextBlock block = view->document()->findBlockByNumber(ALine - 1);
        QTextCursor at(block);
        at.setPosition(block.position() + AInLine);
        return view->cursorRect(at).center();
    };
    // "Description line 1": the word "line" of the first line.
    QPoint word = placeOf(1, 14);
    TFirstMove first = TFirstMove::Up;
    switch (GetParam().Before) {
    case TBeforeDrag::SelectAll:
        ClickAt(surface, placeOf(2, 3));
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(view->textCursor().hasSelection());
        break;
    case TBeforeDrag::SelectionPastTheEdgeThenWheelBack: {
        // Line 2 dragged on past the bottom for a while, then the wheel back
        // to the top; then the word of line 1 chosen.
        SendPointer(QEvent::MouseButtonPress, surface, placeOf(2, 3), Qt::LeftButton, Qt::LeftButton);
        SendPointer(QEvent::MouseMove, surface, QPoint(40, surface->height() + 20), Qt::LeftButton);
        QTest::qWait(700);
        SendPointer(QEvent::MouseButtonRelease, surface, QPoint(40, surface->height() + 20), Qt::NoButton,
                    Qt::LeftButton);
        WaitPastDoubleClick();
        ASSERT_GT(bar->value(), 0);
        while (bar->value() > 0)
            TurnWheel(surface, surface->rect().center(), 5);
        QTest::qWait(30);
        word = placeOf(1, 14);
        DoubleClickAt(surface, word);
        break;
    }
    case TBeforeDrag::PartlyShownLine: {
        // The view a few lines down and half a line on: its last line is
        // shown only in part, and a word of it is dragged down and out.
        bar->setValue(bar->singleStep() * 5);
        QTest::qWait(30);
        const QTextCursor last = view->cursorForPosition(QPoint(20, surface->height() - 3));
        const int line = last.blockNumber() + 1;
        word = placeOf(line, 14);
        const int cut = word.y() + view->cursorRect(last).height() / 2 - surface->height();
        if (cut <= 0)
            bar->setValue(bar->value() - cut + view->cursorRect(last).height() / 2 + 1);
        QTest::qWait(30);
        word = placeOf(line, 14);
        ASSERT_LT(word.y(), surface->height());
        ASSERT_GT(word.y() + view->cursorRect(last).height() / 2, surface->height()) << "the line is whole";
        DoubleClickAt(surface, QPoint(word.x(), std::min(word.y(), surface->height() - 2)));
        first = TFirstMove::Down;
        break;
    }
    }
    ASSERT_TRUE(view->textCursor().hasSelection());
    const int before = bar->value();
    TTextDrag drag;
    drag.Source = view;
    drag.Press = QPoint(word.x(), std::min(word.y(), surface->height() - 2));
    drag.First = first;
    const TTextDragResult result = DragText(drag);
    EXPECT_EQ(result.Drags, 1);
    EXPECT_EQ(result.StrayDrags, 0);
    EXPECT_EQ(bar->value(), before) << "the end of the press moved the view";
    QTest::qWait(200);
    EXPECT_EQ(bar->value(), before) << "the view moved after the press";
    EXPECT_EQ(QThread::currentThread()->loopLevel(), Level);
}

INSTANTIATE_TEST_SUITE_P(Views, PressEndKeepsTheView,
                         ::testing::Values(TStayCase{"select_all", TBeforeDrag::SelectAll},
                                           TStayCase{"selection_past_the_edge_then_wheel_back",
                                                     TBeforeDrag::SelectionPastTheEdgeThenWheelBack},
                                           TStayCase{"partly_shown_line", TBeforeDrag::PartlyShownLine}),
                         [](const ::testing::TestParamInfo<TStayCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace text_drag_end_test
}  // namespace zel::test
