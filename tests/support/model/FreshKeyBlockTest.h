#pragma once

// Base of the model tests that write and read exam items: each test starts
// with a fresh key block and both scramble modes at 4, as the designer
// keeps them.

#include <gtest/gtest.h>

#include "model/ExamEncryption.h"
#include "model/ZELStream.h"

namespace zel::test {

class TFreshKeyBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeKeyBlock(CurrentKeyBlock());
        SetReadScrambleMode(4);
        SetWriteScrambleMode(4);
    }
};

}  // namespace zel::test
