# The Debian package as a user finds it, after InstallAndRunHost.cmake has unpacked it: the
# programs it promises are there and start, and the examples' sources it carries build with
# their own project against the package alone (their assets made by the packaged tools) and
# each draws its picture headless.
cmake_policy(VERSION 3.25)
foreach(program server lobby-client make-font-tga make-sprite-tga make-checker-tga obj2ms3d)
  if(NOT EXISTS ${prefix}/bin/${program})
    message(FATAL_ERROR "the package has no bin/${program}")
  endif()
endforeach()
run("packaged server --version" ${prefix}/bin/server --version)
run("packaged lobby-client --help" ${prefix}/bin/lobby-client --help)
run("packaged obj2ms3d --help" ${prefix}/bin/obj2ms3d --help)

set(examples_build ${WORK_DIR}/examples)
configure_host("configure the packaged examples" ${prefix}/share/doc/engine/examples
               ${examples_build})
run("build the packaged examples" ${CMAKE_COMMAND} --build ${examples_build})
foreach(example first-window offscreen frames particles textures model font)
  run("run the packaged ${example} headless" ${examples_build}/${example} --headless --out
      ${examples_build}/${example}.png)
  if(NOT EXISTS ${examples_build}/${example}.png)
    message(FATAL_ERROR "the packaged ${example} wrote no picture")
  endif()
endforeach()
