/*
 * Builds the designer's Print dialog and keeps its controls in step with each other: the printer
 * details follow the chosen printer, the option check boxes map to bits of a mask, and the
 * copy-count edit and its arrows update each other. The edit and the arrows each write into the
 * other, and two guard flags, FCopyEditGuard and FUpDownGuard, stop such a write from echoing
 * back. Printers come from the replaceable PrinterSource, which by default lists the system's
 * printers with the default one first. FillPrinters runs last in the constructor, after every
 * control it touches exists. The caller sets the choices through the setters, shows the dialog,
 * and reads the choices back.
 */
#include "designer/PrintFormUnit.h"

#include "designer/PrintRules.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace zel {

namespace {

// One check box of the Output settings group. Bit is both its index in FOptionChecks and its bit
// in the mask that PrintOptions builds. No entry uses bits 5 and 10, so those slots stay null and
// those bits stay clear.
struct TOptionCheck {
    int Bit;
    const char* Name;
    const char* Caption;
};
constexpr TOptionCheck kOptionChecks[] = {
    {0, "FilePropertiesCheckBox", "Exam file &properties"},
    {1, "DescriptionCheckBox", "&Description"},
    {2, "SectionListCheckBox", "Sec&tion list"},
    {3, "CaseStudyOverviewCheckBox", "Case study o&verview"},
    {4, "CaseStudyCheckBox", "Case st&udy"},
    {6, "QuestionCheckBox", "&Question"},
    {7, "ExhibitsCheckBox", "Ex&hibits"},
    {8, "QuestionSectionCheckBox", "Question &section"},
    {9, "CorrectAnswerCheckBox", "&Answer"},
    {11, "ExplanationCheckBox", "&Explanation"},
};

// The label is owned by AParent, and its text is read as Latin-1.
QLabel* MakeLabel(const char* AName, const char* AText, QWidget* AParent) {
    auto* label = new QLabel(QString::fromLatin1(AText), AParent);
    label->setObjectName(QString::fromLatin1(AName));
    return label;
}

// The default PrinterSource: one entry per available printer, with its state turned into a code by
// PrinterStatusCode. If no printer carries the default name, the list keeps the order Qt gives.
QList<TPrintForm::TPrinterEntry> SystemPrinters() {
    QList<TPrintForm::TPrinterEntry> result;
    const QString current = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        TPrintForm::TPrinterEntry entry{info.printerName(), info.makeAndModel(), info.location(),
                                        info.description(), PrinterStatusCode(info.state())};
        // The current printer first, so it is the one selected.
        if (entry.Name == current)
            result.prepend(entry);
        else
            result.append(entry);
    }
    return result;
}

}  // namespace

// ---- TCopyCountUpDown ----

TCopyCountUpDown::TCopyCountUpDown(QWidget* AParent) : QWidget(AParent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FUp = new QToolButton(this);
    FUp->setArrowType(Qt::UpArrow);
    FDown = new QToolButton(this);
    FDown->setArrowType(Qt::DownArrow);
    // The arrows are stacked with no gap. Auto-repeat keeps stepping while an arrow is held down,
    // and NoFocus leaves the keyboard focus in the count edit.
    for (QToolButton* button : {FUp, FDown}) {
        button->setFixedSize(17, 11);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    ConnectCommand(FUp, &QToolButton::clicked, this, [this] { Step(1); });
    ConnectCommand(FDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

// Clamps without asking OnChanging and without emitting Clicked; for example, -3 becomes 0.
void TCopyCountUpDown::SetPosition(int AValue) { FPosition = std::clamp(AValue, 0, MaxCopyCount); }

// A step outside 0..MaxCopyCount is dropped before OnChanging is asked. Clicked is emitted even
// when the step is refused: at position 0, the down arrow gives next = -1, the position stays 0,
// and the owner still refreshes.
void TCopyCountUpDown::Step(int ADelta) {
    const int next = FPosition + ADelta;
    if (next >= 0 && next <= MaxCopyCount && (!OnChanging || OnChanging(next)))
        FPosition = next;
    Q_EMIT Clicked();
}

// ---- TPrintForm ----

std::function<QList<TPrintForm::TPrinterEntry>()> TPrintForm::PrinterSource = SystemPrinters;

// Builds the three groups, the exam list and the buttons, then wires the copy-count pair. If
// PrinterSource throws, FillPrinters sets FCannotShow and the exception leaves this constructor.
TPrintForm::TPrintForm(QWidget* AOwner) : TZELUIStateForm(AOwner), FPrinter(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("Print"));

    // Printer.
    auto* printerGroup = new QGroupBox(QStringLiteral("Printer"), this);
    printerGroup->setObjectName(QStringLiteral("PrinterGroupBox"));
    auto* printerGrid = new QGridLayout(printerGroup);
    FPrinterComboBox = new QComboBox(printerGroup);
    FPrinterComboBox->setObjectName(QStringLiteral("PrinterComboBox"));
    FPrinterComboBox->setMinimumWidth(220);
    auto* nameLabel = MakeLabel("PrinterNameStaticText", "&Name:", printerGroup);
    nameLabel->setBuddy(FPrinterComboBox);
    FPrinterPropertiesButton = new QPushButton(QStringLiteral("&Properties"), printerGroup);
    FPrinterPropertiesButton->setObjectName(QStringLiteral("PrinterPropertiesButton"));
    // These four value labels start empty; PrinterChanged fills or clears them.
    FStatusStaticText = MakeLabel("StatusStaticText", "", printerGroup);
    FTypeStaticText = MakeLabel("TypeStaticText", "", printerGroup);
    FWhereStaticText = MakeLabel("WhereStaticText", "", printerGroup);
    FCommentStaticText = MakeLabel("CommentStaticText", "", printerGroup);
    FPrintToFileCheckBox = new QCheckBox(QStringLiteral("Print to fi&le"), printerGroup);
    FPrintToFileCheckBox->setObjectName(QStringLiteral("PrintToFileCheckBox"));
    printerGrid->addWidget(nameLabel, 0, 0);
    printerGrid->addWidget(FPrinterComboBox, 0, 1);
    printerGrid->addWidget(FPrinterPropertiesButton, 0, 2);
    const std::pair<const char*, const char*> captions[] = {{"PrinterStatusCaptionStaticText", "Status:"},
                                                            {"PrinterTypeCaptionStaticText", "Type:"},
                                                            {"PrinterWhereCaptionStaticText", "Where:"},
                                                            {"PrinterCommentCaptionStaticText", "Comment:"}};
    QLabel* values[] = {FStatusStaticText, FTypeStaticText, FWhereStaticText, FCommentStaticText};
    // Each caption goes in column 0, rows 1 to 4, beside its value in column 1. The values cannot
    // be selected.
    for (int i = 0; i < 4; ++i) {
        printerGrid->addWidget(MakeLabel(captions[i].first, captions[i].second, printerGroup), i + 1, 0);
        values[i]->setTextInteractionFlags(Qt::NoTextInteraction);
        printerGrid->addWidget(values[i], i + 1, 1);
    }
    // The check box shares row 4, the Comment row, in column 2.
    printerGrid->addWidget(FPrintToFileCheckBox, 4, 2, Qt::AlignRight);
    printerGrid->setColumnStretch(1, 1);

    // What to print.
    auto* itemsGroup = new QGroupBox(QStringLiteral("Output settings"), this);
    itemsGroup->setObjectName(QStringLiteral("ItemsGroupBox"));
    auto* itemsGrid = new QGridLayout(itemsGroup);
    int row = 0;
    for (const TOptionCheck& check : kOptionChecks) {
        auto* box = new QCheckBox(QString::fromLatin1(check.Caption), itemsGroup);
        box->setObjectName(QString::fromLatin1(check.Name));
        // Every option starts checked until SetPrintOptions says otherwise.
        box->setChecked(true);
        FOptionChecks[check.Bit] = box;
        // The boxes fill five per column, column by column: the eighth box (row 7) goes to grid
        // row 2, column 1.
        itemsGrid->addWidget(box, row % 5, row / 5);
        ++row;
    }
    FBottomLineEdit = new QLineEdit(itemsGroup);
    FBottomLineEdit->setObjectName(QStringLiteral("BottomLineEdit"));
    // SetBottomLine cuts its input to this same length.
    FBottomLineEdit->setMaxLength(MaxPrintFooterLength);
    auto* footerLabel = MakeLabel("PageFooterStaticText", "Page &footer:", itemsGroup);
    footerLabel->setBuddy(FBottomLineEdit);
    auto* footerRow = new QHBoxLayout;
    footerRow->setSpacing(10);
    footerRow->addWidget(footerLabel);
    footerRow->addWidget(FBottomLineEdit, 1);
    // The empty row 5 takes the spare height, so the footer row sits at the bottom and spans both
    // columns.
    itemsGrid->setRowStretch(5, 1);
    itemsGrid->addLayout(footerRow, 6, 0, 1, 2);

    // Copies.
    auto* copiesGroup = new QGroupBox(QStringLiteral("Copies"), this);
    copiesGroup->setObjectName(QStringLiteral("CopiesGroupBox"));
    auto* copiesGrid = new QGridLayout(copiesGroup);
    FCopyCountEdit = new QLineEdit(QStringLiteral("1"), copiesGroup);
    FCopyCountEdit->setObjectName(QStringLiteral("CopyCountEdit"));
    // Four digits are typed at most, but the arrows reach 32767: the limit
    // holds for typing only, so it lives in the validator.
    FCopyCountEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(MaxCopyCountDigits)), FCopyCountEdit));
    // Wide enough for six zero digits, plus 8 pixels of margin.
    FCopyCountEdit->setFixedWidth(FCopyCountEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8);
    auto* copiesLabel = MakeLabel("NumberOfCopiesStaticText", "Number of &copies:", copiesGroup);
    copiesLabel->setBuddy(FCopyCountEdit);
    FCopyCountUpDown = new TCopyCountUpDown(copiesGroup);
    FCopyCountUpDown->setObjectName(QStringLiteral("CopyCountUpDown"));
    // Matches the edit's starting text "1".
    FCopyCountUpDown->SetPosition(1);
    FCollateCheckBox = new QCheckBox(QStringLiteral("C&ollate"), copiesGroup);
    FCollateCheckBox->setObjectName(QStringLiteral("CollateCheckBox"));
    FCollateCheckBox->setChecked(true);
    // Only CollateAllowed, through UpdateCollate or OnChanging, enables this box.
    FCollateCheckBox->setEnabled(false);
    FCollateImage = new QLabel(copiesGroup);
    FCollateImage->setObjectName(QStringLiteral("CollateImage"));
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(0);
    countRow->addWidget(FCopyCountEdit);
    countRow->addWidget(FCopyCountUpDown);
    countRow->addStretch(1);
    copiesGrid->addWidget(copiesLabel, 0, 0);
    copiesGrid->addLayout(countRow, 0, 1);
    copiesGrid->addWidget(FCollateImage, 1, 0, Qt::AlignLeft);
    copiesGrid->addWidget(FCollateCheckBox, 1, 1);

    // Exams.
    FExamListView = new QListWidget(this);
    FExamListView->setObjectName(QStringLiteral("ExamListView"));
    auto* examsLabel = MakeLabel("ExamsStaticText", "&Exams:", this);
    examsLabel->setBuddy(FExamListView);

    FOKButton = new QPushButton(QStringLiteral("OK"), this);
    FOKButton->setObjectName(QStringLiteral("OKButton"));
    FOKButton->setDefault(true);
    FCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    SetCancelButton(FCancelButton);
    ConnectCommand(FOKButton, &QPushButton::clicked, this, &QDialog::accept);
    ConnectCommand(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(copiesGroup);
    right->addWidget(examsLabel);
    right->addWidget(FExamListView, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(itemsGroup, 3);
    middle->addLayout(right, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOKButton);
    buttons->addWidget(FCancelButton);
    auto* main = new QVBoxLayout(this);
    main->addWidget(printerGroup);
    main->addLayout(middle, 1);
    main->addLayout(buttons);

    // Typing moves the arrows' position. When editing ends, the text is rewritten to that
    // position; Return also selects the text.
    connect(FCopyCountEdit, &QLineEdit::textChanged, this, &TPrintForm::CopyCountTextChanged);
    connect(FCopyCountEdit, &QLineEdit::editingFinished, this, [this] { CopyCountEditDone(false); });
    ConnectCommand(FCopyCountEdit, &QLineEdit::returnPressed, this, [this] { CopyCountEditDone(true); });
    // Answers each arrow step. Steps below MinCopyCount are refused here, even though Step itself
    // only stops at 0. FCopyEditGuard keeps the text written here from running back through
    // CopyCountTextChanged.
    FCopyCountUpDown->OnChanging = [this](int ANewPosition) {
        if (FUpDownGuard)
            return true;
        const bool allowed = ANewPosition >= MinCopyCount && ANewPosition <= MaxCopyCount;
        FCopyEditGuard = true;
        // On refusal the edit gets the current position back, which overwrites any half-typed
        // text.
        FCopyCountEdit->setText(QString::number(allowed ? ANewPosition : FCopyCountUpDown->Position()));
        FCopyEditGuard = false;
        if (allowed) {
            // The position changes after this answer; collation follows the
            // count it becomes.
            FCollateCheckBox->setEnabled(CollateAllowed(ANewPosition));
        }
        return allowed;
    };
    // Runs after every arrow click, including refused ones. It re-judges collation and selects the
    // count, so the next key typed replaces it.
    connect(FCopyCountUpDown, &TCopyCountUpDown::Clicked, this, [this] {
        UpdateCollate();
        FCopyCountEdit->selectAll();
        FCopyCountEdit->setFocus();
    });
    ConnectCommand(FCollateCheckBox, &QCheckBox::toggled, this, [this] { DrawCollatePicture(); });
    connect(FPrinterComboBox, &QComboBox::currentIndexChanged, this, &TPrintForm::PrinterChanged);
    ConnectCommand(FPrinterPropertiesButton, &QPushButton::clicked, this, &TPrintForm::PrinterProperties);
    // By default runs Qt's page setup dialog modally on FPrinter; PrinterProperties ignores its
    // result.
    RunPrinterProperties = [this](QPrinter& APrinter) {
        QPageSetupDialog dialog(&APrinter, this);
        return dialog.exec();
    };

    // DrawCollatePicture reads the collate box, which already exists at this point.
    DrawCollatePicture();
    FillPrinters();
}

// A null PrinterSource gives an empty list. A throwing one marks the dialog as not to be shown and
// passes the exception on.
void TPrintForm::FillPrinters() {
    try {
        FPrinters = PrinterSource ? PrinterSource() : QList<TPrinterEntry>{};
    } catch (...) {
        FCannotShow = true;
        throw;
    }
    // Without the blocker, clear, addItem and setCurrentIndex would each call PrinterChanged;
    // instead it is called once, below.
    const QSignalBlocker blocker(FPrinterComboBox);
    FPrinterComboBox->clear();
    for (const TPrinterEntry& entry : FPrinters)
        FPrinterComboBox->addItem(entry.Name);
    // The first entry is selected; under SystemPrinters that is the default printer.
    FPrinterComboBox->setCurrentIndex(FPrinters.isEmpty() ? -1 : 0);
    PrinterChanged(FPrinterComboBox->currentIndex());
    // Without a printer a file is the only place to print to: the box says
    // so, checked, and cannot be cleared.
    FPrintToFileCheckBox->setEnabled(!FPrinters.isEmpty());
    if (FPrinters.isEmpty())
        FPrintToFileCheckBox->setChecked(true);
}

// Index -1, as from an empty combo, disables Properties and blanks the details. A valid index
// points FPrinter at that printer, so both the Properties dialog and Printer() follow the combo.
void TPrintForm::PrinterChanged(int AIndex) {
    const bool valid = AIndex >= 0 && AIndex < FPrinters.size();
    FPrinterPropertiesButton->setEnabled(valid);
    if (!valid) {
        for (QLabel* label : {FTypeStaticText, FWhereStaticText, FCommentStaticText, FStatusStaticText})
            label->clear();
        return;
    }
    const TPrinterEntry& entry = FPrinters[AIndex];
    FPrinter.setPrinterName(entry.Name);
    FTypeStaticText->setText(entry.Type);
    FWhereStaticText->setText(entry.Where);
    FCommentStaticText->setText(entry.Comment);
    FStatusStaticText->setText(PrinterStatusText(entry.Status));
}

void TPrintForm::PrinterProperties() {
    if (PrinterName().isEmpty() || !RunPrinterProperties)
        return;
    // The details shown afterwards come from the list read by FillPrinters; the status is not read
    // again.
    RunPrinterProperties(FPrinter);
    PrinterChanged(FPrinterComboBox->currentIndex());
}

QString TPrintForm::PrinterName() const {
    const int index = FPrinterComboBox->currentIndex();
    // Checks the index the same way PrinterChanged does, so this is empty exactly when the details
    // are blank.
    return index >= 0 && index < FPrinters.size() ? FPrinters[index].Name : QString();
}

// Returns null for bits 5 and 10 and for any bit outside 0..11.
QCheckBox* TPrintForm::CheckBoxOfBit(int ABit) const { return ABit >= 0 && ABit < 12 ? FOptionChecks[ABit] : nullptr; }

// Collects the checked boxes into a mask, which PrintOptionsFromChecks turns into options. For
// example, with only Description and Answer checked the mask is bits 1 and 9, which is 514.
TZELPrintOptions TPrintForm::PrintOptions() const {
    TZELPrintOptions checked = 0;
    for (int bit = 0; bit < 12; ++bit)
        if (FOptionChecks[bit] && FOptionChecks[bit]->isChecked())
            checked |= 1u << bit;
    return PrintOptionsFromChecks(checked);
}

// Each box takes the bit of AValue at its own index; bits 5, 10 and any above 11 are ignored.
void TPrintForm::SetPrintOptions(TZELPrintOptions AValue) {
    for (int bit = 0; bit < 12; ++bit)
        if (FOptionChecks[bit])
            FOptionChecks[bit]->setChecked((AValue >> bit) & 1u);
}

// Leading and trailing blanks are dropped on reading.
QString TPrintForm::BottomLine() const { return FBottomLineEdit->text().trimmed(); }
void TPrintForm::SetBottomLine(const QString& AValue) { FBottomLineEdit->setText(AValue.left(MaxPrintFooterLength)); }

int TPrintForm::ExamCount() const { return FExamListView->count(); }

// Rebuilds the list from scratch, so earlier checks are lost; zero or a negative count leaves it
// empty. Each item is named by the localized EXAM text plus a letter: a count of 3 gives A, B and
// C, all checked.
void TPrintForm::SetExamCount(int AValue) {
    FExamListView->clear();
    const QString exam = LocalizedText(QStringLiteral("EXAM"));
    for (int i = 0; i < AValue; ++i) {
        // Exams are lettered A to Z.
        auto* item = new QListWidgetItem(exam + QLatin1Char(' ') + QChar(u'A' + i), FExamListView);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

// An index with no item reads as unchecked; SetExamChecked ignores such an index.
bool TPrintForm::ExamChecked(int AIndex) const {
    const QListWidgetItem* item = FExamListView->item(AIndex);
    return item && item->checkState() == Qt::Checked;
}

void TPrintForm::SetExamChecked(int AIndex, bool AValue) {
    if (QListWidgetItem* item = FExamListView->item(AIndex))
        item->setCheckState(AValue ? Qt::Checked : Qt::Unchecked);
}

bool TPrintForm::PrintToFile() const { return FPrintToFileCheckBox->isChecked(); }
// With no printers, printing to a file stays on whatever AValue says.
void TPrintForm::SetPrintToFile(bool AValue) { FPrintToFileCheckBox->setChecked(AValue || FPrinters.isEmpty()); }
bool TPrintForm::Collate() const { return FCollateCheckBox->isChecked(); }
// Redraws even when the checked state did not change.
void TPrintForm::SetCollate(bool AValue) {
    FCollateCheckBox->setChecked(AValue);
    DrawCollatePicture();
}
// The arrows' position, not the edit's text, which may still hold unsettled typing.
int TPrintForm::CopyCount() const { return FCopyCountUpDown->Position(); }

// Skips text this dialog wrote itself. Typed text becomes a position, clamped by SetPosition, and
// is not rewritten until editing ends.
void TPrintForm::CopyCountTextChanged(const QString& AText) {
    if (FCopyEditGuard)
        return;
    FUpDownGuard = true;
    FCopyCountUpDown->SetPosition(CopyCountFromText(AText));
    FUpDownGuard = false;
    UpdateCollate();
}

// The text becomes the position's plain decimal digits when they differ, and the guard keeps that
// rewrite from re-entering CopyCountTextChanged.
void TPrintForm::CopyCountEditDone(bool ASelect) {
    const QString position = QString::number(CopyCount());
    if (FCopyCountEdit->text() != position) {
        FCopyEditGuard = true;
        FCopyCountEdit->setText(position);
        FCopyEditGuard = false;
    }
    if (ASelect)
        FCopyCountEdit->selectAll();
}

void TPrintForm::UpdateCollate() { FCollateCheckBox->setEnabled(CollateAllowed(CopyCount())); }

QPixmap TPrintForm::CollatePicture(int AIndex) {
    // Collated: two fanned sets of pages 1, 2, 3. Uncollated: three fanned
    // pairs 1 1, 2 2, 3 3. Back pages are drawn first, each next one lower
    // and to the right, so every page keeps its number visible.
    const bool collated = AIndex == 0;
    // For the collated picture: each stack's sheet 2, numbered 3, is drawn first at (0,0), and
    // sheet 0, numbered 1, last at (12,12). The second stack starts at x 36, and its front page
    // ends near x 62, inside the 70-pixel width. Any index other than 0 draws uncollated.
    const int stacks = collated ? 2 : 3;
    const int sheets = collated ? 3 : 2;
    QPixmap picture(collated ? 70 : 76, 34);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(8);
    painter.setFont(font);
    const int stackWidth = collated ? 36 : 26;
    for (int stack = 0; stack < stacks; ++stack) {
        for (int sheet = sheets - 1; sheet >= 0; --sheet) {
            const int step = sheets - 1 - sheet;
            // Each step moves a page 6 pixels right and 6 down. The 14-by-18 page at step 2
            // reaches y 30, within the 34-pixel height.
            const QRect page(stack * stackWidth + step * 6, step * 6, 14, 18);
            painter.setPen(Qt::black);
            painter.setBrush(Qt::white);
            painter.drawRect(page);
            const int number = collated ? sheet + 1 : stack + 1;
            painter.drawText(page.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(number));
        }
    }
    return picture;
}

void TPrintForm::DrawCollatePicture() { FCollateImage->setPixmap(CollatePicture(Collate() ? 0 : 1)); }

// Resyncs the edit to the position under the guard and selects it, so the first keystroke replaces
// the count.
void TPrintForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    DrawCollatePicture();
    FCopyEditGuard = true;
    FCopyCountEdit->setText(QString::number(CopyCount()));
    FCopyEditGuard = false;
    FCopyCountEdit->selectAll();
}

}  // namespace zel
