/*
 * Fixture and helpers for the player shell tests. SetUp points ZEL_DATA_DIR at a fresh temporary
 * folder, registers the built sample exam and a message-box answerer, then starts the player's
 * services; TearDown undoes these in reverse order. MakeProgram and MakeWindow build windows on
 * those services' database, and ShowAndSettle waits for a window to report its start. WhenModal
 * lets a test act on a dialog that a blocking call opens. StartListedExam chains selection, the
 * start and the dialog's confirmation the way a user would.
 */
#include "PlayerShellTestSupport.h"

#include "player/PlayerProgram.h"
#include "player/StartExamFormUnit.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace zel::player::test {

QString BuiltProgram(const QString& AName) {
    // Test programs live in build/tests, the programs in build/bin.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/") + AName);
}

QString BuiltSampleExam() { return BuiltProgram(QStringLiteral("samples/Exam Sample.zel")); }

QString ScreenshotFolder() {
    // The folder is created on every call; mkpath also succeeds when the folder already exists.
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder;
}

std::map<QRgb, int> ColourCounts(const QImage& AShot, const QRect& ARect, const QRect& ASkip) {
    std::map<QRgb, int> counts;
    // ARect is clipped to the image first, so any part of it outside the shot counts nothing.
    const QRect rect = ARect & AShot.rect();
    // An empty ASkip contains no point, so by default every pixel of the clipped rect is counted.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (!ASkip.contains(x, y))
                ++counts[AShot.pixel(x, y) | 0xFF000000u];
    return counts;
}

QRgb CommonestColour(const std::map<QRgb, int>& ACounts) {
    QRgb commonest = 0;
    int most = -1;
    for (const auto& [colour, count] : ACounts)
        if (count > most) {
            most = count;
            commonest = colour;
        }
    return commonest;
}

QString SaveScreenshot(QWidget* AWidget, const QString& AName) {
    const QString path = QDir(ScreenshotFolder()).filePath(AName + QStringLiteral(".png"));
    AWidget->grab().save(path);
    return path;
}

void TPlayerShellTest::SetUp() {
    ASSERT_TRUE(FDir.isValid());
    // The old value is kept so TearDown can put it back.
    FOldDataDir = qgetenv("ZEL_DATA_DIR");
    // The variable must be set before the services are built below so that they open the test's
    // own data folder.
    qputenv("ZEL_DATA_DIR", QFile::encodeName(FDir.filePath(QStringLiteral("data"))));
    QDir().mkpath(FDir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(QFile::exists(BuiltSampleExam())) << "the build writes the sample exam";
    TZELManagerMainForm::SetBundledSamplePath(BuiltSampleExam());
    // Every box returns FBoxAnswer at once instead of waiting for a click, and its text is
    // recorded in FBoxes for the test to check.
    SetMessageBoxAnswerer([this](const TMessageBoxRequest& ARequest) {
        FBoxes << ARequest.Text;
        return FBoxAnswer;
    });
    FServices = std::make_unique<TApplicationServices>(TProgramKind::pkPlayer);
    ASSERT_TRUE(FServices->Ready()) << FServices->StartupError().toStdString();
}

void TPlayerShellTest::TearDown() {
    // The services go first, while the answerer and data folder they were started with are still
    // in place; the environment is restored last.
    FServices.reset();
    SetMessageBoxAnswerer({});
    TZELManagerMainForm::SetBundledSamplePath(QString());
    qputenv("ZEL_DATA_DIR", FOldDataDir);
}

void TPlayerShellTest::Restart() {
    // The old services are destroyed before new ones open the same data folder, so only one
    // instance exists at a time.
    FServices.reset();
    FServices = std::make_unique<TApplicationServices>(TProgramKind::pkPlayer);
}

std::unique_ptr<TPlayerProgram> TPlayerShellTest::MakeProgram() {
    auto program = std::make_unique<TPlayerProgram>(FServices->Database(), QStringList{});
    // What a real start does after its first paint, at once.
    program->MainForm().FinishFirstStart();
    program->MainForm().Localize();
    program->ExamForm().Localize();
    // Both random orders are off, so the questions and choices appear in file order and a test can
    // rely on their positions.
    program->MainForm().ManagerOptions().RandomQuestions = false;
    program->MainForm().ManagerOptions().RandomChoices = false;
    return program;
}

std::unique_ptr<TZELManagerMainForm> TPlayerShellTest::MakeWindow(const QStringList& AParameters) {
    TPlayerWindowHooks hooks;
    // The hook replaces the real exam start. It counts each call and keeps the launch options
    // taken from the command line or from the item, as AFromCommandLine says. It then returns
    // FStartResult as the outcome of the start.
    hooks.StartExam = [this](TZELManagerMainForm&, TExamItem& AItem, bool AFromCommandLine) {
        ++FStarts;
        FStartedFromCommandLine = AFromCommandLine;
        FStartOptions = AFromCommandLine ? AItem.ZELExamLaunchOptionsFromCommandLine() : AItem.ZELExamLaunchOptions();
        return FStartResult;
    };
    hooks.ShowHistory = [this](TZELManagerMainForm&, bool) { ++FHistoryShown; };
    auto window = std::make_unique<TZELManagerMainForm>(FServices->Database(), AParameters, hooks);
    // What a real start does after its first paint, at once.
    window->FinishFirstStart();
    window->Localize();
    return window;
}

void TPlayerShellTest::ShowAndSettle(TZELManagerMainForm& AWindow) {
    bool started = false;
    // The connection is made before show(), so a start that happens during show() is not missed.
    QObject::connect(&AWindow, &TZELManagerMainForm::OnStarted, &AWindow, [&] { started = true; });
    AWindow.show();
    QElapsedTimer timer;
    timer.start();
    // The event loop is spun in 20 ms slices until OnStarted fires or 5 s have passed.
    while (!started && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(started);
}

std::unique_ptr<TPlayerProgram> TPlayerShellTest::ShownProgram() {
    // This is set before the program exists, so boxes raised while it starts are answered Yes too.
    FBoxAnswer = IDYES;
    std::unique_ptr<TPlayerProgram> program = MakeProgram();
    program->MainForm().ManagerOptions().EnableViewAnswersButton = true;
    ShowAndSettle(program->MainForm());
    return program;
}

QString TPlayerShellTest::CopyOfSample(const QString& AName) {
    const QString path = FDir.filePath(AName);
    // Any earlier copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(BuiltSampleExam(), path));
    // Owner read and write are set so that the copy stays writable even if the source exam is
    // read-only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QString TPlayerShellTest::WriteFile(const QString& AName, const QByteArray& ABytes) {
    const QString path = FDir.filePath(AName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
    return path;
}

QStringList TPlayerShellTest::ListedFiles(const TZELManagerMainForm& AWindow) const {
    QStringList files;
    for (int i = 0; i < AWindow.ExamList().Count(); ++i)
        files << AWindow.ExamList().GetExam(i)->FileName();
    return files;
}

void TPlayerShellTest::WhenModal(std::function<void(QWidget*)> AStep) {
    // The timer has no parent: it deletes itself once a modal widget shows up, and keeps polling
    // until then.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // AStep has to be queued before the call that opens the dialog, since that call blocks; the
    // timer then fires inside the dialog's own event loop.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(AStep)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The timer is stopped before the step runs, so the step runs only once even if it
        // processes events itself.
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start();
}

void TPlayerShellTest::StartListedExam(TZELManagerMainForm& AWindow, const QString& AFileName) {
    TExamList& list = AWindow.ExamList();
    TExamItem* item = nullptr;
    // As a click on its row: that exam alone is selected.
    for (int i = 0; i < list.Count(); ++i) {
        const bool wanted = list.GetExam(i)->FileName() == AFileName;
        // Every row is set, not only the wanted one, so rows selected earlier are cleared.
        list.GetExam(i)->ListItem->SetSelected(wanted);
        if (wanted)
            item = list.GetExam(i);
    }
    ASSERT_NE(item, nullptr) << AFileName.toStdString();
    // UpdateActions refreshes what the window allows for the new selection before the exam is
    // started.
    AWindow.UpdateActions();
    // The handler is registered before StartExam, because StartExam shows the Exam Mode dialog and
    // waits on it.
    WhenModal([](QWidget* AModal) {
        auto* dialog = qobject_cast<TStartExamForm*>(AModal);
        ASSERT_NE(dialog, nullptr) << AModal->metaObject()->className();
        dialog->OkButton()->click();
    });
    AWindow.StartExam();
    ASSERT_TRUE(AWindow.ExamIsLaunched());
    QCoreApplication::processEvents();
}

}  // namespace zel::player::test
