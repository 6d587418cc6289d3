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

#include "editors/DesignFrameUnit.h"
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
    void PlaceCreated(const TPictureRect& ARect) override;
    void LayerChanged(TPositionedLayer* ALayer) override;
    void DeleteSelected() override;
    void MakeSameSizeOfSelected() override;
    bool CanDeleteSelected() const override { return SelectedLayer() && SelectedLayer()->Tag >= 0; }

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
    void MouseWheel(int AX, int AY, int ADelta);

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

class THotAreaFrame : public TDesignFrame {
    Q_OBJECT
public:
    explicit THotAreaFrame(QWidget* AOwner = nullptr);

    THotAreaQuestionFrame* QuestionFrame() const { return FQuestionFrame; }
    THotAreaAnswerFrame* CorrectAnswerFrame() const { return FCorrectAnswerFrame; }
    designer::THotAreaViewFrame* PreviewFrame() const { return FPreviewFrame; }
    TPropertyRow* ImageItem() const { return FIImageItem; }
    TImageQuestion* ImageQuestion() const;

    void Clear() override;
    bool GetAllowScroll() override;
    void FillTabs(QStringList& ATabs) override;
    void TabSetChange(int ANewTab, bool& AAllowChange) override;
    bool HasQuestionEditor() override { return false; }
    QWidget* GetPagedControl(int AIndex) override;
    void SetCurrentTab(TFrameTab AValue) override;
    void InspectorItemSelected() override;
    bool GetPreviewIsActive() override;
    int GetSplitterHeight() override;
    void SetSplitterHeight(int AValue) override;
    TFrameTab TabIndexToFrameTab(int AIndex) override;
    TRichViewEditWrapper* GetRichViewEditWrapper() override;
    void InitializeControls() override;
    void BeginEdit() override;
    void LoadObject(TTreeNodeHolder* AObject) override;
    void SaveObject(TTreeNodeHolder* AObject) override;
    void UpdatePreview() override;
    void LoadInspectorProperties() override;
    void MouseWheel(int AX, int AY, int ADelta) override;

    // The Background Image row's button: the dialog, then the page follows.
    void EditBackgroundImage();

private:
    int TabIndex() const;

    THotAreaQuestionFrame* FQuestionFrame = nullptr;
    THotAreaAnswerFrame* FCorrectAnswerFrame = nullptr;
    designer::THotAreaViewFrame* FPreviewFrame = nullptr;
    TPropertyRow* FIImageItem = nullptr;
};

}  // namespace zel
