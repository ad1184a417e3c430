# Cross-compiles for 32-bit Windows with Debian's MinGW-w64 (i686-w64-mingw32).
# The "posix" flavour of the compilers is the one whose C++ library has std::thread.
# The C and C++ runtimes and winpthreads are linked statically, so the programs and
# Engine.dll need nothing but the DLLs that come with Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(GAMEKIT_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${GAMEKIT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GAMEKIT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GAMEKIT_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GAMEKIT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 arithmetic rounds every float and double step to its type, as on x86-64. The x87 unit
# keeps 80-bit intermediates: results then differ from the Linux build's, and a guard can pass
# on a value that is rounded only afterwards (slerp's arc test let acos(1) = 0 through as a
# divisor).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
# What is shipped carries no symbol tables (the DLL's export table stays, of course).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")

# CTest runs the test programs under Wine.
find_program(GAMEKIT_WINE wine)
if(GAMEKIT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GAMEKIT_WINE})
endif()
