/*
 * Drives the designer's main window through its actions, tree commands and layout, and checks what
 * the user would see: window titles, the page on show, the tree, command states, clipboard paste,
 * undo and redo, and how widgets measure. Most tests use the MainFormTest fixture. It installs an
 * English localization store and a message-box recorder, then shows a fresh window, and TearDown
 * puts both back. The tests that must try several languages, such as the English and Russian
 * checks, build their own store and window for each language. They restore the previous store
 * before that local store goes out of scope.
 */
#include "support/RecordedMessageBoxes.h"

#include <utility>

#include "designer/DesignerDialogs.h"
#include "designer/ExamFrameUnit.h"
#include "designer/ExamTreeView.h"
#include "designer/MainFormUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "designer/document/ExamTreeOperations.h"
#include "designer/document/DesignerStores.h"
#include "editors/PropertyGridView.h"
#include "editors/ZELUpDownControl.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELClipboard.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELSectionCollection.h"
#include "platform/Registry.h"
#include "platform/Texts.h"
#include "services/ProgramLocalizationStores.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "services/CommandGuard.h"
#include "services/RegistryManager.h"
#include "services/ZELRoutine.h"
#include "support/ZelTest.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <deque>

#include <gtest/gtest.h>

namespace zel {
namespace {

// Holds one shown main window per test, together with the queues the window's prompts read from.
// Boxes collects the texts of the message boxes the tests compare against. Answers holds queued
// replies, which is why the delete test pushes IDYES before its command. SaveNames feeds the
// save-file prompt in order.
class MainFormTest : public ::testing::Test {
protected:
    // The previous global store is kept so TearDown can put it back. The new store must be global
    // before the window is built, so that the window's texts come out in English.
    void SetUp() override {
        FPrevious = GlobalLocalizationStore();
        FStore = std::make_unique<TDesignerLocalizationStore>(nullptr);
        FStore->SetCurrentLanguage(QStringLiteral("English"));
        SetGlobalLocalizationStore(FStore.get());
        SetMessageBoxAnswerer(test::RecordingAnswerer(Boxes, Answers, IDNO));
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        // The first queued name is taken for each save prompt. An empty queue answers with an
        // empty string, which the window gets as no name chosen.
        Window->OnAskSaveFileName = [this](const QString&) { return SaveNames.empty() ? QString() : SaveNames.takeFirst(); };
        Window->resize(1100, 760);
        Window->show();
        // The window is made active and its events are processed so that layout is done and focus
        // set later on its widgets can take effect.
        QApplication::setActiveWindow(Window.get());
        QApplication::processEvents();
    }
    // The document is closed while the window and the recorder still exist, so any box raised on
    // closing still reaches the recorder. The answerer is cleared only after the window is gone.
    void TearDown() override {
        if (Window) {
            Window->ExamFile().CloseFile();
            Window.reset();
        }
        SetMessageBoxAnswerer({});
        SetGlobalLocalizationStore(FPrevious);
    }

    // File, Root, Visible and Page are short paths into the window's document, its exam tree and
    // its frame collection. Root is the tree's first top node, and the exams hang under it.
    TExamFile& File() { return Window->ExamFile(); }
    TTreeNode* Root() { return File().ExamTree().FirstTop(); }
    // The node becomes both the whole selection and the focused node. Processing events lets the
    // window load the page that belongs to it.
    void Select(TTreeNode* ANode) {
        Window->SelectNodes({ANode}, ANode);
        QApplication::processEvents();
    }
    // An edit command with the exam tree focused, as from its keys.
    void TreeCommand(int ATag) {
        // Tree focus comes first because the window resolves edit tags against the focused widget.
        // The tests show the tags in use: 3 copies, 4 pastes, 1 undoes, 7 redoes and 5 deletes.
        Window->ExamTreeView()->setFocus();
        RunCommand(Window.get(), [&] { Window->EditOperation(ATag); });
    }
    TDesignFrame* Visible() { return Window->FrameCollection().VisibleDesignFrame(); }
    TDesignFrame* Page(TPageKind AKind) { return Window->FrameCollection().Page(AKind); }
    // Writes the question with DontWriteQuestionSize set, then clears the flag again so that the
    // question's later writes are unchanged. The bytes allow two states of a question to be
    // compared exactly.
    QByteArray Bytes(TQuestion* AQuestion) {
        TMemoryStream stream;
        AQuestion->DontWriteQuestionSize = true;
        AQuestion->WriteToStream(stream);
        AQuestion->DontWriteQuestionSize = false;
        return stream.Bytes();
    }

    std::unique_ptr<TZELDesignerMainForm> Window;
    QTemporaryDir Dir;
    QStringList SaveNames;
    QStringList Boxes;
    std::deque<int> Answers;

private:
    TLocalizationStore* FPrevious = nullptr;
    std::unique_ptr<TDesignerLocalizationStore> FStore;
};

// The status bar's progress bar keeps its measure between layouts: it must
// measure as a plain progress bar set up alike, whatever changes under it.
TEST_F(MainFormTest, TheStatusProgressBarMeasuresAsAPlainOne) {
    // The bar is found by its object name. The plain bar is a child of the status bar so that the
    // status bar's font reaches both bars alike. It stays hidden so it takes no room in the status
    // bar's layout.
    auto* bar = Window->findChild<QProgressBar*>(QStringLiteral("StatusBarProgress"));
    ASSERT_NE(bar, nullptr);
    auto* plain = new QProgressBar(Window->statusBar());
    plain->setRange(0, 100);
    plain->setValue(0);
    plain->setMaximumWidth(70);
    plain->setTextVisible(false);
    plain->hide();
    const auto expectAlike = [&](const char* AWhen) {
        SCOPED_TRACE(AWhen);
        EXPECT_EQ(bar->sizeHint(), plain->sizeHint());
        EXPECT_EQ(bar->minimumSizeHint(), plain->minimumSizeHint());
    };
    expectAlike("at start");
    // The width is kept so the test can show that the doubled font really changed the measure, and
    // not just that both bars stayed equal.
    const QSize before = bar->sizeHint();
    QFont larger = Window->statusBar()->font();
    larger.setPointSize(larger.pointSize() * 2);
    Window->statusBar()->setFont(larger);
    expectAlike("a larger font");
    EXPECT_GT(bar->sizeHint().width(), before.width());
    // setStyle does not take ownership, so the style lives in the unique_ptr. Both widgets are
    // handed back to the default style further down, before that pointer frees the style at the
    // end of the test.
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    bar->setStyle(windows.get());
    plain->setStyle(windows.get());
    expectAlike("another style");
    for (QProgressBar* each : {bar, plain}) {
        each->setTextVisible(true);
        // The text is shown and given a value because the size hint can depend on that text.
        each->setValue(57);
    }
    expectAlike("its text shown");
    for (QProgressBar* each : {bar, plain})
        each->setOrientation(Qt::Vertical);
    expectAlike("upright");
    for (QProgressBar* each : {bar, plain})
        each->setStyle(nullptr);
    delete plain;
}

// The property name shows in bold, though the label is made bold only
// with its first name; it keeps the panel's font otherwise, before and after.
// Stored bounds the screen cannot hold (32767 wide and high, far off it,
// as large as it with the frame still to come, or too narrow for the
// window far to the right): the designer opens with
// its whole frame, title bar included, on the screen and its status bar
// above the screen's bottom edge. Bounds that fit stay as stored.
TEST_F(MainFormTest, StoredBoundsOpenTheWholeFrameOnTheScreen) {
    // The available geometry excludes the taskbar and similar areas, so "on the screen" here means
    // inside that rectangle.
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    // Writes the four startup values that LoadDesignerWindowBounds reads, under the product's key
    // for the current user.
    auto store = [](int AX, int AY, int AWidth, int AHeight) {
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(ProductRegistryKey(), true));
        registry.WriteInteger(QStringLiteral("designer_startup_x"), AX);
        registry.WriteInteger(QStringLiteral("designer_startup_y"), AY);
        registry.WriteInteger(QStringLiteral("designer_startup_width"), AWidth);
        registry.WriteInteger(QStringLiteral("designer_startup_height"), AHeight);
    };
    // As the program's start places and shows its window.
    auto open = [](TZELDesignerMainForm& AWindow) {
        // The window is resized before the bounds are loaded, so a stored bound has to override a
        // real size. The extra event passes let the window system settle its placement.
        AWindow.resize(1000, 700);
        LoadDesignerWindowBounds(&AWindow);
        AWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&AWindow));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    struct TCase {
        const char* Name;
        int X, Y, Width, Height;
    };
    const TCase cases[] = {
        {"32767 wide and high", desktop.left() + 40, desktop.top() + 30, 32767, 32767},
        {"off the right and bottom edges", desktop.right() + 2000, desktop.bottom() + 500, 900, 600},
        {"as large as the screen", desktop.left(), desktop.top(), desktop.width(), desktop.height()},
        // The window cannot be narrower than its least width, which is
        // what must fit.
        {"far right and no width", 99999, desktop.top() + 30, 0, 500},
    };
    // Each case builds a new window after its values are written, because the bounds are read only
    // when the window is opened.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        store(c.X, c.Y, c.Width, c.Height);
        TZELDesignerMainForm window(nullptr);
        open(window);
        ASSERT_NE(window.windowHandle(), nullptr);
        // The check needs a drawn frame. Without one, frameGeometry equals geometry and the title
        // bar could not be checked.
        ASSERT_FALSE(window.windowHandle()->frameMargins().isNull()) << "the platform draws no frame";
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(desktop.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                             << frame.height();
        auto* bar = window.findChild<QStatusBar*>(QStringLiteral("StatusBarMain"));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        // The status bar is mapped to global coordinates, so its bottom edge is compared with the
        // screen's bottom edge.
        EXPECT_TRUE(desktop.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
    }
    // Where the window system draws no frame, nothing moves the window
    // after it is placed: the place itself keeps it whole on the screen,
    // at its least width for a stored width of 0.
    store(99999, desktop.top() + 30, 0, 500);
    {
        // The window is never shown in this block, so only the placement that
        // LoadDesignerWindowBounds itself computes is checked.
        TZELDesignerMainForm window(nullptr);
        window.resize(1000, 700);
        LoadDesignerWindowBounds(&window);
        const QRect placed = window.geometry();
        EXPECT_TRUE(desktop.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                              << placed.height();
        EXPECT_EQ(placed.width(), window.minimumWidth());
    }
    store(desktop.left() + 40, desktop.top() + 30, 700, 500);
    {
        // With bounds that fit, position and size come back exactly as they were written.
        TZELDesignerMainForm window(nullptr);
        open(window);
        EXPECT_EQ(window.pos(), QPoint(desktop.left() + 40, desktop.top() + 30));
        EXPECT_EQ(window.size(), QSize(700, 500));
    }
    // Removes the four values written by the cases, so that no stored bounds remain under the key.
    TRegistry registry(HKEY_CURRENT_USER);
    if (registry.OpenKey(ProductRegistryKey(), false))
        for (const char* name : {"designer_startup_x", "designer_startup_y", "designer_startup_width",
                                 "designer_startup_height"})
            registry.DeleteValue(QLatin1String(name));
}

// At the default layout every name in the property grid shows whole, in
// English and in Russian: the pages of every question kind and both orders
// (by category, alphabetical).
TEST(MainFormDefaultLayout, PropertyNamesShowWhole) {
    // The test runs without the fixture because it needs a separate store and window for each
    // language. The recorder answers no to any box that comes up.
    TLocalizationStore* previous = GlobalLocalizationStore();
    QStringList boxes;
    std::deque<int> answers;
    SetMessageBoxAnswerer(test::RecordingAnswerer(boxes, answers, IDNO));
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Русский")}) {
        SCOPED_TRACE(language.toStdString());
        TDesignerLocalizationStore store(nullptr);
        store.SetCurrentLanguage(language);
        SetGlobalLocalizationStore(&store);
        {
            TZELDesignerMainForm window(nullptr);
            window.resize(1024, 740);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            // After a new file is made, the first top node's first child is the exam. The loop
            // then adds a question of each listed type after the exam's current last child, so the
            // questions stay in order at the end.
            window.Action(QStringLiteral("acFileNew"))->trigger();
            QApplication::processEvents();
            TTreeNode* exam = window.ExamFile().ExamTree().FirstTop()->Child(0);
            for (const quint8 type : {1, 2, 3, 4, 5, 7, 8, 9}) {
                TTreeNode* last = exam->Child(exam->ChildCount() - 1);
                window.SelectNodes({last}, last);
                window.NewQuestion(type, false);
                QApplication::processEvents();
            }
            TPropertyInspector* inspector = window.PropertyInspector();
            const QFontMetrics metrics(inspector->font());
            // A name is allowed the first column's width, less one indentation per level and less
            // the focus margin on each side. For example, a column of 150, a depth of 2 with
            // indentation 20, and a margin metric of 2 give margins of 6 and room of 150 - 40 - 6
            // = 104.
            const int margins = 2 * (inspector->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, inspector) + 1);
            for (const char* order : {"acPropertiesSortByCategory", "acPropertiesSortAlpha"}) {
                window.Action(QLatin1String(order))->trigger();
                for (int q = 0; q < exam->ChildCount(); ++q) {
                    window.SelectNodes({exam->Child(q)}, exam->Child(q));
                    QApplication::processEvents();
                    int rows = 0;
                    for (QTreeWidgetItemIterator it(inspector); *it; ++it) {
                        QTreeWidgetItem* item = *it;
                        // Category rows span every column, so they have no name cell to measure.
                        if (item->isFirstColumnSpanned())
                            continue;  // a category
                        // A decorated root adds one indentation level even to top-level rows.
                        int depth = inspector->rootIsDecorated() ? 1 : 0;
                        for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
                            ++depth;
                        const int room = inspector->columnWidth(0) - depth * inspector->indentation() - margins;
                        EXPECT_GE(room, metrics.horizontalAdvance(item->text(0)))
                            << order << " question " << q << ": " << item->text(0).toStdString();
                        ++rows;
                    }
                    // At least two name rows are required for each question, so that a page
                    // showing almost nothing cannot pass.
                    EXPECT_GT(rows, 1) << order << " question " << q;
                }
            }
            window.ExamFile().CloseFile();
        }
        // The store is put back after the window's scope has ended and before the local store is
        // destroyed at the end of the loop body.
        SetGlobalLocalizationStore(previous);
    }
    SetMessageBoxAnswerer({});
}

// Every menu of the main window, opened by the mouse on a new case-study
// file, gives the Russian items of one menu their own keyboard letters
// wherever the English ones have theirs: the Russian View and Exam menus once
// gave two or three items one letter, so the letter only moved the highlight
// between them.
TEST(MainFormMenus, RussianMenusShareNoLetterTheEnglishOnesKeepApart) {
    // English runs first, so englishOf holds each item's English letter, keyed by object name,
    // before the Russian menus are checked.
    TLocalizationStore* previous = GlobalLocalizationStore();
    QStringList boxes;
    std::deque<int> answers;
    SetMessageBoxAnswerer(test::RecordingAnswerer(boxes, answers, IDNO));
    QHash<QString, QChar> englishOf;
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Русский")}) {
        SCOPED_TRACE(language.toStdString());
        const bool russian = language != QStringLiteral("English");
        TDesignerLocalizationStore store(nullptr);
        store.SetCurrentLanguage(language);
        SetGlobalLocalizationStore(&store);
        {
            TZELDesignerMainForm window(nullptr);
            window.resize(1024, 740);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // A case-study file is opened so that its commands, which are hidden otherwise, also
            // show in the menus.
            window.Action(QStringLiteral("acFileNewCaseStudyExam"))->trigger();
            QTest::qWait(50);
            QMenuBar* bar = window.menuBar();
            int menus = 0;
            for (QAction* title : bar->actions()) {
                QMenu* menu = title->menu();
                if (!menu || !title->isVisible())
                    continue;
                // Each visible menu is opened by a click on its title, as a user would. Its
                // submenus are then walked breadth first through the open list.
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
                QTest::qWait(50);
                EXPECT_TRUE(menu->isVisible()) << title->text().toStdString();
                QList<QMenu*> open{menu};
                while (!open.isEmpty()) {
                    QMenu* current = open.takeFirst();
                    QMap<QChar, QList<QAction*>> owners;
                    for (QAction* item : current->actions()) {
                        if (item->isSeparator() || !item->isVisible())
                            continue;
                        if (item->menu())
                            open << item->menu();
                        // owners groups the visible items of one menu level by their keyboard
                        // letter. Letters are compared only within that level.
                        if (const QChar letter = test::MnemonicOf(item->text()); !letter.isNull())
                            owners[letter] << item;
                        if (!russian && !item->objectName().isEmpty())
                            englishOf.insert(item->objectName(), test::MnemonicOf(item->text()));
                    }
                    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
                        // A letter used by just one item is always fine, and the English pass only
                        // records.
                        if (it.value().size() < 2 || !russian)
                            continue;
                        // The English menus share a few letters as they are given; the
                        // Russian ones may share no others.
                        QSet<QChar> english;
                        QStringList texts;
                        for (QAction* item : it.value()) {
                            // Items with no recorded English letter count as '?'. For example, two
                            // Russian items sharing one letter whose English letters are F and E
                            // give a set of two and fail. If both English items already share E,
                            // the set has one member and passes.
                            english.insert(englishOf.value(item->objectName(), QChar(u'?')));
                            texts << item->text();
                        }
                        EXPECT_EQ(english.size(), 1) << title->text().toStdString() << ": "
                                                     << texts.join(u'|').toStdString();
                    }
                }
                // Escape closes the menu before the next title is clicked, so only one menu is
                // open at a time.
                QTest::keyClick(menu, Qt::Key_Escape);
                QTest::qWait(20);
                ++menus;
            }
            // At least four menus must have been walked, so that a bar with no menus cannot pass.
            EXPECT_GE(menus, 4);
            window.ExamFile().CloseFile();
        }
        SetGlobalLocalizationStore(previous);
    }
    SetMessageBoxAnswerer({});
}

TEST_F(MainFormTest, ThePropertyNameShowsInBoldInThePanelsFont) {
    // Both labels are found by object name. The name starts out empty, but its hinted height
    // already equals the bold line spacing of the description's font.
    auto* name = Window->findChild<QLabel*>(QStringLiteral("lblPropertyName"));
    auto* description = Window->findChild<QLabel*>(QStringLiteral("lblPropertyDesc"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(name->text().isEmpty());
    QFont plain = description->font();
    plain.setBold(true);
    EXPECT_EQ(name->sizeHint().height(), QFontMetrics(plain).lineSpacing());
    QWidget* panel = name->parentWidget();
    // The panel's font is enlarged before the labels are set, so the name has to pick up the
    // panel's font at the moment it is named.
    QFont larger = panel->font();
    larger.setPointSize(larger.pointSize() + 3);
    panel->setFont(larger);
    Window->PropertyManager().SetLabels(QStringLiteral("Time Limit"), QStringLiteral("Minutes allowed."));
    EXPECT_EQ(name->text(), QStringLiteral("Time Limit"));
    EXPECT_EQ(description->text(), QStringLiteral("Minutes allowed."));
    EXPECT_TRUE(name->font().bold());
    EXPECT_FALSE(description->font().bold());
    EXPECT_EQ(name->font().pointSize(), larger.pointSize());
    EXPECT_EQ(name->font().family(), description->font().family());
    // Emptied and named again: still bold, and it follows the panel's font.
    Window->PropertyManager().SetLabels({}, {});
    EXPECT_TRUE(name->font().bold());
    larger.setPointSize(larger.pointSize() + 2);
    panel->setFont(larger);
    Window->PropertyManager().SetLabels(QStringLiteral("Title"), QString());
    EXPECT_TRUE(name->font().bold());
    EXPECT_EQ(name->font().pointSize(), larger.pointSize());
}

// With no document, the title is just the program name. A new file is titled Exam1 and opens on
// the properties page with its default values.
TEST_F(MainFormTest, NewEditSaveReopen) {
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("ZEL Designer"));
    Window->Action(QStringLiteral("acFileNew"))->trigger();
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Exam1 - ZEL Designer"));
    EXPECT_EQ(Visible(), Page(TPageKind::pkProperties));
    TPropertiesFrame* properties = Window->PropertiesFrame();
    EXPECT_EQ(properties->ExamNumberEdit()->text(), QStringLiteral("000-000"));
    EXPECT_EQ(properties->ExamTitleEdit()->text(), QStringLiteral("Untitled Exam"));
    EXPECT_EQ(properties->PassingScoreUpDown()->Position(), 800);
    EXPECT_EQ(properties->TimeLimitUpDown()->Position(), 120);

    properties->ExamTitleEdit()->setFocus();
    properties->ExamTitleEdit()->selectAll();
    // Typing marks the document changed, and the title shows this with an asterisk after the name.
    QTest::keyClicks(properties->ExamTitleEdit(), QStringLiteral("Networks"));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Exam1* - ZEL Designer"));

    const QString path = Dir.filePath(QStringLiteral("networks.zel"));
    // The save prompt reads its answer from SaveNames. After saving, the title takes the file's
    // base name and the path heads the recent list.
    SaveNames << path;
    Window->Action(QStringLiteral("acFileSave"))->trigger();
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("networks - ZEL Designer"));
    EXPECT_EQ(Window->MRUList().Items().value(0), path);
    EXPECT_TRUE(TExamFile::IsExamFile(path));
    EXPECT_EQ(File().FormatVersion(), 63);

    Window->Action(QStringLiteral("acFileClose"))->trigger();
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("ZEL Designer"));
    EXPECT_EQ(Visible(), nullptr);
    Window->OpenRecentFile(path);
    // On failure, any box texts are printed to show why the open failed.
    ASSERT_TRUE(File().IsOpened()) << Boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Window->PropertiesFrame()->ExamTitleEdit()->text(), QStringLiteral("Networks"));
    // The reopened file holds one exam with one question, as it was saved.
    EXPECT_EQ(Root()->ChildCount(), 1);
    EXPECT_EQ(Root()->Child(0)->ChildCount(), 1);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainFormTest, EachObjectShowsItsPage) {
    Window->Action(QStringLiteral("acFileNew"))->trigger();
    TTreeNode* exam = Root()->Child(0);
    TTreeNode* question = exam->Child(0);
    // The selected node decides the page on show: the exam page for the exam, the multiple-choice
    // page for a new question, and the properties page for the root.
    Select(exam);
    EXPECT_EQ(Visible(), Page(TPageKind::pkExam));
    EXPECT_EQ(Window->ExamFrame()->ListView()->topLevelItemCount(), 1);
    Select(question);
    EXPECT_EQ(Visible(), Page(TPageKind::pkMultipleChoice));
    Select(Root());
    EXPECT_EQ(Visible(), Page(TPageKind::pkProperties));

    // A type byte of 0x81 is a multiple-choice question too; 6 has no page.
    auto* holder = dynamic_cast<TQuestion*>(HolderOfNode(question));
    // The type is changed in place on the question the node holds, then the node is selected again
    // so the page is chosen anew.
    holder->AssignQuestionType(0x81);
    Select(question);
    EXPECT_EQ(Visible(), Page(TPageKind::pkMultipleChoice));
    // The root is selected before the type becomes 6, so that the question's page is reloaded on
    // the next selection. That reload raises the unknown-type box and falls back to the properties
    // page.
    Select(Root());
    holder->AssignQuestionType(6);
    Boxes.clear();
    Select(question);
    EXPECT_EQ(Boxes, QStringList{LocalizedText(QStringLiteral("UNKNOWN_QUESTION_TYPE"))});
    EXPECT_EQ(Visible(), Page(TPageKind::pkProperties));
    holder->AssignQuestionType(0);
}

TEST_F(MainFormTest, CaseStudyFileShowsTheCaseStudyPageForATestlet) {
    // In a case-study file, the exam's first child is a testlet, and it shows the case-study page.
    // The testlet command and the comment panel become visible as well.
    Window->Action(QStringLiteral("acFileNewCaseStudyExam"))->trigger();
    TTreeNode* exam = Root()->Child(0);
    Select(exam);
    EXPECT_EQ(Visible(), Page(TPageKind::pkExam));
    Select(exam->Child(0));
    EXPECT_EQ(Visible(), Page(TPageKind::pkCaseStudy));
    EXPECT_TRUE(Window->Action(QStringLiteral("acExamNewTestlet"))->isVisible());
    EXPECT_TRUE(Window->PropertiesFrame()->CaseStudyCommentPanel()->isVisibleTo(Window->PropertiesFrame()));
}

// New Testlet and New Question Set belong to case-study files: hidden with
// no document, for a standard file and again once a case study is closed.
TEST_F(MainFormTest, CaseStudyCommandsShowOnlyWhileACaseStudyIsOpen) {
    // Reads the visibility of both case-study commands as a pair, so one check covers both.
    auto shown = [this] {
        return std::pair{Window->Action(QStringLiteral("acExamNewTestlet"))->isVisible(),
                         Window->Action(QStringLiteral("acExamNewQuestionSet"))->isVisible()};
    };
    EXPECT_EQ(shown(), std::pair(false, false)) << "no document";
    Window->Action(QStringLiteral("acFileNewCaseStudyExam"))->trigger();
    EXPECT_EQ(shown(), std::pair(true, true)) << "case study";
    Window->Action(QStringLiteral("acFileClose"))->trigger();
    ASSERT_FALSE(File().IsOpened());
    EXPECT_EQ(shown(), std::pair(false, false)) << "closed";
    Window->Action(QStringLiteral("acFileNewStandardExam"))->trigger();
    ASSERT_TRUE(File().IsOpened());
    EXPECT_EQ(shown(), std::pair(false, false)) << "standard file";
}

TEST_F(MainFormTest, MoveUpDoesNotReloadThePage) {
    Window->Action(QStringLiteral("acFileNew"))->trigger();
    TTreeNode* exam = Root()->Child(0);
    Select(exam->Child(0));
    // The new question is added after the selected one and takes the focus. The page on show is
    // recorded before the move.
    Window->NewQuestion(8, false);
    ASSERT_EQ(exam->ChildCount(), 2);
    TTreeNode* second = exam->Child(1);
    EXPECT_EQ(FocusedKindOf(HolderOfNode(Window->ExamTreeView()->FocusedNode())), TFocusedKind::fkQuestion);
    TDesignFrame* page = Visible();
    Window->ExamTreeView()->setFocus();
    // The focused question moves up one place. The page object stays the same, the current node
    // follows the question, and the file needs saving.
    Window->Operations().MoveSelection(1);
    EXPECT_EQ(exam->Child(0), second);
    EXPECT_EQ(Visible(), page);
    EXPECT_EQ(File().CurrentNode, second);
    EXPECT_TRUE(File().NeedSaving());
}

TEST_F(MainFormTest, CopyTwoQuestionsAndPasteThemIntoAnotherExam) {
    Window->Action(QStringLiteral("acFileNew"))->trigger();
    TTreeNode* first = Root()->Child(0);
    Select(first->Child(0));
    Window->NewQuestion(1, false);
    // The copied question is given a section that only this file defines. The paste must then keep
    // that section's title.
    File().SectionCollection().AddNewSection(QStringLiteral("Routing"));
    auto* q1 = dynamic_cast<TQuestion*>(HolderOfNode(first->Child(1)));
    q1->SetSectionID(File().SectionCollection().GetSectionID(QStringLiteral("Routing")));
    Select(Root());
    // A second exam is added at the root and given one question to paste after.
    Window->Action(QStringLiteral("acExamNewExam"))->trigger();
    ASSERT_EQ(Root()->ChildCount(), 2);
    TTreeNode* second = Root()->Child(1);
    Select(second);
    Window->NewQuestion(0, false);
    ASSERT_EQ(second->ChildCount(), 1);

    Window->ExamTreeView()->setFocus();
    // Both questions of the first exam are selected and copied, and the clipboard must then hold
    // the question format.
    Window->SelectNodes({first->Child(0), first->Child(1)}, first->Child(1));
    TreeCommand(3);
    ASSERT_TRUE(ClipboardHasFormat(ClipboardFormatQuestion));
    Select(second->Child(0));
    Window->ExamTreeView()->setFocus();
    // The paste command is enabled only when the context is computed with the tree focused on a
    // question.
    TCommandContext context = Window->CommandContext();
    EXPECT_TRUE(ComputeCommandStates(context)[QStringLiteral("acEditPaste")].Enabled);
    TreeCommand(4);
    // The two copies land after the selected question, at positions 1 and 2. They come out
    // selected, with their exam expanded.
    ASSERT_EQ(second->ChildCount(), 3);
    EXPECT_TRUE(second->Expanded());
    EXPECT_TRUE(second->Child(1)->Selected());
    EXPECT_TRUE(second->Child(2)->Selected());
    auto* pasted = dynamic_cast<TQuestion*>(HolderOfNode(second->Child(2)));
    EXPECT_EQ(File().SectionCollection().GetSectionTitle(pasted->SectionID()), QStringLiteral("Routing"));
    // The exact format version is pinned after the paste.
    EXPECT_EQ(File().FormatVersion(), 22);

    // Not on the root.
    Select(Root());
    Window->ExamTreeView()->setFocus();
    EXPECT_FALSE(ComputeCommandStates(Window->CommandContext())[QStringLiteral("acEditPaste")].Enabled);
}

TEST_F(MainFormTest, ADamagedClipboardPayloadIsRefusedWithAMessage) {
    Window->Action(QStringLiteral("acFileNew"))->trigger();
    TTreeNode* exam = Root()->Child(0);
    Select(exam->Child(0));
    // None of the three payloads is a valid question. Each must be refused with the damaged-data
    // box and must leave the exam with its one question.
    for (const QByteArray& payload : {QByteArray("\x05\x00\x00\x00", 4), QByteArray("\xFF\xFF\xFF\x7F\x00", 5),
                                      QByteArray("text from elsewhere")}) {
        TMemoryStream stream;
        stream.Write(payload.constData(), payload.size());
        CopyStreamToClipboard(ClipboardFormatQuestion, stream);
        Boxes.clear();
        Window->ExamTreeView()->setFocus();
        TreeCommand(4);
        EXPECT_EQ(exam->ChildCount(), 1);
        EXPECT_EQ(Boxes, QStringList{LocalizedText(QStringLiteral("CLIPBOARD_DATA_DAMAGED"))});
    }
}

TEST_F(MainFormTest, TypeChangeUndoAndRedoRestoreEachQuestionByteForByte) {
    Window->Action(QStringLiteral("acFileNew"))->trigger();
    TTreeNode* question = Root()->Child(0)->Child(0);
    Select(question);
    Window->ExamTreeView()->setFocus();
    // The bytes are taken before the change, so the undo below can be compared with them exactly.
    const QByteArray before = Bytes(dynamic_cast<TQuestion*>(HolderOfNode(question)));
    Window->ChangeQuestionType(7);  // hot area
    auto* changed = dynamic_cast<TQuestion*>(HolderOfNode(question));
    ASSERT_NE(changed, nullptr);
    // Choosing the hot-area type gives a question of kind 9 and shows the hot-area page.
    EXPECT_EQ(changed->QuestionKindType(), 9);
    EXPECT_EQ(Visible(), Page(TPageKind::pkHotArea));
    EXPECT_TRUE(File().NeedSaving());
    // The page on show writes its new question's defaults when it is left,
    // as the undo below leaves it: redo brings back that question.
    Window->SaveCurrentItem();
    // The bytes are taken only after the page has written its defaults, so that the redo is
    // compared with the full new question.
    const QByteArray after = Bytes(changed);
    Window->ExamTreeView()->setFocus();
    EXPECT_TRUE(ComputeCommandStates(Window->CommandContext())[QStringLiteral("acEditUndo")].Enabled);

    // Undo restores the bytes and the page from before the change. Redo then restores the bytes
    // from after it.
    TreeCommand(1);
    EXPECT_EQ(Bytes(dynamic_cast<TQuestion*>(HolderOfNode(question))), before);
    EXPECT_EQ(Visible(), Page(TPageKind::pkMultipleChoice));
    TreeCommand(7);
    EXPECT_EQ(Bytes(dynamic_cast<TQuestion*>(HolderOfNode(question))), after);

    // Deleting the question frees the undo slot.
    Answers.push_back(IDYES);
    TreeCommand(5);
    EXPECT_FALSE(Window->Operations().CanUndo());
    EXPECT_FALSE(Window->Operations().CanRedo());
}

TEST_F(MainFormTest, AScreenshotOfTheWindowShowsTheTreeAndThePage) {
    Window->Action(QStringLiteral("acFileNew"))->trigger();
    QApplication::processEvents();
    // Only the first image is checked, and it must not be null. The three files go to the system
    // temporary folder so the screens can be looked at.
    const QImage image = Window->grab().toImage();
    EXPECT_FALSE(image.isNull());
    image.save(QDir::temp().filePath(QStringLiteral("zel_designer_main.png")));
    Select(Root()->Child(0));
    Window->grab().toImage().save(QDir::temp().filePath(QStringLiteral("zel_designer_exam.png")));
    Select(Root()->Child(0)->Child(0));
    Window->grab().toImage().save(QDir::temp().filePath(QStringLiteral("zel_designer_question.png")));
}

// Each command of a new window, and the button that shows it on a bar, is
// in the state the window's command rules give it.
TEST_F(MainFormTest, ANewWindowsCommandsAreInTheStatesItsRulesGive) {
    // Lists each action's name together with its enabled and checked states, where arg writes
    // false and true as 0 and 1. For every tool button it adds the bar, the action and the
    // button's enabled state.
    const auto states = [](TZELDesignerMainForm& AWindow) {
        QStringList result;
        for (QAction* action : AWindow.actions())
            result << QStringLiteral("%1 %2 %3")
                          .arg(action->objectName())
                          .arg(action->isEnabled())
                          .arg(action->isChecked());
        for (QToolBar* bar : AWindow.findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (QWidget* button = bar->widgetForAction(action))
                    result << QStringLiteral("%1/%2 %3").arg(bar->objectName(), action->objectName()).arg(button->isEnabled());
        return result;
    };
    TZELDesignerMainForm window(nullptr);
    const QStringList built = states(window);
    // More than 60 entries are required, so that a window with few commands cannot pass. Without a
    // document, Save is disabled in the menu and on the standard bar.
    ASSERT_GT(built.size(), 60);
    EXPECT_TRUE(built.contains(QStringLiteral("acFileSave 0 0")));
    EXPECT_TRUE(built.contains(QStringLiteral("StandardToolbar/acFileSave 0")));
    // Applying the command rules again must change nothing, because the new window already carries
    // the states those rules give.
    window.UpdateCommandStates();
    EXPECT_EQ(states(window), built);
}

}  // namespace
}  // namespace zel
