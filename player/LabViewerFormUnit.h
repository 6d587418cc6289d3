#pragma once

// The labs viewer. An exam file's labs are interactive movies of a format
// no player on this system can play: the viewer lists the labs of the file
// (a lab box when there is more than one) and says plainly that they cannot
// be played. The request texts the movies expect are built here all the
// same, so a player can be plugged in later without touching the rest.
// No control is registered with the system first: there is nothing to
// register.

#include <QString>
#include <QStringList>

#include "services/base/ZELUIStateForm.h"

class QComboBox;
class QLabel;

namespace zel {

class TZELLab;
class TZELLabCollection;

// The movie's request variable and the label its dispatch runs.
inline constexpr const char* LabRequestVariable = "_root.kvrInterface.kvrRequest";
inline constexpr const char* LabDispatchLabel = "Dispatch";

// The request that opens the movie's external display with the lab's
// parameter (Param1).
QString LabInitializeRequest(const QString& AParam1);
// The request that shows the external display.
QString LabShowRequest();

// The lab box's entries: one per lab, its name, in file order.
QStringList LabComboEntries(const TZELLabCollection& ALabs);
// The lab box shows only for more than one lab, and never when the viewer
// was opened from a question's own labs request.
bool LabComboVisible(int ALabCount, bool AFromViewRequest);

class TLabViewerForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TLabViewerForm(QWidget* AOwner = nullptr);

    // Lists the labs (not owned) and selects the first.
    void SetLabCollectionLink(TZELLabCollection* ALabs, bool AFromViewRequest = false);
    TZELLabCollection* LabCollectionLink() const { return FLabCollectionLink; }
    // The lab of the selected entry, nil when none.
    TZELLab* CurrentLab() const;

    QComboBox* LabComboBox() const { return FCurrentLabComboBox; }
    QLabel* MessageLabel() const { return FMessageLabel; }

private:
    void CurrentLabChanged();

    TZELLabCollection* FLabCollectionLink = nullptr;
    QComboBox* FCurrentLabComboBox;
    QLabel* FLabTitleLabel;
    QLabel* FMessageLabel;
};

}  // namespace zel
