// Every split page of the designer (a question tab with the kind's part
// below its texts, a preview with the answer part below the question) gives
// each of its panes a visible share on every show: the page first shown,
// each of its tabs opened and left again, another kind's page and back, and
// a split moved by the author to the top and to the bottom of the page.
// Texts of 61 lines ask for a split taller than the page.

#include "DesignerWindowTestSupport.h"

#include "designer/ZELDesignerFrameCollection.h"
#include "editors/DesignFrameUnit.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "services/TabSet.h"
#include "support/WheelTurns.h"
#include "support/ZelTest.h"
#include "support/model/QuestionFixtures.h"

#include <QApplication>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

namespace zel::split_pane_share_test {

using zel::test::ClickTreeNode;

// A pane that shows less than this much of itself is taken as not shown.
constexpr int kPaneFloor = 40;

QByteArray Lines(const QString& AWhat, int ACount) {
    TRichDocument document;
    for (int i = 1; i <= ACount; ++i)
        document.AddTextNL(QStringLiteral("%1 line %2").arg(AWhat).arg(i), 0, 0);
    return document.SaveToBytes();
}

struct TKind {
    const char* Name;
    quint8 Type;
};

void PrintTo(const TKind& AKind, std::ostream* AOut) { *AOut << AKind.Name; }

// In the exam's order; the split kinds first.
const TKind kKinds[] = {
    {"SelectAndPlace", 2}, {"PointAndShoot", 3}, {"CreateATree", 4}, {"BuildList", 5},
    {"DropAndConnect", 7}, {"HotArea", 9},       {"SingleSelect", 0}, {"FillInTheBlank", 8},
};
constexpr int kSplitKindCount = 6;

class SplitPaneShareTest : public test::DesignerWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        const QString path = Dir.filePath(QStringLiteral("split.zel"));
        {
            TZELExamDocument document;
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            for (const TKind& kind : kKinds) {
                TQuestion* question = document.ExamCollection().AddNewQuestion(exam, kind.Type);
                TMemoryStream text(Lines(QStringLiteral("Question"), 61));
                TMemoryStream explanation(Lines(QStringLiteral("Explanation"), 61));
                question->InsertQuestionTextAndExplanation(text, explanation);
                if (auto* image = dynamic_cast<TImageQuestion*>(question)) {
                    image->ImageType = 3;
                    image->BackgroundImage().SetBytes(test::PictureFile(300, 200));
                }
            }
            test::WriteExamFile(document, path);
        }
        Window = test::ShowWindowWithFile(path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        Window->ExamTreeView()->expandAll();
        QApplication::processEvents();
    }

    TTreeNode* Question(int AIndex) { return Window->ExamFile().ExamTree().FirstTop()->Child(0)->Child(AIndex); }
    void Show(int AIndex) {
        TExamTreeView* tree = Window->ExamTreeView();
        tree->scrollTo(tree->Model()->IndexOf(Question(AIndex)));
        QApplication::processEvents();
        ClickTreeNode(tree, Question(AIndex));
        QTest::qWait(250);
        Current = AIndex;
    }
    int Current = -1;
    TDesignFrame* Page() { return Window->FrameCollection().VisibleDesignFrame(); }
    void ClickTab(int AIndex) {
        TCustomTabSet* tabs = Page()->TabSet();
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->ItemRect(AIndex).center());
        QTest::qWait(250);
        ASSERT_EQ(tabs->TabIndex(), AIndex);
    }
    int TabCount() {
        TCustomTabSet* tabs = Page()->TabSet();
        return tabs ? tabs->Tabs().Count() : 0;
    }
    std::vector<QSplitter*> ShownSplitters() {
        std::vector<QSplitter*> shown;
        for (QSplitter* splitter : Page()->findChildren<QSplitter*>())
            if (splitter->isVisible())
                shown.push_back(splitter);
        return shown;
    }
    // Each pane that is not hidden on purpose shows a share of the page.
    void ExpectEveryPaneShown(const std::string& AWhen) {
        ASSERT_NE(Page(), nullptr) << AWhen;
        const std::vector<QSplitter*> splitters = ShownSplitters();
        // The question tab of a split kind is split; an answer tab or a
        // preview may be.
        const bool split = Current < kSplitKindCount;
        if (Page()->TabSet() && Page()->TabSet()->TabIndex() == 0) {
            EXPECT_EQ(splitters.size(), split ? 1u : 0u) << AWhen << ": splitters on show";
        } else {
            EXPECT_LE(splitters.size(), 1u) << AWhen << ": splitters on show";
        }
        for (QSplitter* splitter : splitters) {
            std::ostringstream sizes;
            for (int size : splitter->sizes())
                sizes << size << ' ';
            for (int i = 0; i < splitter->count(); ++i) {
                QWidget* pane = splitter->widget(i);
                if (pane->isHidden())
                    continue;
                EXPECT_GE(pane->height(), kPaneFloor)
                    << AWhen << ": pane " << i << " of " << splitter->parentWidget()->metaObject()->className()
                    << "'s splitter, sizes " << sizes.str();
            }
        }
    }
    // The author drags the splitter's handle by AByY pixels.
    void DragHandle(int AByY) {
        const std::vector<QSplitter*> splitters = ShownSplitters();
        ASSERT_EQ(splitters.size(), 1u);
        QSplitterHandle* handle = splitters.front()->handle(1);
        const QPoint from = handle->rect().center();
        test::SendPointer(QEvent::MouseMove, handle, from, Qt::NoButton);
        test::SendPointer(QEvent::MouseButtonPress, handle, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            test::SendPointer(QEvent::MouseMove, handle, from + QPoint(0, AByY * step / 4), Qt::LeftButton);
        test::SendPointer(QEvent::MouseButtonRelease, handle, from + QPoint(0, AByY), Qt::NoButton, Qt::LeftButton);
        QTest::qWait(100);
    }
    // Every tab of the page, each left for the first one again; a tab with
    // a split of its own has it moved down and up there, the question tab
    // hidden meanwhile.
    void WalkTheTabs(const std::string& AWhen) {
        for (int tab = 1; tab < TabCount(); ++tab) {
            const std::string at = AWhen + ", tab " + std::to_string(tab);
            ASSERT_NO_FATAL_FAILURE(ClickTab(tab));
            ExpectEveryPaneShown(at);
            ASSERT_NO_FATAL_FAILURE(ClickTab(0));
            ExpectEveryPaneShown(at + ", back");
            ASSERT_NO_FATAL_FAILURE(ClickTab(tab));
            for (int by : {2000, -2000}) {
                if (ShownSplitters().empty())
                    break;
                const std::string moved = at + (by > 0 ? ", split moved down there" : ", split moved up there");
                ASSERT_NO_FATAL_FAILURE(DragHandle(by));
                ExpectEveryPaneShown(moved);
                ASSERT_NO_FATAL_FAILURE(ClickTab(0));
                ExpectEveryPaneShown(moved + ", back");
                ASSERT_NO_FATAL_FAILURE(ClickTab(tab));
                ExpectEveryPaneShown(moved + ", again");
            }
            ASSERT_NO_FATAL_FAILURE(ClickTab(0));
        }
    }
};

TEST_P(SplitPaneShareTest, EachPaneHasAShareOnEveryShow) {
    const int index = GetParam();
    // Another split kind, and a kind without a split.
    const int otherSplit = (index + 1) % kSplitKindCount;
    const int plain = kSplitKindCount;
    Show(index);
    ExpectEveryPaneShown("first show");
    ASSERT_NO_FATAL_FAILURE(WalkTheTabs("first show"));
    Show(otherSplit);
    ASSERT_NO_FATAL_FAILURE(WalkTheTabs(std::string("the page of ") + kKinds[otherSplit].Name));
    Show(index);
    ExpectEveryPaneShown("after another split kind");
    ASSERT_NO_FATAL_FAILURE(WalkTheTabs("after another split kind"));
    Show(plain);
    Show(index);
    ExpectEveryPaneShown("after a kind without a split");
    // Both pages left on their previews: each opens there again, and its
    // question tab after it.
    for (int page : {index, otherSplit, index, otherSplit}) {
        const std::string when = std::string("the page of ") + kKinds[page].Name + " left on its preview";
        Show(page);
        ExpectEveryPaneShown(when + ", shown again");
        if (TabCount() == 0)
            continue;
        if (Page()->TabSet()->TabIndex() != 0) {
            ASSERT_NO_FATAL_FAILURE(ClickTab(0));
            ExpectEveryPaneShown(when + ", its question tab");
        }
        ASSERT_NO_FATAL_FAILURE(ClickTab(TabCount() - 1));
        ExpectEveryPaneShown(when);
    }
    Show(index);
    ASSERT_NO_FATAL_FAILURE(ClickTab(0));
    if (index >= kSplitKindCount)
        return;
    // The author moves the split as far down, then as far up, as it goes;
    // the preview and the other page follow.
    for (int by : {2000, -2000}) {
        const std::string when = by > 0 ? "split moved down" : "split moved up";
        ASSERT_NO_FATAL_FAILURE(DragHandle(by));
        ExpectEveryPaneShown(when);
        ASSERT_NO_FATAL_FAILURE(WalkTheTabs(when));
        Show(otherSplit);
        ExpectEveryPaneShown(when + ", the page of " + kKinds[otherSplit].Name);
        ASSERT_NO_FATAL_FAILURE(WalkTheTabs(when + ", the page of " + kKinds[otherSplit].Name));
        Show(index);
        ExpectEveryPaneShown(when + ", back");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SplitPaneShareTest, ::testing::Range(0, int(std::size(kKinds))),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                             return std::string(kKinds[AInfo.param].Name);
                         });

}  // namespace zel::split_pane_share_test
