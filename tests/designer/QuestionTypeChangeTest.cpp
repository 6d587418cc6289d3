// Changing a question's kind through the exam tree's Question Type menu of
// the real main window: every kind into every kind, the author going on on
// the new page, then the file saved and opened again.

#include "DesignerWindowTestSupport.h"
#include "designer/MainFormUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "designer/document/DesignerPageMap.h"
#include "designer/document/ExamTreeOperations.h"
#include "editors/CreateATreeFrameUnit.h"
#include "editors/DesignFrameUnit.h"
#include "editors/FillInTheBlankFrameUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zel::type_change_test {


struct TKindCase {
    const char* Name;
    int Tag;  // of the Question Type item
    quint8 Type;
};

// The nine kinds as the menu offers them without a case study.
const std::vector<TKindCase>& Kinds() {
    static const std::vector<TKindCase> kinds = {
        {"single select", 0, 0},    {"multiple select", 1, 1}, {"fill in the blank", 4, 8},
        {"select and place", 5, 2}, {"point and shoot", 6, 3}, {"hot area", 7, 9},
        {"create a tree", 8, 4},    {"build list", 9, 5},      {"drop and connect", 10, 7}};
    return kinds;
}

QString PlainTextOf(const QByteArray& ABlock) {
    TRichDocument document;
    TMemoryStream stream(ABlock);
    if (ABlock.isEmpty() || !document.TryLoadFromStream(stream))
        return QString();
    return document.PlainText().trimmed();
}

QString StoredQuestionText(const TQuestion& AQuestion) {
    TMemoryStream text;
    AQuestion.WriteQuestionText(text);
    return PlainTextOf(text.Bytes());
}

QString StoredExplanation(const TQuestion& AQuestion) {
    TMemoryStream text;
    AQuestion.WriteExplanationText(text);
    return PlainTextOf(text.Bytes());
}

class QuestionTypeChangeTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("kinds.zel"));
    }

    TQuestion* QuestionOf(TTreeNode* ANode) { return dynamic_cast<TQuestion*>(HolderOfNode(ANode)); }
    TDesignFrame* Visible() { return Window->FrameCollection().VisibleDesignFrame(); }
    TRichViewEditWrapper* Wrapper() { return Visible() ? Visible()->GetRichViewEditWrapper() : nullptr; }
    QString Join(const QStringList& ATexts) { return ATexts.join(QLatin1Char('\n')); }

    // The author scrolls the node into view and clicks it.
    void Click(TTreeNode* ANode) {
        TExamTreeView* tree = Window->ExamTreeView();
        tree->setFocus();
        if (ANode->Parent())
            ANode->Parent()->SetExpanded(true);
        QApplication::processEvents();
        tree->scrollTo(tree->Model()->IndexOf(ANode));
        test::ClickTreeNode(tree, ANode);
        ASSERT_EQ(Window->ExamFile().CurrentNode, ANode);
    }
    static void Type(TZELdit* ACell, const QString& AText) {
        ASSERT_NE(ACell, nullptr);
        ACell->setFocus();
        ACell->MoveCaretToEnd();
        QTest::keyClicks(ACell, AText);
    }
    // Right-click on the node, then the item of the Question Type submenu.
    void ChooseQuestionType(TTreeNode* ANode, int ATag) {
        Click(ANode);
        if (Window->ExamFile().CurrentNode != ANode)
            return;
        TExamTreeView* tree = Window->ExamTreeView();
        const QPoint at = tree->visualRect(tree->Model()->IndexOf(ANode)).center();
        bool chosen = false;
        QTimer::singleShot(0, Window.get(), [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup)
                return;
            auto* types = popup->findChild<QMenu*>(QStringLiteral("QuestionTypeGroupBox"));
            QAction* item = nullptr;
            for (QAction* candidate : types ? types->actions() : QList<QAction*>())
                if (candidate->data().toInt() == ATag)
                    item = candidate;
            popup->close();
            if (item && types->menuAction()->isVisible()) {
                chosen = true;
                item->trigger();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        // The window manager gives the window back its activation once the
        // menu is gone; the offscreen platform does not.
        QApplication::setActiveWindow(Window.get());
        QApplication::processEvents();
        ASSERT_TRUE(chosen);
    }
    // A command's key pressed in the exam tree once the window's idle pass
    // has enabled it, as the author sees it.
    void TreeKeys(const char* AAction, int AKey, Qt::KeyboardModifiers AModifiers) {
        Window->ExamTreeView()->setFocus();
        QAction* action = Window->Action(QString::fromLatin1(AAction));
        EXPECT_TRUE(QTest::qWaitFor([&] { return action->isEnabled(); }, 2000)) << AAction;
        QTest::keyClick(Window->ExamTreeView(), Qt::Key(AKey), AModifiers);
        QApplication::processEvents();
    }
    void ExpectPageTexts(const QString& AQuestion, const QString& AExplanation) {
        TRichViewEditWrapper* wrapper = Wrapper();
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->QuestionTextTable()->Cell(1)->toPlainText().trimmed(), AQuestion);
        EXPECT_EQ(wrapper->ExplanationTextTable()->Cell(1)->toPlainText().trimmed(), AExplanation);
    }
    QByteArray Bytes(TQuestion* AQuestion) {
        TMemoryStream stream;
        AQuestion->DontWriteQuestionSize = true;
        AQuestion->WriteToStream(stream);
        AQuestion->DontWriteQuestionSize = false;
        return stream.Bytes();
    }
};

// What one pair left: the node, and the texts the question must keep.
struct TChanged {
    const TKindCase* From;
    const TKindCase* To;
    QString Question;
    QString Explanation;
    QString Answer;  // the choice or accepted answer the author typed
};

TEST_F(QuestionTypeChangeTest, EveryKindChangedToEveryKindKeepsItsTextsThroughEditsSaveAndReopen) {
    std::vector<TChanged> changed;
    for (const TKindCase& from : Kinds()) {
        for (const TKindCase& to : Kinds()) {
            const QString pair = QStringLiteral("%1 to %2").arg(QLatin1String(from.Name), QLatin1String(to.Name));
            SCOPED_TRACE(pair.toStdString());
            TChanged c{&from, &to, QStringLiteral("Question ") + pair, QStringLiteral("Explanation ") + pair, {}};
            TTreeNode* node = AddQuestion(from.Type);
            ASSERT_EQ(QuestionOf(node)->QuestionKindType(), from.Type);
            ASSERT_NE(Wrapper(), nullptr);
            Type(Wrapper()->QuestionTextTable()->Cell(1), c.Question);
            Type(Wrapper()->ExplanationTextTable()->Cell(1), c.Explanation);
            Window->SaveCurrentItem();
            const QByteArray before = Bytes(QuestionOf(node));
            Boxes.clear();

            ChooseQuestionType(node, to.Tag);
            EXPECT_TRUE(Boxes.isEmpty()) << Join(Boxes).toStdString();
            ASSERT_EQ(QuestionOf(node)->QuestionKindType(), to.Type);
            EXPECT_EQ(Visible(), Window->FrameCollection().Page(PageKindForQuestionType(to.Type)));
            ExpectPageTexts(c.Question, c.Explanation);

            // Undo right after the change brings back the question as it
            // was; redo the changed one.
            TreeKeys("acEditUndo", Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Bytes(QuestionOf(node)), before);
            EXPECT_EQ(QuestionOf(node)->QuestionKindType(), from.Type);
            ExpectPageTexts(c.Question, c.Explanation);
            QAction* redo = Window->Action(QStringLiteral("acEditRedo"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return redo->isEnabled(); }, 2000));
            redo->trigger();
            QApplication::processEvents();
            ASSERT_EQ(QuestionOf(node)->QuestionKindType(), to.Type);
            ExpectPageTexts(c.Question, c.Explanation);

            // The author fills in what the new kind asks for.
            if (auto* choice = dynamic_cast<TMultipleChoiceFrame*>(Visible())) {
                TMultipleChoiceRichViewEditWrapper* wrapper = choice->Wrapper();
                for (int i = 0; wrapper->ChoiceCell(i); ++i)
                    Type(wrapper->ChoiceCell(i), QStringLiteral("Choice %1 ").arg(QChar(u'A' + i)) + pair);
                QTest::mouseClick(wrapper->ChoiceControl(1), Qt::LeftButton);
                c.Answer = QStringLiteral("Choice B ") + pair;
            } else if (auto* blank = dynamic_cast<TFillInTheBlankFrame*>(Visible())) {
                c.Answer = QStringLiteral("Answer ") + pair;
                Type(blank->Wrapper()->AnswerCell(0), c.Answer);
            } else if (auto* tree = dynamic_cast<TCreateATreeFrame*>(Visible())) {
                tree->QuestionFrame()->AddSource();
            } else {
                c.Question += QStringLiteral(" edited");
                Type(Wrapper()->QuestionTextTable()->Cell(1), QStringLiteral(" edited"));
            }
            // Away to the exam and back.
            Click(Exam());
            Click(node);
            EXPECT_TRUE(Boxes.isEmpty()) << Join(Boxes).toStdString();
            ExpectPageTexts(c.Question, c.Explanation);
            changed.push_back(c);
        }
    }
    Boxes.clear();  // the tree pages' questions about their drag types

    Window->Action(QStringLiteral("acFileSave"))->trigger();
    ASSERT_FALSE(Window->ExamFile().NeedSaving()) << Join(Boxes).toStdString();
    Window->Action(QStringLiteral("acFileClose"))->trigger();
    ASSERT_FALSE(Window->ExamFile().IsOpened());
    Window->OpenRecentFile(Path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Join(Boxes).toStdString();
    ASSERT_EQ(Exam()->ChildCount(), int(changed.size()) + 1);
    for (size_t i = 0; i < changed.size(); ++i) {
        const TChanged& c = changed[i];
        SCOPED_TRACE(QStringLiteral("%1 to %2").arg(QLatin1String(c.From->Name), QLatin1String(c.To->Name)).toStdString());
        TTreeNode* node = Exam()->Child(int(i) + 1);
        TQuestion* question = QuestionOf(node);
        ASSERT_EQ(question->QuestionKindType(), c.To->Type);
        EXPECT_NO_THROW(question->Check());
        EXPECT_EQ(StoredQuestionText(*question), c.Question);
        EXPECT_EQ(StoredExplanation(*question), c.Explanation);
        if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(question)) {
            EXPECT_EQ(choice->CorrectAnswerString(), QStringLiteral("B"));
            EXPECT_EQ(question->ImageIndex(), 45);  // every choice written
        } else if (auto* blank = dynamic_cast<TFillInTheBlankQuestion*>(question)) {
            EXPECT_EQ(blank->GetCorrectAnswerText(), c.Answer);
        }
        Click(node);
        ExpectPageTexts(c.Question, c.Explanation);
        if (auto* choice = dynamic_cast<TMultipleChoiceFrame*>(Visible())) {
            EXPECT_EQ(choice->Wrapper()->ChoiceCell(1)->toPlainText().trimmed(), c.Answer);
        }
    }
    EXPECT_TRUE(Boxes.isEmpty()) << Join(Boxes).toStdString();
}

// The section and the complexity are the author's grouping and weighting of
// the question, not data of its kind: a change of kind keeps both, as the
// author would expect, and the section counts stay right.
TEST_F(QuestionTypeChangeTest, AChangeOfKindKeepsTheQuestionsSectionAndComplexity) {
    TZELSection* section = Window->ExamFile().SectionCollection().AddNewSection(QStringLiteral("Routing"));
    ASSERT_NE(section, nullptr);
    for (const TKindCase& to : Kinds()) {
        SCOPED_TRACE(to.Name);
        TTreeNode* node = AddQuestion(to.Type == 8 ? 9 : 8);
        QuestionOf(node)->SetSectionID(section->SectionID);
        QuestionOf(node)->ComplexityLevel = 7;
        const int counted = section->QuestionCount;
        ChooseQuestionType(node, to.Tag);
        ASSERT_EQ(QuestionOf(node)->QuestionKindType(), to.Type);
        EXPECT_EQ(QuestionOf(node)->SectionID(), section->SectionID);
        EXPECT_EQ(QuestionOf(node)->ComplexityLevel, 7);
        EXPECT_EQ(section->QuestionCount, counted);
    }
}

// A multiple-choice question whose data cannot all be decoded: shown, it
// says so once and keeps the bytes it could not show, through an edit of
// another text, a save and a new opening.
TEST_F(QuestionTypeChangeTest, AQuestionWithUndecodableDataKeepsItsBytesAndSaysSoOnce) {
    TTreeNode* node = AddQuestion(0);
    TMultipleChoiceRichViewEditWrapper* wrapper = dynamic_cast<TMultipleChoiceFrame&>(*Visible()).Wrapper();
    Type(wrapper->QuestionTextTable()->Cell(1), QStringLiteral("Which port?"));
    for (int i = 0; i < 4; ++i)
        Type(wrapper->ChoiceCell(i), QStringLiteral("Port %1").arg(20 + i));
    Type(wrapper->ExplanationTextTable()->Cell(1), QStringLiteral("See the list."));
    Click(Exam());
    auto* question = dynamic_cast<TMultipleChoiceQuestion*>(QuestionOf(node));
    TMultipleChoiceData data = TMultipleChoiceData::Decode(*question);
    const QByteArray damaged("no document here");
    data.Choices[1] = damaged;
    question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
    const QString invalid = LocalizedText(QStringLiteral("INVALID_FILE_FORMAT"));
    Boxes.clear();

    Click(node);
    EXPECT_EQ(Boxes, QStringList{invalid});
    ExpectPageTexts(QStringLiteral("Which port?"), QStringLiteral("See the list."));
    EXPECT_EQ(wrapper->ChoiceCell(0)->toPlainText(), QStringLiteral("Port 20"));
    EXPECT_EQ(wrapper->ChoiceCell(1)->toPlainText(), QString());
    EXPECT_EQ(wrapper->ChoiceCell(2)->toPlainText(), QStringLiteral("Port 22"));
    // The author goes on with another text: the damaged choice is written
    // back as it was.
    Type(wrapper->ExplanationTextTable()->Cell(1), QStringLiteral(" Edited."));
    Click(Exam());
    EXPECT_EQ(TMultipleChoiceData::Decode(*question).Choices[1], damaged);
    EXPECT_EQ(StoredExplanation(*question), QStringLiteral("See the list. Edited."));

    Window->Action(QStringLiteral("acFileSave"))->trigger();
    Window->Action(QStringLiteral("acFileClose"))->trigger();
    Boxes.clear();
    Window->OpenRecentFile(Path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Join(Boxes).toStdString();
    node = Exam()->Child(1);
    question = dynamic_cast<TMultipleChoiceQuestion*>(QuestionOf(node));
    EXPECT_EQ(TMultipleChoiceData::Decode(*question).Choices[1], damaged);
    Click(node);
    EXPECT_EQ(Boxes, QStringList{invalid});

    // Blocks cut short: nothing shows, and nothing is written over them
    // while the author only looks.
    question->ChoiceCount = 9;
    const QByteArray stored = question->QuestionData().Bytes();
    Click(Exam());
    Boxes.clear();
    Click(node);
    EXPECT_EQ(Boxes, QStringList{invalid});
    Click(Exam());
    EXPECT_EQ(question->QuestionData().Bytes(), stored);
}

// The items with a case study give another kind's question an empty case
// study beside its texts.
TEST_F(QuestionTypeChangeTest, AnotherKindChangedToAChoiceKindWithACaseStudyGetsAnEmptyOne) {
    struct TCase {
        int Tag;
        quint8 Type;
    };
    for (const TCase& c : {TCase{2, 0}, TCase{3, 1}}) {
        SCOPED_TRACE(c.Tag);
        TTreeNode* node = AddQuestion(8);
        Type(Wrapper()->QuestionTextTable()->Cell(1), QStringLiteral("Which protocol?"));
        Type(Wrapper()->ExplanationTextTable()->Cell(1), QStringLiteral("Read the case."));
        Boxes.clear();
        ChooseQuestionType(node, c.Tag);
        EXPECT_TRUE(Boxes.isEmpty()) << Join(Boxes).toStdString();
        auto* question = dynamic_cast<TMultipleChoiceQuestion*>(QuestionOf(node));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->QuestionKindType(), c.Type);
        EXPECT_TRUE(question->HasCaseStudy);
        ExpectPageTexts(QStringLiteral("Which protocol?"), QStringLiteral("Read the case."));
        TMultipleChoiceRichViewEditWrapper* wrapper = dynamic_cast<TMultipleChoiceFrame&>(*Visible()).Wrapper();
        ASSERT_NE(wrapper->CaseStudyTextTable(), nullptr);
        Type(wrapper->CaseStudyTextTable()->Cell(1), QStringLiteral("A small office"));
        Click(Exam());
        EXPECT_EQ(PlainTextOf(TMultipleChoiceData::Decode(*question).CaseStudy), QStringLiteral("A small office"));
        EXPECT_EQ(StoredExplanation(*question), QStringLiteral("Read the case."));
    }
}

}  // namespace zel::type_change_test
