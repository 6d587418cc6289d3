#include "ControlsTestSupport.h"

#include "platform/Texts.h"
#include "services/base/LocalizationStore.h"

namespace zel::test {

namespace {

int Answer(const TMessageBoxRequest& ARequest) {
    TViewBoxes& boxes = ViewBoxes();
    boxes.Requests.push_back(ARequest);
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
        return text.isEmpty() ? AKey : text;
    });
}

TEnglishPackTexts::~TEnglishPackTexts() { SetTextProvider(nullptr); }

QString English(const char* AKey) { return EnglishPacks().GetString(QString::fromLatin1(AKey)); }

}  // namespace zel::test
