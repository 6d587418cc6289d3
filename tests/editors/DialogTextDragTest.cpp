// A word dragged out of the text fields of the programs' dialogs, Qt's own
// widgets (the node dialogs' Text box, the update check's selectable error
// text): first moves out of the field on every side, paths out of the
// window and back, given up with Escape, moved and copied. Each press
// starts one drag, nothing runs on after the release, the selection stays
// as it was, the next click only places the caret, and Escape still closes
// the dialog.

#include "editors/EditorsTestSupport.h"

#include "editors/CreateATreeFrameUnit.h"
#include "model/ZELQuestion.h"
#include "services/CheckForUpdateFormUnit.h"
#include "services/TreeViewEx.h"
#include "support/TextDrags.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace zel {
namespace dialog_text_drag_test {

using test::TFirstMove;

enum class TField { AddNode, ChangeNode, AddChoice, UpdateError };

struct TFieldCase {
    const char* Name;
    TField Field;
};

void PrintTo(const TFieldCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

const QString kTyped = QStringLiteral("Node alpha beta");

// Where a selection starts and ends, anchor first.
using TSelection = std::pair<int, int>;

// Where the word AWord of the field's text stands, in its pointer surface.
QPoint WordAt(QPlainTextEdit* AField, const QString& AWord) {
    QTextCursor at(AField->document());
    at.setPosition(int(AField->toPlainText().indexOf(AWord) + AWord.size() / 2));
    return AField->cursorRect(at).center();
}

class DialogTextDrag : public test::EditorsTest, public ::testing::WithParamInterface<TFieldCase> {
protected:
    // Every first move, dropped on the dialog, out of the window and back or
    // given up with Escape, moved and copied, from ASource: each drag is
    // checked, then the next click.
    void DragEveryWay(QWidget* ASource, const std::function<void()>& ASelectWord,
                      const std::function<QString()>& AText, const std::function<bool()>& ASelected,
                      const std::function<TSelection()>& ASelection, const std::function<QPoint()>& AWordAt,
                      const QPoint& AClickAt) {
        const int level = QThread::currentThread()->loopLevel();
        const QString shown = AText();
        const TFirstMove moves[] = {TFirstMove::Up, TFirstMove::Down, TFirstMove::Left, TFirstMove::Right};
        const char* moveNames[] = {"up", "down", "left", "right"};
        const char* endNames[] = {", dropped on the dialog", ", out of the window and back", ", given up with Escape"};
        for (int m = 0; m < 4; ++m)
            for (int end = 0; end < 3; ++end)
                for (bool copy : {false, true}) {
                    const bool away = end == 1;
                    SCOPED_TRACE(std::string(moveNames[m]) + endNames[end] + (copy ? ", copied" : ", moved"));
                    ASelectWord();
                    ASSERT_TRUE(ASelected()) << "the word is not selected";
                    const TSelection selected = ASelection();
                    test::TTextDrag drag;
                    drag.Source = ASource;
                    drag.Press = AWordAt();
                    drag.First = moves[m];
                    drag.RestOverSource = away;
                    drag.Modifiers = copy ? Qt::ControlModifier : Qt::NoModifier;
                    drag.Escape = end == 2;
                    if (!away) {
                        // Let go on the dialog, where nothing takes it.
                        drag.DropOn = ASource->window();
                        drag.DropAt = QPoint(4, ASource->window()->height() - 4);
                    }
                    const test::TTextDragResult result = test::DragText(drag);
                    EXPECT_EQ(result.Drags, 1) << "drags of the press";
                    EXPECT_EQ(result.StrayDrags, 0) << "a drag ran on after the release";
                    EXPECT_EQ(result.TicksAfter, 0) << "the field went on scrolling after the release";
                    EXPECT_EQ(QThread::currentThread()->loopLevel(), level);
                    EXPECT_EQ(AText(), shown);
                    EXPECT_EQ(ASelection(), selected) << "the drag changed the selection";
                    // The next click only places the caret.
                    test::ClickAt(test::PointerSurface(ASource), AClickAt);
                    EXPECT_EQ(AText(), shown) << "the click dropped the word";
                    EXPECT_FALSE(ASelected());
                    EXPECT_EQ(QThread::currentThread()->loopLevel(), level);
                    if (::testing::Test::HasFailure())
                        return;
                }
    }

    // Types the text into the node dialog's field as an author does, drags
    // its words every way, then closes the dialog with Escape.
    void DragInNodeDialog(const char* AButton, QPushButton* AOpen) {
        bool ran = false;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            QPointer<TAddNodeForm> form = qobject_cast<TAddNodeForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr) << AButton;
            QApplication::setActiveWindow(form);
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));
            QPlainTextEdit* field = form->TextEdit();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, kTyped);
            ran = true;
            DragEveryWay(
                field,
                [field] {
                    test::DoubleClickAt(field->viewport(), WordAt(field, QStringLiteral("beta")));
                },
                [field] { return field->toPlainText(); }, [field] { return field->textCursor().hasSelection(); },
                [field] { return TSelection(field->textCursor().anchor(), field->textCursor().position()); },
                [field] { return WordAt(field, QStringLiteral("beta")); }, QPoint(3, 8));
            if (form && form->isVisible()) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QTest::qWait(50);
                closed = !form || !form->isVisible();
            }
            if (form && form->isVisible())
                form->reject();
        });
        QTest::mouseClick(AOpen, Qt::LeftButton);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(closed) << "Escape left the dialog open";
    }
};

TEST_P(DialogTextDrag, EachPressStartsOneDragThatEndsItAndEscapeCloses) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    const test::TQuickDoubleClicks quick;
    if (GetParam().Field == TField::UpdateError) {
        TCheckForUpdateForm form;
        form.ShowErrorForm(QStringLiteral("The update information could not be downloaded."));
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QLabel* label = form.ErrorMsgLabel;
        ASSERT_TRUE(label->isVisible());
        ASSERT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        // The word's place, from the label's own reading of its text.
        auto wordAt = [label] {
            const QFontMetrics metrics(label->font());
            const QString before = QStringLiteral("The update ");
            const QRect text = label->contentsRect();
            return QPoint(text.left() + metrics.horizontalAdvance(before) + metrics.horizontalAdvance(QStringLiteral("inf")),
                          text.top() + label->margin() + metrics.height() / 2 +
                              (label->alignment() & Qt::AlignVCenter
                                   ? (text.height() - label->heightForWidth(text.width())) / 2
                                   : 0));
        };
        DragEveryWay(
            label, [label, wordAt] { test::DoubleClickAt(label, wordAt()); }, [label] { return label->text(); },
            [label] { return label->hasSelectedText(); },
            [label] {
                return TSelection(label->selectionStart(), label->selectionStart() + int(label->selectedText().size()));
            },
            wordAt, QPoint(label->width() - 3, label->height() - 3));
        if (HasFailure())
            return;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Escape);
        QTest::qWait(50);
        EXPECT_FALSE(form.isVisible()) << "Escape left the dialog open";
        return;
    }
    SetAddNodeDialogRunner({});
    auto question = std::make_unique<TTreeQuestion>();
    question->AssignQuestionType(qtCreateATree);
    TCreateATreeFrame page;
    page.StyleLink = &Style;
    page.PrompterLink = &Prompter;
    page.InitializeControls();
    page.resize(800, 600);
    page.ToInitialState();
    page.show();
    page.LoadObject(question.get());
    QApplication::processEvents();
    auto* addTarget = page.findChild<QPushButton*>(QStringLiteral("cmdAddTarget"));
    ASSERT_NE(addTarget, nullptr);
    switch (GetParam().Field) {
    case TField::AddNode:
        DragInNodeDialog("cmdAddTarget", addTarget);
        break;
    case TField::ChangeNode: {
        // A node to change, added with the dialog's OK.
        QTimer::singleShot(0, [] {
            auto* form = qobject_cast<TAddNodeForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            QApplication::setActiveWindow(form);
            form->TextEdit()->setFocus();
            QTest::keyClicks(form->TextEdit(), QStringLiteral("Router"));
            QTest::keyClick(form->TextEdit(), Qt::Key_Return);
        });
        QTest::mouseClick(addTarget, Qt::LeftButton);
        auto* change = page.findChild<QPushButton*>(QStringLiteral("cmdChangeTarget"));
        ASSERT_NE(change, nullptr);
        ASSERT_TRUE(change->isEnabled());
        DragInNodeDialog("cmdChangeTarget", change);
        break;
    }
    case TField::AddChoice: {
        auto* addSource = page.findChild<QPushButton*>(QStringLiteral("cmdAddSource"));
        ASSERT_NE(addSource, nullptr);
        DragInNodeDialog("cmdAddSource", addSource);
        break;
    }
    case TField::UpdateError:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, DialogTextDrag,
                         ::testing::Values(TFieldCase{"add_node_text", TField::AddNode},
                                           TFieldCase{"node_properties_text", TField::ChangeNode},
                                           TFieldCase{"add_answer_choice_text", TField::AddChoice},
                                           TFieldCase{"update_error_text", TField::UpdateError}),
                         [](const ::testing::TestParamInfo<TFieldCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

}  // namespace dialog_text_drag_test
}  // namespace zel
