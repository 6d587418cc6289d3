#pragma once

// Shared by the session-record fuzz target and the tool that writes its
// seeds: the two small exam files every record is read against. Their
// layout, and so every question position, is the same in every run; only
// the random bytes inside differ.
//
// An input is one selector byte, then a session record: bit 0 picks the
// case-study file, bit 1 turns the random-questions option on.

#include <QByteArray>

#include "model/ExamEncryption.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELQuestion.h"

namespace zel::fuzz {

inline QByteArray SessionExamFile(bool ACaseStudy) {
    if (CurrentKeyBlock().Size() != KeyBlockSize)
        MakeKeyBlock(CurrentKeyBlock());
    TZELExamDocument doc;
    doc.SectionCollection().AddNewSection(QStringLiteral("Routing"));
    doc.SectionCollection().AddNewSection(QStringLiteral("Security"));
    int number = 0;
    const auto add = [&](TZELQuestionContainer* AParent, quint8 AType) {
        TQuestion* question = doc.ExamCollection().AddNewQuestion(AParent, AType);
        question->SetSectionID(number % 3 == 2 ? -1 : number % 3 + 1);
        question->ComplexityLevel = 1 + number % 5;
        ++number;
    };
    if (ACaseStudy) {
        doc.FileProperties().FileType = vftCaseStudy;
        auto* exam = dynamic_cast<TZELCaseStudyExam*>(doc.ExamCollection().AddNewExam(etCaseStudyBased));
        TZELQuestionSet* set = doc.ExamCollection().AddNewQuestionSet(exam, qstQuestionSet);
        add(set, qtFillInTheBlank);
        add(set, qtSingleChoice);
        TZELQuestionSet* testlet = doc.ExamCollection().AddNewQuestionSet(exam, qstTestlet);
        add(testlet, qtFillInTheBlank);
        add(testlet, qtHotArea);
        add(testlet, qtMultipleChoice);
    } else {
        for (int e = 0; e < 2; ++e) {
            TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
            for (int q = 0; q < 3; ++q)
                add(exam, q == 1 ? qtSingleChoice : qtFillInTheBlank);
        }
    }
    TMemoryStream file;
    doc.Save(file);
    return file.Bytes();
}

}  // namespace zel::fuzz
