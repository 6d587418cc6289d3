#pragma once

// A file the designer saved, taken by the player's session core: every
// question of the selected exam in file order, choices unshuffled.

#include "session/ExamSessionCore.h"
#include "session/ZELManagerOptions.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace zel::test {

class TInOrderSession {
public:
    TInOrderSession() {
        Options.RandomQuestions = false;
        Options.RandomChoices = false;
        Core.ManagerOptionsLink = &Options;
        Core.OnShowMessage = [this](TSessionMessageKind, const QString& AText) { Messages << AText; };
    }
    ::testing::AssertionResult Start(const QString& APath) {
        if (!Core.OpenExam(APath))
            return ::testing::AssertionFailure() << "not opened: " << Messages.join(QLatin1Char('\n')).toStdString();
        Core.ExamLaunchOptions().QuestionSetMode = TQuestionSetMode::emSelectedExam;
        if (!Core.StartSession(nullptr))
            return ::testing::AssertionFailure() << "not started: " << Messages.join(QLatin1Char('\n')).toStdString();
        return ::testing::AssertionSuccess();
    }

    TManagerOptions Options{nullptr};
    TExamSessionCore Core;
    QStringList Messages;
};

}  // namespace zel::test
