/*
 * Tests the caption panel and its player variant. It checks their default size, the glyph buttons
 * laid out from the right edge, click signals that pass the clicked button, menu items laid out
 * from a fixed left edge, and the title drawn beside a left-aligned logo. TitleTest fixes a known
 * font and a left logo in SetUp; each test then resizes and grabs the bar so painting fits the
 * title, and reads back DrawnTitle and DrawnTitleAt. Slack is half the width left after the logo,
 * 54 fixed pixels and the text. The whole title needs more than 99 of it; otherwise the caption or
 * section name is cut and given dots.
 */
#include "support/ZelTest.h"

#include "views/controls/PlayerSkin.h"
#include "views/controls/ZELCaptionPanel.h"

#include <QSignalSpy>
#include <QTest>

using namespace zel;

TEST(ZELCaptionPanel, SizedByItsPicturesWithTheGlyphButtonsAtTheRight) {
    TZELCaptionPanel bar;
    bar.show();
    // The close button is 12 x 12, 3 pixels from the right edge (335 + 12 = 347) and 4 from the
    // top.
    EXPECT_EQ(bar.size(), QSize(350, 76));
    EXPECT_EQ(bar.LogoAlign(), laCenter);
    EXPECT_TRUE(bar.FullText());
    ASSERT_NE(bar.CloseButton(), nullptr);
    EXPECT_EQ(bar.CloseButton()->geometry(), QRect(335, 4, 12, 12));
    EXPECT_EQ(bar.MinimizeButton(), nullptr) << "created when asked for";

    bar.SetMinButton(true);
    bar.resize(500, 76);
    EXPECT_EQ(bar.MinimizeButton()->geometry(), QRect(468, 4, 12, 12)) << "5 pixels left of the close button";
    bar.SetMaxButton(true);
    bar.resize(600, 76);
    // At width 600 the close button is at 600 - 15, and each button further left is 12 wide plus a
    // 5-pixel gap.
    EXPECT_EQ(bar.CloseButton()->x(), 585);
    EXPECT_EQ(bar.MaximizeButton()->x(), 585 - 5 - 12);
    EXPECT_EQ(bar.MinimizeButton()->x(), 585 - 2 * (5 + 12));
    bar.SetMaxButton(false);
    EXPECT_NE(bar.MaximizeButton(), nullptr) << "turning it off keeps the button";

    // Win7LargeFonts is global state set before the panel is built; it is reset right after so
    // later tests get the normal 12-pixel buttons.
    Win7LargeFonts = true;
    TZELCaptionPanel large;
    large.show();
    // Large buttons are 18 x 18 at 350 - 21, still 3 pixels from the right edge.
    EXPECT_EQ(large.CloseButton()->geometry(), QRect(350 - 21, 4, 18, 18));
    Win7LargeFonts = false;
}

TEST(ZELCaptionPanel, GlyphAndMenuClicksCarryTheClickedButton) {
    TZELCaptionPanel bar;
    bar.show();
    bar.SetMinButton(true);
    bar.SetMaxButton(true);
    bar.resize(600, 76);
    QSignalSpy closed(&bar, &TZELCaptionPanel::OnCloseButtonClickEvent);
    QSignalSpy minimised(&bar, &TZELCaptionPanel::OnMinButtonClickEvent);
    QSignalSpy maximised(&bar, &TZELCaptionPanel::OnMaxButtonClickEvent);
    QSignalSpy menu(&bar, &TZELCaptionPanel::OnMenuItemClickEvent);
    QTest::mouseClick(bar.CloseButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(bar.MinimizeButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(bar.MaximizeButton(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(closed.count(), 1);
    // Each signal carries the sender as its first argument, compared as QObject*.
    EXPECT_EQ(closed[0][0].value<QObject*>(), bar.CloseButton());
    ASSERT_EQ(minimised.count(), 1);
    EXPECT_EQ(minimised[0][0].value<QObject*>(), bar.MinimizeButton());
    ASSERT_EQ(maximised.count(), 1);
    EXPECT_EQ(maximised[0][0].value<QObject*>(), bar.MaximizeButton());

    // A release away from the button is no click.
    QTest::mousePress(bar.CloseButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(bar.CloseButton(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(closed.count(), 1);

    TZELTextButton* a = bar.AddMenuItem(QStringLiteral("&File"), QStringLiteral("FileMenu"));
    TZELTextButton* b = bar.AddMenuItem(QStringLiteral("&Help"), QStringLiteral("HelpMenu"));
    // Menu items start at x 200, y 23, and each next one begins 5 pixels after the previous one's
    // right edge.
    EXPECT_EQ(a->pos(), QPoint(200, 23));
    EXPECT_EQ(b->pos(), QPoint(200 + a->width() + 5, 23));
    EXPECT_EQ(b->objectName(), QStringLiteral("HelpMenu"));
    QFont at12 = a->font();
    at12.setPointSize(12);
    // The width is the advance of the caption without its ampersand, measured at point size 12.
    EXPECT_EQ(a->width(), QFontMetrics(at12).horizontalAdvance(QStringLiteral("File")));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].value<QObject*>(), b);
}

namespace zel_caption_panel_test {

// The title layout is checked against the metrics of the bar's own font.
class TitleTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed family and size keep the bar's widths and the test's QFontMetrics widths the
        // same.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(10);
        Bar.setFont(font);
        Bar.SetLogoAlign(laLeft);
        Bar.SetApplicationName(QStringLiteral("ZEL Player"));
    }
    // Width left for the title: the bar minus the small logo and 54 fixed pixels.
    int Available() const { return Bar.width() - (Bar.SmallLogo().width() + 54); }
    // Slack is half the leftover, one side's share; integer division rounds toward zero, so a
    // leftover of 201 gives 100.
    int Slack(const QString& AText) const {
        return (Available() - QFontMetrics(Bar.font()).horizontalAdvance(AText)) / 2;
    }
    static QString Join(const QString& A, const QString& B, const QString& C) { return A + " - " + B + " - " + C; }
    // Grabbing forces a paint, which is where the title is fitted, so DrawnTitle reflects the new
    // width afterwards.
    void PaintAt(int AWidth) {
        Bar.resize(AWidth, 76);
        (void)Bar.grab();
    }
    // The width at which the whole title has ASlack pixels on each side.
    int WidthFor(const QString& AText, int ASlack) const {
        // Inverse of Slack: text width + 2 x slack + logo + 54, so WidthFor(t, 100) gives Slack(t)
        // = 100.
        return QFontMetrics(Bar.font()).horizontalAdvance(AText) + 2 * ASlack + Bar.SmallLogo().width() + 54;
    }
    TZELCaptionPanel Bar;
};

}  // namespace zel_caption_panel_test
using namespace zel_caption_panel_test;

TEST_F(TitleTest, WholeTitleWhileTheSlackExceeds99) {
    Bar.SetCaption(QStringLiteral("Network Fundamentals"));
    Bar.SetSubExamName(QStringLiteral("Routing"));
    const QString full = Join(Bar.Caption(), Bar.SubExamName(), Bar.ApplicationName());
    PaintAt(WidthFor(full, 100));
    EXPECT_TRUE(Bar.FullText());
    EXPECT_EQ(Bar.DrawnTitle(), full);
    // The title starts 21 pixels in, then the logo, then the slack.
    EXPECT_EQ(Bar.DrawnTitleAt().x(), 21 + Bar.SmallLogo().width() + Slack(full));
    PaintAt(WidthFor(full, 99));
    EXPECT_FALSE(Bar.FullText()) << "99 pixels of slack are not enough";
}

TEST_F(TitleTest, LongerCaptionGivesWayFirst) {
    Bar.SetCaption(QStringLiteral("Network Fundamentals Practice Examination"));
    Bar.SetSubExamName(QStringLiteral("Routing"));
    const QString full = Join(Bar.Caption(), Bar.SubExamName(), Bar.ApplicationName());
    // With 40 pixels of slack the full title does not fit, and the caption, being longer than the
    // section name, is shortened first.
    PaintAt(WidthFor(full, 40));
    EXPECT_FALSE(Bar.FullText());
    const QString suffix = QStringLiteral("... - Routing - ZEL Player");
    ASSERT_TRUE(Bar.DrawnTitle().endsWith(suffix)) << Bar.DrawnTitle().toStdString();
    const QString kept = Bar.DrawnTitle().chopped(suffix.size());
    ASSERT_TRUE(Bar.Caption().startsWith(kept));
    ASSERT_LT(kept.size(), Bar.Caption().size());
    // The longest caption that leaves more than 99 pixels, measured without
    // the dots.
    EXPECT_GT(Slack(Join(kept, "Routing", "ZEL Player")), 99);
    // One more caption character would leave 99 or less, so kept is the longest prefix that fits.
    EXPECT_LE(Slack(Join(Bar.Caption().left(kept.size() + 1), "Routing", "ZEL Player")), 99);
    EXPECT_EQ(Bar.DrawnTitleAt().x(), 21 + Bar.SmallLogo().width() + Slack(Join(kept, "Routing", "ZEL Player")));
}

TEST_F(TitleTest, LongerSectionNameGivesWayWhenNotShorter) {
    Bar.SetCaption(QStringLiteral("Routing"));
    Bar.SetSubExamName(QStringLiteral("Dynamic Routing Protocols and Convergence"));
    const QString full = Join(Bar.Caption(), Bar.SubExamName(), Bar.ApplicationName());
    PaintAt(WidthFor(full, 40));
    const QString prefix = QStringLiteral("Routing - ");
    const QString suffix = QStringLiteral("... - ZEL Player");
    ASSERT_TRUE(Bar.DrawnTitle().startsWith(prefix));
    ASSERT_TRUE(Bar.DrawnTitle().endsWith(suffix));
    const QString kept = Bar.DrawnTitle().mid(prefix.size()).chopped(suffix.size());
    ASSERT_TRUE(Bar.SubExamName().startsWith(kept));
    // With the caption the shorter part, the section name is cut instead, to the longest prefix
    // leaving at least 100 pixels.
    EXPECT_GE(Slack(Join("Routing", kept, "ZEL Player")), 100);
    EXPECT_LT(Slack(Join("Routing", Bar.SubExamName().left(kept.size() + 1), "ZEL Player")), 100);
}

TEST_F(TitleTest, BothPartsEmptiedWhenNothingElseFits) {
    Bar.SetCaption(QStringLiteral("Network Fundamentals"));
    Bar.SetSubExamName(QStringLiteral("Routing"));
    // At 300 wide neither part fits, so both are replaced by dots.
    PaintAt(300);
    EXPECT_FALSE(Bar.FullText());
    EXPECT_EQ(Bar.DrawnTitle(), QStringLiteral("... - ... - ZEL Player")) << "the application name is never cut";
}

TEST_F(TitleTest, NoTitleWithTheCentredLogoOrWithoutCaption) {
    Bar.SetCaption(QString());
    // An empty caption draws no title even at 800 wide.
    PaintAt(800);
    EXPECT_TRUE(Bar.DrawnTitle().isEmpty());
    Bar.SetCaption(QStringLiteral("Exam"));
    // The centred logo suppresses the title even with a caption set.
    Bar.SetLogoAlign(laCenter);
    PaintAt(800);
    EXPECT_TRUE(Bar.DrawnTitle().isEmpty());
}

TEST(ZELPLayerCaptionPanel, ShowsTheCaptionAloneCentredBesideTheLogo) {
    TZELPLayerCaptionPanel bar;
    // The player variant is 718 x 63 by default and draws only the caption, leaving out the
    // section name.
    EXPECT_EQ(bar.size(), QSize(718, 63));
    bar.SetLogoAlign(laLeft);
    bar.SetCaption(QStringLiteral("ZEL Player"));
    bar.SetSubExamName(QStringLiteral("not shown"));
    (void)bar.grab();
    EXPECT_EQ(bar.DrawnTitle(), QStringLiteral("ZEL Player"));
    const int text = QFontMetrics(bar.font()).horizontalAdvance(QStringLiteral("ZEL Player"));
    const int logo = bar.SmallLogo().width();
    // Slack here is 718 less logo, text and 54, halved, after the same 21-pixel start.
    EXPECT_EQ(bar.DrawnTitleAt().x(), 21 + logo + (718 - (logo + text + 54)) / 2);
}

namespace {

// Columns strictly between two neighbouring menu captions hold no bright
// (caption) pixel.
bool GapIsClear(const QImage& AImage, const QRect& ALeft, const QRect& ARight) {
    // Checks the columns strictly between the rectangles, over the rows of the left one; gray
    // above 160 counts as caption text.
    for (int x = ALeft.right() + 1; x < ARight.left(); ++x)
        for (int y = ALeft.top(); y <= ALeft.bottom(); ++y)
            if (qGray(AImage.pixel(x, y)) > 160)
                return false;
    return true;
}

}  // namespace

TEST(ZELPLayerCaptionPanel, MenuCaptionsStandApartInEveryLanguageAndAfterASwitch) {
    struct Case {
        const char* Language;
        QStringList Captions;
    };
    const Case cases[] = {
        {"English", {QStringLiteral("&File"), QStringLiteral("&Exam"), QStringLiteral("&Help")}},
        {"Russian", {QStringLiteral("&Файл"), QStringLiteral("&Экзамен"), QStringLiteral("&Справка")}},
        {"back to English", {QStringLiteral("&File"), QStringLiteral("&Exam"), QStringLiteral("&Help")}},
    };
    TZELPLayerCaptionPanel bar;
    // At 800 wide there is room after MenuItemsLeft for the three captions in each language.
    bar.resize(800, bar.height());
    QList<TZELTextButton*> buttons;
    for (const char* name : {"File", "Exam", "Help"})
        buttons << bar.AddMenuItem(QLatin1String(name), QLatin1String(name));
    bar.show();
    QSignalSpy clicked(&bar, &TZELCaptionPanel::OnMenuItemClickEvent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Language);
        // The store hands each button its text, one at a time.
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->ProcessLocalizedText(c.Captions[i]);
        const QImage image = bar.grab().toImage();
        for (int i = 0; i < buttons.size(); ++i) {
            const QRect r = buttons[i]->geometry();
            const QFontMetrics metrics(buttons[i]->TextFont());
            // Each width must follow its new text; the return to English checks that the buttons
            // shrink back after the longer Russian captions.
            EXPECT_EQ(r.width(), metrics.horizontalAdvance(StripAmpersands(c.Captions[i])));
            if (i == 0) {
                EXPECT_EQ(r.topLeft(), QPoint(TZELCaptionPanel::MenuItemsLeft, 23));
                continue;
            }
            const QRect before = buttons[i - 1]->geometry();
            // The gap counts the empty columns between the rectangles: left minus the previous
            // right minus 1.
            EXPECT_EQ(r.left() - before.right() - 1, TZELCaptionPanel::MenuItemGap) << i;
            EXPECT_EQ(r.top(), before.top());
            EXPECT_TRUE(GapIsClear(image, before, r)) << i;
        }
        // Each caption is drawn, and each still answers a click at its middle.
        for (TZELTextButton* button : buttons) {
            const QRect r = button->geometry();
            int bright = 0;
            for (int x = r.left(); x <= r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    bright += qGray(image.pixel(x, y)) > 160;
            EXPECT_GT(bright, 10) << button->objectName().toStdString();
            clicked.clear();
            // A click at the centre of the resized button shows that the hit area moved with the
            // text.
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            ASSERT_EQ(clicked.count(), 1);
            EXPECT_EQ(clicked[0][0].value<QObject*>(), button);
        }
    }
}
