/*
 * Answers message boxes for the whole test run instead of showing them. A global environment
 * installs the answerer, plus a listener that resets the recorded requests and queued answers and
 * reinstalls the answerer before each test. TFreshFolders and TRealMessageBoxes change environment
 * variables or the answerer for their lifetime, then restore them.
 */
#include "ServicesTestSupport.h"

#include "support/ZelTest.h"

namespace zel::test {

namespace {

int DefaultAnswer(unsigned AType) {
    // Only the button-type bits count, so a Yes/No box with an icon flag still masks to MB_YESNO
    // and gets IDNO.
    switch (AType & MB_TYPEMASK) {
        case MB_OK:
            return IDOK;
        case MB_YESNO:
            return IDNO;
        default:
            return IDCANCEL;
    }
}

int Answer(const TMessageBoxRequest& ARequest) {
    TAnsweredBoxes& boxes = AnsweredBoxes();
    boxes.Requests.push_back(ARequest);
    if (boxes.Answers.empty())
        return DefaultAnswer(ARequest.Type);
    const int answer = boxes.Answers.front();
    boxes.Answers.pop_front();
    return answer;
}

class TBoxListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        AnsweredBoxes() = TAnsweredBoxes();
        SetMessageBoxAnswerer(Answer);
    }
};

class TServicesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        SetMessageBoxAnswerer(Answer);
        ::testing::UnitTest::GetInstance()->listeners().Append(new TBoxListener);
    }
    void TearDown() override { SetMessageBoxAnswerer({}); }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TServicesEnvironment);

}  // namespace

TAnsweredBoxes& AnsweredBoxes() {
    static TAnsweredBoxes boxes;
    return boxes;
}

TFreshFolders::TFreshFolders()
    : FOldData(qgetenv("ZEL_DATA_DIR")), FOldConfig(qgetenv("ZEL_CONFIG_DIR")) {
    qputenv("ZEL_DATA_DIR", DataDir().toLocal8Bit());
    qputenv("ZEL_CONFIG_DIR", (FDir.path() + QStringLiteral("/config")).toLocal8Bit());
}

TFreshFolders::~TFreshFolders() {
    qputenv("ZEL_DATA_DIR", FOldData);
    qputenv("ZEL_CONFIG_DIR", FOldConfig);
}

TRealMessageBoxes::TRealMessageBoxes() { SetMessageBoxAnswerer({}); }
// Reinstalls the recording answerer rather than whatever was set before construction.
TRealMessageBoxes::~TRealMessageBoxes() { SetMessageBoxAnswerer(Answer); }

}  // namespace zel::test
