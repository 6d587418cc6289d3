#pragma once

// The player draws its controls in fonts it carries inside the program: the
// manager registers them for the run, one TZELFont per registration, each
// carried file once even where several resource names use it.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zel {

// One font registered for the process; freeing it removes the registration.
class TZELFont {
public:
    TZELFont() = default;
    ~TZELFont();
    TZELFont(const TZELFont&) = delete;
    TZELFont& operator=(const TZELFont&) = delete;

    QString FontName;  // not filled
    int FontHandle = -1;
};

// Registers the fonts the player carries ("SEGOEUI", "SEGOEUIB", ...) for
// the run and maps the family names the controls ask for ("Segoe UI",
// "Tahoma", "Noto Sans"...) to them. A font missing from the program or
// refused by the font system is skipped; the families then fall back to
// the system's fonts and start-up goes on. Needs the application object.
class TZELFontManager {
public:
    explicit TZELFontManager(const QStringList& AResourceNames = ResourceNames());
    ~TZELFontManager();
    TZELFontManager(const TZELFontManager&) = delete;
    TZELFontManager& operator=(const TZELFontManager&) = delete;

    // The nine resource names in their order.
    static QStringList ResourceNames();
    // The family names the controls use, all mapped onto the carried fonts.
    static QStringList MappedFamilies();

    // The registrations: one per carried file.
    int Count() const { return int(Fonts.size()); }
    // The handle of the Index-th kept font.
    int GetFontHande(int AIndex) const;

    std::vector<std::unique_ptr<TZELFont>> Fonts;
};

}  // namespace zel
