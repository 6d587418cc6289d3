/*
 * Builds the file properties dialog and checks its password choice before the dialog is accepted.
 * The dialog has a General page of read-only header values, a Statistics list, and a Password
 * page. LoadProperties must run before the dialog is shown. It fills the fields, keeps the stored
 * password in FSavedPassword while the two edits show placeholders, and resets
 * FPasswordWasChanged. Typing in either password edit sets that flag, and done() uses it to decide
 * between checking the typed pair and checking the saved password. After OK, ApplyPasswordChoice
 * writes the typed text, the saved password or nothing into the header.
 */
#include "designer/FilePropertiesFormUnit.h"

#include "model/ZELFileProperties.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/base/MessageBoxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zel::designer {

// The two placeholders differ from each other. If the author edits only one of the two edits, the
// pair no longer matches and done() refuses it.
const QString PasswordPlaceholder1 = QStringLiteral("11111111111111111111");
const QString PasswordPlaceholder2 = QStringLiteral("22222222222222222222");

// Differences are ORed together over every position instead of stopping at the first mismatch.
// Example: "abc" and "abd" have equal sizes, so the difference starts at 0. Positions 0 and 1 add
// nothing, position 2 adds 'c'^'d' = 1, and the result is false.
bool PasswordsEqual(const QString& A, const QString& B) {
    // Every position of the longer text is visited whatever the contents.
    const qsizetype n = std::max(A.size(), B.size());
    // A length mismatch alone makes the result false. Positions past the end of the shorter text
    // are read as 0.
    unsigned difference = unsigned(A.size() != B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned a = i < A.size() ? A.at(i).unicode() : 0u;
        const unsigned b = i < B.size() ? B.at(i).unicode() : 0u;
        difference |= a ^ b;
    }
    return difference == 0;
}

namespace {

// The password prompt takes at most this many characters, so a longer
// password could never be typed in again.
constexpr int kMaxPasswordLength = 30;

// One General row: the label's object name, its caption with an & mnemonic, and the object name of
// its read-only edit.
struct TValueField {
    const char* Label;
    const char* LabelText;
    const char* Edit;
};
// The order of these rows must match the values array in LoadProperties, which fills FValueEdits
// by index. A row added here needs its value at the same place there.
constexpr TValueField kValueFields[] = {
    {"FileNameStaticText", "&File name:", "FileNameEdit"},
    {"TitleStaticText", "&Title:", "TitleEdit"},
    {"NumberStaticText", "&Number:", "NumberEdit"},
    {"ExamTypeStaticText", "Exam ty&pe:", "ExamTypeEdit"},
    {"TimeLimitStaticText", "Time &limit (min.):", "TimeLimitEdit"},
    {"PassingScoreStaticText", "Passing &score:", "PassingScoreEdit"},
    {"FileVersionStaticText", "File &version:", "FileVersionEdit"},
    {"CreatedStaticText", "&Created:", "CreatedEdit"},
    {"ModifiedStaticText", "&Modified:", "ModifiedEdit"},
};

// Sets the object name as well as the caption, because widgets of this dialog are found by object
// name.
QLabel* MakeLabel(const char* AName, const char* AText, QWidget* AParent) {
    auto* label = new QLabel(QString::fromLatin1(AText), AParent);
    label->setObjectName(QString::fromLatin1(AName));
    return label;
}

// Draws a 32 by 32 padlock. A grey arc and two short lines make the shackle, a gold rounded body
// covers its lower ends, and a black dot is the keyhole.
QPixmap LockPicture() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 3));
    painter.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
    painter.drawLine(QPointF(9, 11), QPointF(9, 15));
    painter.drawLine(QPointF(23, 11), QPointF(23, 15));
    painter.setPen(QPen(QColor(0x80, 0x60, 0x00), 1));
    painter.setBrush(QColor(0xE8, 0xB8, 0x30));
    painter.drawRoundedRect(QRectF(5, 14, 22, 16), 2, 2);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(16, 21), 2, 2);
    return picture;
}

// The date and time are kept in separate QDateTime values. Only the date of the first and the time
// of the second are used, each in the current locale's short format.
QString DateTimeText(const QDateTime& ADate, const QDateTime& ATime) {
    const QLocale locale;
    return locale.toString(ADate.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(ATime.time(), QLocale::ShortFormat);
}

// Auto-fill is needed so that the page actually paints the white Window colour behind its
// children.
void WhiteBackground(QWidget* AWidget) {
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    AWidget->setPalette(palette);
    AWidget->setAutoFillBackground(true);
}

}  // namespace

TFilePropertiesForm::TFilePropertiesForm(QWidget* AOwner) : TZELUIStateForm(AOwner) {
    setObjectName(QStringLiteral("FilePropertiesForm"));
    setWindowTitle(QStringLiteral("Properties"));

    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("PropertiesPageControl"));

    // General.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("GeneralTabSheet"));
    auto* generalGrid = new QGridLayout(general);
    generalGrid->setHorizontalSpacing(15);
    int row = 0;
    // Each edit is read-only and frameless. The label's buddy gives the mnemonic its target, and
    // FValueEdits follows the order of kValueFields.
    for (const TValueField& field : kValueFields) {
        auto* edit = new QLineEdit(general);
        edit->setObjectName(QString::fromLatin1(field.Edit));
        edit->setReadOnly(true);
        edit->setFrame(false);
        auto* label = MakeLabel(field.Label, field.LabelText, general);
        label->setBuddy(edit);
        generalGrid->addWidget(label, row, 0);
        generalGrid->addWidget(edit, row, 1);
        FValueEdits.append(edit);
        ++row;
    }
    // The stretch row after the last field keeps the rows packed at the top of the page.
    generalGrid->setRowStretch(row, 1);
    generalGrid->setColumnStretch(1, 1);
    FPages->addTab(general, QStringLiteral("General"));

    // Statistics.
    auto* statistics = new QWidget;
    statistics->setObjectName(QStringLiteral("StatisticsTabSheet"));
    auto* statisticsLayout = new QHBoxLayout(statistics);
    statisticsLayout->setSpacing(10);
    FStatisticsListView = new QTreeWidget(statistics);
    FStatisticsListView->setObjectName(QStringLiteral("StatisticsListView"));
    // Two columns, caption and value, with no header, tree decoration or selection, so the widget
    // shows a plain list.
    FStatisticsListView->setColumnCount(2);
    FStatisticsListView->setHeaderHidden(true);
    FStatisticsListView->setRootIsDecorated(false);
    FStatisticsListView->setSelectionMode(QAbstractItemView::NoSelection);
    FStatisticsListView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* statisticsLabel = MakeLabel("StatisticsStaticText", "&Statistics:", statistics);
    statisticsLabel->setBuddy(FStatisticsListView);
    statisticsLayout->addWidget(statisticsLabel, 0, Qt::AlignTop);
    statisticsLayout->addWidget(FStatisticsListView, 1);
    FPages->addTab(statistics, QStringLiteral("Statistics"));

    // Password.
    FPasswordPage = new QWidget;
    FPasswordPage->setObjectName(QStringLiteral("PasswordTabSheet"));
    auto* passwordLayout = new QVBoxLayout(FPasswordPage);
    auto* pageComment = MakeLabel("PasswordPageCommentStaticText",
                                  "If you want to prevent unauthorized copying, editing and printing of the exam data, "
                                  "you can set a password for opening the file in ZEL Designer.",
                                  FPasswordPage);
    pageComment->setWordWrap(true);
    FPasswordProtectCheckBox = new QCheckBox(QStringLiteral("Use password"), FPasswordPage);
    FPasswordProtectCheckBox->setObjectName(QStringLiteral("PasswordProtectCheckBox"));
    auto* group = new QGroupBox(FPasswordPage);
    group->setObjectName(QStringLiteral("PasswordGroupBox"));
    auto* groupGrid = new QGridLayout(group);
    auto* lock = new QLabel(group);
    lock->setObjectName(QStringLiteral("LockImage"));
    lock->setPixmap(LockPicture());
    auto* comment = MakeLabel("PasswordCommentStaticText",
                              "This password will be requested when opening this file in ZEL Designer.", group);
    comment->setWordWrap(true);
    FPasswordEdit = new QLineEdit(group);
    FPasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    FConfirmPasswordEdit = new QLineEdit(group);
    FConfirmPasswordEdit->setObjectName(QStringLiteral("ConfirmPasswordEdit"));
    // Both edits are masked and capped in length. textEdited comes from typing, and the FFilling
    // test also keeps the filling done by LoadProperties from counting as a change.
    for (QLineEdit* edit : {FPasswordEdit, FConfirmPasswordEdit}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(kMaxPasswordLength);
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (!FFilling)
                FPasswordWasChanged = true;
        });
    }
    auto* passwordLabel = MakeLabel("PasswordStaticText", "&Password:", group);
    passwordLabel->setBuddy(FPasswordEdit);
    auto* confirmLabel = MakeLabel("ConfirmPasswordStaticText", "&Confirm password:", group);
    confirmLabel->setBuddy(FConfirmPasswordEdit);
    auto* note = MakeLabel("PasswordNoteStaticText",
                           "Note: Setting the password doesn't restrict access to this file from ZEL Player.", group);
    note->setWordWrap(true);
    groupGrid->addWidget(lock, 0, 0, 2, 1, Qt::AlignTop);
    groupGrid->addWidget(comment, 0, 1, 1, 2);
    groupGrid->addWidget(passwordLabel, 1, 1);
    groupGrid->addWidget(FPasswordEdit, 1, 2);
    groupGrid->addWidget(confirmLabel, 2, 1);
    groupGrid->addWidget(FConfirmPasswordEdit, 2, 2);
    groupGrid->addWidget(note, 3, 1, 1, 2);
    groupGrid->setColumnStretch(2, 1);
    // These are the widgets that UpdatePasswordControls enables only while the check box is on.
    // The check box itself is not in the list, so it can always be turned back on.
    FPasswordControls = {comment, passwordLabel, FPasswordEdit, confirmLabel, FConfirmPasswordEdit, note};
    passwordLayout->addWidget(pageComment);
    passwordLayout->addWidget(FPasswordProtectCheckBox);
    passwordLayout->addWidget(group);
    passwordLayout->addStretch(1);
    FPages->addTab(FPasswordPage, QStringLiteral("Password"));
    ConnectCommand(FPasswordProtectCheckBox, &QCheckBox::toggled, this, &TFilePropertiesForm::UpdatePasswordControls);

    for (QWidget* page : {general, statistics, FPasswordPage})
        WhiteBackground(page);

    FOKButton = new QPushButton(QStringLiteral("OK"), this);
    FOKButton->setObjectName(QStringLiteral("OKButton"));
    FOKButton->setDefault(true);
    FCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    SetCancelButton(FCancelButton);
    ConnectCommand(FOKButton, &QPushButton::clicked, this, &QDialog::accept);
    ConnectCommand(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOKButton);
    buttons->addWidget(FCancelButton);
    auto* main = new QVBoxLayout(this);
    main->addWidget(FPages, 1);
    main->addLayout(buttons);
    resize(420, 400);

    // The dialog opens on General. The call below matches the password controls to the unchecked
    // box before any LoadProperties.
    FPages->setCurrentIndex(0);
    UpdatePasswordControls();
}

// Searches the General edits linearly by object name, for example "TitleEdit". Returns null when
// no edit has the name.
QLineEdit* TFilePropertiesForm::ValueEdit(const QString& AName) const {
    for (QLineEdit* edit : FValueEdits)
        if (edit->objectName() == AName)
            return edit;
    return nullptr;
}

void TFilePropertiesForm::LoadProperties(const TZELFileProperties& AProperties, const QString& AFileName,
                                         const QString& ADocumentName, const QList<TStatisticsRow>& AStatistics) {
    // FFilling stays set for the whole fill, so that setting the password edits does not mark the
    // password as changed.
    FFilling = true;
    const QString values[] = {
        AFileName,
        AProperties.ExamTitle,
        AProperties.ExamNumber,
        LocalizedText(AProperties.FileType == vftCaseStudy ? QStringLiteral("CASE_STUDY_BASED_EXAM")
                                                           : QStringLiteral("STANDARD_EXAM")),
        QString::number(AProperties.TimeLimit),
        QString::number(AProperties.PassingScore),
        AProperties.FileVersion,
        DateTimeText(AProperties.CreatedDate, AProperties.CreatedTime),
        DateTimeText(AProperties.ModifiedDate, AProperties.ModifiedTime),
    };
    const QString notAvailable = LocalizedText(QStringLiteral("FILE_PROPERTY_NOT_AVAILABLE"));
    for (int i = 0; i < FValueEdits.size(); ++i) {
        // An empty or whitespace-only value shows the localized "not available" text. Moving the
        // cursor to 0 shows the start of a long value.
        FValueEdits[i]->setText(values[i].trimmed().isEmpty() ? notAvailable : values[i]);
        FValueEdits[i]->setCursorPosition(0);
    }

    // Cleared first so that filling the dialog again does not append rows.
    FStatisticsListView->clear();
    for (const TStatisticsRow& row : AStatistics)
        new QTreeWidgetItem(FStatisticsListView, {row.first, row.second});

    // Setting the check box emits toggled, which runs UpdatePasswordControls and enables or
    // disables the group to match.
    FPasswordProtectCheckBox->setChecked(AProperties.UsePassword);
    FSavedPassword.clear();
    FPasswordEdit->clear();
    FConfirmPasswordEdit->clear();
    // The stored password is only remembered, never shown. The edits get the placeholders so the
    // author can see that a password exists.
    if (AProperties.UsePassword) {
        FSavedPassword = AProperties.Password;
        FPasswordEdit->setText(PasswordPlaceholder1);
        FConfirmPasswordEdit->setText(PasswordPlaceholder2);
    }
    FPasswordWasChanged = false;
    FFilling = false;
    // The title is the localized form of the dialog's object name followed by the document name.
    setWindowTitle(LocalizedText(objectName()) + QLatin1Char(' ') + ADocumentName);
}

bool TFilePropertiesForm::GetUsePassword() const { return FPasswordProtectCheckBox->isChecked(); }
QString TFilePropertiesForm::GetEnteredPassword() const { return FPasswordEdit->text(); }

void TFilePropertiesForm::UpdatePasswordControls() {
    const bool on = FPasswordProtectCheckBox->isChecked();
    for (QWidget* control : FPasswordControls)
        control->setEnabled(on);
}

// The flag is reset again when the dialog is shown, so only changes the author makes afterwards
// count.
void TFilePropertiesForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    FPasswordWasChanged = false;
}

void TFilePropertiesForm::done(int AResult) {
    // Checks run only when the dialog is accepted with the password option on. Returning without
    // calling the base done() keeps the dialog open.
    if (AResult == QDialog::Accepted && GetUsePassword()) {
        // Shows the Password page and the warning, clears both edits when asked to, and puts the
        // focus in the first edit.
        auto refuse = [this](const char* AKey, bool AClear) {
            FPages->setCurrentWidget(FPasswordPage);
            ShowWarning(this, LocalizedText(QString::fromLatin1(AKey)));
            if (AClear) {
                FPasswordEdit->clear();
                FConfirmPasswordEdit->clear();
            }
            FPasswordEdit->setFocus();
        };
        // A typed pair must match and must not be empty. A mismatch clears both edits. An empty
        // matching pair keeps them as they are.
        if (FPasswordWasChanged) {
            if (!PasswordsEqual(FPasswordEdit->text(), FConfirmPasswordEdit->text())) {
                refuse("PASSWORD_NOT_MATCH", true);
                return;
            }
            if (FPasswordEdit->text().isEmpty()) {
                refuse("PASSWORD_MESSAGE", false);
                return;
            }
        } else if (FSavedPassword.isEmpty()) {
            // Use password checked without typing one: keeping the (empty)
            // saved password would protect the file with nothing.
            refuse("PASSWORD_MESSAGE", true);
            return;
        }
    }
    TZELUIStateForm::done(AResult);
}

// The result is true when the option was turned on or off, or when a password was typed, even if
// the typed password equals the old one. Example: the option was on and is still checked, and
// nothing was edited. Password takes the saved value and the result is false.
bool ApplyPasswordChoice(const TFilePropertiesForm& AForm, TZELFileProperties& AProperties) {
    bool changed = AForm.GetUsePassword() != AProperties.UsePassword;
    AProperties.UsePassword = AForm.GetUsePassword();
    // Turning the option off always drops the stored password.
    if (!AForm.GetUsePassword()) {
        AProperties.Password.clear();
    } else if (AForm.PasswordWasChanged()) {
        changed = true;
        AProperties.Password = AForm.GetEnteredPassword();
    } else {
        AProperties.Password = AForm.SavedPassword();
    }
    return changed;
}

}  // namespace zel::designer
