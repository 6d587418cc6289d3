#pragma once

namespace zel {

// What a print of the exam document includes.
enum TZELPrintOption : unsigned {
    vpoExamFileProperties = 0x001,
    vpoDescription = 0x002,
    vpoSectionList = 0x004,
    vpoCaseStudyOverview = 0x008,
    vpoCaseStudy = 0x010,
    vpoItemCaseStudy = 0x020,
    vpoQuestion = 0x040,
    vpoExhibits = 0x080,
    vpoQuestionSection = 0x100,
    vpoCorrectAnswer = 0x200,
    vpoUserResponse = 0x400,
    vpoExplanation = 0x800,
};
using TZELPrintOptions = unsigned;

}  // namespace zel
