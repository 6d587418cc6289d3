// Live spelling of a long text: the load itself checks nothing, what is in
// view is marked at the first pass of the event loop and the rest between
// events; typing, Undo and a learned word work on paragraphs checked before
// and after, and no mark ever counts as an edit. Wherever the author moves
// the view, what it shows is checked before the steps go on.

#include "editors/EditorsTestSupport.h"

#include "editors/ZELdit.h"
#include "editors/core/SpellChecker.h"
#include "support/PictureChecks.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

#include <functional>

using namespace zel;

namespace {

using Marks = QList<QPair<int, int>>;

// Paragraph n: "Line n: the routr forwards packets to the next hop." The
// word "routr" is the one misspelled word of each.
constexpr int kLines = 10000;
const QString kPrefix = QStringLiteral("the routr forwards packets to the next hop over a protected link.");

TRichDocument LongText() {
    TRichDocument document;
    for (int i = 1; i <= kLines; ++i)
        document.AddText(QStringLiteral("Line %1: ").arg(i) + kPrefix, 0, 0, QStringLiteral("0"));
    return document;
}

// Where "routr" stands in paragraph ABlock.
QPair<int, int> Routr(const QTextBlock& ABlock) {
    return {int(ABlock.text().indexOf(QStringLiteral("routr"))), 5};
}

// Red pixels of the editor's picture within ARect of its viewport; a wave
// between pixel rows shows pink, and the text has no tint.
int RedPixels(QWidget* AViewport, const QRect& ARect) {
    return test::CountPixels(AViewport->grab().toImage(), ARect, [](const QColor& AColor) {
        return AColor.red() > 180 && AColor.red() - AColor.green() > 60 && AColor.red() - AColor.blue() > 60;
    });
}

class LiveSpellingTest : public test::EditorsTest {
protected:
    void SetUp() override {
        test::EditorsTest::SetUp();
        ASSERT_TRUE(Folder.isValid());
        Checker = std::make_unique<THunspellChecker>(THunspellChecker::DefaultAffixFile(),
                                                     THunspellChecker::DefaultDictionaryFile(),
                                                     Folder.filePath(QStringLiteral("user.dic")));
        ASSERT_TRUE(Checker->IsAvailable());
        // The dictionary is read at the first word, once.
        Checker->WordAcceptable(QStringLiteral("warm"));
        Editor.SetStyle(&Style);
        Editor.resize(600, 200);
        Editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Editor));
        QObject::connect(&Editor, &TRichViewEdit::ContentChanged, [this] { ++Changes; });
    }
    QTextBlock Paragraph(int AIndex) { return Editor.document()->findBlockByNumber(AIndex); }
    void WaitUntilChecked(TLiveSpelling& ASpelling) {
        for (int i = 0; i < 3000 && !ASpelling.IsComplete(); ++i)
            QTest::qWait(5);
        ASSERT_TRUE(ASpelling.IsComplete());
    }

    QTemporaryDir Folder;
    std::unique_ptr<THunspellChecker> Checker;
    TZELdit Editor;
    int Changes = 0;
};

TEST_F(LiveSpellingTest, ALongTextIsCheckedInViewFirstThenBetweenEventsAndEditsAreCheckedAtOnce) {
    auto* spelling = new TLiveSpelling(&Editor, Checker.get());
    Editor.LoadDocument(LongText());
    // All of it in, as the steps find it once the load's own parts are done.
    Editor.FinishLoading();
    ASSERT_EQ(Editor.document()->blockCount(), kLines);
    // The load checked nothing: the work waits for the event loop.
    EXPECT_TRUE(TLiveSpelling::MarkedRanges(Paragraph(0)).isEmpty());
    EXPECT_FALSE(spelling->IsComplete());

    // The first pass marks what the author sees, not yet the far end.
    QApplication::processEvents();
    EXPECT_EQ(TLiveSpelling::MarkedRanges(Paragraph(0)), Marks{Routr(Paragraph(0))});
    EXPECT_EQ(TLiveSpelling::MarkedRanges(Paragraph(1)), Marks{Routr(Paragraph(1))});
    EXPECT_TRUE(TLiveSpelling::MarkedRanges(Paragraph(kLines - 1)).isEmpty());
    EXPECT_FALSE(spelling->IsComplete());
    // The wave is drawn under the word, and nowhere above it.
    const QTextBlock first = Paragraph(0);
    QTextCursor word(Editor.document());
    word.setPosition(first.position() + Routr(first).first);
    const QRect start = Editor.cursorRect(word);
    word.setPosition(first.position() + Routr(first).first + 5);
    const QRect end = Editor.cursorRect(word);
    EXPECT_GT(RedPixels(Editor.viewport(), QRect(QPoint(start.left(), start.center().y()),
                                                 QPoint(end.left(), end.bottom() + 3))),
              4);
    EXPECT_EQ(RedPixels(Editor.viewport(), QRect(0, 0, Editor.viewport()->width(), start.top())), 0);

    // A word typed at the far end, before the steps got there, is marked
    // with the paragraph's own word at once.
    Editor.moveCursor(QTextCursor::End);
    QTest::keyClicks(&Editor, QStringLiteral(" teh"));
    const QTextBlock last = Paragraph(kLines - 1);
    ASSERT_TRUE(last.text().endsWith(QStringLiteral(" teh")));
    EXPECT_EQ(TLiveSpelling::MarkedRanges(last),
              (Marks{Routr(last), {int(last.text().size()) - 3, 3}}));
    const int typed = Changes;
    EXPECT_GT(typed, 0);
    const int undoSteps = Editor.document()->availableUndoSteps();

    ASSERT_NO_FATAL_FAILURE(WaitUntilChecked(*spelling));
    for (int i : {2, kLines / 2, kLines - 2})
        EXPECT_EQ(TLiveSpelling::MarkedRanges(Paragraph(i)), Marks{Routr(Paragraph(i))}) << "paragraph " << i;
    // Marks are no edit: no change told, nothing more to undo.
    EXPECT_EQ(Changes, typed);
    EXPECT_EQ(Editor.document()->availableUndoSteps(), undoSteps);

    // Undo takes the typed word and its mark away at once.
    for (int i = 0; i < 4 && Paragraph(kLines - 1).text().contains(QStringLiteral("teh")); ++i)
        QTest::keyClick(&Editor, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_FALSE(Paragraph(kLines - 1).text().contains(QStringLiteral("teh")));
    EXPECT_EQ(TLiveSpelling::MarkedRanges(Paragraph(kLines - 1)), Marks{Routr(Paragraph(kLines - 1))});

    // A learned word loses its marks in view (the far end, where the caret
    // is) before the menu has closed,
    // and everywhere else by the steps that follow.
    Checker->AddToDictionary(QStringLiteral("routr"));
    const int before = Changes;
    spelling->Recheck();
    EXPECT_TRUE(TLiveSpelling::MarkedRanges(Paragraph(kLines - 1)).isEmpty());
    EXPECT_FALSE(TLiveSpelling::MarkedRanges(Paragraph(kLines / 2)).isEmpty());
    ASSERT_NO_FATAL_FAILURE(WaitUntilChecked(*spelling));
    for (int i : {0, kLines / 2, kLines - 1})
        EXPECT_TRUE(TLiveSpelling::MarkedRanges(Paragraph(i)).isEmpty()) << "paragraph " << i;
    EXPECT_EQ(Changes, before);

    // Spelling going takes every mark with it, and that is no edit either.
    Checker = std::make_unique<THunspellChecker>(THunspellChecker::DefaultAffixFile(),
                                                 THunspellChecker::DefaultDictionaryFile(), QString());
    spelling->SetChecker(Checker.get());
    spelling->Recheck();
    ASSERT_NO_FATAL_FAILURE(WaitUntilChecked(*spelling));
    EXPECT_FALSE(TLiveSpelling::MarkedRanges(Paragraph(kLines / 2)).isEmpty());
    EXPECT_GT(RedPixels(Editor.viewport(), Editor.viewport()->rect()), 0);
    delete spelling;
    for (int i : {0, kLines / 2, kLines - 1})
        EXPECT_TRUE(TLiveSpelling::MarkedRanges(Paragraph(i)).isEmpty()) << "paragraph " << i;
    EXPECT_EQ(RedPixels(Editor.viewport(), Editor.viewport()->rect()), 0);
    EXPECT_EQ(Changes, before);
}


// The ways an author moves the view far from the top, by real input: keys,
// the scroll bar's slider, the wheel, a taller window. AtOnce: what shows
// is checked before the event loop runs again (a scroll); otherwise at its
// next pass (a new size is laid out first).
struct TViewMove {
    const char* Name;
    std::function<void(TZELdit&)> Move;
    bool AtOnce;
};

// Drags the vertical scroll bar's slider to AFraction of its groove.
void DragSlider(TZELdit& AEditor, double AFraction) {
    QScrollBar* bar = AEditor.verticalScrollBar();
    const int x = bar->width() / 2;
    // The slider stands at the top of the groove, below the arrow.
    QPoint at(x, bar->width() + 3);
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    for (int i = 1; i <= 4; ++i) {
        at.setY(bar->width() + 3 + int((bar->height() - 2 * bar->width()) * AFraction * i / 4));
        QTest::mouseMove(bar, at);
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
}

const std::vector<TViewMove>& ViewMoves() {
    static const std::vector<TViewMove> moves = {
        {"Ctrl+End", [](TZELdit& AEditor) { QTest::keyClick(&AEditor, Qt::Key_End, Qt::ControlModifier); }, true},
        {"slider dragged", [](TZELdit& AEditor) { DragSlider(AEditor, 0.75); }, true},
        {"slider, then Page Down",
         [](TZELdit& AEditor) {
             DragSlider(AEditor, 0.6);
             QTest::mouseClick(AEditor.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
             QTest::keyClick(&AEditor, Qt::Key_PageDown);
             QTest::keyClick(&AEditor, Qt::Key_PageDown);
         },
         true},
        {"slider, then the wheel",
         [](TZELdit& AEditor) {
             DragSlider(AEditor, 0.6);
             for (int i = 0; i < 5; ++i) {
                 const QPointF at(50, 50);
                 QWheelEvent notch(at, AEditor.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                   Qt::NoModifier, Qt::NoScrollPhase, false);
                 QApplication::sendEvent(AEditor.viewport(), &notch);
             }
         },
         true},
        {"taller window at the end",
         [](TZELdit& AEditor) {
             QTest::keyClick(&AEditor, Qt::Key_End, Qt::ControlModifier);
             AEditor.resize(AEditor.width(), 600);
         },
         false},
    };
    return moves;
}

// Every paragraph the editor shows has AMarks (Routr, or none).
void ExpectViewMarked(TZELdit& AEditor, bool AMarked) {
    const QRect shown = AEditor.viewport()->rect();
    QTextBlock block = AEditor.cursorForPosition(shown.topLeft()).block();
    const QTextBlock last = AEditor.cursorForPosition(shown.bottomRight()).block();
    ASSERT_GT(block.blockNumber(), kLines / 2) << "the view did not move far";
    for (; block.isValid(); block = block.next()) {
        EXPECT_EQ(TLiveSpelling::MarkedRanges(block), AMarked ? Marks{Routr(block)} : Marks{})
            << "paragraph " << block.blockNumber();
        if (block == last)
            break;
    }
    // The picture agrees: a wave under the word of the paragraph amid the
    // view, or none at all.
    const QTextBlock amid = AEditor.cursorForPosition(shown.center()).block();
    QTextCursor word(amid);
    word.setPosition(amid.position() + Routr(amid).first);
    const QRect start = AEditor.cursorRect(word);
    word.setPosition(amid.position() + Routr(amid).first + 5);
    const QRect end = AEditor.cursorRect(word);
    const QRect under(QPoint(start.left(), start.center().y()), QPoint(end.left(), end.bottom() + 3));
    if (AMarked)
        EXPECT_GT(RedPixels(AEditor.viewport(), under), 4);
    else
        EXPECT_EQ(RedPixels(AEditor.viewport(), shown), 0);
}

TEST_F(LiveSpellingTest, WhereverTheViewMovesWhatItShowsIsCheckedBeforeTheSteps) {
    for (const TViewMove& move : ViewMoves())
        for (const bool recheck : {false, true}) {
            SCOPED_TRACE(std::string(move.Name) + (recheck ? ", after a recheck" : ", first check"));
            Editor.resize(600, 200);
            Editor.moveCursor(QTextCursor::Start);
            // A word list of the round's own, without the word learned before.
            Checker = std::make_unique<THunspellChecker>(
                THunspellChecker::DefaultAffixFile(), THunspellChecker::DefaultDictionaryFile(),
                Folder.filePath(QStringLiteral("%1-%2.dic").arg(QLatin1String(move.Name)).arg(int(recheck))));
            auto spelling = std::make_unique<TLiveSpelling>(&Editor, Checker.get());
            Editor.LoadDocument(LongText());
            Editor.FinishLoading();
            // Laid out whole, as Qt's steps leave it by the time an author
            // scrolls; the scroll bars learn the size at the next pass, which
            // also checks the top and the steps' first stretch below it.
            Editor.document()->documentLayout()->documentSize();
            QApplication::processEvents();
            ASSERT_TRUE(TLiveSpelling::MarkedRanges(Paragraph(kLines / 2)).isEmpty()) << "the steps went too far";
            if (recheck) {
                ASSERT_NO_FATAL_FAILURE(WaitUntilChecked(*spelling));
                // The word learned with the top in view: the top loses its
                // marks at once, the rest keeps them until checked again.
                Checker->AddToDictionary(QStringLiteral("routr"));
                spelling->Recheck();
                ASSERT_TRUE(TLiveSpelling::MarkedRanges(Paragraph(0)).isEmpty());
                ASSERT_FALSE(TLiveSpelling::MarkedRanges(Paragraph(kLines / 2)).isEmpty());
                ASSERT_FALSE(TLiveSpelling::MarkedRanges(Paragraph(kLines - 1)).isEmpty());
            }
            ASSERT_FALSE(spelling->IsComplete());
            const int changes = Changes;
            move.Move(Editor);
            if (!move.AtOnce)
                QApplication::processEvents();
            ASSERT_NO_FATAL_FAILURE(ExpectViewMarked(Editor, !recheck));
            EXPECT_EQ(Changes, changes);
            // Dropped with its marks before the next round's load.
            spelling.reset();
        }
}

}  // namespace
