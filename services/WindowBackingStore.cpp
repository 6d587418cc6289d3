#include "services/WindowBackingStore.h"

#include <QBackingStore>
#include <QImage>
#include <QPaintDevice>
#include <QWidget>

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace zel {

bool PrepareFirstPaintBackingStore(QWidget* AWindow) {
    if (!AWindow || !AWindow->isWindow() || !AWindow->isVisible())
        return false;
    QBackingStore* store = AWindow->backingStore();
    if (!store)
        return false;
    // Qt gives the store the window's size at the first paint when it has
    // another; given now, that paint finds it sized and paints as before.
    if (store->size() != AWindow->size())
        store->resize(AWindow->size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QImage* image = static_cast<const QImage*>(device);
    if (image->isNull())
        return false;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return false;
    const auto first = reinterpret_cast<std::uintptr_t>(image->constBits());
    const std::uintptr_t begin = first & ~std::uintptr_t(page - 1);
    const std::uintptr_t end =
        (first + std::uintptr_t(image->sizeInBytes()) + std::uintptr_t(page - 1)) & ~std::uintptr_t(page - 1);
    // Kernels before 5.14 refuse the request: the paint faults them in as
    // it always did.
    return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
}

}  // namespace zel
