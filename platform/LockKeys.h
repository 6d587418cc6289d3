#pragma once

// The state of the Caps Lock and Num Lock keys. Qt has no portable way to
// ask for it: it is read from the X server's keyboard state where the
// program runs on X11, and is unknown elsewhere (offscreen, Wayland).

#include <optional>

namespace zel {

struct TLockKeys {
    bool CapsLock = false;
    bool NumLock = false;
};

// Nothing where the platform gives no keyboard state.
std::optional<TLockKeys> ReadLockKeys();

}  // namespace zel
