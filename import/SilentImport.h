#pragma once

// An import without a window: the request the designer's open document
// receives (options, a parsed source or a scanned exam file), and the
// command-line import that builds such a request from the switches and runs
// it. The boxes an import shows go through the hooks.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "import/ImportWizardOptions.h"

namespace zel {

class TExamParser;
class TRVStyle;
class TZELExamDocument;
class TZELImportParser;
class TIWCommandLineParser;

struct TImportHooks {
    std::function<bool(const QString& AFileName, const QString& APassword)> OnAskPassword;
    std::function<void(const QString& AText)> OnWarning;
    std::function<void(const QString& AText)> OnError;
    std::function<void(int APercent)> OnProgress;
    std::function<void(const QString& AText)> OnComment;
    // Asked after each question the import adds and every few milliseconds
    // while a large one is made: true stops it and takes back what it added
    // (the processor's OnCancelQuery).
    std::function<bool()> OnCancelQuery;
    // Asked once every question is in, before the import is kept: the
    // window hears the input still on its way (a press on Cancel made while
    // it was drawn enabled) and, unless that cancelled, greys Cancel; true
    // takes the import back as OnCancelQuery does (the processor's
    // OnLastCancelQuery).
    std::function<bool()> OnLastCancelQuery;
    // Told once the import has added all it brings and Cancel can no longer
    // take it back (the designer then shows what it added).
    std::function<void()> OnAdded;
    // Runs AParse, the parse of AParser's source; the designer runs it on a
    // thread of its own and sets the parser's events to match. Unset, the
    // parse runs here and tells OnProgress and OnComment.
    std::function<void(TExamParser& AParser, const std::function<void()>& AParse)> OnRunParse;
};

// The parser of a text, RTF or ODT source.
std::unique_ptr<TExamParser> CreateExamParser(TImportedType AType, const TRVStyle& AStyle);

// What the author is told when a parse found no question (nothing when it
// found one): that no question header of the chosen format (AUserPrefix for
// the user prefix) was found and, when the word processor numbered the
// paragraphs with its own lists, that such numbers must be typed.
QStringList NoQuestionMessages(const TExamParser& AParser, TQuestionNumberType AFormat,
                               const QString& AUserPrefix = {});

// Lets the processor add what the request holds to the document: ImportZEL
// for an exam file, ImportRTF for RTF, ImportODT for the other kinds.
void MakeImport(TZELExamDocument& ADocument, bool AToNewFile, TIWOptions& AOptions, TExamParser* AExamParser,
                const std::vector<bool>* AItemList, TZELImportParser* AZELImportParser, const TImportHooks& AHooks);

// The command-line import: parses or scans the source the switches name and
// imports it into the document (a new file when AToNewFile). 0 when the
// import ran; otherwise 1 and the reason went to OnError.
int RunSilentImport(const TIWCommandLineParser& AParser, TZELExamDocument& ADocument, bool AToNewFile,
                    const TImportHooks& AHooks);
// As above, handing the parsed or scanned source to AMakeImport (the
// designer's open document) instead of a bare document; AStyle is the sheet
// the parser copies.
using TMakeImportEvent = std::function<void(TIWOptions& AOptions, TExamParser* AExamParser,
                                            TZELImportParser* AZELImportParser)>;
int RunSilentImport(const TIWCommandLineParser& AParser, const TRVStyle& AStyle, const TMakeImportEvent& AMakeImport,
                    const TImportHooks& AHooks);

}  // namespace zel
