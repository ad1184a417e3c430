# Installs the build tree into a fresh prefix (with PACKAGE_CONFIG: makes the Debian package
# with that CPack configuration and unpacks it into a scratch root instead), checks that the
# public headers and nothing else are installed, then configures, builds and runs the host
# project in host/ against that prefix alone, with the compiler and flags of the build tree
# (so that sanitizer builds link a matching host), and last the host guide's examples
# (GuideHost.cmake); for the package also the examples it carries (PackagedExamples.cmake).
set(prefix ${WORK_DIR}/prefix)
set(host_build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  message(STATUS "${what}: ok")
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

# Configures the CMake project in `source` against the fresh prefix alone, never a package
# registry, with the compiler and flags of the build tree.
function(configure_host what source build)
  run("${what}" ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR}
      -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
      -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
      "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
endfunction()

if(PACKAGE_CONFIG)
  run("make the Debian package" ${CPACK} --config ${PACKAGE_CONFIG} -B ${WORK_DIR}/package)
  file(GLOB package ${WORK_DIR}/package/*.deb)
  run("unpack the Debian package" ${DPKG_DEB} -x ${package} ${WORK_DIR}/root)
  set(prefix ${WORK_DIR}/root/usr)
else()
  run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endif()

# The public headers, exactly: the library's internal ones stay in the source tree.
file(GLOB_RECURSE installed RELATIVE ${prefix}/include/Engine ${prefix}/include/Engine/*)
string(REPLACE "," ";" public "${PUBLIC_HEADERS}")
list(SORT installed)
list(SORT public)
if(NOT installed STREQUAL public)
  message(FATAL_ERROR "installed headers: ${installed}\nnot the public ones: ${public}")
endif()

configure_host("configure host" ${HOST_SOURCE} ${host_build})
run("build host" ${CMAKE_COMMAND} --build ${host_build})
run("run host" ${host_build}/engine-host)
message(STATUS "${last_output}")
include(${CMAKE_CURRENT_LIST_DIR}/GuideHost.cmake)
if(PACKAGE_CONFIG)
  include(${CMAKE_CURRENT_LIST_DIR}/PackagedExamples.cmake)
endif()
