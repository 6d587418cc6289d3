#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"
#include "RightAnswers.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QGuiApplication>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "platform/widgets/richtext/RichView.h"
#include "player/HistoryFormUnit.h"
#include "player/PlayerProgram.h"
#include "views/controls/ZELHistoryList.h"
#include "player/SettingsFormUnit.h"
#include "session/ZELManagerOptions.h"
#include "platform/Texts.h"
#include "views/DropAndConnectEngine.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/ViewFrameUnit.h"
#include "views/ZELDragObject.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ScalePaintBox.h"

namespace zel::player::test {
namespace {

int Luma(QRgb AColour) { return (299 * qRed(AColour) + 587 * qGreen(AColour) + 114 * qBlue(AColour)) / 1000; }

// Pixels of ARect that stand clearly apart from its commonest colour (the
// background the text is drawn on).
int ApartPixels(const QImage& AShot, const QRect& ARect) {
    const std::map<QRgb, int> counts = ColourCounts(AShot, ARect);
    const QRgb background = CommonestColour(counts);
    int apart = 0;
    for (const auto& [colour, count] : counts)
        if (std::abs(Luma(colour) - Luma(background)) >= 100)
            apart += count;
    return apart;
}

// The runs of text a rich view shows whole: each stretch of one format on
// one line, with its text and where it stands in the viewport.
struct TShownRun {
    QString Text;
    QRect Rect;
};

std::vector<TShownRun> ShownRuns(TRichView* AView) {
    std::vector<TShownRun> runs;
    QTextDocument* document = AView->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const QPoint scroll(AView->horizontalScrollBar()->value(), AView->verticalScrollBar()->value());
    const QRect viewport = AView->viewport()->rect();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout* textLayout = block.layout();
        if (!textLayout)
            continue;
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int first = fragment.position() - block.position();
            const int end = first + fragment.length();
            for (int i = 0; i < textLayout->lineCount(); ++i) {
                const QTextLine line = textLayout->lineAt(i);
                const int from = std::max(first, line.textStart());
                const int to = std::min(end, line.textStart() + line.textLength());
                if (from >= to)
                    continue;
                const QString text = block.text().mid(from, to - from).trimmed();
                if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
                    continue;
                const qreal left = line.cursorToX(from);
                const qreal right = line.cursorToX(to);
                const QRect rect = QRectF(origin.x() + std::min(left, right), origin.y() + line.y(),
                                          std::abs(right - left), line.height())
                                       .toAlignedRect()
                                       .translated(-scroll);
                if (viewport.contains(rect))
                    runs.push_back({text, rect});
            }
        }
    }
    return runs;
}

// The runs of the view whose text shows in no colour apart from what it is
// drawn on; AShown receives the text of every run looked at.
QStringList UnreadableRuns(TRichView* AView, QStringList& AShown) {
    const QImage shot = AView->viewport()->grab().toImage();
    QStringList unreadable;
    for (const TShownRun& run : ShownRuns(AView)) {
        AShown << run.Text;
        if (ApartPixels(shot, run.Rect) < 12)
            unreadable << run.Text;
    }
    return unreadable;
}

struct TSchemeCase {
    const char* Name;
    int Mode;
    QColor Back, Text;
};

const TSchemeCase kSchemes[] = {
    {"standard", 0, QColor(), QColor()},
    {"night", 1, QColor(), QColor()},
    {"custom dark", 2, QColor(0x1E, 0x2A, 0x3A), QColor(0xFF, 0xFF, 0xC8)},
    {"custom light", 2, QColor(0xFF, 0xF0, 0xC8), QColor(0x6A, 0x1B, 0x1B)},
};

}  // namespace

// Drop and connect: the lines and labels of the candidate's relationships
// against the drawing area they are drawn on; what cannot be seen.
QStringList UnseenRelationships(TViewFrame& AFrame, int& ACount) {
    QStringList unseen;
    auto* frame = dynamic_cast<TDropAndConnectViewFrame*>(&AFrame);
    if (!frame || !frame->Engine()->DragContent()->isVisible())
        return unseen;
    QWidget* content = frame->Engine()->DragContent();
    const QImage shot = content->grab().toImage();
    for (int i = 0; i < frame->Engine()->RelationshipCount(); ++i) {
        TRelationship* relationship = frame->Engine()->GetRelationship(i);
        ++ACount;
        // Drawn on the open area, not over a box.
        for (int b = 0; b < frame->Engine()->BoxCount(); ++b)
            EXPECT_FALSE(relationship->CaptionLabel()->geometry().intersects(frame->Engine()->GetBox(b)->geometry()));
        if (ApartPixels(shot, relationship->CaptionLabel()->geometry()) < 12)
            unseen << QStringLiteral("label ") + relationship->CaptionLabel()->text();
        for (TSimpleLine* line : {relationship->Line1(), relationship->Line2()})
            if (line->isVisible() && line->width() + line->height() > 16 && ApartPixels(shot, line->geometry()) < 8)
                unseen << QStringLiteral("line of ") + relationship->CaptionLabel()->text();
    }
    return unseen;
}

class SchemeReadability : public TPlayerShellTest {
protected:
    void ChooseScheme(TZELManagerMainForm& AMain, const TSchemeCase& AScheme) {
        TManagerOptions& options = AMain.ManagerOptions();
        options.ColorScheme = AScheme.Mode;
        if (AScheme.Mode != 2)
            return;
        // As the colour dialog stores it; the main window reads it back.
        TColorSchemeRow custom = LoadColorSchemeRow(*FServices->Database());
        custom.BackColor = AScheme.Back;
        custom.TextColor = AScheme.Text;
        SaveColorSchemeRow(*FServices->Database(), custom);
        options.SetBackgroundColor(AScheme.Back);
        options.SetTextColor(AScheme.Text);
    }

    static TRectButton* ShowAnswerButton(TExamForm& AExam) {
        return AExam.findChild<TRectButton*>(QStringLiteral("ShowAnswerCheckButton"));
    }

    // Every text run the question in front shows reads on what it is drawn
    // on: the question view and, with the answer shown, the answer block at
    // the end of it or in the kind's answer view; the relationships of drop
    // and connect too.
    // The background a scheme gives the views.
    static QColor Background(const TSchemeCase& AScheme) {
        return AScheme.Mode == 1   ? QColor(Qt::black)
               : AScheme.Mode == 2 ? AScheme.Back
                                   : QGuiApplication::palette().color(QPalette::Base);
    }

    static void ExpectReadable(TExamForm& AExam, const char* AStage, const TSchemeCase& AScheme) {
        SCOPED_TRACE(AStage);
        QCoreApplication::processEvents();
        TViewFrame* frame = AExam.VisibleFrame();
        ASSERT_NE(frame, nullptr);
        QStringList shown;
        EXPECT_EQ(UnreadableRuns(frame->GetQuestionRichView(), shown), QStringList());
        EXPECT_FALSE(shown.isEmpty()) << "no text seen in the question view";
        int relationships = 0;
        EXPECT_EQ(UnseenRelationships(*frame, relationships), QStringList());
        if (frame->QuestionType() == qtDropAndConnect && std::string(AStage) == "answered") {
            EXPECT_GT(relationships, 0);
        }
        if (!frame->AnswerIsVisible())
            return;
        TRichView* answerView = frame->GetExplanationRichView();
        TRichView* view = answerView && answerView->isVisible() ? answerView : frame->GetQuestionRichView();
        // The answer block closes the document: scrolled into sight.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QStringList answer;
        EXPECT_EQ(UnreadableRuns(view, answer), QStringList());
        if (view == answerView) {
            // Around the note, the view shows the scheme's background.
            const QImage shot = view->viewport()->grab().toImage();
            EXPECT_EQ(QColor(shot.pixel(shot.width() - 4, shot.height() - 4)).name(), Background(AScheme).name());
        }
        EXPECT_TRUE(answer.contains(LocalizedText(QStringLiteral("ANSWER_BEGIN")))) << answer.join(u'|').toStdString();
        if (frame->QuestionType() == qtFillInTheBlank) {
            EXPECT_TRUE(answer.contains(frame->CorrectAnswer())) << answer.join(u'|').toStdString();
        }
        view->verticalScrollBar()->setValue(0);
    }

    // The candidate's right answer, as the kind keeps it; drop and connect
    // with its boxes one below the other and each label on the open area
    // beside the two boxes it joins.
    static void AnswerRight(TExamForm& AExam) {
        TQuestionTableItem* item = AExam.Core().QuestionTable().GetQuestionTableItem(AExam.CurrentPlace());
        std::unique_ptr<TQuestion> question = AExam.Core().Reader()->GetQuestion(item->StreamPos);
        QByteArray bytes = RightAnswerState(*question);
        if (auto* connect = dynamic_cast<TDropAndConnectQuestion*>(question.get())) {
            std::optional<TDropAndConnectState> drawn = TDropAndConnectState::Decode(bytes, TDropAndConnectData::Of(*connect));
            ASSERT_TRUE(drawn.has_value());
            const int step = connect->BoxHeight + 120;
            for (size_t i = 0; i < drawn->Boxes.size(); ++i)
                drawn->Boxes[i] = QPoint(10, 10 + step * int(i));
            for (TDropPlacedRelationship& placed : drawn->Relationships) {
                const int middle = (drawn->Boxes[size_t(placed.Relationship.Box1)].y() +
                                    drawn->Boxes[size_t(placed.Relationship.Box2)].y() + connect->BoxHeight) / 2;
                placed.Label = QPoint(10 + connect->BoxWidth + 80, middle);
            }
            bytes = drawn->Encode();
        }
        TMemoryStream state(bytes);
        AExam.VisibleFrame()->LoadState(&state);
    }

    // Walks the questions of the exam in front with Next, running ACheck on
    // each; the kinds seen.
    static std::set<int> EveryQuestion(TExamForm& AExam, const std::function<void()>& ACheck) {
        std::set<int> kinds;
        for (int guard = 0; guard < 40; ++guard) {
            QCoreApplication::processEvents();
            if ((AExam.ViewState() == vsQuestion || AExam.ViewState() == vsCaseStudyQuestion) && AExam.VisibleFrame()) {
                SCOPED_TRACE(testing::Message() << "place " << AExam.CurrentPlace() << " kind "
                                                << int(AExam.VisibleFrame()->QuestionType()));
                kinds.insert(AExam.VisibleFrame()->QuestionType());
                ACheck();
            }
            const int place = AExam.CurrentPlace();
            AExam.NextItem();
            if (AExam.CurrentPlace() == place)
                break;
        }
        return kinds;
    }
};

const std::set<int> kSampleKinds = {qtSingleChoice, qtMultipleChoice, qtFillInTheBlank, qtBuildListAndReorder,
                                    qtHotArea,      qtPointAndShoot,  qtSelectAndPlace,  qtDropAndConnect,
                                    qtCreateATree};

// Every colour scheme by every kind of the shipped samples, in the exam
// window: each question unanswered, answered and with its answer shown.
TEST_F(SchemeReadability, EveryKindShowsItsTextInEveryScheme) {
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    main.ManagerOptions().EnableShowAnswerButton = true;
    for (const TSchemeCase& scheme : kSchemes) {
        SCOPED_TRACE(scheme.Name);
        ChooseScheme(main, scheme);
        for (const QString& file : {TZELManagerMainForm::SampleExamPath(), TZELManagerMainForm::CaseStudySamplePath()}) {
            SCOPED_TRACE(file.toStdString());
            StartListedExam(main, file);
            ASSERT_TRUE(main.ExamIsLaunched());
            TRectButton* showAnswer = ShowAnswerButton(exam);
            ASSERT_NE(showAnswer, nullptr);
            const std::set<int> kinds = EveryQuestion(exam, [&] {
                ExpectReadable(exam, "unanswered", scheme);
                AnswerRight(exam);
                ExpectReadable(exam, "answered", scheme);
                showAnswer->DoButtonClick();
                ASSERT_TRUE(exam.VisibleFrame()->AnswerIsVisible());
                ExpectReadable(exam, "answer shown", scheme);
                showAnswer->DoButtonClick();
                ASSERT_FALSE(exam.VisibleFrame()->AnswerIsVisible());
            });
            if (file == TZELManagerMainForm::SampleExamPath())
                EXPECT_EQ(kinds, kSampleKinds);
            else
                EXPECT_TRUE(kinds.count(qtFillInTheBlank));
            exam.End();
            exam.close();
            QCoreApplication::processEvents();
        }
    }
}

// After the end, in every scheme: the review of the session, Print Item on
// each of its questions and the read-only answers from the history show
// every question's text and answer. Paper is white: a print keeps the
// standard scheme's colours, so every scheme prints the same page.
TEST_F(SchemeReadability, TheReviewPrintItemAndTheHistoryAnswersReadInEveryScheme) {
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    main.ManagerOptions().EnableShowAnswerButton = true;
    std::map<int, QImage> standardPages;
    const TSchemeCase* current = nullptr;
    auto lookAtAnswers = [&](const char* AWhere) {
        ExpectReadable(exam, AWhere, *current);
        if (exam.VisibleFrame()->AnswerIsVisible())
            return;
        TRectButton* showAnswer = ShowAnswerButton(exam);
        ASSERT_NE(showAnswer, nullptr);
        showAnswer->DoButtonClick();
        ASSERT_TRUE(exam.VisibleFrame()->AnswerIsVisible());
        ExpectReadable(exam, AWhere, *current);
        showAnswer->DoButtonClick();
    };
    for (const TSchemeCase& scheme : kSchemes) {
        SCOPED_TRACE(scheme.Name);
        current = &scheme;
        ChooseScheme(main, scheme);
        StartListedExam(main, TZELManagerMainForm::SampleExamPath());
        ASSERT_TRUE(main.ExamIsLaunched());
        EveryQuestion(exam, [&] { AnswerRight(exam); });
        exam.End();
        ASSERT_TRUE(exam.ExamFinished());

        // The review after the end, and each question printed from it.
        exam.Action(QStringLiteral("acViewAnswers"))->trigger();
        const std::set<int> reviewed = EveryQuestion(exam, [&] {
            lookAtAnswers("review");
            const int place = exam.CurrentPlace();
            const QString pdf = FDir.filePath(QStringLiteral("item-%1-%2.pdf").arg(scheme.Mode).arg(place));
            exam.OnSetupPrinter = [pdf](QPrinter& APrinter) {
                APrinter.setOutputFormat(QPrinter::PdfFormat);
                APrinter.setOutputFileName(pdf);
                return true;
            };
            ASSERT_TRUE(exam.PrintItem());
            const QImage page = zel::test::FirstPage(pdf, FDir.path());
            if (page.isNull())
                return;  // no PDF renderer installed
            EXPECT_GT(zel::test::InkedPixels(page), 100);
            if (scheme.Mode == 0)
                standardPages[place] = page;
            else
                EXPECT_TRUE(page == standardPages[place]) << "the print differs from the standard scheme's";
        });
        EXPECT_EQ(reviewed, kSampleKinds);
        exam.close();
        QCoreApplication::processEvents();

        // The history's read-only answers of the session just ended.
        std::set<int> fromHistory;
        WhenModal([&](QWidget* AModal) {
            auto* history = qobject_cast<THistoryForm*>(AModal);
            ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
            TZELDrawGrid* grid = history->HistoryListView();
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(1, grid->FixedRows()).center());
            ASSERT_TRUE(history->acAnswers->isEnabled());
            history->acAnswers->trigger();
            QTimer::singleShot(0, [&] {
                ASSERT_TRUE(exam.isVisible());
                fromHistory = EveryQuestion(exam, [&] { lookAtAnswers("history"); });
                // Closing the answers brings the history back: closed too.
                WhenModal([](QWidget* AAgain) { AAgain->close(); });
                exam.close();
            });
        });
        main.ShowHistoryForm();
        QCoreApplication::processEvents();
        EXPECT_EQ(fromHistory, kSampleKinds);
    }
}

// The answer note of a tree in Night Mode brings a text style of its own
// into the sheet while the question is zoomed: zooming further in and then
// back with the magnifier gives every style its size from before the zoom.
TEST_F(SchemeReadability, ZoomComesBackToTheSameSizesAfterAnAnswerNoteAddedAStyle) {
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    main.ManagerOptions().EnableShowAnswerButton = true;
    ChooseScheme(main, kSchemes[1]);
    StartListedExam(main, TZELManagerMainForm::SampleExamPath());
    ASSERT_TRUE(main.ExamIsLaunched());
    auto zoom = [&](const QRect& AArea) {
        TScalePaintBox* box = exam.VisibleFrame()->ScalePaintBox();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, AArea.center());
        QCoreApplication::processEvents();
    };
    while (exam.VisibleFrame()->QuestionType() != qtCreateATree) {
        const int place = exam.CurrentPlace();
        exam.NextItem();
        ASSERT_NE(exam.CurrentPlace(), place) << "the sample has a tree question";
    }
    const TRVStyle& sheet = exam.StyleMain();
    std::vector<int> before;
    for (const TFontInfo& font : sheet.TextStyles)
        before.push_back(font.Size);
    zoom(TScalePaintBox::PlusArea());
    ShowAnswerButton(exam)->DoButtonClick();
    ASSERT_TRUE(exam.VisibleFrame()->AnswerIsVisible());
    ASSERT_GT(sheet.TextStyleCount(), int(before.size())) << "the note's title took a style of its own";
    zoom(TScalePaintBox::PlusArea());
    zoom(TScalePaintBox::LoupeArea());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(sheet.TextStyles[i].Size, before[i]) << "style " << i;
    EXPECT_EQ(sheet.TextStyles.back().Size, sheet.TextStyles[1].Size) << "the note's title as its model";
}

}  // namespace zel::player::test
