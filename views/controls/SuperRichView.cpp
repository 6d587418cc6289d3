#include "views/controls/SuperRichView.h"

#include "platform/widgets/richtext/RichView.h"
#include "views/controls/PlayerSkin.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace zel {

TSuperRichView::TSuperRichView(QWidget* AOwner)
    : QWidget(AOwner),
      FRichView(new TRichView(this)),
      FVSuperScrollBar(new TRichViewSuperScrollBar(this)),
      FHSuperScrollBar(new TRichViewSuperScrollBar(this)) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    FVSuperScrollBar->SetScrollBarType(stVertical);
    FVSuperScrollBar->SetScrollScale(2.0);
    FVSuperScrollBar->resize(10, height());
    FHSuperScrollBar->SetScrollBarType(stHorizontal);
    FHSuperScrollBar->SetScrollScale(2.0);
    FHSuperScrollBar->resize(width(), 10);

    FRichView->setFrameShape(QFrame::NoFrame);
    FRichView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FRichView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FRichView->installEventFilter(this);
    FRichView->viewport()->installEventFilter(this);
    FVSuperScrollBar->SetRichViewLink(FRichView);
    FHSuperScrollBar->SetRichViewLink(FRichView);

    connect(FRichView, &TRichView::Formatted, this, &TSuperRichView::UpdateScrollInfo);
    // The view's extent also changes when it is laid out again at another
    // width; its hidden bars report that.
    connect(FRichView->verticalScrollBar(), &QScrollBar::rangeChanged, this, &TSuperRichView::UpdateScrollInfo);
    connect(FRichView->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &TSuperRichView::UpdateScrollInfo);
    connect(FRichView->verticalScrollBar(), &QScrollBar::valueChanged, this, &TSuperRichView::RichViewVScrolled);
    connect(FRichView->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TSuperRichView::RichViewHScrolled);
    FVSuperScrollBar->hide();
    FHSuperScrollBar->hide();
    LayoutChildren();
}

void TSuperRichView::LayoutChildren() {
    // The border, when there is one, stays outside the document and bars.
    const QRect inner = FBorderColor.isValid() ? rect().adjusted(1, 1, -1, -1) : rect();
    const int w = inner.width();
    const int h = inner.height();
    const int bottom = FHSuperScrollBar->isVisibleTo(this) ? FHSuperScrollBar->height() : 0;
    const int right = FVSuperScrollBar->isVisibleTo(this) ? FVSuperScrollBar->width() : 0;
    FHSuperScrollBar->setGeometry(inner.left(), inner.top() + h - FHSuperScrollBar->height(), w,
                                  FHSuperScrollBar->height());
    FVSuperScrollBar->setGeometry(inner.left() + w - FVSuperScrollBar->width(), inner.top(),
                                  FVSuperScrollBar->width(), h - bottom);
    FRichView->setGeometry(inner.left(), inner.top(), w - right, h - bottom);
}

void TSuperRichView::SetBorderColor(const QColor& AColor) {
    if (FBorderColor == AColor)
        return;
    FBorderColor = AColor;
    LayoutChildren();
    update();
}

void TSuperRichView::paintEvent(QPaintEvent* AEvent) {
    QWidget::paintEvent(AEvent);
    if (!FBorderColor.isValid())
        return;
    QPainter painter(this);
    painter.setPen(FBorderColor);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TSuperRichView::UpdateScrollInfo() {
    // Showing a bar narrows the view, which lays the document out again and
    // reports a new extent from inside this call: that report is taken up
    // by another round here instead of recursing.
    if (FUpdating) {
        FUpdateAgain = true;
        return;
    }
    // While the view formats, its extent passes through empty and partial
    // sizes: hiding the bar for them would lay the new document out at the
    // wide width and again at the narrow one. Formatted() settles the bars.
    if (FRichView->Formatting())
        return;
    FUpdating = true;
    for (int round = 0; round < 3; ++round) {
        FUpdateAgain = false;
        ApplyScrollInfo();
        if (!FUpdateAgain)
            break;
    }
    FUpdating = false;
}

void TSuperRichView::ApplyScrollInfo() {
    const bool vertical = FVSuperScrollBar->Max() > 0;
    FVSuperScrollBar->setVisible(vertical);
    const bool horizontal = FHSuperScrollBar->Max() > 0;
    FHSuperScrollBar->setVisible(horizontal);
    LayoutChildren();
    if (vertical) {
        FVSuperScrollBar->UpdateScrollerSize();
        FVSuperScrollBar->SetPosition(FRichView->VScrollPos());
        FVSuperScrollBar->update();
    }
    if (horizontal) {
        FHSuperScrollBar->UpdateScrollerSize();
        FHSuperScrollBar->SetPosition(FRichView->HScrollPos());
        FHSuperScrollBar->update();
    }
}

void TSuperRichView::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    FHSuperScrollBar->setVisible(FHSuperScrollBar->Max() > 0);
    FVSuperScrollBar->setVisible(FVSuperScrollBar->Max() > 0);
    LayoutChildren();
}

void TSuperRichView::RichViewVScrolled(int AValue) {
    // The view scrolls by itself too (keys, a found text brought into
    // view); the bar follows it.
    if (!FVSuperScrollBar->Dragging() && FVSuperScrollBar->Position() != AValue)
        FVSuperScrollBar->SetPosition(AValue);
}

void TSuperRichView::RichViewHScrolled(int AValue) {
    if (FKeyPress && FHSuperScrollBar->isVisibleTo(this))
        FHSuperScrollBar->SetPosition(AValue);
    FKeyPress = false;
}

bool TSuperRichView::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == FRichView && AEvent->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(AEvent)->key()) {
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_End:
            case Qt::Key_Home:
            case Qt::Key_Left:
            case Qt::Key_Up:
            case Qt::Key_Right:
            case Qt::Key_Down:
                FKeyPress = true;
                break;
            default:
                FKeyPress = false;
                break;
        }
    } else if ((AWatched == FRichView || AWatched == FRichView->viewport()) && AEvent->type() == QEvent::Wheel) {
        // The view would scroll itself by its hidden bar; the wheel goes
        // through the routing rules instead, in whole notches.
        auto* wheel = static_cast<QWheelEvent*>(AEvent);
        const int notches = FWheelNotches.Add(wheel->angleDelta().y());
        if (notches != 0)
            ScrollNestedViewByWheel(wheel->globalPosition().toPoint(), this, notches);
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void ScrollNestedViewByWheel(const QPoint& APoint, TSuperRichView* AView, int AWheelDelta) {
    if (!AView)
        return;
    TRichView* richView = AView->RichView();
    // Pictures in a document are children of the view's viewport.
    QList<QObject*> children = richView->viewport()->children();
    children += richView->children();
    for (QObject* child : children) {
        auto* nested = qobject_cast<TSuperScrollView*>(child);
        if (!nested)
            continue;
        if (nested->rect().contains(nested->mapFromGlobal(APoint)) && nested->VSuperScrollBar()->isVisibleTo(nested)) {
            ScrollViewByWheelDelta(nested, AWheelDelta);
            return;
        }
    }
    if (std::abs(AWheelDelta) < 33)
        return;
    TRichViewSuperScrollBar* bar = AView->VSuperScrollBar();
    int step = RoundHalfEven(static_cast<long double>(bar->Max()) * 0.01L);
    step = std::max(std::abs(step), 5);
    bar->SetPosition(AWheelDelta <= 0 ? bar->Position() + step : bar->Position() - step);
    bar->PerformScroll();
}

void ScrollViewByWheelDelta(TSuperScrollView* AView, int AWheelDelta) {
    if (!AView)
        return;
    TScrollViewSuperScrollBar* bar = AView->VSuperScrollBar();
    const int max = bar->Max();
    if (max <= 0)
        return;
    const int step = AWheelDelta / -4;  // truncates toward zero
    const int position = bar->Position();
    if (position + step > max)
        bar->SetPosition(max);
    else if (position + step < 0)
        bar->SetPosition(0);
    else
        bar->SetPosition(position + RoundHalfEven(static_cast<long double>(step) * 1.5L));
    bar->update();
    bar->PerformScroll();
}

}  // namespace zel
