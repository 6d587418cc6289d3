/*
 * Implements the exam file prompter for tests: every question the document asks is logged in
 * Asked, and the answers come off the front of the SaveAnswers, FileNames and YesNoAnswers queues.
 * Once a queue runs dry the fallback is cancel, an empty file name or no. Errors and warnings are
 * collected rather than shown, so a test can check exactly which messages appeared.
 */
#pragma once

// The document's questions answered from queues, and what it asked.

#include "designer/document/ZELExamFile.h"

#include <QList>
#include <QStringList>

namespace zel::test {

// Answers the document's questions from queues and records what it asked.
class TFakePrompter : public TExamFilePrompter {
public:
    QList<TPromptAnswer> SaveAnswers;
    QStringList FileNames;
    QString TypedPassword;
    bool PasswordCancelled = false;
    QStringList Asked;
    QStringList Errors;
    QStringList Warnings;

    TPromptAnswer AskSaveChanges(const QString& AFileName) override {
        Asked << QStringLiteral("save changes: ") + AFileName;
        return SaveAnswers.isEmpty() ? TPromptAnswer::paCancel : SaveAnswers.takeFirst();
    }
    QString AskSaveFileName(const QString& ADocumentName) override {
        Asked << QStringLiteral("file name: ") + ADocumentName;
        return FileNames.isEmpty() ? QString() : FileNames.takeFirst();
    }
    bool AskPassword(const QString&, const std::function<bool(const QString&)>& AIsRight) override {
        Asked << QStringLiteral("password");
        // The typed password goes through the document's own checker, so a cancelled prompt and a
        // wrong password both return false.
        return !PasswordCancelled && AIsRight(TypedPassword);
    }
    void ShowError(const QString& AText) override { Errors << AText; }
    void ShowWarning(const QString& AText) override { Warnings << AText; }
    bool AskYesNo(const QString& ACaption, const QString& AText) override {
        Asked << ACaption + QStringLiteral(": ") + AText;
        return YesNoAnswers.isEmpty() ? false : YesNoAnswers.takeFirst();
    }
    QList<bool> YesNoAnswers;
};

}  // namespace zel::test
