#pragma once

#include <QString>

#include <functional>

namespace zel {

// Localized text of a key. The lower layers raise errors with localized
// messages but cannot reach the localization store, which lives above them;
// the programs install the store here at start-up. Until then the key itself
// is the text, as for any missing key.
QString LocalizedText(const QString& AKey);

using TTextProvider = std::function<QString(const QString&)>;
void SetTextProvider(TTextProvider AProvider);

}  // namespace zel
