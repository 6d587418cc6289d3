// Text selected with the mouse in the exam window's read-only views (the
// description, a question with its choice rows and a picture) and copied
// with Ctrl+C: every form on the clipboard reads as other programs read it,
// no stand-in character for a row's box or a picture, no picture named by
// an address only this run knows; the picture travels in the RTF and in
// our own format, which leaves the boxes to answer with out.

#include "PlayerTestSupport.h"

#include "platform/richtext/RVStyle.h"
#include "platform/widgets/richtext/RichView.h"
#include "player/ExamFormUnit.h"
#include "support/WheelTurns.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/SuperRichView.h"

#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace zel::test {
namespace {

// Selects all AView shows by the mouse: pressed before its first word,
// moved and released past its last line.
void SelectByMouse(TRichView& AView) {
    QWidget* surface = AView.viewport();
    const QTextCursor start(AView.document());
    const QPoint from = AView.cursorRect(start).center() + QPoint(1, 0);
    const QPoint to(surface->width() - 4, surface->height() - 4);
    SendPointer(QEvent::MouseButtonPress, surface, from, Qt::LeftButton, Qt::LeftButton);
    SendPointer(QEvent::MouseMove, surface, (from + to) / 2, Qt::LeftButton);
    SendPointer(QEvent::MouseMove, surface, to, Qt::LeftButton);
    SendPointer(QEvent::MouseButtonRelease, surface, to, Qt::NoButton, Qt::LeftButton);
    QTest::qWait(30);
}

// Ctrl+C in AView after the mouse selected everything; the faults of what
// the clipboard then holds for other programs, AWords among its text.
QStringList CopyFaults(TRichView& AView, const QStringList& AWords) {
    SelectByMouse(AView);
    if (!AView.textCursor().hasSelection())
        return {QStringLiteral("nothing selected")};
    QApplication::clipboard()->clear();
    QTest::keyClick(&AView, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || data->formats().isEmpty())
        return {QStringLiteral("nothing copied")};
    QStringList faults;
    static const QRegularExpression address(
        QStringLiteral("<img[^>]*\\ssrc=\"([^\"]*)\"|!\\[[^\\]]*\\]\\(([^)\\s]*)"));
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QLatin1String("text/")))
            continue;
        const QString text = format == QLatin1String("text/plain") ? data->text() : QString::fromUtf8(data->data(format));
        if (text.contains(QChar::ObjectReplacementCharacter))
            faults << format + QStringLiteral(": a stand-in character");
        for (auto it = address.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString name = match.captured(1) + match.captured(2);
            if (!name.startsWith(QLatin1String("data:")) && !name.startsWith(QLatin1String("http")))
                faults << format + QStringLiteral(": a picture at ") + name;
        }
    }
    for (const QString& word : AWords)
        if (!data->text().contains(word))
            faults << QStringLiteral("the text lacks ") + word;
    if (!data->data(QStringLiteral("text/rtf")).contains("\\pict"))
        faults << QStringLiteral("the RTF holds no picture");
    // Pasted into the designer, the copy brings the text and the picture,
    // not the boxes the candidate answers with.
    TRVStyle style = MakeStyleMain();
    TRichDocument document;
    if (!ReadPastedDocument(*data, style, document))
        faults << QStringLiteral("our own format does not read");
    int pictures = 0;
    document.ForEachItem([&](TRichDocument& ADocument, int AItemNo) {
        const TRichItemKind kind = ADocument.Items[AItemNo].Kind;
        pictures += kind == rikPicture;
        if (kind == rikControl)
            faults << QStringLiteral("a box to answer with in our own format");
        return true;
    });
    if (pictures != 1)
        faults << QStringLiteral("%1 pictures in our own format").arg(pictures);
    return faults;
}

TEST_F(ExamWindowTest, ReadOnlyViewsCopyForOtherProgramsWithoutStandInsOrAddressesOfTheirOwn) {
    TWindowExamPlan plan;
    plan.Questions = {{0, 5}};
    plan.Pictures = true;
    plan.ShowDescription = true;
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));

    ASSERT_EQ(FForm->ViewState(), vsDescription);
    TRichView* description = FForm->DescriptionView()->RichView();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(CopyFaults(*description, {QStringLiteral("Read every question twice.")}), QStringList());

    FForm->PreviousItem();  // Begin
    ASSERT_EQ(FForm->ViewState(), vsQuestion);
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_GE(frame->ChoiceCount(), 4);
    EXPECT_EQ(CopyFaults(*frame->QuestionRichView(), {QStringLiteral("Question?"), QStringLiteral("A."),
                                                      QStringLiteral("D.")}),
              QStringList());
    QApplication::clipboard()->clear();
}

}  // namespace
}  // namespace zel::test
