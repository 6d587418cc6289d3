#pragma once

// The Exhibits dialog: the ordered exhibit pictures of one question or one
// testlet, added from files, renamed, removed, reordered, saved to a file
// and previewed in the exhibit windows the candidate will see. Nothing is
// written into the object unless the dialog ends with OK.
//
// EditQuestionExhibits and EditTestletExhibits are the entries the editor
// pages call from their Exhibits row: they read the object's list, run the
// dialog and store the list and its count on OK.

#include "editors/core/ExhibitList.h"
#include "services/base/ZELUIStateForm.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zel {

class TQuestion;
class TStream;
class TZELTestlet;

class TExhibit {
public:
    QImage Picture;  // null when the bytes do not decode
    QString NameCaption;
    quint8 ImageType = ekGif;
    // The picture file's bytes, written back unchanged.
    QByteArray Data;
    QTreeWidgetItem* ListItem = nullptr;
};

class TExhibitEditorForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TExhibitEditorForm(QWidget* AOwner = nullptr);
    ~TExhibitEditorForm() override;

    int ExhibitCount() const { return static_cast<int>(FExhibits.size()); }
    TExhibit* GetExhibitItem(int AIndex) const;
    QTreeWidget* ExhibitListView() const { return FListView; }
    // -1 without a selected row.
    int SelectedIndex() const;
    void SelectRow(int AIndex);

    // The list read in the plain, ZEL30 or format-4 coding; a list that does
    // not hold ACount exhibits raises EZELIncorrectFileFormat.
    void LoadExhibitData(TStream& ASourceStream, int AExhibitCount);
    void LoadExhibitDataZEL30Format(TStream& ASourceStream, int AExhibitCount);
    void LoadExhibitDataZEL40Format(TStream& ASourceStream, int AExhibitCount);
    void LoadEntries(const std::vector<TExhibitEntry>& AEntries);
    // The list in the ZEL30 coding; the stream is emptied first.
    void SaveExhibitData(TStream& ADestStream) const;
    std::vector<TExhibitEntry> Entries() const;

    // The commands. Add asks for a file (AddExhibitFile takes it directly);
    // Rename starts the title edit of the selected row, FinishRename ends it
    // as the author would.
    void AddExhibit();
    bool AddExhibitFile(const QString& AFileName);
    void Rename();
    void FinishRename(const QString& AText);
    void Remove();
    void MoveUp();
    void MoveDown();
    void SaveAs();
    bool SaveExhibitToFile(int AIndex, const QString& AFileName) const;
    void Preview();
    // The dialog the Save As command offers for the selected exhibit.
    QString SaveFilter(int AIndex) const;

    QAction* AddAction() const { return acAddExhibit; }
    QAction* RenameAction() const { return acRename; }
    QAction* RemoveAction() const { return acRemove; }
    QAction* MoveUpAction() const { return acMoveUp; }
    QAction* MoveDownAction() const { return acMoveDown; }
    QAction* SaveAsAction() const { return acSaveAs; }
    QAction* PreviewAction() const { return acExhibitPreview; }

    // Runs the preview windows modally; tests look at them instead.
    std::function<void(QDialog&)> RunPreview;
    // Asks for the files of Add and Save As; tests answer instead.
    std::function<QString()> AskOpenFileName;
    std::function<QString(const QString& AFilter, const QString& ADefaultSuffix, const QString& AName)>
        AskSaveFileName;

protected:
    void AfterLocalization() override;
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void AddEntry(const TExhibitEntry& AEntry);
    void FillRow(int AIndex);
    void UpdateActions();
    void SwapWith(int AIndex, int AOther);
    void EndRename();

    std::vector<std::unique_ptr<TExhibit>> FExhibits;
    QTreeWidget* FListView = nullptr;
    QPushButton* FOKButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FRenameButton = nullptr;
    QPushButton* FRemoveButton = nullptr;
    QPushButton* FSaveAsButton = nullptr;
    QPushButton* FPreviewButton = nullptr;
    QAction* acAddExhibit = nullptr;
    QAction* acRename = nullptr;
    QAction* acRemove = nullptr;
    QAction* acMoveUp = nullptr;
    QAction* acMoveDown = nullptr;
    QAction* acSaveAs = nullptr;
    QAction* acExhibitPreview = nullptr;
    // Set by the Rename command: only then may a title be edited.
    int FListTag = 0;
    QTreeWidgetItem* FRenamedItem = nullptr;
    QString FOldTitle;
};

// Runs the dialog for the object's exhibits: true when it ended with OK and
// the list and count were stored. A damaged list shows the invalid-format
// error and opens no dialog. ARun shows the dialog (tests drive it instead);
// empty: modally.
using TExhibitDialogRunner = std::function<int(TExhibitEditorForm&)>;
bool EditQuestionExhibits(QWidget* AOwner, TQuestion& AQuestion, const TExhibitDialogRunner& ARun = {});
bool EditTestletExhibits(QWidget* AOwner, TZELTestlet& ATestlet, const TExhibitDialogRunner& ARun = {});
// What the pages' Exhibits rows use when no runner is given.
void SetExhibitDialogRunner(TExhibitDialogRunner ARun);

}  // namespace zel
