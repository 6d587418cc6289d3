#pragma once

// "Custom Languages": the player's languages, with user languages added
// from a UTF-16 text file, removed and exported.

#include "player/PlayerDialogs.h"

class QTreeWidget;

namespace zel {
class TLanguage;
}

namespace zel::player {

class TCustomLanguageForm : public TPlayerDialog {
    Q_OBJECT
public:
    explicit TCustomLanguageForm(QWidget* AOwner = nullptr);

    QTreeWidget* LanguageListView() const { return FList; }
    // The commands, with the file already chosen (the buttons ask for it).
    bool AddLanguageFromFile(const QString& AFileName);
    void DeleteSelectedLanguage();
    bool ExportSelectedLanguage(const QString& AFileName);
    void Fill();

private:
    TLanguage* SelectedLanguage() const;

    QTreeWidget* FList;
};

}  // namespace zel::player
