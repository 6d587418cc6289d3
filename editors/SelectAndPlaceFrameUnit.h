#pragma once

// The editor page of select-and-place questions (type 2),
// TSelectAndPlaceFrame, with three tabs: the question tab (text above the
// picture, where the author draws, moves, sizes, groups and deletes source
// objects and target places), the answer tab (the author drags objects onto
// places as a candidate would: that is the correct answer) and the preview
// (a button that opens the answer dialog).
//
// The correct answer lives in two places while the page is open: as drawn
// on the answer tab, and as the place list's holdings on the question tab.
// Leaving the answer tab and SaveObject copy it from the first to the
// question and to the second; entering the answer tab saves the question
// tab and reloads the answer tab from the question.
//
// Driving it without the designer: set the TDesignFrame links (at least
// PrompterLink; PropertyInspectorLink for the rows), InitializeControls(),
// then LoadObject(question), SaveObject(question), LoadInspectorProperties().
// The property manager changes the drag type of several questions through
// SetDragDropType.

#include "editors/PictureKindFrame.h"
#include "editors/ImageQuestionFrameUnit.h"
#include "editors/core/PicturePlaceLists.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELQuestion.h"

namespace zel {

class TPictureScrollView;
class TPlaceBoardView;

namespace designer {
class TSelectAndPlaceViewFrame;
}

class TSelectAndPlaceQuestionFrame : public TImageQuestionFrame {
    Q_OBJECT
public:
    explicit TSelectAndPlaceQuestionFrame(QWidget* AOwner = nullptr, TEditorPrompter* APrompter = nullptr);

    void LoadQuestion(TImageQuestion* AQuestion);
    void SaveQuestion(TImageQuestion* AQuestion);
    // The correct answer again from the question (after the answer tab).
    void UpdateCorrectAnswerData(TImageQuestion* AQuestion);
    // Every source object on its own place, every target empty.
    void ResetCorrectAnswer();
    void ImageChanged() override;
    void Clear() override;

    // The selected place's group, -1 without a selection.
    int GroupIndex() const;
    void SetGroupIndex(int AValue);

    const TPlaceList& Places() const { return FPlaces; }
    bool DataIsDamaged() const { return FDataDamaged; }

protected:
    void PaintPlace(TPositionedLayer* ALayer, QPainter& ABuffer) override;
    QColor CreationColor() const override;
    int PlaceCount() const override { return FPlaces.Count(); }
    TPictureRect PlaceRect(int AIndex) const override { return FPlaces.Place(AIndex).Rect; }
    void SetPlaceRect(int AIndex, const TPictureRect& ARect) override { FPlaces.Place(AIndex).Rect = ARect; }
    int AddPlace(const TPictureRect& ARect) override;
    void DeletePlace(int AIndex) override { FPlaces.Delete(AIndex); }
    void MakePlacesSameSize(int ASelected) override { FPlaces.MakeSameSize(ASelected, PictureSize()); }

private:
    TPlaceList FPlaces;
    bool FDataDamaged = false;
};

class TSelectAndPlaceAnswerFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSelectAndPlaceAnswerFrame(QWidget* AOwner = nullptr);

    std::function<void()> OnContentChanged;

    void LoadQuestion(TImageQuestion* AQuestion);
    // Writes the correct answer when it changed (or none was stored).
    void SaveQuestion(TImageQuestion* AQuestion);
    // Every object home, every target empty.
    void Reset();
    void Clear();
    bool MouseWheel(int AX, int AY, int ADelta);

    TNewScrollView32* ScrollView() const { return FScrollView; }
    TPlaceBoardView* Places() const { return FPlaces; }
    bool RequireSaving() const { return FRequireSaving; }

private:
    // AKeepCuts: the places' pieces of the picture stay for the next load.
    void Clear(bool AKeepCuts);

    TPictureScrollView* FScrollBox;
    TNewScrollView32* FScrollView;
    TPlaceBoardView* FPlaces;
    bool FRequireSaving = false;
    bool FDataDamaged = false;
};

class TSelectAndPlaceFrame : public TPictureKindFrame, public TPropertyPageSetters {
    Q_OBJECT
public:
    explicit TSelectAndPlaceFrame(QWidget* AOwner = nullptr);

    TSelectAndPlaceQuestionFrame* QuestionFrame() const { return FQuestionFrame; }
    TSelectAndPlaceAnswerFrame* CorrectAnswerFrame() const { return FCorrectAnswerFrame; }
    designer::TSelectAndPlaceViewFrame* PreviewFrame() const { return FPreviewFrame; }
    TPropertyRow* ImageItem() const { return FIImageItem; }
    TPropertyRow* DragTypeItem() const { return FIDragObjectTypeListItem; }
    TPropertyRow* GroupIndexItem() const { return FIGroupIndexItem; }
    TImageQuestion* ImageQuestion() const;

    void SetDragDropType(TDragDropType AValue);
    // The same for the property manager, when AQuestion is the one shown.
    bool SetDragDropType(TQuestion* AQuestion, int AValue) override;
    void EditBackgroundImage();

    void Clear() override;
    void TabSetChange(int ANewTab, bool& AAllowChange) override;
    bool HasQuestionEditor() override { return false; }
    void InspectorItemSelected() override;
    void InitializeControls() override;
    void LoadObject(TTreeNodeHolder* AObject) override;
    void SaveObject(TTreeNodeHolder* AObject) override;
    void UpdatePreview() override;
    void LoadInspectorProperties() override;

protected:
    void ReloadAnswerTab() override;

private:
    void ShowAnswerTab();
    // The Group Index row follows the selected place.
    void SelectionChanged();

    TSelectAndPlaceQuestionFrame* FQuestionFrame = nullptr;
    TSelectAndPlaceAnswerFrame* FCorrectAnswerFrame = nullptr;
    designer::TSelectAndPlaceViewFrame* FPreviewFrame = nullptr;
    TPropertyRow* FCatSelectedObject = nullptr;
    TPropertyRow* FIImageItem = nullptr;
    TPropertyRow* FIDragObjectTypeListItem = nullptr;
    TPropertyRow* FIGroupIndexItem = nullptr;
};

}  // namespace zel
