#pragma once

// What the designer's dialog tests share: the designer's store in the
// language asked for, and boxes answered and recorded instead of shown.

#include "support/RecordedMessageBoxes.h"
#include "support/ZelTest.h"

#include "services/ProgramLocalizationStores.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"

#include <QStringList>

#include <deque>
#include <memory>

namespace zel::test {

class DesignerDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        FPrevious = GlobalLocalizationStore();
        Store = std::make_unique<TDesignerLocalizationStore>(nullptr);
        Store->SetSaveSettingsOnDestroy(false);
        Store->SetCurrentLanguage(QStringLiteral("English"));
        SetGlobalLocalizationStore(Store.get());
        SetMessageBoxAnswerer(RecordingAnswerer(Boxes, Answers, IDOK));
    }
    void TearDown() override {
        SetMessageBoxAnswerer({});
        SetGlobalLocalizationStore(FPrevious);
    }

    QStringList Boxes;
    std::deque<int> Answers;
    std::unique_ptr<TDesignerLocalizationStore> Store;

private:
    TLocalizationStore* FPrevious = nullptr;
};

// A text of the designer's English packs, for expectations.
using zel::test::L;

}  // namespace zel::test
