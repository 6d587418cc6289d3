#include "support/ZelTest.h"

#include <QImage>
#include <QPainter>

#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/SystemColors.h"
#include "services/TreeViewEx.h"
#include "support/PictureChecks.h"
#include "views/print/AnswerPictures.h"
#include "support/views/ViewsTestSupport.h"
#include "views/ZELDragObject.h"

using namespace zel;
using namespace zel::test;

namespace answer_pictures_test {

QImage WhitePicture(int AWidth, int AHeight) {
    QImage picture(AWidth, AHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

QColor At(const QImage& AImage, int X, int Y) { return AImage.pixelColor(X, Y); }

bool IsGrey(const QColor& AColor) { return AColor.red() == AColor.green() && AColor.green() == AColor.blue(); }

// The last row of column X, from AFrom down to above the picture's own
// frame, that has AColor.
int LastRowOf(const QImage& AImage, int X, int AFrom, const QColor& AColor) {
    int last = -1;
    for (int y = AFrom; y < AImage.height() - 1; ++y)
        if (At(AImage, X, y) == AColor)
            last = y;
    return last;
}

std::unique_ptr<TDropAndConnectQuestion> MakeConnect(const QStringList& ABoxes, int AWidth, int AHeight,
                                                     int AVersion = 63) {
    auto question = std::make_unique<TDropAndConnectQuestion>();
    question->FormatVersion = AVersion;
    question->AssignQuestionType(qtDropAndConnect);
    question->BoxWidth = AWidth;
    question->BoxHeight = AHeight;
    TMemoryStream& data = question->QuestionData();
    WriteStreamInteger(1, data);
    question->WriteDataString(QStringLiteral("uses"), data);
    WriteStreamByte(ctNotDirectional, data);
    WriteStreamInteger(qint32(ABoxes.size()), data);
    AppendStrings(*question, data, ABoxes);
    return question;
}

struct TNodeSpec {
    QString Caption;
    int Parent = -1;
};

std::unique_ptr<TTreeQuestion> MakeTree(quint8 AType, const std::vector<TNodeSpec>& ANodes, const QStringList& AChoices,
                                        bool AReorderOnly = false, int AVersion = 63) {
    auto question = std::make_unique<TTreeQuestion>();
    question->FormatVersion = AVersion;
    question->AssignQuestionType(AType);
    question->SourceTitle = QStringLiteral("Choices");
    question->TargetTitle = QStringLiteral("Tree");
    TMemoryStream& data = question->QuestionData();
    if (AType == qtCreateATree) {
        WriteStreamInteger(qint32(ANodes.size()), data);
        for (const TNodeSpec& node : ANodes) {
            question->WriteDataString(node.Caption, data);
            WriteStreamInteger(6, data);
            WriteStreamBoolean(true, data);
            WriteStreamInteger(node.Parent, data);
        }
    }
    WriteStreamInteger(qint32(AChoices.size()), data);
    AppendStrings(*question, data, AChoices);
    question->SetReorderOnly(AReorderOnly);
    question->ResetCorrectAnswer();
    return question;
}

// The questions draw through the installed painter: the fixture's own,
// given back to the program-wide one afterwards.
class AnswerPictures : public ::testing::Test {
protected:
    AnswerPictures() { SetAnswerPicturePainter(&Painter); }
    ~AnswerPictures() override { InstallAnswerPictures(); }

    TEnglishPackTexts Texts;
    TAnswerPictures Painter;
    const QColor Shadow = SystemColor(clBtnShadow);
    const QColor Face = SystemColor(clBtnFace);
    const QColor Window = SystemColor(clWindow);
};

}  // namespace answer_pictures_test
using namespace answer_pictures_test;

TEST_F(AnswerPictures, HotAreasTintCorrectGreenAndCheckedBlackWithFaintOutlines) {
    // Two areas; the first is correct, the candidate checked the second.
    auto question = MakeImageQuestion(63, qtHotArea, WhitePicture(100, 60), Int32s({2, 10, 10, 40, 40, 50, 10, 90, 40}),
                                      QByteArray("\x02\0\0\0\x01\x00", 6));
    const QImage correct = question->CreateCorrectAnswerPicture();
    ASSERT_EQ(correct.size(), QSize(100, 60));
    const QColor tinted = At(correct, 25, 25);
    EXPECT_GT(tinted.green(), tinted.red());
    EXPECT_LT(tinted.red(), 255);
    EXPECT_EQ(At(correct, 70, 25), QColor(Qt::white));
    // The faint outline runs along the area's first row and last column.
    EXPECT_TRUE(IsGrey(At(correct, 70, 10)));
    EXPECT_LT(At(correct, 70, 10).red(), 255);
    EXPECT_LT(At(correct, 89, 25).red(), 255);
    EXPECT_EQ(At(correct, 90, 25), QColor(Qt::white));

    TMemoryStream response(QByteArray("\x02\0\0\0\x00\x01", 6));
    const QImage checked = question->CreateImagePicture(&response);
    EXPECT_TRUE(IsGrey(At(checked, 70, 25)));
    EXPECT_LT(At(checked, 70, 25).red(), 255);
    EXPECT_EQ(At(checked, 25, 25), QColor(Qt::white));

    // The question picture has outlines only.
    const QImage plain = question->CreateQuestionPicture();
    EXPECT_EQ(At(plain, 25, 25), QColor(Qt::white));
    EXPECT_LT(At(plain, 25, 10).red(), 255);
}

TEST_F(AnswerPictures, PointAndShootMarksTheAimAndFramesTheAnswer) {
    auto question = MakeImageQuestion(63, qtPointAndShoot, WhitePicture(200, 100), {}, Int32s({20, 20, 60, 40}));
    QByteArray state = Int32s({100, 50});
    state.append(QByteArray(33, '\0'));
    TMemoryStream aim(state);
    const QImage marked = question->CreateResponsePicture(&aim);
    EXPECT_EQ(InkBox(marked, marked.rect(), Qt::white), QRect(88, 38, 25, 25));
    EXPECT_EQ(At(marked, 100, 50), QColor(255, 0, 0));

    const QImage answer = question->CreateCorrectAnswerPicture();
    const QColor green(0, 127, 0);
    EXPECT_EQ(At(answer, 20, 20), green);
    EXPECT_EQ(At(answer, 19, 19), green);  // the second frame, one pixel out
    EXPECT_EQ(At(answer, 59, 39), green);
    EXPECT_EQ(At(answer, 21, 21), QColor(Qt::white));
    EXPECT_EQ(InkBox(answer, answer.rect(), Qt::white), QRect(19, 19, 42, 22));

    // A state of any other size draws nothing; no picture, no pictures.
    TMemoryStream odd(Int32s({100, 50}));
    EXPECT_TRUE(InkBox(question->CreateResponsePicture(&odd), QRect(0, 0, 200, 100), Qt::white).isEmpty());
    question->ImageType = 0;
    EXPECT_TRUE(question->CreateQuestionPicture().isNull());
    EXPECT_TRUE(question->CreateCorrectAnswerPicture().isNull());
}

TEST_F(AnswerPictures, SelectAndPlaceMovesObjectsAndBlanksTheirPlaces) {
    // A red source object at (0, 0)-(20, 20) and an empty place at (50, 0)-(70, 20).
    QImage background = WhitePicture(80, 30);
    QPainter(&background).fillRect(QRect(0, 0, 20, 20), Qt::red);
    QByteArray data = Int32s({2});
    data += QByteArray(1, 1) + Int32s({0, 0, 0, 20, 20});
    data += QByteArray(1, 2) + Int32s({0, 50, 0, 70, 20});
    const QByteArray moved = Int32s({2, -1, 0});
    for (TDragDropType mode : {dtSingleInstance, dtMultiplyInstance}) {
        SCOPED_TRACE(int(mode));
        auto question = MakeImageQuestion(63, qtSelectAndPlace, background, data, Int32s({2, 0, -1}), 5, mode);
        TMemoryStream response(moved);
        const QImage picture = question->CreateResponsePicture(&response);
        EXPECT_EQ(At(picture, 60, 10), QColor(Qt::red));
        // Single instance: the object left its place; several: it stays.
        EXPECT_EQ(At(picture, 10, 10), mode == dtSingleInstance ? QColor(Qt::white) : QColor(Qt::red));
        // The question picture is the background as it is.
        EXPECT_EQ(question->CreateQuestionPicture(), background);
    }
}

TEST_F(AnswerPictures, BoxesPictureGridAndLegend) {
    auto question = MakeConnect({"A", "B", "C", "D", "E"}, 90, 70);
    const QImage picture = question->CreateQuestionPicture();
    ASSERT_EQ(picture.size(), QSize(600, 360));
    EXPECT_EQ(At(picture, 0, 0), Shadow);
    EXPECT_EQ(At(picture, 599, 359), Shadow);
    // Boxes 0 to 3 fill the first column, box 4 starts the second at (100, 5).
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(picture, 5, 5 + 75 * i), SystemColor(clBtnHighlight)) << i;
    EXPECT_EQ(At(picture, 100, 5), SystemColor(clBtnHighlight));
    EXPECT_EQ(At(picture, 103, 8), Face);
    EXPECT_EQ(At(picture, 97, 8), QColor(Qt::white));
    EXPECT_EQ(At(picture, 5, 305), QColor(Qt::white));  // no fifth row
    // The legend stands in the top-right corner.
    EXPECT_NE(At(picture, 397, 8), QColor(Qt::white));
    EXPECT_EQ(At(picture, 390, 8), QColor(Qt::white));
}

TEST_F(AnswerPictures, RelationshipPicturesReadTheCorrectLayoutAndTheInterleavedResponseAlike) {
    auto question = MakeConnect({"Web", "Db"}, 100, 40);
    // Designer's layout: boxes at (5, 5) and (5, 80), one label at (250, 40).
    TMemoryStream& layout = question->AnswerStateDataStream();
    for (qint32 value : {5, 5, 5, 80, 250, 40})
        WriteStreamInteger(value, layout);
    question->CorrectAnswerData().SetBytes(TDropAndConnectAnswer{{{0, 1, 0, false}}}.Encode());
    const QImage correct = question->CreateCorrectAnswerPicture();
    ASSERT_FALSE(correct.isNull());
    // The picture starts 10 pixels before the leftmost box.
    EXPECT_EQ(At(correct, 10, 10), SystemColor(clBtnHighlight));
    EXPECT_EQ(At(correct, 10, 85), SystemColor(clBtnHighlight));

    // The candidate's state holds the same items interleaved.
    TDropAndConnectState drawn;
    drawn.Boxes = {{5, 5}, {5, 80}};
    drawn.Relationships = {{{0, 1, 0, false}, {250, 40}}};
    TMemoryStream state(drawn.Encode());
    EXPECT_EQ(question->CreateResponsePicture(&state), correct);

    // Without a response the boxes stand on their grid, unconnected.
    const QImage none = question->CreateResponsePicture(nullptr);
    EXPECT_FALSE(none.isNull());
    EXPECT_NE(none, correct);

    // A relationship naming a missing box leaves the picture out.
    drawn.Relationships[0].Relationship.Box2 = 7;
    TMemoryStream damaged(drawn.Encode());
    EXPECT_TRUE(question->CreateResponsePicture(&damaged).isNull());
    question->QuestionData().Clear();
    EXPECT_TRUE(question->CreateCorrectAnswerPicture().isNull());
}

TEST_F(AnswerPictures, CreateATreeChoicesPictureFramesBothListsLevel) {
    // One structure node and six choices: the choices run longer.
    auto question = MakeTree(qtCreateATree, {{"Root"}}, {"a", "b", "c", "d", "e", "f"});
    const QImage picture = question->CreateQuestionPicture();
    ASSERT_EQ(picture.width(), 600);
    EXPECT_EQ(At(picture, 0, 0), Shadow);
    // The structure's frame from (9, 76), the choices' from (344, 76).
    EXPECT_EQ(At(picture, 9, 76), Shadow);
    EXPECT_EQ(At(picture, 344, 76), Shadow);
    const int leftBottom = LastRowOf(picture, 9, 76, Shadow);
    EXPECT_EQ(leftBottom, LastRowOf(picture, 344, 76, Shadow));
    EXPECT_EQ(picture.height(), leftBottom + 10);
    EXPECT_EQ(At(picture, 20, leftBottom - 2), Window);
    // Titles above the frames, the Collapse button at (9, 48), the move
    // buttons in the middle.
    EXPECT_FALSE(InkBox(picture, QRect(10, 10, 200, 33), Face).isEmpty());
    EXPECT_FALSE(InkBox(picture, QRect(345, 10, 200, 33), Face).isEmpty());
    EXPECT_EQ(At(picture, 9, 48), SystemColor(clBtnHighlight));
    EXPECT_EQ(At(picture, 83, 70), SystemColor(cl3DDkShadow));
    EXPECT_EQ(At(picture, 85, 72), Face);
    const int middle = picture.height() / 2;
    EXPECT_EQ(At(picture, 262, middle - 13), SystemColor(clBtnHighlight));
    EXPECT_EQ(At(picture, 262 + 74, middle - 13 + 22), SystemColor(cl3DDkShadow));
    EXPECT_EQ(At(picture, 262, middle + 13), SystemColor(clBtnHighlight));

    // A tree longer than the choices grows the choices' frame instead.
    auto deep = MakeTree(qtCreateATree, {{"Root"}, {"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}}, {"x"});
    const QImage tall = deep->CreateQuestionPicture();
    const int bottom = LastRowOf(tall, 9, 76, Shadow);
    EXPECT_EQ(bottom, LastRowOf(tall, 344, 76, Shadow));
    EXPECT_EQ(tall.height(), bottom + 10);
}

TEST_F(AnswerPictures, BuildListPicturesWithAndWithoutTheTargetList) {
    auto reorder = MakeTree(qtBuildListAndReorder, {}, {"one", "two", "three"}, true);
    const QImage only = reorder->CreateQuestionPicture();
    ASSERT_EQ(only.width(), 600);
    // One list 559 wide at X 31: framed from 30 to 590.
    EXPECT_EQ(At(only, 30, 44), Shadow);
    EXPECT_EQ(At(only, 590, 44), Shadow);
    EXPECT_EQ(At(only, 300, only.height() / 2), Window);  // no move buttons over it
    // The order buttons at (9, 44) and 19 below, their arrows greyed.
    EXPECT_EQ(At(only, 9, 44), SystemColor(clBtnHighlight));
    EXPECT_EQ(At(only, 26, 61), SystemColor(cl3DDkShadow));
    EXPECT_EQ(At(only, 9, 63), SystemColor(clBtnHighlight));
    EXPECT_FALSE(InkBox(only, QRect(13, 50, 10, 6), Face).isEmpty());
    EXPECT_FALSE(InkBox(only, QRect(13, 69, 10, 6), Face).isEmpty());

    auto build = MakeTree(qtBuildListAndReorder, {}, {"one", "two", "three"}, false);
    const QImage both = build->CreateQuestionPicture();
    // The choices at 355 (framed from 354), the empty target list at 30 to 265.
    EXPECT_EQ(At(both, 354, 44), Shadow);
    EXPECT_EQ(At(both, 30, 44), Shadow);
    EXPECT_EQ(At(both, 264, 44), Shadow);
    EXPECT_EQ(At(both, 100, 50), Window);
    EXPECT_EQ(At(both, 272, both.height() / 2 - 13), SystemColor(clBtnHighlight));
    // Without a response a build list shows its choices; a reorder-only one
    // shows the given order.
    EXPECT_EQ(build->CreateResponsePicture(nullptr), both);
    EXPECT_EQ(reorder->CreateResponsePicture(nullptr).width(), 301);
}

TEST_F(AnswerPictures, TreeAnswerPicturesGrowWithThePlacedChoices) {
    auto question = MakeTree(qtCreateATree, {{"Root"}, {"Animals", 0}}, {"Cat", "Dog", "Rock"});
    const QImage empty = question->CreateCorrectAnswerPicture();
    ASSERT_EQ(empty.width(), 301);
    EXPECT_EQ(At(empty, 0, 0), Shadow);
    EXPECT_EQ(At(empty, 300, empty.height() - 1), Shadow);
    // A response is a whole state: the placement, both focus positions and
    // the activity flag.
    const QByteArray tail = Int32s({-1, -1}) + QByteArray(1, '\0');
    TMemoryStream placed(Int32s({3, 1, 1, -1}) + tail);
    const QImage two = question->CreateResponsePicture(&placed);
    EXPECT_GT(two.height(), empty.height());
    EXPECT_FALSE(InkBox(two, QRect(1, 1, 299, two.height() - 2), Window).isEmpty());

    // Several instances: per node the choices under it.
    question->SetDragDropType(dtMultiplyInstance);
    TMemoryStream several(Int32s({2, 0, 3, 0, 1, 2}) + tail);
    EXPECT_GT(question->CreateResponsePicture(&several).height(), two.height());

    // An index that names no choice leaves the picture out.
    question->SetDragDropType(dtSingleInstance);
    TMemoryStream damaged(Int32s({3, 5, 1, -1}));
    EXPECT_TRUE(question->CreateResponsePicture(&damaged).isNull());
    TMemoryStream badChoice(Int32s({2, 0, 9}));
    auto list = MakeTree(qtBuildListAndReorder, {}, {"one", "two"});
    EXPECT_TRUE(list->CreateResponsePicture(&badChoice).isNull());
    TMemoryStream order(Int32s({2, 1, 0}) + tail);
    EXPECT_EQ(list->CreateResponsePicture(&order).width(), 301);
}

TEST_F(AnswerPictures, ALentTreeIsEmptiedAndGetsItsLookBack) {
    TTreeViewEx lent;
    const QList<QPixmap> images{QPixmap(16, 16), QPixmap(16, 16)};
    lent.SetImages(images);
    lent.SetMargin(7);
    lent.AddNewNode(nullptr, amAddChildLast, QStringLiteral("left over"), 0, false, false, 0, false);
    Painter.SetSubTreeControl(&lent);
    auto question = MakeTree(qtCreateATree, {{"Root"}}, {"Cat"});
    EXPECT_FALSE(question->CreateQuestionPicture().isNull());
    EXPECT_FALSE(question->CreateCorrectAnswerPicture().isNull());
    EXPECT_EQ(lent.RootNodeCount(), 0);
    EXPECT_EQ(lent.Images().size(), images.size());
    EXPECT_EQ(lent.Margin(), 7);
}

TEST_F(AnswerPictures, CaptionsReadTheSameInEveryDataForm) {
    // Plain strings (22, 41) and scrambled ones (63) give the same pictures.
    const QImage boxes = MakeConnect({"Web", "Db"}, 90, 70)->CreateQuestionPicture();
    const QImage tree = MakeTree(qtCreateATree, {{"Root"}, {"Leaf", 0}}, {"Cat", "Dog"})->CreateQuestionPicture();
    const QImage list = MakeTree(qtBuildListAndReorder, {}, {"one", "two"}, true)->CreateCorrectAnswerPicture();
    for (int version : {22, 41}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(MakeConnect({"Web", "Db"}, 90, 70, version)->CreateQuestionPicture(), boxes);
        EXPECT_EQ(MakeTree(qtCreateATree, {{"Root"}, {"Leaf", 0}}, {"Cat", "Dog"}, false, version)
                      ->CreateQuestionPicture(),
                  tree);
        EXPECT_EQ(MakeTree(qtBuildListAndReorder, {}, {"one", "two"}, true, version)->CreateCorrectAnswerPicture(),
                  list);
    }
}
