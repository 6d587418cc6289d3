/*
 * Exercises three case study views. The viewer frame shows a testlet's pages as tabs, with
 * sub-pages picked by radio buttons and exhibits on a second tab strip. The radio panel lays out
 * those buttons. The case study window opens from a multiple-choice question's Case Study button.
 * Helpers build testlets and questions whose pages, text blocks and exhibit lists are in the data
 * form of a given format version. TUrlCatching registers desktop URL handlers so link jumps can be
 * observed. The viewer fixture shows a styled frame and waits for it to be exposed, and the window
 * fixture also installs the player's case study window.
 */
#include "support/views/ViewsTestSupport.h"

#include <QDesktopServices>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "model/CaseStudyPageData.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELStream.h"
#include "platform/widgets/richtext/RichView.h"
#include "views/casestudy/CaseStudyFormUnit.h"
#include "views/casestudy/CaseStudyViewFrameUnit.h"
#include "views/controls/FlatTabControl.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/SuperScrollBar.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELLabels.h"
#include "views/controls/ZELPanels.h"

namespace zel {
namespace {

using test::DocumentText;
using test::TextBlock;

// With an empty text the page keeps no document; the testlet uses this for a page that only holds
// sub-pages.
std::unique_ptr<TCaseStudyPageData> MakePage(const QString& ACaption, const QString& AText) {
    auto page = std::make_unique<TCaseStudyPageData>();
    page->Caption = ACaption;
    if (!AText.isEmpty())
        page->PageTextStream.SetBytes(TextBlock(AText));
    return page;
}

// An exhibit list in the data form of AVersion, as a testlet of that
// version keeps it.
QByteArray ExhibitListOfVersion(int AVersion, const std::vector<test::TExhibitSpec>& AExhibits) {
    // The question exists only to write the exhibit list in the form version AVersion gives; its
    // exhibit bytes are what a testlet's ExhibitDataStream then takes.
    TMultipleChoiceQuestion carrier;
    carrier.FormatVersion = AVersion;
    test::SetExhibits(carrier, AExhibits);
    return carrier.ExhibitData().Bytes();
}

// Three pages; the second has two sub-pages and no document of its own.
std::unique_ptr<TZELTestlet> MakeTestlet(int AVersion = 63) {
    // The format version decides which data form the frame reads the exhibit list in.
    auto testlet = std::make_unique<TZELTestlet>();
    testlet->FormatVersion = AVersion;
    testlet->AddPageData(MakePage(QStringLiteral("Overview"), QStringLiteral("Company overview")));
    auto requirements = MakePage(QStringLiteral("Requirements"), QString());
    requirements->AddItem(MakePage(QStringLiteral("Business"), QStringLiteral("Business requirements")));
    requirements->AddItem(MakePage(QStringLiteral("Technical"), QStringLiteral("Technical requirements")));
    testlet->AddPageData(std::move(requirements));
    testlet->AddPageData(MakePage(QStringLiteral("Plans"), QStringLiteral("Future plans")));
    return testlet;
}

// Catches what the desktop would open, for every scheme a link may name.
class TUrlCatching {
public:
    TUrlCatching() {
        // The catcher takes every scheme in Schemes while this object lives; the destructor
        // removes the handlers so later tests get the default behaviour again.
        for (const QString& scheme : Schemes)
            QDesktopServices::setUrlHandler(scheme, &Catcher, "Open");
    }
    ~TUrlCatching() {
        for (const QString& scheme : Schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every tag handed to AView's link signal; what reached the desktop.
    QList<QUrl> Jump(TRichView& AView) {
        for (const char* tag : {"http://zel.example.org/a", "https://zel.example.org/b", "ftp://zel.example.org/c",
                                "mailto:a@zel.example.org", "file:///etc/passwd", "javascript:alert(1)",
                                "/usr/bin/xterm", "telnet://zel.example.org"})
            Q_EMIT AView.Jump(TRichItemRef(), QString::fromLatin1(tag));
        return Catcher.Opened;
    }

    // These are the schemes of the emitted tags; the bare path has no scheme and gets no handler.
    const QStringList Schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                 QStringLiteral("mailto"), QStringLiteral("file"), QStringLiteral("javascript"),
                                 QStringLiteral("telnet")};
    test::TUrlCatcher Catcher;
};

// The four tags expected to reach the desktop, in the order Jump emits them.
const QList<QUrl> kOpenableLinks = {QUrl(QStringLiteral("http://zel.example.org/a")),
                                    QUrl(QStringLiteral("https://zel.example.org/b")),
                                    QUrl(QStringLiteral("ftp://zel.example.org/c")),
                                    QUrl(QStringLiteral("mailto:a@zel.example.org"))};

// ---- the viewer ----

class CaseStudyViewer : public ::testing::Test {
protected:
    // The frame is shown and exposed so that visibility checks and clicks on drawn tab rectangles
    // work.
    CaseStudyViewer() {
        Frame.SetStyle(&Style);
        Frame.resize(800, 600);
        Frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }

    // The text of the current page's editor, trimmed of the document's surrounding whitespace.
    QString Shown() { return DocumentText(Frame.CurentCaseStudyPage()->PageEditor()->Document()).trimmed(); }
    void ClickTab(TFlatTabControl* ATabs, int AIndex) {
        QTest::mouseClick(ATabs, Qt::LeftButton, {}, ATabs->DrawnTabRect(AIndex).center());
    }
    void ClickRadio(TCaseStudyPage* APage, int AIndex) {
        QRadioButton* button = APage->RadioPanel()->GetRadioButton(AIndex);
        // The click goes 6 pixels in from the button's left edge, halfway down.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    test::TEnglishPackTexts Texts;
    // Style is declared before Frame, so it is built first and destroyed after the frame that was
    // given its address.
    TRVStyle Style = MakeStyleMain();
    TCaseStudyViewFrame Frame;
};

TEST_F(CaseStudyViewer, OneTabPerPageAndSubPagesByRadioButtons) {
    auto testlet = MakeTestlet();
    Frame.LoadObject(testlet.get());
    ASSERT_EQ(Frame.PageCount(), 3);
    TFlatTabControl* tabs = Frame.PageControl();
    ASSERT_EQ(tabs->Tabs().size(), 3);
    EXPECT_EQ(tabs->Tabs().at(0), QStringLiteral("Overview"));
    EXPECT_EQ(tabs->Tabs().at(1), QStringLiteral("Requirements"));
    EXPECT_EQ(tabs->Tabs().at(2), QStringLiteral("Plans"));
    // The testlet carries no exhibit data, so no exhibit tabs are made.
    EXPECT_EQ(Frame.ExhibitCount(), 0);

    // The first tab shows its own document, without a radio row.
    EXPECT_EQ(Frame.CurentCaseStudyPage(), Frame.GetPage(0));
    EXPECT_EQ(Shown(), QStringLiteral("Company overview"));
    // Page 0 has no sub-pages, so its radio row stays hidden and its own document shows.
    EXPECT_FALSE(Frame.GetPage(0)->RadioPanel()->isVisible());
    EXPECT_TRUE(Frame.GetPage(0)->TabSheet()->isVisible());
    EXPECT_FALSE(Frame.GetPage(1)->TabSheet()->isVisible());

    // The page with sub-pages: its row, the first one checked and shown.
    ClickTab(tabs, 1);
    TCaseStudyPage* page = Frame.GetPage(1);
    ASSERT_EQ(Frame.CurentCaseStudyPage(), page);
    EXPECT_TRUE(page->RadioPanel()->isVisible());
    EXPECT_FALSE(Frame.GetPage(0)->TabSheet()->isVisible());
    ASSERT_EQ(page->RadioPanel()->RadioButtonCount(), 2);
    EXPECT_EQ(page->GetItemCaption(0), QStringLiteral("Business"));
    EXPECT_EQ(page->GetItemCaption(1), QStringLiteral("Technical"));
    EXPECT_TRUE(page->RadioPanel()->GetRadioButton(0)->isChecked());
    EXPECT_EQ(page->SelectedItemIndex(), 0);
    EXPECT_EQ(Shown(), QStringLiteral("Business requirements"));

    // Choosing a sub-page shows its copy.
    QSignalSpy changes(page, &TCaseStudyPage::OnPageChangeEvent);
    ClickRadio(page, 1);
    EXPECT_EQ(page->SelectedItemIndex(), 1);
    EXPECT_EQ(Shown(), QStringLiteral("Technical requirements"));
    ASSERT_EQ(changes.count(), 1);
    // The page change signal's second argument is the newly chosen sub-page index.
    EXPECT_EQ(changes[0][1].toInt(), 1);
    EXPECT_EQ(page->GetItemText(1).Bytes(), TextBlock(QStringLiteral("Technical requirements")));

    // Nothing changes for -1 or the index shown.
    page->SetSelectedItemIndex(-1);
    page->SetSelectedItemIndex(1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(Shown(), QStringLiteral("Technical requirements"));
}

TEST_F(CaseStudyViewer, SubPagesAreCopiedFromTheTestletEachTimeTheyShow) {
    auto testlet = MakeTestlet();
    Frame.LoadObject(testlet.get());
    TFlatTabControl* tabs = Frame.PageControl();
    ClickTab(tabs, 1);
    TCaseStudyPage* page = Frame.GetPage(1);
    TRichView* view = page->PageEditor();

    // The copy shown and the copy kept are spoilt; choosing the sub-page
    // again brings the testlet's text back.
    view->Document().AddText(QStringLiteral("edited"), 0, 0);
    view->Format();
    page->GetItemText(0).SetBytes(TextBlock(QStringLiteral("stale copy")));
    ClickRadio(page, 1);
    ClickRadio(page, 0);
    EXPECT_EQ(Shown(), QStringLiteral("Business requirements"));

    // Away and back while the first sub-page shows: its text again, not the
    // page's empty document and not the edited view.
    view->Document().AddText(QStringLiteral("edited"), 0, 0);
    view->Format();
    ClickTab(tabs, 0);
    EXPECT_EQ(Shown(), QStringLiteral("Company overview"));
    ClickTab(tabs, 1);
    // Coming back to the tab always starts at sub-page 0, whichever one showed when the tab was
    // left.
    EXPECT_TRUE(page->RadioPanel()->GetRadioButton(0)->isChecked());
    EXPECT_EQ(Shown(), QStringLiteral("Business requirements"));

    // Away while the second shows: the tab comes back at the first.
    ClickRadio(page, 1);
    ClickTab(tabs, 2);
    EXPECT_EQ(Shown(), QStringLiteral("Future plans"));
    ClickTab(tabs, 1);
    EXPECT_TRUE(page->RadioPanel()->GetRadioButton(0)->isChecked());
    EXPECT_FALSE(page->RadioPanel()->GetRadioButton(1)->isChecked());
    EXPECT_EQ(Shown(), QStringLiteral("Business requirements"));

    // The testlet itself is only read.
    EXPECT_EQ(testlet->GetPageData(1)->GetPage(0)->PageTextStream.Bytes(),
              TextBlock(QStringLiteral("Business requirements")));

    // Clear drops the pages, the tab names, the testlet and the current page together.
    Frame.Clear();
    EXPECT_EQ(Frame.PageCount(), 0);
    EXPECT_EQ(tabs->Tabs().size(), 0);
    EXPECT_EQ(Frame.Testlet(), nullptr);
    EXPECT_EQ(Frame.CurentCaseStudyPage(), nullptr);
}

TEST_F(CaseStudyViewer, SubPageSelectionIsKeptPerSubPage) {
    auto testlet = MakeTestlet();
    Frame.LoadObject(testlet.get());
    ClickTab(Frame.PageControl(), 1);
    TCaseStudyPage* page = Frame.GetPage(1);
    TRichView* view = page->PageEditor();
    // A sub-page not yet shown reports a start of 1 and a length of 0.
    EXPECT_EQ(page->GetSelectionInfo(1).SelectionStart, 1);  // a new sub-page: (1, 0)
    EXPECT_EQ(page->GetSelectionInfo(1).SelectionLength, 0);
    QTextCursor cursor = view->textCursor();
    // Selecting from position 2 to 5 of "Business requirements" takes "sin". It is stored as start
    // 3 and length 3: the start is one more than the cursor position. Choosing the sub-page again
    // restores the same three letters.
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    ClickRadio(page, 1);
    EXPECT_EQ(page->GetSelectionInfo(0).SelectionStart, 3);
    EXPECT_EQ(page->GetSelectionInfo(0).SelectionLength, 3);
    ClickRadio(page, 0);
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("sin"));
}

TEST_F(CaseStudyViewer, ExhibitTabsByTheTestletsVersionAndTheWheel) {
    // A 2000-pixel-high picture gives the second exhibit room to scroll.
    const QByteArray tall = test::PictureFile(60, 2000, "JPG");
    // Every data form a file version gives a testlet: 41 is read with plain
    // lengths like 22, 33 with scrambled ones, 40 and up with the fixed pair.
    for (int version : {22, 33, 40, 41, 52, 60, 63}) {
        SCOPED_TRACE(version);
        auto testlet = MakeTestlet(version);
        // Of three listed exhibits, the one of kind 5 gets no tab, so two tabs remain. The frame
        // is reused across versions and LoadObject replaces what the previous version loaded.
        testlet->ExhibitCount = 3;
        testlet->ExhibitDataStream.SetBytes(ExhibitListOfVersion(
            version, {{QStringLiteral("Network"), 2, test::PictureFile(40, 30)},
                      {QStringLiteral("Unknown kind"), 5, test::PictureFile(8, 8)},
                      {QStringLiteral("Floor plan"), 1, tall}}));
        Frame.LoadObject(testlet.get());
        EXPECT_EQ(Frame.PageCount(), 3);
        ASSERT_EQ(Frame.ExhibitCount(), 2);
        TFlatTabControl* exhibits = Frame.ExhibitPageControl();
        EXPECT_EQ(exhibits->Tabs().at(0), QStringLiteral("Network"));
        EXPECT_EQ(exhibits->Tabs().at(1), QStringLiteral("Floor plan"));
        EXPECT_EQ(exhibits->ActiveTab(), 0);
        EXPECT_EQ(Frame.GetExhibitView(0)->ScrollView()->Bitmap().size(), QSize(40, 30));

        // The exhibit mode swaps the strips.
        EXPECT_FALSE(exhibits->isVisible());
        Frame.SetCaseViewMode(cvmExhibit);
        EXPECT_TRUE(exhibits->isVisible());
        EXPECT_FALSE(Frame.PageControl()->isVisible());
        ClickTab(exhibits, 1);
        EXPECT_FALSE(Frame.GetExhibitPage(0)->isVisible());
        EXPECT_TRUE(Frame.GetExhibitPage(1)->isVisible());

        // The wheel scrolls the picture of the active exhibit tab.
        TSuperScrollView* view = Frame.GetExhibitView(1);
        // One wheel notch of -120 moves the active exhibit's vertical bar down by 45, so the bar
        // must reach past 45.
        ASSERT_GT(view->VSuperScrollBar()->Max(), 45);
        const int before = view->VSuperScrollBar()->Position();
        Frame.ProcessMouseWheel(QCursor::pos(), -120);
        EXPECT_EQ(view->VSuperScrollBar()->Position(), before + 45);
        // Back in case mode the next version's checks start from the page strip again.
        Frame.SetCaseViewMode(cvmCase);
        EXPECT_TRUE(Frame.PageControl()->isVisible());
    }
}

TEST_F(CaseStudyViewer, DamagedExhibitsLeaveTheViewerEmpty) {
    auto testlet = MakeTestlet(63);
    testlet->ExhibitCount = 2;
    QByteArray list = ExhibitListOfVersion(63, {{QStringLiteral("Network"), 2, test::PictureFile(40, 30)},
                                                {QStringLiteral("Second"), 2, test::PictureFile(40, 30)}});
    // Cutting 10 bytes damages the last exhibit. Loading throws, and the frame keeps no pages,
    // exhibits or testlet, so nothing is half loaded.
    list.chop(10);
    testlet->ExhibitDataStream.SetBytes(list);
    EXPECT_THROW(Frame.LoadObject(testlet.get()), EZELIncorrectFileFormat);
    EXPECT_EQ(Frame.PageCount(), 0);
    EXPECT_EQ(Frame.ExhibitCount(), 0);
    EXPECT_EQ(Frame.Testlet(), nullptr);
}

TEST_F(CaseStudyViewer, WheelScrollsTheActivePagesDocumentAndZoomIsPassedOn) {
    auto testlet = MakeTestlet();
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    // 2000 lines on the third page make its document taller than the frame so the wheel can move
    // it.
    testlet->GetPageData(2)->PageTextStream.SetBytes(TextBlock(lines.join(u' ')));
    Frame.LoadObject(testlet.get());
    ClickTab(Frame.PageControl(), 2);
    TSuperRichView* document = Frame.CurentCaseStudyPage()->PageSuperEditor();
    TRichViewSuperScrollBar* bar = document->VSuperScrollBar();
    ASSERT_GT(bar->Max(), 0);
    Frame.ProcessMouseWheel(QCursor::pos(), -120);
    EXPECT_GT(bar->Position(), 0);

    QSignalSpy zoom(&Frame, &TCaseStudyViewFrame::OnScaleChangeEvent);
    // The frame passes the page's zoom step on unchanged in its own scale signal.
    Q_EMIT Frame.CurentCaseStudyPage()->OnScaleChangeEvent(-1);
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_EQ(zoom[0][0].toInt(), -1);
}

TEST_F(CaseStudyViewer, PageBackgroundFollowsTheColourScheme) {
    auto testlet = MakeTestlet();
    const struct {
        int Mode;
        QColor Background;
    } cases[] = {{csmStandard, QColor(255, 255, 255)}, {csmBlack, QColor(0, 0, 0)}, {csmCustom, QColor(10, 20, 30)}};
    // The scheme is set before each load so the pages built by LoadObject take its background. The
    // custom mode uses CustomColorScheme's background colour.
    Frame.CustomColorScheme.BackgroundColor = QColor(10, 20, 30);
    for (const auto& c : cases) {
        Frame.SetColorSchemeMode(c.Mode);
        Frame.LoadObject(testlet.get());
        EXPECT_EQ(Frame.GetPage(2)->PageEditor()->palette().color(QPalette::Base), c.Background) << c.Mode;
    }
}

TEST_F(CaseStudyViewer, LinksOpenOnlyWebAndMailAddresses) {
    auto testlet = MakeTestlet();
    Frame.LoadObject(testlet.get());
    // Handlers are caught only while urls lives; the expected result is just the four web, file
    // transfer and mail tags.
    TUrlCatching urls;
    EXPECT_EQ(urls.Jump(*Frame.CurentCaseStudyPage()->PageEditor()), kOpenableLinks);
}

TEST_F(CaseStudyViewer, EditorSubPagesTakeTheShownDocumentAndReportTheChange) {
    // The designer's editor adds sub-pages to a page it shows: the first one
    // added checked keeps the document shown as its text.
    TFlatTabControl strip;
    // A page built on a tab strip adds its caption to that strip as a tab.
    TCaseStudyPage page(&strip, &Style, QStringLiteral("Page"));
    EXPECT_EQ(strip.Tabs(), QStringList{QStringLiteral("Page")});
    EXPECT_EQ(page.Caption(), QStringLiteral("Page"));
    TMemoryStream own(TextBlock(QStringLiteral("Shown text")));
    page.LoadDocument(own);
    QSignalSpy contentChanges(&page, &TCaseStudyPage::OnContentChanged);
    // AddItem returns the new sub-page's index and each addition reports a content change. The
    // first one, added checked, takes the shown document as its text; the second starts empty.
    EXPECT_EQ(page.AddItem(QStringLiteral("First"), true, true), 0);
    EXPECT_EQ(page.AddItem(QStringLiteral("Second"), false, true), 1);
    EXPECT_EQ(contentChanges.count(), 2);
    EXPECT_EQ(page.SelectedItemIndex(), 0);
    EXPECT_TRUE(page.RadioPanel()->GetRadioButton(0)->isChecked());
    TRichDocument first;
    // The kept stream is rewound before reading, since it may be positioned at its end after being
    // written.
    page.GetItemText(0).SetPosition(0);
    ASSERT_TRUE(first.TryLoadFromStream(page.GetItemText(0)));
    EXPECT_EQ(DocumentText(first).trimmed(), QStringLiteral("Shown text"));
    EXPECT_EQ(page.GetItemText(1).Size(), 0);
}

TEST_F(CaseStudyViewer, ShowingTheFrameFillsItsParent) {
    QWidget parent;
    parent.resize(640, 480);
    Frame.hide();
    // With the frame visible, it takes the parent's whole contents rectangle.
    Frame.setParent(&parent);
    Frame.SetFrameVisible(true);
    parent.show();
    EXPECT_EQ(Frame.geometry(), parent.contentsRect());
    EXPECT_TRUE(Frame.FrameVisible());
    Frame.SetFrameVisible(false);
    EXPECT_FALSE(Frame.FrameVisible());
    // The frame is detached before the local parent is destroyed, so the parent does not delete a
    // frame the fixture owns.
    Frame.setParent(nullptr);
}

// ---- the radio row ----

TEST(CaseStudyRadioPanel, ButtonsWrapIntoRowsOfTheirWidth) {
    // The panel is shown so that UpdateLayout and resizes lay the buttons out.
    TRadioPanel panel;
    panel.resize(250, 10);
    panel.show();
    panel.SetTopMargin(5);
    panel.SetBottomMargin(3);
    for (int i = 0; i < 5; ++i)
        panel.AddRadioButton(QStringLiteral("Sub-page %1").arg(i));
    for (int i = 0; i < 5; ++i)
        panel.GetRadioButton(i)->resize(100, TCustomRadioPanel::kRowHeight);
    panel.UpdateLayout();
    // At 100 pixels each, two buttons fit in the 250-pixel panel and a third would need 300. Rows
    // start at the top margin of 5 and step by the 22-pixel row height, so y is 5, 27 and 49. The
    // height is 3 rows plus both margins: 66+5+3=74.
    const QPoint expected[] = {{0, 5}, {100, 5}, {0, 27}, {100, 27}, {0, 49}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(panel.GetRadioButton(i)->pos(), expected[i]) << i;
    EXPECT_EQ(panel.height(), 22 * 3 + 5 + 3);

    // A button wider than the panel takes a row of its own.
    panel.GetRadioButton(2)->resize(400, TCustomRadioPanel::kRowHeight);
    panel.UpdateLayout();
    EXPECT_EQ(panel.GetRadioButton(2)->pos(), QPoint(0, 27));
    EXPECT_EQ(panel.GetRadioButton(3)->pos(), QPoint(0, 49));

    // Buttons are as wide as their text plus the mark, and a wider panel
    // takes them back into fewer rows.
    panel.UpdateWidth(2);
    EXPECT_EQ(panel.GetRadioButton(2)->width(),
              panel.fontMetrics().horizontalAdvance(QStringLiteral("Sub-page 2")) + 26);
    panel.resize(2000, panel.height());
    EXPECT_EQ(panel.height(), 22 + 5 + 3);

    // Removing a button shifts the later ones down one index.
    panel.RemoveRadioButton(0);
    EXPECT_EQ(panel.RadioButtonCount(), 4);
    EXPECT_EQ(panel.GetRadioButton(0)->text(), QStringLiteral("Sub-page 1"));
    panel.Clear();
    EXPECT_EQ(panel.RadioButtonCount(), 0);
}

TEST(CaseStudyRadioPanel, CheckingByCodeReportsLikeAClick) {
    TRadioPanel panel;
    panel.resize(300, 30);
    panel.AddRadioButton(QStringLiteral("A"));
    panel.AddRadioButton(QStringLiteral("B"));
    QSignalSpy clicks(&panel, &TCustomRadioPanel::OnRadioClick);
    // Checking by code emits the same click signal as a mouse click, with the checked button as
    // its argument.
    panel.GetRadioButton(1)->setChecked(true);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].value<QRadioButton*>(), panel.GetRadioButton(1));
    EXPECT_EQ(panel.CheckedIndex(), 1);
}

// ---- the window of a question's case study ----

class CaseStudyWindow : public ::testing::Test {
protected:
    CaseStudyWindow() {
        // The player's window is installed per test; the destructor clears the factory so no later
        // test opens it.
        player::InstallCaseStudyWindow();
        Frame.SetStyle(&Style);
        Frame.resize(900, 700);
        Frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }
    ~CaseStudyWindow() override { SetCaseStudyWindowFactory({}); }

    // A question of AVersion with a case study (title, document) and the
    // exhibits given.
    std::unique_ptr<TMultipleChoiceQuestion> MakeQuestion(int AVersion, const QString& ACaseStudyText,
                                                          const std::vector<test::TExhibitSpec>& AExhibits) {
        // The question data is replaced by five text blocks, with the case study text as the
        // second block, between the question and the two answers.
        auto question = test::MakeChoiceQuestion(AVersion, qtSingleChoice,
                                                 {QStringLiteral("One"), QStringLiteral("Two")}, QStringLiteral("A"));
        question->HasCaseStudy = true;
        question->CaseStudyTitle = QStringLiteral("Contoso");
        question->QuestionData().Clear();
        test::AppendBlocks(*question, question->QuestionData(),
                           {TextBlock(QStringLiteral("Question?")), TextBlock(ACaseStudyText),
                            TextBlock(QStringLiteral("One")), TextBlock(QStringLiteral("Two")),
                            TextBlock(QStringLiteral("Because."))});
        test::SetExhibits(*question, AExhibits);
        return question;
    }

    // Clicks the Case Study button and runs AInspect on the open window.
    void OpenWindow(const std::function<void(player::TCaseStudyForm&)>& AInspect) {
        // The click returns only after the window closes. The check therefore runs from a 50 ms
        // timer that fires while the window is open and then closes it. If no case study form
        // opened, inspected stays false and the test fails.
        ASSERT_NE(Frame.CaseStudyButton(), nullptr);
        bool inspected = false;
        QTimer::singleShot(50, &Frame, [&] {
            auto* window = qobject_cast<player::TCaseStudyForm*>(Frame.OpenedWindow());
            if (window) {
                AInspect(*window);
                inspected = true;
            }
            if (Frame.OpenedWindow())
                Frame.CloseModalWindows();
        });
        QTest::mouseClick(Frame.CaseStudyButton(), Qt::LeftButton);
        EXPECT_TRUE(inspected);
        EXPECT_EQ(Frame.OpenedWindow(), nullptr);
    }

    test::TEnglishPackTexts Texts;
    TRVStyle Style = MakeStyleMain();
    TMultipleChoiceViewFrame Frame;
};

TEST_F(CaseStudyWindow, WithoutExhibitsTheTitleHeadsTheDocument) {
    auto question = MakeQuestion(63, QStringLiteral("Contoso has two offices."), {});
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    // Without exhibits there is no tab strip. The document holds three items: the title in style
    // 1, an empty item, then the case study text.
    OpenWindow([](player::TCaseStudyForm& AWindow) {
        EXPECT_EQ(AWindow.windowTitle(), test::English("CaseStudyForm"));
        EXPECT_EQ(AWindow.Panels().CaptionStaticText->text(), test::English("CaseStudyForm"));
        EXPECT_EQ(AWindow.PageControl(), nullptr);
        EXPECT_EQ(AWindow.ExhibitCount(), 0);
        const TRichDocument& document = AWindow.CaseStudyRichView()->Document();
        ASSERT_GE(document.ItemCount(), 3);
        EXPECT_EQ(document.Items[0].Text, QStringLiteral("Contoso"));
        EXPECT_EQ(document.Items[0].StyleNo, 1);
        EXPECT_EQ(document.Items[1].Text, QString());
        EXPECT_EQ(document.Items[2].Text, QStringLiteral("Contoso has two offices."));
        EXPECT_EQ(document.ItemCount(), 3);
    });
}

TEST_F(CaseStudyWindow, ExhibitsReadByTheQuestionsVersionBecomeTabs) {
    // 41 has plain lengths, 40 and up the fixed pair, 31 to 34 scrambled
    // lengths: the window reads each in its own form.
    for (int version : {22, 33, 40, 41, 52, 60, 63}) {
        SCOPED_TRACE(version);
        auto question = MakeQuestion(version, QStringLiteral("Contoso has two offices."),
                                     {{QStringLiteral("Network"), 2, test::PictureFile(40, 30)},
                                      {QStringLiteral("Unknown kind"), 5, test::PictureFile(8, 8)},
                                      {QStringLiteral("Floor plan"), 1, test::PictureFile(20, 10, "JPG")}});
        Frame.LoadObject(question.get(), QString(), nullptr, false, false);
        OpenWindow([](player::TCaseStudyForm& AWindow) {
            TFlatTabControl* tabs = AWindow.PageControl();
            ASSERT_NE(tabs, nullptr);
            ASSERT_EQ(tabs->Tabs().size(), 3);
            EXPECT_EQ(tabs->Tabs().at(0), QStringLiteral("Contoso"));
            EXPECT_EQ(tabs->Tabs().at(1), QStringLiteral("Network"));
            EXPECT_EQ(tabs->Tabs().at(2), QStringLiteral("Floor plan"));
            ASSERT_EQ(AWindow.ScrollBoxes().size(), 3u);
            // The document without a title line.
            EXPECT_EQ(DocumentText(AWindow.CaseStudyRichView()->Document()).trimmed(),
                      QStringLiteral("Contoso has two offices."));
            auto* network = qobject_cast<TSuperScrollView*>(AWindow.ScrollBoxes()[1]);
            auto* plan = qobject_cast<TSuperScrollView*>(AWindow.ScrollBoxes()[2]);
            ASSERT_NE(network, nullptr);
            ASSERT_NE(plan, nullptr);
            EXPECT_EQ(network->ScrollView()->Bitmap().size(), QSize(40, 30));
            EXPECT_EQ(plan->ScrollView()->Bitmap().size(), QSize(20, 10));
            // Only the case study box shows at first, and clicking the first exhibit tab swaps
            // which box is visible.
            EXPECT_TRUE(AWindow.ScrollBoxes()[0]->isVisible());
            EXPECT_FALSE(network->isVisible());
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->DrawnTabRect(1).center());
            EXPECT_FALSE(AWindow.ScrollBoxes()[0]->isVisible());
            EXPECT_TRUE(network->isVisible());
        });
    }
}

TEST_F(CaseStudyWindow, CloseEndsWithOkAndTheWheelMovesSixteen) {
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    auto question = MakeQuestion(63, lines.join(u' '), {});
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    QSignalSpy locks(&Frame, &TViewFrame::OnLockWheelExamForm);
    int result = -1;
    // The window is modal, so the checks run from a timer while it is open.
    QTimer::singleShot(50, &Frame, [&] {
        auto* window = qobject_cast<player::TCaseStudyForm*>(Frame.OpenedWindow());
        if (!window)
            return;
        TRichViewSuperScrollBar* bar = window->CaseStudySuperRichView()->VSuperScrollBar();
        EXPECT_GT(bar->Max(), 16);
        // In this window one notch moves the bar 16 pixels down, and the opposite notch moves it
        // back to 0.
        window->ProcessMouseWheel(QPoint(), -120);
        EXPECT_EQ(bar->Position(), 16);
        window->ProcessMouseWheel(QPoint(), 120);
        EXPECT_EQ(bar->Position(), 0);
        QObject::connect(window, &QDialog::finished, &Frame, [&](int AResult) { result = AResult; });
        QTest::mouseClick(window->Panels().CloseButton, Qt::LeftButton);
    });
    QTest::mouseClick(Frame.CaseStudyButton(), Qt::LeftButton);
    // Closing with the Close button ends the dialog as accepted. The wheel lock goes to 1 when the
    // window opens and back to 0 when it closes.
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(locks.count(), 2);
    EXPECT_EQ(locks[0][0].toInt(), 1);
    EXPECT_EQ(locks[1][0].toInt(), 0);
}

TEST_F(CaseStudyWindow, DamagedExhibitsAreReportedAndNothingOpens) {
    auto question = MakeQuestion(63, QStringLiteral("Text"), {{QStringLiteral("Network"), 2, test::PictureFile(40, 30)},
                                                              {QStringLiteral("Plan"), 2, test::PictureFile(40, 30)}});
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    // The saved list claims one exhibit more than it holds.
    TMemoryStream text(Frame.CaseStudyData().Bytes());
    TMemoryStream exhibits(Frame.SavedExhibitData().Bytes());
    player::TCaseStudyForm window;
    // Asking for 3 exhibits from a list of two throws before a window is shown.
    EXPECT_THROW(window.LoadCaseStudyText(text, &Style, 3, exhibits), EZELIncorrectFileFormat);

    // Through the Case Study button the command guard reports it.
    test::ViewBoxes().Requests.clear();
    // The factory builds the window with the same wrong count, so its load throws inside the
    // button's handler.
    SetCaseStudyWindowFactory([&](TMultipleChoiceViewFrame& AFrame) -> QDialog* {
        auto form = std::make_unique<player::TCaseStudyForm>(&AFrame);
        TMemoryStream t(AFrame.CaseStudyData().Bytes());
        TMemoryStream e(AFrame.SavedExhibitData().Bytes());
        form->LoadCaseStudyText(t, AFrame.Style(), 3, e);
        return form.release();
    });
    QTest::mouseClick(Frame.CaseStudyButton(), Qt::LeftButton);
    // The exception is reported as one message with the invalid file format text, and no window
    // stays open.
    EXPECT_EQ(Frame.OpenedWindow(), nullptr);
    ASSERT_EQ(test::ViewBoxes().Requests.size(), 1u);
    EXPECT_EQ(test::ViewBoxes().Requests[0].Text, test::English("INVALID_FILE_FORMAT"));
}

TEST_F(CaseStudyWindow, LinksOpenOnlyWebAndMailAddresses) {
    auto question = MakeQuestion(63, QStringLiteral("Text"), {});
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    QList<QUrl> opened;
    OpenWindow([&](player::TCaseStudyForm& AWindow) {
        // The handlers are registered only while the window is open, inside the timer callback,
        // and the URLs caught are kept for the check after it closes.
        TUrlCatching urls;
        opened = urls.Jump(*AWindow.CaseStudyRichView());
    });
    EXPECT_EQ(opened, kOpenableLinks);
}

}  // namespace
}  // namespace zel
