#include "designer/ZELDesignerFrameCollection.h"

#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"

#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "services/base/TextFormat.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace zel {

namespace {

std::array<TDesignerPageFactory, PageKindCount>& Factories() {
    static std::array<TDesignerPageFactory, PageKindCount> factories;
    return factories;
}

// Creation order of the pages, which is also the order settings reach them.
constexpr TPageKind kOrder[] = {
    TPageKind::pkProperties,   TPageKind::pkCaseStudy,    TPageKind::pkExam,          TPageKind::pkMultipleChoice,
    TPageKind::pkFillInTheBlank, TPageKind::pkSelectAndPlace, TPageKind::pkPointAndShoot, TPageKind::pkHotArea,
    TPageKind::pkCreateATree,  TPageKind::pkDropAndConnect,
};

constexpr TPageKind kPicturePages[] = {TPageKind::pkHotArea, TPageKind::pkDropAndConnect, TPageKind::pkCreateATree,
                                       TPageKind::pkSelectAndPlace, TPageKind::pkPointAndShoot};

}  // namespace

void RegisterDesignerPage(TPageKind AKind, TDesignerPageFactory AFactory) {
    Factories()[std::size_t(AKind)] = std::move(AFactory);
}

bool DesignerPageRegistered(TPageKind AKind) { return bool(Factories()[std::size_t(AKind)]); }

TPlaceholderFrame::TPlaceholderFrame(TPageKind AKind, QWidget* AOwner) : TDesignFrame(AOwner), FKind(AKind) {
    setObjectName(QStringLiteral("PlaceholderFrame"));
}

void TPlaceholderFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("PlaceholderLabel"));
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setWordWrap(true);
    FLabel->setMargin(20);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, FLabel, 1);
}

void TPlaceholderFrame::LoadObject(TTreeNodeHolder* AObject) {
    TDesignFrame::LoadObject(AObject);
    // The object's data stay as they are: nothing here edits them.
    QString kind;
    if (auto* question = dynamic_cast<TQuestion*>(AObject))
        kind = LocalizedText(QuestionTypeNameKey(question->ObjectTypeByte())).remove(QLatin1Char('&'));
    else if (AObject)
        kind = AObject->TypeAsString().remove(QLatin1Char('&'));
    if (FLabel)
        FLabel->setText(FormatText(LocalizedText(QStringLiteral("EDITOR_PAGE_NOT_AVAILABLE")), {kind}));
}

TDesignerFrameCollection::TDesignerFrameCollection(QWidget* AParentControl) : TZELFrameCollection(AParentControl) {}

TDesignerFrameCollection::~TDesignerFrameCollection() = default;

void TDesignerFrameCollection::InitializeFrames() { RegisterDesignerPages(); }

TDesignFrame* TDesignerFrameCollection::Page(TPageKind AKind) {
    TDesignFrame*& page = FPages[std::size_t(AKind)];
    if (page)
        return page;
    const TDesignerPageFactory& factory = Factories()[std::size_t(AKind)];
    page = factory ? factory(ParentControl()) : new TPlaceholderFrame(AKind, ParentControl());
    // Before its editors are made: with spelling off they never check.
    page->SetSpellChecking(FSpellChecking);
    SetupFrame(page);
    if (FSplitterHeightGiven && std::find(std::begin(kPicturePages), std::end(kPicturePages), AKind) !=
                                    std::end(kPicturePages))
        page->SetSplitterHeight(FSplitterHeight);
    if (OnPageMade)
        OnPageMade(AKind, page);
    return page;
}

void TDesignerFrameCollection::SetupFrame(TDesignFrame* APage) {
    APage->setParent(ParentControl());
    APage->hide();
    if (ParentControl() && ParentControl()->layout())
        ParentControl()->layout()->addWidget(APage);
    APage->RVAddictSpellLink = RVAddictSpellLink;
    APage->StyleLink = MainStyleLink;
    APage->TextEditorPopUpMenuLink = TextEditorPopUpMenuLink;
    APage->PropertyInspectorLink = PropertyInspectorLink;
    APage->PropertyManagerLink = PropertyManagerLink;
    APage->RVFControlManagerLink = RVFControlManagerLink;
    APage->SectionCollectionLink = SectionCollectionLink;
    APage->LabCollectionLink = LabCollectionLink;
    APage->PrompterLink = PrompterLink;
    APage->MainStatusBarLink = MainStatusBarLink;
    APage->OnSplitterMovedLink = [this](QObject*, int AHeight) { SetSplitterHeight(AHeight); };
    APage->OnContentChangedLink = [this](QObject* ASender) {
        if (OnContentChangedLink)
            OnContentChangedLink(ASender);
    };
    APage->OnTextEnterLink = [this](QObject* ASender) {
        if (OnTextEnterLink)
            OnTextEnterLink(ASender);
    };
    APage->OnFrameLeaveLink = OnFrameLeaveLink;
    APage->InitializeControls();
    APage->UpdateActiveTab();
}

TDesignFrame* TDesignerFrameCollection::VisibleDesignFrame() const { return qobject_cast<TDesignFrame*>(VisibleFrame()); }

void TDesignerFrameCollection::SetVisibleDesignFrame(TDesignFrame* APage) {
    TDesignFrame* old = VisibleDesignFrame();
    if (APage && APage == old)
        return;
    SetVisibleFrame(APage);
    if (APage) {
        FitSplitterOnFirstShow(APage);
        KeepTextInView(APage);
    }
    if (old && old != APage)
        old->EndSpellChecking();
    if (APage)
        APage->StartSpellChecking();
}

void TDesignerFrameCollection::FitSplitterOnFirstShow(TDesignFrame* APage) {
    for (TPageKind kind : kPicturePages) {
        if (FPages[std::size_t(kind)] != APage)
            continue;
        // A splitter that never had its size spreads a height given before
        // over its parts when it first gets one: the page takes the height
        // again once it is laid out on show.
        if (FShownOnce[std::size_t(kind)])
            return;
        FShownOnce[std::size_t(kind)] = true;
        if (!FSplitterHeightGiven)
            return;
        if (ParentControl() && ParentControl()->layout())
            ParentControl()->layout()->activate();
        APage->SetSplitterHeight(FSplitterHeight);
        // The page keeps its picture's work area: what it took is the split
        // from now on (and what is stored at exit).
        FSplitterHeight = std::max(APage->GetSplitterHeight(), 30);
        return;
    }
}

void TDesignerFrameCollection::SetFramesSpellChecking() {
    for (TPageKind kind : kOrder)
        if (TDesignFrame* page = MadePage(kind))
            page->SetSpellChecking(FSpellChecking);
}

void TDesignerFrameCollection::SetSpellChecker(TSpellChecker* AChecker) {
    RVAddictSpellLink = AChecker;
    for (TPageKind kind : kOrder)
        if (TDesignFrame* page = MadePage(kind))
            page->RVAddictSpellLink = AChecker;
    // Every cell's marks, also those of cells a page made on its own, check
    // against the new one from now on.
    if (ParentControl())
        for (TLiveSpelling* spelling : ParentControl()->findChildren<TLiveSpelling*>()) {
            spelling->SetChecker(AChecker);
            spelling->Recheck();
        }
}

void TDesignerFrameCollection::ToInitialState() {
    // A page not made yet is in its initial state when it is made.
    for (TPageKind kind : kOrder)
        if (TDesignFrame* page = MadePage(kind))
            page->ToInitialState();
}

bool TDesignerFrameCollection::IsPicturePage(const TDesignFrame* APage) const {
    for (TPageKind kind : kPicturePages)
        if (APage && FPages[std::size_t(kind)] == APage && !qobject_cast<const TPlaceholderFrame*>(APage))
            return true;
    return false;
}

int TDesignerFrameCollection::GetSplitterHeight() const {
    // A page that is not on show keeps whatever size it was last laid out
    // at, or none if it never was: only the page on show tells the split;
    // otherwise it is the one last given or moved.
    if (TDesignFrame* page = VisibleDesignFrame(); IsPicturePage(page) && page->isVisible())
        return std::max(page->GetSplitterHeight(), 30);
    return FSplitterHeight;
}

void TDesignerFrameCollection::KeepTextInView(TDesignFrame* APage) {
    // The split keeps the question text and the first line of the
    // explanation in view: a smaller one, stored by an earlier run or
    // spread from a page of another size, would leave the explanation
    // scrolled away below the question and the author would think it gone.
    if (!IsPicturePage(APage) || !APage->isVisible())
        return;
    TRichViewEditWrapper* wrapper = APage->GetRichViewEditWrapper();
    TEditTable* explanation = wrapper ? wrapper->ExplanationTextTable() : nullptr;
    TCellStack* stack = wrapper ? wrapper->Editor() : nullptr;
    if (!explanation || !stack || !stack->widget() || explanation->RowCount() < 2)
        return;
    if (ParentControl() && ParentControl()->layout())
        ParentControl()->layout()->activate();
    stack->LayoutTables();
    TZELdit* cell = explanation->Cell(1);
    const int line = cell->fontMetrics().lineSpacing() + 2 * cell->frameWidth() + 4;
    const int needed = cell->mapTo(stack->widget(), QPoint(0, 0)).y() + std::min(cell->height(), line) +
                       2 * stack->frameWidth();
    if (APage->GetSplitterHeight() < needed)
        SetSplitterHeight(needed);
}

void TDesignerFrameCollection::SetSplitterHeight(int AValue) {
    FSplitterHeight = std::max(AValue, 30);
    FSplitterHeightGiven = true;
    for (TPageKind kind : kPicturePages)
        if (TDesignFrame* page = MadePage(kind))
            page->SetSplitterHeight(FSplitterHeight);
    // The page on show may have taken less, to keep its picture's area.
    if (TDesignFrame* page = VisibleDesignFrame(); IsPicturePage(page) && page->isVisible())
        FSplitterHeight = std::max(page->GetSplitterHeight(), 30);
}

}  // namespace zel
