// Every test of a folder that links the model ends with the exam format's
// process-wide scramble modes at 4, as the designer keeps them: a test that
// leaves another mode behind fails, and the modes are put back so that the
// next test starts clean.

#include "ZelTest.h"

#include "model/ZELStream.h"

namespace {

const bool GRegistered = [] {
    zel::test::AddProcessStateCheck([]() -> std::string {
        const int read = zel::ReadScrambleMode();
        const int write = zel::WriteScrambleMode();
        if (read == 4 && write == 4)
            return {};
        zel::SetReadScrambleMode(4);
        zel::SetWriteScrambleMode(4);
        return "the test left the scramble modes at read " + std::to_string(read) + ", write " +
               std::to_string(write) + " (4 expected)";
    });
    return true;
}();

}  // namespace
