/*
 * Tests the message box wrappers in two modes. With the recorder from ServicesTestSupport, each
 * call's caption, text, type flags and owner are stored in Requests and answered from the queued
 * Answers. Under TRealMessageBoxes, real QMessageBox dialogs come up and are clicked from a
 * zero-delay timer. The checks cover captions that follow the program kind and owners resolved
 * from a control or from nothing. They also cover real boxes centred on their owner and returning
 * Windows-style ids, a presenter callback, and the cutting of long texts.
 */
#include "support/ZelTest.h"

#include "ServicesTestSupport.h"
#include "services/base/MessageBoxes.h"
#include "services/base/ProgramGlobals.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace zel;
using zel::test::AnsweredBoxes;

namespace {

// One wrapper under test: a name for failure messages, a call taking the owner, and the caption
// and type flags it must pass on.
struct TWrapperCase {
    const char* Name;
    std::function<int(QWidget*)> Call;
    QString Caption;
    unsigned Type;
};

}  // namespace

TEST(MessageBoxes, WrappersPassCaptionTypeAndOwner) {
    // The designer kind sets the default caption that wrappers without a caption argument must
    // use.
    SetProgramKind(TProgramKind::pkDesigner);
    QDialog owner;
    const QString text = QStringLiteral("text");
    const QString given = QStringLiteral("SQLite Exception");
    const QString designer = QStringLiteral("ZEL Designer");
    const TWrapperCase cases[] = {
        {"WarningYesNoCancel", [&](QWidget* o) { return ShowWarningYesNoCancel(o, text); }, designer,
         MB_ICONWARNING | MB_YESNOCANCEL},
        {"WarningYesNo", [&](QWidget* o) { return ShowWarningYesNo(o, text); }, designer, MB_ICONWARNING | MB_YESNO},
        {"WarningYesNoDefaultNo", [&](QWidget* o) { return ShowWarningYesNoDefaultNo(o, text); }, designer,
         MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2},
        {"WarningYesNoCaption", [&](QWidget* o) { return ShowWarningYesNoCaption(o, given, text); }, given,
         MB_ICONWARNING | MB_YESNO},
        {"Error", [&](QWidget* o) { return ShowError(o, text); }, designer, MB_ICONERROR},
        {"ErrorForHandle", [&](QWidget* o) { return ShowErrorForHandle(o, text); }, designer, MB_ICONERROR},
        {"ErrorForHandleCaption", [&](QWidget* o) { return ShowErrorForHandleCaption(o, given, text); }, given,
         MB_ICONERROR},
        {"ErrorForControl", [&](QWidget* o) { return ShowErrorForControl(o, text); }, designer, MB_ICONERROR},
        {"Warning", [&](QWidget* o) { return ShowWarning(o, text); }, designer, MB_ICONWARNING},
        {"WarningCaption", [&](QWidget* o) { return ShowWarningCaption(o, given, text); }, given, MB_ICONWARNING},
        {"Information", [&](QWidget* o) { return ShowInformation(o, text); }, designer, MB_ICONINFORMATION},
        {"InformationForHandle", [&](QWidget* o) { return ShowInformationForHandle(o, text); }, designer,
         MB_ICONINFORMATION},
        {"InformationCaption", [&](QWidget* o) { return ShowInformationCaption(o, given, text); }, given,
         MB_ICONINFORMATION},
    };
    for (const TWrapperCase& c : cases) {
        // Clears the recorder so that Requests holds only this call and exactly one answer, IDYES,
        // is queued.
        AnsweredBoxes() = {};
        AnsweredBoxes().Answers.push_back(IDYES);
        EXPECT_EQ(c.Call(&owner), IDYES) << c.Name;
        ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u) << c.Name;
        const TMessageBoxRequest& r = AnsweredBoxes().Requests[0];
        EXPECT_EQ(r.Caption, c.Caption) << c.Name;
        EXPECT_EQ(r.Text, text) << c.Name;
        EXPECT_EQ(r.Type, c.Type) << c.Name;
        EXPECT_EQ(r.Owner, &owner) << c.Name;
    }
}

TEST(MessageBoxes, PlayerCaptionAndControlOwner) {
    // The player kind changes the default caption.
    SetProgramKind(TProgramKind::pkPlayer);
    QDialog owner;
    QWidget* child = new QWidget(&owner);
    ShowError(child, QStringLiteral("x"));
    // The kind is restored before the assertions, so a failing ASSERT cannot leave the player kind
    // set for later tests.
    SetProgramKind(TProgramKind::pkDesigner);
    ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u);
    EXPECT_EQ(AnsweredBoxes().Requests[0].Caption, QStringLiteral("ZEL Player"));
    // A control's box belongs to the control's window.
    EXPECT_EQ(AnsweredBoxes().Requests[0].Owner, &owner);
}

// With no owner given, the active window is used; once no window is active, the main window is
// used.
TEST(MessageBoxes, NoOwnerFallsBackToActiveThenMainWindow) {
    QMainWindow main;
    main.show();
    QApplication::setActiveWindow(&main);
    ShowInformation(nullptr, QStringLiteral("a"));
    ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u);
    EXPECT_EQ(AnsweredBoxes().Requests[0].Owner, &main);

    QDialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ShowInformation(nullptr, QStringLiteral("b"));
    EXPECT_EQ(AnsweredBoxes().Requests.back().Owner, &dialog);

    dialog.hide();
    QApplication::setActiveWindow(nullptr);
    ShowInformation(nullptr, QStringLiteral("c"));
    EXPECT_EQ(AnsweredBoxes().Requests.back().Owner, &main);
}

namespace {

// Runs AAction on the box once it is up and closes it with AButton.
void WhenBoxShows(std::function<void(QMessageBox*)> AAction, QMessageBox::StandardButton AButton) {
    // A zero-delay timer fires only when the event loop runs, which happens inside the modal box's
    // own loop, so the box is then the active modal widget; clicking the button closes it and ends
    // the wrapper's call.
    QTimer::singleShot(0, [AAction, AButton] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        AAction(box);
        QAbstractButton* button = box->button(AButton);
        ASSERT_NE(button, nullptr);
        button->click();
    });
}

}  // namespace

// With the owner 120 wide and a box of, say, 300, the expected left is 300 + (120 − 300) / 2 =
// 210, left of the owner; hence the EXPECT_LT.
TEST(MessageBoxes, RealBoxIsCentredOnItsOwnerEveryTime) {
    zel::test::TRealMessageBoxes real;
    // A dialog smaller than the box: the box overhangs it on both sides.
    QDialog owner;
    owner.setGeometry(300, 200, 120, 60);
    owner.show();
    for (int round = 0; round < 2; ++round) {
        QRect boxRect;
        QString title;
        WhenBoxShows(
            [&](QMessageBox* box) {
                boxRect = box->frameGeometry();
                title = box->windowTitle();
            },
            QMessageBox::No);
        const int result = ShowWarningYesNo(&owner, QStringLiteral("Save the changes?"));
        EXPECT_EQ(result, IDNO);
        // Real boxes take the program name as their title.
        EXPECT_EQ(title, ProgramName());
        const QRect o = owner.frameGeometry();
        EXPECT_EQ(boxRect.left(), o.left() + (o.width() - boxRect.width()) / 2) << round;
        EXPECT_EQ(boxRect.top(), o.top() + (o.height() - boxRect.height()) / 2) << round;
        EXPECT_LT(boxRect.left(), o.left());
        // The second box must be centred too, even after the owner moved.
        owner.move(500, 400);
    }
}

// Each button click must map to the matching Windows-style result id.
TEST(MessageBoxes, RealBoxResultsAreWindowsIds) {
    zel::test::TRealMessageBoxes real;
    QDialog owner;
    owner.show();
    const struct {
        unsigned Type;
        QMessageBox::StandardButton Button;
        int Result;
    } cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK},
        {MB_YESNO, QMessageBox::Yes, IDYES},
        {MB_YESNO, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL},
    };
    for (const auto& c : cases) {
        WhenBoxShows([](QMessageBox*) {}, c.Button);
        EXPECT_EQ(ShowMessageBoxCentred(&owner, QStringLiteral("t"), QStringLiteral("c"), c.Type), c.Result);
    }
    // The second button is the default one when asked.
    QString defaultText;
    WhenBoxShows(
        [&](QMessageBox* box) {
            // defaultButton() may be null; the '&' mnemonic marker is stripped before comparing
            // texts.
            if (box->defaultButton())
                defaultText = box->defaultButton()->text().remove(QLatin1Char('&'));
        },
        QMessageBox::Yes);
    // This wrapper passes MB_DEFBUTTON2, as the first test shows, so "No" must be the default.
    ShowWarningYesNoDefaultNo(&owner, QStringLiteral("t"));
    EXPECT_EQ(defaultText, QStringLiteral("No"));
}

// With real boxes and a presenter set, the presenter receives the request and its return value is
// the result.
TEST(MessageBoxes, PresenterServesWhenNoAnswererIsInstalled) {
    zel::test::TRealMessageBoxes real;
    TMessageBoxRequest seen;
    SetMessageBoxPresenter([&](const TMessageBoxRequest& r) {
        seen = r;
        return IDYES;
    });
    EXPECT_EQ(ShowWarningYesNo(nullptr, QStringLiteral("skinned")), IDYES);
    // Clearing the presenter keeps it from serving later tests.
    SetMessageBoxPresenter({});
    EXPECT_EQ(seen.Text, QStringLiteral("skinned"));
}

// What a box shows of a text: words up to the limit and texts up to theirs
// as given; longer ones cut in their middle, their start and end kept.
TEST(MessageBoxes, TextShownInBoxCutsLongWordsAndTextsInTheMiddle) {
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    struct TCase {
        const char* Name;
        QString Text;
        QString Shown;
    };
    // With a word limit of 10, "abcdefghijkl" keeps 4 units, the ellipsis and 5 units; with the
    // text limit of 15, the 23-character text keeps 7 units, the ellipsis and 7 units. A surrogate
    // pair that would be cut is dropped whole, so the result can be shorter than the limit.
    const TCase cases[] = {
        {"short words", QStringLiteral("No \"a.zel\" here"), QStringLiteral("No \"a.zel\" here")},
        {"a word at the limit", QString(10, QLatin1Char('a')), QString(10, QLatin1Char('a'))},
        {"a longer word", QStringLiteral("x ") + QStringLiteral("abcdefghijkl") + QStringLiteral("\n\ny"),
         QStringLiteral("x abcd\u2026hijkl\n\ny")},
        {"no pair split at the end", QString(4, QLatin1Char('a')) + face + face + QString(4, QLatin1Char('b')),
         QString(4, QLatin1Char('a')) + QChar(0x2026) + QString(4, QLatin1Char('b'))},
        {"no pair split at the start", QStringLiteral("aaa") + face + QStringLiteral("cc") + face + QStringLiteral("bbb"),
         QStringLiteral("aaa") + QChar(0x2026) + face + QStringLiteral("bbb")},
        {"a long text", QStringLiteral("aa bb cc dd ee ff gg hh"), QStringLiteral("aa bb c\u2026f gg hh")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TextShownInBox(c.Text, 10, 15), c.Shown);
    }
    // The programs' answerers get the whole text; the boxes shown the cut one.
    zel::test::TRealMessageBoxes real;
    QString presented;
    SetMessageBoxPresenter([&](const TMessageBoxRequest& ARequest) {
        presented = ARequest.Text;
        return IDOK;
    });
    // A single 5000-character word reaches the presenter already cut, 120 characters long, still
    // beginning with its own start.
    const QString name = QString(5000, QLatin1Char('n'));
    ShowError(nullptr, name);
    EXPECT_EQ(presented.size(), 120);
    EXPECT_TRUE(presented.startsWith(QStringLiteral("nnn")));
    SetMessageBoxPresenter({});
}
