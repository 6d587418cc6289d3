#pragma once

// Turns parsed import sources into items of an exam document: one exam (or,
// in a case-study file, one case-study exam with one question set) holding a
// model question per parsed question, sections by title, and the file
// properties of a new file; or, for an exam-file source, the exam-file
// import. The document stands in for the designer's open document: the
// processor fills it, the caller shows the boxes through the events.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "import/ImportWizardOptions.h"
#include "model/ReplaceStyleStorage.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichStyleMapper.h"

namespace zel {

class TExamParser;
class TQuestion;
class TRVFQuestion;
class TTreeNodeHolder;
class TZELExamDocument;
class TZELImportParser;
class TZELExam;
class TZELQuestionContainer;

class TImportProcessor {
public:
    explicit TImportProcessor(TZELExamDocument& ADocument);
    ~TImportProcessor();

    TIWOptions* Options = nullptr;
    TExamParser* ExamParser = nullptr;
    TZELImportParser* ImportParserLink = nullptr;
    // The item rows the user checked (exam-file import), in row order;
    // nullptr imports everything.
    const std::vector<bool>* NewCheckListBox = nullptr;

    std::function<void(TTreeNodeHolder* ASender)> OnFileChangedLink;
    // The boxes of an import: a warning (skipped questions) and an error
    // (a question left out).
    std::function<void(const QString& AText)> OnWarning;
    std::function<void(const QString& AText)> OnError;
    std::function<void(int APosition, int AMaximum)> OnProgress;
    std::function<void(const QString& AText)> OnComment;
    // Asked after each question is added, and every few milliseconds while
    // a large one is made (the window is to run its events here, so that
    // its Cancel is heard): true stops the import of parsed questions, which
    // then takes back all it added and raises EZELImportCancelled. An import
    // whose pictures pass the bound is taken back the same way and raises
    // EZELImportError.
    std::function<bool()> OnCancelQuery;
    // Asked once, when the last parsed question is in and nothing of the
    // import is shown yet: true takes it back as OnCancelQuery does. The
    // window hears here what the author pressed up to the moment its
    // Cancel goes grey.
    std::function<bool()> OnLastCancelQuery;

    // A question that cannot be made is reported with its reason and left
    // out while the others go on.
    void ImportRTF(bool AToNewFile) { ImportParsed(AToNewFile); }
    void ImportODT(bool AToNewFile) { ImportParsed(AToNewFile); }
    void ImportZEL(bool AToNewFile);

    void SetNewFileProperties(TMemoryStream* ADescriptionStream, bool AShowDescription,
                              const TRVStyle* ADescriptionStyle = nullptr);
    // One model question of a parsed question; nullptr when its answer map
    // names places that do not exist (counted as skipped). What it leaves
    // out names the question by ANumber (from 1) when it is given.
    std::unique_ptr<TQuestion> ConvertQuestion(TRVFQuestion& AParsed, int ANumber = 0);
    int SkipFileCount() const { return FSkipFileCount; }
    // What the import of parsed question number ANumber (from 1) reports:
    // a picture question without its picture or with an answer map that
    // cannot be read (imported), or with a map naming places that do not
    // exist (left out, ALeftOut set); localized texts.
    static QStringList QuestionWarnings(const TRVFQuestion& AParsed, int ANumber, bool* ALeftOut = nullptr);
    // What an import of AParser's questions will leave out or change: the
    // parse's own warnings, then each question's, in order.
    static QStringList ImportWarnings(const TExamParser& AParser);
    // The container the last import filled; nullptr with exam structure kept.
    TZELQuestionContainer* Container() const { return FContainer; }

private:
    void ImportParsed(bool AToNewFile);
    void AddParsedQuestions();
    TZELQuestionContainer* MakeContainer();
    // Takes the exam and the sections this import added out of the document.
    void RemoveImported();
    void AddToContainer(TZELQuestionContainer* AContainer, std::unique_ptr<TQuestion> AQuestion);
    void DoFileChanged(TTreeNodeHolder* ASender);
    void ReportSkipped();
    int SectionIdForTitle(const QString& ATitle);

    // Exam-file import.
    void ImportStandardExams(TZELQuestionContainer* AContainer, int& ARow);
    void ImportCaseStudyExams(TZELQuestionContainer* AContainer, int& ARow);
    void ImportQuestion(TZELQuestionContainer* AContainer, qint64 AStreamPos, bool ASelected);
    bool RowSelected(int ARow) const;

    TZELExamDocument& FDocument;
    int FSkipFileCount = 0;
    TZELQuestionContainer* FContainer = nullptr;
    TZELExam* FAddedExam = nullptr;
    std::vector<int> FAddedSections;
    std::unique_ptr<TRichStyleMapper> FMapper;
    QHash<int, int> FSectionHash;
    TReplaceStyleStorage FReplaceStyleStorage;
};

}  // namespace zel
