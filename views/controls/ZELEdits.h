#pragma once

// A family of small classes in one header.
//
// The player's edits: a flat edit with a drawn one- or two-pixel border, a
// digits-only edit that reports its caret, and the number field made of
// that edit with small arrow buttons over its right end.

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace zel {

// The question navigator's number field: text centred.
class TMyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMyEdit(QWidget* AOwner = nullptr) : QLineEdit(AOwner) { setAlignment(Qt::AlignCenter); }

protected:
    // Alt with a key is a hot key, also one whose command is disabled now:
    // it types nothing here (Ctrl+Alt, which some keyboards type with,
    // still does).
    void keyPressEvent(QKeyEvent* AEvent) override;
};

class TZELEdit1 : public QLineEdit {
    Q_OBJECT
public:
    explicit TZELEdit1(QWidget* AOwner = nullptr);

    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor& AValue);
    // Draws the inner border ring in the border colour too, instead of white.
    bool DoubleBorderColor() const { return FDoubleBorderColor; }
    void SetDoubleBorderColor(bool AValue);
    // Widens the edit to its text.
    void SetAutoSize();

    static constexpr unsigned kBorderColor = 0xCDCDCD;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void ApplyColours();

    QColor FBorderColor;
    bool FDoubleBorderColor = false;
};

// Takes digits only, and reports the caret after every key and press.
class TNumEdit1 : public TZELEdit1 {
    Q_OBJECT
public:
    explicit TNumEdit1(QWidget* AOwner = nullptr);

Q_SIGNALS:
    void OnCaretPosChangeEvent(QObject* ASender, int ACaretPos);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void inputMethodEvent(QInputMethodEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    void ReportCaret();
};

// The arrow buttons: a step up or down per click and, while held, again
// and again. With a buddy edit it reads the number typed there before it
// steps and writes the new one back.
class TZELUpDown1 : public QWidget {
    Q_OBJECT
public:
    explicit TZELUpDown1(QWidget* AOwner = nullptr);

    int Min() const { return FMin; }
    void SetMin(int AValue);
    int Max() const { return FMax; }
    void SetMax(int AValue);
    int Increment() const { return FIncrement; }
    void SetIncrement(int AValue) { FIncrement = AValue; }
    // The number in the buddy (kept inside Min..Max) when it holds one,
    // else the last position.
    int Position() const;
    void SetPosition(int AValue);
    QLineEdit* Buddy() const { return FBuddy; }
    void SetBuddy(QLineEdit* AEdit) { FBuddy = AEdit; }

    bool UpPressed() const { return FUpPressed; }
    bool DownPressed() const { return FDownPressed; }
    bool UpHover() const { return FUpHover; }
    bool DownHover() const { return FDownHover; }
    QRect UpZone() const;
    QRect DownZone() const;

Q_SIGNALS:
    // After a step; AUp tells the direction.
    void OnClick(bool AUp);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;

private:
    void Step(bool AUp);
    void Repeat();

    int FMin = 0;
    int FMax = 100;
    int FIncrement = 1;
    int FPosition = 0;
    QPointer<QLineEdit> FBuddy;
    bool FUpPressed = false, FDownPressed = false;
    bool FUpHover = false, FDownHover = false;
    QImage FUp, FUpHoverPicture, FUpDisabled, FDown, FDownHoverPicture, FDownDisabled;
    QTimer FRepeat;
};

// The number field: a digits-only edit covering the control with the arrow
// buttons over its right end.
class TZELUpDown2 : public QWidget {
    Q_OBJECT
public:
    explicit TZELUpDown2(QWidget* AOwner = nullptr);
    ~TZELUpDown2() override;

    TNumEdit1* Edit() const { return FEdit; }
    TZELUpDown1* UpDown() const { return FUpDown; }
    QString Text() const;
    void SetText(const QString& AValue);
    int Min() const;
    void SetMin(int AValue);
    int Max() const;
    void SetMax(int AValue);
    int Delta() const;
    void SetDelta(int AValue);
    // Reading puts the edit's caret back where it was last seen.
    int Position() const;
    // Shows the position the arrows accepted in the edit.
    void SetPosition(int AValue);
    int UpDownWidth() const;
    void SetUpDownWidth(int AValue);
    // True: leaving the control keeps the typed text as it is; otherwise it
    // becomes the position the arrows accept.
    bool DontCMExit() const { return FDontCMExit; }
    void SetDontCMExit(bool AValue) { FDontCMExit = AValue; }
    int MaxLength() const;
    void SetMaxLength(int AValue);

Q_SIGNALS:
    // Every change of the text and every arrow click.
    void OnChange();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void LayoutChildren();
    void EditChanged(const QString& AText);
    void UpDownClicked();
    void FocusChanged(QWidget* AOld, QWidget* ANew);

    TNumEdit1* FEdit;
    TZELUpDown1* FUpDown;
    QString FPreviousText;
    int FCaretPos = 0;
    bool FDontCMExit = false;
};

}  // namespace zel
