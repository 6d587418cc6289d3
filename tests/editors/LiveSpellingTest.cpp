// Live spelling of a long text: the load itself checks nothing, what is in
// view is marked at the first pass of the event loop and the rest between
// events; typing, Undo and a learned word work on paragraphs checked before
// and after, and no mark ever counts as an edit.

#include "editors/EditorsTestSupport.h"

#include "editors/ZELdit.h"
#include "editors/core/SpellChecker.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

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

// Red pixels of the editor's picture within ARect of its viewport.
int RedPixels(QWidget* AViewport, const QRect& ARect) {
    const QImage image = AViewport->grab().toImage();
    int red = 0;
    for (int y = std::max(ARect.top(), 0); y <= std::min(ARect.bottom(), image.height() - 1); ++y)
        for (int x = std::max(ARect.left(), 0); x <= std::min(ARect.right(), image.width() - 1); ++x) {
            const QColor color = image.pixelColor(x, y);
            red += color.red() > 180 && color.green() < 90 && color.blue() < 90;
        }
    return red;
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

}  // namespace
