# Run after a program with a module is linked (see zel_print_module):
#   cmake -DPROGRAM=<program> -DMODULE=<module> -DNM=<nm> -P ModuleCheck.cmake
# Fails when the module calls something of ours (in namespace zel) that the
# program does not export: the module could not be opened.
execute_process(COMMAND ${NM} -u --format=posix ${MODULE} OUTPUT_VARIABLE _undefined RESULT_VARIABLE _r1)
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${PROGRAM} OUTPUT_VARIABLE _exported RESULT_VARIABLE _r2)
if(NOT _r1 EQUAL 0 OR NOT _r2 EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${MODULE} or ${PROGRAM}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/ModuleSymbols.cmake)
module_symbol_names("${_undefined}" _needed)
list(FILTER _needed INCLUDE REGEX "3zel")
module_symbol_names("${_exported}" _have)
set(_missing ${_needed})
if(_have)
  list(REMOVE_ITEM _missing ${_have})
endif()
if(_missing)
  list(JOIN _missing "\n  " _text)
  message(FATAL_ERROR "${PROGRAM} does not export what ${MODULE} calls:\n  ${_text}")
endif()
