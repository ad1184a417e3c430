# The small examples and their assets, for the source tree (examples/CMakeLists.txt) and for
# the installed copy of the examples (standalone/CMakeLists.txt) alike. The caller provides the
# target Engine::Engine and the asset tools: MAKE_FONT_TGA, MAKE_SPRITE_TGA, MAKE_CHECKER_TGA
# and OBJ2MS3D name each one's target or program.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(GLUT REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_program(IMAGEMAGICK_CONVERT convert REQUIRED)
set(examples_source ${CMAKE_CURRENT_LIST_DIR})

# The assets, made at build time: the engine's default font and particle sprite, the textures
# example's images written by ImageMagick, and the model example's crate.
set(EXAMPLE_ASSETS ${CMAKE_CURRENT_BINARY_DIR}/assets)
file(MAKE_DIRECTORY ${EXAMPLE_ASSETS})

add_custom_command(OUTPUT ${EXAMPLE_ASSETS}/font.tga
    COMMAND ${MAKE_FONT_TGA} --size 16x32 ${EXAMPLE_ASSETS}/font.tga
    DEPENDS ${MAKE_FONT_TGA}
    COMMENT "Making the default font")
add_custom_command(OUTPUT ${EXAMPLE_ASSETS}/spark.tga
    COMMAND ${MAKE_SPRITE_TGA} --size 64 ${EXAMPLE_ASSETS}/spark.tga
    DEPENDS ${MAKE_SPRITE_TGA}
    COMMENT "Making the default particle sprite")

# One of the textures example's images: convert with the given arguments, the file last.
set(texture_images "")
function(texture_image file)
  add_custom_command(OUTPUT ${EXAMPLE_ASSETS}/${file}
      COMMAND ${IMAGEMAGICK_CONVERT} ${ARGN} ${EXAMPLE_ASSETS}/${file}
      COMMENT "Writing the sample image ${file} with ImageMagick"
      VERBATIM)
  set(texture_images ${texture_images} ${EXAMPLE_ASSETS}/${file} PARENT_SCOPE)
endfunction()
set(rose rose: -resize 64x64!)
set(glow -size 64x64 "radial-gradient:rgba(255,170,60,1)-rgba(60,120,255,0)")
texture_image(rose-type2-24.tga ${rose} -type TrueColor -compress None)
texture_image(rose-type10-24.tga ${rose} -type TrueColor -compress RLE)
texture_image(glow-type2-32.tga ${glow} -type TrueColorAlpha -compress None)
texture_image(glow-type10-32.tga ${glow} -type TrueColorAlpha -compress RLE)
texture_image(rose.png ${rose})
texture_image(glow.png ${glow} -define png:color-type=6)
texture_image(rose.jpg ${rose} -quality 90)
texture_image(rose.bmp ${rose} -type TrueColor)
texture_image(rose-top-first.tga ${rose} -type TrueColor -compress None -orient TopLeft)
texture_image(rose-grey.tga ${rose} -type Grayscale -compress None)
texture_image(rose-mapped.tga ${rose} -type Palette -compress None)
texture_image(rose-mapped-rle.tga ${rose} -type Palette -compress RLE)

# The OBJ and MTL go next to the texture they name; the model names it relative to itself.
set(crate_source ${examples_source}/model)
add_custom_command(OUTPUT ${EXAMPLE_ASSETS}/crate.ms3d
    COMMAND ${MAKE_CHECKER_TGA} --size 64 --cells 4 --colors c08a4a,6b4a2a
            ${EXAMPLE_ASSETS}/boards.tga
    COMMAND ${CMAKE_COMMAND} -E copy ${crate_source}/crate.obj ${crate_source}/crate.mtl
            ${EXAMPLE_ASSETS}
    COMMAND ${OBJ2MS3D} ${EXAMPLE_ASSETS}/crate.obj ${EXAMPLE_ASSETS}/crate.ms3d
    DEPENDS ${MAKE_CHECKER_TGA} ${OBJ2MS3D} ${crate_source}/crate.obj ${crate_source}/crate.mtl
    COMMENT "Making the model example's crate")

add_custom_target(example-assets ALL DEPENDS
    ${EXAMPLE_ASSETS}/font.tga ${EXAMPLE_ASSETS}/spark.tga ${texture_images}
    ${EXAMPLE_ASSETS}/crate.ms3d)

# What every small example shares: the window, the offscreen context and the command line;
# the frame rate and the number readers of a command line for the larger programs too.
add_library(ExampleHost STATIC
    ${examples_source}/common/ArgumentValues.cpp
    ${examples_source}/common/Example.cpp
    ${examples_source}/common/FrameRate.cpp
    ${examples_source}/common/Offscreen.cpp
    ${examples_source}/common/Picture.cpp
    ${examples_source}/common/Window.cpp)
target_include_directories(ExampleHost PUBLIC ${examples_source}/common)
target_compile_definitions(ExampleHost PRIVATE EXAMPLE_ASSETS="${EXAMPLE_ASSETS}")
target_link_libraries(ExampleHost PUBLIC
    Engine::Engine OpenGL::GL OpenGL::EGL GLUT::GLUT PkgConfig::STB)

# One program per feature, each a single source file; the picture beside it is its headless run.
set(EXAMPLES first-window offscreen frames particles textures model font)
foreach(example IN LISTS EXAMPLES)
  add_executable(${example} ${examples_source}/${example}/${example}.cpp)
  target_link_libraries(${example} PRIVATE ExampleHost)
  add_dependencies(${example} example-assets)
endforeach()
