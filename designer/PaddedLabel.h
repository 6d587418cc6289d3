#pragma once

// A tool bar label whose text keeps blanks around it: the language packs
// trim their values, so the blanks are added here after localization.

#include <QLabel>

#include "services/base/LocalizationStore.h"

namespace zel {

class TPaddedLabel : public QLabel, public TLocalizableComponent {
public:
    TPaddedLabel(const QString& AName, const QString& AText, int ABlanksBefore, int ABlanksAfter,
                 QWidget* AParent = nullptr)
        : QLabel(AParent), FBefore(ABlanksBefore), FAfter(ABlanksAfter) {
        setObjectName(AName);
        ProcessLocalizedText(AText);
    }
    // A label item shows the text without a hint.
    void ProcessLocalizedText(const QString& AText) override {
        setText(QString(FBefore, QLatin1Char(' ')) + AText.trimmed() + QString(FAfter, QLatin1Char(' ')));
        setToolTip(QString());
    }

private:
    int FBefore;
    int FAfter;
};

}  // namespace zel
