/*
 * Tests the drop-and-connect question editor. It checks what a new question saves and what later
 * saves rewrite, and the object and connector list dialogs with their limits and naming rules. It
 * also checks the box size validation in the property grid and which popup menu a right click
 * opens. Open links a page to the fixture's style, prompter and grid, counts content changes, then
 * initializes, shows and loads the question and its inspector properties in that order. Saved data
 * is read back through TDropAndConnectData::Decode with the scrambled codec, while shown messages
 * collect in Boxes and queued Answers reply to questions.
 */
#include "editors/EditorsTestSupport.h"

#include "editors/DropAndConnectDialogsUnit.h"
#include "editors/DropAndConnectFrameUnit.h"
#include "editors/core/PropertyGrid.h"
#include "model/DropAndConnectKind.h"
#include "model/ZELQuestion.h"
#include "model/ZELVersionStreams.h"
#include "views/DropAndConnectEngine.h"
#include "services/FlatPanels.h"
#include "views/ZELDragObject.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace zel;

namespace drop_and_connect_editor_test {

class DropAndConnectEditor : public test::EditorsTest {
protected:
    // Links are set before InitializeControls, and the page is shown before LoadObject. The
    // closing processEvents lets pending layout events run before the test inspects widgets.
    void Open(TDropAndConnectFrame& APage, TTreeNodeHolder* AQuestion) {
        APage.StyleLink = &Style;
        APage.PrompterLink = &Prompter;
        APage.PropertyInspectorLink = &Grid;
        // Changes counts every content-changed notification the page sends.
        APage.OnContentChangedLink = [this](QObject*) { ++Changes; };
        APage.InitializeControls();
        APage.resize(800, 600);
        APage.ToInitialState();
        APage.show();
        APage.LoadObject(AQuestion);
        APage.LoadInspectorProperties();
        QApplication::processEvents();
    }
    // Ends the running caption edit with AText typed.
    static void Type(TDropAndConnectListForm& AForm, const QString& AText) {
        // ASSERT inside a void helper returns only from the helper, so the calling test carries on
        // after a failure here.
        ASSERT_TRUE(AForm.Editing());
        AForm.EndEdit(AForm.SelectedRow(), AText);
    }

    TPropertyGrid Grid;
    int Changes = 0;
};

std::unique_ptr<TDropAndConnectQuestion> NewQuestion() {
    auto question = std::make_unique<TDropAndConnectQuestion>();
    question->AssignQuestionType(qtDropAndConnect);
    return question;
}

}  // namespace drop_and_connect_editor_test
using namespace drop_and_connect_editor_test;

TEST_F(DropAndConnectEditor, ANewQuestionSavesItsDefaultsAndLeavesItsDataOnTheNextSave) {
    auto question = NewQuestion();
    TDropAndConnectFrame page;
    Open(page, question.get());
    // A new question opens with one box and one connector.
    EXPECT_EQ(page.QuestionFrame()->BoxCount(), 1);
    EXPECT_EQ(page.QuestionFrame()->ConnectorCount(), 1);
    EXPECT_EQ(page.ObjectsItem()->Value, QStringLiteral("(collection)"));
    page.SaveObject(question.get());
    const TDropAndConnectData data =
        TDropAndConnectData::Decode(question->QuestionData().Bytes(), ModeScrambledCodec());
    ASSERT_EQ(data.ConnectorCount(), 1);
    EXPECT_EQ(data.Connectors[0], (TDropConnectorData{QStringLiteral("Connector 1"), 0}));
    EXPECT_EQ(data.Boxes, QStringList{QStringLiteral("Object 1")});
    EXPECT_EQ(question->CorrectAnswerData().Bytes().toHex(), QByteArray("00000000"));
    EXPECT_EQ(question->AnswerStateDataStream().Size(), 8);

    // the next save rewrites the answer and positions, not the data
    const char* dataBefore = question->QuestionData().Bytes().constData();
    page.SaveObject(question.get());
    EXPECT_EQ(question->QuestionData().Bytes().constData(), dataBefore);
    EXPECT_EQ(question->AnswerStateDataStream().Size(), 8);
}

TEST_F(DropAndConnectEditor, ObjectsStopAtThirtyAndCaptionsMustNotBeEmpty) {
    auto question = NewQuestion();
    TDropAndConnectFrame page;
    Open(page, question.get());
    TDropAndConnectEngine* engine = page.QuestionFrame()->Engine();
    TDropAndConnectObjectEditorForm form;
    form.LoadObjects(engine);
    // Adds objects 2 to 30 alongside the one a new question has. Each empty caption keeps the
    // proposed name but shows a message, 29 in all.
    for (int i = 2; i <= 30; ++i) {
        form.Add();
        Type(form, QString());
    }
    EXPECT_EQ(engine->BoxCount(), 30);
    EXPECT_EQ(engine->GetBox(29)->BoxCaption(), QStringLiteral("Object 30")) << "an empty caption keeps the proposed one";
    EXPECT_EQ(Boxes.count(QStringLiteral("You must type the object title.")), 29);
    Boxes.clear();
    // A 31st Add is refused before any caption edit starts.
    form.Add();
    EXPECT_EQ(Boxes.value(0), QStringLiteral("A maximum of 30 objects is permitted."));
    EXPECT_EQ(engine->BoxCount(), 30);
    EXPECT_FALSE(form.Editing());

    // renaming, and deleting the last row selects the one before it
    form.SelectRow(29);
    form.Rename();
    // Surrounding spaces are trimmed from the caption.
    Type(form, QStringLiteral("  Server  "));
    EXPECT_EQ(engine->GetBox(29)->BoxCaption(), QStringLiteral("Server"));
    // Answers the delete confirmation with yes.
    Answers.push_back(IDYES);
    form.Delete();
    EXPECT_EQ(engine->BoxCount(), 29);
    // Deleting row 29, the last one, leaves row 28 selected.
    EXPECT_EQ(form.SelectedRow(), 28);
}

TEST_F(DropAndConnectEditor, PredefinedConnectorTypesKeepTheirNames) {
    auto question = NewQuestion();
    TDropAndConnectFrame page;
    Open(page, question.get());
    TDropAndConnectEngine* engine = page.QuestionFrame()->Engine();
    TDropAndConnectConnectorEditorForm form;
    form.LoadConnectors(engine);
    ASSERT_EQ(form.SelectedRow(), 0);
    EXPECT_TRUE(form.ConnectorTypeComboBox()->isEnabled());
    // Type 2 sets the predefined caption "One To One". Switching back to type 1 keeps that
    // caption, while the list shows type 1 as "Directed".
    form.SetSelectedType(2);
    EXPECT_EQ(engine->GetConnector(0)->Caption(), QStringLiteral("One To One"));
    form.SetSelectedType(1);
    EXPECT_EQ(engine->GetConnector(0)->Caption(), QStringLiteral("One To One"));
    EXPECT_EQ(form.ListView()->topLevelItem(0)->text(1), QStringLiteral("Directed"));
    // a connector of a predefined type cannot be renamed
    form.SetSelectedType(3);
    form.Rename();
    EXPECT_FALSE(form.Editing());
    EXPECT_EQ(Boxes.value(0), QStringLiteral("This type of connector has a predefined name. You cannot rename it."));
    // a new connector: 150 characters keep their first 100
    form.Add();
    // Captions are cut to their first 100 characters.
    Type(form, QString(150, QLatin1Char('x')));
    EXPECT_EQ(engine->GetConnector(1)->Caption(), QString(100, QLatin1Char('x')));
    page.SaveObject(question.get());
    const TDropAndConnectData data =
        TDropAndConnectData::Decode(question->QuestionData().Bytes(), ModeScrambledCodec());
    ASSERT_EQ(data.ConnectorCount(), 2);
    EXPECT_EQ(data.Connectors[0].Type, 3);
}

TEST_F(DropAndConnectEditor, BoxSizesAreCheckedFromTwentyToTwoHundred) {
    auto question = NewQuestion();
    TDropAndConnectFrame page;
    Open(page, question.get());
    // Taken says whether the grid accepts the text. A refused text must show a message and an
    // accepted one none; 19 and 201 lie just outside the range 20 to 200.
    struct Case {
        const char* Text;
        bool Taken;
    } cases[] = {{"19", false}, {"201", false}, {"abc", false}, {"20", true}, {"200", true}};
    for (const Case& c : cases) {
        Boxes.clear();
        EXPECT_EQ(Grid.EnterText(page.ObjectHeightItem(), QString::fromLatin1(c.Text)), c.Taken) << c.Text;
        EXPECT_EQ(Boxes.isEmpty(), c.Taken);
    }
    // The last case, 200, was accepted, so Boxes is empty.
    EXPECT_EQ(Boxes.value(0), QString());
    EXPECT_TRUE(Grid.EnterText(page.ObjectWidthItem(), QStringLiteral("150")));
    page.SaveObject(question.get());
    EXPECT_EQ(question->BoxHeight, 200);
    EXPECT_EQ(question->BoxWidth, 150);
}

// A right click opens one menu: the connection's on its caption, the drag
// area's on the empty area.
TEST_F(DropAndConnectEditor, ARightClickOpensOneMenu) {
    auto question = NewQuestion();
    TDropAndConnectFrame page;
    Open(page, question.get());
    TDropAndConnectEngine* engine = page.QuestionFrame()->Engine();
    engine->CreateNewBox(QStringLiteral("Client"), true);
    // Clicking box 0, then box 1 with Shift, then choosing connector 0 joins the two boxes in one
    // relationship.
    QTest::mouseClick(engine->GetBox(0), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseClick(engine->GetBox(1), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
    engine->ConnectorSelected(0);
    ASSERT_EQ(engine->RelationshipCount(), 1);
    QApplication::processEvents();
    // Collects the names of visible menus and hides them, so each case starts with no menu open.
    const auto openMenus = [] {
        QStringList names;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) {
                names << menu->objectName();
                menu->hide();
            }
        return names;
    };
    QLabel* caption = engine->GetRelationship(0)->CaptionLabel();
    ASSERT_TRUE(caption->isVisible());
    struct TCase {
        const char* Name;
        QPoint At;
        QString Menu;
    };
    QWidget* area = page.QuestionFrame()->DragArea();
    // 10 pixels right of and 30 above the drag area's bottom-left corner, a spot the test treats
    // as empty area.
    const std::vector<TCase> cases = {
        {"the caption", caption->mapTo(&page, caption->rect().center()), QStringLiteral("RelationshipPopupMenu")},
        {"the empty area", area->mapTo(&page, area->rect().bottomLeft() + QPoint(10, -30)),
         QStringLiteral("DragAreaPopUpMenu")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Through the window, where the platform's right click also asks
        // for a context menu.
        QTest::mouseClick(page.windowHandle(), Qt::RightButton, Qt::NoModifier, c.At);
        QApplication::processEvents();
        // Exactly one menu must open, and it must be the one named for the case.
        EXPECT_EQ(openMenus(), QStringList{c.Menu});
    }
}
