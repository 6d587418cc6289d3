/*
 * Checks the multiple-choice view frame. It covers scoring, review letters and saved state for
 * check boxes and radio buttons, and the shuffled choice order. It covers the limit on right
 * choices, answer colouring, colour schemes and damaged states. It also checks how controls are
 * reused from one question to the next. Last, it checks that rows shown in a cheaper form lay out,
 * copy and are read by assistive technology like their tables. The fixture shows a frame with the
 * main style. Load wraps LoadObject. ClickBox clicks a choice control and ClickRow clicks the text
 * of its row in the rich view. MakeState builds states as the choice order followed by the
 * response letters, and StateOf reads them back.
 */
#include "support/views/ViewsTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/widgets/richtext/RichView.h"
#include "support/RichViewChecks.h"
#include "views/MultipleChoiceViewFrameUnit.h"

namespace zel {
namespace {

using test::Bytes;
using test::English;
using test::MakeChoiceQuestion;

const QStringList kFourChoices = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                                  QStringLiteral("Four")};

// The stream starts with junk, so the exact byte comparisons only pass if SaveState replaces what
// the stream held rather than appending to it.
QByteArray StateOf(TViewFrame& AFrame) {
    TMemoryStream state;
    state.SetBytes("junk that SaveState must drop");
    AFrame.SaveState(&state);
    return state.Bytes();
}

// Writes one integer for each shown row, then the response string. With {3, 1, 2}, row A shows
// choice 3, row B choice 1 and row C choice 2, as the shuffle test below confirms.
QByteArray MakeState(const std::vector<int>& AOrder, const QString& AResponse) {
    TMemoryStream state;
    for (int number : AOrder)
        WriteStreamInteger(number, state);
    WriteStreamString(AResponse, state);
    return state.Bytes();
}

class MultipleChoiceView : public ::testing::Test {
protected:
    MultipleChoiceView() {
        Frame.SetStyle(&Style);
        Frame.resize(900, 700);
        Frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }

    // A stream is passed only when a state is given or non-empty. Otherwise LoadObject gets null
    // and starts the question afresh. The local stream outlives the call.
    void Load(TQuestion& AQuestion, const QByteArray& AState = QByteArray(), bool AStateGiven = false) {
        TMemoryStream state(AState);
        Frame.LoadObject(&AQuestion, QString(), AStateGiven || !AState.isEmpty() ? &state : nullptr, false, false);
    }
    // Clicks at a fixed point inside the choice control itself.
    void ClickBox(int AIndex) { QTest::mouseClick(Frame.ChoiceControl(AIndex), Qt::LeftButton, {}, QPoint(6, 8)); }
    // A click on the text of a choice row, away from its box.
    void ClickRow(int AIndex) {
        // The row is the rich view item at FirstChoiceItemNo() plus the choice index. The click
        // lands in its horizontal middle, away from the box.
        const QRect row = Frame.QuestionRichView()->ItemRect(Frame.FirstChoiceItemNo() + AIndex);
        QTest::mouseClick(Frame.QuestionRichView()->viewport(), Qt::LeftButton, {},
                          QPoint(row.left() + row.width() / 2, row.center().y()));
    }

    test::TEnglishPackTexts Texts;
    TRVStyle Style = MakeStyleMain();
    TMultipleChoiceViewFrame Frame;
};

TEST_F(MultipleChoiceView, ClickedBoxesScoreAllOrNothingAndSaveTheirLetters) {
    auto question = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QStringLiteral("AC"), 5);
    Load(*question);
    QSignalSpy answers(&Frame, &TViewFrame::OnUpdateReviewListAnswer);

    // The state is saved even before any click.
    EXPECT_EQ(StateOf(Frame), Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Frame.ReviewString(), QString());
    EXPECT_EQ(Frame.UserScore(), 0);
    EXPECT_EQ(Frame.UserResponseForReview(), English("NONE_RESPONSE"));

    // Checking exactly A and C, the correct set, gives the whole score of 5. Adding B makes the
    // set wrong and the score drops to 0, so there is no partial credit.
    ClickBox(0);
    ClickBox(2);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("AC"));
    EXPECT_EQ(Frame.UserScore(), 5);
    EXPECT_EQ(StateOf(Frame), Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 'A', 'C'}));

    ClickBox(1);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("ABC"));
    EXPECT_EQ(Frame.UserScore(), 0);
    // Each of the three clicks sent one review-list update carrying the letters checked so far.
    ASSERT_EQ(answers.count(), 3);
    EXPECT_EQ(answers.last()[0].toString(), QStringLiteral("ABC"));

    // The text of a checked row unchecks it.
    ClickRow(1);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("AC"));
    EXPECT_EQ(answers.count(), 4);
}

TEST_F(MultipleChoiceView, ShuffledOrderLettersTheCorrectChoiceByItsRow) {
    auto question = MakeChoiceQuestion(63, qtSingleChoice, {QStringLiteral("Right"), QStringLiteral("Wrong 1"),
                                                            QStringLiteral("Wrong 2")},
                                       QStringLiteral("A"), 3);
    // With order {3, 1, 2}, the correct first choice "Right" is shown in row B. So the correct
    // answer reads "B", and checking row B scores the full 3. The saved response holds the shown
    // letter "B", and the saved order is kept.
    Load(*question, MakeState({3, 1, 2}, QString()));
    EXPECT_TRUE(Frame.AreChoicesReorderd());
    EXPECT_EQ(Frame.CorrectAnswer(), QStringLiteral("B"));
    EXPECT_EQ(test::DocumentText(Frame.QuestionRichView()->Document()),
              QStringLiteral("Question?A.Wrong 2B.RightC.Wrong 1"));
    ClickBox(1);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("B"));
    EXPECT_EQ(Frame.UserScore(), 3);
    EXPECT_EQ(StateOf(Frame), MakeState({3, 1, 2}, QStringLiteral("B")));
}

TEST_F(MultipleChoiceView, RadioButtonsKeepOneAnswerAndOnlyTheRowUnchecksIt) {
    auto question = MakeChoiceQuestion(63, qtSingleChoice, kFourChoices, QStringLiteral("B"), 4);
    Load(*question);
    // A single-answer question gets radio buttons.
    ASSERT_NE(qobject_cast<QRadioButton*>(Frame.ChoiceControl(0)), nullptr);
    ClickBox(1);
    ClickBox(1);  // a radio button stays checked
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("B"));
    EXPECT_EQ(Frame.UserScore(), 4);
    ClickBox(3);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("D"));
    EXPECT_FALSE(Frame.GetChoiceChecked(1));
    // Clicking row A moves the answer there from D. A second click on the row clears it. That
    // leaves no answer and no score, which a radio button's own click cannot do.
    ClickRow(0);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("A"));
    ClickRow(0);
    EXPECT_EQ(Frame.ReviewString(), QString());
    EXPECT_EQ(Frame.UserScore(), 0);
}

TEST_F(MultipleChoiceView, LimitWarnsWithTheNumberAndKeepsTheChecksItAllows) {
    auto question = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QStringLiteral("BD"));
    // With the limit on, no more boxes can be checked than there are right choices: two here, for
    // "BD".
    question->LimitRightChoiceCount = true;
    Load(*question);
    ClickBox(0);
    ClickBox(1);
    ClickBox(2);  // third box: refused
    ClickRow(3);  // through the row: refused too
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("AB"));
    // The refused box and the refused row each raised one warning. Its text has %d replaced by the
    // limit, 2.
    ASSERT_EQ(test::ViewBoxes().Requests.size(), 2u);
    const TMessageBoxRequest& box = test::ViewBoxes().Requests[0];
    EXPECT_EQ(box.Caption, English("MULTIPLE_CHOICE"));
    EXPECT_EQ(box.Text, English("MULTIPLE_CHOICE_MAXIMUM_CHECKED").replace(QStringLiteral("%d"), QStringLiteral("2")));
    EXPECT_EQ(box.Type & MB_ICONMASK, MB_ICONWARNING);
    // After clearing one, another may be checked.
    ClickBox(0);
    ClickBox(3);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("BD"));
    EXPECT_EQ(Frame.UserScore(), 5);
}

TEST_F(MultipleChoiceView, ShownAnswerMarksRowsAndLocksTheChoices) {
    auto question = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QStringLiteral("A"));
    Load(*question);
    ClickBox(1);
    // Showing the answer colours the rows: right choice A green, chosen wrong choice B red, and
    // the rest white. All choice controls are disabled.
    Frame.SetAnswerIsVisible(true);
    const TRichDocument& document = Frame.QuestionRichView()->Document();
    const int first = Frame.FirstChoiceItemNo();
    EXPECT_EQ(document.Items[first].Table()->Cell(0, 2).Color, QColor(0xA1, 0xFE, 0xA3));
    EXPECT_EQ(document.Items[first + 1].Table()->Cell(0, 0).Color, QColor(0xFF, 0x8D, 0x8D));
    EXPECT_EQ(document.Items[first + 2].Table()->Cell(0, 1).Color, QColor(255, 255, 255));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Frame.ChoiceControl(i)->isEnabled());
    // While the answer is shown, clicks on a row or a box change nothing, so the response stays
    // "B".
    ClickRow(2);
    ClickBox(3);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("B"));
    // Hiding the answer enables the controls again and restores white rows.
    Frame.SetAnswerIsVisible(false);
    EXPECT_TRUE(Frame.ChoiceControl(2)->isEnabled());
    EXPECT_EQ(document.Items[first].Table()->Cell(0, 2).Color, QColor(255, 255, 255));
}

// Compares the sum of the red, green and blue differences with 120. White against (0x10, 0x20,
// 0x60) gives 239 + 223 + 159 = 621, which clearly differs.
bool ClearlyDiffer(const QColor& A, const QColor& B) {
    return std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue()) > 120;
}

// How many pixels of a drawn box stand out from the row's colour.
int PixelsOffColour(const QImage& AImage, const QColor& ARow) {
    int count = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            count += ClearlyDiffer(QColor(AImage.pixel(x, y)), ARow) ? 1 : 0;
    return count;
}

// How many pixels a check mark changed.
int PixelsChanged(const QImage& ABefore, const QImage& AAfter) {
    // Only the area both images cover is compared, so grabs of slightly different sizes can still
    // be compared.
    int count = 0;
    for (int y = 0; y < std::min(ABefore.height(), AAfter.height()); ++y)
        for (int x = 0; x < std::min(ABefore.width(), AAfter.width()); ++x)
            count += ClearlyDiffer(QColor(ABefore.pixel(x, y)), QColor(AAfter.pixel(x, y))) ? 1 : 0;
    return count;
}

TEST_F(MultipleChoiceView, BoxesStayVisibleAndShowTheirStateInEveryScheme) {
    struct TCase {
        int Mode;
        QColor Row;
    };
    const TCase cases[] = {{csmStandard, QColor(255, 255, 255)},
                           {csmBlack, QColor(0, 0, 0)},
                           {csmCustom, QColor(0x10, 0x20, 0x60)}};
    // Every scheme is tried with check boxes and with radio buttons. The custom colours are set
    // before each mode so that csmCustom has its colours.
    for (const bool single : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.Mode << (single ? " radio" : " check"));
            Frame.CustomColorScheme.BackgroundColor = QColor(0x10, 0x20, 0x60);
            Frame.CustomColorScheme.TextColor = QColor(0xFF, 0xFF, 0xA0);
            Frame.SetColorSchemeMode(c.Mode);
            auto question = MakeChoiceQuestion(63, single ? qtSingleChoice : qtMultipleChoice, kFourChoices,
                                               QStringLiteral("A"));
            Load(*question);
            // The first row's cell must already carry the scheme's row colour, because the pixel
            // counts below are measured against that colour.
            ASSERT_EQ(Frame.QuestionRichView()->Document().Items[Frame.FirstChoiceItemNo()].Table()->Cell(0, 0).Color,
                      c.Row);
            QAbstractButton* box = Frame.ChoiceControl(0);
            const QImage unchecked = box->grab().toImage();
            ClickBox(0);
            ASSERT_TRUE(box->isChecked());
            const QImage checked = box->grab().toImage();
            // More than 8 pixels of the empty box must stand out from the row, and checking it
            // must change more than 4 pixels.
            EXPECT_GT(PixelsOffColour(unchecked, c.Row), 8) << "the empty box can be seen";
            EXPECT_GT(PixelsChanged(unchecked, checked), 4) << "the check mark can be seen";
        }
    }
}

// Every scheme, the custom one too, gives the choices its own text colour
// once the rows are coloured again: a colour from before (here a red style
// of the sheet's own range, which the scheme leaves alone) does not stay.
TEST_F(MultipleChoiceView, EverySchemeGivesTheChoicesItsTextColour) {
    const int redStyle = 5;
    // Text style 5 of the sheet is made red, so a leftover colour can be recognised.
    Style.TextStyles[redStyle].Color = QColor(200, 0, 0);
    struct TCase {
        int Mode;
        QColor Text;
    };
    // The standard scheme takes its text colour from the application palette's WindowText colour.
    const TCase cases[] = {{csmBlack, QColor(255, 255, 255)},
                           {csmCustom, QColor(0xFF, 0xFF, 0xA0)},
                           {csmStandard, QGuiApplication::palette().color(QPalette::WindowText)}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        Frame.CustomColorScheme.TextColor = QColor(0xFF, 0xFF, 0xA0);
        Frame.SetColorSchemeMode(c.Mode);
        auto question = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QStringLiteral("A"));
        Load(*question);
        TRichDocument& cell =
            Frame.QuestionRichView()->Document().Items[Frame.FirstChoiceItemNo() + 1].Table()->Cell(0, 2).Document;
        // Takes the last non-empty text item in the third cell of row B. Its style is then set to
        // the red one.
        TRichItem* text = nullptr;
        for (TRichItem& item : cell.Items)
            if (item.IsText() && !item.Text.isEmpty())
                text = &item;
        ASSERT_NE(text, nullptr);
        text->StyleNo = redStyle;
        // Showing and hiding the answer colours the rows again (B is neither
        // right nor chosen).
        Frame.SetAnswerIsVisible(true);
        Frame.SetAnswerIsVisible(false);
        // After the rows are coloured again, the item's style must have the scheme's text colour,
        // not the red one.
        EXPECT_EQ(Style.TextStyles[text->StyleNo].Color, c.Text);
    }
}

TEST_F(MultipleChoiceView, EmptyCorrectAnswerScoresAnEmptyResponse) {
    // With an empty correct answer, an empty response is right. It scores the whole 7 without a
    // click, and the shown answer reads NONE_RESPONSE.
    auto question = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QString(), 7);
    Load(*question);
    EXPECT_EQ(Frame.UserScore(), 7);
    Frame.SetAnswerIsVisible(true);
    const TRichItem& last = Frame.QuestionRichView()->Document().Items.back();
    EXPECT_EQ(test::DocumentText(last.Table()->Cell(0, 0).Document),
              English("ANSWER_BEGIN") + QLatin1Char(' ') + English("NONE_RESPONSE"));
}

TEST_F(MultipleChoiceView, ShuffleFollowsTheOptionAndTheStateKeepsItsOrder) {
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QStringLiteral("Choice %1").arg(i + 1);
    auto question = MakeChoiceQuestion(63, qtMultipleChoice, many, QStringLiteral("AB"));
    // Turning off the question's AllowReorderChoice wins over the frame's MakeChoiceReorder, so
    // the choices stay in order.
    question->AllowReorderChoice = false;
    Frame.MakeChoiceReorder = true;
    Load(*question);
    EXPECT_FALSE(Frame.AreChoicesReorderd());

    question->AllowReorderChoice = true;
    Load(*question);
    // With both options on, the order must be a permutation of 1 to 12. The test does not require
    // it to differ from the natural order, since a shuffle may leave it as it was.
    std::vector<int> sorted = Frame.ChoiceOrder();
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(sorted[static_cast<size_t>(i)], i + 1);
    const std::vector<int> shown = Frame.ChoiceOrder();
    // Checks the fifth row, whose letter is E whatever choice the shuffle put there.
    ClickBox(4);
    const QByteArray state = StateOf(Frame);

    // A revisit shows the saved order, whatever the option says now.
    TMultipleChoiceViewFrame again;
    again.SetStyle(&Style);
    TMemoryStream stream(state);
    again.MakeChoiceReorder = false;
    // The saved order is used even though this frame would not shuffle, and the response comes
    // back as the same row letter.
    again.LoadObject(question.get(), QString(), &stream, false, false);
    EXPECT_EQ(again.ChoiceOrder(), shown);
    EXPECT_EQ(again.ReviewString(), QStringLiteral("E"));
}

TEST_F(MultipleChoiceView, EveryStateComesBackByteForByte) {
    const struct {
        quint8 Type;
        QByteArray State;
    } cases[] = {
        {qtMultipleChoice, MakeState({1, 2, 3, 4}, QString())},
        {qtMultipleChoice, MakeState({4, 3, 2, 1}, QStringLiteral("ABD"))},
        {qtMultipleChoice, MakeState({2, 4, 1, 3}, QStringLiteral("C"))},
        {qtSingleChoice, MakeState({3, 1, 4, 2}, QStringLiteral("D"))},
        {qtSingleChoice, MakeState({1, 2, 3, 4}, QString())},
    };
    // Each state must be saved back unchanged by the frame that loaded it. A fresh frame loading
    // the saved bytes must then save them once more, unchanged.
    for (const auto& c : cases) {
        auto question = MakeChoiceQuestion(63, c.Type, kFourChoices, QStringLiteral("A"));
        Load(*question, c.State);
        const QByteArray saved = StateOf(Frame);
        EXPECT_EQ(saved, c.State);
        TMultipleChoiceViewFrame fresh;
        fresh.SetStyle(&Style);
        TMemoryStream stream(saved);
        fresh.LoadObject(question.get(), QString(), &stream, false, false);
        EXPECT_EQ(StateOf(fresh), saved);
    }
}

TEST_F(MultipleChoiceView, DamagedStatesAreNoAnswer) {
    // The state a damaged one falls back to: the natural order with no response.
    const QByteArray clean = MakeState({1, 2, 3, 4}, QString());
    const struct {
        const char* Name;
        QByteArray State;
        QByteArray Expected;
    } cases[] = {
        {"cut inside the order", MakeState({2, 1, 3, 4}, QStringLiteral("A")).left(9), clean},
        {"order value out of range", MakeState({1, 2, 3, 9}, QStringLiteral("A")), clean},
        {"order value repeated", MakeState({1, 1, 3, 4}, QStringLiteral("A")), clean},
        {"negative order value", MakeState({1, -2, 3, 4}, QStringLiteral("A")), clean},
        // A good order is kept; the response behind it is cut.
        {"string longer than the stream", MakeState({2, 1, 3, 4}, QString()).left(16) + Bytes({0x40, 0, 0, 0}),
         MakeState({2, 1, 3, 4}, QString())},
        // Letters of no choice are ignored.
        {"unknown letters", MakeState({1, 2, 3, 4}, QStringLiteral(" xZ@C ")), MakeState({1, 2, 3, 4}, QStringLiteral("C"))},
    };
    // Each case is loaded into the same fixture frame, so a damaged load must not keep anything
    // from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto question = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QStringLiteral("A"));
        Load(*question, c.State);
        EXPECT_EQ(StateOf(Frame), c.Expected);
    }
}

TEST_F(MultipleChoiceView, LoadStateAndResetChangeOnlyTheChecks) {
    auto question = MakeChoiceQuestion(63, qtSingleChoice, kFourChoices, QStringLiteral("C"));
    Load(*question);
    TMemoryStream state(MakeState({1, 2, 3, 4}, QStringLiteral("CA")));
    Frame.LoadState(&state);
    // A single-answer question keeps only the first letter, "C", of the loaded "CA".
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("C"));  // one letter for a single answer
    TMemoryStream empty;
    // An empty stream leaves the current checks as they are. Only Reset clears them.
    Frame.LoadState(&empty);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("C"));
    Frame.Reset();
    EXPECT_EQ(Frame.ReviewString(), QString());
}

TEST_F(MultipleChoiceView, TheNextQuestionStartsWithFreshControls) {
    // The rows' controls are kept from one question to the next: nothing of
    // the answer, the shown answer or the kind may come along.
    auto first = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QStringLiteral("AC"), 5);
    Load(*first);
    ClickBox(0);
    ClickBox(2);
    Frame.SetAnswerIsVisible(true);
    // Clear empties the frame, but the shown-answer setting belongs to the frame. The next load
    // therefore still disables the rows.
    Frame.Clear();
    // The shown answer is the frame's setting and stays: it disables the
    // rows until hidden.
    Load(*first);
    EXPECT_FALSE(Frame.ChoiceControl(0)->isEnabled());
    Frame.SetAnswerIsVisible(false);
    Load(*first);
    EXPECT_EQ(Frame.ReviewString(), QString());
    EXPECT_EQ(StateOf(Frame), Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
    for (int i = 0; i < 4; ++i) {
        QAbstractButton* control = Frame.ChoiceControl(i);
        ASSERT_NE(qobject_cast<QCheckBox*>(control), nullptr);
        EXPECT_TRUE(control->isEnabled());
        EXPECT_TRUE(control->isVisible());
        // The reused controls are check boxes again, enabled and shown. They are named "Choice"
        // plus their row letter.
        EXPECT_EQ(control->objectName(), QStringLiteral("Choice") + QChar(u'A' + i));
    }
    ClickBox(1);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("B"));

    // A single answer with fewer rows: radio buttons, and one control per
    // letter among the frame's children.
    auto second = MakeChoiceQuestion(63, qtSingleChoice, {QStringLiteral("Yes"), QStringLiteral("No")},
                                     QStringLiteral("B"), 2);
    Load(*second);
    ASSERT_NE(qobject_cast<QRadioButton*>(Frame.ChoiceControl(0)), nullptr);
    EXPECT_EQ(Frame.ChoiceControl(2), nullptr);
    // Controls that are no longer needed go through deferred deletion. The posted deletes are run
    // first, so the count sees one "ChoiceA" and no check boxes left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frame.findChildren<QAbstractButton*>(QStringLiteral("ChoiceA")).size(), 1);
    EXPECT_TRUE(Frame.findChildren<QCheckBox*>().isEmpty());
    ClickBox(1);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("B"));
    EXPECT_EQ(Frame.UserScore(), 2);
}

// Counts the hide events of a widget.
class THideCounter : public QObject {
public:
    // Installs itself as the widget's event filter. It only counts Hide events and returns false,
    // so every event still reaches the widget.
    explicit THideCounter(QWidget* AWidget) { AWidget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override {
        Count += AEvent->type() == QEvent::Hide;
        return false;
    }
};

TEST_F(MultipleChoiceView, KeptBoxesStayOnScreenAndTheRestGo) {
    auto four = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QStringLiteral("AC"), 5);
    Load(*four);
    // QPointer lets the test tell whether a box was deleted, rather than only hidden.
    QPointer<QAbstractButton> first = Frame.ChoiceControl(0);
    QPointer<QAbstractButton> last = Frame.ChoiceControl(3);
    THideCounter hides(first);
    // The next question takes the boxes over without hiding them.
    auto other = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QStringLiteral("B"), 5,
                                    QStringLiteral("A longer question that wraps. ").repeated(12));
    // A longer, wrapping question moves the rows. The same box must be reused without one hide,
    // and must end up centred inside its new row.
    Load(*other);
    EXPECT_EQ(Frame.ChoiceControl(0), first.data());
    EXPECT_EQ(hides.Count, 0);
    EXPECT_TRUE(first->isVisible());
    const QRect row = Frame.QuestionRichView()->ItemRect(Frame.FirstChoiceItemNo());
    EXPECT_TRUE(row.contains(first->geometry().center()));

    // Fewer rows: the boxes no row took back are hidden at once.
    auto two = MakeChoiceQuestion(63, qtMultipleChoice, {QStringLiteral("Yes"), QStringLiteral("No")},
                                  QStringLiteral("A"), 2);
    Load(*two);
    ASSERT_FALSE(last.isNull());
    // The fourth box is no longer used by any row. It still exists but is hidden.
    EXPECT_FALSE(last->isVisible());
    // A damaged question leaves nothing on screen.
    auto damaged = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QStringLiteral("A"), 5);
    // Cutting 12 bytes off the question data damages it. The load must throw, leave the document
    // empty and hide the reused boxes.
    damaged->QuestionData().SetSize(damaged->QuestionData().Size() - 12);
    EXPECT_THROW(Load(*damaged), EZELIncorrectFileFormat);
    EXPECT_TRUE(Frame.QuestionRichView()->Document().IsEmpty());
    EXPECT_FALSE(first->isVisible());
    // Nor does loading no question.
    Load(*four);
    EXPECT_TRUE(first->isVisible());
    Frame.LoadObject(nullptr, QString(), nullptr, false, false);
    EXPECT_FALSE(first->isVisible());
    // Loading no question hides the boxes too. An empty QTextDocument counts a single character,
    // so 1 means an empty document.
    EXPECT_EQ(Frame.QuestionRichView()->document()->characterCount(), 1);
}

TEST_F(MultipleChoiceView, QuestionRowsAndBoxesStandWhereTablesPutThem) {
    // The question's one-cell table may be shown in a cheaper form: the
    // question, the rows and their boxes must stand as the tables put them.
    const QString longQuestion = QStringLiteral("Which routing keeps the tables small enough to read? ").repeated(6);
    // Each question text is tried with the answer hidden and shown. The long choice row wraps, so
    // one row must hold more than one line.
    for (const QString& text : {QStringLiteral("Which one?"), longQuestion})
        for (const bool shown : {false, true}) {
            SCOPED_TRACE(text.size());
            SCOPED_TRACE(shown);
            auto question = MakeChoiceQuestion(63, qtMultipleChoice,
                                               {QStringLiteral("One"), longQuestion, QStringLiteral("Three")},
                                               QStringLiteral("B"), 1, text);
            Frame.LoadObject(question.get(), QString(), nullptr, shown, true);
            TRichView& view = *Frame.QuestionRichView();
            // The question's frame and the two rows of one line that draw
            // no colour (the long row wraps; the correct one is green).
            EXPECT_EQ(test::ExpectShownAsTables(view), 3);
            // Rows one below the other under the question, each box on its row.
            int top = view.ItemRect(0).bottom() - 10;
            for (int i = 0; i < 3; ++i) {
                const QRect row = view.ItemRect(Frame.FirstChoiceItemNo() + i);
                EXPECT_GE(row.top(), top) << i;
                EXPECT_TRUE(row.contains(Frame.ChoiceControl(i)->geometry().center())) << i;
                top = row.bottom();
            }
        }
}

TEST_F(MultipleChoiceView, TheQuestionCopiesAsItsTablesWould) {
    // Rows shown in a cheaper form are copied as their tables are.
    auto question = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QStringLiteral("B"), 1,
                                       QStringLiteral("Which one?"));
    Load(*question);
    TRichView& view = *Frame.QuestionRichView();
    // Selects all, clears the clipboard so old data cannot pass, and copies with Ctrl+C. It
    // returns the plain text and the RTF, or an empty pair if nothing was copied.
    const auto copied = [&view] {
        view.selectAll();
        QApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data ? std::pair(data->text(), data->data(QStringLiteral("text/rtf"))) : std::pair(QString(), QByteArray());
    };
    ASSERT_EQ(test::ExpectShownAsTables(view), 5);
    const auto asShown = copied();
    // Turning the paragraph form off and formatting again shows every row as a table. The copy
    // taken then is the one the cheaper form must equal.
    view.SetChoiceRowsAsParagraphs(false);
    view.Format();
    ASSERT_EQ(test::ExpectShownAsTables(view), 1);
    const auto asTables = copied();
    EXPECT_TRUE(asTables.first.contains(QStringLiteral("\nB.\nTwo\n"))) << asTables.first.toStdString();
    EXPECT_EQ(asShown.first, asTables.first);
    EXPECT_EQ(asShown.second, asTables.second);
}

TEST_F(MultipleChoiceView, TheQuestionIsReadAsItsTablesWould) {
    // Assistive technology reads rows shown in a cheaper form as Qt reads
    // their tables: each cell apart, at the tables' offsets.
    auto question = MakeChoiceQuestion(63, qtMultipleChoice, kFourChoices, QStringLiteral("B"), 1,
                                       QStringLiteral("Which one?"));
    Load(*question);
    TRichView& view = *Frame.QuestionRichView();
    ASSERT_EQ(test::ExpectShownAsTables(view), 5);
    // Reads the view through Qt's accessibility interface, both its Value text and its text
    // interface over every character.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(read && read->textInterface());
    const QString value = read->text(QAccessible::Value);
    const QString text = read->textInterface()->text(0, read->textInterface()->characterCount());
    view.SetChoiceRowsAsParagraphs(false);
    view.Format();
    ASSERT_EQ(test::ExpectShownAsTables(view), 1);
    // Selects the whole document with a cursor. selectedText separates paragraphs with
    // QChar::ParagraphSeparator, which is replaced by a newline before comparing.
    QTextCursor all(view.document());
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    EXPECT_TRUE(value.contains(QStringLiteral("\nB.\nTwo\n"))) << value.toStdString();
    EXPECT_EQ(value, view.document()->toPlainText());
    EXPECT_EQ(text, all.selectedText().replace(QChar::ParagraphSeparator, u'\n'));
}

}  // namespace
}  // namespace zel
