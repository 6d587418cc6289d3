#pragma once

// Common part of the picture question views (select and place, point and
// shoot, hot area): the question text on top, a splitter, and below it the
// picture with its layers or, while the answer is shown, the answer view
// (the answer table with the answer picture drawn over a copy of the
// background). The answer is built the first time a question shows it and
// only shown or hidden afterwards.

#include <QImage>
#include <QPointer>

#include "views/controls/SuperRichView.h"
#include "views/ViewFrameUnit.h"

class QSplitter;

namespace zel {

class TCustomLayer;
class TLayerCollection;
class TNewScrollView32;
class TImageQuestion;

class TPictureViewFrame : public TViewFrame {
    Q_OBJECT
public:
    TRichView* GetQuestionRichView() const override { return FQuestionRichView; }
    TSuperRichView* GetQuestionSuperRichView() const override { return FSuperRichView; }
    QWidget* GetScrollControl() const override { return FQuestionView; }
    TRichView* GetExplanationRichView() const override { return FAnswerRichView; }
    TSuperRichView* GetExplanationSuperRichView() const override { return FExplanationRichView; }
    TSuperScrollView* GetSuperScrollView() const override { return FSuperScrollView; }
    TMemoryStream& GetExplanationStream(TQuestion& AQuestion) override;

    void SetStyle(TRVStyle* AStyle) override;
    void SetScrollToBegin() override;
    void UpdateScrollView() override;
    void Clear() override;

    // The picture view's image control and its layers.
    TNewScrollView32* PictureView() const;
    TLayerCollection& Layers() const;
    QSplitter* HorizontalSplitter() const { return FSplitter; }
    // Whether a usable background picture was loaded.
    bool HasPicture() const;

protected:
    TPictureViewFrame(QWidget* AOwner, TViewFrameBuild ABuild, int AQuestionHeight);

    void CreateControls() override;
    void BuildBodyGrouped(TQuestion& AQuestion) override { BuildBody(AQuestion); }
    void LoadExplanation(TQuestion& AQuestion) override;
    void AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) override;
    void RefreshAnswerPart() override;
    // The answer lives in the answer view, not in the question document.
    void AddAnswerBlock() override {}
    void RemoveAnswerBlock() override {}

    // Loads the question's background into the picture view; false when it
    // has none that decodes (1 GIF, 2 JPEG, 3 PNG).
    bool LoadBackground(TImageQuestion& AQuestion);
    // The picture the answer view shows: the background with the answer
    // drawn on it.
    virtual QImage MakeAnswerPicture() const = 0;
    const QImage& Background() const { return FBackground; }

    // Mouse of the picture, after the layers had it; ALayer took the event.
    virtual void ScrollViewMouseDown(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) = 0;
    virtual void ScrollViewMouseMove(int AX, int AY, TCustomLayer* ALayer) = 0;
    virtual void ScrollViewMouseUp(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) = 0;
    virtual void ScrollViewMouseLeave() {}

    QSplitter* FSplitter = nullptr;
    QWidget* FQuestionView = nullptr;
    TSuperRichView* FSuperRichView = nullptr;  // nil in the designer's build
    TRichView* FQuestionRichView = nullptr;
    QWidget* FWhitePanel = nullptr;
    TSuperScrollView* FSuperScrollView = nullptr;
    TSuperRichView* FExplanationRichView = nullptr;
    TRichView* FAnswerRichView = nullptr;

private:
    void ShowAnswerView(bool AVisible);
    void BuildAnswerView();

    int FQuestionHeight;
    QImage FBackground;
    bool FQuestionBuilt = false;
    bool FAnswerBuilt = false;
};

}  // namespace zel
