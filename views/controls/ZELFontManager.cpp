#include "views/controls/ZELFontManager.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QResource>
#include <QSet>

// The fonts are linked from a library of their own; naming its resource
// keeps the linker from dropping it.
static void InitFontResources() { Q_INIT_RESOURCE(zel_fonts); }

namespace zel {

TZELFont::~TZELFont() {
    if (FontHandle >= 0)
        QFontDatabase::removeApplicationFont(FontHandle);
}

QStringList TZELFontManager::ResourceNames() {
    return {QStringLiteral("SEGOEUI"),  QStringLiteral("SEGOEUIB"),   QStringLiteral("SEGOEUII"),
            QStringLiteral("SEGOEUIL"), QStringLiteral("SEGOEUIZ"),   QStringLiteral("SEGUISB"),
            QStringLiteral("NOTOSANSB"), QStringLiteral("NOTOSANSSB"), QStringLiteral("NOTOSANSDSB")};
}

QStringList TZELFontManager::MappedFamilies() {
    return {QStringLiteral("Segoe UI"),      QStringLiteral("Segoe UI Semibold"),
            QStringLiteral("Segoe UI Light"), QStringLiteral("Tahoma"),
            QStringLiteral("Noto Sans"),     QStringLiteral("Noto Sans SemiBold"),
            QStringLiteral("Noto Sans Display SemiBold")};
}

namespace {

// The names carried as another name's file ("SEGUISB" -> "SEGOEUIB").
QHash<QString, QString> SameAsNames() {
    QHash<QString, QString> result;
    QResource list(QStringLiteral(":/font/SAME_AS"));
    if (!list.isValid())
        return result;
    const QByteArray text = list.uncompressedData();
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> names = line.simplified().split(' ');
        if (names.size() == 2)
            result.insert(QString::fromLatin1(names[0]), QString::fromLatin1(names[1]));
    }
    return result;
}

// The bytes of a carried font where the program holds them; a copy only
// when the resource was stored compressed.
QByteArray FontBytes(const QString& AName) {
    QResource resource(QStringLiteral(":/font/") + AName);
    if (!resource.isValid() || resource.size() <= 0)
        return QByteArray();
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()));
    return resource.uncompressedData();
}

}  // namespace

TZELFontManager::TZELFontManager(const QStringList& AResourceNames) {
    InitFontResources();
    const QHash<QString, QString> sameAs = SameAsNames();
    QStringList families;
    // Each carried file is registered once, whatever number of names use it.
    QSet<QString> registered;
    for (const QString& name : AResourceNames) {
        const QString carried = sameAs.value(name, name);
        if (registered.contains(carried))
            continue;
        const QByteArray bytes = FontBytes(carried);
        if (bytes.isEmpty())
            continue;
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        if (id < 0)
            continue;
        registered.insert(carried);
        auto font = std::make_unique<TZELFont>();
        font->FontHandle = id;
        families += QFontDatabase::applicationFontFamilies(id);
        Fonts.push_back(std::move(font));
    }
    // The names the controls ask for resolve to the carried faces, and to
    // the system's sans serif when none could be registered.
    families.removeDuplicates();
    families << QStringLiteral("DejaVu Sans") << QStringLiteral("Sans Serif");
    families.removeDuplicates();
    for (const QString& family : MappedFamilies())
        QFont::insertSubstitutions(family, families);
}

TZELFontManager::~TZELFontManager() = default;

int TZELFontManager::GetFontHande(int AIndex) const {
    return AIndex >= 0 && AIndex < Count() ? Fonts[AIndex]->FontHandle : -1;
}

}  // namespace zel
