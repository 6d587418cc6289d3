/*
 * Holds a picture being edited for a question's background, both as the exact bytes that will be
 * stored and as a decoded QImage for display, and keeps the two in step. The Load button, Ctrl+V
 * or Shift+Insert, a drop and Clear each set both, redisplay the picture and set FImageWasChanged.
 * LoadBackgroundImage fills the form from the question and clears that flag. SaveBackgroundImage
 * hands the bytes back. EditQuestionBackground runs these in order: it loads, then runs the dialog
 * through a replaceable runner, and copies the bytes back only after OK with a change.
 */
#include "editors/BackgroundImageFormUnit.h"

#include "editors/PictureScrollView.h"
#include "editors/core/PictureEditing.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "services/base/TextFormat.h"
#include "services/CommandGuard.h"
#include "services/base/MessageBoxes.h"
#include "views/controls/SuperScrollBar.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace zel {

namespace {

QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// Reads a whole file; empty with AOk false when it cannot.
QByteArray ReadWholeFile(const QString& AFileName, bool& AOk) {
    QFile file(AFileName);
    AOk = file.open(QIODevice::ReadOnly);
    if (!AOk)
        return QByteArray();
    // A file too large to be a picture we take is not read whole.
    if (file.size() > kMaxPicturePixels * 4) {
        // For a file bigger than that limit, only its first 64 bytes come back, and AOk stays
        // true.
        AOk = true;
        return file.read(64);
    }
    return file.readAll();
}

}  // namespace

TBackgroundImageForm::TBackgroundImageForm(QWidget* AOwner) : TZELUIStateForm(AOwner) {
    setObjectName(QStringLiteral("BackgroundImageForm"));
    setWindowTitle(Text("BackgroundImageForm"));
    setAcceptDrops(true);
    resize(587, 424);

    // The view is as large as what shows, whatever the picture's size.
    FScrollView = new TPictureScrollView(this);
    FScrollView->setObjectName(QStringLiteral("ScrollView"));
    FScrollView->View()->SetColor(palette().color(QPalette::Dark));

    FLoadButton = new QPushButton(Text("LoadButton"), this);
    FLoadButton->setObjectName(QStringLiteral("LoadButton"));
    FSaveAsButton = new QPushButton(Text("SaveAsButton"), this);
    FSaveAsButton->setObjectName(QStringLiteral("SaveAsButton"));
    FClearButton = new QPushButton(Text("ClearButton"), this);
    FClearButton->setObjectName(QStringLiteral("ClearButton"));
    FOKButton = new QPushButton(Text("OKButton"), this);
    FOKButton->setObjectName(QStringLiteral("OKButton"));
    FOKButton->setDefault(true);
    FCancelButton = new QPushButton(Text("CancelButton"), this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));

    // Save As sits alone on the left. Load and Clear follow the stretch, and OK and Cancel come
    // after a 12-pixel gap.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FSaveAsButton);
    buttons->addStretch(1);
    buttons->addWidget(FLoadButton);
    buttons->addWidget(FClearButton);
    buttons->addSpacing(12);
    buttons->addWidget(FOKButton);
    buttons->addWidget(FCancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FScrollView, 1);
    layout->addLayout(buttons);

    ConnectCommand(FLoadButton, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, Text("InsertPictureDialog"), QString(),
                                                          DialogFilterOf(OpenFilter()));
        // An empty name means the dialog was cancelled, and the picture stays as it was.
        if (!file.isEmpty())
            LoadImageFromFile(file);
    });
    ConnectCommand(FSaveAsButton, &QPushButton::clicked, this, [this] { SaveImageAs(); });
    ConnectCommand(FClearButton, &QPushButton::clicked, this, [this] { ClearImage(); });
    ConnectCommand(FOKButton, &QPushButton::clicked, this, &QDialog::accept);
    ConnectCommand(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Both the usual paste key and Shift+Insert run the same paste, so either one works.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
        auto* paste = new QShortcut(key, this);
        ConnectCommand(paste, &QShortcut::activated, this, [this] { PasteImage(); });
    }
    // No picture is loaded yet, so Save As and Clear start disabled until LoadBackgroundImage or
    // another load sets one.
    UpdateImageButtons();
}

QString TBackgroundImageForm::OpenFilter() {
    return QStringLiteral("All (*.gif;*.png;*.jpg;*.jpeg)|*.gif;*.png;*.jpg;*.jpeg;|GIF Image File (*.gif)|*.gif|"
                          "PNG Image File (*.png)|*.png|JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg");
}

void TBackgroundImageForm::LoadBackgroundImage(const TMemoryStream& AValue, quint8 AImageType) {
    FImageType = AImageType;
    FEditedBackgroundImage = AValue.Bytes();
    FPicture = QImage();
    // With no bytes, FPicture stays null, so Save As and Clear stay disabled and done accepts
    // without the size check.
    if (!FEditedBackgroundImage.isEmpty())
        DecodePicture(FEditedBackgroundImage, FImageType, FPicture);
    ShowPicture();
    UpdateImageButtons();
    // Only the user's own edits count as a change, so loading the question's own picture leaves
    // the flag cleared and an unchanged OK stores nothing.
    FImageWasChanged = false;
}

void TBackgroundImageForm::SaveBackgroundImage(TMemoryStream& ADestStream) const {
    ADestStream.Clear();
    // Empty bytes, as left by Clear, give an empty stream.
    ADestStream.SetBytes(FEditedBackgroundImage);
}

void TBackgroundImageForm::UpdateImageButtons() {
    FSaveAsButton->setEnabled(!FPicture.isNull());
    FClearButton->setEnabled(!FPicture.isNull());
}

void TBackgroundImageForm::ShowPicture() {
    FScrollView->View()->SetBitmap(FPicture);
    FScrollView->ScrollTo(QPoint(0, 0));
}

bool TBackgroundImageForm::LoadImageFromFile(const QString& AFileName) {
    const quint8 kind = ImageKindOfFileName(AFileName);
    // A name whose extension is not a known picture kind is refused without any message.
    if (kind == ikNone)
        return false;
    bool ok = false;
    const QByteArray bytes = ReadWholeFile(AFileName, ok);
    if (!ok) {
        ShowError(this, Text("PICTURE_FILE_READ_ERROR"));
        return false;
    }
    // The bytes must be a picture of the kind the name says, or the file
    // would be stored as something no program can show.
    const QString error = BackgroundFileError(AFileName, bytes);
    if (!error.isEmpty()) {
        ShowError(this, error);
        return false;
    }
    // The kind comes from the file name, and BackgroundFileError has already checked the bytes
    // against it.
    FImageType = kind;
    FEditedBackgroundImage = bytes;
    DecodePicture(bytes, kind, FPicture);
    ShowPicture();
    UpdateImageButtons();
    FImageWasChanged = true;
    return true;
}

void TBackgroundImageForm::PasteImage() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // A clipboard holding file references never falls back to an image it may also hold. Anything
    // other than exactly one existing local file of a known kind is ignored without a message.
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (urls.size() == 1 && urls.first().isLocalFile()) {
            const QString file = urls.first().toLocalFile();
            if (QFileInfo::exists(file) && ImageKindOfFileName(file) != ikNone)
                LoadImageFromFile(file);
        }
        return;
    }
    if (!data->hasImage())
        return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return;
    // Multiplying in 64 bits keeps a large picture from overflowing int. For example, 50000 x
    // 50000 gives 2.5e9, which is more than int can hold.
    if (qint64(image.width()) * image.height() > kMaxPicturePixels) {
        ShowError(this, Text("PICTURE_TOO_LARGE_MESSAGE"));
        return;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Any pasted picture is stored as a JPEG, whatever format it had. It is first converted to
    // RGB32, which drops transparency.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG");
    FImageType = ikJPEG;
    FEditedBackgroundImage = jpeg;
    // FPicture is decoded from the saved JPEG rather than taken from the clipboard image, so it
    // shows exactly what will be stored.
    DecodePicture(jpeg, ikJPEG, FPicture);
    ShowPicture();
    UpdateImageButtons();
    FImageWasChanged = true;
}

void TBackgroundImageForm::DropFiles(const QStringList& AFiles) {
    // Only the first path counts. A missing file is ignored without a message, while an unknown
    // kind gets one.
    if (AFiles.isEmpty() || !QFileInfo::exists(AFiles.first()))
        return;
    if (ImageKindOfFileName(AFiles.first()) == ikNone) {
        ShowError(this, Text("UNSUPPORTED_IMAGE_FILE_FORMAT"));
        return;
    }
    LoadImageFromFile(AFiles.first());
}

void TBackgroundImageForm::ClearImage() {
    // Anything other than Yes leaves the picture as it was.
    if (ShowWarningYesNo(this, Text("REMOVE_IMAGE_ASK")) != IDYES)
        return;
    FPicture = QImage();
    FEditedBackgroundImage.clear();
    ShowPicture();
    UpdateImageButtons();
    FImageWasChanged = true;
}

bool TBackgroundImageForm::SaveImageAs(const QString& AFileName) {
    QString filter;
    QString extension;
    // FImageType chooses both the filter and the suffix. A type other than GIF, JPEG or PNG, such
    // as 0 before any picture, saves nothing.
    switch (FImageType) {
    case ikGIF:
        filter = Text("INSERT_PICTURE_DIALOG_FILTER_GIF") + QStringLiteral(" (*.gif)");
        extension = QStringLiteral("gif");
        break;
    case ikJPEG:
        filter = Text("INSERT_PICTURE_DIALOG_FILTER_JPEG") + QStringLiteral(" (*.jpg *.jpeg)");
        extension = QStringLiteral("jpg");
        break;
    case ikPNG:
        filter = Text("INSERT_PICTURE_DIALOG_FILTER_PNG") + QStringLiteral(" (*.png)");
        extension = QStringLiteral("png");
        break;
    default:
        return false;
    }
    QString file = AFileName;
    if (file.isEmpty()) {
        QFileDialog dialog(this, QString(), QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A typed name without an extension gets the picture's own suffix, so "pic" becomes
        // "pic.jpg" for a JPEG.
        dialog.setDefaultSuffix(extension);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        file = dialog.selectedFiles().first();
    }
    QFile out(file);
    // A short write counts as a failure just as a failed open does.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(FEditedBackgroundImage) != FEditedBackgroundImage.size()) {
        ShowError(this, Text("PICTURE_FILE_WRITE_ERROR"));
        return false;
    }
    return true;
}

void TBackgroundImageForm::done(int AResult) {
    // Only OK is checked. Cancel, or OK with no picture, always closes the dialog. A picture that
    // is too narrow or too short keeps the dialog open after the message.
    if (AResult == QDialog::Accepted && !FPicture.isNull() &&
        (FPicture.width() < kMinBackgroundSide || FPicture.height() < kMinBackgroundSide)) {
        ShowInformation(this, Text("BACKGROUND_MINIMAL_SIZE_MESSAGE"));
        return;
    }
    TZELUIStateForm::done(AResult);
}

void TBackgroundImageForm::dragEnterEvent(QDragEnterEvent* AEvent) {
    // Any URL list is accepted here. dropEvent then keeps only local files.
    if (AEvent->mimeData()->hasUrls())
        AEvent->acceptProposedAction();
}

void TBackgroundImageForm::dropEvent(QDropEvent* AEvent) {
    QStringList files;
    for (const QUrl& url : AEvent->mimeData()->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    AEvent->acceptProposedAction();
    DropFiles(files);
}

void TBackgroundImageForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    // The width is set when the dialog is shown, once its font is final, so the localized label
    // fits with 10 pixels to spare.
    FSaveAsButton->setMinimumWidth(FSaveAsButton->fontMetrics().horizontalAdvance(FSaveAsButton->text()) + 10);
}

namespace {
TBackgroundImageDialogRunner& DialogRunner() {
    // The runner is empty until one is set, so form.exec runs the dialog by default. Setting an
    // empty runner restores that.
    static TBackgroundImageDialogRunner runner;
    return runner;
}
}  // namespace

void SetBackgroundImageDialogRunner(TBackgroundImageDialogRunner ARunner) { DialogRunner() = std::move(ARunner); }

bool EditQuestionBackground(QWidget* AOwner, TImageQuestion& AQuestion) {
    // The question is asked only when the question already has picture bytes. Its parent is the
    // owner's top-level window, or none when there is no owner.
    if (!AQuestion.BackgroundImage().Bytes().isEmpty() &&
        ShowWarningYesNo(AOwner ? AOwner->window() : nullptr, Text("CHANGE_BACKGROUND_IMAGE")) != IDYES)
        return false;
    TBackgroundImageForm form(AOwner);
    form.LoadBackgroundImage(AQuestion.BackgroundImage(), AQuestion.ImageType);
    const int result = DialogRunner() ? DialogRunner()(form) : form.exec();
    if (result != QDialog::Accepted || !form.ImageWasChanged())
        return false;
    // The kind and the bytes are copied together, so the stored type always matches the stored
    // data.
    AQuestion.ImageType = form.ImageType();
    form.SaveBackgroundImage(AQuestion.BackgroundImage());
    return true;
}

}  // namespace zel
