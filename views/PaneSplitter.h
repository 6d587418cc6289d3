#pragma once

// The splitter of the split pages (the question above, the kind's part or
// the answer below), in the designer's pages and previews and in the
// player. A split is asked as the upper pane's height, and the splitter
// takes it against its own height on every show and resize: sizes set
// while it was hidden were measured against a height it no longer had, and
// left the lower pane at its minimum, for some panes none.

#include <QSplitter>

namespace zel {

class TPaneSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TPaneSplitter(Qt::Orientation AOrientation, QWidget* AParent = nullptr);

    // The upper pane's height, as far as the lower pane keeps its work
    // area. A hidden splitter takes it when it shows.
    void SetFirstPaneHeight(int AValue);
    // What the upper pane shows; while hidden, what it is to show.
    int FirstPaneHeight() const;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    // The split asked for, -1 until one is; a move of the handle sets it.
    int FWanted = -1;
    void TakeSplit();
};

}  // namespace zel
