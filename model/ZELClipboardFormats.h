#pragma once

#include <QString>

namespace zel {

// Clipboard format names of the exam objects.
inline const QString ClipboardFormatExam = QStringLiteral("ZELObject: Exam");
inline const QString ClipboardFormatCaseStudyExam = QStringLiteral("ZELObject: CaseStudyExam");
inline const QString ClipboardFormatQuestionSet = QStringLiteral("ZELObject: Question Set");
inline const QString ClipboardFormatQuestion = QStringLiteral("ZELObject: Question");

}  // namespace zel
