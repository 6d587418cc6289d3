#pragma once

// Functions of a shared library opened with dlopen when first needed.

#include <dlfcn.h>

namespace zel {

// AFunction := the function AName of the opened library ALibrary, or null
// when it has none; true when found.
template <typename T>
bool ResolveFunction(void* ALibrary, const char* AName, T& AFunction) {
    AFunction = reinterpret_cast<T>(dlsym(ALibrary, AName));
    return AFunction != nullptr;
}

}  // namespace zel
