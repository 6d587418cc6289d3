#include "views/controls/PlayerMessageBox.h"

#include "platform/Colors.h"
#include "platform/Texts.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELLabels.h"
#include "views/controls/ZELPanels.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace zel {

namespace {

constexpr int kButtonWidth = 146;
constexpr int kButtonHeight = 30;

// The caption of a box button: the language pack's text, or Qt's own for the
// same button while no pack is there (a box raised after the services are
// gone, at the very end of a failed start).
QString ButtonCaption(const QString& AName, QDialogButtonBox::StandardButton AButton) {
    const QString text = LocalizedText(AName);
    if (!text.isEmpty() && text != AName)
        return text;
    QDialogButtonBox standard;
    return standard.addButton(AButton)->text();
}

}  // namespace

QStringList WrapBoxText(const QString& AText, const QFontMetrics& AMetrics, int ARoom) {
    QStringList result;
    const QStringList lines = AText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (QString line : lines) {
        if (line.isEmpty()) {
            result.append(QString());
            continue;
        }
        while (!line.isEmpty()) {
            int n = 1;
            while (n < line.size() && AMetrics.horizontalAdvance(line.left(n + 1)) <= ARoom)
                ++n;
            // Break at the last blank that fits, so no word is cut in two;
            // only a word wider than the whole line is broken where it must.
            if (n < line.size()) {
                qsizetype blank = line.lastIndexOf(QLatin1Char(' '), n);
                while (blank > 0 && line[blank - 1] == QLatin1Char(' '))
                    --blank;
                if (blank > 0)
                    n = int(blank);
            }
            result.append(line.left(n));
            line.remove(0, n);
            qsizetype lead = 0;
            while (lead < line.size() && line[lead] == QLatin1Char(' '))
                ++lead;
            line.remove(0, lead);
        }
    }
    return result;
}

// ---- TZELMessageBoxForm ----

TZELMessageBoxForm::TZELMessageBoxForm(QWidget* AParentForm)
    : TZELUIStateForm(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FParentForm(AParentForm),
      FTopPanel(new TZELWorkPanel(this)),
      FCaptionPanel(new TZELWorkPanel(this)),
      FMainPanel(new TZELWorkPanel(this)),
      FButtonsPanel(new TZELWorkPanel(this)),
      FBottomPanel(new TZELWorkPanel(this)),
      FTextLabel(new TZELLabel(FMainPanel)) {
    setObjectName(QStringLiteral("ZELMessageBoxForm"));
    // The panels paint the whole box; nothing is erased under them.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont boxFont(QStringLiteral("Tahoma"));
    boxFont.setPixelSize(11);
    setFont(boxFont);
    const QColor light = RGBColor(0xF5F5F5);
    const QColor border = RGBColor(0x839096);
    struct TPanel {
        TZELWorkPanel* Panel;
        const char* Name;
        TPanelDrawStyle Style;
        QColor Color;
        bool Moves;
    };
    for (const TPanel& p : {TPanel{FTopPanel, "ZELTopWorkPanel", dsClean, light, true},
                            TPanel{FCaptionPanel, "ZELCaptionWorkPanel", dsCaption, light, true},
                            TPanel{FMainPanel, "ZELMainWorkPanel", dsWork, QColor(Qt::white), false},
                            TPanel{FButtonsPanel, "ZELButtonsWorkPanel", dsBDiagonal, light, false},
                            TPanel{FBottomPanel, "ZELBottomWorkPanel", dsClean, light, false}}) {
        p.Panel->setObjectName(QString::fromLatin1(p.Name));
        p.Panel->SetDrawStyle(p.Style);
        p.Panel->SetColor(p.Color);
        p.Panel->SetWorkPanelBorderColor(border);
        p.Panel->SetMoveParentWithPanel(p.Moves);
    }
    FTextLabel->setObjectName(QStringLiteral("TextZELLabel"));
    QFont textFont(QStringLiteral("Segoe UI"));
    textFont.setPixelSize(16);
    FTextLabel->setFont(textFont);
    QPalette labelColours = FTextLabel->palette();
    labelColours.setColor(QPalette::WindowText, RGBColor(0x4E4E4E));
    FTextLabel->setPalette(labelColours);
    FTextLabel->SetAutoSize(true);
    FTextLabel->move(216, 48);
    resize(kWidth, kHeight);
}

void TZELMessageBoxForm::SetText(const QString& AText) { FTextLabel->SetCaption(AText); }

QList<TZELLabel*> TZELMessageBoxForm::TextLabels() const { return QList<TZELLabel*>{FTextLabel} + FExtraLabels; }

QList<TRectButton*> TZELMessageBoxForm::Buttons() const { return FButtons; }

void TZELMessageBoxForm::LayoutPanels() {
    const int w = width();
    const int h = height();
    FTopPanel->setGeometry(0, 0, w, 3);
    FCaptionPanel->setGeometry(0, 3, w, 50);
    FBottomPanel->setGeometry(0, h - 3, w, 3);
    FButtonsPanel->setGeometry(0, h - 3 - 67, w, 67);
    FMainPanel->setGeometry(0, 53, w, h - 53 - 70);
}

void TZELMessageBoxForm::resizeEvent(QResizeEvent* AEvent) {
    TZELUIStateForm::resizeEvent(AEvent);
    LayoutPanels();
}

void TZELMessageBoxForm::CentreOnParent() {
    FPlacing = true;
    PlaceBoxOnOwnerScreen(this, FParentForm);
    FPlacing = false;
}

void TZELMessageBoxForm::moveEvent(QMoveEvent* AEvent) {
    TZELUIStateForm::moveEvent(AEvent);
    // A move with a button held is the candidate's drag: from then on the
    // box stays where it is put. Before, a place the window system gives it
    // that leaves part of it off the screen is taken back.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        FMovedByUser = true;
    if (FShown && !FPlacing && !FMovedByUser && isVisible() && !BoxIsWhollyVisible(this))
        CentreOnParent();
}

TRectButton* TZELMessageBoxForm::AddButton(const QString& AName, QDialogButtonBox::StandardButton AStandard,
                                           int AResult, bool ARight) {
    auto* button = new TRectButton(FButtonsPanel);
    button->setObjectName(AName);
    button->SetCaption(ButtonCaption(AName, AStandard));
    button->resize(kButtonWidth, kButtonHeight);
    const int left = ARight ? width() - kButtonWidth - 30 : width() - 2 * kButtonWidth - 45;
    button->move(left, 19);
    connect(button, &TRectButton::OnClick, this, [this, AResult] { Finish(AResult); });
    if (ARight) {
        // Escape answers the box as cancelled, whatever the right button says.
        button->SetCancel(true);
        connect(button, &TRectButton::OnCancel, this, [this] { Finish(IDCANCEL); });
    }
    button->show();
    FButtons.append(button);
    return button;
}

void TZELMessageBoxForm::Finish(int AResult) {
    FResult = AResult;
    done(AResult);
}

void TZELMessageBoxForm::FormShow() {
    FCaptionPanel->SetCaption(FBoxCaption);
    switch (UType & MB_ICONMASK) {
        case MB_ICONWARNING:
            FCaptionPanel->SetPanelCaptionStyle(pcsWarning);
            break;
        case MB_ICONERROR:
            FCaptionPanel->SetPanelCaptionStyle(pcsError);
            break;
        default:
            FCaptionPanel->SetPanelCaptionStyle(pcsNone);
            break;
    }

    const QString text = FTextLabel->Caption();
    if (!text.isEmpty()) {
        const int slack = width() - FTextLabel->width();
        if (slack >= 30) {
            FTextLabel->move(slack / 2, FTextLabel->y());
        } else {
            // Wider than the box: the box grows up to its limit and the text
            // is wrapped into pieces that fit.
            // Never wider than the screen it opens on: its buttons stand at
            // its right edge.
            int widest = kMaxWidth;
            // The box never grows taller than the screen either: lines past
            // what it shows end in an ellipsis.
            int tallest = std::numeric_limits<int>::max();
            QWidget* owner = FParentForm ? FParentForm->window() : nullptr;
            QScreen* screen = owner ? QGuiApplication::screenAt(owner->frameGeometry().center()) : nullptr;
            if (!screen)
                screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                widest = std::max(kWidth, std::min(widest, screen->availableGeometry().width()));
                tallest = std::max(kHeight, screen->availableGeometry().height());
            }
            resize(std::min(FTextLabel->width() + 60, widest), height());
            FTextLabel->move(30, FTextLabel->y());
            const int room = width() - 60;
            const QFontMetrics metrics(FTextLabel->font());
            const QStringList pieces = WrapBoxText(text, metrics, room);
            TZELLabel* last = nullptr;
            int y = 0;
            for (const QString& piece : pieces) {
                if (piece.isEmpty()) {
                    y += metrics.height() + 5;
                    continue;
                }
                TZELLabel* label = FTextLabel;
                if (last) {
                    if (y + last->height() + 5 + 170 > tallest) {
                        last->SetCaption(last->Caption() + QStringLiteral(" \u2026"));
                        break;
                    }
                    label = new TZELLabel(FMainPanel);
                    label->setFont(FTextLabel->font());
                    label->setPalette(FTextLabel->palette());
                    label->SetAutoSize(true);
                    label->move(30, y);
                    label->show();
                    FExtraLabels.append(label);
                }
                label->SetCaption(piece);
                last = label;
                y = label->y() + label->height() + 5;
            }
            resize(width(), y + 170);
        }
    }
    LayoutPanels();

    switch (UType & MB_TYPEMASK) {
        case 5:
        case 7:
            AddButton(QStringLiteral("RetryButton"), QDialogButtonBox::Retry, IDRETRY, false);
            AddButton(QStringLiteral("CancelButton"), QDialogButtonBox::Cancel, IDCANCEL, true);
            break;
        case 4:
        case 6:
            AddButton(QStringLiteral("YesButton"), QDialogButtonBox::Yes, IDYES, false);
            // No answers as Cancel: the player's callers test for Yes only.
            AddButton(QStringLiteral("NoButton"), QDialogButtonBox::No, IDCANCEL, true);
            break;
        case 1:
            AddButton(QStringLiteral("OkButton"), QDialogButtonBox::Ok, IDOK, false);
            AddButton(QStringLiteral("CancelButton"), QDialogButtonBox::Cancel, IDCANCEL, true);
            break;
        default:
            // OK alone, also for the types that would otherwise show none.
            AddButton(QStringLiteral("OkButton"), QDialogButtonBox::Ok, IDOK, true);
            break;
    }
    if (FButtons.size() == 2)
        setTabOrder(FButtons[0], FButtons[1]);
    CentreOnParent();
    activateWindow();
    // The button the caller asked for as default takes the focus, so Enter
    // answers with it: a question whose Yes loses something asks for No.
    const int defaultIndex = std::min(int((UType & MB_DEFMASK) >> 8), int(FButtons.size()) - 1);
    FButtons[defaultIndex]->setFocus(Qt::OtherFocusReason);
}

void TZELMessageBoxForm::showEvent(QShowEvent* AEvent) {
    if (!FShown) {
        FShown = true;
        FormShow();
    }
    TZELUIStateForm::showEvent(AEvent);
}

int ShowPlayerMessageBox(QWidget* AOwner, const QString& AText, const QString& ACaption, unsigned AType) {
    QWidget* parent = AOwner ? AOwner->window() : nullptr;
    if (parent && !parent->isVisible())
        parent = nullptr;
    TZELMessageBoxForm box(parent);
    box.SetBoxCaption(ACaption);
    box.SetText(AText);
    box.UType = AType;
    box.exec();
    return box.Result();
}

void InstallPlayerMessageBoxes() {
    SetMessageBoxPresenter(
        [](const TMessageBoxRequest& ARequest) {
            return ShowPlayerMessageBox(ARequest.Owner, ARequest.Text, ARequest.Caption, ARequest.Type);
        });
}

}  // namespace zel
