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

namespace zel {

std::unique_ptr<TExamParser> CreateExamParser(TImportedType AType, const TRVStyle& AStyle) {
    if (AType == itODT)
        return std::make_unique<TODTExamParser>(AStyle);
    return std::make_unique<TRTFExamParser>(AStyle);
}

void MakeImport(TZELExamDocument& ADocument, bool AToNewFile, TIWOptions& AOptions, TExamParser* AExamParser,
                const std::vector<bool>* AItemList, TZELImportParser* AZELImportParser, const TImportHooks& AHooks) {
    TImportProcessor processor(ADocument);
    processor.Options = &AOptions;
    processor.ExamParser = AExamParser;
    processor.ImportParserLink = AZELImportParser;
    processor.NewCheckListBox = AItemList;
    processor.OnWarning = AHooks.OnWarning;
    processor.OnError = AHooks.OnError;
    processor.OnComment = AHooks.OnComment;
    processor.OnCancelQuery = AHooks.OnCancelQuery;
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
            AMakeImport(options, nullptr, &source);
        } else {
            std::unique_ptr<TExamParser> parser = CreateExamParser(options.ImportedType, AStyle);
            parser->OnProgress = AHooks.OnProgress;
            parser->OnComment = AHooks.OnComment;
            const auto parse = [&] {
                parser->Parse(options.SourceFileName(), GetQuestionNumberPattern(options.QuestionNumberType),
                              options.ImportedType == itRTF);
            };
            if (AHooks.OnRunParse)
                AHooks.OnRunParse(*parser, parse);
            else
                parse();
            // What the parse left out reaches the author with what the
            // import leaves out.
            if (AHooks.OnWarning)
                for (const QString& warning : parser->Warnings())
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
