/*
 * Implements the shared editor page for picture questions. A vertical splitter holds the question
 * text above and, below it, a tool palette and a scrollable, zoomable picture view. Press, move
 * and release on the view go to ViewMouseDown, ViewMouseMove and ViewMouseUp: with the pointer
 * tool they select places, and with a drawing tool they drag out a rectangle that becomes a place.
 * Each kind keeps its places through PlaceCount, PlaceRect, SetPlaceRect, AddPlace, DeletePlace
 * and MakePlacesSameSize, and every place layer's Tag is its index in that list and in
 * FPlaceLayers. New pictures go through ReplacePicture, while TLoadHold holds back tool enabling
 * during a load.
 */
#include "editors/ImageQuestionFrameUnit.h"
#include "views/ViewFrameUnit.h"

#include "editors/PictureScrollView.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELRVFControlManager.h"
#include "editors/core/PropertyGrid.h"
#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/RubberbandLayer.h"
#include "services/base/MessageBoxes.h"
#include "views/PaneSplitter.h"
#include "views/controls/SuperScrollBar.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSlider>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zel {

namespace {

// Looks up the localized text for a Latin-1 key.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// Negative tags keep the creation and handle layers apart from places, because place tests such as
// CanDeleteSelected and LayerChanged accept only tags from 0 to PlaceCount()-1.
constexpr int kCreationTag = -5;
constexpr int kHandlesTag = -4;

}  // namespace

// Builds the splitter, the text stack and the picture view. The palette items and the zoom slider
// appear only when BuildPalette runs, so FImageScaleTrackBar stays null until then.
TImageQuestionFrame::TImageQuestionFrame(QWidget* AOwner, TEditorPrompter* APrompter)
    : QWidget(AOwner), FPrompter(APrompter) {
    FSplitter = new TPaneSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("HorizontalSplitter"));
    FQuestionRichViewEdit = new TCellStack(FSplitter);
    FQuestionRichViewEdit->setObjectName(QStringLiteral("QuestionRichViewEdit"));
    // The same two text tables serve every question the page shows.
    FQuestionRichViewEdit->SetKeepsTables(true);
    FRichViewEditWrapper = new TRichViewEditWrapper(FQuestionRichViewEdit, APrompter);
    FRichViewEditWrapper->setParent(this);
    // Text edits are passed straight on to the frame's listener. Unlike DoContentChanged, this
    // path does not set FRequireSaving.
    FRichViewEditWrapper->OnContentChanged = [this](QObject*) {
        if (OnContentChanged)
            OnContentChanged();
    };

    auto* lower = new QWidget(FSplitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    FPaletteToolbar = new QToolBar(lower);
    FPaletteToolbar->setObjectName(QStringLiteral("PaletteToolbar"));
    FPaletteToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lowerLayout->addWidget(FPaletteToolbar);
    FScrollBox = new TPictureScrollView(lower);
    FScrollBox->setObjectName(QStringLiteral("BackgroundScrollBox"));
    FBackgroundScrollView = FScrollBox->View();
    FBackgroundScrollView->setObjectName(QStringLiteral("BackgroundScrollView"));
    FBackgroundScrollView->SetColor(palette().color(QPalette::Dark));
    FBackgroundScrollView->setFocusPolicy(Qt::StrongFocus);
    FBackgroundScrollView->setAcceptDrops(true);
    // The filter sends key presses, drag-enter and drop events on the view to eventFilter.
    FBackgroundScrollView->installEventFilter(this);
    lowerLayout->addWidget(FScrollBox, 1);
    FSplitter->addWidget(FQuestionRichViewEdit);
    FSplitter->addWidget(lower);
    FSplitter->SetFirstPaneHeight(137);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FSplitter);
    // Listeners get the new height of the text pane after each drag of the splitter.
    connect(FSplitter, &QSplitter::splitterMoved, this, [this] {
        if (OnSplitterMoved)
            OnSplitterMoved(SplitterHeight());
    });

    connect(FBackgroundScrollView, &TLayerImageView::MouseDown, this,
            [this](Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY, TCustomLayer* ALayer) {
                ViewMouseDown(AButton, AShift, AX, AY, ALayer);
            });
    connect(FBackgroundScrollView, &TLayerImageView::MouseMove, this,
            [this](Qt::KeyboardModifiers AShift, int AX, int AY, TCustomLayer*) { ViewMouseMove(AShift, AX, AY); });
    connect(FBackgroundScrollView, &TLayerImageView::MouseUp, this,
            [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, int AX, int AY, TCustomLayer*) {
                ViewMouseUp(AButton, AX, AY);
            });

    // The picture's menu: clear, paste, delete, and the zoom steps.
    FImagePopUpMenu = new QMenu(this);
    FImagePopUpMenu->setObjectName(QStringLiteral("ImagePopUpMenu"));
    QAction* clear = FImagePopUpMenu->addAction(Text("pmClear"), this, [this] { ClearImage(); });
    clear->setObjectName(QStringLiteral("pmClear"));
    QAction* paste = FImagePopUpMenu->addAction(Text("pmPaste"), this, [this] { PasteImage(); });
    paste->setObjectName(QStringLiteral("pmPaste"));
    FDeleteAction = new QAction(Text("pmDelete"), this);
    FDeleteAction->setObjectName(QStringLiteral("pmDelete"));
    // The action checks CanDeleteSelected again when triggered, because the selection can change
    // after the menu has been set up.
    ConnectCommand(FDeleteAction, &QAction::triggered, this, [this] {
        if (CanDeleteSelected())
            DeleteSelected();
    });
    FImagePopUpMenu->addSeparator();
    FImagePopUpMenu->addAction(FDeleteAction);
    FImagePopUpMenu->addSeparator();
    auto* zoomGroup = new QActionGroup(this);
    // Each zoom entry only moves the slider to factor*10. For example, 4x sets position 40, and
    // the slider's valueChanged then calls SetZoom(4.0).
    for (int factor : {1, 2, 4, 6, 8}) {
        QAction* zoom = FImagePopUpMenu->addAction(Text(QStringLiteral("pmZoom%1x").arg(factor).toLatin1().constData()));
        zoom->setObjectName(QStringLiteral("pmZoom%1x").arg(factor));
        zoom->setCheckable(true);
        zoom->setChecked(factor == 1);
        zoomGroup->addAction(zoom);
        ConnectCommand(zoom, &QAction::triggered, this, [this, factor] { FImageScaleTrackBar->setValue(factor * 10); });
    }
    // Entries are enabled again each time the menu opens. Clear needs stored picture bytes, Paste
    // needs clipboard URLs or an image, and Delete is hidden unless a place is selected.
    connect(FImagePopUpMenu, &QMenu::aboutToShow, this, [this, clear, paste] {
        clear->setEnabled(FQuestion && !FQuestion->BackgroundImage().Bytes().isEmpty());
        const QMimeData* data = QApplication::clipboard()->mimeData();
        paste->setEnabled(FQuestion && data && (data->hasUrls() || data->hasImage()));
        FDeleteAction->setVisible(FQuestion && CanDeleteSelected());
    });
    FBackgroundScrollView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FBackgroundScrollView, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        // No menu opens while a rectangle is being drawn. A right press then cancels the drawing
        // in ViewMouseDown instead.
        if (!FCreationInProgress)
            FImagePopUpMenu->popup(FBackgroundScrollView->mapToGlobal(APos));
    });
}

// Destroys every layer before the members its paint handlers use.
TImageQuestionFrame::~TImageQuestionFrame() {
    // The layers' paint handlers reach into the kinds: they go first.
    FBackgroundScrollView->Layers().Clear();
}

int TImageQuestionFrame::SplitterHeight() const { return FSplitter->FirstPaneHeight(); }

void TImageQuestionFrame::SetSplitterHeight(int AValue) {
    FSplitter->SetFirstPaneHeight(AValue);
}

// With any tools given, the pointer tool comes first and starts checked, followed by the kind's
// tools. The zoom controls are always added, and the same-size button only when ASameSize is set.
// Everything starts disabled until CreateCreationLayer finds a picture.
void TImageQuestionFrame::BuildPalette(const std::vector<std::pair<TPictureTool, QString>>& ATools, bool ASameSize) {
    if (!ATools.empty()) {
        FToolGroup = new QActionGroup(this);
        const auto addTool = [this](TPictureTool ATool, const QString& AKey) {
            QAction* action = FPaletteToolbar->addAction(LocalizedText(AKey));
            action->setObjectName(AKey);
            action->setCheckable(true);
            action->setChecked(ATool == ptPointer);
            FToolGroup->addAction(action);
            FToolActions.emplace_back(ATool, action);
            ConnectCommand(action, &QAction::triggered, this, [this, ATool] { SetTool(ATool); });
        };
        addTool(ptPointer, QStringLiteral("tbDefaultCursor"));
        FPaletteToolbar->addSeparator();
        for (const auto& [tool, key] : ATools)
            addTool(tool, key);
        FPaletteToolbar->addSeparator();
    }
    FZoomLabel = new QLabel(Text("tbZoomLabel"), FPaletteToolbar);
    FZoomLabel->setObjectName(QStringLiteral("tbZoomLabel"));
    FPaletteToolbar->addWidget(FZoomLabel);
    FImageScaleTrackBar = new QSlider(Qt::Horizontal, FPaletteToolbar);
    FImageScaleTrackBar->setObjectName(QStringLiteral("ImageScaleTrackBar"));
    FImageScaleTrackBar->setRange(5, 80);
    FImageScaleTrackBar->setValue(10);
    FImageScaleTrackBar->setFixedSize(150, 25);
    FPaletteToolbar->addWidget(FImageScaleTrackBar);
    FZoomFactor = new QLabel(QStringLiteral("100%"), FPaletteToolbar);
    FZoomFactor->setObjectName(QStringLiteral("tbZoomFactor"));
    // Sized for the widest text, "800%", so the label keeps its width at every zoom.
    FZoomFactor->setMinimumWidth(FZoomFactor->fontMetrics().horizontalAdvance(QStringLiteral("800%")) + 6);
    FPaletteToolbar->addWidget(FZoomFactor);
    // Position/10 gives the factor, so 25 asks for 2.5. The label shows the scale actually in use,
    // which stays unchanged when SetZoom returns early for a missing picture.
    connect(FImageScaleTrackBar, &QSlider::valueChanged, this, [this](int APosition) {
        SetZoom(APosition / 10.0);
        FZoomFactor->setText(QStringLiteral("%1%").arg(std::lround(Zoom() * 100)));
    });
    if (ASameSize) {
        FPaletteToolbar->addSeparator();
        FSameSizeAction = FPaletteToolbar->addAction(Text("acMakeSameSize"));
        FSameSizeAction->setObjectName(QStringLiteral("tbSameSize"));
        FSameSizeAction->setToolTip(Text("acMakeSameSizeHint"));
        ConnectCommand(FSameSizeAction, &QAction::triggered, this, [this] {
            if (FQuestion && FSelectedLayer)
                MakeSameSizeOfSelected();
        });
    }
    EnableTools(false);
}

// Holds nest through FToolsHeld. While any hold exists, EnableTools only records the wanted state.
// The optional FScroll object, built from the scroll box, lives as long as the hold.
TImageQuestionFrame::TLoadHold::TLoadHold(TImageQuestionFrame* AFrame) : FFrame(AFrame) {
    if (!FFrame)
        return;
    ++FFrame->FToolsHeld;
    FScroll.emplace(FFrame->FScrollBox);
}

// FScroll is released before the tools are updated. Only the last hold to end applies the recorded
// FToolsEnabled.
TImageQuestionFrame::TLoadHold::~TLoadHold() {
    if (!FFrame)
        return;
    FScroll.reset();
    if (--FFrame->FToolsHeld == 0)
        FFrame->EnableTools(FFrame->FToolsEnabled);
}

// The wanted state is stored even while a hold exists, so the end of the hold can apply it later.
void TImageQuestionFrame::EnableTools(bool AEnabled) {
    FToolsEnabled = AEnabled;
    if (FToolsHeld > 0)
        return;
    for (auto& [tool, action] : FToolActions)
        action->setEnabled(AEnabled);
    UpdateSameSize();
    // The slider and label exist only after BuildPalette.
    if (FImageScaleTrackBar) {
        FImageScaleTrackBar->setEnabled(AEnabled);
        FZoomLabel->setEnabled(AEnabled);
    }
}

void TImageQuestionFrame::UpdateSameSize() {
    if (FSameSizeAction)
        FSameSizeAction->setEnabled(FQuestion && FSelectedLayer);
}

QWidget* TImageQuestionFrame::GetImageDropTarget() { return FBackgroundScrollView; }

// Every edit made on the picture side comes through here, so FRequireSaving is set before the
// listener hears of it.
void TImageQuestionFrame::DoContentChanged() {
    FRequireSaving = true;
    if (OnContentChanged)
        OnContentChanged();
}

bool TImageQuestionFrame::MouseWheel(int AX, int AY, int ADelta) {
    return FScrollBox->WheelLine(QPoint(AX, AY), ADelta);
}

// Empties the text, drops every layer and the picture, and forgets the question.
void TImageQuestionFrame::Clear() {
    FRichViewEditWrapper->Clear();
    ResetEditor();
    FQuestion = nullptr;
}

void TImageQuestionFrame::BeginEdit() { FRichViewEditWrapper->BeginEdit(); }

bool TImageQuestionFrame::HasPicture() const { return !FBackgroundScrollView->BitmapEmpty(); }

QSize TImageQuestionFrame::PictureSize() const {
    return HasPicture() ? FBackgroundScrollView->Bitmap().size() : QSize();
}

// Returns the page to its idle state: pointer tool, no selection, no layers, no bitmap, 100% zoom
// and tools disabled. The layer pointers are nulled because the Layers().Clear() call destroys
// what they point to.
void TImageQuestionFrame::ResetEditor() {
    FCreationInProgress = false;
    FLeftDown = false;
    FObjectPlaceToCreate = ptPointer;
    for (auto& [tool, action] : FToolActions)
        action->setChecked(tool == ptPointer);
    FSelectedLayer = nullptr;
    UpdateSameSize();
    FSizeChangerLayer = nullptr;
    FCreationLayer = nullptr;
    FPlaceLayers.clear();
    FBackgroundScrollView->Layers().SetMouseEvents(true);
    FBackgroundScrollView->Layers().SetMouseListener(nullptr);
    FBackgroundScrollView->Layers().Clear();
    FBackgroundScrollView->ClearBitmap();
    FPictureDamaged = false;
    ResetZoom();
    EnableTools(false);
}

// The signal blocker stops valueChanged from calling SetZoom again while the slider is put back to
// 10.
void TImageQuestionFrame::ResetZoom() {
    FBackgroundScrollView->SetScale(1);
    if (FImageScaleTrackBar) {
        const QSignalBlocker block(FImageScaleTrackBar);
        FImageScaleTrackBar->setValue(10);
        FZoomFactor->setText(QStringLiteral("100%"));
    }
    for (QAction* action : FImagePopUpMenu->actions())
        if (action->objectName() == QLatin1String("pmZoom1x"))
            action->setChecked(true);
}

// Returns true only when the stored bytes decode and are shown. Empty bytes return false with no
// message. A failed decode sets FPictureDamaged, shows the too-large or invalid-format message,
// and returns false.
bool TImageQuestionFrame::LoadBackground() {
    FBackgroundScrollView->ClearBitmap();
    FPictureDamaged = false;
    if (!FQuestion || FQuestion->BackgroundImage().Bytes().isEmpty())
        return false;
    QImage picture;
    const TPictureDecodeResult result =
        DecodePicture(FQuestion->BackgroundImage().Bytes(), FQuestion->ImageType, picture);
    if (result != pdOk) {
        FPictureDamaged = true;
        ShowError(this, LocalizedText(result == pdTooLarge ? QStringLiteral("PICTURE_TOO_LARGE_MESSAGE")
                                                           : QStringLiteral("INVALID_FILE_FORMAT")));
        return false;
    }
    FBackgroundScrollView->SetBitmap(picture);
    FScrollBox->ScrollTo(QPoint(0, 0));
    return true;
}

// Without a picture nothing can be drawn, so the tools stay off. The creation layer starts hidden,
// with an empty location, ignores the mouse, and is painted as an outline only.
void TImageQuestionFrame::CreateCreationLayer() {
    if (!HasPicture()) {
        EnableTools(false);
        return;
    }
    FCreationLayer = FBackgroundScrollView->Layers().Add<TPositionedLayer>();
    FCreationLayer->Tag = kCreationTag;
    FCreationLayer->SetScaled(true);
    FCreationLayer->SetMouseEvents(false);
    FCreationLayer->SetLocation({0, 0, 0, 0});
    FCreationLayer->SetVisible(false);
    FCreationLayer->OnPaint = [this](TCustomLayer* ALayer, QPainter& ABuffer) {
        auto* layer = static_cast<TPositionedLayer*>(ALayer);
        PaintOutline(ABuffer, layer->GetAdjustedLocation(), CreationColor());
    };
    EnableTools(true);
}

// Each place layer paints through the kind's PaintPlace. It reacts to a left press only while the
// pointer tool is active.
TPositionedLayer* TImageQuestionFrame::AddPlaceLayer(const TPictureRect& ARect, int ATag) {
    auto* layer = FBackgroundScrollView->Layers().Add<TPositionedLayer>();
    layer->SetScaled(true);
    layer->SetMouseEvents(true);
    layer->Tag = ATag;
    SetLayerRect(layer, ARect);
    layer->OnPaint = [this](TCustomLayer* ALayer, QPainter& ABuffer) {
        PaintPlace(static_cast<TPositionedLayer*>(ALayer), ABuffer);
    };
    layer->OnMouseDown = [this](TCustomLayer* ALayer, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX,
                                int AY) {
        if (AButton != Qt::LeftButton || FObjectPlaceToCreate != ptPointer)
            return;
        SetSelectedLayer(static_cast<TPositionedLayer*>(ALayer));
        // The press goes on to the handles, so that a place moves at once.
        if (FSizeChangerLayer) {
            FSizeChangerLayer->SetAsMouseListener();
            FSizeChangerLayer->MouseDown(AButton, AShift, AX, AY);
        }
    };
    return layer;
}

// Keeps each Tag equal to its index after an erase. For example, deleting place 1 of three turns
// the old tag 2 into 1.
void TImageQuestionFrame::RenumberPlaceLayers() {
    for (int i = 0; i < static_cast<int>(FPlaceLayers.size()); ++i)
        FPlaceLayers[size_t(i)]->Tag = i;
}

TPictureRect TImageQuestionFrame::LayerRect(const TPositionedLayer* ALayer) {
    const TFloatRect& r = ALayer->Location();
    return {r.Left, r.Top, r.Right, r.Bottom};
}

void TImageQuestionFrame::SetLayerRect(TPositionedLayer* ALayer, const TPictureRect& ARect) {
    ALayer->SetLocation({float(ARect.Left), float(ARect.Top), float(ARect.Right), float(ARect.Bottom)});
}

// Draws trunc(zoom) nested rings, each one pixel wide, stepping inward. At zoom 2.5 that gives two
// rings. At zoom 0.5 the count is 0, so nothing is drawn. The loop also stops once the rectangle
// has shrunk to no width or height.
void TImageQuestionFrame::PaintOutline(QPainter& ABuffer, const TFloatRect& AOnScreen, const QColor& AColor) const {
    const int times = static_cast<int>(std::trunc(Zoom()));
    int l = static_cast<int>(std::trunc(AOnScreen.Left));
    int t = static_cast<int>(std::trunc(AOnScreen.Top));
    int r = static_cast<int>(std::trunc(AOnScreen.Right));
    int b = static_cast<int>(std::trunc(AOnScreen.Bottom));
    for (int k = 0; k < times && r - l > 0 && b - t > 0; ++k) {
        ABuffer.fillRect(l, t, r - l, 1, AColor);
        ABuffer.fillRect(l, b - 1, r - l, 1, AColor);
        ABuffer.fillRect(l, t, 1, b - t, AColor);
        ABuffer.fillRect(r - 1, t, 1, b - t, AColor);
        ++l, ++t, --r, --b;
    }
}

// ---- selection ----

void TImageQuestionFrame::SetSelectedLayer(TPositionedLayer* ALayer) {
    // One handles layer is made on the first selection and reused after that. It is detached and
    // hidden when the selection moves, then reattached and brought to the front above any places
    // added since.
    if (ALayer == FSelectedLayer)
        return;
    if (FSizeChangerLayer) {
        FSizeChangerLayer->SetChildLayer(nullptr);
        FSizeChangerLayer->SetVisible(false);
        FSizeChangerLayer->SetMouseEvents(false);
    }
    if (ALayer) {
        if (!FSizeChangerLayer) {
            FSizeChangerLayer = FBackgroundScrollView->Layers().Add<TRubberbandLayer>();
            FSizeChangerLayer->Tag = kHandlesTag;
            FSizeChangerLayer->MinWidth = kMinPictureSide;
            FSizeChangerLayer->MinHeight = kMinPictureSide;
            // A drag or resize by the handles copies the child's new rectangle into the kind's
            // place list.
            FSizeChangerLayer->OnUserChange = [this](TRubberbandLayer* ASender) {
                if (TPositionedLayer* child = ASender->ChildLayer())
                    LayerChanged(child);
                if (FQuestion)
                    DoContentChanged();
            };
            FSizeChangerLayer->OnResizing = [](TRubberbandLayer* ASender, const TFloatRect&, TFloatRect& ANew,
                                               TDragState AState, Qt::KeyboardModifiers) {
                // Resizes are clipped through ClipLocation, while plain moves (dsMove) are left
                // unclipped here.
                if (AState != dsMove)
                    ANew = TRubberbandLayer::ClipLocation(ASender, ANew);
            };
        } else {
            FSizeChangerLayer->BringToFront();
        }
        FSizeChangerLayer->SetChildLayer(ALayer);
        FSizeChangerLayer->SetVisible(true);
        FSizeChangerLayer->SetMouseEvents(true);
    }
    FSelectedLayer = ALayer;
    UpdateSameSize();
    FBackgroundScrollView->Changed();
    if (OnBlockSelectionChanged)
        OnBlockSelectionChanged();
}

// ---- tools and drawing ----

void TImageQuestionFrame::SetTool(TPictureTool ATool) {
    for (auto& [tool, action] : FToolActions)
        action->setChecked(tool == ATool);
    if (ATool != ptPointer) {
        if (!FBackgroundScrollView->hasFocus())
            FBackgroundScrollView->setFocus();
        SetSelectedLayer(nullptr);
    }
    FObjectPlaceToCreate = ATool;
    // While a kind is chosen the press draws; the places do not take it.
    FBackgroundScrollView->Layers().SetMouseEvents(ATool == ptPointer);
}

// Does nothing with the pointer tool active. Otherwise it hides the creation layer, returns to the
// pointer tool, and re-enables the palette that was disabled when drawing began.
void TImageQuestionFrame::CancelObjectCreation() {
    if (FObjectPlaceToCreate == ptPointer)
        return;
    if (FCreationLayer)
        FCreationLayer->SetVisible(false);
    FCreationInProgress = false;
    SetTool(ptPointer);
    FPaletteToolbar->setEnabled(true);
}

QPointF TImageQuestionFrame::ControlToPicture(const QPoint& APoint) const {
    return FBackgroundScrollView->ControlToBitmap(QPointF(APoint));
}

double TImageQuestionFrame::Zoom() const { return FBackgroundScrollView->Scale(); }

// Limits the factor to 0.5–8.0, the range of slider positions 5–80. Without a picture, or with the
// same scale, nothing changes.
void TImageQuestionFrame::SetZoom(double AFactor) {
    AFactor = std::clamp(AFactor, 0.5, 8.0);
    if (!HasPicture() || std::abs(AFactor - Zoom()) < 1e-9)
        return;
    // The picture point at the centre of what shows stays at the centre.
    const QPointF centre = FScrollBox->VisiblePictureCentre();
    FBackgroundScrollView->SetScale(float(AFactor));
    FScrollBox->ScrollPictureTo(centre, QPointF(FBackgroundScrollView->width() / 2.0,
                                                FBackgroundScrollView->height() / 2.0));
    FBackgroundScrollView->Changed();
}

// A null ALayer means the press hit no layer. With the pointer tool, such a press clears the
// selection. With FKeepHandlesOnEmptyClick set, only FSelectedLayer is cleared: the handles layer
// stays as it is and OnBlockSelectionChanged is not raised.
void TImageQuestionFrame::ViewMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers, int AX, int AY,
                                        TCustomLayer* ALayer) {
    if (RVFControlManagerLink)
        RVFControlManagerLink->DisconnectTextControl();
    if (AButton == Qt::LeftButton)
        FLeftDown = true;
    if (FObjectPlaceToCreate == ptPointer) {
        if (!ALayer && FKeepHandlesOnEmptyClick) {
            FSelectedLayer = nullptr;
            UpdateSameSize();
            FBackgroundScrollView->Layers().SetMouseListener(nullptr);
        } else if (!ALayer) {
            SetSelectedLayer(nullptr);
            FBackgroundScrollView->Layers().SetMouseListener(nullptr);
        }
        return;
    }
    if (AButton == Qt::LeftButton && FCreationLayer) {
        const QPointF p = ControlToPicture(QPoint(AX, AY));
        // Presses outside the picture start nothing. In a 200×100 picture, x = 200 already counts
        // as outside.
        if (p.x() < 0 || p.y() < 0 || p.x() >= PictureSize().width() || p.y() >= PictureSize().height())
            return;
        SetSelectedLayer(nullptr);
        FCreationInProgress = true;
        FBaseCreationPoint = p;
        // Drawing starts as a zero-size rectangle at the pressed point, and the palette is locked
        // until the drawing ends.
        FCreationLayer->SetLocation({float(p.x()), float(p.y()), float(p.x()), float(p.y())});
        FCreationLayer->SetVisible(true);
        FCreationLayer->BringToFront();
        FPaletteToolbar->setEnabled(false);
    } else if (AButton == Qt::RightButton && FCreationInProgress) {
        FCreationLayer->SetVisible(false);
        FCreationInProgress = false;
        FPaletteToolbar->setEnabled(true);
    }
}

// Only acts while the left button is held. The moving corner is clamped to the picture's edges,
// both ends included, and the rectangle is rebuilt from the base point with CreationRect.
void TImageQuestionFrame::ViewMouseMove(Qt::KeyboardModifiers, int AX, int AY) {
    if (!FLeftDown)
        return;
    if (FCreationInProgress && FCreationLayer) {
        QPointF p = ControlToPicture(QPoint(AX, AY));
        p.setX(std::clamp(p.x(), 0.0, double(PictureSize().width())));
        p.setY(std::clamp(p.y(), 0.0, double(PictureSize().height())));
        const TPictureRect r = CreationRect(FBaseCreationPoint.x(), FBaseCreationPoint.y(), p.x(), p.y());
        SetLayerRect(FCreationLayer, r);
    }
    AutoScroll(AX, AY);
}

void TImageQuestionFrame::AutoScroll(int AX, int AY) {
    // The view is what shows, so its edges are the visible edges.
    const int w = FBackgroundScrollView->width();
    const int h = FBackgroundScrollView->height();
    // Within 25 pixels of an edge, each move scrolls 5 pixels. With a width of 400, x = 390 is
    // past 375 and scrolls right. A mouse held still does not scroll.
    const int dx = AX > w - 25 ? 5 : AX < 25 ? -5 : 0;
    const int dy = AY > h - 25 ? 5 : AY < 25 ? -5 : 0;
    if (dx != 0 || dy != 0)
        FScrollBox->ScrollBy(dx, dy);
}

void TImageQuestionFrame::ViewMouseUp(Qt::MouseButton AButton, int AX, int AY) {
    (void)AX, (void)AY;
    if (AButton == Qt::LeftButton)
        FLeftDown = false;
    if (FCreationInProgress && AButton == Qt::LeftButton) {
        FCreationInProgress = false;
        // The frame holds the rectangle drawn, corners truncated as every
        // layer keeps them.
        if (HasPicture())
            PlaceCreated(NormalizeCreationRect(LayerRect(FCreationLayer), PictureSize()));
        // Each rectangle drawn ends the tool, so every new place needs the tool picked again.
        CancelObjectCreation();
    }
    if (AButton == Qt::RightButton)
        FBackgroundScrollView->Layers().SetMouseListener(nullptr);
}

// ---- keyboard and drops ----

bool TImageQuestionFrame::ViewKeyPress(int AKey, Qt::KeyboardModifiers AModifiers) {
    if (AKey == Qt::Key_V && (AModifiers & Qt::ControlModifier)) {
        PasteImage();
        return true;
    }
    if (AKey == Qt::Key_Escape) {
        CancelObjectCreation();
        return true;
    }
    if (!FSelectedLayer)
        return false;
    TNudgeKey key;
    switch (AKey) {
    case Qt::Key_Left: key = nkLeft; break;
    case Qt::Key_Up: key = nkUp; break;
    case Qt::Key_Right: key = nkRight; break;
    case Qt::Key_Down: key = nkDown; break;
    case Qt::Key_Delete:
        if (CanDeleteSelected())
            DeleteSelected();
        return true;
    default: return false;
    }
    TPictureRect r = LayerRect(FSelectedLayer);
    // NudgeRect reports whether the rectangle moved. The new rectangle goes through the handles
    // layer when it wraps the selection, and straight to the layer otherwise.
    if (NudgeRect(r, key, AModifiers & Qt::ShiftModifier, PictureSize())) {
        if (FSizeChangerLayer && FSizeChangerLayer->ChildLayer() == FSelectedLayer)
            FSizeChangerLayer->SetLocation({float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)});
        else
            SetLayerRect(FSelectedLayer, r);
        LayerChanged(FSelectedLayer);
        DoContentChanged();
    }
    return true;
}

// Drag-enter is always consumed, but only URL drags are accepted, and only while a question is
// loaded. A drop uses just the first URL, and only when it is a local file.
bool TImageQuestionFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == FBackgroundScrollView) {
        switch (AEvent->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            if (ViewKeyPress(key->key(), key->modifiers()))
                return true;
            break;
        }
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(AEvent);
            if (drag->mimeData()->hasUrls() && FQuestion)
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(AEvent);
            const QList<QUrl> urls = drop->mimeData()->urls();
            drop->acceptProposedAction();
            if (!urls.isEmpty() && urls.first().isLocalFile())
                LoadDroppedImage(urls.first().toLocalFile());
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// Needs FQuestion set. Replacing an empty picture asks nothing.
bool TImageQuestionFrame::ConfirmReplace() {
    return FQuestion->BackgroundImage().Bytes().isEmpty() ||
           ShowWarningYesNo(window(), Text("CHANGE_BACKGROUND_IMAGE")) == IDYES;
}

void TImageQuestionFrame::LoadDroppedImage(const QString& AFileName) {
    if (!FQuestion)
        return;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(window(), Text("PICTURE_FILE_READ_ERROR"));
        return;
    }
    // A file larger than kMaxPicturePixels*4 bytes is not read whole. Only its first 64 bytes go
    // to BackgroundFileError along with the name.
    const QByteArray bytes = file.size() > kMaxPicturePixels * 4 ? file.read(64) : file.readAll();
    const QString error = BackgroundFileError(AFileName, bytes);
    if (!error.isEmpty()) {
        ShowError(window(), error);
        return;
    }
    if (!ConfirmReplace())
        return;
    ReplacePicture(ImageKindOfFileName(AFileName), bytes);
}

// A clipboard URL is used only when it is exactly one existing local file of a known image kind,
// and it then takes the same path as a drop.
void TImageQuestionFrame::PasteImage() {
    if (!FQuestion)
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (urls.size() != 1 || !urls.first().isLocalFile() || !QFileInfo::exists(urls.first().toLocalFile()) ||
            ImageKindOfFileName(urls.first().toLocalFile()) == ikNone)
            return;
        LoadDroppedImage(urls.first().toLocalFile());
        return;
    }
    if (!data->hasImage())
        return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return;
    // The pixel count is taken in 64 bits. For example, 5000×5000 = 25,000,000 is checked against
    // kMaxPicturePixels.
    if (qint64(image.width()) * image.height() > kMaxPicturePixels) {
        ShowError(window(), Text("PICTURE_TOO_LARGE_MESSAGE"));
        return;
    }
    if (!ConfirmReplace())
        return;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Clipboard images are stored as JPEG after conversion to RGB32, so any alpha channel is lost.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG");
    ReplacePicture(ikJPEG, jpeg);
}

// Asks first, then stores ikNone with empty bytes through the same path as any other new picture.
void TImageQuestionFrame::ClearImage() {
    if (!FQuestion || FQuestion->BackgroundImage().Bytes().isEmpty())
        return;
    if (ShowWarningYesNo(nullptr, Text("REMOVE_IMAGE_ASK")) != IDYES)
        return;
    ReplacePicture(ikNone, QByteArray());
}

// The question is written first, so the kind's ImageChanged reloads from the new bytes. After that
// come the grid row and the change notice.
void TImageQuestionFrame::ReplacePicture(quint8 AKind, const QByteArray& ABytes) {
    FQuestion->ImageType = AKind;
    FQuestion->BackgroundImage().SetBytes(ABytes);
    ImageChanged();
    RefreshImageRow();
    DoContentChanged();
}

// Needs both the grid row link and a question, and shows the caption built from the stored bytes
// and kind.
void TImageQuestionFrame::RefreshImageRow() {
    if (!IImageItemLink || !FQuestion)
        return;
    IImageItemLink->SetValue(BackgroundImageCaption(FQuestion->BackgroundImage().Bytes(), FQuestion->ImageType));
    if (OnImageRowChanged)
        OnImageRowChanged();
}

// ---- the places of the kinds ----

bool TImageQuestionFrame::CanDeleteSelected() const {
    const TPositionedLayer* layer = SelectedLayer();
    return layer && layer->Tag >= 0 && layer->Tag < PlaceCount();
}

// A negative index from AddPlace means the kind refused the place, and no layer is made.
void TImageQuestionFrame::PlaceCreated(const TPictureRect& ARect) {
    const int index = AddPlace(ARect);
    if (index < 0)
        return;
    FPlaceLayers.push_back(AddPlaceLayer(ARect, index));
    // The layer keeps whole pixels: the place takes what it shows.
    SetPlaceRect(index, LayerRect(FPlaceLayers.back()));
    SetSelectedLayer(FPlaceLayers.back());
    DoContentChanged();
}

void TImageQuestionFrame::LayerChanged(TPositionedLayer* ALayer) {
    if (ALayer->Tag >= 0 && ALayer->Tag < PlaceCount())
        SetPlaceRect(ALayer->Tag, LayerRect(ALayer));
}

// Deselecting first detaches the handles from the layer before it is destroyed. The kind's list
// and FPlaceLayers then lose the same index, and the remaining tags are renumbered to match.
void TImageQuestionFrame::DeleteSelected() {
    TPositionedLayer* layer = SelectedLayer();
    if (!layer || layer->Tag < 0 || layer->Tag >= PlaceCount())
        return;
    const int index = layer->Tag;
    SetSelectedLayer(nullptr);
    DeletePlace(index);
    FPlaceLayers.erase(FPlaceLayers.begin() + index);
    delete layer;  // leaves the collection by itself
    RenumberPlaceLayers();
    DoContentChanged();
}

// The kind resizes its places in storage, and each layer then copies its place's rectangle. The
// loop is bounded by both counts, and the Begin/EndUpdate pair wraps all these changes in a single
// update.
void TImageQuestionFrame::MakeSameSizeOfSelected() {
    TPositionedLayer* layer = SelectedLayer();
    if (!layer || layer->Tag < 0 || layer->Tag >= PlaceCount())
        return;
    BackgroundScrollView()->BeginUpdate();
    MakePlacesSameSize(layer->Tag);
    for (int i = 0; i < PlaceCount() && i < int(FPlaceLayers.size()); ++i)
        SetLayerRect(FPlaceLayers[size_t(i)], PlaceRect(i));
    BackgroundScrollView()->EndUpdate();
    DoContentChanged();
}

}  // namespace zel
