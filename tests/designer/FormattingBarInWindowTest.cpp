// The Formatting bar as an author uses it in the main window: a word
// selected by keys in a text cell of a page, then a click on a font box and
// on an entry of its list, or the box's hot key with typing and Enter, or
// the list walked by keys; and a pending bold or italic kept while the
// author types on with pauses.

#include "DesignerWindowTestSupport.h"
#include "support/PictureChecks.h"
#include "designer/DesignerPrintFeatures.h"
#include "designer/MainFormUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/CaseStudyFrameUnit.h"
#include "editors/DesignFrameUnit.h"
#include "model/CaseStudyPageData.h"
#include "model/ZELQuestionContainer.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELRVFControlManager.h"
#include "editors/ZELdit.h"
#include "editors/core/StyleConversions.h"
#include "model/ZELQuestion.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QScrollBar>
#include <QFontMetricsF>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace zel {
namespace {

// How a font box is worked.
enum class TBoxWay { Click, HotKeyTyping, ListKeys };

const char* WayName(TBoxWay AWay) {
    switch (AWay) {
        case TBoxWay::Click: return "click";
        case TBoxWay::HotKeyTyping: return "hot key and typing";
        case TBoxWay::ListKeys: return "list by keys";
    }
    return "";
}

class FormattingBarInWindowTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("formatting.zel"), WindowDatabase());
        InstallDesignerPrintFeatures(*Window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    virtual TSQLiteDatabase* WindowDatabase() { return nullptr; }

    QComboBox* StyleBox() { return Window->findChild<QComboBox*>(QStringLiteral("tbFormattingFontStyle")); }
    QComboBox* SizeBox() { return Window->findChild<QComboBox*>(QStringLiteral("tbFormattingFontSize")); }
    QAction* Command(const char* AName) { return Window->findChild<QAction*>(QString::fromLatin1(AName)); }
    TDesignFrame* Page() { return Window->FrameCollection().VisibleDesignFrame(); }

    // The rich-text cells of the page as it is shown, in page order.
    std::vector<TZELdit*> TextCells() {
        std::vector<TZELdit*> cells;
        if (TDesignFrame* page = Page())
            for (TZELdit* cell : page->findChildren<TZELdit*>())
                if (cell->isVisible() && !cell->isReadOnly() && cell->PlainTextMark != kPlainTextMark)
                    cells.push_back(cell);
        return cells;
    }

    // Where a person's keys go: the open list, or the widget with the focus.
    static QWidget* KeyTarget() {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget();
    }
    static void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = {}) {
        QWidget* target = KeyTarget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, AKey, AModifiers);
        QApplication::processEvents();
    }
    static void Type(const QString& AText) {
        QWidget* target = KeyTarget();
        ASSERT_NE(target, nullptr);
        QTest::keyClicks(target, AText);
        QApplication::processEvents();
    }

    // A click on ABox while its list is open, as the window system gives
    // it: to the list, which closes without a choice.
    static void ClickOpenBox(QComboBox* ABox) {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->mapFromGlobal(ABox->mapToGlobal(ABox->rect().center())));
        QApplication::processEvents();
    }

    // A click at the end of the cell's last line, as the author starts typing.
    static void ClickInto(TZELdit* ACell) {
        for (QWidget* parent = ACell->parentWidget(); parent; parent = parent->parentWidget())
            if (auto* stack = qobject_cast<TCellStack*>(parent)) {
                stack->ensureWidgetVisible(ACell);
                break;
            }
        QApplication::processEvents();
        QWidget* viewport = ACell->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 4, viewport->height() - 6));
        QApplication::processEvents();
        ASSERT_TRUE(ACell->hasFocus());
        Key(Qt::Key_End, Qt::ControlModifier);
    }

    // The text style of the first text item that holds AText.
    static TFontInfo FontOf(TZELdit* ACell, const QString& AText) {
        const TRichDocument document = ACell->GetDocument();
        TFontInfo found;
        bool seen = false;
        document.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
            const TRichItem& item = ADoc.Items[AItemNo];
            if (!seen && item.IsText() && item.Text.contains(AText)) {
                found = ACell->Style()->TextStyleOrDefault(item.StyleNo);
                seen = true;
            }
            return true;
        });
        EXPECT_TRUE(seen) << "no text item holds " << AText.toStdString();
        return found;
    }

    // The box's entry AIndex chosen the way given, with the text's
    // selection as it stands.
    void Choose(QComboBox* ABox, int AIndex, TBoxWay AWay) {
        switch (AWay) {
            case TBoxWay::Click: {
                QTest::mouseClick(ABox, Qt::LeftButton, {}, ABox->rect().center());
                QTest::qWait(100);
                QAbstractItemView* list = ABox->view();
                ASSERT_TRUE(list->isVisible());
                // The pointer goes down the list to the entry, then clicks.
                const QRect item = list->visualRect(list->model()->index(AIndex, 0));
                QTest::mouseMove(list->viewport(), item.center());
                QTest::qWait(50);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
                break;
            }
            case TBoxWay::HotKeyTyping: {
                Key(ABox == SizeBox() ? Qt::Key_P : Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
                // The author reads the list before typing into it.
                QTest::qWait(500);
                ASSERT_TRUE(ABox->view()->isVisible());
                Type(ABox->itemText(AIndex).left(3));
                Key(Qt::Key_Return);
                break;
            }
            case TBoxWay::ListKeys: {
                QTest::mouseClick(ABox, Qt::LeftButton, {}, ABox->rect().center());
                QTest::qWait(150);
                ASSERT_TRUE(ABox->view()->isVisible());
                Key(Qt::Key_Home);
                for (int i = 0; i < AIndex; ++i)
                    Key(Qt::Key_Down);
                Key(Qt::Key_Return);
                break;
            }
        }
        QTest::qWait(50);
    }

    // The Insert Picture button clicked, and AFile typed into the dialog's
    // name field with Enter (an empty name: Escape). Answers the folder the
    // dialog started in; the focus is back in the cell afterwards.
    QString InsertPictureByDialog(TZELdit* ACell, const QString& AFile) {
        QAction* insert = Command("acEditInsertPicture");
        QWidget* button = nullptr;
        for (QToolBar* bar : Window->findChildren<QToolBar*>())
            if (QWidget* widget = bar->widgetForAction(insert); widget && widget->isVisible())
                button = widget;
        EXPECT_NE(button, nullptr);
        if (!button)
            return QString();
        QString folder;
        bool answered = false;
        // The dialog is answered once it shows with its focus, however late
        // a loaded machine shows it; the loop goes on meanwhile, since the
        // command may pass through it before the dialog opens.
        QTimer look;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->focusWidget()) {
                if (waited.elapsed() > 60000)
                    look.stop();
                return;
            }
            look.stop();
            folder = dialog->directory().absolutePath();
            if (AFile.isEmpty()) {
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
            } else {
                QTest::keyClicks(dialog->focusWidget(), AFile);
                QTest::qWait(100);
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            }
            answered = true;
        });
        look.start(50);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(200);
        EXPECT_TRUE(answered);
        // The window takes the focus back once the dialog is gone (offscreen
        // there is no window manager to give it back its activation).
        if (!Window->isActiveWindow())
            QApplication::setActiveWindow(Window.get());
        EXPECT_TRUE(QTest::qWaitFor([ACell] { return ACell->hasFocus(); }, 3000));
        return folder;
    }

    // Types "alpha beta" at the end of the cell and selects "beta" by keys.
    void TypeAndSelectLastWord(TZELdit* ACell) {
        ClickInto(ACell);
        Type(QStringLiteral(" alpha beta"));
        Key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(ACell->SelectedText(), QStringLiteral("beta"));
    }

    void PendingLookHolds(Qt::Key AKey, const char* ACommand, bool (TFontInfo::*AHolds)() const);

    void ExpectBarOn() {
        EXPECT_TRUE(Command("acFormattingBold")->isEnabled());
        EXPECT_TRUE(StyleBox()->isEnabled());
        EXPECT_TRUE(SizeBox()->isEnabled());
        EXPECT_FALSE(StyleBox()->currentText().isEmpty());
        EXPECT_FALSE(SizeBox()->currentText().isEmpty());
    }
};

const int kSizes[] = {8, 10, 12};

// The word selected by keys takes each size and each font through the
// boxes, whichever way a box is worked, and the bar stays on showing the
// look at the caret.
TEST_F(FormattingBarInWindowTest, EachWayOfWorkingABoxChangesTheSelectedWord) {
    for (const TBoxWay way : {TBoxWay::Click, TBoxWay::HotKeyTyping, TBoxWay::ListKeys}) {
        SCOPED_TRACE(WayName(way));
        AddQuestion(qtSingleChoice);
        ASSERT_FALSE(TextCells().empty());
        TZELdit* cell = TextCells().front();
        TypeAndSelectLastWord(cell);
        // Small, Large, Normal: each one a change from the one before.
        for (const int entry : {0, 2, 1}) {
            Choose(SizeBox(), entry, way);
            ASSERT_TRUE(cell->hasFocus());
            EXPECT_EQ(cell->SelectedText(), QStringLiteral("beta"));
            EXPECT_EQ(FontOf(cell, QStringLiteral("beta")).Size, kSizes[entry]);
            EXPECT_EQ(SizeBox()->currentIndex(), entry);
            ExpectBarOn();
        }
        Choose(StyleBox(), 1, way);
        EXPECT_EQ(FontOf(cell, QStringLiteral("beta")).FontName, QStringLiteral("Courier New"));
        EXPECT_EQ(StyleBox()->currentText(), QStringLiteral("Monospaced Font"));
        EXPECT_TRUE(Command("acFormattingFontMonowidthHotKey")->isChecked());
        Choose(StyleBox(), 0, way);
        EXPECT_EQ(FontOf(cell, QStringLiteral("beta")).FontName, QStringLiteral("Arial"));
        EXPECT_EQ(StyleBox()->currentText(), QStringLiteral("Ordinary Font"));
        EXPECT_FALSE(Command("acFormattingFontMonowidthHotKey")->isChecked());
        // The word before kept its look, and the caret off the selection
        // shows the look typing takes there.
        EXPECT_EQ(FontOf(cell, QStringLiteral("alpha")).Size, 10);
        Key(Qt::Key_End);
        EXPECT_EQ(SizeBox()->currentText(), QStringLiteral("Normal"));
        ExpectBarOn();
    }
}

// Every rich-text cell of every kind's page (question, explanation and
// choices): Large and Monospaced through the boxes, the ways taking turns.
TEST_F(FormattingBarInWindowTest, EveryTextCellOfEveryPageTakesTheBoxes) {
    const quint8 kinds[] = {qtSingleChoice,        qtMultipleChoice, qtSelectAndPlace, qtPointAndShoot, qtCreateATree,
                            qtBuildListAndReorder, qtDropAndConnect, qtFillInTheBlank, qtHotArea};
    int turn = 0;
    for (const quint8 kind : kinds) {
        AddQuestion(kind);
        const std::vector<TZELdit*> cells = TextCells();
        ASSERT_GE(cells.size(), 2u) << "kind " << int(kind);
        for (size_t c = 0; c < cells.size(); ++c) {
            TZELdit* cell = cells[c];
            const TBoxWay way = TBoxWay(turn++ % 3);
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", cell " << c << ", " << WayName(way));
            TypeAndSelectLastWord(cell);
            Choose(SizeBox(), 2, way);
            Choose(StyleBox(), 1, way);
            ASSERT_TRUE(cell->hasFocus());
            const TFontInfo font = FontOf(cell, QStringLiteral("beta"));
            EXPECT_EQ(font.Size, 12);
            EXPECT_EQ(font.FontName, QStringLiteral("Courier New"));
            EXPECT_EQ(FontOf(cell, QStringLiteral("alpha")).FontName, QStringLiteral("Arial"));
            EXPECT_EQ(SizeBox()->currentText(), QStringLiteral("Large"));
            EXPECT_EQ(StyleBox()->currentText(), QStringLiteral("Monospaced Font"));
            ExpectBarOn();
        }
    }
}

// While a box has the focus the cell's selection is still drawn in the
// highlight colour; the cell taking the focus back gives it its own colours
// again, and the edit never ended meanwhile.
TEST_F(FormattingBarInWindowTest, TheSelectionStaysInSightWhileABoxIsOpen) {
    AddQuestion(qtSingleChoice);
    ASSERT_FALSE(TextCells().empty());
    TZELdit* cell = TextCells().front();
    TypeAndSelectLastWord(cell);
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const auto highlighted = [&] {
        const QImage image = cell->viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)) == highlight;
        return count;
    };
    ASSERT_GT(highlighted(), 20);
    for (QComboBox* box : {SizeBox(), StyleBox()}) {
        SCOPED_TRACE(box->objectName().toStdString());
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QTest::qWait(150);
        ASSERT_TRUE(box->view()->isVisible());
        EXPECT_FALSE(cell->hasFocus());
        EXPECT_TRUE(Window->RVFControlManager().EditInRichTextMode());
        EXPECT_GT(highlighted(), 20);
        ExpectBarOn();
        // Closed without a choice (a second click on the box), the box keeps
        // the focus, and the selection still shows; Escape hands the keys
        // back to the text.
        ClickOpenBox(box);
        QTest::qWait(100);
        EXPECT_FALSE(box->view()->isVisible());
        EXPECT_TRUE(box->hasFocus());
        EXPECT_GT(highlighted(), 20);
        ExpectBarOn();
        Key(Qt::Key_Escape);
        EXPECT_TRUE(cell->hasFocus());
        EXPECT_EQ(cell->SelectedText(), QStringLiteral("beta"));
    }
    EXPECT_EQ(cell->palette().color(QPalette::Inactive, QPalette::Highlight),
              QApplication::palette().color(QPalette::Active, QPalette::Button));

    // From a box to the exam tree: the edit ends and the bar goes off.
    QTest::mouseClick(SizeBox(), Qt::LeftButton, {}, SizeBox()->rect().center());
    QTest::qWait(150);
    ClickOpenBox(SizeBox());
    QTest::qWait(100);
    ASSERT_FALSE(SizeBox()->view()->isVisible());
    ASSERT_TRUE(SizeBox()->hasFocus());
    test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(0));
    QTest::qWait(100);
    EXPECT_FALSE(Window->RVFControlManager().EditInProgress());
    EXPECT_FALSE(SizeBox()->isEnabled());
    EXPECT_TRUE(SizeBox()->currentText().isEmpty());
}

// Escape in a box, its list open (by the hot key or a click) or closed,
// leaves as a choice does but changes nothing: the keys are the text's
// again, on its selection. Letters typed next once stayed in the box, where
// "s" made the word Small and "m" Monospaced, or were lost.
TEST_F(FormattingBarInWindowTest, EscapeInABoxGivesTheKeysBackToTheTextAndChangesNothing) {
    enum class TOpen { HotKey, Click, ClickTwice };
    const struct {
        const char* Name;
        bool Size;
        TOpen Open;
    } cases[] = {
        {"Ctrl+Shift+P", true, TOpen::HotKey},
        {"Ctrl+Shift+F", false, TOpen::HotKey},
        {"a click on the size box", true, TOpen::Click},
        {"a click on the style box", false, TOpen::Click},
        {"the size box with its list closed", true, TOpen::ClickTwice},
        {"the style box with its list closed", false, TOpen::ClickTwice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AddQuestion(qtSingleChoice);
        ASSERT_FALSE(TextCells().empty());
        TZELdit* cell = TextCells().front();
        TypeAndSelectLastWord(cell);
        QComboBox* box = c.Size ? SizeBox() : StyleBox();
        if (c.Open == TOpen::HotKey) {
            Key(c.Size ? Qt::Key_P : Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        }
        // The author looks at the list, then thinks better of it.
        QTest::qWait(300);
        ASSERT_TRUE(box->view()->isVisible());
        if (c.Open == TOpen::ClickTwice) {
            ClickOpenBox(box);
            QTest::qWait(100);
            ASSERT_FALSE(box->view()->isVisible());
            ASSERT_TRUE(box->hasFocus());
        }
        Key(Qt::Key_Escape);
        QTest::qWait(100);
        EXPECT_FALSE(box->view()->isVisible());
        ASSERT_TRUE(cell->hasFocus());
        EXPECT_EQ(cell->SelectedText(), QStringLiteral("beta"));
        EXPECT_EQ(SizeBox()->currentText(), QStringLiteral("Normal"));
        EXPECT_EQ(StyleBox()->currentText(), QStringLiteral("Ordinary Font"));
        ExpectBarOn();
        // What is typed next replaces the word, in the text's own look.
        Type(QStringLiteral("sm"));
        QTest::qWait(100);
        const QString text = cell->GetDocument().PlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("alpha sm"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("beta")));
        const TFontInfo typed = FontOf(cell, QStringLiteral("sm"));
        EXPECT_EQ(typed.Size, 10);
        EXPECT_EQ(typed.FontName, QStringLiteral("Arial"));
        EXPECT_EQ(FontOf(cell, QStringLiteral("alpha")).Size, 10);
        EXPECT_EQ(SizeBox()->currentText(), QStringLiteral("Normal"));
        EXPECT_EQ(StyleBox()->currentText(), QStringLiteral("Ordinary Font"));
    }
}

// Ctrl+B or Ctrl+I at the caret, then words typed with pauses between them
// and over a line end: all of them take the look, in a new question's empty
// text and after words already there; toggled off, what follows is plain.
void FormattingBarInWindowTest::PendingLookHolds(Qt::Key AKey, const char* ACommand, bool (TFontInfo::*AHolds)() const) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "after text" : "in an empty text");
        TTreeNode* node = AddQuestion(qtSingleChoice);
        ASSERT_FALSE(TextCells().empty());
        TZELdit* cell = TextCells().front();
        ASSERT_TRUE(cell->GetDocument().PlainText().trimmed().isEmpty());
        if (existing) {
            ClickInto(cell);
            Type(QStringLiteral("plain words "));
            // Elsewhere and back, as the author comes to an existing text.
            test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(0));
            test::ClickTreeNode(Window->ExamTreeView(), node);
            ASSERT_FALSE(TextCells().empty());
            cell = TextCells().front();
        }
        ClickInto(cell);
        Key(AKey, Qt::ControlModifier);
        EXPECT_TRUE(Command(ACommand)->isChecked());
        Type(QStringLiteral("wordone"));
        QTest::qWait(1500);
        Type(QStringLiteral(" wordtwo"));
        QTest::qWait(1500);
        Key(Qt::Key_Return);
        Type(QStringLiteral("wordthree"));
        QTest::qWait(200);
        for (const char* word : {"wordone", "wordtwo", "wordthree"})
            EXPECT_TRUE((FontOf(cell, QString::fromLatin1(word)).*AHolds)()) << word;
        EXPECT_TRUE(Command(ACommand)->isChecked());
        Key(AKey, Qt::ControlModifier);
        Type(QStringLiteral(" wordfour"));
        QTest::qWait(200);
        EXPECT_FALSE((FontOf(cell, QStringLiteral("wordfour")).*AHolds)());
        EXPECT_FALSE(Command(ACommand)->isChecked());
        if (existing) {
            EXPECT_FALSE((FontOf(cell, QStringLiteral("plain")).*AHolds)());
        }
    }
}

TEST_F(FormattingBarInWindowTest, APendingBoldHoldsAcrossPauses) {
    PendingLookHolds(Qt::Key_B, "acFormattingBold", &TFontInfo::Bold);
}

TEST_F(FormattingBarInWindowTest, APendingItalicHoldsAcrossPauses) {
    PendingLookHolds(Qt::Key_I, "acFormattingItalic", &TFontInfo::Italic);
}

// Where an author meets a text cell first, each with Ctrl+B pressed before
// anything is typed there: a new question's empty text shown again after
// another node, its explanation after a line end, a choice, the exam's
// description, and the question text with the file saved (Ctrl+S) in the
// pause between the words; typed key by key and through an input method's
// preedit and commit. Every word typed after it stays bold.
TEST_F(FormattingBarInWindowTest, APendingBoldHoldsInEveryFirstState) {
    enum TState { stShownAgain, stExplanationAfterEnter, stChoice, stDescription, stSavedInPause, stInputMethod };
    const struct {
        TState State;
        const char* Name;
    } states[] = {{stShownAgain, "empty question shown again"},
                  {stExplanationAfterEnter, "explanation after a line end"},
                  {stChoice, "a choice"},
                  {stDescription, "the exam's description"},
                  {stSavedInPause, "saved in the pause"},
                  {stInputMethod, "through an input method"}};
    for (const auto& row : states) {
        SCOPED_TRACE(row.Name);
        TZELdit* cell = nullptr;
        if (row.State == stDescription) {
            test::ClickTreeNode(Window->ExamTreeView(), Window->ExamFile().ExamTree().FirstTop());
            ASSERT_FALSE(TextCells().empty());
            cell = TextCells().front();
            ClickInto(cell);
            Type(QStringLiteral("plain "));
        } else {
            TTreeNode* node = AddQuestion(qtSingleChoice);
            if (row.State == stShownAgain) {
                test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(0));
                test::ClickTreeNode(Window->ExamTreeView(), node);
            }
            const std::vector<TZELdit*> cells = TextCells();
            ASSERT_GE(cells.size(), 3u);
            cell = row.State == stChoice ? cells[1] : row.State == stExplanationAfterEnter ? cells.back() : cells.front();
            ClickInto(cell);
            if (row.State == stExplanationAfterEnter) {
                Type(QStringLiteral("plain"));
                Key(Qt::Key_Return);
            }
        }
        Key(Qt::Key_B, Qt::ControlModifier);
        ASSERT_TRUE(Command("acFormattingBold")->isChecked());
        const QString words[] = {QStringLiteral("wordone"), QStringLiteral(" wordtwo")};
        for (const QString& word : words) {
            if (row.State == stInputMethod) {
                // Shown as preedit while it is typed, then committed.
                QString typed;
                for (const QChar c : word) {
                    typed += c;
                    QInputMethodEvent preedit(
                        typed, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, typed.size(), 1, QVariant())});
                    QApplication::sendEvent(cell, &preedit);
                    QTest::qWait(20);
                }
                QInputMethodEvent commit;
                commit.setCommitString(typed);
                QApplication::sendEvent(cell, &commit);
            } else {
                Type(word);
            }
            QTest::qWait(400);
            if (row.State == stSavedInPause && &word == &words[0]) {
                Key(Qt::Key_S, Qt::ControlModifier);
                ASSERT_TRUE(QFileInfo::exists(Path));
                ASSERT_TRUE(cell->hasFocus());
            }
            QTest::qWait(900);
        }
        Key(Qt::Key_Return);
        Type(QStringLiteral("wordthree"));
        QTest::qWait(200);
        for (const char* word : {"wordone", "wordtwo", "wordthree"})
            EXPECT_TRUE(FontOf(cell, QString::fromLatin1(word)).Bold()) << word;
        EXPECT_TRUE(Command("acFormattingBold")->isChecked());
        if (row.State == stDescription || row.State == stExplanationAfterEnter) {
            EXPECT_FALSE(FontOf(cell, QStringLiteral("plain")).Bold());
        }
    }
}

// A picture put in first through Insert Picture (its file typed into the
// dialog), then Ctrl+B with the caret after the picture or before it: the
// picture is no word to make bold, so the words typed next take the look.
TEST_F(FormattingBarInWindowTest, APendingBoldHoldsBesideAPicture) {
    const QString picture = QFileInfo(Path).dir().filePath(QStringLiteral("dot.png"));
    QImage dot(12, 10, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(picture));
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "caret before the picture" : "caret after the picture");
        AddQuestion(qtSingleChoice);
        TZELdit* cell = TextCells().front();
        ClickInto(cell);
        InsertPictureByDialog(cell, picture);
        ASSERT_TRUE(cell->hasFocus());
        ASSERT_TRUE(cell->toPlainText().contains(QChar::ObjectReplacementCharacter));
        if (before)
            Key(Qt::Key_Home);
        Key(Qt::Key_B, Qt::ControlModifier);
        EXPECT_TRUE(Command("acFormattingBold")->isChecked());
        Type(QStringLiteral("wordone"));
        QTest::qWait(1200);
        Type(QStringLiteral(" wordtwo"));
        QTest::qWait(200);
        for (const char* word : {"wordone", "wordtwo"})
            EXPECT_TRUE(FontOf(cell, QString::fromLatin1(word)).Bold()) << word;
        EXPECT_TRUE(Command("acFormattingBold")->isChecked());
    }
}

// Insert Picture at the end of the question's line of text, on the page as
// the window shows it: a picture that goes on to a line of its own starts
// right under the text (not a picture's height below it), and one wider
// than the cell is shown whole, its right edge inside the cell.
TEST_F(FormattingBarInWindowTest, AnInsertedPictureStandsUnderTheTextAndWholeInItsCell) {
    const QColor red(255, 0, 0);
    const QColor magenta(255, 0, 255);
    for (const QSize size : {QSize(700, 300), QSize(2400, 300)}) {
        SCOPED_TRACE(size.width());
        const QString file = QFileInfo(Path).dir().filePath(QStringLiteral("plan%1.png").arg(size.width()));
        QImage plan(size, QImage::Format_RGB32);
        plan.fill(red);
        for (int y = 0; y < size.height(); ++y)
            for (int x = size.width() - 60; x < size.width(); ++x)
                plan.setPixelColor(x, y, magenta);
        ASSERT_TRUE(plan.save(file));
        AddQuestion(qtSingleChoice);
        TZELdit* cell = TextCells().front();
        ClickInto(cell);
        Type(QStringLiteral("Which room of the plan is the server room?"));
        InsertPictureByDialog(cell, file);
        ASSERT_TRUE(cell->hasFocus());
        QTest::qWait(100);
        const QImage drawn = cell->viewport()->grab().toImage();
        const QRect shown = test::ColorBox(drawn, red);
        ASSERT_FALSE(shown.isEmpty());
        const qreal textLine = QFontMetricsF(cell->document()->defaultFont()).height();
        EXPECT_LT(shown.top(), 4 * textLine);
        EXPECT_FALSE(test::ColorBox(drawn, magenta).isEmpty()) << "the picture's right part is cut off";
        EXPECT_EQ(cell->horizontalScrollBar()->value(), 0);
    }
}

// What may happen while the author pauses after Ctrl+B: the window loses
// its activation to another one and gets it back (the bar goes off and comes
// back showing bold), the pointer rests over the exam tree and over the
// text, Ctrl is let go only after the pause; and a question made through
// the New Question dialog, the second in a row, typed into without a click.
TEST_F(FormattingBarInWindowTest, APendingBoldOutlastsWhatHappensInThePause) {
    enum TState { stDeactivated, stPointerRests, stControlLetGoLate, stNewQuestionDialog };
    const struct {
        TState State;
        const char* Name;
    } states[] = {{stDeactivated, "window deactivated in the pause"},
                  {stPointerRests, "pointer resting over the tree and the text"},
                  {stControlLetGoLate, "Ctrl let go after the pause"},
                  {stNewQuestionDialog, "second question of the New Question dialog"}};
    QAction* bold = Command("acFormattingBold");
    for (const auto& row : states) {
        SCOPED_TRACE(row.Name);
        TZELdit* cell = nullptr;
        if (row.State == stNewQuestionDialog) {
            test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(Exam()->ChildCount() - 1));
            for (int i = 0; i < 2; ++i) {
                // The dialog's default type is taken with Enter.
                QTimer::singleShot(300, [] {
                    if (QWidget* dialog = QApplication::activeModalWidget())
                        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
                });
                Key(Qt::Key_Q, Qt::ControlModifier);
                // Offscreen no window manager hands the activation back.
                if (!Window->isActiveWindow())
                    QApplication::setActiveWindow(Window.get());
                QTest::qWait(50);
            }
            ASSERT_FALSE(TextCells().empty());
            cell = TextCells().front();
            ASSERT_TRUE(QTest::qWaitFor([cell] { return cell->hasFocus(); }, 3000));
        } else {
            AddQuestion(qtSingleChoice);
            ASSERT_FALSE(TextCells().empty());
            cell = TextCells().front();
            ClickInto(cell);
        }
        if (row.State == stControlLetGoLate) {
            QWidget* target = KeyTarget();
            QTest::keyPress(target, Qt::Key_Control);
            QTest::keyClick(target, Qt::Key_B, Qt::ControlModifier);
            QTest::qWait(800);
            QTest::keyRelease(target, Qt::Key_Control, Qt::ControlModifier);
        } else {
            Key(Qt::Key_B, Qt::ControlModifier);
        }
        ASSERT_TRUE(bold->isChecked());
        Type(QStringLiteral("wordone"));
        if (row.State == stDeactivated) {
            QApplication::setActiveWindow(nullptr);
            QTest::qWait(400);
            EXPECT_FALSE(cell->hasFocus());
            EXPECT_FALSE(bold->isEnabled());
            QApplication::setActiveWindow(Window.get());
            ASSERT_TRUE(QTest::qWaitFor([cell] { return cell->hasFocus(); }, 3000));
            EXPECT_TRUE(bold->isChecked());
        } else if (row.State == stPointerRests) {
            QTest::mouseMove(Window->ExamTreeView()->viewport());
            QTest::qWait(1200);
            QTest::mouseMove(cell->viewport(), QPoint(30, 8));
        }
        QTest::qWait(1200);
        Type(QStringLiteral(" wordtwo"));
        Key(Qt::Key_Return);
        Type(QStringLiteral("wordthree"));
        for (const char* word : {"wordone", "wordtwo", "wordthree"})
            EXPECT_TRUE(FontOf(cell, QString::fromLatin1(word)).Bold()) << word;
        EXPECT_TRUE(bold->isChecked());
    }
}

// A testlet's overview and a page of its case study are text cells like the
// question's: the boxes change the word selected there.
TEST_F(FormattingBarInWindowTest, CaseStudyOverviewAndPagesTakeTheBoxes) {
    Window->Action(QStringLiteral("acFileNewCaseStudyExam"))->trigger();
    QApplication::processEvents();
    TTreeNode* exam = Exam();
    ASSERT_NE(exam, nullptr);
    Window->SelectNodes({exam}, exam);
    Window->NewQuestionSet(true);
    QApplication::processEvents();
    TTreeNode* node = Window->ExamFile().CurrentNode;
    auto* testlet = dynamic_cast<TZELTestlet*>(HolderOfNode(node));
    ASSERT_NE(testlet, nullptr);
    // A page of the case study, as the Tabs dialog adds it.
    auto page = std::make_unique<TCaseStudyPageData>();
    page->Caption = QStringLiteral("Network");
    testlet->AddPageData(std::move(page));
    test::ClickTreeNode(Window->ExamTreeView(), exam);
    test::ClickTreeNode(Window->ExamTreeView(), node);
    auto* frame = dynamic_cast<designer::TCaseStudyFrame*>(Page());
    ASSERT_NE(frame, nullptr);

    TZELdit* overview = frame->OverviewEditor();
    ASSERT_TRUE(overview->isVisible());
    TypeAndSelectLastWord(overview);
    Choose(SizeBox(), 0, TBoxWay::Click);
    Choose(StyleBox(), 1, TBoxWay::HotKeyTyping);
    EXPECT_EQ(FontOf(overview, QStringLiteral("beta")).Size, 8);
    EXPECT_EQ(FontOf(overview, QStringLiteral("beta")).FontName, QStringLiteral("Courier New"));
    ExpectBarOn();

    // Ctrl+Tab to the Case Study tab, where the page's text is.
    Key(Qt::Key_Tab, Qt::ControlModifier);
    QTest::qWait(100);
    const std::vector<designer::TCaseStudyPage*> pages = frame->CaseStudyEditFrame()->Pages();
    ASSERT_EQ(pages.size(), 1u);
    TZELdit* text = pages.front()->PageEditor();
    ASSERT_TRUE(text->isVisible());
    TypeAndSelectLastWord(text);
    Choose(SizeBox(), 2, TBoxWay::ListKeys);
    Choose(StyleBox(), 1, TBoxWay::Click);
    EXPECT_EQ(FontOf(text, QStringLiteral("beta")).Size, 12);
    EXPECT_EQ(FontOf(text, QStringLiteral("beta")).FontName, QStringLiteral("Courier New"));
    EXPECT_EQ(FontOf(text, QStringLiteral("alpha")).Size, 10);
    ExpectBarOn();
}

// The exam's description, on the file's own page, is a text cell too: a
// new author's first text takes Ctrl+B across a pause and the boxes.
TEST_F(FormattingBarInWindowTest, TheExamDescriptionTakesTheBarLikeAQuestion) {
    test::ClickTreeNode(Window->ExamTreeView(), Window->ExamFile().ExamTree().FirstTop());
    QTest::qWait(100);
    auto* page = dynamic_cast<TPropertiesFrame*>(Page());
    ASSERT_NE(page, nullptr);
    TZELdit* description = page->DescriptionRichViewEdit();
    ASSERT_TRUE(description->isVisible());
    QTest::mouseClick(description->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QApplication::processEvents();
    ASSERT_TRUE(description->hasFocus());
    ExpectBarOn();
    Key(Qt::Key_B, Qt::ControlModifier);
    Type(QStringLiteral("boldone"));
    QTest::qWait(1500);
    Type(QStringLiteral(" boldtwo"));
    QTest::qWait(100);
    for (const char* word : {"boldone", "boldtwo"})
        EXPECT_TRUE(FontOf(description, QString::fromLatin1(word)).Bold()) << word;
    Key(Qt::Key_B, Qt::ControlModifier);
    Type(QStringLiteral(" alpha beta"));
    Key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(description->SelectedText(), QStringLiteral("beta"));
    Choose(SizeBox(), 2, TBoxWay::Click);
    Choose(StyleBox(), 1, TBoxWay::ListKeys);
    EXPECT_EQ(FontOf(description, QStringLiteral("beta")).Size, 12);
    EXPECT_EQ(FontOf(description, QStringLiteral("beta")).FontName, QStringLiteral("Courier New"));
    EXPECT_FALSE(FontOf(description, QStringLiteral("alpha")).Bold());
    ExpectBarOn();
}

// Open... and Insert Picture start where the author's files are: the home
// folder before any was chosen, then the folder of the exam file saved,
// then, for pictures, that of the picture chosen last; never the program's
// own folder.
class FileDialogFolderTest : public FormattingBarInWindowTest {
protected:
    TSQLiteDatabase* WindowDatabase() override { return Database.get(); }

    // The folder the Open dialog starts in, Ctrl+O pressed in the tree.
    QString OpenDialogFolder() {
        QString folder;
        QTimer::singleShot(0, [&folder] {
            QFileDialog* dialog = test::ShownFileDialog();
            ASSERT_NE(dialog, nullptr);
            folder = dialog->directory().absolutePath();
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        });
        Window->ExamTreeView()->setFocus();
        QTest::keyClick(Window->ExamTreeView(), Qt::Key_O, Qt::ControlModifier);
        QTest::qWait(100);
        if (!Window->isActiveWindow())
            QApplication::setActiveWindow(Window.get());
        return folder;
    }
};

TEST_F(FileDialogFolderTest, OpenAndInsertPictureStartWhereTheAuthorsLastFileOrPictureWas) {
    const QString home = QDir(QDir::homePath()).absolutePath();
    ASSERT_NE(home, QDir(QCoreApplication::applicationDirPath()).absolutePath());
    EXPECT_EQ(OpenDialogFolder(), home);

    AddQuestion(qtSingleChoice);
    TZELdit* cell = TextCells().front();
    ClickInto(cell);
    EXPECT_EQ(InsertPictureByDialog(cell, QString()), home);

    // Saved: both dialogs start beside the exam file.
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo::exists(Path));
    const QString examFolder = QFileInfo(Path).absolutePath();
    EXPECT_EQ(OpenDialogFolder(), examFolder);
    ClickInto(cell);
    ASSERT_TRUE(QDir(examFolder).mkdir(QStringLiteral("pictures")));
    const QString picture = QDir(examFolder).filePath(QStringLiteral("pictures/dot.png"));
    QImage dot(12, 10, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(picture));
    EXPECT_EQ(InsertPictureByDialog(cell, picture), examFolder);
    ASSERT_TRUE(cell->toPlainText().contains(QChar::ObjectReplacementCharacter));

    // The next picture is looked for where the last one was; exam files
    // still beside the exam.
    EXPECT_EQ(InsertPictureByDialog(cell, QString()), QFileInfo(picture).absolutePath());
    EXPECT_EQ(OpenDialogFolder(), examFolder);
}

}  // namespace
}  // namespace zel
