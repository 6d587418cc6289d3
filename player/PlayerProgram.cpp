#include "player/PlayerProgram.h"

#include "session/ExamSessionsContainer.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"

namespace zel::player {

TPlayerProgram::TPlayerProgram(TSQLiteDatabase* ADatabase, const QStringList& AParameters, TPlayerWindowHooks AHooks)
    : FMainForm(std::make_unique<TZELManagerMainForm>(ADatabase, AParameters, std::move(AHooks))),
      FExamForm(std::make_unique<TExamForm>()) {
    TZELManagerMainForm& main = *FMainForm;
    TExamForm& exam = *FExamForm;
    exam.ManagerOptionsLink = &main.ManagerOptions();
    exam.HistoryManagerLink = &main.HistoryManager();
    exam.ExamSessionsContainerLink = &main.ExamSessionsContainer();
    exam.IncorrectQuestionsSQLiteTableLink = main.HistoryManager().IncorrectQuestionsSQLiteTable();
    exam.ExamListLink = &main.ExamList();
    if (!main.Hooks().StartExam) {
        main.Hooks().StartExam = [&exam](TZELManagerMainForm& AMain, TExamItem& AItem, bool AFromCommandLine) {
            exam.ExamItem = &AItem;
            exam.OpenFromHistoryForm = false;
            const bool started =
                AFromCommandLine
                    ? exam.LoadExamFileFromCommandLine(
                          AItem.FileName(), AItem.ZELExamLaunchOptionsFromCommandLine(),
                          [&AMain](TManagerOptions& AOptions) { AMain.CommandLineOptions().ApplyTo(AOptions); })
                    : exam.LoadExamFile(AItem.FileName());
            if (started)
                exam.showMaximized();
            return started;
        };
    }
    QObject::connect(&exam, &TExamForm::Closed, &main,
                     [&main](bool, bool AOpenFromHistoryForm) { main.ShowAgain(AOpenFromHistoryForm); });
    // A password that guards exam starts guards the command-line start too.
    exam.OnAskAdminPassword = [&main] { return main.AskAdminPassword(); };
    // Closing the list while an exam runs closes the exam window instead.
    main.Hooks().CloseExamWindow = [&exam] {
        if (exam.isVisible())
            exam.close();
    };
}

TPlayerProgram::~TPlayerProgram() {
    // The exam window holds links into the main window's stores.
    FExamForm.reset();
    FMainForm.reset();
}

}  // namespace zel::player
