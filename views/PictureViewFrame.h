#pragma once

// Common part of the picture question views (select and place, point and
// shoot, hot area): the question text on top, a splitter, and below it the
// picture with its layers or, while the answer is shown, the answer view
// (the answer table with the answer picture drawn over a copy of the
// background). The answer is built the first time a question shows it and
// only shown or hidden afterwards.
//
// Pictures can be large (thousands of pixels a side): the background is
// decoded once per question and shared by the picture view and the place
// cut-outs, the answer picture is drawn on a reduced copy, and a picture
// larger than the views can hold shows a message in its place.

#include <QImage>
#include <QPointer>

#include "services/base/ImageLayers.h"
#include "views/controls/SuperRichView.h"
#include "views/PaneSplitter.h"
#include "views/ViewFrameUnit.h"

class QLabel;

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
    // Whether the question's picture was left out for its size (the message
    // shows in its place).
    bool PictureTooLarge() const { return FPictureTooLarge; }
    QLabel* PictureMessage() const { return FPictureMessage; }

    // The largest picture the views decode, in pixels, and the longest side
    // of an answer picture: a larger answer is drawn reduced.
    static constexpr qint64 kMaxPicturePixels = 40'000'000;
    static constexpr int kMaxAnswerSide = 2048;

protected:
    QList<QWidget*> AnswerInputWidgets() const override { return {PictureView()}; }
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
    // drawn on it. Subclasses draw on AnswerCanvas() and map picture
    // coordinates onto it with ToAnswer.
    virtual QImage MakeAnswerPicture() const = 0;
    const QImage& Background() const { return FBackground; }
    // The background at the answer picture's size (a copy to draw on).
    QImage AnswerCanvas() const;
    // Picture coordinates on the answer canvas; unchanged when the answer is
    // drawn at full size.
    TFloatRect ToAnswer(const TFloatRect& ARect) const;
    QRect ToAnswer(const QRect& ARect) const;

    // Mouse of the picture, after the layers had it; ALayer took the event.
    virtual void ScrollViewMouseDown(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) = 0;
    virtual void ScrollViewMouseMove(int AX, int AY, TCustomLayer* ALayer) = 0;
    virtual void ScrollViewMouseUp(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) = 0;
    virtual void ScrollViewMouseLeave() {}

    TPaneSplitter* FSplitter = nullptr;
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
    QString PictureMessageText() const;

    int FQuestionHeight;
    QImage FBackground;
    QLabel* FPictureMessage = nullptr;
    bool FPictureTooLarge = false;
    QSize FPictureSize;   // as the file gives it, also when left out
    double FAnswerScale = 1.0;
    bool FQuestionBuilt = false;
    bool FAnswerBuilt = false;
};

}  // namespace zel
