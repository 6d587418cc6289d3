#pragma once

// The source of an exam-file import: the scanned file, its item rows for
// the check list, and the progress of the questions read.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zel {

class TZELReader;

class TZELImportParser {
public:
    TZELImportParser();
    virtual ~TZELImportParser();
    TZELImportParser(const TZELImportParser&) = delete;
    TZELImportParser& operator=(const TZELImportParser&) = delete;

    // Asked for the password of a protected source (file name, stored
    // password); true when the user gave it. Without a handler a protected
    // source is refused.
    std::function<bool(const QString& AFileName, const QString& APassword)> OnAskPassword;
    std::function<void(int APercent)> OnProgress;
    std::function<void(const QString& AText)> OnComment;

    // Scans the whole file; a damaged or foreign file raises the reader's
    // errors, a refused password EZELImportError.
    void Parse(const QString& AFileName);
    TZELReader* ZELReader() const { return FZELReader.get(); }
    int TotalQuestionCount() const { return FTotalQuestionCount; }

    // One row of the item check list, in file order.
    struct TItemRow {
        int Level = 0;
        QString Text;
    };
    std::vector<TItemRow> ItemRows() const;

    // One more question read or passed over.
    void ItemProcessed();

private:
    std::unique_ptr<TZELReader> FZELReader;
    int FTotalQuestionCount = 0;
    int FProcessedQuestoinCount = 0;
};

}  // namespace zel
