/*
 * The collection is the root holder of the exam tree. It builds exams, questions and question
 * sets, files each one as a tree node that then owns it, and gives each new container the question
 * event links it needs. ReadItem reads one exam record with the collection's FileFormatVersion and
 * codec, adds the exam, and lends it the codec only while the exam reads its children. Question
 * counts, section renumbering, section swaps and print preview visit the exams in index order and
 * leave the work to each one. The Add methods fire OnFileChangedLink; ReadItem does not.
 */
#include "model/ZELExamCollection.h"

#include <QScopeGuard>

#include "model/ExamEncryption.h"
#include "model/RichTextRoutines.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"

namespace zel {

namespace {

// Brackets tree changes so that a view redraws once.
class TUpdateBracket {
public:
    // A null tree turns both BeginUpdate and EndUpdate into no-ops, and the destructor closes the
    // bracket even when the bracketed code throws.
    explicit TUpdateBracket(TNodeTree* ATree) : FTree(ATree) {
        if (FTree)
            FTree->BeginUpdate();
    }
    ~TUpdateBracket() {
        if (FTree)
            FTree->EndUpdate();
    }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TNodeTree* FTree;
};

}  // namespace

TZELExamCollection::~TZELExamCollection() = default;

// When no link is bound the call is skipped, so the Add methods also work without a listener.
void TZELExamCollection::FireFileChanged() {
    if (OnFileChangedLink)
        OnFileChangedLink(this);
}

void TZELExamCollection::CopyQuestionLinksTo(TZELQuestionContainer& AContainer) const {
    AContainer.OnQuestionLoadedLink = OnQuestionLoadedLink;
    AContainer.OnQuestionSectionChangedLink = OnQuestionSectionChangedLink;
    AContainer.OnBeforeQuestionDeletedLink = OnBeforeQuestionDeletedLink;
}

// The caption is stored even without a view, so Caption and DocumentName still answer; without a
// view no node is made and FVirtualNode is left as it was.
void TZELExamCollection::InitializeExamTree(const QString& ADocumentName) {
    FExamTreeCaption = ADocumentName;
    if (!FExamVirtualTreeView)
        return;
    TTreeNode* node = FExamVirtualTreeView->AddChild(nullptr);
    // The document owns its collection; the node only shows it.
    node->SetDataLink(FExamTreeCaption, ImageIndex(), ImageIndex(), this);
    FVirtualNode = node;
}

// Index 0 gives "A" and index 2 gives "C".
QString TZELExamCollection::ItemNumberText(int AIndex) const { return QString(QChar(65 + AIndex)); }

// Items that are not exams make GetExam's dynamic_cast return nullptr, so they add nothing.
int TZELExamCollection::GetTotalQuestionCount() {
    int total = 0;
    const int count = ItemCount();
    for (int i = 0; i < count; ++i)
        if (TZELExam* exam = GetExam(i))
            total += exam->GetTotalQuestionCount();
    return total;
}

// AIndex is ignored: the exam is always appended. A type byte that GetExamClass does not know
// raises before anything reaches the tree.
void TZELExamCollection::ReadItem(int /*AIndex*/, TStream& ASource) {
    const int version = FileFormatVersion;
    // The size is read only to move past it; its value is discarded.
    if (FileVersionHasSizePrefix(version))
        ReadScrambledInt40(ASource);  // the size of the exam record
    // A codec set for the file being read wins over the default codec of the version.
    const TZELCodec& codec = FileCodecLink ? *FileCodecLink : CodecOfVersion(version);
    const quint8 type = ReadStreamByte(ASource);
    const QString title = FileVersionHasExamTitles(version) ? codec.ReadString(ASource) : QString();
    std::unique_ptr<TZELExam> owned = GetExamClass(type)();
    TZELExam* exam = owned.get();
    exam->FormatVersion = version;
    // A stored title names the item; with no title, AddItem returns the title the exam takes.
    if (!title.isEmpty()) {
        exam->ExamTitle = title;
        AddItemWithTitle(exam, title);
    } else {
        exam->ExamTitle = AddItem(exam);
    }
    // Ownership is released only after the add succeeded, so a throwing add still frees the exam
    // through the unique_ptr.
    owned.release();  // the node owns it
    CopyQuestionLinksTo(*exam);
    exam->FileCodecLink = &codec;
    // The guard clears the link on every exit, a throwing ReadFromStream included, so the exam
    // never keeps the codec pointer past this read.
    const auto forgetCodec = qScopeGuard([exam] { exam->FileCodecLink = nullptr; });
    exam->ReadFromStream(ASource);
    // In versions that store an order, the exam sorts its questions before AddQuestions runs.
    if (FileVersionHasStoredOrder(version)) {
        exam->SortQuestions();
        exam->AddQuestions();
    }
}

// Clearing the view also removes the collection's own node, so FVirtualNode is reset rather than
// left pointing at it.
void TZELExamCollection::Clear() {
    if (FExamVirtualTreeView)
        FExamVirtualTreeView->Clear();
    FVirtualNode = nullptr;
}

TZELExam* TZELExamCollection::AddNewExam(TExamType AExamType) {
    std::unique_ptr<TZELExam> exam = GetExamClass(AExamType)();
    TZELExam* result = exam.get();
    {
        // The bracket closes before SetSelected, so the selection happens outside the batched
        // update.
        TUpdateBracket bracket(FExamVirtualTreeView);
        result->ExamTitle = AddItem(result);
        exam.release();
        CopyQuestionLinksTo(*result);
    }
    result->SetSelected(true);
    FireFileChanged();
    return result;
}

// A null parent returns nullptr before any question is made; the links are handed over after the
// tree update ends.
TQuestion* TZELExamCollection::AddNewQuestion(TZELQuestionContainer* AParent, quint8 AQuestionType) {
    if (!AParent)
        return nullptr;
    std::unique_ptr<TQuestion> question = TQuestion::GetQuestionClass(AQuestionType)();
    question->AssignQuestionType(AQuestionType);
    TQuestion* result = question.get();
    {
        TUpdateBracket bracket(FExamVirtualTreeView);
        AParent->AddItem(result);
        question.release();
    }
    AParent->HandOverLinks(result);
    FireFileChanged();
    return result;
}

// Any parent that is not a case-study exam returns nullptr before a set is made. The set takes its
// links from the exam, not from the collection, and is added without an update bracket.
TZELQuestionSet* TZELExamCollection::AddNewQuestionSet(TTreeNodeHolder* AParentObject, quint8 AQuestionSetType) {
    auto* exam = dynamic_cast<TZELCaseStudyExam*>(AParentObject);
    if (!exam)
        return nullptr;
    std::unique_ptr<TZELQuestionSet> set = GetQuestionSetClass(AQuestionSetType)();
    TZELQuestionSet* result = set.get();
    exam->AddItem(result);
    set.release();
    exam->CopyQuestionLinksTo(*result);
    FireFileChanged();
    return result;
}

// The walk begins at the node next to or before AFromObject, follows GetNext or GetPrevious, and
// stops at the end of the tree without wrapping round.
TTreeNodeHolder* TZELExamCollection::FindObjectWithText(const QString& ATextToFind, TTreeNodeHolder* AFromObject,
                                                        TRVESearchOptions AOptions) {
    TNodeTree* tree = FExamVirtualTreeView;
    if (!tree || !AFromObject || !AFromObject->VirtualNode())
        return nullptr;
    const bool down = AOptions & rvseoDown;
    TTreeNode* node = AFromObject->VirtualNode();
    for (node = down ? tree->GetNext(node) : tree->GetPrevious(node); node;
         node = down ? tree->GetNext(node) : tree->GetPrevious(node)) {
        // Nodes without a holder are passed over.
        TTreeNodeHolder* holder = HolderOfNode(node);
        if (holder && holder->FindText(ATextToFind, AOptions))
            return holder;
    }
    return nullptr;
}

// The collection's own searchable text is the document description, fetched fresh into a memory
// stream on each call; without a source link it finds nothing.
bool TZELExamCollection::FindText(const QString& ATextToFind, TRVESearchOptions AOptions) {
    if (!DescriptionSourceLink)
        return false;
    TMemoryStream description;
    DescriptionSourceLink(description);
    return SearchTextInRVF(ATextToFind, description, AOptions);
}

void TZELExamCollection::ReplaceSectionID(int AFromSectionID, int AToSectionID) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i)
        if (TZELExam* exam = GetExam(i))
            exam->ReplaceSectionID(AFromSectionID, AToSectionID);
}

void TZELExamCollection::SwapSections(int ASectionID1, int ASectionID2) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i)
        if (TZELExam* exam = GetExam(i))
            exam->SwapSections(ASectionID1, ASectionID2);
}

// Each exam appends its preview to the same rich document, in index order.
void TZELExamCollection::GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i)
        if (TZELExam* exam = GetExam(i))
            exam->GetPrintPreview(ARichView, APrintOptions);
}

}  // namespace zel
