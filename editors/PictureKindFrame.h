#pragma once

// What the editor pages of the picture kinds share (select and place, point
// and shoot, hot area, drop and connect, create a tree): a question tab (the
// text stack above the kind's own part), an optional answer tab and a
// preview tab, in that order. The base sets the tabs up, switches and sizes
// them, routes the wheel, and loads the preview; each kind makes its tabs
// in InitializeControls and hands them over with the Adopt calls.

#include "editors/DesignFrameUnit.h"

#include <functional>

namespace zel {

class TImageQuestion;
class TImageQuestionFrame;
class TPropertyRow;
class TViewFrame;

class TPictureKindFrame : public TDesignFrame {
    Q_OBJECT
public:
    // AAnswerTab: the kind has an answer tab between question and preview
    // (the tab strip is filled before the tabs are made).
    TPictureKindFrame(QWidget* AOwner, bool AAnswerTab) : TDesignFrame(AOwner), FHasAnswerTab(AAnswerTab) {}

    bool GetAllowScroll() override;
    void FillTabs(QStringList& ATabs) override;
    QWidget* GetPagedControl(int AIndex) override;
    void SetCurrentTab(TFrameTab AValue) override;
    bool GetPreviewIsActive() override;
    int GetSplitterHeight() override;
    void SetSplitterHeight(int AValue) override;
    TFrameTab TabIndexToFrameTab(int AIndex) override;
    TRichViewEditWrapper* GetRichViewEditWrapper() override;
    void BeginEdit() override;
    bool MouseWheel(int AX, int AY, int ADelta) override;

protected:
    int TabIndex() const;
    int PreviewTabIndex() const { return FHasAnswerTab ? 2 : 1; }

    // The kind's question tab: the page's text style, cells and events go
    // to it. AWheel, when given, takes the wheel over the tab.
    template <class TQuestionTab>
    void AdoptQuestionTab(TQuestionTab* AFrame, std::function<bool(int, int, int)> AWheel = {}) {
        AFrame->hide();
        AFrame->QuestionRichViewEdit()->SetStyle(StyleLink);
        AFrame->OnContentChanged = [this] { ContentChanged(); };
        AFrame->OnSplitterMoved = [this](int AHeight) { SplitterMoved(AHeight); };
        FQuestionTab = AFrame;
        FQuestionWrapper = AFrame->RichViewEditWrapper();
        FSplitterHeight = [AFrame] { return AFrame->SplitterHeight(); };
        FSetSplitterHeight = [AFrame](int AValue) { AFrame->SetSplitterHeight(AValue); };
        FBeginEdit = [AFrame] { AFrame->BeginEdit(); };
        FQuestionWheel = std::move(AWheel);
        FQuestionWrapper->OnTextEnter = OnTextEnterLink;
        FQuestionWrapper->OnFrameLeave = OnFrameLeaveLink;
        HookTextCells(AFrame->QuestionRichViewEdit());
    }
    // A tab between the question and the preview.
    void AdoptAnswerTab(QWidget* AFrame, std::function<bool(int, int, int)> AWheel);
    // AFollowsSplitter: the preview's splitter moves with the question
    // tab's, and its own moves are reported as the page's.
    void AdoptPreviewTab(TViewFrame* APreview, bool AFollowsSplitter);

    // Loads the preview with the question after ASaveQuestionTab wrote the
    // question tab into it; a question the preview refuses shows its box.
    void LoadPreview(TQuestion* AQuestion, const std::function<void()>& ASaveQuestionTab);

    // The grid row the kind's rows go under (the grid's root when sorted by
    // name).
    TPropertyRow* KindRowsParent() const;
    // The Background Image row of the picture kinds; its button runs
    // AEdit.
    TPropertyRow* AddBackgroundImageRow(TImageQuestion& AQuestion, std::function<void()> AEdit);
    // That button: the dialog, then the question tab starts over with the
    // new picture, the answer tab or preview that shows follows, and the
    // frame's Background Image row shows the new caption.
    void ChangeBackgroundImage(TImageQuestionFrame* AFrame);
    // The grid on screen follows AFrame's Background Image row.
    void FollowImageRow(TImageQuestionFrame* AFrame);
    // The answer tab shows the question again.
    virtual void ReloadAnswerTab() {}

private:
    void SplitterMoved(int AHeight);

    QWidget* FQuestionTab = nullptr;
    QWidget* FAnswerTab = nullptr;
    TViewFrame* FPreviewTab = nullptr;
    TRichViewEditWrapper* FQuestionWrapper = nullptr;
    std::function<int()> FSplitterHeight;
    std::function<void(int)> FSetSplitterHeight;
    std::function<void()> FBeginEdit;
    std::function<bool(int, int, int)> FQuestionWheel;
    std::function<bool(int, int, int)> FAnswerWheel;
    bool FPreviewFollowsSplitter = false;
    const bool FHasAnswerTab;
};

}  // namespace zel
