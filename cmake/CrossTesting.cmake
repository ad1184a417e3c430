# Testing in a cross build (the Windows build, whose tests run under Wine).
#
# There is no GoogleTest library for the target, so it is built here from the sources that
# Debian's googletest package ships (the same version as libgtest-dev). It provides the same
# GTest::gtest, GTest::gtest_main and GTest::gmock targets as find_package(GTest) does natively.
set(GAMEKIT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${GAMEKIT_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${GAMEKIT_GOOGLETEST_SOURCE} "
                      "(Debian package googletest)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${GAMEKIT_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Third-party code: its warnings are not ours to fail on.
set_target_properties(gtest gtest_main gmock gmock_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)

# glm, the math tests' oracle, is headers only and the same for every target; the build
# machine's copy is offered through a directory holding nothing else, since putting the whole
# of /usr/include before the target's own headers would break the build.
set(cross_glm ${CMAKE_BINARY_DIR}/cross-glm)
if(EXISTS /usr/include/glm/glm.hpp)
  file(MAKE_DIRECTORY ${cross_glm}/include)
  file(CREATE_LINK /usr/include/glm ${cross_glm}/include/glm SYMBOLIC)
  file(WRITE ${cross_glm}/glmConfig.cmake
       "if(NOT TARGET glm::glm)\n"
       "  add_library(glm::glm INTERFACE IMPORTED)\n"
       "  set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${cross_glm}/include)\n"
       "endif()\n")
  set(glm_DIR ${cross_glm} CACHE PATH "glm for the cross build's tests" FORCE)
endif()

# Under Wine every start of a test program costs up to a few seconds, and discovery would need
# Wine at build time: a cross build runs each test program once, whole, as one CTest test
# named after the program, with the properties the tests would have had. This replaces the
# command of CMake's GoogleTest module, so it must come after include(GoogleTest).
function(gtest_discover_tests target)
  cmake_parse_arguments(arg "NO_PRETTY_TYPES;NO_PRETTY_VALUES"
      "TEST_PREFIX;TEST_SUFFIX;WORKING_DIRECTORY;TEST_LIST;DISCOVERY_TIMEOUT;XML_OUTPUT_DIR;DISCOVERY_MODE"
      "EXTRA_ARGS;PROPERTIES" ${ARGN})
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${target} COMMAND ${target} ${arg_EXTRA_ARGS}
           WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  if(arg_PROPERTIES)
    set_tests_properties(${target} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()
