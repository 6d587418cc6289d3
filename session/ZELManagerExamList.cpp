/*
 * Keeps a list of exam files, each a TExamItem paired with a row of a grid, and mirrors the list
 * in the SQLite table exam_list. Without a grid from the caller, the list creates and owns an
 * in-memory grid, so the same code runs with no view. Entries come either from a .zel file's
 * properties, read by TZELReader in AddExamFromFile and the helpers that call it, or from stored
 * rows in LoadFromDataBase. AddExam is the common path that creates the item and its row, and adds
 * the table row when asked. Items with LoadedByScan set are never inserted, updated or deleted in
 * the table.
 */
#include "session/ZELManagerExamList.h"

#include "model/ZELReader.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/ApplicationServices.h"
#include "services/base/MessageBoxes.h"
#include "session/ManagerRoutines.h"

#include <QFileInfo>

#include <algorithm>

namespace zel {

const QString TExamList::TableName = QStringLiteral("exam_list");

// ---- TExamListMemoryGrid ----

TExamListRow* TExamListMemoryGrid::AddRow(TExamItem* AItem) {
    auto row = std::make_unique<TRow>();
    row->Item = AItem;
    FRows.push_back(std::move(row));
    return FRows.back().get();
}

// Clearing CurrentRow first keeps it from pointing at a row that erase_if is about to destroy.
void TExamListMemoryGrid::RemoveRow(TExamListRow* ARow) {
    if (CurrentRow == ARow)
        CurrentRow = nullptr;
    std::erase_if(FRows, [ARow](const std::unique_ptr<TRow>& ARowItem) { return ARowItem.get() == ARow; });
}

// An index outside 0..RowCount()-1 yields null instead of indexing past the vector.
TExamListMemoryGrid::TRow* TExamListMemoryGrid::Row(int AIndex) const {
    return AIndex >= 0 && AIndex < RowCount() ? FRows[size_t(AIndex)].get() : nullptr;
}

// ---- TExamItem ----

TExamItem::TExamItem(const QString& ATitle, const QString& AFileName) : FTitle(ATitle), FFileName(AFileName) {}

// Unchanged titles return early, and the caption shown is cut to ExamTitleMaxLength with an
// ellipsis while FTitle keeps the full text.
void TExamItem::SetTitle(const QString& AValue) {
    if (AValue == FTitle)
        return;
    FTitle = AValue;
    if (ListItem)
        ListItem->SetCaption(TruncateWithEllipsis(FTitle, ExamTitleMaxLength));
}

void TExamItem::SetFileName(const QString& AValue) {
    if (AValue == FFileName)
        return;
    FFileName = AValue;
    if (ListItem)
        ListItem->SetFileName(FFileName);
}

// ---- TExamList ----

TExamList::TExamList(TExamListGrid* AZELDrawGrid, TSQLiteDatabase* ASQLiteDatabaseLink)
    : FSQLiteDatabaseLink(ASQLiteDatabaseLink), FZELDrawGridLink(AZELDrawGrid) {
    // With no grid from the caller, the owned memory grid takes its place, so later code may
    // dereference FZELDrawGridLink without checks.
    if (!FZELDrawGridLink) {
        FOwnGrid = std::make_unique<TExamListMemoryGrid>();
        FZELDrawGridLink = FOwnGrid.get();
    }
    // A failure to create the table is only shown, so the list is still built; later database
    // calls then fail on their own.
    try {
        CreateTableIfMissing();
    } catch (const ESQLiteException& E) {
        ShowDatabaseException(nullptr, E);
    } catch (const EZELException& E) {
        ShowError(nullptr, E.Message());
    }
}

TExamList::~TExamList() = default;

// Creates exam_list only when it is absent. casestudy_mode defaults to 1, and LoadFromDataBase
// reads 1 as case study.
void TExamList::CreateTableIfMissing() {
    if (!FSQLiteDatabaseLink)
        return;
    FSQLiteDatabaseLink->CreateTableIfMissing(
        TableName, QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT,title TEXT,file_name TEXT,"
                                  "loaded_by_scan INTEGER,exam_launch_options BLOB DEFAULT NULL,training_mode "
                                  "INTEGER DEFAULT 0,exam_number TEXT,casestudy_mode INTEGER DEFAULT 1)")
                       .arg(TableName));
}

TExamItem* TExamList::GetExam(int AIndex) const {
    return AIndex >= 0 && AIndex < Count() ? FExams[size_t(AIndex)].get() : nullptr;
}

TExamItem* TExamList::AddExam(bool AAddToDB, const QString& AFileName, const QString& ATitle,
                              const QString& AExamNumber, bool ADoSelect, bool AMakeVisible, bool ALoadedByScan) {
    auto owned = std::make_unique<TExamItem>(ATitle, AFileName);
    TExamItem* item = owned.get();
    item->LoadedByScan = ALoadedByScan;
    item->ExamNumber = AExamNumber;
    FExams.push_back(std::move(owned));

    TExamListGrid* grid = FZELDrawGridLink;
    // Selection is checked before the new row exists. The first exam added is selected even with
    // ADoSelect false; later ones are selected only on request.
    bool anySelected = false;
    for (const auto& exam : FExams)
        if (exam->ListItem && exam->ListItem->Selected())
            anySelected = true;
    TExamListRow* row = grid->AddRow(item);
    item->ListItem = row;
    // Index is the row's position in the grid at the time it is added; RemoveSelected renumbers it
    // after deletions.
    item->Index = grid->RowCount() - 1;
    row->SetCaption(TruncateWithEllipsis(ATitle, ExamTitleMaxLength));
    row->SetFileName(AFileName);
    if (!anySelected || ADoSelect) {
        row->SetSelected(true);
        row->SetFocused(true);
        if (grid->RowCount() > 1)
            grid->SetCurrentRow(row);
        if (AMakeVisible)
            grid->MakeVisible(row);
    }
    // The database insert comes after the grid row exists, and its exception is not caught here.
    // From AddExamFromFile it is shown, but the item and row stay without an ID.
    if (AAddToDB)
        InsertExamItemToDataBase(item);
    grid->UpdateSelectedCells();
    return item;
}

TExamItem* TExamList::AddExamFromFile(const QString& AFileName, bool ADoSelect, bool AMakeVisible,
                                      bool ALoadedByScan) {
    try {
        QString title;
        // The reader lives only in this block, so it is destroyed before AddExam runs.
        QString number;
        {
            TZELReader reader(AFileName);
            // A file the reader cannot scan returns null with no message from this method.
            if (!reader.Scan(true))
                return nullptr;
            number = reader.ZELFileProperties().ExamNumber.trimmed();
            title = reader.ZELFileProperties().ExamTitle.trimmed();
        }
        // A non-empty exam number prefixes the title: number "A1" and title "Networks" give "A1
        // Networks".
        if (!number.isEmpty())
            title = number + QLatin1Char(' ') + title;
        return AddExam(true, AFileName, title, number, ADoSelect, AMakeVisible, ALoadedByScan);
    } catch (const ESQLiteException& E) {
        ShowDatabaseException(nullptr, E);
    } catch (const EZELException& E) {
        ShowError(nullptr, E.Message());
    } catch (const std::exception& E) {
        ShowError(nullptr, QString::fromLocal8Bit(E.what()));
    }
    return nullptr;
}

void TExamList::Select(TExamItem* AItem) {
    if (!AItem->ListItem)
        return;
    FZELDrawGridLink->SetCurrentRow(AItem->ListItem);
    AItem->ListItem->SetSelected(true);
    AItem->ListItem->SetFocused(true);
    FZELDrawGridLink->UpdateSelectedCells();
}

TExamItem* TExamList::AddExamSilent(const QString& AFileName, bool ADoSelect, bool AMakeVisible,
                                    bool ALoadedByScan) {
    // A missing file returns null. A file already listed, compared by exact path text, is not
    // added again; it is only selected when ADoSelect asks for it.
    if (!QFileInfo::exists(AFileName))
        return nullptr;
    TExamItem* item = IsExamPresent(AFileName);
    if (item) {
        if (ADoSelect)
            Select(item);
    } else {
        item = AddExamFromFile(AFileName, ADoSelect, AMakeVisible, ALoadedByScan);
    }
    if (item && AMakeVisible && item->ListItem)
        FZELDrawGridLink->MakeVisible(item->ListItem);
    return item;
}

void TExamList::AddExamFiles(const QStringList& AFileNames) {
    for (const QString& name : AFileNames) {
        const QFileInfo info(name);
        // Only existing files with the extension zel in any letter case are taken, so "exam.ZEL"
        // counts. Each one is selected but not scrolled into view.
        if (info.exists() && info.suffix().compare(QStringLiteral("zel"), Qt::CaseInsensitive) == 0)
            AddExamSilent(name, true, false, false);
    }
}

TExamItem* TExamList::AddChosenExamFile(const QString& AFileName) {
    const QString name = AFileName.trimmed();
    // The selection is saved before clearing it, so a file that fails to load gives the old
    // selection back.
    SaveSelection();
    DeselectAll();
    // The name is trimmed before the lookup, and the lookup compares the exact text. A path
    // spelled differently counts as a new exam.
    if (TExamItem* listed = IsExamPresent(name)) {
        Select(listed);
        ShowInformation(nullptr, LocalizedText(QStringLiteral("ALREADY_EXISTS_IN_EXAM_LIST")));
        return nullptr;
    }
    TExamItem* added = AddExamFromFile(name, true, false, false);
    if (!added)
        RestoreSelection();
    return added;
}

TExamItem* TExamList::IsExamPresent(const QString& AFileName) const {
    for (const auto& exam : FExams)
        if (exam->FileName() == AFileName)
            return exam.get();
    return nullptr;
}

void TExamList::RemoveSelected() {
    // The selected items are gathered first because the loop below erases from FExams.
    std::vector<TExamItem*> selected;
    for (const auto& exam : FExams)
        if (exam->ListItem && exam->ListItem->Selected())
            selected.push_back(exam.get());
    for (TExamItem* item : selected) {
        // The row goes only once its table row is gone, so a database that
        // refuses the delete leaves the entry where the user sees it.
        try {
            RemoveFromDB(item);
        } catch (const ESQLiteException& E) {
            ShowDatabaseException(nullptr, E);
            // EZELException is not caught here and would leave the remaining selected items
            // untouched.
            continue;
        }
        if (item->ListItem)
            FZELDrawGridLink->RemoveRow(item->ListItem);
        item->ListItem = nullptr;
        // Dropping the item from FSelectionList keeps RestoreSelection from reaching an item that
        // the next line destroys.
        std::erase(FSelectionList, item);
        std::erase_if(FExams, [item](const std::unique_ptr<TExamItem>& AExam) { return AExam.get() == item; });
    }
    // Renumbering makes each Index equal its position again. Removing entry 1 of 0,1,2 turns the
    // old 2 into 1.
    for (int i = 0; i < Count(); ++i)
        FExams[size_t(i)]->Index = i;
}

void TExamList::Update(TExamItem* AExamItem) {
    // Only title and file name are written, matched by the ID that InsertExamItemToDataBase took
    // from the last insert.
    if (!FSQLiteDatabaseLink || AExamItem->LoadedByScan)
        return;
    try {
        FSQLiteDatabaseLink->ExecSQL(
            QStringLiteral("UPDATE %1 SET title = ?, file_name = ? WHERE id = ?").arg(TableName),
            {AExamItem->Title(), AExamItem->FileName(), AExamItem->ID});
    } catch (const ESQLiteException& E) {
        ShowDatabaseException(nullptr, E);
    } catch (const EZELException& E) {
        ShowError(nullptr, E.Message());
    }
}

void TExamList::UpdateExamLaunchOptions(TExamItem* AExamItem) {
    if (!FSQLiteDatabaseLink || AExamItem->LoadedByScan)
        return;
    try {
        const TZELExamLaunchOptions& options = AExamItem->ZELExamLaunchOptions();
        TMemoryStream stream;
        options.SaveToStreamForDB(stream);
        FSQLiteDatabaseLink->UpdateBlob(
            QStringLiteral("UPDATE %1 SET exam_launch_options = ?, training_mode = ?, casestudy_mode = ? "
                           "WHERE id = ?")
                .arg(TableName),
            stream, {int(options.TrainingMode), int(options.ExamMode), AExamItem->ID});
        // The loaded flag is set only after the blob and both modes were written; a failure leaves
        // it as it was.
        AExamItem->ExamLaunchOptionsIsLoaded = true;
    } catch (const ESQLiteException& E) {
        ShowDatabaseException(nullptr, E);
    } catch (const EZELException& E) {
        ShowError(nullptr, E.Message());
    }
}

void TExamList::InsertExamItemToDataBase(TExamItem* AExamItem) {
    // Unlike the methods around it, this one lets ESQLiteException reach the caller.
    if (!FSQLiteDatabaseLink || AExamItem->LoadedByScan)
        return;
    FSQLiteDatabaseLink->ExecSQL(
        QStringLiteral("INSERT INTO %1 (title, file_name, loaded_by_scan, exam_number, casestudy_mode) "
                       "VALUES (?, ?, 0, ?, ?)")
            .arg(TableName),
        {AExamItem->Title(), AExamItem->FileName(), AExamItem->ExamNumber,
         int(AExamItem->ZELExamLaunchOptions().ExamMode)});
    // GetLastInsertRowID returns the AUTOINCREMENT id of the row just inserted; Update,
    // UpdateExamLaunchOptions and RemoveFromDB match rows by it.
    AExamItem->ID = int(FSQLiteDatabaseLink->GetLastInsertRowID());
}

void TExamList::RemoveFromDB(TExamItem* AExamItem) {
    if (!FSQLiteDatabaseLink || AExamItem->LoadedByScan)
        return;
    FSQLiteDatabaseLink->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(TableName), {AExamItem->ID});
}

bool TExamList::ExistsInDataBase(TExamItem* AExamItem) {
    if (!FSQLiteDatabaseLink)
        return false;
    // The match uses title, file name and the scan flag, not the ID, so an item with no stored ID
    // can still be found.
    const TSQLiteTable rows = FSQLiteDatabaseLink->GetTable(
        QStringLiteral("SELECT id FROM %1 WHERE title = ? AND file_name = ? AND loaded_by_scan = ?").arg(TableName),
        {AExamItem->Title(), AExamItem->FileName(), int(AExamItem->LoadedByScan)});
    return rows.RowCount() > 0;
}

void TExamList::LoadFromDataBase() {
    if (!FSQLiteDatabaseLink)
        return;
    const TSQLiteTable rows = FSQLiteDatabaseLink->GetTable(
        QStringLiteral("SELECT id, title, file_name, exam_launch_options, training_mode, exam_number, "
                       "casestudy_mode FROM %1")
            .arg(TableName));
    // A non-const copy is needed to move the cursor. Database errors from the query are not caught
    // here.
    TSQLiteTable table = rows;
    for (table.MoveFirst(); !table.Eof(); table.Next()) {
        // ADoSelect is false, so only the first row read is selected, because no row is selected
        // yet when it is added.
        TExamItem* item = AddExam(false, table.FieldAsString(2), table.FieldAsString(1), table.FieldAsString(5),
                                  false, true, false);
        item->ID = int(table.FieldAsInteger(0));
        if (!table.FieldIsNull(3)) {
            const QByteArray blob = table.FieldAsBytes(3);
            try {
                // The options are decoded into a local copy, so a blob that fails partway through
                // leaves the item's options unchanged.
                TZELExamLaunchOptions options;
                TMemoryStream stream(blob);
                options.ReadFromStreamForDB(stream);
                item->ZELExamLaunchOptions() = options;
                item->ZELExamLaunchOptionsFromCommandLine() = options;
                item->ExamLaunchOptionsIsLoaded = true;
            } catch (const EZELException&) {
                // Damaged options: the dialog opens with its defaults and
                // the next start stores sound ones over them.
            }
        }
        // Only a stored 1 means case study; 0 or any other value gives the standard mode.
        const TExamMode mode = table.FieldAsInteger(6) == 1 ? TExamMode::emCaseStudy : TExamMode::emStandard;
        item->ZELExamLaunchOptions().ExamMode = mode;
        item->ZELExamLaunchOptionsFromCommandLine().ExamMode = mode;
        // training_mode overrides the blob's value in ZELExamLaunchOptions only; the command-line
        // copy keeps what the blob held.
        item->ZELExamLaunchOptions().TrainingMode = table.FieldAsInteger(4) != 0;
    }
}

void TExamList::DeselectAll() {
    for (const auto& exam : FExams) {
        if (exam->ListItem) {
            exam->ListItem->SetSelected(false);
            exam->ListItem->SetFocused(false);
        }
    }
}

// Rows that are only focused are saved too; RestoreSelection gives each saved row both selected
// and focused back.
void TExamList::SaveSelection() {
    FSelectionList.clear();
    for (const auto& exam : FExams)
        if (exam->ListItem && (exam->ListItem->Selected() || exam->ListItem->Focused()))
            FSelectionList.push_back(exam.get());
}

void TExamList::RestoreSelection() {
    for (TExamItem* item : FSelectionList) {
        if (item->ListItem) {
            item->ListItem->SetSelected(true);
            item->ListItem->SetFocused(true);
        }
    }
}

void TExamList::Focus() { FZELDrawGridLink->Focus(); }

}  // namespace zel
