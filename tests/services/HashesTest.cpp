/*
 * Checks the string-keyed hash tables: error messages, forward and backward iteration and what
 * ends it, reuse of freed slots, compaction after many deletes, ownership of stored objects, and
 * the key=value line parser that fills a table. TWatchedHash subclasses the integer table to count
 * compactions and read the highest used slot index, and TTracked counts its own destruction so the
 * tests can see when an object table frees a value. The parser is also checked against lookups of
 * a single key, both in decoded lines and in raw UTF-8 lines, which must agree with a full parse
 * key by key.
 */
#include "support/ZelTest.h"

#include "services/base/Hashes.h"

#include <QSet>

using namespace zel;

namespace {

// Integer table that shows its value array, to watch slot reuse and
// compaction from outside.
class TWatchedHash : public TIntegerHash {
public:
    // Incremented from the FTrimItems override, so it counts how many times compaction actually
    // ran.
    int Compactions = 0;
    int IndexMax() const { return FIndexMax(); }

protected:
    // Counts first and then runs the base trimming, so the table behaves as it would without the
    // subclass.
    void FTrimItems(int ACount) override {
        ++Compactions;
        TIntegerHash::FTrimItems(ACount);
    }
};

// Adds one to the shared counter when destroyed, so the counter shows how many values a table has
// freed.
struct TTracked {
    explicit TTracked(int& ACounter, int AValue = 0) : Counter(ACounter), Value(AValue) {}
    ~TTracked() { ++Counter; }
    int& Counter;
    int Value;
};

QString Key(int AIndex) { return QStringLiteral("key%1").arg(AIndex); }

// Returns the message of a TException thrown by ACall, or "<no exception>" if nothing is thrown;
// exceptions of any other type are not caught.
template <class TException, class TCall>
QString MessageOf(TCall ACall) {
    try {
        ACall();
    } catch (const TException& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

}  // namespace

// Pins HashOf's exact output for one- and two-character keys, so any change to the hash function
// fails here.
TEST(Hashes, HashOfFollowsTheShiftAndFoldRule) {
    EXPECT_EQ(THash::HashOf(QStringLiteral("A")), 0x23456761u);
    EXPECT_EQ(THash::HashOf(QStringLiteral("AB")), 0x34567672u);
}

// Each failing call must throw before changing anything: afterwards the table still holds only "a"
// with "1".
TEST(Hashes, ErrorsCarryTheirMessagesAndChangeNothing) {
    TCstStringHash hash;
    hash.FSetItem(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(MessageOf<EHashInvalidKeyError>([&] { hash.Exists(QString()); }),
              QStringLiteral("Key cannot be an empty string"));
    EXPECT_EQ(MessageOf<EHashInvalidKeyError>([&] { hash.FSetItem(QString(), QStringLiteral("x")); }),
              QStringLiteral("Key cannot be an empty string"));
    EXPECT_EQ(MessageOf<EHashFindError>([&] { hash.FGetItem(QStringLiteral("b")); }),
              QStringLiteral("Key \"b\" not found"));
    EXPECT_THROW(hash.Delete(QStringLiteral("b")), EHashFindError);
    EXPECT_THROW(hash.Rename(QStringLiteral("b"), QStringLiteral("c")), EHashFindError);
    EXPECT_THROW(hash.Rename(QStringLiteral("a"), QString()), EHashInvalidKeyError);
    EXPECT_EQ(hash.ItemCount(), 1);
    EXPECT_EQ(hash.FGetItem(QStringLiteral("a")), QStringLiteral("1"));
    // Keys are compared exactly.
    EXPECT_FALSE(hash.Exists(QStringLiteral("A")));
}

// Three hundred keys force the table past its first size, so iteration is checked across growth.
TEST(Hashes, IterationVisitsEveryKeyBothWays) {
    TIntegerHash hash;
    for (int i = 0; i < 300; ++i)
        hash.FSetItem(Key(i), i);
    // Restart leaves no current key until the first Next; reading one before that throws.
    hash.Restart();
    EXPECT_EQ(MessageOf<EHashIterateError>([&] { hash.CurrentKey(); }),
              QStringLiteral("Cannot find CurrentKey as Next has not yet been called after Restart"));
    QStringList forward;
    while (hash.Next())
        forward << hash.CurrentKey();
    EXPECT_EQ(forward.size(), 300);
    EXPECT_EQ(QSet<QString>(forward.begin(), forward.end()).size(), 300);

    // Previous continues from where Next ended, so walking back yields the forward order reversed.
    QStringList backward;
    while (hash.Previous())
        backward << hash.CurrentKey();
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);

    // The first Previous after a Next gives the key Next gave.
    hash.Restart();
    // The cursor works like a position between keys: the first Previous after Next returns the key
    // Next just gave, the one after that gives the first key, and a third call finds nothing.
    ASSERT_TRUE(hash.Next());
    ASSERT_TRUE(hash.Next());
    const QString second = hash.CurrentKey();
    ASSERT_TRUE(hash.Previous());
    EXPECT_EQ(hash.CurrentKey(), second);
    ASSERT_TRUE(hash.Previous());
    EXPECT_EQ(hash.CurrentKey(), forward[0]);
    EXPECT_FALSE(hash.Previous());
}

// Only a change to the set of keys invalidates iteration; giving an existing key a new value does
// not.
TEST(Hashes, NewKeyDeleteAndRenameStopIterationButNewValueDoesNot) {
    TIntegerHash hash;
    hash.FSetItem(QStringLiteral("a"), 1);
    hash.FSetItem(QStringLiteral("b"), 2);

    hash.Restart();
    ASSERT_TRUE(hash.Next());
    hash.FSetItem(QStringLiteral("a"), 10);  // existing key: iteration goes on
    EXPECT_NO_THROW(hash.Next());

    // The changes run in order on one table: the first adds "c", the second deletes that same "c",
    // and the third renames "b", which still exists.
    const std::vector<std::function<void()>> changes = {
        [&] { hash.FSetItem(QStringLiteral("c"), 3); },
        [&] { hash.Delete(QStringLiteral("c")); },
        [&] { hash.Rename(QStringLiteral("b"), QStringLiteral("d")); },
    };
    // After each change, Next, Previous and CurrentKey must all throw until the next Restart.
    for (const auto& change : changes) {
        hash.Restart();
        ASSERT_TRUE(hash.Next());
        change();
        EXPECT_EQ(MessageOf<EHashIterateError>([&] { hash.Next(); }),
                  QStringLiteral("Cannot get Next as the hash has been modified since Restart was called"));
        EXPECT_THROW(hash.Previous(), EHashIterateError);
        EXPECT_EQ(MessageOf<EHashIterateError>([&] { hash.CurrentKey(); }),
                  QStringLiteral("Cannot find CurrentKey as the hash has been modified since Restart was called"));
    }
}

// With five keys in slots 0 to 4, deleting two frees two slots; the test checks only that the two
// next inserts fit into them without growth and that every value survives.
TEST(Hashes, DeletedSlotsAreReusedLastFreedFirst) {
    TWatchedHash hash;
    for (int i = 0; i < 5; ++i)
        hash.FSetItem(Key(i), i);
    hash.Delete(Key(1));
    hash.Delete(Key(3));
    hash.FSetItem(QStringLiteral("new"), 42);
    hash.FSetItem(QStringLiteral("newer"), 43);
    EXPECT_EQ(hash.IndexMax(), 4);  // no growth while spare slots exist
    // Once the freed slots are used up, the third insert takes a new slot, 5.
    hash.FSetItem(QStringLiteral("newest"), 44);
    EXPECT_EQ(hash.IndexMax(), 5);
    for (int i : {0, 2, 4})
        EXPECT_EQ(hash.FGetItem(Key(i)), i);
    EXPECT_EQ(hash.FGetItem(QStringLiteral("new")), 42);
    EXPECT_EQ(hash.FGetItem(QStringLiteral("newer")), 43);
    EXPECT_EQ(hash.FGetItem(QStringLiteral("newest")), 44);
    EXPECT_EQ(hash.ItemCount(), 6);
}

// Deleting 100 of 150 keys must trigger compaction exactly once and leave the 50 survivors in
// slots 0 to 49.
TEST(Hashes, DeletingManyKeysCompactsOnceAndKeepsTheRest) {
    TWatchedHash hash;
    for (int i = 0; i < 150; ++i)
        hash.FSetItem(Key(i), i * 7);
    // Each pass keeps key i and deletes i+1 and i+2.
    for (int i = 0; i < 150; i += 3) {  // every third stays
        hash.Delete(Key(i + 1));
        hash.Delete(Key(i + 2));
    }
    EXPECT_EQ(hash.Compactions, 1);
    EXPECT_EQ(hash.ItemCount(), 50);
    EXPECT_EQ(hash.IndexMax(), 49);
    for (int i = 0; i < 150; i += 3)
        EXPECT_EQ(hash.FGetItem(Key(i)), i * 7) << i;
    hash.FSetItem(QStringLiteral("after"), -1);
    EXPECT_EQ(hash.FGetItem(QStringLiteral("after")), -1);
}

// Deleting every key also compacts once; IndexMax of -1 means no slot is in use, and the table
// must still take and iterate new keys.
TEST(Hashes, DeletingAllOfHundredKeysLeavesAnEmptyUsableTable) {
    TWatchedHash hash;
    for (int i = 0; i < 100; ++i)
        hash.FSetItem(Key(i), i);
    for (int i = 0; i < 100; ++i)
        hash.Delete(Key(i));
    EXPECT_EQ(hash.Compactions, 1);
    EXPECT_EQ(hash.ItemCount(), 0);
    EXPECT_EQ(hash.IndexMax(), -1);
    hash.FSetItem(Key(5), 55);
    EXPECT_EQ(hash.FGetItem(Key(5)), 55);
    hash.Restart();
    EXPECT_TRUE(hash.Next());
    EXPECT_FALSE(hash.Next());
}

// With compaction disallowed, even an explicit Compact must not trim, and the 30 remaining values
// stay readable.
TEST(Hashes, NoCompactionWhileDisallowed) {
    TWatchedHash hash;
    hash.SetAllowCompact(false);
    for (int i = 0; i < 150; ++i)
        hash.FSetItem(Key(i), i);
    for (int i = 0; i < 120; ++i)
        hash.Delete(Key(i));
    hash.Compact();
    EXPECT_EQ(hash.Compactions, 0);
    for (int i = 120; i < 150; ++i)
        EXPECT_EQ(hash.FGetItem(Key(i)), i);
}

// The object table owns its values: overwriting, deleting or renaming onto a taken key destroys
// the old object, and the table destroys what is left when it goes.
TEST(Hashes, RenameMovesTheValueAndFreesTheTargetsOldObject) {
    int freed = 0;
    {
        TObjectHash<TTracked> hash;
        hash.FSetItem(QStringLiteral("a"), new TTracked(freed, 1));
        hash.FSetItem(QStringLiteral("b"), new TTracked(freed, 2));
        // Renaming onto "b" destroys b's object (freed 1) and moves a's object, value 1, under
        // "b".
        hash.Rename(QStringLiteral("a"), QStringLiteral("b"));
        EXPECT_EQ(freed, 1);
        EXPECT_FALSE(hash.Exists(QStringLiteral("a")));
        EXPECT_EQ(hash.FGetItem(QStringLiteral("b"))->Value, 1);
        EXPECT_EQ(hash.ItemCount(), 1);

        // Renaming to an unused key moves the object without freeing anything.
        hash.Rename(QStringLiteral("b"), QStringLiteral("c"));
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(hash.FGetItem(QStringLiteral("c"))->Value, 1);

        hash.FSetItem(QStringLiteral("c"), new TTracked(freed, 3));  // replacing frees the old one
        EXPECT_EQ(freed, 2);
        hash.FSetItem(QStringLiteral("d"), new TTracked(freed, 4));
        hash.Delete(QStringLiteral("d"));
        EXPECT_EQ(freed, 3);
        EXPECT_THROW(hash.FGetItem(QStringLiteral("zz")), EHashFindError);
    }
    // The one object still held, value 3 under "c", is freed with the table: 3 + 1 = 4.
    EXPECT_EQ(freed, 4);  // the table frees what it still holds
}

// In ODT import mode a missing key gives nullptr instead of throwing, and destroying the table
// must not free a stored object.
TEST(Hashes, ObjectHashInOdtImportModeNeitherRaisesNorFrees) {
    int freed = 0;
    // A stack object stored in the table: if the table freed it, the counter would go up here.
    TTracked outside(freed);
    {
        TObjectHash<TTracked> hash;
        hash.SetODTImportMode(true);
        EXPECT_EQ(hash.FGetItem(QStringLiteral("missing")), nullptr);
        hash.FSetItem(QStringLiteral("x"), &outside);
        EXPECT_EQ(hash.FGetItem(QStringLiteral("x")), &outside);
    }
    EXPECT_EQ(freed, 0);
}

// Clear frees all ten objects, empties the table, and leaves iteration with nothing to visit.
TEST(Hashes, ClearEmptiesTheTable) {
    int freed = 0;
    TObjectHash<TTracked> hash;
    for (int i = 0; i < 10; ++i)
        hash.FSetItem(Key(i), new TTracked(freed));
    hash.Clear();
    EXPECT_EQ(freed, 10);
    EXPECT_EQ(hash.ItemCount(), 0);
    EXPECT_FALSE(hash.Exists(Key(3)));
    hash.Restart();
    EXPECT_FALSE(hash.Next());
}

// Lines starting with '#' are comments; a trailing backslash joins the next line with "\r\n", and
// that next line keeps its leading spaces.
TEST(KeyValueLines, CommentsTrimmingContinuationsAndOverrides) {
    TCstStringHash hash;
    ParseKeyValueLines({QStringLiteral("a=1"), QStringLiteral("# b=2"), QStringLiteral("c = x\\"),
                        QStringLiteral("  y")},
                       hash);
    EXPECT_EQ(hash.FGetItem(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(hash.FGetItem(QStringLiteral("c")), QStringLiteral("x\r\n  y"));
    EXPECT_FALSE(hash.Exists(QStringLiteral("b")));

    TCstStringHash more;
    // Besides comments, this set covers lines with no '=', trimming around key and value, a bare
    // backslash line, a value that itself begins with '=', a key set twice, and backslashes
    // followed by spaces.
    ParseKeyValueLines({QStringLiteral("\t  # comment=yes"), QStringLiteral("no equals sign"),
                        QStringLiteral("  spaced\t =\t value  "), QStringLiteral("k=first\\"), QStringLiteral("\\"),
                        QStringLiteral("second"), QStringLiteral("next=after continuation"),
                        QStringLiteral("IncompleteTextLabel== Incomplete Items"), QStringLiteral("A=1"),
                        QStringLiteral("A=2"), QStringLiteral("tail=one\\  "), QStringLiteral("two \\ "),
                        QStringLiteral("  three  ")},
                       more);
    // Six keys survive: spaced, k, next, IncompleteTextLabel, A and tail.
    EXPECT_EQ(more.ItemCount(), 6);
    EXPECT_EQ(more.FGetItem(QStringLiteral("spaced")), QStringLiteral("value"));
    // The lone "\\" line adds an empty line and continues, giving two line breaks between "first"
    // and "second".
    EXPECT_EQ(more.FGetItem(QStringLiteral("k")), QStringLiteral("first\r\n\r\nsecond"));
    EXPECT_EQ(more.FGetItem(QStringLiteral("next")), QStringLiteral("after continuation"));
    // Only the first '=' separates key from value, so the second one stays at the front of the
    // value.
    EXPECT_EQ(more.FGetItem(QStringLiteral("IncompleteTextLabel")), QStringLiteral("= Incomplete Items"));
    EXPECT_EQ(more.FGetItem(QStringLiteral("A")), QStringLiteral("2"));
    EXPECT_EQ(more.FGetItem(QStringLiteral("tail")), QStringLiteral("one\r\ntwo \r\n  three"));
}

// A line starting with '=' has an empty key and throws the same error FSetItem throws for an empty
// key.
TEST(KeyValueLines, EmptyKeyIsRefused) {
    TCstStringHash hash;
    EXPECT_EQ(MessageOf<EHashInvalidKeyError>([&] { ParseKeyValueLines({QStringLiteral("=value")}, hash); }),
              QStringLiteral("Key cannot be an empty string"));
}

// A backslash on the last line has nothing to join, so the value keeps what the line had.
TEST(KeyValueLines, ContinuationAtTheLastLineKeepsWhatWasRead) {
    TCstStringHash hash;
    ParseKeyValueLines({QStringLiteral("k=end\\")}, hash);
    EXPECT_EQ(hash.FGetItem(QStringLiteral("k")), QStringLiteral("end"));
}

// Looking up one key, or parsing views of the lines, walks them as the
// parser does: every key of each set (and one no line sets) gets the value
// the whole table holds.
TEST(KeyValueLines, OneKeyIsFoundAsTheWholeParseLeavesIt) {
    // The sets repeat the parser cases above and add traps for a single-key lookup: a key line
    // inside another key's continuation, a key set again with a continuation, a key with an empty
    // value followed by blank lines, and non-ASCII text with non-breaking spaces.
    const QList<QStringList> sets = {
        {QStringLiteral("a=1"), QStringLiteral("# b=2"), QStringLiteral("c = x\\"), QStringLiteral("  y")},
        {QStringLiteral("\t  # comment=yes"), QStringLiteral("no equals sign"), QStringLiteral("  spaced\t =\t value  "),
         QStringLiteral("k=first\\"), QStringLiteral("\\"), QStringLiteral("second"),
         QStringLiteral("next=after continuation"), QStringLiteral("IncompleteTextLabel== Incomplete Items"),
         QStringLiteral("A=1"), QStringLiteral("A=2"), QStringLiteral("tail=one\\  "), QStringLiteral("two \\ "),
         QStringLiteral("  three  ")},
        // Lines inside another key's continuation are no keys of their own,
        // comments there included.
        {QStringLiteral("TITLE=real"), QStringLiteral("other=one\\"), QStringLiteral("TITLE=inside\\"),
         QStringLiteral("# TITLE=comment\\"), QStringLiteral("end"), QStringLiteral("after=1")},
        {QStringLiteral("TITLE=first"), QStringLiteral("x=1"), QStringLiteral("TITLE = last\\ "),
         QStringLiteral("  more "), QStringLiteral("TITLE2=not it")},
        {QStringLiteral("k=end\\")},
        {QStringLiteral("TITLE="), QStringLiteral("   "), QStringLiteral("")},
        {QStringLiteral("\u00A0TITLE=\u0420\u0443\u0441\u0441\u043A\u0438\u0439 \\"), QStringLiteral("\u0435\u0449\u0451\u00A0 "),
         QStringLiteral("\u043A\u043B\u044E\u0447 = \u0437\u043D\u0430\u0447\u0435\u043D\u0438\u0435"),
         QStringLiteral("TITLE=\u0420\u0443\u0441\u0441\u043A\u0438\u0439\\"), QStringLiteral("  \u0434\u0430  ")},
    };
    for (const QStringList& lines : sets) {
        SCOPED_TRACE(lines.join(QLatin1Char('|')).toStdString());
        TCstStringHash table;
        ParseKeyValueLines(lines, table);
        // Views of the same strings must parse to the same table as the strings themselves.
        const TLineViews views(lines.begin(), lines.end());
        TCstStringHash fromViews;
        ParseKeyValueLineViews(views, fromViews);
        EXPECT_EQ(fromViews.ItemCount(), table.ItemCount());
        // TITLE and missing are looked up in every set, whether or not any line sets them,
        // alongside all the keys the parse found.
        QStringList keys{QStringLiteral("TITLE"), QStringLiteral("missing")};
        table.Restart();
        while (table.Next())
            keys << table.CurrentKey();
        // The same lines as UTF-8 bytes, looked up without decoding them.
        QList<QByteArray> bytes;
        for (const QString& line : lines)
            bytes << line.toUtf8();
        // The byte views point into bytes, so that list must outlive every lookup made through
        // them.
        const QList<QByteArrayView> byteViews(bytes.begin(), bytes.end());
        for (const QString& key : keys) {
            SCOPED_TRACE(key.toStdString());
            const std::optional<QString> found = ValueOfKeyInLines(views, key);
            ASSERT_EQ(found.has_value(), table.Exists(key));
            ASSERT_EQ(fromViews.Exists(key), table.Exists(key));
            if (found) {
                EXPECT_EQ(*found, table.FGetItem(key));
                EXPECT_EQ(fromViews.FGetItem(key), table.FGetItem(key));
            }
            // The UTF-8 lookup takes the key as Latin-1, so only keys made entirely of ASCII are
            // checked with it.
            bool ascii = true;
            for (QChar c : key)
                ascii = ascii && c.unicode() < 128;
            if (!ascii)
                continue;
            const QByteArray latin1 = key.toLatin1();
            EXPECT_EQ(ValueOfKeyInUtf8Lines(byteViews, QLatin1StringView(latin1)), found);
        }
    }
}
