#pragma once

// Helpers of the import tests: source files written into a folder of the
// test, a parse and an import into a fresh exam document, and readers of the
// blocks the import wrote.

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "import/ImportProcessor.h"
#include "import/ImportWizardOptions.h"
#include "import/RTFExamParser.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "services/base/TextFormat.h"
#include "support/ZelTest.h"

namespace zel::test {

inline QString WriteSourceFile(const QTemporaryDir& ADir, const QString& AName, const QByteArray& AData) {
    const QString path = ADir.filePath(AName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(AData) != AData.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// While it lives a warning that names its question reads
// "Question #N: <key>", and one that counts what it left out "<key> N";
// every other text stays its key.
struct TQuestionWarningText {
    TQuestionWarningText() {
        SetTextProvider([](const QString& AKey) {
            if (AKey == QStringLiteral("IMPORT_WARNING_IN_QUESTION"))
                return QStringLiteral("Question #%d: %s");
            if (AKey.startsWith(QStringLiteral("IMPORT_PICTURES_")) || AKey.startsWith(QStringLiteral("IMPORT_FORMULAS_")))
                return AKey + QStringLiteral(" %s");
            return AKey;
        });
    }
    ~TQuestionWarningText() { SetTextProvider({}); }
    TQuestionWarningText(const TQuestionWarningText&) = delete;
    TQuestionWarningText& operator=(const TQuestionWarningText&) = delete;
};

inline QByteArray TextLines(const QStringList& ALines) { return ALines.join(u'\n').toUtf8(); }

// One import of a text, RTF or ODT source into a new document.
struct TImportRun {
    QTemporaryDir Dir;
    TZELExamDocument Document;
    TIWOptions Options;
    std::unique_ptr<TExamParser> Parser;
    int Changed = 0;
    QStringList Warnings;
    QStringList Errors;
    // Positions the import told, and the question after which it is asked
    // to stop (none when negative).
    std::vector<int> Progress;
    int CancelAfter = -1;

    // Parses the file with the pattern of ANumberType; a text source unless
    // ARTF.
    void Parse(const QString& AFileName, TQuestionNumberType ANumberType = qntNumberWithDot, bool ARTF = false) {
        if (!Parser)
            Parser = std::make_unique<TRTFExamParser>(Document.Style());
        Options.QuestionNumberType = ANumberType;
        Options.ImportedType = ARTF ? itRTF : itTXT;
        Options.SetAllSourceFileNames(AFileName);
        Parser->Parse(AFileName, GetQuestionNumberPattern(ANumberType), ARTF);
    }
    void Import(bool AToNewFile = true, bool AODT = false) {
        TImportProcessor processor(Document);
        processor.Options = &Options;
        processor.ExamParser = Parser.get();
        processor.OnFileChangedLink = [this](TTreeNodeHolder*) { ++Changed; };
        processor.OnWarning = [this](const QString& AText) { Warnings << AText; };
        processor.OnError = [this](const QString& AText) { Errors << AText; };
        processor.OnProgress = [this](int APosition, int) { Progress.push_back(APosition); };
        processor.OnCancelQuery = [this] { return CancelAfter >= 0 && int(Progress.size()) - 1 > CancelAfter; };
        if (AODT)
            processor.ImportODT(AToNewFile);
        else
            processor.ImportRTF(AToNewFile);
    }
    // Text file of the lines, parsed and imported into a new file.
    void ImportLines(const QStringList& ALines, TQuestionNumberType ANumberType = qntNumberWithDot,
                     const QString& AName = QStringLiteral("exam.txt")) {
        Parse(WriteSourceFile(Dir, AName, TextLines(ALines)), ANumberType);
        Import();
    }
    TZELExam* Exam(int AIndex = 0) { return Document.ExamCollection().GetExam(AIndex); }
    TQuestion* Question(int AIndex, int AExam = 0) {
        TZELExam* exam = Exam(AExam);
        return exam ? exam->GetQuestion(AIndex) : nullptr;
    }
    int QuestionCount(int AExam = 0) {
        TZELExam* exam = Exam(AExam);
        return exam ? exam->ItemCount() : 0;
    }
};

// The documents stored in a data stream of a question, in order.
inline std::vector<TRichDocument> Blocks(const TQuestion& AQuestion, const TMemoryStream& AData) {
    std::vector<TRichDocument> blocks;
    TMemoryStream data(AData.Bytes());
    while (data.Position() < data.Size()) {
        TMemoryStream block;
        AQuestion.ReadDataBlock(data, block);
        TRichDocument document;
        if (block.Size() > 0)
            document.LoadFromBytes(block.Bytes());
        blocks.push_back(std::move(document));
    }
    return blocks;
}

inline QString Text(const TRichDocument& ADocument) { return ADocument.PlainText(); }

inline QList<qint32> Integers(const QByteArray& ABytes) {
    TMemoryStream copy(ABytes);
    QList<qint32> values;
    while (copy.Size() - copy.Position() >= 4)
        values << ReadStreamInteger(copy);
    return values;
}

}  // namespace zel::test
