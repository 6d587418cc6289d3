#pragma once

// A family of small classes in one header.
//
// The score report of one finished exam, in two forms made from one history
// record: a picture drawn with fixed fonts and the four chart pictures (shown
// in a scrolled paint box, and drawn 815 pixels wide for the printer), and a
// rich-text document of five tables with a bar chart, saved as RTF. The exam
// window shows the frame after an exam; the history window's viewer hosts
// another one for showing, printing and saving.

#include "platform/richtext/RVStyle.h"
#include "session/ZELManagerOptions.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QPainter;

namespace zel {

class TPaintBoxSuperScrollBar;
class TRichView;
class TZELHistoryItem;

// One section line of the report, every value as it is shown.
class TSectionScoreItem {
public:
    QString SectionTitle;
    QString QuestionCount;
    QString PercentCorrect;
};

enum TScoreReportMode { srmScore, srmPercent };

// The locale whose month and day names the report's date uses: the user's
// formats (AFormats) stay, but an English or Russian report names its month
// in its own language whatever the system speaks; a custom language keeps
// the system's names.
QLocale ReportWordsLocale(const QLocale& AFormats);

// The bar chart of the rich-text form: the required score and the
// candidate's score as two bars over a scale of 0 to 1000 (or 0 to 100 %).
class TScoreChart : public QWidget {
    Q_OBJECT
public:
    explicit TScoreChart(QWidget* AOwner = nullptr);

    // 1: the labels "500" and "1000"; 0: "50%" and "100%".
    int ScoreMode() const { return FScoreMode; }
    void SetScoreMode(int AValue);
    int CandidateScore() const { return FCandidateScore; }
    void SetCandidateScore(int AValue);
    int RequiredScore() const { return FRequiredScore; }
    void SetRequiredScore(int AValue);
    int TextOffset() const { return FTextOffset; }
    void SetTextOffset(int AValue);
    int BottomTextHeight() const { return FBottomTextHeight; }
    void SetBottomTextHeight(int AValue);
    int BarHeight() const { return FBarHeight; }
    void SetBarHeight(int AValue);
    QColor BgColor() const { return FBgColor; }
    void SetBgColor(const QColor& AValue);
    int ColorSchemeMode() const { return FColorSchemeMode; }
    void SetColorSchemeMode(int AValue);

    // Paints the chart over the control's client size. In the custom scheme
    // the background takes the painter's brush.
    void PaintTo(QPainter& APainter);
    // The chart at the control's size on a white 96 dpi picture.
    QImage PaintToImage();

    // Where the plot area and the bars fall (the layout PaintTo draws).
    int PlotLeft() const { return FTextOffset + 2; }
    int PlotRight() const { return width() - 15; }
    int BarEnd(int AScore) const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    int FScoreMode = 1;
    int FCandidateScore = 0;
    int FRequiredScore = 700;
    int FTextOffset = 100;
    int FBottomTextHeight = 30;
    int FBarHeight = 20;
    QColor FBgColor;
    int FColorSchemeMode = 0;
};

// Where DrawScoreReport put its parts, for the viewer and for tests.
struct TScoreReportLayout {
    int Width = 0;
    int ContentHeight = 0;  // the y where the content ends
    int Left = 0;           // L: the candidate block and the bars
    int Left700 = 0;        // L7: the score line's frame
    int RequiredBarTop = 0;
    int RequiredBarWidth = 0;
    int CandidateBarTop = 0;
    int CandidateBarWidth = 0;
    int ScoreLineTop = 0;    // labels of the score line
    int PassingScoreEnd = 0;  // where the passing score's value ends
    int YourScoreLeft = 0;    // the candidate score's label and value
    int YourScoreEnd = 0;
    int GradeLeft = 0;        // the grade's label
    int GradeValueLeft = 0;  // the "Pass" or "Fail" text
    int GradeValueTop = 0;
    bool Wide = true;        // sections on lines (true) or as a table
    std::vector<int> SectionTops;
    int ExamFieldLeft = -1;  // the right column of row 1 (-1: not drawn)
    int CandidateRowTop = 0;
};

// Where the print picture goes on the printer's page: stretched by whole
// factors (printer dots per inch div screen pixels per inch, per axis) from
// the page's top left, and shrunk with its proportions kept when that would
// run past the page, so no part of the report is cut off.
QRect ScoreReportPrintRect(QSize APicture, int AScaleX, int AScaleY, QSize APage);

class TScoreReportFrame : public QWidget {
    Q_OBJECT
public:
    explicit TScoreReportFrame(QWidget* AOwner = nullptr);
    ~TScoreReportFrame() override;

    // Copies what the report shows from a record (not owned; it must stay
    // while the report is shown).
    void LoadScoreInfo(TZELHistoryItem* AHistoryItem);
    // Draws the screen picture; the rich-text form (for RTF with blank lines
    // around the chart) is built from the same values when it is first read
    // (ScoreReportRichView, ScoreDiagramImage, DecreaseDiagramSize): only
    // saving as RTF reads it, and a report shown at the end of every exam
    // need not pay for it.
    void CreateScoreReport(bool AForRTF);
    // Draws the picture into ADrawBuffer: the paint box's width on screen,
    // 815 pixels for the printer (then exactly as high as its content). On
    // screen it is drawn at the zoom's scale; the layout returned is in the
    // report's own (unscaled) pixels.
    TScoreReportLayout DrawScoreReport(QImage& ADrawBuffer, bool AForPrint);
    // Scales the rich-text form's chart picture to 93 %.
    void DecreaseDiagramSize();
    void Clear();
    void ProcessMouseWheel(const QPoint& APoint, int AWheelDelta);

    // The zoom of the picture on screen, in the exam window's text steps
    // (-5 to 5, 0 the normal size): each step draws the whole picture 10 %
    // larger or smaller. It is laid out on the width that the scale brings
    // to the box's, but when zoomed in never narrower than the printed
    // report (or the box, when that is narrower): a picture that then
    // outgrows the box scrolls sideways. Printing is unchanged.
    int ZoomStep() const { return FZoomStep; }
    void SetZoomStep(int AStep);
    static double ZoomScale(int AStep);

    int SectionCount() const { return int(FSections.size()); }
    TSectionScoreItem* GetSection(int AIndex) const;

    // The point size a text is drawn in: smaller on screens that scale
    // fonts (120 dpi and more) while the player draws with large fonts.
    static int RecalcFontSize(int AFontSize, int APixelsPerInch, bool AHighDPIFonts);
    static bool HighDPIFonts;

    TRichView* ScoreReportRichView() {
        BuildPendingRichText();
        return FRichView;
    }
    TRVStyle& ScoreReportStyle() { return FStyle; }
    const QImage& ScoreReportBuffer() const { return FScoreReportBuffer; }
    const QImage& ScoreDiagramImage() {
        BuildPendingRichText();
        return FScoreDiagramImage;
    }
    QWidget* ScoreReportPaintBox() const { return FPaintBox; }
    TPaintBoxSuperScrollBar* SuperScrollBar() const { return FScrollBar; }
    // Shown only while a zoomed picture is wider than the box.
    TPaintBoxSuperScrollBar* HorizontalScrollBar() const { return FHScrollBar; }
    TZELHistoryItem* HistoryItemLink() const { return FHistoryItemLink; }
    const TScoreReportLayout& LastScreenLayout() const { return FLastScreenLayout; }

    // Set by the exam window from the player options; only the rich-text
    // form and its chart follow it.
    int ColorSchemeMode = 0;
    TCustomColorScheme CustomColorScheme;
    TScoreReportMode ScoreMode = srmScore;
    // Nobody sets it: the candidate row of the rich-text form is one cell.
    QString GroupName;

    // The report's fixed fonts: DejaVu stands in for the faces the report
    // was designed with, so measured layouts are alike on every machine.
    QFont BoldFont;
    QFont TitleFont;
    static const QColor TitleColor;

    QString ExamNumber, ExamTitle, DateString, TimeString, SubExamName, CandidateName, ElapsedTimeString;
    int RequiredScore = 0;
    int YourScore = 0;

    // The printed width.
    static constexpr int kPrintWidth = 815;
    // The screen picture's pixels per inch (fonts are sized in points).
    static constexpr int kPixelsPerInch = 96;
    static constexpr int kHorizontalBarHeight = 10;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    void MakeStyles();
    void BuildRichText(bool AForRTF);
    void BuildPendingRichText();
    void RedrawScreen();
    void LayoutChildren();
    // Where the middle of the box falls across the picture (0 to 1), and
    // the sideways position that brings it back there after a redraw.
    double ViewMiddle() const;
    void KeepViewMiddle(double AMiddle);

    QWidget* FPaintBox;
    TPaintBoxSuperScrollBar* FScrollBar;
    TPaintBoxSuperScrollBar* FHScrollBar;
    TRichView* FRichView;
    TRVStyle FStyle;
    std::vector<std::unique_ptr<TSectionScoreItem>> FSections;
    QImage FChartBackPng, FChartBluePng, FChartRedPng, FChartGreenPng;
    QImage FScoreReportBuffer;
    QImage FScoreDiagramImage;
    // CreateScoreReport asked for the rich-text form; not built yet.
    bool FRichTextPending = false;
    bool FRichTextForRTF = false;
    TScoreReportLayout FLastScreenLayout;
    TZELHistoryItem* FHistoryItemLink = nullptr;
    int FZoomStep = 0;
};

}  // namespace zel
