# Fails when libEngine.so exports a name outside the library's interface: the exported classes
# (members, virtual tables, type information), the exported free functions and the identity
# variable. Free operators and library-internal helpers must stay hidden.
execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
                RESULT_VARIABLE result OUTPUT_VARIABLE listing)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()

set(classes "(CEng_[A-Za-z0-9_]+|Model|MilkshapeModel|AnimatedMilkshapeModel|Skeleton)")
set(functions "(fnEngine|nEngine|ComputeCrossProduct|ComputeDotProduct|ComputeNormal|Random|LoadTGA|LoadUncompressedTGA|LoadCompressedTGA|LoadGLTexture|SetMessageBoxHandler)")
set(allowed
    "^${classes}::"
    "^(typeinfo for|typeinfo name for|vtable for|non-virtual thunk to) ${classes}($|::)"
    "^${functions}($|\\()"
    # Instances of standard-library templates keep the default visibility of their headers.
    # (Member templates are listed with their return type first.)
    "^([^ (]+ )?(std|__gnu_cxx)::"
    "^(typeinfo for|typeinfo name for|vtable for) (std|__gnu_cxx)::"
    # Added by the linker and by AddressSanitizer's one-definition-rule check.
    "^(_edata|_end|__bss_start)$"
    "^__odr_asan\\.")

string(REPLACE "\n" ";" lines "${listing}")
set(unexpected "")
set(count 0)
foreach(line IN LISTS lines)
  # "<address> <type> <name>"; the name may contain blanks.
  if(NOT line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  math(EXPR count "${count} + 1")
  set(ok FALSE)
  foreach(pattern IN LISTS allowed)
    if(name MATCHES "${pattern}")
      set(ok TRUE)
      break()
    endif()
  endforeach()
  if(NOT ok)
    string(APPEND unexpected "  ${name}\n")
  endif()
endforeach()

if(count EQUAL 0)
  message(FATAL_ERROR "no exported symbols read from ${LIBRARY}")
endif()
# The TGA readers take const char * file names, and keep the char * forms they were first
# exported with, so that hosts built against those still load.
foreach(signature "LoadTGA(CEng_Texture*, char*)" "LoadTGA(CEng_Texture*, char const*)"
        "LoadUncompressedTGA(CEng_Texture*, char*," "LoadUncompressedTGA(CEng_Texture*, char const*,"
        "LoadCompressedTGA(CEng_Texture*, char*," "LoadCompressedTGA(CEng_Texture*, char const*,")
  string(FIND "${listing}" " ${signature}" at)
  if(at EQUAL -1)
    string(APPEND unexpected "  missing: ${signature}\n")
  endif()
endforeach()
if(unexpected)
  message(FATAL_ERROR "unexpected exported symbols in ${LIBRARY}:\n${unexpected}")
endif()
message(STATUS "${count} exported symbols, all part of the interface")
