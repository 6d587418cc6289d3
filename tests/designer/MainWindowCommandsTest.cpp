// The main window's commands driven as an author drives them: replace in
// the texts of the exam, the language menu and its restart, the password
// prompt of a reopened file, the stored panel sizes, the tool-bar pictures,
// What's This and the spelling.

#include "designer/CustomLanguageFormUnit.h"
#include "designer/DesignerDialogs.h"
#include "designer/ExamFrameUnit.h"
#include "designer/ExamTreeView.h"
#include "designer/FormattingToolbarUnit.h"
#include "designer/MainFormUnit.h"
#include "designer/MainToolbarStyle.h"
#include "designer/ToolbarImagePixels.h"
#include "designer/ToolbarImages.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/DesignerSpelling.h"
#include "editors/PropertyGridView.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "designer/document/AutoSaver.h"
#include "designer/document/DesignerStores.h"
#include "model/ZELExam.h"
#include "model/ZELExceptions.h"
#include "platform/Streams.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Registry.h"
#include "platform/LockKeys.h"
#include "platform/Texts.h"
#include "platform/SQLite.h"
#include "services/CommandGuard.h"
#include "services/ProgramLocalizationStores.h"
#include "services/RegistryManager.h"
#include "services/UpdateChecker.h"
#include "services/base/LocalizationStore.h"
#include "services/base/ProgramGlobals.h"
#include "services/base/MessageBoxes.h"
#include "services/EnterPasswordFormUnit.h"
#include "support/ZelTest.h"
#include "DesignerWindowTestSupport.h"

#include <QApplication>
#include <sys/stat.h>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleFactory>
#include <QUrl>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <QWheelEvent>
#include <QWhatsThis>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace zel {
namespace {

using zel::test::L;

class MainWindowCommandsTest : public test::DesignerWindowTest {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        MakeWindow();
    }
    void MakeWindow() {
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        Window->OnAskSaveFileName = [this](const QString&) { return SaveNames.empty() ? QString() : SaveNames.takeFirst(); };
        Window->OnAskOpenFileName = [this] { return OpenName; };
        Window->OnRestart = [this](const QString& APath) { Restarts << APath; };
        Window->resize(1100, 760);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        QApplication::processEvents();
    }

    TExamFile& File() { return Window->ExamFile(); }
    TTreeNode* Exam() { return File().ExamTree().FirstTop()->Child(0); }
    TDesignFrame* Visible() { return Window->FrameCollection().VisibleDesignFrame(); }
    void Select(TTreeNode* ANode) {
        Window->SelectNodes({ANode}, ANode);
        QApplication::processEvents();
    }
    // The question text cell of the page on show: the top visible cell.
    TZELdit* QuestionCell() {
        TZELdit* top = nullptr;
        for (TZELdit* cell : Visible()->findChildren<TZELdit*>())
            if (cell->isVisible() && (!top || cell->mapTo(Visible(), QPoint()).y() < top->mapTo(Visible(), QPoint()).y()))
                top = cell;
        return top;
    }
    void TypeQuestionText(const QString& AText) {
        TZELdit* cell = QuestionCell();
        ASSERT_NE(cell, nullptr);
        cell->setFocus();
        QApplication::processEvents();
        cell->selectAll();
        QTest::keyClicks(cell, AText);
    }
    // Runs AStep on the next modal dialog while the command that shows it
    // runs.
    void OnNextModal(std::function<void(QWidget*)> AStep) {
        QTimer::singleShot(0, [AStep] {
            QWidget* dialog = QApplication::activeModalWidget();
            for (int i = 0; !dialog && i < 50; ++i) {
                QApplication::processEvents();
                QTest::qWait(10);
                dialog = QApplication::activeModalWidget();
            }
            AStep(dialog);
        });
    }
    QString RegistryValue(const QString& AKey, const QString& AName) {
        TRegistry registry(HKEY_CURRENT_USER);
        if (!registry.OpenKeyReadOnly(AKey) || !registry.ValueExists(AName))
            return QString();
        return registry.ReadString(AName);
    }

    QStringList SaveNames;
    QString OpenName;
    QStringList Restarts;
};

// ---- replace ----

class ReplaceTest : public MainWindowCommandsTest {
protected:
    // Two questions: "the cat and the Cat" and "no cat here".
    void MakeQuestions() {
        Window->Action(L("acFileNew"))->trigger();
        Select(Exam()->Child(0));
        TypeQuestionText(L("the cat and the Cat"));
        Window->NewQuestion(0, false);
        QApplication::processEvents();
        TypeQuestionText(L("no cat here"));
        Select(Exam()->Child(0));
        Window->ExamTreeView()->setFocus();
        Window->Action(L("acEditReplace"))->trigger();
        Dialog = &ReplaceDialog(Window.get());
        Dialog->FindTextEdit()->setText(L("cat"));
        Dialog->ReplaceTextEdit()->setText(L("dog"));
    }
    // The text of question AIndex as saved in the document.
    bool QuestionHolds(int AIndex, const QString& AText) {
        Select(File().ExamTree().FirstTop());
        auto* question = dynamic_cast<TQuestion*>(HolderOfNode(Exam()->Child(AIndex)));
        return question && question->FindText(AText, TRVESearchOptions(rvseoMatchCase | rvseoMultiItem));
    }
    TReplaceDialogForm* Dialog = nullptr;
};

TEST_F(ReplaceTest, ReplaceAllReplacesEveryOccurrenceInEveryQuestionAndEndsWithTheMessage) {
    MakeQuestions();
    ASSERT_TRUE(Dialog->isVisible());
    ASSERT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    QTest::mouseClick(Dialog->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(Boxes, QStringList{L("Cannot find \"cat\".")});
    EXPECT_TRUE(File().NeedSaving());
    EXPECT_TRUE(QuestionHolds(0, L("the dog and the dog")));
    EXPECT_TRUE(QuestionHolds(1, L("no dog here")));
    EXPECT_FALSE(QuestionHolds(0, L("cat")));
    EXPECT_FALSE(QuestionHolds(1, L("cat")));
}

// Alt with a letter that no hot key takes types nothing, in the dialog's
// boxes and in a question's text.
TEST_F(ReplaceTest, AnAltLetterNoHotKeyTakesTypesNothing) {
    MakeQuestions();
    QLineEdit* replace = Dialog->ReplaceTextEdit();
    QTest::mouseClick(replace, Qt::LeftButton);
    QTest::keyClick(replace, Qt::Key_End);
    for (const Qt::Key key : {Qt::Key_W, Qt::Key_C, Qt::Key_Z})
        QTest::keyClick(replace, key, Qt::AltModifier);
    QTest::keyClick(replace, Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClicks(replace, L("s"));
    EXPECT_EQ(replace->text(), L("dogs"));
    QLineEdit* find = Dialog->FindTextEdit();
    QTest::mouseClick(find, Qt::LeftButton);
    QTest::keyClick(find, Qt::Key_End);
    QTest::keyClick(find, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(find->text(), L("cat"));
    QTest::mouseClick(Dialog->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(Boxes, QStringList{L("Cannot find \"cat\".")});
    EXPECT_TRUE(QuestionHolds(0, L("the dogs and the dogs")));
    Dialog->close();
    Select(Exam()->Child(1));
    TZELdit* cell = QuestionCell();
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, QPoint(cell->viewport()->width() - 5, 5));
    QTest::keyClick(cell, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(cell, Qt::Key_W, Qt::AltModifier);
    QTest::keyClick(cell, Qt::Key_K, Qt::AltModifier);
    QTest::keyClicks(cell, L("!"));
    EXPECT_EQ(cell->toPlainText(), L("no dogs here!"));
}

TEST_F(ReplaceTest, ReplaceFindsFirstThenReplacesTheFoundTextOnly) {
    MakeQuestions();
    Dialog->MatchCaseCheckBox()->setChecked(true);
    // Nothing is selected yet: the first press only finds.
    QTest::mouseClick(Dialog->ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(Window->SelectedText(), L("cat"));
    EXPECT_TRUE(Boxes.isEmpty());
    // The second replaces it and goes on to the next match: with match case
    // "Cat" is passed over and the next is in question 2.
    QTest::mouseClick(Dialog->ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(Window->SelectedText(), L("cat"));
    EXPECT_EQ(HolderOfNode(Window->ExamTreeView()->FocusedNode()), HolderOfNode(Exam()->Child(1)));
    QTest::mouseClick(Dialog->ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(Boxes, QStringList{L("Cannot find \"cat\".")});
    EXPECT_TRUE(QuestionHolds(0, L("the dog and the Cat")));
    EXPECT_TRUE(QuestionHolds(1, L("no dog here")));
}

TEST_F(ReplaceTest, AReplacementHoldingTheTextEndsAndFindNextReportsAMiss) {
    MakeQuestions();
    // "cat" becomes "cats": the search goes on after each replacement, so
    // it ends.
    Dialog->ReplaceTextEdit()->setText(L("cats"));
    QTest::mouseClick(Dialog->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_TRUE(QuestionHolds(0, L("the cats and the cats")));
    EXPECT_TRUE(QuestionHolds(1, L("no cats here")));
    Boxes.clear();
    Select(Exam()->Child(0));
    Dialog->FindTextEdit()->setText(L("zebra"));
    QTest::mouseClick(Dialog->FindNextButton(), Qt::LeftButton);
    EXPECT_EQ(Boxes, QStringList{L("Cannot find \"zebra\".")});
    // No text to find: the buttons wait for one.
    Dialog->FindTextEdit()->clear();
    EXPECT_FALSE(Dialog->ReplaceAllButton()->isEnabled());
}

// Upwards each new text is selected before the search goes on in front of
// it: a new text whose copy runs on into what follows ("a" made "aa" in
// "aaa") is not replaced into again, and Replace All ends.
TEST_F(ReplaceTest, UpwardsReplaceAllEndsWhenTheNewTextRepeatsIntoWhatFollows) {
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam()->Child(0));
    TypeQuestionText(L("aaa"));
    Window->NewQuestion(0, false);
    QApplication::processEvents();
    TypeQuestionText(L("start"));
    Window->ExamTreeView()->setFocus();
    Window->Action(L("acEditReplace"))->trigger();
    Dialog = &ReplaceDialog(Window.get());
    QTest::mouseClick(Dialog->UpRadioButton(), Qt::LeftButton, {}, QPoint(6, Dialog->UpRadioButton()->height() / 2));
    ASSERT_TRUE(Dialog->UpRadioButton()->isChecked());
    Dialog->FindTextEdit()->setText(L("a"));
    Dialog->ReplaceTextEdit()->setText(L("aa"));
    QTest::mouseClick(Dialog->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(Boxes, QStringList{L("Cannot find \"a\".")});
    EXPECT_TRUE(QuestionHolds(0, L("aaaaaa")));
    EXPECT_FALSE(QuestionHolds(0, L("aaaaaaa")));
    Dialog->DownRadioButton()->setChecked(true);
}

// The text cells of the page on show, top to bottom: the question, the
// choices, the explanation.
std::vector<TZELdit*> CellsOf(QWidget* APage) {
    std::vector<TZELdit*> cells;
    for (TZELdit* cell : APage->findChildren<TZELdit*>())
        if (cell->isVisible() && !cell->isReadOnly())
            cells.push_back(cell);
    std::sort(cells.begin(), cells.end(), [APage](TZELdit* A, TZELdit* B) {
        return A->mapTo(APage, QPoint()).y() < B->mapTo(APage, QPoint()).y();
    });
    return cells;
}

// Replace reaches every text of a question, whichever way it searches: the
// match is read and replaced in the cell that holds it, and a replacement
// that holds the text itself is passed over upwards as it is downwards.
TEST_F(ReplaceTest, ReplaceAllChangesChoicesAndTheExplanationInBothDirections) {
    struct TCase {
        bool Up;
        int Source;  // the question that holds the texts
        int Start;   // the question focused when the search starts
    };
    for (const TCase& c : {TCase{false, 1, 0}, TCase{true, 0, 1}}) {
        SCOPED_TRACE(c.Up ? "up" : "down");
        if (File().IsOpened())
            File().CloseFile();
        Boxes.clear();
        Window->Action(L("acFileNew"))->trigger();
        Select(Exam()->Child(0));
        Window->NewQuestion(0, false);
        QApplication::processEvents();
        ASSERT_EQ(Exam()->ChildCount(), 2);
        Select(Exam()->Child(c.Source));
        std::vector<TZELdit*> cells = CellsOf(Visible());
        ASSERT_GE(cells.size(), 4u);
        const QStringList texts = {L("Blue sky"), L("Blue"), L("Navy"), L("Blue is right")};
        // Question, choices A and B, and the explanation (the last cell).
        const std::vector<TZELdit*> targets = {cells[0], cells[1], cells[2], cells.back()};
        for (size_t i = 0; i < targets.size(); ++i) {
            targets[i]->setFocus();
            QApplication::processEvents();
            targets[i]->selectAll();
            QTest::keyClicks(targets[i], texts[int(i)]);
        }
        Select(Exam()->Child(c.Start));
        Window->ExamTreeView()->setFocus();
        Window->Action(L("acEditReplace"))->trigger();
        Dialog = &ReplaceDialog(Window.get());
        EXPECT_TRUE(Dialog->DownRadioButton()->isChecked());
        // On the round mark: the button takes clicks on its mark and text.
        QRadioButton* direction = c.Up ? Dialog->UpRadioButton() : Dialog->DownRadioButton();
        QTest::mouseClick(direction, Qt::LeftButton, {}, QPoint(6, direction->height() / 2));
        ASSERT_EQ(Dialog->UpRadioButton()->isChecked(), c.Up);
        Dialog->FindTextEdit()->setText(L("Blue"));
        Dialog->ReplaceTextEdit()->setText(L("Deep Blue"));
        // One press finds and selects the first match, in the cell that
        // holds it; the next replaces it there.
        QTest::mouseClick(Dialog->ReplaceButton(), Qt::LeftButton);
        EXPECT_EQ(Window->SelectedText(), L("Blue"));
        QTest::mouseClick(Dialog->ReplaceAllButton(), Qt::LeftButton);
        EXPECT_EQ(Boxes, QStringList{L("Cannot find \"Blue\".")});
        Dialog->hide();
        Select(File().ExamTree().FirstTop());
        Select(Exam()->Child(c.Source));
        cells = CellsOf(Visible());
        EXPECT_EQ(cells[0]->toPlainText(), L("Deep Blue sky"));
        EXPECT_EQ(cells[1]->toPlainText(), L("Deep Blue"));
        EXPECT_EQ(cells[2]->toPlainText(), L("Navy"));
        EXPECT_EQ(cells.back()->toPlainText(), L("Deep Blue is right"));
        Dialog->UpRadioButton()->setChecked(false);
        Dialog->DownRadioButton()->setChecked(true);
    }
}

// The page keeps its text cells from question to question: each question
// shows its own texts only, undo brings back nothing of the one before, and
// Replace All with whole word reaches a blank's answer and explanation.
TEST_F(ReplaceTest, QuestionsSharingThePageShowOnlyTheirOwnTextsAndReplaceAllReachesTheAnswers) {
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam()->Child(0));
    Window->NewQuestion(8, false);
    Window->NewQuestion(8, false);
    QApplication::processEvents();
    ASSERT_EQ(Exam()->ChildCount(), 3);
    auto type = [](TZELdit* ACell, const QString& AText) {
        ACell->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(ACell, AText);
    };
    // Question 2: question, its one answer and the explanation.
    test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(1));
    std::vector<TZELdit*> cells = CellsOf(Visible());
    ASSERT_EQ(cells.size(), 3u);
    type(cells[0], L("Fill the cat"));
    type(cells[1], L("cat"));
    type(cells[2], L("A cat why"));
    // Question 3: the question only, the word inside another word.
    test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(2));
    cells = CellsOf(Visible());
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1]->toPlainText(), QString());
    EXPECT_EQ(cells[2]->toPlainText(), QString());
    type(cells[0], L("Plain cats"));
    // Undo in another cell takes back the page's last step, the typing, and
    // then nothing: none of the question before comes back. Redo types it
    // again.
    cells[2]->setFocus();
    QApplication::processEvents();
    QTest::keyClick(cells[2], Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cells[0]->toPlainText(), QString());
    EXPECT_EQ(cells[2]->toPlainText(), QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    for (TZELdit* cell : cells)
        EXPECT_EQ(cell->toPlainText(), QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cells[0]->toPlainText(), L("Plain cats"));
    EXPECT_EQ(cells[2]->toPlainText(), QString());

    test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(0));
    Window->Action(L("acEditReplace"))->trigger();
    Dialog = &ReplaceDialog(Window.get());
    QTest::keyClicks(Dialog->FindTextEdit(), L("cat"));
    QTest::keyClicks(Dialog->ReplaceTextEdit(), L("dog"));
    QCheckBox* whole = Dialog->MatchWholeWordCheckBox();
    QTest::mouseClick(whole, Qt::LeftButton, {}, QPoint(6, whole->height() / 2));
    ASSERT_TRUE(whole->isChecked());
    QTest::mouseClick(Dialog->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(Boxes, QStringList{L("Cannot find \"cat\".")});
    // The last replaced question is on show.
    EXPECT_EQ(HolderOfNode(Window->ExamTreeView()->FocusedNode()), HolderOfNode(Exam()->Child(1)));
    Dialog->hide();

    test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(2));
    cells = CellsOf(Visible());
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->toPlainText(), L("Plain cats"));
    EXPECT_EQ(cells[1]->toPlainText(), QString());
    EXPECT_EQ(cells[2]->toPlainText(), QString());
    test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(1));
    cells = CellsOf(Visible());
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->toPlainText(), L("Fill the dog"));
    EXPECT_EQ(cells[1]->toPlainText(), L("dog"));
    EXPECT_EQ(cells[2]->toPlainText(), L("A dog why"));
    EXPECT_TRUE(File().NeedSaving());
}

// A click on a tree item leaves the keys with the tree: Delete right after
// it asks to delete what is selected and edits no text, whether the page on
// show was another one or already the one the clicked question needs.
TEST_F(MainWindowCommandsTest, DeleteRightAfterClickingATreeItemActsOnTheTree) {
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam()->Child(0));
    Window->NewQuestion(0, false);
    QApplication::processEvents();
    TTreeNode* first = Exam()->Child(0);
    TTreeNode* second = Exam()->Child(1);
    TypeQuestionText(L("XY2"));
    struct TCase {
        const char* Name;
        TTreeNode* From;
        Qt::KeyboardModifiers Modifiers;
        QString Prompt;
    };
    const std::vector<TCase> cases = {
        {"from the exam", Exam(), {}, L("Are you sure you want to delete this question?")},
        {"from another multiple-choice question", first, {}, L("Are you sure you want to delete this question?")},
        {"Ctrl+click from another multiple-choice question", first, Qt::ControlModifier,
         L("Are you sure you want to delete these items?")},
    };
    TExamTreeView* tree = Window->ExamTreeView();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::ClickTreeNode(tree, c.From);
        test::ClickTreeNode(tree, second, c.Modifiers);
        ASSERT_EQ(tree->FocusedNode(), second);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(tree))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        Boxes.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_EQ(Boxes, QStringList{c.Prompt});
        ASSERT_EQ(Exam()->ChildCount(), 2);
        Select(second);
        EXPECT_EQ(QuestionCell()->toPlainText(), L("XY2"));
    }
}

// After a delete the status bar names the node selected in its place and
// counts what is left.
TEST_F(MainWindowCommandsTest, TheStatusBarFollowsADelete) {
    Window->Action(L("acFileNew"))->trigger();
    for (int i = 0; i < 3; ++i) {
        Select(Exam()->Child(Exam()->ChildCount() - 1));
        Window->NewQuestion(0, false);
        QApplication::processEvents();
    }
    ASSERT_EQ(Exam()->ChildCount(), 4);
    const auto position = [this] { return Window->StatusPanel(0)->text(); };
    const auto says = [this](int AIndex, int ACount) {
        return Exam()->Text() + L("   ") + Exam()->Child(AIndex)->Text() + L(" of ") + QString::number(ACount);
    };
    // The last question gives way to the one before it, a middle one to
    // the one after it.
    struct TCase {
        int Deleted;
        int Shown;
    };
    TExamTreeView* tree = Window->ExamTreeView();
    for (const TCase& c : {TCase{3, 2}, TCase{1, 1}}) {
        SCOPED_TRACE(c.Deleted);
        const int before = Exam()->ChildCount();
        test::ClickTreeNode(tree, Exam()->Child(c.Deleted));
        EXPECT_EQ(position(), says(c.Deleted, before));
        Answers.push_back(IDYES);
        QTest::keyClick(tree, Qt::Key_Delete);
        ASSERT_EQ(Exam()->ChildCount(), before - 1);
        ASSERT_EQ(tree->FocusedNode(), Exam()->Child(c.Shown));
        EXPECT_EQ(position(), says(c.Shown, before - 1));
    }
}

// The choices' heading says how many may be correct: one for a
// single-select question, all that are for a multiple-select one.
TEST_F(MainWindowCommandsTest, TheChoicesHeadingFollowsTheAnswerType) {
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam()->Child(0));
    Window->NewQuestion(1, false);
    QApplication::processEvents();
    auto headings = [this] {
        QStringList texts;
        for (TEditTable* table : Visible()->findChildren<TEditTable*>())
            if (table->isVisible())
                texts << table->CaptionLabel()->text();
        return texts;
    };
    Select(Exam()->Child(0));
    EXPECT_TRUE(headings().contains(L("Available Choices (select the choice that is correct)"))) << headings().join(L("; ")).toStdString();
    Select(Exam()->Child(1));
    EXPECT_TRUE(headings().contains(L("Available Choices (select all choices that are correct)"))) << headings().join(L("; ")).toStdString();
    // Russian has its own words for the single kind.
    Store->SetCurrentLanguage(QStringLiteral("Русский"));
    EXPECT_EQ(LocalizedText(L("CHOICES_TEXT_EDIT_TABLE_CAPTION_SINGLE")), L("Варианты ответа (отметьте правильный вариант)"));
    Store->SetCurrentLanguage(QStringLiteral("English"));
}

// The open dialog starts where the author last opened or saved a file,
// also in a later run: the folder is kept in the database whichever way
// the file was named, and a save comes before any open without failing.
TEST_F(MainWindowCommandsTest, TheLastFolderIsKeptForTheOpenDialogOfTheNextRun) {
    Window->ExamFile().CloseFile();
    Window.reset();
    QDir(Dir.path()).mkpath(L("saved"));
    const QString saved = Dir.filePath(L("saved/first.zel"));
    {
        TZELDesignerMainForm window(Database.get());
        window.OnAskSaveFileName = [&](const QString&) { return saved; };
        window.Action(L("acFileNew"))->trigger();
        window.Action(L("acFileSaveAs"))->trigger();
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
        window.ExamFile().CloseFile();
    }
    // The next run reads it.
    EXPECT_EQ(ReadDesignerInitialDir(*Database), Dir.filePath(L("saved")));
    MakeWindow();
}

// CAP and NUM show the lock keys only where the platform tells their
// state; offscreen it does not, and they stay grey through every update.
TEST_F(MainWindowCommandsTest, TheLockKeyPanelsStayGreyWhereTheStateIsUnknown) {
    ASSERT_FALSE(ReadLockKeys().has_value());
    Window->Action(L("acFileNew"))->trigger();
    Window->UpdateCommandStates();
    QStringList seen;
    for (QLabel* label : Window->statusBar()->findChildren<QLabel*>())
        if (label->text() == L("CAP") || label->text() == L("NUM")) {
            seen << label->text();
            EXPECT_FALSE(label->isEnabled()) << label->text().toStdString();
        }
    seen.sort();
    EXPECT_EQ(seen, (QStringList{L("CAP"), L("NUM")}));
    EXPECT_EQ(Window->findChild<QTimer*>(L("LockKeyTimer")), nullptr);
}

// ---- language menu ----

TEST_F(MainWindowCommandsTest, TheLanguageMenuListsAutoTheLanguagesAndCustomWithTheCurrentChecked) {
    QMenu* menu = Window->Menu(L("mnuChangeLanguage"));
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    QStringList checked;
    for (QAction* item : menu->actions()) {
        captions << item->text();
        if (item->isChecked())
            checked << item->text();
    }
    EXPECT_EQ(captions, (QStringList{L("Auto"), L("English"), L("Русский"), L("Custom Language...")}));
    EXPECT_EQ(checked, QStringList{L("English")});

    Store->SetCurrentLanguage(L("Auto"));
    Window->BuildLanguageMenu();
    EXPECT_TRUE(menu->actions().value(0)->isChecked());
    EXPECT_FALSE(menu->actions().value(1)->isChecked());
}

TEST_F(MainWindowCommandsTest, ChoosingALanguageStoresItAndYesRestartsThroughHandoffAfterEverythingIsStored) {
    QMenu* menu = Window->Menu(L("mnuChangeLanguage"));
    const QString product = QStringLiteral("Software\\") + L("ZEL Rida Zizerediz");
    // The checked one: nothing at all.
    menu->actions().value(1)->trigger();
    EXPECT_TRUE(Boxes.isEmpty());

    // Another one, No: stored for the next start, the program goes on. The
    // question already speaks the chosen language.
    Answers = {IDNO};
    menu->actions().value(2)->trigger();
    EXPECT_EQ(Boxes, QStringList{L("Чтобы применить язык, программу нужно перезапустить. Перезапустить сейчас?")});
    EXPECT_EQ(RegistryValue(product, L("app_language")), L("Русский"));
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Restarts.isEmpty());

    // Auto, Yes: the window closes and Handoff gets the program's path, once
    // the settings, the recent files, the bounds and the language are kept.
    const QString path = Dir.filePath(L("recent.zel"));
    SaveNames << path;
    Window->Action(L("acFileNew"))->trigger();
    Window->Action(L("acFileSave"))->trigger();
    QStringList storedAtRestart;
    Window->OnRestart = [&](const QString& AProgram) {
        Restarts << AProgram;
        storedAtRestart << RegistryValue(product, L("app_language"))
                        << RegistryValue(AppRegistryManager->ApplicationKey() + L("\\MRU"), L("MRU1"))
                        << RegistryValue(product, L("designer_startup_width"));
    };
    Boxes.clear();
    Answers = {IDYES};
    menu->actions().value(0)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Restarts, QStringList{QCoreApplication::applicationFilePath()});
    ASSERT_EQ(storedAtRestart.size(), 3);
    EXPECT_EQ(storedAtRestart[0], L("Auto"));
    EXPECT_EQ(storedAtRestart[1], path);
    EXPECT_FALSE(storedAtRestart[2].isEmpty());
}

TEST_F(MainWindowCommandsTest, TheCustomLanguageItemOpensTheDialogAndTheMenuShowsWhatWasAdded) {
    QAction* custom = Window->Menu(L("mnuChangeLanguage"))->actions().last();
    ASSERT_EQ(custom->text(), L("Custom Language..."));
    bool shown = false;
    Window->OnCustomLanguagesShown = [&](QDialog& ADialog) {
        shown = qobject_cast<designer::TCustomLanguageForm*>(&ADialog) != nullptr && ADialog.isVisible();
        Store->AddCustomLanguage({L("LANGUAGE_TITLE=Esperanto"), L("LANGUAGE_INFO=Z"), L("LANGUAGE_VERSION=1")});
        ADialog.accept();
    };
    custom->trigger();
    EXPECT_TRUE(shown);
    QStringList captions;
    for (QAction* item : Window->Menu(L("mnuChangeLanguage"))->actions())
        captions << item->text();
    EXPECT_EQ(captions, (QStringList{L("Auto"), L("English"), L("Русский"), L("Esperanto"), L("Custom Language...")}));
}


// ---- the password of a reopened file ----

class PasswordReopenTest : public MainWindowCommandsTest {
protected:
    // A saved file that asks for "Open Sesame".
    QString MakeProtectedFile() {
        const QString path = Dir.filePath(L("locked.zel"));
        SaveNames << path;
        Window->Action(L("acFileNew"))->trigger();
        File().FileProperties().UsePassword = true;
        File().FileProperties().Password = L("Open Sesame");
        File().OnFileChangedProc();
        Window->Action(L("acFileSave"))->trigger();
        Window->Action(L("acFileClose"))->trigger();
        EXPECT_EQ(Window->windowTitle(), L("ZEL Designer"));
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        Bytes = file.readAll();
        return path;
    }
    // Types each text in turn into the password prompt and presses OK;
    // an empty text presses Cancel.
    void AnswerPrompt(QStringList ATexts) {
        OnNextModal([this, ATexts](QWidget* AWidget) mutable {
            auto* form = qobject_cast<TEnterPasswordForm*>(AWidget);
            ASSERT_NE(form, nullptr);
            PromptFile = form->FileName();
            for (const QString& text : ATexts) {
                if (text.isEmpty()) {
                    QTest::mouseClick(form->cmdCancel(), Qt::LeftButton);
                    return;
                }
                form->txtPassword()->setText(text);
                // The prompt is never handed the file's password.
                EXPECT_NE(form->RightPassword(), L("Open Sesame"));
                QTest::mouseClick(form->cmdOK(), Qt::LeftButton);
            }
        });
    }
    QByteArray Bytes;
    QString PromptFile;
};

TEST_F(PasswordReopenTest, TheRightPasswordOpensTheFileAfterAWrongOneWasRefused) {
    OpenName = MakeProtectedFile();
    AnswerPrompt({L("open sesame"), L("Open Sesame")});
    Window->Action(L("acFileOpen"))->trigger();
    EXPECT_EQ(Boxes, QStringList{L("The password is incorrect. Please retype the password. Letters in passwords must be "
                                   "typed using correct case.")});
    EXPECT_EQ(PromptFile, OpenName);
    EXPECT_EQ(Window->windowTitle(), L("locked - ZEL Designer"));
    EXPECT_TRUE(File().IsOpened());
}

TEST_F(PasswordReopenTest, CancelLeavesNothingOpenNoMessageAndTheFileAsItWas) {
    OpenName = MakeProtectedFile();
    AnswerPrompt({L("wrong"), QString()});
    Window->Action(L("acFileOpen"))->trigger();
    EXPECT_EQ(Boxes.size(), 1);  // the wrong password's, none for Cancel
    EXPECT_EQ(Window->windowTitle(), L("ZEL Designer"));
    EXPECT_FALSE(File().IsOpened());
    QFile file(OpenName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Bytes);
    // The file is not held: it opens again.
    AnswerPrompt({L("Open Sesame")});
    Window->Action(L("acFileOpen"))->trigger();
    EXPECT_TRUE(File().IsOpened());
}

// ---- files that cannot be opened ----

// A named pipe called like an exam is refused at once, from the Open command
// and from the command line, instead of holding the window until someone
// writes to it; a file the player holds is named as in use in the
// designer's own words.
TEST_F(MainWindowCommandsTest, APipeOrAHeldFileIsRefusedWithTheDesignersOwnWords) {
    const QString pipe = Dir.filePath(L("pipe.zel"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    OpenName = pipe;
    Window->Action(L("acFileOpen"))->trigger();
    EXPECT_EQ(Boxes, QStringList{NotARegularFileMessage(pipe)});
    EXPECT_FALSE(File().IsOpened());
    EXPECT_EQ(Window->windowTitle(), L("ZEL Designer"));
    // Named on the command line, it is refused before any read waits on it.
    Boxes.clear();
    Window->ProcessCommandLine({pipe});
    EXPECT_EQ(Boxes, QStringList{NotARegularFileMessage(pipe)});
    EXPECT_FALSE(File().IsOpened());

    // Saved, closed, then held the way the player holds an exam it reads.
    const QString held = Dir.filePath(L("held.zel"));
    Window->Action(L("acFileNew"))->trigger();
    SaveNames = {held};
    Window->Action(L("acFileSave"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(held));
    ASSERT_TRUE(File().QueryCloseDocument());
    Boxes.clear();
    TFileStream player(held, fmOpenRead | fmShareDenyWrite);
    OpenName = held;
    Window->Action(L("acFileOpen"))->trigger();
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].contains(L("in use"))) << Boxes[0].toStdString();
    EXPECT_FALSE(Boxes[0].contains(L("exam list"))) << "a player's words";
    EXPECT_FALSE(File().IsOpened());
}

// ---- stored panel sizes ----

TEST_F(MainWindowCommandsTest, CommentHeightAndDividerAreRestoredClampedAndStoredOnClose) {
    const QString key = AppRegistryManager->ApplicationKey();
    QSplitter* split = Window->findChild<QSplitter*>(L("splProperties"));
    ASSERT_NE(split, nullptr);
    struct TCase {
        const char* Stored;
        int Expected;  // -1: what the panel leaves
    } cases[] = {{"10", 30}, {"90", 90}, {"100000", -1}};
    for (const TCase& c : cases) {
        Window.reset();
        {
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKey(key, true));
            registry.WriteString(L("CommentHeight"), L(c.Stored));
            registry.WriteString(L("Divider"), L("70"));
        }
        MakeWindow();
        QApplication::processEvents();
        split = Window->findChild<QSplitter*>(L("splProperties"));
        const int comment = split->sizes().value(1);
        if (c.Expected > 0)
            EXPECT_EQ(comment, c.Expected) << c.Stored;
        else
            EXPECT_EQ(comment, split->height() - split->handleWidth() - 33) << c.Stored;
        EXPECT_EQ(Window->PropertyInspector()->Divider(), 70);
    }
    // The grid's name column follows the divider.
    TPropertyInspector* grid = Window->PropertyInspector();
    EXPECT_GE(grid->columnWidth(0), grid->viewport()->width() * 70 / 100);

    // The author drags both; closing stores what was dragged.
    split->setSizes({split->height() - 80, 80});
    grid->header()->resizeSection(0, grid->viewport()->width() * 40 / 100);
    EXPECT_EQ(grid->Divider(), 40);
    Window->close();
    EXPECT_EQ(RegistryValue(key, L("CommentHeight")), L("80"));
    EXPECT_EQ(RegistryValue(key, L("Divider")), L("40"));

    // The default layout puts both back.
    MakeWindow();
    QApplication::processEvents();
    Window->Action(L("acViewSetDefaultLayout"))->trigger();
    EXPECT_EQ(Window->findChild<QSplitter*>(L("splProperties"))->sizes().value(1), 60);
    EXPECT_EQ(Window->PropertyInspector()->Divider(), 50);
}

// ---- editor pages made on first use ----

TEST_F(MainWindowCommandsTest, EditorPagesAreMadeWhenFirstNeededWithTheSettingsGivenBefore) {
    const QString key = AppRegistryManager->ApplicationKey();
    auto madeCount = [this] {
        int made = 0;
        for (int kind = 0; kind < PageKindCount; ++kind)
            made += Window->FrameCollection().MadePage(TPageKind(kind)) != nullptr;
        return made;
    };
    // A start without a file makes no page; closing it stores the picture
    // pages' splitter height as the window was given it.
    Window.reset();
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(key, true));
        registry.WriteString(L("SplitterHeight"), L("210"));
    }
    MakeWindow();
    EXPECT_EQ(madeCount(), 0);
    EXPECT_EQ(Window->FrameCollection().GetSplitterHeight(), 210);
    Window->close();
    EXPECT_EQ(RegistryValue(key, L("SplitterHeight")), L("210"));
    EXPECT_EQ(madeCount(), 0);

    MakeWindow();
    // A checker chosen before the pages exist is the one they get.
    THunspellChecker* checker = Window->SpellChecker();
    ASSERT_NE(checker, nullptr);
    Window->Action(L("acFileNew"))->trigger();
    QApplication::processEvents();
    Select(Exam()->Child(0));
    struct TCase {
        quint8 Type;
        TPageKind Kind;
        const char* Class;
        bool Picture;
    } cases[] = {
        {0, TPageKind::pkMultipleChoice, "zel::TMultipleChoiceFrame", false},
        {1, TPageKind::pkMultipleChoice, "zel::TMultipleChoiceFrame", false},
        {8, TPageKind::pkFillInTheBlank, "zel::TFillInTheBlankFrame", false},
        {2, TPageKind::pkSelectAndPlace, "zel::TSelectAndPlaceFrame", true},
        {3, TPageKind::pkPointAndShoot, "zel::TPointAndShootFrame", true},
        {9, TPageKind::pkHotArea, "zel::THotAreaFrame", true},
        {4, TPageKind::pkCreateATree, "zel::TCreateATreeFrame", true},
        {5, TPageKind::pkCreateATree, "zel::TCreateATreeFrame", true},
        {7, TPageKind::pkDropAndConnect, "zel::TDropAndConnectFrame", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Type));
        Window->NewQuestion(c.Type, false);
        QApplication::processEvents();
        TDesignFrame* page = Window->FrameCollection().MadePage(c.Kind);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Visible(), page);
        EXPECT_STREQ(page->metaObject()->className(), c.Class);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->RVAddictSpellLink, checker);
        if (c.Picture) {
            EXPECT_EQ(page->GetSplitterHeight(), 210);
        }
    }
    // The exam page is wired to the window when it is made: its Show
    // Properties button shows the window's panel.
    EXPECT_EQ(Window->FrameCollection().MadePage(TPageKind::pkExam), nullptr);
    Select(Exam());
    ASSERT_EQ(Visible(), Window->FrameCollection().MadePage(TPageKind::pkExam));
    EXPECT_EQ(Window->ExamFrame()->OperationsLink, &Window->Operations());
    auto* panel = Window->findChild<QDockWidget*>(L("PropertyPanel"));
    ASSERT_NE(panel, nullptr);
    panel->hide();
    RunCommand(Window.get(), [&] { Window->ExamFrame()->OnShowPropertiesLink(Window->ExamFrame()); });
    EXPECT_TRUE(panel->isVisible());
    // Moving one picture page's splitter moves the others, made or not.
    Window->FrameCollection().SetSplitterHeight(150);
    EXPECT_EQ(Window->FrameCollection().MadePage(TPageKind::pkHotArea)->GetSplitterHeight(), 150);
    EXPECT_EQ(Window->FrameCollection().GetSplitterHeight(), 150);
    // Closing the file with some pages never made (case study) hides all.
    EXPECT_EQ(Window->FrameCollection().MadePage(TPageKind::pkCaseStudy), nullptr);
    File().CloseFile();
    QApplication::processEvents();
    EXPECT_EQ(Visible(), nullptr);
    Window->close();
    EXPECT_EQ(RegistryValue(key, L("SplitterHeight")), L("150"));
}

// ---- pictures and What's This ----

TEST_F(MainWindowCommandsTest, EveryToolBarCommandHasItsOwnPictureAndAGreyFormWhenDisabled) {
    QList<QImage> seen;
    for (const char* bar : {"StandardToolbar", "NavigationToolbar", "ExamExplorerToolbar", "PropertiesToolbar"}) {
        for (QAction* action : Window->Toolbar(L(bar))->actions()) {
            if (action->isSeparator())
                continue;
            SCOPED_TRACE(action->objectName().toStdString());
            ASSERT_FALSE(action->icon().isNull());
            const QImage normal = action->icon().pixmap(16, 16).toImage();
            const QImage grey = action->icon().pixmap(16, 16, QIcon::Disabled).toImage();
            int inked = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    inked += qAlpha(normal.pixel(x, y)) > 0;
            EXPECT_GT(inked, 12);
            EXPECT_NE(normal, grey);
            if (action->objectName() != L("acFileNew")) {
                EXPECT_FALSE(seen.contains(normal));
            }
            seen << normal;
        }
    }
    // New takes the picture of the kind it makes.
    const QImage standard = Window->Action(L("acFileNew"))->icon().pixmap(16, 16).toImage();
    Window->Action(L("acFileNewCaseStudyExam"))->trigger();
    EXPECT_NE(Window->Action(L("acFileNew"))->icon().pixmap(16, 16).toImage(), standard);
    EXPECT_EQ(Window->Action(L("acFileNew"))->icon().pixmap(16, 16).toImage(),
              DesignerToolbarIcon(1).pixmap(16, 16).toImage());
}

TEST(DrawnIcons, AreDrawnOnFirstUseAndMatchASetOfPixmapsAtEverySize) {
    // Drawn only for the sizes asked, each once.
    QList<int> drawn;
    const QIcon counted = DrawnIcon(
        [&drawn](int ASize) {
            drawn << ASize;
            QPixmap pixmap(ASize, ASize);
            pixmap.fill(Qt::red);
            return pixmap;
        },
        {16, 24, 32});
    const QIcon copy = counted;
    EXPECT_FALSE(copy.isNull());
    EXPECT_TRUE(drawn.isEmpty());
    EXPECT_EQ(copy.pixmap(20, 20).size(), QSize(20, 20));
    EXPECT_EQ(copy.pixmap(24, 24).size(), QSize(24, 24));
    EXPECT_EQ(copy.actualSize(QSize(64, 64)), QSize(32, 32));
    EXPECT_EQ(drawn, (QList<int>{24, 32}));
    // Every picture, at sizes between and beyond the drawn ones, normal and
    // greyed, painted or taken as a pixmap, as the same pixmaps in a set.
    for (int index : DesignerToolbarImageIndexes()) {
        SCOPED_TRACE(index);
        const QIcon icon = DesignerToolbarIcon(index);
        QIcon set;
        for (int size : {16, 24, 32})
            set.addPixmap(DesignerToolbarIcon(index).pixmap(size, size));
        for (int size : {12, 16, 20, 24, 28, 32, 48})
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                SCOPED_TRACE(size);
                EXPECT_EQ(icon.pixmap(size, size, mode).toImage(), set.pixmap(size, size, mode).toImage());
                QImage painted(50, 50, QImage::Format_ARGB32_Premultiplied);
                QImage expected = painted;
                painted.fill(Qt::transparent);
                expected.fill(Qt::transparent);
                QPainter first(&painted);
                icon.paint(&first, QRect(3, 5, size, size + 2), Qt::AlignCenter, mode);
                first.end();
                QPainter second(&expected);
                set.paint(&second, QRect(3, 5, size, size + 2), Qt::AlignCenter, mode);
                second.end();
                EXPECT_EQ(painted, expected);
            }
    }
}

// The tables of designer/ToolbarImagePixels.cpp for the pictures AIndexes
// as ADraw draws them now: printed by the test below when the kept pixels
// and the drawings part.
std::string PixelSetSource(const char* AName, const QList<int>& AIndexes, const std::function<QPixmap(int)>& ADraw) {
    const std::string symbols = ToolbarPixelSymbols;
    const int base = int(symbols.size());
    std::string colours, pictures;
    int first = 0;
    char text[64];
    for (int index : AIndexes) {
        const QImage image = ADraw(index).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The picture's colours, the most used first (transparent always).
        QMap<QRgb, int> uses;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++uses[reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]];
        QList<QPair<int, QRgb>> order;
        for (auto it = uses.cbegin(); it != uses.cend(); ++it)
            order.append({it.key() == 0 ? std::numeric_limits<int>::min() : -it.value(), it.key()});
        std::sort(order.begin(), order.end());
        QMap<QRgb, int> places;
        std::snprintf(text, sizeof text, "    // %d\n   ", index);
        colours += text;
        for (int k = 0; k < order.size(); ++k) {
            places[order[k].second] = k;
            std::snprintf(text, sizeof text, " 0x%08x,", order[k].second);
            colours += k && k % 6 == 0 ? std::string("\n   ") + text : std::string(text);
        }
        colours += "\n";
        const int width = order.size() <= base ? 1 : 2;
        std::snprintf(text, sizeof text, "    {%d, %d, %d,\n", index, first, width);
        pictures += text;
        for (int y = 0; y < image.height(); ++y) {
            pictures += "     \"";
            for (int x = 0; x < image.width(); ++x) {
                const int place = places[reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]];
                if (width == 2)
                    pictures += symbols[place / base];
                pictures += symbols[place % base];
            }
            pictures += y + 1 == image.height() ? "\"},\n" : "\"\n";
        }
        first += int(order.size());
    }
    return std::string("const QRgb ") + AName + "Colours[] = {\n" + colours + "};\n\nconst TToolbarPixelPicture " +
           AName + "Pictures[] = {\n" + pictures + "};\n";
}

std::string ToolbarPixelsSource() {
    return PixelSetSource("Main", DesignerToolbarImageIndexes(),
                          [](int AIndex) { return DrawDesignerToolbarPicture(AIndex, MainToolbarPixels.Side); }) +
           "\n" + PixelSetSource("Formatting", FormattingToolbarPictureIndexes(), DrawFormattingToolbarPicture);
}

// The tool bars show the pictures at 24 pixels from their kept pixels, and
// greyed from those pixels in colours the style greys once: each must be
// what the drawing and Qt's greying of it give, for the designer's style,
// plain Fusion and another style, and again after the palette changes.
TEST(DrawnIcons, TheKeptPixelsAreTheDrawingsNormalAndGreyed) {
    struct TSet {
        const char* Name;
        const TToolbarPixelSet& Pixels;
        QList<int> Indexes;
        std::function<QPixmap(int)> Draw;  // as drawn
        QList<int> Sizes;                  // the sizes the icon draws
        std::function<QIcon(int)> Icon;    // as the tool bars get it
    };
    const std::vector<TSet> sets = {
        {"main", MainToolbarPixels, DesignerToolbarImageIndexes(),
         [](int AIndex) { return DrawDesignerToolbarPicture(AIndex, MainToolbarPixels.Side); }, {16, 24, 32},
         DesignerToolbarIcon},
        {"formatting", FormattingToolbarPixels, FormattingToolbarPictureIndexes(), DrawFormattingToolbarPicture, {16},
         [](int AIndex) {
             return KeptPixelIcon([AIndex](int) { return DrawFormattingToolbarPicture(AIndex); }, {16},
                                  FormattingToolbarPixels, AIndex);
         }},
    };
    bool kept = true;
    for (const TSet& set : sets) {
        SCOPED_TRACE(set.Name);
        kept = kept && set.Pixels.PictureCount == set.Indexes.size();
        for (int index : set.Indexes) {
            SCOPED_TRACE(index);
            const QImage drawn = set.Draw(index).toImage();
            const QImage shown = set.Icon(index).pixmap(set.Pixels.Side, set.Pixels.Side).toImage();
            EXPECT_EQ(shown.format(), drawn.format());
            kept = kept && shown == drawn;
        }
    }
    EXPECT_TRUE(kept) << "the drawings changed: designer/ToolbarImagePixels.cpp should hold\n" << ToolbarPixelsSource();

    const QString style = QApplication::style()->name();
    // Each icon made once, as a tool button holds it: its greyed form is
    // kept between paints and must follow the style and palette. The
    // reference is Qt's icon of the drawn pixmaps.
    struct TIcons {
        QIcon Ours;
        QIcon Drawn;
    };
    std::vector<TIcons> icons;
    for (const TSet& set : sets)
        for (int index : set.Indexes) {
            QIcon drawn;
            for (int size : set.Sizes)
                drawn.addPixmap(size == set.Pixels.Side ? set.Draw(index) : set.Icon(index).pixmap(size, size));
            icons.push_back({set.Icon(index), drawn});
        }
    const auto expectGreyedAsQt = [&](const char* AWhen) {
        SCOPED_TRACE(AWhen);
        for (const TIcons& icon : icons)
            for (const QSize size : {QSize(16, 16), QSize(20, 20), QSize(24, 24), QSize(24, 18), QSize(32, 32)})
                for (QIcon::Mode mode : {QIcon::Disabled, QIcon::Normal, QIcon::Active}) {
                    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " " << int(mode));
                    EXPECT_EQ(icon.Ours.pixmap(size, mode).toImage(), icon.Drawn.pixmap(size, mode).toImage());
                }
    };
    QApplication::setStyle(new TMainToolbarStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    expectGreyedAsQt("the designer's style");
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Disabled, QPalette::Window, QColor(0x40, 0x90, 0x20));
    QApplication::setPalette(palette);
    expectGreyedAsQt("another palette");
    QApplication::setPalette(QPalette());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    expectGreyedAsQt("Fusion");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    expectGreyedAsQt("another style");
    QApplication::setStyle(QStyleFactory::create(style));
}

TEST_F(MainWindowCommandsTest, ToolBarButtonsExplainThemselvesInWhatsThisMode) {
    struct TCase {
        const char* Bar;
        const char* Action;
        QString Text;
    } cases[] = {
        {"StandardToolbar", "acFileOpen", L("Open: opens an exam file.")},
        {"StandardToolbar", "acEditReplace",
         L("Replace: searches the texts of the exam file and replaces what it finds.")},
        {"NavigationToolbar", "acExamGoTo", L("Go To: goes to a question by exam, question set and number.")},
        {"PropertiesToolbar", "acPropertiesSortAlpha", L("Alphabetic: lists the properties by name.")},
    };
    for (const TCase& c : cases) {
        QWidget* button = Window->Toolbar(L(c.Bar))->widgetForAction(Window->Action(L(c.Action)));
        ASSERT_NE(button, nullptr) << c.Action;
        EXPECT_EQ(button->whatsThis(), c.Text) << c.Action;
    }
    // Delete has no help number and so no text.
    EXPECT_TRUE(Window->Action(L("acEditDelete"))->whatsThis().isEmpty());
    Window->Action(L("acHelpWhatsThis"))->trigger();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // While it is on, F1 asks for no help.
    Window->Action(L("acHelpContents"))->trigger();
    EXPECT_TRUE(Boxes.isEmpty());
    QWhatsThis::leaveWhatsThisMode();
    // Contents without installed help says so.
    Window->Action(L("acHelpContents"))->trigger();
    EXPECT_EQ(Boxes, QStringList{L("The help is not installed with this copy of the program.")});
}

// ---- spelling ----

TEST_F(MainWindowCommandsTest, PagesSpellWithTheWindowsCheckerAndTheOptionsChangeItsDictionary) {
    ASSERT_NE(Window->SpellChecker(), nullptr);
    ASSERT_TRUE(Window->SpellChecker()->IsAvailable());
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam()->Child(0));
    ASSERT_EQ(Visible()->RVAddictSpellLink, Window->SpellChecker());
    EXPECT_NE(QuestionCell()->document()->findChild<TLiveSpelling*>(), nullptr);
    EXPECT_FALSE(Window->SpellChecker()->WordAcceptable(L("привет")));

    if (!AvailableDictionaries().contains(L("ru_RU")))
        GTEST_SKIP() << "no Russian dictionary installed";
    OnNextModal([](QWidget* AWidget) {
        auto* form = qobject_cast<TSpellingOptionsForm*>(AWidget);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->DictionaryComboBox()->currentText(), L("en_US"));
        form->DictionaryComboBox()->setCurrentText(L("ru_RU"));
        form->accept();
    });
    Window->Action(L("acSpellCheckingOptions"))->trigger();
    EXPECT_EQ(ChosenDictionary(), L("ru_RU"));
    EXPECT_TRUE(Window->SpellChecker()->WordAcceptable(L("привет")));
    EXPECT_EQ(Visible()->RVAddictSpellLink, Window->SpellChecker());
    StoreChosenDictionary(L("en_US"));
}

// Shown in Russian, the spelling options stand wide enough for their bold
// caption beside the title bar's icon and buttons, as they do in English:
// the window once took the width of its fields alone and the Russian caption
// was cut short in the title bar.
TEST_F(MainWindowCommandsTest, TheSpellingOptionsCaptionShowsWholeInEitherLanguage) {
    for (const char* language : {"Русский", "English"}) {
        SCOPED_TRACE(language);
        Store->SetCurrentLanguage(QString::fromUtf8(language));
        TSpellingOptionsForm form(Window.get());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QFont bold = form.font();
        bold.setBold(true);
        const int caption = QFontMetrics(bold).horizontalAdvance(form.windowTitle());
        // The caption is drawn in bold; about a hundred pixels go to the
        // icon and the three buttons.
        EXPECT_GE(form.width(), caption + 100) << form.width() << " for a caption of " << caption;
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }
    Store->SetCurrentLanguage(QStringLiteral("English"));
}

TEST(DesignerSpellingTest, OnlyInstalledDictionariesWithBothFilesAreOffered) {
    QTemporaryDir folder;
    // A pair with an empty name is hidden and never offered: an empty choice
    // names no dictionary.
    for (const char* name : {"en_GB.aff", "en_GB.dic", "de_DE.dic", "fr_FR.aff", ".aff", ".dic"}) {
        QFile file(folder.filePath(L(name)));
        file.open(QIODevice::WriteOnly);
    }
    EXPECT_EQ(AvailableDictionaries(folder.path()), QStringList{L("en_GB")});
    // A stored name that is no installed dictionary (or a path, or nothing)
    // falls back.
    for (const char* stored : {"../../etc/passwd", ""}) {
        StoreChosenDictionary(L(stored));
        EXPECT_EQ(ChosenDictionary(), L("en_US")) << stored;
    }
    StoreChosenDictionary(L("en_US"));
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST_F(MainWindowCommandsTest, LocalizingTheWindowAtStartKeepsOneHelpMenuAndTheComposedCaptions) {
    AddCheckForUpdateMenu(*Window);
    Store->LocalizeForm(Window.get());
    Window->AfterLocalization();
    QStringList help;
    for (QMenu* menu : Window->menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (menu->objectName() == L("mnuHelp"))
            help << menu->title();
    EXPECT_EQ(help, QStringList{L("&Help")});
    QStringList items;
    for (QAction* action : Window->Menu(L("mnuHelp"))->actions())
        if (!action->isSeparator())
            items << action->text();
    EXPECT_EQ(items, (QStringList{L("&Contents"), L("&Quick Start"),
                                  L("ZEL Rida Zizerediz on the &Web"), L("Check for &Update..."),
                                  L("&About ZEL Designer")}));
    EXPECT_EQ(Window->Menu(L("mnuChangeLanguage"))->actions().size(), 4);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// Pictures of the window and its new dialogs for a person to look at
// (written to the temporary folder).
TEST_F(MainWindowCommandsTest, PicturesOfTheWindowTheReplaceDialogAndTheSpellingOptions) {
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam()->Child(0));
    const QString folder = QDir::temp().filePath(L("zel_designer_shots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(Window->grab().save(folder + L("/window.png")));
    Window->Action(L("acEditReplace"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(ReplaceDialog(Window.get()).grab().save(folder + L("/replace.png")));
    {
        TSpellingOptionsForm options(Window.get());
        options.show();
        QApplication::processEvents();
        EXPECT_TRUE(options.grab().save(folder + L("/spelling.png")));
    }
    QMenu* view = Window->Menu(L("mnuView"));
    view->popup(Window->mapToGlobal(QPoint(60, 30)));
    QApplication::processEvents();
    EXPECT_TRUE(view->grab().save(folder + L("/view_menu.png")));
    view->hide();
    QMenu* language = Window->Menu(L("mnuChangeLanguage"));
    language->popup(Window->mapToGlobal(QPoint(60, 30)));
    QApplication::processEvents();
    EXPECT_TRUE(language->grab().save(folder + L("/language_menu.png")));
    language->hide();
    // The same in Russian.
    Window.reset();
    Store->SetCurrentLanguage(L("Русский"));
    MakeWindow();
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam()->Child(0));
    EXPECT_TRUE(Window->grab().save(folder + L("/window_ru.png")));
    Window->Action(L("acEditReplace"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(ReplaceDialog(Window.get()).grab().save(folder + L("/replace_ru.png")));
    QMenu* help = Window->Menu(L("mnuHelp"));
    help->popup(Window->mapToGlobal(QPoint(60, 30)));
    QApplication::processEvents();
    EXPECT_TRUE(help->grab().save(folder + L("/help_menu_ru.png")));
    help->hide();
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST_F(MainWindowCommandsTest, TheLayoutIsKeptBetweenRunsAndTheDefaultLayoutPutsTheDesignBack) {
    const QString key = AppRegistryManager->ApplicationKey();
    auto explorer = [this] { return Window->findChild<QDockWidget*>(L("ExamExplorerPanel")); };
    // No stored layout: the designed one; closing stores the author's.
    EXPECT_EQ(Window->dockWidgetArea(explorer()), Qt::LeftDockWidgetArea);
    Window->addDockWidget(Qt::RightDockWidgetArea, explorer());
    Window->close();
    EXPECT_FALSE(RegistryValue(key, L("Layout")).isEmpty());
    EXPECT_FALSE(RegistryValue(key, L("DefaultLayout")).isEmpty());

    MakeWindow();
    EXPECT_EQ(Window->dockWidgetArea(explorer()), Qt::RightDockWidgetArea);
    Window->Action(L("acViewToolbarsLock"))->setChecked(true);
    Window->Action(L("acViewToolbarsStandard"))->setChecked(false);
    Window->Action(L("acViewSetDefaultLayout"))->trigger();
    EXPECT_EQ(Window->dockWidgetArea(explorer()), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(Window->Toolbar(L("StandardToolbar"))->isVisible());
    EXPECT_TRUE(Window->Action(L("acViewToolbarsLock"))->isChecked());
    EXPECT_FALSE(Window->Toolbar(L("StandardToolbar"))->isMovable());

    // A stored layout that does not read leaves the designed one.
    Window->addDockWidget(Qt::RightDockWidgetArea, explorer());
    Window.reset();
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(key, true));
        registry.WriteString(L("Layout"), L("bm90IGEgbGF5b3V0"));
    }
    MakeWindow();
    EXPECT_EQ(Window->dockWidgetArea(explorer()), Qt::LeftDockWidgetArea);
}

TEST_F(MainWindowCommandsTest, TheTopDocksMenuTogglesTheThreeToolBarsAndTheLock) {
    std::unique_ptr<QMenu> menu(Window->createPopupMenu());
    QStringList items;
    for (QAction* action : menu->actions())
        items << (action->isSeparator() ? L("-") : action->objectName());
    EXPECT_EQ(items, (QStringList{L("acViewToolbarsStandard"), L("acViewToolbarsFormatting"),
                                  L("acViewToolbarsNavigation"), L("-"), L("acViewToolbarsLock")}));
    menu->actions().value(2)->trigger();
    EXPECT_FALSE(Window->Toolbar(L("NavigationToolbar"))->isVisible());
}

TEST_F(MainWindowCommandsTest, TheCommandLineOpensAFileMaximizedAndTheUpdateMarkOpensNothing) {
    const QString path = Dir.filePath(L("from command line.zel"));
    SaveNames << path;
    Window->Action(L("acFileNew"))->trigger();
    Window->Action(L("acFileSave"))->trigger();
    Window->Action(L("acFileClose"))->trigger();

    Window->ProcessCommandLine({L("update_success")});
    EXPECT_FALSE(Window->isMaximized());
    EXPECT_FALSE(File().IsOpened());

    Window->ProcessCommandLine({path});
    QApplication::processEvents();
    EXPECT_TRUE(Window->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(File().IsOpened());
    EXPECT_EQ(Window->windowTitle(), L("from command line - ZEL Designer"));
}

TEST_F(MainWindowCommandsTest, DroppedFilesOpenAnExamRefuseOtherKindsAndIgnoreMissingOnes) {
    const QString exam = Dir.filePath(L("dropped.zel"));
    SaveNames << exam;
    Window->Action(L("acFileNew"))->trigger();
    Window->Action(L("acFileSave"))->trigger();
    Window->Action(L("acFileClose"))->trigger();
    QFile picture(Dir.filePath(L("picture.png")));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("not really a picture");
    picture.close();

    auto drop = [this](const QString& APath) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(APath)});
        QDropEvent event(QPointF(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Qt hands a drop only to the drag's current target: the window
        // gets it directly, as from the file manager.
        static_cast<QObject*>(Window.get())->event(&event);
    };
    struct TCase {
        QString Path;
        QStringList Boxes;
        bool Opened;
    } cases[] = {
        {Dir.filePath(L("missing.zel")), {}, false},
        {picture.fileName(), {L("Unsupported file type.")}, false},
        {exam, {}, true},
    };
    for (const TCase& c : cases) {
        Boxes.clear();
        drop(c.Path);
        EXPECT_EQ(Boxes, c.Boxes) << c.Path.toStdString();
        EXPECT_EQ(File().IsOpened(), c.Opened) << c.Path.toStdString();
    }
    EXPECT_EQ(Window->windowTitle(), L("dropped - ZEL Designer"));
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

class WheelTest : public MainWindowCommandsTest {
protected:
    // A turn of AWheelDelta over APos of AWidget, as the system sends it.
    static void Turn(QWidget* AWidget, QPoint APos, int AWheelDelta) {
        QWheelEvent event(QPointF(APos), QPointF(AWidget->mapToGlobal(APos)), QPoint(), QPoint(0, AWheelDelta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(AWidget, &event);
    }
    // How many rows lie above the top row shown.
    int TopRow() {
        auto* tree = static_cast<QTreeView*>(Window->ExamTreeView());
        int above = -1;
        for (QModelIndex index = tree->indexAt(QPoint(2, 2)); index.isValid(); ++above)
            index = tree->indexAbove(index);
        return above;
    }
};

TEST_F(WheelTest, TheExamTreeScrollsOneLinePerNotchWhateverHasTheFocus) {
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam()->Child(0));
    for (int i = 0; i < 40; ++i)
        Window->NewQuestion(0, false);
    Window->ExamTreeView()->expandAll();
    QApplication::processEvents();
    Window->PropertyInspector()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Window->PropertyInspector()->hasFocus());
    QWidget* viewport = Window->ExamTreeView()->viewport();
    const QPoint middle = viewport->rect().center();
    Window->ExamTreeView()->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    ASSERT_EQ(TopRow(), 0);
    Turn(viewport, middle, -120);

    EXPECT_EQ(TopRow(), 1);
    // Fine wheels add up into notches.
    Turn(viewport, middle, -60);
    EXPECT_EQ(TopRow(), 1);
    Turn(viewport, middle, -60);
    EXPECT_EQ(TopRow(), 2);
    Turn(viewport, middle, 120);
    EXPECT_EQ(TopRow(), 1);
    // The turn went to the tree only: the grid kept its focus.
    EXPECT_TRUE(Window->PropertyInspector()->hasFocus());
}

TEST_F(WheelTest, AQuestionsTextScrollsByThePagesRuleAndDialogsKeepTheirOwnWheel) {
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam()->Child(0));
    TypeQuestionText(L("line"));
    TZELdit* cell = QuestionCell();
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(cell, Qt::Key_Return);
        QTest::keyClicks(cell, L("line"));
    }
    QApplication::processEvents();
    QAbstractScrollArea* editor = nullptr;
    for (QWidget* widget = cell->parentWidget(); widget && !editor; widget = widget->parentWidget())
        editor = qobject_cast<QAbstractScrollArea*>(widget);
    ASSERT_NE(editor, nullptr);
    QScrollBar* bar = editor->verticalScrollBar();
    // The cell grows with its text once the layout has run.
    QTest::qWait(100);
    ASSERT_GT(bar->maximum(), 4 * bar->singleStep());
    bar->setValue(0);
    // The pointer stays in the middle of the editor, over the cell.
    auto middle = [&] { return cell->viewport()->mapFrom(editor->viewport(), editor->viewport()->rect().center()); };
    Turn(cell->viewport(), middle(), -120);
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    Turn(cell->viewport(), middle(), -120);
    EXPECT_EQ(bar->value(), 4 * bar->singleStep());
    Turn(cell->viewport(), middle(), 120);
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());

    // Another window's widgets are not the main window's business.
    EXPECT_EQ(Window->WheelClaim(&ReplaceDialog(Window.get()), QPoint()), TWheelClaim::wcNone);
    EXPECT_EQ(Window->WheelClaim(Window->ExamTreeView()->viewport(), QPoint()), TWheelClaim::wcRoute);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST_F(MainWindowCommandsTest, ARecentFileThatWasDeletedIsNamedAndLeavesTheList) {
    const QString path = Dir.filePath(L("gone.zel"));
    SaveNames << path;
    Window->Action(L("acFileNew"))->trigger();
    Window->Action(L("acFileSave"))->trigger();
    Window->Action(L("acFileClose"))->trigger();
    ASSERT_EQ(Window->MRUList().Items().value(0), path);
    ASSERT_TRUE(QFile::remove(path));
    QMenu* recent = Window->findChild<QMenu*>(L("mnuFileMRU"));
    ASSERT_EQ(recent->actions().size(), 1);
    recent->actions().first()->trigger();
    // The message names the file without its folder.
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith(L("Cannot find the file \"gone.zel\".")));
    EXPECT_FALSE(Boxes[0].contains(Dir.path()));
    EXPECT_TRUE(Window->MRUList().Items().isEmpty());
    EXPECT_TRUE(recent->actions().isEmpty());
    EXPECT_FALSE(File().IsOpened());
}

TEST_F(MainWindowCommandsTest, RenamingAnExamInTheTreeRetitlesItAndChangesTheDocument) {
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam());
    TExamTreeView* tree = Window->ExamTreeView();
    tree->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(File().NeedSaving());
    Window->Action(L("acRenameExam"))->trigger();
    QApplication::processEvents();
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(L("Routing"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Exam()->Text(), L("Routing"));
    EXPECT_EQ(dynamic_cast<TZELExam*>(HolderOfNode(Exam()))->ExamTitle, L("Routing"));
    EXPECT_TRUE(File().NeedSaving());

    // A question has no caption of its own to rename.
    Select(Exam()->Child(0));
    tree->setFocus();
    Window->Action(L("acRenameExam"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(tree->viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(MainWindowCommandsTest, GoToSelectsTheQuestionAndAutoSaveTakesThePeriodFromItsDialog) {
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam()->Child(0));
    Window->NewQuestion(0, false);
    Window->NewQuestion(0, false);
    Select(File().ExamTree().FirstTop());
    OnNextModal([](QWidget* AWidget) {
        auto* form = qobject_cast<TGoToForm*>(AWidget);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ExamComboBox()->currentIndex(), 0);
        EXPECT_FALSE(form->QuestionSetComboBox()->isEnabled());
        form->QuestionNumberEdit()->setText(L("2"));
        QTest::mouseClick(form->GoToButton(), Qt::LeftButton);
    });
    Window->Action(L("acExamGoTo"))->trigger();
    EXPECT_EQ(Window->ExamTreeView()->FocusedNode(), Exam()->Child(1));
    EXPECT_EQ(Window->focusWidget(), Window->ExamTreeView());

    OnNextModal([](QWidget* AWidget) {
        auto* form = qobject_cast<TAutoSaveIntervalForm*>(AWidget);
        ASSERT_NE(form, nullptr);
        form->MinutesTrackBar()->setValue(12);
        form->accept();
    });
    Window->Action(L("acEnableAutoSave"))->trigger();
    EXPECT_EQ(Window->AutoSaver().Period(), 12);
    Window->Action(L("acDisableAutoSave"))->trigger();
    EXPECT_EQ(Window->AutoSaver().Period(), 0);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// The property grid fits its rows to its width: the values take what the
// names leave, with or without the vertical bar, and nothing scrolls sideways.
TEST_F(MainWindowCommandsTest, ThePropertyRowsFitTheGridWithAndWithoutTheVerticalBar) {
    Window->Action(L("acFileNew"))->trigger();
    Select(Exam()->Child(0));
    TPropertyInspector* grid = Window->PropertyInspector();
    QSplitter* split = Window->findChild<QSplitter*>(L("splProperties"));
    ASSERT_NE(split, nullptr);
    for (int comment : {60, split->height() - 120}) {
        split->setSizes({split->height() - comment, comment});
        QApplication::processEvents();
        SCOPED_TRACE(comment);
        EXPECT_EQ(grid->verticalScrollBar()->isVisible(), comment > 60);
        EXPECT_EQ(grid->header()->length(), grid->viewport()->width());
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    }
}

}  // namespace
}  // namespace zel
