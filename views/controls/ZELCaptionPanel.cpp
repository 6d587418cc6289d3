/*
 * Paints a window caption bar and its small buttons by hand. TZELButton tracks hover and press
 * state and repaints itself and the parent area under it; the text and glyph buttons only paint,
 * shifting their drawing one pixel while Down. TZELCaptionPanel always creates the close button,
 * creates minimise and maximise buttons on demand, re-places them on each resize and lays menu
 * buttons out in a row. Each paint tiles the background, draws the logo and frame and, with a left
 * logo and a caption, the shortened title, recording it through SetDrawnTitle.
 * TZELPLayerCaptionPanel swaps in another background and draws only the centred caption.
 */
#include "views/controls/ZELCaptionPanel.h"

#include "platform/Colors.h"
#include "services/base/ProgramGlobals.h"
#include "views/controls/PlayerSkin.h"

#include <QMouseEvent>
#include <QPainter>

namespace zel {

namespace {

const QColor kGlyphGrey = RGBColor(0x808080);
const QColor kFrameColor = RGBColor(0x839096);
const QColor kFrameLightColor = RGBColor(0xC5C8CB);

}  // namespace

// ---- TCustomTransparentControl1 ----

TCustomTransparentControl1::TCustomTransparentControl1(QWidget* AOwner) : QWidget(AOwner) {
    // Nothing of its own behind the glyph: the parent shows through.
    setAutoFillBackground(false);
}

// ---- TZELButton ----

TZELButton::TZELButton(QWidget* AOwner) : TCustomTransparentControl1(AOwner) { resize(26, 26); }

void TZELButton::SetCaption(const QString& AValue) {
    FCaption = AValue;
    update();
}

// The button leaves its background unfilled, so the parent repaints the area under it first;
// otherwise a glyph moved by the one-pixel press shift would leave its old pixels behind.
void TZELButton::RepaintWithParent() {
    if (parentWidget())
        parentWidget()->update(geometry());
    update();
    Q_EMIT OnPaint();
}

void TZELButton::mousePressEvent(QMouseEvent* AEvent) {
    AEvent->accept();
    // Any mouse button gives the pressed shift while enabled, but only a left press can become a
    // click.
    FPressed = AEvent->button() == Qt::LeftButton;
    if (isEnabled())
        FDown = true;
    RepaintWithParent();
}

void TZELButton::mouseReleaseEvent(QMouseEvent* AEvent) {
    AEvent->accept();
    // A click needs a left press, a left release and the pointer still inside the button; a
    // disabled button never emits one.
    const bool click = FPressed && AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint());
    FPressed = false;
    if (isEnabled())
        FDown = false;
    RepaintWithParent();
    if (click && isEnabled())
        Q_EMIT OnClick();
}

void TZELButton::SetMouseOnControl(bool AValue) {
    FMouseOnControl = AValue;
    // The hover state is kept even while disabled, so the glyph colour is right once the button is
    // enabled again; only the signals depend on being enabled.
    if (isEnabled()) {
        if (AValue)
            Q_EMIT OnMouseEnter();
        else
            Q_EMIT OnMouseLeave();
    }
    if (FInvalidateOnMouseEnterLeave && parentWidget())
        parentWidget()->update(geometry());
    update();
    Q_EMIT OnPaint();
}

void TZELButton::enterEvent(QEnterEvent* AEvent) {
    QWidget::enterEvent(AEvent);
    SetMouseOnControl(true);
}

void TZELButton::leaveEvent(QEvent* AEvent) {
    QWidget::leaveEvent(AEvent);
    SetMouseOnControl(false);
}

void TZELButton::changeEvent(QEvent* AEvent) {
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::EnabledChange)
        update();
}

// ---- TZELTextButton ----

TZELTextButton::TZELTextButton(QWidget* AOwner) : TZELButton(AOwner) {}

QFont TZELTextButton::TextFont() const {
    QFont f = font();
    f.setPointSize(MainFormPixelsPerInch == 96 ? 12 : 10);
    return f;
}

void TZELTextButton::AutoSizeBtn() {
    const QFontMetrics metrics(TextFont());
    resize(metrics.horizontalAdvance(StripAmpersands(Caption())), metrics.height());
}

// A button on a caption panel relays the whole row, which also sizes this button; elsewhere it
// only sizes itself.
void TZELTextButton::ProcessLocalizedText(const QString& AText) {
    SetCaption(AText);
    if (auto* bar = qobject_cast<TZELCaptionPanel*>(parentWidget()))
        bar->LayoutMenuItems();
    else
        AutoSizeBtn();
}

void TZELTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont f = TextFont();
    painter.setFont(f);
    painter.setPen(MouseOnControl() ? kGlyphGrey : QColor(Qt::white));
    const int d = ShiftWhileDown();
    // The baseline sits an ascent below y, so the text's top is at the button's top, or one pixel
    // lower and to the right while Down.
    painter.drawText(d, d + QFontMetrics(f).ascent(), StripAmpersands(Caption()));
}

// ---- TZELSysBtn ----

TZELSysBtn::TZELSysBtn(QWidget* AOwner) : TZELButton(AOwner) {
    const int side = Win7LargeFonts ? 18 : 12;
    resize(side, side);
}

QColor TZELSysBtn::GlyphColor() const { return MouseOnControl() ? kGlyphGrey : QColor(Qt::white); }

int TZELSysBtn::GlyphSize() { return Win7LargeFonts ? 15 : 9; }

void TMinCaptionBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int d = ShiftWhileDown();
    const int n = GlyphSize();
    const int y = Win7LargeFonts ? 13 : 7;
    PaintLine(painter, d, d + y, d + n, d + y, GlyphColor());
    PaintLine(painter, d, d + y + 1, d + n, d + y + 1, GlyphColor());
}

void TMaxCaptionBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int d = ShiftWhileDown();
    const int n = GlyphSize();
    // A square outline in the glyph colour with a second one a pixel inside that is always grey,
    // giving the box a two-pixel border.
    FramePixels(painter, d, d, d + n, d + n, GlyphColor());
    FramePixels(painter, d + 1, d + 1, d + n - 1, d + n - 1, kGlyphGrey);
}

TCloseCaptionBtn::TCloseCaptionBtn(QWidget* AOwner)
    : TZELSysBtn(AOwner), FBGColor(Qt::white), FHoverColor(kGlyphGrey), FNormalColor(Qt::white) {}

void TCloseCaptionBtn::SetEraseBk(bool AValue) {
    FEraseBk = AValue;
    update();
}

void TCloseCaptionBtn::SetBGColor(const QColor& AValue) {
    FBGColor = AValue;
    update();
}

void TCloseCaptionBtn::SetHoverColor(const QColor& AValue) {
    FHoverColor = AValue;
    update();
}

void TCloseCaptionBtn::SetNormalColor(const QColor& AValue) {
    FNormalColor = AValue;
    update();
}

void TCloseCaptionBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (FEraseBk)
        painter.fillRect(rect(), FBGColor);
    const QColor pen = MouseOnControl() ? FHoverColor : FNormalColor;
    const int d = ShiftWhileDown();
    const int last = Win7LargeFonts ? 14 : 8;
    // Short runs along both diagonals: a cross three pixels thick.
    for (int i = 0; i <= last; ++i) {
        // With normal fonts last is 8: i = 0 draws runs on rows 0 and 8, and i = 8 on rows 8 and
        // 0, so the two diagonals span a nine-row square, all moved by d while Down.
        const int c = d + i;
        PaintLine(painter, c, c, c + 3, c, pen);
        PaintLine(painter, c, d - i + last, c + 3, d - i + last, pen);
    }
}

// ---- TZELCaptionPanel ----

TZELCaptionPanel::TZELCaptionPanel(QWidget* AOwner) : TZELBasePanel(AOwner) {
    // The title goes on the dark bar in white, like the glyphs.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    LoadPictures();
    // Two pixels more than the background each way leave room for the one-pixel frame PaintFrame
    // draws around it.
    resize(FBackground.width() + 2, FBackground.height() + 2);
    FCloseBtn = new TCloseCaptionBtn(this);
    connect(FCloseBtn, &TZELButton::OnClick, this, [this] { Q_EMIT OnCloseButtonClickEvent(FCloseBtn); });
    PlaceButtons();
}

void TZELCaptionPanel::LoadPictures() {
    FBackground = SkinPicture(QStringLiteral("CAPTION_BG_1"));
    FLogo = SkinPicture(QStringLiteral("CAPTION_LOGO_1"));
    FSmallLogo = SkinPicture(QStringLiteral("CAPTION_LOGO_2"));
}

void TZELCaptionPanel::SetCaption(const QString& AValue) {
    FCaption = AValue;
    update();
}

void TZELCaptionPanel::SetSubExamName(const QString& AValue) {
    FSubExamName = AValue;
    update();
}

void TZELCaptionPanel::SetApplicationName(const QString& AValue) {
    FApplicationName = AValue;
    update();
}

void TZELCaptionPanel::SetLogoAlign(TLogoAlign AValue) {
    FLogoAlign = AValue;
    update();
}

void TZELCaptionPanel::SetMinButton(bool AValue) {
    FMinButton = AValue;
    // A button is created once and kept; turning the flag off later neither hides nor deletes it.
    // A new one sits 5 pixels left of the maximise button, or of the close button, until
    // PlaceButtons runs on the next resize.
    if (AValue && !FMinBtn) {
        FMinBtn = new TMinCaptionBtn(this);
        connect(FMinBtn, &TZELButton::OnClick, this, [this] { Q_EMIT OnMinButtonClickEvent(FMinBtn); });
        const QWidget* right = FMaxBtn ? static_cast<QWidget*>(FMaxBtn) : FCloseBtn;
        FMinBtn->move(right->x() - 5 - FMinBtn->width(), 4);
        FMinBtn->show();
    }
    update();
}

void TZELCaptionPanel::SetMaxButton(bool AValue) {
    FMaxButton = AValue;
    if (AValue && !FMaxBtn) {
        FMaxBtn = new TMaxCaptionBtn(this);
        connect(FMaxBtn, &TZELButton::OnClick, this, [this] { Q_EMIT OnMaxButtonClickEvent(FMaxBtn); });
        // A maximise button added after the minimise one does not move that one; PlaceButtons
        // aligns them again on resize.
        FMaxBtn->move(FCloseBtn->x() - 5 - FMaxBtn->width(), 4);
        FMaxBtn->show();
    }
    update();
}

void TZELCaptionPanel::PlaceButtons() {
    const int w = width();
    // With width 400 and normal fonts: close at 385, maximise at 385 - 5 - 12 = 368, minimise at
    // 351; a minimise button alone goes to 400 - 12 - 26 + 6 = 368.
    FCloseBtn->move(w - (Win7LargeFonts ? 21 : 15), 4);
    const int gap = Win7LargeFonts ? 11 : 5;
    if (FMaxButton && FMaxBtn) {
        FMaxBtn->move(FCloseBtn->x() - gap - FMaxBtn->width(), 4);
        if (FMinBtn)
            FMinBtn->move(FMaxBtn->x() - gap - FMinBtn->width(), 4);
    } else if (FMinButton && FMinBtn) {
        FMinBtn->move(w - FCloseBtn->width() - 26 + (Win7LargeFonts ? 0 : 6), 4);
    }
}

void TZELCaptionPanel::resizeEvent(QResizeEvent* AEvent) {
    TZELBasePanel::resizeEvent(AEvent);
    PlaceButtons();
}

void TZELCaptionPanel::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    TZELBasePanel::mouseDoubleClickEvent(AEvent);
    Q_EMIT OnDblClick();
}

TZELTextButton* TZELCaptionPanel::AddMenuItem(const QString& ACaption, const QString& AName) {
    auto* button = new TZELTextButton(this);
    button->SetInvalidateOnMouseEnterLeave(true);
    button->SetCaption(ACaption);
    button->setObjectName(AName);
    FMenuItems.append(button);
    LayoutMenuItems();
    button->show();
    connect(button, &TZELButton::OnClick, this, [this, button] { Q_EMIT OnMenuItemClickEvent(button); });
    return button;
}

void TZELCaptionPanel::LayoutMenuItems() {
    int x = MenuItemsLeft;
    // Entries are guarded pointers, so a menu button deleted elsewhere reads as null and is
    // skipped.
    for (TZELTextButton* button : std::as_const(FMenuItems)) {
        if (!button)
            continue;
        button->AutoSizeBtn();
        button->move(x, 23);
        // Widths 40 and 60 put the buttons at 200 and 245, and a third at 310.
        x += button->width() + MenuItemGap;
    }
}

void TZELCaptionPanel::PaintFrame(QPainter& APainter) {
    const int w = width();
    // The frame follows the background's height, not the widget's: the light bottom line lies at
    // background height + 1, under dark left, top and right lines.
    const int hb = FBackground.height();
    PaintLine(APainter, 0, hb + 1, 0, 0, kFrameColor);
    PaintLine(APainter, 0, 0, w, 0, kFrameColor);
    PaintLine(APainter, 1, hb + 1, w, hb + 1, kFrameLightColor);
    PaintLine(APainter, w - 1, 1, w - 1, hb + 2, kFrameColor);
}

void TZELCaptionPanel::PaintTitle(QPainter& APainter) {
    const QFontMetrics metrics(font());
    // available is the width left after the small logo and 54 pixels of margin; slack is half of
    // what the text leaves of it, and the whole title shows only when that is above 99.
    const int available = width() - (FSmallLogo.width() + 54);
    auto joined = [](const QString& A, const QString& B, const QString& C) {
        return A + QStringLiteral(" - ") + B + QStringLiteral(" - ") + C;
    };
    auto slack = [&](const QString& AText) { return (available - metrics.horizontalAdvance(AText)) / 2; };

    QString title = joined(FCaption, FSubExamName, FApplicationName);
    int room = slack(title);
    FFullText = room > 99;
    if (!FFullText) {
        // The longer of the first two parts gives way first, a character at
        // a time; the application's name never does.
        if (FSubExamName.size() < FCaption.size()) {
            QString caption = FCaption;
            do {
                caption.chop(1);
                room = slack(joined(caption, FSubExamName, FApplicationName));
            } while (room <= 99 && !caption.isEmpty());
            if (room > 99) {
                title = joined(caption + QStringLiteral("..."), FSubExamName, FApplicationName);
            } else {
                // If chopping the caption to nothing still leaves no room, the caption and the
                // sub-exam name are both chopped from their full lengths, one character each per
                // round.
                caption = FCaption;
                QString sub = FSubExamName;
                room = slack(title);
                while (room < 100 && !(caption.isEmpty() && sub.isEmpty())) {
                    caption.chop(1);
                    sub.chop(1);
                    room = slack(joined(caption, sub, FApplicationName));
                }
                title = joined(caption + QStringLiteral("..."), sub + QStringLiteral("..."), FApplicationName);
            }
        } else {
            // When the sub-exam name is at least as long as the caption, only it is chopped, and
            // only it gets the ellipsis.
            QString sub = FSubExamName;
            while (room < 100 && !sub.isEmpty()) {
                sub.chop(1);
                room = slack(joined(FCaption, sub, FApplicationName));
            }
            title = joined(FCaption, sub + QStringLiteral("..."), FApplicationName);
        }
    }
    // x starts half the slack after the logo: width 800 and a 30-pixel logo give 716 available,
    // and a 400-pixel title gives room 158 and x = 21 + 30 + 158 = 209. y centres the text's
    // height on the bar.
    const QPoint at(21 + FSmallLogo.width() + room, (height() - metrics.height()) / 2);
    APainter.setFont(font());
    APainter.setPen(palette().color(QPalette::WindowText));
    APainter.drawText(at.x(), at.y() + metrics.ascent(), title);
    SetDrawnTitle(title, at);
}

void TZELCaptionPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    // A non-null image has a nonzero width, so the tiling step is positive; tiles start at 1,
    // inside the frame.
    if (!FBackground.isNull())
        for (int x = 1; x < w; x += FBackground.width())
            painter.drawImage(x, 1, FBackground);
    switch (FLogoAlign) {
        case laLeft:
            painter.drawImage(21, (h - FSmallLogo.height()) / 2, FSmallLogo);
            break;
        case laCenter:
            painter.drawImage((w - FLogo.width()) / 2, 1, FLogo);
            break;
        case laRight:
            break;
    }
    PaintFrame(painter);
    // The recorded title is cleared first, so it stays empty unless a title is drawn below.
    SetDrawnTitle(QString(), QPoint());
    if (FLogoAlign == laLeft && !FCaption.isEmpty())
        PaintTitle(painter);
}

// ---- TZELPLayerCaptionPanel ----

TZELPLayerCaptionPanel::TZELPLayerCaptionPanel(QWidget* AOwner) : TZELCaptionPanel(AOwner) {
    // The base could not reach this override while it was being built.
    LoadPictures();
    resize(FBackground.width() + 2, FBackground.height() + 2);
}

void TZELPLayerCaptionPanel::LoadPictures() {
    TZELCaptionPanel::LoadPictures();
    FBackground = SkinPicture(QStringLiteral("CAPTION_BG_2"));
}

void TZELPLayerCaptionPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    if (!FBackground.isNull())
        for (int x = 1; x < w; x += FBackground.width())
            painter.drawImage(x, 1, FBackground);
    PaintFrame(painter);
    SetDrawnTitle(QString(), QPoint());
    // No logo is drawn here; the caption is never shortened, and FullText is not updated.
    if (LogoAlign() != laLeft || Caption().isEmpty())
        return;
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(Caption());
    // Centred in the space after the logo: width 800, logo 30 and a 200-pixel caption give 21 + 30
    // + (800 - 284) / 2 = 309.
    const QPoint at(21 + FSmallLogo.width() + (w - (FSmallLogo.width() + textWidth + 54)) / 2,
                    (h - metrics.height()) / 2);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(at.x(), at.y() + metrics.ascent(), Caption());
    SetDrawnTitle(Caption(), at);
}

}  // namespace zel
