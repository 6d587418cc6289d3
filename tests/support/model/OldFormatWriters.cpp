/*
 * Writes an exam document in each of the older file versions listed by OldFileVersions, so loading
 * tests can read files of every generation. WriteOldExamFile sets the write scramble mode for the
 * version and writes the head bytes, then the key parts where the version has them. It then writes
 * properties, styles, description, sections, labs and the exam trees, and ends with a trailer.
 * Strings and blobs go through WriteVersionString and WriteVersionBlob, which choose the encoding
 * by the version's generation. The current key block is shared state: it is made afresh for
 * versions that store it, and the key-xor and AES blobs read it.
 */
#include "support/model/OldFormatWriters.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include "model/ZELClipboard.h"
#include "model/ZELStreamProcessor.h"

namespace zel::test {

namespace {

// A random byte below 128 fills the flag position of a blob, so the output of these blobs differs
// from run to run.
quint8 RandomFlag() { return static_cast<quint8>(QRandomGenerator::global()->bounded(128)); }

// AES-256-CBC with the 32 key bytes at AOffset of the key block and the 16 IV bytes right after
// them, so the block needs at least AOffset + 48 bytes.
QByteArray AesEncrypt(const QByteArray& APlain, const QByteArray& AKeyBlock, int AOffset) {
    const auto* key = reinterpret_cast<const unsigned char*>(AKeyBlock.constData() + AOffset);
    QByteArray cipher(APlain.size() + 32, Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, key + 32);
    int n = 0;
    int tail = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &n,
                      reinterpret_cast<const unsigned char*>(APlain.constData()), static_cast<int>(APlain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    // The context's default padding adds 1 to 16 bytes, which the 32 spare bytes of the buffer
    // cover. The result is cut to what the two calls wrote, e.g. 100 plain bytes give 112.
    cipher.truncate(n + tail);
    return cipher;
}

// ---- file header of the older forms ----

void WriteOldProperties(const TZELFileProperties& AProperties, TStream& ADest, int AVersion) {
    // From version 62 on, the model's own property writer is used; older versions get the field
    // layout that follows.
    if (AVersion >= 62) {
        AProperties.WriteToStream(ADest, AVersion);
        return;
    }
    WriteStreamByte(AProperties.FileType, ADest);
    WriteVersionString(AProperties.ExamNumber, ADest, AVersion);
    WriteVersionString(AProperties.ExamTitle, ADest, AVersion);
    WriteStreamInteger(AProperties.PassingScore, ADest);
    WriteStreamInteger(AProperties.TimeLimit, ADest);
    WriteVersionString(AProperties.FileVersion, ADest, AVersion);
    const QDateTime moments[4] = {AProperties.CreatedDate, AProperties.CreatedTime, AProperties.ModifiedDate,
                                  AProperties.ModifiedTime};
    // All four moments are written, even when date and time hold the same value. Version 11 writes
    // each as a double from DelphiDateTimeFromLocal, and the other versions write whole Unix
    // seconds.
    for (const QDateTime& moment : moments) {
        if (AVersion == 11)
            WriteStreamDouble(DelphiDateTimeFromLocal(moment), ADest);
        else
            WriteStreamInt64(UnixSecondsFromLocal(moment.date(), moment.time()), ADest);
    }
    WriteStreamBoolean(AProperties.ShowDescription, ADest);
    WriteStreamBoolean(AProperties.UsePassword, ADest);
    // The password is stored only when it is in use, as a version string wrapped in a version
    // blob.
    if (AProperties.UsePassword) {
        TMemoryStream password;
        WriteVersionString(AProperties.Password, password, AVersion);
        WriteVersionBlob(password.Bytes(), ADest, AVersion);
    }
    // The properties end with a reserved blob, written in the plain, scrambled or generation-4
    // scrambled blob form depending on the generation.
    TMemoryStream reserved(QByteArrayLiteral("reserved"));
    switch (GenerationOfVersion(AVersion)) {
    case TZELGeneration::ZEL2: WriteStreamBlob(reserved, ADest); break;
    case TZELGeneration::ZEL30: WriteScrambledBlob(reserved, ADest); break;
    default: WriteScrambledBlob40(reserved, ADest); break;
    }
}

// Writes the count, then each section's ID and title in list order.
void WriteOldSections(const TZELSectionCollection& ASections, TStream& ADest, int AVersion) {
    WriteStreamInteger(ASections.Count(), ADest);
    for (int i = 0; i < ASections.Count(); ++i) {
        const TZELSection* section = ASections.GetSection(i);
        WriteStreamInteger(section->SectionID, ADest);
        WriteVersionString(section->SectionTitle, ADest, AVersion);
    }
}

// Recursive. A page with subpages writes their count and then the subpages, but no text of its
// own; a leaf writes count 0 and then its text blob.
void WriteOldPage(const TCaseStudyPageData& APage, TStream& ADest, int AVersion) {
    WriteVersionString(APage.Caption, ADest, AVersion);
    WriteStreamInteger(APage.PageCount(), ADest);
    if (APage.PageCount() > 0) {
        for (int i = 0; i < APage.PageCount(); ++i)
            WriteOldPage(*APage.GetPage(i), ADest, AVersion);
    } else {
        WriteVersionBlob(APage.PageTextStream.Bytes(), ADest, AVersion);
    }
}

// Items of the kind parts, behind the common part: i int32, b byte, X item.
const char* KindLayout(quint8 AType) {
    // Only the low 7 bits choose the layout, e.g. type 0x81 uses "ibbbX" like type 1. Unknown
    // types get an empty layout and so write no kind part.
    switch (AType & 0x7F) {
    case 0:
    case 1: return "ibbbX";
    case 8: return "ibbb";
    case 2:
    case 3:
    case 9: return "XbbX";
    case 7: return "XXXii";
    case 4:
    case 5: return "bXXXbb";
    default: return "";
    }
}

// Re-encodes a record written in the AES form (type byte on) into the item
// form of AVersion.
void TranscodeRecord(TMemoryStream& ARecord, TStream& ADest, int AVersion) {
    // Layout read here: the type byte and two int32 values copied unchanged, then the exhibit
    // count, two items, an exhibit item only when the count is positive, and finally the kind
    // part. For type 8 with 2 exhibits this is 9 bytes, the count, 3 items, then 4 bytes and 3
    // single bytes.
    ARecord.SetPosition(0);
    auto copy = [&](qint64 ACount) {
        QByteArray bytes(static_cast<int>(ACount), Qt::Uninitialized);
        ARecord.ReadBuffer(bytes.data(), ACount);
        ADest.WriteBuffer(bytes.constData(), ACount);
    };
    auto item = [&] {
        TMemoryStream content;
        ReadAesBlob(ARecord, content);
        WriteVersionBlob(content.Bytes(), ADest, AVersion);
    };
    // The type byte is expected at offset 0, which needs a record written without its size, as
    // WriteOldQuestion does.
    const quint8 type = static_cast<quint8>(ARecord.Bytes()[0]);
    copy(1 + 4 + 4);
    const qint32 exhibits = ReadStreamInteger(ARecord);
    WriteStreamInteger(exhibits, ADest);
    item();
    item();
    // Each item is an AES blob read back and written again as a version blob, so the length of
    // each item can change.
    if (exhibits > 0)
        item();
    for (const char* token = KindLayout(type); *token; ++token) {
        if (*token == 'i')
            copy(4);
        else if (*token == 'b')
            copy(1);
        else
            item();
    }
}

// Works on a copy, so the document's question keeps its designer form.
void WriteOldQuestion(TQuestion& AQuestion, int AOrder, TStream& ADest, int AVersion) {
    std::unique_ptr<TQuestion> copy = CopyQuestion(AQuestion);
    const TZELGeneration generation = GenerationOfVersion(AVersion);
    switch (generation) {
    case TZELGeneration::ZEL2:
        ToInnerFormOfVersion(*copy, AVersion);
        // Only version 11 leaves out the record size within ZEL2.
        copy->DontWriteQuestionSize = AVersion == 11;
        copy->WriteToStream(ADest);
        return;
    case TZELGeneration::ZEL30:
        ToInnerFormOfVersion(*copy, AVersion);
        copy->WriteToStreamZEL30Format(ADest);
        return;
    default:
        break;
    }
    // From version 61 on, the generation-4 record is written as it is; older versions of the newer
    // generations are written in the AES form and re-encoded.
    if (AVersion >= 61) {
        copy->WriteToStreamZEL40Format(AOrder, ADest);
        return;
    }
    copy->DontWriteQuestionSize = true;
    TMemoryStream aes;
    copy->WriteToStreamZEL40Format(AOrder, aes);
    TMemoryStream record;
    TranscodeRecord(aes, record, AVersion);
    // The size is taken after transcoding, since re-encoding changes the item lengths. Versions 54
    // and 60 put size and order in a version blob; the other re-encoded versions write only the
    // size as a scrambled int40.
    if (AVersion == 54 || AVersion == 60) {
        TMemoryStream header;
        WriteStreamInteger(static_cast<qint32>(record.Size()), header);
        WriteStreamInteger(AOrder, header);
        WriteVersionBlob(header.Bytes(), ADest, AVersion);
    } else {
        WriteScrambledInt40(static_cast<qint32>(record.Size()), ADest);
    }
    record.SaveToStream(ADest);
}

// Writes the count, then every item as a question, with its index passed as the order.
void WriteOldQuestions(TZELQuestionContainer& AContainer, TStream& ADest, int AVersion) {
    WriteStreamInteger(AContainer.ItemCount(), ADest);
    for (int i = 0; i < AContainer.ItemCount(); ++i) {
        TQuestion* question = AContainer.GetQuestion(i);
        WriteOldQuestion(*question, i, ADest, AVersion);
    }
}

// A testlet writes its title, exhibit list in the version's form, overview and pages before its
// questions. A plain set goes straight to its questions after type and time limit.
void WriteOldSet(TZELQuestionSet& ASet, TStream& ADest, int AVersion) {
    WriteStreamByte(ASet.GetQuestionSetType(), ADest);
    WriteStreamInteger(ASet.TimeLimit, ADest);
    if (auto* testlet = dynamic_cast<TZELTestlet*>(&ASet)) {
        WriteVersionString(testlet->Title, ADest, AVersion);
        WriteStreamInteger(testlet->ExhibitCount, ADest);
        WriteVersionBlob(ExhibitsForVersion(testlet->ExhibitDataStream.Bytes(), testlet->ExhibitCount, AVersion),
                         ADest, AVersion);
        WriteVersionBlob(testlet->OverviewTextStream.Bytes(), ADest, AVersion);
        WriteStreamInteger(testlet->PageCount(), ADest);
        for (int i = 0; i < testlet->PageCount(); ++i)
            WriteOldPage(*testlet->GetPageData(i), ADest, AVersion);
    }
    WriteOldQuestions(ASet, ADest, AVersion);
}

// Version 11 has no exam title. Case-study exams write their sets; other exams write their
// questions.
void WriteOldExam(TZELExam& AExam, TStream& ADest, int AVersion) {
    WriteStreamByte(AExam.ExamType(), ADest);
    if (AVersion != 11)
        WriteVersionString(AExam.ExamTitle, ADest, AVersion);
    if (auto* caseStudy = dynamic_cast<TZELCaseStudyExam*>(&AExam)) {
        WriteStreamInteger(caseStudy->ItemCount(), ADest);
        for (int i = 0; i < caseStudy->ItemCount(); ++i)
            WriteOldSet(*caseStudy->GetQuestionSet(i), ADest, AVersion);
    } else {
        WriteOldQuestions(AExam, ADest, AVersion);
    }
}

}  // namespace

// The versions are in ascending order, and the list is built once on first use.
const QList<int>& OldFileVersions() {
    static const QList<int> versions = {11, 21, 22, 31, 32, 33, 34, 50, 51, 52, 53, 54, 60, 61, 62};
    return versions;
}

// Each byte is XORed with the key block byte at the same index modulo the key length: with a
// 64-byte key, index 70 would use byte 6.
void WriteKeyXorBlob40(const QByteArray& AContent, TStream& ADest) {
    const QByteArray& key = CurrentKeyBlock().Bytes();
    QByteArray content = AContent;
    for (int k = 0; k < content.size(); ++k)
        content[k] = static_cast<char>(content[k] ^ key[k % key.size()]);
    // The written length is the content plus one, counting the flag byte that comes before the
    // data.
    WriteScrambledInt40(static_cast<qint32>(content.size() + 1), ADest);
    WriteStreamByte(RandomFlag(), ADest);
    ADest.WriteBuffer(content.constData(), content.size());
}

// Same frame as WriteKeyXorBlob40, but the data are AES cipher text whose key and IV are taken
// from the start of the key block.
void WriteAesBlob60(const QByteArray& AContent, TStream& ADest) {
    const QByteArray cipher = AesEncrypt(AContent, CurrentKeyBlock().Bytes(), 0);
    WriteScrambledInt40(static_cast<qint32>(cipher.size() + 1), ADest);
    WriteStreamByte(RandomFlag(), ADest);
    ADest.WriteBuffer(cipher.constData(), cipher.size());
}

// Picks the blob encoder by generation. The model's stream writers take a stream, while the two
// writers in this file take the raw bytes.
void WriteVersionBlob(const QByteArray& AContent, TStream& ADest, int AVersion) {
    TMemoryStream content(AContent);
    switch (GenerationOfVersion(AVersion)) {
    case TZELGeneration::ZEL2: WriteStreamBlobXor(content, ADest); break;
    case TZELGeneration::ZEL30: WriteCipherBlob(content, ADest); break;
    case TZELGeneration::KeyXor40: WriteKeyXorBlob40(AContent, ADest); break;
    case TZELGeneration::Aes60: WriteAesBlob60(AContent, ADest); break;
    case TZELGeneration::Aes: WriteAesBlob(content, ADest); break;
    }
}

void WriteVersionString(const QString& AText, TStream& ADest, int AVersion) {
    switch (GenerationOfVersion(AVersion)) {
    case TZELGeneration::ZEL2: WriteStreamStringXor(AText, ADest); break;
    case TZELGeneration::ZEL30: WriteCipherString(AText, ADest); break;
    // Generations after ZEL30 store a string as its UTF-8 bytes inside a version blob.
    default: WriteVersionBlob(AText.toUtf8(), ADest, AVersion); break;
    }
}

QByteArray WriteOldExamFile(TZELExamDocument& ADoc, int AVersion) {
    const int pair = ReadScrambleModeOfVersion(AVersion);
    // A negative scramble pair for the version falls back to pair 4. The scope holds the write
    // mode for the whole file, which ToInnerFormOfVersion relies on for ZEL30.
    TWriteModeScope writeMode(pair >= 0 ? pair : 4);
    TMemoryStream file;
    // Four head bytes: two fixed bytes, then the version's tens and units digits, e.g. version 54
    // gives 5 and 4.
    const quint8 head[4] = {0x85, 0xA8, static_cast<quint8>(AVersion / 10), static_cast<quint8>(AVersion % 10)};
    file.WriteBuffer(head, 4);
    if (FileVersionHasKeyVersion(AVersion))
        WriteStreamInteger(4, file);
    // The fresh key block becomes the current one that every later key-xor and AES blob uses, so
    // it must be made before any of them are written. The file stores the key block itself and
    // then its encrypted copy.
    if (FileVersionHasKeyBlock(AVersion)) {
        MakeKeyBlock(CurrentKeyBlock());
        WriteScrambledBlob40(CurrentKeyBlock(), file);
        TMemoryStream copy;
        EncryptKeyBlock(CurrentKeyBlock(), copy);
        WriteScrambledBlob40(copy, file);
    }
    WriteOldProperties(ADoc.FileProperties(), file, AVersion);
    TMemoryStream styles;
    WriteCustomStyles(ADoc.Style(), styles);
    WriteVersionBlob(styles.Bytes(), file, AVersion);
    // An empty description is written as an empty blob instead of a saved empty document.
    WriteVersionBlob(ADoc.Description().IsEmpty() ? QByteArray() : ADoc.Description().SaveToBytes(), file, AVersion);
    WriteOldSections(ADoc.SectionCollection(), file, AVersion);
    // Only versions with labs get the lab blob, in the generation-4 lab layout wrapped in the
    // version's blob form.
    if (FileVersionHasLabs(AVersion)) {
        TMemoryStream labs;
        ADoc.LabCollection().WriteToStreamZEL40Format(labs);
        WriteVersionBlob(labs.Bytes(), file, AVersion);
    }
    TZELExamCollection& collection = ADoc.ExamCollection();
    WriteStreamInteger(collection.ItemCount(), file);
    for (int i = 0; i < collection.ItemCount(); ++i)
        WriteOldExam(*collection.GetExam(i), file, AVersion);
    // Version 11 ends with the file position as an int32, i.e. the length of everything before it;
    // other versions end with the model's trailer.
    if (AVersion == 11)
        WriteStreamInteger(static_cast<qint32>(file.Position()), file);
    else
        WriteExamFileTrailer(file);
    return file.Bytes();
}

}  // namespace zel::test
