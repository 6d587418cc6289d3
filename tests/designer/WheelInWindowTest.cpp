// The mouse wheel in the shown main window, turned through the window system
// over every place that scrolls: the exam tree, the property grid, and each
// page and tab of the exam file, an exam, every kind of question and a
// testlet. Each notch moves the view under the pointer, and moves it once:
// by the page's own rule where the page has one, else as the widget does.

#include "DesignerWindowTestSupport.h"

#include "designer/ZELDesignerFrameCollection.h"
#include "designer/document/ZELExamFile.h"
#include "editors/DesignFrameUnit.h"
#include "editors/PictureScrollView.h"
#include "editors/PropertyGridView.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/CaseStudyPageData.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELLab.h"
#include "model/ZELLabCollection.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELSectionCollection.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/TabSet.h"
#include "views/controls/SuperScrollBar.h"
#include "support/WheelTurns.h"
#include "support/ZelTest.h"
#include "support/model/QuestionFixtures.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zel::wheel_window_test {

using zel::test::ClickTreeNode;
using zel::test::L;

QByteArray Lines(const QString& AWhat, int ACount) {
    TRichDocument document;
    for (int i = 1; i <= ACount; ++i)
        document.AddTextNL(QStringLiteral("%1 line %2").arg(AWhat).arg(i), 0, 0);
    return document.SaveToBytes();
}

class WheelInWindowTest : public test::DesignerWindowTest {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        Path = Dir.filePath(QStringLiteral("wheel.zel"));
        {
            TZELExamDocument document;
            TMemoryStream description(Lines(L("Description"), 200));
            document.Description().LoadFromStream(description);
            for (int i = 1; i <= 50; ++i)
                document.SectionCollection().AddNewSection(QStringLiteral("Section %1").arg(i));
            for (int i = 1; i <= 80; ++i) {
                auto lab = std::make_unique<TZELLab>();
                lab->LabName = QStringLiteral("Lab_%1.swf").arg(i);
                lab->LabTitle = QStringLiteral("Lab %1").arg(i);
                lab->LabHtmlContent.SetBytes(QByteArrayLiteral("<html></html>"));
                document.LabCollection().AddLab(std::move(lab));
            }
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            for (quint8 type : {0, 1, 2, 3, 4, 5, 7, 8, 9}) {
                TQuestion* question = document.ExamCollection().AddNewQuestion(exam, type);
                TMemoryStream text(Lines(L("Question"), 100));
                TMemoryStream explanation(Lines(L("Explanation"), 60));
                question->InsertQuestionTextAndExplanation(text, explanation);
                if (auto* image = dynamic_cast<TImageQuestion*>(question)) {
                    image->ImageType = 3;
                    image->BackgroundImage().SetBytes(test::PictureFile(1800, 1800));
                }
            }
            for (int i = 0; i < 100; ++i)
                document.ExamCollection().AddNewQuestion(exam, 0);
            TZELExam* caseStudy = document.ExamCollection().AddNewExam(etCaseStudyBased);
            auto* testlet =
                dynamic_cast<TZELTestlet*>(document.ExamCollection().AddNewQuestionSet(caseStudy, qstTestlet));
            testlet->OverviewTextStream.SetBytes(Lines(L("Overview"), 100));
            auto page = std::make_unique<TCaseStudyPageData>();
            page->Caption = L("Background");
            page->PageTextStream.SetBytes(Lines(L("Background"), 100));
            testlet->AddPageData(std::move(page));
            TQuestion* inTestlet = document.ExamCollection().AddNewQuestion(testlet, 0);
            TMemoryStream text(Lines(L("Question"), 100));
            TMemoryStream explanation(Lines(L("Explanation"), 60));
            inTestlet->InsertQuestionTextAndExplanation(text, explanation);
            test::WriteExamFile(document, Path);
        }
        Window = test::ShowWindowWithFile(Path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
    }
    TTreeNode* FileNode() { return Window->ExamFile().ExamTree().FirstTop(); }
    TTreeNode* Exam() { return FileNode()->Child(0); }
    void Show(TTreeNode* ANode) {
        TExamTreeView* tree = Window->ExamTreeView();
        tree->scrollTo(tree->Model()->IndexOf(ANode));
        QApplication::processEvents();
        ClickTreeNode(tree, ANode);
        QTest::qWait(50);
    }
    TDesignFrame* Page() { return Window->FrameCollection().VisibleDesignFrame(); }
    void ClickTab(int AIndex) {
        TCustomTabSet* tabs = Page()->TabSet();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->ItemRect(AIndex).center());
        QTest::qWait(50);
    }

    QString Path;
};

// Where the pointer stands and what a notch there must do.
enum class TMove {
    mTwoSteps,    // a text: two steps of its bar (the page's rule)
    mOneStep,     // a picture: one step of its bar (the page's rule)
    mOneRow,      // a list: one row (the page's or the window's rule)
    mWidgetRows,  // a list no rule covers: as many rows as the widget scrolls
};

enum TWhere {
    wFile = -2,
    wExam = -1,
    // 0 to 8: the nine kinds in the exam, in kKinds' order
    wTestlet = 100,
    wTestletQuestion = 101,
};

struct TPlace {
    const char* Name;
    int Node;  // TWhere, or the index of a kind
    int Tab;
    // The view the pointer is over, found on the page on show.
    QWidget* (*View)(TZELDesignerMainForm& AWindow, TDesignFrame* APage);
    TMove Move;
    // Over the caption of the first text cell rather than the view's middle.
    bool OverCaption = false;
};

void PrintTo(const TPlace& APlace, std::ostream* AOut) { *AOut << APlace.Name; }

template <class T>
T* VisibleChild(QWidget* ARoot, const char* AName = nullptr) {
    for (T* child : ARoot->findChildren<T*>())
        if (child->isVisible() && (!AName || child->objectName() == QLatin1String(AName)))
            return child;
    return nullptr;
}

QWidget* TreeView(TZELDesignerMainForm& AWindow, TDesignFrame*) { return AWindow.ExamTreeView(); }
QWidget* Grid(TZELDesignerMainForm& AWindow, TDesignFrame*) { return AWindow.PropertyInspector(); }
QWidget* Description(TZELDesignerMainForm&, TDesignFrame* APage) {
    return VisibleChild<TZELdit>(APage, "DescriptionRichViewEdit");
}
QWidget* Sections(TZELDesignerMainForm&, TDesignFrame* APage) {
    return VisibleChild<QTreeWidget>(APage, "SectionsListView");
}
QWidget* Labs(TZELDesignerMainForm&, TDesignFrame* APage) { return VisibleChild<QTreeWidget>(APage, "LabsListView"); }
QWidget* ExamList(TZELDesignerMainForm&, TDesignFrame* APage) { return VisibleChild<QTreeWidget>(APage, "ListView"); }
QWidget* QuestionText(TZELDesignerMainForm&, TDesignFrame* APage) {
    return VisibleChild<TCellStack>(APage, "QuestionRichViewEdit");
}
QWidget* Picture(TZELDesignerMainForm&, TDesignFrame* APage) { return VisibleChild<TPictureScrollView>(APage); }
QWidget* Preview(TZELDesignerMainForm&, TDesignFrame* APage) {
    return VisibleChild<TRichView>(APage, "QuestionRichView");
}
QWidget* Overview(TZELDesignerMainForm&, TDesignFrame* APage) {
    return VisibleChild<TZELdit>(APage, "OverviewRichViewEdit");
}
QWidget* CaseStudyPage(TZELDesignerMainForm&, TDesignFrame* APage) {
    return VisibleChild<TZELdit>(APage, "PageEditor");
}

// The kinds as the exam holds them: single select, multiple select, select
// and place, point and shoot, create a tree, build list, drop and connect,
// fill in the blank, hot area.
const TPlace kPlaces[] = {
    {"ExamTree", wFile, 0, TreeView, TMove::mOneRow},
    {"PropertyGrid", 0, 0, Grid, TMove::mOneRow},
    {"FileDescription", wFile, 0, Description, TMove::mTwoSteps},
    {"FileSections", wFile, 1, Sections, TMove::mOneRow},
    {"FileLabs", wFile, 2, Labs, TMove::mWidgetRows},
    {"ExamList", wExam, 0, ExamList, TMove::mOneRow},
    {"SingleSelectQuestion", 0, 0, QuestionText, TMove::mTwoSteps},
    {"SingleSelectCaption", 0, 0, QuestionText, TMove::mTwoSteps, true},
    {"SingleSelectPreview", 0, 1, Preview, TMove::mTwoSteps},
    {"MultipleSelectQuestion", 1, 0, QuestionText, TMove::mTwoSteps},
    {"MultipleSelectPreview", 1, 1, Preview, TMove::mTwoSteps},
    {"SelectAndPlaceQuestion", 2, 0, QuestionText, TMove::mTwoSteps},
    {"SelectAndPlacePicture", 2, 0, Picture, TMove::mOneStep},
    {"SelectAndPlaceAnswer", 2, 1, Picture, TMove::mOneStep},
    {"SelectAndPlacePreview", 2, 2, Preview, TMove::mTwoSteps},
    {"PointAndShootQuestion", 3, 0, QuestionText, TMove::mTwoSteps},
    {"PointAndShootPicture", 3, 0, Picture, TMove::mOneStep},
    {"PointAndShootPreview", 3, 1, Preview, TMove::mTwoSteps},
    {"CreateATreeQuestion", 4, 0, QuestionText, TMove::mTwoSteps},
    {"CreateATreePreview", 4, 2, Preview, TMove::mTwoSteps},
    {"BuildListQuestion", 5, 0, QuestionText, TMove::mTwoSteps},
    {"BuildListPreview", 5, 2, Preview, TMove::mTwoSteps},
    {"DropAndConnectQuestion", 6, 0, QuestionText, TMove::mTwoSteps},
    {"DropAndConnectCaption", 6, 0, QuestionText, TMove::mTwoSteps, true},
    {"DropAndConnectPreview", 6, 1, Preview, TMove::mTwoSteps},
    {"FillInTheBlankQuestion", 7, 0, QuestionText, TMove::mTwoSteps},
    {"FillInTheBlankPreview", 7, 1, Preview, TMove::mTwoSteps},
    {"HotAreaQuestion", 8, 0, QuestionText, TMove::mTwoSteps},
    {"HotAreaPicture", 8, 0, Picture, TMove::mOneStep},
    {"HotAreaAnswer", 8, 1, Picture, TMove::mOneStep},
    {"HotAreaPreview", 8, 2, Preview, TMove::mTwoSteps},
    {"TestletOverview", wTestlet, 0, Overview, TMove::mTwoSteps},
    {"TestletCaseStudy", wTestlet, 1, CaseStudyPage, TMove::mTwoSteps},
    {"TestletQuestion", wTestletQuestion, 0, QuestionText, TMove::mTwoSteps},
    {"TestletQuestionPreview", wTestletQuestion, 1, Preview, TMove::mTwoSteps},
};

class WheelInWindowPlaceTest : public WheelInWindowTest, public ::testing::WithParamInterface<TPlace> {
protected:
    TTreeNode* NodeOf(int AWhere) {
        switch (AWhere) {
            case wFile:
                return FileNode();
            case wExam:
                return Exam();
            case wTestlet:
                return FileNode()->Child(1)->Child(0);
            case wTestletQuestion:
                return FileNode()->Child(1)->Child(0)->Child(0);
            default:
                return Exam()->Child(AWhere);
        }
    }
};

// Rows above the top row a list shows.
int RowsAbove(QAbstractItemView* AView) {
    auto* tree = qobject_cast<QTreeView*>(AView);
    int above = -1;
    for (QModelIndex index = AView->indexAt(QPoint(2, 2)); index.isValid(); ++above)
        index = tree ? tree->indexAbove(index) : index.sibling(index.row() - 1, index.column());
    return above;
}

TEST_P(WheelInWindowPlaceTest, ANotchMovesTheViewUnderThePointerOnce) {
    const TPlace& place = GetParam();
    Window->ExamTreeView()->expandAll();
    QApplication::processEvents();
    Show(NodeOf(place.Node));
    TDesignFrame* page = Page();
    ASSERT_NE(page, nullptr);
    if (page->TabSet() && place.Tab > 0)
        ClickTab(place.Tab);
    QWidget* view = place.View(*Window, Page());
    ASSERT_NE(view, nullptr) << "no such view on show";

    QScrollBar* bar = nullptr;
    QWidget* surface = view;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view)) {
        bar = area->verticalScrollBar();
        surface = area->viewport();
    } else if (auto* picture = qobject_cast<TPictureScrollView*>(view)) {
        bar = picture->VerticalScrollBar();
        surface = picture->View();
    }
    ASSERT_NE(bar, nullptr);
    auto* list = qobject_cast<QAbstractItemView*>(view);
    int step = 0;
    switch (place.Move) {
        case TMove::mTwoSteps:
            step = 2 * bar->singleStep();
            break;
        case TMove::mOneStep:
            step = bar->singleStep();
            break;
        case TMove::mOneRow:
            step = 1;
            break;
        case TMove::mWidgetRows:
            step = QApplication::wheelScrollLines();
            break;
    }
    // Rows in a list scrolled by pixels are as tall as its first row.
    const int unit = list && list->verticalScrollMode() == QAbstractItemView::ScrollPerPixel
                         ? list->visualRect(list->model()->index(0, 0)).height()
                         : 1;
    // The grid takes the wheel only when it has more rows than it shows.
    if (view == Window->PropertyInspector())
        for (int height = 700; bar->maximum() < 4 * step * unit && height >= 300; height -= 50) {
            Window->resize(Window->width(), height);
            QTest::qWait(50);
        }
    ASSERT_GE(bar->maximum(), 4 * step * unit) << "too little to scroll";
    bar->setValue(0);
    QApplication::processEvents();

    QPoint at = surface->rect().center();
    if (place.OverCaption) {
        auto* caption = VisibleChild<QLabel>(view, "EditTableCaption");
        ASSERT_NE(caption, nullptr);
        at = surface->mapFrom(caption->window(), caption->mapTo(caption->window(), caption->rect().center()));
    }
    auto position = [&] { return list ? RowsAbove(list) : bar->value(); };
    ASSERT_EQ(position(), 0);

    test::TurnWheel(surface, at, -3);
    EXPECT_EQ(position(), 3 * step) << "three notches down";
    test::TurnWheel(surface, at, 1);
    EXPECT_EQ(position(), 2 * step) << "one notch up";
}

// A tab the next page has no tab for (a hot area's Answer, a testlet's Case
// Study) is remembered for the page after, but the page on show scrolls by
// the rule of the tab it shows.
TEST_F(WheelInWindowTest, TheNextPageScrollsByTheTabItShowsAfterATabItLacks) {
    const struct {
        const char* Name;
        int From;  // TWhere, or the index of a kind
        int FromTab;
        int To;
    } cases[] = {
        {"hot area's Answer", 8, 1, 0},
        {"testlet's Case Study", wTestlet, 1, wTestletQuestion},
    };
    auto nodeOf = [this](int AWhere) {
        if (AWhere == wTestlet)
            return FileNode()->Child(1)->Child(0);
        if (AWhere == wTestletQuestion)
            return FileNode()->Child(1)->Child(0)->Child(0);
        return Exam()->Child(AWhere);
    };
    Window->ExamTreeView()->expandAll();
    QApplication::processEvents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Show(nodeOf(c.From));
        ClickTab(c.FromTab);
        ASSERT_EQ(Page()->TabSet()->TabIndex(), c.FromTab);
        Show(nodeOf(c.To));
        ASSERT_EQ(Page()->TabSet()->TabIndex(), 0);
        auto* text = qobject_cast<QAbstractScrollArea*>(QuestionText(*Window, Page()));
        ASSERT_NE(text, nullptr);
        QScrollBar* bar = text->verticalScrollBar();
        ASSERT_GE(bar->maximum(), 8 * bar->singleStep());
        bar->setValue(0);
        QApplication::processEvents();
        const QPoint at = text->viewport()->rect().center();
        test::TurnWheel(text->viewport(), at, -3);
        EXPECT_EQ(bar->value(), 6 * bar->singleStep()) << "three notches down";
        test::TurnWheel(text->viewport(), at, 1);
        EXPECT_EQ(bar->value(), 4 * bar->singleStep()) << "one notch up";
        // The page left opens on the tab it had when shown again.
        Show(nodeOf(c.From));
        EXPECT_EQ(Page()->TabSet()->TabIndex(), c.FromTab);
        ClickTab(0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, WheelInWindowPlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<TPlace>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace zel::wheel_window_test
