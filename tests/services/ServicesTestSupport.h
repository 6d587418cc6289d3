#pragma once

#include "services/base/MessageBoxes.h"

#include <QByteArray>
#include <QTemporaryDir>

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

// Points ZEL_DATA_DIR and ZEL_CONFIG_DIR at fresh folders of its own while
// it lives, so each test starts on an empty data folder and registry.
class TFreshFolders {
public:
    TFreshFolders();
    ~TFreshFolders();
    QString Path() const { return FDir.path(); }
    QString DataDir() const { return FDir.path() + QStringLiteral("/data"); }

private:
    QTemporaryDir FDir;
    QByteArray FOldData;
    QByteArray FOldConfig;
};

}  // namespace zel::test
