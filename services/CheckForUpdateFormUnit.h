#pragma once

#include "platform/Http.h"
#include "services/base/ZELUIStateForm.h"

#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace zel {

class TUpdateFile;

// Modal results of the dialog's buttons.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrRetry = 4;

// A turning ring of dots drawn by itself: the "working" picture of the
// checking page.
class TLoaderAnimation : public QWidget {
    Q_OBJECT
public:
    explicit TLoaderAnimation(QWidget* AParent = nullptr);
    int Frame() const { return FFrame; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    QTimer* FTimer;
    int FFrame = 0;
};

// The Software Updater dialog: one page at a time, switched by the update
// checker. Every page's buttons end the modal run with their result; the
// window's close button acts as the page's cancel button.
class TCheckForUpdateForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TCheckForUpdateForm(QWidget* AOwner = nullptr);

    const QString& ProductName() const { return FProductName; }
    void SetProductName(const QString& AValue) { FProductName = AValue; }
    // The updater entry being downloaded (not owned).
    TUpdateFile* UpdaterFile() const { return FUpdaterFile; }
    void SetUpdaterFile(TUpdateFile* AFile) { FUpdaterFile = AFile; }
    // The description's downloader, stopped by Cancel (not owned).
    THTTPDownloader* HTTPDownloaderLink() const { return FHTTPDownloaderLink; }
    void SetHTTPDownloaderLink(THTTPDownloader* ADownloader) { FHTTPDownloaderLink = ADownloader; }

    void ShowErrorForm(const QString& AErrorString);
    void ShowAskToUpdateForm(const QString& ANewVersion, const QString& AOldVersion);
    void ShowNoUpdateAvaibleForm();
    void ShowDownloadUpdaterForm();
    void ShowDownloadingErrorForm();
    // The page shown now.
    QWidget* ActivePage() const;

    // Progress of the updater download: the bytes received, and the length
    // of the whole transfer once known (the bar's end).
    void OnUpdaterDownloading(THTTPDownloader* ASender, TWorkMode AWorkMode, qint64 AWorkCount);
    void OnUpdaterDownloadBegin(THTTPDownloader* ASender, TWorkMode AWorkMode, qint64 AWorkCountMax);

    QLabel* StatusLabel;
    QLabel* NoUpdateLabel;
    QLabel* NewVersionLabel;
    QLabel* YourVersionLabel;
    QLabel* LatestVersionLabel;
    QLabel* UpdateNowLabel;
    QLabel* ErrorMsgLabel;
    QLabel* DownloadingProgressLabel;
    QLabel* ErrorDownloadingMsgLabel;
    QProgressBar* ProgressBar;
    TLoaderAnimation* AnimImage;
    QPushButton* CancelButton;
    QPushButton* NoUpdatesAvaibleCloseButton;
    QPushButton* UpdateNowButton;
    QPushButton* AskForUpdateCancelButton;
    QPushButton* CloseButton;
    QPushButton* CancelDownloadUpdaterButton;
    QPushButton* OKDownloadButton;
    QPushButton* CancelDownloadButton;

protected:
    void AfterLocalization() override;
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void reject() override;

private:
    void Localization();
    void SwitchTo(QWidget* APage, QPushButton* ADefault, QPushButton* ACancel);
    void CancelButtonClick();
    void CancelDownloadUpdaterButtonClick();

    QString FProductName;
    TUpdateFile* FUpdaterFile = nullptr;
    THTTPDownloader* FHTTPDownloaderLink = nullptr;
    QStackedWidget* FPages;
    QWidget* FCheckForUpdateTabSheet;
    QWidget* FNoUpdatesAvaibleTabSheet;
    QWidget* FAskForUpdateTabSheet;
    QWidget* FErrorMsgTabSheet;
    QWidget* FDownloadUpdaterTabSheet;
    QWidget* FErrorDownloadingUpdaterTabSheet;
};

}  // namespace zel
