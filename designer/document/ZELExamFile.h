#pragma once

// The one open exam document of ZEL Designer: its four states (closed, new
// and unsaved, open and clean, open and changed), the open file that is also
// the lock keeping the player out, the save prompts, the window title and
// the status texts. It owns one screenless exam document for its whole life
// (creating, opening and closing only empty and refill it), so the window's
// tree model, pages and grid take their links once.
//
// Every question the document asks the author goes through
// TExamFilePrompter, which the window implements with message boxes and
// file dialogs and the tests fake. What the window must do around a state
// change (save the page on show, load the header into the properties page,
// hide the pages) comes through the On... hooks; unset hooks do nothing.

#include "model/ZELExamDocument.h"
#include "model/ZELFileProperties.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zel {

class TAutoSaver;
class TFileStream;
class TMRUList;
class TQuestion;
class TTreeNode;
class TTreeNodeHolder;
class TZELExamCollection;

enum class TPromptAnswer { paYes, paNo, paCancel };

class TExamFilePrompter {
public:
    virtual ~TExamFilePrompter() = default;
    // SAVE_PROMPT with the document's file name: Yes, No or Cancel.
    virtual TPromptAnswer AskSaveChanges(const QString& AFileName) = 0;
    // The Save dialog opened on ADocumentName; empty when cancelled.
    virtual QString AskSaveFileName(const QString& ADocumentName) = 0;
    // The password prompt of AFileName. AIsRight tells whether a typed text
    // is the file's password; the prompter never sees the password itself.
    // True when the author gave the right one.
    virtual bool AskPassword(const QString& AFileName, const std::function<bool(const QString&)>& AIsRight) = 0;
    virtual void ShowError(const QString& AText) = 0;
    virtual void ShowWarning(const QString& AText) = 0;
    // A Yes/No warning; true for Yes.
    virtual bool AskYesNo(const QString& ACaption, const QString& AText) = 0;
};

// The three status-bar panels for a node.
struct TStatusTexts {
    QString Position;
    QString QuestionType;
    QString Section;
    bool operator==(const TStatusTexts&) const = default;
};

// Compares two texts in time that depends on their lengths only, not on
// where they first differ.
bool ConstantTimeEquals(const QString& A, const QString& B);

class TExamFile {
public:
    explicit TExamFile(TExamFilePrompter& APrompter);
    ~TExamFile();
    TExamFile(const TExamFile&) = delete;
    TExamFile& operator=(const TExamFile&) = delete;

    TZELExamDocument& Document() { return FDocument; }
    TZELExamCollection& ExamCollection() { return FDocument.ExamCollection(); }
    TNodeTree& ExamTree() { return FDocument.ExamTree(); }
    TZELFileProperties& FileProperties() { return FDocument.FileProperties(); }
    TZELSectionCollection& SectionCollection() { return FDocument.SectionCollection(); }

    const QString& FileName() const { return FFileName; }
    // The file name without folder and extension.
    QString DocumentName() const;
    TZELFileType FileType() const { return FDocument.FileProperties().FileType; }
    int FormatVersion() const { return FFormatVersion; }
    void SetFormatVersion(int AValue) { FFormatVersion = AValue; }
    bool IsOpened() const { return FIsOpened; }
    bool JustCreated() const { return FJustCreated; }
    bool NeedSaving() const { return FNeedSaving; }
    bool IsReadOnly() const { return FIsReadOnly; }
    // The open file (the lock); nullptr while the document has no file.
    const TFileStream* FileStream() const { return FFileStream.get(); }

    // Selection protocol flags (see the page map).
    bool ProcessMoving = false;
    bool ProcessCreating = false;
    bool StopTreeSelectionChange = false;
    bool ShowProgress = true;

    // The node whose object the page on show holds (the selection
    // protocol's); nullptr when none.
    TTreeNode* CurrentNode = nullptr;
    // ARemoved is about to go: the page must not save into it.
    void ForgetCurrentNode(TTreeNode* ARemoved);
    // ANode got another object: the page lets go of the old one.
    void ReloadCurrentNode(TTreeNode* ANode);
    void SaveCurrentItem() {
        if (OnSaveCurrentItem)
            OnSaveCurrentItem();
    }
    // The properties page writes its fields and the description into the
    // header, as before a save.
    void SaveHeader() {
        if (OnSaveHeader)
            OnSaveHeader();
    }
    TExamFilePrompter& Prompter() { return FPrompter; }

    TMRUList* MRUListLink = nullptr;
    TAutoSaver* AutoSaverLink = nullptr;
    // A file was opened or saved under this name (the open dialog starts
    // in its folder next time, in this run or the next).
    std::function<void(const QString& AFileName)> OnFileNamed;

    // The page on show writes its edits into its item.
    std::function<void()> OnSaveCurrentItem;
    // The current node was forgotten: the page on show lets go of its object.
    std::function<void()> OnCurrentNodeForgotten;
    // The properties page writes its fields into the header before a save,
    // and shows the header after a new or opened document.
    std::function<void()> OnSaveHeader;
    std::function<void()> OnHeaderLoaded;
    // After every state change, with the new window title.
    std::function<void(const QString&)> OnTitleChanged;
    // The document was emptied: pages hidden and reset, grid cleared.
    std::function<void()> OnCleared;
    // A document was created or opened: select the root, show the commands
    // of its kind.
    std::function<void()> OnShown;
    // A new standard document's first question, before it joins the tree:
    // the multiple-choice page gives it its default content.
    std::function<void(TQuestion*)> OnPrepareNewQuestion;
    // The question-type undo and redo slots must be forgotten.
    std::function<void()> OnForgetUndo;
    // Around a load or a reset of the whole tree: a view may let go of
    // the tree and take it back whole, instead of following each node.
    std::function<void()> OnBeginBulkChange;
    std::function<void()> OnEndBulkChange;
    // Progress of loading and saving, 0 to 100.
    std::function<void(int)> OnProgress;
    // Around the writing of a save (under AFileName): the window shows the
    // progress in a window of its own and keeps repainting.
    std::function<void(const QString& AFileName)> OnSaveStarted;
    std::function<void()> OnSaveEnded;

    // The window title: "ZEL Designer" with nothing open, else
    // "<name>[ (read-only)][*] - ZEL Designer".
    QString Title() const;

    void CreateNewFile(const QString& AFileName, TZELFileType AFileType);
    void OpenFile(const QString& AFileName);
    bool SaveFile(const QString& AFileName);
    void CloseFile();
    // An import: AFill adds what the import brings (ANewDocument true when
    // it starts a new one). With a document open it goes into that one;
    // without, into a new document named ANewFileName that needs saving, and
    // a failure closes it again. Errors are shown. AFill returns false when
    // the import took back all it added (cancelled): the open document keeps
    // its changed mark as it was, a new one is closed, and nothing is shown.
    void ImportIntoDocument(const QString& ANewFileName,
                            const std::function<bool(TZELExamDocument& ADocument, bool ANewDocument)>& AFill);

    // Every edit of the document ends here.
    void OnFileChangedProc();

    // The window's flows; each asks to save a changed document first.
    bool QueryCloseDocument();
    void NewDocument(TZELFileType AFileType);
    void OpenDocument(const QString& AFileName);
    bool SaveDocument();
    bool SaveDocumentAs();
    void AutoSaveDocument();

    // Starts with the exam-file signature 0x85 0xA8.
    static bool IsExamFile(const QString& AFileName);

    // (caption key, count) rows of the file-properties statistics.
    std::vector<std::pair<QString, int>> Statistics();
    TStatusTexts StatusTexts(TTreeNode* ANode) const;

    // Load, save, import, print and modal dialogs run inside a busy scope;
    // the auto-saver does nothing while one is open.
    int BusyCount() const { return FBusyCount; }
    class TBusyScope {
    public:
        explicit TBusyScope(TExamFile& AFile) : FFile(AFile) { ++FFile.FBusyCount; }
        ~TBusyScope() { --FFile.FBusyCount; }
        TBusyScope(const TBusyScope&) = delete;
        TBusyScope& operator=(const TBusyScope&) = delete;

    private:
        TExamFile& FFile;
    };

private:
    void ResetState();
    void UpdateTitle();
    void ClearDocument();
    void InitializeNewFileItems(TZELFileType AFileType);
    void FinishCreating(bool ANeedSaving);
    void FinishOpening();
    void AddToMRU(const QString& AFileName);
    // The save behind the prompts: the file name, or one asked for.
    bool SaveForPrompt();
    void Progress(qint64 APosition, qint64 AMax);
    void BindCollectionEvents();

    TExamFilePrompter& FPrompter;
    TZELExamDocument FDocument;
    std::unique_ptr<TFileStream> FFileStream;
    QString FFileName;
    int FFormatVersion = 11;
    bool FIsOpened = false;
    bool FJustCreated = false;
    bool FNeedSaving = false;
    bool FIsReadOnly = false;
    int FTotalQuestionCount = 0;
    int FBusyCount = 0;
};

}  // namespace zel
