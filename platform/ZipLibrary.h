#pragma once

// libzip, loaded when an archive is first opened: only an import of an
// OpenDocument file needs it, and a linked libzip (with the crypto and bzip2
// libraries it links) would be loaded and bound at every start of both
// programs. Callers use libzip's own types and constants from <zip.h>.

#include <zip.h>

namespace zel {

struct TZipLibrary {
    decltype(&::zip_open) Open = nullptr;
    decltype(&::zip_close) Close = nullptr;
    decltype(&::zip_discard) Discard = nullptr;
    decltype(&::zip_get_num_entries) GetNumEntries = nullptr;
    decltype(&::zip_stat_init) StatInit = nullptr;
    decltype(&::zip_stat_index) StatIndex = nullptr;
    decltype(&::zip_fopen_index) FopenIndex = nullptr;
    decltype(&::zip_fread) Fread = nullptr;
    decltype(&::zip_fclose) Fclose = nullptr;
    decltype(&::zip_source_buffer) SourceBuffer = nullptr;
    decltype(&::zip_source_free) SourceFree = nullptr;
    decltype(&::zip_file_add) FileAdd = nullptr;
    decltype(&::zip_set_file_compression) SetFileCompression = nullptr;
    // False when the library or one of the functions above is missing:
    // every pointer is then unusable.
    bool Loaded = false;
};

// The library, loaded on the first call (from any thread) and kept to the
// end of the process.
const TZipLibrary& ZipLibrary();

}  // namespace zel
