// Imports as an author runs them into the real main window: the command
// line's import switches, File > Import with a description and sections
// kept through a save, the wizard's Back with an exam-file source, the
// format text, a typed source name and the list of what an import leaves out.

#include "designer/ExamTreeView.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/ZELdit.h"
#include "editors/core/SpellChecker.h"
#include "platform/Registry.h"
#include "services/RegistryManager.h"
#include "designer/ImportWizardFormUnit.h"
#include "designer/MainFormUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/SilentImportFormUnit.h"
#include "import/ImportTempFolders.h"
#include "import/OdtFixture.h"
#include "import/RTFExamParser.h"
#include "import/SilentImport.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/base/TextFormat.h"
#include "support/ImportFolderChild.h"
#include "support/LoadProofTime.h"
#include "support/PictureChecks.h"
#include "support/RichViewChecks.h"
#include "support/ZelTest.h"
#include "DesignerWindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zel {
namespace {

using zel::test::L;

QByteArray Lines(const QStringList& ALines) { return ALines.join(u'\n').toUtf8(); }

// Two questions in sections, under an introduction.
const QStringList kSource = {L("About this exam"), L("Q1. What is it?"), L("A. one"), L("B. two"),
                             L("Answer: B"), L("Section: Routing"), L("Q2. And this?"), L("A. yes"),
                             L("B. no"), L("Answer: A"), L("Section: Switching")};

// A named pipe in place of the source file: its reader waits in the parse
// until the test writes, which holds a parse at its start for as long as the
// test needs.
QString MakePipe(const QTemporaryDir& ADir, const char* AName) {
    const QString path = ADir.filePath(QString::fromLatin1(AName));
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

class ImportIntoWindowTest : public test::DesignerWindowTest {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        StartWindow();
    }
    void StartWindow() {
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        Window->OnAskSaveFileName = [this](const QString&) { return SaveNames.empty() ? QString() : SaveNames.takeFirst(); };
        Window->resize(1100, 760);
        Window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        ImportWizardRunner() = nullptr;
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
    // Runs AStep on the next window that shows and that AReady accepts,
    // from the event loop that shows it, ahead of what the window itself
    // queues as it shows (the import window starts its import so): the
    // step may wait for what the window does next.
    void OnModal(std::function<bool(QWidget*)> AReady, std::function<void(QWidget*)> AStep) {
        struct TWatch : QObject {
            std::function<bool(QWidget*)> Ready;
            std::function<void(QWidget*)> Step;
            bool eventFilter(QObject* AObject, QEvent* AEvent) override {
                if (AEvent->type() != QEvent::Show || !AObject->isWidgetType())
                    return false;
                auto* widget = static_cast<QWidget*>(AObject);
                if (!widget->isWindow() || !Ready(widget))
                    return false;
                qApp->removeEventFilter(this);
                QTimer::singleShot(0, widget, [widget, step = Step] { step(widget); });
                deleteLater();
                return false;
            }
        };
        auto* watch = new TWatch;
        watch->setParent(qApp);
        watch->Ready = std::move(AReady);
        watch->Step = std::move(AStep);
        qApp->installEventFilter(watch);
    }

    QStringList SaveNames;
};

// One question whose explanation runs to ALines lines, under AAbove: adding
// it to a document is one long step.
QByteArray OneHugeQuestion(int ALines, const QByteArray& AAbove = {}) {
    QByteArray text = AAbove + "1. Which device routes packets?\nA. A switch\nB. A router\nAnswer: B\n";
    for (int i = 1; i <= ALines; ++i)
        text += "Routers work at layer three, line " + QByteArray::number(i) + ".\n";
    return text;
}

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
    const QString good = Write(L("good.txt"), Lines(kSource));
    const QString notFound = FormatText(Store->GetString(L("FILE_NOT_FOUND_MESSAGE")), {missing});
    // The file given apart from its switch: the switch is named, and the
    // file is neither imported nor opened as an exam.
    auto apart = [this](const char* ASwitch) {
        return FormatText(Store->GetString(L("IMPORT_SWITCH_WITHOUT_FILE")), {QString::fromLatin1(ASwitch)});
    };
    // A pipe named like an archive or an exam file is refused: both are
    // read by seeking.
    const QString odtPipe = MakePipe(Dir, "Pipe.odt");
    const QString zelPipe = MakePipe(Dir, "Pipe.zel");
    const struct {
        const char* Name;
        QStringList Arguments;
        QString Box;
    } cases[] = {
        {"missing source", {L("/i:") + missing}, notFound},
        {"missing source, blanks before the colon", {L("/import : ") + missing, L("/id")}, notFound},
        {"no text", {L("/I : ") + binary}, Store->GetString(L("IMPORT_NOT_TEXT_FILE"))},
        {"the file after the colon in an argument of its own", {L("/i:"), good}, apart("/i:")},
        {"the file after a switch without a colon", {L("/import"), good}, apart("/import")},
        {"a switch without a colon after the file", {good, L("/I")}, apart("/I")},
        {"blanks before a colon that ends the argument", {L("/import :"), good, L("/id")}, apart("/import :")},
        {"a pipe named as an OpenDocument file", {L("/i:") + odtPipe}, NotARegularFileMessage(odtPipe)},
        {"a pipe named as an exam file", {L("/i:") + zelPipe}, NotARegularFileMessage(zelPipe)},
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

// A source past a bound is refused naming the bound it passed, its digits
// grouped as the language writes numbers: an OpenDocument file of too many
// packed files was said to unpack to too much data, and the bounds read
// "2000000 lines".
TEST_F(ImportIntoWindowTest, ARefusedSourceNamesTheBoundItPassedWithItsDigitsGrouped) {
    const QString lines = Write(L("Lines.txt"), QByteArray(kMaxImportItems + 1, '\n'));
    test::TOdtFixture odt;
    odt.Entries["content.xml"] = test::OdtContent(L("<text:p>1. q</text:p>"));
    for (int i = 0; i < 10000; ++i)
        odt.Entries[QStringLiteral("Pictures/%1.png").arg(i)] = QByteArray("x");
    const QString entries = Dir.filePath(L("Entries.odt"));
    ASSERT_TRUE(odt.Write(entries));
    const struct {
        const char* Language;
        const char* Lines;
        const char* Entries;
    } languages[] = {{"English", "2,000,000", "10,000"}, {"Русский", "2\u00a0000\u00a0000", "10\u00a0000"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.Language);
        Store->SetCurrentLanguage(QString::fromUtf8(language.Language));
        const struct {
            const char* Name;
            QString Source;
            const char* Key;
            QString Bound;
        } cases[] = {
            {"too many lines", lines, "IMPORT_FILE_TOO_MANY_ITEMS", QString::fromUtf8(language.Lines)},
            {"too many packed files", entries, "IMPORT_ODT_TOO_MANY_ENTRIES", QString::fromUtf8(language.Entries)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            Boxes.clear();
            Window->ProcessCommandLine({L("/i:") + c.Source});
            QApplication::processEvents();
            EXPECT_FALSE(File().IsOpened());
            const QString told = FormatText(Store->GetString(QString::fromLatin1(c.Key)), {c.Bound});
            EXPECT_NE(Store->GetString(QString::fromLatin1(c.Key)), QString::fromLatin1(c.Key));
            EXPECT_EQ(Boxes, QStringList{told});
        }
    }
    Store->SetCurrentLanguage(L("English"));
}

// Save As of a document imported from an exam file, which has no folder of
// its own, opens in the source's folder and proposes no name there, since
// the document's name is the source's: Enter saves nothing over it.
TEST_F(ImportIntoWindowTest, SaveAsAfterACommandLineImportStartsInTheSourcesFolder) {
    ASSERT_TRUE(QDir(Dir.path()).mkpath(L("sources")));
    const QString folder = Dir.filePath(L("sources"));
    const QString source = folder + L("/old.zel");
    {
        TZELExamDocument document;
        TFileStream out(source, fmCreate);
        document.Save(out);
    }
    const QByteArray sourceBytes = [&] {
        QFile in(source);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    Window->ProcessCommandLine({L("/i:") + source, L("/is")});
    QApplication::processEvents();
    ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo(File().FileName()).isAbsolute());
    Window->OnAskSaveFileName = nullptr;
    const test::TSaveAsEnter saveAs = test::PressEnterInSaveAs(*Window);
    EXPECT_EQ(saveAs.Folder, QDir(folder).absolutePath());
    EXPECT_EQ(saveAs.Proposed, QString());
    EXPECT_TRUE(saveAs.OpenAfterEnter);
    EXPECT_TRUE(File().NeedSaving()) << "nothing saved";
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), sourceBytes) << "the source is as it was";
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
    QPoint centreOffset(1000, 1000);
    bool grown = false;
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
                QTest::qWait(50);
                // Grown to list them, still centred over the main window.
                centreOffset = form->frameGeometry().center() - Window->frameGeometry().center();
                grown = form->size() != sizeAtStart;
                sourceText = form->SourceLabel()->text();
                sourceTip = form->SourceLabel()->toolTip();
                for (int i = 0; i < form->WarningsList()->count(); ++i)
                    listed << form->WarningsList()->item(i)->text();
                QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
            });
    Window->ProcessCommandLine({L("/i:") + source});
    EXPECT_EQ(sizeAtStart, QSize(409, 90));
    EXPECT_TRUE(grown);
    EXPECT_LE(centreOffset.manhattanLength(), 2) << centreOffset.x() << "," << centreOffset.y();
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

// Text above the first question past the description's bound is left out
// either way; the import window tells so only when the command line asked
// for a description (/id), and the question arrives both ways.
TEST_F(ImportIntoWindowTest, ALongDescriptionIsToldOfOnlyWhenADescriptionWasAskedFor) {
    const QString source =
        Write(L("Long intro.txt"), QByteArray("About\n").repeated(kMaxImportDescriptionItems + 1) + "1. q\nA. a\nAnswer: A");
    const QString told = FormatText(Store->GetString(L("IMPORT_DESCRIPTION_TOO_LONG")),
                                    {LocalizedNumber(kMaxImportDescriptionItems)});
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "/id" : "no /id");
        File().CloseFile();
        QStringList listed;
        bool listShown = false;
        OnModal([](QWidget* ADialog) { return qobject_cast<TSilentImportForm*>(ADialog) != nullptr; },
                [&](QWidget* ADialog) {
                    QPointer<TSilentImportForm> form = qobject_cast<TSilentImportForm*>(ADialog);
                    // Without warnings the window closes by itself.
                    for (int i = 0; i < 500 && form && form->isVisible() && !form->CloseButton()->isVisible(); ++i)
                        QTest::qWait(10);
                    if (!form || !form->isVisible())
                        return;
                    listShown = true;
                    for (int i = 0; i < form->WarningsList()->count(); ++i)
                        listed << form->WarningsList()->item(i)->text();
                    QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
                });
        QStringList arguments{L("/i:") + source};
        if (asked)
            arguments << L("/id");
        Window->ProcessCommandLine(arguments);
        EXPECT_EQ(listShown, asked);
        EXPECT_EQ(listed, asked ? QStringList{told} : QStringList());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(QuestionCount(), 1);
        EXPECT_TRUE(File().Document().Description().PlainText().trimmed().isEmpty());
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
    }
}

// The designer is maximised before a command line's box or import window
// shows: both sit over the middle of the maximised window, not over the
// bounds it had before.
TEST_F(ImportIntoWindowTest, TheBoxAndTheImportWindowOfACommandLineSitOverTheMaximisedWindow) {
    const QString source = Write(L("Centred.txt"), Lines(kSource));
    QRect ownerAtBox;
    SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
        Boxes << ARequest.Text;
        ownerAtBox = ARequest.Owner ? ARequest.Owner->window()->geometry() : QRect();
        return IDOK;
    });
    // Where the import window is once it has shown (and placed itself).
    struct TShown : QObject {
        std::optional<QPoint> Centre;
        bool eventFilter(QObject* AObject, QEvent* AEvent) override {
            if (AEvent->type() == QEvent::Show)
                if (auto* form = qobject_cast<TSilentImportForm*>(AObject))
                    QTimer::singleShot(0, form, [this, form] { Centre = form->frameGeometry().center(); });
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    std::optional<QPoint>& formCentre = shown.Centre;
    const struct {
        const char* Name;
        QStringList Arguments;
        bool Box;
    } cases[] = {
        {"the box of a missing source", {L("/i:") + Dir.filePath(L("missing.txt"))}, true},
        {"the import window", {L("/i:") + source, L("/nf2")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each starts from a window of its own size.
        Window->showNormal();
        Window->resize(1100, 760);
        for (int i = 0; i < 100 && Window->size() != QSize(1100, 760); ++i)
            QTest::qWait(10);
        ASSERT_EQ(Window->size(), QSize(1100, 760));
        Window->ProcessCommandLine(c.Arguments);
        QApplication::processEvents();
        ASSERT_NE(Window->size(), QSize(1100, 760)) << "maximised";
        if (c.Box) {
            EXPECT_EQ(Boxes.size(), 1);
            EXPECT_EQ(ownerAtBox, Window->geometry());
        } else {
            ASSERT_TRUE(formCentre.has_value());
            const QPoint centre = Window->geometry().center();
            EXPECT_LE((*formCentre - centre).manhattanLength(), 40)
                << formCentre->x() << "," << formCentre->y() << " over " << centre.x() << "," << centre.y();
        }
    }
    qApp->removeEventFilter(&shown);
}

// How an author stops the import window: its Cancel button, Escape, or a
// close request as the window system delivers the close button and Alt+F4.
enum class TStopWay { Cancel, Escape, CloseRequest };

const struct {
    const char* Name;
    TStopWay Way;
} kStopWays[] = {{"Cancel", TStopWay::Cancel}, {"Escape", TStopWay::Escape}, {"close request", TStopWay::CloseRequest}};

void StopImportWindow(TSilentImportForm& AForm, TStopWay AWay) {
    switch (AWay) {
    case TStopWay::Cancel:
        QTest::mouseClick(AForm.CancelButton(), Qt::LeftButton);
        break;
    case TStopWay::Escape:
        QTest::keyClick(AForm.windowHandle(), Qt::Key_Escape);
        break;
    case TStopWay::CloseRequest: {
        QCloseEvent request;
        QApplication::sendEvent(AForm.windowHandle(), &request);
        break;
    }
    }
}

// A source that never comes (a pipe nobody writes to): the import window's
// Cancel, Escape or a close request stops the wait; the window closes,
// nothing is imported and nothing is said.
TEST_F(ImportIntoWindowTest, CancelEscapeOrClosingStopsACommandLineImportWhoseSourceNeverComes) {
    for (const auto& way : kStopWays) {
        SCOPED_TRACE(way.Name);
        const QString source = MakePipe(Dir, (std::string("Never ") + way.Name + ".txt").c_str());
        std::atomic<bool> done{false};
        std::atomic<bool> rescued{false};
        // Should the way not work, a writer ends the wait so that the test
        // ends.
        std::thread rescue([&] {
            for (int i = 0; i < 1000 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done)
                return;
            const int fd = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                rescued = true;
                const QByteArray text = Lines(kSource);
                [[maybe_unused]] const auto written = ::write(fd, text.constData(), size_t(text.size()));
                ::close(fd);
            }
        });
        bool shown = false;
        bool fits = false;
        QPointer<TSilentImportForm> form;
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (form)
                return;
            auto* waiting = qobject_cast<TSilentImportForm*>(QApplication::activeModalWidget());
            if (!waiting || !waiting->InProgress() || !waiting->CancelButton()->isEnabled())
                return;
            form = waiting;
            QPushButton* cancel = waiting->CancelButton();
            shown = cancel->isVisible();
            fits = waiting->rect().contains(cancel->geometry()) && cancel->height() >= cancel->sizeHint().height() &&
                   waiting->ProgressBar()->height() >= waiting->ProgressBar()->minimumSizeHint().height() &&
                   waiting->ProgressBar()->geometry().bottom() < waiting->height();
            // The author waits a moment before giving up.
            QTest::qWait(100);
            StopImportWindow(*waiting, way.Way);
        });
        steps.start(10);
        Window->ProcessCommandLine({L("/i:") + source});
        done = true;
        rescue.join();
        EXPECT_FALSE(rescued);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(fits);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(File().IsOpened());
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
    }
}

// A source of ACount numbered questions.
QByteArray ManyQuestions(int ACount) {
    QByteArray text = "An exam of many questions.\n";
    for (int i = 1; i <= ACount; ++i)
        text += QByteArray::number(i) + ". Which of these routes packets, question " + QByteArray::number(i) +
                "?\nA. A switch\nB. A router\nAnswer: B\nRouters work at layer three.\n";
    return text;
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
        release = true;
    });
    steps.start(10);
    Window->ProcessCommandLine({L("/i:") + source});
    release = true;
    writer.join();
    EXPECT_FALSE(gaveUp) << "the window's thread was held while the source was read";
    EXPECT_TRUE(repaintedWhileWaiting);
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

// Cancel pressed as the wizard adds the questions of a long source to a
// saved open file, or the one question of a huge source: the windows kept
// repainting, Cancel is heard within the question being made (the wizard
// never tells the huge one imported), the import stops without a word, and
// the file is as it was, sections and their counts and its unchanged mark
// too.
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
    const struct {
        const char* Name;
        QByteArray Source;
        int Questions;
    } cases[] = {{"Long.txt", Lines(longSource), 400}, {"Huge.txt", OneHugeQuestion(100000), 1}};
    const QString firstTold = FormatText(Store->GetString(L("IMPORT_QST_PROCESS_COMMENT_TEMPLATE")), {L("1")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString source = Write(L(c.Name), c.Source);
        int result = -1;
        int valuesSeen = -1;
        QString toldLast;
        ImportWizardRunner() = [&](TImportWizardForm& AWizard) {
            RunWizardPages(AWizard, "TextRadioButton", source, 1);
            AWizard.findChild<QRadioButton*>(L("NumberRadioButton"))->setChecked(true);
            QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
            QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
            ASSERT_EQ(AWizard.Frames().CurrentStepIndex(), 5);
            ASSERT_EQ(AWizard.Frames().Step5->ExamParser()->QuestionCount(), c.Questions);
            // Pressed once the questions are being added: Next is gone,
            // Cancel is there.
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
            toldLast = AWizard.ProgressCommentLabel()->text();
        };
        Window->Action(L("acFileImport"))->trigger();
        EXPECT_EQ(result, int(QDialog::Rejected));
        EXPECT_GE(valuesSeen, 0) << "pressed";
        // Stopped before the last question, or inside the only one.
        if (c.Questions > 1) {
            EXPECT_LT(valuesSeen, 100);
        } else {
            EXPECT_NE(toldLast, firstTold);
        }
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
}

// The command line's import window: Cancel, Escape or a close request,
// once the description is imported, is heard while the one huge question is
// made; no document opens and nothing is said.
TEST_F(ImportIntoWindowTest, CancelInTheImportWindowIsHeardWhileOneHugeQuestionIsAdded) {
    const QString source = Write(L("Huge.txt"), OneHugeQuestion(100000, "About this exam\n"));
    const QString describing = Store->GetString(L("IMPORT_DESC_PROCESS_COMMENT"));
    for (const auto& way : kStopWays) {
        SCOPED_TRACE(way.Name);
        bool pressed = false;
        QString toldLast;
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TSilentImportForm*>(QApplication::activeModalWidget());
            if (pressed || !form || form->CommentLabel()->text() != describing || !form->CancelButton()->isEnabled())
                return;
            pressed = true;
            QObject::connect(form, &QDialog::finished, form,
                             [&toldLast, form] { toldLast = form->CommentLabel()->text(); });
            StopImportWindow(*form, way.Way);
        });
        steps.start(0);
        Window->ProcessCommandLine({L("/i:") + source, L("/id")});
        steps.stop();
        EXPECT_TRUE(pressed);
        EXPECT_EQ(toldLast, describing) << "no question was told imported";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(File().IsOpened());
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
    }
}

// One question under a description of two thousand lines, the last of
// which reads "line 1999.".
QByteArray OneQuestionUnderALongDescription() {
    QByteArray description;
    for (int i = 0; i < 2000; ++i)
        description += "A long description of this exam, line " + QByteArray::number(i) + ".\n";
    return description + "1. Only question?\nA. yes\nB. no\nAnswer: A\n";
}

// Once every question is in, what remains (showing the new document, its
// long description too) can no longer be taken back: as the window shows
// "Importing: Question 1" at 100 %, Cancel is already grey, in the import
// window and in the wizard, and the author's press there changes nothing.
TEST_F(ImportIntoWindowTest, OnceEveryQuestionIsInCancelIsGreyWhileTheNewDocumentIsShown) {
    const QString source = Write(L("Described.txt"), OneQuestionUnderALongDescription());
    const QString lastTold = FormatText(Store->GetString(L("IMPORT_QST_PROCESS_COMMENT_TEMPLATE")), {L("1")});
    // Watches the main window's title, which changes as the new document
    // is shown: the window over it must then offer no Cancel.
    struct TTitleWatch : QObject {
        std::function<void()> OnTitle;
        bool eventFilter(QObject*, QEvent* AEvent) override {
            if (AEvent->type() == QEvent::WindowTitleChange && OnTitle)
                OnTitle();
            return false;
        }
    } watch;
    Window->installEventFilter(&watch);
    for (const char* route : {"command line", "wizard"}) {
        SCOPED_TRACE(route);
        File().CloseFile();
        int seen = 0;
        int offered = 0;
        QLabel* comment = nullptr;
        QProgressBar* bar = nullptr;
        QPushButton* cancel = nullptr;
        watch.OnTitle = [&] {
            if (!File().IsOpened() || !cancel)
                return;
            ++seen;
            EXPECT_EQ(comment->text(), lastTold);
            EXPECT_EQ(bar->value(), 100);
            if (cancel->isEnabled())
                ++offered;
            QTest::mouseClick(cancel, Qt::LeftButton);
        };
        if (std::string(route) == "command line") {
            QTimer find;
            QObject::connect(&find, &QTimer::timeout, [&] {
                if (auto* form = qobject_cast<TSilentImportForm*>(QApplication::activeModalWidget())) {
                    comment = form->CommentLabel();
                    bar = form->ProgressBar();
                    cancel = form->CancelButton();
                }
            });
            find.start(0);
            Window->ProcessCommandLine({L("/i:") + source, L("/id")});
        } else {
            ImportWizardRunner() = [&](TImportWizardForm& AWizard) {
                comment = AWizard.ProgressCommentLabel();
                bar = AWizard.ProgressBar();
                cancel = AWizard.CancelWizardButton();
                RunWizardPages(AWizard, "TextRadioButton", source, 1);
                auto* number = AWizard.findChild<QRadioButton*>(L("NumberRadioButton"));
                QTest::mouseClick(number, Qt::LeftButton, {}, QPoint(4, number->height() / 2));
                auto* describe = AWizard.findChild<QCheckBox*>(L("IWStep4ImportDescriptionCheckBox"));
                if (!describe->isChecked())
                    QTest::mouseClick(describe, Qt::LeftButton, {}, QPoint(4, describe->height() / 2));
                ASSERT_TRUE(number->isChecked() && describe->isChecked());
                for (int i = 0; i < 3; ++i)
                    QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
            };
            Window->Action(L("acFileImport"))->trigger();
        }
        watch.OnTitle = nullptr;
        EXPECT_GE(seen, 1);
        EXPECT_EQ(offered, 0);
        // The import stands, whole.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
        EXPECT_EQ(QuestionCount(), 1);
        EXPECT_TRUE(File().Document().Description().PlainText().contains(L("line 1999.")));
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
    }
    Window->removeEventFilter(&watch);
}

// A click on the import window's Cancel as the parse of a one-question
// source with a long description reaches 100 %: the press lands while
// Cancel is drawn enabled, the release a tenth of a second later, once the
// question is in. The press cancels: no document opens and nothing is said.
// It was lost, and the new document was made.
TEST_F(ImportIntoWindowTest, APressOnCancelAsTheParseEndsCancelsTheCommandLineImport) {
    const QString source = Write(L("Late.txt"), OneQuestionUnderALongDescription());
    const QString lastParsed = FormatText(Store->GetString(L("PARSING_QUESTEION")), {L("1")});
    bool parsedLast = false;
    bool pressed = false;
    bool released = false;
    QPointer<QPushButton> cancel;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TSilentImportForm*>(QApplication::activeModalWidget());
        if (pressed || !form)
            return;
        parsedLast = parsedLast || form->CommentLabel()->text() == lastParsed;
        if (!parsedLast || form->ProgressBar()->value() != 100 || !form->CancelButton()->isEnabled())
            return;
        pressed = true;
        cancel = form->CancelButton();
        QTest::mousePress(cancel, Qt::LeftButton);
        QTimer::singleShot(100, [&] {
            released = true;
            if (cancel)
                QTest::mouseRelease(cancel, Qt::LeftButton);
        });
    });
    steps.start(0);
    Window->ProcessCommandLine({L("/i:") + source, L("/id")});
    steps.stop();
    for (int i = 0; i < 30 && !released; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(File().IsOpened());
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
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


// Into an open case-study file the questions land in a new set of a new
// exam: that set is the one selected and shown open, its questions in view,
// as the author finds them after the wizard. They once stayed two closed
// levels down under the new exam.
TEST_F(ImportIntoWindowTest, IntoACaseStudyFileTheNewSetIsShownOpenAndSelected) {
    const QString source = Write(L("IntoSet.txt"), Lines(kSource));
    File().CreateNewFile(L("Cases.zel"), vftCaseStudy);
    ASSERT_TRUE(File().IsOpened());
    const int before = File().ExamCollection().ItemCount();
    ImportWizardRunner() = [&](TImportWizardForm& AWizard) {
        RunWizardPages(AWizard, "TextRadioButton", source, 1);
        QTest::mouseClick(AWizard.findChild<QRadioButton*>(L("PrefixedNumberRadioButton")), Qt::LeftButton, {},
                          QPoint(4, 4));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
    };
    Window->Action(L("acFileImport"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(File().ExamCollection().ItemCount(), before + 1) << Boxes.join(u'|').toStdString();
    TZELExam* exam = File().ExamCollection().GetExam(before);
    ASSERT_EQ(exam->ItemCount(), 1);
    TTreeNode* set = exam->VirtualNode()->FirstChild();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->ChildCount(), 2);
    TExamTreeView* tree = Window->ExamTreeView();
    const QModelIndex setIndex = tree->Model()->IndexOf(set);
    EXPECT_EQ(tree->selectionModel()->selectedRows(), QModelIndexList{setIndex});
    EXPECT_EQ(tree->currentIndex(), setIndex);
    EXPECT_TRUE(tree->isExpanded(tree->Model()->IndexOf(exam->VirtualNode())));
    EXPECT_TRUE(tree->isExpanded(setIndex));
    const QModelIndex firstQuestion = tree->Model()->IndexOf(set->FirstChild());
    EXPECT_TRUE(tree->visualRect(firstQuestion).intersects(tree->viewport()->rect()));
}

// A description of ALines paragraphs of about 490 bytes, each with one
// misspelled word, then one question.
QByteArray LongDescriptionSource(int ALines) {
    const QByteArray words =
        "the branch office reaches the main site over a protected link and every routr keeps its table of routes "
        "current so that traffic finds the shortest path while the administrators watch the counters of each "
        "interface and plan the changes of the next maintenance window with care for the users who depend on it "
        "day and night, and the network team writes down what changed, who changed it and why, so that the next "
        "shift knows where to look when something stops working again.";
    QByteArray text;
    for (int i = 1; i <= ALines; ++i)
        text += "Part " + QByteArray::number(i) + ": " + words + '\n';
    return text + "1. Which device routes packets?\nA. A switch\nB. A router\nAnswer: B\n";
}

// Waits until the editor's live spelling has checked every paragraph, at
// most 15 s, then lets the window run one more second.
void WaitUntilSpelled(TZELdit* AEditor) {
    auto* spelling = AEditor->document()->findChild<TLiveSpelling*>();
    ASSERT_NE(spelling, nullptr);
    for (int i = 0; i < 1500 && !spelling->IsComplete(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(spelling->IsComplete());
    QTest::qWait(1000);
}

// What checking the editor's every paragraph takes here and now when done
// at once, as a window that held until its description was checked would.
qint64 SpellingAtOnce(TZELdit* AEditor, TSpellChecker& AChecker) {
    return test::LeastTimeOf([&] {
        for (QTextBlock block = AEditor->document()->begin(); block.isValid(); block = block.next())
            (void)MisspelledWords(block.text(), AChecker);
    });
}

// The most paragraphs of an editor that got their marks between two turns
// of the event loop: each paragraph of the long description has one
// misspelled word, so its mark tells that it was checked.
struct TSpellingPace {
    TZELdit* Editor;
    int Marked = 0;
    int Most = 0;
    void Look() {
        int marked = 0;
        for (QTextBlock block = Editor->document()->begin(); block.isValid(); block = block.next())
            marked += TLiveSpelling::MarkedRanges(block).isEmpty() ? 0 : 1;
        Most = std::max(Most, marked - Marked);
        Marked = marked;
    }
    void Restart() {
        Look();
        Most = 0;
    }
};

// A source with a long description, imported from the command line with
// spelling on, saved and opened again: the window answers all along (the
// description is checked between events), and every paragraph ends up
// marked, the first and the last, without the document counting as changed.
TEST_F(ImportIntoWindowTest, ALongDescriptionKeepsTheWindowAnsweringWhenImportedAndWhenItsFileOpens) {
    ASSERT_TRUE(Window->Action(L("acSpellChecking"))->isChecked());
    const QString source = Write(L("Long description.txt"), LongDescriptionSource(7000));
    ASSERT_NE(Window->SpellChecker(), nullptr);
    TZELdit* description = Window->PropertiesFrame()->DescriptionRichViewEdit();
    TSpellingPace pace{description};
    test::TLoopHolds holds;
    holds.OnTick = [&] { pace.Look(); };
    Window->ProcessCommandLine({L("/i:") + source, L("/id")});
    ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
    ASSERT_EQ(QuestionCount(), 1);
    ASSERT_EQ(Window->PropertiesFrame()->DescriptionRichViewEdit(), description);
    ASSERT_NO_FATAL_FAILURE(WaitUntilSpelled(description));
    const qint64 importHeld = holds.Longest();
    // Checked in steps between events, a few hundred paragraphs each: one
    // step would hold all but those in view.
    const int paragraphs = description->document()->blockCount();
    EXPECT_LT(pace.Most, paragraphs * 3 / 4) << "the import checked the description at once";
    // And no other work held the window twice as long as checking all of it
    // at once takes.
    EXPECT_TRUE(test::HeldUnder(importHeld, SpellingAtOnce(description, *Window->SpellChecker()), 2))
        << "the import held the window";
    auto marked = [&](int ABlock) {
        return TLiveSpelling::MarkedRanges(description->document()->findBlockByNumber(ABlock));
    };
    ASSERT_GE(description->document()->blockCount(), 7000);
    EXPECT_EQ(marked(0).size(), 1);
    EXPECT_EQ(marked(6999).size(), 1);

    SaveNames << Dir.filePath(L("Long description.zel"));
    QApplication::setActiveWindow(Window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(File().NeedSaving()) << Boxes.join(u'|').toStdString();
    const QString saved = File().FileName();
    File().CloseFile();

    holds.Restart();
    pace.Restart();
    Window->ProcessCommandLine({saved});
    ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(WaitUntilSpelled(description));
    const qint64 openHeld = holds.Longest();
    EXPECT_LT(pace.Most, paragraphs * 3 / 4) << "opening the file checked the description at once";
    EXPECT_TRUE(test::HeldUnder(openHeld, SpellingAtOnce(description, *Window->SpellChecker()), 2))
        << "opening the file held the window";
    EXPECT_EQ(marked(0).size(), 1);
    EXPECT_EQ(marked(6999).size(), 1);
    EXPECT_FALSE(File().NeedSaving());
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

// The author clicks into a long text as soon as it shows, types and goes
// to its end with Ctrl+End, in the description and in a question cell,
// then goes to another node and back: once the window is idle every
// paragraph is laid out and can be scrolled to, and Save keeps the text.
TEST_F(ImportIntoWindowTest, KeysWhileALongTextIsLaidOutLeaveEveryParagraphReachable) {
    QByteArray cellSource = "1. Which device routes packets?\n";
    const QByteArray description = LongDescriptionSource(6000);
    // A cell as tall as 1,000 of these paragraphs still fits the page's
    // layout; the description scrolls itself and takes 6,000.
    const QByteArray cellText = LongDescriptionSource(1000);
    cellSource += cellText.left(cellText.indexOf("1. Which device"));
    cellSource += "A. A switch\nB. A router\nAnswer: B\n";
    for (const bool cell : {false, true}) {
        SCOPED_TRACE(cell ? "question cell" : "description");
        File().CloseFile();
        const QString source = Write(cell ? L("Long question.txt") : L("Long description.txt"),
                                     cell ? cellSource : description);
        Window->ProcessCommandLine({L("/i:") + source, L("/id")});
        ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
        QApplication::setActiveWindow(Window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        TExamTreeView* tree = Window->ExamTreeView();
        tree->expandAll();
        TTreeNode* fileNode = File().ExamCollection().VirtualNode();
        TTreeNode* question = File().ExamCollection().GetExam(0)->VirtualNode()->FirstChild();
        TTreeNode* node = cell ? question : fileNode;
        test::ClickTreeNode(tree, node);
        TZELdit* editor = nullptr;
        QScrollBar* scroll = nullptr;
        int offset = 0;
        const auto find = [&] {
            editor = nullptr;
            if (!cell) {
                editor = Window->PropertiesFrame()->DescriptionRichViewEdit();
                scroll = editor->verticalScrollBar();
                return;
            }
            TDesignFrame* page = Window->FrameCollection().VisibleDesignFrame();
            ASSERT_NE(page, nullptr);
            for (TZELdit* shown : page->findChildren<TZELdit*>())
                if (shown->isVisible() && shown->toPlainText().contains(L("Part 1: ")))
                    editor = shown;
            ASSERT_NE(editor, nullptr);
            auto* area = qobject_cast<QScrollArea*>(editor->parentWidget()->parentWidget()->parentWidget()->parentWidget());
            ASSERT_NE(area, nullptr);
            scroll = area->verticalScrollBar();
            offset = editor->mapTo(area->widget(), QPoint(0, 0)).y();
        };
        ASSERT_NO_FATAL_FAILURE(find());
        ASSERT_TRUE(editor->isVisible());
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(30, 8));
        ASSERT_EQ(QApplication::focusWidget(), editor);
        QTest::keyClicks(QApplication::focusWidget(), L("abc "));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_NO_FATAL_FAILURE(test::ExpectWhollyLaidOut(*editor, *scroll, offset));

        // Another node and back.
        test::ClickTreeNode(tree, cell ? fileNode : question);
        QTest::qWait(100);
        test::ClickTreeNode(tree, node);
        ASSERT_NO_FATAL_FAILURE(find());
        EXPECT_NO_FATAL_FAILURE(test::ExpectWhollyLaidOut(*editor, *scroll, offset));
        EXPECT_TRUE(editor->toPlainText().contains(L("abc ")));
        EXPECT_TRUE(editor->toPlainText().contains(cell ? L("Part 1000: ") : L("Part 6000: ")));
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
    }
}

// Red pixels of a spelling mark in a widget's picture.
int RedPixels(QWidget* AWidget) {
    const QImage image = AWidget->grab().toImage();
    return test::CountPixels(image, image.rect(), [](const QColor& AColor) {
        return AColor.red() > 180 && AColor.green() < 90 && AColor.blue() < 90;
    });
}

// View > Spell Checking off, as an earlier run stored it: a document made by
// an import, from the command line or through the wizard, has no spelling
// at all, in its description or its question.
TEST_F(ImportIntoWindowTest, WithSpellingOffAnImportedDocumentShowsNoMark) {
    Window->ExamFile().CloseFile();
    Window.reset();
    struct TStoredOff {
        TStoredOff() {
            TRegistry registry;
            EXPECT_TRUE(registry.OpenKey(ProductRegistryKey(), true));
            registry.WriteInteger(L("spell_check_enabled"), 0);
        }
        ~TStoredOff() {
            TRegistry registry;
            if (registry.OpenKey(ProductRegistryKey(), false))
                registry.DeleteValue(L("spell_check_enabled"));
        }
    } storedOff;
    StartWindow();
    ASSERT_FALSE(Window->Action(L("acSpellChecking"))->isChecked());
    const QString source =
        Write(L("Typos.txt"), "Teh routr sends pakets evrywhere.\n1. Whta does teh routr do?\nA. one\nB. two\nAnswer: B\n");
    for (const bool wizard : {false, true}) {
        SCOPED_TRACE(wizard ? "wizard" : "command line");
        File().CloseFile();
        if (wizard) {
            ImportWizardRunner() = [&](TImportWizardForm& AWizard) {
                RunWizardPages(AWizard, "TextRadioButton", source, 1);
                auto* description = AWizard.findChild<QCheckBox*>(L("IWStep4ImportDescriptionCheckBox"));
                if (!description->isChecked())
                    QTest::mouseClick(description, Qt::LeftButton);
                EXPECT_TRUE(description->isChecked());
                for (int i = 0; i < 3; ++i)
                    QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
            };
            // File > Import by the keyboard, as the author opens it.
            QMenu* file = Window->menuBar()->findChild<QMenu*>(L("mnuFile"), Qt::FindDirectChildrenOnly);
            ASSERT_TRUE(file);
            QApplication::setActiveWindow(Window.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
            QTest::keyClick(Window.get(), Qt::Key_F, Qt::AltModifier);
            QTest::qWait(100);
            ASSERT_TRUE(file->isVisible());
            QAction* import = Window->Action(L("acFileImport"));
            for (int i = 0; i < 20 && file->activeAction() != import; ++i)
                QTest::keyClick(file, Qt::Key_Down);
            ASSERT_EQ(file->activeAction(), import);
            QTest::keyClick(file, Qt::Key_Return);
        } else {
            Window->ProcessCommandLine({L("/i:") + source, L("/id")});
        }
        ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
        ASSERT_EQ(QuestionCount(), 1);
        // The question on its page, then the description on the file's.
        TExamTreeView* tree = Window->ExamTreeView();
        tree->expandAll();
        TTreeNode* question = File().ExamCollection().GetExam(0)->VirtualNode()->FirstChild();
        test::ClickTreeNode(tree, question);
        QTest::qWait(100);
        TDesignFrame* page = Window->FrameCollection().VisibleDesignFrame();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->findChildren<TLiveSpelling*>().isEmpty());
        int shown = 0;
        for (TZELdit* cell : page->findChildren<TZELdit*>())
            if (cell->isVisible() && cell->toPlainText().contains(L("Whta"))) {
                ++shown;
                EXPECT_EQ(RedPixels(cell), 0);
            }
        EXPECT_EQ(shown, 1);
        test::ClickTreeNode(tree, File().ExamCollection().VirtualNode());
        QTest::qWait(100);
        TZELdit* description = Window->PropertiesFrame()->DescriptionRichViewEdit();
        ASSERT_TRUE(description->isVisible());
        EXPECT_TRUE(description->toPlainText().contains(L("evrywhere")));
        EXPECT_EQ(RedPixels(description), 0);
        EXPECT_TRUE(Window->findChildren<TLiveSpelling*>().isEmpty());
    }
}


// Pink or red pixels within ARect of a widget's picture: a spelling wave,
// drawn between pixel rows or on one; text, selection and the orange caret
// have no such tint.
int WavePixels(QWidget* AWidget, const QRect& ARect) {
    return test::CountPixels(AWidget->grab().toImage(), ARect, [](const QColor& AColor) {
        return AColor.red() > 180 && AColor.red() - AColor.green() > 60 && std::abs(AColor.green() - AColor.blue()) < 30;
    });
}

// Where the misspelled word of a paragraph of the long description stands
// in the editor's viewport: the stretch under it where its wave goes.
QRect UnderRoutr(TZELdit* AEditor, const QTextBlock& ABlock) {
    const int at = int(ABlock.text().indexOf(L("routr")));
    QTextCursor word(ABlock);
    word.setPosition(ABlock.position() + at);
    const QRect start = AEditor->cursorRect(word);
    word.setPosition(ABlock.position() + at + 5);
    const QRect end = AEditor->cursorRect(word);
    return QRect(QPoint(start.left(), start.center().y()), QPoint(end.left(), end.bottom() + 3));
}

// A long description scrolled by Ctrl+End shows the marks of what it
// shows long before the checks going down from the top get there: at its
// first check the far end's word is marked, and after Add to Dictionary
// from the text popup menu the word is unmarked there at once.
TEST_F(ImportIntoWindowTest, ALongDescriptionScrolledToItsEndShowsTheMarksOfWhatItShows) {
    // Long enough that the checks from the top take seconds.
    constexpr int kParts = 25000;
    const QString source = Write(L("Long description.txt"), LongDescriptionSource(kParts));
    Window->ProcessCommandLine({L("/i:") + source, L("/id")});
    ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
    TZELdit* description = Window->PropertiesFrame()->DescriptionRichViewEdit();
    auto* spelling = description->document()->findChild<TLiveSpelling*>();
    ASSERT_NE(spelling, nullptr);
    test::ClickTreeNode(Window->ExamTreeView(), File().ExamCollection().VirtualNode());
    ASSERT_TRUE(description->isVisible());
    QApplication::setActiveWindow(Window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    QTest::mouseClick(description->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(description->hasFocus());
    QTextDocument* text = description->document();
    const QTextBlock last = text->findBlockByNumber(kParts - 1);
    ASSERT_TRUE(last.text().startsWith(QStringLiteral("Part %1:").arg(kParts)));
    const QTextBlock middle = text->findBlockByNumber(kParts / 2);

    // The first check, still near the top.
    ASSERT_TRUE(TLiveSpelling::MarkedRanges(last).isEmpty());
    QTest::keyClick(description, Qt::Key_End, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_FALSE(spelling->IsComplete());
    EXPECT_TRUE(TLiveSpelling::MarkedRanges(middle).isEmpty()) << "the steps got to the middle";
    EXPECT_EQ(TLiveSpelling::MarkedRanges(last).size(), 1);
    EXPECT_GT(WavePixels(description->viewport(), UnderRoutr(description, last)), 4);

    ASSERT_NO_FATAL_FAILURE(WaitUntilSpelled(description));
    ASSERT_EQ(TLiveSpelling::MarkedRanges(middle).size(), 1);

    // Add to Dictionary on the word of the first paragraph, by a right
    // click and the menu's keys.
    QTest::keyClick(description, Qt::Key_Home, Qt::ControlModifier);
    const QTextBlock first = text->firstBlock();
    const QRect under = UnderRoutr(description, first);
    ASSERT_GT(WavePixels(description->viewport(), under), 4);
    const QPoint on = description->viewport()->mapTo(Window.get(), QPoint(under.center().x(), under.top() - 2));
    QTest::mouseClick(Window->windowHandle(), Qt::RightButton, {}, on);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    const QString add = LocalizedText(L("ADD_TO_DICTIONARY_CAPTION"));
    for (int i = 0; i < 20 && (!menu->activeAction() || menu->activeAction()->text() != add); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_TRUE(menu->activeAction() && menu->activeAction()->text() == add);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_FALSE(menu->isVisible());
    EXPECT_TRUE(TLiveSpelling::MarkedRanges(first).isEmpty());
    EXPECT_EQ(WavePixels(description->viewport(), description->viewport()->rect()), 0);

    // The far end, at once and a moment later, shows the word unmarked,
    // while the middle waits for the steps.
    ASSERT_TRUE(description->hasFocus());
    QTest::keyClick(description, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(description->cursorForPosition(description->viewport()->rect().bottomLeft()).block() == last);
    EXPECT_EQ(WavePixels(description->viewport(), description->viewport()->rect()), 0);
    QTest::qWait(100);
    EXPECT_TRUE(TLiveSpelling::MarkedRanges(last).isEmpty());
    EXPECT_EQ(WavePixels(description->viewport(), description->viewport()->rect()), 0);
    EXPECT_EQ(TLiveSpelling::MarkedRanges(middle).size(), 1) << "the steps got to the middle";
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

// The word learned in a question cell while a long description is hidden:
// the description, shown again, is checked again in steps, and the author
// goes to its end by Ctrl+End while they run. What shows is unmarked at
// once, and once the steps are done no paragraph holds a mark.
TEST_F(ImportIntoWindowTest, AWordLearnedOnAQuestionLeavesALongDescriptionUnmarkedWhenItShowsAgain) {
    constexpr int kParts = 12000;
    const QString source = Write(L("Long description.txt"), LongDescriptionSource(kParts));
    Window->ProcessCommandLine({L("/i:") + source, L("/id")});
    ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
    QApplication::setActiveWindow(Window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    TZELdit* description = Window->PropertiesFrame()->DescriptionRichViewEdit();
    auto* spelling = description->document()->findChild<TLiveSpelling*>();
    ASSERT_NE(spelling, nullptr);
    TExamTreeView* tree = Window->ExamTreeView();
    tree->expandAll();
    TTreeNode* fileNode = File().ExamCollection().VirtualNode();
    test::ClickTreeNode(tree, fileNode);
    ASSERT_TRUE(description->isVisible());
    ASSERT_NO_FATAL_FAILURE(WaitUntilSpelled(description));
    QTextDocument* text = description->document();
    const QTextBlock last = text->findBlockByNumber(kParts - 1);
    ASSERT_EQ(TLiveSpelling::MarkedRanges(last).size(), 1);

    // The question's cell: the word typed at its end, then Add to
    // Dictionary by a right click and the menu's keys.
    test::ClickTreeNode(tree, File().ExamCollection().GetExam(0)->VirtualNode()->FirstChild());
    QTest::qWait(50);
    ASSERT_FALSE(description->isVisible());
    TZELdit* cell = nullptr;
    for (TZELdit* candidate : Window->FrameCollection().VisibleDesignFrame()->findChildren<TZELdit*>())
        if (candidate->isVisible() && candidate->toPlainText().contains(L("Which device"))) {
            cell = candidate;
            break;
        }
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(cell->hasFocus());
    QTest::keyClick(cell, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(cell, L(" A routr"));
    QTest::qWait(50);
    const QTextBlock typed = cell->document()->lastBlock();
    const QRect under = UnderRoutr(cell, typed);
    ASSERT_GT(WavePixels(cell->viewport(), under), 4);
    const QPoint on = cell->viewport()->mapTo(Window.get(), QPoint(under.center().x(), under.top() - 2));
    QTest::mouseClick(Window->windowHandle(), Qt::RightButton, {}, on);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    const QString add = LocalizedText(L("ADD_TO_DICTIONARY_CAPTION"));
    for (int i = 0; i < 20 && (!menu->activeAction() || menu->activeAction()->text() != add); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_TRUE(menu->activeAction() && menu->activeAction()->text() == add);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_FALSE(menu->isVisible());
    EXPECT_EQ(WavePixels(cell->viewport(), under), 0);

    // Back on the description: the checks run again from the top, and the
    // author goes to its end in the middle of them.
    test::ClickTreeNode(tree, fileNode);
    ASSERT_TRUE(description->isVisible());
    EXPECT_FALSE(spelling->IsComplete()) << "the description was not checked again in steps";
    EXPECT_EQ(WavePixels(description->viewport(), description->viewport()->rect()), 0);
    QTest::mouseClick(description->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(description->hasFocus());
    QTest::keyClick(description, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(description->cursorForPosition(description->viewport()->rect().bottomLeft()).block() == last);
    EXPECT_FALSE(spelling->IsComplete());
    EXPECT_EQ(WavePixels(description->viewport(), description->viewport()->rect()), 0);
    EXPECT_TRUE(TLiveSpelling::MarkedRanges(last).isEmpty());

    ASSERT_NO_FATAL_FAILURE(WaitUntilSpelled(description));
    int marked = 0;
    for (QTextBlock block = text->firstBlock(); block.isValid(); block = block.next())
        marked += !TLiveSpelling::MarkedRanges(block).isEmpty();
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(WavePixels(description->viewport(), description->viewport()->rect()), 0);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

}  // namespace
}  // namespace zel
