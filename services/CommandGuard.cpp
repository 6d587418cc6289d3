#include "services/CommandGuard.h"

#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "platform/ZELException.h"
#include "services/ApplicationServices.h"
#include "services/base/MessageBoxes.h"

namespace zel {

namespace {

QString CommandFailedText(const char* ADetail) {
    QString text = LocalizedText(QStringLiteral("COMMAND_FAILED_MESSAGE"));
    if (ADetail && *ADetail)
        text += QStringLiteral("\r\n") + QString::fromLocal8Bit(ADetail);
    return text;
}

}  // namespace

void ShowCommandError(QWidget* AOwner, std::exception_ptr AError) {
    if (!AError)
        return;
    // A box that fails in its turn (no memory left) must not escape either.
    try {
        try {
            std::rethrow_exception(AError);
        } catch (const ESQLiteException& E) {
            ShowDatabaseException(AOwner, E);
        } catch (const EZELException& E) {
            ShowError(AOwner, E.Message());
        } catch (const std::exception& E) {
            ShowError(AOwner, CommandFailedText(E.what()));
        } catch (...) {
            ShowError(AOwner, CommandFailedText(nullptr));
        }
    } catch (...) {
    }
}

bool RunCommand(QWidget* AOwner, const std::function<void()>& ACommand) {
    try {
        ACommand();
        return true;
    } catch (...) {
        ShowCommandError(AOwner, std::current_exception());
        return false;
    }
}

int RunProgramMain(TProgramKind AKind, const std::function<int(TApplicationServices&)>& AMain) {
    try {
        TApplicationServices services(AKind);
        // Without its database the program still runs; it says so once, in
        // its own words and under its own name.
        if (!services.Ready())
            ShowErrorForHandle(nullptr, services.StartupError());
        return AMain(services);
    } catch (...) {
        ShowCommandError(nullptr, std::current_exception());
        return 1;
    }
}

}  // namespace zel
