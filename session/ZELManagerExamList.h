#pragma once

// The player's list of exam files. Each entry remembers how its exam was
// last started, so the Exam Mode dialog opens with the previous choices.
// Entries are kept in the table exam_list of the shared database (those
// found by the start-up folder scan live in memory only) and shown as rows
// of the main window's grid, which the list reaches through TExamListGrid.

#include "session/ZELExamLaunchOptions.h"

#include <QString>

#include <memory>
#include <vector>

namespace zel {

class TExamItem;
class TSQLiteDatabase;

// One row of the grid as the list sees it. Selection and focus are the
// row's own flags: the grid changes them as the user clicks.
class TExamListRow {
public:
    virtual ~TExamListRow() = default;
    virtual void SetCaption(const QString& ACaption) = 0;
    virtual void SetFileName(const QString& AFileName) = 0;
    virtual bool Selected() const = 0;
    virtual void SetSelected(bool AValue) = 0;
    virtual bool Focused() const = 0;
    virtual void SetFocused(bool AValue) = 0;
};

// The main window's exam grid; the player implements it over its widget.
class TExamListGrid {
public:
    virtual ~TExamListGrid() = default;
    // Appends a row standing for the entry; the grid owns it.
    virtual TExamListRow* AddRow(TExamItem* AItem) = 0;
    // Removes and frees the row.
    virtual void RemoveRow(TExamListRow* ARow) = 0;
    virtual int RowCount() const = 0;
    virtual void SetCurrentRow(TExamListRow* ARow) = 0;
    virtual void MakeVisible(TExamListRow* ARow) = 0;
    virtual void UpdateSelectedCells() = 0;
    // Takes the keyboard focus when it can and has not got it.
    virtual void Focus() = 0;
};

// A grid without a screen: rows in memory. The list uses one of its own
// when none is given.
class TExamListMemoryGrid : public TExamListGrid {
public:
    class TRow : public TExamListRow {
    public:
        TExamItem* Item = nullptr;
        QString Caption;
        QString FileName;
        bool IsSelected = false;
        bool IsFocused = false;
        void SetCaption(const QString& ACaption) override { Caption = ACaption; }
        void SetFileName(const QString& AFileName) override { FileName = AFileName; }
        bool Selected() const override { return IsSelected; }
        void SetSelected(bool AValue) override { IsSelected = AValue; }
        bool Focused() const override { return IsFocused; }
        void SetFocused(bool AValue) override { IsFocused = AValue; }
    };

    TExamListRow* AddRow(TExamItem* AItem) override;
    void RemoveRow(TExamListRow* ARow) override;
    int RowCount() const override { return int(FRows.size()); }
    void SetCurrentRow(TExamListRow* ARow) override { CurrentRow = ARow; }
    void MakeVisible(TExamListRow*) override {}
    void UpdateSelectedCells() override {}
    void Focus() override {}

    TRow* Row(int AIndex) const;
    TExamListRow* CurrentRow = nullptr;

private:
    std::vector<std::unique_ptr<TRow>> FRows;
};

// The longest title a row shows before it is cut and "..." appended.
constexpr int ExamTitleMaxLength = 80;

class TExamItem {
public:
    TExamItem(const QString& ATitle, const QString& AFileName);
    virtual ~TExamItem() = default;
    TExamItem(const TExamItem&) = delete;
    TExamItem& operator=(const TExamItem&) = delete;

    // Row id in exam_list; 0 while the entry has no row.
    int ID = 0;
    // The grid row of the entry.
    int Index = 0;
    QString ExamNumber;
    // The grid's row (not owned).
    TExamListRow* ListItem = nullptr;
    // From the start-up folder scan: never stored.
    bool LoadedByScan = false;
    // To be started when the main window is first activated.
    bool RunFromCommandLine = false;
    // Stored launch options were read for the entry.
    bool ExamLaunchOptionsIsLoaded = false;

    const QString& Title() const { return FTitle; }
    // A different title is kept and shown in the row, cut to 80 characters.
    void SetTitle(const QString& AValue);
    // The full path; the key of the entry.
    const QString& FileName() const { return FFileName; }
    // A different path is kept and shown in the row's first sub-item.
    void SetFileName(const QString& AValue);

    TZELExamLaunchOptions& ZELExamLaunchOptions() { return FZELExamLaunchOptions; }
    const TZELExamLaunchOptions& ZELExamLaunchOptions() const { return FZELExamLaunchOptions; }
    TZELExamLaunchOptions& ZELExamLaunchOptionsFromCommandLine() { return FZELExamLaunchOptionsFromCommandLine; }

private:
    QString FTitle;
    QString FFileName;
    TZELExamLaunchOptions FZELExamLaunchOptions;
    TZELExamLaunchOptions FZELExamLaunchOptionsFromCommandLine;
};

class TExamList {
public:
    static const QString TableName;

    // Keeps both links (a null grid: rows in memory; a null database:
    // nothing is stored) and creates the table when it is missing. A
    // database error is shown in the "SQLite Exception" box; the list is
    // created all the same.
    TExamList(TExamListGrid* AZELDrawGrid, TSQLiteDatabase* ASQLiteDatabaseLink);
    ~TExamList();
    TExamList(const TExamList&) = delete;
    TExamList& operator=(const TExamList&) = delete;

    int Count() const { return int(FExams.size()); }
    // Null outside 0..Count-1.
    TExamItem* GetExam(int AIndex) const;
    TExamListGrid* Grid() const { return FZELDrawGridLink; }

    // Appends an entry and its row; selects it when asked or when nothing
    // is selected yet; stores it when AAddToDB is set.
    TExamItem* AddExam(bool AAddToDB, const QString& AFileName, const QString& ATitle, const QString& AExamNumber,
                       bool ADoSelect, bool AMakeVisible, bool ALoadedByScan);
    // Reads the file's header and adds a stored entry titled by its exam
    // number and title. Null on failure, after an error box with the reason.
    TExamItem* AddExamFromFile(const QString& AFileName, bool ADoSelect, bool AMakeVisible, bool ALoadedByScan);
    // Adds the file unless it is listed (then only selects it when asked);
    // null when the file does not exist.
    TExamItem* AddExamSilent(const QString& AFileName, bool ADoSelect, bool AMakeVisible, bool ALoadedByScan);
    // Adds every existing ".zel" file (extension in any case) of the names.
    void AddExamFiles(const QStringList& AFileNames);
    // A file the user chose or dropped: a listed one is selected and the
    // user told so ("ALREADY_EXISTS_IN_EXAM_LIST"), nothing is added; any
    // other is added from its header and selected, and when that fails the
    // previous selection comes back. Null unless an entry was added.
    TExamItem* AddChosenExamFile(const QString& AFileName);
    // The first entry whose path equals AFileName exactly (case counts).
    TExamItem* IsExamPresent(const QString& AFileName) const;
    // Removes every selected entry from the grid, the list and the table.
    void RemoveSelected();
    // Writes title and path of the entry's row; a database error is shown.
    void Update(TExamItem* AExamItem);
    // Writes the entry's launch options, training mode and exam mode; a
    // database error is shown and the loaded flag stays as it was.
    void UpdateExamLaunchOptions(TExamItem* AExamItem);
    // Database errors of the next four raise ESQLiteException.
    void InsertExamItemToDataBase(TExamItem* AExamItem);
    void RemoveFromDB(TExamItem* AExamItem);
    bool ExistsInDataBase(TExamItem* AExamItem);
    // One entry per stored row, in table order. Launch options that cannot
    // be read are left at their defaults (the row keeps them until the
    // exam is next started).
    void LoadFromDataBase();
    void DeselectAll();
    void SaveSelection();
    void RestoreSelection();
    void Focus();
    void FitColumns() {}

private:
    void CreateTableIfMissing();
    void Select(TExamItem* AItem);

    std::vector<std::unique_ptr<TExamItem>> FExams;
    std::vector<TExamItem*> FSelectionList;
    TSQLiteDatabase* FSQLiteDatabaseLink;
    TExamListGrid* FZELDrawGridLink;
    std::unique_ptr<TExamListMemoryGrid> FOwnGrid;
};

}  // namespace zel
