/*
 * Loads libzip by its shared-object name on the first call and resolves the functions the archive
 * code uses into one table, which is built once and then shared read-only. A missing library
 * leaves every pointer null and Loaded false.
 */
#include "platform/ZipLibrary.h"

#include "platform/SharedLibrary.h"

namespace zel {

const TZipLibrary& ZipLibrary() {
    // The static local is initialised once even when several threads call at the same time; the
    // handle is never closed, so the pointers stay valid.
    static const TZipLibrary library = [] {
        TZipLibrary result;
        // Local: its symbols (and those of the libraries it brings) stay out
        // of the programs' own lookups.
        void* handle = dlopen("libzip.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return result;
        // The lookups are joined with &&, so they stop at the first missing function; Loaded is
        // true only when all thirteen resolved.
        result.Loaded = ResolveFunction(handle, "zip_open", result.Open) &&
                        ResolveFunction(handle, "zip_close", result.Close) &&
                        ResolveFunction(handle, "zip_discard", result.Discard) &&
                        ResolveFunction(handle, "zip_get_num_entries", result.GetNumEntries) &&
                        ResolveFunction(handle, "zip_stat_init", result.StatInit) &&
                        ResolveFunction(handle, "zip_stat_index", result.StatIndex) &&
                        ResolveFunction(handle, "zip_fopen_index", result.FopenIndex) &&
                        ResolveFunction(handle, "zip_fread", result.Fread) &&
                        ResolveFunction(handle, "zip_fclose", result.Fclose) &&
                        ResolveFunction(handle, "zip_source_buffer", result.SourceBuffer) &&
                        ResolveFunction(handle, "zip_source_free", result.SourceFree) &&
                        ResolveFunction(handle, "zip_file_add", result.FileAdd) &&
                        ResolveFunction(handle, "zip_set_file_compression", result.SetFileCompression);
        return result;
    }();
    return library;
}

}  // namespace zel
