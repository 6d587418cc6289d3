#pragma once

// What the editor pages of the text kinds (multiple choice, fill in the
// blank) share: a "Question and Answer" tab with the edit tables of the
// page's wrapper and a "Preview" tab with the kind's question view as the
// designer builds it. The preview is filled from the question after the
// page has written its edits into it.

#include "editors/DesignFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/core/ZELPropertyManager.h"
#include "views/ViewFrameUnit.h"

#include <QPointer>

namespace zel {

class TTextKindFrame : public TDesignFrame, public TPropertyPageSetters {
    Q_OBJECT
public:
    explicit TTextKindFrame(QWidget* AOwner = nullptr);
    ~TTextKindFrame() override;

    TViewFrame* PreviewView() const { return FPreview; }

    void Clear() override;
    void CloseCalculator() override;
    bool GetAllowScroll() override;
    void FillTabs(QStringList& ATabs) override;
    void TabSetChange(int ANewTab, bool& AAllowChange) override;
    QWidget* GetPagedControl(int AIndex) override;
    void SetCurrentTab(TFrameTab AValue) override;
    void ResetEditorScroll() override;
    bool GetPreviewIsActive() override;
    TFrameTab TabIndexToFrameTab(int AIndex) override;
    void BeginEdit() override;
    void UpdatePreview() override;
    bool MouseWheel(int AX, int AY, int ADelta) override;

protected:
    // Hands the wrapper the page's events and keeps the preview (owned by
    // the page, hidden until its tab is chosen).
    void AttachWrapper(TRichViewEditWrapper* AWrapper);
    void AttachPreview(TViewFrame* APreview);
    void UpdatePreviewWhenActive();
    // The text under the grid for the page's own rows.
    void ShowDescription(const TPropertyRow* ARow, const QString& AKey);

    // Loads the object with the wrapper's tables kept for it (a wrapper
    // reuses them when the new question has the same layout).
    void LoadKeepingTables(TTreeNodeHolder* AObject);

    TRichViewEditWrapper* FWrapper = nullptr;
    QPointer<TViewFrame> FPreview;
    bool FKeepTables = false;
};

}  // namespace zel
