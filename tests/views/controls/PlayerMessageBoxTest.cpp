/*
 * Tests the player's message box, how it is laid out and answered and installed as the presenter
 * of the services' boxes, and the font manager that registers the carried fonts. Modal cases go
 * through ShowAndAnswer. It queues a zero-delay timer before the blocking ShowPlayerMessageBox
 * call, and the timer finds the box as the active modal widget once its event loop runs. Layout
 * cases use TShownBox instead, which shows the box without exec so its geometry can be read at
 * once. Tests that install the player presenter set an empty presenter again when they end.
 */
#include "support/ZelTest.h"

#include "support/views/ControlsTestSupport.h"
#include "platform/Texts.h"
#include "services/base/MessageBoxes.h"
#include "services/base/ProgramGlobals.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELFontManager.h"
#include "views/controls/ZELLabels.h"
#include "views/controls/ZELPanels.h"

#include <QApplication>
#include <QFontDatabase>
#include <QSet>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace zel;

namespace {

// Shows the box as the player does and, once it is up, lets AAct answer it.
int ShowAndAnswer(unsigned AType, const std::function<void(TZELMessageBoxForm&)>& AAct,
                  QWidget* AOwner = nullptr, const QString& AText = QStringLiteral("Save the session?")) {
    // Stays false if the timer finds no modal box, so the expectation after the call fails instead
    // of passing silently.
    bool acted = false;
    // A zero-delay timer fires only once control reaches an event loop, which here is the box's
    // own modal loop started by ShowPlayerMessageBox.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TZELMessageBoxForm*>(QApplication::activeModalWidget());
        // Without a box there is nothing to answer, and returning leaves acted false for the check
        // below.
        if (!box)
            return;
        acted = true;
        (void)QTest::qWaitForWindowActive(box);
        // The checks and clicks of the case run here, inside the modal loop, while the box is up.
        AAct(*box);
        // A failed expectation must not leave the test waiting on the box.
        if (box->isVisible()) {
            ADD_FAILURE() << "the box is still open";
            // done(0) ends the modal loop so ShowPlayerMessageBox returns and the next case can
            // run.
            box->done(0);
        }
    });
    // Blocks until the box is answered; the timer above does the answering.
    const int result = ShowPlayerMessageBox(AOwner, AText, QStringLiteral("ZEL Player"), AType);
    EXPECT_TRUE(acted) << "the box was shown modally";
    return result;
}

// Buttons are listed left to right, as the button-order expectations below read them.
QStringList ButtonNames(const TZELMessageBoxForm& ABox) {
    QStringList names;
    for (TRectButton* b : ABox.Buttons())
        names << b->objectName();
    return names;
}

// Clicks at (70, 15), a point well inside the 146 by 30 buttons the layout test expects, so the
// press and release both land inside.
void Click(TRectButton* AButton) { QTest::mouseClick(AButton, Qt::LeftButton, {}, QPoint(70, 15)); }

}  // namespace

// For each type, checks which buttons are shown and where, and the answer from the right button,
// the left button and Escape. Types without a matching button set fall back to a lone OK.
TEST(PlayerMessageBox, EachTypeShowsItsButtonsAndAnswersWithWindowsIds) {
    struct TCase {
        unsigned Type;
        QStringList Buttons;
        int Left;   // the left button's answer, 0 when there is one button
        int Right;  // the right (or only) button's answer
    };
    // Raw types 6 and 7 are expected to give the same buttons and answers as yes/no and
    // retry/cancel. The icon and default-button bits in the last case leave the buttons as they
    // are.
    const TCase cases[] = {
        {MB_OK, {"OkButton"}, 0, IDOK},
        {MB_OKCANCEL, {"OkButton", "CancelButton"}, IDOK, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {"OkButton"}, 0, IDOK},  // no box without a way out
        {MB_YESNOCANCEL, {"OkButton"}, 0, IDOK},
        // No is Cancel: IDNO is never returned.
        {MB_YESNO, {"YesButton", "NoButton"}, IDYES, IDCANCEL},
        {MB_RETRYCANCEL, {"RetryButton", "CancelButton"}, IDRETRY, IDCANCEL},
        {6, {"YesButton", "NoButton"}, IDYES, IDCANCEL},
        {7, {"RetryButton", "CancelButton"}, IDRETRY, IDCANCEL},
        {MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2, {"YesButton", "NoButton"}, IDYES, IDCANCEL},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.Type);
        QStringList shown;
        QList<QRect> places;
        const int right = ShowAndAnswer(c.Type, [&](TZELMessageBoxForm& ABox) {
            shown = ButtonNames(ABox);
            for (TRectButton* b : ABox.Buttons())
                places << b->geometry();
            // The right (or only) button is clicked, so the result is compared with c.Right.
            Click(ABox.Buttons().last());
        });
        EXPECT_EQ(shown, c.Buttons);
        EXPECT_EQ(right, c.Right);
        ASSERT_FALSE(places.isEmpty());
        // The right button keeps a 30 pixel margin from the right edge of the 542 wide box: x =
        // 542 - 146 - 30 = 366, at y 19 of its panel.
        EXPECT_EQ(places.last(), QRect(542 - 146 - 30, 19, 146, 30));
        if (c.Left != 0) {
            // The left button sits 15 pixels left of the right one: x = 542 - 292 - 45 = 205,
            // which leaves a gap of 366 - (205 + 146) = 15.
            EXPECT_EQ(places.first(), QRect(542 - 2 * 146 - 45, 19, 146, 30));
            // A second showing of the same type answers through the left button.
            EXPECT_EQ(ShowAndAnswer(c.Type, [](TZELMessageBoxForm& ABox) { Click(ABox.Buttons().first()); }), c.Left);
        }
        EXPECT_EQ(ShowAndAnswer(c.Type, [](TZELMessageBoxForm& ABox) {
                      // Escape is sent to a button rather than the box; every type expects
                      // IDCANCEL, including the one-button OK box.
                      QTest::keyClick(ABox.Buttons().first(), Qt::Key_Escape);
                  }),
                  IDCANCEL)
            << "Escape cancels";
    }
}

// Enter answers with the button the caller named as default: the focus
// starts there. Without the bits it is the left button; a default past the
// last button falls on the last one.
TEST(PlayerMessageBox, EnterAnswersWithTheDefaultButtonTheCallerAsksFor) {
    // Loads the English pack captions for the duration of the test.
    zel::test::TEnglishPackTexts english;
    struct TCase {
        unsigned Type;
        QString Focused;
        int Enter;
    };
    // Each default bit that names a button past the last one falls on the last one, as with OK and
    // the second-default bit. The raw bit 0x200 is expected to act like the second-default flag.
    const TCase cases[] = {
        {MB_ICONWARNING | MB_YESNO, QStringLiteral("YesButton"), IDYES},
        {MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2, QStringLiteral("NoButton"), IDCANCEL},
        {MB_ICONWARNING | MB_OKCANCEL, QStringLiteral("OkButton"), IDOK},
        {MB_ICONWARNING | MB_OKCANCEL | MB_DEFBUTTON2, QStringLiteral("CancelButton"), IDCANCEL},
        {MB_ICONWARNING | MB_RETRYCANCEL | MB_DEFBUTTON2, QStringLiteral("CancelButton"), IDCANCEL},
        {MB_YESNO | 0x200, QStringLiteral("NoButton"), IDCANCEL},
        {MB_ICONINFORMATION | MB_OK | MB_DEFBUTTON2, QStringLiteral("OkButton"), IDOK},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.Type);
        QString focused;
        const int answer = ShowAndAnswer(c.Type, [&](TZELMessageBoxForm&) {
            QWidget* widget = QApplication::focusWidget();
            ASSERT_NE(widget, nullptr);
            focused = widget->objectName();
            // Enter goes to whatever widget holds the focus, so the answer shows which button the
            // box focused when it opened.
            QTest::keyClick(widget, Qt::Key_Return);
        });
        EXPECT_EQ(focused, c.Focused);
        EXPECT_EQ(answer, c.Enter);
    }
}

TEST(PlayerMessageBox, KeysAnswerThroughTheFocusedButton) {
    // Button captions come from the language pack, accelerators included.
    zel::test::TEnglishPackTexts english;
    // With no default bits the focus starts on the left button, and Enter answers with Yes.
    EXPECT_EQ(ShowAndAnswer(MB_YESNO,
                            [](TZELMessageBoxForm& ABox) {
                                ASSERT_EQ(QApplication::focusWidget(), ABox.Buttons().first())
                                    << "the left button has the focus first";
                                QTest::keyClick(ABox.Buttons().first(), Qt::Key_Return);
                            }),
              IDYES);
    EXPECT_EQ(ShowAndAnswer(MB_YESNO,
                            [](TZELMessageBoxForm& ABox) {
                                // Alt+N is expected to press No through the accelerator in the
                                // pack's caption, and No answers IDCANCEL.
                                QTest::keyClick(ABox.Buttons().first(), Qt::Key_N, Qt::AltModifier);
                            }),
              IDCANCEL);
    // Closing the box without a button also answers IDCANCEL.
    EXPECT_EQ(ShowAndAnswer(MB_YESNO, [](TZELMessageBoxForm& ABox) { ABox.close(); }), IDCANCEL);
}

namespace {

// A box shown without exec, for its layout.
struct TShownBox {
    // The box is the only member, so it is built before the constructor body sets its caption,
    // text and type.
    TZELMessageBoxForm Box;
    // UType is set before show(), so the layout computed on showing already sees the type's
    // buttons.
    TShownBox(const QString& AText, unsigned AType = MB_OK, QWidget* AParent = nullptr) : Box(AParent) {
        Box.SetBoxCaption(QStringLiteral("ZEL Player"));
        Box.SetText(AText);
        Box.UType = AType;
        Box.show();
    }
    // Text widths in these tests are measured with the label's own font, so they match what the
    // box measured.
    QFontMetrics Metrics() const { return QFontMetrics(Box.TextLabel()->font()); }
};

}  // namespace

// A text narrower than the standard box keeps the 542 by 266 size. The label is its text width
// plus 4, centred across the box, at y 48.
TEST(PlayerMessageBox, ShortTextIsCentredInTheStandardBox) {
    TShownBox shown(QStringLiteral("The exam is over."));
    TZELMessageBoxForm& box = shown.Box;
    EXPECT_EQ(box.size(), QSize(542, 266));
    TZELLabel* label = box.TextLabel();
    EXPECT_EQ(label->width(), shown.Metrics().horizontalAdvance(QStringLiteral("The exam is over.")) + 4);
    // Integer division centres the label, so an odd leftover puts the extra pixel on the right.
    EXPECT_EQ(label->x(), (542 - label->width()) / 2);
    EXPECT_EQ(label->y(), 48);
    EXPECT_EQ(box.TextLabels().size(), 1);
    // The main panel spans y 53 to 196, which is 266 - 123 pixels tall. The buttons panel starts
    // 70 pixels above the bottom and is 67 tall.
    EXPECT_EQ(box.MainPanel()->geometry(), QRect(0, 53, 542, 266 - 123));
    EXPECT_EQ(box.ButtonsPanel()->geometry(), QRect(0, 266 - 70, 542, 67));
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
}

// Two regimes of width. Up to 940 pixels of text, the box grows to fit one line. Past that, the
// box is capped at 1000 (or the screen's width) and the text is wrapped into pieces.
TEST(PlayerMessageBox, WiderTextWidensTheBoxThenWraps) {
    {
        SCOPED_TRACE("wider than 512: the box takes the text's width + 60");
        QString text = QStringLiteral("A");
        TShownBox probe(text);
        // Adds words until the label would be wider than 520. The assertion below then requires it
        // to exceed 512, so the 30 pixel margins no longer fit in 542.
        while (probe.Metrics().horizontalAdvance(text) + 4 <= 520)
            text += QStringLiteral(" word");
        TShownBox shown(text);
        const int label = shown.Metrics().horizontalAdvance(text) + 4;
        ASSERT_LT(542 - label, 30);
        // The box is the label width plus 30 pixels on each side, and the label starts at x 30.
        EXPECT_EQ(shown.Box.width(), label + 60);
        EXPECT_EQ(shown.Box.TextLabel()->x(), 30);
        EXPECT_EQ(shown.Box.TextLabels().size(), 1);
        // The height is the text's top at 48, plus the label, a 5 pixel gap and 170 pixels for the
        // rest of the box.
        EXPECT_EQ(shown.Box.height(), 48 + shown.Box.TextLabel()->height() + 5 + 170);
    }
    {
        SCOPED_TRACE("wider than 940: 1000 wide and wrapped into pieces of at most 940, on a screen that"
                     " narrow the screen's width and pieces 60 narrower");
        QString text;
        // Sixty numbered words give a text far wider than 1000 pixels, with single blanks between
        // words.
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("question%1 ").arg(i);
        text = text.trimmed();
        TShownBox shown(text);
        // On a screen narrower than 1000 the box takes the screen's available width, and the
        // pieces get that width minus 60.
        const int widest = std::min(1000, QGuiApplication::primaryScreen()->availableGeometry().width());
        const int room = widest - 60;
        EXPECT_EQ(shown.Box.width(), widest);
        const QList<TZELLabel*> pieces = shown.Box.TextLabels();
        ASSERT_GT(pieces.size(), 1);
        QStringList joined;
        // Each piece starts 5 pixels below the previous one, beginning at y 48.
        int top = 48;
        for (TZELLabel* piece : pieces) {
            EXPECT_LE(shown.Metrics().horizontalAdvance(piece->Caption()), room);
            EXPECT_EQ(piece->x(), 30);
            EXPECT_EQ(piece->y(), top);
            top = piece->y() + piece->height() + 5;
            joined << piece->Caption();
        }
        // Joining the pieces with single blanks must restore the text, so breaks fall only at
        // blanks and no blank is kept at a break.
        EXPECT_EQ(joined.join(QLatin1Char(' ')), text) << "nothing lost, and broken at blanks only";
        // Each piece holds as many words as fit: the next word would not.
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            const QString next = pieces[i + 1]->Caption().section(QLatin1Char(' '), 0, 0);
            EXPECT_GT(shown.Metrics().horizontalAdvance(pieces[i]->Caption() + QLatin1Char(' ') + next), room) << i;
        }
        EXPECT_EQ(shown.Box.height(), pieces.last()->y() + pieces.last()->height() + 5 + 170);
    }
}

// Words stay whole wherever the line ends ("Th / e score" was one word cut
// in two); a word wider than a whole line alone is broken, and an empty line
// of the text stays.
TEST(PlayerMessageBox, TextIsWrappedAtBlanksOnly) {
    // The font and room are fixed here, so the expected lines do not depend on the box.
    const QFontMetrics metrics(QFont(QStringLiteral("Segoe UI"), 12));
    // The room fits "The score report" with 2 pixels to spare, so that phrase is the widest line
    // any case may keep.
    const int room = metrics.horizontalAdvance(QStringLiteral("The score report")) + 2;
    const QString longWord(40, QLatin1Char('x'));
    struct TCase {
        QString Text;
        QStringList Lines;
    };
    // Double blanks inside a line are kept as they are. An empty line between two newlines comes
    // back as an empty string.
    const TCase cases[] = {
        {QStringLiteral("The score report"), {QStringLiteral("The score report")}},
        {QStringLiteral("The score report is ready"), {QStringLiteral("The score report"), QStringLiteral("is ready")}},
        {QStringLiteral("The  score  report  is"), {QStringLiteral("The  score"), QStringLiteral("report  is")}},
        {QStringLiteral("One\n\nTwo"), {QStringLiteral("One"), QString(), QStringLiteral("Two")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        EXPECT_EQ(WrapBoxText(c.Text, metrics, room), c.Lines);
    }
    // A 40-character word is wider than the room, so it is the only thing split inside a word. The
    // pieces must join back to the word with nothing in between.
    const QStringList broken = WrapBoxText(QStringLiteral("a ") + longWord, metrics, room);
    ASSERT_GE(broken.size(), 3);
    EXPECT_EQ(broken.first(), QStringLiteral("a"));
    EXPECT_EQ(broken.mid(1).join(QString()), longWord);
    for (const QString& line : broken)
        EXPECT_LE(metrics.horizontalAdvance(line), room);
}

// A file name of 100,000 characters, and a text of as many in words, through
// the services' boxes as the player shows them: the name is cut in its middle
// and the box stays within the screen.
TEST(PlayerMessageBox, HugeTextsKeepTheBoxOnTheScreen) {
    // Installs the player presenter with no test answerer in the way, so ShowError raises the real
    // modal box.
    SetProgramKind(TProgramKind::pkPlayer);
    SetMessageBoxAnswerer({});
    InstallPlayerMessageBoxes();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The name is long enough that only cutting it down can keep the box within the screen.
    const QString name = QStringLiteral("/home/ann/") + QString(100000, QLatin1Char('n')) + QStringLiteral("/end.zel");
    QString words;
    for (int i = 0; i < 20000; ++i)
        words += QStringLiteral("word ");
    struct TCase {
        const char* Name;
        QString Text;
    };
    const TCase cases[] = {
        {"a huge file name", QStringLiteral("Cannot find the file \"%1\".").arg(name)},
        {"a huge text of words", words},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QRect shownAt;
        QStringList lines;
        // The timer records the shown box's frame and its lines, then clicks the right button so
        // ShowError returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<TZELMessageBoxForm*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shownAt = box->frameGeometry();
            for (TZELLabel* label : box->TextLabels())
                lines << label->Caption();
            Click(box->Buttons().last());
        });
        ShowError(nullptr, c.Text);
        ASSERT_FALSE(lines.isEmpty());
        // The whole frame, caption included, must lie within the available screen area.
        EXPECT_TRUE(screen.contains(shownAt)) << shownAt.height();
        // In both cases the shown lines must contain the ellipsis character U+2026, which marks
        // where text was cut.
        EXPECT_TRUE(lines.join(QString()).contains(QChar(0x2026)));
    }
    // TextShownInBox keeps the head and the tail of the cut name, so both ends of the path are
    // still readable.
    const QString shown = TextShownInBox(QStringLiteral("Cannot find \"%1\".").arg(name));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Cannot find \"/home/ann/nnn")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("nnn/end.zel\".")));
    // Sets an empty presenter at the end, the counterpart of the install above.
    SetMessageBoxPresenter({});
}

TEST(PlayerMessageBox, ButtonCaptionsComeFromThePackOrFromQtWithoutOne) {
    // Builds a fresh box each time, so its captions reflect the texts loaded at that moment.
    auto captions = [] {
        TShownBox shown(QStringLiteral("text"), MB_YESNO);
        QStringList result;
        for (TRectButton* b : shown.Box.Buttons())
            result << b->Caption();
        return result;
    };
    {
        zel::test::TEnglishPackTexts english;
        // With the pack loaded, each caption is the pack's text for that button's key.
        EXPECT_EQ(captions(), (QStringList{zel::test::English("YesButton"), zel::test::English("NoButton")}));
    }
    // A box raised before the packs are loaded or after they are gone.
    ASSERT_EQ(LocalizedText(QStringLiteral("YesButton")), QStringLiteral("YesButton"));
    // With no pack loaded, the box must still show real captions and never the raw key names.
    const QStringList bare = captions();
    ASSERT_EQ(bare.size(), 2);
    for (const QString& caption : bare) {
        EXPECT_FALSE(caption.isEmpty());
        EXPECT_FALSE(caption.endsWith(QStringLiteral("Button"))) << "no key shown as a caption: " << caption.toStdString();
    }
}

TEST(PlayerMessageBox, CaptionStyleFollowsTheIcon) {
    struct TCase {
        unsigned Type;
        TPanelCaptionStyle Style;
    };
    // Only the warning and error icons change the caption panel's style; information and question
    // give pcsNone.
    for (const TCase c : {TCase{MB_ICONWARNING, pcsWarning}, TCase{MB_ICONERROR, pcsError},
                          TCase{MB_ICONINFORMATION, pcsNone}, TCase{MB_ICONQUESTION, pcsNone}}) {
        TShownBox shown(QStringLiteral("text"), c.Type);
        EXPECT_EQ(shown.Box.CaptionPanel()->PanelCaptionStyle(), c.Style) << std::hex << c.Type;
        EXPECT_EQ(shown.Box.CaptionPanel()->Caption(), QStringLiteral("ZEL Player"));
        EXPECT_EQ(shown.Box.CaptionPanel()->DrawStyle(), dsCaption);
        // The caption panel is expected to drag the box along with it.
        EXPECT_TRUE(shown.Box.CaptionPanel()->MoveParentWithPanel());
    }
}

// With an owner, the box is centred on the owner's frame, caption included. Without one, it is
// centred on the primary screen's available area. Both use integer halves.
TEST(PlayerMessageBox, CentredOnItsOwnerOrTheDesktop) {
    QWidget owner;
    owner.setGeometry(100, 50, 800, 600);
    owner.show();
    (void)QTest::qWaitForWindowExposed(&owner);
    TShownBox onOwner(QStringLiteral("text"), MB_OK, &owner);
    const QRect frame = owner.frameGeometry();
    EXPECT_EQ(onOwner.Box.pos(), QPoint(frame.left() + (frame.width() - 542) / 2, frame.top() + (frame.height() - 266) / 2));
    TShownBox alone(QStringLiteral("text"));
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(alone.Box.pos(), QPoint(desktop.left() + (desktop.width() - 542) / 2, desktop.top() + (desktop.height() - 266) / 2));
}

// Wherever the owner stands, even mostly off the screen or larger than it,
// the box opens wholly on the owner's screen; a place the window system
// gives it afterwards that leaves part of it off is taken back, while a
// drag of the candidate's is left alone.
TEST(PlayerMessageBox, OpensWhollyOnItsOwnersScreen) {
    // Every case places the owner so that centring on it would put the box partly off the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Forty-five wide letters are expected to make the box wider than 542, which the fourth case
    // asserts.
    const QString wide = QString(45, QLatin1Char('w'));
    struct TCase {
        const char* Name;
        QRect Owner;
        QString Text;
    };
    const TCase cases[] = {
        {"owner at the bottom right", QRect(area.right() - 300, area.bottom() - 120, 1150, 675), QStringLiteral("text")},
        {"owner at the top left", QRect(area.left() - 700, area.top() - 400, 900, 500), QStringLiteral("text")},
        {"owner larger than the screen", QRect(area.left(), area.top(), area.width() * 2, area.height() * 2),
         QStringLiteral("text")},
        {"wide box beside a right owner", QRect(area.right() - 500, area.top() + 20, 600, 400), wide},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget owner;
        owner.setGeometry(c.Owner);
        owner.show();
        (void)QTest::qWaitForWindowExposed(&owner);
        TShownBox shown(c.Text, MB_YESNO, &owner);
        const QRect box = shown.Box.frameGeometry();
        if (c.Text == wide) {
            EXPECT_GT(box.width(), 542) << "the text widens the box";
        }
        EXPECT_TRUE(area.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        // Each button must also lie on the screen, measured in global coordinates.
        EXPECT_TRUE(BoxIsWhollyVisible(&shown.Box));
        for (TRectButton* button : shown.Box.Buttons())
            EXPECT_TRUE(area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    }

    QWidget owner;
    owner.setGeometry(area.left() + 10, area.top() + 10, 700, 500);
    owner.show();
    (void)QTest::qWaitForWindowExposed(&owner);
    TShownBox shown(QStringLiteral("text"), MB_YESNO, &owner);
    const QPoint placed = shown.Box.pos();
    // A move made without a drag must be undone by the time the queued events are handled.
    shown.Box.move(area.right() - 100, area.bottom() - 50);
    QApplication::processEvents();
    EXPECT_EQ(shown.Box.pos(), placed);
    // Dragged by the caption with the button held: the box goes where it is put.
    QTest::mousePress(shown.Box.CaptionPanel(), Qt::LeftButton, {}, QPoint(100, 20));
    // A move event with the left button held, sent to the caption panel, stands for the start of a
    // drag.
    QMouseEvent press(QEvent::MouseMove, QPointF(100, 20), QPointF(100, 20), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(shown.Box.CaptionPanel(), &press);
    // The drag check runs only when the synthetic press registered as a held button.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        shown.Box.move(area.right() - 100, area.bottom() - 50);
        EXPECT_EQ(shown.Box.pos(), QPoint(area.right() - 100, area.bottom() - 50));
    }
    // Releasing the button ends the drag, so the box goes back to guarding its place.
    QTest::mouseRelease(shown.Box.CaptionPanel(), Qt::LeftButton, {}, QPoint(100, 20));
}

TEST(PlayerMessageBox, InstalledAsThePresenterOfTheServicesBoxes) {
    SetProgramKind(TProgramKind::pkPlayer);
    // The tests answer boxes themselves; this one wants the real box.
    SetMessageBoxAnswerer({});
    InstallPlayerMessageBoxes();
    QString caption;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TZELMessageBoxForm*>(QApplication::activeModalWidget());
        if (!box)
            return;
        caption = box->CaptionPanel()->Caption();
        buttons = ButtonNames(*box);
        Click(box->Buttons().last());
    });
    // The services' yes/no warning comes up as the player box with the Yes and No buttons.
    // Clicking No returns IDCANCEL.
    EXPECT_EQ(ShowWarningYesNo(nullptr, QStringLiteral("Delete the exam?")), IDCANCEL);
    EXPECT_EQ(caption, QStringLiteral("ZEL Player"));
    EXPECT_EQ(buttons, (QStringList{"YesButton", "NoButton"}));
    // Sets an empty presenter at the end, the counterpart of the install above.
    SetMessageBoxPresenter({});
}

// The default manager registers five distinct font files. Each one's handle must be gone once the
// manager is destroyed.
TEST(ZELFontManager, RegistersTheCarriedFontsAndMapsTheirFamilies) {
    std::vector<int> handles;
    {
        TZELFontManager fonts;
        // Nine names, five files (regular, bold, italic, light, bold
        // italic): the four further bold names register nothing again.
        ASSERT_EQ(fonts.Count(), 5);
        // Handles are saved so that, after the manager's scope ends, they can be checked for
        // removal.
        for (int i = 0; i < fonts.Count(); ++i) {
            EXPECT_GE(fonts.GetFontHande(i), 0);
            handles.push_back(fonts.GetFontHande(i));
        }
        // An index past the last registered font gives -1 and not a handle.
        EXPECT_EQ(fonts.GetFontHande(5), -1);
        const QList<int> ids(handles.begin(), handles.end());
        // Five distinct handles show that no file was registered twice.
        EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), 5);
        // A name of the bold file alone registers that file.
        TZELFontManager bold({QStringLiteral("NOTOSANSSB"), QStringLiteral("SEGUISB")});
        EXPECT_EQ(bold.Count(), 1);
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(handles[0]).contains(QStringLiteral("DejaVu Sans")));
        // Every mapped family must have the carried font among its substitutes.
        for (const QString& family : TZELFontManager::MappedFamilies())
            EXPECT_TRUE(QFont::substitutes(family).contains(QStringLiteral("DejaVu Sans"), Qt::CaseInsensitive))
                << family.toStdString();
    }
    for (int handle : handles)
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(handle).isEmpty()) << "removed with the manager";
}

TEST(ZELFontManager, MissingFontIsSkippedAndTheFamiliesFallBack) {
    // An unknown name is skipped, not counted, and the other name still registers its file.
    TZELFontManager fonts({QStringLiteral("NO_SUCH_FONT"), QStringLiteral("SEGOEUIB")});
    EXPECT_EQ(fonts.Count(), 1);
    const QStringList substitutes = QFont::substitutes(QStringLiteral("Segoe UI"));
    EXPECT_TRUE(substitutes.contains(QStringLiteral("Sans Serif"), Qt::CaseInsensitive));
    TZELFontManager none({QStringLiteral("NO_SUCH_FONT")});
    EXPECT_EQ(none.Count(), 0);
    // Even with no font registered, a text font still resolves to some family.
    EXPECT_FALSE(QFontInfo(QFont(QStringLiteral("Segoe UI"))).family().isEmpty()) << "text still has a font";
}
