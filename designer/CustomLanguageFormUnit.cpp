/*
 * Lists the languages of a localization store in a three-column tree and runs Add, Change, Export
 * and Remove through QActions, each mirrored by a push button. Every row keeps a pointer to its
 * TLanguage in column 0's user data. Each command reads the current row, calls the store, and then
 * refills or drops that row. Files are chosen and help is shown through replaceable std::function
 * members, which the constructor fills with QFileDialog defaults. Change reads its file through
 * ReadChangedLanguageFile, which checks the text encoding first, while Add goes straight to
 * ReadLanguageFile.
 */
#include "designer/CustomLanguageFormUnit.h"

#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStringDecoder>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zel::designer {

QStringList ReadChangedLanguageFile(const QString& AFileName) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZELException(file.errorString());
    // Only as much as a language may hold is looked at; a larger file is
    // refused by the reader below.
    const QByteArray head = file.read(2 * MaxLanguageTextLength + 4);
    file.close();
    // A file that opens with either byte-order mark skips the check below, because its encoding is
    // taken from the mark.
    const bool marked = head.startsWith("\xFF\xFE") || head.startsWith("\xEF\xBB\xBF");
    if (!marked) {
        // The decoder is stateless and sees only the head, which is enough to find bytes that are
        // not valid in the system encoding and to refuse the file before the full read.
        QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(head);
        if (decoder.hasError())
            throw ELocalizationError(LocalizedText(QStringLiteral("LANGUAGE_FILE_ENCODING_UNKNOWN")));
    }
    // The file is reopened here by name; the bytes read above served only the encoding check.
    return ReadLanguageFile(AFileName, true);
}

namespace {

const QString kHelpTopic = QStringLiteral("html/designer/designer_menu_bar.html#language");

QString TextFilesFilter() {
    // Takes the text before the first '|' of the localized filter; with no '|' the whole text is
    // the filter.
    return LocalizedText(QStringLiteral("LANGUAGE_FILE_FILTER")).split(QLatin1Char('|')).value(0);
}

}  // namespace

TCustomLanguageForm::TCustomLanguageForm(TLocalizationStore& AStore, QWidget* AOwner)
    : TZELUIStateForm(AOwner), FStore(AStore) {
    setObjectName(QStringLiteral("CustomLanguageForm"));
    setWindowTitle(QStringLiteral("Custom Languages"));
    setFixedSize(436, 216);

    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("LanguageListView"));
    FList->setColumnCount(3);
    FList->setHeaderLabels({QStringLiteral("Language name"), QStringLiteral("Translated by"), QStringLiteral("Version")});
    FList->setRootIsDecorated(false);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setColumnWidth(0, 113);
    FList->setColumnWidth(1, 110);
    FList->setColumnWidth(2, 110);

    // Each action is parented to the form, so it lives as long as the form does.
    auto makeAction = [this](const char* AName, const char* AText) {
        auto* action = new QAction(QString::fromLatin1(AText), this);
        action->setObjectName(QString::fromLatin1(AName));
        return action;
    };
    FAdd = makeAction("acAddLanguage", "&Add...");
    FChange = makeAction("acChangeLanguage", "&Change...");
    FExport = makeAction("acExportLanguage", "&Export...");
    FDelete = makeAction("acDeleteLanguage", "&Remove");
    FHelp = makeAction("acHelp", "&Help");

    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    ConnectCommand(ok, &QPushButton::clicked, this, &QDialog::accept);
    SetCancelButton(ok);
    buttons->addWidget(ok);
    FButtons.append(ok);
    // Each pair names a button and its action. The button only triggers the action, so the action
    // stays the one place that runs the command and holds the enabled state.
    const std::pair<const char*, QAction*> bound[] = {{"AddButton1", FAdd},
                                                      {"ChangeButton1", FChange},
                                                      {"ExportButton1", FExport},
                                                      {"DeleteButton", FDelete},
                                                      {"HelpButton", FHelp}};
    for (const auto& [name, action] : bound) {
        auto* button = new QPushButton(action->text(), this);
        button->setObjectName(QString::fromLatin1(name));
        QAction* command = action;
        connect(button, &QPushButton::clicked, command, &QAction::trigger);
        // The button shows its command's caption and state.
        connect(command, &QAction::changed, button, [button, command] {
            button->setText(command->text());
            button->setEnabled(command->isEnabled());
        });
        buttons->addWidget(button);
        FButtons.append(button);
    }
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(FList, 1);
    layout->addLayout(buttons);

    ConnectCommand(FAdd, &QAction::triggered, this, &TCustomLanguageForm::AddLanguage);
    ConnectCommand(FChange, &QAction::triggered, this, &TCustomLanguageForm::ChangeLanguage);
    ConnectCommand(FExport, &QAction::triggered, this, &TCustomLanguageForm::ExportLanguage);
    ConnectCommand(FDelete, &QAction::triggered, this, &TCustomLanguageForm::DeleteLanguage);
    // With no ShowHelpTopic handler set, Help does nothing.
    ConnectCommand(FHelp, &QAction::triggered, this, [this] {
        if (ShowHelpTopic)
            ShowHelpTopic(kHelpTopic);
    });
    // Any change of selection re-runs UpdateActions, so Change, Export and Remove follow whether a
    // row is selected.
    connect(FList, &QTreeWidget::itemSelectionChanged, this, &TCustomLanguageForm::UpdateActions);

    // These are defaults only: a caller may swap them after construction. An empty result means no
    // file was chosen.
    ChooseOpenFile = [](QWidget* AOwner) {
        return QFileDialog::getOpenFileName(AOwner, QString(), QString(), TextFilesFilter());
    };
    ChooseSaveFile = [](QWidget* AOwner, const QString& ATitle) {
        QFileDialog dialog(AOwner, QString(), ATitle, TextFilesFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        // A cancelled dialog or an empty selection yields an empty string, which Add, Change and
        // Export all treat as doing nothing.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };

    // Adds one row per supported language, in store index order.
    for (int i = 0; i < FStore.SupportedLanguageCount(); ++i)
        AddRow(FStore.GetLanguage(i));
    // Sets the row-dependent actions before the form first shows; their buttons follow through the
    // changed connection.
    UpdateActions();
}

void TCustomLanguageForm::AfterLocalization() {
    // The Remove caption is rebuilt from its localized text with '&' in front, so its first letter
    // stays the accelerator.
    FDelete->setText(QLatin1Char('&') + LocalizedText(QStringLiteral("CAPTION_REMOVE")));
    // German captions are longer: every button takes the widest one's width.
    if (FStore.CurrentLanguageTitle() == QLatin1String("Deutsch")) {
        int widest = 0;
        for (QPushButton* button : FButtons)
            widest = std::max(widest, button->sizeHint().width());
        for (QPushButton* button : FButtons)
            button->setFixedWidth(widest + 5);
        // The form widens to fit. For example, a list 300 wide and a widest button of 90 give 300
        // + 90 + 5 + 13 + 10 = 418.
        setFixedWidth(FList->width() + widest + 5 + 13 + 10);
    }
}

TLanguage* TCustomLanguageForm::LanguageOf(const QTreeWidgetItem* AItem) {
    // FillRow stores the pointer as void* under Qt::UserRole in column 0. A null item gives null.
    return AItem ? static_cast<TLanguage*>(AItem->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

void TCustomLanguageForm::FillRow(QTreeWidgetItem* AItem, TLanguage* ALanguage) {
    AItem->setText(0, ALanguage->Title());
    AItem->setText(1, ALanguage->Info());
    AItem->setText(2, ALanguage->Version());
    AItem->setData(0, Qt::UserRole, QVariant::fromValue<void*>(ALanguage));
}

void TCustomLanguageForm::AddRow(TLanguage* ALanguage) {
    if (ALanguage)
        FillRow(new QTreeWidgetItem(FList), ALanguage);
}

TLanguage* TCustomLanguageForm::SelectedLanguage() const { return LanguageOf(FList->currentItem()); }

void TCustomLanguageForm::UpdateActions() {
    // Needs both a current item and a selected one. Add and Help are not touched here and keep
    // their default enabled state.
    const bool selected = FList->currentItem() != nullptr && !FList->selectedItems().isEmpty();
    FChange->setEnabled(selected);
    FExport->setEnabled(selected);
    FDelete->setEnabled(selected);
}

void TCustomLanguageForm::AddLanguage() {
    const QString fileName = ChooseOpenFile ? ChooseOpenFile(this) : QString();
    if (!fileName.isEmpty()) {
        try {
            // Uses ReadLanguageFile directly, so Add does no encoding check. A read or store error
            // is shown in a message box and adds no row.
            AddRow(FStore.AddCustomLanguage(ReadLanguageFile(fileName)));
        } catch (const std::exception& AError) {
            ShowError(this, QString::fromUtf8(AError.what()));
        }
    }
    // Focus returns to the list whether the add succeeded, failed or was cancelled.
    FList->setFocus();
}

void TCustomLanguageForm::ChangeLanguage() {
    QTreeWidgetItem* item = FList->currentItem();
    TLanguage* language = LanguageOf(item);
    if (!language)
        return;
    // Only a TCustomLanguage can be replaced. Any other language gets a warning before a file
    // dialog opens.
    auto* custom = dynamic_cast<TCustomLanguage*>(language);
    if (!custom) {
        ShowWarning(this, LocalizedText(QStringLiteral("CHANGE_STANDART_LANGUAGE_MESSAGE")));
        return;
    }
    const QString fileName = ChooseOpenFile ? ChooseOpenFile(this) : QString();
    if (!fileName.isEmpty()) {
        try {
            FStore.ChangeCustomLanguage(custom, ReadChangedLanguageFile(fileName));
            // The same row is refilled once the store accepts the new text, since the title, info
            // and version may have changed. On an exception the row keeps its old values.
            FillRow(item, custom);
        } catch (const std::exception& AError) {
            ShowError(this, QString::fromUtf8(AError.what()));
        }
    }
    FList->setFocus();
}

void TCustomLanguageForm::ExportLanguage() {
    TLanguage* language = SelectedLanguage();
    if (!language)
        return;
    // Any language, built-in or user, can be exported. Its title goes to the save dialog as the
    // starting path.
    const QString fileName = ChooseSaveFile ? ChooseSaveFile(this, language->Title()) : QString();
    if (!fileName.isEmpty()) {
        try {
            FStore.ExportLanguage(language, fileName);
        } catch (const std::exception& AError) {
            ShowError(this, QString::fromUtf8(AError.what()));
        }
    }
    FList->setFocus();
}

void TCustomLanguageForm::DeleteLanguage() {
    QTreeWidgetItem* item = FList->currentItem();
    TLanguage* language = LanguageOf(item);
    if (!language)
        return;
    auto* custom = dynamic_cast<TCustomLanguage*>(language);
    if (!custom) {
        ShowWarning(this, LocalizedText(QStringLiteral("DELETE_STANDART_LANGUAGE_MESSAGE")));
        FList->setFocus();
        return;
    }
    if (ShowWarningYesNo(this, LocalizedText(QStringLiteral("DELETE_LANGUAGE_PROMPT"))) == IDYES) {
        try {
            // The store deletes first, and the row goes only after that succeeds, so a failed
            // delete leaves the row and its language paired.
            FStore.DeleteCustomLanguage(custom);
            delete item;
        } catch (const std::exception& AError) {
            ShowError(this, QString::fromUtf8(AError.what()));
        }
    }
    FList->setFocus();
    // The current row changed with the removal, so the actions are re-evaluated.
    UpdateActions();
}

}  // namespace zel::designer
