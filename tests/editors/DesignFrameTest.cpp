/*
 * Tests the design page through a recording subclass and real editors. It covers the order in
 * which ChangeSelectedPage drives the outgoing and incoming pages, and Ctrl+Tab cycling between
 * the question and preview tabs. It also covers live spelling marks and the spelling popup,
 * linking an address on Enter, the complexity check in the property grid, and where the author's
 * own word list is kept. Every page gets its link fields set before InitializeControls is called.
 * Message texts shown through the prompter collect in the fixture's Boxes list, which the tests
 * compare.
 */
#include "editors/EditorsTestSupport.h"

#include "editors/DesignFrameUnit.h"
#include "editors/DesignerSpelling.h"
#include "editors/ZELRVFControlManager.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/SpellChecker.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELQuestion.h"
#include "services/TabSet.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace zel;

namespace design_frame_test {

// A page with a question and a preview tab that notes every call the
// document makes.
class TRecordingPage : public TDesignFrame {
public:
    // ALog may be null, in which case Note records nothing; the Ctrl+Tab test builds its page that
    // way.
    explicit TRecordingPage(QStringList* ALog, const QString& AName) : FLog(ALog), FName(AName) {}
    // Overrides that also call the base note first, so a call appears ahead of whatever the base
    // call triggers, as new.ToInitialState comes before new.CloseCalculator and new.Clear in the
    // second expected log.
    void Clear() override { Note("Clear"); TDesignFrame::Clear(); }
    void CloseCalculator() override { Note("CloseCalculator"); }
    void SetPreviewAnswerIsVisible(bool) override { Note("SetPreviewAnswerIsVisible"); }
    // Mirrors the frame tab onto the tab set, using index 1 for dtPreview and 0 otherwise to match
    // TabIndexToFrameTab; the guard skips this while FTabSet is still null.
    void SetCurrentTab(TFrameTab AValue) override {
        Note("SetCurrentTab");
        TDesignFrame::SetCurrentTab(AValue);
        if (FTabSet)
            FTabSet->SetTabIndex(AValue == dtPreview ? 1 : 0);
    }
    void ToInitialState() override { Note("ToInitialState"); TDesignFrame::ToInitialState(); }
    void LoadObject(TTreeNodeHolder* AObject) override { Note("LoadObject"); TDesignFrame::LoadObject(AObject); }
    // Only records the call, so the outgoing page writes nothing back into its question.
    void SaveObject(TTreeNodeHolder*) override { Note("SaveObject"); }
    void LoadInspectorProperties() override { Note("LoadInspectorProperties"); TDesignFrame::LoadInspectorProperties(); }
    void SetSpellChecking(bool AValue) override { Note("SetSpellChecking"); TDesignFrame::SetSpellChecking(AValue); }
    // Appends one more tab after the base's tabs; GetPagedControl and TabIndexToFrameTab treat
    // index 1 as this tab.
    void FillTabs(QStringList& ATabs) override {
        TDesignFrame::FillTabs(ATabs);
        ATabs.append(QStringLiteral("Preview"));
    }
    QWidget* GetPagedControl(int AIndex) override {
        if (AIndex == 1) {
            // Created on first request and parented to the page, so Qt deletes it with the page.
            if (!FPreview)
                FPreview = new QLabel(QStringLiteral("preview"), this);
            return FPreview;
        }
        return TDesignFrame::GetPagedControl(AIndex);
    }
    // Any index other than 1 maps to dtQuestion.
    TFrameTab TabIndexToFrameTab(int AIndex) override { return AIndex == 1 ? dtPreview : dtQuestion; }

private:
    // Entries read "<name>.<call>", for example "old.SaveObject" for the page named old.
    void Note(const char* ACall) {
        if (FLog)
            FLog->append(FName + QLatin1Char('.') + QString::fromLatin1(ACall));
    }
    QStringList* FLog;
    QString FName;
    QLabel* FPreview = nullptr;
};

class DesignFrameTest : public test::EditorsTest {
protected:
    // Holds per-test files such as the user dictionary and the missing dictionary paths;
    // QTemporaryDir removes it with the fixture.
    QTemporaryDir Folder;
};

}  // namespace design_frame_test
using namespace design_frame_test;

TEST_F(DesignFrameTest, TheDocumentDrivesPagesInItsOrder) {
    QStringList log;
    TPropertyGrid grid;
    TZELPropertyManager manager(grid, &Prompter);
    TZELRVFControlManager controller(&Style, &Prompter);
    TRecordingPage oldPage(&log, QStringLiteral("old"));
    TRecordingPage newPage(&log, QStringLiteral("new"));
    // Both pages share one grid, manager and style, all linked before InitializeControls.
    for (TRecordingPage* page : {&oldPage, &newPage}) {
        page->PropertyInspectorLink = &grid;
        page->PropertyManagerLink = &manager;
        page->StyleLink = &Style;
        page->InitializeControls();
    }
    TMultipleChoiceQuestion first, second;
    std::vector<TTreeNodeHolder*> selection;
    // The manager reads the selection through this callback, so reassigning selection later
    // changes what it sees.
    manager.SelectedObjects = [&] { return selection; };
    QStringList shown;

    TPageSelectionChange change;
    change.OldPage = &oldPage;
    change.OldObject = &first;
    change.NewPage = &newPage;
    change.NewObject = &second;
    change.LastTab = dtPreview;
    change.ShowPage = [&](TDesignFrame*) { log.append(QStringLiteral("show")); };
    // Drops anything noted during setup, so the log holds only the calls the change makes.
    log.clear();
    ChangeSelectedPage(change, &manager, &controller);
    // The old page saves and closes its calculator first. The new page is then prepared, loaded
    // and shown, and only after that is the old page cleared. Inspector properties and spelling
    // come last.
    EXPECT_EQ(log, (QStringList{"old.SaveObject", "old.CloseCalculator", "new.SetPreviewAnswerIsVisible",
                                "new.SetCurrentTab", "new.LoadObject", "new.Clear", "show", "old.Clear",
                                "new.LoadInspectorProperties", "new.SetSpellChecking"}));
    // The author's last tab survives the load.
    EXPECT_EQ(newPage.CurrentTab(), dtPreview);
    EXPECT_EQ(newPage.Question(), &second);
    EXPECT_TRUE(grid.HasRows());

    // A new node opens on the first tab; several nodes share the grid.
    log.clear();
    // With a freshly created node, the new page goes through ToInitialState instead of keeping
    // LastTab. With two nodes selected, the inspector and spelling calls drop out of the log while
    // the manager stays active.
    selection = {&first, &second};
    change.NodeJustCreated = true;
    change.SelectedCount = 2;
    ChangeSelectedPage(change, &manager, &controller);
    EXPECT_EQ(log, (QStringList{"old.SaveObject", "old.CloseCalculator", "new.SetPreviewAnswerIsVisible",
                                "new.ToInitialState", "new.CloseCalculator", "new.Clear", "new.LoadObject", "new.Clear",
                                "show", "old.Clear"}));
    EXPECT_EQ(newPage.CurrentTab(), dtQuestion);
    EXPECT_TRUE(manager.IsActive());
}

TEST_F(DesignFrameTest, CtrlTabCyclesTheTabsBothWays) {
    // No log and an empty name, so Note records nothing.
    TRecordingPage page(nullptr, {});
    page.StyleLink = &Style;
    page.InitializeControls();
    page.UpdateActiveTab();
    page.resize(400, 300);
    page.show();
    // Key clicks go to the focus widget, which needs the page to be the active window.
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    TCustomTabSet* tabs = page.TabSet();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->height(), 20);
    page.RichViewEdit()->setFocus();
    // Starting on index 1 means Ctrl+Tab wraps from the last tab to 0, and Ctrl+Shift+Backtab
    // wraps from 0 back to 1.
    tabs->SetTabIndex(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_EQ(page.CurrentTab(), dtQuestion);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->TabIndex(), 1);
    EXPECT_EQ(page.CurrentTab(), dtPreview);
    // On the preview tab its paged control is shown and the rich text editor hidden.
    EXPECT_TRUE(page.GetPagedControl(1)->isVisible());
    EXPECT_FALSE(page.RichViewEdit()->isVisible());
}

TEST_F(DesignFrameTest, LiveSpellingMarksWordsAndThePopupShowsOneSection) {
    // The user dictionary goes in the temporary folder, so words added in this test do not outlive
    // it.
    THunspellChecker checker(THunspellChecker::DefaultAffixFile(), THunspellChecker::DefaultDictionaryFile(),
                             Folder.filePath(QStringLiteral("user.dic")));
    QMenu menu;
    // These two items stand for the editor's own popup entries; the spelling section must come
    // ahead of them.
    menu.addAction(QStringLiteral("Cu&t"));
    menu.addAction(QStringLiteral("&Copy"));
    TDesignFrame page;
    page.StyleLink = &Style;
    page.RVAddictSpellLink = &checker;
    page.TextEditorPopUpMenuLink = &menu;
    page.InitializeControls();
    TRichViewEditWrapper wrapper(page.RichViewEdit(), &Prompter);
    TMemoryStream empty;
    // An empty stream still yields a question text table, and the test types into its cell 1.
    wrapper.LoadQuestionTextZEL30Format(empty);
    page.StartSpellChecking();
    TZELdit* cell = wrapper.QuestionTextTable()->Cell(1);
    cell->InsertText(QStringLiteral("We recieve mail"));
    // Ranges are (start, length): "recieve" starts at 3 in "We recieve mail" and is 7 characters
    // long.
    const QList<QPair<int, int>> marks = TLiveSpelling::MarkedRanges(cell->document()->firstBlock());
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0], qMakePair(3, 7));

    // Caret 5 lies inside the marked word, which spans positions 3 up to 10.
    cell->SetCaretPosition(5);
    // Opened twice on purpose: the second popup must replace the first one's section rather than
    // add another.
    page.SpellingPopup(cell);
    page.SpellingPopup(cell);
    QStringList captions;
    for (QAction* action : menu.actions())
        captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    // The count is 9 because the menu holds at least three suggestions, then a separator, two
    // spelling actions, another separator and the two editor items.
    ASSERT_GE(captions.size(), 9);
    EXPECT_EQ(captions.mid(0, 3), (QStringList{"receive", "relieve", "reverie"}));
    EXPECT_EQ(captions.mid(captions.size() - 6),
              (QStringList{"-", "&Add to Dictionary", "&Ignore", "-", "Cu&t", "&Copy"}));
    // Opening the popup selects the misspelled word, so a chosen suggestion replaces exactly it.
    EXPECT_EQ(cell->SelectedText(), QStringLiteral("recieve"));

    // Choosing the first suggestion puts it in place of the word.
    menu.actions().first()->trigger();
    EXPECT_EQ(cell->toPlainText(), QStringLiteral("We receive mail"));
    EXPECT_TRUE(TLiveSpelling::MarkedRanges(cell->document()->firstBlock()).isEmpty());

    // Turned off, the marks go.
    cell->InsertText(QStringLiteral(" teh"));
    EXPECT_FALSE(TLiveSpelling::MarkedRanges(cell->document()->firstBlock()).isEmpty());
    page.SetSpellChecking(false);
    EXPECT_TRUE(TLiveSpelling::MarkedRanges(cell->document()->firstBlock()).isEmpty());
}

TEST_F(DesignFrameTest, AMissingDictionaryTurnsSpellingOffWithOneMessage) {
    // Neither file exists in the fresh folder, and no user dictionary path is given.
    THunspellChecker missing(Folder.filePath(QStringLiteral("no.aff")), Folder.filePath(QStringLiteral("no.dic")), {});
    TDesignFrame first, second;
    for (TDesignFrame* page : {&first, &second}) {
        page->RVAddictSpellLink = &missing;
        page->PrompterLink = &Prompter;
        page->InitializeControls();
        page->StartSpellChecking();
        EXPECT_FALSE(page->SpellChecking());
    }
    // Two pages meet the same missing dictionary, yet only one message box may appear.
    EXPECT_EQ(Boxes.size(), 1);
}

TEST_F(DesignFrameTest, EnterLinksTheAddressesOfTheCell) {
    TDesignFrame page;
    page.StyleLink = &Style;
    page.InitializeControls();
    TRichViewEditWrapper wrapper(page.RichViewEdit(), &Prompter);
    TMemoryStream empty;
    wrapper.LoadQuestionTextZEL30Format(empty);
    TZELdit* cell = wrapper.QuestionTextTable()->Cell(1);
    cell->InsertText(QStringLiteral("see https://www.example.com/x"));
    // Return ends the typed address, which should then be stored as a jump item.
    QTest::keyClick(cell, Qt::Key_Return);
    bool linked = false;
    const TRichDocument document = cell->GetDocument();
    // Passes if any text item carries the address as its tag and uses a style with Jump set.
    for (const TRichItem& item : document.Items)
        if (item.IsText() && item.Tag == QStringLiteral("https://www.example.com/x") &&
            Style.TextStyleOrDefault(item.StyleNo).Jump)
            linked = true;
    EXPECT_TRUE(linked);
}

TEST_F(DesignFrameTest, ComplexityTypedInTheGridIsCheckedAndDescribed) {
    TPropertyGrid grid;
    TZELPropertyManager manager(grid, &Prompter);
    TDesignFrame page;
    page.PropertyInspectorLink = &grid;
    page.PropertyManagerLink = &manager;
    page.PrompterLink = &Prompter;
    page.InitializeControls();
    TMultipleChoiceQuestion question;
    page.LoadObject(&question);
    page.LoadInspectorProperties();
    TPropertyRow* complexity = page.BaseRows()->ComplexityRow();
    // Selecting the row is what sets the name and description the manager reports.
    grid.Select(complexity);
    EXPECT_EQ(manager.PropertyName(), QStringLiteral("Complexity"));
    EXPECT_TRUE(manager.PropertyDesc().startsWith(QStringLiteral("Defines the complexity level")));
    // 11 is outside 1 to 10, so the grid refuses it with one message and the question keeps level
    // 5.
    EXPECT_FALSE(grid.EnterText(complexity, QStringLiteral("11")));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Please enter an integer value from 1 to 10.")});
    EXPECT_EQ(question.ComplexityLevel, 5);
}

TEST_F(DesignFrameTest, TheAuthorsWordsLiveInTheProgramsOwnFolderForTheAuthorOnly) {
    // The data root comes from ZEL_DATA_DIR. The word list is expected in a program folder under
    // it, in the same folder as the spelling options file.
    const QString root = qEnvironmentVariable("ZEL_DATA_DIR") + QStringLiteral("/");
    const QString file = UserDictionaryFile();
    EXPECT_EQ(QFileInfo(file).absoluteFilePath(),
              QFileInfo(root + QStringLiteral("ZEL Rida Zizerediz/userdict.txt")).absoluteFilePath());
    EXPECT_EQ(QFileInfo(SpellingOptionsFile()).absolutePath(), QFileInfo(file).absolutePath());
    // Starting without the file makes the word unknown and leaves AddToDictionary to create the
    // file.
    QFile::remove(file);
    {
        // The checker is destroyed at the end of this block, and the file is checked only after
        // that.
        auto checker = CreateDesignerSpellChecker();
        ASSERT_TRUE(checker->IsAvailable());
        EXPECT_FALSE(checker->WordAcceptable(QStringLiteral("zelquiz")));
        checker->AddToDictionary(QStringLiteral("zelquiz"));
    }
    ASSERT_TRUE(QFileInfo(file).isFile());
    // Neither group nor others may read or write the file.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // Nothing may be written into the data root itself.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("userdict.txt")));
    EXPECT_TRUE(CreateDesignerSpellChecker()->WordAcceptable(QStringLiteral("zelquiz")));
    QFile::remove(file);

    // A list an earlier run left in the data root comes along, words and all,
    // and is no longer readable by others.
    {
        // Simulates a list left in the data root, holding one word and readable by others; the
        // next checker must move it into the program folder and drop the ReadOther bit.
        QFile old(root + QStringLiteral("userdict.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("zelquork\n");
        old.setPermissions(old.permissions() | QFileDevice::ReadOther);
    }
    EXPECT_TRUE(CreateDesignerSpellChecker()->WordAcceptable(QStringLiteral("zelquork")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("userdict.txt")));
    EXPECT_FALSE(QFileInfo(file).permissions() & QFileDevice::ReadOther);
    QFile::remove(file);
}
