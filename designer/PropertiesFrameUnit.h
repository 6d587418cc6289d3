#pragma once

// The page of the exam file itself (the root of the exam tree): the header
// fields and the description on the Properties tab, the section list on the
// Sections tab, the labs on the Labs tab. The section and lab lists keep
// their rows through the list interfaces the collections call.

#include "editors/DesignFrameUnit.h"
#include "model/ZELFileProperties.h"
#include "model/ZELSectionCollection.h"

#include <QHash>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zel {

class TRichDocument;
class TRichViewEdit;
class TZELUpDown;

class TPropertiesFrame final : public TDesignFrame, public TSectionListView {
    Q_OBJECT
public:
    static constexpr int MaxSectionCount = 50;

    explicit TPropertiesFrame(QWidget* AOwner = nullptr);
    ~TPropertiesFrame() override;

    // The document's description, edited in the description editor.
    TRichDocument* DescriptionLink = nullptr;

    void LoadProperties(const TZELFileProperties& AFileProperties);
    void SaveProperties(TZELFileProperties& AFileProperties);
    // Shows the linked description / writes the editor back into it.
    void LoadDescription();
    void SaveDescription();
    void SetSpellChecking(bool AValue) override;

    QLineEdit* ExamTitleEdit() const { return FExamTitleEdit; }
    QLineEdit* ExamNumberEdit() const { return FExamNumberEdit; }
    QLineEdit* FileVersionEdit() const { return FFileVersionEdit; }
    TZELUpDown* PassingScoreUpDown() const { return FPassingScoreUpDown; }
    TZELUpDown* TimeLimitUpDown() const { return FTimeLimitUpDown; }
    QCheckBox* ShowDescriptionCheckBox() const { return FShowDescriptionCheckBox; }
    QWidget* CaseStudyCommentPanel() const { return FCaseStudyCommentPanel; }
    TZELdit* DescriptionRichViewEdit() const { return FDescriptionRichViewEdit; }
    QTreeWidget* SectionListView() const { return FSectionsListView; }
    QTreeWidget* LabListView() const { return FLabsListView; }

    // The section commands.
    void acSectionNewExecute();
    void acSectionRenameExecute();
    void acSectionDeleteExecute();
    void acSectionMoveExecute(int ADirection);
    // The name New proposes.
    QString NewSectionName() const;
    // The end of an in-place edit of a section's caption: true when taken.
    bool AcceptSectionName(TZELSection* ASection, const QString& AText);

    void acLabNewExecute();
    void acLabDeleteExecute();
    void acLabPreviewExecute();
    // Rows of the lab list, after the lab collection changed.
    void RefreshLabs();

    // TDesignFrame
    void FillTabs(QStringList& ATabs) override;
    QWidget* GetPagedControl(int AIndex) override;
    bool HasQuestionEditor() override { return false; }
    void InitializeControls() override;
    void ToInitialState() override;
    void LoadInspectorProperties() override {}
    void LoadObject(TTreeNodeHolder* AObject) override;
    bool FindText(const QString& ATextToFind, TRVESearchOptions AOptions) override;
    void MoveCursorToBottom() override;
    QString GetSelectedText() override;
    void InsertText(const QString& AText) override;
    bool MouseWheel(int AX, int AY, int ADelta) override;

    // TSectionListView
    void AddRow(TZELSection* ASection) override;
    void RemoveRow(TZELSection* ASection) override;
    void SetRowCaption(TZELSection* ASection, const QString& ACaption) override;
    void SetRowCount(TZELSection* ASection, const QString& ACountText) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // The label of the Properties tab whose underlined letter a key event
    // presses (with Alt), while the page shows it.
    QLabel* MnemonicLabelFor(QEvent* AEvent) const;
    // Hears every key of the application for the labels' letters.
    class TMnemonicFilter : public QObject {
    public:
        explicit TMnemonicFilter(TPropertiesFrame* APage) : QObject(APage), FPage(APage) {}
        bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    private:
        TPropertiesFrame* FPage;
    };

private:
    QList<QLabel*> FMnemonicLabels;
    QWidget* MakeTabPanel(const QString& ATitleKey, const QString& ADescKey, QWidget*& ABody);
    void BuildPropertiesTab();
    void BuildSectionsTab();
    void BuildLabsTab();
    void ApplyFileType(TZELFileType AType);
    void Changed();
    TZELSection* SelectedSection() const;
    void SelectSectionRow(int ARow);
    void UpdateSectionButtons();

    TZELFileType FZELFileType = vftStandard;
    bool FLoading = false;
    QWidget* FPropertiesPanel = nullptr;
    QWidget* FSectionsPanel = nullptr;
    QWidget* FLabsPanel = nullptr;
    QLineEdit* FExamTitleEdit = nullptr;
    QLineEdit* FExamNumberEdit = nullptr;
    QLineEdit* FFileVersionEdit = nullptr;
    TZELUpDown* FPassingScoreUpDown = nullptr;
    TZELUpDown* FTimeLimitUpDown = nullptr;
    QLabel* FTimeLimitStaticText = nullptr;
    QWidget* FCaseStudyCommentPanel = nullptr;
    QCheckBox* FShowDescriptionCheckBox = nullptr;
    TZELdit* FDescriptionRichViewEdit = nullptr;
    QTreeWidget* FSectionsListView = nullptr;
    QPushButton* FSectionsNewButton = nullptr;
    QPushButton* FSectionRenameButton = nullptr;
    QPushButton* FSectionDeleteButton = nullptr;
    QPushButton* FSectionMoveUpButton = nullptr;
    QPushButton* FSectionMoveDownButton = nullptr;
    QTreeWidget* FLabsListView = nullptr;
    QPushButton* FLabsDeleteButton = nullptr;
    QPushButton* FLabsPreviewButton = nullptr;
    QHash<TZELSection*, QTreeWidgetItem*> FSectionRows;
    // New and Rename each allow one in-place edit.
    bool FSectionEditAllowed = false;
};

}  // namespace zel
