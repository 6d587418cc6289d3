/*
 * Edits a case-study testlet on two tabs: an overview rich-text editor, and page tabs followed by
 * a preview tab. TCaseStudyFrame routes tab switches, search, text insertion, the wheel and
 * inspector rows to either half. TCaseStudyEditFrame owns one TCaseStudyPage per testlet page,
 * with tab i matching FPageList[i]. A page edits its own text or, when it has sub-items, the text
 * of the item chosen by its radio buttons. Editor text reaches the model's memory streams only
 * through Save calls guarded by dirty flags, and loads set flags so loaded text does not count as
 * an edit. Search and preview read those streams, so pages are saved before they are left or
 * searched.
 */
#include "editors/CaseStudyFrameUnit.h"

#include "editors/CaseStudyPagesFormUnit.h"
#include "editors/ExhibitEditorFormUnit.h"
#include "editors/ZELdit.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/TextEditorRules.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/CaseStudyPageData.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Texts.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/TabSet.h"
#include "services/WheelRouter.h"
#include "services/ZELRoutine.h"
#include "views/casestudy/CaseStudyViewFrameUnit.h"
#include "views/controls/TrivialHTMLProcessor.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace zel::designer {

namespace {

// Looks up the localized text for a Latin-1 key such as "PreviewTabSheet".
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// A cleared rvseoDown bit means an upward search in every caller here.
bool IsDown(TRVESearchOptions AOptions) { return (AOptions & rvseoDown) != 0; }

// Builds the document from a copy of the stream's bytes, so the const source keeps its position;
// an empty stream is not read at all and gives a default-constructed document.
TRichDocument DocumentOf(const TMemoryStream& AStream, const TRVStyle* AStyle) {
    TRichDocument document;
    if (AStream.Size() > 0) {
        TMemoryStream copy(AStream.Bytes());
        copy.SetPosition(0);
        document.TryLoadFromStream(copy, AStyle);
    }
    return document;
}

// Searches an editor from its caret, or from its start (down) or end (up);
// a miss puts the old selection back.
bool FindInEditor(TZELdit* AEditor, const QString& AText, TRVESearchOptions AOptions, bool AFromCurrentPosition) {
    if (!AEditor)
        return false;
    // Kept so that a failed search does not leave the caret at the start or end it was moved to.
    const QTextCursor old = AEditor->textCursor();
    if (!AFromCurrentPosition) {
        if (IsDown(AOptions))
            AEditor->MoveCaretToStart();
        else
            AEditor->MoveCaretToEnd();
    }
    // From the caret itself, not from the document's start or end.
    if (AEditor->FindText(AText, AOptions | rvseoSmartStart))
        return true;
    AEditor->setTextCursor(old);
    return false;
}

}  // namespace

// ---- TCaseStudyPage ----

TCaseStudyPage::TCaseStudyPage(QTabWidget* APageControl, const QString& ACaption, TRVStyle* AStyle)
    : FPageControl(APageControl) {
    // The sheet holds the radio strip on top and the editor below it, which takes all extra height
    // (stretch 1); the strip starts hidden and is shown once sub-items exist.
    FTabSheet = new QWidget;
    FTabSheet->setObjectName(QStringLiteral("CaseStudyPageSheet"));
    auto* layout = new QVBoxLayout(FTabSheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FRadioPanel = new TRadioPanel(FTabSheet);
    FRadioPanel->setObjectName(QStringLiteral("RadioPanel"));
    FRadioPanel->SetTopMargin(5);
    FRadioPanel->SetBottomMargin(5);
    FRadioPanel->setAutoFillBackground(true);
    // A white window colour together with auto-fill paints the radio strip's background white.
    QPalette white = FRadioPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    FRadioPanel->setPalette(white);
    FRadioPanel->hide();
    layout->addWidget(FRadioPanel);
    FPageEditor = new TZELdit(FTabSheet);
    FPageEditor->setObjectName(QStringLiteral("PageEditor"));
    FPageEditor->SetStyle(AStyle);
    SetupQuestionEditor(FPageEditor, false);
    FPageEditor->SetMargins(5, 5, 5, 0);
    layout->addWidget(FPageEditor, 1);
    // Loads run with FLoading set, so only user edits mark the page for saving and notify the
    // owner.
    connect(FPageEditor, &TRichViewEdit::ContentChanged, this, [this] {
        if (FLoading)
            return;
        FSaveRequired = true;
        if (OnContentChanged)
            OnContentChanged();
    });
    connect(FPageEditor, &TRichViewEdit::Entered, this, [this] {
        if (OnTextEnter)
            OnTextEnter(FPageEditor);
    });
    // Links of a page open only for web and mail addresses.
    connect(FPageEditor, &TRichViewEdit::Jump, this, [this](const QString& ATag) { OpenUrl(FPageEditor, ATag); });
    // Radio clicks switch which sub-item's text the editor shows.
    connect(FRadioPanel, &TCustomRadioPanel::OnRadioClick, this, [this](QRadioButton* AButton) { RadioClicked(AButton); });
    if (FPageControl) {
        // The new tab goes before "All", which always stays last.
        const int at = std::max(0, FPageControl->count() - 1);
        FPageControl->insertTab(at, FTabSheet, ACaption);
    }
}

// Deleting the sheet widget also takes its tab out of the QTabWidget, which the edit frame relies
// on when it drops pages in DeletePage and Clear.
TCaseStudyPage::~TCaseStudyPage() { delete FTabSheet; }

// The caption lives only in the tab text; a page whose sheet is not in the control yields an empty
// string.
QString TCaseStudyPage::Caption() const {
    const int index = FPageControl ? FPageControl->indexOf(FTabSheet) : -1;
    return index >= 0 ? FPageControl->tabText(index) : QString();
}

// Changing the caption counts as an edit, even when the sheet has no tab to update.
void TCaseStudyPage::SetCaption(const QString& AValue) {
    const int index = FPageControl ? FPageControl->indexOf(FTabSheet) : -1;
    if (index >= 0)
        FPageControl->setTabText(index, AValue);
    FSaveRequired = true;
    if (OnContentChanged)
        OnContentChanged();
}

int TCaseStudyPage::SubPageCount() const { return FCaseStudyPageData ? FCaseStudyPageData->PageCount() : 0; }

// Returns the stream the editor's text belongs to: the shown sub-item's stream, or the page's own
// stream when no sub-item is shown (FShownItem -1) or the index no longer names an item.
TMemoryStream* TCaseStudyPage::ShownStream() const {
    if (!FCaseStudyPageData)
        return nullptr;
    if (FShownItem >= 0)
        if (TCaseStudyPageData* item = FCaseStudyPageData->GetPage(FShownItem))
            return &item->PageTextStream;
    return &FCaseStudyPageData->PageTextStream;
}

void TCaseStudyPage::ShowStream(const TMemoryStream& AStream) { LoadTextToPageEditor(AStream); }

// FLoading keeps the change signal fired by loading from marking the page dirty.
void TCaseStudyPage::LoadTextToPageEditor(const TMemoryStream& AStream) {
    FLoading = true;
    FPageEditor->LoadDocument(DocumentOf(AStream, FPageEditor->Style()));
    FLoading = false;
}

// Rewound after writing so later readers start at the beginning.
void TCaseStudyPage::SaveTextFromPageEditor(TMemoryStream& AStream) {
    AStream.Clear();
    FPageEditor->SaveToStream(AStream);
    AStream.SetPosition(0);
}

// Finds the clicked button's index by scanning the panel; a button not in the panel, an unchecked
// button or a page without data is ignored.
void TCaseStudyPage::RadioClicked(QRadioButton* AButton) {
    int index = -1;
    for (int i = 0; i < FRadioPanel->RadioButtonCount(); ++i)
        if (FRadioPanel->GetRadioButton(i) == AButton)
            index = i;
    if (index < 0 || !AButton->isChecked() || !FCaseStudyPageData)
        return;
    // The selection is stored in the data even when the item is already shown, so the testlet
    // remembers it.
    FSelectedRadioSubItemIndex = index;
    FCaseStudyPageData->SelectedPageIndex = index;
    // Clicking the shown item again leaves the editor as it is, unsaved edits included.
    if (index == FShownItem)
        return;
    // The text shown belongs to the item shown: it is stored there first.
    if (FSaveRequired)
        if (TMemoryStream* shown = ShownStream())
            SaveTextFromPageEditor(*shown);
    // Example: item 0 shown and edited, item 2 clicked: the editor text goes into item 0's stream,
    // FShownItem becomes 2 and item 2's stream is loaded; the flag is cleared because the newly
    // loaded text matches its stream.
    FSaveRequired = false;
    FShownItem = index;
    if (TCaseStudyPageData* item = FCaseStudyPageData->GetPage(index))
        ShowStream(item->PageTextStream);
}

// Checking an already checked button emits no change in Qt, so RadioClicked is called directly to
// still load that item; an index with no button does nothing.
void TCaseStudyPage::SetSelectedRadioSubItemIndex(int AIndex) {
    if (QRadioButton* button = FRadioPanel->GetRadioButton(AIndex)) {
        if (button->isChecked())
            RadioClicked(button);
        else
            button->setChecked(true);
    }
}

// The button gets the item's caption, but the item itself is not stored here; an interactive add
// counts as an edit.
void TCaseStudyPage::AddRadioSubItem(TCaseStudyPageData* AItem, bool AChecked, bool AInteractive) {
    QRadioButton* button = FRadioPanel->AddRadioButton(AItem ? AItem->Caption : QString());
    FRadioPanel->show();
    if (AChecked)
        SetSelectedRadioSubItemIndex(FRadioPanel->RadioButtonCount() - 1);
    (void)button;
    if (AInteractive) {
        FSaveRequired = true;
        if (OnContentChanged)
            OnContentChanged();
    }
}

// Rebuilds the buttons from the data without checking any; Load picks the checked one later.
void TCaseStudyPage::LoadRadioSubItems() {
    FRadioPanel->Clear();
    for (int i = 0; i < SubPageCount(); ++i)
        FRadioPanel->AddRadioButton(FCaseStudyPageData->GetPage(i)->Caption);
    FRadioPanel->setVisible(SubPageCount() > 0);
}

// Out-of-range indexes are ignored.
void TCaseStudyPage::DeleteItem(int AIndex) {
    const int count = SubPageCount();
    if (AIndex < 0 || AIndex >= count)
        return;
    if (count > 1) {
        // Before removal the selection moves to a neighbour: the next item, or the previous one
        // when the last is deleted. For example, with 3 items and item 1 selected, item 2 gets
        // selected, and after the deletion the counter below shifts it to 1.
        if (AIndex == FSelectedRadioSubItemIndex)
            SetSelectedRadioSubItemIndex(AIndex == 0 ? 1 : (AIndex == count - 1 ? AIndex - 1 : AIndex + 1));
        FCaseStudyPageData->DeletePage(AIndex);
        FRadioPanel->RemoveRadioButton(AIndex);
        FRadioPanel->UpdateLayout();
        if (FSelectedRadioSubItemIndex > AIndex)
            --FSelectedRadioSubItemIndex;
        // FShownItem follows its item past the removed slot; if the removed item was still shown,
        // no item is shown.
        if (FShownItem > AIndex)
            --FShownItem;
        else if (FShownItem == AIndex)
            FShownItem = -1;
        // Stored as 0 rather than -1 when nothing is selected.
        FCaseStudyPageData->SelectedPageIndex = std::max(0, FSelectedRadioSubItemIndex);
    } else {
        // With its last sub-item gone the page becomes a plain page again: strip hidden and
        // emptied, and no selection.
        FRadioPanel->hide();
        FRadioPanel->Clear();
        FCaseStudyPageData->DeletePage(0);
        FSelectedRadioSubItemIndex = -1;
        // The editor keeps the text it shows: it becomes the page's own
        // document at the next Save.
        FShownItem = -1;
        FCaseStudyPageData->SelectedPageIndex = 0;
    }
    FSaveRequired = true;
    if (OnContentChanged)
        OnContentChanged();
}

// Only the captions of the two buttons trade places; the buttons stay where they are, with widths
// refitted to the new texts.
void TCaseStudyPage::SwapItems(int AIndex1, int AIndex2) {
    if (AIndex1 < 0 || AIndex2 < 0 || AIndex1 >= SubPageCount() || AIndex2 >= SubPageCount())
        return;
    QRadioButton* first = FRadioPanel->GetRadioButton(AIndex1);
    QRadioButton* second = FRadioPanel->GetRadioButton(AIndex2);
    const QString caption = first->text();
    first->setText(second->text());
    second->setText(caption);
    FRadioPanel->UpdateWidth(AIndex1);
    FRadioPanel->UpdateWidth(AIndex2);
    FRadioPanel->UpdateLayout();
    FCaseStudyPageData->SwapPages(AIndex1, AIndex2);
    // FShownItem follows the item it showed, so the editor text still belongs to ShownStream().
    // Example: item 1 shown, swap(1, 2): FShownItem becomes 2, and selecting 2 below finds it
    // already shown and reloads nothing.
    if (FShownItem == AIndex1)
        FShownItem = AIndex2;
    else if (FShownItem == AIndex2)
        FShownItem = AIndex1;
    SetSelectedRadioSubItemIndex(AIndex2);
    FSaveRequired = true;
    if (OnContentChanged)
        OnContentChanged();
}

// Changes the button text only, not the data's Caption; an index with no button still marks the
// page as edited.
void TCaseStudyPage::SetItemCaption(int AIndex, const QString& ACaption) {
    if (QRadioButton* button = FRadioPanel->GetRadioButton(AIndex)) {
        button->setText(ACaption);
        FRadioPanel->UpdateWidth(AIndex);
        FRadioPanel->UpdateLayout();
    }
    FSaveRequired = true;
    if (OnContentChanged)
        OnContentChanged();
}

QString TCaseStudyPage::GetItemCaption(int AIndex) const {
    QRadioButton* button = FRadioPanel->GetRadioButton(AIndex);
    return button ? button->text() : QString();
}

// With sub-items, picks the stored selection clamped into range, e.g. SelectedPageIndex 7 with 3
// items selects item 2, which loads it through RadioClicked unless it is already shown.
void TCaseStudyPage::Load() {
    if (!FCaseStudyPageData)
        return;
    if (SubPageCount() > 0) {
        SetSelectedRadioSubItemIndex(std::clamp(FCaseStudyPageData->SelectedPageIndex, 0, SubPageCount() - 1));
        return;
    }
    // A plain page loads its own text only while nothing is shown and the editor is empty, so
    // returning to the tab keeps unsaved edits.
    if (FShownItem < 0 && FPageEditor->document()->isEmpty())
        ShowStream(FCaseStudyPageData->PageTextStream);
}

// Does nothing unless text was edited since the last load or save; the text goes to whichever
// stream ShownStream names.
void TCaseStudyPage::Save() {
    if (!FSaveRequired)
        return;
    if (TMemoryStream* shown = ShownStream())
        SaveTextFromPageEditor(*shown);
    FSaveRequired = false;
}

// Built from the stored streams, not from the editor, so unsaved text appears only after Save. A
// plain page adds its caption and its text; a page with sub-items adds its caption and, per item,
// a list marker, the item caption with a colon, and the item's text.
void TCaseStudyPage::FillPreview(TRichDocument& APreview) const {
    if (!FCaseStudyPageData)
        return;
    const TRVStyle* style = FPageEditor->Style();
    if (SubPageCount() == 0) {
        APreview.AddText(FCaseStudyPageData->Caption, 1, 4, QStringLiteral("0"));
        APreview.AppendDocument(DocumentOf(FCaseStudyPageData->PageTextStream, style));
        return;
    }
    APreview.AddText(FCaseStudyPageData->Caption, 1, 5, QStringLiteral("0"));
    for (int i = 0; i < SubPageCount(); ++i) {
        const TCaseStudyPageData* item = FCaseStudyPageData->GetPage(i);
        APreview.AddListMarker(2, 0, 6);
        APreview.AddText(item->Caption + QLatin1Char(':'), 1, -1, QStringLiteral("0"));
        APreview.AppendDocument(DocumentOf(item->PageTextStream, style));
    }
}

bool TCaseStudyPage::FindInLoadedControl(const QString& AText, TRVESearchOptions AOptions, bool AFromCurrentPosition) {
    return FindInEditor(FPageEditor, AText, AOptions, AFromCurrentPosition);
}

// A plain page is searched in its editor after Load has made sure its text is there.
bool TCaseStudyPage::FindText(const QString& AText, TRVESearchOptions AOptions, bool AFromCurrentPosition) {
    const int count = SubPageCount();
    if (count == 0) {
        Load();
        return FindInLoadedControl(AText, AOptions, AFromCurrentPosition);
    }
    const bool down = IsDown(AOptions);
    // Starts at the selected item when continuing, else at the first item (down) or the last (up).
    int index = AFromCurrentPosition && FSelectedRadioSubItemIndex >= 0 ? FSelectedRadioSubItemIndex
                                                                        : (down ? 0 : count - 1);
    bool first = true;
    // Only the first item may continue from the caret; every later item is searched from its start
    // or end.
    for (; index >= 0 && index < count; index += down ? 1 : -1, first = false) {
        // The shown item is searched in the editor because its newest text may not be saved yet.
        if (index == FShownItem) {
            if (FindInLoadedControl(AText, AOptions, first && AFromCurrentPosition))
                return true;
            continue;
        }
        // Other items are checked in their stored text first, so the editor switches only to an
        // item that holds the text.
        const TRichDocument document = DocumentOf(FCaseStudyPageData->GetPage(index)->PageTextStream,
                                                  FPageEditor->Style());
        if (!document.ContainsText(AText, AOptions))
            continue;
        // Selecting the item saves the shown one and loads this one; the search then runs from its
        // edge.
        SetSelectedRadioSubItemIndex(index);
        if (FindInLoadedControl(AText, AOptions, false))
            return true;
    }
    return false;
}

bool TCaseStudyPage::MouseWheel(int AX, int AY, int ADelta) {
    return WheelScrollSteps(FPageEditor, QPoint(AX, AY), ADelta, 2);
}

// ---- TCaseStudyEditFrame ----

TCaseStudyEditFrame::TCaseStudyEditFrame(QWidget* AOwner) : QWidget(AOwner) {
    // The tab control starts with only the preview tab; each page constructor inserts its tab
    // before it, so page tabs take indexes 0 to PageCount()-1 and the preview has the last index.
    setObjectName(QStringLiteral("CaseStudyEditFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPageControl = new QTabWidget(this);
    FPageControl->setObjectName(QStringLiteral("CaseStudyPageControl"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    FPageControl->setFont(font);
    FPageControl->setUsesScrollButtons(false);
    FPageControl->tabBar()->setExpanding(false);
    layout->addWidget(FPageControl);
    FPreviewTabSheet = new QWidget;
    FPreviewTabSheet->setObjectName(QStringLiteral("PreviewTabSheet"));
    auto* previewLayout = new QVBoxLayout(FPreviewTabSheet);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    FPreview = new TRichView(FPreviewTabSheet);
    FPreview->setObjectName(QStringLiteral("CaseStudyPreview"));
    SetupViewerRichView(FPreview, true);
    previewLayout->addWidget(FPreview);
    FPageControl->addTab(FPreviewTabSheet, Text("PreviewTabSheet"));
    // User tab changes go through TabChanged; code that changes tabs sets FChangingByCode to
    // bypass it.
    connect(FPageControl, &QTabWidget::currentChanged, this, [this](int AIndex) { TabChanged(AIndex); });
}

// Pages are destroyed with the handler muted, so removing their tabs cannot save or load pages
// while the frame is torn down.
TCaseStudyEditFrame::~TCaseStudyEditFrame() {
    FChangingByCode = true;
    FPageList.clear();
}

void TCaseStudyEditFrame::SetStyle(TRVStyle* AStyle) {
    FStyle = AStyle;
    FPreview->SetStyle(AStyle);
}

// Returns null for any index that is not a page, including the preview tab's index.
TCaseStudyPage* TCaseStudyEditFrame::Page(int AIndex) const {
    return AIndex >= 0 && AIndex < PageCount() ? FPageList[AIndex].get() : nullptr;
}

std::vector<TCaseStudyPage*> TCaseStudyEditFrame::Pages() const {
    std::vector<TCaseStudyPage*> pages;
    for (const auto& page : FPageList)
        pages.push_back(page.get());
    return pages;
}

// Nested calls share one counter and only the outermost pair toggles painting. E.g. LoadTabs calls
// BeginUpdate and then Clear, which calls it again (counter 1, then 2); painting resumes only at
// LoadTabs' own EndUpdate.
void TCaseStudyEditFrame::BeginUpdate() {
    if (FUpdateCounter++ == 0 && isVisible())
        setUpdatesEnabled(false);
}

// An unmatched EndUpdate at counter 0 is ignored; painting is re-enabled even when BeginUpdate
// skipped disabling it for a hidden frame.
void TCaseStudyEditFrame::EndUpdate() {
    if (FUpdateCounter > 0 && --FUpdateCounter == 0) {
        setUpdatesEnabled(true);
        if (isVisible())
            update();
    }
}

int TCaseStudyEditFrame::ActivePage() const { return FPageControl->currentIndex(); }

// Runs after Qt has already made AIndex current, so the tab left is taken from FShownTab, not from
// currentIndex().
void TCaseStudyEditFrame::TabChanged(int AIndex) {
    if (FChangingByCode)
        return;
    // The tab left keeps its text.
    if (TCaseStudyPage* left = Page(FShownTab))
        left->Save();
    // The testlet remembers the tab, preview index included, for the next time the pages are
    // shown.
    if (FTestlet)
        FTestlet->ActivePageIndex = AIndex;
    FShownTab = AIndex;
    LoadPage(AIndex);
}

// Clamps into the tab range, e.g. 5 with two pages (three tabs) shows the preview at 2; the change
// handler is bypassed, so the page left is not saved here.
void TCaseStudyEditFrame::SetActivePage(int AIndex) {
    AIndex = std::clamp(AIndex, 0, std::max(0, FPageControl->count() - 1));
    FChangingByCode = true;
    FPageControl->setCurrentIndex(AIndex);
    FChangingByCode = false;
    FShownTab = AIndex;
    LoadPage(AIndex);
}

// Indexes past the pages mean the preview, which is rebuilt from stored text each time.
void TCaseStudyEditFrame::LoadPage(int AIndex) {
    if (AIndex >= PageCount())
        UpdatePreviewTab();
    else if (TCaseStudyPage* page = Page(AIndex))
        page->Load();
}

// The page's constructor inserts its tab right before the preview, at the index the page gets in
// FPageList, which keeps tab and list positions paired.
TCaseStudyPage* TCaseStudyEditFrame::AddPage(TCaseStudyPageData* AData, bool AInteractive) {
    FChangingByCode = true;
    auto owned = std::make_unique<TCaseStudyPage>(FPageControl, AData ? AData->Caption : QString(), FStyle);
    TCaseStudyPage* page = owned.get();
    page->SetCaseStudyPageData(AData);
    page->Testlet = FTestlet;
    FPageList.push_back(std::move(owned));
    // Only pages whose data already has sub-items get radio buttons here.
    if (AData && AData->PageCount() > 0)
        page->LoadRadioSubItems();
    page->OnContentChanged = [this] {
        if (OnContentChanged)
            OnContentChanged();
    };
    page->OnTextEnter = [this](QObject* ASender) {
        if (OnTextEnter)
            OnTextEnter(ASender);
    };
    page->PageEditor()->SetPopupMenu(TextEditorPopUpMenu);
    // The new tab becomes the active one; the one left keeps its edits
    // (SaveCurrentPage stores every page).
    FPageControl->setCurrentWidget(page->TabSheet());
    // Set by hand because the change handler is muted here.
    FShownTab = FPageControl->currentIndex();
    FChangingByCode = false;
    // A load from the testlet (not interactive) leaves the text unloaded; SetActivePage loads
    // whichever page is shown later.
    if (AInteractive) {
        if (FTestlet)
            FTestlet->ActivePageIndex = FShownTab;
        page->Load();
        if (OnContentChanged)
            OnContentChanged();
    }
    return page;
}

// Deletes the page in the testlet first, then destroys the page object, whose destructor removes
// its tab; the muted handler keeps the resulting change of current tab from saving or loading
// anything.
void TCaseStudyEditFrame::DeletePage(int AIndex) {
    if (!Page(AIndex))
        return;
    BeginUpdate();
    FChangingByCode = true;
    if (FTestlet)
        FTestlet->DeletePage(AIndex);
    FPageList.erase(FPageList.begin() + AIndex);
    FChangingByCode = false;
    // FShownTab keeps naming the same page: -1 if that page was deleted, one lower if it came
    // after the deleted one.
    if (FShownTab == AIndex)
        FShownTab = -1;
    else if (FShownTab > AIndex)
        --FShownTab;
    EndUpdate();
    if (OnContentChanged)
        OnContentChanged();
}

// The tab move and the list swap run with the handler muted; then FShownTab follows the page it
// named and the testlet swaps its data to match.
void TCaseStudyEditFrame::SwapPage(int AIndex1, int AIndex2) {
    if (!Page(AIndex1) || !Page(AIndex2))
        return;
    FChangingByCode = true;
    FPageControl->tabBar()->moveTab(AIndex1, AIndex2);
    std::swap(FPageList[AIndex1], FPageList[AIndex2]);
    FChangingByCode = false;
    if (FShownTab == AIndex1)
        FShownTab = AIndex2;
    else if (FShownTab == AIndex2)
        FShownTab = AIndex1;
    if (FTestlet)
        FTestlet->SwapPages(AIndex1, AIndex2);
    if (OnContentChanged)
        OnContentChanged();
}

// The dialog gets both the testlet and this frame; RunPagesDialog, when set, runs it instead of a
// modal exec.
void TCaseStudyEditFrame::EditPages() {
    auto form = TZELUIStateForm::Create<TCaseStudyPagesForm>(this);
    form->SetTestlet(FTestlet);
    form->SetCaseStudyEditFrame(this);
    form->FillPagesList();
    if (RunPagesDialog)
        RunPagesDialog(*form);
    else
        form->exec();
}

// Rebuilt from every page's stored streams; a page left through TabChanged has been saved first.
void TCaseStudyEditFrame::UpdatePreviewTab() {
    TRichDocument& document = FPreview->Document();
    document.Clear();
    for (const auto& page : FPageList)
        page->FillPreview(document);
    FPreview->Format();
}

// Acts on the current page tab only; with the preview current nothing happens.
void TCaseStudyEditFrame::InsertText(const QString& AText) {
    if (TCaseStudyPage* page = Page(ActivePage()))
        page->PageEditor()->InsertText(AText);
}

QString TCaseStudyEditFrame::SelectedText() const {
    TCaseStudyPage* page = Page(ActivePage());
    return page ? page->PageEditor()->SelectedText() : QString();
}

// The testlet is dropped too; pages and their tabs go with the handler muted, and the preview tab
// stays.
void TCaseStudyEditFrame::Clear() {
    BeginUpdate();
    FChangingByCode = true;
    FTestlet = nullptr;
    FPageList.clear();
    FPreview->Clear();
    FShownTab = -1;
    FChangingByCode = false;
    EndUpdate();
}

// Rebuilds one non-interactive page per testlet page inside one update bracket; AddPage makes each
// new tab current, so the last page ends up current with its text not loaded yet.
void TCaseStudyEditFrame::LoadTabs(TZELTestlet* ATestlet) {
    BeginUpdate();
    Clear();
    FTestlet = ATestlet;
    if (FTestlet)
        for (int i = 0; i < FTestlet->PageCount(); ++i)
            AddPage(FTestlet->GetPageData(i), false);
    EndUpdate();
}

void TCaseStudyEditFrame::SaveCurrentPage() {
    // Every page with unsaved text: a page left by code keeps its edits
    // until the testlet is saved.
    for (const auto& page : FPageList)
        page->Save();
}

// No current tab gives false; the preview index scrolls the preview, and a page index scrolls that
// page's editor.
bool TCaseStudyEditFrame::MouseWheel(int AX, int AY, int ADelta) {
    const int active = ActivePage();
    if (active < 0)
        return false;
    if (active >= PageCount())
        return WheelScrollSteps(FPreview, QPoint(AX, AY), ADelta, 2);
    TCaseStudyPage* page = Page(active);
    return page && page->MouseWheel(AX, AY, ADelta);
}

// Walks page tabs from the active one (continuing) or from the first or last. The preview is never
// searched: if it is active and the search continues, the loop does not run.
bool TCaseStudyEditFrame::FindText(const QString& AText, TRVESearchOptions AOptions, bool AFromCurrentPosition) {
    const bool down = IsDown(AOptions);
    int index = AFromCurrentPosition ? ActivePage() : (down ? 0 : PageCount() - 1);
    bool first = true;
    for (; index >= 0 && index < PageCount(); index += down ? 1 : -1, first = false) {
        TCaseStudyPage* page = Page(index);
        const bool fromCurrent = first && AFromCurrentPosition;
        // The active page continues from its caret only on the first step; on later steps it is
        // searched from its edge.
        if (index == ActivePage()) {
            if (page->FindText(AText, AOptions, fromCurrent))
                return true;
            continue;
        }
        // Another page: looked up in its stored texts first, opened on a hit.
        page->Save();
        // Saved first so its streams hold its editor's text; then its own stream and each sub-item
        // stream are checked, stopping at the first hit.
        bool stored = page->CaseStudyPageData()->PageTextStream.Size() > 0 &&
                      DocumentOf(page->CaseStudyPageData()->PageTextStream, FStyle).ContainsText(AText, AOptions);
        for (int i = 0; !stored && i < page->SubPageCount(); ++i)
            stored = DocumentOf(page->CaseStudyPageData()->GetPage(i)->PageTextStream, FStyle)
                         .ContainsText(AText, AOptions);
        if (!stored)
            continue;
        // Making the page current saves the tab left and loads this one; if the page's own search
        // still fails, the previous tab is made current again below.
        const int before = ActivePage();
        if (before != index) {
            FPageControl->setCurrentIndex(index);  // through the change handler
        }
        if (page->FindText(AText, AOptions, false))
            return true;
        if (before != index)
            FPageControl->setCurrentIndex(before);
    }
    return false;
}

// ---- TCaseStudyFrame ----

TCaseStudyFrame::TCaseStudyFrame(QWidget* AOwner) : TDesignFrame(AOwner) {}

TCaseStudyFrame::~TCaseStudyFrame() = default;

// Base controls first, then the overview editor and the pages frame, both created hidden, with
// their edit and enter events forwarded to this frame.
void TCaseStudyFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    FOverviewEditor = new TZELdit(this);
    FOverviewEditor->setObjectName(QStringLiteral("OverviewRichViewEdit"));
    FOverviewEditor->SetStyle(StyleLink);
    SetupQuestionEditor(FOverviewEditor, false);
    FOverviewEditor->hide();
    // Loading sets FLoadingOverview, so only user edits mark the overview for saving.
    connect(FOverviewEditor, &TRichViewEdit::ContentChanged, this, [this] {
        if (FLoadingOverview)
            return;
        FRequireSaving = true;
        ContentChanged();
    });
    connect(FOverviewEditor, &TRichViewEdit::Entered, this, [this] {
        if (OnTextEnterLink)
            OnTextEnterLink(FOverviewEditor);
    });
    connect(FOverviewEditor, &TRichViewEdit::Jump, this, [this](const QString& ATag) { OpenUrl(this, ATag); });
    HookTextCell(FOverviewEditor);

    // Page edits reach ContentChanged, but the page streams are written only by SaveCurrentPage.
    FCaseStudyEditFrame = new TCaseStudyEditFrame(this);
    FCaseStudyEditFrame->SetStyle(StyleLink);
    FCaseStudyEditFrame->TextEditorPopUpMenu = TextEditorPopUpMenuLink;
    FCaseStudyEditFrame->OnContentChanged = [this] { ContentChanged(); };
    FCaseStudyEditFrame->OnTextEnter = [this](QObject* ASender) {
        if (OnTextEnterLink)
            OnTextEnterLink(ASender);
    };
    FCaseStudyEditFrame->hide();
    // The tab strip chose its first tab before the pages existed.
    UpdateActiveTab();
}

// Tab 0 is the overview and tab 1 the pages, matching GetPagedControl and every TabIndex() check
// below.
void TCaseStudyFrame::FillTabs(QStringList& ATabs) {
    ATabs.append(Text("OVERVIEW_TAB_TITLE"));
    ATabs.append(Text("CASE_STUDY_TAB_TITLE"));
}

QWidget* TCaseStudyFrame::GetPagedControl(int AIndex) {
    if (AIndex == 0)
        return FOverviewEditor;
    if (AIndex == 1)
        return FCaseStudyEditFrame;
    return nullptr;
}

// Without a tab set the overview tab (0) is assumed.
int TCaseStudyFrame::TabIndex() const { return FTabSet ? FTabSet->TabIndex() : 0; }

void TCaseStudyFrame::SelectTab(int AIndex) {
    if (FTabSet)
        FTabSet->SetTabIndex(AIndex);
}

// dtQuestion maps to the overview tab; every other value to the pages tab.
void TCaseStudyFrame::SetCurrentTab(TFrameTab AValue) {
    TDesignFrame::SetCurrentTab(AValue);
    SelectTab(AValue == dtQuestion ? 0 : 1);
}

// Each half is saved as it is left. Going to the pages, a dirty overview is written and the
// testlet's remembered page is shown; going to the overview, every page is saved and the overview
// is loaded only if its editor is empty, so its text is not reloaded over edits.
void TCaseStudyFrame::TabSetChange(int ANewTab, bool& AAllowChange) {
    TDesignFrame::TabSetChange(ANewTab, AAllowChange);
    if (!FTestlet || !FCaseStudyEditFrame)
        return;
    if (ANewTab == 1) {
        if (FRequireSaving)
            SaveOverview();
        FCaseStudyEditFrame->SetActivePage(FTestlet->ActivePageIndex);
    } else if (ANewTab == 0) {
        FCaseStudyEditFrame->SaveCurrentPage();
        if (FOverviewEditor->document()->isEmpty())
            LoadOverview();
    }
}

// The editor is cleared with FLoadingOverview set, so clearing does not count as an edit.
void TCaseStudyFrame::Clear() {
    TDesignFrame::Clear();
    FTestlet = nullptr;
    FRequireSaving = false;
    if (FOverviewEditor) {
        FLoadingOverview = true;
        FOverviewEditor->Clear();
        FLoadingOverview = false;
    }
    if (FCaseStudyEditFrame)
        FCaseStudyEditFrame->Clear();
}

// Uses the stored overview when there is one, else builds the default text from HTML with the
// title filled in.
void TCaseStudyFrame::LoadOverview() {
    if (!FTestlet)
        return;
    FLoadingOverview = true;
    if (FTestlet->OverviewTextStream.Size() > 0) {
        FOverviewEditor->LoadDocument(DocumentOf(FTestlet->OverviewTextStream, StyleLink));
    } else {
        // A new testlet starts with the default overview under its title,
        // written at the first save.
        const QString text = FillPlaceholders(Text("DEFAULT_CASE_STUDY_OVERVIEW_HTML"), {FTestlet->Title});
        TRichDocument document;
        TTrivialHTMLProcessor processor(nullptr);
        // The HTML is split on CRLF, CR or LF, one entry per line.
        processor.AddHTMLToDocument(document, text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
        FOverviewEditor->LoadDocument(document);
        FRequireSaving = true;
    }
    FLoadingOverview = false;
}

// Rewound after writing, like the page streams; the dirty flag is cleared either way.
void TCaseStudyFrame::SaveOverview() {
    if (!FTestlet)
        return;
    FTestlet->OverviewTextStream.Clear();
    FOverviewEditor->SaveToStream(FTestlet->OverviewTextStream);
    FTestlet->OverviewTextStream.SetPosition(0);
    FRequireSaving = false;
}

// Anything that is not a testlet leaves FTestlet null, and the methods that need it then do
// nothing.
void TCaseStudyFrame::LoadObject(TTreeNodeHolder* AObject) {
    TDesignFrame::LoadObject(AObject);
    FTestlet = dynamic_cast<TZELTestlet*>(AObject);
    if (!FTestlet)
        return;
    FCaseStudyEditFrame->LoadTabs(FTestlet);
    // Only the visible half is loaded; the other is loaded when its tab is entered in
    // TabSetChange.
    if (TabIndex() == 1)
        FCaseStudyEditFrame->SetActivePage(FTestlet->ActivePageIndex);
    else
        LoadOverview();
}

// Only the object this frame has loaded is saved; any other is ignored.
void TCaseStudyFrame::SaveObject(TTreeNodeHolder* AObject) {
    if (!FTestlet || AObject != FTestlet)
        return;
    // Both halves: whichever tab is shown, nothing typed is left behind.
    FCaseStudyEditFrame->SaveCurrentPage();
    if (FRequireSaving)
        SaveOverview();
}

// Routes by tab: 0 is the overview, anything else the pages frame.
QString TCaseStudyFrame::GetSelectedText() {
    if (TabIndex() == 0)
        return FOverviewEditor ? FOverviewEditor->SelectedText() : QString();
    return FCaseStudyEditFrame ? FCaseStudyEditFrame->SelectedText() : QString();
}

void TCaseStudyFrame::InsertText(const QString& AText) {
    if (TabIndex() == 0) {
        if (FOverviewEditor)
            FOverviewEditor->InsertText(AText);
    } else if (FCaseStudyEditFrame) {
        FCaseStudyEditFrame->InsertText(AText);
    }
}

// On a hit the overview editor gets focus when visible and is reported as the entered editor.
bool TCaseStudyFrame::FindInOverview(const QString& AText, TRVESearchOptions AOptions, bool AFromCurrentPosition) {
    if (!FindInEditor(FOverviewEditor, AText, AOptions, AFromCurrentPosition))
        return false;
    if (FOverviewEditor->isVisible())
        FOverviewEditor->setFocus(Qt::OtherFocusReason);
    if (OnTextEnterLink)
        OnTextEnterLink(FOverviewEditor);
    return true;
}

// Searching down goes overview then pages; searching up goes pages then overview; each search
// crosses between the halves only in its own direction.
bool TCaseStudyFrame::FindText(const QString& ATextToFind, TRVESearchOptions ASearchOptions) {
    if (!FTestlet)
        return false;
    const bool down = IsDown(ASearchOptions);
    if (TabIndex() == 0) {
        if (FindInOverview(ATextToFind, ASearchOptions, true))
            return true;
        // Going up from the overview there is nothing before it.
        if (!down)
            return false;
        if (FCaseStudyEditFrame->PageCount() == 0)
            return false;
        // Down past the overview's end: the pages from the first one.
        if (!FCaseStudyEditFrame->FindText(ATextToFind, ASearchOptions, false))
            return false;
        // Stored before the tab switch so that TabSetChange, which shows this index when tab 1 is
        // entered, opens the page of the hit.
        FTestlet->ActivePageIndex = FCaseStudyEditFrame->ActivePage();
        SelectTab(1);
        return true;
    }
    if (TabIndex() == 1) {
        if (FCaseStudyEditFrame->ActivePage() >= FCaseStudyEditFrame->PageCount())
            return false;  // "All" is a preview
        if (FCaseStudyEditFrame->FindText(ATextToFind, ASearchOptions, true))
            return true;
        if (down)
            return false;
        // Up past the first page: the overview from its end.
        if (FOverviewEditor->document()->isEmpty())
            LoadOverview();
        if (!FindInOverview(ATextToFind, ASearchOptions, false))
            return false;
        // The hit's cursor is kept across the tab switch and set again, so the selection found is
        // the one left shown.
        const QTextCursor hit = FOverviewEditor->textCursor();
        SelectTab(0);
        FOverviewEditor->setTextCursor(hit);
        return true;
    }
    return false;
}

// The row shows the empty or the collection text by page count, then tells the grid its rows
// changed.
void TCaseStudyFrame::RefreshPagesRow() {
    if (!FPagesItem)
        return;
    FPagesItem->SetValue(FCaseStudyEditFrame->PageCount() == 0 ? Text("PROPERTY_EMPTY") : Text("PROPERTY_COLLECTION"));
    if (PropertyInspectorLink && PropertyInspectorLink->OnRowsChanged)
        PropertyInspectorLink->OnRowsChanged();
}

void TCaseStudyFrame::LoadInspectorProperties() {
    // Cleared before the base rebuilds the grid, so no stale row pointer is compared in
    // InspectorItemSelected or used by RefreshPagesRow when the rows below are not added.
    FPagesItem = FITitleItem = nullptr;
    TDesignFrame::LoadInspectorProperties();
    TPropertyGrid* grid = PropertyInspectorLink;
    if (!grid || !FTestlet || !FRows)
        return;
    // In alphabetical mode the rows go under the grid's root, otherwise under the parent row of
    // FRows.
    TPropertyRow* parent = grid->CategoryType() == iktAlpha ? &grid->Root() : FRows->ParentRow();
    FPagesItem = grid->AddRow(parent, prkButton, Text("PAGES_PROPERTY"));
    RefreshPagesRow();
    // The pages dialog opens on the pages tab, and the row is refreshed afterwards to show the
    // page count the dialog left.
    FPagesItem->OnEditButton = [this] {
        if (TabIndex() != 1)
            SelectTab(1);
        FCaseStudyEditFrame->EditPages();
        RefreshPagesRow();
    };
    FITitleItem = grid->AddRow(parent, prkText, Text("TITLE_PROPERTY"), FTestlet->Title);
    // A title edit is written straight into the testlet and marks the overview for saving.
    FITitleItem->OnChanged = [this] {
        FTestlet->Title = FITitleItem->Value;
        FRequireSaving = true;
        ContentChanged();
    };
}

// Shows the descriptions of this frame's two rows; other rows keep what the base set.
void TCaseStudyFrame::InspectorItemSelected() {
    TDesignFrame::InspectorItemSelected();
    const TPropertyRow* row = PropertyInspectorLink ? PropertyInspectorLink->Selected() : nullptr;
    if (!row || !PropertyManagerLink)
        return;
    if (row == FPagesItem)
        PropertyManagerLink->SetLabels(row->DisplayName, Text("PAGES_PROPERTY_DESC"));
    else if (row == FITitleItem)
        PropertyManagerLink->SetLabels(row->DisplayName, Text("TRUE_CASE_STUDY_TITLE_PROPERTY_DESC"));
}

// Nothing changes unless the exhibits dialog reports a change; then the exhibit count in the rows
// is refreshed.
void TCaseStudyFrame::ExhibitsButtonClicked() {
    if (!FTestlet || !EditTestletExhibits(this, *FTestlet))
        return;
    if (FRows)
        FRows->SetExhibitCount(FTestlet->ExhibitCount);
    ContentChanged();
}

// While the pages frame is visible it gets the wheel; otherwise the overview editor scrolls.
bool TCaseStudyFrame::MouseWheel(int AX, int AY, int ADelta) {
    if (FCaseStudyEditFrame && FCaseStudyEditFrame->isVisible())
        return FCaseStudyEditFrame->MouseWheel(AX, AY, ADelta);
    return WheelScrollSteps(FOverviewEditor, QPoint(AX, AY), ADelta, 2);
}

}  // namespace zel::designer
