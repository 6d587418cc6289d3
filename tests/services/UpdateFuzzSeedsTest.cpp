/*
 * Writes the seed files of the update fuzz targets into the folder named by ZEL_FUZZ_SEED_DIR and
 * skips when it is unset. The seeds are containers in table formats 0 to 2 and one bare encoded
 * block, two signed-form descriptions for different products sharing one file list, and a small
 * component list.
 */
#include "support/ZelTest.h"

#include "HEFEncoder.h"
#include "UpdateTestSupport.h"

#include <QDir>
#include <QFile>

// Writes the seed corpus of the update fuzz targets when ZEL_FUZZ_SEED_DIR
// names a folder: containers of every table format made by our encoder and
// small descriptions and component lists.
TEST(UpdateFuzzSeeds, WrittenWhenAsked) {
    using namespace zel::test;
    const QString folder = qEnvironmentVariable("ZEL_FUZZ_SEED_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZEL_FUZZ_SEED_DIR is not set";
    // Names carry subfolders, so the parent folder of each file is made first. An ASSERT in this
    // lambda ends only the lambda, not the test.
    const auto write = [&folder](const QString& AName, const QByteArray& ABytes) {
        QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + AName).absolutePath());
        QFile out(folder + QLatin1Char('/') + AName);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ABytes);
    };
    const QByteArray text = "The quick brown fox jumps over the lazy dog.\n";
    // The last argument picks the table format. Format 1 gets the text repeated eight times so its
    // payload is longer than the others.
    write(QStringLiteral("fuzz_hef/format0.hef"), MakeUpdateContainer(QStringLiteral("readme.txt"), text, 0));
    write(QStringLiteral("fuzz_hef/format1.hef"), MakeUpdateContainer(QStringLiteral("a.bin"), text.repeated(8), 1));
    write(QStringLiteral("fuzz_hef/format2.hef"), MakeUpdateContainer(QStringLiteral("b.bin"), text, 2));
    write(QStringLiteral("fuzz_hef/single.hef"), EncodeHEF(QByteArray(40, 'z')));
    // One plain file, one file nested two folders deep and one marked as the updater give the
    // parser each kind of entry.
    const QString files =
        FileEntry(QStringLiteral("readme.txt"), QStringLiteral("readme.hef"), text) +
        QStringLiteral("<folder name=\"DICTIONARIES\"><folder name=\"en\">") +
        FileEntry(QStringLiteral("en_US.dic"), QStringLiteral("en_US.hef"), text) + QStringLiteral("</folder></folder>") +
        FileEntry(QStringLiteral("updater"), QStringLiteral("updater.hef"), text, QStringLiteral("updater"));
    write(QStringLiteral("fuzz_update_info/update.xml"),
          Description(QStringLiteral("ZEL Rida Zizerediz"), QStringLiteral("3.0.1"), files));
    // Same files under another product name, a description the client is meant to tell apart from
    // its own.
    write(QStringLiteral("fuzz_update_info/other_product.xml"),
          Description(QStringLiteral("Other"), QStringLiteral("1.0"), files));
    write(QStringLiteral("fuzz_update_info/components.xml"),
          "<components><component name=\"dictionaries\"><file name=\"files\\DICTIONARIES\\en\\en_US.dic\"/>"
          "</component></components>");
}
