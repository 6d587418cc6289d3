/*
 * Widget tests for the multiple-choice view frame and its designer variant. The ViewFrame fixture
 * sets a style and a 1024x768 size on the frame; each test builds a question with
 * MakeChoiceQuestion and loads it with LoadObject. The tests then inspect the question view's rich
 * document, its items, tables, tags and styles, or drive the shown widget with real mouse clicks,
 * wheel calls, timers and pixel grabs. Covered are the item layout, showing the answer in place,
 * reading each stored data version, refusing damaged data and opening exhibit windows. Further
 * tests cover which link tags get opened, the missing caret, colour schemes, scrolling, the
 * calculator process, the zoom box and the designer header row.
 */
#include "support/views/ViewsTestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/Registry.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/RegistryManager.h"
#include "views/DesignerViewFrames.h"
#include "views/ExhibitFormUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/FlatTabControl.h"
#include "views/MultipleExhibitFormUnit.h"
#include "views/controls/ScalePaintBox.h"
#include "views/controls/SuperRichView.h"

namespace zel {
namespace {

using test::English;
using test::MakeChoiceQuestion;

// The choices appear in the document as "A.Red", "B.Green" and "C.Blue", as
// ReadsEveryDataFormByItsVersion checks.
const QStringList kThreeChoices = {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")};

class ViewFrame : public ::testing::Test {
protected:
    // The style is handed to the frame before any load, so documents format against this fixture's
    // Style, whose text styles some tests extend first.
    ViewFrame() {
        Frame.SetStyle(&Style);
        Frame.resize(1024, 768);
    }

    TRichView& View() { return *Frame.QuestionRichView(); }
    TRichDocument& Document() { return View().Document(); }
    // Text of the answer table (the last item) when the answer is shown.
    QString AnswerText() {
        const TRichItem& last = Document().Items.back();
        return last.Kind == rikTable ? test::DocumentText(last.Table()->Cell(0, 0).Document) : QString();
    }

    // Declared in this order so the texts and the style exist before the frame is built and are
    // destroyed after it, members being destroyed in reverse order.
    test::TEnglishPackTexts Texts;
    TRVStyle Style = MakeStyleMain();
    TMultipleChoiceViewFrame Frame;
};

// With one exhibit, item 0 is the question table and items 1 and 3 are 2-pixel separators. Item 2
// is the exhibit row holding the exhibit button, and items 4 to 6 are the choice tables tagged "1"
// to "3". Showing the answer appends a break and an answer table, and hiding it must restore the
// document exactly.
TEST_F(ViewFrame, BuildsQuestionExhibitRowAndChoicesAndShowsTheAnswerInPlace) {
    auto question = MakeChoiceQuestion(63, qtMultipleChoice, kThreeChoices, QStringLiteral("AC"), 5,
                                       QStringLiteral("Colours? See www.example.com for help."));
    test::SetExhibits(*question, {{QStringLiteral("Chart"), 2, test::PictureFile(20, 10)}});
    Frame.LoadObject(question.get(), QStringLiteral("Networking"), nullptr, false, false);

    ASSERT_TRUE(Frame.QuestionIsLoaded());
    const TRichDocument& document = Document();
    // 7 = question, separator, exhibit row, separator and three choices.
    ASSERT_EQ(document.ItemCount(), 7);
    EXPECT_EQ(document.Items[0].Kind, rikTable);
    for (int separator : {1, 3}) {
        EXPECT_EQ(document.Items[separator].Kind, rikBreak);
        EXPECT_EQ(document.Items[separator].Break->Width, 2);
    }
    const TRichDocument& exhibitRow = document.Items[2].Table()->Cell(0, 0).Document;
    ASSERT_EQ(exhibitRow.ItemCount(), 1);
    EXPECT_EQ(exhibitRow.Items[0].Kind, rikControl);
    EXPECT_EQ(View().ControlWidget(&exhibitRow, 0), Frame.ExhibitButton());
    EXPECT_EQ(Frame.FirstChoiceItemNo(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(document.Items[4 + i].Kind, rikTable);
        EXPECT_EQ(document.Items[4 + i].Tag, QString::number(i + 1));
    }
    // The address in the question text became a link to itself.
    const TRichDocument& questionCell = document.Items[0].Table()->Cell(0, 0).Document;
    // The text before the address, the link tagged with the address as written, and the rest of
    // the sentence from ".".
    ASSERT_EQ(questionCell.ItemCount(), 3);
    EXPECT_EQ(questionCell.Items[1].Tag, QStringLiteral("www.example.com"));
    EXPECT_TRUE(Style.TextStyleOrDefault(questionCell.Items[1].StyleNo).Jump);

    // Copy used to prove that showing and hiding the answer leaves no trace.
    const TRichDocument before = document;
    Frame.SetAnswerIsVisible(true);
    ASSERT_EQ(Document().ItemCount(), 9);
    EXPECT_EQ(Document().Items[7].Kind, rikBreak);
    const TRichDocument& answer = Document().Items[8].Table()->Cell(0, 0).Document;
    ASSERT_GE(answer.ItemCount(), 3);
    EXPECT_EQ(answer.Items[0].Text, English("ANSWER_BEGIN"));
    EXPECT_EQ(answer.Items[2].Text, QStringLiteral("AC"));
    for (int i : {0, 1, 2})
        EXPECT_EQ(answer.Items[i].StyleNo, 7) << i;
    // The answer cell reads ANSWER_BEGIN, a space, the answer letters, then SECTION and ":
    // Networking", from the section name passed to LoadObject.
    EXPECT_EQ(AnswerText(), English("ANSWER_BEGIN") + QStringLiteral(" AC") + English("SECTION") +
                                QStringLiteral(": Networking"));

    // Repeated toggling must add and remove exactly the two answer items, so the document compares
    // equal to the copy.
    Frame.SetAnswerIsVisible(false);
    Frame.SetAnswerIsVisible(true);
    Frame.SetAnswerIsVisible(false);
    EXPECT_TRUE(Document() == before);
}

TEST_F(ViewFrame, ReadsEveryDataFormByItsVersion) {
    // 22 and 41 hold plain lengths, 63 the fixed-pair scrambled form; each
    // must come out as the same document.
    for (int version : {22, 41, 63}) {
        SCOPED_TRACE(version);
        auto question = MakeChoiceQuestion(version, qtSingleChoice, kThreeChoices, QStringLiteral("B"));
        // Only version 63 reports the scrambled form, yet all three must load to the same items.
        EXPECT_EQ(question->IsScrambledForm(), version == 63);
        Frame.LoadObject(question.get(), QString(), nullptr, false, false);
        // 5 = question table, separator and three choices; there is no exhibit row without
        // exhibits.
        ASSERT_EQ(Document().ItemCount(), 5);
        EXPECT_EQ(test::DocumentText(Document()), QStringLiteral("Question?A.RedB.GreenC.Blue"));
        // The explanation is kept as a saved rich document; loading those bytes back must give the
        // text "Because.".
        EXPECT_EQ(Frame.ExplanationData().Size() > 0, true);
        TRichDocument explanation;
        TMemoryStream data(Frame.ExplanationData().Bytes());
        explanation.LoadFromStream(data);
        EXPECT_EQ(test::DocumentText(explanation), QStringLiteral("Because."));
    }
}

// Loads with both flags true so the answer table is present. The section line must appear only for
// a named section, not for an empty name or for the WITHOUT_SECTION text.
TEST_F(ViewFrame, SectionLineOnlyForARealSection) {
    const struct {
        QString Section;
        bool Shown;
    } cases[] = {{QString(), false}, {English("WITHOUT_SECTION"), false}, {QStringLiteral("Routing"), true}};
    auto question = MakeChoiceQuestion(63, qtSingleChoice, kThreeChoices, QStringLiteral("A"));
    for (const auto& c : cases) {
        Frame.LoadObject(question.get(), c.Section, nullptr, true, true);
        EXPECT_EQ(AnswerText().contains(English("SECTION") + QStringLiteral(": ")), c.Shown) << c.Section.toStdString();
    }
}

TEST_F(ViewFrame, SettingTheSameVisibilityRebuildsNothing) {
    auto question = MakeChoiceQuestion(63, qtSingleChoice, kThreeChoices, QStringLiteral("A"));
    Frame.LoadObject(question.get(), QString(), nullptr, true, true);
    // Counts Formatted signals; setting the visibility already in force must not reformat the
    // view.
    QSignalSpy formats(&View(), &TRichView::Formatted);
    Frame.SetAnswerIsVisible(true);
    EXPECT_EQ(formats.count(), 0);
    // Visibility survives Clear and the next load unless overridden.
    Frame.Clear();
    // Loaded with both flags false, which does not override the visibility kept through Clear.
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    EXPECT_TRUE(Frame.AnswerIsVisible());
    // 7 = the 5 items of a question without exhibits plus the answer's break and table.
    EXPECT_EQ(Document().ItemCount(), 7);
}

// Each damage must make LoadObject throw EZELIncorrectFileFormat with the INVALID_FILE_FORMAT
// text. It must also leave the frame without a loaded question and with an empty document.
TEST_F(ViewFrame, DamagedQuestionDataIsRefusedAndLeavesTheFrameEmpty) {
    const struct {
        const char* Name;
        std::function<void(TMultipleChoiceQuestion&)> Damage;
    } cases[] = {
        {"cut blocks",
         [](TMultipleChoiceQuestion& AQuestion) {
             // Cuts 12 bytes off the end of the question stream, so its last blocks are
             // incomplete.
             TMemoryStream& data = AQuestion.QuestionData();
             data.SetSize(data.Size() - 12);
         }},
        {"choice count beyond the data", [](TMultipleChoiceQuestion& AQuestion) { AQuestion.ChoiceCount = 1 << 30; }},
        {"negative choice count", [](TMultipleChoiceQuestion& AQuestion) { AQuestion.ChoiceCount = -2; }},
        {"exhibit list shorter than its count", [](TMultipleChoiceQuestion& AQuestion) {
             test::SetExhibits(AQuestion, {{QStringLiteral("One"), 2, test::PictureFile(4, 4)}});
             AQuestion.ExhibitCount = 3;
         }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh question per case, so each damage is tested alone.
        auto question = MakeChoiceQuestion(63, qtMultipleChoice, kThreeChoices, QStringLiteral("A"));
        c.Damage(*question);
        try {
            Frame.LoadObject(question.get(), QString(), nullptr, false, false);
            // Reached only when LoadObject did not throw.
            ADD_FAILURE() << "no error";
        } catch (const EZELIncorrectFileFormat& AError) {
            EXPECT_EQ(AError.Message(), English("INVALID_FILE_FORMAT"));
        }
        EXPECT_FALSE(Frame.QuestionIsLoaded());
        EXPECT_TRUE(Document().IsEmpty());
    }
}

// One exhibit opens a single TExhibitForm. Three exhibits, one of kind 7, open a tabbed
// TMultipleExhibitForm with two tabs, the second titled "Second", so the kind-7 exhibit gets no
// tab.
TEST_F(ViewFrame, ExhibitButtonOpensOneWindowForOneExhibitAndTabsForMore) {
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    const QByteArray picture = test::PictureFile(30, 20);
    const struct {
        std::vector<test::TExhibitSpec> Exhibits;
        bool Tabbed;
        int Tabs;
    } cases[] = {
        {{{QStringLiteral("Only"), 2, picture}}, false, 0},
        {{{QStringLiteral("First"), 2, picture},
          {QStringLiteral("Unknown kind"), 7, picture},
          {QStringLiteral("Second"), 1, test::PictureFile(10, 10, "JPG")}},
         true,
         2},
    };
    for (const auto& c : cases) {
        auto question = MakeChoiceQuestion(63, qtSingleChoice, kThreeChoices, QStringLiteral("A"));
        test::SetExhibits(*question, c.Exhibits);
        Frame.LoadObject(question.get(), QString(), nullptr, false, false);
        ASSERT_NE(Frame.ExhibitButton(), nullptr);
        // The frame emits OnLockWheelExamForm with 1 when the window opens and with 0 after it
        // closes.
        QSignalSpy locks(&Frame, &TViewFrame::OnLockWheelExamForm);
        bool seenTabbed = false;
        int seenTabs = -1;
        bool closed = false;
        // The outer zero-delay timer fires once the event loop runs after the click. The inner 50
        // ms timer then finds the window the frame has opened, records its kind and closes it.
        QTimer::singleShot(0, &Frame, [&] {
            // The window is open only once the click has returned.
            QTimer::singleShot(50, &Frame, [&] {
                QDialog* window = Frame.OpenedWindow();
                ASSERT_NE(window, nullptr);
                if (auto* tabbed = qobject_cast<TMultipleExhibitForm*>(window)) {
                    seenTabbed = true;
                    seenTabs = int(tabbed->PageControl()->Tabs().size());
                    EXPECT_EQ(tabbed->PageControl()->Tabs().value(1), QStringLiteral("Second"));
                } else {
                    EXPECT_NE(qobject_cast<TExhibitForm*>(window), nullptr);
                }
                Frame.CloseModalWindows();
                closed = true;
            });
        });
        QTest::mouseClick(Frame.ExhibitButton(), Qt::LeftButton);
        // The window is opened later, from the event loop, not inside the click.
        EXPECT_EQ(Frame.OpenedWindow(), nullptr);  // the click returned first
        // QTRY_VERIFY spins the event loop until the timers have run and closed the window.
        QTRY_VERIFY(closed);
        QTRY_COMPARE(locks.count(), 2);
        EXPECT_EQ(locks[0][0].toInt(), 1);
        EXPECT_EQ(locks[1][0].toInt(), 0);
        EXPECT_EQ(seenTabbed, c.Tabbed);
        if (c.Tabbed) {
            EXPECT_EQ(seenTabs, c.Tabs);
        }
        EXPECT_EQ(Frame.OpenedWindow(), nullptr);
        // Saved exhibit stream: the version, then the list as stored.
        TMemoryStream saved(Frame.SavedExhibitData().Bytes());
        EXPECT_EQ(ReadStreamInteger(saved), 63);
        EXPECT_EQ(Frame.SavedExhibitData().Bytes().mid(4), question->ExhibitData().Bytes());
    }
    // Called with no window open, it must do nothing.
    Frame.CloseModalWindows();  // nothing open: nothing happens
}

TEST_F(ViewFrame, LinksOpenOnlyWebAndMailAddresses) {
    // The catcher is registered for all six schemes, so any URL the frame opens is recorded
    // instead of launched.
    test::TUrlCatcher catcher;
    const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                 QStringLiteral("mailto"), QStringLiteral("file"), QStringLiteral("javascript")};
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    // A real click on the link item of a shown question, for each kind the
    // URL scan links; those it tags without a scheme open as web addresses.
    const struct {
        const char* Written;
        const char* Opened;
    } links[] = {
        {"http://zel.example.org/guide", "http://zel.example.org/guide"},
        {"www.zel.example.org/guide", "http://www.zel.example.org/guide"},
        {"ftp.zel.example.org/pub", "ftp://ftp.zel.example.org/pub"},
    };
    for (const auto& link : links) {
        catcher.Opened.clear();
        auto question = MakeChoiceQuestion(63, qtSingleChoice, kThreeChoices, QStringLiteral("A"), 5,
                                           QStringLiteral("Read %1 now").arg(QLatin1String(link.Written)));
        Frame.LoadObject(question.get(), QString(), nullptr, false, false);
        const QRect row = View().ItemRect(0);
        QPoint linkPoint;
        // Walks the first row every 2 pixels along its middle height until it hits an item whose
        // tag is the written address.
        for (int x = row.left(); x < row.right() && linkPoint.isNull(); x += 2) {
            const QPoint p(x, row.center().y());
            const TRichItemRef ref = View().ItemAt(p);
            if (ref.Item() && ref.Item()->Tag == QLatin1String(link.Written))
                linkPoint = p;
        }
        ASSERT_FALSE(linkPoint.isNull()) << link.Written;
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, linkPoint);
        ASSERT_EQ(catcher.Opened.size(), 1) << link.Written;
        EXPECT_EQ(catcher.Opened[0], QUrl(QString::fromLatin1(link.Opened))) << link.Written;
    }

    // Tags of other kinds are never handed on.
    catcher.Opened.clear();
    // Jump is emitted directly with tags of other kinds and with a bare path; of these, only the
    // mailto tag reaches the catcher.
    for (const char* tag : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "mailto:a@b.org"})
        Q_EMIT View().Jump(TRichItemRef(), QString::fromLatin1(tag));
    ASSERT_EQ(catcher.Opened.size(), 1);
    EXPECT_EQ(catcher.Opened[0], QUrl(QStringLiteral("mailto:a@b.org")));
    // Handlers are removed so later tests get the default behaviour.
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(ViewFrame, ReadOnlyQuestionShowsNoCaret) {
    auto question = MakeChoiceQuestion(63, qtSingleChoice, kThreeChoices, QStringLiteral("A"), 5,
                                       QStringLiteral("Which one?"));
    Frame.resize(500, 400);
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    // A click past the end of the question's line puts the text cursor
    // there and gives the view the focus, which would light a caret.
    const QRect row = View().ItemRect(0);
    const QPoint past(row.right() + 20, row.center().y());
    // Clicking right of the question text puts the cursor at the line's end and gives the view
    // focus, as the assert below requires.
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, past);
    ASSERT_TRUE(View().hasFocus());
    // Where a caret would stand (its own rectangle is empty without one).
    const QRect place = View().cursorRect();
    // A 2-pixel-wide strip at the cursor position, clipped to the viewport, stands where a caret
    // would be drawn.
    const QRect caret = QRect(place.x(), place.y(), 2, place.height()).intersected(View().viewport()->rect());
    ASSERT_FALSE(caret.isEmpty());
    const QImage image = View().viewport()->grab().toImage();
    const QColor background = View().viewport()->palette().color(QPalette::Base);
    int marked = 0;
    // Every pixel of the strip must still be the Base colour, so no caret is painted although the
    // view has focus.
    for (int y = caret.top(); y <= caret.bottom(); ++y)
        for (int x = caret.left(); x <= caret.right(); ++x)
            if (QColor(image.pixel(x, y)) != background)
                ++marked;
    EXPECT_EQ(marked, 0) << "caret at " << caret.x() << "," << caret.y();
}

TEST_F(ViewFrame, SchemeColoursSeparatorsAndLinkStylesTurnBlue) {
    // A red link style is added before loading, so the colour scheme has a jump style to recolour.
    TFontInfo link = Style.TextStyles[0];
    link.Jump = true;
    link.Color = QColor(200, 0, 0);
    const int linkStyle = Style.AddTextStyle(link);
    // In the black scheme, separators take black, link styles turn pure blue and the view's Base
    // colour becomes black.
    Frame.SetColorSchemeMode(csmBlack);
    auto question = MakeChoiceQuestion(63, qtSingleChoice, kThreeChoices, QStringLiteral("A"));
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    EXPECT_EQ(Document().Items[1].Break->Color, QColor(0, 0, 0));
    EXPECT_EQ(Style.TextStyles[static_cast<size_t>(linkStyle)].Color, QColor(0, 0, 255));
    EXPECT_EQ(View().palette().color(QPalette::Base), QColor(0, 0, 0));

    Frame.CustomColorScheme.BackgroundColor = QColor(10, 20, 30);
    Frame.SetColorSchemeMode(csmCustom);
    // Reloaded after changing the scheme so the separator is rebuilt with the custom background
    // colour.
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    EXPECT_EQ(Document().Items[1].Break->Color, QColor(10, 20, 30));
}

TEST_F(ViewFrame, WheelScrollsTwoStepsForOneNotchOnly) {
    QStringList paragraphs;
    for (int i = 0; i < 200; ++i)
        paragraphs << QStringLiteral("Line %1").arg(i);
    auto question = MakeChoiceQuestion(63, qtSingleChoice, kThreeChoices, QStringLiteral("A"), 5, paragraphs.join(u' '));
    // One long paragraph per line makes the document taller than the view.
    TRichDocument tall;
    for (const QString& line : paragraphs)
        tall.AddText(line, 0, 0);
    // The question data is replaced with the tall document followed by four text blocks, one per
    // choice letter plus "x".
    question->QuestionData().Clear();
    test::AppendBlocks(*question, question->QuestionData(),
                       {tall.SaveToBytes(), test::TextBlock(QStringLiteral("a")), test::TextBlock(QStringLiteral("b")),
                        test::TextBlock(QStringLiteral("c")), test::TextBlock(QStringLiteral("x"))});
    Frame.resize(400, 300);
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    QScrollBar* bar = View().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QPoint inside = View().mapToGlobal(QPoint(20, 20));
    // 240 upwards at the top leaves the bar at 0.
    Frame.MouseWheel(inside.x(), inside.y(), 240, 0);
    EXPECT_EQ(bar->value(), 0);
    // One notch down, -120, moves two single steps.
    Frame.MouseWheel(inside.x(), inside.y(), -120, 0);
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    const QPoint outside = View().mapToGlobal(QPoint(-50, -50));
    // A wheel event outside the view is ignored.
    Frame.MouseWheel(outside.x(), outside.y(), -120, 0);
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    Frame.MouseWheel(inside.x(), inside.y(), 120, 0);
    EXPECT_EQ(bar->value(), 0);
    TSuperScrollBar* outer = Frame.GetQuestionSuperRichView()->VSuperScrollBar();
    // ScrollBarScrollEvent copies the outer super scroll bar's position into the view's own bar.
    outer->SetPosition(30);
    Frame.ScrollBarScrollEvent(outer, 0, 0);
    EXPECT_EQ(bar->value(), outer->Position());
}

TEST_F(ViewFrame, CalculatorRunsTheConfiguredProgramAndClosesIt) {
    // Works on the current user's product key; the value is deleted first so the not-configured
    // path is taken.
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(ProductRegistryKey(), true));
    registry.DeleteValue(QStringLiteral("calculator_program"));

    Frame.ShowCalculator();
    ASSERT_EQ(test::ViewBoxes().Requests.size(), 1u);
    EXPECT_EQ(test::ViewBoxes().Requests[0].Text, English("CALCULATOR_NOT_CONFIGURED"));
    // No process is started when the value is missing.
    EXPECT_EQ(Frame.findChild<QProcess*>(), nullptr);

    // The value is a program and its arguments, started without a shell.
    registry.WriteString(QStringLiteral("calculator_program"), QStringLiteral("sleep 30"));
    // "sleep 30" is split on the space into program "sleep" and the single argument "30".
    Frame.ShowCalculator();
    auto* process = Frame.findChild<QProcess*>();
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->program(), QStringLiteral("sleep"));
    EXPECT_EQ(process->arguments(), QStringList{QStringLiteral("30")});
    EXPECT_EQ(process->state(), QProcess::Running);
    // A running calculator is reused, so the child count stays 1.
    Frame.ShowCalculator();  // already running: no second one
    EXPECT_EQ(Frame.findChildren<QProcess*>().size(), 1);
    // Closing removes the process child from the frame.
    Frame.CloseCalculator();
    EXPECT_EQ(Frame.findChild<QProcess*>(), nullptr);

    // A program that cannot start gives a second box whose text names the path.
    registry.WriteString(QStringLiteral("calculator_program"), QStringLiteral("/nonexistent/zel-calc --x"));
    Frame.ShowCalculator();
    ASSERT_EQ(test::ViewBoxes().Requests.size(), 2u);
    EXPECT_TRUE(test::ViewBoxes().Requests[1].Text.contains(QStringLiteral("/nonexistent/zel-calc")));
    // Removes the value so other tests find the key as they found it.
    registry.DeleteValue(QStringLiteral("calculator_program"));
}

TEST_F(ViewFrame, ZoomBoxStaysInTheLowerRightCornerAndReportsItsClicks) {
    QWidget* panel = Frame.ScalePanel();
    ASSERT_NE(panel, nullptr);
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    EXPECT_EQ(panel->size(), QSize(33, 85));
    EXPECT_TRUE(panel->isVisible());
    // 33x85 panel placed 30 pixels from the view's right edge and 10 from its bottom; the checks
    // after the resize show it is moved with the view.
    EXPECT_EQ(panel->x(), View().width() - 33 - 30);
    EXPECT_EQ(panel->y(), View().height() - 85 - 10);
    Frame.resize(600, 500);
    QApplication::processEvents();
    EXPECT_EQ(panel->x(), View().width() - 33 - 30);
    EXPECT_EQ(panel->y(), View().height() - 85 - 10);

    // Plus, minus and loupe areas emit OnScaleChangeEvent with 1, -1 and 0, in that order.
    QSignalSpy zoom(&Frame, &TViewFrame::OnScaleChangeEvent);
    TScalePaintBox* box = Frame.ScalePaintBox();
    for (const QRect& area : {TScalePaintBox::PlusArea(), TScalePaintBox::MinusArea(), TScalePaintBox::LoupeArea()})
        QTest::mouseClick(box, Qt::LeftButton, {}, area.center());
    ASSERT_EQ(zoom.count(), 3);
    EXPECT_EQ(zoom[0][0].toInt(), 1);
    EXPECT_EQ(zoom[1][0].toInt(), -1);
    EXPECT_EQ(zoom[2][0].toInt(), 0);
}

TEST(DesignerViewFrame, StartsWithAHeaderRowWhoseShowAnswerButtonToggles) {
    test::TEnglishPackTexts texts;
    TRVStyle style = MakeStyleMain();
    // A red link style, to show that this frame leaves its colour as it is, unlike the black
    // scheme above.
    TFontInfo link = style.TextStyles[0];
    link.Jump = true;
    link.Color = QColor(200, 0, 0);
    const int linkStyle = style.AddTextStyle(link);
    designer::TMultipleChoiceViewFrame frame;
    frame.SetStyle(&style);
    frame.resize(800, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // The designer frame has no zoom box.
    EXPECT_EQ(frame.ScalePanel(), nullptr);

    auto question = MakeChoiceQuestion(63, qtSingleChoice, kThreeChoices, QStringLiteral("C"));
    test::SetExhibits(*question, {{QStringLiteral("One"), 2, test::PictureFile(4, 4)}});
    frame.LoadObject(question.get(), QString(), nullptr, false, false);
    const TRichDocument& document = frame.QuestionRichView()->Document();
    // Calculator, Exhibit and Show answer: four columns; then a 1-pixel line.
    ASSERT_EQ(document.Items[0].Kind, rikTable);
    // Header row of four columns, then a 1-pixel break; the choices start at item 6.
    EXPECT_EQ(document.Items[0].Table()->ColCount(), 4);
    EXPECT_EQ(document.Items[1].Kind, rikBreak);
    EXPECT_EQ(document.Items[1].Break->Width, 1);
    EXPECT_EQ(frame.FirstChoiceItemNo(), 6);
    EXPECT_EQ(style.TextStyles[static_cast<size_t>(linkStyle)].Color, QColor(200, 0, 0));

    ASSERT_NE(frame.ShowAnswerButton(), nullptr);
    EXPECT_EQ(frame.ShowAnswerButton()->text(), English("SHOW_ANSWER_BUTTON_CAPTION"));
    QTest::mouseClick(frame.ShowAnswerButton(), Qt::LeftButton);
    EXPECT_TRUE(frame.AnswerIsVisible());
    EXPECT_EQ(frame.ShowAnswerButton()->text(), English("HIDE_ANSWER_BUTTON_CAPTION"));
    // While the answer shows, the first choice control is disabled.
    EXPECT_FALSE(frame.ChoiceControl(0)->isEnabled());

    // The buttons stand in their columns from the right, on one row:
    // Calculator at the right edge, then Exhibit, then Show answer.
    const QWidget* viewport = frame.QuestionRichView()->viewport();
    const auto* calculator = viewport->findChild<QPushButton*>(QStringLiteral("CalculatorButton"));
    const auto* exhibit = viewport->findChild<QPushButton*>(QStringLiteral("ExhibitButton"));
    ASSERT_TRUE(calculator && exhibit);
    const QRect calc = calculator->geometry();
    const QRect exh = exhibit->geometry();
    const QRect show = frame.ShowAnswerButton()->geometry();
    EXPECT_TRUE(calculator->isVisible() && exhibit->isVisible() && frame.ShowAnswerButton()->isVisible());
    // The calculator ends within 30 pixels of the right edge; each button lies left of the next,
    // less than 20 pixels apart, and all share one centre line.
    EXPECT_GT(calc.right(), viewport->width() - 30) << calc.right() << " of " << viewport->width();
    EXPECT_LE(calc.right(), viewport->width());
    EXPECT_LT(exh.right(), calc.left());
    EXPECT_GT(exh.right(), calc.left() - 20);
    EXPECT_LT(show.right(), exh.left());
    EXPECT_GT(show.right(), exh.left() - 20);
    EXPECT_GT(show.left(), viewport->width() / 2);
    EXPECT_EQ(calc.center().y(), exh.center().y());
    EXPECT_EQ(calc.center().y(), show.center().y());

    // The exam window may take the button over.
    int raised = 0;
    // With a handler set, the click goes to it and the visibility stays as it was, still true.
    frame.OnShowAnswerEvent = [&] { ++raised; };
    QTest::mouseClick(frame.ShowAnswerButton(), Qt::LeftButton);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(frame.AnswerIsVisible());
}

// The 1-pixel line under the header row runs across the whole view, from
// its left edge to its right.
TEST(DesignerViewFrame, LineUnderTheHeaderRowRunsTheFullWidth) {
    test::TEnglishPackTexts texts;
    TRVStyle style = MakeStyleMain();
    designer::TMultipleChoiceViewFrame frame;
    frame.SetStyle(&style);
    frame.resize(800, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto question = MakeChoiceQuestion(63, qtSingleChoice, kThreeChoices, QStringLiteral("C"));
    frame.LoadObject(question.get(), QString(), nullptr, false, false);
    QApplication::processEvents();

    QWidget* viewport = frame.QuestionRichView()->viewport();
    const QImage image = viewport->grab().toImage();
    // The line is expected in the application palette's Dark colour.
    const QRgb line = QGuiApplication::palette().color(QPalette::Dark).rgb();
    const auto* button = viewport->findChild<QPushButton*>(QStringLiteral("CalculatorButton"));
    ASSERT_NE(button, nullptr);
    // The row of the line: the first row below the buttons drawn in its
    // colour at the right end.
    int row = -1;
    // Searches down the column 30 pixels from the right, starting at the button's bottom, for the
    // first pixel in the line colour.
    for (int y = button->geometry().bottom(); y < image.height() && row < 0; ++y)
        if (image.pixel(image.width() - 30, y) == line)
            row = y;
    ASSERT_GE(row, 0) << "no line under the header row";
    // The count is compared against the width less 12-pixel margins on each side; the spot checks
    // cover the left margin, the middle and the button's right end.
    int drawn = 0;
    for (int x = 0; x < image.width(); ++x)
        drawn += image.pixel(x, row) == line ? 1 : 0;
    // Inside the document's margins on both sides.
    EXPECT_GE(drawn, image.width() - 2 * 12) << drawn << " of " << image.width() << " pixels at y " << row;
    EXPECT_EQ(image.pixel(12, row), line);
    EXPECT_EQ(image.pixel(image.width() / 2, row), line);
    EXPECT_EQ(image.pixel(button->geometry().right(), row), line);
    // Under the buttons, and as thin as the line's width.
    EXPECT_GT(row, button->geometry().bottom());
    // Two rows lower the middle pixel must differ, so the line is thin, not a filled band.
    EXPECT_NE(image.pixel(image.width() / 2, row + 2), line);
}

}  // namespace
}  // namespace zel

