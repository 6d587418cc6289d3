# The system libraries of the programs, and how they are linked.
#
# At start the dynamic loader maps, relocates and binds every shared library
# a program needs, and each one it adds lengthens every symbol lookup of the
# libraries after it. Where Debian's -dev package ships a static archive
# (SQLite, hunspell; libcrypto when it is not loaded on first use, see
# below), the programs take only the objects they use from it, and none of
# that is done at start. Where an archive is missing, or with
# -DZEL_STATIC_SYSTEM_LIBS=OFF, the shared library is linked as before. The
# archives' own needs are the C library's only.
option(ZEL_STATIC_SYSTEM_LIBS "Link SQLite, hunspell (and libcrypto when not lazy) from their static archives where present" ON)

find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET GLOBAL hunspell)
# libzip is loaded when an archive is first opened (platform/ZipLibrary):
# only its headers are used at build time.
pkg_check_modules(LIBZIP REQUIRED libzip)

# Points the imported TARGET at the static archive ARCHIVE (a file name
# looked up where the linker looks) when there is one, with the system
# libraries the archive calls into.
function(zel_link_static_archive target archive)
  if(NOT ZEL_STATIC_SYSTEM_LIBS)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "ZEL_ARCHIVE_${archive}" _var)
  find_library(${_var} NAMES ${archive})
  if(NOT ${_var})
    message(STATUS "${archive} not found: ${target} is linked shared")
    return()
  endif()
  get_target_property(_type ${target} TYPE)
  set(_needs Threads::Threads ${CMAKE_DL_LIBS} m)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    # A pkg-config target names its library among its link items.
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${${_var}};${_needs}")
  else()
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${${_var}}" INTERFACE_LINK_LIBRARIES "${_needs}")
    foreach(_config RELEASE DEBUG RELWITHDEBINFO MINSIZEREL NOCONFIG)
      get_target_property(_located ${target} IMPORTED_LOCATION_${_config})
      if(_located)
        set_target_properties(${target} PROPERTIES IMPORTED_LOCATION_${_config} "${${_var}}")
      endif()
    endforeach()
  endif()
  message(STATUS "${target}: ${${_var}}")
endfunction()


# The crypto library is called only when an exam file is read or written or
# an update is checked, never on the way to the first window, yet linked it
# is some 17,000 relocations and 4,000 bound symbols at every start (inside
# the program when linked static). The programs link zel_crypto: stubs that
# load the system's libcrypto on its first call (cmake/LazySharedLibrary), or
# where those cannot be made, the library itself.
option(ZEL_LAZY_CRYPTO "Load libcrypto on its first call instead of at start" ON)
include(LazySharedLibrary)
add_library(zel_crypto INTERFACE)
if(ZEL_LAZY_CRYPTO AND ZEL_LAZY_LIBRARIES_SUPPORTED AND OPENSSL_CRYPTO_LIBRARY MATCHES "\\.so")
  zel_lazy_shared_library(zel_crypto_stubs ${OPENSSL_CRYPTO_LIBRARY} zel_crypto)
  target_link_libraries(zel_crypto INTERFACE zel_crypto_stubs)
  target_include_directories(zel_crypto INTERFACE ${OPENSSL_INCLUDE_DIR})
else()
  zel_link_static_archive(OpenSSL::Crypto libcrypto.a)
  target_link_libraries(zel_crypto INTERFACE OpenSSL::Crypto)
endif()
zel_link_static_archive(SQLite::SQLite3 libsqlite3.a)
# pkg-config names hunspell's library with its version ("hunspell-1.7").
zel_link_static_archive(PkgConfig::HUNSPELL lib${HUNSPELL_LIBRARIES}.a)

# Relative relocations packed into a bitmap: with the crypto objects inside
# the programs there are some 25,000 of them, a 600 KB table read at every
# start; packed it is a few KB. glibc 2.36 and binutils 2.38 know the form.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" ZEL_LINKER_PACKS_RELOCS)
# Not for the programs that only a build runs (ZEL_QUICK_LINK, see below).
if(ZEL_LINKER_PACKS_RELOCS)
  add_link_options("$<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:ZEL_QUICK_LINK>>>>:-Wl,-z,pack-relative-relocs>")
endif()

# The test, fuzz and seed programs are linked at every build and started by
# the build's own tests only: they take lld where it is installed, which
# links them in a third of the time, and leave their relocations unpacked.
check_linker_flag(CXX "-fuse-ld=lld" ZEL_LINKER_LLD)
function(zel_quick_link target)
  set_target_properties(${target} PROPERTIES ZEL_QUICK_LINK ON)
  if(ZEL_LINKER_LLD)
    target_link_options(${target} PRIVATE -fuse-ld=lld)
  endif()
endfunction()
