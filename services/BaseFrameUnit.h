/*
 * An abstract frame with an outer border style, single by default, a hook for its changes, and two
 * methods every subclass must supply.
 */
#pragma once

#include <QWidget>

namespace zel {

enum class TFormBorderStyle { bsNone, bsSingle };

// Base of the question views and the editor pages.
class TBaseFrame : public QWidget {
    Q_OBJECT
public:
    explicit TBaseFrame(QWidget* AOwner = nullptr);

    TFormBorderStyle OuterBorderStyle() const { return FOuterBorderStyle; }
    void SetOuterBorderStyle(TFormBorderStyle AValue);

    virtual void Clear() = 0;
    virtual void CloseCalculator() = 0;

protected:
    // Runs after the new style is stored; setting the style it already has does not call it.
    virtual void OuterBorderStyleChanged() {}

private:
    TFormBorderStyle FOuterBorderStyle = TFormBorderStyle::bsSingle;
};

}  // namespace zel
