#pragma once

// The Import Wizard of File > Import: six pages that ask for the kind of
// source, the file, the question-number format or the exam-file options,
// preview what will be imported and hand the request to the open document.
//
// The pages in order: overview, source kind, source file, settings,
// preview, ready. An exam-file source swaps pages 4 and 5 for the exam-file
// settings and the item check list. The settings persist in the registry
// (TIWOptions::Load/Save) and are saved when the wizard closes, with OK or
// Cancel. The wizard's result is Accepted only after OnMakeImportLink ran.
//
// The open document sets OnMakeImportLink (its import handler), the style
// sheet the parsers and previews use (SetRVStyleLink) and, when a file is
// open, OpenFileTypeLink (an exam-file source of another type can then only
// be imported as questions).

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "import/ImportWizardOptions.h"
#include "services/base/UIStateForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;

namespace zel {

class TExamParser;
class TRVStyle;
class TZELDesignerMainForm;
class TRichView;
class TZELImportParser;

// The wait panel shown over the wizard while a preview loads. It leaves the
// keyboard with the wizard, so that what is typed meanwhile reaches the page
// and Escape or Cancel there stops the loading.
class TProgressForm : public TUIStateForm {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* AOwner = nullptr);
    QLabel* PleaseWaitLabel() const { return FLabel; }
    // It goes when the work it waits for ends; Escape or Close on it asks
    // that work to stop (OnCancelRequest).
    void reject() override {
        if (OnCancelRequest)
            OnCancelRequest();
    }
    std::function<void()> OnCancelRequest;

private:
    QLabel* FLabel;
};

// A wizard page.
class TIWFrame : public QWidget {
    Q_OBJECT
public:
    explicit TIWFrame(QWidget* AOwner = nullptr) : QWidget(AOwner) {}

    virtual QString Caption() const = 0;
    virtual QString Comment() const = 0;
    virtual bool CanGoNext() { return true; }
    virtual bool AutoSetToVisible() const { return true; }
    virtual void LoadOptions(TIWOptions&) {}
    virtual void SaveOptions(TIWOptions&) {}
    virtual void Process(bool /*AGoForward*/) {}
    // Gives the page's first control the focus, where Tab would land: of
    // a group of round choices, the one chosen. A page without a control
    // leaves the focus where it is.
    virtual void FocusOnSpecificControl();

    TProgressForm* ProgressForm = nullptr;
    QString ErrorMessage;
    int StepIndex = -1;
};

class TIWStep1 : public TIWFrame {
    Q_OBJECT
public:
    explicit TIWStep1(QWidget* AOwner = nullptr);
    QString Caption() const override;
    QString Comment() const override;
};

class TIWStep2 : public TIWFrame {
    Q_OBJECT
public:
    explicit TIWStep2(QWidget* AOwner = nullptr);
    QString Caption() const override;
    QString Comment() const override;
    void LoadOptions(TIWOptions& AOptions) override;
    void SaveOptions(TIWOptions& AOptions) override;
    QRadioButton* KindRadio(TImportedType AType) const { return FRadios[AType]; }

private:
    QRadioButton* FRadios[4];
};

class TIWStep3 : public TIWFrame {
    Q_OBJECT
public:
    TIWStep3(QWidget* AOwner, TRVStyle* AStyle);
    ~TIWStep3() override;
    QString Caption() const override;
    QString Comment() const override;
    bool CanGoNext() override;
    void LoadOptions(TIWOptions& AOptions) override;
    void SaveOptions(TIWOptions& AOptions) override;
    void FocusOnSpecificControl() override;

    QLineEdit* ImportFileNameText() const { return FFileNameEdit; }
    QPushButton* BrowseButton() const { return FBrowseButton; }
    TRichView* PreviewRichView() const { return FPreview; }
    bool PreviewLoadedSuccessfully() const { return FPreviewLoadedSuccessfully; }
    // The open dialog, replaceable by tests: the start file, the filter;
    // the chosen file or an empty text.
    std::function<QString(const QString& AStart, const QString& AFilter)> OnBrowse;
    // Asks the password of a protected exam file; true when it was given.
    std::function<bool(const QString& AFileName, const QString& APassword)> OnAskPassword;
    TZELFileType ZELFileType() const { return FZELFileType; }
    // Previews the file the field names (on entering the page).
    void Process(bool AGoForward) override;

    void LoadPreview();
    // True while an RTF preview is read (on a thread of its own).
    bool ReadingPreview() const { return FReading; }
    // Stops the preview being read; the page stays as it is, the field as
    // typed, and no preview is shown.
    void CancelPreview();
    // Told true when an RTF preview starts to be read and false when it
    // ends (the wizard disables its moves meanwhile).
    std::function<void(bool AReading)> OnReadingPreview;
    // Runs on the reading thread before an RTF preview is read; APoll
    // raises once the read is cancelled. Tests hold a read there.
    std::function<void(const std::function<void()>& APoll)> OnPreviewReadStart;

private:
    void BrowseButtonClick();
    void PreviewTypedName();
    QString FileFilter() const;
    // Says under the preview what it leaves out of the source.
    void ShowPreviewNote(bool AHead, bool APictures, bool ADropped = false);

    // Whether the last preview read the file the field names, as it is now.
    bool PreviewIsCurrent(const QString& AFileName) const;

    QLineEdit* FFileNameEdit;
    QTimer* FTypingTimer;
    QString FPreviewedName;
    // The file as the last finished preview read it (size, time).
    qint64 FPreviewedSize = -1;
    QDateTime FPreviewedTime;
    bool FPreviewFinished = false;
    bool FReading = false;
    std::shared_ptr<std::atomic<bool>> FCancelRead;
    QPushButton* FBrowseButton;
    QLabel* FPreviewLabel;
    TRichView* FPreview;
    QLabel* FPreviewNote;
    TRVStyle* FStyle;
    std::unique_ptr<TRVStyle> FPreviewStyle;
    std::optional<TImportedType> FShownType;
    TImportedType FImportedType = itTXT;
    TZELFileType FZELFileType = vftStandard;
    bool FUsePassword = false;
    QString FPassword;
    bool FPreviewLoadedSuccessfully = false;
};

class TIWStep4 : public TIWFrame {
    Q_OBJECT
public:
    explicit TIWStep4(QWidget* AOwner = nullptr);
    QString Caption() const override;
    QString Comment() const override;
    bool CanGoNext() override;
    void LoadOptions(TIWOptions& AOptions) override;
    void SaveOptions(TIWOptions& AOptions) override;
    QRadioButton* FormatRadio(int AIndex) const { return FRadios[AIndex]; }
    QLineEdit* UserPrefixEdit() const { return FUserPrefix; }
    QCheckBox* ImportDescriptionCheckBox() const { return FDescription; }

private:
    QRadioButton* FRadios[5];
    QLineEdit* FUserPrefix;
    QCheckBox* FDescription;
};

class TIWStep4ZEL : public TIWFrame {
    Q_OBJECT
public:
    explicit TIWStep4ZEL(QWidget* AOwner = nullptr);
    QString Caption() const override;
    QString Comment() const override;
    bool CanGoNext() override;
    void LoadOptions(TIWOptions& AOptions) override;
    void SaveOptions(TIWOptions& AOptions) override;
    QRadioButton* OnlyQuestionsRadio() const { return FOnlyQuestions; }
    QRadioButton* ExamStructureRadio() const { return FStructure; }
    QCheckBox* SectionsCheckBox() const { return FSections; }
    QCheckBox* DescriptionCheckBox() const { return FDescription; }
    // The type of the file open in the designer; none without one.
    std::function<std::optional<TZELFileType>()> OpenFileTypeLink;

private:
    QRadioButton* FOnlyQuestions;
    QRadioButton* FStructure;
    QCheckBox* FSections;
    QCheckBox* FDescription;
};

class TIWStep5 : public TIWFrame {
    Q_OBJECT
public:
    TIWStep5(QWidget* AOwner, TRVStyle* AStyle);
    ~TIWStep5() override;
    QString Caption() const override;
    QString Comment() const override;
    bool AutoSetToVisible() const override { return false; }
    void LoadOptions(TIWOptions& AOptions) override { FIWOptions = &AOptions; }
    void Process(bool AGoForward) override;

    TExamParser* ExamParser() const { return FExamParser.get(); }
    // True while the source is parsed (on a thread of its own).
    bool Parsing() const { return FParsing; }
    // Stops a running parse; Process then raises EZELImportCancelled.
    void CancelParse();
    QListWidget* ItemsListBox() const { return FItems; }
    TRichView* PreviewRichView() const { return FPreview; }
    QProgressBar* ProgressBar = nullptr;
    QLabel* ProgressComment = nullptr;
    // The text of the user prefix on page 4.
    std::function<QString()> UserPrefixLink;
    // What the page says when the parse found no question; empty otherwise.
    const QStringList& NoQuestionMessages() const { return FNoQuestionMessages; }

private:
    void ShowItem(int ARow);

    void RunParse();

    TIWOptions* FIWOptions = nullptr;
    TRVStyle* FStyle;
    std::unique_ptr<TRVStyle> FPreviewStyle;
    std::unique_ptr<TExamParser> FExamParser;
    bool FParsing = false;
    QListWidget* FItems;
    TRichView* FPreview;
    QLabel* FPreviewNote;
    QLabel* FNoQuestion;
    QStringList FNoQuestionMessages;
};

class TIWStep5ZEL : public TIWFrame {
    Q_OBJECT
public:
    explicit TIWStep5ZEL(QWidget* AOwner = nullptr);
    ~TIWStep5ZEL() override;
    QString Caption() const override;
    QString Comment() const override;
    bool AutoSetToVisible() const override { return false; }
    void LoadOptions(TIWOptions& AOptions) override;
    void SaveOptions(TIWOptions& AOptions) override;
    void Process(bool AGoForward) override;

    TZELImportParser* ImportParser() const { return FImportParser.get(); }
    // Closes the scanned source (its items go too).
    void ReleaseSource();
    QTreeWidget* ItemsToImportNewCheckListBox() const { return FItems; }
    QPushButton* SelectAllButton() const { return FSelectAll; }
    QPushButton* DeselectAllButton() const { return FDeselectAll; }
    // The rows in file order, true where the row is checked (a parent with
    // some checked children counts as checked).
    std::vector<bool> SelectedRows() const;
    QProgressBar* ProbressBar = nullptr;
    QLabel* ProgressComment = nullptr;

private:
    void FillItemList();
    void CheckAll(bool AChecked);

    std::unique_ptr<TZELImportParser> FImportParser;
    QTreeWidget* FItems;
    QPushButton* FSelectAll;
    QPushButton* FDeselectAll;
};

class TIWStep6 : public TIWFrame {
    Q_OBJECT
public:
    explicit TIWStep6(QWidget* AOwner = nullptr);
    QString Caption() const override;
    QString Comment() const override;
    void LoadOptions(TIWOptions& AOptions) override;

    // The preview page whose parse the import will use.
    TIWStep5* Step5Link = nullptr;
    QListWidget* WarningsListBox() const { return FWarnings; }
    // What the page lists: what the import will leave out or change.
    QStringList ListedWarnings() const;

private:
    QLabel* FNoQuestion;
    QLabel* FWarningsLabel;
    QListWidget* FWarnings;
};

class TImportWizardForm;

// The page set: the six pages, the swap of pages 4 and 5 for an exam-file
// source, and the moves between them.
class TIWFrameCollection {
public:
    explicit TIWFrameCollection(TImportWizardForm* AOwner);
    ~TIWFrameCollection();

    TIWOptions& Options() { return FOptions; }
    int StepCount() const { return static_cast<int>(FFrames.size()); }
    int CurrentStepIndex() const { return FCurrentStepIndex; }
    TIWFrame* VisibleFrame() const { return FVisibleFrame; }
    TIWFrame* Frame(int AIndex) const { return FFrames.at(static_cast<size_t>(AIndex)); }
    bool UseZELFrameSet() const { return FUseZELFrameSet; }
    void SetUseZELFrameSet(bool AValue);

    void InitializeFrames(TRVStyle* AStyle);
    void GoNext();
    void GoPrevious();
    void SetCurrentStepIndex(int AIndex);

    TIWStep3* Step3 = nullptr;
    TIWStep4ZEL* Step4ZEL = nullptr;
    TIWStep5* Step5 = nullptr;
    TIWStep5ZEL* Step5ZEL = nullptr;
    TIWStep6* Step6 = nullptr;

private:
    void SetVisibleFrame(TIWFrame* AFrame);
    void FocusAfterMove(bool AKeepBack);
    void UpdateHeader();
    void StartImport();

    TImportWizardForm* FOwner;
    TIWOptions FOptions;
    std::vector<TIWFrame*> FFrames;
    TIWStep4* FStep4 = nullptr;
    TIWFrame* FVisibleFrame = nullptr;
    int FCurrentStepIndex = -1;
    bool FUseZELFrameSet = false;
    // Back and Next as they were before a preview was read.
    bool FMovesEnabled[2] = {false, false};
};

class TImportWizardForm : public TUIStateForm {
    Q_OBJECT
public:
    // AStyle: the designer's main style sheet, given to the parsers and the
    // previews (it must outlive the wizard).
    TImportWizardForm(QWidget* AOwner, TRVStyle* AStyle);
    ~TImportWizardForm() override;

    // The open document's import handler: options, the parser of a text,
    // RTF or ODT source, the checked rows and the scanned exam-file source.
    std::function<void(TIWOptions& AOptions, TExamParser* AExamParser, const std::vector<bool>* AItemList,
                       TZELImportParser* AZELImportParser)>
        OnMakeImportLink;

    TIWFrameCollection& Frames() { return *FFrames; }
    bool ImportFinished() const { return FImportFinished; }
    QLabel* HeaderCaptionLabel() const { return FHeaderCaption; }
    QLabel* HeaderCaptionCommentLabel() const { return FHeaderComment; }
    QPushButton* BackButton() const { return FBackButton; }
    QPushButton* NextButton() const { return FNextButton; }
    QPushButton* CancelWizardButton() const { return FCancelButton; }
    QPushButton* HelpButton() const { return FHelpButton; }
    QWidget* ParentPanel() const { return FParentPanel; }
    QLabel* ProgressCommentLabel() const { return FProgressComment; }
    QProgressBar* ProgressBar() const { return FProgressBar; }

    void done(int AResult) override;
    // While the preview parses, Cancel (the button, Escape, the close box)
    // stops the parse first and closes the wizard when it has stopped; while
    // the questions are added, it asks the import to stop and take back
    // what it added.
    void reject() override;
    // The import's question after each question added: true once Cancel
    // was pressed, and the import then stops.
    bool ImportCancelRequested() {
        FImportCancelled = FImportCancelled || FCancelImport;
        return FImportCancelled;
    }
    // Whether the import stopped at the author's Cancel.
    bool ImportCancelled() const { return FImportCancelled; }
    // Everything is in and can no longer be taken back: Cancel goes grey
    // while the document is shown.
    void ImportAdded();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    friend class TIWFrameCollection;
    void DoImportStart();

    std::unique_ptr<TIWFrameCollection> FFrames;
    bool FImportFinished = false;
    bool FRejectAfterParse = false;
    bool FImporting = false;
    bool FCancelImport = false;
    bool FImportCancelled = false;
    QLabel* FHeaderCaption;
    QLabel* FHeaderComment;
    QWidget* FParentPanel;
    QLabel* FProgressComment;
    QProgressBar* FProgressBar;
    QPushButton* FHelpButton;
    QPushButton* FBackButton;
    QPushButton* FNextButton;
    QPushButton* FCancelButton;
    TProgressForm* FProgressForm;
};

struct TImportHooks;

// While questions are added, the windows that show it run their events at
// most this often (so Cancel answers at once) and change their comment at
// most this often: adding is told once per question, which a source of a
// hundred thousand questions makes as many times.
constexpr int kImportEventsPaceMs = 20;
constexpr int kImportCommentPaceMs = 40;

// Keeps those two paces for one import window: the latest comment waits
// until its pace has passed (or the bar moves), the events until theirs.
class TImportPacer {
public:
    explicit TImportPacer(std::function<void(const QString&)> AShowComment);
    // AText becomes the comment; true when it was shown now.
    bool Comment(const QString& AText);
    // Shows a comment that still waits.
    void Flush();
    bool EventsDue() const { return FRan.elapsed() >= kImportEventsPaceMs; }
    // Shows what waits and runs the window's events.
    void RunEvents();

private:
    std::function<void(const QString&)> FShowComment;
    QElapsedTimer FRan;
    QElapsedTimer FTold;
    QString FComment;
    bool FCommentWaits = false;
};

// Imports what the wizard or the command line hands over into the window's
// open document, or into a new one named after the source when none is open.
void ImportIntoWindow(TZELDesignerMainForm& AWindow, TIWOptions& AOptions, TExamParser* AParser,
                      const std::vector<bool>* AItems, TZELImportParser* ASource, const TImportHooks& AHooks);
// Asks the password of a protected exam-file source over AOwner's window.
std::function<bool(const QString& AFileName, const QString& APassword)> AskImportPassword(QWidget* AOwner);

// File > Import: saves the page on show, then runs the wizard over the open
// document, or over a new one named after the source when none is open.
void RunImportWizard(TZELDesignerMainForm& AWindow);
// Tests drive the wizard through this instead of its modal loop.
std::function<void(TImportWizardForm& AWizard)>& ImportWizardRunner();

}  // namespace zel
