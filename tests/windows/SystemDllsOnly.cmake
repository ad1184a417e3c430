cmake_minimum_required(VERSION 3.25)
# Checks that a Windows image imports only from DLLs that every Windows installation has, i.e.
# that the C and C++ runtimes and winpthreads are linked in rather than needed beside it.
#   cmake -DOBJDUMP=<objdump> -DIMAGE=<file> -P SystemDllsOnly.cmake
include(${CMAKE_CURRENT_LIST_DIR}/PeImage.cmake)

set(system_dlls kernel32.dll msvcrt.dll user32.dll gdi32.dll advapi32.dll opengl32.dll ws2_32.dll)

pe_read(${IMAGE} exports dlls)
message(STATUS "${IMAGE} imports from: ${dlls}")
foreach(dll IN LISTS dlls)
  string(TOLOWER "${dll}" name)
  if(NOT name IN_LIST system_dlls AND NOT name MATCHES "^api-ms-win-")
    list(APPEND foreign "${dll}")
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${IMAGE} needs DLLs that Windows does not provide: ${foreign}")
endif()
