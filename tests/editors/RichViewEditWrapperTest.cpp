/*
 * Checks the wrapper that loads, shows and saves a question's two rich-text cells, the question
 * and the explanation, against stream bytes built here. Test documents are encoded with
 * TRichDocument and packed by Blocks as two blobs, plain or scrambled. ReadScrambledTexts unpacks
 * saved bytes back to trimmed plain text, so a save can be compared by content. Before each test
 * the fixture builds a styled TCellStack and a wrapper on it. Each test then loads a stream,
 * drives the cells by keys or focus, and checks the callbacks, RequireSaving and the bytes written
 * back.
 */
#include "editors/EditorsTestSupport.h"

#include "editors/RichViewEditWrapperUnit.h"
#include "model/ZELStream.h"
#include "platform/Streams.h"

#include <QLabel>
#include <QTest>

using namespace zel;

namespace rich_view_edit_wrapper_test {

TRichDocument TextDocument(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0, QStringLiteral("0"));
    return document;
}

// The bytes of the saved document, ready to be written as one blob.
QByteArray Encoded(const TRichDocument& ADocument) {
    TMemoryStream stream;
    ADocument.SaveToStream(stream);
    return stream.Bytes();
}

// Two blocks as the editors write them, or as versions 11, 21 and 22 kept them.
QByteArray Blocks(const QString& AQuestion, const QString& AExplanation, bool AScrambled) {
    TMemoryStream out;
    // Question first, explanation second: the order in which the later checks find them in
    // QuestionTextTable and ExplanationTextTable.
    for (const QString& text : {AQuestion, AExplanation}) {
        TMemoryStream block(Encoded(TextDocument(text)));
        if (AScrambled)
            WriteScrambledBlob(block, out);
        else
            WriteStreamBlob(block, out);
    }
    return out.Bytes();
}

QStringList ReadScrambledTexts(const QByteArray& ABytes) {
    TMemoryStream in(ABytes);
    QStringList texts;
    // Reads blobs until the stream is used up, so it yields one text for each block written, empty
    // ones included.
    while (in.Position() < in.Size()) {
        TMemoryStream block;
        ReadScrambledBlob(in, block);
        TRichDocument document;
        block.SetPosition(0);
        // An empty block leaves the document blank instead of loading from nothing, so it comes
        // out as an empty string; two such blocks give {"", ""}.
        if (block.Size() > 0)
            document.LoadFromStream(block);
        texts.append(document.PlainText().trimmed());
    }
    return texts;
}

class RichViewEditWrapperTest : public test::EditorsTest {
protected:
    void SetUp() override {
        EditorsTest::SetUp();
        Stack.SetStyle(&Style);
        Stack.resize(500, 400);
        Wrapper = new TRichViewEditWrapper(&Stack, &Prompter);
    }
    QString CellText(TEditTable* ATable) { return ATable->Cell(1)->toPlainText(); }

    TCellStack Stack;
    TRichViewEditWrapper* Wrapper = nullptr;
};

}  // namespace rich_view_edit_wrapper_test
using namespace rich_view_edit_wrapper_test;

TEST_F(RichViewEditWrapperTest, AnEmptyStreamIsSavedAsTwoEmptyBlocks) {
    TMemoryStream stream;
    Wrapper->LoadQuestionTextZEL30Format(stream);
    ASSERT_NE(Wrapper->QuestionTextTable(), nullptr);
    EXPECT_EQ(Wrapper->QuestionTextTable()->CaptionLabel()->text(), QStringLiteral("Question"));
    EXPECT_EQ(Wrapper->ExplanationTextTable()->CaptionLabel()->text(), QStringLiteral("Explanation/Reference"));
    // A freshly loaded empty stream still needs saving, so the first save writes both blocks even
    // though they hold no text.
    EXPECT_TRUE(Wrapper->RequireSaving());
    Wrapper->SaveQuestionText(stream);
    EXPECT_FALSE(Wrapper->RequireSaving());
    EXPECT_EQ(ReadScrambledTexts(stream.Bytes()), (QStringList{QString(), QString()}));
}

TEST_F(RichViewEditWrapperTest, PlainBlocksOfOldVersionsLoadAndAreSavedScrambled) {
    for (int version : {11, 21, 22}) {
        TMemoryStream stream(Blocks(QStringLiteral("What is a disk?"), QStringLiteral("See chapter 2."), false));
        Wrapper->LoadQuestionTextOfVersion(stream, version);
        EXPECT_EQ(CellText(Wrapper->QuestionTextTable()), QStringLiteral("What is a disk?"));
        EXPECT_EQ(CellText(Wrapper->ExplanationTextTable()), QStringLiteral("See chapter 2."));
        EXPECT_FALSE(Wrapper->RequireSaving());
        // Unchanged cells write nothing.
        Wrapper->SaveQuestionText(stream);
        // Comparing against the plain input shows the old bytes were left as read, not rewritten
        // scrambled.
        EXPECT_EQ(stream.Bytes(), Blocks(QStringLiteral("What is a disk?"), QStringLiteral("See chapter 2."), false));
        // keyClicks types at the cursor, which sits at the start after loading, hence "!What is a
        // disk?".
        QTest::keyClicks(Wrapper->QuestionTextTable()->Cell(1), QStringLiteral("!"));
        EXPECT_TRUE(Wrapper->RequireSaving());
        // Once edited, the save writes both blocks scrambled, the unchanged explanation too, since
        // ReadScrambledTexts decodes both.
        Wrapper->SaveQuestionText(stream);
        EXPECT_EQ(ReadScrambledTexts(stream.Bytes()),
                  (QStringList{QStringLiteral("!What is a disk?"), QStringLiteral("See chapter 2.")}));
    }
    TMemoryStream scrambled(Blocks(QStringLiteral("Q"), QStringLiteral("E"), true));
    // Version 63 reads scrambled blobs, so the text must come back from them.
    Wrapper->LoadQuestionTextOfVersion(scrambled, 63);
    EXPECT_EQ(CellText(Wrapper->QuestionTextTable()), QStringLiteral("Q"));
}

TEST_F(RichViewEditWrapperTest, ADamagedBlockShowsTheMessageAndLeavesTheBytesAlone) {
    QByteArray damaged = Blocks(QStringLiteral("Question"), QStringLiteral("Explanation"), true);
    // Dropping the last seven bytes leaves the second scrambled blob cut short.
    damaged.truncate(damaged.size() - 7);
    // The second case is a hand-made block read as version 21, so bad input reaches both the
    // scrambled and the plain reader.
    for (const QByteArray& bytes : {damaged, QByteArray("\x05\x00\x00\x00garbage!", 12)}) {
        Boxes.clear();
        TMemoryStream stream(bytes);
        Wrapper->LoadQuestionTextOfVersion(stream, bytes == damaged ? 63 : 21);
        EXPECT_EQ(Boxes, QStringList{QStringLiteral("Invalid file format or corrupted file.")});
        EXPECT_TRUE(CellText(Wrapper->QuestionTextTable()).isEmpty());
        EXPECT_TRUE(CellText(Wrapper->ExplanationTextTable()).isEmpty());
        // After a failed load, saving must leave the stream's bytes exactly as they were read, so
        // a damaged file is not overwritten with empty cells.
        Wrapper->SaveQuestionText(stream);
        EXPECT_EQ(stream.Bytes(), bytes);
    }
}

TEST_F(RichViewEditWrapperTest, TabWalksTheCellsAndLeavesThePageAtEitherEnd) {
    std::vector<bool> leaves;
    // Records the direction of each exit: false for leaving backwards, true for forwards.
    Wrapper->OnFrameLeave = [&](QObject*, bool AForward) { leaves.push_back(AForward); };
    Stack.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Stack));
    TMemoryStream stream;
    Wrapper->LoadQuestionTextZEL30Format(stream);
    TZELdit* question = Wrapper->QuestionTextTable()->Cell(1);
    TZELdit* explanation = Wrapper->ExplanationTextTable()->Cell(1);

    // Shift+Tab in the first cell has no cell before it, so focus leaves the page backwards.
    QTest::keyClick(question, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(leaves, std::vector<bool>{false});
    QTest::keyClick(question, Qt::Key_Tab);
    EXPECT_EQ(Stack.CurrentCell(), explanation);
    QTest::keyClick(explanation, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Stack.CurrentCell(), question);
    // Tab from the explanation, the last cell, leaves the page forwards.
    QTest::keyClick(explanation, Qt::Key_Tab);
    EXPECT_EQ(leaves, (std::vector<bool>{false, true}));
    // No tab was typed into the text.
    EXPECT_FALSE(question->toPlainText().contains(QLatin1Char('\t')));
}

TEST_F(RichViewEditWrapperTest, TypingReportsTheChangeAndTheFocusedCell) {
    int changes = 0;
    QObject* entered = nullptr;
    Wrapper->OnContentChanged = [&](QObject*) { ++changes; };
    Wrapper->OnTextEnter = [&](QObject* ACell) { entered = ACell; };
    Stack.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Stack));
    TMemoryStream stream(Blocks(QStringLiteral("a"), QStringLiteral("b"), true));
    Wrapper->LoadQuestionTextZEL30Format(stream);
    // Loading is not an edit, so no change is reported.
    EXPECT_EQ(changes, 0);
    TZELdit* explanation = Wrapper->ExplanationTextTable()->Cell(1);
    explanation->setFocus();
    // Focus alone reports the cell as entered, before any typing.
    EXPECT_EQ(entered, explanation);
    QTest::keyClicks(explanation, QStringLiteral("xy"));
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(Wrapper->RequireSaving());
}

TEST_F(RichViewEditWrapperTest, ACellTakesTheHeightOfEachTextItIsGiven) {
    TEditTable table(QStringLiteral("Question"), 2, QStringLiteral("0"), nullptr);
    table.resize(300, 400);
    table.show();
    TZELdit* cell = table.Cell(1);
    ASSERT_NE(cell, nullptr);
    cell->SetStyle(&Style);
    const auto text = [](int AParagraphs, const QString& AWords) {
        TRichDocument document;
        for (int i = 0; i < AParagraphs; ++i)
            document.AddText(AWords, 0, 0, QStringLiteral("0"));
        return document;
    };
    const TRichDocument longText = text(12, QStringLiteral("a paragraph long enough to wrap in a narrow cell, twice over"));
    cell->LoadDocument(longText);
    // The height after the long text is the reference; each later reload must return to exactly
    // this value, not keep the size left by the previous document.
    const int tall = cell->height();
    // one line after many, an empty text, the long one again: each its own height, the
    // short ones as high as each other (the size Qt had for the emptied document)
    cell->LoadDocument(text(1, QStringLiteral("one line")));
    const int oneLine = cell->height();
    EXPECT_LT(oneLine, tall);
    cell->LoadDocument(longText);
    EXPECT_EQ(cell->height(), tall);
    cell->LoadDocument(TRichDocument());
    EXPECT_EQ(cell->height(), oneLine);
    cell->LoadDocument(longText);
    EXPECT_EQ(cell->height(), tall);
}
