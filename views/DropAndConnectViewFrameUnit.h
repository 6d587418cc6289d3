#pragma once

// The view of drop-and-connect questions (type 7): the question text above a
// splitter, the drag area with its engine below. While the answer shows, the
// explanation view (the "Answer:" table with the picture of the designer's
// correct layout) takes the drag area's place; the candidate's boxes and
// relationships stay in the engine meanwhile.
//
// QuestionState: the engine's (box positions, relationships with their
// label positions, selection, WasActivity). A damaged state is no answer.

#include <memory>

#include "views/DropAndConnectEngine.h"
#include "views/SplitAnswerViewFrame.h"

class QAction;
class QMenu;

namespace zel {

class TFlatScrollBox;

class TDropAndConnectViewFrame : public TSplitAnswerViewFrame {
    Q_OBJECT
public:
    explicit TDropAndConnectViewFrame(QWidget* AOwner = nullptr,
                                      TViewFrameBuild ABuild = TViewFrameBuild::vfbPlayer);
    ~TDropAndConnectViewFrame() override;

    TDropAndConnectEngine* Engine() const { return FDropAndConnectEngine.get(); }
    TFlatScrollBox* DragArea() const { return FDragArea; }
    QMenu* RelationshipPopupMenu() const { return FRelationshipPopupMenu; }
    QAction* mnuRelationshipReverse() const { return FmnuRelationshipReverse; }
    // The menu's delete item; the Delete key in the player's build.
    QAction* acRelationshipDelete() const { return FacRelationshipDelete; }

    void LoadState(TStream* ASourceStream) override;
    void SaveState(TStream* ADestStream) override;
    void Reset() override;
    void SetColorSchemeMode(int AMode) override;

protected:
    void CreateControls() override;
    QWidget* AnswerControl() const override;
    void ClearAnswerControl() override;
    void ReadOnlyChanged() override;
    void BuildBody(TQuestion& AQuestion) override;
    void AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) override;
    void AddAnswerBlock() override;
    QString GetReviewString() const override;
    int GetUserScore() const override;
    QString GetUserResponseForReview() const override;

private:
    TFlatScrollBox* FDragArea = nullptr;
    QMenu* FRelationshipPopupMenu = nullptr;
    QAction* FmnuRelationshipReverse = nullptr;
    QAction* FacRelationshipDelete = nullptr;
    std::unique_ptr<TDropAndConnectEngine> FDropAndConnectEngine;
};

}  // namespace zel
