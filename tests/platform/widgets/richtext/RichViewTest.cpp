#include "support/ZelTest.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <cstdio>
#include <cstring>
#include <functional>
#include <numeric>

#include "platform/richtext/RichFixtures.h"
#include "platform/Streams.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "platform/widgets/richtext/RichView.h"
#include "support/PictureChecks.h"
#include "support/RichViewChecks.h"

using namespace zel;
using namespace zel::test;

namespace rich_view_test {

// A choice row as the question views build it: a control column, a letter
// column and the choice's own document.
TRichTable ChoiceTable(const QString& ALetter, const QString& AText) {
    TRichTable table(1, 3);
    table.SetCellSpacing(0);
    table.BorderHSpacing = 4;
    table.Cell(0, 0).BestWidth = 22;
    table.Cell(0, 1).BestWidth = 22;
    TRichControl control;
    control.Kind = rckRadioButton;
    control.Width = 14;
    control.Height = 16;
    table.Cell(0, 0).Document.AddControl(control, 0);
    table.Cell(0, 1).Document.AddText(ALetter, 0, 0);
    table.Cell(0, 2).Document.AddText(AText, 0, 0);
    return table;
}

class RichViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        style = MakeTestStyle();
        view = std::make_unique<TRichView>();
        view->SetStyle(&style);
        view->resize(320, 200);
        view->SetMargins(10, 0, 10, 0);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Question text, two choice rows, a long tail so that the view scrolls.
    void BuildChoices() {
        TRichDocument& doc = view->Document();
        doc.AddText(QStringLiteral("Which one?"), 1, 0);
        radioA = new QRadioButton(view.get());
        radioB = new QRadioButton(view.get());
        firstChoice = doc.AddTable(ChoiceTable(QStringLiteral("A."), QStringLiteral("The first choice")), 0,
                                   QStringLiteral("1"));
        const int second = doc.AddTable(ChoiceTable(QStringLiteral("B."), QStringLiteral("The second choice")), 0,
                                        QStringLiteral("2"));
        view->SetControlWidget(doc.Item(firstChoice).Table()->Cell(0, 0).Document, 0, radioA);
        view->SetControlWidget(doc.Item(second).Table()->Cell(0, 0).Document, 0, radioB);
        for (int i = 0; i < 40; ++i)
            doc.AddText(QStringLiteral("Filler line %1").arg(i), 0, 0);
        view->Format();
    }

    // Shows AOther as the fixture's view is shown: same look, size and margins.
    void ShowBeside(TRichView& AOther) {
        AOther.SetStyle(&style);
        AOther.resize(view->size());
        AOther.SetMargins(10, 0, 10, 0);
        AOther.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&AOther));
    }

    TRVStyle style;
    std::unique_ptr<TRichView> view;
    QPointer<QRadioButton> radioA;
    QPointer<QRadioButton> radioB;
    int firstChoice = -1;
};

}  // namespace rich_view_test
using namespace rich_view_test;

TEST_F(RichViewTest, ChoiceRowsHoldRealRadioButtons) {
    BuildChoices();
    TRichDocument& cell = view->Document().Item(firstChoice).Table()->Cell(0, 0).Document;
    EXPECT_EQ(view->ControlWidget(&cell, 0), radioA.data());
    ASSERT_EQ(radioA->parentWidget(), view->viewport());
    EXPECT_TRUE(radioA->isVisible());
    EXPECT_EQ(radioA->size(), QSize(14, 16));
    // The button sits in its row, left of the choice text.
    const QRect row = view->ItemRect(firstChoice);
    EXPECT_TRUE(row.contains(radioA->geometry().center())) << row.y() << " " << radioA->y();
    EXPECT_LT(radioA->x(), row.center().x());
    EXPECT_LT(radioA->geometry().bottom(), view->ItemRect(firstChoice + 1).top() + 2);

    QTest::mouseClick(radioA, Qt::LeftButton, {}, QPoint(7, 8));
    EXPECT_TRUE(radioA->isChecked());
    QTest::mouseClick(radioB, Qt::LeftButton, {}, QPoint(7, 8));
    EXPECT_TRUE(radioB->isChecked());
    EXPECT_FALSE(radioA->isChecked());
    // Code may leave every radio button unchecked.
    radioB->setChecked(false);
    EXPECT_FALSE(radioB->isChecked());
    radioA->setChecked(true);

    // The state goes with the document.
    TMemoryStream stream;
    view->SaveToStream(stream);
    stream.SetPosition(0);
    TRichDocument saved;
    saved.LoadFromStream(stream);
    EXPECT_TRUE(saved.Item(firstChoice).Table()->Cell(0, 0).Document.Item(0).Control->Checked);
    EXPECT_FALSE(saved.Item(firstChoice + 1).Table()->Cell(0, 0).Document.Item(0).Control->Checked);
}

TEST_F(RichViewTest, ControlsScrollWithTheText) {
    BuildChoices();
    ASSERT_GT(view->VScrollMax(), 60);
    const QPoint before = radioA->pos();
    const QRect rowBefore = view->ItemRect(firstChoice);
    view->SetVScrollPos(40);
    EXPECT_EQ(radioA->pos(), before - QPoint(0, 40));
    EXPECT_EQ(view->ItemRect(firstChoice), rowBefore.translated(0, -40));
    view->ScrollToBegin();
    EXPECT_EQ(radioA->pos(), before);
    // A narrower view lays the text out again; the button stays in its row.
    view->resize(200, 200);
    QApplication::processEvents();
    EXPECT_TRUE(view->ItemRect(firstChoice).contains(radioA->geometry().center()));
}

TEST_F(RichViewTest, ClicksReportItemsAndLinks) {
    BuildChoices();
    QSignalSpy down(view.get(), &TRichView::ItemMouseDown);
    const QRect row = view->ItemRect(firstChoice + 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 20, row.center().y()));
    ASSERT_EQ(down.count(), 1);
    const TRichItemRef ref = down.at(0).at(0).value<TRichItemRef>();
    EXPECT_EQ(ref.TopItemNo, firstChoice + 1);
    EXPECT_EQ(view->Document().Item(ref.TopItemNo).Tag, QStringLiteral("2"));
    EXPECT_EQ(down.at(0).at(1).value<Qt::MouseButton>(), Qt::LeftButton);

    // Below the last line there is no item.
    view->Clear();
    view->Document().AddText(QStringLiteral("go to "), 0, 0);
    view->Document().AddText(QStringLiteral("example"), 18, -1, QStringLiteral("http://example.org/"));
    view->Format();
    QSignalSpy jump(view.get(), &TRichView::Jump);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_FALSE(down.back().at(0).value<TRichItemRef>().IsValid());
    EXPECT_EQ(jump.count(), 0);
    const QRect link = view->ItemRect(1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, link.center());
    ASSERT_EQ(jump.count(), 1);
    EXPECT_EQ(jump.at(0).at(1).toString(), QStringLiteral("http://example.org/"));
    // Plain text is no link.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->ItemRect(0).center());
    EXPECT_EQ(jump.count(), 1);
}

TEST_F(RichViewTest, StoredControlsGetWidgetsAndGoWithTheirItems) {
    TRichDocument doc;
    doc.AddText(QStringLiteral("Agree?"), 0, 0);
    TRichControl box;
    box.Kind = rckCheckBox;
    box.Text = QStringLiteral("Yes");
    box.Checked = true;
    doc.AddControl(box, -1);
    TRichControl edit;
    edit.Kind = rckLineEdit;
    edit.Text = QStringLiteral("abc");
    edit.Width = 120;
    edit.Height = 24;
    doc.AddControl(edit, 0);
    TMemoryStream stream(doc.SaveToBytes());
    view->LoadFromStream(stream);
    auto* check = qobject_cast<QCheckBox*>(view->ControlWidget(&view->Document(), 1));
    auto* line = qobject_cast<QLineEdit*>(view->ControlWidget(&view->Document(), 2));
    ASSERT_NE(check, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->text(), QStringLiteral("Yes"));
    EXPECT_EQ(line->text(), QStringLiteral("abc"));
    EXPECT_EQ(line->size(), QSize(120, 24));
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    EXPECT_FALSE(check->isChecked());
    line->setText(QStringLiteral("typed"));
    view->SyncControls();
    EXPECT_FALSE(view->Document().Item(1).Control->Checked);
    EXPECT_EQ(view->Document().Item(2).Control->Text, QStringLiteral("typed"));

    // Deleting an item deletes its widget; formatting again keeps the others.
    QPointer<QWidget> gone = check;
    QPointer<QWidget> kept = line;
    view->Document().DeleteItems(1, 1);
    view->Format();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_FALSE(kept.isNull());
    EXPECT_EQ(view->ControlWidget(&view->Document(), 1), kept.data());
    view->Clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull());
}

TEST_F(RichViewTest, FindSelectsAndContinues) {
    BuildChoices();
    EXPECT_TRUE(view->FindText(QStringLiteral("choice"), rvseoDown));
    EXPECT_EQ(view->SelectedText(), QStringLiteral("choice"));
    const int first = view->textCursor().position();
    EXPECT_TRUE(view->FindText(QStringLiteral("choice"), rvseoDown));
    EXPECT_GT(view->textCursor().position(), first);
    EXPECT_FALSE(view->FindText(QStringLiteral("choice"), rvseoDown));
    EXPECT_TRUE(view->FindText(QStringLiteral("Filler line 39"), rvseoDown | rvseoMatchCase));
    EXPECT_GT(view->VScrollPos(), 0);
    EXPECT_FALSE(view->FindText(QStringLiteral("filler LINE 3"), rvseoMatchCase));
    EXPECT_FALSE(view->FindText(QStringLiteral("Fill"), rvseoWholeWord));
}

// ---- editor ----

namespace rich_view_test {

class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        style = MakeTestStyle();
        edit = std::make_unique<TRichViewEdit>();
        edit->SetStyle(&style);
        edit->resize(400, 300);
        edit->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
        edit->setFocus();
    }
    TRVStyle style;
    std::unique_ptr<TRichViewEdit> edit;
};

}  // namespace rich_view_test
using namespace rich_view_test;

TEST_F(RichEditTest, TypingKeepsStylesAndReportsChanges) {
    TRichDocument doc;
    doc.AddText(QStringLiteral("Red "), 17, 0);
    doc.AddText(QStringLiteral("plain"), 0, -1);
    edit->LoadDocument(doc);
    QSignalSpy changed(edit.get(), &TRichViewEdit::ContentChanged);
    QSignalSpy moved(edit.get(), &TRichViewEdit::CaretMoved);
    QSignalSpy styleChanged(edit.get(), &TRichViewEdit::CurrentTextStyleChanged);
    edit->SetCaretPosition(2);
    EXPECT_EQ(edit->CurrentTextStyleNo(), 17);
    QTest::keyClicks(edit.get(), QStringLiteral("XY"));
    edit->MoveCaretToEnd();
    EXPECT_EQ(edit->CurrentTextStyleNo(), 0);
    QTest::keyClicks(edit.get(), QStringLiteral("!"));
    QTest::keyClick(edit.get(), Qt::Key_Return);
    QTest::keyClicks(edit.get(), QStringLiteral("next"));
    EXPECT_GT(changed.count(), 0);
    EXPECT_GT(moved.count(), 0);
    EXPECT_GT(styleChanged.count(), 0);

    const TRichDocument back = edit->GetDocument();
    ASSERT_EQ(back.ParagraphCount(), 2);
    EXPECT_EQ(back.Item(0).Text, QStringLiteral("ReXYd "));
    EXPECT_EQ(back.Item(0).StyleNo, 17);
    EXPECT_EQ(back.Item(1).Text, QStringLiteral("plain!"));
    EXPECT_EQ(back.ParagraphText(1), QStringLiteral("next"));
    EXPECT_EQ(style.TextStyleCount(), MakeTestStyle().TextStyleCount());

    ASSERT_TRUE(edit->document()->isUndoAvailable());
    edit->undo();
    EXPECT_FALSE(edit->GetDocument().PlainText().contains(QStringLiteral("next")));
    edit->SetUndoLimit(500);
    EXPECT_TRUE(edit->isUndoRedoEnabled());
    edit->SetUndoLimit(0);
    EXPECT_FALSE(edit->isUndoRedoEnabled());
}

TEST_F(RichEditTest, StyleConversionHooksDecideTheNewStyles) {
    TRichDocument doc;
    doc.AddText(QStringLiteral("make this bold"), 0, 0);
    doc.AddText(QStringLiteral("second"), 0, 0);
    edit->LoadDocument(doc);
    edit->OnStyleConversion = [&](int AStyleNo, int AUserData) {
        TFontInfo f = style.TextStyles[AStyleNo];
        if (AUserData == 2)
            f.SetStyleBit(rvfsBold, true);
        return style.FindOrAddTextStyle(f);
    };
    edit->OnParaStyleConversion = [&](int AParaNo, int AUserData) {
        TParaInfo p = style.ParaStyles[AParaNo];
        if (AUserData == 1)
            p.Alignment = rvaCenter;
        return style.FindOrAddParaStyle(p);
    };
    edit->SetCaretPosition(6);
    edit->SelectCurrentWord();
    EXPECT_EQ(edit->SelectedText(), QStringLiteral("this"));
    edit->ApplyStyleConversion(2);
    edit->ApplyParaStyleConversion(1);
    const TRichDocument back = edit->GetDocument();
    ASSERT_EQ(back.ItemCount(), 4);
    EXPECT_EQ(back.Item(1).Text, QStringLiteral("this"));
    EXPECT_EQ(back.Item(1).StyleNo, 1);  // the standard bold style was found
    EXPECT_EQ(style.ParaStyles[back.Item(0).ParaNo].Alignment, rvaCenter);
    EXPECT_EQ(back.Item(3).ParaNo, 0);
    edit->SetCaretPosition(7);
    EXPECT_EQ(edit->CurrentTextStyleNo(), 1);
    edit->ApplyTextStyle(17);
    edit->SetCaretPosition(1);
    edit->SetCaretPosition(4, true);
    edit->ApplyTextStyle(2);
    const TRichDocument after = edit->GetDocument();
    EXPECT_EQ(after.Item(1).Text, QStringLiteral("ake"));
    EXPECT_EQ(after.Item(1).StyleNo, 2);
    EXPECT_EQ(after.Item(0).StyleNo, 0);

    // A number outside the sheet is reported as the style the document
    // will hold for that text, never as the number itself.
    edit->ApplyTextStyle(-1);
    EXPECT_EQ(edit->CurrentTextStyleNo(), 0);
    EXPECT_EQ(edit->GetDocument().Item(1).StyleNo, 0);
}

TEST_F(RichEditTest, ListsAndTags) {
    TRichDocument doc;
    doc.AddText(QStringLiteral("one"), 0, 0);
    doc.AddText(QStringLiteral("two"), 0, 0);
    edit->LoadDocument(doc);
    edit->selectAll();
    edit->ApplyListStyle(0);
    int list = -1, level = -1;
    ASSERT_TRUE(edit->CurrentListMarker(list, level));
    EXPECT_EQ(list, 0);
    TRichDocument back = edit->GetDocument();
    ASSERT_EQ(back.ItemCount(), 4);
    EXPECT_EQ(back.Item(0).Kind, rikListMarker);
    EXPECT_EQ(back.Item(2).Kind, rikListMarker);
    EXPECT_EQ(back.Item(0).ParaNo, 0);  // the list indent is not a paragraph style
    edit->selectAll();
    edit->RemoveLists();
    back = edit->GetDocument();
    EXPECT_EQ(back.ItemCount(), 2);
    EXPECT_EQ(back.Item(0).ParaNo, 0);

    // Search in the editor; the hit is selected.
    edit->SetCaretPosition(0);
    EXPECT_TRUE(edit->FindText(QStringLiteral("TWO"), rvseoDown));
    EXPECT_EQ(edit->SelectedText(), QStringLiteral("two"));
    EXPECT_FALSE(edit->FindText(QStringLiteral("TWO"), rvseoDown | rvseoMatchCase));
    EXPECT_TRUE(edit->FindText(QStringLiteral("one"), 0));

    edit->SetCaretPosition(1);
    edit->SelectCurrentItem();
    EXPECT_EQ(edit->SelectedText(), QStringLiteral("one"));
    edit->SetCaretPosition(1);
    edit->SetCurrentItemTag(QStringLiteral("nolink"));
    EXPECT_EQ(edit->CurrentItemTag(), QStringLiteral("nolink"));
    EXPECT_EQ(edit->GetDocument().Item(0).Tag, QStringLiteral("nolink"));
    EXPECT_EQ(edit->GetDocument().Item(1).Tag, QString());
}

// A text long enough to go in in parts: paragraphs of two looks, a tagged
// item now and then, soft line breaks and lines between the paragraphs.
TRichDocument LongText(int AParagraphs = 3000) {
    TRichDocument doc;
    for (int p = 0; p < AParagraphs; ++p) {
        doc.AddText(QStringLiteral("Paragraph %1 tells the reader about the routes of the branch office ").arg(p), 0, 0);
        doc.AddText(QStringLiteral("and its link"), p % 7 == 0 ? 0 : 17, -1,
                    p % 7 == 0 ? QStringLiteral("t%1").arg(p) : QString());
        if (p % 11 == 0)
            doc.AddTextNL(QStringLiteral("\nafter a soft break"), 0, -1);
        if (p % 500 == 499)
            doc.AddBreak(2, Qt::blue);
    }
    return doc;
}

// The document as a load in one go shows it, read back.
QByteArray ReadBackAtOnce(const TRichDocument& ADoc, const TRVStyle& AStyle) {
    QTextDocument shown;
    RichDocumentToQt(ADoc, AStyle, shown);
    TRVStyle style = AStyle;
    return RichDocumentFromQt(shown, style).SaveToBytes();
}

bool WaitLoaded(TRichViewEdit& AEdit) {
    for (int i = 0; i < 500 && AEdit.IsLoading(); ++i)
        QTest::qWait(10);
    return !AEdit.IsLoading();
}

// A long text goes in between events, the window answering meanwhile;
// once in, it is the text loaded, unchanged, with nothing to undo and the
// caret at its start. Another load, or one with a table or a list, wins.
TEST_F(RichEditTest, ALongTextGoesInBetweenEventsAsItWasLoaded) {
    const TRichDocument doc = LongText();
    const QByteArray expected = ReadBackAtOnce(doc, style);
    QSignalSpy changed(edit.get(), &TRichViewEdit::ContentChanged);
    edit->LoadDocument(doc);
    EXPECT_TRUE(edit->IsLoading());
    EXPECT_LT(edit->document()->blockCount(), doc.ParagraphCount());
    ASSERT_TRUE(WaitLoaded(*edit));
    EXPECT_EQ(edit->document()->blockCount(), doc.ParagraphCount());
    EXPECT_EQ(edit->GetDocument().SaveToBytes(), expected);
    EXPECT_FALSE(edit->document()->isModified());
    EXPECT_FALSE(edit->document()->isUndoAvailable());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(edit->CaretPosition(), 0);
    EXPECT_EQ(edit->CurrentTextStyleNo(), 0);
    EXPECT_TRUE(edit->toPlainText().contains(QStringLiteral("Paragraph 2999 tells the reader about the routes of "
                                                            "the branch office and its link")));

    // A short text loaded while a long one goes in is all that is left.
    edit->LoadDocument(doc);
    TRichDocument shortText;
    shortText.AddText(QStringLiteral("short"), 17, 0);
    edit->LoadDocument(shortText);
    EXPECT_FALSE(edit->IsLoading());
    QTest::qWait(50);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("short"));
    EXPECT_EQ(edit->GetDocument().SaveToBytes(), ReadBackAtOnce(shortText, style));

    // Tables and lists go in at once.
    for (const bool table : {false, true}) {
        TRichDocument whole = LongText();
        if (table) {
            TRichTable cells(1, 1);
            cells.Cell(0, 0).Document.AddText(QStringLiteral("cell"), 0, 0);
            whole.AddTable(cells, 0);
        } else {
            TRichItem marker(rikListMarker);
            whole.AddItem(std::move(marker), 0);
            whole.AddText(QStringLiteral("listed"), 0, -1);
        }
        edit->LoadDocument(whole);
        EXPECT_FALSE(edit->IsLoading()) << (table ? "table" : "list");
        EXPECT_EQ(edit->GetDocument().SaveToBytes(), ReadBackAtOnce(whole, style));
    }
}

// What the user does, or a caller that reads or edits the document, while
// a long text goes in finds all of it there: a typed key lands at the caret
// and is the one step to undo, which gives back the text as loaded.
TEST_F(RichEditTest, ALongTextIsWholeForWhatComesWhileItGoesIn) {
    const TRichDocument doc = LongText();
    const QByteArray expected = ReadBackAtOnce(doc, style);
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"a typed key", [&] { QTest::keyClicks(edit.get(), QStringLiteral("Z")); }},
        {"a click", [&] { QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(2, 2)); }},
        {"reading the document", [&] { edit->GetDocument(); }},
        {"inserting text", [&] { edit->InsertText(QStringLiteral("Z")); }},
        {"the caret to the end", [&] { edit->MoveCaretToEnd(); }},
    };
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        edit->LoadDocument(doc);
        ASSERT_TRUE(edit->IsLoading());
        action();
        EXPECT_FALSE(edit->IsLoading());
        EXPECT_EQ(edit->document()->blockCount(), doc.ParagraphCount());
        const bool typed = edit->document()->isUndoAvailable();
        if (typed) {
            EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("ZParagraph 0 ")));
            EXPECT_TRUE(edit->document()->isModified());
            edit->undo();
        }
        EXPECT_EQ(typed, std::strcmp(name, "a typed key") == 0 || std::strcmp(name, "inserting text") == 0);
        EXPECT_FALSE(edit->document()->isUndoAvailable());
        EXPECT_EQ(edit->GetDocument().SaveToBytes(), expected);
        if (std::strcmp(name, "the caret to the end") == 0) {
            EXPECT_EQ(edit->CaretPosition(), edit->document()->characterCount() - 1);
        }
    }
}

// The whole text laid out and reachable: Ctrl+Home, Page Down and Ctrl+End
// walk it.
void ExpectWhollyLaidOut(TRichViewEdit& AEdit) {
    QScrollBar* bar = AEdit.verticalScrollBar();
    ASSERT_NO_FATAL_FAILURE(test::ExpectWhollyLaidOut(AEdit, *bar));
    QTextDocument& doc = *AEdit.document();
    AEdit.setFocus();
    QTest::keyClick(&AEdit, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(AEdit.CaretPosition(), 0);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(&AEdit, Qt::Key_PageDown);
    EXPECT_GT(AEdit.CaretPosition(), 0);
    EXPECT_GT(bar->value(), AEdit.viewport()->height() / 2);
    QTest::keyClick(&AEdit, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(AEdit.CaretPosition(), doc.characterCount() - 1);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(AEdit.viewport()->rect().intersects(AEdit.cursorRect()));
}

// Whatever comes while a long text goes in or while Qt lays it out in
// steps (keys, Undo, a click, Find, the text read back, a new width), the
// whole text is laid out and reachable once the editor is idle.
TEST_F(RichEditTest, WhatComesWhileALongTextIsLaidOutLeavesItWhollyLaidOut) {
    const TRichDocument doc = LongText(6000);
    const auto typeAtTop = [&] {
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        QTest::keyClicks(edit.get(), QStringLiteral("abc "));
    };
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"keys as it goes in", typeAtTop},
        {"keys as it is laid out", [&] { WaitLoaded(*edit); typeAtTop(); }},
        {"Ctrl+End and keys", [&] {
             WaitLoaded(*edit);
             QTest::keyClick(edit.get(), Qt::Key_End, Qt::ControlModifier);
             QTest::keyClicks(edit.get(), QStringLiteral("abc "));
         }},
        {"keys, Ctrl+End and Undo", [&] {
             WaitLoaded(*edit);
             typeAtTop();
             QTest::keyClick(edit.get(), Qt::Key_End, Qt::ControlModifier);
             QTest::keyClick(edit.get(), Qt::Key_Z, Qt::ControlModifier);
         }},
        {"Enter and Backspace", [&] {
             WaitLoaded(*edit);
             QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
             QTest::keyClick(edit.get(), Qt::Key_Return);
             QTest::keyClick(edit.get(), Qt::Key_Backspace);
             QTest::keyClick(edit.get(), Qt::Key_Backspace);
         }},
        {"Find, then a key over the hit", [&] {
             WaitLoaded(*edit);
             ASSERT_TRUE(edit->FindText(QStringLiteral("Paragraph 40 "), TRVESearchOptions()));
             QTest::keyClicks(edit.get(), QStringLiteral("x"));
         }},
        {"the text read back, then inserted text", [&] {
             edit->GetDocument();
             edit->InsertText(QStringLiteral("abc "));
         }},
        {"a new width, then keys", [&] {
             WaitLoaded(*edit);
             edit->resize(360, 300);
             QTest::qWait(30);
             typeAtTop();
         }},
    };
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        edit->resize(400, 300);
        edit->LoadDocument(doc);
        ASSERT_TRUE(edit->IsLoading());
        action();
        EXPECT_NO_FATAL_FAILURE(ExpectWhollyLaidOut(*edit));
        EXPECT_EQ(edit->document()->blockCount(), doc.ParagraphCount());
    }
}

TEST_F(RichEditTest, ProtectedParagraphsRefuseChanges) {
    TRichDocument doc;
    doc.AddText(QStringLiteral("Caption"), 3, 3);  // ProtectedData
    doc.AddText(QStringLiteral("one line"), 0, 9);  // No Return
    edit->LoadDocument(doc);
    edit->SetCaretPosition(2);
    QTest::keyClicks(edit.get(), QStringLiteral("zz"));
    QTest::keyClick(edit.get(), Qt::Key_Delete);
    edit->MoveCaretToEnd();
    QTest::keyClick(edit.get(), Qt::Key_Return);
    QTest::keyClicks(edit.get(), QStringLiteral("!"));
    TRichDocument back = edit->GetDocument();
    EXPECT_EQ(back.ParagraphCount(), 2);
    EXPECT_EQ(back.ParagraphText(0), QStringLiteral("Caption"));
    EXPECT_EQ(back.ParagraphText(1), QStringLiteral("one line!"));

    // A caller may refuse more.
    edit->OnMayEdit = [](const QTextCursor&) { return false; };
    QTest::keyClicks(edit.get(), QStringLiteral("?"));
    EXPECT_EQ(edit->GetDocument().ParagraphText(1), QStringLiteral("one line!"));
}

TEST_F(RichEditTest, CopyAndPasteKeepTheItems) {
    edit->LoadDocument(MakeEveryKindDocument());
    edit->selectAll();
    edit->copy();
    TRichViewEdit other;
    other.SetStyle(&style);
    other.paste();
    const TRichDocument pasted = other.GetDocument();
    EXPECT_TRUE(pasted == MakeEveryKindDocument());

    // Plain text arrives in the caret's style; a picture arrives as a picture.
    other.Clear();
    auto* text = new QMimeData;
    text->setText(QStringLiteral("plain text"));
    QApplication::clipboard()->setMimeData(text);
    other.paste();
    EXPECT_EQ(other.GetDocument().PlainText(), QStringLiteral("plain text"));
    auto* image = new QMimeData;
    image->setImageData(MakeTestImage(6, 6, Qt::blue));
    QApplication::clipboard()->setMimeData(image);
    other.paste();
    const TRichDocument withPicture = other.GetDocument();
    EXPECT_EQ(withPicture.Item(withPicture.ItemCount() - 1).Kind, rikPicture);

    bool asked = false;
    other.OnPaste = [&](const QMimeData*) { return asked = true; };
    other.paste();
    EXPECT_TRUE(asked);
    EXPECT_EQ(other.GetDocument().ItemCount(), withPicture.ItemCount());
}

// A picture put in at the end of a line of text where it does not fit,
// inserted or copied from another text and pasted, goes on a line of its
// own, and the text keeps the height of its own line: Qt would give that
// line the picture's height and stand the text far above it. The picture comes after a line break of the document, in the same
// undo step; one that fits stays beside the text.
TEST_F(RichEditTest, APictureThatGoesOnToTheNextLineLeavesTheTextItsOwnLine) {
    const QString question = QStringLiteral("Which room of the plan is the server room?");
    struct TCase {
        const char* Name;
        QString Text;
        QSize Picture;
        bool OwnLine;
    };
    const std::vector<TCase> cases = {
        {"after a long line", question, QSize(200, 240), true},
        {"wider than the editor", question, QSize(900, 240), true},
        {"beside a short text", QStringLiteral("Plan:"), QSize(120, 240), false},
    };
    const QColor red(255, 0, 0);
    // Tall enough that nothing scrolls.
    edit->resize(400, 700);
    for (const bool pasted : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << (pasted ? ", copied from another text and pasted" : ""));
            edit->Clear();
            edit->InsertText(c.Text, 0);
            const TRichPicture added = TRichPicture::FromImage(MakeTestImage(c.Picture.width(), c.Picture.height(), red));
            if (pasted) {
                TRichViewEdit source;
                source.SetStyle(&style);
                source.InsertPicture(added);
                source.selectAll();
                QTest::keyClick(&source, Qt::Key_C, Qt::ControlModifier);
                QTest::keyClick(edit.get(), Qt::Key_End, Qt::ControlModifier);
                QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
            } else {
                edit->InsertPicture(added);
            }
            QApplication::processEvents();
            const QTextLayout* lines = edit->document()->firstBlock().layout();
            ASSERT_EQ(lines->lineCount(), c.OwnLine ? 2 : 1);
            const qreal textLine = QFontMetricsF(edit->document()->defaultFont()).height();
            const QImage drawn = edit->viewport()->grab().toImage();
            const QRect picture = ColorBox(drawn, red);
            ASSERT_FALSE(picture.isEmpty());
            if (c.OwnLine) {
                EXPECT_LT(lines->lineAt(0).height(), 2 * textLine);
                // The picture starts right under the text, not a picture's
                // height below it.
                EXPECT_LT(picture.top(), 3 * textLine);
            }
            const TRichDocument document = edit->GetDocument();
            ASSERT_EQ(document.ItemCount(), 2);
            EXPECT_EQ(document.Item(0).Text, c.Text);
            EXPECT_EQ(document.Item(1).Kind, rikPicture);
            EXPECT_EQ(document.Item(1).Start == risNewLine, c.OwnLine);
            // One undo takes the picture and its break.
            edit->undo();
            EXPECT_EQ(edit->GetDocument().PlainText(), c.Text);
        }
    }
}

// A picture wider than the editor is shown whole, scaled down to the
// editor's width, and nothing scrolls sideways; the document keeps the
// picture's bytes and size.
TEST_F(RichEditTest, APictureWiderThanTheEditorIsShownWholeAtItsWidth) {
    QImage wide(900, 120, QImage::Format_RGB32);
    wide.fill(QColor(0, 0, 128));
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 880; x < 900; ++x)
            wide.setPixelColor(x, y, QColor(255, 0, 255));
    const TRichPicture picture = TRichPicture::FromImage(wide);
    edit->InsertPicture(picture);
    QApplication::processEvents();
    const QImage drawn = edit->viewport()->grab().toImage();
    const QRect navy = ColorBox(drawn, QColor(0, 0, 128));
    const QRect magenta = ColorBox(drawn, QColor(255, 0, 255));
    ASSERT_FALSE(magenta.isEmpty()) << "the picture's right part is not shown";
    EXPECT_GT(magenta.right(), drawn.width() - 40);
    // In its proportions: 900 by 120 drawn about 390 wide, about 52 high.
    EXPECT_NEAR(navy.height(), 120.0 * (magenta.right() - navy.left() + 1) / 900, 4);
    EXPECT_EQ(edit->horizontalScrollBar()->maximum(), 0);
    edit->MoveCaretToEnd();
    QApplication::processEvents();
    EXPECT_EQ(edit->horizontalScrollBar()->value(), 0);

    const TRichDocument document = edit->GetDocument();
    ASSERT_EQ(document.ItemCount(), 1);
    EXPECT_EQ(document.Item(0).Picture->Data, picture.Data);
    EXPECT_EQ(document.Item(0).Picture->DisplaySize(), QSize(900, 120));

    // Wide enough again: the picture at its own size.
    edit->resize(1000, 300);
    QApplication::processEvents();
    EXPECT_EQ(ColorBox(edit->viewport()->grab().toImage(), QColor(0, 0, 128)).height(), 120);
}

namespace {

const QColor kLineColor(0, 160, 0);

// Documents with one line of a width: between paragraphs, under a table (as
// the question views put one under their header row), inside a cell.
struct TLineCase {
    const char* Name;
    std::function<void(TRichDocument&, int AWidth)> Build;
};

std::vector<TLineCase> LineCases() {
    return {
        {"between paragraphs",
         [](TRichDocument& ADoc, int AWidth) {
             ADoc.AddText(QStringLiteral("Above the line"), 0, 0);
             ADoc.AddBreak(AWidth, kLineColor);
             ADoc.AddText(QStringLiteral("Below the line"), 0, 0);
         }},
        {"under a table",
         [](TRichDocument& ADoc, int AWidth) {
             TRichTable header(1, 2);
             header.Cell(0, 0).Document.AddText(QStringLiteral("Header"), 0, 0);
             header.Cell(0, 1).Document.AddText(QStringLiteral("Row"), 0, 0);
             ADoc.AddTable(header, 0);
             ADoc.AddBreak(AWidth, kLineColor);
             ADoc.AddText(QStringLiteral("Question"), 0, 0);
         }},
        {"inside a cell",
         [](TRichDocument& ADoc, int AWidth) {
             TRichTable table(1, 1);
             TRichDocument& cell = table.Cell(0, 0).Document;
             cell.AddText(QStringLiteral("In the cell"), 0, 0);
             cell.AddBreak(AWidth, kLineColor);
             cell.AddText(QStringLiteral("Still in the cell"), 0, 0);
             ADoc.AddTable(table, 0);
         }},
    };
}

// The line is drawn in exactly the rows the layout gave its block, from
// the block's top, as many as its width, whatever the font's metrics.
void ExpectLineFillsItsWidth(QTextEdit& AEdit, int AWidth) {
    QApplication::processEvents();
    const QImage image = AEdit.viewport()->grab().toImage();
    QTextDocument& doc = *AEdit.document();
    int lines = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!block.blockFormat().hasProperty(rfpBreakWidth))
            continue;
        ++lines;
        const QRectF placed = doc.documentLayout()->blockBoundingRect(block);
        const int top = qRound(placed.top()) - AEdit.verticalScrollBar()->value();
        const int x = qRound(placed.center().x()) - AEdit.horizontalScrollBar()->value();
        std::vector<int> drawn;
        for (int y = std::max(0, top - 4); y < std::min(image.height(), top + AWidth + 4); ++y)
            if (image.pixelColor(x, y) == kLineColor)
                drawn.push_back(y);
        std::vector<int> expected(static_cast<size_t>(AWidth));
        std::iota(expected.begin(), expected.end(), top);
        EXPECT_EQ(drawn, expected) << "the block starts at " << placed.top();
    }
    EXPECT_EQ(lines, 1);
}

}  // namespace

TEST(RichLines, ALineIsAsThickAsItsWidthInTheViewAndTheEditor) {
    // Qt fills a block's background over the text line of the block's font,
    // whose height the font's metrics give: a 1-pixel font drew every line
    // 2 pixels thick with the fonts installed here (3 with Type 1 fonts
    // that stand in for Arial).
    TRVStyle style = MakeTestStyle();
    TRichView view;
    view.SetStyle(&style);
    view.SetMargins(10, 4, 10, 4);
    view.resize(320, 240);
    TRichViewEdit edit;
    edit.SetStyle(&style);
    edit.resize(320, 240);
    view.show();
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    for (const TLineCase& c : LineCases())
        for (const int width : {1, 2, 5}) {
            SCOPED_TRACE(std::string(c.Name) + ", width " + std::to_string(width));
            TRichDocument doc;
            c.Build(doc, width);
            view.Clear();
            view.Document() = doc;
            view.Format();
            {
                SCOPED_TRACE("view");
                ExpectLineFillsItsWidth(view, width);
            }
            edit.LoadDocument(doc);
            {
                SCOPED_TRACE("editor");
                ExpectLineFillsItsWidth(edit, width);
            }
            // The line still reads back as it was written.
            EXPECT_TRUE(RichDocumentFromQt(*view.document(), style) == view.Document());
        }
}

namespace {

// What a view shows, as far as it can be compared: the items read back, the
// text with its formats, and the laid-out size.
struct TShown {
    TRichDocument Items;
    QString Html;
    QSizeF Size;
};

TShown Shown(TRichView& AView, TRVStyle& AStyle) {
    return {RichDocumentFromQt(*AView.document(), AStyle), AView.document()->toHtml(),
            AView.document()->documentLayout()->documentSize()};
}

}  // namespace

TEST_F(RichViewTest, TailFormattingShowsWhatAFullFormatWould) {
    BuildChoices();
    TRichView fresh;
    fresh.SetStyle(&style);
    fresh.resize(view->size());
    fresh.SetMargins(10, 0, 10, 0);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    auto compare = [&](const char* AStep) {
        SCOPED_TRACE(AStep);
        fresh.Document() = view->Document();
        fresh.Format();
        const TShown tail = Shown(*view, style);
        const TShown full = Shown(fresh, style);
        EXPECT_TRUE(tail.Items == full.Items);
        EXPECT_EQ(tail.Html, full.Html);
        EXPECT_EQ(tail.Size, full.Size);
    };
    TRichDocument& doc = view->Document();
    const QPointer<QRadioButton> kept = radioA;

    // An answer block appended, and taken away again.
    const int before = doc.ItemCount();
    doc.AddBreak(2, QColor(255, 255, 255));
    TRichTable answer(1, 1);
    answer.Cell(0, 0).Document.AddText(QStringLiteral("Answer: A"), 1, 0);
    doc.AddTable(answer, 0);
    view->FormatTail(before);
    compare("appended");
    doc.DeleteItems(before, 2);
    view->FormatTail(before);
    compare("removed");

    // A changed choice row and everything after it; the rewrite starts
    // before the row, since the row follows a table.
    doc.Item(firstChoice + 1).Table()->Cell(0, 2).Color = QColor(0xA1, 0xFE, 0xA3);
    doc.Item(firstChoice + 1).Table()->Cell(0, 2).Document.Item(0).StyleNo = 1;
    view->FormatTail(firstChoice + 1);
    compare("changed row");

    // A document that ends with a table, then grows after it.
    doc.DeleteItems(firstChoice + 2, doc.ItemCount() - firstChoice - 2);
    view->FormatTail(firstChoice + 2);
    compare("ends with a table");
    doc.AddText(QStringLiteral("After the rows"), 0, 0);
    view->FormatTail(doc.ItemCount() - 1);
    compare("text after a table");

    // The control widgets stayed and stand on their rows.
    EXPECT_FALSE(kept.isNull());
    EXPECT_EQ(view->ControlWidget(&doc.Item(firstChoice).Table()->Cell(0, 0).Document, 0), kept.data());
    const QRect row = view->ItemRect(firstChoice);
    EXPECT_TRUE(row.adjusted(-2, -2, 2, 2).contains(kept->geometry().center()));
}

TEST_F(RichViewTest, SpacedRowsOfWrappingTextStayWithinTheView) {
    // Spacing around the cells of a borderless row must not make the row
    // wider than the text: the view would scroll sideways by that much.
    TRichDocument& doc = view->Document();
    const int row = doc.AddTable(ChoiceTable(QStringLiteral("A."), QStringLiteral("word ").repeated(80)), 0);
    doc.AddText(QStringLiteral("After the row"), 0, 0);
    view->Format();
    const qreal width = view->document()->textWidth();
    EXPECT_LE(view->document()->documentLayout()->documentSize().width(), width);
    EXPECT_EQ(view->HScrollMax(), 0);
    // The text wraps within the row.
    EXPECT_GT(view->ItemRect(row).height(), 3 * QFontMetrics(view->document()->defaultFont()).height());
}

namespace {

// A borderless one-cell table as the question views build it around a text.
TRichTable TextTable(const QStringList& AParagraphs, int APadding = 0) {
    TRichTable table(1, 1);
    table.BorderHSpacing = 5;
    table.BorderVSpacing = 2;
    table.SetCellSpacing(0);
    table.CellPadding = APadding;
    for (const QString& paragraph : AParagraphs)
        table.Cell(0, 0).Document.AddText(paragraph, 0, 0);
    return table;
}

struct TOneCellCase {
    const char* Name;
    std::function<void(TRichDocument&)> Build;
    int Framed;  // top-level tables the view may show as something else
};

}  // namespace

TEST_F(RichViewTest, OneCellTablesLookAndStandAsTablesWould) {
    const QString longText =
        QStringLiteral("A branch office reaches the main site over a protected link. ").repeated(4);
    const std::vector<TOneCellCase> cases = {
        {"question, line, choice rows",
         [&](TRichDocument& ADoc) {
             ADoc.AddTable(TextTable({longText, QStringLiteral("Second paragraph")}), 0);
             ADoc.AddBreak(2, QColor(255, 255, 255));
             ADoc.AddTable(ChoiceTable(QStringLiteral("A."), QStringLiteral("One")), 0, QStringLiteral("1"));
             ADoc.AddTable(ChoiceTable(QStringLiteral("B."), longText), 0, QStringLiteral("2"));
             ADoc.AddText(QStringLiteral("After"), 0, 0);
         },
         1},
        {"short question",
         [&](TRichDocument& ADoc) {
             ADoc.AddTable(TextTable({QStringLiteral("Which one?")}), 0);
             ADoc.AddBreak(2, QColor(255, 255, 255));
             ADoc.AddTable(ChoiceTable(QStringLiteral("A."), QStringLiteral("One")), 0, QStringLiteral("1"));
         },
         1},
        {"two in a row at the end, after text",
         [&](TRichDocument& ADoc) {
             ADoc.AddText(QStringLiteral("Intro"), 1, 0);
             ADoc.AddTable(TextTable({QStringLiteral("first")}), 0);
             ADoc.AddTable(TextTable({QStringLiteral("second"), longText}), 0);
         },
         2},
        {"text around",
         [&](TRichDocument& ADoc) {
             ADoc.AddText(QStringLiteral("Before"), 0, 0);
             ADoc.AddTable(TextTable({longText}), 0);
             ADoc.AddText(QStringLiteral("After"), 17, 0);
         },
         1},
        {"a button inside",
         [&](TRichDocument& ADoc) {
             TRichTable table = TextTable({});
             TRichControl button;
             button.Kind = rckButton;
             button.Text = QStringLiteral("Exhibit");
             button.Width = 70;
             button.Height = 23;
             button.VAlign = rvvaMiddle;
             table.Cell(0, 0).Document.AddControl(button, 0);
             ADoc.AddTable(table, 0);
             ADoc.AddBreak(2, QColor(255, 255, 255));
             ADoc.AddText(QStringLiteral("After"), 0, 0);
         },
         1},
        {"nested in a choice row",
         [&](TRichDocument& ADoc) {
             TRichTable row = ChoiceTable(QStringLiteral("A."), QStringLiteral("Row"));
             row.Cell(0, 2).Document.AddTable(TextTable({QStringLiteral("inner"), longText}), 0);
             row.Cell(0, 2).Document.AddText(QStringLiteral("after the inner table"), 0, 0);
             ADoc.AddTable(row, 0, QStringLiteral("1"));
             // A line in a text after a narrow table: Qt draws it beside.
             TRichTable text = TextTable({QStringLiteral("Text with a table")});
             text.Cell(0, 0).Document.AddTable(TextTable({QStringLiteral("narrow")}), 0);
             text.Cell(0, 0).Document.AddBreak(2, QColor(0, 0, 0));
             text.Cell(0, 0).Document.AddText(QStringLiteral("after the line"), 0, 0);
             ADoc.AddTable(text, 0);
         },
         0},
        // Where a table of automatic width would show as narrower than the
        // view, or draws something, or Qt would move the block after it.
        {"kept: centred, coloured, spaced, padded, line break after, a picture, no wrap, a line",
         [&](TRichDocument& ADoc) {
             TRichTable centred = TextTable({});
             centred.Cell(0, 0).Document.AddText(QStringLiteral("centred"), 0, 17);
             ADoc.AddTable(centred, 0);
             TRichTable coloured = TextTable({QStringLiteral("coloured")});
             coloured.Cell(0, 0).Color = QColor(0xA1, 0xFE, 0xA3);
             ADoc.AddTable(coloured, 0);
             TRichTable spaced = TextTable({QStringLiteral("spaced")});
             spaced.SetCellSpacing(2);
             ADoc.AddTable(spaced, 0);
             ADoc.AddTable(TextTable({QStringLiteral("padded"), longText}, 3), 0);
             ADoc.AddTable(TextTable({QStringLiteral("then a line break")}), 0);
             ADoc.AddText(QStringLiteral("\nafter"), 0, 0);
             // A picture may be wider than the view.
             TRichTable wide = TextTable({QStringLiteral("A picture:")});
             QImage image(500, 40, QImage::Format_RGB32);
             image.fill(QColor(0, 0, 128));
             wide.Cell(0, 0).Document.AddPicture(TRichPicture::FromImage(image), 0);
             ADoc.AddTable(wide, 0);
             // A line that does not wrap makes the table as wide.
             TRichTable nowrap = TextTable({});
             nowrap.Cell(0, 0).Document.AddText(QStringLiteral("Item number ") + longText, 0, 2);
             ADoc.AddTable(nowrap, 0);
             // A line in the cell is as wide as the narrow cell.
             TRichTable lined = TextTable({QStringLiteral("short")});
             lined.Cell(0, 0).Document.AddBreak(2, QColor(0, 0, 0));
             lined.Cell(0, 0).Document.AddText(QStringLiteral("text"), 0, 0);
             ADoc.AddTable(lined, 0);
         },
         0},
    };
    for (const TOneCellCase& c : cases) {
        SCOPED_TRACE(c.Name);
        view->Clear();
        c.Build(view->Document());
        view->Format();
        EXPECT_EQ(ExpectShownAsTables(*view), c.Framed);
        // What the view shows reads back as the document it shows.
        if (c.Framed > 0) {
            EXPECT_TRUE(RichDocumentFromQt(*view->document(), style) == view->Document());
        }
    }
}

namespace {

// A choice row as the player builds it when no answer shows: the box at
// the top of its cell, no padding, every cell in the colour the view shows
// under the document.
TRichTable WhiteRow(const QString& ALetter, const QString& AText) {
    TRichTable row = ChoiceTable(ALetter, AText);
    for (int c = 0; c < 3; ++c)
        row.Cell(0, c).Color = QColor(255, 255, 255);
    row.Cell(0, 0).Document.Items[0].Control->VAlign = rvvaTop;
    row.CellPadding = 0;
    row.BorderVSpacing = 2;
    return row;
}

}  // namespace

// Rows that draw nothing over the view may stand as paragraphs: they draw,
// stand, place their boxes and give their rectangles as their tables, and
// read back as the document. Rows that wrap, draw a colour, or hold more
// than one paragraph of plain text stay tables.
TEST_F(RichViewTest, ChoiceRowsShownAsParagraphsLookAndStandAsTheirTables) {
    view->SetChoiceRowsAsParagraphs(true);
    const QString longText = QStringLiteral("A branch office reaches the main site over a protected link. ").repeated(3);
    const std::vector<TOneCellCase> cases = {
        {"rows after a line, to the end",
         [](TRichDocument& ADoc) {
             ADoc.AddText(QStringLiteral("Which one?"), 1, 0);
             ADoc.AddBreak(2, QColor(255, 255, 255));
             ADoc.AddTable(WhiteRow(QStringLiteral("A."), QStringLiteral("One")), 0, QStringLiteral("1"));
             ADoc.AddTable(WhiteRow(QStringLiteral("B."), QStringLiteral("Two")), 0, QStringLiteral("2"));
         },
         2},
        {"a row that wraps between two that do not, text after",
         [&](TRichDocument& ADoc) {
             ADoc.AddText(QStringLiteral("Which one?"), 0, 0);
             ADoc.AddTable(WhiteRow(QStringLiteral("A."), QStringLiteral("One")), 0, QStringLiteral("1"));
             ADoc.AddTable(WhiteRow(QStringLiteral("B."), longText), 0, QStringLiteral("2"));
             ADoc.AddTable(WhiteRow(QStringLiteral("C."), QStringLiteral("Three")), 0, QStringLiteral("3"));
             ADoc.AddText(QStringLiteral("After"), 0, 0);
         },
         2},
        {"a coloured row and a coloured table after",
         [](TRichDocument& ADoc) {
             ADoc.AddText(QStringLiteral("Which one?"), 0, 0);
             ADoc.AddTable(WhiteRow(QStringLiteral("A."), QStringLiteral("One")), 0, QStringLiteral("1"));
             TRichTable green = WhiteRow(QStringLiteral("B."), QStringLiteral("Two"));
             for (int c = 0; c < 3; ++c)
                 green.Cell(0, c).Color = QColor(0xA1, 0xFE, 0xA3);
             ADoc.AddTable(green, 0, QStringLiteral("2"));
             ADoc.AddTable(WhiteRow(QStringLiteral("C."), QStringLiteral("Three")), 0, QStringLiteral("3"));
             TRichTable answer(1, 1);
             answer.Cell(0, 0).Color = QColor(255, 249, 185);
             answer.Cell(0, 0).Document.AddText(QStringLiteral("Answer: B"), 0, 0);
             ADoc.AddTable(answer, 0);
         },
         2},
        {"kept as tables: first in the document, two paragraphs, a picture, another font, no colour",
         [](TRichDocument& ADoc) {
             ADoc.AddTable(WhiteRow(QStringLiteral("0."), QStringLiteral("First")), 0, QStringLiteral("0"));
             TRichTable two = WhiteRow(QStringLiteral("A."), QStringLiteral("One"));
             two.Cell(0, 2).Document.AddText(QStringLiteral("and a second paragraph"), 0, 0);
             ADoc.AddTable(two, 0, QStringLiteral("1"));
             TRichTable picture = WhiteRow(QStringLiteral("B."), QStringLiteral("This one:"));
             QImage image(30, 10, QImage::Format_RGB32);
             image.fill(QColor(0, 0, 128));
             picture.Cell(0, 2).Document.AddPicture(TRichPicture::FromImage(image), -1);
             ADoc.AddTable(picture, 0, QStringLiteral("2"));
             TRichTable larger = WhiteRow(QStringLiteral("C."), QString());
             larger.Cell(0, 2).Document.Clear();
             larger.Cell(0, 2).Document.AddText(QStringLiteral("Larger"), 1, 0);
             ADoc.AddTable(larger, 0, QStringLiteral("3"));
             ADoc.AddTable(ChoiceTable(QStringLiteral("D."), QStringLiteral("No colour")), 0, QStringLiteral("4"));
         },
         0},
    };
    for (const TOneCellCase& c : cases) {
        SCOPED_TRACE(c.Name);
        view->Clear();
        c.Build(view->Document());
        view->Format();
        EXPECT_EQ(ExpectShownAsTables(*view), c.Framed);
        EXPECT_TRUE(RichDocumentFromQt(*view->document(), style) == view->Document());
    }
}

// A click anywhere on a row shown as a paragraph finds the row's items, as
// on its table; a row that wraps at a narrower width becomes its table
// again, still where the table stands.
TEST_F(RichViewTest, ChoiceRowsShownAsParagraphsAreFoundAndFollowTheWidth) {
    view->SetChoiceRowsAsParagraphs(true);
    TRichDocument& doc = view->Document();
    doc.AddText(QStringLiteral("Which one?"), 1, 0);
    radioA = new QRadioButton(view.get());
    const int row = doc.AddTable(WhiteRow(QStringLiteral("A."), QStringLiteral("The choice that wraps")), 0,
                                 QStringLiteral("1"));
    view->SetControlWidget(doc.Item(row).Table()->Cell(0, 0).Document, 0, radioA);
    doc.AddTable(WhiteRow(QStringLiteral("B."), QStringLiteral("Short")), 0, QStringLiteral("2"));
    view->Format();
    ASSERT_EQ(ExpectShownAsTables(*view), 2);

    QSignalSpy down(view.get(), &TRichView::ItemMouseDown);
    const TRichTable& table = *doc.Item(row).Table();
    const QRect rect = view->ItemRect(row);
    struct TSpot {
        const char* Name;
        QPoint Point;
        const TRichDocument* Document;
    };
    QTextCursor letter = view->document()->find(QStringLiteral("A."));
    QTextCursor text = view->document()->find(QStringLiteral("wraps"));
    const TSpot spots[] = {
        {"letter", view->cursorRect(letter).center() - QPoint(4, 0), &table.Cell(0, 1).Document},
        {"text", view->cursorRect(text).center() - QPoint(8, 0), &table.Cell(0, 2).Document},
        {"between box and letter", QPoint(rect.left() + 17, rect.center().y()), &table.Cell(0, 0).Document},
    };
    for (const TSpot& spot : spots) {
        SCOPED_TRACE(spot.Name);
        const TRichItemRef ref = view->ItemAt(spot.Point);
        EXPECT_EQ(ref.TopItemNo, row);
        EXPECT_EQ(ref.Document, spot.Document);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, spot.Point);
        ASSERT_FALSE(down.isEmpty());
        EXPECT_EQ(down.takeLast().at(0).value<TRichItemRef>().TopItemNo, row);
    }
    EXPECT_TRUE(rect.contains(radioA->geometry().center()));
    // Narrower: the first row's text no longer takes one line.
    view->resize(150, 200);
    EXPECT_EQ(ExpectShownAsTables(*view), 1);
    EXPECT_TRUE(view->ItemRect(row).contains(radioA->geometry().center()));
    view->resize(320, 200);
    EXPECT_EQ(ExpectShownAsTables(*view), 1);
}

namespace {

// What a view puts on the clipboard, in the forms compared.
struct TCopied {
    QStringList Formats;
    QString Text;
    QByteArray Rtf;
};

TCopied Clipboard() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return {};
    return {data->formats(), data->text(), data->data(QStringLiteral("text/rtf"))};
}

// The start of AText (found as written) in a view's document, moved by AOffset.
int PlaceOf(const TRichView& AView, const QString& AText, int AOffset = 0) {
    const QTextCursor found = AView.document()->find(AText, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(found.isNull()) << AText.toStdString();
    return found.selectionStart() + AOffset;
}

using TDocumentBuild = std::pair<const char*, std::function<void(TRichDocument&)>>;

// Two documents whose rows stand as paragraphs: after a line, and after
// a framed question with text after.
std::vector<TDocumentBuild> RowDocuments() {
    return {
        {"rows after a line, to the end",
         [](TRichDocument& ADoc) {
             ADoc.AddText(QStringLiteral("Which of these?"), 1, 0);
             ADoc.AddBreak(2, QColor(255, 255, 255));
             ADoc.AddTable(WhiteRow(QStringLiteral("A."), QStringLiteral("One")), 0, QStringLiteral("1"));
             ADoc.AddTable(WhiteRow(QStringLiteral("B."), QStringLiteral("The second choice")), 0,
                           QStringLiteral("2"));
             ADoc.AddTable(WhiteRow(QStringLiteral("C."), QStringLiteral("Three")), 0, QStringLiteral("3"));
         }},
        {"rows in a frame's tail, text after",
         [](TRichDocument& ADoc) {
             ADoc.AddTable(TextTable({QStringLiteral("Which of these?")}), 0);
             ADoc.AddTable(WhiteRow(QStringLiteral("A."), QStringLiteral("One")), 0, QStringLiteral("1"));
             TRichTable second = WhiteRow(QStringLiteral("B."), QStringLiteral("The second "));
             second.Cell(0, 2).Document.AddText(QStringLiteral("choice"), 0, -1);
             ADoc.AddTable(second, 0, QStringLiteral("2"));
             ADoc.AddTable(WhiteRow(QStringLiteral("C."), QStringLiteral("Three")), 0, QStringLiteral("3"));
             ADoc.AddText(QStringLiteral("After the rows"), 0, 0);
         }},
    };
}

struct TSelection {
    const char* Name;
    std::function<std::pair<int, int>(const TRichView&)> Ends;  // anchor, position; none: all
};

// Selections that start, end or lie inside a row, found by their texts.
std::vector<TSelection> RowSelections() {
    return {
        {"everything", {}},
        {"from inside a row to the end",
         [](const TRichView& AView) {
             return std::pair(PlaceOf(AView, QStringLiteral("second"), 2), AView.document()->characterCount() - 1);
         }},
        {"from the question into a row",
         [](const TRichView& AView) {
             return std::pair(PlaceOf(AView, QStringLiteral("of these")), PlaceOf(AView, QStringLiteral("Three"), 2));
         }},
        {"part of one row's text",
         [](const TRichView& AView) {
             return std::pair(PlaceOf(AView, QStringLiteral("second"), 1), PlaceOf(AView, QStringLiteral("choice"), 3));
         }},
        {"a row's text back to its letter",
         [](const TRichView& AView) {
             return std::pair(PlaceOf(AView, QStringLiteral("choice"), 6), PlaceOf(AView, QStringLiteral("B.")));
         }},
        {"from a letter into the next row, at a row's start",
         [](const TRichView& AView) {
             return std::pair(PlaceOf(AView, QStringLiteral("A."), 1), PlaceOf(AView, QStringLiteral("The")));
         }},
    };
}

// Makes ASelection in AView as the user would: from its anchor to its end.
void Select(TRichView& AView, const TSelection& ASelection) {
    if (!ASelection.Ends) {
        AView.selectAll();
        return;
    }
    const auto [anchor, position] = ASelection.Ends(AView);
    QTextCursor cursor(AView.document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    AView.setTextCursor(cursor);
}

}  // namespace

// Rows shown as paragraphs are copied (by the keys, the menu, or read as
// the selected text) as their tables are: selections that start, end or
// lie inside a row give what the same selection gives over the tables.
TEST_F(RichViewTest, ChoiceRowsShownAsParagraphsCopyAsTheirTables) {
    TRichView tables;
    ShowBeside(tables);
    view->SetChoiceRowsAsParagraphs(true);

    const auto documents = RowDocuments();
    const auto selections = RowSelections();
    for (const auto& [name, build] : documents) {
        SCOPED_TRACE(name);
        view->Clear();
        tables.Clear();
        build(view->Document());
        build(tables.Document());
        view->Format();
        tables.Format();
        ASSERT_GE(ExpectShownAsTables(*view), 3);
        for (const TSelection& selection : selections) {
            SCOPED_TRACE(selection.Name);
            TCopied copied[2];
            QString selected[2];
            TRichView* views[2] = {view.get(), &tables};
            for (int v = 0; v < 2; ++v) {
                TRichView& shown = *views[v];
                Select(shown, selection);
                QApplication::clipboard()->clear();
                QTest::keyClick(&shown, Qt::Key_C, Qt::ControlModifier);
                copied[v] = Clipboard();
                selected[v] = shown.SelectedText();
                // The menu's Copy gives the same.
                QApplication::clipboard()->clear();
                const std::unique_ptr<QMenu> menu(shown.createStandardContextMenu());
                QAction* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"));
                ASSERT_TRUE(copy);
                copy->trigger();
                EXPECT_EQ(Clipboard().Rtf, copied[v].Rtf);
            }
            EXPECT_FALSE(copied[1].Text.isEmpty());
            EXPECT_EQ(copied[0].Formats, copied[1].Formats);
            EXPECT_EQ(copied[0].Text, copied[1].Text);
            EXPECT_EQ(copied[0].Rtf, copied[1].Rtf);
            EXPECT_EQ(selected[0], selected[1]);
        }
    }
}

namespace {

// What assistive technology reads of AView, against what it reads of
// ATables showing the same document at the same size and scroll: role,
// state, text, every boundary and attribute run at every offset, and the
// rectangle of every character and the offset at its middle, on screen.
void ExpectReadAlike(TRichView& AView, TRichView& ATables) {
    // Qt warns of the places before the start and after the end that the
    // boundary reads look at, over both views alike.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& AMessage) {
            if (!AMessage.startsWith(QLatin1String("QTextCursor::setPosition: Position")))
                std::fprintf(stderr, "%s\n", qPrintable(AMessage));
        });
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&AView);
    QAccessibleInterface* tables = QAccessible::queryAccessibleInterface(&ATables);
    ASSERT_TRUE(shown && tables);
    EXPECT_EQ(shown->role(), tables->role());
    const QAccessible::State shownState = shown->state();
    const QAccessible::State tablesState = tables->state();
    EXPECT_EQ(std::memcmp(&shownState, &tablesState, sizeof shownState), 0);
    EXPECT_EQ(shown->text(QAccessible::Value), tables->text(QAccessible::Value));
    EXPECT_EQ(shown->childCount(), tables->childCount());
    QAccessibleTextInterface* shownText = shown->textInterface();
    QAccessibleTextInterface* tablesText = tables->textInterface();
    ASSERT_TRUE(shownText && tablesText);
    const int count = tablesText->characterCount();
    ASSERT_EQ(shownText->characterCount(), count);
    EXPECT_EQ(shownText->text(0, count), tablesText->text(0, count));

    const QPoint moved = ATables.viewport()->mapToGlobal(QPoint(0, 0)) - AView.viewport()->mapToGlobal(QPoint(0, 0));
    using TRead = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
    const std::pair<const char*, TRead> reads[] = {
        {"at", &QAccessibleTextInterface::textAtOffset},
        {"before", &QAccessibleTextInterface::textBeforeOffset},
        {"after", &QAccessibleTextInterface::textAfterOffset},
    };
    int differences = 0;
    for (int offset = 0; offset <= count && differences < 10; ++offset) {
        SCOPED_TRACE(offset);
        for (const QAccessible::TextBoundaryType type :
             {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
              QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary})
            for (const auto& [name, read] : reads) {
                int ends[4] = {-2, -2, -2, -2};
                const QString inShown = (shownText->*read)(offset, type, &ends[0], &ends[1]);
                const QString inTables = (tablesText->*read)(offset, type, &ends[2], &ends[3]);
                EXPECT_EQ(inShown, inTables) << name << " " << type;
                EXPECT_EQ(ends[0], ends[2]) << name << " " << type;
                EXPECT_EQ(ends[1], ends[3]) << name << " " << type;
                differences += inShown != inTables || ends[0] != ends[2] || ends[1] != ends[3];
            }
        int runs[4] = {-2, -2, -2, -2};
        EXPECT_EQ(shownText->attributes(offset, &runs[0], &runs[1]), tablesText->attributes(offset, &runs[2], &runs[3]));
        EXPECT_EQ(runs[0], runs[2]);
        EXPECT_EQ(runs[1], runs[3]);
        const QRect rect = tablesText->characterRect(offset);
        EXPECT_EQ(shownText->characterRect(offset), rect.isNull() ? rect : rect.translated(-moved));
        if (!rect.isEmpty()) {
            EXPECT_EQ(shownText->offsetAtPoint(rect.center() - moved), tablesText->offsetAtPoint(rect.center()));
        }
        differences += shownText->characterRect(offset) != (rect.isNull() ? rect : rect.translated(-moved));
    }
}

// The selection and the caret as read: count, ends (a second selection
// none) and caret.
std::vector<int> ReadSelection(TRichView& AView) {
    QAccessibleTextInterface& text = *QAccessible::queryAccessibleInterface(&AView)->textInterface();
    std::vector<int> read = {text.selectionCount(), 0, 0, -1, -1, text.cursorPosition()};
    text.selection(0, &read[1], &read[2]);
    text.selection(1, &read[3], &read[4]);
    return read;
}

}  // namespace

// Rows shown as paragraphs are read by assistive technology as their tables
// are read: the same text, boundaries, attributes, geometry, selection and
// caret as a view showing the tables; a selection or caret set through the
// reading selects what it selects there; nothing is typed into the view.
TEST_F(RichViewTest, ChoiceRowsShownAsParagraphsReadAsTheirTables) {
    // A view is read as it shows rows from the first time it is read: the
    // fixture's, shown already, reads as Qt reads the tables.
    TRichView rows;
    rows.SetChoiceRowsAsParagraphs(true);
    ShowBeside(rows);
    TRichView& tables = rows;
    TRichView* views[2] = {&rows, &tables};
    for (const auto& [name, build] : RowDocuments()) {
        SCOPED_TRACE(name);
        for (TRichView* each : views) {
            each->Clear();
            build(each->Document());
            each->Format();
        }
        ASSERT_GE(ExpectShownAsTables(rows), 3);
        ExpectReadAlike(rows, tables);

        for (const TSelection& selection : RowSelections()) {
            SCOPED_TRACE(selection.Name);
            for (TRichView* each : views)
                Select(*each, selection);
            EXPECT_EQ(ReadSelection(rows), ReadSelection(tables));
            // Painted from the tables the reading holds as well.
            EXPECT_TRUE(rows.grab().toImage() == tables.grab().toImage());
        }

        // Offsets of the read text, taken from the view showing the tables.
        const int second = PlaceOf(tables, QStringLiteral("second"), 2);
        const int three = PlaceOf(tables, QStringLiteral("Three"), 1);
        const int one = PlaceOf(tables, QStringLiteral("One"));
        const std::pair<int, int> set[] = {{second, three}, {three, one}, {second, second + 3}};
        for (const auto& [start, end] : set) {
            SCOPED_TRACE(start);
            for (TRichView* each : views)
                QAccessible::queryAccessibleInterface(each)->textInterface()->setSelection(0, start, end);
            EXPECT_EQ(rows.SelectedText(), tables.SelectedText());
            EXPECT_EQ(ReadSelection(rows), ReadSelection(tables));
            for (TRichView* each : views)
                QAccessible::queryAccessibleInterface(each)->textInterface()->removeSelection(0);
            EXPECT_EQ(ReadSelection(rows), ReadSelection(tables));
            for (TRichView* each : views)
                QAccessible::queryAccessibleInterface(each)->textInterface()->addSelection(end, start);
            EXPECT_EQ(ReadSelection(rows), ReadSelection(tables));
            for (TRichView* each : views)
                QAccessible::queryAccessibleInterface(each)->textInterface()->setCursorPosition(end);
            EXPECT_EQ(ReadSelection(rows), ReadSelection(tables));
        }
    }
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&rows);
    EXPECT_EQ(shown->editableTextInterface(), nullptr);

    // Scrolled, the rectangles follow; scrolling to a text scrolls there as
    // over the tables.
    for (TRichView* each : views) {
        each->resize(320, 90);
        each->SetVScrollPos(each->VScrollMax());
    }
    ASSERT_GT(rows.VScrollPos(), 0);
    ExpectReadAlike(rows, tables);
    const int start = PlaceOf(tables, QStringLiteral("Which"));
    for (TRichView* each : views)
        QAccessible::queryAccessibleInterface(each)->textInterface()->scrollToSubstring(start, start + 5);
    EXPECT_EQ(rows.VScrollPos(), tables.VScrollPos());
    EXPECT_LT(rows.VScrollPos(), rows.VScrollMax());
}

namespace {

// Question text over three rows, one text in two runs, text after.
void BuildHighlightedRows(TRichDocument& ADoc) {
    ADoc.AddText(QStringLiteral("Which of these?"), 1, 0);
    ADoc.AddBreak(2, QColor(255, 255, 255));
    ADoc.AddTable(WhiteRow(QStringLiteral("A."), QStringLiteral("One")), 0, QStringLiteral("1"));
    TRichTable second = WhiteRow(QStringLiteral("B."), QStringLiteral("The second "));
    second.Cell(0, 2).Document.AddText(QStringLiteral("choice"), 0, -1);
    ADoc.AddTable(second, 0, QStringLiteral("2"));
    ADoc.AddTable(WhiteRow(QStringLiteral("C."), QStringLiteral("Three")), 0, QStringLiteral("3"));
    ADoc.AddText(QStringLiteral("After the rows"), 0, 0);
}

QImage Grabbed(QWidget& AWidget) { return AWidget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// What the view's window holds now, as painted by the updates so far.
QImage OnScreen(QWidget& AWidget) {
    QCoreApplication::processEvents();
    QWidget& window = *AWidget.window();
    const QImage all = window.screen()->grabWindow(window.winId()).toImage();
    return all.copy(QRect(AWidget.mapTo(&window, QPoint(0, 0)), AWidget.size()))
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// A selection over rows shown as paragraphs is highlighted as over their
// tables: a selection leaving a row takes the whole row, one between two
// cells takes the cells, one inside a text only its characters.
TEST_F(RichViewTest, ChoiceRowsShownAsParagraphsHighlightAsTheirTables) {
    const std::vector<TSelection> selections = {
        {"everything", {}},
        {"inside one row's text",
         [](const TRichView& AView) {
             return std::pair(PlaceOf(AView, QStringLiteral("second"), 1), PlaceOf(AView, QStringLiteral("choice"), 3));
         }},
        {"from inside a row to a later row",
         [](const TRichView& AView) {
             return std::pair(PlaceOf(AView, QStringLiteral("second"), 2), PlaceOf(AView, QStringLiteral("Three"), 2));
         }},
        {"from inside a row to the text after",
         [](const TRichView& AView) {
             return std::pair(PlaceOf(AView, QStringLiteral("One"), 1), PlaceOf(AView, QStringLiteral("rows"), 2));
         }},
        {"from above the rows into a row",
         [](const TRichView& AView) {
             return std::pair(PlaceOf(AView, QStringLiteral("of these")), PlaceOf(AView, QStringLiteral("second"), 2));
         }},
        {"within a row from its letter into its text",
         [](const TRichView& AView) {
             return std::pair(PlaceOf(AView, QStringLiteral("B."), 1), PlaceOf(AView, QStringLiteral("second"), 3));
         }},
        {"a row's text back to its letter",
         [](const TRichView& AView) {
             return std::pair(PlaceOf(AView, QStringLiteral("choice"), 6), PlaceOf(AView, QStringLiteral("B.")));
         }},
    };
    view->activateWindow();
    view->setFocus();
    for (const TSelection& selection : selections) {
        SCOPED_TRACE(selection.Name);
        QImage grabs[2];
        QImage scrolled[2];  // short enough to scroll, at the end
        for (int asParagraphs = 0; asParagraphs < 2; ++asParagraphs) {
            view->SetChoiceRowsAsParagraphs(asParagraphs == 1);
            view->Clear();
            BuildHighlightedRows(view->Document());
            view->Format();
            ASSERT_EQ(ExpectShownAsTables(*view), asParagraphs == 1 ? 3 : 0);
            Select(*view, selection);
            grabs[asParagraphs] = Grabbed(*view);
            // What the updates painted is what a whole paint gives.
            EXPECT_TRUE(OnScreen(*view) == grabs[asParagraphs]);
            view->resize(320, 90);
            ASSERT_GT(view->VScrollMax(), 0);
            view->SetVScrollPos(view->VScrollMax());
            scrolled[asParagraphs] = Grabbed(*view);
            view->resize(320, 200);
        }
        EXPECT_TRUE(grabs[0] == grabs[1]);
        EXPECT_TRUE(scrolled[0] == scrolled[1]);
    }
}

// The highlight follows a drag of the mouse and the keys as it changes,
// and goes when the selection does.
TEST_F(RichViewTest, ChoiceRowsShownAsParagraphsHighlightFollowsTheSelection) {
    TRichView tables;
    ShowBeside(tables);
    view->SetChoiceRowsAsParagraphs(true);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->setFocus();
    BuildHighlightedRows(view->Document());
    BuildHighlightedRows(tables.Document());
    view->Format();
    tables.Format();
    ASSERT_EQ(ExpectShownAsTables(*view), 3);
    const QImage unselected = Grabbed(*view);
    ASSERT_TRUE(unselected == Grabbed(tables));

    // Points inside the letters of the texts, the same in both views.
    const auto inside = [this](const QString& AText, int AOffset) {
        QTextCursor cursor(view->document());
        cursor.setPosition(PlaceOf(*view, AText, AOffset));
        return view->cursorRect(cursor).center() + QPoint(1, 0);
    };
    const QPoint second = inside(QStringLiteral("second"), 2);
    const QPoint three = inside(QStringLiteral("Three"), 2);
    const QPoint after = inside(QStringLiteral("rows"), 2);
    const QPoint choice = inside(QStringLiteral("choice"), 3);
    const auto mouse = [](TRichView& AView, QEvent::Type AType, QPoint APoint) {
        const Qt::MouseButtons buttons = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(AType, APoint, AView.viewport()->mapToGlobal(APoint), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(AView.viewport(), &event);
    };
    struct TStep {
        const char* Name;
        QEvent::Type Type;
        QPoint Point;
    };
    const TStep drag[] = {
        {"pressed in a row", QEvent::MouseButtonPress, second},
        {"into a later row", QEvent::MouseMove, three},
        {"into the text after", QEvent::MouseMove, after},
        {"back into the first row", QEvent::MouseMove, choice},
        {"released there", QEvent::MouseButtonRelease, choice},
    };
    for (const TStep& step : drag) {
        SCOPED_TRACE(step.Name);
        mouse(*view, step.Type, step.Point);
        mouse(tables, step.Type, step.Point);
        const QImage shown = OnScreen(*view);
        EXPECT_TRUE(shown == Grabbed(*view));
        EXPECT_TRUE(shown == OnScreen(tables));
    }
    EXPECT_FALSE(Grabbed(*view) == unselected);

    // The keys move the selection's end through the rows and back.
    const std::pair<const char*, Qt::Key> keys[] = {
        {"down", Qt::Key_Down}, {"down again", Qt::Key_Down}, {"up", Qt::Key_Up},
        {"left", Qt::Key_Left}, {"up to the question", Qt::Key_Up}, {"down", Qt::Key_Down},
    };
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        QTest::keyClick(view.get(), key, Qt::ShiftModifier);
        EXPECT_TRUE(OnScreen(*view) == Grabbed(*view));
    }
    // Its colour follows the focus (given one colour without it).
    QPalette palette = view->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 200));
    view->setPalette(palette);
    const QImage focused = OnScreen(*view);
    EXPECT_TRUE(focused == Grabbed(*view));
    view->clearFocus();
    EXPECT_FALSE(OnScreen(*view) == focused);
    EXPECT_TRUE(OnScreen(*view) == Grabbed(*view));
    view->setFocus();
    EXPECT_TRUE(OnScreen(*view) == focused);
    // A click clears the selection and its highlight.
    mouse(*view, QEvent::MouseButtonPress, after);
    mouse(*view, QEvent::MouseButtonRelease, after);
    ASSERT_FALSE(view->textCursor().hasSelection());
    EXPECT_TRUE(OnScreen(*view) == unselected);
}

TEST_F(RichViewTest, ItemsInOneCellTablesAreFoundWhereTheyStand) {
    TRichDocument& doc = view->Document();
    TRichTable question = TextTable({QStringLiteral("Read the ")});
    question.Cell(0, 0).Document.AddText(QStringLiteral("example"), 18, -1, QStringLiteral("http://example.org/"));
    const int questionNo = doc.AddTable(question, 0);
    doc.AddBreak(2, QColor(255, 255, 255));
    radioA = new QRadioButton(view.get());
    const int row =
        doc.AddTable(ChoiceTable(QStringLiteral("A."), QStringLiteral("The choice")), 0, QStringLiteral("1"));
    view->SetControlWidget(doc.Item(row).Table()->Cell(0, 0).Document, 0, radioA);
    view->Format();
    ASSERT_EQ(ExpectShownAsTables(*view), 1);
    const TRichDocument& cell = doc.Item(questionNo).Table()->Cell(0, 0).Document;

    QSignalSpy down(view.get(), &TRichView::ItemMouseDown);
    QSignalSpy jump(view.get(), &TRichView::Jump);
    auto pointOf = [&](const QString& AText) {
        QTextCursor found = view->document()->find(AText);
        found.setPosition(found.selectionStart() + 2);
        return view->cursorRect(found).center();
    };
    const QPoint link = pointOf(QStringLiteral("example"));
    const TRichItemRef linkRef = view->ItemAt(link);
    EXPECT_EQ(linkRef.Document, &cell);
    EXPECT_EQ(linkRef.ItemNo, 1);
    EXPECT_EQ(linkRef.TopItemNo, questionNo);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, link);
    ASSERT_EQ(jump.count(), 1);
    EXPECT_EQ(jump.at(0).at(1).toString(), QStringLiteral("http://example.org/"));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOf(QStringLiteral("Read")));
    ASSERT_EQ(down.count(), 2);
    const TRichItemRef plain = down.at(1).at(0).value<TRichItemRef>();
    EXPECT_EQ(plain.Document, &cell);
    EXPECT_EQ(plain.ItemNo, 0);
    EXPECT_EQ(plain.TopItemNo, questionNo);
    EXPECT_EQ(jump.count(), 1);

    // Right of the short question, as right of its table, there is no item;
    // the choice row below is found through its own table.
    const QRect questionRect = view->ItemRect(questionNo);
    EXPECT_FALSE(view->ItemAt(QPoint(questionRect.right() + 20, link.y())).IsValid());
    const TRichItemRef rowRef = view->ItemAt(pointOf(QStringLiteral("The choice")));
    EXPECT_EQ(rowRef.TopItemNo, row);
    EXPECT_EQ(rowRef.Document, &doc.Item(row).Table()->Cell(0, 2).Document);
    EXPECT_TRUE(view->ItemRect(row).contains(radioA->geometry().center()));
}

TEST_F(RichViewTest, ReleasedWidgetsAreHiddenByTheNextFormatUnlessTakenBack) {
    BuildChoices();
    TRichDocument& doc = view->Document();
    view->ReleaseControlWidget(radioA);
    view->ReleaseControlWidget(radioB);
    // Until the next formatting they stay as they are.
    EXPECT_TRUE(radioA->isVisible());
    EXPECT_EQ(view->ControlWidget(&doc.Item(firstChoice).Table()->Cell(0, 0).Document, 0), nullptr);
    // A new document takes one back; the other goes out of sight, not away.
    doc.Clear();
    doc.AddText(QStringLiteral("Next question"), 0, 0);
    TRichTable row = ChoiceTable(QStringLiteral("A."), QStringLiteral("Only choice"));
    row.Cell(0, 0).Document.Items[0].Control->ViewKey = view->AddControlWidget(radioB);
    const int only = doc.AddTable(row, 0, QStringLiteral("1"));
    view->Format();
    EXPECT_TRUE(radioB->isVisible());
    EXPECT_EQ(view->ControlWidget(&doc.Item(only).Table()->Cell(0, 0).Document, 0), radioB.data());
    EXPECT_TRUE(view->ItemRect(only).contains(radioB->geometry().center()));
    ASSERT_FALSE(radioA.isNull());
    EXPECT_FALSE(radioA->isVisible());
    EXPECT_EQ(radioA->parentWidget(), view->viewport());
    // Formatting again leaves the released widget alone.
    radioA->show();
    view->Format();
    EXPECT_TRUE(radioA->isVisible());
}

namespace {

// 600 x 30, twice the view's width: navy with its last 3 columns magenta.
QImage WidePicture() {
    QImage image(600, 30, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 128));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 597; x < 600; ++x)
            image.setPixelColor(x, y, QColor(255, 0, 255));
    return image;
}

TRichTable PictureTable(const QStringList& ABefore, int APadding = 4) {
    TRichTable table(1, 1);
    table.SetCellSpacing(0);
    table.CellPadding = APadding;
    table.Cell(0, 0).Color = QColor(255, 249, 185);
    for (const QString& text : ABefore)
        table.Cell(0, 0).Document.AddText(text, 0, 0);
    table.Cell(0, 0).Document.AddPicture(TRichPicture::FromImage(WidePicture()), 0);
    return table;
}

}  // namespace

// A picture wider than the view makes the view scroll sideways as far as
// its right edge, wherever it stands: in a paragraph, in a table cell alone
// or after text (Qt would keep such a table at the view's width and cut the
// picture there), in a column of a choice row, in a table in a cell. Text
// outside the tables still wraps at the view's width, and at another width
// the tables are fitted anew.
TEST_F(RichViewTest, PicturesWiderThanTheViewWidenTheirTablesAndScroll) {
    const QString words = QStringLiteral("Look at the picture below and find the router. ").repeated(3);
    const std::vector<std::pair<const char*, std::function<void(TRichDocument&)>>> cases = {
        {"paragraph", [](TRichDocument& ADoc) { ADoc.AddPicture(TRichPicture::FromImage(WidePicture()), 0); }},
        {"alone in a cell", [](TRichDocument& ADoc) { ADoc.AddTable(PictureTable({}), 0); }},
        {"a paragraph of its own in a cell",
         [](TRichDocument& ADoc) { ADoc.AddTable(PictureTable({QStringLiteral("Answer:")}), 0); }},
        {"after text in the same paragraph",
         [&](TRichDocument& ADoc) {
             TRichTable table(1, 1);
             table.CellPadding = 3;
             table.Cell(0, 0).Document.AddText(words, 0, 0);
             table.Cell(0, 0).Document.AddPicture(TRichPicture::FromImage(WidePicture()), -1);
             ADoc.AddTable(table, 0);
         }},
        {"in a choice row",
         [](TRichDocument& ADoc) {
             TRichTable row = ChoiceTable(QStringLiteral("A."), QStringLiteral("This one:"));
             row.Cell(0, 2).Document.AddPicture(TRichPicture::FromImage(WidePicture()), 0);
             ADoc.AddTable(row, 0);
         }},
        {"in a table in a cell",
         [](TRichDocument& ADoc) {
             TRichTable outer(1, 1);
             outer.CellPadding = 2;
             outer.Cell(0, 0).Document.AddText(QStringLiteral("Exhibit"), 0, 0);
             outer.Cell(0, 0).Document.AddTable(PictureTable({QStringLiteral("inner")}), 0);
             ADoc.AddTable(outer, 0);
         }},
    };
    for (const auto& [name, build] : cases) {
        SCOPED_TRACE(name);
        view->Clear();
        build(view->Document());
        view->Document().AddText(words, 0, 0);
        view->Format();
        QWidget* viewport = view->viewport();
        const QPoint at = FirstPictureAt(*view);
        EXPECT_GE(view->HScrollMax(), at.x() + 600 - viewport->width());
        view->SetHScrollPos(view->HScrollMax());
        const QPoint scrolled = FirstPictureAt(*view);
        EXPECT_LE(scrolled.x() + 600, viewport->width());
        const QImage grab = viewport->grab().toImage();
        EXPECT_EQ(grab.pixelColor(scrolled.x() + 599, scrolled.y() + 15), QColor(255, 0, 255));
        EXPECT_EQ(grab.pixelColor(scrolled.x() + 596, scrolled.y() + 15), QColor(0, 0, 128));
        // The text after the table wraps at the view's width.
        const QTextBlock last = view->document()->lastBlock();
        ASSERT_GT(last.layout()->lineCount(), 1);
        EXPECT_LE(last.layout()->lineAt(0).width(), view->document()->textWidth());

        // Wide enough for the picture: nothing to scroll; narrow again: the same as at first.
        view->SetHScrollPos(0);
        view->resize(760, 200);
        EXPECT_EQ(view->HScrollMax(), 0);
        view->resize(320, 200);
        EXPECT_GE(view->HScrollMax(), at.x() + 600 - viewport->width());
        EXPECT_EQ(FirstPictureAt(*view), at);
    }
}

// A picture that fits changes nothing: the view does not scroll, and a table
// of automatic width stays as Qt lays it out.
TEST_F(RichViewTest, PicturesThatFitLeaveTheirTablesAsTheyAre) {
    TRichTable row = ChoiceTable(QStringLiteral("A."), QStringLiteral("This one:"));
    row.Cell(0, 2).Document.AddPicture(TRichPicture::FromImage(WidePicture().copy(0, 0, 150, 30)), 0);
    TRichDocument& doc = view->Document();
    const int rowNo = doc.AddTable(row, 0);
    TRichTable table = PictureTable({QStringLiteral("Answer:")});
    table.Cell(0, 0).Document.Items.back().Picture = TRichPicture::FromImage(WidePicture().copy(0, 0, 200, 30));
    const int tableNo = doc.AddTable(table, 0);
    view->Format();
    EXPECT_EQ(view->HScrollMax(), 0);
    EXPECT_EQ(ExpectShownAsTables(*view), 0);
    QTextDocument plain;
    RegisterRichControlHandler(plain, false);
    plain.setDefaultFont(view->document()->defaultFont());
    TRichQtMap map;
    RichDocumentToQt(doc, style, plain, &map);
    plain.rootFrame()->setFrameFormat(view->document()->rootFrame()->frameFormat());
    plain.setTextWidth(view->document()->textWidth());
    for (const int item : {rowNo, tableNo})
        EXPECT_EQ(view->ItemRect(item), plain.documentLayout()->frameBoundingRect(map.TopItems[size_t(item)].Table).toAlignedRect());
}
