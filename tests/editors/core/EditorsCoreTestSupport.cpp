/*
 * Loads the English common and designer text packs from the Qt resources into one hash and
 * installs a lookup over it as the text provider while a TEnglishTexts object lives. A key missing
 * from both packs comes back as itself.
 */
#include "editors/core/EditorsCoreTestSupport.h"

#include "platform/Texts.h"

#include <QFile>
#include <QHash>

namespace zel::test {

namespace {

// A pack that cannot be opened adds nothing. The BOM is dropped, and each trimmed line splits at
// its first '='. Blank lines, '#' lines and lines without a key before '=' are skipped, and a
// repeated key keeps its last value.
void ReadPack(const QString& AName, QHash<QString, QString>& ATexts) {
    QFile file(QStringLiteral(":/lang/") + AName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString content = QString::fromUtf8(file.readAll());
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    for (const QString& line : content.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const int at = static_cast<int>(trimmed.indexOf(QLatin1Char('=')));
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || at <= 0)
            continue;
        ATexts.insert(trimmed.left(at), trimmed.mid(at + 1));
    }
}

}  // namespace

TEnglishTexts::TEnglishTexts() {
    QHash<QString, QString> texts;
    ReadPack(QStringLiteral("ENGLISH_COMMON"), texts);
    // The designer pack is read second, so its values win over common ones with the same key.
    ReadPack(QStringLiteral("ENGLISH_DESIGNER"), texts);
    SetTextProvider([texts](const QString& AKey) { return texts.value(AKey, AKey); });
}

// Installs an empty provider again when the object ends.
TEnglishTexts::~TEnglishTexts() { SetTextProvider({}); }

}  // namespace zel::test
