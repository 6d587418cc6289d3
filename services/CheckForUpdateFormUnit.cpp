/*
 * An update dialog with one stacked page per step: the check, no update found, the offer of a new
 * version, a check error, the updater download and its error. The caller moves between steps with
 * the Show methods, each going through SwitchTo for the page, its default button and its cancel
 * button. Page buttons end the dialog with mrOk to update now, mrRetry to download again, or
 * mrCancel. Cancelling on the check or download page, by button or by closing the window, first
 * stops that work through FHTTPDownloaderLink or FUpdaterFile. Download callbacks drive the
 * progress bar.
 */
#include "services/CheckForUpdateFormUnit.h"

#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/SoftwareUpdater.h"
#include "services/base/TextFormat.h"
#include "services/ZELRoutineCore.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zel {

namespace {

// Plain text keeps any text set later, such as an error message, from being read as rich text.
QLabel* MakeLabel(QWidget* AParent, const char* AName, bool AWrap) {
    auto* label = new QLabel(AParent);
    label->setObjectName(QString::fromLatin1(AName));
    label->setWordWrap(AWrap);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// With auto-default off, Enter goes only to the button SwitchTo marks as default, not to whichever
// button has focus.
QPushButton* MakeButton(QWidget* AParent, const char* AName) {
    auto* button = new QPushButton(AParent);
    button->setObjectName(QString::fromLatin1(AName));
    button->setAutoDefault(false);
    return button;
}

// The page is made without a parent; addWidget gives it to the stack, and the order of these calls
// is the order of the pages.
QWidget* MakePage(QStackedWidget* APages, const char* AName) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(AName));
    APages->addWidget(page);
    return page;
}

// Buttons at the bottom right of a page.
QHBoxLayout* ButtonRow(QVBoxLayout* APageLayout, std::initializer_list<QPushButton*> AButtons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : AButtons)
        row->addWidget(button);
    // The stretch above the row keeps the buttons at the page's bottom whatever height the labels
    // take; the stretch in the row pushes them right.
    APageLayout->addStretch();
    APageLayout->addLayout(row);
    return row;
}

}  // namespace

// ---- loader picture ----

TLoaderAnimation::TLoaderAnimation(QWidget* AParent) : QWidget(AParent), FTimer(new QTimer(this)) {
    setFixedSize(48, 48);
    // Twelve frames of 80 ms each: one full turn of the dots takes 960 ms.
    FTimer->setInterval(80);
    ConnectCommand(FTimer, &QTimer::timeout, this, [this] {
        // The frame counts 0 to 11 and wraps back to 0.
        FFrame = (FFrame + 1) % 12;
        update();
    });
}

void TLoaderAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // For the fixed 48 by 48 size the ring's radius is 24 - 6 = 18; with dots of radius 4 their
    // outer edge sits 2 pixels inside the widget.
    const double radius = std::min(width(), height()) / 2.0 - 6;
    const QColor base = palette().color(QPalette::Highlight);
    for (int i = 0; i < 12; ++i) {
        // The dot of the current frame is strongest, the ones behind it fade.
        const int age = (FFrame - i + 12) % 12;
        QColor colour = base;
        // Alpha falls by one twelfth per step of age: age 0 gives 1.0, age 6 gives 0.5, and age 11
        // would give about 0.08 but is held at the floor of 0.15.
        colour.setAlphaF(std::max(0.15, 1.0 - age / 12.0));
        // Dot i sits at i times 30 degrees; since y grows downward, dot 3 (90 degrees) is straight
        // below the centre and the lit dot moves clockwise.
        const double angle = i * 2 * M_PI / 12;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius), 4, 4);
    }
}

// The timer runs only while the picture is shown, so a hidden dialog does no repainting.
void TLoaderAnimation::showEvent(QShowEvent* AEvent) {
    FTimer->start();
    QWidget::showEvent(AEvent);
}

void TLoaderAnimation::hideEvent(QHideEvent* AEvent) {
    FTimer->stop();
    QWidget::hideEvent(AEvent);
}

// ---- dialog ----

TCheckForUpdateForm::TCheckForUpdateForm(QWidget* AOwner) : TZELUIStateForm(AOwner) {
    setObjectName(QStringLiteral("CheckForUpdateForm"));
    // Takes the context help button off the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(369, 173);
    resize(369, 173);

    FPages = new QStackedWidget(this);
    FPages->setObjectName(QStringLiteral("PageControl"));
    auto* layout = new QVBoxLayout(this);
    // No margins, so the stack of pages fills the whole dialog.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPages);

    FCheckForUpdateTabSheet = MakePage(FPages, "CheckForUpdateTabSheet");
    {
        auto* page = new QVBoxLayout(FCheckForUpdateTabSheet);
        auto* row = new QHBoxLayout;
        AnimImage = new TLoaderAnimation(FCheckForUpdateTabSheet);
        AnimImage->setObjectName(QStringLiteral("AnimImage"));
        StatusLabel = MakeLabel(FCheckForUpdateTabSheet, "StatusLabel", true);
        StatusLabel->setMinimumWidth(215);
        row->addWidget(AnimImage, 0, Qt::AlignTop);
        row->addWidget(StatusLabel, 1);
        page->addLayout(row);
        CancelButton = MakeButton(FCheckForUpdateTabSheet, "CancelButton");
        ButtonRow(page, {CancelButton});
    }
    FNoUpdatesAvaibleTabSheet = MakePage(FPages, "NoUpdatesAvaibleTabSheet");
    {
        auto* page = new QVBoxLayout(FNoUpdatesAvaibleTabSheet);
        NoUpdateLabel = MakeLabel(FNoUpdatesAvaibleTabSheet, "NoUpdateLabel", true);
        page->addWidget(NoUpdateLabel);
        NoUpdatesAvaibleCloseButton = MakeButton(FNoUpdatesAvaibleTabSheet, "NoUpdatesAvaibleCloseButton");
        ButtonRow(page, {NoUpdatesAvaibleCloseButton});
    }
    FAskForUpdateTabSheet = MakePage(FPages, "AskForUpdateTabSheet");
    {
        auto* page = new QVBoxLayout(FAskForUpdateTabSheet);
        NewVersionLabel = MakeLabel(FAskForUpdateTabSheet, "NewVersionLabel", true);
        YourVersionLabel = MakeLabel(FAskForUpdateTabSheet, "YourVersionLabel", false);
        LatestVersionLabel = MakeLabel(FAskForUpdateTabSheet, "LatestVersionLabel", false);
        UpdateNowLabel = MakeLabel(FAskForUpdateTabSheet, "UpdateNowLabel", true);
        page->addWidget(NewVersionLabel);
        page->addWidget(YourVersionLabel);
        page->addWidget(LatestVersionLabel);
        page->addWidget(UpdateNowLabel);
        UpdateNowButton = MakeButton(FAskForUpdateTabSheet, "UpdateNowButton");
        AskForUpdateCancelButton = MakeButton(FAskForUpdateTabSheet, "AskForUpdateCancelButton");
        ButtonRow(page, {UpdateNowButton, AskForUpdateCancelButton});
    }
    FErrorMsgTabSheet = MakePage(FPages, "ErrorMsgTabSheet");
    {
        auto* page = new QVBoxLayout(FErrorMsgTabSheet);
        ErrorMsgLabel = MakeLabel(FErrorMsgTabSheet, "ErrorMsgLabel", true);
        // The error text can be selected with the mouse.
        ErrorMsgLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        page->addWidget(ErrorMsgLabel);
        CloseButton = MakeButton(FErrorMsgTabSheet, "CloseButton");
        ButtonRow(page, {CloseButton});
    }
    FDownloadUpdaterTabSheet = MakePage(FPages, "DownloadUpdaterTabSheet");
    {
        auto* page = new QVBoxLayout(FDownloadUpdaterTabSheet);
        DownloadingProgressLabel = MakeLabel(FDownloadUpdaterTabSheet, "DownloadingProgressLabel", true);
        ProgressBar = new QProgressBar(FDownloadUpdaterTabSheet);
        ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
        ProgressBar->setMinimumWidth(340);
        ProgressBar->setFixedHeight(16);
        // Only the bar is drawn, with no percentage text.
        ProgressBar->setTextVisible(false);
        page->addWidget(DownloadingProgressLabel);
        page->addWidget(ProgressBar);
        CancelDownloadUpdaterButton = MakeButton(FDownloadUpdaterTabSheet, "CancelDownloadUpdaterButton");
        ButtonRow(page, {CancelDownloadUpdaterButton});
    }
    FErrorDownloadingUpdaterTabSheet = MakePage(FPages, "ErrorDownloadingUpdaterTabSheet");
    {
        auto* page = new QVBoxLayout(FErrorDownloadingUpdaterTabSheet);
        ErrorDownloadingMsgLabel = MakeLabel(FErrorDownloadingUpdaterTabSheet, "ErrorDownloadingMsgLabel", true);
        page->addWidget(ErrorDownloadingMsgLabel);
        OKDownloadButton = MakeButton(FErrorDownloadingUpdaterTabSheet, "OKDownloadButton");
        CancelDownloadButton = MakeButton(FErrorDownloadingUpdaterTabSheet, "CancelDownloadButton");
        ButtonRow(page, {OKDownloadButton, CancelDownloadButton});
    }

    // On the checking page, cancel stops the check first, then closes the dialog with mrCancel.
    ConnectCommand(CancelButton, &QPushButton::clicked, this, [this] {
        CancelButtonClick();
        done(mrCancel);
    });
    ConnectCommand(NoUpdatesAvaibleCloseButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    ConnectCommand(UpdateNowButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    ConnectCommand(AskForUpdateCancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    ConnectCommand(CloseButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    ConnectCommand(CancelDownloadUpdaterButton, &QPushButton::clicked, this, [this] {
        CancelDownloadUpdaterButtonClick();
        done(mrCancel);
    });
    // Retry ends with mrRetry rather than mrOk, so the caller can tell a retry from an update
    // request.
    ConnectCommand(OKDownloadButton, &QPushButton::clicked, this, [this] { done(mrRetry); });
    ConnectCommand(CancelDownloadButton, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // The dialog starts on the checking page, with its one button as both default and cancel
    // button.
    SwitchTo(FCheckForUpdateTabSheet, CancelButton, CancelButton);
}

void TCheckForUpdateForm::AfterLocalization() { Localization(); }

void TCheckForUpdateForm::Localization() {
    setWindowTitle(LocalizedText(QStringLiteral("UPDATER_CAPTION")));
    UpdateNowLabel->setText(LocalizedText(QStringLiteral("DOWNLOAD_NOW")));
    DownloadingProgressLabel->setText(LocalizedText(QStringLiteral("DOWNLOAD_UPDATE_PROGRAM")));
    const QString cancel = LocalizedText(QStringLiteral("CancelButton"));
    AskForUpdateCancelButton->setText(cancel);
    CancelDownloadUpdaterButton->setText(cancel);
    CancelDownloadButton->setText(cancel);
    // Takes whatever CloseButton shows at this point, so it is only right once CloseButton's own
    // text has been set.
    NoUpdatesAvaibleCloseButton->setText(CloseButton->text());
    // The retry button has no text of its own: it asks for another try.
    OKDownloadButton->setText(LocalizedText(QStringLiteral("RetryButton")));
}

// Texts naming FProductName are set on each show, so FProductName must be set before the dialog is
// shown; for a product "X" the status reads the localized check text, a space, then "X...".
void TCheckForUpdateForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    NoUpdateLabel->setText(FormatText(LocalizedText(QStringLiteral("NO_UPDATE_AVAIBLE")), {FProductName}));
    StatusLabel->setText(LocalizedText(QStringLiteral("CHECK_FOR_UPDATE")) + QLatin1Char(' ') + FProductName +
                         QStringLiteral("..."));
    NewVersionLabel->setText(FormatText(LocalizedText(QStringLiteral("NEW_VERSION_AVAIBLE")), {FProductName}));
}

// The default flag is cleared on every button of every page first, so no button on a hidden page
// stays default beside the new one.
void TCheckForUpdateForm::SwitchTo(QWidget* APage, QPushButton* ADefault, QPushButton* ACancel) {
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setDefault(false);
    FPages->setCurrentWidget(APage);
    // A null ADefault leaves the page with no default button, so Enter presses nothing there.
    if (ADefault)
        ADefault->setDefault(true);
    SetCancelButton(ACancel);
    // Focus is moved only when visible; when called from the constructor, only the default flag is
    // set.
    if (ADefault && isVisible())
        ADefault->setFocus();
}

QWidget* TCheckForUpdateForm::ActivePage() const { return FPages->currentWidget(); }

void TCheckForUpdateForm::ShowErrorForm(const QString& AErrorString) {
    ErrorMsgLabel->setText(AErrorString);
    SwitchTo(FErrorMsgTabSheet, CloseButton, CloseButton);
}

// Both versions pass through NormalizeVersionText and follow their localized captions and a space.
void TCheckForUpdateForm::ShowAskToUpdateForm(const QString& ANewVersion, const QString& AOldVersion) {
    LatestVersionLabel->setText(LocalizedText(QStringLiteral("LATEST_VERSION")) + QLatin1Char(' ') +
                                NormalizeVersionText(ANewVersion));
    YourVersionLabel->setText(LocalizedText(QStringLiteral("YOUR_VERSION")) + QLatin1Char(' ') +
                              NormalizeVersionText(AOldVersion));
    SwitchTo(FAskForUpdateTabSheet, UpdateNowButton, AskForUpdateCancelButton);
}

void TCheckForUpdateForm::ShowNoUpdateAvaibleForm() {
    SwitchTo(FNoUpdatesAvaibleTabSheet, NoUpdatesAvaibleCloseButton, NoUpdatesAvaibleCloseButton);
}

void TCheckForUpdateForm::ShowDownloadUpdaterForm() {
    DownloadingProgressLabel->setText(LocalizedText(QStringLiteral("DOWNLOAD_UPDATE_PROGRAM")));
    // The download page gets no default button, so Enter cannot cancel the download by accident.
    SwitchTo(FDownloadUpdaterTabSheet, nullptr, CancelDownloadUpdaterButton);
}

void TCheckForUpdateForm::ShowDownloadingErrorForm() {
    // With no updater file the name given to the message is empty.
    ErrorDownloadingMsgLabel->setText(FormatText(LocalizedText(QStringLiteral("DOWNLOADING_ERROR")),
                                                 {FUpdaterFile ? FUpdaterFile->Name() : QString()}));
    SwitchTo(FErrorDownloadingUpdaterTabSheet, OKDownloadButton, CancelDownloadButton);
}

// QProgressBar takes int, so byte counts above the int range are held at its maximum. A count past
// the bar's maximum raises the maximum to it: with the default maximum of 100 and no total
// announced, a count of 250 sets the maximum to 250 and the bar shows full.
void TCheckForUpdateForm::OnUpdaterDownloading(THTTPDownloader*, TWorkMode, qint64 AWorkCount) {
    const int count = int(std::min<qint64>(AWorkCount, std::numeric_limits<int>::max()));
    if (count > ProgressBar->maximum())
        ProgressBar->setMaximum(count);
    ProgressBar->setValue(count);
}

void TCheckForUpdateForm::OnUpdaterDownloadBegin(THTTPDownloader*, TWorkMode, qint64 AWorkCountMax) {
    // A total of zero or less means it is unknown, and the maximum is left as it is for
    // OnUpdaterDownloading to raise.
    if (AWorkCountMax > 0)
        ProgressBar->setMaximum(int(std::min<qint64>(AWorkCountMax, std::numeric_limits<int>::max())));
}

void TCheckForUpdateForm::CancelButtonClick() {
    // With no check running there is nothing to stop, and the status text stays as it is.
    if (!FHTTPDownloaderLink)
        return;
    StatusLabel->setText(LocalizedText(QStringLiteral("CANCELING_CAPTION")));
    // repaint draws the cancelling text at once, before Stop runs, instead of on a later pass of
    // the event loop.
    repaint();
    FHTTPDownloaderLink->Stop();
}

void TCheckForUpdateForm::CancelDownloadUpdaterButtonClick() {
    DownloadingProgressLabel->setText(LocalizedText(QStringLiteral("CANCELING_DOWNLOAD")));
    repaint();
    // FUpdaterFile can be null; then only the label changes.
    if (FUpdaterFile)
        FUpdaterFile->StopDownloading();
}

// Closing without a button stops the work of the current page like its cancel button does; other
// pages just close with mrCancel.
void TCheckForUpdateForm::reject() {
    if (ActivePage() == FDownloadUpdaterTabSheet)
        CancelDownloadUpdaterButtonClick();
    else if (ActivePage() == FCheckForUpdateTabSheet)
        CancelButtonClick();
    done(mrCancel);
}

void TCheckForUpdateForm::closeEvent(QCloseEvent* AEvent) {
    // The window's close button: as the page's cancel button.
    AEvent->ignore();
    // The event is ignored and reject closes the dialog through done instead, so the close button
    // also stops any running work.
    reject();
}

}  // namespace zel
