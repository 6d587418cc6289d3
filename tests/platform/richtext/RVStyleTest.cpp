/*
 * Tests the rich-text style sheet TRVStyle and its text, paragraph and list styles: the standard
 * sheet from MakeStyleMain, equality through IsEqual, finding and appending styles, deleting from
 * a number onward, and the binary records of WriteStyleRecord and ReadStyleRecord. Records are
 * checked by round trips through a TMemoryStream, by records built by hand with rvio::TWriter, and
 * by cut or malformed bytes. The sheet's find methods are compared with a plain scan in number
 * order after every kind of change to the sheet; both must give the lowest equal number, or -1.
 * CustomFont and CustomPara build styles whose properties are all set explicitly, and the tests
 * change them one property at a time.
 */
#include "support/ZelTest.h"

#include "platform/Streams.h"
#include "platform/richtext/RVBinaryIO.h"
#include "platform/richtext/RVStyle.h"

#include <functional>
#include <random>
#include <vector>

using namespace zel;

namespace {

TFontInfo CustomFont() {
    TFontInfo f;
    f.StyleName = QStringLiteral("Custom");
    f.FontName = QStringLiteral("Times New Roman");
    f.Size = 14;
    f.Style = rvfsItalic | rvfsStrikeOut;
    f.Color = QColor(10, 20, 30);
    f.BackColor = QColor(200, 210, 220);
    f.VShift = -30;
    f.Jump = true;
    f.JumpCursor = 7;
    f.Unicode = false;
    f.Charset = 204;
    return f;
}

TParaInfo CustomPara() {
    TParaInfo p;
    p.StyleName = QStringLiteral("Quote");
    p.Alignment = rvaJustify;
    p.FirstIndent = -5;
    p.LeftIndent = 40;
    p.RightIndent = 12;
    p.SpaceBefore = 3;
    p.SpaceAfter = 9;
    p.LineSpacing = 150;
    p.Options = rvpaoNoWrap | rvpaoKeepWithNext;
    p.BackColor = QColor(1, 2, 3);
    p.Border.Style = rvbDashed;
    p.Border.Width = 2;
    p.Border.Color = QColor(9, 8, 7);
    p.Border.Sides = rvsTop | rvsBottom;
    p.Border.InnerSpacing = 4;
    return p;
}

// The style is read into a default T, and the check requires the reader to consume exactly the
// bytes written. That exactness lets records follow one another in one stream.
template <typename T>
T RoundTrip(const T& AStyle) {
    TMemoryStream stream;
    WriteStyleRecord(AStyle, stream);
    stream.SetPosition(0);
    T back;
    ReadStyleRecord(back, stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    return back;
}

}  // namespace

TEST(RVStyleTest, StyleMainHasTheStandardSet) {
    const TRVStyle sheet = MakeStyleMain();
    ASSERT_EQ(sheet.TextStyleCount(), kStandardStyleCount);
    ASSERT_EQ(sheet.ParaStyleCount(), kStandardStyleCount);
    ASSERT_EQ(sheet.ListStyleCount(), 3);
    EXPECT_EQ(sheet.TextStyles[1].StyleName, QStringLiteral("Main Text Bold"));
    EXPECT_TRUE(sheet.TextStyles[1].Bold());
    EXPECT_EQ(sheet.TextStyles[2].FontName, QStringLiteral("Courier New"));
    EXPECT_EQ(sheet.TextStyles[5].Size, 12);
    EXPECT_TRUE(sheet.TextStyles[6].Underline());
    EXPECT_EQ(sheet.TextStyles[16].StyleName, QStringLiteral("Reserved 10"));
    EXPECT_TRUE(sheet.ParaStyles[2].HasOption(rvpaoNoWrap));
    EXPECT_TRUE(sheet.ParaStyles[2].HasOption(rvpaoReadOnly));
    EXPECT_EQ(sheet.ParaStyles[8].Alignment, rvaCenter);
    EXPECT_EQ(sheet.ParaStyles[10].LeftIndent, 30);
    EXPECT_EQ(sheet.ParaStyles[16].StyleName, QStringLiteral("Reserved 5"));
    EXPECT_TRUE(sheet.ListStyles[0].HasNumbering());
    EXPECT_FALSE(sheet.ListStyles[1].HasNumbering());
    // Level 0 of the first list style formats item 3 as "3.".
    EXPECT_EQ(sheet.ListStyles[0].Levels[0].MarkerText(3), QStringLiteral("3."));
    for (const TFontInfo& f : sheet.TextStyles) {
        EXPECT_TRUE(f.Standard);
        EXPECT_TRUE(f.Unicode);
    }
    // Two programs building the sheet get the same sheet.
    EXPECT_TRUE(MakeStyleMain() == sheet);
}

TEST(RVStyleTest, EqualityCoversEveryFormattingProperty) {
    const TFontInfo base = CustomFont();
    std::vector<std::function<void(TFontInfo&)>> changes = {
        [](TFontInfo& f) { f.FontName = QStringLiteral("Arial"); },
        [](TFontInfo& f) { f.Size = 15; },
        [](TFontInfo& f) { f.Style ^= rvfsBold; },
        [](TFontInfo& f) { f.Color = QColor(11, 20, 30); },
        [](TFontInfo& f) { f.BackColor = QColor(); },
        [](TFontInfo& f) { f.VShift = 30; },
        [](TFontInfo& f) { f.Jump = false; },
        [](TFontInfo& f) { f.JumpCursor = 0; },
        [](TFontInfo& f) { f.Unicode = true; },
        [](TFontInfo& f) { f.Charset = 0; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        TFontInfo other = base;
        changes[i](other);
        EXPECT_FALSE(base.IsEqual(other)) << "text change " << i;
    }
    TFontInfo relabelled = base;
    relabelled.StyleName = QStringLiteral("Another");
    relabelled.Standard = true;
    EXPECT_TRUE(base.IsEqual(relabelled));

    const TParaInfo para = CustomPara();
    std::vector<std::function<void(TParaInfo&)>> paraChanges = {
        [](TParaInfo& p) { p.Alignment = rvaLeft; },       [](TParaInfo& p) { p.FirstIndent = 0; },
        [](TParaInfo& p) { p.LeftIndent = 0; },            [](TParaInfo& p) { p.RightIndent = 0; },
        [](TParaInfo& p) { p.SpaceBefore = 0; },           [](TParaInfo& p) { p.SpaceAfter = 0; },
        [](TParaInfo& p) { p.LineSpacing = 100; },         [](TParaInfo& p) { p.Options = 0; },
        [](TParaInfo& p) { p.BackColor = QColor(); },      [](TParaInfo& p) { p.Border.Width = 1; },
        [](TParaInfo& p) { p.Border.Sides = rvsAllSides; },
    };
    for (size_t i = 0; i < paraChanges.size(); ++i) {
        TParaInfo other = para;
        paraChanges[i](other);
        EXPECT_FALSE(para.IsEqual(other)) << "paragraph change " << i;
    }
}

// A copy of style 1 under another name is found at 1 without growing the sheet. FindTextStyle's
// second argument is a preferred number: it is returned when that style is equal, and a number out
// of range (99) falls back to the lowest equal one.
TEST(RVStyleTest, FindOrAddAppendsOnlyNewStylesAndPrefersTheBase) {
    TRVStyle sheet = MakeStyleMain();
    TFontInfo bold = sheet.TextStyles[1];
    bold.StyleName = QStringLiteral("whatever");
    EXPECT_EQ(sheet.FindOrAddTextStyle(bold), 1);
    EXPECT_EQ(sheet.TextStyleCount(), 17);

    // Styles 7..16 are all plain Arial like style 0: the base is tried first.
    EXPECT_EQ(sheet.FindTextStyle(sheet.TextStyles[0]), 0);
    EXPECT_EQ(sheet.FindTextStyle(sheet.TextStyles[0], 9), 9);
    EXPECT_EQ(sheet.FindTextStyle(sheet.TextStyles[0], 99), 0);

    // A style with no equal is appended at the end (17) and is marked as not Standard. Asking
    // again finds it rather than adding a second copy.
    const int custom = sheet.FindOrAddTextStyle(CustomFont());
    EXPECT_EQ(custom, 17);
    EXPECT_FALSE(sheet.TextStyles[17].Standard);
    EXPECT_EQ(sheet.FindOrAddTextStyle(CustomFont()), 17);

    EXPECT_EQ(sheet.FindOrAddParaStyle(CustomPara()), 17);
    EXPECT_EQ(sheet.FindOrAddParaStyle(CustomPara()), 17);
    // A paragraph style already in the sheet returns its own number, 10.
    EXPECT_EQ(sheet.FindOrAddParaStyle(sheet.ParaStyles[10]), 10);
}

// DeleteStylesFrom(17) drops every added text and paragraph style, so the sheet equals a fresh one
// again. A start past the end is a no-op, and DeleteTextStylesFrom touches only text styles.
TEST(RVStyleTest, DeleteFromKeepsTheStandardStyles) {
    TRVStyle sheet = MakeStyleMain();
    sheet.AddTextStyle(CustomFont());
    sheet.AddTextStyle(TFontInfo());
    sheet.AddParaStyle(CustomPara());
    sheet.DeleteStylesFrom(kStandardStyleCount);
    EXPECT_TRUE(sheet == MakeStyleMain());
    sheet.DeleteTextStylesFrom(40);  // past the end: nothing
    EXPECT_EQ(sheet.TextStyleCount(), 17);
    sheet.DeleteTextStylesFrom(5);
    EXPECT_EQ(sheet.TextStyleCount(), 5);
    EXPECT_EQ(sheet.ParaStyleCount(), 17);
}

TEST(RVStyleTest, RecordsRoundTripEveryProperty) {
    EXPECT_TRUE(RoundTrip(CustomFont()) == CustomFont());
    EXPECT_TRUE(RoundTrip(CustomPara()) == CustomPara());
    const TRVStyle sheet = MakeStyleMain();
    for (const TFontInfo& f : sheet.TextStyles)
        EXPECT_TRUE(RoundTrip(f) == f);
    for (const TParaInfo& p : sheet.ParaStyles)
        EXPECT_TRUE(RoundTrip(p) == p);
    // The list gets a second level of another type, with picture bytes and its own start number,
    // so the record must carry a variable number of levels.
    TRVListInfo list = sheet.ListStyles[0];
    TRVListLevel second;
    second.ListType = rvlstPicture;
    second.Picture = QByteArray("\x89PNG-ish", 8);
    second.StartFrom = 4;
    list.Levels.push_back(second);
    EXPECT_TRUE(RoundTrip(list) == list);
}

// Each read stops at the end of its own record, so three records written back to back read back in
// order and leave nothing over.
TEST(RVStyleTest, RecordsFollowEachOtherInOneStream) {
    TMemoryStream stream;
    WriteStyleRecord(CustomFont(), stream);
    WriteStyleRecord(CustomPara(), stream);
    WriteStyleRecord(MakeStyleMain().TextStyles[4], stream);
    stream.SetPosition(0);
    TFontInfo f;
    TParaInfo p;
    ReadStyleRecord(f, stream);
    ReadStyleRecord(p, stream);
    EXPECT_TRUE(f == CustomFont());
    EXPECT_TRUE(p == CustomPara());
    ReadStyleRecord(f, stream);
    EXPECT_TRUE(f == MakeStyleMain().TextStyles[4]);
    EXPECT_EQ(stream.Remaining(), 0);
}

TEST(RVStyleTest, UnknownNamesAreSkippedAndMissingOnesKeepDefaults) {
    // A record from a later version with one extra property and without Size.
    TMemoryStream stream;
    // The record is built by hand: a four-byte tag, then for each property a one-byte name length,
    // the name's bytes, a one-byte type tag and the value.
    rvio::TWriter w(stream);
    w.Raw("ZSRT", 4);
    auto name = [&](const char* AName) {
        w.U8(static_cast<uint8_t>(qstrlen(AName)));
        w.Raw(AName, qstrlen(AName));
    };
    name("Shadow");
    w.U8(5);  // bytes
    w.Bytes(QByteArray("abc"));
    name("Bold");
    w.U8(3);
    w.Bool(true);
    name("Size");
    w.U8(2);  // a string where a number belongs: ignored
    w.String(QStringLiteral("huge"));
    // The zero, written where the next name's length would go, ends the property list.
    w.U8(0);
    stream.SetPosition(0);
    TFontInfo f;
    ReadStyleRecord(f, stream);
    EXPECT_TRUE(f.Bold());
    // Size keeps the default 10 because its value had the wrong type. FontName was never written,
    // so it stays at the default "Arial".
    EXPECT_EQ(f.Size, 10);
    EXPECT_EQ(f.FontName, QStringLiteral("Arial"));
}

// Every cut of a valid record, including the empty one, must raise EReadError. A wrong tag, an
// unknown type or an impossible length raise ERichTextError instead.
TEST(RVStyleTest, DamagedRecordsAreRefused) {
    TMemoryStream good;
    WriteStyleRecord(CustomFont(), good);
    const QByteArray bytes = good.Bytes();

    // Every truncation fails cleanly.
    for (int n = 0; n < bytes.size(); ++n) {
        TMemoryStream cut(bytes.left(n));
        TFontInfo f;
        EXPECT_THROW(ReadStyleRecord(f, cut), EReadError) << "length " << n;
    }
    // Wrong kind of record.
    {
        TMemoryStream stream(bytes);
        TParaInfo p;
        EXPECT_THROW(ReadStyleRecord(p, stream), ERichTextError);
    }
    // An unknown value type.
    {
        // A one-letter name "X", followed by type tag 99, which the reader does not know.
        QByteArray bad = QByteArray("ZSRT") + char(1) + 'X' + char(99);
        TMemoryStream stream(bad);
        TFontInfo f;
        EXPECT_THROW(ReadStyleRecord(f, stream), ERichTextError);
    }
    // A string length beyond the end.
    {
        // The four bytes after type tag 2 are taken as the string's length, which runs past the
        // end of the stream.
        QByteArray bad = QByteArray("ZSRT") + char(1) + 'X' + char(2) + QByteArray("\xff\xff\xff\x7f", 4);
        TMemoryStream stream(bad);
        TFontInfo f;
        EXPECT_THROW(ReadStyleRecord(f, stream), ERichTextError);
    }
}

namespace {

// The lowest number of an equal style, by a plain scan in number order: what
// the sheet's index must answer.
template <typename T>
int ScanFor(const TStyleList<T>& AList, const T& AStyle) {
    for (size_t i = 0; i < AList.size(); ++i)
        if (AList[i].IsEqual(AStyle))
            return static_cast<int>(i);
    return -1;
}

QColor Extended(const QColor& AColor) { return AColor.convertTo(QColor::ExtendedRgb); }

// Styles that differ in one value each, some of them equal to others
// (labels, the case of the font name, a colour of extended range).
std::vector<TFontInfo> FontPool() {
    std::vector<TFontInfo> pool;
    const TFontInfo base = CustomFont();
    const std::vector<std::function<void(TFontInfo&)>> changes = {
        [](TFontInfo&) {},
        [](TFontInfo& f) { f.StyleName = QStringLiteral("Other name"); },
        [](TFontInfo& f) { f.FontName = f.FontName.toUpper(); },
        [](TFontInfo& f) { f.FontName += u' '; },
        [](TFontInfo& f) { f.FontName = QStringLiteral("\u212Aourier"); },  // Kelvin sign folds to k
        [](TFontInfo& f) { f.FontName = QStringLiteral("kourier"); },
        [](TFontInfo& f) { f.Size += 1; },
        [](TFontInfo& f) { f.Style ^= rvfsBold; },
        [](TFontInfo& f) { f.Color = QColor(10, 20, 31); },
        [](TFontInfo& f) { f.Color = Extended(f.Color); },
        [](TFontInfo& f) { f.BackColor = QColor(); },
        [](TFontInfo& f) { f.BackColor = Extended(QColor(200, 210, 221)); },
        [](TFontInfo& f) { f.VShift = 30; },
        [](TFontInfo& f) { f.Jump = false; },
        [](TFontInfo& f) { f.JumpCursor = 8; },
        [](TFontInfo& f) { f.Unicode = true; },
        [](TFontInfo& f) { f.Charset = 0; },
    };
    for (const auto& change : changes) {
        TFontInfo f = base;
        change(f);
        pool.push_back(f);
    }
    return pool;
}

std::vector<TParaInfo> ParaPool() {
    std::vector<TParaInfo> pool;
    const std::vector<std::function<void(TParaInfo&)>> changes = {
        [](TParaInfo&) {},
        [](TParaInfo& p) { p.StyleName.clear(); },
        [](TParaInfo& p) { p.Alignment = rvaLeft; },
        [](TParaInfo& p) { p.FirstIndent = 5; },
        [](TParaInfo& p) { p.LeftIndent = 41; },
        [](TParaInfo& p) { p.LineSpacing = 100; },
        [](TParaInfo& p) { p.Options = 0; },
        [](TParaInfo& p) { p.BackColor = QColor(); },
        [](TParaInfo& p) { p.BackColor = Extended(p.BackColor); },
        [](TParaInfo& p) { p.Border.Color = QColor(9, 8, 6); },
        [](TParaInfo& p) { p.Border.Sides = rvsAllSides; },
        [](TParaInfo& p) { p.Border.InnerSpacing = 5; },
    };
    for (const auto& change : changes) {
        TParaInfo p = CustomPara();
        change(p);
        pool.push_back(p);
    }
    return pool;
}

std::vector<TRVListInfo> ListPool() {
    std::vector<TRVListInfo> pool = {MakeStyleMain().ListStyles[0], MakeStyleMain().ListStyles[1]};
    TRVListInfo list = pool[0];
    list.Levels[0].FormatString = QStringLiteral("%s)");
    pool.push_back(list);
    list = pool[0];
    list.Levels[0].Picture = QByteArray("\x89PNG", 4);
    pool.push_back(list);
    list = pool[0];
    list.Levels[0].Color = Extended(QColor(0, 0, 0));
    pool.push_back(list);
    list = pool[0];
    list.Levels.push_back(pool[1].Levels[0]);
    pool.push_back(list);
    list = pool[0];
    list.StyleName = QStringLiteral("Renamed");
    pool.push_back(list);
    return pool;
}

// Drives one kind of style through every way the sheet changes, in a fixed
// pseudo-random order, and after each step asks for every style of the pool
// both the sheet and a plain scan.
template <typename T>
void CheckAgainstScan(const std::vector<T>& APool, TStyleList<T> TRVStyle::*AList,
                      int (TRVStyle::*AFindOrAdd)(const T&, int), int (TRVStyle::*AFind)(const T&, int) const,
                      void (TRVStyle::*ADeleteFrom)(int)) {
    TRVStyle sheet = MakeStyleMain();
    // A fixed seed gives the same 600 steps on every run, so any failure can be repeated.
    std::mt19937 random(7);
    auto pick = [&](size_t AUpTo) { return static_cast<size_t>(random() % AUpTo); };
    auto check = [&](const char* AStep, const TRVStyle& ASheet) {
        for (size_t k = 0; k < APool.size(); ++k)
            ASSERT_EQ((ASheet.*AFind)(APool[k], -1), ScanFor(ASheet.*AList, APool[k]))
                << AStep << ", pool style " << k << ", sheet of " << (ASheet.*AList).size();
    };
    for (int step = 0; step < 600; ++step) {
        TStyleList<T>& list = sheet.*AList;
        const T& style = APool[pick(APool.size())];
        // Cases 0 and 1 both find or add, so that step is twice as likely as the others. The
        // remaining cases append to the list directly, delete, copy and assign, overwrite one
        // style, rename all of them, or replace the list whole. Each change bypasses FindOrAdd in
        // its own way.
        switch (pick(8)) {
        case 0:
        case 1: {
            const int before = ScanFor(list, style);
            const size_t count = list.size();
            const int got = (sheet.*AFindOrAdd)(style, -1);
            // The expected answer is the lowest equal number if one exists, otherwise the old
            // count, which is the slot where the style is appended.
            ASSERT_EQ(got, before >= 0 ? before : static_cast<int>(count));
            check("find or add", sheet);
            break;
        }
        case 2:
            list.push_back(style);
            check("append", sheet);
            break;
        case 3:
            (sheet.*ADeleteFrom)(static_cast<int>(pick(list.size() + 2)));
            check("delete from", sheet);
            break;
        case 4: {
            const TRVStyle copy = sheet;
            check("copy", copy);
            TRVStyle assigned;
            assigned = copy;
            check("assignment", assigned);
            sheet = std::move(assigned);
            check("moved in", sheet);
            break;
        }
        case 5:
            // The guard is needed because pick(0) would take a modulo by zero.
            if (!list.empty())
                list[pick(list.size())] = style;
            check("changed in place", sheet);
            break;
        case 6:
            for (T& each : list)
                each.StyleName += u'x';
            check("renamed in a loop", sheet);
            break;
        default:
            // Assigns a fresh vector over the list, the way a sheet loaded whole would change.
            list = std::vector<T>(list.begin(), list.end());
            check("loaded", sheet);
            break;
        }
    }
}

}  // namespace

// The sheet finds styles through an index by value; whatever happens to the
// sheet (styles added, deleted from a number on, copied, assigned, loaded
// whole, changed in place), it answers as a scan in number order would:
// the lowest equal number, or none.
TEST(RVStyleTest, FindAnswersAsAScanThroughEveryChangeOfTheSheet) {
    {
        SCOPED_TRACE("text styles");
        CheckAgainstScan(FontPool(), &TRVStyle::TextStyles, &TRVStyle::FindOrAddTextStyle, &TRVStyle::FindTextStyle,
                         &TRVStyle::DeleteTextStylesFrom);
    }
    {
        SCOPED_TRACE("paragraph styles");
        CheckAgainstScan(ParaPool(), &TRVStyle::ParaStyles, &TRVStyle::FindOrAddParaStyle, &TRVStyle::FindParaStyle,
                         &TRVStyle::DeleteParaStylesFrom);
    }
    {
        SCOPED_TRACE("list styles");
        // List styles are checked without the random walk. In three rounds, each pool entry is
        // found or added, then found again, and then the sheet is cut back to 3, 4 and 5 list
        // styles.
        TRVStyle sheet = MakeStyleMain();
        const std::vector<TRVListInfo> pool = ListPool();
        for (int round = 0; round < 3; ++round) {
            for (const TRVListInfo& list : pool) {
                const int before = ScanFor(sheet.ListStyles, list);
                const size_t count = sheet.ListStyles.size();
                EXPECT_EQ(sheet.FindOrAddListStyle(list), before >= 0 ? before : static_cast<int>(count));
            }
            for (const TRVListInfo& list : pool)
                EXPECT_EQ(sheet.FindListStyle(list), ScanFor(sheet.ListStyles, list));
            sheet.DeleteListStylesFrom(3 + round);
        }
    }
}

// Styles that differ in one value stay apart; equal ones (another label,
// the font name in other case, a colour of extended range equal to a plain
// one) are one style, whichever of them the sheet holds.
TEST(RVStyleTest, NearStylesStayApartAndEqualOnesAreFound) {
    const std::vector<TFontInfo> pool = FontPool();
    // The pool's equal pairs, as equality has them.
    EXPECT_TRUE(pool[1].IsEqual(pool[0]));
    EXPECT_TRUE(pool[2].IsEqual(pool[0]));
    EXPECT_TRUE(pool[5].IsEqual(pool[4]));
    for (const size_t apart : {3, 6, 7, 8, 10, 12, 13, 14, 15, 16})
        EXPECT_FALSE(pool[apart].IsEqual(pool[0])) << apart;
    TRVStyle sheet;
    for (size_t i = 0; i < pool.size(); ++i) {
        SCOPED_TRACE(i);
        // first becomes the lowest earlier pool index equal to pool[i]. The sheet should add a
        // style only when there is none.
        size_t first = i;
        for (size_t j = 0; j < i; ++j)
            if (pool[j].IsEqual(pool[i])) {
                first = j;
                break;
            }
        const int count = sheet.TextStyleCount();
        const int got = sheet.FindOrAddTextStyle(pool[i]);
        EXPECT_EQ(sheet.TextStyleCount(), count + (first == i ? 1 : 0));
        // An equal style returns the number that the sheet gives to its first equal, whichever of
        // the equal variants was added.
        EXPECT_EQ(got, sheet.FindTextStyle(pool[first]));
    }

    // The equality must hold in both directions. Whether the sheet holds the extended or the plain
    // colour, the other form finds it at kStandardStyleCount, the slot where it was added.
    TFontInfo plain = CustomFont();
    plain.Color = QColor(255, 0, 0);
    TFontInfo extended = plain;
    extended.Color = Extended(plain.Color);
    ASSERT_TRUE(extended.IsEqual(plain));
    TRVStyle holdsExtended = MakeStyleMain();
    holdsExtended.AddTextStyle(extended);
    EXPECT_EQ(holdsExtended.FindTextStyle(plain), kStandardStyleCount);
    TRVStyle holdsPlain = MakeStyleMain();
    holdsPlain.AddTextStyle(plain);
    EXPECT_EQ(holdsPlain.FindTextStyle(extended), kStandardStyleCount);
}
