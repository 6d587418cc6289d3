#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"

#include <QFile>

#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "player/SettingsFormUnit.h"
#include "views/controls/RectButtons.h"
#include "platform/widgets/richtext/RichView.h"
#include "views/ViewFrameUnit.h"

using namespace zel;
using namespace zel::player;
using namespace zel::test;

namespace {

// The families of every text fragment the view shows, with their sizes.
QStringList FontsShown(TRichView& AView) {
    QStringList fonts;
    QTextDocument* document = AView.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.text().trimmed().isEmpty())
                continue;
            const QFont font = fragment.charFormat().font();
            const QString entry = font.family() + QLatin1Char(' ') + QString::number(font.pointSize());
            if (!fonts.contains(entry))
                fonts << entry;
        }
    return fonts;
}

int SizeStep(int AFontSizeIndex) {
    static const int kStep[] = {-2, 0, 1, 2};
    return AFontSizeIndex >= 0 && AFontSizeIndex <= 3 ? kStep[AFontSizeIndex] : 0;
}

}  // namespace

// The custom scheme's question font reaches the question text and the
// choices the exam window shows; the standard scheme of the next exam shows
// the built font again.
TEST_F(ExamWindowTest, CustomSchemeQuestionFontReachesTheQuestionAndItsChoices) {
    TWindowExamPlan plan;
    plan.Questions = {{0, 5, -1}, {0, 5, -1}};
    FOptions->ColorScheme = 2;
    FOptions->CustomFontName = QStringLiteral("DejaVu Serif");
    FOptions->CustomFontSize = 17;
    FOptions->CustomFontStyleBits = 1 | 2;
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    const QString custom = QStringLiteral("DejaVu Serif %1").arg(17 + SizeStep(FOptions->FontSizeIndex));
    TRichView* view = FForm->VisibleFrame()->GetQuestionRichView();
    ASSERT_NE(view, nullptr);
    const QStringList shown = FontsShown(*view);
    EXPECT_TRUE(shown.contains(custom)) << shown.join(QStringLiteral(", ")).toStdString();
    // The question text and the choices alike.
    QTextDocument* document = view->document();
    for (const QString& text : {QStringLiteral("A."), QStringLiteral("B.")}) {
        const QTextCursor found = document->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        EXPECT_EQ(found.charFormat().font().family(), QStringLiteral("DejaVu Serif")) << text.toStdString();
    }
    const TFontInfo& first = FForm->StyleMain().TextStyles.front();
    EXPECT_TRUE(first.Bold());
    EXPECT_FALSE(first.Italic()) << "a stored font brings back its bold bit alone";

    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    FOptions->ColorScheme = 0;
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    EXPECT_EQ(FForm->StyleMain().TextStyles.front().FontName, FOptions->DefaultFontName);
    EXPECT_EQ(FForm->StyleMain().TextStyles.front().Size, FOptions->DefaultFontSize + SizeStep(FOptions->FontSizeIndex));
    EXPECT_FALSE(FontsShown(*FForm->VisibleFrame()->GetQuestionRichView()).contains(custom));
}

// Reset in the custom colour dialog gives back the exam's built font, and OK
// hands the chosen font to the options the next exam reads.
TEST_F(ExamWindowTest, ColorSchemeDialogResetRestoresTheBuiltFontAndOkHandsTheChosenOne) {
    ASSERT_FALSE(FOptions->DefaultFontName.isEmpty());
    {
        TColorSchemeForm dialog(nullptr, FDatabase.get(), FOptions.get());
        dialog.SetSampleFont(QFont(QStringLiteral("DejaVu Serif"), 21));
        auto* reset = dialog.findChild<QPushButton*>(QStringLiteral("ResetButton"));
        ASSERT_NE(reset, nullptr);
        QTest::mouseClick(reset, Qt::LeftButton);
        EXPECT_EQ(dialog.SampleFont().family(), FOptions->DefaultFontName);
        EXPECT_EQ(dialog.SampleFont().pointSize(), FOptions->DefaultFontSize);
    }
    TColorSchemeForm dialog(nullptr, FDatabase.get(), FOptions.get());
    dialog.SetSampleFont(QFont(QStringLiteral("DejaVu Serif"), 21));
    dialog.show();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton, {}, dialog.OkButton()->rect().center());
    EXPECT_EQ(FOptions->CustomFontName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(FOptions->CustomFontSize, 21);
    const TColorSchemeRow stored = LoadColorSchemeRow(*FDatabase);
    EXPECT_TRUE(stored.HasFont);
    EXPECT_EQ(stored.FontName, QStringLiteral("DejaVu Serif"));
}

namespace zel::test {
namespace {

// The text-size option reaches the list markers of the numbered, choice
// and bulleted lists too: 8, 10, 11 and 12 points for the four steps, from
// one exam to the next in the same window.
TEST_F(ExamWindowTest, ListMarkersFollowTheTextSizeOption) {
    const struct {
        int Index;
        int Marker;
    } cases[] = {{3, 12}, {0, 8}, {2, 11}, {1, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        FOptions->FontSizeIndex = c.Index;
        QFile sample(zel::player::test::BuiltSampleExam());
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        ASSERT_TRUE(Start(sample.readAll()));
        const TRVStyle& style = FForm->StyleMain();
        ASSERT_GE(style.ListStyleCount(), 1);
        ASSERT_GE(style.ListStyles[0].Levels.size(), 1u);
        // Sheets with fewer lists have only those they hold.
        const std::pair<int, int> markers[] = {{0, 0}, {3, 0}, {4, 0}, {4, 1}};
        for (size_t i = 0; i < std::size(markers); ++i) {
            if (markers[i].first >= style.ListStyleCount() ||
                markers[i].second >= int(style.ListStyles[markers[i].first].Levels.size()))
                continue;
            const int size = style.ListStyles[markers[i].first].Levels[markers[i].second].FontSize;
            EXPECT_EQ(size, c.Marker) << markers[i].first << "/" << markers[i].second;
        }
        ViewBoxes().Answers.push_back(IDYES);
        FForm->End();
        FForm->close();
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace zel::test
