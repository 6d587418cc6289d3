/*
 * Checks the file properties dialog and the About box against a TZELFileProperties record that the
 * fixture fills in. Load hands the record, a file path, a display name and two statistics rows to
 * LoadProperties and shows the form. PressOK clicks OK and reports whether the dialog closed; a
 * refused OK leaves it open, and its message texts are collected in Boxes. After an accepted OK,
 * ApplyPasswordChoice writes the dialog's password decision into a record and returns whether it
 * changed anything. Other tests cover the password comparison, a save and reload through a memory
 * stream, and the keyboard letters of the Russian pages.
 */
#include "DesignerPrintTestSupport.h"

#include "designer/AboutFormUnit.h"
#include "designer/FilePropertiesFormUnit.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELFileProperties.h"
#include "platform/Streams.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

using namespace zel;
using namespace zel::designer;
using zel::test::L;

namespace file_properties_form_test {

// Fixture holding the properties record that is loaded and the form under test. Each test loads
// the record, acts on the form, and then applies the password choice to a copy of the record.
class FilePropertiesFormTest : public test::DesignerDialogTest {
protected:
    void SetUp() override {
        DesignerDialogTest::SetUp();
        Properties.ExamNumber = L("070-123");
        Properties.ExamTitle = L("Networks");
        Properties.TimeLimit = 90;
        Properties.PassingScore = 700;
        // An empty version is what the general page has to show as N/A.
        Properties.FileVersion = L("");
        // The date and time fields share one QDateTime, so the date and time shown come from a
        // single value.
        Properties.CreatedDate = Properties.CreatedTime = QDateTime(QDate(2026, 3, 4), QTime(9, 5));
        Properties.ModifiedDate = Properties.ModifiedTime = QDateTime(QDate(2026, 5, 6), QTime(17, 30));
        Form = TZELUIStateForm::Create<TFilePropertiesForm>();
    }
    void Load() {
        // The path fills FileNameEdit, and the name goes into the window title as "Properties
        // net.zel".
        Form->LoadProperties(Properties, L("/exams/net.zel"), L("net.zel"),
                             {{L("Exams"), L("2")}, {L("Questions"), L("40")}});
        Form->show();
    }
    // OK pressed: true when the dialog closed.
    bool PressOK() {
        QTest::mouseClick(Form->OKButton(), Qt::LeftButton);
        // OK closes the dialog only when its checks pass; after a refusal the dialog stays visible
        // and a message is recorded.
        return !Form->isVisible();
    }
    void Type(QLineEdit* AEdit, const QString& AText) {
        // Selecting everything first makes the typed text replace what the edit holds, such as the
        // placeholder text, instead of being inserted at the caret.
        AEdit->selectAll();
        QTest::keyClicks(AEdit, AText);
    }

    TZELFileProperties Properties;
    std::unique_ptr<TFilePropertiesForm> Form;
};

}  // namespace file_properties_form_test
using namespace file_properties_form_test;

// The comparison is case-sensitive, a longer text on either side makes the passwords unequal, and
// two empty texts count as equal.
TEST(PasswordCompareTest, EqualOnlyForTheSameText) {
    EXPECT_TRUE(PasswordsEqual(L("secret"), L("secret")));
    EXPECT_TRUE(PasswordsEqual(L(""), L("")));
    EXPECT_FALSE(PasswordsEqual(L("secret"), L("Secret")));
    EXPECT_FALSE(PasswordsEqual(L("secret"), L("secret1")));
    EXPECT_FALSE(PasswordsEqual(L("secret1"), L("secret")));
    EXPECT_FALSE(PasswordsEqual(L(""), L("a")));
}

TEST_F(FilePropertiesFormTest, TheGeneralPageShowsTheHeaderAndNAForEmptyValues) {
    Load();
    EXPECT_EQ(Form->windowTitle(), L("Properties net.zel"));
    EXPECT_EQ(Form->PropertiesPageControl()->currentIndex(), 0);
    EXPECT_EQ(Form->ValueEdit(L("FileNameEdit"))->text(), L("/exams/net.zel"));
    EXPECT_EQ(Form->ValueEdit(L("TitleEdit"))->text(), L("Networks"));
    EXPECT_EQ(Form->ValueEdit(L("NumberEdit"))->text(), L("070-123"));
    EXPECT_EQ(Form->ValueEdit(L("ExamTypeEdit"))->text(), L("Standard Exam"));
    EXPECT_EQ(Form->ValueEdit(L("TimeLimitEdit"))->text(), L("90"));
    EXPECT_EQ(Form->ValueEdit(L("PassingScoreEdit"))->text(), L("700"));
    EXPECT_EQ(Form->ValueEdit(L("FileVersionEdit"))->text(), L("N/A"));
    // Stored times of 9:05 and 17:30 are shown on a 12-hour clock, as 9:05 AM and 5:30 PM, after a
    // short numeric date.
    EXPECT_EQ(Form->ValueEdit(L("CreatedEdit"))->text(), L("3/4/26 9:05 AM"));
    EXPECT_EQ(Form->ValueEdit(L("ModifiedEdit"))->text(), L("5/6/26 5:30 PM"));
    ASSERT_EQ(Form->StatisticsListView()->topLevelItemCount(), 2);
    EXPECT_EQ(Form->StatisticsListView()->topLevelItem(1)->text(0), L("Questions"));
    EXPECT_EQ(Form->StatisticsListView()->topLevelItem(1)->text(1), L("40"));

    Properties.FileType = vftCaseStudy;
    // A second load onto the same form replaces every field: an empty path shows N/A, and the
    // case-study type changes the type text.
    Form->LoadProperties(Properties, QString(), L("Exam1.zel"), {});
    EXPECT_EQ(Form->ValueEdit(L("ExamTypeEdit"))->text(), L("Case Study Based Exam"));
    EXPECT_EQ(Form->ValueEdit(L("FileNameEdit"))->text(), L("N/A"));
}

TEST_F(FilePropertiesFormTest, AStoredPasswordIsNeverShownAndOKKeepsIt) {
    Properties.UsePassword = true;
    Properties.Password = L("open sesame");
    Load();
    EXPECT_EQ(Form->PasswordEdit()->text(), PasswordPlaceholder1);
    EXPECT_EQ(Form->ConfirmPasswordEdit()->text(), PasswordPlaceholder2);
    EXPECT_EQ(Form->PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Form->PasswordEdit()->isEnabled());
    EXPECT_FALSE(Form->PasswordWasChanged());
    ASSERT_TRUE(PressOK());
    EXPECT_TRUE(Boxes.isEmpty());
    // A copy is used so that Properties keeps the loaded values; the false result means the stored
    // flag and password stay as they were.
    TZELFileProperties after = Properties;
    EXPECT_FALSE(ApplyPasswordChoice(*Form, after));
    EXPECT_TRUE(after.UsePassword);
    EXPECT_EQ(after.Password, L("open sesame"));
}

TEST_F(FilePropertiesFormTest, APasswordTypedInOneEditOnlyDoesNotMatch) {
    Properties.UsePassword = true;
    Properties.Password = L("old");
    Load();
    Type(Form->PasswordEdit(), L("new one"));
    EXPECT_FALSE(PressOK());
    // After a mismatch the Password page is brought forward and both edits are emptied.
    EXPECT_EQ(Boxes, QStringList{L("Passwords you typed do not match. Type the new password in both text boxes.")});
    EXPECT_EQ(Form->PropertiesPageControl()->currentWidget()->objectName(), L("PasswordTabSheet"));
    EXPECT_TRUE(Form->PasswordEdit()->text().isEmpty());
    EXPECT_TRUE(Form->ConfirmPasswordEdit()->text().isEmpty());

    // Both edits empty after the mismatch: a password is asked for.
    Boxes.clear();
    // With both edits now empty, OK is refused with a different message that asks for a password.
    EXPECT_FALSE(PressOK());
    EXPECT_EQ(Boxes, QStringList{L("You must type password before continuing.")});

    Type(Form->PasswordEdit(), L("new one"));
    Type(Form->ConfirmPasswordEdit(), L("new one"));
    EXPECT_TRUE(PressOK());
    TZELFileProperties after = Properties;
    EXPECT_TRUE(ApplyPasswordChoice(*Form, after));
    EXPECT_EQ(after.Password, L("new one"));
}

TEST_F(FilePropertiesFormTest, UseCheckedWithoutAnyPasswordIsRefused) {
    Load();
    // With no stored password the edit starts disabled, and checking the box enables it.
    EXPECT_FALSE(Form->PasswordEdit()->isEnabled());
    Form->PasswordProtectCheckBox()->setChecked(true);
    EXPECT_TRUE(Form->PasswordEdit()->isEnabled());
    EXPECT_FALSE(PressOK());
    EXPECT_EQ(Boxes, QStringList{L("You must type password before continuing.")});
}

TEST_F(FilePropertiesFormTest, UncheckingRemovesThePasswordAndChangesTheDocument) {
    Properties.UsePassword = true;
    Properties.Password = L("old");
    Load();
    Form->PasswordProtectCheckBox()->setChecked(false);
    EXPECT_FALSE(Form->PasswordEdit()->isEnabled());
    EXPECT_TRUE(PressOK());
    TZELFileProperties after = Properties;
    // Unchecking counts as a change: the flag is cleared and the password is emptied.
    EXPECT_TRUE(ApplyPasswordChoice(*Form, after));
    EXPECT_FALSE(after.UsePassword);
    EXPECT_TRUE(after.Password.isEmpty());
}

TEST_F(FilePropertiesFormTest, APasswordSetAndSavedIsInTheReopenedFile) {
    TZELExamDocument document;
    // The document gets one exam before it is saved and reloaded.
    document.ExamCollection().AddNewExam(etStandard);
    document.FileProperties().ExamTitle = L("Protected");
    Form->LoadProperties(document.FileProperties(), QString(), document.DocumentName(), {});
    Form->show();
    Form->PasswordProtectCheckBox()->setChecked(true);
    Type(Form->PasswordEdit(), L("Pa55 word"));
    Type(Form->ConfirmPasswordEdit(), L("Pa55 word"));
    ASSERT_TRUE(PressOK());
    EXPECT_TRUE(ApplyPasswordChoice(*Form, document.FileProperties()));

    TMemoryStream file;
    document.Save(file);
    TZELExamDocument reopened;
    // The stream is rewound so that Load reads from the start of what Save wrote.
    file.SetPosition(0);
    ASSERT_TRUE(reopened.Load(file));
    EXPECT_TRUE(reopened.FileProperties().UsePassword);
    EXPECT_EQ(reopened.FileProperties().Password, L("Pa55 word"));

    // The reopened file's dialog shows placeholders again, not the password.
    auto again = TZELUIStateForm::Create<TFilePropertiesForm>();
    again->LoadProperties(reopened.FileProperties(), QString(), L("x.zel"), {});
    EXPECT_EQ(again->PasswordEdit()->text(), PasswordPlaceholder1);
}

TEST_F(FilePropertiesFormTest, TheAboutBoxShowsNameVersionAndWarning) {
    auto about = TZELUIStateForm::Create<TAboutForm>();
    EXPECT_EQ(about->windowTitle(), L("About ZEL Designer"));
    EXPECT_EQ(about->AppNameStaticText()->text(), L("ZEL Designer 2.9.3"));
    EXPECT_TRUE(about->AppNameStaticText()->font().bold());
    EXPECT_TRUE(about->CopyrightStaticText()->text().startsWith(L("Copyright (c) 20")));
    EXPECT_TRUE(about->CopyrightStaticText()->text().endsWith(L("ZEL Rida Zizerediz")));
    EXPECT_TRUE(about->CopyrightWarningStaticText()->text().startsWith(L("Warning:")));
    EXPECT_TRUE(about->WebLinkStaticText()->font().underline());
    about->show();
    // The width is read after show, once the form has its laid-out size.
    EXPECT_EQ(about->width(), 418);
}

// The Russian properties give each field of a page its own keyboard letter,
// and Alt with a label's letter takes the focus to its field: the file name
// and the modified date once shared one.
TEST_F(FilePropertiesFormTest, TheRussianPagesGiveEachFieldItsOwnLetter) {
    Store->SetCurrentLanguage(QStringLiteral("Русский"));
    // The language is switched before the form is created again; the assignment destroys the form
    // made in SetUp in the default language.
    Form = TZELUIStateForm::Create<TFilePropertiesForm>();
    Load();
    // Alt shortcuts only reach an active window, so the form is activated and the test waits for
    // it.
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    auto* tabs = Form->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // Each page is made current in turn, because labels on hidden pages are not visible and are
    // skipped.
    for (int page = 0; page < tabs->count(); ++page) {
        SCOPED_TRACE(page);
        tabs->setCurrentIndex(page);
        QTest::qWait(20);
        // Maps each keyboard letter to the widgets that use it; a letter with more than one owner
        // is reported with their names joined by '|'.
        const QMap<QChar, QStringList> owners = test::MnemonicOwners(Form.get());
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << it.value().join(u'|').toStdString();
        for (QLabel* label : Form->findChildren<QLabel*>()) {
            // Alt cannot move the focus to a hidden or disabled field, so only visible labels
            // whose buddy is enabled are tried.
            if (!label->isVisible() || !label->buddy() || !label->buddy()->isEnabled())
                continue;
            // Letter keys are given by their upper-case code, while the event text is the
            // lower-case character.
            const QChar letter = test::MnemonicOf(label->text()).toUpper();
            QWidget* focus = QApplication::focusWidget();
            QTest::sendKeyEvent(QTest::Click, focus ? focus : Form.get(), Qt::Key(letter.unicode()),
                                QString(letter).toLower(), Qt::AltModifier);
            QTest::qWait(20);
            EXPECT_EQ(QApplication::focusWidget(), label->buddy()) << label->text().toStdString();
        }
    }
}
