/*
 * Draws an exam's score report in two forms: a picture painted on a scrollable, zoomable box, and
 * a rich-text document of tables with a chart image, which has an RTF variant. LoadScoreInfo
 * copies a history item's fields and non-empty sections into the frame's strings. DrawScoreReport
 * lays the picture out in a measuring pass, then paints it into the one buffer both scroll bars
 * show, and returns pixel positions in a TScoreReportLayout. CreateScoreReport only marks the rich
 * text as pending, and BuildPendingRichText builds it when it is first needed. Zoom, resize and
 * wheel keep the scroll positions in range and keep the view's horizontal middle in place.
 */
#include "player/ScoreReportFrameUnit.h"

#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/ZELRoutine.h"
#include "services/base/LocalizationStore.h"
#include "services/base/TextFormat.h"
#include "session/ZELHistory.h"
#include "views/controls/PlayerSkin.h"
#include "views/controls/SuperScrollBar.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zel {

namespace {

// Every report text is looked up by its key when it is drawn, so the current language at drawing
// time decides the words.
QString Key(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }
// A label of the picture: its text and a colon.
QString Label(const char* AKey) { return Key(AKey) + QLatin1Char(':'); }

// Pascal's Round: halves to even, in extended precision.
int RoundBar(int AScore) { return RoundHalfEven(static_cast<long double>(AScore) * 510.0L / 1000.0L); }

// The chart's pictures are skin pictures, ready to paint.
QImage LoadChartPicture(const char* AName) { return SkinPicture(QString::fromLatin1(AName)); }

// A picture whose fonts are sized as on a 96 dpi screen.
QImage NewReportImage(int AWidth, int AHeight) {
    // A zero or negative size becomes one pixel, so a box that has not been laid out still gets a
    // paintable image.
    QImage image(std::max(1, AWidth), std::max(1, AHeight), QImage::Format_ARGB32_Premultiplied);
    // Dots per metre are pixels per inch divided by 0.0254 metres; at 96 this is 3779.5, stored as
    // 3780. Point sizes then turn into pixels at that density instead of the screen's.
    const int dpm = qRound(TScoreReportFrame::kPixelsPerInch / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // A new QImage's pixels are not initialised, and the report is drawn on white.
    image.fill(Qt::white);
    return image;
}

// The canvas of the drawing algorithm: a current font and colour, texts
// placed by their top-left corner, widths and heights measured as drawn.
// Without a painter it only measures (the first pass finds the height).
class TReportCanvas {
public:
    // FFont is declared before FMetrics, so it is already constructed when FMetrics is built from
    // it.
    TReportCanvas(QPainter* APainter, const QPaintDevice* ADevice)
        : FPainter(APainter), FDevice(ADevice), FMetrics(FFont, ADevice) {}

    // A font set without a colour draws black. Callers that want TitleColor must pass it each
    // time.
    void SetFont(const QFont& AFont, const QColor& AColor = Qt::black) {
        FFont = AFont;
        FColor = AColor;
        // The size goes through SetSize so the high-dpi reduction and the refreshed metrics happen
        // in one place.
        SetSize(AFont.pointSize());
    }
    void SetSize(int APointSize) {
        // The reduction uses the report's fixed density, not the screen's, so the measuring pass
        // and the drawing pass agree.
        FFont.setPointSize(TScoreReportFrame::RecalcFontSize(APointSize, TScoreReportFrame::kPixelsPerInch,
                                                             TScoreReportFrame::HighDPIFonts));
        // One measuring object per font: texts are measured many times.
        FMetrics = QFontMetrics(FFont, FDevice);
        if (FPainter)
            FPainter->setFont(FFont);
    }
    void SetColor(const QColor& AColor) { FColor = AColor; }
    // Widths are advances, so a text placed at X plus W of the one before it follows on just as
    // drawn.
    int W(const QString& AText) const { return FMetrics.horizontalAdvance(AText); }
    // The line height is the font's and the same for any text; the argument is ignored.
    int H(const QString& /*AText*/) const { return FMetrics.height(); }
    // The text cut to AWidth with an ellipsis when it is wider.
    QString Elided(const QString& AText, int AWidth) const {
        // A negative room is treated as zero.
        return FMetrics.elidedText(AText, Qt::ElideRight, std::max(0, AWidth));
    }
    void TextOut(int AX, int AY, const QString& AText) {
        if (!FPainter)
            return;
        FPainter->setPen(FColor);
        // QPainter::drawText places text by its baseline; adding the ascent makes AY the top of
        // the line, matching H.
        FPainter->drawText(AX, AY + FMetrics.ascent(), AText);
    }
    // ATo is exclusive, as a rectangle's right and bottom.
    void Picture(int AX, int AY, const QImage& AImage, int AWidth = -1) {
        // On the measuring pass nothing is drawn; only the callers' position arithmetic runs.
        if (!FPainter)
            return;
        const int width = AWidth < 0 ? AImage.width() : AWidth;
        // A width no larger than the image crops it from the left, which is how a bar picture is
        // cut to a score's length. A larger width stretches the image.
        if (width <= AImage.width())
            FPainter->drawImage(QPoint(AX, AY), AImage, QRect(0, 0, width, AImage.height()));
        else
            FPainter->drawImage(QRect(AX, AY, width, AImage.height()), AImage);
    }
    // A rounded rectangle from (AX1, AY1) to (AX2, AY2), exclusive.
    void Bubble(int AX1, int AY1, int AX2, int AY2) {
        if (!FPainter)
            return;
        // Light grey with no outline. Antialiasing is off so the 1-pixel corners stay crisp, and
        // save/restore leaves the pen and brush as they were for the texts that follow.
        const QColor fill(0xF2, 0xF2, 0xF2);
        FPainter->save();
        FPainter->setPen(Qt::NoPen);
        FPainter->setBrush(fill);
        FPainter->setRenderHint(QPainter::Antialiasing, false);
        // The ends are exclusive, so the size is the plain difference of the corners.
        FPainter->drawRoundedRect(QRect(AX1, AY1, AX2 - AX1, AY2 - AY1), 1, 1);
        FPainter->restore();
    }

private:
    QPainter* FPainter;
    const QPaintDevice* FDevice;
    QFont FFont;
    QFontMetrics FMetrics;
    QColor FColor = Qt::black;
};

// The font is taken by value, so the caller's font keeps its size.
QFont WithSize(QFont AFont, int APointSize) {
    AFont.setPointSize(APointSize);
    return AFont;
}

// Sections are numbered from 1: index 0 titled "Basics" gives "1. Basics".
QString SectionLine(int AIndex, const TSectionScoreItem& ASection) {
    return QString::number(AIndex + 1) + QStringLiteral(". ") + ASection.SectionTitle;
}

}  // namespace

// ---- TScoreChart ----

TScoreChart::TScoreChart(QWidget* AOwner) : QWidget(AOwner), FBgColor(palette().color(QPalette::Window)) {
    // The chart only shows values and never takes keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setFont(QFont(QStringLiteral("DejaVu Sans Condensed"), 10));
}

// Each generated setter repaints only when the value changes, so setting the same value twice
// costs nothing.
#define ZEL_CHART_SETTER(Name, Field)     \
    void TScoreChart::Set##Name(int AValue) { \
        if (Field != AValue) {            \
            Field = AValue;               \
            update();                     \
        }                                 \
    }
ZEL_CHART_SETTER(ScoreMode, FScoreMode)
ZEL_CHART_SETTER(CandidateScore, FCandidateScore)
ZEL_CHART_SETTER(RequiredScore, FRequiredScore)
ZEL_CHART_SETTER(TextOffset, FTextOffset)
ZEL_CHART_SETTER(BottomTextHeight, FBottomTextHeight)
ZEL_CHART_SETTER(BarHeight, FBarHeight)
ZEL_CHART_SETTER(ColorSchemeMode, FColorSchemeMode)
#undef ZEL_CHART_SETTER

void TScoreChart::SetBgColor(const QColor& AValue) {
    // Same rule as the generated setters: a repaint only on change.
    if (FBgColor != AValue) {
        FBgColor = AValue;
        update();
    }
}

// Scales a score from 0..1000 onto the plot width, plus one pixel. With a plot 400 wide starting
// at 40, a score of 250 ends at 40 + 100 + 1 = 141.
int TScoreChart::BarEnd(int AScore) const {
    const int a = PlotRight() - PlotLeft();
    return PlotLeft() + RoundHalfEven(static_cast<long double>(a) * AScore / 1000.0L) + 1;
}

// Shared by the on-screen paint and by PaintToImage, so the widget and the rich text's image look
// the same.
void TScoreChart::PaintTo(QPainter& APainter) {
    const int w = width();
    const int h = height();
    QColor back;
    // Mode 0 is white and mode 1 is black. Any other mode takes the painter's brush when it has
    // one: paintEvent sets that brush to FBgColor, and an image painter has no brush, so both
    // paths end at FBgColor.
    if (FColorSchemeMode == 0)
        back = Qt::white;
    else if (FColorSchemeMode == 1)
        back = Qt::black;
    else
        back = APainter.brush().style() != Qt::NoBrush ? APainter.brush().color() : FBgColor;
    APainter.fillRect(0, 0, w, h, back);

    const int x0 = PlotLeft();
    const int x1 = PlotRight();
    // The axis line sits just above the band reserved for the labels.
    const int yb = h - FBottomTextHeight - 1;
    const int a = x1 - x0;
    // On the black scheme the solid lines are grey instead of black.
    const QColor solid = FColorSchemeMode == 1 ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black);

    // The bars first, the grid over them, as the scale reads through.
    auto bar = [&](int AScore, int ACentre, const QColor& AColor) {
        const int right = BarEnd(AScore);
        APainter.fillRect(QRect(x0, ACentre - FBarHeight / 2, right - x0, FBarHeight), AColor);
    };
    // The required bar is centred a third of the way down and the candidate's bar two thirds down.
    // With a plot 90 high these are at 27 and 63; the integer division happens before the
    // doubling.
    const int plotHeight = h - FBottomTextHeight;
    bar(FRequiredScore, plotHeight / 3 - 3, QColor(0x00, 0x00, 0xFF));
    bar(FCandidateScore, plotHeight / 3 * 2 + 3,
        FCandidateScore < FRequiredScore ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0x80, 0x00));

    // Eleven lines at tenths of the width. The 0, 50% and 100% lines are solid and run 8 pixels
    // below the axis as ticks; the others are dotted and stop one pixel above it.
    for (int i = 0; i <= 10; ++i) {
        const int x = x0 + RoundHalfEven(static_cast<long double>(i) * a / 10.0L);
        if (i == 0 || i == 5 || i == 10) {
            APainter.setPen(QPen(solid, 1, Qt::SolidLine));
            APainter.drawLine(x, 0, x, yb + 8);
        } else {
            APainter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
            APainter.drawLine(x, 0, x, yb - 1);
        }
    }
    APainter.setPen(QPen(solid, 1, Qt::SolidLine));
    APainter.drawLine(x0, 0, x0 + a, 0);
    APainter.drawLine(x0, yb, x0 + a, yb);

    APainter.setFont(font());
    APainter.setPen(FColorSchemeMode == 1 ? QColor(Qt::white) : QColor(Qt::black));
    // Labels start 10 pixels below the top of the bottom band.
    const int top = h + 10 - FBottomTextHeight;
    const int textHeight = QFontMetrics(font(), APainter.device()).height();
    auto label = [&](int ALeft, int ARight, const QString& AText) {
        APainter.drawText(QRect(ALeft, top, ARight - ALeft, textHeight), Qt::AlignLeft | Qt::AlignTop, AText);
    };
    // Each label's box starts a few pixels left of its tick so the text sits roughly centred on
    // it.
    label(x0 - 2, x0 + 28, QStringLiteral("0"));
    // ScoreMode 1 labels the scale in points, any other mode in percent.
    label(x0 + a / 2 - 9, x0 + a / 2 + 21, FScoreMode == 1 ? QStringLiteral("500") : QStringLiteral("50%"));
    label(x0 + a - 15, x0 + a + 20, FScoreMode == 1 ? QStringLiteral("1000") : QStringLiteral("100%"));
}

// The image has the report's density, and its painter has no brush, so mode 2 fills with FBgColor.
QImage TScoreChart::PaintToImage() {
    QImage image = NewReportImage(width(), height());
    QPainter painter(&image);
    PaintTo(painter);
    return image;
}

void TScoreChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // This brush is what mode 2 reads as the background on screen.
    painter.setBrush(FBgColor);
    PaintTo(painter);
}

// ---- TScoreReportFrame ----

bool TScoreReportFrame::HighDPIFonts = false;
// The grey used for the title and for every value drawn next to a bold label.
const QColor TScoreReportFrame::TitleColor = QColor(0x4E, 0x4E, 0x4E);

TScoreReportFrame::TScoreReportFrame(QWidget* AOwner)
    : QWidget(AOwner),
      FPaintBox(new QWidget(this)),
      FScrollBar(new TPaintBoxSuperScrollBar(this)),
      FHScrollBar(new TPaintBoxSuperScrollBar(this)),
      FRichView(new TRichView(this)) {
    // The frame stacks a white paint box, two scroll bars and a hidden rich view; the picture
    // lives in FScoreReportBuffer and both bars paint it into the box.
    setObjectName(QStringLiteral("ScoreReportFrame"));
    FPaintBox->setObjectName(QStringLiteral("ScoreReportPaintBox"));
    FPaintBox->setAutoFillBackground(true);
    QPalette white = FPaintBox->palette();
    white.setColor(QPalette::Window, Qt::white);
    FPaintBox->setPalette(white);
    FScrollBar->setObjectName(QStringLiteral("SuperScrollBar"));
    // A scale of 1 makes scroll positions plain pixels of the picture.
    FScrollBar->SetScrollScale(1);
    FScrollBar->SetMinScrollerSize(30);
    FScrollBar->SetPaintBox(FPaintBox);
    FScrollBar->SetPaintBuffer(&FScoreReportBuffer);
    // Each bar stays hidden until RedrawScreen finds the picture larger than the box in its
    // direction.
    FScrollBar->hide();
    FHScrollBar->setObjectName(QStringLiteral("HorizontalScrollBar"));
    FHScrollBar->SetScrollBarType(stHorizontal);
    FHScrollBar->SetScrollScale(1);
    FHScrollBar->SetMinScrollerSize(30);
    FHScrollBar->SetPaintBox(FPaintBox);
    FHScrollBar->SetPaintBuffer(&FScoreReportBuffer);
    FHScrollBar->hide();
    // The vertical bar is told about the horizontal one so the two work on the same picture.
    FScrollBar->SetHorizontalBar(FHScrollBar);
    FRichView->setObjectName(QStringLiteral("ScoreReportRichView"));
    FRichView->hide();
    MakeStyles();
    // The style must be set before any rich text is added, since items refer to its styles by
    // index.
    FRichView->SetStyle(&FStyle);
    // The report's links open only as web or mail addresses.
    connect(FRichView, &TRichView::Jump, this,
            [this](const TRichItemRef&, const QString& ATag) { OpenUrl(this, ATag); });

    // The pictures are loaded once. Their sizes drive the layout: the back picture's height spaces
    // the bars, and the red one's height ends the chart.
    FChartBackPng = LoadChartPicture("CHART_BACK");
    FChartBluePng = LoadChartPicture("CHART_BLUE");
    FChartRedPng = LoadChartPicture("CHART_RED");
    FChartGreenPng = LoadChartPicture("CHART_GREEN");

    BoldFont = QFont(QStringLiteral("DejaVu Sans Condensed"), 12);
    BoldFont.setBold(true);
    TitleFont = QFont(QStringLiteral("DejaVu Sans"), 42);
    TitleFont.setWeight(QFont::ExtraLight);
}

// QWidget deletes the child bars only after this frame's members, the buffer among them, are gone;
// clearing their buffer pointer first keeps them from reaching it during teardown.
TScoreReportFrame::~TScoreReportFrame() {
    FScrollBar->SetPaintBuffer(nullptr);
    FHScrollBar->SetPaintBuffer(nullptr);
}

// The order of these pushes fixes the style numbers BuildRichText uses. Text styles: 0 normal, 1
// header, 2 exam name, 3 bold table label, 4 fail red, 5 pass green, 6 link. Paragraph styles: 0
// left, 1 centred, 2 header, 3 right, 4 right with 13 before.
void TScoreReportFrame::MakeStyles() {
    FStyle.TextStyles.clear();
    FStyle.ParaStyles.clear();
    auto text = [this](const char* AName, int ASize, unsigned AStyle, const QColor& AColor) {
        TFontInfo font;
        font.StyleName = QString::fromLatin1(AName);
        font.FontName = QStringLiteral("Arial");
        font.Size = ASize;
        font.Style = AStyle;
        font.Color = AColor;
        font.Unicode = true;
        FStyle.TextStyles.push_back(font);
    };
    text("Normal Text", 10, 0, Qt::black);
    text("Header", 16, rvfsBold, Qt::black);
    text("Exam Name", 12, rvfsBold, Qt::black);
    text("Table Bold", 10, rvfsBold, Qt::black);
    text("Fail Text", 10, 0, QColor(0xFF, 0x00, 0x00));
    text("Pass Text", 10, 0, QColor(0x00, 0x80, 0x00));
    text("FootterLink", 10, rvfsUnderline, QColor(0x00, 0x66, 0xCC));
    // Only the link style is marked as a jump, so only its text raises Jump and reaches OpenUrl.
    FStyle.TextStyles.back().Jump = true;
    auto para = [this](const char* AName, TRVAlignment AAlign, int ABefore, int AAfter) {
        TParaInfo info;
        info.StyleName = QString::fromLatin1(AName);
        info.Alignment = AAlign;
        info.SpaceBefore = ABefore;
        info.SpaceAfter = AAfter;
        FStyle.ParaStyles.push_back(info);
    };
    para("Paragraph Style", rvaLeft, 0, 0);
    para("Centered", rvaCenter, 0, 0);
    para("Header", rvaCenter, 0, 20);
    para("Right Align", rvaRight, 0, 0);
    para("Required Score", rvaRight, 13, 0);
}

// Only with high-dpi fonts on is a size reduced. For 12 points, 144 or more gives 10, 120 to 143
// gives 11, and less gives 12.
int TScoreReportFrame::RecalcFontSize(int AFontSize, int APixelsPerInch, bool AHighDPIFonts) {
    if (!AHighDPIFonts)
        return AFontSize;
    if (APixelsPerInch >= 144)
        return AFontSize - 2;
    if (APixelsPerInch >= 120)
        return AFontSize - 1;
    return AFontSize;
}

TSectionScoreItem* TScoreReportFrame::GetSection(int AIndex) const {
    // An index out of range gives nullptr instead of failing.
    return AIndex >= 0 && AIndex < SectionCount() ? FSections[AIndex].get() : nullptr;
}

// Returns the locale whose words (month and day names) the report uses: the player's language when
// it is Russian or English and differs from the system's. Any other case returns AFormats, keeping
// its country variant.
QLocale ReportWordsLocale(const QLocale& AFormats) {
    const TLocalizationStore* store = GlobalLocalizationStore();
    if (!store)
        return AFormats;
    // In automatic mode the language is the one the automatic choice resolves to.
    const QString title = store->Auto() ? TLocalizationStore::GetAutoLanguageTitle() : store->CurrentLanguageTitle();
    QLocale::Language language = QLocale::AnyLanguage;
    if (title == QStringLiteral("Русский"))
        language = QLocale::Russian;
    else if (title == QStringLiteral("English"))
        language = QLocale::English;
    if (language == QLocale::AnyLanguage || language == AFormats.language())
        return AFormats;
    return QLocale(language);
}

// The sections are cleared before the null check, so a null item leaves no sections but keeps the
// strings of the last item loaded.
void TScoreReportFrame::LoadScoreInfo(TZELHistoryItem* AHistoryItem) {
    FHistoryItemLink = AHistoryItem;
    FSections.clear();
    if (!AHistoryItem)
        return;
    ExamTitle = AHistoryItem->ExamName;
    ExamNumber = AHistoryItem->ExamNumber;
    SubExamName = AHistoryItem->SubExamName;
    CandidateName = AHistoryItem->CandidateName;
    const QLocale locale;
    const QLocale words = ReportWordsLocale(locale);
    // The pattern is the system's short format and only the words come from the player's language,
    // so the order of day and month follows the system.
    DateString = words.toString(AHistoryItem->ExamDate.date(), locale.dateFormat(QLocale::ShortFormat));
    TimeString = words.toString(AHistoryItem->ExamTime.time(), locale.timeFormat(QLocale::ShortFormat));
    RequiredScore = AHistoryItem->PassingScore;
    YourScore = AHistoryItem->CandidateScore;
    // A negative elapsed time counts as zero. For 3725 seconds: 3725 / 3600 = 1, 3725 / 60 = 62,
    // 62 % 60 = 2 and 3725 % 60 = 5, giving "01:02:05". The hours do not wrap, so 100 hours shows
    // "100".
    const int seconds = std::max(0, AHistoryItem->ElapsedSec);
    auto two = [](int AValue) { return QStringLiteral("%1").arg(AValue, 2, 10, QLatin1Char('0')); };
    ElapsedTimeString = two(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') +
                        two(seconds % 60);
    for (int i = 0; i < AHistoryItem->SectionHistoryItemCount(); ++i) {
        const TSectionHistoryItem* section = AHistoryItem->GetSectionHistoryItem(i);
        // Sections without questions are skipped, so the numbering in SectionLine counts only the
        // sections shown.
        if (!section || section->QuestionCount <= 0)
            continue;
        auto item = std::make_unique<TSectionScoreItem>();
        item->SectionTitle = section->SectionTitle;
        item->QuestionCount = QString::number(section->QuestionCount);
        // A section whose questions carry no points has no percentage: it
        // shows a dash rather than the stored -1.
        item->PercentCorrect = section->PercentCorrect < 0 ? QStringLiteral("-")
                                                           : QString::number(section->PercentCorrect) + QLatin1Char('%');
        FSections.push_back(std::move(item));
    }
}

// Multiplies the picture by the scales, each at least 1, and shrinks it with its aspect kept only
// when it overflows the page. It never enlarges. For example, 815×1000 at scale 2 gives 1630×2000,
// which on a 1000×1400 page becomes 1000 wide and about 1227 high. An empty page is ignored.
QRect ScoreReportPrintRect(QSize APicture, int AScaleX, int AScaleY, QSize APage) {
    QSize size(std::max(1, AScaleX) * APicture.width(), std::max(1, AScaleY) * APicture.height());
    if (APage.width() > 0 && APage.height() > 0 && (size.width() > APage.width() || size.height() > APage.height()))
        size = size.scaled(APage, Qt::KeepAspectRatio);
    return QRect(QPoint(0, 0), size);
}

TScoreReportLayout TScoreReportFrame::DrawScoreReport(QImage& ADrawBuffer, bool AForPrint) {
    // The box is sized from the frame first, so its width is current even while the frame is
    // hidden.
    LayoutChildren();
    // A zoomed picture is laid out on the width that the scale brings to
    // the box's (never narrower than the printed report when zoomed in) and
    // drawn scaled.
    const double scale = AForPrint ? 1.0 : ZoomScale(FZoomStep);
    const int boxWidth = std::max(1, FPaintBox->width());
    // Rounded down: the width that fits must not come back a pixel wider.
    int W = AForPrint ? kPrintWidth : std::max(1, int(std::floor(boxWidth / scale)));
    // Zooming in never lays the picture out narrower than min(box, print width): with an 815 print
    // width, the 750 above becomes 815, and the drawn picture, 978 pixels wide, scrolls sideways.
    if (!AForPrint && scale > 1.0)
        W = std::max(W, std::min(boxWidth, int(kPrintWidth)));
    const int boxHeight = FPaintBox->height();
    // The 1×1 reference gives both passes the same density, so what was measured is what gets
    // drawn.
    const QImage reference = NewReportImage(1, 1);

    // One pass measures, the second draws on a picture of the height found.
    auto pass = [&](QPainter* APainter) {
        TScoreReportLayout layout;
        layout.Width = W;
        TReportCanvas c(APainter, &reference);
        // 3: the title.
        // A title wider than the picture (the Russian one at 42 points on
        // the 815 printed pixels) takes a smaller size, and stays inside the
        // picture's edges: cut there, its ends could be neither printed nor
        // scrolled to.
        auto fitted = [&](const QString& AText, int ASize, int AMinSize) {
            constexpr int kMargin = 10;
            // Shrinks one point at a time, down to AMinSize, while the text is wider than the
            // picture less both margins. A text that is still too wide is elided.
            c.SetSize(ASize);
            while (ASize > AMinSize && c.W(AText) > W - 2 * kMargin)
                c.SetSize(--ASize);
            const QString text = c.Elided(AText, W - 2 * kMargin);
            const int lowest = std::min(kMargin, W);
            // The centre is shifted 20 pixels right, then clamped between the margins. On an 815
            // picture a 600 pixel title starts at (815 - 600) / 2 + 20 = 127. The max() keeps the
            // clamp's bounds ordered when the picture is narrower than its margins.
            const int x = std::clamp((W - c.W(text)) / 2 + 20, lowest, std::max(lowest, W - kMargin - c.W(text)));
            return std::make_pair(text, x);
        };
        c.SetFont(TitleFont, TitleColor);
        const auto [title, titleX] = fitted(Key("EXAMINATION_SCORE_REPORT"), TitleFont.pointSize(), 12);
        c.TextOut(titleX, 5, title);
        const int H1 = c.H(title);
        const auto [examTitle, examTitleX] = fitted(ExamTitle, 16, 10);
        c.TextOut(examTitleX, H1 + 3, examTitle);
        int Y = H1 + c.H(examTitle);

        // 4: the candidate block.
        const int L = (W - 515) / 2;
        layout.Left = L;
        const QFont title13 = WithSize(TitleFont, 13);
        // ARight: where the value must end (exclusive); -1 for anywhere.
        auto field = [&](int AX, int AY, const QString& ALabel, const QString& AValue, int ARight = -1) {
            c.SetFont(BoldFont);
            c.TextOut(AX, AY, ALabel);
            // The value follows its bold label after 11 pixels, in the grey 13 point title face,
            // one pixel higher.
            const int valueX = AX + c.W(ALabel) + 11;
            c.SetFont(title13, TitleColor);
            c.TextOut(valueX, AY - 1, ARight < 0 ? AValue : c.Elided(AValue, ARight - valueX));
        };
        auto h13 = [&](const QString& AText) {
            c.SetFont(title13);
            return c.H(AText);
        };
        const QString candidateLabel = Label("CANDIDATE_FIELD");
        const QString dateLabel = Label("DATE_FIELD");
        const QString numberLabel = Label("EXAM_NUMBER_FIELD");
        const QString elapsedLabel = Label("ELAPSED_TIME_FIELD");
        // Measures a field exactly as field() draws it, so the column arithmetic matches the
        // picture.
        auto fieldWidth = [&](const QString& ALabel, const QString& AValue) {
            c.SetFont(BoldFont);
            const int label = c.W(ALabel);
            c.SetFont(title13);
            return label + 11 + c.W(AValue);
        };
        // The right column ends with the elapsed time at the block's right
        // edge. A left column wider than its half (longer labels in another
        // language, a long name) pushes it right as far as the picture
        // allows; a left value that still meets it ends in an ellipsis.
        constexpr int kColumnGap = 16;
        const int elapsedWidth = fieldWidth(elapsedLabel, ElapsedTimeString);
        const int leftWidth = std::max({fieldWidth(candidateLabel, CandidateName), fieldWidth(dateLabel, DateString),
                                        fieldWidth(numberLabel, ExamNumber)});
        // Worked case with L = 150, an elapsed field 150 wide and a left column 400 wide: R first
        // is 515, then the left column needs 150 + 400 + 16 = 566, and the limit is 815 - 10 - 150
        // = 655, so R is 566. Left values then end at 558.
        int R = L + 515 - elapsedWidth;
        R = std::max(R, std::min(L + leftWidth + kColumnGap, W - 10 - elapsedWidth));
        const int leftEnd = R - kColumnGap / 2;
        const int rightEnd = std::max(L + 515, R + elapsedWidth);
        field(L, Y + 26, candidateLabel, CandidateName, leftEnd);
        // R1 and R2 are the row tops the right column reuses for the exam and time fields.
        const int R1 = Y + 26;
        layout.CandidateRowTop = R1;
        // All three rows use the same 13 point face, so any label gives the same row height.
        Y = R1 + h13(candidateLabel);
        field(L, Y + 8, dateLabel, DateString, leftEnd);
        const int R2 = Y + 8;
        Y = R2 + h13(candidateLabel);
        field(L, Y + 8, numberLabel, ExamNumber, leftEnd);
        field(R, Y + 8, elapsedLabel, ElapsedTimeString);
        if (!SubExamName.isEmpty()) {
            // A long sub-exam name stops at the block's right edge.
            field(R, R1, Label("EXAM_FIELD"), SubExamName, rightEnd);
            layout.ExamFieldLeft = R;
        }
        field(R, R2, Label("TIME_FIELD"), TimeString);
        Y = Y + h13(elapsedLabel);

        // 5: the required score.
        const int backHeight = FChartBackPng.height();
        c.SetFont(WithSize(BoldFont, 10));
        const QString requiredLabel = Label("REQUIRED_SCORE");
        c.TextOut(L, Y + 26, requiredLabel);
        Y = Y + 26 + c.H(requiredLabel);
        c.Picture(L, Y + 5, FChartBackPng);
        // Required 700 gives a blue bar 357 + 1 = 358 pixels wide, drawn 2 pixels in from the back
        // picture's edge.
        const int blueWidth = RoundBar(RequiredScore) + 1;
        c.Picture(L + 2, Y + 5, FChartBluePng, blueWidth);
        // The layout keeps the bar positions in layout units.
        layout.RequiredBarTop = Y + 5;
        layout.RequiredBarWidth = blueWidth;
        c.TextOut(L + FChartBackPng.width() + 6, Y + 5, QStringLiteral("1000"));
        {
            const QString t = QString::number(RequiredScore);
            const int bw = c.W(t);
            const int bh = c.H(t) + 8;
            // The bubble is centred over the bar's end, with the same 2 pixel offset as the bar,
            // and sits above the bar with its bottom at the label's line.
            const int x = L + blueWidth - (bw + 8) / 2 + 2;
            c.Bubble(x, Y - bh, x + bw + 8, Y);
            c.TextOut(x + 4, Y - bh + 4, t);
        }
        Y = Y + backHeight;

        // 6: the candidate's score.
        const QString yourLabel = Label("YOUR_SCORE");
        c.TextOut(L, Y + 14, yourLabel);
        Y = Y + 14 + c.H(yourLabel);
        const int T = Y + 5;
        c.Picture(L, T, FChartBackPng);
        // A negative score would give a negative width, so the bar is clamped to zero.
        const int V = std::max(0, RoundBar(YourScore) + 1);
        c.Picture(L + 2, T, YourScore < RequiredScore ? FChartRedPng : FChartGreenPng, V);
        layout.CandidateBarTop = T;
        layout.CandidateBarWidth = V;
        c.TextOut(L + FChartBackPng.width() + 6, T, QStringLiteral("1000"));
        {
            const QString t = QString::number(YourScore);
            const int bw = c.W(t);
            const int bh = c.H(t) + 8;
            const int x = L + V - (bw + 8) / 2 + 2;
            const int B = backHeight;
            // The candidate's bubble hangs below its bar, spaced by the back picture's height.
            c.Bubble(x, Y + 2 * B - 10, x + bw + 8, Y + 2 * B + bh - 10);
            c.TextOut(x + 4, Y + 2 * B - 6, t);
        }
        Y = Y + backHeight + FChartRedPng.height();

        // 7: sections on lines when they fit left of the score, else a table.
        const QString sectionLabel = Key("SECTION");
        c.SetFont(BoldFont);
        const int sectionLabelWidth = c.W(sectionLabel);
        const int yourLabelWidth = c.W(yourLabel);
        // M is the widest section line with its "Section" label. The sections go on single lines
        // when that fits left of where "your score" will be centred in the 700 column: on 815
        // pixels with a 100 pixel label that point is 57 + 300 = 357, so M must stay under 207.
        int M = 0;
        for (int i = 0; i < SectionCount(); ++i) {
            c.SetFont(WithSize(TitleFont, 11));
            M = std::max(M, c.W(SectionLine(i, *FSections[i])) + sectionLabelWidth + 10);
        }
        const bool wide = L + M < (W - 700) / 2 + (700 - yourLabelWidth) / 2;
        layout.Wide = wide;

        // 8: the score line.
        const int E = Y + 45;
        const int labelTop = Y + 46;
        const int L7 = (W - 700) / 2;
        layout.Left700 = L7;
        layout.ScoreLineTop = labelTop;
        const QString yourScoreText = FormatText(QStringLiteral("%d/1000"), {QString::number(YourScore)});
        const QString passingScoreText = FormatText(QStringLiteral("%d/1000"), {QString::number(RequiredScore)});
        auto scoreField = [&](int AX, const QString& ALabel, const QString& AValue) {
            c.SetFont(BoldFont);
            c.TextOut(AX, labelTop, ALabel);
            const int valueX = AX + c.W(ALabel) + 7;
            c.SetFont(title13, TitleColor);
            c.TextOut(valueX, E, AValue);
            return valueX + c.W(AValue) + 7;
        };
        // In the wide layout the passing score starts at the 515 block's left edge, otherwise at
        // the 700 column's left edge.
        const int passingEnd = scoreField(wide ? L : L7, Label("PASSING_SCORE"), passingScoreText);
        // Centred unless the passing score reaches that far: a wide font or
        // a long translation must not run the two fields together.
        const int P = std::max(L7 + (700 - yourLabelWidth) / 2, passingEnd + 13);
        const int Pe = scoreField(P, yourLabel, yourScoreText);
        const bool fail = YourScore < RequiredScore;
        const QString gradeLabel = Label("GRADE");
        const QString gradeValue = Key(fail ? "GRADE_FAIL" : "GRADE_PASS");
        c.SetFont(BoldFont);
        const int gradeLabelWidth = c.W(gradeLabel);
        const int gradeValueWidth = c.W(gradeValue);
        // The grade is right-aligned: to the 515 block with a 30 pixel gap when wide, otherwise to
        // the 700 column. Either way it never starts before the end of "your score".
        int G = wide ? std::max(L + 515 - gradeValueWidth - gradeLabelWidth - 30, Pe)
                     : std::max(L7 + 700 - gradeValueWidth - gradeLabelWidth - 7, Pe + 6);
        // The stored ends leave out the 7 pixel gap each scoreField adds after its value.
        layout.PassingScoreEnd = passingEnd - 7;
        layout.YourScoreLeft = P;
        layout.YourScoreEnd = Pe - 7;
        layout.GradeLeft = G;
        c.TextOut(G, labelTop, gradeLabel);
        // Only the grade value takes the pass or fail colour; the colour goes back to black
        // afterwards.
        c.SetColor(fail ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0x80, 0x00));
        c.TextOut(G + gradeLabelWidth + 7, E, gradeValue);
        layout.GradeValueLeft = G + gradeLabelWidth + 7;
        layout.GradeValueTop = E;
        c.SetColor(Qt::black);
        Y = Y + c.H(gradeLabel) + 45;

        // 9: the sections.
        if (SectionCount() > 0) {
            // Wide: each section is one line, with its item count under "your score" and its
            // percent under the grade.
            if (wide) {
                const QString itemsLabel = Label("ITEMS");
                const QString percentLabel = Label("PERCENT_CORRECT");
                for (int i = 0; i < SectionCount(); ++i) {
                    const TSectionScoreItem& section = *FSections[i];
                    layout.SectionTops.push_back(Y + 13);
                    c.SetFont(BoldFont);
                    c.TextOut(L, Y + 13, sectionLabel);
                    const int h = c.H(sectionLabel);
                    c.SetFont(WithSize(TitleFont, 11), TitleColor);
                    c.TextOut(L + sectionLabelWidth + 10, Y + 13, SectionLine(i, section));
                    c.SetFont(BoldFont);
                    c.TextOut(P, Y + 13, itemsLabel);
                    const int itemsValueX = P + c.W(itemsLabel) + 10;
                    c.TextOut(G, Y + 13, percentLabel);
                    const int percentValueX = G + c.W(percentLabel) + 10;
                    c.SetFont(WithSize(TitleFont, 11), TitleColor);
                    c.TextOut(itemsValueX, Y + 13, section.QuestionCount);
                    c.TextOut(percentValueX, Y + 13, section.PercentCorrect);
                    Y = Y + h + 13;
                }
            } else {
                // Narrow: a heading row right-aligned to the 700 column, then one row per section
                // with values centred under their headings, offset by (heading width - value
                // width) / 2.
                const QString itemsHeading = Key("ITEMS");
                const QString percentHeading = Key("PERCENT_CORRECT");
                c.SetFont(BoldFont);
                const int wp = c.W(percentHeading);
                const int wi = c.W(itemsHeading);
                const int Pc = L7 + 700 - wp;
                const int Ic = Pc - 10 - wi;
                c.TextOut(L7, Y + 13, sectionLabel);
                c.TextOut(Ic, Y + 13, itemsHeading);
                c.TextOut(Pc, Y + 13, percentHeading);
                Y = Y + c.H(sectionLabel) + 13;
                c.SetFont(WithSize(TitleFont, 11), TitleColor);
                for (int i = 0; i < SectionCount(); ++i) {
                    const TSectionScoreItem& section = *FSections[i];
                    layout.SectionTops.push_back(Y + 5);
                    c.TextOut(L7, Y + 5, SectionLine(i, section));
                    c.TextOut(Ic + (wi - c.W(section.QuestionCount)) / 2, Y + 5, section.QuestionCount);
                    c.TextOut(Pc + (wp - c.W(section.PercentCorrect)) / 2, Y + 5, section.PercentCorrect);
                    Y = Y + c.H(section.SectionTitle) + 13;
                }
            }
        }
        layout.ContentHeight = Y;
        return layout;
    };

    // Measuring pass: no painter, so only the positions and the final height are computed.
    const TScoreReportLayout measured = pass(nullptr);
    // On screen the picture is never narrower than the box, so the white fills it; a print is
    // exactly the layout width.
    const int width = AForPrint ? W : std::max(boxWidth, int(std::lround(W * scale)));
    // Under a sideways scroll bar the picture keeps its last lines in view.
    const int height = AForPrint ? measured.ContentHeight
                                 : std::max(int(std::ceil(measured.ContentHeight * scale)) +
                                                (width > boxWidth ? kHorizontalBarHeight : 0),
                                            boxHeight);
    // A picture of the same size is drawn over again (a redraw after a
    // resize that kept the height, a second print).
    if (ADrawBuffer.size() == QSize(width, height) && ADrawBuffer.format() == QImage::Format_ARGB32_Premultiplied &&
        ADrawBuffer.dotsPerMeterX() == reference.dotsPerMeterX())
        ADrawBuffer.fill(Qt::white);
    else
        ADrawBuffer = NewReportImage(width, height);
    QPainter painter(&ADrawBuffer);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (scale != 1.0) {
        // Texts are drawn from their outlines at the new size, so they stay
        // sharp; the chart pictures are smoothed.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The second pass draws in layout units under this scale, so the returned layout is
        // unscaled.
        painter.scale(scale, scale);
    }
    return pass(&painter);
}

// The numbers passed to AddText are the indices fixed in MakeStyles: text style first, then
// paragraph style, with -1 continuing the current paragraph.
void TScoreReportFrame::BuildRichText(bool AForRTF) {
    TRichDocument& doc = FRichView->Document();
    doc.Clear();
    // The table background follows the scheme: white, black, or the custom background colour.
    QColor tableColor = Qt::white;
    if (ColorSchemeMode == 1)
        tableColor = Qt::black;
    else if (ColorSchemeMode == 2)
        tableColor = CustomColorScheme.BackgroundColor;
    auto newTable = [&](int ARows, int ACols) {
        TRichTable table(ARows, ACols);
        table.Color = tableColor;
        table.CellPadding = 0;
        table.CellHSpacing = 0;
        table.CellVSpacing = 10;
        table.BestWidth = 650;
        return table;
    };
    // The label is bold table text that starts a paragraph in style AParaNo; the value follows in
    // normal text on the same paragraph.
    auto labelled = [](TRichDocument& ACell, const QString& ALabel, const QString& AValue, int AParaNo) {
        ACell.AddText(ALabel + QStringLiteral(": "), 3, AParaNo);
        ACell.AddText(AValue, 0, -1);
    };

    // 1: title.
    TRichTable titleTable = newTable(1, 1);
    // The title uses header text on the header paragraph (centred, 20 after); the exam name is
    // bold on a centred paragraph.
    titleTable.Cell(0, 0).Document.AddText(Key("EXAMINATION_SCORE_REPORT"), 1, 2);
    titleTable.Cell(0, 0).Document.AddText(ExamTitle, 2, 1);
    doc.AddTable(titleTable, 2, QStringLiteral("TitleTable"));
    // An empty paragraph separates this table from the next.
    doc.AddText(QString(), 0, 0);

    // 2: candidate.
    TRichTable candidateTable = newTable(3, 2);
    labelled(candidateTable.Cell(0, 0).Document, Key("CANDIDATE_FIELD"), CandidateName, 0);
    // Without a group name the candidate cell is merged across the row; with one, the group name
    // fills the second cell as a label with an empty value.
    if (GroupName.isEmpty())
        candidateTable.MergeCells(0, 0, 2, 1);
    else
        labelled(candidateTable.Cell(0, 1).Document, GroupName, QString(), 0);
    labelled(candidateTable.Cell(1, 0).Document, Key("DATE_FIELD"), DateString, 0);
    labelled(candidateTable.Cell(1, 1).Document, Key("TIME_FIELD"), TimeString, 0);
    labelled(candidateTable.Cell(2, 0).Document, Key("EXAM_NUMBER_FIELD"), ExamNumber, 0);
    labelled(candidateTable.Cell(2, 1).Document, Key("ELAPSED_TIME_FIELD"), ElapsedTimeString, 0);
    doc.AddTable(candidateTable, 2, QStringLiteral("CandidateInfoTable"));

    // 3: the chart.
    TScoreChart chart;
    chart.setFont(QFont(QStringLiteral("DejaVu Sans Condensed"), 10));
    chart.resize(483, 100);
    chart.SetTextOffset(0);
    chart.SetRequiredScore(RequiredScore);
    chart.SetCandidateScore(YourScore);
    chart.SetColorSchemeMode(ColorSchemeMode);
    chart.SetBgColor(tableColor);
    chart.SetScoreMode(ScoreMode == srmScore ? 1 : 0);
    FScoreDiagramImage = chart.PaintToImage();
    TRichTable chartTable = newTable(1, 2);
    chartTable.Cell(0, 0).BestWidth = 110;
    // Both labels sit in right-aligned paragraphs with 13 before, beside the two bars of the
    // image.
    chartTable.Cell(0, 0).Document.AddText(Key("REQUIRED_SCORE"), 3, 4);
    chartTable.Cell(0, 0).Document.AddText(Key("YOUR_SCORE"), 3, 4);
    chartTable.Cell(0, 1).Document.AddPicture(TRichPicture::FromImage(FScoreDiagramImage), 0,
                                              QStringLiteral("ScoreDiagramImage"));
    // In RTF the chart table gets blank paragraphs above and below it.
    if (AForRTF) {
        doc.AddText(QString(), 0, 0);
        doc.AddText(QString(), 0, 0);
    }
    doc.AddTable(chartTable, 2, QStringLiteral("ScoreChart"));
    if (AForRTF) {
        doc.AddText(QString(), 0, 0);
        doc.AddText(QString(), 0, 0);
    }

    // 4: the score line.
    TRichTable scoreTable = newTable(1, 3);
    labelled(scoreTable.Cell(0, 0).Document, Key("PASSING_SCORE"),
             FormatText(QStringLiteral("%d/1000"), {QString::number(RequiredScore)}), 0);
    labelled(scoreTable.Cell(0, 1).Document, Key("YOUR_SCORE_2"),
             FormatText(QStringLiteral("%d/1000"), {QString::number(YourScore)}), 1);
    // Passing includes an equal score, as in the chart's colours; the grade uses the green or red
    // style, 5 or 4.
    const bool pass = YourScore >= RequiredScore;
    scoreTable.Cell(0, 2).Document.AddText(Key("GRADE") + QStringLiteral(": "), 3, 3);
    scoreTable.Cell(0, 2).Document.AddText(Key(pass ? "GRADE_PASS" : "GRADE_FAIL"), pass ? 5 : 4, -1);
    doc.AddTable(scoreTable, 2, QStringLiteral("ScoreTable"));

    // 5: the sections.
    if (SectionCount() > 0) {
        // In RTF, rows that follow rows run on as one table: an empty
        // paragraph keeps the sections a table of their own.
        if (AForRTF)
            doc.AddText(QString(), 0, 0);
        TRichTable sections = newTable(SectionCount() + 1, 3);
        const TLocalizationStore* store = GlobalLocalizationStore();
        // English (or no store) keeps the count and percent columns narrow; other languages get
        // wider ones for longer headings.
        const bool english = !store || store->GetCurrentLanguageIndexWithOutAuto() == 0;
        for (int row = 0; row <= SectionCount(); ++row) {
            sections.Cell(row, 1).BestWidth = english ? 50 : 150;
            sections.Cell(row, 2).BestWidth = english ? 50 : 100;
        }
        sections.Cell(0, 0).Document.AddText(Key("SECTION"), 3, 0);
        sections.Cell(0, 1).Document.AddText(Key("ITEMS"), 3, 1);
        sections.Cell(0, 2).Document.AddText(Key("PERCENT_CORRECT"), 3, 3);
        for (int i = 0; i < SectionCount(); ++i) {
            sections.Cell(i + 1, 0).Document.AddText(SectionLine(i, *FSections[i]), 0, 0);
            sections.Cell(i + 1, 1).Document.AddText(FSections[i]->QuestionCount, 0, 1);
            sections.Cell(i + 1, 2).Document.AddText(FSections[i]->PercentCorrect, 0, 3);
        }
        doc.AddTable(sections, 1, QStringLiteral("SectionsTable"));
    }
}

// Clears the rich view and marks the rich text as pending without building it. The picture is
// redrawn at once, since that is what the screen shows.
void TScoreReportFrame::CreateScoreReport(bool AForRTF) {
    FRichView->Clear();
    FRichView->ScrollToBegin();
    FScoreDiagramImage = QImage();
    FRichTextPending = true;
    FRichTextForRTF = AForRTF;
    RedrawScreen();
}

// Builds at most once per CreateScoreReport, with the form that call asked for.
void TScoreReportFrame::BuildPendingRichText() {
    if (!FRichTextPending)
        return;
    FRichTextPending = false;
    BuildRichText(FRichTextForRTF);
    FRichView->Format();
}

// Builds any pending text first so there is an image to shrink. Each call shrinks the current
// image to 93%: 483×100 becomes 449×93, then 418×86.
void TScoreReportFrame::DecreaseDiagramSize() {
    BuildPendingRichText();
    if (FScoreDiagramImage.isNull())
        return;
    const int w = RoundHalfEven(static_cast<long double>(FScoreDiagramImage.width()) * 93 / 100);
    const int h = RoundHalfEven(static_cast<long double>(FScoreDiagramImage.height()) * 93 / 100);
    FScoreDiagramImage = FScoreDiagramImage.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const TRichPicture picture = TRichPicture::FromImage(FScoreDiagramImage);
    // Every picture item tagged ScoreDiagramImage gets the new picture and its size.
    FRichView->Document().ForEachItem([&](TRichDocument& ADoc, int AItemNo) {
        TRichItem& item = ADoc.Item(AItemNo);
        if (item.Kind == rikPicture && item.Tag == QLatin1String("ScoreDiagramImage")) {
            item.Picture = picture;
            item.Picture->Width = w;
            item.Picture->Height = h;
        }
        return true;
    });
    FRichView->Format();
}

// Forgets the sections, the image and the history link, but keeps the strings and the screen
// picture.
void TScoreReportFrame::Clear() {
    FRichTextPending = false;
    FSections.clear();
    FRichView->Clear();
    FScoreDiagramImage = QImage();
    FHistoryItemLink = nullptr;
}

void TScoreReportFrame::LayoutChildren() {
    // A hidden frame gets no resize events, yet its report is drawn. The
    // bars lie over the picture's edges; when both show, the right one
    // stands above the bottom one.
    const bool horizontal = FHScrollBar->isVisibleTo(this);
    const bool vertical = FScrollBar->isVisibleTo(this);
    // The vertical bar is 10 wide on the right edge; it stops above the horizontal bar only when
    // that bar shows.
    FScrollBar->setGeometry(width() - 10, 0, 10, height() - (horizontal ? kHorizontalBarHeight : 0));
    FHScrollBar->setGeometry(0, height() - kHorizontalBarHeight, width() - (vertical ? 10 : 0), kHorizontalBarHeight);
    // The paint box fills the whole frame; the bars lie over its edges.
    FPaintBox->setGeometry(0, 0, width(), height());
}

// Lays out the children twice: drawing decides which bars show, and their visibility changes the
// geometry.
void TScoreReportFrame::RedrawScreen() {
    LayoutChildren();
    FLastScreenLayout = DrawScoreReport(FScoreReportBuffer, false);
    // The bars get the redrawn buffer again before their Max is read.
    FScrollBar->SetPaintBuffer(&FScoreReportBuffer);
    FHScrollBar->SetPaintBuffer(&FScoreReportBuffer);
    FHScrollBar->setVisible(FHScrollBar->Max() > 0);
    FScrollBar->setVisible(FScrollBar->Max() > 0);
    LayoutChildren();
    FScrollBar->UpdateScrollerSize();
    FHScrollBar->UpdateScrollerSize();
    // A smaller picture can leave a position past the new end; it is pulled back to the end.
    if (FScrollBar->Position() > std::max(0, FScrollBar->Max()))
        FScrollBar->SetPosition(std::max(0, FScrollBar->Max()));
    if (FHScrollBar->Position() > std::max(0, FHScrollBar->Max()))
        FHScrollBar->SetPosition(std::max(0, FHScrollBar->Max()));
    FPaintBox->update();
}

// Steps run from -5 to 5, giving scales from 0.5 to 1.5.
double TScoreReportFrame::ZoomScale(int AStep) {
    return 1.0 + 0.1 * std::clamp(AStep, -5, 5);
}

void TScoreReportFrame::SetZoomStep(int AStep) {
    AStep = std::clamp(AStep, -5, 5);
    if (AStep == FZoomStep)
        return;
    // The part in view stays in view: the top grows with the picture, and
    // the middle of the box stays over the same place across it.
    const double ratio = ZoomScale(AStep) / ZoomScale(FZoomStep);
    // Going from step 0 to step 2 turns a vertical position of 300 into 360.
    const int position = int(std::lround(FScrollBar->Position() * ratio));
    const double middle = ViewMiddle();
    FZoomStep = AStep;
    RedrawScreen();
    FScrollBar->SetPosition(std::clamp(position, 0, std::max(0, FScrollBar->Max())));
    KeepViewMiddle(middle);
}

// Gives the fraction of the picture's width under the box's centre: position 100, box 900 and
// picture 1200 give (100 + 450) / 1200, about 0.458.
double TScoreReportFrame::ViewMiddle() const {
    return (std::max(0, FHScrollBar->Position()) + FPaintBox->width() / 2.0) /
           std::max(1, FScoreReportBuffer.width());
}

// Restores that fraction after a redraw. Without a sideways bar the picture fits and there is
// nothing to move.
void TScoreReportFrame::KeepViewMiddle(double AMiddle) {
    if (FHScrollBar->Max() <= 0)
        return;
    const int position = int(std::lround(AMiddle * FScoreReportBuffer.width() - FPaintBox->width() / 2.0));
    FHScrollBar->SetPosition(std::clamp(position, 0, FHScrollBar->Max()));
}

void TScoreReportFrame::ProcessMouseWheel(const QPoint& /*APoint*/, int AWheelDelta) {
    if (FScrollBar->Max() <= 0)
        return;
    // Each wheel event moves 10 pixels whatever its size; turning toward the user scrolls down.
    const int step = AWheelDelta < 0 ? 10 : -10;
    FScrollBar->SetPosition(std::clamp(FScrollBar->Position() + step, 0, FScrollBar->Max()));
}

void TScoreReportFrame::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    // The box still has its old size here: a zoomed picture keeps its
    // middle in view as the window narrows or widens.
    const double middle = ViewMiddle();
    // The middle read before the redraw is put back after it.
    RedrawScreen();
    KeepViewMiddle(middle);
}

void TScoreReportFrame::wheelEvent(QWheelEvent* AEvent) {
    ProcessMouseWheel(AEvent->position().toPoint(), AEvent->angleDelta().y());
    // The event is accepted even with nothing to scroll, so it never reaches the parent.
    AEvent->accept();
}

}  // namespace zel
