#pragma once

// The designer's window of a multiple-choice question's case study, opened
// by the Case Study button of the editor's preview: the case-study text
// and, when the question has exhibits, one more tab per exhibit picture.
// Without exhibits the text shows under its title line.

#include "services/base/ZELUIStateForm.h"

#include <QString>

#include <vector>

class QPushButton;
class QTabWidget;

namespace zel {

class TMultipleChoiceViewFrame;
namespace designer {
QDialog* CreateCaseStudyWindow(TMultipleChoiceViewFrame& AFrame);
}
class TRVStyle;
class TRichView;
class TStream;
struct TExhibitEntry;

namespace designer {

class TCaseStudyForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TCaseStudyForm(QWidget* AOwner = nullptr);

    TRVStyle* Style() const;
    void SetStyle(TRVStyle* AStyle);
    const QString& CaseStudyTitle() const { return FCaseStudyTitle; }
    void SetCaseStudyTitle(const QString& AValue) { FCaseStudyTitle = AValue; }

    // AExhibitCount exhibits of a list in the ZEL30 coding, from its start;
    // each GIF, JPEG or PNG picture becomes a tab. A list shorter than the
    // count raises EZELIncorrectFileFormat.
    void ParseExhibitDataZEL30Format(TStream& AExhibitData, int AExhibitCount);
    // The same for a list behind an int32 format version (plain or ZEL30
    // coding by that version).
    void ParseExhibitData(TStream& AExhibitData, int AExhibitCount);
    void LoadCaseStudyText(TStream& ACaseStudyText);

    TRichView* CaseStudyRichView() const { return FCaseStudyRichView; }
    // Null until an exhibit list was parsed.
    QTabWidget* PageControl() const { return FPageControl; }
    QPushButton* CloseButton() const { return FCloseButton; }

private:
    friend QDialog* CreateCaseStudyWindow(TMultipleChoiceViewFrame& AFrame);
    void BuildTabs();
    void AddExhibits(const std::vector<TExhibitEntry>& AEntries);

    QTabWidget* FPageControl = nullptr;
    TRichView* FCaseStudyRichView = nullptr;
    QPushButton* FCloseButton = nullptr;
    QString FCaseStudyTitle;
    bool FExhibitPresent = false;
};

// The window for the preview's Case Study button, filled from the preview's
// question; the caller runs it modally and frees it.
QDialog* CreateCaseStudyWindow(TMultipleChoiceViewFrame& AFrame);
// Makes the multiple-choice views open this window (the designer's
// start-up; the multiple-choice page installs it as well).
void InstallCaseStudyWindow();

}  // namespace designer
}  // namespace zel
