#pragma once

// Nodes that hold questions: the container base (also the base of exams),
// question sets with their time limit, and testlets, which add a case study.

#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "model/CaseStudyPageData.h"
#include "model/TreeNodeHolder.h"
#include "model/ZELPrintOptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELTypeCodes.h"

namespace zel {

class TZELSectionCollection;

using TOnQuestionLoadedEvent = std::function<void(TTreeNodeHolder* ASender, TQuestion* AQuestion)>;

class TZELQuestionContainer : public TZELProgressNotifier {
public:
    TZELQuestionContainer();
    ~TZELQuestionContainer() override;

    QString SubExamName;
    TZELSectionCollection* SectionCollectionLink1 = nullptr;  // for printing section titles
    TOnQuestionLoadedEvent OnQuestionLoadedLink;
    TOnQuestionSectionChangedEvent OnQuestionSectionChangedLink;
    TOnBeforeQuestionDeletedEvent OnBeforeQuestionDeletedLink;
    int FormatVersion = 63;
    // While a file is read: the codec of that file, with its own pair and
    // key block, handed down by the parent with FormatVersion. Unset, the
    // codec of FormatVersion (the process-wide modes and key block) reads.
    const TZELCodec* FileCodecLink = nullptr;
    const TZELCodec& ReadCodec() const { return FileCodecLink ? *FileCodecLink : CodecOfVersion(FormatVersion); }

    TQuestion* GetQuestion(int AIndex);
    virtual int GetTotalQuestionCount();
    // Questions of files from version 54 on wait here until the owner sorts
    // them by their stored order and adds them to the tree.
    int HiddenQuestionCount() const { return static_cast<int>(FHiddenQuestions.size()); }
    void SortQuestions();
    void AddQuestions();
    // Re-points questions without firing their section events.
    virtual void ReplaceSectionID(int AFromSectionID, int AToSectionID);
    virtual void SwapSections(int ASectionID1, int ASectionID2);
    virtual void GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions);

    bool HasChild() const override { return true; }
    void ReadFromStream(TStream& ASource) override;
    void ReadItem(int AIndex, TStream& ASource) override;
    void ReadItemWithoutConvert(int AIndex, TStream& ASource) override;
    // Reports every question written, so a long save can show its progress.
    void WriteItemZEL40Format(int AIndex, int ARealIndex, TStream& ADest) override;
    void UpdateNodeText() override {}
    void SaveForClipboard(TStream& ADest) override;
    void ReadItemSectionsForClipboard(TStream& ASource) override;
    void SaveItemSectionsForClipboard(TStream& ADest) override;

    // Hands the container's question events to another container.
    void CopyQuestionLinksTo(TZELQuestionContainer& AOther) const;
    // Gives a question of this container its section events.
    void HandOverLinks(TQuestion* AQuestion);

protected:
    void QuestionRead(TQuestion* AQuestion, TStream& ASource);

    // The order beside each question: sorting reads no question.
    struct THiddenQuestion {
        int Order;
        std::unique_ptr<TQuestion> Question;
    };
    std::vector<THiddenQuestion> FHiddenQuestions;
    // While a file with stored orders is read: the order of the question
    // that took its place in the tree last.
    int FLastPlacedOrder = std::numeric_limits<int>::min();
};

class TZELQuestionSet : public TZELQuestionContainer {
public:
    int TimeLimit = 20;  // minutes

    virtual quint8 GetQuestionSetType() const { return qstQuestionSet; }
    virtual void ReadHeader(TStream& ASource);
    virtual void ReadHeaderWithOutConvert(TStream& ASource);
    virtual void WriteHeader(TStream& ADest);
    virtual void WriteHeaderZEL30Format(TStream& ADest);
    virtual void WriteHeaderZEL40Format(TStream& ADest);
    virtual void PrintAdditionalInfo(TRichDocument& ARichView, TZELPrintOptions APrintOptions);

    QString Caption() const override;
    quint8 ObjectTypeByte() const override { return GetQuestionSetType(); }
    int ImageIndex() const override { return 49; }
    int NodeKind() const override { return nkQuestionSet; }
    QString TypeAsString() const override;
    QString PromptForDelete() const override;
    QString TitleForDelete() const override;
    QString ClipboardFormat() const override;

    // A set record: type byte, header, question count, questions.
    void ReadFromStream(TStream& ASource) override;
    void ReadFromStreamWithOutConvert(TStream& ASource) override;
    void WriteToStream(TStream& ADest) override;
    void WriteToStreamZEL30Format(TStream& ADest) override;
    void WriteToStreamZEL40Format(int ARealIndex, TStream& ADest) override;
    void GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions) override;
};

class TZELTestlet : public TZELQuestionSet {
public:
    TZELTestlet();

    QString Title;
    TMemoryStream OverviewTextStream;
    int ExhibitCount = 0;
    TMemoryStream ExhibitDataStream;
    int ActivePageIndex = 0;
    // The scramble pair of the exhibit list of versions 31 to 34, recorded as
    // for questions (TQuestion::ScramblePair).
    int ScramblePair = -1;
    // The form of the exhibit list: as FormatVersion and ScramblePair say.
    const TZELCodec& ExhibitCodec() const;

    int PageCount() const { return static_cast<int>(FPageDataList.size()); }
    void AddPageData(std::unique_ptr<TCaseStudyPageData> APage);
    void ClearPages();
    void DeletePage(int AIndex);
    void SwapPages(int AIndex1, int AIndex2);
    TCaseStudyPageData* GetPageData(int AIndex) const;
    // Time limit and case study only, no questions, as the player reads a
    // testlet: the exhibit list stays in the form FormatVersion says (set
    // FormatVersion first), nothing is converted. Read with AFileCodec, the
    // codec of the file; without one, with ReadCodec().
    void LoadOnlyCaseStudy(TStream& ASource);
    void LoadOnlyCaseStudy(TStream& ASource, const TZELCodec& AFileCodec);
    void ConvertExhibit_ZEL2_to_ZEL4();
    void ConvertExhibit_ZEL3_to_ZEL4();

    quint8 GetQuestionSetType() const override { return qstTestlet; }
    void ReadHeader(TStream& ASource) override;
    void ReadHeaderWithOutConvert(TStream& ASource) override;
    void WriteHeader(TStream& ADest) override;
    void WriteHeaderZEL30Format(TStream& ADest) override;
    void WriteHeaderZEL40Format(TStream& ADest) override;
    void PrintAdditionalInfo(TRichDocument& ARichView, TZELPrintOptions APrintOptions) override;

    QString Caption() const override;
    int ImageIndex() const override { return 48; }
    int NodeKind() const override { return nkTestlet; }
    QString TypeAsString() const override;
    QString PromptForDelete() const override;
    QString TitleForDelete() const override;
    bool FindText(const QString& ATextToFind, TRVESearchOptions AOptions) override;
    void ReplaceStyle(TReplaceStyleStorage& AStorage) override;

private:
    void ReadCaseStudy(TStream& ASource, int AVersion, const TZELCodec& ACodec);
    void WriteCaseStudy(TStream& ADest, const TZELCodec& ACodec);

    std::vector<std::unique_ptr<TCaseStudyPageData>> FPageDataList;
};

using TQuestionSetClass = std::unique_ptr<TZELQuestionSet> (*)();
// 0 a question set, 1 a testlet; anything else raises EZELUnknownQuestionSetType.
TQuestionSetClass GetQuestionSetClass(quint8 ASetType);

}  // namespace zel
