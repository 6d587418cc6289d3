#pragma once

// A family of small classes in one header.
//
// The player's viewer of a testlet's case study: one tab per case-study
// page, each showing the page's document or, for a page with sub-pages, a
// row of radio buttons above the document to switch between them; in the
// exhibit mode one tab per exhibit picture instead.
//
// The viewer only reads the testlet (the exam window owns it). Sub-page
// texts are copied from the testlet every time a sub-page is shown, so
// whatever happened to a shown copy never outlives the showing; every
// showing of a page tab starts at the page's SelectedPageIndex.
//
// The radio row (TRadioPanel) lays its buttons out in rows that wrap at the
// panel's width; the designer's case-study editor uses it as well.

#include <QFrame>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/Streams.h"
#include "services/ZELRoutineCore.h"
#include "views/controls/ZELPanels.h"

namespace zel {

class TFlatTabControl;
class TRVStyle;
class TRichView;
class TScalePaintBox;
class TSuperRichView;
class TSuperScrollView;
class TZELTestlet;

// ---- the radio row ----

class TCustomRadioPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCustomRadioPanel(QWidget* AOwner = nullptr);

    static constexpr int kRowHeight = 22;

    int TopMargin() const { return FTopMargin; }
    void SetTopMargin(int AValue);
    int BottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(int AValue);

    // A new button at the end of the row: 22 high, as wide as its text in
    // the panel's font plus room for the mark; laid out, then shown.
    QRadioButton* AddRadioButton(const QString& ATitle);
    void RemoveRadioButton(int AIndex);
    void Clear();
    // Recomputes one button's width from its text.
    void UpdateWidth(int AIndex);
    int RadioButtonCount() const { return static_cast<int>(FRadioButtonList.size()); }
    QRadioButton* GetRadioButton(int AIndex) const;
    // Index of the checked button; -1 when none is.
    int CheckedIndex() const;

    // Places the buttons in rows: a button that does not fit beside the one
    // before starts a new row (one wider than the panel takes a row of its
    // own); the panel's height follows the last row.
    void UpdateLayout();

Q_SIGNALS:
    // A button became checked, by the user or by code.
    void OnRadioClick(QRadioButton* ARadioButton);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    int FTopMargin = 0;
    int FBottomMargin = 0;
    std::vector<QPointer<QRadioButton>> FRadioButtonList;
};

class TRadioPanel : public TCustomRadioPanel {
    Q_OBJECT
public:
    using TCustomRadioPanel::TCustomRadioPanel;
};

// ---- one page tab ----

class TCaseStudyPage : public QObject {
    Q_OBJECT
public:
    // Selection of a sub-page's text: 1-based start, length.
    struct TSelectionInfo {
        int SelectionStart = 1;
        int SelectionLength = 0;
    };

    // Adds the tab ACaption to APageControl and builds the page's sheet in
    // its page area (the sheets of all tabs lie there, one shown at a time).
    TCaseStudyPage(TFlatTabControl* APageControl, TRVStyle* AStyle, const QString& ACaption);
    ~TCaseStudyPage() override;

    TZELWorkPanel* TabSheet() const { return FTabSheet; }
    const QString& Caption() const { return FCaption; }
    TRadioPanel* RadioPanel() const { return FRadioPanel; }
    TSuperRichView* PageSuperEditor() const { return FPageEditor; }
    TRichView* PageEditor() const;
    QWidget* ScalePanel() const { return FScalePanel; }
    TScalePaintBox* ScalePaintBox() const { return FScalePaintBox; }

    // Adds a sub-page and its radio button; the row shows from the first
    // one on. The first sub-page added checked takes the shown document as
    // its text. AInteractive reports the change as an edit. Returns the
    // sub-page's index.
    int AddItem(const QString& ACaption, bool AChecked, bool AInteractive);
    int ItemCount() const { return static_cast<int>(FItemTextStreamList.size()); }
    TMemoryStream& GetItemText(int AIndex) const;
    QString GetItemCaption(int AIndex) const;
    const TSelectionInfo& GetSelectionInfo(int AIndex) const;

    int SelectedItemIndex() const { return FSelectedItemIndex; }
    // Checks button AValue, whose click shows the sub-page; a value below 0
    // or the one shown changes nothing.
    void SetSelectedItemIndex(int AValue);
    // Checks button AIndex and shows its sub-page from its text stream, even
    // when it is the one shown (the stream was just filled anew).
    void ShowItem(int AIndex);
    // Shows the page's own document (read from its start); a damaged one
    // shows as an empty page.
    void LoadDocument(TStream& ASource);

    int ColorSchemeMode() const { return FColorSchemeMode; }
    void SetColorSchemeMode(int AValue) { FColorSchemeMode = AValue; }
    QColor CustomBackgroundColor() const { return FCustomBackgroundColor; }
    void SetCustomBackgroundColor(const QColor& AValue) { FCustomBackgroundColor = AValue; }
    // Document background by the colour scheme: white, black or the custom
    // colour; other modes leave it.
    void Update();
    void ReformatPage();

Q_SIGNALS:
    // A sub-page's button became checked; its text is to be filled now.
    void OnPageChangeEvent(zel::TCaseStudyPage* ASender, int APageIndex);
    // Zoom box: +1 plus, -1 minus, 0 magnifier.
    void OnScaleChangeEvent(int APosition);
    void OnTextEnter();
    void OnContentChanged();

private:
    void RadioClicked();
    void LoadItem(int AIndex);
    void SaveSelection();
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    QString FCaption;
    QPointer<TZELWorkPanel> FTabSheet;
    TRadioPanel* FRadioPanel = nullptr;
    TSuperRichView* FPageEditor = nullptr;
    QWidget* FScalePanel = nullptr;
    TScalePaintBox* FScalePaintBox = nullptr;
    std::vector<std::unique_ptr<TMemoryStream>> FItemTextStreamList;
    std::vector<TSelectionInfo> FSelectionInfoList;
    int FSelectedItemIndex = -1;
    int FColorSchemeMode = 0;
    QColor FCustomBackgroundColor;
    // Set while a sub-page is being shown by code, so that the click that
    // checking its button raises does not show it a second time.
    bool FShowing = false;
    // The view shows a sub-page (not the page's own document).
    bool FItemShown = false;
};

// ---- the viewer ----

enum TCaseViewMode { cvmCase, cvmExhibit };

class TCaseStudyViewFrame : public QWidget {
    Q_OBJECT
public:
    explicit TCaseStudyViewFrame(QWidget* AOwner = nullptr);
    ~TCaseStudyViewFrame() override;

    // Builds a page tab per case-study page of ATestlet (not owned; it must
    // outlive the viewer's use or a Clear) and an exhibit tab per exhibit
    // picture, and shows the first page. Damaged exhibit data raises
    // EZELIncorrectFileFormat and leaves the viewer cleared.
    void LoadObject(TZELTestlet* ATestlet);
    void Clear();

    TCaseViewMode CaseViewMode() const { return FCaseViewMode; }
    void SetCaseViewMode(TCaseViewMode AValue);
    bool FrameVisible() const { return isVisible(); }
    // A frame about to show takes its parent's client area first.
    void SetFrameVisible(bool AValue);
    void ReformatPages();
    // The exam window's wheel: the picture of the active exhibit tab, or the
    // document of the active page (a picture nested in it first).
    void ProcessMouseWheel(const QPoint& APoint, int AWheelDelta);

    TRVStyle* Style() const;
    void SetStyle(TRVStyle* AStyle);

    int ColorSchemeMode() const { return FColorSchemeMode; }
    // Applies to pages and exhibits built afterwards.
    void SetColorSchemeMode(int AValue) { FColorSchemeMode = AValue; }
    TCustomColorScheme CustomColorScheme;

    TZELTestlet* Testlet() const { return FZELTestlet; }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TCaseStudyPage* GetPage(int AIndex) const;
    int ExhibitCount() const { return static_cast<int>(FExhibitPages.size()); }
    TZELWorkPanel* GetExhibitPage(int AIndex) const;
    TSuperScrollView* GetExhibitView(int AIndex) const;
    // Page of the active tab; nil when no tab is active.
    TCaseStudyPage* CurentCaseStudyPage() const;
    QString CaseStudyTitle() const { return QString(); }

    TFlatTabControl* PageControl() const { return FPageControl; }
    TFlatTabControl* ExhibitPageControl() const { return FExhibitPageControl; }
    TSuperRichView* OverviewRichView() const { return FOverviewRichView; }

Q_SIGNALS:
    // Zoom request from a page's zoom box: +1 plus, -1 minus, 0 magnifier.
    void OnScaleChangeEvent(int APosition);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void PageControlTabChanged();
    void ExhibitTabChanged();
    void FillPage(int AIndex);
    void PageChanged(TCaseStudyPage* APage, int APageIndex);
    void BuildExhibitPages();

    std::vector<std::unique_ptr<TCaseStudyPage>> FPages;
    TZELTestlet* FZELTestlet = nullptr;
    std::vector<TZELWorkPanel*> FExhibitPages;
    int FColorSchemeMode = 0;
    TCaseViewMode FCaseViewMode = cvmCase;

    TFlatTabControl* FPageControl = nullptr;
    QWidget* FOverviewTabSheet = nullptr;
    TSuperRichView* FOverviewRichView = nullptr;
    TFlatTabControl* FExhibitPageControl = nullptr;
};

}  // namespace zel
