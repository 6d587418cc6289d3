#include "platform/Texts.h"

namespace zel {

namespace {
TTextProvider& Provider() {
    static TTextProvider provider;
    return provider;
}
}  // namespace

QString LocalizedText(const QString& AKey) {
    const TTextProvider& provider = Provider();
    return provider ? provider(AKey) : AKey;
}

void SetTextProvider(TTextProvider AProvider) { Provider() = std::move(AProvider); }

}  // namespace zel
