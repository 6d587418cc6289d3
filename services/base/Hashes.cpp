/*
 * Provides blank trimming, a string-keyed hash that maps each key to an item index, and a parser
 * for key=value lines that fills a TCstStringHash or looks up one key. THash keeps its records in
 * buckets picked by the low bits of each key's hash. It calls FClearItem, FMoveItem, FTrimItems
 * and FClearItems so the items kept by index stay in step, while TCstStringHash and TIntegerHash
 * grow their f_Items in FSetItem. Freed indices are reused, and Compact closes the holes they
 * leave. Iteration is Restart, then Next or Previous, then CurrentKey; any add, delete or rename
 * after Restart makes these throw until Restart is called again.
 */
#include "services/base/Hashes.h"

namespace zel {

namespace {

// Messages of the EHashIterateError thrown by Next, Previous and CurrentKey; Previous reuses the
// Next message.
const char* const kModifiedNext = "Cannot get Next as the hash has been modified since Restart was called";
const char* const kModifiedCurrentKey = "Cannot find CurrentKey as the hash has been modified since Restart was called";
const char* const kNoCurrentKey = "Cannot find CurrentKey as Next has not yet been called after Restart";

// Every code unit up to 32 counts as blank: the control characters and the space.
bool IsBlank(QChar AChar) { return AChar.unicode() <= 32; }

}  // namespace

QString TrimLeftBlanks(const QString& AText) {
    qsizetype from = 0;
    while (from < AText.size() && IsBlank(AText[from]))
        ++from;
    return AText.mid(from);
}

QString TrimRightBlanks(const QString& AText) {
    qsizetype to = AText.size();
    while (to > 0 && IsBlank(AText[to - 1]))
        --to;
    return AText.left(to);
}

// Trims the right end first, so the left trim walks only what is left.
QString TrimBlanks(const QString& AText) { return TrimLeftBlanks(TrimRightBlanks(AText)); }

// ---- THash ----

THash::THash() {
    // The bucket count is a power of two, so masking a hash with count - 1 picks a bucket, and the
    // last bucket is count - 1.
    f_CurrentItemCount = 1 << f_CurrentItemShift;
    f_CurrentItemMask = f_CurrentItemCount - 1;
    f_CurrentItemMaxIdx = f_CurrentItemCount - 1;
    f_Keys.resize(size_t(f_CurrentItemCount));
}

// Empty keys are refused here, so no stored key is ever empty; CurrentKey relies on this to tell
// "no key yet" apart.
uint32_t THash::HashOf(const QString& AKey) {
    if (AKey.isEmpty())
        throw EHashInvalidKeyError(QStringLiteral("Key cannot be an empty string"));
    // Example: for "A" (65), the shift gives 0x23456700, adding 65 gives 0x23456741, and the top
    // nibble 0x2 ORs in 0x20, giving 0x23456761.
    uint32_t h = 0x12345670;
    for (const QChar c : AKey) {
        h = (h << 4) + c.unicode();
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h |= g >> 24;
    }
    return h;
}

void THash::RaiseNotFound(const QString& AKey) {
    throw EHashFindError(QStringLiteral("Key \"%1\" not found").arg(AKey));
}

// Looks only in the bucket from the hash's low bits, and leaves ABucket set even on failure, so
// callers can append there.
bool THash::Find(const QString& AKey, uint32_t AHash, int& ABucket, int& APlace) const {
    ABucket = int(AHash & uint32_t(f_CurrentItemMask));
    const QVector<THashRecord>& bucket = f_Keys[size_t(ABucket)];
    // The kept hashes tell most keys of the bucket apart before their texts.
    for (int i = 0; i < bucket.size(); ++i)
        if (bucket[i].Hash == AHash && bucket[i].Key == AKey) {
            APlace = i;
            return true;
        }
    return false;
}

int THash::FindItemIndex(const QString& AKey) const {
    int bucket = 0, place = 0;
    if (!Find(AKey, HashOf(AKey), bucket, place))
        return -1;
    return f_Keys[size_t(bucket)][place].ItemIndex;
}

int THash::ItemIndexOf(const QString& AKey) const {
    const int index = FindItemIndex(AKey);
    if (index < 0)
        RaiseNotFound(AKey);
    return index;
}

// Gives the index of an existing key, or registers the key and gives a new index; this is how both
// hashes' FSetItem add keys.
int THash::ItemIndexForSet(const QString& AKey) {
    const uint32_t hash = HashOf(AKey);
    int bucket = 0, place = 0;
    return Find(AKey, hash, bucket, place) ? f_Keys[size_t(bucket)][place].ItemIndex : AddKey(AKey, hash);
}

bool THash::Exists(const QString& AKey) const { return FindItemIndex(AKey) >= 0; }

int THash::AddKey(const QString& AKey, uint32_t AHash) {
    int index;
    // The index freed most recently is reused first; otherwise the item array grows by one past
    // FIndexMax().
    if (!f_SpareItems.isEmpty()) {
        index = f_SpareItems.takeLast();
    } else {
        index = FIndexMax() + 1;
    }
    f_Keys[size_t(AHash & uint32_t(f_CurrentItemMask))].append(THashRecord{AHash, index, AKey});
    ++FRecordCount;
    // Adding a record ends the running iteration; Restart must be called before Next, Previous or
    // CurrentKey.
    f_NextAllowed = false;
    return index;
}

// Moves the bucket's last record into the gap, so removal is constant time but the order inside
// the bucket, and so Next's order, changes.
void THash::RemoveRecord(int ABucket, int APlace) {
    QVector<THashRecord>& bucket = f_Keys[size_t(ABucket)];
    if (APlace != bucket.size() - 1)
        bucket[APlace] = bucket.last();
    bucket.removeLast();
    --FRecordCount;
}

// Throws EHashFindError for a missing key; the item is cleared and its index kept as a spare
// before the record goes.
void THash::Delete(const QString& AKey) {
    int bucket = 0, place = 0;
    if (!Find(AKey, HashOf(AKey), bucket, place))
        RaiseNotFound(AKey);
    f_NextAllowed = false;
    const int index = f_Keys[size_t(bucket)][place].ItemIndex;
    FClearItem(index);
    f_SpareItems.append(index);
    RemoveRecord(bucket, place);
    CompactIfWorthIt();
}

void THash::Rename(const QString& AKey, const QString& ANewName) {
    // The new name is hashed before anything changes, so an empty new name throws with the hash
    // untouched.
    const uint32_t newHash = HashOf(ANewName);
    int bucket = 0, place = 0;
    if (!Find(AKey, HashOf(AKey), bucket, place))
        RaiseNotFound(AKey);
    f_NextAllowed = false;
    const int index = f_Keys[size_t(bucket)][place].ItemIndex;
    // The old record goes first, so renaming a key to itself simply re-adds the record.
    RemoveRecord(bucket, place);

    int newBucket = 0, newPlace = 0;
    // When the new name already exists, its own item is cleared and freed, and the record takes
    // over the renamed key's item; the record count ends one lower.
    if (Find(ANewName, newHash, newBucket, newPlace)) {
        THashRecord& record = f_Keys[size_t(newBucket)][newPlace];
        FClearItem(record.ItemIndex);
        f_SpareItems.append(record.ItemIndex);
        record.ItemIndex = index;
    } else {
        // Find left newBucket set to the new hash's bucket, which is where the record belongs.
        f_Keys[size_t(newBucket)].append(THashRecord{newHash, index, ANewName});
        ++FRecordCount;
    }
    CompactIfWorthIt();
}

void THash::Clear() {
    FClearItems();
    f_SpareItems.clear();
    for (auto& bucket : f_Keys)
        bucket.clear();
    FRecordCount = 0;
}

void THash::CompactIfWorthIt() {
    // Compacts only with 100 or more spares and fewer spares than twice FIndexMax(); for example,
    // 100 spares among 200 items (FIndexMax 199) qualify.
    if (f_AllowCompact && f_SpareItems.size() >= 100 && f_SpareItems.size() < 2 * FIndexMax())
        Compact();
}

void THash::Compact() {
    if (!f_AllowCompact)
        return;
    // Example: with items 0 to 4 and spares 1 and 3, item 4 moves to 1 and the top trims to 3
    // items, so records holding 4 now hold 1.
    const int count = FIndexMax() + 1;
    std::vector<bool> spare(size_t(std::max(count, 0)), false);
    for (int index : f_SpareItems)
        if (index >= 0 && index < count)
            spare[size_t(index)] = true;
    std::vector<int> map(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        map[size_t(i)] = i;

    // Fill the holes at the bottom with the values from the top.
    int j = 0, i = count - 1;
    while (j < i) {
        if (spare[size_t(j)]) {
            while (i > j && spare[size_t(i)])
                --i;
            if (i <= j)
                break;
            // i is the highest index still in use above the hole j, so each move fills a bottom
            // hole from the top.
            FMoveItem(i, j);
            spare[size_t(j)] = false;
            spare[size_t(i)] = true;
            map[size_t(i)] = j;
        }
        ++j;
    }
    // Everything past the last used index is a spare after the moves, so it is trimmed away.
    int used = count;
    while (used > 0 && spare[size_t(used - 1)])
        --used;
    FTrimItems(used);
    // No spares are left, and each record's index goes through map, which sends moved items to
    // their new place and leaves the rest as they were.
    f_SpareItems.clear();
    for (auto& bucket : f_Keys)
        for (THashRecord& record : bucket)
            record.ItemIndex = map[size_t(record.ItemIndex)];
}

void THash::Restart() {
    f_CurrentIterator = THashIterator();
    f_CurrentKey.clear();
    f_NextAllowed = true;
}

// Walks the buckets in order and each bucket from front to back; cx stays one past the key just
// given, so a Previous right after a Next gives the same key again.
bool THash::Next() {
    if (!f_NextAllowed)
        throw EHashIterateError(QString::fromLatin1(kModifiedNext));
    THashIterator& it = f_CurrentIterator;
    if (it.ck < 0) {
        it.ck = 0;
        it.cx = 0;
    }
    while (it.ck <= f_CurrentItemMaxIdx) {
        const QVector<THashRecord>& bucket = f_Keys[size_t(it.ck)];
        if (it.cx >= 0 && it.cx < bucket.size()) {
            f_CurrentKey = bucket[it.cx].Key;
            ++it.cx;
            return true;
        }
        ++it.ck;
        it.cx = 0;
    }
    return false;
}

bool THash::Previous() {
    if (!f_NextAllowed)
        throw EHashIterateError(QString::fromLatin1(kModifiedNext));
    THashIterator& it = f_CurrentIterator;
    // Starting past the last bucket means starting after its last record.
    if (it.ck > f_CurrentItemMaxIdx) {
        it.ck = f_CurrentItemMaxIdx;
        it.cx = int(f_Keys[size_t(it.ck)].size());
    }
    while (it.ck >= 0) {
        const QVector<THashRecord>& bucket = f_Keys[size_t(it.ck)];
        --it.cx;
        if (it.cx >= 0 && it.cx < bucket.size()) {
            f_CurrentKey = bucket[it.cx].Key;
            return true;
        }
        --it.ck;
        // Setting cx to the size of the previous bucket lets the next decrement land on its last
        // record.
        it.cx = it.ck >= 0 ? int(f_Keys[size_t(it.ck)].size()) : 0;
    }
    return false;
}

QString THash::CurrentKey() const {
    if (!f_NextAllowed)
        throw EHashIterateError(QString::fromLatin1(kModifiedCurrentKey));
    // The key stays empty after Restart until Next or Previous finds one, since stored keys are
    // never empty.
    if (f_CurrentKey.isEmpty())
        throw EHashIterateError(QString::fromLatin1(kNoCurrentKey));
    return f_CurrentKey;
}

// ---- TCstStringHash ----

QString TCstStringHash::FGetItem(const QString& AKey) const { return f_Items[ItemIndexOf(AKey)]; }

void TCstStringHash::FSetItem(const QString& AKey, const QString& AValue) {
    const int index = ItemIndexForSet(AKey);
    // A new index may lie past the end of the array, which then grows to hold it; reused indices
    // already fit.
    if (index >= f_Items.size())
        f_Items.resize(index + 1);
    f_Items[index] = AValue;
}

// ---- TIntegerHash ----

int TIntegerHash::FGetItem(const QString& AKey) const { return f_Items[ItemIndexOf(AKey)]; }

void TIntegerHash::FSetItem(const QString& AKey, int AValue) {
    const int index = ItemIndexForSet(AKey);
    if (index >= f_Items.size())
        f_Items.resize(index + 1);
    f_Items[index] = AValue;
}

// ---- key=value lines ----

namespace {

// The walk below reads lines of text (QStringView) or of UTF-8 bytes
// (QByteArrayView): blanks, '=', '#' and '\\' are ASCII, and no byte of a
// longer UTF-8 character is below 128, so both find the same entries.
bool IsBlankUnit(QChar AUnit) { return IsBlank(AUnit); }
bool IsBlankUnit(char AUnit) { return uchar(AUnit) <= 32; }
// Unit, ViewOf, TextOf and ToText pick the right character, view and text form for each of the two
// line types, so one template covers both.
QChar Unit(QStringView, char AChar) { return QLatin1Char(AChar); }
char Unit(QByteArrayView, char AChar) { return AChar; }
QStringView ViewOf(const QString& ALine) { return ALine; }
QStringView ViewOf(QStringView ALine) { return ALine; }
QByteArrayView ViewOf(QByteArrayView ALine) { return ALine; }
QStringView TextOf(QStringView AText) { return AText; }
QString TextOf(QByteArrayView AText) { return QString::fromUtf8(AText); }
QString ToText(QStringView AText) { return AText.toString(); }
QString ToText(QByteArrayView AText) { return QString::fromUtf8(AText); }

template <class TView>
TView TrimLeftView(TView AText) {
    qsizetype from = 0;
    while (from < AText.size() && IsBlankUnit(AText[from]))
        ++from;
    return AText.sliced(from);
}

template <class TView>
TView TrimRightView(TView AText) {
    qsizetype to = AText.size();
    while (to > 0 && IsBlankUnit(AText[to - 1]))
        --to;
    return AText.first(to);
}

// Walks key=value lines, handing each entry to ASink as its trimmed key, its
// trimmed first value line and the range of its continuation lines; the
// texts are made only where the sink wants them.
template <class TLines, class TSink>
void WalkKeyValueLines(const TLines& ALines, TSink ASink) {
    const qsizetype n = ALines.size();
    qsizetype i = 0;
    while (i < n) {
        const auto line = ViewOf(ALines[i++]);
        // Lines whose first non-blank character is '#' are comments; lines without '=' are skipped
        // as well.
        if (TrimLeftView(line).startsWith(Unit(line, '#')))
            continue;
        // The key ends at the first '=', so later '=' signs belong to the value; a line starting
        // with '=' gives an empty key, which HashOf rejects.
        const qsizetype equals = line.indexOf(Unit(line, '='));
        if (equals < 0)
            continue;
        const auto key = TrimLeftView(TrimRightView(line.first(equals)));
        const auto value = TrimLeftView(TrimRightView(line.sliced(equals + 1)));
        const qsizetype from = i;
        // A value ending in a backslash takes the following lines until one that, trimmed at the
        // right, has no backslash, or until the lines run out.
        if (value.endsWith(Unit(value, '\\'))) {
            auto lastLine = value;
            while (i < n && lastLine.endsWith(Unit(value, '\\')))
                lastLine = TrimRightView(ViewOf(ALines[i++]));
        }
        ASink(key, value, from, i);
    }
}

// The value of an entry: its first line without the backslash, then each
// continuation line after a line break, trimmed at the right and without
// its own backslash.
template <class TLines, class TView>
QString EntryValue(const TLines& ALines, TView AValue, qsizetype AFrom, qsizetype ATo) {
    // Example: "a = x\", "  y \", "z" gives "x", then "  y " and "z", each after CR LF; left
    // blanks and blanks before a backslash stay.
    if (!AValue.endsWith(Unit(AValue, '\\')))
        return ToText(AValue);
    QString result = ToText(AValue.chopped(1));
    for (qsizetype k = AFrom; k < ATo; ++k) {
        TView piece = TrimRightView(ViewOf(ALines[k]));
        if (piece.endsWith(Unit(piece, '\\')))
            piece.chop(1);
        result += QLatin1String("\r\n");
        result += TextOf(piece);
    }
    return result;
}

template <class TLines>
void ParseLines(const TLines& ALines, TCstStringHash& ATable) {
    // A key met again overwrites the earlier value through FSetItem, so the last entry wins.
    WalkKeyValueLines(ALines, [&](QStringView AKey, QStringView AValue, qsizetype AFrom, qsizetype ATo) {
        ATable.FSetItem(AKey.toString(), EntryValue(ALines, AValue, AFrom, ATo));
    });
}

}  // namespace

void ParseKeyValueLines(const QStringList& AStringList, TCstStringHash& ACstStringHash) {
    ParseLines(AStringList, ACstStringHash);
}

void ParseKeyValueLineViews(const TLineViews& ALines, TCstStringHash& ACstStringHash) {
    ParseLines(ALines, ACstStringHash);
}

std::optional<QString> ValueOfKeyInLines(const TLineViews& ALines, const QString& AKey) {
    std::optional<QString> result;
    // Keys are compared exactly and every entry is walked, so when a key repeats the last entry's
    // value is returned; no entry gives an empty optional.
    WalkKeyValueLines(ALines, [&](QStringView AEntryKey, QStringView AValue, qsizetype AFrom, qsizetype ATo) {
        if (AEntryKey == AKey)
            result = EntryValue(ALines, AValue, AFrom, ATo);
    });
    return result;
}

std::optional<QString> ValueOfKeyInUtf8Lines(const QList<QByteArrayView>& ALines, QLatin1StringView AKey) {
    // The Latin-1 key is compared byte for byte with the UTF-8 keys of the lines.
    const QByteArrayView key(AKey.data(), AKey.size());
    std::optional<QString> result;
    WalkKeyValueLines(ALines, [&](QByteArrayView AEntryKey, QByteArrayView AValue, qsizetype AFrom, qsizetype ATo) {
        if (AEntryKey == key)
            result = EntryValue(ALines, AValue, AFrom, ATo);
    });
    return result;
}

}  // namespace zel
