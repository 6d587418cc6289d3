#pragma once

// What the exam-window benches share: a question's blocks written as the
// designer stores them, and the exam window opened on an exam file held in
// memory, as the player starts one, with its countdown stopped so that no
// tick falls inside a measured step.

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <cstdlib>
#include <utility>

#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "player/ExamFormUnit.h"
#include "session/ZELManagerOptions.h"

namespace zel::bench {

inline void AppendBlock(const TQuestion& AQuestion, TMemoryStream& ADest, const QByteArray& AContent) {
    ADest.Seek(0, TSeekOrigin::soEnd);
    TMemoryStream block(AContent);
    AQuestion.WriteDataBlock(block, ADest);
    ADest.SetPosition(0);
}

struct TOpenExamWindow {
    QByteArray File;
    TMemoryStream FileStream;
    TManagerOptions Options{nullptr};
    TExamForm Form;

    explicit TOpenExamWindow(QByteArray AFile) : File(std::move(AFile)), FileStream(File) {
        Options.RandomQuestions = false;
        Options.RandomChoices = false;
        Options.EnablePreviousAndReviewButtons = true;
        Form.ManagerOptionsLink = &Options;
        TZELExamLaunchOptions launch;
        launch.CandidateName = QStringLiteral("Bench");
        launch.TimerOn = true;
        launch.TimeLimitMin = 999;
        if (!Form.LoadExamFileFromCommandLine(QString(), launch, {}, &FileStream))
            std::abort();
        Form.resize(1280, 800);
        Form.show();
        Form.Timer()->stop();
    }
};

}  // namespace zel::bench
