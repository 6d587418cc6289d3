#pragma once

// The "Background Image" dialog of the picture editors: loads, pastes,
// receives by drop, saves as and clears a picture, and refuses one under
// 100 x 100 pixels on OK. It edits a copy of the bytes; the page takes them
// back only after OK with a change.

#include "services/base/ZELUIStateForm.h"

#include <QByteArray>
#include <QImage>

#include <functional>

class QPushButton;

namespace zel {

class TMemoryStream;
class TPictureScrollView;

class TBackgroundImageForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TBackgroundImageForm(QWidget* AOwner = nullptr);

    // The open dialog's filter, which paste and drop also search.
    static QString OpenFilter();

    void LoadBackgroundImage(const TMemoryStream& AValue, quint8 AImageType);
    // Empties ADestStream, then copies the edited bytes into it.
    void SaveBackgroundImage(TMemoryStream& ADestStream) const;

    quint8 ImageType() const { return FImageType; }
    bool ImageWasChanged() const { return FImageWasChanged; }
    const QByteArray& EditedBackgroundImage() const { return FEditedBackgroundImage; }
    // The picture shown; null when none.
    const QImage& Picture() const { return FPicture; }

    // The buttons' work, also what a drop or paste runs. Each shows its own
    // message for a file it refuses and answers whether it took the file.
    bool LoadImageFromFile(const QString& AFileName);
    void PasteImage();
    // A drop of files: the first one counts.
    void DropFiles(const QStringList& AFiles);
    void ClearImage();
    // Writes the edited bytes to a file chosen by the save dialog (or
    // AFileName when given).
    bool SaveImageAs(const QString& AFileName = QString());

    TPictureScrollView* ScrollView() const { return FScrollView; }
    QPushButton* LoadButton() const { return FLoadButton; }
    QPushButton* SaveAsButton() const { return FSaveAsButton; }
    QPushButton* ClearButton() const { return FClearButton; }
    QPushButton* OKButton() const { return FOKButton; }

    void done(int AResult) override;

protected:
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void UpdateImageButtons();
    void ShowPicture();

    quint8 FImageType = 0;
    QByteArray FEditedBackgroundImage;
    QImage FPicture;
    bool FImageWasChanged = false;
    TPictureScrollView* FScrollView;
    QPushButton* FLoadButton;
    QPushButton* FSaveAsButton;
    QPushButton* FClearButton;
    QPushButton* FOKButton;
    QPushButton* FCancelButton;
};

class TImageQuestion;

// Shows the dialog modally; tests put their own runner in its place.
using TBackgroundImageDialogRunner = std::function<int(TBackgroundImageForm& AForm)>;
void SetBackgroundImageDialogRunner(TBackgroundImageDialogRunner ARunner);

// A picture page's Background Image button: asks before replacing a
// picture, runs the dialog, and after OK with a change gives the question
// the dialog's kind and bytes. True when the question's picture changed.
bool EditQuestionBackground(QWidget* AOwner, TImageQuestion& AQuestion);

}  // namespace zel
