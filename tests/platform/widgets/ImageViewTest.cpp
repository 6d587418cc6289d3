#include "support/ZelTest.h"

#include "platform/widgets/ImageView.h"

#include <QPainter>

using namespace zel;

namespace {

const QColor kBackground(10, 20, 30);
const QRgb kRed = qRgb(200, 0, 0);

// 20 x 10: the left half red; the right half as given (in the picture's
// own format, straight alpha).
QImage Picture(QImage::Format AFormat, QColor ARight) {
    if (AFormat == QImage::Format_Indexed8) {
        QImage image(20, 10, QImage::Format_Indexed8);
        image.setColorTable({kRed, ARight.rgba()});
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                image.setPixel(x, y, x < 10 ? 0 : 1);
        return image;
    }
    QImage image(20, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, x < 10 ? kRed : ARight.rgba());
    return image.convertToFormat(AFormat);
}

// A subclass drawing over the picture, as the layers do.
class TMarkedView : public TImageView {
protected:
    void PaintOverBitmap(QPainter& ABuffer, bool) override {
        ABuffer.fillRect(QRect(GetBitmapRect().topLeft(), QSize(2, 2)), Qt::blue);
    }
};

bool Near(QRgb AActual, QColor AExpected) {
    return std::abs(qRed(AActual) - AExpected.red()) <= 2 && std::abs(qGreen(AActual) - AExpected.green()) <= 2 &&
           std::abs(qBlue(AActual) - AExpected.blue()) <= 2;
}

}  // namespace

// The view shows the picture over its colour the same on screen (its paint
// event) and through PaintTo, whether the picture is opaque (copied) or has
// alpha (blended): a transparent part shows the colour, a half-transparent
// one the mix, and what a subclass paints lies over the picture.
TEST(ImageView, DrawsOpaqueAndTransparentPicturesOverItsColour) {
    const QColor half(0, 255, 0, 128);
    // Green at alpha 128 over the background.
    const QColor mixed(5, 138, 15);
    struct TCase {
        const char* Name;
        QImage Image;
        QColor Right;
    };
    const TCase cases[] = {
        {"RGB32", Picture(QImage::Format_RGB32, QColor(0, 0, 200)), QColor(0, 0, 200)},
        {"premultiplied, opaque", Picture(QImage::Format_ARGB32_Premultiplied, QColor(0, 0, 200)), QColor(0, 0, 200)},
        {"transparent half", Picture(QImage::Format_ARGB32, QColor(0, 0, 0, 0)), kBackground},
        {"half-transparent half", Picture(QImage::Format_ARGB32_Premultiplied, half), mixed},
        {"indexed, transparent half", Picture(QImage::Format_Indexed8, QColor(0, 0, 0, 0)), kBackground},
    };
    for (const TCase& c : cases) {
        for (const float scale : {1.0f, 2.0f}) {
            SCOPED_TRACE(std::string(c.Name) + (scale == 1 ? " at 100 %" : " at 200 %"));
            TMarkedView view;
            view.resize(60, 40);
            view.SetColor(kBackground);
            view.SetBitmap(c.Image);
            view.SetScale(scale);
            const QRect r = view.GetBitmapRect();
            ASSERT_EQ(r, scale == 1 ? QRect(20, 15, 20, 10) : QRect(10, 10, 40, 20));
            const QImage shots[] = {view.grab().toImage(), view.Render()};
            for (const QImage& shot : shots) {
                ASSERT_EQ(shot.size(), QSize(60, 40));
                EXPECT_TRUE(Near(shot.pixel(0, 0), kBackground));
                EXPECT_TRUE(Near(shot.pixel(59, 39), kBackground));
                EXPECT_TRUE(Near(shot.pixel(r.left() - 1, r.top() + 5), kBackground));
                EXPECT_TRUE(Near(shot.pixel(r.right() + 1, r.top() + 5), kBackground));
                EXPECT_TRUE(Near(shot.pixel(r.left() + 5, r.bottom() + 1), kBackground));
                EXPECT_TRUE(Near(shot.pixel(r.left() + 1, r.top() + 1), Qt::blue));
                EXPECT_TRUE(Near(shot.pixel(r.left() + 4, r.bottom()), QColor(kRed)));
                EXPECT_TRUE(Near(shot.pixel(r.right(), r.top()), c.Right));
                EXPECT_TRUE(Near(shot.pixel(r.right(), r.bottom()), c.Right));
            }
        }
    }
}

// A repaint of part of the view paints that part right and nothing else:
// the colour around a picture that does not fill the view, and the
// picture.
TEST(ImageView, PaintsOnlyTheAreaAskedFor) {
    TImageView view;
    view.resize(60, 40);
    view.SetColor(kBackground);
    view.SetBitmap(Picture(QImage::Format_RGB32, QColor(0, 0, 200)));
    QImage target(60, 40, QImage::Format_RGB32);
    target.fill(Qt::magenta);
    const QRect area(10, 10, 20, 10);
    // The region's corner lands on the given offset.
    view.render(&target, area.topLeft(), QRegion(area));
    EXPECT_EQ(target.pixel(9, 10), QColor(Qt::magenta).rgb());
    EXPECT_EQ(target.pixel(30, 19), QColor(Qt::magenta).rgb());
    EXPECT_EQ(target.pixel(10, 10), kBackground.rgb());
    EXPECT_EQ(target.pixel(19, 19), kBackground.rgb());
    EXPECT_EQ(target.pixel(20, 15), kRed);
    EXPECT_EQ(target.pixel(29, 19), kRed);
    EXPECT_EQ(target.pixel(31, 15), QColor(Qt::magenta).rgb());
}
