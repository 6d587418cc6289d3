/*
 * Builds the options dialog as four tab pages whose controls are created with object names and
 * found again later only by those names through Control. It maps those controls to and from
 * manager options, proxy settings and the language choice. LoadManagerOptions fills the controls
 * and UpdateStates sets which ones are enabled. CanClose checks the password and folder and stores
 * a changed language, and SaveManagerOptions and the proxy methods read the controls back. A
 * second dialog edits the single colour-scheme row of an SQLite table, with its font stored as a
 * stream blob, and writes the result to the database and to the options it was given.
 */
#include "player/SettingsFormUnit.h"

#include "model/ZELStream.h"
#include "platform/Colors.h"
#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "player/CustomLanguageFormUnit.h"
#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "session/ZELManagerOptions.h"
#include "views/controls/FlatTabControl.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELPanels.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zel::player {

namespace {

// The table name is put into every SQL statement below with arg, so the create, select, insert and
// update statements all address the same table.
const QString kColorSchemeTable = QStringLiteral("color_scheme");

// These helpers only create a widget and set its object name; that name is the only handle other
// methods use to find the widget again.
QLabel* AddLabel(QWidget* AParent, const QString& AName) {
    auto* label = new QLabel(AParent);
    label->setObjectName(AName);
    return label;
}

QLineEdit* AddEdit(QWidget* AParent, const QString& AName) {
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    return edit;
}

QComboBox* AddCombo(QWidget* AParent, const QString& AName) {
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(AName);
    return combo;
}

}  // namespace

// ---- TSettingsForm ----

TSettingsForm::TSettingsForm(QWidget* AOwner, TSQLiteDatabase* ADatabase)
    : TPlayerDialog(AOwner, QStringLiteral("SettingsForm"), 468), FDatabase(ADatabase), FProxySettings(ADatabase),
      FTabs(new TFlatTabControl(MainPanel())), FPages(new QStackedWidget(MainPanel())) {
    setWindowTitle(QStringLiteral("Options"));
    AddCancelButton();
    FTabs->setObjectName(QStringLiteral("OptionsFlatTabControl"));
    FTabs->SetTabHeight(21);
    FTabs->SetTabs({QStringLiteral("General"), QStringLiteral("Administrative"), QStringLiteral("Password"),
                    QStringLiteral("Proxy Settings")});
    FTabs->setFixedHeight(23);
    Body()->addWidget(FTabs);
    Body()->addWidget(FPages, 1);
    // The page order matches the tab order, so tab N shows page N, and the Build calls below
    // address the pages by the same indexes.
    const char* pages[] = {"GeneralTabSheet", "AdminTabSheet", "PasswordTabSheet", "ProxyTabSheet"};
    for (const char* name : pages) {
        auto* page = new QWidget(FPages);
        page->setObjectName(QLatin1String(name) + QStringLiteral("Page"));
        FPages->addWidget(page);
    }
    BuildGeneral(FPages->widget(0));
    BuildAdmin(FPages->widget(1));
    BuildPassword(FPages->widget(2));
    BuildProxy(FPages->widget(3));
    // A negative active tab falls back to page 0 instead of an invalid stack index.
    connect(FTabs, &TFlatTabControl::OnTabChanged, this, [this] { FPages->setCurrentIndex(std::max(0, FTabs->ActiveTab())); });
    SetActiveTab(0);
    // Proxy settings are read only when there is a database. A database error is reported but the
    // dialog is still built, keeping the settings as constructed. The controls receive these
    // values later, in AfterLocalization.
    try {
        if (FDatabase)
            FProxySettings.LoadProxySettings();
    } catch (const ESQLiteException& E) {
        ShowDatabaseException(this, E);
    }
}

// CanClose uses this to jump to the page that holds an invalid field; the page follows the tab's
// own index after it is set.
void TSettingsForm::SetActiveTab(int AIndex) {
    FTabs->SetActiveTab(AIndex);
    FPages->setCurrentIndex(std::max(0, FTabs->ActiveTab()));
}

QCheckBox* TSettingsForm::AddCheck(QWidget* AParent, const QString& AName) {
    auto* check = new QCheckBox(AParent);
    check->setObjectName(AName);
    return check;
}

// The colour scheme and language combos are connected here but filled later: the scheme list by
// LoadManagerOptions and the languages by FillLanguageCombo.
void TSettingsForm::BuildGeneral(QWidget* APage) {
    auto* column = new QVBoxLayout(APage);
    auto* order = new QGroupBox(APage);
    order->setObjectName(QStringLiteral("ItemOrderGroupBox"));
    auto* orderRows = new QVBoxLayout(order);
    orderRows->addWidget(AddCheck(order, QStringLiteral("RandomQuestionsCheckBox")));
    orderRows->addWidget(AddCheck(order, QStringLiteral("RandomChoicesCheckBox")));
    column->addWidget(order);
    auto* buttons = new QGroupBox(APage);
    buttons->setObjectName(QStringLiteral("ButtonsGroupBox"));
    auto* buttonRows = new QVBoxLayout(buttons);
    for (const char* name : {"PreviousAndReviewCheckBox", "EnableShowAnswerButtonCheckBox", "EnablePauseButtonCheckBox",
                             "EnableViewAnswersButtonCheckBox"})
        buttonRows->addWidget(AddCheck(buttons, QLatin1String(name)));
    column->addWidget(buttons);
    auto* other = new QGroupBox(APage);
    other->setObjectName(QStringLiteral("OtherGroupBox"));
    auto* grid = new QGridLayout(other);
    grid->addWidget(AddLabel(other, QStringLiteral("FontSizeStaticText")), 0, 0);
    grid->addWidget(AddCombo(other, QStringLiteral("FontSizeComboBox")), 0, 1);
    grid->addWidget(AddLabel(other, QStringLiteral("ColorSchemeLabel")), 1, 0);
    QComboBox* scheme = AddCombo(other, QStringLiteral("ColorSchemeComboBox"));
    grid->addWidget(scheme, 1, 1);
    grid->addWidget(AddLabel(other, QStringLiteral("LanguageLabel")), 2, 0);
    QComboBox* language = AddCombo(other, QStringLiteral("LanguageComboBox"));
    grid->addWidget(language, 2, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(other);
    column->addStretch(1);
    // activated fires only on a user's choice, so setCurrentIndex calls elsewhere in this file do
    // not run these handlers again.
    ConnectCommand(scheme, qOverload<int>(&QComboBox::activated), this, &TSettingsForm::ColorSchemeChosen);
    ConnectCommand(language, qOverload<int>(&QComboBox::activated), this, &TSettingsForm::LanguageChosen);
}

void TSettingsForm::BuildAdmin(QWidget* APage) {
    auto* column = new QVBoxLayout(APage);
    auto* restrictions = new QGroupBox(APage);
    restrictions->setObjectName(QStringLiteral("RestrictionsGroupBox"));
    auto* rows = new QVBoxLayout(restrictions);
    for (const char* name :
         {"DisableShowRealExamAndQuestionNumber", "DisableDeleteHistoryCheckBox", "DisableEditExamListCheckBox",
          "DisableSelectingQuestionSetMode", "DisableTurnOffTimerCheckBox", "DisableViewFilePropertiesCheckBox",
          "DisablePrintScoreReportCheckBox"})
        rows->addWidget(AddCheck(restrictions, QLatin1String(name)));
    column->addWidget(restrictions);
    auto* other = new QGroupBox(APage);
    other->setObjectName(QStringLiteral("OtherGroupBox2"));
    auto* otherRows = new QVBoxLayout(other);
    QCheckBox* scan = AddCheck(other, QStringLiteral("ScanFolderCheckBox"));
    otherRows->addWidget(scan);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(AddEdit(other, QStringLiteral("FolderNameEdit")), 1);
    auto* browse = new QPushButton(other);
    browse->setObjectName(QStringLiteral("BrowseButton"));
    folderRow->addWidget(browse);
    otherRows->addLayout(folderRow);
    QLabel* tip = AddLabel(other, QStringLiteral("ScanFolderTipStaticText"));
    tip->setWordWrap(true);
    otherRows->addWidget(tip);
    QCheckBox* reset = AddCheck(other, QStringLiteral("ResetCandidateNameCheckBox"));
    otherRows->addWidget(reset);
    auto* nameRow = new QHBoxLayout;
    // This label keeps the name DefaultCandidateNameCheckBox, and UpdateStates looks it up under
    // that name as a QLabel.
    nameRow->addWidget(AddLabel(other, QStringLiteral("DefaultCandidateNameCheckBox")));
    QLineEdit* name = AddEdit(other, QStringLiteral("DefaultCandidateNameEdit"));
    name->setMaxLength(18);
    nameRow->addWidget(name, 1);
    otherRows->addLayout(nameRow);
    column->addWidget(other);
    column->addStretch(1);
    // Toggling either box runs UpdateStates again, so the folder and default-name fields follow
    // the boxes at once.
    ConnectCommand(scan, &QCheckBox::toggled, this, &TSettingsForm::UpdateStates);
    ConnectCommand(reset, &QCheckBox::toggled, this, &TSettingsForm::UpdateStates);
    // The folder dialog starts at the folder currently typed. A cancelled dialog returns an empty
    // string, which leaves the edit unchanged.
    ConnectCommand(browse, &QPushButton::clicked, this, [this] {
        QLineEdit* edit = Control<QLineEdit>(QStringLiteral("FolderNameEdit"));
        const QString chosen = QFileDialog::getExistingDirectory(this, LocalizedText(QStringLiteral("BROWSE_FOLDER_COMMENT")),
                                                                 edit->text());
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
}

void TSettingsForm::BuildPassword(QWidget* APage) {
    auto* column = new QVBoxLayout(APage);
    QCheckBox* use = AddCheck(APage, QStringLiteral("UseAdminPasswordCheckBox"));
    column->addWidget(use);
    QLabel* comment = AddLabel(APage, QStringLiteral("AdminPasswordCommentStaticText"));
    comment->setWordWrap(true);
    column->addWidget(comment);
    auto* grid = new QGridLayout;
    grid->addWidget(AddLabel(APage, QStringLiteral("PasswordStaticText")), 0, 0);
    QLineEdit* password = AddEdit(APage, QStringLiteral("PasswordEdit"));
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(password, 0, 1);
    grid->addWidget(AddLabel(APage, QStringLiteral("ConfirmPasswordStaticText")), 1, 0);
    QLineEdit* confirm = AddEdit(APage, QStringLiteral("ConfirmPasswordEdit"));
    confirm->setEchoMode(QLineEdit::Password);
    grid->addWidget(confirm, 1, 1);
    column->addLayout(grid);
    column->addWidget(AddCheck(APage, QStringLiteral("RequestPasswordOnBeginExamCheckBox")));
    column->addWidget(AddCheck(APage, QStringLiteral("RequestPasswordOnViewHistoryCheckBox")));
    column->addStretch(1);
    ConnectCommand(use, &QCheckBox::toggled, this, &TSettingsForm::UpdateStates);
    // Only edits typed by the user count. FFilling also blocks the flag while LoadManagerOptions
    // writes the fields.
    auto changed = [this] {
        if (!FFilling)
            FPasswordWasChanged = true;
    };
    // textEdited is not emitted by setText, so the text LoadManagerOptions puts into the edits
    // does not mark the password as changed.
    connect(password, &QLineEdit::textEdited, this, changed);
    connect(confirm, &QLineEdit::textEdited, this, changed);
}

// The protocol combo starts empty; AfterLocalization fills it once.
void TSettingsForm::BuildProxy(QWidget* APage) {
    auto* column = new QVBoxLayout(APage);
    QCheckBox* use = AddCheck(APage, QStringLiteral("chkProxy"));
    column->addWidget(use);
    auto* grid = new QGridLayout;
    grid->addWidget(AddLabel(APage, QStringLiteral("stProxyAddres")), 0, 0);
    grid->addWidget(AddEdit(APage, QStringLiteral("txtProxyAddres")), 0, 1);
    grid->addWidget(AddLabel(APage, QStringLiteral("stProxyPort")), 1, 0);
    grid->addWidget(AddEdit(APage, QStringLiteral("txtProxyPort")), 1, 1);
    grid->addWidget(AddLabel(APage, QStringLiteral("stProxyProtocol")), 2, 0);
    grid->addWidget(AddCombo(APage, QStringLiteral("cbProxyProtocol")), 2, 1);
    column->addLayout(grid);
    QCheckBox* auth = AddCheck(APage, QStringLiteral("chkProxyAuth"));
    column->addWidget(auth);
    auto* authGrid = new QGridLayout;
    authGrid->addWidget(AddLabel(APage, QStringLiteral("stProxyUsername")), 0, 0);
    authGrid->addWidget(AddEdit(APage, QStringLiteral("txtUsername")), 0, 1);
    authGrid->addWidget(AddLabel(APage, QStringLiteral("stProxyPassword")), 1, 0);
    QLineEdit* password = AddEdit(APage, QStringLiteral("txtPassword"));
    password->setEchoMode(QLineEdit::Password);
    authGrid->addWidget(password, 1, 1);
    column->addLayout(authGrid);
    column->addStretch(1);
    ConnectCommand(use, &QCheckBox::toggled, this, &TSettingsForm::UpdateStates);
    ConnectCommand(auth, &QCheckBox::toggled, this, &TSettingsForm::UpdateStates);
}

// The second "other" group takes the first one's localized title, so both show the same caption.
void TSettingsForm::AfterLocalization() {
    if (auto* other = Control<QGroupBox>(QStringLiteral("OtherGroupBox")))
        Control<QGroupBox>(QStringLiteral("OtherGroupBox2"))->setTitle(other->title());
    FillLanguageCombo();
    // The endsWith check keeps repeated localization from adding a second colon.
    if (auto* label = Control<QLabel>(QStringLiteral("LanguageLabel")))
        if (!label->text().endsWith(QLatin1Char(':')))
            label->setText(label->text() + QLatin1Char(':'));
    // The proxy tab from the stored row (the password only into its edit).
    Control<QCheckBox>(QStringLiteral("chkProxy"))->setChecked(FProxySettings.UseProxy);
    Control<QCheckBox>(QStringLiteral("chkProxyAuth"))->setChecked(FProxySettings.ProxyAuth);
    Control<QLineEdit>(QStringLiteral("txtProxyAddres"))->setText(FProxySettings.ProxyAddres);
    Control<QLineEdit>(QStringLiteral("txtProxyPort"))->setText(FProxySettings.ProxyPort);
    QComboBox* protocol = Control<QComboBox>(QStringLiteral("cbProxyProtocol"));
    // The protocol items are added only once. The stored index is clamped: 5 with three items
    // gives 2, and -1 gives 0.
    if (protocol->count() == 0)
        protocol->addItems({QStringLiteral("HTTPS"), QStringLiteral("SOCKS4"), QStringLiteral("SOCKS5")});
    protocol->setCurrentIndex(std::clamp(FProxySettings.ProxyProtocol, 0, protocol->count() - 1));
    Control<QLineEdit>(QStringLiteral("txtUsername"))->setText(FProxySettings.UserName);
    Control<QLineEdit>(QStringLiteral("txtPassword"))->setText(FProxySettings.Password);
    // Runs last, so the enabled states match the checkboxes just set.
    UpdateStates();
}

// Rebuilds the list from the localization store and always puts the custom-language entry last,
// which LanguageChosen relies on. Row 0 stays selected when the store is in automatic mode or
// nothing matches. For example, titles A, B, C with C current give the rows A, B, C, custom and
// selection 2. The selection is also recorded as the applied index that LanguageIsChange compares
// against.
void TSettingsForm::FillLanguageCombo() {
    QComboBox* combo = Control<QComboBox>(QStringLiteral("LanguageComboBox"));
    combo->clear();
    TLocalizationStore* store = GlobalLocalizationStore();
    int selected = 0;
    if (store) {
        const QList<TLanguageListEntry> languages = store->GetLanguageList();
        for (int i = 0; i < languages.size(); ++i) {
            combo->addItem(languages[i].Title);
            // An entry with a null language never matches, even when the current language is null
            // as well.
            if (!store->Auto() && languages[i].Language && languages[i].Language == store->CurrentLanguage())
                selected = i;
        }
    } else {
        combo->addItem(LocalizedText(QStringLiteral("DEFAULT_LANGUAGE")));
    }
    combo->addItem(LocalizedText(QStringLiteral("CUSTOM_LANGUAGE_CAPTION")));
    combo->setCurrentIndex(selected);
    FLanguageComboBoxItemIndex = selected;
}

void TSettingsForm::LanguageChosen(int AIndex) {
    QComboBox* combo = Control<QComboBox>(QStringLiteral("LanguageComboBox"));
    // Any row but the last is a plain choice. Choosing the applied row again clears the pending
    // title.
    if (AIndex != combo->count() - 1) {
        // A choice not yet applied outlives a visit to the custom languages.
        FLanguageChoice = AIndex == FLanguageComboBoxItemIndex ? QString() : combo->itemText(AIndex);
        return;
    }
    // The custom language dialog runs modally, and its changes to the store show only after the
    // refill.
    auto form = TZELUIStateForm::Create<TCustomLanguageForm>(this);
    form->exec();
    // The refill shows the language that is current now: removing the
    // current custom language made the first one current, and the rows
    // after the removed one moved up.
    FillLanguageCombo();
    // The pending choice is found again by title, since rows may have moved. A title that is gone,
    // or that matches only the custom row, leaves the refill's selection.
    const int chosen = FLanguageChoice.isEmpty() ? -1 : combo->findText(FLanguageChoice, Qt::MatchExactly);
    if (chosen >= 0 && chosen < combo->count() - 1)
        combo->setCurrentIndex(chosen);
}

// Index 2 opens the custom scheme dialog with the same database and options. Cancelling it puts
// the combo back on the previous choice; an accepted dialog or any other choice becomes the new
// previous index.
void TSettingsForm::ColorSchemeChosen(int AIndex) {
    QComboBox* combo = Control<QComboBox>(QStringLiteral("ColorSchemeComboBox"));
    if (AIndex == 2) {
        auto form = TZELUIStateForm::Create<TColorSchemeForm>(this, FDatabase,
                                                              const_cast<TManagerOptions*>(FOptionsLink));
        if (form->exec() != QDialog::Accepted) {
            combo->setCurrentIndex(FColorSchemeComboBoxOldItemIndex);
            return;
        }
    }
    FColorSchemeComboBoxOldItemIndex = combo->currentIndex();
}

// Every enabled state is derived from checkbox states alone, so this can run any number of times.
// The proxy credential fields need both proxy and authentication checked. When proxy is off, the
// authentication box is disabled but keeps its check.
void TSettingsForm::UpdateStates() {
    const bool scan = Control<QCheckBox>(QStringLiteral("ScanFolderCheckBox"))->isChecked();
    Control<QLineEdit>(QStringLiteral("FolderNameEdit"))->setEnabled(scan);
    Control<QPushButton>(QStringLiteral("BrowseButton"))->setEnabled(scan);
    const bool reset = Control<QCheckBox>(QStringLiteral("ResetCandidateNameCheckBox"))->isChecked();
    Control<QLineEdit>(QStringLiteral("DefaultCandidateNameEdit"))->setEnabled(reset);
    Control<QLabel>(QStringLiteral("DefaultCandidateNameCheckBox"))->setEnabled(reset);
    const bool password = Control<QCheckBox>(QStringLiteral("UseAdminPasswordCheckBox"))->isChecked();
    for (const char* name : {"PasswordEdit", "ConfirmPasswordEdit"})
        Control<QLineEdit>(QLatin1String(name))->setEnabled(password);
    for (const char* name : {"RequestPasswordOnBeginExamCheckBox", "RequestPasswordOnViewHistoryCheckBox"})
        Control<QCheckBox>(QLatin1String(name))->setEnabled(password);
    const bool proxy = Control<QCheckBox>(QStringLiteral("chkProxy"))->isChecked();
    const bool auth = proxy && Control<QCheckBox>(QStringLiteral("chkProxyAuth"))->isChecked();
    for (const char* name : {"txtProxyAddres", "txtProxyPort"})
        Control<QLineEdit>(QLatin1String(name))->setEnabled(proxy);
    Control<QComboBox>(QStringLiteral("cbProxyProtocol"))->setEnabled(proxy);
    Control<QCheckBox>(QStringLiteral("chkProxyAuth"))->setEnabled(proxy);
    for (const char* name : {"txtUsername", "txtPassword"})
        Control<QLineEdit>(QLatin1String(name))->setEnabled(auth);
}

namespace {

// Pairs a checkbox object name with a pointer to the bool option it mirrors, so loading and saving
// walk one table and cannot drift apart.
struct TCheckOption {
    const char* Control;
    bool TManagerOptions::*Option;
};

// Every name here must match a checkbox created by one of the Build methods above, since the
// Control result is used directly.
const TCheckOption kCheckOptions[] = {
    {"RandomQuestionsCheckBox", &TManagerOptions::RandomQuestions},
    {"RandomChoicesCheckBox", &TManagerOptions::RandomChoices},
    {"PreviousAndReviewCheckBox", &TManagerOptions::EnablePreviousAndReviewButtons},
    {"EnableShowAnswerButtonCheckBox", &TManagerOptions::EnableShowAnswerButton},
    {"EnablePauseButtonCheckBox", &TManagerOptions::EnablePauseButton},
    {"EnableViewAnswersButtonCheckBox", &TManagerOptions::EnableViewAnswersButton},
    {"DisableShowRealExamAndQuestionNumber", &TManagerOptions::DisableShowRealExamAndQuestionNumber},
    {"DisableDeleteHistoryCheckBox", &TManagerOptions::DisableDeleteHistory},
    {"DisableEditExamListCheckBox", &TManagerOptions::DisableEditExamList},
    {"DisableSelectingQuestionSetMode", &TManagerOptions::DisableSelectingQuestionSetMode},
    {"DisableTurnOffTimerCheckBox", &TManagerOptions::DisableTurnOffTimer},
    {"DisableViewFilePropertiesCheckBox", &TManagerOptions::DisableViewFileProperties},
    {"DisablePrintScoreReportCheckBox", &TManagerOptions::DisablePrintScoreReport},
    {"ScanFolderCheckBox", &TManagerOptions::ScanFolder},
    {"ResetCandidateNameCheckBox", &TManagerOptions::ResetCandidateName},
    {"UseAdminPasswordCheckBox", &TManagerOptions::UseAdminPassword},
    {"RequestPasswordOnBeginExamCheckBox", &TManagerOptions::RequestAdminPasswordOnBeginExam},
    {"RequestPasswordOnViewHistoryCheckBox", &TManagerOptions::RequestAdminPasswordOnViewHistory},
};

}  // namespace

// The options are kept by address and later handed to the colour scheme dialog, so they have to
// outlive that use.
void TSettingsForm::LoadManagerOptions(const TManagerOptions& AOptions) {
    Localize();
    FOptionsLink = &AOptions;
    // FFilling stays raised for the whole fill and is dropped before UpdateStates.
    FFilling = true;
    for (const TCheckOption& check : kCheckOptions)
        Control<QCheckBox>(QLatin1String(check.Control))->setChecked(AOptions.*check.Option);
    QComboBox* size = Control<QComboBox>(QStringLiteral("FontSizeComboBox"));
    // The font-size and scheme lists come from one localized string split at '|', added only the
    // first time. An out-of-range stored font index falls back to 0, while the scheme index is
    // clamped, so 7 with three items becomes 2.
    if (size->count() == 0)
        size->addItems(LocalizedText(QStringLiteral("FontSizeComboBox")).split(QLatin1Char('|')));
    size->setCurrentIndex(AOptions.FontSizeIndex >= 0 && AOptions.FontSizeIndex < size->count() ? AOptions.FontSizeIndex
                                                                                                 : 0);
    QComboBox* scheme = Control<QComboBox>(QStringLiteral("ColorSchemeComboBox"));
    if (scheme->count() == 0)
        scheme->addItems(LocalizedText(QStringLiteral("ColorSchemeComboBox")).split(QLatin1Char('|')));
    scheme->setCurrentIndex(std::clamp(AOptions.ColorScheme, 0, scheme->count() - 1));
    // Recorded so that ColorSchemeChosen can go back to this entry if the custom dialog is
    // cancelled.
    FColorSchemeComboBoxOldItemIndex = scheme->currentIndex();
    Control<QLineEdit>(QStringLiteral("FolderNameEdit"))->setText(AOptions.FolderName);
    // The prompt shows in an empty field without becoming the name.
    QLineEdit* name = Control<QLineEdit>(QStringLiteral("DefaultCandidateNameEdit"));
    name->setText(AOptions.DefaultCandidateName);
    name->setPlaceholderText(LocalizedText(QStringLiteral("CANDIDATE_NAME_PROMT")));
    // The stored password is a hash: the edits show a stand-in of the same
    // kind, and only a typed change replaces it.
    FHadPassword = AOptions.UseAdminPassword && AOptions.HasAdminPassword();
    const QString standIn = FHadPassword ? QStringLiteral("********") : QString();
    Control<QLineEdit>(QStringLiteral("PasswordEdit"))->setText(standIn);
    Control<QLineEdit>(QStringLiteral("ConfirmPasswordEdit"))->setText(standIn);
    // With no stored password the flag starts set, so whatever is in the edits is checked by
    // CanClose and saved. With one, the flag stays clear until the user types.
    FPasswordWasChanged = !FHadPassword;
    FFilling = false;
    UpdateStates();
}

// The checkbox loop runs first, because the tests below read ResetCandidateName and
// UseAdminPassword from the values just saved, not from those that were loaded.
void TSettingsForm::SaveManagerOptions(TManagerOptions& AOptions) const {
    for (const TCheckOption& check : kCheckOptions)
        AOptions.*check.Option = Control<QCheckBox>(QLatin1String(check.Control))->isChecked();
    AOptions.FontSizeIndex = Control<QComboBox>(QStringLiteral("FontSizeComboBox"))->currentIndex();
    AOptions.ColorScheme = Control<QComboBox>(QStringLiteral("ColorSchemeComboBox"))->currentIndex();
    AOptions.FolderName = Control<QLineEdit>(QStringLiteral("FolderNameEdit"))->text();
    // When reset is off, the stored default name is left as it was, not cleared.
    if (AOptions.ResetCandidateName)
        AOptions.DefaultCandidateName = Control<QLineEdit>(QStringLiteral("DefaultCandidateNameEdit"))->text();
    // Unchecking the password box clears the stored password. With it checked, the text put in by
    // LoadManagerOptions is never saved, because FPasswordWasChanged stays false until the user
    // types.
    if (!AOptions.UseAdminPassword)
        AOptions.SetAdminPassword(QString());
    else if (FPasswordWasChanged)
        AOptions.SetAdminPassword(Control<QLineEdit>(QStringLiteral("PasswordEdit"))->text());
}

// Returns the member after pulling the current control values into it, without touching the
// database.
TProxySettings TSettingsForm::ChosenProxySettings() {
    ReadProxyControls();
    return FProxySettings;
}

// The member is updated from the controls even when there is no database to write to. A write
// failure is reported and not rethrown.
void TSettingsForm::SaveProxySettings() {
    ReadProxyControls();
    if (!FDatabase)
        return;
    try {
        FProxySettings.SaveProxySettings();
    } catch (const ESQLiteException& E) {
        ShowDatabaseException(this, E);
    }
}

void TSettingsForm::ReadProxyControls() {
    FProxySettings.UseProxy = Control<QCheckBox>(QStringLiteral("chkProxy"))->isChecked();
    FProxySettings.ProxyAuth = Control<QCheckBox>(QStringLiteral("chkProxyAuth"))->isChecked();
    // Address and port are trimmed; user name and password are taken exactly as typed.
    FProxySettings.ProxyAddres = Control<QLineEdit>(QStringLiteral("txtProxyAddres"))->text().trimmed();
    FProxySettings.ProxyPort = Control<QLineEdit>(QStringLiteral("txtProxyPort"))->text().trimmed();
    FProxySettings.ProxyProtocol = Control<QComboBox>(QStringLiteral("cbProxyProtocol"))->currentIndex();
    FProxySettings.UserName = Control<QLineEdit>(QStringLiteral("txtUsername"))->text();
    FProxySettings.Password = Control<QLineEdit>(QStringLiteral("txtPassword"))->text();
}

// True when the visible row differs from the row FillLanguageCombo selected, including a row that
// was picked but not yet applied.
bool TSettingsForm::LanguageIsChange() const {
    return Control<QComboBox>(QStringLiteral("LanguageComboBox"))->currentIndex() != FLanguageComboBoxItemIndex;
}

// The password is checked first, then the scan folder, then the language. A failed check shows a
// warning, switches to the tab that holds the field, focuses it and returns false to keep the
// dialog open.
bool TSettingsForm::CanClose() {
    QLineEdit* password = Control<QLineEdit>(QStringLiteral("PasswordEdit"));
    // Only a new or typed password is checked. A mismatch is reported before an empty value, so
    // two empty edits give the empty-password message.
    if (Control<QCheckBox>(QStringLiteral("UseAdminPasswordCheckBox"))->isChecked() && FPasswordWasChanged) {
        const QString confirm = Control<QLineEdit>(QStringLiteral("ConfirmPasswordEdit"))->text();
        QString message;
        if (password->text() != confirm)
            message = LocalizedText(QStringLiteral("PASSWORDS_DONT_MATCH"));
        else if (password->text().isEmpty())
            message = LocalizedText(QStringLiteral("YOU_MUST_TYPE_PASSWORD"));
        if (!message.isEmpty()) {
            ShowWarning(this, message);
            SetActiveTab(2);
            password->setFocus();
            return false;
        }
    }
    // Checked after a new password passed too: a blank folder would only
    // fail at the next start.
    if (Control<QCheckBox>(QStringLiteral("ScanFolderCheckBox"))->isChecked()) {
        QLineEdit* folder = Control<QLineEdit>(QStringLiteral("FolderNameEdit"));
        // The trimmed text is written back, so surrounding spaces are also gone from what
        // SaveManagerOptions stores.
        folder->setText(folder->text().trimmed());
        if (folder->text().isEmpty()) {
            ShowWarning(this, LocalizedText(QStringLiteral("PLEASE_ENTER_FOLDER_NAME")));
            SetActiveTab(1);
            folder->setFocus();
            return false;
        }
    }
    if (LanguageIsChange()) {
        QComboBox* combo = Control<QComboBox>(QStringLiteral("LanguageComboBox"));
        bool stored = false;
        if (TLocalizationStore* store = GlobalLocalizationStore()) {
            const int index = combo->currentIndex();
            // Row 0 is stored under the title Auto instead of its displayed text; any other row is
            // stored by its title.
            const QString title = index == 0 ? QStringLiteral("Auto") : combo->itemText(index);
            // Stored now, not at exit: the restart below and a crash keep it.
            // A choice the settings file refused is said so, and a restart
            // would only come back in the language in use.
            stored = RunCommand(this, [store, &title] { store->StoreLanguageChoice(title); });
        }
        // The restart question is asked only when storing succeeded, and FRestartApplication is
        // set from the answer.
        if (stored)
            FRestartApplication =
                ShowWarningYesNo(this, LocalizedText(QStringLiteral("APPLY_LANGUAGE_MESSAGE"))) == IDYES;
    }
    return true;
}

// ---- colour scheme ----

QByteArray EncodeSchemeFont(const QString& AName, int ASize, int AStyleBits) {
    // Writes the name, size and style bits in that order, and DecodeSchemeFont reads them back in
    // the same order.
    TMemoryStream stream;
    WriteStreamString(AName, stream);
    WriteStreamInteger(ASize, stream);
    WriteStreamInteger(AStyleBits, stream);
    return stream.Bytes();
}

// The outputs are written only after every field has been read and checked, so a rejected or
// truncated blob leaves the caller's values untouched. The name must be non-empty and the size
// from 1 to 200, and only the four low style bits are kept, so 0x13 becomes 0x3. A stream error,
// raised as EZELException, returns false instead of propagating.
bool DecodeSchemeFont(const QByteArray& ABytes, QString& AName, int& ASize, int& AStyleBits) {
    try {
        TMemoryStream stream(ABytes);
        const QString name = ReadStreamString(stream);
        const int size = ReadStreamInteger(stream);
        const int bits = ReadStreamInteger(stream);
        if (name.isEmpty() || size <= 0 || size > 200)
            return false;
        AName = name;
        ASize = size;
        AStyleBits = bits & 0xF;
        return true;
    } catch (const EZELException&) {
        return false;
    }
}

// Creates the table with one seeded row when it is missing, then reads the row with the lowest id.
// If the table exists but is empty, a row is inserted, and its new id is returned with the row's
// default colours and no font. Colours are read only when both are non-null; they are masked to 24
// bits and converted from BGR order. A font blob that fails to decode leaves HasFont false.
TColorSchemeRow LoadColorSchemeRow(TSQLiteDatabase& ADatabase) {
    TColorSchemeRow row;
    ADatabase.CreateTableIfMissing(
        kColorSchemeTable,
        QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, back_color INTEGER, text_color INTEGER, "
                       "font_style BLOB DEFAULT NULL)")
            .arg(kColorSchemeTable),
        [&] {
            ADatabase.ExecSQL(QStringLiteral("INSERT INTO %1 (back_color, text_color) VALUES (?, ?)").arg(kColorSchemeTable),
                              {16777215, 0});
        });
    TSQLiteTable table = ADatabase.GetTable(
        QStringLiteral("SELECT id, back_color, text_color, font_style FROM %1 ORDER BY id LIMIT 1").arg(kColorSchemeTable));
    if (table.Count() == 0) {
        ADatabase.ExecSQL(QStringLiteral("INSERT INTO %1 (back_color, text_color) VALUES (?, ?)").arg(kColorSchemeTable),
                          {16777215, 0});
        row.ID = int(ADatabase.GetLastInsertRowID());
        return row;
    }
    row.ID = int(table.FieldAsInteger(0));
    if (!table.FieldIsNull(1) && !table.FieldIsNull(2)) {
        row.BackColor = BGRColor(unsigned(table.FieldAsInteger(1) & 0xFFFFFF));
        row.TextColor = BGRColor(unsigned(table.FieldAsInteger(2) & 0xFFFFFF));
    }
    if (!table.FieldIsNull(3))
        row.HasFont = DecodeSchemeFont(table.FieldAsBytes(3), row.FontName, row.FontSize, row.StyleBits);
    return row;
}

// Updates the row by the id read at load time. The font blob is written only when HasFont is set,
// so a row without a chosen font keeps whatever blob it had.
void SaveColorSchemeRow(TSQLiteDatabase& ADatabase, const TColorSchemeRow& ARow) {
    ADatabase.ExecSQL(QStringLiteral("UPDATE %1 SET back_color = ?, text_color = ? WHERE id = ?").arg(kColorSchemeTable),
                      {qint64(ColorToBGR(ARow.BackColor)), qint64(ColorToBGR(ARow.TextColor)), ARow.ID});
    if (ARow.HasFont) {
        TMemoryStream font(EncodeSchemeFont(ARow.FontName, ARow.FontSize, ARow.StyleBits));
        ADatabase.UpdateBlob(QStringLiteral("UPDATE %1 SET font_style = ? WHERE id = ?").arg(kColorSchemeTable), font,
                             {ARow.ID});
    }
}

TColorSchemeForm::TColorSchemeForm(QWidget* AOwner, TSQLiteDatabase* ADatabase, TManagerOptions* AOptions)
    : TPlayerDialog(AOwner, QStringLiteral("ColorSchemeForm"), 560), FDatabase(ADatabase), FOptionsLink(AOptions),
      FSample(new QLabel(MainPanel())) {
    setWindowTitle(QStringLiteral("Custom Color Scheme"));
    SetCentreOnScreen(true);
    AddCancelButton();
    auto* grid = new QGridLayout;
    auto* back = new QPushButton(MainPanel());
    back->setObjectName(QStringLiteral("BackgroundColorButton"));
    auto* text = new QPushButton(MainPanel());
    text->setObjectName(QStringLiteral("TextColorButton"));
    auto* font = new QPushButton(MainPanel());
    font->setObjectName(QStringLiteral("FontStyleButton"));
    auto* reset = new QPushButton(MainPanel());
    reset->setObjectName(QStringLiteral("ResetButton"));
    FSample->setObjectName(QStringLiteral("FontStyleLabel"));
    FSample->setAutoFillBackground(true);
    FSample->setMinimumHeight(60);
    FSample->setAlignment(Qt::AlignCenter);
    FSample->setFrameShape(QFrame::Box);
    // The dialog's default is OK; a push button that made itself the default
    // would be drawn as focused while the focus is elsewhere.
    for (QPushButton* button : {back, text, font, reset})
        button->setAutoDefault(false);
    // Remembered so that showEvent can put the focus on the background button.
    FFirstButton = back;
    grid->addWidget(back, 0, 0);
    grid->addWidget(text, 1, 0);
    grid->addWidget(font, 2, 0);
    // The sample spans the first three rows beside the colour and font buttons, with reset below
    // them.
    grid->addWidget(FSample, 0, 1, 3, 1);
    grid->addWidget(reset, 3, 0);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    // A cancelled colour dialog returns an invalid colour, which leaves the row unchanged.
    ConnectCommand(back, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(FRow.BackColor, this);
        if (chosen.isValid())
            SetBackgroundColor(chosen);
    });
    ConnectCommand(text, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(FRow.TextColor, this);
        if (chosen.isValid())
            SetTextColor(chosen);
    });
    ConnectCommand(font, &QPushButton::clicked, this, [this] {
        bool ok = false;
        // The font dialog starts from the current sample font, and ok stays false on cancel.
        const QFont chosen = QFontDialog::getFont(&ok, SampleFont(), this);
        if (ok)
            SetSampleFont(chosen);
    });
    ConnectCommand(reset, &QPushButton::clicked, this, &TColorSchemeForm::Reset);
    // A failed load is reported and the row keeps its default values, so the dialog still opens.
    if (FDatabase) {
        try {
            FRow = LoadColorSchemeRow(*FDatabase);
        } catch (const ESQLiteException& E) {
            ShowDatabaseException(this, E);
        }
    }
    // Without a stored font, the sample starts from the options' default font name and size.
    // HasFont stays false, so CanClose does not save that font as the custom one.
    if (!FRow.HasFont && FOptionsLink && !FOptionsLink->DefaultFontName.isEmpty()) {
        FRow.FontName = FOptionsLink->DefaultFontName;
        FRow.FontSize = FOptionsLink->DefaultFontSize;
    }
    ShowSample();
}

void TColorSchemeForm::showEvent(QShowEvent* AEvent) {
    // The three buttons are as wide as the widest of their localized
    // captions, with room around it.
    const QStringList names = {QStringLiteral("BackgroundColorButton"), QStringLiteral("TextColorButton"),
                               QStringLiteral("FontStyleButton")};
    // The widths come from the captions the buttons carry when shown, plus 10 pixels; hints of 80,
    // 95 and 70 make all three 105 wide.
    int widest = 0;
    for (const QString& name : names)
        if (auto* button = findChild<QPushButton*>(name))
            widest = std::max(widest, button->sizeHint().width() + 10);
    for (const QString& name : names)
        if (auto* button = findChild<QPushButton*>(name))
            button->setMinimumWidth(widest);
    TPlayerDialog::showEvent(AEvent);
    // The focus starts on the first choice, where the dialog draws it.
    FFirstButton->setFocus(Qt::TabFocusReason);
}

// An empty name or a non-positive size falls back to a fixed family and 10 points. The style bits
// are 1 bold, 2 italic, 4 underline and 8 strike-out.
QFont TColorSchemeForm::SampleFont() const {
    QFont font(FRow.FontName.isEmpty() ? QStringLiteral("Segoe UI") : FRow.FontName);
    font.setPointSize(FRow.FontSize > 0 ? FRow.FontSize : 10);
    font.setBold(FRow.StyleBits & 1);
    font.setItalic(FRow.StyleBits & 2);
    font.setUnderline(FRow.StyleBits & 4);
    font.setStrikeOut(FRow.StyleBits & 8);
    return font;
}

void TColorSchemeForm::SetBackgroundColor(const QColor& AColor) {
    FRow.BackColor = AColor;
    ShowSample();
}

void TColorSchemeForm::SetTextColor(const QColor& AColor) {
    FRow.TextColor = AColor;
    ShowSample();
}

// This is the reverse of SampleFont: a bold, underlined font gives 1 | 4 = 5. A font with no point
// size, which Qt reports as -1, is stored as 10.
void TColorSchemeForm::SetSampleFont(const QFont& AFont) {
    FRow.HasFont = true;
    FRow.FontName = AFont.family();
    FRow.FontSize = AFont.pointSize() > 0 ? AFont.pointSize() : 10;
    FRow.StyleBits = (AFont.bold() ? 1 : 0) | (AFont.italic() ? 2 : 0) | (AFont.underline() ? 4 : 0) |
                     (AFont.strikeOut() ? 8 : 0);
    ShowSample();
}

// The colours always return to white text background and black text. The font is replaced only
// when the options carry a default font name; otherwise the current choice stays.
void TColorSchemeForm::Reset() {
    FRow.BackColor = Qt::white;
    FRow.TextColor = Qt::black;
    if (FOptionsLink && !FOptionsLink->DefaultFontName.isEmpty()) {
        FRow.HasFont = true;
        FRow.FontName = FOptionsLink->DefaultFontName;
        FRow.FontSize = FOptionsLink->DefaultFontSize;
        FRow.StyleBits = int(FOptionsLink->DefaultFontStyles & 0xF);
    }
    ShowSample();
}

void TColorSchemeForm::ShowSample() {
    QPalette palette = FSample->palette();
    palette.setColor(QPalette::Window, FRow.BackColor);
    palette.setColor(QPalette::WindowText, FRow.TextColor);
    FSample->setPalette(palette);
    FSample->setFont(SampleFont());
    // The sample text is set only while the label is empty, so later calls just restyle it.
    if (FSample->text().isEmpty())
        FSample->setText(QStringLiteral("Text Example"));
}

// The database write comes first; if it fails, the dialog stays open and the options are not
// touched. The custom font fields are updated only when a font was chosen or loaded, while the
// colours are always written.
bool TColorSchemeForm::CanClose() {
    if (FDatabase) {
        try {
            SaveColorSchemeRow(*FDatabase, FRow);
        } catch (const ESQLiteException& E) {
            ShowDatabaseException(this, E);
            return false;
        }
    }
    if (FOptionsLink) {
        FOptionsLink->SetTextColor(FRow.TextColor);
        FOptionsLink->SetBackgroundColor(FRow.BackColor);
        if (FRow.HasFont) {
            FOptionsLink->CustomFontName = FRow.FontName;
            FOptionsLink->CustomFontSize = FRow.FontSize;
            FOptionsLink->CustomFontStyleBits = FRow.StyleBits;
        }
    }
    return true;
}

}  // namespace zel::player
