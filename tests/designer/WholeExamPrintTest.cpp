// Whole exams printed and previewed through the designer's main window: the
// shipped samples and an exam of every kind with pictures big enough to
// fill pages, opened from their files, printed into a PDF file by the Print
// command and shown by Print Preview. Every question must reach the pages.

#include "DesignerWindowTestSupport.h"

#include "designer/DesignerPrintFeatures.h"
#include "designer/ExamTreeView.h"
#include "designer/ExamPrinting.h"
#include "designer/MainFormUnit.h"
#include "designer/PrintFormUnit.h"
#include "designer/PrintPreviewFrameUnit.h"
#include "designer/document/ZELExamFile.h"
#include "editors/PropertyGridView.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELQuestion.h"
#include "support/model/ExamFileFixture.h"
#include "support/model/QuestionFixtures.h"
#include "support/PdfText.h"
#include "support/ZelTest.h"
#include "views/print/AnswerPictures.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>

namespace zel {
namespace {

using test::HasPdfText;
using test::L;
using test::PdfPages;

// A sample the build wrote beside the programs.
QString BuiltSample(const char* AName) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(L("../bin/samples/") + L(AName));
}

// Exhibits that are real pictures: a JPEG of the given size under a name.
void SetPictureExhibits(TQuestion& AQuestion, const QList<QSize>& ASizes) {
    TMemoryStream& exhibits = AQuestion.ExhibitData();
    exhibits.Clear();
    int number = 0;
    for (const QSize& size : ASizes) {
        AQuestion.WriteDataString(L("Plan %1").arg(++number), exhibits);
        WriteStreamByte(1, exhibits);
        TMemoryStream picture(test::PictureFile(size.width(), size.height(), "JPEG", Qt::darkGreen));
        AQuestion.WriteDataBlock(picture, exhibits);
    }
    exhibits.SetPosition(0);
    AQuestion.ExhibitCount = ASizes.size();
}

// An exam of every kind, twice over, whose picture kinds carry pictures
// that take most of a page and whose questions have exhibits of several
// heights, so headings fall at every place on the pages.
QByteArray EveryKindFileWithPictures() {
    TZELExamDocument document;
    test::AddEveryKindExam(document);
    TZELExam* exam = document.ExamCollection().GetExam(0);
    for (quint8 type : test::EveryQuestionType)
        test::FillQuestion(*document.ExamCollection().AddNewQuestion(exam, type));
    for (int i = 0; i < exam->ItemCount(); ++i) {
        TQuestion* question = exam->GetQuestion(i);
        if (auto* image = dynamic_cast<TImageQuestion*>(question))
            image->BackgroundImage().SetBytes(test::PictureFile(700 + 37 * i, 520 + 23 * i, "PNG"));
        if (i % 3 == 0)
            SetPictureExhibits(*question, {QSize(640, 300 + 20 * i)});
        else if (i % 3 == 1)
            SetPictureExhibits(*question, {QSize(500, 420), QSize(560, 200 + 10 * i)});
    }
    return test::SaveToBytes(document);
}

// The question headings the file must print, in order: each exam, question
// set and testlet numbers its questions from 1.
QStringList ExpectedHeadings(TZELExamCollection& AExams) {
    const QString heading = LocalizedText(L("QUESTION_UPPER")) + QLatin1Char(' ');
    QStringList headings;
    auto number = [&](TZELQuestionContainer& AContainer) {
        int questions = 0;
        for (int i = 0; i < AContainer.ItemCount(); ++i)
            if (AContainer.GetQuestion(i))
                headings << heading + QString::number(++questions);
    };
    for (int i = 0; i < AExams.ItemCount(); ++i) {
        TZELExam* exam = AExams.GetExam(i);
        if (auto* caseStudy = dynamic_cast<TZELCaseStudyExam*>(exam)) {
            for (int s = 0; s < caseStudy->ItemCount(); ++s)
                if (TZELQuestionSet* set = caseStudy->GetQuestionSet(s))
                    number(*set);
        } else if (exam) {
            number(*exam);
        }
    }
    return headings;
}

class WholeExamPrintTest : public test::DesignerWindowTest {
protected:
    void SetUp() override {
        DesignerWindowTest::SetUp();
        InstallAnswerPictures();
        FSavedSource = TPrintForm::PrinterSource;
        TPrintForm::PrinterSource = [] { return QList<TPrintForm::TPrinterEntry>{}; };
    }
    void TearDown() override {
        if (Window) {
            Window->ExamFile().CloseFile();
            Window.reset();
        }
        TPrintForm::PrinterSource = FSavedSource;
        DesignerWindowTest::TearDown();
    }
    void OpenWindowOn(const QString& AFile) {
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        InstallDesignerPrintFeatures(*Window);
        Window->resize(1100, 760);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        QApplication::processEvents();
        Window->OnAskOpenFileName = [AFile] { return AFile; };
        A("acFileOpen")->trigger();
        QApplication::processEvents();
    }
    QAction* A(const char* AName) { return Window->Action(L(AName)); }
    TPrintPreviewFrame* Frame() { return Window->findChild<TPrintPreviewFrame*>(); }
    TDesignerPrinting* Printing() { return Window->findChild<TDesignerPrinting*>(); }

    // The Print command into a PDF file, the dialog's choices as they come
    // but for the footer; answers the pages' texts.
    QStringList PrintToPdf(const QString& AFooter, const QString& AFileName) {
        Printing()->RunPrintDialog = [AFooter](TPrintForm& AForm) {
            AForm.SetBottomLine(AFooter);
            return int(QDialog::Accepted);
        };
        Printing()->ChoosePrintFile = [AFileName](QWidget*, const QString&) { return AFileName; };
        A("acFilePrint")->trigger();
        return PdfPages(AFileName);
    }

    std::unique_ptr<TZELDesignerMainForm> Window;

private:
    std::function<QList<TPrintForm::TPrinterEntry>()> FSavedSource;
};

// Every question of the file is printed with its number, its section line
// and its explanation, the footer is on every page, and the preview shows
// as many pages as were printed, to the last.
TEST_F(WholeExamPrintTest, ThePrintAndThePreviewHoldEveryQuestionOfTheSamplesAndOfEveryKind) {
    if (!HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString everyKind = Dir.filePath(L("every kind.zel"));
    {
        QFile file(everyKind);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(EveryKindFileWithPictures());
    }
    // Copies: the designer opens its file for itself alone, and other test
    // programs read the built samples meanwhile.
    const QString sample = Dir.filePath(L("Exam Sample.zel"));
    const QString caseStudy = Dir.filePath(L("Case Study Sample.zel"));
    ASSERT_TRUE(QFile::copy(BuiltSample("Exam Sample.zel"), sample));
    ASSERT_TRUE(QFile::copy(BuiltSample("Case Study Sample.zel"), caseStudy));
    const QString files[] = {sample, caseStudy, everyKind};
    const QString footer = L("Whole print check");
    const QString section = LocalizedText(L("SECTION")) + L(":");
    const QString explanation = LocalizedText(L("EXPLANATION_REFERENCE_TITLE")) + L(":");
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFile::exists(path));
        OpenWindowOn(path);
        ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
        TZELExamCollection& exams = Window->ExamFile().ExamCollection();
        const QStringList expected = ExpectedHeadings(exams);
        ASSERT_EQ(expected.size(), exams.GetTotalQuestionCount());
        ASSERT_GE(expected.size(), 3);

        const QStringList pages = PrintToPdf(footer, Dir.filePath(L("whole.pdf")));
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_EQ(pages.size(), Printing()->LastPageCount());
        for (int i = 0; i < pages.size(); ++i)
            EXPECT_TRUE(pages[i].contains(footer)) << "page " << i + 1 << " of " << pages.size();
        const QString all = pages.join(QLatin1Char('\n'));
        QStringList printed;
        static const QRegularExpression number(L("^(%1 \\d+)\\s*$").arg(LocalizedText(L("QUESTION_UPPER"))),
                                               QRegularExpression::MultilineOption);
        for (auto it = number.globalMatch(all); it.hasNext();)
            printed << it.next().captured(1);
        EXPECT_EQ(printed, expected);
        EXPECT_EQ(all.count(section), expected.size());
        EXPECT_EQ(all.count(explanation), expected.size());

        // The preview lays out the same pages and shows each, to the last.
        A("acFilePrintPreview")->trigger();
        ASSERT_EQ(Window->ViewMode(), vmPrintPreview);
        QApplication::processEvents();
        EXPECT_EQ(Frame()->PageCount(), pages.size());
        int walked = 1;
        while (Frame()->acPreviewNextPage()->isEnabled() && walked < 100) {
            Frame()->acPreviewNextPage()->trigger();
            ++walked;
        }
        EXPECT_EQ(walked, pages.size());
        EXPECT_EQ(Frame()->PagePanel()->text(), L("  Page %1 of %1").arg(pages.size()));
        Frame()->acPreviewClose()->trigger();
        ASSERT_EQ(Window->ViewMode(), vmDesign);
        Window->ExamFile().CloseFile();
        Window.reset();
    }
}

// An exam of as many questions as an exam holds prints every question in
// order through the Print command, with the questions alone chosen in the
// dialog.
TEST_F(WholeExamPrintTest, AnExamOfTheMostQuestionsPrintsEveryOne) {
    if (!HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    constexpr int kQuestions = 9999;
    const QString path = Dir.filePath(L("most questions.zel"));
    {
        TZELExamDocument document;
        TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
        for (int i = 1; i <= kQuestions; ++i) {
            auto* question = dynamic_cast<TFillInTheBlankQuestion*>(document.ExamCollection().AddNewQuestion(exam, 8));
            ASSERT_TRUE(question);
            test::AppendBlocks(*question, question->QuestionData(),
                               {test::RichBlock(L("Which protocol is %1?").arg(i)), test::RichBlock(QString())});
            question->CorrectAnswerCount = 1;
            test::AppendStrings(*question, question->CorrectAnswerData(), {L("ospf")});
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::SaveToBytes(document));
    }
    OpenWindowOn(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    ASSERT_EQ(Window->ExamFile().ExamCollection().GetTotalQuestionCount(), kQuestions);

    Printing()->PrintOptions = vpoQuestion;
    const QStringList pages = PrintToPdf(QString(), Dir.filePath(L("most.pdf")));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    ASSERT_EQ(Printing()->PrintOptions, PrintOptionsFromChecks(vpoQuestion));
    EXPECT_EQ(pages.size(), Printing()->LastPageCount());
    static const QRegularExpression number(L("^%1 (\\d+)\\s*$").arg(LocalizedText(L("QUESTION_UPPER"))),
                                           QRegularExpression::MultilineOption);
    int expected = 0;
    for (int page = 0; page < pages.size(); ++page) {
        for (auto it = number.globalMatch(pages[page]); it.hasNext();) {
            const int printed = it.next().captured(1).toInt();
            if (printed != expected + 1) {
                ADD_FAILURE() << "page " << page + 1 << ": question " << printed << " after " << expected;
                return;
            }
            expected = printed;
        }
    }
    EXPECT_EQ(expected, kQuestions);
}

// A print that cannot start says why, once, and leaves the exam, its file
// and the window as they were, between two prints that go through whole.
TEST_F(WholeExamPrintTest, APrintThatCannotStartSaysWhyAndChangesNothing) {
    if (!HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString path = Dir.filePath(L("case study.zel"));
    ASSERT_TRUE(QFile::copy(BuiltSample("Case Study Sample.zel"), path));
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    OpenWindowOn(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    const int questions = Window->ExamFile().ExamCollection().GetTotalQuestionCount();
    const QString explanation = LocalizedText(L("EXPLANATION_REFERENCE_TITLE")) + L(":");
    const auto printedQuestions = [&](const char* AName) {
        return PrintToPdf(L("Footer"), Dir.filePath(L(AName))).join(QLatin1Char('\n')).count(explanation);
    };
    EXPECT_EQ(printedQuestions("first.pdf"), questions);
    ASSERT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    const QStringList before = test::DumpAll(Window->ExamFile().Document());

    const QString unwritable = Dir.filePath(L("no such folder/exam.pdf"));
    EXPECT_TRUE(PrintToPdf(L("Footer"), unwritable).isEmpty());
    EXPECT_EQ(Boxes, QStringList{L("The file \"%1\" cannot be written.").arg(QDir::toNativeSeparators(unwritable))});
    EXPECT_FALSE(QFile::exists(unwritable));
    EXPECT_EQ(Window->ViewMode(), vmDesign);
    EXPECT_FALSE(Window->ExamFile().NeedSaving());
    EXPECT_EQ(test::DumpAll(Window->ExamFile().Document()), before);

    Boxes.clear();
    EXPECT_EQ(printedQuestions("again.pdf"), questions);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    Window->ExamFile().CloseFile();
    Window.reset();
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytes);
}

// Closing the preview hands the keys back: to the exam tree, or to the
// property grid when the exam panel is closed; a key pressed then moves in
// the tree at once, without a click first.
TEST_F(WholeExamPrintTest, ClosingThePreviewGivesTheKeysToTheExamTreeElseToThePropertyGrid) {
    const QString path = Dir.filePath(L("Exam Sample.zel"));
    ASSERT_TRUE(QFile::copy(BuiltSample("Exam Sample.zel"), path));
    OpenWindowOn(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    TExamTreeView* tree = Window->ExamTreeView();
    TTreeNode* exam = Window->ExamFile().ExamTree().FirstTop()->Child(0);
    ASSERT_TRUE(exam && exam->ChildCount() >= 2);
    Window->SelectNodes({exam->Child(0)}, exam->Child(0));
    QApplication::processEvents();
    test::ClickTreeNode(tree, exam->Child(0));
    ASSERT_EQ(tree->FocusedNode(), exam->Child(0));

    auto previewAndClose = [this] {
        A("acFilePrintPreview")->trigger();
        EXPECT_EQ(Window->ViewMode(), vmPrintPreview);
        QApplication::processEvents();
        // Paged with the keyboard, closed from the preview's bar.
        EXPECT_TRUE(QApplication::focusWidget());
        if (QWidget* focused = QApplication::focusWidget())
            QTest::keyClick(focused, Qt::Key_PageDown);
        QToolBar* bar = Frame()->PreviewToolbar();
        QTest::mouseClick(bar->widgetForAction(Frame()->acPreviewClose()), Qt::LeftButton);
        EXPECT_EQ(Window->ViewMode(), vmDesign);
        QApplication::processEvents();
    };
    previewAndClose();
    EXPECT_EQ(QApplication::focusWidget(), tree);
    if (QWidget* focused = QApplication::focusWidget())
        QTest::keyClick(focused, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(tree->FocusedNode(), exam->Child(1));

    // The exam panel closed: the property grid takes the keys.
    auto* explorer = Window->findChild<QDockWidget*>(L("ExamExplorerPanel"));
    ASSERT_TRUE(explorer);
    explorer->close();
    QApplication::processEvents();
    previewAndClose();
    EXPECT_EQ(QApplication::focusWidget(), Window->PropertyInspector());
}

}  // namespace
}  // namespace zel
