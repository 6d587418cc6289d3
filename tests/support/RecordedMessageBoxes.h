#pragma once

// Message boxes recorded and answered from a queue instead of shown.

#include "services/base/MessageBoxes.h"

#include <QStringList>

#include <deque>

namespace zel::test {

// Appends each box's text to ABoxes and answers with the next of AAnswers,
// or with AOtherwise once they are used up. Both must outlive the answerer.
inline TMessageBoxHandler RecordingAnswerer(QStringList& ABoxes, std::deque<int>& AAnswers, int AOtherwise) {
    return [&ABoxes, &AAnswers, AOtherwise](const TMessageBoxRequest& ARequest) {
        ABoxes.append(ARequest.Text);
        if (AAnswers.empty())
            return AOtherwise;
        const int answer = AAnswers.front();
        AAnswers.pop_front();
        return answer;
    };
}

}  // namespace zel::test
