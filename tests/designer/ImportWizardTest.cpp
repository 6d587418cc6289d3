// The Import Wizard driven as an author drives it: through its pages with
// the real buttons, for a text source and for an exam-file source, with the
// settings kept between runs and the request handed to the open document.

#include "support/ZelTest.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProgressBar>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "designer/ImportWizardFormUnit.h"
#include "designer/MainFormUnit.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "import/RTFExamParser.h"
#include "import/SilentImport.h"
#include "import/ZELImportParser.h"
#include "model/ZELExamDocument.h"
#include "platform/Registry.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/RegistryManager.h"
#include "services/base/MessageBoxes.h"

namespace zel::test {
namespace {

// Writes AData to a file named AName inside ADir and returns its full path. The QFile closes when
// it leaves scope at the return, so the bytes are on disk before any caller opens the path. A
// failed open is reported as a test failure, but the path is still returned.
QString WriteFile(const QTemporaryDir& ADir, const QString& AName, const QByteArray& AData) {
    const QString path = ADir.filePath(AName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AData);
    return path;
}

// A plain-text source of nine lines joined by newlines, with no trailing newline. It holds an
// introduction line, then two questions in the "1." form, each with two choices and an answer. The
// wizard's item list for it has three rows: the description taken from the introduction, then one
// row per question.
const QByteArray kTwoQuestions = QStringList{QStringLiteral("Intro"),  QStringLiteral("1. What is it?"),
                                             QStringLiteral("A. one"), QStringLiteral("B. two"),
                                             QStringLiteral("Answer: B"), QStringLiteral("2. And this?"),
                                             QStringLiteral("A. yes"), QStringLiteral("B. no"),
                                             QStringLiteral("Answer: A")}
                                     .join(u'\n')
                                     .toUtf8();

// The texts the checks read, with their formats; other keys show as keys.
const QMap<QString, QString> kTexts = {
    {QStringLiteral("IMPORT_WIZARD_TITLE_FORMAT_STRING"), QStringLiteral("Import Wizard - Step %d of %d")},
    {QStringLiteral("IMPORT_WIZARD_PREVIEW_QUESTION_TEMPLATE"), QStringLiteral("Question %d")},
    {QStringLiteral("IMPORT_WIZARD_PREVIEW_DESCRIPTION"), QStringLiteral("Description")},
    {QStringLiteral("PARSING_QUESTEION"), QStringLiteral("Parsing: Question %d")},
    {QStringLiteral("IMPORT_QST_PROCESS_COMMENT_TEMPLATE"), QStringLiteral("Importing: Question %d")},
    {QStringLiteral("NumberRadioButton"), QStringLiteral("&Number with a dot")},
    {QStringLiteral("UserPrefixRadioButton"), QStringLiteral("User prefix:")},
    {QStringLiteral("IMPORT_NO_QUESTION_HEADER"), QStringLiteral("No header with %s.")},
    {QStringLiteral("IMPORT_WARNING_IN_QUESTION"), QStringLiteral("Question #%d: %s")},
    {QStringLiteral("IMPORT_CONVERTING_PICTURES"), QStringLiteral("Converting pictures: %d of %d")},
};

// A source of ACount numbered questions under an introduction.
QByteArray ManyQuestions(int ACount) {
    // The introduction comes first so that the source has a description before its first header.
    QStringList lines{QStringLiteral("Intro")};
    // Each pass adds four lines, and "%1" appears twice in the header so both take i. For ACount =
    // 2 the source is 1 + 2 × 4 = 9 lines, and the second header reads "2. Question 2".
    for (int i = 1; i <= ACount; ++i)
        lines << QStringLiteral("%1. Question %1").arg(i) << QStringLiteral("A. yes") << QStringLiteral("B. no")
              << QStringLiteral("Answer: A");
    return lines.join(u'\n').toUtf8();
}

// An RTF whose paragraphs the word processor numbers itself (a numbered
// list), so no paragraph text starts with a typed number.
QByteArray AutoNumberedRtf() {
    // The list table and its override define list 1, which paragraphs select with \ls1 and \ilvl0.
    // Those two paragraphs carry the question text with no typed number, while the choices and
    // answers use plain \pard paragraphs.
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
           "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
           "{\\levelnumbers\\'01;}}\\listid1}}"
           "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n"
           "\\pard\\ls1\\ilvl0 What is it?\\par\n\\pard A. one\\par\n\\pard Answer: A\\par\n"
           "\\pard\\ls1\\ilvl0 And this?\\par\n\\pard A. yes\\par\n\\pard Answer: A\\par}";
}

// An RTF of ACount one-colour PNG pictures of 1000 x 1000 pixels: a few
// kilobytes each in the file, four megabytes each decoded.
QByteArray RtfOfLargePictures(int ACount) {
    // A few colours, each encoded once.
    std::vector<QByteArray> hex;
    // At 32 bits per pixel, 1000 × 1000 pixels take 4,000,000 bytes once decoded, while a single
    // flat colour compresses to little in PNG.
    QImage image(1000, 1000, QImage::Format_RGB32);
    // Eight hues 45 degrees apart (0, 45, … 315) are each encoded once through
    // TRichPicture::FromImage and kept as hex, because RTF carries picture bytes as hex digits.
    for (int i = 0; i < 8; ++i) {
        image.fill(QColor::fromHsv(i * 45, 200, 200));
        hex.push_back(TRichPicture::FromImage(image, rpfPNG).Data.toHex());
    }
    // One header opens the document, so every picture lands in question 1.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\n\\pard 1. Pictures\\par\n";
    // Picture i reuses encoding i modulo eight. With ACount = 24, picture 10 takes hex[2], and
    // each colour appears three times.
    for (int i = 0; i < ACount; ++i)
        rtf += "\\pard {\\pict\\pngblip\n" + hex[static_cast<size_t>(i) % hex.size()] + "}\\par\n";
    // The closing brace is appended last and on its own, so callers can chop it, or match
    // "\\par\n}", to add paragraphs after the final picture.
    return rtf + "}";
}

// Counts the items of ADocument whose kind is rikPicture; the tests use it on previews and on
// parsed questions alike.
int PictureCount(const TRichDocument& ADocument) {
    return static_cast<int>(std::count_if(ADocument.Items.begin(), ADocument.Items.end(),
                                          [](const TRichItem& AItem) { return AItem.Kind == rikPicture; }));
}

// Fixture that drives a TImportWizardForm through its real buttons and answers its message boxes.
// It records what the wizard hands to its import handler in the fields at the bottom.
class ImportWizard : public ::testing::Test {
protected:
    void SetUp() override {
        // Keys found in kTexts come back formatted; any other key comes back unchanged. That is
        // why checks compare captions and box texts with keys such as "STEP1_CAPTION".
        SetTextProvider([](const QString& AKey) { return kTexts.value(AKey, AKey); });
        // Every message box is answered with IDOK and its text appended to Boxes. A test can then
        // assert on the boxes shown and print them when a page fails to advance.
        SetMessageBoxAnswerer([this](const TMessageBoxRequest& ARequest) {
            Boxes << ARequest.Text;
            return IDOK;
        });
        // The wizard keeps its choices under the ImportWizard section. Erasing it makes each test
        // start from the defaults rather than from what an earlier test chose.
        const TRegistryManager manager;
        TRegistryIniFile(manager.ApplicationKey(), manager.RootKey()).EraseSection(QStringLiteral("ImportWizard"));
    }
    void TearDown() override {
        // Both hooks are cleared because the answerer captures this, and the fixture does not
        // outlive the test.
        SetMessageBoxAnswerer({});
        SetTextProvider({});
    }

    // A wizard whose import handler records what it was given.
    std::unique_ptr<TImportWizardForm> Open() {
        // The wizard has no parent and draws with the fixture's Style, which outlives the returned
        // wizard in every test here.
        auto wizard = std::make_unique<TImportWizardForm>(nullptr, &Style);
        // The handler copies what it is given. Questions becomes -1 when no parser is passed, as
        // on the exam-file path, and Items stays empty without a row list. Scanned is true only
        // when a source parser with a reader is passed.
        wizard->OnMakeImportLink = [this](TIWOptions& AOptions, TExamParser* AParser, const std::vector<bool>* AItems,
                                          TZELImportParser* ASource) {
            ++Imports;
            Kind = AOptions.ImportedType;
            Source = AOptions.SourceFileName();
            Questions = AParser ? AParser->QuestionCount() : -1;
            Items = AItems ? *AItems : std::vector<bool>();
            Scanned = ASource && ASource->ZELReader();
        };
        // Showing the wizard and waiting for exposure lets the simulated clicks and keys reach
        // widgets that are actually on screen.
        wizard->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
        return wizard;
    }
    static void Next(TImportWizardForm& AWizard) {
        // Clicks Next as an author would, then processes pending events so the newly shown page is
        // laid out before the next lookup or click.
        QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
        // The page just shown lays itself out.
        QCoreApplication::processEvents();
        // When ZEL_WIZARD_SHOTS names a folder, each page is saved there. The file name carries
        // the frame set and the one-based step, e.g. "wizard-text-4.png" for step index 3 on the
        // text pages.
        if (!qEnvironmentVariableIsEmpty("ZEL_WIZARD_SHOTS"))
            AWizard.grab().save(QStringLiteral("%1/wizard-%2-%3.png")
                                    .arg(qEnvironmentVariable("ZEL_WIZARD_SHOTS"))
                                    .arg(AWizard.Frames().UseZELFrameSet() ? "zel" : "text")
                                    .arg(AWizard.Frames().CurrentStepIndex() + 1));
    }
    // Finds a descendant of the wizard of type T by object name, or nullptr if there is none.
    // Object names are the only handle the tests have on the page widgets.
    template <class T>
    static T* Find(TImportWizardForm& AWizard, const char* AName) {
        return AWizard.findChild<T*>(QString::fromLatin1(AName));
    }
    // An exam file without questions, saved in the test's folder.
    QString EmptyExamFile(const QString& AName) {
        // A new document saved as is has no questions. The stream is destroyed on return, before
        // the caller reads the path.
        TZELExamDocument document;
        const QString path = Dir.filePath(AName);
        TFileStream out(path, fmCreate);
        document.Save(out);
        return path;
    }
    // Pages 1 to 3 for a source of the kind.
    void ToSourcePage(TImportWizardForm& AWizard, const char* AKindRadio, const QString& AFile) {
        // Moves from step index 0 to 1, where the source kind is picked. The click lands near the
        // top-left corner, on the radio's indicator, instead of at the button's centre.
        Next(AWizard);
        QTest::mouseClick(Find<QRadioButton>(AWizard, AKindRadio), Qt::LeftButton, {}, QPoint(4, 4));
        // Step index 2 is the source page. The ASSERT leaves only this helper on failure, so
        // callers that go on check the step again.
        Next(AWizard);
        ASSERT_EQ(AWizard.Frames().CurrentStepIndex(), 2);
        QLineEdit* name = Find<QLineEdit>(AWizard, "ImportFileNameText");
        // The field is cleared first so the typed path replaces any name restored from stored
        // settings. Typing key by key goes through the same edit path as an author, and an empty
        // AFile leaves the field empty.
        name->clear();
        QTest::keyClicks(name, AFile);
    }
    // Pages 1 to 5: the source previewed, then read with the header format.
    void ToItemPage(TImportWizardForm& AWizard, const char* AKindRadio, const QString& AFile,
                    const char* AFormatRadio) {
        // After the source page, Next reads the source and shows the header-format choices at step
        // index 3. Picking AFormatRadio and clicking Next parses with that format and lands on the
        // item page, index 4.
        ToSourcePage(AWizard, AKindRadio, AFile);
        Next(AWizard);
        ASSERT_EQ(AWizard.Frames().CurrentStepIndex(), 3) << Boxes.join(u'|').toStdString();
        QTest::mouseClick(Find<QRadioButton>(AWizard, AFormatRadio), Qt::LeftButton, {}, QPoint(4, 4));
        Next(AWizard);
    }

    // Temporary folder for every source and exam file a test writes; it is removed with the
    // fixture.
    QTemporaryDir Dir;
    TRVStyle Style;
    // Texts of the message boxes shown, in order; most failing asserts print them joined by '|'.
    QStringList Boxes;
    // Number of times the import handler ran; zero means the wizard never reached its import.
    int Imports = 0;
    // The kind the wizard passed on. It stays itTXT until the handler runs, so tests of other
    // kinds check it only after an import.
    TImportedType Kind = itTXT;
    QString Source;
    // Zero before any import, the parser's question count after a text import, or -1 after an
    // import that was given no parser.
    int Questions = 0;
    // Rows checked on the exam-file item page, one entry per row, in the tree's order.
    std::vector<bool> Items;
    bool Scanned = false;
};

// A first run takes a two-question text file through every page. A second wizard then opens with
// the file name the first one stored.
TEST_F(ImportWizard, TextSourceGoesThroughSixPagesToTheImportAndIsRememberedNextTime) {
    const QString file = WriteFile(Dir, QStringLiteral("exam.txt"), kTwoQuestions);
    {
        auto wizard = Open();
        // The title comes from "Import Wizard - Step %d of %d" filled with step 1 of 6 pages; Back
        // is disabled on the first page.
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Import Wizard - Step 1 of 6"));
        EXPECT_EQ(wizard->HeaderCaptionLabel()->text(), QStringLiteral("STEP1_CAPTION"));
        EXPECT_FALSE(wizard->BackButton()->isEnabled());
        // A first run: the text kind, no file, "Number with a dot", every box set.
        ToSourcePage(*wizard, "TextRadioButton", file);
        EXPECT_TRUE(Find<QRadioButton>(*wizard, "TextRadioButton")->isChecked());
        Next(*wizard);
        // Only the text kind was picked, so step index 3 shows the defaults of a cleared section:
        // "Number with a dot" and the description box ticked.
        ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 3) << Boxes.join(u'|').toStdString();
        EXPECT_TRUE(Find<QRadioButton>(*wizard, "NumberRadioButton")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(*wizard, "IWStep4ImportDescriptionCheckBox")->isChecked());
        Next(*wizard);
        ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 4) << Boxes.join(u'|').toStdString();
        EXPECT_EQ(wizard->HeaderCaptionLabel()->text(), QStringLiteral("STEP5_CAPTION"));
        QListWidget* items = Find<QListWidget>(*wizard, "ItemsListBox");
        // Three rows: the description row, then Question 1 and Question 2 from the item template
        // "Question %d".
        ASSERT_EQ(items->count(), 3);
        EXPECT_EQ(items->item(0)->text(), QStringLiteral("Description"));
        EXPECT_EQ(items->item(2)->text(), QStringLiteral("Question 2"));
        EXPECT_EQ(items->currentRow(), 0);
        // Picking the first question's row fills the preview with its items.
        items->setCurrentRow(1);
        EXPECT_GT(wizard->Frames().Step5->PreviewRichView()->Document().ItemCount(), 0);
        Next(*wizard);
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Import Wizard - Step 6 of 6"));
        // On the last page Next turns into the import button, whose text is the key itself.
        EXPECT_EQ(wizard->NextButton()->text(), QStringLiteral("ImportButton"));
        Next(*wizard);
        EXPECT_EQ(wizard->result(), QDialog::Accepted);
        EXPECT_TRUE(wizard->ImportFinished());
    }
    // One import, of the text kind, of the typed file, and of the two questions the parser found.
    EXPECT_EQ(Imports, 1);
    EXPECT_EQ(Kind, itTXT);
    EXPECT_EQ(Source, file);
    EXPECT_EQ(Questions, 2);

    // The next run starts from what this one chose.
    TIWOptions stored;
    // Loading reads the section written by the run above. The reopened wizard then reaches the
    // source page with the same path already in the field and no message box along the way.
    stored.Load();
    EXPECT_EQ(stored.TXTSourceFileName, file);
    auto wizard = Open();
    Next(*wizard);
    Next(*wizard);
    EXPECT_EQ(Find<QLineEdit>(*wizard, "ImportFileNameText")->text(), file);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

// Next on the source page stays on step index 2 both for an empty name and for a path in the test
// folder that was never written. Each case shows its own message box.
TEST_F(ImportWizard, TheSourcePageRefusesAMissingFileAndCancelImportsNothingButKeepsTheSettings) {
    auto wizard = Open();
    ToSourcePage(*wizard, "RTFRadioButton", QString());
    Next(*wizard);
    EXPECT_EQ(wizard->Frames().CurrentStepIndex(), 2);
    QTest::keyClicks(Find<QLineEdit>(*wizard, "ImportFileNameText"), Dir.filePath(QStringLiteral("nothing.rtf")));
    Next(*wizard);
    EXPECT_EQ(wizard->Frames().CurrentStepIndex(), 2);
    EXPECT_EQ(Boxes, (QStringList{QStringLiteral("MUST_SELECT_A_FILE"), QStringLiteral("SELECTED_FILE_DOESNT_EXIST")}));

    // Cancel rejects the dialog without calling the import handler, yet the RTF kind chosen on
    // step 1 is stored.
    QTest::mouseClick(wizard->CancelWizardButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_EQ(Imports, 0);
    TIWOptions stored;
    stored.Load();
    EXPECT_EQ(stored.ImportedType, itRTF) << "kept on Cancel too";
}

TEST_F(ImportWizard, ExamFileSourceListsItsItemsAndHandsOverTheCheckedRows) {
    // An exam file of two questions, made by an import of a text source.
    TZELExamDocument document;
    TIWOptions options;
    options.ImportedType = itTXT;
    options.SetAllSourceFileNames(WriteFile(Dir, QStringLiteral("two.txt"), kTwoQuestions));
    std::unique_ptr<TExamParser> parser = CreateExamParser(itTXT, document.Style());
    parser->Parse(options.TXTSourceFileName, GetQuestionNumberPattern(qntNumberWithDot), false);
    MakeImport(document, true, options, parser.get(), nullptr, nullptr, {});
    const QString examFile = Dir.filePath(QStringLiteral("two.zel"));
    {
        // The stream is scoped so that the file is written out before the wizard opens it.
        TFileStream out(examFile, fmCreate);
        document.Save(out);
    }

    auto wizard = Open();
    // An exam-file source switches the wizard to its exam-file pages, where importing the whole
    // structure is the default.
    ToSourcePage(*wizard, "ZELRadioButton", examFile);
    Next(*wizard);
    ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 3) << Boxes.join(u'|').toStdString();
    EXPECT_TRUE(wizard->Frames().UseZELFrameSet());
    EXPECT_TRUE(Find<QRadioButton>(*wizard, "ImportExamStructureRadioButton")->isChecked());
    Next(*wizard);
    ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 4) << Boxes.join(u'|').toStdString();
    // There is one top-level row for the exam, with one child per question. SelectedRows lists the
    // exam row first, then its questions, so three rows start checked.
    QTreeWidget* list = Find<QTreeWidget>(*wizard, "ItemsToImportNewCheckListBox");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem* exam = list->topLevelItem(0);
    ASSERT_EQ(exam->childCount(), 2);
    EXPECT_EQ(wizard->Frames().Step5ZEL->SelectedRows(), (std::vector<bool>{true, true, true}));

    // Deselect all clears every row. Select all then restores them before one question is
    // unchecked by hand.
    QPushButton* deselect = Find<QPushButton>(*wizard, "DeselectAllButton");
    ASSERT_TRUE(deselect->isVisible());
    QTest::mouseClick(deselect, Qt::LeftButton);
    EXPECT_EQ(wizard->Frames().Step5ZEL->SelectedRows(), (std::vector<bool>{false, false, false}));
    QTest::mouseClick(Find<QPushButton>(*wizard, "SelectAllButton"), Qt::LeftButton);
    exam->child(0)->setCheckState(0, Qt::Unchecked);
    // A parent with some checked children counts as checked.
    EXPECT_EQ(wizard->Frames().Step5ZEL->SelectedRows(), (std::vector<bool>{true, false, true}));

    // Two Next clicks go to the last page, then run the import. No parser goes with an exam-file
    // import, so Questions is -1, and the row list is passed as left above.
    Next(*wizard);
    Next(*wizard);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(Kind, itZEL);
    EXPECT_EQ(Questions, -1);
    EXPECT_TRUE(Scanned);
    EXPECT_EQ(Items, (std::vector<bool>{true, false, true}));

    // Back to a text kind: the text pages come back.
    auto again = Open();
    Next(*again);
    QTest::mouseClick(Find<QRadioButton>(*again, "TextRadioButton"), Qt::LeftButton, {}, QPoint(4, 4));
    Next(*again);
    Next(*again);
    EXPECT_FALSE(again->Frames().UseZELFrameSet());
}

// The link is replaced so the wizard takes the open document to be a case study. An empty exam
// file may then bring only its questions, and the structure option is disabled.
TEST_F(ImportWizard, AnExamFileOfAnotherTypeThanTheOpenOneImportsOnlyQuestions) {
    const QString examFile = EmptyExamFile(QStringLiteral("empty.zel"));
    auto wizard = Open();
    wizard->Frames().Step4ZEL->OpenFileTypeLink = [] { return std::optional<TZELFileType>(vftCaseStudy); };
    ToSourcePage(*wizard, "ZELRadioButton", examFile);
    Next(*wizard);
    ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 3) << Boxes.join(u'|').toStdString();
    EXPECT_TRUE(Find<QRadioButton>(*wizard, "ImportOnlyQuestionsRadioButton")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(*wizard, "ImportExamStructureRadioButton")->isEnabled());
}

// The stored ImportType 7 loads as itODT and QuestionNumberType 9 as qntUserPrefix. The
// description flag, never written, keeps its default of true.
TEST_F(ImportWizard, StoredKindsAndFormatsOutOfRangeOpenOnOdtAndTheUserPrefix) {
    const TRegistryManager manager;
    TRegistryIniFile ini(manager.ApplicationKey(), manager.RootKey());
    ini.WriteInteger(QStringLiteral("ImportWizard"), QStringLiteral("ImportType"), 7);
    ini.WriteInteger(QStringLiteral("ImportWizard"), QStringLiteral("QuestionNumberType"), 9);
    TIWOptions options;
    options.Load();
    EXPECT_EQ(options.ImportedType, itODT);
    EXPECT_EQ(options.QuestionNumberType, qntUserPrefix);
    EXPECT_TRUE(options.ImportDescription) << "a missing value keeps the default";
}

// This test goes through the main window's import action. ImportWizardRunner replaces the modal
// run with a function that drives the wizard, and the window's own handling of the request
// follows.
TEST_F(ImportWizard, FileImportOfTheMainWindowMakesANewDocumentAndThenAddsToIt) {
    const QString file = WriteFile(Dir, QStringLiteral("Networking.txt"), kTwoQuestions);
    TZELDesignerMainForm window(nullptr);
    window.show();
    ImportWizardRunner() = [&](TImportWizardForm& AWizard) {
        AWizard.show();
        // From the source page, four Next clicks go through steps 3, 4 and 5 and then trigger the
        // import.
        ToSourcePage(AWizard, "TextRadioButton", file);
        for (int i = 0; i < 4; ++i)
            Next(AWizard);
    };
    window.Action(QStringLiteral("acFileImport"))->trigger();
    TExamFile& document = window.ExamFile();
    // The first import creates a new document next to the source, named after it with the .zel
    // extension. The document is marked as unsaved and holds one exam of two questions.
    ASSERT_TRUE(document.IsOpened()) << Boxes.join(u'|').toStdString();
    EXPECT_TRUE(document.JustCreated());
    EXPECT_TRUE(document.NeedSaving());
    EXPECT_EQ(document.FileName(), Dir.filePath(QStringLiteral("Networking.zel")));
    ASSERT_EQ(document.ExamCollection().ItemCount(), 1);
    EXPECT_EQ(document.ExamCollection().GetExam(0)->ItemCount(), 2);

    // A second import goes into the open document.
    window.Action(QStringLiteral("acFileImport"))->trigger();
    EXPECT_EQ(document.FileName(), Dir.filePath(QStringLiteral("Networking.zel")));
    int questions = 0;
    for (int i = 0; i < document.ExamCollection().ItemCount(); ++i)
        questions += document.ExamCollection().GetExam(i)->ItemCount();
    EXPECT_EQ(questions, 4);
    // The runner is reset so no later test drives a wizard it did not open; the document is closed
    // for the same reason.
    ImportWizardRunner() = nullptr;
    document.CloseFile();
}

// Clicking Back twice from the item page returns to the source page. Passing it again with the
// same exam file must not be refused as a file already open, and the item page gets a fresh
// reader.
TEST_F(ImportWizard, BackFromTheItemPageLetsTheSameExamFileSourceThroughAgain) {
    const QString examFile = EmptyExamFile(QStringLiteral("again.zel"));
    auto wizard = Open();
    ToSourcePage(*wizard, "ZELRadioButton", examFile);
    Next(*wizard);
    Next(*wizard);
    ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 4) << Boxes.join(u'|').toStdString();
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(wizard->BackButton(), Qt::LeftButton);
    ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 2);
    // The author's own file, not open anywhere else, passes the source page.
    Next(*wizard);
    EXPECT_EQ(wizard->Frames().CurrentStepIndex(), 3);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
    Next(*wizard);
    ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 4);
    EXPECT_TRUE(wizard->Frames().Step5ZEL->ImportParser()->ZELReader() != nullptr);
    Next(*wizard);
    Next(*wizard);
    EXPECT_EQ(Imports, 1);
    EXPECT_TRUE(Scanned);
}

// Without help files the Help button is hidden, and the step-1 label holds the wording that
// explains how a source is marked. No help comment label shows on step 2.
TEST_F(ImportWizard, WithoutTheHelpThePagesSayHowASourceIsMarkedAndNeverPointToHelp) {
    auto wizard = Open();
    EXPECT_FALSE(wizard->HelpButton()->isVisible());
    EXPECT_EQ(Find<QLabel>(*wizard, "Step1TextLabel")->text(), QStringLiteral("Step1FormatTextLabel"));
    Next(*wizard);
    for (QLabel* label : wizard->findChildren<QLabel*>(QStringLiteral("HelpCommentLabel")))
        EXPECT_FALSE(label->isVisible());
}

// Typing a name, not only browsing for one, fills the source preview. QTRY_VERIFY polls the
// condition while events run, for up to its default timeout.
TEST_F(ImportWizard, ATypedSourceNameIsPreviewedAsABrowsedOne) {
    const QString first = WriteFile(Dir, QStringLiteral("first.txt"), QByteArray("1. First file"));
    const QString second = WriteFile(Dir, QStringLiteral("second.txt"), QByteArray("1. Second file"));
    auto wizard = Open();
    ToSourcePage(*wizard, "TextRadioButton", first);
    TRichView* preview = wizard->Frames().Step3->PreviewRichView();
    QTRY_VERIFY(preview->Document().PlainText().contains(QStringLiteral("First file")));
    EXPECT_TRUE(wizard->Frames().Step3->PreviewLoadedSuccessfully());
    QLineEdit* name = Find<QLineEdit>(*wizard, "ImportFileNameText");
    // Selecting all first makes the typed path replace the old one.
    name->selectAll();
    QTest::keyClicks(name, second);
    QTRY_VERIFY(preview->Document().PlainText().contains(QStringLiteral("Second file")));
    // Enter in the field goes on, as the default button does.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(wizard->Frames().CurrentStepIndex(), 3) << Boxes.join(u'|').toStdString();
    QTest::mouseClick(wizard->BackButton(), Qt::LeftButton);
    ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 2);
    // Back leaves the focus where the page sets it. Return on that widget, or on the field if
    // nothing has focus, moves on again.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : name, Qt::Key_Return);
    EXPECT_EQ(wizard->Frames().CurrentStepIndex(), 3) << "entered again with its name";
    QTest::mouseClick(wizard->BackButton(), Qt::LeftButton);
    // A name of no file shows nothing.
    QTest::keyClicks(name, QStringLiteral(".missing"));
    QTRY_VERIFY(preview->Document().PlainText().trimmed().isEmpty());
    EXPECT_FALSE(wizard->Frames().Step3->PreviewLoadedSuccessfully());
}

// The source holds a hotspot question and a drag-and-drop question with answer maps, then a plain
// one. The last page lists one warning key for each of the first two, in question order.
TEST_F(ImportWizard, TheLastPageListsWhatTheImportWillLeaveOutOrChange) {
    const QString source =
        WriteFile(Dir, QStringLiteral("mixed.txt"),
                  QStringList{QStringLiteral("1. HOTSPOT Click it"),
                              QStringLiteral("Answer: <map><r><x1>1</x1><y1>1</y1><x2>5</x2><y2>5</y2></r></map>"),
                              QStringLiteral("2. DRAG DROP Place it"),
                              QStringLiteral("Answer: <map><m><ss>0</ss><x1>0</x1><y1>0</y1><x2>9</x2><y2>9</y2></m>"
                                             "<c><start>0</start><stop>4</stop></c></map>"),
                              QStringLiteral("3. Plain"), QStringLiteral("A. a"), QStringLiteral("Answer: A")}
                      .join(u'\n')
                      .toUtf8());
    auto wizard = Open();
    ToSourcePage(*wizard, "TextRadioButton", source);
    for (int i = 0; i < 3; ++i)
        Next(*wizard);
    ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 5) << Boxes.join(u'|').toStdString();
    QListWidget* list = wizard->Frames().Step6->WarningsListBox();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(wizard->Frames().Step6->ListedWarnings(),
              (QStringList{QStringLiteral("IMPORT_QUESTION_NO_PICTURE"), QStringLiteral("IMPORT_QUESTION_BAD_MAP")}));

    // Back to a clean source: the list goes.
    const QString clean = WriteFile(Dir, QStringLiteral("clean.txt"), kTwoQuestions);
    // Back three times goes from step index 5 to the source page. A clean source is typed over the
    // old path, and three Next clicks return to the last page.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(wizard->BackButton(), Qt::LeftButton);
    QLineEdit* name = Find<QLineEdit>(*wizard, "ImportFileNameText");
    name->selectAll();
    QTest::keyClicks(name, clean);
    for (int i = 0; i < 3; ++i)
        Next(*wizard);
    ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 5);
    // The same list widget is reused, now hidden and empty.
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(wizard->Frames().Step6->ListedWarnings().isEmpty());
}

// An RTF's pictures are converted after the read: the wizard's label counts
// them meanwhile, and one that cannot be read (a PNG signature followed by
// zeros) is left out and listed on the last page with its question.
TEST_F(ImportWizard, AnRtfsPicturesAreCountedWhileConvertedAndOneThatCannotBeReadIsListed) {
    // The closing brace is chopped so the first question can be finished with a choice and an
    // answer. A second question holding one broken picture follows, then the closing brace.
    QByteArray rtf = RtfOfLargePictures(8);
    rtf.chop(1);
    const QByteArray zeros = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0');
    rtf += "\\pard A. a\\par\n\\pard Answer: A\\par\n\\pard 2. Broken\\par\n\\pard {\\pict\\pngblip\n" +
           zeros.toHex() + "}\\par\n\\pard A. a\\par\n\\pard Answer: A\\par\n}";
    const QString source = WriteFile(Dir, QStringLiteral("pictures.rtf"), rtf);
    auto wizard = Open();
    QStringList told;
    // Every change of the wizard's progress bar records the comment label's text at that moment,
    // so the label's counting during conversion can be checked afterwards.
    QObject::connect(wizard->ProgressBar(), &QProgressBar::valueChanged, wizard.get(),
                     [&](int) { told << wizard->ProgressCommentLabel()->text(); });
    ToSourcePage(*wizard, "RTFRadioButton", source);
    for (int i = 0; i < 3; ++i)
        Next(*wizard);
    ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 5) << Boxes.join(u'|').toStdString();
    EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                            [](const QString& AText) { return AText.startsWith(QStringLiteral("Converting pictures: ")); }))
        << told.join(u'|').left(400).toStdString();
    // The warning comes from "Question #%d: %s", filled with question number 2 and the key of the
    // reason.
    EXPECT_EQ(wizard->Frames().Step6->ListedWarnings(),
              QStringList{QStringLiteral("Question #2: IMPORT_PICTURE_UNREADABLE")});
    EXPECT_TRUE(wizard->Frames().Step6->WarningsListBox()->isVisible());
    // The parse kept all eight pictures of question 1 and none of question 2.
    TExamParser* parser = wizard->Frames().Step5->ExamParser();
    ASSERT_NE(parser, nullptr);
    ASSERT_EQ(parser->QuestionCount(), 2);
    EXPECT_EQ(PictureCount(parser->GetQuestion(0)->QuestionTextDocument()), 8);
    EXPECT_EQ(PictureCount(parser->GetQuestion(1)->QuestionTextDocument()), 0);
}

// The preview page parses on a thread of its own: the wizard stays drawn,
// its Cancel stays enabled, and Cancel stops the parse, leaves nothing of
// it behind and closes the wizard without a word; the window's document is
// as it was.
TEST_F(ImportWizard, CancelDuringTheParseStopsItAndClosesTheWizard) {
    // With 5000 questions, the parse started by the Next click on step index 3 is still running
    // when the timer fires.
    const QString file = WriteFile(Dir, QStringLiteral("Long.txt"), ManyQuestions(5000));
    TZELDesignerMainForm window(nullptr);
    window.show();
    bool parsingWhenCancelled = false;
    bool cancelEnabled = false;
    bool nextEnabled = true;
    QString folder = QStringLiteral("unset");
    int questions = -1;
    int result = -1;
    ImportWizardRunner() = [&](TImportWizardForm& AWizard) {
        AWizard.show();
        ToSourcePage(AWizard, "TextRadioButton", file);
        Next(AWizard);
        ASSERT_EQ(AWizard.Frames().CurrentStepIndex(), 3);
        // Clicked from the wizard's own event loop while page 5 parses.
        QTimer::singleShot(0, &AWizard, [&] {
            parsingWhenCancelled = AWizard.Frames().Step5->Parsing();
            cancelEnabled = AWizard.CancelWizardButton()->isEnabled();
            nextEnabled = AWizard.NextButton()->isEnabled();
            QTest::mouseClick(AWizard.CancelWizardButton(), Qt::LeftButton);
        });
        // Once this click returns, the Cancel has been handled and the wizard is hidden.
        QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
        // The parser object is still reachable after the Cancel; it holds no questions, and its
        // temporary folder path is cleared.
        TExamParser* parser = AWizard.Frames().Step5->ExamParser();
        ASSERT_NE(parser, nullptr);
        folder = parser->TempFilePath();
        questions = parser->QuestionCount();
        result = AWizard.result();
        EXPECT_FALSE(AWizard.isVisible());
    };
    window.Action(QStringLiteral("acFileImport"))->trigger();
    ImportWizardRunner() = nullptr;
    // At the moment of the Cancel, the parse was running, Cancel was enabled and Next was
    // disabled. The dialog was rejected, no box was shown, and the window opened no document.
    EXPECT_TRUE(parsingWhenCancelled);
    EXPECT_TRUE(cancelEnabled);
    EXPECT_FALSE(nextEnabled);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(folder.isEmpty()) << "the parse's temporary folder is gone";
    EXPECT_FALSE(window.ExamFile().IsOpened());
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

// Enter goes on from every page as the default button does: from the field
// of the source page (whose page is then hidden) and after page 5 has
// parsed with Back and Next disabled; the keys go where the focus is.
TEST_F(ImportWizard, EnterGoesOnFromEveryPageToTheImport) {
    // Every key goes to the widget that has focus, so the window must be active first.
    const QString file = WriteFile(Dir, QStringLiteral("exam.txt"), kTwoQuestions);
    auto wizard = Open();
    wizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
    // Presses Return on the focused widget and lets its events run. The ASSERT leaves only this
    // lambda when no widget has focus.
    const auto enter = [] {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    QLineEdit* name = Find<QLineEdit>(*wizard, "ImportFileNameText");
    struct TStep {
        int Page;
        QWidget* Focus;
    };
    // A page of choices gives the chosen one the focus; Enter there goes on
    // all the same.
    const std::vector<TStep> steps = {{1, Find<QRadioButton>(*wizard, "TextRadioButton")},
                                      {2, name},
                                      {3, Find<QRadioButton>(*wizard, "NumberRadioButton")},
                                      {4, wizard->NextButton()},
                                      {5, wizard->NextButton()}};
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Page);
        enter();
        ASSERT_EQ(wizard->Frames().CurrentStepIndex(), step.Page) << Boxes.join(u'|').toStdString();
        EXPECT_EQ(QApplication::focusWidget(), step.Focus);
        EXPECT_TRUE(wizard->NextButton()->isDefault());
        // The file name is typed once the source page is reached, so the next Return moves on with
        // it.
        if (step.Focus == name)
            QTest::keyClicks(name, file);
    }
    // The five Returns stop on the last page; the sixth runs the import with the two questions.
    EXPECT_EQ(Questions, 0) << "not imported before the last Enter";
    enter();
    EXPECT_EQ(Imports, 1);
    EXPECT_EQ(Questions, 2);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
}

// The wizard's own label and bar tell the parse ("Parsing: Question N") and
// then the import ("Importing: Question N"); the main window's bar stays.
TEST_F(ImportWizard, TheWizardShowsItsOwnProgressAndTheQuestionItParsesAndImports) {
    // 3000 questions give the label many updates to record during both the parse and the import.
    const QString file = WriteFile(Dir, QStringLiteral("Many.txt"), ManyQuestions(3000));
    TZELDesignerMainForm window(nullptr);
    window.show();
    std::vector<int> mainBar;
    // Every value the main window's progress bar takes is recorded; the check below requires that
    // none of them is above zero.
    QObject::connect(window.ProgressBar(), &QProgressBar::valueChanged, [&](int AValue) { mainBar.push_back(AValue); });
    QStringList told;
    ImportWizardRunner() = [&](TImportWizardForm& AWizard) {
        AWizard.show();
        QObject::connect(AWizard.ProgressBar(), &QProgressBar::valueChanged, &AWizard,
                         [&](int) { told << AWizard.ProgressCommentLabel()->text(); });
        ToSourcePage(AWizard, "TextRadioButton", file);
        for (int i = 0; i < 4; ++i)
            Next(AWizard);
    };
    window.Action(QStringLiteral("acFileImport"))->trigger();
    ImportWizardRunner() = nullptr;
    ASSERT_TRUE(window.ExamFile().IsOpened()) << Boxes.join(u'|').toStdString();
    // Returns true if some recorded label text starts with APrefix and the number after it exceeds
    // AFrom. For example, "Parsing: Question 17" gives 17 > 1.
    const auto toldAbove = [&](const QString& APrefix, int AFrom) {
        return std::any_of(told.begin(), told.end(), [&](const QString& AText) {
            return AText.startsWith(APrefix) && AText.mid(APrefix.size()).toInt() > AFrom;
        });
    };
    EXPECT_TRUE(toldAbove(QStringLiteral("Parsing: Question "), 1)) << told.join(u'|').left(400).toStdString();
    EXPECT_TRUE(toldAbove(QStringLiteral("Importing: Question "), 1)) << told.join(u'|').left(400).toStdString();
    EXPECT_TRUE(std::none_of(mainBar.begin(), mainBar.end(), [](int AValue) { return AValue > 0; }))
        << ::testing::PrintToString(mainBar);
    // The opened document is closed before the window goes.
    window.ExamFile().CloseFile();
}

// The source page previews a bounded head of the source and says so; what
// it shows is decoded as the parse decodes it.
TEST_F(ImportWizard, TheSourcePagePreviewsABoundedHeadAndSaysSo) {
    // One case is a single line of 300,000 'x' after "Start "; another is many short numbered
    // lines filling at least 200 KiB. Each must be cut to a head of at most 2100 and 70 × 1024
    // characters shown, with the head-only note.
    QByteArray longLine(300 * 1000, 'x');
    longLine.prepend("Start ");
    QByteArray manyLines;
    for (int i = 0; manyLines.size() < 200 * 1024; ++i)
        manyLines += "Line " + QByteArray::number(i) + " of a long source\n";
    const QString russian = QStringLiteral("1. Вопрос\nA. да");
    // A byte order mark is followed by the string's UTF-16 code units. The whole short text must
    // come out as typed, with no note.
    const QByteArray utf16 = QByteArray("\xFF\xFE") +
                             QByteArray(reinterpret_cast<const char*>(russian.utf16()), russian.size() * 2);
    const struct {
        const char* Name;
        const char* Kind;
        QByteArray Bytes;
        QString Start;
        int MaxChars;
        int MaxPictures;
        QString Note;
    } cases[] = {
        {"one long line", "TextRadioButton", longLine, QStringLiteral("Start xxx"), 2100, 0,
         QStringLiteral("IMPORT_PREVIEW_HEAD_ONLY")},
        {"many lines", "TextRadioButton", manyLines, QStringLiteral("Line 0 of"), 70 * 1024, 0,
         QStringLiteral("IMPORT_PREVIEW_HEAD_ONLY")},
        {"UTF-16 with its mark", "TextRadioButton", utf16, russian, 100, 0, QString()},
        {"short text", "TextRadioButton", kTwoQuestions, QString::fromUtf8(kTwoQuestions), 1000, 0, QString()},
        {"pictures past the budget", "RTFRadioButton", RtfOfLargePictures(24), QStringLiteral("1. Pictures"), 1000,
         8, QStringLiteral("IMPORT_PREVIEW_PICTURES_LEFT_OUT")},
        // A metafile and a picture without its kind: the import leaves them
        // out too, and the note does not promise otherwise.
        {"pictures the import leaves out", "RTFRadioButton",
         "{\\rtf1\\ansi\\pard 1. Pictures\\par\\pard {\\pict\\wmetafile8 0100090000036f00}"
         "{\\pict\\picw10\\pich10 0102}\\par}",
         QStringLiteral("1. Pictures"), 1000, 0, QStringLiteral("IMPORT_PREVIEW_PICTURES_DROPPED")},
    };
    // Each case uses a new wizard and calls LoadPreview directly, so the checks read a finished
    // preview. The note label is visible exactly when a note is expected and then shows that note;
    // otherwise its text is empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = WriteFile(Dir, QString::fromLatin1(c.Name) + QStringLiteral(".src"), c.Bytes);
        auto wizard = Open();
        ToSourcePage(*wizard, c.Kind, file);
        TIWStep3* page = wizard->Frames().Step3;
        page->LoadPreview();
        ASSERT_TRUE(page->PreviewLoadedSuccessfully()) << page->ErrorMessage.toStdString();
        const TRichDocument& shown = page->PreviewRichView()->Document();
        const QString text = shown.PlainText();
        EXPECT_TRUE(text.startsWith(c.Start)) << text.left(40).toStdString();
        EXPECT_LE(text.size(), c.MaxChars);
        // For the 24-picture RTF only some pictures are shown: at least one and at most eight.
        if (c.MaxPictures > 0) {
            EXPECT_GT(PictureCount(shown), 0);
            EXPECT_LE(PictureCount(shown), c.MaxPictures);
        }
        QLabel* note = page->findChild<QLabel*>(QStringLiteral("PreviewNoteLabel"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->isVisible(), !c.Note.isEmpty());
        EXPECT_EQ(note->text(), c.Note);
    }
}

// A question of one long line, or of many large pictures, is shown by its
// beginning on page 5 too; the parse itself keeps all of it.
TEST_F(ImportWizard, ThePreviewPageShowsABoundedHeadOfALargeQuestion) {
    // Page 5 limits what it shows of one question and adds its own note, while the parser keeps
    // the whole question. In the RTF case the replace matches "\\par\n}" only at the end, since
    // every other paragraph mark is followed by another \pard, so the short question goes last.
    const struct {
        const char* Name;
        const char* Kind;
        QByteArray Bytes;
        QString Note;
    } cases[] = {
        {"one long line", "TextRadioButton",
         "1. " + QByteArray(200 * 1000, 'q') + "\nA. yes\nAnswer: A\n2. Short?\nA. a\nAnswer: A",
         QStringLiteral("IMPORT_PREVIEW_ITEM_HEAD_ONLY")},
        {"many large pictures", "RTFRadioButton",
         RtfOfLargePictures(24).replace("\\par\n}", "\\par\n\\pard 2. Short?\\par\n}"),
         QStringLiteral("IMPORT_PREVIEW_PICTURES_LEFT_OUT")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = WriteFile(Dir, QString::fromLatin1(c.Name), c.Bytes);
        auto wizard = Open();
        ToItemPage(*wizard, c.Kind, file, "NumberRadioButton");
        ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 4) << Boxes.join(u'|').toStdString();
        QListWidget* items = Find<QListWidget>(*wizard, "ItemsListBox");
        // Three rows: the description, the large question at row 1 and the short one at row 2.
        ASSERT_EQ(items->count(), 3);
        TIWStep5* page = wizard->Frames().Step5;
        QLabel* note = page->findChild<QLabel*>(QStringLiteral("PreviewNoteLabel"));
        ASSERT_NE(note, nullptr);
        // The large question's preview stays under 3000 characters and eight pictures and shows
        // the note; the short question hides it.
        items->setCurrentRow(1);
        const TRichDocument& shown = page->PreviewRichView()->Document();
        EXPECT_LT(shown.PlainText().size(), 3000);
        EXPECT_LE(PictureCount(shown), 8);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), c.Note);
        items->setCurrentRow(2);
        EXPECT_FALSE(note->isVisible()) << "a short question is shown whole";
        // The parse itself took the whole question.
        const TRVFQuestion& first = *page->ExamParser()->GetQuestion(0);
        EXPECT_TRUE(first.QuestionTextDocument().PlainText().count(u'q') == 200 * 1000 ||
                    PictureCount(first.QuestionTextDocument()) == 24);
    }
}

// A source that yields no question says so on the preview and the last
// page, with the delimiter chosen, and for paragraphs numbered by the word
// processor's own list, that such numbers must be typed.
TEST_F(ImportWizard, ASourceWithoutQuestionsSaysWhyOnThePreviewAndTheLastPage) {
    // Each case's Said is built from "No header with %s." filled with the chosen format's wording.
    // For the auto-numbered RTF, the key explaining that numbers must be typed follows. An empty
    // Said means questions were found, so both labels are hidden and empty.
    const struct {
        const char* Name;
        const char* Kind;
        QByteArray Bytes;
        const char* Format;
        QString Said;
    } cases[] = {
        {"numbers typed, other delimiter", "TextRadioButton", kTwoQuestions, "UserPrefixRadioButton",
         QStringLiteral("No header with User prefix \"QUESTION NO:\".")},
        {"numbered by the word processor", "RTFRadioButton", AutoNumberedRtf(), "NumberRadioButton",
         QStringLiteral("No header with Number with a dot. IMPORT_AUTO_NUMBERS_NOT_HEADERS")},
        {"questions found", "TextRadioButton", kTwoQuestions, "NumberRadioButton", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share the fixture, but each opens its own wizard; a file name taken from the
        // case keeps their files apart.
        const QString file = WriteFile(Dir, QString::fromLatin1(c.Name), c.Bytes);
        auto wizard = Open();
        ToItemPage(*wizard, c.Kind, file, c.Format);
        ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 4) << Boxes.join(u'|').toStdString();
        QLabel* previewSays = wizard->Frames().Step5->findChild<QLabel*>(QStringLiteral("NoQuestionLabel"));
        ASSERT_NE(previewSays, nullptr);
        EXPECT_EQ(previewSays->isVisible(), !c.Said.isEmpty());
        EXPECT_EQ(previewSays->text(), c.Said);
        // The last page repeats the preview's label exactly.
        Next(*wizard);
        ASSERT_EQ(wizard->Frames().CurrentStepIndex(), 5);
        QLabel* lastSays = wizard->Frames().Step6->findChild<QLabel*>(QStringLiteral("NoQuestionLabel"));
        ASSERT_NE(lastSays, nullptr);
        EXPECT_EQ(lastSays->isVisible(), !c.Said.isEmpty());
        EXPECT_EQ(lastSays->text(), c.Said);
    }
}

// Not a check: with ZEL_PREVIEW_PROBE set ("line:<bytes>" or
// "pictures:<count>"), previews a generated source of that shape on the
// source page, for timing the preview from outside (/usr/bin/time).
TEST_F(ImportWizard, PreviewProbe) {
    const QString probe = qEnvironmentVariable("ZEL_PREVIEW_PROBE");
    // When the variable is not set the test is skipped, so a normal run checks nothing here.
    if (probe.isEmpty())
        GTEST_SKIP() << "set ZEL_PREVIEW_PROBE to time a preview";
    // The shape is the text before the first colon and the size is everything after it.
    // "pictures:24" gives an RTF of 24 pictures, "line:300000" gives a text of 300,000 'x', and a
    // size that is not a number reads as 0.
    const QString shape = probe.section(u':', 0, 0);
    const int size = probe.section(u':', 1).toInt();
    const bool pictures = shape == QStringLiteral("pictures");
    const QString file = WriteFile(Dir, QStringLiteral("probe.src"),
                                   pictures ? RtfOfLargePictures(size) : QByteArray(size, 'x'));
    auto wizard = Open();
    // The timer covers stepping to the source page too, not just LoadPreview.
    QElapsedTimer timer;
    timer.start();
    ToSourcePage(*wizard, pictures ? "RTFRadioButton" : "TextRadioButton", file);
    wizard->Frames().Step3->LoadPreview();
    QCoreApplication::processEvents();
    // Prints the probe, the file's size, the elapsed milliseconds and how many items the preview
    // holds.
    std::printf("preview of %s (%lld bytes): %lld ms, %d items shown\n", qPrintable(probe),
                static_cast<long long>(QFileInfo(file).size()), static_cast<long long>(timer.elapsed()),
                wizard->Frames().Step3->PreviewRichView()->Document().ItemCount());
}

}  // namespace
}  // namespace zel::test
