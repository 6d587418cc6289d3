#include "support/ZelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// scripts/run started as a user starts it, from a folder of their own, on a
// copy of the script in a checkout of stand-ins: the set-up script and cmake
// note that they ran, and the programs write down the arguments they got.

namespace {

void WriteScript(const QString& APath, const QByteArray& AText) {
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << APath.toStdString();
    file.write(AText);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
}

QString ReadText(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        for (const char* folder : {"checkout/scripts", "checkout/build/bin", "tools", "caller/sub"})
            ASSERT_TRUE(QDir(FDir.path()).mkpath(QString::fromLatin1(folder)));
        const QString script = Path("checkout/scripts/run");
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZEL_SOURCE_DIR "/scripts/run"), script));
        QFile(script).setPermissions(QFile(script).permissions() | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
        WriteScript(Path("checkout/scripts/setup"), "#!/bin/sh\necho setup >> \"$RUN_NOTES\"\n");
        WriteScript(Path("tools/cmake"), "#!/bin/sh\necho cmake >> \"$RUN_NOTES\"\n");
        for (const char* program : {"checkout/build/bin/zelplayer", "checkout/build/bin/zeldesigner"})
            WriteScript(Path(program), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$RUN_ARGS\"\n");
        for (const char* file : {"caller/h4.zel", "caller/sub/exam.zel"})
            WriteScript(Path(file), "exam");
    }

    QString Path(const char* ARelative) const { return FDir.filePath(QString::fromLatin1(ARelative)); }

    struct TRun {
        int ExitCode = -1;
        QString Errors;
        QString Notes;  // what set-up and cmake noted
        QStringList Arguments;  // what the program got
        bool ProgramStarted = false;
    };

    // The script typed in the caller's folder by a path relative to it.
    TRun Run(const QStringList& AArguments, bool ADisplay) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (ADisplay)
            environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
        environment.insert(QStringLiteral("PATH"), Path("tools") + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("RUN_NOTES"), Path("notes"));
        environment.insert(QStringLiteral("RUN_ARGS"), Path("args"));
        environment.insert(QStringLiteral("ZEL_CONFIG_DIR"), Path("config"));
        environment.insert(QStringLiteral("ZEL_DATA_DIR"), Path("data"));
        QFile::remove(Path("notes"));
        QFile::remove(Path("args"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(Path("caller"));
        process.start(QStringLiteral("../checkout/scripts/run"), AArguments);
        TRun run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "scripts/run did not end";
            return run;
        }
        run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Errors = QString::fromUtf8(process.readAllStandardError());
        run.Notes = ReadText(Path("notes"));
        run.ProgramStarted = QFileInfo::exists(Path("args"));
        run.Arguments = ReadText(Path("args")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run;
    }

    QTemporaryDir FDir;
};

}  // namespace

// Without a display the script says so and stops before it installs or
// builds anything, whichever program was asked for.
TEST_F(RunScriptTest, WithoutADisplayItSaysSoBeforeBuilding) {
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("designer"), QStringLiteral("h4.zel")}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const TRun run = Run(arguments, false);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Errors.contains(QStringLiteral("No display"))) << run.Errors.toStdString();
        EXPECT_EQ(run.Notes, QString()) << "nothing set up or built";
        EXPECT_FALSE(run.ProgramStarted);
    }
}

// A file named relative to the folder the script is typed in is that
// folder's file, as it is for the programs themselves; an absolute name is
// passed on as it is. With a display the build runs first.
TEST_F(RunScriptTest, ARelativeFileMeansTheCallersFolder) {
    const QString absolute = Path("caller/sub/exam.zel");
    const struct {
        QStringList Arguments;
        QString Expected;
    } cases[] = {
        {{QStringLiteral("designer"), QStringLiteral("h4.zel")}, Path("caller/h4.zel")},
        {{QStringLiteral("player"), QStringLiteral("sub/exam.zel")}, absolute},
        {{QStringLiteral("player"), absolute}, absolute},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        const TRun run = Run(c.Arguments, true);
        EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
        EXPECT_EQ(run.Notes, QStringLiteral("setup\ncmake\ncmake\n"));
        ASSERT_EQ(run.Arguments.size(), 1);
        EXPECT_EQ(QFileInfo(run.Arguments[0]).canonicalFilePath(), QFileInfo(c.Expected).canonicalFilePath())
            << run.Arguments[0].toStdString();
        EXPECT_TRUE(QFileInfo(run.Arguments[0]).isAbsolute());
    }
}
