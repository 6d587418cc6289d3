#include "PlayerShellTestSupport.h"

#include <QComboBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <map>

#include "platform/widgets/richtext/RichView.h"
#include "player/PlayerProgram.h"
#include "player/SettingsFormUnit.h"
#include "session/ZELManagerOptions.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ScalePaintBox.h"

namespace zel::player::test {
namespace {

// The colour of the text drawn in a choice row: of the colours the row
// shows on a few pixels at least, the one farthest from its background (the
// commonest colour); the box is left out. Edges blend the text into the
// background, so the farthest colour is the text's own.
QRgb RowTextColour(const QImage& AShot, const QRect& ARow, const QRect& ABox) {
    const std::map<QRgb, int> counts = ColourCounts(AShot, ARow, ABox);
    const QRgb background = CommonestColour(counts);
    auto distance = [background](QRgb AColour) {
        return std::abs(qRed(AColour) - qRed(background)) + std::abs(qGreen(AColour) - qGreen(background)) +
               std::abs(qBlue(AColour) - qBlue(background));
    };
    QRgb text = background;
    for (const auto& [colour, count] : counts)
        if (count >= 4 && distance(colour) > distance(text))
            text = colour;
    return text;
}

// The text colours of the choice rows of the question in front, in display
// order; rows scrolled out of sight are left out.
std::vector<QRgb> ChoiceTextColours(TExamForm& AExam) {
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(AExam.VisibleFrame());
    if (!frame)
        return {};
    TRichView* view = frame->GetQuestionRichView();
    const QImage shot = view->viewport()->grab().toImage();
    std::vector<QRgb> colours;
    for (int i = 0; i < frame->ChoiceCount(); ++i) {
        const QRect row = view->ItemRect(frame->FirstChoiceItemNo() + i) & shot.rect();
        if (row.height() < 8)
            continue;
        QAbstractButton* box = frame->ChoiceControl(i);
        colours.push_back(RowTextColour(shot, row, box ? box->geometry().adjusted(-2, -2, 2, 2) : QRect()));
    }
    return colours;
}

// Choice letters ("C.") that the question in front shows broken over two
// lines; empty when every letter stands whole.
QStringList BrokenLetters(TExamForm& AExam) {
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(AExam.VisibleFrame());
    if (!frame)
        return {};
    QTextDocument* document = frame->GetQuestionRichView()->document();
    QStringList broken;
    for (int i = 0; i < frame->ChoiceCount(); ++i) {
        const QString letter = QString(QChar(u'A' + i)) + QLatin1Char('.');
        for (QTextCursor found = document->find(letter); !found.isNull(); found = document->find(letter, found)) {
            const QTextBlock block = found.block();
            QTextLayout* layout = block.layout();
            if (!layout)
                continue;
            const int first = layout->lineForTextPosition(found.selectionStart() - block.position()).lineNumber();
            const int last = layout->lineForTextPosition(found.selectionEnd() - 1 - block.position()).lineNumber();
            if (first != last)
                broken << letter;
        }
    }
    return broken;
}

}  // namespace

class ChoiceRowColoursRun : public TPlayerShellTest {
protected:
    // Walks the exam in front from its first question to its last with
    // Next, running ACheck on every choice question, then ends and closes
    // it; the number of choice questions seen.
    static int CheckEveryChoiceQuestion(TExamForm& AExam, const std::function<void()>& ACheck) {
        int checked = 0;
        for (int guard = 0; guard < 40; ++guard) {
            QCoreApplication::processEvents();
            if (dynamic_cast<TMultipleChoiceViewFrame*>(AExam.VisibleFrame())) {
                ++checked;
                ACheck();
            }
            const int place = AExam.CurrentPlace();
            AExam.NextItem();
            if (AExam.CurrentPlace() == place)
                break;
        }
        AExam.End();
        AExam.close();
        QCoreApplication::processEvents();
        return checked;
    }

    // The text size chosen in the Options dialog as the user does, then OK.
    void TextSize(TZELManagerMainForm& AMain, int AIndex) {
        bool shown = false;
        WhenModal([&](QWidget* AModal) {
            auto* form = qobject_cast<TSettingsForm*>(AModal);
            ASSERT_NE(form, nullptr) << AModal->metaObject()->className();
            shown = true;
            form->Control<QComboBox>(QStringLiteral("FontSizeComboBox"))->setCurrentIndex(AIndex);
            form->OkButton()->DoButtonClick();
        });
        AMain.ShowOptions();
        ASSERT_TRUE(shown);
    }
};

// In every colour scheme, the choice rows of a question not yet answered are
// drawn alike whichever choices are right: after an earlier exam of the same
// run showed the answer on the same view and after the text size was changed
// and changed back. The rows take the scheme's text colour.
TEST_F(ChoiceRowColoursRun, UnansweredChoicesLookAlikeWhateverTheKeySays) {
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    TManagerOptions& options = main.ManagerOptions();
    options.EnableShowAnswerButton = true;
    // The custom scheme as its dialog stores it.
    TColorSchemeRow custom = LoadColorSchemeRow(*FServices->Database());
    custom.BackColor = QColor(0xFF, 0xF0, 0xC8);
    custom.TextColor = QColor(0x6A, 0x1B, 0x1B);
    custom.HasFont = true;
    custom.FontName = QStringLiteral("DejaVu Sans");
    custom.FontSize = 14;
    SaveColorSchemeRow(*FServices->Database(), custom);
    options.SetBackgroundColor(custom.BackColor);
    options.SetTextColor(custom.TextColor);
    options.CustomFontName = custom.FontName;
    options.CustomFontSize = custom.FontSize;

    const struct {
        int Scheme;
        QRgb Text;
    } cases[] = {{2, qRgb(0x6A, 0x1B, 0x1B)}, {0, qRgb(0, 0, 0)}, {1, qRgb(255, 255, 255)}, {2, qRgb(0x6A, 0x1B, 0x1B)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.Scheme);
        options.ColorScheme = c.Scheme;
        // An exam that shows the answer of its first question (C alone is
        // right there).
        StartListedExam(main, TZELManagerMainForm::SampleExamPath());
        ASSERT_TRUE(main.ExamIsLaunched()) << FBoxes.join(QLatin1Char('|')).toStdString();
        ASSERT_NE(dynamic_cast<TMultipleChoiceViewFrame*>(exam.VisibleFrame()), nullptr);
        auto* showAnswer = exam.findChild<TRectButton*>(QStringLiteral("ShowAnswerCheckButton"));
        ASSERT_NE(showAnswer, nullptr);
        showAnswer->DoButtonClick();
        ASSERT_TRUE(exam.VisibleFrame()->AnswerIsVisible());
        exam.End();
        ASSERT_TRUE(exam.ExamFinished());
        exam.close();
        QCoreApplication::processEvents();

        TextSize(main, 3);
        TextSize(main, 1);

        // The next exams of the run: every choice question of both samples.
        for (const QString& file : {TZELManagerMainForm::CaseStudySamplePath(), TZELManagerMainForm::SampleExamPath()}) {
            SCOPED_TRACE(file.toStdString());
            StartListedExam(main, file);
            ASSERT_TRUE(main.ExamIsLaunched()) << FBoxes.join(QLatin1Char('|')).toStdString();
            const int checked = CheckEveryChoiceQuestion(exam, [&] {
                const std::vector<QRgb> colours = ChoiceTextColours(exam);
                for (size_t i = 0; i < colours.size(); ++i)
                    EXPECT_EQ(QColor(colours[i]).name(), QColor(c.Text).name())
                        << "place " << exam.CurrentPlace() << " choice " << char('A' + i);
            });
            EXPECT_GE(checked, 2);
        }
    }
}

// With large fonts every choice letter stands whole beside its box: the
// custom scheme's 16 pt font at Very Large, and Very Large zoomed in five
// steps with the question's zoom box, on every choice question of the
// sample.
TEST_F(ChoiceRowColoursRun, ChoiceLettersStayWholeInLargeFonts) {
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    TManagerOptions& options = main.ManagerOptions();
    TColorSchemeRow custom = LoadColorSchemeRow(*FServices->Database());
    custom.HasFont = true;
    custom.FontName = QStringLiteral("DejaVu Sans");
    custom.FontSize = 16;
    SaveColorSchemeRow(*FServices->Database(), custom);
    options.CustomFontName = custom.FontName;
    options.CustomFontSize = custom.FontSize;
    TextSize(main, 3);

    const struct {
        int Scheme;
        int ZoomSteps;
    } cases[] = {{2, 0}, {0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.Scheme << " zoom " << c.ZoomSteps);
        options.ColorScheme = c.Scheme;
        StartListedExam(main, TZELManagerMainForm::SampleExamPath());
        ASSERT_TRUE(main.ExamIsLaunched()) << FBoxes.join(QLatin1Char('|')).toStdString();
        for (int step = 0; step < c.ZoomSteps; ++step) {
            TScalePaintBox* box = exam.VisibleFrame()->ScalePaintBox();
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box, Qt::LeftButton, {}, TScalePaintBox::PlusArea().center());
            QCoreApplication::processEvents();
        }
        const int checked = CheckEveryChoiceQuestion(exam, [&] {
            EXPECT_EQ(BrokenLetters(exam), QStringList()) << "place " << exam.CurrentPlace();
        });
        EXPECT_GE(checked, 2);
    }
}

}  // namespace zel::player::test
