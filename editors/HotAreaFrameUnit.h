#pragma once

// The editor page of hot-area questions (type 9), THotAreaFrame, with its
// three tabs: the question tab (text above the picture, where the author
// draws, moves, sizes and deletes areas), the answer tab (clicking an area
// marks it correct or not) and the preview (the designer's hot-area view).
//
// The page is made once and reused for every hot-area question. To drive it
// without the designer: set the TDesignFrame links (at least PrompterLink;
// PropertyInspectorLink for the grid rows), call InitializeControls(), then
// LoadObject(question) to show one, SaveObject(question) to write it back,
// LoadInspectorProperties() for its rows.

#include "editors/PictureKindFrame.h"
#include "editors/ImageQuestionFrameUnit.h"
#include "editors/core/PicturePlaceLists.h"

#include <QPointer>

namespace zel {

class TNewScrollView32;
class TPictureScrollView;

namespace designer {
class THotAreaViewFrame;
}

class THotAreaQuestionFrame : public TImageQuestionFrame {
    Q_OBJECT
public:
    explicit THotAreaQuestionFrame(QWidget* AOwner = nullptr, TEditorPrompter* APrompter = nullptr);

    void LoadQuestion(TImageQuestion* AQuestion);
    void SaveQuestion(TImageQuestion* AQuestion);
    // The correct flags again from the question (after the answer tab).
    void UpdateCorrectAnswerData(TImageQuestion* AQuestion);
    void ImageChanged() override;
    void Clear() override;

    const THotAreaList& Areas() const { return FAreas; }
    // The stored areas could not be read: nothing of them is rewritten.
    bool DataIsDamaged() const { return FDataDamaged; }

protected:
    void PaintPlace(TPositionedLayer* ALayer, QPainter& ABuffer) override;
    int PlaceCount() const override { return FAreas.Count(); }
    TPictureRect PlaceRect(int AIndex) const override { return FAreas.Area(AIndex).Rect; }
    void SetPlaceRect(int AIndex, const TPictureRect& ARect) override { FAreas.Area(AIndex).Rect = ARect; }
    int AddPlace(const TPictureRect& ARect) override { return FAreas.Add(ARect); }
    void DeletePlace(int AIndex) override { FAreas.Delete(AIndex); }
    void MakePlacesSameSize(int ASelected) override { FAreas.MakeSameSize(ASelected, PictureSize()); }

private:
    void BuildLayers();
    THotAreaList FAreas;
    bool FDataDamaged = false;
};

class THotAreaAnswerFrame : public QWidget {
    Q_OBJECT
public:
    explicit THotAreaAnswerFrame(QWidget* AOwner = nullptr);

    std::function<void()> OnContentChanged;

    void LoadQuestion(TImageQuestion* AQuestion);
    void SaveQuestion(TImageQuestion* AQuestion);
    void Clear();
    bool MouseWheel(int AX, int AY, int ADelta);

    TNewScrollView32* ScrollView() const { return FScrollView; }
    const THotAreaList& Areas() const { return FAreas; }
    TPositionedLayer* AreaLayer(int AIndex) const { return FAreaLayers.at(size_t(AIndex)); }
    TPositionedLayer* HotAreaHoverLayer() const { return FHotAreaHoverLayer; }
    bool RequireSaving() const { return FRequireSaving; }

private:
    void PaintArea(TPositionedLayer* ALayer, QPainter& ABuffer, int AAlpha, bool AOutline);

    TPictureScrollView* FScrollBox;
    TNewScrollView32* FScrollView;
    THotAreaList FAreas;
    std::vector<TPositionedLayer*> FAreaLayers;
    TPositionedLayer* FHotAreaHoverLayer = nullptr;
    bool FRequireSaving = false;
    bool FDataDamaged = false;
};

class THotAreaFrame : public TPictureKindFrame {
    Q_OBJECT
public:
    explicit THotAreaFrame(QWidget* AOwner = nullptr);

    THotAreaQuestionFrame* QuestionFrame() const { return FQuestionFrame; }
    THotAreaAnswerFrame* CorrectAnswerFrame() const { return FCorrectAnswerFrame; }
    designer::THotAreaViewFrame* PreviewFrame() const { return FPreviewFrame; }
    TPropertyRow* ImageItem() const { return FIImageItem; }
    TImageQuestion* ImageQuestion() const;

    void Clear() override;
    void TabSetChange(int ANewTab, bool& AAllowChange) override;
    bool HasQuestionEditor() override { return false; }
    void InspectorItemSelected() override;
    void InitializeControls() override;
    void LoadObject(TTreeNodeHolder* AObject) override;
    void SaveObject(TTreeNodeHolder* AObject) override;
    void UpdatePreview() override;
    void LoadInspectorProperties() override;

    // The Background Image row's button: the dialog, then the page follows.
    void EditBackgroundImage();

protected:
    void ReloadAnswerTab() override;

private:
    THotAreaQuestionFrame* FQuestionFrame = nullptr;
    THotAreaAnswerFrame* FCorrectAnswerFrame = nullptr;
    designer::THotAreaViewFrame* FPreviewFrame = nullptr;
    TPropertyRow* FIImageItem = nullptr;
};

}  // namespace zel
