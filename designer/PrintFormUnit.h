#pragma once

// The designer's Print dialog: the printer and its details, the parts of
// the exam file to print, which exams, the page footer, the copies and
// collation, and printing to a file. It prints nothing itself: the caller
// reads the choices back.

#include <QPrinter>
#include <QWidget>

#include "model/ZELPrintOptions.h"
#include "services/base/ZELUIStateForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zel {

// The up and down arrows beside the copy count: a position from 0 to
// 32767 that each arrow steps by one, when the owner lets it.
class TCopyCountUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TCopyCountUpDown(QWidget* AParent = nullptr);
    int Position() const { return FPosition; }
    void SetPosition(int AValue);
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }
    // Asked before a step: answer false to refuse the new position.
    std::function<bool(int ANewPosition)> OnChanging;

Q_SIGNALS:
    void Clicked();

private:
    void Step(int ADelta);

    int FPosition = 1;
    QToolButton* FUp;
    QToolButton* FDown;
};

class TPrintForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TPrintForm(QWidget* AOwner = nullptr);

    // Set when the printers could not be read; the dialog is then not shown.
    bool CannotShow() const { return FCannotShow; }

    TZELPrintOptions PrintOptions() const;
    void SetPrintOptions(TZELPrintOptions AValue);
    QString BottomLine() const;
    void SetBottomLine(const QString& AValue);
    int ExamCount() const;
    void SetExamCount(int AValue);
    bool ExamChecked(int AIndex) const;
    void SetExamChecked(int AIndex, bool AValue);
    bool PrintToFile() const;
    void SetPrintToFile(bool AValue);
    bool Collate() const;
    void SetCollate(bool AValue);
    int CopyCount() const;
    // The chosen printer; empty when the system has none.
    QString PrinterName() const;
    // The printer as the Properties dialog left it (paper, orientation).
    QPrinter& Printer() { return FPrinter; }

    // The system's printers with their details; tests put their own list in.
    struct TPrinterEntry {
        QString Name;
        QString Type;
        QString Where;
        QString Comment;
        quint32 Status = 0;
    };
    static std::function<QList<TPrinterEntry>()> PrinterSource;
    // Runs the printer's own settings dialog (tests answer for it).
    std::function<int(QPrinter&)> RunPrinterProperties;

    // The controls, for tests and layout.
    QCheckBox* CheckBoxOfBit(int ABit) const;
    QLineEdit* CopyCountEdit() const { return FCopyCountEdit; }
    TCopyCountUpDown* CopyCountUpDown() const { return FCopyCountUpDown; }
    QCheckBox* CollateCheckBox() const { return FCollateCheckBox; }
    QLabel* CollateImage() const { return FCollateImage; }
    QLineEdit* BottomLineEdit() const { return FBottomLineEdit; }
    QListWidget* ExamListView() const { return FExamListView; }
    QComboBox* PrinterComboBox() const { return FPrinterComboBox; }
    QPushButton* PrinterPropertiesButton() const { return FPrinterPropertiesButton; }
    QCheckBox* PrintToFileCheckBox() const { return FPrintToFileCheckBox; }
    QLabel* TypeStaticText() const { return FTypeStaticText; }
    QLabel* WhereStaticText() const { return FWhereStaticText; }
    QLabel* CommentStaticText() const { return FCommentStaticText; }
    QLabel* StatusStaticText() const { return FStatusStaticText; }
    QPushButton* OKButton() const { return FOKButton; }
    QPushButton* CancelButton() const { return FCancelButton; }

    // The picture of collated (0) or uncollated (1) pages.
    static QPixmap CollatePicture(int AIndex);

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void FillPrinters();
    void PrinterChanged(int AIndex);
    void PrinterProperties();
    void CopyCountTextChanged(const QString& AText);
    void CopyCountEditDone(bool ASelect);
    void UpdateCollate();
    void DrawCollatePicture();

    bool FCannotShow = false;
    bool FCopyEditGuard = false;
    bool FUpDownGuard = false;
    QList<TPrinterEntry> FPrinters;
    QPrinter FPrinter;
    QCheckBox* FOptionChecks[12] = {};
    QLineEdit* FBottomLineEdit;
    QLineEdit* FCopyCountEdit;
    TCopyCountUpDown* FCopyCountUpDown;
    QCheckBox* FCollateCheckBox;
    QLabel* FCollateImage;
    QListWidget* FExamListView;
    QComboBox* FPrinterComboBox;
    QPushButton* FPrinterPropertiesButton;
    QCheckBox* FPrintToFileCheckBox;
    QLabel* FTypeStaticText;
    QLabel* FWhereStaticText;
    QLabel* FCommentStaticText;
    QLabel* FStatusStaticText;
    QPushButton* FOKButton;
    QPushButton* FCancelButton;
};

}  // namespace zel
