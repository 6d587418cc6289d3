/*
 * Drives the designer main window's print-related commands end to end: entering and leaving print
 * preview, restoring the docks and stored layout, failing when the print module is missing,
 * printing to a PDF file when no printer exists, reading unsaved properties, the File Properties
 * and About dialogs, the formatting bar, and Russian coverage of the window's texts. The fixture
 * saves two static hooks in SetUp: it replaces the printer list with an empty one and keeps the
 * feature-dialog runner. TearDown restores both, so each test can assign lambdas that script a
 * dialog instead of running it modally. Tests build the window with MakeWindow, fire commands by
 * object name through A(), and reach the preview through Frame(). PDF output is checked with
 * pdftotext, and the parts that need it are skipped when it is absent.
 */
#include "DesignerPrintTestSupport.h"
#include "support/ProgramModuleMissing.h"

#include "designer/AboutFormUnit.h"
#include "designer/DesignerPrintFeatures.h"
#include "designer/DesignerPrintModule.h"
#include "designer/ExamPrinting.h"
#include "designer/FilePropertiesFormUnit.h"
#include "designer/FormattingToolbarUnit.h"
#include "designer/MainFormUnit.h"
#include "designer/PrintFormUnit.h"
#include "designer/PrintPreviewFrameUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/document/ZELExamFile.h"
#include "editors/ZELUpDownControl.h"
#include "model/ZELExamCollection.h"
#include "platform/Registry.h"
#include "services/RegistryManager.h"
#include "platform/richtext/RichDocument.h"
#include "views/print/AnswerPictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPageSetupDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace zel;
using zel::test::L;

namespace main_window_print_features_test {

// The text of a PDF file, read back with poppler's tool; empty when it
// cannot be read.
QString PdfText(const QString& AFileName) {
    QProcess tool;
    // The "-" output argument makes pdftotext write the extracted text to standard output, which
    // is read in one piece once the tool has exited.
    tool.start(QStringLiteral("pdftotext"), {AFileName, QStringLiteral("-")});
    // This also returns false when the tool cannot be started, so a missing tool gives empty text.
    // The wait is capped at 60 seconds, so a stalled tool fails the contains() checks rather than
    // hanging the test.
    if (!tool.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

class MainWindowPrintFeaturesTest : public test::DesignerDialogTest {
protected:
    // The base setup runs first. With an empty printer list every test sees a machine with no
    // printer, which is why the print dialog can only offer a file.
    void SetUp() override {
        DesignerDialogTest::SetUp();
        InstallAnswerPictures();
        FSavedSource = TPrintForm::PrinterSource;
        TPrintForm::PrinterSource = [] { return QList<TPrintForm::TPrinterEntry>{}; };
        // The runner is saved after the base setup, so a test that assigns its own lambda to
        // RunDesignerFeatureDialog does not leak it into later tests.
        FSavedDialog = RunDesignerFeatureDialog;
    }
    void TearDown() override {
        // The exam file is closed before the window is destroyed, and the hooks are restored
        // before the base tear-down runs.
        if (Window) {
            Window->ExamFile().CloseFile();
            Window.reset();
        }
        RunDesignerFeatureDialog = FSavedDialog;
        TPrintForm::PrinterSource = FSavedSource;
        DesignerDialogTest::TearDown();
    }
    // The print features are installed before the window is shown. The fixed size keeps the dock
    // geometries comparable across previews, and processEvents lets show and layout complete, so
    // visibility checks see the real state.
    void MakeWindow() {
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        InstallDesignerPrintFeatures(*Window);
        Window->resize(1100, 760);
        Window->show();
        QApplication::processEvents();
    }
    QAction* A(const char* AName) { return Window->Action(QString::fromLatin1(AName)); }
    // This stays null until a preview frame has been created, which happens only when a preview is
    // first shown.
    TPrintPreviewFrame* Frame() { return Window->findChild<TPrintPreviewFrame*>(); }

    std::unique_ptr<TZELDesignerMainForm> Window;
    QTemporaryDir Folder;

private:
    std::function<QList<TPrintForm::TPrinterEntry>()> FSavedSource;
    std::function<int(QDialog&)> FSavedDialog;
};

}  // namespace main_window_print_features_test
using namespace main_window_print_features_test;

// Entering the preview hides the explorer dock and the status bar, and the page panel starts at
// "Page 1 of". Closing the preview brings both back and leaves the frame out of preview.
TEST_F(MainWindowPrintFeaturesTest, PreviewReplacesTheDesignViewAndCloseBringsItBack) {
    MakeWindow();
    A("acFileNew")->trigger();
    QDockWidget* explorer = Window->findChild<QDockWidget*>(L("ExamExplorerPanel"));
    ASSERT_TRUE(explorer);
    ASSERT_TRUE(explorer->isVisible());
    A("acFilePrintPreview")->trigger();
    ASSERT_EQ(Window->ViewMode(), vmPrintPreview);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_GE(Frame()->PageCount(), 1);
    EXPECT_TRUE(Frame()->PagePanel()->text().startsWith(L("  Page 1 of ")));
    EXPECT_FALSE(explorer->isVisible());
    EXPECT_FALSE(Window->statusBar()->isVisible());
    // The window's Print command heads the preview's bar.
    EXPECT_TRUE(Frame()->PreviewToolbar()->actions().contains(A("acFilePrint")));

    Frame()->acPreviewClose()->trigger();
    EXPECT_EQ(Window->ViewMode(), vmDesign);
    EXPECT_TRUE(explorer->isVisible());
    EXPECT_TRUE(Window->statusBar()->isVisible());
    EXPECT_FALSE(Frame()->InPreview());
}

// The preview hides the docks and tool bars and shows them again: the
// window comes back as it was, however often, and so does the layout it
// stores at exit.
TEST_F(MainWindowPrintFeaturesTest, PreviewsLeaveTheDocksAndTheStoredLayoutAsTheyWere) {
    TRegistryManager registry;
    // The guard's destructor puts the global registry manager back even when an ASSERT returns
    // early from the test.
    struct TRestore {
        TRegistryManager* Previous = AppRegistryManager;
        ~TRestore() { AppRegistryManager = Previous; }
    } restore;
    AppRegistryManager = &registry;
    // Deleting the application key makes the window start with no stored layout, so layoutBefore
    // is the window's own default.
    TRegistry().DeleteKey(registry.ApplicationKey());
    MakeWindow();
    A("acFileNew")->trigger();
    QApplication::processEvents();
    QDockWidget* explorer = Window->findChild<QDockWidget*>(L("ExamExplorerPanel"));
    QDockWidget* properties = Window->findChild<QDockWidget*>(L("PropertyPanel"));
    ASSERT_TRUE(explorer && properties);
    // The geometries are read only after processEvents, so the docks have been laid out for the
    // new exam.
    const QRect explorerBefore = explorer->geometry();
    const QRect propertiesBefore = properties->geometry();
    const QByteArray layoutBefore = Window->saveState();
    // Four round trips catch a shift that grows a little on each preview, which a single round
    // trip could miss.
    for (int preview = 1; preview <= 4; ++preview) {
        A("acFilePrintPreview")->trigger();
        ASSERT_EQ(Window->ViewMode(), vmPrintPreview);
        QApplication::processEvents();
        // Closed from the preview's own bar, as the author does.
        QToolBar* bar = Frame()->PreviewToolbar();
        // The toolbar button is clicked rather than the action being triggered, so the path
        // through the preview's widget is exercised.
        QTest::mouseClick(bar->widgetForAction(Frame()->acPreviewClose()), Qt::LeftButton);
        ASSERT_EQ(Window->ViewMode(), vmDesign);
        QApplication::processEvents();
        EXPECT_EQ(properties->geometry(), propertiesBefore) << "after preview " << preview;
        EXPECT_EQ(explorer->geometry(), explorerBefore) << "after preview " << preview;
    }
    EXPECT_EQ(Window->saveState(), layoutBefore);
    // The window closed while it shows the preview stores the same layout.
    A("acFilePrintPreview")->trigger();
    ASSERT_EQ(Window->ViewMode(), vmPrintPreview);
    // The exam is closed first and close() must succeed. Closing the window also leaves the
    // preview, so the view mode is back to design before the layout is written.
    Window->ExamFile().CloseFile();
    ASSERT_TRUE(Window->close());
    EXPECT_EQ(Window->ViewMode(), vmDesign);
    TRegistry stored;
    ASSERT_TRUE(stored.OpenKeyReadOnly(registry.ApplicationKey()));
    // The stored "Layout" value is base64 text, so it is decoded before being compared with the
    // state captured before any preview.
    EXPECT_EQ(QByteArray::fromBase64(stored.ReadString(L("Layout")).toLatin1()), layoutBefore);
    Window.reset();
}

TEST_F(MainWindowPrintFeaturesTest, WithoutThePrintModuleEachCommandSaysThePrintFailed) {
    MakeWindow();
    A("acFileNew")->trigger();
    auto* printing = Window->findChild<TDesignerPrinting*>();
    ASSERT_TRUE(printing);
    bool asked = false;
    // Both dialog hooks record that they were reached and reject, so nothing would print even if
    // they were called. The test requires that neither is reached.
    printing->RunPrintDialog = [&](TPrintForm&) {
        asked = true;
        return int(QDialog::Rejected);
    };
    printing->RunPageSetupDialog = [&](QPageSetupDialog&) {
        asked = true;
        return int(QDialog::Rejected);
    };
    const TPrintMargins margins = printing->Margins;
    {
        // The module is missing only within this scope. Each of the three commands fails, so three
        // identical messages are expected, and neither the margins nor the last output file
        // changes.
        test::TProgramModuleMissing missing(DesignerPrintModule());
        A("acFilePrintPreview")->trigger();
        EXPECT_EQ(Window->ViewMode(), vmDesign);
        EXPECT_FALSE(Frame());
        A("acFilePrint")->trigger();
        A("acFilePageSetup")->trigger();
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(Boxes, QStringList(3, L("The document could not be printed.")));
    EXPECT_TRUE(printing->Margins == margins);
    EXPECT_TRUE(printing->LastOutputFile().isEmpty());
    // The status bar stays visible because the preview was never entered.
    EXPECT_TRUE(Window->statusBar()->isVisible());
    // The module found again, the preview opens.
    A("acFilePrintPreview")->trigger();
    EXPECT_EQ(Window->ViewMode(), vmPrintPreview);
    ASSERT_TRUE(Frame());
    EXPECT_GE(Frame()->PageCount(), 1);
    Frame()->acPreviewClose()->trigger();
    EXPECT_EQ(Window->ViewMode(), vmDesign);
}

TEST_F(MainWindowPrintFeaturesTest, WithoutAPrinterPrintGoesToAPdfFileAtOnce) {
    if (QStandardPaths::findExecutable(L("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    MakeWindow();
    A("acFileNew")->trigger();
    auto* printing = Window->findChild<TDesignerPrinting*>();
    ASSERT_TRUE(printing);
    // No printer (the fixture's list is empty): the dialog offers a file
    // only, and its OK goes straight to the file's name.
    printing->RunPrintDialog = [](TPrintForm& AForm) {
        EXPECT_EQ(AForm.ExamCount(), 1);
        AForm.show();
        EXPECT_TRUE(AForm.PrintToFileCheckBox()->isChecked());
        EXPECT_FALSE(AForm.PrintToFileCheckBox()->isEnabled());
        AForm.SetBottomLine(L("Footer of the test"));
        QTest::mouseClick(AForm.OKButton(), Qt::LeftButton);
        return AForm.result();
    };
    const QString file = Folder.filePath(L("exam.pdf"));
    // The suggested name comes from the default exam, "Exam1.pdf". The hook returns a path in the
    // temporary folder.
    printing->ChoosePrintFile = [&](QWidget*, const QString& AName) {
        EXPECT_EQ(AName, L("Exam1.pdf"));
        return file;
    };
    A("acFilePrint")->trigger();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    const QString text = PdfText(file);
    // A new exam prints its default title and passing score, along with the bottom line typed in
    // the dialog. Printing must not mark the file as needing a save.
    EXPECT_TRUE(text.contains(L("Untitled Exam")));
    EXPECT_TRUE(text.contains(L("Passing Score: 800")));
    EXPECT_TRUE(text.contains(L("Footer of the test")));
    EXPECT_FALSE(Window->ExamFile().NeedSaving());
}

namespace {

// Text typed into a field of the page over what it holds, as an author does.
void TypeOver(QWidget* AField, const QString& AText) {
    // Ctrl+A selects the field's existing content, so the typed keys replace it. This works the
    // same for line edits, up-down edits and the rich description.
    AField->setFocus();
    QTest::keyClick(AField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(AField, AText);
}

}  // namespace

// Before the first save the exam's properties live on the properties page
// only: the preview, the print and the File Properties dialog take them
// from there, each time as they are then.
TEST_F(MainWindowPrintFeaturesTest, PreviewPrintAndPropertiesShowThePropertiesAsTypedBeforeAnySave) {
    // Only the print part needs the tool; the preview and properties checks always run.
    const bool pdfText = !QStandardPaths::findExecutable(L("pdftotext")).isEmpty();
    MakeWindow();
    A("acFileNew")->trigger();
    QApplication::processEvents();
    TPropertiesFrame* page = Window->PropertiesFrame();
    ASSERT_TRUE(page->isVisible());
    TypeOver(page->ExamTitleEdit(), L("Routing basics"));
    TypeOver(page->ExamNumberEdit(), L("200-125"));
    TypeOver(page->PassingScoreUpDown()->Edit(), L("700"));
    TypeOver(page->TimeLimitUpDown()->Edit(), L("90"));
    TypeOver(page->FileVersionEdit(), L("2.5"));
    TypeOver(page->DescriptionRichViewEdit(), L("Read every question twice"));
    // The caret stays in the description while the preview is asked for.
    A("acFilePrintPreview")->trigger();
    ASSERT_EQ(Window->ViewMode(), vmPrintPreview);
    // The preview's source document is checked as plain text. The defaults "Untitled Exam" and
    // "000-000" must be gone, which shows the typed values replaced them rather than being added
    // beside them.
    const TRichDocument* shown = Frame()->Preview()->SourceDocument();
    ASSERT_TRUE(shown);
    const QString text = shown->PlainText();
    for (const char* expected : {"Routing basics", "Number: 200-125", "Passing Score: 700", "Time Limit: 90 min",
                                 "File Version: 2.5", "Read every question twice"})
        EXPECT_TRUE(text.contains(L(expected))) << expected << " in " << text.toStdString();
    EXPECT_FALSE(text.contains(L("Untitled Exam")));
    EXPECT_FALSE(text.contains(L("000-000")));
    Frame()->acPreviewClose()->trigger();

    // Changed again after the preview: the print and the dialog follow.
    TypeOver(page->ExamTitleEdit(), L("Routing advanced"));
    TypeOver(page->PassingScoreUpDown()->Edit(), L("750"));
    if (pdfText) {
        auto* printing = Window->findChild<TDesignerPrinting*>();
        ASSERT_TRUE(printing);
        // The dialog is accepted with print-to-file set and without being shown, so printing goes
        // straight to ChoosePrintFile.
        printing->RunPrintDialog = [](TPrintForm& AForm) {
            AForm.SetPrintToFile(true);
            return int(QDialog::Accepted);
        };
        const QString file = Folder.filePath(L("typed.pdf"));
        printing->ChoosePrintFile = [&](QWidget*, const QString&) { return file; };
        A("acFilePrint")->trigger();
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
        const QString printed = PdfText(file);
        EXPECT_TRUE(printed.contains(L("Routing advanced"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(L("Passing Score: 750"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(L("Read every question twice"))) << printed.toStdString();
    }
    QString title;
    // The hook only reads the title and rejects, so the dialog applies nothing to the exam.
    RunDesignerFeatureDialog = [&](QDialog& ADialog) {
        if (auto* form = dynamic_cast<designer::TFilePropertiesForm*>(&ADialog))
            title = form->ValueEdit(L("TitleEdit"))->text();
        return int(QDialog::Rejected);
    };
    A("acFileProperties")->trigger();
    EXPECT_EQ(title, L("Routing advanced"));
    // Nothing of this was saved yet, and the page still holds it.
    EXPECT_TRUE(Window->ExamFile().NeedSaving());
    EXPECT_EQ(page->ExamTitleEdit()->text(), L("Routing advanced"));
    EXPECT_EQ(page->PassingScoreUpDown()->Position(), 750);
}

TEST_F(MainWindowPrintFeaturesTest, FilePropertiesSetsAPasswordAndAboutShows) {
    MakeWindow();
    A("acFileNew")->trigger();
    const bool before = Window->ExamFile().NeedSaving();
    // The script checks the default title, then turns on password protection. It types the same
    // password into both fields, so they match, and accepts the dialog.
    RunDesignerFeatureDialog = [](QDialog& ADialog) {
        auto* form = dynamic_cast<designer::TFilePropertiesForm*>(&ADialog);
        EXPECT_TRUE(form);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        EXPECT_EQ(form->ValueEdit(L("TitleEdit"))->text(), L("Untitled Exam"));
        form->PasswordProtectCheckBox()->setChecked(true);
        for (QLineEdit* edit : {form->PasswordEdit(), form->ConfirmPasswordEdit()}) {
            // selectAll makes the typed password replace whatever the field held.
            edit->selectAll();
            QTest::keyClicks(edit, L("letmein"));
        }
        form->accept();
        return form->result();
    };
    A("acFileProperties")->trigger();
    EXPECT_TRUE(Window->ExamFile().FileProperties().UsePassword);
    EXPECT_EQ(Window->ExamFile().FileProperties().Password, L("letmein"));
    // This passes whether the new file already needed saving or only came to need it through the
    // dialog.
    EXPECT_TRUE(Window->ExamFile().NeedSaving() || before);

    QString aboutTitle;
    // The About hook records the dialog's title and accepts without showing the dialog.
    RunDesignerFeatureDialog = [&](QDialog& ADialog) {
        aboutTitle = ADialog.windowTitle();
        return int(QDialog::Accepted);
    };
    A("acHelpAbout")->trigger();
    EXPECT_EQ(aboutTitle, L("About ZEL Designer"));
}

TEST_F(MainWindowPrintFeaturesTest, TheFormattingBarAndInsertPictureAreOnTheWindow) {
    MakeWindow();
    QToolBar* bar = Window->Toolbar(L("FormattingToolbar"));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->findChild<QComboBox*>(L("tbFormattingFontStyle")));
    auto* formatting = Window->findChild<TFormattingToolbar*>();
    ASSERT_TRUE(formatting);
    // The first of the bar's hot-key actions must also be on the window itself.
    EXPECT_TRUE(Window->actions().contains(formatting->HotKeyActions().at(0)));
    // Outside a text cell the bar is off.
    formatting->UpdateActions();
    EXPECT_FALSE(formatting->Action(L("acFormattingBold"))->isEnabled());
}

namespace {

// A widget text with its accelerator marks and shortcut part taken away.
QString Bare(QString AText) {
    // For example, "&Save\tCtrl+S" loses its mark to become "Save\tCtrl+S", then is cut at the tab
    // (index 4) to "Save".
    AText.remove(QLatin1Char('&'));
    const qsizetype tab = AText.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        AText.truncate(tab);
    return AText.trimmed();
}

}  // namespace

TEST_F(MainWindowPrintFeaturesTest, InRussianNoToolBarMenuComboOrStatusTextIsLeftInEnglish) {
    // The English texts that Russian spells otherwise.
    TLanguage* english = Store->GetLanguage(0);
    TLanguage* russian = Store->GetLanguage(1);
    ASSERT_EQ(russian->Title(), QStringLiteral("Русский"));
    QSet<QString> englishOnly;
    QStringList keys;
    {
        QStringList lines;
        english->GetLanguageStrings(lines);
        for (const QString& line : lines) {
            // Only lines of the form "key=value" with a non-empty key count; lines starting with
            // '#' are skipped.
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0 && !line.startsWith(QLatin1Char('#')))
                keys.append(line.left(equals).trimmed());
        }
    }
    for (const QString& key : keys) {
        // Lists compare piece by piece: "500%" reads the same in both.
        const QStringList pieces = english->GetString(key).split(QLatin1Char('|'));
        // value(i) yields an empty string when the Russian list has fewer pieces, so such a
        // missing piece counts as differing.
        const QStringList translated = russian->GetString(key).split(QLatin1Char('|'));
        for (int i = 0; i < pieces.size(); ++i)
            if (!Bare(pieces[i]).isEmpty() && Bare(pieces[i]) != Bare(translated.value(i)))
                englishOnly.insert(Bare(pieces[i]));
    }
    // The language is set before the window is made, so every text is built in Russian from the
    // start.
    Store->SetCurrentLanguage(QStringLiteral("Русский"));
    MakeWindow();
    // The print preview is made when it is first shown; its bar counts too.
    A("acFileNew")->trigger();
    A("acFilePrintPreview")->trigger();
    ASSERT_TRUE(Frame());

    QStringList left;
    // check records a text, with where it was found, when its bare form is still one of the
    // English-only texts.
    auto check = [&](const QString& AWhere, const QString& AText) {
        if (englishOnly.contains(Bare(AText)))
            left.append(AWhere + L(": ") + AText);
    };
    for (QAction* action : Window->findChildren<QAction*>()) {
        // A language is listed by its own title whatever the language.
        if (action->isSeparator() || action->objectName().startsWith(L("LanguageItem")))
            continue;
        check(L("action ") + action->objectName(), action->text());
        if (QMenu* menu = action->menu())
            check(L("menu ") + menu->objectName(), menu->title());
    }
    // Menus under the menu bar are checked directly as well as through their actions.
    for (QMenu* menu : Window->menuBar()->findChildren<QMenu*>())
        check(L("menu ") + menu->objectName(), menu->title());
    for (QToolBar* bar : Window->findChildren<QToolBar*>()) {
        check(L("tool bar ") + bar->objectName(), bar->windowTitle());
        for (QLabel* label : bar->findChildren<QLabel*>())
            check(L("label ") + label->objectName(), label->text());
        for (QComboBox* combo : bar->findChildren<QComboBox*>())
            for (int i = 0; i < combo->count(); ++i)
                check(L("combo ") + combo->objectName(), combo->itemText(i));
    }
    for (QDockWidget* dock : Window->findChildren<QDockWidget*>())
        check(L("panel ") + dock->objectName(), dock->windowTitle());
    // Each status label is checked for both its text and its tool tip.
    for (QStatusBar* status : Window->findChildren<QStatusBar*>())
        for (QLabel* label : status->findChildren<QLabel*>()) {
            check(L("status ") + status->objectName(), label->text());
            check(L("status hint ") + status->objectName(), label->toolTip());
        }
    // Every leftover text is listed in the failure message, one per line.
    EXPECT_TRUE(left.isEmpty()) << left.join(L("\n")).toStdString();
}
