// The tabs of the five picture-kind pages, which share one base: three
// tabs where the author performs the answer on a tab of its own, two where
// the question tab takes the answer too. Each tab shows its own part, and
// the page's idea of the current tab follows the strip both ways.

#include "editors/EditorsTestSupport.h"
#include "editors/PictureEditorsTestSupport.h"

#include "editors/CreateATreeFrameUnit.h"
#include "editors/DropAndConnectFrameUnit.h"
#include "editors/HotAreaFrameUnit.h"
#include "editors/PointAndShootFrameUnit.h"
#include "editors/SelectAndPlaceFrameUnit.h"
#include "services/TabSet.h"

#include <QApplication>

#include <functional>
#include <memory>

using namespace zel;

namespace picture_kind_pages_test {

class PictureKindPages : public test::EditorsTest {};

struct TPageCase {
    const char* Name;
    std::function<TDesignFrame*()> Make;
    bool AnswerTab;
};

}  // namespace picture_kind_pages_test
using namespace picture_kind_pages_test;

TEST_F(PictureKindPages, EachTabShowsItsPartAndThePageFollowsTheStrip) {
    const TPageCase cases[] = {
        {"select and place", [] { return new TSelectAndPlaceFrame; }, true},
        {"hot area", [] { return new THotAreaFrame; }, true},
        {"create a tree", [] { return new TCreateATreeFrame; }, true},
        {"point and shoot", [] { return new TPointAndShootFrame; }, false},
        {"drop and connect", [] { return new TDropAndConnectFrame; }, false},
    };
    for (const TPageCase& kind : cases) {
        SCOPED_TRACE(kind.Name);
        std::unique_ptr<TDesignFrame> page(kind.Make());
        page->StyleLink = &Style;
        page->PrompterLink = &Prompter;
        page->InitializeControls();
        page->resize(700, 500);
        page->ToInitialState();
        page->show();
        QApplication::processEvents();
        TCustomTabSet* strip = page->TabSet();
        const int tabs = kind.AnswerTab ? 3 : 2;
        ASSERT_EQ(strip->Tabs().Count(), tabs);
        EXPECT_EQ(strip->Tabs().ToStringList().constLast(), QStringLiteral("Preview"));
        // every tab has its own part, and only the current one shows
        for (int i = 0; i < tabs; ++i) {
            ASSERT_NE(page->GetPagedControl(i), nullptr) << i;
            for (int j = 0; j < i; ++j)
                EXPECT_NE(page->GetPagedControl(i), page->GetPagedControl(j));
        }
        EXPECT_EQ(page->GetPagedControl(tabs), nullptr);
        EXPECT_EQ(page->GetRichViewEditWrapper() != nullptr, true);

        const TFrameTab expected[] = {dtQuestion, kind.AnswerTab ? dtAnswer : dtPreview, dtPreview};
        for (int i = 0; i < tabs; ++i) {
            strip->SetTabIndex(i);
            QApplication::processEvents();
            EXPECT_EQ(page->CurrentTab(), expected[i]) << i;
            EXPECT_EQ(page->PreviewIsActive(), i == tabs - 1) << i;
            for (int j = 0; j < tabs; ++j)
                EXPECT_EQ(page->GetPagedControl(j)->isVisible(), j == i) << i << " " << j;
        }
        // and from the page to the strip; without an answer tab the strip stays
        page->SetCurrentTab(dtQuestion);
        EXPECT_EQ(strip->TabIndex(), 0);
        page->SetCurrentTab(dtPreview);
        EXPECT_EQ(strip->TabIndex(), tabs - 1);
        page->SetCurrentTab(dtAnswer);
        EXPECT_EQ(strip->TabIndex(), kind.AnswerTab ? 1 : tabs - 1);

        // the question tab's splitter is the page's
        page->SetCurrentTab(dtQuestion);
        QApplication::processEvents();
        page->SetSplitterHeight(150);
        EXPECT_EQ(page->GetSplitterHeight(), 150);
    }
}
