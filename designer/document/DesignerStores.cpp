/*
 * Keeps the designer's recent-files list in the registry and the Open dialog's folder in an SQLite
 * table. TMRUList holds the list in memory and calls OnChanged after each change, so the owner can
 * rebuild its menu. The list is loaded and saved only when asked, with the application key. The
 * folder table is created on demand by both the read and the store, so either may come first.
 */
#include "designer/document/DesignerStores.h"

#include "platform/Registry.h"
#include "platform/SQLite.h"

#include <QDir>

namespace zel {

namespace {

// Compares paths after cleanPath, so "a/./b" and "a/b" count as one path; letter case still
// counts.
bool SamePath(const QString& A, const QString& B) { return QDir::cleanPath(A) == QDir::cleanPath(B); }

}  // namespace

// An empty name is ignored without notice. Any other name fires OnChanged, even when it was
// already first. Adding a fifth file drops the oldest.
void TMRUList::Add(const QString& AFileName) {
    if (AFileName.isEmpty())
        return;
    FItems.removeIf([&](const QString& AItem) { return SamePath(AItem, AFileName); });
    FItems.prepend(AFileName);
    while (FItems.size() > MaxItems)
        FItems.removeLast();
    if (OnChanged)
        OnChanged();
}

void TMRUList::Remove(const QString& AFileName) {
    // OnChanged fires only when an entry with the same path was removed.
    if (FItems.removeIf([&](const QString& AItem) { return SamePath(AItem, AFileName); }) && OnChanged)
        OnChanged();
}

void TMRUList::Clear() {
    FItems.clear();
    if (OnChanged)
        OnChanged();
}

void TMRUList::LoadFromRegistry(const QString& AKey) {
    // A missing key leaves the list empty, and OnChanged still fires.
    FItems.clear();
    TRegistry registry;
    if (registry.OpenKeyReadOnly(AKey + QStringLiteral("\\MRU"))) {
        for (int i = 1; i <= MaxItems; ++i) {
            const QString value = registry.ReadString(QStringLiteral("MRU%1").arg(i), QString());
            // Empty values are skipped, and so are exact repeats; repeats that differ only in form
            // are kept.
            if (!value.isEmpty() && !FItems.contains(value))
                FItems.append(value);
        }
    }
    if (OnChanged)
        OnChanged();
}

void TMRUList::SaveToRegistry(const QString& AKey) const {
    TRegistry registry;
    if (!registry.OpenKey(AKey + QStringLiteral("\\MRU"), true))
        return;
    // Values past the list's end are deleted. With two items, MRU1 and MRU2 are written, and MRU3
    // and MRU4 are removed if present. If the key cannot be opened or made, nothing is saved.
    for (int i = 1; i <= MaxItems; ++i) {
        const QString name = QStringLiteral("MRU%1").arg(i);
        if (i <= FItems.size())
            registry.WriteString(name, FItems.at(i - 1));
        else if (registry.ValueExists(name))
            registry.DeleteValue(name);
    }
}

namespace {

// Makes the one-row table when it is missing; true when it was made.
bool MakeInitialDirTable(TSQLiteDatabase& ADatabase) {
    // The creation callback adds the single row so that id 1 exists for the UPDATE in
    // StoreDesignerInitialDir.
    return ADatabase.CreateTableIfMissing(
        QStringLiteral("designer_initial_dir"),
        QStringLiteral("CREATE TABLE designer_initial_dir (id INTEGER PRIMARY KEY AUTOINCREMENT, initial_dir TEXT)"),
        [&] {
            ADatabase.ExecSQL(QStringLiteral("INSERT INTO designer_initial_dir (initial_dir) VALUES (?)"),
                              {QString()});
        });
}

}  // namespace

QString ReadDesignerInitialDir(TSQLiteDatabase& ADatabase) {
    // A table made just now holds only the empty folder, so there is no need to query it.
    if (MakeInitialDirTable(ADatabase))
        return QString();
    TSQLiteTable rows = ADatabase.GetTable(QStringLiteral("SELECT initial_dir FROM designer_initial_dir WHERE id = 1"));
    return rows.Count() > 0 ? rows.FieldAsString(0) : QString();
}

void StoreDesignerInitialDir(TSQLiteDatabase& ADatabase, const QString& AFolder) {
    // A file may be saved before the open dialog ever read the table.
    MakeInitialDirTable(ADatabase);
    // Relies on row 1, which MakeInitialDirTable guarantees.
    ADatabase.ExecSQL(QStringLiteral("UPDATE designer_initial_dir SET initial_dir = ? WHERE id = 1"), {AFolder});
}

}  // namespace zel
