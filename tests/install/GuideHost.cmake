# The host guide (docs/engine.md) against the installed tree of InstallAndRunHost.cmake, which
# includes this file: the guide's host built by the guide's own CMake project and again by
# pkg-config's flags, the two ways the guide shows, and run each time; every other example of
# the guide compiled with the same flags, so that none of them rots.
cmake_policy(VERSION 3.25)
set(guide_dir ${WORK_DIR}/guide)
file(READ ${GUIDE} guide)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GuideBlocks.cmake)

# Every C++ example opens with a comment naming its file: "// host.cpp: ...".
set(examples "")
set(position 0)
while(TRUE)
  guide_next_block("${guide}" cpp ${position} code position)
  if(position EQUAL -1)
    break()
  endif()
  if(NOT code MATCHES "^// ([a-z-]+\\.cpp):")
    message(FATAL_ERROR "a C++ example of the guide does not start with '// NAME.cpp:'")
  endif()
  file(WRITE ${guide_dir}/${CMAKE_MATCH_1} "${code}")
  list(APPEND examples ${CMAKE_MATCH_1})
endwhile()
if(NOT "host.cpp" IN_LIST examples)
  message(FATAL_ERROR "the guide has no host.cpp example")
endif()
list(REMOVE_ITEM examples host.cpp)

# The guide's CMake project, next to its host.
guide_next_block("${guide}" cmake 0 project position)
if(position EQUAL -1 OR NOT project MATCHES "add_executable\\(([A-Za-z0-9_-]+) host\\.cpp\\)")
  message(FATAL_ERROR "the guide has no CMake project building host.cpp")
endif()
set(host_name ${CMAKE_MATCH_1})
file(WRITE ${guide_dir}/CMakeLists.txt "${project}")

configure_host("configure the guide's host" ${guide_dir} ${guide_dir}/build)
run("build the guide's host with find_package" ${CMAKE_COMMAND} --build ${guide_dir}/build)
run("run the guide's host (find_package)" ${guide_dir}/build/${host_name})
message(STATUS "${last_output}")

# pkg-config, as the guide shows it, with this build's compiler and flags added so that a
# sanitizer build links a matching host.
file(GLOB_RECURSE pc_file ${prefix}/engine.pc)
if(NOT pc_file)
  message(FATAL_ERROR "install put no pkgconfig/engine.pc under ${prefix}")
endif()
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
foreach(query cflags libs variable=libdir)
  execute_process(COMMAND ${PKG_CONFIG} --${query} engine RESULT_VARIABLE result
                  OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config --${query} engine failed (${result})")
  endif()
  string(REPLACE "variable=" "" key ${query})
  separate_arguments(pc_${key} UNIX_COMMAND "${output}")
endforeach()
message(STATUS "pkg-config: ${pc_cflags} ${pc_libs}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(linker_flags UNIX_COMMAND "${LINKER_FLAGS}")
set(compile ${CXX_COMPILER} ${cxx_flags} -std=c++17 -Wall -Wextra -Wpedantic -Werror ${pc_cflags})

foreach(example IN LISTS examples)
  run("compile the guide's ${example}" ${compile} -c ${guide_dir}/${example}
      -o ${guide_dir}/${example}.o)
endforeach()
run("build the guide's host with pkg-config" ${compile} ${guide_dir}/host.cpp
    -o ${guide_dir}/${host_name}-pc ${pc_libs} -Wl,-rpath,${pc_libdir} ${linker_flags})
run("run the guide's host (pkg-config)" ${guide_dir}/${host_name}-pc)
message(STATUS "${last_output}")

# The guide's game in both of its contexts: the window program linked (it needs a display to
# run), the offscreen one linked and run for several pictures with the installed default font
# and sprite.
set(game ${guide_dir}/frame-loop.cpp.o ${guide_dir}/frames.cpp.o ${guide_dir}/particles.cpp.o
    ${guide_dir}/font.cpp.o)
run("link the guide's window program" ${compile} ${guide_dir}/window.cpp.o ${game}
    -o ${guide_dir}/guide-window ${pc_libs} -lglut -lGL -Wl,-rpath,${pc_libdir} ${linker_flags})
run("link the guide's offscreen program" ${compile} ${guide_dir}/offscreen.cpp.o ${game}
    -o ${guide_dir}/guide-offscreen ${pc_libs} -lEGL -lGL -Wl,-rpath,${pc_libdir}
    ${linker_flags})
if(NOT WITH_ASSETS)
  message(STATUS "no default font and sprite installed without the examples: not run")
  return()
endif()
set(picture ${guide_dir}/picture.ppm)
run("run the guide's offscreen program" ${guide_dir}/guide-offscreen
    ${prefix}/share/engine/font.tga ${prefix}/share/engine/spark.tga ${picture})

# The middle of the last picture is the spinning box of frames.cpp in its own colour
# (0.2, 0.4, 0.9): a loop that let the particles' or the font's lighting reach the boxes would
# draw it black from the second picture on.
file(READ ${picture} header LIMIT 15)
if(NOT header STREQUAL "P6\n320 240\n255\n")
  message(FATAL_ERROR "the guide's offscreen program wrote no 320 x 240 PPM picture")
endif()
math(EXPR middle "15 + (120 * 320 + 160) * 3")
file(READ ${picture} pixel OFFSET ${middle} LIMIT 3 HEX)
set(expected 51 102 230)
foreach(channel 0 1 2)
  math(EXPR start "${channel} * 2")
  string(SUBSTRING "${pixel}" ${start} 2 byte)
  math(EXPR value "0x${byte}")
  list(GET expected ${channel} want)
  math(EXPR difference "${value} - ${want}")
  if(difference GREATER 12 OR difference LESS -12)
    message(FATAL_ERROR "the guide's box is drawn as ${pixel} (hex RGB), not in its colour")
  endif()
endforeach()
message(STATUS "the guide's box keeps its colour: ${pixel}")

# The guide's other examples run as another game of its offscreen program (GuideCalls.cpp),
# with a model made by the installed obj2ms3d and a rigged one by make-tube-ms3d.
file(WRITE ${guide_dir}/ship.obj "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
run("convert a model with the installed obj2ms3d" ${prefix}/bin/obj2ms3d ${guide_dir}/ship.obj
    ${guide_dir}/ship.ms3d)
# The rigged model beside it (GuideCalls looks for tube.ms3d in the ship's folder).
run("make a rigged model with the installed make-tube-ms3d" ${prefix}/bin/make-tube-ms3d
    ${guide_dir}/tube.ms3d)
set(calls ${guide_dir}/math.cpp.o ${guide_dir}/interpolation.cpp.o ${guide_dir}/textures.cpp.o
    ${guide_dir}/model.cpp.o ${guide_dir}/animation.cpp.o)
run("link the guide's other examples" ${compile} -I${guide_dir} ${GUIDE_CALLS}
    ${guide_dir}/offscreen.cpp.o ${calls} -o ${guide_dir}/guide-calls ${pc_libs} -lEGL -lGL
    -Wl,-rpath,${pc_libdir} ${linker_flags})
run("run the guide's other examples" ${guide_dir}/guide-calls ${prefix}/share/engine/spark.tga
    ${guide_dir}/ship.ms3d ${guide_dir}/calls.ppm)
