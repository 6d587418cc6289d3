/*
 * Runs an editor where boxes sit on a scrollable content widget, connectors are listed in a small
 * window floating over it, and relationships join two boxes through a connector with a caption
 * label placed between them. One event filter receives mouse input from the content, the boxes and
 * the relationship labels; presses go to the selection handlers, and moves and releases drive a
 * drag that shows only a frame until release. Boxes, connectors and relationships are kept in
 * lists whose positions are their indexes; deleting a box or connector first deletes its
 * relationships, then renumbers. Question data (box captions and connectors) and answer state
 * (positions, relationships, selection) go to and from streams, and every edit sets a saving flag
 * and calls an optional change callback.
 */
#include "views/DropAndConnectEngine.h"

#include "model/QuestionKinds.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/SystemColors.h"
#include "platform/Texts.h"
#include "services/FlatPanels.h"
#include "services/base/MessageBoxes.h"
#include "services/TreeViewEx.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zel {

namespace {

// In the default floating-point rounding mode nearbyint rounds ties to even, so 2.5 gives 2 and
// 3.5 gives 4; this rounding is used for every derived label position in the engine.
int RoundHalfEven(long double AValue) { return int(std::nearbyint(AValue)); }

// Looks up localized text by a Latin-1 key.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// The frame that follows the mouse during a drag: a hollow 2-pixel
// rectangle over everything, transparent for the mouse.
class TDragFrame : public QWidget {
public:
    // Starts hidden; DrawDragFrame sets its geometry and shows it while a drop is allowed.
    explicit TDragFrame(QWidget* AParent) : QWidget(AParent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    // Default grey; DrawDragFrame sets it for the colour scheme each time the frame is shown.
    QColor PenColor = QColor(136, 136, 153);

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(PenColor, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2-pixel pen, centred on the rectangle's edge, stays inside the
        // widget.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};


}  // namespace

// ---------------------------------------------------------------------------
// TDropAndConnectConnectorsForm

TDropAndConnectConnectorsForm::TDropAndConnectConnectorsForm(QWidget* AParent)
    : QWidget(AParent), FCaptionLabel(new QLabel(this)), FConnectionsTree(new TTreeViewEx(this)) {
    // The object name must be set before the caption text is read, because the caption is looked
    // up by that name.
    setObjectName(QStringLiteral("DropAndConnectConnectorsForm"));
    FConnectionsTree->setObjectName(QStringLiteral("ConnectionsTree"));
    // The tree only lists connectors: no buttons, lines or root, and no dragging out of it.
    FConnectionsTree->SetPanelType(ptSource);
    FConnectionsTree->SetShowButtons(false);
    FConnectionsTree->SetShowLines(false);
    FConnectionsTree->SetShowRoot(false);
    FConnectionsTree->setDragEnabled(false);
    FCaptionLabel->setText(LocalizedText(objectName()));
    FCaptionLabel->setContentsMargins(4, 1, 4, 1);
    QFont font = FCaptionLabel->font();
    font.setBold(true);
    FCaptionLabel->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addWidget(FCaptionLabel);
    layout->addWidget(FConnectionsTree);
    // The width is the tree's 182 plus the 2+2 layout margins; the height is the tree's 150 plus
    // the caption plus 2+2 margins and the 1-pixel spacing, which gives the extra 5.
    resize(182 + 4, 150 + FCaptionLabel->sizeHint().height() + 5);
    // A connector is chosen on mouse-up over its node; the node record's Tag carries the
    // connector's index, which DeleteConnector keeps equal to its list position. A release where
    // no record is found emits nothing.
    connect(FConnectionsTree, &TCustomTreeViewEx::MouseUp, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& APoint) {
                TTreeNode* node = FConnectionsTree->GetNodeAt(APoint);
                if (TNodeRecord* record = TCustomTreeViewEx::GetNodeRecord(node))
                    Q_EMIT OnConnectorSelected(record->Tag);
            });
}

QString TDropAndConnectConnectorsForm::Caption() const { return FCaptionLabel->text(); }
void TDropAndConnectConnectorsForm::SetCaption(const QString& AValue) { FCaptionLabel->setText(AValue); }

// Paints a button-face background with a shadow border; the -1 keeps the right and bottom edges
// inside the widget.
void TDropAndConnectConnectorsForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), SystemColor(clBtnFace));
    painter.setPen(SystemColor(clBtnShadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------
// TDropAndConnectEngine

TDropAndConnectEngine::TDropAndConnectEngine(QWidget* AParentFrame, TFlatScrollBox* ADragArea,
                                             QMenu* ARelationshipPopUpMenu, QMenu* ABoxPopUpMenu)
    : FParentFrame(AParentFrame), FDragArea(ADragArea), FBoxPopUpMenu(ABoxPopUpMenu),
      FRelationshipPopUpMenu(ARelationshipPopUpMenu) {
    // Reuses the scroll box's content widget or creates one. Turning off widget resizing lets
    // UpdateContentSize alone decide the content size.
    FContent = ADragArea->widget();
    if (!FContent) {
        FContent = new QWidget;
        FContent->setObjectName(QStringLiteral("DragAreaContent"));
        ADragArea->setWidget(FContent);
    }
    ADragArea->setWidgetResizable(false);
    FContent->setMouseTracking(false);
    // The content gets mouse events through the filter; the viewport and scroll box are watched
    // only for resizes.
    FContent->installEventFilter(this);
    ADragArea->viewport()->installEventFilter(this);
    ADragArea->installEventFilter(this);
    // The connector window and the drag frame are children of the content, so they scroll with it;
    // PlaceConnectorWindow puts the window back in view after a resize.
    FConnectForm = new TDropAndConnectConnectorsForm(FContent);
    connect(FConnectForm, &TDropAndConnectConnectorsForm::OnConnectorSelected, this,
            &TDropAndConnectEngine::ConnectorSelected);
    FDragFrame = new TDragFrame(FContent);
    FConnectForm->show();
    FConnectForm->raise();
    UpdateContentSize();
    PlaceConnectorWindow();
}

// Relationships go first, so none is left holding a box that has already been deleted.
TDropAndConnectEngine::~TDropAndConnectEngine() {
    FRelationshipList.clear();
    for (TBoxControl* box : FBoxList)
        delete box;
    FBoxList.clear();
    FConnectorList.clear();
    if (FContent) {
        FContent->removeEventFilter(this);
        delete FConnectForm;
        delete FDragFrame;
    }
}

QString TDropAndConnectEngine::ConnectorWindowCaption() const { return FConnectForm->Caption(); }
void TDropAndConnectEngine::SetConnectorWindowCaption(const QString& AValue) { FConnectForm->SetCaption(AValue); }

// Every user edit ends here: the flag makes WriteQuestionData re-encode the question data before
// saving.
void TDropAndConnectEngine::OnContentChangedLocal(QObject* ASender) {
    FRequireSaving = true;
    if (OnContentChanged)
        OnContentChanged(ASender);
}

// Grows the content to cover every visible child except the connector window and the drag frame,
// with a 6-pixel margin, and never below the viewport size. A box at (10,10) sized 100x50 has
// right() 109, so the width becomes the larger of the viewport width and 115.
void TDropAndConnectEngine::UpdateContentSize() {
    if (!FContent || !FDragArea)
        return;
    QRect bounds;
    for (QObject* child : FContent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != FConnectForm && widget != FDragFrame && !widget->isHidden())
            bounds |= widget->geometry();
    }
    const QSize viewport = FDragArea->viewport()->size();
    FContent->resize(std::max(viewport.width(), bounds.right() + 6), std::max(viewport.height(), bounds.bottom() + 6));
}

void TDropAndConnectEngine::PlaceConnectorWindow() {
    if (!FDragArea || !FConnectForm)
        return;
    // Right-aligns the window 5 pixels inside the viewport's right edge, in content coordinates:
    // with a scroll value of 100, a viewport 600 wide and a window 186 wide, left is 509. It is
    // clamped to 0 when the viewport is narrower than the window.
    const int left = FDragArea->horizontalScrollBar()->value() + FDragArea->viewport()->width() - FConnectForm->width() - 5;
    FConnectForm->move(std::max(0, left), 5);
    FConnectForm->raise();
}

// ---- boxes ----

TBoxControl* TDropAndConnectEngine::AddBox(const QString& ACaption, const QPoint& APosition) {
    // The object name and index come from the current list size, so a new box's index equals its
    // list position; DeleteBox renumbers after a removal.
    auto* box = new TBoxControl(FContent);
    box->setObjectName(QStringLiteral("Box%1").arg(FBoxList.size()));
    box->SetIndex(int(FBoxList.size()));
    box->SetColorSchemeMode(FColorSchemeMode);
    box->setGeometry(APosition.x(), APosition.y(), FBoxWidth, FBoxHeight);
    box->SetBoxCaption(ACaption);
    box->installEventFilter(this);
    // The box menu is wired only when one was given, and it stays shut while a drag runs.
    if (FBoxPopUpMenu) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& APoint) {
            if (FBoxPopUpMenu && !FIsDragging)
                FBoxPopUpMenu->popup(box->mapToGlobal(APoint));
        });
    }
    FBoxList.push_back(box);
    box->show();
    // Keeps the connector window above the new box.
    FConnectForm->raise();
    UpdateContentSize();
    return box;
}

TBoxControl* TDropAndConnectEngine::CreateNewBox(const QString& ACaption, bool AInteractive) {
    // Finds the first grid cell on which no box sits exactly; a box moved even one pixel off its
    // cell leaves that cell free. There are only finitely many boxes, so the loop ends.
    int cell = 0;
    for (;; ++cell) {
        const QPoint point = GetBoxGridCell(cell, FBoxWidth, FBoxHeight);
        if (std::none_of(FBoxList.begin(), FBoxList.end(), [&](TBoxControl* ABox) { return ABox->pos() == point; }))
            break;
    }
    TBoxControl* box = AddBox(ACaption, GetBoxGridCell(cell, FBoxWidth, FBoxHeight));
    // Boxes added while loading (AInteractive false) do not mark the question as changed.
    if (AInteractive)
        OnContentChangedLocal(box);
    return box;
}

void TDropAndConnectEngine::DeleteBox(TBoxControl* ABox) {
    // A box that is not in the list is ignored.
    auto it = std::find(FBoxList.begin(), FBoxList.end(), ABox);
    if (it == FBoxList.end())
        return;
    const int k = int(it - FBoxList.begin());
    // Searches again from the start after each deletion, because DeleteRelationship erases from
    // the list and invalidates iterators; each deletion also reports a change.
    for (;;) {
        auto rel = std::find_if(FRelationshipList.begin(), FRelationshipList.end(), [&](const auto& R) {
            return R->Box1() == ABox || R->Box2() == ABox;
        });
        if (rel == FRelationshipList.end())
            break;
        DeleteRelationship(rel->get());
    }
    // Clears every pointer to the box before it is deleted, so selection and drag never refer to
    // it afterwards.
    if (FSelectedBox1 == ABox)
        FSelectedBox1 = nullptr;
    if (FSelectedBox2 == ABox)
        FSelectedBox2 = nullptr;
    if (FCurrentDragedControl == ABox)
        FCurrentDragedControl = nullptr;
    FBoxList.erase(FBoxList.begin() + k);
    delete ABox;
    // Renumbers the boxes after the removed one. When box 1 of four is deleted, the old box 2
    // becomes index 1 and, if it still sits on cell 2, moves to cell 1.
    for (int j = 0; j < int(FBoxList.size()); ++j) {
        FBoxList[j]->SetIndex(j);
        // A box still on the cell of its old index follows its index; one
        // the user placed keeps its place.
        if (j >= k && FBoxList[j]->pos() == GetBoxGridCell(j + 1, FBoxWidth, FBoxHeight))
            FBoxList[j]->move(GetBoxGridCell(j, FBoxWidth, FBoxHeight));
    }
    // Boxes may have moved, so every relationship is redrawn.
    for (auto& relationship : FRelationshipList)
        relationship->Update();
    UpdateContentSize();
    OnContentChangedLocal(this);
}

// Cell positions depend on the box size, so the boxes that sit on their own cell are found with
// the old size before it changes; only those boxes move to their cell under the new size, and
// placed boxes keep their position.
void TDropAndConnectEngine::ApplyBoxSize(int AWidth, int AHeight) {
    std::vector<bool> onCell(FBoxList.size());
    for (size_t i = 0; i < FBoxList.size(); ++i)
        onCell[i] = FBoxList[i]->pos() == GetBoxGridCell(int(i), FBoxWidth, FBoxHeight);
    FBoxWidth = AWidth;
    FBoxHeight = AHeight;
    for (size_t i = 0; i < FBoxList.size(); ++i) {
        FBoxList[i]->resize(FBoxWidth, FBoxHeight);
        if (onCell[i])
            FBoxList[i]->move(GetBoxGridCell(int(i), FBoxWidth, FBoxHeight));
    }
    for (auto& relationship : FRelationshipList)
        relationship->Update();
    UpdateContentSize();
    OnContentChangedLocal(this);
}

void TDropAndConnectEngine::SetBoxWidth(int AValue) { ApplyBoxSize(AValue, FBoxHeight); }
void TDropAndConnectEngine::SetBoxHeight(int AValue) { ApplyBoxSize(FBoxWidth, AValue); }

// ---- connectors ----

void TDropAndConnectEngine::AddConnector(const QString& ACaption, TConnectorType AType) {
    // The index is the current list size, and it is also what the tree node carries, so a node
    // click maps back to this connector.
    auto connector = std::make_unique<TConnector>();
    connector->SetIndex(int(FConnectorList.size()));
    connector->SetCaption(ACaption);
    connector->SetConnectorType(AType);
    TTreeViewEx* tree = FConnectForm->ConnectionsTree();
    tree->BeginUpdate();
    connector->SetNode(tree->AddNewNode(nullptr, amInsertAfter, ACaption, 0, true, false, connector->Index(), true));
    tree->EndUpdate();
    FConnectorList.push_back(std::move(connector));
}

// Unlike AddConnector, which loading uses, this scrolls the tree to the new node and reports a
// change.
void TDropAndConnectEngine::CreateNewConnector(const QString& ACaption, TConnectorType AConnectorType) {
    AddConnector(ACaption, AConnectorType);
    FConnectForm->ConnectionsTree()->ScrollIntoView(FConnectorList.back()->Node());
    OnContentChangedLocal(this);
}

// Out-of-range indexes are ignored. The node record's caption is changed in place, and the
// viewport is repainted because the record is not a widget.
void TDropAndConnectEngine::RenameConnector(int AIndex, const QString& ANewCaption) {
    if (AIndex < 0 || AIndex >= ConnectorCount())
        return;
    TConnector* connector = FConnectorList[AIndex].get();
    connector->SetCaption(ANewCaption);
    TTreeViewEx* tree = FConnectForm->ConnectionsTree();
    if (TNodeRecord* record = TCustomTreeViewEx::GetNodeRecord(connector->Node())) {
        tree->BeginUpdate();
        record->Caption = connector->Caption();
        tree->EndUpdate();
        tree->viewport()->update();
        tree->ScrollIntoView(connector->Node());
    }
    // Only relationships that use this connector are refreshed.
    for (auto& relationship : FRelationshipList)
        if (relationship->Connector() == connector)
            relationship->Update();
    OnContentChangedLocal(this);
}

// Out-of-range indexes are ignored. The connector's relationships are removed first, with the same
// search-again loop as DeleteBox.
void TDropAndConnectEngine::DeleteConnector(int AIndex) {
    if (AIndex < 0 || AIndex >= ConnectorCount())
        return;
    TConnector* connector = FConnectorList[AIndex].get();
    for (;;) {
        auto rel = std::find_if(FRelationshipList.begin(), FRelationshipList.end(),
                                [&](const auto& R) { return R->Connector() == connector; });
        if (rel == FRelationshipList.end())
            break;
        DeleteRelationship(rel->get());
    }
    FConnectForm->ConnectionsTree()->DeleteNode(connector->Node());
    FConnectorList.erase(FConnectorList.begin() + AIndex);
    // After the erase every later connector shifts down by one, so both its index and its node Tag
    // are rewritten: when index 0 of three is deleted, the old 1 and 2 become 0 and 1.
    for (int i = 0; i < ConnectorCount(); ++i) {
        FConnectorList[i]->SetIndex(i);
        if (TNodeRecord* record = TCustomTreeViewEx::GetNodeRecord(FConnectorList[i]->Node()))
            record->Tag = i;
    }
    OnContentChangedLocal(this);
}

// ---- relationships ----

void TDropAndConnectEngine::DeselectBox(TBoxControl* ABox) {
    // Both slots are checked because a shift-click can put the same box into both.
    if (!ABox)
        return;
    if (FSelectedBox1 == ABox) {
        FSelectedBox1 = nullptr;
        ABox->SetSelected(false);
    }
    if (FSelectedBox2 == ABox) {
        FSelectedBox2 = nullptr;
        ABox->SetSelected(false);
    }
}

TRelationship* TDropAndConnectEngine::AddRelationship(TBoxControl* ABox1, TBoxControl* ABox2, bool AInteractive,
                                                      const QPoint& ALabelPos, bool ADirect, TConnector* AConnector) {
    // The list owns the relationship, and its index is its list position.
    auto owned = std::make_unique<TRelationship>(FContent);
    TRelationship* relationship = owned.get();
    relationship->SetColorSchemeMode(FColorSchemeMode, FCustomColorScheme.TextColor);
    FRelationshipList.push_back(std::move(owned));
    relationship->SetIndex(RelationshipCount() - 1);
    relationship->SetBox1(ABox1);
    relationship->SetBox2(ABox2);
    // Both boxes are deselected, so the next relationship needs a new pair.
    DeselectBox(ABox1);
    DeselectBox(ABox2);
    relationship->SetDirect(ADirect);
    relationship->SetConnector(AConnector);
    // Clicking either line clears the relationship selection and gives focus back to the drag
    // area.
    connect(relationship->Line1(), &TSimpleLine::MouseDown, this, [this] {
        FDragArea->setFocus();
        SetSelectedRelationship(nullptr);
    });
    connect(relationship->Line2(), &TSimpleLine::MouseDown, this, [this] {
        FDragArea->setFocus();
        SetSelectedRelationship(nullptr);
    });
    QLabel* label = relationship->CaptionLabel();
    label->installEventFilter(this);
    // The caption's own menu opens on the press; the drag area's menu must
    // not open over it from the same click.
    if (FRelationshipPopUpMenu)
        label->setContextMenuPolicy(Qt::PreventContextMenu);
    // Directional connectors get >> marks around the caption; without a connector the label is
    // empty.
    label->setText(AConnector && AConnector->ConnectorType() == ctDirectional
                       ? QStringLiteral(">> ") + AConnector->Caption() + QStringLiteral(" >>")
                       : (AConnector ? AConnector->Caption() : QString()));
    label->adjustSize();
    // A new relationship's label is centred midway between the two box centres. Boxes at x 0 and
    // 200, both 100 wide, have centres 50 and 250; the midpoint is 150, so a label 40 wide gets x
    // 130. When loading, the stored label position is used.
    if (AInteractive) {
        const long double cx =
            (ABox1->x() + ABox1->width() / 2.0L + ABox2->x() + ABox2->width() / 2.0L) / 2.0L - label->width() / 2.0L;
        const long double cy =
            (ABox1->y() + ABox1->height() / 2.0L + ABox2->y() + ABox2->height() / 2.0L) / 2.0L - label->height() / 2.0L;
        label->move(std::abs(RoundHalfEven(cx)), std::abs(RoundHalfEven(cy)));
    } else {
        label->move(ALabelPos);
    }
    label->show();
    relationship->Update();
    FConnectForm->raise();
    UpdateContentSize();
    if (AInteractive)
        OnContentChangedLocal(this);
    return relationship;
}

// A relationship needs two selected boxes, which may be the same box; otherwise an information
// message explains how to connect. New relationships start with Direct set to true.
void TDropAndConnectEngine::ConnectorSelected(int AIndex) {
    if (AIndex < 0 || AIndex >= ConnectorCount())
        return;
    if (FSelectedBox1 && FSelectedBox2) {
        AddRelationship(FSelectedBox1, FSelectedBox2, true, QPoint(), true, FConnectorList[AIndex].get());
        return;
    }
    ShowInformationCaption(FParentFrame ? FParentFrame->window() : nullptr, Text("DROP_AND_CONNECT"),
                           Text("DROP_AND_CONNECT_CONNECTORS_MESSAGE"));
}

// Keeps each relationship's index equal to its list position after a removal.
void TDropAndConnectEngine::ReindexRelationships() {
    for (int i = 0; i < RelationshipCount(); ++i)
        FRelationshipList[i]->SetIndex(i);
}

// Pointers held for selection or drag are cleared before the erase, because erasing destroys the
// relationship.
void TDropAndConnectEngine::DeleteRelationship(TRelationship* ARelationship) {
    auto it = std::find_if(FRelationshipList.begin(), FRelationshipList.end(),
                           [&](const auto& R) { return R.get() == ARelationship; });
    if (it == FRelationshipList.end())
        return;
    if (FSelectedRelationship == ARelationship)
        FSelectedRelationship = nullptr;
    if (FCurrentDragedControl == ARelationship->CaptionLabel())
        FCurrentDragedControl = nullptr;
    FRelationshipList.erase(it);
    ReindexRelationships();
    OnContentChangedLocal(this);
}

// Only relationships whose connector has a direction can be reversed; the call flips Direct and
// redraws.
void TDropAndConnectEngine::ReverseRelationship(TRelationship* ARelationship) {
    if (!ARelationship || !ARelationship->Connector() || !ARelationship->Connector()->HasDirection())
        return;
    ARelationship->SetDirect(!ARelationship->Direct());
    ARelationship->Update();
    OnContentChangedLocal(this);
}

// Linear search; returns null for any label that is not a relationship caption, which is how the
// event filter tells caption labels apart from other labels.
TRelationship* TDropAndConnectEngine::RelationshipOfLabel(const QObject* ALabel) const {
    for (const auto& relationship : FRelationshipList)
        if (relationship->CaptionLabel() == ALabel)
            return relationship.get();
    return nullptr;
}

// A selected relationship shows a bold caption. Shift gives half the width difference between the
// bold and regular text: 60 regular and 66 bold give 3, so the label moves 3 left when made bold
// and 3 right when made regular again, and its position returns to where it was.
void TDropAndConnectEngine::SetSelectedRelationship(TRelationship* AValue) {
    if (AValue == FSelectedRelationship)
        return;
    // The bold label moves left by half the extra width, so its text stays
    // centred where the regular one was.
    auto shift = [](QLabel* ALabel) {
        QFont regular = ALabel->font();
        regular.setBold(false);
        QFont bold = regular;
        bold.setBold(true);
        const long double extra =
            QFontMetrics(bold).horizontalAdvance(ALabel->text()) - QFontMetrics(regular).horizontalAdvance(ALabel->text());
        return RoundHalfEven(extra / 2.0L);
    };
    if (TRelationship* old = FSelectedRelationship) {
        QLabel* label = old->CaptionLabel();
        const int dx = shift(label);
        QFont font = label->font();
        font.setBold(false);
        label->setFont(font);
        label->move(label->x() + dx, label->y());
        old->Update();
    }
    if (AValue) {
        QLabel* label = AValue->CaptionLabel();
        const int dx = shift(label);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->move(label->x() - dx, label->y());
        AValue->Update();
    }
    FSelectedRelationship = AValue;
}

// ---- selection and dragging ----

void TDropAndConnectEngine::SetBoxSelected(TBoxControl*& ASlot, TBoxControl* ABox) {
    // The slot is passed by reference, so one helper fills either selection slot.
    ASlot = ABox;
    if (ABox)
        ABox->SetSelected(true);
}

// Presses are ignored during a drag. A shift-click fills the first empty slot in order and does
// nothing when both are full. A plain click on the first box drops the second, a click on the
// second makes it the only selection, and any other box replaces the selection.
void TDropAndConnectEngine::BoxMouseDown(TBoxControl* ABox, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift) {
    (void)AButton;
    if (FIsDragging)
        return;
    if (FDragArea && FDragArea->focusPolicy() != Qt::NoFocus && !FDragArea->hasFocus())
        FDragArea->setFocus();
    if (AShift & Qt::ShiftModifier) {
        if (FSelectedBox1 && !FSelectedBox2)
            SetBoxSelected(FSelectedBox2, ABox);
        else if (!FSelectedBox1 && !FSelectedBox2)
            SetBoxSelected(FSelectedBox1, ABox);
        return;
    }
    if (ABox == FSelectedBox1) {
        // When the same box fills both slots, unselecting the second would also unselect the
        // first, hence the inequality test.
        if (FSelectedBox2 && FSelectedBox2 != FSelectedBox1)
            FSelectedBox2->SetSelected(false);
        FSelectedBox2 = nullptr;
    } else if (ABox == FSelectedBox2) {
        if (FSelectedBox1)
            FSelectedBox1->SetSelected(false);
        FSelectedBox2 = nullptr;
        SetBoxSelected(FSelectedBox1, ABox);
    } else {
        if (FSelectedBox1)
            FSelectedBox1->SetSelected(false);
        if (FSelectedBox2)
            FSelectedBox2->SetSelected(false);
        FSelectedBox2 = nullptr;
        SetBoxSelected(FSelectedBox1, ABox);
    }
}

// Any button selects the relationship. A right click opens the relationship menu, whose first
// action is shown only for directional or one-to-many connectors.
void TDropAndConnectEngine::LabelMouseDown(QLabel* ALabel, Qt::MouseButton AButton, const QPoint& AGlobal) {
    if (FDragArea && !FDragArea->hasFocus())
        FDragArea->setFocus();
    TRelationship* relationship = RelationshipOfLabel(ALabel);
    if (!relationship)
        return;
    SetSelectedRelationship(relationship);
    if (AButton == Qt::RightButton && !FIsDragging && FRelationshipPopUpMenu) {
        const QList<QAction*> actions = FRelationshipPopUpMenu->actions();
        if (!actions.isEmpty() && relationship->Connector()) {
            const TConnectorType type = relationship->Connector()->ConnectorType();
            actions.first()->setVisible(type == ctDirectional || type == ctOneToMany);
        }
        FRelationshipPopUpMenu->popup(AGlobal);
    }
}

// Mode 1 draws the frame white, mode 2 uses the custom text colour, and other modes use grey. The
// geometry is FDragRect, in content coordinates.
void TDropAndConnectEngine::DrawDragFrame(bool AShow) {
    auto* frame = static_cast<TDragFrame*>(FDragFrame);
    if (!AShow) {
        frame->hide();
        return;
    }
    frame->PenColor = FColorSchemeMode == 1   ? QColor(Qt::white)
                      : FColorSchemeMode == 2 ? FCustomColorScheme.TextColor
                                              : QColor(136, 136, 153);
    frame->setGeometry(FDragRect);
    frame->show();
    frame->raise();
    frame->update();
}

// Only moves with the left button count. The first move over a box or label starts the drag by
// recording the control, its rectangle and the press offset inside it.
void TDropAndConnectEngine::ControlMouseMove(QWidget* AControl, Qt::MouseButtons AButtons, const QPoint& AGlobal) {
    if (!(AButtons & Qt::LeftButton) || !FContent)
        return;
    if (!FIsDragging) {
        if (!AControl || AControl == FContent)
            return;
        FIsDragging = true;
        FCurrentDragedControl = AControl;
        FDragRect = AControl->geometry();
        // Measured from the press, so the frame follows the mouse from the
        // first move on.
        FDragPoint = FContent->mapFromGlobal(FPressPoint) - AControl->pos();
        FAllowDrop = true;
    }
    // The frame keeps the press offset: a press at content point (130,70) on a box at (100,50)
    // gives offset (30,20), so with the mouse at (300,200) the frame goes to (270,180).
    FDragRect.moveTopLeft(FContent->mapFromGlobal(AGlobal) - FDragPoint);
    // Outside the visible drag area, or over the connector window, nothing
    // may be dropped.
    QWidget* viewport = FDragArea->viewport();
    const QRect visible(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    const QRect connectors(FConnectForm->mapToGlobal(QPoint(0, 0)), FConnectForm->size());
    FAllowDrop = visible.contains(AGlobal) && !connectors.contains(AGlobal);
    // The forbidden cursor and the hidden frame both show that a release here would not move the
    // control.
    if (FCurrentDragedControl)
        FCurrentDragedControl->setCursor(FAllowDrop ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    DrawDragFrame(FAllowDrop);
}

// Redraws only the relationships that touch the control, as a box or as a caption label.
void TDropAndConnectEngine::UpdateRelationshipsOf(QWidget* AControl) {
    for (auto& relationship : FRelationshipList)
        if (relationship->CaptionLabel() == AControl || relationship->Box1() == AControl ||
            relationship->Box2() == AControl)
            relationship->Update();
}

// The pending flag folds several requests made before the timer fires into one refresh.
void TDropAndConnectEngine::ScheduleRelationshipRefresh() {
    // Runs after the mouse event has returned: the end of a drag never
    // processes events itself, so nothing can re-enter the engine there.
    if (FRefreshPending)
        return;
    FRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        FRefreshPending = false;
        for (auto& relationship : FRelationshipList)
            relationship->Update();
        UpdateContentSize();
        if (FContent)
            FContent->update();
    });
}

// Resets every drag field, so the next move starts a new drag, and restores the cursor of the
// dragged control.
void TDropAndConnectEngine::CancelDrag() {
    // The frame is a widget of the content, which the engine keeps from
    // question to question: a frame left shown would stand in the next one.
    DrawDragFrame(false);
    if (FCurrentDragedControl)
        FCurrentDragedControl->unsetCursor();
    FCurrentDragedControl = nullptr;
    FIsDragging = false;
    FAllowDrop = false;
    FDragRect = QRect();
}

// Only a left release ends a drag. The control, drop permission and drop point are copied first
// because CancelDrag clears them.
void TDropAndConnectEngine::ControlMouseUp(Qt::MouseButton AButton) {
    if (AButton != Qt::LeftButton || !FIsDragging)
        return;
    QWidget* control = FCurrentDragedControl;
    const bool allowDrop = FAllowDrop;
    const QPoint dropAt = FDragRect.topLeft();
    CancelDrag();
    // The control is null when its box or relationship was deleted during the drag; then only a
    // repaint is done.
    if (!control) {
        if (FContent)
            FContent->update();
        return;
    }
    if (allowDrop) {
        // A moved box takes the labels of its relationships along by half
        // its way: each label keeps its place against the middle between
        // the two boxes, where the lines meet.
        const QPoint moved = dropAt - control->pos();
        for (auto& relationship : FRelationshipList) {
            const bool touches = relationship->Box1() == control || relationship->Box2() == control;
            if (!touches || relationship->Box1() == relationship->Box2() || moved.isNull())
                continue;
            QLabel* label = relationship->CaptionLabel();
            label->move(label->pos() + QPoint(RoundHalfEven(moved.x() / 2.0L), RoundHalfEven(moved.y() / 2.0L)));
        }
        // The control moves only here, on release; a drop outside the allowed area leaves it in
        // place but still schedules the refresh.
        control->move(dropAt);
        UpdateRelationshipsOf(control);
        control->update();
        OnContentChangedLocal(control);
    }
    ScheduleRelationshipRefresh();
}

// Resize events from the scroll box or viewport resize the content and re-place the connector
// window; they are never consumed.
bool TDropAndConnectEngine::eventFilter(QObject* AWatched, QEvent* AEvent) {
    const QEvent::Type type = AEvent->type();
    if (AWatched == FDragArea || (FDragArea && AWatched == FDragArea->viewport())) {
        if (type == QEvent::Resize) {
            UpdateContentSize();
            PlaceConnectorWindow();
        }
        return false;
    }
    // Only press, move and release events are handled; all other events pass through.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(AEvent);
    const QPoint global = mouse->globalPosition().toPoint();
    // A press on empty content clears the relationship selection. Moves over the content during a
    // drag keep driving the dragged control, and a release there ends the drag.
    if (AWatched == FContent) {
        if (type == QEvent::MouseButtonPress) {
            FContent->setFocus();
            if (FDragArea)
                FDragArea->setFocus();
            SetSelectedRelationship(nullptr);
        } else if (type == QEvent::MouseMove && FIsDragging) {
            ControlMouseMove(FCurrentDragedControl, mouse->buttons(), global);
        } else if (type == QEvent::MouseButtonRelease) {
            ControlMouseUp(mouse->button());
        }
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(AWatched);
    auto* box = qobject_cast<TBoxControl*>(AWatched);
    auto* label = qobject_cast<QLabel*>(AWatched);
    // Any other watched object must be a box or a relationship's caption label to be handled.
    if (!box && !(label && RelationshipOfLabel(label)))
        return false;
    switch (type) {
    case QEvent::MouseButtonPress:
        // The press point becomes the origin of the drag offset, so it is not overwritten while a
        // drag is running.
        if (!FIsDragging)
            FPressPoint = global;
        if (box)
            BoxMouseDown(box, mouse->button(), mouse->modifiers());
        else
            LabelMouseDown(label, mouse->button(), global);
        break;
    case QEvent::MouseMove:
        // During a drag, moves from controls other than the dragged one are ignored.
        if (!FIsDragging || widget == FCurrentDragedControl)
            ControlMouseMove(widget, mouse->buttons(), global);
        break;
    default:
        ControlMouseUp(mouse->button());
        break;
    }
    // A label takes its own presses, so that it keeps the mouse while
    // dragged; boxes run their own handlers as well.
    return label != nullptr;
}

// ---- colours ----

void TDropAndConnectEngine::SetColorSchemeMode(int AValue) {
    // The mode is stored even without content. Modes 0, 1 and 2 give the system window colour,
    // black and the custom background; any other value leaves the palette unchanged. Relationships
    // are always recoloured.
    FColorSchemeMode = AValue;
    if (!FContent)
        return;
    QColor color;
    if (AValue == 0)
        color = SystemColor(clWindow);
    else if (AValue == 1)
        color = Qt::black;
    else if (AValue == 2)
        color = FCustomColorScheme.BackgroundColor;
    if (color.isValid()) {
        QPalette palette = FContent->palette();
        palette.setColor(QPalette::Window, color);
        FContent->setPalette(palette);
        FContent->setAutoFillBackground(true);
    }
    for (const auto& relationship : FRelationshipList)
        relationship->SetColorSchemeMode(AValue, FCustomColorScheme.TextColor);
}

// ---- streams ----

void TDropAndConnectEngine::LoadQuestionData(const TDropAndConnectQuestion& AQuestion, int AFormatVersion) {
    // Box sizes are set before any box is created, because grid cells depend on them.
    CancelDrag();
    FRequireSaving = false;
    FConnectForm->SetCaption(AQuestion.ConnectorWindowCaption);
    FBoxHeight = AQuestion.BoxHeight;
    FBoxWidth = AQuestion.BoxWidth;
    // Empty question data is seeded with one box and one non-directional connector, numbered from
    // the current counts (1 in an empty engine), and marked as needing saving.
    if (AQuestion.QuestionData().Size() == 0) {
        CreateNewBox(Text("DROP_OBJECT") + QLatin1Char(' ') + QString::number(BoxCount() + 1), true);
        CreateNewConnector(Text("DROP_CONNECTOR") + QLatin1Char(' ') + QString::number(ConnectorCount() + 1),
                           ctNotDirectional);
        FRequireSaving = true;
        return;
    }
    // Decoded whole before anything is added, so damaged data leaves the
    // engine as it was. Strings are read in the question's own data form,
    // which its format version chose when the question was read.
    (void)AFormatVersion;
    // Connectors go into the tree in one batch. Boxes follow in stored order onto free grid cells
    // and are added non-interactively, so loading marks no change.
    const TDropAndConnectData data = TDropAndConnectData::Of(AQuestion);
    TTreeViewEx* tree = FConnectForm->ConnectionsTree();
    tree->BeginUpdate();
    for (const TDropConnectorData& connector : data.Connectors)
        AddConnector(connector.Caption, TConnectorType(connector.Type));
    tree->EndUpdate();
    FConnectForm->raise();
    for (const QString& caption : data.Boxes)
        CreateNewBox(caption, false);
}

// List order is index order, so stored positions map straight back to indexes.
TDropAndConnectData TDropAndConnectEngine::CurrentData() const {
    TDropAndConnectData data;
    for (const auto& connector : FConnectorList)
        data.Connectors.push_back(connector->Data());
    for (TBoxControl* box : FBoxList)
        data.Boxes << box->BoxCaption();
    return data;
}

// A selection with nothing selected is stored as -1. Label positions are taken as they stand.
TDropAndConnectState TDropAndConnectEngine::CurrentDrawing() const {
    TDropAndConnectState state;
    for (TBoxControl* box : FBoxList)
        state.Boxes.push_back(box->pos());
    for (const auto& relationship : FRelationshipList)
        state.Relationships.push_back({relationship->Record(), relationship->CaptionLabel()->pos()});
    state.SelectedBox1 = FSelectedBox1 ? FSelectedBox1->Index() : -1;
    state.SelectedBox2 = FSelectedBox2 ? FSelectedBox2->Index() : -1;
    state.SelectedRelationship = FSelectedRelationship ? FSelectedRelationship->Index() : -1;
    state.WasActivity = FWasActivity;
    return state;
}

// TReselect puts the selection back when the function returns; deselecting does not change
// indexes, so the stored index is still right.
TDropAndConnectState TDropAndConnectEngine::CurrentState() {
    // Label positions are stored as they stand unselected.
    TRelationship* selected = FSelectedRelationship;
    SetSelectedRelationship(nullptr);
    struct TReselect {
        TDropAndConnectEngine* Engine;
        TRelationship* Selected;
        ~TReselect() { Engine->SetSelectedRelationship(Selected); }
    } reselect{this, selected};
    TDropAndConnectState state = CurrentDrawing();
    state.SelectedRelationship = selected ? selected->Index() : -1;
    return state;
}

// Both stored results are dropped first, so a failed decode never leaves old ones. With no
// answer-state bytes, no layout is kept; the decoder gets the box and relationship counts to check
// the data against.
void TDropAndConnectEngine::StoreCorrectAnswerData(const TDropAndConnectQuestion& AQuestion) {
    FCorrectAnswer.reset();
    FCorrectLayout.reset();
    // Scoring reads the correct answer alone, so it is checked and kept even
    // without the designer's layout; the picture needs both.
    const TDropAndConnectData data = CurrentData();
    FCorrectAnswer = TDropAndConnectAnswer::Of(AQuestion, data);
    if (!FCorrectAnswer || AQuestion.AnswerStateDataStream().Size() == 0)
        return;
    try {
        FCorrectLayout = TDropAndConnectLayout::Decode(AQuestion.AnswerStateDataStream().Bytes(), BoxCount(),
                                                       int(FCorrectAnswer->Relationships.size()));
    } catch (const EZELIncorrectFileFormat&) {
        FCorrectLayout.reset();  // no picture, scoring still works
    }
}

// The question is loaded before its state, because the state refers to boxes and connectors by
// index.
void TDropAndConnectEngine::LoadQuestionAndAnswerData(TDropAndConnectQuestion& AQuestion) {
    LoadQuestionData(AQuestion, AQuestion.FormatVersion);
    LoadState(AQuestion.AnswerStateDataStream(), AQuestion.CorrectAnswerData());
}

// Question data is re-encoded only after a change, with the scrambled codec for the ZEL30 format;
// the answer state is written on every call.
void TDropAndConnectEngine::WriteQuestionData(TDropAndConnectQuestion& AQuestion, bool AScrambled) {
    if (FRequireSaving) {
        AQuestion.ConnectorWindowCaption = ConnectorWindowCaption();
        AQuestion.BoxHeight = FBoxHeight;
        AQuestion.BoxWidth = FBoxWidth;
        AQuestion.QuestionData().SetBytes(CurrentData().Encode(AScrambled ? ModeScrambledCodec() : PlainCodec()));
        FRequireSaving = false;
    }
    SaveState(AQuestion.AnswerStateDataStream(), AQuestion.CorrectAnswerData());
}

void TDropAndConnectEngine::SaveQuestionAndAnswerData(TDropAndConnectQuestion& AQuestion) {
    WriteQuestionData(AQuestion, false);
}

void TDropAndConnectEngine::SaveQuestionAndAnswerDataZEL30Format(TDropAndConnectQuestion& AQuestion) {
    WriteQuestionData(AQuestion, true);
}

namespace {

// Truncates the stream and writes from the start, so no old bytes remain after the new ones.
void ReplaceBytes(TStream& AStream, const QByteArray& ABytes) {
    AStream.SetSize(0);
    AStream.SetPosition(0);
    AStream.WriteBuffer(ABytes.constData(), ABytes.size());
}

}  // namespace

// When both arguments are the same stream, the whole state is written as one encoding; otherwise
// the layout goes to the state stream and the answer to the correct-answer stream.
void TDropAndConnectEngine::SaveState(TStream& AStateStream, TStream& ACorrectAnswerDataStream) {
    const TDropAndConnectState state = CurrentState();
    if (&AStateStream == &ACorrectAnswerDataStream) {
        ReplaceBytes(AStateStream, state.Encode());
        return;
    }
    ReplaceBytes(AStateStream, state.Layout().Encode());
    ReplaceBytes(ACorrectAnswerDataStream, state.Answer().Encode());
}

// An empty stream means no stored answer, which counts as success and changes nothing. The split
// form turns any EZELException during decoding into a false return.
bool TDropAndConnectEngine::LoadState(TStream& AStateStream, TStream& ACorrectAnswerDataStream) {
    if (AStateStream.Size() == 0 || ACorrectAnswerDataStream.Size() == 0)
        return true;
    const bool single = &AStateStream == &ACorrectAnswerDataStream;
    // Decoded and checked whole before anything changes: a damaged state is
    // no answer.
    const TDropAndConnectData data = CurrentData();
    std::optional<TDropAndConnectState> state;
    if (single) {
        state = TDropAndConnectState::Decode(StoredStateBytes(&AStateStream), data);
    } else {
        try {
            const TDropAndConnectAnswer answer = TDropAndConnectAnswer::Decode(StoredStateBytes(&ACorrectAnswerDataStream), data);
            const TDropAndConnectLayout layout = TDropAndConnectLayout::Decode(
                StoredStateBytes(&AStateStream), BoxCount(), int(answer.Relationships.size()));
            state = TDropAndConnectState::OfCorrectAnswer(layout, answer);
        } catch (const EZELException&) {
            state.reset();
        }
    }
    if (!state)
        return false;

    CancelDrag();
    // Positions are applied by index, so the question data must already be loaded with the same
    // boxes.
    for (int i = 0; i < BoxCount(); ++i)
        FBoxList[i]->move(state->Boxes[i]);
    // Stored relationships are appended after any already present, so a stored selection index is
    // offset by the earlier count: with two existing, a stored 1 selects list entry 3.
    const int before = RelationshipCount();
    for (const TDropPlacedRelationship& placed : state->Relationships) {
        const TDropRelationship& record = placed.Relationship;
        AddRelationship(FBoxList[record.Box1], FBoxList[record.Box2], false, placed.Label, record.Direct,
                        FConnectorList[record.Connector].get());
    }
    // Only the single-stream form carries the selection and the activity flag; the split form
    // restores positions and relationships alone.
    if (single) {
        if (state->SelectedBox1 >= 0)
            SetBoxSelected(FSelectedBox1, FBoxList[state->SelectedBox1]);
        if (state->SelectedBox2 >= 0)
            SetBoxSelected(FSelectedBox2, FBoxList[state->SelectedBox2]);
        SetSelectedRelationship(state->SelectedRelationship >= 0
                                    ? FRelationshipList[before + state->SelectedRelationship].get()
                                    : nullptr);
        FWasActivity = state->WasActivity;
    }
    UpdateContentSize();
    return true;
}

// ---- answer ----

int TDropAndConnectEngine::GetUserScore(int AComplexityLevel) const {
    // The drawn relationships are scored against the stored correct answer, or against null when
    // none is stored.
    std::vector<TDropRelationship> drawn;
    for (const auto& relationship : FRelationshipList)
        drawn.push_back(relationship->Record());
    return DropAndConnectScore(drawn, FCorrectAnswer ? &*FCorrectAnswer : nullptr, CurrentData(), AComplexityLevel);
}

// Returns a null image unless both the correct answer and its layout were kept; box captions are
// taken from the current boxes.
QImage TDropAndConnectEngine::CreateAnswerPicture() const {
    if (!FCorrectAnswer || !FCorrectLayout)
        return QImage();
    const TDropAndConnectState drawing = TDropAndConnectState::OfCorrectAnswer(*FCorrectLayout, *FCorrectAnswer);
    QStringList boxes;
    for (TBoxControl* box : FBoxList)
        boxes << box->BoxCaption();
    return PaintDropAndConnectDrawing(FConnectorList, boxes, FBoxWidth, FBoxHeight, &drawing, FColorSchemeMode);
}

// Keeps boxes and connectors, removes every relationship and puts each box back on its own grid
// cell. Repainting is off in between, so the intermediate steps are not drawn.
void TDropAndConnectEngine::Reset() {
    CancelDrag();
    if (FContent)
        FContent->setUpdatesEnabled(false);
    if (FSelectedBox1)
        FSelectedBox1->SetSelected(false);
    if (FSelectedBox2)
        FSelectedBox2->SetSelected(false);
    FSelectedBox1 = FSelectedBox2 = nullptr;
    for (int i = 0; i < BoxCount(); ++i)
        FBoxList[i]->move(GetBoxGridCell(i, FBoxWidth, FBoxHeight));
    FSelectedRelationship = nullptr;
    FRelationshipList.clear();
    PlaceConnectorWindow();
    if (FContent)
        FContent->setUpdatesEnabled(true);
    UpdateContentSize();
    OnContentChangedLocal(this);
}

// Removes everything, including the stored correct answer. Relationships are cleared before the
// boxes are deleted, and unlike Reset this reports no change.
void TDropAndConnectEngine::Clear() {
    CancelDrag();
    FSelectedBox1 = FSelectedBox2 = nullptr;
    FSelectedRelationship = nullptr;
    FRelationshipList.clear();
    for (TBoxControl* box : FBoxList)
        delete box;
    FBoxList.clear();
    FConnectorList.clear();
    FConnectForm->ConnectionsTree()->Clear();
    FCorrectAnswer.reset();
    FCorrectLayout.reset();
    UpdateContentSize();
    PlaceConnectorWindow();
}

}  // namespace zel
