// Fuzzes the update description reader and what is built on it: the
// sections, the file entries with their paths, the version texts and the
// component list. Any input must be read or refused with EUpdateError, and
// no accepted file entry may name a path that leaves its folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/SoftwareUpdater.h"
#include "services/ZELRoutineCore.h"

#include <QCoreApplication>

using namespace zel;

namespace {

int gArgc = 1;
char gName[] = "fuzz_update_info";
char* gArgv[] = {gName, nullptr};

void CheckEntries(const TXmlNode& ANode, int& ABudget) {
    if (ABudget <= 0)
        return;
    if (ANode.Name == QLatin1String("file") || ANode.Name == QLatin1String("updater")) {
        --ABudget;
        try {
            TUpdateFile file(ANode, QStringLiteral("https://update.example/u/"), QStringLiteral("ZEL"), nullptr);
            if (!IsSafeUpdateName(file.Path()) || file.Path().split(QLatin1Char('/')).contains(QStringLiteral("..")))
                std::abort();
            (void)file.ContainerURL();
        } catch (const EUpdateError&) {
        }
    }
    for (const auto& child : ANode.Children)
        CheckEntries(*child, ABudget);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QCoreApplication app(gArgc, gArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArray bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
    TUpdateInfoXML info;
    info.SetProductName(QStringLiteral("ZEL Rida Zizerediz"));
    try {
        info.LoadFromBytes(bytes);
    } catch (const EUpdateError&) {
        if (info.Root() || info.UpdateSection())
            std::abort();
        return 0;
    }
    if (!info.Root())
        std::abort();
    if (const TXmlNode* update = info.UpdateSection()) {
        const QString version = update->AttributeByName(QStringLiteral("version"));
        if (IsNewer(version, version))
            std::abort();
        NormalizeVersionText(version);
    }
    if (const TXmlNode* files = info.FilesSection()) {
        int budget = 64;
        CheckEntries(*files, budget);
    }
    try {
        ReadComponentFiles(bytes, QStringLiteral("dictionaries"));
    } catch (const EUpdateError&) {
    }
    return 0;
}
