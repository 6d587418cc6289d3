/*
 * Drives the testlet case study editor frame against a TZELTestlet. The fixture wires the frame to
 * a style, property grid and prompter, and counts content changes; Show loads the testlet and its
 * inspector rows. Tests fill the testlet with pages made from small rich documents and edit them
 * through the frame's editors and the Tabs dialog. They then call SaveObject and read the streams
 * back as plain text. The areas covered are the default overview, switching and deleting items,
 * search across overview and pages, tab limits, link opening and the designer's case study window.
 */
#include "editors/EditorsTestSupport.h"

#include "editors/CaseStudyFormUnit.h"
#include "editors/CaseStudyFrameUnit.h"
#include "editors/CaseStudyPagesFormUnit.h"
#include "editors/ZELdit.h"
#include "editors/core/ExhibitList.h"
#include "editors/core/PropertyGrid.h"
#include "model/CaseStudyPageData.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELStream.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/TabSet.h"
#include "views/casestudy/CaseStudyViewFrameUnit.h"

#include <QAction>
#include <QBuffer>
#include <QDesktopServices>
#include <QImage>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTreeWidget>
#include <QUrl>

using namespace zel;
using namespace zel::designer;

namespace case_study_editor_test {

// Builds a one-line rich document in style 0 and serialises it, giving bytes to put in an overview
// or page text stream.
QByteArray DocumentBytes(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0, QStringLiteral("0"));
    TMemoryStream stream;
    document.SaveToStream(stream);
    return stream.Bytes();
}

// Does the reverse of DocumentBytes. An empty stream gives an empty string without loading, and
// loading works from a fresh stream built from the bytes, so AStream is left as it is. Trimming
// drops the paragraph breaks around the text.
QString StreamText(const TMemoryStream& AStream) {
    if (AStream.Size() == 0)
        return {};
    TRichDocument document;
    TMemoryStream copy(AStream.Bytes());
    document.LoadFromStream(copy);
    return document.PlainText().trimmed();
}

// An empty AText leaves the page stream empty, as for a tab whose text lives in its items.
std::unique_ptr<TCaseStudyPageData> PageData(const QString& ACaption, const QString& AText) {
    auto page = std::make_unique<TCaseStudyPageData>();
    page->Caption = ACaption;
    if (!AText.isEmpty())
        page->PageTextStream.SetBytes(DocumentBytes(AText));
    return page;
}

using zel::test::TinyGif;

// A 5 by 5 green PNG made in memory, used as exhibit picture data.
QByteArray Png() {
    QImage image(5, 5, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList TabTexts(QTabWidget* ATabs) {
    QStringList texts;
    for (int i = 0; i < ATabs->count(); ++i)
        texts.append(ATabs->tabText(i));
    return texts;
}

// Stands in for the desktop's browser.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    // Each URL handed to Open, in the order received.
    QStringList Opened;
public Q_SLOTS:
    void Open(const QUrl& AUrl) { Opened.append(AUrl.toString()); }
};

class CaseStudyEditorTest : public test::EditorsTest {
protected:
    void SetUp() override {
        EditorsTest::SetUp();
        Frame = std::make_unique<TCaseStudyFrame>();
        Frame->StyleLink = &Style;
        Frame->PropertyInspectorLink = &Grid;
        Frame->PrompterLink = &Prompter;
        // Changes counts every content change the frame reports, whatever object it names.
        Frame->OnContentChangedLink = [this](QObject*) { ++Changes; };
        Frame->InitializeControls();
        Frame->resize(700, 500);
        Testlet.Title = QStringLiteral("Network Upgrade");
    }
    void Show() {
        Frame->LoadObject(&Testlet);
        // Clearing the grid first keeps a second Show from stacking its rows on the first one's.
        Grid.Clear();
        Frame->LoadInspectorProperties();
    }
    TCaseStudyEditFrame& Edit() { return *Frame->CaseStudyEditFrame(); }
    // Runs the Tabs dialog with ADrive acting in it.
    void InTabsDialog(const std::function<void(TCaseStudyPagesForm&)>& ADrive) {
        // The hook is removed afterwards so a later edit button press gets the real dialog.
        Edit().RunPagesDialog = ADrive;
        Frame->PagesRow()->OnEditButton();
        Edit().RunPagesDialog = {};
    }
    // Types at the end of the text, so the result is the old text plus AText.
    static void Type(TZELdit* AEditor, const QString& AText) {
        AEditor->MoveCaretToEnd();
        AEditor->InsertText(AText);
    }

    TPropertyGrid Grid;
    std::unique_ptr<TCaseStudyFrame> Frame;
    TZELTestlet Testlet;
    int Changes = 0;
};

}  // namespace case_study_editor_test
using namespace case_study_editor_test;

TEST_F(CaseStudyEditorTest, AnEmptyOverviewShowsTheDefaultWithTheTitleInBoldAndIsWrittenAtTheFirstSave) {
    Show();
    TZELdit* overview = Frame->OverviewEditor();
    const QString text = overview->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("TESTLET OVERVIEW")));
    EXPECT_TRUE(text.contains(QStringLiteral("Title: Network Upgrade")));
    const TRichDocument document = overview->GetDocument();
    bool boldTitle = false;
    document.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Item(AItemNo);
        if (item.IsText() && item.Text == QStringLiteral("Network Upgrade"))
            boldTitle = Style.TextStyleOrDefault(item.StyleNo).Bold();
        return true;
    });
    EXPECT_TRUE(boldTitle);
    // The generated default overview counts as unsaved while the testlet's stream is still empty.
    EXPECT_TRUE(Frame->RequireSaving());
    EXPECT_EQ(Testlet.OverviewTextStream.Size(), 0);
    Frame->SaveObject(&Testlet);
    EXPECT_FALSE(Frame->RequireSaving());
    EXPECT_TRUE(StreamText(Testlet.OverviewTextStream).contains(QStringLiteral("Network Upgrade")));

    // A stored overview is shown as it is, nothing to write.
    Show();
    EXPECT_FALSE(Frame->RequireSaving());
    // "(empty)" in the pages row means the testlet has no pages.
    EXPECT_EQ(Frame->PagesRow()->Value, QStringLiteral("(empty)"));
}

TEST_F(CaseStudyEditorTest, AnEditedItemSurvivesChoosingAnotherItemAndSaving) {
    auto page = PageData(QStringLiteral("Tab"), QString());
    page->AddItem(PageData(QStringLiteral("One"), QStringLiteral("first text")));
    page->AddItem(PageData(QStringLiteral("Two"), QStringLiteral("second text")));
    Testlet.AddPageData(std::move(page));
    Show();
    // Tab 0 is the overview and tab 1 the Case Study tab that holds the pages.
    Frame->SelectTab(1);
    designer::TCaseStudyPage* tab = Edit().Page(0);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->RadioPanel()->isVisibleTo(tab->TabSheet()));
    EXPECT_EQ(tab->SelectedRadioSubItemIndex(), 0);
    EXPECT_EQ(tab->PageEditor()->toPlainText().trimmed(), QStringLiteral("first text"));
    Type(tab->PageEditor(), QStringLiteral(" edited"));
    // Switching items keeps the typed text of item 0 before item 1 is loaded, so both edits reach
    // the save.
    tab->RadioPanel()->GetRadioButton(1)->click();
    EXPECT_EQ(tab->PageEditor()->toPlainText().trimmed(), QStringLiteral("second text"));
    Type(tab->PageEditor(), QStringLiteral(" too"));
    Frame->SaveObject(&Testlet);
    EXPECT_EQ(StreamText(Testlet.GetPageData(0)->GetPage(0)->PageTextStream), QStringLiteral("first text edited"));
    EXPECT_EQ(StreamText(Testlet.GetPageData(0)->GetPage(1)->PageTextStream), QStringLiteral("second text too"));
    // The item chosen last is saved as the page's selected index.
    EXPECT_EQ(Testlet.GetPageData(0)->SelectedPageIndex, 1);
}

TEST_F(CaseStudyEditorTest, DeletingBothItemsKeepsTheVisibleTextAsThePagesOwn) {
    auto page = PageData(QStringLiteral("Tab"), QString());
    page->AddItem(PageData(QStringLiteral("One"), QStringLiteral("first")));
    page->AddItem(PageData(QStringLiteral("Two"), QStringLiteral("second")));
    page->AddItem(PageData(QStringLiteral("Three"), QStringLiteral("third")));
    Testlet.AddPageData(std::move(page));
    Show();
    Frame->SelectTab(1);
    designer::TCaseStudyPage* tab = Edit().Page(0);
    // The selected first of three: the former second is selected, as item 0.
    tab->DeleteItem(0);
    EXPECT_EQ(tab->SelectedRadioSubItemIndex(), 0);
    EXPECT_EQ(tab->GetItemCaption(0), QStringLiteral("Two"));
    EXPECT_EQ(tab->PageEditor()->toPlainText().trimmed(), QStringLiteral("second"));
    // Removing the rest, first the old third and then the selected one, hides the radio panel. The
    // text left in the editor becomes the tab's own stream.
    tab->DeleteItem(1);
    tab->DeleteItem(0);
    EXPECT_EQ(tab->SubPageCount(), 0);
    EXPECT_FALSE(tab->RadioPanel()->isVisibleTo(tab->TabSheet()));
    Type(tab->PageEditor(), QStringLiteral(" kept"));
    Frame->SaveObject(&Testlet);
    EXPECT_EQ(StreamText(Testlet.GetPageData(0)->PageTextStream), QStringLiteral("second kept"));

    // Reloading shows the kept text from the page stream, confirming it was saved there and not in
    // an item.
    Show();
    Frame->SelectTab(1);
    EXPECT_EQ(Edit().Page(0)->PageEditor()->toPlainText().trimmed(), QStringLiteral("second kept"));
}

TEST_F(CaseStudyEditorTest, SearchRunsFromTheOverviewIntoThePagesAndBack) {
    Testlet.OverviewTextStream.SetBytes(DocumentBytes(QStringLiteral("The router sits here.")));
    Testlet.AddPageData(PageData(QStringLiteral("Network"), QStringLiteral("A router and a switch.")));
    Testlet.AddPageData(PageData(QStringLiteral("Staff"), QStringLiteral("Nobody.")));
    Show();
    ASSERT_EQ(Frame->TabIndex(), 0);
    // rvseoDown searches forward; the 0 passed later searches backward.
    const TRVESearchOptions down = rvseoDown;
    Frame->OverviewEditor()->MoveCaretToStart();
    EXPECT_TRUE(Frame->FindText(QStringLiteral("router"), down));
    EXPECT_EQ(Frame->TabIndex(), 0);
    // Down from the overview's last hit: the first page, on the Case Study tab.
    EXPECT_TRUE(Frame->FindText(QStringLiteral("router"), down));
    EXPECT_EQ(Frame->TabIndex(), 1);
    EXPECT_EQ(Edit().ActivePage(), 0);
    EXPECT_EQ(Edit().Page(0)->PageEditor()->SelectedText(), QStringLiteral("router"));
    // Nothing further down: the selection stays.
    EXPECT_FALSE(Frame->FindText(QStringLiteral("router"), down));
    EXPECT_EQ(Frame->TabIndex(), 1);
    // Up from the first page: the overview from its end.
    Edit().Page(0)->PageEditor()->MoveCaretToStart();
    // Searching up from the start of the first page goes back to the overview and finds its match
    // from the end.
    EXPECT_TRUE(Frame->FindText(QStringLiteral("router"), 0));
    EXPECT_EQ(Frame->TabIndex(), 0);
    EXPECT_EQ(Frame->OverviewEditor()->SelectedText(), QStringLiteral("router"));
    EXPECT_FALSE(Frame->FindText(QStringLiteral("missing"), down));
}

TEST_F(CaseStudyEditorTest, AllStaysLastAndShowsEveryPage) {
    Testlet.AddPageData(PageData(QStringLiteral("First"), QStringLiteral("one")));
    Show();
    InTabsDialog([](TCaseStudyPagesForm& AForm) {
        AForm.AddTab();
        AForm.FinishRename(QStringLiteral("Second"));
        AForm.AddTab();
        AForm.FinishRename(QStringLiteral("Third"));
    });
    // The "All" tab is appended after the page tabs and stays last as tabs are added.
    EXPECT_EQ(TabTexts(Edit().CaseStudyPageControl()),
              (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"),
                           QStringLiteral("All")}));
    EXPECT_EQ(Testlet.PageCount(), 3);
    EXPECT_EQ(Testlet.GetPageData(2)->Caption, QStringLiteral("Third"));
    EXPECT_EQ(Frame->PagesRow()->Value, QStringLiteral("(collection)"));
    // Each queued IDYES confirms one tab deletion.
    Answers = {IDYES};
    InTabsDialog([](TCaseStudyPagesForm& AForm) {
        AForm.SelectTabRow(0);
        // Moving row 0 down gives Second, First, Third. Deleting row 2 then removes Third.
        AForm.MoveTab(false);
        AForm.SelectTabRow(2);
        AForm.DeleteTab();
        // The last row deleted: the previous one is selected.
        EXPECT_EQ(AForm.SelectedTab(), 1);
    });
    EXPECT_EQ(TabTexts(Edit().CaseStudyPageControl()),
              (QStringList{QStringLiteral("Second"), QStringLiteral("First"), QStringLiteral("All")}));
    Edit().CaseStudyPageControl()->setCurrentIndex(2);
    // Tab 2 is now "All", whose preview lists every page in tab order, titles and text.
    const QString all = Edit().CaseStudyPreview()->Document().PlainText();
    EXPECT_LT(all.indexOf(QStringLiteral("Second")), all.indexOf(QStringLiteral("First")));
    EXPECT_TRUE(all.contains(QStringLiteral("one")));
    // Two confirmations, one for each remaining tab.
    Answers = {IDYES, IDYES};
    InTabsDialog([](TCaseStudyPagesForm& AForm) {
        // Opened on "All": the first tab is activated.
        EXPECT_EQ(AForm.SelectedTab(), 0);
        AForm.DeleteTab();
        AForm.DeleteTab();
    });
    EXPECT_EQ(TabTexts(Edit().CaseStudyPageControl()), QStringList{QStringLiteral("All")});
    // With no pages left, only "All" remains and its preview is blank.
    EXPECT_TRUE(Edit().CaseStudyPreview()->Document().PlainText().trimmed().isEmpty());
    EXPECT_EQ(Testlet.PageCount(), 0);
}

// Tab rows show a tab's picture; of the item rows the selected one shows a
// pointer and the others a mark, following the selection.
TEST_F(CaseStudyEditorTest, TheTabsDialogRowsShowTheirPictures) {
    Testlet.AddPageData(PageData(QStringLiteral("First"), QStringLiteral("one")));
    Show();
    InTabsDialog([](TCaseStudyPagesForm& AForm) {
        // The first item added takes the page's text, the second is new.
        for (const char* caption : {"First item", "Second item"}) {
            // The first item takes the page's text and the second starts empty; both get their
            // captions through FinishRename.
            AForm.AddItem();
            AForm.FinishRename(QString::fromLatin1(caption));
        }
        QTreeWidget* tabs = AForm.TabsListView();
        QTreeWidget* items = AForm.TabItemsListView();
        ASSERT_EQ(tabs->topLevelItemCount(), 1);
        EXPECT_FALSE(tabs->topLevelItem(0)->icon(0).isNull());
        ASSERT_EQ(items->topLevelItemCount(), 2);
        // The icon is compared as a 16 pixel image, so the pointer and mark pictures can be told
        // apart.
        auto key = [items](int ARow) { return items->topLevelItem(ARow)->icon(0).pixmap(16).toImage(); };
        EXPECT_FALSE(key(0).isNull());
        EXPECT_TRUE(items->topLevelItem(1)->isSelected());
        const QImage selected = key(1);
        const QImage other = key(0);
        EXPECT_NE(selected, other);
        // Selecting row 0 swaps the two pictures between the rows.
        AForm.SelectItemRow(0);
        EXPECT_EQ(key(0), selected);
        EXPECT_EQ(key(1), other);
    });
}

TEST_F(CaseStudyEditorTest, TheTabsDialogKeepsItsLimitsAndTheFirstItemTakesThePagesText) {
    Testlet.AddPageData(PageData(QStringLiteral("Only"), QStringLiteral("page text")));
    Show();
    Frame->SelectTab(1);
    Type(Edit().Page(0)->PageEditor(), QStringLiteral(" typed"));
    InTabsDialog([&](TCaseStudyPagesForm& AForm) {
        AForm.AddItem();
        // A blank title is refused with a message, and the item keeps its default caption.
        AForm.FinishRename(QStringLiteral("   "));
        EXPECT_EQ(Boxes, QStringList{QStringLiteral("You must type the title.")});
        Boxes.clear();
        // Counting from 1 because the first item is already there, this fills the tab to
        // kMaxCaseStudyPageItems; the next add is refused.
        for (int i = 1; i < kMaxCaseStudyPageItems; ++i) {
            AForm.AddItem();
            AForm.FinishRename(QStringLiteral("Item %1").arg(i));
        }
        AForm.AddItem();
        EXPECT_EQ(Boxes, QStringList{QStringLiteral("A maximum of 30 items per case study tab is permitted.")});
        Boxes.clear();
        // Again from 1, since "Only" is already a tab, this reaches kMaxCaseStudyPages tabs before
        // the refused add.
        for (int i = 1; i < kMaxCaseStudyPages; ++i) {
            AForm.AddTab();
            AForm.FinishRename(QStringLiteral("Tab %1").arg(i));
        }
        AForm.AddTab();
        EXPECT_EQ(Boxes, QStringList{QStringLiteral("A maximum of 30 case study tabs is permitted.")});
    });
    TCaseStudyPageData* only = Testlet.GetPageData(0);
    ASSERT_EQ(only->PageCount(), kMaxCaseStudyPageItems);
    // The first item kept "New Tab Item" because its rename was refused. It holds the page text
    // including what was typed before the dialog opened.
    EXPECT_EQ(only->GetPage(0)->Caption, QStringLiteral("New Tab Item"));
    EXPECT_EQ(StreamText(only->GetPage(0)->PageTextStream), QStringLiteral("page text typed"));
    // Once its text moved to the first item, the page's own stream is empty.
    EXPECT_EQ(only->PageTextStream.Size(), 0);
    EXPECT_EQ(Testlet.PageCount(), kMaxCaseStudyPages);
    // "All" sits at index kMaxCaseStudyPages, right after the last page.
    EXPECT_EQ(Edit().CaseStudyPageControl()->tabText(kMaxCaseStudyPages), QStringLiteral("All"));
    Frame->SaveObject(&Testlet);
    EXPECT_EQ(StreamText(only->GetPage(0)->PageTextStream), QStringLiteral("page text typed"));
}

TEST_F(CaseStudyEditorTest, PageLinksOpenOnlyWebAndMailAddresses) {
    TUrlRecorder recorder;
    // Both schemes are routed to the recorder, so only the editor's own filtering decides what
    // reaches it.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");
    Testlet.AddPageData(PageData(QStringLiteral("Links"), QStringLiteral("x")));
    Show();
    Frame->SelectTab(1);
    TZELdit* editor = Edit().Page(0)->PageEditor();
    Q_EMIT editor->Jump(QStringLiteral("file:///etc/passwd"));
    Q_EMIT editor->Jump(QStringLiteral("http://example.com/"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Only the web address arrives; the file link is dropped.
    EXPECT_EQ(recorder.Opened, QStringList{QStringLiteral("http://example.com/")});
}

TEST_F(CaseStudyEditorTest, TheDesignersCaseStudyWindowHasATabPerPicture) {
    TRVStyle style = MakeStyleMain();
    TMemoryStream text(DocumentBytes(QStringLiteral("The case.")));
    {
        TCaseStudyForm form;
        form.SetStyle(&style);
        form.SetCaseStudyTitle(QStringLiteral("Scenario"));
        form.LoadCaseStudyText(text);
        // With no exhibits there is no page control. The text view shows the title, a blank line,
        // then the case text.
        EXPECT_EQ(form.PageControl(), nullptr);
        const QStringList lines = form.CaseStudyRichView()->Document().PlainText().split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("Scenario"));
        EXPECT_EQ(lines[1].trimmed(), QString());
        EXPECT_EQ(lines[2].trimmed(), QStringLiteral("The case."));
    }
    // Each pair gives exhibit entries and the tabs expected: the title tab first, then one tab per
    // picture in entry order.
    for (const auto& [entries, tabs] :
         std::vector<std::pair<std::vector<TExhibitEntry>, QStringList>>{
             {{{QStringLiteral("Map"), ekGif, TinyGif()}, {QStringLiteral("Plan"), ekGif, TinyGif()}},
              {QStringLiteral("Scenario"), QStringLiteral("Map"), QStringLiteral("Plan")}},
             {{{QStringLiteral("Photo"), ekPng, Png()}}, {QStringLiteral("Scenario"), QStringLiteral("Photo")}}}) {
        TCaseStudyForm form;
        form.SetStyle(&style);
        form.SetCaseStudyTitle(QStringLiteral("Scenario"));
        TMemoryStream list(WriteExhibitEntries(entries));
        // The count passed is the number of entries written.
        form.ParseExhibitDataZEL30Format(list, static_cast<int>(entries.size()));
        form.LoadCaseStudyText(text);
        ASSERT_NE(form.PageControl(), nullptr);
        EXPECT_EQ(TabTexts(form.PageControl()), tabs);
        // The case text view holds only the text; the title is on its tab.
        EXPECT_EQ(form.CaseStudyRichView()->Document().PlainText().trimmed(), QStringLiteral("The case."));
    }
}

#include "CaseStudyEditorTest.moc"
