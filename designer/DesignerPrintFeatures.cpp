#include "designer/DesignerPrintFeatures.h"

#include "designer/AboutFormUnit.h"
#include "designer/DesignerPrintModule.h"
#include "designer/ExamPrinting.h"
#include "designer/ExamTreeView.h"
#include "designer/FilePropertiesFormUnit.h"
#include "designer/FormattingToolbarUnit.h"
#include "designer/MainFormUnit.h"
#include "designer/PrintProgressFormUnit.h"
#include "designer/PrintRules.h"
#include "designer/document/ZELExamFile.h"
#include "editors/PropertyGridView.h"
#include "editors/ZELRVFControlManager.h"
#include "model/ZELExamCollection.h"
#include "platform/Registry.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/RegistryManager.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

namespace zel {

std::function<int(QDialog&)> RunDesignerFeatureDialog = [](QDialog& ADialog) { return ADialog.exec(); };

namespace {

const QString kPrintComment = QStringLiteral("PrintComment");

// What the author typed reaches the document before it is printed or
// shown: the page on show, and the exam's properties, which otherwise
// reach the header only when the file is saved.
void SaveEdits(TZELDesignerMainForm& AWindow) {
    AWindow.SaveCurrentItem();
    if (AWindow.ExamFile().IsOpened())
        AWindow.ExamFile().SaveHeader();
}

// The window's printing state and the preview frame it shows.
class TPrintFeature : public QObject {
public:
    explicit TPrintFeature(TZELDesignerMainForm& AWindow) : QObject(&AWindow), FWindow(AWindow) {
        FPrinting = new TDesignerPrinting(this);
        FPrinting->StyleLink = &AWindow.ExamFile().Document().Style();
        FPrinting->GetPrintData = [this](TRichDocument& AView, TZELPrintOptions AOptions, bool AForPrint,
                                         const QList<bool>& AExams) { PrintData(AView, AOptions, AForPrint, AExams); };
        FPrinting->ExamCount = [this] { return FWindow.ExamFile().ExamCollection().ItemCount(); };
        FPrinting->DocumentName = [this] { return FWindow.ExamFile().DocumentName(); };
        FPrinting->OnPrintProgress = [this](int APercent) {
            if (FWindow.ProgressBar())
                FWindow.ProgressBar()->setValue(APercent);
        };
        FPrinting->OnPrintFinished = [this] {
            if (FWindow.ProgressBar())
                FWindow.ProgressBar()->setValue(0);
        };
        LoadFooter();

        Connect("acFilePageSetup", [this] { FPrinting->FilePageSetup(&FWindow); });
        Connect("acFilePrint", [this] {
            SaveEdits(FWindow);
            TExamFile::TBusyScope busy(FWindow.ExamFile());
            FPrinting->FilePrint(&FWindow);
            SaveFooter();
        });
        Connect("acFilePrintPreview", [this] { EnterPreview(); });
        // Closing the window from the preview: the design view comes back
        // first, so the window stores its panels as the author has them.
        AWindow.installEventFilter(this);
    }

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AWatched == &FWindow && AEvent->type() == QEvent::Close)
            LeavePreview();
        return QObject::eventFilter(AWatched, AEvent);
    }

    TDesignerPrinting& Printing() { return *FPrinting; }

    // The preview frame holds a printer, and the first printer loads the
    // print system: it is made, in the print module, when the preview is
    // first asked for, not with the window. Null when the module is missing.
    QWidget* Frame() {
        if (!FFrame) {
            FPrint = DesignerPrintModule().Entries();
            if (!FPrint)
                return nullptr;
            FFrame = FPrint->MakePreviewFrame(&FWindow, FWindow.Action(QStringLiteral("acFilePrint")),
                                              [feature = QPointer<TPrintFeature>(this)] {
                                                  if (feature)
                                                      feature->LeavePreview();
                                              });
            FWindow.SetPreviewWidget(FFrame);
        }
        return FFrame;
    }

    void EnterPreview() {
        if (FWindow.ViewMode() == vmPrintPreview || FEntering)
            return;
        SaveEdits(FWindow);
        if (!Frame()) {
            ShowError(&FWindow, LocalizedText(QStringLiteral("PRINT_ERROR_MESSAGE")));
            return;
        }
        const QScopedValueRollback<bool> entering(FEntering, true);
        TExamFile::TBusyScope busy(FWindow.ExamFile());
        try {
            const bool made = MakePreview();
            // The progress window had the keys: the window takes them back
            // (where no window manager gives them back to it).
            if (!FWindow.isActiveWindow() && FWindow.isVisible())
                FWindow.activateWindow();
            if (made) {
                FWindow.RVFControlManager().DisconnectTextControl();
                ShowDesignParts(false);
                FWindow.SetViewMode(vmPrintPreview);
                FPrint->PreviewPages(FFrame)->setFocus();
            }
        } catch (const std::exception& AError) {
            FPrint->LeavePreview(FFrame);
            ShowDesignParts(true);
            ShowError(&FWindow, QString::fromUtf8(AError.what()));
        }
        if (FWindow.ProgressBar())
            FWindow.ProgressBar()->setValue(0);
    }

    // The print data and the pages laid out in the frame, the print's
    // progress window showing meanwhile: the windows repaint, and its
    // Cancel (Escape, closing it) stops the work and leaves the design view
    // as it was. False when cancelled.
    bool MakePreview() {
        TPrintProgressForm progress(&FWindow, FWindow.ExamFile().DocumentName(), true);
        progress.show();
        FPrinting->SetProgressForm(&progress);
        struct TProgressScope {
            TDesignerPrinting& Printing;
            ~TProgressScope() { Printing.SetProgressForm(nullptr); }
        } scope{*FPrinting};
        try {
            progress.Step(0, {});
            TRichDocument document;
            PrintData(document, DefaultDesignerPrintOptions, false, {});
            TRVStyle style = *FPrinting->StyleLink;
            KeepHeadingsWithNext(document, style);
            if (!progress.Step(PrintDataProgressShare, {}))
                throw EPrintCancelled();
            const QString pagesText = LocalizedText(QStringLiteral("PREVIEW_PROGRESS_PAGES"));
            const auto onProgress = [&](int APages, double AShare) {
                const int percent =
                    PrintDataProgressShare + int((100 - PrintDataProgressShare) * std::clamp(AShare, 0.0, 1.0));
                if (FPrinting->OnPrintProgress)
                    FPrinting->OnPrintProgress(percent);
                return progress.Step(percent, FormatText(pagesText, {QString::number(APages)}));
            };
            if (FPrint->EnterPreview(FFrame, std::move(document), style, FPrinting->PrintBottomLineText, FPrinting->Margins,
                                     FPrinting->Paper, onProgress))
                return true;
        } catch (const EPrintCancelled&) {
            // The author stopped it: nothing to say.
        }
        FPrint->LeavePreview(FFrame);
        return false;
    }

    void LeavePreview() {
        if (FWindow.ViewMode() != vmPrintPreview || !FFrame)
            return;
        ShowDesignParts(true);
        FWindow.SetViewMode(vmDesign);
        FPrint->LeavePreview(FFrame);
        FocusDesignView();
    }

private:
    // The pages that had the keys are gone: the keys go to the exam tree,
    // else to the property grid, where the author goes on.
    void FocusDesignView() {
        const auto takes = [this](const char* APanel, QWidget* AWidget) {
            auto* panel = FWindow.findChild<QDockWidget*>(QString::fromLatin1(APanel));
            return panel && panel->isVisible() && AWidget && AWidget->isVisible() && AWidget->isEnabled() &&
                   (AWidget->focusPolicy() & Qt::TabFocus);
        };
        if (QWidget* tree = FWindow.ExamTreeView(); takes("ExamExplorerPanel", tree))
            tree->setFocus(Qt::OtherFocusReason);
        else if (QWidget* grid = FWindow.PropertyInspector(); takes("PropertyPanel", grid))
            grid->setFocus(Qt::OtherFocusReason);
    }

    void Connect(const char* AName, std::function<void()> AHandler) {
        if (QAction* action = FWindow.Action(QString::fromLatin1(AName)))
            ConnectCommand(action, &QAction::triggered, this, [AHandler] { AHandler(); });
    }

    void PrintData(TRichDocument& AView, TZELPrintOptions AOptions, bool AForPrint, const QList<bool>& AExams) {
        TExamFile& file = FWindow.ExamFile();
        const int total = std::max(1, file.ExamCollection().GetTotalQuestionCount());
        GetPrintData(file.Document(), AView, AOptions, AForPrint, AExams,
                     [this, total](int ARendered) { FPrinting->QuestionRendered(ARendered, total); });
    }

    // In preview the docks, tool bars and the main status bar give way to
    // the preview's own bar and status bar.
    void ShowDesignParts(bool AShow) {
        FWindow.setUpdatesEnabled(false);
        if (!AShow) {
            // The dock area shares its room out anew when its panels come
            // back, each time a little less to the lower one: the panels get
            // back the sizes they had, and the layout stored at exit stays
            // the author's.
            FLayout = FWindow.saveState();
            FHidden.clear();
            for (QDockWidget* dock : FWindow.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (dock->isVisible())
                    FHidden.append(dock);
            for (QToolBar* bar : FWindow.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
                if (bar->isVisible())
                    FHidden.append(bar);
            if (FWindow.statusBar()->isVisible())
                FHidden.append(FWindow.statusBar());
            for (QWidget* widget : FHidden)
                widget->hide();
        } else {
            for (QWidget* widget : FHidden)
                if (widget)
                    widget->show();
            FHidden.clear();
            if (!FLayout.isEmpty())
                FWindow.restoreState(FLayout);
            FLayout.clear();
        }
        FWindow.setUpdatesEnabled(true);
    }

    void LoadFooter() {
        if (!AppRegistryManager)
            return;
        TRegistry registry;
        if (registry.OpenKeyReadOnly(AppRegistryManager->ApplicationKey()) && registry.ValueExists(kPrintComment))
            FPrinting->PrintBottomLineText = registry.ReadString(kPrintComment);
    }
    void SaveFooter() {
        if (!AppRegistryManager)
            return;
        TRegistry registry;
        if (registry.OpenKey(AppRegistryManager->ApplicationKey(), true))
            registry.WriteString(kPrintComment, FPrinting->PrintBottomLineText);
    }

    TZELDesignerMainForm& FWindow;
    TDesignerPrinting* FPrinting;
    const TDesignerPrintEntries* FPrint = nullptr;
    QWidget* FFrame = nullptr;
    // A preview being made: its progress lets the events through.
    bool FEntering = false;
    QList<QPointer<QWidget>> FHidden;
    QByteArray FLayout;
};

void FileProperties(TZELDesignerMainForm& AWindow) {
    TExamFile& file = AWindow.ExamFile();
    if (!file.IsOpened())
        return;
    SaveEdits(AWindow);
    auto form = TZELUIStateForm::Create<designer::TFilePropertiesForm>(&AWindow);
    QList<designer::TStatisticsRow> rows;
    for (const auto& [key, count] : file.Statistics())
        rows.append({LocalizedText(key), QString::number(count)});
    form->LoadProperties(file.FileProperties(), file.JustCreated() ? QString() : file.FileName(), file.DocumentName(),
                         rows);
    if (RunDesignerFeatureDialog(*form) != QDialog::Accepted)
        return;
    if (designer::ApplyPasswordChoice(*form, file.FileProperties()))
        file.OnFileChangedProc();
}

}  // namespace

void InstallDesignerPrintFeatures(TZELDesignerMainForm& AWindow) {
    new TPrintFeature(AWindow);
    if (QAction* properties = AWindow.Action(QStringLiteral("acFileProperties")))
        ConnectCommand(properties, &QAction::triggered, &AWindow, [&AWindow] { FileProperties(AWindow); });
    if (QAction* about = AWindow.Action(QStringLiteral("acHelpAbout")))
        ConnectCommand(about, &QAction::triggered, &AWindow, [&AWindow] {
            auto form = TZELUIStateForm::Create<designer::TAboutForm>(&AWindow);
            RunDesignerFeatureDialog(*form);
        });
    if (QToolBar* bar = AWindow.Toolbar(QStringLiteral("FormattingToolbar"))) {
        auto* formatting = new TFormattingToolbar(&AWindow.RVFControlManager(), bar);
        formatting->InDesignView = [&AWindow] { return AWindow.ViewMode() == vmDesign; };
        formatting->InitialFolder = [&AWindow] { return AWindow.InitialFolder(); };
        AWindow.addActions(formatting->HotKeyActions());
        if (QAction* insert = AWindow.Action(QStringLiteral("acEditInsertPicture")))
            ConnectCommand(insert, &QAction::triggered, &AWindow,
                           [formatting = QPointer<TFormattingToolbar>(formatting)] {
                               if (formatting)
                                   formatting->InsertPictureExecute();
                           });
    }
}

void RegisterDesignerPrintFeatures() {
    static const bool registered = [] {
        RegisterMainFormFeature(InstallDesignerPrintFeatures);
        return true;
    }();
    (void)registered;
}

}  // namespace zel
