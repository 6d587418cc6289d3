#pragma once

// The player's window of a multiple-choice question's own case study: its
// title and document, and when the case study has exhibit pictures a tab
// strip whose first tab is the document and whose further tabs are the
// pictures. The window is modal and ends with OK (Close, Escape, or the
// question view closing its windows).
//
// The exhibit stream is the view's saved one: the int32 format version of
// the question, then its exhibit list in that version's data form.

#include <QPoint>
#include <QString>

#include <vector>

#include "platform/Streams.h"
#include "views/ExhibitFormUnit.h"
#include "views/OpenedWindow.h"

class QDialog;

namespace zel {

class TFlatTabControl;
class TMultipleChoiceViewFrame;
class TRVStyle;
class TRichView;
class TSuperRichView;

namespace player {

class TCaseStudyForm : public TOpenedWindow {
    Q_OBJECT
public:
    explicit TCaseStudyForm(QWidget* AOwner = nullptr);

    // Set before loading.
    const QString& CaseStudyTitle() const { return FCaseStudyTitle; }
    void SetCaseStudyTitle(const QString& AValue) { FCaseStudyTitle = AValue; }

    // Builds the content: AStream the document (read from its start), AStyle
    // the question view's style sheet, AExhibitData the saved exhibit
    // stream, AScramblePair the scramble pair of the question's data (-1:
    // the process-wide one). Without exhibits the document shows under its
    // title; with them the title names the document's tab. A damaged
    // document or exhibit list raises EZELIncorrectFileFormat.
    void LoadCaseStudyText(TStream& AStream, TRVStyle* AStyle, int AExhibitCount, TStream& AExhibitData,
                           int AScramblePair = -1);

    // The exam window's wheel while the window is open: the picture of the
    // active picture tab, else the document, moves 16 positions (down for
    // a negative delta).
    void ProcessMouseWheel(const QPoint& APoint, int AWheelDelta) override;

    int ExhibitCount() const { return FExhibitCount; }
    TSuperRichView* CaseStudySuperRichView() const { return FCaseStudySuperRichView; }
    TRichView* CaseStudyRichView() const;
    // Only when there are exhibits.
    TFlatTabControl* PageControl() const { return FPageControl; }
    // Entry 0 the document view, entry n the picture view of tab n.
    const std::vector<QWidget*>& ScrollBoxes() const { return FScrollBoxes; }
    const TExhibitWindowPanels& Panels() const { return FPanels; }
    QWidget* MiddlePanel() const { return FMiddlePanel; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    TSuperRichView* CreateDocumentView(QWidget* AParent, TRVStyle* AStyle);
    void PageControlTabChanged();
    void FocusDocument();

    TExhibitWindowPanels FPanels;
    QWidget* FMiddlePanel = nullptr;
    QString FCaseStudyTitle;
    int FExhibitCount = 0;
    TSuperRichView* FCaseStudySuperRichView = nullptr;
    TFlatTabControl* FPageControl = nullptr;
    std::vector<QWidget*> FScrollBoxes;
};

// The case-study window of a question view, filled from the view's loaded
// question; the caller runs it modally and frees it.
QDialog* CreateCaseStudyWindow(TMultipleChoiceViewFrame& AFrame);
// Makes the multiple-choice views open this window (the player's start-up).
void InstallCaseStudyWindow();

}  // namespace player
}  // namespace zel
