#pragma once

#include "platform/ZELException.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zel {

class EHashError : public EZELException {
public:
    using EZELException::EZELException;
};

class EHashFindError : public EHashError {
public:
    using EHashError::EHashError;
};

class EHashIterateError : public EHashError {
public:
    using EHashError::EHashError;
};

class EHashInvalidKeyError : public EHashError {
public:
    using EHashError::EHashError;
};

// One key entry of a bucket.
struct THashRecord {
    uint32_t Hash = 0;
    int ItemIndex = 0;
    QString Key;
};

// Position of an iteration: bucket index (-1 before the first step) and the
// place inside that bucket.
struct THashIterator {
    int ck = -1;
    int cx = 0;
};

// String-keyed table with a fixed set of 128 buckets. The values live in the
// subclass's array, addressed by each record's ItemIndex; slots freed by
// deletions are reused before the array grows.
class THash {
public:
    THash();
    virtual ~THash() = default;
    THash(const THash&) = delete;
    THash& operator=(const THash&) = delete;

    bool Exists(const QString& AKey) const;
    void Delete(const QString& AKey);
    // Moves the value of AKey to ANewName; a value ANewName had is dropped.
    void Rename(const QString& AKey, const QString& ANewName);
    void Clear();
    void Compact();

    void Restart();
    bool Next();
    bool Previous();
    QString CurrentKey() const;
    THashIterator NewIterator() const { return THashIterator(); }

    int ItemCount() const { return FRecordCount; }
    bool AllowCompact() const { return f_AllowCompact; }
    void SetAllowCompact(bool AValue) { f_AllowCompact = AValue; }
    THashIterator CurrentIterator() const { return f_CurrentIterator; }
    void SetCurrentIterator(const THashIterator& AValue) { f_CurrentIterator = AValue; }

    // The hash every key goes through; an empty key is refused.
    static uint32_t HashOf(const QString& AKey);

protected:
    // Value-array operations the subclasses fill in.
    virtual void FClearItem(int AIndex) = 0;
    virtual void FMoveItem(int AFrom, int ATo) = 0;
    virtual void FTrimItems(int ACount) = 0;
    virtual void FClearItems() = 0;
    virtual int FIndexMax() const = 0;

    // Index of the value slot of AKey, or -1.
    int FindItemIndex(const QString& AKey) const;
    // Index of the value slot of AKey; raises EHashFindError when it has none.
    int ItemIndexOf(const QString& AKey) const;
    // Index of the value slot for storing under AKey: its own, or for a new
    // key a spare slot when there is one, else one past the highest. The
    // subclass then stores the value there, growing its array when needed.
    int ItemIndexForSet(const QString& AKey);
    [[noreturn]] static void RaiseNotFound(const QString& AKey);

private:
    bool Find(const QString& AKey, uint32_t AHash, int& ABucket, int& APlace) const;
    int AddKey(const QString& AKey, uint32_t AHash);
    void RemoveRecord(int ABucket, int APlace);
    void CompactIfWorthIt();

    std::vector<QVector<THashRecord>> f_Keys;
    int f_CurrentItemShift = 7;
    int f_CurrentItemCount = 128;
    int f_CurrentItemMask = 127;
    int f_CurrentItemMaxIdx = 127;
    QVector<int> f_SpareItems;
    bool f_NextAllowed = false;
    QString f_CurrentKey;
    bool f_AllowCompact = true;
    THashIterator f_CurrentIterator;
    int FRecordCount = 0;
};

// Key-to-text table; the texts of every language live in one.
class TCstStringHash : public THash {
public:
    TCstStringHash() = default;
    ~TCstStringHash() override = default;

    QString FGetItem(const QString& AKey) const;
    void FSetItem(const QString& AKey, const QString& AValue);
    QString Items(const QString& AKey) const { return FGetItem(AKey); }

protected:
    void FClearItem(int AIndex) override { f_Items[AIndex].clear(); }
    void FMoveItem(int AFrom, int ATo) override { f_Items[ATo] = std::move(f_Items[AFrom]); f_Items[AFrom].clear(); }
    void FTrimItems(int ACount) override { f_Items.resize(ACount); }
    void FClearItems() override { f_Items.clear(); }
    int FIndexMax() const override { return int(f_Items.size()) - 1; }

private:
    QVector<QString> f_Items;
};

class TIntegerHash : public THash {
public:
    TIntegerHash() = default;
    ~TIntegerHash() override = default;

    int FGetItem(const QString& AKey) const;
    void FSetItem(const QString& AKey, int AValue);
    int Items(const QString& AKey) const { return FGetItem(AKey); }

protected:
    void FClearItem(int AIndex) override { f_Items[AIndex] = 0; }
    void FMoveItem(int AFrom, int ATo) override { f_Items[ATo] = f_Items[AFrom]; f_Items[AFrom] = 0; }
    void FTrimItems(int ACount) override { f_Items.resize(ACount); }
    void FClearItems() override { f_Items.clear(); }
    int FIndexMax() const override { return int(f_Items.size()) - 1; }

private:
    QVector<int> f_Items;
};

// Table of objects it owns: replacing, deleting, renaming over and clearing
// free them. In ODT import mode a missing key gives nullptr instead of an
// error and the table leaves its objects alive when it is destroyed.
template <class T>
class TObjectHash : public THash {
public:
    TObjectHash() = default;
    ~TObjectHash() override {
        if (FODTImportMode)
            for (auto& item : f_Items)
                (void)item.release();
    }

    T* FGetItem(const QString& AKey) const {
        const int index = FindItemIndex(AKey);
        if (index < 0) {
            if (FODTImportMode)
                return nullptr;
            RaiseNotFound(AKey);
        }
        return f_Items[size_t(index)].get();
    }
    // Takes ownership of AValue.
    void FSetItem(const QString& AKey, T* AValue) {
        const int index = ItemIndexForSet(AKey);
        if (index >= int(f_Items.size()))
            f_Items.resize(size_t(index) + 1);
        if (f_Items[size_t(index)].get() != AValue)
            f_Items[size_t(index)].reset(AValue);
    }
    T* Items(const QString& AKey) const { return FGetItem(AKey); }

    bool ODTImportMode() const { return FODTImportMode; }
    void SetODTImportMode(bool AValue) { FODTImportMode = AValue; }

protected:
    void FClearItem(int AIndex) override { f_Items[size_t(AIndex)].reset(); }
    void FMoveItem(int AFrom, int ATo) override { f_Items[size_t(ATo)] = std::move(f_Items[size_t(AFrom)]); }
    void FTrimItems(int ACount) override { f_Items.resize(size_t(ACount)); }
    void FClearItems() override { f_Items.clear(); }
    int FIndexMax() const override { return int(f_Items.size()) - 1; }

private:
    std::vector<std::unique_ptr<T>> f_Items;
    bool FODTImportMode = false;
};

// Blanks of the language-pack format are the characters up to code 32; these
// trim them from both ends, the start or the end.
QString TrimBlanks(const QString& AText);
QString TrimLeftBlanks(const QString& AText);
QString TrimRightBlanks(const QString& AText);

// Reads key=value lines into the table: "#" starts a comment line, a line
// without "=" is skipped, key and value are trimmed, a value ending in a
// backslash continues on the following lines, a later key replaces an
// earlier one.
void ParseKeyValueLines(const QStringList& AStringList, TCstStringHash& ACstStringHash);
// The same on lines that point into texts kept elsewhere.
using TLineViews = QList<QStringView>;
void ParseKeyValueLineViews(const TLineViews& ALines, TCstStringHash& ACstStringHash);
// The value ParseKeyValueLines would leave under AKey, found without making
// the table; none when no line sets it.
std::optional<QString> ValueOfKeyInLines(const TLineViews& ALines, const QString& AKey);
// The same for lines of UTF-8 text: AKey compared as bytes, the value alone
// decoded. Equal to ValueOfKeyInLines over the decoded lines.
std::optional<QString> ValueOfKeyInUtf8Lines(const QList<QByteArrayView>& ALines, QLatin1StringView AKey);

}  // namespace zel
