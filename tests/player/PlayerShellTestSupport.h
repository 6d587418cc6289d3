#pragma once

// The player shell's tests run each in a data folder of their own, with the
// program's own services (database, registry, the player's language store),
// every message box answered and recorded.

#include "support/ZelTest.h"

#include "player/MainFormUnit.h"
#include "services/ApplicationServices.h"
#include "services/base/MessageBoxes.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

namespace zel::player {
class TPlayerProgram;
}

namespace zel::player::test {

// The sample exam the build wrote beside the programs.
QString BuiltSampleExam();
// A program of the build (zelplayer).
QString BuiltProgram(const QString& AName);
// How many pixels of each colour ARect of AShot shows, ASkip left out
// (alpha ignored).
std::map<QRgb, int> ColourCounts(const QImage& AShot, const QRect& ARect, const QRect& ASkip = QRect());
// The colour most of those pixels have: the background text is drawn on.
QRgb CommonestColour(const std::map<QRgb, int>& ACounts);
// Where the tests put their screenshots (in the build folder).
QString ScreenshotFolder();
// Saves a grab of the widget as <name>.png there; the path saved.
QString SaveScreenshot(QWidget* AWidget, const QString& AName);

class TPlayerShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A main window on the test's database; not shown.
    std::unique_ptr<TZELManagerMainForm> MakeWindow(const QStringList& AParameters = {});
    // The whole program on the test's database, its windows localized and
    // its questions and choices in file order; nothing shown yet.
    std::unique_ptr<TPlayerProgram> MakeProgram();
    // Shows it and lets the first activation (and the command-line start)
    // run.
    void ShowAndSettle(TZELManagerMainForm& AWindow);
    // MakeProgram with its main window shown and settled, every box
    // answered Yes and the question review after the end on.
    std::unique_ptr<TPlayerProgram> ShownProgram();
    // A copy of the sample exam under the test's folder.
    QString CopyOfSample(const QString& AName);
    QString WriteFile(const QString& AName, const QByteArray& ABytes);
    QStringList ListedFiles(const TZELManagerMainForm& AWindow) const;
    // Starts the services again on the same data folder (a new start).
    void Restart();
    // Runs AStep once the next modal dialog is up (polls the event loop).
    void WhenModal(std::function<void(QWidget*)> AStep);
    // The exam of the list whose file is AFileName selected and started as
    // the user does, the Exam Mode dialog confirmed with OK as it comes.
    void StartListedExam(TZELManagerMainForm& AWindow, const QString& AFileName);

    QTemporaryDir FDir;
    QByteArray FOldDataDir;
    std::unique_ptr<TApplicationServices> FServices;
    QStringList FBoxes;
    int FBoxAnswer = IDOK;
    // What the start hook saw.
    int FStarts = 0;
    bool FStartedFromCommandLine = false;
    bool FStartResult = true;
    TZELExamLaunchOptions FStartOptions;
    int FHistoryShown = 0;
};

}  // namespace zel::player::test
