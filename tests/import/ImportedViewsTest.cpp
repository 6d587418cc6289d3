// Every kind an import makes opens from a saved file and shows in the
// player's view of its kind.

#include "ImportTestSupport.h"

#include <QImage>

#include "platform/richtext/RichRTF.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"

using namespace zel;
using namespace zel::test;

namespace {

// Only the low seven bits choose the view, so a type byte with its top bit set opens the same
// view. Single and multiple choice share one view. Any other kind returns null, which fails the
// check in the test.
std::unique_ptr<TViewFrame> ViewFor(quint8 AType) {
    switch (AType & 0x7F) {
    case qtSingleChoice:
    case qtMultipleChoice:
        return std::make_unique<TMultipleChoiceViewFrame>();
    case qtFillInTheBlank:
        return std::make_unique<TFillInTheBlankViewFrame>();
    case qtHotArea:
        return std::make_unique<THotAreaViewFrame>();
    case qtSelectAndPlace:
        return std::make_unique<TSelectAndPlaceViewFrame>();
    default:
        return nullptr;
    }
}

TEST(ImportedViews, EveryImportedKindOpensAndShows) {
    TRVStyle style = MakeStyleMain();
    TRichDocument source;
    // Each line is a paragraph of style 0, and each picture is a grey 200 by 100 image added with
    // style 0.
    auto line = [&source](const QString& AText) { source.AddText(AText, 0, 0); };
    auto picture = [&source]() {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::gray);
        source.AddPicture(TRichPicture::FromImage(image), 0);
    };
    line(QStringLiteral("Intro"));
    line(QStringLiteral("1. Pick two"));
    line(QStringLiteral("A. one"));
    line(QStringLiteral("B. two"));
    line(QStringLiteral("C. three"));
    line(QStringLiteral("Answer: A, C"));
    line(QStringLiteral("2. FILL BLANK Capital?"));
    line(QStringLiteral("Answer: Paris"));
    line(QStringLiteral("3. HOTSPOT"));
    line(QStringLiteral("Click it"));
    picture();
    // One rectangle from 10,10 to 50,50, inside the 200 by 100 picture.
    line(QStringLiteral("Answer: <map><r><x1>10</x1><y1>10</y1><x2>50</x2><y2>50</y2></r></map>"));
    line(QStringLiteral("4. DRAG DROP"));
    line(QStringLiteral("Place it"));
    picture();
    // Two marks, numbered 0 and 1, and one connection from 0 to 0.
    line(QStringLiteral("Answer: <map><m><ss>0</ss><x1>0</x1><y1>0</y1><x2>40</x2><y2>20</y2></m>"
                        "<m><ss>1</ss><x1>100</x1><y1>50</y1><x2>140</x2><y2>70</y2></m>"
                        "<c><start>0</start><stop>0</stop></c></map>"));
    TImportRun run;
    // The source is written as RTF with the main style sheet and parsed with the RTF flag set.
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("kinds.rtf"), WriteRTF(source, style)), qntNumberWithDot, true);
    run.Import();
    ASSERT_EQ(run.QuestionCount(), 4);
    ASSERT_TRUE(run.Warnings.isEmpty()) << run.Warnings.join(u' ').toStdString();

    TMemoryStream file;
    run.Document.Save(file);
    // Load reads from the current position, so the stream is moved back to its start after Save.
    file.Seek(0, TSeekOrigin::soBeginning);
    TZELExamDocument loaded;
    ASSERT_TRUE(loaded.Load(file));
    TZELExam* exam = loaded.ExamCollection().GetExam(0);
    ASSERT_EQ(exam->ItemCount(), 4);
    // The type bytes expected, in the order of the source's four questions.
    const quint8 types[] = {1, 8, 9, 2};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TQuestion* question = exam->GetQuestion(i);
        EXPECT_EQ(question->ObjectTypeByte(), types[i]);
        EXPECT_NO_THROW(question->Check());
        std::unique_ptr<TViewFrame> view = ViewFor(question->ObjectTypeByte());
        ASSERT_NE(view, nullptr);
        // Loading each question into the view of its kind must not throw, for any of the four
        // kinds.
        EXPECT_NO_THROW(view->LoadObject(question, QString(), nullptr, true, true));
    }
}

}  // namespace
