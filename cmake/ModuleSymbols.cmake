# Shared by the module scripts: the symbol names in nm's posix output
# ("name[@version] type ..." per line), in the order listed.
function(module_symbol_names text out)
  string(REPLACE "\n" ";" _lines "${text}")
  set(_names)
  foreach(_line ${_lines})
    if(_line MATCHES "^([^ @]+)(@[^ ]*)? ")
      list(APPEND _names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${_names} PARENT_SCOPE)
endfunction()
