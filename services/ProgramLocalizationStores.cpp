/*
 * Two localization stores share TLocalizationStore and differ only in the resource IDs they name
 * and in how the designer's store applies a string to a component. Each constructor calls
 * Initialize once its base is built. The designer's store lets the base handle a component first,
 * then sets titles and hints for progress bars, tool bars, docks, tool-bar labels and status bars.
 */
#include "services/ProgramLocalizationStores.h"

#include <QDockWidget>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

namespace zel {

TDesignerLocalizationStore* DesignerLocalization = nullptr;
TManagerLocalizationStore* ManagerLocalization = nullptr;

TDesignerLocalizationStore::TDesignerLocalizationStore(TSQLiteDatabase* ASQLiteDatabaseLink)
    : TLocalizationStore(ASQLiteDatabaseLink) {
    Initialize();
}

void TDesignerLocalizationStore::FillResourceIDLists(QStringList& AList) const {
    // Each entry pairs the common IDs with this program's own IDs, joined by ";", one entry per
    // language.
    AList.append(QStringLiteral("ENGLISH_COMMON;ENGLISH_DESIGNER"));
    AList.append(QStringLiteral("RUSSIAN_COMMON;RUSSIAN_DESIGNER"));
}

void TDesignerLocalizationStore::ProcessComponent(QObject* AComponent, const QString& ALocalizedString) const {
    // The base runs first, so every setting below replaces what it set on the same component.
    TLocalizationStore::ProcessComponent(AComponent, ALocalizedString);
    if (auto* progress = qobject_cast<QProgressBar*>(AComponent))
        progress->setToolTip(ALocalizedString);
    if (auto* toolBar = qobject_cast<QToolBar*>(AComponent)) {
        toolBar->setWindowTitle(ALocalizedString);
        toolBar->setToolTip(MakeHintText(ALocalizedString));
    }
    if (auto* dock = qobject_cast<QDockWidget*>(AComponent))
        dock->setWindowTitle(ALocalizedString);
    // A label on a tool bar shows its caption without a hint.
    if (auto* label = qobject_cast<QLabel*>(AComponent); label && qobject_cast<QToolBar*>(label->parentWidget()))
        label->setToolTip(QString());
    if (auto* statusBar = qobject_cast<QStatusBar*>(AComponent)) {
        // One piece per panel: the caption before the first ";", the hint
        // after it.
        const QStringList pieces = ALocalizedString.split(QLatin1Char('|'));
        const QList<QLabel*> panels = statusBar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        // Panels beyond the pieces, or pieces beyond the panels, are left alone: "Ready;Saved|Row"
        // gives panel 0 the text "Ready" and the hint "Saved", and panel 1 the text "Row" with no
        // hint.
        for (int i = 0; i < panels.size() && i < pieces.size(); ++i) {
            const qsizetype semicolon = pieces[i].indexOf(QLatin1Char(';'));
            panels[i]->setText(semicolon < 0 ? pieces[i] : pieces[i].left(semicolon));
            panels[i]->setToolTip(semicolon < 0 ? QString() : pieces[i].mid(semicolon + 1));
        }
    }
}

TManagerLocalizationStore::TManagerLocalizationStore(TSQLiteDatabase* ASQLiteDatabaseLink)
    : TLocalizationStore(ASQLiteDatabaseLink) {
    Initialize();
}

void TManagerLocalizationStore::FillResourceIDLists(QStringList& AList) const {
    // These entries name the player's IDs, not the designer's.
    AList.append(QStringLiteral("ENGLISH_COMMON;ENGLISH_PLAYER"));
    AList.append(QStringLiteral("RUSSIAN_COMMON;RUSSIAN_PLAYER"));
}

}  // namespace zel
