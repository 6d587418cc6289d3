/*
 * Checks the small skinned controls through their setters, their painted pixels and their signals.
 * It covers the compiled-in skin pictures, labels that size to their captions and show focus,
 * static text over a work panel, and the localization store handing texts to each control's own
 * setter. It also covers the number edit's centred text and the scale paint box's three click
 * areas with their hover and press drawing. Most tests grab a control that was never shown; the
 * focus test shows its window first, since focus and its frame need a shown window.
 */
#include "support/ZelTest.h"

#include "platform/Colors.h"
#include "services/base/LocalizationStore.h"
#include "views/controls/CheckboxEx.h"
#include "views/controls/FlatTabControl.h"
#include "views/controls/PlayerSkin.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ScalePaintBox.h"
#include "views/controls/ZELEdits.h"
#include "views/controls/ZELLabels.h"
#include "views/controls/ZELPanels.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace zel;

// Lists each picture with its expected size.
TEST(SkinPictures, EveryPictureIsThereAtItsSize) {
    struct TCase {
        const char* Name;
        QSize Size;
    };
    const TCase cases[] = {
        {"CAPTION_BG_1", {348, 74}},    {"CAPTION_BG_2", {716, 61}},      {"CAPTION_LOGO_1", {324, 73}},
        {"CAPTION_LOGO_2", {129, 26}},  {"ICO_WARNING", {48, 48}},        {"ICO_ERROR", {48, 48}},
        {"ICO_QUESTION", {48, 48}},     {"PREV_BTN_ICO", {10, 16}},       {"NEXT_BTN_ICO", {10, 16}},
        {"PREV_BTN_D_ICO", {10, 16}},   {"NEXT_BTN_D_ICO", {10, 16}},     {"BUTTON_START", {138, 43}},
        {"BUTTON_START_HOVER", {138, 43}}, {"BUTTON_START_DISABLED", {138, 43}}, {"CHECKED_BTN_1", {11, 11}},
        {"CHECKED_BTN_2", {11, 11}},    {"POPUP_BTN_ICO", {10, 8}},       {"CHECKBOX_CHECKED", {15, 15}},
        {"CHECKBOX_UNCHECKED", {15, 15}}, {"CHECKBOX_CHECKED_DIS", {15, 15}}, {"CHECKBOX_UNCHECKED_DIS", {15, 15}},
        {"RADIO_CHECKED", {15, 15}},    {"RADIO_UNCHECKED", {15, 15}},    {"RADIO_CHECKED_DIS", {15, 15}},
        {"RADIO_UNCHECKED_DIS", {15, 15}}, {"DROPDOWNBTN", {10, 5}},      {"DROPDOWNBTN_D", {10, 5}},
        {"DROPDOWNBTN_DL", {10, 5}},    {"DROPDOWNBTN_HOVER", {10, 5}},   {"DROPDOWNBTN2", {10, 5}},
        {"DROPDOWNBTN_D2", {10, 5}},    {"DROPDOWNBTN_HOVER2", {10, 5}},  {"FLAT_TAB_LEFT", {20, 21}},
        {"FLAT_TAB_RIGHT", {20, 21}},   {"BACK_BTN", {33, 85}},           {"ZOOM_BTN", {33, 24}},
        {"ZOOM_BTN_HOVER", {33, 24}},   {"EXAM_ICO", {12, 14}},           {"EXAM_ICO_SEL", {12, 14}},
        {"CHECK_ICO", {14, 14}},
        // The result badges are as wide as their words need (width 0 here).
        {"CORRECT_ICO", {0, 15}},       {"INCORRECT_ICO", {0, 15}},
        {"CORRECT_RU_ICO", {0, 15}},    {"INCORRECT_RU_ICO", {0, 15}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Copied into a value here, so the checks below read a copy of the kept picture.
        const QImage picture = SkinPicture(QString::fromLatin1(c.Name));
        ASSERT_FALSE(picture.isNull());
        // A zero width marks the result badges, whose width depends on their words; for those only
        // the height is compared.
        if (c.Size.width() > 0)
            EXPECT_EQ(picture.size(), c.Size);
        else
            EXPECT_EQ(picture.height(), c.Size.height());
        // Stops at the first pixel with non-zero alpha, so a picture of the right size that is
        // fully transparent still fails.
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = qAlpha(picture.pixel(x, y)) != 0;
        EXPECT_TRUE(drawn);
    }
    EXPECT_TRUE(SkinPicture(QStringLiteral("NO_SUCH_PICTURE")).isNull());
    // Both badges of a language stand equally wide in the result column.
    EXPECT_EQ(SkinPicture(QStringLiteral("CORRECT_ICO")).width(), SkinPicture(QStringLiteral("INCORRECT_ICO")).width());
    EXPECT_EQ(SkinPicture(QStringLiteral("CORRECT_RU_ICO")).width(),
              SkinPicture(QStringLiteral("INCORRECT_RU_ICO")).width());
}

namespace {

// Width of the text in the widget's current font; the label sizes below are checked as this width
// plus a fixed margin.
int TextWidth(const QWidget& AWidget, const QString& AText) {
    return QFontMetrics(AWidget.font()).horizontalAdvance(AText);
}

}  // namespace

TEST(FocusLabel, SizesToItsCaptionAndShowsFocus) {
    QWidget window;
    window.resize(300, 100);
    auto* label = new TFocusLabel(&window);
    label->move(10, 10);
    label->SetCaption(QStringLiteral("&History"));
    const QFontMetrics metrics(label->font());
    // The width is measured on "History" without the ampersand: the accelerator mark takes no
    // room. Expected size is text width + 4 by font height + 2.
    EXPECT_EQ(label->size(), QSize(TextWidth(*label, QStringLiteral("History")) + 4, metrics.height() + 2));

    auto* popup = new TZELPopupLabel(&window);
    popup->SetCaption(QStringLiteral("&History"));
    popup->SetAutoSize(true);
    // With auto size on, the popup label is 10 pixels wider than the plain label for the same
    // caption.
    EXPECT_EQ(popup->width(), label->width() + 10) << "room for the arrow";
    popup->SetCaption(QStringLiteral("&Histories"));
    // After the caption changes, the expected width is the text plus 4 with no 10-pixel addition.
    EXPECT_EQ(popup->width(), TextWidth(*popup, QStringLiteral("Histories")) + 4) << "a new caption sizes as a label";

    // The wait's result is discarded, so the test goes on even if the window is not reported
    // exposed in time.
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    popup->setFocus();
    // Pixel (0, 0) is a corner of the dotted focus frame, drawn in C0C0C0; it must not show while
    // the popup holds focus.
    EXPECT_NE(label->grab().toImage().pixelColor(0, 0), RGBColor(0xC0C0C0));
    label->setFocus();
    EXPECT_EQ(label->grab().toImage().pixelColor(0, 0), RGBColor(0xC0C0C0)) << "dotted frame while focused";

    // It runs its action as a flat button does.
    QAction action(QStringLiteral("&Retake"));
    int ran = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++ran; });
    // The label takes the action's text as its caption with the accelerator mark kept, and Space
    // on the focused label triggers the action once.
    label->SetAction(&action);
    EXPECT_EQ(label->Caption(), QStringLiteral("&Retake"));
    QTest::keyClick(label, Qt::Key_Space);
    EXPECT_EQ(ran, 1);
}

TEST(ZELStaticText, TakesTheColourOfTheWorkPanelUnderIt) {
    TZELWorkPanel panel;
    panel.resize(200, 40);
    panel.SetDrawStyle(dsClean);
    panel.SetColor(Qt::white);
    auto* text = new TZELStaticText(&panel);
    text->setGeometry(10, 5, 150, 30);
    QPalette own = text->palette();
    own.setColor(QPalette::Window, Qt::red);
    text->setPalette(own);
    // The label's own palette is red and it does not fill its background, so the white pixel near
    // its right edge below shows the panel's colour is what is painted.
    text->setAutoFillBackground(false);
    text->SetCaption(QStringLiteral("Section"));
    const QImage image = text->grab().toImage();
    EXPECT_EQ(image.pixelColor(148, 1), QColor(Qt::white));
    bool ink = false;
    // Only the left 60 columns are scanned, where a short caption such as "Section" is drawn.
    for (int x = 0; x < 60 && !ink; ++x)
        for (int y = 0; y < 30 && !ink; ++y)
            ink = image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(ink) << "the caption is drawn";
}

TEST(ZELLabel, CleanCaptionAndAutoSize) {
    TZELLabel label;
    label.SetCaption(QStringLiteral("&File name"));
    EXPECT_EQ(label.Caption(), QStringLiteral("&File name")) << "kept while CleanCaption is off";
    // CleanCaption is applied when the caption is set, so the caption is set again after turning
    // it on for the mark to be dropped.
    label.SetCleanCaption(true);
    label.SetCaption(QStringLiteral("&File name"));
    EXPECT_EQ(label.Caption(), QStringLiteral("File name"));
    label.SetAutoSize(true);
    const QFontMetrics metrics(label.font());
    // Unlike the focus label's + 2, this label's height is font height + 4.
    EXPECT_EQ(label.size(), QSize(metrics.horizontalAdvance(QStringLiteral("File name")) + 4, metrics.height() + 4));
    label.SetCaption(QStringLiteral("A longer file name"));
    // With auto size on, a new caption resizes the width again.
    EXPECT_EQ(label.width(), metrics.horizontalAdvance(QStringLiteral("A longer file name")) + 4);
}

namespace {
// A store without packs: only its handling of components is used.
class TComponentsOnlyStore : public TLocalizationStore {
public:
    // Settings saving on destruction is turned off, so the store writes nothing when the test
    // ends.
    TComponentsOnlyStore() : TLocalizationStore(nullptr) { SetSaveSettingsOnDestroy(false); }

protected:
    // Lists no resource IDs, so the store has no packs to load.
    void FillResourceIDLists(QStringList&) const override {}
};
}  // namespace

TEST(KitLocalization, ControlsTakeTheirTextsThroughTheirOwnSetters) {
    TComponentsOnlyStore store;
    QWidget form;
    // A label is also a plain label to the store: its own handling comes
    // last, so the accelerator mark is dropped and the size follows.
    auto* label = new TZELLabel(&form);
    label->SetCleanCaption(true);
    label->SetAutoSize(true);
    // The label drops "&" and resizes only because CleanCaption and AutoSize are set before the
    // store passes the text on.
    store.ProcessComponent(label, QStringLiteral("&Candidate name"));
    EXPECT_EQ(label->text(), QStringLiteral("Candidate name"));
    EXPECT_EQ(label->width(), QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("Candidate name")) + 4);

    auto* button = new TRectButton(&form);
    store.ProcessComponent(button, QStringLiteral("&Start"));
    // Buttons and check boxes keep the accelerator mark in their captions.
    EXPECT_EQ(button->Caption(), QStringLiteral("&Start"));
    auto* check = new TCheckboxEx(&form);
    store.ProcessComponent(check, QStringLiteral("&Mark"));
    EXPECT_EQ(check->Caption(), QStringLiteral("&Mark"));
    auto* panel = new TZELWorkPanel(&form);
    store.ProcessComponent(panel, QStringLiteral("Warning"));
    EXPECT_EQ(panel->Caption(), QStringLiteral("Warning"));
    auto* tabs = new TFlatTabControl(&form);
    // The text is split at "|" and each part trimmed: "General| Exhibits " gives "General" and
    // "Exhibits".
    store.ProcessComponent(tabs, QStringLiteral("General| Exhibits "));
    EXPECT_EQ(tabs->Tabs(), (QStringList{"General", "Exhibits"}));
}

// The number typed into the navigator's field shows in the middle of it,
// short or long: the ink is as far from the left edge as from the right.
TEST(MyEdit, ShowsTheNumberInTheMiddle) {
    for (const char* number : {"7", "1234"}) {
        SCOPED_TRACE(number);
        TMyEdit edit;
        edit.resize(120, 24);
        edit.setText(QString::fromLatin1(number));
        const QImage image = edit.grab().toImage();
        // The base colour is read from the middle column two pixels down, above the text.
        const QColor base = image.pixelColor(image.width() / 2, 2);
        int left = image.width();
        int right = -1;
        // A 3-pixel border on each side is skipped so the frame is not counted; a pixel is ink
        // when its lightness differs from the base by more than 80.
        for (int x = 3; x < image.width() - 3; ++x)
            for (int y = 3; y < image.height() - 3; ++y) {
                const QColor pixel = image.pixelColor(x, y);
                if (qAbs(pixel.lightness() - base.lightness()) > 80) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_LE(left, right) << "no text drawn";
        // The left margin must match the right within 6 pixels: at width 120, ink from 50 to 69
        // gives left 50 and right margin 119 - 69 = 50.
        EXPECT_NEAR(left, image.width() - 1 - right, 6);
    }
}

namespace {

// Sends a move with no buttons held straight to the widget, giving hover without a real pointer;
// sendEvent delivers it before returning.
void MoveTo(QWidget& AWidget, QPoint APoint) {
    QMouseEvent move(QEvent::MouseMove, APoint, AWidget.mapToGlobal(APoint), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&AWidget, &move);
}

}  // namespace

TEST(ScalePaintBox, EachAreaRaisesItsOneEvent) {
    TScalePaintBox box;
    EXPECT_EQ(box.size(), QSize(33, 85));
    QSignalSpy loupe(&box, &TScalePaintBox::OnLoupeClick);
    QSignalSpy plus(&box, &TScalePaintBox::OnPlusClick);
    QSignalSpy minus(&box, &TScalePaintBox::OnMinusClick);
    struct TCase {
        QPoint Point;
        int Loupe, Plus, Minus;
    };
    // (33, 12) is one past the box's last column, (24, 40) just right of the plus area, and (16,
    // 80) below the minus area; none of them raises a signal.
    const TCase cases[] = {
        {{16, 12}, 1, 0, 0}, {{32, 23}, 1, 0, 0}, {{33, 12}, 0, 0, 0}, {{16, 40}, 0, 1, 0},
        {{23, 47}, 0, 1, 0}, {{24, 40}, 0, 0, 0}, {{16, 68}, 0, 0, 1}, {{16, 80}, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Point.x() << "," << c.Point.y());
        // Spies are cleared for each case, so each count belongs to one click.
        loupe.clear();
        plus.clear();
        minus.clear();
        QTest::mouseClick(&box, Qt::LeftButton, {}, c.Point);
        EXPECT_EQ(loupe.count(), c.Loupe);
        EXPECT_EQ(plus.count(), c.Plus);
        EXPECT_EQ(minus.count(), c.Minus);
    }
}

TEST(ScalePaintBox, HoverAndPressShowInTheSigns) {
    TScalePaintBox box;
    const QColor normal = RGBColor(0x5F5F5F);
    const QColor hover = RGBColor(0x333333);
    auto pixel = [&](int AX, int AY) { return box.grab().toImage().pixelColor(AX, AY); };
    EXPECT_EQ(pixel(16, 40), normal);
    EXPECT_EQ(pixel(21, 40), normal);
    // (21, 40) is still on the plus stroke and (22, 40) is past its end.
    EXPECT_NE(pixel(22, 40), normal) << "strokes end before their end point";
    EXPECT_EQ(pixel(16, 68), normal);
    // Hovering the plus darkens only the plus; the minus keeps its normal colour.
    MoveTo(box, QPoint(16, 40));
    EXPECT_TRUE(box.PlusHover());
    EXPECT_EQ(pixel(16, 40), hover);
    EXPECT_EQ(pixel(16, 68), normal);
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(16, 40));
    EXPECT_TRUE(box.PlusPressed());
    // Pressing shifts the sign one pixel right and down, so (22, 41), which matches the unpressed
    // (21, 40), now lies on the stroke.
    EXPECT_EQ(pixel(22, 41), hover) << "pressed: moved by one pixel";
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(16, 40));
    EXPECT_FALSE(box.PlusPressed());
    // A Leave event clears the hover, and the sign goes back to its normal colour.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&box, &leave);
    EXPECT_FALSE(box.PlusHover());
    EXPECT_EQ(pixel(16, 40), normal);
}

TEST(ScalePaintBox, DisabledBoxRaisesNothingButShowsHover) {
    TScalePaintBox box;
    // While disabled, hover is still tracked and drawn, but a click raises no signal and does not
    // set the pressed state.
    box.SetEnabled(false);
    QSignalSpy plus(&box, &TScalePaintBox::OnPlusClick);
    MoveTo(box, QPoint(16, 40));
    EXPECT_TRUE(box.PlusHover());
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(16, 40));
    EXPECT_EQ(plus.count(), 0);
    EXPECT_FALSE(box.PlusPressed());
    EXPECT_EQ(box.grab().toImage().pixelColor(16, 40), RGBColor(0x333333));
}
