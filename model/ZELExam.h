#pragma once

// Exams: a standard exam holds questions, a case-study exam holds question
// sets and testlets.

#include <QString>

#include <memory>

#include "model/ZELQuestionContainer.h"
#include "model/ZELTypeCodes.h"

namespace zel {

class TZELExam : public TZELQuestionContainer {
public:
    QString ExamTitle;

    virtual TExamType ExamType() const { return etStandard; }

    QString Caption() const override;
    quint8 ObjectTypeByte() const override { return ExamType(); }
    int ImageIndex() const override { return 46; }
    int NodeKind() const override { return nkExam; }
    QString PromptForDelete() const override;
    QString TitleForDelete() const override;
    QString ClipboardFormat() const override;

    // The record: type byte, title, then the children. Its parent reads the
    // type byte and the title; ReadFromStream reads the children.
    void WriteToStream(TStream& ADest) override;
    void WriteToStreamZEL30Format(TStream& ADest) override;
    void WriteToStreamZEL40Format(int ARealIndex, TStream& ADest) override;
    void GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions) override;

private:
    // The type byte and the title in the codec's form.
    void WriteHead(TStream& ADest, const TZELCodec& ACodec) const;
};

class TZELCaseStudyExam : public TZELExam {
public:
    TExamType ExamType() const override { return etCaseStudyBased; }
    int NodeKind() const override { return nkCaseStudyExam; }
    QString ClipboardFormat() const override;

    TZELQuestionSet* GetQuestionSet(int AIndex) { return dynamic_cast<TZELQuestionSet*>(GetItem(AIndex)); }
    int GetTotalQuestionCount() override;
    void ReadItem(int AIndex, TStream& ASource) override;
    void ReadItemWithoutConvert(int AIndex, TStream& ASource) override;
    void ReplaceSectionID(int AFromSectionID, int AToSectionID) override;
    void SwapSections(int ASectionID1, int ASectionID2) override;
    void ReadItemSectionsForClipboard(TStream& ASource) override;
    void SaveItemSectionsForClipboard(TStream& ADest) override;
    void GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions) override;

private:
    TZELQuestionSet* ReadSet(TStream& ASource);
};

using TExamClass = std::unique_ptr<TZELExam> (*)();
// 0 a standard exam, 1 a case-study exam; anything else raises
// EZELUnknownExamType.
TExamClass GetExamClass(quint8 AExamType);

}  // namespace zel
