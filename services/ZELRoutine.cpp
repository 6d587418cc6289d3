#include "services/ZELRoutine.h"

#include "model/ExamEncryption.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/Registry.h"
#include "platform/Texts.h"
#include "services/MessageBoxes.h"
#include "services/RegistryManager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <QWidget>


namespace zel {

// ---- process and windows ----

void RunLauncher(const QString& APath) {
    const QString launcher = QCoreApplication::applicationDirPath() + QStringLiteral("/handoff");
    if (!QFileInfo(launcher).isFile())
        return;
    QProcess::startDetached(launcher, {EncodeSpaces(APath)});
}

bool ForceForegroundWindow(QWidget* AHandle) {
    if (!AHandle)
        return false;
    QWidget* window = AHandle->window();
    if (window->isMinimized())
        window->showNormal();
    if (!window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
    }
    return window->isActiveWindow();
}

void CenterFormOverActiveWindow(QWidget* AForm) {
    if (!AForm)
        return;
    QWidget* active = GetActiveWindowHandle();
    if (active == AForm)
        active = nullptr;
    QScreen* screen = active ? active->screen() : AForm->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect over = active ? active->frameGeometry() : work;
    const QSize size = AForm->frameGeometry().size();
    int left = over.left() + (over.width() - size.width()) / 2;
    int top = over.top() + (over.height() - size.height()) / 2;
    // Right and bottom edges first, then the left and top, so a form larger
    // than the work area ends at 10, 10.
    left = std::min(left, work.left() + work.width() - 10 - size.width());
    top = std::min(top, work.top() + work.height() - 10 - size.height());
    left = std::max(left, 10);
    top = std::max(top, 10);
    AForm->move(left, top);
}

void FocusIfPossible(QWidget* AControl) {
    if (AControl && AControl->isEnabled() && AControl->isVisible() && AControl->focusPolicy() != Qt::NoFocus &&
        !AControl->hasFocus())
        AControl->setFocus();
}

int TextWidthPixels(const QString& AText, const QWidget* AHandle) {
    return AHandle ? AHandle->fontMetrics().horizontalAdvance(AText) : 0;
}

bool IsOldWindows() { return false; }

// ---- files and texts ----

namespace {

// The element as the folder spells it: itself when it exists, else the
// one entry that differs only in letter case.
QString SpelledOnDisk(const QString& AFolder, const QString& AName) {
    QDir dir(AFolder);
    if (AName.isEmpty() || dir.exists(AName))
        return AName;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString found;
    for (const QString& entry : entries) {
        if (entry.compare(AName, Qt::CaseInsensitive) == 0) {
            if (!found.isEmpty())
                return AName;  // ambiguous: keep what was typed
            found = entry;
        }
    }
    return found.isEmpty() ? AName : found;
}

}  // namespace

QString GetCorrectFileName(const QString& APath) {
    const QString trimmed = APath.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    const QString full = QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
    const QStringList parts = full.split(QLatin1Char('/'));
    QString result;
    for (int i = 0; i < parts.size(); ++i) {
        if (i == 0) {
            result = parts[0];  // empty: the root
            continue;
        }
        const QString folder = result.isEmpty() ? QStringLiteral("/") : result;
        result += QLatin1Char('/') + SpelledOnDisk(folder, parts[i]);
    }
    if (trimmed.endsWith(QLatin1Char('/')) && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result.isEmpty() ? QStringLiteral("/") : result;
}

bool OpenUrl(QWidget* AOwner, const QString& AUrl) {
    // Links come from exam files: anything but a web or mail address (a local
    // program, a script) is never handed to the desktop.
    if (!IsOpenableUrl(AUrl))
        return false;
    if (QDesktopServices::openUrl(QUrl(AUrl.trimmed(), QUrl::StrictMode)))
        return true;
    ShowError(AOwner, LocalizedText(QStringLiteral("CANT_OPEN_INTERNET_BROWSER")));
    return false;
}

bool OpenMailClient(QWidget* AOwner, const QString& AAddress) {
    QString address = AAddress.trimmed();
    if (!address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address = QStringLiteral("mailto:") + address;
    if (!IsOpenableUrl(address))
        return false;
    if (QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode)))
        return true;
    ShowError(AOwner, LocalizedText(QStringLiteral("MAIL_CLIENT_ERROR")));
    return false;
}

// ---- exam files ----

namespace {

bool IsZEL40Version(int AVersion) {
    return AVersion == 40 || (AVersion >= 42 && AVersion <= 45) || (AVersion >= 50 && AVersion <= 54) ||
           (AVersion >= 60 && AVersion <= 63);
}

bool HasKeyVersion(int AVersion) { return (AVersion >= 50 && AVersion <= 54) || (AVersion >= 60 && AVersion <= 63); }

}  // namespace

quint8 ReadExamFileType(const QString& AFileName) {
    TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
    try {
        const quint8 sign1 = ReadStreamByte(file);
        const quint8 sign2 = ReadStreamByte(file);
        if (sign1 != 0x85 || sign2 != 0xA8)
            throw EZELIncorrectFileFormat();
        const int major = ReadStreamByte(file);
        const int minor = ReadStreamByte(file);
        const int version = major * 10 + minor;
        if (version >= 64)
            throw EZELFileFormatNextVersion();
        if (HasKeyVersion(version))
            SkipStreamInteger(file);
        if (IsZEL40Version(version)) {
            SkipItem40(file);  // key block
            SkipItem40(file);  // its copy
        }
        const quint8 flags = ReadStreamByte(file);
        if (version == 62 || version == 63)
            return flags & 1;
        return flags;
    } catch (const EReadError&) {
        // A file too short for its own header is a damaged file.
        throw EZELIncorrectFileFormat();
    }
}

// ---- window bounds ----

namespace {

void LoadWindowBounds(QWidget* AForm, const QString& APrefix) {
    if (!AForm)
        return;
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(ProductRegistryKey(), true))
        return;
    const QPoint pos = AForm->pos();
    const QSize size = AForm->size();
    const int top = registry.ReadInteger(APrefix + QStringLiteral("_startup_y"), pos.y());
    const int left = registry.ReadInteger(APrefix + QStringLiteral("_startup_x"), pos.x());
    const int width = registry.ReadInteger(APrefix + QStringLiteral("_startup_width"), size.width());
    const int height = registry.ReadInteger(APrefix + QStringLiteral("_startup_height"), size.height());
    AForm->move(left, top);
    AForm->resize(width, height);
}

}  // namespace

void LoadDesignerWindowBounds(QWidget* AForm) { LoadWindowBounds(AForm, QStringLiteral("designer")); }

void LoadPlayerWindowBounds(QWidget* AForm) { LoadWindowBounds(AForm, QStringLiteral("player")); }

void SaveDesignerWindowBounds(QWidget* AForm) {
    if (!AForm)
        return;
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(ProductRegistryKey(), true))
        return;
    registry.WriteInteger(QStringLiteral("designer_startup_y"), AForm->pos().y());
    registry.WriteInteger(QStringLiteral("designer_startup_x"), AForm->pos().x());
    registry.WriteInteger(QStringLiteral("designer_startup_width"), AForm->width());
    registry.WriteInteger(QStringLiteral("designer_startup_height"), AForm->height());
}

}  // namespace zel
