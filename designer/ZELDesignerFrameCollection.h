#pragma once

// The editor pages of the designer's main window: one page per kind of
// exam-tree object, made on the page panel the first time a page of its kind
// is asked for (most starts open no file, and a file seldom holds every
// kind) and handed the window's shared objects and the settings given
// before it existed. A kind whose editor is not built into this program
// shows a placeholder page that says so and leaves the object's data
// untouched.
//
// Pages are registered by kind (RegisterDesignerPage, usually from
// DesignerPages.cpp); the collection asks the registry when it makes a
// page, so a new editor joins the designer with one line there.

#include "designer/document/DesignerPageMap.h"
#include "editors/DesignFrameUnit.h"
#include "services/ZELFrameCollection.h"

#include <array>
#include <functional>

class QLabel;

namespace zel {

using TDesignerPageFactory = std::function<TDesignFrame*(QWidget* AOwner)>;

// Replaces the factory of a kind; the next collection built uses it.
void RegisterDesignerPage(TPageKind AKind, TDesignerPageFactory AFactory);
bool DesignerPageRegistered(TPageKind AKind);
// Registers the pages this program has (DesignerPages.cpp).
void RegisterDesignerPages();

// Stands in for an editor this program does not have yet.
class TPlaceholderFrame final : public TDesignFrame {
    Q_OBJECT
public:
    TPlaceholderFrame(TPageKind AKind, QWidget* AOwner = nullptr);
    TPageKind Kind() const { return FKind; }
    QLabel* MessageLabel() const { return FLabel; }

    bool HasTabSet() override { return false; }
    bool HasQuestionEditor() override { return false; }
    void InitializeControls() override;
    void LoadObject(TTreeNodeHolder* AObject) override;

private:
    TPageKind FKind;
    QLabel* FLabel = nullptr;
};

class TDesignerFrameCollection final : public TZELFrameCollection {
public:
    explicit TDesignerFrameCollection(QWidget* AParentControl);
    ~TDesignerFrameCollection() override;

    // Links every page receives (set before InitializeFrames).
    TRVStyle* MainStyleLink = nullptr;
    QPointer<QMenu> TextEditorPopUpMenuLink;
    TPropertyGrid* PropertyInspectorLink = nullptr;
    TZELPropertyManager* PropertyManagerLink = nullptr;
    TZELRVFControlManager* RVFControlManagerLink = nullptr;
    TZELSectionCollection* SectionCollectionLink = nullptr;
    TZELLabCollection* LabCollectionLink = nullptr;
    TSpellChecker* RVAddictSpellLink = nullptr;
    TEditorPrompter* PrompterLink = nullptr;
    std::function<void(const QString&)> MainStatusBarLink;
    std::function<void(QObject*)> OnContentChangedLink;
    std::function<void(QObject*)> OnTextEnterLink;
    TFrameLeaveEvent OnFrameLeaveLink;

    void InitializeFrames() override;
    void CloseCalculator() override {}
    void ToInitialState() override;

    // The page of a kind, made now if it was not yet.
    TDesignFrame* Page(TPageKind AKind);
    // The page of a kind when it was made, else nullptr.
    TDesignFrame* MadePage(TPageKind AKind) const { return FPages[std::size_t(AKind)]; }
    // Raises for kinds without a page (see PageKindForObject).
    TDesignFrame* GetFrameForObject(TTreeNodeHolder* AObject) { return Page(PageKindForObject(AObject)); }
    // Runs once for each page, right after it is made and set up.
    std::function<void(TPageKind, TDesignFrame*)> OnPageMade;
    TDesignFrame* VisibleDesignFrame() const;
    // Shows the page (nullptr hides the one on show) and moves live
    // spelling to it.
    void SetVisibleDesignFrame(TDesignFrame* APage);

    bool SpellChecking() const { return FSpellChecking; }
    void SetSpellChecking(bool AValue) { FSpellChecking = AValue; }
    void SetFramesSpellChecking();
    // Hands every page another checker (the old one may go afterwards).
    void SetSpellChecker(TSpellChecker* AChecker);

    // Of the picture pages; at least 30, the same on all of them: the page
    // on show tells it, else the last one given or moved.
    int GetSplitterHeight() const override;
    void SetSplitterHeight(int AValue) override;

private:
    void SetupFrame(TDesignFrame* APage);
    void FitSplitterOnFirstShow(TDesignFrame* APage);
    bool IsPicturePage(const TDesignFrame* APage) const;
    // Raises the split so that the page on show shows its explanation.
    void KeepTextInView(TDesignFrame* APage);

    std::array<TDesignFrame*, PageKindCount> FPages{};
    bool FSpellChecking = true;
    int FSplitterHeight = 140;
    // Whether the window gave these yet: a page made later takes them, one
    // made before they were given keeps its own defaults, as a page made at
    // start did.
    bool FSplitterHeightGiven = false;
    std::array<bool, PageKindCount> FShownOnce{};
};

}  // namespace zel
