// A view that failed to load its question, or holds none, earns nothing
// and shows no answer, whatever kind it is.

#include "support/views/ViewsTestSupport.h"

#include <QTest>

#include "model/ZELExceptions.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/PointAndShootViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"

namespace zel {
namespace {

using test::Int32s;

// Makes an all-white RGB32 picture of the given size; the image questions below need a picture,
// while their damage lies only in their data.
QImage WhitePicture(int AWidth, int AHeight) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// One case: a factory for a fresh frame of one view kind and one for a question that this kind
// must refuse, so each case builds its own objects.
struct TDamagedCase {
    const char* Name;
    std::function<std::unique_ptr<TViewFrame>()> MakeFrame;
    std::function<std::unique_ptr<TQuestion>()> MakeDamaged;
};

// Every frame is given this main style before use, and the text pack lives as long as the test.
class DamagedQuestionViews : public ::testing::Test {
protected:
    test::TEnglishPackTexts Texts;
    TRVStyle Style = MakeStyleMain();
};

TEST_F(DamagedQuestionViews, AFrameThatFailedToLoadScoresNothing) {
    const TDamagedCase cases[] = {
        {"multiple choice: more choices than blocks",
         [] { return std::make_unique<TMultipleChoiceViewFrame>(); },
         [] {
             auto question = test::MakeChoiceQuestion(63, qtMultipleChoice, {QStringLiteral("a")}, QString(), 5);
             // Built with one choice text, the question now claims fifty choices, more than its
             // blocks hold, so loading must fail.
             question->ChoiceCount = 50;
             return std::unique_ptr<TQuestion>(std::move(question));
         }},
        {"hot area: one area past the data",
         [] { return std::make_unique<THotAreaViewFrame>(); },
         [] {
             // The leading count of the area data asks for more areas than the integers after it
             // supply.
             return std::unique_ptr<TQuestion>(
                 test::MakeImageQuestion(63, qtHotArea, WhitePicture(60, 60), Int32s({2, 0, 0, 10, 10}), QByteArray(), 5));
         }},
        {"select and place: a place cut short",
         [] { return std::make_unique<TSelectAndPlaceViewFrame>(); },
         [] {
             // One place is announced, but its record ends after a single byte and two integers.
             return std::unique_ptr<TQuestion>(test::MakeImageQuestion(
                 63, qtSelectAndPlace, WhitePicture(60, 60), Int32s({1}) + QByteArray(1, 1) + Int32s({0, 0}), QByteArray(), 5));
         }},
        {"point and shoot: an answer rectangle cut short",
         [] { return std::make_unique<TPointAndShootViewFrame>(); },
         [] {
             // The answer rectangle gets only two integers.
             return std::unique_ptr<TQuestion>(
                 test::MakeImageQuestion(63, qtPointAndShoot, WhitePicture(60, 60), QByteArray(), Int32s({1, 1}), 5));
         }},
    };
    for (const TDamagedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TViewFrame> frame = c.MakeFrame();
        // The style is set on each new frame before anything else is asked of it.
        frame->SetStyle(&Style);
        // A frame holding nothing earns nothing.
        EXPECT_EQ(frame->UserScore(), 0);
        auto question = c.MakeDamaged();
        // Loading must throw the format exception rather than show part of the question;
        // afterwards the frame counts as unloaded, scores 0 and reviews as an empty string.
        EXPECT_THROW(frame->LoadObject(question.get(), QString(), nullptr, false, false), EZELIncorrectFileFormat);
        EXPECT_FALSE(frame->QuestionIsLoaded());
        EXPECT_EQ(frame->UserScore(), 0);
        EXPECT_EQ(frame->ReviewString(), QString());
    }
}

// The review shows the response trimmed as the comparison trims it: control
// characters and spaces go, a no-break space stays.
TEST_F(DamagedQuestionViews, BlankReviewTrimsLikeTheComparison) {
    TFillInTheBlankViewFrame frame;
    frame.SetStyle(&Style);
    // The only correct answer is "Rome", worth 5 points.
    auto question = test::MakeBlankQuestion(63, {QStringLiteral("Rome")}, true, true, false, 5);
    frame.LoadObject(question.get(), QString(), nullptr, false, false);
    // A control character and a space lead, a tab trails, and no-break spaces sit on both sides of
    // the word.
    frame.UserResponseEdit()->setText(QStringLiteral("\u0001 \u00A0Rome\u00A0\t"));
    // Trimming drops the control character, the space and the tab but keeps both no-break spaces.
    EXPECT_EQ(frame.UserResponseForReview(), QStringLiteral("\u00A0Rome\u00A0"));
    // The same text does not match: the no-break spaces are kept by both.
    EXPECT_EQ(frame.UserScore(), 0);
    // With no no-break space the trimmed text is exactly "Rome", which matches and earns the full
    // 5.
    frame.UserResponseEdit()->setText(QStringLiteral("\u0001 Rome\t"));
    EXPECT_EQ(frame.UserResponseForReview(), QStringLiteral("Rome"));
    EXPECT_EQ(frame.UserScore(), 5);
}

}  // namespace
}  // namespace zel
