/*
 * A dialog that lists every language the global localization store supports, with buttons to add a
 * custom language from a file, export the selected language and remove a custom one. Each row
 * keeps a raw pointer to its TLanguage in column 0's UserRole data, and SelectedLanguage reads it
 * back. After each add or delete the whole list is rebuilt from the store by Fill. Errors thrown
 * as EZELException are shown in a message box and go no further.
 */
#include "player/CustomLanguageFormUnit.h"

#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "views/controls/ZELPanels.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zel::player {

TCustomLanguageForm::TCustomLanguageForm(QWidget* AOwner)
    : TPlayerDialog(AOwner, QStringLiteral("CustomLanguageForm"), 550), FList(new QTreeWidget(MainPanel())) {
    setWindowTitle(QStringLiteral("Custom Languages"));
    AddCancelButton();
    FList->setObjectName(QStringLiteral("LanguageListView"));
    FList->setRootIsDecorated(false);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setHeaderLabels({QStringLiteral("Language name"), QStringLiteral("Translated by"), QStringLiteral("Version")});
    FList->setMinimumHeight(220);
    auto* row = new QHBoxLayout;
    row->addWidget(FList, 1);
    auto* buttons = new QVBoxLayout;
    // Creates a button on the main panel, gives it an object name and stacks it in the column to
    // the right of the list.
    auto button = [&](const char* AName) {
        auto* result = new QPushButton(MainPanel());
        result->setObjectName(QLatin1String(AName));
        buttons->addWidget(result);
        return result;
    };
    QPushButton* add = button("AddButton1");
    QPushButton* exportButton = button("ExportButton1");
    QPushButton* remove = button("DeleteButton");
    buttons->addStretch(1);
    row->addLayout(buttons);
    Body()->addLayout(row);
    ConnectCommand(add, &QPushButton::clicked, this, [this] {
        // The focus returns to the list whether or not a file was chosen.
        const QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          LocalizedText(QStringLiteral("LANGUAGE_FILE_FILTER")));
        if (!name.isEmpty())
            AddLanguageFromFile(name);
        FList->setFocus();
    });
    ConnectCommand(exportButton, &QPushButton::clicked, this, [this] {
        if (!SelectedLanguage())
            return;
        QString name = QFileDialog::getSaveFileName(this, QString(), QString(),
                                                    LocalizedText(QStringLiteral("LANGUAGE_FILE_FILTER")));
        if (!name.isEmpty()) {
            // A name that doesn't end in .txt, compared case-insensitively, gets it appended:
            // "lang" becomes "lang.txt", while "LANG.TXT" is kept as it is.
            if (!name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
                name += QStringLiteral(".txt");
            ExportSelectedLanguage(name);
        }
        FList->setFocus();
    });
    ConnectCommand(remove, &QPushButton::clicked, this, [this] { DeleteSelectedLanguage(); });
    // Export and remove are enabled only while a row is selected; this runs on every selection
    // change and once after the first Fill.
    auto updateButtons = [this, exportButton, remove] {
        exportButton->setEnabled(SelectedLanguage() != nullptr);
        remove->setEnabled(SelectedLanguage() != nullptr);
    };
    connect(FList, &QTreeWidget::itemSelectionChanged, this, updateButtons);
    Fill();
    updateButtons();
    // The remove button is found again by its object name and given the localized caption with a
    // leading ampersand, which makes its first letter the mnemonic.
    if (QPushButton* del = findChild<QPushButton*>(QStringLiteral("DeleteButton")))
        del->setText(QStringLiteral("&") + LocalizedText(QStringLiteral("CAPTION_REMOVE")));
}

void TCustomLanguageForm::Fill() {
    // Clearing first means each call rebuilds the whole list; with no store, the list stays empty.
    FList->clear();
    TLocalizationStore* store = GlobalLocalizationStore();
    if (!store)
        return;
    for (int i = 0; i < store->SupportedLanguageCount(); ++i) {
        TLanguage* language = store->GetLanguage(i);
        auto* item = new QTreeWidgetItem(FList, {language->Title(), language->Info(), language->Version()});
        // The language is stored as void* so that SelectedLanguage can cast it back without a
        // registered metatype.
        item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(language));
    }
}

TLanguage* TCustomLanguageForm::SelectedLanguage() const {
    const QList<QTreeWidgetItem*> selected = FList->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    // In single selection mode at most one item is selected, so the first is the only one.
    return static_cast<TLanguage*>(selected.first()->data(0, Qt::UserRole).value<void*>());
}

bool TCustomLanguageForm::AddLanguageFromFile(const QString& AFileName) {
    TLocalizationStore* store = GlobalLocalizationStore();
    if (!store)
        return false;
    try {
        // ReadLanguageFile or AddCustomLanguage may throw, and the message is shown; a plain false
        // from AddCustomLanguage shows nothing and leaves the list unchanged.
        const QStringList lines = ReadLanguageFile(AFileName);
        if (!store->AddCustomLanguage(lines))
            return false;
    } catch (const EZELException& E) {
        ShowError(this, E.Message());
        return false;
    }
    Fill();
    // After the refill, the last row becomes the current item.
    FList->setCurrentItem(FList->topLevelItem(FList->topLevelItemCount() - 1));
    return true;
}

void TCustomLanguageForm::DeleteSelectedLanguage() {
    TLanguage* language = SelectedLanguage();
    TLocalizationStore* store = GlobalLocalizationStore();
    if (!language || !store)
        return;
    // Only a TCustomLanguage can be removed; any other language gets a warning and stays.
    auto* custom = dynamic_cast<TCustomLanguage*>(language);
    if (!custom) {
        ShowWarning(this, LocalizedText(QStringLiteral("DELETE_STANDART_LANGUAGE_MESSAGE")));
        FList->setFocus();
        return;
    }
    // Declining the prompt returns without refilling the list or moving the focus.
    if (ShowWarningYesNo(this, LocalizedText(QStringLiteral("DELETE_LANGUAGE_PROMPT"))) != IDYES)
        return;
    try {
        store->DeleteCustomLanguage(custom);
    } catch (const EZELException& E) {
        ShowError(this, E.Message());
    }
    // The list is refilled even when the deletion threw, so it shows whatever the store holds
    // afterwards.
    Fill();
    FList->setFocus();
}

bool TCustomLanguageForm::ExportSelectedLanguage(const QString& AFileName) {
    TLanguage* language = SelectedLanguage();
    TLocalizationStore* store = GlobalLocalizationStore();
    if (!language || !store)
        return false;
    try {
        // Returns true only when ExportLanguage finishes without throwing.
        store->ExportLanguage(language, AFileName);
    } catch (const EZELException& E) {
        ShowError(this, E.Message());
        return false;
    }
    return true;
}

}  // namespace zel::player
