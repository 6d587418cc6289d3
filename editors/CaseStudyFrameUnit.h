#pragma once

// A family of small classes in one header.
//
// The editor page of a testlet: its overview (a rich-text document shown
// before the case study) on the Overview tab, and its case study on the Case
// Study tab, one tab per case-study page and a last tab "All" that shows
// every page one under the other. A page holds its own document or a list
// of tab items, each with a caption and a document, chosen by radio
// buttons above the text.
//
// Each page has one editor. While the page has items it shows the selected
// item's text: choosing another item stores the shown text into the item it
// belongs to and loads the other one, so whatever is visible is what Save
// stores (into the selected item, or into the page's own document once its
// last item is gone).
//
// The page stands on its own: create TCaseStudyFrame, set the links the page
// collection hands every page, call InitializeControls once, then
// LoadObject(testlet) and SaveObject(testlet). The Tabs row of the grid
// opens the Tabs dialog (TCaseStudyPagesForm).

#include "editors/DesignFrameUnit.h"
#include "platform/Streams.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QRadioButton;
class QTabWidget;

namespace zel {

class TCaseStudyPageData;
class TRadioPanel;
class TRichDocument;
class TRichView;
class TZELTestlet;
class TZELdit;

namespace designer {

class TCaseStudyPagesForm;

class TCaseStudyPage : public QObject {
    Q_OBJECT
public:
    TCaseStudyPage(QTabWidget* APageControl, const QString& ACaption, TRVStyle* AStyle);
    ~TCaseStudyPage() override;

    std::function<void()> OnContentChanged;
    std::function<void(QObject*)> OnTextEnter;

    QWidget* TabSheet() const { return FTabSheet; }
    TZELdit* PageEditor() const { return FPageEditor; }
    TRadioPanel* RadioPanel() const { return FRadioPanel; }
    TZELTestlet* Testlet = nullptr;
    TCaseStudyPageData* CaseStudyPageData() const { return FCaseStudyPageData; }
    void SetCaseStudyPageData(TCaseStudyPageData* AData) { FCaseStudyPageData = AData; }
    QString Caption() const;
    void SetCaption(const QString& AValue);
    bool SaveRequired() const { return FSaveRequired; }

    int SubPageCount() const;
    int SelectedRadioSubItemIndex() const { return FSelectedRadioSubItemIndex; }
    // Checks the item's radio button, which shows the item.
    void SetSelectedRadioSubItemIndex(int AIndex);

    // A radio button for an item already in the page's data.
    void AddRadioSubItem(TCaseStudyPageData* AItem, bool AChecked, bool AInteractive);
    void DeleteItem(int AIndex);
    void SwapItems(int AIndex1, int AIndex2);
    void SetItemCaption(int AIndex, const QString& ACaption);
    QString GetItemCaption(int AIndex) const;
    // One radio button per item of the data, none checked.
    void LoadRadioSubItems();

    // Shows the page: the selected item, or the page's own document.
    void Load();
    // Stores the shown text when it changed.
    void Save();
    void LoadTextToPageEditor(const TMemoryStream& AStream);
    void SaveTextFromPageEditor(TMemoryStream& AStream);
    // The page as the "All" tab shows it.
    void FillPreview(TRichDocument& APreview) const;
    // Searches the page's items (or its document) from the selected one.
    bool FindText(const QString& AText, TRVESearchOptions AOptions, bool AFromCurrentPosition);
    // Searches the shown editor; puts the old selection back on a miss.
    bool FindInLoadedControl(const QString& AText, TRVESearchOptions AOptions, bool AFromCurrentPosition);
    bool MouseWheel(int AX, int AY, int ADelta);

private:
    void RadioClicked(QRadioButton* AButton);
    TMemoryStream* ShownStream() const;
    void ShowStream(const TMemoryStream& AStream);

    QPointer<QTabWidget> FPageControl;
    QWidget* FTabSheet = nullptr;
    TRadioPanel* FRadioPanel = nullptr;
    TZELdit* FPageEditor = nullptr;
    TCaseStudyPageData* FCaseStudyPageData = nullptr;
    bool FSaveRequired = false;
    bool FLoading = false;
    int FSelectedRadioSubItemIndex = -1;
    // The item whose text the editor holds; -1: the page's own document.
    int FShownItem = -1;
};

class TCaseStudyEditFrame : public QWidget {
    Q_OBJECT
public:
    explicit TCaseStudyEditFrame(QWidget* AOwner = nullptr);
    ~TCaseStudyEditFrame() override;

    TRVStyle* Style() const { return FStyle; }
    void SetStyle(TRVStyle* AStyle);
    QPointer<QMenu> TextEditorPopUpMenu;
    std::function<void()> OnContentChanged;
    std::function<void(QObject*)> OnTextEnter;
    // Runs the Tabs dialog; empty: modally (tests drive it instead).
    std::function<void(TCaseStudyPagesForm&)> RunPagesDialog;

    QTabWidget* CaseStudyPageControl() const { return FPageControl; }
    TRichView* CaseStudyPreview() const { return FPreview; }
    TZELTestlet* Testlet() const { return FTestlet; }
    int PageCount() const { return static_cast<int>(FPageList.size()); }
    TCaseStudyPage* Page(int AIndex) const;
    std::vector<TCaseStudyPage*> Pages() const;
    QString SelectedText() const;
    int ActivePage() const;
    // Selects the tab and loads it (the tab left is not saved).
    void SetActivePage(int AIndex);

    TCaseStudyPage* AddPage(TCaseStudyPageData* AData, bool AInteractive);
    void DeletePage(int AIndex);
    void SwapPage(int AIndex1, int AIndex2);
    void EditPages();
    void UpdatePreviewTab();
    void InsertText(const QString& AText);
    void Clear();
    bool MouseWheel(int AX, int AY, int ADelta);
    bool FindText(const QString& AText, TRVESearchOptions AOptions, bool AFromCurrentPosition);
    void LoadPage(int AIndex);
    void LoadTabs(TZELTestlet* ATestlet);
    void SaveCurrentPage();

private:
    void BeginUpdate();
    void EndUpdate();
    void TabChanged(int AIndex);

    TZELTestlet* FTestlet = nullptr;
    TRVStyle* FStyle = nullptr;
    QTabWidget* FPageControl = nullptr;
    QWidget* FPreviewTabSheet = nullptr;
    TRichView* FPreview = nullptr;
    std::vector<std::unique_ptr<TCaseStudyPage>> FPageList;
    int FUpdateCounter = 0;
    bool FChangingByCode = false;
    int FShownTab = -1;
};

class TCaseStudyFrame : public TDesignFrame {
    Q_OBJECT
public:
    explicit TCaseStudyFrame(QWidget* AOwner = nullptr);
    ~TCaseStudyFrame() override;

    TZELTestlet* Testlet() const { return FTestlet; }
    TCaseStudyEditFrame* CaseStudyEditFrame() const { return FCaseStudyEditFrame; }
    TZELdit* OverviewEditor() const { return FOverviewEditor; }
    bool RequireSaving() const { return FRequireSaving; }
    TPropertyRow* PagesRow() const { return FPagesItem; }
    TPropertyRow* TitleRow() const { return FITitleItem; }

    void Clear() override;
    void FillTabs(QStringList& ATabs) override;
    void TabSetChange(int ANewTab, bool& AAllowChange) override;
    bool HasQuestionEditor() override { return false; }
    QWidget* GetPagedControl(int AIndex) override;
    TFrameTab TabIndexToFrameTab(int AIndex) override { return AIndex == 1 ? dtAnswer : dtQuestion; }
    void SetCurrentTab(TFrameTab AValue) override;
    void InspectorItemSelected() override;
    QString GetSelectedText() override;
    void InitializeControls() override;
    void InsertText(const QString& AText) override;
    void LoadObject(TTreeNodeHolder* AObject) override;
    void SaveObject(TTreeNodeHolder* AObject) override;
    bool FindText(const QString& ATextToFind, TRVESearchOptions ASearchOptions) override;
    void LoadInspectorProperties() override;
    bool MouseWheel(int AX, int AY, int ADelta) override;

    // The overview into the editor: the default text for an empty one.
    void LoadOverview();
    void SaveOverview();
    // Tab 0 the overview, tab 1 the case study.
    int TabIndex() const;
    void SelectTab(int AIndex);

protected:
    void ExhibitsButtonClicked() override;

private:
    bool FindInOverview(const QString& AText, TRVESearchOptions AOptions, bool AFromCurrentPosition);
    void RefreshPagesRow();

    TZELTestlet* FTestlet = nullptr;
    TCaseStudyEditFrame* FCaseStudyEditFrame = nullptr;
    TZELdit* FOverviewEditor = nullptr;
    bool FRequireSaving = false;
    bool FLoadingOverview = false;
    TPropertyRow* FPagesItem = nullptr;
    TPropertyRow* FITitleItem = nullptr;
};

}  // namespace designer
}  // namespace zel
