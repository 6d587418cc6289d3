#pragma once

// Root of an exam document: the top node of the exam tree, whose children
// are the exams, lettered A, B, C...

#include <QString>

#include <functional>

#include "model/ZELExam.h"

namespace zel {

class TZELExamCollection : public TZELProgressNotifier {
public:
    using TNotifyEvent = std::function<void(TTreeNodeHolder* ASender)>;
    // Fills the stream with the document description as stored RVF.
    using TDescriptionSource = std::function<void(TMemoryStream& ADest)>;

    TZELExamCollection() = default;
    ~TZELExamCollection() override;

    int FileFormatVersion = 11;
    // While a file is read: the codec of that file (its own pair and key
    // block), handed to every exam with the version. Unset, the codec of
    // FileFormatVersion reads.
    const TZELCodec* FileCodecLink = nullptr;
    TNotifyEvent OnFileChangedLink;
    TOnQuestionLoadedEvent OnQuestionLoadedLink;
    TOnQuestionSectionChangedEvent OnQuestionSectionChangedLink;
    TOnBeforeQuestionDeletedEvent OnBeforeQuestionDeletedLink;
    TDescriptionSource DescriptionSourceLink;

    // Binds the collection to a new top-level node of its tree, which does
    // not own it: the document does, and clears the tree (Clear) before it
    // frees the collection.
    void InitializeExamTree(const QString& ADocumentName);
    TZELExam* GetExam(int AIndex) { return dynamic_cast<TZELExam*>(GetItem(AIndex)); }
    int GetTotalQuestionCount();
    TZELExam* AddNewExam(TExamType AExamType);
    TQuestion* AddNewQuestion(TZELQuestionContainer* AParent, quint8 AQuestionType);
    // Only under a case-study exam; nullptr under anything else.
    TZELQuestionSet* AddNewQuestionSet(TTreeNodeHolder* AParentObject, quint8 AQuestionSetType);
    // The first holder after (rvseoDown) or before AFromObject in document
    // order whose FindText answers true; AFromObject itself is never asked.
    TTreeNodeHolder* FindObjectWithText(const QString& ATextToFind, TTreeNodeHolder* AFromObject,
                                        TRVESearchOptions AOptions);
    void ReplaceSectionID(int AFromSectionID, int AToSectionID);
    void SwapSections(int ASectionID1, int ASectionID2);
    void GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions);

    QString Caption() const override { return FExamTreeCaption; }
    quint8 ObjectTypeByte() const override { return 0; }
    int ImageIndex() const override { return 44; }
    int NodeKind() const override { return nkExamCollection; }
    QString ItemNumberText(int AIndex) const override;
    bool HasChild() const override { return true; }
    QString PromptForDelete() const override { return QString(); }
    QString TitleForDelete() const override { return QString(); }
    void ReadItem(int AIndex, TStream& ASource) override;
    void ReadItemWithoutConvert(int AIndex, TStream& ASource) override { ReadItem(AIndex, ASource); }
    // Empties the whole tree: every holder but the collection goes with it.
    void Clear() override;
    bool FindText(const QString& ATextToFind, TRVESearchOptions AOptions) override;

    // Hands the collection's question events to an exam.
    void CopyQuestionLinksTo(TZELQuestionContainer& AContainer) const;

private:
    void FireFileChanged();

    QString FExamTreeCaption;
};

}  // namespace zel
