/*
 * Helpers that push a whole exam document through an in-memory exam file and turn a document into
 * text lines for comparison. SaveToBytes and LoadFromBytes wrap the document's Save and Load
 * around a TMemoryStream. DumpAll writes one line each for the properties, description and styles,
 * then lines for sections and labs, then walks every exam tree through DumpHolder. Question
 * records and exhibit lists are brought to their plain generation-2 form before hashing, through
 * CopyQuestion, ToPlainForm and ExhibitsForVersion, so scrambled bytes do not change a dump. The
 * fill helpers build documents with header parts, every question type and pseudo-random pictures
 * for round-trip tests.
 */
#include "support/model/ExamFileFixture.h"

#include <QCryptographicHash>

#include <random>

#include "model/ZELClipboard.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"

namespace zel::test {

QByteArray SaveToBytes(TZELExamDocument& ADoc) {
    TMemoryStream file;
    ADoc.Save(file);
    return file.Bytes();
}

bool LoadFromBytes(TZELExamDocument& ADoc, const QByteArray& AFile, const QString& AFileName) {
    TMemoryStream file(AFile);
    return ADoc.Load(file, AFileName);
}

// Reads ACount entries of name, kind byte and blob from the designer's scrambled list and rewrites
// each one. A ZEL2 version gets a plain string and a plain blob; any other version outside
// generation 4 keeps a scrambled string and gets a rescrambled blob. Generation-4 versions, a
// count of zero or less, and an empty list return the input unchanged. ACount must match the list,
// because any bytes after the ACount-th entry are not copied.
QByteArray ExhibitsForVersion(const QByteArray& AList, int ACount, int AVersion) {
    const TZELGeneration generation = GenerationOfVersion(AVersion);
    if (ACount <= 0 || AList.isEmpty() || IsGeneration4Version(AVersion))
        return AList;
    TMemoryStream source(AList);
    TMemoryStream result;
    for (int i = 0; i < ACount; ++i) {
        const QString name = ReadScrambledString(source);
        const quint8 kind = ReadStreamByte(source);
        if (generation == TZELGeneration::ZEL2) {
            WriteStreamString(name, result);
            WriteStreamByte(kind, result);
            ScrambledToPlainBlob(source, result);
        } else {
            // Written again through WriteScrambledString, so the name's prefix follows the current
            // write mode and not the pair it was read in.
            WriteScrambledString(name, result);
            WriteStreamByte(kind, result);
            RescrambleBlob(source, result);
        }
    }
    return result.Bytes();
}

// Round-trips the question through its own WriteToStream record. The first four bytes are skipped
// and the next byte picks the kind of the new object; ReadFromStream then reads on from that
// position. FormatVersion is set before the read so that it sees the source's version, and
// ScramblePair is copied only after the read.
std::unique_ptr<TQuestion> CopyQuestion(TQuestion& AQuestion) {
    TMemoryStream record;
    AQuestion.WriteToStream(record);
    record.SetPosition(4);
    const quint8 type = ReadStreamByte(record);
    std::unique_ptr<TQuestion> copy = CreateQuestionOfType(type);
    copy->FormatVersion = AQuestion.FormatVersion;
    copy->ReadFromStream(record);
    copy->ScramblePair = AQuestion.ScramblePair;
    return copy;
}

// The scope holds the read scramble mode at AReadMode only while the conversion runs, so the
// scrambled prefixes are read in that pair.
void ToPlainForm(TQuestion& AQuestion, int AReadMode) {
    TReadScrambleModeScope readMode(AReadMode);
    AQuestion.ConvertToStandardVersion();
}

// Generation-4 versions keep the designer's form. Other versions are first made plain, reading
// pair 4; ZEL2 stops there, while ZEL30 is scrambled again in the current write mode's pair, which
// WriteOldExamFile sets from the version.
void ToInnerFormOfVersion(TQuestion& AQuestion, int AVersion) {
    const TZELGeneration generation = GenerationOfVersion(AVersion);
    if (IsGeneration4Version(AVersion))
        return;
    ToPlainForm(AQuestion, 4);
    if (generation == TZELGeneration::ZEL30)
        AQuestion.Convert_ZEL2_to_ZEL4();  // scrambles in the write mode's pair
}

// Works on a copy, so the document's question keeps its scrambled form. Only a question whose
// FormatVersion is a scrambled-group version is made plain. The result is 16 hex digits of the
// SHA-1 of the record followed by the size, e.g. " (312 bytes)" for a 312-byte record.
QString QuestionDigest(TQuestion& AQuestion, int AReadMode) {
    std::unique_ptr<TQuestion> plain = CopyQuestion(AQuestion);
    if (IsScrambledGroupVersion(AQuestion.FormatVersion))
        ToPlainForm(*plain, AReadMode);
    TMemoryStream record;
    plain->WriteToStream(record);
    return QString::fromLatin1(QCryptographicHash::hash(record.Bytes(), QCryptographicHash::Sha1).toHex().left(16)) +
           QStringLiteral(" (%1 bytes)").arg(record.Size());
}

// The first 16 hex digits, i.e. the first 8 bytes of the SHA-1, are enough to tell dumps apart.
QString Digest(const QByteArray& ABytes) {
    return QString::fromLatin1(QCryptographicHash::hash(ABytes, QCryptographicHash::Sha1).toHex().left(16));
}

// Writes one line per tree node, depth first, with each level indented two more spaces. Questions
// add their plain record digest, exams add their title, and question sets add a digest of their
// header.
void DumpHolder(TTreeNodeHolder& AHolder, const QString& AIndent, QStringList& ALines) {
    QString line = AIndent + QStringLiteral("'%1' type %2").arg(AHolder.VirtualNode()->Text()).arg(AHolder.ObjectTypeByte());
    // Question data and exhibit lists are compared in the plain form, which
    // has no random bytes.
    if (auto* question = dynamic_cast<TQuestion*>(&AHolder)) {
        line += QStringLiteral(" question record ") + QuestionDigest(*question);
    } else if (auto* exam = dynamic_cast<TZELExam*>(&AHolder)) {
        line += QStringLiteral(" exam '%1'").arg(exam->ExamTitle);
    } else if (auto* set = dynamic_cast<TZELQuestionSet*>(&AHolder)) {
        // A testlet's exhibit list is swapped for its plain version-21 form only while the header
        // is written, and the designer's bytes are put back afterwards. This keeps scrambled bytes
        // out of the digest and leaves the document as it was.
        TMemoryStream header;
        auto* testlet = dynamic_cast<TZELTestlet*>(set);
        const QByteArray exhibits = testlet ? testlet->ExhibitDataStream.Bytes() : QByteArray();
        if (testlet)
            testlet->ExhibitDataStream.SetBytes(ExhibitsForVersion(exhibits, testlet->ExhibitCount, 21));
        set->WriteHeader(header);
        if (testlet)
            testlet->ExhibitDataStream.SetBytes(exhibits);
        line += QStringLiteral(" set header %1").arg(Digest(header.Bytes()));
    }
    ALines << line;
    for (int i = 0; i < AHolder.ItemCount(); ++i)
        DumpHolder(*AHolder.GetItem(i), AIndent + QStringLiteral("  "), ALines);
}

// An unset date falls back to the stored scale's day zero. Otherwise the day comes from ADate and
// the clock time from ATime, because the properties keep them in two separate fields.
qint64 StoredMoment(const QDateTime& ADate, const QDateTime& ATime) {
    if (!ADate.isValid())
        return UnixSecondsFromLocal(QDate(1899, 12, 30), QTime(0, 0));
    return UnixSecondsFromLocal(ADate.date(), ATime.time());
}

// The line order is fixed: properties, description, styles, custom styles, sections, labs, then
// the exam trees. Two dumps are therefore compared position by position.
QStringList DumpAll(TZELExamDocument& ADoc) {
    QStringList lines;
    const TZELFileProperties& p = ADoc.FileProperties();
    // The two-argument arg fills %2 and %3 together. Both moments are reduced to whole seconds, so
    // sub-second parts never show.
    lines << QStringLiteral("properties %1 '%2' '%3' %4 %5 '%6' %7 %8 %9 %10 '%11'")
                 .arg(p.FileType)
                 .arg(p.ExamNumber, p.ExamTitle)
                 .arg(p.PassingScore)
                 .arg(p.TimeLimit)
                 .arg(p.FileVersion)
                 .arg(StoredMoment(p.CreatedDate, p.CreatedTime))
                 .arg(StoredMoment(p.ModifiedDate, p.ModifiedTime))
                 .arg(p.ShowDescription)
                 .arg(p.UsePassword)
                 .arg(p.Password);
    lines << QStringLiteral("description %1").arg(Digest(ADoc.Description().SaveToBytes()));
    // Style counts are followed by whether the style equals a freshly made main style, so an
    // unchanged style and an edited one can be told apart.
    lines << QStringLiteral("styles %1 %2 %3")
                 .arg(ADoc.Style().TextStyleCount())
                 .arg(ADoc.Style().ParaStyleCount())
                 .arg(ADoc.Style() == MakeStyleMain() ? QStringLiteral("standard") : QStringLiteral("custom"));
    {
        // The custom styles are hashed in the form the file writer emits, not as the style object.
        TMemoryStream styles;
        WriteCustomStyles(ADoc.Style(), styles);
        lines << QStringLiteral("custom styles %1").arg(Digest(styles.Bytes()));
    }
    for (int i = 0; i < ADoc.SectionCollection().Count(); ++i) {
        const TZELSection* section = ADoc.SectionCollection().GetSection(i);
        lines << QStringLiteral("section %1 '%2' questions %3")
                     .arg(section->SectionID)
                     .arg(section->SectionTitle)
                     .arg(section->QuestionCount);
    }
    // A lab's HTML and Flash contents are shown only as digests; the 5000-byte Flash blobs would
    // make unreadable lines.
    for (int i = 0; i < ADoc.LabCollection().Count(); ++i) {
        const TZELLab* lab = ADoc.LabCollection().GetLab(i);
        lines << QStringLiteral("lab '%1' '%2' '%3' %4 %5")
                     .arg(lab->Param1, lab->LabName, lab->LabTitle, Digest(lab->LabHtmlContent.Bytes()),
                          Digest(lab->LabFlashContent.Bytes()));
    }
    for (int i = 0; i < ADoc.ExamCollection().ItemCount(); ++i)
        DumpHolder(*ADoc.ExamCollection().GetItem(i), QString(), lines);
    return lines;
}

// Adds a standard exam with one question of each type in EveryQuestionType, each filled by
// FillQuestion. The node text is set to the title because DumpHolder prints node text.
void AddEveryKindExam(TZELExamDocument& ADoc) {
    TZELExam* exam = ADoc.ExamCollection().AddNewExam(etStandard);
    exam->ExamTitle = QStringLiteral("Every kind");
    exam->VirtualNode()->SetText(exam->ExamTitle);
    for (quint8 type : EveryQuestionType)
        FillQuestion(*ADoc.ExamCollection().AddNewQuestion(exam, type));
}

// Sets every header field to a value that differs from its default, including a title with "&" and
// a modification moment one second before midnight. Both moments have a date and a time, so
// UsePassword and ShowDescription paths are also written.
void FillHeaderParts(TZELExamDocument& ADoc) {
    TZELFileProperties& p = ADoc.FileProperties();
    p.FileType = vftCaseStudy;
    p.ExamNumber = QStringLiteral("70-291");
    p.ExamTitle = QStringLiteral("Netzwerke & Sicherheit");
    p.PassingScore = 700;
    p.TimeLimit = 90;
    p.FileVersion = QStringLiteral("2.1");
    const QDateTime created(QDate(2009, 3, 14), QTime(15, 9, 26));
    const QDateTime modified(QDate(2024, 2, 29), QTime(23, 59, 59));
    p.CreatedDate = p.CreatedTime = created;
    p.ModifiedDate = p.ModifiedTime = modified;
    p.ShowDescription = true;
    p.UsePassword = true;
    p.Password = QStringLiteral("s3cret");
    // Two paragraphs, the first in text style 17 and the second in paragraph style 17, so both
    // style kinds reach the description.
    ADoc.Description().AddText(QStringLiteral("Read every question twice."), 17, 0);
    ADoc.Description().AddText(QStringLiteral("Good luck."), 0, 17);
    for (int i = 0; i < 2; ++i) {
        auto lab = std::make_unique<TZELLab>();
        lab->Param1 = QString::number(4711 + i);
        lab->LabName = QStringLiteral("Lab_0%1.swf").arg(i + 1);
        lab->LabTitle = QStringLiteral("Routing lab %1").arg(i + 1);
        lab->LabHtmlContent.SetBytes(QByteArrayLiteral("<html>4711</INITEXTERNALDISPLAY></html>"));
        // The two labs differ in name, size (5000 and 5001 bytes) and fill byte, so a swap or
        // truncation changes the dump.
        lab->LabFlashContent.SetBytes(QByteArray(5000 + i, static_cast<char>(0x46 + i)));
        ADoc.LabCollection().AddLab(std::move(lab));
    }
}

// Adds a fill-in-the-blank question (type 8) with one accepted answer and one exhibit named Photo
// of kind 2. The exhibit entry is written in list order: name, kind byte, then the picture block.
// Entries go through the question's own WriteDataString and WriteDataBlock, so they take the
// question's inner form.
void AddPictureQuestion(TZELExamDocument& ADoc, TZELQuestionContainer* AParent, qint64 ASize, unsigned ASeed) {
    auto* question = dynamic_cast<TFillInTheBlankQuestion*>(ADoc.ExamCollection().AddNewQuestion(AParent, 8));
    question->CorrectAnswerCount = 1;
    question->WriteDataString(QStringLiteral("answer"), question->CorrectAnswerData());
    TMemoryStream& exhibits = question->ExhibitData();
    question->WriteDataString(QStringLiteral("Photo"), exhibits);
    WriteStreamByte(2, exhibits);
    // Each picture byte is the low byte of an mt19937 output seeded with ASeed, so the same seed
    // gives the same picture in every run.
    std::mt19937 generator(ASeed);
    QByteArray picture(ASize, Qt::Uninitialized);
    for (char& b : picture)
        b = static_cast<char>(generator());
    TMemoryStream pictureStream(picture);
    question->WriteDataBlock(pictureStream, exhibits);
    question->ExhibitCount = 1;
}

}  // namespace zel::test
