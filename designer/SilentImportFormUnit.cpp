#include "designer/SilentImportFormUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "designer/ImportParseThread.h"
#include "designer/ImportWizardFormUnit.h"
#include "designer/MainFormUnit.h"
#include "import/ImportWizardCommandLineParser.h"
#include "import/RTFExamParser.h"
#include "import/SilentImport.h"
#include "platform/Texts.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

namespace zel {

namespace {

QString T(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

constexpr int kClientWidth = 409;
constexpr int kClientHeight = 90;
constexpr int kWarningsHeight = 180;

}  // namespace

TSilentImportForm::TSilentImportForm(TZELDesignerMainForm& AOwner)
    // A fixed dialog: title, system menu and close, never minimise or
    // maximise (a title alone lets window managers add every button).
    : TUIStateForm(&AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint),
      FOwner(AOwner) {
    setObjectName(QStringLiteral("SilentImportForm"));
    setWindowTitle(T("SilentImportForm"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    FSourceLabel = new QLabel(this);
    FSourceLabel->setObjectName(QStringLiteral("SourceLabel"));
    // A long path is cut in the middle rather than widening the window.
    FSourceLabel->setMinimumWidth(1);
    FCommentLabel = new QLabel(T("ProgressCommentLabel"), this);
    FCommentLabel->setObjectName(QStringLiteral("CommentLabel"));
    FCommentLabel->setMinimumWidth(1);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    FCancelButton = new QPushButton(T("SilentImportCancelButton"), this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    FCancelButton->setEnabled(false);
    FWarningsLabel = new QLabel(T("SILENT_IMPORT_WARNINGS"), this);
    FWarningsLabel->setWordWrap(true);
    FWarnings = new QListWidget(this);
    FWarnings->setObjectName(QStringLiteral("WarningsListBox"));
    FWarnings->setWordWrap(true);
    FCloseButton = new QPushButton(T("SilentImportCloseButton"), this);
    FCloseButton->setObjectName(QStringLiteral("CloseButton"));
    layout->addWidget(FSourceLabel);
    layout->addWidget(FCommentLabel);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(FProgressBar, 1);
    progressRow->addWidget(FCancelButton);
    layout->addLayout(progressRow);
    layout->addWidget(FWarningsLabel);
    layout->addWidget(FWarnings, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FCloseButton);
    layout->addLayout(buttons);
    FWarningsLabel->hide();
    FWarnings->hide();
    FCloseButton->hide();
    connect(FCloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // The press cancels: the release may come once the import can no
    // longer be taken back and Cancel is grey.
    connect(FCancelButton, &QPushButton::pressed, this, &TSilentImportForm::RequestCancel);
    // Escape presses Cancel while it can still stop the import.
    SetCancelButton(FCancelButton);
    setFixedSize(kClientWidth, kClientHeight);
}

void TSilentImportForm::showEvent(QShowEvent* AEvent) {
    TUIStateForm::showEvent(AEvent);
    if (FStarted)
        return;
    FStarted = true;
    // The import starts once the window is on screen.
    QTimer::singleShot(0, this, &TSilentImportForm::StartImport);
}

void TSilentImportForm::RequestCancel() {
    if (!FParsing && !FAddingQuestions)
        return;
    FCancelled = true;
    FCancelButton->setEnabled(false);
    if (FParsing)
        FParsing->Cancel();
}

void TSilentImportForm::reject() {
    // While the import runs the window stays: a close asks it to stop, as
    // Cancel does, and it closes once the import has taken back its work.
    if (FInProgress)
        RequestCancel();
    else
        TUIStateForm::reject();
}

void TSilentImportForm::closeEvent(QCloseEvent* AEvent) {
    if (FInProgress) {
        AEvent->ignore();
        RequestCancel();
    } else {
        TUIStateForm::closeEvent(AEvent);
    }
}

void TSilentImportForm::StartImport() {
    if (!IWCommandLineParser) {
        accept();
        return;
    }
    QApplication::processEvents();
    const QString source = IWCommandLineParser->SourceFileName();
    const QString sourceText = FormatText(T("SILENT_IMPORT_SOURCE"), {source});
    FSourceLabel->setText(FSourceLabel->fontMetrics().elidedText(sourceText, Qt::ElideMiddle, kClientWidth - 16));
    FSourceLabel->setToolTip(sourceText);
    FInProgress = true;
    QStringList warnings;
    TImportHooks hooks;
    hooks.OnWarning = [&warnings](const QString& AText) { warnings << AText; };
    hooks.OnError = [this](const QString& AText) {
        // A parse the author cancelled needs no message.
        if (FError.isEmpty() && !FCancelled)
            FError = AText;
    };
    TImportPacer pacer([this](const QString& AText) { ShowComment(AText); });
    hooks.OnProgress = [&](int APercent) {
        if (FProgressBar->value() == APercent)
            return;
        pacer.Flush();
        FProgressBar->setValue(APercent);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.OnComment = [&](const QString& AText) { pacer.Comment(AText); };
    // Past this point the import can no longer be taken back (the new
    // document is being shown): Cancel goes grey at once, not only when the
    // window closes.
    const auto greyCancel = [this] {
        FCancelButton->setEnabled(false);
        FCancelButton->repaint();
    };
    hooks.OnAdded = [&] {
        pacer.Flush();
        FAddingQuestions = false;
        FCancelled = false;
        greyCancel();
    };
    // The last moment Cancel can take the import back: a press that came
    // while it was still drawn enabled, and waits among the window's input,
    // is heard before it greys.
    hooks.OnLastCancelQuery = [&] {
        pacer.Flush();
        QApplication::processEvents();
        if (FCancelled)
            return true;
        greyCancel();
        return false;
    };
    // Asked while the questions are added, inside a large one too: the
    // window runs its events here so that its Cancel is heard.
    hooks.OnCancelQuery = [&] {
        if (pacer.EventsDue())
            pacer.RunEvents();
        return FCancelled;
    };
    // The parse runs off this thread, so the window repaints and its bar
    // moves while a large source is read; the import into the document
    // stays here.
    hooks.OnRunParse = [this](TExamParser& AParser, const std::function<void()>& AParse) {
        AParser.OnProgress = LatestOnThreadOf<int>(this, [this](const int& APercent) { FProgressBar->setValue(APercent); });
        AParser.OnComment = LatestOnThreadOf<QString>(this, [this](const QString& AText) { ShowComment(AText); });
        // Cancel works while the source is read and parsed, and while its
        // questions are added.
        FParsing = &AParser;
        FCancelButton->setEnabled(true);
        struct TParsing {
            TSilentImportForm& Form;
            ~TParsing() {
                Form.FParsing = nullptr;
                Form.FCancelButton->setEnabled(false);
            }
        } parsing{*this};
        RunOnParseThread(AParse, [&AParser] { AParser.Cancel(); });
    };
    TExamFile& file = FOwner.ExamFile();
    hooks.OnAskPassword = AskImportPassword(this);
    const int status = RunSilentImport(
        *IWCommandLineParser, file.Document().Style(),
        [&](TIWOptions& AOptions, TExamParser* AParser, TZELImportParser* ASource) {
            // An exam-file source is added to its end, as in the wizard.
            if (AParser && !FCancelled) {
                FAddingQuestions = true;
                FCancelButton->setEnabled(true);
            }
            struct TAdding {
                TSilentImportForm& Form;
                ~TAdding() {
                    Form.FAddingQuestions = false;
                    Form.FCancelButton->setEnabled(false);
                }
            } adding{*this};
            ImportIntoWindow(FOwner, AOptions, AParser, nullptr, ASource, hooks);
        },
        hooks);
    FInProgress = false;
    // A cancelled import took back what it added: nothing to tell.
    if (status != 0 || FCancelled || warnings.isEmpty()) {
        accept();
        return;
    }
    ShowWarnings(warnings);
}

void TSilentImportForm::ShowComment(const QString& AText) {
    FCommentLabel->setText(FCommentLabel->fontMetrics().elidedText(AText, Qt::ElideRight, kClientWidth - 16));
}

void TSilentImportForm::ShowWarnings(const QStringList& AWarnings) {
    FProgressBar->setValue(100);
    FCommentLabel->hide();
    FCancelButton->hide();
    FWarnings->addItems(AWarnings);
    FWarningsLabel->show();
    FWarnings->show();
    FCloseButton->show();
    FCloseButton->setDefault(true);
    FCloseButton->setFocus();
    // The larger window stays centred over the main window, as it opened.
    const QSize frame = frameGeometry().size() - size();
    setFixedSize(kClientWidth + 160, kClientHeight + kWarningsHeight);
    const QSize outer = size() + frame;
    move(FOwner.frameGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
}

void ShowMaximizedAndWait(QWidget& AWindow) {
    const QSize before = AWindow.size();
    AWindow.showMaximized();
    const QScreen* screen = AWindow.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // Maximised: the size changed, or the frame already covers the screen's
    // free area (the window was maximised before).
    auto maximized = [&] {
        const QRect frame = AWindow.frameGeometry();
        return AWindow.size() != before ||
               (available.isValid() && frame.width() >= available.width() - 8 && frame.height() >= available.height() - 8);
    };
    QElapsedTimer waited;
    waited.start();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (!maximized() && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 20);
    // The moves and paints that come with the new size.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool RunCommandLineImport(TZELDesignerMainForm& AWindow, const QStringList& AArguments) {
    TIWCommandLineParser parser;
    parser.ParseCommandLine(AArguments);
    if (!parser.LaunchImportWizard())
        return false;
    ShowMaximizedAndWait(AWindow);
    // Save As starts beside the source, also for a document that has no
    // folder of its own (one made from an exam file).
    AWindow.SetSaveDialogFolder(QFileInfo(parser.SourceFileName()).absolutePath(), parser.SourceFileName());
    TSilentImportForm form(AWindow);
    form.IWCommandLineParser = &parser;
    form.exec();
    // The window is gone before the reason shows; the main window stays.
    if (!form.ErrorMessage().isEmpty())
        ShowError(&AWindow, form.ErrorMessage());
    return true;
}

}  // namespace zel
