#pragma once

// A program module (platform/ProgramModule.h) as missing for the life of
// the object: the entries the test program registered are forgotten, and
// there is no module beside the test program to open instead.

#include <gtest/gtest.h>

#include "platform/ProgramModule.h"

namespace zel::test {

template <typename TEntries>
class TProgramModuleMissing {
public:
    explicit TProgramModuleMissing(TProgramModule<TEntries>& AModule) : FModule(AModule), FSaved(AModule.Entries()) {
        EXPECT_TRUE(FSaved) << "the test program links the module's code in";
        FModule.Register(nullptr);
        EXPECT_FALSE(OpenProgramModule(FModule.FileName()));
    }
    ~TProgramModuleMissing() { FModule.Register(FSaved); }
    TProgramModuleMissing(const TProgramModuleMissing&) = delete;
    TProgramModuleMissing& operator=(const TProgramModuleMissing&) = delete;

private:
    TProgramModule<TEntries>& FModule;
    const TEntries* FSaved;
};

}  // namespace zel::test
