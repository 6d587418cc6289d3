#pragma once

// Shared helpers of the question tests: English texts for the keys the
// questions use, a key block for the AES items, rich-text blocks, and
// writers/readers of whole records in each generation.

#include "support/ZelTest.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <memory>

#include "model/ExamEncryption.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"

namespace zel::test {

// Installs English texts for the duration of a test.
class TEnglishTexts {
public:
    TEnglishTexts();
    ~TEnglishTexts();
    TEnglishTexts(const TEnglishTexts&) = delete;
    TEnglishTexts& operator=(const TEnglishTexts&) = delete;
};

void EnsureKeyBlock();

// A small rich-text document holding one paragraph.
QByteArray RichBlock(const QString& AText);

// A picture file of one colour in the given format.
QByteArray PictureFile(int AWidth, int AHeight, const char* AFormat = "PNG", QColor AColor = Qt::darkCyan);
// A small picture file of the given format.
QByteArray PictureBytes(const char* AFormat);

// Both appenders leave ADest at its end, ready for more.
void AppendBlocks(const TQuestion& AQuestion, TMemoryStream& ADest, const QList<QByteArray>& ABlocks);

// The contents of every block, read by the question's own form.
QList<QByteArray> ReadAllBlocks(const TQuestion& AQuestion, const TMemoryStream& ASource);

// Stored lengths of every block of a scrambled stream (fixed pair).
QList<qint32> BlockLengths(const TMemoryStream& ASource);

void AppendStrings(const TQuestion& AQuestion, TMemoryStream& ADest, const QStringList& AStrings);

QByteArray WriteRecord(TQuestion& AQuestion, TQuestionGeneration AGeneration, int ARealIndex = 0);

// What stands in front of a record's type byte, as a container reads it.
struct TRecordPrefix {
    qint64 Size = -1;  // the stored size; -1 when there was none
    int Order = -1;    // the order number of a ZEL40 header item
    QByteArray Header;  // the decrypted ZEL40 header item
};

TRecordPrefix ReadPrefix(TStream& ASource, TQuestionGeneration AGeneration);

// The version a record of designer-form data is read under: the clipboard's
// 31 for ZEL2 records, the newest of each other generation.
int VersionOf(TQuestionGeneration AGeneration);

// Reads one record whose type byte is next in ASource.
std::unique_ptr<TQuestion> ReadQuestionBody(TStream& ASource, TQuestionGeneration AGeneration, int AVersion);

const char* GenerationName(TQuestionGeneration AGeneration);

void FillExhibits(TQuestion& AQuestion);

// A question of the type with something other than the defaults in every
// field and stream.
void FillQuestion(TQuestion& AQuestion);

std::unique_ptr<TQuestion> MakeFilled(quint8 AType);

// Every stored property of a question, for field-by-field comparison.
QStringList Describe(const TQuestion& AQuestion);

// Every stream of a question in the plain form: deterministic bytes, so two
// questions with the same contents compare equal whatever lead bytes their
// scrambled prefixes drew.
QStringList PlainContents(TQuestion& AQuestion);

// Question tests run under the designer's scramble modes with a key block
// and English texts; the modes are 4 again afterwards.
class TQuestionTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureKeyBlock();
        SetReadScrambleMode(4);
        SetWriteScrambleMode(4);
    }
    void TearDown() override {
        SetReadScrambleMode(4);
        SetWriteScrambleMode(4);
    }
    TEnglishTexts FTexts;
};

}  // namespace zel::test
