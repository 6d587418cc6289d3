#include "platform/LockKeys.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb) && __has_include(<X11/XKBlib.h>)
#include <X11/XKBlib.h>
#define XK_MISCELLANY
#include <X11/keysymdef.h>
#include <dlfcn.h>
#define ZEL_HAS_X11_LOCK_KEYS 1
#endif

namespace zel {

std::optional<TLockKeys> ReadLockKeys() {
#ifdef ZEL_HAS_X11_LOCK_KEYS
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return std::nullopt;
    // Xlib is in the process with the X11 platform plugin: it is looked up
    // there rather than linked, so other platforms need no X library.
    using TGetState = Status (*)(Display*, unsigned int, XkbStatePtr);
    using TKeysymToModifiers = unsigned int (*)(Display*, KeySym);
    static const auto getState = reinterpret_cast<TGetState>(dlsym(RTLD_DEFAULT, "XkbGetState"));
    static const auto keysymToModifiers =
        reinterpret_cast<TKeysymToModifiers>(dlsym(RTLD_DEFAULT, "XkbKeysymToModifiers"));
    if (!getState)
        return std::nullopt;
    XkbStateRec state{};
    if (getState(x11->display(), XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    // Num Lock sits on whichever modifier the keyboard map gives it
    // (usually Mod2).
    unsigned numMask = keysymToModifiers ? keysymToModifiers(x11->display(), XK_Num_Lock) : 0;
    if (numMask == 0)
        numMask = Mod2Mask;
    return TLockKeys{(state.locked_mods & LockMask) != 0, (state.locked_mods & numMask) != 0};
#else
    return std::nullopt;
#endif
}

}  // namespace zel
