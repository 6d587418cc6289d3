#include "PlayerTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTimer>

#include "model/ZELLab.h"
#include "support/model/ExamFileFixture.h"
#include "support/model/QuestionFixtures.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/PlayerMessageBox.h"

namespace zel::test {

std::unique_ptr<TQuestion> ViewReadyQuestion(quint8 AType, int APoints) {
    if ((AType & 0x7F) == 8)
        return MakeBlankQuestion(63, {QStringLiteral("Paris")}, true, true, false, APoints);
    return MakeChoiceQuestion(63, AType, {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                                          QStringLiteral("Delta")},
                              QStringLiteral("A"), APoints);
}

namespace {

// The question's record read into a question of the document.
void AddQuestionCopy(TZELExamDocument& ADoc, TZELExam* AExam, TQuestion& ASource, int ASection) {
    TMemoryStream record;
    ASource.WriteToStream(record);
    record.SetPosition(4);
    const quint8 type = ReadStreamByte(record);
    TQuestion* target = ADoc.ExamCollection().AddNewQuestion(AExam, type);
    target->FormatVersion = ASource.FormatVersion;
    target->ReadFromStream(record);
    target->ScramblePair = ASource.ScramblePair;
    target->SetSectionID(ASection);
}

}  // namespace

QByteArray WindowExamFile(const TWindowExamPlan& APlan) {
    EnsureKeyBlock();
    TZELExamDocument doc;
    for (const QString& title : APlan.Sections)
        doc.SectionCollection().AddNewSection(title);
    doc.FileProperties().ExamTitle = QStringLiteral("Networks");
    doc.FileProperties().ExamNumber = QStringLiteral("70-1");
    doc.FileProperties().PassingScore = APlan.PassingScore;
    doc.FileProperties().TimeLimit = APlan.TimeLimit;
    doc.FileProperties().ShowDescription = APlan.ShowDescription;
    if (APlan.ShowDescription)
        doc.Description().AddText(QStringLiteral("Read every question twice."), 0, 0);
    for (int i = 0; i < APlan.Labs; ++i) {
        auto lab = std::make_unique<TZELLab>();
        lab->Param1 = QString::number(4711 + i);
        lab->LabName = QStringLiteral("Lab_0%1.swf").arg(i + 1);
        lab->LabTitle = QStringLiteral("Routing lab %1").arg(i + 1);
        lab->LabFlashContent.SetBytes(QByteArray(100, 'F'));
        doc.LabCollection().AddLab(std::move(lab));
    }
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    exam->ExamTitle = QStringLiteral("Exam 1");
    for (const TWindowQuestion& plan : APlan.Questions) {
        std::unique_ptr<TQuestion> question = ViewReadyQuestion(plan.Type, plan.Points);
        AddQuestionCopy(doc, exam, *question, plan.Section);
    }
    return SaveToBytes(doc);
}

QByteArray ChoiceExamFile(const std::vector<int>& APoints) {
    TWindowExamPlan plan;
    for (int points : APoints)
        plan.Questions.push_back({0, points, -1});
    return WindowExamFile(plan);
}

void OnNextModal(QObject* AOwner, std::function<void(QWidget*)> AAction) {
    auto* timer = new QTimer(AOwner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, AAction] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        AAction(modal);
    });
    timer->start();
}

void ExamWindowTest::SetUp() {
    ASSERT_TRUE(FDir.isValid());
    FDatabase = std::make_unique<TSQLiteDatabase>(FDir.filePath(QStringLiteral("shared.db")));
    FOptions = std::make_unique<TManagerOptions>(FDatabase.get());
    FOptions->RandomQuestions = false;
    FOptions->RandomChoices = false;
    FOptions->EnablePreviousAndReviewButtons = true;
    FOptions->EnableShowAnswerButton = true;
    FOptions->EnableViewAnswersButton = true;
    FOptions->EnablePauseButton = true;
    FHistory = std::make_unique<TZELHistoryManager>(FDatabase.get());
    FSessions = std::make_unique<TExamSessionsContainer>(FDatabase.get());
    FExamList = std::make_unique<TExamList>(nullptr, FDatabase.get());
    FForm = std::make_unique<TExamForm>();
    FForm->ManagerOptionsLink = FOptions.get();
    FForm->HistoryManagerLink = FHistory.get();
    FForm->ExamSessionsContainerLink = FSessions.get();
    FForm->IncorrectQuestionsSQLiteTableLink = FHistory->IncorrectQuestionsSQLiteTable();
    FForm->ExamListLink = FExamList.get();
    FForm->OnSetupPrinter = [](QPrinter&) { return false; };
    FForm->resize(1150, 675);
}

void ExamWindowTest::TearDown() {
    FWatches.reset();
    FForm.reset();
}

QString ExamWindowTest::WriteFile(const QByteArray& ABytes, const QString& AName) {
    const QString path = FDir.filePath(AName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
    return path;
}

bool ExamWindowTest::Start(const QByteArray& AFile, const TZELExamLaunchOptions& ALaunch) {
    TZELExamLaunchOptions launch = ALaunch;
    if (launch.CandidateName.isEmpty())
        launch.CandidateName = QStringLiteral("Ann");
    const bool started = FForm->LoadExamFileFromCommandLine(WriteFile(AFile), launch);
    if (started)
        FForm->show();
    return started;
}

void ExamWindowTest::ChooseAnswer(int AChoice) {
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    QAbstractButton* control = frame->ChoiceControl(AChoice);
    ASSERT_NE(control, nullptr);
    control->click();
}

QStringList ExamWindowTest::BoxTexts() const {
    QStringList texts;
    for (const TMessageBoxRequest& request : ViewBoxes().Requests)
        texts << request.Text;
    return texts;
}

}  // namespace zel::test
