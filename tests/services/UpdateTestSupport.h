#pragma once

// Pieces the update client's tests share: a key pair made at test time,
// signed descriptions, containers on the test server, and the program's
// English texts while a test runs.

#include "support/TestHttpServer.h"
#include "support/services/UpdateDescriptions.h"
#include "support/services/UpdateSigning.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zel {
class TDesignerLocalizationStore;
}

namespace zel::test {

// The designer's English texts as the global store while it lives.
class TEnglishTexts {
public:
    TEnglishTexts();
    ~TEnglishTexts();

private:
    std::unique_ptr<TDesignerLocalizationStore> FStore;
};

// Steps run while a modal dialog's loop runs: each waits for its condition
// (polled every 10 ms) and then acts. When a step waits longer than the
// time limit the script fails and rejects the active modal dialog, so the
// test ends instead of hanging.
class TModalScript {
public:
    TModalScript& Then(std::function<bool()> ACondition, std::function<void()> AAction);
    void Start(int ATimeLimitMs = 15000);
    bool Finished() const { return FNext == FSteps.size(); }
    bool Failed() const { return FFailed; }
    // The step that timed out (1-based), 0 when none did.
    size_t FailedStep() const { return FFailed ? FNext + 1 : 0; }

private:
    struct TStep {
        std::function<bool()> Condition;
        std::function<void()> Action;
    };
    std::vector<TStep> FSteps;
    size_t FNext = 0;
    bool FFailed = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace zel::test
