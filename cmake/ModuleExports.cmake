# Run after a program's module is linked (see zel_print_module):
#   cmake -DMODULE=<module> -DNM=<nm> -DEXPORTS=<list> -DNEEDS=<script> -P ModuleExports.cmake
# The module's undefined symbols are what it takes from the program and the
# shared libraries. EXPORTS gets all of them as a dynamic list: the program
# exports those it defines (the others are the libraries' and change
# nothing). NEEDS gets ours among them (in namespace zel) as a linker script
# of EXTERN lines, so the program takes from the folder libraries what only
# the module calls. Each file is written only when its text changes, so an
# unchanged module does not link the program again.
execute_process(COMMAND ${NM} -u --format=posix ${MODULE} OUTPUT_VARIABLE _symbols RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "cannot list the undefined symbols of ${MODULE}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/ModuleSymbols.cmake)
module_symbol_names("${_symbols}" _names)
list(REMOVE_DUPLICATES _names)
list(SORT _names)
set(_ours ${_names})
list(FILTER _ours INCLUDE REGEX "3zel")
list(JOIN _names ";\n  " _joined)
set(_exports "{\n  ${_joined};\n};\n")
if(NOT _names)
  set(_exports "{\n};\n")
endif()
list(JOIN _ours "\n  " _joined)
set(_needs "EXTERN(\n  ${_joined}\n)\n")
if(NOT _ours)
  set(_needs "/* nothing of ours */\n")
endif()

function(write_if_changed file content)
  set(_old "")
  if(EXISTS ${file})
    file(READ ${file} _old)
  endif()
  if(NOT _old STREQUAL content)
    file(WRITE ${file} "${content}")
  endif()
endfunction()
write_if_changed(${EXPORTS} "${_exports}")
write_if_changed(${NEEDS} "${_needs}")
