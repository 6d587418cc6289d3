#pragma once

// The designer's import folders seen from outside: a test runs one test of
// its own program as a child that holds an open parse, tells it to end
// (SIGTERM) once it says "READY", and looks at what the child left in its
// temporary folder.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace zel::test {

inline QStringList ImportFolders(const QString& AParent) {
    return QDir(AParent).entryList({QStringLiteral("zel-import-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// Runs the test AChildTest of this program with ATempDir as its temporary
// folder and ASourceVariable naming ASource, ends it with SIGTERM once it
// holds one import folder there, and checks that it ended as the signal asks
// and took its folder along.
inline void CheckSigtermRemovesChildImportFolder(const char* AChildTest, const QString& ATempDir,
                                                 const char* ASourceVariable, const QString& ASource) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ASourceVariable), ASource);
    environment.insert(QStringLiteral("TMPDIR"), ATempDir);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(AChildTest)});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    while (!output.contains("READY") && child.waitForReadyRead(15000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("READY")) << output.constData();
    ASSERT_EQ(ImportFolders(ATempDir).size(), 1);
    child.terminate();
    ASSERT_TRUE(child.waitForFinished(15000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(ImportFolders(ATempDir).isEmpty()) << ImportFolders(ATempDir).join(u' ').toStdString();
}

}  // namespace zel::test
