/*
 * Builds the frameless instructions dialog and fills it with the language pack's instruction text
 * for a question type byte. The dialog has a caption row with a close mark, a rule, and a rich
 * text view. InstructionsKeyOfType turns the byte into a pack key, and Fill localizes that key and
 * passes the text to a trivial HTML processor over the view. SetStyle gives the view its own copy
 * of the style with the instruction list styles added, so it belongs before Fill. Escape closes
 * the window both from the form and, through an event filter, from the text view itself.
 */
#include "player/InstructionsFormUnit.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/Texts.h"
#include "platform/richtext/RVStyle.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/ZELRoutine.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/TrivialHTMLProcessor.h"
#include "views/controls/ZELCaptionPanel.h"

namespace zel {

// Types 0 and 1 share the multiple choice text. Type 6, and every value above 9 (so every byte
// with bit 7 set), falls to the empty string, which Fill turns into an empty text.
QString InstructionsKeyOfType(quint8 AType) {
    switch (AType) {
    case 0:
    case 1:
        return QStringLiteral("MULTIPLE_CHOICE_INSTRUCTION_HTML");
    case 2:
        return QStringLiteral("SELECT_AND_PLACE_INSTRUCTION_HTML");
    case 3:
        return QStringLiteral("POINT_AND_SHOOT_INSTRUCTION_HTML");
    case 4:
        return QStringLiteral("CREATE_TREE_INSTRUCTION_HTML");
    case 5:
        return QStringLiteral("BUILD_LIST_AND_REORDER_INSTRUCTION_HTML");
    case 7:
        return QStringLiteral("DROP_AND_CONNECT_INSTRUCTION_HTML");
    case 8:
        return QStringLiteral("FILL_IN_THE_BLANK_INSTRUCTION_HTML");
    case 9:
        return QStringLiteral("HOT_AREA_INSTRUCTIONS_HTML");
    default:
        return QString();
    }
}

TInstructionsForm::TInstructionsForm(QWidget* AOwner) : TZELUIStateForm(AOwner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("InstructionsForm"));
    resize(600, 500);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 10);
    auto* top = new QHBoxLayout;
    auto* caption = new QLabel(LocalizedText(QStringLiteral("InstructionsForm")), this);
    caption->setObjectName(QStringLiteral("InstructionsFormCaption"));
    QFont font = caption->font();
    font.setPointSize(16);
    font.setItalic(true);
    caption->setFont(font);
    top->addWidget(caption, 1);
    // The frameless window has no title bar button, so this mark is its only close control besides
    // Escape.
    auto* close = new TCloseCaptionBtn(this);
    close->setObjectName(QStringLiteral("CloseCaptionBtn"));
    close->setFixedSize(12, 12);
    // The window is light: the mark is grey, silver under the mouse, on the
    // window's own colour (the caption bars' white mark would vanish here).
    close->SetNormalColor(QColor(0x80, 0x80, 0x80));
    close->SetHoverColor(QColor(0xC0, 0xC0, 0xC0));
    close->SetBGColor(palette().color(QPalette::Window));
    close->SetEraseBk(true);
    // The mark rejects, as Escape does, so the caller gets the same result whichever way the
    // window closes.
    connect(close, &TZELButton::OnClick, this, &QDialog::reject);
    top->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(top);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Shape"));
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    FRVInstructions = new TSuperRichView(this);
    FRVInstructions->setObjectName(QStringLiteral("RVInstructions"));
    // The view takes keys while the text has focus, so its Escape is caught here; see eventFilter.
    FRVInstructions->RichView()->installEventFilter(this);
    layout->addWidget(FRVInstructions, 1);
}

void TInstructionsForm::SetStyle(TRVStyle* AStyle) {
    if (!AStyle) {
        // A null style detaches the view; FStyle keeps any earlier copy.
        FRVInstructions->RichView()->SetStyle(nullptr);
        return;
    }
    // FStyle owns the copy the view draws with and must outlive its use by the view; a later call
    // replaces it.
    FStyle = std::make_unique<TRVStyle>(*AStyle);
    // The exam file's own list styles take the numbers the instructions'
    // lists use; the instructions show none of the file's documents.
    FStyle->DeleteListStylesFrom(kStandardListStyleCount);
    AddTrivialHTMLListStyles(*FStyle);
    FRVInstructions->RichView()->SetStyle(FStyle.get());
}

TRichView* TInstructionsForm::RichView() const {
    return FRVInstructions->RichView();
}

void TInstructionsForm::Fill(quint8 AType) {
    const QString key = InstructionsKeyOfType(AType);
    TTrivialHTMLProcessor processor(FRVInstructions->RichView());
    // An unknown type adds an empty string rather than looking up an empty key.
    processor.AddHTMLFromString(key.isEmpty() ? QString() : LocalizedText(key));
}

// X and Y are global coordinates; a point outside the view's rectangle does nothing. Only exact
// deltas of -120 and 120 scroll; any other delta is ignored. For example, with a single step of
// 20, -120 raises the bar's value by 40 and 120 lowers it by 40.
void TInstructionsForm::MouseWheel(int X, int Y, int ALParam, int) {
    QWidget* view = FRVInstructions->RichView();
    if (!view->rect().contains(view->mapFromGlobal(QPoint(X, Y))))
        return;
    QScrollBar* bar = FRVInstructions->RichView()->verticalScrollBar();
    if (!bar)
        return;
    if (ALParam == -120)
        bar->setValue(bar->value() + 2 * bar->singleStep());
    else if (ALParam == 120)
        bar->setValue(bar->value() - 2 * bar->singleStep());
}

void TInstructionsForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    // The colour scheme is applied at every show, so a scheme changed while the window was hidden
    // shows the next time it opens.
    ApplyColorScheme(FRVInstructions->RichView(), ColorSchemeMode, CustomColorSchemeLink);
}

void TInstructionsForm::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TZELUIStateForm::keyPressEvent(AEvent);
}

bool TInstructionsForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The base watches the whole application: only the text's own Escape
    // closes this window, not one meant for a box shown over it.
    if (FRVInstructions && AWatched == FRVInstructions->RichView() && AEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return TZELUIStateForm::eventFilter(AWatched, AEvent);
}

}  // namespace zel
