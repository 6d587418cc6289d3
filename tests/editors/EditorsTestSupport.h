#pragma once

// What the editor widget tests share: the designer's English store, boxes
// answered and recorded instead of shown, the standard style sheet, and the
// prompter the editors ask through.

#include "support/RecordedMessageBoxes.h"
#include "support/ZelTest.h"

#include "editors/EditorBoxes.h"
#include "platform/richtext/RVStyle.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "services/ProgramLocalizationStores.h"

#include <QStringList>

#include <deque>
#include <memory>

namespace zel::test {

class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FPrevious = GlobalLocalizationStore();
        FStore = std::make_unique<TDesignerLocalizationStore>(nullptr);
        FStore->SetCurrentLanguage(QStringLiteral("English"));
        SetGlobalLocalizationStore(FStore.get());
        SetMessageBoxAnswerer(RecordingAnswerer(Boxes, Answers, IDNO));
    }
    void TearDown() override {
        SetMessageBoxAnswerer({});
        SetGlobalLocalizationStore(FPrevious);
    }

    QStringList Boxes;
    std::deque<int> Answers;
    TRVStyle Style = MakeStyleMain();
    TBoxPrompter Prompter;

private:
    TLocalizationStore* FPrevious = nullptr;
    std::unique_ptr<TDesignerLocalizationStore> FStore;
};

}  // namespace zel::test
