/*
 * Exercises the free stream routines: little-endian fixed-width values, several string forms
 * (plain with a FF FF marker, legacy ANSI, offset-XOR, scrambled and cipher), blob readers,
 * writers and converters, scramble-pair selection, and style records. Written captures what a
 * writer emits, and RandomBytes gives seeded and therefore repeatable content. Many cases write
 * several items to one stream and then read or skip them in the same order, so a reader that
 * consumes one byte too few or too many breaks the items after it. Reads that run short, or
 * lengths that exceed what is left, must raise EReadError. The read scramble mode is process-wide
 * state, which TReadScrambleModeScope sets and restores.
 */
#include "support/ZelTest.h"

#include "model/ZELStream.h"

#include <QRandomGenerator>
#include <QSet>

#include <functional>

using namespace zel;
using zel::test::Bytes;

namespace {

// A fixed seed gives the same bytes on every run, so failures can be reproduced.
QByteArray RandomBytes(qsizetype ACount, quint32 ASeed) {
    QRandomGenerator generator(ASeed);
    QByteArray bytes(ACount, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Runs the writer on a fresh memory stream and returns all the bytes it produced.
QByteArray Written(const std::function<void(TStream&)>& AWrite) {
    TMemoryStream stream;
    AWrite(stream);
    return stream.Bytes();
}

}  // namespace

TEST(ZELStreamFixed, LittleEndianLayoutsAndRoundTrip) {
    // The low byte is stored first, so 0x01020304 becomes 04 03 02 01, and -2 in two's complement
    // becomes FE FF FF FF.
    EXPECT_EQ(Written([](TStream& s) { WriteStreamInteger(0x01020304, s); }), Bytes({4, 3, 2, 1}));
    EXPECT_EQ(Written([](TStream& s) { WriteStreamInteger(-2, s); }), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Written([](TStream& s) { WriteStreamInt64(-1234567890123LL, s); }).size(), 8);
    EXPECT_EQ(Written([](TStream& s) { WriteStreamBoolean(true, s); }), Bytes({1}));
    // An IEEE double 1.0 is 0x3FF0000000000000, so little-endian storage puts F0 3F last.
    EXPECT_EQ(Written([](TStream& s) { WriteStreamDouble(1.0, s); }),
              Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));

    TMemoryStream s;
    // Each writer returns the number of bytes it wrote: 1, 1, 4, 8 and 8.
    EXPECT_EQ(WriteStreamBoolean(false, s), 1);
    EXPECT_EQ(WriteStreamByte(200, s), 1);
    EXPECT_EQ(WriteStreamInteger(-7, s), 4);
    EXPECT_EQ(WriteStreamInt64(-1234567890123LL, s), 8);
    EXPECT_EQ(WriteStreamDouble(45000.75, s), 8);
    // Reading this byte as a Boolean gives true, so any nonzero stored byte counts as true.
    WriteStreamByte(2, s);  // a stored Boolean other than 0 or 1
    s.SetPosition(0);
    EXPECT_FALSE(ReadStreamBoolean(s));
    EXPECT_EQ(ReadStreamByte(s), 200);
    EXPECT_EQ(ReadStreamInteger(s), -7);
    EXPECT_EQ(ReadStreamInt64(s), -1234567890123LL);
    // ReadStreamDateTime reads the same 8 bytes that WriteStreamDouble stored.
    EXPECT_EQ(ReadStreamDateTime(s), 45000.75);
    EXPECT_TRUE(ReadStreamBoolean(s));
    EXPECT_EQ(s.Remaining(), 0);
}

// Every fixed-width read and skip that runs past the end raises instead of
// handing back stale bytes.
TEST(ZELStreamFixed, ShortReadsRaise) {
    // Each case gives a reader one byte fewer than it needs, or none for one-byte reads. The
    // padded scrambled integer needs 6 bytes and gets 5.
    const std::vector<std::pair<int, std::function<void(TStream&)>>> cases = {
        {0, [](TStream& s) { ReadStreamBoolean(s); }}, {0, [](TStream& s) { ReadStreamByte(s); }},
        {3, [](TStream& s) { ReadStreamInteger(s); }}, {7, [](TStream& s) { ReadStreamInt64(s); }},
        {7, [](TStream& s) { ReadStreamDouble(s); }},  {7, [](TStream& s) { ReadStreamDateTime(s); }},
        {3, [](TStream& s) { SkipStreamInteger(s); }}, {7, [](TStream& s) { SkipStreamInt64(s); }},
        {0, [](TStream& s) { SkipStreamByte(s); }},    {5, [](TStream& s) { SkipPaddedScrambledInteger(s); }},
    };
    for (const auto& [available, read] : cases) {
        TMemoryStream s(QByteArray(available, '\x55'));
        EXPECT_THROW(read(s), EReadError) << "with " << available << " bytes";
    }
}

TEST(ZELStreamStrings, PlainStringLayouts) {
    // "A" is stored with length 3, which is the FF FF marker plus one UTF-8 byte. The return value
    // counts only those 3 bytes, not the 4-byte length.
    EXPECT_EQ(Written([](TStream& s) { EXPECT_EQ(WriteStreamString(QStringLiteral("A"), s), 3); }),
              Bytes({3, 0, 0, 0, 0xFF, 0xFF, 0x41}));
    // An empty string is written as a zero length with no marker, and the writer returns 0.
    EXPECT_EQ(Written([](TStream& s) { EXPECT_EQ(WriteStreamString(QString(), s), 0); }), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(GetStreamStringSize(QString()), 6);
    // "é" takes 4 length bytes, 2 marker bytes and 2 UTF-8 bytes, 8 in all. The empty string is
    // sized at 6 even though its writer emits 4.
    EXPECT_EQ(GetStreamStringSize(QStringLiteral("\u00e9")), 8);
    // The scrambled length prefix is 5 bytes, so an empty scrambled string is that prefix and
    // nothing more.
    EXPECT_EQ(GetScrambledStringSize(QString()), 5);
    EXPECT_EQ(Written([](TStream& s) { WriteScrambledString(QString(), s); }).size(), 5);
}

TEST(ZELStreamStrings, ReadingLegacyAndEmptyForms) {
    struct Case {
        QByteArray stored;
        QString text;
        qint64 consumed;
    };
    const QString euroA = QString(QChar(0x20AC)) + QLatin1Char('A') + QChar(0xE9);
    // Zero and negative lengths read as empty and consume only the 4 length bytes, leaving any
    // following bytes unread. Without the marker the bytes decode as Windows-1252, so 0x80 becomes
    // the euro sign. The marker with length 2 gives empty text and consumes 6 bytes, and the
    // marker followed by C3 A9 is UTF-8 for é.
    const std::vector<Case> cases = {
        {Bytes({0, 0, 0, 0, 0xFF, 0xFF}), QString(), 4},
        {Bytes({0xFB, 0xFF, 0xFF, 0xFF, 0x41}), QString(), 4},                 // -5
        {Bytes({1, 0, 0, 0, 0xE9}), QStringLiteral("\u00e9"), 5},              // one ANSI character
        {Bytes({3, 0, 0, 0, 0x80, 0x41, 0xE9}), euroA, 7},                     // no marker: Windows-1252
        {Bytes({2, 0, 0, 0, 0xFF, 0xFF}), QString(), 6},                       // marker, no text
        {Bytes({4, 0, 0, 0, 0xFF, 0xFF, 0xC3, 0xA9}), QStringLiteral("\u00e9"), 8},
    };
    for (const Case& c : cases) {
        TMemoryStream s(c.stored);
        EXPECT_EQ(ReadStreamString(s), c.text) << c.stored.toHex().toStdString();
        EXPECT_EQ(s.Position(), c.consumed) << c.stored.toHex().toStdString();
    }
}

TEST(ZELStreamStrings, RoundTripsOfEveryStringForm) {
    // The cases are empty, one character, mixed scripts with a character outside the 16-bit range,
    // and 70000 characters, more than 16 bits of length can hold.
    const QStringList texts = {QString(), QStringLiteral("A"), QStringLiteral("Exam \u042d\u043a\u0437\u0430\u043c\u0435\u043d \U0001F600"),
                               QString(70000, QLatin1Char('x'))};
    for (const QString& text : texts) {
        TMemoryStream s;
        WriteStreamString(text, s);
        WriteStreamStringXor(text, s);
        WriteScrambledString(text, s);
        WriteCipherString(text, s);
        // This last copy is only skipped, which checks that SkipStreamString consumes exactly what
        // ReadStreamString would.
        WriteStreamString(text, s);
        s.SetPosition(0);
        EXPECT_EQ(ReadStreamString(s), text);
        EXPECT_EQ(ReadStreamStringXor(s), text);
        EXPECT_EQ(ReadScrambledString(s), text);
        EXPECT_EQ(ReadCipherString(s), text);
        SkipStreamString(s);
        EXPECT_EQ(s.Remaining(), 0);
    }
}

TEST(ZELStreamStrings, ZEL2ContentIsXoredWithItsOffset) {
    TMemoryStream content(QByteArray(300, '\0'));
    TMemoryStream s;
    // Each zero byte is XORed with its offset masked to 8 bits, so byte 256 is stored as 0 again.
    EXPECT_EQ(WriteStreamBlobXor(content, s), 300);
    // Drops the 4-byte length prefix so that only the content bytes are compared.
    const QByteArray stored = s.Bytes().mid(4);
    ASSERT_EQ(stored.size(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(static_cast<unsigned char>(stored[i]), i & 0xFF);

    // A legacy ZEL2 string without marker goes through the XOR as a whole.
    TMemoryStream legacy(Bytes({2, 0, 0, 0, 'h' ^ 0, 'i' ^ 1}));
    // With no marker, each stored byte is XORed with its offset from the start of the content: 'h'
    // with 0 and 'i' with 1.
    EXPECT_EQ(ReadStreamStringXor(legacy), QStringLiteral("hi"));
}

TEST(ZELStreamBlobs, ReadersClearOrAppendAsTheyShould) {
    TMemoryStream content(QByteArray("payload"));
    TMemoryStream s;
    EXPECT_EQ(WriteStreamBlob(content, s), 7);
    // A plain blob takes a 4-byte length plus 7 bytes, 11 in all. A scrambled blob has a 5-byte
    // prefix, so it takes 12.
    EXPECT_EQ(GetStreamBlobSize(content), 11);
    EXPECT_EQ(WriteScrambledBlob(content, s), 7);
    EXPECT_EQ(GetScrambledBlobSize(content), 12);
    EXPECT_EQ(WriteCipherBlob(content, s), 7);
    EXPECT_EQ(WriteStreamBlobXor(content, s), 7);
    // The cipher blob takes 12 bytes and the XOR blob takes 11, 46 in all.
    EXPECT_EQ(s.Size(), 11 + 12 + 12 + 11);
    s.SetPosition(0);

    TMemoryStream target(QByteArray("old"));
    target.SetPosition(3);
    // ReadStreamBlob drops "old" and rewinds the target. The scrambled and cipher readers then
    // append, and the XOR reader replaces the contents again.
    EXPECT_EQ(ReadStreamBlob(s, target), 7);
    EXPECT_EQ(target.Bytes(), QByteArray("payload"));
    EXPECT_EQ(target.Position(), 0);
    EXPECT_EQ(ReadScrambledBlob(s, target), 7);
    EXPECT_EQ(target.Bytes(), QByteArray("payloadpayload"));
    EXPECT_EQ(target.Position(), 0);
    EXPECT_EQ(ReadCipherBlob(s, target), 7);
    EXPECT_EQ(target.Bytes(), QByteArray("payloadpayloadpayload"));
    EXPECT_EQ(ReadStreamBlobXor(s, target), 7);
    EXPECT_EQ(target.Bytes(), QByteArray("payload"));

    // An empty or negative length leaves the target alone.
    TMemoryStream empty(Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A length of 0 returns 0 and a length of FF FF FF FF returns -1. Neither touches the target.
    EXPECT_EQ(ReadStreamBlob(empty, target), 0);
    EXPECT_EQ(ReadStreamBlob(empty, target), -1);
    EXPECT_EQ(target.Bytes(), QByteArray("payload"));
}

TEST(ZELStreamBlobs, LongContentsCrossCopyPieces) {
    // 200000 random bytes make the XOR offset wrap many times and exercise long copies in every
    // reader.
    const QByteArray data = RandomBytes(200000, 7);
    TMemoryStream content(data);
    TMemoryStream s;
    WriteStreamBlobXor(content, s);
    WriteCipherBlob(content, s);
    WriteScrambledBlob(content, s);
    s.SetPosition(0);
    TMemoryStream a, b, c;
    EXPECT_EQ(ReadStreamBlobXor(s, a), 200000);
    EXPECT_EQ(ReadCipherBlob(s, b), 200000);
    EXPECT_EQ(ReadScrambledBlob(s, c), 200000);
    EXPECT_EQ(a.Bytes(), data);
    EXPECT_EQ(b.Bytes(), data);
    EXPECT_EQ(c.Bytes(), data);
}

// A length larger than what is left is refused before the target is touched
// or memory for it is taken.
TEST(ZELStreamBlobs, OversizedLengthsAreRefused) {
    // This length is far larger than the 3 bytes that follow it.
    const qint32 huge = 0x7FFFFFF0;
    TMemoryStream plain;
    WriteStreamInteger(huge, plain);
    plain.WriteBuffer("abc", 3);
    TMemoryStream scrambled;
    // The scrambled prefix is written in the current read mode, so the readers decode the same
    // huge length.
    scramble::WriteInt(ReadScrambleMode(), huge, scrambled);
    scrambled.WriteBuffer("abc", 3);
    const std::vector<std::pair<TMemoryStream*, std::function<void(TStream&, TMemoryStream&)>>> cases = {
        {&plain, [](TStream& s, TMemoryStream& t) { ReadStreamBlob(s, t); }},
        {&plain, [](TStream& s, TMemoryStream& t) { ReadStreamBlobXor(s, t); }},
        {&plain, [](TStream& s, TMemoryStream&) { ReadStreamString(s); }},
        {&plain, [](TStream& s, TMemoryStream&) { ReadStreamStringXor(s); }},
        {&plain, [](TStream& s, TMemoryStream&) { SkipStreamString(s); }},
        {&plain, [](TStream& s, TMemoryStream&) { SkipStreamBlob(s); }},
        {&plain, [](TStream& s, TMemoryStream& t) { PlainToScrambledBlob(s, t); }},
        {&scrambled, [](TStream& s, TMemoryStream& t) { ReadScrambledBlob(s, t); }},
        {&scrambled, [](TStream& s, TMemoryStream& t) { ReadCipherBlob(s, t); }},
        {&scrambled, [](TStream& s, TMemoryStream&) { ReadScrambledString(s); }},
        {&scrambled, [](TStream& s, TMemoryStream&) { ReadCipherString(s); }},
        {&scrambled, [](TStream& s, TMemoryStream&) { SkipScrambledItem(s); }},
    };
    int index = 0;
    for (const auto& [source, read] : cases) {
        source->SetPosition(0);
        TMemoryStream target(QByteArray("keep"));
        // Every reader must throw EReadError on the oversized length rather than read past the
        // end.
        EXPECT_THROW(read(*source, target), EReadError) << "case " << index;
        if (index != 6) {  // the converters write their prefix first, as they always did
            EXPECT_EQ(target.Bytes(), QByteArray("keep")) << "case " << index;
        }
        ++index;
    }
    // The plain stream holds 7 bytes, fewer than the 10 requested.
    EXPECT_THROW(ReadAnsiText(10, plain), EReadError);
}

TEST(ZELStreamScrambled, PrefixesDifferButContentsAgree) {
    TMemoryStream content(QByteArray("same content"));
    QSet<QByteArray> prefixes;
    for (int i = 0; i < 8; ++i) {
        TMemoryStream s;
        WriteScrambledBlob(content, s);
        // Only the 5-byte prefix is scrambled; the content follows it unchanged.
        EXPECT_EQ(s.Bytes().mid(5), QByteArray("same content"));
        prefixes.insert(s.Bytes().left(5));
        s.SetPosition(0);
        TMemoryStream back;
        ReadScrambledBlob(s, back);
        EXPECT_EQ(back.Bytes(), QByteArray("same content"));
    }
    // Writing the same content eight times must produce at least two different prefixes.
    EXPECT_GT(prefixes.size(), 1);
}

TEST(ZELStreamScrambled, ModesSelectPairs) {
    SetReadScrambleMode(0x83);
    // 0x83 reads back as 3 and 0x84 as 4, and after setting 7 the mode still reads 3.
    EXPECT_EQ(ReadScrambleMode(), 3);
    SetReadScrambleMode(7);
    EXPECT_EQ(ReadScrambleMode(), 3);
    SetReadScrambleMode(0x84);
    EXPECT_EQ(ReadScrambleMode(), 4);
    {
        // Mode 1 applies only inside this scope; on exit the mode returns to 4.
        TReadScrambleModeScope scope(1);
        EXPECT_EQ(ReadScrambleMode(), 1);
    }
    EXPECT_EQ(ReadScrambleMode(), 4);
    EXPECT_EQ(WriteScrambleMode(), 4);
}

TEST(ZELStreamScrambled, CipherBlockReadsBackOnlyWithItsPair) {
    const QByteArray data = RandomBytes(10000, 3);
    TMemoryStream content(data);
    TMemoryStream s;
    WriteCipherBlob(content, s);
    // The blob is written in write mode 4. Any other read mode either throws or returns different
    // bytes, and both outcomes count as a mismatch.
    for (int mode = 0; mode <= 4; ++mode) {
        TReadScrambleModeScope scope(mode);
        s.SetPosition(0);
        TMemoryStream back;
        bool same = false;
        try {
            ReadCipherBlob(s, back);
            same = back.Bytes() == data;
        } catch (const EReadError&) {
        }
        EXPECT_EQ(same, mode == 4) << "read mode " << mode;
    }
}

TEST(ZELStreamScrambled, ConvertersKeepLengthAndContent) {
    TMemoryStream content(QByteArray("converted"));
    TMemoryStream scrambled;
    WriteScrambledBlob(content, scrambled);
    scrambled.SetPosition(0);
    TMemoryStream plain;
    // The plain form is a 4-byte little-endian length of 9 followed by the content.
    EXPECT_EQ(ScrambledToPlainBlob(scrambled, plain), 9);
    EXPECT_EQ(plain.Bytes(), Bytes({9, 0, 0, 0}) + QByteArray("converted"));
    plain.SetPosition(0);
    TMemoryStream again;
    EXPECT_EQ(PlainToScrambledBlob(plain, again), 9);
    again.SetPosition(0);
    TMemoryStream back;
    EXPECT_EQ(ReadScrambledBlob(again, back), 9);
    EXPECT_EQ(back.Bytes(), QByteArray("converted"));

    // A prefix of an older pair comes out in the write pair.
    TMemoryStream old;
    {
        // Write with pair 2 as an old file would have it.
        scramble::WriteInt(2, 9, old);
        old.WriteBuffer("converted", 9);
    }
    old.SetPosition(0);
    TMemoryStream rescrambled;
    {
        // Mode 2 decodes the old prefix, and RescrambleBlob re-emits it in the write pair, so it
        // later reads back in mode 4.
        TReadScrambleModeScope scope(2);
        EXPECT_EQ(RescrambleBlob(old, rescrambled), 9);
    }
    rescrambled.SetPosition(0);
    TMemoryStream result;
    EXPECT_EQ(ReadScrambledBlob(rescrambled, result), 9);
    EXPECT_EQ(result.Bytes(), QByteArray("converted"));
}

TEST(ZELStreamScrambled, PaddedIntegerAndZero) {
    TMemoryStream s;
    WritePaddedScrambledInteger(123456, s);
    // The padded integer is one extra byte followed by a 5-byte scrambled integer, which is why
    // the read below starts at position 1. A scrambled zero adds 5 more bytes, 11 in all.
    EXPECT_EQ(s.Size(), 6);
    WriteScrambledZero(s);
    EXPECT_EQ(s.Size(), 11);
    s.SetPosition(1);
    quint8 state;
    EXPECT_EQ(scramble::ReadInt(4, s, state), 123456);
    // Skipping the scrambled zero returns its value, 0.
    EXPECT_EQ(SkipScrambledItem(s), 0);
    s.SetPosition(0);
    // The padded skip consumes all 6 bytes and returns 6.
    EXPECT_EQ(SkipPaddedScrambledInteger(s), 6);
    EXPECT_EQ(s.Position(), 6);
}

TEST(ZELStreamScrambled, PairsAreDistinctAndFeedbackSymmetric) {
    // For every pair, Feedback gives the same result with its two byte arguments swapped, sampled
    // in steps of 7 and 5.
    for (int pair = 0; pair <= 4; ++pair)
        for (int a = 0; a < 256; a += 7)
            for (int b = 0; b < 256; b += 5)
                ASSERT_EQ(scramble::Feedback(pair, a, b), scramble::Feedback(pair, b, a)) << pair;
    // The same value under the same lead byte gives five different prefixes
    // (the lead byte is random, so compare the decoded values instead).
    TMemoryStream s;
    scramble::WriteInt(4, 0x12345678, s);
    int decodedRight = 0;
    for (int pair = 0; pair <= 4; ++pair) {
        s.SetPosition(0);
        quint8 state;
        decodedRight += scramble::ReadInt(pair, s, state) == 0x12345678;
    }
    // Of pairs 0 to 4, only pair 4, the one used for writing, decodes the value correctly.
    EXPECT_EQ(decodedRight, 1);
}

// Custom styles travel in exam files one record after another; each record
// must stop exactly at its end so the next one reads.
TEST(ZELStreamStyleRecords, ConsecutiveRecordsRoundTrip) {
    TFontInfo font;
    font.StyleName = QStringLiteral("Custom red");
    font.FontName = QStringLiteral("Courier New");
    font.Size = 14;
    font.SetStyleBit(rvfsBold, true);
    font.Color = QColor(0xC0, 0x10, 0x20);
    font.Jump = true;
    TParaInfo para;
    para.StyleName = QStringLiteral("Centred");
    para.Alignment = rvaCenter;
    para.FirstIndent = 12;

    TMemoryStream s;
    // The font record carries a name, size, bold bit, colour and jump flag, and the paragraph
    // record carries alignment and first indent.
    WriteStyleInfoToStream(font, s);
    WriteStyleInfoToStream(para, s);
    WriteStreamInteger(0x5A5A, s);
    s.SetPosition(0);

    TFontInfo fontBack;
    TParaInfo paraBack;
    ReadStyleInfoFromStream(fontBack, s);
    ReadStyleInfoFromStream(paraBack, s);
    EXPECT_TRUE(fontBack == font);
    EXPECT_TRUE(paraBack == para);
    // The sentinel after both records shows that the second record stopped exactly at its end.
    EXPECT_EQ(ReadStreamInteger(s), 0x5A5A);
}
