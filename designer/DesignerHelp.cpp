/*
 * Turns a help topic name into a file below the common data folder and opens it with the system's
 * URL handler, carrying any "#" anchor over as the URL fragment; a topic whose file is missing
 * gives a localized notice instead.
 */
#include "designer/DesignerHelp.h"

#include "platform/Texts.h"
#include "services/RegistryManager.h"
#include "services/base/MessageBoxes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace zel {

const QString DesignerWebAddress = QStringLiteral("https://www.zelridazizerediz.com/");

QString HelpTopicPath(const QString& ATopic) {
    // The anchor is not part of the file.
    const QString file = ATopic.section(QLatin1Char('#'), 0, 0);
    // For "html/a.htm#x", section 0 gives "html/a.htm", which is joined to CommonDataFolder; a
    // topic without '#' is used whole.
    return QDir(CommonDataFolder).filePath(file);
}

void ShowHelpTopic(QWidget* AOwner, const QString& ATopic) {
    const QString path = HelpTopicPath(ATopic);
    if (!QFileInfo(path).isFile()) {
        ShowInformation(AOwner, LocalizedText(QStringLiteral("HELP_NOT_INSTALLED")));
        return;
    }
    QUrl url = QUrl::fromLocalFile(path);
    if (ATopic.contains(QLatin1Char('#')))
        url.setFragment(ATopic.section(QLatin1Char('#'), 1));
    QDesktopServices::openUrl(url);
}

}  // namespace zel
