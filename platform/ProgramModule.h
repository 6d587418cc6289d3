#pragma once

// A part of a program built as a module of its own, a shared object beside
// the program opened when first needed: code that brings a large library
// (Qt's print support) the program would otherwise load and bind at every
// start. The module's code finds what it calls of the program in the
// program itself (the build exports it), and registers its table of
// entries when it is loaded. A test program that links the module's code
// in has the table registered from its start and opens nothing.

namespace zel {

// Opens the module AFileName from the program's folder; false when it is
// missing or cannot be loaded (the reason is logged).
bool OpenProgramModule(const char* AFileName);

template <typename TEntries>
class TProgramModule {
public:
    explicit TProgramModule(const char* AFileName) : FFileName(AFileName) {}

    // The module's entries; without them the module is opened (again at
    // every call while it fails). Null when it cannot be opened.
    const TEntries* Entries() {
        if (!FEntries)
            OpenProgramModule(FFileName);
        return FEntries;
    }
    // Called by the module when it is loaded; null forgets the entries.
    void Register(const TEntries* AEntries) { FEntries = AEntries; }
    const char* FileName() const { return FFileName; }

private:
    const char* FFileName;
    const TEntries* FEntries = nullptr;
};

}  // namespace zel
