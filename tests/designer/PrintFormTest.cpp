/*
 * Tests the print dialog and the free rules behind it: option bits from the check boxes, copy
 * counts brought into range, footer trimming and printer status texts. The fixture swaps the
 * static PrinterSource for a two-printer stub before each form is built and puts the saved source
 * back afterwards. The form reads its printers while it is constructed, so any test that needs
 * other printers sets the source first and builds its own form. Rule tests call the functions
 * directly; form tests drive the widgets with QTest clicks and keystrokes and read the results
 * back through the form's accessors.
 */
#include "DesignerPrintTestSupport.h"

#include "designer/PrintFormUnit.h"
#include "designer/PrintRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace zel;
using zel::test::L;

namespace print_form_test {

class PrintFormTest : public test::DesignerDialogTest {
protected:
    void SetUp() override {
        DesignerDialogTest::SetUp();
        // Kept so TearDown can restore the static source; without it, later tests would still see
        // this stub.
        FSavedSource = TPrintForm::PrinterSource;
        TPrintForm::PrinterSource = [] {
            // The second printer's status 0x0C sets both 0x8 and 0x4, which matches no single
            // known status, so its label reads "Unknown Status 12".
            return QList<TPrintForm::TPrinterEntry>{{L("Office"), L("Laser 5"), L("usb://1"), L("Second floor"), 0},
                                                    {L("Jammed"), L("Ink 2"), L("lpd://x"), L(""), 0x0C}};
        };
        // Built after the source is swapped because the printers are read during construction, as
        // the throwing-source test shows.
        Form = TZELUIStateForm::Create<TPrintForm>();
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the form goes first, then its source is restored.
        Form.reset();
        TPrintForm::PrinterSource = FSavedSource;
        DesignerDialogTest::TearDown();
    }
    void TypeCopies(const QString& AText) {
        // Clearing first makes the typed text replace the old count instead of adding to it;
        // keyClicks sends one key at a time, so the edit's input limits act on each character.
        Form->CopyCountEdit()->clear();
        QTest::keyClicks(Form->CopyCountEdit(), AText);
    }

    std::unique_ptr<TPrintForm> Form;

private:
    // Holds the program's own printer source between SetUp and TearDown.
    std::function<QList<TPrintForm::TPrinterEntry>()> FSavedSource;
};

}  // namespace print_form_test
using namespace print_form_test;

// Bits 5 and 10 are the only ones without a box, so bit 5 is always set and bit 10 always clear.
// 0x0BFF is bits 0 to 9 plus 11. Zero becomes 0x0020, bit 5 alone. 0x0FFF loses bit 10, and all
// ones also loses every bit above 11.
TEST(PrintRulesTest, OptionBitsComeFromTheChecksWithTheItemCaseStudyAndWithoutResponses) {
    EXPECT_EQ(PrintOptionsFromChecks(0x0BFF), 0x0BFFu);
    EXPECT_EQ(PrintOptionsFromChecks(0), 0x0020u);
    EXPECT_EQ(PrintOptionsFromChecks(0x0FFF), 0x0BFFu);
    EXPECT_EQ(PrintOptionsFromChecks(0xFFFFFFFF), 0x0BFFu);
    for (int bit = 0; bit < 12; ++bit)
        EXPECT_EQ(PrintOptionHasCheckBox(bit), bit != 5 && bit != 10) << bit;
}

// Counts outside 1 to 32767 are clamped: "0" and "-5" become 1 and "32768" becomes 32767. Letters
// or empty text fall back to 1. Collating is allowed only from two copies up.
TEST(PrintRulesTest, CopyCountsAreBroughtIntoTheirRange) {
    const std::pair<const char*, int> cases[] = {{"0", 1}, {"1", 1}, {"9999", 9999}, {"32767", 32767},
                                                 {"32768", 32767}, {"abc", 1}, {"", 1}, {"-5", 1}};
    for (const auto& [text, count] : cases)
        EXPECT_EQ(CopyCountFromText(L(text)), count) << text;
    EXPECT_FALSE(CollateAllowed(1));
    EXPECT_TRUE(CollateAllowed(2));
}

// Spaces are trimmed from both ends, and 10000 characters are cut to 300.
TEST(PrintRulesTest, TheFooterIsCutAt300AndTrimmed) {
    EXPECT_EQ(NormalizePrintFooter(L("  Exam 70-123  ")), L("Exam 70-123"));
    EXPECT_EQ(NormalizePrintFooter(QString(10000, QLatin1Char('x'))).size(), 300);
}

// The status is matched as one value, not bit by bit: 0x0C contains the Paper Jam bit 0x8, yet it
// shows "Unknown Status 12", the value written in decimal. PrinterStatusCode turns the QPrinter
// states into codes that give Ready, Printing and Printer Error.
TEST_F(PrintFormTest, PrinterStatusTextsFollowTheStatusValueAsAWhole) {
    const std::pair<quint32, const char*> cases[] = {{0, "Ready"},
                                                     {0x2, "Printer Error"},
                                                     {0x8, "Paper Jam"},
                                                     {0x400, "Printing"},
                                                     {0x400000, "Printer Door Open"},
                                                     {0x0C, "Unknown Status 12"},
                                                     {0x1, "Unknown Status 1"}};
    for (const auto& [status, text] : cases)
        EXPECT_EQ(PrinterStatusText(status), L(text)) << status;
    EXPECT_EQ(PrinterStatusText(PrinterStatusCode(QPrinter::Idle)), L("Ready"));
    EXPECT_EQ(PrinterStatusText(PrinterStatusCode(QPrinter::Active)), L("Printing"));
    EXPECT_EQ(PrinterStatusText(PrinterStatusCode(QPrinter::Error)), L("Printer Error"));
}

// Both stub printers are listed and the first is selected. Changing the index refreshes the type,
// location, comment and status labels.
TEST_F(PrintFormTest, ThePrinterListShowsTheChosenPrintersDetails) {
    ASSERT_FALSE(Form->CannotShow());
    EXPECT_EQ(Form->PrinterComboBox()->count(), 2);
    EXPECT_EQ(Form->PrinterName(), L("Office"));
    EXPECT_EQ(Form->TypeStaticText()->text(), L("Laser 5"));
    EXPECT_EQ(Form->WhereStaticText()->text(), L("usb://1"));
    EXPECT_EQ(Form->CommentStaticText()->text(), L("Second floor"));
    EXPECT_EQ(Form->StatusStaticText()->text(), L("Ready"));
    Form->PrinterComboBox()->setCurrentIndex(1);
    EXPECT_EQ(Form->PrinterName(), L("Jammed"));
    EXPECT_EQ(Form->TypeStaticText()->text(), L("Ink 2"));
    EXPECT_EQ(Form->StatusStaticText()->text(), L("Unknown Status 12"));

    // Properties opens the printer's own settings for the chosen printer.
    QString asked;
    // Replaced so that no real properties dialog opens. It records which printer was current when
    // the button called it.
    Form->RunPrinterProperties = [&](QPrinter&) {
        asked = Form->PrinterName();
        return 1;
    };
    QTest::mouseClick(Form->PrinterPropertiesButton(), Qt::LeftButton);
    EXPECT_EQ(asked, L("Jammed"));
}

// With an empty source the dialog still opens, but it has no printer name and its properties
// button is disabled.
TEST_F(PrintFormTest, WithoutPrintersTheDialogStillOffersPrintingToAFile) {
    TPrintForm::PrinterSource = [] { return QList<TPrintForm::TPrinterEntry>{}; };
    auto form = TZELUIStateForm::Create<TPrintForm>();
    EXPECT_FALSE(form->CannotShow());
    EXPECT_TRUE(form->PrinterName().isEmpty());
    EXPECT_FALSE(form->PrinterPropertiesButton()->isEnabled());
    // A file is the only place to print to: checked, and it stays so.
    EXPECT_TRUE(form->PrintToFile());
    // The box is disabled and ignores both SetPrintToFile(false) and a click, so printing to a
    // file cannot be turned off.
    EXPECT_FALSE(form->PrintToFileCheckBox()->isEnabled());
    form->SetPrintToFile(false);
    EXPECT_TRUE(form->PrintToFile());
    // Shown so that the mouse click reaches a visible widget.
    form->show();
    QTest::mouseClick(form->PrintToFileCheckBox(), Qt::LeftButton);
    EXPECT_TRUE(form->PrintToFile());
}

TEST_F(PrintFormTest, PrintersThatCannotBeReadStopTheDialog) {
    TPrintForm::PrinterSource = []() -> QList<TPrintForm::TPrinterEntry> { throw std::runtime_error("spooler"); };
    // The constructor does not catch an exception from the printer source; it passes straight out.
    EXPECT_THROW(TPrintForm form, std::runtime_error);
}

TEST_F(PrintFormTest, OptionsWrittenComeBackThroughTheCheckBoxes) {
    EXPECT_EQ(Form->PrintOptions(), 0x0BFFu);  // every box starts checked
    // With every box cleared, bit 5 is still set, because no box controls it.
    Form->SetPrintOptions(0);
    EXPECT_EQ(Form->PrintOptions(), 0x0020u);
    Form->SetPrintOptions(0x0BFF);
    EXPECT_EQ(Form->PrintOptions(), 0x0BFFu);
    // Each box stands for its own bit.
    for (int bit = 0; bit < 12; ++bit) {
        QCheckBox* box = Form->CheckBoxOfBit(bit);
        ASSERT_EQ(box != nullptr, PrintOptionHasCheckBox(bit)) << bit;
        if (!box)
            continue;
        Form->SetPrintOptions(0x0BFF);
        // The click lands near the left edge, on the indicator, so it toggles that one box. It
        // must clear exactly that bit from 0x0BFF.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        EXPECT_EQ(Form->PrintOptions(), 0x0BFFu & ~(1u << bit)) << bit;
    }
    // Bit 9's box has the caption Answer, with A as its keyboard letter.
    EXPECT_EQ(Form->CheckBoxOfBit(9)->text(), L("&Answer"));
}

// Input is limited in the edit itself: letters are refused, at most four digits go in, and "0"
// reads as a count of 1. The text is changed to "1" only when editing finishes.
TEST_F(PrintFormTest, TypedCopiesAreDigitsOnlyWithinTheRangeAndCollateFollows) {
    Form->show();
    EXPECT_EQ(Form->CopyCount(), 1);
    EXPECT_FALSE(Form->CollateCheckBox()->isEnabled());

    TypeCopies(L("abc"));
    EXPECT_EQ(Form->CopyCountEdit()->text(), L(""));
    TypeCopies(L("0"));
    EXPECT_EQ(Form->CopyCount(), 1);
    Q_EMIT Form->CopyCountEdit()->editingFinished();
    EXPECT_EQ(Form->CopyCountEdit()->text(), L("1"));

    TypeCopies(L("32768"));  // the fifth digit does not go in
    // Because only four digits go in, the count is 3276 rather than 32767.
    EXPECT_EQ(Form->CopyCountEdit()->text(), L("3276"));
    EXPECT_EQ(Form->CopyCount(), 3276);
    TypeCopies(L("9999"));
    EXPECT_EQ(Form->CopyCount(), 9999);
    // Collate follows the count: it is enabled from 2 and disabled again at 1.
    EXPECT_TRUE(Form->CollateCheckBox()->isEnabled());
    TypeCopies(L("2"));
    EXPECT_TRUE(Form->CollateCheckBox()->isEnabled());
    TypeCopies(L("1"));
    EXPECT_FALSE(Form->CollateCheckBox()->isEnabled());
}

// The arrows clamp as well. Down from 1 stays at 1, Up from 32766 gives 32767, and a further Up
// stays there. After each step the new text is selected.
TEST_F(PrintFormTest, TheArrowsStepWithinOneTo32767) {
    Form->show();
    QTest::mouseClick(Form->CopyCountUpDown()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(Form->CopyCount(), 1);
    EXPECT_EQ(Form->CopyCountEdit()->text(), L("1"));
    QTest::mouseClick(Form->CopyCountUpDown()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Form->CopyCount(), 2);
    EXPECT_EQ(Form->CopyCountEdit()->text(), L("2"));
    EXPECT_TRUE(Form->CollateCheckBox()->isEnabled());
    EXPECT_EQ(Form->CopyCountEdit()->selectedText(), L("2"));

    TypeCopies(L("9999"));
    // SetPosition moves the arrow control directly, so the next Up starts from 32766 whatever the
    // edit shows.
    Form->CopyCountUpDown()->SetPosition(32766);
    QTest::mouseClick(Form->CopyCountUpDown()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Form->CopyCount(), 32767);
    EXPECT_EQ(Form->CopyCountEdit()->text(), L("32767"));
    QTest::mouseClick(Form->CopyCountUpDown()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Form->CopyCount(), 32767);
    EXPECT_EQ(Form->CopyCountEdit()->text(), L("32767"));
}

// Collate on shows picture 0 and off shows picture 1. The two pictures differ, so the label really
// changes.
TEST_F(PrintFormTest, CollationSwitchesThePicture) {
    Form->SetCollate(true);
    const QImage collated = Form->CollateImage()->pixmap().toImage();
    EXPECT_EQ(collated, TPrintForm::CollatePicture(0).toImage());
    Form->SetCollate(false);
    EXPECT_EQ(Form->CollateImage()->pixmap().toImage(), TPrintForm::CollatePicture(1).toImage());
    EXPECT_NE(TPrintForm::CollatePicture(0).toImage(), TPrintForm::CollatePicture(1).toImage());
}

// Both the setter and typing are limited to 300 characters: 310 typed keys leave 300.
TEST_F(PrintFormTest, TheFooterIsTrimmedAndCutAt300) {
    Form->SetBottomLine(L("   Practice exam, do not copy   "));
    EXPECT_EQ(Form->BottomLine(), L("Practice exam, do not copy"));
    Form->SetBottomLine(QString(10000, QLatin1Char('f')));
    EXPECT_EQ(Form->BottomLine().size(), 300);
    Form->BottomLineEdit()->clear();
    QTest::keyClicks(Form->BottomLineEdit(), QString(310, QLatin1Char('g')));
    EXPECT_EQ(Form->BottomLine().size(), 300);
}

// Exams are named by letter starting from A, and new items start checked. An index past the end
// reads as unchecked. Shrinking the list keeps the first exam checked.
TEST_F(PrintFormTest, TheExamListNamesEveryExamByLetterAllChecked) {
    Form->SetExamCount(3);
    ASSERT_EQ(Form->ExamCount(), 3);
    EXPECT_EQ(Form->ExamListView()->item(0)->text(), L("Exam A"));
    EXPECT_EQ(Form->ExamListView()->item(2)->text(), L("Exam C"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Form->ExamChecked(i));
    Form->SetExamChecked(1, false);
    EXPECT_FALSE(Form->ExamChecked(1));
    EXPECT_FALSE(Form->ExamChecked(7));
    Form->SetExamCount(1);
    EXPECT_EQ(Form->ExamCount(), 1);
    EXPECT_TRUE(Form->ExamChecked(0));
}

TEST_F(PrintFormTest, TheDialogIsLocalizedAndShowsItsCaption) {
    EXPECT_EQ(Form->windowTitle(), L("Print"));
    EXPECT_EQ(Form->PrintToFileCheckBox()->text(), L("Print to fi&le"));
    Store->SetCurrentLanguage(QStringLiteral("Русский"));
    // A new form is built after the language change to read the Russian texts.
    auto russian = TZELUIStateForm::Create<TPrintForm>();
    EXPECT_EQ(russian->windowTitle(), L("Печать"));
    EXPECT_EQ(russian->StatusStaticText()->text(), L("Готов"));
}

// The Russian print dialog gives each control its own keyboard letter, and
// Alt with a check box's letter ticks or clears that box: the outline,
// description and answer boxes, the case study and pictures boxes, the
// section and collate boxes and the printer's name and button once shared
// letters, so the keys only moved the focus between them.
TEST_F(PrintFormTest, TheRussianDialogGivesEachControlItsOwnLetter) {
    Store->SetCurrentLanguage(QStringLiteral("Русский"));
    auto form = TZELUIStateForm::Create<TPrintForm>();
    form->SetExamCount(1);
    form->show();
    // Made active before keys are sent, because Alt shortcuts act only in the active window.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Maps each keyboard letter to the controls that use it. Every list must hold exactly one
    // control, and at least 15 letters must be in use.
    const QMap<QChar, QStringList> owners = test::MnemonicOwners(form.get());
    EXPECT_GE(owners.size(), 15);
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.value().join(u'|').toStdString();
    for (QCheckBox* box : form->findChildren<QCheckBox*>()) {
        // Boxes that are hidden, disabled or have no letter are skipped, since their shortcut
        // cannot act.
        if (!box->isVisible() || !box->isEnabled() || test::MnemonicOf(box->text()).isNull())
            continue;
        const bool was = box->isChecked();
        const QChar letter = test::MnemonicOf(box->text()).toUpper();
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused widget, or to the form if nothing has focus. It carries Alt
        // and the lowercase letter as its text, as a real keypress would.
        QTest::sendKeyEvent(QTest::Click, focus ? focus : form.get(), Qt::Key(letter.unicode()),
                            QString(letter).toLower(), Qt::AltModifier);
        // The box shows itself pressed a moment before it changes.
        QTest::qWait(150);
        EXPECT_NE(box->isChecked(), was) << box->text().toStdString();
    }
}
