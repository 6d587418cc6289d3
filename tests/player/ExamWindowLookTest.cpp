// What the exam window draws where drawing is the behaviour: the pop-up
// menus' items, the review list's widths by language with its scroll panel,
// and pictures following the zoom.

#include "PlayerTestSupport.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <map>
#include <QTest>

#include "platform/Texts.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/base/LocalizationStore.h"
#include "player/ExamFormLayout.h"
#include "player/ExamPopupMenu.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/ViewFrameUnit.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ReviewListView.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/ZELEdits.h"
#include "views/controls/ZELQuestionPanel.h"

using namespace zel;
using namespace zel::test;

namespace {

QColor BGR(unsigned AValue) {
    return QColor(int(AValue & 0xFF), int((AValue >> 8) & 0xFF), int((AValue >> 16) & 0xFF));
}

QColor At(const QImage& AImage, int AX, int AY) {
    return AImage.pixelColor(AX, AY);
}

// Pixels of the item's strip that are (nearly) of the colour.
int CountNear(const QImage& AImage, const QRect& ARect, const QColor& AColor) {
    int count = 0;
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            if (std::abs(c.red() - AColor.red()) < 24 && std::abs(c.green() - AColor.green()) < 24 &&
                std::abs(c.blue() - AColor.blue()) < 24)
                ++count;
        }
    return count;
}

// The bounding box of the red pixels of a widget's picture.
QRect RedBox(QWidget* AWidget) {
    const QImage image = AWidget->grab().toImage();
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

}  // namespace

TEST(ExamPopupMenuRules, ColoursHeightsAndCaptions) {
    const struct {
        bool Selected, NotEmpty;
        unsigned Background;
        QColor Text;
    } looks[] = {{false, true, 6727383, Qt::white},
                 {true, true, 11822855, Qt::white},
                 {true, false, 6727383, Qt::gray},
                 {false, false, 6727383, Qt::gray}};
    for (const auto& c : looks) {
        const TPopupItemLook look = PopupItemLook(c.Selected, c.NotEmpty);
        EXPECT_EQ(look.Background, c.Background) << c.Selected << c.NotEmpty;
        EXPECT_EQ(look.Text, c.Text) << c.Selected << c.NotEmpty;
    }
    const struct {
        bool High;
        int Dpi, Expected;
    } heights[] = {{false, 96, 20}, {false, 144, 20}, {true, 96, 23}, {true, 119, 23},
                   {true, 120, 24}, {true, 143, 24},  {true, 144, 27}, {true, 192, 27}};
    for (const auto& c : heights)
        EXPECT_EQ(PopupItemHeight(c.High, c.Dpi, 23), c.Expected) << c.High << " " << c.Dpi;
    EXPECT_EQ(StripMenuAmpersands(QStringLiteral("Review &Marked (2)")), QStringLiteral("Review Marked (2)"));
    EXPECT_EQ(StripMenuAmpersands(QStringLiteral("Q&&A &x")), QStringLiteral("Q&A x"));
}

// The review menu as the candidate sees it: 20-pixel strips as wide as the
// widest caption + 25, the button colour with a darker line under each,
// the highlight only on an item whose list holds something, white captions
// and grey ones for an empty list.
TEST_F(ExamWindowTest, TheReviewMenuDrawsItsItemsItself) {
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5})));
    ChooseAnswer(0);
    QMenu* menu = FForm->ReviewPopupMenu();
    menu->popup(QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    QAction* marked = actions[0];
    QAction* incomplete = actions[1];
    EXPECT_EQ(marked->text(), QStringLiteral("Review &Marked (0)"));
    EXPECT_EQ(incomplete->text(), QStringLiteral("Review &Incomplete (2)"));

    const QFontMetrics metrics(FForm->Button(QStringLiteral("ReviewPopupButton"))->font());
    int widest = 0;
    for (QAction* action : actions) {
        EXPECT_EQ(menu->actionGeometry(action).height(), 20) << action->text().toStdString();
        widest = std::max(widest, metrics.horizontalAdvance(StripMenuAmpersands(action->text())));
    }
    EXPECT_EQ(menu->width(), widest + 25);
    EXPECT_EQ(menu->height(), 60);

    const struct {
        QAction* Active;
        int Item;
        unsigned Background;
        QColor Text;
    } cases[] = {
        {nullptr, 0, 6727383, Qt::gray},       // Marked (0): an empty list
        {nullptr, 1, 6727383, Qt::white},
        {incomplete, 1, 11822855, Qt::white},  // highlighted
        {marked, 0, 6727383, Qt::gray},        // never highlighted while empty
        {incomplete, 2, 6727383, Qt::white},   // Review All, not the active one
    };
    for (const auto& c : cases) {
        menu->setActiveAction(c.Active);
        const QImage image = menu->grab().toImage();
        const QRect strip = menu->actionGeometry(actions[c.Item]);
        EXPECT_EQ(At(image, strip.left() + 2, strip.top() + 2), BGR(c.Background)) << c.Item;
        EXPECT_EQ(At(image, strip.right() - 2, strip.top() + 2), BGR(c.Background)) << c.Item;
        EXPECT_EQ(At(image, strip.left() + 2, strip.bottom()), BGR(4096177)) << c.Item;
        // The caption: in its colour, and none in the other.
        const QColor other = c.Text == QColor(Qt::white) ? QColor(Qt::gray) : QColor(Qt::white);
        EXPECT_GT(CountNear(image, strip.adjusted(0, 0, 0, -1), c.Text), 10) << c.Item;
        EXPECT_EQ(CountNear(image, strip.adjusted(0, 0, 0, -1), other), 0) << c.Item;
    }
    menu->hide();

    // Marking fills the marked list: its caption turns white.
    FForm->SetMarked(true);
    menu->popup(QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(marked->text(), QStringLiteral("Review &Marked (1)"));
    menu->setActiveAction(marked);
    const QImage image = menu->grab().toImage();
    const QRect strip = menu->actionGeometry(marked);
    EXPECT_EQ(At(image, strip.left() + 2, strip.top() + 2), BGR(11822855));
    EXPECT_GT(CountNear(image, strip.adjusted(0, 0, 0, -1), Qt::white), 10);
    menu->hide();

    // The retake menu draws the same way.
    QMenu* retake = FForm->RetakePopupMenu();
    retake->popup(QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(retake));
    for (QAction* action : retake->actions())
        EXPECT_EQ(retake->actionGeometry(action).height(), 20);
    EXPECT_EQ(At(retake->grab().toImage(), 2, 2), BGR(6727383));
    retake->hide();
}

// English 232 pixels and a marked column of 75, or 65 beside the scroll
// bar; Russian 275 with 110 or 100. The scroll panel shows only when the
// rows do not all fit, with its framed header cell.
TEST_F(ExamWindowTest, ReviewListWidthsFollowTheLanguageAndTheScrollBar) {
    const struct {
        bool Russian;
        int Questions;
        int Panel, Third;
        bool Scroll;
    } cases[] = {{false, 3, 232, 75, false}, {false, 60, 232, 65, true},
                 {true, 3, 275, 110, false},  {true, 60, 275, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Russian ? "Russian" : "English") << ", " << c.Questions);
        SetUp();
        FForm->ReviewListView()->RussianLanguage = c.Russian;
        ASSERT_TRUE(Start(ChoiceExamFile(std::vector<int>(static_cast<size_t>(c.Questions), 5))));
        QCoreApplication::processEvents();
        TReviewListView* list = FForm->ReviewListView();
        EXPECT_EQ(FForm->ReviewPanel()->width(), c.Panel);
        EXPECT_EQ(list->ColWidths(2), c.Third);
        EXPECT_EQ(list->DefaultColWidths(2), c.Third);
        EXPECT_EQ(FForm->ReviewScrollPanel()->isVisible(), c.Scroll);
        if (c.Scroll) {
            // The bar stands beside the list inside the panel.
            EXPECT_EQ(FForm->ReviewScrollPanel()->geometry().right(), c.Panel - 4);
            EXPECT_LE(list->geometry().right(), FForm->ReviewScrollPanel()->x());
            const QImage header =
                FForm->ReviewScrollPanel()->findChild<QWidget*>(QStringLiteral("HeaderPaintBox"))->grab().toImage();
            EXPECT_EQ(At(header, 0, 0), BGR(13817559));
            EXPECT_EQ(At(header, 1, 1), BGR(13487565));
            // The list scrolls with it.
            auto* bar = FForm->ReviewScrollPanel()->findChild<QWidget*>(QStringLiteral("ReviewListSuperScrollBar"));
            ASSERT_NE(bar, nullptr);
            EXPECT_TRUE(bar->isVisible());
        } else {
            EXPECT_EQ(list->geometry().right(), c.Panel - 4);
        }
        TearDown();
    }
}

// Every zoom step moves the question's pictures by ten pixels each way with
// the text, keeps the answer given, holds for the next question, and a
// reset puts the own size back; the description's pictures follow too.
TEST_F(ExamWindowTest, PicturesGrowAndShrinkTenPixelsAZoomStep) {
    TWindowExamPlan plan;
    plan.Questions = {{0, 5}, {0, 5}};
    plan.Pictures = true;
    plan.ShowDescription = true;
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));

    ASSERT_EQ(FForm->ViewState(), vsDescription);
    QWidget* description = FForm->DescriptionView();
    EXPECT_EQ(RedBox(description).size(), QSize(40, 30));
    FForm->ZoomText(1);
    EXPECT_EQ(RedBox(description).size(), QSize(50, 40));
    FForm->ZoomText(0);
    EXPECT_EQ(RedBox(description).size(), QSize(40, 30));
    FForm->PreviousItem();  // Begin
    ASSERT_EQ(FForm->ViewState(), vsQuestion);

    auto picture = [this] {
        QCoreApplication::processEvents();
        return RedBox(FForm->VisibleFrame()->GetQuestionSuperRichView()).size();
    };
    EXPECT_EQ(picture(), QSize(40, 30));
    ChooseAnswer(1);
    const struct {
        int Step;
        QSize Size;
    } steps[] = {{1, {50, 40}}, {1, {60, 50}}, {-1, {50, 40}}, {-1, {40, 30}}, {-1, {30, 20}}, {0, {40, 30}}, {1, {50, 40}}};
    for (const auto& s : steps) {
        FForm->ZoomText(s.Step);
        EXPECT_EQ(picture(), s.Size) << "after " << s.Step << ", zoom " << FForm->ZoomStep();
        auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->ChoiceControl(1)->isChecked()) << "the answer stays";
    }
    FForm->NextItem();
    EXPECT_EQ(picture(), QSize(50, 40)) << "the next question comes at the zoom in force";
    FForm->ZoomText(0);
    EXPECT_EQ(picture(), QSize(40, 30));
}

namespace {

// Counts the paints of the widgets it watches.
class TPaintCounter : public QObject {
public:
    std::map<QObject*, int> Paints;
    void Watch(QWidget* AWidget) {
        AWidget->installEventFilter(this);
        Paints[AWidget] = 0;
    }

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Paint)
            ++Paints[AObject];
        return false;
    }
};

}  // namespace

// A tick of the countdown changes the timer text and nothing else: the
// question, the review list and the buttons are not painted again.
TEST_F(ExamWindowTest, ATimerTickRepaintsOnlyTheTimerText) {
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 30;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5}), launch));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    FForm->Timer()->stop();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QLabel* timer = FForm->findChild<QLabel*>(QStringLiteral("TimerStaticText"));
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isVisible());
    TPaintCounter counter;
    counter.Watch(timer);
    QWidget* question = FForm->VisibleFrame()->GetQuestionSuperRichView();
    counter.Watch(question);
    for (QWidget* child : question->findChildren<QWidget*>())
        counter.Watch(child);
    counter.Watch(FForm->ReviewListView());
    counter.Watch(FForm->QuestionPanel());
    counter.Watch(FForm->Button(QStringLiteral("EndButton")));
    for (int tick = 0; tick < 10; ++tick) {
        FForm->TimerTick();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(FForm->TimerText(), QStringLiteral("00:29:50"));
    EXPECT_GE(counter.Paints[timer], 1);
    for (const auto& [widget, paints] : counter.Paints)
        if (widget != timer) {
            EXPECT_EQ(paints, 0) << widget->objectName().toStdString() << " " << widget->metaObject()->className();
        }
}

// The window's wheel over the review list scrolls the rows; the highlight
// and the question in front stay where they are, and the rows stop at both
// ends.
TEST_F(ExamWindowTest, TheWheelOverTheReviewListScrollsItAndLeavesTheHighlight) {
    ASSERT_TRUE(Start(ChoiceExamFile(std::vector<int>(200, 5))));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    TReviewListView* list = FForm->ReviewListView();
    ASSERT_TRUE(list->isVisible());
    ASSERT_LT(list->VisibleRowCount(), 60);
    const QPoint over = list->mapToGlobal(list->rect().center());
    ASSERT_EQ(list->Row(), 1);
    int top = list->TopRow();
    for (int i = 0; i < 3; ++i) {
        FForm->MouseWheel(over, -120);
        EXPECT_GT(list->TopRow(), top) << "notch " << i;
        top = list->TopRow();
    }
    EXPECT_EQ(list->Row(), 1);
    EXPECT_EQ(FForm->Core().CurrentQuestionIndex, 0);
    FForm->MouseWheel(over, 120);
    EXPECT_LT(list->TopRow(), top);
    for (int i = 0; i < 100; ++i)
        FForm->MouseWheel(over, -120);
    EXPECT_EQ(list->TopRow(), list->MaxTopRow());
    for (int i = 0; i < 100; ++i)
        FForm->MouseWheel(over, 120);
    EXPECT_EQ(list->TopRow(), 1);
    EXPECT_EQ(list->Row(), 1);
    EXPECT_EQ(FForm->Core().CurrentQuestionIndex, 0);
    // Away from the list the rows stay.
    FForm->MouseWheel(list->mapToGlobal(QPoint(list->width() + 40, 10)), -120);
    EXPECT_EQ(list->TopRow(), 1);
}

// With the timer on, its picture stands 6 pixels left of the clock and the
// pause and instructions buttons left of it; without the timer neither
// shows.
TEST_F(ExamWindowTest, TheTimerPictureStandsBesideTheClock) {
    for (const bool timer : {true, false}) {
        SCOPED_TRACE(timer ? "timer on" : "timer off");
        SetUp();
        TZELExamLaunchOptions launch;
        launch.TimerOn = timer;
        launch.TimeLimitMin = 10;
        ASSERT_TRUE(Start(ChoiceExamFile({5, 5}), launch));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        QCoreApplication::processEvents();
        auto* image = FForm->findChild<QLabel*>(QStringLiteral("TimerImage"));
        auto* clock = FForm->findChild<QLabel*>(QStringLiteral("TimerStaticText"));
        auto* instructions = FForm->findChild<QWidget*>(QStringLiteral("InstructionsButton"));
        ASSERT_TRUE(image && clock && instructions);
        EXPECT_EQ(image->isVisible(), timer);
        EXPECT_EQ(clock->isVisible(), timer);
        if (timer) {
            EXPECT_EQ(image->geometry().right() + 1 + 6, clock->x());
            EXPECT_LE(instructions->geometry().right(), image->x() - 5);
            // The picture is drawn: white strokes on the status line.
            const QImage status = image->parentWidget()->grab().toImage();
            int white = 0;
            for (int y = image->y(); y <= image->geometry().bottom(); ++y)
                for (int x = image->x(); x <= image->geometry().right(); ++x)
                    white += qGray(status.pixel(x, y)) > 230;
            EXPECT_GT(white, 15);
        }
        TearDown();
    }
}

// In an exam of a thousand questions the number typed into the question
// field takes the candidate there and the field shows all of its digits,
// at the window's smallest size too.
TEST_F(ExamWindowTest, TheQuestionFieldShowsThreeAndFourDigitNumbersWhole) {
    ASSERT_TRUE(Start(ChoiceExamFile(std::vector<int>(1000, 1))));
    for (const QSize& size : {QSize(1150, 675), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        FForm->resize(size);
        QCoreApplication::processEvents();
        TMyEdit* field = FForm->QuestionPanel()->NumberField();
        for (int number : {103, 1000, 7}) {
            SCOPED_TRACE(number);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::number(number));
            QTest::keyClick(field, Qt::Key_Return);
            QCoreApplication::processEvents();
            ASSERT_EQ(FForm->CurrentPlace(), number - 1);
            ASSERT_EQ(field->text(), QString::number(number));
            field->setCursorPosition(field->text().size());
            const QImage image = field->grab().toImage();
            const auto [left, right] = InkColumns(image);
            ASSERT_GE(right, 0);
            EXPECT_GT(left, 0) << "the first digit starts inside the field";
            EXPECT_LT(right, image.width() - 1);
            EXPECT_GE(right - left + 1, QFontMetrics(field->font()).boundingRect(field->text()).width() * 8 / 10);
        }
    }
}

// In Russian at the window's smallest size every button of the bottom line
// shows whole inside its panel, during the exam and in the review after
// it, where the print buttons take room too.
TEST_F(ExamWindowTest, RussianBottomButtonsStayWholeAtTheSmallestSize) {
    TStandartLanguage russian(QStringLiteral("RUSSIAN_COMMON;RUSSIAN_PLAYER"));
    SetTextProvider([&](const QString& AKey) {
        const QString text = russian.GetString(AKey);
        return text.isEmpty() ? AKey : text;
    });
    // A window built in Russian, as the player makes it in that language.
    FForm = MakeForm();
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5})));
    FForm->resize(1150, 675);
    FForm->show();
    QCoreApplication::processEvents();
    auto check = [&](const char* AState, QStringList ANames) {
        SCOPED_TRACE(AState);
        QCoreApplication::processEvents();
        for (const QString& name : ANames) {
            TRectButton* button = FForm->Button(name);
            ASSERT_NE(button, nullptr) << name.toStdString();
            ASSERT_TRUE(button->isVisible()) << name.toStdString();
            const QRect inParent = button->geometry();
            EXPECT_TRUE(button->parentWidget()->rect().contains(inParent))
                << name.toStdString() << " at " << inParent.x() << "+" << inParent.width() << " in "
                << button->parentWidget()->width();
            EXPECT_GE(button->width(), button->CaptionWidth()) << name.toStdString();
            // No two buttons of the line overlap.
            for (const QString& other : ANames) {
                if (other != name && FForm->Button(other)->parentWidget() == button->parentWidget()) {
                    EXPECT_FALSE(FForm->Button(other)->geometry().intersects(inParent))
                        << name.toStdString() << " / " << other.toStdString();
                }
            }
        }
    };
    check("exam", {QStringLiteral("PreviousButton"), QStringLiteral("NextButton"), QStringLiteral("ReviewPopupButton"),
                   QStringLiteral("ShowAnswerCheckButton"), QStringLiteral("ShowListCheckButton"),
                   QStringLiteral("SaveSessionButton"), QStringLiteral("EndButton")});
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    FForm->ReviewAll();
    check("review", {QStringLiteral("PreviousButton"), QStringLiteral("NextButton"), QStringLiteral("PrintItemButton"),
                     QStringLiteral("ScoreReportButton"), QStringLiteral("ReviewPopupButton"),
                     QStringLiteral("ShowAnswerCheckButton"), QStringLiteral("ShowListCheckButton"),
                     QStringLiteral("EndButton")});
    FForm.reset();
    SetTextProvider(nullptr);
}
