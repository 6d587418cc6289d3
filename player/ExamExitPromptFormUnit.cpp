/*
 * Builds the frameless, always-on-top prompt shown when the exam window is closed mid-session: a
 * grey caption header, the warning icon, a centred localized message and four buttons in one row.
 * Each button ends the modal loop with its own result. Save Session and End Exam first hide the
 * prompt and answer Retry, then call the matching callback if one is set. Button widths follow the
 * widest caption, so the row is laid out at construction and again each time the prompt shows.
 */
#include "player/ExamExitPromptFormUnit.h"

#include <QLabel>
#include <QPixmap>

#include "platform/Colors.h"
#include "platform/Texts.h"
#include "services/base/MessageBoxes.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SkinPictures.h"
#include "views/controls/ZELPanels.h"

namespace zel {

TExamExitPromptForm::TExamExitPromptForm(QWidget* AOwner)
    : TZELUIStateForm(AOwner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ExamExitPromptForm"));
    setWindowTitle(QStringLiteral("ZEL Player"));
    resize(743, 256);
    auto* header = new TZELWorkPanel(this);
    header->setObjectName(QStringLiteral("ZELHeaderWorkPanel"));
    // The caption style draws the program's name in the header; the warning
    // sign stands in the work area below it.
    header->SetDrawStyle(dsCaption);
    header->SetPanelCaptionStyle(pcsNone);
    header->SetColor(RGBColor(0xF5F5F5));
    header->SetWorkPanelBorderColor(RGBColor(0x839096));
    header->SetCaption(QStringLiteral("ZEL Player"));
    header->setGeometry(0, 0, 743, 40);
    // The warning sign the message boxes show, at the top left of the work
    // area: this prompt can lose an unsaved session.
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("WarningImage"));
    icon->setPixmap(QPixmap::fromImage(SkinPicture(QStringLiteral("ICO_WARNING"))));
    icon->adjustSize();
    // The icon sits 13 pixels inside the work area, which begins below the 40-pixel header.
    icon->move(13, 40 + 13);
    auto* message = new QLabel(LocalizedText(QStringLiteral("EXAM_EXIT_PROMPT")), this);
    message->setObjectName(QStringLiteral("MessageLabel"));
    message->setAlignment(Qt::AlignCenter);
    message->setGeometry(15, 60, 713, 100);
    const QString captions[4] = {LocalizedText(QStringLiteral("CloseButton")),
                                 LocalizedText(QStringLiteral("acSaveSession")),
                                 LocalizedText(QStringLiteral("EXAM_END_BUTTON_CAPTION")),
                                 LocalizedText(QStringLiteral("CancelButton"))};
    const char* names[4] = {"CloseButton", "SaveSessionButton", "EndExamButton", "CancelButton"};
    // The names and captions arrays share their indexes with FButtons (0 Close, 1 Save Session, 2
    // End Exam, 3 Cancel), and the public accessors rely on that order.
    for (int i = 0; i < 4; ++i) {
        FButtons[i] = new TRectButton(this);
        FButtons[i]->setObjectName(QLatin1String(names[i]));
        FButtons[i]->SetCaption(captions[i]);
    }
    connect(FButtons[0], &TRectButton::OnClick, this, [this] { done(IDOK); });
    // The prompt is hidden and its result set to Retry before the command runs, so the window's
    // command starts with the prompt already off the screen.
    connect(FButtons[1], &TRectButton::OnClick, this, [this] {
        hide();
        done(IDRETRY);
        if (OnSaveSession)
            OnSaveSession();
    });
    connect(FButtons[2], &TRectButton::OnClick, this, [this] {
        hide();
        done(IDRETRY);
        if (OnEndExam)
            OnEndExam();
    });
    connect(FButtons[3], &TRectButton::OnClick, this, [this] { done(IDCANCEL); });
    // Cancel is marked as the cancel button; its OnCancel answers IDCANCEL exactly as a click
    // does.
    FButtons[3]->SetCancel(true);
    connect(FButtons[3], &TRectButton::OnCancel, this, [this] { done(IDCANCEL); });
    LayoutButtons();
}

// All four buttons share one width: the widest caption plus 10, never under 90. The form is four
// widths plus 75 (two 15-pixel margins and three 15-pixel gaps). Example: captions of 60, 80, 120
// and 70 give buttons 130 wide and a form 595 wide.
void TExamExitPromptForm::LayoutButtons() {
    int width = 0;
    for (TRectButton* button : FButtons)
        width = std::max(width, button->CaptionWidth() + 10);
    width = std::max(width, 90);
    setFixedWidth(4 * width + 75);
    int left = 15;
    for (TRectButton* button : FButtons) {
        button->setGeometry(left, 256 - 55, width, 32);
        left += width + 15;
    }
    // The message and header stretch to the new form width; they are found by the object names the
    // constructor gave them.
    if (auto* message = findChild<QLabel*>(QStringLiteral("MessageLabel")))
        message->setGeometry(15, 60, this->width() - 30, 100);
    if (auto* header = findChild<TZELWorkPanel*>(QStringLiteral("ZELHeaderWorkPanel")))
        header->setGeometry(0, 0, this->width(), 40);
}

// The row is laid out again here so the widths follow the captions as they stand when shown; Close
// takes the first focus.
void TExamExitPromptForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    LayoutButtons();
    FButtons[0]->setFocus();
}

}  // namespace zel
