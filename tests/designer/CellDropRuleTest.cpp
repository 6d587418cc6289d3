// A drop into a cell of a question page is a paste into that cell: two
// lines, a line with a link, a linked word and a picture, dragged from
// another cell with the mouse or brought by another program, arrive as a
// paste would bring them, and the file, saved and opened again, holds what
// the cells showed. A move that the target takes only in part (a picture
// or a link into a plain cell, a link into a choice) is a copy: nothing is
// lost.
// The drags run as a person's through the window system, on the platform
// whose drag loop runs as a desktop's.

#include "DesignerWindowTestSupport.h"

#include "designer/ZELDesignerFrameCollection.h"
#include "editors/FillInTheBlankFrameUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELRVFControlManager.h"
#include "editors/ZELdit.h"
#include "model/FillInTheBlankKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "support/LoadProofTime.h"
#include "support/PlainFieldData.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>

namespace zel::cell_drop_rule_test {

const QString kAddress = QStringLiteral("https://www.example.com/");
const QString kAnswer = QStringLiteral("Paris");
const QString kChoice = QStringLiteral("Blue like the sea");

// What a cell holds to be dragged away: two lines, a line ending in a link,
// and a picture on a line of its own, each in words of the cell's own.
struct TSource {
    QString Word;
    QColor Colour;
    QString Line(int ANumber) const { return QStringLiteral("%1 line %2").arg(Word).arg(ANumber); }
    QString LinkText() const { return Word.toLower() + QStringLiteral(" site"); }
    QString LinkLine() const { return Word + QStringLiteral(" ") + LinkText(); }
};
const TSource kQuestionWords{QStringLiteral("Alpha"), Qt::red};
const TSource kExplanationWords{QStringLiteral("Beta"), Qt::blue};
// What the other program brings.
const TSource kOtherWords{QStringLiteral("Gamma"), Qt::green};

enum class TWhat { Lines, Link, LinkedWord, Picture, LinkAndPicture };
enum class TCellKind { Answer, Choice, Question, Explanation };

struct TDropCase {
    const char* Name;
    TCellKind Target;
    TWhat What;
    // Dragged from another cell of the page, else brought by another program.
    bool FromCell;
};

void PrintTo(const TDropCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// What a cell shows, as far as the paste rules and the file are concerned.
struct TLook {
    QString Text;
    int Paragraphs = 0;
    int Links = 0;
    std::vector<TRichPictureFormat> Pictures;
    bool operator==(const TLook&) const = default;
};

void PrintTo(const TLook& ALook, std::ostream* AOut) {
    *AOut << '"' << QString(ALook.Text).replace(QChar::ObjectReplacementCharacter, u'#').toStdString() << "\" "
          << ALook.Paragraphs << " paragraph(s), " << ALook.Links << " link(s), " << ALook.Pictures.size()
          << " picture(s)";
}

TLook LookOf(TZELdit* ACell) {
    TLook look;
    look.Text = ACell->toPlainText();
    look.Paragraphs = ACell->document()->blockCount();
    const TRichDocument document = ACell->GetDocument();
    document.ForEachItem([&](const TRichDocument& ADocument, int AItem) {
        const TRichItem& item = ADocument.Item(AItem);
        if (item.IsText() && !item.Text.isEmpty() && ACell->Style()->TextStyleOrDefault(item.StyleNo).Jump)
            ++look.Links;
        if (item.Kind == rikPicture)
            look.Pictures.push_back(item.Picture->Format);
        return true;
    });
    return look;
}

// The text of a cell's links, one after another.
QString LinkedText(TZELdit* ACell) {
    QString linked;
    const TRichDocument document = ACell->GetDocument();
    document.ForEachItem([&](const TRichDocument& ADocument, int AItem) {
        const TRichItem& item = ADocument.Item(AItem);
        if (item.IsText() && ACell->Style()->TextStyleOrDefault(item.StyleNo).Jump)
            linked += item.Text;
        return true;
    });
    return linked;
}

// The page of a question of an exam made for the drops, and its cells.
class CellDropPage : public test::DesignerWindowTest {
protected:
    static QByteArray Block(const TRichDocument& ADocument) { return ADocument.SaveToBytes(); }
    TRichDocument Words(const TSource& ASource, int ALinkStyle) {
        TRichDocument document;
        document.AddText(ASource.Line(1), 0, 0);
        document.AddText(ASource.Line(2), 0, 0);
        document.AddText(ASource.Word + QStringLiteral(" "), 0, 0);
        document.AddText(ASource.LinkText(), ALinkStyle, -1, kAddress);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(ASource.Colour);
        document.AddPicture(TRichPicture::FromImage(image), 0);
        return document;
    }
    static TRichDocument Line(const QString& AText) {
        TRichDocument document;
        document.AddText(AText, 0, 0);
        return document;
    }

    // An exam of a fill-in-the-blank question and a multiple-choice one,
    // each question text and explanation holding its words to drag; the
    // first question's page shown, or the second's.
    void ShowPage(bool AChoicePage) {
        Path = Dir.filePath(QStringLiteral("drop.zel"));
        {
            TZELExamDocument document;
            TFontInfo link = document.Style().TextStyles[0];
            link.Jump = true;
            link.Color = QColor(0, 0, 255);
            link.Style |= rvfsUnderline;
            const int linkStyle = document.Style().FindOrAddTextStyle(link);
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            auto* blank =
                dynamic_cast<TFillInTheBlankQuestion*>(document.ExamCollection().AddNewQuestion(exam, qtFillInTheBlank));
            ASSERT_NE(blank, nullptr);
            TFillInTheBlankData text;
            text.QuestionText = Block(Words(kQuestionWords, linkStyle));
            text.Explanation = Block(Words(kExplanationWords, linkStyle));
            blank->QuestionData().SetBytes(text.Encode(blank->DataCodec()));
            TFillInTheBlankCorrectAnswer answer;
            answer.Answers = {kAnswer};
            blank->CorrectAnswerCount = 1;
            blank->CorrectAnswerData().SetBytes(answer.Encode(blank->DataCodec()));

            auto* choice =
                dynamic_cast<TMultipleChoiceQuestion*>(document.ExamCollection().AddNewQuestion(exam, qtMultipleChoice));
            ASSERT_NE(choice, nullptr);
            TMultipleChoiceData data;
            data.QuestionText = Block(Words(kQuestionWords, linkStyle));
            data.Choices = {Block(Line(kChoice)), Block(Line(QString())), Block(Line(QString())),
                            Block(Line(QString()))};
            data.Explanation = Block(Words(kExplanationWords, linkStyle));
            choice->ChoiceCount = 4;
            choice->QuestionData().SetBytes(data.Encode(choice->DataCodec()));
            test::WriteExamFile(document, Path);
        }
        Window = test::ShowWindowWithFile(Path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        ASSERT_NO_FATAL_FAILURE(OpenPage(AChoicePage));
    }
    void OpenPage(bool AChoicePage) {
        ASSERT_EQ(Window->ExamFile().ExamTree().FirstTop()->Child(0)->ChildCount(), 2);
        ASSERT_NO_FATAL_FAILURE(test::ClickQuestionOfFirstExam(*Window, AChoicePage ? 1 : 0));
        QTest::qWait(50);
        Cells.clear();
        if (AChoicePage) {
            auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
            ASSERT_NE(page, nullptr);
            Cells[TCellKind::Question] = page->Wrapper()->QuestionTextTable()->Cell(1);
            Cells[TCellKind::Choice] = page->Wrapper()->ChoiceCell(0);
            Cells[TCellKind::Explanation] = page->Wrapper()->ExplanationTextTable()->Cell(1);
        } else {
            auto* page = dynamic_cast<TFillInTheBlankFrame*>(Window->FrameCollection().VisibleDesignFrame());
            ASSERT_NE(page, nullptr);
            Cells[TCellKind::Question] = page->Wrapper()->QuestionTextTable()->Cell(1);
            Cells[TCellKind::Answer] = page->Wrapper()->AnswerCell(0);
            Cells[TCellKind::Explanation] = page->Wrapper()->ExplanationTextTable()->Cell(1);
        }
        for (const auto& [kind, cell] : Cells) {
            ASSERT_NE(cell, nullptr);
            const QRect rect(cell->mapTo(Window.get(), QPoint(0, 0)), cell->size());
            ASSERT_TRUE(Window->rect().contains(rect)) << "a cell is out of view";
        }
    }
    std::map<TCellKind, TLook> Looks() const {
        std::map<TCellKind, TLook> looks;
        for (const auto& [kind, cell] : Cells)
            looks[kind] = LookOf(cell);
        return looks;
    }

    void Pointer(QEvent::Type AType, TZELdit* AOver, QPoint ALocal, Qt::MouseButtons AButtons,
                 Qt::MouseButton AButton = Qt::NoButton) {
        test::SendPointer(AType, AOver->viewport(), ALocal, AButtons, AButton);
    }
    static QPoint EndOf(TZELdit* ACell) {
        QTextCursor at(ACell->document());
        at.movePosition(QTextCursor::End);
        return ACell->cursorRect(at).center() + QPoint(6, 0);
    }
    // The way to the end of ATarget and the release there, on timers: a
    // drag runs in its own loop until its release.
    void PlanTheWayTo(TZELdit* ATarget) {
        const QPoint end = EndOf(ATarget);
        QTimer::singleShot(100, [=, this] {
            Pointer(QEvent::MouseMove, ATarget, end - QPoint(4, 0), Qt::LeftButton);
        });
        QTimer::singleShot(200, [=, this] { Pointer(QEvent::MouseMove, ATarget, end, Qt::LeftButton); });
        QTimer::singleShot(300, [=, this] {
            Released = true;
            Pointer(QEvent::MouseButtonRelease, ATarget, end, Qt::NoButton, Qt::LeftButton);
        });
    }
    void WaitForTheRelease() {
        QElapsedTimer clock;
        clock.start();
        while (!Released && clock.elapsed() < 3000)
            QTest::qWait(20);
        ASSERT_TRUE(Released);
        // The minimal platform makes the drag's picture the active window; a
        // desktop leaves the main window active.
        Window->activateWindow();
        QTest::qWait(100);
    }

    // The author selects AWhat in ASource by the keys, presses on the
    // selection and drags it to the end of ATarget.
    void DragBetweenCells(TZELdit* ASource, TWhat AWhat, TZELdit* ATarget) {
        Pointer(QEvent::MouseButtonPress, ASource, QPoint(4, 4), Qt::LeftButton, Qt::LeftButton);
        Pointer(QEvent::MouseButtonRelease, ASource, QPoint(4, 4), Qt::NoButton, Qt::LeftButton);
        test::WaitPastDoubleClick(100);
        ASSERT_EQ(QApplication::focusWidget(), ASource);
        QWidget* keys = QApplication::focusWidget();
        QTest::keyClick(keys, Qt::Key_Home, Qt::ControlModifier);
        if (AWhat == TWhat::Lines) {
            QTest::keyClick(keys, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(keys, Qt::Key_Down, Qt::ShiftModifier);
        } else if (AWhat == TWhat::LinkedWord) {
            // The link, two words, closes the third line.
            QTest::keyClick(keys, Qt::Key_Down);
            QTest::keyClick(keys, Qt::Key_Down);
            QTest::keyClick(keys, Qt::Key_End);
            QTest::keyClick(keys, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
            QTest::keyClick(keys, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            for (int i = 0; i < (AWhat == TWhat::Picture ? 3 : 2); ++i)
                QTest::keyClick(keys, Qt::Key_Down);
            QTest::keyClick(keys, Qt::Key_Home);
            if (AWhat == TWhat::LinkAndPicture)
                QTest::keyClick(keys, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(keys, Qt::Key_End, Qt::ShiftModifier);
        }
        const QTextCursor selection = ASource->textCursor();
        ASSERT_TRUE(selection.hasSelection());
        // On the first line of the selection, well inside it.
        QTextCursor at(ASource->document());
        at.setPosition(selection.selectionStart() + 1);
        QPoint press = ASource->cursorRect(at).center();
        if (AWhat == TWhat::Picture) {
            at.setPosition(selection.selectionStart());
            press = ASource->cursorRect(at).center() + QPoint(20, 0);
        }
        Pointer(QEvent::MouseButtonPress, ASource, press, Qt::LeftButton, Qt::LeftButton);
        PlanTheWayTo(ATarget);
        // The first move starts the drag and stays on the line.
        Pointer(QEvent::MouseMove, ASource, press + QPoint(14, 0), Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(WaitForTheRelease());
    }

    // What another program's drag brings.
    static QMimeData* OtherProgramData(TWhat AWhat) {
        auto* data = new QMimeData;
        const TSource& words = kOtherWords;
        switch (AWhat) {
        case TWhat::Lines:
            data->setText(words.Line(1) + QStringLiteral("\n") + words.Line(2));
            break;
        case TWhat::Link:
        case TWhat::LinkedWord:
            data->setHtml(QStringLiteral("<p>%1 <a href=\"%2\">%3</a></p>").arg(words.Word, kAddress, words.LinkText()));
            data->setText(words.LinkLine());
            break;
        case TWhat::Picture:
        case TWhat::LinkAndPicture: {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(words.Colour);
            data->setImageData(image);
            break;
        }
        }
        return data;
    }
    // Another program's drag, as its data arrives, dropped at the end of
    // ATarget; what the drop did to it is left in Done.
    void DropFromAnotherProgram(QMimeData* AData, TZELdit* ATarget, Qt::DropActions AActions = Qt::CopyAction) {
        Done = test::DragInFromAnotherProgram(ATarget->viewport(), EndOf(ATarget), AData, AActions);
    }
    // Saves by the keys, opens the file again and shows the page again.
    void SaveAndOpenAgain(bool AChoicePage) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTest::qWait(50);
        ASSERT_FALSE(Window->ExamFile().NeedSaving()) << Boxes.join(QLatin1Char('\n')).toStdString();
        Window->ExamFile().CloseFile();
        QApplication::processEvents();
        Window->ExamFile().OpenFile(Path);
        QApplication::processEvents();
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        ASSERT_NO_FATAL_FAILURE(OpenPage(AChoicePage));
    }

    QString Path;
    std::map<TCellKind, TZELdit*> Cells;
    bool Released = false;
    Qt::DropAction Done = Qt::IgnoreAction;
};

class CellDropRuleTest : public CellDropPage, public ::testing::WithParamInterface<TDropCase> {};

TEST_P(CellDropRuleTest, ADropIsAPasteIntoItsCellAndTheFileKeepsWhatWasShown) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    const TDropCase& c = GetParam();
    const bool choicePage = c.Target == TCellKind::Choice;
    ASSERT_NO_FATAL_FAILURE(ShowPage(choicePage));
    // The question text gets its drops from the explanation; the others
    // from the question text.
    const TCellKind from = c.Target == TCellKind::Question ? TCellKind::Explanation : TCellKind::Question;
    const TSource& words =
        !c.FromCell ? kOtherWords : from == TCellKind::Question ? kQuestionWords : kExplanationWords;
    TZELdit* target = Cells.at(c.Target);
    TZELdit* source = Cells.at(from);
    const std::map<TCellKind, TLook> before = Looks();
    if (c.FromCell)
        ASSERT_NO_FATAL_FAILURE(DragBetweenCells(source, c.What, target));
    else
        ASSERT_NO_FATAL_FAILURE(DropFromAnotherProgram(OtherProgramData(c.What), target));
    const std::map<TCellKind, TLook> shown = Looks();
    const TLook& was = before.at(c.Target);
    const TLook& now = shown.at(c.Target);

    // The target's rules, as a paste into it goes.
    const bool plain = c.Target == TCellKind::Answer;
    bool taken = true;
    switch (c.What) {
    case TWhat::Lines:
        if (plain) {
            // One line: the break between the lines is a blank.
            EXPECT_EQ(now.Text, kAnswer + words.Line(1) + QStringLiteral(" ") + words.Line(2));
        } else {
            EXPECT_TRUE(now.Text.contains(words.Line(1) + QStringLiteral("\n") + words.Line(2)));
        }
        break;
    case TWhat::Link:
        EXPECT_TRUE(now.Text.contains(words.LinkLine())) << now.Text.toStdString();
        // Only the question text and the explanation keep the link.
        EXPECT_EQ(now.Links, was.Links + (plain || c.Target == TCellKind::Choice ? 0 : 1));
        if (plain) {
            EXPECT_EQ(now.Text, kAnswer + words.LinkLine());
        }
        break;
    case TWhat::LinkedWord:
        EXPECT_TRUE(now.Text.endsWith(words.LinkText())) << now.Text.toStdString();
        EXPECT_EQ(now.Links, was.Links + (plain || c.Target == TCellKind::Choice ? 0 : 1));
        if (plain) {
            EXPECT_EQ(now.Text, kAnswer + words.LinkText());
        }
        break;
    case TWhat::Picture:
        // A plain cell takes no picture: the drop is refused and nothing moves.
        taken = !plain;
        if (plain) {
            EXPECT_EQ(now, was);
        } else {
            ASSERT_EQ(now.Pictures.size(), was.Pictures.size() + 1);
            // Another program's picture is stored as a pasted one is.
            if (!c.FromCell) {
                EXPECT_EQ(now.Pictures.back(), rpfJPEG);
            }
        }
        break;
    case TWhat::LinkAndPicture:
        // A plain cell takes the text of it; the move is a copy then, and
        // the picture it leaves stays where it was, with the text.
        ASSERT_TRUE(plain && c.FromCell);
        EXPECT_EQ(now.Text, kAnswer + words.LinkLine());
        break;
    }
    if (plain) {
        EXPECT_EQ(now.Paragraphs, 1) << "the answer cell holds one line";
    }
    // A move the target takes only in part is a copy: the picture or the
    // address a plain cell leaves, the address a choice leaves, stay where
    // they were, with their text.
    const bool links = c.What == TWhat::Link || c.What == TWhat::LinkedWord;
    const bool copy = c.What == TWhat::LinkAndPicture || ((plain || c.Target == TCellKind::Choice) && links);
    if (c.FromCell && copy) {
        EXPECT_EQ(shown.at(from), before.at(from)) << "the source cell";
    }
    // Any other move leaves the text in exactly one cell.
    if (c.FromCell && !copy) {
        const TLook& left = shown.at(from);
        const QString moved = c.What == TWhat::Lines ? words.Line(1)
                              : links                ? words.LinkText()
                                                     : QString(QChar::ObjectReplacementCharacter);
        EXPECT_NE(left.Text.contains(moved), taken) << "the source cell";
        if (c.What == TWhat::Picture) {
            EXPECT_EQ(left.Pictures.size(), before.at(from).Pictures.size() - (taken ? 1 : 0));
        }
        if (c.What == TWhat::LinkedWord) {
            EXPECT_EQ(left.Links, before.at(from).Links - 1);
        }
    }
    for (const auto& [kind, look] : shown) {
        if (kind != c.Target && (!c.FromCell || kind != from)) {
            EXPECT_EQ(look, before.at(kind)) << "a cell the drop had nothing to do with";
        }
    }

    // The file keeps what the cells show.
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(choicePage));
    const std::map<TCellKind, TLook> reopened = Looks();
    for (const auto& [kind, look] : shown)
        EXPECT_EQ(reopened.at(kind), look) << "cell " << int(kind) << " opened again";
}

// Another program that lets its linked text be moved into a choice keeps
// it: the choice takes the text without the link, so the drop is a copy.
TEST_F(CellDropRuleTest, ALinkAnotherProgramMovesIntoAChoiceIsCopied) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    ASSERT_NO_FATAL_FAILURE(ShowPage(true));
    TZELdit* choice = Cells.at(TCellKind::Choice);
    const TLook before = LookOf(choice);
    ASSERT_NO_FATAL_FAILURE(
        DropFromAnotherProgram(OtherProgramData(TWhat::Link), choice, Qt::MoveAction | Qt::CopyAction));
    EXPECT_EQ(Done, Qt::CopyAction);
    const TLook shown = LookOf(choice);
    EXPECT_EQ(shown.Text, before.Text + kOtherWords.LinkLine());
    EXPECT_EQ(shown.Links, 0);
    // The same drop into the question text, which keeps the link, moves it.
    TZELdit* question = Cells.at(TCellKind::Question);
    const int links = LookOf(question).Links;
    ASSERT_NO_FATAL_FAILURE(
        DropFromAnotherProgram(OtherProgramData(TWhat::Link), question, Qt::MoveAction | Qt::CopyAction));
    EXPECT_EQ(Done, Qt::MoveAction);
    EXPECT_EQ(LookOf(question).Links, links + 1);
}

// What the field of another program held after its drag.
struct TFieldAfter {
    QString Text;
    int Links = -1;
};

// The other program's field: Qt's own text field, or a text cell of a
// second designer, whose link style has a number of its own.
enum class TOtherField { Qt, Designer };

const char* const kOtherKindVariable = "ZEL_TEST_OTHER_PROGRAM_KIND";
const char* const kOtherFieldVariable = "ZEL_TEST_OTHER_PROGRAM_FIELD";
const char* const kOtherDropVariable = "ZEL_TEST_OTHER_PROGRAM_DROP";

int LinksIn(const QTextDocument& ADocument) {
    int links = 0;
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().isAnchor() && !fragment.fragment().charFormat().anchorHref().isEmpty())
                ++links;
    return links;
}

// Another program, a text field of its own in a window of its own: its
// user selects the linked words of "Gamma gamma site" and drags them as a
// move (the field's own drag, which offers a move and a copy) to ADrop on
// the screen. The field as the drag left it comes back.
TFieldAfter MoveLinkedWordsFromAnotherProgram(TOtherField AKind, const QRect& AField, const QPoint& ADrop) {
    // The cells answer the other program's drag meanwhile.
    const QString output = test::RunAnotherProgram(
        QStringLiteral("CellDropRuleOtherProgram.MovesItsLinkedWords"),
        {{QString::fromLatin1(kOtherKindVariable),
          AKind == TOtherField::Qt ? QStringLiteral("qt") : QStringLiteral("designer")},
         {QString::fromLatin1(kOtherFieldVariable),
          QStringLiteral("%1,%2,%3,%4").arg(AField.x()).arg(AField.y()).arg(AField.width()).arg(AField.height())},
         {QString::fromLatin1(kOtherDropVariable), QStringLiteral("%1,%2").arg(ADrop.x()).arg(ADrop.y())}});
    TFieldAfter after;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("FIELD TEXT ")))
            after.Text = line.mid(11);
        else if (line.startsWith(QStringLiteral("FIELD LINKS ")))
            after.Links = line.mid(12).toInt();
    }
    return after;
}

// The other program of the test below.
TEST(CellDropRuleOtherProgram, MovesItsLinkedWords) {
    const QString kind = qEnvironmentVariable(kOtherKindVariable);
    const QStringList field = qEnvironmentVariable(kOtherFieldVariable).split(QLatin1Char(','));
    const QStringList drop = qEnvironmentVariable(kOtherDropVariable).split(QLatin1Char(','));
    if (kind.isEmpty() || field.size() != 4 || drop.size() != 2)
        GTEST_SKIP() << "run by ALinkedWordMovedFromAnotherProgramStaysThereWhereTheCellLeavesItsLinkOut";
    std::unique_ptr<QTextEdit> edit;
    TRVStyle style = MakeStyleMain();
    if (kind == QLatin1String("qt")) {
        edit = std::make_unique<QTextEdit>();
        edit->setHtml(
            QStringLiteral("<p>%1 <a href=\"%2\">%3</a></p>").arg(kOtherWords.Word, kAddress, kOtherWords.LinkText()));
    } else {
        // Styles of its own come before its link style.
        for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::yellow)}) {
            TFontInfo own = style.TextStyles[0];
            own.Color = colour;
            style.FindOrAddTextStyle(own);
        }
        TFontInfo link = style.TextStyles[0];
        link.Jump = true;
        link.Color = QColor(0, 0, 255);
        link.Style |= rvfsUnderline;
        const int linkStyle = style.FindOrAddTextStyle(link);
        auto cell = std::make_unique<TZELdit>();
        cell->SetStyle(&style);
        TRichDocument document;
        document.AddText(kOtherWords.Word + QStringLiteral(" "), 0, 0);
        document.AddText(kOtherWords.LinkText(), linkStyle, -1, kAddress);
        cell->LoadDocument(document);
        edit = std::move(cell);
    }
    edit->setGeometry(field[0].toInt(), field[1].toInt(), field[2].toInt(), field[3].toInt());
    edit->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
    QTest::qWait(100);
    QTextCursor selection(edit->document());
    selection.setPosition(kOtherWords.Word.size() + 1);
    selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    edit->setTextCursor(selection);
    ASSERT_EQ(edit->textCursor().selectedText(), kOtherWords.LinkText());
    QTextCursor at(edit->document());
    at.setPosition(kOtherWords.Word.size() + 3);
    const QPoint press = edit->cursorRect(at).center();
    ASSERT_TRUE(test::DragSelectionToScreenPoint(edit.get(), press, QPoint(drop[0].toInt(), drop[1].toInt())));
    // The target reads the data and says it is done while this program
    // goes on.
    QTest::qWait(1500);
    int links = LinksIn(*edit->document());
    if (auto* cell = dynamic_cast<TZELdit*>(edit.get()))
        links = LookOf(cell).Links;
    std::printf("FIELD TEXT %s\nFIELD LINKS %d\n", edit->toPlainText().toUtf8().constData(), links);
    std::fflush(stdout);
}

// Another program that moves a linked word into a choice or into a plain
// answer cell keeps it, word and link: the cell takes the words without
// the link and answers the drag, as it goes over the cell and at the drop,
// with a copy. The question text takes the link too: the drag is a move,
// and a second designer's link arrives as a link, whatever number its
// style has there.
TEST_F(CellDropRuleTest, ALinkedWordMovedFromAnotherProgramStaysThereWhereTheCellLeavesItsLinkOut) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "another program's drag needs an X server";
        return test::RunInDesktopChild();
    }
    ASSERT_NO_FATAL_FAILURE(ShowPage(true));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    const QRect frame = Window->frameGeometry();
    // The other program's window lies below the designer's, clear of it.
    const QRect otherWindow(frame.left() + 20, frame.bottom() + 20, 360, 120);
    ASSERT_TRUE(Window->screen()->geometry().contains(otherWindow)) << "no room for the other program's window";
    struct TCase {
        TOtherField From;
        TCellKind Target;
        bool Copy;
    };
    for (const TCase& c :
         {TCase{TOtherField::Qt, TCellKind::Choice, true}, TCase{TOtherField::Designer, TCellKind::Choice, true},
          TCase{TOtherField::Qt, TCellKind::Question, false}, TCase{TOtherField::Designer, TCellKind::Question, false},
          TCase{TOtherField::Qt, TCellKind::Answer, true}, TCase{TOtherField::Designer, TCellKind::Answer, true}}) {
        SCOPED_TRACE(::testing::Message() << (c.From == TOtherField::Qt ? "Qt's field" : "a designer's cell")
                                          << " into cell " << int(c.Target));
        if (c.Target == TCellKind::Answer && !Cells.count(TCellKind::Answer)) {
            ASSERT_NO_FATAL_FAILURE(OpenPage(false));
        }
        TZELdit* target = Cells.at(c.Target);
        const std::map<TCellKind, TLook> before = Looks();
        const QString linkedBefore = LinkedText(target);
        const TFieldAfter field =
            MoveLinkedWordsFromAnotherProgram(c.From, otherWindow, target->viewport()->mapToGlobal(EndOf(target)));
        Window->activateWindow();
        QTest::qWait(50);
        const std::map<TCellKind, TLook> shown = Looks();
        const TLook& was = before.at(c.Target);
        const TLook& now = shown.at(c.Target);
        EXPECT_EQ(now.Text, was.Text + kOtherWords.LinkText());
        // (A link dropped beside an equal one joins it.)
        EXPECT_EQ(LinkedText(target), linkedBefore + (c.Copy ? QString() : kOtherWords.LinkText()));
        for (const auto& [kind, look] : shown) {
            if (kind != c.Target) {
                EXPECT_EQ(look, before.at(kind)) << "a cell the drop had nothing to do with";
            }
        }
        if (c.Copy) {
            EXPECT_EQ(field.Text, kOtherWords.LinkLine()) << "the other program's field";
            EXPECT_EQ(field.Links, 1) << "the other program's field";
        } else {
            EXPECT_EQ(field.Text, kOtherWords.Word + QStringLiteral(" "));
            EXPECT_EQ(field.Links, 0);
        }
    }
}

// A web page dropped from another program is bound in size as a pasted one
// is: beyond the bound its text comes without its formatting, and the box
// says so once the drop is over.
TEST_F(CellDropRuleTest, AWebPageTooLargeComesAsItsTextWithTheBoxOfAPaste) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    ASSERT_NO_FATAL_FAILURE(ShowPage(false));
    Window->RVFControlManager().HtmlMaxBytes = 1000;
    const QString text = QStringLiteral("Delta words of a large page");
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<p><b>%1</b> %2</p>").arg(text, QString(800, QLatin1Char('x'))));
    data->setText(text);
    TZELdit* question = Cells.at(TCellKind::Question);
    const TLook before = LookOf(question);
    ASSERT_NO_FATAL_FAILURE(DropFromAnotherProgram(data, question));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral(
                         "The copied web page is too large to paste with its formatting. It was pasted without it.")});
    const TLook shown = LookOf(question);
    EXPECT_EQ(shown.Text, before.Text + text);
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(false));
    EXPECT_EQ(LookOf(Cells.at(TCellKind::Question)), shown);
}

// Data that holds no plain text, pasted by Ctrl+V into a plain answer cell
// or dropped there by another program: the cell takes the text of a web
// page, of RTF and of our own format, on one line, and the file keeps it; a
// picture alone it refuses.
class AnswerCellPlainData : public CellDropPage {};

// Each kind of data another designer gives, dragged in and pasted: the
// answer cell keeps the text alone, on one line.
TEST_F(AnswerCellPlainData, EachKindOfDataFromAnotherDesignerGivesItsTextAlone) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    ASSERT_NO_FATAL_FAILURE(ShowPage(false));
    TZELdit* answer = Cells.at(TCellKind::Answer);
    Pointer(QEvent::MouseButtonPress, answer, EndOf(answer), Qt::LeftButton, Qt::LeftButton);
    Pointer(QEvent::MouseButtonRelease, answer, EndOf(answer), Qt::NoButton, Qt::LeftButton);
    test::WaitPastDoubleClick(100);
    test::CheckPlainField(
        answer, answer->viewport(), [answer] { return EndOf(answer); }, [answer] { return answer->toPlainText(); },
        true);
}

// The author worked in the question, went to another program and dropped
// a word from it on the answer: the keys go on in the answer, not in the
// other program, whose word would be replaced by the next key.
TEST_F(AnswerCellPlainData, TheKeysGoOnInTheAnswerAfterAnotherProgramsDrop) {
    ASSERT_NO_FATAL_FAILURE(ShowPage(false));
    TZELdit* question = Cells.at(TCellKind::Question);
    TZELdit* answer = Cells.at(TCellKind::Answer);
    Pointer(QEvent::MouseButtonPress, question, EndOf(question), Qt::LeftButton, Qt::LeftButton);
    Pointer(QEvent::MouseButtonRelease, question, EndOf(question), Qt::NoButton, Qt::LeftButton);
    test::WaitPastDoubleClick(100);
    ASSERT_EQ(QApplication::focusWidget(), question);
    const QString questionText = question->toPlainText();
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.setFocusPolicy(Qt::StrongFocus);
    other.setGeometry(Window->geometry().right() + 20, Window->geometry().top(), 200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QMimeData data;
    data.setText(QStringLiteral(" Lyon"));
    ASSERT_TRUE(test::DropFromAnotherProgram(answer->viewport(), EndOf(answer), data));
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), Window.get());
    EXPECT_EQ(QApplication::focusWidget(), answer);
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : &other;
    QTest::keyClick(keys, Qt::Key_S);
    EXPECT_EQ(answer->toPlainText(), kAnswer + QStringLiteral(" Lyons"));
    EXPECT_EQ(question->toPlainText(), questionText);
}

enum class TRichKind { Rtf, Html, Own, Picture };

struct TNoTextCase {
    const char* Name;
    TRichKind Kind;
    bool Drop;
};

void PrintTo(const TNoTextCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class NoPlainTextIntoAnAnswerTest : public CellDropPage, public ::testing::WithParamInterface<TNoTextCase> {
protected:
    static QMimeData* DataOf(TRichKind AKind) {
        auto* data = new QMimeData;
        switch (AKind) {
        case TRichKind::Rtf:
            data->setData(QStringLiteral("text/rtf"),
                          QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Gamma {\\b bold}\\line words\\par}"));
            break;
        case TRichKind::Html:
            data->setHtml(QStringLiteral("<html><body><p>Gamma <b>bold</b><br>words</p></body></html>"));
            break;
        case TRichKind::Own: {
            TRichDocument document;
            document.AddText(QStringLiteral("Gamma "), 0, 0);
            document.AddText(QStringLiteral("bold"), 1, -1);
            document.AddText(QStringLiteral("words"), 0, 0);
            data->setData(QString::fromLatin1(kRichDocumentMimeType), document.SaveToBytes());
            break;
        }
        case TRichKind::Picture: {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::green);
            data->setImageData(image);
            break;
        }
        }
        return data;
    }
};

TEST_P(NoPlainTextIntoAnAnswerTest, TheCellTakesTheTextOfRichDataAndNoPicture) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    const TNoTextCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ShowPage(false));
    TZELdit* answer = Cells.at(TCellKind::Answer);
    const std::map<TCellKind, TLook> before = Looks();
    QMimeData* data = DataOf(c.Kind);
    ASSERT_FALSE(data->hasText());
    if (c.Drop) {
        ASSERT_NO_FATAL_FAILURE(DropFromAnotherProgram(data, answer));
    } else {
        Pointer(QEvent::MouseButtonPress, answer, EndOf(answer), Qt::LeftButton, Qt::LeftButton);
        Pointer(QEvent::MouseButtonRelease, answer, EndOf(answer), Qt::NoButton, Qt::LeftButton);
        test::WaitPastDoubleClick(100);
        ASSERT_EQ(QApplication::focusWidget(), answer);
        QApplication::clipboard()->setMimeData(data);
        QTest::keyClick(answer, Qt::Key_V, Qt::ControlModifier);
        QTest::qWait(50);
    }
    const std::map<TCellKind, TLook> shown = Looks();
    const bool picture = c.Kind == TRichKind::Picture;
    TLook expected = before.at(TCellKind::Answer);
    if (!picture)
        expected.Text = kAnswer + QStringLiteral("Gamma bold words");
    EXPECT_EQ(shown.at(TCellKind::Answer), expected);
    EXPECT_EQ(Window->ExamFile().NeedSaving(), !picture);
    if (c.Drop) {
        EXPECT_EQ(Done, picture ? Qt::IgnoreAction : Qt::CopyAction);
    }
    for (const auto& [kind, look] : shown) {
        if (kind != TCellKind::Answer) {
            EXPECT_EQ(look, before.at(kind)) << "a cell the paste had nothing to do with";
        }
    }
    if (picture)
        return;
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(false));
    EXPECT_EQ(LookOf(Cells.at(TCellKind::Answer)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NoPlainTextIntoAnAnswerTest,
    ::testing::Values(TNoTextCase{"rtf_pasted", TRichKind::Rtf, false}, TNoTextCase{"rtf_dropped", TRichKind::Rtf, true},
                      TNoTextCase{"web_page_pasted", TRichKind::Html, false},
                      TNoTextCase{"web_page_dropped", TRichKind::Html, true},
                      TNoTextCase{"own_format_pasted", TRichKind::Own, false},
                      TNoTextCase{"own_format_dropped", TRichKind::Own, true},
                      TNoTextCase{"picture_pasted", TRichKind::Picture, false},
                      TNoTextCase{"picture_dropped", TRichKind::Picture, true}),
    [](const ::testing::TestParamInfo<TNoTextCase>& AInfo) { return std::string(AInfo.param.Name); });

// A run of a cell that reads "2" (or any other raised or lowered run), with
// the last letter of the run before it.
struct TRun {
    QString Before;
    int Shift = 0;
    bool operator==(const TRun&) const = default;
};

void PrintTo(const TRun& ARun, std::ostream* AOut) { *AOut << ARun.Before.toStdString() << " " << ARun.Shift; }

// A web page's superscript and subscript, pasted by Ctrl+V into the
// question text or dropped by another program onto the explanation, are
// raised and lowered as the Formatting bar's Superscript and Subscript
// raise and lower, shown so and kept so by the file.
TEST_F(CellDropRuleTest, AWebPagesSuperscriptAndSubscriptArriveRaisedAndLowered) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    ASSERT_NO_FATAL_FAILURE(ShowPage(true));
    const QString page = QStringLiteral("<html><body><p>x<sup>2</sup> and H<sub>2</sub>O</p></body></html>");
    // The cell's runs that read "2" and its other raised or lowered runs,
    // as stored.
    auto twos = [](TZELdit* ACell) {
        std::vector<TRun> runs;
        const TRichDocument document = ACell->GetDocument();
        QString previous;
        for (int i = 0; i < document.ItemCount(); ++i) {
            const TRichItem& item = document.Item(i);
            if (!item.IsText())
                continue;
            const int shift = ACell->Style()->TextStyleOrDefault(item.StyleNo).VShift + item.VShift;
            if (item.Text == QLatin1String("2"))
                runs.push_back({previous.right(1), shift});
            else if (shift != 0)
                runs.push_back({item.Text, shift});
            previous = item.Text;
        }
        return runs;
    };
    // How far each "2" is raised as the cell shows it.
    auto shown = [](TZELdit* ACell) {
        std::vector<int> offsets;
        for (QTextBlock block = ACell->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().text() == QLatin1String("2"))
                    offsets.push_back(int(std::lround(it.fragment().charFormat().baselineOffset())));
        return offsets;
    };
    const std::vector<TRun> expected{{QStringLiteral("x"), 30}, {QStringLiteral("H"), -30}};
    const std::vector<int> raised{30, -30};

    TZELdit* question = Cells.at(TCellKind::Question);
    Pointer(QEvent::MouseButtonPress, question, EndOf(question), Qt::LeftButton, Qt::LeftButton);
    Pointer(QEvent::MouseButtonRelease, question, EndOf(question), Qt::NoButton, Qt::LeftButton);
    test::WaitPastDoubleClick(100);
    ASSERT_EQ(QApplication::focusWidget(), question);
    auto* pasted = new QMimeData;
    pasted->setHtml(page);
    pasted->setText(QStringLiteral("x2 and H2O"));
    QApplication::clipboard()->setMimeData(pasted);
    QTest::keyClick(question, Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(50);
    ASSERT_TRUE(question->toPlainText().endsWith(QStringLiteral("x2 and H2O"))) << question->toPlainText().toStdString();
    EXPECT_EQ(twos(question), expected) << "pasted";
    EXPECT_EQ(shown(question), raised) << "pasted";

    auto* dropped = new QMimeData;
    dropped->setHtml(page);
    dropped->setText(QStringLiteral("x2 and H2O"));
    TZELdit* explanation = Cells.at(TCellKind::Explanation);
    ASSERT_NO_FATAL_FAILURE(DropFromAnotherProgram(dropped, explanation));
    ASSERT_TRUE(explanation->toPlainText().endsWith(QStringLiteral("x2 and H2O")))
        << explanation->toPlainText().toStdString();
    EXPECT_EQ(twos(explanation), expected) << "dropped";
    EXPECT_EQ(shown(explanation), raised) << "dropped";

    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(true));
    for (TCellKind kind : {TCellKind::Question, TCellKind::Explanation}) {
        EXPECT_EQ(twos(Cells.at(kind)), expected) << "opened again, cell " << int(kind);
        EXPECT_EQ(shown(Cells.at(kind)), raised) << "opened again, cell " << int(kind);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellDropRuleTest,
    ::testing::Values(
        TDropCase{"lines_dragged_into_an_answer", TCellKind::Answer, TWhat::Lines, true},
        TDropCase{"link_dragged_into_an_answer", TCellKind::Answer, TWhat::Link, true},
        TDropCase{"linked_word_dragged_into_an_answer", TCellKind::Answer, TWhat::LinkedWord, true},
        TDropCase{"picture_dragged_into_an_answer", TCellKind::Answer, TWhat::Picture, true},
        TDropCase{"link_and_picture_dragged_into_an_answer", TCellKind::Answer, TWhat::LinkAndPicture, true},
        TDropCase{"lines_of_another_program_into_an_answer", TCellKind::Answer, TWhat::Lines, false},
        TDropCase{"link_of_another_program_into_an_answer", TCellKind::Answer, TWhat::Link, false},
        TDropCase{"picture_of_another_program_into_an_answer", TCellKind::Answer, TWhat::Picture, false},
        TDropCase{"lines_dragged_into_a_choice", TCellKind::Choice, TWhat::Lines, true},
        TDropCase{"link_dragged_into_a_choice", TCellKind::Choice, TWhat::Link, true},
        TDropCase{"linked_word_dragged_into_a_choice", TCellKind::Choice, TWhat::LinkedWord, true},
        TDropCase{"picture_dragged_into_a_choice", TCellKind::Choice, TWhat::Picture, true},
        TDropCase{"link_of_another_program_into_a_choice", TCellKind::Choice, TWhat::Link, false},
        TDropCase{"picture_of_another_program_into_a_choice", TCellKind::Choice, TWhat::Picture, false},
        TDropCase{"lines_dragged_into_the_question", TCellKind::Question, TWhat::Lines, true},
        TDropCase{"link_dragged_into_the_question", TCellKind::Question, TWhat::Link, true},
        TDropCase{"linked_word_dragged_into_the_question", TCellKind::Question, TWhat::LinkedWord, true},
        TDropCase{"picture_dragged_into_the_question", TCellKind::Question, TWhat::Picture, true},
        TDropCase{"link_of_another_program_into_the_question", TCellKind::Question, TWhat::Link, false},
        TDropCase{"picture_of_another_program_into_the_question", TCellKind::Question, TWhat::Picture, false},
        TDropCase{"lines_dragged_into_the_explanation", TCellKind::Explanation, TWhat::Lines, true},
        TDropCase{"link_dragged_into_the_explanation", TCellKind::Explanation, TWhat::Link, true},
        TDropCase{"picture_dragged_into_the_explanation", TCellKind::Explanation, TWhat::Picture, true},
        TDropCase{"picture_of_another_program_into_the_explanation", TCellKind::Explanation, TWhat::Picture,
                  false}),
    [](const ::testing::TestParamInfo<TDropCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace zel::cell_drop_rule_test
