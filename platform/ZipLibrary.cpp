#include "platform/ZipLibrary.h"

#include <dlfcn.h>

namespace zel {

namespace {

template <typename T>
bool Resolve(void* ALibrary, const char* AName, T& AFunction) {
    AFunction = reinterpret_cast<T>(dlsym(ALibrary, AName));
    return AFunction != nullptr;
}

}  // namespace

const TZipLibrary& ZipLibrary() {
    static const TZipLibrary library = [] {
        TZipLibrary result;
        // Local: its symbols (and those of the libraries it brings) stay out
        // of the programs' own lookups.
        void* handle = dlopen("libzip.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return result;
        result.Loaded = Resolve(handle, "zip_open", result.Open) && Resolve(handle, "zip_close", result.Close) &&
                        Resolve(handle, "zip_discard", result.Discard) &&
                        Resolve(handle, "zip_get_num_entries", result.GetNumEntries) &&
                        Resolve(handle, "zip_stat_init", result.StatInit) &&
                        Resolve(handle, "zip_stat_index", result.StatIndex) &&
                        Resolve(handle, "zip_fopen_index", result.FopenIndex) &&
                        Resolve(handle, "zip_fread", result.Fread) && Resolve(handle, "zip_fclose", result.Fclose) &&
                        Resolve(handle, "zip_source_buffer", result.SourceBuffer) &&
                        Resolve(handle, "zip_source_free", result.SourceFree) &&
                        Resolve(handle, "zip_file_add", result.FileAdd) &&
                        Resolve(handle, "zip_set_file_compression", result.SetFileCompression);
        return result;
    }();
    return library;
}

}  // namespace zel
