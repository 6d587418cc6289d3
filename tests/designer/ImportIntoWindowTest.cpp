// Imports as an author runs them into the real main window: the command
// line's import switches, File > Import with a description and sections
// kept through a save, the wizard's Back with an exam-file source, the
// format text, a typed source name and the list of what an import leaves out.

#include "designer/ExamTreeView.h"
#include "designer/ImportWizardFormUnit.h"
#include "designer/MainFormUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/SilentImportFormUnit.h"
#include "import/ImportTempFolders.h"
#include "import/RTFExamParser.h"
#include "import/SilentImport.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/base/TextFormat.h"
#include "support/ImportFolderChild.h"
#include "support/ZelTest.h"
#include "DesignerWindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace zel {
namespace {

using zel::test::L;

QByteArray Lines(const QStringList& ALines) { return ALines.join(u'\n').toUtf8(); }

// Two questions in sections, under an introduction.
const QStringList kSource = {L("About this exam"), L("Q1. What is it?"), L("A. one"), L("B. two"),
                             L("Answer: B"), L("Section: Routing"), L("Q2. And this?"), L("A. yes"),
                             L("B. no"), L("Answer: A"), L("Section: Switching")};

class ImportIntoWindowTest : public test::DesignerWindowTest {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        Window->OnAskSaveFileName = [this](const QString&) { return SaveNames.empty() ? QString() : SaveNames.takeFirst(); };
        Window->resize(1100, 760);
        Window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        ImportWizardRunner() = nullptr;
        if (Window) {
            Window->ExamFile().CloseFile();
            Window.reset();
        }
        test::DesignerWindowTest::TearDown();
    }
    QString Write(const QString& AName, const QByteArray& AData) {
        const QString path = Dir.filePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AData);
        return path;
    }
    TExamFile& File() { return Window->ExamFile(); }
    int QuestionCount() {
        int count = 0;
        for (int i = 0; i < File().ExamCollection().ItemCount(); ++i)
            count += File().ExamCollection().GetExam(i)->ItemCount();
        return count;
    }
    // Runs AStep on the modal window once AReady says it is there.
    void OnModal(std::function<bool(QWidget*)> AReady, std::function<void(QWidget*)> AStep) {
        QTimer::singleShot(0, [AReady, AStep] {
            QWidget* dialog = nullptr;
            for (int i = 0; i < 500; ++i) {
                dialog = QApplication::activeModalWidget();
                if (dialog && AReady(dialog))
                    break;
                dialog = nullptr;
                QTest::qWait(10);
            }
            AStep(dialog);
        });
    }

    std::unique_ptr<TZELDesignerMainForm> Window;
    QStringList SaveNames;
};

TEST_F(ImportIntoWindowTest, ImportSwitchesImportIntoANewUnsavedDocumentOfTheMaximizedWindow) {
    const QString source = Write(L("Networking.txt"), Lines(kSource));
    // Blanks before the colon and switches in capitals, as a shortcut may
    // write them.
    Window->ProcessCommandLine({L("/IMPORT : ") + source, L("/NF2"), L("/ID")});
    QApplication::processEvents();
    EXPECT_TRUE(Window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the import window closes itself";
    ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
    EXPECT_TRUE(File().NeedSaving());
    EXPECT_EQ(File().FileName(), Dir.filePath(L("Networking.zel")));
    EXPECT_FALSE(QFileInfo::exists(File().FileName())) << "left open, unsaved";
    EXPECT_EQ(QuestionCount(), 2);
    EXPECT_EQ(File().Document().Description().PlainText().trimmed(), L("About this exam"));
    EXPECT_EQ(File().FileProperties().ExamTitle, L("Networking"));
}

// A source that is missing or cannot be imported is said in one box over
// the main window, however the switch is spelt; nothing is opened.
TEST_F(ImportIntoWindowTest, AnImportThatFailsSaysWhyInOneBoxOverTheMainWindow) {
    const QString missing = Dir.filePath(L("missing.txt"));
    const QString binary = Write(L("binary.txt"), QByteArray("1. What\0\0\0?", 12));
    const QString notFound = FormatText(Store->GetString(L("FILE_NOT_FOUND_MESSAGE")), {missing});
    const struct {
        const char* Name;
        QStringList Arguments;
        QString Box;
    } cases[] = {
        {"missing source", {L("/i:") + missing}, notFound},
        {"missing source, blanks before the colon", {L("/import : ") + missing, L("/id")}, notFound},
        {"no text", {L("/I : ") + binary}, Store->GetString(L("IMPORT_NOT_TEXT_FILE"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        Window->ProcessCommandLine(c.Arguments);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(Window->isVisible());
        EXPECT_FALSE(File().IsOpened());
        EXPECT_EQ(Boxes, QStringList{c.Box});
    }
}

// Save As of a document imported from an exam file, which has no folder of
// its own, opens in the source's folder.
TEST_F(ImportIntoWindowTest, SaveAsAfterACommandLineImportStartsInTheSourcesFolder) {
    ASSERT_TRUE(QDir(Dir.path()).mkpath(L("sources")));
    const QString folder = Dir.filePath(L("sources"));
    {
        TZELExamDocument document;
        TFileStream out(folder + L("/old.zel"), fmCreate);
        document.Save(out);
    }
    Window->ProcessCommandLine({L("/i:") + folder + L("/old.zel"), L("/is")});
    QApplication::processEvents();
    ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo(File().FileName()).isAbsolute());
    Window->OnAskSaveFileName = nullptr;
    QString shownFolder;
    OnModal([](QWidget* ADialog) { return qobject_cast<QFileDialog*>(ADialog) != nullptr; },
            [&](QWidget* ADialog) {
                auto* dialog = qobject_cast<QFileDialog*>(ADialog);
                ASSERT_NE(dialog, nullptr);
                shownFolder = dialog->directory().absolutePath();
                dialog->reject();
            });
    Window->Action(L("acFileSaveAs"))->trigger();
    EXPECT_EQ(shownFolder, QDir(folder).absolutePath());
    EXPECT_TRUE(File().NeedSaving()) << "nothing saved";
}

// A source with no question header: the import window stays and says so,
// with the format the switches chose.
TEST_F(ImportIntoWindowTest, ACommandLineImportOfASourceWithoutQuestionsSaysSo) {
    const QString source = Write(L("Prose.txt"), Lines({L("Some prose."), L("1. A typed number.")}));
    QStringList listed;
    OnModal([](QWidget* ADialog) { return qobject_cast<TSilentImportForm*>(ADialog) != nullptr; },
            [&](QWidget* ADialog) {
                auto* form = qobject_cast<TSilentImportForm*>(ADialog);
                ASSERT_NE(form, nullptr);
                for (int i = 0; i < 500 && !form->CloseButton()->isVisible(); ++i)
                    QTest::qWait(10);
                for (int i = 0; i < form->WarningsList()->count(); ++i)
                    listed << form->WarningsList()->item(i)->text();
                QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
            });
    Window->ProcessCommandLine({L("/i:") + source, L("/nf2")});
    const QString format = Store->GetString(L("PrefixedNumberRadioButton")).remove(u'&');
    EXPECT_EQ(listed, QStringList{FormatText(Store->GetString(L("IMPORT_NO_QUESTION_HEADER")), {format})});
    EXPECT_TRUE(listed.value(0).contains(L("\"Q1.\"")));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
    EXPECT_EQ(QuestionCount(), 0);
}

TEST_F(ImportIntoWindowTest, TheImportWindowListsWhatTheImportLeftOutOrChangedAndTheRestArrives) {
    const QString source = Write(L("Pictures.txt"),
                                 Lines({L("1. First"), L("A. a"), L("B. b"), L("Answer: A"),
                                        L("2. HOTSPOT Click the router"),
                                        L("Answer: <map><r><x1>1</x1><y1>1</y1><x2>5</x2><y2>5</y2></r></map>"),
                                        L("3. Third"), L("A. a"), L("B. b"), L("Answer: B")}));
    QSize sizeAtStart;
    QString sourceText;
    QString sourceTip;
    QStringList listed;
    OnModal([](QWidget* ADialog) { return qobject_cast<TSilentImportForm*>(ADialog) != nullptr; },
            [&](QWidget* ADialog) {
                auto* form = qobject_cast<TSilentImportForm*>(ADialog);
                ASSERT_NE(form, nullptr);
                sizeAtStart = form->size();
                for (int i = 0; i < 500 && !form->CloseButton()->isVisible(); ++i)
                    QTest::qWait(10);
                sourceText = form->SourceLabel()->text();
                sourceTip = form->SourceLabel()->toolTip();
                for (int i = 0; i < form->WarningsList()->count(); ++i)
                    listed << form->WarningsList()->item(i)->text();
                QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
            });
    Window->ProcessCommandLine({L("/i:") + source});
    EXPECT_EQ(sizeAtStart, QSize(409, 90));
    // A long path is cut in the middle to the window's width.
    const QString fullText = L("Source: ") + source;
    EXPECT_EQ(sourceTip, fullText);
    EXPECT_TRUE(sourceText == fullText || (sourceText.startsWith(L("Source: ")) && sourceText.contains(QChar(0x2026)) &&
                                           sourceText.endsWith(L("Pictures.txt"))))
        << sourceText.toStdString();
    EXPECT_EQ(listed, QStringList{Store->GetString(L("IMPORT_QUESTION_NO_PICTURE")).replace(L("%d"), L("2"))});
    EXPECT_FALSE(listed.value(0).contains(L("mismatch")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The picture question arrives without its picture, for the author to add.
    EXPECT_EQ(QuestionCount(), 3);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

// A source of ACount numbered questions.
QByteArray ManyQuestions(int ACount) {
    QByteArray text = "An exam of many questions.\n";
    for (int i = 1; i <= ACount; ++i)
        text += QByteArray::number(i) + ". Which of these routes packets, question " + QByteArray::number(i) +
                "?\nA. A switch\nB. A router\nAnswer: B\nRouters work at layer three.\n";
    return text;
}

// A named pipe in place of the source file: its reader waits in the parse
// until the test writes, which holds a parse at its start for as long as the
// test needs.
QString MakePipe(const QTemporaryDir& ADir, const char* AName) {
    const QString path = ADir.filePath(QString::fromLatin1(AName));
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

TEST_F(ImportIntoWindowTest, ACommandLineImportParsesOffTheWindowsThreadSoItsWindowRepaintsAndItsBarMoves) {
    constexpr int kQuestions = 6000;
    const QString source = MakePipe(Dir, "Large.txt");
    // The bytes arrive once the window has been seen to work while the
    // parse waits for them; a parse on the window's own thread would hold
    // the window until the writer gives up waiting.
    std::atomic<bool> release{false};
    std::atomic<bool> gaveUp{false};
    std::thread writer([&] {
        for (int i = 0; i < 3000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gaveUp = !release;
        QFile out(source);
        if (out.open(QIODevice::WriteOnly))
            out.write(ManyQuestions(kQuestions));
    });
    const QString parsing = Store->GetString(L("PARSING_QUESTEION")).section(u'%', 0, 0);
    // The window paints while the parse waits for its source.
    struct TPaints : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* AEvent) override {
            Count += AEvent->type() == QEvent::Paint;
            return false;
        }
    } paints;
    bool repaintedWhileWaiting = false;
    bool refusedToClose = false;
    std::vector<int> parseValues;
    // Steps taken by a timer, not by a waiting call: the import runs in an
    // event loop nested inside whatever called it.
    QPointer<TSilentImportForm> form;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (!form) {
            form = qobject_cast<TSilentImportForm*>(QApplication::activeModalWidget());
            if (!form || !form->InProgress()) {
                form = nullptr;
                return;
            }
            QObject::connect(form->ProgressBar(), &QProgressBar::valueChanged, form, [&](int AValue) {
                if (form->CommentLabel()->text().startsWith(parsing))
                    parseValues.push_back(AValue);
            });
            form->ProgressBar()->installEventFilter(&paints);
            form->ProgressBar()->update();
            return;
        }
        if (release || paints.Count == 0)
            return;
        form->ProgressBar()->removeEventFilter(&paints);
        repaintedWhileWaiting = !gaveUp;
        // Closing is refused while the import runs: the title bar's button
        // and Escape alike.
        QTest::keyClick(form, Qt::Key_Escape);
        refusedToClose = !form->close() && form->isVisible() && form->InProgress();
        release = true;
    });
    steps.start(10);
    Window->ProcessCommandLine({L("/i:") + source});
    release = true;
    writer.join();
    EXPECT_FALSE(gaveUp) << "the window's thread was held while the source was read";
    EXPECT_TRUE(repaintedWhileWaiting);
    EXPECT_TRUE(refusedToClose);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the import window closes itself";
    ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
    EXPECT_EQ(QuestionCount(), kQuestions);
    // The bar moved on while the parse ran (shown by the parse's comment)
    // and reached its end before the import into the document began.
    EXPECT_NE(std::find(parseValues.begin(), parseValues.end(), 100), parseValues.end())
        << ::testing::PrintToString(parseValues);
    EXPECT_NE(std::find_if(parseValues.begin(), parseValues.end(), [](int AValue) { return AValue > 0 && AValue < 100; }),
              parseValues.end())
        << ::testing::PrintToString(parseValues);
}

// The child of the next test: a command-line import whose source never
// comes, so its parse holds an import folder until the designer is told to
// end.
TEST_F(ImportIntoWindowTest, TerminatedChild) {
    const QString source = qEnvironmentVariable("ZEL_SILENT_IMPORT_TERM_SOURCE");
    if (source.isEmpty())
        GTEST_SKIP() << "run by ASigtermDuringACommandLineParseRemovesItsImportFolder";
    RemoveImportFoldersOnTerminate();
    // Told by timers: the import waits in an event loop nested inside
    // whatever called it.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (!qobject_cast<TSilentImportForm*>(QApplication::activeModalWidget()) ||
            test::ImportFolders(QDir::tempPath()).isEmpty())
            return;
        ready.stop();
        std::printf("READY\n");
        std::fflush(stdout);
    });
    ready.start(10);
    QTimer::singleShot(20000, [] {
        ADD_FAILURE() << "not terminated";
        std::_Exit(1);
    });
    Window->ProcessCommandLine({L("/i:") + source});
}

TEST_F(ImportIntoWindowTest, ASigtermDuringACommandLineParseRemovesItsImportFolder) {
    QTemporaryDir temp;
    test::CheckSigtermRemovesChildImportFolder("ImportIntoWindowTest.TerminatedChild", temp.path(),
                                         "ZEL_SILENT_IMPORT_TERM_SOURCE", MakePipe(temp, "Never.txt"));
}

// File > Import through the wizard's pages, kind and file as given.
void RunWizardPages(TImportWizardForm& AWizard, const char* AKind, const QString& AFile, int ANexts) {
    AWizard.show();
    QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
    QTest::mouseClick(AWizard.findChild<QRadioButton*>(QString::fromLatin1(AKind)), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
    QLineEdit* name = AWizard.findChild<QLineEdit*>(L("ImportFileNameText"));
    name->clear();
    QTest::keyClicks(name, AFile);
    for (int i = 0; i < ANexts; ++i)
        QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
}

TEST_F(ImportIntoWindowTest, AnImportedDescriptionAndItsSectionsShowAtOnceAndAreSaved) {
    const QString source = Write(L("Described.txt"), Lines(kSource));
    ImportWizardRunner() = [&](TImportWizardForm& AWizard) {
        RunWizardPages(AWizard, "TextRadioButton", source, 1);
        ASSERT_EQ(AWizard.Frames().CurrentStepIndex(), 3);
        AWizard.findChild<QRadioButton*>(L("PrefixedNumberRadioButton"))->setChecked(true);
        AWizard.findChild<QCheckBox*>(L("IWStep4ImportDescriptionCheckBox"))->setChecked(true);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
    };
    Window->Action(L("acFileImport"))->trigger();
    ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
    ASSERT_EQ(QuestionCount(), 2);

    TPropertiesFrame* properties = Window->PropertiesFrame();
    QTreeWidget* sections = properties->SectionListView();
    QStringList rows;
    for (int i = 0; i < sections->topLevelItemCount(); ++i)
        rows << sections->topLevelItem(i)->text(0) + u'=' + sections->topLevelItem(i)->text(1);
    // Each with the question it holds.
    EXPECT_EQ(rows, (QStringList{L("Routing=1"), L("Switching=1")}));
    // The page on show holds the description; the save writes it.
    EXPECT_EQ(properties->DescriptionRichViewEdit()->GetDocument().PlainText().trimmed(), L("About this exam"));

    SaveNames << Dir.filePath(L("Described.zel"));
    Window->Action(L("acFileSave"))->trigger();
    ASSERT_FALSE(File().NeedSaving()) << Boxes.join(u'|').toStdString();
    const QString saved = File().FileName();
    File().CloseFile();
    TZELExamDocument reread;
    {
        TFileStream in(saved, fmOpenRead);
        ASSERT_TRUE(reread.Load(in, saved));
    }
    EXPECT_EQ(reread.Description().PlainText().trimmed(), L("About this exam"));
    EXPECT_TRUE(reread.FileProperties().ShowDescription);
}

// Cancel pressed while the wizard adds the questions of a long source to a
// saved open file: the windows kept repainting, the import stops without a
// word, and the file is as it was, sections and their counts and its
// unchanged mark too.
TEST_F(ImportIntoWindowTest, CancelWhileTheQuestionsAreAddedLeavesTheOpenFileAsItWas) {
    const QString first = Write(L("First.txt"), Lines(kSource));
    ImportWizardRunner() = [&](TImportWizardForm& AWizard) {
        RunWizardPages(AWizard, "TextRadioButton", first, 1);
        AWizard.findChild<QRadioButton*>(L("PrefixedNumberRadioButton"))->setChecked(true);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
    };
    Window->Action(L("acFileImport"))->trigger();
    ASSERT_EQ(QuestionCount(), 2) << Boxes.join(u'|').toStdString();
    SaveNames << Dir.filePath(L("Saved.zel"));
    Window->Action(L("acFileSave"))->trigger();
    ASSERT_FALSE(File().NeedSaving()) << Boxes.join(u'|').toStdString();
    const QString title = Window->windowTitle();
    Boxes.clear();

    QStringList longSource;
    for (int i = 1; i <= 400; ++i)
        longSource << QStringLiteral("%1. Question %1").arg(i) << L("A. one") << L("B. two") << L("Answer: A")
                   << QStringLiteral("Section: Part %1").arg(i % 7);
    const QString second = Write(L("Long.txt"), Lines(longSource));
    int result = -1;
    int valuesSeen = 0;
    ImportWizardRunner() = [&](TImportWizardForm& AWizard) {
        RunWizardPages(AWizard, "TextRadioButton", second, 1);
        AWizard.findChild<QRadioButton*>(L("NumberRadioButton"))->setChecked(true);
        QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
        QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
        ASSERT_EQ(AWizard.Frames().CurrentStepIndex(), 5);
        // Pressed once the questions are being added: Next is gone, Cancel
        // is there.
        QPushButton* cancel = AWizard.findChild<QPushButton*>(L("CancelButton"));
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (AWizard.NextButton()->isEnabled() || !cancel->isEnabled())
                return;
            valuesSeen = AWizard.ProgressBar()->value();
            press.stop();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        press.start(0);
        QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
        result = AWizard.result();
    };
    Window->Action(L("acFileImport"))->trigger();
    EXPECT_EQ(result, int(QDialog::Rejected));
    EXPECT_LT(valuesSeen, 100);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(File().NeedSaving());
    EXPECT_EQ(Window->windowTitle(), title);
    EXPECT_EQ(File().ExamCollection().ItemCount(), 1);
    EXPECT_EQ(QuestionCount(), 2);
    QTreeWidget* sections = Window->PropertiesFrame()->SectionListView();
    QStringList rows;
    for (int i = 0; i < sections->topLevelItemCount(); ++i)
        rows << sections->topLevelItem(i)->text(0) + u'=' + sections->topLevelItem(i)->text(1);
    EXPECT_EQ(rows, (QStringList{L("Routing=1"), L("Switching=1")}));
}

// After each import the root shows the new exam, and it alone is selected:
// into a new document, then into the open one.
TEST_F(ImportIntoWindowTest, AfterAnImportTheNewExamIsShownAndSelectedAlone) {
    const QString source = Write(L("Shown.txt"), Lines(kSource));
    ImportWizardRunner() = [&](TImportWizardForm& AWizard) {
        RunWizardPages(AWizard, "TextRadioButton", source, 1);
        AWizard.findChild<QRadioButton*>(L("PrefixedNumberRadioButton"))->setChecked(true);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
    };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 2) {
            // The author had the root selected with the first exam.
            TTreeNode* root = File().ExamCollection().VirtualNode();
            Window->SelectNodes({root}, root);
        }
        Window->Action(L("acFileImport"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(File().ExamCollection().ItemCount(), run) << Boxes.join(u'|').toStdString();
        TExamTreeView* tree = Window->ExamTreeView();
        const QModelIndex root = tree->Model()->IndexOf(File().ExamCollection().VirtualNode());
        const QModelIndex exam = tree->Model()->IndexOf(File().ExamCollection().GetItem(run - 1)->VirtualNode());
        EXPECT_TRUE(tree->isExpanded(root));
        EXPECT_EQ(tree->selectionModel()->selectedRows(), QModelIndexList{exam});
        EXPECT_EQ(tree->currentIndex(), exam);
        EXPECT_TRUE(tree->visualRect(exam).intersects(tree->viewport()->rect()));
    }
}

}  // namespace
}  // namespace zel
