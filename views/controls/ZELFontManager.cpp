#include "views/controls/ZELFontManager.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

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

TZELFontManager::TZELFontManager(const QStringList& AResourceNames) {
    InitFontResources();
    QStringList families;
    for (const QString& name : AResourceNames) {
        QFile file(QStringLiteral(":/font/") + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        if (id < 0)
            continue;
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
