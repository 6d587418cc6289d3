#include "designer/ImportWizardFormUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <exception>

#include "designer/ImportParseThread.h"
#include "designer/MainFormUnit.h"
#include "import/ImportPictureBudget.h"
#include "import/ImportProcessor.h"
#include "import/RTFExamParser.h"
#include "import/SilentImport.h"
#include "import/ZELImportParser.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExceptions.h"
#include "model/ZELReader.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "platform/ZELException.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichRTF.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/CommandGuard.h"
#include "services/EnterPasswordFormUnit.h"
#include "services/RegistryManager.h"
#include "services/ZELRoutine.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

namespace zel {

namespace {

QString T(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

QLabel* WrappedLabel(const QString& AText, QWidget* AParent) {
    auto* label = new QLabel(AText, AParent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A preview: read-only, white, its own small style sheet.
TRichView* MakePreview(QWidget* AParent, TRVStyle* AStyle) {
    auto* view = new TRichView(AParent);
    view->SetStyle(AStyle);
    view->setMinimumHeight(80);
    return view;
}

// The previews show a bounded head of a source, so that no source (one long
// line, thousands of pictures) holds the window while it is laid out: the
// bytes read, the characters of a paragraph, the paragraphs and the pixels
// of the pictures shown. The parse on page 5 reads the whole source.
constexpr qint64 kPreviewTextBytes = 64 * 1024;
constexpr qint64 kPreviewRTFBytes = 1024 * 1024;
constexpr int kPreviewParagraphChars = 2000;
constexpr int kPreviewParagraphs = 2000;
// Items (runs of one format, pictures): a head of a source whose every word
// has a format of its own is laid out as fast as any other.
constexpr int kPreviewItems = 4000;
constexpr qint64 kPreviewPicturePixels = 8LL * 1000 * 1000;

// What a bounded preview left out.
struct TPreviewCut {
    bool Head = false;
    bool Pictures = false;
    bool Dropped = false;  // pictures the import too leaves out
};

// The first ALimit bytes of the file; AMore tells whether there are more.
QByteArray ReadHead(const QString& AFileName, qint64 ALimit, bool& AMore) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZELException(LocalizedText(QStringLiteral("IMPORT_FILE_OPEN_ERROR")));
    QByteArray data = file.read(ALimit + 1);
    AMore = data.size() > ALimit;
    if (AMore)
        data.truncate(ALimit);
    return data;
}

// Whether APicture still fits the preview's pixel budget (APixels so far),
// counted from its header before anything is decoded; it is then counted.
// A picture of no known size does not fit.
bool FitsPictureBudget(const TRichPicture& APicture, qint64& APixels) {
    QSize size;
    if (!APicture.Data.isEmpty())
        size = PictureHeaderSize(APicture.Data);
    else if (APicture.Drawn)
        size = APicture.Drawn->size();
    const qint64 pixels = size.isValid() ? PicturePixels(size) : -1;
    if (pixels < 0 || APixels + pixels > kPreviewPicturePixels)
        return false;
    APixels += pixels;
    return true;
}

// Cuts ADocument to kPreviewParagraphs paragraphs of at most
// kPreviewParagraphChars characters of text each and to kPreviewItems
// items, and leaves out the pictures past the pixel budget.
TPreviewCut BoundPreviewDocument(TRichDocument& ADocument) {
    TPreviewCut cut;
    int paragraphs = 0;
    int chars = 0;
    qint64 pixels = 0;
    bool startPending = false;
    std::vector<TRichItem> kept;
    kept.reserve(ADocument.Items.size());
    for (TRichItem& item : ADocument.Items) {
        if (kept.size() >= size_t(kPreviewItems)) {
            cut.Head = true;
            break;
        }
        if (item.StartsParagraph() || kept.empty()) {
            if (++paragraphs > kPreviewParagraphs) {
                cut.Head = true;
                break;
            }
            chars = 0;
        }
        bool keep = true;
        if (item.IsText()) {
            const int room = kPreviewParagraphChars - chars;
            if (item.Text.size() > room) {
                cut.Head = true;
                item.Text.truncate(std::max(room, 0));
                item.Text += QChar(0x2026);
                keep = room > 0 || item.StartsParagraph();
            }
            chars += static_cast<int>(item.Text.size());
        } else if (item.Kind == rikPicture && !FitsPictureBudget(item.Picture, pixels)) {
            cut.Pictures = true;
            keep = false;
        }
        if (!keep) {
            startPending = startPending || item.StartsParagraph();
            continue;
        }
        if (startPending)
            item.Start = risNewParagraph;
        startPending = false;
        kept.push_back(std::move(item));
    }
    ADocument.Items = std::move(kept);
    return cut;
}

// Leaves out of a preview read from RTF the pictures past the pixel budget
// (ALeftOut), and those the import leaves out too (ADropped): a picture of
// a kind that cannot be shown, of no readable size, or too large to import.
std::function<void(TRichPicture&, int)> PreviewPictureBudget(qint64& APixels, bool& ALeftOut, bool& ADropped) {
    return [&APixels, &ALeftOut, &ADropped](TRichPicture& APicture, int) {
        const QSize size = APicture.Format == rpfUnknown ? QSize() : PictureHeaderSize(APicture.Data);
        if (!size.isValid() || PictureTooLarge(size)) {
            APicture.Data.clear();
            ADropped = true;
            return;
        }
        if (FitsPictureBudget(APicture, APixels))
            return;
        APicture.Data.clear();
        ALeftOut = true;
    };
}

// What a preview note says of what the preview left out; empty for nothing.
QString PreviewNoteText(bool AHead, bool APictures, const char* AHeadKey, bool ADropped = false) {
    QStringList texts;
    if (AHead)
        texts << T(AHeadKey);
    if (APictures)
        texts << T("IMPORT_PREVIEW_PICTURES_LEFT_OUT");
    if (ADropped)
        texts << T("IMPORT_PREVIEW_PICTURES_DROPPED");
    return texts.join(u' ');
}

void ShowNote(QLabel* ALabel, const QString& AText) {
    ALabel->setText(AText);
    ALabel->setVisible(!AText.isEmpty());
}

// Runs AWork on a thread of its own while AForm shows over the middle of its
// owner; what AWork raised is raised here. The panel takes neither the
// keyboard nor the owner's input: keys typed meanwhile reach the owner, and
// its Escape, Cancel and close ask AStop to end the work.
void RunWithWaitDialog(TProgressForm* AForm, const std::function<void()>& AWork, const std::function<void()>& AStop) {
    if (!AForm) {
        AWork();
        return;
    }
    QWidget* owner = AForm->parentWidget();
    AForm->adjustSize();
    if (owner)
        AForm->move(owner->rect().center() - AForm->rect().center());
    AForm->OnCancelRequest = AStop;
    AForm->raise();
    AForm->show();
    std::exception_ptr failure;
    try {
        RunOnParseThread(AWork, AStop);
    } catch (...) {
        failure = std::current_exception();
    }
    AForm->OnCancelRequest = nullptr;
    AForm->hide();
    if (failure)
        std::rethrow_exception(failure);
}

// The help topic of the wizard, when the help is installed with the program.
QString HelpTopicFile() {
    return QDir(CommonDataFolder).filePath(QStringLiteral("html/designer/designer_import_wizard.html"));
}

// The help ships apart from the program: the pages speak of it only when it
// is there.
bool WizardHelpInstalled() { return QFileInfo(HelpTopicFile()).isFile(); }

// "For more information, click Help.", shown only with the help.
QLabel* HelpComment(QWidget* AParent) {
    QLabel* label = WrappedLabel(T("HelpCommentLabel"), AParent);
    label->setObjectName(QStringLiteral("HelpCommentLabel"));
    label->setVisible(WizardHelpInstalled());
    return label;
}

}  // namespace

// ---- wait dialog ----

TProgressForm::TProgressForm(QWidget* AOwner) : TUIStateForm(AOwner) {
    // A panel over the wizard's own window rather than a window of its own:
    // no platform or window manager can hand it the keyboard, so what is
    // typed meanwhile reaches the wizard.
    setWindowFlags(Qt::Widget);
    setFocusPolicy(Qt::NoFocus);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    outer->addWidget(panel);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(32, 16, 48, 16);
    auto* busy = new QProgressBar(panel);
    // Without a known end the bar runs to and fro while the preview loads.
    busy->setRange(0, 0);
    busy->setFixedWidth(48);
    layout->addWidget(busy);
    layout->addSpacing(32);
    FLabel = new QLabel(T("PLEASE_WAIT_CAPTION"), panel);
    layout->addWidget(FLabel);
    hide();
}

// ---- pages ----

void TIWFrame::FocusOnSpecificControl() {
    QWidget* first = nullptr;
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain())
        if (isAncestorOf(widget) && widget->isVisibleTo(this) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            first = widget;
            break;
        }
    if (!first)
        return;
    if (auto* radio = qobject_cast<QRadioButton*>(first); radio && radio->autoExclusive() && !radio->isChecked())
        for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (other->autoExclusive() && other->isChecked() && other->isVisibleTo(this) && other->isEnabled()) {
                first = other;
                break;
            }
    first->setFocus(Qt::OtherFocusReason);
}

// ---- page 1: overview ----

TIWStep1::TIWStep1(QWidget* AOwner) : TIWFrame(AOwner) {
    auto* layout = new QVBoxLayout(this);
    // Without the help the page itself says how a source is marked.
    QLabel* text = WrappedLabel(WizardHelpInstalled() ? T("Step1TextLabel") : T("Step1FormatTextLabel"), this);
    text->setObjectName(QStringLiteral("Step1TextLabel"));
    layout->addWidget(text);
    layout->addStretch();
}

QString TIWStep1::Caption() const { return T("STEP1_CAPTION"); }
QString TIWStep1::Comment() const { return T("STEP1_COMMENT"); }

// ---- page 2: source kind ----

TIWStep2::TIWStep2(QWidget* AOwner) : TIWFrame(AOwner) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel(T("Step2TitleLabel"), this));
    const char* names[] = {"TextRadioButton", "RTFRadioButton", "ZELRadioButton", "ODTRadioButton"};
    for (int i = 0; i < 4; ++i) {
        FRadios[i] = new QRadioButton(T(names[i]), this);
        FRadios[i]->setObjectName(QString::fromLatin1(names[i]));
        layout->addWidget(FRadios[i]);
    }
    layout->addStretch();
    layout->addWidget(HelpComment(this));
}

QString TIWStep2::Caption() const { return T("STEP2_CAPTION"); }
QString TIWStep2::Comment() const { return T("STEP2_COMMENT"); }

void TIWStep2::LoadOptions(TIWOptions& AOptions) { FRadios[AOptions.ImportedType]->setChecked(true); }

void TIWStep2::SaveOptions(TIWOptions& AOptions) {
    AOptions.ImportedType = itTXT;
    for (int i = 0; i < 4; ++i)
        if (FRadios[i]->isChecked())
            AOptions.ImportedType = static_cast<TImportedType>(i);
}

// ---- page 3: source file ----

TIWStep3::TIWStep3(QWidget* AOwner, TRVStyle* AStyle)
    : TIWFrame(AOwner), FStyle(AStyle), FPreviewStyle(std::make_unique<TRVStyle>()) {
    auto* layout = new QVBoxLayout(this);
    QLabel* line = WrappedLabel(T("IWFrame3TextLabel"), this);
    line->setObjectName(QStringLiteral("IWFrame3TextLabel"));
    layout->addWidget(line);
    auto* row = new QHBoxLayout;
    FFileNameEdit = new QLineEdit(this);
    FFileNameEdit->setObjectName(QStringLiteral("ImportFileNameText"));
    FBrowseButton = new QPushButton(T("BrowseButton"), this);
    FBrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    row->addWidget(FFileNameEdit, 1);
    row->addWidget(FBrowseButton);
    layout->addLayout(row);
    FPreviewLabel = new QLabel(T("PreviewStaticText"), this);
    layout->addWidget(FPreviewLabel);
    FPreview = MakePreview(this, FPreviewStyle.get());
    FPreview->setObjectName(QStringLiteral("PreviewRichView"));
    FPreviewLabel->setBuddy(FPreview);
    layout->addWidget(FPreview, 1);
    FPreviewNote = WrappedLabel(QString(), this);
    FPreviewNote->setObjectName(QStringLiteral("PreviewNoteLabel"));
    FPreviewNote->hide();
    layout->addWidget(FPreviewNote);
    // Without a preview (exam files, ODT) the room left stays under the
    // field, which keeps to its line.
    layout->addStretch();
    ConnectCommand(FBrowseButton, &QPushButton::clicked, this, &TIWStep3::BrowseButtonClick);
    // A name typed into the field is previewed as a browsed one, once the
    // typing pauses or the field is left.
    FTypingTimer = new QTimer(this);
    FTypingTimer->setSingleShot(true);
    FTypingTimer->setInterval(400);
    connect(FFileNameEdit, &QLineEdit::textEdited, FTypingTimer, qOverload<>(&QTimer::start));
    ConnectCommand(FTypingTimer, &QTimer::timeout, this, &TIWStep3::PreviewTypedName);
    ConnectCommand(FFileNameEdit, &QLineEdit::editingFinished, this, &TIWStep3::PreviewTypedName);
    OnBrowse = [this](const QString& AStart, const QString& AFilter) {
        QFileDialog dialog(this, LocalizedText(QStringLiteral("BrowseDialogTitle")), QFileInfo(AStart).path(), AFilter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!AStart.isEmpty())
            dialog.selectFile(AStart);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                        : QString();
    };
    OnAskPassword = AskImportPassword(this);
}

TIWStep3::~TIWStep3() = default;

QString TIWStep3::Caption() const { return T("STEP3_CAPTION"); }
QString TIWStep3::Comment() const { return T("STEP3_COMMENT"); }

QString TIWStep3::FileFilter() const {
    const char* title = "TEXT_FILES_DIALOG_FILTER_TITLE";
    QString extension = QStringLiteral("txt");
    switch (FImportedType) {
    case itRTF:
        title = "RTF_FILES_DIALOG_FILTER_TITLE";
        extension = QStringLiteral("rtf");
        break;
    case itZEL:
        title = "ZEL_FILES_DIALOG_FILTER_TITLE";
        extension = QStringLiteral("zel");
        break;
    case itODT:
        title = "ODT_FILES_DIALOG_FILTER_TITLE";
        extension = QStringLiteral("odt");
        break;
    case itTXT:
        break;
    }
    return QStringLiteral("%1 (*.%2)").arg(T(title), extension);
}

void TIWStep3::LoadOptions(TIWOptions& AOptions) {
    FImportedType = AOptions.ImportedType;
    FFileNameEdit->setText(AOptions.SourceFileName());
    if (FShownType != FImportedType) {
        FPreview->Clear();
        FPreview->Format();
        ShowPreviewNote(false, false);
        const bool showPreview = FImportedType == itTXT || FImportedType == itRTF;
        FPreview->setVisible(showPreview);
        FPreviewLabel->setVisible(showPreview);
        FShownType = FImportedType;
        FPreviewLoadedSuccessfully = false;
        FPreviewedName.clear();
        FPreviewFinished = false;
    }
}

void TIWStep3::Process(bool) {
    // Once the page shows and has the focus: what is typed while a preview
    // is read reaches the field.
    const QString fileName = FFileNameEdit->text().trimmed();
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile() && !PreviewIsCurrent(fileName))
        LoadPreview();
}

bool TIWStep3::PreviewIsCurrent(const QString& AFileName) const {
    if (!FPreviewFinished || AFileName != FPreviewedName)
        return false;
    const QFileInfo info(AFileName);
    return info.isFile() && info.size() == FPreviewedSize && info.lastModified() == FPreviewedTime;
}

void TIWStep3::CancelPreview() {
    if (FCancelRead)
        FCancelRead->store(true);
}

void TIWStep3::SaveOptions(TIWOptions& AOptions) { AOptions.SetSourceFileName(FFileNameEdit->text().trimmed()); }

void TIWStep3::FocusOnSpecificControl() { FFileNameEdit->setFocus(); }

void TIWStep3::BrowseButtonClick() {
    FFileNameEdit->setText(FFileNameEdit->text().trimmed());
    const QString chosen = OnBrowse ? OnBrowse(FFileNameEdit->text(), FileFilter()) : QString();
    if (chosen.isEmpty())
        return;
    FFileNameEdit->setText(chosen);
    LoadPreview();
}

void TIWStep3::PreviewTypedName() {
    FTypingTimer->stop();
    const QString fileName = FFileNameEdit->text().trimmed();
    if (fileName == FPreviewedName)
        return;
    if (FReading) {
        // Another name: the preview being read is not wanted any more. The
        // new name is previewed once the read has stopped.
        CancelPreview();
        return;
    }
    if (QFileInfo(fileName).isFile()) {
        LoadPreview();
        return;
    }
    // The preview shows what the field names, and that is nothing.
    FPreviewedName = fileName;
    FPreviewFinished = false;
    ErrorMessage.clear();
    FPreviewLoadedSuccessfully = false;
    FPreview->Clear();
    FPreview->Format();
    ShowPreviewNote(false, false);
}

void TIWStep3::ShowPreviewNote(bool AHead, bool APictures, bool ADropped) {
    ShowNote(FPreviewNote, PreviewNoteText(AHead, APictures, "IMPORT_PREVIEW_HEAD_ONLY", ADropped));
}

void TIWStep3::LoadPreview() {
    if (FReading)
        return;
    FTypingTimer->stop();
    ShowPreviewNote(false, false);
    ErrorMessage.clear();
    FPreviewLoadedSuccessfully = false;
    FPreviewFinished = false;
    const QString fileName = FFileNameEdit->text().trimmed();
    FPreviewedName = fileName;
    const QFileInfo previewed(fileName);
    const qint64 size = previewed.size();
    const QDateTime time = previewed.lastModified();
    try {
        switch (FImportedType) {
        case itTXT: {
            bool more = false;
            const QByteArray head = ReadHead(fileName, kPreviewTextBytes, more);
            // Decoded as the parse decodes it (a byte-order mark, else UTF-8,
            // else the locale's code page).
            TRichDocument document;
            document.AddTextNL(TRTFExamParser::DecodePlainText(head), 0, 0);
            TPreviewCut cut = BoundPreviewDocument(document);
            cut.Head = cut.Head || more;
            FPreview->Clear();
            FPreview->Document() = std::move(document);
            FPreview->Format();
            ShowPreviewNote(cut.Head, false);
            FPreviewLoadedSuccessfully = true;
            break;
        }
        case itRTF: {
            // Read on a thread of its own into a document and a sheet of its
            // own while the wait dialog shows; the preview is filled here.
            TRVStyle style(*FPreviewStyle);
            TRichDocument document;
            TPreviewCut cut;
            bool read = false;
            // Escape, Cancel or a new name stop the read at its next poll.
            auto cancel = std::make_shared<std::atomic<bool>>(false);
            const auto poll = [cancel] {
                if (cancel->load(std::memory_order_relaxed))
                    throw EZELImportCancelled(LocalizedText(QStringLiteral("IMPORT_CANCELLED")));
            };
            FCancelRead = cancel;
            FReading = true;
            const bool browseEnabled = FBrowseButton->isEnabled();
            if (FBrowseButton->hasFocus())
                FFileNameEdit->setFocus();
            FBrowseButton->setEnabled(false);
            if (OnReadingPreview)
                OnReadingPreview(true);
            struct TReadEnd {
                std::function<void()> Work;
                ~TReadEnd() { Work(); }
            } readEnd{[&] {
                FReading = false;
                FCancelRead.reset();
                FBrowseButton->setEnabled(browseEnabled);
                if (OnReadingPreview)
                    OnReadingPreview(false);
                // A name typed meanwhile is previewed once the typing pauses.
                if (FFileNameEdit->text().trimmed() != fileName)
                    FTypingTimer->start();
            }};
            RunWithWaitDialog(
                ProgressForm,
                [&] {
                    if (OnPreviewReadStart)
                        OnPreviewReadStart(poll);
                    poll();
                    bool more = false;
                    const QByteArray head = ReadHead(fileName, kPreviewRTFBytes, more);
                    qint64 pixels = 0;
                    TRTFReadOptions options;
                    options.OnPicture = PreviewPictureBudget(pixels, cut.Pictures, cut.Dropped);
                    options.OnPoll = poll;
                    read = TryReadRTF(head, document, style, options);
                    poll();
                    // The pictures read are within the budget already.
                    cut.Head = BoundPreviewDocument(document).Head || more;
                },
                [cancel] { cancel->store(true); });
            FPreview->Clear();
            *FPreviewStyle = std::move(style);
            FPreview->Document() = std::move(document);
            FPreview->Format();
            if (!read)
                throw EZELException(LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
            ShowPreviewNote(cut.Head, cut.Pictures, cut.Dropped);
            FPreviewLoadedSuccessfully = true;
            break;
        }
        case itZEL: {
            TZELReader reader(fileName);
            reader.Scan(true);
            const TZELFileProperties& properties = reader.ZELFileProperties();
            FZELFileType = properties.FileType;
            FUsePassword = properties.UsePassword;
            FPassword = properties.Password;
            FPreviewLoadedSuccessfully = FZELFileType == vftStandard || FZELFileType == vftCaseStudy;
            break;
        }
        case itODT:
            FPreview->Clear();
            FPreview->Format();
            FPreviewLoadedSuccessfully = true;
            break;
        }
    } catch (const EZELImportCancelled&) {
        // Stopped by the author: no preview and nothing to tell. Next reads
        // the file again; the same name typed again does not.
        FPreview->Clear();
        FPreview->Format();
        return;
    } catch (const EZELException& E) {
        ErrorMessage = E.Message();
    }
    FPreviewFinished = true;
    FPreviewedSize = size;
    FPreviewedTime = time;
}

bool TIWStep3::CanGoNext() {
    FFileNameEdit->setText(FFileNameEdit->text().trimmed());
    const QString fileName = FFileNameEdit->text();
    const auto refuse = [this](const QString& AText) {
        ShowWarning(window(), AText);
        FFileNameEdit->setFocus();
        return false;
    };
    if (fileName.isEmpty())
        return refuse(T("MUST_SELECT_A_FILE"));
    // A folder, a named pipe or a device is there, but is no file to import.
    if (const QFileInfo info(fileName); info.exists() && !info.isFile())
        return refuse(NotARegularFileMessage(fileName));
    if (!QFileInfo(fileName).isFile())
        return refuse(T("SELECTED_FILE_DOESNT_EXIST"));
    try {
        TFileStream probe(fileName, fmOpenRead | fmShareExclusive);
    } catch (const EZELException&) {
        ShowWarning(window(), T("IMPORT_FILE_BUSY_MESSAGE"));
        return false;
    }
    // A name typed after the last preview (or a file changed since) is
    // previewed now, so what the page lets through is what it checked; the
    // file previewed as it is needs no second reading.
    if (!PreviewIsCurrent(fileName)) {
        LoadPreview();
        if (!FPreviewFinished)
            return false;
    }
    if (!ErrorMessage.isEmpty()) {
        ShowWarning(window(), ErrorMessage);
        return false;
    }
    if (FImportedType != itZEL)
        return FPreviewLoadedSuccessfully;
    if (!FPreviewLoadedSuccessfully)
        return false;
    if (FUsePassword)
        return OnAskPassword && OnAskPassword(fileName, FPassword);
    return true;
}

// ---- page 4: text, RTF and ODT settings ----

TIWStep4::TIWStep4(QWidget* AOwner) : TIWFrame(AOwner) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(T("DelimiterTypeGroupBox"), this);
    auto* groupLayout = new QVBoxLayout(group);
    const char* names[] = {"NumberRadioButton", "PrefixedNumberRadioButton", "PrefixedNumberAtSeparateLineRadioButton",
                           "QPrefixWithDotRadioButton", "UserPrefixRadioButton"};
    for (int i = 0; i < 5; ++i) {
        FRadios[i] = new QRadioButton(T(names[i]), group);
        FRadios[i]->setObjectName(QString::fromLatin1(names[i]));
        if (i < 4)
            groupLayout->addWidget(FRadios[i]);
    }
    auto* prefixRow = new QHBoxLayout;
    prefixRow->addWidget(FRadios[4]);
    FUserPrefix = new QLineEdit(QStringLiteral("QUESTION NO:"), group);
    FUserPrefix->setObjectName(QStringLiteral("UserPrefixEdit"));
    prefixRow->addWidget(FUserPrefix, 1);
    groupLayout->addLayout(prefixRow);
    layout->addWidget(group);
    FDescription = new QCheckBox(T("IWStep4ImportDescriptionCheckBox"), this);
    FDescription->setObjectName(QStringLiteral("IWStep4ImportDescriptionCheckBox"));
    layout->addWidget(FDescription);
    layout->addStretch();
}

QString TIWStep4::Caption() const { return T("STEP4_CAPTION"); }
QString TIWStep4::Comment() const { return T("STEP4_COMMENT"); }

void TIWStep4::LoadOptions(TIWOptions& AOptions) {
    FRadios[std::clamp(AOptions.QuestionNumberType % 128, 0, 4)]->setChecked(true);
    FDescription->setChecked(AOptions.ImportDescription);
}

void TIWStep4::SaveOptions(TIWOptions& AOptions) {
    AOptions.QuestionNumberType = qntUserPrefix;
    for (int i = 0; i < 5; ++i)
        if (FRadios[i]->isChecked()) {
            AOptions.QuestionNumberType = static_cast<TQuestionNumberType>(i);
            break;
        }
    AOptions.ImportDescription = FDescription->isChecked();
}

bool TIWStep4::CanGoNext() {
    IW_FORMAT_REGEX_N5() = MakeUserPrefixPattern(FUserPrefix->text());
    return true;
}

// ---- page 4 of an exam-file source ----

TIWStep4ZEL::TIWStep4ZEL(QWidget* AOwner) : TIWFrame(AOwner) {
    auto* layout = new QVBoxLayout(this);
    FOnlyQuestions = new QRadioButton(T("ImportOnlyQuestionsRadioButton"), this);
    FOnlyQuestions->setObjectName(QStringLiteral("ImportOnlyQuestionsRadioButton"));
    FStructure = new QRadioButton(T("ImportExamStructureRadioButton"), this);
    FStructure->setObjectName(QStringLiteral("ImportExamStructureRadioButton"));
    FSections = new QCheckBox(T("ImportSectionsCheckBox"), this);
    FSections->setObjectName(QStringLiteral("ImportSectionsCheckBox"));
    FDescription = new QCheckBox(T("IWStep4ZELImportDescriptionCheckBox"), this);
    FDescription->setObjectName(QStringLiteral("IWStep4ZELImportDescriptionCheckBox"));
    for (QWidget* widget : std::initializer_list<QWidget*>{FOnlyQuestions, FStructure, FSections, FDescription})
        layout->addWidget(widget);
    layout->addStretch();
    layout->addWidget(HelpComment(this));
}

QString TIWStep4ZEL::Caption() const { return T("STEP4_CAPTION"); }
QString TIWStep4ZEL::Comment() const { return T("STEP4_COMMENT"); }

void TIWStep4ZEL::LoadOptions(TIWOptions& AOptions) {
    ErrorMessage.clear();
    (AOptions.ZELImportExamStructure ? FStructure : FOnlyQuestions)->setChecked(true);
    FSections->setChecked(AOptions.ZELImportSections);
    FDescription->setChecked(AOptions.ZELImportDescription);
    FStructure->setEnabled(true);
    const std::optional<TZELFileType> openType = OpenFileTypeLink ? OpenFileTypeLink() : std::nullopt;
    if (!openType)
        return;
    try {
        if (ReadExamFileType(AOptions.ZELSourceFileName) != *openType) {
            // Exams of another type cannot keep their structure here.
            FOnlyQuestions->setChecked(true);
            FStructure->setEnabled(false);
        }
    } catch (const EZELException& E) {
        ErrorMessage = E.Message();
    }
}

void TIWStep4ZEL::SaveOptions(TIWOptions& AOptions) {
    AOptions.ZELImportExamStructure = FStructure->isChecked();
    AOptions.ZELImportSections = FSections->isChecked();
    AOptions.ZELImportDescription = FDescription->isChecked();
}

bool TIWStep4ZEL::CanGoNext() {
    if (ErrorMessage.isEmpty())
        return true;
    ShowWarning(window(), ErrorMessage);
    return false;
}

// ---- page 5: preview ----

TIWStep5::TIWStep5(QWidget* AOwner, TRVStyle* AStyle)
    : TIWFrame(AOwner), FStyle(AStyle), FPreviewStyle(std::make_unique<TRVStyle>()) {
    auto* layout = new QVBoxLayout(this);
    FNoQuestion = WrappedLabel(QString(), this);
    FNoQuestion->setObjectName(QStringLiteral("NoQuestionLabel"));
    FNoQuestion->hide();
    layout->addWidget(FNoQuestion);
    auto* itemsLabel = new QLabel(T("ItemsStaticText"), this);
    layout->addWidget(itemsLabel);
    auto* row = new QHBoxLayout;
    FItems = new QListWidget(this);
    FItems->setObjectName(QStringLiteral("ItemsListBox"));
    FItems->setFixedWidth(140);
    itemsLabel->setBuddy(FItems);
    row->addWidget(FItems);
    auto* previewColumn = new QVBoxLayout;
    auto* previewLabel = new QLabel(T("PreviewStaticText"), this);
    previewColumn->addWidget(previewLabel);
    FPreview = MakePreview(this, FPreviewStyle.get());
    FPreview->setObjectName(QStringLiteral("PreviewRichView"));
    previewLabel->setBuddy(FPreview);
    previewColumn->addWidget(FPreview, 1);
    FPreviewNote = WrappedLabel(QString(), this);
    FPreviewNote->setObjectName(QStringLiteral("PreviewNoteLabel"));
    FPreviewNote->hide();
    previewColumn->addWidget(FPreviewNote);
    row->addLayout(previewColumn, 1);
    layout->addLayout(row, 1);
    connect(FItems, &QListWidget::currentRowChanged, this, &TIWStep5::ShowItem);
}

TIWStep5::~TIWStep5() = default;

QString TIWStep5::Caption() const { return isVisible() ? T("STEP5_CAPTION") : T("PREVIEW_CAPTION"); }
QString TIWStep5::Comment() const { return isVisible() ? T("STEP5_COMMENT") : T("PREVIEW_COMMENT"); }

void TIWStep5::Process(bool AGoForward) {
    if (!AGoForward || !FIWOptions) {
        show();
        return;
    }
    const TImportedType type = FIWOptions->ImportedType;
    FExamParser = CreateExamParser(type == itODT ? itODT : itRTF, *FStyle);
    // Told from the parse's thread: the bar moves and the label says which
    // question is parsed.
    if (ProgressBar)
        FExamParser->OnProgress = LatestOnThreadOf<int>(ProgressBar, [bar = ProgressBar](const int& APercent) {
            bar->setValue(APercent);
        });
    if (ProgressComment)
        FExamParser->OnComment = LatestOnThreadOf<QString>(
            ProgressComment, [label = ProgressComment](const QString& AText) { label->setText(AText); });
    FItems->clear();
    FPreview->Clear();
    FNoQuestionMessages.clear();
    ShowNote(FNoQuestion, QString());
    ShowNote(FPreviewNote, QString());
    struct TBarReset {
        QProgressBar* Bar;
        ~TBarReset() {
            if (Bar)
                Bar->setValue(0);
        }
    } reset{ProgressBar};
    RunParse();
    // The parsed documents refer to the parser's own sheet.
    auto style = std::make_unique<TRVStyle>(FExamParser->RVStyle());
    FPreview->SetStyle(style.get());
    FPreviewStyle = std::move(style);
    if (FIWOptions->ImportDescription)
        FItems->addItem(T("IMPORT_WIZARD_PREVIEW_DESCRIPTION"));
    for (int i = 0; i < FExamParser->QuestionCount(); ++i)
        FItems->addItem(FormatText(T("IMPORT_WIZARD_PREVIEW_QUESTION_TEMPLATE"), {QString::number(i + 1)}));
    FNoQuestionMessages = zel::NoQuestionMessages(*FExamParser, FIWOptions->QuestionNumberType,
                                                  UserPrefixLink ? UserPrefixLink() : QString());
    ShowNote(FNoQuestion, FNoQuestionMessages.join(u' '));
    show();
    if (FItems->count() > 0)
        FItems->setCurrentRow(0);
}

void TIWStep5::RunParse() {
    // The parse runs on a thread of its own, so the wizard stays drawn and
    // its Cancel works.
    TExamParser* parser = FExamParser.get();
    const QString fileName = FIWOptions->SourceFileName();
    const QString pattern = GetQuestionNumberPattern(FIWOptions->QuestionNumberType);
    const bool rtf = FIWOptions->ImportedType == itRTF;
    parser->DescriptionWanted = FIWOptions->ImportDescription;
    FParsing = true;
    struct TParsing {
        bool& Flag;
        ~TParsing() { Flag = false; }
    } parsing{FParsing};
    RunOnParseThread([&] { parser->Parse(fileName, pattern, rtf); }, [parser] { parser->Cancel(); });
}

void TIWStep5::CancelParse() {
    if (FParsing && FExamParser)
        FExamParser->Cancel();
}

void TIWStep5::ShowItem(int ARow) {
    if (!FExamParser || ARow < 0)
        return;
    FPreview->Clear();
    const bool description = FIWOptions && FIWOptions->ImportDescription;
    if (description && ARow == 0) {
        TMemoryStream& stream = FExamParser->DescriptionStream();
        stream.SetPosition(0);
        FPreview->Document().TryLoadFromStream(stream, FPreviewStyle.get());
    } else {
        const int question = ARow - (description ? 1 : 0);
        if (question < FExamParser->QuestionCount())
            FExamParser->GetQuestion(question)->FillPreview(FPreview->Document());
    }
    // An item of one long line is shown by its beginning, as on page 3.
    const TPreviewCut cut = BoundPreviewDocument(FPreview->Document());
    ShowNote(FPreviewNote, PreviewNoteText(cut.Head, cut.Pictures, "IMPORT_PREVIEW_ITEM_HEAD_ONLY"));
    FPreview->Format();
    FPreview->verticalScrollBar()->setValue(0);
}

// ---- page 5 of an exam-file source: the items ----

TIWStep5ZEL::TIWStep5ZEL(QWidget* AOwner) : TIWFrame(AOwner), FImportParser(std::make_unique<TZELImportParser>()) {
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(T("CaptionStaticText"), this);
    layout->addWidget(caption);
    FItems = new QTreeWidget(this);
    FItems->setObjectName(QStringLiteral("ItemsToImportNewCheckListBox"));
    FItems->setHeaderHidden(true);
    FItems->setRootIsDecorated(false);
    caption->setBuddy(FItems);
    layout->addWidget(FItems, 1);
    auto* buttons = new QHBoxLayout;
    FSelectAll = new QPushButton(T("SelectAllButton"), this);
    FSelectAll->setObjectName(QStringLiteral("SelectAllButton"));
    FDeselectAll = new QPushButton(T("DeselectAllButton"), this);
    FDeselectAll->setObjectName(QStringLiteral("DeselectAllButton"));
    buttons->addWidget(FSelectAll);
    buttons->addWidget(FDeselectAll);
    buttons->addStretch();
    layout->addLayout(buttons);
    ConnectCommand(FSelectAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
    ConnectCommand(FDeselectAll, &QPushButton::clicked, this, [this] { CheckAll(false); });
}

TIWStep5ZEL::~TIWStep5ZEL() = default;

QString TIWStep5ZEL::Caption() const { return T("STEP5ZEL_CAPTION"); }
QString TIWStep5ZEL::Comment() const { return T("STEP5ZEL_COMMENT"); }

void TIWStep5ZEL::LoadOptions(TIWOptions& AOptions) {
    // The source page asked for the password already.
    FImportParser->OnAskPassword = [](const QString&, const QString&) { return true; };
    FImportParser->Parse(AOptions.ZELSourceFileName);
}

void TIWStep5ZEL::ReleaseSource() {
    FItems->clear();
    FImportParser = std::make_unique<TZELImportParser>();
}

void TIWStep5ZEL::SaveOptions(TIWOptions& AOptions) {
    if (FImportParser->ZELReader())
        AOptions.ZELFileType = FImportParser->ZELReader()->ZELFileProperties().FileType;
}

void TIWStep5ZEL::Process(bool AGoForward) {
    if (AGoForward)
        FillItemList();
    show();
}

void TIWStep5ZEL::FillItemList() {
    FItems->clear();
    const int total = FImportParser->TotalQuestionCount();
    int processed = 0;
    QTreeWidgetItem* parents[2] = {nullptr, nullptr};
    TZELReader* reader = FImportParser->ZELReader();
    const int questionLevel = reader && reader->ZELFileProperties().FileType == vftCaseStudy ? 2 : 1;
    for (const TZELImportParser::TItemRow& row : FImportParser->ItemRows()) {
        QTreeWidgetItem* item = nullptr;
        const int level = std::clamp(row.Level, 0, 2);
        if (level == 0 || !parents[level - 1])
            item = new QTreeWidgetItem(FItems, QStringList{row.Text});
        else
            item = new QTreeWidgetItem(parents[level - 1], QStringList{row.Text});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        item->setCheckState(0, Qt::Checked);
        if (level < 2)
            parents[level] = item;
        // Questions stand under their exam in a standard file, under their
        // set in a case-study file.
        const bool question = level == questionLevel;
        if (question) {
            ++processed;
            const int percent = total > 0 ? static_cast<int>(std::lround(processed * 100.0 / total)) : 0;
            if (ProbressBar && ProbressBar->value() != percent) {
                ProbressBar->setValue(percent);
                ProbressBar->repaint();
            }
            if (ProgressComment)
                ProgressComment->setText(FormatText(T("IMPORT_PROGRESS_BAR_TEMPLATE"), {QString::number(processed)}));
        }
    }
    FItems->expandAll();
    if (ProbressBar)
        ProbressBar->setValue(0);
}

void TIWStep5ZEL::CheckAll(bool AChecked) {
    FItems->setUpdatesEnabled(false);
    for (int i = 0; i < FItems->topLevelItemCount(); ++i)
        FItems->topLevelItem(i)->setCheckState(0, AChecked ? Qt::Checked : Qt::Unchecked);
    FItems->setUpdatesEnabled(true);
}

std::vector<bool> TIWStep5ZEL::SelectedRows() const {
    std::vector<bool> rows;
    std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* AItem) {
        rows.push_back(AItem->checkState(0) != Qt::Unchecked);
        for (int i = 0; i < AItem->childCount(); ++i)
            visit(AItem->child(i));
    };
    for (int i = 0; i < FItems->topLevelItemCount(); ++i)
        visit(FItems->topLevelItem(i));
    return rows;
}

// ---- page 6: ready ----

TIWStep6::TIWStep6(QWidget* AOwner) : TIWFrame(AOwner) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel(T("IWStep6TextLabel"), this));
    FNoQuestion = WrappedLabel(QString(), this);
    FNoQuestion->setObjectName(QStringLiteral("NoQuestionLabel"));
    FNoQuestion->hide();
    layout->addWidget(FNoQuestion);
    FWarningsLabel = WrappedLabel(T("IMPORT_WIZARD_WARNINGS"), this);
    layout->addWidget(FWarningsLabel);
    FWarnings = new QListWidget(this);
    FWarnings->setObjectName(QStringLiteral("WarningsListBox"));
    FWarnings->setWordWrap(true);
    FWarningsLabel->setBuddy(FWarnings);
    layout->addWidget(FWarnings, 1);
    layout->addStretch();
    FWarningsLabel->hide();
    FWarnings->hide();
}

void TIWStep6::LoadOptions(TIWOptions& AOptions) {
    FWarnings->clear();
    TExamParser* parser = AOptions.ImportedType != itZEL && Step5Link ? Step5Link->ExamParser() : nullptr;
    if (parser)
        FWarnings->addItems(TImportProcessor::ImportWarnings(*parser));
    ShowNote(FNoQuestion, parser ? Step5Link->NoQuestionMessages().join(u' ') : QString());
    const bool any = FWarnings->count() > 0;
    FWarningsLabel->setVisible(any);
    FWarnings->setVisible(any);
}

QStringList TIWStep6::ListedWarnings() const {
    QStringList texts;
    for (int i = 0; i < FWarnings->count(); ++i)
        texts << FWarnings->item(i)->text();
    return texts;
}

QString TIWStep6::Caption() const { return T("STEP6_CAPTION"); }
QString TIWStep6::Comment() const { return T("STEP6_COMMENT"); }

// ---- the page set ----

TIWFrameCollection::TIWFrameCollection(TImportWizardForm* AOwner) : FOwner(AOwner) { FOptions.Load(); }

TIWFrameCollection::~TIWFrameCollection() = default;

void TIWFrameCollection::InitializeFrames(TRVStyle* AStyle) {
    QWidget* panel = FOwner->FParentPanel;
    Step3 = new TIWStep3(panel, AStyle);
    // No move while a preview is read; the keyboard stays on the page.
    Step3->OnReadingPreview = [this](bool AReading) {
        QPushButton* moves[] = {FOwner->FBackButton, FOwner->FNextButton};
        for (size_t i = 0; i < 2; ++i) {
            if (AReading) {
                FMovesEnabled[i] = moves[i]->isEnabled();
                if (moves[i]->hasFocus())
                    Step3->ImportFileNameText()->setFocus();
                moves[i]->setEnabled(false);
            } else {
                moves[i]->setEnabled(FMovesEnabled[i]);
            }
        }
    };
    FStep4 = new TIWStep4(panel);
    Step5 = new TIWStep5(panel, AStyle);
    Step5->ProgressBar = FOwner->FProgressBar;
    Step5->ProgressComment = FOwner->FProgressComment;
    Step5->UserPrefixLink = [step4 = FStep4] { return step4->UserPrefixEdit()->text(); };
    Step6 = new TIWStep6(panel);
    Step6->Step5Link = Step5;
    FFrames = {new TIWStep1(panel), new TIWStep2(panel), Step3, FStep4, Step5, Step6};
    Step4ZEL = new TIWStep4ZEL(panel);
    Step5ZEL = new TIWStep5ZEL(panel);
    Step5ZEL->ProbressBar = FOwner->FProgressBar;
    Step5ZEL->ProgressComment = FOwner->FProgressComment;
    auto* stack = static_cast<QStackedLayout*>(panel->layout());
    int index = 0;
    for (TIWFrame* frame : FFrames) {
        frame->setAutoFillBackground(true);
        frame->StepIndex = index++;
        frame->ProgressForm = FOwner->FProgressForm;
        frame->hide();
        stack->addWidget(frame);
    }
    for (TIWFrame* frame : std::initializer_list<TIWFrame*>{Step4ZEL, Step5ZEL}) {
        frame->setAutoFillBackground(true);
        frame->StepIndex = frame == Step4ZEL ? 3 : 4;
        frame->ProgressForm = FOwner->FProgressForm;
        frame->hide();
        stack->addWidget(frame);
    }
    SetCurrentStepIndex(0);
}

void TIWFrameCollection::SetUseZELFrameSet(bool AValue) {
    FUseZELFrameSet = AValue;
    FFrames[3] = AValue ? static_cast<TIWFrame*>(Step4ZEL) : FStep4;
    FFrames[4] = AValue ? static_cast<TIWFrame*>(Step5ZEL) : Step5;
}

void TIWFrameCollection::GoNext() {
    if (FCurrentStepIndex < StepCount() - 1) {
        if (FVisibleFrame && FVisibleFrame->CanGoNext())
            SetCurrentStepIndex(FCurrentStepIndex + 1);
    } else {
        StartImport();
    }
}

void TIWFrameCollection::GoPrevious() {
    if (FCurrentStepIndex > 0)
        SetCurrentStepIndex(FCurrentStepIndex - 1);
}

void TIWFrameCollection::UpdateHeader() {
    if (!FVisibleFrame)
        return;
    FOwner->FHeaderCaption->setText(FVisibleFrame->Caption());
    FOwner->FHeaderComment->setText(FVisibleFrame->Comment());
}

void TIWFrameCollection::SetCurrentStepIndex(int AIndex) {
    if (AIndex == FCurrentStepIndex)
        return;
    const bool parsing = AIndex == 4;
    // Page 5 parses or scans on the way in, and that lets events run; a
    // parse of a document can be cancelled meanwhile.
    if (parsing) {
        FOwner->FBackButton->setEnabled(false);
        FOwner->FNextButton->setEnabled(false);
        FOwner->FCancelButton->setEnabled(FOptions.ImportedType != itZEL);
    }
    const int previous = FCurrentStepIndex;
    // Back keeps the focus the author gave it; any other focus that the
    // switch takes away (a field of the page left, a button disabled while
    // page 5 parses) goes to Next, so Enter goes on.
    const bool backFocused = FOwner->focusWidget() == FOwner->FBackButton;
    FCurrentStepIndex = AIndex;
    try {
        SetVisibleFrame(FFrames[static_cast<size_t>(AIndex)]);
    } catch (const EZELException& E) {
        // A source that cannot be parsed: back to the settings page. A
        // parse the author cancelled needs no message.
        FOwner->FBackButton->setEnabled(true);
        FOwner->FNextButton->setEnabled(true);
        FOwner->FCancelButton->setEnabled(true);
        if (!dynamic_cast<const EZELImportCancelled*>(&E) && !FOwner->FRejectAfterParse)
            ShowError(FOwner, E.Message());
        FCurrentStepIndex = -1;
        FVisibleFrame = nullptr;
        SetCurrentStepIndex(previous);
        if (FOwner->FRejectAfterParse) {
            FOwner->FRejectAfterParse = false;
            FOwner->reject();
        }
        return;
    }
    FOwner->FBackButton->setEnabled(AIndex > 0);
    FOwner->FNextButton->setEnabled(true);
    FOwner->FCancelButton->setEnabled(true);
    if (FOwner->FRejectAfterParse) {
        // Cancel came as the parse ended.
        FOwner->FRejectAfterParse = false;
        FOwner->reject();
        return;
    }
    FOwner->FNextButton->setText(AIndex == StepCount() - 1 ? T("ImportButton") : T("NextButton"));
    FocusAfterMove(backFocused && FOwner->FBackButton->isEnabled());
}

void TIWFrameCollection::FocusAfterMove(bool AKeepBack) {
    QWidget* focus = FOwner->focusWidget();
    // A page that took the focus on a control of its own keeps it, and
    // Enter there goes on: Next is the default again, whichever button had
    // the focus on the way.
    if (FVisibleFrame && FVisibleFrame->isVisible() && focus && FVisibleFrame->isAncestorOf(focus)) {
        FOwner->FNextButton->setDefault(true);
        return;
    }
    if (AKeepBack) {
        FOwner->FBackButton->setFocus();
        return;
    }
    FOwner->FNextButton->setFocus();
    // A button that had the focus on the way may have made itself the
    // default; Next is it again.
    FOwner->FNextButton->setDefault(true);
}

void TIWFrameCollection::SetVisibleFrame(TIWFrame* AFrame) {
    TIWFrame* old = FVisibleFrame;
    if (old) {
        if (AFrame == old)
            return;
        old->SaveOptions(FOptions);
    }
    SetUseZELFrameSet(FOptions.ImportedType == itZEL);
    AFrame = FFrames[static_cast<size_t>(AFrame->StepIndex)];
    const bool forward = !old || old->StepIndex < AFrame->StepIndex;
    // Going back, the item page lets go of the source it scanned: the source
    // page's check for a file open elsewhere must not find the wizard's own
    // reader. The item page scans it again on the way forward.
    if (old == Step5ZEL && !forward)
        Step5ZEL->ReleaseSource();
    AFrame->LoadOptions(FOptions);
    auto* stack = static_cast<QStackedLayout*>(FOwner->FParentPanel->layout());
    if (old)
        old->hide();
    FVisibleFrame = AFrame;
    UpdateHeader();
    if (AFrame->AutoSetToVisible()) {
        stack->setCurrentWidget(AFrame);
        AFrame->show();
        AFrame->FocusOnSpecificControl();
    }
    AFrame->Process(forward);
    if (!AFrame->AutoSetToVisible())
        stack->setCurrentWidget(AFrame);
    UpdateHeader();
    FOwner->setWindowTitle(FormatText(T("IMPORT_WIZARD_TITLE_FORMAT_STRING"),
                                      {QString::number(AFrame->StepIndex + 1), QString::number(StepCount())}));
}

void TIWFrameCollection::StartImport() {
    if (FVisibleFrame) {
        FVisibleFrame->SaveOptions(FOptions);
        FVisibleFrame->hide();
    }
    auto* stack = static_cast<QStackedLayout*>(FOwner->FParentPanel->layout());
    stack->setCurrentIndex(0);
    FOwner->FHeaderCaption->setText(T("IMPORT_CAPTION"));
    FOwner->FHeaderComment->setText(T("IMPORT_COMMENT"));
    // The label and bar tell the import from here on, not the parse.
    FOwner->FProgressComment->clear();
    FOwner->FProgressBar->setValue(0);
    FOwner->FBackButton->setEnabled(false);
    FOwner->FNextButton->setEnabled(false);
    // Questions from a text, RTF or ODT source can be cancelled while
    // they are added.
    FOwner->FCancelButton->setEnabled(FOptions.ImportedType != itZEL);
    FOwner->DoImportStart();
}

// ---- the wizard ----

TImportWizardForm::TImportWizardForm(QWidget* AOwner, TRVStyle* AStyle)
    : TUIStateForm(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ImportWizardForm"));
    setModal(true);
    setMinimumSize(496, 353);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("HeaderPanel"));
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto* headerLayout = new QVBoxLayout(header);
    FHeaderCaption = new QLabel(header);
    FHeaderCaption->setObjectName(QStringLiteral("HeaderCaptionLabel"));
    QFont bold = FHeaderCaption->font();
    bold.setBold(true);
    FHeaderCaption->setFont(bold);
    FHeaderComment = new QLabel(header);
    FHeaderComment->setObjectName(QStringLiteral("HeaderCaptionCommentLabel"));
    FHeaderComment->setWordWrap(true);
    headerLayout->addWidget(FHeaderCaption);
    headerLayout->addWidget(FHeaderComment);
    layout->addWidget(header);

    FParentPanel = new QWidget(this);
    FParentPanel->setObjectName(QStringLiteral("ParentPanel"));
    auto* stack = new QStackedLayout(FParentPanel);
    // Every page keeps the panel's size; which one shows is the page set's
    // choice, and with none shown the progress behind them does.
    stack->setStackingMode(QStackedLayout::StackAll);
    // Behind the pages: what shows while the import runs.
    auto* progressPage = new QWidget(FParentPanel);
    auto* progressLayout = new QVBoxLayout(progressPage);
    progressLayout->addStretch();
    FProgressComment = new QLabel(T("ProgressCommentLabel"), progressPage);
    FProgressComment->setObjectName(QStringLiteral("ProgressCommentLabel"));
    FProgressBar = new QProgressBar(progressPage);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    progressLayout->addWidget(FProgressComment);
    progressLayout->addWidget(FProgressBar);
    progressLayout->addStretch();
    stack->addWidget(progressPage);
    layout->addWidget(FParentPanel, 1);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("BottomLineBevel"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    FHelpButton = new QPushButton(T("HelpButton"), this);
    FHelpButton->setObjectName(QStringLiteral("HelpButton"));
    FBackButton = new QPushButton(T("BackButton"), this);
    FBackButton->setObjectName(QStringLiteral("BackButton"));
    FNextButton = new QPushButton(T("NextButton"), this);
    FNextButton->setObjectName(QStringLiteral("NextButton"));
    FNextButton->setDefault(true);
    FCancelButton = new QPushButton(T("CancelButton"), this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    SetCancelButton(FCancelButton);
    buttons->addWidget(FHelpButton);
    buttons->addStretch();
    buttons->addWidget(FBackButton);
    buttons->addWidget(FNextButton);
    buttons->addSpacing(8);
    buttons->addWidget(FCancelButton);
    layout->addLayout(buttons);

    const bool help = WizardHelpInstalled();
    FHelpButton->setVisible(help);
    auto openHelp = [] { QDesktopServices::openUrl(QUrl::fromLocalFile(HelpTopicFile())); };
    ConnectCommand(FHelpButton, &QPushButton::clicked, this, openHelp);
    if (help)
        ConnectCommand(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, openHelp);
    ConnectCommand(FBackButton, &QPushButton::clicked, this, [this] { FFrames->GoPrevious(); });
    ConnectCommand(FNextButton, &QPushButton::clicked, this, [this] { FFrames->GoNext(); });
    ConnectCommand(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    FProgressForm = new TProgressForm(this);
    FFrames = std::make_unique<TIWFrameCollection>(this);
    FFrames->InitializeFrames(AStyle);
    resize(560, 400);
}

TImportWizardForm::~TImportWizardForm() = default;

void TImportWizardForm::showEvent(QShowEvent* AEvent) {
    // A translation may need more room than the designed width: the wizard
    // widens until every page of either set shows whole, and is centred on
    // its owner at that width.
    int needed = 0;
    for (QWidget* page : FParentPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        needed = std::max(needed, page->minimumSizeHint().width());
    const int grow = needed - FParentPanel->width();
    if (grow > 0)
        resize(width() + grow, height());
    TUIStateForm::showEvent(AEvent);
}

void TImportWizardForm::done(int AResult) {
    // The settings are kept whether the wizard ends with OK or Cancel.
    if (TIWFrame* frame = FFrames->VisibleFrame())
        frame->SaveOptions(FFrames->Options());
    try {
        FFrames->Options().Save();
    } catch (const EZELException& E) {
        ShowError(this, E.Message());
    }
    TUIStateForm::done(FImportFinished ? QDialog::Accepted : (AResult == QDialog::Accepted ? QDialog::Rejected : AResult));
}

void TImportWizardForm::reject() {
    if (FImporting) {
        // An exam-file import runs to its end.
        if (FFrames->Options().ImportedType != itZEL && FCancelButton->isEnabled())
            FCancelImport = true;
        return;
    }
    if (FFrames && FFrames->Step3 && FFrames->Step3->ReadingPreview()) {
        // Cancel while a preview is read stops the reading only: the page
        // stays, the field as typed.
        FFrames->Step3->CancelPreview();
        return;
    }
    if (FFrames && FFrames->Step5 && FFrames->Step5->Parsing()) {
        FRejectAfterParse = true;
        FFrames->Step5->CancelParse();
        return;
    }
    TUIStateForm::reject();
}

void TImportWizardForm::ImportAdded() {
    FCancelImport = false;
    FCancelButton->setEnabled(false);
    FCancelButton->repaint();
}

void TImportWizardForm::DoImportStart() {
    TIWOptions& options = FFrames->Options();
    const bool exam = options.ImportedType == itZEL;
    if (exam) {
        TZELImportParser* source = FFrames->Step5ZEL->ImportParser();
        source->OnProgress = [this](int APercent) { FProgressBar->setValue(APercent); };
        source->OnComment = [this](const QString& AText) { FProgressComment->setText(AText); };
    }
    const std::vector<bool> rows = exam ? FFrames->Step5ZEL->SelectedRows() : std::vector<bool>();
    FImporting = true;
    try {
        if (OnMakeImportLink)
            OnMakeImportLink(options, exam ? nullptr : FFrames->Step5->ExamParser(), exam ? &rows : nullptr,
                             exam ? FFrames->Step5ZEL->ImportParser() : nullptr);
    } catch (const EZELException& E) {
        FImporting = false;
        ShowError(this, E.Message());
        reject();
        return;
    }
    FImporting = false;
    if (FImportCancelled) {
        // The import took back what it added.
        reject();
        return;
    }
    FImportFinished = true;
    accept();
}

// ---- File > Import ----

std::function<void(TImportWizardForm&)>& ImportWizardRunner() {
    static std::function<void(TImportWizardForm&)> runner;
    return runner;
}

std::function<bool(const QString&, const QString&)> AskImportPassword(QWidget* AOwner) {
    return [AOwner](const QString& AFileName, const QString& APassword) {
        TEnterPasswordForm form(AOwner ? AOwner->window() : nullptr);
        form.SetFileName(AFileName);
        form.SetRightPassword(APassword);
        return form.exec() == QDialog::Accepted;
    };
}

TImportPacer::TImportPacer(std::function<void(const QString&)> AShowComment)
    : FShowComment(std::move(AShowComment)) {
    FRan.start();
    FTold.start();
}

bool TImportPacer::Comment(const QString& AText) {
    FComment = AText;
    FCommentWaits = true;
    if (FTold.elapsed() < kImportCommentPaceMs)
        return false;
    Flush();
    return true;
}

void TImportPacer::Flush() {
    if (!FCommentWaits)
        return;
    FCommentWaits = false;
    FTold.restart();
    FShowComment(FComment);
}

void TImportPacer::RunEvents() {
    Flush();
    QApplication::processEvents();
    FRan.restart();
}

void ImportIntoWindow(TZELDesignerMainForm& AWindow, TIWOptions& AOptions, TExamParser* AParser,
                      const std::vector<bool>* AItems, TZELImportParser* ASource, const TImportHooks& AHooks) {
    TExamFile& file = AWindow.ExamFile();
    const QFileInfo source(AOptions.SourceFileName());
    // A new document is named after its source; one made from an exam
    // file gets the bare name, so that saving never lands on the source.
    const QString name = source.completeBaseName() + QStringLiteral(".zel");
    const QString newFileName = AOptions.ImportedType == itZEL ? name : QDir(source.path()).filePath(name);
    // The exams there before; what the import adds is shown afterwards.
    std::vector<TTreeNodeHolder*> before;
    const bool newDocument = !file.IsOpened();
    if (file.IsOpened())
        for (int i = 0; i < file.ExamCollection().ItemCount(); ++i)
            before.push_back(file.ExamCollection().GetItem(i));
    file.ImportIntoDocument(newFileName, [&](TZELExamDocument& ADocument, bool ANewDocument) {
        try {
            MakeImport(ADocument, ANewDocument, AOptions, AParser, AItems, ASource, AHooks);
        } catch (const EZELImportCancelled&) {
            // The author's own Cancel: what was added is gone again, and
            // there is nothing to tell.
            return false;
        }
        if (AHooks.OnAdded)
            AHooks.OnAdded();
        return true;
    });
    // Save As of a document made from an exam file starts beside the
    // source and never proposes the source's own name there.
    if (newDocument && file.IsOpened() && AOptions.ImportedType == itZEL)
        AWindow.SetSaveDialogFolder(source.absolutePath(), source.absoluteFilePath());
    if (file.IsOpened()) {
        // The root opens on the new exams, and they alone are selected.
        std::vector<TTreeNode*> added;
        for (int i = 0; i < file.ExamCollection().ItemCount(); ++i) {
            TTreeNodeHolder* exam = file.ExamCollection().GetItem(i);
            if (std::find(before.begin(), before.end(), exam) == before.end() && exam->VirtualNode())
                added.push_back(exam->VirtualNode());
        }
        // A case-study file keeps the questions in a set of the one exam
        // made for them: that set is the one selected, shown open.
        if (added.size() == 1 && file.FileType() == vftCaseStudy && added.front()->ChildCount() == 1)
            added = {added.front()->FirstChild()};
        if (!added.empty())
            AWindow.SelectNodes(added, added.front());
    }
    if (QProgressBar* bar = AWindow.ProgressBar())
        bar->setValue(0);
}

void RunImportWizard(TZELDesignerMainForm& AWindow) {
    TExamFile& file = AWindow.ExamFile();
    AWindow.SaveCurrentItem();
    TImportWizardForm wizard(&AWindow, &file.Document().Style());
    if (file.IsOpened())
        wizard.Frames().Step4ZEL->OpenFileTypeLink = [&file] { return std::optional<TZELFileType>(file.FileType()); };
    wizard.OnMakeImportLink = [&AWindow, &wizard](TIWOptions& AOptions, TExamParser* AParser,
                                                  const std::vector<bool>* AItems, TZELImportParser* ASource) {
        // The last page listed what the parse leaves out; the rest is told
        // in one box once the import is done.
        const QStringList listed = wizard.Frames().Step6->ListedWarnings();
        QStringList warnings;
        TImportHooks hooks;
        hooks.OnWarning = [&](const QString& AText) {
            if (!listed.contains(AText))
                warnings << AText;
        };
        hooks.OnError = [&AWindow](const QString& AText) { ShowError(&AWindow, AText); };
        // The wizard shows the import's progress on its own page. The import
        // runs on this thread: its steps let the wizard repaint and hear its
        // Cancel, at the pace the window keeps.
        TImportPacer pacer([&wizard](const QString& AText) { wizard.ProgressCommentLabel()->setText(AText); });
        hooks.OnProgress = [&](int APercent) {
            if (wizard.ProgressBar()->value() == APercent)
                return;
            pacer.Flush();
            wizard.ProgressBar()->setValue(APercent);
            pacer.RunEvents();
        };
        hooks.OnComment = [&](const QString& AText) {
            if (pacer.Comment(AText))
                wizard.ProgressCommentLabel()->repaint();
        };
        // Asked inside a large question too: the wizard runs its events there
        // so that its Cancel is heard.
        hooks.OnCancelQuery = [&] {
            if (pacer.EventsDue())
                pacer.RunEvents();
            return wizard.ImportCancelRequested();
        };
        hooks.OnAdded = [&] {
            pacer.Flush();
            wizard.ImportAdded();
        };
        ImportIntoWindow(AWindow, AOptions, AParser, AItems, ASource, hooks);
        // A cancelled import took back what it added: nothing to tell.
        if (!warnings.isEmpty() && !wizard.ImportCancelled())
            ShowWarning(&AWindow, warnings.join(u'\n'));
    };
    if (ImportWizardRunner())
        ImportWizardRunner()(wizard);
    else
        wizard.exec();
}

}  // namespace zel
