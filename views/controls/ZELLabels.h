#pragma once

// A family of small classes in one header.
//
// Labels of the player: link-like labels that take the focus and run an
// action (the focus label, and the pop-up label with its arrow), a static
// text that paints itself over the skinned panels, and a label that can
// drop accelerator marks and size itself to its text.

#include "views/controls/RectButtons.h"

#include <QLabel>

namespace zel {

// A caption that behaves as a flat button: focus, keys and the click rules
// of the button family, drawn as plain text.
class TFocusLabel : public TRectButton {
    Q_OBJECT
public:
    explicit TFocusLabel(QWidget* AOwner = nullptr);

    bool GetAutoSize() const { return FAutoSize; }
    // Setting True sizes the label to its caption at once.
    virtual void SetAutoSize(bool AValue);
    QColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(const QColor& AValue);

protected:
    void PaintButton(QPainter& APainter) override;
    void CaptionChanged() override;
    // Text width + 4 by text height + 2.
    void SizeToCaption(int AExtraWidth);

private:
    bool FAutoSize = false;
    QColor FBackgroundColor;
};

// A focus label with a drop-down arrow at its right end.
class TZELPopupLabel : public TFocusLabel {
    Q_OBJECT
public:
    explicit TZELPopupLabel(QWidget* AOwner = nullptr);

    void SetAutoSize(bool AValue) override;

Q_SIGNALS:
    void OnKeyPress(QChar AKey);

protected:
    void PaintButton(QPainter& APainter) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    QImage FArrow, FArrowDisabled, FArrowHover;
};

// One line of text, vertically centred, drawn over the skinned panels: on a
// work panel or a scroll area it takes the parent's colour as background.
class TZELStaticText : public QWidget, public TLocalizableComponent {
    Q_OBJECT
public:
    explicit TZELStaticText(QWidget* AOwner = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    void ProcessLocalizedText(const QString& AText) override { SetCaption(AText); }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    QString FCaption;
};

// A label that can drop every "&" from its caption (CleanCaption) and size
// itself to its text.
class TZELLabel : public QLabel, public TLocalizableComponent {
    Q_OBJECT
public:
    explicit TZELLabel(QWidget* AOwner = nullptr);

    bool CleanCaption() const { return FCleanCaption; }
    void SetCleanCaption(bool AValue) { FCleanCaption = AValue; }
    QString Caption() const { return text(); }
    // The caption as stored: without "&" while CleanCaption is set.
    void SetCaption(const QString& AValue);
    void ProcessLocalizedText(const QString& AText) override { SetCaption(AText); }

    bool GetAutoSize() const { return FAutoSize; }
    // Setting True sizes the label to its caption (without "&") on one
    // line, with room for a border on each side.
    void SetAutoSize(bool AValue);

private:
    void SizeToText();

    bool FCleanCaption = false;
    bool FAutoSize = false;
};

}  // namespace zel
