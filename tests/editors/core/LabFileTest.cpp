/*
 * Tests for the lab import and storage: ParseLabPage reads the start parameter and movie name from
 * a page, AddNewLab loads the movie from the page's folder into a TZELLabCollection, the ZEL40
 * stream format round-trips labs, and LabFile and SafeLabFileName keep written movies in a folder
 * of their own. The fixture installs the English texts and gives each test a fresh temporary
 * folder.
 */
#include "support/ZelTest.h"

#include "editors/core/EditorsCoreTestSupport.h"
#include "model/ZELLabFile.h"
#include "platform/ZELException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace zel;

namespace lab_file_test {

class LabFileTest : public ::testing::Test {
protected:
    // Creates any missing folders and writes the bytes, returning the full path.
    QString Write(const QString& ARelative, const QByteArray& ABytes) {
        const QString path = Folder.filePath(ARelative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(ABytes);
        return path;
    }
    // Serializes the collection in the ZEL40 format, so tests can compare sizes and contents.
    static QByteArray Payload(const TZELLabCollection& ALabs) {
        TMemoryStream stream;
        ALabs.WriteToStreamZEL40Format(stream);
        return stream.Bytes();
    }

    test::TEnglishTexts Texts;
    QTemporaryDir Folder;
};

}  // namespace lab_file_test
using namespace lab_file_test;

TEST_F(LabFileTest, ThePageGivesTheStartParameterAndTheMovieName) {
    struct Case {
        const char* Page;
        const char* Param1;
        const char* LabName;
    };
    // Each case gives a page and the expected parameter and movie name; the tag is matched in any
    // letter case, and ".SWF" comes back as ".swf".
    const Case cases[] = {
        {"<x>12345</initexternaldisplay><embed src=\"movies/Lab_01-A.swf\">", "12345", "Lab_01-A.swf"},
        {"<X>7</INITEXTERNALDISPLAY> src=lab 2.SWF", "7", "lab 2.swf"},
        {"v=a</InitExternalDisplay> src=\"c:\\labs\\x.y.swf\"", "", "y.swf"},
        {"no tag, no movie", "", ""},
        {"src=\"movies/.swf\"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        const TLabPageFacts facts = ParseLabPage(QByteArray(c.Page));
        EXPECT_EQ(facts.Param1, QString::fromLatin1(c.Param1));
        EXPECT_EQ(facts.LabName, QString::fromLatin1(c.LabName));
    }
}

TEST_F(LabFileTest, TheMovieComesFromThePagesOwnFolder) {
    const QString page = Write(QStringLiteral("lab/page.html"),
                               "<p>12345</initexternaldisplay><embed src=\"movies/Lab_01-A.swf\">");
    Write(QStringLiteral("lab/Lab_01-A.swf"), "FWS-the-movie");
    Write(QStringLiteral("lab/movies/Lab_01-A.swf"), "the wrong one");
    TZELLabCollection labs;
    int changes = 0;
    labs.OnContentChangedLink = [&](TZELLabCollection*) { ++changes; };
    TZELLab* lab = AddNewLab(labs, page);
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->Param1, QStringLiteral("12345"));
    EXPECT_EQ(lab->LabName, QStringLiteral("Lab_01-A.swf"));
    // With no title of its own, the lab's title is its movie name.
    EXPECT_EQ(lab->LabTitle, QStringLiteral("Lab_01-A.swf"));
    EXPECT_EQ(lab->LabFlashContent.Bytes(), QByteArray("FWS-the-movie"));
    // Adding and deleting each fire OnContentChangedLink once.
    EXPECT_EQ(changes, 1);
    labs.DeleteLab(lab);
    EXPECT_EQ(labs.Count(), 0);
    EXPECT_EQ(changes, 2);
}

TEST_F(LabFileTest, APageWithoutItsMovieAddsNothingAndNamesIt) {
    TZELLabCollection labs;
    // The page names gone.swf, which was never written, so the error message must name it.
    const QString lonely = Write(QStringLiteral("page.html"), "1</initexternaldisplay> src=gone.swf");
    try {
        AddNewLab(labs, lonely);
        ADD_FAILURE() << "no error";
    } catch (const EZELException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("gone.swf"))) << e.Message().toStdString();
    }
    const QString none = Write(QStringLiteral("none.html"), "<html>no movie here</html>");
    EXPECT_THROW(AddNewLab(labs, none), EZELException);
    // A page file that does not exist fails while opening, with a different exception; none of the
    // failures adds a lab.
    EXPECT_THROW(AddNewLab(labs, Folder.filePath(QStringLiteral("missing.html"))), EFOpenError);
    EXPECT_EQ(labs.Count(), 0);
}

TEST_F(LabFileTest, LabsRoundTripByteForByteAndNoneWriteAZeroCount) {
    TZELLabCollection empty;
    // An empty collection writes only a four-byte count of zero.
    EXPECT_EQ(Payload(empty), QByteArray(4, '\0'));

    TZELLabCollection labs;
    for (int i = 0; i < 2; ++i) {
        auto lab = std::make_unique<TZELLab>();
        lab->Param1 = QString::number(100 + i);
        lab->LabName = QStringLiteral("Lab_%1.swf").arg(i);
        // Titles with non-Latin letters and HTML with a non-ASCII byte check that text and raw
        // bytes round-trip unchanged.
        lab->LabTitle = QStringLiteral("Лаб %1").arg(i);
        lab->LabHtmlContent.SetBytes(QByteArray("<html>\xE9</html>"));
        // Movies of 300 and 301 bytes with different fill values, so the labs cannot be mixed up.
        lab->LabFlashContent.SetBytes(QByteArray(300 + i, char(i + 1)));
        labs.AddLab(std::move(lab));
    }
    const QByteArray written = Payload(labs);
    TMemoryStream source(written);
    TZELLabCollection reread;
    reread.ReadFromStreamZEL40Format(source);
    ASSERT_EQ(reread.Count(), 2);
    // Lengths are scrambled afresh at every write; what they carry is kept
    // byte for byte.
    for (int i = 0; i < 2; ++i) {
        const TZELLab& before = *labs.GetLab(i);
        const TZELLab& after = *reread.GetLab(i);
        EXPECT_EQ(after.Param1, before.Param1);
        EXPECT_EQ(after.LabName, before.LabName);
        EXPECT_EQ(after.LabTitle, before.LabTitle);
        EXPECT_EQ(after.LabHtmlContent.Bytes(), before.LabHtmlContent.Bytes());
        EXPECT_EQ(after.LabFlashContent.Bytes(), before.LabFlashContent.Bytes());
    }
    // Only the size is compared, since the stored lengths differ from one write to the next.
    EXPECT_EQ(Payload(reread).size(), written.size());
}

TEST_F(LabFileTest, LabFileStaysInItsPrivateFolderAndIsWrittenEachTime) {
    TZELLab lab;
    // A name that climbs out of its folder; only its last part, "x.swf", may be used.
    lab.LabName = QStringLiteral("../../x.swf");
    lab.LabFlashContent.SetBytes("first");
    const QString path = LabFile(lab);
    const QString folder = QFileInfo(path).absolutePath();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("x.swf"));
    EXPECT_TRUE(folder.startsWith(QDir::tempPath()));
    // The file lies under the temporary folder but in a subfolder, never directly in it.
    EXPECT_NE(QFileInfo(folder).canonicalFilePath(), QFileInfo(QDir::tempPath()).canonicalFilePath());
    lab.LabFlashContent.SetBytes("second");
    // A second call gives the same path and writes the current content again, replacing "first"
    // with "second".
    EXPECT_EQ(LabFile(lab), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));

    // Folder parts and the ':' and '*' characters are removed, and a name left with nothing usable
    // becomes "lab.swf".
    EXPECT_EQ(SafeLabFileName(QStringLiteral("C:\\labs\\..\\a:b*.swf")), QStringLiteral("ab.swf"));
    EXPECT_EQ(SafeLabFileName(QStringLiteral("/etc/")), QStringLiteral("lab.swf"));
    EXPECT_EQ(SafeLabFileName(QStringLiteral("..")), QStringLiteral("lab.swf"));
}
