#pragma once

// What the screenless editor tests share: the designer's English texts read
// straight from the compiled-in packs (the store that normally serves them
// lives above this library), and a prompter that answers for the author.

#include "editors/core/EditorPrompter.h"

#include <QString>
#include <QStringList>

#include <deque>

namespace zel::test {

// Installs the English common and designer texts while it lives.
class TEnglishTexts {
public:
    TEnglishTexts();
    ~TEnglishTexts();
};

class TScriptedPrompter final : public TEditorPrompter {
public:
    QStringList Warnings;
    QStringList Questions;
    // Answers to the Yes/No questions, in order; No once they run out.
    std::deque<bool> Answers;

    void ShowWarning(const QString& AText) override { Warnings.append(AText); }
    bool AskYesNo(const QString& AText) override {
        Questions.append(AText);
        if (Answers.empty())
            return false;
        const bool answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void Reset() {
        Warnings.clear();
        Questions.clear();
        Answers.clear();
    }
};

}  // namespace zel::test
