#include "support/ZelTest.h"

#include "ServicesTestSupport.h"
#include "model/ExamEncryption.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "services/ZELRoutine.h"

#include <QFile>
#include <QTemporaryDir>

using namespace zel;

namespace exam_file_type_test {

// The start of an exam file up to the first byte of its properties.
QByteArray Header(int AVersion, quint8 AFirstPropertyByte) {
    TMemoryStream s;
    WriteStreamByte(0x85, s);
    WriteStreamByte(0xA8, s);
    WriteStreamByte(static_cast<quint8>(AVersion / 10), s);
    WriteStreamByte(static_cast<quint8>(AVersion % 10), s);
    const bool keyed = AVersion >= 50;
    if (keyed) {
        WriteStreamInteger(4, s);
        TMemoryStream key(QByteArray(KeyBlockSize, '\x11'));
        WriteScrambledBlob40(key, s);
        TMemoryStream copy(QByteArray(1280, '\x22'));
        WriteScrambledBlob40(copy, s);
    }
    WriteStreamByte(AFirstPropertyByte, s);
    // Something of the properties after it, as in a real file.
    WriteStreamInteger(0, s);
    return s.Bytes();
}

class ExamFileType : public ::testing::Test {
protected:
    QString Write(const QByteArray& AData) {
        const QString path = FDir.filePath(QStringLiteral("exam%1.zel").arg(++FCount));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
        return path;
    }
    QTemporaryDir FDir;
    int FCount = 0;
};

}  // namespace exam_file_type_test
using namespace exam_file_type_test;

TEST_F(ExamFileType, TypeByVersion) {
    const struct {
        int Version;
        quint8 Byte;
        quint8 Type;
    } cases[] = {
        {63, 3, 1},  // case study with shown description: bit 0 only
        {63, 6, 0},  // description and password, standard
        {62, 1, 1},
        {61, 1, 1},  // the older forms store the type byte itself
        {54, 0, 0},
        {50, 1, 1},
        {34, 1, 1},
        {22, 0, 0},
        {11, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadExamFileType(Write(Header(c.Version, c.Byte))), c.Type) << c.Version;
}

TEST_F(ExamFileType, Refusals) {
    QByteArray wrongSignature = Header(63, 1);
    wrongSignature[0] = '\x86';
    try {
        ReadExamFileType(Write(wrongSignature));
        ADD_FAILURE();
    } catch (const EZELIncorrectFileFormat& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("INVALID_FILE_FORMAT"));  // no store in this test
    }
    EXPECT_THROW(ReadExamFileType(Write(Header(64, 1))), EZELFileFormatNextVersion);
    // A version no writer made is refused as the loader refuses it.
    EXPECT_THROW(ReadExamFileType(Write(Header(12, 1))), EZELIncorrectFileFormat);
    EXPECT_THROW(ReadExamFileType(Write(Header(55, 1))), EZELIncorrectFileFormat);
    // Cut inside the key block, and a file of one byte.
    EXPECT_THROW(ReadExamFileType(Write(Header(63, 1).left(200))), EZELIncorrectFileFormat);
    EXPECT_THROW(ReadExamFileType(Write(QByteArray(1, '\x85'))), EZELIncorrectFileFormat);
    EXPECT_THROW(ReadExamFileType(FDir.filePath(QStringLiteral("missing.zel"))), EFOpenError);
}

TEST(Choice, ReadsTheBlockFormOfItsVersion) {
    const QByteArray document("rich text document");
    TMemoryStream content(document);

    TMemoryStream plain;
    WriteStreamBlob(content, plain);
    TMemoryStream zel40;
    WriteScrambledBlob40(content, zel40);
    const int previousMode = ReadScrambleMode();
    SetWriteScrambleMode(2);
    TMemoryStream zel30;
    WriteScrambledBlob(content, zel30);
    SetWriteScrambleMode(4);

    const struct {
        TMemoryStream* Stream;
        int Version;
    } cases[] = {{&plain, 22}, {&plain, 41}, {&zel40, 63}, {&zel40, 40}, {&zel30, 33}};
    for (const auto& c : cases) {
        SetReadScrambleMode(2);
        c.Stream->SetPosition(0);
        TChoice choice;
        EXPECT_FALSE(choice.Correct());
        choice.ReadFromStream(*c.Stream, c.Version);
        EXPECT_EQ(choice.ChoiceData().Bytes(), document) << c.Version;
        EXPECT_EQ(choice.ChoiceData().Position(), 0);
        EXPECT_EQ(c.Stream->Position(), c.Stream->Size()) << c.Version;
    }
    SetReadScrambleMode(previousMode);
}
