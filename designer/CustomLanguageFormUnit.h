#pragma once

// The designer's Custom Languages dialog: the languages of the designer's
// store with Add, Change, Export and Remove. Change replaces a user
// language's text from a file read by its byte-order mark (without one, in
// the system's encoding).

#include "services/base/ZELUIStateForm.h"

#include <QStringList>

#include <functional>

class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zel {

class TLanguage;
class TLocalizationStore;

namespace designer {

// Reads a language file for Change: UTF-16 or UTF-8 by its byte-order
// mark, else the system's encoding. Bytes that are not text in that
// encoding are refused (LANGUAGE_FILE_ENCODING_UNKNOWN), as is a file over
// the language limits.
QStringList ReadChangedLanguageFile(const QString& AFileName);

class TCustomLanguageForm : public TZELUIStateForm {
    Q_OBJECT
public:
    TCustomLanguageForm(TLocalizationStore& AStore, QWidget* AOwner = nullptr);

    // The file dialogs and the help topic; tests answer for them.
    std::function<QString(QWidget*)> ChooseOpenFile;
    std::function<QString(QWidget*, const QString& ATitle)> ChooseSaveFile;
    std::function<void(const QString& ATopic)> ShowHelpTopic;

    QTreeWidget* LanguageListView() const { return FList; }
    QAction* acAddLanguage() const { return FAdd; }
    QAction* acChangeLanguage() const { return FChange; }
    QAction* acExportLanguage() const { return FExport; }
    QAction* acDeleteLanguage() const { return FDelete; }
    QAction* acHelp() const { return FHelp; }

    // The language of a row.
    static TLanguage* LanguageOf(const QTreeWidgetItem* AItem);

protected:
    void AfterLocalization() override;

private:
    void AddRow(TLanguage* ALanguage);
    static void FillRow(QTreeWidgetItem* AItem, TLanguage* ALanguage);
    TLanguage* SelectedLanguage() const;
    void UpdateActions();
    void AddLanguage();
    void ChangeLanguage();
    void ExportLanguage();
    void DeleteLanguage();

    TLocalizationStore& FStore;
    QTreeWidget* FList;
    QAction* FAdd;
    QAction* FChange;
    QAction* FExport;
    QAction* FDelete;
    QAction* FHelp;
    QList<QPushButton*> FButtons;
};

}  // namespace designer
}  // namespace zel
