#include "designer/PrintPreviewFrameUnit.h"

#include "designer/PaddedLabel.h"
#include "platform/Texts.h"
#include "platform/widgets/richtext/RichPrint.h"
#include "services/CommandGuard.h"
#include "services/StartupHeap.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zel {

namespace {

const QString kZoomItems =
    QStringLiteral("500%|200%|150%|100%|75%|50%|25%|10%|Page Width|Full Page");

}  // namespace

// ---- TDesignerPrintPreview ----

TDesignerPrintPreview::TDesignerPrintPreview(QWidget* AParent)
    : TDesignerPrintPreview(new QPrinter(QPrinter::HighResolution), AParent) {}

TDesignerPrintPreview::TDesignerPrintPreview(QPrinter* APrinter, QWidget* AParent)
    : TRichPrintPreview(APrinter, AParent), FPrinter(APrinter) {
    // The preview lays the pages out as a PDF print would: same resolution,
    // same page, so its page count is the printed one.
    FPrinter->setOutputFormat(QPrinter::PdfFormat);
    SetupDesignerPrinter(*FPrinter);
}

TDesignerPrintPreview::~TDesignerPrintPreview() = default;

bool TDesignerPrintPreview::ShowDocument(TRichDocument ADocument, const TRVStyle& AStyle,
                                         const TRichDocument& AFooter, const TPrintMargins& AMargins,
                                         const TPrintPaper& APaper, const TPreviewProgress& AOnProgress) {
    // The page the print takes: the preview shows what prints.
    ApplyPrintPaper(*FPrinter, APaper);
    auto source = std::make_unique<TRichPrinter>(std::move(ADocument), AStyle);
    source->SetFooter(&AFooter);
    source->SetMargins(AMargins.Left, AMargins.Top, AMargins.Right, AMargins.Bottom);
    if (AOnProgress) {
        TRichPrinter* printer = source.get();
        source->OnPagesFormatted = [printer, AOnProgress](int APages) {
            return AOnProgress(APages, printer->FormattedShare());
        };
    }
    return SetSource(std::move(source));
}

const TRichDocument* TDesignerPrintPreview::SourceDocument() const {
    return Source() ? &Source()->Document() : nullptr;
}

// ---- TPrintPreviewFrame ----

TPrintPreviewFrame::TPrintPreviewFrame(QWidget* AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("PrintPreviewFrame"));
    FToolbar = new QToolBar(this);
    FToolbar->setObjectName(QStringLiteral("PreviewToolbar"));
    FToolbar->setWindowTitle(QStringLiteral("Print Preview"));
    FToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FToolbar->setMovable(false);

    FToolbar->addWidget(new TPaddedLabel(QStringLiteral("tbPrintPreviewZoomLabel"), QStringLiteral("Zoom:"), 2, 1, FToolbar));
    FZoomBox = new QComboBox(FToolbar);
    FZoomBox->setObjectName(QStringLiteral("tbPrintPreviewZoomPercent"));
    FZoomBox->setEditable(true);
    FZoomBox->setInsertPolicy(QComboBox::NoInsert);
    // A typed zoom is taken as typed: completed from the list, "10" would
    // become "100%".
    FZoomBox->setCompleter(nullptr);
    FZoomBox->setMaxVisibleItems(10);
    FZoomBox->addItems(kZoomItems.split(QLatin1Char('|')));
    FZoomBox->setMinimumContentsLength(8);
    FToolbar->addWidget(FZoomBox);

    auto makeAction = [this](const char* AName, const char* AText, QStyle::StandardPixmap AIcon) {
        FToolbar->addSeparator();
        QAction* action = FToolbar->addAction(style()->standardIcon(AIcon), QString::fromLatin1(AText));
        action->setObjectName(QString::fromLatin1(AName));
        return action;
    };
    FFirst = makeAction("acPreviewFirstPage", "First Page", QStyle::SP_MediaSkipBackward);
    FPrevious = makeAction("acPreviewPreviousPage", "Previous Page", QStyle::SP_MediaSeekBackward);
    FNext = makeAction("acPreviewNextPage", "Next Page", QStyle::SP_MediaSeekForward);
    FLast = makeAction("acPreviewLastPage", "Last Page", QStyle::SP_MediaSkipForward);
    FClose = makeAction("acPreviewClose", "Close", QStyle::SP_DialogCloseButton);

    FPreview = new TDesignerPrintPreview(this);
    FPreview->setObjectName(QStringLiteral("FPrintPreview"));

    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("StatusBarForPrintPreview"));
    FStatusBar->setSizeGripEnabled(false);
    FPagePanel = new QLabel(FStatusBar);
    FPagePanel->setFixedWidth(180);
    FStatusBar->addWidget(FPagePanel);
    FStatusBar->addWidget(new QLabel(FStatusBar), 1);

    // The tool bar's buttons take no focus: its commands have keys of
    // their own wherever the keys are in the preview, and Escape closes it.
    const auto keys = [this](QAction* AAction, const QList<QKeySequence>& AKeys) {
        AAction->setShortcuts(AKeys);
        AAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(AAction);
    };
    keys(FFirst, {QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)});
    keys(FPrevious, {QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    keys(FNext, {QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    keys(FLast, {QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)});
    keys(FClose, {QKeySequence(Qt::Key_Escape)});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FToolbar);
    layout->addWidget(FPreview, 1);
    layout->addWidget(FStatusBar);
    // Tab goes between the pages and the zoom box, the preview's only
    // places that take keys.
    setTabOrder(FPreview, FZoomBox);
    setTabOrder(FZoomBox, FPreview);

    ConnectCommand(FFirst, &QAction::triggered, this, [this] { GoToPage(1); });
    ConnectCommand(FPrevious, &QAction::triggered, this, [this] { GoToPage(CurrentPage() - 1); });
    ConnectCommand(FNext, &QAction::triggered, this, [this] { GoToPage(CurrentPage() + 1); });
    ConnectCommand(FLast, &QAction::triggered, this, [this] { GoToPage(PageCount()); });
    ConnectCommand(FClose, &QAction::triggered, this, &TPrintPreviewFrame::CloseRequested);
    ConnectCommand(FZoomBox, &QComboBox::activated, this, &TPrintPreviewFrame::ChooseZoomItem);
    ConnectCommand(FZoomBox->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { AcceptZoomText(FZoomBox->lineEdit()->text()); });
    connect(FPreview, &TRichPrintPreview::ViewChanged, this, [this] {
        // Scrolled by the author: the page is the one the view shows most of.
        if (!FGoingToPage && FInPreview)
            FPage = FPreview->CurrentPage();
        // A fitting mode changes the zoom with the view's size.
        if (FInPreview && ZoomPercent() != FShownZoom)
            ShowZoomText();
        ShowPageText();
        UpdateCommands();
    });

    if (TLocalizationStore* store = GlobalLocalizationStore())
        store->LocalizeFrame(this);
    UpdateCommands();
}

TPrintPreviewFrame::~TPrintPreviewFrame() = default;

void TPrintPreviewFrame::SetPrintAction(QAction* AAction) {
    if (!AAction)
        return;
    QAction* first = FToolbar->actions().value(0);
    FToolbar->insertAction(first, AAction);
    FToolbar->insertSeparator(first);
}

bool TPrintPreviewFrame::Enter(TRichDocument ADocument, const TRVStyle& AStyle, const QString& AFooterText,
                               const TPrintMargins& AMargins, const TPrintPaper& APaper,
                               const TPreviewProgress& AOnProgress) {
    // A new footer document each time: the footer shows once per page
    // however often the preview is opened.
    const TRichDocument footer = MakePrintFooter(AFooterText);
    FPreview->SetZoomFactor(1.0);
    if (!FPreview->ShowDocument(std::move(ADocument), AStyle, footer, AMargins, APaper, AOnProgress)) {
        Leave();
        return false;
    }
    FInPreview = true;
    GoToPage(1);
    // The view lays its pages out once it is shown; the first page is then
    // shown from its top as well.
    QTimer::singleShot(0, this, [this] {
        if (FInPreview && CurrentPage() == 1)
            GoToPage(1);
    });
    ShowZoomText();
    ShowPageText();
    UpdateCommands();
    return true;
}

void TPrintPreviewFrame::Leave() {
    FInPreview = false;
    FPage = 0;
    FPreview->SetSource(nullptr);
    // The layout of a long exam and the drawn pages.
    GiveBackFreeHeap();
    FPagePanel->clear();
    UpdateCommands();
}

int TPrintPreviewFrame::CurrentPage() const {
    return FInPreview && FPage > 0 ? std::min(FPage, PageCount()) : FPreview->CurrentPage();
}
int TPrintPreviewFrame::PageCount() const { return FPreview->PageCount(); }
int TPrintPreviewFrame::ZoomPercent() const { return qRound(FPreview->ZoomFactor() * 100); }

void TPrintPreviewFrame::SetZoom(const TPreviewZoom& AZoom) {
    const int page = CurrentPage();
    switch (AZoom.Mode) {
        case pzmPageWidth:
        case pzmFullPage:
            FPreview->SetZoomMode(AZoom.Mode == pzmPageWidth ? TRichPrintPreview::FitToWidth
                                                              : TRichPrintPreview::FitInView);
            // The page gone to, from its top: with Full Page, whole.
            GoToPage(page);
            break;
        case pzmCustom:
            FPreview->SetZoomFactor(AZoom.Percent / 100.0);
            break;
    }
    ShowZoomText();
}

void TPrintPreviewFrame::ChooseZoomItem(int AIndex) {
    TPreviewZoom zoom{pzmCustom, ZoomPercent()};
    if (PreviewZoomItem(AIndex, zoom))
        SetZoom(zoom);
    else
        ShowZoomText();
}

bool TPrintPreviewFrame::AcceptZoomText(const QString& AText) {
    int percent = 0;
    switch (ParsePreviewZoomText(AText, percent)) {
        case ztrAccepted:
            SetZoom({pzmCustom, percent});
            return true;
        case ztrOutOfRange:
            ShowWarning(window(), FormatText(LocalizedText(QStringLiteral("INTEGER_PROPERTY_WARNING")),
                                             {QString::number(MinPreviewZoom), QString::number(MaxPreviewZoom)}));
            break;
        case ztrNotNumber:
            break;
    }
    ShowZoomText();
    return false;
}

void TPrintPreviewFrame::GoToPage(int APage) {
    const int count = PageCount();
    if (count < 1 || APage < 1 || APage > count)
        return;
    {
        // The view takes as its page the one it shows most of; where it
        // shows several whole, that is not the one stepped to, and a step
        // from it would skip pages. The page is the one gone to until the
        // author scrolls.
        const QScopedValueRollback<bool> going(FGoingToPage, true);
        FPreview->SetCurrentPage(APage);
        FPage = APage;
    }
    ShowPageText();
    UpdateCommands();
}

void TPrintPreviewFrame::ShowZoomText() {
    if (!FInPreview)
        return;
    FShownZoom = ZoomPercent();
    FZoomBox->setEditText(PreviewZoomText(FShownZoom));
}

void TPrintPreviewFrame::ShowPageText() {
    if (!FInPreview || PageCount() < 1) {
        FPagePanel->clear();
        return;
    }
    const QString text = PreviewPageText(CurrentPage(), PageCount());
    FPagePanel->setText(FPagePanel->fontMetrics().elidedText(text, Qt::ElideRight, FPagePanel->width()));
}

void TPrintPreviewFrame::UpdateCommands() {
    const TPreviewPageCommands states = PreviewPageCommandStates(FInPreview, CurrentPage(), PageCount());
    FFirst->setEnabled(states.First);
    FPrevious->setEnabled(states.Previous);
    FNext->setEnabled(states.Next);
    FLast->setEnabled(states.Last);
    FClose->setEnabled(states.Close);
}

}  // namespace zel
