#pragma once

#include "services/MessageBoxes.h"

#include <deque>
#include <vector>

namespace zel::test {

// Every box the services tests raise is answered here instead of shown:
// the request is recorded and the next queued answer returned (without
// one, the box's "cancel" answer: OK for an OK box, No for Yes/No, Cancel
// otherwise). Cleared before each test.
struct TAnsweredBoxes {
    std::vector<TMessageBoxRequest> Requests;
    std::deque<int> Answers;
};
TAnsweredBoxes& AnsweredBoxes();

// Shows real boxes while it lives (for tests of the box itself).
class TRealMessageBoxes {
public:
    TRealMessageBoxes();
    ~TRealMessageBoxes();
};

}  // namespace zel::test
