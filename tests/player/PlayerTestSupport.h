#pragma once

// Exam files of view-ready questions for the exam window's tests, made by
// our own writers, and a window wired to a fresh database.

#include "support/ZelTest.h"
#include "support/views/ViewsTestSupport.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "model/ZELExamDocument.h"
#include "platform/SQLite.h"
#include "player/ExamFormUnit.h"
#include "session/ExamSessionsContainer.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"

namespace zel {
class TFillInTheBlankViewFrame;
}

namespace zel::test {

// One question of a window fixture.
struct TWindowQuestion {
    quint8 Type = 0;
    int Points = 5;
    int Section = -1;
    // Stored in place of the kind's correct answer when not empty.
    QByteArray CorrectAnswer = {};
    // A question text of that many numbered lines in place of the kind's
    // short one; none when 0.
    int Lines = 0;
    // Picture kinds: the kind's picture at the top left of one that many
    // pixels high (wide), every row around it of its own colour
    // (BandedPicture); the kind's own height (width) when 0.
    int PictureHeight = 0;
    int PictureWidth = 0;
    // A web page read into the question text as a paste reads it, in place
    // of the kind's short one (its styles added to the file's sheet); none
    // when empty.
    QString Html = {};
    // The same for the first choice of a multiple-choice question.
    QString ChoiceHtml = {};
};

struct TWindowExamPlan {
    std::vector<TWindowQuestion> Questions;
    QStringList Sections;
    bool ShowDescription = false;
    int Labs = 0;
    int TimeLimit = 0;
    int PassingScore = 700;
    // A 40 x 30 red picture after the text of the description and of every
    // multiple-choice question.
    bool Pictures = false;
    // A description of that many numbered lines in place of the short one.
    int DescriptionLines = 0;
};

// A rich-text block of ACount paragraphs "<AWhat> line <n>", n from 1.
QByteArray NumberedLines(const QString& AWhat, int ACount);
// A standard exam file: multiple-choice questions have the choices A to D
// with A correct; fill-in-the-blank ones accept "Paris"; every other kind
// has one small question of its own (ViewReadyQuestion).
QByteArray WindowExamFile(const TWindowExamPlan& APlan);
// A case-study file of one exam: a plain set of one question, the testlet
// "Contoso" (overview, pages Company and Plans, one exhibit, two questions)
// and the testlet "Fabrikam" (overview, the same pages, one question); every
// question single choice, A right, 5 points; a time limit of 30 minutes.
// With AShowDescription the file opens on the description "Read the case
// studies first." with a second line "Guide: " and the link
// "zel.example.org/guide" to http://zel.example.org/guide; with ASections the plain set's question is in section 1
// "Design", the testlets' in section 2 "Security".
QByteArray CaseStudyWindowFile(bool AShowDescription = false, bool ASections = false);
// A set of a case-study fixture: a testlet has the pages described above.
struct TCaseStudySetPlan {
    bool Testlet = false;
    QString Name;
    int Questions = 1;
    bool Exhibit = false;
    // The overview and the pages of that many numbered lines when set.
    int Lines = 0;
    // The kind of every question of the set (ViewReadyQuestion).
    quint8 Type = qtSingleChoice;
};
// A case-study file of one case-study exam per entry, with these sets; the
// flags as above.
QByteArray CaseStudyWindowFile(const std::vector<std::vector<TCaseStudySetPlan>>& AExams,
                               bool AShowDescription = false, bool ASections = false);
// The exam file a stored session record names; AStored is left where its
// body starts (past the checksum that follows the name).
QString ReadRecordFileName(TMemoryStream& AStored);
// The first page of a PDF rendered at a low resolution (pdftoppm, into
// ADir); null when no renderer is installed.
QImage FirstPage(const QString& APdf, const QString& ADir);
// Pixels of a rendered page dark enough to be ink.
int InkedPixels(const QImage& APage);
// A picture whose rows each have a colour of their own, so that any part of
// it scrolled into view shows which rows those are; ATop drawn at its top.
QImage BandedPicture(int AWidth, int AHeight, const QImage& ATop = QImage());
// Multiple-choice questions worth the given points.
QByteArray ChoiceExamFile(const std::vector<int>& APoints);
// A question of the type as the views' tests build it (version 63):
// select and place: three sources over three targets, source 0 belongs on
// target 3 (pixel 10,60), source 1 on target 4, target 5 stays empty;
// point and shoot: right inside 10,10-50,50; create a tree: Cat and Dog
// under Animals, Rose under Plants, Rock nowhere; build list: one, two,
// three; drop and connect: A "calls" B; hot area: areas at x 0, 30 and 60
// of the top row right, the one at 0,30 wrong.
std::unique_ptr<TQuestion> ViewReadyQuestion(quint8 AType, int APoints);

// Runs AAction on the next modal dialog as soon as it shows; the watch
// ends with AOwner.
void OnNextModal(QObject* AOwner, std::function<void(QWidget* ADialog)> AAction);

// The player's own boxes, shown for real while it lives.
struct TRealPlayerBoxes {
    TRealPlayerBoxes();
    ~TRealPlayerBoxes();
    TRealPlayerBoxes(const TRealPlayerBoxes&) = delete;
    TRealPlayerBoxes& operator=(const TRealPlayerBoxes&) = delete;
};

// Clicks the box's button of that name through the window system; a
// failure when the box shows none.
void ClickBoxButton(QWidget* ABox, const QString& AName);

// The popup button of that name in the exam window.
TPopupButton* PopupButton(TExamForm& AExam, const char* AName);
// Presses the button as a person does (its menu opens on the press) and
// clicks AAction's entry once the menu is up. A disabled entry is not
// chosen: the menu is closed and false returned.
bool ChooseFromMenu(TPopupButton* AButton, QAction* AAction);

class ExamWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An exam window on the fixture's stores, printing nowhere.
    std::unique_ptr<TExamForm> MakeForm();
    QString WriteFile(const QByteArray& ABytes, const QString& AName = QStringLiteral("exam.zel"));
    // Starts the exam in the file without the dialog, in file order, with
    // the launch options as given.
    bool Start(const QByteArray& AFile, const TZELExamLaunchOptions& ALaunch = {});
    // Starts an exam of one fill-in-the-blank question worth 5 points (its
    // accepted answers AAnswers when given, "Paris" else), the window
    // active; the question's view, its response shown.
    TFillInTheBlankViewFrame* StartBlankQuestion(const QByteArray& AAnswers = {});
    // Clicks choice ALetter of the multiple-choice question in front.
    void ChooseAnswer(int AChoice);
    // Clicks the window's button named AButton, which must be shown.
    void Click(const char* AButton);
    // Shows the record of the session just ended as the history window's
    // Answers does: the window emptied, then the record read back.
    bool ViewStoredAnswers();
    // Texts of the boxes raised so far.
    QStringList BoxTexts() const;

    void OnNextModal(std::function<void(QWidget* ADialog)> AAction) {
        test::OnNextModal(FWatches.get(), std::move(AAction));
    }

    TEnglishPackTexts FTexts;
    std::unique_ptr<QObject> FWatches = std::make_unique<QObject>();
    QTemporaryDir FDir;
    std::unique_ptr<TSQLiteDatabase> FDatabase;
    std::unique_ptr<TManagerOptions> FOptions;
    std::unique_ptr<TZELHistoryManager> FHistory;
    std::unique_ptr<TExamSessionsContainer> FSessions;
    std::unique_ptr<TExamList> FExamList;
    std::unique_ptr<TExamForm> FForm;
};

}  // namespace zel::test
