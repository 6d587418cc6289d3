#include "PlayerShellTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTimer>

#include <cmath>
#include <functional>

#include "platform/widgets/richtext/RichView.h"
#include "player/HistoryFormUnit.h"
#include "player/InstructionsFormUnit.h"
#include "player/PlayerProgram.h"
#include "player/SettingsFormUnit.h"
#include "services/TreeViewEx.h"
#include "session/ZELManagerOptions.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SuperScrollBar.h"
#include "views/controls/ZELHistoryList.h"

// What the candidate types into a fill-in-the-blank box, and the numbers and
// bullets of the instructions, must read in every colour scheme: measured
// as contrast between the drawn pixels and the box or page they lie on.

namespace zel::player::test {
namespace {

double Luminance(QRgb AColour) {
    auto channel = [](int AValue) {
        const double v = AValue / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(AColour)) + 0.7152 * channel(qGreen(AColour)) + 0.0722 * channel(qBlue(AColour));
}

double Contrast(QRgb A, QRgb B) {
    const double a = Luminance(A);
    const double b = Luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The background of ARect (its commonest colour) and how many of its pixels
// stand 4.5:1 or more apart from it.
struct TInk {
    QRgb Background = 0;
    int Readable = 0;
};

TInk InkOf(const QImage& AShot, const QRect& ARect) {
    TInk ink;
    ink.Background = CommonestColour(ColourCounts(AShot, ARect));
    const QRect area = ARect.intersected(AShot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Contrast(AShot.pixel(x, y), ink.Background) >= 4.5)
                ++ink.Readable;
    return ink;
}

struct TScheme {
    const char* Name;
    int Mode;
    QColor Back, Text;
};

const TScheme kAnswerSchemes[] = {
    {"standard", 0, QColor(255, 255, 255), QColor(0, 0, 0)},
    {"night", 1, QColor(0, 0, 0), QColor(255, 255, 255)},
    {"custom dark", 2, QColor(0x20, 0x20, 0x40), QColor(0xF0, 0xF0, 0xA0)},
    {"custom mid-grey", 2, QColor(0x60, 0x60, 0x60), QColor(255, 255, 255)},
};

const QString kTyped = QStringLiteral("Canberra");
// A caret is one pixel wide: typed text leaves far more ink than that.
constexpr int kTextInk = 40;

}  // namespace

class TypedAnswerScheme : public TPlayerShellTest {
protected:
    // The scheme chosen as a person does: Exam > Options..., the Color
    // Scheme box by click and keys, for a custom scheme both colours typed
    // into the colour choice, then OK.
    void ChooseSchemeInOptions(TZELManagerMainForm& AMain, const TScheme& AScheme) {
        bool chosen = false;
        auto pickColour = [](QPushButton* AButton, const QColor& AColour) {
            ASSERT_NE(AButton, nullptr);
            WhenModalIs<QColorDialog>([AColour](QColorDialog* ADialog) {
                // The colour's HTML form is the box that shows "#rrggbb".
                for (QLineEdit* box : ADialog->findChildren<QLineEdit*>())
                    if (box->isVisible() && box->text().startsWith(QLatin1Char('#'))) {
                        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
                        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(box, AColour.name());
                        QTest::keyClick(box, Qt::Key_Tab);
                        break;
                    }
                EXPECT_EQ(ADialog->currentColor().name(), AColour.name());
                QTest::keyClick(ADialog, Qt::Key_Return);
            });
            Click(AButton);
        };
        WhenModal([&](QWidget* AOptions) {
            auto* settings = qobject_cast<TSettingsForm*>(AOptions);
            ASSERT_NE(settings, nullptr) << AOptions->metaObject()->className();
            auto* box = settings->Control<QComboBox>(QStringLiteral("ColorSchemeComboBox"));
            ASSERT_NE(box, nullptr);
            if (AScheme.Mode == 2) {
                WhenModalIs<TColorSchemeForm>([&](TColorSchemeForm* colours) {
                    pickColour(colours->findChild<QPushButton*>(QStringLiteral("BackgroundColorButton")), AScheme.Back);
                    pickColour(colours->findChild<QPushButton*>(QStringLiteral("TextColorButton")), AScheme.Text);
                    Click(colours->OkButton());
                });
            }
            // The list opens on a click; the arrows walk it, Enter takes
            // the entry.
            Click(box);
            QTest::qWait(100);
            QWidget* list = QApplication::activePopupWidget();
            ASSERT_NE(list, nullptr) << "the list is open";
            for (int i = box->currentIndex(); i < AScheme.Mode; ++i)
                QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Down);
            for (int i = box->currentIndex(); i > AScheme.Mode; --i)
                QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Up);
            QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Return);
            QCoreApplication::processEvents();
            ASSERT_EQ(box->currentIndex(), AScheme.Mode);
            Click(settings->OkButton());
            chosen = !settings->isVisible();
        });
        QWidget* exam = AMain.findChild<QWidget*>(QStringLiteral("mnuExam"));
        ASSERT_NE(exam, nullptr);
        QTimer::singleShot(100, [&AMain] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "the Exam menu is open";
            QAction* options = AMain.Action(QStringLiteral("acExamOptions"));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(options).center());
        });
        Click(exam);
        QTest::qWait(300);
        QCoreApplication::processEvents();
        EXPECT_TRUE(chosen);
        EXPECT_EQ(AMain.ManagerOptions().ColorScheme, AScheme.Mode);
        if (AScheme.Mode == 2) {
            EXPECT_EQ(AMain.ManagerOptions().CustomColorScheme().BackgroundColor.name(), AScheme.Back.name());
            EXPECT_EQ(AMain.ManagerOptions().CustomColorScheme().TextColor.name(), AScheme.Text.name());
        }
    }

    // Runs AStep once a modal dialog of the class is up.
    template <class T>
    static void WhenModalIs(std::function<void(T*)> AStep) {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(AStep)] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            step(dialog);
        });
        timer->start();
    }

    static void Click(QWidget* AWidget) {
        ASSERT_NE(AWidget, nullptr);
        ASSERT_TRUE(AWidget->isVisible()) << AWidget->objectName().toStdString();
        QTest::mouseClick(AWidget, Qt::LeftButton, {}, AWidget->rect().center());
        QCoreApplication::processEvents();
    }

    static void ClickButton(TExamForm& AExam, const char* AName) { Click(AExam.Button(QLatin1String(AName))); }

    static QLineEdit* ResponseBox(TExamForm& AExam) {
        auto* frame = dynamic_cast<TFillInTheBlankViewFrame*>(AExam.VisibleFrame());
        return frame ? frame->UserResponseEdit() : nullptr;
    }

    static bool AtQuestion(TExamForm& AExam) {
        return (AExam.ViewState() == vsQuestion || AExam.ViewState() == vsCaseStudyQuestion) && AExam.VisibleFrame();
    }

    // Clicks Next through the questions of the exam in front, running
    // AStep on each; the kinds seen.
    static std::set<int> WalkWithNext(TExamForm& AExam, const std::function<void()>& AStep) {
        std::set<int> kinds;
        for (int guard = 0; guard < 40; ++guard) {
            if (AtQuestion(AExam)) {
                SCOPED_TRACE(testing::Message() << "place " << AExam.CurrentPlace());
                kinds.insert(AExam.VisibleFrame()->QuestionType());
                AStep();
            }
            TRectButton* next = AExam.Button(QStringLiteral("NextButton"));
            if (!next || !next->isVisible() || !next->isEnabled())
                break;
            const int place = AExam.CurrentPlace();
            const TViewState state = AExam.ViewState();
            QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
            QCoreApplication::processEvents();
            if (AExam.CurrentPlace() == place && AExam.ViewState() == state)
                break;
        }
        return kinds;
    }

    // The box with the candidate's text on it reads at 4.5:1 in the scheme.
    static void ExpectBoxReads(QLineEdit* ABox, const TScheme& AScheme, const char* AWhere) {
        SCOPED_TRACE(AWhere);
        ASSERT_NE(ABox, nullptr);
        ASSERT_TRUE(ABox->isVisible());
        EXPECT_EQ(ABox->text(), kTyped);
        QCoreApplication::processEvents();
        const QImage shot = ABox->grab().toImage();
        // Inside the frame the box is drawn in.
        const TInk ink = InkOf(shot, shot.rect().adjusted(4, 4, -4, -4));
        EXPECT_EQ(QColor(ink.Background).name(), AScheme.Back.name()) << "the box follows the scheme";
        EXPECT_GE(ink.Readable, kTextInk) << "typed text readable against the box";
        SaveScreenshot(ABox, QStringLiteral("typed-%1-%2").arg(QLatin1String(AScheme.Name), QLatin1String(AWhere)));
    }

    // Show Answer clicked on and off again: the box reads both ways, and
    // is closed to typing while the answer shows.
    static void ExpectReadsWithAnswerShownAndHidden(TExamForm& AExam, const TScheme& AScheme, const char* AWhere) {
        QLineEdit* box = ResponseBox(AExam);
        ASSERT_NE(box, nullptr);
        const bool shownFirst = AExam.VisibleFrame()->AnswerIsVisible();
        for (int i = 0; i < 2; ++i) {
            const bool shown = AExam.VisibleFrame()->AnswerIsVisible();
            EXPECT_EQ(box->isEnabled(), !shown);
            ExpectBoxReads(box, AScheme,
                           QStringLiteral("%1 answer %2").arg(QLatin1String(AWhere), shown ? QStringLiteral("shown")
                                                                                             : QStringLiteral("hidden"))
                               .toLatin1()
                               .constData());
            ClickButton(AExam, "ShowAnswerCheckButton");
            ASSERT_NE(AExam.VisibleFrame()->AnswerIsVisible(), shown);
        }
        EXPECT_EQ(AExam.VisibleFrame()->AnswerIsVisible(), shownFirst);
    }

    // Into the box as a person: a click puts the caret there, keys type,
    // a pause follows.
    static void TypeIntoBox(TExamForm& AExam, const TScheme& AScheme) {
        QLineEdit* box = ResponseBox(AExam);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEnabled());
        Click(box);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClicks(box, kTyped);
        QTest::qWait(300);
        // While typing, with the caret in the box.
        ExpectBoxReads(box, AScheme, "typing");
    }

    // Runs AStep with the popup menu that the next step opens.
    static void WhenPopup(std::function<void(QMenu*)> AStep) {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(AStep)] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer->stop();
            timer->deleteLater();
            step(menu);
        });
        timer->start();
    }
};

// In every scheme: the candidate types into the box of each
// fill-in-the-blank question of the sample, with the answer hidden and
// shown; ends the exam, reviews it from the Review menu, then opens the
// answers again from History > Answers. The typed text reads at each step.
TEST_F(TypedAnswerScheme, TheTypedAnswerReadsFromTheExamToTheHistory) {
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    main.ManagerOptions().EnableShowAnswerButton = true;
    for (const TScheme& scheme : kAnswerSchemes) {
        SCOPED_TRACE(scheme.Name);
        ASSERT_NO_FATAL_FAILURE(ChooseSchemeInOptions(main, scheme));
        StartListedExam(main, TZELManagerMainForm::SampleExamPath());
        ASSERT_TRUE(main.ExamIsLaunched()) << FBoxes.join(u'|').toStdString();
        int typed = 0;
        WalkWithNext(exam, [&] {
            if (!ResponseBox(exam))
                return;
            ++typed;
            TypeIntoBox(exam, scheme);
            ExpectReadsWithAnswerShownAndHidden(exam, scheme, "exam");
        });
        ASSERT_GT(typed, 0) << "the sample has a fill-in-the-blank question";

        // End, then Review > Review All.
        ClickButton(exam, "EndButton");
        ASSERT_TRUE(exam.ExamFinished());
        WhenPopup([&](QMenu* AMenu) {
            QAction* all = exam.Action(QStringLiteral("acReviewAll"));
            ASSERT_TRUE(AMenu->actions().contains(all));
            QTest::mouseClick(AMenu, Qt::LeftButton, {}, AMenu->actionGeometry(all).center());
        });
        ClickButton(exam, "ReviewPopupButton");
        int reviewed = 0;
        WalkWithNext(exam, [&] {
            if (!ResponseBox(exam))
                return;
            ++reviewed;
            ExpectReadsWithAnswerShownAndHidden(exam, scheme, "review");
        });
        EXPECT_EQ(reviewed, typed);
        ClickButton(exam, "EndButton");
        ASSERT_FALSE(exam.isVisible());

        // History > the record > Answers.
        int fromHistory = 0;
        WhenModal([&](QWidget* AModal) {
            auto* history = qobject_cast<THistoryForm*>(AModal);
            ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
            TZELDrawGrid* grid = history->HistoryListView();
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(1, grid->FixedRows()).center());
            QCoreApplication::processEvents();
            QTimer::singleShot(0, [&] {
                ASSERT_TRUE(exam.isVisible());
                WalkWithNext(exam, [&] {
                    if (!ResponseBox(exam))
                        return;
                    ++fromHistory;
                    ExpectReadsWithAnswerShownAndHidden(exam, scheme, "history");
                });
                ClickButton(exam, "EndButton");
                // The history comes back when the answers close: closed too.
                QTimer::singleShot(100, [window = QPointer<QWidget>(history)] {
                    if (window && window->isVisible())
                        QTest::keyClick(window, Qt::Key_Escape);
                });
            });
            Click(history->findChild<QWidget*>(QStringLiteral("AnswersZELLabel")));
        });
        Click(main.findChild<QWidget*>(QStringLiteral("HistoryButton")));
        QCoreApplication::processEvents();
        EXPECT_EQ(fromHistory, typed);
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << QApplication::activeModalWidget()->metaObject()->className();
        ASSERT_FALSE(exam.isVisible());
    }
}

// The fill-in-the-blank question of a testlet in the case-study sample,
// typed into and looked at with the answer hidden and shown, in every
// scheme.
TEST_F(TypedAnswerScheme, TheTypedAnswerReadsInTheCaseStudy) {
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    main.ManagerOptions().EnableShowAnswerButton = true;
    for (const TScheme& scheme : kAnswerSchemes) {
        SCOPED_TRACE(scheme.Name);
        ASSERT_NO_FATAL_FAILURE(ChooseSchemeInOptions(main, scheme));
        StartListedExam(main, TZELManagerMainForm::CaseStudySamplePath());
        ASSERT_TRUE(main.ExamIsLaunched()) << FBoxes.join(u'|').toStdString();
        int typed = 0;
        WalkWithNext(exam, [&] {
            if (!ResponseBox(exam))
                return;
            ++typed;
            EXPECT_EQ(exam.ViewState(), vsCaseStudyQuestion);
            TypeIntoBox(exam, scheme);
            ExpectReadsWithAnswerShownAndHidden(exam, scheme, "case study");
        });
        EXPECT_GT(typed, 0) << "the case-study sample has a fill-in-the-blank question";
        ClickButton(exam, "EndButton");
        ClickButton(exam, "EndButton");
        ASSERT_FALSE(exam.isVisible());
    }
}

// The numbers and bullets of the instructions' lists against the page, in
// every scheme, opened with the Instructions button on each question of the
// sample and closed with Escape.
TEST_F(TypedAnswerScheme, TheInstructionsListMarkersReadInEveryScheme) {
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    for (const TScheme& scheme : kAnswerSchemes) {
        SCOPED_TRACE(scheme.Name);
        ASSERT_NO_FATAL_FAILURE(ChooseSchemeInOptions(main, scheme));
        StartListedExam(main, TZELManagerMainForm::SampleExamPath());
        ASSERT_TRUE(main.ExamIsLaunched()) << FBoxes.join(u'|').toStdString();
        int bullets = 0;
        int numbers = 0;
        WalkWithNext(exam, [&] {
            bool looked = false;
            WhenModal([&](QWidget* AModal) {
                auto* form = qobject_cast<TInstructionsForm*>(AModal);
                ASSERT_NE(form, nullptr) << AModal->metaObject()->className();
                looked = true;
                TRichView* view = form->RichView();
                QTest::qWait(50);
                const QImage shot = view->viewport()->grab().toImage();
                QTextDocument* document = view->document();
                const QPoint scroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
                for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                    if (!block.textList() || !block.layout() || block.layout()->lineCount() == 0)
                        continue;
                    // The marker stands left of the item's first line.
                    const QRectF box = document->documentLayout()->blockBoundingRect(block);
                    const QTextLine line = block.layout()->lineAt(0);
                    const QRect marker = QRectF(0, box.top() + line.y(), box.left() + line.x(), line.height())
                                             .toAlignedRect()
                                             .translated(-scroll);
                    if (!shot.rect().contains(marker))
                        continue;
                    ++(block.textList()->format().style() == QTextListFormat::ListDisc ||
                               block.textList()->format().style() == QTextListFormat::ListCircle ||
                               block.textList()->format().style() == QTextListFormat::ListSquare
                           ? bullets
                           : numbers);
                    const TInk ink = InkOf(shot, marker);
                    EXPECT_EQ(QColor(ink.Background).name(), scheme.Back.name());
                    // A thin "1." keeps only a few pixels whole; a marker
                    // drawn in the page's own colour keeps none.
                    EXPECT_GE(ink.Readable, 3) << "marker of \"" << block.text().toStdString() << "\"";
                }
                SaveScreenshot(view, QStringLiteral("instructions-%1-%2")
                                         .arg(QLatin1String(scheme.Name))
                                         .arg(exam.VisibleFrame()->QuestionType()));
                QTest::keyClick(view, Qt::Key_Escape);
            });
            ClickButton(exam, "InstructionsButton");
            EXPECT_TRUE(looked);
        });
        EXPECT_GT(bullets, 0);
        EXPECT_GT(numbers, 0);
        ClickButton(exam, "EndButton");
        ClickButton(exam, "EndButton");
        ASSERT_FALSE(exam.isVisible());
    }
}

// Night Mode first, then a light custom scheme in the same run: the list
// and tree boxes and the hot area's picture view take the custom colours,
// not Night's black.
TEST_F(TypedAnswerScheme, ACustomSchemeAfterNightModeLeavesNoBlackBehind) {
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    const TScheme light{"custom light", 2, QColor(0xFF, 0xF0, 0xC8), QColor(0x6A, 0x1B, 0x1B)};
    for (const TScheme& scheme : {kAnswerSchemes[1], light, kAnswerSchemes[0]}) {
        SCOPED_TRACE(scheme.Name);
        ASSERT_NO_FATAL_FAILURE(ChooseSchemeInOptions(main, scheme));
        StartListedExam(main, TZELManagerMainForm::SampleExamPath());
        ASSERT_TRUE(main.ExamIsLaunched()) << FBoxes.join(u'|').toStdString();
        std::set<int> looked;
        WalkWithNext(exam, [&] {
            TViewFrame* frame = exam.VisibleFrame();
            if (auto* tree = dynamic_cast<TCreateATreeViewFrame*>(frame)) {
                looked.insert(frame->QuestionType());
                for (TTreeViewEx* box : {tree->TreeFrame()->TargetTree(), tree->TreeFrame()->SourceTree()}) {
                    if (!box->isVisible())
                        continue;
                    const QImage shot = box->viewport()->grab().toImage();
                    const QRgb back = CommonestColour(ColourCounts(shot, shot.rect()));
                    EXPECT_EQ(QColor(back).name(), scheme.Back.name()) << box->objectName().toStdString();
                    if (box == tree->TreeFrame()->SourceTree()) {
                        EXPECT_GE(InkOf(shot, shot.rect()).Readable, 20) << "the choices read";
                    }
                }
            } else if (auto* hotArea = dynamic_cast<THotAreaViewFrame*>(frame)) {
                looked.insert(frame->QuestionType());
                EXPECT_EQ(hotArea->PictureView()->Color().name(), scheme.Back.name());
            }
        });
        EXPECT_EQ(looked, (std::set<int>{qtCreateATree, qtBuildListAndReorder, qtHotArea}));
        ClickButton(exam, "EndButton");
        ClickButton(exam, "EndButton");
        ASSERT_FALSE(exam.isVisible());
    }
}

}  // namespace zel::player::test
