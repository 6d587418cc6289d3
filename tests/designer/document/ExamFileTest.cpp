/*
 * Exercises TExamFile through a TFakePrompter, which supplies queued file names, answers and
 * passwords and records every question and error. Tests create standard and case-study documents
 * and save them; a save with no name yet asks for one. They reopen the saved file and compare a
 * full dump of the tree, and check the window title that OnTitleChanged reports after each step.
 * Further tests cover the lock an open file holds, passwords, read-only files, the close prompt,
 * and saves that fail before or during writing and leave the file on disk untouched. The rest
 * cover bad files, status texts, statistics and ConstantTimeEquals.
 */
#include "designer/document/AutoSaver.h"
#include "designer/document/DesignerStores.h"
#include "designer/document/ZELExamFile.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELSectionCollection.h"
#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "support/FileSizeLimit.h"
#include "support/ZelTest.h"
#include "support/model/ExamFileFixture.h"
#include "FakePrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zel {
namespace {
using test::TFakePrompter;

class ExamFileTest : public ::testing::Test {
protected:
    QTemporaryDir FDir;
    TFakePrompter FPrompter;
    TMRUList FMRU;
    // FFile keeps a reference to FPrompter, so FPrompter must be declared, and therefore
    // constructed, before it.
    TExamFile FFile{FPrompter};
    QStringList FTitles;

    void SetUp() override {
        // Saved paths go into FMRU; the save test checks that its first item is the new path.
        FFile.MRUListLink = &FMRU;
        // Every title change is appended, so FTitles.last() is the current title.
        FFile.OnTitleChanged = [this](const QString& ATitle) { FTitles << ATitle; };
    }
    QString Path(const QString& AName) const { return FDir.filePath(AName); }

    // A saved new document at APath.
    QString SavedNewFile(const QString& AName) {
        // The name passed here is only the default; the real path is queued in FileNames for the
        // prompter to return when SaveDocument asks.
        FFile.CreateNewFile(QStringLiteral("Exam1.zel"), vftStandard);
        FPrompter.FileNames << Path(AName);
        EXPECT_TRUE(FFile.SaveDocument());
        return Path(AName);
    }
};

TEST_F(ExamFileTest, NewStandardFileHasTheDefaultHeaderAndOneQuestion) {
    // With nothing open, the title is the bare application name.
    EXPECT_EQ(FFile.Title(), QStringLiteral("ZEL Designer"));
    FFile.CreateNewFile(QStringLiteral("Exam1.zel"), vftStandard);
    EXPECT_TRUE(FFile.IsOpened());
    EXPECT_TRUE(FFile.JustCreated());
    // A fresh document counts as unchanged until OnFileChangedProc is called.
    EXPECT_FALSE(FFile.NeedSaving());
    EXPECT_EQ(FFile.FormatVersion(), 60);
    const TZELFileProperties& header = FFile.FileProperties();
    EXPECT_EQ(header.ExamNumber, QStringLiteral("000-000"));
    EXPECT_EQ(header.ExamTitle, LocalizedText(QStringLiteral("DEFAULT_EXAM_TITLE")));
    EXPECT_EQ(header.TimeLimit, 120);
    EXPECT_EQ(header.FileVersion, QStringLiteral("1.0"));
    EXPECT_EQ(header.PassingScore, 800);
    EXPECT_FALSE(header.UsePassword);
    ASSERT_EQ(FFile.ExamCollection().ItemCount(), 1);
    TTreeNodeHolder* exam = FFile.ExamCollection().GetItem(0);
    ASSERT_EQ(exam->ItemCount(), 1);
    auto* question = dynamic_cast<TMultipleChoiceQuestion*>(exam->GetItem(0));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->ObjectTypeByte(), 0);
    // The root node and the title both use the name without its .zel extension.
    EXPECT_EQ(FFile.ExamTree().FirstTop()->Text(), QStringLiteral("Exam1"));
    EXPECT_EQ(FTitles.last(), QStringLiteral("Exam1 - ZEL Designer"));

    FFile.OnFileChangedProc();
    // A changed document shows an asterisk after its name in the title.
    EXPECT_EQ(FTitles.last(), QStringLiteral("Exam1* - ZEL Designer"));
}

TEST_F(ExamFileTest, NewCaseStudyFileHoldsOneTestlet) {
    FFile.CreateNewFile(QStringLiteral("Exam1.zel"), vftCaseStudy);
    ASSERT_EQ(FFile.ExamCollection().ItemCount(), 1);
    auto* exam = dynamic_cast<TZELCaseStudyExam*>(FFile.ExamCollection().GetItem(0));
    ASSERT_NE(exam, nullptr);
    ASSERT_EQ(exam->ItemCount(), 1);
    EXPECT_NE(dynamic_cast<TZELTestlet*>(exam->GetItem(0)), nullptr);
    EXPECT_EQ(FFile.FileType(), vftCaseStudy);
}

TEST_F(ExamFileTest, SaveAsksForANameWritesVersion63AndReopensTheSameTree) {
    FFile.CreateNewFile(QStringLiteral("Exam1.zel"), vftStandard);
    FFile.OnFileChangedProc();
    // One second of slack, so that the ModifiedDate read back after reopening can be compared as
    // not earlier than this mark.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString path = Path(QStringLiteral("saved.zel"));
    FPrompter.FileNames << path;
    ASSERT_TRUE(FFile.SaveDocument());
    // The only question recorded is the name prompt, offered the document's name "Exam1".
    EXPECT_EQ(FPrompter.Asked, QStringList{QStringLiteral("file name: Exam1")});
    EXPECT_EQ(FTitles.last(), QStringLiteral("saved - ZEL Designer"));
    EXPECT_FALSE(FFile.NeedSaving());
    EXPECT_FALSE(FFile.JustCreated());
    ASSERT_FALSE(FMRU.Items().isEmpty());
    EXPECT_EQ(FMRU.Items().first(), path);

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    ASSERT_GE(bytes.size(), 2);
    // The written file must begin with these two fixed bytes, and IsExamFile must accept it.
    EXPECT_EQ(uchar(bytes.at(0)), 0x85);
    EXPECT_EQ(uchar(bytes.at(1)), 0xA8);
    EXPECT_TRUE(TExamFile::IsExamFile(path));
    // The dump is taken before closing, so the reopened tree can be compared with it in full.
    const QStringList dump = test::DumpAll(FFile.Document());

    ASSERT_TRUE(FFile.QueryCloseDocument());
    EXPECT_EQ(FTitles.last(), QStringLiteral("ZEL Designer"));
    EXPECT_EQ(FFile.ExamTree().TopCount(), 0);
    // Reopened from disk, the document reports format version 63, whereas the freshly created one
    // reported 60.
    FFile.OpenDocument(path);
    ASSERT_TRUE(FFile.IsOpened()) << FPrompter.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FFile.FormatVersion(), 63);
    EXPECT_EQ(test::DumpAll(FFile.Document()), dump);
    EXPECT_GE(FFile.FileProperties().ModifiedDate, before);
    EXPECT_EQ(FTitles.last(), QStringLiteral("saved - ZEL Designer"));
}

TEST_F(ExamFileTest, AnOpenFileIsLockedAgainstThePlayerAndASecondDesigner) {
    const QString path = SavedNewFile(QStringLiteral("locked.zel"));
    // The player opens exam files read-only, denying writers.
    EXPECT_THROW(TFileStream(path, fmOpenRead | fmShareDenyWrite), EFOpenError);

    TFakePrompter secondPrompter;
    TExamFile second(secondPrompter);
    // A second TExamFile with its own prompter cannot open the locked file: it reports
    // ADD_EXAM_ERROR once, stays closed and keeps the bare title.
    second.OpenDocument(path);
    EXPECT_FALSE(second.IsOpened());
    EXPECT_EQ(secondPrompter.Errors, QStringList{LocalizedText(QStringLiteral("ADD_EXAM_ERROR"))});
    EXPECT_EQ(second.Title(), QStringLiteral("ZEL Designer"));

    ASSERT_TRUE(FFile.QueryCloseDocument());
    // QueryCloseDocument releases the lock, so the same read-only open now succeeds.
    EXPECT_NO_THROW(TFileStream(path, fmOpenRead | fmShareDenyWrite));
}

TEST_F(ExamFileTest, OpeningTheOpenPathAgainDoesNothingEvenWhenChanged) {
    const QString path = SavedNewFile(QStringLiteral("same.zel"));
    FFile.OnFileChangedProc();
    FPrompter.Asked.clear();
    // Nothing is asked: opening the path already open neither offers to save nor reloads, and the
    // pending change is kept.
    FFile.OpenDocument(path);
    EXPECT_TRUE(FPrompter.Asked.isEmpty());
    EXPECT_TRUE(FFile.NeedSaving());
}

TEST_F(ExamFileTest, PasswordFileOpensOnlyWithTheRightPassword) {
    FFile.CreateNewFile(QStringLiteral("Exam1.zel"), vftStandard);
    FFile.FileProperties().UsePassword = true;
    FFile.FileProperties().Password = QStringLiteral("s3cret");
    FPrompter.FileNames << Path(QStringLiteral("pw.zel"));
    ASSERT_TRUE(FFile.SaveDocument());
    ASSERT_TRUE(FFile.QueryCloseDocument());

    struct TCase {
        const char* Name;
        QString Typed;
        bool Cancel;
        bool Opens;
    };
    // Each case types into the password prompt. Only the exact text opens the file: one letter in
    // another case fails, a prefix fails, and cancel fails even with the right text. None of the
    // failures adds an error message, and the title then falls back to the bare name.
    for (const TCase& c : {TCase{"cancel", QStringLiteral("s3cret"), true, false},
                           TCase{"wrong", QStringLiteral("s3creT"), false, false},
                           TCase{"prefix", QStringLiteral("s3cre"), false, false},
                           TCase{"right", QStringLiteral("s3cret"), false, true}}) {
        SCOPED_TRACE(c.Name);
        FPrompter.Errors.clear();
        FPrompter.TypedPassword = c.Typed;
        FPrompter.PasswordCancelled = c.Cancel;
        FFile.OpenDocument(Path(QStringLiteral("pw.zel")));
        EXPECT_EQ(FFile.IsOpened(), c.Opens);
        EXPECT_TRUE(FPrompter.Errors.isEmpty());
        EXPECT_EQ(FTitles.last(), c.Opens ? QStringLiteral("pw - ZEL Designer") : QStringLiteral("ZEL Designer"));
    }
}

TEST_F(ExamFileTest, ReadOnlyFileSavesUnderANewNameEvenWhenUnchanged) {
    const QString path = SavedNewFile(QStringLiteral("ro.zel"));
    ASSERT_TRUE(FFile.QueryCloseDocument());
    // Removing write permission makes the next open read-only, which the title shows with the
    // localized READ_ONLY_TITLE in parentheses.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    FFile.OpenDocument(path);
    ASSERT_TRUE(FFile.IsOpened());
    EXPECT_TRUE(FFile.IsReadOnly());
    EXPECT_EQ(FTitles.last(), QStringLiteral("ro (%1) - ZEL Designer").arg(LocalizedText(QStringLiteral("READ_ONLY_TITLE"))));
    FPrompter.Asked.clear();
    FPrompter.FileNames << Path(QStringLiteral("copy.zel"));
    // Though nothing changed, SaveDocument asks for a new name and writes there, after which the
    // document is no longer read-only.
    ASSERT_TRUE(FFile.SaveDocument());
    EXPECT_EQ(FPrompter.Asked, QStringList{QStringLiteral("file name: ro")});
    EXPECT_FALSE(FFile.IsReadOnly());
    EXPECT_EQ(FFile.FileName(), Path(QStringLiteral("copy.zel")));
}

TEST_F(ExamFileTest, ClosePromptCancelNoAndAFailingYes) {
    FFile.CreateNewFile(QStringLiteral("Exam1.zel"), vftStandard);
    FFile.OnFileChangedProc();

    // Each SaveAnswers entry answers one save-changes question, in turn.
    FPrompter.SaveAnswers << TPromptAnswer::paCancel;
    EXPECT_FALSE(FFile.QueryCloseDocument());
    EXPECT_TRUE(FFile.IsOpened());
    EXPECT_EQ(FPrompter.Asked.last(), QStringLiteral("save changes: Exam1.zel"));

    // Yes with a cancelled Save dialog keeps the document.
    FPrompter.SaveAnswers << TPromptAnswer::paYes;
    // FileNames is empty at this point, which the test treats as a cancelled save dialog, so the
    // close is refused.
    EXPECT_FALSE(FFile.QueryCloseDocument());
    EXPECT_TRUE(FFile.IsOpened());

    // Yes with a save that fails: a folder that does not exist.
    FPrompter.SaveAnswers << TPromptAnswer::paYes;
    // The missing folder makes the write fail: one error is shown, and the document stays open and
    // marked changed.
    FPrompter.FileNames << Path(QStringLiteral("missing/folder/x.zel"));
    EXPECT_FALSE(FFile.QueryCloseDocument());
    EXPECT_TRUE(FFile.IsOpened());
    EXPECT_TRUE(FFile.NeedSaving());
    EXPECT_EQ(FPrompter.Errors.size(), 1);
    EXPECT_EQ(FTitles.last(), QStringLiteral("Exam1* - ZEL Designer"));

    bool forgotten = false;
    // Closing without saving calls OnForgetUndo, so the undo history does not outlive the
    // document.
    FFile.OnForgetUndo = [&] { forgotten = true; };
    FPrompter.SaveAnswers << TPromptAnswer::paNo;
    EXPECT_TRUE(FFile.QueryCloseDocument());
    EXPECT_FALSE(FFile.IsOpened());
    EXPECT_TRUE(forgotten);
}

TEST_F(ExamFileTest, AFailedSaveKeepsTheFileOnDiskAndTheDocumentChanged) {
    const QString path = SavedNewFile(QStringLiteral("keep.zel"));
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    FFile.OnFileChangedProc();
    // The save fails before anything reaches the disk.
    FFile.OnSaveHeader = [] { throw EWriteError(QStringLiteral("disk full")); };
    EXPECT_FALSE(FFile.SaveDocument());
    EXPECT_EQ(FPrompter.Errors, QStringList{QStringLiteral("disk full")});
    EXPECT_TRUE(FFile.NeedSaving());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
}

// The disk refuses the save after its first megabytes have gone out (the
// file is written as it is made): the file on disk stays as it was, no
// temporary is left, the message names the file, the document stays open
// and changed; with room again the next save writes the change.
TEST_F(ExamFileTest, ASaveTheDiskRefusesHalfWayKeepsTheFileAndTheNextSaveWrites) {
    const QString path = SavedNewFile(QStringLiteral("photos.zel"));
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    TZELExam* exam = FFile.ExamCollection().GetExam(0);
    for (unsigned i = 0; i < 3; ++i)
        test::AddPictureQuestion(FFile.Document(), exam, 1500000, i);
    FFile.OnFileChangedProc();
    {
        // The limit holds only inside this block; Active confirms that the helper took effect.
        test::TFileSizeLimit limit(2500000);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(FFile.SaveDocument());
    }
    ASSERT_EQ(FPrompter.Errors.size(), 1);
    // The message names the chosen path in double quotes.
    EXPECT_TRUE(FPrompter.Errors[0].contains(QStringLiteral("\"") + path + QStringLiteral("\"")))
        << FPrompter.Errors[0].toStdString();
    EXPECT_TRUE(FFile.IsOpened());
    EXPECT_TRUE(FFile.NeedSaving());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
    original.close();
    // Even counting hidden files, only the original file is in the folder, so the failed save left
    // no temporary file behind.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("photos.zel")});

    // Outside the limit the same save succeeds and clears the changed flag.
    ASSERT_TRUE(FFile.SaveDocument());
    EXPECT_FALSE(FFile.NeedSaving());
    const QStringList expected = test::DumpAll(FFile.Document());
    ASSERT_TRUE(FFile.QueryCloseDocument());
    TZELExamDocument read;
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    // A separate TZELExamDocument reads the file after the close, so this checks what is on disk:
    // the original question plus three picture questions gives 4.
    ASSERT_TRUE(read.Load(stream, path, {}));
    EXPECT_EQ(read.ExamCollection().GetExam(0)->ItemCount(), 4);
    EXPECT_EQ(test::DumpAll(read), expected);
}

// A new document saved into a folder that takes no new file: the message
// names the file chosen, not the hidden temporary the save writes first,
// and the document stays open and unsaved.
TEST_F(ExamFileTest, ASaveIntoAFolderThatTakesNoFileNamesTheChosenFile) {
    FFile.CreateNewFile(QStringLiteral("Exam1.zel"), vftStandard);
    // A system folder where no new file can be created; the error must quote this chosen path and
    // must not mention a .tmp name.
    FPrompter.FileNames << QStringLiteral("/sys/Exam1.zel");
    EXPECT_FALSE(FFile.SaveDocument());
    ASSERT_EQ(FPrompter.Errors.size(), 1);
    EXPECT_TRUE(FPrompter.Errors[0].contains(QStringLiteral("\"/sys/Exam1.zel\""))) << FPrompter.Errors[0].toStdString();
    EXPECT_FALSE(FPrompter.Errors[0].contains(QStringLiteral(".tmp"))) << FPrompter.Errors[0].toStdString();
    EXPECT_TRUE(FFile.IsOpened());
    // Still JustCreated, since the failed save did not give the document a file name.
    EXPECT_TRUE(FFile.JustCreated());
}

TEST_F(ExamFileTest, BadFilesGiveAMessageAndLeaveNothingOpen) {
    const QString path = SavedNewFile(QStringLiteral("good.zel"));
    ASSERT_TRUE(FFile.QueryCloseDocument());
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    const QString damaged = Path(QStringLiteral("damaged.zel"));
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QByteArray broken = bytes;
    // XOR with 0x5A changes the middle byte, which yields INVALID_FILE_FORMAT below, while the
    // plain-text file yields WRONG_FILE_TYPE.
    broken[broken.size() / 2] = char(broken.at(broken.size() / 2) ^ 0x5A);
    out.write(broken);
    out.close();
    const QString text = Path(QStringLiteral("notes.zel"));
    QFile plain(text);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("plain text");
    plain.close();

    struct TCase {
        QString File;
        QString Message;
    };
    for (const TCase& c : {TCase{damaged, LocalizedText(QStringLiteral("INVALID_FILE_FORMAT"))},
                           TCase{text, LocalizedText(QStringLiteral("WRONG_FILE_TYPE"))}}) {
        SCOPED_TRACE(c.File.toStdString());
        FPrompter.Errors.clear();
        FFile.OpenDocument(c.File);
        EXPECT_FALSE(FFile.IsOpened());
        EXPECT_EQ(FPrompter.Errors, QStringList{c.Message});
        EXPECT_EQ(FFile.ExamTree().TopCount(), 0);
        EXPECT_EQ(FFile.Title(), QStringLiteral("ZEL Designer"));
    }
}

TEST_F(ExamFileTest, StatusTextsAndStatistics) {
    FFile.CreateNewFile(QStringLiteral("Exam1.zel"), vftStandard);
    TTreeNode* root = FFile.ExamTree().FirstTop();
    // The root node gives empty status texts.
    EXPECT_EQ(FFile.StatusTexts(root), TStatusTexts{});
    TTreeNode* exam = root->Child(0);
    EXPECT_EQ(FFile.StatusTexts(exam).Position, exam->Text());
    TTreeNode* question = exam->Child(0);
    const TStatusTexts texts = FFile.StatusTexts(question);
    // A question's position text begins with its exam's caption followed by three spaces.
    EXPECT_TRUE(texts.Position.startsWith(exam->Text() + QStringLiteral("   ")));
    EXPECT_FALSE(texts.QuestionType.isEmpty());
    // A new question belongs to no section, which is shown as the localized NULL_SECTION_NAME.
    EXPECT_EQ(texts.Section, LocalizedText(QStringLiteral("NULL_SECTION_NAME")));

    const auto rows = FFile.Statistics();
    // Three rows of caption key and count: the first counts exams and the last counts questions,
    // one each here.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], std::make_pair(QStringLiteral("EXAMS_CAPTION"), 1));
    EXPECT_EQ(rows[2], std::make_pair(QStringLiteral("QUESTIONS_CAPTION"), 1));
}

// ConstantTimeEquals matches only texts that are equal in full. One differing character, one extra
// character or an empty side all fail, while two empty texts match.
TEST(ConstantTimeEqualsTest, ComparesWholeTexts) {
    EXPECT_TRUE(ConstantTimeEquals(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_TRUE(ConstantTimeEquals(QString(), QString()));
    EXPECT_FALSE(ConstantTimeEquals(QStringLiteral("abc"), QStringLiteral("abd")));
    EXPECT_FALSE(ConstantTimeEquals(QStringLiteral("abc"), QStringLiteral("abcd")));
    EXPECT_FALSE(ConstantTimeEquals(QStringLiteral("abc"), QString()));
}

}  // namespace
}  // namespace zel
