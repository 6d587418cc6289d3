#pragma once

// A family of small classes in one header.
//
// The player's check box and radio button: the box is one of four pictures
// (checked or not, normal or disabled; the disabled look doubles as the
// pressed look) with the caption beside it, and the control is as wide as
// box, padding and caption. A radio button only checks; the owning form
// clears its siblings.
//
// A click runs OnClick when something is connected to it, else the linked
// action. Setting Checked in code raises nothing. The Space key's release
// toggles only a control that took its press.

#include "services/base/LocalizationStore.h"
#include "views/controls/PlayerSkin.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;

namespace zel {

enum TCrossType { ctChar, ctGDI };

class TCheckboxEx : public QWidget, public TLocalizableComponent {
    Q_OBJECT
public:
    explicit TCheckboxEx(QWidget* AOwner = nullptr);
    ~TCheckboxEx() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    void ProcessLocalizedText(const QString& AText) override { SetCaption(AText); }
    bool Checked() const { return FChecked; }
    void SetChecked(bool AValue);
    int Padding() const { return FPadding; }
    void SetPadding(int AValue);
    TCrossType CrossType() const { return FCrossType; }
    void SetCrossType(TCrossType AValue);
    bool Down() const { return FDown; }
    QAction* Action() const { return FActionLink.Action(); }
    void SetAction(QAction* AAction);

    QRect BoxRect() const { return FBoxRect; }
    QRect TextRect() const { return FTextRect; }

    // The click: toggles (a radio button checks), then runs the handler.
    virtual void DoToggle();

Q_SIGNALS:
    void OnClick();

protected:
    // The eight picture names: four design-time files (unused here), then
    // the resource names of checked, unchecked, checked-disabled and
    // unchecked-disabled.
    virtual void FillPictureNames(QStringList& ANames);
    virtual void DrawBox(QPainter& APainter, bool AEnabled, bool AChecked, const QRect& ARect);
    // Runs the handler after the state changed.
    void RunClickHandler();
    // Fills the picture names and loads the pictures; a descendant with
    // pictures of its own calls it again from its constructor.
    void SetUpPictures();

    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    bool event(QEvent* AEvent) override;

    bool FChecked = false;

private:
    void Relayout();

    QString FCaption;
    int FPadding = 3;
    TCrossType FCrossType = ctGDI;
    bool FDown = false;
    // The Space press was taken here; its release toggles.
    bool FSpacePressed = false;
    TControlActionLink FActionLink;
    QStringList FPictureNames;
    QImage FCheckedPicture, FUncheckedPicture, FCheckedDisabledPicture, FUncheckedDisabledPicture;
    int FBoxWidth = 13;
    int FBoxHeight = 13;
    QRect FBoxRect;
    QRect FTextRect;
    int FShortcutId = 0;
    bool FInLayout = false;
};

class TRadioButtonEx : public TCheckboxEx {
    Q_OBJECT
public:
    explicit TRadioButtonEx(QWidget* AOwner = nullptr);

    void DoToggle() override;

protected:
    void FillPictureNames(QStringList& ANames) override;
};

}  // namespace zel
