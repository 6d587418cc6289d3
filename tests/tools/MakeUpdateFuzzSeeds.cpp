// Writes the seed corpus of the update fuzz targets: containers of every
// table format made by our encoder (fuzz_hef), and small descriptions and
// component lists (fuzz_update_info).
//
//   zel_update_fuzz_seeds <corpus folder>
//
// The corpus in tests/fuzz/corpus/fuzz_hef and fuzz_update_info was made with
// it; run it again when the container or description formats change.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "tools/SeedFile.h"

#include "support/services/HEFEncoder.h"
#include "support/services/UpdateDescriptions.h"

using namespace zel::test;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel_update_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray text = "The quick brown fox jumps over the lazy dog.\n";
    const QString files =
        FileEntry(QStringLiteral("readme.txt"), QStringLiteral("readme.hef"), text) +
        QStringLiteral("<folder name=\"DICTIONARIES\"><folder name=\"en\">") +
        FileEntry(QStringLiteral("en_US.dic"), QStringLiteral("en_US.hef"), text) + QStringLiteral("</folder></folder>") +
        FileEntry(QStringLiteral("updater"), QStringLiteral("updater.hef"), text, QStringLiteral("updater"));
    const struct {
        const char* Name;
        QByteArray Bytes;
    } seeds[] = {
        {"fuzz_hef/format0.hef", MakeUpdateContainer(QStringLiteral("readme.txt"), text, 0)},
        {"fuzz_hef/format1.hef", MakeUpdateContainer(QStringLiteral("a.bin"), text.repeated(8), 1)},
        {"fuzz_hef/format2.hef", MakeUpdateContainer(QStringLiteral("b.bin"), text, 2)},
        {"fuzz_hef/single.hef", EncodeHEF(QByteArray(40, 'z'))},
        {"fuzz_update_info/update.xml",
         Description(QStringLiteral("ZEL Rida Zizerediz"), QStringLiteral("3.0.1"), files)},
        {"fuzz_update_info/other_product.xml", Description(QStringLiteral("Other"), QStringLiteral("1.0"), files)},
        {"fuzz_update_info/components.xml",
         "<components><component name=\"dictionaries\"><file name=\"files\\DICTIONARIES\\en\\en_US.dic\"/>"
         "</component></components>"},
    };
    for (const auto& seed : seeds)
        if (!WriteSeed(folder, QString::fromLatin1(seed.Name), seed.Bytes))
            return 1;
    return 0;
}
