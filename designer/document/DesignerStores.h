#pragma once

// What the designer keeps between runs besides its window settings: the
// recent-files list (registry subkey "MRU", values MRU1 to MRU4, most
// recent first) and the Open dialog's last folder (table
// "designer_initial_dir", row 1). Values go into statements as bound
// parameters.

#include <QString>
#include <QStringList>

#include <functional>

namespace zel {

class TSQLiteDatabase;

class TMRUList {
public:
    static constexpr int MaxItems = 4;

    const QStringList& Items() const { return FItems; }
    // Puts the file first; an entry of the same path moves up; the list
    // keeps MaxItems entries.
    void Add(const QString& AFileName);
    void Remove(const QString& AFileName);
    void Clear();

    // AKey is the application key; the list lives in its subkey "MRU".
    void LoadFromRegistry(const QString& AKey);
    void SaveToRegistry(const QString& AKey) const;

    std::function<void()> OnChanged;

private:
    QStringList FItems;
};

// The Open dialog's folder: creates the table with its empty row when it is
// missing and returns the stored folder (empty when none).
QString ReadDesignerInitialDir(TSQLiteDatabase& ADatabase);
void StoreDesignerInitialDir(TSQLiteDatabase& ADatabase, const QString& AFolder);

}  // namespace zel
