/*
 * Tests the question panel's number entry, count text, caption-only states, status-line shortening
 * and number-field layout against a live, shown widget. Each test builds a TPanelFixture. The
 * fixture installs a text provider that answers two keys, then creates the panel at 400 by 30 and
 * shows it. Its Type helper replaces the field's text and presses Return, which is how every entry
 * reaches the panel. Its destructor clears the provider so these texts last only for one test.
 */
#include "support/ZelTest.h"
#include "support/views/ControlsTestSupport.h"

#include "platform/Texts.h"
#include "views/controls/ZELEdits.h"
#include "views/controls/ZELQuestionPanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace zel;

namespace {

struct TPanelFixture {
    TPanelFixture() {
        // Only the two panel keys get fixed texts; any other key comes back unchanged, so the
        // expected strings below depend on nothing else.
        SetTextProvider([](const QString& AKey) {
            if (AKey == QStringLiteral("QUESTION_PANEL_QUESTION"))
                return QStringLiteral("Question");
            if (AKey == QStringLiteral("QUESTION_PANEL_OF_COUNT"))
                return QStringLiteral("of %d");
            return AKey;
        });
        // The panel is shown and exposed before any test runs, so that visibility, geometry and
        // width-dependent shortening are measured on a laid-out widget.
        Panel = std::make_unique<TZELQuestionPanel>();
        Panel->resize(400, 30);
        Panel->show();
        (void)QTest::qWaitForWindowExposed(Panel.get());
    }
    // An empty provider is put back so the fixture's texts do not reach later tests.
    ~TPanelFixture() { SetTextProvider({}); }

    // Select-all then Backspace empties the field first, so the typed text replaces the shown
    // number instead of joining it. With empty text only the clearing and Return happen.
    void Type(const QString& AText) {
        TMyEdit* field = Panel->NumberField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, AText);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::unique_ptr<TZELQuestionPanel> Panel;
};

}  // namespace

TEST(ZELQuestionPanelTest, EnterJumpsOnlyToANumberFromOneToCount) {
    TPanelFixture f;
    f.Panel->SetCount(40);
    f.Panel->SetIndex(7);
    EXPECT_EQ(f.Panel->String1(), QStringLiteral("Question"));
    EXPECT_EQ(f.Panel->NumberField()->text(), QStringLiteral("7"));
    EXPECT_EQ(f.Panel->CountLineText(), QStringLiteral("of 40"));

    // Each accepted entry must emit exactly one OnShowQuestion, carrying the chosen number as its
    // first argument.
    QSignalSpy jumps(f.Panel.get(), &TZELQuestionPanel::OnShowQuestion);
    // With a count of 40, "0" and "41" fall outside 1 to 40, and the rest are not plain positive
    // numbers. Every refused entry must emit nothing and put the shown 7 back.
    for (const char* refused : {"0", "41", "abc", "", "-3", "4x"}) {
        SCOPED_TRACE(refused);
        f.Type(QString::fromLatin1(refused));
        EXPECT_EQ(jumps.count(), 0);
        EXPECT_EQ(f.Panel->NumberField()->text(), QStringLiteral("7"));
    }
    struct Case {
        const char* Typed;
        int Jump;
    };
    // "007" is accepted as 7, so leading zeros do not refuse an entry. The cursor goes to position
    // 0 after every jump.
    for (const Case& c : {Case{"12", 12}, Case{"1", 1}, Case{"40", 40}, Case{"007", 7}}) {
        SCOPED_TRACE(c.Typed);
        jumps.clear();
        f.Type(QString::fromLatin1(c.Typed));
        ASSERT_EQ(jumps.count(), 1);
        EXPECT_EQ(jumps.at(0).at(0).toInt(), c.Jump);
        EXPECT_EQ(f.Panel->NumberField()->cursorPosition(), 0);
    }
    // A refused entry now restores the last number jumped to.
    jumps.clear();
    // The last accepted entry was "007", so the number restored after the out-of-range 99 is 7.
    f.Type(QStringLiteral("99"));
    EXPECT_EQ(jumps.count(), 0);
    EXPECT_EQ(f.Panel->NumberField()->text(), QStringLiteral("7"));
    // The accepted range follows the current count: after SetCount(5), 6 is refused.
    f.Panel->SetCount(5);
    f.Type(QStringLiteral("6"));
    EXPECT_EQ(jumps.count(), 0);
}

TEST(ZELQuestionPanelTest, CountTextGoesThroughTheSafeFormatter) {
    TPanelFixture f;
    f.Panel->SetCount(40);
    struct Case {
        const char* Format;
        const char* Shown;
    };
    // The first conversion takes the count even when it is written %s. Any later %d is left empty,
    // %n and %x stay as written, and %% prints one %.
    const Case cases[] = {
        {"of %d", "of 40"},
        {"%d of %d", "40 of "},  // a second value is not there: left empty
        {"%s%n%x 100%%", "40%n%x 100%"},
        {"no count", "no count"},
    };
    // Each format is also painted once through grab, so drawing with an odd format is exercised as
    // well as the text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        f.Panel->SetString2(QString::fromLatin1(c.Format));
        EXPECT_EQ(f.Panel->CountLineText(), QString::fromLatin1(c.Shown));
        (void)f.Panel->grab();
    }
}

TEST(ZELQuestionPanelTest, IndexZeroAndMinusOneShowTheCaptionsAlone) {
    TPanelFixture f;
    f.Panel->SetCaption1(QStringLiteral("Case Study"));
    f.Panel->SetCaption2(QStringLiteral("Testlet"));
    // A count of 0 is tried too: indexes 0 and -1 hide the field whatever the count is, and index
    // 3 shows it again.
    for (int count : {12, 0}) {
        SCOPED_TRACE(count);
        f.Panel->SetCount(count);
        f.Panel->SetIndex(0);
        (void)f.Panel->grab();
        EXPECT_FALSE(f.Panel->NumberField()->isVisible());
        f.Panel->SetIndex(-1);
        (void)f.Panel->grab();
        EXPECT_FALSE(f.Panel->NumberField()->isVisible());
        f.Panel->SetIndex(3);
        (void)f.Panel->grab();
        EXPECT_TRUE(f.Panel->NumberField()->isVisible());
    }
    // The field sits right of "Question".
    EXPECT_GT(f.Panel->NumberField()->x(), f.Panel->LineLeft());
}

TEST(ZELQuestionPanelTest, LongRealExamNumberIsShortenedToFit) {
    TPanelFixture f;
    f.Panel->SetCount(40);
    f.Panel->SetIndex(7);
    f.Panel->SetRealExamNumber(QStringLiteral("A very long exam title that cannot fit into the status line"));
    f.Panel->SetRealQuestionNumber(QStringLiteral("Q5"));
    f.Panel->SetShowRealExamAndQuestionNumber(true);

    // At 2000 pixels the whole "(exam, question)" suffix fits and is shown unshortened after the
    // count.
    f.Panel->resize(2000, 30);
    EXPECT_EQ(f.Panel->CountLineText(),
              QStringLiteral("of 40 (A very long exam title that cannot fit into the status line, Q5)"));

    // At 400 pixels only the exam part is cut, ending in "...", while the question number and the
    // closing bracket are kept. LineLeft stays at 5 or more.
    f.Panel->resize(400, 30);
    const QString shortened = f.Panel->CountLineText();
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("of 40 (A very")));
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("..., Q5)")));
    EXPECT_GE(f.Panel->LineLeft(), 5);

    // Too narrow for any of it: the exam part is cut to nothing and the
    // shortening stops there.
    f.Panel->resize(60, 30);
    EXPECT_EQ(f.Panel->CountLineText(), QStringLiteral("of 40 (..., Q5)"));
    EXPECT_LT(f.Panel->LineLeft(), 5);
    (void)f.Panel->grab();

    // Switching the option off drops the bracketed suffix entirely.
    f.Panel->SetShowRealExamAndQuestionNumber(false);
    EXPECT_EQ(f.Panel->CountLineText(), QStringLiteral("of 40"));
}

// The line is kept between moves: a larger font, a new question number or
// a new count lays it out again, and the field follows.
TEST(ZELQuestionPanelTest, TheKeptLineFollowsTheFontAndTheTexts) {
    TPanelFixture f;
    f.Panel->resize(500, 30);
    f.Panel->SetCount(40);
    f.Panel->SetIndex(7);
    f.Panel->SetRealExamNumber(QStringLiteral("A very long exam title that cannot fit into the status line"));
    f.Panel->SetRealQuestionNumber(QStringLiteral("Q5"));
    f.Panel->SetShowRealExamAndQuestionNumber(true);
    // The baseline text, field position and field width are recorded so each later change can be
    // compared against them.
    const QString normal = f.Panel->CountLineText();
    const int fieldX = f.Panel->NumberField()->x();
    const int fieldWidth = f.Panel->NumberField()->width();

    // A move to another number keeps the line and the field where they are.
    f.Panel->SetIndex(8);
    EXPECT_EQ(f.Panel->CountLineText(), normal);
    EXPECT_EQ(f.Panel->NumberField()->x(), fieldX);

    // Doubling the point size makes every character wider. Fewer characters of the exam title fit,
    // the field grows, and it moves.
    QFont large = f.Panel->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    f.Panel->setFont(large);
    const QString larger = f.Panel->CountLineText();
    EXPECT_LT(larger.size(), normal.size());
    EXPECT_TRUE(larger.endsWith(QStringLiteral("..., Q5)")));
    EXPECT_GT(f.Panel->NumberField()->width(), fieldWidth);
    EXPECT_NE(f.Panel->NumberField()->x(), fieldX);

    // A new question number and a new count each lay the line out again, so the new values appear
    // at once without a resize.
    f.Panel->SetRealQuestionNumber(QStringLiteral("Q12"));
    EXPECT_TRUE(f.Panel->CountLineText().endsWith(QStringLiteral("..., Q12)")));
    f.Panel->SetCount(400);
    EXPECT_TRUE(f.Panel->CountLineText().startsWith(QStringLiteral("of 400 (")));
}

// The number field shows its whole number: three digits in any exam, and
// as many as the count has in larger ones. A cut field scrolls its text so
// that the ink of the first digit runs off the left edge.
TEST(ZELQuestionPanelTest, TheNumberFieldShowsEveryDigitOfItsNumber) {
    TPanelFixture f;
    f.Panel->resize(700, 30);
    // Pairs are (count, index). They cover a count below three digits, and counts of 3 and 4
    // digits with both shorter and full-length indexes.
    const std::pair<int, int> cases[] = {{12, 7}, {120, 103}, {1000, 103}, {1000, 1000}, {9999, 9999}, {9999, 888}};
    for (const auto& [count, index] : cases) {
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(index).arg(count).toStdString());
        f.Panel->SetCount(count);
        f.Panel->SetIndex(index);
        // Pending events are processed so the field's new size is applied before it is grabbed and
        // measured.
        QCoreApplication::processEvents();
        TMyEdit* field = f.Panel->NumberField();
        ASSERT_TRUE(field->isVisible());
        EXPECT_EQ(field->text(), QString::number(index));
        // Nothing scrolled out of sight: the caret at the end shows all.
        field->setCursorPosition(field->text().size());
        const QImage image = field->grab().toImage();
        // InkColumns gives the leftmost and rightmost columns with ink; a negative right means
        // nothing was drawn.
        const auto [left, right] = test::InkColumns(image);
        ASSERT_GE(right, 0) << "digits drawn";
        EXPECT_GT(left, 0) << "the first digit starts inside the field";
        EXPECT_LT(right, image.width() - 1);
        // The inked span must reach 80 percent of the font's bounding width. For example, for a
        // 30-pixel-wide number at least 24 inked columns are needed. A field showing only the last
        // digits would fall short.
        const int ink = QFontMetrics(field->font()).boundingRect(field->text()).width();
        EXPECT_GE(right - left + 1, ink * 8 / 10) << "the whole number, not its end";
        // And it stays inside the drawn box, left of the count text.
        EXPECT_LE(field->geometry().right(), f.Panel->width());
    }
}
