#include "support/ZelTest.h"

#include "launcher/Handoff.h"
#include "support/LoadProofTime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

using namespace zel;

TEST(Handoff, DecodeSpaces) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/tmp/some%20dir/prog", "/tmp/some dir/prog"},
        {"%20%20a%20", "  a "},
        {"no-blanks", "no-blanks"},
        {"", ""},
        {"%2%200", "%2 0"},  // a real "%20" in a path cannot be passed through
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeSpaces(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

namespace {

// A program in a folder with a blank in its name that leaves a marker file
// behind when it runs.
QString MakeMarkerProgram(const QString& AMarker) {
    const QString dir = zel::test::RunTempDir() + QStringLiteral("/some dir");
    QDir().mkpath(dir);
    const QString program = dir + QStringLiteral("/prog");
    QFile f(program);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(AMarker).toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return program;
}

bool WaitForFile(const QString& APath, int AMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < AMs) {
        if (QFileInfo::exists(APath))
            return true;
        QThread::msleep(20);
    }
    return QFileInfo::exists(APath);
}

}  // namespace

TEST(Handoff, ProgramStartsTheDecodedPathAfterTheDelay) {
    const QString marker = zel::test::RunTempDir() + QStringLiteral("/handoff-marker");
    QFile::remove(marker);
    const QString program = MakeMarkerProgram(marker);
    QString encoded = program;
    encoded.replace(QLatin1Char(' '), QStringLiteral("%20"));

    const QString handoff = QStringLiteral(ZEL_HANDOFF_PATH);
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(handoff, {encoded, QStringLiteral("ignored-second-argument")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_GE(t.elapsed(), 1000);  // it waits for the caller to finish closing
    EXPECT_TRUE(WaitForFile(marker, 5000));
}

// Without an argument the program ends at once: well before a run of it
// that waits its second for the caller, timed beside it, so that a loaded
// machine slows both starts alike.
TEST(Handoff, NoArgumentDoesNothing) {
    EXPECT_FALSE(RunHandoff({QStringLiteral("handoff")}, 0));
    const auto run = [](const QStringList& AArguments) {
        QProcess p;
        p.start(QStringLiteral(ZEL_HANDOFF_PATH), AArguments);
        EXPECT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0);
    };
    const qint64 alone = zel::test::LeastTimeOf([&] { run({}); });
    const QString marker = zel::test::RunTempDir() + QStringLiteral("/handoff-waiting-marker");
    QString program = MakeMarkerProgram(marker);
    program.replace(QLatin1Char(' '), QStringLiteral("%20"));
    const qint64 waiting = zel::test::LeastTimeOf([&] { run({program}); }, 1);
    EXPECT_LT(alone + 500, waiting) << "without an argument it waited too";
}
