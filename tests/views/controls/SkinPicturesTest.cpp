#include "support/ZelTest.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include "views/controls/SkinPictures.h"

using namespace zel;

// The controls paint from pixels compiled in ready to use; they must be
// exactly what the compiled-in PNG of the same name decodes to, for every
// picture, or a control would look different from its drawing.
TEST(SkinPictures, EveryPictureIsItsPngDecodedAndPremultiplied) {
    const QStringList names = QDir(QStringLiteral(":/png")).entryList(QDir::Files);
    ASSERT_GE(names.size(), 40);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QImage expected =
            QImage(QStringLiteral(":/png/") + name, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(expected.isNull());
        const QImage& picture = SkinPicture(name);
        EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(picture, expected);
        // Kept for the run: the same image each time.
        EXPECT_EQ(&SkinPicture(name), &picture);
    }
}

TEST(SkinPictures, AnUnknownNameGivesANullImage) {
    EXPECT_TRUE(SkinPicture(QStringLiteral("NO_SUCH_PICTURE")).isNull());
    EXPECT_TRUE(SkinPicture(QStringLiteral("../png/CAPTION_BG_1")).isNull());
}

// The pictures share the program's read-only bytes: painting on a copy must
// leave the kept picture as it was.
TEST(SkinPictures, PaintingOnACopyLeavesThePictureAlone) {
    const QImage& picture = SkinPicture(QStringLiteral("CAPTION_BG_1"));
    ASSERT_FALSE(picture.isNull());
    const QImage before = picture.copy();
    QImage copy = picture;
    {
        QPainter painter(&copy);
        painter.fillRect(copy.rect(), Qt::red);
    }
    EXPECT_EQ(copy.pixel(0, 0), QColor(Qt::red).rgba());
    EXPECT_EQ(picture, before);
}
