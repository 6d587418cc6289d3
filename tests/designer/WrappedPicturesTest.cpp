// Runs of pictures that do not all fit on one line of a cell: each one
// that goes on to a line of its own is one picture, whether it came in
// through Insert Picture, a paste or a drop from another run. The cell
// shows, holds and copies the same pictures in the same order when the
// page is shown again, after a save and a reopen, and in the player.

#include "DesignerWindowTestSupport.h"
#include "PlayerSessionTestSupport.h"
#include "support/TextDrags.h"
#include "designer/DesignerPrintFeatures.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/CaseStudyFrameUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/CaseStudyPageData.h"
#include "model/TreeNodeHolder.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELReader.h"
#include "platform/Texts.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "platform/widgets/richtext/RichView.h"
#include "views/MultipleChoiceViewFrameUnit.h"

#include <QClipboard>
#include <QFileInfo>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

namespace zel::wrapped_pictures_test {

struct TPicture {
    const char* Name;
    QColor Colour;
    QSize Size;
};

const TPicture kBlue{"blue", QColor(0, 0, 255), {120, 60}};
const TPicture kRed{"red", QColor(255, 0, 0), {120, 60}};
const TPicture kMagenta{"magenta", QColor(255, 0, 255), {100, 50}};
const TPicture kGreen{"green", QColor(0, 160, 0), {1200, 120}};
const TPicture kYellow{"yellow", QColor(230, 200, 0), {900, 90}};
const TPicture kAll[] = {kBlue, kRed, kMagenta, kGreen, kYellow};

struct TRun {
    const char* Name;
    // Typed before the pictures, when not empty.
    const char* Text;
    std::vector<TPicture> Pictures;
};

const TRun kRuns[] = {
    {"wide then narrow", "", {kGreen, kRed}},
    {"narrow, wide, narrow", "", {kBlue, kGreen, kRed}},
    {"two narrow on a line, two wide, narrow", "", {kBlue, kMagenta, kGreen, kYellow, kRed}},
    {"after a line of text", "Which room of the plan is the server room?", {kYellow, kRed}},
};

QString NameOf(const QImage& AImage) {
    if (AImage.isNull())
        return QStringLiteral("undecoded");
    const QColor at = AImage.pixelColor(AImage.width() / 2, AImage.height() / 2);
    for (const TPicture& picture : kAll)
        if (at == picture.Colour)
            return QString::fromLatin1(picture.Name);
    return at.name();
}

QStringList Expected(const TRun& ARun) {
    QStringList names;
    for (const TPicture& picture : ARun.Pictures)
        names << QString::fromLatin1(picture.Name);
    return names;
}

// The pictures a document holds, in order.
QStringList Held(const TRichDocument& ADocument) {
    QStringList names;
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Items[size_t(AItemNo)];
        if (item.Kind == rikPicture)
            names << NameOf(item.Picture->Image());
        return true;
    });
    return names;
}

// The pictures Qt shows: one for each object character of a picture.
QStringList Shown(const QTextDocument& ADocument) {
    QStringList names;
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            const QTextImageFormat format = fragment.charFormat().toImageFormat();
            QImage image;
            if (format.hasProperty(rfpPictureData)) {
                image.loadFromData(format.property(rfpPictureData).toByteArray());
            } else {
                const QVariant resource = ADocument.resource(QTextDocument::ImageResource, QUrl(format.name()));
                image = resource.value<QImage>();
                if (image.isNull())
                    image = resource.value<QPixmap>().toImage();
                if (image.isNull())
                    image.loadFromData(resource.toByteArray());
            }
            for (const QChar c : fragment.text())
                if (c == QChar::ObjectReplacementCharacter)
                    names << NameOf(image);
        }
    return names;
}

class WrappedPicturesTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("pictures.zel"));
        // The program's own start gives the window its Formatting bar.
        InstallDesignerPrintFeatures(*Window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        for (const TPicture& picture : kAll) {
            QImage image(picture.Size, QImage::Format_RGB32);
            image.fill(picture.Colour);
            const QString file = Dir.filePath(QString::fromLatin1(picture.Name) + QStringLiteral(".png"));
            ASSERT_TRUE(image.save(file));
            Files[picture.Name] = file;
        }
    }
    void TearDown() override {
        QApplication::clipboard()->clear();
        test::NewExamWindowTest::TearDown();
    }

    // The question's page shown by a click on the exam, then on the question.
    TMultipleChoiceFrame* ShowQuestion(int AIndex) {
        Window->ExamTreeView()->expandAll();
        QApplication::processEvents();
        test::ClickTreeNode(Window->ExamTreeView(), Exam());
        test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(AIndex));
        QTest::qWait(50);
        return dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
    }
    // The question, first choice and explanation cells of the question.
    std::vector<TZELdit*> Cells(int AIndex) {
        std::vector<TZELdit*> cells;
        if (TMultipleChoiceFrame* page = ShowQuestion(AIndex)) {
            cells.push_back(page->Wrapper()->QuestionTextTable()->Cell(1));
            cells.push_back(page->Wrapper()->ChoiceCell(0));
            cells.push_back(page->Wrapper()->ExplanationTextTable()->Cell(1));
        }
        return cells;
    }
    TZELdit* Description() {
        test::ClickTreeNode(Window->ExamTreeView(), Window->ExamFile().ExamTree().FirstTop());
        QTest::qWait(50);
        auto* page = dynamic_cast<TPropertiesFrame*>(Window->FrameCollection().VisibleDesignFrame());
        return page ? page->DescriptionRichViewEdit() : nullptr;
    }

    // The cell scrolled into the page's view.
    static void BringIntoView(TZELdit* ACell) {
        for (QWidget* parent = ACell->parentWidget(); parent; parent = parent->parentWidget())
            if (auto* stack = qobject_cast<TCellStack*>(parent)) {
                stack->ensureWidgetVisible(ACell);
                break;
            }
        QApplication::processEvents();
    }
    // A click at the end of the cell's last line, then Ctrl+End.
    static void ClickInto(TZELdit* ACell) {
        BringIntoView(ACell);
        QWidget* viewport = ACell->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 4, viewport->height() - 6));
        QTest::qWait(30);
        ASSERT_TRUE(ACell->hasFocus());
        QTest::keyClick(ACell, Qt::Key_End, Qt::ControlModifier);
    }
    // Ctrl+A and Ctrl+C in the cell; what the clipboard then holds.
    static QStringList CopiedOutOf(TZELdit* ACell) {
        ACell->setFocus();
        QTest::keyClick(ACell, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ACell, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(ACell, Qt::Key_End, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        TRichDocument copied;
        if (!data || !ReadPastedDocument(*data, *ACell->Style(), copied))
            return {QStringLiteral("nothing copied")};
        return Held(copied);
    }
    // The clipboard's data as another designer run would offer it.
    static QMimeData* AsFromAnotherRun() {
        auto* data = new QMimeData;
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        for (const QString& format : copied->formats())
            data->setData(format, copied->data(format));
        data->setData(QString::fromLatin1(kRichDocumentWriterMimeType), "another run");
        return data;
    }
    // What the cell shows, holds and gives by Ctrl+C.
    void ExpectCell(TZELdit* ACell, const QStringList& AExpected, const char* AWhere) {
        SCOPED_TRACE(AWhere);
        EXPECT_EQ(Shown(*ACell->document()), AExpected);
        EXPECT_EQ(Held(ACell->GetDocument()), AExpected);
        EXPECT_EQ(CopiedOutOf(ACell), AExpected);
    }

    // The run's text typed and its pictures put in by Insert Picture, each
    // after Ctrl+End.
    void InsertRun(TZELdit* ACell, const TRun& ARun) {
        ASSERT_NO_FATAL_FAILURE(ClickInto(ACell));
        if (*ARun.Text)
            QTest::keyClicks(ACell, QString::fromLatin1(ARun.Text));
        for (const TPicture& picture : ARun.Pictures) {
            QTest::keyClick(ACell, Qt::Key_End, Qt::ControlModifier);
            test::InsertPictureByDialog(*Window, ACell, Files[picture.Name]);
            ASSERT_TRUE(ACell->hasFocus());
        }
    }

    std::map<std::string, QString> Files;
};

const char* const kCellNames[] = {"question", "choice A", "explanation"};

// Each run goes into a question of its own: inserted into one cell, copied
// and pasted into the next, and dropped as another run's data into the
// third; which cell takes which way turns with each run. The description
// takes the last run by a paste.
TEST_F(WrappedPicturesTest, EveryWayInKeepsEachWrappedPictureOnceUpToThePlayer) {
    const int runs = int(std::size(kRuns));
    for (int r = 0; r < runs; ++r) {
        const TRun& run = kRuns[r];
        SCOPED_TRACE(run.Name);
        if (r > 0)
            AddQuestion(qtSingleChoice);
        std::vector<TZELdit*> cells = Cells(r);
        ASSERT_EQ(cells.size(), 3u);
        const QStringList expected = Expected(run);
        TZELdit* inserted = cells[size_t(r % 3)];
        TZELdit* pasted = cells[size_t((r + 1) % 3)];
        TZELdit* dropped = cells[size_t((r + 2) % 3)];

        ASSERT_NO_FATAL_FAILURE(InsertRun(inserted, run));
        // The run wraps: some picture stands on a line after the first.
        EXPECT_GT(inserted->document()->documentLayout()->documentSize().height(), 2 * kGreen.Size.height() / 3);
        ExpectCell(inserted, expected, "inserted");

        ASSERT_NO_FATAL_FAILURE(ClickInto(pasted));
        QTest::keyClick(pasted, Qt::Key_V, Qt::ControlModifier);
        QTest::qWait(30);
        EXPECT_EQ(Shown(*pasted->document()), expected) << "pasted";

        std::unique_ptr<QMimeData> other(AsFromAnotherRun());
        BringIntoView(dropped);
        EXPECT_TRUE(test::DropFromAnotherProgram(dropped->viewport(), QPoint(8, 8), *other));
        EXPECT_EQ(Shown(*dropped->document()), expected) << "dropped";

        // Shown again.
        cells = Cells(r);
        ASSERT_EQ(cells.size(), 3u);
        for (size_t i = 0; i < cells.size(); ++i)
            ExpectCell(cells[i], expected, kCellNames[i]);
    }
    TZELdit* description = Description();
    ASSERT_NE(description, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickInto(description));
    QTest::keyClick(description, Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(30);
    const QStringList last = Expected(kRuns[runs - 1]);
    ExpectCell(Description(), last, "description");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Window->ExamFile().NeedSaving()) << Boxes.join(QLatin1Char('\n')).toStdString();
    Window->Action(QStringLiteral("acFileClose"))->trigger();
    ASSERT_FALSE(Window->ExamFile().IsOpened());
    Window->OpenRecentFile(Path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(QLatin1Char('\n')).toStdString();
    for (int r = 0; r < runs; ++r) {
        SCOPED_TRACE(std::string("reopened: ") + kRuns[r].Name);
        const std::vector<TZELdit*> cells = Cells(r);
        ASSERT_EQ(cells.size(), 3u);
        for (size_t i = 0; i < cells.size(); ++i)
            ExpectCell(cells[i], Expected(kRuns[r]), kCellNames[i]);
    }
    ExpectCell(Description(), last, "reopened description");
    Window->Action(QStringLiteral("acFileClose"))->trigger();

    // The player: the question view shows the question and its choices,
    // the explanation comes as its own document.
    TRVStyle screen = MakeStyleMain();
    TRVStyle print = MakeStyleMain();
    TRichDocument playerDescription;
    test::TInOrderSession session;
    session.Core.OnReaderCreated = [&](TZELReader& AReader) {
        AReader.Style = &screen;
        AReader.PrintStyle = &print;
        AReader.DescriptionControlLink = &playerDescription;
    };
    ASSERT_TRUE(session.Start(Path));
    EXPECT_EQ(Held(playerDescription), last) << "player's description";
    TQuestionTableItemCollection& table = session.Core.QuestionTable();
    ASSERT_EQ(table.Count(), runs);
    for (int r = 0; r < runs; ++r) {
        SCOPED_TRACE(std::string("player: ") + kRuns[r].Name);
        std::unique_ptr<TQuestion> question =
            session.Core.Reader()->GetQuestion(table.GetQuestionTableItem(r)->StreamPos);
        ASSERT_NE(question, nullptr);
        TMultipleChoiceViewFrame view;
        view.SetStyle(&screen);
        view.resize(700, 500);
        view.LoadObject(question.get(), QString(), nullptr, true, true);
        view.show();
        QApplication::processEvents();
        const QStringList expected = Expected(kRuns[r]);
        EXPECT_EQ(Shown(*view.QuestionRichView()->document()), expected + expected) << "question and choice A";
        TRichView explanation;
        explanation.SetStyle(&print);
        TMemoryStream explanationData(view.ExplanationData().Bytes());
        explanation.LoadFromStream(explanationData);
        explanation.Format();
        EXPECT_EQ(Shown(*explanation.document()), expected) << "explanation";
        EXPECT_EQ(Held(explanation.Document()), expected) << "explanation";
    }
}

// A testlet's overview and a page of its case study: the run inserted
// into the overview, copied and pasted into the page; both keep it when
// shown again and after a save and a reopen.
TEST_F(WrappedPicturesTest, ACaseStudysOverviewAndPageKeepEachWrappedPictureOnce) {
    Window->Action(QStringLiteral("acFileNewCaseStudyExam"))->trigger();
    QApplication::processEvents();
    Window->SelectNodes({Exam()}, Exam());
    Window->NewQuestionSet(true);
    QApplication::processEvents();
    auto* testlet = dynamic_cast<TZELTestlet*>(HolderOfNode(Window->ExamFile().CurrentNode));
    ASSERT_NE(testlet, nullptr);
    // A page of the case study, as the Tabs dialog adds it.
    auto page = std::make_unique<TCaseStudyPageData>();
    page->Caption = QStringLiteral("Network");
    testlet->AddPageData(std::move(page));
    // The testlet's page shown by a click on the exam, then on the testlet.
    const auto showTestlet = [this]() -> designer::TCaseStudyFrame* {
        TTreeNode* node = nullptr;
        for (int i = 0; i < Exam()->ChildCount(); ++i)
            if (dynamic_cast<TZELTestlet*>(HolderOfNode(Exam()->Child(i))))
                node = Exam()->Child(i);
        if (!node)
            return nullptr;
        Window->ExamTreeView()->expandAll();
        test::ClickTreeNode(Window->ExamTreeView(), Exam());
        test::ClickTreeNode(Window->ExamTreeView(), node);
        return dynamic_cast<designer::TCaseStudyFrame*>(Window->FrameCollection().VisibleDesignFrame());
    };
    const auto overviewOf = [](designer::TCaseStudyFrame* AFrame) {
        test::ClickTabOf(AFrame->TabSet(), LocalizedText(QStringLiteral("OVERVIEW_TAB_TITLE")));
        return AFrame->OverviewEditor();
    };
    const auto pageOf = [](designer::TCaseStudyFrame* AFrame) -> TZELdit* {
        test::ClickTabOf(AFrame->TabSet(), LocalizedText(QStringLiteral("CASE_STUDY_TAB_TITLE")));
        const std::vector<designer::TCaseStudyPage*> pages = AFrame->CaseStudyEditFrame()->Pages();
        return pages.size() == 1 ? pages.front()->PageEditor() : nullptr;
    };
    const TRun& run = kRuns[1];
    const QStringList expected = Expected(run);
    designer::TCaseStudyFrame* frame = showTestlet();
    ASSERT_NE(frame, nullptr);
    TZELdit* overview = overviewOf(frame);
    ASSERT_NO_FATAL_FAILURE(InsertRun(overview, run));
    ExpectCell(overview, expected, "inserted into the overview");
    TZELdit* text = pageOf(frame);
    ASSERT_NE(text, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickInto(text));
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(30);
    EXPECT_EQ(Shown(*text->document()), expected) << "pasted into the page";

    for (const char* when : {"shown again", "reopened"}) {
        SCOPED_TRACE(when);
        if (std::string(when) == "reopened") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            ASSERT_FALSE(Window->ExamFile().NeedSaving()) << Boxes.join(QLatin1Char('\n')).toStdString();
            Window->Action(QStringLiteral("acFileClose"))->trigger();
            Window->OpenRecentFile(Path);
            ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(QLatin1Char('\n')).toStdString();
        }
        frame = showTestlet();
        ASSERT_NE(frame, nullptr);
        ExpectCell(overviewOf(frame), expected, "overview");
        text = pageOf(frame);
        ASSERT_NE(text, nullptr);
        ExpectCell(text, expected, "case study page");
    }
}

}  // namespace zel::wrapped_pictures_test
