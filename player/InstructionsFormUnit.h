#pragma once

// The instructions window: how to answer the kind of question in front, from
// the language pack's text of its type. A type byte with bit 7 set, or of no
// known kind, leaves the window empty.

#include <QString>

#include "services/ZELRoutineCore.h"
#include "services/base/ZELUIStateForm.h"

#include <memory>

namespace zel {

class TRichView;
class TRVStyle;
class TSuperRichView;

// The pack key of a stored type byte's instructions; empty when none.
QString InstructionsKeyOfType(quint8 AType);

class TInstructionsForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TInstructionsForm(QWidget* AOwner = nullptr);

    int ColorSchemeMode = 0;
    TCustomColorScheme CustomColorSchemeLink;

    // The view draws with a copy of AStyle that has the instructions' list
    // styles.
    void SetStyle(TRVStyle* AStyle);
    // Shows the instructions of the type (nothing for a type without any).
    void Fill(quint8 AType);
    TRichView* RichView() const;
    // The exam window's wheel while this window is open: only over the text,
    // and only a whole notch (+120 up two steps, -120 down two).
    void MouseWheel(int X, int Y, int ALParam, int AWParam);

protected:
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TSuperRichView* FRVInstructions = nullptr;
    std::unique_ptr<TRVStyle> FStyle;
};

}  // namespace zel
