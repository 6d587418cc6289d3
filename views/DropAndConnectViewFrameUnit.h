#pragma once

// The view of drop-and-connect questions (type 7): the question text above a
// splitter, the drag area with its engine below. While the answer shows, the
// explanation view (the "Answer:" table with the picture of the designer's
// correct layout) takes the drag area's place; the candidate's boxes and
// relationships stay in the engine meanwhile.
//
// QuestionState: the engine's (box positions, relationships with their
// label positions, selection, WasActivity). A damaged state is no answer.

#include <QPointer>

#include "views/DropAndConnectEngine.h"
#include "views/ViewFrameUnit.h"

class QAction;
class QMenu;
class QSplitter;

namespace zel {

class TFlatScrollBox;

class TDropAndConnectViewFrame : public TViewFrame {
    Q_OBJECT
public:
    explicit TDropAndConnectViewFrame(QWidget* AOwner = nullptr,
                                      TViewFrameBuild ABuild = TViewFrameBuild::vfbPlayer);
    ~TDropAndConnectViewFrame() override;

    TDropAndConnectEngine* Engine() const { return FDropAndConnectEngine.get(); }
    TFlatScrollBox* DragArea() const { return FDragArea; }
    QSplitter* HorizontalSplitter() const { return FHorizontalSplitter; }
    QMenu* RelationshipPopupMenu() const { return FRelationshipPopupMenu; }
    QAction* mnuRelationshipReverse() const { return FmnuRelationshipReverse; }
    QAction* mnuRelationshipDelete() const { return FmnuRelationshipDelete; }
    QAction* acRelationshipDelete() const { return FacRelationshipDelete; }
    QWidget* ExplanationView() const { return FExplanationView; }

    void LoadState(TStream* ASourceStream) override;
    void SaveState(TStream* ADestStream) override;
    void Reset() override;
    void Clear() override;
    void SetStyle(TRVStyle* AStyle) override;
    void SetColorSchemeMode(int AMode) override;
    void SetSplitterHeight(int AValue) override;

    TRichView* GetQuestionRichView() const override { return FQuestionRichView; }
    TSuperRichView* GetQuestionSuperRichView() const override { return FQuestionSuperRichView; }
    TRichView* GetExplanationRichView() const override { return FExplanationRichView; }
    TSuperRichView* GetExplanationSuperRichView() const override { return FExplanationSuperRichView; }
    QWidget* GetScrollControl() const override { return FQuestionView; }
    TMemoryStream& GetExplanationStream(TQuestion& AQuestion) override;

protected:
    void CreateControls() override;
    void BuildBody(TQuestion& AQuestion) override;
    void AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) override;
    void LoadExplanation(TQuestion& AQuestion) override;
    void RefreshAnswerPart() override;
    void AddAnswerBlock() override;
    void AfterAnswerBlock() override {}
    void RemoveAnswerBlock() override {}
    int GetSplitterHeight() const override;
    QString GetReviewString() const override;
    int GetUserScore() const override;
    QString GetUserResponseForReview() const override;

private:
    void AnswerChanged();

    QSplitter* FHorizontalSplitter = nullptr;
    QWidget* FQuestionView = nullptr;
    TSuperRichView* FQuestionSuperRichView = nullptr;
    TRichView* FQuestionRichView = nullptr;
    QWidget* FAnswerPart = nullptr;
    QWidget* FExplanationView = nullptr;
    TSuperRichView* FExplanationSuperRichView = nullptr;
    TRichView* FExplanationRichView = nullptr;
    TFlatScrollBox* FDragArea = nullptr;
    QMenu* FRelationshipPopupMenu = nullptr;
    QAction* FmnuRelationshipReverse = nullptr;
    QAction* FmnuRelationshipDelete = nullptr;
    QAction* FacRelationshipDelete = nullptr;
    std::unique_ptr<TDropAndConnectEngine> FDropAndConnectEngine;
};

}  // namespace zel
