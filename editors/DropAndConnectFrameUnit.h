#pragma once

// The editor page of drop-and-connect questions (type 7),
// TDropAndConnectFrame: the "Question and Answer" tab, where the author
// builds the boxes and connectors (through the Objects and Connectors
// dialogs) and draws the correct relationships in the drag area the
// candidate will see, and the Preview tab (the designer's view of the
// kind). The drop-and-connect engine does the drawing, dragging and
// connecting; this page writes what it holds into the question:
// QuestionData only when something changed, the correct answer and the
// positions at every save.
//
// Driving it without the designer: set the TDesignFrame links (at least
// PrompterLink; PropertyInspectorLink for the rows), InitializeControls(),
// then LoadObject(question), SaveObject(question), LoadInspectorProperties().
// The property manager uses SetConnectorsTitle, SetObjectWidth and
// SetObjectHeight for several questions.

#include "editors/PictureKindFrame.h"
#include "editors/core/ZELPropertyManager.h"

#include <memory>

class QMenu;

namespace zel {

class TDropAndConnectEngine;
class TPaneSplitter;
class TDropAndConnectQuestion;
class TDropAndConnectViewFrame;
class TFlatScrollBox;
class TRichViewEditWrapper;

class TDropAndConnectQuestionFrame : public QWidget {
    Q_OBJECT
public:
    TDropAndConnectQuestionFrame(QWidget* AOwner, TEditorPrompter* APrompter);
    ~TDropAndConnectQuestionFrame() override;

    std::function<void()> OnContentChanged;
    std::function<void(int)> OnSplitterMoved;

    void Clear();
    void LoadQuestion(TDropAndConnectQuestion* AQuestion);
    void SaveQuestion(TDropAndConnectQuestion* AQuestion);
    void BeginEdit();
    // The Objects and Connectors dialogs, modal.
    void EditObjectsCollection();
    void EditConnectorsCollection();
    // The drag area's Reset: asks first.
    void ResetAnswer();

    TDropAndConnectEngine* Engine() const { return FDropAndConnectEngine.get(); }
    TFlatScrollBox* DragArea() const { return FDragArea; }
    TRichViewEditWrapper* RichViewEditWrapper() const { return FRichViewEditWrapper; }
    TCellStack* QuestionRichViewEdit() const { return FQuestionRichViewEdit; }
    QMenu* DragAreaPopUpMenu() const { return FDragAreaPopUpMenu; }
    QMenu* RelationshipPopupMenu() const { return FRelationshipPopupMenu; }
    int SplitterHeight() const;
    void SetSplitterHeight(int AValue);
    int BoxCount() const;
    int ConnectorCount() const;
    void SetObjectWidth(int AValue);
    void SetObjectHeight(int AValue);

private:
    TCellStack* FQuestionRichViewEdit;
    TRichViewEditWrapper* FRichViewEditWrapper;
    TPaneSplitter* FSplitter;
    TFlatScrollBox* FDragArea;
    QMenu* FBoxPopUpMenu;
    QMenu* FDragAreaPopUpMenu;
    QMenu* FRelationshipPopupMenu;
    QAction* FReverseAction;
    std::unique_ptr<TDropAndConnectEngine> FDropAndConnectEngine;
    TDropAndConnectQuestion* FQuestion = nullptr;
};

class TDropAndConnectFrame : public TPictureKindFrame, public TPropertyPageSetters {
    Q_OBJECT
public:
    explicit TDropAndConnectFrame(QWidget* AOwner = nullptr);

    TDropAndConnectQuestionFrame* QuestionFrame() const { return FQuestionFrame; }
    TDropAndConnectViewFrame* PreviewFrame() const { return FPreviewFrame; }
    TDropAndConnectQuestion* DropQuestion() const;
    TPropertyRow* ConnectorsItem() const { return FIConnectorsItem; }
    TPropertyRow* ObjectsItem() const { return FIObjectsItem; }
    TPropertyRow* ConnectorsTitleItem() const { return FIConnectorsTitleItem; }
    TPropertyRow* ObjectHeightItem() const { return FIObjectHeightItem; }
    TPropertyRow* ObjectWidthItem() const { return FIObjectWidthItem; }

    void SetConnectorsTitle(const QString& AValue);
    void SetObjectWidth(int AValue);
    void SetObjectHeight(int AValue);
    // The same for the property manager, when AQuestion is the one shown.
    bool SetConnectorsTitle(TQuestion* AQuestion, const QString& AValue) override;
    bool SetObjectWidth(TQuestion* AQuestion, int AValue) override;
    bool SetObjectHeight(TQuestion* AQuestion, int AValue) override;

    void Clear() override;
    void TabSetChange(int ANewTab, bool& AAllowChange) override;
    bool HasQuestionEditor() override { return false; }
    void InspectorItemSelected() override;
    void InitializeControls() override;
    void LoadObject(TTreeNodeHolder* AObject) override;
    void SaveObject(TTreeNodeHolder* AObject) override;
    void UpdatePreview() override;
    void LoadInspectorProperties() override;

private:
    void RefreshCollectionRows();

    TDropAndConnectQuestionFrame* FQuestionFrame = nullptr;
    TDropAndConnectViewFrame* FPreviewFrame = nullptr;
    TPropertyRow* FCatObject = nullptr;
    TPropertyRow* FIObjectHeightItem = nullptr;
    TPropertyRow* FIObjectWidthItem = nullptr;
    TPropertyRow* FIObjectsItem = nullptr;
    TPropertyRow* FIConnectorsItem = nullptr;
    TPropertyRow* FIConnectorsTitleItem = nullptr;
};

}  // namespace zel
