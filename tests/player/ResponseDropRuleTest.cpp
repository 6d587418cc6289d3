// Text dropped into the typed response of a fill-in-the-blank question, or
// into a line of the player's dialogs, goes by the rule of plain fields:
// the text is taken, links and pictures stay out. A move of data the field
// takes only in part is a copy, so the program it came from keeps the word
// with its link, the line with its picture; data that brings no text is
// refused; plain text moves. A drop is an undo step of its own, the answer
// follows it, and the keys go on in the field.

#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"

#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "player/PlayerDialogs.h"
#include "player/PlayerProgram.h"
#include "player/StartExamFormUnit.h"
#include "support/PlainFieldData.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/controls/RectButtons.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

namespace zel::test {
namespace response_drop_rule_test {

const QString kAddress = QStringLiteral("https://www.example.com/");

// The other program's field: "alpha LNKTWO omega" with LNKTWO a link, then
// (our own editor only) "beta <picture> gamma" and a picture alone.
enum class TOtherField { Ours, Qt };

// A selection of the other program's field, by characters.
struct TOtherDragCase {
    const char* Name;
    TOtherField Field;
    int From;
    int To;
    // What the response gains.
    QString Taken;
    // The field after the drag: '#' for a picture.
    QString FieldAfter;
};

void PrintTo(const TOtherDragCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

const QString kOursBefore = QStringLiteral("alpha LNKTWO omega\nbeta # gamma\n#");
const QString kQtBefore = QStringLiteral("alpha LNKTWO omega");

// What the other program's field held after its drag.
struct TFieldAfter {
    QString Text;
    int Links = -1;
    int Pictures = -1;
};

const char* const kFieldVariable = "ZEL_TEST_RESPONSE_OTHER_FIELD";
const char* const kWindowVariable = "ZEL_TEST_RESPONSE_OTHER_WINDOW";
const char* const kSelectionVariable = "ZEL_TEST_RESPONSE_OTHER_SELECTION";
const char* const kDropVariable = "ZEL_TEST_RESPONSE_OTHER_DROP";

QImage SmallPicture() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

TFieldAfter FieldOf(QTextEdit& AEdit) {
    TFieldAfter after;
    after.Text = AEdit.toPlainText().replace(QChar::ObjectReplacementCharacter, u'#');
    after.Links = 0;
    after.Pictures = 0;
    for (QTextBlock block = AEdit.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                ++after.Pictures;
            else if (format.isAnchor() && !format.anchorHref().isEmpty())
                ++after.Links;
        }
    return after;
}

// The other program of the test below: its field in a window of its own,
// the selection dragged (the field's own drag, which offers a move and a
// copy) to a point of the screen. The field as the drag left it is printed.
TEST(ResponseDropOtherProgram, DragsItsSelection) {
    const QString field = qEnvironmentVariable(kFieldVariable);
    const QStringList window = qEnvironmentVariable(kWindowVariable).split(u',');
    const QStringList selection = qEnvironmentVariable(kSelectionVariable).split(u',');
    const QStringList drop = qEnvironmentVariable(kDropVariable).split(u',');
    if (field.isEmpty() || window.size() != 4 || selection.size() != 2 || drop.size() != 2)
        GTEST_SKIP() << "run by AMoveFromAnotherProgramLeavesThereWhatTheResponseLeavesOut";
    TRVStyle style = MakeStyleMain();
    std::unique_ptr<QTextEdit> edit;
    if (field == QLatin1String("qt")) {
        edit = std::make_unique<QTextEdit>();
        edit->setHtml(QStringLiteral("<p>alpha <a href=\"%1\">LNKTWO</a> omega</p>").arg(kAddress));
    } else {
        TFontInfo link = style.TextStyles[0];
        link.Jump = true;
        link.Color = QColor(0, 0, 255);
        link.Style |= rvfsUnderline;
        const int linkStyle = style.FindOrAddTextStyle(link);
        TRichDocument document;
        document.AddText(QStringLiteral("alpha "), 0, 0);
        document.AddText(QStringLiteral("LNKTWO"), linkStyle, -1, kAddress);
        document.AddText(QStringLiteral(" omega"), 0);
        document.AddText(QStringLiteral("beta "), 0, 0);
        document.AddPicture(TRichPicture::FromImage(SmallPicture()));
        document.AddText(QStringLiteral(" gamma"), 0);
        document.AddPicture(TRichPicture::FromImage(SmallPicture()), 0);
        auto editor = std::make_unique<TRichViewEdit>();
        editor->SetStyle(&style);
        editor->LoadDocument(document);
        edit = std::move(editor);
    }
    edit->setGeometry(window[0].toInt(), window[1].toInt(), window[2].toInt(), window[3].toInt());
    edit->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
    QTest::qWait(100);
    const int from = selection[0].toInt();
    const int to = selection[1].toInt();
    QTextCursor selected(edit->document());
    selected.setPosition(from);
    selected.setPosition(to, QTextCursor::KeepAnchor);
    edit->setTextCursor(selected);
    ASSERT_TRUE(edit->textCursor().hasSelection());
    // Inside the selection: on a word, or on the left half of a picture.
    QTextCursor at(edit->document());
    at.setPosition(from);
    QPoint press = edit->cursorRect(at).center() + QPoint(10, 0);
    if (to - from > 2) {
        at.setPosition(from + 2);
        press = edit->cursorRect(at).center();
    }
    ASSERT_TRUE(DragSelectionToScreenPoint(edit.get(), press, QPoint(drop[0].toInt(), drop[1].toInt())));
    QTest::qWait(1500);
    const TFieldAfter after = FieldOf(*edit);
    // One line of output: its breaks written as \n.
    const QString text = QString(after.Text).replace(u'\n', QStringLiteral("\\n"));
    std::printf("FIELD TEXT %s\nFIELD LINKS %d\nFIELD PICTURES %d\n", text.toUtf8().constData(), after.Links,
                after.Pictures);
    std::fflush(stdout);
}

TFieldAfter DragFromAnotherProgram(TOtherField AField, const QRect& AWindow, int AFrom, int ATo,
                                   const QPoint& ADrop) {
    const QString output = RunAnotherProgram(
        QStringLiteral("ResponseDropOtherProgram.DragsItsSelection"),
        {{QString::fromLatin1(kFieldVariable), AField == TOtherField::Qt ? QStringLiteral("qt") : QStringLiteral("ours")},
         {QString::fromLatin1(kWindowVariable), QStringLiteral("%1,%2,%3,%4")
                                                    .arg(AWindow.x())
                                                    .arg(AWindow.y())
                                                    .arg(AWindow.width())
                                                    .arg(AWindow.height())},
         {QString::fromLatin1(kSelectionVariable), QStringLiteral("%1,%2").arg(AFrom).arg(ATo)},
         {QString::fromLatin1(kDropVariable), QStringLiteral("%1,%2").arg(ADrop.x()).arg(ADrop.y())}});
    TFieldAfter after;
    for (const QString& line : output.split(u'\n')) {
        if (line.startsWith(QStringLiteral("FIELD TEXT ")))
            after.Text = line.mid(11).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        else if (line.startsWith(QStringLiteral("FIELD LINKS ")))
            after.Links = line.mid(12).toInt();
        else if (line.startsWith(QStringLiteral("FIELD PICTURES ")))
            after.Pictures = line.mid(15).toInt();
    }
    return after;
}

class ResponseDropRule : public ExamWindowTest {
protected:
    // One fill-in-the-blank question in front, its response in view.
    void StartExam() {
        Frame = StartBlankQuestion();
        ASSERT_NE(Frame, nullptr);
        Response = Frame->UserResponseEdit();
        QObject::connect(Frame, &TViewFrame::OnUpdateReviewListAnswer, Frame,
                         [this](const QString& AAnswer) { Reviewed = AAnswer; });
    }
    // Where a drop at the response's end lands, in the response.
    QPoint EndOfResponse() const { return QPoint(Response->width() - 8, Response->height() / 2); }

    TFillInTheBlankViewFrame* Frame = nullptr;
    QLineEdit* Response = nullptr;
    QString Reviewed;
};

class ResponseDropFromAnotherProgram : public ResponseDropRule,
                                       public ::testing::WithParamInterface<TOtherDragCase> {};

// The other program drags its selection, offering a move and a copy, onto
// the end of the shown response.
TEST_P(ResponseDropFromAnotherProgram, AMoveFromAnotherProgramLeavesThereWhatTheResponseLeavesOut) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "another program's drag needs an X server";
        return RunInDesktopChild();
    }
    const TOtherDragCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartExam());
    ClickAt(Response, Response->rect().center());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Par "));
    ASSERT_EQ(Response->text(), QStringLiteral("Par "));
    const QRect response(Response->mapToGlobal(QPoint(0, 0)), Response->size());
    // The other program's window lies below the response, clear of it.
    const QRect otherWindow(response.left(), response.bottom() + 60, 360, 140);
    ASSERT_TRUE(FForm->screen()->geometry().contains(otherWindow)) << "no room for the other program's window";

    const TFieldAfter field =
        DragFromAnotherProgram(c.Field, otherWindow, c.From, c.To, Response->mapToGlobal(EndOfResponse()));
    QTest::qWait(50);
    EXPECT_EQ(Response->text(), QStringLiteral("Par ") + c.Taken);
    EXPECT_EQ(Frame->ReviewString(), Response->text());
    EXPECT_EQ(field.Text, c.FieldAfter) << "the other program's field";
    const bool ours = c.Field == TOtherField::Ours;
    // A copy, or a word without a link moved away.
    EXPECT_EQ(field.Links, 1) << "the other program's field";
    EXPECT_EQ(field.Pictures, ours ? 2 : 0) << "the other program's field";
    // The answer stored is what the response shows.
    TMemoryStream state;
    Frame->SaveState(&state);
    const auto stored = TFillInTheBlankAnswer::Decode(state.Bytes());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Response, Response->text());
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ResponseDropFromAnotherProgram,
    ::testing::Values(
        TOtherDragCase{"linked_word", TOtherField::Ours, 6, 12, QStringLiteral("LNKTWO"), kOursBefore},
        TOtherDragCase{"linked_word_of_a_web_field", TOtherField::Qt, 6, 12, QStringLiteral("LNKTWO"), kQtBefore},
        TOtherDragCase{"line_with_a_picture", TOtherField::Ours, 19, 31, QStringLiteral("beta  gamma"),
                       kOursBefore},
        TOtherDragCase{"picture_alone", TOtherField::Ours, 32, 33, QString(), kOursBefore},
        TOtherDragCase{"plain_word", TOtherField::Ours, 0, 5, QStringLiteral("alpha"),
                       QStringLiteral(" LNKTWO omega\nbeta # gamma\n#")}),
    [](const ::testing::TestParamInfo<TOtherDragCase>& AInfo) { return std::string(AInfo.param.Name); });

QMimeData* PlainText(const QString& AText) {
    auto* data = new QMimeData;
    data->setText(AText);
    return data;
}

struct TUndoCase {
    const char* Name;
    // A word of the question double-clicked between the typing and the drop.
    bool ClickOnQuestion;
};

void PrintTo(const TUndoCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class ResponseDropUndo : public ResponseDropRule, public ::testing::WithParamInterface<TUndoCase> {};

// Typed "Par", "is" dropped at its end, " x" typed: Undo takes back the
// typing after the drop, then the drop alone, then the typing before it.
TEST_P(ResponseDropUndo, ADropIsAnUndoStepOfItsOwnAndTheKeysGoOnInTheResponse) {
    if (!OnDragPlatform())
        return RunInDragChild();
    ASSERT_NO_FATAL_FAILURE(StartExam());
    ClickAt(Response, Response->rect().center());
    ASSERT_TRUE(Response->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Par"));
    if (GetParam().ClickOnQuestion) {
        TRichView* question = Frame->QuestionRichView();
        QPoint word;
        ASSERT_FALSE(FirstLongWord(question, word).isEmpty()) << question->toPlainText().toStdString();
        DoubleClickAt(question->viewport(), word);
        ASSERT_NE(QApplication::focusWidget(), Response);
    }
    Reviewed.clear();
    EXPECT_EQ(DragInFromAnotherProgram(Response, EndOfResponse(), PlainText(QStringLiteral("is")), Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(Response->text(), QStringLiteral("Paris"));
    EXPECT_EQ(Reviewed, QStringLiteral("Paris")) << "the review list follows the drop";
    EXPECT_EQ(Frame->UserScore(), 5);
    ASSERT_EQ(QApplication::focusWidget(), Response) << "the keys after the drop";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" x"));
    EXPECT_EQ(Response->text(), QStringLiteral("Paris x"));
    for (const QString& left : {QStringLiteral("Paris"), QStringLiteral("Par"), QString()}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Response->text(), left);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Response->text(), QStringLiteral("Par"));
}

INSTANTIATE_TEST_SUITE_P(Paths, ResponseDropUndo,
                         ::testing::Values(TUndoCase{"right_after_typing", false},
                                           TUndoCase{"after_a_click_on_the_question", true}),
                         [](const ::testing::TestParamInfo<TUndoCase>& AInfo) { return std::string(AInfo.param.Name); });

// Each kind of data another designer gives, dragged in and pasted: the
// response keeps the text alone, on one line, and takes the text of rich
// data that brings no plain text.
TEST_F(ResponseDropRule, EachKindOfDataFromAnotherDesignerGivesItsTextAlone) {
    if (!OnDragPlatform())
        return RunInDragChild();
    ASSERT_NO_FATAL_FAILURE(StartExam());
    ClickAt(Response, Response->rect().center());
    QLineEdit* response = Response;
    CheckPlainField(
        response, response, [this] { return EndOfResponse(); }, [response] { return response->text(); }, true);
    EXPECT_EQ(Frame->ReviewString(), Response->text()) << "the answer follows the paste";
}

class PlayerDialogDrops : public player::test::TPlayerShellTest {};

// The candidate's name in the Exam Mode dialog, one of Qt's own lines: a
// linked word moved in is copied, a picture is refused, a plain word moves,
// and a text longer than the room the name has left is copied: the name
// takes its head, the other program keeps it whole. Then each kind of data
// another designer gives, as the response takes it.
TEST_F(PlayerDialogDrops, TheCandidateNameTakesDropsByThePlainRule) {
    if (!OnDragPlatform())
        return RunInDragChild();
    std::unique_ptr<player::TPlayerProgram> program = ShownProgram();
    player::TZELManagerMainForm& main = program->MainForm();
    ASSERT_GT(main.ExamList().Count(), 0);
    main.ExamList().GetExam(0)->ListItem->SetSelected(true);
    main.UpdateActions();
    struct TDrop {
        QMimeData* Data;
        Qt::DropAction Done;
        QString Name;
    };
    bool shown = false;
    WhenModal([&](QWidget* AModal) {
        auto* dialog = qobject_cast<TStartExamForm*>(AModal);
        ASSERT_NE(dialog, nullptr) << AModal->metaObject()->className();
        shown = true;
        QLineEdit* name = dialog->CandidateNameEdit();
        name->clear();
        auto* link = new QMimeData;
        link->setHtml(QStringLiteral("<a href=\"%1\">Ann</a>").arg(kAddress));
        link->setText(QStringLiteral("Ann"));
        auto* picture = new QMimeData;
        picture->setImageData(SmallPicture());
        for (const TDrop& drop : {TDrop{link, Qt::CopyAction, QStringLiteral("Ann")},
                                  TDrop{picture, Qt::IgnoreAction, QStringLiteral("Ann")},
                                  TDrop{PlainText(QStringLiteral(" Lee")), Qt::MoveAction, QStringLiteral("Ann Lee")},
                                  TDrop{PlainText(QStringLiteral(" Smithsonian-Jones")), Qt::CopyAction,
                                        QStringLiteral("Ann Lee Smithsonia")}}) {
            const QPoint end(name->width() - 6, name->height() / 2);
            EXPECT_EQ(DragInFromAnotherProgram(name, end, drop.Data, Qt::CopyAction | Qt::MoveAction), drop.Done) << drop.Name.toStdString();
            EXPECT_EQ(name->text(), drop.Name);
        }
        EXPECT_EQ(QApplication::focusWidget(), name);
        // Each kind of data another designer gives, dragged in and pasted.
        CheckPlainField(
            name, name, [name] { return QPoint(name->width() - 6, name->height() / 2); },
            [name] { return name->text(); }, true);
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton, {}, dialog->CancelButton()->rect().center());
    });
    // Start (F5) as the candidate presses it in the list.
    main.activateWindow();
    QTest::qWait(50);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, Qt::Key_F5);
    EXPECT_TRUE(shown);
}

// The candidate's name and the Rename line, Qt's own lines: their menus
// paste by the rule, as Ctrl+V does: line breaks come as blanks, a
// picture's stand-in stays out, a web page alone gives its text, and a
// picture alone is refused, the selection kept.
TEST_F(PlayerDialogDrops, TheCandidateNameAndRenamePasteByTheRuleFromTheirMenus) {
    std::unique_ptr<player::TPlayerProgram> program = ShownProgram();
    player::TZELManagerMainForm& main = program->MainForm();
    ASSERT_GT(main.ExamList().Count(), 0);
    main.ExamList().GetExam(0)->ListItem->SetSelected(true);
    main.UpdateActions();
    struct TDialog {
        const char* Name;
        Qt::Key Key;
    };
    for (const TDialog& d : {TDialog{"candidate_name", Qt::Key_F5}, TDialog{"rename", Qt::Key_F2}}) {
        SCOPED_TRACE(d.Name);
        bool shown = false;
        WhenModal([&](QWidget* AModal) {
            QLineEdit* line = nullptr;
            QWidget* cancel = nullptr;
            if (auto* start = qobject_cast<TStartExamForm*>(AModal)) {
                line = start->CandidateNameEdit();
                cancel = start->CancelButton();
            } else if (auto* rename = qobject_cast<player::TRenameForm*>(AModal)) {
                line = rename->RenameZELEdit();
                cancel = rename->CancelButton();
            }
            ASSERT_NE(line, nullptr) << AModal->metaObject()->className();
            shown = true;
            ClickAt(line, QPoint(6, line->height() / 2));
            CheckMenuPaste(
                line, line, QPoint(line->width() / 2, line->height() / 2), [line] { return line->text(); }, true);
            QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        });
        main.activateWindow();
        QTest::qWait(50);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, d.Key);
        EXPECT_TRUE(shown);
    }
}

}  // namespace response_drop_rule_test
}  // namespace zel::test
