/*
 * Runs the player's update checks on top of TSoftwareUpdater, either by hand with a modal form
 * (CheckNow) or silently when a schedule says one is due (CheckIfDue). FSilent tells
 * UpdateInfoLoaded which path started the load. A silent result opens a separate offer form only
 * for a newer version. A manual result goes into the open form through FForm. Either path opens
 * DownloadPage only when its form ends with mrOk.
 */
#include "player/AutomaticUpdate.h"

#include "services/CheckForUpdateFormUnit.h"
#include "services/UpdateChecker.h"
#include "services/ZELRoutine.h"
#include "session/UpdateSchedule.h"

#include <memory>

namespace zel::player {

const QString DownloadPage = QStringLiteral("https://www.zelridazizerediz.com/download/");

TPlayerUpdateCheck::TPlayerUpdateCheck(QWidget* AOwner) : FOwner(AOwner) {
    SetProductName(QStringLiteral("ZEL Rida Zizerediz"));
    SetProductBuild(1030);
    SetProductVersion(ProgramVersionText());
    SetUpdateInfoURL(UpdateInfoURLSetting());
    OpenDownloadPage = [this](const QString& AUrl) { OpenUrl(FOwner, AUrl); };
}

TPlayerUpdateCheck::~TPlayerUpdateCheck() { StopLoadingUpdateInfo(); }

void TPlayerUpdateCheck::CheckNow() {
    // Any load already running is stopped before the flag and the form are set up for this check.
    StopLoadingUpdateInfo();
    FSilent = false;
    auto form = TZELUIStateForm::Create<TCheckForUpdateForm>(FOwner);
    form->SetProductName(GetProductTitle());
    // FForm is set before the load starts, because InfoDownloaderStarted and UpdateInfoLoaded
    // reach the form only through it.
    FForm = form.get();
    LoadUpdateInfoFromURL();
    const int result = form->exec();
    // Once exec returns, the load is stopped and FForm cleared, so a late non-silent result finds
    // no form and returns early.
    StopLoadingUpdateInfo();
    FForm = nullptr;
    if (result == mrOk)
        OpenDownloadPage(DownloadPage);
}

bool TPlayerUpdateCheck::CheckIfDue(TUpdateSchedule& ASchedule, const QDateTime& ANow) {
    if (!ASchedule.IsDue(ANow))
        return false;
    // The check is recorded as soon as it starts, whatever its result turns out to be.
    ASchedule.RecordCheck(ANow);
    FSilent = true;
    LoadUpdateInfoFromURL();
    return true;
}

void TPlayerUpdateCheck::InfoDownloaderStarted(THTTPDownloader* ADownloader) {
    if (FForm)
        FForm->SetHTTPDownloaderLink(ADownloader);
}

void TPlayerUpdateCheck::UpdateInfoLoaded(bool ASuccess, const QString& AErrorString) {
    if (FSilent) {
        // A failed or current check at start-up shows nothing.
        FSilent = false;
        if (ASuccess && IsNewVersionAvailable())
            Offer();
        return;
    }
    if (!FForm)
        return;
    // The form drops its downloader link before it switches to its result page.
    FForm->SetHTTPDownloaderLink(nullptr);
    if (!ASuccess)
        FForm->ShowErrorForm(AErrorString);
    else if (!IsNewVersionAvailable())
        FForm->ShowNoUpdateAvaibleForm();
    else
        FForm->ShowAskToUpdateForm(ProgramVersion(), ProductVersion());
}

void TPlayerUpdateCheck::Offer() {
    auto form = TZELUIStateForm::Create<TCheckForUpdateForm>(FOwner);
    form->SetProductName(GetProductTitle());
    form->ShowAskToUpdateForm(ProgramVersion(), ProductVersion());
    if (form->exec() == mrOk)
        OpenDownloadPage(DownloadPage);
}

}  // namespace zel::player
