#pragma once

// The node tree of the create-a-tree frames, the drop-and-connect connector
// list and the tree pictures of printing. Every node carries one fixed
// record (TNodeRecord); a node is added with its record in one call; the
// tree decides by itself which nodes may be dragged (never a structure node)
// and where a drop is taken (by panel type, IsCreateTree and the record's
// CanAcceptNode). Drags run inside the program only: a drop names its source
// tree and the tree's owner moves the nodes.
//
// The nodes live in a headless TNodeTree owned by the view and shown through
// the node-tree model. GetTreeRect and PaintTree draw the whole tree into any
// painter without the view being shown, for pictures and printing.

#include "platform/tree/NodeTree.h"
#include "platform/widgets/NodeTreeModel.h"

#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QTreeView>

#include <functional>

class QMimeData;

namespace zel {


// The record of every node.
struct TNodeRecord : TTreeNodeData {
    qint32 Reserved = 0;  // kept for the record's layout; the tree never sets it
    int ImageIndex = -1;
    QString Caption;
    bool IsStructureNode = false;  // a fixed node of the question; never dragged
    bool CanAcceptNode = false;    // takes a dropped node as its child
    int Tag = 0;                   // the caller's item number
};

enum TPanelType { ptTarget, ptSource };

// Gives ANode its record: the caption (also the node's text), picture and role.
void SetNodeRecord(TTreeNode& ANode, const QString& ACaption, int AImageIndex, bool AIsStructureNode,
                   bool ACanAcceptNode, int ATag);

// How the nodes of a tree are drawn: the view's settings, or a picture's.
struct TTreeLook {
    QFont Font;
    QPalette Palette;
    QList<QPixmap> Images;  // by image index; empty: no pictures
    int Indent = 23;
    int Margin = 4;      // before a node's picture
    int TextMargin = 4;  // on both sides of its text
    bool ShowButtons = true;
    bool ShowLines = true;
    bool ShowRoot = true;
};

// The height of every row of a tree in AFont.
int TreeRowHeight(const QFont& AFont);
// The width of a node's picture and text, from the left of its cell.
int TreeNodeWidth(const TTreeLook& ALook, const QString& AText, int AImageIndex);
// A node's picture and text in its cell; a selected node shows its text on
// the highlight colour.
void PaintTreeNode(QPainter& APainter, const TTreeLook& ALook, const QRect& ACell, const QString& AText,
                   int AImageIndex, bool ASelected,
                   bool AFocused = false);
// The indentation left of a node's cell (ARect ends where the cell begins):
// one column per ancestor level with a line where that ancestor has a later
// sibling, then the node's own with its elbow and, with children, its button.
void PaintTreeBranches(QPainter& APainter, const TTreeLook& ALook, const QRect& ARect, const TTreeNode& ANode,
                       bool AExpanded);

// A headless tree drawn as a tree view shows it with every node open that
// is marked expanded, but without a view.
class TTreePicture {
public:
    TTreePicture(const TNodeTree& ANodes, TTreeLook ALook);

    // What a node shows: by default its record's caption and image index.
    std::function<QString(const TTreeNode& ANode)> OnGetText;
    std::function<int(const TTreeNode& ANode)> OnGetImageIndex;

    // The rectangle of every shown row, from (0, 0).
    QRect TreeRect() const;
    // Paints the rows with the tree's top-left corner at ATarget.
    void Paint(QPainter& APainter, const QPoint& ATarget) const;

private:
    // Calls AVisit with every shown node and its level, top to bottom.
    void ForEachShown(const std::function<void(const TTreeNode&, int ALevel)>& AVisit) const;
    QString Text(const TTreeNode& ANode) const;
    int ImageIndex(const TTreeNode& ANode) const;
    int LeftOf(int ALevel) const { return FLook.Indent * (ALevel + (FLook.ShowRoot ? 1 : 0)); }

    const TNodeTree& FNodes;
    TTreeLook FLook;
};

enum TVTNodeAttachMode { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };

class TCustomTreeViewEx : public QTreeView {
    Q_OBJECT
public:
    // The MIME type of an in-program node drag.
    static const QString NodeDragMimeType;

    explicit TCustomTreeViewEx(QWidget* AParent = nullptr);
    ~TCustomTreeViewEx() override;

    TNodeTree& Nodes() { return FNodes; }
    const TNodeTree& Nodes() const { return FNodes; }
    TNodeTreeModel* NodeModel() const { return FModel; }
    // The record of a node; nullptr for none.
    static TNodeRecord* GetNodeRecord(const TTreeNode* ANode);

    // Inserts a node relative to ANode (nullptr: the top level, where
    // "before" means first and "after" last) with its record filled, expands
    // the new node's parent when asked, and returns it; amNoWhere adds
    // nothing and returns nullptr.
    TTreeNode* AddNewNode(TTreeNode* ANode, TVTNodeAttachMode AMode, const QString& ACaption, int AImageIndex,
                          bool AIsStrucutreNode, bool ACanAcceptNode, int ATag, bool AExpandParent);
    void DeleteNode(TTreeNode* ANode);
    void Clear();
    int RootNodeCount() const { return FNodes.TopCount(); }

    // Repaints wait while a bracket is open.
    void BeginUpdate();
    void EndUpdate();

    TTreeNode* FocusedNode() const;
    void SetFocusedNode(TTreeNode* ANode);
    bool Selected(const TTreeNode* ANode) const;
    void SetSelected(TTreeNode* ANode, bool AValue);
    bool Expanded(const TTreeNode* ANode) const;
    void SetExpanded(TTreeNode* ANode, bool AValue);
    // Expands ANode and everything below it (nullptr: the whole tree).
    void FullExpand(TTreeNode* ANode = nullptr);
    // True when every ancestor of the node is expanded.
    bool IsVisibleNode(const TTreeNode* ANode) const;
    // The node at a point of the viewport; nullptr over the empty area.
    TTreeNode* GetNodeAt(const QPoint& APoint) const;
    void ScrollIntoView(TTreeNode* ANode);

    // Node pictures by image index; empty: no pictures.
    const QList<QPixmap>& Images() const { return FImages; }
    void SetImages(const QList<QPixmap>& AImages);
    // Space before a node's picture and around its text.
    int Margin() const { return FMargin; }
    void SetMargin(int AValue);
    int TextMargin() const { return FTextMargin; }
    void SetTextMargin(int AValue);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool AValue);
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool AValue);
    bool ShowRoot() const { return rootIsDecorated(); }
    void SetShowRoot(bool AValue);

    int ColorSchemeMode() const { return FColorSchemeMode; }
    void SetColorSchemeMode(int AValue) { FColorSchemeMode = AValue; }
    int MinimalNodeWidth() const { return FMinimalNodeWidth; }
    void SetMinimalNodeWidth(int AValue) { FMinimalNodeWidth = AValue; }
    bool AllowUpdateHeight() const { return FAllowUpdateHeight; }
    void SetAllowUpdateHeight(bool AValue) { FAllowUpdateHeight = AValue; }
    TPanelType PanelType() const { return FPanelType; }
    // A change repaints.
    void SetPanelType(TPanelType AValue);
    bool IsCreateTree() const { return FIsCreateTree; }
    void SetIsCreateTree(bool AValue) { FIsCreateTree = AValue; }

    // May the user start dragging the node? Only nodes with a record that
    // are not structure nodes.
    virtual bool DoDragAllowed(TTreeNode* ANode) const;
    // Is a drop from ASource taken at a viewport point?
    virtual bool DoDragOver(QObject* ASource, const QPoint& APoint);
    // The data of a drag of ADragged from this tree. Drags are recognised
    // by the tree they start from, so data that did not come from a live
    // tree of this program names no source.
    QMimeData* CreateDragData(TTreeNode* ADragged);
    static TCustomTreeViewEx* DragSourceOf(const QMimeData* AData);
    // The node of the drag running from this tree; nullptr otherwise.
    TTreeNode* DraggedNode() const { return FDraggedNode; }

    // The rectangle of the whole tree with every expanded node, from (0, 0).
    QRect GetTreeRect();
    // Paints the whole tree (GetTreeRect) with its top-left corner at ATarget,
    // whether or not the view is shown.
    void PaintTree(QPainter& APainter, const QPoint& ATarget);

    // What a node shows: by default its record's caption and image index.
    std::function<QString(TTreeNode* ANode)> OnGetText;
    std::function<int(TTreeNode* ANode)> OnGetImageIndex;
    // Raised after the tree's own drag-over answer, which it may change.
    std::function<void(TCustomTreeViewEx* ASender, QObject* ASource, TTreeNode* ANode, const QPoint& APoint,
                       bool& AAccept)>
        OnDragOver;

    QString NodeText(TTreeNode* ANode) const;
    int NodeImageIndex(TTreeNode* ANode) const;
    // The view's settings as a look.
    TTreeLook Look() const;

Q_SIGNALS:
    // A drop was taken: the source tree and the node under the point
    // (nullptr: the empty area).
    void DragDrop(zel::TCustomTreeViewEx* ASource, zel::TTreeNode* ADropNode, const QPoint& APoint);
    void NodeCollapsed(zel::TTreeNode* ANode);
    void NodeExpanded(zel::TTreeNode* ANode);
    void FocusChanged(zel::TTreeNode* ANode);
    void NodeDblClick(zel::TTreeNode* ANode);
    void MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPoint& APoint);

protected:
    void startDrag(Qt::DropActions ASupportedActions) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void drawBranches(QPainter* APainter, const QRect& ARect, const QModelIndex& AIndex) const override;

private:
    QModelIndex IndexOf(const TTreeNode* ANode) const;
    TTreeNode* NodeOf(const QModelIndex& AIndex) const;

    TNodeTree FNodes;
    TNodeTreeModel* FModel;
    QList<QPixmap> FImages;
    int FMargin = 4;
    int FTextMargin = 4;
    bool FShowButtons = true;
    bool FShowLines = true;
    int FColorSchemeMode = 0;
    int FMinimalNodeWidth = 80;
    bool FAllowUpdateHeight = true;
    TPanelType FPanelType = ptTarget;
    bool FIsCreateTree = true;
    int FUpdateCount = 0;
    TTreeNode* FDraggedNode = nullptr;
};

// The form the frames place.
class TTreeViewEx : public TCustomTreeViewEx {
    Q_OBJECT
public:
    using TCustomTreeViewEx::TCustomTreeViewEx;
};

}  // namespace zel
