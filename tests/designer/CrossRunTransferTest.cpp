// A question text copied or dragged to another run of the program arrives
// there as this run's own paste brings it, and the other way round: a
// bordered table with a bold cell keeps its borders, spacing and widths,
// the bold cell stays bold whatever number its style has there, and an
// animated GIF stays the same GIF. The other run is a child process with a
// text cell of its own, its style sheet numbered its own way, on the same
// X server: the clipboard and the drag go through the window system.

#include "DesignerWindowTestSupport.h"

#include "designer/ZELDesignerFrameCollection.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/richtext/RichDocument.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <optional>

namespace zel::cross_run_test {

const char* const kRoleVariable = "ZEL_TEST_OTHER_RUN_ROLE";
const char* const kWindowVariable = "ZEL_TEST_OTHER_RUN_WINDOW";
const char* const kDropVariable = "ZEL_TEST_OTHER_RUN_DROP";
const char* const kReadAfterVariable = "ZEL_TEST_READER_AFTER";

// A GIF of two 1x1 frames, red then blue, that loops: each frame's pixel is
// one code between the clear and the end code, packed by hand.
QByteArray AnimatedGif() {
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,  // screen, 2 colours
        0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                                       // red, blue
        0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',  // loop
        0x03, 0x01, 0x00, 0x00, 0x00,                                             //
        0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00,                           // 0.1 s
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,               // frame 1
        0x02, 0x02, 0x44, 0x01, 0x00,                                             // colour 0
        0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00,                           // 0.1 s
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,               // frame 2
        0x02, 0x02, 0x4C, 0x01, 0x00,                                             // colour 1
        0x3B};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// Text styles of a sheet's own before its bold one, so that each run has
// the bold style under a number of its own; answers that number.
int AddOwnStyles(TRVStyle& AStyle, int AColours) {
    const QColor colours[] = {Qt::darkGreen, Qt::magenta, Qt::darkCyan, Qt::darkYellow};
    for (int i = 0; i < AColours; ++i) {
        TFontInfo own = AStyle.TextStyles[0];
        own.Color = colours[i % 4];
        AStyle.AddTextStyle(own);
    }
    TFontInfo bold = AStyle.TextStyles[0];
    bold.Style |= rvfsBold;
    return AStyle.FindOrAddTextStyle(bold);
}

// A line, a bordered table of two rows with its second cell bold, and the
// GIF on a line of its own.
TRichDocument TableAndPicture(int ABold) {
    TRichDocument document;
    document.AddText(QStringLiteral("Table below"), 0, 0);
    TRichTable table(2, 2);
    table.BorderWidth = 1;
    table.CellBorderWidth = 1;
    table.Cell(0, 0).Document.AddText(QStringLiteral("c11"), 0, 0);
    table.Cell(0, 1).Document.AddText(QStringLiteral("c12"), ABold, 0);
    table.Cell(1, 0).Document.AddText(QStringLiteral("c21"), 0, 0);
    table.Cell(1, 1).Document.AddText(QStringLiteral("c22"), 0, 0);
    document.AddTable(table, 0);
    document.AddPicture(TRichPicture::FromData(AnimatedGif()), 0);
    return document;
}

// What a cell holds, item by item, its styles by value: the same lines
// mean the same look in any run, whatever the numbers.
QStringList Describe(const TRichDocument& ADocument, const TRVStyle& AStyle) {
    QStringList lines;
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Item(AItemNo);
        if (item.IsText() && item.Text.isEmpty())
            return true;
        const TParaInfo& para = AStyle.ParaStyleOrDefault(item.ParaNo);
        QString line = QStringLiteral("para %1 %2 %3 %4 | ")
                           .arg(para.Alignment)
                           .arg(para.LeftIndent)
                           .arg(para.SpaceBefore)
                           .arg(para.SpaceAfter);
        if (item.IsText()) {
            const TFontInfo& font = AStyle.TextStyleOrDefault(item.StyleNo);
            line += QStringLiteral("text \"%1\" %2 %3 bits %4 %5 link %6 \"%7\"")
                        .arg(item.Text, font.FontName)
                        .arg(font.Size)
                        .arg(font.Style)
                        .arg(font.Color.name())
                        .arg(font.Jump)
                        .arg(item.Tag);
        } else if (item.Kind == rikPicture) {
            line += QStringLiteral("picture format %1 bytes %2 %3 size %4x%5")
                        .arg(item.Picture->Format)
                        .arg(item.Picture->StoredData().size())
                        .arg(QString::fromLatin1(
                            QCryptographicHash::hash(item.Picture->StoredData(), QCryptographicHash::Md5).toHex()))
                        .arg(item.Picture->Width)
                        .arg(item.Picture->Height);
        } else if (const TRichTable* table = item.Table()) {
            line += QStringLiteral("table %1x%2 border %3 %4 %5 cells %6 %7 %8 spacing %9 %10 %11 %12 padding %13 "
                                   "width %14 colour %15 options %16")
                        .arg(table->RowCount())
                        .arg(table->ColCount())
                        .arg(table->BorderWidth)
                        .arg(table->BorderStyle)
                        .arg(table->BorderColor.name())
                        .arg(table->CellBorderWidth)
                        .arg(table->CellBorderStyle)
                        .arg(table->CellBorderColor.name())
                        .arg(table->CellHSpacing)
                        .arg(table->CellVSpacing)
                        .arg(table->BorderHSpacing)
                        .arg(table->BorderVSpacing)
                        .arg(table->CellPadding)
                        .arg(table->BestWidth)
                        .arg(table->Color.isValid() ? table->Color.name() : QStringLiteral("none"))
                        .arg(table->Options);
            for (int row = 0; row < table->RowCount(); ++row)
                for (int col = 0; col < table->ColCount(); ++col) {
                    const TRichTableCell& cell = table->Cell(row, col);
                    line += QStringLiteral(" [%1 %2 %3 %4 %5x%6]")
                                .arg(cell.Color.isValid() ? cell.Color.name() : QStringLiteral("none"))
                                .arg(cell.VisibleBorders)
                                .arg(cell.BestWidth)
                                .arg(cell.VAlign)
                                .arg(cell.ColSpan)
                                .arg(cell.RowSpan);
                }
        } else {
            line += QStringLiteral("kind %1").arg(item.Kind);
        }
        lines << line;
        return true;
    });
    return lines;
}

QStringList Describe(TZELdit* ACell) { return Describe(ACell->GetDocument(), *ACell->Style()); }

void PrintLines(const char* APrefix, const QStringList& ALines) {
    for (const QString& line : ALines)
        std::printf("%s %s\n", APrefix, line.toUtf8().constData());
    std::fflush(stdout);
}

// The other run in the role ARole, its window at AWindow: the lines of its
// output by their prefix ("ARRIVED", "REFERENCE", "SOURCE").
std::map<QString, QStringList> RunOtherRun(const char* ARole, const QRect& AWindow, const QPoint& ADrop = {}) {
    // This run serves the clipboard and answers the drag meanwhile.
    const QString output = test::RunAnotherProgram(
        QStringLiteral("CrossRunOtherRun.PastesOrDragsATableAndAPicture"),
        {{QString::fromLatin1(kRoleVariable), QString::fromLatin1(ARole)},
         {QString::fromLatin1(kWindowVariable),
          QStringLiteral("%1,%2,%3,%4").arg(AWindow.x()).arg(AWindow.y()).arg(AWindow.width()).arg(AWindow.height())},
         {QString::fromLatin1(kDropVariable), QStringLiteral("%1,%2").arg(ADrop.x()).arg(ADrop.y())}});
    std::map<QString, QStringList> lines;
    for (const QString& line : output.split(QLatin1Char('\n')))
        for (const char* prefix : {"ARRIVED", "REFERENCE", "SOURCE"})
            if (line.startsWith(QString::fromLatin1(prefix) + QLatin1Char(' ')))
                lines[QString::fromLatin1(prefix)] << line.mid(int(qstrlen(prefix)) + 1);
    return lines;
}

// Ctrl+A, then AKey with Ctrl (or alone), where a keyboard's keys go.
void SelectAllAnd(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::ControlModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), AKey, AModifiers);
    QTest::qWait(100);
}

// The other run of the test below: a window with a text cell, and a second
// one where the run pastes its own copy. As "paste" it pastes the clipboard
// into the first cell; as "drag" it copies the table and the picture from
// the first cell into the second, then drags them all out of the first to
// the drop point.
TEST(CrossRunOtherRun, PastesOrDragsATableAndAPicture) {
    const QString role = qEnvironmentVariable(kRoleVariable);
    const QStringList area = qEnvironmentVariable(kWindowVariable).split(QLatin1Char(','));
    const QStringList drop = qEnvironmentVariable(kDropVariable).split(QLatin1Char(','));
    if (role.isEmpty() || area.size() != 4 || drop.size() != 2)
        GTEST_SKIP() << "run by ATableAndAnAnimatedGifCopiedOrDraggedToAnotherRunArriveAsInTheSameRun";
    TRVStyle style = MakeStyleMain();
    const int bold = AddOwnStyles(style, 3);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* source = new TZELdit;
    auto* reference = new TZELdit;
    for (TZELdit* cell : {source, reference}) {
        cell->SetStyle(&style);
        layout->addWidget(cell);
    }
    window.setGeometry(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QTest::qWait(100);
    if (role == QLatin1String("paste")) {
        test::ClickAt(source->viewport(), QPoint(5, 5));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QTest::qWait(200);
        PrintLines("ARRIVED", Describe(source));
        return;
    }
    source->LoadDocument(TableAndPicture(bold));
    test::ClickAt(source->viewport(), QPoint(5, 5));
    ASSERT_EQ(QApplication::focusWidget(), source);
    SelectAllAnd(Qt::Key_C);
    test::ClickAt(reference->viewport(), QPoint(5, 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(100);
    PrintLines("REFERENCE", Describe(reference));

    test::ClickAt(source->viewport(), QPoint(5, 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    const QTextCursor word = source->document()->find(QStringLiteral("c11"));
    ASSERT_FALSE(word.isNull());
    QTextCursor at(source->document());
    at.setPosition(word.selectionStart() + 1);
    const QPoint press = source->cursorRect(at).center();
    ASSERT_TRUE(test::DragSelectionToScreenPoint(source, press, QPoint(drop[0].toInt(), drop[1].toInt())));
    // The target reads the data and says what it did while this run goes on.
    QTest::qWait(1500);
    PrintLines("SOURCE", Describe(source));
}

class CrossRunTransferTest : public test::DesignerWindowTest {
protected:
    // An exam of one multiple-choice question whose text holds the table
    // and the picture (or AQuestion), its explanation empty; its page shown
    // in a window at AWindow.
    void ShowPage(const std::optional<TRichDocument>& AQuestion = std::nullopt, const QRect& AWindow = {0, 0, 1100, 700},
                  const TRichDocument& AExplanation = {}) {
        const QString path = Dir.filePath(QStringLiteral("crossrun.zel"));
        {
            TZELExamDocument document;
            const int bold = AddOwnStyles(document.Style(), 1);
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            auto* choice =
                dynamic_cast<TMultipleChoiceQuestion*>(document.ExamCollection().AddNewQuestion(exam, qtMultipleChoice));
            ASSERT_NE(choice, nullptr);
            TMultipleChoiceData data;
            data.QuestionText = (AQuestion ? *AQuestion : TableAndPicture(bold)).SaveToBytes();
            TRichDocument line;
            line.AddText(QStringLiteral("A choice"), 0, 0);
            data.Choices = {line.SaveToBytes(), line.SaveToBytes()};
            data.Explanation = AExplanation.SaveToBytes();
            choice->ChoiceCount = 2;
            choice->QuestionData().SetBytes(data.Encode(choice->DataCodec()));
            test::WriteExamFile(document, path);
        }
        Window = test::ShowWindowWithFile(path, AWindow.size());
        Window->move(AWindow.topLeft());
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        ASSERT_NO_FATAL_FAILURE(test::ClickQuestionOfFirstExam(*Window, 0));
        QTest::qWait(50);
        auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
        ASSERT_NE(page, nullptr);
        Question = page->Wrapper()->QuestionTextTable()->Cell(1);
        Explanation = page->Wrapper()->ExplanationTextTable()->Cell(1);
        ChoiceA = page->Wrapper()->ChoiceCell(0);
        for (TZELdit* cell : {Question, Explanation, ChoiceA})
            ASSERT_NE(cell, nullptr);
    }
    // True when all of ACell shows in the window.
    bool InView(TZELdit* ACell) const {
        return Window->rect().contains(QRect(ACell->mapTo(Window.get(), QPoint(0, 0)), ACell->size()));
    }
    static QPoint EndOf(TZELdit* ACell) {
        QTextCursor at(ACell->document());
        at.movePosition(QTextCursor::End);
        return ACell->cursorRect(at).center() + QPoint(6, 0);
    }

    TZELdit* Question = nullptr;
    TZELdit* Explanation = nullptr;
    TZELdit* ChoiceA = nullptr;
};

TEST_F(CrossRunTransferTest, ATableAndAnAnimatedGifCopiedOrDraggedToAnotherRunArriveAsInTheSameRun) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "another run's clipboard and drag need an X server";
        return test::RunInDesktopChild();
    }
    {
        QBuffer gif;
        gif.setData(AnimatedGif());
        QImageReader frames(&gif, "gif");
        ASSERT_EQ(frames.imageCount(), 2) << "the fixture is an animated GIF";
    }
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    ASSERT_TRUE(InView(Question) && InView(Explanation)) << "a cell is out of view";
    const QRect frame = Window->frameGeometry();
    const QRect otherWindow(frame.left() + 20, frame.bottom() + 20, 700, 150);
    ASSERT_TRUE(Window->screen()->geometry().contains(otherWindow)) << "no room for the other run's window";
    const QStringList shown = Describe(Question);
    ASSERT_EQ(shown.size(), 7) << shown.join(QLatin1Char('\n')).toStdString();

    // Copied here, pasted here and in the other run.
    test::ClickAt(Question->viewport(), QPoint(5, 5));
    ASSERT_EQ(QApplication::focusWidget(), Question);
    SelectAllAnd(Qt::Key_C);
    test::ClickAt(Explanation->viewport(), QPoint(5, 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(100);
    const QStringList here = Describe(Explanation);
    EXPECT_EQ(here, shown) << "this run's own paste";
    const std::map<QString, QStringList> pasted = RunOtherRun("paste", otherWindow);
    EXPECT_EQ(pasted.count(QStringLiteral("ARRIVED")) ? pasted.at(QStringLiteral("ARRIVED")) : QStringList(), here);

    // Dragged out of the other run into the emptied explanation.
    Window->activateWindow();
    test::ClickAt(Explanation->viewport(), QPoint(5, 5));
    SelectAllAnd(Qt::Key_Delete, Qt::NoModifier);
    ASSERT_TRUE(Describe(Explanation).isEmpty());
    const std::map<QString, QStringList> dragged =
        RunOtherRun("drag", otherWindow, Explanation->viewport()->mapToGlobal(EndOf(Explanation)));
    Window->activateWindow();
    QTest::qWait(50);
    ASSERT_TRUE(dragged.count(QStringLiteral("REFERENCE")));
    EXPECT_EQ(dragged.at(QStringLiteral("REFERENCE")), shown) << "the other run's own paste";
    EXPECT_EQ(Describe(Explanation), dragged.at(QStringLiteral("REFERENCE")));
    // The drag was a move: the other run gave it all away, and it is here.
    EXPECT_FALSE(dragged.count(QStringLiteral("SOURCE"))) << dragged.at(QStringLiteral("SOURCE"))
                                                                 .join(QLatin1Char('\n'))
                                                                 .toStdString();
}

// A picture of random pixels: noise does not compress, so its PNG keeps
// three bytes a pixel, more than the 16,777,212 bytes that an X display
// takes in one request (as common servers do).
QByteArray NoisePng(quint32 ASeed = 2500) {
    QImage image(2500, 2500, QImage::Format_RGB32);
    QRandomGenerator random(ASeed);
    for (int y = 0; y < image.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Stored, not squeezed: compressing noise only costs time.
    writer.setQuality(100);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

QPoint PointOf(const QString& AText) {
    const QStringList parts = AText.split(QLatin1Char(','));
    return parts.size() == 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint();
}

// The other run of the test below: the page of a question of its own in a
// window at the place given. It says where its explanation and its choice A
// stand on the screen and what the choice holds, waits for a drop on the
// explanation (at most 40 s), and says what both cells hold then.
class CrossRunOtherPage : public CrossRunTransferTest {};

TEST_F(CrossRunOtherPage, TakesADropOnItsExplanation) {
    const QStringList area = qEnvironmentVariable(kWindowVariable).split(QLatin1Char(','));
    if (qEnvironmentVariable(kRoleVariable) != QLatin1String("page") || area.size() != 4)
        GTEST_SKIP() << "run by APictureLargerThanTheDisplaysLargestRequestDraggedToAnotherRunArrivesWhole";
    TRichDocument line;
    line.AddText(QStringLiteral("Another question"), 0, 0);
    ASSERT_NO_FATAL_FAILURE(
        ShowPage(line, QRect(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt())));
    ASSERT_TRUE(InView(Explanation) && InView(ChoiceA)) << "a cell is out of view";
    const QPoint explanation = Explanation->viewport()->mapToGlobal(EndOf(Explanation));
    const QPoint choice = ChoiceA->viewport()->mapToGlobal(EndOf(ChoiceA));
    PrintLines("BEFORE", Describe(ChoiceA));
    std::printf("AT %d,%d %d,%d\n", explanation.x(), explanation.y(), choice.x(), choice.y());
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    while (Describe(Explanation).isEmpty() && clock.elapsed() < 40000)
        QTest::qWait(50);
    QTest::qWait(300);
    PrintLines("ARRIVED", Describe(Explanation));
    PrintLines("CHOICE", Describe(ChoiceA));
}

// A question's picture whose PNG is larger than the display takes in one
// request, dragged to another run of the designer: first carried over its
// choice A, which reads the data as the drag enters, held there and given
// up with Escape; then dropped on its explanation. This run goes on through
// both, and the picture arrives whole, as a paste brings it there.
TEST_F(CrossRunTransferTest, APictureLargerThanTheDisplaysLargestRequestDraggedToAnotherRunArrivesWhole) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "another run's drag needs an X server";
        return test::RunInDesktopChild();
    }
    const QByteArray png = NoisePng();
    ASSERT_GT(png.size(), 16777212) << "the fixture is larger than an X request";
    TRichDocument picture;
    picture.AddPicture(TRichPicture::FromData(png), 0);
    ASSERT_NO_FATAL_FAILURE(ShowPage(picture, QRect(0, 0, 1100, 700)));
    const QStringList shown = Describe(Question);
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    const QPoint press(30, 30);
    ASSERT_TRUE(Question->viewport()->rect().contains(press));

    // The other run's window covers the lower right of this one's, clear
    // of the question's picture.
    const QRect otherWindow(300, 380, 1100, 620);
    ASSERT_TRUE(Window->screen()->geometry().contains(otherWindow)) << "no room for the other run's window";
    ASSERT_FALSE(otherWindow.contains(Question->viewport()->mapToGlobal(press)));
    test::TAnotherProgram other(
        QStringLiteral("CrossRunOtherPage.TakesADropOnItsExplanation"),
        {{QString::fromLatin1(kRoleVariable), QStringLiteral("page")},
         {QString::fromLatin1(kWindowVariable), QStringLiteral("%1,%2,%3,%4")
                                                     .arg(otherWindow.x())
                                                     .arg(otherWindow.y())
                                                     .arg(otherWindow.width())
                                                     .arg(otherWindow.height())}});
    const std::optional<QString> at = other.WaitForLine(QStringLiteral("AT"), 60000);
    ASSERT_TRUE(at);
    const QPoint explanation = PointOf(at->section(QLatin1Char(' '), 0, 0));
    const QPoint choice = PointOf(at->section(QLatin1Char(' '), 1, 1));
    ASSERT_TRUE(otherWindow.contains(explanation) && otherWindow.contains(choice)) << at->toStdString();

    // The question clicked, all of it selected, and its picture pressed and
    // dragged to the other run.
    auto dragPicture = [&](const QPoint& ATo, bool AGiveUp) {
        Window->activateWindow();
        test::ClickAt(Question->viewport(), QPoint(5, 5));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        test::TTextDrag drag;
        drag.Source = Question;
        drag.Press = press;
        drag.First = test::TFirstMove::Right;
        drag.DropOnScreen = ATo;
        // The other run answers each move once it has read what it needs.
        drag.HoldAtDropMs = AGiveUp ? 2000 : 500;
        drag.Escape = AGiveUp;
        return test::DragText(drag);
    };
    EXPECT_EQ(dragPicture(choice, true).Drags, 1);
    EXPECT_EQ(Describe(Question), shown) << "a drag given up takes nothing";
    EXPECT_EQ(dragPicture(explanation, false).Drags, 1);

    const QString output = other.Finish(60000);
    std::map<QString, QStringList> lines;
    for (const QString& line : output.split(QLatin1Char('\n')))
        for (const char* prefix : {"ARRIVED", "BEFORE", "CHOICE"})
            if (line.startsWith(QString::fromLatin1(prefix) + QLatin1Char(' ')))
                lines[QString::fromLatin1(prefix)] << line.mid(int(qstrlen(prefix)) + 1);
    EXPECT_EQ(lines[QStringLiteral("ARRIVED")], shown) << "the picture arrives whole\n" << output.toStdString();
    EXPECT_FALSE(lines[QStringLiteral("BEFORE")].isEmpty());
    EXPECT_EQ(lines[QStringLiteral("CHOICE")], lines[QStringLiteral("BEFORE")]) << "the carry left the choice as it was";
    // The drag was a move: the picture is there and no longer here.
    EXPECT_TRUE(Describe(Question).isEmpty()) << Describe(Question).join(QLatin1Char('\n')).toStdString();
}

// The pixels of a PNG, whatever the encoder that wrote them.
QString PixelsOf(const QByteArray& APng) {
    QImage image;
    if (APng.isEmpty() || !image.loadFromData(APng, "PNG"))
        return QStringLiteral("none");
    image = image.convertToFormat(QImage::Format_RGB32);
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Md5).toHex());
}

// The picture of an RTF document as its PNG.
QByteArray PngOfRtf(const QByteArray& ARtf) {
    const qsizetype blip = ARtf.indexOf("\\pngblip");
    const qsizetype from = blip < 0 ? -1 : ARtf.indexOf('\n', blip);
    const qsizetype to = from < 0 ? -1 : ARtf.indexOf('}', from);
    return to < 0 ? QByteArray() : QByteArray::fromHex(ARtf.mid(from, to - from));
}

// Another program that takes a picture dropped on it as a word processor
// does, in RTF: it reads only at the drop, once the file AReadAfter shows
// when one is given (a program busy with something else meanwhile), and
// answers the move it was offered only when the picture came whole.
class TPictureReader : public QWidget {
public:
    explicit TPictureReader(const QString& AReadAfter) : FReadAfter(AReadAfter) { setAcceptDrops(true); }
    bool Dropped = false;
    QByteArray Arrived;

protected:
    void dragEnterEvent(QDragEnterEvent* AEvent) override { Answer(AEvent); }
    void dragMoveEvent(QDragMoveEvent* AEvent) override { Answer(AEvent); }
    void dropEvent(QDropEvent* AEvent) override {
        QElapsedTimer busy;
        busy.start();
        while (!FReadAfter.isEmpty() && !QFile::exists(FReadAfter) && busy.elapsed() < 60000)
            QThread::msleep(20);
        Arrived = PngOfRtf(AEvent->mimeData()->data(QStringLiteral("text/rtf")));
        Dropped = true;
        if (PixelsOf(Arrived) != QLatin1String("none"))
            AEvent->acceptProposedAction();
        else
            AEvent->ignore();
    }

private:
    static void Answer(QDragMoveEvent* AEvent) {
        if (AEvent->mimeData()->hasFormat(QStringLiteral("text/rtf")))
            AEvent->acceptProposedAction();
        else
            AEvent->ignore();
    }
    QString FReadAfter;
};

// The reader of the tests below in a window at the place given: it says
// where it stands and its process, waits for a drop (at most 60 s) and
// says what arrived.
TEST(CrossRunPictureReader, ReadsADrop) {
    const QStringList area = qEnvironmentVariable(kWindowVariable).split(QLatin1Char(','));
    if (qEnvironmentVariable(kRoleVariable) != QLatin1String("reader") || area.size() != 4)
        GTEST_SKIP() << "run by the tests of moves to another program";
    TPictureReader reader(qEnvironmentVariable(kReadAfterVariable));
    reader.setGeometry(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt());
    reader.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reader));
    const QPoint at = reader.mapToGlobal(reader.rect().center());
    std::printf("AT %d,%d %lld\n", at.x(), at.y(), QCoreApplication::applicationPid());
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    while (!reader.Dropped && clock.elapsed() < 60000)
        QTest::qWait(50);
    std::printf("ARRIVED %lld %s\n", qint64(reader.Arrived.size()), qPrintable(PixelsOf(reader.Arrived)));
    std::fflush(stdout);
}

// Ends a process with the first step it takes of a transfer in steps: a
// reader deletes the property that holds a part to ask for the next (this
// program hears of the reader's window only while it sends it the steps).
class TEndAtFirstStep : public QAbstractNativeEventFilter {
public:
    explicit TEndAtFirstStep(qint64 APid) : FPid(APid) {
        QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    }
    ~TEndAtFirstStep() override { QAbstractEventDispatcher::instance()->removeNativeEventFilter(this); }
    bool Ended() const { return FEnded; }

    bool nativeEventFilter(const QByteArray& AType, void* AMessage, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(AMessage);
        if (FEnded || AType != "xcb_generic_event_t")
            return false;
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            FReaders << reinterpret_cast<const xcb_selection_request_event_t*>(event)->requestor;
        } else if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->state == XCB_PROPERTY_DELETE && FReaders.contains(notify->window))
                FEnded = ::kill(pid_t(FPid), SIGKILL) == 0;
        }
        return false;
    }

private:
    qint64 FPid;
    QList<xcb_window_t> FReaders;
    bool FEnded = false;
};

// The X time moves on in this program, as a person's press brings it: the
// tests' pointer goes to the windows without the display.
void PassDisplayTime(QWidget* AWindow) {
    QTest::qWait(20);
    const QString title = AWindow->windowTitle();
    AWindow->setWindowTitle(title + QLatin1Char(' '));
    QTest::qWait(50);
    AWindow->setWindowTitle(title);
    QTest::qWait(50);
}

// The reader's place and process from its first line.
struct TReaderAt {
    QPoint At;
    qint64 Pid = 0;
};
std::optional<TReaderAt> ReaderAt(test::TAnotherProgram& AReader) {
    const std::optional<QString> line = AReader.WaitForLine(QStringLiteral("AT"), 60000);
    if (!line)
        return std::nullopt;
    return TReaderAt{PointOf(line->section(QLatin1Char(' '), 0, 0)), line->section(QLatin1Char(' '), 1, 1).toLongLong()};
}

QList<QPair<QString, QString>> ReaderVariables(const QRect& AWindow, const QString& AReadAfter = {}) {
    return {{QString::fromLatin1(kRoleVariable), QStringLiteral("reader")},
            {QString::fromLatin1(kWindowVariable), QStringLiteral("%1,%2,%3,%4")
                                                        .arg(AWindow.x())
                                                        .arg(AWindow.y())
                                                        .arg(AWindow.width())
                                                        .arg(AWindow.height())},
            {QString::fromLatin1(kReadAfterVariable), AReadAfter}};
}

// What came to a reader: its size and pixels, or nothing.
QString ArrivedAt(const QString& AOutput) {
    const qsizetype at = AOutput.indexOf(QStringLiteral("ARRIVED "));
    return at < 0 ? QString() : AOutput.mid(at + 8).section(QLatin1Char('\n'), 0, 0).trimmed().section(QLatin1Char(' '), 1, 1);
}

class CrossRunMoveTest : public CrossRunTransferTest {
protected:
    // Whether the drag running shows the move cursor: the window under it
    // answered that it takes the move.
    static bool MoveAnswered() {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::DragMoveCursor;
    }
    // The cell clicked, all of it selected, and its picture pressed and
    // dragged to ATo, released once the other program takes the move and
    // AReady, when given, says so too.
    int DragPicture(TZELdit* ACell, const QPoint& ATo, const std::function<bool()>& AReady = {}) {
        Window->activateWindow();
        test::ClickAt(ACell->viewport(), QPoint(5, 5));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        test::TTextDrag drag;
        drag.Source = ACell;
        drag.Press = QPoint(30, 30);
        drag.First = test::TFirstMove::Right;
        drag.DropOnScreen = ATo;
        drag.HoldAtDropMs = 300;
        drag.HoldUntil = [AReady] { return MoveAnswered() && (!AReady || AReady()); };
        return test::DragText(drag).Drags;
    }
    // Waits (at most 20 s) until ACell holds nothing.
    static bool Emptied(TZELdit* ACell) {
        QElapsedTimer clock;
        clock.start();
        while (!Describe(ACell).isEmpty() && clock.elapsed() < 20000)
            QTest::qWait(50);
        return Describe(ACell).isEmpty();
    }
};

// A move of a picture larger than the display's largest request to a
// program that ends in the middle of reading it: nothing goes from the
// question. The next move of the picture, to another run of the designer,
// arrives whole, and only then leaves the question.
TEST_F(CrossRunMoveTest, AReaderThatEndsMidwayTakesNothingAndTheNextMoveArrivesWhole) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "another program's drag needs an X server";
        return test::RunInDesktopChild();
    }
    const QByteArray png = NoisePng();
    ASSERT_GT(png.size(), 16777212) << "the fixture is larger than an X request";
    TRichDocument picture;
    picture.AddPicture(TRichPicture::FromData(png), 0);
    ASSERT_NO_FATAL_FAILURE(ShowPage(picture, QRect(0, 0, 1100, 700)));
    const QStringList shown = Describe(Question);
    ASSERT_EQ(shown.size(), 1);

    {
        test::TAnotherProgram reader(QStringLiteral("CrossRunPictureReader.ReadsADrop"),
                                     ReaderVariables(QRect(1120, 20, 260, 200)));
        const std::optional<TReaderAt> at = ReaderAt(reader);
        ASSERT_TRUE(at);
        TEndAtFirstStep end(at->Pid);
        EXPECT_EQ(DragPicture(Question, at->At), 1);
        QElapsedTimer clock;
        clock.start();
        while (!end.Ended() && clock.elapsed() < 20000)
            QTest::qWait(20);
        ASSERT_TRUE(end.Ended()) << "the reader never began to read";
        while (::kill(pid_t(at->Pid), 0) == 0 && clock.elapsed() < 40000)
            QTest::qWait(20);
        QTest::qWait(200);
        EXPECT_EQ(Describe(Question), shown) << "a move whose reader ended took the picture";
    }

    const QRect otherWindow(300, 380, 1100, 620);
    test::TAnotherProgram other(QStringLiteral("CrossRunOtherPage.TakesADropOnItsExplanation"),
                                {{QString::fromLatin1(kRoleVariable), QStringLiteral("page")},
                                 {QString::fromLatin1(kWindowVariable), QStringLiteral("%1,%2,%3,%4")
                                                                             .arg(otherWindow.x())
                                                                             .arg(otherWindow.y())
                                                                             .arg(otherWindow.width())
                                                                             .arg(otherWindow.height())}});
    const std::optional<QString> at = other.WaitForLine(QStringLiteral("AT"), 60000);
    ASSERT_TRUE(at);
    const QPoint explanation = PointOf(at->section(QLatin1Char(' '), 0, 0));
    ASSERT_FALSE(otherWindow.contains(Question->viewport()->mapToGlobal(QPoint(30, 30))));
    PassDisplayTime(Window.get());
    EXPECT_EQ(DragPicture(Question, explanation), 1);
    const QString output = other.Finish(60000);
    QStringList arrived;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("ARRIVED ")))
            arrived << line.mid(8);
    EXPECT_EQ(arrived, shown) << "the picture arrives whole\n" << output.toStdString();
    EXPECT_TRUE(Emptied(Question)) << "the move left the picture";
}

// Two moves of pictures larger than the display's largest request, the
// first read by a slow program while the second is held over another:
// each program gets the picture of its own drag whole, and each picture
// leaves its cell once its reader has it.
TEST_F(CrossRunMoveTest, TwoLargeMovesReadAtOnceEachArriveWhole) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "another program's drag needs an X server";
        return test::RunInDesktopChild();
    }
    const QByteArray first = NoisePng(2500);
    const QByteArray second = NoisePng(2600);
    ASSERT_GT(second.size(), 16777212) << "the fixture is larger than an X request";
    // Both shown small, so that both cells are in sight.
    auto shownSmall = [](const QByteArray& APng) {
        TRichDocument document;
        TRichPicture picture = TRichPicture::FromData(APng);
        picture.Width = 200;
        picture.Height = 200;
        document.AddPicture(picture, 0);
        return document;
    };
    ASSERT_NO_FATAL_FAILURE(ShowPage(shownSmall(first), QRect(0, 0, 1100, 700), shownSmall(second)));
    ASSERT_EQ(Describe(Question).size(), 1);
    ASSERT_EQ(Describe(Explanation).size(), 1);
    ASSERT_TRUE(InView(Explanation));

    const QString secondHeld = Dir.filePath(QStringLiteral("second-held"));
    test::TAnotherProgram slow(QStringLiteral("CrossRunPictureReader.ReadsADrop"),
                               ReaderVariables(QRect(1120, 20, 260, 200), secondHeld));
    test::TAnotherProgram fast(QStringLiteral("CrossRunPictureReader.ReadsADrop"),
                               ReaderVariables(QRect(1120, 300, 260, 200)));
    const std::optional<TReaderAt> slowAt = ReaderAt(slow);
    const std::optional<TReaderAt> fastAt = ReaderAt(fast);
    ASSERT_TRUE(slowAt && fastAt);

    EXPECT_EQ(DragPicture(Question, slowAt->At), 1);
    PassDisplayTime(Window.get());
    // The second picture is held over the other program while the slow one
    // reads the first, and let go once it has.
    EXPECT_EQ(DragPicture(Explanation, fastAt->At,
                          [&] {
                              if (!QFile::exists(secondHeld))
                                  QFile(secondHeld).open(QIODevice::WriteOnly);
                              return slow.HasLine(QStringLiteral("ARRIVED"));
                          }),
              1);
    const QString slowOutput = slow.Finish(60000);
    const QString fastOutput = fast.Finish(60000);
    EXPECT_EQ(ArrivedAt(slowOutput), PixelsOf(first)) << slowOutput.toStdString();
    EXPECT_EQ(ArrivedAt(fastOutput), PixelsOf(second)) << fastOutput.toStdString();
    EXPECT_TRUE(Emptied(Question)) << "the first move left its picture";
    EXPECT_TRUE(Emptied(Explanation)) << "the second move left its picture";
}

}  // namespace zel::cross_run_test
