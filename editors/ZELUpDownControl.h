#pragma once

// A digits-only edit box with up and down arrows at its right edge: a
// range, a step and an integer position. The edit shows the position
// brought into the range; each arrow click raises OnChange once.

#include <QLineEdit>
#include <QWidget>

#include <functional>

class QToolButton;

namespace zel {

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* AParent = nullptr);
};

class TZELUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TZELUpDown(QWidget* AParent = nullptr);

    TNumEdit* Edit() const { return FEdit; }
    std::function<void(QObject*)> OnChange;

    QString Text() const;
    void SetText(const QString& AText);
    int Min() const { return FMin; }
    void SetMin(int AValue);
    int Max() const { return FMax; }
    void SetMax(int AValue);
    int Delta() const { return FDelta; }
    void SetDelta(int AValue) { FDelta = AValue; }
    int Position() const;
    // Brought into Min..Max; the edit shows the result.
    void SetPosition(int AValue);
    int UpDownWidth() const;
    void SetUpDownWidth(int AValue);
    int MaxLength() const;
    void SetMaxLength(int AValue);

    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }
    QSize sizeHint() const override { return QSize(100, 21); }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Step(int ASign);
    void Layout();
    void Changed();

    TNumEdit* FEdit;
    QToolButton* FUp;
    QToolButton* FDown;
    int FMin = 0;
    int FMax = 100;
    int FDelta = 1;
    int FPosition = 0;
    int FUpDownWidth = 16;
    bool FSettingText = false;
};

}  // namespace zel
