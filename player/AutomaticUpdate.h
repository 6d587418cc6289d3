#pragma once

// The player's update checks: by hand from the Help menu, and by itself at
// start-up when the schedule says one is due. There is no outside updater
// on this system, so nothing downloaded is run: when a newer version is
// offered and the user chooses Update Now, the download page opens in the
// browser instead.

#include "services/SoftwareUpdater.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class QWidget;

namespace zel {
class TCheckForUpdateForm;
class TUpdateSchedule;
}  // namespace zel

namespace zel::player {

extern const QString DownloadPage;

class TPlayerUpdateCheck : public TSoftwareUpdater {
public:
    explicit TPlayerUpdateCheck(QWidget* AOwner);
    ~TPlayerUpdateCheck() override;

    // The dialog shows the search at once, then the result.
    void CheckNow();
    // Starts a silent check when ASchedule says one is due at ANow and
    // records it; a dialog shows only when a newer version is offered.
    bool CheckIfDue(TUpdateSchedule& ASchedule, const QDateTime& ANow);

    // Opens the download page (the browser by default).
    std::function<void(const QString& AUrl)> OpenDownloadPage;

protected:
    void UpdateInfoLoaded(bool ASuccess, const QString& AErrorString) override;
    void InfoDownloaderStarted(THTTPDownloader* ADownloader) override;

private:
    void Offer();

    QPointer<QWidget> FOwner;
    TCheckForUpdateForm* FForm = nullptr;
    bool FSilent = false;
};

}  // namespace zel::player
