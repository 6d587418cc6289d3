#pragma once

// The player's two windows for the whole run, joined: the main window
// starts exams in the exam window, and the exam window hands the list back
// when it closes. The program's main() and the tests that run the player
// as a user would build the same pair.

#include "player/ExamFormUnit.h"
#include "player/HistoryFormUnit.h"
#include "player/MainFormUnit.h"
#include "services/PlainTextDrops.h"

#include <QDialog>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace zel::player {

class TPlayerProgram {
public:
    TPlayerProgram(TSQLiteDatabase* ADatabase, const QStringList& AParameters, TPlayerWindowHooks AHooks = {});
    ~TPlayerProgram();

    TZELManagerMainForm& MainForm() { return *FMainForm; }
    // The exam window, made and localized when first asked for: a start
    // that only lists the exams never builds it.
    TExamForm& ExamForm();
    // The exam window when it was made, else nil.
    TExamForm* MadeExamForm() const { return FExamForm.get(); }

private:
    // Every line of the player's windows and dialogs takes drops and
    // pastes by the rule of plain fields, for the whole run.
    TPlainFieldDrops FPlainFieldDrops;
    // Qt's own texts (file dialogs, standard buttons) in the player's
    // language; made before any window.
    std::unique_ptr<QTranslator> FQtTexts;
    std::unique_ptr<TZELManagerMainForm> FMainForm;
    std::unique_ptr<TExamForm> FExamForm;
    // The history window while it shows.
    QPointer<QDialog> FHistoryForm;
    // The history window's sort for the whole run.
    THistorySortState FHistorySortState;
};

}  // namespace zel::player
