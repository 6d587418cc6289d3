#pragma once

#include <QPointer>
#include <QWidget>

namespace zel {

class TBaseFrame;

// A set of frames on one parent control of which one is visible at a time.
// The frames belong to their parent control, not to the collection.
class TZELFrameCollection {
public:
    explicit TZELFrameCollection(QWidget* AParentControl);
    virtual ~TZELFrameCollection();
    TZELFrameCollection(const TZELFrameCollection&) = delete;
    TZELFrameCollection& operator=(const TZELFrameCollection&) = delete;

    QWidget* ParentControl() const { return FParentControl; }
    QWidget* ParentForm() const { return FParentForm; }

    TBaseFrame* VisibleFrame() const;
    // Shows the new frame before hiding the old one, so the parent never
    // flashes empty; none hides the visible frame.
    void SetVisibleFrame(TBaseFrame* AFrame);

    int SplitterHeight() const { return GetSplitterHeight(); }
    virtual int GetSplitterHeight() const { return 100; }
    virtual void SetSplitterHeight(int AValue) { (void)AValue; }

    // Creates the frames of the set; descendants fill it.
    virtual void InitializeFrames() {}
    virtual void CloseCalculator() = 0;
    virtual void ToInitialState() = 0;
    virtual void Clear() {}

private:
    QPointer<QWidget> FParentForm;
    QPointer<QWidget> FParentControl;
    QPointer<QWidget> FVisibleFrame;
};

}  // namespace zel
