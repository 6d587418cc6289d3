/*
 * Runs an import without a window: options come from the command-line switches, the source is
 * parsed or scanned here, and a callback imports the result. An exam file is scanned by a
 * TZELImportParser; other sources go through a parser from CreateExamParser, after which
 * missing-question notices and the parser's warnings go to OnWarning. MakeImport, the document
 * overload's callback, lends everything to a TImportProcessor and picks its import by type. Errors
 * caught while parsing or importing return 1, with their message sent to OnError.
 */
#include "import/SilentImport.h"

#include "import/ImportProcessor.h"
#include "import/ImportWizardCommandLineParser.h"
#include "import/ODTExamParser.h"
#include "import/RTFExamParser.h"
#include "import/ZELImportParser.h"
#include "model/ZELExamDocument.h"
#include "model/ZELReader.h"
#include "platform/Texts.h"
#include "platform/ZELException.h"
#include "services/base/TextFormat.h"

#include <algorithm>

namespace zel {

std::unique_ptr<TExamParser> CreateExamParser(TImportedType AType, const TRVStyle& AStyle) {
    // Any type other than itODT gets the RTF parser; RunSilentImport never asks for one with
    // itZEL.
    if (AType == itODT)
        return std::make_unique<TODTExamParser>(AStyle);
    return std::make_unique<TRTFExamParser>(AStyle);
}

QStringList NoQuestionMessages(const TExamParser& AParser, TQuestionNumberType AFormat, const QString& AUserPrefix) {
    if (AParser.QuestionCount() > 0)
        return {};
    // The format as page 4 names it, without its keyboard mark.
    static const char* const formatKeys[] = {"NumberRadioButton", "PrefixedNumberRadioButton",
                                             "PrefixedNumberAtSeparateLineRadioButton", "QPrefixWithDotRadioButton",
                                             "UserPrefixRadioButton"};
    // Taken modulo 128 and clamped to 0..4 so it always indexes formatKeys: 130 gives 2, and a
    // negative remainder gives 0.
    const int format = std::clamp(int(AFormat) % 128, 0, 4);
    QString name = LocalizedText(QString::fromLatin1(formatKeys[format])).remove(u'&').trimmed();
    // For the user-prefix format a trailing colon is dropped and the prefix follows after a space
    // in double quotes.
    if (format == qntUserPrefix) {
        if (name.endsWith(u':'))
            name.chop(1);
        name += QStringLiteral(" \"%1\"").arg(AUserPrefix);
    }
    QStringList messages{FormatText(LocalizedText(QStringLiteral("IMPORT_NO_QUESTION_HEADER")), {name})};
    if (AParser.AutoNumberedParagraphs() > 0)
        messages << LocalizedText(QStringLiteral("IMPORT_AUTO_NUMBERS_NOT_HEADERS"));
    return messages;
}

void MakeImport(TZELExamDocument& ADocument, bool AToNewFile, TIWOptions& AOptions, TExamParser* AExamParser,
                const std::vector<bool>* AItemList, TZELImportParser* AZELImportParser, const TImportHooks& AHooks) {
    // The processor borrows the options, parsers and item list by pointer, and its progress
    // handler refers to AHooks; it is destroyed when MakeImport returns.
    TImportProcessor processor(ADocument);
    processor.Options = &AOptions;
    processor.ExamParser = AExamParser;
    processor.ImportParserLink = AZELImportParser;
    processor.NewCheckListBox = AItemList;
    processor.OnWarning = AHooks.OnWarning;
    processor.OnError = AHooks.OnError;
    processor.OnComment = AHooks.OnComment;
    processor.OnCancelQuery = AHooks.OnCancelQuery;
    processor.OnLastCancelQuery = AHooks.OnLastCancelQuery;
    // Turns the processor's position and maximum into a percent: 30 of 120 reports 25, and a zero
    // maximum reports 100.
    if (AHooks.OnProgress)
        processor.OnProgress = [&AHooks](int APosition, int AMaximum) {
            AHooks.OnProgress(AMaximum > 0 ? APosition * 100 / AMaximum : 100);
        };
    switch (AOptions.ImportedType) {
    case itZEL:
        processor.ImportZEL(AToNewFile);
        break;
    case itRTF:
        processor.ImportRTF(AToNewFile);
        break;
    default:
        processor.ImportODT(AToNewFile);
        break;
    }
}

int RunSilentImport(const TIWCommandLineParser& AParser, TZELExamDocument& ADocument, bool AToNewFile,
                    const TImportHooks& AHooks) {
    return RunSilentImport(
        AParser, ADocument.Style(),
        [&](TIWOptions& AOptions, TExamParser* AExamParser, TZELImportParser* ASource) {
            MakeImport(ADocument, AToNewFile, AOptions, AExamParser, nullptr, ASource, AHooks);
        },
        AHooks);
}

int RunSilentImport(const TIWCommandLineParser& AParser, const TRVStyle& AStyle, const TMakeImportEvent& AMakeImport,
                    const TImportHooks& AHooks) {
    // Built before the try block, so only failures of parsing and importing become a return of 1.
    TIWOptions options = AParser.MakeOptions();
    try {
        if (options.ImportedType == itZEL) {
            TZELImportParser source;
            source.OnAskPassword = AHooks.OnAskPassword;
            source.OnProgress = AHooks.OnProgress;
            source.OnComment = AHooks.OnComment;
            if (AHooks.OnComment)
                AHooks.OnComment(LocalizedText(QStringLiteral("SILENT_IMPORT_SCANNING")));
            source.Parse(options.ZELSourceFileName);
            options.ZELFileType = source.ZELReader()->ZELFileProperties().FileType;
            // source is local to this block, so AMakeImport must be done with it when it returns.
            AMakeImport(options, nullptr, &source);
        } else {
            std::unique_ptr<TExamParser> parser = CreateExamParser(options.ImportedType, AStyle);
            parser->OnProgress = AHooks.OnProgress;
            parser->OnComment = AHooks.OnComment;
            parser->DescriptionWanted = options.ImportDescription;
            const auto parse = [&] {
                parser->Parse(options.SourceFileName(), GetQuestionNumberPattern(options.QuestionNumberType),
                              options.ImportedType == itRTF);
            };
            // The warnings below read the parser's results as soon as OnRunParse returns, so it
            // must have run the parse by then.
            if (AHooks.OnRunParse)
                AHooks.OnRunParse(*parser, parse);
            else
                parse();
            // What the parse left out, or that it found no question,
            // reaches the author with what the import leaves out.
            if (AHooks.OnWarning)
                for (const QString& warning :
                     NoQuestionMessages(*parser, options.QuestionNumberType) + parser->Warnings())
                    AHooks.OnWarning(warning);
            AMakeImport(options, parser.get(), nullptr);
        }
    } catch (const EZELException& e) {
        if (AHooks.OnError)
            AHooks.OnError(e.Message());
        return 1;
    } catch (const std::exception& e) {
        if (AHooks.OnError)
            AHooks.OnError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
    return 0;
}

}  // namespace zel
