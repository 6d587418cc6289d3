// The import switches of the command line and the import they run.

#include "ImportTestSupport.h"
#include "OdtFixture.h"

#include "import/ImportWizardCommandLineParser.h"
#include "import/SilentImport.h"
#include "platform/Texts.h"
#include "services/UpdateChecker.h"
#include "services/base/ProgramGlobals.h"

using namespace zel;
using namespace zel::test;

namespace {

// One row of the table: the arguments given, then what the parser must report for them, with
// Import being the expected LaunchImportWizard() and the last three the description, structure and
// section flags.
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

// Each row is read by a new parser and then checked twice, through the parser's getters and
// through the TIWOptions that MakeOptions() builds, so the two must agree on the file and the
// three flags.
TEST(CommandLine, SwitchesTable) {
    // Rows without switches show the defaults: itTXT, qntNumberWithDot, no description, no
    // structure, sections on. The type follows the file's extension in any case (.RTF gives
    // itRTF), the switch name ignores case and spaces around its colon, and quotes around a name
    // with a space are dropped. "/is" turns structure on, "/ws" turns sections off.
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
        // The file apart from its switch is no import (the main window says
        // where the name belongs).
        {{"/i:", "/q/exam.txt"}, false, "", itTXT, qntNumberWithDot, false, false, true},
        {{"/import :\"\"", "/q/exam.txt"}, false, "", itTXT, qntNumberWithDot, false, false, true},
    };
    // A new parser for every row, so no switch read for one row can leak into the next.
    for (const TSwitchCase& c : cases) {
        // Labels any failure with the row's joined arguments, since the rows share one test.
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
        // The options built from the parser must carry the same source and ZEL flags the getters
        // gave.
        const TIWOptions options = parser.MakeOptions();
        EXPECT_EQ(options.SourceFileName(), c.File);
        EXPECT_EQ(options.ZELImportDescription, c.Description);
        EXPECT_EQ(options.ZELImportExamStructure, c.Structure);
        EXPECT_EQ(options.ZELImportSections, c.Sections);
    }
}

// The start-up check of the file a command line names reads the switches
// as the import does: the import's source, however the switch is spelt,
// takes the place of the first argument.
TEST(CommandLine, TheNamedFileIsTheImportsSourceHoweverTheSwitchIsSpelt) {
    // The program kind is global, so it is saved here and put back at the end. Designer is set for
    // these cases.
    const TProgramKind kind = ProgramKind();
    SetProgramKind(TProgramKind::pkDesigner);
    // Named is what CommandLineFileName must return. The import switch's file wins over a plain
    // argument before it ("/q/open.zel" then "/import: /q/source.txt" gives the source). Without
    // an import switch the plain argument is named, and with switches only the name is empty.
    const struct {
        QStringList Arguments;
        QString Named;
    } cases[] = {
        {{"/i:/q/exam.txt"}, "/q/exam.txt"},
        {{"/import : /q/exam.rtf", "/id"}, "/q/exam.rtf"},
        {{"/IMPORT   :\"/q/my exam.RTF\""}, "/q/my exam.RTF"},
        {{"/nf2", "/I :/q/old.zel", "/is"}, "/q/old.zel"},
        {{"/q/open.zel", "/import: /q/source.txt"}, "/q/source.txt"},
        {{"/ws", "/q/open.zel"}, "/q/open.zel"},
        {{"/id", "/nf3"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(u' ').toStdString());
        TIWCommandLineParser parser;
        parser.ParseCommandLine(c.Arguments);
        EXPECT_EQ(CommandLineFileName(c.Arguments), c.Named);
        // Only when the parser starts an import must its source match the named file.
        if (parser.LaunchImportWizard()) {
            EXPECT_EQ(parser.SourceFileName(), c.Named);
        }
    }
    SetProgramKind(kind);
}

// A source that yields no question says so with the delimiter chosen, and
// for paragraphs the word processor numbered itself, that such numbers must
// be typed; the import still runs.
TEST(CommandLine, ASourceWithoutQuestionsSaysSoWithTheFormatChosen) {
    // TImportRun gives the temporary folder Dir the sources are written to.
    TImportRun run;
    TOdtFixture listed;
    // Both questions are paragraphs of a text:list, so their numbers come from the list style and
    // are not typed in the text.
    listed.Entries["content.xml"] = OdtContent(QStringLiteral(
        "<text:list text:style-name=\"L2\"><text:list-item><text:p>What is it?</text:p></text:list-item>"
        "<text:list-item><text:p>And this?</text:p></text:list-item></text:list><text:p>Answer: A</text:p>"));
    const QString odt = run.Dir.filePath(QStringLiteral("listed.odt"));
    ASSERT_TRUE(listed.Write(odt));
    // "1. typed" fits the default numbering but not the format /nf4 chooses. typed.txt fits the
    // default and so yields a question.
    const QString prose = WriteSourceFile(run.Dir, QStringLiteral("prose.txt"), TextLines({"Some prose.", "1. typed"}));
    const QString typed = WriteSourceFile(run.Dir, QStringLiteral("typed.txt"), TextLines({"1. What?", "A. a"}));
    // Said is the exact list of warnings expected, in order. An empty list means none.
    const struct {
        const char* Name;
        QStringList Arguments;
        QStringList Said;
    } cases[] = {
        {"word processor's numbered list", {"/i:" + odt}, {"IMPORT_NO_QUESTION_HEADER", "IMPORT_AUTO_NUMBERS_NOT_HEADERS"}},
        {"typed numbers, another format", {"/i:" + prose, "/nf4"}, {"IMPORT_NO_QUESTION_HEADER"}},
        {"questions found", {"/i:" + typed}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TZELExamDocument document;
        TIWCommandLineParser parser;
        parser.ParseCommandLine(c.Arguments);
        QStringList warnings;
        QStringList errors;
        TImportHooks hooks;
        hooks.OnWarning = [&](const QString& AText) { warnings << AText; };
        hooks.OnError = [&](const QString& AText) { errors << AText; };
        // Status 0 and no errors in every case: a source without questions only warns.
        EXPECT_EQ(RunSilentImport(parser, document, true, hooks), 0);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        EXPECT_EQ(warnings, c.Said);
        // One exam in the document in each case, even when the source gave no question.
        EXPECT_EQ(document.ExamCollection().ItemCount(), 1) << "the import ran";
    }
}

// The format is named as page 4 names it, the user prefix with its text.
TEST(CommandLine, NoQuestionMessagesNameTheFormat) {
    // Text lookups go through this provider until it is reset at the end. Any other key comes back
    // unchanged, so the three keys here decide the expected messages.
    SetTextProvider([](const QString& AKey) {
        if (AKey == QStringLiteral("IMPORT_NO_QUESTION_HEADER"))
            return QStringLiteral("none with %s");
        if (AKey == QStringLiteral("PrefixedNumberRadioButton"))
            return QStringLiteral("Q-prefixed number with a &dot");
        if (AKey == QStringLiteral("UserPrefixRadioButton"))
            return QStringLiteral("User prefix:");
        return AKey;
    });
    TImportRun run;
    // Parses a one-line source so that run.Parser exists for NoQuestionMessages.
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("prose.txt"), TextLines({"prose"})));
    // "%s" takes the format's name with its '&' removed: "Q-prefixed number with a &dot" reads
    // "Q-prefixed number with a dot".
    EXPECT_EQ(NoQuestionMessages(*run.Parser, qntQPrefixedNumberWithDot),
              QStringList{QStringLiteral("none with Q-prefixed number with a dot")});
    // For the user prefix the label's colon is dropped and the prefix text follows in quotes:
    // "User prefix:" with "Item" gives User prefix "Item".
    EXPECT_EQ(NoQuestionMessages(*run.Parser, qntUserPrefix, QStringLiteral("Item")),
              QStringList{QStringLiteral("none with User prefix \"Item\"")});
    // Resets the provider so later tests do not see these texts.
    SetTextProvider({});
}

// "/nf2" makes "Q1." a question header, and "/id" takes the lines before the first question
// ("Intro") as the description. The exam title comes from the file's base name, "exam".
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

// A source that cannot be opened gives status 1, exactly one error, and leaves the document
// without exams and without a title.
TEST(CommandLine, SilentImportFailureGivesAStatusAndAMessageAndChangesNothing) {
    TImportRun run;
    TIWCommandLineParser parser;
    // The spaced "/import : " spelling is still read as the import switch.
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
