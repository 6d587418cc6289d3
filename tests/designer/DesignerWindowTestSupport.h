#pragma once

// What the main window's tests share: settings started from none, the
// designer's database and store in English, and message boxes recorded and
// answered (No, unless an answer is queued) instead of shown.

#include "support/RecordedMessageBoxes.h"
#include "designer/ExamTreeView.h"
#include "designer/MainFormUnit.h"
#include "editors/CreateATreeFrameUnit.h"
#include "platform/Registry.h"
#include "platform/SQLite.h"
#include "services/ProgramLocalizationStores.h"
#include "services/RegistryManager.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "services/base/ProgramGlobals.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace zel::test {

class DesignerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        FPrevious = GlobalLocalizationStore();
        SetProgramKind(TProgramKind::pkDesigner);
        FPreviousRegistry = AppRegistryManager;
        FRegistry = std::make_unique<TRegistryManager>();
        AppRegistryManager = FRegistry.get();
        // The settings live for the whole run: each test starts from none
        // (a recent-file list left by another test changes the menus).
        TRegistry().DeleteKey(AppRegistryManager->ApplicationKey());
        Database = std::make_unique<TSQLiteDatabase>(Dir.filePath(QStringLiteral("designer.db")));
        Store = std::make_unique<TDesignerLocalizationStore>(Database.get());
        Store->SetSaveSettingsOnDestroy(false);
        Store->SetCurrentLanguage(QStringLiteral("English"));
        SetGlobalLocalizationStore(Store.get());
        SetMessageBoxAnswerer(RecordingAnswerer(Boxes, Answers, IDNO));
    }
    // A test's windows are gone before this runs.
    void TearDown() override {
        SetMessageBoxAnswerer({});
        SetGlobalLocalizationStore(FPrevious);
        AppRegistryManager = FPreviousRegistry;
        Store.reset();
        Database.reset();
    }

    QTemporaryDir Dir;
    std::unique_ptr<TSQLiteDatabase> Database;
    std::unique_ptr<TDesignerLocalizationStore> Store;
    QStringList Boxes;
    std::deque<int> Answers;

private:
    TLocalizationStore* FPrevious = nullptr;
    TRegistryManager* FPreviousRegistry = nullptr;
    std::unique_ptr<TRegistryManager> FRegistry;
};

// The real main window on a new exam, saved as AFileName in the test's
// folder when it asks for a name; the Add Node dialog answers "Router".
class NewExamWindowTest : public DesignerWindowTest {
protected:
    void StartWindow(const QString& AFileName) {
        Path = Dir.filePath(AFileName);
        SetAddNodeDialogRunner([](TAddNodeForm& AForm) {
            AForm.SetNodeText(QStringLiteral("Router"));
            AForm.done(QDialog::Accepted);
            return AForm.result();
        });
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        Window->OnAskSaveFileName = [this](const QString&) { return Path; };
        Window->resize(1100, 760);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        Window->Action(QStringLiteral("acFileNew"))->trigger();
        QApplication::processEvents();
    }
    void TearDown() override {
        SetAddNodeDialogRunner({});
        if (Window) {
            Window->ExamFile().CloseFile();
            Window.reset();
        }
        DesignerWindowTest::TearDown();
    }

    TTreeNode* Exam() { return Window->ExamFile().ExamTree().FirstTop()->Child(0); }

    QString Path;
    std::unique_ptr<TZELDesignerMainForm> Window;
};

// A click on a node of the exam tree, as the author makes it.
inline void ClickTreeNode(TExamTreeView* ATree, TTreeNode* ANode, Qt::KeyboardModifiers AModifiers = {}) {
    const QRect rect = ATree->visualRect(ATree->Model()->IndexOf(ANode));
    QTest::mouseClick(ATree->viewport(), Qt::LeftButton, AModifiers, rect.center());
    QApplication::processEvents();
}

}  // namespace zel::test
