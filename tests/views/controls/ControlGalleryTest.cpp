/*
 * Builds one window holding an instance of each control in the kit, paints it, and checks that
 * every control drew something other than the window's F5F5F5 background. While the window is
 * built, shown and grabbed, a message handler collects Qt warnings, critical and fatal messages,
 * and the previous handler is put back afterwards. Controls are created through Add, which names
 * each one and records it for the blank check. The message box, a window of its own, appears as a
 * grabbed picture inside a label. The full gallery picture is saved as a PNG beside the test
 * executable and its path is printed.
 */
#include "support/ZelTest.h"

#include "support/views/ControlsTestSupport.h"
#include "platform/widgets/richtext/RichView.h"
#include "views/controls/CheckboxEx.h"
#include "views/controls/FlatTabControl.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/QvHintComboBox.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ScalePaintBox.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/SuperScrollBar.h"
#include "views/controls/ZELCaptionPanel.h"
#include "views/controls/ZELEdits.h"
#include "views/controls/ZELLabels.h"
#include "views/controls/ZELPanels.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <iostream>
#include <vector>

using namespace zel;

namespace {

// Warnings and errors Qt reports while the gallery is built and painted.
std::vector<QString>& Reported() {
    // Function-local static, so messages persist across tests; the gallery test clears it before
    // installing Collect.
    static std::vector<QString> messages;
    return messages;
}

// Info and debug messages are ignored; only warning, critical and fatal messages are kept.
void Collect(QtMsgType AType, const QMessageLogContext&, const QString& AMessage) {
    if (AType == QtWarningMsg || AType == QtCriticalMsg || AType == QtFatalMsg)
        Reported().push_back(AMessage);
}

// One window with one of each control of the kit, each under a name.
class TGallery : public QWidget {
public:
    // The background colour set here is the same value DrawsSomething treats as empty. A control
    // that paints only this colour is therefore reported as blank.
    TGallery() {
        resize(1180, 940);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
        setPalette(p);

        auto* caption = Add<TZELCaptionPanel>("TZELCaptionPanel", QRect(10, 10, 560, 76));
        caption->SetLogoAlign(laLeft);
        caption->SetCaption(QStringLiteral("Network Fundamentals Practice Exam"));
        caption->SetSubExamName(QStringLiteral("Routing"));
        caption->SetApplicationName(QStringLiteral("ZEL Player"));
        caption->SetMinButton(true);
        caption->SetMaxButton(true);
        auto* main = Add<TZELPLayerCaptionPanel>("TZELPLayerCaptionPanel", QRect(590, 10, 580, 63));
        main->SetLogoAlign(laLeft);
        main->SetCaption(QStringLiteral("ZEL Player"));
        main->AddMenuItem(QStringLiteral("&File"), QStringLiteral("FileMenu"));
        main->AddMenuItem(QStringLiteral("&Help"), QStringLiteral("HelpMenu"));
        // This third caption panel is left at its default settings, with no logo alignment or
        // captions set.
        Add<TZELCaptionPanel>("TZELCaptionPanel centred logo", QRect(590, 80, 350, 76));

        // One work panel per draw style, each at its own position, created by the loop below.
        const struct {
            const char* Name;
            TPanelDrawStyle Style;
            QPoint At;
        } styles[] = {{"dsSimple", dsSimple, {10, 100}},   {"dsWork", dsWork, {200, 100}},
                      {"dsBDiagonal", dsBDiagonal, {390, 100}}, {"dsWorkTop", dsWorkTop, {10, 170}},
                      {"dsClean", dsClean, {200, 170}},     {"dsCaption", dsCaption, {390, 170}}};
        for (const auto& s : styles) {
            auto* panel = Add<TZELWorkPanel>(s.Name, QRect(s.At, QSize(180, 56)));
            panel->SetDrawStyle(s.Style);
            panel->SetBottomLine(true);
            // The clean style is given a white colour so that it differs from the gallery
            // background.
            if (s.Style == dsClean)
                panel->SetColor(Qt::white);
            if (s.Style == dsCaption) {
                panel->SetPanelCaptionStyle(pcsWarning);
                panel->SetCaption(QStringLiteral("Warning"));
            }
        }

        // y is a member holding the top of the current row, reset before each row is laid out.
        y = 240;
        auto* rect = Add<TRectButton>("TRectButton", QRect(10, y, 130, 30));
        rect->SetCaption(QStringLiteral("&Review"));
        Add<TDarkBlueButton>("TDarkBlueButton", QRect(150, y, 130, 30))->SetCaption(QStringLiteral("&End"));
        auto* previous = Add<TBlueButton>("TBlueButton Previous", QRect(290, y, 130, 30));
        previous->SetCaption(QStringLiteral("&Previous"));
        previous->SetPrevIco(true);
        auto* next = Add<TBlueButton>("TBlueButton Next", QRect(430, y, 130, 30));
        next->SetCaption(QStringLiteral("&Next"));
        next->SetNextIco(true);
        auto* start = Add<TPNGButton>("TPNGButton", QRect(570, y - 6, 138, 43));
        start->SetCaption(QStringLiteral("&Start"));
        auto* pause = Add<TPauseButton>("TPauseButton", QRect(720, y, 90, 24));
        pause->SetCaption(QStringLiteral("Pause"));
        auto* resume = Add<TPauseButton>("TPauseButton paused", QRect(820, y, 90, 24));
        resume->SetCaption(QStringLiteral("Resume"));
        resume->SetPause(true);
        auto* mark = Add<TCheckButton>("TCheckButton", QRect(920, y, 110, 30));
        mark->SetCaption(QStringLiteral("&Mark"));
        mark->SetChecked(true);
        Add<TPopupButton>("TPopupButton", QRect(1040, y, 120, 30))->SetCaption(QStringLiteral("&Labs"));
        auto* disabled = Add<TRectButton>("TRectButton disabled", QRect(10, y + 40, 130, 30));
        disabled->SetCaption(QStringLiteral("Disabled"));
        disabled->setEnabled(false);

        y = 330;
        // The 10-pixel widths are not final: a checkbox sizes its own width from its caption when
        // the caption is set.
        auto* check = Add<TCheckboxEx>("TCheckboxEx", QRect(10, y, 10, 21));
        check->SetCaption(QStringLiteral("&Mark for review"));
        check->SetChecked(true);
        Add<TCheckboxEx>("TCheckboxEx unchecked", QRect(160, y, 10, 21))->SetCaption(QStringLiteral("Timer"));
        auto* radio = Add<TRadioButtonEx>("TRadioButtonEx", QRect(300, y, 10, 21));
        radio->SetCaption(QStringLiteral("&Exam mode"));
        radio->SetChecked(true);
        Add<TRadioButtonEx>("TRadioButtonEx unchecked", QRect(440, y, 10, 21))->SetCaption(QStringLiteral("Training"));
        auto* hint = Add<TQvHintComboBox>("TQvHintComboBox", QRect(580, y, 160, 24));
        hint->addItem(QStringLiteral("Hint combo box"));
        auto* flat = Add<TZarvFlatComboBox>("TZarvFlatComboBox", QRect(760, y, 120, 23));
        flat->addItem(QStringLiteral("A flat combo box with a long text"));
        auto* label = Add<TZELLabel>("TZELLabel", QRect(900, y, 10, 10));
        label->SetCleanCaption(true);
        label->SetAutoSize(true);
        label->SetCaption(QStringLiteral("&Candidate name"));

        y = 380;
        auto* focus = Add<TFocusLabel>("TFocusLabel", QRect(10, y, 10, 10));
        focus->SetBackgroundColor(QColor(0xF5, 0xF5, 0xF5));
        focus->SetCaption(QStringLiteral("&Score report"));
        auto* popup = Add<TZELPopupLabel>("TZELPopupLabel", QRect(160, y, 10, 10));
        popup->SetBackgroundColor(QColor(0xF5, 0xF5, 0xF5));
        popup->SetCaption(QStringLiteral("&Retake"));
        popup->SetAutoSize(true);
        auto* textPanel = Add<TZELWorkPanel>("TZELStaticText (on a white panel)", QRect(300, y, 200, 30));
        textPanel->SetDrawStyle(dsClean);
        textPanel->SetColor(Qt::white);
        // The static text is a child of the white panel and not created through Add, so it is not
        // listed in Controls; only the panel is checked for drawing.
        auto* staticText = new TZELStaticText(textPanel);
        staticText->setGeometry(5, 2, 190, 26);
        staticText->SetCaption(QStringLiteral("Section: Routing"));
        Add<TMyEdit>("TMyEdit", QRect(520, y, 60, 24))->setText(QStringLiteral("12"));
        Add<TZELEdit1>("TZELEdit1", QRect(600, y, 160, 27))->setText(QStringLiteral("Candidate"));
        auto* number = Add<TZELUpDown2>("TZELUpDown2", QRect(780, y, 68, 27));
        number->SetMax(100);
        number->SetPosition(25);
        Add<TScalePaintBox>("TScalePaintBox", QRect(880, y, 33, 85));

        y = 490;
        auto* tabs = Add<TFlatTabControl>("TFlatTabControl", QRect(10, y, 360, 150));
        tabs->SetTabHeight(21);
        tabs->SetColor(QColor(0xF5, 0xF5, 0xF5));
        tabs->SetColorBorder(QColor(0xD7, 0xD6, 0xD2));
        tabs->SetColorUnselectedTab(QColor(0xD7, 0xD6, 0xD2));
        tabs->SetTabs({QStringLiteral("&Overview"), QStringLiteral("Exhibit 1"), QStringLiteral("Exhibit 2")});
        // Eight tabs in a 260-pixel control are more than fit at once; tab 1 is made active.
        auto* scrolling = Add<TFlatTabControl>("TFlatTabControl scrolling", QRect(380, y, 260, 150));
        scrolling->SetTabHeight(21);
        QStringList many;
        for (int n = 1; n <= 8; ++n)
            many << QStringLiteral("Exhibit %1").arg(n);
        scrolling->SetTabs(many);
        scrolling->SetActiveTab(1);

        auto* rich = Add<TSuperRichView>("TSuperRichView", QRect(660, y, 250, 150));
        // Thirty lines are formatted, then the bar is moved to a third of its maximum.
        // PerformScroll applies that position to the view.
        for (int n = 0; n < 30; ++n)
            rich->RichView()->Document().AddText(QStringLiteral("Question text line %1").arg(n + 1), 0, 0);
        rich->RichView()->Format();
        rich->VSuperScrollBar()->SetPosition(rich->VSuperScrollBar()->Max() / 3);
        rich->VSuperScrollBar()->PerformScroll();

        auto* pictures = Add<TSuperScrollView>("TSuperScrollView", QRect(930, y, 240, 150));
        // The 600 by 500 image is larger than the 240 by 150 view, so both scrolling directions
        // have range. Its twelve rectangles step the hue by 30.
        QImage picture(600, 500, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            for (int n = 0; n < 12; ++n)
                painter.fillRect(n * 50, n * 40, 40, 30, QColor::fromHsv(n * 30, 160, 220));
        }
        pictures->ScrollView()->SetBitmap(picture);
        pictures->UpdateScrollInfo();

        // Bars of a paint box twice the height of the box: a thumb of half
        // the track would do, the minimum is taken.
        auto* report = Add<QWidget>("paint box", QRect(40, 680, 200, 180));
        ReportBuffer = QImage(200, 400, QImage::Format_ARGB32_Premultiplied);
        ReportBuffer.fill(Qt::white);
        // Both bars drive the same unparented-looking QWidget report area and share ReportBuffer,
        // which must outlive them; it is a member of the gallery for that reason.
        auto* bar = Add<TPaintBoxSuperScrollBar>("TSuperScrollBar", QRect(10, 660, 10, 200));
        bar->SetPaintBox(report);
        bar->SetPaintBuffer(&ReportBuffer);
        bar->UpdateScrollerSize();
        bar->SetPosition(100);
        auto* horizontal = Add<TPaintBoxSuperScrollBar>("TSuperScrollBar horizontal", QRect(40, 660, 200, 10));
        horizontal->SetScrollBarType(stHorizontal);
        horizontal->SetPaintBox(report);
        horizontal->SetPaintBuffer(&ReportBuffer);
        horizontal->UpdateScrollerSize();

        // The message box is a window of its own: its picture goes here.
        Box.SetBoxCaption(QStringLiteral("ZEL Player"));
        Box.SetText(QStringLiteral("Do you want to end the exam?"));
        Box.UType = MB_ICONWARNING | MB_YESNO;
        // The form is shown only long enough to grab its pixmap into the label, then hidden, so
        // the gallery carries its picture.
        Box.show();
        BoxPicture = Add<QLabel>("TZELMessageBoxForm", QRect(620, 660, 542, 266));
        BoxPicture->setPixmap(Box.grab());
        Box.hide();
    }

    // Creates the control as a child of the gallery, which owns and deletes it. Add sets its
    // object name, used in the blank report, and its geometry, and appends it to Controls.
    template <class T>
    T* Add(const char* AName, QRect AGeometry) {
        auto* control = new T(this);
        control->setObjectName(QString::fromLatin1(AName));
        control->setGeometry(AGeometry);
        Controls.push_back(control);
        return control;
    }

    std::vector<QWidget*> Controls;
    QImage ReportBuffer;
    // Held by value and constructed without the gallery as parent, so the form is a separate
    // top-level window.
    TZELMessageBoxForm Box;
    QLabel* BoxPicture = nullptr;
    int y = 0;
};

// Something other than the gallery's own background shows in the control.
bool DrawsSomething(QWidget* AControl) {
    // Returns at the first pixel that differs from F5F5F5. An image with no pixels returns false.
    const QImage image = AControl->grab().toImage();
    const QRgb background = qRgb(0xF5, 0xF5, 0xF5);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

}  // namespace

TEST(ControlGallery, EveryControlPaintsWithoutWarnings) {
    zel::test::TEnglishPackTexts english;
    Reported().clear();
    // The handler is installed before the gallery is built, so warnings raised during construction
    // are collected too.
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    QImage picture;
    std::vector<std::string> blank;
    {
        TGallery gallery;
        gallery.show();
        (void)QTest::qWaitForWindowExposed(&gallery);
        picture = gallery.grab().toImage();
        for (QWidget* control : gallery.Controls)
            if (!DrawsSomething(control))
                blank.push_back(control->objectName().toStdString());
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(blank.empty()) << "controls that drew nothing: " << testing::PrintToString(blank);
    // gtest streams the failure message only when the expectation fails, so front() is reached
    // only when the list is not empty.
    EXPECT_TRUE(Reported().empty()) << Reported().front().toStdString();

    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/gallery");
    // mkpath also returns true when the folder already exists, so repeated runs overwrite the same
    // file.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/player-controls.png");
    ASSERT_TRUE(picture.save(file, "PNG"));
    std::cout << "gallery picture: " << file.toStdString() << std::endl;
}
