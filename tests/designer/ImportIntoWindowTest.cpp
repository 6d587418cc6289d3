// Imports as an author runs them into the real main window: the command
// line's import switches, File > Import with a description and sections
// kept through a save, the wizard's Back with an exam-file source, the
// format text, a typed source name and the list of what an import leaves out.

#include "designer/ImportWizardFormUnit.h"
#include "designer/MainFormUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/SilentImportFormUnit.h"
#include "import/RTFExamParser.h"
#include "import/SilentImport.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/widgets/richtext/RichView.h"
#include "support/ZelTest.h"
#include "DesignerWindowTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace zel {
namespace {

QString L(const char* AText) { return QString::fromUtf8(AText); }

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

TEST_F(ImportIntoWindowTest, AnImportThatFailsClosesItsWindowAndSaysWhyOverTheMainWindow) {
    Window->ProcessCommandLine({L("/i:") + Dir.filePath(L("missing.txt"))});
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(File().IsOpened());
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0], Store->GetString(L("IMPORT_FILE_OPEN_ERROR")));
    // Not taken for an exam file to open.
    EXPECT_FALSE(Boxes[0].contains(L("missing.txt")));
}

TEST_F(ImportIntoWindowTest, TheImportWindowListsWhatTheImportLeftOutOrChangedAndTheRestArrives) {
    const QString source = Write(L("Pictures.txt"),
                                 Lines({L("1. First"), L("A. a"), L("B. b"), L("Answer: A"),
                                        L("2. HOTSPOT Click the router"),
                                        L("Answer: <map><r><x1>1</x1><y1>1</y1><x2>5</x2><y2>5</y2></r></map>"),
                                        L("3. Third"), L("A. a"), L("B. b"), L("Answer: B")}));
    QSize sizeAtStart;
    QString sourceText;
    QStringList listed;
    OnModal([](QWidget* ADialog) { return qobject_cast<TSilentImportForm*>(ADialog) != nullptr; },
            [&](QWidget* ADialog) {
                auto* form = qobject_cast<TSilentImportForm*>(ADialog);
                ASSERT_NE(form, nullptr);
                sizeAtStart = form->size();
                for (int i = 0; i < 500 && !form->CloseButton()->isVisible(); ++i)
                    QTest::qWait(10);
                sourceText = form->SourceLabel()->text();
                for (int i = 0; i < form->WarningsList()->count(); ++i)
                    listed << form->WarningsList()->item(i)->text();
                QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
            });
    Window->ProcessCommandLine({L("/i:") + source});
    EXPECT_EQ(sizeAtStart, QSize(409, 90));
    EXPECT_EQ(sourceText, L("Source: ") + source);
    EXPECT_EQ(listed, QStringList{Store->GetString(L("IMPORT_QUESTION_NO_PICTURE")).replace(L("%d"), L("2"))});
    EXPECT_FALSE(listed.value(0).contains(L("mismatch")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The picture question arrives without its picture, for the author to add.
    EXPECT_EQ(QuestionCount(), 3);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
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

}  // namespace
}  // namespace zel
