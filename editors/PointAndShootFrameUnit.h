#pragma once

// The editor page of point-and-shoot questions (type 3), TPointAndShootFrame:
// the question and answer tab (text above the picture with the one target
// box, moved and sized with the handles or the arrow keys) and the preview
// (a button that opens the answer dialog, as the designer previews it).
//
// Driving it without the designer: set the TDesignFrame links (at least
// PrompterLink), InitializeControls(), then LoadObject(question) and
// SaveObject(question); LoadInspectorProperties() for the Background Image
// row.

#include "editors/PictureKindFrame.h"
#include "editors/ImageQuestionFrameUnit.h"
#include "editors/core/PicturePlaceLists.h"

namespace zel {

namespace designer {
class TPointAndShootViewFrame;
}

class TPointAndShootQuestionFrame : public TImageQuestionFrame {
    Q_OBJECT
public:
    explicit TPointAndShootQuestionFrame(QWidget* AOwner = nullptr, TEditorPrompter* APrompter = nullptr);

    void LoadQuestion(TImageQuestion* AQuestion);
    void SaveQuestion(TImageQuestion* AQuestion);
    void ImageChanged() override;
    void Clear() override;

    // The box's layer (tag -6); nil without a picture.
    TPositionedLayer* TargetBoxLayer() const { return FTargetBoxLayer; }
    TPictureRect BoxRect() const;
    bool AnswerIsDamaged() const { return FAnswerDamaged; }

protected:
    void PaintPlace(TPositionedLayer* ALayer, QPainter& ABuffer) override;

private:
    void CreateBox(const TPictureRect& ARect);

    TPositionedLayer* FTargetBoxLayer = nullptr;
    bool FAnswerDamaged = false;
};

class TPointAndShootFrame : public TPictureKindFrame {
    Q_OBJECT
public:
    explicit TPointAndShootFrame(QWidget* AOwner = nullptr);

    TPointAndShootQuestionFrame* QuestionFrame() const { return FQuestionFrame; }
    designer::TPointAndShootViewFrame* PreviewFrame() const { return FPreviewFrame; }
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

    void EditBackgroundImage();

private:
    TPointAndShootQuestionFrame* FQuestionFrame = nullptr;
    designer::TPointAndShootViewFrame* FPreviewFrame = nullptr;
    TPropertyRow* FIImageItem = nullptr;
};

}  // namespace zel
