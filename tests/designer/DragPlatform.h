#pragma once

// The platform of the window tests ends every drag at once, before the
// pointer moves on: drag tests run in a child of this program on Qt's
// minimal platform, whose drag runs as a desktop's does, in a loop of its
// own until the release.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace zel::test {

inline bool OnDragPlatform() { return QGuiApplication::platformName() == QLatin1String("minimal"); }

// The current test run again in a child on the minimal platform; its
// result is the child's.
inline void RunInChild() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal:enable_fonts"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(120000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    EXPECT_TRUE(ended && child.exitCode() == 0 && output.contains("[  PASSED  ] 1 test")) << output.constData();
}

}  // namespace zel::test
