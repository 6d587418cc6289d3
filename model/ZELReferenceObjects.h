#pragma once

// What a scan of an exam file keeps of its exams, question sets and
// questions: where each record starts, its type, section and order. Single
// questions and testlets are built from these positions later, on demand.

#include <QString>

#include <memory>
#include <vector>

#include "model/ZELTypeCodes.h"
#include "platform/Streams.h"

namespace zel {

class TZELCodec;

class TQuestionRef {
public:
    int FormatVersion = 11;
    // The stored order number (versions 54 and above; 0 before).
    int Order = 0;

    // Start of the record, before its version prefix.
    qint64 StreamPos() const { return FStreamPos; }
    int SectionID() const { return FSectionID; }
    // The stored type byte.
    quint8 QuestionType() const { return FQuestionType; }

    // Steps over one question record, keeping its position, type, section
    // and order. An unknown type byte raises EZELUnknownQuestionType.
    void Scan(TStream& ASource, const TZELCodec& ACodec);

private:
    qint64 FStreamPos = 0;
    int FSectionID = -1;
    quint8 FQuestionType = 0;
};

// Skips the prefix a version stores before a question's type byte and
// returns the order number it holds (0 where it holds none): its items read
// with the file's own codec, or with the current key block.
int SkipQuestionPrefix(TStream& ASource, int AVersion, const TZELCodec& ACodec);
int SkipQuestionPrefix(TStream& ASource, int AVersion);

class TQuestionContainerRef {
public:
    TQuestionContainerRef() = default;
    virtual ~TQuestionContainerRef() = default;
    TQuestionContainerRef(const TQuestionContainerRef&) = delete;
    TQuestionContainerRef& operator=(const TQuestionContainerRef&) = delete;

    int FormatVersion = 11;
    // Position of the record's type byte.
    qint64 StreamPos = 0;

    int QuestionCount() const { return GetQuestionCount(); }
    virtual int GetQuestionCount() const { return static_cast<int>(FQuestionRefs.size()); }
    virtual int GetQuestionCountForSection(int ASectionID) const;
    // int32 n, then n question records.
    virtual void Scan(TStream& ASource, const TZELCodec& ACodec);

    void AddQuestionRef(std::unique_ptr<TQuestionRef> AQuestionRef);
    // Holds while no question is added.
    TQuestionRef* GetQuestionRef(int AIndex) const;

protected:
    // Kept in place: a file of many questions makes them without one
    // allocation each.
    std::vector<TQuestionRef> FQuestionRefs;
};

class TQuestionSetRef : public TQuestionContainerRef {
public:
    int TimeLimitMin = 0;

    quint8 QuestionSetType() const { return GetQuestionSetType(); }
    virtual void ScanHeader(TStream& ASource, const TZELCodec& ACodec);
    virtual quint8 GetQuestionSetType() const { return qstQuestionSet; }
    void Scan(TStream& ASource, const TZELCodec& ACodec) override;
};

class TTestletRef : public TQuestionSetRef {
public:
    // Position of the testlet's case study, behind its time limit.
    qint64 CaseStudyDataStreamPos() const { return FCaseStudyDataStreamPos; }
    const QString& Title() const { return FTitle; }

    void ScanHeader(TStream& ASource, const TZELCodec& ACodec) override;
    quint8 GetQuestionSetType() const override { return qstTestlet; }

private:
    qint64 FCaseStudyDataStreamPos = 0;
    QString FTitle;
};

class TExamRef : public TQuestionContainerRef {
public:
    QString ExamTitle;
    int ExamIndex = 0;

    // The stored title; without one "EXAM_CAPTION" and the exam's letter.
    QString GetExamTitle() const;
};

class TCaseStudyExamRef : public TExamRef {
public:
    // No scan sets it.
    int TotalTimeLimit = 0;

    int QuestionSetCount() const { return static_cast<int>(FQuestionSetRefs.size()); }
    TQuestionSetRef* GetQuestionSetRef(int AIndex) const;

    int GetQuestionCount() const override;
    int GetQuestionCountForSection(int ASectionID) const override;
    // int32 n, then n set records, each with its size prefix from 63. An
    // unknown set type raises EZELUnknownQuestionSetType.
    void Scan(TStream& ASource, const TZELCodec& ACodec) override;

private:
    std::vector<std::unique_ptr<TQuestionSetRef>> FQuestionSetRefs;
};

}  // namespace zel
