/*
 * Makes the program's English texts the global localization store for the lifetime of a test
 * object, and drives modal dialogs with a polling script. A TModalScript collects steps with Then
 * and, once Start is called, a 10 ms timer checks only the next pending step per tick. It restarts
 * the per-step clock when a step runs and gives up by rejecting the active modal dialog when a
 * step waits too long.
 */
#include "UpdateTestSupport.h"

#include "services/base/LocalizationStore.h"
#include "services/ProgramLocalizationStores.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

namespace zel::test {

TEnglishTexts::TEnglishTexts() : FStore(std::make_unique<TDesignerLocalizationStore>(nullptr)) {
    // Keeps the store from writing settings when the test object destroys it.
    FStore->SetSaveSettingsOnDestroy(false);
    FStore->SetCurrentLanguage(QStringLiteral("English"));
    SetGlobalLocalizationStore(FStore.get());
}

// The store dies with this object, so the global pointer is cleared here rather than left
// dangling.
TEnglishTexts::~TEnglishTexts() { SetGlobalLocalizationStore(nullptr); }


TModalScript& TModalScript::Then(std::function<bool()> ACondition, std::function<void()> AAction) {
    FSteps.push_back({std::move(ACondition), std::move(AAction)});
    return *this;
}

void TModalScript::Start(int ATimeLimitMs) {
    // The timer belongs to the application, not the script, so it can outlive the script. The weak
    // pointer tells the tick whether the script still exists before this is touched.
    auto* timer = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    std::weak_ptr<bool> alive = FAlive;
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, clock, alive, ATimeLimitMs] {
        if (alive.expired() || Finished() || FFailed) {
            timer->deleteLater();
            return;
        }
        // Only the step at FNext is checked. An empty script never gets here because Finished() is
        // already true.
        if (FSteps[FNext].Condition()) {
            // FNext advances before the action runs, so if the action opens a nested modal loop
            // the ticks inside it wait on the following step instead of running this one again.
            const size_t step = FNext++;
            // The limit applies per step: each step gets the full time from when the previous one
            // ran.
            clock->restart();
            FSteps[step].Action();
            return;
        }
        // Rejecting the dialog lets its exec return so the test can check Failed() instead of
        // hanging.
        if (clock->elapsed() > ATimeLimitMs) {
            FFailed = true;
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        }
    });
    timer->start(10);
}

}  // namespace zel::test
