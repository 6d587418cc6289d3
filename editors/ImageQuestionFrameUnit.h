#pragma once

// The base of the question tabs of the three picture kinds (select and
// place, point and shoot, hot area): the question text editor above a tool
// palette and a zoomable picture with layers. It carries what the three
// share: the background picture (dropped files, paste, clear, a picture
// that does not decode), zoom 0.5 to 8 keeping the centre, drawing a new
// rectangle with a palette tool, the handles of the selected rectangle and
// its arrow-key nudges, and outlines as thick as the zoom's whole part.
//
// Layers: places and areas carry their list position in Tag; the creation
// frame is -5, the handles -4, the point-and-shoot box -6.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "editors/PictureScrollView.h"
#include "editors/core/PictureEditing.h"
#include "services/base/ImageLayers.h"
#include "editors/ZELRVFControlManager.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSlider;
class QToolBar;

namespace zel {

class TCellStack;
class TPaneSplitter;
class TEditorPrompter;
class TImageQuestion;
class TNewScrollView32;
class TPictureScrollView;
class TPropertyRow;
class TRichViewEditWrapper;
class TRubberbandLayer;
class TZELRVFControlManager;

enum TPictureTool : quint8 { ptPointer = 0, ptSourceObjectTool = 1, ptTargetPlaceTool = 2, ptHotAreaTool = 3 };

class TImageQuestionFrame : public QWidget {
    Q_OBJECT
public:
    TImageQuestionFrame(QWidget* AOwner, TEditorPrompter* APrompter);
    ~TImageQuestionFrame() override;

    // The page's Background Image row (nil until the page builds its rows).
    TPropertyRow* IImageItemLink = nullptr;
    // That row shows the caption of the question's picture.
    void RefreshImageRow();
    // The row's text changed: the grid on screen follows.
    std::function<void()> OnImageRowChanged;
    QPointer<TZELRVFControlManager> RVFControlManagerLink;
    std::function<void()> OnContentChanged;
    std::function<void()> OnBlockSelectionChanged;
    std::function<void(int)> OnSplitterMoved;

    TRichViewEditWrapper* RichViewEditWrapper() const { return FRichViewEditWrapper; }
    TCellStack* QuestionRichViewEdit() const { return FQuestionRichViewEdit; }
    TNewScrollView32* BackgroundScrollView() const { return FBackgroundScrollView; }
    TPictureScrollView* ScrollBox() const { return FScrollBox; }
    QToolBar* PaletteToolbar() const { return FPaletteToolbar; }
    QSlider* ImageScaleTrackBar() const { return FImageScaleTrackBar; }
    QLabel* ZoomFactorLabel() const { return FZoomFactor; }
    QMenu* ImagePopUpMenu() const { return FImagePopUpMenu; }
    int SplitterHeight() const;
    void SetSplitterHeight(int AValue);

    // ---- the four operations of the kinds ----
    virtual QWidget* GetImageDropTarget();
    // Needs-saving on, OnContentChanged.
    virtual void DoContentChanged();
    // The question's picture was replaced or cleared: the kind starts over.
    virtual void ImageChanged() = 0;
    // A wheel notch at a screen point over the picture scrolls it a line.
    virtual bool MouseWheel(int AX, int AY, int ADelta);

    virtual void Clear();
    void BeginEdit();
    TImageQuestion* Question() const { return FQuestion; }
    bool RequireSaving() const { return FRequireSaving; }
    bool HasPicture() const;
    QSize PictureSize() const;
    // The stored picture did not decode as its kind (or is too large): the
    // tools stay off and nothing of the question is rewritten.
    bool PictureIsDamaged() const { return FPictureDamaged; }

    // A file dropped on the picture (the first of several).
    void LoadDroppedImage(const QString& AFileName);
    void PasteImage();
    void ClearImage();

    double Zoom() const;
    void SetZoom(double AFactor);
    void ResetZoom();

    TPictureTool Tool() const { return FObjectPlaceToCreate; }
    void SetTool(TPictureTool ATool);
    void CancelObjectCreation();
    bool CreationInProgress() const { return FCreationInProgress; }

    // Held while a page loads a question: turning the tools on and off
    // waits, and the last hold to go sets them once (a question loaded after
    // another turns them off and on again, and each turn lays the palette
    // out anew); the picture's scroll box keeps its bars until the end.
    class TLoadHold {
    public:
        explicit TLoadHold(TImageQuestionFrame* AFrame);
        ~TLoadHold();
        TLoadHold(const TLoadHold&) = delete;
        TLoadHold& operator=(const TLoadHold&) = delete;

    private:
        TImageQuestionFrame* FFrame;
        std::optional<TPictureScrollView::THold> FScroll;
    };

    TPositionedLayer* SelectedLayer() const { return FSelectedLayer; }
    void SetSelectedLayer(TPositionedLayer* ALayer);
    TRubberbandLayer* SizeChangerLayer() const { return FSizeChangerLayer; }
    // A point of the view control in picture pixels.
    QPointF ControlToPicture(const QPoint& APoint) const;

protected:
    // Adds the pointer and kind tools (ATools: pairs of tool and key) and,
    // with ASameSize, the Same Size button.
    void BuildPalette(const std::vector<std::pair<TPictureTool, QString>>& ATools, bool ASameSize);
    // Empties the layers, the picture, the selection and the zoom.
    void ResetEditor();
    // Decodes the question's picture into the view; false without one.
    bool LoadBackground();
    void CreateCreationLayer();
    TPositionedLayer* AddPlaceLayer(const TPictureRect& ARect, int ATag);
    void RenumberPlaceLayers();
    // Rectangle of a layer in picture pixels.
    static TPictureRect LayerRect(const TPositionedLayer* ALayer);
    static void SetLayerRect(TPositionedLayer* ALayer, const TPictureRect& ARect);
    // Frames a rectangle of the control Trunc(scale) times, inward.
    void PaintOutline(QPainter& ABuffer, const TFloatRect& AOnScreen, const QColor& AColor) const;
    // The question changed its picture: type, bytes, row, content.
    void ReplacePicture(quint8 AKind, const QByteArray& ABytes);
    void EnableTools(bool AEnabled);
    // Same Size needs a question and a selected place.
    void UpdateSameSize();

    // The kinds fill these.
    virtual void PaintPlace(TPositionedLayer* ALayer, QPainter& ABuffer) { (void)ALayer, (void)ABuffer; }
    virtual QColor CreationColor() const { return QColor(255, 0, 0); }
    // A rectangle was drawn with a kind's tool: a place (area) is added.
    virtual void PlaceCreated(const TPictureRect& ARect);
    // A layer was moved or sized by the handles or the keys.
    virtual void LayerChanged(TPositionedLayer* ALayer);
    virtual void DeleteSelected();
    virtual void MakeSameSizeOfSelected();
    virtual bool CanDeleteSelected() const;

    // The kind's list behind the place layers (a layer's Tag is its
    // position there); a kind without places keeps these.
    virtual int PlaceCount() const { return 0; }
    virtual TPictureRect PlaceRect(int AIndex) const { (void)AIndex; return {}; }
    virtual void SetPlaceRect(int AIndex, const TPictureRect& ARect) { (void)AIndex, (void)ARect; }
    // Adds a place made with the current tool; its position, -1 for none.
    virtual int AddPlace(const TPictureRect& ARect) { (void)ARect; return -1; }
    virtual void DeletePlace(int AIndex) { (void)AIndex; }
    // Every place takes the size of place ASelected, within the picture.
    virtual void MakePlacesSameSize(int ASelected) { (void)ASelected; }

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    TEditorPrompter* FPrompter;
    TImageQuestion* FQuestion = nullptr;
    bool FRequireSaving = false;
    bool FPictureDamaged = false;
    // A press beside every layer keeps the handles where they are and only
    // stops the arrow keys (the point-and-shoot box).
    bool FKeepHandlesOnEmptyClick = false;
    std::vector<TPositionedLayer*> FPlaceLayers;
    TPositionedLayer* FCreationLayer = nullptr;
    QAction* FDeleteAction = nullptr;
    QAction* FSameSizeAction = nullptr;

private:
    void ViewMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY, TCustomLayer* ALayer);
    void ViewMouseMove(Qt::KeyboardModifiers AShift, int AX, int AY);
    void ViewMouseUp(Qt::MouseButton AButton, int AX, int AY);
    void AutoScroll(int AX, int AY);
    bool ViewKeyPress(int AKey, Qt::KeyboardModifiers AModifiers);
    // Asks before a picture is replaced; true to go on.
    bool ConfirmReplace();

    TRichViewEditWrapper* FRichViewEditWrapper = nullptr;
    TCellStack* FQuestionRichViewEdit = nullptr;
    TPaneSplitter* FSplitter = nullptr;
    QToolBar* FPaletteToolbar = nullptr;
    QActionGroup* FToolGroup = nullptr;
    std::vector<std::pair<TPictureTool, QAction*>> FToolActions;
    QSlider* FImageScaleTrackBar = nullptr;
    QLabel* FZoomLabel = nullptr;
    QLabel* FZoomFactor = nullptr;
    TPictureScrollView* FScrollBox = nullptr;
    TNewScrollView32* FBackgroundScrollView = nullptr;
    QMenu* FImagePopUpMenu = nullptr;
    TRubberbandLayer* FSizeChangerLayer = nullptr;
    TPositionedLayer* FSelectedLayer = nullptr;
    TPictureTool FObjectPlaceToCreate = ptPointer;
    bool FCreationInProgress = false;
    QPointF FBaseCreationPoint;
    bool FLeftDown = false;
    int FToolsHeld = 0;
    bool FToolsEnabled = true;
};

}  // namespace zel
