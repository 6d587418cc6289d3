#pragma once

// The player shows every message in its own skinned, borderless box.
//
// ShowPlayerMessageBox takes the type flags of the system box and returns
// its button ids; the player installs it as the presenter of the services'
// message boxes (InstallPlayerMessageBoxes), so every ShowError,
// ShowWarningYesNo... of the player ends up here.
//
// Buttons by the type's low bits: retry and cancel (5, 7), yes and no (4,
// 6), OK and cancel (1), else OK alone, so no box is without a way out.
// Results: OK 1 (IDOK), Yes 6 (IDYES), Retry 4 (IDRETRY); No, Escape,
// Cancel and closing the box give 2 (IDCANCEL). IDNO is never returned.
// The focus starts on the button the default-button bits name (the first
// one without them), so Enter answers with it.

#include "services/base/MessageBoxes.h"
#include "services/base/ZELUIStateForm.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QPointer>


namespace zel {

class TRectButton;
class TZELLabel;
class TZELWorkPanel;

class TZELMessageBoxForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TZELMessageBoxForm(QWidget* AParentForm = nullptr);

    unsigned UType = MB_OK;
    // The window the box is centred on, or none for the desktop.
    QWidget* ParentForm() const { return FParentForm; }
    void SetParentForm(QWidget* AForm) { FParentForm = AForm; }
    void SetBoxCaption(const QString& ACaption) { FBoxCaption = ACaption; }
    void SetText(const QString& AText);

    TZELWorkPanel* CaptionPanel() const { return FCaptionPanel; }
    TZELWorkPanel* MainPanel() const { return FMainPanel; }
    TZELWorkPanel* ButtonsPanel() const { return FButtonsPanel; }
    TZELLabel* TextLabel() const { return FTextLabel; }
    // Every label of the text: the first piece, then one per further piece.
    QList<TZELLabel*> TextLabels() const;
    // The buttons left to right.
    QList<TRectButton*> Buttons() const;
    // The id the box closed with (IDCANCEL until a button chose another).
    int Result() const { return FResult; }

    static constexpr int kWidth = 542;
    static constexpr int kHeight = 266;
    static constexpr int kMaxWidth = 1000;

protected:
    // Lays out the text and the buttons for the type; showing the box runs
    // it once.
    void FormShow();
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void moveEvent(QMoveEvent* AEvent) override;

private:
    void LayoutPanels();
    void CentreOnParent();
    TRectButton* AddButton(const QString& AName, QDialogButtonBox::StandardButton AStandard, int AResult, bool ARight);
    void Finish(int AResult);

    QPointer<QWidget> FParentForm;
    QString FBoxCaption;
    TZELWorkPanel* FTopPanel;
    TZELWorkPanel* FCaptionPanel;
    TZELWorkPanel* FMainPanel;
    TZELWorkPanel* FButtonsPanel;
    TZELWorkPanel* FBottomPanel;
    TZELLabel* FTextLabel;
    QList<TZELLabel*> FExtraLabels;
    QList<TRectButton*> FButtons;
    bool FShown = false;
    bool FPlacing = false;
    bool FMovedByUser = false;
    int FResult = IDCANCEL;
};

// The text cut into the lines the box shows, none wider than ARoom: at line
// breaks (an empty line stays empty), then at the last blank that fits (the
// blank itself dropped); only a word wider than ARoom alone is broken inside.
QStringList WrapBoxText(const QString& AText, const QFontMetrics& AMetrics, int ARoom);

// Shows the box modally over AOwner's window (centred on the desktop
// without one) and returns the id of the answer.
int ShowPlayerMessageBox(QWidget* AOwner, const QString& AText, const QString& ACaption, unsigned AType);

// Makes the player's box the presenter of the services' message boxes.
void InstallPlayerMessageBoxes();

}  // namespace zel
