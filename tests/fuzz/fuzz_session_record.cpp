// Fuzzes the session record (FullExamInfo) as the player reads it back to
// view, resume or retake a session: any record must build a table or be
// refused with a message, never crash, hang or allocate without bound, and
// a table that was built must write out again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "SessionFuzzing.h"
#include "model/ZELStream.h"
#include "session/ExamSessionCore.h"
#include "session/ZELManagerOptions.h"

using namespace zel;

namespace {

void ReadRecord(const QByteArray& AFile, const QByteArray& ARecord, bool ARandomQuestions, int AUse) {
    TMemoryStream file(AFile);
    TManagerOptions options(nullptr);
    options.RandomQuestions = ARandomQuestions;
    TExamSessionCore core;
    core.ManagerOptionsLink = &options;
    if (!core.OpenExam(QString(), &file))
        std::abort();  // our own file
    TMemoryStream record(ARecord);
    try {
        ReadStreamString(record);
        SkipStreamInteger(record);
        core.ReadSessionOptions(record);
    } catch (const EZELException&) {
        return;
    }
    const bool built = AUse == 0 ? core.StartSession(&record) : core.StartRetake(record, TRetakeKind(AUse - 1));
    if (built) {
        TMemoryStream written;
        core.WriteFullExamInfo(written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    if (ASize < 1)
        return 0;
    static const QByteArray files[2] = {fuzz::SessionExamFile(false), fuzz::SessionExamFile(true)};
    const QByteArray record(reinterpret_cast<const char*>(AData) + 1, static_cast<qsizetype>(ASize - 1));
    const bool caseStudy = AData[0] & 1;
    const bool randomQuestions = AData[0] & 2;
    for (int use = 0; use < 4; ++use)
        ReadRecord(files[caseStudy], record, randomQuestions, use);
    return 0;
}
