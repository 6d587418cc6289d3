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
#include "designer/PrintProgressFormUnit.h"
#include "designer/document/ZELExamFile.h"
#include "editors/PropertyGridView.h"
#include "import/ImportTempFolders.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/RichTextRoutines.h"
#include "model/ZELQuestion.h"
#include "support/model/ExamFileFixture.h"
#include "support/model/QuestionFixtures.h"
#include "support/PdfText.h"
#include "support/PictureChecks.h"
#include "support/ZelTest.h"
#include "views/print/AnswerPictures.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDockWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <csignal>
#include <cstdio>
#include <random>

#include <sys/resource.h>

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

// A photo: noise over a gradient, which JPEG keeps large and decodes slowly,
// as it does a camera's picture.
QByteArray PhotoFile(int AWidth, int AHeight, quint32 ASeed) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    std::mt19937 random(ASeed);
    for (int y = 0; y < AHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < AWidth; ++x) {
            const quint32 noise = random();
            line[x] = qRgb((x * 200 / AWidth + int(noise & 55)) & 255, (y * 200 / AHeight + int((noise >> 8) & 55)) & 255,
                           int((noise >> 16) & 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// An exam of point-and-shoot and hot-area questions whose pictures are
// photos, each a page or so of the print; APhotos gets the photos' bytes.
QByteArray PhotoExamFile(int AQuestions, QList<QByteArray>* APhotos = nullptr) {
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    exam->ExamTitle = L("Field trip");
    for (int i = 0; i < AQuestions; ++i) {
        auto* question =
            dynamic_cast<TImageQuestion*>(document.ExamCollection().AddNewQuestion(exam, i % 2 == 0 ? 3 : 9));
        test::FillQuestion(*question);
        const QByteArray photo = PhotoFile(900 + 10 * i, 640, quint32(i + 1));
        question->ImageType = 2;
        question->BackgroundImage().SetBytes(photo);
        if (APhotos)
            APhotos->append(photo);
    }
    return test::SaveToBytes(document);
}

// An exam of short fill-in-the-blank questions, many to a page.
QByteArray ShortQuestionsFile(int AQuestions) {
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    for (int i = 1; i <= AQuestions; ++i) {
        auto& question = dynamic_cast<TFillInTheBlankQuestion&>(*document.ExamCollection().AddNewQuestion(exam, 8));
        test::AppendBlocks(question, question.QuestionData(),
                           {test::RichBlock(L("Which protocol is %1?").arg(i)), test::RichBlock(QString())});
        question.CorrectAnswerCount = 1;
        test::AppendStrings(question, question.CorrectAnswerData(), {L("ospf")});
    }
    return test::SaveToBytes(document);
}

// The size of the picture that is a choice of the file below.
constexpr QSize kChoicePicture(1300, 520);

// An exam of every kind whose pictures are wider than narrow columns: the
// picture kinds' backgrounds (a hot area of 1200 pixels among them), a
// picture at the end of a question's text and exhibits; the
// drop-and-connect and tree kinds draw their own.
QByteArray WidePicturesFile() {
    TZELExamDocument document;
    test::AddEveryKindExam(document);
    TZELExam* exam = document.ExamCollection().GetExam(0);
    for (quint8 type : test::EveryQuestionType)
        test::FillQuestion(*document.ExamCollection().AddNewQuestion(exam, type));
    for (int i = 0; i < exam->ItemCount(); ++i) {
        TQuestion* question = exam->GetQuestion(i);
        if (auto* image = dynamic_cast<TImageQuestion*>(question))
            image->BackgroundImage().SetBytes(test::PictureFile(1200 + 37 * i, 420 + 23 * i, "PNG"));
        if (i % 4 == 0)
            SetPictureExhibits(*question, {QSize(900, 300)});
    }
    auto& text = dynamic_cast<TFillInTheBlankQuestion&>(*document.ExamCollection().AddNewQuestion(exam, 8));
    TRichDocument block;
    block.AddText(L("Which room of the plan is the server room?"), 0, 0);
    block.AddPicture(TRichPicture::FromData(test::PictureFile(1200, 500, "JPEG", Qt::darkRed)));
    test::AppendBlocks(text, text.QuestionData(), {block.SaveToBytes(), test::RichBlock(L("The east one."))});
    text.CorrectAnswerCount = 1;
    test::AppendStrings(text, text.CorrectAnswerData(), {L("east")});
    // A choice that is a picture: it stands in the choice's cell, right of
    // its letter.
    auto& choice = dynamic_cast<TMultipleChoiceQuestion&>(*document.ExamCollection().AddNewQuestion(exam, 0));
    TRichDocument plan;
    plan.AddPicture(TRichPicture::FromData(test::PictureFile(kChoicePicture.width(), kChoicePicture.height(), "JPEG",
                                                             Qt::darkBlue)));
    choice.ChoiceCount = 2;
    test::AppendBlocks(choice, choice.QuestionData(),
                       {test::RichBlock(L("Which plan shows the east wing?")), plan.SaveToBytes(),
                        test::RichBlock(L("Neither")), test::RichBlock(QString())});
    choice.SetCorrectAnswerString(L("A"));
    return test::SaveToBytes(document);
}

// Questions whose text runs down the pages by a line more each time, each
// followed by a question with a picture: ending its text (even groups) or
// as its one exhibit (odd ones, of a fill-in-the-blank or a choice
// question; some texts have a line all in bold, some choice questions a
// case study before the exhibit). Somewhere each picture meets a page's
// foot.
QByteArray PicturesAtPageFeetFile(int AGroups) {
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    const auto add = [&](const QByteArray& AText) -> TQuestion& {
        auto& question = dynamic_cast<TFillInTheBlankQuestion&>(*document.ExamCollection().AddNewQuestion(exam, 8));
        test::AppendBlocks(question, question.QuestionData(), {AText, test::RichBlock(QString())});
        question.CorrectAnswerCount = 1;
        test::AppendStrings(question, question.CorrectAnswerData(), {L("ospf")});
        return question;
    };
    for (int g = 0; g < AGroups; ++g) {
        TRichDocument filler;
        for (int line = 0; line <= g * 2; ++line)
            filler.AddText(L("Line %1 of the notes before the plan.").arg(line + 1), 0, 0);
        add(filler.SaveToBytes());
        TRichDocument text;
        text.AddText(L("Which room of plan %1 holds the servers?").arg(g + 1), 0, 0);
        if (g % 2 == 0) {
            text.AddPicture(TRichPicture::FromData(test::PictureFile(520, 300, "JPEG", Qt::darkRed)));
            add(text.SaveToBytes());
            continue;
        }
        // The author's own bold line is part of the text, not a heading.
        if (g % 8 >= 5)
            text.AddText(L("Refer to the exhibit."), PreviewHeadingStyle, 0);
        if (g % 4 == 1) {
            text.AddText(L("The exhibit shows the floor."), 0, 0);
            SetPictureExhibits(add(text.SaveToBytes()), {QSize(520, 300)});
        } else {
            // A choice question: its choices follow the exhibit, its case
            // study comes before it.
            auto& choice = dynamic_cast<TMultipleChoiceQuestion&>(*document.ExamCollection().AddNewQuestion(exam, 0));
            choice.ChoiceCount = 3;
            QList<QByteArray> blocks{text.SaveToBytes()};
            if (g % 8 == 7) {
                choice.HasCaseStudy = true;
                choice.CaseStudyTitle = L("Branch office");
                blocks << test::RichBlock(L("The branch has two floors and one server room."));
            }
            blocks << test::RichBlock(L("East")) << test::RichBlock(L("West")) << test::RichBlock(L("North"))
                   << test::RichBlock(QString());
            test::AppendBlocks(choice, choice.QuestionData(), blocks);
            choice.SetCorrectAnswerString(L("A"));
            SetPictureExhibits(choice, {QSize(520, 300)});
        }
    }
    return test::SaveToBytes(document);
}

bool WriteBytes(const QString& AFileName, const QByteArray& ABytes) {
    QFile file(AFileName);
    return file.open(QIODevice::WriteOnly) && file.write(ABytes) == ABytes.size();
}

QByteArray ReadBytes(const QString& AFileName) {
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a print leaves in a folder besides its files: temporaries of the
// PDF, hidden.
QStringList HiddenEntries(const QString& AFolder) {
    return QDir(AFolder).entryList(QStringList{L(".*")}, QDir::Files | QDir::Hidden | QDir::System |
                                                             QDir::NoDotAndDotDot);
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

const QByteArray kPdfOfTheDayBefore = "%PDF-1.4\n% printed the day before\n%%EOF\n";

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
    // but for the footer.
    void Print(const QString& AFooter, const QString& AFileName) {
        Printing()->RunPrintDialog = [AFooter](TPrintForm& AForm) {
            AForm.SetBottomLine(AFooter);
            return int(QDialog::Accepted);
        };
        Printing()->ChoosePrintFile = [AFileName](QWidget*, const QString&) { return AFileName; };
        A("acFilePrint")->trigger();
    }
    // The same; answers the pages' texts.
    QStringList PrintToPdf(const QString& AFooter, const QString& AFileName) {
        Print(AFooter, AFileName);
        return PdfPages(AFileName);
    }

    // An exam of six photos, written in the test's folder, and the PDF file
    // printed from it before, in AFolder: their names.
    std::pair<QString, QString> PhotosPrintedBefore(const QTemporaryDir& AFolder) {
        const QString exam = Dir.filePath(L("photos.zel"));
        EXPECT_TRUE(WriteBytes(exam, PhotoExamFile(6)));
        const QString pdf = AFolder.filePath(L("photos.pdf"));
        EXPECT_TRUE(WriteBytes(pdf, kPdfOfTheDayBefore));
        return {exam, pdf};
    }

    // A command of the File menu, chosen as the author does: a click on the
    // menu's title, a pause, a click on the command.
    void ChooseFromFileMenu(const char* AAction) {
        QMenu* file = Window->menuBar()->findChild<QMenu*>(L("mnuFile"), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(file);
        QTest::mouseClick(Window->menuBar(), Qt::LeftButton, {},
                          Window->menuBar()->actionGeometry(file->menuAction()).center());
        QTest::qWait(150);
        ASSERT_TRUE(file->isVisible());
        QAction* action = A(AAction);
        ASSERT_TRUE(action && action->isEnabled()) << AAction;
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(action).center());
    }

    // Page Setup through its dialog: the margins at the sides typed in
    // millimetres, the paper and its orientation chosen, then OK.
    void ChoosePageSetup(int ASideMargins, const QString& APaper, bool ALandscape) {
        bool seen = false;
        Printing()->RunPageSetupDialog = [&](QPageSetupDialog& ADialog) {
            QTimer::singleShot(200, &ADialog, [&] {
                seen = true;
                const auto choose = [&ADialog](const char* AName, const QString& AStarts) {
                    auto* box = ADialog.findChild<QComboBox*>(L(AName));
                    ASSERT_TRUE(box) << AName;
                    QTest::mouseClick(box, Qt::LeftButton);
                    QTest::qWait(50);
                    if (QWidget* popup = QApplication::activePopupWidget())
                        QTest::keyClick(popup, Qt::Key_Escape);
                    box->setFocus(Qt::MouseFocusReason);
                    QTest::keyClick(box, Qt::Key_Home);
                    for (int i = 0; i < box->count() && !box->currentText().startsWith(AStarts); ++i)
                        QTest::keyClick(box, Qt::Key_Down);
                    ASSERT_TRUE(box->currentText().startsWith(AStarts)) << AName;
                };
                choose("unitCombo", L("Millimeters"));
                choose("pageSizeCombo", APaper);
                auto* orientation =
                    ADialog.findChild<QRadioButton*>(ALandscape ? L("landscape") : L("portrait"));
                ASSERT_TRUE(orientation);
                // On its round mark: the button is wider than its caption.
                QTest::mouseClick(orientation, Qt::LeftButton, {}, QPoint(7, orientation->height() / 2));
                ASSERT_TRUE(orientation->isChecked());
                for (const char* side : {"leftMargin", "rightMargin"}) {
                    auto* margin = ADialog.findChild<QDoubleSpinBox*>(L(side));
                    ASSERT_TRUE(margin) << side;
                    QTest::mouseClick(margin, Qt::LeftButton);
                    QTest::keyClick(margin, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(margin, QString::number(ASideMargins));
                    QTest::keyClick(margin, Qt::Key_Tab);
                }
                QTest::qWait(50);
                auto* buttons = ADialog.findChild<QDialogButtonBox*>();
                ASSERT_TRUE(buttons);
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            return ADialog.exec();
        };
        ChooseFromFileMenu("acFilePageSetup");
        EXPECT_TRUE(seen);
    }

    // The Print command from the menu into a PDF file: the print dialog's OK
    // clicked as it shows.
    void PrintFromMenu(const QString& AFileName) {
        Printing()->RunPrintDialog = [](TPrintForm& AForm) {
            QTimer::singleShot(150, &AForm, [&AForm] {
                if (auto* ok = AForm.findChild<QPushButton*>(L("OKButton")))
                    QTest::mouseClick(ok, Qt::LeftButton);
            });
            return AForm.exec();
        };
        Printing()->ChoosePrintFile = [AFileName](QWidget*, const QString&) { return AFileName; };
        ChooseFromFileMenu("acFilePrint");
    }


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
    ASSERT_TRUE(WriteBytes(path, ShortQuestionsFile(kQuestions)));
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

// Page Setup's margins, paper and orientation reach the print and the
// preview: every picture of every kind is drawn whole, once, inside the
// column the margins leave, on pages of the paper chosen.
TEST_F(WholeExamPrintTest, EveryPictureFitsTheColumnOfThePageSetUpInPrintAndPreview) {
    if (!HasPdfText() || QStandardPaths::findExecutable(L("pdfimages")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString path = Dir.filePath(L("wide pictures.zel"));
    ASSERT_TRUE(WriteBytes(path, WidePicturesFile()));
    OpenWindowOn(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    int pictures = 0;
    {
        TRichDocument data;
        GetPrintData(Window->ExamFile().Document(), data, Printing()->PrintOptions, false, {});
        for (const TRichItem& item : data.Items) {
            pictures += item.Kind == rikPicture;
            // A choice's picture stands in its table.
            if (const TRichTable* table = item.Kind == rikTable ? item.Table() : nullptr)
                for (int r = 0; r < table->RowCount(); ++r)
                    for (int c = 0; c < table->ColCount(); ++c)
                        for (const TRichItem& inner : table->Cell(r, c).Document.Items)
                            pictures += inner.Kind == rikPicture;
        }
    }
    ASSERT_GE(pictures, 13);

    struct TCase {
        int Sides;
        const char* Paper;
        bool Landscape;
        QSizeF Page;  // millimetres, as drawn
    };
    const TCase cases[] = {
        {20, "A4", false, {210, 297}},
        {35, "A4", false, {210, 297}},
        {80, "A4", false, {210, 297}},
        {20, "A5", true, {210, 148}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(L("%1 mm, %2%3").arg(c.Sides).arg(L(c.Paper), c.Landscape ? L(" landscape") : QString()).toStdString());
        ChoosePageSetup(c.Sides, L(c.Paper), c.Landscape);
        ASSERT_EQ(Printing()->Margins.Left, c.Sides);
        ASSERT_EQ(Printing()->Margins.Right, c.Sides);
        const QString pdf = Dir.filePath(L("pictures %1 %2.pdf").arg(c.Sides).arg(L(c.Paper)));
        PrintFromMenu(pdf);
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
        const QList<QSizeF> pages = test::PdfPageSizes(pdf);
        ASSERT_FALSE(pages.isEmpty());
        for (const QSizeF& page : pages) {
            EXPECT_NEAR(page.width(), c.Page.width(), 1);
            EXPECT_NEAR(page.height(), c.Page.height(), 1);
        }
        const QList<test::TPdfImage> images = test::PdfImages(pdf);
        // Each once: none cut by a page's foot into two.
        EXPECT_EQ(images.size(), pictures);
        const double column = c.Page.width() - 2 * c.Sides;
        const double body = c.Page.height() - 40;
        // The letter's column of a choice is 21 pixels at 96 per inch.
        const double choiceCell = column - 21 * 25.4 / 96;
        int choicePictures = 0;
        for (const test::TPdfImage& image : images) {
            EXPECT_LE(image.WidthMm(), column + 0.5) << "page " << image.Page << ", " << image.Width << " pixels";
            EXPECT_LE(image.HeightMm(), body + 0.5) << "page " << image.Page << ", " << image.Height << " pixels";
            if (QSize(image.Width, image.Height) != kChoicePicture)
                continue;
            ++choicePictures;
            EXPECT_LE(image.WidthMm(), choiceCell + 0.2) << "page " << image.Page;
            // Fitted to the cell, not shrunk far past it.
            EXPECT_GE(image.WidthMm(), choiceCell - 3) << "page " << image.Page;
        }
        EXPECT_EQ(choicePictures, 1);

        // The preview lays out those pages on that paper.
        ChooseFromFileMenu("acFilePrintPreview");
        ASSERT_EQ(Window->ViewMode(), vmPrintPreview);
        QTest::qWait(50);
        EXPECT_EQ(Frame()->PageCount(), pages.size());
        const QRect shown = Frame()->Preview()->PageRect(1);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_NEAR(double(shown.width()) / shown.height(), c.Page.width() / c.Page.height(), 0.01);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_EQ(Window->ViewMode(), vmDesign);
    }
}

// A picture at the end of a question's text, or its one exhibit, goes
// over to the next page with the question's number and text where the
// page's foot would part them.
TEST_F(WholeExamPrintTest, AQuestionsNumberAndTextGoOverWithTheirPicture) {
    if (!HasPdfText() || QStandardPaths::findExecutable(L("pdfimages")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    constexpr int kGroups = 64;
    const QString path = Dir.filePath(L("feet.zel"));
    ASSERT_TRUE(WriteBytes(path, PicturesAtPageFeetFile(kGroups)));
    OpenWindowOn(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    const QString pdf = Dir.filePath(L("feet.pdf"));
    PrintFromMenu(pdf);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    const QStringList pages = PdfPages(pdf);
    const QList<test::TPdfImage> images = test::PdfImages(pdf);
    ASSERT_EQ(images.size(), kGroups);
    const auto pageOf = [&pages](int ANumber) {
        const QRegularExpression heading(L("^%1 %2\\s*$").arg(LocalizedText(L("QUESTION_UPPER"))).arg(ANumber),
                                         QRegularExpression::MultilineOption);
        for (int p = 0; p < pages.size(); ++p)
            if (heading.match(pages[p]).hasMatch())
                return p + 1;
        return 0;
    };
    int headsOfPages = 0;
    for (int g = 0; g < kGroups; ++g) {
        const int number = 2 * g + 2;
        const int page = pageOf(number);
        EXPECT_EQ(page, images[g].Page) << "question " << number
                                        << (g % 2 == 0     ? " (in its text)"
                                            : g % 8 == 7   ? " (exhibit after a case study)"
                                            : g % 8 >= 5   ? " (exhibit after a bold line)"
                                                           : " (exhibit)");
        // The question went over: its number heads the page.
        if (page > 1 && pageOf(number - 1) == page - 1)
            ++headsOfPages;
    }
    EXPECT_GE(headsOfPages, 2);

    // The preview lays out the same pages.
    ChooseFromFileMenu("acFilePrintPreview");
    ASSERT_EQ(Window->ViewMode(), vmPrintPreview);
    QTest::qWait(50);
    EXPECT_EQ(Frame()->PageCount(), pages.size());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(Window->ViewMode(), vmDesign);
}

// A picture of its own paragraph as high as a page cannot stand on one
// page with the text above it: that text stays under the question's number
// instead of going over alone to a page of one line, the picture filling
// the next page. Once the number was left at a page's foot, the text alone
// on the next page and the picture on the page after.
TEST_F(WholeExamPrintTest, APageHighPictureLeavesItsQuestionsTextUnderItsNumber) {
    if (!HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    constexpr int kGroups = 12;
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    const auto add = [&](const QByteArray& AText) {
        auto& question = dynamic_cast<TFillInTheBlankQuestion&>(*document.ExamCollection().AddNewQuestion(exam, 8));
        test::AppendBlocks(question, question.QuestionData(), {AText, test::RichBlock(QString())});
        question.CorrectAnswerCount = 1;
        test::AppendStrings(question, question.CorrectAnswerData(), {L("ospf")});
    };
    for (int g = 0; g < kGroups; ++g) {
        TRichDocument filler;
        for (int line = 0; line <= g * 4; ++line)
            filler.AddText(L("Line %1 of the notes before the plan.").arg(line + 1), 0, 0);
        add(filler.SaveToBytes());
        TRichDocument text;
        text.AddText(L("Which room of plan %1 holds the servers?").arg(g + 1), 0, 0);
        text.AddPicture(TRichPicture::FromData(test::PictureFile(300, 2400, "JPEG", Qt::darkGreen)), 0);
        add(text.SaveToBytes());
    }
    const QString path = Dir.filePath(L("tall.zel"));
    ASSERT_TRUE(WriteBytes(path, test::SaveToBytes(document)));
    OpenWindowOn(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    const QString pdf = Dir.filePath(L("tall.pdf"));
    PrintFromMenu(pdf);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    const QStringList pages = PdfPages(pdf);
    const auto pageOf = [&pages](const QRegularExpression& ALine) {
        for (int p = 0; p < pages.size(); ++p)
            if (ALine.match(pages[p]).hasMatch())
                return p + 1;
        return 0;
    };
    for (int g = 0; g < kGroups; ++g) {
        SCOPED_TRACE(testing::Message() << "plan " << g + 1);
        const int number = pageOf(QRegularExpression(
            L("^%1 %2\\s*$").arg(LocalizedText(L("QUESTION_UPPER"))).arg(2 * g + 2), QRegularExpression::MultilineOption));
        const int text = pageOf(QRegularExpression(L("Which room of plan %1 holds").arg(g + 1)));
        ASSERT_GT(number, 0);
        EXPECT_EQ(text, number) << "the text went over without its number";
    }
}

// A picture at the end of a question's line of text that goes on to a line
// of its own leaves the text right under "QUESTION 1": the text's line is
// as tall as its words, not as the picture (on A5 that band of the
// picture's height sent the picture on to the next page).
TEST_F(WholeExamPrintTest, APictureAfterTheQuestionsTextLeavesTheTextUnderItsNumber) {
    if (!HasPdfText() || QStandardPaths::findExecutable(L("pdfimages")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    auto& question = dynamic_cast<TFillInTheBlankQuestion&>(*document.ExamCollection().AddNewQuestion(exam, 8));
    TRichDocument text;
    text.AddText(L("Which room of the plan is the server room?"), 0, 0);
    text.AddPicture(TRichPicture::FromData(test::PictureFile(500, 400, "JPEG", Qt::darkRed)));
    test::AppendBlocks(question, question.QuestionData(), {text.SaveToBytes(), test::RichBlock(QString())});
    question.CorrectAnswerCount = 1;
    test::AppendStrings(question, question.CorrectAnswerData(), {L("east")});
    const QString path = Dir.filePath(L("plan.zel"));
    ASSERT_TRUE(WriteBytes(path, test::SaveToBytes(document)));
    OpenWindowOn(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    for (const char* paper : {"", "A5"}) {
        SCOPED_TRACE(*paper ? paper : "the first page setup");
        if (*paper)
            ChoosePageSetup(20, L(paper), false);
        const QString pdf = Dir.filePath(L("plan%1.pdf").arg(L(paper)));
        PrintFromMenu(pdf);
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
        const QList<test::TPdfWord> words = test::PdfWords(pdf);
        const test::TPdfWord* heading = nullptr;
        const test::TPdfWord* first = nullptr;
        for (qsizetype i = 0; i + 1 < words.size(); ++i) {
            if (!heading && words[i].Text == LocalizedText(L("QUESTION_UPPER")) && words[i + 1].Text == L("1"))
                heading = &words[i];
            if (!first && words[i].Text == L("Which") && words[i + 1].Text == L("room"))
                first = &words[i];
        }
        ASSERT_NE(heading, nullptr);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->Page, heading->Page);
        // A line or two apart (points), not the picture's height.
        EXPECT_LT(first->Box.top() - heading->Box.bottom(), 40);
        const QList<test::TPdfImage> images = test::PdfImages(pdf);
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(images[0].Page, heading->Page);
    }
}

// A case study too long to go over with its question's number and exhibit
// stays where it starts, under its title: it is not moved on alone.
TEST_F(WholeExamPrintTest, ALongCaseStudyStaysUnderItsTitle) {
    if (!HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    QStringList words;
    for (int i = 0; i < 1400; ++i)
        words << L("room%1").arg(i);
    QList<int> fillerLines;
    for (int lines = 4; lines <= 28; lines += 8) {
        auto& filler = dynamic_cast<TFillInTheBlankQuestion&>(*document.ExamCollection().AddNewQuestion(exam, 8));
        TRichDocument notes;
        for (int line = 0; line < lines; ++line)
            notes.AddText(L("Line %1 of the notes before the case.").arg(line + 1), 0, 0);
        test::AppendBlocks(filler, filler.QuestionData(), {notes.SaveToBytes(), test::RichBlock(QString())});
        auto& choice = dynamic_cast<TMultipleChoiceQuestion&>(*document.ExamCollection().AddNewQuestion(exam, 0));
        choice.ChoiceCount = 2;
        choice.HasCaseStudy = true;
        choice.CaseStudyTitle = L("Branch %1").arg(lines);
        test::AppendBlocks(choice, choice.QuestionData(),
                           {test::RichBlock(L("Which room holds the servers?")),
                            test::RichBlock(L("Case%1begins ").arg(lines) + words.join(QLatin1Char(' '))),
                            test::RichBlock(L("East")), test::RichBlock(L("West")), test::RichBlock(QString())});
        choice.SetCorrectAnswerString(L("A"));
        SetPictureExhibits(choice, {QSize(520, 300)});
        fillerLines << lines;
    }
    const QString path = Dir.filePath(L("case.zel"));
    ASSERT_TRUE(WriteBytes(path, test::SaveToBytes(document)));
    OpenWindowOn(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    const QString pdf = Dir.filePath(L("case.pdf"));
    PrintFromMenu(pdf);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    const QStringList pages = PdfPages(pdf);
    const auto pageOf = [&pages](const QString& AText) {
        for (int p = 0; p < pages.size(); ++p)
            if (pages[p].contains(AText))
                return p + 1;
        return 0;
    };
    for (int lines : fillerLines) {
        SCOPED_TRACE(lines);
        const int title = pageOf(L("Branch %1 %2").arg(lines).arg(LocalizedText(L("CASE_STUDY_FOR_PRINT"))));
        ASSERT_GT(title, 0);
        EXPECT_EQ(pageOf(L("Case%1begins").arg(lines)), title);
    }
}

// The preview by keys alone: the File menu opens it, End and Home go to the
// last and the first page, Ctrl+Page Down and Up step a page, Tab reaches
// the zoom box and goes back to the pages, Escape closes the preview.
TEST_F(WholeExamPrintTest, ThePreviewAnswersTheKeysAlone) {
    const QString path = Dir.filePath(L("Exam Sample.zel"));
    ASSERT_TRUE(QFile::copy(BuiltSample("Exam Sample.zel"), path));
    OpenWindowOn(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    QMenu* file = Window->menuBar()->findChild<QMenu*>(L("mnuFile"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(file);
    QTest::keyClick(Window.get(), Qt::Key_F, Qt::AltModifier);
    QTest::qWait(100);
    ASSERT_TRUE(file->isVisible());
    for (int i = 0; i < 20 && file->activeAction() != A("acFilePrintPreview"); ++i)
        QTest::keyClick(file, Qt::Key_Down);
    ASSERT_EQ(file->activeAction(), A("acFilePrintPreview"));
    QTest::keyClick(file, Qt::Key_Return);
    QTest::qWait(100);
    ASSERT_EQ(Window->ViewMode(), vmPrintPreview);
    QWidget* pages = Frame()->Preview();
    ASSERT_EQ(QApplication::focusWidget(), pages);
    const int count = Frame()->PageCount();
    ASSERT_GE(count, 3);

    const auto press = [](int AKey, Qt::KeyboardModifiers AModifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(AKey), AModifiers);
        QTest::qWait(30);
    };
    press(Qt::Key_End);
    EXPECT_EQ(Frame()->CurrentPage(), count);
    EXPECT_EQ(Frame()->PagePanel()->text(), L("  Page %1 of %1").arg(count));
    press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Frame()->CurrentPage(), count - 1);
    press(Qt::Key_Home);
    EXPECT_EQ(Frame()->CurrentPage(), 1);
    EXPECT_FALSE(Frame()->acPreviewFirstPage()->isEnabled());
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Frame()->CurrentPage(), 2);

    press(Qt::Key_Tab);
    QComboBox* zoom = Frame()->ZoomBox();
    ASSERT_TRUE(zoom->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == zoom);
    // Home in the box moves its caret, not the pages.
    press(Qt::Key_Home);
    EXPECT_EQ(Frame()->CurrentPage(), 2);
    press(Qt::Key_End);
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), L("50"));
    press(Qt::Key_Return);
    EXPECT_EQ(Frame()->ZoomPercent(), 50);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), pages);
    press(Qt::Key_End);
    EXPECT_EQ(Frame()->CurrentPage(), count);

    press(Qt::Key_Escape);
    EXPECT_EQ(Window->ViewMode(), vmDesign);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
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

// ---- prints of many photos ----

// The progress window while a print runs, seen at each pass of the event
// loop that the print lets through.
class TProgressWatch {
public:
    struct TSeen {
        int Value;
        QString Text;
    };
    explicit TProgressWatch(QWidget& AWindow) {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this, &AWindow] {
            auto* form = AWindow.findChild<TPrintProgressForm*>();
            if (!form || !form->isVisible())
                return;
            Seen.append({form->ProgressBar()->value(), form->CommentLabel()->text()});
            if (OnSeen)
                OnSeen(*form);
        });
        FTimer.start();
    }
    QList<TSeen> Seen;
    std::function<void(TPrintProgressForm&)> OnSeen;

private:
    QTimer FTimer;
};

const QRegularExpression& PageText() {
    static const QRegularExpression text(L("^Page (\\d+)$"));
    return text;
}

// A print of photos replaces the PDF file of its name, its bar moving with
// the pages to the end of the last, each page named as it is printed. Cancel, clicked on the progress window while the
// pages of the next print are printed, stops it: that PDF file stays as it
// was, no temporary is left beside it, nothing is said, and the exam is as
// it was.
TEST_F(WholeExamPrintTest, AProgressMovesWithThePagesAndCancelLeavesTheOldPdfAsItWas) {
    const QString exam = Dir.filePath(L("photos.zel"));
    ASSERT_TRUE(WriteBytes(exam, PhotoExamFile(6)));
    OpenWindowOn(exam);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    const QString pdf = Dir.filePath(L("photos.pdf"));
    ASSERT_TRUE(WriteBytes(pdf, kPdfOfTheDayBefore));

    {
        TProgressWatch watch(*Window);
        Print(L("Footer"), pdf);
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
        const int pages = Printing()->LastPageCount();
        ASSERT_GE(pages, 6);
        // The bar never goes back, stands past the print data's share once
        // pages come out, and is full at the last page.
        int lastPage = 0;
        int lastValue = 0;
        int valueAtLastPage = 0;
        for (const TProgressWatch::TSeen& seen : watch.Seen) {
            EXPECT_GE(seen.Value, lastValue);
            lastValue = seen.Value;
            const auto page = PageText().match(seen.Text);
            if (!page.hasMatch())
                continue;
            EXPECT_GE(page.captured(1).toInt(), lastPage);
            EXPECT_GT(seen.Value, PrintDataProgressShare);
            EXPECT_LE(seen.Value, 100);
            lastPage = page.captured(1).toInt();
            valueAtLastPage = seen.Value;
        }
        EXPECT_EQ(lastPage, pages);
        EXPECT_EQ(valueAtLastPage, 100);
        if (HasPdfText()) {
            EXPECT_EQ(PdfPages(pdf).size(), pages);
        }
    }
    const QByteArray printed = ReadBytes(pdf);
    EXPECT_TRUE(printed.startsWith("%PDF"));
    EXPECT_TRUE(printed.trimmed().endsWith("%%EOF"));
    EXPECT_GT(printed.size(), 100000);
    EXPECT_TRUE(HiddenEntries(Dir.path()).isEmpty());
    EXPECT_EQ(Window->ProgressBar()->value(), 0);

    const QStringList before = test::DumpAll(Window->ExamFile().Document());
    {
        TProgressWatch watch(*Window);
        bool clicked = false;
        watch.OnSeen = [&clicked](TPrintProgressForm& AForm) {
            const auto page = PageText().match(AForm.CommentLabel()->text());
            if (!clicked && page.hasMatch() && page.captured(1).toInt() >= 2) {
                clicked = true;
                QTest::mouseClick(AForm.CancelButton(), Qt::LeftButton);
            }
        };
        Print(L("Footer"), pdf);
        ASSERT_TRUE(clicked) << "the print never showed its second page";
    }
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    EXPECT_EQ(ReadBytes(pdf), printed);
    EXPECT_TRUE(HiddenEntries(Dir.path()).isEmpty()) << HiddenEntries(Dir.path()).join(L(", ")).toStdString();
    EXPECT_TRUE(Printing()->LastOutputFile().isEmpty());
    EXPECT_FALSE(Window->findChild<TPrintProgressForm*>());
    EXPECT_EQ(Window->ProgressBar()->value(), 0);
    EXPECT_FALSE(Window->ExamFile().NeedSaving());
    EXPECT_EQ(test::DumpAll(Window->ExamFile().Document()), before);
}

// The print data hold each photo as its own JPEG bytes, the answer drawn
// over them only when a page is drawn: nothing is encoded again as PNG.
TEST_F(WholeExamPrintTest, APrintOfPhotosKeepsEachPhotoAsItsOwnJpegBytes) {
    const QString exam = Dir.filePath(L("photos.zel"));
    QList<QByteArray> photos;
    ASSERT_TRUE(WriteBytes(exam, PhotoExamFile(4, &photos)));
    OpenWindowOn(exam);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    QList<TRichPicture> pictures;
    const auto data = Printing()->GetPrintData;
    Printing()->GetPrintData = [&](TRichDocument& AView, TZELPrintOptions AOptions, bool AForPrint,
                                   const QList<bool>& AExams) {
        data(AView, AOptions, AForPrint, AExams);
        for (const TRichItem& item : AView.Items)
            if (item.Kind == rikPicture)
                pictures.append(item.Picture);
    };
    Print(L("Footer"), Dir.filePath(L("photos.pdf")));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    // The question's picture and the correct answer's, of each question.
    ASSERT_GE(pictures.size(), 2 * photos.size());
    int marked = 0;
    for (const TRichPicture& picture : pictures) {
        EXPECT_EQ(picture.Format, rpfJPEG);
        EXPECT_TRUE(photos.contains(picture.Data));
        EXPECT_FALSE(picture.Drawn);
        marked += picture.Overlay ? 1 : 0;
    }
    EXPECT_GT(marked, 0);
    EXPECT_GT(Printing()->LastPageCount(), 0);
}

// A PDF file in a folder that takes no file: the print says so once, and
// leaves nothing behind, neither there nor in the exam.
TEST_F(WholeExamPrintTest, APrintIntoAFolderThatTakesNoFileSaysWhyOnce) {
    const QString exam = Dir.filePath(L("photos.zel"));
    ASSERT_TRUE(WriteBytes(exam, PhotoExamFile(2)));
    ASSERT_TRUE(WriteBytes(Dir.filePath(L("notes.txt")), "notes"));
    ASSERT_TRUE(QDir(Dir.path()).mkdir(L("taken.pdf")));
    OpenWindowOn(exam);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    const QStringList entries = QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const char* name : {"notes.txt/exam.pdf", "taken.pdf", "no such folder/exam.pdf"}) {
        SCOPED_TRACE(name);
        Boxes.clear();
        const QString target = Dir.filePath(L(name));
        Print(L("Footer"), target);
        EXPECT_EQ(Boxes, QStringList{L("The file \"%1\" cannot be written.").arg(QDir::toNativeSeparators(target))});
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
        EXPECT_TRUE(QDir(Dir.filePath(L("taken.pdf"))).isEmpty());
        EXPECT_FALSE(Window->ExamFile().NeedSaving());
        EXPECT_EQ(Window->ProgressBar()->value(), 0);
    }
}

// The child of the next test: the designer as its program starts it (the
// end of SIGTERM served off the window's thread) prints an exam of photos
// into a PDF file; once the file's temporary holds the first pages, the
// window's thread stays busy until SIGTERM ends the child.
TEST_F(WholeExamPrintTest, PrintTerminatedChild) {
    const QString exam = qEnvironmentVariable("ZEL_PRINT_TERM_EXAM");
    const QString pdf = qEnvironmentVariable("ZEL_PRINT_TERM_PDF");
    if (exam.isEmpty() || pdf.isEmpty())
        GTEST_SKIP() << "run by ASigtermWhileAPdfIsWrittenLeavesTheOldPdfAndNoTemporary";
    RemoveImportFoldersOnTerminate();
    OpenWindowOn(exam);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    const QString folder = QFileInfo(pdf).absolutePath();
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const QString& entry : HiddenEntries(folder)) {
            const QString temporary = QDir(folder).filePath(entry);
            if (QFileInfo(temporary).size() < 4096)
                continue;
            test::AnnounceReadyAndWait(temporary);
        }
    });
    watch.start();
    Print(L("Footer"), pdf);
    ADD_FAILURE() << "not terminated";
}

// Told to end while the PDF file is written: the designer ends at once, a
// file printed before under that name is as it was and no temporary is
// left beside it.
TEST_F(WholeExamPrintTest, ASigtermWhileAPdfIsWrittenLeavesTheOldPdfAndNoTemporary) {
    QTemporaryDir folder(test::RunTempDir() + L("/designer-print-end-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const auto [exam, pdf] = PhotosPrintedBefore(folder);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(L("ZEL_PRINT_TERM_EXAM"), exam);
    environment.insert(L("ZEL_PRINT_TERM_PDF"), pdf);
    const QString temporary =
        test::StartChildUntilReady(child, L("WholeExamPrintTest.PrintTerminatedChild"), environment, 60000);
    ASSERT_FALSE(temporary.isEmpty());
    EXPECT_EQ(HiddenEntries(folder.path()), QStringList{QFileInfo(temporary).fileName()});
    child.terminate();
    ASSERT_TRUE(child.waitForFinished(15000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{L("photos.pdf")});
    EXPECT_EQ(ReadBytes(pdf), kPdfOfTheDayBefore);
}

// The child of the next test: the designer prints an exam of photos into a
// PDF file while this process may write no file past ZEL_PRINT_FULL_LIMIT
// bytes, so the PDF's writes fail part-way as on a full disk (the signal of
// that limit ignored, as the designer ignores it). It says each box shown
// ("BOX <text>") and checks that the exam and the window are as they were.
TEST_F(WholeExamPrintTest, PrintOnFullDiskChild) {
    const QString exam = qEnvironmentVariable("ZEL_PRINT_FULL_EXAM");
    const QString pdf = qEnvironmentVariable("ZEL_PRINT_FULL_PDF");
    const qint64 limit = qEnvironmentVariable("ZEL_PRINT_FULL_LIMIT").toLongLong();
    if (exam.isEmpty() || pdf.isEmpty() || limit <= 0)
        GTEST_SKIP() << "run by APrintThatFillsTheDiskSaysWhyOnceAndLeavesTheOldPdfAsItWas";
    OpenWindowOn(exam);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    // A print with room goes through whole; what it took from the pages
    // into the exam (the header's fields) is there before the next.
    Print(L("Footer"), Dir.filePath(L("with room.pdf")));
    ASSERT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    ASSERT_GT(QFileInfo(Dir.filePath(L("with room.pdf"))).size(), limit);
    const QStringList before = test::DumpAll(Window->ExamFile().Document());
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit room {rlim_t(limit), rlim_t(limit)};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &room), 0);
    Print(L("Footer"), pdf);
    for (const QString& box : Boxes)
        std::printf("BOX %s\n", qPrintable(box));
    std::fflush(stdout);
    EXPECT_TRUE(Printing()->LastOutputFile().isEmpty());
    EXPECT_FALSE(Window->findChild<TPrintProgressForm*>());
    EXPECT_EQ(Window->ProgressBar()->value(), 0);
    EXPECT_EQ(Window->ViewMode(), vmDesign);
    EXPECT_FALSE(Window->ExamFile().NeedSaving());
    EXPECT_EQ(test::DumpAll(Window->ExamFile().Document()), before);
}

// A print whose PDF file finds no room part-way (its writes fail as on a
// full disk): one box says why, in the designer's words; no temporary and
// no part of a PDF is left, and the PDF printed before under that name is
// as it was, byte for byte.
TEST_F(WholeExamPrintTest, APrintThatFillsTheDiskSaysWhyOnceAndLeavesTheOldPdfAsItWas) {
    QTemporaryDir folder(test::RunTempDir() + L("/designer-print-full-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const auto [exam, pdf] = PhotosPrintedBefore(folder);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(L("ZEL_PRINT_FULL_EXAM"), exam);
    environment.insert(L("ZEL_PRINT_FULL_PDF"), pdf);
    // A part of the PDF: the child checks that its whole print is larger.
    environment.insert(L("ZEL_PRINT_FULL_LIMIT"), L("400000"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {L("--gtest_filter=WholeExamPrintTest.PrintOnFullDiskChild")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains(L("[  PASSED  ] 1 test"))) << output.toStdString();
    QStringList boxes;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.startsWith(L("BOX ")))
            boxes << line.mid(4);
    EXPECT_EQ(boxes, QStringList{L("There is no room for \"%1\": a file of that size cannot be written there. A "
                                   "file of that name on disk is unchanged.")
                                     .arg(QDir::toNativeSeparators(pdf))});
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{L("photos.pdf")});
    EXPECT_EQ(ReadBytes(pdf), kPdfOfTheDayBefore);
}

// ---- the preview's progress and pages ----

const QRegularExpression& LaidOutText() {
    static const QRegularExpression text(L("^Pages laid out: (\\d+)$"));
    return text;
}

// Print Preview of a long exam shows the print's progress window while it
// makes the print data and lays the pages out, its bar moving on and the
// pages laid out counting up to the preview's. Cancel (clicked, Escape, or
// the window closed), in either part of the work, goes back to the design
// view with nothing changed and nothing said; the next preview goes
// through whole.
TEST_F(WholeExamPrintTest, APreviewShowsItsProgressAndCancelGoesBackToTheDesignViewAsItWas) {
    const QString path = Dir.filePath(L("long.zel"));
    ASSERT_TRUE(WriteBytes(path, ShortQuestionsFile(400)));
    OpenWindowOn(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    auto* explorer = Window->findChild<QDockWidget*>(L("ExamExplorerPanel"));
    ASSERT_TRUE(explorer && explorer->isVisible());

    const auto previewWhole = [this] {
        TProgressWatch watch(*Window);
        QString title;
        watch.OnSeen = [&title](TPrintProgressForm& AForm) { title = AForm.windowTitle(); };
        A("acFilePrintPreview")->trigger();
        EXPECT_EQ(Window->ViewMode(), vmPrintPreview);
        EXPECT_EQ(title, L("Print Preview"));
        const int pages = Frame()->PageCount();
        EXPECT_GE(pages, 10);
        int lastValue = 0;
        int lastPages = 0;
        int counts = 0;
        for (const TProgressWatch::TSeen& seen : watch.Seen) {
            EXPECT_GE(seen.Value, lastValue);
            lastValue = seen.Value;
            const auto laid = LaidOutText().match(seen.Text);
            if (!laid.hasMatch())
                continue;
            EXPECT_GE(seen.Value, PrintDataProgressShare);
            EXPECT_GE(laid.captured(1).toInt(), lastPages);
            counts += laid.captured(1).toInt() > lastPages;
            lastPages = laid.captured(1).toInt();
        }
        EXPECT_GE(counts, 2);
        EXPECT_EQ(lastPages, pages);
        EXPECT_EQ(lastValue, 100);
        EXPECT_FALSE(Window->findChild<TPrintProgressForm*>());
        EXPECT_EQ(Window->ProgressBar()->value(), 0);
        EXPECT_EQ(Frame()->PagePanel()->text(), L("  Page 1 of %1").arg(pages));
        Frame()->acPreviewClose()->trigger();
        EXPECT_EQ(Window->ViewMode(), vmDesign);
    };
    previewWhole();
    // The exam as the preview leaves it: the first one took in what the
    // page on show holds.
    const QStringList before = test::DumpAll(Window->ExamFile().Document());

    struct TWay {
        const char* Name;
        bool LayingOut;  // stopped while the pages are laid out, else while the data is made
        std::function<void(TPrintProgressForm&)> Stop;
    };
    const TWay ways[] = {
        {"Cancel clicked", true,
         [](TPrintProgressForm& AForm) { QTest::mouseClick(AForm.CancelButton(), Qt::LeftButton); }},
        {"Escape", false, [](TPrintProgressForm& AForm) { QTest::keyClick(&AForm, Qt::Key_Escape); }},
        {"window closed", true, [](TPrintProgressForm& AForm) { AForm.close(); }},
        {"Escape", true, [](TPrintProgressForm& AForm) { QTest::keyClick(&AForm, Qt::Key_Escape); }},
    };
    // The progress of each question rendered, whether events go through.
    const auto showProgress = Printing()->OnPrintProgress;
    int highest = 0;
    Printing()->OnPrintProgress = [&](int APercent) {
        highest = std::max(highest, APercent);
        showProgress(APercent);
    };
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.Name);
        SCOPED_TRACE(way.LayingOut);
        TProgressWatch watch(*Window);
        bool stopped = false;
        int highestAtStop = 0;
        watch.OnSeen = [&](TPrintProgressForm& AForm) {
            if (stopped || LaidOutText().match(AForm.CommentLabel()->text()).hasMatch() != way.LayingOut)
                return;
            stopped = true;
            highestAtStop = highest;
            way.Stop(AForm);
        };
        highest = 0;
        A("acFilePrintPreview")->trigger();
        ASSERT_TRUE(stopped);
        // Stopped at once: no question rendered nor part laid out after
        // the next.
        EXPECT_LE(highest, highestAtStop + 6);
        EXPECT_EQ(Window->ViewMode(), vmDesign);
        EXPECT_FALSE(Frame()->InPreview());
        EXPECT_EQ(Frame()->PageCount(), 0);
        EXPECT_FALSE(Window->findChild<TPrintProgressForm*>());
        EXPECT_TRUE(explorer->isVisible());
        EXPECT_TRUE(Window->statusBar()->isVisible());
        EXPECT_EQ(Window->ProgressBar()->value(), 0);
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
        EXPECT_FALSE(Window->ExamFile().NeedSaving());
        EXPECT_EQ(test::DumpAll(Window->ExamFile().Document()), before);
    }
    previewWhole();
}

// The preview draws each page it goes to: paper in its margins, the text
// inside them, the view's ground beside it, at 100 % and at a zoom typed in
// the box. The keys page through it, and Print on its bar prints as many
// pages as it shows, the preview staying on its page.
TEST_F(WholeExamPrintTest, ThePreviewDrawsThePagesTheKeysGoToAndPrintsAsManyAsItShows) {
    const QString path = Dir.filePath(L("Exam Sample.zel"));
    ASSERT_TRUE(QFile::copy(BuiltSample("Exam Sample.zel"), path));
    OpenWindowOn(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(L("; ")).toStdString();
    Printing()->PrintBottomLineText = L("Preview check");
    A("acFilePrintPreview")->trigger();
    ASSERT_EQ(Window->ViewMode(), vmPrintPreview);
    QApplication::processEvents();
    TDesignerPrintPreview* view = Frame()->Preview();
    ASSERT_EQ(QApplication::focusWidget(), view);
    const int pages = Frame()->PageCount();
    ASSERT_GE(pages, 3);

    // The page as shown: white margins of 20 mm, ink inside them.
    const auto checkPage = [view](int APage) {
        const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect page = view->PageRect(APage) & shown.rect();
        ASSERT_GT(page.height(), 100);
        const int margin = qRound(20 / 25.4 * view->logicalDpiX() * view->ZoomFactor());
        const QRect leftMargin(page.left() + 2, page.top() + 2, margin - 4, page.height() - 4);
        EXPECT_TRUE(test::InkBox(shown, leftMargin, Qt::white).isEmpty());
        const QRect body(page.left() + margin, page.top(), page.width() - 2 * margin, page.height());
        EXPECT_FALSE(test::InkBox(shown, body, Qt::white).isEmpty());
        if (page.left() > 5) {
            EXPECT_NE(shown.pixel(page.left() - 5, page.center().y()), qRgb(255, 255, 255));
        }
    };
    checkPage(1);
    const int width = view->PageRect(1).width();
    int presses = 0;
    while (Frame()->CurrentPage() < 2 && presses++ < 20)
        QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(Frame()->CurrentPage(), 2);
    EXPECT_EQ(Frame()->PagePanel()->text(), L("  Page 2 of %1").arg(pages));
    EXPECT_TRUE(Frame()->acPreviewPreviousPage()->isEnabled());

    QLineEdit* zoom = Frame()->ZoomBox()->lineEdit();
    zoom->selectAll();
    QTest::keyClicks(zoom, L("50"));
    QTest::keyClick(zoom, Qt::Key_Return);
    EXPECT_EQ(Frame()->ZoomPercent(), 50);
    EXPECT_NEAR(view->PageRect(1).width(), width / 2.0, 1);
    QToolBar* bar = Frame()->PreviewToolbar();
    QTest::mouseClick(bar->widgetForAction(Frame()->acPreviewLastPage()), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Frame()->CurrentPage(), pages);
    checkPage(pages);

    if (HasPdfText()) {
        Printing()->RunPrintDialog = [](TPrintForm&) { return int(QDialog::Accepted); };
        const QString pdf = Dir.filePath(L("from preview.pdf"));
        Printing()->ChoosePrintFile = [pdf](QWidget*, const QString&) { return pdf; };
        QTest::mouseClick(bar->widgetForAction(A("acFilePrint")), Qt::LeftButton);
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
        EXPECT_EQ(PdfPages(pdf).size(), pages);
        EXPECT_EQ(Window->ViewMode(), vmPrintPreview);
        EXPECT_EQ(Frame()->CurrentPage(), pages);
    }
    Frame()->acPreviewClose()->trigger();
    EXPECT_EQ(Window->ViewMode(), vmDesign);
}

}  // namespace
}  // namespace zel
