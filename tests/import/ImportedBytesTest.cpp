// The bytes an import writes, pinned: a small text source and a small RTF
// source are imported into a new file and everything the import stored is
// listed (documents as the bytes they are stored in, answers, sections, the
// style sheet) and compared with the listing kept beside the sources. Any
// change in what an import writes shows up here line by line.
//
// ZEL_WRITE_IMPORT_LISTINGS=1 writes the listings anew (only when a change in
// the written bytes is meant).

#include "ImportTestSupport.h"

#include <QDir>
#include <QFile>

#include "model/FillInTheBlankKind.h"
#include "model/ZELSectionCollection.h"
#include "platform/richtext/RVStyle.h"

using namespace zel;
using namespace zel::test;

namespace {

// ZEL_TEST_DATA_DIR is a string literal joined to "/import/" at compile time. The sources and
// their kept listings are both found there.
QString DataPath(const QString& AName) { return QStringLiteral(ZEL_TEST_DATA_DIR "/import/") + AName; }

// Two lower-case hex digits per byte, so any stored bytes fit on one text line of the listing and
// compare as strings.
QString Hex(const QByteArray& ABytes) { return QString::fromLatin1(ABytes.toHex()); }

// The raw blocks (stored documents) of a question's data stream.
QStringList RawBlocks(const TQuestion& AQuestion, const TMemoryStream& AData) {
    // Unlike Blocks in the support header, the blocks stay raw bytes and are never loaded as
    // documents. A change anywhere in a block therefore changes its line, even one that loading a
    // document would hide.
    QStringList blocks;
    // The bytes are read from a copy, so AData keeps both its position and its contents.
    TMemoryStream data(AData.Bytes());
    while (data.Position() < data.Size()) {
        TMemoryStream block;
        AQuestion.ReadDataBlock(data, block);
        blocks << Hex(block.Bytes());
    }
    return blocks;
}

// AWrite fills a fresh stream with one style record. The line gives the kind, the word style, the
// index and that record in hex, so each style of the sheet takes one line.
QString StyleLine(const char* AKind, int AIndex, auto&& AWrite) {
    TMemoryStream record;
    AWrite(record);
    return QStringLiteral("%1 style %2 %3").arg(QString::fromLatin1(AKind)).arg(AIndex).arg(Hex(record.Bytes()));
}

// The order of the lines is fixed: file properties, description, sections, every question exam by
// exam, then text, paragraph and list styles, and last the warnings and errors. Moving any part
// shifts every line after it in the comparison.
QStringList Listing(TImportRun& ARun) {
    QStringList out;
    TZELExamDocument& document = ARun.Document;
    const TZELFileProperties& properties = document.FileProperties();
    out << QStringLiteral("title %1 number %2 version %3 passing %4 time %5 description %6")
               .arg(properties.ExamTitle, properties.ExamNumber, properties.FileVersion)
               .arg(properties.PassingScore)
               .arg(properties.TimeLimit)
               .arg(properties.ShowDescription);
    // The description is listed as the bytes it is saved as, so its formatting is pinned as well
    // as its text.
    out << QStringLiteral("description ") + Hex(document.Description().SaveToBytes());
    const TZELSectionCollection& sections = document.SectionCollection();
    for (int i = 0; i < sections.Count(); ++i)
        out << QStringLiteral("section %1 %2").arg(sections.GetSection(i)->SectionID).arg(sections.GetSection(i)->SectionTitle);
    // An exam index the collection cannot return is skipped and leaves no line.
    for (int e = 0; e < document.ExamCollection().ItemCount(); ++e) {
        TZELExam* exam = ARun.Exam(e);
        if (!exam)
            continue;
        for (int i = 0; i < exam->ItemCount(); ++i) {
            TQuestion* q = exam->GetQuestion(i);
            // The index reads as exam, then question: "0.2" is the third question of the first
            // exam.
            out << QStringLiteral("question %1.%2 type %3 format %4 section %5 exhibits %6")
                       .arg(e)
                       .arg(i)
                       .arg(q->ObjectTypeByte())
                       .arg(q->FormatVersion)
                       .arg(q->SectionID())
                       .arg(q->ExhibitCount);
            // Each kind lists what it stores. Choice and fill-in questions keep their text blocks
            // in QuestionData. A picture question keeps other data there, listed whole, and keeps
            // its text blocks in QuestionTextStream.
            if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(q)) {
                out << QStringLiteral("  choices %1 answer %2").arg(choice->ChoiceCount).arg(Hex(choice->CorrectAnswerData().Bytes()));
                for (const QString& block : RawBlocks(*q, q->QuestionData()))
                    out << QStringLiteral("  block ") + block;
            } else if (auto* fill = dynamic_cast<TFillInTheBlankQuestion*>(q)) {
                out << QStringLiteral("  answers %1 [%2]").arg(fill->CorrectAnswerCount).arg(fill->CorrectAnswers().join(u'|'));
                for (const QString& block : RawBlocks(*q, q->QuestionData()))
                    out << QStringLiteral("  block ") + block;
            } else if (auto* picture = dynamic_cast<TImageQuestion*>(q)) {
                // The background is listed by its size only, so its bytes are not pinned, only how
                // many there are.
                out << QStringLiteral("  image %1 dragdrop %2 background %3")
                           .arg(picture->ImageType)
                           .arg(int(picture->DragDropType()))
                           .arg(picture->BackgroundImage().Size());
                out << QStringLiteral("  data ") + Hex(picture->QuestionData().Bytes());
                out << QStringLiteral("  correct ") + Hex(picture->CorrectAnswerData().Bytes());
                for (const QString& block : RawBlocks(*q, picture->QuestionTextStream()))
                    out << QStringLiteral("  block ") + block;
            } else {
                // An unknown kind still writes a line, so it fails the comparison instead of
                // passing unseen.
                out << QStringLiteral("  unexpected kind");
            }
        }
    }
    // A style that an import adds to the sheet shows as a new line here, and a changed style as a
    // changed record.
    const TRVStyle& sheet = document.Style();
    for (int i = 0; i < sheet.TextStyleCount(); ++i)
        out << StyleLine("text", i, [&](TStream& AStream) { WriteStyleRecord(sheet.TextStyles[size_t(i)], AStream); });
    for (int i = 0; i < sheet.ParaStyleCount(); ++i)
        out << StyleLine("para", i, [&](TStream& AStream) { WriteStyleRecord(sheet.ParaStyles[size_t(i)], AStream); });
    for (int i = 0; i < sheet.ListStyleCount(); ++i)
        out << StyleLine("list", i, [&](TStream& AStream) { WriteStyleRecord(sheet.ListStyles[size_t(i)], AStream); });
    out << QStringLiteral("warnings %1 errors %2").arg(ARun.Warnings.join(u'|'), ARun.Errors.join(u'|'));
    return out;
}

void CompareWithKeptListing(const QStringList& AListing, const QString& AName) {
    QFile kept(DataPath(AName));
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so only the
    // value 1 rewrites the kept file, and then nothing is compared.
    if (qEnvironmentVariableIntValue("ZEL_WRITE_IMPORT_LISTINGS") == 1) {
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The written file ends in a newline, which the reading branch drops again.
        kept.write(AListing.join(u'\n').toUtf8() + '\n');
        return;
    }
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << AName.toStdString();
    QStringList expected = QString::fromUtf8(kept.readAll()).split(u'\n');
    // Text that ends in a newline splits into a last empty item. Without removing it, every kept
    // listing would seem one line longer than the new one.
    if (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    // The loop runs to the longer of the two lists and fills the shorter with "<missing>", so an
    // added or lost line fails at its own place. The trace gives the line number counted from 1,
    // and the assertion stops at the first difference.
    for (int i = 0; i < std::max(AListing.size(), expected.size()); ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_EQ(i < AListing.size() ? AListing[i] : QStringLiteral("<missing>"),
                  i < expected.size() ? expected[i] : QStringLiteral("<missing>"));
    }
}

TEST(ImportedBytes, TextSourceWritesTheKeptBytes) {
    TImportRun run;
    // The kept source is copied into the run's temporary folder and parsed from there, so the data
    // folder is only read.
    const QString source = run.Dir.filePath(QStringLiteral("pin.txt"));
    ASSERT_TRUE(QFile::copy(DataPath(QStringLiteral("pin.txt")), source));
    run.Parse(source);
    run.Import();
    const QStringList listing = Listing(run);
    // The listing covers every kind the text rules make.
    EXPECT_EQ(run.QuestionCount(), 7);
    CompareWithKeptListing(listing, QStringLiteral("pin.txt.listing"));
}

// The third argument marks the source as RTF, so the options record RTF and the parser reads it as
// RTF.
TEST(ImportedBytes, RtfSourceWritesTheKeptBytesAndStyles) {
    TImportRun run;
    const QString source = run.Dir.filePath(QStringLiteral("pin.rtf"));
    ASSERT_TRUE(QFile::copy(DataPath(QStringLiteral("pin.rtf")), source));
    run.Parse(source, qntNumberWithDot, true);
    run.Import();
    const QStringList listing = Listing(run);
    EXPECT_EQ(run.QuestionCount(), 3);
    CompareWithKeptListing(listing, QStringLiteral("pin.rtf.listing"));
}

TEST(ImportedBytes, ASecondImportIntoTheSameFileReusesItsStyles) {
    // The second run maps onto a sheet that already holds the first run's
    // styles: nothing is added twice.
    TImportRun run;
    const QString source = run.Dir.filePath(QStringLiteral("pin.rtf"));
    ASSERT_TRUE(QFile::copy(DataPath(QStringLiteral("pin.rtf")), source));
    run.Parse(source, qntNumberWithDot, true);
    run.Import();
    // Counted after the first import and before the second maps its styles onto the same sheet.
    const int styles = run.Document.Style().TextStyleCount();
    // Dropping the parser makes Parse build a fresh one on the document's sheet, as a new import
    // would.
    run.Parser.reset();
    run.Parse(source, qntNumberWithDot, true);
    // False imports into the open file, which adds a second exam, so the second import's questions
    // are counted at exam index 1.
    run.Import(false);
    EXPECT_EQ(run.Document.Style().TextStyleCount(), styles);
    ASSERT_EQ(run.QuestionCount(1), 3);
    auto* first = dynamic_cast<TMultipleChoiceQuestion*>(run.Question(0, 0));
    auto* again = dynamic_cast<TMultipleChoiceQuestion*>(run.Question(0, 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(again, nullptr);
    // Equal raw blocks mean the second import's text points at the same style numbers as the
    // first.
    EXPECT_EQ(RawBlocks(*first, first->QuestionData()), RawBlocks(*again, again->QuestionData()));
}

}  // namespace
