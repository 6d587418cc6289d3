/*
 * Exercises the drop-and-connect engine, which builds boxes and connectors from a question's data,
 * lays the boxes out on a grid, lets the mouse select two boxes and draw a relationship between
 * them, scores the drawn relationships against a correct answer, and saves and reloads its state.
 * MakeQuestion writes version 41 question data: a connector count, a caption and a type byte for
 * each connector, then a box count and the box captions. It can also write correct-answer records
 * along with a designer layout. The fixture's Load runs Clear, LoadQuestionData and
 * StoreCorrectAnswerData in that order. The tests then drive the engine through mouse events,
 * state streams and direct calls.
 */
#include "support/views/ViewsTestSupport.h"

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/SystemColors.h"
#include "services/FlatPanels.h"
#include "services/TreeViewEx.h"
#include "views/DropAndConnectEngine.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

using namespace zel;
using namespace zel::test;

namespace drop_and_connect_engine_test {

// A connector to be written into the question data; it is undirected unless a type is given.
struct TConnectorSpec {
    QString Caption;
    TConnectorType Type = ctNotDirectional;
};

// One relationship record: two box indices and a connector index. Direct false turns the arrow
// around, so {2, 3, 1, false} stands for D calls C.
struct TCorrect {
    int Box1, Box2, Connector;
    bool Direct;
};

// A question of version 41 (plain strings) with its connectors, boxes and
// optionally a correct answer with the designer's layout.
std::unique_ptr<TDropAndConnectQuestion> MakeQuestion(const std::vector<TConnectorSpec>& AConnectors,
                                                      const QStringList& ABoxes, const std::vector<TCorrect>& ACorrect,
                                                      int ABoxWidth = 100, int ABoxHeight = 40) {
    auto question = std::make_unique<TDropAndConnectQuestion>();
    question->FormatVersion = 41;
    question->ComplexityLevel = 4;
    question->BoxWidth = ABoxWidth;
    question->BoxHeight = ABoxHeight;
    // The stream is cleared so that only the records written below are in it.
    TMemoryStream& data = question->QuestionData();
    data.Clear();
    WriteStreamInteger(qint32(AConnectors.size()), data);
    for (const TConnectorSpec& connector : AConnectors) {
        question->WriteDataString(connector.Caption, data);
        WriteStreamByte(quint8(connector.Type), data);
    }
    WriteStreamInteger(qint32(ABoxes.size()), data);
    for (const QString& box : ABoxes)
        question->WriteDataString(box, data);
    if (!ACorrect.empty()) {
        // The correct answer is a count followed by its records. The layout holds each box's grid
        // cell as x and y, and after that one label position for each record.
        TMemoryStream& correct = question->CorrectAnswerData();
        TMemoryStream& layout = question->AnswerStateDataStream();
        WriteStreamInteger(qint32(ACorrect.size()), correct);
        // All box positions go into the layout before any label position, so the label positions
        // follow in record order.
        for (int i = 0; i < int(ABoxes.size()); ++i) {
            const QPoint cell = GetBoxGridCell(i, ABoxWidth, ABoxHeight);
            WriteStreamInteger(cell.x(), layout);
            WriteStreamInteger(cell.y(), layout);
        }
        for (const TCorrect& record : ACorrect) {
            AppendRelationship({record.Box1, record.Box2, record.Connector, record.Direct}, correct);
            // Every label is placed at (250, 20); the designer round-trip test reads that position
            // back.
            WriteStreamInteger(250, layout);
            WriteStreamInteger(20, layout);
        }
    }
    return question;
}

// A drag area on a frame with the engine and the view's popup menu.
class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the recorded message-box requests, so the selection test can count only its own.
        ViewBoxes() = {};
        Frame = std::make_unique<QWidget>();
        Frame->resize(700, 500);
        DragArea = new TFlatScrollBox(Frame.get());
        DragArea->setGeometry(0, 0, 700, 500);
        Menu = new QMenu(Frame.get());
        // The Reverse action is kept so that tests can check its visibility and trigger it.
        Reverse = Menu->addAction(QStringLiteral("&Reverse Direction"));
        Menu->addAction(QStringLiteral("&Delete Connection"));
        Make();
    }
    void Make() {
        // The old engine is destroyed before a new one is built over the same frame, drag area and
        // menu.
        Sut.reset();
        Sut = std::make_unique<TDropAndConnectEngine>(Frame.get(), DragArea, Menu, nullptr);
    }
    void Load(const TDropAndConnectQuestion& AQuestion) {
        // Clear comes first so that nothing from the previous question survives. The correct
        // answer is stored after the question data because its box indices are checked against the
        // loaded boxes: a record naming box 9 of 6 makes StoreCorrectAnswerData throw.
        Sut->Clear();
        Sut->LoadQuestionData(AQuestion, AQuestion.FormatVersion);
        Sut->StoreCorrectAnswerData(AQuestion);
    }
    void Show() {
        Frame->show();
        // Mouse tests need the window on screen, so the test stops here if it never shows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
    }
    void Connect(int ABox1, int ABox2, int AConnector, bool AShiftFirst = false) {
        // A plain click, or a shift-click if asked, selects the first box; a shift-click selects
        // the second; choosing a connector then draws the relationship.
        QTest::mouseClick(Sut->GetBox(ABox1), Qt::LeftButton, AShiftFirst ? Qt::ShiftModifier : Qt::NoModifier,
                          QPoint(10, 10));
        QTest::mouseClick(Sut->GetBox(ABox2), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
        Sut->ConnectorSelected(AConnector);
    }
    QByteArray State() {
        TMemoryStream state;
        // Both streams point at one memory stream, so the layout and the records end up back to
        // back in a single byte array.
        Sut->SaveState(state, state);
        return state.Bytes();
    }

    TEnglishPackTexts Texts;
    std::unique_ptr<QWidget> Frame;
    TFlatScrollBox* DragArea = nullptr;
    QMenu* Menu = nullptr;
    QAction* Reverse = nullptr;
    std::unique_ptr<TDropAndConnectEngine> Sut;
};

// One undirected and one directed connector, and six boxes named A to F.
const std::vector<TConnectorSpec> kConnectors{{QStringLiteral("uses"), ctNotDirectional},
                                              {QStringLiteral("calls"), ctDirectional}};
const QStringList kBoxes{"A", "B", "C", "D", "E", "F"};

}  // namespace drop_and_connect_engine_test
using namespace drop_and_connect_engine_test;

TEST_F(Engine, BoxesFillColumnsOfFourAndNewBoxesTakeTheFirstFreeCell) {
    Load(*MakeQuestion(kConnectors, kBoxes, {}));
    ASSERT_EQ(Sut->BoxCount(), 6);
    // Boxes fill columns of four cells, each 100 by 40 with a gap of 5. The rows lie at y = 5, 50,
    // 95 and 140, a step of 45. The second column starts at x = 5 + 100 + 5 = 110.
    const std::vector<QPoint> expected{{5, 5}, {5, 50}, {5, 95}, {5, 140}, {110, 5}, {110, 50}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Sut->GetBox(i)->geometry(), QRect(expected[i], QSize(100, 40))) << i;
        EXPECT_EQ(Sut->GetBox(i)->Index(), i);
    }
    EXPECT_FALSE(Sut->RequireSaving()) << "loaded data needs no saving";
    EXPECT_EQ(Sut->ConnectorCount(), 2);
    // A connector's tree node carries that connector's index as its tag.
    EXPECT_EQ(TCustomTreeViewEx::GetNodeRecord(Sut->GetConnector(1)->Node())->Tag, 1);

    // Moving box 0 away frees the cell at (5, 5), and the new box G takes that cell first.
    Sut->GetBox(0)->move(300, 300);
    EXPECT_EQ(Sut->CreateNewBox(QStringLiteral("G"), true)->pos(), QPoint(5, 5)) << "the cell left free";
    EXPECT_TRUE(Sut->RequireSaving());

    // Deleting box 1: the boxes still on their cells move up one cell; the
    // moved box 0 stays.
    Sut->DeleteBox(Sut->GetBox(1));
    // Box 0 was moved by hand, so it keeps its place. Box C moves from index 2 at (5, 95) to index
    // 1 at (5, 50). Box F, formerly index 5 at (110, 50), moves to index 4 at (110, 5).
    EXPECT_EQ(Sut->GetBox(0)->pos(), QPoint(300, 300));
    EXPECT_EQ(Sut->GetBox(1)->pos(), QPoint(5, 50));
    EXPECT_EQ(Sut->GetBox(1)->BoxCaption(), QStringLiteral("C"));
    EXPECT_EQ(Sut->GetBox(4)->pos(), QPoint(110, 5));
    EXPECT_EQ(Sut->GetBox(4)->Index(), 4);
}

TEST_F(Engine, EmptyQuestionDataMakesTheDefaultBoxAndConnector) {
    auto question = MakeQuestion({}, {}, {});
    // With the question data emptied, loading falls back to one box named "Object 1" and one
    // connector named "Connector 1". The engine asks to be saved until SaveQuestionAndAnswerData
    // writes them into the question.
    question->QuestionData().Clear();
    Load(*question);
    ASSERT_EQ(Sut->BoxCount(), 1);
    ASSERT_EQ(Sut->ConnectorCount(), 1);
    EXPECT_EQ(Sut->GetBox(0)->BoxCaption(), QStringLiteral("Object 1"));
    EXPECT_EQ(Sut->GetConnector(0)->Caption(), QStringLiteral("Connector 1"));
    EXPECT_TRUE(Sut->RequireSaving());
    Sut->SaveQuestionAndAnswerData(*question);
    EXPECT_FALSE(Sut->RequireSaving());
    // A fresh engine reads the saved default back from the data, so it does not ask to be saved.
    Make();
    Load(*question);
    EXPECT_EQ(Sut->GetBox(0)->BoxCaption(), QStringLiteral("Object 1"));
    EXPECT_FALSE(Sut->RequireSaving());
}

TEST_F(Engine, DamagedQuestionDataIsRefusedBeforeAnythingIsAdded) {
    auto good = MakeQuestion(kConnectors, kBoxes, {});
    const QByteArray bytes = good->QuestionData().Bytes();
    const QByteArray badType =
        MakeQuestion({{QStringLiteral("uses"), TConnectorType(9)}}, kBoxes, {})->QuestionData().Bytes();
    QByteArray hugeCount = bytes;
    // The state bytes below show integers stored low byte first. Byte 0 is therefore the low byte
    // of the connector count, and the count grows from 2 to 127 with only two connectors' data
    // behind it.
    hugeCount[0] = char(0x7f);
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"cut short", bytes.left(bytes.size() - 3)},
        {"type byte out of range", badType},
        {"count beyond the data", hugeCount},
        {"negative count", Bytes({0xff, 0xff, 0xff, 0xff})},
    };
    // Each damaged case must throw and leave no box and no connector behind: loading either
    // completes or adds nothing.
    for (const auto& [name, data] : cases) {
        auto question = MakeQuestion(kConnectors, kBoxes, {});
        question->QuestionData().SetBytes(data);
        Sut->Clear();
        EXPECT_THROW(Sut->LoadQuestionData(*question, 41), EZELIncorrectFileFormat) << name;
        EXPECT_EQ(Sut->BoxCount(), 0) << name;
        EXPECT_EQ(Sut->ConnectorCount(), 0) << name;
    }
    // A correct answer naming a box that is not there.
    auto question = MakeQuestion(kConnectors, kBoxes, {{0, 9, 0, true}});
    Sut->Clear();
    Sut->LoadQuestionData(*question, 41);
    EXPECT_THROW(Sut->StoreCorrectAnswerData(*question), EZELIncorrectFileFormat);
}

TEST_F(Engine, ScoresByMatchingEachCorrectRelationshipOnce) {
    // Correct: A-B uses (undirected), B->C calls, D->C calls given as C<-D.
    const std::vector<TCorrect> correct{{0, 1, 0, true}, {1, 2, 1, true}, {2, 3, 1, false}};
    struct TCase {
        const char* Name;
        std::vector<TCorrect> Drawn;
        int Score;
    };
    const std::vector<TCase> cases{
        {"nothing drawn", {}, 0},
        {"all three", {{0, 1, 0, true}, {1, 2, 1, true}, {3, 2, 1, true}}, 4},
        {"two right, one wrong", {{0, 1, 0, true}, {1, 2, 1, true}, {4, 5, 0, true}}, 1},
        {"undirected B-A matches A-B", {{1, 0, 0, true}}, 1},
        {"directed the wrong way", {{2, 1, 1, true}}, 0},
        {"direction given by Direct", {{2, 1, 1, false}, {2, 3, 1, false}}, 3},
        {"duplicates match once", {{0, 1, 0, true}, {0, 1, 0, true}, {1, 0, 0, true}, {1, 2, 1, true},
                                   {1, 2, 1, true}, {3, 2, 1, true}}, 0},
        {"a duplicate of the full answer", {{0, 1, 0, true}, {1, 2, 1, true}, {3, 2, 1, true}, {0, 1, 0, true}}, 3},
        {"wrong connector", {{0, 1, 1, true}}, 0},
    };
    auto question = MakeQuestion(kConnectors, kBoxes, correct);
    for (const TCase& c : cases) {
        // Loading the question again clears what the previous case drew.
        Load(*question);
        // Drawn through the designer's stream form: layout and records.
        TMemoryStream layout, records;
        // All six boxes are placed at (5, 5), and each drawn label at (200, 200); only the records
        // matter to the score.
        for (int i = 0; i < 6; ++i) {
            WriteStreamInteger(5, layout);
            WriteStreamInteger(5, layout);
        }
        WriteStreamInteger(qint32(c.Drawn.size()), records);
        for (const TCorrect& r : c.Drawn) {
            AppendRelationship({r.Box1, r.Box2, r.Connector, r.Direct}, records);
            WriteStreamInteger(200, layout);
            WriteStreamInteger(200, layout);
        }
        // With nothing drawn, LoadState is skipped and the freshly loaded engine is scored as it
        // is.
        if (!c.Drawn.empty()) {
            ASSERT_TRUE(Sut->LoadState(layout, records)) << c.Name;
        }
        EXPECT_EQ(Sut->GetUserScore(4), c.Score) << c.Name;
        EXPECT_LE(Sut->GetUserScore(4), 4) << c.Name;
    }
    // Without a correct answer every answer scores the full points, with or
    // without the designer's layout.
    auto none = MakeQuestion(kConnectors, kBoxes, {});
    Load(*none);
    EXPECT_EQ(Sut->GetUserScore(4), 4);
    auto noLayout = MakeQuestion(kConnectors, kBoxes, correct);
    // With the layout cleared, the score still comes from the correct answer, here 0 because
    // nothing is drawn, but no answer picture can be made.
    noLayout->AnswerStateDataStream().Clear();
    Load(*noLayout);
    EXPECT_EQ(Sut->GetUserScore(4), 0) << "scored from the correct answer alone";
    EXPECT_TRUE(Sut->CreateAnswerPicture().isNull()) << "no picture without the layout";
}

TEST_F(Engine, QuestionStateLayoutAndRoundTrip) {
    Load(*MakeQuestion(kConnectors, {"A", "B"}, {}));
    EXPECT_EQ(State().size(), 33) << "2 x 8 + 4 + 3 x 4 + 1";
    // Box A at (5, 5) and box B at (5, 50), a relationship count of 0, three −1 integers (the last
    // of them is the selected relationship, as the damaged-state test shows), and one final byte.
    EXPECT_EQ(State(), Bytes({5, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0,
                              0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0}));

    Load(*MakeQuestion(kConnectors, kBoxes, {}));
    Connect(0, 1, 1);
    Connect(2, 3, 0);
    Sut->GetBox(4)->move(400, 300);
    // A selected relationship and a plain-clicked box 5 put both kinds of selection into the saved
    // state.
    Sut->SetSelectedRelationship(Sut->GetRelationship(0));
    QTest::mouseClick(Sut->GetBox(5), Qt::LeftButton, {}, QPoint(3, 3));
    const QByteArray saved = State();
    EXPECT_EQ(Sut->SelectedRelationship(), Sut->GetRelationship(0)) << "selected again after saving";
    // 6 × 8 + 4 + 2 × 21 + 12 + 1 = 107 bytes, so each relationship takes 21 bytes.
    EXPECT_EQ(saved.size(), 6 * 8 + 4 + 2 * 21 + 12 + 1);

    Make();
    Load(*MakeQuestion(kConnectors, kBoxes, {}));
    TMemoryStream state(saved);
    ASSERT_TRUE(Sut->LoadState(state, state));
    // Loading into a fresh engine and saving again must give the same bytes, and the selected
    // relationship's label shows in bold.
    EXPECT_EQ(State(), saved);
    EXPECT_EQ(Sut->RelationshipCount(), 2);
    EXPECT_EQ(Sut->GetBox(4)->pos(), QPoint(400, 300));
    EXPECT_EQ(Sut->SelectedBox1(), Sut->GetBox(5));
    EXPECT_EQ(Sut->SelectedRelationship(), Sut->GetRelationship(0));
    EXPECT_TRUE(Sut->GetRelationship(0)->CaptionLabel()->font().bold());
}

TEST_F(Engine, DamagedStateIsNoAnswer) {
    Load(*MakeQuestion(kConnectors, kBoxes, {}));
    Connect(0, 1, 1);
    const QByteArray saved = State();
    QByteArray badBox = saved;
    // Byte 52 (6 × 8 + 4) is the first box index of the first relationship. Setting it to 7 names
    // a box that does not exist.
    badBox[6 * 8 + 4] = char(7);  // box 1 index of the relationship
    QByteArray badSelection = saved;
    badSelection[saved.size() - 5] = char(3);  // selected relationship 3 of 1
    QByteArray hugeCount = saved;
    // Byte 51 is the high byte of the relationship count, which turns 1 into 0x10000001, that is
    // 268,435,457.
    hugeCount[6 * 8 + 3] = char(0x10);
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"cut short", saved.left(saved.size() - 1)},
        {"box index", badBox},
        {"selection index", badSelection},
        {"relationship count", hugeCount},
    };
    for (const auto& [name, bytes] : cases) {
        Load(*MakeQuestion(kConnectors, kBoxes, {}));
        TMemoryStream state(bytes);
        // A rejected state adds no relationship and moves no box, so box 0 stays on its grid cell.
        EXPECT_FALSE(Sut->LoadState(state, state)) << name;
        EXPECT_EQ(Sut->RelationshipCount(), 0) << name;
        EXPECT_EQ(Sut->GetBox(0)->pos(), QPoint(5, 5)) << name;
    }
}

TEST_F(Engine, DesignerStreamsRoundTripThroughTheQuestion) {
    auto question = MakeQuestion(kConnectors, kBoxes, {{0, 1, 1, false}, {2, 3, 0, true}});
    Sut->Clear();
    // In the designer, the correct answer is drawn as relationships whose labels stand at the
    // layout's positions.
    Sut->LoadQuestionAndAnswerData(*question);
    ASSERT_EQ(Sut->RelationshipCount(), 2);
    EXPECT_EQ(Sut->GetRelationship(0)->CaptionLabel()->pos(), QPoint(250, 20));
    const QByteArray correct = question->CorrectAnswerData().Bytes();
    const QByteArray layout = question->AnswerStateDataStream().Bytes();
    // The new caption is trimmed of its surrounding spaces before it is stored.
    Sut->RenameConnector(1, QStringLiteral("  invokes "));
    EXPECT_EQ(Sut->GetConnector(1)->Caption(), QStringLiteral("invokes"));
    // Saving writes the renamed caption into the question data and leaves the correct-answer and
    // layout bytes unchanged.
    Sut->SaveQuestionAndAnswerData(*question);
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), correct);
    EXPECT_EQ(question->AnswerStateDataStream().Bytes(), layout);

    Make();
    Sut->Clear();
    Sut->LoadQuestionAndAnswerData(*question);
    EXPECT_EQ(Sut->GetConnector(1)->Caption(), QStringLiteral("invokes"));

    // Deleting connector 0 takes its relationship; the former connector 1
    // answers to index 1 no more but to 0.
    Sut->DeleteConnector(0);
    EXPECT_EQ(Sut->RelationshipCount(), 1);
    EXPECT_EQ(Sut->GetConnector(0)->Caption(), QStringLiteral("invokes"));
    EXPECT_EQ(TCustomTreeViewEx::GetNodeRecord(Sut->GetConnector(0)->Node())->Tag, 0);
}

TEST_F(Engine, ConnectingNeedsTwoSelectedBoxes) {
    Load(*MakeQuestion(kConnectors, kBoxes, {}));
    Show();
    QTest::mouseClick(Sut->GetBox(0), Qt::LeftButton, {}, QPoint(10, 10));
    // With only one box selected, choosing a connector draws nothing and asks for one message box
    // with this text.
    Sut->ConnectorSelected(0);
    EXPECT_EQ(Sut->RelationshipCount(), 0);
    ASSERT_EQ(ViewBoxes().Requests.size(), 1u);
    EXPECT_EQ(ViewBoxes().Requests[0].Text, QStringLiteral("Please select two objects to connect."));

    // Shift-clicking the selected box picks it as the second box too.
    QTest::mouseClick(Sut->GetBox(0), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
    EXPECT_EQ(Sut->SelectedBox1(), Sut->GetBox(0));
    EXPECT_EQ(Sut->SelectedBox2(), Sut->GetBox(0));
    // A plain click on another box starts over.
    QTest::mouseClick(Sut->GetBox(2), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Sut->SelectedBox1(), Sut->GetBox(2));
    EXPECT_EQ(Sut->SelectedBox2(), nullptr);
    EXPECT_TRUE(Sut->GetBox(2)->Selected());
    EXPECT_FALSE(Sut->GetBox(0)->Selected());
}

TEST_F(Engine, DrawReverseAndDeleteWithTheMouse) {
    Load(*MakeQuestion(kConnectors, kBoxes, {}));
    Show();
    int changes = 0;
    Sut->OnContentChanged = [&](QObject*) { ++changes; };

    // Box 0 is selected, box 4 is shift-selected, and then the row of the directed "calls"
    // connector is clicked in the connections tree.
    QTest::mouseClick(Sut->GetBox(0), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(Sut->GetBox(4), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
    TTreeViewEx* list = Sut->ConnectForm()->ConnectionsTree();
    const QPoint row = list->visualRect(list->NodeModel()->IndexOf(Sut->GetConnector(1)->Node())).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    ASSERT_EQ(Sut->RelationshipCount(), 1);
    TRelationship* relationship = Sut->GetRelationship(0);
    EXPECT_EQ(relationship->Box1(), Sut->GetBox(0));
    EXPECT_EQ(relationship->Box2(), Sut->GetBox(4));
    EXPECT_TRUE(relationship->Direct());
    EXPECT_EQ(Sut->SelectedBox1(), nullptr) << "the boxes are released";
    // Drawing fires the content-changed callback exactly once and releases both boxes.
    EXPECT_EQ(changes, 1);
    QLabel* label = relationship->CaptionLabel();
    EXPECT_TRUE(label->text().contains(QStringLiteral("calls")));
    EXPECT_EQ(label->text(), QStringLiteral(">> calls >>"));

    // Right-click on the label selects it and offers Reverse for a directed
    // connector.
    QObject::connect(Reverse, &QAction::triggered, [&] { Sut->ReverseRelationship(Sut->SelectedRelationship()); });
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(Sut->SelectedRelationship(), relationship);
    EXPECT_TRUE(Reverse->isVisible());
    // The popup is closed first, so the trigger runs without the menu staying open.
    Menu->hide();
    Reverse->trigger();
    EXPECT_FALSE(relationship->Direct());
    EXPECT_EQ(label->text(), QStringLiteral("<< calls <<"));

    // A click on the empty area drops the relationship selection.
    QTest::mouseClick(Sut->DragContent(), Qt::LeftButton, {}, QPoint(600, 400));
    EXPECT_EQ(Sut->SelectedRelationship(), nullptr);

    Sut->SetSelectedRelationship(relationship);
    Sut->DeleteRelationship(Sut->SelectedRelationship());
    EXPECT_EQ(Sut->RelationshipCount(), 0);
    // With no relationship left the answer counts as incomplete, and the deleted relationship is
    // no longer selected.
    EXPECT_TRUE(Sut->Incomplete());
    EXPECT_EQ(Sut->SelectedRelationship(), nullptr);
}

TEST_F(Engine, DraggingABoxMovesItAndItsLines) {
    Load(*MakeQuestion(kConnectors, kBoxes, {}));
    Show();
    Connect(0, 4, 0);
    TBoxControl* box = Sut->GetBox(0);
    TRelationship* relationship = Sut->GetRelationship(0);

    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(box, QPoint(30, 210));
    ASSERT_TRUE(Sut->IsDragging());
    EXPECT_TRUE(Sut->AllowDrop());
    // The press at (10, 10) and the move to (30, 210) shift the box by (20, 200), so the frame
    // stands at (5, 5) + (20, 200) = (25, 205).
    EXPECT_EQ(Sut->DragRect(), QRect(QPoint(25, 205), QSize(100, 40))) << "the frame follows the mouse";
    QTest::mouseMove(box, QPoint(50, 310));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(50, 310));
    EXPECT_FALSE(Sut->IsDragging());
    // The release at (50, 310) gives a total shift of (40, 300), so the box lands at (45, 305),
    // and its relationship's lines are redrawn to reach it.
    EXPECT_EQ(box->pos(), QPoint(45, 305));
    const QRect lines = relationship->Line1()->geometry() | relationship->Line2()->geometry();
    EXPECT_TRUE(lines.intersects(box->geometry().adjusted(-3, -3, 3, 3))) << "a line reaches the moved box";
    QTest::qWait(1);  // the deferred refresh runs without trouble

    // Dropping on the connector window is refused: the box stays.
    const QPoint overList = Sut->ConnectForm()->geometry().center() - box->pos();
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 10));
    // A short first move starts the carry before the jump to the refused spot.
    QTest::mouseMove(box, QPoint(12, 12));
    QTest::mouseMove(box, overList);
    EXPECT_FALSE(Sut->AllowDrop());
    QTest::mouseRelease(box, Qt::LeftButton, {}, overList);
    EXPECT_EQ(box->pos(), QPoint(45, 305));
    // So is a drop outside the visible drag area.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(box, QPoint(12, 12));
    QTest::mouseMove(box, QPoint(-200, 10));
    EXPECT_FALSE(Sut->AllowDrop());
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(-200, 10));
    EXPECT_EQ(box->pos(), QPoint(45, 305));
}

// A carry whose release never reaches the engine (a box opened over it)
// ends when its owner cancels it, with Reset and with the next question:
// its frame is gone, a late release moves nothing, and the next carry moves
// its box as usual.
TEST_F(Engine, ACarryWithoutItsReleaseEndsWithTheQuestion) {
    // The pen colour the drag frame is searched for in the drawn content.
    const QColor framePen(136, 136, 153);
    const std::vector<std::pair<const char*, std::function<void()>>> ends{
        {"cancelled", [this] { Sut->CancelDrag(); }},
        {"reset", [this] { Sut->Reset(); }},
        {"another question", [this] { Load(*MakeQuestion(kConnectors, kBoxes, {})); }},
    };
    Load(*MakeQuestion(kConnectors, kBoxes, {}));
    Show();
    // Each way of ending must stop the carry, erase its frame and ignore a release that arrives
    // afterwards.
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        QTest::mousePress(Sut->GetBox(0), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(Sut->GetBox(0), QPoint(30, 210));
        ASSERT_TRUE(Sut->IsDragging());
        const QRect frame = Sut->DragRect();
        ASSERT_TRUE(FrameDrawn(Sut->DragContent(), frame, framePen)) << "the carry shows";
        end();
        EXPECT_FALSE(Sut->IsDragging());
        EXPECT_FALSE(FrameDrawn(Sut->DragContent(), frame, framePen)) << "its frame stays";
        TBoxControl* box = Sut->GetBox(0);
        // Home is taken after the end, because a reset or a new question may put the box back on
        // its cell.
        const QPoint home = box->pos();
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(30, 210));
        EXPECT_EQ(box->pos(), home) << "a late release moved the box";

        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(box, QPoint(12, 12));
        QTest::mouseMove(box, QPoint(50, 310));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(50, 310));
        EXPECT_FALSE(Sut->IsDragging());
        // The next carry moves the box by its full (40, 300).
        EXPECT_EQ(box->pos(), home + QPoint(40, 300)) << "the next carry";
        QTest::qWait(1);
        // Resetting returns box 0 to its cell, so every round starts from the same layout.
        Sut->Reset();
    }
}

// A label follows the middle of its relationship when one of its boxes is
// dragged: it moves half the box's way, so a label at the middle stays at
// the middle and one dragged aside keeps its place against it. The labels
// of other relationships stay.
TEST_F(Engine, ALabelFollowsTheMiddleWhenOneOfItsBoxesIsDragged) {
    Load(*MakeQuestion(kConnectors, kBoxes, {}));
    Show();
    Connect(0, 4, 0);
    Connect(1, 2, 0);
    TBoxControl* box = Sut->GetBox(0);
    TBoxControl* other = Sut->GetBox(4);
    QLabel* label = Sut->GetRelationship(0)->CaptionLabel();
    QLabel* unrelated = Sut->GetRelationship(1)->CaptionLabel();
    const QPoint unrelatedAt = unrelated->pos();
    // The middle point between the centres of the two connected boxes.
    auto middle = [&] { return (box->geometry().center() + other->geometry().center()) / 2; };
    auto drag = [&](QWidget* AControl, QPoint AFrom, QPoint ATo) {
        QTest::mousePress(AControl, Qt::LeftButton, {}, AFrom);
        QTest::mouseMove(AControl, AFrom + QPoint(2, 2));
        QTest::mouseMove(AControl, ATo);
        QTest::mouseRelease(AControl, Qt::LeftButton, {}, ATo);
        QTest::qWait(1);
    };
    EXPECT_LE((label->geometry().center() - middle()).manhattanLength(), 2) << "drawn at the middle";

    drag(box, QPoint(10, 10), QPoint(90, 250));
    // Dragging from (10, 10) to (90, 250) moves the box by (80, 240), from (5, 5) to (85, 245).
    EXPECT_EQ(box->pos(), QPoint(85, 245));
    EXPECT_LE((label->geometry().center() - middle()).manhattanLength(), 2) << "still at the middle";
    EXPECT_EQ(unrelated->pos(), unrelatedAt);

    // Moved aside by the candidate, it keeps that offset as the box moves.
    drag(label, QPoint(3, 3), QPoint(43, -27));
    const QPoint offset = label->geometry().center() - middle();
    EXPECT_GT(offset.manhattanLength(), 50) << "moved well aside";
    drag(box, QPoint(10, 10), QPoint(-50, 70));
    // After the box moves again, the label keeps that offset from the new middle to within 2
    // pixels.
    EXPECT_LE((label->geometry().center() - middle() - offset).manhattanLength(), 2);
    // A line still reaches the label from each box.
    TRelationship* relationship = Sut->GetRelationship(0);
    const QRect lines = relationship->Line1()->geometry() | relationship->Line2()->geometry();
    EXPECT_TRUE(lines.intersects(label->geometry().adjusted(-3, -3, 3, 3)));

    // Saved and loaded again, the label stands where it was left.
    const QPoint leftAt = label->pos();
    TMemoryStream state;
    Sut->SaveState(state, state);
    Sut->Reset();
    // A reset followed by loading the saved state puts the label back where it was left.
    ASSERT_TRUE(Sut->LoadState(state, state));
    ASSERT_EQ(Sut->RelationshipCount(), 2);
    EXPECT_EQ(Sut->GetRelationship(0)->CaptionLabel()->pos(), leftAt);
}

TEST_F(Engine, ResetKeepsBoxesAndConnectorsClearEmptiesAll) {
    Load(*MakeQuestion(kConnectors, kBoxes, {{0, 1, 0, true}}));
    Connect(0, 1, 0);
    Sut->GetBox(2)->move(300, 300);
    // Reset removes the relationships and returns moved boxes to their cells, here box 2 to (5,
    // 95). It keeps the connectors and the correct answer, so an empty drawing scores 0.
    Sut->Reset();
    EXPECT_EQ(Sut->RelationshipCount(), 0);
    EXPECT_EQ(Sut->GetBox(2)->pos(), QPoint(5, 95));
    EXPECT_EQ(Sut->ConnectorCount(), 2);
    EXPECT_EQ(Sut->GetUserScore(4), 0) << "the correct answer is kept";
    // Clear empties everything, including the correct answer, so the full 4 points are given again
    // and the connections tree is empty.
    Sut->Clear();
    EXPECT_EQ(Sut->BoxCount(), 0);
    EXPECT_EQ(Sut->ConnectorCount(), 0);
    EXPECT_EQ(Sut->GetUserScore(4), 4);
    EXPECT_EQ(Sut->ConnectForm()->ConnectionsTree()->RootNodeCount(), 0);
}

TEST_F(Engine, AnswerPictureShowsTheDesignersLayout) {
    auto question = MakeQuestion(kConnectors, {"A", "B"}, {{0, 1, 1, true}});
    Load(*question);
    const QImage picture = Sut->CreateAnswerPicture();
    ASSERT_FALSE(picture.isNull());
    // Boxes at (5,5) and (5,50), label at (250,20): the picture starts 10
    // pixels before them, so box A's face lies at (10..110, 10..50).
    EXPECT_EQ(picture.pixelColor(0, 0), SystemColor(clBtnShadow)) << "framed";
    EXPECT_EQ(picture.pixelColor(60, 20), SystemColor(clBtnFace)) << "box A";
    EXPECT_EQ(picture.pixelColor(60, 65), SystemColor(clBtnFace)) << "box B";
    // Box A's face ends at y = 50 and box B's starts at y = 55, so y = 52 falls in the white gap.
    EXPECT_EQ(picture.pixelColor(60, 52), QColor(Qt::white)) << "the gap between them";
    EXPECT_GT(picture.width(), 250) << "the label is inside";
    // Something dark leaves box A towards the label.
    bool line = false;
    // The search covers the strip between box A's right edge and the label's x position at 250.
    for (int x = 112; x < 250 && !line; ++x)
        for (int y = 5; y < 70 && !line; ++y)
            line = picture.pixelColor(x, y) == SystemColor(clWindowText);
    EXPECT_TRUE(line);
}

// The designer hands the engine its box menu; every box pops it up on a
// right click. The player's engine has none.
TEST_F(Engine, DesignerBoxesPopUpTheBoxMenu) {
    QMenu boxMenu;
    boxMenu.addAction(QStringLiteral("Delete Box"));
    // The first engine gets no box menu and the second gets the local menu. Only the second may
    // pop it up, and neither may show the relationship menu.
    for (QMenu* menu : {static_cast<QMenu*>(nullptr), &boxMenu}) {
        Sut.reset();
        Sut = std::make_unique<TDropAndConnectEngine>(Frame.get(), DragArea, Menu, menu);
        Load(*MakeQuestion(kConnectors, kBoxes, {}));
        Show();
        TBoxControl* box = Sut->GetBox(4);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), box->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(box, &event);
        EXPECT_EQ(boxMenu.isVisible(), menu != nullptr);
        EXPECT_FALSE(Menu->isVisible()) << "the relationship menu is for labels only";
        boxMenu.hide();
    }
    // The engine holds the local box menu, so it is destroyed here, before that menu goes out of
    // scope.
    Sut.reset();
}
