# A shared library loaded on the first call of one of its functions.
#
# zel_lazy_shared_library(<target> <library> <prefix>) makes the static
# library <target> that defines every function <library> (a shared object)
# exports, as a small stub: the first call of any of them opens the library
# with dlopen, looks the function up, keeps its address in a table and jumps
# to it with the caller's arguments untouched; later calls jump through the
# table. A program that links <target> instead of <library> pays nothing for
# it at start (no mapping, relocation or binding) until it first calls it,
# and still uses the system's shared library, so its updates apply. <prefix>
# names the stubs' table and entry. x86-64 only; ZEL_LAZY_LIBRARIES_SUPPORTED
# says whether it can be used.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(ZEL_LAZY_LIBRARIES_SUPPORTED TRUE)
else()
  set(ZEL_LAZY_LIBRARIES_SUPPORTED FALSE)
endif()

function(zel_lazy_shared_library target library prefix)
  # The name the library is loaded by: its development link points at it.
  get_filename_component(_soname ${library} NAME)
  if(IS_SYMLINK ${library})
    file(READ_SYMLINK ${library} _link)
    get_filename_component(_soname ${_link} NAME)
  endif()
  find_program(ZEL_NM NAMES nm REQUIRED)
  execute_process(COMMAND ${ZEL_NM} -D --defined-only --format=posix ${library}
                  OUTPUT_VARIABLE _symbols RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "cannot list the functions of ${library}")
  endif()
  # "name[@@version] T address size": functions only, each name once. Whole
  # strings are matched and replaced at once: a loop over thousands of names
  # would cost seconds at every configure.
  string(REGEX MATCHALL "\n[A-Za-z_][A-Za-z0-9_]*(@[^ \n]*)? [TiW] " _names "\n${_symbols}")
  string(REGEX REPLACE "\n|(@[^ ;]*)? [TiW] " "" _names "${_names}")
  list(REMOVE_DUPLICATES _names)
  list(LENGTH _names _count)
  if(_count EQUAL 0)
    message(FATAL_ERROR "${library} exports no functions")
  endif()
  list(JOIN _names ")\n    ZEL_STUB(" _stubs)
  list(JOIN _names ")\n    ZEL_NAME(" _strings)

  set(_source ${CMAKE_BINARY_DIR}/lazy/${target}.cpp)
  file(CONFIGURE OUTPUT ${_source} @ONLY CONTENT [=[
// Made by cmake/LazySharedLibrary.cmake from the functions @_soname@ exports.
// The stubs come first: each takes its index from __COUNTER__, which
// nothing before them may use (checked below).

#define ZEL_TEXT2(x) #x
#define ZEL_TEXT(x) ZEL_TEXT2(x)
// A stub jumps through its table entry once it is filled; until then it
// goes to the entry with its index in r11.
#define ZEL_STUB_AT(name, index)                                                                  \
    ".globl " #name "\n.type " #name ",@function\n.p2align 3\n" #name ":\n"                       \
    "movq @prefix@_table+8*" ZEL_TEXT(index) "(%rip), %r11\ntestq %r11, %r11\njz 1f\njmpq *%r11\n" \
    "1: movl $" ZEL_TEXT(index) ", %r11d\njmp @prefix@_enter\n.size " #name ", .-" #name "\n"
#define ZEL_STUB(name) ZEL_STUB_AT(name, __COUNTER__)
#define ZEL_NAME(name) #name "\0"

__asm__(
    ".text\n"
    ZEL_STUB(@_stubs@));

static_assert(__COUNTER__ == @_count@, "every stub has its own index, from 0");

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
__attribute__((visibility("hidden"))) void* @prefix@_table[@_count@];
__attribute__((visibility("hidden"))) void* @prefix@_resolve(unsigned AIndex);
}

namespace {

// The names in the stubs' order, each ended by a zero.
const char kNames[] =
    ZEL_NAME(@_strings@);

const char* Name(unsigned AIndex) {
    static const std::vector<std::uint32_t> offsets = [] {
        std::vector<std::uint32_t> result;
        result.reserve(@_count@);
        for (std::size_t at = 0; result.size() < @_count@; at += std::strlen(kNames + at) + 1)
            result.push_back(std::uint32_t(at));
        return result;
    }();
    return kNames + offsets[AIndex];
}

void* Library() {
    static void* const handle = [] {
        void* opened = dlopen("@_soname@", RTLD_NOW | RTLD_LOCAL);
        if (!opened) {
            std::fprintf(stderr, "@_soname@ cannot be loaded: %s\n", dlerror());
            std::abort();
        }
        return opened;
    }();
    return handle;
}

}  // namespace

void* @prefix@_resolve(unsigned AIndex) {
    const char* name = Name(AIndex);
    void* address = dlsym(Library(), name);
    if (!address) {
        std::fprintf(stderr, "@_soname@ has no %s\n", name);
        std::abort();
    }
    __atomic_store_n(&@prefix@_table[AIndex], address, __ATOMIC_RELEASE);
    return address;
}

// A stub's first call comes here with the function's index in r11: the
// argument registers (and rax, the vector-argument count of a variadic
// call) are kept across the look-up, and the function is entered as if it
// had been called directly. The stack is 16-byte aligned for the call.
__asm__(
    ".text\n"
    ".p2align 4\n"
    ".type @prefix@_enter,@function\n"
    "@prefix@_enter:\n"
    "pushq %rbp\nmovq %rsp, %rbp\n"
    "pushq %rdi\npushq %rsi\npushq %rdx\npushq %rcx\npushq %r8\npushq %r9\npushq %rax\npushq %r10\n"
    "subq $128, %rsp\n"
    "movdqa %xmm0, 0(%rsp)\nmovdqa %xmm1, 16(%rsp)\nmovdqa %xmm2, 32(%rsp)\nmovdqa %xmm3, 48(%rsp)\n"
    "movdqa %xmm4, 64(%rsp)\nmovdqa %xmm5, 80(%rsp)\nmovdqa %xmm6, 96(%rsp)\nmovdqa %xmm7, 112(%rsp)\n"
    "movl %r11d, %edi\n"
    "call @prefix@_resolve@PLT\n"
    "movq %rax, %r11\n"
    "movdqa 0(%rsp), %xmm0\nmovdqa 16(%rsp), %xmm1\nmovdqa 32(%rsp), %xmm2\nmovdqa 48(%rsp), %xmm3\n"
    "movdqa 64(%rsp), %xmm4\nmovdqa 80(%rsp), %xmm5\nmovdqa 96(%rsp), %xmm6\nmovdqa 112(%rsp), %xmm7\n"
    "addq $128, %rsp\n"
    "popq %r10\npopq %rax\npopq %r9\npopq %r8\npopq %rcx\npopq %rdx\npopq %rsi\npopq %rdi\n"
    "popq %rbp\n"
    "jmpq *%r11\n"
    ".size @prefix@_enter, .-@prefix@_enter\n");
]=])
  add_library(${target} STATIC ${_source})
  target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
  # A stub is code of its own: no sanitizer or fuzzer instrumentation, and
  # no warnings about the made source.
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "" POSITION_INDEPENDENT_CODE ON)
endfunction()
