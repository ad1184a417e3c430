# Reads what a Windows image (DLL or EXE) exports and imports, from `objdump -p`.
# Used by the image checks in this directory, which run in CMake's script mode.

# pe_read(<image> <exports-var> <dlls-var>): exported names (as stored, i.e. mangled) and the
# names of the DLLs the image imports from, both in table order.
function(pe_read image exports_var dlls_var)
  execute_process(COMMAND ${OBJDUMP} -p ${image}
                  OUTPUT_VARIABLE dump RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump -p ${image} failed: ${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${dump}")
  set(exports "")
  set(dlls "")
  set(in_names OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_names ON)
    elseif(in_names AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
      list(APPEND exports "${CMAKE_MATCH_1}")
    elseif(in_names)
      set(in_names OFF)
    endif()
    if(line MATCHES "^\tDLL Name: (.+)$")
      list(APPEND dlls "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${exports_var} "${exports}" PARENT_SCOPE)
  set(${dlls_var} "${dlls}" PARENT_SCOPE)
endfunction()

# pe_demangle(<names-var> <out-var>): the C++ names in readable form, one per input name.
function(pe_demangle names_var out_var)
  string(REPLACE ";" "\n" text "${${names_var}}")
  string(MD5 tag "${text}")
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/demangle-${tag}.txt)
  file(WRITE ${scratch} "${text}\n")
  # -n: the exported names carry no extra leading underscore.
  execute_process(COMMAND ${CXXFILT} -n INPUT_FILE ${scratch}
                  OUTPUT_VARIABLE demangled RESULT_VARIABLE status)
  file(REMOVE ${scratch})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CXXFILT} failed")
  endif()
  string(STRIP "${demangled}" demangled)
  string(REPLACE "\n" ";" demangled "${demangled}")
  set(${out_var} "${demangled}" PARENT_SCOPE)
endfunction()
