/*
 * The designer page for drop-and-connect questions. TDropAndConnectQuestionFrame stacks a rich
 * text question editor above a drag area run by TDropAndConnectEngine, with context menus for
 * boxes, relationships and the drag area, and the two collection dialogs. TDropAndConnectFrame
 * hosts it as the question tab beside a preview tab and adds inspector rows for the connectors,
 * their window title, the boxes and the box size. Each setter writes the question object and the
 * engine, refreshes the preview if it is shown, and reports the change. FQuestion in the question
 * frame is set only after the engine loaded a question's data, and only then does saving write
 * engine data.
 */
#include "editors/DropAndConnectFrameUnit.h"
#include "views/ViewFrameUnit.h"

#include "editors/DropAndConnectDialogsUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/core/EditorPrompter.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/FlatPanels.h"
#include "services/TabSet.h"
#include "services/base/MessageBoxes.h"
#include "views/DropAndConnectEngine.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/PaneSplitter.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

namespace zel {

namespace {

QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// These are the accepted limits, in pixels as the engine takes them, for box width and height
// entered in the inspector.
constexpr int kMinBoxSide = 20;
constexpr int kMaxBoxSide = 200;

}  // namespace

// ---- question and answer tab ----

TDropAndConnectQuestionFrame::TDropAndConnectQuestionFrame(QWidget* AOwner, TEditorPrompter* APrompter)
    : QWidget(AOwner) {
    setObjectName(QStringLiteral("DropAndConnectQuestionFrame"));
    FSplitter = new TPaneSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("HorizontalSplitter"));
    FQuestionRichViewEdit = new TCellStack(FSplitter);
    FQuestionRichViewEdit->setObjectName(QStringLiteral("QuestionRichViewEdit"));
    FRichViewEditWrapper = new TRichViewEditWrapper(FQuestionRichViewEdit, APrompter);
    FRichViewEditWrapper->setParent(this);
    // Changes in the question text and in the engine are both forwarded to the single
    // OnContentChanged callback.
    FRichViewEditWrapper->OnContentChanged = [this](QObject*) {
        if (OnContentChanged)
            OnContentChanged();
    };
    FDragArea = new TFlatScrollBox(FSplitter);
    FDragArea->setObjectName(QStringLiteral("DragArea"));
    FDragArea->setFont(QFont(QStringLiteral("Arial"), 9));
    FSplitter->addWidget(FQuestionRichViewEdit);
    FSplitter->addWidget(FDragArea);
    FSplitter->SetFirstPaneHeight(135);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FSplitter);
    connect(FSplitter, &QSplitter::splitterMoved, this, [this] {
        if (OnSplitterMoved)
            OnSplitterMoved(SplitterHeight());
    });

    FBoxPopUpMenu = new QMenu(this);
    FBoxPopUpMenu->setObjectName(QStringLiteral("BoxPopUpMenu"));
    FRelationshipPopupMenu = new QMenu(this);
    FRelationshipPopupMenu->setObjectName(QStringLiteral("RelationshipPopupMenu"));
    FReverseAction = FRelationshipPopupMenu->addAction(Text("mnuRelationshipReverse"));
    FReverseAction->setObjectName(QStringLiteral("mnuRelationshipReverse"));
    QAction* deleteRelationship = FRelationshipPopupMenu->addAction(Text("mnuRelationshipDelete"));
    deleteRelationship->setObjectName(QStringLiteral("mnuRelationshipDelete"));
    // The engine works on the drag area and both popup menus; it is created before the box menu
    // gets its delete action.
    FDropAndConnectEngine = std::make_unique<TDropAndConnectEngine>(this, FDragArea, FRelationshipPopupMenu,
                                                                    FBoxPopUpMenu);
    FDropAndConnectEngine->OnContentChanged = [this](QObject*) {
        if (OnContentChanged)
            OnContentChanged();
    };
    QAction* deleteBox = FBoxPopUpMenu->addAction(Text("mnuBoxDelete"));
    deleteBox->setObjectName(QStringLiteral("mnuBoxDelete"));
    ConnectCommand(deleteBox, &QAction::triggered, this, [this] {
        // The box menu deletes SelectedBox1 only, and does nothing when no box is selected.
        if (TBoxControl* box = FDropAndConnectEngine->SelectedBox1())
            FDropAndConnectEngine->DeleteBox(box);
    });
    // Each time the menu opens, Reverse is shown only for a relationship whose connector has a
    // direction.
    connect(FRelationshipPopupMenu, &QMenu::aboutToShow, this, [this] {
        TRelationship* relationship = FDropAndConnectEngine->SelectedRelationship();
        FReverseAction->setVisible(relationship && relationship->Connector() &&
                                   relationship->Connector()->HasDirection());
    });
    ConnectCommand(FReverseAction, &QAction::triggered, this, [this] {
        if (TRelationship* relationship = FDropAndConnectEngine->SelectedRelationship())
            FDropAndConnectEngine->ReverseRelationship(relationship);
    });
    // The relationship menu's Delete and the Delete key below share this lambda; both do nothing
    // when no relationship is selected.
    const auto deleteSelected = [this] {
        if (TRelationship* relationship = FDropAndConnectEngine->SelectedRelationship())
            FDropAndConnectEngine->DeleteRelationship(relationship);
    };
    ConnectCommand(deleteRelationship, &QAction::triggered, this, deleteSelected);
    // Delete removes the selected connection only in the drag area; in the
    // text it deletes text.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), FDragArea);
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    ConnectCommand(deleteKey, &QShortcut::activated, this, deleteSelected);

    FDragAreaPopUpMenu = new QMenu(this);
    FDragAreaPopUpMenu->setObjectName(QStringLiteral("DragAreaPopUpMenu"));
    FDragAreaPopUpMenu->addAction(Text("mnuDragAreaBoxes"), this, [this] { EditObjectsCollection(); })
        ->setObjectName(QStringLiteral("mnuDragAreaBoxes"));
    FDragAreaPopUpMenu->addAction(Text("mnuDragAreaConnectors"), this, [this] { EditConnectorsCollection(); })
        ->setObjectName(QStringLiteral("mnuDragAreaConnectors"));
    FDragAreaPopUpMenu->addSeparator();
    FDragAreaPopUpMenu->addAction(Text("mnuDragAreaReset"), this, [this] { ResetAnswer(); })
        ->setObjectName(QStringLiteral("mnuDragAreaReset"));
    // The drag area's menu opens at the click point, mapped from widget to screen coordinates.
    FDragArea->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FDragArea, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { FDragAreaPopUpMenu->popup(FDragArea->mapToGlobal(APos)); });
}

// The engine is destroyed first, while the drag area and menus it was given still exist.
TDropAndConnectQuestionFrame::~TDropAndConnectQuestionFrame() { FDropAndConnectEngine.reset(); }

int TDropAndConnectQuestionFrame::SplitterHeight() const { return FSplitter->FirstPaneHeight(); }

void TDropAndConnectQuestionFrame::SetSplitterHeight(int AValue) {
    FSplitter->SetFirstPaneHeight(AValue);
}

int TDropAndConnectQuestionFrame::BoxCount() const { return FDropAndConnectEngine->BoxCount(); }
int TDropAndConnectQuestionFrame::ConnectorCount() const { return FDropAndConnectEngine->ConnectorCount(); }

// The box size goes to the engine, which then reports a change with this frame as sender.
void TDropAndConnectQuestionFrame::SetObjectWidth(int AValue) {
    FDropAndConnectEngine->SetBoxWidth(AValue);
    FDropAndConnectEngine->OnContentChangedLocal(this);
}

void TDropAndConnectQuestionFrame::SetObjectHeight(int AValue) {
    FDropAndConnectEngine->SetBoxHeight(AValue);
    FDropAndConnectEngine->OnContentChangedLocal(this);
}

void TDropAndConnectQuestionFrame::Clear() {
    FRichViewEditWrapper->Clear();
    FDropAndConnectEngine->Clear();
    // After Clear, SaveQuestion writes no engine data until a load succeeds.
    FQuestion = nullptr;
}

void TDropAndConnectQuestionFrame::LoadQuestion(TDropAndConnectQuestion* AQuestion) {
    Clear();
    if (!AQuestion)
        return;
    // The text is loaded before the engine data, so even a question whose engine data fail keeps
    // its text shown.
    FRichViewEditWrapper->LoadQuestionTextOfVersion(AQuestion->QuestionTextStream(), AQuestion->FormatVersion);
    try {
        FDropAndConnectEngine->LoadQuestionAndAnswerData(*AQuestion);
    } catch (const EZELIncorrectFileFormat&) {
        // Damaged data stay stored as they are: nothing is shown to edit.
        FDropAndConnectEngine->Clear();
        ShowError(window(), LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
        FQuestion = nullptr;
        return;
    }
    // FQuestion is set only here, after LoadQuestionAndAnswerData returned without an exception.
    FQuestion = AQuestion;
}

void TDropAndConnectQuestionFrame::SaveQuestion(TDropAndConnectQuestion* AQuestion) {
    if (!AQuestion)
        return;
    FRichViewEditWrapper->SaveQuestionText(AQuestion->QuestionTextStream());
    // The text is always saved; the engine data only when AQuestion is the one whose data loaded,
    // so a failed load never overwrites the stored data.
    if (FQuestion == AQuestion)
        FDropAndConnectEngine->SaveQuestionAndAnswerDataZEL30Format(*AQuestion);
}

void TDropAndConnectQuestionFrame::BeginEdit() { FRichViewEditWrapper->BeginEdit(); }

void TDropAndConnectQuestionFrame::EditObjectsCollection() {
    // The dialogs are modal and live on the stack; they change the engine directly while open.
    TDropAndConnectObjectEditorForm form(this);
    form.LoadObjects(FDropAndConnectEngine.get());
    form.exec();
}

void TDropAndConnectQuestionFrame::EditConnectorsCollection() {
    TDropAndConnectConnectorEditorForm form(this);
    form.LoadConnectors(FDropAndConnectEngine.get());
    form.exec();
}

void TDropAndConnectQuestionFrame::ResetAnswer() {
    // The answer is reset only after the author confirms.
    if (ShowWarningYesNoCaption(window(), Text("DROP_AND_CONNECT"), Text("RESET_QUESTION_PROMPT")) == IDYES)
        FDropAndConnectEngine->Reset();
}

// ---- the page ----

TDropAndConnectFrame::TDropAndConnectFrame(QWidget* AOwner) : TPictureKindFrame(AOwner, false) {
    setObjectName(QStringLiteral("DropAndConnectFrame"));
}

// Null when no question is loaded or the loaded object is not a drop-and-connect question.
TDropAndConnectQuestion* TDropAndConnectFrame::DropQuestion() const {
    return dynamic_cast<TDropAndConnectQuestion*>(FQuestion);
}

void TDropAndConnectFrame::Clear() {
    TDesignFrame::Clear();
    // The inspector row pointers are dropped, so InspectorItemSelected and RefreshCollectionRows
    // match no old row.
    FCatObject = FIObjectHeightItem = FIObjectWidthItem = FIObjectsItem = FIConnectorsItem = FIConnectorsTitleItem =
        nullptr;
    if (FQuestionFrame)
        FQuestionFrame->Clear();
    if (FPreviewFrame)
        FPreviewFrame->Clear();
}

void TDropAndConnectFrame::TabSetChange(int ANewTab, bool& AAllowChange) {
    // Moving to tab 1 rebuilds the preview before the base class switches.
    if (DropQuestion() && ANewTab == 1)
        UpdatePreview();
    TDesignFrame::TabSetChange(ANewTab, AAllowChange);
}

void TDropAndConnectFrame::InspectorItemSelected() {
    TDesignFrame::InspectorItemSelected();
    if (!PropertyManagerLink || !PropertyInspectorLink)
        return;
    const TPropertyRow* row = PropertyInspectorLink->Selected();
    if (!row)
        return;
    // The description key follows the selected row; other rows keep the labels the base class set.
    const char* key = row == FIObjectHeightItem      ? "HEIGHT_PROPERTY_DESC"
                      : row == FIObjectWidthItem     ? "WIDTH_PROPERTY_DESC"
                      : row == FIConnectorsItem      ? "CONNECTORS_PROPERTY_DESC"
                      : row == FIObjectsItem         ? "OBJECTS_PROPERTY_DESC"
                      : row == FIConnectorsTitleItem ? "CONNECTORS_TITLE_PROPERTY_DESC"
                                                     : nullptr;
    if (key)
        PropertyManagerLink->SetLabels(row->DisplayName, Text(key));
}

void TDropAndConnectFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    // The question and preview tabs are created once, after the base controls exist.
    FQuestionFrame = new TDropAndConnectQuestionFrame(this, PrompterLink);
    AdoptQuestionTab(FQuestionFrame);
    FPreviewFrame = new TDropAndConnectViewFrame(this, TViewFrameBuild::vfbDesigner);
    AdoptPreviewTab(FPreviewFrame, true);
}

void TDropAndConnectFrame::LoadObject(TTreeNodeHolder* AObject) {
    TDesignFrame::LoadObject(AObject);
    TDropAndConnectQuestion* question = DropQuestion();
    if (!question)
        return;
    FQuestionFrame->LoadQuestion(question);
    if (GetPreviewIsActive())
        UpdatePreview();
}

void TDropAndConnectFrame::SaveObject(TTreeNodeHolder* AObject) {
    // The cast is done on AObject itself, so only drop-and-connect questions are saved here.
    if (auto* question = dynamic_cast<TDropAndConnectQuestion*>(AObject))
        FQuestionFrame->SaveQuestion(question);
}

void TDropAndConnectFrame::UpdatePreview() {
    TDropAndConnectQuestion* question = DropQuestion();
    // The callback writes the question frame's current text and engine data into the question as
    // part of building the preview.
    LoadPreview(question, [&] { FQuestionFrame->SaveQuestion(question); });
}

void TDropAndConnectFrame::RefreshCollectionRows() {
    const auto collection = [](int ACount) {
        // Example: 0 connectors show the PROPERTY_EMPTY text; 3 show PROPERTY_COLLECTION.
        return LocalizedText(ACount > 0 ? QStringLiteral("PROPERTY_COLLECTION") : QStringLiteral("PROPERTY_EMPTY"));
    };
    if (FIConnectorsItem)
        FIConnectorsItem->SetValue(collection(FQuestionFrame->ConnectorCount()));
    if (FIObjectsItem)
        FIObjectsItem->SetValue(collection(FQuestionFrame->BoxCount()));
}

void TDropAndConnectFrame::LoadInspectorProperties() {
    TDesignFrame::LoadInspectorProperties();
    // The pointers are cleared before the early return, so a non-drop question leaves no row
    // matched.
    FCatObject = FIObjectHeightItem = FIObjectWidthItem = FIObjectsItem = FIConnectorsItem = FIConnectorsTitleItem =
        nullptr;
    TDropAndConnectQuestion* question = DropQuestion();
    TPropertyGrid* grid = PropertyInspectorLink;
    if (!question || !grid)
        return;
    const bool alpha = grid->CategoryType() == iktAlpha;
    TPropertyRow* parent = KindRowsParent();
    TPropertyRow* objectParent = parent;
    // When the grid is not sorted alphabetically, width and height go into their own object
    // category; otherwise they sit with the other rows.
    if (!alpha) {
        FCatObject = grid->AddCategory(&grid->Root(), Text("PROPERTY_CATEGORY_OBJECT"));
        FCatObject->SortByName = true;
        objectParent = FCatObject;
    }
    TDropAndConnectEngine* engine = FQuestionFrame->Engine();
    FIConnectorsItem = grid->AddRow(parent, prkButton, Text("CONNECTORS_PROPERTY"));
    // The dialog changes the engine live, so after it closes the collection rows and an open
    // preview are refreshed.
    FIConnectorsItem->OnEditButton = [this] {
        FQuestionFrame->EditConnectorsCollection();
        RefreshCollectionRows();
        if (GetPreviewIsActive())
            UpdatePreview();
    };
    FIConnectorsTitleItem =
        grid->AddRow(parent, prkText, Text("CONNECTORS_TITLE_PROPERTY"), engine->ConnectorWindowCaption());
    FIConnectorsTitleItem->OnAccept = [this](const QString& AText) {
        SetConnectorsTitle(AText);
        return true;
    };
    FIObjectsItem = grid->AddRow(parent, prkButton, Text("OBJECTS_PROPERTY"));
    FIObjectsItem->OnEditButton = [this] {
        FQuestionFrame->EditObjectsCollection();
        RefreshCollectionRows();
        if (GetPreviewIsActive())
            UpdatePreview();
    };
    const auto sizeCheck = [this](const QString& AText, int& AValue) {
        // For example, "250" fails (above 200) and "15" fails (below 20); the row then gets false
        // and is not accepted.
        if (!ParseGridInteger(AText, AValue) || AValue < kMinBoxSide || AValue > kMaxBoxSide) {
            ShowWarning(window(), IntegerPropertyWarning(kMinBoxSide, kMaxBoxSide));
            return false;
        }
        return true;
    };
    FIObjectHeightItem = grid->AddRow(objectParent, prkInteger, Text("HEIGHT_PROPERTY_PROPERTY"),
                                      QString::number(engine->BoxHeight()));
    FIObjectHeightItem->OnAccept = [this, sizeCheck](const QString& AText) {
        int value = 0;
        if (!sizeCheck(AText, value))
            return false;
        SetObjectHeight(value);
        return true;
    };
    FIObjectWidthItem = grid->AddRow(objectParent, prkInteger, Text("WIDTH_PROPERTY_PROPERTY"),
                                     QString::number(engine->BoxWidth()));
    FIObjectWidthItem->OnAccept = [this, sizeCheck](const QString& AText) {
        int value = 0;
        if (!sizeCheck(AText, value))
            return false;
        SetObjectWidth(value);
        return true;
    };
    RefreshCollectionRows();
}

void TDropAndConnectFrame::SetConnectorsTitle(const QString& AValue) {
    TDropAndConnectQuestion* question = DropQuestion();
    if (!question)
        return;
    // The title is stored in both the question and the engine, so it is kept even if the engine
    // data were not loaded.
    question->ConnectorWindowCaption = AValue;
    FQuestionFrame->Engine()->SetConnectorWindowCaption(AValue);
    if (GetPreviewIsActive())
        UpdatePreview();
    ContentChanged();
}

void TDropAndConnectFrame::SetObjectWidth(int AValue) {
    TDropAndConnectQuestion* question = DropQuestion();
    if (!question)
        return;
    // The question too: a page that could not show damaged data writes
    // nothing of its own at the next save.
    question->BoxWidth = AValue;
    FQuestionFrame->SetObjectWidth(AValue);
    if (GetPreviewIsActive())
        UpdatePreview();
    ContentChanged();
}

void TDropAndConnectFrame::SetObjectHeight(int AValue) {
    TDropAndConnectQuestion* question = DropQuestion();
    if (!question)
        return;
    question->BoxHeight = AValue;
    FQuestionFrame->SetObjectHeight(AValue);
    if (GetPreviewIsActive())
        UpdatePreview();
    ContentChanged();
}

bool TDropAndConnectFrame::SetConnectorsTitle(TQuestion* AQuestion, const QString& AValue) {
    // These overloads apply to AQuestion through ChangeShownQuestion and return what it returns.
    return ChangeShownQuestion(AQuestion, [&] { SetConnectorsTitle(AValue); });
}

bool TDropAndConnectFrame::SetObjectWidth(TQuestion* AQuestion, int AValue) {
    return ChangeShownQuestion(AQuestion, [&] { SetObjectWidth(AValue); });
}

bool TDropAndConnectFrame::SetObjectHeight(TQuestion* AQuestion, int AValue) {
    return ChangeShownQuestion(AQuestion, [&] { SetObjectHeight(AValue); });
}

}  // namespace zel
