#include "platform/Texts.h"

#include <mutex>

namespace zel {

namespace {
TTextProvider& Provider() {
    static TTextProvider provider;
    return provider;
}
}  // namespace

QString LocalizedText(const QString& AKey) {
    // A parse on a worker thread looks texts up while the window does: the
    // store fills its tables on first use, one caller at a time.
    static std::recursive_mutex lock;
    const std::lock_guard<std::recursive_mutex> guard(lock);
    const TTextProvider& provider = Provider();
    return provider ? provider(AKey) : AKey;
}

void SetTextProvider(TTextProvider AProvider) { Provider() = std::move(AProvider); }

}  // namespace zel
