/*
 * Edits a hot-area question's text through the designer's editing wrapper and control manager,
 * then checks that a view shows it the same way before and after the whole exam document goes
 * through a save to bytes and a load. The question gets a small white PNG background and
 * hand-built answer data so that a view can load it. The wrapper loads the question text, the
 * manager is bound to its text cell, and two actions carry the bold and hyperlink commands. After
 * the wrapper saves into the question, Shown reduces each view's document to one string per
 * visible item for comparison.
 */
#include "editors/EditorsTestSupport.h"

#include "editors/InsertHyperLinkFormUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELRVFControlManager.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "support/model/ExamFileFixture.h"
#include "views/HotAreaViewFrameUnit.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace zel;

namespace edited_text_round_trip_test {

// Writes each value's four bytes in the order given, straight from memory in the host's byte
// order, so {1, 0} gives eight bytes.
QByteArray Int32s(std::initializer_list<qint32> AValues) {
    TMemoryStream stream;
    for (qint32 value : AValues)
        stream.Write(&value, 4);
    return stream.Bytes();
}

// Selects the first occurrence of AText: the caret goes to its start, then moves to its end with
// the second argument true to extend the selection. The test fails if the text is absent.
void SelectText(TZELdit* ACell, const QString& AText) {
    const int at = static_cast<int>(ACell->toPlainText().indexOf(AText));
    ASSERT_GE(at, 0);
    ACell->SetCaretPosition(at);
    ACell->SetCaretPosition(at + static_cast<int>(AText.size()), true);
}

// What a view shows of the question text, item by item.
QStringList Shown(const TRichDocument& ADocument, const TRVStyle& AStyle) {
    QStringList items;
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Item(AItemNo);
        // A list marker is shown by its list number, not by any text. Text items that trim to
        // nothing are skipped.
        if (item.Kind == rikListMarker)
            items.append(QStringLiteral("list %1").arg(item.Marker->ListNo));
        else if (item.IsText() && !item.Text.trimmed().isEmpty()) {
            // Style numbers are resolved in the style sheet passed in, so each check passes its
            // own document's sheet. Bold adds a tag, and a jump style adds a link tag with the
            // item's Tag.
            const TFontInfo& font = AStyle.TextStyleOrDefault(item.StyleNo);
            items.append(item.Text.trimmed() + (font.Bold() ? QStringLiteral(" [bold]") : QString()) +
                         (font.Jump ? QStringLiteral(" [link ") + item.Tag + QLatin1Char(']') : QString()));
        }
        // Returning true keeps the walk going over every item.
        return true;
    });
    return items;
}

class EditedTextRoundTrip : public test::EditorsTest {};

}  // namespace edited_text_round_trip_test
using namespace edited_text_round_trip_test;

TEST_F(EditedTextRoundTrip, TextTypedInTheWrapperIsShownAlikeAfterSavingTheFile) {
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    // dynamic_cast gives null unless AddNewQuestion made a TImageQuestion, which the next line
    // checks.
    auto* question = dynamic_cast<TImageQuestion*>(document.ExamCollection().AddNewQuestion(exam, qtHotArea));
    ASSERT_NE(question, nullptr);
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    question->BackgroundImage().SetBytes(png);
    question->ImageType = 3;
    question->QuestionData().SetBytes(Int32s({1, 0, 0, 20, 20}));
    question->CorrectAnswerData().SetBytes(Int32s({1}) + QByteArray(1, '\x01'));

    // The stack gets the document's style sheet before the wrapper is built on it, and the views
    // below read with that same sheet.
    TCellStack stack;
    stack.SetStyle(&document.Style());
    TRichViewEditWrapper wrapper(&stack, &Prompter);
    wrapper.LoadQuestionTextOfVersion(question->QuestionTextStream(), question->FormatVersion);
    TZELRVFControlManager controller(&document.Style(), &Prompter);
    TZELdit* cell = wrapper.QuestionTextTable()->Cell(1);
    // OnTextEnter binds the manager to this cell, so its later style, list and link commands act
    // on it.
    controller.OnTextEnter(cell);

    QAction bold;
    bold.setCheckable(true);
    bold.setChecked(true);
    bold.setData(tccBold);
    QAction link;
    link.setCheckable(true);
    link.setData(tccHyperlink);
    int answer = QDialog::Accepted;
    // Replaces the modal hyperlink form with a stub that returns the current value of answer. The
    // first trigger is accepted, and the second is answered with mrClear.
    controller.RunHyperlinkDialog = [&](TInsertHyperLinkForm&) { return answer; };
    QObject::connect(&link, &QAction::triggered, [&] { controller.InsertHyperLink(&link); });

    cell->InsertText(QStringLiteral("Strong claim"));
    SelectText(cell, QStringLiteral("Strong"));
    // Only "Strong" is selected, so " claim" stays plain and shows as a separate item below.
    controller.ApplyStyleConversion(&bold);
    cell->MoveCaretToEnd();
    QTest::keyClick(cell, Qt::Key_Return);
    cell->InsertText(QStringLiteral("Listed point"));
    // Makes this paragraph a list item. After the next Return, ApplyListStyle(false, -1) takes the
    // new paragraph out of the list again.
    controller.ApplyListStyle(true, 1);
    QTest::keyClick(cell, Qt::Key_Return);
    controller.ApplyListStyle(false, -1);
    cell->InsertText(QStringLiteral("https://www.example.com/x"));
    SelectText(cell, QStringLiteral("https://www.example.com/x"));
    // The connect above routes triggered to InsertHyperLink, which acts on the selected text.
    link.trigger();
    cell->MoveCaretToEnd();
    QTest::keyClick(cell, Qt::Key_Return);
    cell->InsertText(QStringLiteral("http://plain.example.org"));
    SelectText(cell, QStringLiteral("http://plain.example.org"));
    answer = TInsertHyperLinkForm::mrClear;
    link.trigger();

    // The edits must have marked the wrapper as changed, or the save below would prove nothing.
    ASSERT_TRUE(wrapper.RequireSaving());
    wrapper.SaveQuestionText(question->QuestionTextStream());

    THotAreaViewFrame before;
    before.SetStyle(&document.Style());
    before.LoadObject(question, QString(), nullptr, false, false);
    const QStringList expected = {QStringLiteral("Strong [bold]"), QStringLiteral("claim"),
                                  QStringLiteral("list 1"), QStringLiteral("Listed point"),
                                  QStringLiteral("https://www.example.com/x [link https://www.example.com/x]"),
                                  QStringLiteral("http://plain.example.org")};
    EXPECT_EQ(Shown(before.QuestionRichView()->Document(), document.Style()), expected);

    TZELExamDocument loaded;
    ASSERT_TRUE(test::LoadFromBytes(loaded, test::SaveToBytes(document)));
    TZELExam* loadedExam = loaded.ExamCollection().GetExam(0);
    ASSERT_NE(loadedExam, nullptr);
    // The item list is rebuilt before GetItem(0) is called on the freshly loaded exam.
    loadedExam->RebuildDirectItemsList();
    auto* loadedQuestion = dynamic_cast<TImageQuestion*>(loadedExam->GetItem(0));
    ASSERT_NE(loadedQuestion, nullptr);
    THotAreaViewFrame after;
    after.SetStyle(&loaded.Style());
    after.LoadObject(loadedQuestion, QString(), nullptr, false, false);
    EXPECT_EQ(Shown(after.QuestionRichView()->Document(), loaded.Style()), expected);
}
