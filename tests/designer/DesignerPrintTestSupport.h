#pragma once

// What the designer's dialog tests share: the designer's store in the
// language asked for, and boxes answered and recorded instead of shown.

#include "support/RecordedMessageBoxes.h"
#include "support/ZelTest.h"

#include "services/ProgramLocalizationStores.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMap>
#include <QStringList>
#include <QWidget>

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

// The shown buttons of a window and its labels that lead to a field, by
// their keyboard letter.
inline QMap<QChar, QStringList> MnemonicOwners(QWidget* AWindow) {
    QMap<QChar, QStringList> owners;
    for (QWidget* widget : AWindow->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            text = label->text();
        if (const QChar letter = MnemonicOf(text); !letter.isNull())
            owners[letter] << text;
    }
    return owners;
}

}  // namespace zel::test
