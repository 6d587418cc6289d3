#include "support/ZelTest.h"

#include "model/ExamEncryption.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "model/ZELStreamProcessor.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <vector>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

using namespace zel;

namespace exam_encryption_test {

class ExamEncryption : public ::testing::Test {
protected:
    void SetUp() override {
        MakeKeyBlock(CurrentKeyBlock());
        SetReadScrambleMode(4);
    }

    // An item built by hand: prefix, flag, optional key offset, ciphertext
    // encrypted without padding so a test can choose the plaintext blocks.
    static QByteArray HandMadeAesItem(const QByteArray& APlainBlocks, qint32 AOffset, bool AWithOffset = true,
                                      qint32 AMaterialOffset = -1) {
        const qint32 material = AMaterialOffset >= 0 ? AMaterialOffset : AOffset;
        const auto* key = reinterpret_cast<const unsigned char*>(CurrentKeyBlock().Bytes().constData() + material);
        QByteArray cipher(APlainBlocks.size(), Qt::Uninitialized);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, key + 32);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = 0;
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &n,
                          reinterpret_cast<const unsigned char*>(APlainBlocks.constData()),
                          static_cast<int>(APlainBlocks.size()));
        EVP_CIPHER_CTX_free(ctx);
        TMemoryStream item;
        WriteScrambledInt40(static_cast<qint32>(cipher.size() + (AWithOffset ? 5 : 1)), item);
        WriteStreamByte(0x11, item);
        if (AWithOffset)
            WriteStreamInteger(AOffset, item);
        item.WriteBuffer(cipher.constData(), cipher.size());
        return item.Bytes();
    }
};

}  // namespace exam_encryption_test
using namespace exam_encryption_test;

TEST_F(ExamEncryption, EmptyItemIsTwentySixBytes) {
    TMemoryStream empty;
    TMemoryStream item;
    EXPECT_EQ(WriteAesBlob(empty, item), 21);
    EXPECT_EQ(item.Size(), 26);
    EXPECT_EQ(GetAesBlobSize(empty), 26);
    item.SetPosition(0);
    EXPECT_EQ(ReadScrambledInt40(item), 21);
    item.SetPosition(0);
    TMemoryStream back;
    EXPECT_EQ(ReadAesBlob(item, back), 16);
    EXPECT_EQ(back.Size(), 0);
    EXPECT_EQ(item.Remaining(), 0);
}

TEST_F(ExamEncryption, SizesFollowThePadding) {
    for (int size : {1, 15, 16, 17, 31, 32, 1000}) {
        TMemoryStream content(QByteArray(size, 'z'));
        TMemoryStream item;
        const qint32 length = WriteAesBlob(content, item);
        EXPECT_EQ(length, (size / 16 + 1) * 16 + 5) << size;
        EXPECT_EQ(item.Size(), GetAesBlobSize(content)) << size;
        EXPECT_EQ(GetAesStringSize(QString(size, QLatin1Char('z'))), GetAesBlobSize(content)) << size;
    }
}

TEST_F(ExamEncryption, TwoWritesDifferAndBothReadBack) {
    TMemoryStream content(QByteArray("the same exam text, twice"));
    TMemoryStream first, second;
    WriteAesBlob(content, first);
    WriteAesBlob(content, second);
    EXPECT_NE(first.Bytes(), second.Bytes());
    for (TMemoryStream* item : {&first, &second}) {
        item->SetPosition(0);
        TMemoryStream back(QByteArray("prefix:"));
        EXPECT_EQ(ReadAesBlob(*item, back), static_cast<qint32>(item->Size() - 10));
        EXPECT_EQ(back.Bytes(), QByteArray("prefix:the same exam text, twice"));  // appended
        EXPECT_EQ(back.Position(), 0);
    }
}

// An item encrypted as its content is written is the item of those bytes
// (prefix, flag, key offset, then, byte for byte, the content encrypted with
// padding under the key and IV at that offset), whatever pieces the
// content comes in, and it reads back. A writer that writes another count
// the second time is refused rather than leaving a prefix that lies.
TEST_F(ExamEncryption, ItemOfWhatAWriterWritesIsTheItemOfItsBytes) {
    QRandomGenerator generator(5);
    for (qint64 size : {0, 1, 15, 16, 17, 61439, 61440, 61441, 200000}) {
        QByteArray content(size, Qt::Uninitialized);
        for (char& b : content)
            b = static_cast<char>(generator.bounded(256));
        const auto writer = [&](TStream& AOut) {
            for (qint64 at = 0, piece = 1; at < size; at += piece, piece = piece * 3 + 1)
                AOut.WriteBuffer(content.constData() + at, std::min(piece, size - at));
        };
        TMemoryStream item(QByteArray("before"));
        item.Seek(0, TSeekOrigin::soEnd);
        const qint32 length = WriteAesBlobOf(writer, item);
        TMemoryStream contentStream(content);
        EXPECT_EQ(length, GetAesBlobSize(contentStream) - 5) << size;
        ASSERT_EQ(item.Size(), 6 + GetAesBlobSize(contentStream)) << size;

        item.SetPosition(6);
        EXPECT_EQ(ReadScrambledInt40(item), length);
        const quint8 flag = ReadStreamByte(item);
        const qint32 offset = ReadStreamInteger(item);
        ASSERT_GE(offset, 0);
        ASSERT_LE(offset, KeyBlockSize - 48);
        const auto* key = reinterpret_cast<const unsigned char*>(CurrentKeyBlock().Bytes().constData() + offset);
        QByteArray cipher(size + 16, Qt::Uninitialized);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, key + 32);
        int n = 0;
        int tail = 0;
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &n,
                          reinterpret_cast<const unsigned char*>(content.constData()), static_cast<int>(size));
        EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + n, &tail);
        EVP_CIPHER_CTX_free(ctx);
        cipher.truncate(n + tail);
        // The prefix's own mixing bytes are random: the head is compared by
        // what it reads as, the rest byte for byte.
        EXPECT_TRUE(item.Bytes().left(6) == QByteArray("before"));
        EXPECT_LT(flag, 128);
        EXPECT_TRUE(item.Bytes().mid(16) == cipher) << size;

        item.SetPosition(6);
        TMemoryStream back;
        ReadAesBlob(item, back);
        EXPECT_TRUE(back.Bytes() == content) << size;
    }
    int runs = 0;
    TMemoryStream refused;
    EXPECT_THROW(WriteAesBlobOf([&](TStream& AOut) { AOut.WriteBuffer("abc", ++runs); }, refused), EWriteError);
}

TEST_F(ExamEncryption, StringsRoundTrip) {
    const QString text = QStringLiteral("\u0412\u043e\u043f\u0440\u043e\u0441 \U0001F4D8 question");
    TMemoryStream s;
    WriteAesString(text, s);
    WriteAesString(QString(), s);
    WriteScrambledString40(text, s);
    s.SetPosition(0);
    EXPECT_EQ(ReadAesString(s), text);
    EXPECT_EQ(ReadAesString(s), QString());
    EXPECT_EQ(ReadScrambledString40(s), text);
    EXPECT_EQ(s.Remaining(), 0);
}

// Texts read lately are shared: equal lengths, repeats, more texts than the
// reader keeps, and a long text each come back as written.
TEST_F(ExamEncryption, RepeatedStringsReadAsWritten) {
    const QStringList texts = {QStringLiteral("Section 1"), QStringLiteral("Section 2"), QStringLiteral("Section 1"),
                               QStringLiteral("a"),         QStringLiteral("b"),         QStringLiteral("c"),
                               QStringLiteral("d"),         QStringLiteral("Section 2"), QStringLiteral("Section 1"),
                               QString(300, QChar('x')),    QString(300, QChar('y')),    QStringLiteral("a")};
    TMemoryStream s;
    for (const QString& text : texts)
        WriteAesString(text, s);
    s.SetPosition(0);
    for (const QString& text : texts)
        EXPECT_EQ(ReadAesString(s), text);
    EXPECT_EQ(s.Remaining(), 0);
}

TEST_F(ExamEncryption, FailedDecryptionIsAnIncorrectFile) {
    // Sixteen zero bytes decrypt to a last byte of 0: no valid padding.
    const QByteArray badPadding = HandMadeAesItem(QByteArray(16, '\0'), 100);
    // A valid item whose ciphertext length is no multiple of the block size.
    QByteArray ragged;
    {
        TMemoryStream item;
        WriteScrambledInt40(5 + 20, item);
        WriteStreamByte(0, item);
        WriteStreamInteger(0, item);
        item.WriteBuffer(QByteArray(20, 'x').constData(), 20);
        ragged = item.Bytes();
    }
    for (const QByteArray& stored : {badPadding, ragged}) {
        TMemoryStream s(stored);
        TMemoryStream target(QByteArray("kept"));
        EXPECT_THROW(ReadAesBlob(s, target), EZELIncorrectFileFormat);
        EXPECT_EQ(target.Bytes(), QByteArray("kept"));
    }
    // A valid padding block in the same hand-made form reads: the fixture is right.
    QByteArray padded("0123456789abcdef");
    padded.append(QByteArray(16, '\x10'));
    TMemoryStream good(HandMadeAesItem(padded, 100));
    TMemoryStream target;
    ReadAesBlob(good, target);
    EXPECT_EQ(target.Bytes(), QByteArray("0123456789abcdef"));
}

// Short and long items take different ways through the decryption; both must
// accept and refuse exactly the paddings that EVP's own CBC decryption does.
TEST_F(ExamEncryption, PaddingIsCheckedAsEvpChecksIt) {
    struct TCase {
        const char* Name;
        QByteArray LastBlock;
    };
    const auto block = [](const QByteArray& ATail) { return QByteArray(16 - ATail.size(), 'p') + ATail; };
    const std::vector<TCase> cases = {
        {"one byte of 1", block(QByteArray(1, '\x01'))},
        {"sixteen bytes of 16", QByteArray(16, '\x10')},
        {"four bytes of 4", block(QByteArray(4, '\x04'))},
        {"last byte 0", block(QByteArray(1, '\0'))},
        {"last byte 17", block(QByteArray(1, '\x11'))},
        {"last byte 255", block(QByteArray(1, '\xFF'))},
        {"4 after a 3", block(QByteArray("\x03\x04\x04\x04", 4))},
        {"16 after a 15", QByteArray(1, '\x0F') + QByteArray(15, '\x10')},
    };
    // Lengths around the point where the way changes.
    for (int leading : {0, 16 * 1024 - 16, 16 * 1024, 16 * 1024 + 16}) {
        for (const TCase& c : cases) {
            QByteArray plain(leading, '\0');
            for (int i = 0; i < leading; ++i)
                plain[i] = static_cast<char>('a' + i % 26);
            plain += c.LastBlock;
            const QByteArray stored = HandMadeAesItem(plain, 300);

            // EVP's verdict on the same ciphertext.
            const auto* key = reinterpret_cast<const unsigned char*>(CurrentKeyBlock().Bytes().constData() + 300);
            QByteArray expected(plain.size() + 16, '\0');
            EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
            EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, key + 32);
            int n = 0, last = 0;
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(expected.data()), &n,
                              reinterpret_cast<const unsigned char*>(stored.constData() + 10),
                              static_cast<int>(stored.size() - 10));
            const bool evpAccepts =
                EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(expected.data()) + n, &last) == 1;
            EVP_CIPHER_CTX_free(ctx);
            expected.truncate(n + last);

            TMemoryStream s(stored);
            TMemoryStream target(QByteArray("kept"));
            if (evpAccepts) {
                EXPECT_NO_THROW(ReadAesBlob(s, target)) << c.Name << " after " << leading;
                EXPECT_EQ(target.Bytes(), QByteArray("kept") + expected) << c.Name << " after " << leading;
            } else {
                EXPECT_THROW(ReadAesBlob(s, target), EZELIncorrectFileFormat) << c.Name << " after " << leading;
                EXPECT_EQ(target.Bytes(), QByteArray("kept")) << c.Name << " after " << leading;
            }
        }
    }
}

// Keys are remembered between items: two key blocks with the same key offset
// must not share what was remembered, and thousands of keys must not lose any.
TEST_F(ExamEncryption, ItemsUnderManyKeyBlocksReadBack) {
    QByteArray padded("0123456789abcdef");
    padded.append(QByteArray(16, '\x10'));
    TMemoryStream first;
    AssignMemoryStream(first, CurrentKeyBlock());
    const QByteArray underFirst = HandMadeAesItem(padded, 500);
    TMemoryStream back;
    TMemoryStream item(underFirst);
    ReadAesBlob(item, back);
    EXPECT_EQ(back.Bytes(), QByteArray("0123456789abcdef"));

    MakeKeyBlock(CurrentKeyBlock());
    const QByteArray underSecond = HandMadeAesItem(padded, 500);
    TMemoryStream second(underSecond), secondBack;
    ReadAesBlob(second, secondBack);
    EXPECT_EQ(secondBack.Bytes(), QByteArray("0123456789abcdef"));
    // The first block's item under the second block's key does not read.
    TMemoryStream wrong(underFirst), wrongBack;
    try {
        ReadAesBlob(wrong, wrongBack);
        EXPECT_NE(wrongBack.Bytes(), QByteArray("0123456789abcdef"));
    } catch (const EZELIncorrectFileFormat&) {
    }

    // Every offset of ten key blocks, each item read back right away and
    // the first block's items once more at the end.
    std::vector<QByteArray> kept;
    for (int k = 0; k < 10; ++k) {
        if (k > 0)
            MakeKeyBlock(CurrentKeyBlock());
        for (qint32 offset = 0; offset <= 976; ++offset) {
            QByteArray plain = QByteArray::number(offset).rightJustified(8, '0') + QByteArray(8, '\x08');
            const QByteArray stored = HandMadeAesItem(plain, offset);
            TMemoryStream s(stored), out;
            ReadAesBlob(s, out);
            ASSERT_EQ(out.Bytes(), plain.left(8)) << k << " " << offset;
            if (k == 9)
                kept.push_back(stored);
        }
    }
    for (qint32 offset = 0; offset <= 976; ++offset) {
        TMemoryStream s(kept[static_cast<size_t>(offset)]), out;
        ReadAesBlob(s, out);
        ASSERT_EQ(out.Bytes(), QByteArray::number(offset).rightJustified(8, '0')) << offset;
    }
    AssignMemoryStream(CurrentKeyBlock(), first);
    TMemoryStream again(underFirst), againBack;
    ReadAesBlob(again, againBack);
    EXPECT_EQ(againBack.Bytes(), QByteArray("0123456789abcdef"));
}

// A key offset's first items decrypt under a context keyed anew for each,
// later ones under a context kept for the offset. Every step of that, under
// keys that change at the same offsets, must read what was written.
TEST_F(ExamEncryption, ItemsReadBackAsAKeyOffsetIsUsedAgain) {
    std::vector<TMemoryStream> blocks(3);
    for (TMemoryStream& block : blocks)
        MakeKeyBlock(block);
    TMemoryStream saved;
    AssignMemoryStream(saved, CurrentKeyBlock());
    int serial = 0;
    // Reads ATimes items under key block ABlock at AOffset, three blocks of
    // plaintext each (the chaining shows a block decrypted under a wrong
    // key), by the reader of whole items and the one of short items in turn.
    const auto readAt = [&](size_t ABlock, qint32 AOffset, int ATimes, const char* AStep) {
        AssignMemoryStream(CurrentKeyBlock(), blocks[ABlock]);
        for (int i = 0; i < ATimes; ++i) {
            const QByteArray text = QByteArray::number(++serial).rightJustified(40, '.');
            const QByteArray stored = HandMadeAesItem(text + QByteArray(8, '\x08'), AOffset);
            TMemoryStream s(stored);
            if (serial % 2) {
                TMemoryStream out;
                ReadAesBlob(s, out);
                ASSERT_EQ(out.Bytes(), text) << AStep << ": block " << ABlock << ", offset " << AOffset << ", use " << i;
            } else {
                char out[48];
                ASSERT_EQ(ReadAesBlobInto(s, out, sizeof out, CurrentKeyBlock()), text.size()) << AStep;
                ASSERT_EQ(QByteArray(out, text.size()), text)
                    << AStep << ": block " << ABlock << ", offset " << AOffset << ", use " << i;
            }
            ASSERT_EQ(s.Remaining(), 0) << AStep;
        }
    };
    struct TStep {
        const char* Name;
        size_t Block;
        std::vector<qint32> Offsets;  // read in turn, each Times times over
        int Times;
    };
    const std::vector<TStep> steps = {
        {"first use of each offset", 0, {10, 11, 12}, 1},
        {"second use, interleaved", 0, {12, 10, 11}, 1},
        {"offsets kept", 0, {10, 11, 12, 10, 11, 12, 10, 11}, 3},
        {"another key at kept and counted offsets", 1, {10, 11, 12}, 1},
        {"another key, kept again", 1, {10, 12, 10, 12}, 3},
        {"the first key back at the same offsets", 0, {10, 11, 12}, 6},
        {"one offset alone", 2, {976}, 8},
    };
    for (const TStep& step : steps)
        for (qint32 offset : step.Offsets)
            readAt(step.Block, offset, step.Times, step.Name);
    // Every offset under one key, more than once, and then an early offset
    // under each key again after all the others.
    for (int round = 0; round < 5; ++round)
        for (qint32 offset = 0; offset <= 976; offset += 1 + round)
            readAt(2, offset, 1, "every offset");
    for (size_t block : {0, 1, 2})
        for (qint32 offset : {0, 10, 12, 976})
            readAt(block, offset, 2, "again after many others");
    AssignMemoryStream(CurrentKeyBlock(), saved);
}

TEST_F(ExamEncryption, KeyOffsetOutsideTheKeyBlockIsRefused) {
    QByteArray padded(16, '\x10');
    for (qint32 offset : {-1, 977, 1000, 0x7FFFFFFF}) {
        TMemoryStream s(HandMadeAesItem(padded, offset, true, 0));
        TMemoryStream target;
        EXPECT_THROW(ReadAesBlob(s, target), EZELIncorrectFileFormat) << offset;
    }
    TMemoryStream last(HandMadeAesItem(padded, 976));
    TMemoryStream target;
    EXPECT_NO_THROW(ReadAesBlob(last, target));
}

TEST_F(ExamEncryption, OversizedPrefixIsRefusedBeforeReading) {
    TMemoryStream s;
    WriteScrambledInt40(0x7FFFFFF0, s);
    s.WriteBuffer("0123456789", 10);
    for (int kind = 0; kind < 5; ++kind) {
        s.SetPosition(0);
        TMemoryStream target(QByteArray("kept"));
        switch (kind) {
        case 0: EXPECT_THROW(ReadAesBlob(s, target), EReadError); break;
        case 1: EXPECT_THROW(ReadAesBlob60(s, target), EReadError); break;
        case 2: EXPECT_THROW(ReadKeyXorBlob40(s, target), EReadError); break;
        case 3: EXPECT_THROW(ReadScrambledBlob40(s, target), EReadError); break;
        case 4: EXPECT_THROW(SkipItem40(s), EReadError); break;
        }
        EXPECT_EQ(target.Bytes(), QByteArray("kept"));
    }
}

TEST_F(ExamEncryption, OlderEncryptedForms) {
    // Version 60: key and IV at offset 0, no stored offset.
    QByteArray padded("sixty");
    padded.append(QByteArray(11, '\x0B'));
    TMemoryStream sixty(HandMadeAesItem(padded, 0, false));
    TMemoryStream target;
    EXPECT_EQ(ReadAesBlob60(sixty, target), 16);
    EXPECT_EQ(target.Bytes(), QByteArray("sixty"));

    // Key-XOR: content byte k XOR key byte k mod 1024.
    const QByteArray plain = QByteArray("key xor content ").repeated(100);  // longer than the key block
    QByteArray stored = plain;
    for (int k = 0; k < stored.size(); ++k)
        stored[k] = static_cast<char>(stored[k] ^ CurrentKeyBlock().Bytes()[k % 1024]);
    TMemoryStream s;
    WriteScrambledInt40(static_cast<qint32>(stored.size() + 1), s);
    WriteStreamByte(0x80, s);
    s.WriteBuffer(stored.constData(), stored.size());
    WriteScrambledInt40(1, s);  // flag byte only: empty
    WriteStreamByte(0, s);
    s.SetPosition(0);
    EXPECT_EQ(ReadKeyXorString40(s), QString::fromUtf8(plain));
    TMemoryStream empty;
    EXPECT_EQ(ReadKeyXorBlob40(s, empty), 0);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(s.Remaining(), 0);
}

TEST_F(ExamEncryption, PlainItemsPeekAndSkip) {
    TMemoryStream content(QByteArray("plain item"));
    TMemoryStream s;
    WriteStreamByte(9, s);
    EXPECT_EQ(WriteScrambledBlob40(content, s), 10);
    WriteAesBlob(content, s);
    s.SetPosition(1);
    EXPECT_EQ(PeekItemFlag(s), static_cast<quint8>('p'));
    EXPECT_EQ(s.Position(), 1);
    TMemoryStream back(QByteArray(">"));
    EXPECT_EQ(ReadScrambledBlob40(s, back), 10);
    EXPECT_EQ(back.Bytes(), QByteArray(">plain item"));
    EXPECT_LT(PeekItemFlag(s), 128);  // written flags stay below 128
    SkipItem40(s);
    EXPECT_EQ(s.Remaining(), 0);
}

// The ZEL40Format prefixes mix with pair 4 whatever the read mode says.
TEST_F(ExamEncryption, PrefixesIgnoreTheScrambleModes) {
    TMemoryStream s;
    WriteScrambledInt40(4242, s);
    SetReadScrambleMode(1);
    s.SetPosition(0);
    EXPECT_EQ(ReadScrambledInt40(s), 4242);
    SetReadScrambleMode(4);
    s.SetPosition(0);
    TMemoryStream ignored;
    quint8 state;
    EXPECT_EQ(scramble::ReadInt(4, s, state), 4242);
}

TEST_F(ExamEncryption, LongItemsThroughFileStreams) {
    QByteArray data(300000, Qt::Uninitialized);
    QRandomGenerator generator(11);
    for (char& b : data)
        b = static_cast<char>(generator.bounded(256));
    const QString path = QDir(zel::test::RunTempDir()).filePath(QStringLiteral("aes-item.bin"));
    {
        TFileStream file(path, fmCreate);
        TFileStream source(path + QStringLiteral(".src"), fmCreate);
        source.WriteBuffer(data.constData(), data.size());
        WriteAesBlob(source, file);
    }
    TFileStream file(path, fmOpenRead);
    TMemoryStream back;
    EXPECT_EQ(ReadAesBlob(file, back), (300000 / 16 + 1) * 16);
    EXPECT_EQ(back.Bytes(), data);
    // Decrypting into a stream that is not in memory takes the piece path.
    file.SetPosition(0);
    ReadScrambledInt40(file);
    SkipStreamByte(file);
    TFileStream plain(path + QStringLiteral(".out"), fmCreate);
    DecryptExamItemAt(file, plain, CurrentKeyBlock(), (300000 / 16 + 1) * 16);
    TMemoryStream reread;
    reread.LoadFromStream(plain);
    EXPECT_EQ(reread.Bytes(), data);
}

// Items read through a buffered view of a file decrypt in place, whether
// they sit inside its buffer, run past its end or are longer than it; a
// damaged item among them fails alone.
TEST_F(ExamEncryption, ItemsThroughABufferedView) {
    QRandomGenerator generator(12);
    std::vector<QByteArray> contents;
    const QString path = QDir(zel::test::RunTempDir()).filePath(QStringLiteral("aes-items.bin"));
    {
        TFileStream file(path, fmCreate);
        WriteStreamByte(7, file);  // items start off the buffer's grid
        for (int size : {0, 100, 250, 300, 1000, 37}) {
            QByteArray content(size, Qt::Uninitialized);
            for (char& b : content)
                b = static_cast<char>(generator.bounded(256));
            TMemoryStream source(content);
            WriteAesBlob(source, file);
            contents.push_back(content);
        }
        file.WriteBuffer(HandMadeAesItem(QByteArray(16, '\0'), 100).constData(), 16 + 10);  // bad padding
        TMemoryStream last(QByteArray("after the bad one"));
        WriteAesBlob(last, file);
        contents.push_back(last.Bytes());
    }
    TFileStream file(path, fmOpenRead);
    TReadBufferedStream view(file, 256);
    SkipStreamByte(view);
    for (size_t i = 0; i + 1 < contents.size(); ++i) {
        TMemoryStream back;
        ReadAesBlob(view, back);
        EXPECT_EQ(back.Bytes(), contents[i]) << i;
    }
    TMemoryStream kept(QByteArray("kept"));
    EXPECT_THROW(ReadAesBlob(view, kept), EZELIncorrectFileFormat);
    EXPECT_EQ(kept.Bytes(), QByteArray("kept"));
    TMemoryStream back;
    ReadAesBlob(view, back);
    EXPECT_EQ(back.Bytes(), contents.back());
    EXPECT_EQ(view.Remaining(), 0);
}

TEST_F(ExamEncryption, KeyBlocksAreFreshAndTheirCopyIsRsaSized) {
    TMemoryStream a, b;
    MakeKeyBlock(a);
    MakeKeyBlock(b);
    EXPECT_EQ(a.Size(), 1024);
    EXPECT_NE(a.Bytes(), b.Bytes());

    TMemoryStream copy1, copy2;
    EncryptKeyBlock(a, copy1);
    EncryptKeyBlock(a, copy2);
    EXPECT_EQ(copy1.Size(), 1280);
    EXPECT_EQ(copy1.Position(), 0);
    EXPECT_NE(copy1.Bytes(), copy2.Bytes());  // PKCS#1 v1.5 padding is random

    QFile certificate(QStringLiteral(":/EXAM_PUBLIC_KEY"));
    ASSERT_TRUE(certificate.open(QIODevice::ReadOnly));
    const QByteArray pem = certificate.readAll();
    EXPECT_FALSE(pem.contains("PRIVATE KEY"));
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    X509* x509 = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    ASSERT_NE(x509, nullptr);
    EVP_PKEY* key = X509_get_pubkey(x509);
    EXPECT_EQ(EVP_PKEY_get_bits(key), 2048);
    EVP_PKEY_free(key);
    X509_free(x509);
    BIO_free(bio);
}

TEST_F(ExamEncryption, MemoryStreamCopies) {
    TMemoryStream source(QByteArray("key"));
    source.SetPosition(2);
    TMemoryStream dest(QByteArray("old content"));
    AssignMemoryStream(dest, source);
    EXPECT_EQ(dest.Bytes(), QByteArray("key"));
    EXPECT_EQ(dest.Position(), 0);
    EXPECT_EQ(source.Position(), 0);
    TMemoryStream other;
    CopyMemoryStream(source, other);
    EXPECT_EQ(other.Bytes(), QByteArray("key"));
}

TEST(ExamEncryptionFiller, SixtyFourBytesForTheRun) {
    EXPECT_EQ(FillerBlock().Size(), 64);
    const QByteArray first = FillerBlock().Bytes();
    EXPECT_EQ(FillerBlock().Bytes(), first);
}

// Without the cryptographic generator there is no key block, and no save.
TEST(ExamEncryptionKeyBlock, FailingGeneratorFailsTheKeyBlock) {
    // A library context holding only the null provider has no generator;
    // made this thread's default, every draw from it fails.
    OSSL_LIB_CTX* without = OSSL_LIB_CTX_new();
    ASSERT_NE(without, nullptr);
    OSSL_PROVIDER* nothing = OSSL_PROVIDER_load(without, "null");
    ASSERT_NE(nothing, nullptr);
    OSSL_LIB_CTX* previous = OSSL_LIB_CTX_set0_default(without);
    TMemoryStream keyBlock(QByteArray("untouched"));
    EXPECT_THROW(MakeKeyBlock(keyBlock), EZELException);
    OSSL_LIB_CTX_set0_default(previous);
    OSSL_PROVIDER_unload(nothing);
    OSSL_LIB_CTX_free(without);
    EXPECT_EQ(keyBlock.Bytes(), QByteArray("untouched"));
    EXPECT_NO_THROW(MakeKeyBlock(keyBlock));
    EXPECT_EQ(keyBlock.Size(), 1024);
}
