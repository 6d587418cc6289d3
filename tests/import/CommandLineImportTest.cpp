// The import switches of the command line and the import they run.

#include "ImportTestSupport.h"

#include "import/ImportWizardCommandLineParser.h"
#include "import/SilentImport.h"

using namespace zel;
using namespace zel::test;

namespace {

struct TSwitchCase {
    QStringList Arguments;
    bool Import;
    QString File;
    TImportedType Type;
    TQuestionNumberType NumberType;
    bool Description;
    bool Structure;
    bool Sections;
};

TEST(CommandLine, SwitchesTable) {
    const std::vector<TSwitchCase> cases = {
        {{"/i:/q/exam.txt"}, true, "/q/exam.txt", itTXT, qntNumberWithDot, false, false, true},
        {{"/i:/q/exam.txt", "/nf2", "/id"}, true, "/q/exam.txt", itTXT, qntQPrefixedNumberWithDot, true, false, true},
        {{"/import : /q/exam.rtf"}, true, "/q/exam.rtf", itRTF, qntNumberWithDot, false, false, true},
        {{"/IMPORT:\"/q/my exam.RTF\""}, true, "/q/my exam.RTF", itRTF, qntNumberWithDot, false, false, true},
        {{"/i:/q/old.zel", "/is", "/ws"}, true, "/q/old.zel", itZEL, qntNumberWithDot, false, true, false},
        {{"/i:/q/doc.odt", "/NF4"}, true, "/q/doc.odt", itODT, qntQPrefixWithDot, false, false, true},
        {{"/importdesc", "/importstructure", "/withoutsections", "/nf3"}, false, "", itTXT,
         qntQPrefixedNumberOnSeparateLine, true, true, false},
        // Not whole switches, or unknown ones: ignored.
        {{"/q/exam.zel", "/nf5", "/idx", "x/i:y", "/i"}, false, "", itTXT, qntNumberWithDot, false, false, true},
    };
    for (const TSwitchCase& c : cases) {
        SCOPED_TRACE(c.Arguments.join(u' ').toStdString());
        TIWCommandLineParser parser;
        parser.ParseCommandLine(c.Arguments);
        EXPECT_EQ(parser.LaunchImportWizard(), c.Import);
        EXPECT_EQ(parser.SourceFileName(), c.File);
        EXPECT_EQ(parser.ImportType(), c.Type);
        EXPECT_EQ(parser.QuestionNumberType(), c.NumberType);
        EXPECT_EQ(parser.ImportDescription(), c.Description);
        EXPECT_EQ(parser.ImportExamStructure(), c.Structure);
        EXPECT_EQ(parser.ImportSections(), c.Sections);
        const TIWOptions options = parser.MakeOptions();
        EXPECT_EQ(options.SourceFileName(), c.File);
        EXPECT_EQ(options.ZELImportDescription, c.Description);
        EXPECT_EQ(options.ZELImportExamStructure, c.Structure);
        EXPECT_EQ(options.ZELImportSections, c.Sections);
    }
}

TEST(CommandLine, SilentImportOfATextFileWithQNumbersAndDescription) {
    TImportRun run;
    const QString file = WriteSourceFile(run.Dir, QStringLiteral("exam.txt"),
                                         TextLines({"Intro", "Q1. What?", "A. a", "B. b", "Answer: B"}));
    TIWCommandLineParser parser;
    parser.ParseCommandLine({QStringLiteral("/i:") + file, QStringLiteral("/nf2"), QStringLiteral("/id")});
    QStringList errors;
    TImportHooks hooks;
    hooks.OnError = [&](const QString& AText) { errors << AText; };
    EXPECT_EQ(RunSilentImport(parser, run.Document, true, hooks), 0);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(run.QuestionCount(), 1);
    EXPECT_EQ(Text(run.Document.Description()), QStringLiteral("Intro"));
    EXPECT_EQ(run.Document.FileProperties().ExamTitle, QStringLiteral("exam"));
}

TEST(CommandLine, SilentImportFailureGivesAStatusAndAMessageAndChangesNothing) {
    TImportRun run;
    TIWCommandLineParser parser;
    parser.ParseCommandLine({QStringLiteral("/import : ") + run.Dir.filePath(QStringLiteral("missing.rtf"))});
    QStringList errors;
    TImportHooks hooks;
    hooks.OnError = [&](const QString& AText) { errors << AText; };
    EXPECT_EQ(RunSilentImport(parser, run.Document, true, hooks), 1);
    EXPECT_EQ(errors, QStringList{QStringLiteral("IMPORT_FILE_OPEN_ERROR")});
    EXPECT_EQ(run.Document.ExamCollection().ItemCount(), 0);
    EXPECT_TRUE(run.Document.FileProperties().ExamTitle.isEmpty());
}

}  // namespace
