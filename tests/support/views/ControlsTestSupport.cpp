/*
 * Routes every message box of a view test to a recorder and gives the lower layers the real
 * English texts. A global environment appends a listener that, at each test start, empties
 * ViewBoxes() and installs Answer as the answerer. The environment's TearDown removes that
 * answerer again. ViewBoxes and EnglishPacks are function-local statics, built on first use.
 */
#include "ControlsTestSupport.h"

#include "platform/Texts.h"
#include "services/base/LocalizationStore.h"

namespace zel::test {

namespace {

int Answer(const TMessageBoxRequest& ARequest) {
    TViewBoxes& boxes = ViewBoxes();
    boxes.Requests.push_back(ARequest);
    // With no queued answer the box gets IDOK. Queued answers are used first in, first out, one
    // per box.
    if (boxes.Answers.empty())
        return IDOK;
    const int answer = boxes.Answers.front();
    boxes.Answers.pop_front();
    return answer;
}

class TBoxListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        ViewBoxes() = TViewBoxes();
        SetMessageBoxAnswerer(Answer);
    }
};

class TViewsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ::testing::UnitTest::GetInstance()->listeners().Append(new TBoxListener); }
    void TearDown() override { SetMessageBoxAnswerer({}); }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TViewsEnvironment);

TLanguage& EnglishPacks() {
    static TStandartLanguage language(QStringLiteral("ENGLISH_COMMON;ENGLISH_PLAYER"));
    return language;
}

}  // namespace

TViewBoxes& ViewBoxes() {
    static TViewBoxes boxes;
    return boxes;
}

TEnglishPackTexts::TEnglishPackTexts() {
    SetTextProvider([](const QString& AKey) {
        const QString text = EnglishPacks().GetString(AKey);
        // A key the packs lack shows as the key itself, so a view never gets an empty caption.
        return text.isEmpty() ? AKey : text;
    });
}

TEnglishPackTexts::~TEnglishPackTexts() { SetTextProvider(nullptr); }

std::pair<int, int> InkColumns(const QImage& AImage, int AThreshold, int ATop, int ABottom) {
    // A negative ATop starts at row 0. With no ink the result is {width, -1}, e.g. {640, -1} for
    // an image 640 pixels wide.
    const int bottom = ABottom < 0 ? AImage.height() : std::min(ABottom, AImage.height());
    int left = AImage.width(), right = -1;
    for (int y = std::max(ATop, 0); y < bottom; ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qGray(AImage.pixel(x, y)) < AThreshold) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// Unlike the text provider, this gives what the packs hold with no fallback to the key.
QString English(const char* AKey) { return EnglishPacks().GetString(QString::fromLatin1(AKey)); }

}  // namespace zel::test
