#pragma once

// The engine of drop-and-connect questions: the boxes, connectors and
// relationships that live in a scrolling drag area, the connector list
// window, box selection (Shift adds the second box), dragging boxes and
// relationship labels with a drag frame, the question's three data streams,
// the candidate's state, scoring and the correct-answer picture. It needs
// only its drag area: the player's view and the designer's answer pages
// both drive it.
//
// Coordinates of boxes and labels are those of the drag area's content
// widget, so they do not change with the scroll position.
//
// The question's data, its correct answer and layout, and the candidate's
// state are read and written through the typed forms of
// model/DropAndConnectKind.h: damaged question data and correct answers
// raise EZELIncorrectFileFormat before anything changes; a damaged state is
// taken as no answer.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/DropAndConnectKind.h"
#include "platform/Streams.h"
#include "services/ZELRoutineCore.h"
#include "views/ZELDragObject.h"

class QLabel;
class QMenu;

namespace zel {

class TDropAndConnectQuestion;
class TFlatScrollBox;
class TTreeViewEx;

// The connector list: a small captioned window in the drag area's top-right
// corner holding one row per connector.
class TDropAndConnectConnectorsForm : public QWidget {
    Q_OBJECT
public:
    explicit TDropAndConnectConnectorsForm(QWidget* AParent);

    TTreeViewEx* ConnectionsTree() const { return FConnectionsTree; }
    QString Caption() const;
    void SetCaption(const QString& AValue);

Q_SIGNALS:
    // A row was clicked: its connector index.
    void OnConnectorSelected(int AIndex);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QLabel* FCaptionLabel;
    TTreeViewEx* FConnectionsTree;
};

class TDropAndConnectEngine : public QObject {
    Q_OBJECT
public:
    // The drag area is not owned; the engine fills it with a content widget
    // when it has none. The popup menus may be nil.
    TDropAndConnectEngine(QWidget* AParentFrame, TFlatScrollBox* ADragArea, QMenu* ARelationshipPopUpMenu,
                          QMenu* ABoxPopUpMenu);
    ~TDropAndConnectEngine() override;

    // ---- content ----

    TBoxControl* CreateNewBox(const QString& ACaption, bool AInteractive);
    void DeleteBox(TBoxControl* ABox);
    void CreateNewConnector(const QString& ACaption, TConnectorType AConnectorType);
    void RenameConnector(int AIndex, const QString& ANewCaption);
    void DeleteConnector(int AIndex);
    void DeleteRelationship(TRelationship* ARelationship);
    // Only relationships whose connector has a direction change.
    void ReverseRelationship(TRelationship* ARelationship);
    // What a click on the connector window does: a relationship from the
    // first to the second selected box, or the message asking for two boxes.
    void ConnectorSelected(int AIndex);

    // ---- streams ----

    // Adds the question's connectors and boxes (boxes on their grid cells);
    // empty data makes one default box and connector. Callers Clear first.
    void LoadQuestionData(const TDropAndConnectQuestion& AQuestion, int AFormatVersion);
    // Keeps the correct answer for scoring and, with the designer's layout,
    // for the picture. A damaged correct answer raises.
    void StoreCorrectAnswerData(const TDropAndConnectQuestion& AQuestion);
    void LoadQuestionAndAnswerData(TDropAndConnectQuestion& AQuestion);
    void SaveQuestionAndAnswerData(TDropAndConnectQuestion& AQuestion);
    void SaveQuestionAndAnswerDataZEL30Format(TDropAndConnectQuestion& AQuestion);
    // Two streams: the designer's layout and correct answer; one stream
    // passed twice: the candidate's QuestionState. LoadState leaves
    // everything as it is when a stream is empty or damaged (result false
    // for damaged).
    bool LoadState(TStream& AStateStream, TStream& ACorrectAnswerDataStream);
    void SaveState(TStream& AStateStream, TStream& ACorrectAnswerDataStream);

    // ---- answer ----

    // What the engine holds, in the stored forms: the connectors and boxes;
    // the drawing with labels as they stand; the candidate's state with
    // labels as they stand unselected (as it is saved).
    TDropAndConnectData CurrentData() const;
    TDropAndConnectState CurrentDrawing() const;
    TDropAndConnectState CurrentState();
    int GetUserScore(int AComplexityLevel) const;
    // The designer's correct layout as a picture; a null image when the
    // question has no correct answer or no layout.
    QImage CreateAnswerPicture() const;

    // Boxes back to their cells, relationships removed, connectors kept.
    void Reset();
    // Everything removed.
    void Clear();
    void OnContentChangedLocal(QObject* ASender);

    // ---- properties ----

    std::function<void(QObject* ASender)> OnContentChanged;
    int BoxWidth() const { return FBoxWidth; }
    int BoxHeight() const { return FBoxHeight; }
    void SetBoxWidth(int AValue);
    void SetBoxHeight(int AValue);
    QString ConnectorWindowCaption() const;
    void SetConnectorWindowCaption(const QString& AValue);
    int BoxCount() const { return int(FBoxList.size()); }
    int ConnectorCount() const { return int(FConnectorList.size()); }
    int RelationshipCount() const { return int(FRelationshipList.size()); }
    TBoxControl* GetBox(int AIndex) const { return FBoxList.at(AIndex); }
    TConnector* GetConnector(int AIndex) const { return FConnectorList.at(AIndex).get(); }
    TRelationship* GetRelationship(int AIndex) const { return FRelationshipList.at(AIndex).get(); }
    TBoxControl* SelectedBox1() const { return FSelectedBox1; }
    TBoxControl* SelectedBox2() const { return FSelectedBox2; }
    TRelationship* SelectedRelationship() const { return FSelectedRelationship; }
    void SetSelectedRelationship(TRelationship* AValue);
    int ColorSchemeMode() const { return FColorSchemeMode; }
    void SetColorSchemeMode(int AValue);
    const TCustomColorScheme& CustomColorScheme() const { return FCustomColorScheme; }
    void SetCustomColorScheme(const TCustomColorScheme& AValue) { FCustomColorScheme = AValue; }
    bool WasActivity() const { return FWasActivity; }
    bool Incomplete() const { return FRelationshipList.empty(); }
    bool RequireSaving() const { return FRequireSaving; }

    TDropAndConnectConnectorsForm* ConnectForm() const { return FConnectForm; }
    // The widget inside the drag area that holds boxes, lines and labels.
    QWidget* DragContent() const { return FContent; }
    bool IsDragging() const { return FIsDragging; }
    // The drag frame while a drag runs (content coordinates).
    QRect DragRect() const { return FDragRect; }
    bool AllowDrop() const { return FAllowDrop; }
    // Places the connector window in the visible top-right corner.
    void PlaceConnectorWindow();
    // Ends a carry without a drop: the carried box or label stays where it
    // stood and its frame goes. For a view that stops taking input while
    // the button is still held, and for every load, clear and reset.
    void CancelDrag();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TBoxControl* AddBox(const QString& ACaption, const QPoint& APosition);
    void AddConnector(const QString& ACaption, TConnectorType AType);
    TRelationship* AddRelationship(TBoxControl* ABox1, TBoxControl* ABox2, bool AInteractive, const QPoint& ALabelPos,
                                   bool ADirect, TConnector* AConnector);
    void ReindexRelationships();
    void DeselectBox(TBoxControl* ABox);
    void BoxMouseDown(TBoxControl* ABox, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift);
    void LabelMouseDown(QLabel* ALabel, Qt::MouseButton AButton, const QPoint& AGlobal);
    void ControlMouseMove(QWidget* AControl, Qt::MouseButtons AButtons, const QPoint& AGlobal);
    void ControlMouseUp(Qt::MouseButton AButton);
    void DrawDragFrame(bool AShow);
    void UpdateRelationshipsOf(QWidget* AControl);
    void ScheduleRelationshipRefresh();
    void UpdateContentSize();
    void ApplyBoxSize(int AWidth, int AHeight);
    void WriteQuestionData(TDropAndConnectQuestion& AQuestion, bool AScrambled);
    void SetBoxSelected(TBoxControl*& ASlot, TBoxControl* ABox);
    TRelationship* RelationshipOfLabel(const QObject* ALabel) const;

    QPointer<QWidget> FParentFrame;
    QPointer<TFlatScrollBox> FDragArea;
    QPointer<QWidget> FContent;
    QPointer<QMenu> FBoxPopUpMenu;
    QPointer<QMenu> FRelationshipPopUpMenu;
    TDropAndConnectConnectorsForm* FConnectForm = nullptr;
    QWidget* FDragFrame = nullptr;
    int FColorSchemeMode = 0;
    TCustomColorScheme FCustomColorScheme;
    bool FWasActivity = false;
    int FBoxWidth = 90;
    int FBoxHeight = 70;
    std::vector<TBoxControl*> FBoxList;  // children of the content widget, deleted by the engine
    std::vector<std::unique_ptr<TConnector>> FConnectorList;
    std::vector<std::unique_ptr<TRelationship>> FRelationshipList;
    bool FRequireSaving = false;
    TBoxControl* FSelectedBox1 = nullptr;
    TBoxControl* FSelectedBox2 = nullptr;
    TRelationship* FSelectedRelationship = nullptr;
    QPointer<QWidget> FCurrentDragedControl;
    bool FIsDragging = false;
    bool FAllowDrop = false;
    QRect FDragRect;
    QPoint FDragPoint;
    QPoint FPressPoint;  // screen point of the last press on a box or label
    std::optional<TDropAndConnectAnswer> FCorrectAnswer;
    std::optional<TDropAndConnectLayout> FCorrectLayout;
    bool FRefreshPending = false;
};

}  // namespace zel
