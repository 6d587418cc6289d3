// Long work on a large exam through the real main window, driven by keys
// and clicks: Replace All shows its progress, repaints and stops at Cancel;
// a save and a type change of many questions keep the window painted; Find
// from a question's preview finds in that question; stored layout values
// larger than the window leave every page its work area.

#include "DesignerWindowTestSupport.h"

#include "designer/DesignerDialogs.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/WorkProgressFormUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "designer/document/ZELExamFile.h"
#include "editors/PropertyGridView.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/FillInTheBlankKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/TreeNodeHolder.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELFileSave.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "services/TabSet.h"
#include "support/FileSizeLimit.h"
#include "support/model/ExamFileFixture.h"
#include "support/model/QuestionFixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace zel {
namespace {

using zel::test::ClickTreeNode;
using zel::test::L;

// Counts the paint events a widget and its children get.
class TPaintCounter final : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

class LongWorkTest : public test::DesignerWindowTest {
protected:
    // A file of one exam of ACount questions (fill in the blank unless
    // AType says otherwise), each holding
    // ATextOf(i) as its question text.
    void WriteExam(int ACount, const std::function<QString(int)>& ATextOf, quint8 AType = 8) {
        Path = Dir.filePath(QStringLiteral("large.zel"));
        TZELExamDocument document;
        TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
        for (int i = 0; i < ACount; ++i) {
            TQuestion* question = document.ExamCollection().AddNewQuestion(exam, AType);
            TMemoryStream text(test::RichBlock(ATextOf(i)));
            TMemoryStream explanation(test::RichBlock(QStringLiteral("Why")));
            question->InsertQuestionTextAndExplanation(text, explanation);
        }
        test::WriteExamFile(document, Path);
    }
    void StartWindow() {
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        Window->OnAskSaveFileName = [this](const QString&) { return Path; };
        Window->resize(1100, 760);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        QApplication::processEvents();
    }
    void OpenInWindow() {
        Window->ExamFile().OpenFile(Path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        QApplication::processEvents();
        Tree()->expand(Tree()->Model()->IndexOf(Exam()));
        QApplication::processEvents();
    }
    TExamTreeView* Tree() { return Window->ExamTreeView(); }
    TExamFile& File() { return Window->ExamFile(); }
    TTreeNode* Exam() { return File().ExamTree().FirstTop()->Child(0); }
    void Click(int ARow, Qt::KeyboardModifiers AModifiers = {}) {
        TTreeNode* node = Exam()->Child(ARow);
        Tree()->scrollTo(Tree()->Model()->IndexOf(node));
        QApplication::processEvents();
        ClickTreeNode(Tree(), node, AModifiers);
    }
    // Waits until the command is enabled, as it is when an author presses
    // its key, then presses it on the tree.
    void CommandKey(const char* AAction, int AKey, Qt::KeyboardModifiers AModifiers = {}) {
        QAction* action = Window->Action(QString::fromLatin1(AAction));
        for (int i = 0; i < 300 && !action->isEnabled(); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(action->isEnabled()) << AAction;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Tree(), Qt::Key(AKey), AModifiers);
        QApplication::processEvents();
    }
    bool QuestionHolds(int AIndex, const QString& AText) {
        auto* question = dynamic_cast<TQuestion*>(HolderOfNode(Exam()->Child(AIndex)));
        return question && question->FindText(AText, TRVESearchOptions(rvseoMatchCase | rvseoMultiItem));
    }
    // The Replace dialog opened with Ctrl+H and filled by typing.
    TReplaceDialogForm* OpenReplace(const QString& AFind, const QString& AReplace) {
        Tree()->setFocus();
        CommandKey("acEditReplace", Qt::Key_H, Qt::ControlModifier);
        TReplaceDialogForm* dialog = &ReplaceDialog(Window.get());
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClicks(dialog->FindTextEdit(), AFind);
        QTest::mouseClick(dialog->ReplaceTextEdit(), Qt::LeftButton);
        QTest::keyClicks(dialog->ReplaceTextEdit(), AReplace);
        return dialog;
    }
    // An exam of ACount questions, each holding "cat" twice, open in the
    // window at its first question, with Replace "cat" by "dog" typed in;
    // null when the exam did not open.
    TReplaceDialogForm* OpenCatsToReplace(int ACount) {
        WriteExam(ACount, [](int I) { return QStringLiteral("the cat %1 and the cat").arg(I); });
        StartWindow();
        OpenInWindow();
        if (!File().IsOpened())
            return nullptr;
        Click(0);
        return OpenReplace(L("cat"), L("dog"));
    }
    // Ticks at every pass of the event loop while a command runs: each tick
    // is a time the window let its events through, and AOnTick sees the
    // windows then.
    struct TTicker {
        QTimer Timer;
        int Ticks = 0;
        std::function<void()> OnTick;
        TTicker() {
            Timer.setInterval(0);
            QObject::connect(&Timer, &QTimer::timeout, [this] {
                ++Ticks;
                if (OnTick)
                    OnTick();
            });
            Timer.start();
        }
    };
    static TWorkProgressForm* ProgressShown() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TWorkProgressForm*>(widget); form && form->isVisible())
                return form;
        return nullptr;
    }

    QString Path;
};

// Every question holds "cat" twice; Replace All changes them all, shows its
// bar moving with a Cancel, repaints the window meanwhile and ends with the
// message. The exam is large enough for the work to take a while although
// only the question it ends on is loaded into its page.
TEST_F(LongWorkTest, ReplaceAllShowsProgressRepaintsAndReplacesEveryQuestion) {
    constexpr int kCount = 9999;
    TReplaceDialogForm* dialog = OpenCatsToReplace(kCount);
    ASSERT_NE(dialog, nullptr);
    TPaintCounter paints;
    Window->installEventFilter(&paints);
    for (QWidget* child : Window->findChildren<QWidget*>())
        child->installEventFilter(&paints);
    TTicker ticker;
    int seenShown = 0;
    int lastPercent = -1;
    bool percentWentBack = false;
    bool cancelOffered = false;
    ticker.OnTick = [&] {
        if (TWorkProgressForm* form = ProgressShown()) {
            ++seenShown;
            cancelOffered = cancelOffered || (form->CancelButton() && form->CancelButton()->isVisible() &&
                                              form->CancelButton()->isEnabled());
            percentWentBack = percentWentBack || form->ProgressBar()->value() < lastPercent;
            lastPercent = form->ProgressBar()->value();
        }
    };
    QTest::mouseClick(dialog->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_GT(seenShown, 0);
    EXPECT_TRUE(cancelOffered);
    EXPECT_FALSE(percentWentBack);
    EXPECT_GT(lastPercent, 50);
    EXPECT_GT(paints.Paints, 0);
    EXPECT_EQ(ProgressShown(), nullptr);
    EXPECT_EQ(Boxes, QStringList{L("Cannot find \"cat\".")});
    EXPECT_TRUE(File().NeedSaving());
    dialog->hide();
    Click(0);  // the page on show writes into its question
    for (int i : {0, 1, kCount / 2, kCount - 1}) {
        EXPECT_TRUE(QuestionHolds(i, QStringLiteral("the dog %1 and the dog").arg(i))) << i;
        EXPECT_FALSE(QuestionHolds(i, L("cat"))) << i;
    }
}

// Cancel stops at the next question: what was replaced stays replaced (and
// no question is left half done), the rest keep their text, the document is
// marked changed and no "Cannot find" message comes. The tree shows the
// question the work has reached.
TEST_F(LongWorkTest, CancelStopsReplaceAllAtTheNextQuestionAndKeepsWhatWasReplaced) {
    constexpr int kCount = 9999;
    TReplaceDialogForm* dialog = OpenCatsToReplace(kCount);
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(File().NeedSaving());
    TTicker ticker;
    bool clicked = false;
    ticker.OnTick = [&] {
        TWorkProgressForm* form = ProgressShown();
        // Once some questions are done, as a person sees the bar move.
        if (!clicked && form && Tree()->FocusedNode() && Tree()->FocusedNode()->Index() >= 20) {
            clicked = true;
            QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
        }
    };
    QTest::mouseClick(dialog->ReplaceAllButton(), Qt::LeftButton);
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    EXPECT_EQ(ProgressShown(), nullptr);
    EXPECT_TRUE(File().NeedSaving());
    dialog->hide();
    Click(0);
    // Replaced questions come first, each whole, the rest untouched.
    int replaced = 0;
    while (replaced < kCount && QuestionHolds(replaced, QStringLiteral("the dog %1 and the dog").arg(replaced)))
        ++replaced;
    for (int i = replaced; i < kCount; ++i)
        ASSERT_TRUE(QuestionHolds(i, QStringLiteral("the cat %1 and the cat").arg(i))) << i;
    EXPECT_GE(replaced, 20);
    EXPECT_LT(replaced, kCount);
    // The rest is still there to replace.
    Click(replaced);
    Tree()->setFocus();
    CommandKey("acEditReplace", Qt::Key_H, Qt::ControlModifier);
    Boxes.clear();
    QTest::mouseClick(dialog->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(Boxes, QStringList{L("Cannot find \"cat\".")});
    dialog->hide();
    Click(0);
    EXPECT_TRUE(QuestionHolds(kCount - 1, QStringLiteral("the dog %1 and the dog").arg(kCount - 1)));
}

// The texts of a question as stored: each block's plain text, then the
// answers of a blank.
QStringList StoredTexts(const TQuestion& AQuestion) {
    QStringList texts;
    TMemoryStream stream(AQuestion.StreamWithQuestionText().Bytes());
    for (const QByteArray& block : test::ReadAllBlocks(AQuestion, stream)) {
        TRichDocument document;
        if (!block.isEmpty() && !IsFillerChoiceBlock(block))
            document.LoadFromBytes(block);
        texts << document.PlainText().trimmed();
    }
    if (const auto* blank = dynamic_cast<const TFillInTheBlankQuestion*>(&AQuestion))
        texts << TFillInTheBlankCorrectAnswer::Decode(*blank).Answers;
    return texts;
}

// The question text's characters with their text styles, however they are
// cut into items.
QString QuestionTextLooks(const TQuestion& AQuestion) {
    TMemoryStream stream(AQuestion.StreamWithQuestionText().Bytes());
    TRichDocument document;
    document.LoadFromBytes(test::ReadAllBlocks(AQuestion, stream).value(0));
    QString looks;
    int style = -1;
    for (const TRichItem& item : document.Items) {
        if (item.Text.isEmpty())
            continue;
        if (item.StyleNo != style)
            looks += QStringLiteral("<%1>").arg(item.StyleNo);
        style = item.StyleNo;
        looks += item.Text;
    }
    return looks;
}

// Replace All reaches every text the pages show, also in the questions it
// only passes (their stored texts change without their pages): a case
// study, one choice, an explanation, a blank's answer, a picture question's
// explanation; whole word and match case as on the page; a match across
// two runs ("po" plain, "rt" bold) replaced as the page replaces it, in the
// look of its last character. The same either way; the first question
// (where the search starts downwards, or ends upwards) is done on its page.
TEST_F(LongWorkTest, ReplaceAllChangesTheTextsOfQuestionsItOnlyPassesAsTheirPagesWould) {
    Path = Dir.filePath(QStringLiteral("kinds.zel"));
    auto block = [](const std::vector<std::pair<QString, int>>& ARuns) {
        TRichDocument document;
        bool first = true;
        for (const auto& [text, styleNo] : ARuns) {
            document.AddText(text, styleNo, first ? 0 : -1);
            first = false;
        }
        return document.SaveToBytes();
    };
    auto plain = [&](const QString& AText) { return block({{AText, 0}}); };
    {
        TZELExamDocument document;
        TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
        auto blank = [&](const QByteArray& AText, const QStringList& AAnswers, const QString& AExplanation) {
            auto* question = static_cast<TFillInTheBlankQuestion*>(document.ExamCollection().AddNewQuestion(exam, 8));
            TFillInTheBlankData data;
            data.QuestionText = AText;
            data.Explanation = plain(AExplanation);
            question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
            question->CorrectAnswerCount = int(AAnswers.size());
            TFillInTheBlankCorrectAnswer answers;
            answers.Answers = AAnswers;
            question->CorrectAnswerData().SetBytes(answers.Encode(question->DataCodec()));
        };
        auto choice = [&](const QString& ACaseStudy, const QStringList& AChoices, const QString& AExplanation) {
            auto* question = static_cast<TMultipleChoiceQuestion*>(document.ExamCollection().AddNewQuestion(exam, 0));
            TMultipleChoiceData data;
            data.QuestionText = plain(L("Pick one"));
            data.HasCaseStudy = !ACaseStudy.isEmpty();
            data.CaseStudy = data.HasCaseStudy ? plain(ACaseStudy) : QByteArray();
            for (const QString& text : AChoices)
                data.Choices.push_back(plain(text));
            data.Explanation = plain(AExplanation);
            question->HasCaseStudy = data.HasCaseStudy;
            question->ChoiceCount = int(AChoices.size());
            question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
            question->SetCorrectAnswerString(L("B"));
        };
        const QByteArray split = block({{L("a po"), 0}, {L("rt"), 1}, {L(" Port ports"), 0}});
        blank(split, {L("x")}, L("Why"));                                           // 0
        blank(split, {L("x")}, L("Why"));                                           // 1
        choice(L("the port of call"), {L("A"), L("B"), L("C")}, L("none"));         // 2
        choice(QString(), {L("one"), L("two"), L("a port"), L("four")}, L("Ports"));  // 3
        choice(QString(), {L("one"), L("two")}, L("see port."));                    // 4
        blank(plain(L("Fill")), {L("Port"), L("the port")}, L("x"));                // 5
        TQuestion* area = document.ExamCollection().AddNewQuestion(exam, 9);        // 6
        TMemoryStream areaText(plain(L("Click")));
        TMemoryStream areaExplanation(plain(L("port, Port")));
        area->InsertQuestionTextAndExplanation(areaText, areaExplanation);
        blank(plain(L("Nothing ports here")), {L("x")}, L("Why"));                   // 7
        blank(split, {L("x")}, L("Why"));                                           // 8
        test::WriteExamFile(document, Path);
    }
    const QStringList split = {L("a dock Port ports"), L("Why"), L("x")};
    const std::vector<QStringList> expected = {
        split,
        split,
        {L("Pick one"), L("the dock of call"), L("A"), L("B"), L("C"), L("none")},
        {L("Pick one"), L("one"), L("two"), L("a dock"), L("four"), L("Ports")},
        {L("Pick one"), L("one"), L("two"), L("see dock.")},
        {L("Fill"), L("x"), L("Port"), L("the dock")},
        {L("Click"), L("dock, Port")},
        {L("Nothing ports here"), L("Why"), L("x")},
        split,
    };
    StartWindow();
    for (bool up : {false, true}) {
        SCOPED_TRACE(up ? "up" : "down");
        if (File().IsOpened())
            File().CloseFile();
        Boxes.clear();
        // The author comes back to the main window.
        QApplication::setActiveWindow(Window.get());
        ASSERT_NO_FATAL_FAILURE(OpenInWindow());
        const int start = up ? 8 : 0;
        const int last = up ? 0 : 8;
        Click(start);
        Tree()->setFocus();
        CommandKey("acEditReplace", Qt::Key_H, Qt::ControlModifier);
        TReplaceDialogForm* dialog = &ReplaceDialog(Window.get());
        ASSERT_TRUE(dialog->isVisible());
        // Each field's text typed over what it held.
        for (auto [edit, text] : {std::pair{dialog->FindTextEdit(), L("port")}, {dialog->ReplaceTextEdit(), L("dock")}}) {
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, text);
        }
        QRadioButton* direction = up ? dialog->UpRadioButton() : dialog->DownRadioButton();
        QTest::mouseClick(direction, Qt::LeftButton, {}, QPoint(6, direction->height() / 2));
        for (QCheckBox* box : {dialog->MatchWholeWordCheckBox(), dialog->MatchCaseCheckBox()})
            if (!box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QTest::mouseClick(dialog->ReplaceAllButton(), Qt::LeftButton);
        EXPECT_EQ(Boxes, QStringList{L("Cannot find \"port\".")});
        EXPECT_TRUE(File().NeedSaving());
        // The last question found is on show.
        EXPECT_EQ(Tree()->FocusedNode(), Exam()->Child(last));
        dialog->hide();
        Click(4);  // the page on show writes into its question
        for (int i = 0; i < int(expected.size()); ++i) {
            const auto* question = dynamic_cast<const TQuestion*>(HolderOfNode(Exam()->Child(i)));
            ASSERT_NE(question, nullptr);
            // Upwards the search starts at the caret, at the start of the
            // question on show: its own text stays.
            const QStringList texts =
                up && i == start ? QStringList{L("a port Port ports"), L("Why"), L("x")} : expected[size_t(i)];
            EXPECT_EQ(StoredTexts(*question), texts) << i;
        }
        // The question replaced without its page looks as the one replaced
        // on it: the new word in the bold of "rt".
        const auto* onPage = dynamic_cast<const TQuestion*>(HolderOfNode(Exam()->Child(0)));
        const auto* stored = dynamic_cast<const TQuestion*>(HolderOfNode(Exam()->Child(1)));
        EXPECT_EQ(QuestionTextLooks(*stored), L("<0>a <1>dock<0> Port ports"));
        EXPECT_EQ(QuestionTextLooks(*stored), QuestionTextLooks(*onPage));
    }
}

// A save and a type change of many questions let the window's events
// through while they run (the window repaints, the bar moves), and do their
// work whole.
TEST_F(LongWorkTest, SaveAndTypeChangeOfManyQuestionsKeepTheWindowPainted) {
    constexpr int kCount = 2000;
    WriteExam(kCount, [](int I) { return QStringLiteral("Question text %1").arg(I); });
    StartWindow();
    ASSERT_NO_FATAL_FAILURE(OpenInWindow());

    // Select every question, then Question Type > Hot Area from the tree's
    // menu, by keys.
    Click(0);
    Tree()->setFocus();
    QTest::keyClick(Tree(), Qt::Key_End, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_EQ(File().ExamTree().SelectedCount(), kCount);
    QTest::qWait(200);
    {
        TTicker ticker;
        int ticksWhileChanging = 0;
        bool menuOpen = false;
        ticker.OnTick = [&] {
            // Ticks after the menu closed, some questions changed and some
            // not: the window was let repaint in between.
            int changed = 0;
            for (int i : {0, kCount / 2, kCount - 1})
                changed += dynamic_cast<TQuestion*>(HolderOfNode(Exam()->Child(i)))->QuestionKindType() == 9 ? 1 : 0;
            if (!QApplication::activePopupWidget() && changed > 0 && changed < 3)
                ++ticksWhileChanging;
            menuOpen = menuOpen || QApplication::activePopupWidget();
        };
        QTimer::singleShot(100, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            // Down to "Question Type", Right into it, down to Hot Area (the
            // eighth item), Enter.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Right);
            QTimer::singleShot(100, [] {
                auto* types = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(types, nullptr);
                ASSERT_EQ(types->objectName(), L("QuestionTypeGroupBox"));
                for (int i = 0; i < 7; ++i)
                    QTest::keyClick(types, Qt::Key_Down);
                QTest::keyClick(types, Qt::Key_Return);
            });
        });
        // A right click on the focused question, inside the selection.
        const QPoint at = Tree()->visualRect(Tree()->Model()->IndexOf(Exam()->Child(0))).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(Tree()->viewport(), &event);
        QApplication::setActiveWindow(Window.get());
        for (int i = 0; i < 500 && dynamic_cast<TQuestion*>(HolderOfNode(Exam()->Child(kCount - 1)))->QuestionKindType() != 9;
             ++i)
            QTest::qWait(10);
        EXPECT_TRUE(menuOpen);
        EXPECT_GT(ticksWhileChanging, 0);
    }
    for (int i : {0, 1, kCount - 1})
        EXPECT_EQ(dynamic_cast<TQuestion*>(HolderOfNode(Exam()->Child(i)))->QuestionKindType(), 9) << i;
    EXPECT_TRUE(File().NeedSaving());
    EXPECT_EQ(ProgressShown(), nullptr);

    // Ctrl+S writes it all while the window's events go through.
    {
        TTicker ticker;
        int ticksWhileSaving = 0;
        ticker.OnTick = [&] { ticksWhileSaving += File().BusyCount() > 0 ? 1 : 0; };
        Tree()->setFocus();
        CommandKey("acFileSave", Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(File().NeedSaving());
        EXPECT_GT(ticksWhileSaving, 0);
        EXPECT_EQ(ProgressShown(), nullptr);
    }
    Window->ExamFile().CloseFile();
    TZELExamDocument saved;
    TFileStream file(Path, fmOpenRead | fmShareDenyWrite);
    ASSERT_TRUE(saved.Load(file, Path));
    TTreeNode* exam = saved.ExamTree().FirstTop()->Child(0);
    ASSERT_EQ(exam->ChildCount(), kCount);
    for (int i : {0, kCount / 2, kCount - 1})
        EXPECT_EQ(dynamic_cast<TQuestion*>(HolderOfNode(exam->Child(i)))->QuestionKindType(), 9) << i;
}

// Find with the question's Preview tab in front finds the text of that
// question first, then its next occurrence, and only then the next question.
// An exam of photos saved by Ctrl+S while the disk takes only part of it
// (the file is written as it is made, so the refusal comes half-way): the
// box names the file, the window still shows the exam changed, the file on
// disk is as it was and no temporary is left; Ctrl+S again, with room,
// saves the change, and the file reopens with it.
TEST_F(LongWorkTest, ASaveTheDiskCutsShortKeepsTheFileAndTheNextCtrlSSaves) {
    Path = Dir.filePath(QStringLiteral("photos.zel"));
    {
        TZELExamDocument document;
        TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
        for (unsigned i = 0; i < 4; ++i)
            test::AddPictureQuestion(document, exam, 1500000, i);
        SaveFileReplacing(Path, [&](TStream& ADest) { document.Save(ADest, {}); });
    }
    const auto bytesOnDisk = [this] {
        QFile file(Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOnDisk();
    StartWindow();
    ASSERT_NO_FATAL_FAILURE(OpenInWindow());
    ClickTreeNode(Tree(), File().ExamTree().FirstTop());
    QLineEdit* title = Window->PropertiesFrame()->ExamTitleEdit();
    ASSERT_TRUE(title->isVisible());
    QTest::mouseClick(title, Qt::LeftButton);
    QTest::keyClicks(title, QStringLiteral("Photos"));
    QTest::qWait(100);
    ASSERT_TRUE(File().NeedSaving());

    {
        test::TFileSizeLimit limit(3000000);
        ASSERT_TRUE(limit.Active());
        CommandKey("acFileSave", Qt::Key_S, Qt::ControlModifier);
    }
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].contains(L("\"") + Path + L("\""))) << Boxes[0].toStdString();
    EXPECT_TRUE(File().NeedSaving());
    EXPECT_TRUE(Window->windowTitle().startsWith(L("photos* "))) << Window->windowTitle().toStdString();
    EXPECT_TRUE(bytesOnDisk() == before);
    EXPECT_EQ(QDir(Dir.path()).entryList({L("*.zel*"), L(".*.tmp")}, QDir::Files | QDir::Hidden),
              QStringList{L("photos.zel")});

    Boxes.clear();
    QTest::qWait(100);
    CommandKey("acFileSave", Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("\n")).toStdString();
    EXPECT_FALSE(File().NeedSaving());
    EXPECT_TRUE(Window->windowTitle().startsWith(L("photos "))) << Window->windowTitle().toStdString();
    Window->ExamFile().CloseFile();
    TZELExamDocument saved;
    TFileStream file(Path, fmOpenRead | fmShareDenyWrite);
    ASSERT_TRUE(saved.Load(file, Path));
    EXPECT_EQ(saved.FileProperties().ExamTitle, L("Photos"));
    EXPECT_EQ(saved.ExamCollection().GetExam(0)->ItemCount(), 4);
}

TEST_F(LongWorkTest, FindFromThePreviewTabFindsInTheQuestionOnShow) {
    WriteExam(3, [](int I) { return I == 1 ? QStringLiteral("one cat, two cat") : QStringLiteral("a cat"); });
    StartWindow();
    ASSERT_NO_FATAL_FAILURE(OpenInWindow());
    Click(1);
    TDesignFrame* page = Window->FrameCollection().VisibleDesignFrame();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->TabSet(), nullptr);
    // The last tab is the preview.
    TCustomTabSet* tabs = page->TabSet();
    const int preview = tabs->Tabs().Count() - 1;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->ItemRect(preview).center());
    QApplication::processEvents();
    ASSERT_EQ(page->CurrentTab(), dtPreview);

    Tree()->setFocus();
    CommandKey("acEditFind", Qt::Key_F, Qt::ControlModifier);
    auto* find = Window->findChild<TFindDialogForm*>(L("FindDialogForm"));
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->isVisible());
    auto* text = find->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton);
    QTest::keyClicks(text, L("cat"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    EXPECT_EQ(Tree()->FocusedNode(), Exam()->Child(1));
    EXPECT_EQ(Window->SelectedText(), L("cat"));
    // The match is where the author sees it: the texts are in front, the
    // first "cat" of the question selected.
    EXPECT_NE(page->CurrentTab(), dtPreview);
    const auto matchStart = [page] {
        TRichViewEditWrapper* wrapper = page->GetRichViewEditWrapper();
        return wrapper ? wrapper->QuestionTextTable()->Cell(1)->textCursor().selectionStart() : -1;
    };
    EXPECT_EQ(matchStart(), 4);

    // Enter again: the second one of the same question, then the next
    // question's.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(Tree()->FocusedNode(), Exam()->Child(1));
    EXPECT_EQ(Window->SelectedText(), L("cat"));
    EXPECT_EQ(matchStart(), 13);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(Tree()->FocusedNode(), Exam()->Child(2));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    find->hide();
}

// A split and a grid divider stored from a larger window (or damaged) are
// taken in: the picture keeps its work area, the grid its values, and what
// is stored at exit fits the screen.
TEST_F(LongWorkTest, StoredLayoutLargerThanTheWindowLeavesEveryPageItsWorkArea) {
    // A hot-area question: its page is split between text and picture.
    WriteExam(1, [](int) { return QStringLiteral("Point at it"); }, 9);
    for (const char* stored : {"800", "100000"}) {
        SCOPED_TRACE(stored);
        {
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKey(AppRegistryManager->ApplicationKey(), true));
            registry.WriteString(L("SplitterHeight"), QString::fromLatin1(stored));
            registry.WriteString(L("Divider"), L("99"));
        }
        StartWindow();
        ASSERT_NO_FATAL_FAILURE(OpenInWindow());
        Click(0);
        QTest::qWait(100);
        TDesignFrame* page = Window->FrameCollection().VisibleDesignFrame();
        ASSERT_NE(page, nullptr);
        QSplitter* split = nullptr;
        for (QSplitter* s : page->findChildren<QSplitter*>())
            if (s->isVisible() && s->orientation() == Qt::Vertical && s->count() == 2)
                split = s;
        ASSERT_NE(split, nullptr);
        EXPECT_GE(split->sizes().value(1), 80) << split->sizes().value(0);
        EXPECT_GT(split->sizes().value(0), 0);

        auto* grid = Window->findChild<TPropertyInspector*>();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->isVisible());
        EXPECT_GE(grid->columnWidth(1), 90);
        EXPECT_LE(grid->columnWidth(0) + grid->columnWidth(1), grid->viewport()->width() + 1);

        Window->ExamFile().CloseFile();
        Window->close();
        Window.reset();
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKeyReadOnly(AppRegistryManager->ApplicationKey()));
        const int split2 = registry.ReadString(L("SplitterHeight")).toInt();
        EXPECT_GE(split2, 30);
        EXPECT_LE(split2, 760);
        const int divider = registry.ReadString(L("Divider")).toInt();
        EXPECT_LT(divider, 99);
        EXPECT_GE(divider, 1);
    }
}

}  // namespace
}  // namespace zel
