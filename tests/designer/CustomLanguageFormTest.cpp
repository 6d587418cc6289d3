/*
 * Tests the custom language dialog against a real localization store. Each test gets a store
 * backed by a fresh SQLite file in a temporary folder, and a form built over that store. The
 * form's open-file chooser is replaced by a lambda that returns NextFile and counts its calls.
 * Tests write language files in several encodings, trigger the form's actions, and then check the
 * list's three columns, the store, and the message texts gathered in Boxes. TearDown releases the
 * form before the store and the store before the database, because each was built from the next.
 */
#include "DesignerPrintTestSupport.h"

#include "designer/CustomLanguageFormUnit.h"
#include "platform/SQLite.h"
#include "services/base/ProgramGlobals.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace zel;
using namespace zel::designer;
using zel::test::L;

namespace custom_language_form_test {

// Writes a two-byte mark and then each UTF-16 code unit low byte first; for example 'A' (0x0041)
// becomes the bytes 0x41, 0x00.
QByteArray Utf16WithMark(const QString& AText) {
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : AText) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

class CustomLanguageFormTest : public test::DesignerDialogTest {
protected:
    void SetUp() override {
        DesignerDialogTest::SetUp();
        ASSERT_TRUE(Folder.isValid());
        SetProgramKind(TProgramKind::pkDesigner);
        // The database lives in the temporary folder, so every test starts from its own file and
        // the file goes away with the folder.
        Database = std::make_unique<TSQLiteDatabase>(Folder.filePath(L("zelridezedid.db")));
        DatabaseStore = std::make_unique<TDesignerLocalizationStore>(Database.get());
        // Turned off so that destroying the store in TearDown writes no settings.
        DatabaseStore->SetSaveSettingsOnDestroy(false);
        DatabaseStore->SetCurrentLanguage(L("English"));
        Form = TZELUIStateForm::Create<TCustomLanguageForm>(*DatabaseStore);
        // No real dialog opens: the lambda hands back whatever path the test put in NextFile.
        // OpenDialogs lets a test prove that a refused command never reached the chooser.
        Form->ChooseOpenFile = [this](QWidget*) {
            ++OpenDialogs;
            return NextFile;
        };
    }
    void TearDown() override {
        Form.reset();
        DatabaseStore.reset();
        Database.reset();
        DesignerDialogTest::TearDown();
    }
    // The QFile closes when it goes out of scope, so the bytes are on disk before the form reads
    // them. The returned full path is what tests assign to NextFile.
    QString Write(const QString& AName, const QByteArray& ABytes) {
        QFile file(Folder.filePath(AName));
        file.open(QIODevice::WriteOnly);
        file.write(ABytes);
        return file.fileName();
    }
    // A row past the end gives a null item, which clears the selection.
    void Select(int ARow) { Form->LanguageListView()->setCurrentItem(Form->LanguageListView()->topLevelItem(ARow)); }
    QStringList Row(int ARow) {
        QTreeWidgetItem* item = Form->LanguageListView()->topLevelItem(ARow);
        // A missing row gives an empty list, so value(0) on it yields an empty string instead of
        // failing.
        return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList{};
    }
    int Rows() { return Form->LanguageListView()->topLevelItemCount(); }

    QTemporaryDir Folder;
    std::unique_ptr<TSQLiteDatabase> Database;
    std::unique_ptr<TDesignerLocalizationStore> DatabaseStore;
    std::unique_ptr<TCustomLanguageForm> Form;
    QString NextFile;
    int OpenDialogs = 0;
};

}  // namespace custom_language_form_test
using namespace custom_language_form_test;

// The two standard languages are present before any user language is added, and the commands that
// act on a row stay disabled until one is selected.
TEST_F(CustomLanguageFormTest, TheListShowsTheStandardLanguagesAndCommandsNeedARow) {
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Row(0).value(0), L("English"));
    EXPECT_EQ(Row(1).value(0), L("Русский"));
    EXPECT_EQ(Form->LanguageListView()->headerItem()->text(1), L("Translated by"));
    EXPECT_EQ(Form->acDeleteLanguage()->text(), L("&Remove"));
    EXPECT_EQ(Form->findChild<QPushButton*>(L("DeleteButton"))->text(), L("&Remove"));
    EXPECT_FALSE(Form->acChangeLanguage()->isEnabled());
    EXPECT_FALSE(Form->findChild<QPushButton*>(L("ChangeButton1"))->isEnabled());
    Select(0);
    EXPECT_TRUE(Form->acChangeLanguage()->isEnabled());
    EXPECT_TRUE(Form->acExportLanguage()->isEnabled());
    EXPECT_TRUE(Form->acDeleteLanguage()->isEnabled());
}

TEST_F(CustomLanguageFormTest, StandardLanguagesCannotBeChangedOrRemoved) {
    Select(0);
    // The standard language is refused before the chooser is asked, which leaves OpenDialogs at 0.
    Form->acChangeLanguage()->trigger();
    EXPECT_EQ(OpenDialogs, 0);
    Select(1);
    Form->acDeleteLanguage()->trigger();
    EXPECT_EQ(Boxes, (QStringList{L("You can not change this language. It is the language that the program "
                                    "supports formally."),
                                  L("You can not delete this language. It is the language that the program "
                                    "supports formally.")}));
    EXPECT_EQ(Rows(), 2);
}

// Row 2 is the user language added here; each later step changes it in place and expects the list
// to follow.
TEST_F(CustomLanguageFormTest, AUserLanguageIsAddedChangedFromEachEncodingAndRemoved) {
    // Added from UTF-16.
    NextFile = Write(L("klingon.txt"),
                     Utf16WithMark(L("LANGUAGE_TITLE=tlhIngan\r\nLANGUAGE_INFO=Worf\r\nLANGUAGE_VERSION=1\r\nA=1\r\n")));
    Form->acAddLanguage()->trigger();
    // Joins any unexpected messages into the failure output.
    ASSERT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Row(2), (QStringList{L("tlhIngan"), L("Worf"), L("1")}));

    // Changed from UTF-8 with its byte-order mark.
    Select(2);
    NextFile = Write(L("utf8.txt"), QByteArray("\xEF\xBB\xBF") +
                                        L("LANGUAGE_TITLE=Klingonisch Ä\nLANGUAGE_INFO=Ko\nLANGUAGE_VERSION=2\n").toUtf8());
    Form->acChangeLanguage()->trigger();
    ASSERT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    EXPECT_EQ(Row(2), (QStringList{L("Klingonisch Ä"), L("Ko"), L("2")}));

    // Changed from a file without a mark: the system's encoding (UTF-8 here).
    NextFile = Write(L("plain.txt"), L("LANGUAGE_TITLE=Klingon ü\nLANGUAGE_INFO=K\nLANGUAGE_VERSION=3\n").toUtf8());
    Form->acChangeLanguage()->trigger();
    ASSERT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    EXPECT_EQ(Row(2), (QStringList{L("Klingon ü"), L("K"), L("3")}));
    // The store's language 2 matches list row 2, so the change reached the store and not only the
    // view.
    EXPECT_EQ(DatabaseStore->GetLanguage(2)->Title(), L("Klingon ü"));

    // Bytes that are no text in any encoding the program reads.
    NextFile = Write(L("unknown.txt"), QByteArray("LANGUAGE_TITLE=\xC3\x28\xFE\xFF bad\n"));
    Form->acChangeLanguage()->trigger();
    EXPECT_EQ(Boxes, QStringList{L("The language file is not in an encoding the program can read. Save it as Unicode "
                                   "(UTF-16, or UTF-8 with a byte-order mark) and try again.")});
    EXPECT_EQ(Row(2).value(0), L("Klingon ü"));
    // Cleared so that the next step's expectation sees only its own message.
    Boxes.clear();

    // A text without a title keeps the language as it was.
    NextFile = Write(L("untitled.txt"), QByteArray("\xEF\xBB\xBFGREETING=hi\n"));
    Form->acChangeLanguage()->trigger();
    EXPECT_EQ(Boxes, QStringList{L("Language title not found.")});
    EXPECT_EQ(Row(2).value(0), L("Klingon ü"));
    Boxes.clear();

    // Removed after Yes.
    Answers = {IDNO};
    // With No the row stays; the second trigger with Yes removes it, so the same question is
    // recorded twice.
    Form->acDeleteLanguage()->trigger();
    EXPECT_EQ(Rows(), 3);
    Answers = {IDYES};
    Form->acDeleteLanguage()->trigger();
    EXPECT_EQ(Boxes, QStringList(2, L("Are you sure you want to remove this language?")));
    EXPECT_EQ(Rows(), 2);
    // Only the two standard languages remain in the store afterwards.
    EXPECT_EQ(DatabaseStore->SupportedLanguageCount(), 2);
}

TEST_F(CustomLanguageFormTest, AnAddedTitleThatExistsIsRefused) {
    NextFile = Write(L("english.txt"), Utf16WithMark(L("LANGUAGE_TITLE=English\r\n")));
    Form->acAddLanguage()->trigger();
    // A title that matches an existing language is refused, and no row is added.
    EXPECT_EQ(Boxes, QStringList{L("This language is already exist.")});
    EXPECT_EQ(Rows(), 2);
}

TEST_F(CustomLanguageFormTest, ALanguageIsExportedToTheChosenFile) {
    Select(0);
    const QString target = Folder.filePath(L("english-export.txt"));
    QString offered;
    // The stub records the title the form suggests, which is the selected language's title, and
    // returns a path inside the temporary folder.
    Form->ChooseSaveFile = [&](QWidget*, const QString& ATitle) {
        offered = ATitle;
        return target;
    };
    Form->acExportLanguage()->trigger();
    EXPECT_EQ(offered, L("English"));
    EXPECT_TRUE(ReadLanguageFile(target).contains(L("LANGUAGE_TITLE=English")));
}
