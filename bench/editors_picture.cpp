// Selecting a select-and-place question with a 1920 x 1080 JPEG and 60
// places: the page loads it on the Question tab, then the Answer tab, then
// saves it; two such questions by turns, so each selection decodes its own
// picture. Against the least the same work needs: decoding the JPEG once,
// reading both streams, cutting the 60 regions out of the picture and
// writing the streams again. A place dragged at 400 % is measured against
// one frame at 60 Hz.

#include "bench/BenchRatio.h"

#include "editors/EditorBoxes.h"
#include "editors/SelectAndPlaceFrameUnit.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ZELStream.h"
#include "platform/richtext/RVStyle.h"
#include "services/TabSet.h"
#include "views/controls/SuperScrollBar.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSlider>
#include <QMouseEvent>

#include <cstdio>
#include <memory>

namespace {

using namespace zel;

// Half of the places, 30, are sources and half targets; Places and Question both split them at
// kPlaces / 2.
constexpr int kPlaces = 60;

// Two pictures that differ, so that selecting one question after the other
// decodes its picture each time, as going through an exam does.
QByteArray MakeJpeg(int AVariant) {
    // AVariant changes the gradient's start colour and the hue of each rectangle, so the two
    // pictures encode to different bytes.
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor(40, 90 + 40 * AVariant, 160));
    gradient.setColorAt(1, QColor(240, 220, 150));
    painter.fillRect(image.rect(), gradient);
    // Rectangles fall at ((i * 97) % 1900, (i * 53) % 1060) with sizes up to 69 x 49; for example
    // i = 1 gives a 21 x 21 rectangle at (97, 53).
    for (int i = 0; i < 200; ++i)
        painter.fillRect((i * 97) % 1900, (i * 53) % 1060, 20 + i % 50, 20 + i % 30,
                         QColor::fromHsv((i * 7 + 90 * AVariant) % 360, 180, 200));
    painter.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return out;
}

// Both pictures are encoded once on first call; AVariant must be 0 or 1.
const QByteArray& Jpeg(int AVariant) {
    static const QByteArray bytes[2] = {MakeJpeg(0), MakeJpeg(1)};
    return bytes[AVariant];
}

// 30 sources and 30 targets of 80 x 60 in rows, the targets holding their sources.
TSelectAndPlaceData Places() {
    TSelectAndPlaceData data;
    for (int i = 0; i < kPlaces; ++i) {
        // Four rows of 15 places, 120 apart across and 250 down; for example i = 16 gives x = 140,
        // y = 270 and the rectangle (140, 270, 220, 330).
        const int x = 20 + (i % 15) * 120;
        const int y = 20 + (i / 15) * 250;
        // The first 30 places get 1 and the last 30 get 2.
        data.Places.push_back({quint8(i < kPlaces / 2 ? 1 : 2), 0, {x, y, x + 80, y + 60}});
    }
    return data;
}

std::unique_ptr<TImageQuestion> Question(int AVariant = 0) {
    auto question = std::make_unique<TImageQuestion>();
    question->AssignQuestionType(qtSelectAndPlace);
    question->ImageType = 2;
    question->BackgroundImage().SetBytes(Jpeg(AVariant));
    const TSelectAndPlaceData data = Places();
    question->QuestionData().SetBytes(data.Encode());
    TSelectAndPlaceCorrectAnswer correct;
    // Entries 0 to 29 hold -1; entry 30 + k holds k, so place 45 holds place 15.
    for (int i = 0; i < kPlaces; ++i)
        correct.Holdings.push_back(i < kPlaces / 2 ? -1 : i - kPlaces / 2);
    question->CorrectAnswerData().SetBytes(correct.Encode());
    return question;
}

// Style and Prompter are declared before Page, so they are built before it and destroyed after it,
// keeping the pointers Page holds valid for its whole life.
struct TPage {
    TRVStyle Style = MakeStyleMain();
    TBoxPrompter Prompter;
    TSelectAndPlaceFrame Page;
    TPage() {
        Page.StyleLink = &Style;
        Page.PrompterLink = &Prompter;
        // Controls are created before the page is sized, reset and shown.
        Page.InitializeControls();
        Page.resize(1280, 900);
        Page.ToInitialState();
        Page.show();
    }
};

void BM_SelectQuestionTabsAndSave(benchmark::State& AState) {
    TPage page;
    std::unique_ptr<TImageQuestion> questions[2] = {Question(0), Question(1)};
    int step = 0;
    for (auto _ : AState) {
        // Alternating questions means consecutive iterations never reload the same picture, so
        // each load pays for decoding.
        TImageQuestion* question = questions[step++ % 2].get();
        // The page is on the Question tab when loading and is put back on it before saving, so
        // both tabs are visited in every iteration.
        page.Page.TabSet()->SetTabIndex(0);
        page.Page.LoadObject(question);
        page.Page.TabSet()->SetTabIndex(1);
        // Something changed on the tab, so the save writes both streams.
        page.Page.SetDragDropType(dtSingleInstance);
        page.Page.TabSet()->SetTabIndex(0);
        page.Page.SaveObject(question);
        // Events posted by loading, tab changes and saving are handled inside the timed iteration.
        QApplication::processEvents();
    }
}

void BM_FloorDecodeCutWrite(benchmark::State& AState) {
    std::unique_ptr<TImageQuestion> questions[2] = {Question(0), Question(1)};
    int step = 0;
    for (auto _ : AState) {
        TImageQuestion* question = questions[step++ % 2].get();
        QByteArray bytes = question->BackgroundImage().Bytes();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        // The conversion to premultiplied ARGB is part of the floor, as the cuts are taken from
        // that form.
        QImage picture = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const TSelectAndPlaceData data = TSelectAndPlaceData::Decode(question->QuestionData().Bytes());
        const TSelectAndPlaceCorrectAnswer correct =
            TSelectAndPlaceCorrectAnswer::Decode(question->CorrectAnswerData().Bytes(), data.PlaceCount());
        std::vector<QImage> cuts;
        for (const TSelectAndPlacePlace& place : data.Places)
            cuts.push_back(picture.copy(place.Rect.Left, place.Rect.Top, place.Rect.Right - place.Rect.Left,
                                        place.Rect.Bottom - place.Rect.Top));
        // Both streams are encoded again and stored, matching the two streams the page's save
        // writes.
        question->QuestionData().SetBytes(data.Encode());
        question->CorrectAnswerData().SetBytes(correct.Encode());
        benchmark::DoNotOptimize(cuts.data());
    }
}

void BM_PlaceDragAt400(benchmark::State& AState) {
    TPage page;
    auto question = Question();
    page.Page.LoadObject(question.get());
    TSelectAndPlaceQuestionFrame* frame = page.Page.QuestionFrame();
    frame->ImageScaleTrackBar()->setValue(40);
    TNewScrollView32* view = frame->BackgroundScrollView();
    // Events from the scale change are handled before mapping, so the point is converted at the
    // new scale.
    QApplication::processEvents();
    // Picture point (60, 50) lies inside the first place, (20, 20) to (100, 80), so the press
    // lands on it.
    const QPoint start = view->BitmapToControl(QPointF(60, 50)).toPoint();
    // Moves report no changing button but keep LeftButton among the held buttons, as Qt reports a
    // drag.
    const auto send = [view](QEvent::Type AType, QPoint APoint, Qt::MouseButtons AButtons) {
        QMouseEvent event(AType, QPointF(APoint), view->mapToGlobal(QPointF(APoint)),
                          AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    // The button is pressed once before the loop, so each timed iteration is one move of an
    // ongoing drag.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int step = 0;
    for (auto _ : AState) {
        // One pointer step and the repaint it causes.
        send(QEvent::MouseMove, start + QPoint(4 * (step % 20), 0), Qt::LeftButton);
        view->repaint();
        ++step;
    }
    // Released after the loop, so the release is not timed.
    send(QEvent::MouseButtonRelease, start, Qt::NoButton);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_SelectQuestionTabsAndSave", BM_SelectQuestionTabsAndSave)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FloorDecodeCutWrite", BM_FloorDecodeCutWrite)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlaceDragAt400", BM_PlaceDragAt400)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Select-and-place question selected, both tabs and save / decode, cut and write",
                        "BM_SelectQuestionTabsAndSave", "BM_FloorDecodeCutWrite");
    // Wall time and CPU time are both compared, as the page's work may include waiting that CPU
    // time leaves out.
    reporter.PrintCpuRatio("Select-and-place question selected, both tabs and save / decode, cut and write",
                           "BM_SelectQuestionTabsAndSave", "BM_FloorDecodeCutWrite");
    const double drag = reporter.TimeOf("BM_PlaceDragAt400");
    if (drag >= 0)
        std::printf("Place drag step at 400 %% / one frame at 60 Hz = %.3f (time)\n", drag / (1.0 / 60.0));
    benchmark::Shutdown();
    return 0;
}
