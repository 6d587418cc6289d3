/*
 * Checks how forms are localized by object name, how the escape key and keyboard cues behave, the
 * password prompt, and how frames and frame collections switch visibility. Localization cases
 * install a small in-memory language pack whose keys match child object names, then compare widget
 * texts with the pack values and with the designed defaults. Forms made through
 * TZELUIStateForm::Create are localized straight away, while forms made directly are localized
 * only when first shown; AfterLocalization is counted to prove it runs exactly once either way.
 * Message boxes are not shown but recorded, and the tests read them back through AnsweredBoxes.
 */
#include "support/ZelTest.h"

#include "LocalizationTestStore.h"
#include "ServicesTestSupport.h"
#include "services/BaseFrameUnit.h"
#include "services/EnterPasswordFormUnit.h"
#include "services/ZELFrameCollection.h"
#include "services/base/ZELUIStateForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace zel;
using zel::test::AnsweredBoxes;

namespace {

// Covers one of each widget kind the localizer handles, from buttons and labels to combo items,
// group titles, tree headers, tab pages and actions, each named after a pack key; the lblNoKey
// label has no key and must keep its designed text.
class TSampleForm : public TZELUIStateForm {
public:
    TSampleForm() {
        setObjectName(QStringLiteral("SampleForm"));
        auto* ok = new QPushButton(QStringLiteral("designed"), this);
        ok->setObjectName(QStringLiteral("cmdOK"));
        auto* label = new QLabel(QStringLiteral("designed"), this);
        label->setObjectName(QStringLiteral("lblName"));
        auto* untouched = new QLabel(QStringLiteral("designed"), this);
        untouched->setObjectName(QStringLiteral("lblNoKey"));
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("cbMode"));
        combo->addItem(QStringLiteral("old"));
        auto* group = new QGroupBox(this);
        group->setObjectName(QStringLiteral("gbOptions"));
        auto* check = new QCheckBox(group);
        check->setObjectName(QStringLiteral("chkProxy"));
        auto* tree = new QTreeWidget(this);
        tree->setObjectName(QStringLiteral("lvItems"));
        tree->setColumnCount(3);
        auto* tabs = new QTabWidget(this);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("tsGeneral"));
        tabs->addTab(page, QStringLiteral("designed"));
        // The action is a child of the form, not a widget, so the localizer's search is expected
        // to reach QObject children too.
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("acFileOpen"));
    }
    // Public counters let the tests see how often the hook ran and what window title was already
    // in place when it did.
    int AfterLocalizationCalls = 0;
    QString TitleSeenAfterLocalization;

protected:
    // Recording the title here shows whether localization had finished before the hook was called.
    void AfterLocalization() override {
        ++AfterLocalizationCalls;
        TitleSeenAfterLocalization = windowTitle();
    }
};

// One pack called PACK; values holding '|' give one text per combo item or header column, and
// INCORRECT_PASSWORD_MESSAGE is the warning the password prompt reads.
QMap<QString, QStringList> SmallPack() {
    return {{QStringLiteral("PACK"),
             {QStringLiteral("LANGUAGE_TITLE=English"), QStringLiteral("SampleForm=Sample Caption"),
              QStringLiteral("cmdOK=&OK"), QStringLiteral("lblName=Name:"), QStringLiteral("cbMode=One|Two|Three"),
              QStringLiteral("gbOptions=Options"), QStringLiteral("chkProxy=Use a proxy"),
              QStringLiteral("lvItems=Date|Exam"), QStringLiteral("tsGeneral=General"),
              QStringLiteral("acFileOpen=&Open..."), QStringLiteral("INCORRECT_PASSWORD_MESSAGE=Wrong password.")}}};
}

}  // namespace

TEST(Forms, LocalizeByObjectNameRightAfterConstruction) {
    zel::test::TTestLocalizationStore store(SmallPack(), {QStringLiteral("PACK")});
    zel::test::TGlobalStoreScope scope(&store);
    // Create constructs the form and localizes it before returning, so every check below runs
    // without showing the form.
    std::unique_ptr<TSampleForm> form(TZELUIStateForm::Create<TSampleForm>());

    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sample Caption"));
    EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("cmdOK"))->text(), QStringLiteral("&OK"));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("lblName"))->text(), QStringLiteral("Name:"));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("lblNoKey"))->text(), QStringLiteral("designed"));
    // The pack's three items replace the single designed "old" item instead of being added to it.
    auto* combo = form->findChild<QComboBox*>(QStringLiteral("cbMode"));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Three"));
    EXPECT_EQ(form->findChild<QGroupBox*>(QStringLiteral("gbOptions"))->title(), QStringLiteral("Options"));
    EXPECT_EQ(form->findChild<QCheckBox*>(QStringLiteral("chkProxy"))->text(), QStringLiteral("Use a proxy"));
    // Two header texts for a three-column tree set only columns 0 and 1.
    auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("lvItems"));
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Date"));
    EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("Exam"));
    auto* tabs = form->findChild<QTabWidget*>();
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("General"));
    // The tooltip is taken from the localized text with the ampersand and trailing dots removed:
    // "&Open..." gives "Open".
    auto* action = form->findChild<QAction*>(QStringLiteral("acFileOpen"));
    EXPECT_EQ(action->text(), QStringLiteral("&Open..."));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Open"));

    // AfterLocalization runs once, after the texts are in place.
    EXPECT_EQ(form->AfterLocalizationCalls, 1);
    EXPECT_EQ(form->TitleSeenAfterLocalization, QStringLiteral("Sample Caption"));
    // Showing a form that is already localized must not run the hook again.
    form->show();
    EXPECT_EQ(form->AfterLocalizationCalls, 1);
}

TEST(Forms, FormMadeDirectlyIsLocalizedWhenShown) {
    zel::test::TTestLocalizationStore store(SmallPack(), {QStringLiteral("PACK")});
    zel::test::TGlobalStoreScope scope(&store);
    // Constructed without Create, the form starts unlocalized and takes its texts in its show
    // handling.
    TSampleForm form;
    EXPECT_FALSE(form.Localized());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Sample Caption"));
    EXPECT_EQ(form.AfterLocalizationCalls, 1);
}

namespace {

// Escape must reach EscapePressed first and then the cancel button when one is set; the form is
// built with the cancel button or without it.
class TEscapeForm : public TUIStateForm {
public:
    explicit TEscapeForm(bool AWithCancel) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edit"));
        auto* other = new QLineEdit(this);
        other->move(0, 30);
        if (AWithCancel) {
            auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
            cancel->move(0, 60);
            connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
            // The button is wired to reject, so clicking it both emits rejected and hides the
            // dialog.
            SetCancelButton(cancel);
        }
        // Focus goes to the line edit so the escape key arrives through a child widget, not the
        // form itself.
        edit->setFocus();
    }
    int EscapeCalls = 0;

protected:
    void EscapePressed() override { ++EscapeCalls; }
};

}  // namespace

TEST(Forms, EscapeCallsEscapePressedThenTheCancelButton) {
    for (bool withCancel : {true, false}) {
        TEscapeForm form(withCancel);
        QSignalSpy rejected(&form, &QDialog::rejected);
        form.show();
        QApplication::setActiveWindow(&form);
        QTest::keyClick(form.findChild<QLineEdit*>(QStringLiteral("edit")), Qt::Key_Escape);
        EXPECT_EQ(form.EscapeCalls, 1) << withCancel;
        // Without a cancel button, escape still calls the hook once but neither rejects nor hides
        // the form.
        EXPECT_EQ(rejected.count(), withCancel ? 1 : 0);
        EXPECT_EQ(form.isVisible(), !withCancel);
    }
}

TEST(Forms, KeyboardCuesAppearOnTabAndAlt) {
    TEscapeForm form(true);
    form.show();
    QApplication::setActiveWindow(&form);
    auto* edit = form.findChild<QLineEdit*>(QStringLiteral("edit"));
    // A freshly shown form hides both kinds of cue.
    EXPECT_FALSE(form.FocusCuesVisible());
    EXPECT_FALSE(form.AcceleratorCuesVisible());
    // Tab turns on focus cues alone; only Alt also turns on the accelerator underlines.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(form.FocusCuesVisible());
    EXPECT_FALSE(form.AcceleratorCuesVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
    EXPECT_TRUE(form.AcceleratorCuesVisible());

    // A main form shown without any key press starts with focus cues off as well.
    TUIStateMainForm main;
    main.show();
    EXPECT_FALSE(main.FocusCuesVisible());
}

TEST(Forms, PasswordPromptRefusesCaseOnlyDifference) {
    zel::test::TTestLocalizationStore store(SmallPack(), {QStringLiteral("PACK")});
    zel::test::TGlobalStoreScope scope(&store);
    TEnterPasswordForm form;
    form.SetRightPassword(QStringLiteral("Secret"));
    // The long path must be shortened to fit 230 pixels in the label's font while keeping the
    // ".zel" ending visible.
    form.SetFileName(QStringLiteral("/home/author/exams/a rather long folder name/network basics.zel"));
    EXPECT_LE(form.stFileName()->fontMetrics().horizontalAdvance(form.stFileName()->text()), 230);
    EXPECT_TRUE(form.stFileName()->text().endsWith(QStringLiteral(".zel")));
    form.show();
    QApplication::setActiveWindow(&form);

    // "secret" differs from "Secret" only in case and is refused: one warning box with the pack's
    // message, the field emptied, and the dialog left open.
    QTest::keyClicks(form.txtPassword(), QStringLiteral("secret"));
    QTest::mouseClick(form.cmdOK(), Qt::LeftButton);
    ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u);
    EXPECT_EQ(AnsweredBoxes().Requests[0].Text, QStringLiteral("Wrong password."));
    EXPECT_EQ(AnsweredBoxes().Requests[0].Type, MB_ICONWARNING);
    EXPECT_TRUE(form.txtPassword()->text().isEmpty());
    EXPECT_TRUE(form.isVisible());

    // Return in the field acts like OK; the right password accepts the dialog and no further box
    // is recorded.
    QTest::keyClicks(form.txtPassword(), QStringLiteral("Secret"));
    QTest::keyClick(form.txtPassword(), Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(AnsweredBoxes().Requests.size(), 1u);
}

// No localization store is installed here; the checks cover only the length limit, the echo mode
// and cancelling.
TEST(Forms, PasswordPromptTakesThirtyCharactersAndCancelAlwaysCloses) {
    TEnterPasswordForm form;
    form.SetRightPassword(QStringLiteral("x"));
    form.show();
    QApplication::setActiveWindow(&form);
    // Of 31 typed characters the field keeps 30.
    QTest::keyClicks(form.txtPassword(), QString(31, QLatin1Char('a')));
    EXPECT_EQ(form.txtPassword()->text(), QString(30, QLatin1Char('a')));
    EXPECT_EQ(form.txtPassword()->echoMode(), QLineEdit::Password);
    // Cancel closes the dialog as rejected without checking the password, so no box is recorded.
    QTest::mouseClick(form.cmdCancel(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(AnsweredBoxes().Requests.empty());
}

namespace {

// Clear and CloseCalculator do nothing here; the test watches only how often
// OuterBorderStyleChanged is called.
class TSampleFrame : public TBaseFrame {
public:
    using TBaseFrame::TBaseFrame;
    void Clear() override {}
    void CloseCalculator() override {}
    int BorderChanges = 0;

protected:
    void OuterBorderStyleChanged() override { ++BorderChanges; }
};

class TSampleCollection : public TZELFrameCollection {
public:
    using TZELFrameCollection::TZELFrameCollection;
    void CloseCalculator() override {}
    void ToInitialState() override {}
};

}  // namespace

TEST(Forms, FrameBorderStyleAndFrameCollection) {
    QWidget form;
    QWidget* panel = new QWidget(&form);
    auto* a = new TSampleFrame(panel);
    auto* b = new TSampleFrame(panel);
    // A new frame starts with a single border; setting that same value fires no change, and
    // switching to bsNone fires exactly one.
    EXPECT_EQ(a->OuterBorderStyle(), TFormBorderStyle::bsSingle);
    a->SetOuterBorderStyle(TFormBorderStyle::bsSingle);
    EXPECT_EQ(a->BorderChanges, 0);
    a->SetOuterBorderStyle(TFormBorderStyle::bsNone);
    EXPECT_EQ(a->BorderChanges, 1);

    form.show();
    a->hide();
    b->hide();
    // The collection is built on the panel that holds both frames; its parent form is found by
    // walking up to the top-level widget, the outer QWidget.
    TSampleCollection frames(panel);
    EXPECT_EQ(frames.ParentControl(), panel);
    EXPECT_EQ(frames.ParentForm(), &form);
    EXPECT_EQ(frames.VisibleFrame(), nullptr);

    // Choosing the visible frame again leaves it shown; choosing another frame shows it and hides
    // the previous one.
    frames.SetVisibleFrame(a);
    EXPECT_TRUE(a->isVisible());
    frames.SetVisibleFrame(a);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(frames.VisibleFrame(), a);
    frames.SetVisibleFrame(b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    // nullptr hides the current frame and leaves the collection with no visible frame.
    frames.SetVisibleFrame(nullptr);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(frames.VisibleFrame(), nullptr);

    // The stored height is not the value asked for: 250 reads back as 100.
    frames.SetSplitterHeight(250);
    EXPECT_EQ(frames.SplitterHeight(), 100);
}
