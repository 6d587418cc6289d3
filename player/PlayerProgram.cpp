#include "player/PlayerProgram.h"

#include <QEventLoop>

#include "platform/SQLite.h"
#include "player/HistoryFormUnit.h"
#include "services/base/LocalizationStore.h"
#include "services/base/QtTranslations.h"
#include "session/ExamSessionsContainer.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"

namespace zel::player {

TPlayerProgram::TPlayerProgram(TSQLiteDatabase* ADatabase, const QStringList& AParameters, TPlayerWindowHooks AHooks)
    : FQtTexts(InstallQtTranslations()),
      FMainForm(std::make_unique<TZELManagerMainForm>(ADatabase, AParameters, std::move(AHooks))) {
    TZELManagerMainForm& main = *FMainForm;
    if (!main.Hooks().StartExam) {
        main.Hooks().StartExam = [this](TZELManagerMainForm& AMain, TExamItem& AItem, bool AFromCommandLine) {
            TExamForm& exam = ExamForm();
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
    // The history window, made for each showing; an exam it starts runs in
    // the exam window, and the history comes back when that closes.
    if (!main.Hooks().ShowHistory) {
        main.Hooks().ShowHistory = [this](TZELManagerMainForm& AMain, bool ASessionsTab) {
            TExamForm& exam = ExamForm();
            THistoryForm form(&AMain);
            FHistoryForm = &form;
            AMain.SetCurrentHistoryForm(&form);
            form.HistoryManager = &AMain.HistoryManager();
            form.ExamSessionsContainerLink = &AMain.ExamSessionsContainer();
            form.ManagerOptionsLink = &AMain.ManagerOptions();
            form.SortStateLink = &FHistorySortState;
            bool examStarted = false;
            auto launched = [&AMain, &exam, &form, &examStarted](bool AStarted) {
                if (AStarted) {
                    examStarted = true;
                    form.hide();
                    AMain.LaunchExamWindow();
                    exam.showMaximized();
                }
                return AStarted;
            };
            form.ExamCalls.SetOpenedFromHistory = [&exam](bool AValue) { exam.OpenFromHistoryForm = AValue; };
            form.ExamCalls.ViewAnswers = [&, launched](TZELHistoryItem* AItem, const QString& AFile, TStream& AStream) {
                exam.OpenFromHistoryForm = true;
                return launched(exam.ViewAnswers(AItem, AFile, AStream));
            };
            form.ExamCalls.TakeIncorrectOnly = [&, launched](const QString& AFile, TStream& AStream, TZELHistoryItem* AItem) {
                exam.OpenFromHistoryForm = true;
                return launched(exam.TakeIncorrectOnly(AFile, AStream, AItem));
            };
            form.ExamCalls.TakeIncompleteOnly = [&, launched](const QString& AFile, TStream& AStream, TZELHistoryItem* AItem) {
                exam.OpenFromHistoryForm = true;
                return launched(exam.TakeIncompleteOnly(AFile, AStream, AItem));
            };
            form.ExamCalls.TakeMarkedOnly = [&, launched](const QString& AFile, TStream& AStream, TZELHistoryItem* AItem) {
                exam.OpenFromHistoryForm = true;
                return launched(exam.TakeMarkedOnly(AFile, AStream, AItem));
            };
            form.ExamCalls.ResumeExam = [&, launched](TExamSession* ASession, TStream& AStream) {
                exam.OpenFromHistoryForm = true;
                exam.ExamListLink = &AMain.ExamList();
                return launched(exam.ResumeExam(ASession, AStream));
            };
            form.Localize();
            form.LoadItems();
            form.SetActiveTab(ASessionsTab ? 1 : 0);
            // Hidden for an exam it started, the window ends its modal run;
            // it comes back, its rows read again, when a look at answers or
            // a session left unfinished closes, and stays closed after a
            // session that ended with a score.
            for (;;) {
                examStarted = false;
                form.exec();
                if (!examStarted || !exam.isVisible())
                    break;
                bool comeBack = false;
                QEventLoop examRunning;
                const QMetaObject::Connection closed = QObject::connect(
                    &exam, &TExamForm::Closed, &examRunning, [&](bool AExamIsEnd, bool AOpenFromHistoryForm) {
                        comeBack = AOpenFromHistoryForm && !AExamIsEnd;
                        examRunning.quit();
                    });
                examRunning.exec();
                QObject::disconnect(closed);
                if (!comeBack)
                    break;
                form.LoadItems();
            }
            AMain.SetCurrentHistoryForm(nullptr);
            FHistoryForm = nullptr;
        };
    }

    // The wheel goes to the exam window while it shows; one not made yet
    // does not show.
    main.Hooks().ExamWindow = [this]() -> QWidget* { return FExamForm.get(); };
    main.Hooks().ExamClaimsWheel = [this](QWidget* AWindow) {
        return FExamForm && FExamForm->ClaimsWheel(AWindow);
    };
    main.Hooks().ExamMouseWheel = [this](const QPoint& AGlobalPos, int AWheelDelta) {
        if (FExamForm)
            FExamForm->MouseWheel(AGlobalPos, AWheelDelta);
    };
    main.Hooks().SaveHistorySort = [this] {
        if (TSQLiteDatabase* database = FMainForm->HistoryManager().SQLiteDatabaseLink())
            StoreHistorySortState(*database, FHistorySortState);
    };
    // Closing the list while an exam runs closes the exam window instead.
    main.Hooks().CloseExamWindow = [this] {
        if (FExamForm && FExamForm->isVisible())
            FExamForm->close();
    };
}

TExamForm& TPlayerProgram::ExamForm() {
    if (FExamForm)
        return *FExamForm;
    FExamForm = std::make_unique<TExamForm>();
    TZELManagerMainForm& main = *FMainForm;
    TExamForm& exam = *FExamForm;
    exam.ManagerOptionsLink = &main.ManagerOptions();
    exam.HistoryManagerLink = &main.HistoryManager();
    exam.ExamSessionsContainerLink = &main.ExamSessionsContainer();
    exam.IncorrectQuestionsSQLiteTableLink = main.HistoryManager().IncorrectQuestionsSQLiteTable();
    exam.ExamListLink = &main.ExamList();
    // The history window that started the exam decides itself whether it
    // comes back (ShowHistory above).
    QObject::connect(&exam, &TExamForm::Closed, &main,
                     [&main](bool, bool AOpenFromHistoryForm) { main.ShowAgain(AOpenFromHistoryForm); });
    // A password that guards exam starts guards the command-line start too.
    exam.OnAskAdminPassword = [&main] { return main.AskAdminPassword(); };
    if (GlobalLocalizationStore())
        exam.Localize();
    return exam;
}

TPlayerProgram::~TPlayerProgram() {
    // The exam window holds links into the main window's stores, and the
    // main window's wheel routing a link to the exam window.
    FMainForm->Hooks().ExamWindow = nullptr;
    FMainForm->Hooks().ExamClaimsWheel = nullptr;
    FMainForm->Hooks().ExamMouseWheel = nullptr;
    FExamForm.reset();
    FMainForm.reset();
}

}  // namespace zel::player
